// The navigation alarms and the navigation engine's errors and notes.
#include "nav/t_nav_alarm.h"
#include "nav/t_nav_alarm_ais.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "nmea/t_nmea_ais.h"

TONE_BURST OffCourseTone = {2, 1, {{{3600, 2600, 1600}, 150, 50}, {{3600, 2600, 1600}, 400, 150}}, 0};
TONE_BURST OffCourseReminderTone = {
    2, 1, {{{3600, 2600, 1600}, 400, 150}, {{3600, 2600, 1600}, 400, 1500}}, 0};

namespace {

constexpr U32 kNoteBytes = 255;      // a note is composed within this
constexpr int kNoteSeconds = 5;      // a note's default time
constexpr U32 kArrivalShownFor = 5;  // updates a past-waypoint or arrival alarm stays
constexpr U32 kFirstWideLanguage = 22;

// The route alarms' flags: set by the update, the dismissals by the alarm
// task's callbacks.
std::atomic<BOOLEAN> s_bOffCourseAlarmActive{FALSE};
// Set by the alarm task when the user dismisses the off-course alarm, so that the update sends no
// take-down for an alarm already gone. It is reset when the condition ends.
std::atomic<BOOLEAN> s_bOffCourseAlarmCleared{FALSE};
std::atomic<BOOLEAN> s_bDriftAlarmActive{FALSE};
std::atomic<BOOLEAN> s_bDriftAlarmCleared{FALSE};
std::atomic<BOOLEAN> s_bPastWaypointAlarmActive{FALSE};
std::atomic<BOOLEAN> s_bArrivalAlarmActive{FALSE};
std::atomic<BOOLEAN> s_bArrivalFunctionCalled{FALSE};
std::atomic<T_NAV_ARRIVAL_FUNCTION*> s_pArrivalFunction{nullptr};
// Compared with s_nArrivalExpires. Only the navigation task reads or writes it, which is why it is
// a plain integer.
U32 s_nTick = 0;            // updates since start (navigation task only)
U32 s_nArrivalExpires = 0;  // the tick at which the shown arrival goes
std::atomic<BOOLEAN> s_bUIErrorActive{FALSE};

// The notes: their count, the count-down and the latest text.
std::mutex s_noteMutex;
S32 s_nUINoteCount = 0;
S32 s_nUINoteCountdown = 0;
// Holds a copy of the latest note shown, for T_NAV_ALARM_sState. It has room for kNoteBytes plus a
// terminator, so it always ends in zero.
char s_sResult[kNoteBytes + 1] = {};

// Test seam: the errors shown.
std::mutex s_errorMutex;
const char* s_zLastError = nullptr;
U32 s_u32Errors = 0;

// An index past NUMBER_OF_LANGUAGES falls back to the table's first entry, so an unknown language
// still yields a text.
const char* s_zText(LANGUAGE_TEXT pTable) {
  const unsigned nLang = nCurrentLanguage();
  return pTable[nLang < NUMBER_OF_LANGUAGES ? nLang : 0];
}

bool s_bWideText() {
  // Texts count as wide only when both hold: the language index is at least kFirstWideLanguage,
  // and the string library reports a Unicode language.
  return nCurrentLanguage() >= kFirstWideLanguage && U_WSTRING_bIsUnicodeLanguage() ? true : false;
}

// Bytes of a text in the current form, its terminator included.
U32 s_u32TextBytes(const char* z, bool bWide) {
  // A wide text ends in a two-byte zero, so 2 is added to its byte length; a narrow one adds its
  // single terminator byte.
  return bWide ? U_WSTRING_u32w_strlen(z, TRUE) + 2 : static_cast<U32>(std::strlen(z)) + 1;
}

BOOLEAN s_bAlarmMailbox(MBOX* pMailbox) {
  U32 u32 = 0;
  // When the alarm task's mailbox is not in the database, this returns FALSE, and every caller
  // gives up without allocating or sending.
  if (!H_DATABASE_bFetchU32(DBID_TALR, &u32, nullptr, nullptr)) return FALSE;
  *pMailbox = static_cast<MBOX>(u32);
  return TRUE;
}

void s_vMail(MBOX mailbox, MSGHEADER* pHeader) {
  // A block the alarm task never received is released here. Once the send succeeds, the block
  // belongs to the receiver.
  if (L_MBOX_Send(mailbox, pHeader, NORMAL_PRIORITY, 0) != 0) H_MEMORY_vFree(pHeader);
}

void s_vClear(ALARM_PRIORITY ePriority) {
  MBOX mailbox = 0;
  if (!s_bAlarmMailbox(&mailbox)) return;
  // The clear carries only the priority, so it takes down whatever the alarm task shows at that
  // priority.
  auto* p = static_cast<ALARM_CLEAR_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_CLEAR_MESSAGE)));
  p->header.Cmd = CMD_ID_CLEAR_ALARM;
  p->Priority = ePriority;
  s_vMail(mailbox, &p->header.msghdr);
}

