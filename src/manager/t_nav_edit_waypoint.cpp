// The waypoint edit screen of the edit frame: one stored waypoint edited
// row by row (name, latitude, longitude, icon) on a working copy that
// reaches the store only on Save. Position texts are edited digit by digit
// in the form the position formatter wrote them and parsed back on Save.
//
// Also the name editing the edit screens share: a name is edited as 16-bit
// working characters, stepped over the language's 8-bit or wide alphabet,
// and given back in the store's form for the language.
//
// Keys and drawing run under RES_NAV_EDIT (navigation and view task); the
// confirmation answers run in the message-box task and only read the
// record, which no key reaches while their box holds the keys.
#include <algorithm>
#include <cstring>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "graphics/g_box.h"
#include "graphics/g_icon.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_edit.h"
#include "manager/t_nav_edit_priv.h"
#include "nav/datum.h"
#include "nav/navmath.h"
#include "nav/t_nav_alarm.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_twr.h"
#include "ui/u_menu.h"

namespace {

using nav_edit::AFTER;
using nav_edit::colour;

// --- constants ----------------------------------------------------------------------

constexpr unsigned kKorean = 23;
// Languages numbered from kKorean up to this value step and draw a name's first character through
// the typed-lead routines in vNameStep and the edit-screen drawing; every other language uses its
// plain alphabet.
constexpr unsigned kChineseTraditional = 25;
// isBlank accepts this narrow blank in any language, but accepts the wide blank only while the
// current language is wide; nameBlank accepts both in any language.
constexpr U16 kBlank = 0x0020;
constexpr U16 kWideBlank = 0x3000;
// When this mark or kMinute comes just before a digit, stepPosition caps that digit at 5.
constexpr U16 kDegree = 186;
constexpr U16 kMinute = '\'';
// isDigit accepts this full-width range as well as ASCII digits, and digitValue subtracts
// kFullDigit0, so 0xFF13 counts as 3.
constexpr U16 kFullDigit0 = 0xFF10;
constexpr U16 kFullDigit9 = 0xFF19;
// Waypoint names are edited over at most this many characters: bNameCursorRight with 5 refuses to
// move past the character at index 4.
constexpr U32 kNameChars = 5;
// A u8Status equal to this value makes isMob true, which hides the latitude, longitude and icon
// boxes and reroutes the cursor between the name and Save.
constexpr U8 kMobStatus = 3;
// The icon steppers never land on this icon: stepping from 31 goes to 29, and stepping from 29
// goes to 31.
constexpr U8 kMobIcon = 30;
// Both icon steppers wrap on this value: up from 0 gives 70, and down from 70 or from anything
// above gives 0.
constexpr U8 kLastSteppedIcon = 70;

// Layout (y upwards, anchors lower left).
constexpr S32 kLabelX = 300;
// Value texts start here, 8 pixels inside their boxes at kValueBoxX.
constexpr S32 kValueX = 440;
constexpr S32 kValueBoxX = 432;
constexpr U32 kValueBoxWidth = 232;
// Indexed by WPT_EDIT_FIELDS, so the rows sit 53 pixels apart from the name row down to the Save
// row.
constexpr S32 kRowY[5] = {340, 287, 234, 181, 128};  // name, latitude, longitude, icon, save

// --- the record ----------------------------------------------------------------------

enum WPT_EDIT_STATE : U32 {
  WPT_EDIT_NONE = 0,
  // Field f has its row state at 2*f+1 and its value-editing state one above that.
  // vEditWaypointRender computes both from f, so any new state must keep this pairing.
  WPT_EDIT_NAME = 1,
  WPT_EDIT_NAME_VALUE = 2,
  WPT_EDIT_LAT = 3,
  WPT_EDIT_LAT_VALUE = 4,
  WPT_EDIT_LON = 5,
  WPT_EDIT_LON_VALUE = 6,
  WPT_EDIT_ICON = 7,
  WPT_EDIT_ICON_VALUE = 8,
  // Save has no value state; pressing right on it runs T_NAV_bEWSave.
  WPT_EDIT_SAVE = 9,
  // Sizes both key tables, and bEditWaypointHandleKeys ignores any state at or above it.
  WPT_EDIT_STATE_COUNT = 10,
};
enum WPT_EDIT_FIELDS : U32 {
  // Same order as kRowY and the render's label array.
  WPT_FIELD_NAME = 0,
  WPT_FIELD_LAT = 1,
  WPT_FIELD_LON = 2,
  WPT_FIELD_ICON = 3,
  WPT_FIELD_SAVE = 4,
  WPT_FIELD_COUNT = 5,
};

// The one edit session, rebuilt by T_NAV_EDIT_vEditWaypointSetup; nothing reaches the store until
// a save copies Waypoint, Name and the two texts into a WAYPOINT.
struct WPT_EDIT {
  WPT_EDIT_STATE eState = WPT_EDIT_NONE;  // focused row, or value being edited
  // For the name this holds twice the character index (the name routines divide by 2). For a
  // position text it holds a byte offset in steps of unit(), so with a wide language byte 6 is
  // character 3.
  S32 nPosition = 0;                      // byte offset of the cursor in the value
  U32 nIndex = 0xFFFF;                    // slot of the waypoint
  // u8Icon is edited here directly; sName is left stale while editing, because the save rebuilds
  // it from Name.
  WAYPOINT Waypoint{};                    // working copy of the stored record
  nav_edit::NAME Name{};                  // the name's working characters
  // Formatted once at setup in the chosen datum and format, then changed in place one character at
  // a time; the save parses it back only when bLatDirty is set.
  char sLat[T_NAV_EDIT_POSITION_BYTES] = {};
  char sLon[T_NAV_EDIT_POSITION_BYTES] = {};
  // Taken from DBID_SIPF at setup; the parser must use the same format the formatter used.
  NAV_FORMAT_ENUM ePosFormat = F_DD_MM_MMM;
  // Fixed at setup; every label, letter and name conversion for this session uses it, not the
  // language current at the time.
  U32 nLang = 0;
  T_NAV_EDIT_SELECT_WAYPOINT_FN pSave = nullptr;
  T_NAV_EDIT_SELECT_WAYPOINT_FN pCancel = nullptr;
  // These two decide which axis the save recomputes. bDirty decides whether EXIT asks Save_Changes
  // or cancels at once.
  BOOLEAN bLatDirty = FALSE;
  BOOLEAN bLonDirty = FALSE;
  BOOLEAN bDirty = FALSE;
};

// Guarded by RES_NAV_EDIT.
WPT_EDIT s_WptEdit;
// While a key runs: where its actions leave the callbacks for after the
// frame's lock. Null in the answers, which call them at once.
AFTER* s_pAfter = nullptr;

// --- the tables ------------------------------------------------------------------------

typedef BOOLEAN (*ACTION_FN)(void);

// Declared ahead of their definitions so the action table can name them.
BOOLEAN T_NAV_bEWNameUp(void);
BOOLEAN T_NAV_bEWNameRight(void);
BOOLEAN T_NAV_bEWNameDown(void);
BOOLEAN T_NAV_bEWNameLeft(void);
BOOLEAN T_NAV_bEWLatUp(void);
BOOLEAN T_NAV_bEWLatRight(void);
BOOLEAN T_NAV_bEWLatDown(void);
BOOLEAN T_NAV_bEWLatLeft(void);
BOOLEAN T_NAV_bEWLonUp(void);
BOOLEAN T_NAV_bEWLonRight(void);
BOOLEAN T_NAV_bEWLonDown(void);
BOOLEAN T_NAV_bEWLonLeft(void);
BOOLEAN T_NAV_bEWIconUp(void);
BOOLEAN T_NAV_bEWIconDown(void);
BOOLEAN T_NAV_bEWSave(void);

// Rows: the sub-state; columns: up, right, down, left.
constexpr ACTION_FN s_apAction[WPT_EDIT_STATE_COUNT][4] = {
    {nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
    {T_NAV_bEWNameUp, T_NAV_bEWNameRight, T_NAV_bEWNameDown, T_NAV_bEWNameLeft},
    {nullptr, nullptr, nullptr, nullptr},
    {T_NAV_bEWLatUp, T_NAV_bEWLatRight, T_NAV_bEWLatDown, T_NAV_bEWLatLeft},
    {nullptr, nullptr, nullptr, nullptr},
    {T_NAV_bEWLonUp, T_NAV_bEWLonRight, T_NAV_bEWLonDown, T_NAV_bEWLonLeft},
    {nullptr, nullptr, nullptr, nullptr},
    {T_NAV_bEWIconUp, nullptr, T_NAV_bEWIconDown, nullptr},
    {nullptr, T_NAV_bEWSave, nullptr, nullptr},
};

// 0: no change. Three entries follow the waypoint's status before every
// cursor key (a man-overboard waypoint offers only its name and Save).
WPT_EDIT_STATE s_aeNextState[WPT_EDIT_STATE_COUNT][4] = {
    {WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE},
    {WPT_EDIT_NAME, WPT_EDIT_NAME_VALUE, WPT_EDIT_LAT, WPT_EDIT_NAME},
    {WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE},
    {WPT_EDIT_NAME, WPT_EDIT_LAT_VALUE, WPT_EDIT_LON, WPT_EDIT_NAME},
    {WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE},
    {WPT_EDIT_LAT, WPT_EDIT_LON_VALUE, WPT_EDIT_ICON, WPT_EDIT_LAT},
    {WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE, WPT_EDIT_NONE},
    {WPT_EDIT_LON, WPT_EDIT_ICON_VALUE, WPT_EDIT_SAVE, WPT_EDIT_LON},
    {WPT_EDIT_NONE, WPT_EDIT_SAVE, WPT_EDIT_NONE, WPT_EDIT_ICON},
    {WPT_EDIT_ICON, WPT_EDIT_NONE, WPT_EDIT_SAVE, WPT_EDIT_ICON},
};

// Reads the working copy's status, which the screen never changes, so the answer stays the same
// for a whole session.
bool isMob() { return s_WptEdit.Waypoint.u8Status == kMobStatus; }

// Runs before every cursor key. For a man-overboard waypoint, down from the name row goes straight
// to Save, and up or left from Save goes back to the name. This is why s_aeNextState is not
// constexpr.
void rewriteNextStates() {
  const bool bMob = isMob();
  s_aeNextState[WPT_EDIT_NAME][2] = bMob ? WPT_EDIT_SAVE : WPT_EDIT_LAT;
  s_aeNextState[WPT_EDIT_SAVE][0] = bMob ? WPT_EDIT_NAME : WPT_EDIT_ICON;
  s_aeNextState[WPT_EDIT_SAVE][3] = bMob ? WPT_EDIT_NAME : WPT_EDIT_ICON;
}

// --- position texts -----------------------------------------------------------------------

// The text's characters: one byte each, or two (big-endian) while the
// current language is wide, as the formatter wrote them.
U32 unit() { return U_WSTRING_bIsUnicodeLanguage() ? 2 : 1; }
// In a wide language this reads two bytes as one big-endian character, so 0x00 0x31 reads as '1';
// n must then be even.
U16 charAt(const char* z, S32 n) {
  if (unit() == 1) return static_cast<U8>(z[n]);
  return static_cast<U16>(static_cast<U8>(z[n]) << 8 | static_cast<U8>(z[n + 1]));
}
// Writes the character in the same width charAt reads, so a wide character takes two bytes at n.
void setAt(char* z, S32 n, U16 c) {
  if (unit() == 1) {
    z[n] = static_cast<char>(c);
  } else {
    z[n] = static_cast<char>(c >> 8);
    z[n + 1] = static_cast<char>(c);
  }
}
// Returns the text's length in bytes, stopping at the first 0 character. It never counts into the
// last two bytes, which keeps room for a wide terminator; a narrow "12" gives 2.
S32 textBytes(const char* z) {
  S32 n = 0;
  while (n + static_cast<S32>(unit()) <= static_cast<S32>(T_NAV_EDIT_POSITION_BYTES) - 2 && charAt(z, n) != 0)
    n += static_cast<S32>(unit());
  return n;
}
// Both ASCII and full-width digits are editable and are cursor stops in the position texts.
bool isDigit(U16 c) { return (c >= '0' && c <= '9') || (c >= kFullDigit0 && c <= kFullDigit9); }
U16 digitValue(U16 c) {
  return c >= kFullDigit0 ? static_cast<U16>(c - kFullDigit0) : static_cast<U16>(c - '0');
}
// The wide blank counts only in wide texts; stepPosition uses this to find the leading digit of a
// degrees field.
bool isBlank(U16 c) { return c == kBlank || (unit() == 2 && c == kWideBlank); }
// The first character of a hemisphere letter's text in the language.
U16 letter(LANGUAGE_TEXT p, U32 nLang) {
  const char* z = nav_edit::zText(p, nLang);
  if (nLang >= static_cast<U32>(FIRST_WIDE_LANGUAGE)) {
    return static_cast<U16>(static_cast<U8>(z[0]) << 8 | static_cast<U8>(z[1]));
  }
  return static_cast<U8>(z[0]);
}

// Up or down on the character at the cursor of a position text.
void stepPosition(char* z, bool bLatitude, bool bUp) {
  // A hemisphere letter toggles to its opposite whether the key is up or down; a digit cycles
  // within a range chosen by the character before it; any other character is left alone.
  WPT_EDIT& e = s_WptEdit;
  const S32 n = e.nPosition;
  const U16 c = charAt(z, n);
  const U16 cPlus = letter(bLatitude ? Direction_N : Direction_E, e.nLang);
  const U16 cMinus = letter(bLatitude ? Direction_S : Direction_W, e.nLang);
  U16 cNew = c;
  if (U_WSTRING_bIsCharEqual(c, cPlus)) {
    cNew = cMinus;
  } else if (U_WSTRING_bIsCharEqual(c, cMinus)) {
    cNew = cPlus;
  } else if (isDigit(c)) {
    // At the start of the text there is nothing before the digit, and 0 is neither a blank nor a
    // mark, so the digit cycles 0 to 9.
    const U16 cBefore = n >= static_cast<S32>(unit()) ? charAt(z, n - static_cast<S32>(unit())) : 0;
    // The largest value of the digit, and the one it wraps up from.
    U16 uTop = 9;
    U16 uWrapUp = 9;
    // A digit after a blank is a leading degrees digit, so latitude cycles 0 to 7 and longitude
    // cycles 0 to 1.
    if (isBlank(cBefore)) {
      uTop = bLatitude ? 7 : 1;  // tens of degrees of latitude, hundreds of longitude
      uWrapUp = uTop;
    } else if (U_WSTRING_bIsCharEqual(cBefore, kDegree) || U_WSTRING_bIsCharEqual(cBefore, kMinute)) {
      uTop = 5;  // tens of minutes or seconds
      uWrapUp = 5;
    }
    const U16 v = digitValue(c);
    if (bUp) {
      // Up from the wrap value goes to '0', so after a degree mark 5 becomes 0; otherwise the
      // character code goes up by one, so 3 becomes 4.
      cNew = (v == uWrapUp || v == 9) ? U16{'0'} : static_cast<U16>(c + 1);
    } else {
      // Down from 0 goes to the top value written as an ASCII digit, so a minutes-tens 0 becomes
      // '5'.
      cNew = v == 0 ? static_cast<U16>('0' + uTop) : static_cast<U16>(c - 1);
    }
  }
  // Blanks and marks stay unchanged, so the dirty flags are not raised for them.
  if (cNew == c) return;
  setAt(z, n, cNew);
  (bLatitude ? e.bLatDirty : e.bLonDirty) = TRUE;
  e.bDirty = TRUE;
}

// The longitude may be left: unchanged, or parsing within -180..180.
bool longitudeOk() {
  WPT_EDIT& e = s_WptEdit;
  if (!e.bLonDirty) return true;
  double d = 0;
  if (!U_NAV_bParsePosition(D_POSITION_LON, e.sLon, &d, e.ePosFormat, e.nLang)) return false;
  return d >= -180.0 && d <= 180.0;
}

// Moves to the nearest digit on the left. For example, if bytes 2 and 3 are marks and byte 1 is a
// digit, the cursor goes from 4 to 1; it stops at 0 even when byte 0 is not a digit.
BOOLEAN positionLeft(char* z, bool bLatitude) {
  WPT_EDIT& e = s_WptEdit;
  // Left from the first position leaves value editing for the row itself, but an invalid longitude
  // keeps the cursor where it is and the key returns FALSE.
  if (e.nPosition <= 0) {
    if (!bLatitude && !longitudeOk()) {
      T_NAV_vSetNavUIError(Invalid_Longitude);
      return FALSE;
    }
    e.eState = bLatitude ? WPT_EDIT_LAT : WPT_EDIT_LON;
    e.nPosition = 0;
    return TRUE;
  }
  S32 n = e.nPosition - static_cast<S32>(unit());
  while (n > 0 && !isDigit(charAt(z, n))) n -= static_cast<S32>(unit());
  e.nPosition = std::max(n, 0);
  return TRUE;
}

// Moves to the next digit on the right. When none is left, it leaves the value for the next row:
// latitude goes to the longitude row (not its value), and longitude goes to the icon row once the
// longitude checks out.
BOOLEAN positionRight(char* z, bool bLatitude) {
  WPT_EDIT& e = s_WptEdit;
  const S32 nEnd = textBytes(z);
  for (S32 n = e.nPosition + static_cast<S32>(unit()); n < nEnd; n += static_cast<S32>(unit())) {
    if (isDigit(charAt(z, n))) {
      e.nPosition = n;
      return TRUE;
    }
  }
  if (!bLatitude && !longitudeOk()) {
    T_NAV_vSetNavUIError(Invalid_Longitude);
    return FALSE;
  }
  e.eState = bLatitude ? WPT_EDIT_LON : WPT_EDIT_ICON;
  e.nPosition = 0;
  return TRUE;
}

// --- the actions ------------------------------------------------------------------------------

BOOLEAN T_NAV_bEWNameUp(void) {
  // Marks the record dirty even when the step returns the same character.
  WPT_EDIT& e = s_WptEdit;
  nav_edit::vNameStep(&e.Name, e.nPosition / 2, e.nLang, true, true);
  e.bDirty = TRUE;
  return TRUE;
}
BOOLEAN T_NAV_bEWNameDown(void) {
  WPT_EDIT& e = s_WptEdit;
  nav_edit::vNameStep(&e.Name, e.nPosition / 2, e.nLang, false, true);
  e.bDirty = TRUE;
  return TRUE;
}
// bNameCursorRight has already reset the position to 0 when it returns false.
BOOLEAN T_NAV_bEWNameRight(void) {
  WPT_EDIT& e = s_WptEdit;
  if (nav_edit::bNameCursorRight(&e.Name, &e.nPosition, kNameChars)) return TRUE;
  // The fifth character ends the name; blanks at its end go.
  nav_edit::vNameTrim(&e.Name);
  // Leaving the name to the right skips the hidden rows of a man-overboard waypoint.
  e.eState = isMob() ? WPT_EDIT_SAVE : WPT_EDIT_LAT;
  return TRUE;
}
BOOLEAN T_NAV_bEWNameLeft(void) {
  WPT_EDIT& e = s_WptEdit;
  // Left from the first character gives the focus back to the name row.
  if (!nav_edit::bNameCursorLeft(&e.Name, &e.nPosition)) e.eState = WPT_EDIT_NAME;
  return TRUE;
}

BOOLEAN T_NAV_bEWLatUp(void) {
  stepPosition(s_WptEdit.sLat, true, true);
  return TRUE;
}
BOOLEAN T_NAV_bEWLatDown(void) {
  stepPosition(s_WptEdit.sLat, true, false);
  return TRUE;
}
// FALSE from either side of the longitude comes back here and makes the key handler call vBad.
BOOLEAN T_NAV_bEWLatRight(void) { return positionRight(s_WptEdit.sLat, true); }
BOOLEAN T_NAV_bEWLatLeft(void) { return positionLeft(s_WptEdit.sLat, true); }
BOOLEAN T_NAV_bEWLonUp(void) {
  stepPosition(s_WptEdit.sLon, false, true);
  return TRUE;
}
BOOLEAN T_NAV_bEWLonDown(void) {
  stepPosition(s_WptEdit.sLon, false, false);
  return TRUE;
}
BOOLEAN T_NAV_bEWLonRight(void) { return positionRight(s_WptEdit.sLon, false); }
BOOLEAN T_NAV_bEWLonLeft(void) { return positionLeft(s_WptEdit.sLon, false); }

// Icons step through 0-70 without the man-overboard icon; 71 and the ice
// icons are kept until stepped.
BOOLEAN T_NAV_bEWIconUp(void) {
  // Up counts downward: 0 wraps to 70, 31 gives 29 by skipping kMobIcon, and 71 or 72 both give
  // 70.
  U8& u = s_WptEdit.Waypoint.u8Icon;
  if (u == 0) {
    u = kLastSteppedIcon;
  } else {
    u = static_cast<U8>(u - 1);
    if (u == kLastSteppedIcon + 1) u = kLastSteppedIcon;
    if (u == kMobIcon) u = kMobIcon - 1;
  }
  s_WptEdit.bDirty = TRUE;
  return TRUE;
}
// Down counts upward: 29 gives 31, and 70 or any larger value wraps to 0.
BOOLEAN T_NAV_bEWIconDown(void) {
  U8& u = s_WptEdit.Waypoint.u8Icon;
  U32 v = U32{u} + 1;
  if (v == kMobIcon) v = kMobIcon + 1;
  if (v > kLastSteppedIcon) v = 0;
  u = static_cast<U8>(v);
  s_WptEdit.bDirty = TRUE;
  return TRUE;
}

// Stores the edited waypoint; reads the record only (the answers run
// without RES_NAV_EDIT), then closes and hands the slot to pSave.
void T_NAV_vEWSaveCommon(void) {
  const WPT_EDIT& e = s_WptEdit;
  WAYPOINT w = e.Waypoint;
  nav_edit::vNameToStore(e.Name, e.nLang, w.sName, sizeof w.sName);
  // Both texts are parsed even when only one changed, because the conversion to meters needs a
  // full position.
  if (e.bLatDirty || e.bLonDirty) {
    // Copies: the parser needs writable texts and the record is only read.
    char acLat[T_NAV_EDIT_POSITION_BYTES];
    char acLon[T_NAV_EDIT_POSITION_BYTES];
    std::memcpy(acLat, e.sLat, sizeof acLat);
    std::memcpy(acLon, e.sLon, sizeof acLon);
    double dLat = 0;
    double dLon = 0;
    // If either text fails to parse, the stored point is kept as it was and the save still goes
    // ahead.
    if (U_NAV_bParsePosition(D_POSITION_LAT, acLat, &dLat, e.ePosFormat, e.nLang) &&
        U_NAV_bParsePosition(D_POSITION_LON, acLon, &dLon, e.ePosFormat, e.nLang)) {
      U32 u32Datum = 0;
      // This undoes the setup's WGS84-to-datum conversion. Without DBID_SDTM the parsed degrees
      // are used as WGS84 directly.
      if (H_DATABASE_bFetchU32(DBID_SDTM, &u32Datum, nullptr, nullptr)) {
        double dWLat = dLat;
        double dWLon = dLon;
        Datum_2_WGS84(static_cast<DATUM_PLANE>(u32Datum), dLat, dLon, &dWLat, &dWLon);
        dLat = dWLat;
        dLon = dWLon;
      }
      const POSITION pos{dLat, dLon};
      POINT pt = w.pt;
      nv_DegrToMeter(&pos, &pt);
      // Copying only the dirty axis keeps the other coordinate's stored meters unchanged, with no
      // round trip through text.
      if (e.bLatDirty) w.pt.y = pt.y;
      if (e.bLonDirty) w.pt.x = pt.x;
    }
  }
  T_NAV_vSaveWaypoint(e.nIndex, &w, FALSE, FALSE);
  T_NAV_EDIT_vResetState();
  if (e.pSave == nullptr) return;
  // From a key, s_pAfter is set, so the callback waits in AFTER until the frame's lock is
  // released. From an answer it is null, so pSave runs here.
  if (s_pAfter != nullptr) {
    s_pAfter->pfnWaypoint = e.pSave;
    s_pAfter->u32Slot = e.nIndex;
  } else {
    e.pSave(e.nIndex);
  }
}

// Reached by pressing right on the Save row, while bEditWaypointHandleKeys has s_pAfter set.
BOOLEAN T_NAV_bEWSave(void) {
  T_NAV_vEWSaveCommon();
  return TRUE;
}

// Closes and hands the slot to pCancel (after the frame's lock from a key).
void cancel() {
  const WPT_EDIT& e = s_WptEdit;
  T_NAV_EDIT_vResetState();
  if (e.pCancel == nullptr) return;
  if (s_pAfter != nullptr) {
    s_pAfter->pfnWaypoint = e.pCancel;
    s_pAfter->u32Slot = e.nIndex;
  } else {
    e.pCancel(e.nIndex);
  }
}

// --- EXIT ------------------------------------------------------------------------------------

BOOLEAN exitKey(AFTER* pAfter) {
  // In a value state, EXIT returns to that row with the cursor at 0; in a row state it closes the
  // screen, after asking first when something changed.
  WPT_EDIT& e = s_WptEdit;
  switch (e.eState) {
    // Trailing blanks left by moving right are dropped before the name is shown as a whole again.
    case WPT_EDIT_NAME_VALUE:
      nav_edit::vNameTrim(&e.Name);
      e.eState = WPT_EDIT_NAME;
      e.nPosition = 0;
      nav_edit::vGood();
      break;
    case WPT_EDIT_LAT_VALUE:
      e.eState = WPT_EDIT_LAT;
      e.nPosition = 0;
      nav_edit::vGood();
      break;
    case WPT_EDIT_LON_VALUE:
      // An invalid longitude keeps value editing open and is reported with vBad. The latitude is
      // not checked on EXIT.
      if (!longitudeOk()) {
        T_NAV_vSetNavUIError(Invalid_Longitude);
        nav_edit::vBad();
        break;
      }
      e.eState = WPT_EDIT_LON;
      e.nPosition = 0;
      nav_edit::vGood();
      break;
    case WPT_EDIT_ICON_VALUE:
      e.eState = WPT_EDIT_ICON;
      e.nPosition = 0;
      nav_edit::vGood();
      break;
    case WPT_EDIT_NAME:
    case WPT_EDIT_LAT:
    case WPT_EDIT_LON:
    case WPT_EDIT_ICON:
    case WPT_EDIT_SAVE:
      // The question's answers are T_NAV_vEWSave and T_NAV_vEWCancel, which run later in the
      // message-box task on this same record.
      if (e.bDirty) {
        pAfter->pConfirm = Save_Changes;
        pAfter->pfnNo = T_NAV_vEWCancel;
        pAfter->pfnYes = T_NAV_vEWSave;
      } else {
        // exitKey does not set s_pAfter, so here cancel passes the slot to pCancel at once.
        cancel();
      }
      nav_edit::vGood();
      break;
    default:
      // Covers WPT_EDIT_NONE and any out-of-range state by closing without callbacks.
      T_NAV_EDIT_vResetState();
      break;
  }
  return TRUE;
}

// --- drawing -------------------------------------------------------------------------------------

void rounded(BITMAP* b, U32 u32Slot, S32 x, S32 y, U32 w, U32 h, U32 r) {
  // colour maps a palette slot to the value that G_BOX takes.
  const POINT at{x, y};
  G_BOX_vDrawRounded(b, colour(u32Slot), &at, w, h, r);
}
void roundedFilled(BITMAP* b, U32 u32Slot, S32 x, S32 y, U32 w, U32 h, U32 r) {
  const POINT at{x, y};
  G_BOX_vDrawRoundedFilled(b, colour(u32Slot), &at, w, h, r);
}

// The information panel: creation time and date, and the depth when known.
void drawInformation(BITMAP* b, const WPT_EDIT& e, const FONT_DEF* pFont) {
  // Two nested outlines, one pixel apart, frame the panel.
  rounded(b, 131, 290, 24, 380, 76, 5);
  rounded(b, 131, 291, 25, 378, 74, 3);
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  // Wide texts are big-endian pairs, so the separator is ':' followed by a two-byte terminator.
  const char* zSeparator = bWide ? "\0:\0\0" : ": ";
  // Fills pLine with the label, separator, time and a blank, and fills pDate with the date.
  // bSeconds chooses whether the time includes seconds.
  auto line = [&](BOOLEAN bSeconds, char* pLine, U32 u32Size, char* pDate) {
    char acTime[96] = {};
    std::memset(pDate, 0, 96);
    T_INFO_vFormatTime(static_cast<time_t>(e.Waypoint.u32DateTime), bSeconds, TRUE, acTime, pDate, nullptr);
    std::memset(pLine, 0, u32Size);
    U_WSTRING_vw_strncat(pLine, nav_edit::zText(Created, e.nLang), 0, FALSE);
    U_WSTRING_vw_strncat(pLine, zSeparator, 0, FALSE);
    U_WSTRING_vw_strncat(pLine, acTime, 0, FALSE);
    U_WSTRING_vw_strncat(pLine, bWide ? "\0 \0\0" : " ", 0, FALSE);
  };
  char acLine[256];
  char acDate[96];
  line(TRUE, acLine, sizeof acLine, acDate);
  // If the time with seconds and the date together are wider than 348 pixels, both are built again
  // without seconds.
  if (nav_edit::u32Width(pFont, acLine) + nav_edit::u32Width(pFont, acDate) > 348) {
    line(FALSE, acLine, sizeof acLine, acDate);
  }
  nav_edit::vText(b, colour(131), 306, 38, pFont, acLine);
  // The date is right-aligned so that it ends at x 654.
  nav_edit::vText(b, colour(131), 654 - static_cast<S32>(nav_edit::u32Width(pFont, acDate)), 38, pFont,
                  acDate);
  // A depth of 0 leaves the depth line out.
  if (e.Waypoint.u16Depth == 0) return;
  const UNIT_TYPE eUnits = H_DATABASE_CurrentUnits(D_DEPTH);
  char acDepth[64] = {};
  // u16Depth counts hundredths, so 1234 reaches the formatter as 12.34 in the current depth units.
  T_INFO_vFormatDepth(e.Waypoint.u16Depth * 0.01, eUnits, acDepth, FALSE);
  char acDepthLine[256] = {};
  U_WSTRING_vw_strncat(acDepthLine, nav_edit::zText(Depth, e.nLang), 0, FALSE);
  U_WSTRING_vw_strncat(acDepthLine, zSeparator, 0, FALSE);
  U_WSTRING_vw_strncat(acDepthLine, acDepth, 0, FALSE);
  U_WSTRING_vw_strncat(acDepthLine, H_DATABASE_pcUnitsString(eUnits, e.nLang), 0, FALSE);
  nav_edit::vText(b, colour(131), 306, 68, pFont, acDepthLine);
}

// A position text while it is edited: character by character.
void drawPositionValue(BITMAP* b, const char* z, S32 y, S32 nCursor, const FONT_DEF* pFont) {
  // Copies the text into 16-bit characters so the name drawer can box the cursor's character.
  U16 au16[T_NAV_EDIT_POSITION_BYTES] = {};
  const S32 nEnd = textBytes(z);
  U32 n = 0;
  for (S32 i = 0; i < nEnd; i += static_cast<S32>(unit())) au16[n++] = charAt(z, i);
  // Turns the byte cursor into a character index, so byte 6 of a wide text boxes character 3.
  nav_edit::vDrawEditChars(b, kValueX, y, au16, n, nCursor / static_cast<S32>(unit()), false, pFont);
}

}  // namespace

// --- names: 16-bit working characters ---------------------------------------------------------

namespace nav_edit {

namespace {
// Unlike unit(), this uses the language passed in, not the one current now.
bool wideLanguage(U32 nLang) { return nLang >= static_cast<U32>(FIRST_WIDE_LANGUAGE); }
// Accepts both blanks whatever the language, so trimming removes a wide blank even from a narrow
// name.
bool nameBlank(U16 c) { return c == kBlank || c == kWideBlank; }
}  // namespace

// Length up to the first 0, capped at T_NAV_EDIT_NAME_CHARS when no terminator is found.
U32 nNameLength(const NAME& name) {
  U32 n = 0;
  while (n < T_NAV_EDIT_NAME_CHARS && name.au16[n] != 0) ++n;
  return n;
}

// Clears the name, then reads at most T_NAV_EDIT_NAME_CHARS + 1 bytes into a buffer that has two
// spare zero bytes, so the input is always terminated.
void vNameFromStore(NAME* pName, const char* p, U32 u32Bytes, U32 nLang) {
  *pName = NAME{};
  u32Bytes = std::min(u32Bytes, T_NAV_EDIT_NAME_CHARS + 1);
  char acIn[T_NAV_EDIT_NAME_CHARS + 3] = {};
  std::memcpy(acIn, p, u32Bytes);
  if (wideLanguage(nLang)) {
    // The store's wide form holds (bytes - 2) / 2 characters; an 8-bit
    // name is widened first.
    const U32 nMax = (u32Bytes - 2) / 2;
    char acWide[2 * (T_NAV_EDIT_NAME_CHARS + 3)] = {};
    U_WSTRING_vAscii2Unicode(acWide, acIn, 2 * nMax, TRUE);
    for (U32 i = 0; i < nMax; ++i) {
      const U16 c =
          static_cast<U16>(static_cast<U8>(acWide[2 * i]) << 8 | static_cast<U8>(acWide[2 * i + 1]));
      if (c == 0) break;
      pName->au16[i] = c;
    }
    return;
  }
  // A name stored while a wide language was current is narrowed.
  char acNarrow[T_NAV_EDIT_NAME_CHARS + 3] = {};
  // A zero first byte followed by a non-zero byte marks a name stored in wide form; it is narrowed
  // before its bytes become characters.
  if (acIn[0] == 0 && acIn[1] != 0) {
    U_WSTRING_vUnicode2Ascii(acNarrow, acIn, u32Bytes, TRUE);
  } else {
    std::memcpy(acNarrow, acIn, u32Bytes);
  }
  // Stops one byte short of u32Bytes, which matches vNameToStore's room for a terminator.
  for (U32 i = 0; i + 1 < u32Bytes && acNarrow[i] != 0; ++i) pName->au16[i] = static_cast<U8>(acNarrow[i]);
}

// Zeroes the target first, so whatever follows the written characters is a terminator.
void vNameToStore(const NAME& name, U32 nLang, char* p, U32 u32Bytes) {
  std::memset(p, 0, u32Bytes);
  const U32 n = nNameLength(name);
  if (wideLanguage(nLang)) {
    // Leaves two bytes for the wide terminator; 8 bytes hold 3 characters, and fewer than 2 bytes
    // hold none.
    const U32 nMax = u32Bytes >= 2 ? (u32Bytes - 2) / 2 : 0;
    for (U32 i = 0; i < n && i < nMax; ++i) {
      p[2 * i] = static_cast<char>(name.au16[i] >> 8);
      p[2 * i + 1] = static_cast<char>(name.au16[i]);
    }
    return;
  }
  // A narrow store keeps the low byte of each character and leaves the last byte as 0.
  for (U32 i = 0; i < n && i + 1 < u32Bytes; ++i) p[i] = static_cast<char>(name.au16[i]);
}

// An index outside the name is ignored. Otherwise the character at i is replaced by its neighbour
// in the language's alphabet, or by its typed-lead neighbour for the first character in the typed
// languages.
void vNameStep(NAME* pName, S32 i, U32 nLang, bool bUp, bool bTypeLead) {
  if (i < 0 || i >= static_cast<S32>(T_NAV_EDIT_NAME_CHARS)) return;
  U16& c = pName->au16[i];
  if (bTypeLead && i == 0 && nLang >= kKorean && nLang <= kChineseTraditional) {
    c = bUp ? T_NAV_EDIT_u16NextChineseWaypoint(c) : T_NAV_EDIT_u16PrevChineseWaypoint(c);
  } else if (wideLanguage(nLang)) {
    c = bUp ? T_NAV_u16NextWCharInAlphabet(nLang, c) : T_NAV_u16PrevWCharInAlphabet(nLang, c);
  } else {
    const char c8 = static_cast<char>(c);
    // Narrow stepping works on the low byte, and the result is widened again without a sign.
    c = static_cast<U8>(bUp ? T_NAV_cNextCharInAlphabet(nLang, c8) : T_NAV_cPrevCharInAlphabet(nLang, c8));
  }
}

// Moves the cursor right by one character and returns the new index. For example, an empty name at
// i 0 becomes two blanks and a 0, and 1 is returned. Near the end of the array it returns i
// unchanged.
S32 nNameRight(NAME* pName, S32 i) {
  if (i < 0 || i + 2 > static_cast<S32>(T_NAV_EDIT_NAME_CHARS)) return i;
  // An empty name gets its first character before the cursor moves on.
  if (pName->au16[i] == 0) pName->au16[i] = kBlank;
  if (pName->au16[i + 1] == 0) {
    pName->au16[i + 1] = kBlank;
    pName->au16[i + 2] = 0;
  }
  return i + 1;
}

// Leaving a blank that ends the name erases it, so "AB " with the cursor on 2 becomes "AB" and
// returns 1. It returns -1 when i is 0 or outside the name.
S32 nNameLeft(NAME* pName, S32 i) {
  if (i < 0 || i >= static_cast<S32>(T_NAV_EDIT_NAME_CHARS)) return -1;
  if (nameBlank(pName->au16[i]) && pName->au16[i + 1] == 0) pName->au16[i] = 0;
  return i - 1;
}

// Works on doubled positions. With nChars 5, position 6 moves to 8, while position 8 (character 4)
// resets to 0 and returns false.
bool bNameCursorRight(NAME* pName, S32* pnPosition, U32 nChars) {
  if (*pnPosition / 2 + 1 >= static_cast<S32>(nChars)) {
    *pnPosition = 0;
    return false;
  }
  *pnPosition = 2 * nNameRight(pName, *pnPosition / 2);
  return true;
}

// Returns false, with the position at 0, when the cursor was already on the first character.
bool bNameCursorLeft(NAME* pName, S32* pnPosition) {
  const S32 i = nNameLeft(pName, *pnPosition / 2);
  *pnPosition = i < 0 ? 0 : 2 * i;
  return i >= 0;
}

// Removes blanks from the end; zeroing everything after the length also clears characters that sat
// beyond an earlier 0.
void vNameTrim(NAME* pName) {
  U32 n = nNameLength(*pName);
  // Stops at the first character: a name of blanks becomes empty.
  while (n > 0 && nameBlank(pName->au16[n - 1])) pName->au16[--n] = 0;
  std::fill(std::begin(pName->au16) + n, std::end(pName->au16), U16{0});
}

// Draws each character with its own width. The cursor's character gets a box 5 pixels wider than
// the glyph, its text moves 3 pixels right, and every later character moves 6 pixels right.
void vDrawEditChars(BITMAP* b, S32 x, S32 y, const U16* p, U32 n, S32 iCursor, bool bTypeLead,
                    const FONT_DEF* pFont) {
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  for (U32 i = 0; i < n; ++i) {
    const U16 c = p[i];
    // Only the first character of a wide name, with a code inside this range, is measured and
    // drawn through the Chinese waypoint routines.
    const bool bType = bTypeLead && i == 0 && bWide && c >= 0xFDD0 && c <= 0xFDFF;
    char ac[4] = {};
    if (bWide) {
      ac[0] = static_cast<char>(c >> 8);
      ac[1] = static_cast<char>(c);
    } else {
      ac[0] = static_cast<char>(c);
    }
    const U32 w = bType ? T_NAV_EDIT_u32GetWidthChineseWypt(pFont, c) : u32Width(pFont, ac);
    const bool bCursor = static_cast<S32>(i) == iCursor;
    const S32 xText = bCursor ? x + 3 : x;
    if (bCursor) {
      const POINT box{x, y - 3};
      G_BOX_vDraw(b, colour(130), &box, w + 5, 29);
    }
    if (bType) {
      POINT at{xText, y};
      T_NAV_EDIT_vPutChineseWypt(b, colour(131), &at, pFont, c);
    } else {
      vText(b, colour(131), xText, y, pFont, ac);
    }
    // Example: a 12-pixel cursor character at x 440 gets a box from 440 that is 17 wide, its text
    // at 443, and the next character at 458.
    x += static_cast<S32>(w) + (bCursor ? 6 : 0);
  }
}

}  // namespace nav_edit

// --- the set-up ------------------------------------------------------------------------------------

void T_NAV_EDIT_vEditWaypointSetup(U32 nIndex, T_NAV_EDIT_SELECT_WAYPOINT_FN pSave,
                                   T_NAV_EDIT_SELECT_WAYPOINT_FN pCancel, LANGUAGE_TEXT pTitle) {
  // Holds the frame's lock while it rebuilds the record, so no key or drawing sees a half-filled
  // session.
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  WPT_EDIT& e = s_WptEdit;
  // Clearing the record also clears the dirty flags, so EXIT before any change cancels without
  // asking.
  e = WPT_EDIT{};
  e.eState = WPT_EDIT_NAME;
  e.nPosition = 0;
  U32 u32Format = F_DD_MM_MMM;
  // If the setting cannot be fetched, the default F_DD_MM_MMM is kept, and the parser on save uses
  // the same format.
  if (H_DATABASE_bFetchU32(DBID_SIPF, &u32Format, nullptr, nullptr))
    e.ePosFormat = static_cast<NAV_FORMAT_ENUM>(u32Format);
  e.nLang = nCurrentLanguage();
  e.nIndex = nIndex;
  T_NAV_vCopyWaypoint(nIndex, &e.Waypoint);
  nav_edit::vNameFromStore(&e.Name, e.Waypoint.sName, sizeof e.Waypoint.sName, e.nLang);
  POSITION pos{};
  nv_MeterToDegr(&e.Waypoint.pt, &pos);
  U32 u32Datum = 0;
  // The texts show the position in the datum set in DBID_SDTM; the save converts them back to
  // WGS84.
  if (H_DATABASE_bFetchU32(DBID_SDTM, &u32Datum, nullptr, nullptr)) {
    double dLat = pos.lat;
    double dLon = pos.lon;
    WGS84_2_Datum(pos.lat, pos.lon, &dLat, &dLon, static_cast<DATUM_PLANE>(u32Datum));
    pos.lat = dLat;
    pos.lon = dLon;
  }
  U_NAV_vFormatPosition(D_POSITION_LAT, pos.lat, e.sLat, e.ePosFormat, e.nLang, IPS_SPACE);
  U_NAV_vFormatPosition(D_POSITION_LON, pos.lon, e.sLon, e.ePosFormat, e.nLang, IPS_SPACE);
  e.pSave = pSave;
  e.pCancel = pCancel;
  // Opens the screen last, once every field it draws is filled.
  nav_edit::vOpen(NAV_EDIT_WAYPOINT, pTitle);
}

// --- the answers (message-box task, RES_NAV_EDIT not taken) -----------------------------------

void T_NAV_vEWSave(void) {
  T_NAV_vEWSaveCommon();
  nav_edit::vGood();
}

// Answer to No: closes without storing anything.
void T_NAV_vEWCancel(void) {
  cancel();
  nav_edit::vGood();
}

// --- drawing and keys (under RES_NAV_EDIT) -------------------------------------------------------

namespace nav_edit {

// Draws the dialog frame, the five rows, and then the information panel. A row is highlighted when
// the state is its row state, and its value box is filled when the state is its value state.
void vEditWaypointRender(BITMAP* b) {
  const WPT_EDIT& e = s_WptEdit;
  const FONT_DEF* pFont = pBold17();
  roundedFilled(b, 128, 289, 23, 382, 394, 6);
  T_NAV_vDrawTitleBox(b, pTitle(), e.nLang);
  rounded(b, 131, 290, 96, 380, 320, 5);
  rounded(b, 131, 291, 97, 378, 318, 3);
  roundedFilled(b, 129, 292, 98, 376, 316, 3);

  const LANGUAGE_TEXT apLabels[WPT_FIELD_COUNT] = {Name, Latitude, Longitude, Icon, Save};
  const bool bMob = e.Waypoint.u8Status == kMobStatus;
  for (U32 f = 0; f < WPT_FIELD_COUNT; ++f) {
    const S32 y = kRowY[f];
    const char* zLabel = zText(apLabels[f], e.nLang);
    const U32 w = u32Width(pFont, zLabel);
    // Uses the state pairing: field 2 (longitude) has row state 5 and value state 6.
    const WPT_EDIT_STATE eRow = static_cast<WPT_EDIT_STATE>(2 * f + 1);
    if (f == WPT_FIELD_SAVE) {
      // The Save row has no value box; when focused, it gets a darker outline, a fill and an arrow
      // after its label.
      rounded(b, e.eState == eRow ? 131 : 130, 295, 123, w + 23, 33, 3);
      if (e.eState == eRow) {
        roundedFilled(b, 128, 295, 124, w + 21, 31, 3);
        U_MENU_vDrawArrowRight(b, POINT{kLabelX + static_cast<S32>(w) + 4, y - 1}, 23, colour(131));
      }
      vText(b, colour(131), kLabelX, y, pFont, zLabel);
      continue;
    }
    if (e.eState == eRow) {
      rounded(b, 130, 295, y - 5, w + 9, 33, 3);
      roundedFilled(b, 128, 296, y - 4, w + 7, 31, 3);
    }
    vText(b, colour(131), kLabelX, y, pFont, zLabel);
    const bool bEditing = e.eState == static_cast<WPT_EDIT_STATE>(eRow + 1);
    if (f == WPT_FIELD_ICON) {
      // A man-overboard waypoint shows its icon without a box, because it cannot be edited.
      if (!bMob) rounded(b, 130, 432, 176, 36, 36, 3);
      if (bEditing) roundedFilled(b, 100, 433, 177, 34, 34, 3);
      // An icon number past the table is drawn as the last icon instead of being read out of
      // range.
      const ICON* pIcon = g_NAV_Icons_Large[std::min<U32>(e.Waypoint.u8Icon, NUM_NAV_ICONS - 1)];
      if (pIcon != nullptr) {
        // Centres the icon in a 35-pixel square, so a 20-pixel icon starts at 433 + 7.
        const POINT at{433 + (35 - static_cast<S32>(G_ICON_u32GetWidth(pIcon))) / 2,
                       177 + (35 - static_cast<S32>(G_ICON_u32GetHeight(pIcon))) / 2};
        G_ICON_vPut(b, pIcon, &at);
      }
      continue;
    }
    // Man-overboard waypoints show latitude and longitude with no box, since no key reaches them.
    if (f == WPT_FIELD_NAME || !bMob) rounded(b, 130, kValueBoxX, y - 5, kValueBoxWidth, 33, 3);
    if (bEditing) roundedFilled(b, 128, kValueBoxX, y - 4, kValueBoxWidth, 31, 3);
    if (f == WPT_FIELD_NAME) {
      if (bEditing) {
        const bool bTyped = e.nLang >= kKorean && e.nLang <= kChineseTraditional;
        vDrawEditChars(b, kValueX, y, e.Name.au16, nNameLength(e.Name), e.nPosition / 2, bTyped, pFont);
      } else {
        char acName[T_NAV_EDIT_NAME_CHARS * 2 + 4] = {};
        // Passing two bytes fewer than the buffer holds keeps a terminator after even a wide name.
        vNameToStore(e.Name, e.nLang, acName, sizeof acName - 2);
        POINT at{kValueX, y - 3};
        T_NAV_EDIT_vRenderWyptRteTrkName(b, colour(131), &at, pFont, reinterpret_cast<const U8*>(acName));
      }
      continue;
    }
    const char* z = f == WPT_FIELD_LAT ? e.sLat : e.sLon;
    if (bEditing) {
      drawPositionValue(b, z, y, e.nPosition, pFont);
    } else {
      vText(b, colour(131), kValueX, y, pFont, z);
    }
  }
  drawInformation(b, e, pFont);
}

// Returns FALSE only for keys that are neither EXIT nor a cursor key, so those pass on. Any other
// cursor direction is taken and ignored.
BOOLEAN bEditWaypointHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter) {
  WPT_EDIT& e = s_WptEdit;
  if (pKey->key == KEY_EXIT) return exitKey(pAfter);
  if (pKey->key != KEY_CURSOR) return FALSE;
  U32 u32Column = 0;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
      u32Column = 0;
      break;
    case CURSOR_EAST:
      u32Column = 1;
      break;
    case CURSOR_SOUTH:
      u32Column = 2;
      break;
    case CURSOR_WEST:
      u32Column = 3;
      break;
    default:
      return TRUE;
  }
  // An out-of-range state is left as it is rather than used to index the tables.
  if (e.eState >= WPT_EDIT_STATE_COUNT) return TRUE;
  rewriteNextStates();
  const ACTION_FN pfn = s_apAction[e.eState][u32Column];
  if (pfn != nullptr) {
    // s_pAfter is set only for the action, so a save or cancel started by a key defers its
    // callback into pAfter.
    s_pAfter = pAfter;
    const BOOLEAN bDone = pfn();
    s_pAfter = nullptr;
    // FALSE comes only from the longitude check, so the key is rejected and the state stays
    // unchanged.
    if (bDone) {
      vMoveClick(pKey);
    } else {
      vBad();
    }
    return TRUE;
  }
  // For states that have no action, a zero entry means the key does nothing; any other entry moves
  // the focus and puts the cursor back to 0.
  const WPT_EDIT_STATE eNext = s_aeNextState[e.eState][u32Column];
  if (eNext != WPT_EDIT_NONE) {
    e.eState = eNext;
    e.nPosition = 0;
    vGood();
  }
  return TRUE;
}

}  // namespace nav_edit

