// The speed and trip-log task. It polls the paddle wheel once a second,
// publishes the calibrated speed through water ("ISTW"), the boat speed
// ("ISPD": GPS speed over ground when valid, else the paddle wheel) and the
// trip log ("STLD", "STLT", "ITLS").
//
// The trip mirrors are shared with the menu task's reset: one lock of the
// module's own covers a poll's read, update and write of them and the whole
// reset, so that a poll that read the mirrors before a reset never writes
// the old trip back after it.
#include "instruments/t_speed.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_icon.h"
#include "graphics/icon_data.h"
#include "instruments/t_info.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "core/h_speed.h"
#include "platform/u_reset.h"
#include "ui/u_menu.h"

namespace {

// Passed as the staleness argument of "ISTW", where the trip values use DB_NEVER_STALE; with the
// 1000 ms poll this leaves room for four polls.
constexpr U32 kWaterSpeedTimeOut = 4;  // seconds
// Staleness of "ISPD", tighter than the water speed's, in the same seconds.
constexpr U32 kBoatSpeedTimeOut = 2;

// The calibration menu's range: a whole percent from -20 to +20, applied to each valid reading in
// T_SPEED_vPollSensor.
constexpr MENU_LIMITS speedCalLimits[1] = {{U_NONE, -20.0f, 20.0f, 1.0f}};
// Each text array pairs index by index with the unit array below it, and the counts 3 and 4 given
// to the menu registrations must match their lengths.
constexpr LANGUAGE_TEXT s_apSpeedUnits[3] = {kph_LC, mph_LC, kts_LC};
constexpr U32 s_au32SpeedUnits[3] = {U_KPH, U_MPH, U_KNOTS};
constexpr LANGUAGE_TEXT s_apDistanceUnits[4] = {Metres_Kilometres, Metres_Nautical_Miles, Feet_Statute_Miles,
                                                Feet_Nautical_Miles};
constexpr U32 s_au32DistanceUnits[4] = {U_KM, U_NAUT_MILES_M, U_STAT_MILES, U_NAUT_MILES_FT};

// The point-of-sale demonstration's speed steps.
constexpr std::array<float, 10> kDemoSteps = {1.25f,  1.0f,  0.75f,  0.5f,  0.25f,
                                              -0.25f, -0.5f, -0.75f, -1.0f, -1.25f};

// --- speed task only ---------------------------------------------------------------------------

S32 s_s32SpeedCalibration = 0;
bool s_bRunning = false;
bool s_bPOS_mode = false;
bool s_bInlinetest_mode = false;
// Debounces the paddle wheel: "ISTW" is published only on the second valid reading in a row,
// because the first valid one after an invalid one only sets this flag.
bool s_bFirstPaddleWheelDetected = false;  // the previous reading was valid
bool s_bWaterSpeedDetected = false;
bool s_bSpeedDetected = false;
CLKBLK* s_pPollTimer = nullptr;
// The demonstration speed, kept between 4.0 and 9.9 by T_SPEED_vPollSensor.
float fCurrentSpeedx10 = 4.0f;
// Reference point of L_TIMER_GetElapsed; s_vFirstSpeed restarts it so that the first interval
// counted starts at the first speed.
TICKS s_nTicks = 0;

// --- trip mirrors (s_tripLock) -----------------------------------------------------------------

std::mutex s_tripLock;
float s_fTimeLogDistance = 0.0f;  // metres
U32 s_u32TimeLogTime = 0;         // seconds
// For example, 1500 ms elapsed counts 1 second into s_u32TimeLogTime and keeps 500 here for the
// next poll.
U32 s_nExcessTicks = 0;           // milliseconds not yet counted into seconds

// Exchanged with 0 on each read, so a forced value replaces exactly one measured interval.
std::atomic<U32> s_u32ForcedElapsed{0};  // test aid: 0 reads the clock

// Logs the line and text through ERROR_error, then asks for a reset.
[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

// Always calls L_TIMER_GetElapsed, even when a forced value wins, so the reference moves on and
// the next real interval does not include the forced one.
TICKS s_Elapsed() {
  const TICKS measured = L_TIMER_GetElapsed(&s_nTicks);
  const U32 u32Forced = s_u32ForcedElapsed.exchange(0);
  return u32Forced != 0 ? u32Forced : measured;
}

// When forced, the value is written at P_NORMAL and u32Priority is ignored; otherwise the default
// goes through H_DATABASE_vReadOrSetDefault with the given priority.
void s_vDefault(FOURCHARID id, U32 u32Value, U32 u32Priority, DATA_TYPE eType, LANGUAGE_TEXT pName,
                bool bForced) {
  if (bForced) {
    H_DATABASE_bUpdateEverythingU32(id, u32Value, P_NORMAL, eType, pName, DB_NEVER_STALE);
    return;
  }
  DB_DATA_TYPE value{};
  value.u32Val = u32Value;
  const DB_ATTRIBUTES attributes{eType, pName, DB_NEVER_STALE};
  H_DATABASE_vReadOrSetDefault(id, &value, u32Priority, &attributes);
}

// Forced only by CMD_ID_RESET_POS; at start-up the stored settings are given a chance to stand.
void s_vDefaults(bool bForced) {
  s_vDefault(DBID_SCAS, 0, P_DEFAULT_SETTING, D_PERCENT, Speed_Calibration, bForced);
  s_vDefault(DBID_SUDS, U_STAT_MILES, P_DEFAULT_SETTING, D_UNITS, nullptr, bForced);
  s_vDefault(DBID_SUSP, U_MPH, P_DEFAULT_SETTING, D_UNITS, nullptr, bForced);
  s_vDefault(DBID_SFSP, FALSE, P_DEFAULT_SETTING, D_UNKNOWN, nullptr, bForced);
}

// Average speed including the partial second: 1800 m over 900 s and 0 ms gives 2.0. With zero
// whole seconds it returns 0 even if milliseconds are pending.
float s_fAverage(float fDistance, U32 u32Time, U32 u32Excess) {
  if (u32Time == 0) return 0.0f;
  return fDistance / (static_cast<float>(u32Time) + static_cast<float>(u32Excess) * 0.001f);
}

void s_vWriteTrip(float fDistance, U32 u32Time) {
  H_DATABASE_bUpdateEverythingFloat(DBID_STLD, fDistance, P_NORMAL, D_DISTANCE, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_STLT, u32Time, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
}

// The first speed of the run: the readout choices, the menus and the trip
// log's start. No distance is added on this poll.
void s_vFirstSpeed(float fSpeed) {
  s_bSpeedDetected = true;
  U_MENU_bRegisterMainSelectorMenu(Units_Speed, Setup, MENU_UNITS_SPEED, DBID_SUSP, 3, s_apSpeedUnits,
                                   s_au32SpeedUnits, M_BASIC);
  U_MENU_bRegisterMainSelectorMenu(Units_Distance, Setup, MENU_UNITS_DISTANCE, DBID_SUDS, 4,
                                   s_apDistanceUnits, s_au32DistanceUnits, M_BASIC);
  U_MENU_bRegisterMainActionMenu(Triplog_Reset, Setup, MENU_RESET_TRIP_LOG, T_SPEED_vResetTripLog, TRUE,
                                 M_ADVANCED);
  H_DATABASE_bUpdateEverythingVoidPointer(DBID_BTLX, reinterpret_cast<void*>(&IBRF_vRenderTripLogInfoBox),
                                          P_NORMAL, D_POINTER, Triplog, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_BSPD, DBID_ISPD, P_NORMAL, D_FCID, Speed, DB_NEVER_STALE);
  // "SFSP" records that the speed was placed in a box; in point-of-sale mode the placing is tried
  // on every first speed, otherwise only until it succeeds once.
  BOOLEAN bPlaced = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SFSP, &bPlaced, nullptr, nullptr);
  if (!bPlaced || s_bPOS_mode) {
    if (U_INFO_bDisplayInInfoBox(DBID_BSPD, 4)) H_DATABASE_bUpdateValueBoolean(DBID_SFSP, TRUE, P_NORMAL);
  }
  L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
  // Restarts the interval so the first s_vNextSpeed adds only the time since now.
  L_TIMER_GetElapsed(&s_nTicks);
  H_DATABASE_bUpdateEverythingFloat(DBID_ISPD, fSpeed, P_NORMAL, D_SPEED, nullptr, kBoatSpeedTimeOut);
  // Held over the reload so a concurrent reset cannot be overwritten by stale mirrors.
  std::lock_guard<std::mutex> lock(s_tripLock);
  s_nExcessTicks = 0;
  DB_DATA_TYPE value{};
  value.fVal = 0.0f;
  const DB_ATTRIBUTES distance{D_DISTANCE, nullptr, DB_NEVER_STALE};
  // Missing trip entries are created as 0; existing ones are loaded into the mirrors.
  H_DATABASE_vReadOrSetDefault(DBID_STLD, &value, P_NORMAL, &distance);
  s_fTimeLogDistance = value.fVal;
  value = DB_DATA_TYPE{};
  const DB_ATTRIBUTES time{D_TIME, nullptr, DB_NEVER_STALE};
  H_DATABASE_vReadOrSetDefault(DBID_STLT, &value, P_NORMAL, &time);
  s_u32TimeLogTime = value.u32Val;
  H_DATABASE_bUpdateEverythingFloat(DBID_ITLS, s_fAverage(s_fTimeLogDistance, s_u32TimeLogTime, 0), P_NORMAL,
                                    D_SPEED, nullptr, DB_NEVER_STALE);
}

// The interval is read before taking the lock, so waiting for a reset does not stretch it.
void s_vNextSpeed(float fSpeed) {
  const TICKS elapsed = s_Elapsed();
  std::lock_guard<std::mutex> lock(s_tripLock);
  // Speed times seconds: 2.5 at an elapsed value of 1000 adds 2.5 to the distance.
  s_fTimeLogDistance += fSpeed * 0.001f * static_cast<float>(elapsed);
  s_nExcessTicks += elapsed;
  if (s_nExcessTicks > 999) {
    s_u32TimeLogTime += s_nExcessTicks / 1000;
    s_nExcessTicks %= 1000;
  }
  // Distance, time and average are written under the same lock as the mirrors are updated, keeping
  // a reset atomic with respect to a poll.
  H_DATABASE_bUpdateEverythingFloat(DBID_ISPD, fSpeed, P_NORMAL, D_SPEED, nullptr, kBoatSpeedTimeOut);
  s_vWriteTrip(s_fTimeLogDistance, s_u32TimeLogTime);
  H_DATABASE_bUpdateEverythingFloat(DBID_ITLS,
                                    s_fAverage(s_fTimeLogDistance, s_u32TimeLogTime, s_nExcessTicks),
                                    P_NORMAL, D_SPEED, nullptr, DB_NEVER_STALE);
}

void s_vHandleMessage(const GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_RUN_SYSTEM: {
      U32 u32State = 0;
      // Only the first run message captures the system state; later ones only re-register.
      if (!s_bRunning && H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr)) {
        s_bPOS_mode = u32State == STATE_POINT_OF_SALE;
        s_bInlinetest_mode = u32State == STATE_INLINE_TEST;
        s_bRunning = true;
      }
      H_DATABASE_bRegisterForDataWithConditions(DBID_CCST, M_SPEED, TRUE, FALSE, FALSE);
      break;
    }
    case CMD_ID_NEW_DATA: {
      const auto* pData = reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg);
      if (pData->FourCharId == DBID_SCAS) {
        s_s32SpeedCalibration = pData->dbValue.s32Val;
      } else if (pData->FourCharId == DBID_CCST) {
        // Tracks entering or leaving point-of-sale mode after start-up; the in-line test flag is
        // not updated here.
        s_bPOS_mode = pData->dbValue.u32Val == STATE_POINT_OF_SALE;
      }
      break;
    }
    case CMD_ID_RESET_POS:
      s_vDefaults(true);
      break;
    // After release, the null timer makes the main loop ignore any further timer signals.
    case CMD_ID_SHUTDOWN:
      if (s_pPollTimer != nullptr) {
        L_TIMER_Stop(s_pPollTimer);
        L_TIMER_Release(s_pPollTimer);
        s_pPollTimer = nullptr;
      }
      break;
    default:
      break;
  }
}

