// Services of the view module in the caller's thread: the client requests
// and their failures, the image request to the card task, the view lookup
// by name, the split geometry and the stand-alone marker.
#include <unistd.h>

#include <string>

#include "core/t_mmc.h"
#include "graphics/g_buffers.h"
#include "graphics/g_image32.h"
#include "graphics/icon_data.h"
#include "instruments/t_info.h"
#include "platform/dd_lcd.h"
#include "test_view_fixture.h"
#include "ui_env.h"
#include "support/threads_check.h"

SUPPORT_TESTS_START_THREADS();

namespace viewtest {
namespace test_view_services {
namespace {

// --- requests without a running view task -------------------------------------------

class ViewClient : public ::testing::Test {
 protected:
  // Each test gets a fresh database and screen, and the card task's mailbox is tied to its
  // semaphore so that image requests can be queued on M_MMC and read back with L_MBOX_Receive.
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    H_DISPLAY_vInitScreen(0);
    L_MBOX_DefineSema(M_MMC, SEMA_MBOX_MMC);
  }
  // Checks that all four LCD buffer pages report idle; a failed image request must have handed
  // back any screen buffer it took.
  static bool AllPagesIdle() {
    for (int i = 0; i < 4; ++i) {
      if (DD_LCD_eBufferStatus(i) != BUFFER_IS_IDLE) return false;
    }
    return true;
  }
  SUPPORT_ScratchRoot m_root;
};

// Each of the five client requests returns FALSE while "TVUE" is missing or names a mailbox that
// cannot take mail. Once "TVUE" names M_VIEW, every request returns TRUE and its mail is read back
// in order.
TEST_F(ViewClient, RequestsAreNotSentWithoutAReachableViewTask) {
  // Issues the five requests in a fixed order so that their results compare as one vector; the
  // mails drained below follow this order.
  auto vAll = [] {
    return std::vector<BOOLEAN>{
        U_VIEW_bRegisterLayer(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0, 0, TRUE, nullptr, nullptr, nullptr),
        U_VIEW_bRegisterLayerSplit(Fill, CHART_PLUS_2D_VIEW_PRIORITY, USED_BY_NONE, 0, 0, TRUE, nullptr,
                                   nullptr, nullptr, SPLIT_LEFT_WINDOW, 0),
        U_VIEW_bRegisterLayerSplitHorizontal(Fill, FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY, USED_BY_NONE, 0,
                                             0, TRUE, nullptr, nullptr, nullptr, SPLIT_LEFT_WINDOW, 0),
        U_VIEW_bUnRegisterLayer(SONAR_VIEW_PRIORITY),
        U_VIEW_bUnRegisterLayerSplit(CHART_PLUS_2D_VIEW_PRIORITY, SPLIT_LEFT_WINDOW),
    };
  };
  const std::vector<BOOLEAN> none(5, FALSE);
  EXPECT_EQ(vAll(), none) << "no \"TVUE\"";
  // With no view task to answer, the current view and split read back as none.
  EXPECT_EQ(U_VIEW_eCurrentView(), NO_VIEW_PRIORITY);
  EXPECT_EQ(U_VIEW_eCurrentSplit(), NO_SPLIT_WINDOW);

  // A mailbox that cannot take mail: the request is not reported as sent.
  H_DATABASE_bUpdateEverythingU32(DBID_TVUE, 99, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(vAll(), none) << "a mailbox outside 1-81";

  // Nothing reads M_VIEW in this test, so the five mails stay queued for the loop below.
  H_DATABASE_bUpdateEverythingU32(DBID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(vAll(), std::vector<BOOLEAN>(5, TRUE));
  std::vector<std::pair<CMD_ID, SPLIT_WINDOW_TYPE>> got;
  // Drains until the mailbox is empty, checking each mail before it is disposed of with
  // H_MEMORY_vDumpMail.
  while (MSGHEADER* pMsg = L_MBOX_Receive(M_VIEW)) {
    const auto* pGeneric = reinterpret_cast<GENERIC_MESSAGE*>(pMsg);
    // Only register mails carry a draw function and a horizontal flag; an unregister mail is read
    // only for its location.
    if (pGeneric->Cmd == CMD_ID_REGISTER_LAYER) {
      const auto* p = reinterpret_cast<MSG_REGISTER_LAYER*>(pMsg);
      got.emplace_back(p->header.Cmd, p->eLocation);
      // The flag is set only by the horizontal split call, the one made for
      // FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY.
      EXPECT_EQ(p->bHorizontalSplit, p->layer == FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY);
      EXPECT_EQ(p->pDrawFunction, &Fill);
      // No acknowledgement semaphore and normal priority, so the client does not wait for the view
      // task.
      EXPECT_EQ(pMsg->sema, 0);
      EXPECT_EQ(pMsg->MsgPriority, NORMAL_PRIORITY);
    } else {
      got.emplace_back(pGeneric->Cmd, reinterpret_cast<MSG_UNREGISTER_LAYER*>(pMsg)->eLocation);
    }
    H_MEMORY_vDumpMail(pMsg);
  }
  // The plain register and unregister calls land on the full window, while the split calls keep
  // the SPLIT_LEFT_WINDOW they were given.
  const std::vector<std::pair<CMD_ID, SPLIT_WINDOW_TYPE>> expected = {
      {CMD_ID_REGISTER_LAYER, SPLIT_FULL_WINDOW},   {CMD_ID_REGISTER_LAYER, SPLIT_LEFT_WINDOW},
      {CMD_ID_REGISTER_LAYER, SPLIT_LEFT_WINDOW},   {CMD_ID_UNREGISTER_LAYER, SPLIT_FULL_WINDOW},
      {CMD_ID_UNREGISTER_LAYER, SPLIT_LEFT_WINDOW},
  };
  EXPECT_EQ(got, expected);
}

TEST_F(ViewClient, ImageRequestGoesToTheCardTaskWithTheNameAsPng) {
  H_DATABASE_bUpdateEverythingU32(DBID_TMMC, M_MMC, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  BITMAP* pBitmap = nullptr;
  // The name is a writable array because the request takes a non-const char*. The expected name
  // shows the ".jpg" extension replaced by ".PNG".
  char acName[] = "/usr/varnoth/posphoto/480_800/boat.jpg";
  ASSERT_TRUE(T_VIEW_bRequestSnapshotImage(&pBitmap, acName, kAckSema));
  // Given a null bitmap, the request makes a full-screen one, 800 wide, and fills it with the
  // background colour before sending.
  ASSERT_NE(pBitmap, nullptr);
  EXPECT_EQ(pBitmap->pixels_wide, 800);
  EXPECT_EQ(reinterpret_cast<const COLOR*>(pBitmap->pBuffer)[0], 0xA514) << "filled with the background";
  // A second request into the same bitmap is the newer one.
  char acSecond[] = "/usr/varnoth/posphoto/480_800/lake";
  // pBitmap is now non-null, so this request reuses it. A name without a dot gets ".PNG" appended.
  ASSERT_TRUE(T_VIEW_bRequestSnapshotImage(&pBitmap, acSecond, kAckSema));

  std::vector<std::string> names;
  std::vector<U32> ids;
  U32* pu32Latest = nullptr;
  // Each mail owns a separately allocated file name, and both allocations are freed here.
  while (MSGHEADER* pMsg = L_MBOX_Receive(M_MMC)) {
    auto* p = reinterpret_cast<MSG_LOAD_BITMAP*>(pMsg);
    EXPECT_EQ(p->Header.Cmd, CMD_ID_LOAD_BMP);
    EXPECT_EQ(p->pBitmap, pBitmap);
    EXPECT_EQ(pMsg->sema, kAckSema);
    names.emplace_back(p->pFileName);
    ids.push_back(p->u32RequestID);
    // Both mails share one latest-ID counter. After two requests it holds the second ID, so the
    // first request can be recognised as stale.
    pu32Latest = p->pu32LatestRequestID;
    H_MEMORY_vFree(p->pFileName);
    H_MEMORY_vFree(p);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"/usr/varnoth/posphoto/480_800/boat.PNG",
                                             "/usr/varnoth/posphoto/480_800/lake.PNG"}));
  ASSERT_EQ(ids.size(), 2u);
  // IDs are handed out consecutively, e.g. 5 then 6.
  EXPECT_EQ(ids[1], ids[0] + 1);
  ASSERT_NE(pu32Latest, nullptr);
  EXPECT_EQ(*pu32Latest, ids[1]) << "the first request is no longer the latest";
  // The pixel buffer is freed before its header, because the buffer pointer is read from that
  // header.
  H_DISPLAY_vFreeDisplayBuffer(pBitmap->pBuffer);
  G_BUFFERS_vFreeFullScreenBitmapHeader(pBitmap);
}

TEST_F(ViewClient, ImageRequestThatCannotBeSentLeavesNothingPending) {
  // The 48 bytes here go one past the limit shown below, where 47 bytes before the dot is the
  // longest that fits.
  const std::string sLong(48, 'x');
  struct {
    const char* zWhat;
    U32 u32CardMailbox;  // 0: no "TMMC"
    std::string sName;
  } const aCases[] = {
      {"no card task", 0, "/usr/varnoth/a.png"},
      {"card mailbox that cannot take mail", 99, "/usr/varnoth/a.png"},
      {"name of 52 bytes", M_MMC, std::string(48, 'n') + ".png"},
      {"48 bytes before the dot", M_MMC, sLong + ".p"},
      {"48 bytes and no dot", M_MMC, sLong},
  };
  // The cases share one database, so "TMMC" is written only when non-zero. The first case
  // therefore runs before "TMMC" exists, and later cases overwrite it.
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.zWhat);
    if (c.u32CardMailbox != 0) {
      H_DATABASE_bUpdateEverythingU32(DBID_TMMC, c.u32CardMailbox, P_NORMAL, D_MAILBOX, nullptr,
                                      DB_NEVER_STALE);
    }
    std::string sName = c.sName;
    BITMAP* pBitmap = nullptr;
    // On failure the pointer stays null, the page goes back and no mail is left for the card task.
    EXPECT_FALSE(T_VIEW_bRequestSnapshotImage(&pBitmap, sName.data(), kAckSema));
    EXPECT_EQ(pBitmap, nullptr);
    EXPECT_TRUE(AllPagesIdle()) << "the screen buffer went back";
    EXPECT_EQ(L_MBOX_Receive(M_MMC), nullptr);
  }
  // Longest names that fit: 51 bytes, 47 of them before the dot.
  std::string sFits = std::string(47, 'f') + ".png";
  BITMAP* pBitmap = nullptr;
  // 47 bytes, a dot and "png" make 51 bytes, which is accepted; the extension becomes ".PNG".
  EXPECT_TRUE(T_VIEW_bRequestSnapshotImage(&pBitmap, sFits.data(), kAckSema));
  MSGHEADER* pMsg = L_MBOX_Receive(M_MMC);
  ASSERT_NE(pMsg, nullptr);
  auto* p = reinterpret_cast<MSG_LOAD_BITMAP*>(pMsg);
  EXPECT_EQ(std::string(p->pFileName), std::string(47, 'f') + ".PNG");
  H_MEMORY_vFree(p->pFileName);
  H_MEMORY_vFree(p);

