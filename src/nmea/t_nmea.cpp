// The NMEA task's spine: its ports and their table, taking and giving back
// serial channel 2, the baud scan, the receivers' baud changes, detection
// of a receiver, the 500-ms tick with each port's state machine, and the
// task's settings and commands.
#include "nmea/t_nmea.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "accessories/t_btremote.h"
#include "platform/error.h"
#include "platform/h_memory.h"
#include "kernel/h_tick.h"
#include "core/state.h"
#include "instruments/t_info.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "nmea/t_nmea_ais.h"
#include "nmea/t_nmea_private.h"
#include "nmea/t_uart.h"
#include "nmea/u_uart.h"
#include "platform/u_reset.h"
#include "ui/layer_id.h"
#include "ui/u_menu.h"

namespace {

// Passed as the database timeout of the selected-source and fix entries (CGPS, IPFI). Those
// entries lapse unless a new fix or selection renews them within 4 s.
constexpr U32 kLiveTimeOut = 4;                         // seconds a live value stays valid
constexpr TICKS kTickMs = 500;                          // the task's tick
// s_vTick runs the release check once, on the tick when timerCtr reaches this value. It then sets
// timerCtr past it, so a channel is given back at most once per run.
constexpr int kReleaseTick = 40;                        // channel 2 is given back after 20 s of silence
// s_vStartWork loads this into s_s8AcquisitionPeriod. s_vTick counts it down, and at zero it locks
// every channel's scan.
constexpr S8 kAcquisitionTicks = 40;                    // probes and scanning, 20 s
constexpr useconds_t kPollUs = 100000;                  // transmit-queue polls and settling waits
// Together with kPollUs this bounds T_NMEA_vWaitTransmitted: 50 polls of 100 ms, plus one final
// 100-ms wait, is at most about 5.1 s.
constexpr int kMaxTransmitPolls = 50;                   // 5 s: a queue of 128 bytes drains in 0.3 s at 4800
// T_NMEA_vHandleScanBaudRate steps through this list with u8BaudRateIndex % 3. From a fresh port
// the first step picks 38400, then 9600, then 4800, and then it wraps.
constexpr int kBaudRates[3] = {38400, 9600, 4800};      // the scan list
// T_NMEA_vChangeBaudRate switches the channel to each of these in turn and sends the rate sentence
// at each one. A receiver still at any of the three rates therefore hears the request.
constexpr int kReceiverRates[3] = {4800, 9600, 38400};  // rates a baud sentence is sent at

// One row per source. T_NMEA_pInitPortInfo copies a row into the port record each time the port is
// (re)initialised.
struct NMEA_PORT_INITIALIZATION_DATA {
  GPS_SOURCE_ID eSourceID;         // the source
  NMEA_PORT_TYPE ePortType;        // its kind of port
  U8 u8PortNumber;                 // serial channel
  int nBaudRate;                   // rate at start
  QUEUE RxDataQueue;               // receive queue
  QUEUE TxDataQueue;               // transmit queue
  ITEM_PRIORITY GPSWritePriority;  // priority of its writes
  FOURCHARID fcidGPSStatus;        // entry of the receiver kind, 0 for none
};

// Only rows of type SERIAL get a serial record and a parser. A queue of 0 means none, and s_vPurge
// skips it. ID_NMEA2K_GPS is rejected by T_NMEA_pInitPortInfo before this table is searched. A
// source that has a port index but no row here gets no port.
constexpr NMEA_PORT_INITIALIZATION_DATA s_aInitializationData[] = {
    {ID_NMEA2K_GPS, NMEA_PORT_TYPE_NMEA2K, 0, 0, 0, 0, P_NMEA2K_GPS, 0},
    {ID_EXTERNAL_GPS, NMEA_PORT_TYPE_SERIAL, 2, 38400, Q_RECEIVE_UART2, Q_TRANSMIT_UART2, P_EXTERNAL_GPS,
     DBID_GPSE},
    {ID_NETWORK_GPS, NMEA_PORT_TYPE_NETWORK, 0, 0, 0, 0, P_NETWORK_GPS, 0},
    {ID_GATEWAY_ATTACHED_GPS, NMEA_PORT_TYPE_GATEWAY, 0, 0, 0, 0, P_GATEWAY_ATTACHED_GPS, DBID_GPSG},
    {ID_REMOTE_EXTERNAL_GPS, NMEA_PORT_TYPE_GATEWAY, 0, 0, 0, 0, P_REMOTE_EXTERNAL_GPS, DBID_GPSX},
    {ID_REMOTE_INTERNAL_GPS, NMEA_PORT_TYPE_GATEWAY, 0, 0, 0, 0, P_REMOTE_INTERNAL_GPS, DBID_GPSR},
    {ID_EXTERNAL_AIS, NMEA_PORT_TYPE_SERIAL, 3, 4800, Q_RECEIVE_UART3, 0, P_HIGHEST, 0},
};

// Kept per serial channel number, not per port. Ports that share a channel also share one lock.
struct PORT_SCAN_STATUS {
  BOOLEAN bLocked;        // the channel is no longer scanned
  BOOLEAN bTimedOutLock;  // locked by the end of the acquisition period
};

// Indexed by PORT_INDEX. A slot stays null until T_NMEA_pInitPortInfo allocates it. Later
// re-initialisations reuse the same block.
NMEA_PORT_INFO* s_NMEAPortInfo[NUMBER_OF_PORTS] = {};
// Index is the serial channel (u8Port). s_pScanStatus checks the range before using it.
PORT_SCAN_STATUS s_aPortStatusArray[T_UART_CHANNELS] = {};

// Atomic because the test hooks set and read it from outside the task, alongside the task's own
// DBID_CCST updates.
std::atomic<U32> s_u32SystemState{STATE_STARTUP};  // copy of "CCST"
// Handed to T_NMEA_vHandleReceive on every receive. Start of work clears it outside point of sale.
// A confirmed baud change also clears it unless DBID_SITP is set.
BOOLEAN s_bIgnoreInput = TRUE;                     // received bytes are thrown away
// -1 means no acquisition is running. s_vStartWork sets 40; s_vTick locks all channels on the tick
// it reaches 0 and takes it to -1 on the next tick. Only from the tick after that does the
// transmit branch run.
S8 s_s8AcquisitionPeriod = -1;                     // ticks left of the acquisition period
BOOLEAN s_sbNmeaOutOn = FALSE;                     // copy of "SNOE"
U32 s_eNmeaTalkerId = 0;                           // copy of "SNTP"
std::atomic<U32> s_eDataBoxOption{0};              // copy of "SDBO" (read by the view task too)
CLKBLK* s_pNMEATimer = nullptr;                    // the 500-ms tick
BOOLEAN s_balready_disconnected = TRUE;            // no heading sensor announced
BOOLEAN s_bcompassIdentified = FALSE;
BOOLEAN s_bCompassMenusOn = FALSE;
// Starts at 1, so it reaches 40 on the 40th tick, which is 20 s at 500 ms. After the check it
// stays at 41.
int timerCtr = 1;                // the release check's tick count
// Counted down only once acquisition is over. Each time it reaches 0 it is reloaded with 2 and
// T_NMEA_vHandleTransmit runs, which is once per second.
int s_nTimeDivider = 2;          // output every second tick
BOOLEAN s_bGPSDetected = FALSE;  // the diagnostic view is registered
// When TRUE, s_vStartWork does not start the 500-ms timer, so ticks come only from whatever
// signals SEMA_TIMER_NMEA.
std::atomic<BOOLEAN> s_bTestTicks{FALSE};
// Incremented at the end of every s_vTick, so a test can tell when a tick it caused has been fully
// handled.
std::atomic<U32> s_u32TicksHandled{0};
std::atomic<bool> s_bTestClock{false};  // a test drives the task's clock
std::atomic<U32> s_u32TestClock{0};     // the clock's reading while it does

// Reports the error against this file and the given line, then resets the unit. The task uses it
// when it cannot set itself up.
[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

// In these states the task does not claim channel 2 at start of work, and the tick neither counts
// acquisition nor transmits.
bool s_bNoChannelState(U32 u32State) {
  return u32State == STATE_POINT_OF_SALE || u32State == STATE_PC_CONNECT || u32State == STATE_INLINE_TEST;
}

// -1 for any source without a slot, ID_NMEA2K_GPS included. Every caller treats -1 as "no port".
int s_nPortIndex(GPS_SOURCE_ID eSource) {
  switch (eSource) {
    case ID_NETWORK_GPS:
      return PORT_INDEX_NETWORK_GPS;
    case ID_GATEWAY_ATTACHED_GPS:
      return PORT_INDEX_GATEWAY_ATTACHED_GPS;
    case ID_EXTERNAL_GPS:
      return PORT_INDEX_EXTERNAL_GPS;
    case ID_INTERNAL_GPS:
      return PORT_INDEX_INTERNAL_GPS;
    case ID_REMOTE_EXTERNAL_GPS:
      return PORT_INDEX_REMOTE_EXTERNAL_GPS;
    case ID_REMOTE_INTERNAL_GPS:
      return PORT_INDEX_REMOTE_INTERNAL_GPS;
    case ID_EXTERNAL_AIS:
      return PORT_INDEX_EXTERNAL_AIS;
    case ID_EXTERNAL_AIS2:
      return PORT_INDEX_EXTERNAL_AIS2;
    default:
      return -1;
  }
}

// The source arrives as a raw U32 from the database or a message. An unknown value yields nullptr,
// as does a known slot that has never been initialised.
NMEA_PORT_INFO* s_pPortOfSource(U32 u32Source) {
  const int nIndex = s_nPortIndex(static_cast<GPS_SOURCE_ID>(u32Source));
  return nIndex < 0 ? nullptr : s_NMEAPortInfo[nIndex];
}

// Both conditions are needed: a SERIAL row always gets a serial record, but the record pointer is
// what later code dereferences.
bool s_bSerial(const NMEA_PORT_INFO* pPort) {
  return pPort->ePortType == NMEA_PORT_TYPE_SERIAL && pPort->pSerialInfo != nullptr;
}

// nullptr for a port without a serial record or with a channel outside the table. The lock helpers
// then do nothing.
PORT_SCAN_STATUS* s_pScanStatus(const NMEA_PORT_INFO* pPort) {
  if (pPort->pSerialInfo == nullptr || pPort->pSerialInfo->u8Port >= T_UART_CHANNELS) return nullptr;
  return &s_aPortStatusArray[pPort->pSerialInfo->u8Port];
}

void s_vLock(const NMEA_PORT_INFO* pPort) {
  PORT_SCAN_STATUS* pStatus = s_pScanStatus(pPort);
  if (pStatus != nullptr) pStatus->bLocked = TRUE;
}

// An unknown or non-serial port is never reported as locked.
bool s_bLocked(const NMEA_PORT_INFO* pPort) {
  const PORT_SCAN_STATUS* pStatus = s_pScanStatus(pPort);
  return pStatus != nullptr && pStatus->bLocked;
}

// Resetting nStateTimeout makes each state's timeouts count from entry. s_vTick increments the
// counter before running the state machine, so the first tick in a new state sees 1.
void s_vGo(NMEA_PORT_INFO* pPort, NMEA_STATE eState) {
  pPort->eState = eState;
  pPort->nStateTimeout = 0;
}

// --- sending --------------------------------------------------------------

void s_vSendBytes(U8 u8Channel, const void* pData, size_t nSize) {
  T_NMEA_vSendBytes(u8Channel, pData, nSize);
}

// Formats into at most 92 bytes, keeping 4 spare of 96 so that T_NMEA_nCompleteSentence has room
// for digits, CR and LF. The result is the checksum read back from the two hex digits after '*',
// or -1 if completion failed. Example: "$AB*" yields 3.
int s_nVSendSentence(U8 u8Channel, const char* zFormat, va_list args) {
  char ac[96];
  std::vsnprintf(ac, sizeof ac - 4, zFormat, args);
  const int nLength = T_NMEA_nCompleteSentence(ac, sizeof ac);
  if (nLength == 0) return -1;
  T_NMEA_vSendBytes(u8Channel, ac, static_cast<size_t>(nLength));
  return static_cast<int>(std::strtol(std::strchr(ac, '*') + 1, nullptr, 16));
}

// The format attribute lets the compiler check each call's arguments against its format string.
[[gnu::format(printf, 2, 3)]] int s_nSendSentence(U8 u8Channel, const char* zFormat, ...) {
  va_list args;
  va_start(args, zFormat);
  const int n = s_nVSendSentence(u8Channel, zFormat, args);
  va_end(args);
  return n;
}

void s_vWaitTransmitted(U8 u8Channel) { T_NMEA_vWaitTransmitted(u8Channel); }

// Sets the channel's rate and returns once the serial task has applied it.
// FALSE, with nothing sent, when the serial task has no valid mailbox (the
// wait would never end).
BOOLEAN s_bSetRateNow(U8 u8Channel, U32 u32Baud) {
  U32 u32Mbox = 0;
  BOOLEAN bValid = FALSE;
  // The serial task's mailbox is taken from DBID_TURT on every call. An entry that is missing or
  // invalid ends the call before anything is allocated.
  if (!H_DATABASE_bFetchU32(DBID_TURT, &u32Mbox, &bValid, nullptr) || !bValid) return FALSE;
  auto* pMsg = static_cast<MSG_CHANGE_BAUD_RATE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_CHANGE_BAUD_RATE)));
  pMsg->header.Cmd = CMD_ID_CHANGE_BAUD_RATE;
  pMsg->baud_rate = u32Baud;
  pMsg->uart = u8Channel;
  // An acknowledged message stays the sender's; a refused one was never sent.
  const ERC erc = L_MBOX_SendWait(static_cast<MBOX>(u32Mbox), &pMsg->header.msghdr, NORMAL_PRIORITY,
                                  SEMA_BAUDRATE_CHANGED);
  H_MEMORY_vFree(pMsg);
  // A FALSE result stops T_NMEA_vChangeBaudRate at that step, leaving the channel at the last rate
  // that was acknowledged.
  return erc == lsSUCCESS ? TRUE : FALSE;
}

