// The PC link on the running unit: channel 2 on a pseudo-terminal, taken
// by a "#" line once the NMEA task has given it up; lrzsz's sx as the PC's
// sender of a software image.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "graphics/color.h"
#include "kernel/l_mutex.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "nmea/t_nmea.h"
#include "nmea/t_uart.h"
#include "platform/hs_framebuffer.h"
#include "real_peer.h"
#include "service/t_pcc.h"
#include "support/db_support.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/png_dump.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_menu.h"
#include "ui/t_view.h"

namespace test_pcc_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

// Where sx or rx is the PC, the unit keeps the machine's time: each wait is
// for the event itself, and its bound only ends a test whose event never
// comes, however loaded the machine.
constexpr int kWaitMs = SUPPORT_EVENT_WAIT_MS;
// What the NMEA task's start of work sends on channel 2.
constexpr size_t kStartOfWorkBytes = 32 + 3 * 33 + 3 * 27;
const std::string kAck = "#ACK\n\r";  // no character special to a pattern
// The version reply: the board's revision "CREV" in decimal, or "---".
const std::string kVersion = R"(#Ver\.2\.000;Dat\.Mar 13 2019;Rev\.([0-9]+|---);Spd\.800Mhz\r\n)";

U32 u32Fetch(FOURCHARID id) {
  U32 u = 0xDEADBEEF;
  H_DATABASE_bFetchU32(id, &u, nullptr, nullptr);
  return u;
}

// Whether the unit's replies bring sWanted within kWaitMs (what the NMEA
// task sent before it gave the channel up may come first).
bool replied(const SUPPORT_PtyPair& line, const std::string& sPattern) {
  const std::regex pattern(sPattern);
  std::string s;
  for (int i = 0; i < kWaitMs / 100 && !std::regex_search(s, pattern); ++i) s += line.receive(4096, 100);
  return std::regex_search(s, pattern);
}

// The NMEA task's 500-ms ticks, delivered until it has given channel 2 up.
bool channelGivenUp(const SUPPORT_PtyPair& line) {
  if (line.receive(kStartOfWorkBytes, kWaitMs).size() != kStartOfWorkBytes) return false;
  for (int i = 0; i < 60 && T_UART_bChannelIsOwned(2); ++i) {
    const U32 u32Before = T_NMEA_u32TicksHandled();
    L_SEMA_Signal(SEMA_TIMER_NMEA);
    if (!SUPPORT_bWaitUntil([&] { return T_NMEA_u32TicksHandled() > u32Before; }, kWaitMs)) return false;
  }
  if (!SUPPORT_bWaitUntil([] { return !T_UART_bChannelIsOwned(2); }, kWaitMs)) return false;
  return true;
}

// The clock a test's unit runs on.
enum class CLOCK { MACHINE, TEST };

// Starts the unit in the normal state with the NMEA task's ticks in the
// test's hands. Where sx or rx is the PC, they keep the machine's time on
// the far end of the line, and so must the unit's transfer time-outs; where
// the test itself is the PC, the unit runs on the test clock.
SUPPORT_CHILD_RESULT runUnitOn(CLOCK eClock, const SUPPORT_ScratchRoot& root,
                               const std::function<int()>& body) {
  SUPPORT_vUnitOnMachineClock(eClock == CLOCK::MACHINE);
  return SUPPORT_runUnit(
      root.path(), body, [] { T_NMEA_vSetTestTicks(TRUE); }, STATE_NORMAL_RUN);
}
SUPPORT_CHILD_RESULT runUnit(const SUPPORT_ScratchRoot& root, const std::function<int()>& body) {
  return runUnitOn(CLOCK::MACHINE, root, body);
}

