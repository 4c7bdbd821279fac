// The whole unit in the normal running state with the simulated
// co-processor: every ping goes through the processing task, its
// descriptor comes back, its beam's depth entry is written and the sonar
// history takes display columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/h_tick.h"
#include "core/state.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "platform/hs_coproc.h"
#include "sonar/s_depth.h"
#include "sonar/s_fishid.h"
#include "sonar/s_synthsim.h"
#include "sonar/t_n_ping.h"
#include "sonarview/t_n_history.h"
#include "support/scratch_root.h"
#include "support/sonar_unit.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "support/paths.h"

namespace test_processing_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;

bool entryExists(FOURCHARID id) { return H_DATABASE_bFetch(id, nullptr, nullptr, nullptr) == TRUE; }

TEST(ProcessingUnit, EveryPingIsProcessedAndItsDescriptorComesBack) {
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT result = SUPPORT_SONAR_runUnit(
      root,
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
        DB_ATTRIBUTES attributes{};
        SUPPORT_vUnitCheck(H_DATABASE_bFetch(H_DBIDS_Id("IDE2"), nullptr, nullptr, &attributes) &&
                               attributes.u32TimeOut == 2,
                           "IDE2 with a 2 s time-out");
        SUPPORT_vUnitCheck(entryExists(H_DBIDS_Id("CSPT")), "CSPT");
        // The real-time display's beam is signalled per ping.
        H_DATABASE_bUpdateValueU32(H_DBIDS_Id("CSRB"), 1, P_NORMAL);
        L_SEMA_SetPending(SEMA_RTS);
        SUPPORT_vUnitCheck(L_SEMA_WaitTicks(SEMA_RTS, kWaitMs) == lsSUCCESS, "SEMA_RTS");
        // The sonar history sets the ranges' fishing mode at its start
        // (open water) and again on a restore of factory defaults.
        SUPPORT_vUnitCheck(S_DEPTH_u16SelectDepthRange(10, U_FEET) == 16, "open-water range of 10 ft");
        H_DATABASE_bUpdateValueU32(DBID_SICE, TRUE, P_NORMAL);
        auto* pReset = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE)));
        std::memset(pReset, 0, sizeof *pReset);
        pReset->Cmd = CMD_ID_RESET_POS;
        SUPPORT_vUnitCheck(L_MBOX_Send(M_HISTORY, &pReset->msghdr, NORMAL_PRIORITY, 0) == lsSUCCESS,
                           "restore sent to the sonar history");
        SUPPORT_vUnitCheck(
            SUPPORT_bWaitUntil([] { return S_DEPTH_u16SelectDepthRange(10, U_FEET) == 11; }, kWaitMs),
            "ice range of 10 ft after the restore");
        // Sonar off: the depth goes.
        H_DATABASE_bUpdateValueU32(DBID_SSEN, FALSE, P_NORMAL);
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return !entryExists(DBID_IDEP); }, kWaitMs),
                           "IDEP deleted");
        return SUPPORT_nUnitCheckFailures();
      },
      nullptr);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// The depth of a depth entry; -1 when missing or lapsed.
float depthOf(FOURCHARID id) {
  float f = -1.0f;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchFloat(id, &f, &bValid, nullptr) || !bValid) return -1.0f;
  return f;
}

// Two samples of 26 µs at 1463 m/s.
bool within2Samples(float f, float fMetres) { return f >= fMetres - 0.04f && f <= fMetres + 0.04f; }

TEST(ProcessingUnit, BottomOfTheSimulatedWaterBecomesTheLiveDepth) {
  SUPPORT_ScratchRoot root;
  const FOURCHARID IDE2 = H_DBIDS_Id("IDE2");
  const FOURCHARID IDE8 = H_DBIDS_Id("IDE8");
  const SUPPORT_CHILD_RESULT result = SUPPORT_SONAR_runUnit(
      root,
      [&] {
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([&] { return within2Samples(depthOf(IDE2), 20.0f); }, kWaitMs),
                           "IDE2 finds the bottom at 20 m");
        // The first sighting is reported at once, then nothing while the
        // lock builds over four pings: from the sixth ping on every ping
        // keeps the bottom, and the live depth follows. (A slow machine may
        // space those four pings by more than the half second over which
        // results are averaged.)
        const U32 u32Locked = T_N_HISTORY_u32ColumnsAdded(1) + 6;
        SUPPORT_vUnitCheck(
            SUPPORT_bWaitUntil([&] { return T_N_HISTORY_u32ColumnsAdded(1) >= u32Locked; }, kWaitMs),
            "six more pings");
        const U32 u32Until = T_N_HISTORY_u32ColumnsAdded(1) + 30;
        bool bSteady = true;
        float fStray = 0.0f;
        SUPPORT_bWaitUntil(
            [&] {
              const float f = depthOf(IDE2);
              if (bSteady && !within2Samples(f, 20.0f)) {
                bSteady = false;
                fStray = f;
              }
              return T_N_HISTORY_u32ColumnsAdded(1) >= u32Until;
            },
            kWaitMs);
        char acStray[64];
        std::snprintf(acStray, sizeof acStray, "IDE2 stays at 20 m on every ping (read %.3f)", fStray);
        SUPPORT_vUnitCheck(bSteady, acStray);
        SUPPORT_vUnitCheck(
            SUPPORT_bWaitUntil([] { return within2Samples(depthOf(DBID_IDEP), 20.0f); }, kWaitMs),
            "IDEP 20 m");
        // Both 2D beams listed: the low frequency finds the bottom too, and
        // the live depth stays the 200 kHz one.
        H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SSSV"), 5, P_NORMAL);
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([&] { return within2Samples(depthOf(IDE8), 20.0f); }, kWaitMs),
                           "IDE8 20 m");
        SUPPORT_vUnitCheck(within2Samples(depthOf(DBID_IDEP), 20.0f), "IDEP still 20 m");
        H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SSSV"), 1, P_NORMAL);
        // A deeper bottom is followed.
        SUPPORT_SONAR_vSetWater(root, "depth 30\ndrift 0\nfish 0\n");
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                               [&] {
                                 return within2Samples(depthOf(IDE2), 30.0f) &&
                                        within2Samples(depthOf(DBID_IDEP), 30.0f);
                               },
                               kWaitMs),
                           "IDE2 and IDEP follow to 30 m");
        // No bottom: the beam's depth reads 0 and the live depth lapses.
        SUPPORT_SONAR_vSetWater(root, "depth 20\ndrift 0\nfish 0\nbottom 0\n");
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([&] { return depthOf(IDE2) == 0.0f; }, kWaitMs), "IDE2 0.0");
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return depthOf(DBID_IDEP) < 0.0f; }, kWaitMs),
                           "IDEP lapses");
        SUPPORT_SONAR_vSetWater(root, "depth 20\ndrift 0\nfish 0\n");
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                               [&] {
                                 return within2Samples(depthOf(IDE2), 20.0f) &&
                                        within2Samples(depthOf(DBID_IDEP), 20.0f);
                               },
                               kWaitMs),
                           "the bottom found again at 20 m");
        return SUPPORT_nUnitCheckFailures();
      },
      "depth 20\ndrift 0\nfish 0\n");
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// The live depth within a foot of the water's depth under the last ping.
bool liveDepthWithinAFoot(float* pfLive = nullptr, double* pdWater = nullptr) {
  const float f = depthOf(DBID_IDEP);
  const double d = HS_COPROC_dLastBottomMetres();
  if (pfLive != nullptr) *pfLive = f;
  if (pdWater != nullptr) *pdWater = d;
  return std::fabs(static_cast<double>(f) - d) <= 0.3048;
}

// The water of a person trying the unit: a bottom at 12 m wandering 1 m
// either side, three passing fish.
constexpr const char* kShallows = "depth 12\ndrift 1\nfish 3\n";

