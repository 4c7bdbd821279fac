// The two selection lists of the edit frame: pick a waypoint (its slot goes
// to the caller) or a waypoint or route (its point entry goes to the
// caller), in an order the user changes on the list's sort row and that
// "SNWS" keeps; and the point-action popup over the point list, which
// nothing in the system opens.
//
// The sorted lists are filled once per set-up or order change; a drawing
// reads only the rows on screen and the highlighted entry.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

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
#include "manager/t_nav_edit.h"
#include "manager/t_nav_edit_priv.h"
#include "nav/datum.h"
#include "nav/navmath.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_twr.h"
#include "ui/t_menu.h"
#include "ui/u_menu.h"

namespace {

using nav_edit::AFTER;
using nav_edit::colour;

// --- layout -------------------------------------------------------------------------

constexpr S32 kScreenWidth = 800;
// The frame's top edge; drawFrame gives the outer box a height of kTop - B + 1, so a bottom of 185
// makes it 295 pixels tall. The y axis grows upward, with the title strip near 441 and the rows
// below it.
constexpr S32 kTop = 479;
// With the sort row on screen (nTop == -1) only five entries fit below it, at indexes 0 to 4. Once
// scrolled, six entries fit, from nTop to nTop + 5.
constexpr S32 kRows = 6;  // rows on screen, the sort row among them
constexpr S32 kRowHeight = 40;
// Without arrows the list is never scrolled and has at most five entries, so the last row's bottom
// at 186 sits just above this edge.
constexpr S32 kBottomPlain = 185;  // box bottom without scroll arrows
// With the sort row shown, the fifth entry's row ends at 186, which leaves about 24 pixels for the
// arrow footer above this edge.
constexpr S32 kBottomAtTop = 161;  // with arrows, the sort row shown
// Scrolled rows run from 400 down to a last bottom of 200, so this edge leaves the same footer
// room under them.
constexpr S32 kBottomScrolled = 175;
constexpr U32 kMinWaypointBox = 268;
constexpr U32 kPointBox = 267;
constexpr U32 kDetailHeight = 136;
constexpr U32 kSortRowHeight = 54;
constexpr U32 kSelectorHeight = 29;
constexpr U32 kSelectorMin = 120;
constexpr U32 kSelectorArrows = 64;
constexpr U32 kPopupHeight = 82;
constexpr U32 kMaxPoints = 3100;  // what the store may list: every slot and every route
constexpr U32 kMaxSlots = 3000;
constexpr U32 kNameBytes = 96;  // a row's text, widened, with a suffix

// --- the records ------------------------------------------------------------------------

U16 s_au16SortedIndexes[kMaxSlots];
// The store lists up to 3000 waypoints and the routes besides: room for
// all of them.
std::array<ST_POINT_TYPE_INDEX, kMaxPoints> s_aRerservedBuffer2{};

// The waypoint list's state. Each sort row step and each set-up refill the shared array this
// points at, and every drawing reads only the rows on screen and the highlighted entry from it.
struct WPT_SEL {
  S32 nPosition = -1;  // -1 the sort row
  // -1 means the sort row is on screen; otherwise it is the index of the first entry shown.
  S32 nTop = -1;
  U16* au16SortedIndexes = s_au16SortedIndexes;
  U32 nCount = 0;
  NAV_WPT_SORT_ORDER eSortBy = NAV_WPT_SORT_BY_NAME;
  U32 eSortByLakeList = 0;
  // Read from DBID_SIPF at set-up and used only to format the detail box's position.
  NAV_FORMAT_ENUM ePosFormat = F_DD_MM_MMM;
  U32 nLang = 0;
  T_NAV_EDIT_SELECT_WAYPOINT_FN pSelect = nullptr;
  LANGUAGE_TEXT pConfirmation = nullptr;
  // Copied from the set-up's argument so that a sort row refill lists the same entries the set-up
  // did.
  BOOLEAN bNetworked = TRUE;  // the set-up's flag, for the refills
};

// The point list's state, laid out like WPT_SEL, but its entries are point entries of waypoints
// and routes in the shared point buffer.
struct TWR_SEL {
  S32 nPosition = -1;
  S32 nTop = -1;
  ST_POINT_TYPE_INDEX* atSortedList = s_aRerservedBuffer2.data();
  U32 nCount = 0;
  NAV_WPT_SORT_ORDER eSortBy = NAV_WPT_SORT_BY_NAME;
  U32 eSortByLakeList = 0;
  NAV_FORMAT_ENUM ePosFormat = F_DD_MM_MMM;
  U32 nLang = 0;
  T_NAV_EDIT_SELECT_POINT_FN pSelect = nullptr;
  LANGUAGE_TEXT pConfirmation = nullptr;
  BOOLEAN bAllowFlyoutPositionMenu = FALSE;
  BOOLEAN bNetworked = TRUE;
};

// The popup's highlight. Position 0 is the upper action, and nTop is the lowest position NORTH may
// reach. drawPointAction sets nCount to 2 whenever it draws.
struct TWR_ACTION {
  S32 nPosition = 0;
  S32 nTop = 0;
  U32 nCount = 3;
  T_NAV_EDIT_POINT_ACTION_FN pSelect = nullptr;
  U32 nLang = 0;
  LANGUAGE_TEXT pConfirmation = nullptr;
};

// All guarded by RES_NAV_EDIT.
WPT_SEL s_WptSel;
// Each list keeps its own record, but both records point into the two shared static buffers.
TWR_SEL s_TwrPointSel;
TWR_ACTION s_TwrPointSelAction;
// The last drawing's box, for the popup and for tests.
struct LAID {
  U32 u32Width = 0;
  S32 s32Left = 0;
  S32 s32Bottom = 0;
};
// Written by each render before the frame is drawn. drawPointAction reads s_twrLaid to put the
// popup against the point list's right edge, so it must run after the point list is laid out in
// the same drawing.
LAID s_wptLaid, s_twrLaid;

// What a confirmation's answer hands over: taken when the box is queued,
// read by the answer in the message-box task, which does not take
// RES_NAV_EDIT.
std::atomic<T_NAV_EDIT_SELECT_WAYPOINT_FN> s_pfnAnswerWaypoint{nullptr};
std::atomic<U32> s_u32AnswerSlot{0};
std::atomic<T_NAV_EDIT_SELECT_POINT_FN> s_pfnAnswerPoint{nullptr};
std::atomic<T_NAV_EDIT_POINT_ACTION_FN> s_pfnAnswerAction{nullptr};
// Holds a whole point entry packed by pack(), so that one atomic store hands it to the answer
// task.
std::atomic<U64> s_u64AnswerPoint{0};
std::atomic<U32> s_u32AnswerAction{0};

// Packs the fields into fixed bit ranges: nIndex in bits 0-15, nReserved in 16-31, nRouteStartEnd
// in 32-39, nPathelStartEnd in 40-47 and nType in 48-55. unpack() reads the same ranges back.
U64 pack(const ST_POINT_TYPE_INDEX& p) {
  return U64{p.nIndex} | U64{p.nReserved} << 16 | U64{p.nRouteStartEnd} << 32 | U64{p.nPathelStartEnd} << 40 |
         U64{p.nType} << 48;
}
ST_POINT_TYPE_INDEX unpack(U64 u) {
  ST_POINT_TYPE_INDEX p{};
  p.nIndex = static_cast<U16>(u);
  p.nReserved = static_cast<U16>(u >> 16);
  p.nRouteStartEnd = static_cast<U8>(u >> 32);
  p.nPathelStartEnd = static_cast<U8>(u >> 40);
  p.nType = static_cast<U8>(u >> 48);
  return p;
}

// --- the sort row's choices -------------------------------------------------------------

constexpr U32 kOrders = 7;
// Indexed by the order value, so aSortByChoices[eSortBy] is the text of the current order. The
// values table maps each choice to its own index.
const LANGUAGE_TEXT aSortByChoices[kOrders] = {Name,           Time,        Distance,    Sort_Waypoints,
                                               Sort_Staymarks, Sort_Routes, Sort_Pathels};
constexpr U32 aSortByValues[kOrders] = {0, 1, 2, 3, 4, 5, 6};
// The waypoint sort row's selector offers only the first three choices, name, time and distance.
// The point list's selector offers the first six.
constexpr U32 kWaypointOrders = 3;
constexpr U32 kPointOrders = 6;

// --- titles -------------------------------------------------------------------------------

struct HEADER {
  LANGUAGE_TEXT pTitle;
  LANGUAGE_TEXT pWaypointList;  // null: unchanged
  LANGUAGE_TEXT pPointList;
};
// Maps a set-up's title to the header each list shows. A null entry keeps the title itself: for
// example, Select_Point_To_Go_To on the waypoint list shows the title unchanged.
const HEADER s_aHeaders[] = {
    {Select_Waypoint_To_Move_Cursor_To, Cursor_To, nullptr},
    {Select_Point_To_Move_Cursor_To, nullptr, Cursor_To},
    {Select_Waypoint_to_Go_To, GoTo_, GoTo_},
    {Select_Point_To_Go_To, nullptr, GoTo_},
    {Select_Waypoint_to_Target, Target, Target},
};
// A title that is not in the table is returned unchanged for either list.
LANGUAGE_TEXT header(LANGUAGE_TEXT pTitle, bool bPoint) {
  for (const HEADER& h : s_aHeaders) {
    if (h.pTitle != pTitle) continue;
    const LANGUAGE_TEXT p = bPoint ? h.pPointList : h.pWaypointList;
    return p != nullptr ? p : pTitle;
  }
  return pTitle;
}

// --- settings ------------------------------------------------------------------------------

U32 fetchU32(FOURCHARID id, U32 uDefault) {
  U32 u = uDefault;
  if (!H_DATABASE_bFetchU32(id, &u, nullptr, nullptr)) return uDefault;
  return u;
}

// --- filling --------------------------------------------------------------------------------

void fillWaypoints(NAV_WPT_SORT_ORDER eOrder, U32* pnCount) {
  // The set-up must set s_WptSel.bNetworked before calling this, because the flag is read from the
  // record.
  T_NAV_vGetSortedWaypoints(eOrder, pnCount, s_au16SortedIndexes, TRUE, s_WptSel.bNetworked);
}
void fillPoints(NAV_WPT_SORT_ORDER eOrder, U32* pnCount) {
  T_NAV_vGetSortedPointsList(eOrder, pnCount, s_aRerservedBuffer2.data(), TRUE, s_TwrPointSel.bNetworked,
                             FALSE, FALSE);
}

// --- row texts (under RES_NAV_DATA) -------------------------------------------------------

// A stored waypoint's name for a row: copied out of its 12-byte field,
// widened in the copy in a wide language (never in the store).
void waypointName(U16 u16Slot, char* pOut, U32 u32Size) {
  std::memset(pOut, 0, u32Size);
  if (u16Slot >= kMaxSlots) return;
  char acField[sizeof WAYPOINT{}.sName + 2] = {};
  std::memcpy(acField, T_NAV_TWR_pWaypointArray()[u16Slot].sName, sizeof WAYPOINT{}.sName);
  // Two bytes are held back from the output so that a wide terminator always fits.
  U_WSTRING_vAscii2Unicode(pOut, acField, u32Size - 2, FALSE);
}
void pointName(const ST_POINT_TYPE_INDEX& e, char* pOut, U32 u32Size) {
  char acRaw[kNameBytes] = {};
  // The raw name is limited to half the raw buffer's bytes, and the widened copy below is bounded
  // by u32Size - 2.
  T_NAV_vGetTwrPointName(&e, acRaw, static_cast<int>(sizeof acRaw / 2), TRUE);
  std::memset(pOut, 0, u32Size);
  U_WSTRING_vAscii2Unicode(pOut, acRaw, u32Size - 2, FALSE);
}

// --- drawing ---------------------------------------------------------------------------------

bool arrows(S32 nTop, U32 nCount) {
  // True when the list is scrolled off the sort row, or when entries lie past the window. With
  // nTop -1 and 5 entries, -1 + 6 is not below 5, so there are no arrows; a sixth entry turns them
  // on. The S64 casts keep the sum from overflowing.
  return nTop != -1 || static_cast<S64>(nTop) + kRows < static_cast<S64>(nCount);
}

S32 bottomEdge(S32 nTop, U32 nCount) {
  if (!arrows(nTop, nCount)) return kBottomPlain;
  return nTop == -1 ? kBottomAtTop : kBottomScrolled;
}

// The bottom of the row of entry i on screen.
S32 rowBottom(S32 nTop, S32 i) {
  // With the sort row shown it takes the band above 346, so entry 0 ends at 346 and entry 4 at
  // 186. Once scrolled, entry nTop ends at 400 and each later entry 40 pixels lower.
  if (nTop == -1) return 346 - kRowHeight * i;
  return 400 - kRowHeight * (i - nTop);
}

void hline(BITMAP* b, U32 u32Slot, S32 x0, S32 x1, S32 y) {
  const POINT a{x0, y};
  const POINT e{x1, y};
  G_LINE_vDraw(b, colour(u32Slot), &a, &e);
}

void boldFrame(BITMAP* b, S32 x, S32 y, U32 w, U32 h) {
  T_NAV_EDIT_vDrawBoldBox(b, colour(241), POINT{x, y}, w, h, 3);
}

struct LIST_SHAPE {
  S32 nPosition, nTop;
  U32 nCount;
  U32 eSortBy;
  U32 nOffered;
  U32 nLang;
  LANGUAGE_TEXT pHeader;
};

// The frame, title, sort row, row lines, highlight and arrows: everything
// but the rows' names and the detail box.
void drawFrame(BITMAP* b, const LIST_SHAPE& s, S32 x0, U32 W, S32 B) {
  // xr is the frame's right-most column, so all lines inside run from x0 + 1 to xr - 1.
  const S32 xr = x0 + static_cast<S32>(W) - 1;
  const POINT frame{x0, B};
  G_BOX_vDraw(b, colour(32), &frame, W, static_cast<U32>(kTop - B + 1));
  const POINT body{x0 + 1, B + 1};
  // The body fill stops at 439, under the title strip's two divider lines.
  G_BOX_vDrawFilled(b, colour(238), &body, W - 2, static_cast<U32>(439 - B));
  // Title strip.
  const POINT strip{x0 + 1, 441};
  G_BOX_vDrawFilled(b, colour(239), &strip, W - 2, 38);
  hline(b, 32, x0 + 1, xr - 1, 440);
  hline(b, 236, x0 + 1, xr - 1, 439);
  G_BOX_vDraw(b, colour(236), &strip, W - 2, 38);
  const POINT strip2{x0 + 2, 441};
  G_BOX_vDraw(b, colour(239), &strip2, W - 3, 37);
  nav_edit::vText(b, colour(35), x0 + 11, 452, nav_edit::pBold17(), nav_edit::zText(s.pHeader, s.nLang));
  // Sort row.
  if (s.nTop == -1) {
    nav_edit::vText(b, colour(35), x0 + 11, 418, nav_edit::pRegular17(), nav_edit::zText(Sort_By, s.nLang));
    if (s.nPosition == -1) {
      // The selector is as wide as its widest offered choice text, at least 120, plus 64 for its
      // arrows. It is centred in the box at y 390 and framed in bold as the highlighted row.
      U32 u32Widest = kSelectorMin;
      for (U32 i = 0; i < s.nOffered; ++i) {
        u32Widest = std::max(u32Widest, nav_edit::u32Width(nav_edit::pRegular17(),
                                                           nav_edit::zText(aSortByChoices[i], s.nLang)));
      }
      const U32 S = u32Widest + kSelectorArrows;
      const M_SELECTION_BOX_PARAMETERS params{
          0, aSortByChoices, nullptr, aSortByValues, static_cast<U8>(s.eSortBy), s.nOffered};
      U_MENU_vDrawControlSelectionBox(b, POINT{x0 + (static_cast<S32>(W) - static_cast<S32>(S)) / 2, 390},
                                      static_cast<U8>(s.eSortBy), &params, S, kSelectorHeight, colour(35));
      boldFrame(b, x0 + 1, 387, W - 2, kSortRowHeight);
    } else if (s.eSortBy < kOrders) {
      const char* z = nav_edit::zText(aSortByChoices[s.eSortBy], s.nLang);
      const S32 w = static_cast<S32>(nav_edit::u32Width(nav_edit::pBold17(), z));
      nav_edit::vText(b, colour(35), xr - 11 - w + 1, 393, nav_edit::pBold17(), z);
    }
    hline(b, 32, x0 + 1, xr - 1, 386);
  }
  // Row lines and the highlight.
  const S32 nFirst = std::max(s.nTop, 0);
  // With nTop -1 and 3 entries, rows 0 to min(4, 2) are drawn. With no entries nLast is -1 and no
  // row is drawn.
  const S32 nLast = std::min<S64>(static_cast<S64>(s.nTop) + kRows - 1, static_cast<S64>(s.nCount) - 1);
  for (S32 i = nFirst; i <= nLast; ++i) {
    const S32 y = rowBottom(s.nTop, i);
    hline(b, 236, x0 + 11, xr - 11, y);
    // The highlighted row gets the action arrow at its right edge, vertically centred, and a bold
    // frame.
    if (i == s.nPosition) {
      const ICON* pArrow = &CV_Tarsel_Action_Arrow;
      const POINT at{xr + 1 - static_cast<S32>(G_ICON_u32GetWidth(pArrow)) - 4,
                     y + (kRowHeight - static_cast<S32>(G_ICON_u32GetHeight(pArrow))) / 2 - 1};
      G_ICON_vPut(b, pArrow, &at);
      boldFrame(b, x0 + 1, y, W - 2, kRowHeight);
    }
  }
  // Scroll arrows and the bottom line.
  hline(b, 239, x0 + 1, xr - 1, B + 1);
  if (arrows(s.nTop, s.nCount)) {
    // The icon shows which way the list can still scroll: up once the sort row is off screen, down
    // while entries lie below the window, both when both hold.
    const bool bAbove = s.nTop != -1;
    const bool bBelow = static_cast<S64>(s.nTop) + kRows < static_cast<S64>(s.nCount);
    const ICON* pIcon = bAbove && bBelow ? &CV_Tarsel_Footer_Both
                        : bAbove         ? &CV_Tarsel_Footer_Up
                                         : &CV_Tarsel_Footer_Down;
    const POINT at{x0 + (static_cast<S32>(W) - static_cast<S32>(G_ICON_u32GetWidth(pIcon))) / 2,
                   B + 1 + (24 - static_cast<S32>(G_ICON_u32GetHeight(pIcon))) / 2};
    G_ICON_vPut(b, pIcon, &at);
  }
}

// Appends a narrow text to a text in the current string form.
void append(char* z, U32 u32Size, const char* zNarrow) {
  // In a wide language nothing is written when the text already fills the buffer to within two
  // bytes, which keeps room for the wide terminator. The narrow form is bounded by strncat to the
  // bytes left.
  if (U_WSTRING_bIsUnicodeLanguage()) {
    const U32 u32Used = U_WSTRING_u32w_strlen(z, TRUE);
    if (u32Used + 2 >= u32Size) return;
    U_WSTRING_vAscii2Unicode(z + u32Used, zNarrow, u32Size - u32Used - 2, TRUE);
  } else {
    std::strncat(z, zNarrow, u32Size - std::strlen(z) - 1);
  }
}
// Like append, except that the added text is already in the current string form, so it is copied
// rather than widened.
void appendText(char* z, U32 u32Size, const char* zText) {
  if (U_WSTRING_bIsUnicodeLanguage()) {
    const U32 u32Used = U_WSTRING_u32w_strlen(z, TRUE);
    if (u32Used + 2 >= u32Size) return;
    U_WSTRING_vw_strncpy(z + u32Used, zText, u32Size - u32Used - 2, TRUE);
  } else {
    std::strncat(z, zText, u32Size - std::strlen(z) - 1);
  }
}

// The detail box of the highlighted entry: its position and creation time.
void drawDetail(BITMAP* b, S32 x0, U32 W, S32 B, U32 u32Time, POINT pt, NAV_FORMAT_ENUM eFormat, U32 nLang) {
  // The detail box hangs below the list: its top row is B and it reaches down 136 pixels. Each
  // outline steps in one pixel and shrinks by two, leaving the fill inside the third outline.
  POINT at{x0, B - static_cast<S32>(kDetailHeight) + 1};
  U32 w = W;
  U32 h = kDetailHeight;
  for (U32 u32Slot : {32u, 236u, 239u}) {
    G_BOX_vDraw(b, colour(u32Slot), &at, w, h);
    ++at.x;
    ++at.y;
    w -= 2;
    h -= 2;
  }
  G_BOX_vDrawFilled(b, colour(239), &at, w, h);

  tag_position pos{};
  // The stored point is turned from metres into WGS84 degrees. It is converted to the datum in
  // DBID_SDTM only when that setting can be fetched, so a failed fetch leaves the WGS84 values.
  nv_MeterToDegr(&pt, &pos);
  U32 u32Datum = 0;
  if (H_DATABASE_bFetchU32(DBID_SDTM, &u32Datum, nullptr, nullptr)) {
    double dLat = pos.lat;
    double dLon = pos.lon;
    WGS84_2_Datum(pos.lat, pos.lon, &dLat, &dLon, static_cast<DATUM_PLANE>(u32Datum));
    pos.lat = dLat;
    pos.lon = dLon;
  }
  char acLat[80] = {};
  char acLon[80] = {};
  U_NAV_vFormatPosition(D_POSITION_LAT, pos.lat, acLat, eFormat, nLang, IPS_SPACE);
  U_NAV_vFormatPosition(D_POSITION_LON, pos.lon, acLon, eFormat, nLang, IPS_SPACE);
  const FONT_DEF* pFont = nav_edit::pRegular17();
  nav_edit::vText(b, colour(35), x0 + 11, B - 28, pFont, acLat);
  nav_edit::vText(b, colour(35), x0 + 11, B - 60, pFont, acLon);

  // "Created: time " with the date under it; without the seconds when the
  // two do not fit the box side by side.
  auto line = [&](BOOLEAN bSeconds, char* pLine, U32 u32Size, char* pDate) {
    char acTime[96] = {};
    T_INFO_vFormatTime(static_cast<time_t>(u32Time), bSeconds, TRUE, acTime, pDate, nullptr);
    std::memset(pLine, 0, u32Size);
    appendText(pLine, u32Size, nav_edit::zText(Created, nLang));
    append(pLine, u32Size, U_WSTRING_bIsUnicodeLanguage() ? ":" : ": ");
    appendText(pLine, u32Size, acTime);
    if (bSeconds) append(pLine, u32Size, " ");
  };
  char acLine[192];
  char acDate[96] = {};
  line(TRUE, acLine, sizeof acLine, acDate);
  // With a box 268 wide, the time line and the date must fit in 236 pixels together. If they do
  // not, both are formatted again without seconds, and acDate is rewritten too.
  if (static_cast<S64>(nav_edit::u32Width(pFont, acLine)) + nav_edit::u32Width(pFont, acDate) >
      static_cast<S64>(W) - 32) {
    line(FALSE, acLine, sizeof acLine, acDate);
  }
  nav_edit::vText(b, colour(35), x0 + 11, B - 92, pFont, acLine);
  nav_edit::vText(b, colour(35), x0 + 11, B - 124, pFont, acDate);
}

// --- the point-action popup ---------------------------------------------------------------

void drawPointAction(BITMAP* b) {
  // The popup covers the screen's mask and lists two actions. Its width is still measured over
  // three texts, plus room for the arrow, and is at least the menu minimum.
  T_MENU_vDrawMaskBackground(b);
  TWR_ACTION& a = s_TwrPointSelAction;
  a.nCount = 2;
  const S32 x = s_twrLaid.s32Left + static_cast<S32>(s_twrLaid.u32Width);
  const TWR_SEL& s = s_TwrPointSel;
  // yRow is the highlighted row's bottom, or 387 on the sort row. The popup's top is then aligned
  // with that row's top, so an 82-pixel popup starts 42 pixels below the row's bottom.
  const S32 yRow = s.nPosition >= 0 ? rowBottom(s.nTop, s.nPosition) : 387;
  const S32 y = yRow + kRowHeight - static_cast<S32>(kPopupHeight);
  const U32 nLang = s.nLang;
  U32 w = std::max({nav_edit::u32Width(nav_edit::pRegular17(), nav_edit::zText(GoTo_Position, nLang)),
                    nav_edit::u32Width(nav_edit::pRegular17(), nav_edit::zText(Circle, nLang)),
                    nav_edit::u32Width(nav_edit::pRegular17(), nav_edit::zText(Staymark, nLang))}) +
          22 + G_ICON_u32GetWidth(&CV_Tarsel_Action_Arrow);
  w = std::max(w, T_MENU_u32GetMinMenuWidth());
  // A popup that would pass the clip edge is narrowed to end at it, but never below 4 pixels.
  if (x + static_cast<S64>(w) - 1 > b->s32ClipRight)
    w = static_cast<U32>(std::max(b->s32ClipRight - x + 1, 4));
  const POINT box{x, y};
  G_BOX_vDraw(b, colour(32), &box, w, kPopupHeight);
  const POINT inside{x + 1, y + 1};
  G_BOX_vDrawFilled(b, colour(238), &inside, w - 2, kPopupHeight - 2);
  const LANGUAGE_TEXT aActions[2] = {GoTo_Position, Staymark};
  for (S32 i = 0; i < 2; ++i) {
    // Action 0 sits in the upper 40-pixel row (bottom y + 41) and action 1 in the lower (bottom y
    // + 1). Only the upper row gets a divider line when it is not highlighted.
    const S32 yBottom = y + 1 + (1 - i) * 40;
    nav_edit::vText(b, colour(35), x + 11, yBottom + 13, nav_edit::pRegular17(),
                    nav_edit::zText(aActions[i], nLang));
    if (i == a.nPosition) {
      const ICON* pArrow = &CV_Tarsel_Action_Arrow;
      const POINT at{x + static_cast<S32>(w) - static_cast<S32>(G_ICON_u32GetWidth(pArrow)) - 4,
                     yBottom + (kRowHeight - static_cast<S32>(G_ICON_u32GetHeight(pArrow))) / 2 - 1};
      G_ICON_vPut(b, pArrow, &at);
      boldFrame(b, x + 1, yBottom, w - 2, kRowHeight);
    } else if (i == 0) {
      hline(b, 236, x + 11, x + static_cast<S32>(w) - 12, yBottom);
    }
  }
}

// --- keys ------------------------------------------------------------------------------------

// The new order of the waypoint list for RIGHT or LEFT, or -1 (refused).
S32 nextWaypointOrder(U32 eOrder, bool bRight) {
  if (bRight) {
    if (eOrder == NAV_WPT_SORT_BY_DISTANCE) return -1;
    return eOrder == NAV_WPT_SORT_BY_TIME ? NAV_WPT_SORT_BY_DISTANCE : NAV_WPT_SORT_BY_TIME;
  }
  if (eOrder == NAV_WPT_SORT_BY_NAME) return -1;
  return eOrder == NAV_WPT_SORT_BY_TIME ? NAV_WPT_SORT_BY_NAME : NAV_WPT_SORT_BY_TIME;
}
// The point list offers orders 0-5; a stored 6 steps left to 5 and is
// refused to the right (there is no 7th choice).
S32 nextPointOrder(U32 eOrder, bool bRight) {
  // For example, 5 to the right is refused, and 6 to the left gives 5.
  if (bRight) return eOrder >= NAV_WPT_SORT_BY_ROUTES ? -1 : static_cast<S32>(eOrder + 1);
  return eOrder == NAV_WPT_SORT_BY_NAME ? -1 : static_cast<S32>(eOrder - 1);
}

// What the keys both lists share did with a key.
enum class SORTED_KEY { TAKEN, NOT_TAKEN, ROW_CHOSEN };

// The keys both lists share: EXIT closes, the pad moves the highlight,
// LEFT and RIGHT on the sort row step the order ("SNWS") and refill the
// list, LEFT on a row is a bad click. ROW_CHOSEN: RIGHT on a row.
template <typename SEL>
SORTED_KEY eSortedListKey(SEL& s, const MSG_KEY_CHANGE* pKey, S32 (*pfnNextOrder)(U32, bool),
                          void (*pfnFill)(NAV_WPT_SORT_ORDER, U32*)) {
  // eListKey handles the keys and closing that are not pad moves. Only a pad key reaches the code
  // below.
  switch (nav_edit::eListKey(pKey)) {
    case nav_edit::LIST_KEY::CLOSED:
      return SORTED_KEY::TAKEN;
    case nav_edit::LIST_KEY::NOT_TAKEN:
      return SORTED_KEY::NOT_TAKEN;
    case nav_edit::LIST_KEY::PAD:
      break;
  }
  if (pKey->cursor == CURSOR_NORTH || pKey->cursor == CURSOR_SOUTH) {
    // The highlight moves between -1 (the sort row) and nCount - 1 in a window of kRows, scrolling
    // nTop with it.
    nav_edit::bListStep(&s.nPosition, &s.nTop, -1, s.nCount, kRows, pKey->cursor == CURSOR_NORTH, pKey);
    return SORTED_KEY::TAKEN;
  }
  const bool bRight = pKey->cursor == CURSOR_EAST;
  // The diagonal and other pad directions are taken without any effect.
  if (!bRight && pKey->cursor != CURSOR_WEST) return SORTED_KEY::TAKEN;
  if (s.nPosition == -1) {
    const S32 nOrder = pfnNextOrder(s.eSortBy, bRight);
    if (nOrder < 0) {
      nav_edit::vBad();
      return SORTED_KEY::TAKEN;
    }
    // The new order is stored before the refill. Both set-ups read DBID_SNWS, so the next list of
    // either kind opens in it.
    H_DATABASE_bUpdateValueU32(DBID_SNWS, static_cast<U32>(nOrder), P_NORMAL);
    s.eSortBy = static_cast<NAV_WPT_SORT_ORDER>(nOrder);
    // The refill can change the count, which may become zero, so the highlight and window go back
    // to the sort row.
    pfnFill(s.eSortBy, &s.nCount);
    s.nPosition = -1;
    s.nTop = -1;
    nav_edit::vGood();
    return SORTED_KEY::TAKEN;
  }
  // LEFT on an entry, or a position past the list, is refused. A ROW_CHOSEN result therefore
  // always has 0 <= nPosition < nCount.
  if (!bRight || static_cast<U32>(s.nPosition) >= s.nCount) {
    nav_edit::vBad();
    return SORTED_KEY::TAKEN;
  }
  return SORTED_KEY::ROW_CHOSEN;
}

}  // namespace

