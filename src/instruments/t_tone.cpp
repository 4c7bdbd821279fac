// The tone task. It plays one burst at a time with its one kernel timer:
// semaphore 77 ends a pulse (buzzer off), semaphore 78 starts the next pulse
// or the next repetition. A play request replaces whatever sounds; key
// clicks and fish tones only sound when nothing else does.
#include "instruments/t_tone.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "platform/h_tone.h"
#include "platform/u_reset.h"
#include "ui/u_menu.h"

namespace {

// --- standard bursts -----------------------------------------------------------------------

constexpr TONE_BURST toneTestBurst = {
    3, 2, {{{2575, 1575, 875}, 100, 0}, {{1650, 650, 250}, 200, 100}, {{3500, 2500, 1500}, 100, 0}}, 1000};
// Each burst reads as: pulse count, repeat count, the pulses (three pitch frequencies, sound
// ticks, silence ticks), then the gap between repetitions.
constexpr TONE_BURST toneStartBurst = {1, 1, {{{1500, 1000, 500}, 50, 0}}, 0};
constexpr TONE_BURST toneKeyClickGood = {1, 1, {{{1390, 1010, 800}, 70, 0}}, 0};
// Two pulses, played once; the 10-tick gap still runs after the last pulse before the burst ends.
constexpr TONE_BURST toneKeyClickBad = {2, 1, {{{1390, 1010, 830}, 70, 0}, {{1330, 990, 800}, 110, 0}}, 10};
// One pulse repeated four times: 40 ticks of sound and 20 of silence each.
constexpr TONE_BURST toneLargeFish = {1, 4, {{{4200, 2090, 1390}, 40, 20}}, 0};
constexpr TONE_BURST toneSmallFish = {1, 2, {{{3670, 1390, 810}, 40, 20}}, 0};
constexpr TONE_BURST toneGeneralAlert = {1, 3, {{{4140, 2070, 1380}, 150, 50}}, 0};
constexpr TONE_BURST toneAlarmAlert = {1, 1, {{{4140, 2070, 1380}, 150, 50}}, 0};

// Indexed by TONE_SEQUENCE - 1; the medium fish plays the small fish's burst.
constexpr std::array<const TONE_BURST*, NUM_STANDARD_TONES - 1> kStandardTones = {
    &toneTestBurst, &toneStartBurst, &toneKeyClickGood, &toneKeyClickBad, &toneLargeFish,
    &toneSmallFish, &toneSmallFish,  &toneGeneralAlert, &toneAlarmAlert};

// --- menus ---------------------------------------------------------------------------------

constexpr LANGUAGE_TEXT s_apPitches[3] = {Pitch_High, Pitch_Medium, Pitch_Low};
// Menu values in the same order as `s_apPitches`' labels.
constexpr U32 s_au32Pitches[3] = {PITCH_HIGH, PITCH_NORMAL, PITCH_LOW};
constexpr LANGUAGE_TEXT s_apModes[3] = {No_Sounds, Alarms_Only, All_Sounds};
// Menu values in the same order as `s_apModes`' labels.
constexpr U32 s_au32Modes[3] = {TONE_MODE_SILENT, TONE_MODE_ALARMS_ONLY, TONE_MODE_ALL};

// --- task state (tone task's thread only) --------------------------------------------------

TONE_PITCH s_eTonePitch = PITCH_NORMAL;
// `TONE_MODE_SILENT` blocks every sound, `TONE_MODE_ALARMS_ONLY` blocks all but alarm tones and
// key clicks, and `TONE_MODE_ALL` blocks nothing.
TONE_MODE s_eToneMode = TONE_MODE_ALL;
bool s_bKeyclickOn = true;
// The task's single timer, shared by pulse lengths, silences and repetition gaps. Allocated in
// `T_TONE_vMain` before the first burst starts.
CLKBLK* s_pclkTimer1 = nullptr;
const TONE_BURST* s_pCurrentBurst = nullptr;  // null when idle
U32 s_u32PulseSequence = 0;                   // the current pulse
// Counted up after each full pass over the pulses and compared with the burst's repeat count.
S32 s_u32BurstSequence = 0;                   // repetitions finished
// Read by `T_TONE_bSounding` from other threads; written only by this task.
std::atomic<bool> s_bSounding{false};         // s_pCurrentBurst is set, for the tests

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

const TONE_BURST* s_pStandard(TONE_SEQUENCE eTone) {
  // Ids outside the standard range give null, which lets a play request fall back to its custom
  // burst.
  return eTone >= TONE_TEST && eTone < NUM_STANDARD_TONES ? kStandardTones[eTone - 1] : nullptr;
}

BOOLEAN s_bIceMode() {
  BOOLEAN bIce = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
  return bIce;
}

// Ice mode defaults the tone mode to alarms only.
TONE_MODE s_eDefaultMode() { return s_bIceMode() ? TONE_MODE_ALARMS_ONLY : TONE_MODE_ALL; }

// A burst never holds more than five pulses: a larger count is read as five.
U32 s_u32Pulses(const TONE_BURST* pBurst) {
  return pBurst->u32NumPulses < TONE_MAX_PULSES ? pBurst->u32NumPulses : TONE_MAX_PULSES;
}

// Any pitch other than high or low sounds the normal frequency.
float s_fFrequency(const TONE_FREQUENCY& f) {
  switch (s_eTonePitch) {
    case PITCH_HIGH:
      return f.fHigh;
    case PITCH_LOW:
      return f.fLow;
    default:
      return f.fNormal;
  }
}

// Runs on semaphore 78 and at the start of a burst.
void T_TONE_vHandleTonePulseStart() {
  // Any timer still running is stopped first so that only one tone timer is ever armed.
  L_TIMER_Stop(s_pclkTimer1);
  if (s_pCurrentBurst == nullptr) return;
  // While pulses remain, the buzzer starts and `SEMA_TIMER_TONE1` fires when the pulse's sound
  // time is up.
  if (s_u32PulseSequence < s_u32Pulses(s_pCurrentBurst)) {
    const TONE_PULSE& pulse = s_pCurrentBurst->tone[s_u32PulseSequence];
    H_TONE_vStartTone(s_fFrequency(pulse.sFreq));
    L_TIMER_Start(s_pclkTimer1, pulse.ticksToneDuration, 0, SEMA_TIMER_TONE1);
    return;
  }
  s_u32PulseSequence = 0;
  ++s_u32BurstSequence;
  // A repeat count of 1 ends the burst after its first pass. The burst is also dropped here, so
  // later timer signals find nothing to step.
  if (s_u32BurstSequence == s_pCurrentBurst->s32RepeatCount) {
    s_pCurrentBurst = nullptr;
    s_bSounding.store(false);
    return;
  }
  // A gap of 0 signals at once.
  L_TIMER_Start(s_pclkTimer1, s_pCurrentBurst->ticksSpaceBetweenBurstDuration, 0, SEMA_TIMER_TONE2);
}

// Semaphore 77: the pulse's sound is over.
void s_vHandlePulseEnd() {
  // The buzzer is stopped before the silence starts; the silence then counts from this moment.
  H_TONE_vStopTone();
  L_TIMER_Stop(s_pclkTimer1);
  if (s_pCurrentBurst == nullptr) return;
  // The silence is read from the pulse just played, before the pulse index moves on.
  const TICKS space = s_pCurrentBurst->tone[s_u32PulseSequence].ticksSpaceDuration;
  // A silence of 0 still waits one tick so that `SEMA_TIMER_TONE2` is raised and the next pulse
  // started.
  L_TIMER_Start(s_pclkTimer1, space != 0 ? space : 1, 0, SEMA_TIMER_TONE2);
  ++s_u32PulseSequence;
}

void s_vStartBurst(const TONE_BURST* pBurst) {
  L_TIMER_Stop(s_pclkTimer1);
  // A pulse's end or start signalled for the burst being replaced must not
  // step the new one.
  L_SEMA_SetPending(SEMA_TIMER_TONE1);
  L_SEMA_SetPending(SEMA_TIMER_TONE2);
  // A burst without pulses has nothing to sound (and with a repeat count
  // never reached it would spin through empty repetitions).
  s_pCurrentBurst = pBurst != nullptr && pBurst->u32NumPulses != 0 ? pBurst : nullptr;
  // Both counters restart, so a replaced burst's progress never carries over.
  s_u32PulseSequence = 0;
  s_u32BurstSequence = 0;
  s_bSounding.store(s_pCurrentBurst != nullptr);
  if (s_pCurrentBurst == nullptr) {
    H_TONE_vStopTone();
    return;
  }
  T_TONE_vHandleTonePulseStart();
}

// Clicks and fish tones: only into silence.
void s_vPlayIfIdle(const TONE_BURST* pBurst, bool bAllowed) {
  // A click or fish tone arriving while a burst plays is dropped, not queued.
  if (s_pCurrentBurst == nullptr && bAllowed) s_vStartBurst(pBurst);
}

void s_vHandlePlayTone(const MSG_PLAY_TONE* pMsg) {
  if (s_eToneMode == TONE_MODE_SILENT) return;
  // Key clicks and fish tones bypass this gating; they arrive as semaphores, not play requests.
  if (s_eToneMode == TONE_MODE_ALARMS_ONLY && !pMsg->bAlarmTone) return;
  const TONE_BURST* pBurst = s_pStandard(pMsg->StandardToneID);
  // A standard id takes precedence over the message's custom burst; a request with neither is
  // ignored.
  if (pBurst == nullptr) pBurst = pMsg->pCustomTone;
  if (pBurst == nullptr) return;
  s_vStartBurst(pBurst);
}

// Overwrites pitch and mode at `P_NORMAL`, unlike the start-up defaults, which only fill gaps.
void s_vWriteDefaults() {
  H_DATABASE_bUpdateEverythingU32(DBID_STON, PITCH_NORMAL, P_NORMAL, D_UNKNOWN, Alarm_Tone, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_STMD, s_eDefaultMode(), P_NORMAL, D_UNKNOWN, Tone_Mode,
                                  DB_NEVER_STALE);
}

void T_TONE_vHandleNewData(const MESSAGE_NEW_DATA* pMsg) {
  // Invalid notices are ignored for every setting.
  if (!pMsg->bValid) return;
  const U32 u32Value = pMsg->dbValue.u32Val;
  switch (pMsg->FourCharId) {
    case DBID_STMD:
      s_eToneMode = static_cast<TONE_MODE>(u32Value);
      break;
    case DBID_SICE: {
      // Only the low byte is tested. Changing ice mode rewrites the mode setting, and
      // `SEMA_NVRAM_UPDATE` asks for it to be saved.
      s_eToneMode = (u32Value & 0xFF) != 0 ? TONE_MODE_ALARMS_ONLY : TONE_MODE_ALL;
      H_DATABASE_bUpdateValueU32(DBID_STMD, s_eToneMode, P_NORMAL);
      L_SEMA_Signal(SEMA_NVRAM_UPDATE);
      log_me("[%d]%s: ice mode change done", __LINE__, "T_TONE_vHandleNewData");
      break;
    }
    case DBID_CKCK:
      s_bKeyclickOn = (u32Value & 0xFF) != 0;
      break;
    case DBID_STON:
      // Values below `PITCH_HIGH` become `PITCH_HIGH` and values above `PITCH_LOW` become
      // `PITCH_LOW`.
      if (u32Value < PITCH_HIGH || u32Value > PITCH_LOW) {
        // The corrected value comes back as a notice of its own.
        H_DATABASE_bUpdateValueU32(DBID_STON, u32Value < PITCH_HIGH ? PITCH_HIGH : PITCH_LOW, P_NORMAL);
      } else if (u32Value != s_eTonePitch) {
        // An unchanged pitch plays nothing, so the correction's own notice sounds only if the
        // pitch actually changed.
        s_eTonePitch = static_cast<TONE_PITCH>(u32Value);
        // The user hears the pitch chosen.
        if (s_eToneMode != TONE_MODE_SILENT) s_vStartBurst(&toneTestBurst);
      }
      break;
    default:
      break;
  }
}

void s_vHandleMessage(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_PLAY_TONE:
      s_vHandlePlayTone(reinterpret_cast<const MSG_PLAY_TONE*>(pMsg));
      break;
    case CMD_ID_NEW_DATA:
      T_TONE_vHandleNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
      break;
    case CMD_ID_RESET_POS:
      s_vWriteDefaults();
      break;
    case CMD_ID_SHUTDOWN:
      // Silence for good: with the burst left running its next pulse would
      // open the buzzer again.
      L_TIMER_Stop(s_pclkTimer1);
      // With the burst dropped, the pulse handlers find nothing to step, even if a timer signal is
      // already pending.
      s_pCurrentBurst = nullptr;
      s_bSounding.store(false);
      H_TONE_vStopTone();
      break;
    default:
      break;
  }
}

}  // namespace

