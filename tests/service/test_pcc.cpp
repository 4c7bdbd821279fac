// The PC link's command protocol with the task on the kernel: the byte
// table of the commands and the parser's edges, the entry writes, the
// owner's text, the wipe in a child process, leaving and keeping the mode,
// and the back-light steps of the upgrade warning.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "core/h_nvram.h"
#include "core/t_nvram.h"
#include "graphics/g_truetype.h"
#include "kernel/l_mbox.h"
#include "navdata/t_nav_data.h"
#include "navdata/t_nav_twr.h"
#include "pc_link.h"
#include "scripted_line.h"
#include "kernel/l_mutex.h"
#include "core/h_backlight.h"
#include "kernel/h_hostpath.h"
#include "support/child_process.h"
#include "support/kernel_task.h"
#include "support/scratch_root.h"
#include "support/threads_check.h"
#include "ui/u_keyboard.h"

namespace test_pcc {

SUPPORT_TESTS_START_THREADS();

namespace {

const std::string kAck = "#ACK\n\r";
const std::string kNak = "#NAK\n\r";

struct EXCHANGE {
  const char* zWhat;
  std::string sIn;   // the PC's characters
  std::string sOut;  // the unit's replies
};

TEST_F(PcLink, CommandsAnswerAsTheTableSays) {
  start();
  H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SEDU, 0x1234, P_NORMAL);
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("XX07"), 1, P_NORMAL);
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("XX01"), 1, P_NORMAL);
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("FAB1"), 0x100, P_NORMAL);
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("FAB2"), 0x1FF, P_NORMAL);
  // A writer stronger than the link holds this one.
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SHLD"), 5, P_HIGHEST);
  U32 u32Routes = 0, u32Tracks = 0;
  std::array<U16, 50> indexes{};
  T_NAV_vGetRoutes(&u32Routes, indexes.data());
  T_NAV_vGetTracks(&u32Tracks, indexes.data());
  const std::string sSpace = "#W:" + std::to_string(T_NAV_TWR_nGetWaypointCount()) +
                             "/3000,G:" + std::to_string(T_NAV_TWR_nGetGroupVisibleCount()) + "/" +
                             std::to_string(T_NAV_TWR_nGetGroupTotalCount()) +
                             ",R:" + std::to_string(u32Routes) + "/50,T:" + std::to_string(u32Tracks) +
                             "/50\r\n";
  const std::string sVersion = "#Ver.2.000;Dat.Mar 13 2019;Rev.---;Spd.800Mhz\r\n";
  const std::vector<EXCHANGE> table = {
      {"version, CR LF runs it once", "#V\r\n", sVersion},
      {"LF CR runs it once too", "#V\n\r", sVersion},
      {"a blank before the line end drops the command", "#V \r", ""},
      {"an unknown letter is refused at once, the line goes on", "#Z#V\r", kNak + sVersion},
      {"letters are case-sensitive", "#v\r", kNak},
      {"characters before '#' are ignored", "xyz\r#C\r", "#2\r\n"},
      {"navigation store versions", "#c\r", "#3,3,3\r\n"},
      {"model", "#M\r", "#00000250\r\n"},
      {"identity entries that exist", "#S\r", "#SEDU0x00001234,SMDL0x00000250\r\n"},
      {"accessories in table order", "#A\r", "#01,07\r\n"},
      {"all 'F' entries", "#F\r", ""},  // order of the database: checked below
      {"an entry of any class", "#RCCST\r", "#CCST0x00000008\r\n"},
      {"two characters name no entry", "#RAB\r", kNak},
      {"'s' with four characters reads", "#sCCST\r", "#CCST0x00000008\r\n"},
      {"'f' writes no missing entry", "#fSXXX0x0000002A\r", kNak},
      {"'s' creates it", "#sSXXX0x0000002A\r", kAck},
      {"'f' writes it now", "#fSXXX0x0000002B\r", kAck},
      {"'f' drops the rest of its list at a missing entry",
       "#fSXXX0x00000001,SNO10x00000001,SXXX0x00000002\r", kAck + kNak},
      {"a mailbox entry is never written", "#sTPCC0x00000001,SYYY0x00000003\r", kNak + kAck},
      {"a write the database refuses is refused", "#sSHLD0x00000009\r", kNak},
      {"a list ending in a short item", "#sSZZZ0x00000004,SQQ0x1\r", kAck + kNak},
      {"the wipe takes nothing else", "#WALLX\r#Wall\r#W\r", ""},
      {"the upgrade warning", "#G\r", kNak},
      {"without the serial task the rate stays, the answers come", "#b\r#n\r", kAck + kAck},
      {"store space", "#I\r", sSpace},
  };
  for (const EXCHANGE& e : table) {
    SCOPED_TRACE(e.zWhat);
    const std::string sOut = exchange(e.sIn);
    if (std::string(e.zWhat) == "all 'F' entries") {
      EXPECT_TRUE(sOut == "#FAB10x00000100,FAB20x000001FF\r\n" ||
                  sOut == "#FAB20x000001FF,FAB10x00000100\r\n")
          << sOut;
      EXPECT_EQ(exchange("#f\r"), "#FAB20x000001FF\r\n");
    } else {
      EXPECT_EQ(sOut, e.sOut);
    }
  }
  EXPECT_EQ(fetchU32(H_DBIDS_Id("SXXX")), 1u);
  EXPECT_EQ(fetchU32(H_DBIDS_Id("SNO1")), 0xDEADBEEFu);
  EXPECT_EQ(fetchU32(DBID_TPCC), static_cast<U32>(M_PCCOM));
  EXPECT_EQ(fetchU32(H_DBIDS_Id("SYYY")), 3u);
  EXPECT_EQ(fetchU32(H_DBIDS_Id("SHLD")), 5u);
  EXPECT_EQ(fetchU32(H_DBIDS_Id("SZZZ")), 4u);
  EXPECT_EQ(fetchU32(H_DBIDS_Id("SQQ0")), 0xDEADBEEFu);
}

