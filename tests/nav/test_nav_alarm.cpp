// The navigation alarms, errors and notes as the alarm task receives them:
// a test mailbox stands in for "TALR", and the tests run the cancel
// callbacks the alarm task would run.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "kernel/l_mutex.h"
#include "lang/lang.h"
#include "nav/t_nav_alarm_ais.h"
#include "nav_fixture.h"
#include "nmea/ais/ais_manager.h"
#include "nmea/t_nmea_ais.h"
#include "support/threads_check.h"

namespace test_nav_alarm {

SUPPORT_TESTS_START_THREADS();

using namespace navtest;

namespace {

const char* const s_apTrackSaved[NUMBER_OF_LANGUAGES] = {LANG_UNTRANSLATED("Track {XXX} Saved")};
const char* const s_apPlain[NUMBER_OF_LANGUAGES] = {LANG_UNTRANSLATED("Track cleared")};

// What an update sends, condensed: "+7" a raise of 7, "-7" a clear.
std::string Sent() {
  std::string s;
  for (const ALARM_REQ& r : AlarmMail()) {
    if (!s.empty()) s += ' ';
    s += (r.cmd == CMD_ID_SET_ALARM ? "+" : "-") + std::to_string(r.priority);
  }
  return s;
}

// The arrival handler as the route code behaves: it records the completion
// it was given and calls it at once unless told to hold it (a question
// still open).
std::atomic<int> s_nArrivals{0};
std::atomic<bool> s_bHoldCompletion{false};
std::atomic<T_NAV_COMPLETE_FUNCTION*> s_pfnHeld{nullptr};
void Arrival(T_NAV_COMPLETE_FUNCTION* pComplete) {
  ++s_nArrivals;
  if (s_bHoldCompletion) {
    s_pfnHeld = pComplete;
  } else {
    pComplete();
  }
}

class NavAlarm : public NavFixture {
 protected:
  void SetUp() override {
    NavFixture::SetUp();
    T_NAV_ALARM_vClearForTest();
    s_nArrivals = 0;
    s_bHoldCompletion = false;
  }
  static void Tick(BOOLEAN bOff, BOOLEAN bDrift, BOOLEAN bPast, BOOLEAN bArrive) {
    T_NAV_vUpdateAlarms(bOff, bDrift, bPast, bArrive, Arrival);
  }
};

// Off course and drift: raised when the condition comes, taken down when it
// goes, not raised again after a dismissal while it lasts; once it has
// gone, the next excursion raises it anew.
TEST_F(NavAlarm, OffCourseAndDriftRaiseClearAndDismissal) {
  struct Step {
    BOOLEAN bOff, bDrift;
    bool bDismissOff;  // the user dismisses the off-course alarm after the update
    const char* zSent;
  };
  const Step steps[] = {
      {TRUE, FALSE, false, "+7"},     {TRUE, FALSE, false, ""},    {FALSE, FALSE, false, "-7"},
      {TRUE, TRUE, true, "+7 +12"},   {TRUE, TRUE, false, ""},     {FALSE, TRUE, false, ""},
      {TRUE, FALSE, false, "+7 -12"}, {FALSE, FALSE, false, "-7"},
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    Tick(s.bOff, s.bDrift, FALSE, FALSE);
    EXPECT_EQ(Sent(), s.zSent);
    if (s.bDismissOff) T_NAV_vOffCourseAlarmCancelled();
  }
}

// The off-course request: its text and both bursts; the drift request the
// same bursts.
TEST_F(NavAlarm, RequestsOfTheFixedAlarms) {
  struct Case {
    ALARM_PRIORITY e;
    const char* zText;
    TONE_SEQUENCE initial;
    const TONE_BURST* pInitial;
    const TONE_BURST* pReminder;
    ALARM_CALLBACK* pfnCancel;
  };
  const Case cases[] = {
      {NAV_OFF_COURSE_ALARM, "Off Course Alarm", TONE_USE_CUSTOM, &OffCourseTone, &OffCourseReminderTone,
       T_NAV_vOffCourseAlarmCancelled},
      {NAV_PAST_WAYPOINT_ALARM, "Past Waypoint", TONE_GENERAL_ALERT, nullptr, nullptr,
       T_NAV_vPastWaypointAlarmCancelled},
      {NAV_ARRIVAL_ALARM, "Arrival Alarm", TONE_GENERAL_ALERT, nullptr, nullptr,
       T_NAV_vArrivalAlarmCancelled},
      {NAV_DRIFT_ALARM, "Drift Alarm", TONE_USE_CUSTOM, &OffCourseTone, &OffCourseReminderTone,
       T_NAV_vDriftAlarmCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zText);
    T_NAV_vSetAlarm(c.e, "ignored");
    const std::vector<ALARM_REQ> v = AlarmMail();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].priority, c.e);
    EXPECT_EQ(v[0].text, c.zText);
    EXPECT_EQ(v[0].initial, c.initial);
    EXPECT_EQ(v[0].pInitial, c.pInitial);
    EXPECT_EQ(v[0].pReminder, c.pReminder);
    EXPECT_EQ(v[0].pfnCancel, c.pfnCancel);
  }
  // Any other priority sends nothing.
  T_NAV_vSetAlarm(DEPTH_ALARM, "x");
  T_NAV_vSetAlarm(NAV_UI_ALARM, "x");
  EXPECT_TRUE(AlarmMail().empty());
  // The bursts: 150 on, 50 off, 400 on (150 off); the reminder 400/150,
  // 400/1500; every pulse 3600, 2600 or 1600 Hz by pitch.
  const TICKS aFirst[4] = {150, 50, 400, 150};
  const TICKS aReminder[4] = {400, 150, 400, 1500};
  for (U32 i = 0; i < 2; ++i) {
    EXPECT_EQ(OffCourseTone.tone[i].ticksToneDuration, aFirst[2 * i]);
    EXPECT_EQ(OffCourseTone.tone[i].ticksSpaceDuration, aFirst[2 * i + 1]);
    EXPECT_EQ(OffCourseReminderTone.tone[i].ticksToneDuration, aReminder[2 * i]);
    EXPECT_EQ(OffCourseReminderTone.tone[i].ticksSpaceDuration, aReminder[2 * i + 1]);
    EXPECT_EQ(OffCourseTone.tone[i].sFreq.fHigh, 3600.0f);
    EXPECT_EQ(OffCourseTone.tone[i].sFreq.fLow, 1600.0f);
  }
  EXPECT_EQ(OffCourseTone.u32NumPulses, 2u);
  EXPECT_EQ(OffCourseTone.s32RepeatCount, 1);
}

