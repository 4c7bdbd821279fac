// The keyboard task as a real kernel task, keys pressed through the keypad
// FIFO: which registration owns a key and gets its events, the clicks for
// unowned presses, the key layer following the head of each list, the POWER
// key's count-down and the power-off, the shutdown requests, and the return
// to factory defaults sent to every task.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "graphics/g_fonts.h"
#include "support/child_process.h"
#include "support/keys.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/dd_keyboard.h"
#include "ui/h_keyboard.h"
#include "ui/layer_id.h"
#include "ui/t_keyboard.h"
#include "ui/t_view.h"
#include "ui/u_dialog.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"
#include "ui_env.h"

namespace test_keyboard_task {

SUPPORT_TESTS_START_THREADS();

namespace {

constexpr TICKS kWaitMs = 10000;
constexpr SEMA kAck = SEMA_VORREL_FIRST_RX;  // a semaphore of a task that never runs here

// Mailboxes that stand in for key owners (their tasks never run here).
constexpr MBOX kA = M_VIEWKEY;
constexpr MBOX kB = M_MENU;
constexpr MBOX kSentinel = M_NAV;

// What an owner received.
struct KEY {
  U32 key;
  KEY_STATE state;
  U32 count;
  CURSOR_POSITION cursor;
  U32 flag;
  bool operator==(const KEY&) const = default;
};

std::string sShow(const KEY& k) {
  return "{key " + std::to_string(k.key) + ", state " + std::to_string(k.state) + ", count " +
         std::to_string(k.count) + ", cursor " + std::to_string(k.cursor) + ", flag " +
         std::to_string(k.flag) + "}";
}

SEMA semaOf(MBOX m) {
  switch (m) {
    case M_VIEWKEY:
      return SEMA_MBOX_VIEWKEY;
    case M_MENU:
      return SEMA_MBOX_MENU;
    case M_NAV:
      return SEMA_MBOX_NAV;
    case M_VIEW:
      return SEMA_MBOX_VIEW;
    default:
      return 0;
  }
}

// The next mail of the mailbox, or none within the time.
GENERIC_MESSAGE* pNextMail(MBOX m, TICKS ms = kWaitMs) {
  for (;;) {
    if (MSGHEADER* p = L_MBOX_Receive(m)) return reinterpret_cast<GENERIC_MESSAGE*>(p);
    if (L_SEMA_WaitTicks(semaOf(m), ms) != lsSUCCESS) return nullptr;
  }
}

// The next key event of the mailbox; key 0 when none came.
KEY nextKey(MBOX m) {
  GENERIC_MESSAGE* p = pNextMail(m);
  if (p == nullptr) return KEY{};
  EXPECT_EQ(p->Cmd, CMD_ID_KEY_CHANGE);
  const auto* k = reinterpret_cast<const MSG_KEY_CHANGE*>(p);
  const KEY got{k->key, k->state, k->count, k->cursor, k->flag};
  H_MEMORY_vDumpMail(&p->msghdr);
  return got;
}

// The commands of every mail waiting in the mailbox, which are disposed of.
std::vector<CMD_ID> drain(MBOX m) {
  std::vector<CMD_ID> cmds;
  while (MSGHEADER* p = L_MBOX_Receive(m)) {
    cmds.push_back(reinterpret_cast<GENERIC_MESSAGE*>(p)->Cmd);
    H_MEMORY_vDumpMail(p);
  }
  return cmds;
}

// The addresses of the lowest free message blocks of a size. Blocks are
// taken lowest first, so a block that something kept (a leak) changes them.
std::vector<void*> lowestFreeBlocks(U32 u32Size) {
  std::vector<void*> blocks;
  for (int i = 0; i < 16; ++i) blocks.push_back(H_MEMORY_pvMalloc(u32Size));
  for (void* p : blocks) H_MEMORY_vFree(p);
  return blocks;
}

class KeyboardTask : public ::testing::Test {
 protected:
  void SetUp() override { vSetUpUnit(); }