// 's' makes entries for identifiers the unit does not know only up to a
// bound, so that a PC cannot fill the database with made-up ones; known
// identifiers and entries that exist are written whatever their number.
TEST_F(PcLink, MadeUpIdentifiersMakeABoundedNumberOfEntries) {
  start();
  const auto nMadeUp = [] {
    return H_DATABASE_u32CountEntries([](FOURCHARID id) { return H_DBIDS_bKnown(id) ? FALSE : TRUE; });
  };
  const U32 u32Before = nMadeUp();
  ASSERT_LT(u32Before, 64u);
  for (U32 i = 0; i < 72; ++i) {
    char ac[32];
    std::snprintf(ac, sizeof ac, "#sZ%03u0x%08X\r", static_cast<unsigned>(i), static_cast<unsigned>(i));
    EXPECT_EQ(exchange(ac), u32Before + i < 64 ? kAck : kNak) << ac;
  }
  EXPECT_EQ(nMadeUp(), 64u);
  EXPECT_EQ(fetchU32(H_DBIDS_Id("Z071")), 0xDEADBEEFu) << "refused, not made";
  ASSERT_FALSE(H_DATABASE_bFetch(DBID_SGSC, nullptr, nullptr, nullptr));
  EXPECT_EQ(exchange("#sZ0000x0000002A,SGSC0x00000001\r"), kAck + kAck)
      << "an entry that exists, a known one";
  EXPECT_EQ(fetchU32(H_DBIDS_Id("Z000")), 42u);
  EXPECT_EQ(fetchU32(DBID_SGSC), 1u);
}

TEST_F(PcLink, MissingEntriesAreRefused) {
  start();
  const std::vector<EXCHANGE> table = {
      {"no model", "#M\r", kNak},
      {"no identity entry: '#' then the refusal", "#S\r", "#" + kNak},
      {"no accessory", "#A\r", kNak},
      {"no 'F' entry", "#F\r", kNak},
      {"no owner's text without the NVRAM task", "#P\r#PHello\r", kNak + kNak},
  };
  for (const EXCHANGE& e : table) {
    SCOPED_TRACE(e.zWhat);
    EXPECT_EQ(exchange(e.sIn), e.sOut);
  }
}

TEST_F(PcLink, LongDataLinesAreCutAt511Characters) {
  start();
  // 34 items and their commas fill 510 characters; the 511th begins an item
  // that the cut leaves one character long, the 512th ends the line.
  std::string sLine = "#s";
  for (int i = 0; i < 34; ++i) {
    char ac[16];
    snprintf(ac, sizeof ac, "SL%02d0x%08X,", i, i + 1);
    sLine += ac;
  }
  sLine += "SLXX0x00000099";
  std::string sExpected;
  for (int i = 0; i < 34; ++i) sExpected += kAck;
  sExpected += kNak;
  EXPECT_EQ(exchange(sLine + "\r"), sExpected);
  EXPECT_EQ(fetchU32(H_DBIDS_Id("SL33")), 34u);
  EXPECT_EQ(fetchU32(H_DBIDS_Id("SLXX")), 0xDEADBEEFu);
}

TEST_F(PcLink, QuitLeavesTheModeUnlessAnotherCommandFollowsInTheBurst) {
  start(STATE_SIMULATION, "#Q\r#T\r");
  EXPECT_EQ(fetchU32(DBID_SVPC), static_cast<U32>(TRUE));
  // The test's reply comes after the quit's: the burst's last command
  // decides, and the mode goes on.
  EXPECT_EQ(receiveUntil(kTestReply), kAck + kTestReply);
  EXPECT_EQ(exchange(""), "");
  EXPECT_EQ(fetchU32(DBID_CCST), static_cast<U32>(STATE_PC_CONNECT));
  send("#Q\r");
  EXPECT_EQ(receiveUntil(kAck), kAck);
  ASSERT_TRUE(
      SUPPORT_bWaitUntil([] { return fetchU32(DBID_CCST) == STATE_SIMULATION; }, SUPPORT_EVENT_WAIT_MS));
  EXPECT_EQ(fetchU32(DBID_SVPC), static_cast<U32>(FALSE));
  // Out of the mode the task reads nothing: a line waits for the next entry.
  send("#C\r");
  U8 u8 = 0;
  EXPECT_NE(L_QUEUE_GetWaitTicks(Q_TRANSMIT_UART2, &u8, 200), 0);
  L_SEMA_Signal(SEMA_PC_CONNECT);
  EXPECT_EQ(receiveUntil("#2\r\n"), "#2\r\n");
  EXPECT_EQ(fetchU32(DBID_CCST), static_cast<U32>(STATE_PC_CONNECT));
}

TEST_F(PcLink, UnitReleasedInTheModeStaysInItAfterQuit) {
  start(STATE_PC_CONNECT);
  send("#Q\r");
  EXPECT_EQ(receiveUntil(kAck), kAck);
  EXPECT_EQ(exchange(""), "");
  EXPECT_EQ(fetchU32(DBID_CCST), static_cast<U32>(STATE_PC_CONNECT));
  EXPECT_EQ(fetchU32(DBID_SVPC), static_cast<U32>(TRUE));
}

