// The start-up task's screens: the splash with the owner's text, the
// start-up menu, the transducer warning (the burn-in banner in the burn-in
// state) and the system-status view. Every function here but the owner's
// text hand-over runs in the view task's thread and reads the task's state
// through the atomics of t_startup_state.h.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/h_database.h"
#include "kernel/h_tick.h"
#include "core/model.h"
#include "startup/t_startup.h"
#include "startup/t_startup_state.h"
#include "nav/u_movinand.h"
#include "core/version.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_image32.h"
#include "graphics/g_line.h"
#include "graphics/g_truetype.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "ui/u_dialog.h"
#include "ui/u_menu.h"

namespace {

constexpr U8 OWNER_LINE_BREAK = 3;
// s_vWiden on a buffer of this plus 2 bytes passes (242 - 2) & ~1 = 240 to the conversion, room
// for a full 120-byte owner's line at two bytes a character, with the last two bytes kept for the
// end mark.
constexpr U32 OWNER_WIDE_LIMIT = 240;       // bytes of a widened owner's line
constexpr COLOR OWNER_TEXT_COLOR = 0xE600;  // RGB 5-6-5, not a table slot
// "Burn-In ", the storage state's text and the ten-character time must share these 55 characters;
// snprintf cuts off whatever does not fit.
constexpr size_t BURN_IN_CHARACTERS = 55;
constexpr U32 BURN_IN_MAX_SECONDS = 359999;  // 99:59:59
constexpr S32 MENU_X = 266;
constexpr S32 MENU_ROW_HEIGHT = 54;
// Row 0 (Normal) has the greatest y and each further row sits 54 lower, exactly the row height, so
// the three rows touch; the selected line from the task's state indexes this table.
constexpr S32 MENU_ROW_Y[3] = {247, 193, 139};
constexpr S32 STATUS_RIGHT = 798;  // the system-status frame's right edge
// Values end here, 29 pixels inside the frame's right edge, and are right-aligned to it by
// s_vStatusRow.
constexpr S32 STATUS_VALUE_END = 769;
constexpr size_t TEXT_BYTES = 256;  // a composed line, wide or narrow, with its end

// The owner's text, written once by the start-up task before s_bOwnerReady.
U8 s_au8Owner[T_STARTUP_OWNER_BYTES + 1];
// Stored with release after the copy into s_au8Owner and loaded with acquire by the splash, so the
// view thread reads the buffer only once it is filled.
std::atomic<bool> s_bOwnerReady{false};

// Every colour here is a slot of the global table except OWNER_TEXT_COLOR, which is passed as a
// raw value.
COLOR s_color(int nSlot) { return gCOLOR_pcolColorTable[nSlot]; }

// Asked on every call, so fonts and text forms follow a language switch at the next draw.
bool s_bWide() { return U_WSTRING_bIsUnicodeLanguage() == TRUE; }

// Sizes other than 14 and 17 get the size-19 font; in the wide form the same arialuni fonts serve
// bold and regular.
const FONT_DEF* s_pBold(int nSize) {
  const bool bWide = s_bWide();
  switch (nSize) {
    case 14:
      return bWide ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
    case 17:
      return bWide ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
    default:
      return bWide ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr;
  }
}
const FONT_DEF* s_pRegular17() {
  return s_bWide() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}

// The pointer is wide or 8-bit according to the language; callers pass it to functions that take
// the current form.
const char* s_zText(LANGUAGE_TEXT pTable) { return pTable[nCurrentLanguage()]; }

// An 8-bit text in the current language's text form, always ended (one zero
// byte, or a zero unit) within the buffer.
void s_vWiden(char* pOut, size_t nSize, const char* zAscii) {
  std::memset(pOut, 0, nSize);
  // The limit is the buffer less two bytes, rounded down to even: 256 gives 254, 242 gives 240.
  U_WSTRING_vAscii2Unicode(pOut, zAscii, static_cast<U32>((nSize - 2) & ~size_t{1}), FALSE);
  // Zeroing the last two bytes ends the text with a full zero unit even when the conversion fills
  // its limit.
  pOut[nSize - 1] = 0;
  pOut[nSize - 2] = 0;
}

void s_vCopyText(char* pOut, size_t nSize, const char* zText) {
  std::memset(pOut, 0, nSize);
  // Same bounds as s_vWiden, but for a text that is already in the current form, such as one from
  // the language tables.
  U_WSTRING_vw_strncpy(pOut, zText, static_cast<U32>((nSize - 2) & ~size_t{1}), FALSE);
  pOut[nSize - 1] = 0;
  pOut[nSize - 2] = 0;
}

U32 s_u32Width(const char* zText, const FONT_DEF* pFont) { return G_TRUETYPE_M_u32GetWidth(zText, pFont); }

void s_vPut(BITMAP* pBitmap, const char* zText, S32 x, S32 y, COLOR color, const FONT_DEF* pFont) {
  POINT anchor = {x, y};
  G_TRUETYPE_M_vPut(pBitmap, zText, &anchor, color, pFont);
}

void s_vFill(BITMAP* pBitmap, COLOR color, S32 x, S32 y, S32 w, S32 h) {
  // A zero or negative size is skipped; cast to uint32_t it would become a huge box, as w - 6
  // could for a very narrow menu.
  if (w <= 0 || h <= 0) return;
  POINT at = {x, y};
  G_BOX_vDrawFilled(pBitmap, color, &at, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
}

void s_vOutline(BITMAP* pBitmap, COLOR color, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  POINT at = {x, y};
  G_BOX_vDraw(pBitmap, color, &at, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
}

void s_vLine(BITMAP* pBitmap, COLOR color, S32 x0, S32 y0, S32 x1, S32 y1) {
  POINT a = {x0, y0};
  POINT b = {x1, y1};
  G_LINE_vDraw(pBitmap, color, &a, &b);
}

bool s_bFetchU32(FOURCHARID id, U32* pu32) {
  return H_DATABASE_bFetchU32(id, pu32, nullptr, nullptr) == TRUE;
}

// --- splash ------------------------------------------------------------------------

void s_vDrawOwnerLines(BITMAP* pBitmap, const T_STARTUP_OWNER_TEXT& owner) {
  const FONT_DEF* pFont = s_pBold(17);
  const S32 h = static_cast<S32>(G_FONTS_u32GetHeight(pFont));
  const S32 n = static_cast<S32>(owner.u32Lines);
  const S32 s32Last = 418 - h - n * h / 2;
  for (S32 i = 0; i < n; ++i) {
    const char* zLine = owner.aacLine[i];
    if (zLine[0] == '\0') continue;  // an empty line only takes its place
    char acLine[OWNER_WIDE_LIMIT + 2];
    s_vWiden(acLine, sizeof acLine, zLine);
    const S32 w = static_cast<S32>(s_u32Width(acLine, pFont));
    // Centred across the bitmap, held at 0 when the line is wider than the bitmap.
    const S32 x = (static_cast<S32>(pBitmap->pixels_wide) - w) / 2;
    s_vPut(pBitmap, acLine, x < 0 ? 0 : x, s32Last + (n - 1 - i) * h, OWNER_TEXT_COLOR, pFont);
  }
}

// --- start-up menu -----------------------------------------------------------------

void s_vDrawMenuRow(BITMAP* pBitmap, S32 y, S32 w, const char* zText, bool bSelected) {
  // Three nested outlines, each one pixel further in, then the fill inside them; an unselected row
  // is a plain fill with a separator at its y edge, 10 pixels in from each end.
  if (bSelected) {
    for (S32 i = 0; i < 3; ++i)
      s_vOutline(pBitmap, s_color(241), MENU_X + i, y + i, w - 2 * i, MENU_ROW_HEIGHT - 2 * i);
    s_vFill(pBitmap, s_color(237), MENU_X + 3, y + 3, w - 6, MENU_ROW_HEIGHT - 6);
    U_MENU_vDrawControlAction(pBitmap, POINT{MENU_X, y + 12}, 0, static_cast<U32>(w), MENU_ROW_HEIGHT);
  } else {
    s_vFill(pBitmap, s_color(237), MENU_X, y, w, MENU_ROW_HEIGHT);
    s_vLine(pBitmap, s_color(236), MENU_X + 10, y, MENU_X + w - 11, y);
  }
  s_vPut(pBitmap, zText, MENU_X + 16, y + 19, s_color(35), s_pRegular17());
}

// --- system status -----------------------------------------------------------------

void s_vStatusRow(BITMAP* pBitmap, S32 x0, S32 y, const char* zLabel, const char* zValue) {
  const FONT_DEF* pLabelFont = s_pRegular17();
  const FONT_DEF* pValueFont = s_pBold(17);
  const S32 xLabel = x0 + 21;
  const S32 wLabel = static_cast<S32>(s_u32Width(zLabel, pLabelFont));
  const S32 wValue = static_cast<S32>(s_u32Width(zValue, pValueFont));
  const S32 xValue = STATUS_VALUE_END - wValue;
  s_vPut(pBitmap, zLabel, xLabel, y, s_color(35), pLabelFont);
  s_vPut(pBitmap, zValue, xValue, y, s_color(241), pValueFont);
  // Only when room is left: a label ending at 300 and a value starting at 700 give a line from 308
  // to 692.
  if (xLabel + wLabel + 8 < xValue - 8)
    s_vLine(pBitmap, s_color(236), xLabel + wLabel + 8, y + 4, xValue - 8, y + 4);
}

}  // namespace

T_STARTUP_OWNER_TEXT T_STARTUP_ownerSplit(const U8* pu8Text, size_t nBytes) {
  T_STARTUP_OWNER_TEXT owner{};
  if (pu8Text == nullptr) return owner;
  size_t nUsed = 0;   // bytes in the line being filled
  U32 u32Line = 0;    // the line being filled
  // Tells an empty text (0 lines) from one that begins with a break: "\3" alone gives two empty
  // lines.
  bool bAny = false;  // a line has begun
  // Ends at nBytes or the first zero byte. "A\3\3B" gives "A", "" and "B", 3 lines; "A\3" gives 2
  // lines, the second empty.
  for (size_t i = 0; i < nBytes && pu8Text[i] != 0; ++i) {
    bAny = true;
    if (pu8Text[i] == OWNER_LINE_BREAK) {
      ++u32Line;
      nUsed = 0;
      if (u32Line >= T_STARTUP_OWNER_LINES) break;  // lines past the fourth are dropped
      continue;
    }
    // A line keeps its first 120 bytes; the rest up to the next break is dropped.
    if (nUsed + 1 < T_STARTUP_OWNER_LINE_BYTES)
      owner.aacLine[u32Line][nUsed++] = static_cast<char>(pu8Text[i]);
  }
  // Breaking out at the fourth break leaves u32Line at 4, which is held at 4 lines.
  if (bAny) owner.u32Lines = u32Line >= T_STARTUP_OWNER_LINES ? T_STARTUP_OWNER_LINES : u32Line + 1;
  return owner;
}

void T_STARTUP_vSetOwnerText(const U8* pu8Text, size_t nBytes) {
  // The buffer is one byte longer than the largest copy, so zeroing it first always leaves a zero
  // after the text.
  std::memset(s_au8Owner, 0, sizeof s_au8Owner);
  std::memcpy(s_au8Owner, pu8Text, nBytes < T_STARTUP_OWNER_BYTES ? nBytes : T_STARTUP_OWNER_BYTES);
  s_bOwnerReady.store(true, std::memory_order_release);
}

void T_STARTUP_vFormatBurnInTime(U32 u32Seconds, char* pOut, size_t nSize) {
  // Held so the hours stay two digits: 360000 s would print 100. 3725 s prints " 01:02:05 ".
  if (u32Seconds > BURN_IN_MAX_SECONDS) u32Seconds = BURN_IN_MAX_SECONDS;
  std::snprintf(pOut, nSize, " %02u:%02u:%02u ", static_cast<unsigned>(u32Seconds / 3600),
                static_cast<unsigned>(u32Seconds / 60 % 60), static_cast<unsigned>(u32Seconds % 60));
}

void T_STARTUP_vDisplaySplashScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER /*pWindow*/) {
  const POINT origin = {0, 0};
  // The picture is always drawn; the model, hint and texts need SLNG to be present and SMDL to
  // equal MODEL_DEFAULT, else the function returns here.
  G_IMAGE32_vPut(pBitmap, reinterpret_cast<const IMAGE32*>(&Startup_Picture), &origin);

  U32 u32Value = 0;
  if (!s_bFetchU32(DBID_SLNG, &u32Value)) return;
  if (!s_bFetchU32(DBID_SMDL, &u32Value) || u32Value != MODEL_DEFAULT) return;
  const POINT model = {
      (static_cast<S32>(pBitmap->pixels_wide) - static_cast<S32>(Startup_Model_Picture.nWidth)) / 2,
      222 - static_cast<S32>(Startup_Model_Picture.nHeight)};
  G_IMAGE32_vPut(pBitmap, reinterpret_cast<const IMAGE32*>(&Startup_Model_Picture), &model);

  // Stays 30 when no hint is drawn, so the 'B' mark goes to 34; otherwise it sits 4 past the hint
  // block.
  S32 s32HintTop = 30;
  // The texts are drawn only once the text form in force (wide or 8-bit) is
  // the stored language's: the store is loaded before the menu task switches
  // the form, and a wide text read as 8-bit would show stray characters.
  const bool bFormReady = (nCurrentLanguage() >= static_cast<unsigned>(FIRST_WIDE_LANGUAGE)) ==
                          (U_WSTRING_bIsUnicodeLanguage() == TRUE);
  if (g_startup.bDisplayFullSplashScreen.load() && bFormReady) {
    char acHint[TEXT_BYTES];
    s_vCopyText(acHint, sizeof acHint, s_zText(Press_MENU_for_Startup_Options));
    POINT anchor = {0, 30};
    const U32 u32Height = U_DIALOG_u32DrawMessageBlock(
        pBitmap, acHint, s_pBold(14), 0, JUSTIFICATION_CENTER, JUSTIFICATION_BOTTOM, &anchor,
        static_cast<U32>(pBitmap->pixels_wide), s_color(196), s_color(199));
    s32HintTop = 30 + static_cast<S32>(u32Height);
    if (s_bOwnerReady.load(std::memory_order_acquire)) {
      // Split from the whole 252-byte buffer: the zero fill of T_STARTUP_vSetOwnerText ends the
      // split at the text's end.
      s_vDrawOwnerLines(pBitmap, T_STARTUP_ownerSplit(s_au8Owner, T_STARTUP_OWNER_BYTES));
    }
  }
  if (MODEL_bInternationalModel2()) {
    const FONT_DEF* pFont = s_pBold(17);
    // Flush with the clip's right edge: clipRight + 1 less the width of 'B'.
    const S32 x = pBitmap->s32ClipRight + 1 - static_cast<S32>(G_FONTS_u32GetWidth(pFont, 'B'));
    POINT anchor = {x, s32HintTop + 4};
    G_FONTS_vPut(pBitmap, s_color(32), &anchor, pFont, 'B');
  }
}

void T_STARTUP_vDisplayStartupMenu(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow) {
  s_vFill(pBitmap, s_color(77), 0, 0, static_cast<S32>(pBitmap->pixels_wide),
          static_cast<S32>(pBitmap->pixels_high));
  // Without a window the bottom counts as 0, so the hint lands at y 63.
  const S32 s32Bottom = pWindow != nullptr ? pWindow->drawWindow.s32ClipBottom : 0;
  s_vPut(pBitmap, s_zText(Press_Right_Cursor_Arrow_to_Select), 272, s32Bottom + 63, s_color(35), s_pBold(19));
  const POINT key = {183, 33};
  G_IMAGE32_vPut(pBitmap, reinterpret_cast<const IMAGE32*>(&CursorKey), &key);

  const LANGUAGE_TEXT apLines[3] = {Normal, Simulator, System_Status};
  U32 u32Widest = 0;
  for (LANGUAGE_TEXT p : apLines) {
    const U32 w = s_u32Width(s_zText(p), s_pRegular17());
    if (w > u32Widest) u32Widest = w;
  }
  // The widest label times 1.5 plus 72, held at the bitmap's width: a widest label of 100 gives
  // 222. The title frame and all three rows share this width.
  S32 w = static_cast<S32>(u32Widest * 3 / 2 + 72);
  if (w > static_cast<S32>(pBitmap->pixels_wide)) w = static_cast<S32>(pBitmap->pixels_wide);

  // The title frame.
  s_vOutline(pBitmap, s_color(32), MENU_X, 301, w, 40);
  s_vFill(pBitmap, s_color(238), MENU_X + 1, 302, w - 2, 38);
  s_vLine(pBitmap, s_color(239), MENU_X + 1, 339, MENU_X + w - 2, 339);
  s_vLine(pBitmap, s_color(239), MENU_X + 1, 302, MENU_X + 1, 339);
  s_vLine(pBitmap, s_color(236), MENU_X + 1, 302, MENU_X + w - 2, 302);
  s_vLine(pBitmap, s_color(236), MENU_X + w - 2, 302, MENU_X + w - 2, 339);
  const char* zTitle = s_zText(Startup_Options);
  const S32 s32Word = static_cast<S32>(U_DIALOG_u32GetMaxWordLength(zTitle, s_pBold(17)));
  // A quarter of the spare width: w = 222 and a longest word of 102 give an indent of 30.
  const S32 s32Indent = w > s32Word ? (w - s32Word) / 4 : 0;
  s_vPut(pBitmap, zTitle, MENU_X + s32Indent, 314, s_color(35), s_pBold(17));

  U32 u32Transducer = 0;
  // The warning below needs no connected transducer and bIce FALSE, which holds when SSTS cannot
  // be fetched or is not 27.
  const bool bIce = s_bFetchU32(DBID_SSTS, &u32Transducer) && u32Transducer == 27;
  if (!g_startup.bTransducerConnected.load() && !bIce) {
    s_vPut(pBitmap, s_zText(Transducer_not_connected), MENU_X, 404, s_color(64), s_pBold(19));
  }
  // Loaded once, so the three rows agree on the selection within one draw.
  const S32 s32Selected = g_startup.s32MenuLine.load();
  for (S32 i = 0; i < 3; ++i)
    s_vDrawMenuRow(pBitmap, MENU_ROW_Y[i], w, s_zText(apLines[i]), i == s32Selected);
}

void T_STARTUP_vDrawTransducerNotDetected(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER /*pWindow*/) {
  char acText[TEXT_BYTES];
  // Outside the burn-in state the plain alarm; in it a banner with the storage state and, once the
  // burn-in has begun, its running time.
  if (g_startup.eState.load() != STATE_BURN_IN) {
    s_vCopyText(acText, sizeof acText, s_zText(Transducer_not_connected));
    U_DIALOG_vDrawDialogAlarm(pBitmap, acText);
    return;
  }
  char acAscii[BURN_IN_CHARACTERS + 1] = {};
  std::snprintf(acAscii, sizeof acAscii, "Burn-In %s",
                U_MOVINAND_pcGetMovinandStateText(U_MOVINAND_eGetMovinandState(0)));
  if (g_startup.bBurnInStarted.load()) {
    // The kernel's clock only runs forward: a clock set back by the GPS
    // never makes the time negative.
    const U32 u32Ms = H_TICK_u32ElapsedTime(g_startup.u32BurnInStartMs.load(),
                                            H_TICK_u32ReadFreeRunningTimerInMilliSeconds());
    char acTime[16];
    T_STARTUP_vFormatBurnInTime(u32Ms / 1000, acTime, sizeof acTime);
    const size_t nUsed = std::strlen(acAscii);
    // Appended after the text already there, within the space left, so a long state text shortens
    // the time rather than overrunning the buffer.
    std::snprintf(acAscii + nUsed, sizeof acAscii - nUsed, "%s", acTime);
  }
  s_vWiden(acText, sizeof acText, acAscii);
  U_DIALOG_vDrawDialog(pBitmap, acText, s_pBold(19), nullptr, nullptr, JUSTIFICATION_CENTER,
                       g_startup.bSystemStarted.load() ? JUSTIFICATION_CENTER : JUSTIFICATION_SCREEN_CENTER);
}

void T_STARTUP_vDrawSelfTestView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER /*pWindow*/) {
  const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin());
  const S32 s32Height = static_cast<S32>(pBitmap->pixels_high);
  s_vFill(pBitmap, s_color(238), 0, 0, static_cast<S32>(pBitmap->pixels_wide), s32Height);
  // The panel: outlines, the inner body and the title band at the top.
  const S32 px = x0 + 2;
  // From px to STATUS_RIGHT inclusive, hence the + 1; ph leaves 2 pixels above and below.
  const S32 pw = STATUS_RIGHT - px + 1;
  const S32 ph = s32Height - 4;
  s_vOutline(pBitmap, s_color(35), px, 2, pw, ph);
  s_vOutline(pBitmap, s_color(236), px + 1, 3, pw - 2, ph - 2);
  // The body stops 40 rows short of the inner outline's top; three band lines follow from s32Band,
  // and the title sits above them at 452.
  s_vFill(pBitmap, s_color(237), px + 2, 4, pw - 4, ph - 44);
  const S32 s32Band = 4 + ph - 44;  // the title band's lowest row
  s_vLine(pBitmap, s_color(239), px + 2, s32Band, px + pw - 3, s32Band);
  s_vLine(pBitmap, s_color(35), px + 2, s32Band + 1, px + pw - 3, s32Band + 1);
  s_vLine(pBitmap, s_color(236), px + 2, s32Band + 2, px + pw - 3, s32Band + 2);

  const char* zTitle = s_zText(System_Status);
  const S32 wTitle = static_cast<S32>(s_u32Width(zTitle, s_pBold(19)));
  s_vPut(pBitmap, zTitle, px + (pw - wTitle) / 2, 452, s_color(35), s_pBold(19));

  char acLabel[TEXT_BYTES];
  char acValue[TEXT_BYTES];
  char acAscii[64];
  // Eight rows from y 27, each 51 higher: MAC 27, IP 78, time 129, voltage 180, version 231, model
  // 282, serial 333, self-test 384.
  S32 y = 27;
  s_vWiden(acLabel, sizeof acLabel, "MAC Address");
  // The MAC and IP rows both show dashes; acValue is reused for the IP row unchanged.
  s_vWiden(acValue, sizeof acValue, "-----");
  s_vStatusRow(pBitmap, x0, y, acLabel, acValue);
  y += 51;
  s_vWiden(acLabel, sizeof acLabel, "IP Address");
  s_vStatusRow(pBitmap, x0, y, acLabel, acValue);
  y += 51;

  U32 u32Age = 0;
  s_bFetchU32(DBID_SAGE, &u32Age);
  // SAGE is read as seconds and shown in whole hours, cut down: 7199 shows 1, followed by the hrs
  // text.
  std::snprintf(acAscii, sizeof acAscii, "%d ", static_cast<int>(u32Age / 3600));
  s_vWiden(acValue, sizeof acValue, acAscii);
  U_WSTRING_vw_strncat(acValue, s_zText(hrs), 32, FALSE);
  s_vStatusRow(pBitmap, x0, y, s_zText(Total_Time_LC), acValue);
  y += 51;

  float fVolts = 0.0f;
  if (H_DATABASE_bFetchFloat(DBID_IVLT, &fVolts, nullptr, nullptr)) {
    // One decimal, rounded by printf: 12.34 shows "12.3 V".
    std::snprintf(acAscii, sizeof acAscii, "%0.1f ", static_cast<double>(fVolts));
    s_vWiden(acValue, sizeof acValue, acAscii);
    U_WSTRING_vw_strncat(acValue, s_zText(V), 32, FALSE);
  } else {
    s_vWiden(acValue, sizeof acValue, "-----");
  }
  s_vStatusRow(pBitmap, x0, y, s_zText(Voltage), acValue);
  y += 51;

  s_vWiden(acValue, sizeof acValue, VERSION_pversion_infoGetCurrentVersion()->version);
  s_vStatusRow(pBitmap, x0, y, s_zText(Software_Version_LC), acValue);
  y += 51;

  U32 u32Model = 0;
  s_vWiden(acValue, sizeof acValue,
           s_bFetchU32(DBID_SMDL, &u32Model) ? MODEL_pcFetchModelText(u32Model) : "-----");
  s_vStatusRow(pBitmap, x0, y, s_zText(Model_lc), acValue);
  y += 51;

  // A unit fresh from production holds the identity entries' "none" value:
  // that is no serial number, not the number -1.
  U32 u32Date = 0, u32Issue = 0, u32Number = 0;
  if (s_bFetchU32(DBID_SEDU, &u32Date) && u32Date != 0xFFFFFFFFu) {
    s_bFetchU32(DBID_SEIU, &u32Issue);
    s_bFetchU32(DBID_SENU, &u32Number);
    // Date in five digits, issue in two, number in four, zero-filled: 12345, 7 and 89 give
    // "12345070089". Only the date is checked for the "none" value.
    std::snprintf(acAscii, sizeof acAscii, "%05d%02d%04d", static_cast<int>(u32Date),
                  static_cast<int>(u32Issue), static_cast<int>(u32Number));
    s_vWiden(acValue, sizeof acValue, acAscii);
  } else {
    s_vWiden(acValue, sizeof acValue, "-----");
  }
  s_vStatusRow(pBitmap, x0, y, s_zText(Mid_Serial_Number), acValue);
  y += 51;

  // Label and value come from the language tables already in the current form, so neither is
  // widened; this row always reads Passed.
  s_vStatusRow(pBitmap, x0, y, s_zText(Self_Test_LC), s_zText(Passed_LC));
}
