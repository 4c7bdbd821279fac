// The point-of-sale demo player stepped through its test substitute: each
// demo tick runs one step, and the timer each step asks for is read instead
// of waited for. Scripts other than the built-in one are put in its place.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/state.h"
#include "graphics/color.h"
#include "kernel/lsvc.h"
#include "lang/language.h"
#include "support/scratch_root.h"
#include "ui/layer_id.h"
#include "ui/t_keyboard.h"
#include "ui_env.h"
#include "support/paths.h"

namespace test_pos_script {

namespace {

namespace fs = std::filesystem;

// What the player asked of the world outside it.
struct WORLD {
  std::vector<TICKS> timers;                          // each timer asked for
  std::vector<std::pair<U32, CURSOR_POSITION>> keys;  // each key pressed
  std::vector<std::string> views;                     // each view looked up
  std::vector<std::string> photos;                    // each photo loaded
  int nResets = 0;                                    // reset broadcasts
  bool bPhotoLoads = true;                            // the card task answers
};
WORLD s_world;

void s_vTimer(TICKS t) { s_world.timers.push_back(t); }
LAYER_ID s_eView(char* zName) {
  s_world.views.push_back(zName);
  return std::string(zName) == "SONAR VIEW" ? SONAR_VIEW_PRIORITY : UNKNOWN_VIEW;
}
void s_vKey(U32 u32Key, CURSOR_POSITION cursor) { s_world.keys.emplace_back(u32Key, cursor); }
void s_vReset() { ++s_world.nResets; }
BOOLEAN s_bPhoto(BITMAP** /*ppBitmap*/, char* zPath) {
  s_world.photos.push_back(zPath);
  return s_world.bPhotoLoads ? TRUE : FALSE;
}
const T_KEYBOARD_POS_HOOKS s_hooks = {s_vTimer, s_eView, s_vKey, s_vReset, s_bPhoto};

FOURCHARID s_Id(const char* z) {
  return static_cast<FOURCHARID>(static_cast<U8>(z[0])) |
         static_cast<FOURCHARID>(static_cast<U8>(z[1])) << 8 |
         static_cast<FOURCHARID>(static_cast<U8>(z[2])) << 16 |
         static_cast<FOURCHARID>(static_cast<U8>(z[3])) << 24;
}

U32 s_u32Entry(const char* zId, U32 u32Missing = 0xDEADBEEF) {
  U32 u32 = u32Missing;
  H_DATABASE_bFetchU32(s_Id(zId), &u32, nullptr, nullptr);
  return u32;
}

class PosScript : public ::testing::Test {
 protected:
  void SetUp() override {
    UIENV_vSetLanguage(LANGUAGE_ENGLISH);
    T_KEYBOARD_vSetPOSHooks(&s_hooks);
  }
  void TearDown() override {
    T_KEYBOARD_vSetPOSHooks(nullptr);
    T_KEYBOARD_vSetPOSScript(nullptr, 0);
  }

  // Puts the script in place of the built-in one and plays the set-up and
  // the preamble of VIEW presses, 10 s apart, checking them on the way.
  void Start(const std::string& sScript) {
    m_sScript = sScript;
    T_KEYBOARD_vSetPOSScript(reinterpret_cast<const U8*>(m_sScript.data()),
                             static_cast<U32>(m_sScript.size()));
    T_KEYBOARD_vRestartTutorial();
    s_world = WORLD{};
    T_KEYBOARD_vPOSTick();  // the set-up
    ASSERT_TRUE(T_KEYBOARD_sPOSState().bInTutorial);
    ASSERT_EQ(s_world.timers, std::vector<TICKS>{100});
    for (U32 n = 7; n > 0; --n) {
      ASSERT_EQ(T_KEYBOARD_sPOSState().u32PreambleCount, n);
      T_KEYBOARD_vPOSTick();
    }
    ASSERT_EQ(T_KEYBOARD_sPOSState().u32PreambleCount, 0u);
    ASSERT_EQ(s_world.keys.size(), 7u);
    for (const auto& [key, cursor] : s_world.keys) {
      EXPECT_EQ(key, KEY_VIEW);
      EXPECT_EQ(cursor, CURSOR_ILLEGAL);
    }
    ASSERT_EQ(s_world.timers, (std::vector<TICKS>{100, 10000, 10000, 10000, 10000, 10000, 10000, 10000}));
    s_world = WORLD{};
  }

