// The wireless-remote task: the messages the NMEA task mails it from the
// remote's receiver ("dongle") and those it asks the NMEA task to send; the
// task that supervises the link and turns the remote's buttons into actions
// on the unit; the remote's menus, confirmations, sync dialog and data page.
#pragma once

#include <atomic>

#include "core/h_dbids.h"
#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "kernel/message.h"
#include "lang/language.h"
#include "ui/t_view.h"

typedef enum : U32 {
  BLUETOOTH_TYPE_NONE = 0,
  BLUETOOTH_TYPE_BUTTON = 1,
  BLUETOOTH_TYPE_STATUS = 2,
  BLUETOOTH_TYPE_ACK = 3,
  BLUETOOTH_TYPE_HB = 4,  // heartbeat, with the remote's battery level
  BLUETOOTH_TYPE_HELLO = 5,
  BLUETOOTH_TYPE_SET_MODE = 6,
  BLUETOOTH_TYPE_BAUDRATE = 7,
  BLUETOOTH_TYPE_POLLINGRATE = 8,
  BLUETOOTH_TYPE_CHECKSUM = 9,  // the checksum of a sentence sent for the remote
} REMOTE_MSG_TYPE;

typedef enum : S32 {
  REMOTE_KEY_NONE = -2,
  REMOTE_KEY_WAITING_FOR_RELEASE = -1,  // the hold action ran; the release does nothing
  REMOTE_KEY_MARK = 0,
  REMOTE_KEY_MINUS = 1,
  REMOTE_KEY_PLUS = 2,
  REMOTE_KEY_MENU = 3,
  REMOTE_KEY_DATA_BOX = 4,
  REMOTE_KEY_VIEW1 = 5,
  REMOTE_KEY_VIEW2 = 6,
  REMOTE_KEY_COUNT = 7,
} REMOTE_KEY;

typedef enum : U32 { REMOTE_KEY_RELEASE = 0, REMOTE_KEY_PRESS = 1 } REMOTE_KEY_STATE;

typedef enum : U32 {
  REMOTE_STATUS_TYPE_NONE = 0,
  REMOTE_STATUS_TYPE_OP_MODE = 1,
  REMOTE_STATUS_TYPE_BATTERY = 2,
  REMOTE_STATUS_TYPE_ID_PAIRED = 3,
  REMOTE_STATUS_TYPE_DONGLE_VERSION = 4,
  REMOTE_STATUS_TYPE_REMOTE_VERSION = 5,
  REMOTE_STATUS_TYPE_DONGLE_SERIAL = 6,
  REMOTE_STATUS_TYPE_REMOTE_SERIAL = 7,
} REMOTE_STATUS_TYPE;

typedef enum : U32 {
  REMOTE_MODE_NONE = 0,
  REMOTE_MODE_FACTORY_TEST = 1,
  REMOTE_MODE_NORMAL_OPERATION = 2,
  REMOTE_MODE_DEBUG = 3,
  REMOTE_MODE_PAIRING = 4,
  REMOTE_MODE_RESET = 5,
  REMOTE_MODE_FACTORY_RESET = 6,
  REMOTE_MODE_REPROGRAMMING = 16,
} REMOTE_SET_MODE;

// The dongle's operating mode.
typedef enum : S32 {
  BT_OP_MODE_NOT_PRESENT = -1,
  BT_OP_MODE_FACTORY = 0,
  BT_OP_MODE_DEBUG = 1,
  BT_OP_MODE_PAIRING = 2,
  BT_OP_MODE_NOT_PAIRED = 3,
  BT_OP_MODE_SCANNING = 4,
  BT_OP_MODE_NORMAL = 5,
  BT_OP_MODE_IDLE = 6,
} BT_OP_MODE;

// The class of the focused view, which selects the keys' actions.
typedef enum : S32 {
  REMOTE_VIEW_INVALID = -1,
  REMOTE_VIEW_SONAR_2D = 0,
  REMOTE_VIEW_SONAR_KW = 1,
  REMOTE_VIEW_SONAR_FV = 2,
  REMOTE_VIEW_SONAR_360 = 3,
  REMOTE_VIEW_CHART_NAV = 4,
  REMOTE_VIEW_CHART_CVN = 5,
  REMOTE_VIEW_RADAR = 6,
  REMOTE_VIEW_COUNT = 7,
} REMOTE_KEY_VIEW;