TEST(PcLinkOnTheUnit, HashLineTakesTheUnitOverUntilQuit) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const SUPPORT_CHILD_RESULT r = runUnitOn(CLOCK::TEST, root, [&]() -> int {
    // While the NMEA task owns the channel a "#" line is its own.
    if (!SUPPORT_bWaitUntil([] { return T_UART_bChannelIsOwned(2) == TRUE; }, kWaitMs)) return 20;
    line.send("\r#T\r");
    if (!channelGivenUp(line)) return 21;
    // What the NMEA task sent on the way (its probes) holds no answer.
    if (line.receive(100000, 300).find("#1234567890") != std::string::npos) return 22;

    line.send("\r#V\r");
    SUPPORT_vUnitCheck(replied(line, kVersion), "version");
    SUPPORT_vUnitCheck(u32Fetch(DBID_CCST) == STATE_PC_CONNECT, "CCST 8");
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return u32Fetch(DBID_CVEW) == PC_CONNECT_VIEW; }, kWaitMs),
                       "CVEW 5");
    // The screen: colour slot 35 with the notice on it.
    const std::string sPng = root.path() + "/screen.png";
    PNGDUMP_IMAGE shot;
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                           [&] {
                             L_SEMA_Signal(SEMA_VIEW_UPDATE);
                             return HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) &&
                                    PNGDUMP_bRead(sPng.c_str(), &shot) &&
                                    shot.au16Pixels[400] == gCOLOR_pcolColorTable[35];
                           },
                           kWaitMs),
                       "slot 35");
    int nOther = 0;
    for (uint16_t u : shot.au16Pixels) nOther += u != gCOLOR_pcolColorTable[35] ? 1 : 0;
    SUPPORT_vUnitCheck(nOther > 1000, "the notice is drawn");
    // A key opens nothing: it is refused.
    SUPPORT_Keypad pad(root.path());
    SUPPORT_vUnitCheck(pad.bOpen() && pad.bTap(DKEY_MENU), "MENU tapped");
    T_MENU_SNAPSHOT menu{};
    T_MENU_vSnapshot(&menu);
    SUPPORT_vUnitCheck(menu.eActiveMenu == NO_MENU, "no menu");

    line.send("#Q\r");
    SUPPORT_vUnitCheck(replied(line, kAck), "quit acknowledged");
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return u32Fetch(DBID_CCST) == STATE_NORMAL_RUN; }, kWaitMs),
                       "state back");
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return u32Fetch(DBID_CVEW) != PC_CONNECT_VIEW; }, kWaitMs),
                       "view back");
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return !T_UART_bChannelIsOwned(2); }, kWaitMs), "released");
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([&] { return line.baud() == 4800; }, kWaitMs), "4800 baud");
    // The next "#" line takes it again.
    line.send("\r#C\r");
    SUPPORT_vUnitCheck(replied(line, "#2\r\n"), "entered again");
    return SUPPORT_nUnitCheckFailures();
  });
  EXPECT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

// An image with its update information in its last 512 bytes.
std::string image(const char* zModel, const char* zVersion, size_t nBody) {
  std::mt19937 random(7);
  std::string s;
  for (size_t i = 0; i < nBody; ++i) s += static_cast<char>(random() & 0xFF);
  std::string sInfo = std::string("model=") + zModel + '\0' + "version=" + zVersion + '\0';
  sInfo.resize(512, '\0');
  return s + sInfo;
}

// 'B' with sx sending the image; the body's status when the unit goes on.
int sendImage(const SUPPORT_ScratchRoot& root, const SUPPORT_PtyPair& line, const std::string& sImage) {
  peer::writeFile(root.path() + "/image.bin", sImage);
  line.send("\r#B\r");
  if (!replied(line, kAck)) return 40;
  peer::PROCESS peerRun =
      peer::start({"sx", "-k", "image.bin"}, line.fd(), line.fd(), 60, root.path(), "sx.log");
  const int nStatus = peer::finish(peerRun);
  if (nStatus == 0) return 0;
  // What sx saw is the first thing to read when the transfer fails: the
  // unit's trace follows this in the test's output.
  std::fprintf(stderr, "sx ended with status %d; its log:\n%s\n", nStatus,
               peer::readFile(root.path() + "/sx.log").c_str());
  return 41;
}

