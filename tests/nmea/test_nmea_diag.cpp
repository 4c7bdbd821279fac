// The GPS diagnostic view: the label tables against the collision rule,
// label placement, the satellite list and its signal statistics, the dots
// and bars, the course text, and the whole view drawn into a bitmap
// (compared with a small committed picture, with and without the readout
// column).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/u_convert.h"
#include "graphics/color.h"
#include "graphics/g_buffers.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "nmea/t_nmea.h"
#include "support/db_support.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"
#include "graphics/canvas.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "ui/layer_id.h"
#include "support/paths.h"

namespace test_nmea_diag {

namespace {

// Packs one satellite word: PRN in bits 0–7, elevation from bit 8, azimuth from bit 15, SNR from
// bit 24, and bit 31 set when used. Each value must fit below the next field's shift or it spills
// into that field.
U32 sat(U32 prn, U32 elevation, U32 azimuth, U32 snr, bool bUsed = false) {
  return prn | elevation << 8 | azimuth << 15 | snr << 24 | (bUsed ? 0x80000000u : 0u);
}
// Writes the word into the GPS or GLONASS slot for that channel, with the same timeout of 4 that
// liveFloat uses.
void putSat(int nChannel, bool bGlonass, U32 u32Value) {
  H_DATABASE_bUpdateEverythingU32(T_NMEA_fcidSatellite(nChannel, bGlonass ? TRUE : FALSE), u32Value,
                                  P_EXTERNAL_GPS, D_SAT_DATA, nullptr, 4);
}

// The label point by the rule's own arithmetic (exact sine, rounded).
POINT labelPoint(int a) {
  // Radius 64 is rounded first and then scaled by 41/20 with truncating integer division. For a =
  // 90 that gives (131, 0), and for a = 0 it gives (0, 131).
  const double r = a * M_PI / 180.0;
  return POINT{static_cast<S32>(std::lround(64 * std::sin(r))) * 41 / 20,
               static_cast<S32>(std::lround(64 * std::cos(r))) * 41 / 20};
}
// Two labels overlap when they are under 70 apart across and under 26 apart down. For 0 and 32,
// the points (0, 131) and (69, 110) collide. For 0 and 33, the point (71, 110) is 71 across, so
// they don't.
bool collide(int a, int b) {
  const POINT pa = labelPoint(a), pb = labelPoint(b);
  return std::abs(pa.x - pb.x) < 70 && std::abs(pa.y - pb.y) < 26;
}

// Each test starts from a freshly set-up database, and m_root is held for the whole test.
class Diag : public ::testing::Test {
 protected:
  void SetUp() override { DB_SUPPORT_vSetUp(); }
  SUPPORT_ScratchRoot m_root;
};

TEST_F(Diag, LabelTablesFollowTheCollisionRule) {
  const S16 *pLower = nullptr, *pUpper = nullptr;
  T_NMEA_vGetLabelLimits(&pLower, &pUpper);
  // Each table entry is the first whole degree, walking away from a, whose label no longer
  // collides with a's label.
  for (int a = 0; a < 360; ++a) {
    int d = 1;
    while (collide(a, a + d)) ++d;
    EXPECT_EQ(pUpper[a], (a + d) % 360) << "upper " << a;
    d = 1;
    while (collide(a, a - d)) ++d;
    // C++ % keeps the sign, so 0 − 33 gives −33, and adding 360 before the second % makes it 327.
    EXPECT_EQ(pLower[a], ((a - d) % 360 + 360) % 360) << "lower " << a;
  }
  // Fixed rows catch a change to labelPoint or collide that the loop above would otherwise follow
  // silently.
  struct {
    int a, lower, upper;
  } const rows[] = {{0, 327, 33},    {45, 26, 60},    {90, 78, 102},
                    {180, 147, 213}, {270, 258, 282}, {330, 311, 3}};
  for (const auto& r : rows) {
    EXPECT_EQ(pLower[r.a], r.lower) << r.a;
    EXPECT_EQ(pUpper[r.a], r.upper) << r.a;
  }
}

// Only nAzimuth is set, and the chosen nAngle values come back in input order.
std::vector<U16> placed(const std::vector<U16>& azimuths) {
  std::vector<SAT_INFO> v(azimuths.size());
  for (size_t i = 0; i < v.size(); ++i) v[i].nAzimuth = azimuths[i];
  T_NMEA_vPlaceLabels(v.data(), static_cast<int>(v.size()));
  std::vector<U16> out;
  for (const SAT_INFO& s : v) out.push_back(s.nAngle);
  return out;
}

TEST_F(Diag, LabelsStandEvenlyOrAreDrawnTowardsTheirSatellites) {
  struct {
    std::vector<U16> azimuths, angles;
  } const skies[] = {
      {{10}, {0}},
      {{5, 6, 7, 8}, {0, 90, 180, 270}},  // four or fewer: evenly, whatever the azimuths
      {{100, 200, 300}, {0, 120, 240}},
      {{0, 72, 144, 216, 288}, {0, 72, 144, 216, 288}},  // on their satellites already
      {{2, 74, 146, 218, 290}, {2, 74, 146, 218, 290}},  // room enough to reach them
      // All near north: pass 1 pulls the last two round to 310 and 327 and
      // the second back to 33; pass 2 brings the third to 50; the pair at
      // 327 and 0 would share the way, but 0 has no room before 33.
      {{350, 352, 354, 356, 358}, {0, 33, 50, 310, 327}},
  };
  for (const auto& s : skies) EXPECT_EQ(placed(s.azimuths), s.angles);
}

// Each sky is sorted by azimuth, so list neighbours are also circle neighbours. The pair j = 0
// covers the wrap across north.
TEST_F(Diag, CrowdedLabelsNeverOverlapTheirNeighbours) {
  const std::vector<std::vector<U16>> skies = {
      {0, 1, 2, 3, 4, 5}, {10, 20, 30, 200, 210, 220, 230}, {85, 90, 95, 100, 265, 270, 275, 280, 359}};
  for (const auto& azimuths : skies) {
    const std::vector<U16> angles = placed(azimuths);
    for (size_t i = 0; i < angles.size(); ++i) {
      const size_t j = (i + 1) % angles.size();
      EXPECT_FALSE(collide(angles[i], angles[j])) << angles[i] << " and " << angles[j];
    }
  }
}

// Top 4 of 42 is 43+42+41+40 = 166, then 166×5/2 + 5 = 420, and /10 gives 42. The average of all
// five GPS SNRs, 186, over five is 37.2, which gives 37. The unused GLONASS SNR of 60 would raise
// both.
TEST_F(Diag, TheListCountsGpsSignalsAndUsedGlonassOnes) {
  const U32 ratios[] = {40, 41, 42, 43, 20};
  for (int i = 0; i < 5; ++i) putSat(i + 1, false, sat(U32(i + 1), 30, U32(300 - 50 * i), ratios[i]));
  putSat(1, true, sat(70, 10, 5, 60));  // GLONASS, not used: not counted
  SAT_INFO a[T_NMEA_MAX_SATELLITES];
  U32 u32Top4 = 0, u32Average = 0;
  const int n = T_NMEA_nBuildSatelliteList(a, &u32Top4, &u32Average);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(u32Top4, 42u);
  EXPECT_EQ(u32Average, 37u);
  for (int i = 1; i < n; ++i) EXPECT_LE(a[i - 1].nAzimuth, a[i].nAzimuth) << "in azimuth order";
  // PRN 70 has azimuth 5, below every GPS azimuth, so it sorts first.
  EXPECT_EQ(a[0].nSatNum, 70);
  // A used GLONASS satellite counts; three counted GPS satellites give no
  // Top 4.
  DB_SUPPORT_vSetUp();
  putSat(1, false, sat(1, 30, 10, 30));
  // A zero SNR is not counted, which leaves three GPS satellites at 30.
  putSat(2, false, sat(2, 30, 20, 0));
  putSat(3, false, sat(3, 30, 30, 30));
  putSat(4, false, sat(4, 30, 40, 30));
  T_NMEA_nBuildSatelliteList(a, &u32Top4, &u32Average);
  EXPECT_EQ(u32Top4, 0u);
  EXPECT_EQ(u32Average, 30u);
  putSat(1, true, sat(66, 30, 50, 50, true));
  T_NMEA_nBuildSatelliteList(a, &u32Top4, &u32Average);
  EXPECT_EQ(u32Top4, 35u);  // (50 + 30 + 30 + 30) x 5 / 2 + 5, / 10
  EXPECT_EQ(u32Average, 35u);
}

// GLONASS PRNs run from 65 to 84, so nSatNum ≤ 20 shows that GPS filled the list.
TEST_F(Diag, MoreThanTwentySatellitesKeepTheFirstTwenty) {
  for (int n = 1; n <= 20; ++n) putSat(n, false, sat(U32(n), 20, U32(n * 10), 30));
  for (int n = 1; n <= 20; ++n) putSat(n, true, sat(U32(64 + n), 20, U32(n * 10 + 5), 50, true));
  SAT_INFO a[T_NMEA_MAX_SATELLITES];
  U32 u32Top4 = 0, u32Average = 0;
  EXPECT_EQ(T_NMEA_nBuildSatelliteList(a, &u32Top4, &u32Average), 20);
  for (const SAT_INFO& s : a) EXPECT_LE(s.nSatNum, 20) << "GPS first";
  // Average 30 shows the dropped GLONASS satellites, with SNR 50, add nothing to the statistics.
  EXPECT_EQ(u32Average, 30u);
}

TEST_F(Diag, DotsBarsAndTheCourseText) {
  // The radius is 90 minus elevation. Azimuth 0 adds to y, 90 adds to x, and 180 subtracts from y.
  // At 45/45 the offset is 45·sin 45° = 31.8, and lround(31.8/2)·2 gives 32.
  const POINT c{211, 297};
  struct {
    S32 elevation, azimuth;
    POINT at;
  } const dots[] = {{90, 123, {211, 297}}, {0, 0, {211, 387}},    {0, 90, {301, 297}},
                    {0, 180, {211, 207}},  {30, 270, {151, 297}}, {45, 45, {211 + 32, 297 + 32}}};
  for (const auto& d : dots) {
    const POINT p = T_NMEA_ptSatelliteDot(c, d.elevation, d.azimuth);
    EXPECT_EQ(p.x, d.at.x) << d.elevation << "/" << d.azimuth;
    EXPECT_EQ(p.y, d.at.y) << d.elevation << "/" << d.azimuth;
  }
  struct {
    S32 snr, length;
  } const bars[] = {{0, 0}, {25, 11}, {50, 23}, {60, 27}, {99, 45}, {100, 46}, {127, 46}};
  for (const auto& b : bars) EXPECT_EQ(T_NMEA_nSignalBarLength(b.snr), b.length) << b.snr;

  char ac[40];
  const char* zUnit = nullptr;
  // With no heading in the database, there is no text.
  EXPECT_FALSE(T_NMEA_bCourseText(ac, &zUnit, 0)) << "no course";
  H_DATABASE_bUpdateEverythingFloat(DBID_IHDG, 5.4f, P_EXTERNAL_GPS, D_HEADING, nullptr, 0);
  ASSERT_TRUE(T_NMEA_bCourseText(ac, &zUnit, 0)) << "shown though not valid";
  // Heading 5.4 prints as three zero-padded digits.
  EXPECT_STREQ(ac, "005");
  // A magnetic unit with no variation yet gives dashes and no unit.
  H_DATABASE_bUpdateValueU32(DBID_SUHD, U_DEG_MAGNETIC, P_NORMAL);
  ASSERT_TRUE(T_NMEA_bCourseText(ac, &zUnit, 0));
  EXPECT_STREQ(ac, "---");
  EXPECT_EQ(zUnit, nullptr);
  // 5.4 − 10 = −4.6, which wraps to 355.4 and prints as 355.
  H_DATABASE_bUpdateEverythingFloat(DBID_IMGV, 10.0f, P_EXTERNAL_GPS, D_UNKNOWN, nullptr, 4);
  ASSERT_TRUE(T_NMEA_bCourseText(ac, &zUnit, 0));
  EXPECT_STREQ(ac, "355");
  EXPECT_NE(zUnit, nullptr);
}

// --- the view as drawn ---------------------------------------------------------------------

struct SKY_SAT {
  U32 prn, elevation, azimuth, snr;
  bool bUsed;
};
// Four used and two unused satellites. SNRs stay below 100, so no bar reaches its cap.
const SKY_SAT kSky[] = {{4, 40, 83, 46, true},   {7, 25, 308, 41, true},  {9, 70, 10, 22, false},
                        {16, 55, 150, 44, true}, {23, 61, 225, 48, true}, {27, 25, 200, 60, false}};

void liveFloat(FOURCHARID id, float f, DATA_TYPE type, U32 u32TimeOut = 4) {
  H_DATABASE_bUpdateEverythingFloat(id, f, P_EXTERNAL_GPS, type, nullptr, u32TimeOut);
}
// Settings go in at the highest priority and never go stale, so live data cannot replace them
// during a test.
void setting(FOURCHARID id, U32 v) {
  H_DATABASE_bUpdateEverythingU32(id, v, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

class DiagPicture : public Diag {
 protected:
  // Fonts must load and the language must be set before U_WSTRING_vUpdateCurrentLanguage. Units
  // are fixed so the drawn text matches the committed picture.
  void SetUp() override {
    Diag::SetUp();
    H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
    ASSERT_TRUE(G_TRUETYPE_bInit());
    setting(DBID_SLNG, LANGUAGE_ENGLISH);
    U_WSTRING_vUpdateCurrentLanguage();
    for (auto [id, v] : {std::pair{DBID_SUSP, U32(U_KNOTS)},
                         {DBID_SUDS, U32(U_NAUT_MILES)},
                         {DBID_SUHD, U32(U_DEG_TRUE)},
                         {DBID_SITF, 3u},
                         {DBID_SIDF, 1u},
                         {DBID_SIPF, 6u}})
      setting(id, v);
    setting(DBID_CVEW, DIAGNOSTIC_GPS_CARTOGRAPHY);
    H_DATABASE_bUpdateEverythingU32(DBID_IDTM, 1773303300, P_EXTERNAL_GPS, D_DATETIME, nullptr, 4);
    liveFloat(DBID_ILTD, 48.1173f, D_POSITION_LAT);
    liveFloat(DBID_ILND, 11.5167f, D_POSITION_LON);
    H_DATABASE_bUpdateEverythingU32(DBID_CGPS, ID_EXTERNAL_GPS, P_EXTERNAL_GPS, D_UNKNOWN, nullptr, 4);
    H_DATABASE_bUpdateEverythingU32(DBID_IGSM, 3, P_EXTERNAL_GPS, D_UNKNOWN, nullptr, 4);
    H_DATABASE_bUpdateEverythingU32(DBID_IPFI, 1, P_EXTERNAL_GPS, D_UNKNOWN, nullptr, 4);
    // Channels 1 to 6 take kSky in order, all as GPS.
    for (size_t i = 0; i < std::size(kSky); ++i) {
      const SKY_SAT& k = kSky[i];
      putSat(int(i) + 1, false, sat(k.prn, k.elevation, k.azimuth, k.snr, k.bUsed));
    }
    liveFloat(DBID_IHDG, 84.4f, D_HEADING);
    liveFloat(DBID_ISPD, 2.16f, D_SPEED);
    liveFloat(DBID_IEPE, 4.77f, D_DISTANCE);
    liveFloat(DBID_IHDP, 0.9f, D_FLOAT);
  }
  // Where the view puts each satellite, by the test's own arithmetic: the
  // dot, and the label point of the label angle the view chose.
  static void checkSky(const Canvas& c, S32 x0) {
    SAT_INFO a[T_NMEA_MAX_SATELLITES];
    U32 u32Top4 = 0, u32Average = 0;
    const int n = T_NMEA_nBuildSatelliteList(a, &u32Top4, &u32Average);
    ASSERT_EQ(n, 6);
    T_NMEA_vPlaceLabels(a, n);
    const S32 cx = x0 + 211, cy = 297;
    for (int i = 0; i < n; ++i) {
      const double dEl = 90.0 - a[i].nElevation, dAz = a[i].nAzimuth * M_PI / 180.0;
      // lround of half then ×2 keeps dot centres on even offsets, matching T_NMEA_ptSatelliteDot
      // in the test above.
      const S32 x = cx + S32(std::lround(dEl * std::sin(dAz) / 2)) * 2;
      const S32 y = cy + S32(std::lround(dEl * std::cos(dAz) / 2)) * 2;
      const COLOR fill = gCOLOR_pcolColorTable[a[i].bUsed ? 241 : 236];
      EXPECT_EQ(c.At(x, y), fill) << "dot of " << int(a[i].nSatNum);
      const POINT l = labelPoint(a[i].nAngle);
      const S32 lx = cx + l.x, ly = cy + l.y;
      // When the label lies further across than down from its dot, the box corner is taken 43 left
      // and 13 up. Otherwise it is 44 and 12.
      const bool bFlat = std::abs(lx - x) > std::abs(ly - y);
      const S32 bx = lx - (bFlat ? 43 : 44), by = ly - (bFlat ? 13 : 12);
      EXPECT_EQ(c.At(bx + 60, by + 24), gCOLOR_pcolColorTable[a[i].bUsed ? 240 : 243])
          << "box of " << int(a[i].nSatNum);
      // The bar starts 38 into the box on row 12. The first and last bar pixels must be fill, and
      // the pixel just past the end must not be.
      const S32 nBar = int(a[i].nSNR) * 46 / 100;
      EXPECT_EQ(c.At(bx + 38, by + 12), fill) << "bar of " << int(a[i].nSatNum);
      EXPECT_EQ(c.At(bx + 38 + nBar - 1, by + 12), fill) << "bar end of " << int(a[i].nSatNum);
      EXPECT_NE(c.At(bx + 38 + nBar, by + 12), fill) << "bar end of " << int(a[i].nSatNum);
    }
  }
};

TEST_F(DiagPicture, TheViewMatchesItsPicture) {
  // Data boxes as overlay leave the plot at x origin 0.
  T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_OVERLAY);
  ASSERT_EQ(T_INFO_u32XOrigin(), 0u);
  Canvas c(800, 480);
  T_NMEA_vDrawDiagnosticView(&c.bmp, nullptr);
  checkSky(c, 0);
  const std::string ref = std::string(SUPPORT_zSourceDir()) + "/tests/nmea/ref/gps_diagnostic.png";
  const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/gps_diagnostic_actual.png";
  // On failure, the message names the written actual picture to compare with the reference.
  EXPECT_EQ(PNGDUMP_nCompareBitmap(ref.c_str(), &c.bmp, actual.c_str()), 0) << "see " << actual;
}

TEST_F(DiagPicture, TheReadoutColumnMovesThePlot) {
  T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_ON);
  // BDEP points at IDEP, and SIS1 and SC50 point at BDEP, giving the readout column a box to show.
  // With that, the origin moves to 160.
  H_DATABASE_bUpdateEverythingU32(DBID_BDEP, DBID_IDEP, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_SIS1, DBID_BDEP, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_SC50, DBID_BDEP, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
  ASSERT_EQ(T_INFO_u32XOrigin(), 160u);
  Canvas c(800, 480, 0x1234);
  T_NMEA_vDrawDiagnosticView(&c.bmp, nullptr);
  // The plot checks use 159, one less than the reported origin. The frame colour sits at that same
  // x.
  checkSky(c, 159);
  EXPECT_EQ(c.At(159, 200), gCOLOR_pcolColorTable[233]) << "the frame at x0";
}

}  // namespace

}  // namespace test_nmea_diag
