// The whole unit in the normal running state: the current track rebuilt
// from its log at the release; with a GPS on channel 2 and the chart datum
// European 1950, the published position shifted into the datum and the
// magnetic variation from the field model, held at its last year for a
// date past it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/state.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "nav/datum.h"
#include "nav/t_nav.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "nmea/nmea_sentences.h"
#include "nmea/t_nmea.h"
#include "support/nav_track.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_nav_unit {

using namespace nmeatest;

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

// What the start of work sends before the unit listens: the SiRF switch
// to NMEA, then three u-blox and three SiRF baud sentences.
constexpr size_t kStartOfWorkBytes = 32 + 3 * 33 + 3 * 27;
constexpr int kWaitMs = 10000;

bool near(FOURCHARID id, double dWant, double dTolerance) {
  return SUPPORT_bWaitUntil([&] { return std::fabs(f32(id) - dWant) <= dTolerance; }, kWaitMs);
}

TEST(NavUnit, PositionInTheChartDatumAndMagneticVariation) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      root.path(),
      [&] {
        H_DATABASE_bUpdateEverythingU32(DBID_SDTM, DATUM_European_1950_mean, P_NORMAL, D_UNKNOWN, nullptr,
                                        DB_NEVER_STALE);
        const std::string sStart = line.receive(kStartOfWorkBytes, 20000);
        SUPPORT_vUnitCheck(sStart.size() == kStartOfWorkBytes, "start of work sent");
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return T_NMEA_u32TicksHandled() > 0; }, kWaitMs),
                           "first tick");
        // 48.1173 N 11.516667 E in WGS 84.
        line.send(kGGA);
        SUPPORT_vUnitCheck(near(DBID_ILTD, 48.11814, 1e-5), "ILTD in European 1950");
        SUPPORT_vUnitCheck(near(DBID_ILND, 11.51772, 1e-5), "ILND in European 1950");
        // 12 March 2026 (2026.2): the 2025 model a year into its span.
        line.send(kRMC1);
        line.send(kRMC2);
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return u32(DBID_IDTM) == 1773303301u; }, kWaitMs),
                           "second RMC read");
        SUPPORT_vUnitCheck(near(DBID_IMGV, 4.28, 0.01), "IMGV");
        return SUPPORT_nUnitCheckFailures();
      },
      {}, STATE_NORMAL_RUN);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

// The current-track log written by the store's log calls before the start,
// 21,840 points eastward across the 180-degree meridian with a gap every
// 1000th: the navigation task rebuilds the track at the release, and its
// iteration gives the log's newest points.
TEST(NavUnit, TheCurrentTrackIsRebuiltFromItsLogAtTheRelease) {
  SUPPORT_ScratchRoot root;
  struct Logged {
    POINT pt;
    bool bGap;
  };
  std::vector<Logged> logged;
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      root.path(),
      [&] {
        // The task rebuilds the track on its release mail, under the lock
        // for the whole rebuild.
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                               [] {
                                 L_MUTEX_Guard guard(RES_NAV_DATA);
                                 return T_NAV_pGetCurrentTrackPtr()->sHeader.u16Count > 0;
                               },
                               kWaitMs),
                           "track rebuilt");
        TRACK_HEADER h{};
        std::vector<Logged> got;
        {
          L_MUTEX_Guard guard(RES_NAV_DATA);
          const TRACK* pTrack = T_NAV_pGetCurrentTrackPtr();
          h = pTrack->sHeader;
          U16 u16It = 0;
          POINT pt{};
          U16 u16Depth = 0;
          for (;;) {
            const TRACKPOINT_TYPE e = U_NAV_eScanTrack(pTrack, &u16It, &pt, &u16Depth);
            if (e == TRACKPOINT_INVALID || got.size() > logged.size()) break;
            got.push_back({pt, e == TRACKPOINT_GAP});
          }
        }
        SUPPORT_vUnitCheck(h.u16Count <= T_NAV_TRACK_MAX_POINTS, "count at most 21,836");
        SUPPORT_vUnitCheck(got.size() > 21000 && got.size() <= logged.size(), "the newest points");
        if (got.empty()) return SUPPORT_nUnitCheckFailures();
        // Each point the ring keeps is one slot, each gap two more.
        size_t nGaps = 0;
        for (size_t i = 1; i < got.size(); ++i) nGaps += got[i].bGap;
        SUPPORT_vUnitCheck(h.u16Count == got.size() + 2 * nGaps, "count in slots");
        const size_t nSkip = logged.size() - got.size();
        bool bSame = !got[0].bGap;
        for (size_t i = 0; i < got.size() && bSame; ++i) {
          const Logged& want = logged[nSkip + i];
          bSame =
              got[i].pt.x == want.pt.x && got[i].pt.y == want.pt.y && (i == 0 || got[i].bGap == want.bGap);
          if (!bSame) std::printf("point %zu differs\n", i);
        }
        SUPPORT_vUnitCheck(bSame, "the log's newest points in order, gaps where they were");
        return SUPPORT_nUnitCheckFailures();
      },
      [&] {
        T_NAV_NVRAM_vInit();
        auto pTrack = std::make_unique<TRACK>();
        U_NAV_vClearTrack(&pTrack->sHeader);
        for (S32 i = 0; i < 21840; ++i) {
          S64 x = 20030000 + S64{i} * 997;
          if (x > T_NAV_MERCATOR_MAX_X) x -= NV_CIRCUMFERENCE_X;
          const POINT pt{static_cast<S32>(x), 6000000 + (i % 100) * 50};
          const bool bGap = i > 0 && i % 1000 == 0;
          SUPPORT_NAV_vRecordPoint(pTrack.get(), pt, static_cast<U16>(i), bGap ? TRUE : FALSE);
          logged.push_back({pt, bGap});
        }
      },
      STATE_NORMAL_RUN);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_nav_unit