  // Plays n steps; the timers they asked for.
  std::vector<TICKS> Steps(int n) {
    s_world.timers.clear();
    for (int i = 0; i < n; ++i) T_KEYBOARD_vPOSTick();
    return s_world.timers;
  }

  std::string m_sScript;
};

TEST_F(PosScript, LineReaderSkipsBlanksAndCommentsAndCutsLongLines) {
  const std::string sLong(150, 'x');
  m_sScript = "  \r\n\t// a comment\r\nWAIT 1  \t\n\n\rVIEW a // b\r" + sLong + "\nlast";
  T_KEYBOARD_vSetPOSScript(reinterpret_cast<const U8*>(m_sScript.data()), static_cast<U32>(m_sScript.size()));
  T_KEYBOARD_vRestartTutorial();
  T_KEYBOARD_vPOSTick();  // takes the script
  struct Line {
    SCRIPT_LINE eKind;
    std::string sText;
    U32 u32Offset;  // of a valid line
  } const aExpected[] = {
      {COMMENT_LINE, "", 0},           {VALID_LINE, "WAIT 1", 19},
      {VALID_LINE, "VIEW a // b", 31}, {VALID_LINE, sLong.substr(0, 99), 43},
      {VALID_LINE, "last", 194},       {VALID_LINE, "WAIT 1", 19},  // reading starts again at the beginning
  };
  U32 u32Zero = 0;
  U32* pGoto = &u32Zero;
  for (const Line& e : aExpected) {
    char acLine[T_KEYBOARD_POS_LINE_BYTES + 8];
    std::memset(acLine, 0x55, sizeof acLine);
    U32 u32Offset = 0xFFFF;
    const SCRIPT_LINE eKind = T_KEYBOARD_eGetScriptLine(acLine, &u32Offset, pGoto);
    pGoto = nullptr;
    if (eKind == COMMENT_LINE && e.eKind == VALID_LINE) {
      const SCRIPT_LINE eNext = T_KEYBOARD_eGetScriptLine(acLine, &u32Offset, nullptr);
      ASSERT_EQ(eNext, VALID_LINE) << e.sText;
    } else {
      ASSERT_EQ(eKind, e.eKind) << e.sText;
    }
    if (e.eKind != VALID_LINE) continue;
    EXPECT_EQ(std::string(acLine), e.sText);
    EXPECT_EQ(u32Offset, e.u32Offset) << e.sText;
    // Nothing past the line's buffer was touched.
    for (size_t i = T_KEYBOARD_POS_LINE_BYTES; i < sizeof acLine; ++i) EXPECT_EQ(acLine[i], 0x55);
  }
  char acTrim[] = "VIEW a  // comment  ";
  EXPECT_STREQ(T_KEYBOARD_psTrim(acTrim), "VIEW a");
}

TEST_F(PosScript, CommandWordsInAnyCase) {
  struct Case {
    const char* zLine;
    POS_COMMAND eCommand;
  } const aCases[] = {
      {"chapter X", CHAPTER},
      {"EndChapter", END_CHAPTER},
      {"VIEW sonar", CHANGE_VIEW},
      {"key MENU", CHANGE_KEY},
      {"Wait\t2", WAIT},
      {"BALLOON 1", BALLOON},
      {"endballoon", END_BALLOON},
      {"NOBALLOON", NO_BALLOON},
      {"MoreInfo A", MORE_INFO},
      {"ENDMOREINFO", END_MORE_INFO},
      {"set STVG 0", SET_DB_ITEM},
      {"photo OFF", PHOTO},
      {"splash", SPLASH},
      {"EXITMESSAGEBOX", EXIT_MESSAGE_BOX},
      {"selectchapter default 1", SELECT_CHAPTER},
      {"SUBCHAPTER 1", SUB_CHAPTER},
      {"", BAD_COMMAND},
      {"WAITING 2", BAD_COMMAND},
      {"SELECTCHAPTERXYZW 1", BAD_COMMAND},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", BAD_COMMAND},
  };
  for (const Case& c : aCases) {
    std::string s = c.zLine;
    EXPECT_EQ(T_KEYBOARD_eGetCommand(s.data()), c.eCommand) << c.zLine;
  }
}

// Malformed and edge-case lines: each plays on with the timer it asks for,
// or stops the script with its error and asks for nothing more.
TEST_F(PosScript, EachLinePlaysOnOrStopsWithItsError) {
  const std::string sLong(200, 'z');
  struct Case {
    const char* zWhat;
    std::string sScript;
    int nSteps;
    ERROR_CODE eError;
    std::vector<TICKS> timers;
  } const aCases[] = {
      {"wait in tenths", "WAIT 0.05\nWAIT 8\nWAIT 2.55\nWAIT 0.3", 4, NO_ERROR, {0, 8000, 2500, 300}},
      {"negative wait waits nothing", "WAIT -3", 1, NO_ERROR, {0}},
      {"huge wait is bounded", "WAIT 1e12", 1, NO_ERROR, {0x7FFFFFFF}},
      {"unreadable wait waits nothing", "WAIT soon", 1, NO_ERROR, {0}},
      {"wait without a time", "WAIT", 1, ERR_NO_WAIT, {}},
      {"set then the next line after 300 ms", "set STVG 0\nWAIT 1", 2, NO_ERROR, {300, 1000}},
      {"set with a short id", "SET ST 5", 1, ERR_NO_FCID, {}},
      {"set without an id", "SET", 1, ERR_NO_FCID, {}},
      {"set without a value", "SET STVG", 1, ERR_NO_FCID_DATA, {}},
      {"view without a name", "VIEW", 1, ERR_NO_VIEW, {}},
      {"view of a comment alone", "VIEW // nothing", 1, ERR_NO_VIEW, {}},
      {"unknown view", "VIEW nowhere", 1, ERR_BAD_VIEW, {}},
      {"known view", "VIEW sonar View // the 2-D picture", 1, NO_ERROR, {100}},
      {"key without a name", "KEY", 1, ERR_NO_KEY, {}},
      {"unknown key", "KEY SHIFT", 1, ERR_BAD_KEY, {}},
      {"key name too long", "KEY CURSOR_RIGHTWARDS", 1, ERR_BAD_KEY, {}},
      {"photo without a name", "PHOTO", 1, ERR_NO_NAME, {}},
      {"photo nowhere", "PHOTO PHOTO99.png", 1, ERR_NO_PHOTO, {}},
      {"photo off", "PHOTO off", 1, NO_ERROR, {100}},
      {"balloon short of parameters", "BALLOON 10 20 300", 1, ERR_BALLOON_PARAMETERS, {}},
      {"balloon title without quotes", "BALLOON 10 20 300 2 Title", 1, ERR_BALLOON_PARAMETERS, {}},
      {"balloon title not closed", "BALLOON 10 20 300 2 \"Title", 1, ERR_BALLOON_PARAMETERS, {}},
      {"balloon without its end", "BALLOON 1 2 3 1 \"T\"\nline", 1, NO_ERROR, {100}},
      {"chapter without a name", "CHAPTER", 1, ERR_NO_CHAPTER, {}},
      {"more information without a name", "CHAPTER A\nMOREINFO", 2, ERR_NO_CHAPTER, {100}},
      {"more information without its end", "CHAPTER A\nMOREINFO B\nWAIT 1", 2, ERR_NO_CHAPTER, {100}},
      {"more information on a missing chapter",
       "CHAPTER A\nMOREINFO B\nENDMOREINFO",
       2,
       ERR_NO_CHAPTER,
       {100}},
      {"chapter selection without a number", "SELECTCHAPTER DEFAULT", 1, ERR_NO_CHAPTER, {}},
      {"chapter selection nobody carries",
       "SELECTCHAPTER DEFAULT 7\nSUBCHAPTER 1\nSUBCHAPTER",
       1,
       ERR_NO_CHAPTER,
       {}},
      {"unknown and overlong words pass", "JUMP 3\n" + sLong + "\nWAIT 1", 3, NO_ERROR, {100, 100, 1000}},
      {"overlong wait line", "WAIT 4" + sLong, 1, NO_ERROR, {4000}},
      {"script of comments only", "// one\n\n   // two\n", 1, ERR_NO_CHAPTER, {}},
      {"end balloon, sub-chapter, splash and exit box",
       "ENDBALLOON\nSUBCHAPTER 2\nSPLASH\nEXITMESSAGEBOX",
       4,
       NO_ERROR,
       {100, 100, 100, 100}},
  };
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.zWhat);
    Start(c.sScript);
    EXPECT_EQ(Steps(c.nSteps), c.timers);
    EXPECT_EQ(T_KEYBOARD_sPOSState().eError, c.eError)
        << T_KEYBOARD_pcPOSErrorText(T_KEYBOARD_sPOSState().eError);
    if (c.eError != NO_ERROR) {
      // Stopped: further ticks ask for nothing and change nothing.
      EXPECT_TRUE(Steps(3).empty());
    }
  }
}

