// Beam selection, the ping list, the blending of the 83 and 200 kHz
// pictures and the 2-D sonar palettes.
#include <algorithm>
#include <array>

#include "core/h_database.h"
#include "core/state.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "sonar/t_n_ping.h"
#include "sonar/t_n_process.h"
#include "sonarview/s_transducer.h"
#include "sonarview/t_n_history.h"
#include "sonarview/t_n_history_private.h"

using namespace t_n_history;

namespace {

// Database key of the transducer setting that T_N_HISTORY_vSetCompositeKWMode reads.
constexpr FOURCHARID ID_SSTS = H_DBIDS_Id("SSTS");
// Database key of the palette setting; its value indexes s_apPalettes.
constexpr FOURCHARID ID_SSPL = H_DBIDS_Id("SSPL");
// Every palette has this many entries, and vSet2DColorTable loads them into colour-table slots 0
// to 31, so slots from 32 on (such as the depth-line colours) are left alone.
constexpr U32 PALETTE_SLOTS = 32;

// Written by T_N_HISTORY_vSetCompositeKWMode and read by T_N_HISTORY_bGetCompositeKWMode; being
// atomic, the setter and the getter may run on different threads.
std::atomic<BOOLEAN> s_bCompositeKWMode{FALSE};

using PALETTE = std::array<COLOR, PALETTE_SLOTS>;

// The palettes rise from the no-echo colour (entry 0) with echo strength.
constexpr PALETTE acSonarPalette1WhiteBG = {0xFFFF, 0x0000, 0x0007, 0x0009, 0x000C, 0x100F, 0x2812, 0x3812,
                                            0x5012, 0x6012, 0x780F, 0x880B, 0xA007, 0xB003, 0xC800, 0xD800,
                                            0xF000, 0xF880, 0xF8E0, 0xF960, 0xF9E0, 0xFA60, 0xFB60, 0xFBE0,
                                            0xFC60, 0xFCE0, 0xFD60, 0xFDE0, 0xFE60, 0xFEE0, 0xFF60, 0xFFE0};
constexpr PALETTE acSonarPalette2WhiteBG = {0xFFFF, 0x1003, 0x1005, 0x1807, 0x1808, 0x180A, 0x280C, 0x280E,
                                            0x2810, 0x3011, 0x30AF, 0x318C, 0x2A8A, 0x1B27, 0x13C5, 0x0C02,
                                            0x0500, 0x1540, 0x25A0, 0x3DE0, 0x4E40, 0x66E0, 0x7F80, 0x8FE0,
                                            0xA7E0, 0xB7E0, 0xCFE0, 0xD7E0, 0xDFE0, 0xE7E0, 0xF7E0, 0xFFE0};
constexpr PALETTE acSonarPalette3WhiteBG = {0xFFFF, 0x0009, 0x000C, 0x000F, 0x00CF, 0x018F, 0x022F, 0x032F,
                                            0x03EF, 0x1BEC, 0x24AC, 0x2D8C, 0x362C, 0x4709, 0x4FE6, 0x67E3,
                                            0x7FE0, 0x97E0, 0xAFE0, 0xCFE0, 0xE7E0, 0xFFE0, 0xF700, 0xFE40,
                                            0xFD60, 0xFCA0, 0xFBE0, 0xFB20, 0xFA40, 0xE240, 0xC980, 0x9000};
constexpr PALETTE acSonarPaletteOriginalWhiteBG = {
    0xFFFF, 0x07FF, 0x073F, 0x06BF, 0x065F, 0x05FC, 0x0577, 0x04F2, 0x0550, 0x05AE, 0x05EC,
    0x062A, 0x0668, 0x06A6, 0x4EC3, 0x6F00, 0x9740, 0xB780, 0xD7C0, 0xF7E0, 0xFFE0, 0xFF80,
    0xFF00, 0xFE60, 0xFDC0, 0xFD00, 0xFC60, 0xFBA0, 0xF2A0, 0xD9A0, 0xC000, 0xA800};
constexpr PALETTE acSonarPaletteGrayWhiteBG = {
    0xFFFF, 0xF79E, 0xEF5D, 0xE71C, 0xDEDB, 0xD69A, 0xCE59, 0xC618, 0xBDD7, 0xB596, 0xAD56,
    0xA514, 0x9CD3, 0x9492, 0x8C51, 0x8410, 0x7BCF, 0x738E, 0x6B4D, 0x630C, 0x5ACB, 0x528A,
    0x4A49, 0x4208, 0x39C7, 0x3186, 0x2945, 0x2104, 0x18C3, 0x1082, 0x0841, 0x0000};
constexpr PALETTE acSonarPaletteGreenWhiteBG = {
    0xFFFF, 0x0040, 0x0080, 0x00C0, 0x0100, 0x0140, 0x0180, 0x01C0, 0x0200, 0x0240, 0x0280,
    0x02C0, 0x0300, 0x0340, 0x0380, 0x03C0, 0x0400, 0x0440, 0x0480, 0x04C0, 0x0500, 0x0540,
    0x0580, 0x05C0, 0x0600, 0x0640, 0x0680, 0x06C0, 0x0700, 0x0740, 0x0780, 0x07C0};
constexpr PALETTE acSonarPaletteGrayInvWhiteBG = {
    0xFFFF, 0x0000, 0x0841, 0x1082, 0x18C3, 0x2104, 0x2945, 0x3186, 0x39C7, 0x4208, 0x4A49,
    0x528A, 0x5ACB, 0x630C, 0x6B4D, 0x738E, 0x7BCF, 0x8410, 0x8C51, 0x9492, 0x9CD3, 0xA514,
    0xAD56, 0xB596, 0xBDD7, 0xC618, 0xCE59, 0xD69A, 0xDEDB, 0xE71C, 0xEF5D, 0xF79E};
constexpr PALETTE acSonarPaletteAmber1 = {0x0000, 0x1860, 0x28A0, 0x30E0, 0x4140, 0x5180, 0x59C0, 0x6A20,
                                          0x7A60, 0x82A0, 0x92E0, 0xA340, 0xAB80, 0xBBC0, 0xCC20, 0xD460,
                                          0xDCA0, 0xDCE0, 0xDD21, 0xDD41, 0xE581, 0xE5C2, 0xE602, 0xEE43,
                                          0xEE63, 0xEEA4, 0xEEE4, 0xF724, 0xF765, 0xF7A5, 0xFFE6, 0xFFFF};
constexpr PALETTE acSonarPaletteAmber2 = {0x0000, 0x1020, 0x2080, 0x38C0, 0x4900, 0x5940, 0x7180, 0x81C0,
                                          0x9200, 0xAA40, 0xBAA0, 0xD2C0, 0xE320, 0xFB60, 0xFBC0, 0xFC20,
                                          0xFC81, 0xFCE1, 0xFD42, 0xFDA2, 0xFE03, 0xFE63, 0xFEC4, 0xFF24,
                                          0xFF85, 0xFFE5, 0xFFE8, 0xFFEB, 0xFFED, 0xFFF0, 0xFFF3, 0xFFF9};
constexpr PALETTE acSonarPaletteRedGreenYellow = {
    0x0000, 0x7800, 0x8000, 0x8800, 0x9000, 0x9800, 0xA000, 0xA800, 0xB000, 0xB800, 0xC000,
    0xC800, 0xD000, 0xD800, 0xE000, 0xE800, 0xF800, 0xE080, 0xD100, 0xC1A0, 0xB220, 0x9AC0,
    0x8B40, 0x7BE0, 0x6C60, 0x5D00, 0x4580, 0x3620, 0x26A0, 0x1740, 0x07E0, 0xFFE0};
constexpr PALETTE acSonarPaletteBlueGreenYellowWhiteBG = {
    0xFFFF, 0x0003, 0x0005, 0x0006, 0x0008, 0x0009, 0x000A, 0x000C, 0x000D, 0x000F, 0x0010,
    0x0011, 0x0013, 0x0014, 0x0016, 0x0017, 0x0019, 0x001A, 0x001C, 0x001D, 0x001F, 0xFFE0,
    0x1FE0, 0x37E0, 0x57E0, 0x6FE0, 0x8FE0, 0xA7E0, 0xC7E0, 0xDFE0, 0xFFE0, 0xF800};
constexpr PALETTE acFlasherSonarPalette1 = {0x0000, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0,
                                            0x07E0, 0x07E0, 0x07E0, 0xFFE0, 0xFFE0, 0xFFE0, 0xFFE0, 0xFFE0,
                                            0xFFE0, 0xFFE0, 0xFFE0, 0xFFE0, 0xFFE0, 0xF800, 0xF800, 0xF800,
                                            0xF800, 0xF800, 0xF800, 0xF800, 0xF800, 0xF800, 0xF800, 0xF800};
constexpr PALETTE acFlasherSonarPalette2 = {0x0000, 0xFFE0, 0xFFE0, 0xFFE0, 0xFFE0, 0xFFE0, 0xFFE0, 0xFFE0,
                                            0xFFE0, 0xFFE0, 0xFFE0, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0,
                                            0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0xF800, 0xF800, 0xF800,
                                            0xF800, 0xF800, 0xF800, 0xF800, 0xF800, 0xF800, 0xF800, 0xF800};
constexpr PALETTE acFlasherSonarPalette3 = {0x0000, 0x01FF, 0x01FF, 0x01FF, 0x01FF, 0x01FF, 0x01FF, 0x07FE,
                                            0x07FE, 0x07FE, 0x07FE, 0x07FE, 0x0FE0, 0x0FE0, 0x0FE0, 0x0FE0,
                                            0x0FE0, 0xFFE0, 0xFFE0, 0xFFE0, 0xFFE0, 0xFFE0, 0xFC80, 0xFC80,
                                            0xFC80, 0xFC80, 0xFC80, 0xF800, 0xF800, 0xF800, 0xF800, 0xF800};

// A black-background palette is its white-background twin with a black
// entry 0.
constexpr PALETTE onBlack(const PALETTE& white) {
  // Being constexpr, the black twins below are built at compile time, and each keeps the 31 echo
  // colours of its white original.
  PALETTE p = white;
  p[0] = 0x0000;
  return p;
}

constexpr PALETTE acSonarPalette1BlackBG = onBlack(acSonarPalette1WhiteBG);
constexpr PALETTE acSonarPalette2BlackBG = onBlack(acSonarPalette2WhiteBG);
constexpr PALETTE acSonarPalette3BlackBG = onBlack(acSonarPalette3WhiteBG);
constexpr PALETTE acSonarPaletteOriginalBlackBG = onBlack(acSonarPaletteOriginalWhiteBG);
constexpr PALETTE acSonarPaletteGrayBlackBG = onBlack(acSonarPaletteGrayWhiteBG);
constexpr PALETTE acSonarPaletteGrayInvBlackBG = onBlack(acSonarPaletteGrayInvWhiteBG);
constexpr PALETTE acSonarPaletteGreenBlackBG = onBlack(acSonarPaletteGreenWhiteBG);
constexpr PALETTE acSonarPaletteBlueGreenYellowBlackBG = onBlack(acSonarPaletteBlueGreenYellowWhiteBG);

// By "SSPL"; any value past the table takes the first palette.
const PALETTE* const s_apPalettes[] = {
    &acSonarPalette1WhiteBG,
    &acSonarPalette1WhiteBG,
    &acSonarPalette2WhiteBG,
    &acSonarPalette3WhiteBG,
    &acSonarPaletteOriginalWhiteBG,
    &acSonarPaletteGrayWhiteBG,
    &acSonarPaletteGrayInvWhiteBG,
    &acSonarPaletteGreenWhiteBG,
    &acSonarPalette1BlackBG,
    &acSonarPalette2BlackBG,
    &acSonarPalette3BlackBG,
    &acSonarPaletteOriginalBlackBG,
    &acSonarPaletteGrayBlackBG,
    &acSonarPaletteGrayInvBlackBG,
    &acSonarPaletteGreenBlackBG,
    &acSonarPaletteAmber1,
    &acSonarPaletteAmber2,
    &acSonarPaletteRedGreenYellow,
    &acSonarPaletteBlueGreenYellowWhiteBG,
    &acSonarPaletteBlueGreenYellowBlackBG,
    &acFlasherSonarPalette1,
    &acFlasherSonarPalette2,
    &acFlasherSonarPalette3,
};

// Shown: a window shows the beam or the blend it belongs to.
bool isShown(BEAM b) {
  // A beam also counts as shown when a window shows its blend target, because its colours are
  // blended into that window; a beam whose blend is T_N_HISTORY_NO_BEAM matches only its own
  // number.
  const BEAM blend = s_sBeamInfo[b].beamBlend;
  for (const SONAR_WINDOW& w : SonarViewInfo.Window) {
    if (w.Beam == b || (blend != T_N_HISTORY_NO_BEAM && w.Beam == blend)) return true;
  }
  return false;
}

}  // namespace

