// The navigation engine's confirmations and its confirmation stack.
#include "nav/t_nav_conf.h"

#include <algorithm>
#include <cstring>

#include "platform/h_memory.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "lang/language.h"
#include "ui/layer_id.h"
#include "ui/u_dialog.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

namespace {

// Statements that wrap into more lines than this keep only their first ten.
constexpr U32 kMaxLines = 10;     // lines a confirmation keeps
constexpr U16 kLineWidth = 533;   // pixels a line may take
constexpr S32 kLineStep = 24;     // pixels between lines
constexpr S32 kTitleBand = 36;    // the title's band at the top
constexpr S32 kLeftMargin = 160;  // the readout column the box keeps clear of
constexpr U32 kAllButCursor = 0xFFEF;
constexpr U32 kAllKeys = 0xFFFE;

// One queued confirmation. It stores pointers only: the statement, the title, the choice texts and
// the line slices all point into the caller's strings, so those strings must stay valid while the
// node is queued.
struct CONF_INFO_TAG {
  CONF_INFO_TAG* pNext;         // next confirmation, null at the tail
  const char* pStatement;       // the question
  U32 nLang;                    // language when pushed
  int nLines;                   // lines the statement was wrapped into
  LINEOFTEXT lines[kMaxLines];  // the lines (slices of the statement)
  MESSAGEBOX_CHOICE pYes;       // right choice
  MESSAGEBOX_CHOICE pNo;        // left choice and EXIT
  const char* pTitle;           // title, or null
  const ICON* pTitleIcon;       // title icon, or null
  const char* pLeftChoice;      // left choice's text
  const char* pRightChoice;     // right choice's text
};

// Pushes append at the tail and answers pop the head, so confirmations are shown in the order they
// were pushed.
CONF_INFO_TAG* s_pConf = nullptr;  // the head: the confirmation shown (RES_NAV_CONF)
// Holds at most 100 characters of a line plus a terminator.
char cBuffer[102];                 // one line while drawing (RES_NAV_CONF)

// Wrapping and drawing both call this, so the measured line widths match the drawn text.
const FONT_DEF* s_pFont() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}

const uint8_t* s_pu8(const char* z) { return reinterpret_cast<const uint8_t*>(z); }

// kAllKeys covers both key registrations made for the first entry.
void s_vReleaseKeysAndLayer() {
  U_KEYBOARD_bUnregisterKeys(M_NAV, kAllKeys);
  U_VIEW_bUnRegisterLayer(NAV_CONF_LAYER);
}

// Unlinks and frees the head; the keys and the layer go with the last.
void s_vPop() {
  CONF_INFO_TAG* p = s_pConf;
  if (p == nullptr) return;
  s_pConf = p->pNext;
  // The keys and the layer stay held while more confirmations wait, and are released only when the
  // list empties.
  if (s_pConf == nullptr) s_vReleaseKeysAndLayer();
  H_MEMORY_vFree(p);
}

// A choice with no action still gives a good click.
void s_vRun(MESSAGEBOX_CHOICE pfn) {
  if (pfn != nullptr) {
    pfn();
  } else {
    L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  }
}

}  // namespace

void T_NAV_CONF_vSetup(const char* pStatement, MESSAGEBOX_CHOICE pYes, MESSAGEBOX_CHOICE pNo) {
  // The message box takes the left action first, so pNo goes before pYes.
  T_MESSAGEBOX_vSetupConfMessageWithTitle(pStatement, pNo, pYes, TRUE, 0);
}