// A raise whose text, when zCopy is given, travels in the request's own
// heap block behind the request: the alarm task's one free releases both,
// and no later change of the text's source reaches the alarm shown.
ALARM_SET_MESSAGE* s_pNewRequest(ALARM_PRIORITY ePriority, const char* zText, const char* zCopy, bool bWide) {
  const U32 u32Text = zCopy != nullptr ? s_u32TextBytes(zCopy, bWide) : 0;
  // The request and the copied text come from one zeroed block. When zCopy is null, u32Text is 0
  // and only one spare byte follows the request.
  auto* p = static_cast<ALARM_SET_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_SET_MESSAGE) + u32Text + 1));
  p->header.Cmd = CMD_ID_SET_ALARM;
  p->Priority = ePriority;
  p->pMessageString = zText;
  if (zCopy != nullptr) {
    // The text starts at the first byte after the request structure.
    char* pOwn = reinterpret_cast<char*>(p + 1);
    std::memcpy(pOwn, zCopy, u32Text);
    p->pMessageString = pOwn;
  }
  return p;
}

// A message of priority 13 with its own copy of the text, no tones.
BOOLEAN s_bSendUIMessage(const char* zText, ALARM_CALLBACK* pfnCancel, bool bCopy) {
  MBOX mailbox = 0;
  if (!s_bAlarmMailbox(&mailbox)) return FALSE;
  // With bCopy false, the request points at zText itself, so the caller's text must outlive the
  // message; language-table texts do.
  ALARM_SET_MESSAGE* p = s_pNewRequest(NAV_UI_ALARM, zText, bCopy ? zText : nullptr, s_bWideText());
  p->pFunctionAlarmCancel = pfnCancel;
  s_vMail(mailbox, &p->header.msghdr);
  return TRUE;
}

// The off-course and drift rule: raised when the condition comes, taken
// down when it goes unless the user dismissed it, and not raised again
// while it lasts.
void s_vRouteAlarm(BOOLEAN bCondition, std::atomic<BOOLEAN>& active, std::atomic<BOOLEAN>& cleared,
                   ALARM_PRIORITY ePriority) {
  if (bCondition && !active.load()) {
    active.store(TRUE);
    // Raising happens only on the change from absent to present, so a lasting condition sends one
    // raise and not one per update.
    T_NAV_vSetAlarm(ePriority, nullptr);
  } else if (!bCondition && active.load()) {
    active.store(FALSE);
    // When the user dismissed the alarm, the alarm task already removed it, so no clear is sent;
    // exchange also resets the flag for the next episode.
    if (cleared.exchange(FALSE)) return;
    s_vClear(ePriority);
  }
}

// Runs the arrival handler once for the alarm shown.
void s_vRunArrival(T_NAV_COMPLETE_FUNCTION* pComplete) {
  T_NAV_ARRIVAL_FUNCTION* pfn = s_pArrivalFunction.load();
  // The exchange lets exactly one of the dismissal callback and the timeout in the update run the
  // handler. With no handler stored, nothing runs.
  if (pfn == nullptr || s_bArrivalFunctionCalled.exchange(TRUE)) return;
  pfn(pComplete);
}

