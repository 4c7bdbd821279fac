// The manager's form windows: one machine for every window that edits a
// record row by row (names, icons, visibility, positions, track looks),
// the stepping of one value, the keys, the "Save Changes?" exit, the row
// hooks, the drawing with its text-entry overlay, and the waypoint settings
// dialog. What each window does to the data is t_nav_group_save.cpp.
//
// Keys run in the navigation task; the update, save and destroy functions
// always run holding RES_NAV_DATA. Drawing runs in the view task under the
// same lock.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "lang/language.h"
#include "manager/t_nav_edit.h"
#include "manager/t_nav_group_priv.h"
#include "nav/t_nav.h"
#include "navdata/t_nav_twr.h"
#include "ui/u_dialog.h"

namespace nav_group {

// Runs every record-editing popup as one row machine: vOpenEditWindow fills a POPUP_EDIT_WINDOW
// over a field table ended by a null name and makes it the open popup. The key handler moves the
// selection or steps values through T_NAV_GROUP_cEditWindowStepValue, and the draw function paints
// the rows plus, for a text row with a cursor, the entry overlay. Each row's highlight is the
// shared state: -1 unselected, 0 the whole row, n≥1 a cursor on character n-1. The update function
// validates rows into pData before the save function stores it, and the destroy function runs on
// close.
std::atomic<BOOLEAN> s_bEditMenuChange{FALSE};
// Set only by the mark pickers after opening; cleared by every open and every close, so the mark
// key saves nothing once another window replaces a picker.
BOOLEAN s_bMarkFlag = FALSE;
// The default waypoint icon number, loaded from DBID_SWDI when the settings dialog opens and
// replaced when that dialog is saved.
U8 s_u8DefaultWaypointIcon = 0;
// Mirrors DBID_STOS: loaded when the settings dialog opens, replaced when it is saved.
BOOLEAN s_bTurnOnSelectionForMark = FALSE;

namespace {

// --- constants ---------------------------------------------------------------------------

constexpr U32 kKeyMark = 128;
constexpr U32 kKeyConfirmText = 512;  // no key of the keypad gives it; EXIT does the same
// An icon-list entry equal to this is stepped over when an icon-array row steps.
constexpr U16 kMobIcon = 30;
// An 'icon' row steps modulo this, so 71 forward gives 0 and 0 back gives 71.
constexpr U32 kIconCount = 72;
// Vertical pitch of one row; the k-th drawn row's frame spans R-39 to R+15 with R = Y+H-54k.
constexpr S32 kRowHeight = 54;
// Height of the title bar and of each footer line.
constexpr S32 kBarHeight = 39;
// The window is centred in this pane, to the right of the instrument x origin.
constexpr S32 kPaneWidth = 800, kPaneHeight = 480;
// Height of the text-entry overlay, used to centre it vertically.
constexpr S32 kOverlayHeight = 174;
constexpr S32 kSettingsWidth = 410, kSettingsHeight = 256;
constexpr U32 kTrayWidth = 244;

// Colour slots of the windows.
constexpr U32 kOutline = 32;
constexpr U32 kDimmed = 33;
constexpr U32 kText = 35;
constexpr U32 kBoxFill = 129;
constexpr U32 kBoxOutline = 130;
constexpr U32 kLight = 236;
constexpr U32 kRows = 238;
constexpr U32 kBar = 239;
constexpr U32 kFrame = 241;

// In a wide language every text is a run of 16-bit characters stored high byte first and ended by
// two zero bytes.
bool bWide() { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }

// --- rows ---------------------------------------------------------------------------------

POPUP_EDIT_WINDOW* pEditOf(POPUP_WINDOW* pWin) { return reinterpret_cast<POPUP_EDIT_WINDOW*>(pWin); }

// The open popup when it is an edit window: an answer to "Save Changes?"
// may come after the window went and another popup took its place.
POPUP_EDIT_WINDOW* pOpenEditWindow() {
  POPUP_WINDOW* p = s_pPopupWindow;
  // The draw-function check tells an edit window from any other popup, since only edit windows
  // carry the POPUP_EDIT_WINDOW fields cast to here.
  if (p == nullptr || !p->bActive || p->pDrawFunc != T_NAV_GROUP_vEditWindowDraw) return nullptr;
  return pEditOf(p);
}

// Static, disabled and inactive rows are skipped by NORTH and SOUTH.
bool bSelectable(const EDIT_FIELD& f) { return f.type != EDIT_TYPE_STATIC && !f.bDisabled && !f.bInactive; }

U32 u32Rows(const POPUP_EDIT_WINDOW* p) {
  // Counts rows up to the entry whose name is null; a window with no table has none.
  U32 n = 0;
  if (p->pEditFields != nullptr) {
    while (p->pEditFields[n].name != nullptr) ++n;
  }
  return n;
}

// The selected row: the first whose highlight is 0 or more; -1 for none.
S32 s32Selected(const POPUP_EDIT_WINDOW* p) {
  const U32 n = u32Rows(p);
  for (U32 i = 0; i < n; ++i) {
    if (p->pEditFields[i].highlight >= 0) return static_cast<S32>(i);
  }
  return -1;
}

// A row's whole value is the first byte of its value buffer, used as an index or a small number; a
// row with no buffer reads 0.
U8 u8Value(const EDIT_FIELD& f) { return f.value_string != nullptr ? static_cast<U8>(f.value_string[0]) : 0; }
void vSetValue(EDIT_FIELD& f, U16 u16Value) {
  // Only the low byte is kept, so values above 255 wrap.
  if (f.value_string != nullptr) f.value_string[0] = static_cast<char>(u16Value);
}

// The mask letter at a position; past the mask a fixed character.
char cMask(const EDIT_FIELD& f, U32 u32Pos) {
  // A position past the mask reads as a space, which the cursor walks skip as not editable.
  if (f.candidate_mask == nullptr || u32Pos >= std::strlen(f.candidate_mask)) return ' ';
  return f.candidate_mask[u32Pos];
}

// One character of a text row: a byte, or a big-endian wide character.
U16 u16CharAt(const EDIT_FIELD& f, U32 u32Pos) {
  if (f.value_string == nullptr) return 0;
  const auto* p = reinterpret_cast<const U8*>(f.value_string);
  // In a wide language position 3 reads bytes 6 and 7, byte 6 being the high half.
  return bWide() ? static_cast<U16>(p[2 * u32Pos] << 8 | p[2 * u32Pos + 1]) : p[u32Pos];
}
void vSetCharAt(EDIT_FIELD& f, U32 u32Pos, U16 u16Char) {
  if (f.value_string == nullptr) return;
  auto* p = reinterpret_cast<U8*>(f.value_string);
  if (bWide()) {
    p[2 * u32Pos] = static_cast<U8>(u16Char >> 8);
    p[2 * u32Pos + 1] = static_cast<U8>(u16Char);
  } else {
    p[u32Pos] = static_cast<U8>(u16Char);
  }
}
// A space put at a position past the end: the text ends after it (the
// buffers hold one character more than their length).
void vAppendSpace(EDIT_FIELD& f, U32 u32Pos) {
  vSetCharAt(f, u32Pos, ' ');
  vSetCharAt(f, u32Pos + 1, 0);
}

void vHook(POPUP_EDIT_WINDOW* p, EDIT_FIELD& f) {
  if (f.pHookDataFunc != nullptr) f.pHookDataFunc(p);
}

// The character under the cursor stepped by its mask letter.
void vStepCharacter(POPUP_EDIT_WINDOW* p, EDIT_FIELD& f, U32 u32Pos, bool bForward) {
  // The mask letter is the edit type of that position, so each character steps through its own set
  // (digits, letters, N/S, a waypoint type).
  const U16 u16New = T_NAV_GROUP_cEditWindowStepValue(f.pDisplayList, f.nDisplayList, u16CharAt(f, u32Pos),
                                                      static_cast<GROUP_MGR_EDIT_TYPE>(cMask(f, u32Pos)),
                                                      bForward ? TRUE : FALSE);
  vSetCharAt(f, u32Pos, u16New);
  // Any step marks the window dirty so EXIT asks "Save Changes?".
  p->bDirty = TRUE;
  vHook(p, f);
}

// The search-by-icon-category window counts its wraps through the
// categories.
void vSearchCategoryStep(S16 s16Step) {
  if (s_SearchbyFlag != SEARCHBY_ICON_CATEGORY) return;
  // Clamped to 0..8: from 8 a further +1 stays 8, from 0 a -1 stays 0.
  s_s16SearchByIconCategorySelection =
      static_cast<S16>(std::clamp<S32>(s_s16SearchByIconCategorySelection + s16Step, 0, 8));
}

bool bStepsWhole(const EDIT_FIELD& f) {
  // These rows step their whole value with EAST and WEST instead of moving a cursor; a string-list
  // row does so only while selected whole.
  return f.type == EDIT_TYPE_ICON_ARRAY || f.type == EDIT_TYPE_COLOR || f.type == EDIT_TYPE_TRACKSTYLE ||
         (f.type == EDIT_TYPE_STRING_LIST && f.highlight == 0);
}

// The whole-value step of an 'A', 'O', 'T' or 'L' row.
void vStepWhole(POPUP_EDIT_WINDOW* p, EDIT_FIELD& f, bool bForward) {
  vSetValue(f, T_NAV_GROUP_cEditWindowStepValue(f.pDisplayList, f.nDisplayList, u8Value(f), f.type,
                                                bForward ? TRUE : FALSE));
  // Row 2 holds the track style and row 3 the colour; the colour row is hidden for style 0 or
  // above 3, the same rule as T_NAV_GROUP_vEditTrackStyleChange.
  if (f.type == EDIT_TYPE_TRACKSTYLE && u32Rows(p) >= 4) {
    const U8 u8Style = u8Value(p->pEditFields[2]);
    p->pEditFields[3].bInactive = (u8Style == 0 || u8Style > 3) ? TRUE : FALSE;
  }
  // The hook runs after the inactive flag is set, so it sees the new visibility.
  vHook(p, f);
  p->bDirty = TRUE;
}

bool bUpdate(POPUP_EDIT_WINDOW* p) {
  // A window without an update function always passes validation.
  if (p->pUpdateDataFunc == nullptr) return true;
  // The update function reads and writes navigation data, so it runs under RES_NAV_DATA.
  Hold hold;
  return p->pUpdateDataFunc(p) != FALSE;
}

void vClose(POPUP_EDIT_WINDOW* p) {
  // A closed picker leaves no window that the mark key may save.
  s_bMarkFlag = FALSE;
  // The destroy function runs before bActive is cleared, while the window is still the open popup.
  if (p->parent.pDestoryFunc != nullptr) {
    Hold hold;
    p->parent.pDestoryFunc(&p->parent);
  }
  p->parent.bActive = FALSE;
}

// The button: update, save, close.
void vSaveAndClose(POPUP_EDIT_WINDOW* p) {
  // Without a save function the button just closes; with one, a failed update keeps the window
  // open with a bad click and nothing saved.
  if (p->pSaveFunc != nullptr) {
    if (!bUpdate(p)) {
      vBadClick();
      return;
    }
    Hold hold;
    p->pSaveFunc(p->pData, p->u32Index);
  }
  vClose(p);
  vGoodClick();
}

// A create window left by EXIT gives its name counter back.
void vPutCounterBack() {
  // Only one pending creation is undone per call: a group first, then a waypoint, and otherwise
  // the route flag is just cleared.
  if (s_bNewGroupCreated) {
    s_bNewGroupCreated = FALSE;
    // The name counter is written back to its value from before the create window opened, so an
    // abandoned record does not use up a number.
    H_DATABASE_bUpdateEverythingS32(DBID_SGID, s_s32OldGroupCount2Name, P_NORMAL, D_UNKNOWN, nullptr,
                                    DB_NEVER_STALE);
  } else if (s_bNewWaypointCreated) {
    s_bNewWaypointCreated = FALSE;
    H_DATABASE_bUpdateEverythingS32(DBID_SWID, s_s32OldWaypointCount2Name, P_NORMAL, D_UNKNOWN, nullptr,
                                    DB_NEVER_STALE);
  } else {
    s_bNewRouteCreated = FALSE;
  }
}

// EXIT (and key bit 512) in text-entry mode: the texts validated, the row
// selected whole again.
void vConfirmText(POPUP_EDIT_WINDOW* p, S32 s32F) {
  // A failed validation leaves the cursor and text-entry mode as they were, so the user can
  // correct the text.
  if (!bUpdate(p)) {
    vBadClick();
    return;
  }
  // The row goes back to whole selection; the overlay is no longer drawn, so the mode flag stays
  // cleared.
  if (s32F >= 0) p->pEditFields[s32F].highlight = 0;
  vGoodClick();
  s_bEditMenuChange.store(FALSE);
}

void vExitKey(POPUP_EDIT_WINDOW* p, S32 s32F) {
  // In text entry EXIT confirms the text instead of leaving the window.
  if (s_bEditMenuChange.load()) {
    vConfirmText(p, s32F);
    return;
  }
  if (p->bDirty) {
    // A dirty window stays open until the answer comes; T_NAV_GROUP_vEditWindowSaveAndExit or
    // T_NAV_GROUP_vEditWindowCancelAndExit then closes it.
    vConfirm(T_NAV_GROUP_vEditWindowSaveAndExit, Save_Changes, T_NAV_GROUP_vEditWindowCancelAndExit);
  } else {
    if (p->pCancelFunc != nullptr) p->pCancelFunc(p->u32Index);
    vClose(p);
  }
  // Runs on every EXIT outside text entry, whether the window closed or is waiting for the answer.
  vPutCounterBack();
  vGoodClick();
}

// NORTH (bUp) and SOUTH.
void vVertical(POPUP_EDIT_WINDOW* p, S32 s32F, bool bUp) {
  if (s32F < 0) {
    vBadClick();
    return;
  }
  EDIT_FIELD& f = p->pEditFields[s32F];
  // In text entry with the cursor on a character, NORTH steps it forward and SOUTH backward
  // instead of changing rows.
  if (s_bEditMenuChange.load() && f.highlight >= 1) {
    vStepCharacter(p, f, static_cast<U32>(f.highlight - 1), bUp);
    return;
  }
  const S32 n = static_cast<S32>(u32Rows(p));
  // Walks away from the selected row to the next selectable one; there is no wrap, so at the first
  // or last selectable row the key only gives a bad click.
  for (S32 i = s32F + (bUp ? -1 : 1); i >= 0 && i < n; i += bUp ? -1 : 1) {
    if (!bSelectable(p->pEditFields[i])) continue;
    f.highlight = -1;
    p->pEditFields[i].highlight = 0;
    vGoodClick();
    return;
  }
  vBadClick();
}

void vEast(POPUP_EDIT_WINDOW* p, S32 s32F) {
  if (s32F < 0) {
    vBadClick();
    return;
  }
  EDIT_FIELD& f = p->pEditFields[s32F];
  // EAST on the save row acts as the button.
  if (f.type == EDIT_TYPE_SAVE) {
    vSaveAndClose(p);
    return;
  }
  if (bStepsWhole(f)) {
    // EAST steps a whole-value row backward and WEST forward.
    vStepWhole(p, f, false);
    vGoodClick();
    return;
  }
  // The search starts at the position just after the cursor, since highlight is the position plus
  // one: highlight 0 starts at 0, highlight 2 (cursor on 1) starts at 2.
  const U32 u32From = static_cast<U32>(std::max<S16>(f.highlight, 0));
  for (U32 u32Pos = u32From; u32Pos < f.string_len; ++u32Pos) {
    const char c = cMask(f, u32Pos);
    if (c == ' ') continue;
    // At the end of a letter text the new position gets a space, so the text grows by one
    // character.
    if (u16CharAt(f, u32Pos) == 0 && c == (bWide() ? 'U' : 'C')) vAppendSpace(f, u32Pos);
    f.highlight = static_cast<S16>(u32Pos + 1);
    vGoodClick();
    return;
  }
  // Past the last position, text entry validates the rows and returns to whole selection; the bad
  // click marks the end either way.
  if (s_bEditMenuChange.load()) {
    if (!bUpdate(p)) {
      vBadClick();
      return;
    }
    f.highlight = 0;
    vBadClick();
    return;
  }
  // Outside text entry the cursor wraps to position 0, and a non-letter first position is stepped
  // backward at once.
  f.highlight = 1;
  if (cMask(f, 0) != 'C') {
    vStepCharacter(p, f, 0, false);
    vSearchCategoryStep(+1);
  }
  vBadClick();
}

void vWest(POPUP_EDIT_WINDOW* p, S32 s32F) {
  if (s32F < 0) {
    vBadClick();
    return;
  }
  EDIT_FIELD& f = p->pEditFields[s32F];
  // WEST on the save row, or on a letter row selected whole, does nothing but a bad click.
  if (f.type == EDIT_TYPE_SAVE || (f.type == EDIT_TYPE_CHAR && f.highlight == 0)) {
    vBadClick();
    return;
  }
  if (bStepsWhole(f)) {
    vStepWhole(p, f, true);
    vGoodClick();
    return;
  }
  const S32 s32Old = f.highlight;
  // From the first position the row goes back to whole selection; in text entry that is the end of
  // the key.
  if (f.highlight == 1) {
    f.highlight = 0;
    if (s_bEditMenuChange.load()) {
      vGoodClick();
      return;
    }
    // Outside text entry the cursor goes on round to the last position.
  }
  if (s_bEditMenuChange.load() && s32Old > 1) {
    // Looks back from the position before the cursor for an editable one: cursor on 5 (highlight
    // 6) tries 4 first, skipping space mask positions.
    for (S32 i = s32Old - 2; i >= 0; --i) {
      if (cMask(f, static_cast<U32>(i)) == ' ') continue;
      f.highlight = static_cast<S16>(i + 1);
      vGoodClick();
      return;
    }
    // No editable position is left before the cursor, so it stays on position 0.
    f.highlight = 1;
    vBadClick();
    return;
  }
  // From the whole row (or outside text entry) to the last position; empty
  // positions of a text take spaces on the way.
  if (f.string_len == 0) {
    vBadClick();
    return;
  }
  // Every empty letter position up to string_len gets a space; each space writes a zero after it,
  // which the next pass fills in turn, so a text of length 4 holding "AB" becomes "AB  " ended at
  // position 4.
  for (U32 u32Pos = 0; u32Pos < f.string_len; ++u32Pos) {
    if (cMask(f, u32Pos) == 'C' && u16CharAt(f, u32Pos) == 0) vAppendSpace(f, u32Pos);
  }
  // The cursor lands on the last position, string_len - 1.
  f.highlight = static_cast<S16>(f.string_len);
  if (cMask(f, 0) != 'C') {
    // A non-letter text steps its last character forward on arrival.
    vStepCharacter(p, f, f.string_len - 1u, true);
    vSearchCategoryStep(-1);
    vGoodClick();
    return;
  }
  bool bLetterLeft = false;
  // A good click sounds only when an editable position lay before the old cursor; from the whole
  // row neither click sounds.
  for (S32 i = 0; i < s32Old - 1; ++i) bLetterLeft = bLetterLeft || cMask(f, static_cast<U32>(i)) != ' ';
  if (bLetterLeft) vGoodClick();
}

// --- the alphabet of the current language ---------------------------------------------------

// The alphabet's characters as 16-bit values (bytes, or wide characters).
U32 u32Alphabet(U16* pOut, U32 nMax) {
  // The current language's alphabet text, read up to nMax characters or its terminator.
  const auto* p = reinterpret_cast<const U8*>(zText(Alphabet));
  U32 n = 0;
  if (bWide()) {
    for (; n < nMax && (p[2 * n] != 0 || p[2 * n + 1] != 0); ++n)
      pOut[n] = static_cast<U16>(p[2 * n] << 8 | p[2 * n + 1]);
  } else {
    for (; n < nMax && p[n] != 0; ++n) pOut[n] = p[n];
  }
  return n;
}

// The next or previous character of a set, cyclically; one not in it gives
// the alphabet's first.
U16 u16StepInSet(const U16* pSet, U32 n, U16 u16Old, int d) {
  // The buffer is only filled when the old value is not in the set.
  U16 aAlpha[128];
  if (n == 0) return 0;
  const U16* pEnd = pSet + n;
  const U16* pAt = std::find(pSet, pEnd, u16Old);
  // A value outside the set steps to the alphabet's first character, even for a digit set; with an
  // empty alphabet the value stays.
  if (pAt == pEnd) return u32Alphabet(aAlpha, 128) > 0 ? aAlpha[0] : u16Old;
  const U32 i = static_cast<U32>(pAt - pSet);
  // The index works out to (i + d) mod n without going negative: n 10, i 0, d -1 gives (0 + 10 +
  // 9) % 10 = 9.
  return pSet[(i + n + static_cast<U32>(d + static_cast<int>(n))) % n];
}

U16 u16FirstOf(const char* const* pTable) {
  const auto* p = reinterpret_cast<const U8*>(zText(pTable));
  // Only the first character is taken: one byte, or the first two bytes high first.
  return bWide() ? static_cast<U16>(p[0] << 8 | p[1]) : p[0];
}

// The waypoint-type cycle: 0xFDFF, 0xFDD0, 0xFDD1, 0xFDD3 ... 0xFDED.
U16 u16StepType(U16 u16Old, bool bForward) {
  constexpr U16 kNoType = 0xFDFF, kFirst = 0xFDD0, kLast = 0xFDED, kLeftOut = 0xFDD2;
  // A value outside FDD0..FDFE, including FDFF itself, enters the cycle at FDD0 going forward and
  // at FDED going back.
  if (u16Old < kFirst || u16Old > 0xFDFE) return bForward ? kFirst : kLast;
  if (bForward) {
    // Values FDED..FDFE step forward to FDFF.
    if (u16Old >= kLast) return kNoType;
    const U16 u = static_cast<U16>(u16Old + 1);
    // FDD2 is skipped: forward from FDD1 gives FDD3.
    return u == kLeftOut ? static_cast<U16>(u + 1) : u;
  }
  if (u16Old == kFirst) return kNoType;
  // Values above FDED step back to FDED; FDD0 steps back to FDFF.
  if (u16Old > kLast) return kLast;
  const U16 u = static_cast<U16>(u16Old - 1);
  return u == kLeftOut ? static_cast<U16>(u - 1) : u;
}

// --- drawing helpers ------------------------------------------------------------------------

COLOR c(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }
const FONT_DEF* pRegular() { return bWide() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr; }
const FONT_DEF* pBold() {
  return bWide() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}
const FONT_DEF* pTitle19() {
  return bWide() ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr;
}
void box(BITMAP* p, U32 u32Slot, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  const POINT a{x, y};
  G_BOX_vDraw(p, c(u32Slot), &a, static_cast<U32>(w), static_cast<U32>(h));
}
void fill(BITMAP* p, U32 u32Slot, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  const POINT a{x, y};
  G_BOX_vDrawFilled(p, c(u32Slot), &a, static_cast<U32>(w), static_cast<U32>(h));
}
void line(BITMAP* p, U32 u32Slot, S32 x0, S32 y0, S32 x1, S32 y1) {
  const POINT a{x0, y0}, b{x1, y1};
  G_LINE_vDraw(p, c(u32Slot), &a, &b);
}
S32 textWidth(const FONT_DEF* pFont, const char* z) {
  return static_cast<S32>(G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(z)));
}
void text(BITMAP* p, U32 u32Slot, S32 x, S32 y, const FONT_DEF* pFont, const char* z) {
  POINT a{x, y};
  G_STRING_vPut(p, c(u32Slot), &a, pFont, reinterpret_cast<const U8*>(z));
}
void icon(BITMAP* p, const ICON* pIcon, S32 x, S32 y) {
  if (pIcon == nullptr) return;
  POINT a{x, y};
  G_ICON_vPut(p, pIcon, &a);
}
S32 iconWidth(const ICON* p) { return p != nullptr ? static_cast<S32>(G_ICON_u32GetWidth(p)) : 0; }
S32 iconHeight(const ICON* p) { return p != nullptr ? static_cast<S32>(G_ICON_u32GetHeight(p)) : 0; }

// A bar (title or footer): outline, fill and the four bevel lines.
void vBar(BITMAP* p, S32 x, S32 y, S32 w, S32 h) {
  // The outline is one pixel taller than the bar so it closes the bevel.
  box(p, kOutline, x, y, w, h + 1);
  fill(p, kBar, x + 1, y + 1, w - 2, h - 1);
  line(p, kLight, x + 1, y, x + 1, y + h - 1);
  line(p, kLight, x + 1, y + h - 1, x + w - 2, y + h - 1);
  line(p, kBar, x + w - 2, y, x + w - 2, y + h - 1);
  line(p, kBar, x + 2, y + 1, x + w - 2, y + 1);
}

// Colour swatches by colour value; the drawing takes a value above 16 as 0.
const ICON* const s_apColors[17] = {
    &CV_Tarsel_Track_Color_Black,       &CV_Tarsel_Track_Color_Dark_Red, &CV_Tarsel_Track_Color_Light_Green,
    &CV_Tarsel_Track_Color_Beige,       &CV_Tarsel_Track_Color_Navy,     &CV_Tarsel_Track_Color_Maroon,
    &CV_Tarsel_Track_Color_Light_Blue,  &CV_Tarsel_Track_Color_Gray,     &CV_Tarsel_Track_Color_Dark_Gray,
    &CV_Tarsel_Track_Color_Red,         &CV_Tarsel_Track_Color_Lime,     &CV_Tarsel_Track_Color_Yellow,
    &CV_Tarsel_Track_Color_Bright_Blue, &CV_Tarsel_Track_Color_Magenta,  &CV_Tarsel_Track_Color_Teal,
    &CV_Tarsel_Track_Color_White,       &CV_Tarsel_Track_Color_Orange,
};
// Track style icons by style value, indexed with the value masked to 0..3.
const ICON* const s_apStyles[4] = {&CV_Tarsel_Track_Style_Dot_Large, &CV_Tarsel_Track_Style_Dot_Small,
                                   &CV_Tarsel_Track_Style_Line_Small, &CV_Tarsel_Track_Style_Line_Large};

// Windows are told apart by the address of their title table, not by its text.
bool bTitled(const POPUP_EDIT_WINDOW* p, const char* const* pTitle) { return p->parent.strTitle == pTitle; }

// Compared by table address like the titles.
bool bDistanceLabel(const char* const* pName) {
  for (const char* const* q :
       {Dist_Min_sm, Dist_Max_sm, Dist_Min_km, Dist_Max_km, Dist_Min_nm, Dist_Max_nm}) {
    if (pName == q) return true;
  }
  return false;
}

// The overlay's title by the row and the window.
const char* const* pOverlayTitle(const POPUP_EDIT_WINDOW* p, const EDIT_FIELD& f) {
  if (f.name == Latitude) return Edit_Latitude;
  if (f.name == Longitude) return Edit_Longitude;
  if (bDistanceLabel(f.name)) return Distance;
  if (f.name == Date_MMDDYY) return Date;
  // Rows other than Name, the coordinates, distances and the date get the Unknown title.
  if (f.name != Name) return Unknown;
  if (bTitled(p, Edit_Track) || bTitled(p, Save_as_Track)) return Edit_Track_Name;
  if (bTitled(p, Edit_Group) || bTitled(p, Create_New_Group)) return Edit_Group_Name;
  if (bTitled(p, Edit_Route) || bTitled(p, New_Route) || bTitled(p, Save_as_Route)) return Edit_Route_Name;
  if (bTitled(p, Edit_Waypoint) || bTitled(p, Create_New_Waypoint) || bTitled(p, Save_as_Waypoint))
    return Edit_Waypoint_Name;
  if (bTitled(p, Search_By_Name)) return Name;
  return Unknown;
}

// One character as a text of its own (narrow or wide, ended).
void vCharText(U16 u16Char, char* pOut) {
  if (bWide()) {
    pOut[0] = static_cast<char>(u16Char >> 8);
    pOut[1] = static_cast<char>(u16Char);
    pOut[2] = pOut[3] = 0;
  } else {
    pOut[0] = static_cast<char>(u16Char);
    pOut[1] = 0;
  }
}

// The text-entry overlay of a row whose cursor is on a character.
void vDrawOverlay(BITMAP* pBitmap, const POPUP_EDIT_WINDOW* p, const EDIT_FIELD& f) {
  // One character cell is as wide as the cursor highlight icon.
  const S32 u = iconWidth(&CV_Tarsel_Text_Editor_Highlight);
  const U16 u16First = u16CharAt(f, 0);
  // A wide waypoint name may start with a type character from the FDxx range; that first cell is
  // as wide as the type's name.
  const bool bTyped = f.type == EDIT_TYPE_MIXED_CHAR && (u16First >> 8) == 0xFD;
  S32 t = 0;  // the width of a leading waypoint type
  if (bTyped) {
    // The empty type FDFF takes a cell 16 narrower than a character; any other type is measured by
    // its drawn name.
    t = u16First == 0xFDFF ? u - 16 : static_cast<S32>(T_NAV_EDIT_u32GetWidthChineseWypt(pBold(), u16First));
  }
  // A plain text of 10 characters with 30-wide cells needs 11 × 30 = 330; the box then widens to
  // fit the title or the footer line if wider.
  const S32 nText =
      bTyped ? t + f.string_len * u + 16 + (u16First == 0xFDFF ? u : 0) : (f.string_len + 1) * u;
  const char* zTitle = zText(pOverlayTitle(p, f));
  const char* zPress = zText(Press_Key);
  const char* zSave = zText(To_Save);
  const S32 wPress = textWidth(pBold(), zPress), wSave = textWidth(pBold(), zSave);
  const S32 nBox = std::max({nText, textWidth(pTitle19(), zTitle) + 16, wPress + wSave + 115});
  U_DIALOG_vDrawDialogWithConfirm(pBitmap, zTitle, nullptr, const_cast<FONT_DEF*>(pTitle19()), nullptr,
                                  nullptr, JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, FALSE, FALSE, TRUE,
                                  static_cast<U32>(nBox));
  const S32 xo = static_cast<S32>(T_INFO_u32XOrigin());
  const S32 y0 = (static_cast<S32>(pBitmap->pixels_high) - kOverlayHeight) / 2;
  // Centres the box in the pane right of the instrument x origin, as vOpenEditWindow does for the
  // window.
  const S32 x0 = xo + (static_cast<S32>(pBitmap->pixels_wide) - xo - nBox) / 2;
  for (U32 i = 0; i < f.string_len; ++i) {
    S32 xCell = x0 + 16 + static_cast<S32>(i) * u;
    // After a type cell the characters start past the type's width plus a 16 gap.
    if (bTyped && i > 0) xCell = x0 + 16 + t + 16 + static_cast<S32>(i - 1) * u;
    // The cell at highlight - 1 gets the highlight, and its character is drawn in the outline
    // colour.
    const bool bCursor = static_cast<S32>(i) == f.highlight - 1;
    if (bCursor) icon(pBitmap, &CV_Tarsel_Text_Editor_Highlight, xCell, y0 + 47);
    const U32 u32Slot = bCursor ? kOutline : kText;
    const U16 u16Char = u16CharAt(f, i);
    // An empty position keeps its highlight but draws no character.
    if (u16Char == 0) continue;
    char acChar[4];
    vCharText(u16Char, acChar);
    if (bTyped && i == 0) {
      text(pBitmap, u32Slot, xCell + 8, y0 + 80, pBold(), acChar);
      continue;
    }
    const S32 w = textWidth(pBold(), acChar);
    text(pBitmap, u32Slot, xCell + (u - w) / 2, y0 + 80, pBold(), acChar);
  }
  const S32 cw = iconWidth(&CV_Tarsel_Text_Editor_CheckKey);
  // Centres the line "Press, check key, To Save" in the box; the spacing between its three parts
  // adds up to 64.
  const S32 o = (nBox - cw - wPress - wSave - 64) / 2;
  text(pBitmap, kText, x0 + 16 + o, y0 + 16, pBold(), zPress);
  icon(pBitmap, &CV_Tarsel_Text_Editor_CheckKey, x0 + wPress + o + 32, y0 + 8);
  text(pBitmap, kText, x0 + cw + wPress + o + 48, y0 + 16, pBold(), zSave);
  // Drawing the overlay is what enters text-entry mode, so the keys see the mode only after a
  // frame has drawn it.
  s_bEditMenuChange.store(TRUE);
}

// The left and right selection arrows around a centred value.
void vArrows(BITMAP* p, S32 xLeft, S32 xRight, S32 y) {
  icon(p, &CV_Tarsel_Selection_Arrow_Left, xLeft, y);
  icon(p, &CV_Tarsel_Selection_Arrow_Right, xRight, y);
}

void vDrawRow(BITMAP* pBitmap, const POPUP_EDIT_WINDOW* p, const EDIT_FIELD& f, S32 k, S32 nFit) {
  const S32 X = p->parent.ptAnchor.x, Y = p->parent.ptAnchor.y;
  const S32 W = p->parent.nWidth, H = p->parent.nHeight;
  // Row 1's frame lies right against the title bar at Y+H-39, and each next row sits 54 lower on
  // screen.
  const S32 R = Y + H - kRowHeight * k;
  const bool bSel = f.highlight >= 0;
  const bool bSearchName = bTitled(p, Search_By_Name);
  // Name and coordinate rows outside the search window show their value where the label would be.
  const bool bValueInLabel = (f.name == Name || f.name == Latitude || f.name == Longitude) && !bSearchName;
  if (!bValueInLabel) text(pBitmap, kText, X + 11, R - 7, pRegular(), zText(f.name));
  // An unset split puts the value column at 40% of the width.
  const S32 pct = f.left_part_percent == 0 ? 40 : f.left_part_percent;
  switch (f.type) {
    case EDIT_TYPE_SAVE:
      if (bSel) icon(pBitmap, &CV_Tarsel_Action_Arrow, X + W - 34, R - 38);
      break;
    case EDIT_TYPE_CHAR:
    case EDIT_TYPE_CHAR_U:
    case EDIT_TYPE_MIXED_CHAR: {
      if (bSel) icon(pBitmap, &CV_Tarsel_Action_Arrow, X + W - 34, R - 38);
      // Date, distance and search-name rows draw no value in the row itself.
      if (f.name == Date_MMDDYY || bDistanceLabel(f.name) || (f.name == Name && bSearchName)) break;
      const U16 u16First = u16CharAt(f, 0);
      if (f.type == EDIT_TYPE_MIXED_CHAR && (u16First >> 8) == 0xFD) {
        // The type's name, then the rest of the text.
        const S32 x = X + W * pct / 100 + 6;
        // The type's name and rest of the text follow the value column rather than the label.
        const S32 y = Y + H - 48 * k - 34;
        const CHINESE_WPT_TYPE* pType =
            T_NAV_EDIT_sGetChineseWyptType(static_cast<U8>((u16First & 0xFF) + 48));
        S32 xRest = x;
        if (pType != nullptr && pType->sName != nullptr) {
          text(pBitmap, kText, x, y, pRegular(), zText(pType->sName));
          xRest += textWidth(pRegular(), zText(pType->sName));
        }
        // Skips the two bytes of the type character.
        text(pBitmap, kText, xRest, y, pRegular(), f.value_string + 2);
        break;
      }
      text(pBitmap, kText, X + 10, R - 7, pRegular(), f.value_string);
      break;
    }
    case EDIT_TYPE_STRING_LIST: {
      const auto* pList = static_cast<const char* const* const*>(f.pDisplayList);
      // A value beyond the list draws nothing.
      if (pList == nullptr || u8Value(f) >= f.nDisplayList) break;
      const char* z = zText(pList[u8Value(f)]);
      const S32 w = textWidth(pBold(), z);
      // Unselected, the value is right-aligned; selected, it is centred between the arrows.
      if (!bSel) {
        text(pBitmap, kText, X + W - w - 10, R - 31, pBold(), z);
      } else {
        const S32 x = X + (W - w) / 2;
        text(pBitmap, kText, x, R - 31, pBold(), z);
        vArrows(pBitmap, x - 32, x + w + 3, R - 37);
      }
      break;
    }
    case EDIT_TYPE_ICON_ARRAY:
    case EDIT_TYPE_ICON:
    case EDIT_TYPE_ICON_VAR: {
      const ICON* pIcon = nullptr;
      if (f.type == EDIT_TYPE_ICON_ARRAY) {
        const auto* pList = static_cast<const U16*>(f.pDisplayList);
        // An icon-array value is an index into its list, whose entries are icon numbers.
        if (pList != nullptr && u8Value(f) < f.nDisplayList && pList[u8Value(f)] < NUM_NAV_ICONS)
          pIcon = g_NAV_Icons_Large[pList[u8Value(f)]];
      } else if (f.type == EDIT_TYPE_ICON) {
        if (u8Value(f) < NUM_NAV_ICONS) pIcon = g_NAV_Icons_Large[u8Value(f)];
      } else {
        const auto* pList = static_cast<const ICON* const*>(f.pDisplayList);
        if (pList != nullptr && u8Value(f) < f.nDisplayList) pIcon = pList[u8Value(f)];
      }
      if (pIcon == nullptr) break;
      const S32 y = f.type == EDIT_TYPE_ICON_ARRAY ? R - 44 : R - 46;
      const S32 wi = iconWidth(pIcon);
      if (!bSel) {
        icon(pBitmap, pIcon, X + W - wi - 10, y);
      } else {
        const S32 x = X + (W - wi) / 2;
        icon(pBitmap, pIcon, x, y);
        // The arrows keep at least 66 pixels between them, even around a narrow icon.
        const S32 m = std::max<S32>(wi, 66);
        const S32 xl = x + (wi - m) / 2 - 29;
        vArrows(pBitmap, xl, xl + m + 29, f.type == EDIT_TYPE_ICON_ARRAY ? R - 35 : R - 37);
      }
      break;
    }
    case EDIT_TYPE_COLOR: {
      // Values above 16 show the first swatch.
      const ICON* pSwatch = s_apColors[u8Value(f) <= 16 ? u8Value(f) : 0];
      const S32 w0 = iconWidth(s_apColors[0]);
      const S32 K = R - 42 + iconHeight(pSwatch) / 4;
      S32 xTray = X + W - w0 - 11;
      if (bSel) {
        xTray = X + (W - w0) / 2;
        vArrows(pBitmap, X + (W - w0) / 2 - 32, X + w0 + (W - w0) / 2 + 3, K + 2);
      }
      icon(pBitmap, &CV_Tarsel_Track_Color_Tray, xTray, K + 1);
      // Centres the swatch in the 244-wide tray, 8 pixels above its base.
      icon(pBitmap, pSwatch, xTray + (static_cast<S32>(kTrayWidth) - w0) / 2, K + 1 + 8);
      break;
    }
    case EDIT_TYPE_TRACKSTYLE: {
      const ICON* pStyle = s_apStyles[u8Value(f) & 3];
      const S32 wi = iconWidth(pStyle);
      const S32 y = R - 46 + iconHeight(pStyle) / 4;
      if (!bSel) {
        icon(pBitmap, pStyle, X + W - wi - 11, y);
      } else {
        icon(pBitmap, pStyle, X + (W - wi) / 2, y - 1);
        vArrows(pBitmap, X + (W - wi) / 2 - 32, X + wi + (W - wi) / 2 + 3, y + 1);
      }
      break;
    }
    case EDIT_TYPE_YESNO:
    case EDIT_TYPE_STATIC: {
      const char* zYes = zText(Yes);
      const char* zNo = zText(No);
      // The box is sized for the wider of Yes and No, so it keeps its size when the value flips.
      const S32 b = std::max(textWidth(pRegular(), zYes), textWidth(pRegular(), zNo));
      const S32 xb = X + W * pct / 100, yb = Y + H - 39 - 48 * k;
      // The box fills with the text colour while a cursor is on a yes/no row.
      const bool bOnChar = f.type == EDIT_TYPE_YESNO && f.highlight >= 1;
      box(pBitmap, f.bDisabled ? kDimmed : kBoxOutline, xb, yb, b + 12, 39);
      fill(pBitmap, bOnChar ? kText : kBoxFill, xb + 1, yb + 1, b + 10, 37);
      const char* z = u8Value(f) != 0 ? zYes : zNo;
      const U32 u32Slot = (f.bDisabled || f.type == EDIT_TYPE_STATIC) ? kDimmed : kOutline;
      text(pBitmap, u32Slot, xb + (b + 12 - textWidth(pRegular(), z)) / 2, yb + 5, pRegular(), z);
      break;
    }
    default:
      break;
  }
  // The last row that fits gets a full-width line in the row colour; the others get an inset light
  // separator.
  if (k == nFit) {
    line(pBitmap, kRows, X + 1, R - 39, X + W - 2, R - 39);
  } else {
    line(pBitmap, kLight, X + 11, R - 39, X + W - 12, R - 39);
  }
  if (bSel) {
    POINT a{X + 1, R - 39};
    T_NAV_GROUP_vDrawBoldBox(pBitmap, c(kFrame), &a, static_cast<U32>(W - 2), kRowHeight, 3);
  }
}

}  // namespace