void vSelectPingMode() {
  // Everything the list depends on is read first: the ping task must never
  // find the list empty or half filled, so it is cleared and refilled under
  // one hold.
  U32 u32State = STATE_NORMAL_RUN;
  // If nothing is fetched the preset STATE_NORMAL_RUN stands, so the point-of-sale case is then
  // off.
  H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr);
  const U8 u8Transducer = S_TRANSDUCER_u8CurrentTransducer();
  const bool bPointOfSale = u32State == STATE_POINT_OF_SALE;
  // Loaded once, so every test below sees one value even if the selection changes meanwhile.
  const BEAM select = s_beamSelect.load();
  bool abPing[T_N_HISTORY_STORED_BEAMS];
  // Beam 0 is pinged when the selection is 0 or 5, or when a window shows it or its blend.
  abPing[0] = select == 0 || select == 5 || isShown(0);
  // Beam 1 is pinged for every transducer except numbers 19 and 20, whatever the windows show.
  abPing[1] = u8Transducer != 19 && u8Transducer != 20;
  // In point of sale beams 2, 3 and 4 are always pinged; otherwise beams 2 and 3 need a window or
  // a Flankview transducer, and beam 4 needs a window or a Keelview transducer.
  abPing[2] = bPointOfSale || isShown(2) || S_TRANSDUCER_bIsFlankview();
  abPing[3] = bPointOfSale || isShown(3) || S_TRANSDUCER_bIsFlankview();
  abPing[4] = bPointOfSale || isShown(4) || S_TRANSDUCER_bIsKeelview();
  // The hold covers the clear, every add and every bPinging store, so whenever RES_PINGLIST is
  // free the flags agree with the list.
  const L_MUTEX_Guard guard(RES_PINGLIST);
  T_N_PING_vClearPingList(FALSE);
  for (BEAM b = 0; b < T_N_HISTORY_STORED_BEAMS; ++b) {
    if (abPing[b]) T_N_PING_bAddBeamToPingList(b, FALSE);
    // Stored for pinged and unpinged beams alike: addOneColumn reads it to choose between
    // repeating the last store column and storing an empty one, and to blank unpinged beams in
    // playback.
    s_sBeamInfo[b].bPinging.store(abPing[b] ? TRUE : FALSE);
  }
}