// Empties the port's queues, unless another task (the PC link, the in-line
// test) owns the channel: its queues then hold that task's exchange.
void s_vPurge(const NMEA_SERIAL_INFO* pSerial) {
  if (U_UART_bOwnedByOther(pSerial->u8Port)) return;
  if (pSerial->TxDataQueue != 0) L_QUEUE_Purge(pSerial->TxDataQueue);
  if (pSerial->RxDataQueue != 0) L_QUEUE_Purge(pSerial->RxDataQueue);
}

// Posts a message to the task's own mailbox. The main loop later passes it to s_vHandleMessage and
// releases it with H_MEMORY_vDumpMail. If sending fails, it is freed here instead.
void s_vMailSelf(CMD_ID cmd, S32 s32Value) {
  auto* pMsg = static_cast<GPS_RATE_MSG*>(H_MEMORY_pvCalloc(1, sizeof(GPS_RATE_MSG)));
  pMsg->header.Cmd = cmd;
  pMsg->s32View = s32Value;
  if (L_MBOX_Send(M_NMEA, &pMsg->header.msghdr, NORMAL_PRIORITY, 0) != lsSUCCESS) H_MEMORY_vFree(pMsg);
}

// Sends nothing in the three no-channel states, once the port has received a sentence, or when it
// has no serial record.
void s_vProbe(const NMEA_PORT_INFO* pPort) {
  const U32 u32State = s_u32SystemState.load();
  if (u32State == STATE_POINT_OF_SALE || u32State == STATE_PC_CONNECT || u32State == STATE_INLINE_TEST)
    return;
  if (pPort->bSentenceReceived || pPort->pSerialInfo == nullptr) return;
  // The '*' is completed with checksum, CR and LF by s_nVSendSentence. The returned checksum is
  // not used here.
  s_nSendSentence(pPort->pSerialInfo->u8Port, "$PSMT,0,0,0,2,appver,0*");
}

// --- views and menus ------------------------------------------------------

void s_vRegisterDiagnosticView(bool bPointOfSale) {
  // Registers the diagnostic view. Its last argument differs only when called for point of sale.
  U_VIEW_bRegisterLayer(T_NMEA_vDrawDiagnosticView, DIAGNOSTIC_GPS_CARTOGRAPHY, USED_BY_NONE, 0, DBID_SVGD,
                        FALSE, nullptr, nullptr, bPointOfSale ? Optional_Accessory : nullptr);
  // The info layer is registered with the diagnostic view's id as its third argument.
  U_VIEW_bRegisterLayer(T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView, INFO_GPS_DIAGNOSTIC_LAYER,
                        DIAGNOSTIC_GPS_CARTOGRAPHY, 0, 0, TRUE, nullptr, nullptr, nullptr);
}

// The option arrays have static storage, so the pointers handed to the menu registration stay
// valid after this returns.
void s_vRegisterMenus() {
  static const LANGUAGE_TEXT s_aOnOff[] = {Off, On};
  static const U32 s_aOnOffValues[] = {0, 1};
  static const LANGUAGE_TEXT s_aTalkers[] = {Integrated_Navigation, Global_Positioning_System};
  static const U32 s_aTalkerValues[] = {0, 1};
  U_MENU_bRegisterMainSelectorMenu(NMEA_0183_Output, Setup, MENU_NMEA_OUTPUT, DBID_SNOE, 2, s_aOnOff,
                                   s_aOnOffValues, M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(Configure_NMEA_Talker_Id, Setup, MENU_NMEA_TALKER_ID, DBID_SNTP, 2,
                                   s_aTalkers, s_aTalkerValues, M_ADVANCED);
}

// --- start of work ----------------------------------------------------------

void s_vStartWork() {
  // Runs on CMD_ID_RUN_SYSTEM. The state used here is the task's copy, which is kept up to date
  // through DBID_CCST notifications.
  const U32 u32State = s_u32SystemState.load();
  log_me("[%d]%s: start of work in state %u", __LINE__, "T_NMEA_vMain", static_cast<unsigned>(u32State));
  NMEA_PORT_INFO* pPort = s_NMEAPortInfo[PORT_INDEX_EXTERNAL_GPS];
  // The external port is taken only outside the no-channel states, and only once
  // T_NMEA_pInitPortInfo has created it.
  if (!s_bNoChannelState(u32State) && pPort != nullptr) {
    // The external GPS row is SERIAL, so T_NMEA_pInitPortInfo has given this port a serial record.
    const U8 u8Channel = pPort->pSerialInfo->u8Port;
    U_UART_bRegisterForChannel(u8Channel, 0, -1);
    // Wakes the main loop on SEMA_NMEA_DETECTED, which adds both receive queues to the wait list.
    L_SEMA_Signal(SEMA_NMEA_DETECTED);
    // Outside burn-in the channel is set to 38400 and the SiRF switch is sent and drained. This
    // happens before the full rate change below.
    if (u32State != STATE_BURN_IN) {
      U_UART_bChangeBaudRate(u8Channel, 38400);
      U8 au8Sirf[T_NMEA_SIRF_TO_NMEA_SIZE];
      T_NMEA_vSirfSwitchToNmea(au8Sirf);
      s_vSendBytes(u8Channel, au8Sirf, sizeof au8Sirf);
      s_vWaitTransmitted(u8Channel);
    }
    // Then the full rate-change sequence runs toward the row's starting rate, which is 38400 for
    // channel 2.
    T_NMEA_vChangeBaudRate(pPort->pSerialInfo->nBaudRate, pPort);
  }
  if (!s_bTestTicks.load()) {
    L_SEMA_SetPending(SEMA_TIMER_NMEA);
    L_TIMER_Start(s_pNMEATimer, kTickMs, kTickMs, SEMA_TIMER_NMEA);
  }
  // Acquisition starts here in every state. In the no-channel states s_vTick simply never counts
  // it down.
  s_s8AcquisitionPeriod = kAcquisitionTicks;
  // In burn-in and point of sale every channel is set to 4800 and locked, so no scan step can move
  // it afterwards.
  if (u32State == STATE_BURN_IN || u32State == STATE_POINT_OF_SALE) {
    for (U8 u8Channel = 0; u8Channel < T_UART_CHANNELS; ++u8Channel) {
      U_UART_bChangeBaudRate(u8Channel, 4800);
      s_aPortStatusArray[u8Channel].bLocked = TRUE;
    }
  }
  s_vRegisterMenus();
  U32 u32Current = 0;
  // Read straight from the database rather than from s_u32SystemState. A fetch failure leaves 0.
  H_DATABASE_bFetchU32(DBID_CCST, &u32Current, nullptr, nullptr);
  // At point of sale the diagnostic view and detection are announced at once and input stays
  // ignored. In every other state input is accepted from here on.
  if (u32Current == STATE_POINT_OF_SALE) {
    s_vRegisterDiagnosticView(true);
    s_bGPSDetected = TRUE;
    L_SEMA_Signal(SEMA_GPS_DETECTED);
  } else {
    s_bIgnoreInput = FALSE;
  }
}

// --- settings ---------------------------------------------------------------

void s_vReceiverRateForOutput(BOOLEAN bOn) {
  // The copy is updated even in in-line test, where the receiver is left alone.
  s_sbNmeaOutOn = bOn;
  if (s_u32SystemState.load() == STATE_INLINE_TEST) return;
  NMEA_PORT_INFO* pPort = s_NMEAPortInfo[PORT_INDEX_EXTERNAL_GPS];
  // Acts only on an external port on channel 2 that is not a compass. Every other case keeps just
  // the flag.
  if (pPort == nullptr || pPort->pSerialInfo == nullptr || pPort->pSerialInfo->u8Port != 2 ||
      pPort->eGPSType == GPS_TYPE_COMPASS) {
    return;
  }
  // The self-mail is read by the mailbox loop only after this returns. In both branches the
  // sentence set-up therefore follows the rate change: 4800 with output on, 38400 and chart rate
  // with it off.
  if (bOn) {
    s_vMailSelf(CMD_ID_NMEA_GPS_RATE, UNKNOWN_VIEW);
    T_NMEA_vChangeBaudRate(4800, pPort);
  } else {
    T_NMEA_vChangeBaudRate(38400, pPort);
    pPort->eSentenceRate = NMEA_SENTENCE_RATE_CHART;
    s_vMailSelf(CMD_ID_NMEA_GPS_RATE, UNKNOWN_VIEW);
  }
}

void s_vNewData(const MESSAGE_NEW_DATA* pNew) {
  const U32 u32Value = pNew->dbValue.u32Val;
  switch (pNew->FourCharId) {
    // Puts the external port back to its normal priority, then gives the chosen source the
    // override priority. If the chosen source is the external port itself, it ends with the
    // override. The choice is published in DBID_CGPS: never stale at point of sale, otherwise for
    // 4 s.
    case DBID_SGPP: {
      NMEA_PORT_INFO* pExternal = s_NMEAPortInfo[PORT_INDEX_EXTERNAL_GPS];
      if (pExternal != nullptr) pExternal->GPSWritePriority = P_EXTERNAL_GPS;
      NMEA_PORT_INFO* pPort = s_pPortOfSource(u32Value);
      if (pPort != nullptr) {
        pPort->GPSWritePriority = P_SELECTED_GPS_OVERRIDE;
        const U32 u32TimeOut = s_u32SystemState.load() == STATE_POINT_OF_SALE ? DB_NEVER_STALE : kLiveTimeOut;
        H_DATABASE_bUpdateEverythingU32(DBID_CGPS, pPort->eSourceID, P_SELECTED_GPS_OVERRIDE, D_UNKNOWN,
                                        nullptr, u32TimeOut);
      }
      break;
    }
    case DBID_SNOE:
      s_vReceiverRateForOutput(u32Value != 0 ? TRUE : FALSE);
      break;
    // Builds one CFG-GNSS message with GLONASS on or off. It is sent to each u-blox port that has
    // a serial record, with a 10-ms pause after each.
    case DBID_SGSC: {
      U8 au8Message[T_NMEA_UBX_CFG_GNSS_SIZE];
      T_NMEA_vUbxCfgGnss(u32Value != 0 ? TRUE : FALSE, au8Message);
      for (PORT_INDEX eIndex : {PORT_INDEX_INTERNAL_GPS, PORT_INDEX_EXTERNAL_GPS}) {
        const NMEA_PORT_INFO* pPort = s_NMEAPortInfo[eIndex];
        if (pPort == nullptr || pPort->eGPSType != GPS_TYPE_UBLOX || pPort->pSerialInfo == nullptr) continue;
        s_vSendBytes(pPort->pSerialInfo->u8Port, au8Message, sizeof au8Message);
        L_CLOCK_vSleepMicros(10000);
      }
      break;
    }
    case DBID_SCCG:
      s_vMailSelf(CMD_ID_NMEA_GPS_RATE, UNKNOWN_VIEW);
      break;
    case DBID_SDBO:
      s_eDataBoxOption.store(u32Value);
      break;
    case DBID_CHDR:
      // The value is forwarded as a ZIDI153 sentence through the external port. Nothing is sent if
      // that port is missing.
      T_NMEA_nSendToPort2("$ZIDI153,%u*", static_cast<unsigned>(u32Value));
      break;
    case DBID_SNTP:
      s_eNmeaTalkerId = u32Value;
      break;
    case DBID_CCST:
      s_u32SystemState.store(u32Value);
      break;
    case DBID_CVEW:
      // The view number is taken signed and handed to the rate message as is.
      s_vMailSelf(CMD_ID_NMEA_GPS_RATE, pNew->dbValue.s32Val);
      break;
    default:
      break;
  }
}

// --- commands ---------------------------------------------------------------

void s_vBluetoothTransmit(const tag_MSG_BLUETOOTH_REMOTE_GENERIC* pMsg) {
  // Needs the external port. Message types 2, 6, 7 and 8 each select a sentence; any other type
  // returns without sending or answering.
  const NMEA_PORT_INFO* pPort = s_NMEAPortInfo[PORT_INDEX_EXTERNAL_GPS];
  if (pPort == nullptr || pPort->pSerialInfo == nullptr) return;
  const char* zFormat = nullptr;
  switch (pMsg->eMsgtype) {
    case 2:
      zFormat = "$ZIDI127,%02x*";
      break;
    case 6:
      zFormat = "$ZIDI126,%02x*";
      break;
    case 7:
      zFormat = "$ZIDI128,%02x*";
      break;
    case 8:
      zFormat = "$ZIDI129,%02x*";
      break;
    default:
      return;
  }
  // The answer carries the checksum of the sentence just sent. A failed completion gives -1, which
  // arrives as 255 after the U8 cast.
  const int nChecksum = s_nSendSentence(pPort->pSerialInfo->u8Port, zFormat, pMsg->u8Value);
  auto* pAnswer = static_cast<tag_MSG_BLUETOOTH_REMOTE_GENERIC*>(
      H_MEMORY_pvCalloc(1, sizeof(tag_MSG_BLUETOOTH_REMOTE_GENERIC)));
  pAnswer->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_RX;
  pAnswer->eMsgtype = BLUETOOTH_TYPE_CHECKSUM;
  pAnswer->u8Value = static_cast<U8>(nChecksum);
  // The answer is freed here only if the remote's mailbox refuses it.
  if (L_MBOX_Send(M_BT_REMOTE, &pAnswer->header.msghdr, NORMAL_PRIORITY, 0) != lsSUCCESS)
    H_MEMORY_vFree(pAnswer);
}

// Each command checks its value range first. A value out of range is dropped without a reply.
void s_vCompassCommand(CMD_ID cmd, U32 u32Value) {
  switch (cmd) {
    case CMD_ID_COMPASS_HDG_RATE:
      if (u32Value >= 1 && u32Value <= 10)
        T_NMEA_nSendToPort2("$ZIDI153,%u*", static_cast<unsigned>(u32Value));
      break;
    case CMD_ID_COMPASS_BAUD_RATE: {
      // The request goes out at the old rate first. Both rate fields are then set to the new
      // value, so ONLINE sees no mismatch and does not start T_NMEA_vChangeBaudRate; the channel
      // is switched directly.
      if (u32Value != 4800 && u32Value != 9600 && u32Value != 38400) break;
      T_NMEA_nSendToPort2("$ZIDI152,%u*", static_cast<unsigned>(u32Value));
      NMEA_PORT_INFO* pPort = s_NMEAPortInfo[PORT_INDEX_EXTERNAL_GPS];
      if (pPort == nullptr || pPort->pSerialInfo == nullptr) break;
      pPort->pSerialInfo->nNewBaudRate = static_cast<int>(u32Value);
      pPort->pSerialInfo->nBaudRate = static_cast<int>(u32Value);
      U_UART_bChangeBaudRate(pPort->pSerialInfo->u8Port, u32Value);
      break;
    }
    case CMD_ID_COMPASS_PNR_RATE:
      if (u32Value >= 1 && u32Value <= 10)
        T_NMEA_nSendToPort2("$ZIDI154,%u*", static_cast<unsigned>(u32Value));
      break;
    case CMD_ID_COMPASS_TEST_CMD:
      if (u32Value >= 1 && u32Value <= 5)
        T_NMEA_nSendToPort2("$ZIDI151,%u*", static_cast<unsigned>(u32Value));
      break;
    case CMD_ID_COMPASS_MODE_CMD: {
      if (u32Value < 1 || u32Value > 4) break;
      T_NMEA_nSendToPort2("$ZIDI150,%1u*", static_cast<unsigned>(u32Value));
      const NMEA_PORT_INFO* pPort = s_NMEAPortInfo[PORT_INDEX_EXTERNAL_GPS];
      // For modes 2 to 4, when this task owns the channel, one entry is taken from the receive
      // queue and dropped, waiting at most 10 ticks.
      if (u32Value != 1 && pPort != nullptr && pPort->pSerialInfo != nullptr &&
          !U_UART_bOwnedByOther(pPort->pSerialInfo->u8Port)) {
        U16 u16Entry = 0;
        L_QUEUE_GetWaitTicks(pPort->pSerialInfo->RxDataQueue, &u16Entry, 10);
      }
      break;
    }
    default:
      break;
  }
}

// Dispatches one mailbox message. Each message is read through the layout its command implies.
void s_vHandleMessage(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_NEW_DATA:
      s_vNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
      break;
    case CMD_ID_RESET_POS:
      T_NMEA_vSetDefaultSettings(TRUE);
      break;
    case CMD_ID_RUN_SYSTEM:
      s_vStartWork();
      break;
    case CMD_ID_NMEA_GPS_DETECT: {
      NMEA_PORT_INFO* pPort = s_pPortOfSource(reinterpret_cast<const GPS_DETECT_MSG*>(pMsg)->eSourceID);
      if (pPort == nullptr) break;
      // Marking the sentence lets the next tick move the port out of OFFLINE or SCAN. Detection
      // also resets its data timeout.
      pPort->bSentenceReceived = TRUE;
      T_NMEA_vGPSDetected(pPort);
      break;
    }
    case CMD_ID_NMEA_GPS_RATE: {
      const S32 s32View = reinterpret_cast<const GPS_RATE_MSG*>(pMsg)->s32View;
      // Only serial ports that have not been marked disconnected get the sentence set-up for the
      // requested view.
      for (NMEA_PORT_INFO* pPort : s_NMEAPortInfo) {
        if (pPort != nullptr && s_bSerial(pPort) && pPort->eGPSType != GPS_TYPE_DISCONNECTED) {
          T_NMEA_vSetupSentences(pPort, s32View);
        }
      }
      break;
    }
    case CMD_ID_NMEA_GPS_RESET: {
      const auto* pReset = reinterpret_cast<const GPS_RESET_MSG*>(pMsg);
      NMEA_PORT_INFO* pPort = s_pPortOfSource(pReset->eSourceID);
      // A reset is passed on only for a serial port.
      if (pPort != nullptr && s_bSerial(pPort)) T_NMEA_vInitializeGPS(pReset->eNMEAReset, pPort);
      break;
    }
    case CMD_ID_COMPASS_HDG_RATE:
    case CMD_ID_COMPASS_BAUD_RATE:
    case CMD_ID_COMPASS_PNR_RATE:
    case CMD_ID_COMPASS_TEST_CMD:
    case CMD_ID_COMPASS_MODE_CMD:
      s_vCompassCommand(pMsg->Cmd, reinterpret_cast<const COMPASS_CMD_MSG*>(pMsg)->u32Value);
      break;
    case CMD_ID_BLUETOOTH_REMOTE_TX:
      s_vBluetoothTransmit(reinterpret_cast<const tag_MSG_BLUETOOTH_REMOTE_GENERIC*>(pMsg));
      break;
    default:
      break;
  }
}