TEST_F(PosScript, CommandsDoWhatTheySay) {
  Start("SET SSPL 0x12\nSET SSS2 010\nset STVG 7\nVIEW sonar view\nKEY cursor_right\nKEY exit\nSPLASH");
  Steps(5);
  EXPECT_EQ(s_u32Entry("SSPL"), 18u);  // hexadecimal
  EXPECT_EQ(s_u32Entry("SSS2"), 8u);   // octal
  EXPECT_EQ(s_u32Entry("STVG"), 7u);
  S32 s32View = 0;
  H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
  EXPECT_EQ(s32View, SONAR_VIEW_PRIORITY);
  EXPECT_EQ(s_world.views, std::vector<std::string>{"SONAR VIEW"});
  ASSERT_EQ(s_world.keys.size(), 1u);
  EXPECT_EQ(s_world.keys[0], std::make_pair(KEY_CURSOR, CURSOR_EAST));
  Steps(2);
  ASSERT_EQ(s_world.keys.size(), 2u);
  EXPECT_EQ(s_world.keys[1], std::make_pair(KEY_EXIT, CURSOR_ILLEGAL));
  H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
  EXPECT_EQ(s32View, STARTUP_SPLASH_VIEW_PRIORITY);
}

// A photo is looked for on the first card, the second card and the unit's
// own folder, in that order, and loaded without its extension; one that the
// card task does not bring in time is not shown and the script goes on.
TEST_F(PosScript, PhotosComeFromTheirThreePlaces) {
  SUPPORT_ScratchRoot root;
  auto vPut = [&](const char* zPath) {
    fs::create_directories(fs::path(root.file(zPath)).parent_path());
    std::ofstream(root.file(zPath)) << "x";
  };
  vPut("/usr/varnoth/posphoto/480_800/PHOTO5.PNG");
  vPut("/usr/varnoth/posphoto/480_800/PHOTO6.PNG");
  vPut("/mnt/mmc1/PHOTO6.PNG");
  vPut("/usr/varnoth/posphoto/480_800/PHOTO7.PNG");
  vPut("/mnt/mmc1/PHOTO7.PNG");
  vPut("/mnt/mmc0/PHOTO7.PNG");
  Start("PHOTO photo5.png\nPHOTO Photo6.png\nPHOTO PHOTO7.png\nPHOTO OFF\nPHOTO PHOTO5.png\nWAIT 1");
  EXPECT_EQ(Steps(3), (std::vector<TICKS>{100, 100, 100}));
  EXPECT_EQ(s_world.photos, (std::vector<std::string>{"/usr/varnoth/posphoto/480_800/PHOTO5",
                                                      "/mnt/mmc1/PHOTO6", "/mnt/mmc0/PHOTO7"}));
  EXPECT_TRUE(T_KEYBOARD_sPOSState().bShowImage);
  Steps(1);
  EXPECT_FALSE(T_KEYBOARD_sPOSState().bShowImage);
  s_world.bPhotoLoads = false;
  EXPECT_EQ(Steps(2), (std::vector<TICKS>{100, 1000}));
  EXPECT_FALSE(T_KEYBOARD_sPOSState().bShowImage);
  EXPECT_EQ(T_KEYBOARD_sPOSState().eError, NO_ERROR);
}

