// The track screens of the edit frame: the current track's look, the
// defaults of newly saved tracks, the select-track list and the edit-track
// screen. The first two change their values in place row by row; the edit
// screen has a row and a value state per field. Nothing reaches the
// settings or the store but through the save functions.
#include "manager/t_nav_edit_track.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/g_box.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/grlib/gp_gl.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_edit_priv.h"
#include "nav/nav_patterns.h"
#include "navdata/t_nav_twr.h"
#include "ui/u_menu.h"

namespace {

using nav_edit::AFTER;
using nav_edit::colour;

// Row states and value states of the track screens. Each value state is its row's number plus one
// (NAME 1 and NAME_VALUE 2, STYLE 5 and STYLE_VALUE 6), and editKeys and drawEdit rely on that
// pairing. The current-track and defaults screens use only the row states VISIBILITY, STYLE, COLOR
// and SAVE.
typedef enum : U32 {
  TRK_EDIT_NONE = 0,
  TRK_EDIT_NAME = 1,
  TRK_EDIT_NAME_VALUE = 2,
  TRK_EDIT_VISIBILITY = 3,
  TRK_EDIT_VISIBILITY_VALUE = 4,
  TRK_EDIT_STYLE = 5,
  TRK_EDIT_STYLE_VALUE = 6,
  TRK_EDIT_COLOR = 7,
  TRK_EDIT_COLOR_VALUE = 8,
  TRK_EDIT_SAVE = 9,
} TRK_EDIT_STATE;

constexpr U32 kMaxStyle = 3;
constexpr U32 kMaxColour = 15;
// The colour choice one past the last colour, stored on the defaults screen to mean "pick a random
// colour for each new track".
constexpr U32 kRandomChoice = 16;
constexpr U32 kRandomColours = 15;  // a random pick is never white
constexpr U32 kNameChars = 9;
constexpr U32 kNameBytes = 20;  // the store's form: 9 wide characters and a zero pair
// Defaults visibility is stored as all bits set for visible and 0 for hidden; on reading it back,
// any non-zero value counts as visible.
constexpr U32 kAllVisible = 0xFFFFFFFFu;
constexpr U32 kMaxTracks = 50;
// Rows shown at once in the select-track list; the list scrolls when more tracks exist.
constexpr S32 kListRows = 6;
constexpr U32 kColourSlots = 148;  // slot 148 + colour

// The record the current-track, defaults and edit-track screens share.
struct TRK_EDIT {
  TRK_EDIT_STATE eState = TRK_EDIT_NONE;
  S32 nPosition = 0;  // name editing: byte offset of the character, in steps of 2
  // Index of the track being edited in the track store; it is also the slot handed to the save and
  // cancel callbacks.
  U32 nIndex = 0;
  // The name being edited, nine characters at most.
  nav_edit::NAME Name;
  // Point count and creation time are read once at set-up and only shown in the details panel.
  U16 u16Count = 0;
  U32 u32DateTime = 0;
  U32 nLang = 0;
  // Callbacks of the edit-track screen, each called with nIndex once the screen saves or cancels;
  // either may be null.
  T_NAV_EDIT_TRACK_FN pSave = nullptr;
  T_NAV_EDIT_TRACK_FN pCancel = nullptr;
  // Set by any change, the name included. It decides whether EXIT asks the save question or
  // cancels at once.
  BOOLEAN bDirty = FALSE;
  BOOLEAN bVisible = TRUE;
  // 0 to kMaxStyle; only styles 1 to 3 have a colour row (see hasColour).
  U32 u32Style = 0;
  // The colour actually written, 0 to kMaxColour. On the defaults screen it follows
  // u32ColorSetting, or holds the random pick.
  U32 u32ActualColor = 0;
  // Defaults screen only: 0 to kRandomChoice, where kRandomChoice means random.
  U32 u32ColorSetting = 0;
  // Per-field change flags: the write functions store only the fields whose flag is set.
  BOOLEAN bVisibleDirty = FALSE;
  BOOLEAN bColorDirty = FALSE;
  BOOLEAN bStyleDirty = FALSE;
  BOOLEAN bUseRandomColor = FALSE;
};

struct TRK_SEL {
  // Index into the sorted list of the highlighted row; nTop is the index shown in the first row.
  S32 nPosition = 0;
  S32 nTop = 0;
  // Track store indexes in the order T_NAV_vGetTracks returned them; only the first nCount are
  // valid.
  U16 au16SortedIndexes[kMaxTracks] = {};
  U32 nCount = 0;
  U32 nLang = 0;
  T_NAV_EDIT_TRACK_FN pSelect = nullptr;
  // Question asked before the selection goes through; null selects at once.
  LANGUAGE_TEXT pConfirmation = nullptr;
};

// Guarded by RES_NAV_EDIT.
TRK_EDIT s_TrkEdit;
TRK_SEL s_TrkSel;
S32 s_s32Left = 0;  // x0 of the last dialog drawn

// What a queued question's answer acts on: copied when the box is queued,
// read by the answer in the message-box task, which does not take
// RES_NAV_EDIT. A leaf lock: nothing is taken while it is held.
std::mutex s_answerMutex;
TRK_EDIT s_TrkAnswer;
// Set by the select list just before it queues its question, and read by T_NAV_vSTSelect.
U32 s_u32AnswerTrack = 0;
T_NAV_EDIT_TRACK_FN s_pfnAnswerSelect = nullptr;

// Called with RES_NAV_EDIT held, as the question is queued. The answer then acts on the values
// shown at that moment, even if s_TrkEdit is reset or reused before the user answers.
void keepForAnswer() {
  std::lock_guard<std::mutex> lock(s_answerMutex);
  s_TrkAnswer = s_TrkEdit;
}
TRK_EDIT answerCopy() {
  std::lock_guard<std::mutex> lock(s_answerMutex);
  return s_TrkAnswer;
}

// Closes the screen when one of these states is still open (a screen
// opened meanwhile stays).
void closeIfOpen(std::initializer_list<NAV_EDIT_STATE> states) {
  // Compares against the frame's current screen, so an answer that arrives after the user has
  // moved to another screen leaves that screen open.
  const NAV_EDIT_STATE e = T_NAV_EDIT_eState();
  if (std::find(states.begin(), states.end(), e) != states.end()) T_NAV_EDIT_vResetState();
}

// --- settings --------------------------------------------------------------------------

U32 fetchU32(FOURCHARID id, U32 uDefault) {
  U32 u = uDefault;
  // A failed fetch returns the default; it never returns whatever the store may have written into
  // u.
  if (!H_DATABASE_bFetchU32(id, &u, nullptr, nullptr)) return uDefault;
  return u;
}
// A stored style, colour or colour choice past its table opens as 0: it
// would index past the pictures and colour slots.
U32 within(U32 u, U32 uMax) { return u <= uMax ? u : 0; }

// --- values -------------------------------------------------------------------------------

bool hasColour(U32 u32Style) { return u32Style >= 1 && u32Style <= kMaxStyle; }

// Marks the field's own flag and the screen's overall flag, then gives the good click. Every value
// step calls it only after the value has actually moved.
void changed(BOOLEAN* pbFlag) {
  *pbFlag = TRUE;
  s_TrkEdit.bDirty = TRUE;
  nav_edit::vGood();
}

// "Up" hides and "Down" shows; a step toward the value already held gives the bad click and
// changes nothing.
void T_NAV_vETVisibilityUp() {
  if (!s_TrkEdit.bVisible) return nav_edit::vBad();
  s_TrkEdit.bVisible = FALSE;
  changed(&s_TrkEdit.bVisibleDirty);
}
void T_NAV_vETVisibilityDown() {
  if (s_TrkEdit.bVisible) return nav_edit::vBad();
  s_TrkEdit.bVisible = TRUE;
  changed(&s_TrkEdit.bVisibleDirty);
}
// The defaults screen steps the same value.
void T_NAV_vEDTVisibilityUp() { T_NAV_vETVisibilityUp(); }
void T_NAV_vEDTVisibilityDown() { T_NAV_vETVisibilityDown(); }

// Up lowers the style number and down raises it, clamped to 0..kMaxStyle with a bad click at
// either end.
void T_NAV_vETStyleUp() {
  if (s_TrkEdit.u32Style == 0) return nav_edit::vBad();
  --s_TrkEdit.u32Style;
  changed(&s_TrkEdit.bStyleDirty);
}
void T_NAV_vETStyleDown() {
  if (s_TrkEdit.u32Style >= kMaxStyle) return nav_edit::vBad();
  ++s_TrkEdit.u32Style;
  changed(&s_TrkEdit.bStyleDirty);
}

// Clamped to 0..kMaxColour. Stepping up also clears the random flag, so a value picked by hand is
// never treated as random.
void T_NAV_vETColorUp() {
  if (s_TrkEdit.u32ActualColor == 0) return nav_edit::vBad();
  --s_TrkEdit.u32ActualColor;
  s_TrkEdit.bUseRandomColor = FALSE;
  changed(&s_TrkEdit.bColorDirty);
}
void T_NAV_vETColorDown() {
  if (s_TrkEdit.u32ActualColor >= kMaxColour) return nav_edit::vBad();
  ++s_TrkEdit.u32ActualColor;
  changed(&s_TrkEdit.bColorDirty);
}

// From the random choice (16) a step up lands on colour 15 and clears the random flag. The actual
// colour always follows the choice.
void T_NAV_vEDTColorUp() {
  TRK_EDIT& t = s_TrkEdit;
  if (t.u32ColorSetting == 0) return nav_edit::vBad();
  --t.u32ColorSetting;
  t.u32ActualColor = t.u32ColorSetting;
  t.bUseRandomColor = FALSE;
  changed(&t.bColorDirty);
}
void T_NAV_vEDTColorDown() {
  TRK_EDIT& t = s_TrkEdit;
  // No step goes past the random choice: once random is set, only a step up leaves it.
  if (t.bUseRandomColor || t.u32ColorSetting >= kRandomChoice) return nav_edit::vBad();
  ++t.u32ColorSetting;
  if (t.u32ColorSetting == kRandomChoice) {
    // The library's generator, never seeded: the same picks as the store's.
    t.u32ActualColor = static_cast<U32>(std::rand()) % kRandomColours;
    t.bUseRandomColor = TRUE;
  } else {
    t.u32ActualColor = t.u32ColorSetting;
  }
  changed(&t.bColorDirty);
}

// --- the name ----------------------------------------------------------------------------

// The store's form of the language into working characters, cut to the
// nine the screen edits.
void nameFromStore(const char* z, U32 nLang, nav_edit::NAME* pName) {
  // Converts the stored bytes, then zeroes every character past the ninth, so a longer stored name
  // is cut to what the screen can edit.
  nav_edit::vNameFromStore(pName, z, kNameBytes, nLang);
  std::fill(std::begin(pName->au16) + kNameChars, std::end(pName->au16), U16{0});
}

// nPosition counts bytes in steps of two. For example, nPosition 6 gives character 3.
U32 cursorChar() { return static_cast<U32>(s_TrkEdit.nPosition / 2); }

void T_NAV_vETNameUp() {
  TRK_EDIT& t = s_TrkEdit;
  // Marks the screen dirty without a per-field flag: writeTrack always writes the name, so no flag
  // is needed.
  nav_edit::vNameStep(&t.Name, static_cast<S32>(cursorChar()), t.nLang, true, false);
  t.bDirty = TRUE;
}
void T_NAV_vETNameDown() {
  TRK_EDIT& t = s_TrkEdit;
  nav_edit::vNameStep(&t.Name, static_cast<S32>(cursorChar()), t.nLang, false, false);
  t.bDirty = TRUE;
}
void T_NAV_vETNameRight() {
  TRK_EDIT& t = s_TrkEdit;
  // When the cursor cannot move further right, the focus leaves the name and goes to the
  // visibility row.
  if (!nav_edit::bNameCursorRight(&t.Name, &t.nPosition, kNameChars)) t.eState = TRK_EDIT_VISIBILITY;
}
void T_NAV_vETNameLeft() {
  TRK_EDIT& t = s_TrkEdit;
  // When the cursor cannot move further left, editing ends and the focus returns to the name row.
  if (!nav_edit::bNameCursorLeft(&t.Name, &t.nPosition)) t.eState = TRK_EDIT_NAME;
}

// --- saving ---------------------------------------------------------------------------------

// Only what was changed is written (changed and changed back counts).
void writeCurrentTrack(const TRK_EDIT& t) {
  if (t.bStyleDirty) H_DATABASE_bUpdateValueU32(DBID_SNCP, t.u32Style, P_NORMAL);
  if (t.bColorDirty) H_DATABASE_bUpdateValueU32(DBID_SNCC, t.u32ActualColor, P_NORMAL);
  if (t.bVisibleDirty) H_DATABASE_bUpdateValueBoolean(DBID_SCTV, t.bVisible, P_NORMAL);
}
void writeDefaults(const TRK_EDIT& t) {
  // Written as all bits set or 0, the form T_NAV_EDIT_vTrackDefaultsSetup reads back.
  if (t.bVisibleDirty) H_DATABASE_bUpdateValueU32(DBID_SNDV, t.bVisible ? kAllVisible : 0, P_NORMAL);
  if (t.bStyleDirty) H_DATABASE_bUpdateValueU32(DBID_SNDS, t.u32Style, P_NORMAL);
  if (t.bColorDirty) {
    // Both the choice (which may be random) and the colour resolved from it are stored, so the
    // random pick persists next to the choice.
    H_DATABASE_bUpdateValueU32(DBID_SNRC, t.u32ColorSetting, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_SNDC, t.u32ActualColor, P_NORMAL);
  }
}
// The name always; the rest when changed. The store takes RES_NAV_DATA.
void writeTrack(const TRK_EDIT& t) {
  // Two bytes larger than the store form and zero-filled, so the converted name always ends in a
  // zero pair.
  char acName[kNameBytes + 2] = {};
  nav_edit::vNameToStore(t.Name, t.nLang, acName, kNameBytes);
  // The name is written on every save, even when only another field changed.
  T_NAV_vRenameTrack(t.nIndex, acName);
  if (t.bVisibleDirty) T_NAV_vSetTrackVisibility(t.nIndex, t.bVisible);
  if (t.bStyleDirty) T_NAV_bSetTrackStyle(t.nIndex, t.u32Style);
  if (t.bColorDirty) T_NAV_bSetTrackColor(t.nIndex, t.u32ActualColor);
}

// Every screen whose exit question can be answered by T_NAV_vETCancel; the cancel closes whichever
// of them is still open.
constexpr std::initializer_list<NAV_EDIT_STATE> kEditScreens = {NAV_EDIT_CURRENT_TRACK_APPEARANCE,
                                                                NAV_EDIT_TRACK, NAV_EDIT_TRACK_DEFAULT};

// EXIT on a row: the question when something was changed, else a cancel.
void exitRow(MESSAGEBOX_CHOICE pfnSave, AFTER* pAfter) {
  // With changes pending, the values are copied for the answer, and the question goes to the frame
  // with the given save function as yes and the cancel as no.
  if (s_TrkEdit.bDirty) {
    keepForAnswer();
    pAfter->pConfirm = Save_Changes;
    pAfter->pfnYes = pfnSave;
    pAfter->pfnNo = T_NAV_vETCancel;
    nav_edit::vGood();
    return;
  }
  // Nothing changed: the screen closes here and the frame gets the cancel callback with the track
  // index as its slot.
  T_NAV_EDIT_vResetState();
  pAfter->pfnWaypoint = s_TrkEdit.pCancel;
  pAfter->u32Slot = s_TrkEdit.nIndex;
  pAfter->bGoodClick = true;
}

// Moving to another row also resets the name cursor, so the next name edit starts at character 0.
void toRow(TRK_EDIT_STATE e) {
  s_TrkEdit.eState = e;
  s_TrkEdit.nPosition = 0;
}

// --- keys of the current-track and defaults screens --------------------------------------

BOOLEAN rowKeys(bool bDefaults, const MSG_KEY_CHANGE* pKey, AFTER* pAfter) {
  // Serves both the current-track screen and the defaults screen; bDefaults picks the defaults
  // versions of visibility and colour and their save function.
  TRK_EDIT& t = s_TrkEdit;
  if (pKey->key == KEY_EXIT) {
    exitRow(bDefaults ? T_NAV_vEDTSave : T_NAV_vECTSave, pAfter);
    return TRUE;
  }
  // Keys other than EXIT and the cursor pad are left to the frame.
  if (pKey->key != KEY_CURSOR) return FALSE;
  const CURSOR_POSITION c = pKey->cursor;
  const bool bUp = c == CURSOR_NORTH, bRight = c == CURSOR_EAST, bDown = c == CURSOR_SOUTH,
             bLeft = c == CURSOR_WEST;
  // Any other cursor value is consumed without effect.
  if (!bUp && !bRight && !bDown && !bLeft) return TRUE;
  switch (t.eState) {
    case TRK_EDIT_VISIBILITY:
      if (bRight) bDefaults ? T_NAV_vEDTVisibilityDown() : T_NAV_vETVisibilityDown();
      if (bLeft) bDefaults ? T_NAV_vEDTVisibilityUp() : T_NAV_vETVisibilityUp();
      // On the current-track screen, a hidden track has no style or colour rows (see layout), so
      // down goes straight to Save. The defaults screen always shows them.
      if (bDown) toRow(bDefaults || t.bVisible ? TRK_EDIT_STYLE : TRK_EDIT_SAVE);
      nav_edit::vGood();
      return TRUE;
    case TRK_EDIT_STYLE:
      if (bUp) toRow(TRK_EDIT_VISIBILITY);
      if (bRight) T_NAV_vETStyleDown();
      // Style 0 has no colour row, so down skips to Save.
      if (bDown) toRow(hasColour(t.u32Style) ? TRK_EDIT_COLOR : TRK_EDIT_SAVE);
      if (bLeft) T_NAV_vETStyleUp();
      nav_edit::vGood();
      return TRUE;
    case TRK_EDIT_COLOR:
      // Right lowers the colour, left raises it: the arrows drawn match.
      if (bUp) toRow(TRK_EDIT_STYLE);
      if (bRight) bDefaults ? T_NAV_vEDTColorUp() : T_NAV_vETColorUp();
      if (bDown) toRow(TRK_EDIT_SAVE);
      if (bLeft) bDefaults ? T_NAV_vEDTColorDown() : T_NAV_vETColorDown();
      nav_edit::vGood();
      return TRUE;
    case TRK_EDIT_SAVE:
      if (bUp) {
        // Going up from Save mirrors the downward path: a hidden current track goes back to
        // visibility; otherwise to colour when the style has one, or else to style.
        if (!bDefaults && !t.bVisible) {
          toRow(TRK_EDIT_VISIBILITY);
        } else {
          toRow(hasColour(t.u32Style) ? TRK_EDIT_COLOR : TRK_EDIT_STYLE);
        }
      } else if (bRight) {
        // Right on Save writes at once, with no question, and closes the screen.
        bDefaults ? writeDefaults(t) : writeCurrentTrack(t);
        T_NAV_EDIT_vResetState();
        nav_edit::vGood();
      } else if (bDefaults) {
        nav_edit::vGood();
      } else {
        nav_edit::vBad();
      }
      return TRUE;
    default:
      return TRUE;
  }
}

// --- keys of the edit-track screen ----------------------------------------------------------

BOOLEAN editKeys(const MSG_KEY_CHANGE* pKey, AFTER* pAfter) {
  TRK_EDIT& t = s_TrkEdit;
  // True while a field's value is being edited, as opposed to only its row being focused.
  const bool bValue = t.eState == TRK_EDIT_NAME_VALUE || t.eState == TRK_EDIT_VISIBILITY_VALUE ||
                      t.eState == TRK_EDIT_STYLE_VALUE || t.eState == TRK_EDIT_COLOR_VALUE;
  if (pKey->key == KEY_EXIT) {
    if (bValue) {
      // EXIT while editing a value only steps back to that field's row, using the row-plus-one
      // numbering: STYLE_VALUE 6 becomes STYLE 5.
      t.eState = static_cast<TRK_EDIT_STATE>(t.eState - 1);
      nav_edit::vGood();
    } else {
      exitRow(T_NAV_vETSave, pAfter);
    }
    return TRUE;
  }
  if (pKey->key != KEY_CURSOR) return FALSE;
  const CURSOR_POSITION c = pKey->cursor;
  const bool bUp = c == CURSOR_NORTH, bRight = c == CURSOR_EAST, bDown = c == CURSOR_SOUTH,
             bLeft = c == CURSOR_WEST;
  if (!bUp && !bRight && !bDown && !bLeft) return TRUE;
  // Taken from the style before this key is handled; a style step happens only in STYLE_VALUE,
  // which works out its own target.
  const TRK_EDIT_STATE afterStyle = hasColour(t.u32Style) ? TRK_EDIT_COLOR : TRK_EDIT_SAVE;
  switch (t.eState) {
    case TRK_EDIT_NAME:
      if (bRight) t.eState = TRK_EDIT_NAME_VALUE;
      if (bDown) toRow(TRK_EDIT_VISIBILITY);
      break;
    case TRK_EDIT_NAME_VALUE:
      if (bUp) T_NAV_vETNameUp();
      if (bRight) T_NAV_vETNameRight();
      if (bDown) T_NAV_vETNameDown();
      if (bLeft) T_NAV_vETNameLeft();
      // A held key steps on silently.
      nav_edit::vMoveClick(pKey);
      return TRUE;
    case TRK_EDIT_VISIBILITY:
      // On rows, up and left both move to the row above.
      if (bUp || bLeft) toRow(TRK_EDIT_NAME);
      if (bRight) t.eState = TRK_EDIT_VISIBILITY_VALUE;
      if (bDown) toRow(TRK_EDIT_STYLE);
      break;
    case TRK_EDIT_VISIBILITY_VALUE:
      if (bUp) T_NAV_vETVisibilityUp();
      if (bRight) toRow(TRK_EDIT_STYLE);
      if (bDown) T_NAV_vETVisibilityDown();
      if (bLeft) t.eState = TRK_EDIT_VISIBILITY;
      break;
    case TRK_EDIT_STYLE:
      if (bUp || bLeft) toRow(TRK_EDIT_VISIBILITY);
      if (bRight) t.eState = TRK_EDIT_STYLE_VALUE;
      if (bDown) toRow(afterStyle);
      break;
    case TRK_EDIT_STYLE_VALUE:
      if (bUp) T_NAV_vETStyleUp();
      // Right leaves the value for the next row: colour when the style has one, else Save.
      if (bRight) toRow(hasColour(t.u32Style) ? TRK_EDIT_COLOR : TRK_EDIT_SAVE);
      if (bDown) T_NAV_vETStyleDown();
      if (bLeft) t.eState = TRK_EDIT_STYLE;
      break;
    case TRK_EDIT_COLOR:
      if (bUp || bLeft) toRow(TRK_EDIT_STYLE);
      if (bRight) t.eState = TRK_EDIT_COLOR_VALUE;
      if (bDown) toRow(TRK_EDIT_SAVE);
      break;
    case TRK_EDIT_COLOR_VALUE:
      if (bUp) T_NAV_vETColorUp();
      if (bRight) toRow(TRK_EDIT_SAVE);
      if (bDown) T_NAV_vETColorDown();
      if (bLeft) t.eState = TRK_EDIT_COLOR;
      break;
    case TRK_EDIT_SAVE:
      // Up or left from Save goes to colour when the style has one, or else to style.
      if (bUp || bLeft) toRow(afterStyle == TRK_EDIT_COLOR ? TRK_EDIT_COLOR : TRK_EDIT_STYLE);
      if (bRight) {
        // Right on Save writes the track without a question, closes the screen and hands the frame
        // the save callback with the track index as slot.
        writeTrack(t);
        T_NAV_EDIT_vResetState();
        pAfter->pfnWaypoint = t.pSave;
        pAfter->u32Slot = t.nIndex;
        pAfter->bGoodClick = true;
      }
      break;
    default:
      return TRUE;
  }
  nav_edit::vGood();
  return TRUE;
}

// --- drawing shared by the dialogs --------------------------------------------------------

void hline(BITMAP* b, U32 u32Slot, S32 x0, S32 x1, S32 y) {
  const POINT a{x0, y};
  const POINT e{x1, y};
  G_LINE_vDraw(b, colour(u32Slot), &a, &e);
}
void vline(BITMAP* b, U32 u32Slot, S32 x, S32 y0, S32 y1) {
  const POINT a{x, y0};
  const POINT e{x, y1};
  G_LINE_vDraw(b, colour(u32Slot), &a, &e);
}
void icon(BITMAP* b, const ICON& i, S32 x, S32 y) {
  const POINT at{x, y};
  G_ICON_vPut(b, &i, &at);
}
S32 width(const FONT_DEF* pFont, const char* z) { return static_cast<S32>(nav_edit::u32Width(pFont, z)); }

// Indexed by style 0..kMaxStyle; callers clamp the index with std::min.
const ICON* const s_apStyleIcons[kMaxStyle + 1] = {
    &CV_Tarsel_Track_Style_Dot_Large, &CV_Tarsel_Track_Style_Dot_Small, &CV_Tarsel_Track_Style_Line_Small,
    &CV_Tarsel_Track_Style_Line_Large};
// Indexed by colour 0..kMaxColour; index 15 is white, the colour a random pick never gives.
const ICON* const s_apColourIcons[kMaxColour + 1] = {
    &CV_Tarsel_Track_Color_Black,       &CV_Tarsel_Track_Color_Dark_Red, &CV_Tarsel_Track_Color_Light_Green,
    &CV_Tarsel_Track_Color_Beige,       &CV_Tarsel_Track_Color_Navy,     &CV_Tarsel_Track_Color_Maroon,
    &CV_Tarsel_Track_Color_Light_Blue,  &CV_Tarsel_Track_Color_Gray,     &CV_Tarsel_Track_Color_Dark_Gray,
    &CV_Tarsel_Track_Color_Red,         &CV_Tarsel_Track_Color_Lime,     &CV_Tarsel_Track_Color_Yellow,
    &CV_Tarsel_Track_Color_Bright_Blue, &CV_Tarsel_Track_Color_Magenta,  &CV_Tarsel_Track_Color_Teal,
    &CV_Tarsel_Track_Color_White};

// Where the current-track and defaults dialogs lie.
struct DIALOG {
  // x0 is the dialog's left edge, yb the body's bottom, h the body's height and yS the y of the
  // Save label; bStyle and bColour tell whether those rows are shown.
  S32 x0, yb, h, yS;
  bool bStyle, bColour;
};
DIALOG layout(bool bDefaults, const TRK_EDIT& t) {
  const S32 X = static_cast<S32>(T_INFO_u32XOrigin());
  // Centres the dialog between the display's x origin and 390. For example, origin 0 gives x0 195
  // and origin 100 gives x0 245. Style rows show on the defaults screen or for a visible track.
  DIALOG d{X + (390 - X) / 2, 0, 0, 0, bDefaults || t.bVisible != FALSE, false};
  d.bColour = d.bStyle && hasColour(t.u32Style);
  // Each body grows by 54 pixels per shown row and always ends at y 349, where the title bar
  // starts (238+111, 184+165 and 130+219 all give 349).
  if (!d.bStyle) {
    d.yb = 238, d.h = 111, d.yS = 272;
  } else if (!d.bColour) {
    d.yb = 184, d.h = 165, d.yS = 218;
  } else {
    d.yb = 130, d.h = 219, d.yS = 164;
  }
  return d;
}

// The focus frame: a 408 by 54 bold box, three pixels thick, laid over the focused row's band.
void focus(BITMAP* b, S32 x, S32 y) { T_NAV_EDIT_vDrawBoldBox(b, colour(241), POINT{x, y}, 408, 54, 3); }

void renderRows(BITMAP* b, bool bDefaults) {
  const TRK_EDIT& t = s_TrkEdit;
  const DIALOG d = layout(bDefaults, t);
  // Kept so the test view can report where the dialog was placed.
  s_s32Left = d.x0;
  const S32 x0 = d.x0;
  const U32 nLang = t.nLang;
  const FONT_DEF* pBold = nav_edit::pBold17();
  const FONT_DEF* pLabel = nav_edit::pRegular17();
  // Title bar.
  const POINT bar{x0, 349};
  G_BOX_vDrawFilled(b, colour(239), &bar, 410, 39);
  G_BOX_vDraw(b, colour(32), &bar, 410, 39);
  hline(b, 236, x0 + 1, x0 + 408, 386);
  vline(b, 236, x0 + 1, 350, 386);
  hline(b, 239, x0 + 2, x0 + 408, 349);
  vline(b, 239, x0 + 408, 350, 385);
  nav_edit::vText(b, colour(35), x0 + 10, 360, pBold, nav_edit::zText(nav_edit::pTitle(), nLang));
  // Body.
  const POINT body{x0, d.yb};
  G_BOX_vDraw(b, colour(32), &body, 410, static_cast<U32>(d.h));
  const POINT fill{x0 + 1, d.yb + 1};
  G_BOX_vDrawFilled(b, colour(238), &fill, 408, static_cast<U32>(d.h - 2));
  // Labels and separators.
  nav_edit::vText(b, colour(35), x0 + 9, 326, pLabel, nav_edit::zText(Visibility, nLang));
  hline(b, 236, x0 + 11, x0 + 398, 294);
  if (d.bStyle) {
    nav_edit::vText(b, colour(35), x0 + 9, 272, pLabel, nav_edit::zText(Track_Style, nLang));
    // The separator is left out while the style row is focused, because the focus frame is drawn
    // on that same line.
    if (t.eState != TRK_EDIT_STYLE) hline(b, 236, x0 + 11, x0 + 398, 240);
  }
  if (d.bColour) {
    nav_edit::vText(b, colour(35), x0 + 9, d.yb + 88, pLabel, nav_edit::zText(Track_Color, nLang));
    if (t.eState != TRK_EDIT_COLOR) hline(b, 236, x0 + 11, x0 + 398, d.yb + 56);
  }
  nav_edit::vText(b, colour(35), x0 + 9, d.yS, pLabel, nav_edit::zText(Save, nLang));

  // Visibility.
  const char* zVis = nav_edit::zText(t.bVisible ? Visible : Hidden, nLang);
  const S32 wVis = width(pBold, zVis);
  // Focused: the word is centred, with one arrow toward the other value. Visible shows the left
  // arrow, since left hides the track; hidden shows the right arrow.
  if (t.eState == TRK_EDIT_VISIBILITY) {
    const S32 x = x0 + (410 - wVis) / 2;
    nav_edit::vText(b, colour(35), x, 302, pBold, zVis);
    if (t.bVisible) {
      icon(b, CV_Tarsel_Selection_Arrow_Left, x - 29, 296);
    } else {
      icon(b, CV_Tarsel_Selection_Arrow_Right, x + wVis + 10, 296);
    }
    focus(b, x0 + 1, 294);
  } else {
    // Unfocused values are right-aligned to end at x0 + 400.
    nav_edit::vText(b, colour(35), x0 + 400 - wVis, 302, pBold, zVis);
  }
  // Style.
  if (d.bStyle) {
    const ICON& s = *s_apStyleIcons[std::min(t.u32Style, kMaxStyle)];
    if (t.eState == TRK_EDIT_STYLE) {
      icon(b, s, x0 + 83, 239);
      // Arrows appear only where a step is possible: left while the style is above 0, right while
      // it is below kMaxStyle.
      if (t.u32Style > 0) icon(b, CV_Tarsel_Selection_Arrow_Left, x0 + 51, 242);
      if (t.u32Style < kMaxStyle) icon(b, CV_Tarsel_Selection_Arrow_Right, x0 + 330, 242);
      focus(b, x0 + 1, 240);
    } else {
      icon(b, s, x0 + 155, 240);
    }
  }
  // Colour.
  if (d.bColour) {
    const bool bFocused = t.eState == TRK_EDIT_COLOR;
    // A random default shows the word instead of a swatch. When focused it has only the right
    // arrow, because left cannot rise past random.
    if (bDefaults && t.bUseRandomColor) {
      const char* zRandom = nav_edit::zText(Random, nLang);
      const S32 w = width(pBold, zRandom);
      if (bFocused) {
        const S32 x = x0 + (410 - w) / 2;
        nav_edit::vText(b, colour(35), x, d.yb + 64, pBold, zRandom);
        icon(b, CV_Tarsel_Selection_Arrow_Right, x + w + 3, d.yb + 58);
      } else {
        nav_edit::vText(b, colour(35), x0 + 399 - w, d.yb + 64, pBold, zRandom);
      }
    } else {
      const S32 xTray = x0 + (bFocused ? 83 : 155);
      icon(b, CV_Tarsel_Track_Color_Tray, xTray, d.yb + 57);
      icon(b, *s_apColourIcons[std::min(t.u32ActualColor, kMaxColour)], xTray + 2, d.yb + 57 + 8);
      if (bFocused) {
        // On the defaults screen the left arrow stays until the random choice is reached; on the
        // current-track screen it stays until the last colour.
        const bool bCanRise = bDefaults ? t.u32ColorSetting < kRandomChoice : t.u32ActualColor < kMaxColour;
        if (bCanRise) icon(b, CV_Tarsel_Selection_Arrow_Left, x0 + 51, d.yb + 58);
        // Right lowers the colour, so its arrow shows only above colour 0.
        if (t.u32ActualColor > 0)
          icon(b, CV_Tarsel_Selection_Arrow_Right, x0 + (bDefaults ? 330 : 332), d.yb + 58);
      }
    }
    if (bFocused) focus(b, x0 + 1, d.yb + 56);
  }
  // Save.
  if (t.eState == TRK_EDIT_SAVE) {
    focus(b, x0 + 1, d.yb + 2);
    icon(b, CV_Tarsel_Action_Arrow, x0 + 376, d.yb + 3);
  }
}

// --- drawing of the select list and the edit screen --------------------------------------

// Appends to a text in the current language's form: zPart in that form,
// or zNarrow 8-bit (widened byte by byte in a wide language).
void append(char* z, U32 u32Size, const char* zPart) {
  // Measures the text already present in the current language's form and keeps room for a two-byte
  // terminator. If the buffer is full, nothing is appended.
  const U32 u32Used = U_WSTRING_u32w_strlen(z, FALSE);
  if (u32Used + 2 >= u32Size) return;
  U_WSTRING_vw_strncpy(z + u32Used, zPart, u32Size - u32Used - 2, FALSE);
}
void appendNarrow(char* z, U32 u32Size, const char* zNarrow) {
  char ac[64] = {};
  if (U_WSTRING_bIsUnicodeLanguage()) {
    // Each narrow byte goes to the odd byte of a character, with a zero byte first. The bound
    // keeps the final zero pair, so at most 31 characters fit in 64 bytes.
    for (U32 i = 0; zNarrow[i] != 0 && 2 * i + 3 < sizeof ac; ++i) ac[2 * i + 1] = zNarrow[i];
  } else {
    std::strncpy(ac, zNarrow, sizeof ac - 1);
  }
  append(z, u32Size, ac);
}

// "Created: time" with the date right-aligned to end at x 654, without the
// seconds when both are wider than 348 pixels; the point count above it.
void drawCreated(BITMAP* b, S32 y, U32 u32Time, U16 u16Count, U32 nLang) {
  const FONT_DEF* pFont = nav_edit::pRegular17();
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  // Builds "Created" plus the time into pLine and lets T_INFO_vFormatTime fill pDate; each call
  // clears pLine first, so the second call replaces the first line.
  auto line = [&](BOOLEAN bSeconds, char* pLine, U32 u32Size, char* pDate) {
    char acTime[96] = {};
    T_INFO_vFormatTime(static_cast<time_t>(u32Time), bSeconds, TRUE, acTime, pDate, nullptr);
    std::memset(pLine, 0, u32Size);
    append(pLine, u32Size, nav_edit::zText(Created, nLang));
    appendNarrow(pLine, u32Size, bWide ? ":" : ": ");
    append(pLine, u32Size, acTime);
    if (bSeconds) appendNarrow(pLine, u32Size, " ");
  };
  char acLine[192];
  char acDate[96] = {};
  line(TRUE, acLine, sizeof acLine, acDate);
  // For example, a 250-pixel line and a 120-pixel date make 370, above 348, so the line is built
  // again without seconds.
  if (width(pFont, acLine) + width(pFont, acDate) > 348) line(FALSE, acLine, sizeof acLine, acDate);
  nav_edit::vText(b, colour(131), 306, y, pFont, acLine);
  nav_edit::vText(b, colour(131), 654 - width(pFont, acDate), y, pFont, acDate);
  char acCount[16];
  // For example, 37 points gives "37 ", which the label then follows.
  std::snprintf(acCount, sizeof acCount, "%d ", static_cast<int>(u16Count));
  char acText[96] = {};
  appendNarrow(acText, sizeof acText, acCount);
  append(acText, sizeof acText, nav_edit::zText(Trackpoints, nLang));
  nav_edit::vText(b, colour(131), 306, y + 30, pFont, acText);
}

void panel(BITMAP* b, S32 x, S32 y, U32 w, U32 h) {
  const POINT a{x, y};
  G_BOX_vDrawRounded(b, colour(131), &a, w, h, 5);
  const POINT i{x + 1, y + 1};
  G_BOX_vDrawRounded(b, colour(131), &i, w - 2, h - 2, 3);
}

void drawSelect(BITMAP* b) {
  const TRK_SEL& s = s_TrkSel;
  T_NAV_vDrawTitleBox(b, nav_edit::pTitle(), s.nLang);
  const POINT outer{343, 109};
  G_BOX_vDrawRoundedFilled(b, colour(128), &outer, 274, 296, 4);
  const POINT f1{344, 110};
  G_BOX_vDrawRounded(b, colour(131), &f1, 272, 294, 4);
  const POINT f2{345, 111};
  G_BOX_vDrawRounded(b, colour(131), &f2, 270, 292, 2);
  const POINT f3{346, 112};
  G_BOX_vDrawRoundedFilled(b, colour(129), &f3, 268, 290, 2);
  const FONT_DEF* pFont = nav_edit::pRegular17();
  U32 u32Time = 0;
  U16 u16Count = 0;
  {
    // RES_NAV_DATA is held while the track headers are read; the highlighted row's time and count
    // are copied out before it is released.
    L_MUTEX_Guard data(RES_NAV_DATA);
    for (S32 k = 0; k < kListRows; ++k) {
      const S32 n = s.nTop + k;
      // Rows past the last track stop the loop. Row k is drawn at y 276 - 32k, from 276 down to
      // 116.
      if (n < 0 || static_cast<U32>(n) >= s.nCount) break;
      const S32 y = 276 - 32 * k;
      if (n == s.nPosition) {
        const POINT fr{350, y - 3};
        G_BOX_vDrawRounded(b, colour(130), &fr, 260, 29, 4);
        const POINT fi{351, y - 2};
        G_BOX_vDrawRoundedFilled(b, colour(128), &fi, 258, 27, 4);
        U_MENU_vDrawArrowRight(b, POINT{592, y}, 23, colour(130));
      }
      const TRACK_HEADER* pHeader = T_NAV_pGetTrackHeader(s.au16SortedIndexes[n]);
      // A track with no header leaves its row empty, apart from the highlight.
      if (pHeader == nullptr) continue;
      // Twice the header's name size plus two, zero-filled, so the copied name is always
      // zero-terminated whatever its form.
      char acName[sizeof pHeader->sName * 2 + 2] = {};
      std::memcpy(acName, pHeader->sName, sizeof pHeader->sName);
      POINT at{356, y};
      T_NAV_EDIT_vRenderWyptRteTrkName(b, colour(131), &at, pFont, reinterpret_cast<const U8*>(acName));
      if (n == s.nPosition) {
        u32Time = pHeader->u32DateTime;
        u16Count = pHeader->u16Count;
      }
    }
  }
  const bool bAbove = s.nTop > 0;
  // Compared in 64 bits, so the signed top plus rows and the unsigned count are compared without
  // sign conversion.
  const bool bBelow = static_cast<S64>(s.nTop) + kListRows < static_cast<S64>(s.nCount);
  if (bAbove || bBelow) {
    hline(b, 236, 615, 655, 110);
    // The footer shows which directions have tracks out of view.
    const ICON* p = bAbove && bBelow ? &CV_Tarsel_Footer_Both
                    : bAbove         ? &CV_Tarsel_Footer_Up
                                     : &CV_Tarsel_Footer_Down;
    // Centres the icon in the 40-pixel column from x 615, resting on y 110.
    icon(b, *p, 615 + (40 - static_cast<S32>(G_ICON_u32GetWidth(p))) / 2,
         110 - static_cast<S32>(G_ICON_u32GetHeight(p)));
  }
  // The highlighted track's details.
  const POINT info{289, 7};
  G_BOX_vDrawRoundedFilled(b, colour(128), &info, 382, 78, 6);
  panel(b, 290, 8, 380, 76);
  drawCreated(b, 22, u32Time, u16Count, s.nLang);
}

// A label with the focus frame when its row is focused.
void editLabel(BITMAP* b, LANGUAGE_TEXT p, S32 y, bool bFocused, U32 nLang) {
  const char* z = nav_edit::zText(p, nLang);
  const S32 w = width(nav_edit::pRegular17(), z);
  if (bFocused) {
    const POINT fr{295, y - 5};
    G_BOX_vDrawRounded(b, colour(130), &fr, static_cast<U32>(w + 9), 33, 4);
    const POINT fi{296, y - 4};
    G_BOX_vDrawRoundedFilled(b, colour(128), &fi, static_cast<U32>(w + 7), 31, 3);
  }
  nav_edit::vText(b, colour(131), 300, y, nav_edit::pRegular17(), z);
}

// A value box, filled while its value is edited.
void valueBox(BITMAP* b, S32 x, S32 y, U32 w, bool bEditing) {
  const POINT a{x, y};
  if (bEditing) G_BOX_vDrawRoundedFilled(b, colour(128), &a, w, 33, 4);
  G_BOX_vDrawRounded(b, colour(130), &a, w, 33, 4);
}

// The style as the chart draws it, along y 247 from x 436 to 660.
void stylePreview(BITMAP* b, U32 u32Style, U32 u32Colour) {
  // Draws straight into the bitmap's buffer through a graphics context, the way the chart draws
  // tracks.
  GR_CONTEXT gc{};
  gr_InitGC(&gc, static_cast<SINT>(b->__u32PixelWidthOfBuffer), b->pixels_high_full_screen,
            reinterpret_cast<VSCREENPTR>(b->pBuffer));
  gr_SetPatternStatus(&gc, GL_FALSE);
  gr_SetBitmapZoom(&gc, 1, 1);
  gr_SetBitmapDirection(&gc, 0);
  gr_SetTranspAttr(&gc, 0, 15);
  // The colour number 0..15 is passed as the pen colour directly, not through the colour slots.
  gr_SetColor(&gc, static_cast<SINT>(u32Colour));
  gr_SetDrawingTool(&gc, STD_PEN);
  gr_SetPixelSize(&gc, 1);
  if (u32Style == 0) {
    // Style 0 puts the track-point bitmap every 13 pixels from 436 through 657, 18 dots in all.
    for (S32 x = 436; x <= 660; x += 13) {
      gr_SetAbsPenPos(&gc, x - 1, 247 - 1);
      gr_PrintBitmapWithType(&gc, NAV_BITMAP_TRACK_POINT, 0);
    }
    return;
  }
  // Style 1 draws a patterned line, style 3 a two-pixel brush line, and style 2 a plain one-pixel
  // pen line.
  if (u32Style == 1) {
    gr_SetPatternType(&gc, NAV_PATTERN_TABLE);
    gr_SetPatternIndex(&gc, 0);
    gr_ResetPattern(&gc);
    gr_SetPatternStatus(&gc, GL_TRUE);
  } else if (u32Style == 3) {
    gr_SetDrawingTool(&gc, BRUSH);
    gr_SetPixelSize(&gc, 2);
  }
  gr_SetAbsPenPos(&gc, 436, 247);
  gr_DrawAbsLine(&gc, 660, 247);
}

void drawEdit(BITMAP* b) {
  const TRK_EDIT& t = s_TrkEdit;
  const U32 nLang = t.nLang;
  const POINT back{289, 17};
  G_BOX_vDrawRoundedFilled(b, colour(128), &back, 382, 396, 6);
  T_NAV_vDrawTitleBox(b, nav_edit::pTitle(), nLang);
  panel(b, 290, 92, 380, 320);
  const POINT fill{292, 94};
  G_BOX_vDrawRoundedFilled(b, colour(129), &fill, 376, 316, 3);
  const TRK_EDIT_STATE e = t.eState;
  // True when the row or its value is focused, using the row-plus-one numbering of the value
  // states.
  auto on = [&](TRK_EDIT_STATE row) { return e == row || e == row + 1; };
  editLabel(b, Name, 357, on(TRK_EDIT_NAME), nLang);
  editLabel(b, Visibility, 297, on(TRK_EDIT_VISIBILITY), nLang);
  editLabel(b, Track_Style, 237, on(TRK_EDIT_STYLE), nLang);
  if (hasColour(t.u32Style)) editLabel(b, Track_Color, 177, on(TRK_EDIT_COLOR), nLang);
  editLabel(b, Save, 117, e == TRK_EDIT_SAVE, nLang);
  if (e == TRK_EDIT_SAVE) {
    const S32 w = width(nav_edit::pRegular17(), nav_edit::zText(Save, nLang));
    U_MENU_vDrawArrowRight(b, POINT{300 + w + 8, 114}, 23, colour(130));
  }

  // The name: in the language's store form, or character by character
  // with the cursor's one framed while edited.
  const FONT_DEF* pFont = nav_edit::pRegular17();
  valueBox(b, 390, 352, 275, e == TRK_EDIT_NAME_VALUE);
  if (e == TRK_EDIT_NAME_VALUE) {
    // While the name is being edited, it is drawn character by character with the cursor's
    // character marked.
    nav_edit::vDrawEditChars(b, 395, 357, t.Name.au16, nav_edit::nNameLength(t.Name),
                             static_cast<S32>(cursorChar()), false, pFont);
  } else {
    char acName[kNameBytes + 2] = {};
    // Otherwise the name is drawn through the same conversion to the store form that saving uses.
    nav_edit::vNameToStore(t.Name, nLang, acName, kNameBytes);
    POINT at{395, 357 - 3};
    T_NAV_EDIT_vRenderWyptRteTrkName(b, colour(131), &at, pFont, reinterpret_cast<const U8*>(acName));
  }
  // Visibility.
  const FONT_DEF* pBold = nav_edit::pBold17();
  // The box fits the longer of the two words plus 21, so it keeps its size when the value flips.
  const S32 wWords =
      std::max(width(pBold, nav_edit::zText(Visible, nLang)), width(pBold, nav_edit::zText(Hidden, nLang)));
  valueBox(b, 432, 292, static_cast<U32>(wWords + 21), e == TRK_EDIT_VISIBILITY_VALUE);
  nav_edit::vText(b, colour(131), 437, 297, pBold, nav_edit::zText(t.bVisible ? Visible : Hidden, nLang));
  // Style.
  valueBox(b, 432, 232, 232, e == TRK_EDIT_STYLE_VALUE);
  stylePreview(b, t.u32Style, std::min(t.u32ActualColor, kMaxColour));
  // Colour.
  if (hasColour(t.u32Style)) {
    valueBox(b, 432, 172, 232, e == TRK_EDIT_COLOR_VALUE);
    const POINT inner{436, 176};
    G_BOX_vDraw(b, colour(130), &inner, 224, 25);
    const POINT swatch{437, 177};
    // The swatch uses slot kColourSlots plus the colour. For example, colour 9 uses slot 157.
    G_BOX_vDrawFilled(b, colour(kColourSlots + std::min(t.u32ActualColor, kMaxColour)), &swatch, 222, 23);
  }
  // The track's details.
  panel(b, 290, 18, 380, 76);
  drawCreated(b, 32, t.u32DateTime, t.u16Count, nLang);
}

}  // namespace