// --- the tick ---------------------------------------------------------------

void s_vReinitialise(NMEA_PORT_INFO* pPort) { T_NMEA_pInitPortInfo(pPort->eSourceID); }

// The counter rises before the test. The first and second calls send a hot reset; the third
// re-initialises the port, which sets the counter back to 0.
void s_vRestartOrReinitialise(NMEA_PORT_INFO* pPort) {
  if (++pPort->nWarmStarts > 2) {
    s_vReinitialise(pPort);
  } else {
    T_NMEA_vInitializeGPS(NMEA_RESET_HOT, pPort);
  }
}

// Both frames are built in stack arrays of the exact framed size. The wait lets the bytes leave
// before the caller changes state.
void s_vSendSirf(NMEA_PORT_INFO* pPort, bool bSbas) {
  const U8 u8Channel = pPort->pSerialInfo->u8Port;
  if (bSbas) {
    U8 au8[T_NMEA_SIRF_SBAS_SIZE];
    T_NMEA_vSirfSelectSbas(au8);
    s_vSendBytes(u8Channel, au8, sizeof au8);
  } else {
    U8 au8[T_NMEA_SIRF_TO_NMEA_SIZE];
    T_NMEA_vSirfSwitchToNmea(au8);
    s_vSendBytes(u8Channel, au8, sizeof au8);
  }
  s_vWaitTransmitted(u8Channel);
}

bool s_bScansForReceiver(const NMEA_PORT_INFO* pPort) {
  return pPort->eSourceID == ID_EXTERNAL_GPS || pPort->eSourceID == ID_EXTERNAL_AIS ||
         pPort->eSourceID == ID_EXTERNAL_AIS2;
}

// With a sentence: non-serial ports, AIS ports and compasses go online, and other receivers are
// identified. Without one: the external GPS becomes NAVMAN once a binary message was seen,
// otherwise it scans; an AIS port scans and probes only while acquisition runs.
void s_vStateOffline(NMEA_PORT_INFO* pPort) {
  const bool bSerial = s_bSerial(pPort);
  if (pPort->bSentenceReceived) {
    if (!bSerial) {
      s_vGo(pPort, NMEA_STATE_ONLINE);
      return;
    }
    pPort->nWarmStarts = 0;
    if (pPort->eSourceID == ID_EXTERNAL_AIS || pPort->eSourceID == ID_EXTERNAL_AIS2 ||
        pPort->eGPSType == GPS_TYPE_COMPASS) {
      s_vGo(pPort, NMEA_STATE_ONLINE);
    } else {
      T_NMEA_vIdentifyGPS(pPort);
      s_vGo(pPort, NMEA_STATE_IDENT);
    }
    return;
  }
  if (!bSerial) return;
  if (pPort->eSourceID == ID_EXTERNAL_GPS) {
    pPort->nWarmStarts = 0;
    if (pPort->bBinaryMsgReceived) {
      pPort->eGPSType = GPS_TYPE_NAVMAN;
      s_vGo(pPort, NMEA_STATE_NAVMAN_SBAS_1);
      // Locking stops the scan from moving the channel once the binary receiver has answered.
      s_vLock(pPort);
    } else {
      // Each rate is held for 3 + rand() % 10, so 3 to 12 scan calls. At one call per tick that is
      // 1.5 to 6 s.
      T_NMEA_vHandleScanBaudRate(pPort, 3, 13);
      s_vGo(pPort, NMEA_STATE_SCAN);
      s_vProbe(pPort);
    }
  } else if (pPort->eSourceID == ID_EXTERNAL_AIS || pPort->eSourceID == ID_EXTERNAL_AIS2) {
    pPort->nWarmStarts = 0;
    T_NMEA_vHandleScanBaudRate(pPort, 3, 13);
    s_vGo(pPort, NMEA_STATE_SCAN);
    if (s_s8AcquisitionPeriod >= 0) s_vProbe(pPort);
  }
}

// A sentence ends the scan for good: the port's channel is locked whichever state follows.
void s_vStateScan(NMEA_PORT_INFO* pPort) {
  if (pPort->bSentenceReceived) {
    pPort->nWarmStarts = 0;
    if (pPort->eSourceID == ID_EXTERNAL_AIS || pPort->eSourceID == ID_EXTERNAL_AIS2) {
      s_vGo(pPort, NMEA_STATE_ONLINE);
    } else if (pPort->eGPSType == GPS_TYPE_COMPASS) {
      L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
      s_vGo(pPort, NMEA_STATE_ONLINE);
    } else {
      T_NMEA_vIdentifyGPS(pPort);
      s_vGo(pPort, NMEA_STATE_IDENT);
    }
    s_vLock(pPort);
    return;
  }
  if (s_bScansForReceiver(pPort)) {
    NMEA_SERIAL_INFO* pSerial = pPort->pSerialInfo;
    // After acquisition, with output on, channel 2 settles at 4800 and is locked. The port then
    // alternates between OFFLINE and SCAN each tick without the rate moving again, because the
    // lock makes every scan step return early.
    if (s_s8AcquisitionPeriod <= 0 && s_sbNmeaOutOn && pSerial != nullptr && pSerial->u8Port == 2) {
      if (pSerial->nBaudRate != 4800) {
        pSerial->nBaudRate = 4800;
        U_UART_bChangeBaudRate(pSerial->u8Port, 4800);
        pPort->nWarmStarts = 0;
        s_vPurge(pSerial);
      }
      s_vGo(pPort, NMEA_STATE_OFFLINE);
      s_vLock(pPort);
    } else {
      pPort->nWarmStarts = 0;
      T_NMEA_vHandleScanBaudRate(pPort, 3, 13);
      if (s_s8AcquisitionPeriod >= 0) s_vProbe(pPort);
    }
  } else if (pPort->nStateTimeout < 7) {
    T_NMEA_vHandleScanBaudRate(pPort, 1, 1);
  } else {
    s_vReinitialise(pPort);
  }
}

