// The message-box task: the three queues, their two layers and the answers.
#include "ui/t_messagebox.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "graphics/g_fonts.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "platform/u_reset.h"

namespace {

constexpr S32 kScreenWidth = 800;

// The texts of the base-map box: its title, statement and labels are all
// this word, the name of the entry that answers it.
constexpr char kBaseMapText[] = "IBMU";

// A copy of a caller's text: the bytes and their end (one zero byte, or a
// zero unit in wide text). Empty for a box without text.
struct TEXT_COPY {
  std::string sBytes;  // the copy with its end, or empty
  bool bWide = false;  // copied as UTF-16 (decided once, at queueing)

  const char* pText() const { return sBytes.empty() ? nullptr : sBytes.data(); }
  char* pMutableText() { return sBytes.empty() ? nullptr : sBytes.data(); }
};

struct CONF_BOX {
  TEXT_COPY statement;                                     // own copy of the text (first line for 9-11)
  MESSAGEBOX_CHOICE pYes = nullptr;                        // the right-hand action
  MESSAGEBOX_CHOICE pNo = nullptr;                         // the left-hand action
  const char* pTitle = nullptr;                            // caller's title, not copied
  const char* pLeftChoice = nullptr;                       // left label; null: no left button
  const char* pRightChoice = nullptr;                      // right label; null: no right button
  U32 u32Timer = 0;                                        // time-out in seconds, 0 none
  U32 u32TimerExpire = 0;                                  // tick of expiry, once set
  bool bExpirySet = false;                                 // armed at the first draw
  MESSAGE_BOX_TYPE eType = MESSAGE_BOX_TYPE_BASIC;         //
  ICON* pIcon = nullptr;                                   // image of types 9-11
  U32 u32NumberOfInputLines = 1;                           // lines of types 9-11
  std::array<TEXT_COPY, T_MESSAGEBOX_MAX_LINES> aLines{};  // own copies of those lines
};

struct INFO_BOX {
  TEXT_COPY statement;               // own copy of the text
  INFO_ICON_TYPE eIcon = ICON_NULL;  //
  U32 u32Timer = 0;                  // time-out in seconds, 0 none
  U32 u32TimerExpire = 0;            // tick of expiry, once set
  bool bExpirySet = false;           // armed at the first draw
};

struct LOCAL_BOX {
  TEXT_COPY statement;                               // own copy, empty when queued without text
  MESSAGEBOX_CHOICE pYes = nullptr;                  // the right-hand action
  MESSAGEBOX_CHOICE pNo = nullptr;                   // the left-hand action
  const char* pTitle = nullptr;                      // caller's title
  const char* pLeftChoice = nullptr;                 // left label
  const char* pRightChoice = nullptr;                // right label
  U32 u32Timer = 0;                                  // time-out in seconds, 0 none
  U32 u32TimerExpire = 0;                            // tick of expiry, once set
  bool bExpirySet = false;                           // armed at the first draw
  MESSAGE_BOX_TYPE eType = MESSAGE_BOX_TYPE_BASIC;   // 0 or 1
  U32 u32SplitSizeFcid = 0;                          // entry of the split position, 0 none
  SPLIT_WINDOW_TYPE eViewSplit = SPLIT_FULL_WINDOW;  // the pane; 1 the whole screen
  ICON* pStatementIcon = nullptr;                    // stands in for a missing text
  ICON* pLeftIcon = nullptr;                         //
  ICON* pRightIcon = nullptr;                        //
};

// The queues outlive the static objects of the process: the view task may
// still draw while the process ends. All of this is guarded by
// RES_MESSAGEBOX_CONF.
std::list<CONF_BOX>& s_conf = *new std::list<CONF_BOX>;
std::list<INFO_BOX>& s_info = *new std::list<INFO_BOX>;
std::list<LOCAL_BOX>& s_local = *new std::list<LOCAL_BOX>;
bool s_bKeysRegistered = false;       // mailbox 72 holds keys
bool s_bLocalKeysRegistered = false;  // those keys are the local box's (cursor pad at REGISTER_VIEW)
bool s_bBasemapMessageSetup = false;  // a base-map box was queued and not yet answered
U32 s_u32CurrentBaseMap = 0;          // versions the base-map box was queued with
U32 s_u32NewBaseMap = 0;
U32 s_u32MinorVersion = 0;

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

// RES_MESSAGEBOX_CONF for a scope, waited for at most the given time; a
// draw that does not get it draws nothing rather than stall the screen.
class TimedLock {
 public:
  explicit TimedLock(TICKS n) {
    const ERC erc = L_MUTEX_LockTime(RES_MESSAGEBOX_CONF, n);
    m_bHeld = erc == 0 || erc == -lsMUTEX_NESTED;
  }
  ~TimedLock() {
    if (m_bHeld) L_MUTEX_Unlock(RES_MESSAGEBOX_CONF);
  }
  TimedLock(const TimedLock&) = delete;
  TimedLock& operator=(const TimedLock&) = delete;
  bool bHeld() const { return m_bHeld; }