TEST_F(PosScript, BalloonTakesItsFieldsAndBoundedText) {
  const std::string sWide(80, 'w');
  std::string sScript =
      "BALLOON 10 20 300 2 \"" + std::string(60, 'T') + "\" 5 6\nline one\n// not text\nline two\n";
  for (int i = 0; i < 12; ++i) sScript += sWide + "\n";
  sScript += "ENDBALLOON\nWAIT 3";
  Start(sScript);
  EXPECT_EQ(Steps(2), (std::vector<TICKS>{100, 3000}));
  const T_KEYBOARD_POS_STATE s = T_KEYBOARD_sPOSState();
  EXPECT_EQ(std::string(s.acBalloonTitle), std::string(39, 'T'));
  EXPECT_EQ(s.s32BalloonX, 10);
  EXPECT_EQ(s.s32BalloonY, 20);
  EXPECT_EQ(s.u32BalloonWidth, 300u);
  EXPECT_EQ(s.u32BalloonLines, 2u);
  EXPECT_EQ(s.s32PointerX, 5);
  EXPECT_EQ(s.s32PointerY, 6);
  EXPECT_TRUE(s.bBalloonActive);
  const std::string sText(s.acBalloonText, strnlen(s.acBalloonText, sizeof s.acBalloonText));
  ASSERT_LT(sText.size(), sizeof s.acBalloonText);
  EXPECT_EQ(sText.rfind("line one\nline two\n" + sWide + "\n", 0), 0u);
  EXPECT_EQ(sText.back(), '\r');

  // Without pointer numbers the pointer is (-1, -1); an immediate end gives
  // the text CR alone; hidden balloons stay inactive.
  H_DATABASE_bUpdateValueU32(DBID_SDBV, FALSE, P_NORMAL);
  Start("BALLOON 1 2 3 4 \"A\"\nENDBALLOON\nNOBALLOON");
  Steps(1);
  T_KEYBOARD_POS_STATE t = T_KEYBOARD_sPOSState();
  EXPECT_EQ(t.s32PointerX, -1);
  EXPECT_EQ(t.s32PointerY, -1);
  EXPECT_EQ(std::string(t.acBalloonText), "\r");
  EXPECT_FALSE(t.bBalloonActive);
  H_DATABASE_bUpdateValueU32(DBID_SDBV, TRUE, P_NORMAL);
}