// --- opening ------------------------------------------------------------------------------------

void vOpenEditWindow(POPUP_EDIT_WINDOW* pWin, const char* const* pTitle, S32 nWidth, S32 nHeight,
                     EDIT_FIELD* pFields, char** ppFooter, EDIT_UPDATE_FUNCTION* pfnUpdate,
                     EDIT_SAVE_FUNCTION* pfnSave, void* pData, U16 u16Index) {
  const S32 xo = static_cast<S32>(T_INFO_u32XOrigin());
  // Resets the whole popup, destroy function included, so callers that need one set it after this
  // call, as vOpenSettings does.
  pWin->parent = POPUP_WINDOW{};
  pWin->parent.strTitle = pTitle;
  pWin->parent.bActive = TRUE;
  // Centres in the pane right of the instrument origin: with origin 0, a 410 × 256 window lands at
  // 195, 112.
  pWin->parent.ptAnchor = POINT{xo + (kPaneWidth - nWidth - xo) / 2, (kPaneHeight - nHeight) / 2};
  pWin->parent.nWidth = nWidth;
  pWin->parent.nHeight = nHeight;
  pWin->parent.ppStrFooter = ppFooter;
  pWin->parent.pDrawFunc = T_NAV_GROUP_vEditWindowDraw;
  pWin->parent.pKeyHandleFunc = T_NAV_GROUP_bEditWindowHandleKeys;
  pWin->pEditFields = pFields;
  pWin->bDirty = FALSE;
  pWin->pUpdateDataFunc = pfnUpdate;
  pWin->pSaveFunc = pfnSave;
  pWin->pCancelFunc = nullptr;
  pWin->pData = pData;
  pWin->u32Index = u16Index;
  pWin->bOutside = FALSE;
  // Only the mark pickers make a mark on the mark key (they set the flag
  // after this); any other window replacing one must not be saved by it.
  s_bMarkFlag = FALSE;
  const U32 n = u32Rows(pWin);
  // The first row starts selected whole whatever its type; all others start unselected.
  for (U32 i = 0; i < n; ++i) pFields[i].highlight = i == 0 ? 0 : -1;
  s_bEditMenuChange.store(FALSE);
  // The window is the open popup from here, so keys and drawing use it at once.
  s_pPopupWindow = &pWin->parent;
}

}  // namespace nav_group