  // The kernel, database and stand-ins (in a child process, inside it: the
  // kernel's threads do not cross a fork). The kernel runs on the test
  // clock, turned on before any thread: the polls, the tasks' time-outs and
  // the waits below take the same steps whatever the machine's load, and
  // the key clock moves only when a test moves it.
  void vSetUpUnit() {
    L_TCLOCK_vStart();
    UIENV_vSetLanguage(0);  // the database, the fonts
    for (MBOX m : {MBOX(M_KEYB), kA, kB, kSentinel, MBOX(M_VIEW)}) {
      L_MBOX_DefineSema(m, m == M_KEYB ? SEMA_MBOX_KEYB : semaOf(m));
    }
    // A stand-in view task: its mailbox collects the layer requests.
    H_DATABASE_bUpdateEverythingU32(DBID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    DD_KEYBOARD_vAdvanceClock(0);  // the key clock moves only when a test moves it
  }

  void vStart() {
    ASSERT_EQ(L_TASK_Start(KBDTASK), lsSUCCESS);
    ASSERT_TRUE(SUPPORT_bWaitUntil([] {
      U32 u = 0;
      return H_DATABASE_bFetchU32(DBID_TKBD, &u, nullptr, nullptr) == TRUE;
    }));
    m_pPad = std::make_unique<SUPPORT_Keypad>(m_root.path());
    ASSERT_TRUE(m_pPad->bOpen());
    // The task serves its mailbox once its start is over: a key pressed
    // before the key layer's first scan would count as held at the start.
    vSettled();
  }

  // Every request mailed to the task before has been handled.
  static void vSettled() {
    GENERIC_MESSAGE msg{};
    msg.Cmd = CMD_ID_INVALID_ID;
    ASSERT_EQ(L_MBOX_SendWaitTicks(M_KEYB, &msg.msghdr, NORMAL_PRIORITY, kAck, kWaitMs), lsSUCCESS);
  }

  static void vRegister(MBOX m, U32 keys, KEY_STATE state, KEY_USAGE usage, BOOLEAN bRepeat = FALSE,
                        BOOLEAN bAccelerate = FALSE, CURSOR_MODE mode = CURSOR_4) {
    ASSERT_TRUE(U_KEYBOARD_bRegisterKeys(m, keys, state, bRepeat, bAccelerate, mode, usage));
    vSettled();
  }
  static void vUnregister(MBOX m, U32 keys) {
    ASSERT_TRUE(U_KEYBOARD_bUnregisterKeys(m, keys));
    vSettled();
  }

  // Presses or releases the key and waits until the driver shows it.
  void vKey(DKEY key, bool bDown) {
    ASSERT_TRUE(bDown ? m_pPad->bPress(key) : m_pPad->bRelease(key));
    ASSERT_TRUE(SUPPORT_bWaitUntil([&] {
      std::array<BOOLEAN, DKEY_NUM_KEYS> a{};
      DD_KEYBOARD_vGetState(a.data());
      return (a[key] != FALSE) == bDown;
    }));
  }

  // Every event of a poll that saw all the keys set before has been mailed
  // once the sentinel's CURSOR press arrives (CURSOR comes last in a poll).
  // The same for the sentinel's release: no later key change can fall into
  // one poll with an earlier one.
  // A cursor release polled after the sentinel registered reaches it first.
  void vSentinel() {
    vRegister(kSentinel, KEY_CURSOR, KEY_CHANGE, REGISTER_DIAGNOSTIC);
    vKey(DKEY_CURSOR_UP, true);
    KEY got = nextKey(kSentinel);
    if (got.state == KEY_UP && got.cursor == CURSOR_UP) got = nextKey(kSentinel);
    EXPECT_EQ(got, (KEY{KEY_CURSOR, KEY_DOWN, 0, CURSOR_NORTH, 0}));
    vKey(DKEY_CURSOR_UP, false);
    EXPECT_EQ(nextKey(kSentinel).state, KEY_UP);
    vUnregister(kSentinel, KEY_CURSOR);
  }

  SUPPORT_ScratchRoot m_root;
  std::unique_ptr<SUPPORT_Keypad> m_pPad;
};

// --- ownership -----------------------------------------------------------------

// One step of an ownership case.
struct STEP {
  enum { REG, UNREG, PRESS, RELEASE, GETS, BAD_CLICK, POLLED } what;
  MBOX mbox;        // REG, UNREG, GETS
  U32 keys;         // REG, UNREG: the mask; GETS: the key bit
  KEY_STATE state;  // REG: wanted edges; GETS: the edge
  KEY_USAGE usage;  // REG
  DKEY key;         // PRESS, RELEASE
};

STEP Reg(MBOX m, U32 keys, KEY_STATE s, KEY_USAGE u) { return {STEP::REG, m, keys, s, u, DKEY_POWER}; }
STEP Unreg(MBOX m, U32 keys) { return {STEP::UNREG, m, keys, KEY_UP, REGISTER_BASIC, DKEY_POWER}; }
STEP Press(DKEY k) { return {STEP::PRESS, 0, 0, KEY_UP, REGISTER_BASIC, k}; }
STEP Release(DKEY k) { return {STEP::RELEASE, 0, 0, KEY_UP, REGISTER_BASIC, k}; }
STEP Gets(MBOX m, U32 key, KEY_STATE s) { return {STEP::GETS, m, key, s, REGISTER_BASIC, DKEY_POWER}; }
STEP BadClick() { return {STEP::BAD_CLICK, 0, 0, KEY_UP, REGISTER_BASIC, DKEY_POWER}; }
// A poll has seen every key change before (for an edge nobody receives).
STEP Polled() { return {STEP::POLLED, 0, 0, KEY_UP, REGISTER_BASIC, DKEY_POWER}; }

struct OWNERSHIP_CASE {
  const char* zName;
  std::vector<STEP> steps;
};

void PrintTo(const OWNERSHIP_CASE& c, std::ostream* os) { *os << c.zName; }

// After the steps, every owner's mailbox is empty and no further bad click
// came (the sentinel makes sure every event before has been mailed).
const OWNERSHIP_CASE kOwnership[] = {
    {"HigherRankOwnsUntilItGives",
     {Reg(kA, KEY_MENU, KEY_CHANGE, REGISTER_MENU), Reg(kB, KEY_MENU, KEY_CHANGE, REGISTER_DIALOG_BOX),
      Press(DKEY_MENU), Gets(kB, KEY_MENU, KEY_DOWN), Release(DKEY_MENU), Gets(kB, KEY_MENU, KEY_UP),
      Unreg(kB, KEY_MENU), Press(DKEY_MENU), Gets(kA, KEY_MENU, KEY_DOWN), Release(DKEY_MENU),
      Gets(kA, KEY_MENU, KEY_UP)}},
    {"LaterOfEqualRanksOwns",
     {Reg(kA, KEY_VIEW, KEY_CHANGE, REGISTER_VIEW), Reg(kB, KEY_VIEW, KEY_CHANGE, REGISTER_VIEW),
      Press(DKEY_VIEW), Gets(kB, KEY_VIEW, KEY_DOWN), Release(DKEY_VIEW), Gets(kB, KEY_VIEW, KEY_UP)}},
    {"LowerRankRegisteredLaterDoesNotOwn",
     {Reg(kB, KEY_EXIT, KEY_CHANGE, REGISTER_ALARM), Reg(kA, KEY_EXIT, KEY_CHANGE, REGISTER_BASIC),
      Press(DKEY_EXIT), Gets(kB, KEY_EXIT, KEY_DOWN), Release(DKEY_EXIT), Gets(kB, KEY_EXIT, KEY_UP)}},
    {"UnwantedEdgeIsDroppedNotPassedOn",
     {Reg(kA, KEY_EXIT, KEY_CHANGE, REGISTER_BASIC), Reg(kB, KEY_EXIT, KEY_DOWN, REGISTER_DIALOG_BOX),
      Press(DKEY_EXIT), Gets(kB, KEY_EXIT, KEY_DOWN), Release(DKEY_EXIT), Polled(), Press(DKEY_EXIT),
      Gets(kB, KEY_EXIT, KEY_DOWN), Release(DKEY_EXIT)}},
    {"AllButCursorTakesViewMenuExitButNotPower",
     {Reg(kA, 0xFFEF, KEY_DOWN, REGISTER_EXCLUSIVE), Press(DKEY_POWER), BadClick(), Release(DKEY_POWER),
      Press(DKEY_VIEW), Gets(kA, KEY_VIEW, KEY_DOWN), Release(DKEY_VIEW), Press(DKEY_MENU),
      Gets(kA, KEY_MENU, KEY_DOWN), Release(DKEY_MENU), Press(DKEY_EXIT), Gets(kA, KEY_EXIT, KEY_DOWN),
      Release(DKEY_EXIT), Press(DKEY_CURSOR_LEFT), BadClick(), Release(DKEY_CURSOR_LEFT)}},
    {"PowerAloneTakesPower",
     {Reg(kA, KEY_POWER, KEY_CHANGE, REGISTER_CONTRAST), Press(DKEY_POWER), Gets(kA, KEY_POWER, KEY_DOWN),
      Release(DKEY_POWER), Gets(kA, KEY_POWER, KEY_UP)}},
    {"UnregisteringAllKeysRemovesOneOfTwoRegistrations",
     {Reg(kA, KEY_MENU, KEY_CHANGE, REGISTER_MENU), Reg(kA, KEY_MENU, KEY_CHANGE, REGISTER_MENU),
      Unreg(kA, 0x1F), Press(DKEY_MENU), Gets(kA, KEY_MENU, KEY_DOWN), Release(DKEY_MENU),
      Gets(kA, KEY_MENU, KEY_UP), Unreg(kA, 0x1F), Press(DKEY_MENU), BadClick(), Release(DKEY_MENU)}},
    {"UnregisteringAnotherMailboxLeavesTheOwner",
     {Reg(kA, KEY_VIEW, KEY_UP, REGISTER_BASIC), Unreg(kB, KEY_VIEW), Press(DKEY_VIEW), Polled(),
      Release(DKEY_VIEW), Gets(kA, KEY_VIEW, KEY_UP)}},
    {"UnownedPressClicksBadAndItsReleaseIsSilent", {Press(DKEY_MENU), BadClick(), Release(DKEY_MENU)}},
};

class KeyOwnership : public KeyboardTask, public ::testing::WithParamInterface<OWNERSHIP_CASE> {};

TEST_P(KeyOwnership, EventsGoToTheHeadOfTheKeysList) {
  vStart();
  L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
  int nStep = 0;
  for (const STEP& s : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(nStep++));
    switch (s.what) {
      case STEP::REG:
        vRegister(s.mbox, s.keys, s.state, s.usage);
        break;
      case STEP::UNREG:
        vUnregister(s.mbox, s.keys);
        break;
      case STEP::PRESS:
      case STEP::RELEASE:
        vKey(s.key, s.what == STEP::PRESS);
        break;
      case STEP::GETS: {
        const KEY got = nextKey(s.mbox);
        EXPECT_EQ(got.key, s.keys) << sShow(got);
        EXPECT_EQ(got.state, s.state) << sShow(got);
        break;
      }
      case STEP::BAD_CLICK:
        EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, kWaitMs), lsSUCCESS);
        break;
      case STEP::POLLED:
        vSentinel();
        break;
    }
  }
  vSentinel();
  EXPECT_TRUE(drain(kA).empty());
  EXPECT_TRUE(drain(kB).empty());
  EXPECT_NE(L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0), lsSUCCESS) << "a click nobody asked for";
}