void s_vStateMachine(NMEA_PORT_INFO* pPort) {
  const bool bSerial = s_bSerial(pPort);
  switch (pPort->eState) {
    case NMEA_STATE_OFFLINE:
      s_vStateOffline(pPort);
      break;
    case NMEA_STATE_SCAN:
      s_vStateScan(pPort);
      break;
    case NMEA_STATE_IDENT:
      // A known receiver type gets a hot reset and goes online. Otherwise identification is resent
      // every 11 ticks, about 5.5 s.
      if (pPort->eGPSType == GPS_TYPE_UBLOX || pPort->eGPSType == GPS_TYPE_NAVMAN ||
          pPort->eGPSType == GPS_TYPE_TESEOII || pPort->eGPSType == GPS_TYPE_COMPASS) {
        pPort->nWarmStarts = 0;
        T_NMEA_vInitializeGPS(NMEA_RESET_HOT, pPort);
        s_vGo(pPort, NMEA_STATE_ONLINE);
      } else if (pPort->nStateTimeout >= 11) {
        T_NMEA_vIdentifyGPS(pPort);
        pPort->nStateTimeout = 0;
      }
      break;
    case NMEA_STATE_BAUDRATE:
      if (!bSerial) break;
      // A sentence at the new rate confirms it. Input is then accepted unless DBID_SITP is set.
      if (pPort->bSentenceReceived) {
        pPort->pSerialInfo->nBaudRate = pPort->pSerialInfo->nNewBaudRate;
        s_vGo(pPort, NMEA_STATE_ONLINE);
        BOOLEAN bTest = FALSE;
        H_DATABASE_bFetchBoolean(DBID_SITP, &bTest, nullptr, nullptr);
        if (!bTest) s_bIgnoreInput = FALSE;
      } else if (pPort->nStateTimeout >= 11) {
        T_NMEA_vChangeBaudRate(pPort->pSerialInfo->nNewBaudRate, pPort);
        pPort->bSentenceReceived = FALSE;
        pPort->nStateTimeout = 0;
      }
      break;
    // A binary reply leads to the SBAS selection. With none, the binary switch is resent every 11
    // ticks; a compass whose data stops for 11 ticks is restarted.
    case NMEA_STATE_NAVMAN_SBAS_1:
      if (pPort->bBinaryMsgReceived && bSerial) {
        pPort->nWarmStarts = 0;
        s_vSendSirf(pPort, true);
        s_vGo(pPort, NMEA_STATE_NAVMAN_SBAS_2);
      } else if (pPort->nStateTimeout > 10) {
        if (bSerial) T_NMEA_vNavmanSwitchToBinary(pPort->pSerialInfo, pPort->pSerialInfo->TxDataQueue);
        pPort->bBinaryMsgReceived = FALSE;
        pPort->nStateTimeout = 0;
      } else if (pPort->eGPSType == GPS_TYPE_COMPASS && pPort->nDataTimeout > 10) {
        s_vRestartOrReinitialise(pPort);
      }
      break;
    case NMEA_STATE_NAVMAN_SBAS_2:
      // One tick after the SBAS selection the NMEA switch follows. The flag is cleared so that
      // state 3 waits for a sentence sent after the switch.
      if (bSerial) s_vSendSirf(pPort, false);
      pPort->bSentenceReceived = FALSE;
      s_vGo(pPort, NMEA_STATE_NAVMAN_SBAS_3);
      break;
    // nWarmStarts was zeroed on the way in. At timeouts it becomes 1 and 2 (resend the switch),
    // and at 3 the port is re-initialised.
    case NMEA_STATE_NAVMAN_SBAS_3:
      if (pPort->bSentenceReceived) {
        pPort->nWarmStarts = 0;
        if (bSerial) T_NMEA_vSetupNavmanSentences(pPort->eSentenceRate, pPort->pSerialInfo);
        // The flag stops ONLINE from sending the port back to SBAS set-up.
        pPort->bConfiguredNavmanSBAS = TRUE;
        s_vGo(pPort, NMEA_STATE_ONLINE);
        if (s_sbNmeaOutOn) H_DATABASE_bUpdateValueBoolean(DBID_SNOE, TRUE, P_NORMAL);
      } else if (pPort->nStateTimeout > 10) {
        if (bSerial && ++pPort->nWarmStarts > 2) {
          s_vReinitialise(pPort);
        } else {
          if (bSerial) s_vSendSirf(pPort, false);
          pPort->bSentenceReceived = FALSE;
          pPort->nStateTimeout = 0;
        }
      }
      break;
    // A pending rate change takes precedence, then NAVMAN SBAS set-up. A port with no fix for 11
    // ticks is restarted, since T_NMEA_vGPSDetected is what resets nDataTimeout.
    case NMEA_STATE_ONLINE:
      if (!bSerial) break;
      if (pPort->pSerialInfo->nBaudRate != pPort->pSerialInfo->nNewBaudRate) {
        T_NMEA_vChangeBaudRate(pPort->pSerialInfo->nNewBaudRate, pPort);
        pPort->bSentenceReceived = FALSE;
        s_vGo(pPort, NMEA_STATE_BAUDRATE);
      } else if (pPort->eGPSType == GPS_TYPE_NAVMAN && !pPort->bConfiguredNavmanSBAS) {
        if (bSerial) T_NMEA_vNavmanSwitchToBinary(pPort->pSerialInfo, pPort->pSerialInfo->TxDataQueue);
        pPort->bBinaryMsgReceived = FALSE;
        s_vGo(pPort, NMEA_STATE_NAVMAN_SBAS_1);
      } else if (pPort->nDataTimeout > 10) {
        s_vRestartOrReinitialise(pPort);
      }
      break;
    default:
      break;
  }
}

// The wait list: the mailbox, the claim notice and the tick, then the two
// receive queues once a claim has won (or the channel was taken).
SEMA s_aWaitList[] = {SEMA_MBOX_NMEA, SEMA_NMEA_DETECTED, SEMA_TIMER_NMEA, 0, 0, 0};
// Slots 3 and 4 hold the receive-queue semaphores while the task listens to the channels. Slot 5
// is never written.
constexpr int kQueueSlot = 3;

// On a claim notice both queues are added; when the channel is released both are dropped.
void s_vWaitOnQueues(bool bOn) {
  s_aWaitList[kQueueSlot] = bOn ? SEMA_QUEUE_RX2 : 0;
  s_aWaitList[kQueueSlot + 1] = bOn ? SEMA_QUEUE_RX3 : 0;
}

void s_vTick() {
  NMEA_PORT_INFO* pExternal = s_NMEAPortInfo[PORT_INDEX_EXTERNAL_GPS];
  // The release check happens once, 20 s after the first tick. It gives the channel back only if
  // the external port has seen neither a sentence nor a binary message.
  if (timerCtr < kReleaseTick) {
    ++timerCtr;
  } else if (timerCtr == kReleaseTick) {
    timerCtr = kReleaseTick + 1;
    if (pExternal != nullptr && pExternal->pSerialInfo != nullptr && !pExternal->bSentenceReceived &&
        !pExternal->bBinaryMsgReceived) {
      log_me("[%d]%s: no sentence in 20 s: channel %d given back at 4800 baud", __LINE__, "T_NMEA_vMain",
             static_cast<int>(pExternal->pSerialInfo->u8Port));
      U_UART_bReleaseChannel(pExternal->pSerialInfo->u8Port, TRUE);
      s_vWaitOnQueues(false);
      // The released line stays at 4800 for the next claim: the scan must
      // no longer move a channel the task has given away.
      pExternal->pSerialInfo->nBaudRate = 4800;
      pExternal->pSerialInfo->nNewBaudRate = 4800;
      // Locking keeps later scan steps from changing a channel the task no longer holds.
      s_vLock(pExternal);
    }
  }
  // The counters rise before the state machine runs, so every threshold above counts whole ticks
  // including the current one.
  for (NMEA_PORT_INFO* pPort : s_NMEAPortInfo) {
    if (pPort == nullptr) continue;
    pPort->nStateTimeout++;
    pPort->nDataTimeout++;
    s_vStateMachine(pPort);
  }
  if (!s_bNoChannelState(s_u32SystemState.load())) {
    if (s_s8AcquisitionPeriod >= 0) {
      --s_s8AcquisitionPeriod;
      // At the end of acquisition an active output setting is published again, and every channel
      // is locked with bTimedOutLock marking why.
      if (s_s8AcquisitionPeriod == 0) {
        if (s_sbNmeaOutOn)
          H_DATABASE_bUpdateEverythingBoolean(DBID_SNOE, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
        for (PORT_SCAN_STATUS& status : s_aPortStatusArray) {
          status.bLocked = TRUE;
          status.bTimedOutLock = TRUE;
        }
      }
    } else if (--s_nTimeDivider <= 0) {
      s_nTimeDivider = 2;
      T_NMEA_vHandleTransmit();
    }
  }
  s_u32TicksHandled.fetch_add(1);
}

// Every setting written through this helper is never stale.
void s_vSetSetting(FOURCHARID id, U32 u32Value, U32 u32Priority, DATA_TYPE type,
                   LANGUAGE_TEXT pText = nullptr) {
  H_DATABASE_bUpdateEverythingU32(id, u32Value, u32Priority, type, pText, DB_NEVER_STALE);
}

// The SiRF checksum: the 15-bit sum of the payload, high byte first.
void s_vSirfFrame(const U8* pPayload, size_t nPayload, U8* pOut) {
  pOut[0] = 0xA0;
  pOut[1] = 0xA2;
  // The payload length goes out high byte first, before the payload.
  pOut[2] = static_cast<U8>(nPayload >> 8);
  pOut[3] = static_cast<U8>(nPayload & 0xFF);
  U32 u32Sum = 0;
  for (size_t i = 0; i < nPayload; ++i) {
    pOut[4 + i] = pPayload[i];
    u32Sum += pPayload[i];
  }
  // Only 15 bits of the sum are kept. A sum of 0x8123 goes out as the bytes 0x01 and 0x23.
  u32Sum &= 0x7FFF;
  pOut[4 + nPayload] = static_cast<U8>(u32Sum >> 8);
  pOut[5 + nPayload] = static_cast<U8>(u32Sum & 0xFF);
  // The frame is always 8 bytes longer than its payload.
  pOut[6 + nPayload] = 0xB0;
  pOut[7 + nPayload] = 0xB3;
}

}  // namespace

