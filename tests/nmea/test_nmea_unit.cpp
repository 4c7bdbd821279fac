// The whole unit in the normal running state with a GPS on channel 2: the
// sentences sent once the start of work is out become the position, time,
// speed and heading entries, under a time zone far from UTC.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/h_database.h"
#include "core/state.h"
#include "nmea/t_nmea.h"
#include "kernel/h_clock.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "nmea_sentences.h"

namespace test_nmea_unit {

using namespace nmeatest;

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

// What the start of work sends: the SiRF switch to NMEA, then three u-blox
// and three SiRF baud sentences.
constexpr size_t kStartOfWorkBytes = 32 + 3 * 33 + 3 * 27;

TEST(NmeaUnit, GpsSentencesBecomeTheBoatsPosition) {
  setenv("TZ", "Pacific/Auckland", 1);
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      root.path(),
      [&] {
        tzset();
        // The queue holds 256 entries: the GPS talks once the unit listens.
        const std::string sStart = line.receive(kStartOfWorkBytes, 20000);
        SUPPORT_vUnitCheck(sStart.size() == kStartOfWorkBytes, "start of work sent");
        // Its first tick comes once the start of work is done and input is
        // read.
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return T_NMEA_u32TicksHandled() > 0; }, 10000),
                           "first tick");
        line.send(kGGA);
        // The announcement of the receiver is the fix's last step.
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                               [] {
                                 U32 u = 0;
                                 return H_DATABASE_bFetchU32(DBID_GPSE, &u, nullptr, nullptr) && u == 1;
                               },
                               10000),
                           "GPSE");
        SUPPORT_vUnitCheck(s32(DBID_ILAT) == 6094667, "ILAT");
        SUPPORT_vUnitCheck(s32(DBID_ILON) == 1282080, "ILON");
        SUPPORT_vUnitCheck(s32(DBID_SLAT) == 6094667 && s32(DBID_SLON) == 1282080, "SLAT SLON");
        U32 u32 = 0;
        SUPPORT_vUnitCheck(H_DATABASE_bFetchU32(DBID_IPFI, &u32, nullptr, nullptr) && u32 == 1, "IPFI");
        SUPPORT_vUnitCheck(H_DATABASE_bFetchU32(DBID_ISAN, &u32, nullptr, nullptr) && u32 == 8, "ISAN");
        SUPPORT_vUnitCheck(std::fabs(f32(DBID_IHDP) - 0.9f) < 1e-6f, "IHDP");
        SUPPORT_vUnitCheck(std::fabs(f32(DBID_IALT) - 545.4f) < 1e-3f, "IALT");
        SUPPORT_vUnitCheck(H_DATABASE_bFetchU32(DBID_CGPS, &u32, nullptr, nullptr) && u32 == 6, "CGPS");
        line.send(kGGA);
        SUPPORT_vUnitCheck(
            SUPPORT_bWaitUntil([] { return std::fabs(f32(DBID_IEPE) - 4.77f) < 1e-5f; }, 10000), "IEPE");

        line.send(kRMC1);
        // "STDB" is written after the time entries.
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                               [] {
                                 U32 u = 0;
                                 return H_DATABASE_bFetchU32(DBID_STDB, &u, nullptr, nullptr) &&
                                        u == 1213461000u;
                               },
                               10000),
                           "STDB");
        SUPPORT_vUnitCheck(H_DATABASE_bFetchU32(DBID_IDTM, &u32, nullptr, nullptr) && u32 == 1773303300u,
                           "IDTM");
        SUPPORT_vUnitCheck(H_DATABASE_bFetchU32(DBID_ITME, &u32, nullptr, nullptr) && u32 == 1773303300u,
                           "ITME");
        SUPPORT_vUnitCheck(std::fabs(f32(DBID_IHDG) - 84.4f) < 1e-4f, "IHDG");
        line.send(kRMC2);
        const float fSpeed = static_cast<float>(2 * 22.4 * 1852.0 / 3600.0 / 10);
        SUPPORT_vUnitCheck(
            SUPPORT_bWaitUntil([&] { return std::fabs(f32(DBID_ISOG) - fSpeed) < 1e-4f; }, 10000), "ISOG");
        std::ifstream in(root.file(H_CLOCK_RECORD));
        const std::string sClock((std::istreambuf_iterator<char>(in)), {});
        SUPPORT_vUnitCheck(sClock == "settimeofday 1773303300 2026-03-12 08:15:00\n", "one clock record");

        line.send(kHDG);
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return std::fabs(f32(DBID_IHDC) - 5.0f) < 1e-4f; }, 10000),
                           "IHDC");
        SUPPORT_vUnitCheck(std::fabs(f32(DBID_IHDM) - 350.0f) < 1e-4f, "IHDM");
        return SUPPORT_nUnitCheckFailures();
      },
      {}, STATE_NORMAL_RUN);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_nmea_unit