// The link takes the unit over while a refresh that met the shown view
// switched off has read "CVEW" and is choosing the next view: the link's
// screen, written after that choice, stands. The hook sends the line while
// the choice is pending and lets the link's write finish first when nothing
// holds it back, going on after a bounded wait otherwise.
std::atomic<int> g_nChoices{0};
const SUPPORT_PtyPair* g_pLine = nullptr;
// Views nobody else has: one switched off, one shown, the lowest.
constexpr LAYER_ID kOffView = ACCESSORY_20_VIEW_PRIORITY;
constexpr LAYER_ID kShownView = ACCESSORY_19_VIEW_PRIORITY;

void drawNothing(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}

TEST(PcLinkOnTheUnit, TheLinksScreenStandsWhileARefreshChoosesTheNextView) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const SUPPORT_CHILD_RESULT r = runUnitOn(CLOCK::TEST, root, [&]() -> int {
    if (!SUPPORT_bWaitUntil([] { return T_UART_bChannelIsOwned(2) == TRUE; }, kWaitMs)) return 20;
    if (!channelGivenUp(line)) return 21;
    constexpr FOURCHARID kShown = H_DBIDS_Id("XOFF");
    H_DATABASE_bUpdateEverythingBoolean(kShown, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    U_VIEW_bRegisterLayer(drawNothing, kOffView, USED_BY_NONE, 0, kShown, FALSE, nullptr, nullptr, nullptr);
    U_VIEW_bRegisterLayer(drawNothing, kShownView, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr);
    if (!SUPPORT_bWaitUntil(
            [] { return T_VIEW_bIsLayerActive(kOffView) && T_VIEW_bIsLayerActive(kShownView); }, kWaitMs))
      return 22;
    // The shown view is made current as the view keys make a view current:
    // the unit's own views (the sonar view) register during its start, so
    // the refreshes alone may keep one of them current instead.
    T_VIEW_vSetView(kShownView);
    if (!SUPPORT_bWaitUntil([] { return u32Fetch(DBID_CVEW) == kShownView; }, kWaitMs)) return 23;
    if (!SUPPORT_MENU_bBarrier(M_VIEW)) return 24;
    g_pLine = &line;
    T_VIEW_vSetChoiceHook([] {
      if (g_nChoices.fetch_add(1) != 0) return;
      g_pLine->send("\r#V\r");
      SUPPORT_bWaitUntil([] { return u32Fetch(DBID_CVEW) == PC_CONNECT_VIEW; }, 2000);
    });
    // The switched-off view named: the next refresh chooses another.
    H_DATABASE_bUpdateValueS32(DBID_CVEW, kOffView, P_NORMAL);
    SUPPORT_vUnitCheck(replied(line, kVersion), "version");
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return u32Fetch(DBID_CCST) == STATE_PC_CONNECT; }, kWaitMs),
                       "CCST 8");
    SUPPORT_vUnitCheck(SUPPORT_MENU_bBarrier(M_VIEW), "the refresh over");
    T_VIEW_vSetChoiceHook(nullptr);
    g_pLine = nullptr;
    SUPPORT_vUnitCheck(g_nChoices.load() == 1, "one choice");
    // The link's write, held back until the choice was written, follows it.
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return u32Fetch(DBID_CVEW) == PC_CONNECT_VIEW; }, kWaitMs),
                       "CVEW 5");
    return SUPPORT_nUnitCheckFailures();
  });
  EXPECT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

TEST(PcLinkOnTheUnit, ImageForThisUnitIsHandedOver) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const std::string sImage = image("all", "2001", 5000);
  const SUPPORT_CHILD_RESULT r = runUnit(root, [&]() -> int {
    if (!channelGivenUp(line)) return 21;
    const int n = sendImage(root, line, sImage);
    if (n != 0) return n;
    // The hand-over ends the process with status 30.
    SUPPORT_bWaitUntil([] { return false; }, kWaitMs);
    return 42;
  });
  EXPECT_TRUE(r.bExited);
  ASSERT_EQ(r.nStatus, 30) << SUPPORT_sOutputTail(r);
  EXPECT_EQ(peer::readFile(root.file("/tmp/up_fname.txt")), "/tmp/varnoth_update.bin");
  EXPECT_TRUE(peer::readFile(root.file("/tmp/varnoth_update.bin")) == sImage);
  EXPECT_EQ(DB_SUPPORT_s64Stored(root.file("/usr/varnoth"), DBID_SSRD), TRUE);
}