using namespace nav_group;

// --- stepping ----------------------------------------------------------------------------------

U16 T_NAV_GROUP_cEditWindowStepValue(const void* pDisplayList, U16 nDisplayList, U16 u16oldValue,
                                     GROUP_MGR_EDIT_TYPE type, BOOLEAN bForward) {
  const int d = bForward ? 1 : -1;
  const U32 n = nDisplayList;
  // Each digit set is read as bytes; a value not in the set steps to the alphabet's first
  // character.
  auto digits = [&](const char* zSet) {
    U16 aSet[12];
    U32 nSet = 0;
    for (; zSet[nSet] != 0; ++nSet) aSet[nSet] = static_cast<U8>(zSet[nSet]);
    return u16StepInSet(aSet, nSet, u16oldValue, d);
  };
  switch (type) {
    case EDIT_TYPE_00:
      // This set has a space before 0, so a digit can be blanked.
      return digits(" 0123456789");
    case EDIT_TYPE_01:
      return digits("01");
    case EDIT_TYPE_03:
      return digits("0123");
    case EDIT_TYPE_05:
      return digits("012345");
    case EDIT_TYPE_07:
      return digits("01234567");
    case EDIT_TYPE_09:
      return digits("0123456789");
    case EDIT_TYPE_CHAR: {
      U16 aAlpha[128];
      const U32 nAlpha = u32Alphabet(aAlpha, 128);
      // An empty position steps as if it held a space.
      return u16StepInSet(aAlpha, nAlpha, u16oldValue == 0 ? U16{' '} : u16oldValue, d);
    }
    case EDIT_TYPE_NS:
    case EDIT_TYPE_EW: {
      const U16 a = u16FirstOf(type == EDIT_TYPE_NS ? Direction_N : Direction_E);
      const U16 b = u16FirstOf(type == EDIT_TYPE_NS ? Direction_S : Direction_W);
      if (u16oldValue == a) return b;
      if (u16oldValue == b) return a;
      // Any other character becomes 0 in a wide language and stays as it is otherwise.
      return bWide() ? 0 : u16oldValue;
    }
    case EDIT_TYPE_YESNO:
      // 0 and 1 swap; any other value becomes 0.
      return u16oldValue <= 1 ? static_cast<U16>(1 - u16oldValue) : 0;
    case EDIT_TYPE_ICON:
      return static_cast<U16>(
          (u16oldValue + kIconCount + static_cast<U32>(d + static_cast<int>(kIconCount))) % kIconCount);
    case EDIT_TYPE_STRING_LIST:
    case EDIT_TYPE_ICON_VAR:
      if (n == 0) return 0;
      // Steps modulo the list size; an empty list gives 0.
      return static_cast<U16>((u16oldValue + n + static_cast<U32>(d + static_cast<int>(n))) % n);
    case EDIT_TYPE_ICON_ARRAY: {
      if (n == 0 || pDisplayList == nullptr) return 0;
      const auto* pList = static_cast<const U16*>(pDisplayList);
      U32 i = (u16oldValue + n + static_cast<U32>(d + static_cast<int>(n))) % n;
      // Only one entry is skipped, so a list with two such entries in a row can still land on one.
      if (pList[i] == kMobIcon) i = (i + n + static_cast<U32>(d + static_cast<int>(n))) % n;
      return static_cast<U16>(i);
    }
    case EDIT_TYPE_COLOR:
      // Wraps within 0..15: 15 forward gives 0, 0 back gives 15.
      return static_cast<U16>((u16oldValue + d) & 15);
    case EDIT_TYPE_TRACKSTYLE:
      return static_cast<U16>((u16oldValue + d) & 3);
    case EDIT_TYPE_CHAR_U: {
      const U16 u16From = u16oldValue == 0 ? U16{' '} : u16oldValue;
      return bForward ? T_NAV_u16NextWCharInAlphabet(nCurrentLanguage(), u16From)
                      : T_NAV_u16PrevWCharInAlphabet(nCurrentLanguage(), u16From);
    }
    case EDIT_TYPE_MIXED_CHAR:
      return u16StepType(u16oldValue, bForward != FALSE);
    default:
      // An unknown type gives 255, which no row reads as a valid value.
      return 255;
  }
}

