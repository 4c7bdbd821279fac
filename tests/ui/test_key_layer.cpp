// The keypad driver and the key layer: records from the keypad FIFO become
// key flags (also when they arrive in parts, and with the device missing or
// gone), and the scans make press, release and repeat events with the
// timing each owner asked for, measured on a clock the test drives (also
// across the 32-bit tick's wrap).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/l_clock.h"
#include "kernel/l_utils.h"
#include "support/kernel_task.h"
#include "support/keys.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/dd_keyboard.h"
#include "ui/h_keyboard.h"

namespace test_key_layer {

SUPPORT_TESTS_START_THREADS();

namespace {

std::array<BOOLEAN, DKEY_NUM_KEYS> aFlags() {
  std::array<BOOLEAN, DKEY_NUM_KEYS> a{};
  DD_KEYBOARD_vGetState(a.data());
  return a;
}

// A fetched event.
struct EVENT {
  U32 u32At;  // ms since the test's start
  HKEY_ID key;
  KEY_STATE state;
  U32 u32Count;
  CURSOR_POSITION cursor;
  bool operator==(const EVENT&) const = default;
};

std::string sShow(const std::vector<EVENT>& events) {
  std::ostringstream os;
  for (const EVENT& e : events) {
    os << "{" << e.u32At << " ms, key " << e.key << ", state " << e.state << ", count " << e.u32Count
       << ", cursor " << e.cursor << "} ";
  }
  return os.str();
}

class KeyLayer : public SUPPORT_KernelTest {
 protected:
  void SetUp() override {
    SUPPORT_KernelTest::SetUp();
    DD_KEYBOARD_vAdvanceClock(0);  // the clock moves only when the test says so
  }

  // Starts the key layer and opens the FIFO's writing end.
  void vStart() {
    H_KEYBOARD_vInit();
    m_pPad = std::make_unique<SUPPORT_Keypad>(m_root.path());
    ASSERT_TRUE(m_pPad->bOpen());
  }

  // Presses or releases a key and waits until the driver shows it.
  void vSet(DKEY key, bool bDown) {
    ASSERT_TRUE(bDown ? m_pPad->bPress(key) : m_pPad->bRelease(key));
    ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return (aFlags()[key] != FALSE) == bDown; })) << "key " << key;
  }

  // Moves the clock to u32At (ms since the first scan) and scans once,
  // collecting the events handed out.
  void vScanAt(U32 u32At) {
    DD_KEYBOARD_vAdvanceClock(u32At - m_u32Now);
    m_u32Now = u32At;
    H_KEYBOARD_bProcessKeys();
    EVENT e{u32At, HKEY_POWER, KEY_UP, 0, CURSOR_UP};
    while (H_KEYBOARD_bFetchKeyEvent(&e.key, &e.state, &e.u32Count, &e.cursor)) m_events.push_back(e);
  }

  SUPPORT_ScratchRoot m_root;
  std::unique_ptr<SUPPORT_Keypad> m_pPad;
  U32 m_u32Now = 0;
  std::vector<EVENT> m_events;
};

// --- repeat timing ---------------------------------------------------------

struct TIMING_CASE {
  const char* zName;
  HKEY_ID key;
  DKEY driverKey;
  BOOLEAN bRepeat;
  BOOLEAN bAccelerate;
  HKEY_ID cursorContext;        // HKEY_VIEW: no menu open; HKEY_MENU: a menu open
  U32 u32ReleaseAfter;          // the key is released after the scan at this time
  std::vector<U32> skipScans;   // scans that do not happen (a late poll)
  std::vector<EVENT> expected;  // every event, in order
};

void PrintTo(const TIMING_CASE& c, std::ostream* os) { *os << c.zName; }