// The NVRAM task's part of the owner's text: the block kept in memory.
std::array<U8, 252> s_owner{};
void standInNvram() {
  H_DATABASE_bUpdateEverythingU32(DBID_TNVR, M_NVRAM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  for (;;) {
    L_SEMA_Wait(SEMA_MBOX_NVRAM);
    MSGHEADER* pHeader;
    while ((pHeader = L_MBOX_Receive(M_NVRAM)) != nullptr) {
      auto* pMsg = reinterpret_cast<MSG_READ_PERSONALIZED*>(pHeader);
      auto* pBlock = reinterpret_cast<U8*>(pMsg->pPersonData);
      if (pMsg->Header.Cmd == CMD_ID_WRITE_PERSONALIZED) std::memcpy(s_owner.data(), pBlock, s_owner.size());
      if (pMsg->Header.Cmd == CMD_ID_READ_PERSONALIZED) std::memcpy(pBlock, s_owner.data(), s_owner.size());
      pMsg->bSuccess = TRUE;
      H_MEMORY_vDumpMail(pHeader);
    }
  }
}

TEST_F(PcLink, OwnersTextIsStoredWithoutStaleBytes) {
  L_MBOX_DefineSema(M_NVRAM, SEMA_MBOX_NVRAM);
  ASSERT_EQ(SUPPORT_eStartTask(NVRTASK, standInNvram), 0);
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return H_DATABASE_bFetch(DBID_TNVR, nullptr, nullptr, nullptr); },
                                 SUPPORT_EVENT_WAIT_MS));
  start();
  // A long line first leaves its characters in the heap block the next data
  // line gets.
  EXPECT_EQ(exchange("#R" + std::string(300, 'x') + "\r"), kNak);
  EXPECT_EQ(exchange("#PHello\r"), kAck);
  std::array<U8, 252> expected{};
  std::memcpy(expected.data(), "Hello", 5);
  EXPECT_EQ(s_owner, expected);
  EXPECT_EQ(exchange("#P\r"), "#Hello\r\n");
  EXPECT_EQ(exchange("#R" + std::string(300, 'x') + "\r#RAB\r"), kNak + kNak);
}

TEST_F(PcLink, KeysAreRefusedWithTheBadClick) {
  start();
  L_SEMA_SetPending(SEMA_KEYCLICK_BAD);
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
  pMsg->Cmd = CMD_ID_KEY_CHANGE;
  ASSERT_EQ(L_MBOX_Send(M_PCCOM, &pMsg->msghdr, NORMAL_PRIORITY, 0), 0);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, SUPPORT_EVENT_WAIT_MS), 0);
}

// The wipe ends the process with status 10 after erasing what it names.
struct WIPE_CASE {
  const char* zArgument;
  bool bSettingsErased;
  bool bNavigationErased;
};

TEST(PcLinkWipe, EndsWithStatus10AfterErasingWhatItNames) {
  const std::vector<WIPE_CASE> cases = {{"ALL", true, true}, {"NVR", true, false}, {"NAV", false, true}};
  for (const WIPE_CASE& c : cases) {
    SCOPED_TRACE(c.zArgument);
    SUPPORT_ScratchRoot root;
    const std::string sSettings = root.file("/usr/varnoth/nvr_entries.dat");
    const std::string sWaypoint = root.file("/usr/varnoth/wpts/7");
    setenv("VARNOTH_CWD", root.file("/usr/varnoth").c_str(), 1);
    mkdir(root.file("/usr/varnoth/wpts").c_str(), 0755);
    std::ofstream(sSettings) << "xxxx";
    std::ofstream(sWaypoint) << "x";
    const SUPPORT_CHILD_RESULT result = SUPPORT_runChild([&] {
      struct Link : PcLink {
        void TestBody() override {}
        void run(const char* zArgument) {
          SetUp();
          start();
          send(std::string("#W") + zArgument + "\r");
          // The wipe ends the process; this wait only bounds a failure.
          U8 u8 = 0;
          L_QUEUE_GetWaitTicks(Q_TRANSMIT_UART2, &u8, 20000);
        }
      } link;
      link.run(c.zArgument);
    });
    EXPECT_TRUE(result.bExited);
    EXPECT_EQ(result.nStatus, 10) << result.sOutput;
    struct stat st {};
    EXPECT_EQ(stat(sSettings.c_str(), &st) != 0, c.bSettingsErased);
    EXPECT_EQ(stat(sWaypoint.c_str(), &st) != 0, c.bNavigationErased);
    EXPECT_EQ(stat(root.file("/usr/varnoth/wpts").c_str(), &st), 0) << "the folders are made again";
  }
}