// --- keys -------------------------------------------------------------------------------------------

BOOLEAN T_NAV_GROUP_bEditWindowHandleKeys(POPUP_WINDOW* pWin, MSG_KEY_CHANGE* pMsg) {
  // Every key is reported handled, so none falls through to the window below.
  if (pWin == nullptr || pMsg == nullptr) return TRUE;
  // Only key presses act; releases are ignored.
  if (pMsg->state == KEY_UP) return TRUE;
  // The lock is held for the whole key, since steps, hooks and closes touch navigation data.
  Hold hold;
  POPUP_EDIT_WINDOW* p = pEditOf(pWin);
  // The selected row is found fresh for each key from the highlights.
  const S32 s32F = s32Selected(p);
  switch (pMsg->key) {
    case KEY_EXIT:
      vExitKey(p, s32F);
      break;
    case KEY_CURSOR:
      switch (pMsg->cursor) {
        case CURSOR_NORTH:
          vVertical(p, s32F, true);
          break;
        case CURSOR_SOUTH:
          vVertical(p, s32F, false);
          break;
        case CURSOR_EAST:
          vEast(p, s32F);
          break;
        case CURSOR_WEST:
          vWest(p, s32F);
          break;
        default:
          break;
      }
      break;
    case kKeyMark:
      if (s_bMarkFlag) {
        vSaveAndClose(p);
        // vClose already clears the flag; this also covers a save that closed by another path.
        if (!p->parent.bActive) s_bMarkFlag = FALSE;
      }
      break;
    case kKeyConfirmText:
      // Outside text entry this key does nothing.
      if (s_bEditMenuChange.load()) vConfirmText(p, s32F);
      break;
    default:
      vBadClick();
      break;
  }
  return TRUE;
}