  // The caller's own bitmap stays the caller's when nothing is sent; with
  // no free buffer a new one cannot be made.
  H_DATABASE_bUpdateEverythingU32(DBID_TMMC, 99, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  // pOwn already holds the bitmap from the accepted request, and a failed send leaves it in place.
  BITMAP* pOwn = pBitmap;
  EXPECT_FALSE(T_VIEW_bRequestSnapshotImage(&pOwn, sFits.data(), kAckSema));
  EXPECT_EQ(pOwn, pBitmap);
  // Takes every free display page until none is left, so a new bitmap cannot be made.
  std::vector<U32*> pages;
  while (U32* pPage = H_DISPLAY_pu32GetDisplayBuffer()) pages.push_back(pPage);
  BITMAP* pNone = nullptr;
  EXPECT_FALSE(T_VIEW_bRequestSnapshotImage(&pNone, sFits.data(), kAckSema));
  EXPECT_EQ(pNone, nullptr);
  // Hands the hoarded pages back, then frees the caller's bitmap buffer before its header.
  for (U32* pPage : pages) H_DISPLAY_vFreeDisplayBuffer(pPage);
  H_DISPLAY_vFreeDisplayBuffer(pBitmap->pBuffer);
  G_BUFFERS_vFreeFullScreenBitmapHeader(pBitmap);
}

// Another owner of "TVUE" ends the process at the task's start; a task that
// ran on instead would wait for ever, so the child has an alarm.
TEST_F(ViewClient, MailboxEntryTakenByAnotherIsFatal) {
  // A P_HIGHEST mailbox entry naming mailbox 99 occupies "TVUE" before the task starts, and the
  // task's start must end the process with the quoted message.
  H_DATABASE_bUpdateEverythingU32(DBID_TVUE, 99, P_HIGHEST, D_MAILBOX, nullptr, DB_NEVER_STALE);
  SUPPORT_EXPECT_FATAL(
      {
        alarm(30);
        T_VIEW_vMain();
      },
      "Somebody else registered the View Task Maibox");
}

TEST_F(ViewClient, MarkerIsAnchoredByItsRightEdgeForTheLeftPaneAndItsLeftEdgeForTheRight) {
  // The icon width is measured rather than fixed, so the expected positions follow the icon
  // itself.
  const S32 w = S32(G_ICON_u32GetWidth(&active_pane_icon));
  // Full and left windows put the icon's right edge at anchor.x (left edge 300 - w), and the right
  // window puts its left edge there. Quick and no window draw nothing, so the drawing must match
  // an untouched canvas.
  struct {
    SPLIT_WINDOW_TYPE eDirection;
    S32 s32Left;  // where the icon's left edge lies; -1: nothing drawn
  } const aCases[] = {
      {SPLIT_FULL_WINDOW, 300 - w}, {SPLIT_LEFT_WINDOW, 300 - w}, {SPLIT_RIGHT_WINDOW, 300},
      {SPLIT_QUICK_WINDOW, -1},     {NO_SPLIT_WINDOW, -1},
  };
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.eDirection);
    UiCanvas drawn(800, 480), expected(800, 480);
    POINT anchor{300, 200};
    T_VIEW_vDrawArrow(&drawn.bmp, c.eDirection, &anchor);
    if (c.s32Left >= 0) {
      const POINT lowerLeft{c.s32Left, 200};
      G_IMAGE32_vPutOld(&expected.bmp, &active_pane_icon, &lowerLeft);
      // Guards against an icon that draws nothing, which would make the comparison pass trivially.
      EXPECT_GT(expected.Inked(), 0);
    }
    EXPECT_TRUE(drawn.SameAs(expected));
    // The anchor is passed by pointer; the arrow must not move it.
    EXPECT_EQ(anchor.x, 300) << "the caller's anchor is not moved";
  }
}