// One slot for passing and arriving: passing wins; the alarm stays 5
// updates and the arrival handler runs as it goes; dismissed earlier, the
// handler runs at the dismissal and no clear follows; until the handler
// reports completion no further alarm is raised.
TEST_F(NavAlarm, PastWaypointAndArrival) {
  Tick(FALSE, FALSE, TRUE, TRUE);
  EXPECT_EQ(Sent(), "+9") << "passing and arriving at once: passing";
  for (int i = 0; i < 4; ++i) Tick(FALSE, FALSE, TRUE, TRUE);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(s_nArrivals, 0);
  Tick(FALSE, FALSE, FALSE, FALSE);
  EXPECT_EQ(Sent(), "-9") << "taken down 5 s after it appeared";
  EXPECT_EQ(s_nArrivals, 1);

  // Dismissed after 2 s: the handler runs at once, nothing at 5 s.
  Tick(FALSE, FALSE, FALSE, TRUE);
  EXPECT_EQ(Sent(), "+10");
  Tick(FALSE, FALSE, FALSE, TRUE);
  T_NAV_vArrivalAlarmCancelled();
  EXPECT_EQ(s_nArrivals, 2);
  for (int i = 0; i < 6; ++i) Tick(FALSE, FALSE, FALSE, FALSE);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(s_nArrivals, 2);

  // A handler that has not reported completion (a question open) keeps the
  // slot: no second alarm, however long.
  s_bHoldCompletion = true;
  Tick(FALSE, FALSE, FALSE, TRUE);
  EXPECT_EQ(Sent(), "+10");
  for (int i = 0; i < 10; ++i) Tick(FALSE, FALSE, TRUE, TRUE);
  EXPECT_EQ(Sent(), "-10");
  EXPECT_EQ(s_nArrivals, 3);
  ASSERT_NE(s_pfnHeld.load(), nullptr);
  s_pfnHeld.load()();
  Tick(FALSE, FALSE, TRUE, FALSE);
  EXPECT_EQ(Sent(), "+9") << "completion reported: the next alarm comes";
}

