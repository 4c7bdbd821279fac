// The wireless-remote task. The remote's receiver ("dongle") on serial
// channel 2 reports its operating mode, the remote's heartbeats and button
// presses; the NMEA task turns them into messages for this task and this
// task's requests into sentences. The task supervises the link (a heartbeat
// check, an acknowledged request repeated once) and turns the buttons into
// actions on the unit: key events for the menu, view-key and navigation
// tasks, a waypoint mark, a power-off request, and a visual confirmation of
// the setting a button changed. What a button does depends on the class of
// the focused view and on the key-map settings the remote's menus write.
#include "accessories/t_btremote.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

#include "accessories/t_btremote_private.h"
#include "platform/error.h"
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "kernel/h_tick.h"
#include "graphics/u_wstring.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "nav/t_nav.h"
#include "platform/u_reset.h"
#include "ui/layer_id.h"
#include "ui/t_keyboard.h"
#include "ui/u_keyboard.h"

namespace btremote {

// The key of the most recent accepted press. Unlike s_eKey it is not cleared on release, so the
// next press can tell a repeat of the same key, or MINUS and PLUS in turn, from a new key.
std::atomic<S32> s_eLastKey{REMOTE_KEY_NONE};
// The request to send again if no acknowledgement comes: message type in bits 8 to 15, value in
// bits 0 to 7, as vSendLastRequest splits it. A matching acknowledgement sets it to 0.
std::atomic<U32> s_u32LastRequest{0};
// The value byte of the last heartbeat message. In this file only the test snapshot reads it.
std::atomic<U32> s_u32BatteryStatus{0};

}  // namespace btremote

using namespace btremote;