// The chapter loops; an offered sub-chapter is entered with the cursor key
// and left at its end, back after the offer; offers nested past the stack
// are passed over.
TEST_F(PosScript, ChaptersLoopAndSubChaptersComeBack) {
  const std::string sScript =
      "CHAPTER MAIN\n"    // 0
      "WAIT 1\n"          // 13
      "MOREINFO EXTRA\n"  // 20
      "WAIT 2\n"          // 35
      "ENDMOREINFO\n"     // 42
      "WAIT 3\n"          // 54
      "ENDCHAPTER\n"      // 61
      "CHAPTER EXTRA\n"   // 72
      "WAIT 4\n"          // 86
      "WAIT 5\n"          // 93
      "ENDCHAPTER\n";
  Start(sScript);
  EXPECT_EQ(Steps(3), (std::vector<TICKS>{100, 1000, 100}));  // CHAPTER, WAIT 1, MOREINFO
  T_KEYBOARD_POS_STATE s = T_KEYBOARD_sPOSState();
  EXPECT_TRUE(s.bMoreInfo);
  EXPECT_EQ(s.s32StackTop, 1);
  EXPECT_EQ(s.s32ActiveChapter, 0);
  EXPECT_STREQ(s.acChapterName[1], "EXTRA");
  EXPECT_EQ(s.au32ChapterStart[1], 93u);   // the second line after its CHAPTER line
  EXPECT_EQ(s.au32ChapterResume[0], 54u);  // after ENDMOREINFO

  // The cursor key enters the offer.
  MSG_KEY_CHANGE key{};
  key.key = KEY_CURSOR;
  key.state = KEY_DOWN;
  key.cursor = CURSOR_EAST;
  T_KEYBOARD_vPOSKeyEvent(&key);
  s = T_KEYBOARD_sPOSState();
  EXPECT_EQ(s.s32ActiveChapter, 1);
  EXPECT_EQ(s_world.nResets, 1);
  EXPECT_EQ(Steps(2), (std::vector<TICKS>{5000, 100}));  // WAIT 5, ENDCHAPTER
  s = T_KEYBOARD_sPOSState();
  EXPECT_EQ(s.s32ActiveChapter, 0);
  EXPECT_EQ(s.s32StackTop, 0);
  EXPECT_EQ(s_world.nResets, 2);
  // Back after the offer, then round the main chapter again.
  EXPECT_EQ(Steps(3), (std::vector<TICKS>{3000, 100, 1000}));

  // Offers that nest past five chapters never pass the stack.
  std::string sNested = "CHAPTER C0\n";
  for (int i = 1; i <= 7; ++i) sNested += "MOREINFO C" + std::to_string(i) + "\n";
  for (int i = 1; i <= 7; ++i) sNested += "ENDMOREINFO\n";
  for (int i = 1; i <= 7; ++i) sNested += "CHAPTER C" + std::to_string(i) + "\nWAIT 1\nWAIT 2\n";
  Start(sNested);
  Steps(8);
  s = T_KEYBOARD_sPOSState();
  EXPECT_EQ(s.eError, NO_ERROR);
  EXPECT_EQ(s.s32StackTop, 4);
  Steps(7);
  s = T_KEYBOARD_sPOSState();
  EXPECT_EQ(s.s32StackTop, 0);
  EXPECT_FALSE(s.bMoreInfo);
}