// Without an arrival handler the alarm goes after 5 s but keeps its slot.
TEST_F(NavAlarm, ArrivalWithoutAHandler) {
  T_NAV_vUpdateAlarms(FALSE, FALSE, FALSE, TRUE, nullptr);
  for (int i = 0; i < 5; ++i) T_NAV_vUpdateAlarms(FALSE, FALSE, FALSE, TRUE, nullptr);
  EXPECT_EQ(Sent(), "+10 -10");
  for (int i = 0; i < 5; ++i) T_NAV_vUpdateAlarms(FALSE, FALSE, TRUE, TRUE, nullptr);
  EXPECT_EQ(Sent(), "");
  EXPECT_TRUE(T_NAV_ALARM_sState().bArrivalActive);
}

// Notes: the placeholder replaced (spaces kept), a text without one takes
// no parameter; a count-down of 2 goes at the second update; a dismissed
// note stops it; an error stops it too, so the error stays.
TEST_F(NavAlarm, NotesAndTheirCountDown) {
  struct Case {
    const char* const* pText;
    const char* zParam;
    const char* zShown;
  };
  const Case cases[] = {{s_apTrackSaved, "Trip 7", "Track Trip 7 Saved"},
                        {s_apTrackSaved, nullptr, "Track  Saved"},
                        {s_apPlain, "Trip 7", "Track cleared"}};
  for (const Case& c : cases) {
    T_NAV_vSetNavUINote(c.pText, c.zParam, FALSE);
    const std::vector<ALARM_REQ> v = AlarmMail();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].priority, NAV_UI_ALARM);
    EXPECT_EQ(v[0].text, c.zShown);
    EXPECT_EQ(v[0].pfnCancel, T_NAV_vUINoteCancelled);
    EXPECT_EQ(v[0].pInitial, nullptr);
    EXPECT_STREQ(T_NAV_ALARM_sState().sResult, c.zShown);
  }
  T_NAV_ALARM_vClearForTest();
  T_NAV_vSetNavUINoteWithTimeout(s_apPlain, nullptr, 2, FALSE);
  AlarmMail();
  Tick(FALSE, FALSE, FALSE, FALSE);
  EXPECT_EQ(Sent(), "");
  Tick(FALSE, FALSE, FALSE, FALSE);
  EXPECT_EQ(Sent(), "-13") << "the second update";

  T_NAV_vSetNavUINoteWithTimeout(s_apPlain, nullptr, 2, FALSE);
  AlarmMail();
  T_NAV_vUINoteCancelled();
  for (int i = 0; i < 4; ++i) Tick(FALSE, FALSE, FALSE, FALSE);
  EXPECT_EQ(Sent(), "") << "dismissed: nothing to take down";

  T_NAV_vSetNavUINote(s_apPlain, nullptr, FALSE);
  T_NAV_vSetNavUIError(GPS_Fix_Required);
  EXPECT_EQ(Sent(), "+13 +13");
  for (int i = 0; i < 8; ++i) Tick(FALSE, FALSE, FALSE, FALSE);
  EXPECT_EQ(Sent(), "") << "the note's count-down leaves the error up";
  EXPECT_TRUE(T_NAV_ALARM_sState().bUIErrorActive);
  T_NAV_vSetNavUIError(GPS_Fix_Required);
  EXPECT_EQ(Sent(), "-13 +13") << "a second error replaces the first";
  T_NAV_vUIErrorCancelled();
  EXPECT_FALSE(T_NAV_ALARM_sState().bUIErrorActive);
}

