// The point-of-sale demo player of the keyboard task: the script
// interpreter, the default view cycle, the demo's keys and its layer.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/model.h"
#include "core/state.h"
#include "startup/t_startup.h"
#include "graphics/color.h"
#include "graphics/g_bmp.h"
#include "graphics/g_box.h"
#include "graphics/g_buffers.h"
#include "graphics/g_circle.h"
#include "graphics/g_fonts.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "graphics/h_display.h"
#include "kernel/h_hostpath.h"
#include "platform/u_reset.h"
#include "ui/t_keyboard.h"
#include "ui/u_dialog.h"
#include "ui/u_menu.h"

namespace {

// --- constants ----------------------------------------------------------------

constexpr U32 LINE_BYTES = T_KEYBOARD_POS_LINE_BYTES;
// The length test counts the word's characters before the loop looks at the next one, so a
// 15-character word still fits with its end, and only a 16th character turns the line into
// BAD_COMMAND.
constexpr size_t COMMAND_WORD_BYTES = 16;  // a command word of up to 15 characters
constexpr size_t KEY_NAME_BYTES = 14;      // a key name of up to 13 characters
// s_sParameter is called with this size and keeps at most 29 characters, so the name copied into a
// zeroed record always keeps its end byte.
constexpr size_t CHAPTER_NAME_BYTES = 30;  // the chapter record's name
// The stack holds indices 0 to 4: the playing chapter at s_activeChapter and at most one offered
// chapter above it at s_stackTop.
constexpr S32 CHAPTER_DEPTH = 5;
constexpr size_t TITLE_BYTES = 40;
constexpr size_t TEXT_BYTES = 500;
// Indices into s_u32ChapterAssignment; 0 stands for no selection in s_vSelectChapter, so slot 0 is
// never written.
constexpr U32 CHAPTER_DEFAULT = 1;
constexpr U32 CHAPTER_ICE = 2;
constexpr U32 CHAPTER_MAX = 3;

// The step delays are given to s_vStartTimer after each command; a WAIT sets its own delay
// instead.
constexpr TICKS STEP_MS = 100;        // between two commands
constexpr TICKS SET_MS = 300;         // after a SET
constexpr TICKS PREAMBLE_MS = 10000;  // between the preamble's VIEW presses
constexpr TICKS PAUSE_MS = 180000;    // a key pauses the demo this long
// FIRST_MS starts the player after a restart or at system start; NOTICE_MS is the near-immediate
// step after a change into the point-of-sale state or after a pause.
constexpr TICKS FIRST_MS = 100;
constexpr TICKS NOTICE_MS = 2;
// The photo's load by the card task; a card task that does not answer must
// not take the keys and the power-off with it.
constexpr TICKS PHOTO_WAIT_MS = 5000;
// The VIEW presses played before the script's first line, PREAMBLE_MS apart: after a restart,
// seven presses mean the first line comes about 70 s later (100 ms plus seven 10 s waits).
constexpr U32 PREAMBLE_AT_START = 6;
constexpr U32 PREAMBLE_AFTER_RESTART = 7;
// The largest signed 32-bit value, the longest delay a WAIT may ask for.
constexpr double WAIT_MAX_MS = 0x7FFFFFFF;
// Used as the screen's width for the balloon width clamp, the photo copy and the exit text's
// centring.
constexpr S32 SCREEN_W = 800;

// The colour-table slots of the demo's drawing.
constexpr U32 SLOT_TEXT = 35;
constexpr U32 SLOT_FRAME = 32;
constexpr U32 SLOT_LIGHT = 236;
constexpr U32 SLOT_SHADE = 239;
constexpr U32 SLOT_FILL = 238;
// The alpha level of the exit box's fill, drawn by G_BOX_vDrawFilledAlpha.
constexpr U8 EXIT_BOX_ALPHA = 63;

// Searched in this order by s_vPhoto; the first place holding the file wins.
const char* const s_azPhotoPlaces[] = {"/mnt/mmc0/", "/mnt/mmc1/", "/usr/varnoth/posphoto/480_800/"};

// --- types -----------------------------------------------------------------------

struct CHAPTER_ITEM {
  char chapterName[CHAPTER_NAME_BYTES];  // upper-cased
  U32 chapterStart;                      // first line's offset
  U32 chapterResume;                     // where the chapter goes on after a sub-chapter
};

// What a BALLOON command builds; s_vBalloon fills a local one and copies it whole into
// s_curBalloon, and s_vDrawBalloon reads it under the lock.
struct D_BALLOON {
  char title[TITLE_BYTES];
  U32 widthPixels;
  // Clamped to 0..255 when parsed; the drawing turns it into a height of 34 pixels per line plus
  // 20, at least 43.
  U8 heightLines;
  POINT llAnchor;       // lower-left corner
  POINT pointerAnchor;  // read, not drawn
  // The collected text lines, each ended by LF, the whole ended by CR, which is where the drawing
  // stops.
  char text[TEXT_BYTES];
  BOOLEAN bActive;
  BOOLEAN bMoreInfo;
};

// One step of the default view cycle; s_vDefaultCycleStep acts only on the fields that are not at
// their "none" values.
struct POS_SCRIPT_ITEM {
  LAYER_ID changeView;            // -2: keep
  FOURCHARID changeDatabaseItem;  // 0: none
  U32 changeDatabaseItemTo;
  U32 issueKeyStroke;  // key bit, 0: none
  KEY_STATE changeKeyState;
  CURSOR_POSITION changeCursorPosition;
  U32 repeatCount;
  FOURCHARID sendKeyTo;          // the target task's 'T' entry
  // Indexed by the current language in T_KEYBOARD_vDrawPOSMessage.
  LANGUAGE_TEXT pMessageString;  // none: nothing drawn
  POINT anchor;
  U32 boxWidth;
  TICKS delayToNextState;
};

struct TUTORIAL_DATA {
  const U8* data;
  U32 dataSize;
};

// A script key name with the key bit and, for the four cursor names, the direction that goes with
// KEY_CURSOR.
struct KEY_NAME {
  const char* zName;
  U32 u32Key;
  CURSOR_POSITION cursor;
};

// --- static data -------------------------------------------------------------------

const U8 s_au8EnglishScript[] = {
#include "ui/pos_english_script.inc"
};

// One row per language; only English has a script.
const TUTORIAL_DATA s_internalScripts[28] = {{s_au8EnglishScript, sizeof s_au8EnglishScript}};

// The default cycle: sonar view 5 s, sonar 25 s, dual beam 15 s, zoom 15 s, so one round takes 60
// s before the cycle starts again at the first step.
const POS_SCRIPT_ITEM s_scriptItems[4] = {
    {SONAR_VIEW_PRIORITY, 0, 0, 0, KEY_STATE(0), CURSOR_POSITION(0), 0, 0, nullptr, {0, 0}, 0, 5000},
    {SONAR_VIEW_PRIORITY, 0, 0, 0, KEY_STATE(0), CURSOR_POSITION(0), 0, 0, nullptr, {0, 0}, 0, 25000},
    {SONAR_DUAL_BEAM_VIEW_PRIORITY,
     0,
     0,
     0,
     KEY_STATE(0),
     CURSOR_POSITION(0),
     0,
     0,
     nullptr,
     {0, 0},
     0,
     15000},
    {SONAR_ZOOM_VIEW_PRIORITY, 0, 0, 0, KEY_STATE(0), CURSOR_POSITION(0), 0, 0, nullptr, {0, 0}, 0, 15000},
};

struct COMMAND_WORD {
  const char* zWord;
  POS_COMMAND eCommand;
};
// Compared exactly against the line's upper-cased first word, so "EndBalloon" matches but
// "END_BALLOON" does not.
const COMMAND_WORD s_aCommands[] = {
    {"CHAPTER", CHAPTER},
    {"ENDCHAPTER", END_CHAPTER},
    {"VIEW", CHANGE_VIEW},
    {"KEY", CHANGE_KEY},
    {"WAIT", WAIT},
    {"BALLOON", BALLOON},
    {"ENDBALLOON", END_BALLOON},
    {"NOBALLOON", NO_BALLOON},
    {"MOREINFO", MORE_INFO},
    {"ENDMOREINFO", END_MORE_INFO},
    {"SET", SET_DB_ITEM},
    {"PHOTO", PHOTO},
    {"SPLASH", SPLASH},
    {"EXITMESSAGEBOX", EXIT_MESSAGE_BOX},
    {"SELECTCHAPTER", SELECT_CHAPTER},
    {"SUBCHAPTER", SUB_CHAPTER},
};

// The cursor names share KEY_CURSOR and differ only in the cursor direction sent with the press;
// the others carry CURSOR_ILLEGAL.
const KEY_NAME s_aKeyNames[] = {
    {"POWER", KEY_POWER, CURSOR_ILLEGAL},      {"VIEW", KEY_VIEW, CURSOR_ILLEGAL},
    {"MENU", KEY_MENU, CURSOR_ILLEGAL},        {"EXIT", KEY_EXIT, CURSOR_ILLEGAL},
    {"CURSOR_RIGHT", KEY_CURSOR, CURSOR_EAST}, {"CURSOR_LEFT", KEY_CURSOR, CURSOR_WEST},
    {"CURSOR_DOWN", KEY_CURSOR, CURSOR_SOUTH}, {"CURSOR_UP", KEY_CURSOR, CURSOR_NORTH},
};

// Indexed by ERROR_CODE, so the order must follow the enum's values from NO_ERROR (0, empty text)
// to ERR_NO_PHOTO (14).
const char* const errorMessages[] = {
    "",
    "No View name in POS script",
    "Bad view name in POS script",
    "No Chapter name in POS script",
    "No Key name in POS script",
    "Bad Key name in POS script",
    "No wait time in POS script",
    "No Balloon info in POS script",
    "Error: Not enough balloon parameters",
    "No FCID following SET cmd",
    "No FCID data to set",
    "Pointer end inside balloon",
    "Error in text annotation",
    "Error no photo name",
    "Error photo not found",
};

// The Demo_Balloons menu's choices and values go by position: Hidden is FALSE, Visible is TRUE.
const LANGUAGE_TEXT s_aBalloonChoices[] = {Hidden, Visible};
const U32 s_au32BalloonValues[] = {FALSE, TRUE};

// --- the player's state: under RES_POS_TUTORIAL ---------------------------------

BOOLEAN s_bPOSMode = FALSE;
// Allocated on first need by s_vEnsureTimer and released when the unit leaves the point-of-sale
// state.
CLKBLK* s_pPOSTimer = nullptr;
// Cleared by T_KEYBOARD_vRestartTutorial, so the next demo tick runs s_vTutorialStart again.
BOOLEAN s_bTutorialStarted = FALSE;
// T_KEYBOARD_vPOSKeyEvent ignores every key while this is FALSE.
BOOLEAN s_bInTutorial = FALSE;
// TRUE when the language has no script: the tick then plays s_scriptItems instead of the script.
BOOLEAN s_bUseDefaultPOS = FALSE;
// Set by the first key of a pause; the next default-cycle tick, which comes when the pause ends,
// clears it and starts the cycle again from its first step.
BOOLEAN s_bPOSKeyPressDetected = FALSE;
// Read by the default cycle's drawing without the lock.
std::atomic<U32> s_u32POSScriptIndex{0};
// VIEW presses still to play before the first script line; see PREAMBLE_AT_START.
U32 s_u32PreambleCount = PREAMBLE_AT_START;
// Only the first error is kept; while it is set, no script step runs and the layer shows its
// dialog.
ERROR_CODE s_scriptError = NO_ERROR;
const U8* s_pPOS_FileData = nullptr;
U32 s_POS_FileSize = 0;
// The offset of the next line to read; 0 also means the last read reached the script's end and
// reading starts again at the beginning.
U32 s_u32CurOffset = 0;
char s_aTextLine[LINE_BYTES];
// The longest line read so far, which limits how much of a line buffer T_KEYBOARD_eGetScriptLine
// clears.
U32 s_u32LongestLine = 1;
CHAPTER_ITEM s_chptStack[CHAPTER_DEPTH];
// -1: no chapter yet. s_stackTop is above s_activeChapter only while a MOREINFO offer waits for
// the cursor-right key.
S8 s_stackTop = -1;
S8 s_activeChapter = -1;
D_BALLOON s_curBalloon;
// (-1, -1) hides the exit box; s_vPlaceExitBox gives it a place.
POINT s_exitBoxAnchor{-1, -1};
BITMAP* s_pPhotoImage = nullptr;
BOOLEAN s_bShowImage = FALSE;
U32 s_u32ChapterAssignment[CHAPTER_MAX];
U32 s_u32ChapterSelection = 0;

// A script that takes the built-in one's place (tests).
const U8* s_pTestScript = nullptr;
U32 s_u32TestScriptSize = 0;

// --- the unit's own hooks ------------------------------------------------------------

void s_vUnitStartTimer(TICKS tMs) { T_KEYBOARD_vStartPOSTimer(tMs); }

LAYER_ID s_eUnitFindView(char* zName) { return T_VIEW_GetSelectableView(zName); }

void s_vUnitPressKey(U32 u32Key, CURSOR_POSITION cursor) { T_KEYBOARD_vSendKeyToFirstOther(u32Key, cursor); }

void s_vUnitResetBroadcast() { T_KEYBOARD_vSendResetMessages(); }

BOOLEAN s_bUnitLoadPhoto(BITMAP** ppBitmap, char* zPath) {
  // The snapshot request signals the semaphore when the card task has filled *ppBitmap; the wait
  // is bounded by PHOTO_WAIT_MS so the keyboard task goes on with its keys.
  if (!T_VIEW_bRequestSnapshotImage(ppBitmap, zPath, SEMA_SERIAL_KEYBOARD_DISABLE)) return FALSE;
  // Without an answer in time the photo is not shown; the buffer stays the
  // player's until it is given back.
  return L_SEMA_WaitTicks(SEMA_SERIAL_KEYBOARD_DISABLE, PHOTO_WAIT_MS) == lsSUCCESS ? TRUE : FALSE;
}

const T_KEYBOARD_POS_HOOKS s_unitHooks = {s_vUnitStartTimer, s_eUnitFindView, s_vUnitPressKey,
                                          s_vUnitResetBroadcast, s_bUnitLoadPhoto};
// Atomic so that a test may swap the hooks from another thread while the player reads them.
std::atomic<const T_KEYBOARD_POS_HOOKS*> s_pHooks{&s_unitHooks};

// Never null: T_KEYBOARD_vSetPOSHooks maps null to the unit's own table.
const T_KEYBOARD_POS_HOOKS& s_hooks() { return *s_pHooks.load(); }

// --- helpers ---------------------------------------------------------------------------

bool s_bBlank(char c) { return c == ' ' || c == '\t'; }
// Besides blank and tab, also the line ends and the vertical tab and form feed, used for trimming
// and for skipping between lines.
bool s_bWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void s_vUpper(char* z) {
  for (; *z != '\0'; ++z) *z = static_cast<char>(std::toupper(static_cast<unsigned char>(*z)));
}

// The parameter that starts nFrom characters into the line: up to the next
// blank or tab, into a buffer of nBytes (longer ones are cut). Empty when
// the line is shorter.
std::string s_sParameter(const char* zLine, size_t nFrom, size_t nBytes) {
  // The parameter must start exactly at its column: for "WAIT 2.5" and nFrom 5 the result is
  // "2.5", but "WAIT  2.5" with two blanks gives an empty string, since the scan stops at once on
  // the blank.
  const size_t nLength = std::strlen(zLine);
  if (nFrom >= nLength) return {};
  size_t nEnd = nFrom;
  while (nEnd < nLength && !s_bBlank(zLine[nEnd])) ++nEnd;
  // nBytes - 1 keeps room for the end byte when the caller copies the result into a buffer of
  // nBytes.
  return std::string(zLine + nFrom, std::min(nEnd - nFrom, nBytes - 1));
}

std::string s_sUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Every error is logged, but only the first is kept; the redraw lets the layer show the error
// dialog.
void s_vSetError(ERROR_CODE e) {
  if (s_scriptError == NO_ERROR) s_scriptError = e;
  log_me("[%d]%s: %s", __LINE__, "T_KEYBOARD_vProcessPOSScript", T_KEYBOARD_pcPOSErrorText(e));
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void s_vRedraw() { L_SEMA_Signal(SEMA_VIEW_UPDATE); }

// Turns the key clicks on or off through the database item DBID_CKCK.
void s_vCheckKeyClicks(BOOLEAN bOn) { H_DATABASE_bUpdateValueU32(DBID_CKCK, bOn, P_NORMAL); }

void s_vRegisterLayer() {
  // The layer draws through T_KEYBOARD_vDrawPOSMessage for every view.
  U_VIEW_bRegisterLayer(T_KEYBOARD_vDrawPOSMessage, POS_MESSAGE_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr,
                        nullptr, nullptr);
}

void s_vUnregisterLayer() { U_VIEW_bUnRegisterLayer(POS_MESSAGE_LAYER); }

const FONT_DEF* s_pFont17Bold() {
  // Unicode languages need the Unicode font, which has one face for plain and bold.
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}
const FONT_DEF* s_pFont17() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}

void s_vPlaceExitBox() {
  const U32 u32Width =
      G_TRUETYPE_M_u32GetWidth(Press_EXIT_to_leave_demo[nCurrentLanguage()], s_pFont17Bold());
  // The box is the text width plus 34 wide, so an x of (766 - w) / 2 centres it on the 800-pixel
  // screen: for w = 200 the box runs from 283 to 517, its middle at 400.
  s_exitBoxAnchor = {(766 - static_cast<S32>(u32Width)) / 2, 0};
}

// Frees the photo's display buffer and then its bitmap header, in that order, and hides the photo
// even when none was loaded.
void s_vGivePhotoBack() {
  if (s_pPhotoImage != nullptr) {
    H_DISPLAY_vFreeDisplayBuffer(s_pPhotoImage->pBuffer);
    G_BUFFERS_vFreeFullScreenBitmapHeader(s_pPhotoImage);
    s_pPhotoImage = nullptr;
  }
  s_bShowImage = FALSE;
}

void s_vStartTimer(TICKS tMs) { s_hooks().pfnStartTimer(tMs); }

// The demo timer, allocated once for the state (none: fatal).
void s_vEnsureTimer() {
  if (s_pPOSTimer != nullptr) return;
  s_pPOSTimer = L_TIMER_Allocate();
  // Without a timer the player cannot step, so the failure is logged and the unit is reset.
  if (s_pPOSTimer == nullptr) {
    ERROR_error(__FILE__, __LINE__, "No POS timer");
    U_RESET_vReset(FALSE, FALSE);
  }
}

// --- the script's lines -------------------------------------------------------------

// Reads lines until a valid one; none in a whole round of the script gives
// FALSE.
bool s_bNextValidLine(char* pLine, U32* pu32Start) {
  // Each read consumes at least one byte or wraps; a round of the script is
  // at most its size plus one reads.
  for (U32 n = 0; n <= s_POS_FileSize + 1; ++n) {
    // Comment lines, and the script's end, which comes back as a comment line, are read past; only
    // a valid line stops the loop.
    if (T_KEYBOARD_eGetScriptLine(pLine, pu32Start, nullptr) == VALID_LINE) return true;
  }
  return false;
}

// Reads on from the given offset, one pass to the script's end at most,
// until a line with the command; gives the offset after that line.
bool s_bFindCommand(U32 u32From, POS_COMMAND eWanted, U32* pu32After, U32* pu32LineStart, char* pLine) {
  // pGoto sets the read position for the first read only; later reads go on from s_u32CurOffset,
  // which this search moves as it goes.
  U32 u32Goto = u32From;
  U32* pGoto = &u32Goto;
  for (U32 n = 0; n <= s_POS_FileSize + 1; ++n) {
    U32 u32Start = 0;
    const SCRIPT_LINE eLine = T_KEYBOARD_eGetScriptLine(pLine, &u32Start, pGoto);
    pGoto = nullptr;
    if (eLine == VALID_LINE && T_KEYBOARD_eGetCommand(pLine) == eWanted) {
      // When the found line is the script's last, the offset after it is 0, which the callers take
      // as the end of their search.
      if (pu32After != nullptr) *pu32After = s_u32CurOffset;
      if (pu32LineStart != nullptr) *pu32LineStart = u32Start;
      return true;
    }
    // An offset of 0 after a read that did not match means the read reached the script's end.
    if (s_u32CurOffset == 0) return false;  // the end of the script
  }
  return false;
}

// --- commands ------------------------------------------------------------------

void s_vChapter(const char* zLine) {
  const std::string sName = s_sParameter(zLine, 8, CHAPTER_NAME_BYTES);
  if (sName.empty()) {
    s_vSetError(ERR_NO_CHAPTER);
    return;
  }
  if (s_activeChapter != -1) return;  // later CHAPTER lines are passed over
  // The first CHAPTER line after a restart becomes chapter 0, both started and resumed from the
  // line after it, so an ENDCHAPTER at level 0 plays it again.
  s_stackTop = 0;
  s_activeChapter = 0;
  CHAPTER_ITEM& c = s_chptStack[0];
  std::memset(&c, 0, sizeof c);
  // sName.size() is at most 29, so the zeroed record keeps its end byte.
  std::memcpy(c.chapterName, s_sUpper(sName).c_str(), sName.size());
  c.chapterStart = c.chapterResume = s_u32CurOffset;
}

void s_vEndChapter() {
  // Without any chapter the script starts again at its beginning; at level 0 the chapter starts
  // over.
  if (s_activeChapter <= 0) {
    s_u32CurOffset = s_activeChapter == 0 ? s_chptStack[0].chapterStart : 0;
    return;
  }
  // Leaving a sub-chapter taken through MOREINFO: the other tasks go back to their defaults and
  // the parent chapter goes on after its ENDMOREINFO line.
  s_hooks().pfnResetBroadcast();
  // The finished sub-chapter leaves the stack with it.
  --s_activeChapter;
  s_stackTop = s_activeChapter;
  s_u32CurOffset = s_chptStack[s_activeChapter].chapterResume;
}

void s_vView(const char* zLine) {
  char acName[LINE_BYTES] = {};
  const size_t nLength = std::strlen(zLine);
  // The view name is everything after "VIEW ", blanks included, so a name of several words can be
  // given; the trim then cuts a trailing comment and white space.
  if (nLength > 5) std::memcpy(acName, zLine + 5, std::min<size_t>(nLength - 5, LINE_BYTES - 1));
  T_KEYBOARD_psTrim(acName);
  if (acName[0] == '\0') {
    s_vSetError(ERR_NO_VIEW);
    return;
  }
  // Upper-cased before the lookup, so the script's letter case does not matter.
  s_vUpper(acName);
  const LAYER_ID view = s_hooks().pfnFindView(acName);
  if (view == UNKNOWN_VIEW) {
    s_vSetError(ERR_BAD_VIEW);
    return;
  }
  // Through the view task's view writes: a step while a refresh chooses the
  // next view is written after that choice and stands.
  T_VIEW_vWriteView(view, P_NORMAL);
  s_vRedraw();
}

void s_vWait(const char* zLine) {
  const std::string sSeconds = s_sParameter(zLine, 5, LINE_BYTES);
  if (sSeconds.empty()) {
    s_vSetError(ERR_NO_WAIT);
    return;
  }
  // Whole tenths of a second; a negative or unreadable time waits nothing,
  // a huge one the longest the timer takes.
  const double dTenths = std::floor(std::strtod(sSeconds.c_str(), nullptr) * 10.0);
  double dMs = dTenths * 100.0;
  if (!(dMs > 0.0)) dMs = 0.0;
  if (dMs > WAIT_MAX_MS) dMs = WAIT_MAX_MS;
  // The WAIT's own timer is the next step's timer, which is why the command loop returns at once
  // after a WAIT.
  s_vStartTimer(static_cast<TICKS>(dMs));
}

void s_vSet(const char* zLine) {
  const std::string sId = s_sParameter(zLine, 4, LINE_BYTES);
  // An id needs its four characters.
  if (sId.size() < 4) {
    s_vSetError(ERR_NO_FCID);
    return;
  }
  // The value starts at column 9, right after "SET ", the four-character id and one blank.
  const std::string sValue = s_sParameter(zLine, 9, LINE_BYTES);
  if (sValue.empty()) {
    s_vSetError(ERR_NO_FCID_DATA);
    return;
  }
  // The first character goes into the lowest byte: "ABCD" becomes 0x44434241.
  const FOURCHARID id = static_cast<FOURCHARID>(static_cast<U8>(sId[0])) |
                        static_cast<FOURCHARID>(static_cast<U8>(sId[1])) << 8 |
                        static_cast<FOURCHARID>(static_cast<U8>(sId[2])) << 16 |
                        static_cast<FOURCHARID>(static_cast<U8>(sId[3])) << 24;
  // Base 0, so "0x1F" is read as hexadecimal and a leading zero as octal; an unreadable value
  // gives 0.
  const U32 u32Value = static_cast<U32>(std::strtoul(sValue.c_str(), nullptr, 0));
  H_DATABASE_bUpdateValueU32(id, u32Value, P_NORMAL);
}

bool s_bFileExists(const std::string& sPath) {
  // The card path is mapped to the host's file system before the open; the file is only opened to
  // see that it is there.
  const int fd = ::open(H_HOSTPATH_sMap(sPath.c_str()).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void s_vPhoto(const char* zLine) {
  // Upper-cased, so the file is looked for under its upper-case name in each place.
  const std::string sName = s_sUpper(s_sParameter(zLine, 6, LINE_BYTES));
  if (sName.empty()) {
    s_vSetError(ERR_NO_NAME);
    // An empty name also takes the current photo down; a name that is not found leaves it shown.
    s_vGivePhotoBack();
    return;
  }
  if (sName == "OFF") {
    s_vGivePhotoBack();
    s_vRedraw();
    return;
  }
  std::string sFound;
  for (const char* zPlace : s_azPhotoPlaces) {
    if (s_bFileExists(zPlace + sName)) {
      sFound = zPlace + sName;
      break;
    }
  }
  if (sFound.empty()) {
    s_vSetError(ERR_NO_PHOTO);
    return;
  }
  // The places hold no '.', so this cuts the name at its first dot; the loader is given the path
  // without its extension.
  sFound = sFound.substr(0, sFound.find('.'));
  if (s_hooks().pfnLoadPhoto(&s_pPhotoImage, sFound.data())) {
    s_bShowImage = TRUE;
  } else {
    log_me("[%d]%s: photo %s not shown", __LINE__, "T_KEYBOARD_vProcessPOSScript", sFound.c_str());
  }
  s_vRedraw();
}

void s_vBalloon(const char* zLine) {
  D_BALLOON b{};
  // The four numbers start after "BALLOON " (8 characters); a shorter line parses from an empty
  // string and fails on the first number.
  const char* p = std::strlen(zLine) > 8 ? zLine + 8 : "";
  long alValue[4] = {};
  for (long& l : alValue) {
    while (s_bBlank(*p)) ++p;
    char* pEnd = nullptr;
    l = std::strtol(p, &pEnd, 10);
    if (pEnd == p) {
      s_vSetError(ERR_BALLOON_PARAMETERS);
      return;
    }
    p = pEnd;
  }
  while (s_bBlank(*p)) ++p;
  // The title must be quoted; a missing opening or closing quote fails the command with
  // ERR_BALLOON_PARAMETERS.
  const char* pClose = *p == '"' ? std::strchr(p + 1, '"') : nullptr;
  if (pClose == nullptr) {
    s_vSetError(ERR_BALLOON_PARAMETERS);
    return;
  }
  // At most 39 characters of the title, into the zeroed balloon, so it keeps its end byte.
  std::memcpy(b.title, p + 1, std::min<size_t>(static_cast<size_t>(pClose - p - 1), TITLE_BYTES - 1));
  p = pClose + 1;
  b.pointerAnchor = {-1, -1};
  long alPointer[2] = {};
  bool bPointer = true;
  for (long& l : alPointer) {
    while (s_bBlank(*p)) ++p;
    char* pEnd = nullptr;
    l = std::strtol(p, &pEnd, 10);
    // The pointer is kept only when both of its numbers read; otherwise it stays at (-1, -1).
    bPointer = bPointer && pEnd != p;
    p = pEnd;
  }
  if (bPointer) b.pointerAnchor = {static_cast<S32>(alPointer[0]), static_cast<S32>(alPointer[1])};
  // The anchor is clamped to ±10000, the width to the screen's 800 pixels and the line count to
  // what fits in a byte.
  b.llAnchor = {static_cast<S32>(std::clamp(alValue[0], -10000L, 10000L)),
                static_cast<S32>(std::clamp(alValue[1], -10000L, 10000L))};
  b.widthPixels = static_cast<U32>(std::clamp(alValue[2], 0L, static_cast<long>(SCREEN_W)));
  b.heightLines = static_cast<U8>(std::clamp(alValue[3], 0L, 255L));

  // The text: the valid lines up to ENDBALLOON, each ended by LF, the whole
  // by CR; what does not fit is passed over, and the script's end ends it.
  size_t nText = 0;
  char acLine[LINE_BYTES];
  for (U32 n = 0; n <= s_POS_FileSize + 1; ++n) {
    if (T_KEYBOARD_eGetScriptLine(acLine, nullptr, nullptr) == VALID_LINE) {
      if (T_KEYBOARD_eGetCommand(acLine) == END_BALLOON) break;
      const size_t nLine = std::strlen(acLine);
      // The + 2 keeps room for the LF after this line and the CR that ends the whole text; a line
      // that does not fit is dropped and later, shorter lines may still go in.
      if (nText + nLine + 2 < TEXT_BYTES) {
        std::memcpy(b.text + nText, acLine, nLine);
        nText += nLine;
        b.text[nText++] = '\n';
      }
    }
    // The script's end ends the text, so a BALLOON without ENDBALLOON does not read past the end
    // into the script's start.
    if (s_u32CurOffset == 0) break;
  }
  b.text[nText] = '\r';
  BOOLEAN bVisible = TRUE;
  // Demo balloons may be hidden through the menu setting DBID_SDBV; the balloon is parsed and
  // stored either way.
  H_DATABASE_bFetchBoolean(DBID_SDBV, &bVisible, nullptr, nullptr);
  b.bActive = bVisible;
  // The more-information flag belongs to the MOREINFO offer, not to the balloon, so it carries
  // over to the new balloon.
  b.bMoreInfo = s_curBalloon.bMoreInfo;
  s_curBalloon = b;
  s_vRedraw();
}

void s_vMoreInfo(const char* zLine) {
  // The chapter name starts after "MOREINFO " (9 characters).
  const std::string sName = s_sUpper(s_sParameter(zLine, 9, CHAPTER_NAME_BYTES));
  if (sName.empty()) {
    s_vSetError(ERR_NO_CHAPTER);
    return;
  }
  // A MOREINFO for the chapter already on the stack's top does nothing, so replaying the same
  // offer does not push it twice.
  if (s_stackTop >= 0 && sName == s_chptStack[s_stackTop].chapterName) return;
  if (s_stackTop < 0 || s_stackTop + 1 >= CHAPTER_DEPTH) {
    // No chapter to come back to, or no room for another: the offer's own
    // lines play on without it.
    log_me("[%d]%s: no room for chapter %s", __LINE__, "T_KEYBOARD_vProcessPOSScript", sName.c_str());
    return;
  }
  // The search below moves s_u32CurOffset; it is put back here at the end so the offer's own
  // lines, up to ENDMOREINFO, play next.
  const U32 u32AfterMoreInfo = s_u32CurOffset;
  char acLine[LINE_BYTES];
  U32 u32AfterEnd = 0;
  if (!s_bFindCommand(u32AfterMoreInfo, END_MORE_INFO, &u32AfterEnd, nullptr, acLine)) {
    s_vSetError(ERR_NO_CHAPTER);
    return;
  }
  // The chapter's start: the second valid line after its CHAPTER line.
  U32 u32Search = 0;
  U32 u32Start = 0;
  bool bFound = false;
  for (U32 n = 0; n <= s_POS_FileSize + 1 && !bFound; ++n) {
    U32 u32After = 0;
    if (!s_bFindCommand(u32Search, CHAPTER, &u32After, nullptr, acLine)) break;
    // The name on the CHAPTER line is compared as written, against the upper-cased MOREINFO name.
    if (s_sParameter(acLine, 8, CHAPTER_NAME_BYTES) == sName) {
      char acSkip[LINE_BYTES];
      U32 u32Goto = u32After;
      U32* pGoto = &u32Goto;
      int nValid = 0;
      for (U32 k = 0; k <= s_POS_FileSize + 1 && nValid < 2; ++k) {
        U32 u32LineStart = 0;
        // The first valid line after the CHAPTER line is passed over; the second one's start
        // becomes the chapter's start.
        if (T_KEYBOARD_eGetScriptLine(acSkip, &u32LineStart, pGoto) == VALID_LINE && ++nValid == 2) {
          u32Start = u32LineStart;
          bFound = true;
        }
        pGoto = nullptr;
        if (s_u32CurOffset == 0 && nValid < 2) break;
      }
      break;
    }
    u32Search = u32After;
    if (u32Search == 0) break;
  }
  if (!bFound) {
    s_vSetError(ERR_NO_CHAPTER);
    return;
  }
  // The parent resumes after ENDMOREINFO once the offered chapter ends; the offered chapter sits
  // one place above the playing one until cursor-right takes it or ENDMOREINFO drops it.
  s_chptStack[s_stackTop].chapterResume = u32AfterEnd;
  ++s_stackTop;
  CHAPTER_ITEM& c = s_chptStack[s_stackTop];
  std::memset(&c, 0, sizeof c);
  std::memcpy(c.chapterName, sName.c_str(), sName.size());
  c.chapterStart = c.chapterResume = u32Start;
  s_curBalloon.bMoreInfo = TRUE;
  s_u32CurOffset = u32AfterMoreInfo;
}

void s_vEndMoreInfo() {
  // Only an offer not taken is dropped; once taken, s_activeChapter equals s_stackTop and the
  // stack stays.
  if (s_stackTop > s_activeChapter) {
    --s_stackTop;
    s_curBalloon.bMoreInfo = FALSE;
  }
  s_vRedraw();
}

void s_vSelectChapter(const char* zLine) {
  const size_t nLength = std::strlen(zLine);
  // The words start after "SELECTCHAPTER " (14 characters) and are upper-cased.
  std::string sWords = nLength > 14 ? s_sUpper(zLine + 14) : std::string();
  U32 u32Selected = 0;
  size_t i = 0;
  while (i < sWords.size()) {
    while (i < sWords.size() && s_bBlank(sWords[i])) ++i;
    size_t nEnd = i;
    while (nEnd < sWords.size() && !s_bBlank(sWords[nEnd])) ++nEnd;
    const std::string sWord = sWords.substr(i, nEnd - i);
    i = nEnd;
    if (sWord.empty()) break;
    // DEFAULT or ICE picks a slot and the next number under 100 fills it: "SELECTCHAPTER DEFAULT 3
    // ICE 5" stores 3 for the default model and 5 for the ice model. A number of 100 or more is
    // ignored and the slot stays picked for a later number.
    if (sWord == "DEFAULT") {
      u32Selected = CHAPTER_DEFAULT;
    } else if (sWord == "ICE") {
      u32Selected = CHAPTER_ICE;
    } else if (u32Selected != 0 && std::isdigit(static_cast<unsigned char>(sWord[0]))) {
      const unsigned long ulNumber = std::strtoul(sWord.c_str(), nullptr, 10);
      if (ulNumber < 100) {
        s_u32ChapterAssignment[u32Selected] = static_cast<U32>(ulNumber);
        u32Selected = 0;
      }
    }
  }
  // The model chooses the slot; a model whose slot got no number ends with ERR_NO_CHAPTER.
  s_u32ChapterSelection = s_u32ChapterAssignment[MODEL_bIceModel() ? CHAPTER_ICE : CHAPTER_DEFAULT];
  if (s_u32ChapterSelection == 0) {
    s_vSetError(ERR_NO_CHAPTER);
    return;
  }
  // One pass from the script's start for the SUBCHAPTER of that number.
  char acLine[LINE_BYTES];
  U32 u32Search = 0;
  for (U32 n = 0; n <= s_POS_FileSize + 1; ++n) {
    U32 u32After = 0;
    if (!s_bFindCommand(u32Search, SUB_CHAPTER, &u32After, nullptr, acLine)) break;
    // The number starts after "SUBCHAPTER " (11 characters); the script goes on at the line after
    // the matching SUBCHAPTER.
    const std::string sNumber = s_sParameter(acLine, 11, LINE_BYTES);
    if (sNumber.empty()) {
      // An unnumbered SUBCHAPTER records the error while the search goes on; as any kept error
      // does, it stops the script after this step.
      s_vSetError(ERR_NO_CHAPTER);
    } else if (std::strtoul(sNumber.c_str(), nullptr, 10) == s_u32ChapterSelection) {
      s_u32CurOffset = u32After;
      return;
    }
    u32Search = u32After;
    if (u32Search == 0) break;
  }
  s_vSetError(ERR_NO_CHAPTER);
}

// --- the demo's set-up and cycle --------------------------------------------------

void s_vTutorialStart() {
  s_bTutorialStarted = TRUE;
  // Every task goes back to its defaults before the demo begins, so each run starts from the same
  // settings.
  s_hooks().pfnResetBroadcast();
  const unsigned nLanguage = nCurrentLanguage();
  // Languages without a row of their own, or beyond the table's 28 rows, find no script and play
  // the default cycle.
  TUTORIAL_DATA script = nLanguage < 28 ? s_internalScripts[nLanguage] : TUTORIAL_DATA{};
  if (s_pTestScript != nullptr) script = {s_pTestScript, s_u32TestScriptSize};
  if (script.data == nullptr || script.dataSize == 0) {
    s_bUseDefaultPOS = TRUE;
  } else {
    s_bUseDefaultPOS = FALSE;
    s_pPOS_FileData = script.data;
    s_POS_FileSize = script.dataSize;
    // With a script, the keyboard task registers for every key but POWER, so the script's keys and
    // the user's keys come to T_KEYBOARD_vPOSKeyEvent first; POWER stays with the power-off
    // count-down.
    U_KEYBOARD_bRegisterKeys(M_KEYB, KEY_ALL_BUT_POWER, KEY_CHANGE, FALSE, FALSE, CURSOR_4,
                             REGISTER_POS_TUTORIAL);
    s_vCheckKeyClicks(FALSE);
    // Balloons start visible each run, and the keyboard task is told of the user's changes to that
    // setting through the Demo_Balloons menu.
    H_DATABASE_bUpdateEverythingU32(DBID_SDBV, TRUE, P_DEFAULT_SETTING, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    H_DATABASE_bRegisterForDataWithConditions(DBID_SDBV, M_KEYB, TRUE, FALSE, FALSE);
    U_MENU_bRegisterMainSelectorMenu(Demo_Balloons, Setup, MENU_PRIORITY_0, DBID_SDBV, 2, s_aBalloonChoices,
                                     s_au32BalloonValues, M_ADVANCED);
    s_vPlaceExitBox();
  }
  s_vRegisterLayer();
  T_STARTUP_vRegisterSplashScreen();
  // The first step comes 100 ms after the set-up; s_bInTutorial is set last, so keys are ignored
  // until the set-up is complete.
  s_vStartTimer(FIRST_MS);
  s_bInTutorial = TRUE;
}

void s_vDefaultCycleStep() {
  U32 u32State = 0;
  H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr);
  // Leaving the point-of-sale state stops the cycle: the timer is released and no further tick is
  // asked for.
  if (u32State != STATE_POINT_OF_SALE) {
    if (s_pPOSTimer != nullptr) L_TIMER_Release(s_pPOSTimer);
    s_pPOSTimer = nullptr;
    s_bPOSMode = FALSE;
    s_vUnregisterLayer();
    s_vRedraw();
    return;
  }
  // The pause after a key has run out: the cycle starts again from its first step 2 ms later, with
  // the clicks off and every task reset to its defaults.
  if (s_bPOSKeyPressDetected) {
    s_vStartTimer(NOTICE_MS);
    s_bPOSKeyPressDetected = FALSE;
    s_vCheckKeyClicks(FALSE);
    s_hooks().pfnResetBroadcast();
    s_u32POSScriptIndex.store(0);
    s_vRegisterLayer();
    s_vRedraw();
    return;
  }
  // The modulo keeps the index inside the four steps whatever value it holds.
  const U32 u32Step = s_u32POSScriptIndex.load() % 4;
  const POS_SCRIPT_ITEM& item = s_scriptItems[u32Step];
  if (item.changeView != -2) T_VIEW_vWriteView(item.changeView, P_NORMAL);
  if (item.changeDatabaseItem != 0) {
    H_DATABASE_bUpdateValueU32(item.changeDatabaseItem, item.changeDatabaseItemTo, P_NORMAL);
  }
  U32 u32Mailbox = 0;
  // The target task's mailbox comes from its 'T' database entry; a task without an entry gets no
  // key.
  if (item.issueKeyStroke != 0 && H_DATABASE_bFetchU32(item.sendKeyTo, &u32Mailbox, nullptr, nullptr)) {
    auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvMalloc(sizeof(MSG_KEY_CHANGE)));
    std::memset(pMsg, 0, sizeof *pMsg);
    pMsg->header.Cmd = CMD_ID_KEY_CHANGE;
    pMsg->key = item.issueKeyStroke;
    pMsg->state = item.changeKeyState;
    pMsg->count = item.repeatCount;
    pMsg->cursor = item.changeCursorPosition;
    // The message is freed here only when the send fails.
    if (L_MBOX_Send(static_cast<MBOX>(u32Mailbox), &pMsg->header.msghdr, NORMAL_PRIORITY, 0) != lsSUCCESS) {
      H_MEMORY_vFree(pMsg);
    }
  }
  s_vStartTimer(item.delayToNextState);
  // The index names the step to play next, which is why the drawing looks one step back with
  // (index + 3) % 4.
  s_u32POSScriptIndex.store((u32Step + 1) % 4);
}

// --- drawing -------------------------------------------------------------------------

COLOR s_color(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

// The annotation's number from the word's eighth character on; 0 for a
// shorter word.
S32 s_s32AnnotationNumber(const std::string& sWord) {
  // Shorter words give 0; the number is read from the eighth character on, so a nine-character
  // word ending in "12" gives 12.
  if (sWord.size() < 8) return 0;
  return static_cast<S32>(std::strtol(sWord.c_str() + 7, nullptr, 10));
}

void s_vDrawBalloon(BITMAP* pBitmap) {
  const D_BALLOON& b = s_curBalloon;
  const S32 s32Lines = b.heightLines;
  // For a three-line balloon the message part is 34 * 3 + 20 = 122 pixels high; a balloon of zero
  // lines still gets 43.
  const S32 s32MessageHeight = std::max<S32>(43, 34 * s32Lines + 20);
  POINT anchor = b.llAnchor;
  char acTitle[2 * TITLE_BYTES + 2] = {};
  if (U_WSTRING_bIsUnicodeLanguage()) {
    // Unicode languages need the title in two-byte characters, hence the buffer of twice the
    // title's size plus the two-byte end.
    U_WSTRING_vAscii2Unicode(acTitle, b.title, sizeof acTitle - 2, TRUE);
  } else {
    std::memcpy(acTitle, b.title, TITLE_BYTES);
  }
  U_DIALOG_vDrawBorderAndTitle(pBitmap, &anchor, reinterpret_cast<BYTE*>(acTitle), JUSTIFICATION_CENTER,
                               static_cast<int>(b.widthPixels) + 36, s32MessageHeight + 55, s32MessageHeight,
                               FALSE);
  const FONT_DEF* pFont = s_pFont17();
  const COLOR color = s_color(SLOT_TEXT);
  const S32 x = b.llAnchor.x;
  const S32 y = b.llAnchor.y;
  // y grows upward from the lower-left anchor: the first line starts 34 pixels per further line
  // above the bottom one, so for three lines at y + 97, then y + 63 and y + 29.
  POINT pen{x + 18, y + 29 + 34 * (s32Lines - 1)};
  for (size_t i = 0; i < TEXT_BYTES && b.text[i] != '\r' && b.text[i] != '\0';) {
    const char c = b.text[i];
    if (c == '\n') {
      pen = {x + 18, pen.y - 34};
      ++i;
      continue;
    }
    if (c != '[') {
      G_FONTS_vPut(pBitmap, color, &pen, pFont, static_cast<uint8_t>(c));
      ++i;
      continue;
    }
    const char* pClose = static_cast<const char*>(std::memchr(b.text + i, ']', TEXT_BYTES - i));
    const char* pLineEnd = static_cast<const char*>(std::memchr(b.text + i, '\n', TEXT_BYTES - i));
    // The "]" must come before the line's end.
    if (pClose == nullptr || (pLineEnd != nullptr && pLineEnd < pClose)) {
      // An annotation without its "]": the rest of the line is not drawn.
      s_vSetError(ERR_BAD_ANNOTATION);
      i = pLineEnd != nullptr ? static_cast<size_t>(pLineEnd - b.text) : TEXT_BYTES;
      continue;
    }
    // An annotation's kind is its word's first two letters after upper-casing; blanks after the
    // "]" are passed over.
    const std::string sWord = s_sUpper(std::string(b.text + i + 1, pClose));
    i = static_cast<size_t>(pClose - b.text) + 1;
    while (i < TEXT_BYTES && s_bBlank(b.text[i])) ++i;
    const std::string sKind = sWord.substr(0, 2);
    // BU draws a 5-pixel filled dot beside the pen and moves the pen 20 pixels right.
    if (sKind == "BU") {
      const POINT centre{pen.x + 5, pen.y + 9};
      G_CIRCLE_vDrawFilled(pBitmap, color, &centre, 5);
      pen.x += 20;
    } else if (sKind == "HS") {
      pen.x += s_s32AnnotationNumber(sWord);
    } else if (sKind == "VS") {
      // VS starts a new line at x + 10 unless the pen is already there, then moves down by the
      // number; IC and BI are accepted and draw nothing.
      if (pen.x != x + 10) pen = {x + 10, pen.y - 34};
      pen.y -= s_s32AnnotationNumber(sWord);
    } else if (sKind != "IC" && sKind != "BI") {
      // An error found while drawing is kept too, so the next draw shows the error dialog and the
      // script stops.
      s_vSetError(ERR_BAD_ANNOTATION);
    }
  }
  if (b.bMoreInfo) {
    // The prompt sits at the balloon's bottom, 8 pixels above its lower edge.
    POINT more{x + 18, y + 8};
    G_TRUETYPE_M_vPut(pBitmap, Press_for_more_information[nCurrentLanguage()], &more, color, pFont);
  }
}

void s_vDrawExitBox(BITMAP* pBitmap) {
  const FONT_DEF* pFont = s_pFont17Bold();
  const char* zText = Press_EXIT_to_leave_demo[nCurrentLanguage()];
  // The width is measured again on each draw in the current language; the anchor keeps the place
  // s_vPlaceExitBox gave it.
  const S32 w = static_cast<S32>(G_TRUETYPE_M_u32GetWidth(zText, pFont));
  const S32 ax = s_exitBoxAnchor.x;
  const S32 ay = s_exitBoxAnchor.y;
  // Parts with no width or height are left out, so a very narrow text does not draw boxes of
  // negative size.
  auto box = [pBitmap](U32 u32Slot, S32 x, S32 y, S32 bw, S32 bh) {
    if (bw <= 0 || bh <= 0) return;
    const POINT at{x, y};
    G_BOX_vDrawFilled(pBitmap, s_color(u32Slot), &at, static_cast<U32>(bw), static_cast<U32>(bh));
  };
  // A 2-pixel frame on the left, bottom and right, a 1-pixel light line inside on the left and
  // bottom, a shaded line inside on the right, then the half-transparent fill.
  box(SLOT_FRAME, ax, ay, 2, 37);
  box(SLOT_FRAME, ax, ay + 35, w + 34, 2);
  box(SLOT_FRAME, ax + 32 + w, ay, 2, 37);
  box(SLOT_LIGHT, ax + 2, ay, 1, 35);
  box(SLOT_LIGHT, ax + 2, ay + 34, w + 30, 1);
  box(SLOT_SHADE, ax + 31 + w, ay, 1, 34);
  const POINT fill{ax + 3, ay};
  G_BOX_vDrawFilledAlpha(pBitmap, s_color(SLOT_FILL), &fill, static_cast<U32>(std::max(w + 28, 0)), 34,
                         EXIT_BOX_ALPHA);
  // Centred on the screen, which matches the box when its anchor came from s_vPlaceExitBox for the
  // same text.
  POINT text{(SCREEN_W - w) / 2, ay + 10};
  G_TRUETYPE_M_vPut(pBitmap, zText, &text, s_color(SLOT_TEXT), pFont);
}

void s_vDrawError(BITMAP* pBitmap) {
  char acText[2 * LINE_BYTES + 2] = {};
  const char* zError = T_KEYBOARD_pcPOSErrorText(s_scriptError);
  if (U_WSTRING_bIsUnicodeLanguage()) {
    // The dialog takes two-byte text in Unicode languages; the buffer holds the 100-byte line
    // limit twice over plus the two-byte end.
    U_WSTRING_vAscii2Unicode(acText, zError, sizeof acText - 2, TRUE);
  } else {
    std::strncpy(acText, zError, sizeof acText - 1);
  }
  U_DIALOG_vDrawDialog(pBitmap, acText, s_pFont17Bold(), nullptr, nullptr, JUSTIFICATION_CENTER,
                       JUSTIFICATION_SCREEN_CENTER);
}

}  // namespace

// --- public ---------------------------------------------------------------------------

const char* T_KEYBOARD_pcPOSErrorText(ERROR_CODE eError) {
  // Values beyond the table give the empty text, as NO_ERROR does.
  return static_cast<U32>(eError) < std::size(errorMessages) ? errorMessages[eError] : "";
}

char* T_KEYBOARD_psTrim(char* psIn) {
  if (psIn == nullptr) return psIn;
  // The first "//" anywhere on the line cuts it, inside quotes too.
  if (char* pComment = std::strstr(psIn, "//")) *pComment = '\0';
  size_t n = std::strlen(psIn);
  while (n > 0 && s_bWhite(psIn[n - 1])) psIn[--n] = '\0';
  return psIn;
}

SCRIPT_LINE T_KEYBOARD_eGetScriptLine(char* scriptLine, U32* lineOffset, U32* gotoOffset) {
  // The buffer is cleared for the longest line read so far, never past it.
  std::memset(scriptLine, 0, std::min(s_u32LongestLine + 1, LINE_BYTES));
  scriptLine[0] = '\0';
  const U8* p = s_pPOS_FileData;
  const U32 n = p != nullptr ? s_POS_FileSize : 0;
  if (gotoOffset != nullptr) s_u32CurOffset = *gotoOffset;
  // An offset at or past the script's size starts reading again at its beginning.
  U32 u32Pos = s_u32CurOffset < n ? s_u32CurOffset : 0;
  while (u32Pos < n && s_bWhite(static_cast<char>(p[u32Pos]))) ++u32Pos;
  // Blank lines are passed over as leading white space, so only COMMENT_LINE and VALID_LINE ever
  // come back; the script's end comes back as COMMENT_LINE with the offset set to 0.
  if (u32Pos >= n) {
    s_u32CurOffset = 0;
    return COMMENT_LINE;
  }
  auto bLineEnd = [&](U32 i) { return p[i] == '\r' || p[i] == '\n'; };
  // A comment is a "//" at the line's first non-white character; the whole line and its line ends
  // are passed over.
  if (u32Pos + 1 < n && p[u32Pos] == '/' && p[u32Pos + 1] == '/') {
    while (u32Pos < n && !bLineEnd(u32Pos)) ++u32Pos;
    while (u32Pos < n && bLineEnd(u32Pos)) ++u32Pos;
    s_u32CurOffset = u32Pos < n ? u32Pos : 0;
    return COMMENT_LINE;
  }
  const U32 u32Start = u32Pos;
  U32 u32Copied = 0;
  while (u32Pos < n && !bLineEnd(u32Pos)) {
    // Only 99 characters are copied; the rest of a long line is still read past, so the next read
    // starts at the next line.
    if (u32Copied < LINE_BYTES - 1) scriptLine[u32Copied++] = static_cast<char>(p[u32Pos]);
    ++u32Pos;
  }
  scriptLine[u32Copied] = '\0';
  while (u32Pos < n && bLineEnd(u32Pos)) ++u32Pos;
  // The start is the first non-white character, which is where a later goto offset starts the same
  // line.
  if (lineOffset != nullptr) *lineOffset = u32Start;
  while (u32Copied > 0 && s_bWhite(scriptLine[u32Copied - 1])) scriptLine[--u32Copied] = '\0';
  // A line that ends the script leaves the offset at 0, so the next read starts again at the
  // beginning.
  s_u32CurOffset = u32Pos < n ? u32Pos : 0;
  return VALID_LINE;
}

POS_COMMAND T_KEYBOARD_eGetCommand(char* scriptLine) {
  char acWord[COMMAND_WORD_BYTES] = {};
  size_t n = 0;
  while (scriptLine[n] != '\0' && !s_bBlank(scriptLine[n])) {
    // Any word of 16 characters or more cannot be a command, so it is refused before it overflows
    // the buffer.
    if (n == COMMAND_WORD_BYTES - 1) return BAD_COMMAND;  // no command is that long
    acWord[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(scriptLine[n])));
    ++n;
  }
  for (const COMMAND_WORD& c : s_aCommands) {
    if (std::strcmp(acWord, c.zWord) == 0) return c.eCommand;
  }
  return BAD_COMMAND;
}

void T_KEYBOARD_vHandlePOSKeyChange(char* scriptLine) {
  // The key name starts after "KEY " (4 characters); the preamble's "key VIEW" goes through the
  // same path.
  const std::string sName = s_sParameter(scriptLine, 4, LINE_BYTES);
  if (sName.empty()) {
    s_vSetError(ERR_NO_KEY);
    return;
  }
  // A name of 14 characters or more is longer than any known name and is refused without
  // comparing.
  if (sName.size() < KEY_NAME_BYTES) {
    const std::string sUpper = s_sUpper(sName);
    for (const KEY_NAME& k : s_aKeyNames) {
      if (sUpper == k.zName) {
        s_hooks().pfnPressKey(k.u32Key, k.cursor);
        return;
      }
    }
  }
  s_vSetError(ERR_BAD_KEY);
}

void T_KEYBOARD_vProcessPOSScript(void) {
  BOOLEAN bBalloons = TRUE;
  H_DATABASE_bFetchBoolean(DBID_SDBV, &bBalloons, nullptr, nullptr);
  // While balloons are visible, DBID_CDSM is set TRUE again at each step; the user's turning them
  // off sets it FALSE in T_KEYBOARD_vPOSNotice.
  if (bBalloons) H_DATABASE_bUpdateValueU32(DBID_CDSM, TRUE, P_NORMAL);
  // The preamble reads no script line: each step presses VIEW and waits 10 s until the count
  // reaches 0.
  if (s_u32PreambleCount != 0) {
    --s_u32PreambleCount;
    char acKey[] = "key VIEW";
    T_KEYBOARD_vHandlePOSKeyChange(acKey);
    s_vStartTimer(PREAMBLE_MS);
    return;
  }
  // After an error no timer is started, so the player stays stopped until
  // T_KEYBOARD_vRestartTutorial clears the error.
  if (s_scriptError != NO_ERROR) return;
  if (!s_bNextValidLine(s_aTextLine, nullptr)) {
    // A script without a single command line.
    s_vSetError(ERR_NO_CHAPTER);
    return;
  }
  // Grows the clear length that T_KEYBOARD_eGetScriptLine uses for the line buffers.
  s_u32LongestLine = std::max<U32>(s_u32LongestLine, static_cast<U32>(std::strlen(s_aTextLine)));
  TICKS tNext = STEP_MS;
  switch (T_KEYBOARD_eGetCommand(s_aTextLine)) {
    case CHAPTER:
      s_vChapter(s_aTextLine);
      break;
    case END_CHAPTER:
      s_vEndChapter();
      break;
    case CHANGE_VIEW:
      s_vView(s_aTextLine);
      break;
    case CHANGE_KEY:
      T_KEYBOARD_vHandlePOSKeyChange(s_aTextLine);
      break;
    case WAIT:
      s_vWait(s_aTextLine);
      return;
    case BALLOON:
      s_vBalloon(s_aTextLine);
      break;
    case NO_BALLOON:
      s_curBalloon.bActive = FALSE;
      s_vRedraw();
      break;
    case MORE_INFO:
      s_vMoreInfo(s_aTextLine);
      break;
    case END_MORE_INFO:
      s_vEndMoreInfo();
      break;
    case SET_DB_ITEM:
      s_vSet(s_aTextLine);
      tNext = SET_MS;
      break;
    case PHOTO:
      s_vPhoto(s_aTextLine);
      break;
    case SPLASH:
      // Shows the start-up splash view, whose screen s_vTutorialStart registered.
      T_VIEW_vWriteView(STARTUP_SPLASH_VIEW_PRIORITY, P_NORMAL);
      break;
    case EXIT_MESSAGE_BOX:
      s_vPlaceExitBox();
      break;
    case SELECT_CHAPTER:
      s_vSelectChapter(s_aTextLine);
      break;
    // BALLOON reads its lines through ENDBALLOON itself, and SELECTCHAPTER jumps past SUBCHAPTER
    // lines, so these lines do nothing when a step reaches them.
    case END_BALLOON:
    case SUB_CHAPTER:
    case BAD_COMMAND:
    default:
      break;
  }
  // An error stops the script: no further step is asked for.
  if (s_scriptError == NO_ERROR) s_vStartTimer(tNext);
}

void T_KEYBOARD_vRestartTutorial(void) {
  s_scriptError = NO_ERROR;
  s_bTutorialStarted = FALSE;
  s_bInTutorial = FALSE;
  s_bPOSKeyPressDetected = FALSE;
  s_curBalloon.bActive = FALSE;
  // A restart plays seven VIEW presses before the script, one more than at the first start.
  s_u32PreambleCount = PREAMBLE_AFTER_RESTART;
  s_u32CurOffset = 0;
  s_stackTop = -1;
  s_activeChapter = -1;
  s_exitBoxAnchor = {-1, -1};
  s_vGivePhotoBack();
  // Chapter assignments are cleared so each run needs its SELECTCHAPTER line again.
  std::memset(s_u32ChapterAssignment, 0, sizeof s_u32ChapterAssignment);
  s_u32ChapterSelection = 0;
  // The keys go back to their other owners until s_vTutorialStart registers for them again.
  U_KEYBOARD_bUnregisterKeys(M_KEYB, KEY_ALL_BUT_POWER);
  H_DATABASE_bUpdateValueU32(DBID_CDSM, FALSE, P_NORMAL);
  T_STARTUP_vUnRegisterSplashScreen();
  // The next tick finds the tutorial not started and runs s_vTutorialStart, which picks the script
  // again.
  s_vStartTimer(FIRST_MS);
}

void T_KEYBOARD_vDrawPOSMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER /*psWindowSpec*/) {
  // The same lock as the keyboard task's steps, so the drawing never sees a balloon or photo half
  // changed.
  L_MUTEX_Guard lock(RES_POS_TUTORIAL);
  if (s_bUseDefaultPOS) {
    // The step played last; the cycle's steps carry no message today.
    const U32 u32Last = (s_u32POSScriptIndex.load() + 3) % 4;
    const LANGUAGE_TEXT pMessage = s_scriptItems[u32Last].pMessageString;
    if (pMessage == nullptr) return;
    const FONT_DEF* pFont =
        U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
    U_DIALOG_vDrawDialog(pBitmap, pMessage[nCurrentLanguage()], pFont, nullptr, nullptr, JUSTIFICATION_CENTER,
                         JUSTIFICATION_BOTTOM);
    return;
  }
  // An error dialog takes the place of the photo, balloon and exit box.
  if (s_scriptError != NO_ERROR) {
    s_vDrawError(pBitmap);
    return;
  }
  // Drawn in this order, so the balloon lies over the photo and the exit box over both.
  if (s_bShowImage && s_pPhotoImage != nullptr) G_BMP_vCopyRegion(s_pPhotoImage, pBitmap, 0, 0, SCREEN_W);
  if (s_curBalloon.bActive) s_vDrawBalloon(pBitmap);
  if (s_exitBoxAnchor.x != -1 || s_exitBoxAnchor.y != -1) s_vDrawExitBox(pBitmap);
}