INSTANTIATE_TEST_SUITE_P(Table, KeyOwnership, ::testing::ValuesIn(kOwnership),
                         [](const auto& info) { return std::string(info.param.zName); });

TEST_F(KeyboardTask, EventCarriesTheRegistrationsFlagDirectionAndCount) {
  vStart();
  auto* pReq = static_cast<MSG_REGISTER_FOR_KEYS*>(H_MEMORY_pvCalloc(1, sizeof(MSG_REGISTER_FOR_KEYS)));
  pReq->header.Cmd = CMD_ID_REGISTER_FOR_KEYS;
  pReq->keys = KEY_CURSOR;
  pReq->flag = 0x5A;
  pReq->mailbox = kA;
  pReq->state = KEY_CHANGE;
  pReq->usage = REGISTER_MENU;
  pReq->cursor_mode = CURSOR_8;
  pReq->repeat = TRUE;
  ASSERT_EQ(L_MBOX_Send(M_KEYB, &pReq->header.msghdr, NORMAL_PRIORITY, 0), lsSUCCESS);
  vSettled();
  vKey(DKEY_CURSOR_RIGHT, true);
  EXPECT_EQ(nextKey(kA), (KEY{KEY_CURSOR, KEY_DOWN, 1, CURSOR_EAST, 0x5A}));
  vKey(DKEY_CURSOR_DOWN, true);
  EXPECT_EQ(nextKey(kA), (KEY{KEY_CURSOR, KEY_DOWN, 1, CURSOR_SOUTH_EAST, 0x5A}));
  DD_KEYBOARD_vAdvanceClock(H_KEYBOARD_CURSOR_FIRST_REPEAT_MS);
  EXPECT_EQ(nextKey(kA), (KEY{KEY_CURSOR, KEY_DOWN, 1, CURSOR_SOUTH_EAST, 0x5A}));  // repeat, no acceleration
}