// --- set-ups ----------------------------------------------------------------------------------

void T_NAV_EDIT_vCurrentTrackAppearanceSetup(void) {
  {
    L_MUTEX_Guard guard(RES_NAV_EDIT);
    TRK_EDIT& t = s_TrkEdit;
    // The whole record is reset so no flags, name or callbacks carry over from an earlier screen.
    t = TRK_EDIT{};
    t.eState = TRK_EDIT_VISIBILITY;
    t.nLang = nCurrentLanguage();
    BOOLEAN bShown = TRUE;
    // A missing entry opens as visible.
    if (!H_DATABASE_bFetchBoolean(DBID_SCTV, &bShown, nullptr, nullptr)) bShown = TRUE;
    t.bVisible = bShown ? TRUE : FALSE;
    t.u32Style = within(fetchU32(DBID_SNCP, 0), kMaxStyle);
    t.u32ActualColor = within(fetchU32(DBID_SNCC, 0), kMaxColour);
    nav_edit::vOpen(NAV_EDIT_CURRENT_TRACK_APPEARANCE, Current_Track);
  }
  // Noted after RES_NAV_EDIT has been released.
  nav_edit::vNoteCall(&T_NAV_EDIT_CALLS::u32TrackAppearance);
}

void T_NAV_EDIT_vTrackDefaultsSetup(void) {
  {
    L_MUTEX_Guard guard(RES_NAV_EDIT);
    TRK_EDIT& t = s_TrkEdit;
    t = TRK_EDIT{};
    t.eState = TRK_EDIT_VISIBILITY;
    t.nLang = nCurrentLanguage();
    t.bVisible = fetchU32(DBID_SNDV, kAllVisible) != 0 ? TRUE : FALSE;
    t.u32Style = within(fetchU32(DBID_SNDS, 0), kMaxStyle);
    // The choice may be 0..kRandomChoice, with kRandomChoice meaning random; the stored actual
    // colour is read separately so the last pick is shown.
    t.u32ColorSetting = within(fetchU32(DBID_SNRC, 0), kRandomChoice);
    t.bUseRandomColor = t.u32ColorSetting == kRandomChoice ? TRUE : FALSE;
    t.u32ActualColor = within(fetchU32(DBID_SNDC, 0), kMaxColour);
    nav_edit::vOpen(NAV_EDIT_TRACK_DEFAULT, Default_Track);
  }
  nav_edit::vNoteCall(&T_NAV_EDIT_CALLS::u32TrackDefaults);
}