void s_vTick() {
  // Before the run message, polling starts on its own only when the state is the in-line test.
  if (!s_bRunning) {
    U32 u32State = 0;
    if (!H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr) || u32State != STATE_INLINE_TEST)
      return;
    s_bInlinetest_mode = true;
    s_bPOS_mode = false;
    s_bRunning = true;
  }
  T_SPEED_vPollSensor();
}

}  // namespace

void T_SPEED_vPollSensor(void) {
  float fSpeed = 0.0f;
  bool bValid = H_SPEED_bGetSpeed(&fSpeed) != FALSE;
  // With no valid paddle reading, point-of-sale mode uses a random walk of the demonstration
  // steps, which then passes through calibration like a real reading.
  if (!bValid && s_bPOS_mode) {
    fCurrentSpeedx10 += kDemoSteps[static_cast<size_t>(rand() % 10)];
    // Leaving the range restarts at 4.0: 9.5 + 0.75 = 10.25 resets to 4.0.
    if (fCurrentSpeedx10 > 9.9f || fCurrentSpeedx10 < 4.0f) fCurrentSpeedx10 = 4.0f;
    fSpeed = fCurrentSpeedx10;
    bValid = true;
  }
  // The in-line test reads the sensor without debouncing.
  if (s_bInlinetest_mode) s_bFirstPaddleWheelDetected = true;
  if (bValid) {
    // Percent calibration: +10 turns 5.0 into 5.5.
    fSpeed = fSpeed + fSpeed * static_cast<float>(s_s32SpeedCalibration) * 0.01f;
    if (s_bFirstPaddleWheelDetected) {
      if (!s_bWaterSpeedDetected) {
        s_bWaterSpeedDetected = true;
        U_MENU_bRegisterMainProgBarMenu(Speed_Calibration, Setup, MENU_SPEED_CALIBRATION, DBID_SCAS,
                                        speedCalLimits, nullptr, nullptr, Percent, M_ADVANCED);
        H_DATABASE_bUpdateEverythingU32(DBID_BSTW, DBID_ISTW, P_NORMAL, D_FCID, Water_Speed, DB_NEVER_STALE);
        L_SEMA_Signal(SEMA_INFOBOX_UPDATE);
      }
      H_DATABASE_bUpdateEverythingFloat(DBID_ISTW, fSpeed, P_NORMAL, D_SPEED, nullptr, kWaterSpeedTimeOut);
    }
    s_bFirstPaddleWheelDetected = true;
  } else {
    s_bFirstPaddleWheelDetected = false;
  }
  float fGround = 0.0f;
  BOOLEAN bGroundValid = FALSE;
  // Valid ground speed replaces the paddle speed for "ISPD" and the trip, and is used even when
  // the paddle reading is invalid.
  if (H_DATABASE_bFetchFloat(DBID_ISOG, &fGround, &bGroundValid, nullptr) && bGroundValid) {
    fSpeed = fGround;
  } else if (!bValid) {
    return;
  }
  if (!s_bSpeedDetected) {
    s_vFirstSpeed(fSpeed);
  } else {
    s_vNextSpeed(fSpeed);
  }
}