// The back-light levels the draw function sets, read back from the
// brightness file.
TEST(PcLinkScreen, UpgradeWarningStepsTheBacklight) {
  SUPPORT_ScratchRoot root;
  DB_SUPPORT_vSetUp();
  H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
  ASSERT_TRUE(G_TRUETYPE_bInit());
  const std::string sBrightness = root.file(BRIGHTNESS_DIGITAL);
  auto level = [&] {
    std::ifstream in(sBrightness);
    std::string s;
    in >> s;
    return s;
  };
  std::vector<std::string> levelText;
  for (U32 u = 0; u <= 10; ++u) {
    H_BACKLIGHT_vChangeIntensity(u);
    levelText.push_back(level());
  }
  std::vector<uint32_t> pixels(800 * 480 / 2);
  BITMAP bmp{};
  bmp.pBuffer = pixels.data();
  bmp.pixels_wide = bmp.pixels_wide_full_screen = 800;
  bmp.pixels_high = bmp.pixels_high_full_screen = 480;
  bmp.s32ClipRight = bmp.s32ClipRight_full_screen = 799;
  bmp.s32ClipTop = bmp.s32ClipTop_full_screen = 479;
  bmp.__u32PixelWidthOfBuffer = 800;
  bmp.__u32PixelHeightOfBuffer = 480;

  L_MBOX_DefineSema(M_PCCOM, SEMA_MBOX_PCC);
  L_QUEUE_DefineSema(Q_RECEIVE_UART2, SEMA_QUEUE_RX2, QNE);
  T_PCC_vSetPCConnectMode();
  T_PCC_vDrawScreen(&bmp, nullptr);
  EXPECT_EQ(level(), levelText[3]) << "without the warning the light stays low";
  const U16 u16Entry[3] = {'#', 'G', '\r'};
  for (U16 u : u16Entry) L_QUEUE_Put(Q_RECEIVE_UART2, &u);
  T_PCC_bHandleRX();
  const std::vector<int> steps = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 3, 4, 5, 6, 7, 8, 9, 3, 4};
  for (size_t i = 0; i < steps.size(); ++i) {
    T_PCC_vDrawScreen(&bmp, nullptr);
    EXPECT_EQ(level(), levelText[static_cast<size_t>(steps[i])]) << "redraw " << i;
  }
}

}  // namespace

namespace {

TEST_F(PcLink, FactoryDefaultsGoToEveryTaskButTheKeyboard) {
  L_MBOX_DefineSema(M_NMEA, SEMA_MBOX_NMEA);
  H_DATABASE_bUpdateEverythingU32(DBID_TNME, M_NMEA, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_TKBD, M_KEYB, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  L_SEMA_SetPending(SEMA_KEYCLICK_GOOD);
  T_PCC_vRestoreFactoryDefaults();
  EXPECT_EQ(fetchU32(DBID_SDBV), static_cast<U32>(TRUE));
  MSGHEADER* pHeader = L_MBOX_Receive(M_NMEA);
  ASSERT_NE(pHeader, nullptr);
  EXPECT_EQ(reinterpret_cast<GENERIC_MESSAGE*>(pHeader)->Cmd, CMD_ID_RESET_POS);
  H_MEMORY_vDumpMail(pHeader);
  EXPECT_EQ(L_MBOX_Receive(M_KEYB), nullptr);
  EXPECT_EQ(L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 1000), 0);
}

}  // namespace

