// The sonar windows: beams by view, the depth ranges in metres, digits and
// samples, the automatic range, the zoom window, the palettes, and settings
// stored past their menus' ranges.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "kernel/h_tick.h"
#include "graphics/color.h"
#include "kernel/l_clock.h"
#include "sonar/s_depth.h"
#include "sonarview/sonar_fixture.h"
#include "support/threads_check.h"

namespace test_sonar_windows {

SUPPORT_TESTS_START_THREADS();

namespace {

using SonarWindows = SonarPicture;

// The four-letter id is taken as a `char[5]` array: four letters and the terminator. The fetch's
// boolean result is discarded. If the fetch does not write `f`, the caller sees the preset -1
// rather than a plausible range.
float fetchFloat(const char (&z)[5]) {
  float f = -1.0f;
  H_DATABASE_bFetchFloat(H_DBIDS_Id(z), &f, nullptr, nullptr);
  return f;
}

// As with `fetchFloat`, the result of the fetch is dropped. If the fetch leaves `v` alone, the
// preset 0xFFFFFFFF comes back.
U32 fetchU32(const char (&z)[5]) {
  U32 v = 0xFFFFFFFF;
  H_DATABASE_bFetchU32(H_DBIDS_Id(z), &v, nullptr, nullptr);
  return v;
}

// Each case sets the `SSSV` selection, then switches view. It then checks which beam each window
// and the RTS field carry, and that the database value `CSRB` mirrors `RTSBeam`.
TEST_F(SonarWindows, EachViewShowsItsBeamsAndNamesTheAScopeBeam) {
  struct Case {
    S32 view;
    U32 select;
    BEAM main;
    BEAM second;
    BEAM rts;
  };
  // The same view with different selections shows the main beam following `SSSV`: view 21 with
  // select 0, 1 or 5 gives main 0, 1 or 5. View 64 with select 5 still gives main 1, second 0 and
  // RTS 255, so there the selection is not taken.
  const Case cases[] = {
      {21, 1, 1, 255, 1}, {21, 0, 0, 255, 0}, {21, 5, 5, 255, 1}, {61, 5, 5, 255, 1},     {32, 1, 1, 1, 1},
      {62, 5, 5, 5, 1},   {33, 1, 1, 0, 255}, {64, 5, 1, 0, 255}, {52, 1, 255, 255, 255},
  };
  for (const Case& c : cases) {
    // Failures inside the loop are tagged with the case's view and selection.
    SCOPED_TRACE(testing::Message() << "view " << c.view << " select " << c.select);
    // The selection is noticed before the view switch, so the checks below see the state that the
    // switch builds with this selection.
    notice("SSSV", c.select);
    view(c.view);
    EXPECT_EQ(SonarViewInfo.Window[0].Beam, c.main);
    EXPECT_EQ(SonarViewInfo.Window[1].Beam, c.second);
    EXPECT_EQ(SonarViewInfo.RTSBeam, c.rts);
    EXPECT_EQ(fetchU32("CSRB"), c.rts);
    for (BEAM b = 0; b < T_N_HISTORY_BEAMS; ++b) {
      const SONAR_WINDOW* pMain = s_sBeamInfo[b].pMain;
      // This holds when `pMain` is null, since both sides are false. When it is non-null, it
      // demands `pMain->Beam == b`. So any beam that names a main window must be that window's own
      // beam.
      EXPECT_EQ(pMain != nullptr, (pMain != nullptr && pMain->Beam == b)) << "beam " << int(b);
    }
    // Only the main window's history bitmap is checked: 800 by 480, with a buffer width equal to
    // its pixel width.
    const BITMAP* pBmp = SonarViewInfo.Window[0].ScreenHistory.pBmp;
    EXPECT_EQ(pBmp->pixels_wide, 800);
    EXPECT_EQ(pBmp->pixels_high, 480);
    EXPECT_EQ(pBmp->__u32PixelWidthOfBuffer, 800u);
  }
}

TEST_F(SonarWindows, ACheckOfTheViewAlreadySetUpChangesNothing) {
  view(21);
  {
    // The flag is cleared under `RES_S_INFO`, the resource the sonar history holds while it works
    // on these windows.
    const L_MUTEX_Guard guard(RES_S_INFO);
    SonarViewInfo.Window[0].bTriggerTotalScreenUpdate = FALSE;
  }
  // Both flags start FALSE, so any TRUE seen afterwards can only come from the verify call.
  bForceResample.store(FALSE);
  vVerifyAndUpdateWindowSettings(LAYER_ID(21));
  EXPECT_FALSE(SonarViewInfo.Window[0].bTriggerTotalScreenUpdate);
  EXPECT_FALSE(bForceResample.load());
  // Another pane of the view is a change.
  H_DATABASE_bUpdateValueS32(DBID_CVAS, SPLIT_LEFT_WINDOW, P_NORMAL);
  // After `CVAS` names the left pane, the same view id no longer matches the set-up, and the
  // verify call asks for a full redraw.
  vVerifyAndUpdateWindowSettings(LAYER_ID(21));
  EXPECT_TRUE(SonarViewInfo.Window[0].bTriggerTotalScreenUpdate);
}

// In feet: 20 m is 65.6 ft, whose standard range is 80 ft; 80 ft is row
// 480 x 1052 / 1282 of the samples.
TEST_F(SonarWindows, RangesInMetresDigitsAndSamples) {
  noticeFloat("IDEP", 20.0f);
  pingAndProcess(1, 2412, 50, 20.0f);
  const SONAR_WINDOW& main = SonarViewInfo.Window[0];
  EXPECT_FALSE(main.bManualDepthRange);
  EXPECT_EQ(main.u32LowerDigits, 80u);
  // 80 ft × 0.3048 = 24.384 m, so the displayed metres are the feet range converted back.
  EXPECT_FLOAT_EQ(main.fLowerDisplayedMetres, 24.384f);
  EXPECT_FLOAT_EQ(fetchFloat("CSLD"), 24.384f);
  // Samples scale linearly with depth. 20 m is sample 1052, so 24.384 m is about 1052 × 24.384 /
  // 20 ≈ 1282.5, truncated to 1282.
  EXPECT_EQ(main.u32LowerSample, 1282u);
  EXPECT_EQ(main.u32UpperSample, 0u);
  EXPECT_EQ(sampleOf(20.0), 1052u);
  // The history's display getters report the same lower range as the main window: metres and whole
  // feet.
  EXPECT_FLOAT_EQ(T_N_HISTORY_fGetLowerRangeForDisplay(), 24.384f);
  EXPECT_EQ(T_N_HISTORY_u32GetDisplayedLowerRangeInFeet(), 80u);
  BOOLEAN bChanged = FALSE;
  // `CLDC` is written TRUE once the lower displayed range has changed.
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(H_DBIDS_Id("CLDC"), &bChanged, nullptr, nullptr));
  EXPECT_TRUE(bChanged);
  // In metres the same bottom gives 25 m; fathoms and back to feet.
  const struct {
    U32 units;
    U32 digits;
  } units[] = {{U_METRES, S_DEPTH_u16SelectDepthRange(20, U_METRES)},
               {U_FATHOMS, S_DEPTH_u16SelectDepthRange(11, U_FATHOMS)},
               {U_FEET, 80}};
  for (const auto& u : units) {
    notice("SUDP", u.units);
    EXPECT_EQ(main.u32LowerDigits, u.digits) << u.units;
    // In every unit, the window's metres are its digits converted back through the selected unit,
    // within 1e-4 m.
    EXPECT_NEAR(main.fLowerDisplayedMetres, dConvertToInternal(u.digits, D_DEPTH, UNIT_TYPE(u.units)), 1e-4);
  }
}

TEST_F(SonarWindows, ManualRangesKeepTheirLeastDistance) {
  notice("SUDP", U_METRES);
  noticeFloat("SSUD", 10.0f);
  // The upper range of 10 m was set first. A lower range of 12 m leaves only 2 m, so the stored
  // upper is pulled to 12 − 3 = 9 m.
  noticeFloat("SSLD", 12.0f);
  const SONAR_WINDOW& main = SonarViewInfo.Window[0];
  EXPECT_TRUE(main.bManualDepthRange);
  EXPECT_FLOAT_EQ(fetchFloat("SSUD"), 9.0f) << "the upper range keeps 3 m above the lower";
  // The clipped value is noticed again so the window's own upper digits follow the stored 9.
  noticeFloat("SSUD", 9.0f);
  EXPECT_EQ(main.u32UpperDigits, 9u);
  // An upper of 20 m pushes the stored lower range to 20 + 3 = 23 m, and the window follows it.
  noticeFloat("SSUD", 20.0f);
  EXPECT_FLOAT_EQ(fetchFloat("SSLD"), 23.0f) << "the lower range keeps 3 m below the upper";
  EXPECT_FLOAT_EQ(main.fLowerDisplayedMetres, 23.0f);
  EXPECT_EQ(main.u32LowerDigits, 23u);
  // In metres, digits and depth agree, so the upper sample is the sample of 20 m.
  EXPECT_EQ(main.u32UpperSample, sampleOf(20.0));
  // Below 1 m (1.5 ft in feet) the lower range is automatic again.
  noticeFloat("SSLD", 0.5f);
  // 0.5 m lies below the 1 m floor, so the window drops back to the automatic range.
  EXPECT_FALSE(main.bManualDepthRange);
  notice("SUDP", U_FEET);
  // Exactly 1.5 ft, handed over in metres (0.4572 m), is still expected to leave the range
  // automatic.
  noticeFloat("SSLD", 1.5f * 0.3048f);
  EXPECT_FALSE(main.bManualDepthRange);
  noticeFloat("SSLD", 30.0f);
  EXPECT_TRUE(main.bManualDepthRange);
  // The getter returns metres even while the depth unit is feet: 30 m, not its feet equivalent.
  EXPECT_FLOAT_EQ(T_N_HISTORY_fGetLowerRangeForDisplay(), 30.0f);
}

// With the bottom at 20 m a jump to 40 m raises the range at the next
// column; back at 20 m it holds for 5 s and then sinks back within 10 s.
TEST_F(SonarWindows, AutomaticRangeRisesAtOnceAndSinksBackAfterFiveSeconds) {
  // The tick offset is set by the test, so all time in this test is simulated. It starts at 1000
  // and advances 100 per loop step.
  U64 u64Now = 1000;
  L_CLOCK_vSetTickOffset(u64Now);
  const SONAR_WINDOW& main = SonarViewInfo.Window[0];
  noticeFloat("IDEP", 20.0f);
  pingAndProcess(1, 2412, 50, 20.0f);
  EXPECT_EQ(main.u32LowerDigits, 80u);
  noticeFloat("IDEP", 40.0f);
  pingAndProcess(1, 2412, 50, 40.0f);
  // 40 m is about 131.2 ft, so the next standard range, 160 ft, is taken at once.
  EXPECT_EQ(main.u32LowerDigits, 160u);
  noticeFloat("IDEP", 20.0f);
  // The hold is timed from this reading, taken when the bottom returns to 20 m and before any
  // further ping.
  const U32 u32Dropped = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  U32 u32Back = 0;
  // At most 200 steps of 100 ms, so 20 s of simulated time. If the range never returns to 80,
  // `u32Back` stays 0 and the lower-bound check below fails.
  for (int i = 0; i < 200 && u32Back == 0; ++i) {
    u64Now += 100;
    L_CLOCK_vSetTickOffset(u64Now);
    pingAndProcess(1, 2412, 50, 20.0f);
    if (main.u32LowerDigits == 80)
      u32Back = H_TICK_u32ElapsedTime(u32Dropped, H_TICK_u32ReadFreeRunningTimerInMilliSeconds());
  }
  // The return must come no sooner than the 5 s hold and no later than 15 s after the drop.
  EXPECT_GE(u32Back, 5000u);
  EXPECT_LE(u32Back, 15000u);
}

TEST_F(SonarWindows, BottomLockShowsTheBottomRangeAboveAndAFifthBelow) {
  notice("SUDP", U_METRES);
  view(32);
  noticeFloat("IDEP", 20.0f);
  noticeFloat("SSBR", 5.0f);
  notice("SSBL", TRUE);
  // The zoom window is the second window of view 32.
  const SONAR_WINDOW& zoom = SonarViewInfo.Window[1];
  // With a bottom range of 5 m, the upper field carries 5 m and the lower field a fifth of it, 1
  // m. Their samples are the sample of 5 m and that sample divided by 5 in integer arithmetic.
  EXPECT_FLOAT_EQ(zoom.fUpperDisplayedMetres, 5.0f);
  EXPECT_FLOAT_EQ(zoom.fLowerDisplayedMetres, 1.0f);
  EXPECT_EQ(zoom.u32UpperDigits, 5u);
  EXPECT_EQ(zoom.u32LowerDigits, 0u);
  EXPECT_EQ(zoom.u32UpperSample, sampleOf(5.0));
  EXPECT_EQ(zoom.u32LowerSample, sampleOf(5.0) / 5);
}

TEST_F(SonarWindows, TrackedZoomRecentresABottomThatDriftsUp) {
  notice("SUDP", U_METRES);
  noticeFloat("SSLD", 30.0f);
  view(32);
  const SONAR_WINDOW& zoom = SonarViewInfo.Window[1];
  noticeFloat("IDEP", 20.0f);
  pingAndProcess(1, 2412, 50, 20.0f);
  // The zoom height is half the 30 m main range.
  const U32 h = 15;  // 30 m at zoom level 0 (2x)
  EXPECT_EQ(zoom.u32LowerDigits - zoom.u32UpperDigits, h);
  // Placing the 20 m bottom at 65 % of a 15 m window gives a top of 20 − 0.65 × 15 = 10.25, shown
  // as 10.
  EXPECT_EQ(zoom.u32UpperDigits, 10u) << "bottom at 65 % after the first placement";
  // Within 60-90 % of the window the top stays.
  noticeFloat("IDEP", 21.0f);
  // 21 m sits at (21 − 10) / 15 ≈ 73 % of the window, inside the 60–90 % band, so no move.
  pingAndProcess(1, 2412, 50, 21.0f);
  EXPECT_EQ(zoom.u32UpperDigits, 10u);
  // Into the top 60 %: re-centred at 85 %.
  noticeFloat("IDEP", 15.0f);
  // 15 m sits at (15 − 10) / 15 ≈ 33 %, so the window is re-centred. The top becomes 2.25, shown
  // as 2, and the bottom 2 + 15 = 17.
  pingAndProcess(1, 2412, 50, 15.0f);
  EXPECT_EQ(zoom.u32UpperDigits, 2u);  // 15 - 0.85 x 15, rounded
  EXPECT_EQ(zoom.u32LowerDigits, 17u);
  // Units are metres, so the samples follow the digits through `sampleOf`.
  EXPECT_EQ(zoom.u32UpperSample, sampleOf(2.0));
  EXPECT_EQ(zoom.u32LowerSample, sampleOf(17.0));
}

TEST_F(SonarWindows, ZoomLevelsDivideTheMainRangeInOpenWaterAndUnderIce) {
  notice("SUDP", U_FEET);
  noticeFloat("SSLD", 36.576f);  // 120 ft
  noticeFloat("IDEP", 20.0f);
  const struct {
    BOOLEAN bIce;
    U32 level;
    U32 height;
  } cases[] = {{FALSE, 0, 60}, {FALSE, 1, 30}, {FALSE, 2, 20}, {FALSE, 3, 15}, {TRUE, 0, 80},
               {TRUE, 1, 40},  {TRUE, 2, 27},  {TRUE, 3, 20},  {FALSE, 7, 15}};  // a stored level past the
                                                                                 // tables takes the top
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ice " << c.bIce << " level " << c.level);
    // The ice flag is set before the view switch so the switch builds its zoom window with it.
    T_N_HISTORY_vSetIceModeFlag(c.bIce);
    view(c.bIce ? 62 : 32);
    notice("SSZL", c.level);
    const SONAR_WINDOW& zoom = SonarViewInfo.Window[1];
    EXPECT_EQ(zoom.u32LowerDigits - zoom.u32UpperDigits, c.height);
    // Whatever level is stored, the level held in `SonarViewInfo` never goes past 3.
    EXPECT_LE(SonarViewInfo.u32ZoomLevel, 3u);
    // Switching back to view 21 makes the next case's view switch a real change. Re-checking a
    // view already set up changes nothing.
    view(21);
  }
}