// The note text composed from the table's text and the parameter, within
// kNoteBytes (wide texts cut to whole characters, always terminated).
void s_vComposeNote(LANGUAGE_TEXT pMessageText, const char* sParam, BOOLEAN bParamWyptName,
                    char (&acOut)[kNoteBytes + 1]) {
  std::memset(acOut, 0, sizeof acOut);
  const char* zText = s_zText(pMessageText);
  const bool bWideLanguage = nCurrentLanguage() >= kFirstWideLanguage;
  if (bWideLanguage && U_WSTRING_bIsUnicodeLanguage()) {
    if (sParam == nullptr) {
      const U32 u32 = U_WSTRING_u32w_strlen(zText, TRUE);
      // Example: a 300-byte wide text is cut to min(300, 254) = 254 bytes, an even count. Bytes
      // 254 and 255 stay zero from the memset and form the two-byte end.
      std::memcpy(acOut, zText, std::min<U32>(u32, kNoteBytes - 1) & ~1u);
      return;
    }
    // The replacement writes the template and one argument unbounded: give
    // it room for both, then keep what fits.
    const U32 u32Template = U_WSTRING_u32w_strlen(zText, TRUE);
    const U32 u32Arg =
        bParamWyptName ? U_WSTRING_u32w_strlen(sParam, TRUE) : 2 * static_cast<U32>(U_WSTRING_MAX_NARROW_ARG);
    // The zero fill keeps the replaced text terminated inside the scratch, whose spare four bytes
    // go beyond the template and the argument.
    std::vector<char> scratch(u32Template + u32Arg + 4, 0);
    char* apArgs[1] = {const_cast<char*>(sParam)};
    if (bParamWyptName) {
      U_WSTRING_vReplaceCrossHatchWithWString(zText, scratch.data(), apArgs, 1, FALSE, TRUE);
    } else {
      U_WSTRING_vReplaceCrossHatchWithNString(zText, scratch.data(), apArgs, 1, FALSE, TRUE);
    }
    const U32 u32 = U_WSTRING_u32w_strlen(scratch.data(), TRUE);
    std::memcpy(acOut, scratch.data(), std::min<U32>(u32, kNoteBytes - 1) & ~1u);
    return;
  }
  char acNarrowParam[21] = {};
  // A wide waypoint name in a narrow-text session is turned into 8-bit text, at most 21 bytes,
  // before it is inserted.
  if (sParam != nullptr && bWideLanguage && bParamWyptName) {
    U_WSTRING_vUnicode2Ascii(acNarrowParam, sParam, sizeof acNarrowParam, TRUE);
    sParam = acNarrowParam;
  }
  // Narrow: the text up to "{", the parameter, the text after the next "}".
  U32 n = 0;
  auto put = [&](const char* z, size_t len) {
    // Each piece stops at its own length, at its terminator, or once 254 bytes are written, so the
    // last byte of the buffer is always zero.
    for (size_t i = 0; i < len && z[i] != 0 && n < kNoteBytes - 1; ++i) acOut[n++] = z[i];
  };
  const char* pOpen = std::strchr(zText, '{');
  if (pOpen == nullptr) {
    put(zText, std::strlen(zText));
    return;
  }
  // Example: the template "Saved {XXX} ok" with "A1" gives "Saved " + "A1" + " ok". Without a
  // closing brace, everything after the "{" is dropped.
  put(zText, static_cast<size_t>(pOpen - zText));
  if (sParam != nullptr) put(sParam, std::strlen(sParam));
  const char* pClose = std::strchr(pOpen, '}');
  if (pClose != nullptr) put(pClose + 1, std::strlen(pClose + 1));
}

// Sends the composed note and starts its count-down.
void s_vShowNote(const char* zNote, int nCountdown, bool bCountOnlyWhenSent) {
  const BOOLEAN bSent = s_bSendUIMessage(zNote, T_NAV_vUINoteCancelled, true);
  // Raw notes change the note state only when the request went out. Composed notes count even when
  // no mailbox was found.
  if (bCountOnlyWhenSent && !bSent) return;
  std::lock_guard<std::mutex> lock(s_noteMutex);
  // Both callers pass a full kNoteBytes + 1 buffer, so copying the whole array reads no further
  // than the source.
  std::memcpy(s_sResult, zNote, sizeof s_sResult);
  s_sResult[kNoteBytes] = 0;
  ++s_nUINoteCount;
  // The update decrements this once per call and takes the note down when it reaches zero.
  s_nUINoteCountdown = nCountdown;
}

}  // namespace

