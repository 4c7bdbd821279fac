// The navigation edit frame: the one open edit or selection screen, its
// registrations, the dispatch of keys and drawing to it, the screens'
// shared drawing; and the name-entry alphabets, waypoint types and name
// drawing that the edit screens and the chart share.
#include "manager/t_nav_edit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <list>
#include <unordered_map>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_pixel.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_edit_ais.h"
#include "manager/t_nav_edit_priv.h"
#include "manager/t_nav_edit_track.h"
#include "ui/layer_id.h"
#include "ui/t_menu.h"
#include "ui/t_messagebox.h"
#include "ui/t_view.h"

namespace {

using nav_edit::AFTER;

// --- constants ----------------------------------------------------------------------

constexpr unsigned kJapanese = 22;
constexpr unsigned kKorean = 23;
constexpr unsigned kChineseSimplified = 24;
constexpr unsigned kChineseTraditional = 25;
constexpr unsigned kEnglishWide = 24;  // the entry whose alphabet is the wide English letters
constexpr U16 kFirstType = 0xFDD0;
constexpr U16 kLastType = 0xFDED;
constexpr U16 kFirstEscape = 0xFDD0;
constexpr U16 kLastEscape = 0xFDFF;
constexpr U32 kNoTypeWidth = 2;
constexpr U32 kNarrowBytes = 20;  // the 8-bit form a name is drawn from
constexpr U32 kNameBytes = 64;    // room for any stored name widened
constexpr U32 kKeysButCursor = 0xFFEF;
constexpr U32 kKeysGivenBack = 0xFFFE;

// Title box.
constexpr S32 kReadoutColumn = 160;
constexpr S32 kTitleY17 = 423;
constexpr S32 kTitleY14 = 425;
constexpr U32 kTitleMargin = 38;
constexpr U32 kTitleMinBox = 384;
constexpr U32 kTitleWideText = 344;
constexpr S32 kTitleBoxY = 410;
constexpr U32 kTitleBoxHeight = 50;

// --- the frame's state --------------------------------------------------------------

// The open screen. Written under RES_NAV_EDIT by the set-ups and the key
// actions, and without it by the confirmation answers, which must not take
// it: hence atomic, and a close is one exchange.
std::atomic<U32> s_eNavEditState{NAV_EDIT_NONE};
std::atomic<U32> s_eNavEditStateSaved{NAV_EDIT_NONE};
// Guarded by RES_NAV_EDIT.
LANGUAGE_TEXT s_pNavEditTitle = nullptr;

// A screen built later: draws and consumes nothing yet.
BOOLEAN s_bNoKeys(MSG_KEY_CHANGE*, AFTER*) { return FALSE; }

struct SCREEN {
  nav_edit::RENDER_FN pfnRender;  // null: nothing drawn
  nav_edit::KEYS_FN pfnKeys;
};
// One row per state, in state order.
constexpr SCREEN s_aScreens[NAV_EDIT_STATE_COUNT] = {
    {nullptr, s_bNoKeys},                                              // none (not dispatched)
    {nav_edit::vSelectTrackRender, nav_edit::bSelectTrackHandleKeys},  // select a track
    {nav_edit::vCurrentTrackAppearanceRender, nav_edit::bCurrentTrackAppearanceHandleKeys},  // current track
    {nav_edit::vEditTrackRender, nav_edit::bEditTrackHandleKeys},                            // edit a track
    {nav_edit::vTrackDefaultsRender, nav_edit::bTrackDefaultsHandleKeys},                    // track defaults
    {nav_edit::vSelectWaypointRender, nav_edit::bSelectWaypointHandleKeys},  // select a waypoint
    {nav_edit::vEditWaypointRender, nav_edit::bEditWaypointHandleKeys},      // edit a waypoint
    {nav_edit::vSelectRouteRender, nav_edit::bSelectRouteHandleKeys},        // select a route
    {nav_edit::vEditRouteRender, nav_edit::bEditRouteHandleKeys},            // edit a route
    {nav_edit::vRouteInfoRender, nav_edit::bRouteInfoHandleKeys},            // route information
    {nav_edit::vAisLimitsRender, nav_edit::bEditAisCPALimitsHandleKeys},     // AIS limits
    {nullptr, nav_edit::bEditAisListHandleKeys},  // AIS targets (its own layer function)
    {nav_edit::vSelectTWRPointRender, nav_edit::bSelectTwrPointHandleKeys},        // select a point
    {nav_edit::vSelectTWRPointRender, nav_edit::bSelectTwrPointActionHandleKeys},  // the point's actions
};

// --- waypoint types -------------------------------------------------------------------

constexpr CHINESE_WPT_TYPE s_ChineseWaypoint[T_NAV_EDIT_TYPE_COUNT + 1] = {
    {Wypt_Airport, 0xFDD0},
    {Wypt_Anchor, 0xFDD1},
    {Wypt_Base_Marine_Culture, 0xFDD2},
    {Wypt_Beverage, 0xFDD3},
    {Wypt_Boat_Ramp, 0xFDD4},
    {Wypt_Buoy, 0xFDD5},
    {Wypt_Camp, 0xFDD6},
    {Wypt_Circle, 0xFDD7},
    {Wypt_Danger, 0xFDD8},
    {Wypt_Diamond, 0xFDD9},
    {Wypt_Drilling_Platform, 0xFDDA},
    {Wypt_Duck, 0xFDDB},
    {Wypt_Fish, 0xFDDC},
    {Wypt_Flag, 0xFDDD},
    {Wypt_Gas, 0xFDDE},
    {Wypt_Home, 0xFDDF},
    {Wypt_Hydrologic_Station, 0xFDE0},
    {Wypt_Medical, 0xFDE1},
    {Wypt_Moor, 0xFDE2},
    {Wypt_Pattern, 0xFDE3},
    {Wypt_Phone, 0xFDE4},
    {Wypt_Pier, 0xFDE5},
    {Wypt_Restaurant, 0xFDE6},
    {Wypt_Rocks, 0xFDE7},
    {Wypt_Shower, 0xFDE8},
    {Wypt_Slip, 0xFDE9},
    {Wypt_Timber, 0xFDEA},
    {Wypt_Water, 0xFDEB},
    {Wypt_Weeds, 0xFDEC},
    {Wypt_Wreck, 0xFDED},
    {nullptr, T_NAV_EDIT_NO_TYPE},
};

// --- small helpers ----------------------------------------------------------------------

bool typedLanguage() {
  const unsigned n = nCurrentLanguage();
  return n == kKorean || n == kChineseSimplified || n == kChineseTraditional;
}

U16 firstWide(const U8* p) { return static_cast<U16>(p[0] << 8 | p[1]); }

U8 fold(char c) {
  const U8 u = static_cast<U8>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<U8>(u - 'A' + 'a') : u;
}

// The wide alphabet of a language as units, up to its zero pair.
struct WIDE_ALPHABET {
  const U8* p;  // big-endian pairs
  U32 n;        // characters
  U16 at(U32 i) const { return firstWide(p + 2 * i); }
};
WIDE_ALPHABET wideAlphabet(U32 nLang) {
  // While English is shown the wide English letters are stepped, whatever
  // the caller names; an unknown language steps them too.
  if (nCurrentLanguage() == LANGUAGE_ENGLISH || nLang >= static_cast<U32>(NUMBER_OF_LANGUAGES) ||
      nLang < static_cast<U32>(FIRST_WIDE_LANGUAGE)) {
    nLang = kEnglishWide;
  }
  WIDE_ALPHABET a{reinterpret_cast<const U8*>(Alphabet[nLang]), 0};
  while (a.p[2 * a.n] != 0 || a.p[2 * a.n + 1] != 0) ++a.n;
  return a;
}

const char* narrowAlphabet(U32 nLang) {
  return Alphabet[nLang < static_cast<U32>(FIRST_WIDE_LANGUAGE) ? nLang : U32{LANGUAGE_ENGLISH}];
}

}  // namespace

