// The AIS collision-limit screen: three rows (CPA, TCPA, Save); on a value
// row the pad opens a window in which each digit of DD.DDNM or MM:SS is
// stepped; the check key or the Save row writes "SCPA" and "STCP".
//
// The texts are held in the language's form: 8-bit, or big-endian pairs in
// a wide language, where nPosition steps by 2.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/g_box.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_edit_ais.h"
#include "manager/t_nav_edit_priv.h"
#include "ui/u_dialog.h"

namespace {

using nav_edit::AFTER;
using nav_edit::colour;

// Odd values are the three rows and even values are value windows; each window is the value after
// its row. Keys, Right and Left move between a row and its window by these pairs, and render picks
// the band or the window by them.
typedef enum : U32 {
  AIS_EDIT_NONE = 0,
  AIS_EDIT_CPA = 1,
  AIS_EDIT_CPA_VALUE = 2,
  AIS_EDIT_TCPA = 3,
  AIS_EDIT_TCPA_VALUE = 4,
  AIS_EDIT_SAVE = 5,
} AIS_EDIT_STATE;

constexpr float kMaxCPA = 99.99f;  // what DD.DD holds
// 5999 seconds, the largest time MM:SS can show (99:59); formatTCPA clamps to it.
constexpr U32 kMaxTCPA = 99 * 60 + 59;

// The screen's record. sCPA holds "DD.DDNM", which is 7 characters: 14 bytes in a wide language
// plus a 2-byte terminator fills its 16. sTCPA holds "MM:SS", 5 characters: 10 bytes plus 2 fill
// its 12.
struct AIS_EDIT {
  AIS_EDIT_STATE eState = AIS_EDIT_NONE;
  S32 nPosition = 0;
  U32 nLang = 0;
  char sCPA[16] = {};
  char sTCPA[12] = {};
  float fCPA = 0.0f;  // kept from set-up to set-up: a missing entry shows the last value
  // Seconds.
  U32 nTCPA = 0;
  // Set by any Up or Down in the matching window and cleared only by the set-up. saveCPA and
  // saveTCPA write nothing while the flag is clear, and EXIT on a row asks the question only when
  // one is set.
  BOOLEAN bCPADirty = FALSE;
  BOOLEAN bTCPADirty = FALSE;
};

// Guarded by RES_NAV_EDIT.
AIS_EDIT s_AisEdit;
// Measures kept from the last drawing, read only by T_NAV_EDIT_sAisLimitsForTest.
S32 s_s32Left = 0;
S32 s_s32CellX = 0;
U32 s_u32Cells = 0;

// What the yes answer saves: copied when the box is queued (a leaf lock).
std::mutex s_answerMutex;
// The record as it was when the question was queued. The answers run in the message-box task
// without RES_NAV_EDIT, so they read this copy under s_answerMutex rather than s_AisEdit.
AIS_EDIT s_AisAnswer;

// Languages from FIRST_WIDE_LANGUAGE on keep two bytes per character, so the cursor steps by 2.
bool wide(U32 nLang) { return nLang >= static_cast<U32>(FIRST_WIDE_LANGUAGE); }
S32 step(U32 nLang) { return wide(nLang) ? 2 : 1; }

// The character at byte offset n of a value text.
U16 charAt(const char* z, S32 n, U32 nLang) {
  const auto* p = reinterpret_cast<const U8*>(z);
  // Big-endian: the high byte comes first, so full-width '0' (0xFF10) is stored as 0xFF, 0x10.
  return wide(nLang) ? static_cast<U16>(p[n] << 8 | p[n + 1]) : U16{p[n]};
}
void putChar(char* z, S32 n, U32 nLang, U16 c) {
  if (wide(nLang)) {
    z[n] = static_cast<char>(c >> 8);
    z[n + 1] = static_cast<char>(c & 0xFF);
  } else {
    z[n] = static_cast<char>(c);
  }
}
// ASCII digits and the full-width digits 0xFF10-0xFF19.
bool isDigit(U16 c) { return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19); }

