// Key registration requests, built in the caller's thread and mailed to the
// keyboard task found through its "TKBD" entry.
#include "ui/u_keyboard.h"

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/u_request.h"
#include "kernel/l_mbox.h"

// Both calls below first look up the keyboard task's mailbox. Nothing is allocated until that
// lookup succeeds, so a failed lookup leaves nothing to free.
BOOLEAN U_KEYBOARD_bRegisterKeys(MBOX mboxOwner, U32 u32Keys, KEY_STATE state, BOOLEAN bRepeat,
                                 BOOLEAN bAccelerate, CURSOR_MODE cursorMode, KEY_USAGE usage) {
  const MBOX mboxKeyboard = U_REQUEST_mboxPublished(DBID_TKBD);
  // A mailbox of 0 is the only value treated as "no keyboard task"; any other value is taken as a
  // live mailbox.
  if (mboxKeyboard == 0) return FALSE;
  auto* pMsg = U_REQUEST_pNew<MSG_REGISTER_FOR_KEYS>(CMD_ID_REGISTER_FOR_KEYS);
  pMsg->keys = u32Keys;
  pMsg->mailbox = mboxOwner;
  pMsg->state = state;
  pMsg->usage = usage;
  pMsg->cursor_mode = cursorMode;
  pMsg->repeat = bRepeat;
  pMsg->accelerate = bAccelerate;
  // Only the header's address is mailed. The call returns U_REQUEST_bMail's result unchanged, so
  // the caller learns exactly what the send reported.
  return U_REQUEST_bMail(mboxKeyboard, &pMsg->header);
}

BOOLEAN U_KEYBOARD_bUnregisterKeys(MBOX mboxOwner, U32 u32Keys) {
  const MBOX mboxKeyboard = U_REQUEST_mboxPublished(DBID_TKBD);
  // The same 0 test as in the registration: without a mailbox, no unregister request is built.
  if (mboxKeyboard == 0) return FALSE;
  auto* pMsg = U_REQUEST_pNew<MSG_UNREGISTER_FOR_KEYS>(CMD_ID_UNREGISTER_FOR_KEYS);
  pMsg->keys = u32Keys;
  pMsg->mailbox = mboxOwner;
  return U_REQUEST_bMail(mboxKeyboard, &pMsg->header);
}