BOOLEAN T_NAV_EDIT_bSelectTrackSetup(T_NAV_EDIT_TRACK_FN pfnSelect, LANGUAGE_TEXT pConfirm,
                                     LANGUAGE_TEXT pTitle) {
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  U32 nCount = 0;
  U16 au16[kMaxTracks] = {};
  // A list with no tracks opens nothing and returns FALSE; the select state keeps its previous
  // contents.
  T_NAV_vGetTracks(&nCount, au16);
  if (nCount == 0) return FALSE;
  TRK_SEL& s = s_TrkSel;
  // The count is capped at kMaxTracks, the size of the index array.
  s.nCount = std::min(nCount, kMaxTracks);
  // All kMaxTracks slots are copied, zero past the returned count; only the first nCount are ever
  // shown or selected.
  std::copy(au16, au16 + kMaxTracks, s.au16SortedIndexes);
  s.nPosition = 0;
  s.nTop = 0;
  s.nLang = nCurrentLanguage();
  s.pSelect = pfnSelect;
  s.pConfirmation = pConfirm;
  nav_edit::vOpen(NAV_EDIT_SELECT_TRACK, pTitle);
  return TRUE;
}

void T_NAV_EDIT_vEditTrackSetup(U32 nIndex, T_NAV_EDIT_TRACK_FN pfnSave, T_NAV_EDIT_TRACK_FN pfnCancel,
                                LANGUAGE_TEXT pTitle) {
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  TRK_EDIT& t = s_TrkEdit;
  t = TRK_EDIT{};
  t.eState = TRK_EDIT_NAME;
  t.nIndex = nIndex;
  t.nLang = nCurrentLanguage();
  char acName[kNameBytes + 2] = {};
  // Reads the stored name, point count and creation time; the name buffer is zero-filled and two
  // bytes larger than kNameBytes.
  T_NAV_vCopyTrackInfo(nIndex, acName, kNameBytes, &t.u16Count, &t.u32DateTime);
  nameFromStore(acName, t.nLang, &t.Name);
  t.pSave = pfnSave;
  t.pCancel = pfnCancel;
  t.bVisible = T_NAV_bGetTrackVisibility(nIndex);
  // A missing style (4) or colour (16) entry opens as 0.
  t.u32Style = within(T_NAV_nGetTrackStyle(nIndex), kMaxStyle);
  t.u32ActualColor = within(T_NAV_nGetTrackColor(nIndex), kMaxColour);
  nav_edit::vOpen(NAV_EDIT_TRACK, pTitle);
}

