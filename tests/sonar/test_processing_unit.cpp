// The whole unit in the normal running state with the simulated
// co-processor: every ping goes through the processing task, its
// descriptor comes back, its beam's depth entry is written and the sonar
// history takes display columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/state.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "sonar/t_n_ping.h"
#include "sonarview/t_n_history.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"

namespace {

constexpr int kWaitMs = 20000;

bool entryExists(FOURCHARID id) { return H_DATABASE_bFetch(id, nullptr, nullptr, nullptr) == TRUE; }

// A settings store that gives the unit a serial number, so that it detects
// its transducer and pings in the normal running state: record r of
// "nvr_entries.dat" is the little-endian word at 4 r, bit r of
// "nvr_statbit.dat" marks it written.
void writeStore(const SUPPORT_ScratchRoot& root) {
  std::vector<unsigned char> values(186636, 0);
  std::vector<unsigned char> written(5836, 0);
  auto put = [&](unsigned r, unsigned v) {
    for (unsigned k = 0; k < 4; ++k) values[4 * r + k] = static_cast<unsigned char>(v >> (8 * k));
    written[4 * (r / 32) + (r % 32) / 8] |= static_cast<unsigned char>(1u << (r % 8));
  };
  put(46656, 0xFFFFFFF8u);  // "NVER", the store's format version
  put(19002, 1234);         // "SENU" ('S' then E, N, U in base 36)
  put(34141, 0);            // "SQCD": the quick set-up is done
  std::ofstream(root.file("/usr/varnoth/nvr_entries.dat"), std::ios::binary)
      .write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size()));
  std::ofstream(root.file("/usr/varnoth/nvr_statbit.dat"), std::ios::binary)
      .write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(written.size()));
}

TEST(ProcessingUnit, EveryPingIsProcessedAndItsDescriptorComesBack) {
  SUPPORT_ScratchRoot root;
  writeStore(root);
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      root.path(),
      [] {
        // A bottom at 20 m keeps the pings short.
        H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, 20.0f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return T_N_HISTORY_u32ColumnsAdded(1) >= 10; }, kWaitMs),
                           "ten columns of beam 1");
        // While the pings run, a free descriptor is always there.
        S32 nLeast = static_cast<S32>(T_N_PING_DESCRIPTORS);
        const U32 u32Until = T_N_HISTORY_u32ColumnsAdded(1) + 20;
        SUPPORT_bWaitUntil(
            [&] {
              nLeast = std::min(nLeast, L_QUEUE_Inquire(Q_PING));
              return T_N_HISTORY_u32ColumnsAdded(1) >= u32Until;
            },
            kWaitMs);
        SUPPORT_vUnitCheck(T_N_HISTORY_u32ColumnsAdded(1) >= u32Until, "twenty more columns");
        SUPPORT_vUnitCheck(nLeast >= 1, "the free queue never ran empty");
        float fDepth = -1.0f;
        DB_ATTRIBUTES attributes{};
        SUPPORT_vUnitCheck(H_DATABASE_bFetchFloat(H_DBIDS_Id("IDE2"), &fDepth, nullptr, &attributes) &&
                               fDepth == 0.0f && attributes.u32TimeOut == 2,
                           "IDE2 0.0 with a 2 s time-out");
        SUPPORT_vUnitCheck(entryExists(H_DBIDS_Id("CSPT")), "CSPT");
        // The real-time display's beam is signalled per ping.
        H_DATABASE_bUpdateValueU32(H_DBIDS_Id("CSRB"), 1, P_NORMAL);
        L_SEMA_SetPending(SEMA_RTS);
        SUPPORT_vUnitCheck(L_SEMA_WaitTicks(SEMA_RTS, kWaitMs) == lsSUCCESS, "SEMA_RTS");
        // Sonar off: the depth goes.
        H_DATABASE_bUpdateValueU32(DBID_SSEN, FALSE, P_NORMAL);
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return !entryExists(DBID_IDEP); }, kWaitMs),
                           "IDEP deleted");
        return SUPPORT_nUnitCheckFailures();
      },
      {}, STATE_NORMAL_RUN);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace
