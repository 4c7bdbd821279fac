// The message boxes without the rest of the unit: the answer rules, the
// time-outs on a wrapping tick, the keys the layers take and give back, the
// removals and their key re-arrangement, the bounds of the multi-line
// boxes, the base-map box and the task's own start and end. Key requests
// go to a mailbox the test reads in place of the keyboard task's.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "graphics/icon_data.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/t_messagebox.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"
#include "ui_env.h"

namespace test_messagebox {

SUPPORT_TESTS_START_THREADS();

namespace {

// SetUp publishes this mailbox under DBID_TKBD as the keyboard task's, so every key request the
// message box sends lands here, and KeyRequests empties it after each step.
constexpr MBOX kKeyboard = M_KEYB;  // read by the test, never served
// The task test publishes it under DBID_TVUE, so the layer registrations the task sends arrive
// here for ViewRequests to read.
constexpr MBOX kView = M_VIEW;      // the same for the view task's requests
// Mail passes this semaphore to L_MBOX_SendWaitTicks and waits on it up to 10000 ticks. The checks
// that follow a Mail read the results at once, so they rely on the send returning only after the
// task has dealt with the message.
constexpr SEMA kAck = SEMA_VORREL_FIRST_RX;

// What the answers ran, in order: 'L' the left action, 'R' the right one.
std::string& g_sRan = *new std::string;
// Left and Right only record themselves, so a case compares g_sRan with the letters it expects;
// two right answers in a row give "RR".
void Left() { g_sRan += 'L'; }
void Right() { g_sRan += 'R'; }

// The setup calls take a non-const ICON pointer. Each box gets this same address, which is the one
// vRemoveAllMatchingIcon is later given to find them.
ICON* Icon() { return const_cast<ICON*>(&notify_incoming_call_icon); }

// TRUE when the semaphore had been signalled (and takes the signal).
bool Took(SEMA s) { return L_SEMA_WaitTicks(s, 1) == 0; }

// Each Took consumes one signal, so every loop runs until its semaphore is empty. A following Took
// then reports only what the step under test signalled.
void Drain() {
  while (Took(SEMA_KEYCLICK_GOOD)) {
  }
  while (Took(SEMA_KEYCLICK_BAD)) {
  }
  while (Took(SEMA_VIEW_UPDATE)) {
  }
}

// Builds a single key-down event with a count of 1. Keys that are not cursor keys keep the
// CURSOR_UP default. The header's Cmd is set so that the same event can also be mailed to the
// task, as the task test does.
MSG_KEY_CHANGE KeyEvent(U32 u32Key, CURSOR_POSITION eCursor = CURSOR_UP) {
  MSG_KEY_CHANGE k{};
  k.header.Cmd = CMD_ID_KEY_CHANGE;
  k.key = u32Key;
  k.state = KEY_DOWN;
  k.count = 1;
  k.cursor = eCursor;
  return k;
}
// The four directions all use KEY_CURSOR and differ only in cursor position; kExit and kMenu below
// carry the default cursor.
const MSG_KEY_CHANGE kRight = KeyEvent(KEY_CURSOR, CURSOR_EAST);
const MSG_KEY_CHANGE kLeft = KeyEvent(KEY_CURSOR, CURSOR_WEST);
const MSG_KEY_CHANGE kUp = KeyEvent(KEY_CURSOR, CURSOR_NORTH);
const MSG_KEY_CHANGE kDown = KeyEvent(KEY_CURSOR, CURSOR_SOUTH);
const MSG_KEY_CHANGE kExit = KeyEvent(KEY_EXIT);
const MSG_KEY_CHANGE kMenu = KeyEvent(KEY_MENU);

// Counts only the confirmation and local queues. A notification in the info queue therefore never
// shows in Boxes.
U32 Boxes() {
  return T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF) + T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_LOCAL);
}

std::string Statement(T_MESSAGEBOX_QUEUE q, U32 i = 0) {
  T_MESSAGEBOX_BOX_VIEW v{};
  if (!T_MESSAGEBOX_bPeek(q, i, &v)) return "<none>";
  return v.acStatement;
}

// One key request as the keyboard task would receive it.
struct KEY_REQUEST {
  CMD_ID Cmd;
  U32 u32Keys;
  KEY_USAGE eUsage;
  CURSOR_MODE eMode;
  BOOLEAN bRepeat;
  BOOLEAN bAccelerate;
  // The defaulted comparison checks all six fields, so comparing two Requests vectors checks both
  // the content and the order of the requests.
  bool operator==(const KEY_REQUEST&) const = default;
};
// Lets gtest print a mismatching request readably, with the key mask in hex; anything that is not
// a register is printed as an unregister.
std::ostream& operator<<(std::ostream& os, const KEY_REQUEST& r) {
  return os << (r.Cmd == CMD_ID_REGISTER_FOR_KEYS ? "register " : "unregister ") << std::hex << r.u32Keys
            << std::dec << " usage " << r.eUsage << " mode " << r.eMode << " repeat " << int(r.bRepeat)
            << " accelerate " << int(r.bAccelerate);
}
// Every shown confirmation sends this register for its non-cursor keys, followed at once by
// kConfPad. The mask is compared bit for bit.
const KEY_REQUEST kConfKeys = {CMD_ID_REGISTER_FOR_KEYS, 0xFF6F, REGISTER_DIALOG_BOX,
                               NOT_CURSOR_KEY,           FALSE,  FALSE};
const KEY_REQUEST kConfPad = {
    CMD_ID_REGISTER_FOR_KEYS, KEY_CURSOR, REGISTER_DIALOG_BOX, CURSOR_4, TRUE, TRUE};
// A local box registers only the cursor pad, with view usage instead of dialog-box usage.
const KEY_REQUEST kLocalPad = {CMD_ID_REGISTER_FOR_KEYS, KEY_CURSOR, REGISTER_VIEW, CURSOR_4, TRUE, TRUE};
// A give-up is one unregister of every key but power. Its usage and mode are zero because
// KeyRequests fills those fields with zeros for unregisters.
const KEY_REQUEST kGiveUp = {
    CMD_ID_UNREGISTER_FOR_KEYS, KEY_ALL_BUT_POWER, KEY_USAGE(0), CURSOR_MODE(0), FALSE, FALSE};