namespace {

constexpr U32 kHoldMs = 1000;          // a press held longer is a hold
constexpr U32 kAckMs = 1000;           // wait for the dongle's acknowledgement
constexpr U32 kHeartbeatMs = 15000;    // the link check's period
constexpr U32 kConfirmationMs = 2000;  // a confirmation stays this long
// The check runs once per kHeartbeatMs period, so a silence is noticed some time between 45 and 60
// seconds after the last message.
constexpr U32 kLinkLostSeconds = 45;   // silence longer than this loses the link

// Columns of the key definitions: the key for a short press, key + 7 held.
constexpr U32 kColPlusMinus = REMOTE_KEY_PLUS;
constexpr U32 kColMenu = REMOTE_KEY_MENU;
constexpr U32 kColMarkHeld = REMOTE_KEY_MARK + REMOTE_KEY_COUNT;
// Each class's row in s_u32ViewKeyDefs has 2 * REMOTE_KEY_COUNT columns, so the held columns fill
// its second half.
constexpr U32 kColMenuHeld = REMOTE_KEY_MENU + REMOTE_KEY_COUNT;

// --- the action tables ------------------------------------------------------------

void T_BTREMOTE_vChartZoom();
void T_BTREMOTE_vPowerOff();
void T_BTREMOTE_vMOB();

// A row that moves a settings entry (bAction FALSE). The field order follows REMOTE_KEY_ACTION:
// bAction, pfn, fcid, eConf, pString, pLocation, kind.
constexpr REMOTE_KEY_ACTION setting(FOURCHARID id, VISUAL_CONFIRMATION_TYPE eConf, LANGUAGE_TEXT pString,
                                    LANGUAGE_TEXT pLocation, U32 u32Kind) {
  return REMOTE_KEY_ACTION{FALSE, nullptr, id, eConf, pString, pLocation, u32Kind};
}
// A row that calls pfn. It has no entry and no confirmation of its own, so a confirmation is shown
// only if a string was already remembered.
constexpr REMOTE_KEY_ACTION function(void (*pfn)(), LANGUAGE_TEXT pString, LANGUAGE_TEXT pLocation) {
  return REMOTE_KEY_ACTION{TRUE, pfn, 0, VISUAL_CONF_NONE, pString, pLocation, MENU_CHOICES_NONE};
}

// The key-map settings store row numbers into these arrays. Inserting or reordering rows changes
// what a stored value selects.
const REMOTE_KEY_ACTION s_KeyActionSonar2D_PlusMinus[] = {
    setting(H_DBIDS_Id("SSS2"), VISUAL_CONF_MENU, Sensitivity, nullptr, MENU_CHOICES_NONE),
    setting(H_DBIDS_Id("SSSP"), VISUAL_CONF_MENU, Chart_Speed, nullptr, MENU_CHOICES_CHART_SPEED),
    setting(H_DBIDS_Id("SSCL"), VISUAL_CONF_MENU, Surface_Clutter, Sonar, MENU_CHOICES_NONE),
    setting(DBID_SSMD, VISUAL_CONF_MENU, Lower_Range, nullptr, MENU_CHOICES_NONE),
    setting(H_DBIDS_Id("SSNF"), VISUAL_CONF_MENU, Noise_Filter, Sonar, MENU_CHOICES_NOISEFILTER),
};
const REMOTE_KEY_ACTION s_KeyActionSonar2D_Menu[] = {
    setting(H_DBIDS_Id("SSSV"), VISUAL_CONF_MESSAGEBOX, Display_Frequency_2D, Sonar, MENU_CHOICES_NONE),
    setting(H_DBIDS_Id("SSRW"), VISUAL_CONF_MESSAGEBOX, RTS_Window, Sonar, MENU_CHOICES_NONE),
    setting(H_DBIDS_Id("STVG"), VISUAL_CONF_MESSAGEBOX, Flickvane_2D, Sonar, MENU_CHOICES_NONE),
    setting(DBID_SSEN, VISUAL_CONF_MESSAGEBOX, Sonar, nullptr, MENU_CHOICES_BOOLEAN),
    setting(DBID_SSPL, VISUAL_CONF_MESSAGEBOX, Sonar_Colors, nullptr, MENU_CHOICES_NONE),
    setting(H_DBIDS_Id("SSFI"), VISUAL_CONF_MESSAGEBOX, Fish_ID_Plus, Sonar, MENU_CHOICES_NONE),
};
const REMOTE_KEY_ACTION s_KeyActionChartNav_PlusMinus[] = {
    function(T_BTREMOTE_vChartZoom, Zoom, Chart_Tab),
    setting(DBID_SNCR, VISUAL_CONF_MENU, Casting_Rings, Nav, MENU_CHOICES_NONE),
    setting(H_DBIDS_Id("SCSD"), VISUAL_CONF_MENU, Shaded_Depth, Chart_Tab, MENU_CHOICES_NONE),
};
const REMOTE_KEY_ACTION s_KeyActionChartNav_Menu[] = {
    setting(H_DBIDS_Id("SCDL"), VISUAL_CONF_MESSAGEBOX, Chart_Detail_Level, Chart_Tab, MENU_CHOICES_NONE),
    setting(DBID_SCOR, VISUAL_CONF_MESSAGEBOX, Chart_Orientation, Chart_Tab, MENU_CHOICES_NONE),
    setting(DBID_SNWP, VISUAL_CONF_MESSAGEBOX, Waypoint_Proximity_Flags, Nav,
            MENU_CHOICES_WPT_PROXIMITY_FLAG),
};
// Shared by every class. DBID_SK01 picks the row and T_BTREMOTE_vKeyMark reads it.
const REMOTE_KEY_ACTION s_KeyAction_MarkHold[] = {
    function(T_BTREMOTE_vPowerOff, Power_Off, nullptr),
    function(T_BTREMOTE_vMOB, MOB, nullptr),
    setting(DBID_SSEN, VISUAL_CONF_MESSAGEBOX, Sonar, nullptr, MENU_CHOICES_BOOLEAN),
};

// A table and its row count; {nullptr, 0} means the class has no table.
struct ACTION_TABLE {
  const REMOTE_KEY_ACTION* pRows;
  U32 nRows;
};
// N is taken from the array itself, so the count cannot drift from the rows.
template <size_t N>
constexpr ACTION_TABLE table(const REMOTE_KEY_ACTION (&a)[N]) {
  return ACTION_TABLE{a, static_cast<U32>(N)};
}

// The MINUS/PLUS and MENU tables of a class; the classes without tables
// have none.
ACTION_TABLE s_PlusMinusTable(REMOTE_KEY_VIEW eView) {
  // Only SONAR_2D and CHART_NAV have tables, so MINUS/PLUS and MENU do nothing in the other
  // classes.
  if (eView == REMOTE_VIEW_SONAR_2D) return table(s_KeyActionSonar2D_PlusMinus);
  if (eView == REMOTE_VIEW_CHART_NAV) return table(s_KeyActionChartNav_PlusMinus);
  return ACTION_TABLE{nullptr, 0};
}
ACTION_TABLE s_MenuTable(REMOTE_KEY_VIEW eView) {
  if (eView == REMOTE_VIEW_SONAR_2D) return table(s_KeyActionSonar2D_Menu);
  if (eView == REMOTE_VIEW_CHART_NAV) return table(s_KeyActionChartNav_Menu);
  return ACTION_TABLE{nullptr, 0};
}

// --- the key-map settings ---------------------------------------------------------

struct KEY_MAP_SETTING {
  // Read as four bytes from the lowest up: 'S', 'K', the view-class digit, then the key digit, as
  // T_BTREMOTE_vSetSelected decodes them.
  FOURCHARID id;
  U32 u32Default;
};
// In the order they are written at start and at factory defaults.
constexpr KEY_MAP_SETTING s_KeyMapSettings[] = {
    {DBID_SK01, 0}, {DBID_SK12, 0}, {DBID_SK22, 0}, {DBID_SK32, 0}, {DBID_SK42, 0}, {DBID_SK52, 0},
    {DBID_SK62, 0}, {DBID_SK72, 0}, {DBID_SK13, 0}, {DBID_SK23, 1}, {DBID_SK33, 0}, {DBID_SK43, 0},
    {DBID_SK53, 0}, {DBID_SK63, 0}, {DBID_SK73, 0}, {DBID_SK14, 0}, {DBID_SK24, 1}, {DBID_SK34, 0},
    {DBID_SK44, 0}, {DBID_SK54, 0}, {DBID_SK64, 0}, {DBID_SK74, 0}, {DBID_SK05, 0},
};
// The settings whose menu boxes and key definitions are set at start.
constexpr FOURCHARID s_MarkedAtStart[] = {DBID_SK01, DBID_SK12, DBID_SK13, DBID_SK14,
                                          DBID_SK62, DBID_SK63, DBID_SK64};

// The class of the view digit of a key-map setting (1-7).
constexpr REMOTE_KEY_VIEW s_ClassOfDigit[] = {
    REMOTE_VIEW_INVALID,   REMOTE_VIEW_SONAR_2D,  REMOTE_VIEW_SONAR_KW,  REMOTE_VIEW_SONAR_FV,
    REMOTE_VIEW_SONAR_360, REMOTE_VIEW_CHART_CVN, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_RADAR,
};

// --- the view classes -------------------------------------------------------------

// A view's class, or for a split view the class of its focused pane: ePane
// focused gives eIf, any other pane eElse.
struct VIEW_CLASS {
  // The view number as the DBID_CVEW entry carries it, compared with s_eCurrentView.
  S32 s32View;
  SPLIT_WINDOW_TYPE ePane;  // NO_SPLIT_WINDOW: the view is one class
  REMOTE_KEY_VIEW eIf;
  REMOTE_KEY_VIEW eElse;
};
// Short aliases that keep the rows of s_ViewClasses on one line.
constexpr SPLIT_WINDOW_TYPE L = SPLIT_LEFT_WINDOW;
constexpr SPLIT_WINDOW_TYPE R = SPLIT_RIGHT_WINDOW;
constexpr SPLIT_WINDOW_TYPE N = NO_SPLIT_WINDOW;
// Searched in order and the first match wins; a view not listed reads REMOTE_VIEW_INVALID.
// Example: view 26 with the right pane focused gives SONAR_KW, with the left pane SONAR_2D. Rows
// whose eElse is INVALID (66, 104) make the remote keys do nothing while the other pane has focus.
constexpr VIEW_CLASS s_ViewClasses[] = {
    {21, N, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_2D},
    {22, N, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_2D},
    {27, N, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_2D},
    {30, N, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_2D},
    {32, N, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_2D},
    {33, N, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_2D},
    {61, N, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_2D},
    {62, N, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_2D},
    {63, N, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_2D},
    {64, N, REMOTE_VIEW_SONAR_2D, REMOTE_VIEW_SONAR_2D},
    {23, N, REMOTE_VIEW_SONAR_KW, REMOTE_VIEW_SONAR_KW},
    {35, N, REMOTE_VIEW_SONAR_KW, REMOTE_VIEW_SONAR_KW},
    {24, N, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_FV},
    {37, N, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_FV},
    {25, N, REMOTE_VIEW_SONAR_360, REMOTE_VIEW_SONAR_360},
    {41, N, REMOTE_VIEW_SONAR_360, REMOTE_VIEW_SONAR_360},
    {52, N, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_CHART_NAV},
    {54, N, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_CHART_NAV},
    {56, N, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_CHART_NAV},
    {65, N, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_CHART_NAV},
    {26, R, REMOTE_VIEW_SONAR_KW, REMOTE_VIEW_SONAR_2D},
    {28, L, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_KW},
    {38, L, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_KW},
    {29, R, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_2D},
    {36, R, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_2D},
    {31, R, REMOTE_VIEW_SONAR_360, REMOTE_VIEW_SONAR_2D},
    {34, L, REMOTE_VIEW_SONAR_KW, REMOTE_VIEW_SONAR_FV},
    {39, L, REMOTE_VIEW_SONAR_FV, REMOTE_VIEW_SONAR_2D},
    {40, L, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_SONAR_FV},
    {48, R, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_SONAR_FV},
    {49, R, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_SONAR_FV},
    {50, R, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_SONAR_2D},
    {67, R, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_SONAR_2D},
    {66, L, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_INVALID},
    {104, R, REMOTE_VIEW_CHART_NAV, REMOTE_VIEW_INVALID},
};

// --- the task's state -------------------------------------------------------------

// The words a test snapshot reads are atomics; only the task writes them.
std::atomic<S32> s_eKey{REMOTE_KEY_NONE};
// The press message's own timestamp; the release compares its timestamp with this one to tell a
// hold.
std::atomic<U32> s_u32KeyPressTimestamp{0};
// Whether the last finished press was a hold. When a press of the other kind follows, the
// confirmation is cleared.
std::atomic<BOOLEAN> s_bLastKeyPressAndHold{FALSE};
// Set when VIEW1 and VIEW2 are down together. It blocks every press until the next release clears
// it.
std::atomic<BOOLEAN> s_bDoubleKeyPress{FALSE};
// BT_OP_MODE_NOT_PRESENT until the first remote message arrives.
std::atomic<S32> s_eBtOpMode{BT_OP_MODE_NOT_PRESENT};
std::atomic<BOOLEAN> s_bRemoteConnected{FALSE};
// Seconds (s_u32NowSeconds) of the last remote message of any kind. 0 means none since start or
// since the link was lost.
std::atomic<U32> s_u32LastBluetoothRemoteHB{0};
// The checksum waiting for an acknowledgement. It holds a U8 value; 0 means nothing is pending.
std::atomic<U32> s_u8LastMessageChecksum{0};
// The view number last reported through DBID_CVEW.
std::atomic<S32> s_eCurrentView{0};
// Read once at start. While TRUE the task ignores remote messages, unit keys and its timers.
BOOLEAN s_bInIceMode = FALSE;
// Per class and key column, the chosen row of that column's action table. Row 0 is the one
// T_BTREMOTE_vKeyMark reads; DBID_SK01 writes its mark-held column in every row.
std::array<std::array<std::atomic<U32>, 2 * REMOTE_KEY_COUNT>, REMOTE_VIEW_COUNT> s_u32ViewKeyDefs{};

// The four timers by their semaphore; the pointers are the task's, the
// flags mirror them for the test hooks.
struct TIMER_SLOT {
  SEMA sema;
  U32 u32FirstMs;
  // 0 makes a one-shot timer; only the heartbeat cycles.
  U32 u32PeriodMs;
  // The text reported before the reset when no timer can be had.
  const char* zOutOfTimers;
};
constexpr TIMER_SLOT s_TimerSlots[] = {
    {SEMA_TIMER_BT_BUTTON, kHoldMs, 0, "T_BTREMOTE_vStartTimer Button Timer - Out of timers"},
    {SEMA_TIMER_BT_ACK, kAckMs, 0, "T_BTREMOTE_vStartTimer ACK Timer - Out of timers"},
    {SEMA_TIMER_BT_HB, kHeartbeatMs, kHeartbeatMs, "T_BTREMOTE_vStartTimer Heartbeat Timer - Out of timers"},
    {SEMA_TIMER_BT_CONF, kConfirmationMs, 0, "T_BTREMOTE_vStartTimer Confirmation Timer - Out of timers"},
};
constexpr size_t kTimers = std::size(s_TimerSlots);
// A non-null slot means the timer is held. A one-shot timer stays held after it fires, until
// vCancelTimer, and vStartTimer does not start a held timer again (except the confirmation timer).
std::array<CLKBLK*, kTimers> s_apTimers{};
std::array<std::atomic<bool>, kTimers> s_abTimerHeld{};
// With test timers: the timer would still fire (started and not yet
// expired, or cycling).
std::array<std::atomic<bool>, kTimers> s_abTimerArmed{};
// With test timers, vStartTimer only allocates a block without starting it; tests fire it through
// T_BTREMOTE_bFireTimerForTest.
std::atomic<bool> s_bTestTimers{false};
// Counts every timer semaphore the main loop handles, including those s_vTimer ignores in ice
// mode.
std::atomic<U32> s_u32TimerEvents{0};
// When set, s_u32NowSeconds returns s_u32TestClock instead of the real clock.
std::atomic<bool> s_bTestClock{false};
std::atomic<U32> s_u32TestClock{0};

// Records the error with this file and line, then calls U_RESET_vReset. The [[noreturn]] lets
// callers such as vStartTimer carry on with no path after it.
[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

// kTimers for a semaphore that is none of the four; every caller then does nothing.
size_t s_nTimerIndex(SEMA sema) {
  for (size_t i = 0; i < kTimers; ++i) {
    if (s_TimerSlots[i].sema == sema) return i;
  }
  return kTimers;
}

// Seconds of the monotonic clock, never 0 (0 marks a lost link); the GPS
// sets the wall clock, so a jump of it must not drop or keep the link.
U32 s_u32NowSeconds() {
  if (s_bTestClock.load()) return s_u32TestClock.load();
  // The + 1 keeps the result nonzero in the first second: 500 ms gives 0 + 1 = 1, which
  // s_vHeartbeatTick would otherwise read as a lost link.
  return static_cast<U32>(L_CLOCK_qwGetTimeInMillis() / 1000) + 1;
}

// Never-stale U32 write; the result is ignored.
void s_vWriteFlag(FOURCHARID id, U32 u32Value, U32 u32Priority) {
  H_DATABASE_bUpdateEverythingU32(id, u32Value, u32Priority, D_UNKNOWN, nullptr, DB_NEVER_STALE);
}

// Keeps the atomic and the IBTR entry in step. IBTR is the entry the accessory inventory reads for
// the remote's row, connected when nonzero.
void s_vSetConnected(BOOLEAN bConnected) {
  s_bRemoteConnected.store(bConnected);
  s_vWriteFlag(DBID_IBTR, bConnected, P_NORMAL);
}

// False when the task has not published a valid mailbox under id. pMailbox may be null when the
// caller only needs to know that the task is there.
bool s_bMailboxOf(FOURCHARID id, MBOX* pMailbox) {
  U32 u32Mailbox = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(id, &u32Mailbox, &bValid, nullptr) || !bValid) return false;
  if (pMailbox != nullptr) *pMailbox = static_cast<MBOX>(u32Mailbox);
  return true;
}

// One key event, zeroed before its fields are set, at priority 3.
void s_vSendKey(MBOX mailbox, U32 u32Key, KEY_STATE eState, CURSOR_POSITION eCursor) {
  // Calloc zeroes every field the code below does not set.
  auto* pMsg = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
  pMsg->header.Cmd = CMD_ID_KEY_CHANGE;
  pMsg->key = u32Key;
  pMsg->state = eState;
  pMsg->count = 1;
  pMsg->cursor = eCursor;
  // Only a failed send is freed here; a sent message belongs to the receiver.
  if (L_MBOX_Send(mailbox, &pMsg->header.msghdr, NORMAL_PRIORITY, 0) != lsSUCCESS) H_MEMORY_vFree(pMsg);
}

// Skipped while the menu task has no valid DBID_TMNU entry.
void s_vSendMenuCursor(KEY_STATE eState, CURSOR_POSITION eCursor) {
  if (s_bMailboxOf(DBID_TMNU, nullptr)) s_vSendKey(M_MENU, KEY_CURSOR, eState, eCursor);
}

// --- the key definitions ------------------------------------------------------------

// Rows in the table a key-map column of a class indexes; 0 when no table.
U32 s_u32Rows(REMOTE_KEY_VIEW eView, U32 u32Column) {
  // Column 1 counts as a MINUS/PLUS column, like kColPlusMinus. Any column not named here has no
  // bound (0).
  if (u32Column == kColMarkHeld) return static_cast<U32>(std::size(s_KeyAction_MarkHold));
  if (u32Column == 1 || u32Column == kColPlusMinus) return s_PlusMinusTable(eView).nRows;
  if (u32Column == kColMenu || u32Column == kColMenuHeld) return s_MenuTable(eView).nRows;
  return 0;
}

// A stored row the class's table does not have counts as row 0, so that a
// value set from outside the menus never indexes past a table.
U32 s_u32Row(REMOTE_KEY_VIEW eView, U32 u32Column, U32 u32Value) {
  const U32 nRows = s_u32Rows(eView, u32Column);
  // Example: the SONAR_2D menu table has 6 rows, so a stored 9 becomes 0 and a 4 stays 4. With no
  // table, the value passes unchanged.
  return nRows != 0 && u32Value >= nRows ? 0 : u32Value;
}

void T_BTREMOTE_vSetSelected(FOURCHARID fcid, U32 u32Value) {
  const U32 c0 = fcid & 0xFFu, c1 = (fcid >> 8) & 0xFFu, cView = (fcid >> 16) & 0xFFu, cKey = fcid >> 24;
  // Only the key-map settings ('S', 'K' in the two low bytes) count; every other id is ignored.
  if (c0 != 'S' || c1 != 'K') return;
  // The mark-held row is one choice for all classes. s_u32Rows ignores the class for that column,
  // so the bound is always the three rows of s_KeyAction_MarkHold.
  if (fcid == DBID_SK01) {
    const U32 u32Row = s_u32Row(REMOTE_VIEW_SONAR_2D, kColMarkHeld, u32Value);
    for (auto& row : s_u32ViewKeyDefs) row[kColMarkHeld].store(u32Row);
    return;
  }
  // Digit '1' to '7' indexes s_ClassOfDigit directly; entry 0 is never reached here.
  if (cView < '1' || cView > '7') return;
  const REMOTE_KEY_VIEW eView = s_ClassOfDigit[cView - '0'];
  auto& row = s_u32ViewKeyDefs[static_cast<size_t>(eView)];
  switch (cKey) {
    // A MINUS/PLUS setting fills columns 1 and 2 of the class row alike.
    case '2':
      row[1].store(s_u32Row(eView, 1, u32Value));
      row[2].store(s_u32Row(eView, 2, u32Value));
      break;
    case '3':
      row[kColMenu].store(s_u32Row(eView, kColMenu, u32Value));
      break;
    case '4':
      row[kColMenuHeld].store(s_u32Row(eView, kColMenuHeld, u32Value));
      break;
    // Other key digits, such as that of DBID_SK05, change nothing.
    default:
      break;
  }
}

// The row of the class a setting of the start list fills (for its menu box).
U32 s_u32StartRow(FOURCHARID fcid, U32 u32Value) {
  // No range check on the digits: only DBID_SK01 and the ids of s_MarkedAtStart come here. A key
  // digit other than '2' or '3' is taken as MENU held.
  const U32 cView = (fcid >> 16) & 0xFFu, cKey = fcid >> 24;
  if (fcid == DBID_SK01) return s_u32Row(REMOTE_VIEW_SONAR_2D, kColMarkHeld, u32Value);
  const REMOTE_KEY_VIEW eView = s_ClassOfDigit[cView - '0'];
  const U32 u32Column = cKey == '2' ? kColPlusMinus : cKey == '3' ? kColMenu : kColMenuHeld;
  return s_u32Row(eView, u32Column, u32Value);
}

// At start the values go at P_DEFAULT_SETTING; on a reset of the unit (CMD_ID_RESET_POS) at
// P_NORMAL.
void T_BTREMOTE_vSetDefaults(BOOLEAN bSetFactoryDefaults) {
  const U32 u32Priority = bSetFactoryDefaults ? P_NORMAL : P_DEFAULT_SETTING;
  for (const KEY_MAP_SETTING& s : s_KeyMapSettings) s_vWriteFlag(s.id, s.u32Default, u32Priority);
  // Each start-marked setting's current value (0 if it cannot be read) is bounded to a row. It
  // then goes through u32SelectMenuEntry, and the row that returns becomes the key definition.
  for (FOURCHARID fcid : s_MarkedAtStart) {
    U32 u32Value = 0;
    H_DATABASE_bFetchU32(fcid, &u32Value, nullptr, nullptr);
    const U32 u32Row = u32SelectMenuEntry(fcid, s_u32StartRow(fcid, u32Value));
    T_BTREMOTE_vSetSelected(fcid, u32Row);
  }
  // The link starts out unknown: the remote and the dongle entries both read 0 until messages
  // come.
  s_bRemoteConnected.store(FALSE);
  s_vWriteFlag(DBID_IBTR, 0, u32Priority);
  s_vWriteFlag(DBID_IBTD, 0, u32Priority);
}

// --- the link -----------------------------------------------------------------------

// The heartbeat check runs from the first hello or operating mode on; the
// menus come with it, and the dongle is asked for its mode.
void s_vStartLink() {
  // Runs once: a held heartbeat timer means the link was already started. Later hellos and modes
  // neither register the menus again nor ask again. After shutdown cancels the timer, the next one
  // starts it anew.
  if (s_apTimers[s_nTimerIndex(SEMA_TIMER_BT_HB)] != nullptr) return;
  vStartTimer(SEMA_TIMER_BT_HB);
  vRegisterMenus();
  // Kept as the last request, so an unanswered checksum can make vSendLastRequest send it once
  // more.
  s_u32LastRequest.store(static_cast<U32>(BLUETOOTH_TYPE_STATUS) << 8 | REMOTE_STATUS_TYPE_OP_MODE);
  vSendLastRequest();
}

void T_BTREMOTE_vHandleBtOpMode(S32 eBtOpMode) {
  // The wide languages take the link up only through a hello.
  if (U_WSTRING_bIsUnicodeLanguage()) {
    // Returns before s_vStartLink and before clearing the double press, so in wide languages only
    // a hello starts the heartbeat check.
    s_vSetConnected(FALSE);
    return;
  }
  if (eBtOpMode == BT_OP_MODE_NORMAL) {
    // Connected is set, and the sync completed, only while bSyncMessageUp() holds. The dongle
    // entry is set in every case.
    if (bSyncMessageUp()) {
      s_vSetConnected(TRUE);
      vCompleteSync();
      L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
    }
    vReleaseUnitKeys();
    s_vWriteFlag(DBID_IBTD, 1, P_NORMAL);
  } else if (eBtOpMode >= BT_OP_MODE_FACTORY && eBtOpMode <= BT_OP_MODE_IDLE) {
    s_vSetConnected(FALSE);
    s_vWriteFlag(DBID_IBTD, 1, P_NORMAL);
  } else {
    s_vWriteFlag(DBID_IBTD, 1, P_NORMAL);
  }
  // Every mode handled in a narrow language starts the link, if not yet started, and ends a
  // pending double press.
  s_vStartLink();
  s_bDoubleKeyPress.store(FALSE);
}

// A hexadecimal character as the dongle's status text writes it.
U32 s_u32StatusDigit(U8 c) { return c < ':' ? U32(U8(c - '0')) : U32(U8(c - 55)); }

void s_vHeartbeatTick() {
  const U32 u32Last = s_u32LastBluetoothRemoteHB.load();
  // No message since start or since the last loss: nothing to time.
  if (u32Last == 0) return;
  // Unsigned difference of monotonic seconds. Example: last message at 100 and a tick at 146 gives
  // 46, more than 45, so the link is lost.
  if (s_u32NowSeconds() - u32Last > kLinkLostSeconds) {
    s_bRemoteConnected.store(FALSE);
    s_vWriteFlag(DBID_IBTR, 0, P_NORMAL);
    s_vWriteFlag(DBID_IBTD, 0, P_NORMAL);
    // Zeroed so that later ticks stay quiet until a new message arrives.
    s_u32LastBluetoothRemoteHB.store(0);
  }
}

// --- the view class ---------------------------------------------------------------

REMOTE_KEY_VIEW T_BTREMOTE_eActiveView() {
  // The focused split pane picks the class of split views.
  return T_BTREMOTE_eViewClass(s_eCurrentView.load(), U_VIEW_eCurrentSplit());
}

// --- the actions ------------------------------------------------------------------

void T_BTREMOTE_vChartZoom() {
  // PLUS sends key code 32 to the navigation task and any other key 64, each as a press followed
  // by its release.
  const U32 u32Key = s_eKey.load() == REMOTE_KEY_PLUS ? 32 : 64;
  s_vSendKey(M_NAV, u32Key, KEY_DOWN, static_cast<CURSOR_POSITION>(0));
  s_vSendKey(M_NAV, u32Key, KEY_UP, static_cast<CURSOR_POSITION>(0));
}

void T_BTREMOTE_vPowerOff() {
  MBOX mailbox = 0;
  // Without the keyboard task's published mailbox the request is dropped.
  if (!s_bMailboxOf(DBID_TKBD, &mailbox)) return;
  auto* pMsg = static_cast<MSG_INITIATE_SHUTDOWN*>(H_MEMORY_pvCalloc(1, sizeof(MSG_INITIATE_SHUTDOWN)));
  pMsg->header.Cmd = CMD_ID_INITIATE_SHUTDOWN;
  pMsg->bReset = FALSE;
  // Power off without a reset.
  pMsg->bPowerOff = TRUE;
  if (L_MBOX_Send(mailbox, &pMsg->header.msghdr, NORMAL_PRIORITY, 0) != lsSUCCESS) H_MEMORY_vFree(pMsg);
}

// No task waits on this semaphore: the choice has no further effect.
void T_BTREMOTE_vMOB() { L_SEMA_Signal(SEMA_KEYBOARD_LONG_GOTO); }

const REMOTE_KEY_ACTION* s_pRow(ACTION_TABLE t, U32 u32Row) {
  // A class without a table yields null. A row past the end falls back to row 0.
  if (t.pRows == nullptr) return nullptr;
  return &t.pRows[u32Row < t.nRows ? u32Row : 0];
}

void T_BTREMOTE_vKeyPlusMinus(REMOTE_KEY_STATE eKeyState) {
  const REMOTE_KEY_VIEW eView = T_BTREMOTE_eActiveView();
  // Classes ordered after REMOTE_VIEW_CHART_NAV in the enum are left out, as is INVALID.
  if (eView == REMOTE_VIEW_INVALID || eView > REMOTE_VIEW_CHART_NAV) return;
  const REMOTE_KEY_ACTION* pAction =
      s_pRow(s_PlusMinusTable(eView), s_u32ViewKeyDefs[static_cast<size_t>(eView)][kColPlusMinus].load());
  if (pAction == nullptr) return;
  bool bShown = false;
  // A confirmation opens only when no menu string is remembered yet. It tries a menu confirmation
  // first, if the menu is not active. Otherwise it opens a message box, if a string is remembered
  // for one and no box is up.
  if (pAction->eConf != VISUAL_CONF_NONE && pMenuString() == nullptr) {
    if (pAction->eConf == VISUAL_CONF_MENU) {
      vRememberMenuString(pAction->pString);
      if (pMenuString() != nullptr && !bMenuActive()) {
        vOpenMenuConfirmation(pAction, FALSE);
        bShown = true;
      }
    } else if (pAction->eConf == VISUAL_CONF_MESSAGEBOX) {
      vRememberMessageBoxString(pAction->pString);
    }
    if (!bShown && pMessageBoxString() != nullptr && !bMessageBoxExists())
      vOpenBoxConfirmation(pAction, FALSE);
  }
  // A function row runs once, on the press. Its release, like that of every setting row, takes the
  // path below.
  if (eKeyState == REMOTE_KEY_PRESS && pAction->bAction) {
    pAction->pfn();
    return;
  }
  // Setting rows move the menu cursor: east for PLUS, west for MINUS, down on the press and up on
  // the release.
  s_vSendMenuCursor(eKeyState == REMOTE_KEY_PRESS ? KEY_DOWN : KEY_UP,
                    s_eKey.load() == REMOTE_KEY_PLUS ? CURSOR_EAST : CURSOR_WEST);
  // Each release starts the confirmation timer again, so the confirmation closes kConfirmationMs
  // after the last release.
  if (eKeyState != REMOTE_KEY_PRESS) vStartTimer(SEMA_TIMER_BT_CONF);
}

// MENU, and MARK held: the setting steps to its next value, wrapping after
// the last when bLoopValues.
void s_vStepSetting(const REMOTE_KEY_ACTION* pAction, BOOLEAN bLoopValues, bool bTimer) {
  if (pAction->eConf == VISUAL_CONF_MENU) vRememberMenuString(pAction->pString);
  if (pAction->eConf == VISUAL_CONF_MESSAGEBOX) vRememberMessageBoxString(pAction->pString);
  // A menu confirmation when a menu string is remembered and the menu is not active; otherwise a
  // message box, if one can be opened.
  if (pMenuString() == nullptr || bMenuActive()) {
    if (pMessageBoxString() != nullptr && !bMessageBoxExists()) vOpenBoxConfirmation(pAction, bLoopValues);
  } else {
    vOpenMenuConfirmation(pAction, bLoopValues);
  }
  if (pAction->bAction) {
    pAction->pfn();
  } else {
    // A setting row steps by one cursor-east press and release sent to the menu task.
    s_vSendMenuCursor(KEY_DOWN, CURSOR_EAST);
    s_vSendMenuCursor(KEY_UP, CURSOR_EAST);
  }
  if (bTimer) vStartTimer(SEMA_TIMER_BT_CONF);
}

void T_BTREMOTE_vKeyMenu(REMOTE_KEY_VIEW eView, U32 u32Option) {
  if (eView == REMOTE_VIEW_INVALID || eView > REMOTE_VIEW_CHART_NAV) return;
  // u32Option out of range picks row 0 (s_pRow).
  const REMOTE_KEY_ACTION* pAction = s_pRow(s_MenuTable(eView), u32Option);
  if (pAction == nullptr) return;
  s_vStepSetting(pAction, TRUE, true);
}

void T_BTREMOTE_vKeyMark(U32 u32Option) {
  // The table always exists and s_pRow bounds the row, so pAction is never null.
  const REMOTE_KEY_ACTION* pAction = s_pRow(table(s_KeyAction_MarkHold), u32Option);
  // Values loop only for the DBID_SSEN row. Only message-box rows start the confirmation timer;
  // the function rows have no confirmation.
  s_vStepSetting(pAction, pAction->fcid == DBID_SSEN ? TRUE : FALSE,
                 pAction->eConf == VISUAL_CONF_MESSAGEBOX);
}

// --- the buttons --------------------------------------------------------------------

void s_vHoldAction(S32 eKey) {
  switch (eKey) {
    case REMOTE_KEY_MENU: {
      const REMOTE_KEY_VIEW eView = T_BTREMOTE_eActiveView();
      if (eView != REMOTE_VIEW_INVALID)
        T_BTREMOTE_vKeyMenu(eView, s_u32ViewKeyDefs[static_cast<size_t>(eView)][kColMenuHeld].load());
      break;
    }
    case REMOTE_KEY_DATA_BOX:
      // A held DATA_BOX switches the page only while the data page is up.
      if (bDataPageUp()) vSwitchDataPage();
      break;
    case REMOTE_KEY_MARK:
      // Row 0 serves every class, since DBID_SK01 writes the same choice into all rows.
      T_BTREMOTE_vKeyMark(s_u32ViewKeyDefs[0][kColMarkHeld].load());
      break;
    default:
      break;
  }
}

void s_vShortAction(S32 eKey) {
  switch (eKey) {
    case REMOTE_KEY_MENU: {
      const REMOTE_KEY_VIEW eView = T_BTREMOTE_eActiveView();
      if (eView != REMOTE_VIEW_INVALID)
        T_BTREMOTE_vKeyMenu(eView, s_u32ViewKeyDefs[static_cast<size_t>(eView)][kColMenu].load());
      break;
    }
    case REMOTE_KEY_DATA_BOX:
      vToggleDataPage();
      break;
    case REMOTE_KEY_MARK:
      // A short MARK press goes to the navigation task's mark.
      T_NAV_vHandleMark();
      break;
    default:
      break;
  }
}

bool s_bPlusMinus(S32 eKey) { return eKey == REMOTE_KEY_MINUS || eKey == REMOTE_KEY_PLUS; }

void s_vPress(S32 eKey, U32 u32Timestamp) {
  const S32 eHeld = s_eKey.load();
  // VIEW1 and VIEW2 down together cancel the hold timer and drop the held key. Presses are then
  // ignored until a release. The first VIEW key already sent its EXIT or VIEW on its own press.
  if ((eKey == REMOTE_KEY_VIEW2 && eHeld == REMOTE_KEY_VIEW1) ||
      (eKey == REMOTE_KEY_VIEW1 && eHeld == REMOTE_KEY_VIEW2)) {
    vCancelTimer(SEMA_TIMER_BT_BUTTON);
    s_eKey.store(REMOTE_KEY_NONE);
    s_bDoubleKeyPress.store(TRUE);
    return;
  }
  // One button at a time.
  if (s_bDoubleKeyPress.load() || eHeld != REMOTE_KEY_NONE) return;
  s_eKey.store(eKey);
  const S32 eLast = s_eLastKey.load();
  // Repeated presses of one key, or of MINUS and PLUS in turn, keep the
  // confirmation open.
  if (eLast == REMOTE_KEY_NONE || (s_bPlusMinus(eKey) && !s_bPlusMinus(eLast)) ||
      (!s_bPlusMinus(eKey) && eKey != eLast)) {
    vClearVisualConfirmation();
  }
  s_eLastKey.store(eKey);
  s_u32KeyPressTimestamp.store(u32Timestamp);
  // MARK, MENU and DATA_BOX wait for the hold timer or the release to choose between hold and
  // short press. MINUS and PLUS act at once.
  switch (eKey) {
    case REMOTE_KEY_MARK:
    case REMOTE_KEY_MENU:
      vHideDataPage();
      vStartTimer(SEMA_TIMER_BT_BUTTON);
      break;
    case REMOTE_KEY_MINUS:
    case REMOTE_KEY_PLUS:
      vHideDataPage();
      T_BTREMOTE_vKeyPlusMinus(REMOTE_KEY_PRESS);
      break;
    case REMOTE_KEY_DATA_BOX:
      L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
      vStartTimer(SEMA_TIMER_BT_BUTTON);
      break;
    default: {  // VIEW1, VIEW2: the unit's EXIT and VIEW for the view-key task
      vHideDataPage();
      L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
      if (s_bMailboxOf(DBID_TVUE, nullptr)) {
        const U32 u32Key = eKey == REMOTE_KEY_VIEW1 ? KEY_EXIT : KEY_VIEW;
        s_vSendKey(M_VIEWKEY, u32Key, KEY_DOWN, CURSOR_UP);
        s_vSendKey(M_VIEWKEY, u32Key, KEY_UP, CURSOR_UP);
      }
      break;
    }
  }
}

// The release does not name its key; it ends whatever s_eKey holds. After the hold timer has
// acted, s_eKey is WAITING_FOR_RELEASE, so the release does no second action.
void s_vRelease(U32 u32Timestamp) {
  s_bDoubleKeyPress.store(FALSE);
  const S32 eKey = s_eKey.load();
  if (eKey == REMOTE_KEY_MARK || eKey == REMOTE_KEY_MENU || eKey == REMOTE_KEY_DATA_BOX) {
    vCancelTimer(SEMA_TIMER_BT_BUTTON);
    // Example: pressed at 1000 and released at 2200 gives 1200 > 1000, a hold.
    const BOOLEAN bHeld =
        H_TICK_u32ElapsedTime(s_u32KeyPressTimestamp.load(), u32Timestamp) > kHoldMs ? TRUE : FALSE;
    if (bHeld != s_bLastKeyPressAndHold.load()) vClearVisualConfirmation();
    s_bLastKeyPressAndHold.store(bHeld);
    // A release that comes late, before the button timer fired, still holds.
    if (bHeld) {
      s_vHoldAction(eKey);
    } else {
      s_vShortAction(eKey);
    }
  }
  // MINUS and PLUS send their cursor release and start the confirmation timer.
  if (s_bPlusMinus(eKey)) T_BTREMOTE_vKeyPlusMinus(REMOTE_KEY_RELEASE);
  s_eKey.store(REMOTE_KEY_NONE);
}

// Fires kHoldMs after a press still down: the hold action runs at once. The key is then parked as
// WAITING_FOR_RELEASE so that the release repeats nothing.
void s_vButtonTimer() {
  vCancelTimer(SEMA_TIMER_BT_BUTTON);
  const S32 eKey = s_eKey.load();
  if (eKey == REMOTE_KEY_NONE) return;
  if (!s_bLastKeyPressAndHold.load()) vClearVisualConfirmation();
  s_bLastKeyPressAndHold.store(TRUE);
  s_vHoldAction(eKey);
  s_eKey.store(REMOTE_KEY_WAITING_FOR_RELEASE);
}

// --- the mailbox --------------------------------------------------------------------

void s_vRemoteMessage(const GENERIC_MESSAGE* pMsg) {
  // Every message keeps the link alive, whatever its type.
  s_u32LastBluetoothRemoteHB.store(s_u32NowSeconds());
  // The first message of any kind makes the dongle known.
  if (s_eBtOpMode.load() == BT_OP_MODE_NOT_PRESENT) {
    s_eBtOpMode.store(BT_OP_MODE_IDLE);
    T_BTREMOTE_vHandleBtOpMode(BT_OP_MODE_IDLE);
  }
  const U32 eType = reinterpret_cast<const tag_MSG_BLUETOOTH_REMOTE_GENERIC*>(pMsg)->eMsgtype;
  switch (eType) {
    case BLUETOOTH_TYPE_BUTTON: {
      const auto* pButton = reinterpret_cast<const tag_MSG_BLUETOOTH_REMOTE_BUTTON*>(pMsg);
      // A button press marks the remote connected even in the wide languages, where modes do not.
      if (!s_bRemoteConnected.load()) s_vSetConnected(TRUE);
      // Unknown keys are dropped, but only after the link counts as connected.
      if (pButton->eRemoteKey >= REMOTE_KEY_COUNT) break;
      if (pButton->eRemoteKeyState == REMOTE_KEY_PRESS) {
        s_vPress(static_cast<S32>(pButton->eRemoteKey), pButton->u32Timestamp);
      } else {
        s_vRelease(pButton->u32Timestamp);
      }
      break;
    }
    case BLUETOOTH_TYPE_STATUS: {
      const auto* pStatus = reinterpret_cast<const tag_MSG_BLUETOOTH_REMOTE_STATUS*>(pMsg);
      if (pStatus->eStatusType != REMOTE_STATUS_TYPE_OP_MODE) break;
      // Two hexadecimal characters: "4F" gives 4 * 16 + 15 = 79. The & 0xFF keeps stray characters
      // within a byte.
      const S32 eMode = static_cast<S32>(
          (s_u32StatusDigit(pStatus->au8Status[0]) * 16 + s_u32StatusDigit(pStatus->au8Status[1])) & 0xFFu);
      // Only a change of mode reaches the handler.
      if (eMode != s_eBtOpMode.load()) {
        s_eBtOpMode.store(eMode);
        T_BTREMOTE_vHandleBtOpMode(eMode);
      }
      break;
    }
    case BLUETOOTH_TYPE_ACK: {
      const U8 u8Value = reinterpret_cast<const tag_MSG_BLUETOOTH_REMOTE_GENERIC*>(pMsg)->u8Value;
      // Any acknowledgement stops the wait. Only one whose value matches the pending checksum also
      // forgets the request.
      if (u8Value == s_u8LastMessageChecksum.load()) {
        s_u8LastMessageChecksum.store(0);
        s_u32LastRequest.store(0);
      }
      vCancelTimer(SEMA_TIMER_BT_ACK);
      break;
    }
    case BLUETOOTH_TYPE_HB:
      // The heartbeat's value byte is kept as the battery status.
      s_u32BatteryStatus.store(reinterpret_cast<const tag_MSG_BLUETOOTH_REMOTE_GENERIC*>(pMsg)->u8Value);
      break;
    case BLUETOOTH_TYPE_HELLO:
      s_vStartLink();
      break;
    case BLUETOOTH_TYPE_CHECKSUM:
      // Arms the acknowledgement wait. If no acknowledgement cancels the timer within kAckMs, the
      // request is sent once more.
      s_u8LastMessageChecksum.store(reinterpret_cast<const tag_MSG_BLUETOOTH_REMOTE_GENERIC*>(pMsg)->u8Value);
      vStartTimer(SEMA_TIMER_BT_ACK);
      break;
    default:
      break;
  }
}

bool s_bKeyMapSetting(FOURCHARID fcid) {
  for (const KEY_MAP_SETTING& s : s_KeyMapSettings) {
    // DBID_SK05 gets written with the defaults, but no notice is registered or handled for it.
    if (s.id == fcid && fcid != DBID_SK05) return true;
  }
  return false;
}

void s_vNewData(const MESSAGE_NEW_DATA* pNew) {
  const FOURCHARID fcid = pNew->FourCharId;
  const U32 u32Value = pNew->dbValue.u32Val;
  if (s_bKeyMapSetting(fcid)) {
    T_BTREMOTE_vSetSelected(fcid, u32Value);
  } else if (fcid == DBID_CVEW) {
    // A view change drops the data page and any confirmation shown for the old view.
    vHideDataPage();
    vClearVisualConfirmation();
    s_eCurrentView.store(pNew->dbValue.s32Val);
  } else if (fcid == DBID_SIUF || fcid == DBID_YMSS || fcid == DBID_IPEN) {
    vHandleMenuNotice(fcid, u32Value);
  }
}

void s_vHandle(const GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_SHUTDOWN:
      // The confirmation timer is left running.
      vCancelTimer(SEMA_TIMER_BT_BUTTON);
      vCancelTimer(SEMA_TIMER_BT_ACK);
      vCancelTimer(SEMA_TIMER_BT_HB);
      break;
    case CMD_ID_RESET_POS:
      T_BTREMOTE_vSetDefaults(TRUE);
      break;
    case CMD_ID_NEW_DATA:
      s_vNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
      break;
    case CMD_ID_KEY_CHANGE:
      // The unit's own keys are ignored in ice mode, as are remote messages.
      if (!s_bInIceMode) vHandleUnitKey(reinterpret_cast<const MSG_KEY_CHANGE*>(pMsg));
      break;
    case CMD_ID_BLUETOOTH_REMOTE_RX:
      if (!s_bInIceMode) s_vRemoteMessage(pMsg);
      break;
    default:  // CMD_ID_RUN_SYSTEM and the rest: nothing to do
      break;
  }
}

