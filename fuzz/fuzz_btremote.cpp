// Fuzz target of the wireless-remote task: the input is a string of records,
// each the remote's receiver's message (a button of any number, state and
// time stamp; a status of any type and characters; a message of any type
// and value), a unit key, a view or key-map setting changed, a check box
// chosen or a sync started as the menu task would, or one of the task's
// four timers fired with its seconds clock moved on. The task runs as the
// unit runs it (its own thread, mailbox 71), on test timers; every record is
// handled before the next is sent. After each input the task's state must
// hold only values it can have: a key of the remote or none, key
// definitions inside their tables, the box's text ended within its 48
// bytes; and the data page must draw inside its bitmap.
// scripts/fuzz: 3000 runs
#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "accessories/t_btremote.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "graphics/g_types.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "ui/u_keyboard.h"

namespace {

void check(bool b) {
  if (!b) std::abort();
}

const FOURCHARID s_aKeyMap[] = {
    DBID_SK01, DBID_SK12, DBID_SK22, DBID_SK32, DBID_SK42, DBID_SK52, DBID_SK62, DBID_SK72, DBID_SK13,
    DBID_SK23, DBID_SK33, DBID_SK43, DBID_SK53, DBID_SK63, DBID_SK73, DBID_SK14, DBID_SK24, DBID_SK34,
    DBID_SK44, DBID_SK54, DBID_SK64, DBID_SK74, DBID_SIUF, DBID_YMSS, DBID_IPEN,
};
const SEMA s_aTimers[] = {SEMA_TIMER_BT_BUTTON, SEMA_TIMER_BT_ACK, SEMA_TIMER_BT_HB, SEMA_TIMER_BT_CONF};

// The bytes of one input, read as far as they go (zeros after its end).
struct READER {
  const uint8_t* p;
  size_t n;
  size_t i = 0;
  bool more() const { return i < n; }
  U8 u8() { return i < n ? p[i++] : 0; }
  U32 u32() {
    U32 v = 0;
    for (int k = 0; k < 4; ++k) v |= U32(u8()) << (8 * k);
    return v;
  }
};

bool send(GENERIC_MESSAGE* pMsg) {
  const ERC erc =
      L_MBOX_SendWaitTicks(M_BT_REMOTE, &pMsg->msghdr, NORMAL_PRIORITY, SEMA_VORREL_FIRST_RX, 10000);
  if (erc != 0) std::abort();  // the task must answer every message
  H_MEMORY_vFree(pMsg);
  return true;
}

template <typename T>
T* message() {
  auto* p = static_cast<T*>(H_MEMORY_pvCalloc(1, sizeof(T)));
  p->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_RX;
  return p;
}

void sync() {
  auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
  p->Cmd = CMD_ID_INVALID_ID;
  send(p);
}

void fireTimer(SEMA sema) {
  const U32 u32Before = T_BTREMOTE_u32TimerEventsHandled();
  if (!T_BTREMOTE_bFireTimerForTest(sema)) return;
  while (T_BTREMOTE_u32TimerEventsHandled() == u32Before) std::this_thread::yield();
}

// What the task mailed the tasks that do not run here is thrown away.
void drainAll() {
  for (MBOX m : {M_NMEA, M_MENU, M_VIEWKEY, M_NAV, M_VIEW, M_KEYB}) {
    while (MSGHEADER* p = L_MBOX_Receive(m)) H_MEMORY_vDumpMail(p);
  }
}

void runRecord(READER& r) {
  switch (r.u8() % 9) {
    case 0: {
      auto* p = message<tag_MSG_BLUETOOTH_REMOTE_BUTTON>();
      p->eMsgtype = BLUETOOTH_TYPE_BUTTON;
      p->eRemoteKey = r.u8();
      p->eRemoteKeyState = r.u8();
      p->u32Timestamp = r.u32();
      send(&p->header);
      break;
    }
    case 1: {
      auto* p = message<tag_MSG_BLUETOOTH_REMOTE_STATUS>();
      p->eMsgtype = BLUETOOTH_TYPE_STATUS;
      p->eStatusType = r.u8();
      for (U8& c : p->au8Status) c = r.u8();
      send(&p->header);
      break;
    }
    case 2: {
      auto* p = message<tag_MSG_BLUETOOTH_REMOTE_GENERIC>();
      p->eMsgtype = r.u8();
      p->u8Value = r.u8();
      send(&p->header);
      break;
    }
    case 3:
      T_BTREMOTE_vAdvanceClockForTest(r.u8());
      fireTimer(s_aTimers[r.u8() % std::size(s_aTimers)]);
      break;
    case 4: {
      const FOURCHARID id = s_aKeyMap[r.u8() % std::size(s_aKeyMap)];
      H_DATABASE_bUpdateValueU32(id, r.u32(), P_NORMAL);
      sync();
      break;
    }
    case 5: {
      auto* p = static_cast<MSG_KEY_CHANGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_KEY_CHANGE)));
      p->header.Cmd = CMD_ID_KEY_CHANGE;
      p->key = 1u << (r.u8() % 8);
      p->state = KEY_DOWN;
      p->count = 1;
      p->cursor = static_cast<CURSOR_POSITION>(r.u8() % 11);
      send(&p->header);
      break;
    }
    case 6: {
      H_DATABASE_bUpdateValueS32(DBID_CVAS, 2 + r.u8() % 2, P_NORMAL);
      H_DATABASE_bUpdateValueS32(DBID_CVEW, r.u8(), P_NORMAL);
      sync();
      break;
    }
    case 7: {
      const U8 u8 = r.u8();
      if (u8 == 0xFF) {
        T_BTREMOTE_vSyncNewRemote();
      } else {
        T_BTREMOTE_bSelect(u8 % 32);
      }
      sync();
      break;
    }
    default: {
      auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
      const U8 u8 = r.u8() % 3;
      p->Cmd = u8 == 0 ? CMD_ID_SHUTDOWN : u8 == 1 ? CMD_ID_RESET_POS : CMD_ID_RUN_SYSTEM;
      send(p);
      break;
    }
  }
  drainAll();
}

void checkState() {
  const T_BTREMOTE_STATE s = T_BTREMOTE_sStateForTest();
  check(s.eKey >= REMOTE_KEY_NONE && s.eKey < REMOTE_KEY_COUNT);
  check(s.eLastKey >= REMOTE_KEY_NONE && s.eLastKey < REMOTE_KEY_COUNT);
  check(std::memchr(s.acStatement, 0, sizeof s.acStatement) != nullptr);
  check(s.u32DataPage == 1 || s.u32DataPage == 2);
  for (int v = 0; v < REMOTE_VIEW_COUNT; ++v) {
    for (U32 c : {2u, 3u, 7u}) {
      U32 nRows = 0;
      const REMOTE_KEY_ACTION* pTable = T_BTREMOTE_pActionTable(static_cast<REMOTE_KEY_VIEW>(v), c, &nRows);
      if (pTable != nullptr) check(s.au32ViewKeyDefs[v][c] < nRows);
    }
    U32 nRows = 0;
    if (T_BTREMOTE_pActionTable(static_cast<REMOTE_KEY_VIEW>(v), 3, &nRows) != nullptr)
      check(s.au32ViewKeyDefs[v][10] < nRows);
  }
}

// The screen the data page is drawn into, with a guard band around it.
std::vector<uint16_t> s_screen(800 * 480 + 2 * 1024, 0x5A5A);

void drawDataPage() {
  BITMAP bmp{};
  bmp.pBuffer = reinterpret_cast<uint32_t*>(s_screen.data() + 1024);
  bmp.pixels_wide = bmp.pixels_wide_full_screen = 800;
  bmp.pixels_high = bmp.pixels_high_full_screen = 480;
  bmp.__u32PixelWidthOfBuffer = 800;
  bmp.__u32PixelHeightOfBuffer = 480;
  bmp.s32ClipRight = bmp.s32ClipRight_full_screen = 799;
  bmp.s32ClipTop = bmp.s32ClipTop_full_screen = 479;
  T_BTREMOTE_vDrawRemoteInfoLayer(&bmp, nullptr);
  for (size_t i = 0; i < 1024; ++i)
    check(s_screen[i] == 0x5A5A && s_screen[s_screen.size() - 1 - i] == 0x5A5A);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string sRoot = "/tmp/fuzz_btremote_XXXXXX";
  if (mkdtemp(sRoot.data()) == nullptr) std::abort();
  setenv("SONARHEAD_ROOT", sRoot.c_str(), 1);
  setenv("VARNOTH_CWD", sRoot.c_str(), 1);
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  for (auto [id, mailbox] :
       {std::pair{DBID_TVUE, M_VIEW}, std::pair{DBID_TMNU, M_MENU}, std::pair{DBID_TKBD, M_KEYB}})
    H_DATABASE_bUpdateEverythingU32(id, mailbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  L_MBOX_DefineSema(M_BT_REMOTE, SEMA_MBOX_BTREMOTE);
  T_BTREMOTE_vSetTestTimers(TRUE);
  T_BTREMOTE_vAdvanceClockForTest(0);
  if (L_TASK_Start(BTREMOTETASK) != 0) std::abort();
  while (H_DATABASE_bFetch(DBID_TBTR, nullptr, nullptr, nullptr) == FALSE) std::this_thread::yield();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 4096) return 0;
  READER r{pData, nSize};
  while (r.more()) runRecord(r);
  checkState();
  drawDataPage();
  return 0;
}