// --- set-ups ---------------------------------------------------------------------------------

BOOLEAN T_NAV_EDIT_bSelectWaypointSetup(T_NAV_EDIT_SELECT_WAYPOINT_FN pfnSelect, LANGUAGE_TEXT pConfirm,
                                        LANGUAGE_TEXT pTitle, BOOLEAN bShowNetworked) {
  // The language is read once outside the lock and kept in the record for every later drawing.
  const U32 nLang = nCurrentLanguage();
  {
    L_MUTEX_Guard guard(RES_NAV_EDIT);
    // A stored order past waypoints (3) opens as 3. nextWaypointOrder then steps from it to time
    // in either direction.
    U32 eOrder = std::min<U32>(fetchU32(DBID_SNWS, NAV_WPT_SORT_BY_NAME), NAV_WPT_SORT_BY_WAYPOINTS);
    s_WptSel.bNetworked = bShowNetworked;
    U32 nCount = 0;
    fillWaypoints(static_cast<NAV_WPT_SORT_ORDER>(eOrder), &nCount);
    // An open list's record stays as it was when there is nothing to list.
    if (nCount == 0) return FALSE;
    WPT_SEL& s = s_WptSel;
    s.nCount = nCount;
    s.eSortBy = static_cast<NAV_WPT_SORT_ORDER>(eOrder);
    s.nPosition = -1;
    s.nTop = -1;
    s.ePosFormat = static_cast<NAV_FORMAT_ENUM>(fetchU32(DBID_SIPF, F_DD_MM_MMM));
    s.pSelect = pfnSelect;
    s.pConfirmation = pConfirm;
    s.nLang = nLang;
    nav_edit::vOpen(NAV_EDIT_SELECT_WAYPOINT, pTitle);
  }
  // The note is made after the lock is released, with the title text in the set-up's language.
  nav_edit::vNoteSelectWaypoint(pfnSelect, nav_edit::zText(pTitle, nLang));
  return TRUE;
}