// --- services over the running view task ------------------------------------------------

using ViewServices = ViewTask;

TEST_F(ViewServices, SplitGeometryFollowsTheReadoutColumn) {
  // For width 800 and split 50: without the column, left 398 plus right 397 is 795, and the right
  // pane starts at 398 + 5 = 403. With the column, 478 plus 317 is also 795, the right pane starts
  // at 483, the left pane's clip starts at 160 (the column) and its right edge is 478 - 1 = 477.
  struct {
    U32 u32Option;
    S32 s32Left, s32Right, s32ClipLeft3, s32ClipLeftOther, s32ClipRight2;
  } const aCases[] = {
      {DATA_BOXES_OFF, 398, 397, 403, 0, 397},
      {DATA_BOXES_ON, 478, 317, 483, 160, 477},
  };
  // "BTST" set to 1, with "SIS1" pointing at it, gives the readout column an item to show.
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("BTST"), 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_SIS1, H_DBIDS_Id("BTST"), P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.u32Option);
    H_DATABASE_bUpdateEverythingU32(DBID_SDBO, c.u32Option, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_OPTION(c.u32Option));
    // Placed between the option writes and the geometry reads, so each case is measured with its
    // own option.
    Barrier();
    EXPECT_EQ(T_VIEW_s32SplitViewLeftWidth(800, 50), c.s32Left);
    EXPECT_EQ(T_VIEW_s32SplitViewRightWidth(800, 50), c.s32Right);
    EXPECT_EQ(T_VIEW_s32SplitViewClipLeft(800, 50, SPLIT_RIGHT_WINDOW), c.s32ClipLeft3);
    EXPECT_EQ(T_VIEW_s32SplitViewClipLeft(800, 50, SPLIT_LEFT_WINDOW), c.s32ClipLeftOther);
    EXPECT_EQ(T_VIEW_s32SplitViewClipRight(800, 50, SPLIT_LEFT_WINDOW), c.s32ClipRight2);
    EXPECT_EQ(T_VIEW_s32SplitViewClipRight(800, 50, SPLIT_RIGHT_WINDOW), 799);
  }
}