BOOLEAN T_NAV_GROUP_bEditWaypointSettingsWindowHandleKeys(POPUP_WINDOW* pWin, MSG_KEY_CHANGE* pMsg) {
  // The settings dialog shares the key handling; its own handler only exists to be set as the
  // popup's key function.
  T_NAV_GROUP_bEditWindowHandleKeys(pWin, pMsg);
  return TRUE;
}

void T_NAV_GROUP_vEditWindowSaveAndExit(void) {
  POPUP_EDIT_WINDOW* p = pOpenEditWindow();
  if (p == nullptr) return;
  // The update function runs here even when there is no save function, and a failure keeps the
  // window open.
  if (p->pUpdateDataFunc != nullptr && !p->pUpdateDataFunc(p)) {
    vBadClick();
    return;
  }
  if (p->pSaveFunc != nullptr) p->pSaveFunc(p->pData, p->u32Index);
  // Unlike vClose, the mark flag is left as it is.
  if (p->parent.pDestoryFunc != nullptr) p->parent.pDestoryFunc(&p->parent);
  p->parent.bActive = FALSE;
  vGoodClick();
}

void T_NAV_GROUP_vEditWindowCancelAndExit(void) {
  POPUP_EDIT_WINDOW* p = pOpenEditWindow();
  if (p == nullptr) return;
  // The cancel function gets the window's record index only.
  if (p->pCancelFunc != nullptr) p->pCancelFunc(p->u32Index);
  if (p->parent.pDestoryFunc != nullptr) p->parent.pDestoryFunc(&p->parent);
  p->parent.bActive = FALSE;
  vGoodClick();
}