// The fifth argument is ignored. Unlike the waypoint set-up, this one opens the list even when it
// has no entries and only returns FALSE.
BOOLEAN T_NAV_EDIT_bSelectTWRPointSetup(T_NAV_EDIT_SELECT_POINT_FN pfnSelect, LANGUAGE_TEXT pConfirm,
                                        LANGUAGE_TEXT pTitle, BOOLEAN bShowNetworked, BOOLEAN,
                                        BOOLEAN bFlyOut) {
  const U32 nLang = nCurrentLanguage();
  BOOLEAN bAny = FALSE;
  {
    L_MUTEX_Guard guard(RES_NAV_EDIT);
    TWR_SEL& s = s_TwrPointSel;
    // A stored order past the last choice text opens as that last one.
    s.eSortBy = static_cast<NAV_WPT_SORT_ORDER>(
        std::min<U32>(fetchU32(DBID_SNWS, NAV_WPT_SORT_BY_NAME), NAV_WPT_SORT_BY_PATHELS));
    s.bNetworked = bShowNetworked;
    fillPoints(s.eSortBy, &s.nCount);
    s.bAllowFlyoutPositionMenu = bFlyOut;
    s.nPosition = -1;
    s.nTop = -1;
    s.ePosFormat = static_cast<NAV_FORMAT_ENUM>(fetchU32(DBID_SIPF, F_DD_MM_MMM));
    s.pSelect = pfnSelect;
    s.pConfirmation = pConfirm;
    s.nLang = nLang;
    nav_edit::vOpen(NAV_EDIT_SELECT_TWR_POINT, pTitle);
    bAny = s.nCount != 0 ? TRUE : FALSE;
  }
  nav_edit::vNoteSelectPoint(pfnSelect, nav_edit::zText(pTitle, nLang));
  return bAny;
}

// --- answers (message-box task; RES_NAV_EDIT is not taken) -----------------------------------

void T_NAV_vSWSelect(void) {
  // The answer values are loaded before the state is reset, and the callback runs after the list
  // has closed.
  const U32 u32Slot = s_u32AnswerSlot.load();
  const T_NAV_EDIT_SELECT_WAYPOINT_FN pfn = s_pfnAnswerWaypoint.load();
  T_NAV_EDIT_vResetState();
  if (pfn != nullptr) {
    // The callback gets the slot that was highlighted when the confirmation was queued.
    pfn(u32Slot);
  } else {
    nav_edit::vGood();
  }
}

void T_NAV_vSWCancel(void) {
  T_NAV_EDIT_vResetState();
  nav_edit::vGood();
}

// The answers run under RES_MESSAGEBOX_CONF, which the menu task takes
// under RES_MENU: they ask the menu task to close its menus instead of
// taking RES_MENU here.
void T_NAV_vSelectTWRPoint(void) {
  U_MENU_vClearMenus();
  ST_POINT_TYPE_INDEX point = unpack(s_u64AnswerPoint.load());
  const T_NAV_EDIT_SELECT_POINT_FN pfn = s_pfnAnswerPoint.load();
  // The callback runs while the list is still open, and the state is reset only after it returns.
  // This is the same order as the path without a confirmation.
  if (pfn != nullptr) {
    pfn(&point);
  } else {
    nav_edit::vGood();
  }
  T_NAV_EDIT_vResetState();
}