// Without bottom tracking a change of one level keeps the window's top; a
// jump of three scales it, and a lower bound scaled above the top takes the
// top plus the window's height.
TEST_F(SonarWindows, ZoomLevelJumpsKeepANonEmptyWindow) {
  notice("SUDP", U_FEET);
  noticeFloat("SSLD", 36.576f);  // 120 ft
  view(32);
  noticeFloat("IDEP", 40.0f);
  pingAndProcess(1, 2412, 50, 40.0f);
  const SONAR_WINDOW& zoom = SonarViewInfo.Window[1];
  const U32 u32Top = zoom.u32UpperDigits;
  // A top of 0 would make the `u32Top * 3` checks below pass trivially, so the test stops here.
  ASSERT_GT(u32Top, 0u);
  // With tracking off, the top stays where the bottom placed it instead of following the bottom.
  T_N_HISTORY_vSetTrackBottomZoom(FALSE);
  notice("SSZL", 1);
  // A one-level change keeps the top and applies level 1's 30 ft height.
  EXPECT_EQ(zoom.u32UpperDigits, u32Top);
  EXPECT_EQ(zoom.u32LowerDigits, u32Top + 30);
  notice("SSZL", 0);
  EXPECT_EQ(zoom.u32UpperDigits, u32Top);
  EXPECT_EQ(zoom.u32LowerDigits, u32Top + 60);
  notice("SSZL", 3);
  // Going from level 0 to 3 scales the top by 3. For a top of 20, the scaled lower (20 + 60) / 3 =
  // 26 lies above the new top of 60, so the lower becomes 60 + 15 = 75.
  EXPECT_EQ(zoom.u32UpperDigits, u32Top * 3);
  EXPECT_EQ(zoom.u32LowerDigits, u32Top * 3 + 15) << "(top + 60) / 3 lies above the top";
  // Whatever the scaling, the window keeps at least one sample of height.
  EXPECT_GT(zoom.u32LowerSample, zoom.u32UpperSample);
}