void s_vTimer(SEMA sema) {
  // Ice mode ignores the timers; the main loop still counts them.
  if (s_bInIceMode) return;
  switch (sema) {
    case SEMA_TIMER_BT_BUTTON:
      s_vButtonTimer();
      break;
    case SEMA_TIMER_BT_ACK:
      // The expired timer stays held: the repeat is not timed again.
      s_u8LastMessageChecksum.store(0);
      vSendLastRequest();
      break;
    case SEMA_TIMER_BT_HB:
      s_vHeartbeatTick();
      break;
    case SEMA_TIMER_BT_CONF:
      vClearVisualConfirmation();
      break;
    default:
      break;
  }
}

void s_vStart() {
  // A true result is treated as the id already being held by another task, which ends in a reset.
  if (H_DATABASE_bUpdateEverythingU32(DBID_TBTR, M_BT_REMOTE, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Bluetooth Remote Task Maibox");
  }
  H_DATABASE_bRegisterForDataWithConditions(DBID_CVEW, M_BT_REMOTE, TRUE, FALSE, FALSE);
  for (const KEY_MAP_SETTING& s : s_KeyMapSettings) {
    // Every key-map setting but DBID_SK05 sends its changes here.
    if (s_bKeyMapSetting(s.id))
      H_DATABASE_bRegisterForDataWithConditions(s.id, M_BT_REMOTE, TRUE, FALSE, FALSE);
  }
  H_DATABASE_bRegisterForDataWithConditions(DBID_SIUF, M_BT_REMOTE, TRUE, FALSE, TRUE);
  H_DATABASE_bRegisterForDataWithConditions(DBID_YMSS, M_BT_REMOTE, TRUE, FALSE, TRUE);
  H_DATABASE_bRegisterForDataWithConditions(DBID_IPEN, M_BT_REMOTE, TRUE, FALSE, FALSE);
  vReadMenuSettings();
  // Read once; a later change of ice mode is not followed by this task.
  H_DATABASE_bFetchBoolean(DBID_SICE, &s_bInIceMode, nullptr, nullptr);
  // Writes the key-map defaults, sets the start-marked key definitions and clears the link
  // entries.
  T_BTREMOTE_vSetDefaults(FALSE);
}

}  // namespace