 private:
  bool m_bHeld = false;  // the take succeeded (first or nested)
};

// Bytes of the text before its end, in the given form.
size_t s_nTextBytes(const char* z, bool bWide) {
  if (!bWide) return std::strlen(z);
  size_t n = 0;
  while (z[n] != 0 || z[n + 1] != 0) n += 2;
  return n;
}

// Copies a text with its end; nMaxWithEnd (0: no bound) bounds the copy and
// its end together, cutting at a whole character.
TEXT_COPY s_copyText(const char* z, bool bWide, size_t nMaxWithEnd = 0) {
  TEXT_COPY copy;
  copy.bWide = bWide;
  if (z == nullptr) return copy;
  const size_t nEnd = bWide ? 2 : 1;
  size_t n = s_nTextBytes(z, bWide);
  if (nMaxWithEnd != 0 && n + nEnd > nMaxWithEnd)
    n = bWide ? (nMaxWithEnd - nEnd) & ~size_t(1) : nMaxWithEnd - nEnd;
  copy.sBytes.assign(z, n);
  copy.sBytes.append(nEnd, '\0');
  return copy;
}

// The stored copy equals the caller's text (compared in the copy's form).
bool s_bSameText(const TEXT_COPY& copy, const char* z) {
  if (copy.sBytes.empty() || z == nullptr) return false;
  const size_t n = s_nTextBytes(z, copy.bWide) + (copy.bWide ? 2 : 1);
  return n == copy.sBytes.size() && std::memcmp(copy.sBytes.data(), z, n) == 0;
}

U32 s_u32Now() { return static_cast<U32>(L_CLOCK_qwGetTimeInTicks()); }

// The time-out runs from the first draw. The tick wraps, so the expiry is
// compared by difference, and whether it is set is kept apart from its value
// (an expiry may fall on 0).
template <typename BOX>
bool s_bExpired(BOX& box) {
  if (box.u32Timer == 0) return false;
  const U32 u32Now = s_u32Now();
  if (!box.bExpirySet) {
    box.u32TimerExpire = u32Now + 1000 * box.u32Timer;
    box.bExpirySet = true;
  }
  return static_cast<S32>(u32Now - box.u32TimerExpire) > 0;
}

FONT_DEF* s_pFont17() {
  return const_cast<FONT_DEF*>(U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr
                                                              : myriad_pro_size17_font_def_ptr);
}

const char* s_zText(LANGUAGE_TEXT pTable) { return pTable[nCurrentLanguage()]; }

// --- keys (always under the lock) ------------------------------------------------

void s_vGiveUpKeys() {
  if (s_bKeysRegistered) {
    U_KEYBOARD_bUnregisterKeys(M_MESSAGEBOX, KEY_ALL_BUT_POWER);
    s_bKeysRegistered = false;
  }
  s_bLocalKeysRegistered = false;
}

void s_vRegisterConfKeys() {
  s_bKeysRegistered = true;
  s_bLocalKeysRegistered = false;
  U_KEYBOARD_bRegisterKeys(M_MESSAGEBOX, T_MESSAGEBOX_CONF_KEYS, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY,
                           REGISTER_DIALOG_BOX);
  U_KEYBOARD_bRegisterKeys(M_MESSAGEBOX, KEY_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_DIALOG_BOX);
}

void s_vRegisterLocalKeys() {
  U_KEYBOARD_bRegisterKeys(M_MESSAGEBOX, KEY_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_VIEW);
  s_bKeysRegistered = true;
  s_bLocalKeysRegistered = true;
}

bool s_bHoldsLocalKeys() { return s_bKeysRegistered && s_bLocalKeysRegistered; }

// After a removal that may have taken the boxes whose keys mailbox 72 holds:
// the keys go to the local box left, or are given up.
void s_vRearrangeKeys() {
  if (!s_conf.empty()) return;
  if (!s_local.empty()) {
    if (!s_bHoldsLocalKeys()) {
      s_vGiveUpKeys();
      s_vRegisterLocalKeys();
    }
  } else {
    s_vGiveUpKeys();
  }
}

bool s_bTakesKeys(MESSAGE_BOX_TYPE eType) {
  return eType != MESSAGE_BOX_TYPE_BASIC && eType != MESSAGE_BOX_TYPE_BT_MSG_POPUP &&
         eType != MESSAGE_BOX_TYPE_UPDATE_BASE_MAP;
}

bool s_bVariable(MESSAGE_BOX_TYPE eType) {
  return eType == MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE ||
         eType == MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED ||
         eType == MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED_SCREEN_WIDE;
}

void s_vRemoveLocalHead() {
  s_local.pop_front();
  // Only the local box's own keys go with it: a confirmation box shown
  // meanwhile keeps its keys.
  if (s_bHoldsLocalKeys()) s_vGiveUpKeys();
  s_bLocalKeysRegistered = false;
}

// --- drawing -------------------------------------------------------------------

const char* s_pConfTitle(const CONF_BOX& box) {
  switch (box.eType) {
    case MESSAGE_BOX_TYPE_CONF:
      return s_zText(Confirm_Colon);
    case MESSAGE_BOX_TYPE_WARN:
      return s_zText(Warning_Title);
    case MESSAGE_BOX_TYPE_CONF_CUSTOM:
    case MESSAGE_BOX_TYPE_WARN_SPECIAL:
    case MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE:
    case MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED:
    case MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED_SCREEN_WIDE:
      return box.pTitle;
    default:
      return nullptr;
  }
}

void s_vDrawConf(BITMAP* pBitmap, CONF_BOX& box) {
  const BOOLEAN NoOption = box.pLeftChoice != nullptr;
  const BOOLEAN YesOption = box.pRightChoice != nullptr;
  if (s_bTakesKeys(box.eType)) {
    if (!s_bKeysRegistered) {
      s_vRegisterConfKeys();
    } else if (s_bLocalKeysRegistered) {
      U_KEYBOARD_bUnregisterKeys(M_MESSAGEBOX, KEY_ALL_BUT_POWER);
      s_vRegisterConfKeys();
    }
  }
  FONT_DEF* pFont = s_pFont17();
  if (s_bVariable(box.eType)) {
    std::array<const char*, T_MESSAGEBOX_MAX_LINES> apLines{};
    for (U32 i = 0; i < box.u32NumberOfInputLines; ++i) apLines[i] = box.aLines[i].pText();
    U_DIALOG_vDrawDialogWithFixedImage(
        pBitmap, box.pTitle, apLines.data(), box.u32NumberOfInputLines, pFont, box.pLeftChoice,
        box.pRightChoice,
        box.eType == MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE ? JUSTIFICATION_CENTER : JUSTIFICATION_LEFT,
        box.eType == MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED_SCREEN_WIDE
            ? JUSTIFICATION_SCREEN_CENTER
            : JUSTIFICATION_CENTER,
        NoOption, YesOption, FALSE, 0, box.pIcon);
  } else if (box.eType == MESSAGE_BOX_TYPE_BASIC) {
    U_DIALOG_vDrawDialogWithConfirm(pBitmap, nullptr, box.statement.pText(), pFont, s_zText(No), s_zText(Yes),
                                    JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, NoOption, YesOption, FALSE,
                                    0);
  } else {
    U_DIALOG_vDrawDialogWithConfirm(pBitmap, s_pConfTitle(box), box.statement.pText(), pFont, box.pLeftChoice,
                                    box.pRightChoice, JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, NoOption,
                                    YesOption, FALSE, 0);
  }
}

// The local box's left and right edges on the screen.
void s_vLocalExtent(const LOCAL_BOX& box, S32* ps32Left, S32* ps32Right) {
  const S32 s32X = static_cast<S32>(T_INFO_u32XOrigin());
  *ps32Left = s32X;
  *ps32Right = kScreenWidth;
  if (box.u32SplitSizeFcid == 0) return;
  U32 u32Percent = 0;
  H_DATABASE_bFetchU32(box.u32SplitSizeFcid, &u32Percent, nullptr, nullptr);
  const S32 s32Percent = static_cast<S32>(u32Percent);
  *ps32Left = T_VIEW_s32SplitViewClipLeft(kScreenWidth, s32Percent, box.eViewSplit);
  if (box.eViewSplit == SPLIT_LEFT_WINDOW) {
    *ps32Right = static_cast<S32>(s32X + s32Percent * 0.01 * (kScreenWidth - s32X));
  }
}

// --- answering (message-box task, under the lock) ----------------------------

enum class Answer {
  REFUSED,   // bad click, the box stays
  REMOVED,   // the box goes (good click unless its action runs)
  UNCHANGED  // nothing to answer: the event is dropped
};

void s_vWriteBaseMap(U32 u32Value) {
  H_DATABASE_bUpdateEverythingU32(DBID_IBMU, u32Value, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  s_bBasemapMessageSetup = false;
}

// The base-map box steps through "IBMU" and closes itself.
void s_vAnswerBaseMap(const MSG_KEY_CHANGE* pKey) {
  const bool bExit = pKey->key == KEY_EXIT;
  const bool bRight = pKey->key == KEY_CURSOR && pKey->cursor == CURSOR_EAST;
  const bool bLeft = pKey->key == KEY_CURSOR && pKey->cursor == CURSOR_WEST;
  U32 u32Step = 0;
  H_DATABASE_bFetchU32(DBID_IBMU, &u32Step, nullptr, nullptr);
  bool bClose = false;
  if (u32Step == 0 && bRight) {
    s_vWriteBaseMap(1);
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  } else if (u32Step == 1 && bLeft) {
    s_vWriteBaseMap(2);
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  } else if ((u32Step == 0 && (bLeft || bExit)) || (u32Step == 1 && (bRight || bExit))) {
    bClose = true;
  } else {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  }
  if (!bClose) return;
  s_vWriteBaseMap(0);
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  s_vGiveUpKeys();
  s_conf.pop_front();
}

// The confirmation box's answer: which action (if any) and whether it goes.
Answer s_eAnswerConf(const CONF_BOX& box, const MSG_KEY_CHANGE* pKey, MESSAGEBOX_CHOICE* ppAction) {
  const bool bVariable = s_bVariable(box.eType);
  if (pKey->key == KEY_EXIT) {
    *ppAction = box.eType == MESSAGE_BOX_TYPE_WARN_SPECIAL ? box.pYes : box.pNo;
    return Answer::REMOVED;
  }
  if (pKey->key != KEY_CURSOR) return Answer::REFUSED;
  if (pKey->cursor == CURSOR_EAST) {
    if (box.eType == MESSAGE_BOX_TYPE_CANCEL_ONLY || (bVariable && box.pYes == nullptr))
      return Answer::REFUSED;
    *ppAction = box.pYes;
    return Answer::REMOVED;
  }
  if (pKey->cursor == CURSOR_WEST) {
    // No left button (a left choice not allowed): nothing to press, even
    // with a left action, which EXIT still reaches.
    if ((bVariable && box.pNo == nullptr) || box.pLeftChoice == nullptr) return Answer::REFUSED;
    *ppAction = box.pNo;
    return Answer::REMOVED;
  }
  return Answer::REFUSED;
}

Answer s_eAnswerLocal(const LOCAL_BOX& box, const MSG_KEY_CHANGE* pKey, MESSAGEBOX_CHOICE* ppAction) {
  if (pKey->key != KEY_CURSOR) return Answer::REFUSED;
  if (pKey->cursor == CURSOR_EAST) {
    *ppAction = box.pYes;
    return Answer::REMOVED;
  }
  if (pKey->cursor == CURSOR_WEST && (box.pLeftChoice != nullptr || box.pLeftIcon != nullptr)) {
    *ppAction = box.pNo;
    return Answer::REMOVED;
  }
  return Answer::REFUSED;
}

void s_vHandle(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_KEY_CHANGE:
      T_MESSAGEBOX_vHandleKey(reinterpret_cast<const MSG_KEY_CHANGE*>(pMsg));
      break;
    case CMD_ID_RUN_SYSTEM:
      if (H_DATABASE_bUpdateEverythingU32(DBID_TMBX, M_MESSAGEBOX, P_NORMAL, D_MAILBOX, nullptr,
                                          DB_NEVER_STALE)) {
        s_vFatal(__LINE__, "Somebody else registered the MessageBox Task Maibox");
      }
      U_VIEW_bRegisterLayer(T_MESSAGEBOX_vDrawMessageBoxLayer, MESSAGEBOX_LAYER, USED_BY_ALL, 0, 0, TRUE,
                            nullptr, nullptr, nullptr);
      U_VIEW_bRegisterLayer(T_MESSAGEBOX_vDrawLocalMessageBoxLayer, SWEEP_NOTE_LAYER, USED_BY_ALL, 0, 0, TRUE,
                            nullptr, nullptr, nullptr);
      break;
    case CMD_ID_SHUTDOWN:
      U_VIEW_bUnRegisterLayer(MESSAGEBOX_LAYER);
      U_VIEW_bUnRegisterLayer(SWEEP_NOTE_LAYER);
      break;
    default:
      break;
  }
  H_MEMORY_vDumpMail(&pMsg->msghdr);
}

}  // namespace