TEST_F(KeyboardTask, KeyLayerFollowsTheHeadOfEachList) {
  vStart();
  // A hold of MENU repeats, with the count growing, for kA.
  auto vHoldRepeats = [&] {
    vKey(DKEY_MENU, true);
    EXPECT_EQ(nextKey(kA).count, 1u);
    DD_KEYBOARD_vAdvanceClock(H_KEYBOARD_FIRST_REPEAT_MS);
    EXPECT_EQ(nextKey(kA).count, 2u);
    vKey(DKEY_MENU, false);
    EXPECT_EQ(nextKey(kA).state, KEY_UP);
  };
  // The head repeats with acceleration.
  vRegister(kA, KEY_MENU, KEY_CHANGE, REGISTER_MENU, TRUE, TRUE);
  vHoldRepeats();
  // A new head without repeat: count 0 and no repeat.
  vRegister(kB, KEY_MENU, KEY_CHANGE, REGISTER_DIALOG_BOX);
  vKey(DKEY_MENU, true);
  EXPECT_EQ(nextKey(kB), (KEY{KEY_MENU, KEY_DOWN, 0, CURSOR_UP, 0}));
  DD_KEYBOARD_vAdvanceClock(H_KEYBOARD_FIRST_REPEAT_MS);
  vKey(DKEY_MENU, false);
  EXPECT_EQ(nextKey(kB), (KEY{KEY_MENU, KEY_UP, 0, CURSOR_UP, 0}));
  // The old head again: repeating again.
  vUnregister(kB, KEY_MENU);
  vHoldRepeats();
  // The cursor mode is the head's: four-way makes up and right illegal.
  vRegister(kA, KEY_CURSOR, KEY_DOWN, REGISTER_MENU, FALSE, FALSE, CURSOR_4);
  vKey(DKEY_CURSOR_UP, true);
  EXPECT_EQ(nextKey(kA).cursor, CURSOR_NORTH);
  vKey(DKEY_CURSOR_RIGHT, true);
  EXPECT_EQ(nextKey(kA).cursor, CURSOR_ILLEGAL);
  // Both released in one write: a scan between two releases would see the
  // cursor turn east, a new direction mailed to kA.
  std::vector<U8> both = SUPPORT_keyRecord(DKEY_CURSOR_UP, false);
  const std::vector<U8> right = SUPPORT_keyRecord(DKEY_CURSOR_RIGHT, false);
  both.insert(both.end(), right.begin(), right.end());
  ASSERT_TRUE(m_pPad->bWrite(both));
  ASSERT_TRUE(SUPPORT_bWaitUntil([] {
    std::array<BOOLEAN, DKEY_NUM_KEYS> a{};
    DD_KEYBOARD_vGetState(a.data());
    return a[DKEY_CURSOR_UP] == FALSE && a[DKEY_CURSOR_RIGHT] == FALSE;
  }));
  vRegister(kB, KEY_CURSOR, KEY_DOWN, REGISTER_DIALOG_BOX, FALSE, FALSE, CURSOR_8);
  vKey(DKEY_CURSOR_UP, true);
  EXPECT_EQ(nextKey(kB).cursor, CURSOR_NORTH);
  vKey(DKEY_CURSOR_RIGHT, true);
  EXPECT_EQ(nextKey(kB).cursor, CURSOR_NORTH_EAST);
  EXPECT_TRUE(drain(kA).empty());
}