// --- shared with the screens ----------------------------------------------------------

namespace nav_edit {

void vGood() { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }
void vBad() { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }
void vMoveClick(const MSG_KEY_CHANGE* pKey) {
  if (pKey->count == 1) vGood();
}

LIST_KEY eListKey(const MSG_KEY_CHANGE* pKey) {
  if (pKey->key == KEY_EXIT) {
    T_NAV_EDIT_vResetState();
    vGood();
    return LIST_KEY::CLOSED;
  }
  return pKey->key == KEY_CURSOR ? LIST_KEY::PAD : LIST_KEY::NOT_TAKEN;
}

bool bListStep(S32* pnPosition, S32* pnTop, S32 nFirst, U32 nCount, S32 nRows, bool bUp,
               const MSG_KEY_CHANGE* pKey) {
  if (bUp) {
    if (*pnPosition <= nFirst) {
      vBad();
      return false;
    }
    --*pnPosition;
    if (*pnPosition < *pnTop) *pnTop = *pnPosition;
  } else {
    if (static_cast<S64>(*pnPosition) + 1 >= static_cast<S64>(nCount)) {
      vBad();
      return false;
    }
    ++*pnPosition;
    if (*pnPosition > *pnTop + nRows - 1) ++*pnTop;
  }
  vMoveClick(pKey);
  return true;
}

COLOR colour(U32 n) { return gCOLOR_pcolColorTable[n]; }
const FONT_DEF* pRegular17() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}
const FONT_DEF* pBold17() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}
const char* zText(LANGUAGE_TEXT p, U32 nLang) {
  if (p == nullptr) return "\0";
  return p[nLang < static_cast<U32>(NUMBER_OF_LANGUAGES) ? nLang : U32{LANGUAGE_ENGLISH}];
}
U32 u32Width(const FONT_DEF* pFont, const char* z) {
  return G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(z));
}
void vText(BITMAP* pBitmap, COLOR c, S32 x, S32 y, const FONT_DEF* pFont, const char* z) {
  POINT a{x, y};
  G_STRING_vPut(pBitmap, c, &a, pFont, reinterpret_cast<const U8*>(z));
}

LANGUAGE_TEXT pTitle() { return s_pNavEditTitle; }
NAV_EDIT_STATE eSavedState() { return static_cast<NAV_EDIT_STATE>(s_eNavEditStateSaved.load()); }
void vSetSavedState(NAV_EDIT_STATE eState) { s_eNavEditStateSaved.store(eState); }
void vSetState(NAV_EDIT_STATE eState) { s_eNavEditState.store(eState); }