// Takes every mail waiting in the keyboard mailbox and frees each one. Every request must name
// M_MESSAGEBOX, and registers must ask for the key-down state. Any command that is not a register
// is read as an unregister. An empty result is how the tests show that a step changed no keys.
std::vector<KEY_REQUEST> KeyRequests() {
  std::vector<KEY_REQUEST> out;
  while (MSGHEADER* p = L_MBOX_Receive(kKeyboard)) {
    const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
    if (g->Cmd == CMD_ID_REGISTER_FOR_KEYS) {
      const auto* r = reinterpret_cast<const MSG_REGISTER_FOR_KEYS*>(p);
      EXPECT_EQ(r->mailbox, M_MESSAGEBOX);
      EXPECT_EQ(r->state, KEY_DOWN);
      out.push_back({g->Cmd, r->keys, r->usage, r->cursor_mode, r->repeat, r->accelerate});
    } else {
      const auto* u = reinterpret_cast<const MSG_UNREGISTER_FOR_KEYS*>(p);
      EXPECT_EQ(u->mailbox, M_MESSAGEBOX);
      out.push_back({g->Cmd, u->keys, KEY_USAGE(0), CURSOR_MODE(0), FALSE, FALSE});
    }
    H_MEMORY_vDumpMail(p);
  }
  return out;
}
using Requests = std::vector<KEY_REQUEST>;

// Each test draws through one 800 by 480 canvas and gets the same starting database entries and
// empty semaphores.
class MessageBox : public ::testing::Test {
 protected:
  void SetUp() override {
    UIENV_vSetLanguage(LANGUAGE_ENGLISH);
    H_DATABASE_bUpdateEverythingU32(DBID_TKBD, kKeyboard, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    // The left pane starts out active. The active-pane test relies on this to show that a box in
    // the right pane takes no keys until CVAS changes.
    H_DATABASE_bUpdateValueS32(DBID_CVAS, SPLIT_LEFT_WINDOW, P_NORMAL);
    L_MBOX_DefineSema(M_MESSAGEBOX, SEMA_MBOX_MESSAGEBOX);
    // The log is cleared and the semaphores drained here, so nothing left by an earlier test shows
    // up in the next one.
    g_sRan.clear();
    Drain();
  }
  // Draws both layers once, as a refresh does (local first: it lies lower).
  void Refresh() {
    // An empty window specification is passed to both layers, so they draw with its default
    // values.
    WINDOW_SPECIFICATION w{};
    T_MESSAGEBOX_vDrawLocalMessageBoxLayer(&m_canvas.bmp, &w);
    T_MESSAGEBOX_vDrawMessageBoxLayer(&m_canvas.bmp, &w);
  }
  // Tests that count ink assign a fresh canvas before the draw they measure, so Inked sees only
  // that draw.
  UiCanvas m_canvas{800, 480};
};

// --- the answers ------------------------------------------------------------------

struct ANSWER_CASE {
  const char* zName;
  void (*queue)();     // queues the one box of the case
  MSG_KEY_CHANGE key;  // the key pressed
  const char* zRan;    // the actions run
  int nClick;          // 0 none, 1 good, 2 bad
  bool bGone;          // the box has left its queue
};

// One statement is shared by most cases, so vRemoveAllMatching(kQuestion) clears whatever a case
// queued, and WithdrawTheQuestion finds the box it answers.
const char* kQuestion = "Delete waypoint?";
const char* kLines[] = {"Line one", "Line two"};

// Each row queues exactly one box and presses one key. A refused key always gives the bad click
// and leaves the box queued. A box whose answer has no action closes with the good click.
const ANSWER_CASE kAnswers[] = {
    // Confirmation boxes.
    {"conf: right runs the right action",
     [] { T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, Left, Right, TRUE, 0); }, kRight, "R", 0, true},
    {"conf: left runs the left action",
     [] { T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, Left, Right, TRUE, 0); }, kLeft, "L", 0, true},
    {"conf: EXIT runs the left action",
     [] { T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, Left, Right, TRUE, 0); }, kExit, "L", 0, true},
    {"conf without left choice: left refused",
     [] { T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, Left, Right, FALSE, 0); }, kLeft, "", 2, false},
    {"conf without left choice: EXIT still runs the left action",
     [] { T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, Left, Right, FALSE, 0); }, kExit, "L", 0, true},
    {"conf without actions: right closes with the good click",
     [] { T_MESSAGEBOX_vSetupConfMessageNoTitle(kQuestion, nullptr, nullptr, TRUE, 0); }, kRight, "", 1,
     true},
    {"conf without actions: left closes with the good click",
     [] { T_MESSAGEBOX_vSetupConfMessageNoTitle(kQuestion, nullptr, nullptr, TRUE, 0); }, kLeft, "", 1, true},
    {"conf without actions: EXIT closes with the good click",
     [] { T_MESSAGEBOX_vSetupConfMessageNoTitle(kQuestion, nullptr, nullptr, TRUE, 0); }, kExit, "", 1, true},
    {"conf: up refused", [] { T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, Left, Right, TRUE, 0); },
     kUp, "", 2, false},
    {"conf: down refused", [] { T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, Left, Right, TRUE, 0); },
     kDown, "", 2, false},
    {"conf: MENU refused", [] { T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, Left, Right, TRUE, 0); },
     kMenu, "", 2, false},
    {"warning: right runs the right action",
     [] { T_MESSAGEBOX_vSetupWarnMessageWithTitle(kQuestion, Left, Right, TRUE, 0); }, kRight, "R", 0, true},
    // The language box puts the caller's "Yes" action on the left.
    {"language box: EXIT answers with the right-hand action",
     [] {
       // Right is passed third and Left fourth, so the letters show where each lands: left gives
       // "L", while right and EXIT both give "R".
       T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle("Mode", kQuestion, Right, Left, TRUE, 0);
     },
     kExit, "R", 0, true},
    {"language box: left runs the caller's yes",
     [] {
       T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle("Mode", kQuestion, Right, Left, TRUE, 0);
     },
     kLeft, "L", 0, true},
    {"language box: right runs the caller's no",
     [] {
       T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle("Mode", kQuestion, Right, Left, TRUE, 0);
     },
     kRight, "R", 0, true},
    {"cancel only: right refused",
     [] { T_MESSAGEBOX_vSetupConfMessageNoTitleWithCancel(kQuestion, Left, 0); }, kRight, "", 2, false},
    {"cancel only: left cancels", [] { T_MESSAGEBOX_vSetupConfMessageNoTitleWithCancel(kQuestion, Left, 0); },
     kLeft, "L", 0, true},
    {"cancel only: EXIT cancels", [] { T_MESSAGEBOX_vSetupConfMessageNoTitleWithCancel(kQuestion, Left, 0); },
     kExit, "L", 0, true},
    {"image box: right runs the right action",
     [] {
       T_MESSAGEBOX_vSetupVariableConfMessageWithFixedImage("T", kLines, 2, "No", "Yes", Left, Right, Icon(),
                                                            0, TRUE, FALSE);
     },
     kRight, "R", 0, true},
    {"image box without right action: right refused",
     [] {
       // The same image box with no right action; the test expects right to give the bad click and
       // keep the box.
       T_MESSAGEBOX_vSetupVariableConfMessageWithFixedImage("T", kLines, 2, "No", "Yes", Left, nullptr,
                                                            Icon(), 0, FALSE, TRUE);
     },
     kRight, "", 2, false},
    {"image box without left action: left refused",
     [] {
       T_MESSAGEBOX_vSetupVariableConfMessageWithFixedImage("T", kLines, 2, "No", "Yes", nullptr, Right,
                                                            Icon(), 0, FALSE, FALSE);
     },
     kLeft, "", 2, false},
    // Local boxes: the cursor pad only.
    {"local: right runs the right action",
     [] {
       T_MESSAGEBOX_vSetupLocalConfMessageWithTitle(kQuestion, Left, Right, TRUE, 0, 0, SPLIT_FULL_WINDOW);
     },
     kRight, "R", 0, true},
    {"local: left runs the left action",
     [] {
       T_MESSAGEBOX_vSetupLocalConfMessageWithTitle(kQuestion, Left, Right, TRUE, 0, 0, SPLIT_FULL_WINDOW);
     },
     kLeft, "L", 0, true},
    {"local: EXIT refused",
     [] {
       // A local box registers only the cursor pad, so EXIT, like up, is refused with the bad
       // click.
       T_MESSAGEBOX_vSetupLocalConfMessageWithTitle(kQuestion, Left, Right, TRUE, 0, 0, SPLIT_FULL_WINDOW);
     },
     kExit, "", 2, false},
    {"local: up refused",
     [] {
       T_MESSAGEBOX_vSetupLocalConfMessageWithTitle(kQuestion, Left, Right, TRUE, 0, 0, SPLIT_FULL_WINDOW);
     },
     kUp, "", 2, false},
    {"local without left choice: left refused",
     [] {
       T_MESSAGEBOX_vSetupLocalConfMessageNoTitle(kQuestion, Left, Right, FALSE, 0, 0, SPLIT_FULL_WINDOW);
     },
     kLeft, "", 2, false},
    {"local without left action: left closes with the good click",
     [] {
       // The left choice is allowed but has no action, so left closes the box with the good click
       // and nothing runs.
       T_MESSAGEBOX_vSetupLocalConfMessageNoTitle(kQuestion, nullptr, Right, TRUE, 0, 0, SPLIT_FULL_WINDOW);
     },
     kLeft, "", 1, true},
    {"local with a left icon only: left runs the left action",
     [] {
       // Left has an icon and no text; left still runs the left action.
       T_MESSAGEBOX_vSetupLocalConfMessageWithTitleAndLabels("T", kQuestion, nullptr, nullptr, Icon(), Left,
                                                             "Go", nullptr, Right, TRUE, 0, 0,
                                                             SPLIT_FULL_WINDOW);
     },
     kLeft, "L", 0, true},
};