TEST_F(KeyboardTask, EventTheOwnersMailboxRefusesIsFreed) {
  vStart();
  constexpr MBOX kNoSuchMailbox = 99;
  vRegister(kNoSuchMailbox, KEY_MENU, KEY_CHANGE, REGISTER_MENU);
  vRegister(kA, KEY_CURSOR, KEY_CHANGE, REGISTER_MENU);
  const std::vector<void*> before = lowestFreeBlocks(sizeof(MSG_KEY_CHANGE));
  // MENU down before CURSOR: the poll that mails CURSOR's press has handled
  // MENU's; the same for the releases.
  vKey(DKEY_MENU, true);
  vKey(DKEY_CURSOR_LEFT, true);
  EXPECT_EQ(nextKey(kA).state, KEY_DOWN);
  vKey(DKEY_MENU, false);
  vKey(DKEY_CURSOR_LEFT, false);
  EXPECT_EQ(nextKey(kA).state, KEY_UP);
  EXPECT_EQ(lowestFreeBlocks(sizeof(MSG_KEY_CHANGE)), before);
}

// --- the POWER key's count-down -------------------------------------------------

// What the count-down layer draws, against the dialog of the expected text.
void vExpectCountDown(const char* zExpected) {
  UiCanvas got(800, 480), expected(800, 480);
  T_KEYBOARD_vDrawShutdownMessage(&got.bmp, nullptr);
  U_DIALOG_vDrawDialog(&expected.bmp, zExpected, myriad_pro_bold_size17_font_def_ptr, nullptr, nullptr,
                       JUSTIFICATION_CENTER, JUSTIFICATION_CENTER);
  EXPECT_GT(expected.Inked(), 0);
  EXPECT_TRUE(got.SameAs(expected)) << "not \"" << zExpected << "\"";
}

// The next layer request of the stand-in view task.
GENERIC_MESSAGE* pNextLayerRequest() { return pNextMail(M_VIEW); }

TEST_F(KeyboardTask, PowerHeldCountsDownAndItsReleaseRemovesTheCountDown) {
  vStart();
  for (int nHold = 0; nHold < 2; ++nHold) {
    SCOPED_TRACE(nHold == 0 ? "first hold" : "second hold");
    vKey(DKEY_POWER, true);
    EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, kWaitMs), lsSUCCESS);  // nobody owns POWER here
    // The poll that took the press has ended (it sets the phase back to 0
    // for this hold) before the clock moves.
    vSentinel();
    // Each step of the count-down asks for a redraw once its text is set,
    // the first after its layer's registration: the step's own request
    // tells the test that the poll is done with it. An earlier request (the
    // last hold's release) must not stand in for it.
    L_SEMA_SetPending(SEMA_VIEW_UPDATE);
    DD_KEYBOARD_vAdvanceClock(T_KEYBOARD_POWER_PHASE_MS);
    GENERIC_MESSAGE* p = pNextLayerRequest();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Cmd, CMD_ID_REGISTER_LAYER);
    const auto* pReg = reinterpret_cast<const MSG_REGISTER_LAYER*>(p);
    EXPECT_EQ(pReg->layer, SHUTDOWN_LAYER);
    EXPECT_EQ(pReg->where_used, USED_BY_ALL);
    EXPECT_EQ(pReg->pDrawFunction, &T_KEYBOARD_vDrawShutdownMessage);
    H_MEMORY_vDumpMail(&p->msghdr);
    ASSERT_EQ(L_SEMA_WaitTicks(SEMA_VIEW_UPDATE, kWaitMs), lsSUCCESS);
    vExpectCountDown("Shutdown in 2 seconds");
    DD_KEYBOARD_vAdvanceClock(T_KEYBOARD_POWER_PHASE_MS);
    ASSERT_EQ(L_SEMA_WaitTicks(SEMA_VIEW_UPDATE, kWaitMs), lsSUCCESS);
    vExpectCountDown("Shutdown in 1 seconds");
    DD_KEYBOARD_vAdvanceClock(T_KEYBOARD_POWER_PHASE_MS / 2);  // 2.5 s
    vKey(DKEY_POWER, false);
    p = pNextLayerRequest();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Cmd, CMD_ID_UNREGISTER_LAYER);
    EXPECT_EQ(reinterpret_cast<const MSG_UNREGISTER_LAYER*>(p)->layer, SHUTDOWN_LAYER);
    H_MEMORY_vDumpMail(&p->msghdr);
    EXPECT_TRUE(drain(M_VIEW).empty());
  }
}