TEST_F(PosScript, ChapterSelectionJumpsToTheModelsSubChapter) {
  Start("SELECTCHAPTER default 2 ICE 3\nWAIT 9\nSUBCHAPTER 3\nWAIT 3\nSUBCHAPTER 2\nWAIT 2\n");
  EXPECT_EQ(Steps(2), (std::vector<TICKS>{100, 2000}));
  const T_KEYBOARD_POS_STATE s = T_KEYBOARD_sPOSState();
  EXPECT_EQ(s.au32ChapterAssignment[1], 2u);
  EXPECT_EQ(s.au32ChapterAssignment[2], 3u);
  EXPECT_EQ(s.u32ChapterSelection, 2u);
}

// EXIT leaves the script for three minutes and starts it again with seven
// VIEW presses; other keys click.
TEST_F(PosScript, KeysOfTheScript) {
  Start("WAIT 1\nWAIT 2");
  Steps(1);
  MSG_KEY_CHANGE key{};
  key.key = KEY_MENU;
  key.state = KEY_DOWN;
  T_KEYBOARD_vPOSKeyEvent(&key);
  EXPECT_EQ(s_u32Entry("CKCK"), TRUE);
  key.state = KEY_UP;
  T_KEYBOARD_vPOSKeyEvent(&key);
  EXPECT_EQ(s_u32Entry("CKCK"), FALSE);
  key.key = KEY_EXIT;
  key.state = KEY_DOWN;
  s_world.timers.clear();
  T_KEYBOARD_vPOSKeyEvent(&key);
  EXPECT_EQ(s_world.timers, (std::vector<TICKS>{100, 180000}));
  T_KEYBOARD_POS_STATE s = T_KEYBOARD_sPOSState();
  EXPECT_FALSE(s.bInTutorial);
  EXPECT_EQ(s.u32PreambleCount, 7u);
  EXPECT_EQ(s.u32CurOffset, 0u);
}