TEST_F(SonarWindows, ADepthUnitPastTheTableBecomesFeet) {
  notice("SUDP", U_METRES);
  // Unit value 13 lies past the unit table, so the window falls back to feet and the database is
  // corrected to match.
  notice("SUDP", 13);
  EXPECT_EQ(SonarViewInfo.unitsDepth, U_FEET);
  EXPECT_EQ(fetchU32("SUDP"), U_FEET) << "written back";
  // 10 ft × 0.3048 = 3.048 m is the least gap in feet, where metres used 3 m.
  EXPECT_NEAR(SonarViewInfo.fMinDepthRangeDifference, 3.048f, 1e-4);
}

TEST_F(SonarWindows, PalettesFillTheSonarSlots) {
  // Each row is one string of 32 space-separated hex words, split over adjacent literals that the
  // compiler joins.
  const char* const table[] = {
      "FFFF 0000 0007 0009 000C 100F 2812 3812 5012 6012 780F 880B A007 B003 C800 D800 F000 F880 F8E0 F960 "
      "F9E0 FA60 "
      "FB60 FBE0 FC60 FCE0 FD60 FDE0 FE60 FEE0 FF60 FFE0",
      "FFFF 1003 1005 1807 1808 180A 280C 280E 2810 3011 30AF 318C 2A8A 1B27 13C5 0C02 0500 1540 25A0 3DE0 "
      "4E40 66E0 "
      "7F80 8FE0 A7E0 B7E0 CFE0 D7E0 DFE0 E7E0 F7E0 FFE0",
      "FFFF 0009 000C 000F 00CF 018F 022F 032F 03EF 1BEC 24AC 2D8C 362C 4709 4FE6 67E3 7FE0 97E0 AFE0 CFE0 "
      "E7E0 FFE0 "
      "F700 FE40 FD60 FCA0 FBE0 FB20 FA40 E240 C980 9000",
      "FFFF 07FF 073F 06BF 065F 05FC 0577 04F2 0550 05AE 05EC 062A 0668 06A6 4EC3 6F00 9740 B780 D7C0 F7E0 "
      "FFE0 FF80 "
      "FF00 FE60 FDC0 FD00 FC60 FBA0 F2A0 D9A0 C000 A800",
      "FFFF F79E EF5D E71C DEDB D69A CE59 C618 BDD7 B596 AD56 A514 9CD3 9492 8C51 8410 7BCF 738E 6B4D 630C "
      "5ACB 528A "
      "4A49 4208 39C7 3186 2945 2104 18C3 1082 0841 0000",
      "FFFF 0000 0841 1082 18C3 2104 2945 3186 39C7 4208 4A49 528A 5ACB 630C 6B4D 738E 7BCF 8410 8C51 9492 "
      "9CD3 A514 "
      "AD56 B596 BDD7 C618 CE59 D69A DEDB E71C EF5D F79E",
      "FFFF 0040 0080 00C0 0100 0140 0180 01C0 0200 0240 0280 02C0 0300 0340 0380 03C0 0400 0440 0480 04C0 "
      "0500 0540 "
      "0580 05C0 0600 0640 0680 06C0 0700 0740 0780 07C0",
      "0000 1860 28A0 30E0 4140 5180 59C0 6A20 7A60 82A0 92E0 A340 AB80 BBC0 CC20 D460 DCA0 DCE0 DD21 DD41 "
      "E581 E5C2 "
      "E602 EE43 EE63 EEA4 EEE4 F724 F765 F7A5 FFE6 FFFF",
      "0000 1020 2080 38C0 4900 5940 7180 81C0 9200 AA40 BAA0 D2C0 E320 FB60 FBC0 FC20 FC81 FCE1 FD42 FDA2 "
      "FE03 FE63 "
      "FEC4 FF24 FF85 FFE5 FFE8 FFEB FFED FFF0 FFF3 FFF9",
      "0000 7800 8000 8800 9000 9800 A000 A800 B000 B800 C000 C800 D000 D800 E000 E800 F800 E080 D100 C1A0 "
      "B220 9AC0 "
      "8B40 7BE0 6C60 5D00 4580 3620 26A0 1740 07E0 FFE0",
      "FFFF 0003 0005 0006 0008 0009 000A 000C 000D 000F 0010 0011 0013 0014 0016 0017 0019 001A 001C 001D "
      "001F FFE0 "
      "1FE0 37E0 57E0 6FE0 8FE0 A7E0 C7E0 DFE0 FFE0 F800",
      "0000 07E0 07E0 07E0 07E0 07E0 07E0 07E0 07E0 07E0 07E0 FFE0 FFE0 FFE0 FFE0 FFE0 FFE0 FFE0 FFE0 FFE0 "
      "FFE0 F800 "
      "F800 F800 F800 F800 F800 F800 F800 F800 F800 F800",
      "0000 FFE0 FFE0 FFE0 FFE0 FFE0 FFE0 FFE0 FFE0 FFE0 FFE0 07E0 07E0 07E0 07E0 07E0 07E0 07E0 07E0 07E0 "
      "07E0 F800 "
      "F800 F800 F800 F800 F800 F800 F800 F800 F800 F800",
      "0000 01FF 01FF 01FF 01FF 01FF 01FF 07FE 07FE 07FE 07FE 07FE 0FE0 0FE0 0FE0 0FE0 0FE0 FFE0 FFE0 FFE0 "
      "FFE0 FFE0 "
      "FC80 FC80 FC80 FC80 FC80 F800 F800 F800 F800 F800",
  };
  // By "SSPL": the row of the table and whether entry 0 turns black.
  const struct {
    U32 setting;
    int row;
    bool bBlack;
  } cases[] = {{0, 0, false},   {1, 0, false},   {2, 1, false},   {3, 2, false},   {4, 3, false},
               {5, 4, false},   {6, 5, false},   {7, 6, false},   {8, 0, true},    {9, 1, true},
               {10, 2, true},   {11, 3, true},   {12, 4, true},   {13, 5, true},   {14, 6, true},
               {15, 7, false},  {16, 8, false},  {17, 9, false},  {18, 10, false}, {19, 10, true},
               {20, 11, false}, {21, 12, false}, {22, 13, false}, {23, 0, false},  {255, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "SSPL " << c.setting);
    notice("SSPL", c.setting);
    const char* z = table[c.row];
    for (U32 i = 0; i < 32; ++i) {
      // `strtoul` skips the leading space, parses one hex word and moves `z` past it. The
      // `const_cast` is needed only because `strtoul` wants a `char**`.
      U32 expected = static_cast<U32>(std::strtoul(z, const_cast<char**>(&z), 16));
      // The black override applies to slot 0 only; the other 31 slots always come from the row.
      if (i == 0 && c.bBlack) expected = 0x0000;
      // `ASSERT` ends the case at the first wrong slot, so one mismatch does not flood the output.
      ASSERT_EQ(COLOR(gCOLOR_pcolColorTable[i]), expected) << "slot " << i;
    }
    // The background colour tracks slot 0, including when slot 0 is forced black.
    EXPECT_EQ(BackGroundColor.load(), COLOR(gCOLOR_pcolColorTable[0]));
  }
}