namespace btremote {

void vSendLastRequest() {
  const U32 u32Request = s_u32LastRequest.load();
  auto* pMsg = static_cast<tag_MSG_BLUETOOTH_REMOTE_GENERIC*>(
      H_MEMORY_pvCalloc(1, sizeof(tag_MSG_BLUETOOTH_REMOTE_GENERIC)));
  pMsg->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_TX;
  // A cleared request (0) goes out as type 0 with value 0.
  pMsg->eMsgtype = (u32Request >> 8) & 0xFFu;
  pMsg->u8Value = static_cast<U8>(u32Request & 0xFFu);
  if (L_MBOX_Send(M_NMEA, &pMsg->header.msghdr, NORMAL_PRIORITY, 0) != lsSUCCESS) H_MEMORY_vFree(pMsg);
}

void vStartTimer(SEMA sema) {
  const size_t i = s_nTimerIndex(sema);
  // Unknown semaphores are ignored.
  if (i == kTimers) return;
  const TIMER_SLOT& slot = s_TimerSlots[i];
  if (s_apTimers[i] != nullptr) {
    // Only the confirmation starts again for its full time.
    if (sema == SEMA_TIMER_BT_CONF) {
      if (s_bTestTimers.load()) {
        s_abTimerArmed[i].store(true);
      } else {
        L_TIMER_Start(s_apTimers[i], slot.u32FirstMs, slot.u32PeriodMs, sema);
      }
    }
    return;
  }
  CLKBLK* pTimer = s_bTestTimers.load() ? L_TIMER_Allocate()
                                        : L_TIMER_Start(nullptr, slot.u32FirstMs, slot.u32PeriodMs, sema);
  // No timer to be had resets the unit, with the slot's text.
  if (pTimer == nullptr) s_vFatal(__LINE__, slot.zOutOfTimers);
  s_apTimers[i] = pTimer;
  s_abTimerHeld[i].store(true);
  s_abTimerArmed[i].store(true);
}

void vCancelTimer(SEMA sema) {
  const size_t i = s_nTimerIndex(sema);
  // Does nothing for a timer not held, so it is harmless to repeat.
  if (i == kTimers || s_apTimers[i] == nullptr) return;
  L_TIMER_Stop(s_apTimers[i]);
  L_TIMER_Release(s_apTimers[i]);
  s_apTimers[i] = nullptr;
  s_abTimerHeld[i].store(false);
  s_abTimerArmed[i].store(false);
}

}  // namespace btremote