void T_MESSAGEBOX_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  for (;;) {
    L_SEMA_Wait(SEMA_MBOX_MESSAGEBOX);
    MSGHEADER* pMsg;
    while ((pMsg = L_MBOX_Receive(M_MESSAGEBOX)) != nullptr)
      s_vHandle(reinterpret_cast<GENERIC_MESSAGE*>(pMsg));
  }
}

// --- queueing ------------------------------------------------------------------

namespace {

// The fields every answered box has, as the caller gave them.
template <typename BOX>
void s_vFillAnswered(BOX& box, const char* pTitle, const char* pLeftChoice, const char* pRightChoice,
                     MESSAGEBOX_CHOICE pNo, MESSAGEBOX_CHOICE pYes, U32 u32Timer, MESSAGE_BOX_TYPE eType) {
  box.pTitle = pTitle;
  box.pLeftChoice = pLeftChoice;
  box.pRightChoice = pRightChoice;
  box.pNo = pNo;
  box.pYes = pYes;
  box.u32Timer = u32Timer;
  box.eType = eType;
}

}  // namespace

void T_MESSAGEBOX_vAddMessageBox(const char* pTitle, const char* pStatement, const char* pLeftChoice,
                                 const char* pRightChoice, MESSAGEBOX_CHOICE pNo, MESSAGEBOX_CHOICE pYes,
                                 U32 u32Timer, MESSAGE_BOX_TYPE eType) {
  CONF_BOX box;
  box.statement = s_copyText(pStatement, U_WSTRING_bIsUnicodeLanguage() != FALSE);
  s_vFillAnswered(box, pTitle, pLeftChoice, pRightChoice, pNo, pYes, u32Timer, eType);
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  s_conf.push_back(std::move(box));
}