// --- for tests --------------------------------------------------------------------------------------

T_NAV_EDIT_WAYPOINT_VIEW T_NAV_EDIT_sWaypointForTest(void) {
  // Takes the lock, so the copy matches one consistent state of the record.
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  const WPT_EDIT& e = s_WptEdit;
  T_NAV_EDIT_WAYPOINT_VIEW v{};
  v.eState = e.eState;
  v.nPosition = e.nPosition;
  v.nIndex = e.nIndex;
  v.Waypoint = e.Waypoint;
  std::copy(std::begin(e.Name.au16), std::end(e.Name.au16), v.au16Name);
  std::memcpy(v.sLat, e.sLat, sizeof v.sLat);
  std::memcpy(v.sLon, e.sLon, sizeof v.sLon);
  v.bLatDirty = e.bLatDirty;
  v.bLonDirty = e.bLonDirty;
  v.bDirty = e.bDirty;
  return v;
}

// Replaces a whole text and keeps its last two bytes zero, so textBytes and the parser always find
// a terminator.
void T_NAV_EDIT_vSetWaypointTextForTest(BOOLEAN bLatitude, const char* z, U32 u32Bytes) {
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  char* p = bLatitude ? s_WptEdit.sLat : s_WptEdit.sLon;
  std::memset(p, 0, T_NAV_EDIT_POSITION_BYTES);
  std::memcpy(p, z, std::min(u32Bytes, T_NAV_EDIT_POSITION_BYTES - 2));
}
