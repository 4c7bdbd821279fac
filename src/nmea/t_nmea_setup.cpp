// Setting up the receiver on a GPS port: identification probes, the
// sentence rates of u-blox and SiRF-protocol receivers, resets, the binary
// hand-over of a SiRF-protocol receiver, the u-blox configuration messages,
// and the heading sensor's menus, requests and calibration.
#include <cstring>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/h_tick.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "nmea/t_nmea.h"
#include "nmea/t_nmea_private.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"
#include "ui/u_menu.h"

namespace {

// The gap is measured from the last accepted restart, not from the last attempted one. With
// requests at 0, 600 and 1100 ms, the first and third are accepted (600 < 1000, 1100 >= 1000).
constexpr U32 kRequestGapMs = 1000;             // restarts closer together are ignored
constexpr U32 kRateGapMs = 10;                  // between two rate sentences
// This pause follows each identification probe, each reset sentence and the CFG-SBAS frame. The
// calibration stop uses its own 500 ms wait instead.
constexpr U32 kSettleMs = 100;                  // after a reset or probe
// Bounds the polling loop in T_NMEA_vCompassCalibrationStop, counted from the first poll after the
// stop command and its 500 ms pause.
constexpr U32 kCalibrationStopLimitMs = 10000;  // a silent heading sensor is given up on

// Sentence periods in seconds, by rate kind, in the order the sentences are
// sent.
struct RATE_ROW {
  // Read only by the u-blox loop, which prints it into $PUBX,40. The SiRF loop never reads it,
  // which is why the last SiRF row can leave it empty.
  const char* zName;  // u-blox sentence name
  // Read only by the SiRF loop, printed as two digits into $PSRF103. The u-blox rows leave it 0.
  int nSirfMessage;   // SiRF message number
  // Indexed by s_nRateColumn; the chosen value is printed unchanged as the rate field of the
  // sentence.
  U8 au8Period[3];    // DIAG, TEST, CHART (and any other)
};
// Six rows, one $PUBX,40 sentence each. In the CHART column only RMC and GGA have a nonzero
// period, and VTG and GLL are 0 in every column.
constexpr RATE_ROW s_aUbloxRates[] = {
    {"RMC", 0, {1, 1, 1}}, {"GGA", 0, {1, 1, 1}}, {"GSV", 0, {2, 1, 0}},
    {"GSA", 0, {2, 2, 0}}, {"VTG", 0, {0, 0, 0}}, {"GLL", 0, {0, 0, 0}},
};
// Seven rows. The seventh row serves only message number 7, and its periods follow the same column
// order as the rows above.
constexpr RATE_ROW s_aSirfRates[] = {
    {"RMC", 4, {1, 1, 1}}, {"GGA", 0, {1, 1, 1}}, {"GSV", 3, {2, 1, 0}}, {"GSA", 2, {2, 2, 0}},
    {"VTG", 5, {0, 0, 0}}, {"GLL", 1, {0, 0, 0}}, {"", 7, {1, 1, 0}},
};

// Any rate other than DIAG or TEST, including a value outside the enum, falls to the CHART column.
int s_nRateColumn(NMEA_SENTENCE_RATE eRate) {
  switch (eRate) {
    case NMEA_SENTENCE_RATE_DIAG:
      return 0;
    case NMEA_SENTENCE_RATE_TEST:
      return 1;
    default:
      return 2;
  }
}

// True only when the fetch succeeds and the stored value is true. Unlike the mailbox fetch below,
// no validity flag is asked for.
bool s_bFetchTrue(FOURCHARID id) {
  BOOLEAN b = FALSE;
  return H_DATABASE_bFetchBoolean(id, &b, nullptr, nullptr) && b;
}

// The last accepted restart; none yet at the start.
U32 u32LastRequest = 0;
// Needed because u32LastRequest starts at 0. Without it, a first request arriving less than 1000
// ms after tick 0 would be taken for a repeat and dropped.
bool s_bAnyRequest = false;

// The u-blox framing: B5 62, class, id, length (little-endian), payload,
// and the 8-bit Fletcher checksum over class, id, length and payload.
template <size_t P>
void s_vUbxFrame(U8 u8Class, U8 u8Id, const U8 (&au8Payload)[P], U8 (&au8Out)[P + 8]) {
  au8Out[0] = 0xB5;
  au8Out[1] = 0x62;
  au8Out[2] = u8Class;
  au8Out[3] = u8Id;
  // The length is little-endian: an 8-byte payload gives 08 00.
  au8Out[4] = static_cast<U8>(P & 0xFF);
  au8Out[5] = static_cast<U8>(P >> 8);
  std::memcpy(&au8Out[6], au8Payload, P);
  U8 u8A = 0, u8B = 0;
  // Sums from the class byte at index 2 to the last payload byte at 5 + P, leaving out the two
  // sync bytes. For a 4-byte payload that is indices 2 to 9.
  for (size_t i = 2; i < 6 + P; ++i) {
    u8A = static_cast<U8>(u8A + au8Out[i]);
    u8B = static_cast<U8>(u8B + u8A);
  }
  // The two checksum bytes close the frame, so a frame is P + 8 bytes: six of header, the payload
  // and two of checksum.
  au8Out[6 + P] = u8A;
  au8Out[7 + P] = u8B;
}

template <typename T>
T* s_pRequest(CMD_ID cmd) {
  // The memory is zero-filled, so any field the caller does not set reaches the task as 0. The
  // caller holds the message until s_vSendRequest passes it on or frees it.
  auto* pMsg = static_cast<T*>(H_MEMORY_pvCalloc(1, sizeof(T)));
  pMsg->header.Cmd = cmd;
  return pMsg;
}

// Mails a request to the NMEA task's mailbox ("TNME"); a request that
// cannot be delivered is freed.
template <typename T>
void s_vSendRequest(T* pMsg) {
  U32 u32Mbox = 0;
  BOOLEAN bValid = FALSE;
  // Any of three failures frees the message: the mailbox number cannot be fetched, its validity
  // flag is false, or the send fails. On success the message is not freed here; it travels with
  // the mail.
  if (!H_DATABASE_bFetchU32(DBID_TNME, &u32Mbox, &bValid, nullptr) || !bValid ||
      L_MBOX_Send(static_cast<MBOX>(u32Mbox), &pMsg->header.msghdr, NORMAL_PRIORITY, 0) != lsSUCCESS) {
    H_MEMORY_vFree(pMsg);
  }
}

void s_vCompassRequest(CMD_ID cmd, U32 u32Value) {
  // The value travels as a U32, so each enum argument (mode, baud, test) is widened into the same
  // field.
  auto* pMsg = s_pRequest<COMPASS_CMD_MSG>(cmd);
  pMsg->u32Value = u32Value;
  s_vSendRequest(pMsg);
}

const NMEA_PORT_INFO* s_pExternalSerial() {
  const NMEA_PORT_INFO* pPort = T_NMEA_pPort(PORT_INDEX_EXTERNAL_GPS);
  // A port without serial info counts as absent, and callers treat null as having no sensor to
  // talk to.
  return pPort != nullptr && pPort->pSerialInfo != nullptr ? pPort : nullptr;
}

// Waits up to nMs for one byte from the port's receive queue and takes it.
bool s_bTakeAnswer(const NMEA_PORT_INFO* pPort, TICKS nMs) {
  U16 u16Entry = 0;
  // The byte itself is discarded. Any byte that arrives in time counts as an answer, whatever it
  // says.
  return L_QUEUE_GetWaitTicks(pPort->pSerialInfo->RxDataQueue, &u16Entry, nMs) == lsSUCCESS;
}

// The calibration item shows the one action of the two that comes next.
void s_vCalibrationItem(LANGUAGE_TEXT pRemove, LANGUAGE_TEXT pAdd, MENU_ACTION_FUNCTION pfnAction) {
  // Called with the pair swapped each way, so Start registers Stop and Stop registers Start.
  U_MENU_bUnregisterMainMenuItem(pRemove, Accessories);
  U_MENU_bRegisterMainActionMenu(pAdd, Accessories, MENU_COMPASS_CALIBRATION, pfnAction, FALSE, M_ADVANCED);
}

}  // namespace