// The value's characters: up to its end.
S32 bytes(const char* z, U32 nLang, U32 u32Size) {
  // Counts bytes up to the first zero character, stopping before a character that would not fit in
  // u32Size. A terminated "03.50NM" gives 7 in 8-bit form and 14 in wide form.
  S32 n = 0;
  while (static_cast<U32>(n + step(nLang)) <= u32Size && charAt(z, n, nLang) != 0) n += step(nLang);
  return n;
}

// n 8-bit characters in the language's form, terminated, within u32Size.
void toForm(const char* zNarrow, U32 n, U32 nLang, char* z, U32 u32Size) {
  // Zeroing the whole buffer leaves the text terminated. The loop condition keeps one character of
  // room for that terminator, so a wide 16-byte buffer takes at most 7 characters.
  std::memset(z, 0, u32Size);
  for (U32 i = 0; i < n && (static_cast<S32>(i) + 2) * step(nLang) <= static_cast<S32>(u32Size); ++i) {
    putChar(z, static_cast<S32>(i) * step(nLang), nLang, static_cast<U8>(zNarrow[i]));
  }
}

// A value as DD.DDNM or MM:SS in the language's form, within its buffer: a
// value the text cannot hold is shown at its nearest bound (a CPA that is
// no number as 0).
void formatCPA(float f, U32 nLang, char* z) {
  // Negative values and NaN both fail f >= 0 and become 0.
  if (!(f >= 0.0f)) f = 0.0f;
  if (f > kMaxCPA) f = kMaxCPA;
  char ac[16] = {};
  // %5.2f pads to width 5, so 3.5 prints as " 3.50NM" and the loop below turns it into "03.50NM".
  std::snprintf(ac, sizeof ac, "%5.2fNM", static_cast<double>(f));
  for (int i = 0; i < 5; ++i) {
    if (ac[i] == ' ') ac[i] = '0';
  }
  toForm(ac, 7, nLang, z, sizeof AIS_EDIT{}.sCPA);
}
void formatTCPA(U32 n, U32 nLang, char* z) {
  n = std::min(n, kMaxTCPA);
  char ac[12] = {};
  // 305 seconds prints " 5: 5". Replacing spaces in the first five characters gives "05:05", the
  // seconds' padding included.
  std::snprintf(ac, sizeof ac, "%2u:%2u", static_cast<unsigned>(n / 60), static_cast<unsigned>(n % 60));
  for (int i = 0; i < 5; ++i) {
    if (ac[i] == ' ') ac[i] = '0';
  }
  toForm(ac, 5, nLang, z, sizeof AIS_EDIT{}.sTCPA);
}

// The 8-bit form of a value text.
void narrow(const char* z, U32 nLang, char* pOut, U32 u32Size) {
  // The output is zeroed first so it stays terminated whatever the copy leaves.
  std::memset(pOut, 0, u32Size);
  if (wide(nLang)) {
    U_WSTRING_vUnicode2Ascii(pOut, z, u32Size - 1, TRUE);
  } else {
    // At most the field, and never past the text's end (pOut is zeroed).
    std::memcpy(pOut, z, strnlen(z, u32Size - 1));
  }
}