void T_NAV_CONF_vShowOptions(const char* pTitle, const ICON* pTitleIcon, const char* pStatement,
                             const char* pLeftChoice, const char* pRightChoice, MESSAGEBOX_CHOICE pLeft,
                             MESSAGEBOX_CHOICE pRight) {
  // calloc zeroes the node, so pNext starts null and unused line slots stay zero.
  auto* pNode = static_cast<CONF_INFO_TAG*>(H_MEMORY_pvCalloc(1, sizeof(CONF_INFO_TAG)));
  L_MUTEX_Guard guard(RES_NAV_CONF);
  pNode->pStatement = pStatement;
  pNode->nLang = nCurrentLanguage();
  // The wrapping writes up to its own limit of lines: take them all, keep
  // the first ten.
  LINEOFTEXT aLines[U_DIALOG_MAX_LINES] = {};
  const U16 u16Lines = U_DIALOG_u16ExtractTextIntoLines(pStatement, aLines, s_pFont(), kLineWidth, FALSE);
  // For example, a statement that wraps into 14 lines keeps 10.
  pNode->nLines = std::min<int>(u16Lines, kMaxLines);
  std::copy(aLines, aLines + pNode->nLines, pNode->lines);
  // The right choice answers a cursor press to the east; the left choice answers the west and
  // EXIT.
  pNode->pYes = pRight;
  pNode->pNo = pLeft;
  pNode->pTitle = pTitle;
  pNode->pTitleIcon = pTitleIcon;
  pNode->pLeftChoice = pLeftChoice;
  pNode->pRightChoice = pRightChoice;
  // Only the first entry registers the keys and the layer; later entries find them already held
  // and are just appended.
  if (s_pConf == nullptr) {
    s_pConf = pNode;
    U_KEYBOARD_bRegisterKeys(M_NAV, kAllButCursor, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY,
                             REGISTER_DIALOG_BOX);
    U_KEYBOARD_bRegisterKeys(M_NAV, KEY_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_DIALOG_BOX);
    U_VIEW_bRegisterLayer(T_NAV_CONF_vRender, NAV_CONF_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr, nullptr,
                          nullptr);
    return;
  }
  // The walk to the tail costs one step per queued confirmation.
  CONF_INFO_TAG* pTail = s_pConf;
  while (pTail->pNext != nullptr) pTail = pTail->pNext;
  pTail->pNext = pNode;
}

BOOLEAN T_NAV_CONF_bHandleKeys(MSG_KEY_CHANGE* pMsg) {
  L_MUTEX_Guard guard(RES_NAV_CONF);
  // Any other key returns FALSE, so the caller can handle it.
  if (s_pConf == nullptr || pMsg == nullptr || (pMsg->key != KEY_EXIT && pMsg->key != KEY_CURSOR))
    return FALSE;
  // The answer runs after its confirmation is off the stack, so an action
  // that removes confirmations can never free the one being answered.
  const CONF_INFO_TAG answered = *s_pConf;
  if (pMsg->key == KEY_EXIT) {
    s_vPop();
    s_vRun(answered.pNo);
  } else if (pMsg->cursor == CURSOR_EAST) {
    s_vPop();
    s_vRun(answered.pYes);
  } else if (pMsg->cursor == CURSOR_WEST) {
    s_vPop();
    s_vRun(answered.pNo);
  } else {
    L_SEMA_Signal(SEMA_KEYCLICK_BAD);
  }
  // The view is redrawn after every key taken here, including a bad click.
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  return TRUE;
}

void T_NAV_CONF_vReset(void) {
  L_MUTEX_Guard guard(RES_NAV_CONF);
  while (s_pConf != nullptr) s_vPop();
}

void T_NAV_CONF_vRemoveAllMatching(const char* pStatement) {
  L_MUTEX_Guard guard(RES_NAV_CONF);
  if (s_pConf == nullptr) return;
  // Walking the link pointers lets the head and inner nodes be unlinked the same way. Matching is
  // by pointer, not by text: with A, B, A queued under the same A pointer, only B remains.
  CONF_INFO_TAG** ppLink = &s_pConf;
  while (*ppLink != nullptr) {
    CONF_INFO_TAG* p = *ppLink;
    if (p->pStatement == pStatement) {
      *ppLink = p->pNext;
      H_MEMORY_vFree(p);
    } else {
      ppLink = &p->pNext;
    }
  }
  if (s_pConf == nullptr) s_vReleaseKeysAndLayer();
}