// --- sentence rates ---------------------------------------------------------------

void T_NMEA_vSetupUBloxSentences(NMEA_SENTENCE_RATE eRate, const NMEA_SERIAL_INFO* pSerialInfo) {
  // A null serial info sends nothing and reports nothing.
  if (pSerialInfo == nullptr) return;
  const int nColumn = s_nRateColumn(eRate);
  for (const RATE_ROW& row : s_aUbloxRates) {
    // Each sentence is followed by a 10 ms pause. In the DIAG column, GSV goes out as
    // "$PUBX,40,GSV,0,2,0,0*".
    T_NMEA_nSendSentence(pSerialInfo->u8Port, "$PUBX,40,%s,0,%d,0,0*", row.zName, row.au8Period[nColumn]);
    T_NMEA_vPause(kRateGapMs);
  }
}

void T_NMEA_vSetupNavmanSentences(NMEA_SENTENCE_RATE eRate, const NMEA_SERIAL_INFO* pSerialInfo) {
  if (pSerialInfo == nullptr) return;
  // Serial channel 2 with the unit's output on keeps the diagnostic rates;
  // the in-line test has its own whatever was asked.
  if (pSerialInfo->u8Port == 2 && s_bFetchTrue(DBID_SNOE)) eRate = NMEA_SENTENCE_RATE_DIAG;
  // Checked after the channel-2 rule, so the in-line test state wins when both hold.
  if (T_NMEA_u32SystemState() == STATE_INLINE_TEST) eRate = NMEA_SENTENCE_RATE_TEST;
  const int nColumn = s_nRateColumn(eRate);
  for (const RATE_ROW& row : s_aSirfRates) {
    // %02d pads both numbers. The RMC row in the CHART column gives "$PSRF103,04,00,01,01*", and
    // message 7 in the TEST column gives "$PSRF103,07,00,01,01*".
    T_NMEA_nSendSentence(pSerialInfo->u8Port, "$PSRF103,%02d,00,%02d,01*", row.nSirfMessage,
                         row.au8Period[nColumn]);
    T_NMEA_vPause(kRateGapMs);
  }
}