// --- answers (message-box task; RES_NAV_EDIT is not taken) ---------------------------------

void T_NAV_vECTSave(void) {
  // Works on the copy made when the question was queued; RES_NAV_EDIT is not taken in the
  // message-box task.
  writeCurrentTrack(answerCopy());
  closeIfOpen({NAV_EDIT_CURRENT_TRACK_APPEARANCE});
  nav_edit::vGood();
}

void T_NAV_vEDTSave(void) {
  writeDefaults(answerCopy());
  closeIfOpen({NAV_EDIT_TRACK_DEFAULT});
  nav_edit::vGood();
}

void T_NAV_vETSave(void) {
  const TRK_EDIT t = answerCopy();
  writeTrack(t);
  closeIfOpen({NAV_EDIT_TRACK});
  // Unlike the Save row, which hands the callback to the frame, the answer calls it directly after
  // the write and the close.
  if (t.pSave != nullptr) t.pSave(t.nIndex);
  nav_edit::vGood();
}

void T_NAV_vETCancel(void) {
  const TRK_EDIT t = answerCopy();
  // The cancel is the "no" of all three exit questions, so it closes whichever of those screens is
  // still open.
  closeIfOpen(kEditScreens);
  if (t.pCancel != nullptr) t.pCancel(t.nIndex);
  nav_edit::vGood();
}