// Another language plays the four views for ever; a key pauses the cycle
// for three minutes, after which it starts again at its first view.
TEST_F(PosScript, DefaultCycleAndItsPause) {
  UIENV_vSetLanguage(LANGUAGE_GERMAN);
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_POINT_OF_SALE, P_NORMAL);
  MESSAGE_NEW_DATA notice{};
  notice.FourCharId = DBID_CCST;
  notice.dbValue.u32Val = STATE_POINT_OF_SALE;
  T_KEYBOARD_vPOSNotice(&notice);
  T_KEYBOARD_vRestartTutorial();
  s_world = WORLD{};
  T_KEYBOARD_vPOSTick();  // set-up
  ASSERT_TRUE(T_KEYBOARD_sPOSState().bUseDefaultPOS);
  std::vector<S32> views;
  s_world.timers.clear();
  for (int i = 0; i < 6; ++i) {
    T_KEYBOARD_vPOSTick();
    S32 s32View = 0;
    H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
    views.push_back(s32View);
  }
  EXPECT_EQ(views, (std::vector<S32>{21, 21, 33, 32, 21, 21}));
  EXPECT_EQ(s_world.timers, (std::vector<TICKS>{5000, 25000, 15000, 15000, 5000, 25000}));

  s_world = WORLD{};
  T_KEYBOARD_vPOSPauseCheck();
  T_KEYBOARD_vPOSPauseCheck();
  EXPECT_EQ(s_world.timers, (std::vector<TICKS>{180000, 180000}));
  EXPECT_TRUE(T_KEYBOARD_sPOSState().bKeyPressDetected);
  EXPECT_EQ(s_u32Entry("CKCK"), TRUE);
  T_KEYBOARD_vPOSTick();  // three minutes later
  EXPECT_EQ(s_world.nResets, 1);
  EXPECT_EQ(s_world.timers.back(), 2u);
  EXPECT_FALSE(T_KEYBOARD_sPOSState().bKeyPressDetected);
  T_KEYBOARD_vPOSTick();
  EXPECT_EQ(s_world.timers.back(), 5000u);
}