void T_NMEA_vSetupSentences(NMEA_PORT_INFO* pPort, S32 s32View) {
  // Disconnected and legacy receivers are left alone, and their stored eSentenceRate is not
  // updated.
  if (pPort == nullptr || pPort->eGPSType == GPS_TYPE_DISCONNECTED || pPort->eGPSType == GPS_TYPE_LEGACY)
    return;
  // UNKNOWN_VIEW stands for whatever view is on screen now.
  const S32 s32Shown = s32View == UNKNOWN_VIEW ? static_cast<S32>(U_VIEW_eCurrentView()) : s32View;
  NMEA_SENTENCE_RATE eRate = NMEA_SENTENCE_RATE_CHART;
  // Only the diagnostic view changes the heading sensor's mode; the in-line test layer changes the
  // rate alone.
  COMPASS_MODE eMode = COMPASS_NORMAL_MODE;
  if (s32Shown == DIAGNOSTIC_GPS_CARTOGRAPHY) {
    eRate = NMEA_SENTENCE_RATE_DIAG;
    eMode = COMPASS_DIAG_MODE;
  } else if (s32Shown == IN_LINE_TEST_LAYER) {
    eRate = NMEA_SENTENCE_RATE_TEST;
  }
  // This override changes eRate but not eMode, so outside the diagnostic view a heading sensor
  // stays in normal mode.
  if (pPort->pSerialInfo != nullptr && pPort->pSerialInfo->u8Port == 2 && s_bFetchTrue(DBID_SNOE)) {
    eRate = NMEA_SENTENCE_RATE_DIAG;
  }
  // Course is owed when the internal GPS computes its own course and has not yet received VELNED.
  // In that case the sentences are resent even at an unchanged rate.
  const bool bCourseOwed =
      pPort->eSourceID == ID_INTERNAL_GPS && pPort->bCalculateCOG && !pPort->bReceivedVELNED;
  if (eRate == pPort->eSentenceRate && !bCourseOwed) return;
  // The rate is recorded before sending and for every receiver kind. That includes the heading
  // sensor, whose request carries only eMode.
  pPort->eSentenceRate = eRate;
  switch (pPort->eGPSType) {
    case GPS_TYPE_NAVMAN:
      T_NMEA_vSetupNavmanSentences(eRate, pPort->pSerialInfo);
      break;
    case GPS_TYPE_UBLOX:
      T_NMEA_vSetupUBloxSentences(eRate, pPort->pSerialInfo);
      break;
    case GPS_TYPE_COMPASS:
      // The heading sensor is not written to directly; it gets a mode request through the NMEA
      // task's mailbox.
      s_vCompassRequest(CMD_ID_COMPASS_MODE_CMD, eMode);
      break;
    default:
      break;
  }
}