void T_MESSAGEBOX_vAddMessageBoxWithIcon(const char* pTitle, const char** pStatement,
                                         U32 u32NumberOfInputLines, const char* pLeftChoice,
                                         const char* pRightChoice, MESSAGEBOX_CHOICE pNo,
                                         MESSAGEBOX_CHOICE pYes, ICON* pIcon, U32 u32Timer,
                                         MESSAGE_BOX_TYPE eType) {
  // One reading of the language for sizing and copying every line: a change
  // of language in between cannot mix the two forms.
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  CONF_BOX box;
  const U32 nLines = pStatement == nullptr ? 0 : std::min(u32NumberOfInputLines, T_MESSAGEBOX_MAX_LINES);
  for (U32 i = 0; i < nLines; ++i) box.aLines[i] = s_copyText(pStatement[i], bWide, T_MESSAGEBOX_LINE_BYTES);
  if (nLines > 0) box.statement = box.aLines[0];
  box.u32NumberOfInputLines = nLines;
  s_vFillAnswered(box, pTitle, pLeftChoice, pRightChoice, pNo, pYes, u32Timer, eType);
  box.pIcon = pIcon;
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  s_conf.push_back(std::move(box));
}

void T_MESSAGEBOX_vAddLocalConfMessageBox(const char* pTitle, const char* pStatement, const char* pLeftChoice,
                                          const char* pRightChoice, MESSAGEBOX_CHOICE pNo,
                                          MESSAGEBOX_CHOICE pYes, U32 u32Timer, MESSAGE_BOX_TYPE eType,
                                          U32 u32Fcid, SPLIT_WINDOW_TYPE eSplit, ICON* pStatementIcon,
                                          ICON* pLeftIcon, ICON* pRightIcon) {
  LOCAL_BOX box;
  box.statement = s_copyText(pStatement, U_WSTRING_bIsUnicodeLanguage() != FALSE);
  s_vFillAnswered(box, pTitle, pLeftChoice, pRightChoice, pNo, pYes, u32Timer, eType);
  box.u32SplitSizeFcid = u32Fcid;
  box.eViewSplit = eSplit;
  box.pStatementIcon = pStatementIcon;
  box.pLeftIcon = pLeftIcon;
  box.pRightIcon = pRightIcon;
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  s_local.push_back(std::move(box));
}