void T_KEYBOARD_vSetPOSHooks(const T_KEYBOARD_POS_HOOKS* pHooks) {
  // Null puts the unit's own hooks back.
  s_pHooks.store(pHooks != nullptr ? pHooks : &s_unitHooks);
}

const T_KEYBOARD_POS_HOOKS* T_KEYBOARD_pUnitPOSHooks(void) { return &s_unitHooks; }

void T_KEYBOARD_vStartPOSTimer(TICKS tMs) {
  s_vEnsureTimer();
  // A one-shot timer (period 0) that signals SEMA_TIMER_POS when it runs out.
  L_TIMER_Start(s_pPOSTimer, tMs, 0, SEMA_TIMER_POS);
}

void T_KEYBOARD_vSetPOSScript(const U8* pData, U32 u32Size) {
  L_MUTEX_Guard lock(RES_POS_TUTORIAL);
  s_pTestScript = pData;
  // The test script takes effect at the next s_vTutorialStart, after a restart.
  s_u32TestScriptSize = pData != nullptr ? u32Size : 0;
}

const U8* T_KEYBOARD_pu8EnglishScript(U32* pu32Size) {
  *pu32Size = sizeof s_au8EnglishScript;
  return s_au8EnglishScript;
}

// --- the keyboard task's calls ---------------------------------------------------