// --- identification, resets and the binary hand-over ----------------------------

void T_NMEA_vIdentifyGPS(NMEA_PORT_INFO* pPort) {
  // Only serial ports with serial info can be probed.
  if (pPort == nullptr || pPort->ePortType != NMEA_PORT_TYPE_SERIAL || pPort->pSerialInfo == nullptr) return;
  const U8 u8Channel = pPort->pSerialInfo->u8Port;
  // Rates go out first in the u-blox form, whatever the receiver kind, using the stored rate. Then
  // one probe is sent for each protocol, each followed by a 100 ms settle.
  T_NMEA_vSetupUBloxSentences(pPort->eSentenceRate, pPort->pSerialInfo);
  T_NMEA_nSendSentence(u8Channel, "$PUBX,04*");
  T_NMEA_vPause(kSettleMs);
  T_NMEA_nSendSentence(u8Channel, "$PSRF101,0,0,0,0,0,0,12,1*");
  T_NMEA_vPause(kSettleMs);
}

void T_NMEA_vTransmitNavmanInitialization(NMEA_RESET eReset, NMEA_PORT_INFO* pPort) {
  if (pPort == nullptr || pPort->pSerialInfo == nullptr) return;
  const U8 u8Channel = pPort->pSerialInfo->u8Port;
  // Only COLD and FACTORY send a reset sentence, and the two differ only in the last field (4
  // against 8). Any other reset kind goes straight to the rates.
  if (eReset == NMEA_RESET_COLD) {
    T_NMEA_nSendSentence(u8Channel, "$PSRF101,0,0,0,0,0,0,12,4*");
    T_NMEA_vPause(kSettleMs);
  } else if (eReset == NMEA_RESET_FACTORY) {
    T_NMEA_nSendSentence(u8Channel, "$PSRF101,0,0,0,0,0,0,12,8*");
    T_NMEA_vPause(kSettleMs);
  }
  // Rates are resent here only if the computed rate differs from the stored one or course is owed.
  T_NMEA_vSetupSentences(pPort, UNKNOWN_VIEW);
}