// --- the task ---------------------------------------------------------------

void T_NMEA_vMain(void) {
  // Logs the kernel thread id of the task.
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  // A TRUE result is treated as the mailbox entry being taken already. The unit is then reset.
  if (H_DATABASE_bUpdateEverythingU32(DBID_TNME, M_NMEA, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the NMEA Task Mailbox");
  }
  // Defaults are written with P_DEFAULT_SETTING before the task subscribes to any of them.
  T_NMEA_vSetDefaultSettings(FALSE);
  T_NMEA_vAisInitPool();
  for (FOURCHARID id : {DBID_SGPP, DBID_SNOE, DBID_SNTP}) {
    H_DATABASE_bRegisterForDataWithConditions(id, M_NMEA, TRUE, FALSE, TRUE);
  }
  for (FOURCHARID id : {DBID_CCST, DBID_CVEW, DBID_SGSC})
    H_DATABASE_bRegisterForDataWithConditions(id, M_NMEA, TRUE, FALSE, FALSE);
  // DBID_SCCG is given a value before the subscription and before T_NMEA_pInitPortInfo reads it
  // for bCalculateCOG.
  H_DATABASE_bUpdateEverythingBoolean(DBID_SCCG, TRUE, P_DEFAULT_SETTING, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bRegisterForDataWithConditions(DBID_SCCG, M_NMEA, TRUE, FALSE, FALSE);
  U32 u32State = STATE_STARTUP;
  // Without an entry, the copy keeps STATE_STARTUP until a DBID_CCST notification arrives.
  if (H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr)) s_u32SystemState.store(u32State);

  T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
  s_vSetSetting(DBID_GPSE, 0, P_NORMAL, D_UNKNOWN);
  // Claims channel 2 for '$' sentences. SEMA_NMEA_DETECTED then adds the receive queues to the
  // wait list.
  U_UART_bRegisterForChannel(2, '$', SEMA_NMEA_DETECTED);
  H_DATABASE_bRegisterForDataWithConditions(DBID_GPSE, M_NMEA, TRUE, TRUE, FALSE);

  T_NMEA_pInitPortInfo(ID_EXTERNAL_AIS);
  H_DATABASE_bUpdateEverythingBoolean(DBID_SITP, FALSE, P_DEFAULT_SETTING, D_UNKNOWN, nullptr,
                                      DB_NEVER_STALE);
  // The AIS port also listens on channel 2 for '!' sentences.
  U_UART_bRegisterForChannel(2, '!', SEMA_NMEA_DETECTED);
  U_UART_bRegisterForChannel(3, '!', SEMA_NMEA_DETECTED);  // refused: there is no channel 3

  // Unlocks every channel's scan before the loop starts.
  for (PORT_SCAN_STATUS& status : s_aPortStatusArray) status = PORT_SCAN_STATUS{};
  H_DATABASE_bRegisterForDataWithConditions(DBID_GPSC, M_NMEA, TRUE, TRUE, FALSE);
  U32 u32Option = 0;
  if (H_DATABASE_bFetchU32(DBID_SDBO, &u32Option, nullptr, nullptr)) s_eDataBoxOption.store(u32Option);
  H_DATABASE_bRegisterForDataWithConditions(DBID_SDBO, M_NMEA, TRUE, FALSE, FALSE);

  // The timer is allocated before the loop because s_vStartWork starts it when CMD_ID_RUN_SYSTEM
  // arrives.
  s_pNMEATimer = L_TIMER_Allocate();
  if (s_pNMEATimer == nullptr) s_vFatal(__LINE__, "NO TIMER");

  for (;;) {
    const SEMA fired = L_SEMA_WaitMultiple(s_aWaitList);
    switch (fired) {
      case SEMA_MBOX_NMEA: {
        MSGHEADER* pHeader;
        // Drains the whole mailbox on one signal. Each mail is released once it has been handled.
        while ((pHeader = L_MBOX_Receive(M_NMEA)) != nullptr) {
          s_vHandleMessage(reinterpret_cast<GENERIC_MESSAGE*>(pHeader));
          H_MEMORY_vDumpMail(pHeader);
        }
        break;
      }
      case SEMA_NMEA_DETECTED:
        s_vWaitOnQueues(true);
        break;
      case SEMA_TIMER_NMEA:
        s_vTick();
        break;
      case SEMA_QUEUE_RX2:
        // Channel 2's queue feeds the external GPS port; the RX3 queue feeds the AIS port.
        T_NMEA_vHandleReceive(s_bIgnoreInput, s_NMEAPortInfo[PORT_INDEX_EXTERNAL_GPS]);
        break;
      case SEMA_QUEUE_RX3:
        T_NMEA_vHandleReceive(s_bIgnoreInput, s_NMEAPortInfo[PORT_INDEX_EXTERNAL_AIS]);
        break;
      default:
        break;
    }
  }
}

// Allocates a port, and for serial rows its serial record and parser, the first time. Later calls
// reuse those blocks and reset every field from the table row.
NMEA_PORT_INFO* T_NMEA_pInitPortInfo(GPS_SOURCE_ID eSourceID) {
  BOOLEAN bCalculateCOG = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SCCG, &bCalculateCOG, nullptr, nullptr);
  const int nIndex = s_nPortIndex(eSourceID);
  // ID_NMEA2K_GPS has a row but is refused here, as is any source without a slot.
  if (eSourceID == ID_NMEA2K_GPS || nIndex < 0) return nullptr;
  const NMEA_PORT_INITIALIZATION_DATA* pRow = nullptr;
  for (const NMEA_PORT_INITIALIZATION_DATA& row : s_aInitializationData) {
    if (row.eSourceID == eSourceID) {
      pRow = &row;
      break;
    }
  }
  if (pRow == nullptr) return nullptr;
  NMEA_PORT_INFO*& pPort = s_NMEAPortInfo[nIndex];
  if (pPort == nullptr) pPort = static_cast<NMEA_PORT_INFO*>(H_MEMORY_pvCalloc(1, sizeof(NMEA_PORT_INFO)));
  if (pRow->ePortType == NMEA_PORT_TYPE_SERIAL) {
    if (pPort->pSerialInfo == nullptr) {
      pPort->pSerialInfo = static_cast<NMEA_SERIAL_INFO*>(H_MEMORY_pvCalloc(1, sizeof(NMEA_SERIAL_INFO)));
    }
    if (pPort->pRxParseInfo == nullptr) {
      pPort->pRxParseInfo = static_cast<RX_PARSE_INFO*>(H_MEMORY_pvCalloc(1, sizeof(RX_PARSE_INFO)));
    }
  }
  pPort->eState = NMEA_STATE_OFFLINE;
  pPort->bDataReceived = FALSE;
  pPort->bSentenceReceived = FALSE;
  pPort->bBinaryMsgReceived = FALSE;
  pPort->bConfiguredNavmanSBAS = FALSE;
  pPort->bChannelIsAIS = FALSE;
  pPort->bReceivedVELNED = FALSE;
  pPort->eGPSType = GPS_TYPE_DISCONNECTED;
  pPort->ePortType = pRow->ePortType;
  pPort->GPSWritePriority = pRow->GPSWritePriority;
  pPort->fcidGPSStatus = pRow->fcidGPSStatus;
  pPort->eSentenceRate = NMEA_SENTENCE_RATE_UNKNOWN;
  pPort->eSourceID = eSourceID;
  pPort->bCalculateCOG = bCalculateCOG;
  pPort->fLastCOG = 0.0f;
  pPort->fPositionError = 0.0f;
  pPort->nDataTimeout = 0;
  pPort->nStateTimeout = 0;
  pPort->nWarmStarts = 0;
  pPort->u32PFI = 0;
  // A receiver lost and found again must not leave its old list behind:
  // each re-initialisation would otherwise leak one block until the heap
  // runs dry.
  if (pPort->pnSatsInUse != nullptr) {
    H_MEMORY_vFree(pPort->pnSatsInUse);
    pPort->pnSatsInUse = nullptr;
  }
  if (pPort->pSerialInfo != nullptr) {
    NMEA_SERIAL_INFO& serial = *pPort->pSerialInfo;
    serial.u8Port = pRow->u8PortNumber;
    serial.nBaudRate = pRow->nBaudRate;
    serial.nNewBaudRate = pRow->nBaudRate;
    serial.RxDataQueue = pRow->RxDataQueue;
    serial.TxDataQueue = pRow->TxDataQueue;
    serial.u8BaudRateIndex = 0;
    serial.u8BaudShiftCounter = 0;
    // Re-initialising a port unlocks its channel's scan, so scanning can resume.
    if (serial.u8Port < T_UART_CHANNELS) s_aPortStatusArray[serial.u8Port] = PORT_SCAN_STATUS{};
  }
  // The parser restarts by waiting for the start of a sentence.
  if (pPort->pRxParseInfo != nullptr) pPort->pRxParseInfo->eReceiveState = WAITING_DOLLAR;
  pPort->RMC_Lat = pPort->RMC_Lon = pPort->RMC_pre_Lat = pPort->RMC_pre_Lon = 0.0;
  return pPort;
}