typedef enum : U32 {
  VISUAL_CONF_NONE = 0,
  VISUAL_CONF_MENU = 1,        // the setting shown as a single centred menu
  VISUAL_CONF_MESSAGEBOX = 2,  // the setting stepped unseen, its value in a box
} VISUAL_CONFIRMATION_TYPE;

// The kinds of the remote's own centred menus.
typedef enum : U32 {
  MENU_CHOICES_NONE = 0,  // the unit's existing item of that name is used
  MENU_CHOICES_BOOLEAN = 1,
  MENU_CHOICES_360DEPLOY = 2,
  MENU_CHOICES_CHART_PLATINUM = 3,
  MENU_CHOICES_360RANGE = 4,
  MENU_CHOICES_CONTRAST = 5,
  MENU_CHOICES_SHARPNESS = 6,
  MENU_CHOICES_CONTOUR = 7,
  MENU_CHOICES_NOISEFILTER = 8,
  MENU_CHOICES_WPT_PROXIMITY_FLAG = 9,
  MENU_CHOICES_FVSIDE = 10,
  MENU_CHOICES_KWCOLOR = 11,
  MENU_CHOICES_KWFREQ = 12,
  MENU_CHOICES_FVFREQ = 13,
  MENU_CHOICES_CHART_SPEED = 14,
} MENU_CHOICES;

// CMD_ID_BLUETOOTH_REMOTE_RX: a key of the remote went down or up.
typedef struct {
  GENERIC_MESSAGE header;
  U32 eMsgtype;         // BLUETOOTH_TYPE_BUTTON
  U32 eRemoteKey;       // the remote's key number (REMOTE_KEY)
  U32 eRemoteKeyState;  // its state (REMOTE_KEY_STATE)
  U32 u32Timestamp;     // ms of the free-running clock at reception
} tag_MSG_BLUETOOTH_REMOTE_BUTTON;

// CMD_ID_BLUETOOTH_REMOTE_RX: a status report of the remote or its receiver.
typedef struct {
  GENERIC_MESSAGE header;
  U32 eMsgtype;     // BLUETOOTH_TYPE_STATUS
  U32 eStatusType;  // REMOTE_STATUS_TYPE
  U8 au8Status[8];  // the status text's characters, zero after its end
} tag_MSG_BLUETOOTH_REMOTE_STATUS;

// CMD_ID_BLUETOOTH_REMOTE_RX and CMD_ID_BLUETOOTH_REMOTE_TX with one value.
typedef struct {
  GENERIC_MESSAGE header;
  U32 eMsgtype;  // REMOTE_MSG_TYPE (2, 6, 7, 8 in a transmit request)
  U8 u8Value;    // the value
} tag_MSG_BLUETOOTH_REMOTE_GENERIC;

// What one key of the remote does in a view class: call a function, or step
// a setting shown as a centred menu or in a confirmation box.
typedef struct {
  BOOLEAN bAction;                    // TRUE: pfn is called; no setting changes
  void (*pfn)(void);                  // the function of a function row
  FOURCHARID fcid;                    // the setting stepped (0 for function rows)
  VISUAL_CONFIRMATION_TYPE eConf;     // how the change is shown
  LANGUAGE_TEXT pString;              // the setting's menu item, the box's title
  LANGUAGE_TEXT pLocationMenuString;  // the menu holding the unit's item, or null
  U32 u32AddMenuIndex;                // 0: the unit's item; else the MENU_CHOICES of the remote's own
} REMOTE_KEY_ACTION;

// One check box of the "Wireless Remote" menus: the boxes with one setting
// form a group in which one box is marked; the position is both the box's
// place in its submenu and the value the setting takes.
typedef struct {
  U32 u32MenuPosition;               // place in the submenu, value of the setting
  FOURCHARID fcid;                   // the setting
  std::atomic<BOOLEAN> bIsSelected;  // marked; the menu task and the remote task both set it
} REMOTE_MENU_MAP;

constexpr U32 BT_MENU_COUNT = 29;