TEST_F(MessageBox, AnswerRules) {
  for (const ANSWER_CASE& c : kAnswers) {
    SCOPED_TRACE(c.zName);
    g_sRan.clear();
    c.queue();
    // This holds only if the cleanup at the end of the previous case emptied both queues.
    ASSERT_EQ(Boxes(), 1u);
    Refresh();  // the box is shown and takes its keys
    // Queueing and drawing may signal; those signals are discarded here so the checks below see
    // only what the key did.
    Drain();
    // The key goes straight to the handler in the test's thread, with no task running.
    T_MESSAGEBOX_vHandleKey(&c.key);
    EXPECT_EQ(g_sRan, c.zRan);
    EXPECT_EQ(Took(SEMA_KEYCLICK_GOOD), c.nClick == 1);
    EXPECT_EQ(Took(SEMA_KEYCLICK_BAD), c.nClick == 2);
    EXPECT_EQ(Boxes(), c.bGone ? 0u : 1u);
    // An accepted answer redraws and gives the keys back; a refused one
    // changes nothing.
    EXPECT_EQ(Took(SEMA_VIEW_UPDATE), c.bGone);
    // The test expects held keys while the box stays up and none once it has closed.
    EXPECT_EQ(T_MESSAGEBOX_bKeysRegistered(), !c.bGone);
    // The removals and the reset run whether or not the box closed, so the next case starts with
    // empty queues and cleared conf state.
    T_MESSAGEBOX_vRemoveAllMatching(kQuestion);
    T_MESSAGEBOX_vRemoveAllMatchingIcon(nullptr);
    T_MESSAGEBOX_vResetConfState();
    ASSERT_EQ(Boxes(), 0u);
    // Discards this case's key requests so the keyboard mailbox is empty for the next one.
    KeyRequests();
  }
}