void T_NAV_vSelectTWRPointAction(void) {
  U_MENU_vClearMenus();
  ST_POINT_TYPE_INDEX point = unpack(s_u64AnswerPoint.load());
  const T_NAV_EDIT_POINT_ACTION_FN pfn = s_pfnAnswerAction.load();
  if (pfn != nullptr) {
    // The action is the popup's highlighted position: 0 for the upper action and 1 for the lower.
    pfn(s_u32AnswerAction.load(), &point);
  } else {
    nav_edit::vGood();
  }
  T_NAV_EDIT_vResetState();
}

// --- drawing and keys (under RES_NAV_EDIT) ---------------------------------------------------

namespace nav_edit {

// Gives other code of the edit frame the shared waypoint index array that this list sorts into.
U16* pSortedIndexes() { return s_au16SortedIndexes; }

void vSelectWaypointRender(BITMAP* b) {
  const WPT_SEL& s = s_WptSel;
  const S32 X = static_cast<S32>(T_INFO_u32XOrigin());
  // The box is at least 268 pixels wide, or the menu minimum if that is larger. It widens to the
  // widest name on screen plus 40.
  const U32 M = std::max(kMinWaypointBox, T_MENU_u32GetMinMenuWidth());
  const S32 nFirst = std::max(s.nTop, 0);
  const S32 nLast = std::min<S64>(static_cast<S64>(s.nTop) + kRows - 1, static_cast<S64>(s.nCount) - 1);
  // RES_NAV_DATA is held for the rest of the drawing, because the names and the detail box read
  // the waypoint store.
  L_MUTEX_Guard data(RES_NAV_DATA);
  char aacNames[kRows][kNameBytes];
  U32 N = 0;
  for (S32 i = nFirst; i <= nLast; ++i) {
    waypointName(s.au16SortedIndexes[i], aacNames[i - nFirst], kNameBytes);
    N = std::max(N, u32Width(pRegular17(), aacNames[i - nFirst]) + 40);
  }
  const U32 W = std::max(M + 1, N);
  // The box is centred between the origin X and the screen's 800-pixel width. For example, X 0 and
  // W 269 give x0 = (800 - 268) / 2 - 1 = 265.
  const S32 x0 = X + (kScreenWidth - static_cast<S32>(W - 1) - X) / 2 - 1;
  const S32 B = bottomEdge(s.nTop, s.nCount);
  s_wptLaid = LAID{W, x0, B};
  drawFrame(
      b,
      LIST_SHAPE{s.nPosition, s.nTop, s.nCount, s.eSortBy, kWaypointOrders, s.nLang, header(pTitle(), false)},
      x0, W, B);
  for (S32 i = nFirst; i <= nLast; ++i) {
    vText(b, colour(35), x0 + 11, rowBottom(s.nTop, i) + 13, pRegular17(), aacNames[i - nFirst]);
  }
  if (s.nPosition >= 0 && static_cast<U32>(s.nPosition) < s.nCount) {
    const WAYPOINT& wp =
        T_NAV_TWR_pWaypointArray()[std::min<U32>(s.au16SortedIndexes[s.nPosition], kMaxSlots - 1)];
    drawDetail(b, x0, W, B, wp.u32DateTime, wp.pt, s.ePosFormat, s.nLang);
  }
}

void vSelectTWRPointRender(BITMAP* b) {
  T_MENU_vDrawMaskBackground(b);
  const TWR_SEL& s = s_TwrPointSel;
  const S32 X = static_cast<S32>(T_INFO_u32XOrigin());
  const S32 nFirst = std::max(s.nTop, 0);
  const S32 nLast = std::min<S64>(static_cast<S64>(s.nTop) + kRows - 1, static_cast<S64>(s.nCount) - 1);
  L_MUTEX_Guard data(RES_NAV_DATA);
  char aacNames[kRows][kNameBytes];
  // Each row's width allows for a space and the to_start text besides the name. In a wide language
  // the space is measured in its wide form.
  const U32 u32Suffix = u32Width(pRegular17(), U_WSTRING_bIsUnicodeLanguage() ? "\0 \0" : " ") +
                        u32Width(pRegular17(), zText(to_start, s.nLang));
  U32 N = 0;
  for (S32 i = nFirst; i <= nLast; ++i) {
    pointName(s.atSortedList[i], aacNames[i - nFirst], kNameBytes);
    N = std::max(N, u32Width(pRegular17(), aacNames[i - nFirst]) + u32Suffix);
  }
  // The width follows the widest row less one once that row exceeds 268, so a row of 269 gives
  // 268. Otherwise the box is 267 wide.
  const U32 W = N > kMinWaypointBox ? N - 1 : kPointBox;
  const S32 x0 = X + (kScreenWidth - static_cast<S32>(W) - X) / 2 - 1;
  const S32 B = bottomEdge(s.nTop, s.nCount);
  s_twrLaid = LAID{W, x0, B};
  drawFrame(
      b, LIST_SHAPE{s.nPosition, s.nTop, s.nCount, s.eSortBy, kPointOrders, s.nLang, header(pTitle(), true)},
      x0, W, B);
  for (S32 i = nFirst; i <= nLast; ++i) {
    vText(b, colour(35), x0 + 11, rowBottom(s.nTop, i) + 13, pRegular17(), aacNames[i - nFirst]);
  }
  if (s.nPosition >= 0 && static_cast<U32>(s.nPosition) < s.nCount) {
    U32 u32Time = 0;
    POINT pt{};
    T_NAV_vGetTwrPointDateTime(&s.atSortedList[s.nPosition], &u32Time, &pt);
    drawDetail(b, x0, W, B, u32Time, pt, s.ePosFormat, s.nLang);
  }
  // The popup is drawn last, over the list, so it reads the s_twrLaid written above.
  if (T_NAV_EDIT_eState() == NAV_EDIT_SELECT_TWR_POINT_ACTION) drawPointAction(b);
}

BOOLEAN bSelectWaypointHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter) {
  WPT_SEL& s = s_WptSel;
  switch (eSortedListKey(s, pKey, nextWaypointOrder, fillWaypoints)) {
    case SORTED_KEY::NOT_TAKEN:
      return FALSE;
    case SORTED_KEY::TAKEN:
      return TRUE;
    case SORTED_KEY::ROW_CHOSEN:
      break;
  }
  // The position is known to be in range here, because of the ROW_CHOSEN guarantee.
  const U32 u32Slot = s.au16SortedIndexes[s.nPosition];
  if (s.pConfirmation != nullptr) {
    // The answer values are stored before the confirmation is queued, because its answer reads
    // them in the message-box task without RES_NAV_EDIT.
    s_u32AnswerSlot.store(u32Slot);
    s_pfnAnswerWaypoint.store(s.pSelect);
    pAfter->pConfirm = s.pConfirmation;
    pAfter->pfnNo = T_NAV_vSWCancel;
    pAfter->pfnYes = T_NAV_vSWSelect;
    vGood();
    return TRUE;
  }
  // The list closes before the caller hears of the choice.
  T_NAV_EDIT_vResetState();
  pAfter->pfnWaypoint = s.pSelect;
  pAfter->u32Slot = u32Slot;
  // Without a callback the choice only sounds a good click.
  pAfter->bGoodClick = s.pSelect == nullptr;
  return TRUE;
}