void T_BTREMOTE_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_BTREMOTE_vMain", static_cast<long>(::syscall(SYS_gettid)));
  s_vStart();
  // The list ends with 0.
  static const SEMA s_aWaitList[] = {SEMA_MBOX_BTREMOTE, SEMA_TIMER_BT_BUTTON, SEMA_TIMER_BT_ACK,
                                     SEMA_TIMER_BT_HB,   SEMA_TIMER_BT_CONF,   0};
  for (;;) {
    const SEMA sema = L_SEMA_WaitMultiple(s_aWaitList);
    if (sema == SEMA_MBOX_BTREMOTE) {
      while (MSGHEADER* pHeader = L_MBOX_Receive(M_BT_REMOTE)) {
        s_vHandle(reinterpret_cast<const GENERIC_MESSAGE*>(pHeader));
        H_MEMORY_vDumpMail(pHeader);
      }
    } else if (sema > 0) {
      s_vTimer(sema);
      s_u32TimerEvents.fetch_add(1);
    }
  }
}

REMOTE_KEY_VIEW T_BTREMOTE_eViewClass(S32 s32View, SPLIT_WINDOW_TYPE ePane) {
  for (const VIEW_CLASS& c : s_ViewClasses) {
    // A view that is not split, or the focused pane that matches ePane, gives eIf; otherwise
    // eElse.
    if (c.s32View == s32View) return c.ePane == NO_SPLIT_WINDOW || c.ePane == ePane ? c.eIf : c.eElse;
  }
  return REMOTE_VIEW_INVALID;
}