TEST(PcLinkOnTheUnit, RefusedImageChangesNoSetting) {
  struct CASE {
    const char* zModel;
    const char* zVersion;
  };
  for (const CASE& c : {CASE{"all", "2000"}, CASE{"XYZ-9", "2001"}}) {
    SCOPED_TRACE(c.zModel);
    SUPPORT_ScratchRoot root;
    SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
    const SUPPORT_CHILD_RESULT r = runUnit(root, [&]() -> int {
      H_DATABASE_bUpdateValueU32(DBID_SBAK, 4, P_NORMAL);
      if (!channelGivenUp(line)) return 21;
      const int n = sendImage(root, line, image(c.zModel, c.zVersion, 3000));
      if (n != 0) return n;
      line.send("#V\r");
      SUPPORT_vUnitCheck(replied(line, kVersion), "the link answers");
      SUPPORT_vUnitCheck(T_PCC_eUpdateState() == PCC_UPDATE_NONE, "no download notice");
      SUPPORT_vUnitCheck(u32Fetch(DBID_SSRD) != TRUE, "no reset asked for");
      SUPPORT_vUnitCheck(u32Fetch(DBID_SBAK) == 4, "settings kept");
      return SUPPORT_nUnitCheckFailures();
    });
    EXPECT_TRUE(r.bExited);
    EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
  }
}

TEST(PcLinkOnTheUnit, BrokenDownloadAndNoiseLeaveTheModeGoingOn) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const SUPPORT_CHILD_RESULT r = runUnit(root, [&]() -> int {
    if (!channelGivenUp(line)) return 21;
    peer::writeFile(root.path() + "/image.bin", image("all", "2001", 8000000));
    line.send("\r#B\r");
    if (!replied(line, kAck)) return 40;
    peer::PROCESS peerRun =
        peer::start({"sx", "-k", "image.bin"}, line.fd(), line.fd(), 60, root.path(), "sx.log");
    const std::string sPartial = root.file("/tmp/varnoth_update.bin");
    struct stat st {};
    SUPPORT_vUnitCheck(
        SUPPORT_bWaitUntil([&] { return stat(sPartial.c_str(), &st) == 0 && st.st_size > 20000; }, kWaitMs),
        "download under way");
    peer::kill(peerRun);
    peer::finish(peerRun);
    // The transfer gives up (a second for the block's missing bytes, five
    // for the next block: seconds of the machine's time, so the wait is the
    // generous one); the download notice goes with it, before the link
    // answers again.
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return T_PCC_eUpdateState() == PCC_UPDATE_NONE; }, kWaitMs),
                       "download given up");
    line.send("#V\r");
    SUPPORT_vUnitCheck(replied(line, kVersion), "answers after a kill");
    SUPPORT_vUnitCheck(u32Fetch(DBID_CCST) == STATE_PC_CONNECT, "still in the mode");
    // Seeded random kilobytes, then a line the unit answers.
    std::mt19937 random(11);
    std::string sNoise;
    for (int i = 0; i < 4096; ++i) sNoise += static_cast<char>(random() & 0xFF);
    line.send(sNoise);
    line.send("\r#V\r");
    SUPPORT_vUnitCheck(replied(line, kVersion), "answers after noise");
    return SUPPORT_nUnitCheckFailures();
  });
  EXPECT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

// --- the navigation data, out and back in ---------------------------------------------