BOOLEAN bSelectTwrPointHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter) {
  TWR_SEL& s = s_TwrPointSel;
  switch (eSortedListKey(s, pKey, nextPointOrder, fillPoints)) {
    case SORTED_KEY::NOT_TAKEN:
      return FALSE;
    case SORTED_KEY::TAKEN:
      return TRUE;
    case SORTED_KEY::ROW_CHOSEN:
      break;
  }
  const ST_POINT_TYPE_INDEX& e = s.atSortedList[s.nPosition];
  if (s.pConfirmation != nullptr) {
    // The highlighted entry is packed into one atomic value, so the answer task reads a whole
    // entry.
    s_u64AnswerPoint.store(pack(e));
    s_pfnAnswerPoint.store(s.pSelect);
    pAfter->pConfirm = s.pConfirmation;
    pAfter->pfnNo = T_NAV_vSWCancel;
    pAfter->pfnYes = T_NAV_vSelectTWRPoint;
    vGood();
    return TRUE;
  }
  // The menus close, the caller hears of the choice while the list is
  // still open, and whatever screen is open then closes.
  pAfter->bRemoveMenus = true;
  pAfter->pfnPoint = s.pSelect;
  pAfter->point = e;
  pAfter->bGoodClick = s.pSelect == nullptr;
  pAfter->bCloseAfter = true;
  return TRUE;
}