void vOpen(NAV_EDIT_STATE eState, LANGUAGE_TEXT pTitle, DRAW_FUNCTION* pfnDraw) {
  // A second registration of the layer would be ignored (the old draw
  // function would stay) and the old key registrations would outlive the
  // close: a screen still open goes first, without its callbacks.
  T_NAV_EDIT_vResetState();
  s_pNavEditTitle = pTitle;
  U_KEYBOARD_bRegisterKeys(M_NAV, kKeysButCursor, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY,
                           REGISTER_DIALOG_BOX);
  U_KEYBOARD_bRegisterKeys(M_NAV, KEY_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_DIALOG_BOX);
  U_VIEW_bRegisterLayer(pfnDraw, NAV_EDIT_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr, nullptr);
  s_eNavEditState.store(eState);
}

void vRunAfter(const AFTER& after) {
  if (after.pConfirm != nullptr) {
    T_MESSAGEBOX_vSetupConfMessageWithTitle(zText(after.pConfirm, nCurrentLanguage()), after.pfnNo,
                                            after.pfnYes, TRUE, 0);
  }
  if (after.bRemoveMenus) T_MENU_vRemoveMenus();
  if (after.pfnWaypoint != nullptr) after.pfnWaypoint(after.u32Slot);
  if (after.pfnPoint != nullptr || after.pfnAction != nullptr) {
    // The callee gets an entry that lives for the call, whatever a set-up
    // on another thread does to the list meanwhile.
    ST_POINT_TYPE_INDEX point = after.point;
    if (after.pfnPoint != nullptr) after.pfnPoint(&point);
    if (after.pfnAction != nullptr) after.pfnAction(after.u32Action, &point);
  }
  if (after.pfnRoute != nullptr) after.pfnRoute(after.u32Route, after.bReverse);
  if (after.bGoodClick) vGood();
  if (after.bCloseAfter) T_NAV_EDIT_vResetState();
}

}  // namespace nav_edit

// --- the frame ----------------------------------------------------------------------

NAV_EDIT_STATE T_NAV_EDIT_eState(void) { return static_cast<NAV_EDIT_STATE>(s_eNavEditState.load()); }

BOOLEAN T_NAV_EDIT_bHandleKeys(MSG_KEY_CHANGE* pKeyChange) {
  if (pKeyChange == nullptr) return FALSE;
  AFTER after;
  BOOLEAN bTaken = FALSE;
  {
    L_MUTEX_Guard guard(RES_NAV_EDIT);
    const U32 eState = s_eNavEditState.load();
    if (eState == NAV_EDIT_NONE || eState >= NAV_EDIT_STATE_COUNT) return FALSE;
    bTaken = s_aScreens[eState].pfnKeys(pKeyChange, &after);
  }
  nav_edit::vRunAfter(after);
  if (bTaken) L_SEMA_Signal(SEMA_VIEW_UPDATE);
  return bTaken;
}

void T_NAV_EDIT_vRender(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  if (pBitmap == nullptr) return;
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  const U32 eState = s_eNavEditState.load();
  if (eState >= NAV_EDIT_STATE_COUNT || s_aScreens[eState].pfnRender == nullptr) return;
  s_aScreens[eState].pfnRender(pBitmap);
}

void T_NAV_EDIT_vResetState(void) {
  if (s_eNavEditState.exchange(NAV_EDIT_NONE) == NAV_EDIT_NONE) return;
  U_KEYBOARD_bUnregisterKeys(M_NAV, kKeysGivenBack);
  U_VIEW_bUnRegisterLayer(NAV_EDIT_LAYER);
}

void T_NAV_EDIT_vResetState_PointAction(void) {
  U32 eExpected = NAV_EDIT_SELECT_TWR_POINT_ACTION;
  s_eNavEditState.compare_exchange_strong(eExpected, s_eNavEditStateSaved.load());
  s_eNavEditStateSaved.store(NAV_EDIT_NONE);
}