// --- hooks -----------------------------------------------------------------------------------------

void T_NAV_GROUP_vEditTrackStyleChange(void* pEditWin) {
  auto* p = static_cast<POPUP_EDIT_WINDOW*>(pEditWin);
  if (p == nullptr || u32Rows(p) < 4) return;
  const U8 u8Style = u8Value(p->pEditFields[2]);
  // Style 0 wraps to 255 and hides the colour row; styles 1 to 3 give 0 to 2 and keep it; 4 and up
  // hide it.
  p->pEditFields[3].bInactive = static_cast<U8>(u8Style - 1) > 2 ? TRUE : FALSE;
}

void T_NAV_GROUP_vEditIconCategoryChange(void* pEditWin) {
  auto* p = static_cast<POPUP_EDIT_WINDOW*>(pEditWin);
  if (p == nullptr) return;
  const U32 n = u32Rows(p);
  // Only the first string-list row directly followed by an icon-array row is handled; a category
  // out of range changes nothing.
  for (U32 i = 0; i + 1 < n; ++i) {
    EDIT_FIELD& l = p->pEditFields[i];
    EDIT_FIELD& a = p->pEditFields[i + 1];
    if (l.type != EDIT_TYPE_STRING_LIST || a.type != EDIT_TYPE_ICON_ARRAY) continue;
    const U8 u8Category = u8Value(l);
    if (u8Category >= ICONCATEGORY_COUNT) return;
    U32 nIcons = 0;
    // The icon row switches to the category's list and starts at its first entry, since the old
    // index means nothing in the new list.
    a.pDisplayList = T_NAV_GROUP_pIconCategoryList(u8Category, &nIcons);
    a.nDisplayList = static_cast<U16>(nIcons);
    vSetValue(a, 0);
    return;
  }
}