// Scans every 25 ms from 0 (the press is seen there) until 50 ms after the
// release.
const TIMING_CASE kTimingCases[] = {
    {"RepeatWithAcceleration",
     HKEY_MENU,
     DKEY_MENU,
     TRUE,
     TRUE,
     HKEY_VIEW,
     1000,
     {},
     {{0, HKEY_MENU, KEY_DOWN, 1, CURSOR_UP},
      {500, HKEY_MENU, KEY_DOWN, 2, CURSOR_UP},
      {625, HKEY_MENU, KEY_DOWN, 3, CURSOR_UP},
      {750, HKEY_MENU, KEY_DOWN, 4, CURSOR_UP},
      {875, HKEY_MENU, KEY_DOWN, 5, CURSOR_UP},
      {1000, HKEY_MENU, KEY_DOWN, 6, CURSOR_UP},
      {1025, HKEY_MENU, KEY_UP, 6, CURSOR_UP}}},
    {"RepeatWithoutAcceleration",
     HKEY_MENU,
     DKEY_MENU,
     TRUE,
     FALSE,
     HKEY_VIEW,
     1000,
     {},
     {{0, HKEY_MENU, KEY_DOWN, 1, CURSOR_UP},
      {500, HKEY_MENU, KEY_DOWN, 1, CURSOR_UP},
      {625, HKEY_MENU, KEY_DOWN, 1, CURSOR_UP},
      {750, HKEY_MENU, KEY_DOWN, 1, CURSOR_UP},
      {875, HKEY_MENU, KEY_DOWN, 1, CURSOR_UP},
      {1000, HKEY_MENU, KEY_DOWN, 1, CURSOR_UP},
      {1025, HKEY_MENU, KEY_UP, 1, CURSOR_UP}}},
    {"NoRepeatCarriesCountZero",
     HKEY_VIEW,
     DKEY_VIEW,
     FALSE,
     FALSE,
     HKEY_VIEW,
     1000,
     {},
     {{0, HKEY_VIEW, KEY_DOWN, 0, CURSOR_UP}, {1025, HKEY_VIEW, KEY_UP, 0, CURSOR_UP}}},
    {"CursorFirstRepeatWithNoMenuOpen",
     HKEY_CURSOR,
     DKEY_CURSOR_UP,
     TRUE,
     TRUE,
     HKEY_VIEW,
     450,
     {},
     {{0, HKEY_CURSOR, KEY_DOWN, 1, CURSOR_NORTH},
      {200, HKEY_CURSOR, KEY_DOWN, 2, CURSOR_NORTH},
      {325, HKEY_CURSOR, KEY_DOWN, 3, CURSOR_NORTH},
      {450, HKEY_CURSOR, KEY_DOWN, 4, CURSOR_NORTH},
      {475, HKEY_CURSOR, KEY_UP, 4, CURSOR_UP}}},
    {"CursorFirstRepeatWithAMenuOpen",
     HKEY_CURSOR,
     DKEY_CURSOR_LEFT,
     TRUE,
     TRUE,
     HKEY_MENU,
     525,
     {},
     {{0, HKEY_CURSOR, KEY_DOWN, 1, CURSOR_WEST},
      {400, HKEY_CURSOR, KEY_DOWN, 2, CURSOR_WEST},
      {525, HKEY_CURSOR, KEY_DOWN, 3, CURSOR_WEST},
      {550, HKEY_CURSOR, KEY_UP, 3, CURSOR_UP}}},
    // The polls at 650 to 725 do not come: the repeat due at 625 comes at
    // 750, late by a whole period, and the key goes on repeating.
    {"RepeatGoesOnAfterAPollAPeriodLate",
     HKEY_EXIT,
     DKEY_EXIT,
     TRUE,
     TRUE,
     HKEY_VIEW,
     1000,
     {625, 650, 675, 700, 725},
     {{0, HKEY_EXIT, KEY_DOWN, 1, CURSOR_UP},
      {500, HKEY_EXIT, KEY_DOWN, 2, CURSOR_UP},
      {750, HKEY_EXIT, KEY_DOWN, 3, CURSOR_UP},
      {775, HKEY_EXIT, KEY_DOWN, 4, CURSOR_UP},
      {875, HKEY_EXIT, KEY_DOWN, 5, CURSOR_UP},
      {1000, HKEY_EXIT, KEY_DOWN, 6, CURSOR_UP},
      {1025, HKEY_EXIT, KEY_UP, 6, CURSOR_UP}}},
};