// Keys of the point-action popup. EXIT and WEST both leave through
// T_NAV_EDIT_vResetState_PointAction, and only EXIT also clicks. A key other than the pad is not
// taken.
BOOLEAN bSelectTwrPointActionHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter) {
  TWR_ACTION& a = s_TwrPointSelAction;
  if (pKey->key == KEY_EXIT) {
    T_NAV_EDIT_vResetState_PointAction();
    vGood();
    return TRUE;
  }
  if (pKey->key != KEY_CURSOR) return FALSE;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
      // NORTH stops at nTop, which is 0, and SOUTH stops at nCount - 1.
      if (a.nPosition == a.nTop) {
        vBad();
      } else {
        --a.nPosition;
        vGood();
      }
      break;
    case CURSOR_SOUTH:
      if (static_cast<S64>(a.nPosition) + 1 >= static_cast<S64>(a.nCount)) {
        vBad();
      } else {
        ++a.nPosition;
        vGood();
      }
      break;
    case CURSOR_WEST:
      T_NAV_EDIT_vResetState_PointAction();
      break;
    case CURSOR_EAST: {
      const TWR_SEL& s = s_TwrPointSel;
      // The point list's highlight is checked again here, because the popup reads the entry from
      // it and a position on the sort row (-1) has no entry.
      if (s.nPosition < 0 || static_cast<U32>(s.nPosition) >= s.nCount) {
        vBad();
        break;
      }
      const ST_POINT_TYPE_INDEX& e = s.atSortedList[s.nPosition];
      // The popup asks its own question, when it has one.
      if (a.pConfirmation != nullptr) {
        s_u64AnswerPoint.store(pack(e));
        // The chosen action is the popup's position, stored together with the point so that the
        // answer can hand both to the callback.
        s_u32AnswerAction.store(static_cast<U32>(a.nPosition));
        s_pfnAnswerAction.store(a.pSelect);
        pAfter->pConfirm = a.pConfirmation;
        pAfter->pfnNo = T_NAV_vSWCancel;
        pAfter->pfnYes = T_NAV_vSelectTWRPointAction;
        vGood();
        break;
      }
      pAfter->bRemoveMenus = true;
      pAfter->pfnAction = a.pSelect;
      pAfter->u32Action = static_cast<U32>(a.nPosition);
      pAfter->point = e;
      pAfter->bGoodClick = a.pSelect == nullptr;
      pAfter->bCloseAfter = true;
      break;
    }
    default:
      break;
  }
  return TRUE;
}

}  // namespace nav_edit

