// The date and time editor with its key events handed over directly: the
// walk through its items, the fields' ranges, the question on EXIT, the
// refusals, the clock setting in UTC and its pictures. Requests to the
// keyboard and view tasks go to mailboxes the test reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "graphics/color.h"
#include "graphics/g_icon.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "support/png_dump.h"
#include "ui/layer_id.h"
#include "ui/u_datetime.h"
#include "ui_env.h"
#include "support/paths.h"

namespace test_datetime {

namespace {

// Published as "TKBD" in SetUp, so every key registration and removal the editor mails lands here,
// where Requests() drains it.
constexpr MBOX kKeyboard = M_KEYB;  // read by the test in place of the keyboard task
constexpr MBOX kView = M_VIEW;      // and of the view task

// Holds each command line handed to Record, in order; SetUp and each key case clear it, so its
// size counts the clock settings made since.
std::vector<std::string>& g_commands = *new std::vector<std::string>;
// Installed as the command runner in SetUp, it stores the line instead of running it and returns 0
// for every line, so saving never reaches the machine's clock.
int Record(const char* zCommand) {
  g_commands.emplace_back(zCommand);
  return 0;
}

// Requests in a line each: "register keys K", "unregister keys K", "layer
// on/off N".
std::vector<std::string> Requests() {
  std::vector<std::string> out;
  // The view mailbox is drained first, so a layer request always comes before the key requests,
  // matching the order of kOpened and kClosed.
  for (MBOX m : {kView, kKeyboard}) {
    while (MSGHEADER* p = L_MBOX_Receive(m)) {
      const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
      if (g->Cmd == CMD_ID_REGISTER_LAYER) {
        const auto* r = reinterpret_cast<const MSG_REGISTER_LAYER*>(p);
        // A layer registration must draw with the editor's own draw function and be used by all.
        EXPECT_EQ(r->pDrawFunction, &U_DATETIME_vDrawDateTimeMenu);
        EXPECT_EQ(r->where_used, USED_BY_ALL);
        out.push_back("layer on " + std::to_string(r->layer));
      } else if (g->Cmd == CMD_ID_UNREGISTER_LAYER) {
        out.push_back("layer off " + std::to_string(reinterpret_cast<const MSG_UNREGISTER_LAYER*>(p)->layer));
      } else if (g->Cmd == CMD_ID_REGISTER_FOR_KEYS) {
        const auto* r = reinterpret_cast<const MSG_REGISTER_FOR_KEYS*>(p);
        EXPECT_EQ(r->mailbox, M_SYSTIME_EDIT);
        EXPECT_EQ(r->usage, REGISTER_DIALOG_BOX);
        EXPECT_EQ(r->state, KEY_DOWN);
        // Only the cursor-pad registration asks for four-way cursor mode with repeat and
        // acceleration; the other registration must ask for none of them.
        const bool bPad = r->keys == KEY_CURSOR;
        EXPECT_EQ(r->cursor_mode, bPad ? CURSOR_4 : NOT_CURSOR_KEY);
        EXPECT_EQ(r->repeat, bPad ? TRUE : FALSE);
        EXPECT_EQ(r->accelerate, bPad ? TRUE : FALSE);
        out.push_back("register keys " + std::to_string(r->keys));
      } else if (g->Cmd == CMD_ID_UNREGISTER_FOR_KEYS) {
        const auto* r = reinterpret_cast<const MSG_UNREGISTER_FOR_KEYS*>(p);
        EXPECT_EQ(r->mailbox, M_SYSTIME_EDIT);
        out.push_back("unregister keys " + std::to_string(r->keys));
      }
      // Every message is freed, including commands not matched above, so both mailboxes are empty
      // for the next case.
      H_MEMORY_vDumpMail(p);
    }
  }
  return out;
}
const std::vector<std::string> kOpened = {"layer on 350", "register keys 65519", "register keys 16"};
const std::vector<std::string> kClosed = {"layer off 350", "unregister keys 65519", "unregister keys 16"};

// Presses the keys of the word, one letter each: U D L R the cursor pad, X
// EXIT, M MENU. The answers, 'y' taken and 'n' refused.
std::string Press(const std::string& sKeys) {
  std::string sAnswers;
  for (char c : sKeys) {
    // Zero-initialised so the fields not set below are defined; a count of 1 is one press.
    MSG_KEY_CHANGE k{};
    k.header.Cmd = CMD_ID_KEY_CHANGE;
    k.state = KEY_DOWN;
    k.count = 1;
    k.key = KEY_CURSOR;
    // R and any other letter give CURSOR_EAST; for X and M the key is then replaced, so their
    // cursor field stays east.
    k.cursor = c == 'U' ? CURSOR_NORTH : c == 'D' ? CURSOR_SOUTH : c == 'L' ? CURSOR_WEST : CURSOR_EAST;
    if (c == 'X') k.key = KEY_EXIT;
    if (c == 'M') k.key = KEY_MENU;
    const bool bTaken = U_DATETIME_bHandleKeys(&k) == TRUE;
    // Every press clicks: good when taken, bad when refused.
    EXPECT_EQ(L_SEMA_WaitTicks(bTaken ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD, 1), 0) << c;
    sAnswers += bTaken ? 'y' : 'n';
  }
  return sAnswers;
}

class DateTimeEditor : public ::testing::Test {
 protected:
  // Publishes both mailboxes before each test so the editor's requests reach the mailboxes the
  // test reads, and routes commands to Record.
  void SetUp() override {
    UIENV_vSetLanguage(LANGUAGE_ENGLISH);
    H_DATABASE_bUpdateEverythingU32(DBID_TKBD, kKeyboard, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(DBID_TVUE, kView, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    L_UTILS_vSetCommandRunner(Record);
    g_commands.clear();
  }
  // Clears the runner so no later test records into g_commands.
  void TearDown() override { L_UTILS_vSetCommandRunner(nullptr); }
};

TEST_F(DateTimeEditor, OpensOnTheTimeRowWithEveryFieldZero) {
  U_DATETIME_vDateTimeSetup();
  EXPECT_EQ(Requests(), kOpened);
  const U_DATETIME_STATE s = U_DATETIME_State();
  EXPECT_EQ(s.ctrl.eMenuState, EDIT_TIME);
  EXPECT_FALSE(s.ctrl.bConfirm);
  EXPECT_FALSE(s.ctrl.bDateTimeChanged);
  EXPECT_TRUE(s.bOpen);
  for (U32 u32 : {s.u32Hours, s.u32Minutes, s.u32Seconds, s.u32Month, s.u32Day, s.u32Year})
    EXPECT_EQ(u32, 0u);
}

struct KEY_CASE {
  const char* zName;
  const char* zKeys;            // the keys pressed after opening
  const char* zAnswers;         // taken (y) or refused (n), key by key
  DATE_TIME_MENU_STATE eFocus;  // the focus after them
  std::vector<U32> fields;      // hours, minutes, seconds, month, day, year
  bool bQuestion;               // "Save Changes?" is up
  bool bOpen;                   // the editor is still open
};

// Each case opens a fresh editor. For example, "hours wrap both ways" (RDDUUU): R focuses hours, D
// takes 0 to 23, D gives 22, U gives 23, U wraps to 0 and U gives 1.
const KEY_CASE kKeyCases[] = {
    {"Time refuses up", "U", "n", EDIT_TIME, {0, 0, 0, 0, 0, 0}, false, true},
    {"down to Save, which refuses down", "DDD", "yyn", EDIT_SAVE, {0, 0, 0, 0, 0, 0}, false, true},
    {"up from Save to Time", "DDUU", "yyyy", EDIT_TIME, {0, 0, 0, 0, 0, 0}, false, true},
    {"right walks the time row to Date", "RRRR", "yyyy", EDIT_DATE, {0, 0, 0, 0, 0, 0}, false, true},
    {"right walks the date row to Save", "DRRRR", "yyyyy", EDIT_SAVE, {0, 0, 0, 0, 0, 0}, false, true},
    {"left walks back to the row", "RRLL", "yyyy", EDIT_TIME, {0, 0, 0, 0, 0, 0}, false, true},
    {"left on the rows and Save refused", "LDLDL", "nynyn", EDIT_SAVE, {0, 0, 0, 0, 0, 0}, false, true},
    {"hours wrap both ways", "RDDUUU", "yyyyyy", EDIT_HOURS, {1, 0, 0, 0, 0, 0}, false, true},
    {"hours below 0 are 23", "RD", "yy", EDIT_HOURS, {23, 0, 0, 0, 0, 0}, false, true},
    {"minutes and seconds below 0 are 59", "RRDRD", "yyyyy", EDIT_SECONDS, {0, 59, 59, 0, 0, 0}, false, true},
    {"month opens at 0 and steps into 1-12", "DRU", "yyy", EDIT_MONTH, {0, 0, 0, 1, 0, 0}, false, true},
    {"month below its range is 12", "DRUD", "yyyy", EDIT_MONTH, {0, 0, 0, 12, 0, 0}, false, true},
    {"day below 0 is 31, above 31 is 1", "DRRDU", "yyyyy", EDIT_DAY, {0, 0, 0, 0, 1, 0}, false, true},
    {"year below 0 is 38", "DRRRD", "yyyyy", EDIT_YEAR, {0, 0, 0, 0, 0, 38}, false, true},
    {"year above 38 is 0", "DRRRDU", "yyyyyy", EDIT_YEAR, {0, 0, 0, 0, 0, 0}, false, true},
    {"Save refused while unchanged", "DDR", "yyn", EDIT_SAVE, {0, 0, 0, 0, 0, 0}, false, true},
    {"Save refused while the month is 0", "DRRURRR", "yyyyyyn", EDIT_SAVE, {0, 0, 0, 0, 1, 0}, false, true},
    {"Save refused while the day is 0", "DRURRRR", "yyyyyyn", EDIT_SAVE, {0, 0, 0, 1, 0, 0}, false, true},
    {"other keys refused", "M", "n", EDIT_TIME, {0, 0, 0, 0, 0, 0}, false, true},
    {"EXIT unchanged closes", "X", "y", EDIT_TIME, {0, 0, 0, 0, 0, 0}, false, false},
    {"EXIT changed asks", "RUX", "yyy", EDIT_HOURS, {1, 0, 0, 0, 0, 0}, true, true},
    {"the question: left closes without saving", "RUXL", "yyyy", EDIT_TIME, {1, 0, 0, 0, 0, 0}, false, false},
    {"the question on Save: EXIT refused",
     "DRURURRXX",
     "yyyyyyyyn",
     EDIT_SAVE,
     {0, 0, 0, 1, 1, 0},
     true,
     true},
    {"the question: right saves", "DRURUXR", "yyyyyyy", EDIT_TIME, {0, 0, 0, 1, 1, 0}, false, false},
};

TEST_F(DateTimeEditor, KeysWalkTheItemsAndStepTheFieldsWithinTheirRanges) {
  for (const KEY_CASE& c : kKeyCases) {
    SCOPED_TRACE(c.zName);
    g_commands.clear();
    U_DATETIME_vDateTimeSetup();
    // Discards the opening requests, so the check after the keys sees only what the keys caused.
    Requests();
    EXPECT_EQ(Press(c.zKeys), c.zAnswers);
    const U_DATETIME_STATE s = U_DATETIME_State();
    EXPECT_EQ(s.ctrl.eMenuState, c.eFocus);
    EXPECT_EQ((std::vector<U32>{s.u32Hours, s.u32Minutes, s.u32Seconds, s.u32Month, s.u32Day, s.u32Year}),
              c.fields);
    EXPECT_EQ(s.ctrl.bConfirm == TRUE, c.bQuestion);
    EXPECT_EQ(s.bOpen == TRUE, c.bOpen);
    EXPECT_EQ(Requests(), c.bOpen ? std::vector<std::string>{} : kClosed);
    // Only the case named "right saves" sets the clock; the "EXIT refused" case leaves the
    // question up, so it records nothing.
    const bool bSaved = std::string(c.zName).find("right saves") != std::string::npos;
    EXPECT_EQ(g_commands.size(), bSaved ? 1u : 0u);
  }
}

TEST_F(DateTimeEditor, SavingSetsTheClockInUtcAndCarriesADayPastTheMonthsEnd) {
  // A zone far from UTC: the fields must not move by its offset.
  setenv("TZ", "America/New_York", 1);
  tzset();
  U_DATETIME_vDateTimeSetup();
  // 13:00:00 on 31 February 2023, a common year.
  EXPECT_EQ(
      Press(std::string("R") + std::string(13, 'U') + "L" + "DRUURD" + "R" + std::string(23, 'U') + "RR"),
      std::string(47, 'y'));
  // A single save gives exactly one command.
  ASSERT_EQ(g_commands.size(), 1u);
  // The clock is set in UTC from the fields as entered, so the New York offset does not show in
  // the time.
  EXPECT_EQ(g_commands[0], "date -u -s 2023.03.03-13:00:00 > /dev/null");
  const U_DATETIME_STATE s = U_DATETIME_State();
  EXPECT_FALSE(s.bOpen);
  EXPECT_EQ(s.ctrl.eMenuState, EDIT_TIME);
  EXPECT_FALSE(s.ctrl.bDateTimeChanged);
  // Clearing TZ and calling tzset again returns later tests to the default zone.
  unsetenv("TZ");
  tzset();
}

TEST_F(DateTimeEditor, PicturesOfTheOpeningTheFieldsAndTheQuestion) {
  G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
  struct PICTURE {
    const char* zName;
    const char* zKeys;  // pressed after opening
  } const kPictures[] = {
      {"opened", ""},
      {"day_field", "DRUURDU"},
      {"question", "DRUURDUX"},
  };
  // Each picture reopens the editor, so its keys start from the zeroed fields.
  for (const PICTURE& p : kPictures) {
    SCOPED_TRACE(p.zName);
    U_DATETIME_vDateTimeSetup();
    // The answers are not checked here; "day_field" leaves month 2 and day 1, with the day going
    // from 0 to 31 and then wrapping to 1. "question" adds EXIT over that change, so the question
    // is up.
    Press(p.zKeys);
    UiCanvas screen(800, 480, 0x0A4F);
    WINDOW_SPECIFICATION w{};
    U_DATETIME_vDrawDateTimeMenu(&screen.bmp, &w);
    const std::string name = std::string("datetime_") + p.zName;
    const std::string ref = std::string(SUPPORT_zSourceDir()) + "/tests/ui/ref/" + name + ".png";
    const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/" + name + "_actual.png";
    // A nonzero result is a mismatch. The third argument names where the drawn bitmap is written,
    // and the failure message points there.
    EXPECT_EQ(PNGDUMP_nCompareBitmap(ref.c_str(), &screen.bmp, actual.c_str()), 0) << "see " << actual;
  }
}

}  // namespace

}  // namespace test_datetime