class KeyTiming : public KeyLayer, public ::testing::WithParamInterface<std::tuple<TIMING_CASE, bool>> {
 protected:
  void SetUp() override {
    // The tick wraps 300 ms into the hold.
    if (std::get<1>(GetParam())) L_CLOCK_vSetTickOffset(0xFFFFFFFFull - 300 - L_CLOCK_qwGetTimeInMillis());
    KeyLayer::SetUp();
  }
};

TEST_P(KeyTiming, EventsFollowTheOwnersRepeatSettings) {
  const TIMING_CASE& c = std::get<0>(GetParam());
  vStart();
  H_KEYBOARD_vSetCursorKeyMode(c.cursorContext);
  H_KEYBOARD_vSetupKey(c.key, c.bRepeat, c.bAccelerate, c.key == HKEY_CURSOR ? CURSOR_4 : NOT_CURSOR_KEY);
  vSet(c.driverKey, true);
  for (U32 t = 0; t <= c.u32ReleaseAfter + 50; t += 25) {
    bool bSkipped = false;
    for (U32 s : c.skipScans) bSkipped = bSkipped || s == t;
    if (!bSkipped) vScanAt(t);
    if (t == c.u32ReleaseAfter) vSet(c.driverKey, false);
  }
  EXPECT_EQ(m_events, c.expected) << "got " << sShow(m_events);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyTiming,
                         ::testing::Combine(::testing::ValuesIn(kTimingCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).zName) +
                                  (std::get<1>(info.param) ? "AcrossTheTickWrap" : "");
                         });

// --- cursor directions and what makes no event ------------------------------

struct CURSOR_CASE {
  const char* zName;
  CURSOR_MODE mode;
  std::vector<DKEY> keys;  // pressed one after the other, a scan after each
  CURSOR_POSITION last;    // the direction of the last event
  size_t nEvents;          // events in all
};

const CURSOR_CASE kCursorCases[] = {
    {"FourWayUpAndRightIsIllegal", CURSOR_4, {DKEY_CURSOR_UP, DKEY_CURSOR_RIGHT}, CURSOR_ILLEGAL, 2},
    {"EightWayUpAndRightIsNorthEast", CURSOR_8, {DKEY_CURSOR_UP, DKEY_CURSOR_RIGHT}, CURSOR_NORTH_EAST, 2},
    {"FourWayUpAndDownIsIllegal", CURSOR_4, {DKEY_CURSOR_UP, DKEY_CURSOR_DOWN}, CURSOR_ILLEGAL, 2},
    {"EightWayUpAndDownIsIllegal", CURSOR_8, {DKEY_CURSOR_UP, DKEY_CURSOR_DOWN}, CURSOR_ILLEGAL, 2},
    {"EightWayDownAndLeftIsSouthWest", CURSOR_8, {DKEY_CURSOR_DOWN, DKEY_CURSOR_LEFT}, CURSOR_SOUTH_WEST, 2},
    // A third key stays illegal in four-way mode: no further event.
    {"FourWayThirdKeyStaysIllegal",
     CURSOR_4,
     {DKEY_CURSOR_DOWN, DKEY_CURSOR_RIGHT, DKEY_CURSOR_UP},
     CURSOR_ILLEGAL,
     2},
    {"ThreeKeysAreIllegal",
     CURSOR_8,
     {DKEY_CURSOR_UP, DKEY_CURSOR_LEFT, DKEY_CURSOR_DOWN},
     CURSOR_ILLEGAL,
     3},
    {"AllFourKeysAreIllegal",
     CURSOR_8,
     {DKEY_CURSOR_UP, DKEY_CURSOR_LEFT, DKEY_CURSOR_RIGHT, DKEY_CURSOR_DOWN},
     CURSOR_ILLEGAL,
     3},
};