TEST(KeyboardCountDownText, PlaceHolderTakesTheDigitWithinTheBuffer) {
  struct ROW {
    const char* zName;
    int nLanguage;
    std::string sTemplate;  // narrow; widened for a wide language
    char cDigit;
    std::string sExpected;  // narrow; widened for a wide language
  };
  const std::string sLong(150, 'x');
  const ROW rows[] = {
      {"Narrow", 0, "Shutdown in {#} seconds", '2', "Shutdown in 2 seconds"},
      {"NarrowDigitFirst", 0, "{#} s", '1', "1 s"},
      {"NarrowWithoutPlaceHolder", 0, "Power off", '2', "Power off"},
      {"NarrowUnclosedPlaceHolderEndsAtTheDigit", 0, "Off in {# s", '2', "Off in 2"},
      {"NarrowTooLongBeforeThePlaceHolder", 0, sLong + "{#}", '2', sLong.substr(0, 98)},
      {"NarrowTooLongAfterThePlaceHolder", 0, "in {#}" + sLong, '2', ("in 2" + sLong).substr(0, 98)},
      {"Wide", 22, "Shutdown in {#} seconds", '1', "Shutdown in 1 seconds"},
      {"WideTooLong", 22, sLong + "{#}", '2', sLong.substr(0, 49)},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.zName);
    UIENV_vSetLanguage(r.nLanguage);
    const bool bWide = r.nLanguage >= 22;
    const std::string sTemplate = bWide ? UIENV_sWide(r.sTemplate) : r.sTemplate;
    // Exactly the layer's buffer, so that the address checks see any byte
    // written past it.
    std::vector<char> out(T_KEYBOARD_SHUTDOWN_TEXT_SIZE, 'Z');
    T_KEYBOARD_vFormatCountDown(sTemplate.c_str(), r.cDigit, out.data(), static_cast<U32>(out.size()));
    const std::string sExpected = bWide ? UIENV_sWide(r.sExpected) : r.sExpected + '\0';
    EXPECT_EQ(std::string(out.data(), sExpected.size()), sExpected);
  }
}

TEST(KeyboardCountDownText, EachPhaseInEnglishAndAWideLanguage) {
  struct ROW {
    int nLanguage;
    SHUTDOWN_MESSAGE eMessage;
    const char* zExpected;
  };
  const ROW rows[] = {
      {0, FIRST_SHUTDOWN_MESSAGE, "Shutdown in 2 seconds"},
      {0, SECOND_SHUTDOWN_MESSAGE, "Shutdown in 1 seconds"},
      {0, LAST_SHUTDOWN_MESSAGE, "Shutting Down..."},
      {26, FIRST_SHUTDOWN_MESSAGE, "Shutdown in 2 seconds"},
      {26, LAST_SHUTDOWN_MESSAGE, "Shutting Down..."},
  };
  for (const ROW& r : rows) {
    UIENV_vSetLanguage(r.nLanguage);
    std::vector<char> out(T_KEYBOARD_SHUTDOWN_TEXT_SIZE);
    T_KEYBOARD_vShutdownText(r.eMessage, out.data(), static_cast<U32>(out.size()));
    const std::string sExpected =
        r.nLanguage >= 22 ? UIENV_sWide(r.zExpected) : std::string(r.zExpected) + '\0';
    EXPECT_EQ(std::string(out.data(), sExpected.size()), sExpected) << r.nLanguage << " " << r.eMessage;
  }
}

// --- the shutdown ----------------------------------------------------------------

// How a shutdown is asked for, and what the process does.
struct SHUTDOWN_CASE {
  const char* zName;
  enum { HOLD_POWER, SHUTDOWN_MAIL, INITIATE } how;
  BOOLEAN bReset, bPowerOff;  // INITIATE
  bool bPowerHeldAfter;       // POWER still held when the other tasks are down
  bool bEnds;                 // the process ends (status 10)
  bool bPowerOffLine;         // through the power-off (not the reset)
};

void PrintTo(const SHUTDOWN_CASE& c, std::ostream* os) { *os << c.zName; }