void T_KEYBOARD_vPOSSystemStart(void) {
  U32 u32State = 0;
  H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr);
  // Outside the point-of-sale state nothing is set up; T_KEYBOARD_vPOSNotice starts the player
  // when the state changes later.
  if (u32State != STATE_POINT_OF_SALE) return;
  L_MUTEX_Guard lock(RES_POS_TUTORIAL);
  s_bPOSMode = TRUE;
  s_vCheckKeyClicks(FALSE);
  // The card-presence items are watched so that a card with a demo file restarts the player.
  H_DATABASE_bRegisterForDataWithConditions(DBID_CSD0, M_KEYB, TRUE, FALSE, FALSE);
  H_DATABASE_bRegisterForDataWithConditions(DBID_CSD1, M_KEYB, TRUE, FALSE, FALSE);
  if (!s_bTutorialStarted) {
    s_exitBoxAnchor = {-1, -1};
    s_vEnsureTimer();
    s_vStartTimer(FIRST_MS);
  }
  // The layer is registered here unless a script is already playing with its own layer.
  if (!s_bInTutorial || s_bUseDefaultPOS) {
    s_vRegisterLayer();
    s_vRedraw();
  }
  s_hooks().pfnResetBroadcast();
}

void T_KEYBOARD_vPOSNotice(const MESSAGE_NEW_DATA* pNew) {
  if (pNew->FourCharId == DBID_CCST) {
    L_MUTEX_Guard lock(RES_POS_TUTORIAL);
    // Entering the state starts the player 2 ms later with the clicks off; the first tick then
    // sets the tutorial up if it was not started.
    if (pNew->dbValue.u32Val == STATE_POINT_OF_SALE) {
      s_bPOSMode = TRUE;
      s_vCheckKeyClicks(FALSE);
      s_vEnsureTimer();
      s_vStartTimer(NOTICE_MS);
      s_vRegisterLayer();
      s_vRedraw();
      s_hooks().pfnResetBroadcast();
    } else if (s_bPOSMode || s_pPOSTimer != nullptr) {
      s_bPOSMode = FALSE;
      s_vCheckKeyClicks(TRUE);
      s_vUnregisterLayer();
      if (s_pPOSTimer != nullptr) L_TIMER_Release(s_pPOSTimer);
      s_pPOSTimer = nullptr;
    }
  } else if (pNew->FourCharId == DBID_SDBV) {
    // Turning the balloons off also clears DBID_CDSM, which each script step sets while balloons
    // are visible.
    if (pNew->dbValue.u32Val == FALSE) H_DATABASE_bUpdateValueU32(DBID_CDSM, FALSE, P_NORMAL);
  } else if (pNew->FourCharId == DBID_CSD0 || pNew->FourCharId == DBID_CSD1) {
    L_MUTEX_Guard lock(RES_POS_TUTORIAL);
    // Outside the point-of-sale state a card starts no demo.
    const char* zPath = pNew->FourCharId == DBID_CSD0 ? "/mnt/mmc0/POSDemo.txt" : "/mnt/mmc1/POSDemo.txt";
    // The demo file's presence on the card that changed restarts the player.
    if (s_bPOSMode && s_bFileExists(zPath)) T_KEYBOARD_vRestartTutorial();
  }
}