void PrintTo(const CURSOR_CASE& c, std::ostream* os) { *os << c.zName; }

class CursorKeys : public KeyLayer, public ::testing::WithParamInterface<CURSOR_CASE> {};

TEST_P(CursorKeys, DirectionFollowsTheKeysAndTheMode) {
  const CURSOR_CASE& c = GetParam();
  vStart();
  H_KEYBOARD_vSetupKey(HKEY_CURSOR, FALSE, FALSE, c.mode);
  U32 t = 0;
  for (DKEY key : c.keys) {
    vSet(key, true);
    vScanAt(t += 25);
  }
  ASSERT_EQ(m_events.size(), c.nEvents) << sShow(m_events);
  for (const EVENT& e : m_events) {
    EXPECT_EQ(e.key, HKEY_CURSOR);
    EXPECT_EQ(e.state, KEY_DOWN);
  }
  EXPECT_EQ(m_events.back().cursor, c.last);
  for (DKEY key : c.keys) vSet(key, false);
  vScanAt(t += 25);
  EXPECT_EQ(m_events.back().state, KEY_UP);
  EXPECT_EQ(m_events.back().cursor, CURSOR_UP);
}

INSTANTIATE_TEST_SUITE_P(Table, CursorKeys, ::testing::ValuesIn(kCursorCases),
                         [](const auto& info) { return std::string(info.param.zName); });

TEST_F(KeyLayer, DirectionChangeWhileHeldKeepsTheRepeatGoing) {
  vStart();
  H_KEYBOARD_vSetupKey(HKEY_CURSOR, TRUE, TRUE, CURSOR_4);
  vSet(DKEY_CURSOR_UP, true);
  vScanAt(0);
  vSet(DKEY_CURSOR_UP, false);
  vSet(DKEY_CURSOR_RIGHT, true);  // up released, right pressed between two scans
  vScanAt(100);
  vScanAt(200);
  const std::vector<EVENT> expected = {{0, HKEY_CURSOR, KEY_DOWN, 1, CURSOR_NORTH},
                                       {100, HKEY_CURSOR, KEY_DOWN, 1, CURSOR_EAST},
                                       {200, HKEY_CURSOR, KEY_DOWN, 2, CURSOR_EAST}};
  EXPECT_EQ(m_events, expected) << sShow(m_events);
}

TEST_F(KeyLayer, PressAndReleaseBetweenTwoScansMakeNoEvent) {
  vStart();
  vScanAt(25);
  vSet(DKEY_MENU, true);
  vSet(DKEY_MENU, false);
  vScanAt(50);
  EXPECT_TRUE(m_events.empty()) << sShow(m_events);
}

TEST_F(KeyLayer, KeyHeldAtStartGivesOnlyItsRelease) {
  H_KEYBOARD_vInit();  // the reader is up; its first scan saw nothing yet
  m_pPad = std::make_unique<SUPPORT_Keypad>(m_root.path());
  vSet(DKEY_EXIT, true);
  vSet(DKEY_CURSOR_DOWN, true);
  // A second start does not start a second reader; its scan takes the held
  // keys as the state the unit started in.
  H_KEYBOARD_vInit();
  vScanAt(25);
  EXPECT_TRUE(m_events.empty()) << sShow(m_events);
  vSet(DKEY_EXIT, false);
  vSet(DKEY_CURSOR_DOWN, false);
  vScanAt(50);
  const std::vector<EVENT> expected = {{50, HKEY_EXIT, KEY_UP, 0, CURSOR_UP},
                                       {50, HKEY_CURSOR, KEY_UP, 0, CURSOR_UP}};
  EXPECT_EQ(m_events, expected) << sShow(m_events);
}