// A note is composed within 255 bytes whatever the parameter, narrow and
// wide; in a wide language a name as the store keeps it takes the place.
TEST_F(NavAlarm, NotesBoundedAndWide) {
  const std::string sLong(400, 'n');
  T_NAV_vSetNavUINote(s_apTrackSaved, sLong.c_str(), FALSE);
  std::vector<ALARM_REQ> v = AlarmMail();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].text.size(), 254u);
  EXPECT_EQ(v[0].text, ("Track " + sLong).substr(0, 254));

  PutU32(DBID_SLNG, 23);
  U_WSTRING_vUpdateCurrentLanguage();
  ASSERT_TRUE(U_WSTRING_bIsUnicodeLanguage());
  const char acName[] = {0, 'R', 0, 'o', 0, 'c', 0, 'k', 0, 0};
  T_NAV_vSetNavUINote(s_apTrackSaved, acName, TRUE);
  v = AlarmMail();
  ASSERT_EQ(v.size(), 1u);
  std::string sWide;
  for (char c : std::string("Track Rock Saved")) sWide += std::string{'\0', c};
  EXPECT_EQ(v[0].text, sWide);
  // Narrow parameters are widened.
  T_NAV_vSetNavUINote(s_apTrackSaved, "Rock", FALSE);
  EXPECT_EQ(AlarmMail().at(0).text, sWide);
  // A long wide parameter: whole characters within the bound.
  std::string sLongWide;
  for (int i = 0; i < 300; ++i) sLongWide += std::string{'\0', 'w'};
  sLongWide += std::string(2, '\0');
  T_NAV_vSetNavUINote(s_apTrackSaved, sLongWide.data(), TRUE);
  v = AlarmMail();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].text.size(), 254u);
  EXPECT_EQ(v[0].text.substr(0, 12), sWide.substr(0, 12));
}

// Without the alarm task's mailbox nothing is sent and the flags change as
// if it were; the raw note counts only what it sent.
TEST_F(NavAlarm, WithoutTheAlarmMailbox) {
  H_DATABASE_vDeleteEntry(DBID_TALR);
  Tick(TRUE, FALSE, FALSE, TRUE);
  T_NAV_vSetNavUIError(GPS_Fix_Required);
  T_NAV_vSetNavUINote(s_apPlain, nullptr, FALSE);
  const T_NAV_ALARM_STATE s = T_NAV_ALARM_sState();
  EXPECT_TRUE(s.bOffCourseActive);
  EXPECT_TRUE(s.bArrivalActive);
  EXPECT_TRUE(s.bUIErrorActive);
  EXPECT_EQ(s.nUINoteCount, 1);
  T_NAV_ALARM_vSetNavUIRawNote("raw");
  EXPECT_EQ(T_NAV_ALARM_sState().nUINoteCount, 1);
  EXPECT_TRUE(AlarmMail().empty());
}