COLOR colorBlend83(const COLOR OriginalColor, U32 /*u32DepthInSamples*/, const BOOLEAN bNoiseTooHigh) {
  // Returning the background makes blendInto leave the pixel as it is, because it writes only
  // colours that differ from the background; a noisy 83 kHz column therefore adds nothing to the
  // blend.
  return bNoiseTooHigh ? BackGroundColor.load(std::memory_order_relaxed) : OriginalColor;
}

COLOR colorBlend200(const COLOR OriginalColor, U32 u32DepthInSamples, const BOOLEAN /*bNoiseTooHigh*/) {
  // Down to 220 m the 200 kHz picture shows wherever it has an echo.
  const U32 c = std::max<U32>(g_u32SpeedOfSoundInWater.load(std::memory_order_relaxed), 1);
  // The max keeps a zero speed from dividing by zero. The +13 is half of 26, so the division
  // rounds to nearest: with a speed of 1500 this gives (293333 + 13) / 26 = 11282 samples.
  const U32 u32Deepest = (440000000 / c + 13) / 26;
  // From u32Deepest down the background is returned, which blendInto skips, so whatever the first
  // beam of the pair drew there stays.
  return u32DepthInSamples < u32Deepest ? OriginalColor : BackGroundColor.load(std::memory_order_relaxed);
}