void T_KEYBOARD_vPOSTick(void) {
  BOOLEAN bIce = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
  // A unit whose fishing mode is not its model's own plays no demo.
  if ((MODEL_bIceModel() != FALSE) != (bIce != FALSE)) return;
  {
    L_MUTEX_Guard lock(RES_POS_TUTORIAL);
    if (!s_bTutorialStarted) {
      s_vTutorialStart();
    } else if (s_bUseDefaultPOS) {
      s_vDefaultCycleStep();
    } else {
      T_KEYBOARD_vProcessPOSScript();
    }
  }
  // Each tick turns the key clicks off, whichever branch ran.
  s_vCheckKeyClicks(FALSE);
}

void T_KEYBOARD_vPOSPauseCheck(void) {
  L_MUTEX_Guard lock(RES_POS_TUTORIAL);
  // Used only before the script plays or during the default cycle; while a script plays, its keys
  // go to T_KEYBOARD_vPOSKeyEvent instead.
  if (!s_bPOSMode || (s_bInTutorial && !s_bUseDefaultPOS)) return;
  if (!s_bPOSKeyPressDetected) {
    s_bPOSKeyPressDetected = TRUE;
    s_vCheckKeyClicks(TRUE);
  }
  // Each key pushes the pause's end 180 s away, and the layer stays down until the cycle starts
  // again.
  s_vStartTimer(PAUSE_MS);
  s_vUnregisterLayer();
  s_vRedraw();
}