TEST_F(MessageBox, NothingQueuedDropsTheKeyAndAConfirmationComesBeforeALocalBox) {
  // With nothing queued, the key gives neither click.
  T_MESSAGEBOX_vHandleKey(&kRight);
  EXPECT_FALSE(Took(SEMA_KEYCLICK_GOOD));
  EXPECT_FALSE(Took(SEMA_KEYCLICK_BAD));

  // The local box is queued first, yet both confirmations are answered before it. Its right action
  // is Left.
  T_MESSAGEBOX_vSetupLocalConfMessageWithTitle("local", Left, Left, TRUE, 0, 0, SPLIT_FULL_WINDOW);
  T_MESSAGEBOX_vSetupConfMessageWithTitle("first", nullptr, Right, TRUE, 0);
  T_MESSAGEBOX_vSetupConfMessageWithTitle("second", nullptr, Right, TRUE, 0);
  Refresh();
  // The confirmations in turn, then the local box.
  EXPECT_EQ(Statement(T_MESSAGEBOX_QUEUE_CONF), "first");
  T_MESSAGEBOX_vHandleKey(&kRight);
  EXPECT_EQ(Statement(T_MESSAGEBOX_QUEUE_CONF), "second");
  T_MESSAGEBOX_vHandleKey(&kRight);
  EXPECT_EQ(g_sRan, "RR");
  EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_LOCAL), 1u);
  // Tracing the log: the two confirmations each add 'R', giving "RR", and then the local box's
  // right action adds 'L', giving "RRL".
  T_MESSAGEBOX_vHandleKey(&kRight);
  EXPECT_EQ(g_sRan, "RRL");
  EXPECT_EQ(Boxes(), 0u);
}

// An answer whose action withdraws boxes by text: the box answered is gone
// before the action runs, so the withdrawal cannot take it and leave the
// removal to free the next, unanswered box.
void WithdrawTheQuestion() {
  g_sRan += 'W';
  T_MESSAGEBOX_vRemoveAllMatching(kQuestion);
}

TEST_F(MessageBox, AnActionThatRemovesBoxesLeavesTheNextBoxQueued) {
  // EXIT and left both reach the left action, so both rounds run WithdrawTheQuestion.
  for (const MSG_KEY_CHANGE& key : {kExit, kLeft}) {
    T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, WithdrawTheQuestion, nullptr, TRUE, 0);
    T_MESSAGEBOX_vSetupConfMessageWithTitle("next", nullptr, Right, TRUE, 0);
    Refresh();
    T_MESSAGEBOX_vHandleKey(&key);
    EXPECT_EQ(g_sRan, "W");
    // Only "next" is left. The withdrawal by kQuestion found nothing to take, because the answered
    // box had already left the queue.
    ASSERT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), 1u);
    EXPECT_EQ(Statement(T_MESSAGEBOX_QUEUE_CONF), "next");
    // Clears the conf state before the second round queues the same pair again.
    T_MESSAGEBOX_vResetConfState();
    g_sRan.clear();
  }
}

// An action may queue the next question: it is shown at the next refresh
// and takes the keys again.
void AskAgain() { T_MESSAGEBOX_vSetupConfMessageWithTitle("again?", nullptr, Right, TRUE, 0); }

TEST_F(MessageBox, AnActionQueuesANewBoxWhichTakesTheKeysAtTheNextRefresh) {
  T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, nullptr, AskAgain, TRUE, 0);
  Refresh();
  // The first draw takes the keys: the register of the keys, then the register of the pad.
  EXPECT_EQ(KeyRequests(), (Requests{kConfKeys, kConfPad}));
  T_MESSAGEBOX_vHandleKey(&kRight);
  // Answering gives the keys up with one unregister, even though AskAgain has already queued the
  // next box.
  EXPECT_EQ(KeyRequests(), (Requests{kGiveUp}));
  EXPECT_EQ(Statement(T_MESSAGEBOX_QUEUE_CONF), "again?");
  Refresh();
  // The new box takes the keys again only when it is drawn.
  EXPECT_EQ(KeyRequests(), (Requests{kConfKeys, kConfPad}));
}

// --- time-outs ---------------------------------------------------------------------

// The tick is moved by changing its offset: nothing here waits.
class TestTick {
 public:
  // Puts the 32-bit tick at u32Tick.
  void Set(U32 u32Tick) {
    // Subtracting its own offset gives the clock's reading without it, which Set treats as the raw
    // time.
    const U64 u64Elapsed = L_CLOCK_qwGetTimeInTicks() - m_u64Offset;
    // The low 32 bits of raw time plus this offset equal u32Tick. For example, with a raw time of
    // 5000 and a target of 0xFFFFFFFF minus 2000, the reading becomes 2 shifted left by 32, plus
    // the target. The added 2 shifted left by 32 keeps the offset from going negative when the
    // target is below the raw low bits.
    m_u64Offset = (U64(2) << 32) + u32Tick - (u64Elapsed & 0xFFFFFFFF);
    L_CLOCK_vSetTickOffset(m_u64Offset);
  }
  void Advance(U64 u64Ms) {
    // The amount is added straight to the tick offset, so these tests take one tick as one
    // millisecond.
    m_u64Offset += u64Ms;
    L_CLOCK_vSetTickOffset(m_u64Offset);
  }

 private:
  // It starts at 0, so the first Set counts the whole clock reading as raw time.
  U64 m_u64Offset = 0;  // the offset set so far
};