void T_NAV_CONF_vRender(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  // A nested-lock result counts as held, so a thread that already holds the lock still draws.
  const ERC erc = L_MUTEX_LockTime(RES_NAV_CONF, 100);
  if (erc != 0 && erc != -lsMUTEX_NESTED) return;
  const CONF_INFO_TAG* p = s_pConf;
  if (p != nullptr) {
    const FONT_DEF* pFont = s_pFont();
    const COLOR colFrame = gCOLOR_pcolColorTable[67];
    const COLOR colText = gCOLOR_pcolColorTable[68];
    const COLOR colFill = gCOLOR_pcolColorTable[71];
    const bool bTitle = p->pTitle != nullptr || p->pTitleIcon != nullptr;
    const S32 s32IconWidth =
        p->pTitleIcon != nullptr ? static_cast<S32>(G_ICON_u32GetWidth(p->pTitleIcon)) : 0;
    const S32 s32TitleText =
        p->pTitle != nullptr ? static_cast<S32>(G_STRING_u32GetWidth(pFont, s_pu8(p->pTitle))) : 0;
    // The icon width is counted twice, which leaves room on both sides so the centred title text
    // clears the icon on its left.
    const S32 s32TitleWidth = bTitle ? s32TitleText + 2 * s32IconWidth : 0;
    const S32 s32Band = bTitle ? kTitleBand : 0;
    // For example, 3 lines with a title give 72 + 78 = 150 pixels.
    const S32 h = p->nLines * kLineStep + (bTitle ? 78 : 42);
    S32 s32Widest = 0;
    for (int i = 0; i < p->nLines; ++i) s32Widest = std::max<S32>(s32Widest, p->lines[i].u16WidthOfLine);
    // For example, a 200-pixel title and a 180-pixel widest line give 216, since 216 > 184; a
    // 300-pixel line instead gives 320.
    S32 w = s32TitleWidth + 16 > s32Widest + 4 ? s32TitleWidth + 16 : s32Widest + 20;
    const S32 s32Left = static_cast<S32>(G_STRING_u32GetWidth(pFont, s_pu8(p->pLeftChoice)));
    const S32 s32Right = static_cast<S32>(G_STRING_u32GetWidth(pFont, s_pu8(p->pRightChoice)));
    // Both choice texts must fit side by side.
    w = std::max(w, s32Left + s32Right);
    const S32 s32ScreenW = static_cast<S32>(pBitmap->pixels_wide_full_screen);
    const S32 s32ScreenH = static_cast<S32>(pBitmap->pixels_high_full_screen);
    // The box is centred in the space right of the readout column. For example, a screen 800 wide
    // and a box 320 wide give (800 − 320 − 160) / 2 + 160 = 320.
    const S32 x = (s32ScreenW - w - kLeftMargin) / 2 + kLeftMargin;
    const S32 y = (s32ScreenH - h) / 2;
    // Rows count upward from y: text is placed downward from top, and the choices sit 5 pixels
    // above the bottom.
    const S32 top = y + h - 1;
    POINT a{x, y};
    // Two frame outlines are drawn, then a fill inset by 2 pixels.
    G_BOX_vDrawRounded(pBitmap, colFrame, &a, static_cast<U32>(w), static_cast<U32>(h), 5);
    a = POINT{x + 1, y + 1};
    G_BOX_vDrawRounded(pBitmap, colFrame, &a, static_cast<U32>(w - 2), static_cast<U32>(h - 2), 3);
    a = POINT{x + 2, y + 2};
    G_BOX_vDrawRoundedFilled(pBitmap, colFill, &a, static_cast<U32>(w - 4), static_cast<U32>(h - 4), 3);
    if (bTitle) {
      const POINT l0{x, top - kTitleBand}, l1{x + w - 1, top - kTitleBand};
      G_LINE_vDraw(pBitmap, colFrame, &l0, &l1);
      POINT t{x + (w - s32TitleText) / 2, top - 28};
      if (p->pTitleIcon != nullptr) {
        // The icon sits 6 pixels left of the title text.
        const POINT icon{t.x - 6 - s32IconWidth, t.y};
        G_ICON_vPut(pBitmap, p->pTitleIcon, &icon);
      }
      G_STRING_vPut(pBitmap, colText, &t, pFont, s_pu8(p->pTitle));
    }
    for (int i = 0; i < p->nLines; ++i) {
      const LINEOFTEXT& line = p->lines[i];
      // The cap keeps the text inside cBuffer with a terminator after it. The memset clears what
      // the previous line left behind.
      const size_t n = std::min<size_t>(line.u8NumberOfCharsInLine, 100);
      std::memset(cBuffer, 0, sizeof cBuffer);
      std::memcpy(cBuffer, line.pcStartOfText, n);
      POINT t{x + 10, top - s32Band - kLineStep * (i + 1)};
      G_STRING_vPut(pBitmap, colText, &t, pFont, s_pu8(cBuffer));
    }
    const S32 s32Bottom = y + 5;
    U_MENU_vDrawArrowLeft(pBitmap, POINT{x + 23, s32Bottom}, 26, colText);
    POINT tl{x + 23 + 26, s32Bottom};
    G_STRING_vPut(pBitmap, colText, &tl, pFont, s_pu8(p->pLeftChoice));
    // The right text ends 4 pixels before the right arrow at x + w − 24.
    POINT tr{x + w - 24 - 4 - s32Right, s32Bottom};
    G_STRING_vPut(pBitmap, colText, &tr, pFont, s_pu8(p->pRightChoice));
    U_MENU_vDrawArrowRight(pBitmap, POINT{x + w - 24, s32Bottom}, 26, colText);
  }
  // The lock is released whether or not anything was drawn.
  L_MUTEX_Unlock(RES_NAV_CONF);
}

U32 T_NAV_CONF_u32Count(void) {
  L_MUTEX_Guard guard(RES_NAV_CONF);
  U32 n = 0;
  for (const CONF_INFO_TAG* p = s_pConf; p != nullptr; p = p->pNext) ++n;
  return n;
}