void T_NMEA_vSetDefaultSettings(BOOLEAN bForceFactoryDefaults) {
  // A factory reset writes the defaults with P_NORMAL; otherwise they go in as default-priority
  // values.
  const U32 u32Priority = bForceFactoryDefaults ? P_NORMAL : P_DEFAULT_SETTING;
  s_vSetSetting(DBID_SNOE, FALSE, u32Priority, D_UNKNOWN);
  s_vSetSetting(DBID_SNGE, TRUE, u32Priority, D_UNKNOWN);
  s_vSetSetting(DBID_SNNE, TRUE, u32Priority, D_UNKNOWN);
  s_vSetSetting(DBID_SNTP, 0, u32Priority, D_UNKNOWN);
  // The copy is read back from the database, which may hold a different value than the one just
  // written.
  H_DATABASE_bFetchU32(DBID_SNTP, &s_eNmeaTalkerId, nullptr, nullptr);
  s_vSetSetting(DBID_SVGD, FALSE, u32Priority, D_UNKNOWN, GPS_Diagnostic_View);
  s_vSetSetting(DBID_SGPP, ID_AUTO_SELECT, u32Priority, D_UNKNOWN);
  s_vSetSetting(DBID_SLBL, TRUE, u32Priority, D_UNKNOWN);
  s_vSetSetting(DBID_SAIS, FALSE, u32Priority, D_UNKNOWN);
  s_vSetSetting(DBID_STCL, 300, u32Priority, D_TIME);
  H_DATABASE_bUpdateEverythingS32(DBID_SCHO, 0, u32Priority, D_SIGNED32, nullptr, DB_NEVER_STALE);
  s_vSetSetting(DBID_SNHL, FALSE, u32Priority, D_UNKNOWN);
  s_vSetSetting(DBID_GPSC, 6, u32Priority, D_UNKNOWN);
  s_vSetSetting(DBID_SGSC, FALSE, u32Priority, D_UNKNOWN);
  s_balready_disconnected = TRUE;
  s_bcompassIdentified = FALSE;
  s_bCompassMenusOn = FALSE;
  BOOLEAN bOn = FALSE;
  // The output copy likewise follows the database, not the default written above.
  H_DATABASE_bFetchBoolean(DBID_SNOE, &bOn, nullptr, nullptr);
  s_sbNmeaOutOn = bOn;
}

// Does nothing for a locked channel, and nothing in the no-channel states except for the internal
// GPS. Example: at index 0 it picks 38400, moves the index to 1 and draws a hold of, say, 5 calls.
void T_NMEA_vHandleScanBaudRate(NMEA_PORT_INFO* pPort, int nMinShift, int nMaxShift) {
  if (pPort == nullptr || pPort->pSerialInfo == nullptr) return;
  const U32 u32State = s_u32SystemState.load();
  if ((u32State == STATE_POINT_OF_SALE || u32State == STATE_PC_CONNECT || u32State == STATE_INLINE_TEST) &&
      pPort->eSourceID != ID_INTERNAL_GPS) {
    return;
  }
  if (s_bLocked(pPort)) return;
  NMEA_SERIAL_INFO& serial = *pPort->pSerialInfo;
  if (serial.u8BaudShiftCounter == 0) {
    serial.nNewBaudRate = kBaudRates[serial.u8BaudRateIndex % 3];
    serial.u8BaudRateIndex = static_cast<U8>((serial.u8BaudRateIndex + 1) % 3);
    const int nShift = nMaxShift > nMinShift ? nMinShift + std::rand() % (nMaxShift - nMinShift) : nMinShift;
    serial.u8BaudShiftCounter = static_cast<U8>(nShift);
    // The channel is touched only when the rate really changes. Its queues are then purged of
    // bytes taken at the old rate.
    if (serial.nNewBaudRate != serial.nBaudRate) {
      serial.nBaudRate = serial.nNewBaudRate;
      U_UART_bChangeBaudRate(serial.u8Port, static_cast<U32>(serial.nBaudRate));
      s_vPurge(&serial);
    }
  }
  // Counts down the hold. When it reaches 0, the next call picks the next rate.
  serial.u8BaudShiftCounter--;
}

void T_NMEA_vChangeBaudRate(int nBaudRate, NMEA_PORT_INFO* pPort) {
  if (pPort == nullptr || pPort->pSerialInfo == nullptr) return;
  // Without the serial task, no rate request could ever be acknowledged.
  if (!U_UART_bSerialTaskRuns()) {
    log_me("[%d]%s: no serial task: the rate stays", __LINE__, __func__);
    return;
  }
  const U8 u8Channel = pPort->pSerialInfo->u8Port;
  // A channel another task has taken (the PC link) carries none of the
  // receiver's set-up: it would land among that task's replies.
  if (U_UART_bOwnedByOther(u8Channel)) return;
  const U32 u32State = s_u32SystemState.load();
  // Burn-in and point of sale always force 4800, whatever rate is asked for.
  const int nTarget = u32State == STATE_BURN_IN || u32State == STATE_POINT_OF_SALE ? 4800 : nBaudRate;
  // Only NAVMAN skips the u-blox sentence and only UBLOX skips the SiRF one. Any other type gets
  // both, and settles at the target between them.
  const bool bUblox = pPort->eGPSType != GPS_TYPE_NAVMAN;
  const bool bSirf = pPort->eGPSType != GPS_TYPE_UBLOX;
  auto sendAtEveryRate = [&](const char* zFormat) {
    for (int nRate : kReceiverRates) {
      // Any refused rate ends the sequence, leaving the channel at the last rate set.
      if (!s_bSetRateNow(u8Channel, static_cast<U32>(nRate))) return false;
      s_nSendSentence(u8Channel, zFormat, nTarget);
      s_vWaitTransmitted(u8Channel);
    }
    return true;
  };
  if (bUblox && !sendAtEveryRate("$PUBX,41,1,0007,0003,%d,0*")) return;
  if (bUblox && bSirf) {
    if (!s_bSetRateNow(u8Channel, static_cast<U32>(nTarget))) return;
    L_CLOCK_vSleepMicros(kPollUs);
    s_vPurge(pPort->pSerialInfo);
  }
  if (bSirf && !sendAtEveryRate("$PSRF100,1,%d,8,1,0*")) return;
  L_CLOCK_vSleepMicros(kPollUs);
  // The channel finally settles at the target and is purged after a 100-ms pause.
  if (!s_bSetRateNow(u8Channel, static_cast<U32>(nTarget))) return;
  L_CLOCK_vSleepMicros(kPollUs);
  s_vPurge(pPort->pSerialInfo);
}

void T_NMEA_vGPSDetected(NMEA_PORT_INFO* pPort) {
  if (pPort == nullptr) return;
  // The diagnostic view is registered and SEMA_GPS_DETECTED signalled only on the first detection.
  if (!s_bGPSDetected) {
    log_me("[%d]%s: receiver detected, source %d", __LINE__, __func__, static_cast<int>(pPort->eSourceID));
    s_bGPSDetected = TRUE;
    s_vRegisterDiagnosticView(false);
    L_SEMA_Signal(SEMA_GPS_DETECTED);
  }
  U32 u32Fix = 0;
  // The current fix entry is rewritten with this port's priority and a 4-s timeout, so it lapses
  // when fixes stop.
  H_DATABASE_bFetchU32(DBID_IPFI, &u32Fix, nullptr, nullptr);
  H_DATABASE_bUpdateEverythingU32(DBID_IPFI, u32Fix, pPort->GPSWritePriority, D_UNKNOWN, nullptr,
                                  kLiveTimeOut);
  H_DATABASE_bUpdateEverythingU32(DBID_CGPS, pPort->eSourceID, pPort->GPSWritePriority, D_UNKNOWN, nullptr,
                                  kLiveTimeOut);
  // A compass with a fix moves DBID_GPSC to 5 once. s_balready_disconnected then stops repeats.
  if (pPort->eGPSType == GPS_TYPE_COMPASS && u32Fix != 0 && s_balready_disconnected) {
    s_vSetSetting(DBID_GPSC, 5, P_NORMAL, D_UNKNOWN);
    s_balready_disconnected = FALSE;
  }
  pPort->nDataTimeout = 0;
  pPort->nWarmStarts = 0;
  // A receiver never identified is recorded as legacy from its first fix.
  if (pPort->eGPSType == GPS_TYPE_DISCONNECTED) pPort->eGPSType = GPS_TYPE_LEGACY;
  if (pPort->fcidGPSStatus != 0) s_vSetSetting(pPort->fcidGPSStatus, pPort->eGPSType, P_NORMAL, D_UNKNOWN);
  if (pPort->eSourceID == ID_EXTERNAL_GPS) s_vLock(pPort);
  // Every fix moves the own boat: the targets' closest approach follows it.
  L_MUTEX_Guard guard(RES_AIS_DATA);
  T_NMEA_vAisCalculateCollisionValue();
}

// Each of these getters gives 0 for a port that was never created.
U32 T_NMEA_u32GetInternalIPFI(void) {
  const NMEA_PORT_INFO* pPort = s_NMEAPortInfo[PORT_INDEX_INTERNAL_GPS];
  return pPort != nullptr ? pPort->u32PFI : 0;
}

U32 T_NMEA_u32GetExternalIPFI(void) {
  const NMEA_PORT_INFO* pPort = s_NMEAPortInfo[PORT_INDEX_EXTERNAL_GPS];
  return pPort != nullptr ? pPort->u32PFI : 0;
}

U32 T_NMEA_u32GetGPSType(BOOLEAN ext_flag) {
  const NMEA_PORT_INFO* pPort = s_NMEAPortInfo[ext_flag ? PORT_INDEX_EXTERNAL_GPS : PORT_INDEX_INTERNAL_GPS];
  return pPort != nullptr ? pPort->eGPSType : 0;
}