// Parses the 8-bit text with %f, so "03.50NM" gives 3.5 and the parse stops at 'N'. A failed parse
// keeps the previous fCPA, and the write happens anyway. When called from the keys, a is
// s_AisEdit, so fCPA is updated in the record too.
void saveCPA(AIS_EDIT& a) {
  if (!a.bCPADirty) return;
  char ac[16];
  narrow(a.sCPA, a.nLang, ac, sizeof ac);
  float f = 0.0f;
  if (std::sscanf(ac, "%f", &f) == 1) a.fCPA = f;
  H_DATABASE_bUpdateValueFloat(DBID_SCPA, a.fCPA, P_NORMAL);
}
// Minutes come from characters 0-1 and seconds from 3-4, skipping the colon: "12:30" gives 12 * 60
// + 30 = 750. If either half fails to parse, nTCPA keeps its value and that value is still
// written.
void saveTCPA(AIS_EDIT& a) {
  if (!a.bTCPADirty) return;
  char ac[12];
  narrow(a.sTCPA, a.nLang, ac, sizeof ac);
  char acMinutes[3] = {ac[0], ac[1], 0};
  char acSeconds[3] = {ac[3], ac[4], 0};
  int nMinutes = 0;
  int nSeconds = 0;
  if (std::sscanf(acMinutes, "%d", &nMinutes) == 1 && std::sscanf(acSeconds, "%d", &nSeconds) == 1) {
    a.nTCPA = static_cast<U32>(nMinutes * 60 + nSeconds);
  }
  H_DATABASE_bUpdateValueU32(DBID_STCP, a.nTCPA, P_NORMAL);
}

// --- the value window's cursor ---------------------------------------------------------

char* valueOf(AIS_EDIT_STATE state, U32* pu32Size) {
  // Only the two value states reach here; the TCPA text serves any state other than CPA_VALUE.
  if (state == AIS_EDIT_CPA_VALUE) {
    *pu32Size = sizeof s_AisEdit.sCPA;
    return s_AisEdit.sCPA;
  }
  *pu32Size = sizeof s_AisEdit.sTCPA;
  return s_AisEdit.sTCPA;
}
BOOLEAN* dirtyOf(AIS_EDIT_STATE state) {
  return state == AIS_EDIT_CPA_VALUE ? &s_AisEdit.bCPADirty : &s_AisEdit.bTCPADirty;
}

// Steps the digit under the cursor up, wrapping 9 to 0. The cursor only rests on digits, because
// Right and Left skip everything else and position 0 is always a digit.
void T_NAV_vAisLimitsUp(AIS_EDIT_STATE state) {
  U32 u32Size = 0;
  char* z = valueOf(state, &u32Size);
  const U32 nLang = s_AisEdit.nLang;
  const U16 c = charAt(z, s_AisEdit.nPosition, nLang);
  putChar(z, s_AisEdit.nPosition, nLang, (c == '9' || c == 0xFF19) ? U16{'0'} : static_cast<U16>(c + 1));
  *dirtyOf(state) = TRUE;
}
void T_NAV_vAisLimitsDown(AIS_EDIT_STATE state) {
  U32 u32Size = 0;
  char* z = valueOf(state, &u32Size);
  const U32 nLang = s_AisEdit.nLang;
  const U16 c = charAt(z, s_AisEdit.nPosition, nLang);
  putChar(z, s_AisEdit.nPosition, nLang, (c == '0' || c == 0xFF10) ? U16{'9'} : static_cast<U16>(c - 1));
  *dirtyOf(state) = TRUE;
}
// Moves to the next digit after the cursor. In "03.50NM" it goes from offset 1 past '.' to 3. From
// offset 4 only 'N' and 'M' remain, so the window closes onto the next row (CPA to TCPA, TCPA to
// Save) without writing; the dirty flag stays set.
void T_NAV_vAisLimitsRight(AIS_EDIT_STATE state) {
  U32 u32Size = 0;
  const char* z = valueOf(state, &u32Size);
  const U32 nLang = s_AisEdit.nLang;
  const S32 nEnd = bytes(z, nLang, u32Size);
  for (S32 n = s_AisEdit.nPosition + step(nLang); n < nEnd; n += step(nLang)) {
    if (isDigit(charAt(z, n, nLang))) {
      s_AisEdit.nPosition = n;
      return;
    }
  }
  // No digit further on: the window is left, nothing saved.
  s_AisEdit.nPosition = 0;
  s_AisEdit.eState = state == AIS_EDIT_CPA_VALUE ? AIS_EDIT_TCPA : AIS_EDIT_SAVE;
}
// On the first cell the window closes back to its own row. Otherwise the cursor steps back over
// non-digits, stopping at offset 0 at the latest.
void T_NAV_vAisLimitsLeft(AIS_EDIT_STATE state) {
  if (s_AisEdit.nPosition <= 0) {
    s_AisEdit.eState = state == AIS_EDIT_CPA_VALUE ? AIS_EDIT_CPA : AIS_EDIT_TCPA;
    return;
  }
  U32 u32Size = 0;
  const char* z = valueOf(state, &u32Size);
  const U32 nLang = s_AisEdit.nLang;
  S32 n = s_AisEdit.nPosition;
  do {
    n -= step(nLang);
  } while (n > 0 && !isDigit(charAt(z, n, nLang)));
  s_AisEdit.nPosition = std::max(n, 0);
}