// The built-in script: its settings, views and photos in order, and at its
// end it plays again from the line after its CHAPTER line; every photo it
// names is one of the unit's own.
TEST_F(PosScript, BuiltInScriptPlaysItsOutlineAndLoops) {
  SUPPORT_ScratchRoot root;
  // The scratch root comes with the unit's photos; first without them.
  fs::remove_all(root.file("/usr/varnoth/posphoto"));
  T_KEYBOARD_vSetPOSScript(nullptr, 0);
  U32 u32Size = 0;
  const U8* pScript = T_KEYBOARD_pu8EnglishScript(&u32Size);
  Start(std::string(reinterpret_cast<const char*>(pScript), u32Size));
  T_KEYBOARD_vSetPOSScript(nullptr, 0);  // the built-in script itself from here
  // Play to the end of the chapter: the settings, then the rest.
  std::vector<TICKS> timers = Steps(8);
  EXPECT_EQ(timers, (std::vector<TICKS>{100, 100, 2000, 300, 300, 300, 300, 100}));
  EXPECT_EQ(s_u32Entry("STVG"), 0u);
  EXPECT_EQ(s_u32Entry("SSS2"), 6u);
  EXPECT_EQ(s_u32Entry("SSSP"), 5u);
  EXPECT_EQ(s_u32Entry("SDBO"), 1u);
  EXPECT_NE(T_KEYBOARD_sPOSState().exitBoxAnchor.x, -1);
  EXPECT_EQ(T_KEYBOARD_sPOSState().exitBoxAnchor.y, 0);
  // With no photos anywhere the first PHOTO stops the script.
  Steps(2);
  EXPECT_EQ(T_KEYBOARD_sPOSState().eError, ERR_NO_PHOTO);

  // With the unit's photos in their folder it plays round.
  const fs::path png = fs::path(SUPPORT_zSourceDir()) / "data/posphoto/png";
  fs::create_directories(root.file("/usr/varnoth/posphoto/480_800"));
  for (const auto& entry : fs::directory_iterator(png)) {
    fs::copy(entry.path(), root.file("/usr/varnoth/posphoto/480_800/") + entry.path().filename().string());
  }
  Start(std::string(reinterpret_cast<const char*>(pScript), u32Size));
  // One round: the CHAPTER line and the 53 commands after it.
  std::vector<U32> palettes;
  U32 u32Last = 0xFFFF;
  for (int i = 0; i < 54 && T_KEYBOARD_sPOSState().eError == NO_ERROR; ++i) {
    Steps(1);
    const U32 u32Palette = s_u32Entry("SSPL", 0xFFFF);
    if (u32Palette != u32Last && u32Palette != 0xFFFF) palettes.push_back(u32Palette);
    u32Last = u32Palette;
  }
  EXPECT_EQ(T_KEYBOARD_sPOSState().eError, NO_ERROR);
  EXPECT_EQ(palettes, (std::vector<U32>{1, 18, 5, 3}));
  EXPECT_EQ(s_world.photos,
            (std::vector<std::string>{
                "/usr/varnoth/posphoto/480_800/PHOTO28", "/usr/varnoth/posphoto/480_800/PHOTO16",
                "/usr/varnoth/posphoto/480_800/PHOTO2", "/usr/varnoth/posphoto/480_800/PHOTO4",
                "/usr/varnoth/posphoto/480_800/PHOTO6", "/usr/varnoth/posphoto/480_800/PHOTO8",
                "/usr/varnoth/posphoto/480_800/PHOTO7", "/usr/varnoth/posphoto/480_800/PHOTO10",
                "/usr/varnoth/posphoto/480_800/PHOTO12", "/usr/varnoth/posphoto/480_800/PHOTO14",
                "/usr/varnoth/posphoto/480_800/PHOTO17"}));
  // Round again: the line after CHAPTER is EXITMESSAGEBOX, then WAIT 2.
  EXPECT_EQ(Steps(2), (std::vector<TICKS>{100, 2000}));
}

// The balloon's annotations on the screen: known ones draw, an unknown one
// or one without its "]" is replaced by the error's dialog.
TEST_F(PosScript, AnnotationsDrawOrBecomeAnError) {
  struct Case {
    const char* zText;
    ERROR_CODE eError;
  } const aCases[] = {
      {"[BU] first\n[hs 12345678] x [VS 0000000 5]y [ICON][BIG] z", NO_ERROR},
      {"[HS] short word", NO_ERROR},
      {"[XX] unknown", ERR_BAD_ANNOTATION},
      {"[BU no end", ERR_BAD_ANNOTATION},
  };
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.zText);
    std::string sText = c.zText;
    for (char& ch : sText) {
      if (ch == '\n') ch = '\x01';
    }
    std::string sScript = "BALLOON 100 100 400 3 \"Title\"\n";
    size_t nStart = 0;
    for (size_t n = 0; n <= sText.size(); ++n) {
      if (n == sText.size() || sText[n] == '\x01') {
        sScript += sText.substr(nStart, n - nStart) + "\n";
        nStart = n + 1;
      }
    }
    sScript += "ENDBALLOON\nWAIT 10";
    Start(sScript);
    Steps(1);
    UiCanvas screen(800, 480, 0x0A4F);
    WINDOW_SPECIFICATION w{};
    T_KEYBOARD_vDrawPOSMessage(&screen.bmp, &w);
    EXPECT_GT(screen.Inked(0x0A4F), 0);
    EXPECT_EQ(T_KEYBOARD_sPOSState().eError, c.eError);
    if (c.eError != NO_ERROR) {
      // The next drawing is the error's dialog in the middle of the screen.
      UiCanvas again(800, 480, 0x0A4F);
      T_KEYBOARD_vDrawPOSMessage(&again.bmp, &w);
      EXPECT_FALSE(again.SameAs(screen));
      EXPECT_NE(again.At(400, 240), 0x0A4F);
    }
  }
}

}  // namespace

}  // namespace test_pos_script