const SHUTDOWN_CASE kShutdowns[] = {
    {"PowerHeldThreeSeconds", SHUTDOWN_CASE::HOLD_POWER, FALSE, FALSE, true, true, true},
    {"ShutdownMail", SHUTDOWN_CASE::SHUTDOWN_MAIL, FALSE, FALSE, false, true, true},
    {"InitiatePowerOff", SHUTDOWN_CASE::INITIATE, FALSE, TRUE, false, true, true},
    {"InitiateResetDoesNotWaitForPower", SHUTDOWN_CASE::INITIATE, TRUE, FALSE, true, true, false},
    {"InitiateBothDoesNothing", SHUTDOWN_CASE::INITIATE, TRUE, TRUE, false, false, false},
    {"InitiateNeitherDoesNothing", SHUTDOWN_CASE::INITIATE, FALSE, FALSE, false, false, false},
};

class KeyboardShutdown : public KeyboardTask, public ::testing::WithParamInterface<SHUTDOWN_CASE> {
 protected:
  void SetUp() override {}
};

// Waits for the process's end, which the keyboard task brings (bounded).
void vAwaitTheEnd() { L_SEMA_WaitTicks(kAck, 20000); }

// The stand-in view task is the one other task; it acknowledges its
// shutdown, after which POWER is released (or kept held: the power-off then
// waits for it, 5 s at most).
TEST_P(KeyboardShutdown, OtherTasksGoDownThenTheUnit) {
  const SHUTDOWN_CASE& c = GetParam();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runChild([&] {
    vSetUpUnit();
    vStart();
    L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
    if (c.how == SHUTDOWN_CASE::HOLD_POWER || c.bPowerHeldAfter) {
      vKey(DKEY_POWER, true);
      // The poll that took the press (and stamped the hold) clicked.
      if (L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, kWaitMs) != lsSUCCESS) return;
    }
    if (c.how == SHUTDOWN_CASE::HOLD_POWER) {
      // One phase per poll: straight to 3 s still shows the count-down first.
      DD_KEYBOARD_vAdvanceClock(3 * T_KEYBOARD_POWER_PHASE_MS);
    } else {
      auto* p = static_cast<MSG_INITIATE_SHUTDOWN*>(H_MEMORY_pvCalloc(1, sizeof(MSG_INITIATE_SHUTDOWN)));
      p->header.Cmd = c.how == SHUTDOWN_CASE::SHUTDOWN_MAIL ? CMD_ID_SHUTDOWN : CMD_ID_INITIATE_SHUTDOWN;
      p->bReset = c.bReset;
      p->bPowerOff = c.bPowerOff;
      if (L_MBOX_Send(M_KEYB, &p->header.msghdr, NORMAL_PRIORITY, 0) != lsSUCCESS) return;
    }
    if (!c.bEnds) {
      vSettled();
      log_me("still running");
      return;
    }
    for (;;) {
      GENERIC_MESSAGE* p = pNextMail(M_VIEW, 20000);
      if (p == nullptr) return;
      const CMD_ID cmd = p->Cmd;
      // Before the acknowledgement, which lets the shutdown go on.
      if (cmd == CMD_ID_SHUTDOWN) log_me("view task down");
      H_MEMORY_vDumpMail(&p->msghdr);
      if (cmd == CMD_ID_SHUTDOWN) break;
    }
    if (c.how == SHUTDOWN_CASE::HOLD_POWER) {
      log_me("POWER released");
      vKey(DKEY_POWER, false);
    }
    vAwaitTheEnd();
  });
  ASSERT_TRUE(r.bExited) << r.sOutput;
  if (!c.bEnds) {
    EXPECT_EQ(r.nStatus, 0) << r.sOutput;
    EXPECT_NE(r.sOutput.find("still running"), std::string::npos) << r.sOutput;
    return;
  }
  EXPECT_EQ(r.nStatus, 10) << r.sOutput;
  const size_t nDown = r.sOutput.find("view task down");
  const size_t nOff = r.sOutput.find("T_KEYBOARD_vShutdown: power off");
  ASSERT_NE(nDown, std::string::npos) << r.sOutput;
  if (c.bPowerOffLine) {
    ASSERT_NE(nOff, std::string::npos) << r.sOutput;
    EXPECT_LT(nDown, nOff);
    if (c.how == SHUTDOWN_CASE::HOLD_POWER) {
      EXPECT_LT(r.sOutput.find("POWER released"), nOff) << r.sOutput;
    }
  } else {
    EXPECT_EQ(nOff, std::string::npos) << r.sOutput;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, KeyboardShutdown, ::testing::ValuesIn(kShutdowns),
                         [](const auto& info) { return std::string(info.param.zName); });

// --- the return to factory defaults ---------------------------------------------