// EXIT on a row, and Right on Save: the question when asked for, else a
// close.
void ask(AFTER* pAfter) {
  {
    // Snapshot taken before the answer functions are named, so a yes saves exactly what was on
    // screen.
    std::lock_guard<std::mutex> lock(s_answerMutex);
    s_AisAnswer = s_AisEdit;
  }
  pAfter->pConfirm = Save_Changes;
  pAfter->pfnYes = T_NAV_vAisLimitsSave;
  pAfter->pfnNo = T_NAV_vAisLimitsCancel;
  nav_edit::vGood();
}
void confirmOrClose(AFTER* pAfter) {
  // With nothing changed the screen closes without a question.
  if (s_AisEdit.bCPADirty || s_AisEdit.bTCPADirty) return ask(pAfter);
  T_NAV_EDIT_vResetState();
  nav_edit::vGood();
}

// Each return to a row or move between rows puts the cursor back on the first cell.
void toRow(AIS_EDIT_STATE e) {
  s_AisEdit.eState = e;
  s_AisEdit.nPosition = 0;
  nav_edit::vGood();
}

// --- drawing ------------------------------------------------------------------------------

void hline(BITMAP* b, U32 u32Slot, S32 x0, S32 x1, S32 y) {
  const POINT a{x0, y};
  const POINT e{x1, y};
  G_LINE_vDraw(b, colour(u32Slot), &a, &e);
}