TEST_F(KeyLayer, EventsAreHandedOutPowerMenuExitViewCursorOnePerKey) {
  vStart();
  for (DKEY key : {DKEY_CURSOR_LEFT, DKEY_VIEW, DKEY_EXIT, DKEY_MENU, DKEY_POWER}) vSet(key, true);
  EXPECT_TRUE(H_KEYBOARD_bProcessKeys());
  EXPECT_FALSE(H_KEYBOARD_bProcessKeys());  // nothing new: no event
  std::vector<HKEY_ID> order;
  HKEY_ID key;
  KEY_STATE state;
  U32 u32Count;
  CURSOR_POSITION cursor;
  while (H_KEYBOARD_bFetchKeyEvent(&key, &state, &u32Count, &cursor)) order.push_back(key);
  EXPECT_EQ(order, (std::vector<HKEY_ID>{HKEY_POWER, HKEY_MENU, HKEY_EXIT, HKEY_VIEW, HKEY_CURSOR}));
  EXPECT_TRUE(H_KEYBOARD_bIsDown(HKEY_POWER));
  EXPECT_TRUE(H_KEYBOARD_bIsPowerPressed());
  // Only the latest state survives between fetches; a set-up drops it.
  vSet(DKEY_VIEW, false);
  H_KEYBOARD_bProcessKeys();
  H_KEYBOARD_vSetupKey(HKEY_VIEW, FALSE, FALSE, NOT_CURSOR_KEY);
  EXPECT_FALSE(H_KEYBOARD_bFetchKeyEvent(&key, &state, &u32Count, &cursor));
}

TEST_F(KeyLayer, KeysOutsideTheKeyLayerAreRecordedButMakeNoEvent) {
  vStart();
  vSet(DKEY_ZOOM_IN, true);
  vSet(DKEY_INFO, true);
  EXPECT_FALSE(H_KEYBOARD_bProcessKeys());
}

// --- the reading thread -----------------------------------------------------

// The records a fragment test sends: presses and releases with records the
// reader must pass over in between (a sync, a device repeat, an unknown
// code, a misc event), ending with INFO pressed as the sentinel.
std::vector<U8> bytesOfTheSequence() {
  std::vector<std::vector<U8>> records = {
      SUPPORT_keyRecord(DKEY_MENU, true),       SUPPORT_inputRecord(0, 0, 0),
      SUPPORT_keyRecord(DKEY_CURSOR_UP, true),  SUPPORT_inputRecord(1, dev_key_codes[DKEY_POWER], 2),
      SUPPORT_inputRecord(1, 999, 1),           SUPPORT_keyRecord(DKEY_MENU, false),
      SUPPORT_inputRecord(4, 4, 458792),        SUPPORT_keyRecord(DKEY_VIEW, true),
      SUPPORT_keyRecord(DKEY_CURSOR_UP, false), SUPPORT_keyRecord(DKEY_GOTO, true),
      SUPPORT_keyRecord(DKEY_INFO, true),
  };
  std::vector<U8> bytes;
  for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  return bytes;
}

const size_t kRecordSize = SUPPORT_keyRecord(DKEY_POWER, true).size();

class KeyReader : public KeyLayer, public ::testing::WithParamInterface<size_t> {};

// 0 stands for parts of random sizes.
TEST_P(KeyReader, RecordsWrittenInPiecesNeverMisalignTheReader) {
  vStart();
  const std::vector<U8> bytes = bytesOfTheSequence();
  std::mt19937 rng(18);
  for (size_t i = 0; i < bytes.size();) {
    size_t n = GetParam() != 0 ? GetParam() : std::uniform_int_distribution<size_t>(1, 40)(rng);
    n = std::min(n, bytes.size() - i);
    ASSERT_TRUE(m_pPad->bWrite(std::vector<U8>(bytes.begin() + i, bytes.begin() + i + n)));
    i += n;
  }
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return aFlags()[DKEY_INFO] != FALSE; }));
  std::array<BOOLEAN, DKEY_NUM_KEYS> expected{};
  expected[DKEY_VIEW] = expected[DKEY_GOTO] = expected[DKEY_INFO] = TRUE;
  EXPECT_EQ(aFlags(), expected);
}