void T_NAV_EDIT_vReset(U32 u32Priority) {
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  T_NAV_EDIT_vResetState();
  H_DATABASE_bUpdateEverythingU32(DBID_SNWS, NAV_WPT_SORT_BY_NAME, u32Priority, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
}

// --- shared drawing ---------------------------------------------------------------------

void T_NAV_vDrawTitleBox(BITMAP* pBitmap, LANGUAGE_TEXT pTitle, U32 nLang) {
  T_NAV_vDrawTitleBoxString(pBitmap, reinterpret_cast<const U8*>(nav_edit::zText(pTitle, nLang)));
}

void T_NAV_vDrawTitleBoxString(BITMAP* pBitmap, const U8* sTitle) {
  if (pBitmap == nullptr || sTitle == nullptr) return;
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  const S32 W = pBitmap->pixels_wide;
  const FONT_DEF* pFont = bWide ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
  U32 u32Text = G_STRING_u32GetWidth(pFont, sTitle);
  S32 yText = kTitleY17;
  if (static_cast<S64>(u32Text) >= static_cast<S64>(W) - static_cast<S64>(kTitleMargin)) {
    pFont = bWide ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
    u32Text = G_STRING_u32GetWidth(pFont, sTitle);
    yText = kTitleY14;
  }
  U32 u32Box = 0;
  if (static_cast<S64>(u32Text) + kTitleMargin < static_cast<S64>(W)) {
    u32Box = u32Text > kTitleWideText ? u32Text + kTitleMargin + 1 : kTitleMinBox;
  } else {
    u32Box = W >= static_cast<S32>(kTitleMinBox) ? static_cast<U32>(W) : kTitleMinBox;
  }
  const S32 xBox = (W - static_cast<S32>(u32Box) - kReadoutColumn) / 2 + kReadoutColumn;
  const POINT box{xBox, kTitleBoxY};
  G_BOX_vDraw(pBitmap, nav_edit::colour(32), &box, u32Box, kTitleBoxHeight);
  const POINT inner{xBox + 1, kTitleBoxY + 1};
  G_BOX_vDrawFilled(pBitmap, nav_edit::colour(238), &inner, u32Box - 2, kTitleBoxHeight - 2);
  POINT text{(W - static_cast<S32>(u32Text) - kReadoutColumn) / 2 + kReadoutColumn, yText};
  G_STRING_vPut(pBitmap, nav_edit::colour(35), &text, pFont, sTitle);
}

void T_NAV_vDrawScrollTab(BITMAP* pBitmap, POINT* pAnchor, U32 u32Width, BOOLEAN bUp, BOOLEAN bDown) {
  if (pBitmap == nullptr || pAnchor == nullptr || (!bUp && !bDown)) return;
  const POINT end{pAnchor->x + static_cast<S32>(u32Width), pAnchor->y};
  G_LINE_vDraw(pBitmap, nav_edit::colour(236), pAnchor, &end);
  const ICON* pIcon = (bUp && bDown) ? &CV_Tarsel_Footer_Both
                      : bUp          ? &CV_Tarsel_Footer_Up
                                     : &CV_Tarsel_Footer_Down;
  const POINT at{pAnchor->x + (static_cast<S32>(u32Width) - static_cast<S32>(G_ICON_u32GetWidth(pIcon))) / 2,
                 pAnchor->y - static_cast<S32>(G_ICON_u32GetHeight(pIcon))};
  G_ICON_vPut(pBitmap, pIcon, &at);
}

void T_NAV_EDIT_vDrawBoldBox(BITMAP* pBitmap, COLOR color, POINT anchor, U32 u32Width, U32 u32Height,
                             U32 u32LineWidth) {
  if (pBitmap == nullptr) return;
  for (U32 i = 0; i < u32LineWidth && 2 * i < u32Width && 2 * i < u32Height; ++i) {
    const POINT at{anchor.x + static_cast<S32>(i), anchor.y + static_cast<S32>(i)};
    G_BOX_vDraw(pBitmap, color, &at, u32Width - 2 * i, u32Height - 2 * i);
  }
}

void T_NAV_vDrawMoreDownTab(BITMAP* pBitmap, POINT* pAnchor, BOOLEAN bUp, BOOLEAN bDown) {
  if (pBitmap == nullptr || pAnchor == nullptr) return;
  const S32 x = pAnchor->x;
  const S32 y = pAnchor->y;
  const POINT outer{x - 1, y - 1};
  G_BOX_vDrawRoundedFilled(pBitmap, nav_edit::colour(128), &outer, 61, 17, 3);
  G_PIXEL_vPut(pBitmap, x + 59, y + 14, nav_edit::colour(128));
  const POINT panel{x, y};
  G_BOX_vDrawRoundedFilled(pBitmap, nav_edit::colour(131), &panel, 59, 19, 3);
  const POINT inner{x + 2, y + 2};
  G_BOX_vDrawRoundedFilled(pBitmap, nav_edit::colour(129), &inner, 55, 15, 2);
  for (S32 i = 0; i < 6; ++i) {
    if (bUp) {
      const POINT a{x + 5 + 2 * i, y + 5 + i};
      const POINT b{x + 27 - 2 * i, y + 5 + i};
      G_LINE_vDraw(pBitmap, nav_edit::colour(130), &a, &b);
    }
    if (bDown) {
      const POINT a{x + 31 + 2 * i, y + 10 - i};
      const POINT b{x + 53 - 2 * i, y + 10 - i};
      G_LINE_vDraw(pBitmap, nav_edit::colour(130), &a, &b);
    }
  }
}

// --- letters ------------------------------------------------------------------------------

U16 T_NAV_u16NextWCharInAlphabet(U32 nLang, U16 cThis) {
  const WIDE_ALPHABET a = wideAlphabet(nLang);
  if (a.n == 0) return cThis;
  for (U32 i = 0; i + 1 < a.n; ++i) {
    if (a.at(i) == cThis) return a.at(i + 1);
  }
  return a.at(0);
}

U16 T_NAV_u16PrevWCharInAlphabet(U32 nLang, U16 cThis) {
  const WIDE_ALPHABET a = wideAlphabet(nLang);
  if (a.n == 0) return cThis;
  for (U32 i = 1; i < a.n; ++i) {
    if (a.at(i) == cThis) return a.at(i - 1);
  }
  return a.at(a.n - 1);
}

char T_NAV_cNextCharInAlphabet(U32 nLang, char cThis) {
  const char* z = narrowAlphabet(nLang);
  const char* p = cThis != 0 ? std::strchr(z, cThis) : nullptr;
  if (p == nullptr || p[1] == 0) return z[0];
  return p[1];
}

char T_NAV_cPrevCharInAlphabet(U32 nLang, char cThis) {
  const char* z = narrowAlphabet(nLang);
  const size_t n = std::strlen(z);
  const char* p = cThis != 0 ? std::strchr(z, cThis) : nullptr;
  if (n == 0) return cThis;
  if (p == nullptr || p == z) return z[n - 1];
  return p[-1];
}

// --- waypoint types -----------------------------------------------------------------------

U8 T_NAV_EDIT_u8GetChineseWyptIndex(U16 u16Id) {
  U8 i = 0;
  for (; s_ChineseWaypoint[i].sName != nullptr; ++i) {
    if (s_ChineseWaypoint[i].u16Id == u16Id) return i;
  }
  return i;
}

U16 T_NAV_EDIT_u16NextChineseWaypoint(U16 u16Id) {
  const U8 i = T_NAV_EDIT_u8GetChineseWyptIndex(u16Id);
  if (i >= T_NAV_EDIT_TYPE_COUNT) return s_ChineseWaypoint[0].u16Id;
  return s_ChineseWaypoint[i + 1].u16Id;
}

U16 T_NAV_EDIT_u16PrevChineseWaypoint(U16 u16Id) {
  if (u16Id == s_ChineseWaypoint[0].u16Id) return T_NAV_EDIT_NO_TYPE;
  const U8 i = T_NAV_EDIT_u8GetChineseWyptIndex(u16Id);
  if (i >= T_NAV_EDIT_TYPE_COUNT) return s_ChineseWaypoint[T_NAV_EDIT_TYPE_COUNT - 1].u16Id;
  return s_ChineseWaypoint[i - 1].u16Id;
}

const CHINESE_WPT_TYPE* T_NAV_EDIT_sGetChineseWyptType(U8 index) {
  // The edit windows pass the low byte of a code plus 48, which for 0xFDFF
  // lies far past the table: the end entry (no name) stands for it.
  return &s_ChineseWaypoint[index <= T_NAV_EDIT_TYPE_COUNT ? index : T_NAV_EDIT_TYPE_COUNT];
}

void T_NAV_EDIT_vPutChineseWypt(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                                U16 u16WayPointId) {
  if (pAnchor == nullptr) return;
  const U8 i = T_NAV_EDIT_u8GetChineseWyptIndex(u16WayPointId);
  if (i >= T_NAV_EDIT_TYPE_COUNT) {
    pAnchor->x += static_cast<S32>(kNoTypeWidth);
    return;
  }
  G_STRING_vPut(pDest, colorFont, pAnchor, pFont,
                reinterpret_cast<const U8*>(nav_edit::zText(s_ChineseWaypoint[i].sName, nCurrentLanguage())));
}

U32 T_NAV_EDIT_u32GetWidthChineseWypt(const FONT_DEF* pFont, U16 u16WayPointId) {
  const U8 i = T_NAV_EDIT_u8GetChineseWyptIndex(u16WayPointId);
  if (i >= T_NAV_EDIT_TYPE_COUNT) return kNoTypeWidth;
  return nav_edit::u32Width(pFont, nav_edit::zText(s_ChineseWaypoint[i].sName, nCurrentLanguage()));
}

// --- names ----------------------------------------------------------------------------------

U32 T_NAV_EDIT_u32GetWidthWaypointName(const FONT_DEF* pFont, const U8* pString) {
  if (pString == nullptr) return 0;
  if (!typedLanguage() || !U_WSTRING_bIsUnicodeLanguage() || (pString[0] == 0 && pString[1] == 0)) {
    return G_STRING_u32GetWidth(pFont, pString);
  }
  const U16 u16First = firstWide(pString);
  const U32 u32Rest = G_STRING_u32GetWidth(pFont, pString + 2);
  if (u16First >= kFirstType && u16First <= kLastType) {
    return T_NAV_EDIT_u32GetWidthChineseWypt(pFont, u16First) + u32Rest;
  }
  return u32Rest + kNoTypeWidth;
}

namespace {

// A name ready to be put at one anchor or several: its text laid out, and
// the width the right-edge guard takes (in a wide language the width of its
// type alone).
struct NAME_TEXT {
  G_STRING_LAYOUT layout;
  U32 u32Width = 0;
};

void vPrepareName(NAME_TEXT* pName, const FONT_DEF* pFont, const U8* pString) {
  // The caller's buffer may be a stored 12-byte name: a narrow name is
  // widened in a copy, never in place.
  char acName[kNameBytes + 2] = {};
  U_WSTRING_vAscii2Unicode(acName, reinterpret_cast<const char*>(pString), kNameBytes, FALSE);
  if (U_WSTRING_bIsUnicodeLanguage()) {
    const U8* p = reinterpret_cast<const U8*>(acName);
    // Japanese shows names without their type.
    if (nCurrentLanguage() == kJapanese && firstWide(p) >= kFirstEscape && firstWide(p) <= kLastEscape)
      p += 2;
    pName->u32Width = T_NAV_EDIT_u32GetWidthChineseWypt(pFont, firstWide(p));
    G_STRING_vLayout(&pName->layout, pFont, p);
    return;
  }
  char sNarrow[kNarrowBytes + 2] = {};
  U_WSTRING_vUnicode2Ascii(sNarrow, acName, kNarrowBytes, TRUE);
  G_STRING_vLayout(&pName->layout, pFont, reinterpret_cast<const U8*>(sNarrow));
  // The guard measures the whole text; the layout holds its first bytes,
  // which are the whole text of every stored name.
  const char* zString = reinterpret_cast<const char*>(pString);
  pName->u32Width = strnlen(zString, kNarrowBytes + 1) <= kNarrowBytes
                        ? G_STRING_u32LayoutWidth(&pName->layout)
                        : G_STRING_u32GetWidth(pFont, pString);
}

// --- kept names -------------------------------------------------------------------------

// Names laid out once and kept for the next frames: the preview of a full
// store draws some 2,500 names every time it is drawn afresh, and laying a
// name out (its glyphs looked up, kerned and set into one block) cost a
// third of putting it five times. A layout depends on nothing but the
// name's bytes, the font, the language and the text state, so a name
// changed in the store is a new entry and nothing needs forgetting when the
// store changes. One cache per drawing thread, so that no lock is taken on
// the way and no other thread frees a layout being put; at most
// kKeptNameBytes each (a full store's names take about half), the least
// recently used out.
constexpr size_t kKeptNameBytes = size_t{8} << 20;

struct NAME_KEY {
  const FONT_DEF* pFont = nullptr;
  U32 u32Language = 0;
  U32 u32TextState = 0;
  U32 nBytes = 0;                      // the bytes of a that count
  std::array<U8, kNameBytes + 2> a{};  // zero past them
  bool operator==(const NAME_KEY&) const = default;
};

struct KEPT_NAME {
  NAME_KEY key;
  NAME_TEXT text;
  size_t nBytes = 0;  // what it costs, bookkeeping included
};

struct KEPT_NAMES {
  std::list<KEPT_NAME> lru;  // most recently used first
  std::unordered_map<U64, std::list<KEPT_NAME>::iterator> index;
  size_t nBytes = 0;
};

thread_local KEPT_NAMES s_keptNames;
std::atomic<U32> s_u32NamesLaidOut{0};

// The bytes the name is drawn from: in a wide language its widened copy,
// which is all the drawing reads; in a narrow one the name with its end.
// False for a narrow text longer than any name, which is laid out afresh.
bool bNameKey(const FONT_DEF* pFont, const U8* pString, NAME_KEY* pKey) {
  const char* z = reinterpret_cast<const char*>(pString);
  if (U_WSTRING_bIsUnicodeLanguage()) {
    U_WSTRING_vAscii2Unicode(reinterpret_cast<char*>(pKey->a.data()), z, kNameBytes, FALSE);
    pKey->nBytes = static_cast<U32>(pKey->a.size());
  } else {
    const size_t n = strnlen(z, kNameBytes + 1);
    if (n > kNameBytes) return false;
    std::memcpy(pKey->a.data(), z, n);
    pKey->nBytes = static_cast<U32>(n + 1);
  }
  pKey->pFont = pFont;
  pKey->u32Language = nCurrentLanguage();
  pKey->u32TextState = G_TRUETYPE_u32TextState();
  return true;
}

U64 u64Hash(const NAME_KEY& k) {
  U64 h = 1469598103934665603ull;
  auto mix = [&h](U64 v) { h = (h ^ v) * 1099511628211ull; };
  mix(reinterpret_cast<uintptr_t>(k.pFont));
  mix(U64{k.u32Language} << 32 | k.u32TextState);
  for (U32 i = 0; i < k.nBytes; ++i) mix(k.a[i]);
  return h;
}

size_t nLayoutBytes(const G_TRUETYPE_LAYOUT& l) {
  return l.glyphs.capacity() * sizeof(G_TRUETYPE_LAYOUT::PLACED) + l.coverage.capacity() +
         l.strip.capacity() + l.stripRowSpans.capacity() * sizeof(S32);
}

size_t nKeptBytes(const KEPT_NAME& e) {
  size_t n = sizeof(KEPT_NAME) + 64;
  for (const G_TRUETYPE_LAYOUT& l : e.text.layout.aPart) n += nLayoutBytes(l);
  return n;
}

// The name laid out, from the calling thread's kept names when it was laid
// out before.
const NAME_TEXT* pKeptName(const FONT_DEF* pFont, const U8* pString) {
  KEPT_NAMES& k = s_keptNames;
  NAME_KEY key;
  if (!bNameKey(pFont, pString, &key)) {
    thread_local NAME_TEXT s_long;
    vPrepareName(&s_long, pFont, pString);
    s_u32NamesLaidOut.fetch_add(1, std::memory_order_relaxed);
    return &s_long;
  }
  const U64 u64Key = u64Hash(key);
  auto forget = [&k](std::list<KEPT_NAME>::iterator it) {
    k.nBytes -= it->nBytes;
    k.index.erase(u64Hash(it->key));
  };
  if (auto it = k.index.find(u64Key); it != k.index.end()) {
    if (it->second->key == key) {
      k.lru.splice(k.lru.begin(), k.lru, it->second);
      return &k.lru.front().text;
    }
    // Another name of the same hash: it makes room.
    const auto old = it->second;
    forget(old);
    k.lru.erase(old);
  }
  if (k.nBytes >= kKeptNameBytes && !k.lru.empty()) {
    // Full: the least recently used name's entry is laid out anew in place,
    // its buffers reused, so that a store whose names do not all fit costs
    // no more than laying every name out.
    const auto old = std::prev(k.lru.end());
    forget(old);
    k.lru.splice(k.lru.begin(), k.lru, old);
  } else {
    k.lru.emplace_front();
  }
  KEPT_NAME& e = k.lru.front();
  e.key = key;
  vPrepareName(&e.text, pFont, pString);
  for (G_TRUETYPE_LAYOUT& l : e.text.layout.aPart) {
    l.glyphs.shrink_to_fit();
    l.coverage.shrink_to_fit();
  }
  s_u32NamesLaidOut.fetch_add(1, std::memory_order_relaxed);
  e.nBytes = nKeptBytes(e);
  k.index.emplace(u64Key, k.lru.begin());
  k.nBytes += e.nBytes;
  // The newest stays, whatever its size.
  while (k.nBytes > kKeptNameBytes && k.lru.size() > 1) {
    forget(std::prev(k.lru.end()));
    k.lru.pop_back();
  }
  return &e.text;
}

bool bAnchorInClip(const BITMAP* pDest, const POINT& a) {
  return a.x >= pDest->s32ClipLeft && a.x <= pDest->s32ClipRight && a.y >= pDest->s32ClipBottom &&
         a.y <= pDest->s32ClipTop;
}

// Whether the name is put at the anchor (its base 3 pixels above it, where
// the anchor moves): not when the anchor lies outside the clip or the name
// would pass its right edge. Finds the name's layout on first need.
bool bNameGoesAt(const BITMAP* pDest, POINT* pAnchor, const FONT_DEF* pFont, const U8* pString,
                 const NAME_TEXT** ppName) {
  pAnchor->y += 3;
  if (!bAnchorInClip(pDest, *pAnchor)) return false;
  if (*ppName == nullptr) *ppName = pKeptName(pFont, pString);
  return pAnchor->x + static_cast<S64>((*ppName)->u32Width) <= pDest->s32ClipRight;
}

// The anchors of an outlined name's five puts (the four outline colours,
// then the text) and a bit for each put that is made; the name's layout on
// first need.
U32 u32OutlinedPuts(const BITMAP* pDest, const POINT* pAnchor, const FONT_DEF* pFont, const U8* pString,
                    POINT (&aAnchors)[5], const NAME_TEXT** ppName) {
  static constexpr POINT kOffsets[5] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}, {0, 0}};
  U32 u32Puts = 0;
  for (int k = 0; k < 5; ++k) {
    aAnchors[k] = POINT{pAnchor->x + kOffsets[k].x, pAnchor->y + kOffsets[k].y};
    if (bNameGoesAt(pDest, &aAnchors[k], pFont, pString, ppName)) u32Puts |= 1u << k;
  }
  return u32Puts;
}

}  // namespace