// Waypoints, a route and a track, stored as the navigation task would; the
// unit's paths of their files.
std::vector<std::string> storeSomeItems() {
  std::vector<std::string> files;
  T_NAV_vInitTracksWaypointsRoutes();
  U16 au16Waypoint[3];
  for (U16 i = 0; i < 3; ++i) {
    WAYPOINT wp{};
    wp.u8Status = T_NAV_SLOT_WAYPOINT;
    wp.u8Icon = static_cast<U8>(3 + i);
    wp.u16Depth = static_cast<U16>(100 * i);
    wp.u32DateTime = 1773303300u + i;
    wp.pt = POINT{1282080 + 500 * i, 6094667 - 300 * i};
    snprintf(wp.sName, sizeof wp.sName, "WP%03u", i);
    au16Waypoint[i] = T_NAV_nAddWaypoint(&wp, TRUE);
    files.push_back(std::string(T_NAV_NVRAM_WPTS_DIR) + "/" + std::to_string(au16Waypoint[i]));
  }
  ROUTE route{};
  route.nCount = 3;
  route.u32DateTime = 1773303400u;
  snprintf(route.sName, sizeof route.sName, "HARBOUR");
  for (U32 i = 0; i < 3; ++i) route.anWaypoint[i] = au16Waypoint[i];
  T_NAV_bSaveRoute(0, &route, TRUE);
  files.push_back(std::string(T_NAV_NVRAM_ROUTES_DIR) + "/0");
  auto pTrack = std::make_unique<TRACK>();
  U_NAV_vClearTrack(&pTrack->sHeader);
  for (S32 k = 0; k < 200; ++k)
    U_NAV_vAddTrackPoint(pTrack.get(), POINT{1282080 + 9 * k, 6094667 + 4 * k}, 7, FALSE);
  const U16 u16Track = T_NAV_nAddTrack(pTrack.get(), 1773303500u, nullptr, TRUE);
  files.push_back(std::string(T_NAV_NVRAM_TRACKS_DIR) + "/" + std::to_string(u16Track));
  return files;
}

// What the store's 'g' stream holds now, whole.
std::string noGroupStream() {
  std::string s;
  T_NAV_DATA_vFillBufferInit();
  U8 ab[1024];
  for (U32 u32; (u32 = T_NAV_DATA_u32FillNoGroupBufferSegment(ab, nullptr)) != 0;)
    s.append(reinterpret_cast<char*>(ab), u32);
  T_NAV_DATA_vFillBufferFree();
  return s;
}

TEST(PcLinkOnTheUnit, NavigationDataGoesOutAndComesBackWhole) {
  SUPPORT_ScratchRoot sent;
  SUPPORT_PtyPair sentLine(sent.file("/dev/ttyO3"));
  std::string sStream;
  const SUPPORT_CHILD_RESULT a = runUnit(sent, [&]() -> int {
    std::string sNames;
    for (const std::string& sFile : storeSomeItems()) sNames += sFile + "\n";
    peer::writeFile(sent.path() + "/items.txt", sNames);
    if (!channelGivenUp(sentLine)) return 21;
    sStream = noGroupStream();
    sentLine.send("\r#g\r");
    if (!replied(sentLine, kAck)) return 40;
    peer::PROCESS peerRun =
        peer::start({"rx", "-c", "nav.bin"}, sentLine.fd(), sentLine.fd(), 60, sent.path(), "rx.log");
    SUPPORT_vUnitCheck(peer::finish(peerRun) == 0, "rx took the stream");
    std::string sPadded = sStream;
    sPadded.resize((sStream.size() + 1023) / 1024 * 1024, '\x1A');
    SUPPORT_vUnitCheck(peer::readFile(sent.path() + "/nav.bin") == sPadded, "the 'g' stream, padded");
    SUPPORT_vUnitCheck(L_MUTEX_GetOwnerTaskID(RES_NAV_DATA) == 0, "the store is free again");
    return SUPPORT_nUnitCheckFailures();
  });
  ASSERT_TRUE(a.bExited);
  ASSERT_EQ(a.nStatus, 0) << SUPPORT_sOutputTail(a);

  SUPPORT_ScratchRoot received;
  SUPPORT_PtyPair receivedLine(received.file("/dev/ttyO3"));
  peer::writeFile(received.path() + "/nav.bin", peer::readFile(sent.path() + "/nav.bin"));
  const SUPPORT_CHILD_RESULT b = runUnit(received, [&]() -> int {
    T_NAV_vInitTracksWaypointsRoutes();
    if (!channelGivenUp(receivedLine)) return 21;
    receivedLine.send("\r#E\r");
    if (!replied(receivedLine, kAck)) return 40;
    peer::PROCESS peerRun = peer::start({"sx", "-k", "nav.bin"}, receivedLine.fd(), receivedLine.fd(), 60,
                                        received.path(), "sx.log");
    SUPPORT_vUnitCheck(peer::finish(peerRun) == 0, "sx sent the stream");
    receivedLine.send("#I\r");
    SUPPORT_vUnitCheck(replied(receivedLine, R"(#W:3/3000,G:[0-9]+/[0-9]+,R:1/50,T:1/50\r\n)"), "counted");
    return SUPPORT_nUnitCheckFailures();
  });
  ASSERT_TRUE(b.bExited);
  ASSERT_EQ(b.nStatus, 0) << SUPPORT_sOutputTail(b);
  std::istringstream names(peer::readFile(sent.path() + "/items.txt"));
  int nItems = 0;
  for (std::string sName; std::getline(names, sName); ++nItems) {
    const std::string sBytes = peer::readFile(sent.file(sName.c_str()));
    EXPECT_FALSE(sBytes.empty()) << sName;
    EXPECT_TRUE(peer::readFile(received.file(sName.c_str())) == sBytes) << sName;
  }
  EXPECT_EQ(nItems, 5);
}

