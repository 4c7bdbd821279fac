// Key registration requests, built in the caller's thread and mailed to the
// keyboard task found through its "TKBD" entry.
#include "ui/u_keyboard.h"

#include <cstring>

#include "core/h_database.h"
#include "core/h_memory.h"
#include "kernel/l_mbox.h"

namespace {

// The keyboard task's mailbox, or 0 while it has published none.
MBOX s_mboxKeyboard() {
  U32 u32Mbox = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(DBID_TKBD, &u32Mbox, &bValid, nullptr) || !bValid) return 0;
  return static_cast<MBOX>(u32Mbox);
}

// Allocates a zeroed request of T with its command.
template <typename T>
T* s_pNewRequest(CMD_ID cmd) {
  T* pMsg = static_cast<T*>(H_MEMORY_pvMalloc(sizeof(T)));
  std::memset(pMsg, 0, sizeof(T));
  pMsg->header.Cmd = cmd;
  return pMsg;
}

// A request the mailbox refuses was never sent: it is freed here and the
// caller learns it, instead of being told it went out.
BOOLEAN s_bMail(MBOX mbox, GENERIC_MESSAGE* pMsg) {
  if (L_MBOX_Send(mbox, &pMsg->msghdr, NORMAL_PRIORITY, 0) == lsSUCCESS) return TRUE;
  H_MEMORY_vFree(pMsg);
  return FALSE;
}

}  // namespace

BOOLEAN U_KEYBOARD_bRegisterKeys(MBOX mboxOwner, U32 u32Keys, KEY_STATE state, BOOLEAN bRepeat,
                                 BOOLEAN bAccelerate, CURSOR_MODE cursorMode, KEY_USAGE usage) {
  const MBOX mboxKeyboard = s_mboxKeyboard();
  if (mboxKeyboard == 0) return FALSE;
  auto* pMsg = s_pNewRequest<MSG_REGISTER_FOR_KEYS>(CMD_ID_REGISTER_FOR_KEYS);
  pMsg->keys = u32Keys;
  pMsg->mailbox = mboxOwner;
  pMsg->state = state;
  pMsg->usage = usage;
  pMsg->cursor_mode = cursorMode;
  pMsg->repeat = bRepeat;
  pMsg->accelerate = bAccelerate;
  return s_bMail(mboxKeyboard, &pMsg->header);
}

BOOLEAN U_KEYBOARD_bUnregisterKeys(MBOX mboxOwner, U32 u32Keys) {
  const MBOX mboxKeyboard = s_mboxKeyboard();
  if (mboxKeyboard == 0) return FALSE;
  auto* pMsg = s_pNewRequest<MSG_UNREGISTER_FOR_KEYS>(CMD_ID_UNREGISTER_FOR_KEYS);
  pMsg->keys = u32Keys;
  pMsg->mailbox = mboxOwner;
  return s_bMail(mboxKeyboard, &pMsg->header);
}