void T_KEYBOARD_vPOSKeyEvent(const MSG_KEY_CHANGE* pKey) {
  // Key events that come before s_vTutorialStart finishes are ignored.
  if (!s_bInTutorial) return;
  if (pKey->key == KEY_EXIT) {
    s_vCheckKeyClicks(TRUE);
    if (pKey->state == KEY_DOWN) {
      L_MUTEX_Guard lock(RES_POS_TUTORIAL);
      // EXIT restarts the demo but delays its first step by the 180 s pause, which replaces the
      // 100 ms timer the restart started.
      T_KEYBOARD_vRestartTutorial();
      s_vStartTimer(PAUSE_MS);
      L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    }
    return;
  }
  if (pKey->key == KEY_CURSOR && pKey->cursor == CURSOR_EAST && pKey->state == KEY_DOWN) {
    s_vCheckKeyClicks(TRUE);
    L_MUTEX_Guard lock(RES_POS_TUTORIAL);
    // Cursor-right takes a waiting MOREINFO offer: the offered chapter becomes the playing one and
    // the script jumps to its start.
    if (s_curBalloon.bMoreInfo && s_activeChapter < s_stackTop) {
      s_hooks().pfnResetBroadcast();
      ++s_activeChapter;
      s_u32CurOffset = s_chptStack[s_activeChapter].chapterStart;
      L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
    } else {
      // Without an offer the click is the bad one; an offer already taken still gives the good
      // click.
      L_SEMA_Signal(s_curBalloon.bMoreInfo ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD);
    }
    return;
  }
  // Any other key is refused with the bad click while pressed; its release turns the clicks off
  // again.
  if (pKey->state == KEY_DOWN) {
    s_vCheckKeyClicks(TRUE);
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  } else if (pKey->state == KEY_UP) {
    s_vCheckKeyClicks(FALSE);
  }
}

