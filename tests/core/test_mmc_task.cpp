// The card task on a real kernel task: it publishes its mailbox, serves
// load requests in order with their acknowledgements and a redraw, skips a
// request that a newer one overtook, disposes of other commands, and ends
// the process when its mailbox entry is taken.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "core/t_mmc.h"
#include "graphics/color.h"
#include "graphics/g_buffers.h"
#include "graphics/g_pixel.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "support/child_process.h"
#include "support/kernel_task.h"
#include "support/png_make.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_mmc_task {

SUPPORT_TESTS_START_THREADS();

namespace {
constexpr int W = 800;
constexpr int H = 480;
constexpr COLOR BACKGROUND = 0x2104;
constexpr COLOR UNTOUCHED = 0xA5A5;
constexpr TICKS WAIT_MS = 20000;

bool mailboxPublished() {
  U32 u32Mailbox = 0;
  return H_DATABASE_bFetchU32(DBID_TMMC, &u32Mailbox, nullptr, nullptr) && u32Mailbox == M_MMC;
}

// An 800 x 480 screen bitmap with a buffer of its own.
struct SCREEN {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(W * H / 2, 0xA5A5A5A5u);
  BITMAP* pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
  SCREEN() { pBitmap->pBuffer = pixels.data(); }
  ~SCREEN() { G_BUFFERS_vFreeFullScreenBitmapHeader(pBitmap); }
  COLOR at(int x, int row) const { return G_PIXEL_colorGetPhysicalPixel(pBitmap, x, row); }
};

MSG_LOAD_BITMAP* loadRequest(BITMAP* pBitmap, const char* zName, U32 u32Id, U32* pu32Latest) {
  auto* p = static_cast<MSG_LOAD_BITMAP*>(H_MEMORY_pvMalloc(sizeof(MSG_LOAD_BITMAP)));
  std::memset(p, 0, sizeof *p);
  p->Header.Cmd = CMD_ID_LOAD_BMP;
  p->pBitmap = pBitmap;
  p->pFileName = U_UTILS_strdup(zName);
  p->u32RequestID = u32Id;
  p->pu32LatestRequestID = pu32Latest;
  return p;
}

class CardTask : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> png = SUPPORT_makePng(SUPPORT_PNG_SHAPE{});
    std::ofstream(m_root.file("/usr/varnoth/photo.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    setenv("VARNOTH_CWD", m_root.file("/usr/varnoth").c_str(), 1);
    gCOLOR_pcolColorTable[34] = BACKGROUND;
  }
  // The kernel's threads start here, after any fork of a test.
  static void startKernel() {
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    L_MBOX_DefineSema(M_MMC, SEMA_MBOX_MMC);
    L_TASK_vSetTestEntry(MMCTASK, T_MMC_vMain);  // the program would hand it over
  }
  SUPPORT_ScratchRoot m_root;
};

TEST_F(CardTask, ServesRequestsAndSkipsOvertakenOnes) {
  startKernel();
  ASSERT_EQ(L_TASK_Start(MMCTASK), 0);
  ASSERT_TRUE(SUPPORT_bWaitUntil(mailboxPublished, WAIT_MS));
  EXPECT_FALSE(std::filesystem::exists(m_root.file("/usr/varnoth/FATAL.LOG")));  // published, no error

  SCREEN overtaken, newest, missing;
  std::atomic<int> nStep{0};
  std::atomic<bool> bAcks{false}, bRedraw{false}, bShutdownAck{false};
  // The requester is a task of its own, so that it can wait on its
  // acknowledgements as a real requester does.
  ASSERT_EQ(
      SUPPORT_eStartTask(
          DUMMYTASK,
          [&] {
            static U32 s_u32Latest = 0;
            // Two requests posted back to back: by the time the card
            // task takes the first, the counter names the second.
            s_u32Latest += 2;
            L_MBOX_Send(
                M_MMC,
                &loadRequest(overtaken.pBitmap, "/usr/varnoth/photo.png", 1, &s_u32Latest)->Header.msghdr,
                NORMAL_PRIORITY, SEMA_KEYCLICK_GOOD);
            L_MBOX_Send(
                M_MMC, &loadRequest(newest.pBitmap, "/usr/varnoth/photo.png", 2, &s_u32Latest)->Header.msghdr,
                NORMAL_PRIORITY, SEMA_KEYCLICK_BAD);
            bAcks = L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, WAIT_MS) == 0 &&
                    L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, WAIT_MS) == 0;
            bRedraw = L_SEMA_WaitTicks(SEMA_VIEW_UPDATE, WAIT_MS) == 0;
            // A file that is not there: acknowledged all the same.
            ++s_u32Latest;
            L_MBOX_Send(M_MMC,
                        &loadRequest(missing.pBitmap, "/usr/varnoth/none.png", s_u32Latest, &s_u32Latest)
                             ->Header.msghdr,
                        NORMAL_PRIORITY, SEMA_KEYCLICK_GOOD);
            bAcks = bAcks && L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, WAIT_MS) == 0;
            // Any other command is disposed of, acknowledged, unread.
            auto* pOther = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE)));
            std::memset(pOther, 0, sizeof *pOther);
            pOther->Cmd = CMD_ID_SHUTDOWN;
            bShutdownAck = L_MBOX_SendWaitTicks(M_MMC, &pOther->msghdr, NORMAL_PRIORITY, SEMA_SHUTDOWN_KEYB,
                                                WAIT_MS) == 0;
            H_MEMORY_vFree(pOther);
            nStep = 1;
          }),
      0);
  ASSERT_TRUE(SUPPORT_bWaitUntil([&] { return nStep.load() == 1; }, 3 * WAIT_MS));
  EXPECT_TRUE(bAcks);
  EXPECT_TRUE(bRedraw);
  EXPECT_TRUE(bShutdownAck);
  EXPECT_EQ(overtaken.at(0, 0), UNTOUCHED);  // skipped: not even the background
  EXPECT_EQ(overtaken.at(W - 1, H - 1), UNTOUCHED);
  for (int row : {0, 1, 239, 479}) {
    for (int x : {0, 1, 2, 400, 799}) {
      EXPECT_EQ(newest.at(x, row), SUPPORT_png565(x, row)) << x << "," << row;
    }
  }
  EXPECT_EQ(missing.at(10, 10), BACKGROUND);
  EXPECT_EQ(T_MMC_eLoadStatus(), FAILURE);
}

TEST_F(CardTask, TakenMailboxEntryIsAFatalError) {
  SUPPORT_CHILD_RESULT result = SUPPORT_runChild([] {
    startKernel();
    H_DATABASE_bUpdateEverythingU32(DBID_TMMC, 5, P_HIGHEST, D_MAILBOX, nullptr, DB_NEVER_STALE);
    T_MMC_vMain();
  });
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 10);
  std::ifstream in(m_root.file("/usr/varnoth/FATAL.LOG"));
  std::string sLog((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(sLog.find("error: Somebody else registered the MMC Task Maibox in ./Working/SOURCE/t_mmc at 622"),
            std::string::npos)
      << sLog;
}
}  // namespace

}  // namespace test_mmc_task