class KeyboardReset : public KeyboardTask {
 protected:
  // Task mailboxes as 'T' entries: two stand-ins, the keyboard task's own,
  // and one that names no mailbox.
  void vPublish() {
    H_DATABASE_bUpdateEverythingU32(DBID_TVKY, kA, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TMNU, kB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TNVR, 0, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }
  // Each stand-in (and the view task's) received exactly one reset.
  static void vExpectOneResetEach() {
    for (MBOX m : {kA, kB, MBOX(M_VIEW)}) {
      GENERIC_MESSAGE* p = pNextMail(m);
      ASSERT_NE(p, nullptr) << m;
      EXPECT_EQ(p->Cmd, CMD_ID_RESET_POS);
      H_MEMORY_vDumpMail(&p->msghdr);
      EXPECT_TRUE(drain(m).empty()) << m;
    }
    EXPECT_TRUE(L_MBOX_Receive(M_KEYB) == nullptr);
  }
};

TEST_F(KeyboardReset, ModelChangeSendsEveryTaskButTheKeyboardOneReset) {
  vStart();
  vPublish();
  const std::vector<void*> before = lowestFreeBlocks(sizeof(GENERIC_MESSAGE));
  H_DATABASE_bUpdateValueU32(DBID_SMDL, 593, P_HIGHEST);
  vExpectOneResetEach();
  vSettled();
  // The reset the nameless 'T' entry refused was freed, not lost.
  EXPECT_EQ(lowestFreeBlocks(sizeof(GENERIC_MESSAGE)), before);
}

TEST_F(KeyboardReset, RestoreDefaultsSetsTheBackLightByIceModeAndResetsEveryTask) {
  vStart();
  vPublish();
  for (BOOLEAN bIce : {TRUE, FALSE}) {
    SCOPED_TRACE(bIce ? "ice" : "open water");
    H_DATABASE_bUpdateValueU32(DBID_SICE, bIce, P_NORMAL);
    for (FOURCHARID id : {DBID_SDBV, DBID_SRDF}) H_DATABASE_bUpdateValueU32(id, FALSE, P_NORMAL);
    for (FOURCHARID id : {DBID_SCDW, DBID_SCIW}) H_DATABASE_bUpdateValueU32(id, TRUE, P_NORMAL);
    L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
    T_KEYBOARD_vRestoreFactoryDefaults();  // as the menu task runs it
    vExpectOneResetEach();
    U32 u = 0;
    H_DATABASE_bFetchU32(DBID_SBAK, &u, nullptr, nullptr);
    EXPECT_EQ(u, bIce ? 7u : 10u);
    for (FOURCHARID id : {DBID_SDBV, DBID_SRDF, DBID_SCDW, DBID_SCIW}) {
      H_DATABASE_bFetchU32(id, &u, nullptr, nullptr);
      EXPECT_EQ(u, id == DBID_SDBV || id == DBID_SRDF ? 1u : 0u) << id;
    }
    EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0), lsSUCCESS);
  }
}

TEST_F(KeyboardReset, SystemStartOffersRestoreDefaultsInSetup) {
  H_DATABASE_bUpdateEverythingU32(DBID_TMNU, kB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  vStart();
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  p->Cmd = CMD_ID_RUN_SYSTEM;
  ASSERT_EQ(L_MBOX_Send(M_KEYB, &p->msghdr, NORMAL_PRIORITY, 0), lsSUCCESS);
  GENERIC_MESSAGE* pItem = pNextMail(kB);
  ASSERT_NE(pItem, nullptr);
  ASSERT_EQ(pItem->Cmd, CMD_ID_REGISTER_MENU_ITEM);
  const auto* pReq = reinterpret_cast<const MSG_ADD_MENU_ITEM*>(pItem);
  EXPECT_EQ(pReq->pTabName, ::Setup);
  EXPECT_EQ(pReq->descriptor.pMenuName, Restore_Defaults);
  EXPECT_EQ(pReq->descriptor.menuPriority, MENU_RESTORE_FACTORY_DEFAULTS);
  EXPECT_EQ(pReq->descriptor.menuUserLevel, M_BASIC);
  EXPECT_EQ(pReq->descriptor.control, M_ACTION);
  EXPECT_EQ(pReq->descriptor.parameters.action.pt2Function, &T_KEYBOARD_vRestoreFactoryDefaults);
  EXPECT_TRUE(pReq->descriptor.parameters.action.confirm);
  H_MEMORY_vDumpMail(&pItem->msghdr);
}

TEST(KeyboardStart, MailboxEntryTakenByAStrongerWriterIsFatal) {
  EXPECT_EXIT(
      {
        UIENV_vSetLanguage(0);
        H_DATABASE_bUpdateEverythingU32(DBID_TKBD, 44, P_HIGHEST, D_MAILBOX, nullptr, DB_NEVER_STALE);
        L_TASK_Start(KBDTASK);
        vAwaitTheEnd();
      },
      ::testing::ExitedWithCode(10), "");
}

}  // namespace

}  // namespace test_keyboard_task