void T_NMEA_vTransmitUBloxInitialization(NMEA_RESET eReset, NMEA_PORT_INFO* pPort) {
  if (pPort == nullptr || pPort->pSerialInfo == nullptr) return;
  const U8 u8Channel = pPort->pSerialInfo->u8Port;
  // Only a cold reset sends CFG-RST; a factory reset sends no reset frame to a u-blox receiver.
  if (eReset == NMEA_RESET_COLD) {
    U8 au8Reset[T_NMEA_UBX_CFG_RST_SIZE];
    T_NMEA_vUbxCfgRst(au8Reset);
    T_NMEA_vSendBytes(u8Channel, au8Reset, sizeof au8Reset);
    T_NMEA_vPause(kSettleMs);
  }
  // Rates go out before the SBAS and INF frames. Each frame is built on the stack and sent whole;
  // SBAS is followed by 100 ms and INF by 10 ms.
  T_NMEA_vSetupSentences(pPort, UNKNOWN_VIEW);
  U8 au8Sbas[T_NMEA_UBX_CFG_SBAS_SIZE];
  T_NMEA_vUbxCfgSbas(au8Sbas);
  T_NMEA_vSendBytes(u8Channel, au8Sbas, sizeof au8Sbas);
  T_NMEA_vPause(kSettleMs);
  U8 au8Inf[T_NMEA_UBX_CFG_INF_SIZE];
  T_NMEA_vUbxCfgInf(au8Inf);
  T_NMEA_vSendBytes(u8Channel, au8Inf, sizeof au8Inf);
  T_NMEA_vPause(kRateGapMs);
}

void T_NMEA_vInitializeGPS(NMEA_RESET eReset, NMEA_PORT_INFO* pPort) {
  const U32 u32Now = T_NMEA_u32Now();
  // The throttle runs before the port checks. A request for a null or non-serial port therefore
  // still counts as the accepted request for the next 1000 ms.
  if (s_bAnyRequest && H_TICK_u32ElapsedTime(u32LastRequest, u32Now) < kRequestGapMs) return;
  s_bAnyRequest = true;
  u32LastRequest = u32Now;
  if (pPort == nullptr || pPort->ePortType != NMEA_PORT_TYPE_SERIAL || pPort->pSerialInfo == nullptr) return;
  log_me("[%d]%s: receiver kind %d, reset %d", __LINE__, __func__, static_cast<int>(pPort->eGPSType),
         static_cast<int>(eReset));
  // Navman gets the SiRF sequence and the heading sensor gets no bytes. Every other kind, legacy
  // and disconnected included, takes the u-blox sequence.
  switch (pPort->eGPSType) {
    case GPS_TYPE_NAVMAN:
      T_NMEA_vTransmitNavmanInitialization(eReset, pPort);
      break;
    case GPS_TYPE_COMPASS:
      // While the disconnected flag stays set, further resets of a heading sensor change nothing.
      // The reset kind is ignored for this receiver.
      if (!T_NMEA_bAlreadyDisconnected()) {
        H_DATABASE_bUpdateValueU32(DBID_GPSC, 0, P_NORMAL);
        T_NMEA_vSetCompassIdentified(FALSE);
        T_NMEA_vSetAlreadyDisconnected(TRUE);
      }
      break;
    default:
      T_NMEA_vTransmitUBloxInitialization(eReset, pPort);
      break;
  }
}

void T_NMEA_vNavmanSwitchToBinary(const NMEA_SERIAL_INFO* pSerialInfo, QUEUE) {
  if (pSerialInfo == nullptr) return;
  T_NMEA_nSendSentence(pSerialInfo->u8Port, "$PSRF100,0,38400,8,1,0*");
  T_NMEA_vWaitTransmitted(pSerialInfo->u8Port);
}

// --- u-blox messages -----------------------------------------------------------------

void T_NMEA_vUbxCfgRst(U8 (&au8Out)[T_NMEA_UBX_CFG_RST_SIZE]) {
  // Every saved datum cleared, a controlled software reset of the GNSS part.
  static const U8 s_au8Payload[] = {0xFF, 0xFF, 0x02, 0x00};
  // The template takes exact array sizes, so T_NMEA_UBX_CFG_RST_SIZE must be 4 + 8 = 12 or this
  // call does not compile.
  s_vUbxFrame(0x06, 0x04, s_au8Payload, au8Out);
}