namespace {

// A receive that fails keeps the navigation data as it was: nothing is
// replaced before the whole stream has come.
TEST_F(PcLink, BrokenNavigationReceiveKeepsTheStore) {
  T_NAV_vInitTracksWaypointsRoutes();
  WAYPOINT wp{};
  wp.u8Status = T_NAV_SLOT_WAYPOINT;
  wp.u32DateTime = 1773303300u;
  snprintf(wp.sName, sizeof wp.sName, "KEEP");
  T_NAV_nAddWaypoint(&wp, TRUE);
  ASSERT_EQ(T_NAV_TWR_nGetWaypointCount(), 1);
  start();
  {
    // The far end sends one block after the unit's ACK and 'C', then falls
    // silent: the transfer gives up at the next block's wait.
    scripted::Line line({{kAck.size() + 1, scripted::block(1, scripted::pattern(1024))}});
    send("#E\r");
    ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return line.scriptDone(); }, SUPPORT_EVENT_WAIT_MS));
    // The transfer gives up on the driven clock and then releases the
    // transfer lock; a "#T" line sent while it still waits is line noise to
    // it (and costs a whole wait for the answer below), so the line goes
    // once the lock is free, and again (a bounded number of times) until
    // the command parser answers.
    ASSERT_TRUE(
        SUPPORT_bWaitUntil([] { return L_MUTEX_GetOwnerTaskID(RES_XMODEM) == 0; }, SUPPORT_EVENT_WAIT_MS));
    bool bAnswered = false;
    for (int nTry = 0; nTry < 10 && !bAnswered; ++nTry) {
      send("#T\r");
      const std::string s = receiveUntil(kTestReply);
      bAnswered = s.size() >= strlen(kTestReply) &&
                  s.compare(s.size() - strlen(kTestReply), strlen(kTestReply), kTestReply) == 0;
    }
    EXPECT_TRUE(bAnswered) << "the link answers again after the broken receive";
  }
  EXPECT_EQ(T_NAV_TWR_nGetWaypointCount(), 1);
  EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES_NAV_DATA), 0);
}

// 'g' and 'e' send the store's stream, without and with its group slots, as
// XMODEM-1K blocks padded with 0x1A, and leave the store free.
TEST_F(PcLink, NavigationStreamsGoOutAsTheStoreCutsThem) {
  T_NAV_vInitTracksWaypointsRoutes();
  WAYPOINT wp{};
  wp.u8Status = T_NAV_SLOT_WAYPOINT;
  wp.u8Icon = 40;  // beyond what the stream without groups knows
  wp.u32DateTime = 1773303300u;
  snprintf(wp.sName, sizeof wp.sName, "OUT");
  T_NAV_nAddWaypoint(&wp, TRUE);
  struct CASE {
    const char* zCommand;
    TRANSMIT_BLOCK_FUNCTION* pfnSegment;  // the store's cut the link must send
  };
  start();
  for (const CASE& c : {CASE{"#g\r", T_NAV_DATA_u32FillNoGroupBufferSegment},
                        CASE{"#e\r", T_NAV_DATA_u32FillBufferSegment}}) {
    SCOPED_TRACE(c.zCommand);
    std::string sStream;
    T_NAV_DATA_vFillBufferInit();
    U8 ab[1024];
    for (U32 u32; (u32 = c.pfnSegment(ab, nullptr)) != 0;) sStream.append(reinterpret_cast<char*>(ab), u32);
    T_NAV_DATA_vFillBufferFree();
    ASSERT_GT(sStream.size(), 0u);
    ASSERT_LE(sStream.size(), 1024u);
    std::string sBlock = sStream;
    sBlock.resize(1024, '\x1A');
    {
      scripted::Line line({{kAck.size(), scripted::kC}, {1029, scripted::kAck}, {1, scripted::kAck}});
      send(c.zCommand);
      ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return line.scriptDone(); }, SUPPORT_EVENT_WAIT_MS));
      // The line's clock serves the transfer until it lets the line go.
      ASSERT_TRUE(
          SUPPORT_bWaitUntil([] { return L_MUTEX_GetOwnerTaskID(RES_XMODEM) == 0; }, SUPPORT_EVENT_WAIT_MS));
      EXPECT_TRUE(line.unitSent() == kAck + scripted::block(1, sBlock) + scripted::kEot);
    }
    EXPECT_EQ(L_MUTEX_GetOwnerTaskID(RES_NAV_DATA), 0);
    EXPECT_EQ(exchange(""), "");
  }
}

}  // namespace

}  // namespace test_pcc