// The depth a user reads stays on the bottom for a minute of the unit's
// clock: every reading of "IDEP" is there and within a foot of the water's
// depth.
TEST(ProcessingUnit, LiveDepthStaysOnTheBottomForAMinute) {
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT result = SUPPORT_SONAR_runUnit(
      root,
      [] {
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return liveDepthWithinAFoot(); }, kWaitMs),
                           "IDEP finds the bottom");
        const U32 u32From = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
        const U32 u32Pings = T_N_HISTORY_u32ColumnsAdded(1);
        U32 u32Readings = 0;
        bool bSteady = true;
        float fLive = 0.0f;
        double dWater = 0.0;
        SUPPORT_bWaitUntil(
            [&] {
              ++u32Readings;
              if (bSteady) bSteady = liveDepthWithinAFoot(&fLive, &dWater);
              return H_TICK_u32ElapsedTime(u32From, H_TICK_u32ReadFreeRunningTimerInMilliSeconds()) >= 60000;
            },
            600000);
        char acWhat[96];
        std::snprintf(acWhat, sizeof acWhat,
                      "IDEP within a foot for a minute (read %.3f over %.3f m, -1 none)", fLive, dWater);
        SUPPORT_vUnitCheck(bSteady, acWhat);
        // The minute was pinged and read, not slept through.
        SUPPORT_vUnitCheck(T_N_HISTORY_u32ColumnsAdded(1) >= u32Pings + 100 && u32Readings > 100,
                           "a hundred pings and readings in the minute");
        return SUPPORT_nUnitCheckFailures();
      },
      kShallows);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// A boat in the shallows runs out over deep water, where the 200 kHz beam
// hears no bottom, and back into the shallows: the readout shows the
// bottom again within the pings the bottom finder needs to lock on again
// (five sightings in a row near the bottom it remembers, then a
// publication), and keeps it; counted in pings so that a slow machine does
// not matter.
TEST(ProcessingUnit, LiveDepthFollowsFromDeepWaterIntoTheShallows) {
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT result = SUPPORT_SONAR_runUnit(
      root,
      [&root] {
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return liveDepthWithinAFoot(); }, kWaitMs),
                           "IDEP finds the bottom");
        SUPPORT_SONAR_vSetWater(root, "depth 600\ndrift 1\nfish 3\n");
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return depthOf(DBID_IDEP) < 0.0f; }, 4 * kWaitMs),
                           "no depth over 600 m");
        const U32 u32Deep = T_N_HISTORY_u32ColumnsAdded(1) + 20;
        SUPPORT_vUnitCheck(
            SUPPORT_bWaitUntil([&] { return T_N_HISTORY_u32ColumnsAdded(1) >= u32Deep; }, 4 * kWaitMs),
            "twenty more pings over 600 m");
        SUPPORT_SONAR_vSetWater(root, kShallows);
        const U32 u32From = T_N_HISTORY_u32ColumnsAdded(1);
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return liveDepthWithinAFoot(); }, 4 * kWaitMs),
                           "IDEP finds the bottom again");
        // The water is read at the next ping: the one under way may still be
        // a deep one, and the listening shrinks over the next few.
        const U32 u32Pings = T_N_HISTORY_u32ColumnsAdded(1) - u32From;
        char acWhat[64];
        std::snprintf(acWhat, sizeof acWhat, "the bottom again within 40 pings (took %u)", u32Pings);
        SUPPORT_vUnitCheck(u32Pings <= 40, acWhat);
        // And it stays: the lock holds on the pings that follow.
        const U32 u32Until = T_N_HISTORY_u32ColumnsAdded(1) + 100;
        bool bSteady = true;
        SUPPORT_bWaitUntil(
            [&] {
              if (bSteady) bSteady = liveDepthWithinAFoot();
              return T_N_HISTORY_u32ColumnsAdded(1) >= u32Until;
            },
            4 * kWaitMs);
        SUPPORT_vUnitCheck(bSteady, "IDEP within a foot over the next hundred pings");
        return SUPPORT_nUnitCheckFailures();
      },
      kShallows);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// A fish held at 8 m (sample 421 of 26 us at 1463 m/s) among the columns