INSTANTIATE_TEST_SUITE_P(Pieces, KeyReader, ::testing::Values(1, 3, 7, kRecordSize - 1, kRecordSize + 5, 0));

TEST_F(KeyLayer, AWriterClosingTheFifoDoesNotEndTheReader) {
  vStart();
  vSet(DKEY_POWER, true);
  m_pPad.reset();  // the only outside writer goes
  m_pPad = std::make_unique<SUPPORT_Keypad>(m_root.path());
  vSet(DKEY_POWER, false);
  vSet(DKEY_MENU, true);
  EXPECT_TRUE(DD_KEYBOARD_bReaderRunning());
}

TEST_F(KeyLayer, MissingDeviceLeavesEveryKeyReleased) {
  ASSERT_EQ(unlink(m_root.file(DD_KEYBOARD_DEVICE).c_str()), 0);
  H_KEYBOARD_vInit();
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return DD_KEYBOARD_bReaderRunning() == FALSE; }));
  EXPECT_EQ(aFlags(), (std::array<BOOLEAN, DKEY_NUM_KEYS>{}));
  EXPECT_FALSE(H_KEYBOARD_bProcessKeys());
}

TEST_F(KeyLayer, KeysDownWhenTheDeviceEndsAreReleased) {
  // A device that ends after POWER and a cursor key went down: without the
  // release a stuck POWER would power the unit off.
  const std::string sDevice = m_root.file(DD_KEYBOARD_DEVICE);
  ASSERT_EQ(unlink(sDevice.c_str()), 0);
  {
    std::ofstream f(sDevice, std::ios::binary);
    for (DKEY key : {DKEY_POWER, DKEY_CURSOR_LEFT}) {
      const std::vector<U8> r = SUPPORT_keyRecord(key, true);
      f.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
    }
  }
  H_KEYBOARD_vInit();
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return DD_KEYBOARD_bReaderRunning() == FALSE; }));
  EXPECT_EQ(aFlags(), (std::array<BOOLEAN, DKEY_NUM_KEYS>{}));
  EXPECT_FALSE(H_KEYBOARD_bIsPowerPressed());
}

// --- the fake key -----------------------------------------------------------

TEST_F(KeyLayer, FakeKeyGoesDown100AndUp250MillisecondsOverAndOver) {
  opt_fakekey = DKEY_MENU;
  // Sample every millisecond for 2 s and measure the spans between flips.
  std::vector<std::pair<bool, U32>> spans;  // (pressed, length)
  bool bLast = aFlags()[DKEY_MENU] != FALSE;
  U32 u32Since = 0;
  for (U32 t = 1; t <= 2000; ++t) {
    DD_KEYBOARD_vAdvanceClock(1);
    const bool bNow = aFlags()[DKEY_MENU] != FALSE;
    if (bNow != bLast) {
      if (u32Since != 0) spans.emplace_back(bLast, t - u32Since);
      u32Since = t;
      bLast = bNow;
    }
  }
  ASSERT_GE(spans.size(), 8u);
  for (const auto& [bPressed, u32Length] : spans) {
    // A flip comes at the first reading past its time.
    EXPECT_EQ(u32Length, bPressed ? 101u : 251u) << (bPressed ? "pressed" : "released");
  }
}

TEST_F(KeyLayer, FakeKeyOutsideThe13KeysPressesNothing) {
  for (U32 u32Value : {13u, 100u, 0xFFFFFFFFu}) {
    opt_fakekey = u32Value;
    for (int i = 0; i < 10; ++i) {
      DD_KEYBOARD_vAdvanceClock(100);
      EXPECT_EQ(aFlags(), (std::array<BOOLEAN, DKEY_NUM_KEYS>{})) << u32Value;
    }
  }
}

}  // namespace

}  // namespace test_key_layer