// Draws the dialog over the panel, one cell per character, with the highlight icon under the
// cursor's cell. nCells is the text length in characters, 7 for CPA or 5 for TCPA. The cells are
// centred as if there were one more, then shifted 16 pixels.
void drawValueWindow(BITMAP* b, const AIS_EDIT& a) {
  const bool bCPA = a.eState == AIS_EDIT_CPA_VALUE;
  const S32 T = static_cast<S32>(T_INFO_u32XOrigin());
  const S32 W = b->pixels_wide;
  const S32 H = b->pixels_high;
  const bool bWideFont = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  U_DIALOG_vDrawDialogWithConfirm(
      b, nav_edit::zText(bCPA ? CPA : TCPA, a.nLang), nullptr,
      const_cast<FONT_DEF*>(bWideFont ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr),
      nullptr, nullptr, JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, FALSE, FALSE, TRUE, 350);
  // Centres the 350-pixel width to the right of the readout column at x = T, and a 174-pixel
  // height in the bitmap. The cells, key and texts below are placed from these two values.
  const S32 X = T + (W - T - 350) / 2;
  const S32 Y = (H - 174) / 2;
  const char* z = bCPA ? a.sCPA : a.sTCPA;
  const U32 u32Size = bCPA ? sizeof a.sCPA : sizeof a.sTCPA;
  const S32 nStep = step(a.nLang);
  const S32 nCells = bytes(z, a.nLang, u32Size) / nStep;
  const ICON* pCell = &CV_Tarsel_Text_Editor_Highlight;
  const S32 K = static_cast<S32>(G_ICON_u32GetWidth(pCell));
  const S32 x1 = X + (350 - K * (nCells + 1)) / 2 + 16;
  s_s32CellX = x1;
  s_u32Cells = static_cast<U32>(nCells);
  const FONT_DEF* pFont = bWideFont ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
  for (S32 i = 0; i < nCells; ++i) {
    const S32 x = x1 + K * i;
    // nPosition is a byte offset, so in a wide language cell i is the cursor when nPosition is 2 *
    // i.
    const bool bAt = i * nStep == a.nPosition;
    if (bAt) {
      const POINT at{x, Y + 47};
      G_ICON_vPut(b, pCell, &at);
    }
    // One character in the drawing's form (wide in a wide language).
    char ac[4] = {};
    const U16 c = charAt(z, i * nStep, a.nLang);
    // The font follows the current language while the text's form follows a.nLang. A wide font
    // gets the big-endian pair; an 8-bit font gets the low byte.
    if (bWideFont) {
      ac[0] = static_cast<char>(c >> 8);
      ac[1] = static_cast<char>(c & 0xFF);
    } else {
      ac[0] = static_cast<char>(c & 0xFF);
    }
    const S32 w = static_cast<S32>(nav_edit::u32Width(pFont, ac));
    nav_edit::vText(b, colour(bAt ? 32 : 35), x + (K - w) / 2, Y + 80, pFont, ac);
  }
  // "Press [check] to save".
  const ICON* pKey = &CV_Tarsel_Text_Editor_CheckKey;
  const S32 iw = static_cast<S32>(G_ICON_u32GetWidth(pKey));
  const S32 xKey = X + (350 - iw) / 2;
  const POINT at{xKey, Y + 8};
  G_ICON_vPut(b, pKey, &at);
  const char* zPress = nav_edit::zText(Press_Key, nCurrentLanguage());
  // "Press" ends 3 pixels left of the check-key icon; "to save" starts 178 pixels right of the
  // icon's centre offset.
  nav_edit::vText(b, colour(35), xKey - 3 - static_cast<S32>(nav_edit::u32Width(pFont, zPress)), Y + 16,
                  pFont, zPress);
  nav_edit::vText(b, colour(35), X + iw / 2 + 178, Y + 16, pFont,
                  nav_edit::zText(To_Save, nCurrentLanguage()));
}

// The panel is 410 wide with its left edge at X0; for T = 100, X0 = 245. The title bar spans y
// 239-279 and the body y 75-239. The rows are 54 pixels apart.
void render(BITMAP* b) {
  const AIS_EDIT& a = s_AisEdit;
  const S32 T = static_cast<S32>(T_INFO_u32XOrigin());
  const S32 X0 = T + (390 - T) / 2;
  s_s32Left = X0;
  const FONT_DEF* pBold = nav_edit::pBold17();
  const FONT_DEF* pLabel = nav_edit::pRegular17();
  // Title bar.
  const POINT bar{X0, 239};
  G_BOX_vDraw(b, colour(32), &bar, 410, 40);
  const POINT barFill{X0 + 1, 240};
  G_BOX_vDrawFilled(b, colour(239), &barFill, 408, 38);
  hline(b, 236, X0 + 1, X0 + 408, 277);
  const POINT l0{X0 + 1, 240};
  const POINT l1{X0 + 1, 277};
  G_LINE_vDraw(b, colour(236), &l0, &l1);
  hline(b, 239, X0 + 2, X0 + 408, 240);
  const char* zTitle = nav_edit::zText(nav_edit::pTitle(), a.nLang);
  nav_edit::vText(b, colour(35), X0 + (410 - static_cast<S32>(nav_edit::u32Width(pBold, zTitle))) / 2, 251,
                  pBold, zTitle);
  // Body and rows.
  const POINT body{X0, 75};
  G_BOX_vDraw(b, colour(32), &body, 410, 164);
  const POINT bodyFill{X0 + 1, 76};
  G_BOX_vDrawFilled(b, colour(238), &bodyFill, 408, 163);
  nav_edit::vText(b, colour(35), X0 + 11, 217, pLabel, nav_edit::zText(CPA, a.nLang));
  hline(b, 236, X0 + 11, X0 + 399, 185);
  nav_edit::vText(b, colour(35), X0 + 11, 163, pLabel, nav_edit::zText(TCPA, a.nLang));
  hline(b, 236, X0 + 11, X0 + 399, 131);
  nav_edit::vText(b, colour(35), X0 + 11, 109, pLabel, nav_edit::zText(Save, a.nLang));
  // The value states highlight no row (-1) and draw the window instead.
  S32 yBand = -1;
  if (a.eState == AIS_EDIT_CPA) yBand = 185;
  if (a.eState == AIS_EDIT_TCPA) yBand = 131;
  if (a.eState == AIS_EDIT_SAVE) yBand = 77;
  if (yBand >= 0) {
    T_NAV_EDIT_vDrawBoldBox(b, colour(241), POINT{X0 + 1, yBand}, 408, 54, 3);
    const ICON* pArrow = &CV_Tarsel_Action_Arrow;
    const POINT at{X0 + 406 - static_cast<S32>(G_ICON_u32GetWidth(pArrow)), yBand + 1};
    G_ICON_vPut(b, pArrow, &at);
  }
  if (a.eState == AIS_EDIT_CPA_VALUE || a.eState == AIS_EDIT_TCPA_VALUE) drawValueWindow(b, a);
}

}  // namespace