void T_MESSAGEBOX_vAddInfo(const char* pStatement, U32 u32Timer, INFO_ICON_TYPE eIcon) {
  INFO_BOX box;
  box.statement = s_copyText(pStatement, U_WSTRING_bIsUnicodeLanguage() != FALSE);
  box.eIcon = eIcon;
  box.u32Timer = u32Timer;
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  s_info.push_back(std::move(box));
}

void T_MESSAGEBOX_vSetupConfMessageWithTitle(const char* pStatement, MESSAGEBOX_CHOICE pNo,
                                             MESSAGEBOX_CHOICE pYes, BOOLEAN bLeftChoiceAllowed,
                                             U32 u32Timer) {
  const unsigned l = nCurrentLanguage();
  T_MESSAGEBOX_vAddMessageBox(Confirm_Colon[l], pStatement, bLeftChoiceAllowed ? No[l] : nullptr, Yes[l], pNo,
                              pYes, u32Timer, MESSAGE_BOX_TYPE_CONF);
}

void T_MESSAGEBOX_vSetupConfMessageNoTitle(const char* pStatement, MESSAGEBOX_CHOICE pNo,
                                           MESSAGEBOX_CHOICE pYes, BOOLEAN bLeftChoiceAllowed, U32 u32Timer) {
  const unsigned l = nCurrentLanguage();
  T_MESSAGEBOX_vAddMessageBox(nullptr, pStatement, bLeftChoiceAllowed ? No[l] : nullptr, Yes[l], pNo, pYes,
                              u32Timer, MESSAGE_BOX_TYPE_CONF);
}

void T_MESSAGEBOX_vSetupConfMessageNoTitleWithCancel(const char* pStatement, MESSAGEBOX_CHOICE pCancel,
                                                     U32 u32Timer) {
  T_MESSAGEBOX_vAddMessageBox(nullptr, pStatement, s_zText(Cancel_Choice), nullptr, pCancel, nullptr,
                              u32Timer, MESSAGE_BOX_TYPE_CANCEL_ONLY);
}

void T_MESSAGEBOX_vSetupWarnMessageWithTitle(const char* pStatement, MESSAGEBOX_CHOICE pNo,
                                             MESSAGEBOX_CHOICE pYes, BOOLEAN bLeftChoiceAllowed,
                                             U32 u32Timer) {
  const unsigned l = nCurrentLanguage();
  T_MESSAGEBOX_vAddMessageBox(Warning_Title[l], pStatement, bLeftChoiceAllowed ? No[l] : nullptr, Yes[l], pNo,
                              pYes, u32Timer, MESSAGE_BOX_TYPE_WARN);
}