void T_NMEA_vUbxCfgSbas(U8 (&au8Out)[T_NMEA_UBX_CFG_SBAS_SIZE]) {
  // SBAS on with test mode, ranging and corrections, one channel, automatic
  // search.
  static const U8 s_au8Payload[] = {0x03, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
  // An 8-byte payload, so T_NMEA_UBX_CFG_SBAS_SIZE must be 16 for the call to compile.
  s_vUbxFrame(0x06, 0x16, s_au8Payload, au8Out);
}

void T_NMEA_vUbxCfgInf(U8 (&au8Out)[T_NMEA_UBX_CFG_INF_SIZE]) {
  // Information messages for the NMEA protocol.
  static const U8 s_au8Payload[] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00};
  // Likewise 8 + 8, so T_NMEA_UBX_CFG_INF_SIZE must be 16.
  s_vUbxFrame(0x06, 0x02, s_au8Payload, au8Out);
}

// --- heading sensor ----------------------------------------------------------------

void T_NMEA_vCompassCalibrationStart(void) {
  // Without a serial external GPS port, the bad key click sounds and nothing is sent.
  if (s_pExternalSerial() == nullptr) {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  // The mode change goes first and gets 10 ms before the hard-iron run is started. The menu then
  // offers Stop.
  T_NMEA_nSendToPort2("$ZIDI150,%1d*", COMPASS_TEST_MODE);
  T_NMEA_vPause(kRateGapMs);
  T_NMEA_nSendToPort2("$ZIDI151,%d*", TEST_RUN_HARD_IRON_CAL);
  s_vCalibrationItem(Compass_Calibration_Start, Compass_Calibration_Stop, T_NMEA_vCompassCalibrationStop);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

void T_NMEA_vCompassCalibrationStop(void) {
  const NMEA_PORT_INFO* pPort = s_pExternalSerial();
  if (pPort == nullptr) {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  T_NMEA_nSendToPort2("$ZIDI151,%d*", TEST_STOP_HARD_IRON_CAL);
  // Gives the sensor 500 ms to end the run before polling starts.
  T_NMEA_vPause(500);
  // The sensor answers the normal mode once it has left the calibration;
  // one that stays silent must not hold the menu task for ever.
  const U32 u32Start = T_NMEA_u32Now();
  bool bAnswered = false;
  // Each pass resends the normal-mode sentence and waits up to 10 ticks for one byte. A silent
  // sensor is polled for about 10 s, and the call then ends with the bad click.
  while (!bAnswered && H_TICK_u32ElapsedTime(u32Start, T_NMEA_u32Now()) < kCalibrationStopLimitMs) {
    T_NMEA_nSendToPort2("$ZIDI150,%1d*", COMPASS_NORMAL_MODE);
    bAnswered = s_bTakeAnswer(pPort, 10);
  }
  // The menu returns to Start whether or not the sensor answered.
  s_vCalibrationItem(Compass_Calibration_Stop, Compass_Calibration_Start, T_NMEA_vCompassCalibrationStart);
  L_SEMA_Signal(bAnswered ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD);
}

void T_NMEA_vUpdateNavCompassMenus(void) {
  static const MENU_LIMITS s_aOffsetLimits[] = {{U_NONE, -30.0f, 30.0f, 1.0f}};
  static const LANGUAGE_TEXT s_aOnOff[] = {Off, On};
  static const U32 s_aOnOffValues[] = {0, 1};
  BOOLEAN bConnected = FALSE;
  BOOLEAN bValid = FALSE;
  // Counts as live only when the fetch succeeds, the value is flagged valid and it is true.
  const bool bLive =
      H_DATABASE_bFetchBoolean(DBID_IPCD, &bConnected, &bValid, nullptr) && bValid && bConnected;
  if (T_NMEA_bCompassIdentified() || bLive) {
    // The menus-on flag keeps a second call from registering the slider and selector twice.
    if (T_NMEA_bCompassMenusOn()) return;
    T_NMEA_vSetCompassMenusOn(TRUE);
    U_MENU_bRegisterMainSliderMenu(Heading_Offset, Nav, MENU_HEADING_OFFSET, DBID_SCHO, s_aOffsetLimits,
                                   nullptr, nullptr, nullptr, M_ADVANCED);
    U_MENU_bRegisterMainSelectorMenu(Heading_Line, Nav, MENU_HEADING_LINE, DBID_SNHL, 2, s_aOnOff,
                                     s_aOnOffValues, M_ADVANCED);
    // The pitch, roll and heading database items are set up each time the menus come on, and the
    // info box is then signalled.
    H_DATABASE_bUpdateEverythingU32(DBID_BPTH, DBID_IPTH, P_NORMAL, D_FCID, Pitch, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_BROL, DBID_IROL, P_NORMAL, D_FCID, Roll, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_BHDI, DBID_IHDC, P_NORMAL, D_FCID, Heading, DB_NEVER_STALE);
    L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
  } else if (T_NMEA_bCompassMenusOn()) {
    T_NMEA_vSetCompassMenusOn(FALSE);
    U_MENU_bUnregisterMainMenuItem(Heading_Offset, Nav);
    U_MENU_bUnregisterMainMenuItem(Heading_Line, Nav);
  }
}

// --- requests ------------------------------------------------------------------------

void T_NMEA_vGPSDetectedByID(GPS_SOURCE_ID eSourceID) {
  // Like the other requests here, this returns once the message is mailed and the NMEA task does
  // the work. A failed send drops the request without notice.
  auto* pMsg = s_pRequest<GPS_DETECT_MSG>(CMD_ID_NMEA_GPS_DETECT);
  pMsg->eSourceID = eSourceID;
  s_vSendRequest(pMsg);
}

void T_NMEA_vConfigureGPS(S32 s32View) {
  auto* pMsg = s_pRequest<GPS_RATE_MSG>(CMD_ID_NMEA_GPS_RATE);
  pMsg->s32View = s32View;
  s_vSendRequest(pMsg);
}

void T_NMEA_vResetGPS(NMEA_RESET eNMEAReset, GPS_SOURCE_ID eSourceID) {
  auto* pMsg = s_pRequest<GPS_RESET_MSG>(CMD_ID_NMEA_GPS_RESET);
  pMsg->eSourceID = eSourceID;
  pMsg->eNMEAReset = eNMEAReset;
  s_vSendRequest(pMsg);
}

void T_NMEA_vSetCompassMode(COMPASS_MODE eMode) { s_vCompassRequest(CMD_ID_COMPASS_MODE_CMD, eMode); }
void T_NMEA_vSetCompassBaudRate(COMPASS_BAUD eBaud) { s_vCompassRequest(CMD_ID_COMPASS_BAUD_RATE, eBaud); }
void T_NMEA_vRunCompassTest(COMPASS_TEST eTest) { s_vCompassRequest(CMD_ID_COMPASS_TEST_CMD, eTest); }

void T_NMEA_vSetCompassMsgRate(COMPASS_MSG_TYPE eType, S8 rateInHz) {
  // Only the two kinds of sentence have a rate of their own.
  if (eType == HDG_MSG) {
    // The S8 rate is converted to U32, so a rate of -1 arrives as 0xFFFFFFFF.
    s_vCompassRequest(CMD_ID_COMPASS_HDG_RATE, static_cast<U32>(rateInHz));
  } else if (eType == PNR_MSG) {
    s_vCompassRequest(CMD_ID_COMPASS_PNR_RATE, static_cast<U32>(rateInHz));
  }
}