const REMOTE_KEY_ACTION* T_BTREMOTE_pActionTable(REMOTE_KEY_VIEW eView, U32 u32Column, U32* pnRows) {
  ACTION_TABLE t{nullptr, 0};
  // Only the mark-held, MINUS/PLUS and MENU columns have tables here. Column 1 and MENU held give
  // null and 0, although s_u32Rows bounds them.
  if (u32Column == kColMarkHeld) {
    t = table(s_KeyAction_MarkHold);
  } else if (u32Column == kColPlusMinus) {
    t = s_PlusMinusTable(eView);
  } else if (u32Column == kColMenu) {
    t = s_MenuTable(eView);
  }
  // pnRows may be null.
  if (pnRows != nullptr) *pnRows = t.nRows;
  return t.pRows;
}

// --- test hooks ------------------------------------------------------------------------

void T_BTREMOTE_vSetTestTimers(BOOLEAN bTestTimers) { s_bTestTimers.store(bTestTimers != FALSE); }

BOOLEAN T_BTREMOTE_bFireTimerForTest(SEMA sema) {
  const size_t i = s_nTimerIndex(sema);
  // FALSE when the timer is not held, or when a one-shot has already fired since its start.
  if (i == kTimers || !s_abTimerArmed[i].load()) return FALSE;
  // A one-shot timer fires once per start.
  if (s_TimerSlots[i].u32PeriodMs == 0) s_abTimerArmed[i].store(false);
  L_SEMA_Signal(sema);
  return TRUE;
}