int T_NMEA_u32GetExternalDataTimeout(void) {
  const NMEA_PORT_INFO* pPort = s_NMEAPortInfo[PORT_INDEX_EXTERNAL_GPS];
  return pPort != nullptr ? pPort->nDataTimeout : 0;
}

LANGUAGE_TEXT T_NMEA_pGPSSource(void) {
  U32 u32Source = 0;
  // nullptr when there is no selected-source entry; any source other than external, AIS or
  // internal reads as Auto.
  if (!H_DATABASE_bFetchU32(DBID_CGPS, &u32Source, nullptr, nullptr)) return nullptr;
  if (u32Source == ID_EXTERNAL_GPS || u32Source == ID_EXTERNAL_AIS || u32Source == ID_EXTERNAL_AIS2) {
    return Local_External_GPS_Receiver;
  }
  if (u32Source == ID_INTERNAL_GPS) return Local_Internal_GPS_Receiver;
  return Auto;
}

// --- what the task's files share ---------------------------------------------

void T_NMEA_vSendBytes(U8 u8Channel, const void* pData, size_t nSize) {
  U_UART_bTransmitData(u8Channel, static_cast<const char*>(pData), static_cast<S32>(nSize));
}

int T_NMEA_nSendSentence(U8 u8Channel, const char* zFormat, ...) {
  va_list args;
  va_start(args, zFormat);
  const int n = s_nVSendSentence(u8Channel, zFormat, args);
  va_end(args);
  return n;
}

// Sends through the external port's channel. -1 when that port or its serial record is missing.
int T_NMEA_nSendToPort2(const char* zFormat, ...) {
  const NMEA_PORT_INFO* pPort = s_NMEAPortInfo[PORT_INDEX_EXTERNAL_GPS];
  if (pPort == nullptr || pPort->pSerialInfo == nullptr) return -1;
  va_list args;
  va_start(args, zFormat);
  const int n = s_nVSendSentence(pPort->pSerialInfo->u8Port, zFormat, args);
  va_end(args);
  return n;
}

// Stops once the queue is empty, when the serial task is not running, or when there is no queue.
// It always adds a final 100-ms pause.
void T_NMEA_vWaitTransmitted(U8 u8Channel) {
  const QUEUE queue = T_UART_nGetQueue(u8Channel, TRUE);
  for (int i = 0; i < kMaxTransmitPolls && U_UART_bSerialTaskRuns(); ++i) {
    L_CLOCK_vSleepMicros(kPollUs);
    if (queue <= 0 || L_QUEUE_Inquire(queue) <= 0) break;
  }
  L_CLOCK_vSleepMicros(kPollUs);
}

void T_NMEA_vPause(U32 u32Ms) { L_CLOCK_vSleepMicros(u32Ms * 1000u); }

// Once a test advances the clock, every caller sees the test clock.
U32 T_NMEA_u32Now(void) {
  return s_bTestClock.load() ? s_u32TestClock.load() : H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
}

void T_NMEA_vLockScan(const NMEA_PORT_INFO* pPort) { s_vLock(pPort); }
NMEA_PORT_INFO* T_NMEA_pPort(PORT_INDEX ePort) { return T_NMEA_pGetPort(ePort); }

BOOLEAN T_NMEA_bCompassIdentified(void) { return s_bcompassIdentified; }
void T_NMEA_vSetCompassIdentified(BOOLEAN bIdentified) { s_bcompassIdentified = bIdentified; }
U32 T_NMEA_u32DataBoxOption(void) { return s_eDataBoxOption.load(); }
BOOLEAN T_NMEA_bCompassMenusOn(void) { return s_bCompassMenusOn; }
void T_NMEA_vSetCompassMenusOn(BOOLEAN bOn) { s_bCompassMenusOn = bOn; }
BOOLEAN T_NMEA_bAlreadyDisconnected(void) { return s_balready_disconnected; }
void T_NMEA_vSetAlreadyDisconnected(BOOLEAN b) { s_balready_disconnected = b; }

// --- sentences and messages -------------------------------------------------

const char* T_NMEA_pTalker(void) {
  static constexpr const char* s_aNmeaTalkerId[] = {"IN", "GP"};
  // Any talker setting other than GP gives IN.
  return s_aNmeaTalkerId[s_eNmeaTalkerId == NMEA_TALKER_ID_GP ? NMEA_TALKER_ID_GP : NMEA_TALKER_ID_IN];
}

// Example: "$AB*" gets the checksum 0x41 ^ 0x42 = 0x03 and becomes "$AB*03\r\n". The return value
// is 8. 0 means there was no '*' or no room.
int T_NMEA_nCompleteSentence(char* zSentence, size_t nSize) {
  char* pStar = std::strchr(zSentence, '*');
  if (pStar == nullptr) return 0;
  const size_t nStar = static_cast<size_t>(pStar - zSentence);
  if (nStar + 6 > nSize) return 0;  // no room for the digits, CR, LF and the zero
  U8 u8Sum = 0;
  // A leading '$' or '!' is left out of the checksum.
  for (const char* p = zSentence[0] == '$' || zSentence[0] == '!' ? zSentence + 1 : zSentence; p < pStar;
       ++p) {
    u8Sum = static_cast<U8>(u8Sum ^ static_cast<U8>(*p));
  }
  static const char s_acHex[] = "0123456789ABCDEF";
  pStar[1] = s_acHex[u8Sum >> 4];
  pStar[2] = s_acHex[u8Sum & 0x0F];
  pStar[3] = '\r';
  pStar[4] = '\n';
  pStar[5] = 0;
  return static_cast<int>(nStar + 5);
}

void T_NMEA_vSirfSwitchToNmea(U8 (&au8Out)[T_NMEA_SIRF_TO_NMEA_SIZE]) {
  // Message 129, mode 2; rate and checksum pairs: GGA, GLL, GSA, GSV, RMC
  // once a second, the next four off, an unused pair; 38400 baud.
  static const U8 s_au8Payload[24] = {0x81, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
                                      0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x96, 0x00};
  // Frames the fixed payload into 32 bytes: 24 of payload and 8 of framing.
  s_vSirfFrame(s_au8Payload, sizeof s_au8Payload, au8Out);
}

void T_NMEA_vSirfSelectSbas(U8 (&au8Out)[T_NMEA_SIRF_SBAS_SIZE]) {
  // Message 133: SBAS as the differential source.
  static const U8 s_au8Payload[7] = {0x85, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
  // Frames into 15 bytes: 7 of payload and 8 of framing.
  s_vSirfFrame(s_au8Payload, sizeof s_au8Payload, au8Out);
}

void T_NMEA_vUbxCfgGnss(BOOLEAN bGlonass, U8 (&au8Out)[T_NMEA_UBX_CFG_GNSS_SIZE]) {
  const U8 u8Glonass = bGlonass ? 0x01 : 0x00;
  const U8 au8Body[] = {
      0x06, 0x3E, 0x2C, 0x00,                                    // class, id, length 44
      0x00, 0x20, 0x20, 0x05,                                    // version 0, 32 channels, 32 used, 5 blocks
      0x00, 0x08, 0x10, 0x00, 0x01,      0x00, 0x01,      0x01,  // GPS
      0x01, 0x01, 0x03, 0x00, 0x01,      0x00, 0x01,      0x01,  // SBAS
      0x03, 0x08, 0x10, 0x00, 0x00,      0x00, 0x00,      0x01,  // BeiDou
      0x05, 0x00, 0x03, 0x00, 0x00,      0x00, 0x00,      0x01,  // QZSS
      0x06, 0x08, 0x0E, 0x00, u8Glonass, 0x00, u8Glonass, 0x01,  // GLONASS
  };
  // Ties the body plus the two sync and two checksum bytes to the output size.
  static_assert(sizeof au8Body + 4 == T_NMEA_UBX_CFG_GNSS_SIZE);
  au8Out[0] = 0xB5;
  au8Out[1] = 0x62;
  // The sync bytes are left out of the checksum.
  U8 u8A = 0, u8B = 0;  // 8-bit Fletcher over class, id, length and payload
  for (size_t i = 0; i < sizeof au8Body; ++i) {
    au8Out[2 + i] = au8Body[i];
    u8A = static_cast<U8>(u8A + au8Body[i]);
    u8B = static_cast<U8>(u8B + u8A);
  }
  au8Out[T_NMEA_UBX_CFG_GNSS_SIZE - 2] = u8A;
  au8Out[T_NMEA_UBX_CFG_GNSS_SIZE - 1] = u8B;
}

// --- test hooks -------------------------------------------------------------

void T_NMEA_vSetSystemState(U32 u32State) { s_u32SystemState.store(u32State); }
U32 T_NMEA_u32SystemState(void) { return s_u32SystemState.load(); }
void T_NMEA_vSetTestTicks(BOOLEAN bTestTicks) { s_bTestTicks.store(bTestTicks); }
// The first call freezes the test clock at the free-running time; every call then adds its
// milliseconds.
void T_NMEA_vAdvanceClockForTest(U32 u32Ms) {
  if (!s_bTestClock.load()) {
    s_u32TestClock.store(H_TICK_u32ReadFreeRunningTimerInMilliSeconds());
    s_bTestClock.store(true);
  }
  s_u32TestClock.fetch_add(u32Ms);
}
U32 T_NMEA_u32TicksHandled(void) { return s_u32TicksHandled.load(); }
// Out-of-range indices give nullptr instead of reading past the table.
NMEA_PORT_INFO* T_NMEA_pGetPort(PORT_INDEX ePort) {
  return ePort >= 0 && ePort < NUMBER_OF_PORTS ? s_NMEAPortInfo[ePort] : nullptr;
}