TEST_F(MessageBox, TimeOutsRunFromTheFirstDrawAcrossTheTicksWrap) {
  struct QUEUE_CASE {
    const char* zName;
    T_MESSAGEBOX_QUEUE eQueue;
    void (*queue)();
  } const kQueues[] = {
      {"confirmation", T_MESSAGEBOX_QUEUE_CONF,
       [] { T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, Left, Right, TRUE, 5); }},
      {"notification", T_MESSAGEBOX_QUEUE_INFO, [] { T_MESSAGEBOX_vSetupInfoMessage(kQuestion, 5); }},
      {"local", T_MESSAGEBOX_QUEUE_LOCAL,
       [] {
         T_MESSAGEBOX_vSetupLocalConfMessageWithTitle(kQuestion, Left, Right, TRUE, 5, 0, SPLIT_FULL_WINDOW);
       }},
  };
  TestTick tick;
  for (const QUEUE_CASE& c : kQueues) {
    SCOPED_TRACE(c.zName);
    c.queue();
    // Queued long ago but never drawn: the time-out has not begun.
    tick.Advance(60000);
    T_MESSAGEBOX_BOX_VIEW v{};
    ASSERT_TRUE(T_MESSAGEBOX_bPeek(c.eQueue, 0, &v));
    EXPECT_FALSE(v.bExpirySet);
    // First drawn 2 s before the 32-bit tick wraps: the expiry falls after it.
    tick.Set(0xFFFFFFFFu - 2000);
    Refresh();
    ASSERT_EQ(T_MESSAGEBOX_u32Count(c.eQueue), 1u) << "gone at its first draw";
    // The tick wraps and reaches about 2000. That is 4000 after the first draw, still before the
    // 5000 expiry.
    tick.Advance(4000);  // past the wrap, before the expiry
    Refresh();
    ASSERT_EQ(T_MESSAGEBOX_u32Count(c.eQueue), 1u);
    // Past the expiry without a refresh: still queued.
    tick.Advance(2000);
    EXPECT_EQ(T_MESSAGEBOX_u32Count(c.eQueue), 1u);
    // The first refresh after it draws the box once more and removes it,
    // without an action.
    m_canvas = UiCanvas(800, 480);
    Refresh();
    EXPECT_GT(m_canvas.Inked(), 0);
    EXPECT_EQ(T_MESSAGEBOX_u32Count(c.eQueue), 0u);
    EXPECT_EQ(g_sRan, "");
  }
}

// --- keys ---------------------------------------------------------------------------

TEST_F(MessageBox, AConfirmationTakesItsKeysOnceAndBoxesWithoutAnswersTakeNone) {
  // A basic box and a local basic box have no answers to choose from, so drawing them sends no key
  // requests.
  T_MESSAGEBOX_vSetupBasicMessage("basic", 0);
  T_MESSAGEBOX_vSetupLocalBasicMessage("local basic", 0, 0, SPLIT_FULL_WINDOW);
  Refresh();
  EXPECT_EQ(KeyRequests(), Requests{});
  EXPECT_FALSE(T_MESSAGEBOX_bKeysRegistered());
  T_MESSAGEBOX_vResetConfState();
  // Discards anything the reset sent before the warning box is tested.
  KeyRequests();

  T_MESSAGEBOX_vSetupWarnMessageWithTitle(kQuestion, Left, Right, TRUE, 0);
  Refresh();
  EXPECT_EQ(KeyRequests(), (Requests{kConfKeys, kConfPad}));
  // A second draw of the same box sends nothing, because the keys are already held.
  Refresh();
  EXPECT_EQ(KeyRequests(), Requests{}) << "held already";
}

TEST_F(MessageBox, ALocalBoxTakesThePadOnlyInTheActivePaneAndAConfirmationTakesItOver) {
  const FOURCHARID kSplit = H_DBIDS_Id("XSPL");
  H_DATABASE_bUpdateEverythingU32(kSplit, 40, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  // A local box placed in the right pane under its own split entry, with no time-out.
  T_MESSAGEBOX_vSetupLocalConfMessageWithTitle("right pane", Left, Right, TRUE, 0, kSplit,
                                               SPLIT_RIGHT_WINDOW);
  Refresh();
  EXPECT_EQ(KeyRequests(), Requests{}) << "the left pane is active";
  // Once the right pane is active, the next draw registers the pad for the local box.
  H_DATABASE_bUpdateValueS32(DBID_CVAS, SPLIT_RIGHT_WINDOW, P_NORMAL);
  Refresh();
  EXPECT_EQ(KeyRequests(), (Requests{kLocalPad}));
  EXPECT_TRUE(T_MESSAGEBOX_bLocalKeysRegistered());
  // The pane loses the focus: the pad goes back.
  H_DATABASE_bUpdateValueS32(DBID_CVAS, SPLIT_LEFT_WINDOW, P_NORMAL);
  Refresh();
  EXPECT_EQ(KeyRequests(), (Requests{kGiveUp}));
  H_DATABASE_bUpdateValueS32(DBID_CVAS, SPLIT_RIGHT_WINDOW, P_NORMAL);
  Refresh();
  EXPECT_EQ(KeyRequests(), (Requests{kLocalPad}));
  // A confirmation displaces the local keys; the local box does not take
  // them back while it is shown.
  T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, nullptr, Right, TRUE, 0);
  Refresh();
  // In one draw the local layer gives up the pad, and the confirmation then takes its keys and its
  // pad.
  EXPECT_EQ(KeyRequests(), (Requests{kGiveUp, kConfKeys, kConfPad}));
  Refresh();
  EXPECT_EQ(KeyRequests(), Requests{});
  T_MESSAGEBOX_vHandleKey(&kRight);
  EXPECT_EQ(g_sRan, "R");
  EXPECT_EQ(KeyRequests(), (Requests{kGiveUp}));
  // With the confirmation gone, the local box takes the pad back at the next draw.
  Refresh();
  EXPECT_EQ(KeyRequests(), (Requests{kLocalPad}));
  // A local box that times out while a confirmation holds the keys leaves
  // them with the confirmation.
  T_MESSAGEBOX_vRemoveAllMatching("right pane");
  // Discards the give-up caused by the removal.
  KeyRequests();
  // A full-window local box with a 1 s time-out, queued together with a confirmation.
  T_MESSAGEBOX_vSetupLocalConfMessageWithTitle("brief", Left, Right, TRUE, 1, 0, SPLIT_FULL_WINDOW);
  T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, nullptr, Right, TRUE, 0);
  Refresh();
  // The layers draw in this order: the lower local layer takes the pad first, then the
  // confirmation's layer gives it up and takes its own keys.
  EXPECT_EQ(KeyRequests(), (Requests{kLocalPad, kGiveUp, kConfKeys, kConfPad}))
      << "the local layer lies lower";
  TestTick tick;
  // 1500 passes after the first draw at the refresh above, which is beyond the local box's 1 s
  // time-out.
  tick.Advance(1500);
  Refresh();
  EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_LOCAL), 0u);
  EXPECT_TRUE(T_MESSAGEBOX_bKeysRegistered());
  // The expired local box leaves the confirmation's keys in place and sends no request.
  EXPECT_EQ(KeyRequests(), Requests{});
}