// All module state is statically initialised, so there is nothing to set up.
void T_NAV_ALARM_vInit(void) {}

void T_NAV_vSetAlarm(ALARM_PRIORITY AlarmPriority, const char* pMessageString) {
  struct ROW {
    ALARM_PRIORITY ePriority;
    LANGUAGE_TEXT pText;  // null: the caller's text
    TONE_SEQUENCE eInitial;
    TONE_BURST* pInitial;
    TONE_BURST* pReminder;
    ALARM_CALLBACK* pfnCancel;
  };
  static const ROW s_aRows[] = {
      {NAV_OFF_COURSE_ALARM, Off_Course_Alarm, TONE_USE_CUSTOM, &OffCourseTone, &OffCourseReminderTone,
       T_NAV_vOffCourseAlarmCancelled},
      {NAV_PAST_WAYPOINT_ALARM, Past_Waypoint, TONE_GENERAL_ALERT, nullptr, nullptr,
       T_NAV_vPastWaypointAlarmCancelled},
      {NAV_ARRIVAL_ALARM, Arrival_Alarm, TONE_GENERAL_ALERT, nullptr, nullptr, T_NAV_vArrivalAlarmCancelled},
      {NAV_DRIFT_ALARM, Drift_Alarm, TONE_USE_CUSTOM, &OffCourseTone, &OffCourseReminderTone,
       T_NAV_vDriftAlarmCancelled},
      {AIS_CPA_ALARM, nullptr, TONE_GENERAL_ALERT, nullptr, nullptr, T_NAV_vAisAlarmCancelled},
  };
  const ROW* pRow = nullptr;
  for (const ROW& r : s_aRows) {
    // Each priority appears once in the table, so at most one row matches. An unknown priority
    // leaves pRow null.
    if (r.ePriority == AlarmPriority) pRow = &r;
  }
  MBOX mailbox = 0;
  // Nothing is allocated when the priority is unknown, when a row that needs the caller's text
  // gets null, or when the mailbox is missing.
  if (pRow == nullptr || (pRow->pText == nullptr && pMessageString == nullptr) || !s_bAlarmMailbox(&mailbox))
    return;
  // Language-table rows point at the table's text without copying. Only the AIS row copies the
  // caller's text, which lives in a record the next update may rewrite.
  ALARM_SET_MESSAGE* p = pRow->pText != nullptr
                             ? s_pNewRequest(AlarmPriority, s_zText(pRow->pText), nullptr, false)
                             : s_pNewRequest(AlarmPriority, pMessageString, pMessageString, s_bWideText());
  p->InitialToneID = pRow->eInitial;
  p->pInitialCustomTone = pRow->pInitial;
  // Every row sets the reminder to the custom kind; rows without a reminder burst leave its
  // pointer null.
  p->ReminderToneID = TONE_USE_CUSTOM;
  p->pReminderCustomTone = pRow->pReminder;
  p->pFunctionAlarmCancel = pRow->pfnCancel;
  s_vMail(mailbox, &p->header.msghdr);
}