COLOR colorBlendKWLeft(const COLOR OriginalColor, U32 /*u32DepthInSamples*/,
                       const BOOLEAN /*bNoiseTooHigh*/) {
  // Every colour passes through unchanged, so blendInto writes each one that is not the
  // background.
  return OriginalColor;
}

COLOR colorBlendKWRight(const COLOR OriginalColor, U32 /*u32DepthInSamples*/,
                        const BOOLEAN /*bNoiseTooHigh*/) {
  return OriginalColor;
}

void T_N_HISTORY_vSetCompositeKWMode() {
  U32 u32Transducer = 0;
  // If nothing is fetched the preset 0 stands; 0 is not in the list below, so the mode is then
  // off.
  H_DATABASE_bFetchU32(ID_SSTS, &u32Transducer, nullptr, nullptr);
  // Composite mode holds only for these six transducer settings.
  const bool bComposite = u32Transducer == 5 || u32Transducer == 9 || u32Transducer == 10 ||
                          u32Transducer == 16 || u32Transducer == 25 || u32Transducer == 34;
  s_bCompositeKWMode.store(bComposite ? TRUE : FALSE);
}

BOOLEAN T_N_HISTORY_bGetCompositeKWMode() { return s_bCompositeKWMode.load(); }

const COLOR* T_N_HISTORY_pPaletteOf(U32 u32PaletteSetting) {
  // The table has 23 entries, so settings 0 to 22 pick their own entry and 23 or more fall back to
  // entry 1; entries 0 and 1 are both acSonarPalette1WhiteBG, so an out-of-range setting looks the
  // same as 0 or 1.
  const U32 u32Index = u32PaletteSetting < std::size(s_apPalettes) ? u32PaletteSetting : 1;
  // The pointer is to PALETTE_SLOTS colours in static storage, valid for the whole run.
  return s_apPalettes[u32Index]->data();
}

void T_N_HISTORY_vSet2DColorTable(COLOR_PALETTE_ID /*ePalette*/) {
  // A missing setting takes its default: the black palette when fishing
  // through ice, else the third.
  U32 u32Palette = s_bFlasherICEOn.load() ? 10 : 3;
  // In the table entry 10 is acSonarPalette3BlackBG and entry 3 is acSonarPalette3WhiteBG, the
  // same colours on black or on white. The ePalette argument is not used; only the stored setting
  // decides.
  H_DATABASE_bFetchU32(ID_SSPL, &u32Palette, nullptr, nullptr);
  const COLOR* pPalette = T_N_HISTORY_pPaletteOf(u32Palette);
  // Loads the 32 entries into colour-table slots 0 to 31.
  COLOR_vSetColorTableSection(0, PALETTE_SLOTS, pPalette);
  // Entry 0 becomes the background that the blends, ring fills and blank columns use, so a change
  // of palette also changes which colour blendInto treats as empty.
  BackGroundColor.store(pPalette[0]);
}