// Grey-scale settings stored past their menus: a sensitivity of 30 or more
// gives equal clips, a huge gamma a slope past any float, a white-line
// level of 256 would wrap to 0 in a byte and whiten everything.
TEST_F(SonarWindows, GreyScaleSettingsPastTheirMenusStayInRange) {
  notice("STVG", TRUE);  // "Clear Mode"
  notice("SSS2", 30);
  // With a sensitivity of 30, one step in value jumps from the first palette slot straight to the
  // last.
  EXPECT_EQ(colourOf(2), COLOR(gCOLOR_pcolColorTable[0]));
  EXPECT_EQ(colourOf(3), COLOR(gCOLOR_pcolColorTable[31]));
  notice("SSS2", 10);
  // With gamma at 0xFFFFFFFF, the output still changes only around 82 to 84: slot 0, then the
  // middle slot 16, then the top slot 31.
  notice("S2SG", 0xFFFFFFFF);
  EXPECT_EQ(colourOf(82), COLOR(gCOLOR_pcolColorTable[0]));
  EXPECT_EQ(colourOf(83), COLOR(gCOLOR_pcolColorTable[16]));
  EXPECT_EQ(colourOf(84), COLOR(gCOLOR_pcolColorTable[31]));
  notice("S2SG", 20);
  notice("SSBV", POST_PROCESS_WHITE_LINE);
  notice("SSWF", 140);
  // With the white-line level at 140, a value of 200 maps to slot 35, outside the 0–31 palette the
  // other checks use.
  EXPECT_EQ(colourOf(200), COLOR(gCOLOR_pcolColorTable[35]));
  notice("SSWF", 256);
  // At 256, no byte value reaches the white-line level. Value 200 gets the ordinary top slot 31
  // and value 50 an ordinary low slot.
  EXPECT_EQ(colourOf(200), COLOR(gCOLOR_pcolColorTable[31]));
  EXPECT_EQ(colourOf(50), COLOR(gCOLOR_pcolColorTable[2]));
}