// --- set-up --------------------------------------------------------------------------------

void T_NAV_EDIT_vAisLimitsSetUp(void) {
  {
    // The language is captured here, so the texts keep their form for the whole session.
    L_MUTEX_Guard guard(RES_NAV_EDIT);
    AIS_EDIT& a = s_AisEdit;
    a.eState = AIS_EDIT_CPA;
    a.nPosition = 0;
    a.nLang = nCurrentLanguage();
    a.bCPADirty = FALSE;
    a.bTCPADirty = FALSE;
    // A missing entry leaves the value the screen last held.
    H_DATABASE_bFetchFloat(DBID_SCPA, &a.fCPA, nullptr, nullptr);
    H_DATABASE_bFetchU32(DBID_STCP, &a.nTCPA, nullptr, nullptr);
    formatCPA(a.fCPA, a.nLang, a.sCPA);
    formatTCPA(a.nTCPA, a.nLang, a.sTCPA);
    // Both texts are formatted before the screen opens, so the first drawing has them.
    nav_edit::vOpen(NAV_EDIT_AIS_CPA_LIMIT, CPA_Limits);
  }
  // Counted after the lock is released.
  nav_edit::vNoteCall(&T_NAV_EDIT_CALLS::u32AisLimits);
}

// --- answers (message-box task) ---------------------------------------------------------

void T_NAV_vAisLimitsSave(void) {
  // Writes only the flags set in the snapshot. The screen is closed only if it is still this one;
  // otherwise the frame is left alone.
  AIS_EDIT a;
  {
    std::lock_guard<std::mutex> lock(s_answerMutex);
    a = s_AisAnswer;
  }
  saveCPA(a);
  saveTCPA(a);
  if (T_NAV_EDIT_eState() == NAV_EDIT_AIS_CPA_LIMIT) T_NAV_EDIT_vResetState();
  nav_edit::vGood();
}

// Nothing is written; the edits are dropped with the screen.
void T_NAV_vAisLimitsCancel(void) {
  if (T_NAV_EDIT_eState() == NAV_EDIT_AIS_CPA_LIMIT) T_NAV_EDIT_vResetState();
  nav_edit::vGood();
}

// --- the frame's calls --------------------------------------------------------------------