// of beam 1's fish history, shown, and sized by the sensitivity-5 row of
// the 200 kHz fresh-water table (thresholds 90, 106, 122; peaks to 175).
bool heldFishInHistory() {
  const L_MUTEX_Guard guard(RES_FISHID);
  const FISH_TARGET_HISTORY* pHistory = T_N_HISTORY_pFishHistory(1);
  for (const FISH_TARGET_LIST& column : pHistory->Items) {
    for (U8 k = 0; k < std::min<U8>(column.u8NumberOfTargets, S_FISHID_MAX_TARGETS); ++k) {
      const FISH_TARGET& f = column.target[k];
      const U8 u8Size = f.u8Peak > 122 ? 2 : f.u8Peak > 106 ? 1 : 0;
      if (f.u32DepthInSamples + 3 >= 421 && f.u32DepthInSamples <= 424 && !f.bIgnoreThisFish && f.beam == 1 &&
          f.u8Peak > 90 && f.u8Peak < 175 && f.u8Size == u8Size && f.criteria.u8MinPeakAmplitude == 90 &&
          f.criteria.u8MaxPeakAmplitude == 175) {
        return true;
      }
    }
  }
  return false;
}

TEST(ProcessingUnit, FishHeldInTheBeamReachesTheFishHistory) {
  SUPPORT_ScratchRoot root;
  const SUPPORT_CHILD_RESULT result = SUPPORT_SONAR_runUnit(root, [] {
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(heldFishInHistory, kWaitMs), "the fish at sample 421");
    return SUPPORT_nUnitCheckFailures();
  });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

namespace {

// The bottom of each record of the committed open-water recording.
std::vector<float> recordedDepths() {
  std::vector<float> depths;
  std::ifstream in(std::string(SUPPORT_zSourceDir()) + "/data/sonarsim/200_83.txt");
  std::string sLine;
  while (std::getline(in, sLine)) {
    unsigned uRecord = 0;
    unsigned uBeam = 0;
    float fDepth = 0.0f;
    if (std::sscanf(sLine.c_str(), "%u %u %f", &uRecord, &uBeam, &fDepth) == 3) depths.push_back(fDepth);
  }
  return depths;
}

TEST(ProcessingUnit, SimulationPlaysTheRecordingAndFindsItsBottom) {
  SUPPORT_ScratchRoot root;
  const std::vector<float> depths = recordedDepths();
  ASSERT_GT(depths.size(), 1000u);
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      root.path(),
      [&] {
        // The records keep their beams: both beams' columns grow, though the
        // sonar history lists beam 1 alone.
        SUPPORT_vUnitCheck(
            SUPPORT_bWaitUntil(
                [] { return T_N_HISTORY_u32ColumnsAdded(0) >= 5 && T_N_HISTORY_u32ColumnsAdded(1) >= 5; },
                kWaitMs),
            "columns of both recorded beams");
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return depthOf(DBID_IDEP) > 0.0f; }, kWaitMs),
                           "IDEP found");
        // Once locked, the live depth follows the recording's bottom (which
        // moves at most 0.5 m/s; "IDEP" is written every quarter second).
        const U32 u32Locked = S_SYNTHSIM_u32RecordsPlayed() + 20;
        SUPPORT_bWaitUntil([&] { return S_SYNTHSIM_u32RecordsPlayed() >= u32Locked; }, kWaitMs);
        const U32 u32Until = S_SYNTHSIM_u32RecordsPlayed() + 60;
        float fWorst = 0.0f;
        SUPPORT_bWaitUntil(
            [&] {
              const U32 u32Record = S_SYNTHSIM_u32LastRecord();
              const float fLive = depthOf(DBID_IDEP);
              if (u32Record < depths.size()) fWorst = std::max(fWorst, std::fabs(fLive - depths[u32Record]));
              return S_SYNTHSIM_u32RecordsPlayed() >= u32Until;
            },
            kWaitMs);
        char acWorst[80];
        std::snprintf(acWorst, sizeof acWorst, "IDEP within 0.5 m of the recording (worst %.2f m)", fWorst);
        SUPPORT_vUnitCheck(fWorst <= 0.5f, acWorst);
        return SUPPORT_nUnitCheckFailures();
      },
      {}, STATE_SIMULATION);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_processing_unit