// --- for tests ---------------------------------------------------------------------------------

T_NAV_EDIT_LIST_VIEW T_NAV_EDIT_sListForTest(BOOLEAN bPoint) {
  // Reads both records under the same lock as the drawings, so the view is never half-updated.
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  T_NAV_EDIT_LIST_VIEW v{};
  v.eState = T_NAV_EDIT_eState();
  if (bPoint) {
    const TWR_SEL& s = s_TwrPointSel;
    v = {v.eState,
         s.nPosition,
         s.nTop,
         s.nCount,
         s.eSortBy,
         s.ePosFormat,
         s.nLang,
         header(nav_edit::pTitle(), true),
         s_twrLaid.u32Width,
         s_twrLaid.s32Left,
         s_twrLaid.s32Bottom,
         {},
         {}};
    // At most the first eight sorted entries are copied. The waypoint view leaves the types at
    // zero.
    for (U32 i = 0; i < 8 && i < s.nCount; ++i) {
      v.au16Entry[i] = s.atSortedList[i].nIndex;
      v.au8Type[i] = s.atSortedList[i].nType;
    }
  } else {
    const WPT_SEL& s = s_WptSel;
    v = {v.eState,
         s.nPosition,
         s.nTop,
         s.nCount,
         s.eSortBy,
         s.ePosFormat,
         s.nLang,
         header(nav_edit::pTitle(), false),
         s_wptLaid.u32Width,
         s_wptLaid.s32Left,
         s_wptLaid.s32Bottom,
         {},
         {}};
    for (U32 i = 0; i < 8 && i < s.nCount; ++i) v.au16Entry[i] = s.au16SortedIndexes[i];
  }
  return v;
}

// Opens the popup over the point list with the given callback and question, and puts its highlight
// back on the upper action.
void T_NAV_EDIT_vEnterPointActionForTest(T_NAV_EDIT_POINT_ACTION_FN pfnSelect, LANGUAGE_TEXT pConfirm) {
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  s_TwrPointSelAction.pSelect = pfnSelect;
  s_TwrPointSelAction.pConfirmation = pConfirm;
  s_TwrPointSelAction.nPosition = 0;
  s_TwrPointSelAction.nTop = 0;
  // The current state is saved before the switch, so that leaving the popup can return to it.
  nav_edit::vSetSavedState(T_NAV_EDIT_eState());
  nav_edit::vSetState(NAV_EDIT_SELECT_TWR_POINT_ACTION);
}