void T_NAV_vUpdateAlarms(BOOLEAN bOffCourse, BOOLEAN bDrift, BOOLEAN bPastWaypoint, BOOLEAN bArrival,
                         T_NAV_ARRIVAL_FUNCTION* pArrivalFunction) {
  s_vRouteAlarm(bOffCourse, s_bOffCourseAlarmActive, s_bOffCourseAlarmCleared, NAV_OFF_COURSE_ALARM);
  s_vRouteAlarm(bDrift, s_bDriftAlarmActive, s_bDriftAlarmCleared, NAV_DRIFT_ALARM);

  // The handler is refreshed on every update, so a dismissal between updates runs the latest one
  // given.
  s_pArrivalFunction.store(pArrivalFunction);
  const bool bPastActive = s_bPastWaypointAlarmActive.load();
  const bool bArrivalActive = s_bArrivalAlarmActive.load();
  // No new past-waypoint or arrival alarm is raised while either flag is set. Those flags fall
  // only in the completions the handler calls.
  if ((bPastWaypoint || bArrival) && !bPastActive && !bArrivalActive) {
    // One slot for both: passing the waypoint wins.
    s_bArrivalFunctionCalled.store(FALSE);
    // Example: raised when s_nTick is 10, so expiry is 15. Updates at ticks 11 to 14 wait, and the
    // one at 15 takes the alarm down, five updates after the raise.
    s_nArrivalExpires = s_nTick + kArrivalShownFor;
    if (bPastWaypoint) {
      s_bPastWaypointAlarmActive.store(TRUE);
      T_NAV_vSetAlarm(NAV_PAST_WAYPOINT_ALARM, nullptr);
    } else {
      s_bArrivalAlarmActive.store(TRUE);
      T_NAV_vSetAlarm(NAV_ARRIVAL_ALARM, nullptr);
    }
  } else if ((bPastActive || bArrivalActive) && s_nTick >= s_nArrivalExpires &&
             !s_bArrivalFunctionCalled.load()) {
    s_vClear(bPastActive ? NAV_PAST_WAYPOINT_ALARM : NAV_ARRIVAL_ALARM);
    s_vRunArrival(bPastActive ? T_NAV_vPastWaypointAlarmCancelledComplete
                              : T_NAV_vArrivalAlarmCancelledComplete);
    // Marks the timeout as handled even when no handler was stored, so this branch fires once per
    // alarm.
    s_bArrivalFunctionCalled.store(TRUE);
  }
  ++s_nTick;

  bool bTakeDown = false;
  {
    std::lock_guard<std::mutex> lock(s_noteMutex);
    // A count-down of zero means no note is timed. Otherwise, a count-down of 5 reaches zero on
    // the fifth update after the note.
    if (s_nUINoteCountdown != 0 && --s_nUINoteCountdown == 0) {
      s_nUINoteCount = 0;
      bTakeDown = true;
    }
  }
  // The clear is sent after the lock is released, so the lock is never held while mailing.
  if (bTakeDown) s_vClear(NAV_UI_ALARM);
}

void T_NAV_vUpdateAisAlarm(BOOLEAN bAisAlarm, ais_DeviceInfo* pAisInfo) {
  if (pAisInfo == nullptr) return;
  if (bAisAlarm && !pAisInfo->bAisAlarmActive) {
    char acSuffix[24];
    // The target's MMSI in angle brackets, for example " <123456789>", follows the alarm text.
    std::snprintf(acSuffix, sizeof acSuffix, " <%ld>", static_cast<long>(pAisInfo->aisInfo.MMSI));
    pAisInfo->bAisAlarmActive = TRUE;
    char* z = pAisInfo->sAlarmString;
    const U32 u32Size = sizeof pAisInfo->sAlarmString;
    std::memset(z, 0, u32Size);
    if (s_bWideText()) {
      // The text and the widened suffix, cut to whole characters with room
      // for the two-byte end.
      const char* zText = s_zText(Ais_Alarm);
      // The wide text is cut to an even byte count that leaves two bytes free for the end.
      const U32 u32Text = std::min<U32>(U_WSTRING_u32w_strlen(zText, TRUE), (u32Size - 2) & ~1u);
      std::memcpy(z, zText, u32Text);
      // Each suffix character goes into the second byte of its two-byte slot; the first byte stays
      // zero from the memset. The loop stops while the last two bytes are still zero.
      for (U32 i = 0, n = u32Text; acSuffix[i] != 0 && n + 4 <= u32Size; ++i, n += 2) z[n + 1] = acSuffix[i];
    } else {
      std::snprintf(z, u32Size, "%s%s", s_zText(Ais_Alarm), acSuffix);
    }
    T_NAV_vSetAlarm(AIS_CPA_ALARM, z);
  } else if (!bAisAlarm && pAisInfo->bAisAlarmActive) {
    pAisInfo->bAisAlarmActive = FALSE;
    // When the alarm task reported a dismissal or a replacement, the alarm is already gone: only
    // the flag is reset and no clear is sent.
    if (pAisInfo->bAisAlarmCleared) {
      pAisInfo->bAisAlarmCleared = FALSE;
      return;
    }
    s_vClear(AIS_CPA_ALARM);
  }
}