void T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle(const char* pTitle, const char* pStatement,
                                                               MESSAGEBOX_CHOICE pNo, MESSAGEBOX_CHOICE pYes,
                                                               BOOLEAN bLeftChoiceAllowed, U32 u32Timer) {
  // "Yes" stands on the left here: the left-hand action is the caller's pYes.
  const unsigned l = nCurrentLanguage();
  T_MESSAGEBOX_vAddMessageBox(pTitle, pStatement, bLeftChoiceAllowed ? Yes[l] : nullptr, No[l], pYes, pNo,
                              u32Timer, MESSAGE_BOX_TYPE_WARN_SPECIAL);
}

void T_MESSAGEBOX_vSetupBasicMessage(const char* pStatement, U32 u32Timer) {
  T_MESSAGEBOX_vAddMessageBox(nullptr, pStatement, nullptr, nullptr, nullptr, nullptr, u32Timer,
                              MESSAGE_BOX_TYPE_BASIC);
}

void T_MESSAGEBOX_vSetupVariableConfMessageWithFixedImage(const char* pTitle, const char** pStatement,
                                                          U32 u32NumberOfInputLines, const char* pLeftText,
                                                          const char* pRightText, MESSAGEBOX_CHOICE pNo,
                                                          MESSAGEBOX_CHOICE pYes, ICON* pIcon, U32 u32Timer,
                                                          BOOLEAN bTextCentered, BOOLEAN bBoxCentered) {
  const MESSAGE_BOX_TYPE eType = bTextCentered ? MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE
                                 : bBoxCentered
                                     ? MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED
                                     : MESSAGE_BOX_TYPE_CONF_VARIABLE_WITH_IMAGE_LEFT_JUSTIFIED_SCREEN_WIDE;
  T_MESSAGEBOX_vAddMessageBoxWithIcon(pTitle, pStatement, u32NumberOfInputLines, pLeftText, pRightText, pNo,
                                      pYes, pIcon, u32Timer, eType);
}

void T_MESSAGEBOX_vSetupUpdateBaseMapDialog(U32 u32CurrentVersion, U32 u32NewVersion, U32 u32MinorVersion) {
  U32 u32Step = 0;
  H_DATABASE_bFetchU32(DBID_IBMU, &u32Step, nullptr, nullptr);
  if (u32Step != 0) {
    std::printf("Already popup and during the handle, cannot popup again\n");
    std::fflush(stdout);
    return;
  }
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  if (!s_conf.empty() && s_conf.front().eType == MESSAGE_BOX_TYPE_BT_MSG_POPUP) return;
  s_u32CurrentBaseMap = u32CurrentVersion;
  s_u32NewBaseMap = u32NewVersion;
  s_u32MinorVersion = u32MinorVersion;
  s_bBasemapMessageSetup = true;
  T_MESSAGEBOX_vAddMessageBox(kBaseMapText, kBaseMapText, kBaseMapText, kBaseMapText, nullptr, nullptr, 0,
                              MESSAGE_BOX_TYPE_UPDATE_BASE_MAP);
}

void T_MESSAGEBOX_vSetupInfoMessage(const char* pStatement, U32 u32Timer) {
  T_MESSAGEBOX_vAddInfo(pStatement, u32Timer, ICON_NULL);
}

void T_MESSAGEBOX_vSetupInfoMessageWithIcon(const char* pStatement, INFO_ICON_TYPE eIcon, U32 u32Timer) {
  T_MESSAGEBOX_vAddInfo(pStatement, u32Timer, eIcon);
}

void T_MESSAGEBOX_vSetupLocalBasicMessage(const char* pStatement, U32 u32Timer, U32 u32Fcid,
                                          SPLIT_WINDOW_TYPE eSplit) {
  T_MESSAGEBOX_vAddLocalConfMessageBox(nullptr, pStatement, nullptr, nullptr, nullptr, nullptr, u32Timer,
                                       MESSAGE_BOX_TYPE_BASIC, u32Fcid, eSplit, nullptr, nullptr, nullptr);
}

void T_MESSAGEBOX_vSetupLocalConfMessageWithTitle(const char* pStatement, MESSAGEBOX_CHOICE pNo,
                                                  MESSAGEBOX_CHOICE pYes, BOOLEAN bLeftChoiceAllowed,
                                                  U32 u32Timer, U32 u32Fcid, SPLIT_WINDOW_TYPE eSplit) {
  const unsigned l = nCurrentLanguage();
  T_MESSAGEBOX_vAddLocalConfMessageBox(Confirm_Colon[l], pStatement, bLeftChoiceAllowed ? No[l] : nullptr,
                                       Yes[l], pNo, pYes, u32Timer, MESSAGE_BOX_TYPE_CONF, u32Fcid, eSplit,
                                       nullptr, nullptr, nullptr);
}

void T_MESSAGEBOX_vSetupLocalConfMessageNoTitle(const char* pStatement, MESSAGEBOX_CHOICE pNo,
                                                MESSAGEBOX_CHOICE pYes, BOOLEAN bLeftChoiceAllowed,
                                                U32 u32Timer, U32 u32Fcid, SPLIT_WINDOW_TYPE eSplit) {
  const unsigned l = nCurrentLanguage();
  T_MESSAGEBOX_vAddLocalConfMessageBox(nullptr, pStatement, bLeftChoiceAllowed ? No[l] : nullptr, Yes[l], pNo,
                                       pYes, u32Timer, MESSAGE_BOX_TYPE_CONF, u32Fcid, eSplit, nullptr,
                                       nullptr, nullptr);
}