// --- removal ---------------------------------------------------------------------------

TEST_F(MessageBox, RemovalByTextTakesEveryMatchAndRearrangesTheKeys) {
  T_MESSAGEBOX_vSetupConfMessageWithTitle("A", Left, Right, TRUE, 0);
  T_MESSAGEBOX_vSetupConfMessageWithTitle("A", Left, Right, TRUE, 0);
  T_MESSAGEBOX_vSetupConfMessageWithTitle("B", Left, Right, TRUE, 0);
  T_MESSAGEBOX_vSetupConfMessageWithTitle("A", Left, Right, TRUE, 0);
  // A local box queued without text never matches (nor crashes the
  // comparison).
  T_MESSAGEBOX_vSetupLocalConfMessageWithTitleAndLabels("T", nullptr, Icon(), "No", nullptr, Left, "Yes",
                                                        nullptr, Right, TRUE, 0, 0, SPLIT_FULL_WINDOW);
  T_MESSAGEBOX_vSetupLocalConfMessageWithTitle("A", Left, Right, TRUE, 0, 0, SPLIT_FULL_WINDOW);
  T_MESSAGEBOX_vSetupInfoMessage("A", 0);
  Refresh();
  KeyRequests();
  // Removes three of the four confirmations and the local "A". It leaves "B", the local box
  // without text, and the notification "A".
  T_MESSAGEBOX_vRemoveAllMatching("A");
  EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), 1u);
  EXPECT_EQ(Statement(T_MESSAGEBOX_QUEUE_CONF), "B");
  EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_LOCAL), 1u);
  EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_INFO), 1u) << "notifications go by their own call";
  EXPECT_EQ(KeyRequests(), Requests{}) << "a confirmation is left";
  EXPECT_EQ(g_sRan, "");

  // The last confirmation goes: the keys pass to the local box.
  T_MESSAGEBOX_vRemoveAllMatching("B");
  EXPECT_EQ(KeyRequests(), (Requests{kGiveUp, kLocalPad}));
  EXPECT_TRUE(T_MESSAGEBOX_bLocalKeysRegistered());
  // The last local box goes by its icon: the keys are given up.
  T_MESSAGEBOX_vRemoveAllMatchingIcon(Icon());
  EXPECT_EQ(Boxes(), 0u);
  EXPECT_EQ(KeyRequests(), (Requests{kGiveUp}));
  EXPECT_FALSE(T_MESSAGEBOX_bKeysRegistered());

  T_MESSAGEBOX_vSetupInfoMessage("B", 0);
  // Only the earlier notification "A" matches, so "B" becomes the first and only notification.
  T_MESSAGEBOX_vRemoveAllMatchingInfo("A");
  EXPECT_EQ(Statement(T_MESSAGEBOX_QUEUE_INFO), "B");
  EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_INFO), 1u);
}

TEST_F(MessageBox, TextsAreCopiedAndLinesBounded) {
  std::string sText = "changing";
  // The statement is copied when the box is queued, so changing the caller's string afterwards
  // leaves the box unchanged.
  T_MESSAGEBOX_vSetupConfMessageWithTitle(sText.c_str(), Left, Right, TRUE, 0);
  sText = "changed!";
  EXPECT_EQ(Statement(T_MESSAGEBOX_QUEUE_CONF), "changing");
  T_MESSAGEBOX_vResetConfState();

  // Seven lines, one far longer than a line may be: five kept, each cut.
  const std::string sLong(600, 'x');
  const char* apLines[7] = {sLong.c_str(), "2", "3", "4", "5", "6", "7"};
  // Seven lines are passed in, and the first is 600 bytes long.
  T_MESSAGEBOX_vSetupVariableConfMessageWithFixedImage("T", apLines, 7, "No", "Yes", Left, Right, Icon(), 0,
                                                       FALSE, FALSE);
  T_MESSAGEBOX_BOX_VIEW v{};
  ASSERT_TRUE(T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, 0, &v));
  EXPECT_EQ(v.eType, MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED_SCREEN_WIDE);
  // The stored line count is clamped to T_MESSAGEBOX_MAX_LINES.
  EXPECT_EQ(v.u32NumberOfInputLines, T_MESSAGEBOX_MAX_LINES);
  // The first line keeps T_MESSAGEBOX_LINE_BYTES minus 1 of its characters, leaving one byte for
  // its terminator.
  EXPECT_EQ(std::string(v.acStatement), std::string(T_MESSAGEBOX_LINE_BYTES - 1, 'x'));
  Refresh();  // draws five lines
  EXPECT_GT(m_canvas.Inked(), 0);
  T_MESSAGEBOX_vResetConfState();

  // A wide language: the line is cut at a whole character, with a two-byte end.
  UIENV_vSetLanguage(LANGUAGE_CHINESE_SIMPLIFIED);
  std::string sWide;
  // 300 two-byte characters make 600 bytes, far past one line.
  for (int i = 0; i < 300; ++i) sWide += std::string{'\x4e', '\x2d'};
  // The wide text ends with a two-byte zero.
  sWide += std::string(2, '\0');
  const char* apWide[1] = {sWide.c_str()};
  T_MESSAGEBOX_vSetupVariableConfMessageWithFixedImage("T", apWide, 1, "No", "Yes", Left, Right, Icon(), 0,
                                                       TRUE, FALSE);
  ASSERT_TRUE(T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, 0, &v));
  // The stored line equals the first T_MESSAGEBOX_LINE_BYTES minus 2 source bytes followed by two
  // zero bytes, checked over the full line width.
  EXPECT_EQ(std::string(v.acStatement, T_MESSAGEBOX_LINE_BYTES),
            sWide.substr(0, T_MESSAGEBOX_LINE_BYTES - 2) + std::string(2, '\0'));
  // Restores English for the tests that follow.
  UIENV_vSetLanguage(LANGUAGE_ENGLISH);
}

