// The whole unit in the normal running state with a GPS on channel 2 and
// the chart datum European 1950: the published position is shifted into
// the datum and the magnetic variation comes from the field model, held at
// its last year for a date past it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/h_database.h"
#include "core/state.h"
#include "nav/datum.h"
#include "nmea/nmea_sentences.h"
#include "nmea/t_nmea.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"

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
        // A date in 2026: the model as it stands at 2020.0.
        line.send(kRMC1);
        line.send(kRMC2);
        SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return u32(DBID_IDTM) == 1773303301u; }, kWaitMs),
                           "second RMC read");
        SUPPORT_vUnitCheck(near(DBID_IMGV, 3.34, 0.01), "IMGV");
        return SUPPORT_nUnitCheckFailures();
      },
      {}, STATE_NORMAL_RUN);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace
