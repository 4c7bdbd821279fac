// The view task running on the kernel with the frame-buffer stand-in, a
// stand-in menu task whose mailbox collects the menu requests, and test
// layers that fill their pane with the colour in their user word and record
// every call.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "graphics/g_box.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_tclock.h"
#include "kernel/lsvc.h"
#include "graphics/h_display.h"
#include "platform/hs_framebuffer.h"
#include "support/db_support.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"
#include "ui/t_view.h"
#include "ui/u_menu.h"

namespace viewtest {

// Semaphores of tasks that never run in these tests.
constexpr SEMA kAckSema = SEMA_VORREL_FIRST_RX;
constexpr SEMA kReachedSema = SEMA_VORREL_FIRST_RX_TIMEOUT;
constexpr SEMA kGoSema = SEMA_ANGLEWISE_DISCON;
constexpr int kWaitMs = 10000;

// One call of a test layer.
struct DRAW_CALL {
  U32 u32User;              // the registration's user word (its colour)
  LAYER_ID eCurrent;        // the current view handed over
  SPLIT_WINDOW_TYPE ePane;  // the pane drawn
  WINDOW_LOCATION rect;     // its rectangle
  BOOLEAN bExpedited;       // drawn in an expedited refresh
  U64 u64Tick;              // when
};

// The record outlives the test's static objects: the view task may still
// draw while the process ends.
inline std::mutex& g_callsGuard = *new std::mutex;
inline std::vector<DRAW_CALL>& g_calls = *new std::vector<DRAW_CALL>;
// While set, the next call of HoldingFill signals kReachedSema and waits for
// kGoSema before it returns.
inline std::atomic<bool> g_bHoldNext{false};

inline void Record(WINDOW_SPECIFICATION_POINTER w) {
  std::lock_guard<std::mutex> lock(g_callsGuard);
  g_calls.push_back({w->u32User, w->currentLayer, w->drawWindowType, w->drawWindow, w->bExpedited,
                     L_CLOCK_qwGetTimeInTicks()});
}

inline size_t CallCount() {
  std::lock_guard<std::mutex> lock(g_callsGuard);
  return g_calls.size();
}

inline std::vector<DRAW_CALL> Calls() {
  std::lock_guard<std::mutex> lock(g_callsGuard);
  return g_calls;
}

// Fills the pane with the colour in the user word.
inline void Fill(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER w) {
  Record(w);
  const WINDOW_LOCATION& r = w->drawWindow;
  const POINT anchor{r.s32ClipLeft, r.s32ClipBottom};
  G_BOX_vDrawFilled(pBitmap, static_cast<COLOR>(w->u32User), &anchor, U32(r.s32ClipRight - r.s32ClipLeft + 1),
                    U32(r.s32ClipTop - r.s32ClipBottom + 1));
}

// A small square of the user word's colour at (100, 100)-(109, 109).
inline void Square(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER w) {
  Record(w);
  const POINT anchor{100, 100};
  G_BOX_vDrawFilled(pBitmap, static_cast<COLOR>(w->u32User), &anchor, 10, 10);
}

inline void HoldingFill(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER w) {
  Fill(pBitmap, w);
  if (g_bHoldNext.exchange(false)) {
    L_SEMA_Signal(kReachedSema);
    L_SEMA_WaitTicks(kGoSema, kWaitMs);
  }
}

// A menu request as the stand-in menu task received it.
struct MENU_REQUEST {
  CMD_ID Cmd;
  MSG_ADD_MENU_ITEM item;   // command 18
  MSG_ADD_HOT_MENU hot;     // command 20
  MSG_REMOVE_MENU removal;  // command 31
};

class ViewTask : public ::testing::Test {
 public:
  void SetUp() override {
    L_TCLOCK_vStart();  // before the database's threads: the task runs on the test clock
    DB_SUPPORT_vSetUp();
    H_DISPLAY_vInitScreen(0);
    L_MBOX_DefineSema(M_VIEW, SEMA_MBOX_VIEW);
    L_MBOX_DefineSema(M_MENU, SEMA_MBOX_MENU);
    L_MBOX_DefineSema(M_MMC, SEMA_MBOX_MMC);
    H_DATABASE_bUpdateEverythingU32(DBID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    ASSERT_EQ(L_TASK_Start(VIEWTASK), 0);
    ASSERT_TRUE(SUPPORT_bWaitUntil(
        [] {
          U32 u32 = 0;
          return H_DATABASE_bFetchU32(DBID_TVUE, &u32, nullptr, nullptr) == TRUE;
        },
        kWaitMs));
  }

  // Mails the request with an acknowledgement and returns the answer the
  // view task wrote into it.
  template <typename T>
  static BOOLEAN SendForFlag(T* p) {
    const ERC erc = L_MBOX_SendWaitTicks(M_VIEW, &p->header.msghdr, NORMAL_PRIORITY, kAckSema, kWaitMs);
    EXPECT_EQ(erc, 0);
    const BOOLEAN flag = p->flag;
    H_MEMORY_vFree(p);
    return flag;
  }

  // A registration mailed with an acknowledgement, so that the test learns
  // the view task's answer.
  static BOOLEAN Register(DRAW_FUNCTION* pfn, LAYER_ID layer, LAYER_ID where, U32 user = 0,
                          FOURCHARID display = 0, BOOLEAN bDefault = TRUE,
                          SPLIT_WINDOW_TYPE loc = SPLIT_FULL_WINDOW, FOURCHARID split = 0,
                          BOOLEAN bHorizontal = FALSE, LANGUAGE_TEXT pSim = nullptr,
                          LANGUAGE_TEXT pPOS = nullptr) {
    auto* p = static_cast<MSG_REGISTER_LAYER*>(H_MEMORY_pvCalloc(1, sizeof(MSG_REGISTER_LAYER)));
    p->header.Cmd = CMD_ID_REGISTER_LAYER;
    p->layer = layer;
    p->where_used = where;
    p->pDrawFunction = pfn;
    p->fcidDisplayFlag = display;
    p->bDisplay = bDefault;
    p->user = user;
    p->pSimString = pSim;
    p->pPOSString = pPOS;
    p->eLocation = loc;
    p->fcidSplitControl = split;
    p->bHorizontalSplit = bHorizontal;
    return SendForFlag(p);
  }

  static BOOLEAN Unregister(LAYER_ID layer, SPLIT_WINDOW_TYPE loc = SPLIT_FULL_WINDOW) {
    auto* p = static_cast<MSG_UNREGISTER_LAYER*>(H_MEMORY_pvCalloc(1, sizeof(MSG_UNREGISTER_LAYER)));
    p->header.Cmd = CMD_ID_UNREGISTER_LAYER;
    p->layer = layer;
    p->eLocation = loc;
    return SendForFlag(p);
  }

  // Every mail sent to the view task before has been handled once this
  // returns (the task serves its mailbox in order).
  static void Barrier() { Unregister(DIAGNOSTIC_1, SPLIT_QUICK_WINDOW); }

  // Writes the view into "CVEW" and waits until a refresh has been shown
  // after the view task took the notice.
  static void ShowView(S32 view) {
    const int nPans = HS_FRAMEBUFFER_nPanCount();
    H_DATABASE_bUpdateValueS32(DBID_CVEW, view, P_NORMAL);
    ASSERT_TRUE(WaitForShow(nPans));
  }

  // Asks for a refresh and waits until it is shown.
  static void RefreshShown() {
    const int nPans = HS_FRAMEBUFFER_nPanCount();
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
    ASSERT_TRUE(WaitForShow(nPans));
  }

  // TRUE once a page has been shown since nPansBefore pans.
  static bool WaitForShow(int nPansBefore) {
    return SUPPORT_bWaitUntil([&] { return HS_FRAMEBUFFER_nPanCount() > nPansBefore; }, kWaitMs);
  }

  // A pixel of the page on display, y upwards.
  static COLOR Shown(int x, int y) {
    const auto* p = reinterpret_cast<const COLOR*>(H_DISPLAY_psbGetFrameBufferPointer());
    return p[size_t(G_SCREEN_HEIGHT - 1 - y) * G_SCREEN_WIDTH + size_t(x)];
  }

  // TRUE once the page on display holds colour c at (x, y).
  static bool WaitShown(int x, int y, COLOR c) {
    return SUPPORT_bWaitUntil(
        [&] { return H_DISPLAY_psbGetFrameBufferPointer() != nullptr && Shown(x, y) == c; }, kWaitMs);
  }

  // The menu requests the view task sent so far.
  static std::vector<MENU_REQUEST> MenuRequests() {
    std::vector<MENU_REQUEST> out;
    while (MSGHEADER* pMsg = L_MBOX_Receive(M_MENU)) {
      MENU_REQUEST r{};
      r.Cmd = reinterpret_cast<GENERIC_MESSAGE*>(pMsg)->Cmd;
      if (r.Cmd == CMD_ID_REGISTER_MENU_ITEM) std::memcpy(&r.item, pMsg, sizeof(r.item));
      if (r.Cmd == CMD_ID_REGISTER_HOT_MENU) std::memcpy(&r.hot, pMsg, sizeof(r.hot));
      if (r.Cmd == CMD_ID_UNREGISTER_MENU_ITEM) std::memcpy(&r.removal, pMsg, sizeof(r.removal));
      out.push_back(r);
      H_MEMORY_vDumpMail(pMsg);
    }
    return out;
  }

  SUPPORT_ScratchRoot m_root;
};

}  // namespace viewtest