TEST_F(MessageBox, LabelsAreTheQueueingLanguagesAndTitlesFollowTheType) {
  UIENV_vSetLanguage(LANGUAGE_GERMAN);
  T_MESSAGEBOX_vSetupConfMessageNoTitle(kQuestion, Left, Right, TRUE, 0);
  T_MESSAGEBOX_vSetupConfMessageNoTitleWithCancel(kQuestion, Left, 0);
  T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle("Mode", kQuestion, Right, Left, FALSE, 0);
  // English is restored before the peek, so German labels below show that labels are chosen when a
  // box is queued.
  UIENV_vSetLanguage(LANGUAGE_ENGLISH);
  T_MESSAGEBOX_BOX_VIEW v{};
  ASSERT_TRUE(T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, 0, &v));
  EXPECT_EQ(v.pTitle, nullptr);
  // These are pointer comparisons against the language tables' entries, not comparisons of text.
  EXPECT_EQ(v.pLeftChoice, No[LANGUAGE_GERMAN]);
  EXPECT_EQ(v.pRightChoice, Yes[LANGUAGE_GERMAN]);
  ASSERT_TRUE(T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, 1, &v));
  EXPECT_EQ(v.eType, MESSAGE_BOX_TYPE_CANCEL_ONLY);
  EXPECT_EQ(v.pLeftChoice, Cancel_Choice[LANGUAGE_GERMAN]);
  EXPECT_EQ(v.pRightChoice, nullptr);
  ASSERT_TRUE(T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, 2, &v));
  EXPECT_EQ(v.pTitle, std::string("Mode"));
  // With the left choice not allowed, the language box has no left label, and its right label is
  // "No".
  EXPECT_EQ(v.pLeftChoice, nullptr) << "the left choice was not allowed";
  EXPECT_EQ(v.pRightChoice, No[LANGUAGE_GERMAN]);

  // An untitled type-1 box is drawn as the titled one is: "Confirm:".
  UiCanvas titled(800, 480), untitled(800, 480);
  WINDOW_SPECIFICATION w{};
  // Draws the front box, the untitled one, into its own canvas.
  T_MESSAGEBOX_vDrawMessageBoxLayer(&untitled.bmp, &w);
  // Called once for each of the three boxes queued above, so that the titled box queued next is
  // the one drawn.
  T_MESSAGEBOX_vResetConfState();
  T_MESSAGEBOX_vResetConfState();
  T_MESSAGEBOX_vResetConfState();
  UIENV_vSetLanguage(LANGUAGE_GERMAN);
  // Queued in German like the untitled box, so the labels on both canvases match.
  T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, Left, Right, TRUE, 0);
  UIENV_vSetLanguage(LANGUAGE_ENGLISH);
  T_MESSAGEBOX_vDrawMessageBoxLayer(&titled.bmp, &w);
  EXPECT_TRUE(titled.SameAs(untitled));
}

// --- the base-map box --------------------------------------------------------------------

U32 BaseMapStep() {
  // Starts at 99, outside the steps 0 to 2, so a failed fetch cannot pass for any expected step.
  U32 u32 = 99;
  H_DATABASE_bFetchU32(DBID_IBMU, &u32, nullptr, nullptr);
  return u32;
}

TEST_F(MessageBox, TheBaseMapBoxStepsThroughItsEntry) {
  struct STEP {
    U32 u32Step;         // "IBMU" before the key
    MSG_KEY_CHANGE key;  //
    U32 u32After;        // "IBMU" after it
    int nClick;          // 1 good, 2 bad
    bool bGone;          // the box closed
  } const kSteps[] = {
      {0, kRight, 1, 1, false}, {0, kLeft, 0, 1, true},   {0, kExit, 0, 1, true},  {0, kUp, 0, 2, false},
      {1, kLeft, 2, 1, false},  {1, kRight, 0, 1, true},  {1, kExit, 0, 1, true},  {1, kMenu, 1, 2, false},
      {2, kLeft, 2, 2, false},  {2, kRight, 2, 2, false}, {2, kExit, 2, 2, false},
  };
  for (const STEP& s : kSteps) {
    SCOPED_TRACE(testing::Message() << "IBMU " << s.u32Step << " key " << s.key.key << "/" << s.key.cursor);
    // The entry is reset to 0 before each queueing, because the last check shows the box is not
    // queued while the entry is not 0.
    H_DATABASE_bUpdateEverythingU32(DBID_IBMU, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    T_MESSAGEBOX_vSetupUpdateBaseMapDialog(1, 2, 3);
    ASSERT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), 1u);
    T_MESSAGEBOX_BOX_VIEW v{};
    T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, 0, &v);
    EXPECT_EQ(v.eType, MESSAGE_BOX_TYPE_UPDATE_BASE_MAP);
    EXPECT_EQ(std::string(v.acStatement), "IBMU");
    Refresh();
    EXPECT_EQ(KeyRequests(), Requests{}) << "answered through its entry, not its own keys";
    // The step is set after the draw, so the key below meets the box at that step.
    H_DATABASE_bUpdateValueU32(DBID_IBMU, s.u32Step, P_NORMAL);
    Drain();
    T_MESSAGEBOX_vHandleKey(&s.key);
    EXPECT_EQ(BaseMapStep(), s.u32After);
    EXPECT_EQ(Took(SEMA_KEYCLICK_GOOD), s.nClick == 1);
    EXPECT_EQ(Took(SEMA_KEYCLICK_BAD), s.nClick == 2);
    EXPECT_EQ(Took(SEMA_VIEW_UPDATE), s.bGone);
    EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), s.bGone ? 0u : 1u);
    // Removes the box whether or not it closed, so each step starts from an empty queue.
    T_MESSAGEBOX_vRemoveBaseMapUpdate();
    ASSERT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), 0u);
  }
  // Not queued again while the entry is not 0.
  H_DATABASE_bUpdateValueU32(DBID_IBMU, 1, P_NORMAL);
  // The entry is 1 at this point, so this call queues nothing.
  T_MESSAGEBOX_vSetupUpdateBaseMapDialog(1, 2, 3);
  EXPECT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), 0u);
}

// --- the lock -------------------------------------------------------------------------