void T_NAV_EDIT_vRenderWyptRteTrkName(BITMAP* pDest, COLOR colorFont, POINT* pAnchor, const FONT_DEF* pFont,
                                      const U8* pString) {
  if (pDest == nullptr || pAnchor == nullptr || pString == nullptr) return;
  const NAME_TEXT* pName = nullptr;
  if (bNameGoesAt(pDest, pAnchor, pFont, pString, &pName))
    G_STRING_vPutLayout(pDest, colorFont, pAnchor, &pName->layout);
}

void T_NAV_EDIT_vRenderWyptRteTrkNameOutlined(BITMAP* pDest, COLOR colorFont, COLOR colorOutline,
                                              const POINT* pAnchor, const FONT_DEF* pFont,
                                              const U8* pString) {
  if (pDest == nullptr || pAnchor == nullptr || pString == nullptr) return;
  // One layout for the five puts: the name is walked and its glyphs looked
  // up once, not ten times (each put measured it too).
  const NAME_TEXT* pName = nullptr;
  POINT aAnchors[5];
  const U32 u32Puts = u32OutlinedPuts(pDest, pAnchor, pFont, pString, aAnchors, &pName);
  // The five puts in one pass over the pixels where they can.
  if (u32Puts != 0)
    G_STRING_vPutLayoutOutlined(pDest, &pName->layout, aAnchors, u32Puts, colorOutline, colorFont);
}