namespace nav_edit {

void vAisLimitsRender(BITMAP* pBitmap) { render(pBitmap); }

// EXIT in a window goes back to its row and keeps the edits; EXIT on a row asks or closes. The
// check key acts only in a window and is consumed on the rows. Any other key that is not a cursor
// key is refused with FALSE.
BOOLEAN bEditAisCPALimitsHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter) {
  AIS_EDIT& a = s_AisEdit;
  const bool bValue = a.eState == AIS_EDIT_CPA_VALUE || a.eState == AIS_EDIT_TCPA_VALUE;
  if (pKey->key == KEY_EXIT) {
    if (bValue) {
      toRow(a.eState == AIS_EDIT_CPA_VALUE ? AIS_EDIT_CPA : AIS_EDIT_TCPA);
    } else {
      confirmOrClose(pAfter);
    }
    return TRUE;
  }
  if (pKey->key == T_NAV_EDIT_KEY_CHECK) {
    // The position stays; the flags stay set after the write.
    if (a.eState == AIS_EDIT_CPA_VALUE) {
      // Writes the CPA only if it was changed, then moves on to the TCPA row with the cursor left
      // where it was.
      saveCPA(a);
      a.eState = AIS_EDIT_TCPA;
      vGood();
    } else if (a.eState == AIS_EDIT_TCPA_VALUE) {
      saveTCPA(a);
      a.eState = AIS_EDIT_SAVE;
      vGood();
    }
    return TRUE;
  }
  if (pKey->key != KEY_CURSOR) return FALSE;
  const CURSOR_POSITION c = pKey->cursor;
  if (bValue) {
    const AIS_EDIT_STATE e = a.eState;
    if (c == CURSOR_NORTH) T_NAV_vAisLimitsUp(e);
    if (c == CURSOR_SOUTH) T_NAV_vAisLimitsDown(e);
    if (c == CURSOR_EAST) T_NAV_vAisLimitsRight(e);
    if (c == CURSOR_WEST) T_NAV_vAisLimitsLeft(e);
    vMoveClick(pKey);
    return TRUE;
  }
  switch (a.eState) {
    // East opens the window on the first cell and South goes down. North and West are answered
    // with a good click, since this is the top row.
    case AIS_EDIT_CPA:
      if (c == CURSOR_EAST) {
        a.eState = AIS_EDIT_CPA_VALUE;
        a.nPosition = 0;
        vGood();
      } else if (c == CURSOR_SOUTH) {
        toRow(AIS_EDIT_TCPA);
      } else {
        vGood();
      }
      break;
    // North and West both go back up to the CPA row.
    case AIS_EDIT_TCPA:
      if (c == CURSOR_EAST) {
        a.eState = AIS_EDIT_TCPA_VALUE;
        a.nPosition = 0;
        vGood();
      } else if (c == CURSOR_SOUTH) {
        toRow(AIS_EDIT_SAVE);
      } else {
        toRow(AIS_EDIT_CPA);
      }
      break;
    // South is refused because Save is the bottom row; North and West go up to TCPA.
    case AIS_EDIT_SAVE:
      if (c == CURSOR_EAST) {
        // Asked whether anything changed or not.
        ask(pAfter);
      } else if (c == CURSOR_SOUTH) {
        vBad();
      } else {
        toRow(AIS_EDIT_TCPA);
      }
      break;
    default:
      break;
  }
  return TRUE;
}

}  // namespace nav_edit

// The texts are narrowed to 8-bit form so tests compare them the same way in every language.
T_NAV_EDIT_AIS_VIEW T_NAV_EDIT_sAisLimitsForTest(void) {
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  const AIS_EDIT& a = s_AisEdit;
  T_NAV_EDIT_AIS_VIEW v{};
  v.eState = a.eState;
  v.nPosition = a.nPosition;
  v.nLang = a.nLang;
  narrow(a.sCPA, a.nLang, v.sCPA, sizeof v.sCPA);
  narrow(a.sTCPA, a.nLang, v.sTCPA, sizeof v.sTCPA);
  v.fCPA = a.fCPA;
  v.nTCPA = a.nTCPA;
  v.bCPADirty = a.bCPADirty;
  v.bTCPADirty = a.bTCPADirty;
  v.s32Left = s_s32Left;
  v.s32CellX = s_s32CellX;
  v.u32Cells = s_u32Cells;
  return v;
}