void T_NAV_vSetNavUIError(LANGUAGE_TEXT pMessageText) {
  // A previous error still shown is taken down first. The exchange makes a later dismissal
  // callback and this path agree on one clear.
  if (s_bUIErrorActive.exchange(FALSE)) s_vClear(NAV_UI_ALARM);
  {
    // The error is not a note: a running note count-down must not take it
    // down.
    std::lock_guard<std::mutex> lock(s_noteMutex);
    s_nUINoteCountdown = 0;
  }
  const char* zText = s_zText(pMessageText);
  // The language-table text is sent by pointer, uncopied. The error is recorded even when no
  // mailbox was found.
  s_bSendUIMessage(zText, T_NAV_vUIErrorCancelled, false);
  s_bUIErrorActive.store(TRUE);
  std::lock_guard<std::mutex> lock(s_errorMutex);
  s_zLastError = zText;
  ++s_u32Errors;
}

void T_NAV_vClearNavUIError(void) {
  s_vClear(NAV_UI_ALARM);
  s_bUIErrorActive.store(FALSE);
}

void T_NAV_vSetNavUINote(LANGUAGE_TEXT pMessageText, const char* sParam, BOOLEAN bParamWyptName) {
  T_NAV_vSetNavUINoteWithTimeout(pMessageText, sParam, kNoteSeconds, bParamWyptName);
}

void T_NAV_vSetNavUINoteWithTimeout(LANGUAGE_TEXT pMessageText, const char* sParam, int nUINoteCountdown,
                                    BOOLEAN bParamWyptName) {
  char acNote[kNoteBytes + 1];
  s_vComposeNote(pMessageText, sParam, bParamWyptName, acNote);
  s_vShowNote(acNote, nUINoteCountdown, false);
}

void T_NAV_vTellSaveFailure(NAV_SAVE_RESULT eResult, LANGUAGE_TEXT pNotSaved, const char* sName,
                            BOOLEAN bParamWyptName) {
  // A full storage gets its own note, whatever pNotSaved says; sName fills the text's parameter in
  // either case.
  T_NAV_vSetNavUINote(eResult == NAV_SAVE_FULL ? Storage_Full_Not_Saved : pNotSaved, sName, bParamWyptName);
}

void T_NAV_ALARM_vSetNavUIRawNote(const char* pString) {
  T_NAV_ALARM_vSetNavUIRawNoteWithTimeout(pString, kNoteSeconds);
}

void T_NAV_ALARM_vSetNavUIRawNoteWithTimeout(const char* pString, int nUINoteCountdown) {
  char acNote[kNoteBytes + 1] = {};
  if (s_bWideText()) {
    // Wide raw texts are cut like composed ones, to at most 254 bytes with an even count. Narrow
    // ones are cut at 255 bytes, and the zeroed last byte ends them.
    std::memcpy(acNote, pString, std::min<U32>(U_WSTRING_u32w_strlen(pString, TRUE), kNoteBytes - 1) & ~1u);
  } else {
    std::strncpy(acNote, pString, kNoteBytes);
  }
  s_vShowNote(acNote, nUINoteCountdown, true);
}