void T_NAV_vSTSelect(void) {
  U32 u32Track = 0;
  T_NAV_EDIT_TRACK_FN pfn = nullptr;
  {
    // The values are copied under the lock, and the callback runs after it is released, as the
    // leaf-lock rule requires.
    std::lock_guard<std::mutex> lock(s_answerMutex);
    u32Track = s_u32AnswerTrack;
    pfn = s_pfnAnswerSelect;
  }
  closeIfOpen({NAV_EDIT_SELECT_TRACK});
  if (pfn != nullptr) {
    pfn(u32Track);
  } else {
    nav_edit::vGood();
  }
}

void T_NAV_vSTCancel(void) {
  closeIfOpen({NAV_EDIT_SELECT_TRACK});
  nav_edit::vGood();
}

// --- the frame's calls ---------------------------------------------------------------------

namespace nav_edit {

void vCurrentTrackAppearanceRender(BITMAP* pBitmap) { renderRows(pBitmap, false); }
void vTrackDefaultsRender(BITMAP* pBitmap) { renderRows(pBitmap, true); }
void vSelectTrackRender(BITMAP* pBitmap) { drawSelect(pBitmap); }
void vEditTrackRender(BITMAP* pBitmap) { drawEdit(pBitmap); }

BOOLEAN bCurrentTrackAppearanceHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter) {
  return rowKeys(false, pKey, pAfter);
}
BOOLEAN bTrackDefaultsHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter) { return rowKeys(true, pKey, pAfter); }
BOOLEAN bEditTrackHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter) { return editKeys(pKey, pAfter); }