TEST_F(SonarWindows, TheDualBeamViewsSecondWindowTakesTheMainRange) {
  notice("SUDP", U_METRES);
  noticeFloat("SSLD", 30.0f);
  view(33);
  const SONAR_WINDOW& main = SonarViewInfo.Window[0];
  const SONAR_WINDOW& second = SonarViewInfo.Window[1];
  // View 33's second window starts with the main window's 30 m lower range.
  EXPECT_EQ(second.u32LowerDigits, 30u);
  noticeFloat("SSUD", 5.0f);
  noticeFloat("SSLD", 40.0f);
  // After the manual change, both windows carry the same digits, samples and manual flag.
  for (const SONAR_WINDOW* w : {&main, &second}) {
    EXPECT_EQ(w->u32UpperDigits, 5u);
    EXPECT_EQ(w->u32LowerDigits, 40u);
    EXPECT_EQ(w->u32UpperSample, sampleOf(5.0));
    EXPECT_EQ(w->u32LowerSample, sampleOf(40.0));
    EXPECT_TRUE(w->bManualDepthRange);
  }
}

// Ranges stored past any menu turn into digits and samples without an
// undefined conversion: huge ones saturate, undefined ones count as 0.
TEST_F(SonarWindows, RangesPastAnyMenuSaturate) {
  notice("SUDP", U_METRES);
  noticeFloat("SSLD", 1e30f);
  const SONAR_WINDOW& main = SonarViewInfo.Window[0];
  // 1e30 m does not fit in `U32` digits, so the lower digits saturate at 0xFFFFFFFF. The sample
  // count is only checked to be very large.
  EXPECT_EQ(main.u32LowerDigits, 0xFFFFFFFFu);
  EXPECT_GT(main.u32LowerSample, 100000000u);
  noticeFloat("SSUD", std::nanf(""));
  // A NaN upper range gives 0 digits.
  EXPECT_EQ(main.u32UpperDigits, 0u);
  noticeFloat("SSLD", std::nanf(""));
  EXPECT_FALSE(main.bManualDepthRange) << "an undefined lower range is automatic";
  // The bottom range is stored as minus infinity before bottom lock is turned on, so the lock's
  // first placement reads it.
  noticeFloat("SSBR", -std::numeric_limits<float>::infinity());
  view(32);
  noticeFloat("IDEP", 20.0f);
  notice("SSBL", TRUE);
  // The zoom top made from minus infinity comes out as 0 digits.
  EXPECT_EQ(SonarViewInfo.Window[1].u32UpperDigits, 0u);
}

}  // namespace

}  // namespace test_sonar_windows