void T_NAV_vOffCourseAlarmCancelled(void) { s_bOffCourseAlarmCleared.store(TRUE); }
void T_NAV_vDriftAlarmCancelled(void) { s_bDriftAlarmCleared.store(TRUE); }
// A dismissal runs the arrival handler at once, unless the timeout has already run it for this
// alarm.
void T_NAV_vPastWaypointAlarmCancelled(void) { s_vRunArrival(T_NAV_vPastWaypointAlarmCancelledComplete); }
void T_NAV_vArrivalAlarmCancelled(void) { s_vRunArrival(T_NAV_vArrivalAlarmCancelledComplete); }
// The flag falls only when the handler reports completion, which keeps a new past-waypoint or
// arrival alarm from being raised before then.
void T_NAV_vPastWaypointAlarmCancelledComplete(void) { s_bPastWaypointAlarmActive.store(FALSE); }
void T_NAV_vArrivalAlarmCancelledComplete(void) { s_bArrivalAlarmActive.store(FALSE); }
void T_NAV_vUIErrorCancelled(void) { s_bUIErrorActive.store(FALSE); }

void T_NAV_vUINoteCancelled(void) {
  std::lock_guard<std::mutex> lock(s_noteMutex);
  // Each note sent adds one to the count and each cancel removes one. The count-down stops only
  // when the last outstanding note is cancelled, so the cancel of a note replaced by a newer one
  // leaves the newer one's timer running.
  if (s_nUINoteCount > 0 && --s_nUINoteCount == 0) s_nUINoteCountdown = 0;
}

void T_NAV_vAisAlarmCancelled(void) {
  // A dismissal, or the replacement by another target's alarm, acknowledges
  // every target alarming now.
  L_MUTEX_Guard guard(RES_AIS_DATA);
  ais_DeviceInfo* p = nullptr;
  // Targets are visited from index 0 until the scan reports no more, with the AIS data lock held
  // throughout.
  for (S32 i = 0; T_NMEA_bScanAisPoints(i, &p); ++i) {
    if (p->bAisAlarmActive) p->bAisAlarmCleared = TRUE;
  }
}

const char* T_NAV_ALARM_pLastError(U32* pu32Count) {
  std::lock_guard<std::mutex> lock(s_errorMutex);
  if (pu32Count != nullptr) *pu32Count = s_u32Errors;
  return s_zLastError;
}

void T_NAV_ALARM_vClearForTest(void) {
  {
    std::lock_guard<std::mutex> lock(s_errorMutex);
    s_zLastError = nullptr;
    s_u32Errors = 0;
  }
  // Every route, arrival and error flag goes back to FALSE, as at program start.
  for (auto* p :
       {&s_bOffCourseAlarmActive, &s_bOffCourseAlarmCleared, &s_bDriftAlarmActive, &s_bDriftAlarmCleared,
        &s_bPastWaypointAlarmActive, &s_bArrivalAlarmActive, &s_bArrivalFunctionCalled, &s_bUIErrorActive}) {
    p->store(FALSE);
  }
  s_pArrivalFunction.store(nullptr);
  s_nTick = 0;
  s_nArrivalExpires = 0;
  std::lock_guard<std::mutex> lock(s_noteMutex);
  s_nUINoteCount = 0;
  s_nUINoteCountdown = 0;
  std::memset(s_sResult, 0, sizeof s_sResult);
}

// Flags are read one at a time without a common lock, so the snapshot can mix states across a
// concurrent change. The note fields alone are read together under the note lock.
T_NAV_ALARM_STATE T_NAV_ALARM_sState(void) {
  T_NAV_ALARM_STATE s{};
  s.bOffCourseActive = s_bOffCourseAlarmActive.load();
  s.bOffCourseCleared = s_bOffCourseAlarmCleared.load();
  s.bDriftActive = s_bDriftAlarmActive.load();
  s.bDriftCleared = s_bDriftAlarmCleared.load();
  s.bPastWaypointActive = s_bPastWaypointAlarmActive.load();
  s.bArrivalActive = s_bArrivalAlarmActive.load();
  s.bArrivalFunctionCalled = s_bArrivalFunctionCalled.load();
  s.bUIErrorActive = s_bUIErrorActive.load();
  std::lock_guard<std::mutex> lock(s_noteMutex);
  s.nUINoteCount = s_nUINoteCount;
  s.nUINoteCountdown = s_nUINoteCountdown;
  std::memcpy(s.sResult, s_sResult, sizeof s.sResult);
  return s;
}