// --- drawing ----------------------------------------------------------------------------------------

void T_NAV_GROUP_vEditWindowDraw(POPUP_WINDOW* pWin, BITMAP* pBitmap) {
  if (pWin == nullptr || pBitmap == nullptr) return;
  const POPUP_EDIT_WINDOW* p = pEditOf(pWin);
  const S32 X = pWin->ptAnchor.x, Y = pWin->ptAnchor.y, W = pWin->nWidth, H = pWin->nHeight;
  // Title bar.
  vBar(pBitmap, X, Y + H - kBarHeight, W, kBarHeight);
  text(pBitmap, kText, X + 10, Y + H - 27, pBold(), zText(pWin->strTitle));
  // A breadcrumb track has no colour row: the body is one row shorter.
  const U32 nRows = u32Rows(p);
  S32 bodyY = Y, bodyH = H, nFitLess = 0;
  // A track whose colour row (row 3) is inactive loses one row of height, taken at the bottom.
  if (bTitled(p, Edit_Track) && nRows >= 4 && p->pEditFields[3].bInactive) {
    bodyY += kRowHeight;
    bodyH -= kRowHeight;
    nFitLess = 1;
  }
  S32 nFooter = 0;
  if (pWin->ppStrFooter != nullptr) {
    while (pWin->ppStrFooter[nFooter] != nullptr) ++nFooter;
  }
  const S32 hFooter = kBarHeight * nFooter;
  if (nFooter > 0) {
    // Footer lines stack upward from the bottom of the body, one bar height each.
    vBar(pBitmap, X, bodyY, W, hFooter);
    for (S32 i = 0; i < nFooter; ++i) {
      text(pBitmap, kText, X + 10, bodyY + 12 + kBarHeight * i, pRegular(), pWin->ppStrFooter[i]);
    }
  }
  box(pBitmap, kOutline, X, bodyY + hFooter, W, bodyH - hFooter - 38);
  fill(pBitmap, kRows, X + 1, bodyY + hFooter + 1, W - 2, bodyH - hFooter - 40);
  // With no footer, H 256 fits (256 - 39) / 54 = 4 rows.
  const S32 nFit =
      (H - (nFooter > 0 ? kBarHeight * nFooter + kBarHeight : kBarHeight)) / kRowHeight - nFitLess;
  S32 k = 0;
  for (U32 i = 0; i < nRows; ++i) {
    const EDIT_FIELD& f = p->pEditFields[i];
    // Inactive rows take no space; k counts only drawn rows, so later rows move up.
    if (f.bInactive) continue;
    vDrawRow(pBitmap, p, f, ++k, nFit);
  }
  // Overlays are drawn after every row so they lie on top.
  for (U32 i = 0; i < nRows; ++i) {
    const EDIT_FIELD& f = p->pEditFields[i];
    // Narrow languages open the overlay only for letter rows; wide ones also for wide-letter and
    // waypoint-name rows.
    const bool bText = f.type == EDIT_TYPE_CHAR ||
                       (bWide() && (f.type == EDIT_TYPE_CHAR_U || f.type == EDIT_TYPE_MIXED_CHAR));
    if (f.highlight >= 1 && bText) vDrawOverlay(pBitmap, p, f);
  }
}