// The bytes a peer started by peer::start has written so far (its
// `timeout`'s child); -1 while it cannot be read.
long long peerBytesWritten(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  long long nChild = 0;
  if (!(children >> nChild)) return -1;
  std::ifstream io("/proc/" + std::to_string(nChild) + "/io");
  for (std::string sKey; io >> sKey;) {
    long long n = 0;
    if (!(io >> n)) break;
    if (sKey == "wchar:") return n;
  }
  return -1;
}

// A receive that the PC breaks off leaves the navigation data as it was,
// and the link answers again once the transfer has given up.
TEST(PcLinkOnTheUnit, BrokenNavigationReceiveKeepsWhatTheUnitHeld) {
  SUPPORT_ScratchRoot root;
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const SUPPORT_CHILD_RESULT r = runUnit(root, [&]() -> int {
    const std::vector<std::string> files = storeSomeItems();
    std::vector<std::string> before;
    for (const std::string& sFile : files) before.push_back(peer::readFile(root.file(sFile.c_str())));
    if (!channelGivenUp(line)) return 21;
    std::mt19937 random(5);
    std::string sStream(3000000, '\0');
    for (char& c : sStream) c = static_cast<char>(random() & 0xFF);
    peer::writeFile(root.path() + "/nav.bin", sStream);
    line.send("\r#E\r");
    if (!replied(line, kAck)) return 40;
    peer::PROCESS peerRun =
        peer::start({"sx", "-k", "nav.bin"}, line.fd(), line.fd(), 60, root.path(), "sx.log");
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([&] { return peerBytesWritten(peerRun.pid) > 20000; }, kWaitMs),
                       "transfer under way");
    peer::kill(peerRun);
    peer::finish(peerRun);
    // The transfer gives up (a second for the block's missing bytes, five
    // for the next block) and lets the line go; only then is a "#" line a
    // command again (while it waits, any byte is a header it waits on).
    SUPPORT_vUnitCheck(SUPPORT_bWaitUntil([] { return L_MUTEX_GetOwnerTaskID(RES_XMODEM) == 0; }, kWaitMs),
                       "transfer given up");
    line.send("#V\r");
    SUPPORT_vUnitCheck(replied(line, kVersion), "answers after the broken receive");
    SUPPORT_vUnitCheck(T_NAV_TWR_nGetWaypointCount() == 3, "the waypoints kept");
    SUPPORT_vUnitCheck(L_MUTEX_GetOwnerTaskID(RES_NAV_DATA) == 0, "the store is free");
    for (size_t i = 0; i < files.size(); ++i)
      SUPPORT_vUnitCheck(peer::readFile(root.file(files[i].c_str())) == before[i], files[i].c_str());
    return SUPPORT_nUnitCheckFailures();
  });
  EXPECT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

}  // namespace

}  // namespace test_pcc_unit