// Clears distance and time under the trip lock; the pending milliseconds are kept. The click is
// signalled after the lock is released.
void T_SPEED_vResetTripLog(void) {
  {
    std::lock_guard<std::mutex> lock(s_tripLock);
    s_fTimeLogDistance = 0.0f;
    s_u32TimeLogTime = 0;
    s_vWriteTrip(0.0f, 0);
  }
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

void IBRF_vRenderTripLogInfoBox(BITMAP* pBitmap, POINT* pPosition, VIB_DIRECTION eDirection, U32 nLang) {
  // Nothing is drawn until a boat speed has been published.
  if (!H_DATABASE_bFetch(DBID_ISPD, nullptr, nullptr, nullptr)) return;
  const S32 x = pPosition->x, y = pPosition->y;
  T_INFO_vDrawInfoBar(pBitmap, T_INFO_BOX_WIDTH, T_INFO_BOX_HEIGHT, x, y,
                      IBS_SEMITRANSPARENT_TARSEL_DARK_GRAY_BAR);
  const COLOR rule = gCOLOR_pcolColorTable[236];
  // The rules split the box: the time across the top, then distance on the left and average on the
  // right below the horizontal rule.
  const POINT across{x + 4, y + 59}, down{x + 78, y + 4};
  G_BOX_vDrawFilled(pBitmap, rule, &across, 150, 2);
  G_BOX_vDrawFilled(pBitmap, rule, &down, 2, 55);
  const POINT mark{x + 4, y + 90 - static_cast<S32>(G_ICON_u32GetHeight(&triplog_icon))};
  G_ICON_vPut(pBitmap, &triplog_icon, &mark);
  T_INFO_nDrawInfoBox(pBitmap, T_INFO_BOX_WIDTH, 33, x, y + 61, DBID_STLT, T_INFO_pBoldFont(21),
                      T_INFO_pBoldFont(21), IBS_NONE, INSTRUMENTATION_JUSTIFY_RIGHT, nLang);
  // The distance as the box shows it, after any switch to feet or metres:
  // three whole digits take the smaller font.
  float fDistance = 0.0f;
  double dShown = 0.0;
  if (H_DATABASE_bFetchFloat(DBID_STLD, &fDistance, nullptr, nullptr)) {
    UNIT_TYPE eUnits = H_DATABASE_CurrentUnits(D_DISTANCE);
    char acText[T_INFO_VALUE_BUFFER] = {};
    T_INFO_vFormatDistance(fDistance, &eUnits, acText);
    dShown = std::fabs(dConvertFromInternal(fDistance, D_DISTANCE, eUnits));
  }
  // 99.9 keeps font 21 and 100.0 takes font 19.
  T_INFO_nDrawInfoBox(pBitmap, 78, 59, x, y, DBID_STLD, T_INFO_pBoldFont(dShown > 99.95 ? 19 : 21),
                      T_INFO_pBoldFont(17), IBS_NONE, INSTRUMENTATION_JUSTIFY_RIGHT, nLang);
  T_INFO_nDrawInfoBox(pBitmap, 78, 59, x + 80, y, DBID_ITLS, T_INFO_pBoldFont(21), T_INFO_pBoldFont(17),
                      IBS_NONE, INSTRUMENTATION_JUSTIFY_RIGHT, nLang);
  // Moves the point on for the next box to the right.
  if (eDirection == VIBD_RIGHT) pPosition->x += T_INFO_BOX_WIDTH;
}

// Test aid: the next poll counts this many milliseconds instead of the measured interval; 0 clears
// nothing, because it means "use the clock".
void T_SPEED_vForceElapsed(U32 u32Millis) { s_u32ForcedElapsed.store(u32Millis); }

void T_SPEED_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_SPEED_vMain", static_cast<long>(::syscall(SYS_gettid)));
  // A true result from registering the mailbox is treated as another task already owning it.
  if (H_DATABASE_bUpdateEverythingU32(DBID_TSPD, M_SPEED, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Speed Task Maibox");
  }
  // The defaults must exist before the calibration is read and registered for.
  s_vDefaults(false);
  S32 s32Calibration = 0;
  H_DATABASE_bFetchS32(DBID_SCAS, &s32Calibration, nullptr, nullptr);
  s_s32SpeedCalibration = s32Calibration;
  if (!H_DATABASE_bRegisterForDataWithConditions(DBID_SCAS, M_SPEED, TRUE, FALSE, FALSE)) {
    s_vFatal(__LINE__, "T_SPEED: Database problem");
  }
  H_SPEED_vInit();
  // A periodic 1000 ms timer that signals SEMA_TIMER_SPEED.
  s_pPollTimer = L_TIMER_Start(nullptr, 1000, 1000, SEMA_TIMER_SPEED);

  // Zero-terminated list of the semaphores to wait on.
  static constexpr SEMA aWaitList[] = {SEMA_MBOX_SPEED, SEMA_TIMER_SPEED, 0};
  for (;;) {
    switch (L_SEMA_WaitMultiple(aWaitList)) {
      case SEMA_MBOX_SPEED: {
        MSGHEADER* pHeader;
        // Drains every queued message per signal and frees each one after it is handled.
        while ((pHeader = L_MBOX_Receive(M_SPEED)) != nullptr) {
          s_vHandleMessage(reinterpret_cast<const GENERIC_MESSAGE*>(pHeader));
          H_MEMORY_vDumpMail(pHeader);
        }
        break;
      }
      case SEMA_TIMER_SPEED:
        if (s_pPollTimer != nullptr) s_vTick();
        break;
      default:
        break;
    }
  }
}