BOOLEAN bSelectTrackHandleKeys(MSG_KEY_CHANGE* pKey, AFTER* pAfter) {
  TRK_SEL& s = s_TrkSel;
  const LIST_KEY eKey = eListKey(pKey);
  // Keys outside the pad: CLOSED is reported as handled, and every other key is left to the frame.
  if (eKey != LIST_KEY::PAD) return eKey == LIST_KEY::CLOSED ? TRUE : FALSE;
  switch (pKey->cursor) {
    case CURSOR_NORTH:
    case CURSOR_SOUTH:
      // North moves the highlight up and south moves it down, scrolling by nTop within the nCount
      // tracks.
      bListStep(&s.nPosition, &s.nTop, 0, s.nCount, kListRows, pKey->cursor == CURSOR_NORTH, pKey);
      break;
    case CURSOR_EAST: {
      // The position is clamped into the array before indexing.
      const U32 u32Track = s.au16SortedIndexes[std::clamp<S32>(s.nPosition, 0, kMaxTracks - 1)];
      // With a question, the track and callback are stored under the answer lock for
      // T_NAV_vSTSelect, and the frame asks; without one, the screen closes and the frame gets the
      // callback with the track as slot.
      if (s.pConfirmation != nullptr) {
        {
          std::lock_guard<std::mutex> lock(s_answerMutex);
          s_u32AnswerTrack = u32Track;
          s_pfnAnswerSelect = s.pSelect;
        }
        pAfter->pConfirm = s.pConfirmation;
        pAfter->pfnNo = T_NAV_vSTCancel;
        pAfter->pfnYes = T_NAV_vSTSelect;
        vGood();
      } else {
        T_NAV_EDIT_vResetState();
        pAfter->pfnWaypoint = s.pSelect;
        pAfter->u32Slot = u32Track;
        // The good click is requested only when there is no callback.
        pAfter->bGoodClick = s.pSelect == nullptr;
      }
      break;
    }
    case CURSOR_WEST:
      vBad();
      break;
    default:
      break;
  }
  return TRUE;
}

}  // namespace nav_edit