T_KEYBOARD_POS_STATE T_KEYBOARD_sPOSState(void) {
  L_MUTEX_Guard lock(RES_POS_TUTORIAL);
  // A copy taken under the lock, so all fields come from the same moment.
  T_KEYBOARD_POS_STATE s{};
  s.bPOSMode = s_bPOSMode;
  s.bTutorialStarted = s_bTutorialStarted;
  s.bInTutorial = s_bInTutorial;
  s.bUseDefaultPOS = s_bUseDefaultPOS;
  s.bKeyPressDetected = s_bPOSKeyPressDetected;
  s.u32POSScriptIndex = s_u32POSScriptIndex.load();
  s.u32PreambleCount = s_u32PreambleCount;
  s.eError = s_scriptError;
  s.u32CurOffset = s_u32CurOffset;
  s.s32StackTop = s_stackTop;
  s.s32ActiveChapter = s_activeChapter;
  for (int i = 0; i < CHAPTER_DEPTH; ++i) {
    std::memcpy(s.acChapterName[i], s_chptStack[i].chapterName, CHAPTER_NAME_BYTES);
    s.au32ChapterStart[i] = s_chptStack[i].chapterStart;
    s.au32ChapterResume[i] = s_chptStack[i].chapterResume;
  }
  std::memcpy(s.acBalloonTitle, s_curBalloon.title, TITLE_BYTES);
  std::memcpy(s.acBalloonText, s_curBalloon.text, TEXT_BYTES);
  s.s32BalloonX = s_curBalloon.llAnchor.x;
  s.s32BalloonY = s_curBalloon.llAnchor.y;
  s.s32PointerX = s_curBalloon.pointerAnchor.x;
  s.s32PointerY = s_curBalloon.pointerAnchor.y;
  s.u32BalloonWidth = s_curBalloon.widthPixels;
  s.u32BalloonLines = s_curBalloon.heightLines;
  s.bBalloonActive = s_curBalloon.bActive;
  s.bMoreInfo = s_curBalloon.bMoreInfo;
  s.exitBoxAnchor = s_exitBoxAnchor;
  s.bShowImage = s_bShowImage;
  std::memcpy(s.au32ChapterAssignment, s_u32ChapterAssignment, sizeof s_u32ChapterAssignment);
  s.u32ChapterSelection = s_u32ChapterSelection;
  return s;
}