// Ticks for the whole burst: each pulse's sound and silence plus the repetition gap, times the
// repeat count. For the test burst that is (100 + 300 + 100 + 1000) × 2 = 3000; for the large fish
// tone, 60 × 4 = 240.
U32 T_TONE_u32CalculateToneLength(TONE_SEQUENCE eTone, const TONE_BURST* pBurst) {
  // The same lookup as a play request: a standard id wins over `pBurst`, and with neither the
  // length is 0.
  const TONE_BURST* pUsed = s_pStandard(eTone);
  if (pUsed == nullptr) pUsed = pBurst;
  if (pUsed == nullptr) return 0;
  U32 u32Once = pUsed->ticksSpaceBetweenBurstDuration;
  for (U32 i = 0; i < s_u32Pulses(pUsed); ++i) {
    u32Once += pUsed->tone[i].ticksToneDuration + pUsed->tone[i].ticksSpaceDuration;
  }
  return static_cast<U32>(pUsed->s32RepeatCount) * u32Once;
}

BOOLEAN T_TONE_bSounding(void) { return s_bSounding.load() ? TRUE : FALSE; }

void T_TONE_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_TONE_vMain", static_cast<long>(::syscall(SYS_gettid)));
  // The buzzer hardware is set up before anything can start a tone.
  H_TONE_vInit();
  if (H_DATABASE_bUpdateEverythingU32(DBID_TTON, M_TONE, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Tone Task Maibox");
  }
  {
    DB_DATA_TYPE value{};
    value.u32Val = PITCH_NORMAL;
    const DB_ATTRIBUTES pitch{D_UNKNOWN, Alarm_Tone, DB_NEVER_STALE};
    H_DATABASE_vReadOrSetDefault(DBID_STON, &value, P_DEFAULT_SETTING, &pitch);
    // The mode default depends on ice mode, read from "SICE" at this moment.
    value.u32Val = s_eDefaultMode();
    const DB_ATTRIBUTES mode{D_UNKNOWN, Tone_Mode, DB_NEVER_STALE};
    H_DATABASE_vReadOrSetDefault(DBID_STMD, &value, P_DEFAULT_SETTING, &mode);
  }
  U32 u32Value = PITCH_NORMAL;
  H_DATABASE_bFetchU32(DBID_STON, &u32Value, nullptr, nullptr);
  s_eTonePitch = static_cast<TONE_PITCH>(u32Value);
  H_DATABASE_bRegisterForDataWithConditions(DBID_STON, M_TONE, TRUE, FALSE, FALSE);
  // If the mode still cannot be read, the ice-mode default is written back.
  if (H_DATABASE_bFetchU32(DBID_STMD, &u32Value, nullptr, nullptr)) {
    s_eToneMode = static_cast<TONE_MODE>(u32Value);
  } else {
    s_eToneMode = s_eDefaultMode();
    H_DATABASE_bUpdateValueU32(DBID_STMD, s_eToneMode, P_NORMAL);
  }
  H_DATABASE_bRegisterForDataWithConditions(DBID_STMD, M_TONE, TRUE, FALSE, FALSE);
  H_DATABASE_bRegisterForDataWithConditions(DBID_SICE, M_TONE, TRUE, FALSE, FALSE);
  // Key clicks are switched on at every start, whatever value was stored before.
  s_bKeyclickOn = true;
  H_DATABASE_bUpdateEverythingBoolean(DBID_CKCK, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bRegisterForDataWithConditions(DBID_CKCK, M_TONE, TRUE, FALSE, FALSE);

  U_MENU_bRegisterMainSelectorMenu(Alarm_Tone, Alarms, MENU_TONE_FREQUENCY, DBID_STON, 3, s_apPitches,
                                   s_au32Pitches, M_BASIC);
  U_MENU_bRegisterMainSelectorMenu(Sound_Control, Setup, MENU_TONE_MODE, DBID_STMD, 3, s_apModes, s_au32Modes,
                                   M_ADVANCED);
  // The timer must exist before the start-up tone below, which starts it.
  s_pclkTimer1 = L_TIMER_Allocate();
  // The start-up tone plays only when all sounds are allowed.
  if (s_eToneMode == TONE_MODE_ALL) s_vStartBurst(&toneStartBurst);

  // The list ends with 0. The medium and small fish signals share one burst.
  static constexpr SEMA aWaitList[] = {SEMA_MBOX_TONE,         SEMA_TIMER_TONE1,      SEMA_TIMER_TONE2,
                                       SEMA_KEYCLICK_GOOD,     SEMA_KEYCLICK_BAD,     SEMA_FISH_ALARM_LARGE,
                                       SEMA_FISH_ALARM_MEDIUM, SEMA_FISH_ALARM_SMALL, 0};
  for (;;) {
    // The waited semaphore picks the work: mail, a pulse's end (TONE1), a pulse's or repetition's
    // start (TONE2), or a click or fish tone.
    switch (L_SEMA_WaitMultiple(aWaitList)) {
      case SEMA_MBOX_TONE: {
        MSGHEADER* pHeader;
        while ((pHeader = L_MBOX_Receive(M_TONE)) != nullptr) {
          s_vHandleMessage(reinterpret_cast<GENERIC_MESSAGE*>(pHeader));
          H_MEMORY_vDumpMail(pHeader);
        }
        break;
      }
      case SEMA_TIMER_TONE1:
        s_vHandlePulseEnd();
        break;
      case SEMA_TIMER_TONE2:
        T_TONE_vHandleTonePulseStart();
        break;
      case SEMA_KEYCLICK_GOOD:
        // Key clicks need both the click setting and the all-sounds mode.
        s_vPlayIfIdle(&toneKeyClickGood, s_bKeyclickOn && s_eToneMode == TONE_MODE_ALL);
        break;
      case SEMA_KEYCLICK_BAD:
        s_vPlayIfIdle(&toneKeyClickBad, s_bKeyclickOn && s_eToneMode == TONE_MODE_ALL);
        break;
      case SEMA_FISH_ALARM_LARGE:
        // Fish tones sound in any mode but silent, so alarms-only mode also plays them.
        s_vPlayIfIdle(&toneLargeFish, s_eToneMode != TONE_MODE_SILENT);
        break;
      case SEMA_FISH_ALARM_MEDIUM:
      case SEMA_FISH_ALARM_SMALL:
        s_vPlayIfIdle(&toneSmallFish, s_eToneMode != TONE_MODE_SILENT);
        break;
      default:
        break;
    }
  }
}