// Copies the shared state under RES_NAV_EDIT; the name copy includes one character past the nine,
// which nameFromStore keeps zero.
T_NAV_EDIT_TRACK_VIEW T_NAV_EDIT_sTrackForTest(void) {
  L_MUTEX_Guard guard(RES_NAV_EDIT);
  const TRK_EDIT& t = s_TrkEdit;
  T_NAV_EDIT_TRACK_VIEW v{};
  v.eState = t.eState;
  v.nPosition = t.nPosition;
  v.nIndex = t.nIndex;
  std::copy(t.Name.au16, t.Name.au16 + kNameChars + 1, v.au16Name);
  v.nLang = t.nLang;
  v.bDirty = t.bDirty;
  v.bVisible = t.bVisible;
  v.u32Style = t.u32Style;
  v.u32ActualColor = t.u32ActualColor;
  v.u32ColorSetting = t.u32ColorSetting;
  v.bVisibleDirty = t.bVisibleDirty;
  v.bColorDirty = t.bColorDirty;
  v.bStyleDirty = t.bStyleDirty;
  v.bUseRandomColor = t.bUseRandomColor;
  v.s32Left = s_s32Left;
  v.nSelPosition = s_TrkSel.nPosition;
  v.nSelTop = s_TrkSel.nTop;
  v.nSelCount = s_TrkSel.nCount;
  std::copy(s_TrkSel.au16SortedIndexes, s_TrkSel.au16SortedIndexes + kMaxTracks, v.au16Sorted);
  return v;
}