// --- the waypoint settings dialog --------------------------------------------------------------------

namespace {

POPUP_EDIT_WINDOW s_SettingsWindow{};
WAYPOINT_SETTINGS s_Settings{};
// Each value buffer holds the row's value in its first byte.
char s_acSettingsCategory[2];
char s_acSettingsIcon[2];
char s_acSettingsSelect[2];
const char* const* const s_apNewIconChoice[2] = {Icon_Choice_Default, Icon_Choice_Select};
// Rows: icon category (its hook swaps the icon list), default icon from the 83-entry list of all
// icons, new-icon choice, save button, then the null-name terminator.
EDIT_FIELD s_EditFiledsWaypointSettings[] = {
    {Icon_Category, -1, EDIT_TYPE_STRING_LIST, 1, s_acSettingsCategory, nullptr, 0, FALSE,
     T_NAV_GROUP_vEditIconCategoryChange, s_StringListIconCategory, ICONCATEGORY_COUNT, FALSE},
    {Default_Waypoint_Icon, -1, EDIT_TYPE_ICON_ARRAY, 1, s_acSettingsIcon, nullptr, 0, FALSE, nullptr,
     ICONCATEGORY_DEFAULT_ARRAY, 83, FALSE},
    {New_Waypoint_Icon, -1, EDIT_TYPE_STRING_LIST, 1, s_acSettingsSelect, nullptr, 0, FALSE, nullptr,
     s_apNewIconChoice, 2, FALSE},
    {Save, -1, EDIT_TYPE_SAVE, 1, nullptr, nullptr, 0, FALSE, nullptr, nullptr, 0, FALSE},
    {nullptr, -1, EDIT_TYPE_INVALID, 0, nullptr, nullptr, 0, FALSE, nullptr, nullptr, 0, FALSE},
};

U8 u8PlaceInAll(U8 u8Icon) {
  const U16* pEnd = ICONCATEGORY_DEFAULT_ARRAY + 83;
  const U16* pAt = std::find(ICONCATEGORY_DEFAULT_ARRAY, pEnd, u8Icon);
  // Maps an icon number to its index in the full list; an unknown number gives 0.
  return pAt == pEnd ? 0 : static_cast<U8>(pAt - ICONCATEGORY_DEFAULT_ARRAY);
}

void vOpenSettings(POPUP_EDIT_WINDOW* p) {
  // Index 0xFFFF: the settings are no record of a list.
  vOpenEditWindow(p, Waypoint_Settings, kSettingsWidth, kSettingsHeight, s_EditFiledsWaypointSettings,
                  nullptr, T_NAV_GROUP_vUpdateEditWaypointSettings, T_NAV_GROUP_vSaveWaypointSettings,
                  &s_Settings, 0xFFFF);
  // Set after vOpenEditWindow, which clears these fields.
  p->parent.pKeyHandleFunc = T_NAV_GROUP_bEditWaypointSettingsWindowHandleKeys;
  p->parent.pDestoryFunc = T_NAV_GROUP_vExitDialog;
  p->bOutside = TRUE;
}

}  // namespace

void T_NAV_GROUP_vEditWaypointSettingsDiag(void) {
  Hold hold;
  U32 u32Icon = 0;
  BOOLEAN bValid = FALSE, bIce = FALSE;
  // A failed fetch counts the same as an invalid value.
  const bool bHave = H_DATABASE_bFetchU32(DBID_SWDI, &u32Icon, &bValid, nullptr) != FALSE && bValid;
  if (!bHave) {
    const bool bIceMode = H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr) && bIce;
    // Without a stored icon the default depends on ice mode and is stored at once.
    u32Icon = bIceMode ? 82 : 0;
    H_DATABASE_bUpdateValueU32(DBID_SWDI, u32Icon, P_NORMAL);
  }
  s_u8DefaultWaypointIcon = static_cast<U8>(u32Icon);
  // The icon row always starts on the full list with category 0, whatever list a previous opening
  // left.
  s_EditFiledsWaypointSettings[1].pDisplayList = ICONCATEGORY_DEFAULT_ARRAY;
  s_EditFiledsWaypointSettings[1].nDisplayList = 83;
  s_acSettingsIcon[0] = static_cast<char>(u8PlaceInAll(static_cast<U8>(u32Icon)));
  s_acSettingsCategory[0] = 0;
  BOOLEAN bSelect = FALSE;
  // Without a stored icon the selection flag is reset as well, even when DBID_STOS could be read.
  if (!bHave || !H_DATABASE_bFetchBoolean(DBID_STOS, &bSelect, nullptr, nullptr)) {
    bSelect = FALSE;
    H_DATABASE_bUpdateValueBoolean(DBID_STOS, FALSE, P_NORMAL);
  }
  s_bTurnOnSelectionForMark = bSelect ? TRUE : FALSE;
  s_acSettingsSelect[0] = s_bTurnOnSelectionForMark ? 1 : 0;
  vOpenSettings(&s_SettingsWindow);
}

BOOLEAN T_NAV_GROUP_vUpdateEditWaypointSettings(POPUP_EDIT_WINDOW* pEditWin) {
  if (pEditWin == nullptr || pEditWin->pData == nullptr) return FALSE;
  auto* pRec = static_cast<WAYPOINT_SETTINGS*>(pEditWin->pData);
  const EDIT_FIELD& fIcon = pEditWin->pEditFields[1];
  const auto* pList = static_cast<const U16*>(fIcon.pDisplayList);
  const U8 u8Place = u8Value(fIcon);
  // Turns the chosen index back into an icon number; an index beyond the list gives 0.
  pRec->u8DefaultWaypointIcon =
      pList != nullptr && u8Place < fIcon.nDisplayList ? static_cast<U8>(pList[u8Place]) : 0;
  pRec->s_bTurnOnSelection = u8Value(pEditWin->pEditFields[2]) != 0 ? TRUE : FALSE;
  return TRUE;
}

// The index argument is not used; the settings are a single record.
void T_NAV_GROUP_vSaveWaypointSettings(void* pData, U16) {
  if (pData == nullptr) return;
  const auto* pRec = static_cast<const WAYPOINT_SETTINGS*>(pData);
  s_u8DefaultWaypointIcon = pRec->u8DefaultWaypointIcon;
  s_bTurnOnSelectionForMark = pRec->s_bTurnOnSelection;
  H_DATABASE_bUpdateValueU32(DBID_SWDI, s_u8DefaultWaypointIcon, P_NORMAL);
  H_DATABASE_bUpdateValueBoolean(DBID_STOS, s_bTurnOnSelectionForMark, P_NORMAL);
  // The new default and selection flag are pushed to the navigation view at once.
  T_NAV_vActivateUpdateHideStatus();
  vGoodClick();
}

void T_NAV_GROUP_vWaypointSettingsRender(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  // The windows' rows are the navigation task's: drawn under its lock.
  Hold hold;
  // The alarm popup is drawn first so the edit popup lands above it.
  if (s_pPopupAlarmWindow != nullptr && s_pPopupAlarmWindow->base.bActive &&
      s_pPopupAlarmWindow->base.pDrawFunc != nullptr) {
    s_pPopupAlarmWindow->base.pDrawFunc(&s_pPopupAlarmWindow->base, pBitmap);
  }
  if (s_pPopupWindow != nullptr && s_pPopupWindow->bActive && s_pPopupWindow->pDrawFunc != nullptr) {
    s_pPopupWindow->pDrawFunc(s_pPopupWindow, pBitmap);
  }
}

// --- test seams ----------------------------------------------------------------------------------------

POPUP_WINDOW* T_NAV_GROUP_pPopupForTest(void) {
  Hold hold;
  // Returns the open popup only while it is active.
  return s_pPopupWindow != nullptr && s_pPopupWindow->bActive ? s_pPopupWindow : nullptr;
}
// Reads the text-entry flag as the key handler would.
BOOLEAN T_NAV_GROUP_bTextEntryForTest(void) { return s_bEditMenuChange.load(); }
void T_NAV_GROUP_vSetTextEntryForTest(BOOLEAN bOn) { s_bEditMenuChange.store(bOn); }