void T_MESSAGEBOX_vSetupLocalConfMessageWithTitleAndLabels(
    const char* pTitle, const char* pStatement, ICON* pStatementIcon, const char* pLeftLabel, ICON* pLeftIcon,
    MESSAGEBOX_CHOICE pNo, const char* pRightLabel, ICON* pRightIcon, MESSAGEBOX_CHOICE pYes,
    BOOLEAN bLeftChoiceAllowed, U32 u32Timer, U32 u32Fcid, SPLIT_WINDOW_TYPE eSplit) {
  T_MESSAGEBOX_vAddLocalConfMessageBox(pTitle, pStatement, bLeftChoiceAllowed ? pLeftLabel : nullptr,
                                       pRightLabel, pNo, pYes, u32Timer, MESSAGE_BOX_TYPE_CONF, u32Fcid,
                                       eSplit, pStatementIcon, pLeftIcon, pRightIcon);
}

// --- removal -------------------------------------------------------------------

void T_MESSAGEBOX_vRemoveAllMatching(const char* pStatement) {
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  for (auto it = s_conf.begin(); it != s_conf.end();) {
    if (!s_bSameText(it->statement, pStatement)) {
      ++it;
      continue;
    }
    if (it == s_conf.begin()) log_me("msgbox [%d] %s ", __LINE__, it->statement.pText());
    it = s_conf.erase(it);
  }
  // A local box queued without text never matches.
  s_local.remove_if([&](const LOCAL_BOX& box) { return s_bSameText(box.statement, pStatement); });
  s_vRearrangeKeys();
}

void T_MESSAGEBOX_vRemoveAllMatchingInfo(const char* pStatement) {
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  s_info.remove_if([&](const INFO_BOX& box) { return s_bSameText(box.statement, pStatement); });
}

void T_MESSAGEBOX_vRemoveAllMatchingIcon(ICON* pIcon) {
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  s_local.remove_if([&](const LOCAL_BOX& box) { return box.pStatementIcon == pIcon; });
  s_vRearrangeKeys();
}

void T_MESSAGEBOX_vRemoveBaseMapUpdate(void) {
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  s_conf.remove_if([](const CONF_BOX& box) { return box.eType == MESSAGE_BOX_TYPE_UPDATE_BASE_MAP; });
}

void T_MESSAGEBOX_vResetConfState(void) {
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  s_bLocalKeysRegistered = false;
  s_vGiveUpKeys();
  if (!s_conf.empty()) s_conf.pop_front();
}

// --- layers --------------------------------------------------------------------

void T_MESSAGEBOX_vDrawMessageBoxLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  TimedLock lock(T_MESSAGEBOX_LOCK_WAIT_MS);
  if (!lock.bHeld()) return;
  if (!s_conf.empty()) {
    CONF_BOX& box = s_conf.front();
    s_vDrawConf(pBitmap, box);
    // Drawn once more, the box goes at the next refresh.
    if (s_bExpired(box)) T_MESSAGEBOX_vResetConfState();
  }
  if (!s_info.empty()) {
    INFO_BOX& box = s_info.front();
    const bool bIcon = box.eIcon != ICON_NULL;
    if (bIcon) G_TRUETYPE_vSetASCIIMode(TRUE);
    U_DIALOG_vDrawDialogGenericNotificationWithIcon(pBitmap, box.statement.pMutableText(), box.eIcon);
    G_TRUETYPE_vSetASCIIMode(FALSE);
    if (s_bExpired(box)) s_info.pop_front();
  }
}

void T_MESSAGEBOX_vDrawLocalMessageBoxLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  TimedLock lock(T_MESSAGEBOX_LOCK_WAIT_MS);
  if (!lock.bHeld() || s_local.empty()) return;
  LOCAL_BOX& box = s_local.front();
  const SPLIT_WINDOW_TYPE eActive = U_VIEW_eCurrentSplit();
  // The pane lost the focus: its keys go back.
  if (s_bHoldsLocalKeys() && box.eViewSplit != SPLIT_FULL_WINDOW && box.eViewSplit != eActive)
    s_vGiveUpKeys();
  const BOOLEAN NoOption = box.pLeftChoice != nullptr || box.pLeftIcon != nullptr;
  const BOOLEAN YesOption = box.pRightChoice != nullptr || box.pRightIcon != nullptr;
  const char* pTitle = nullptr;
  if (box.eType == MESSAGE_BOX_TYPE_CONF) {
    pTitle = box.pTitle != nullptr ? box.pTitle : s_zText(Confirm_Colon);
    if (!s_bKeysRegistered && (box.eViewSplit == SPLIT_FULL_WINDOW || box.eViewSplit == eActive)) {
      s_vRegisterLocalKeys();
    }
  }
  S32 s32Left = 0;
  S32 s32Right = kScreenWidth;
  s_vLocalExtent(box, &s32Left, &s32Right);
  const char* pLeft = box.pLeftChoice != nullptr ? box.pLeftChoice : s_zText(No);
  const char* pRight = box.pRightChoice != nullptr ? box.pRightChoice
                       : box.pRightIcon != nullptr ? nullptr
                                                   : s_zText(Yes);
  U_DIALOG_vDrawLocalDialogWithConfirm(pBitmap, pTitle, box.statement.pText(), s_pFont17(), pLeft, pRight,
                                       JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, NoOption, YesOption, FALSE,
                                       0, s32Left, s32Right, box.pStatementIcon, box.pLeftIcon,
                                       box.pRightIcon);
  if (s_bExpired(box)) s_vRemoveLocalHead();
}