// The task (task 63, mailbox 71, "TBTR"); never returns.
void T_BTREMOTE_vMain(void);

// --- the menus, confirmations and drawings -----------------------------------------

// Check boxes of the key choices (menu task): the mark of map entry ctx; and
// choosing it, which unmarks its group and writes the setting.
BOOLEAN T_BTREMOTE_bIsSelected(U32 u32Context);
BOOLEAN T_BTREMOTE_bSelect(U32 u32Context);
// The action item "Sync New Remote" (menu task): asks the dongle to pair and
// shows the sync dialog.
void T_BTREMOTE_vSyncNewRemote(void);
// The draw functions of layer 272 (the confirmation box, the sync-complete
// note; the sync dialog) and layer 271 (the data page), run by the view task.
void T_BTREMOTE_vRenderMessageBox(BITMAP* pBitmap, WINDOW_SPECIFICATION* pWindow);
void T_BTREMOTE_vRenderSyncMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION* pWindow);
void T_BTREMOTE_vDrawRemoteInfoLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION* pWindow);

// --- test hooks ----------------------------------------------------------------------

// With TRUE before the task starts, its timers are allocated but never armed:
// the test fires them with T_BTREMOTE_bFireTimerForTest.
void T_BTREMOTE_vSetTestTimers(BOOLEAN bTestTimers);
// Signals the semaphore of one of the four timers (SEMA_TIMER_BT_BUTTON,
// _ACK, _HB, _CONF) as its expiry would: a one-shot timer once per start, the
// heartbeat as often as asked while the task holds it; FALSE, and nothing
// signalled, when the timer would not fire.
BOOLEAN T_BTREMOTE_bFireTimerForTest(SEMA sema);
// TRUE while the task holds the timer of that semaphore.
BOOLEAN T_BTREMOTE_bTimerHeldForTest(SEMA sema);
// The number of timer expiries the task has handled.
U32 T_BTREMOTE_u32TimerEventsHandled(void);
// Stops the task's seconds clock (the link's heartbeat) and moves it on by
// u32Seconds; from the first call on it moves only so.
void T_BTREMOTE_vAdvanceClockForTest(U32 u32Seconds);

// The task's state as tests look at it.
typedef struct {
  REMOTE_KEY eKey;
  REMOTE_KEY eLastKey;
  BOOLEAN bLastKeyPressAndHold;
  BOOLEAN bDoubleKeyPress;
  BT_OP_MODE eBtOpMode;
  BOOLEAN bRemoteConnected;
  U32 u32LastHeartbeat;  // seconds of the task's clock; 0 after a lost link
  U32 u32BatteryStatus;
  REMOTE_MSG_TYPE eLastMsgType;
  U8 u8LastValue;
  U8 u8LastMessageChecksum;
  S32 s32CurrentView;
  U32 au32ViewKeyDefs[REMOTE_VIEW_COUNT][2 * REMOTE_KEY_COUNT];
  BOOLEAN bMenusRegistered;
  BOOLEAN bChartMenusRegistered;
  LANGUAGE_TEXT pMenuString;
  BOOLEAN bMenuActive;
  LANGUAGE_TEXT pMessageBoxString;
  BOOLEAN bMessageBox;
  char acStatement[48];
  BOOLEAN bSyncMessage;
  BOOLEAN bSyncComplete;
  BOOLEAN bDataPageUp;
  U32 u32DataPage;
} T_BTREMOTE_STATE;
// Read in the task's own thread would need a message; tests read it once the
// task has handled what they sent (its words are atomics).
T_BTREMOTE_STATE T_BTREMOTE_sStateForTest(void);
// The view class of a view and focused pane, as the task decides it.
REMOTE_KEY_VIEW T_BTREMOTE_eViewClass(S32 s32View, SPLIT_WINDOW_TYPE ePane);
// The action tables as data (class, and which key: 2 MINUS/PLUS, 3 MENU,
// 7 MARK held); null with *pnRows 0 for a class without one.
const REMOTE_KEY_ACTION* T_BTREMOTE_pActionTable(REMOTE_KEY_VIEW eView, U32 u32Column, U32* pnRows);
// The menu map as data.
const REMOTE_MENU_MAP* T_BTREMOTE_pMenuMap(void);