void T_NAV_EDIT_vStartNameCover(T_NAV_EDIT_NAME_COVER* pCover, const BITMAP* pDest) {
  if (pCover == nullptr || pDest == nullptr) return;
  pCover->nWide = std::max<S32>(pDest->pixels_wide, 0);
  pCover->nHigh = std::max<S32>(pDest->pixels_high, 0);
  pCover->cells.assign(static_cast<size_t>(pCover->nWide) * static_cast<size_t>(pCover->nHigh), 0);
}

BOOLEAN T_NAV_EDIT_bOutlinedNameHidden(T_NAV_EDIT_NAME_COVER* pCover, const BITMAP* pDest,
                                       const POINT* pAnchor, const FONT_DEF* pFont, const U8* pString) {
  if (pCover == nullptr || pDest == nullptr || pAnchor == nullptr || pString == nullptr) return FALSE;
  if (pCover->nWide != pDest->pixels_wide || pCover->nHigh != pDest->pixels_high) return FALSE;
  // The puts as the outlined name makes them (each anchor inside the clip),
  // of them the ones whose anchor lies in the bitmap's columns.
  const NAME_TEXT* pName = nullptr;
  POINT aAnchors[5];
  U32 u32Puts = u32OutlinedPuts(pDest, pAnchor, pFont, pString, aAnchors, &pName);
  for (int k = 0; k < 5; ++k) {
    if (aAnchors[k].x >= pDest->pixels_wide) u32Puts &= ~(1u << k);
  }
  if (u32Puts == 0) return TRUE;
  const G_TRUETYPE_LAYOUT& l = pName->layout.aPart[0];
  // A put that went glyph by glyph could stop early, and one with missing
  // glyphs counts them: such names are drawn.
  if (pName->layout.nParts != 1 || !l.bStrip || l.missing != 0) return FALSE;
  for (int k = 0; k < 5; ++k) {
    if ((u32Puts >> k & 1) != 0 && !G_TRUETYPE_M_bPutsBlock(pDest, &l, &aAnchors[k])) return FALSE;
  }
  // Every put's rows lie inside the bitmap: each row of each put, its
  // inked cells within the bitmap's columns, and the cover's cells under
  // them (a put blends the row's cell c into the pixel at xBlock + c).
  struct SPAN {
    const U8* pRow;  // the block's row
    U8* pCells;      // the cover's cells, indexed as the row
    S64 cFrom, cTo;  // the cells blended
  };
  auto forEachSpan = [&](auto&& fn) {
    for (int k = 0; k < 5; ++k) {
      if ((u32Puts >> k & 1) == 0) continue;
      const S64 xBlock = S64{aAnchors[k].x} + l.stripX, yBlock = S64{aAnchors[k].y} + l.stripBottom;
      for (S32 r = 0; r < l.stripHeight; ++r) {
        S32 first = 0, end = 0;
        const U8* pRow = G_TRUETYPE_M_pBlockRow(&l, r, &first, &end);
        const S64 cFrom = std::max<S64>(first, -xBlock);
        const S64 cTo = std::min<S64>(end, S64{pCover->nWide} - xBlock);
        if (cFrom >= cTo) continue;
        U8* pCells = pCover->cells.data() + (yBlock + r) * S64{pCover->nWide} + xBlock;
        if (!fn(SPAN{pRow, pCells, cFrom, cTo})) return false;
      }
    }
    return true;
  };
  // Hidden when every pixel a put blends with some coverage is set later.
  if (forEachSpan([](const SPAN& s) {
        const U8* pInk = s.pRow + s.cFrom;
        const U8* pSet = s.pCells + s.cFrom;
        const size_t n = static_cast<size_t>(s.cTo - s.cFrom);
        unsigned uOpen = 0;
        for (size_t i = 0; i < n; ++i) uOpen |= unsigned(pInk[i] != 0) & unsigned(pSet[i] == 0);
        return uOpen == 0;
      })) {
    return TRUE;
  }
  // A pixel a put blends with all of its coverage takes the put's colour
  // whatever it held, and every later put of the five blends from that
  // colour: the name sets it.
  forEachSpan([](const SPAN& s) {
    const U8* pInk = s.pRow + s.cFrom;
    U8* pSet = s.pCells + s.cFrom;
    const size_t n = static_cast<size_t>(s.cTo - s.cFrom);
    for (size_t i = 0; i < n; ++i) pSet[i] |= U8(pInk[i] == 255);
    return true;
  });
  return FALSE;
}