// --- the answer ----------------------------------------------------------------

void T_MESSAGEBOX_vHandleKey(const MSG_KEY_CHANGE* pKey) {
  if (pKey->state != KEY_DOWN) return;
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  MESSAGEBOX_CHOICE pAction = nullptr;
  Answer eAnswer = Answer::UNCHANGED;
  if (!s_conf.empty()) {
    if (s_conf.front().eType == MESSAGE_BOX_TYPE_UPDATE_BASE_MAP) {
      s_vAnswerBaseMap(pKey);
      return;
    }
    eAnswer = s_eAnswerConf(s_conf.front(), pKey, &pAction);
    // The box goes before its action runs: an action that removes boxes
    // then cannot take this one and free another, unanswered one.
    if (eAnswer == Answer::REMOVED) T_MESSAGEBOX_vResetConfState();
  } else if (!s_local.empty()) {
    // Only the cursor pad reaches a local box.
    eAnswer = s_eAnswerLocal(s_local.front(), pKey, &pAction);
    if (eAnswer == Answer::REMOVED) s_vRemoveLocalHead();
  }
  if (eAnswer == Answer::UNCHANGED) return;
  if (eAnswer == Answer::REFUSED) {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
    return;
  }
  if (pAction != nullptr) {
    pAction();
  } else {
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  // Under the lock, so that the next box's registration in a draw cannot
  // fall between and lose its keys.
  s_vGiveUpKeys();
}

// --- what tests read ---------------------------------------------------------

U32 T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE eQueue) {
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  switch (eQueue) {
    case T_MESSAGEBOX_QUEUE_CONF:
      return static_cast<U32>(s_conf.size());
    case T_MESSAGEBOX_QUEUE_INFO:
      return static_cast<U32>(s_info.size());
    case T_MESSAGEBOX_QUEUE_LOCAL:
      return static_cast<U32>(s_local.size());
  }
  return 0;
}

namespace {

void s_vCopyStatement(const TEXT_COPY& copy, T_MESSAGEBOX_BOX_VIEW* pView) {
  const size_t n = std::min(copy.sBytes.size(), size_t(T_MESSAGEBOX_LINE_BYTES));
  std::memcpy(pView->acStatement, copy.sBytes.data(), n);
}

}  // namespace

BOOLEAN T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE eQueue, U32 u32Index, T_MESSAGEBOX_BOX_VIEW* pView) {
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  *pView = T_MESSAGEBOX_BOX_VIEW{};
  pView->eViewSplit = SPLIT_FULL_WINDOW;
  pView->u32NumberOfInputLines = 1;
  auto pick = [&](auto& list) {
    return u32Index < list.size() ? &*std::next(list.begin(), u32Index) : nullptr;
  };
  if (eQueue == T_MESSAGEBOX_QUEUE_CONF) {
    const CONF_BOX* p = pick(s_conf);
    if (p == nullptr) return FALSE;
    *pView = {p->eType,          p->pTitle,   p->pLeftChoice, p->pRightChoice,          p->pNo,
              p->pYes,           p->u32Timer, p->bExpirySet,  p->u32NumberOfInputLines, ICON_NULL,
              SPLIT_FULL_WINDOW, {}};
    s_vCopyStatement(p->statement, pView);
  } else if (eQueue == T_MESSAGEBOX_QUEUE_INFO) {
    const INFO_BOX* p = pick(s_info);
    if (p == nullptr) return FALSE;
    pView->u32Timer = p->u32Timer;
    pView->bExpirySet = p->bExpirySet;
    pView->eIcon = p->eIcon;
    s_vCopyStatement(p->statement, pView);
  } else {
    const LOCAL_BOX* p = pick(s_local);
    if (p == nullptr) return FALSE;
    *pView = {p->eType,      p->pTitle, p->pLeftChoice, p->pRightChoice, p->pNo, p->pYes, p->u32Timer,
              p->bExpirySet, 1,         ICON_NULL,      p->eViewSplit,   {}};
    s_vCopyStatement(p->statement, pView);
  }
  return TRUE;
}

BOOLEAN T_MESSAGEBOX_bKeysRegistered(void) {
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  return s_bKeysRegistered;
}

BOOLEAN T_MESSAGEBOX_bLocalKeysRegistered(void) {
  L_MUTEX_Guard lock(RES_MESSAGEBOX_CONF);
  return s_bLocalKeysRegistered;
}