TEST_F(MessageBox, ALayerWhoseLockIsHeldElsewhereDrawsNothing) {
  T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, Left, Right, TRUE, 0);
  T_MESSAGEBOX_vSetupLocalConfMessageWithTitle(kQuestion, Left, Right, TRUE, 0, 0, SPLIT_FULL_WINDOW);
  std::atomic<bool> bHeld{false}, bDone{false};
  // Holds the confirmation lock from another thread until the test has drawn. It gives up after
  // 20000 if bDone is never set.
  std::thread holder([&] {
    L_MUTEX_LockWait(RES_MESSAGEBOX_CONF);
    bHeld = true;
    SUPPORT_bWaitUntil([&] { return bDone.load(); }, 20000);
    L_MUTEX_Unlock(RES_MESSAGEBOX_CONF);
  });
  // Draws only once the lock is surely held.
  ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return bHeld.load(); }));
  Refresh();
  bDone = true;
  holder.join();
  // No ink at all: the local box queued above drew nothing either while the lock was held.
  EXPECT_EQ(m_canvas.Inked(), 0);
  // Nothing was drawn, so no keys were taken.
  EXPECT_EQ(KeyRequests(), Requests{});
  Refresh();
  // With the lock free, the same boxes now draw.
  EXPECT_GT(m_canvas.Inked(), 0);
}

// --- the task ----------------------------------------------------------------------------

// The view task's requests the test's mailbox received: (command, layer).
std::vector<std::pair<CMD_ID, LAYER_ID>> ViewRequests() {
  // Empties the view mailbox and keeps only register and unregister commands. Each register must
  // be for all uses and must name the matching draw function: the confirmation draw for
  // MESSAGEBOX_LAYER, and the local draw for any other layer.
  std::vector<std::pair<CMD_ID, LAYER_ID>> out;
  while (MSGHEADER* p = L_MBOX_Receive(kView)) {
    const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
    if (g->Cmd == CMD_ID_REGISTER_LAYER) {
      const auto* r = reinterpret_cast<const MSG_REGISTER_LAYER*>(p);
      EXPECT_EQ(r->where_used, USED_BY_ALL);
      EXPECT_EQ(r->pDrawFunction, r->layer == MESSAGEBOX_LAYER ? &T_MESSAGEBOX_vDrawMessageBoxLayer
                                                               : &T_MESSAGEBOX_vDrawLocalMessageBoxLayer);
      out.emplace_back(g->Cmd, r->layer);
    } else if (g->Cmd == CMD_ID_UNREGISTER_LAYER) {
      out.emplace_back(g->Cmd, reinterpret_cast<const MSG_UNREGISTER_LAYER*>(p)->layer);
    }
    H_MEMORY_vDumpMail(p);
  }
  return out;
}

void Mail(GENERIC_MESSAGE* p) {
  // A failed ASSERT here returns only from Mail; the calling test carries on from there with the
  // failure recorded.
  ASSERT_EQ(L_MBOX_SendWaitTicks(M_MESSAGEBOX, &p->msghdr, NORMAL_PRIORITY, kAck, 10000), 0);
}

TEST_F(MessageBox, TheTaskPublishesItsMailboxRegistersItsLayersAndAnswersKeys) {
  // Published so that the task's layer registrations come to the test's view mailbox.
  H_DATABASE_bUpdateEverythingU32(DBID_TVUE, kView, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  ASSERT_EQ(L_TASK_Start(MESSAGEBOXTASK), 0);
  using V = std::vector<std::pair<CMD_ID, LAYER_ID>>;
  // RUN_SYSTEM is mailed twice, and each time the test expects the mailbox to be published again
  // and both layers to be registered again.
  for (int i = 0; i < 2; ++i) {  // at every release
    GENERIC_MESSAGE run{};
    run.Cmd = CMD_ID_RUN_SYSTEM;
    Mail(&run);
    U32 u32 = 0;
    EXPECT_TRUE(H_DATABASE_bFetchU32(DBID_TMBX, &u32, nullptr, nullptr));
    EXPECT_EQ(u32, U32(M_MESSAGEBOX));
    // The confirmation layer is registered before the sweep-note layer.
    EXPECT_EQ(ViewRequests(),
              (V{{CMD_ID_REGISTER_LAYER, MESSAGEBOX_LAYER}, {CMD_ID_REGISTER_LAYER, SWEEP_NOTE_LAYER}}));
  }
  // A key event answers in the task's thread.
  T_MESSAGEBOX_vSetupConfMessageWithTitle(kQuestion, Left, Right, TRUE, 0);
  Refresh();
  MSG_KEY_CHANGE key = kRight;
  // The key event is mailed, so the answer runs in the task's thread; the log is read after the
  // acknowledged send.
  Mail(&key.header);
  EXPECT_EQ(g_sRan, "R");
  EXPECT_EQ(Boxes(), 0u);

  GENERIC_MESSAGE down{};
  down.Cmd = CMD_ID_SHUTDOWN;
  // After shutdown, both layers are unregistered in the same order as they were registered.
  Mail(&down);
  EXPECT_EQ(ViewRequests(),
            (V{{CMD_ID_UNREGISTER_LAYER, MESSAGEBOX_LAYER}, {CMD_ID_UNREGISTER_LAYER, SWEEP_NOTE_LAYER}}));
}

TEST(MessageBoxTask, MailboxEntryTakenByAStrongerWriterIsFatal) {
  // In a child process, DBID_TMBX is already held at P_HIGHEST by another writer with another
  // mailbox. The task's own publication at RUN_SYSTEM must then end the process with exit code 10.
  EXPECT_EXIT(
      {
        UIENV_vSetLanguage(0);
        L_MBOX_DefineSema(M_MESSAGEBOX, SEMA_MBOX_MESSAGEBOX);
        H_DATABASE_bUpdateEverythingU32(DBID_TMBX, 44, P_HIGHEST, D_MAILBOX, nullptr, DB_NEVER_STALE);
        L_TASK_Start(MESSAGEBOXTASK);
        auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
        p->Cmd = CMD_ID_RUN_SYSTEM;
        L_MBOX_Send(M_MESSAGEBOX, &p->msghdr, NORMAL_PRIORITY, 0);
        L_SEMA_WaitTicks(kAck, 20000);
      },
      ::testing::ExitedWithCode(10), "");
}

}  // namespace

}  // namespace test_messagebox