// AIS: each target's text with its MMSI travels in its own request; a
// second target's alarm replaces the first, the replacement acknowledges
// both, so neither clears when it leaves and the alarm shown stays.
TEST_F(NavAlarm, AisTargetsShareTheOneAlarm) {
  L_MUTEX_Guard guard(RES_AIS_DATA);
  T_NMEA_vAisInitPool();
  for (ULONG mmsi : {366999001UL, 1073741823UL}) {
    aisTargetINFO info{};
    info.MMSI = mmsi;
    info.validTarget = TRUE;
    ais_InsertTarget(T_NMEA_pAisPool(), &info, 100);
  }
  ais_DeviceInfo* a = &T_NMEA_pAisPool()->TargetStruct[0];
  ais_DeviceInfo* b = &T_NMEA_pAisPool()->TargetStruct[1];
  T_NAV_vUpdateAisAlarm(TRUE, a);
  T_NAV_vUpdateAisAlarm(FALSE, b);
  // The pool's text changes before the alarm task reads the request.
  std::memset(a->sAlarmString, 'x', 10);
  std::vector<ALARM_REQ> v = AlarmMail();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].text, "AIS Alarm for <366999001>");
  EXPECT_EQ(v[0].pfnCancel, T_NAV_vAisAlarmCancelled);
  T_NAV_vUpdateAisAlarm(TRUE, a);
  T_NAV_vUpdateAisAlarm(TRUE, b);
  v = AlarmMail();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].text, "AIS Alarm for <1073741823>");
  // The alarm task replaces the first request: its callback runs.
  ASSERT_EQ(v[0].pfnCancel, T_NAV_vAisAlarmCancelled);
  v[0].pfnCancel();
  EXPECT_TRUE(a->bAisAlarmCleared);
  EXPECT_TRUE(b->bAisAlarmCleared);
  T_NAV_vUpdateAisAlarm(FALSE, a);
  T_NAV_vUpdateAisAlarm(FALSE, b);
  EXPECT_TRUE(AlarmMail().empty()) << "acknowledged: no clear";
  // Not acknowledged: leaving clears.
  T_NAV_vUpdateAisAlarm(TRUE, a);
  T_NAV_vUpdateAisAlarm(FALSE, a);
  EXPECT_EQ(Sent(), "+15 -15");
}

// The target's text field holds every language's text with the longest
// MMSI whole, narrow or wide.
TEST_F(NavAlarm, AisTextFitsInEveryLanguage) {
  L_MUTEX_Guard guard(RES_AIS_DATA);
  T_NMEA_vAisInitPool();
  aisTargetINFO info{};
  info.MMSI = 1073741823UL;
  info.validTarget = TRUE;
  ais_InsertTarget(T_NMEA_pAisPool(), &info, 100);
  ais_DeviceInfo* p = &T_NMEA_pAisPool()->TargetStruct[0];
  for (U32 nLang = 0; nLang < NUMBER_OF_LANGUAGES; ++nLang) {
    SCOPED_TRACE(nLang);
    PutU32(DBID_SLNG, nLang);
    U_WSTRING_vUpdateCurrentLanguage();
    p->bAisAlarmActive = FALSE;
    T_NAV_vUpdateAisAlarm(TRUE, p);
    const std::vector<ALARM_REQ> v = AlarmMail();
    ASSERT_EQ(v.size(), 1u);
    std::string sSuffix;
    for (char c : std::string(" <1073741823>")) {
      if (U_WSTRING_bIsUnicodeLanguage()) sSuffix += '\0';
      sSuffix += c;
    }
    ASSERT_GE(v[0].text.size(), sSuffix.size());
    EXPECT_EQ(v[0].text.substr(v[0].text.size() - sSuffix.size()), sSuffix) << "the MMSI whole";
    EXPECT_EQ(v[0].text.substr(0, v[0].text.size() - sSuffix.size()), TextBytes(Ais_Alarm[nLang]));
  }
}

// Notes and errors from several tasks while the update counts down.
TEST_F(NavAlarm, NotesFromSeveralThreads) {
  std::atomic<bool> bStop{false};
  std::thread menu([&] {
    for (int i = 0; i < 300; ++i) T_NAV_vSetNavUINoteWithTimeout(s_apTrackSaved, "x", 2, FALSE);
  });
  std::thread alarm([&] {
    while (!bStop) T_NAV_vUINoteCancelled();
  });
  for (int i = 0; i < 300; ++i) {
    Tick(FALSE, FALSE, FALSE, FALSE);
    if (i % 50 == 0) T_NAV_vSetNavUIError(GPS_Fix_Required);
  }
  menu.join();
  bStop = true;
  alarm.join();
  const T_NAV_ALARM_STATE s = T_NAV_ALARM_sState();
  EXPECT_GE(s.nUINoteCount, 0);
  EXPECT_LE(s.nUINoteCountdown, 2);
}

}  // namespace

}  // namespace test_nav_alarm