TEST_F(ViewServices, ViewIsFoundByItsUpperCaseNameAndSwitchedOn) {
  // The table holds 27 copies of "Chart", so the lookup matches whichever language is current.
  static LANGUAGE_TEXT_TABLE s_chart = {"Chart", "Chart", "Chart", "Chart", "Chart", "Chart", "Chart",
                                        "Chart", "Chart", "Chart", "Chart", "Chart", "Chart", "Chart",
                                        "Chart", "Chart", "Chart", "Chart", "Chart", "Chart", "Chart",
                                        "Chart", "Chart", "Chart", "Chart", "Chart", "Chart"};
  // A name longer than the 43 bytes compared.
  static const std::string s_sLong = "Side Imaging Plus Down Imaging Plus Chart View Of The Lake";
  // c_str() of a static string stays valid for as long as the static table that holds it.
  static const char* const s_z = s_sLong.c_str();
  static LANGUAGE_TEXT_TABLE s_long = {s_z, s_z, s_z, s_z, s_z, s_z, s_z, s_z, s_z, s_z, s_z, s_z, s_z, s_z,
                                       s_z, s_z, s_z, s_z, s_z, s_z, s_z, s_z, s_z, s_z, s_z, s_z, s_z};
  const FOURCHARID kShowChart = H_DBIDS_Id("XCHT"), kShowLong = H_DBIDS_Id("XLNG"),
                   kShowNone = H_DBIDS_Id("XNON");
  H_DATABASE_bUpdateEverythingU32(kShowChart, 0, P_NORMAL, D_UNKNOWN, s_chart, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(kShowLong, 0, P_NORMAL, D_UNKNOWN, s_long, DB_NEVER_STALE);
  // "XNON" has no name table, so the sonar view registered on it has no name to be found by.
  H_DATABASE_bUpdateEverythingU32(kShowNone, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  ASSERT_TRUE(Register(Fill, SONAR_VIEW_PRIORITY, USED_BY_NONE, 0, kShowNone));
  ASSERT_TRUE(Register(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0, kShowChart));
  ASSERT_TRUE(Register(Fill, SONAR_SIDEVIEW_AND_DOWN, USED_BY_NONE, 0, kShowLong));

  std::string sCut;
  // The expected name is the first 43 bytes upper-cased. It finds the long view only if the
  // comparison stops at 43 bytes.
  for (char ch : s_sLong.substr(0, 43)) sCut += char(std::toupper(static_cast<unsigned char>(ch)));
  struct {
    std::string sAsked;
    LAYER_ID found;
    FOURCHARID switched;  // entry written TRUE, 0 for none
  } const aCases[] = {
      {"chart", UNKNOWN_VIEW, 0},
      {"CHART", CHART_VIEW_PRIORITY, kShowChart},
      {"SONAR", UNKNOWN_VIEW, 0},
      {sCut, SONAR_SIDEVIEW_AND_DOWN, kShowLong},
  };
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.sAsked);
    // Both entries go back to 0 before each case, so a switch made by an earlier case cannot carry
    // over.
    for (FOURCHARID id : {kShowChart, kShowLong}) H_DATABASE_bUpdateValueU32(id, 0, P_NORMAL);
    std::string sAsked = c.sAsked;
    // The name is copied because the lookup takes a non-const char*.
    EXPECT_EQ(T_VIEW_GetSelectableView(sAsked.data()), c.found);
    for (FOURCHARID id : {kShowChart, kShowLong}) {
      // 7 is a sentinel, neither 0 nor 1, so a failed fetch shows up as a mismatch.
      U32 u32 = 7;
      H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr);
      // Only the found view's entry reads 1. When nothing is found, neither entry is written.
      EXPECT_EQ(u32, id == c.switched ? 1u : 0u);
    }
  }
}

}  // namespace
}  // namespace test_view_services
}  // namespace viewtest