void T_NAV_EDIT_vNamesKeptForTest(U32* pu32LaidOut, U32* pu32Bytes) {
  if (pu32LaidOut != nullptr) *pu32LaidOut = s_u32NamesLaidOut.load(std::memory_order_relaxed);
  if (pu32Bytes != nullptr) *pu32Bytes = static_cast<U32>(s_keptNames.nBytes);
}

U32 T_NAV_EDIT_u32KeptNameBytesLimitForTest(void) { return static_cast<U32>(kKeptNameBytes); }

// --- compares -------------------------------------------------------------------------------

S32 T_NAV_EDIT_s32StrcmpIgnoreCase(const char* s1, const char* s2) {
  return T_NAV_EDIT_s32StrncmpIgnoreCase(s1, s2, 0xFFFFFFFFu);
}

S32 T_NAV_EDIT_s32StrncmpIgnoreCase(const char* s1, const char* s2, U32 u32Length) {
  if (s1 == nullptr) s1 = "";
  if (s2 == nullptr) s2 = "";
  const U32 n = u32Length == 0 ? 1 : u32Length;
  for (U32 i = 0; i < n; ++i) {
    const U8 a = fold(s1[i]);
    const U8 b = fold(s2[i]);
    if (a > b) return 1;
    if (a < b) return -1;
    if (a == 0) return 0;
  }
  return 0;
}