BOOLEAN T_BTREMOTE_bTimerHeldForTest(SEMA sema) {
  const size_t i = s_nTimerIndex(sema);
  return i != kTimers && s_abTimerHeld[i].load() ? TRUE : FALSE;
}

U32 T_BTREMOTE_u32TimerEventsHandled(void) { return s_u32TimerEvents.load(); }

void T_BTREMOTE_vAdvanceClockForTest(U32 u32Seconds) {
  if (!s_bTestClock.load()) {
    // The first advance starts the test clock from the real clock (seconds + 1, as s_u32NowSeconds
    // does). Every later advance adds to that.
    s_u32TestClock.store(static_cast<U32>(L_CLOCK_qwGetTimeInMillis() / 1000) + 1);
    s_bTestClock.store(true);
  }
  s_u32TestClock.fetch_add(u32Seconds);
}

T_BTREMOTE_STATE T_BTREMOTE_sStateForTest(void) {
  // Each atomic is read on its own, so the fields need not come from one instant.
  T_BTREMOTE_STATE s{};
  s.eKey = static_cast<REMOTE_KEY>(s_eKey.load());
  s.eLastKey = static_cast<REMOTE_KEY>(s_eLastKey.load());
  s.bLastKeyPressAndHold = s_bLastKeyPressAndHold.load();
  s.bDoubleKeyPress = s_bDoubleKeyPress.load();
  s.eBtOpMode = static_cast<BT_OP_MODE>(s_eBtOpMode.load());
  s.bRemoteConnected = s_bRemoteConnected.load();
  s.u32LastHeartbeat = s_u32LastBluetoothRemoteHB.load();
  s.u32BatteryStatus = s_u32BatteryStatus.load();
  const U32 u32Request = s_u32LastRequest.load();
  s.eLastMsgType = static_cast<REMOTE_MSG_TYPE>((u32Request >> 8) & 0xFFu);
  s.u8LastValue = static_cast<U8>(u32Request & 0xFFu);
  s.u8LastMessageChecksum = static_cast<U8>(s_u8LastMessageChecksum.load());
  s.s32CurrentView = s_eCurrentView.load();
  for (size_t r = 0; r < s_u32ViewKeyDefs.size(); ++r) {
    for (size_t c = 0; c < s_u32ViewKeyDefs[r].size(); ++c)
      s.au32ViewKeyDefs[r][c] = s_u32ViewKeyDefs[r][c].load();
  }
  // vFillStateForTest fills the rest of the snapshot.
  vFillStateForTest(&s);
  return s;
}
