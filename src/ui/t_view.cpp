// The view task: the layer list, registration, the refresh and its timing,
// expedited refreshes, split panes with their decorations, the simulation
// banner and the view services of the caller's thread.
#include "ui/t_view.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <cctype>
#include <cstring>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/u_request.h"
#include "core/model.h"
#include "core/state.h"
#include "core/t_mmc.h"
#include "core/u_file.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_buffers.h"
#include "graphics/g_icon.h"
#include "graphics/g_image32.h"
#include "graphics/g_line.h"
#include "graphics/icon_data.h"
#include "instruments/t_info.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "lang/lang_texts.h"
#include "nav/t_nav.h"
#include "graphics/h_display.h"
#include "platform/u_reset.h"
#include "ui/gui.h"
#include "ui/t_menu.h"
#include "ui/u_dialog.h"
#include "ui/u_menu.h"

namespace {

// --- constants ----------------------------------------------------------------

constexpr TICKS kRefreshIntervalMs = 100;   // ordinary refreshes start at least this far apart
constexpr PRIORITY kPriorityUnread = 101;   // the task's priorities before CMD_ID_RUN_SYSTEM
constexpr PRIORITY kPriorityRaise = 30;     // an expedited refresh runs this much more urgent
constexpr TICKS kBlinkPeriodMs = 1000;      // the banner's blink tick
constexpr U32 kBannerOnTicks = 3;           // banner visible for three ticks ...
constexpr U32 kBannerOffTicks = 8;          // ... and invisible for eight
constexpr size_t kViewNameBytes = 44;       // a view name as compared, with its end
constexpr size_t kFileNameBytes = 52;       // an image name, with its end
constexpr size_t kImageExtensionBytes = 4;  // ".PNG"

constexpr S32 kScreenW = G_SCREEN_WIDTH;
constexpr S32 kScreenH = G_SCREEN_HEIGHT;

// Colour-table slots of the screen and the split decorations.
constexpr U32 kSlotBackground = 34;
constexpr U32 kSlotDividerEdge = 128;
constexpr U32 kSlotDividerCore = 131;  // also the shade of an inactive pane
constexpr U32 kSlotFrameLight = 240;
constexpr U32 kSlotFrameBand = 241;
constexpr U32 kSlotFrameShadow = 242;
constexpr U32 kSlotFrameInner = 32;
constexpr U8 kShadeAlpha = 0x33;

// The active-pane marker: how far below the pane's top, and in from its side.
constexpr S32 kMarkerDrop = 66;
constexpr S32 kMarkerDropIceSplit = 90;
constexpr S32 kMarkerInstrumentDrop = 81;
constexpr S32 kMarkerCursorReadoutDrop = 56;
constexpr S32 kMarkerInset = 14;

enum : int { EVU_DONE = 0, EVU_REQUESTED = 1, EVU_IN_PROGRESS = 2 };

// --- types ----------------------------------------------------------------------

// One registration. List nodes are linked through next in ascending layer
// order; the further panes of a split view hang off the first-registered
// pane through pSplit and carry the same next as it.
struct LAYER_ITEM {
  LAYER_ID layer;                 // identity and drawing order
  LAYER_ID where_used;            // 0 a selectable view, -1 over every view, else the one view
  DRAW_FUNCTION* pDrawFunction;   // the callback
  FOURCHARID fcidDisplay;         // on/off entry, 0: always on
  BOOLEAN bDefault;               // the on/off state a return to defaults writes back
  BOOLEAN bCurrentDisplayMode;    // switched on (mirror of fcidDisplay)
  LANGUAGE_TEXT pString;          // name: the text of the display entry, may be null
  LANGUAGE_TEXT pPlaybackString;  // banner texts per state, may be null
  LANGUAGE_TEXT pSimString;
  LANGUAGE_TEXT pPOSString;
  U32 user;                     // handed to the callback
  LAYER_ITEM* next;             // next list node
  LAYER_ITEM* pSplit;           // next pane of the same split view
  FOURCHARID fcidSplitControl;  // split position entry, 0: none
  S32 s32SplitPercentage;       // share of the first pane (mirror of fcidSplitControl)
  SPLIT_WINDOW_TYPE eSplit;     // the pane this registration draws
  BOOLEAN bHorizontalSplit;     // upper and lower panes
};

// --- static data ------------------------------------------------------------------

// The layer list. Changed only by the view task under RES_VIEW_LIST; the view
// task reads it without the lock, other threads only under it.
LAYER_ITEM* s_playerHeadPointer = nullptr;

// The one window record handed to the draw callbacks (view task only).
WINDOW_SPECIFICATION s_callbackWindow{
    NO_VIEW_PRIORITY, SPLIT_RIGHT_WINDOW, SPLIT_FULL_WINDOW, {0, 0, 0, 0}, FALSE, 0};
// The current view as other threads see it (the view task's copy of "CVEW").
std::atomic<S32> s_currentLayer{NO_VIEW_PRIORITY};

std::atomic<int> s_eExpeditedViewUpdateState{EVU_DONE};
std::atomic<BOOLEAN> s_bViewUpdateCancelled{FALSE};
std::atomic<BOOLEAN> s_bViewChanged{FALSE};
std::atomic<S32> s_s32RefreshesSinceLastRequest{0};
std::atomic<PRIORITY> s_priorityNormal{kPriorityUnread};
std::atomic<PRIORITY> s_priorityHigh{kPriorityUnread};
std::atomic<U32> s_eDataBoxOption{DATA_BOXES_OFF};

TICKS LastUpdateTime = 0;             // start of the last refresh
CLKBLK* s_pRefreshTimer = nullptr;    // one-shot for the rest of 100 ms
bool s_bRefreshTimerRunning = false;  // armed, or fired and not yet taken
bool s_bSystemRunning = false;        // CMD_ID_RUN_SYSTEM seen
// Asked to shut down: no more refreshes. The task takes its mail between
// refreshes, so once it has answered the ask nothing more is drawn, and the
// display task's clear of the screen, asked after it, meets no drawing.
bool s_bShutDown = false;

// The simulation banner (view task only).
U32 s_state = STATE_STARTUP;
BOOLEAN s_bSimPlaybackMsgEnabled = TRUE;
BOOLEAN s_bDisplaySimMessage = FALSE;
CLKBLK* s_pSimMessageTimer = nullptr;
U32 u32Counter = 0;

// The newest image request; the card task skips any older one.
alignas(std::atomic_ref<U32>::required_alignment) U32 s_u32LatestRequestID = 0;
std::atomic<bool> s_bSelectableViewsListed{false};

// Menu items the task registers.
const U32 s_au32HiddenVisible[] = {0, 1};
const LANGUAGE_TEXT s_apHiddenVisible[] = {Hidden, Visible};
const U32 s_au32Sides[] = {SPLIT_LEFT_WINDOW, SPLIT_RIGHT_WINDOW};
const LANGUAGE_TEXT s_apLeftRight[] = {Left, Right};
const LANGUAGE_TEXT s_apUpperLower[] = {Upper, Lower};
const U32 s_au32OffOn[] = {0, 1};
const LANGUAGE_TEXT s_apOffOn[] = {Off, On};
const MENU_LIMITS positionLimits[] = {{U_NONE, 20.0f, 80.0f, 10.0f}};

// --- static functions ---------------------------------------------------------------

TICKS s_tNow() { return static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks()); }

COLOR s_color(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

bool s_bFetchMailbox(FOURCHARID id, MBOX* pMailbox) {
  U32 u32Mailbox = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(id, &u32Mailbox, &bValid, nullptr) || !bValid) return false;
  *pMailbox = static_cast<MBOX>(u32Mailbox);
  return true;
}

BOOLEAN s_bSendRegister(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, LAYER_ID layerWhereUsed, U32 u32User,
                        FOURCHARID fcidControl, BOOLEAN bDefaultState, LANGUAGE_TEXT pPlaybackString,
                        LANGUAGE_TEXT pSimString, LANGUAGE_TEXT pPOSString, SPLIT_WINDOW_TYPE eLocation,
                        FOURCHARID fcidSplitControl, BOOLEAN bHorizontalSplit) {
  MBOX mailbox = 0;
  if (!s_bFetchMailbox(DBID_TVUE, &mailbox)) return FALSE;
  auto* pMsg = U_REQUEST_pNew<MSG_REGISTER_LAYER>(CMD_ID_REGISTER_LAYER);
  pMsg->layer = layer;
  pMsg->where_used = layerWhereUsed;
  pMsg->pDrawFunction = pfnDraw;
  pMsg->fcidDisplayFlag = fcidControl;
  pMsg->bDisplay = bDefaultState;
  pMsg->user = u32User;
  pMsg->pPlaybackString = pPlaybackString;
  pMsg->pSimString = pSimString;
  pMsg->pPOSString = pPOSString;
  pMsg->eLocation = eLocation;
  pMsg->fcidSplitControl = fcidSplitControl;
  pMsg->bHorizontalSplit = bHorizontalSplit;
  return U_REQUEST_bMail(mailbox, &pMsg->header);
}

BOOLEAN s_bSendUnregister(LAYER_ID layer, SPLIT_WINDOW_TYPE eLocation) {
  MBOX mailbox = 0;
  if (!s_bFetchMailbox(DBID_TVUE, &mailbox)) return FALSE;
  auto* pMsg = U_REQUEST_pNew<MSG_UNREGISTER_LAYER>(CMD_ID_UNREGISTER_LAYER);
  pMsg->layer = layer;
  pMsg->eLocation = eLocation;
  return U_REQUEST_bMail(mailbox, &pMsg->header);
}

// The first list node with this id (switched on, when asked), or none.
LAYER_ITEM* s_pFindNode(S32 layer, bool bSwitchedOn = false) {
  for (LAYER_ITEM* p = s_playerHeadPointer; p != nullptr; p = p->next) {
    if (p->layer == layer && (!bSwitchedOn || p->bCurrentDisplayMode)) return p;
  }
  return nullptr;
}

LAYER_ITEM* s_pFindShownView(S32 layer) { return s_pFindNode(layer, true); }

// "CVEW" names a shown view other than the one this task last took.
bool s_bChosenViewPending() {
  S32 s32Written = NO_VIEW_PRIORITY;
  if (!H_DATABASE_bFetchS32(DBID_CVEW, &s32Written, nullptr, nullptr)) return false;
  if (s32Written == NO_VIEW_PRIORITY || s32Written == s_callbackWindow.currentLayer) return false;
  L_MUTEX_Guard guard(RES_VIEW_LIST);
  return s_pFindShownView(s32Written) != nullptr;
}

// Points the predecessor and each of its panes (or the head) at pTarget.
void s_vLinkAfter(LAYER_ITEM* pPrevious, LAYER_ITEM* pTarget) {
  if (pPrevious == nullptr) {
    s_playerHeadPointer = pTarget;
    return;
  }
  for (LAYER_ITEM* p = pPrevious; p != nullptr; p = p->pSplit) p->next = pTarget;
}

// The point-of-sale demo never shows the ice views on a model without them;
// view 66 only when the search has come round to the head of the list.
bool s_bPassedOverInDemo(S32 layer, bool bAlso66) {
  return layer == SONAR_2D_PLUS_FLASHER_ICE_PRIORITY || layer == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY ||
         layer == SONAR_FLASHER_ICE_PRIORITY || (bAlso66 && layer == CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY);
}

LAYER_ITEM* s_pNextSelectable(LAYER_ITEM* pFrom, bool bDemo, bool bAlso66) {
  for (LAYER_ITEM* p = pFrom; p != nullptr; p = p->next) {
    if (p->where_used != USED_BY_NONE || !p->bCurrentDisplayMode) continue;
    if (bDemo && s_bPassedOverInDemo(p->layer, bAlso66)) {
      log_me("[%d]%s: layer is %d, keep going", __LINE__, "T_VIEW_vSetNextBackgroundLayer",
             static_cast<int>(p->layer));
      continue;
    }
    return p;
  }
  return nullptr;
}

// Every write of "CVEW" through this module, and the refresh's reading of
// it before it chooses the next view, hold this lock: a choice is written
// only while "CVEW" still holds what the refresh read, so a view the keys
// (or a set-view call) wrote meanwhile is never overwritten. Taken before
// RES_VIEW_LIST, never while holding it.
L_MUTEX_Plain s_viewWriteLock;
void (*s_pfnChoiceHook)() = nullptr;  // tests: between the read and the write

// The caller holds s_viewWriteLock.
void s_vWriteView(S32 layer) {
  log_me("[%d]%s: update CVEW to %d", __LINE__, "T_VIEWKEY_vSetBackgroundLayer", static_cast<int>(layer));
  H_DATABASE_bUpdateValueS32(DBID_CVEW, layer, P_NORMAL);
}

// The set-view step shared with the view-key task: the view task learns of
// the change only through its own "CVEW" notice.
void s_vSetView(S32 layer) {
  const std::lock_guard<L_MUTEX_Plain> lock(s_viewWriteLock);
  s_vWriteView(layer);
}

// X0 of the split geometry: the readout column's width while the readouts
// stand in a column, else 0.
U32 s_u32SplitOrigin() { return s_eDataBoxOption.load() == DATA_BOXES_ON ? T_INFO_u32XOrigin() : 0; }

// p x span / 100 as an unsigned product and division.
S32 s_s32Share(S32 s32Percent, S32 s32Span) {
  return static_cast<S32>(static_cast<U32>(s32Percent) * static_cast<U32>(s32Span) / 100u);
}

// Where the divider of a split view lies: the x of a vertical split, the y
// of a horizontal one.
S32 s_s32DividerAt(const LAYER_ITEM* pView) {
  if (pView->bHorizontalSplit) return s_s32Share(100 - pView->s32SplitPercentage, kScreenH);
  const S32 s32X0 = static_cast<S32>(s_u32SplitOrigin());
  return s32X0 + s_s32Share(pView->s32SplitPercentage, kScreenW - s32X0);
}

void s_vSetupWindow(const LAYER_ITEM* pItem) {
  s_callbackWindow.drawWindowType = pItem->eSplit;
  WINDOW_LOCATION& r = s_callbackWindow.drawWindow;
  r = {0, kScreenH - 1, kScreenW - 1, 0};
  if (pItem->eSplit != SPLIT_LEFT_WINDOW && pItem->eSplit != SPLIT_RIGHT_WINDOW) return;
  const S32 d = s_s32DividerAt(pItem);
  if (pItem->bHorizontalSplit) {
    if (pItem->eSplit == SPLIT_LEFT_WINDOW)
      r.s32ClipBottom = d + 3;
    else
      r.s32ClipTop = d - 3;
  } else {
    if (pItem->eSplit == SPLIT_LEFT_WINDOW)
      r.s32ClipRight = d - 3;
    else
      r.s32ClipLeft = d + 3;
  }
}

void s_vDraw(BITMAP* pBitmap, const LAYER_ITEM* pItem) {
  s_vSetupWindow(pItem);
  s_callbackWindow.u32User = pItem->user;
  if (pItem->pDrawFunction != nullptr) pItem->pDrawFunction(pBitmap, &s_callbackWindow);
}

void s_vBox(BITMAP* pBitmap, U32 u32Slot, S32 x, S32 y, S32 w, S32 h) {
  if (w <= 0 || h <= 0) return;
  const POINT anchor{x, y};
  G_BOX_vDraw(pBitmap, s_color(u32Slot), &anchor, static_cast<U32>(w), static_cast<U32>(h));
}

void s_vLine(BITMAP* pBitmap, U32 u32Slot, S32 x0, S32 y0, S32 x1, S32 y1) {
  const POINT a{x0, y0};
  const POINT b{x1, y1};
  G_LINE_vDraw(pBitmap, s_color(u32Slot), &a, &b);
}

// The bevelled frame of the active pane in the express menu.
void s_vDrawFrame(BITMAP* pBitmap, const WINDOW_LOCATION& r) {
  const S32 L = r.s32ClipLeft, T = r.s32ClipTop, R = r.s32ClipRight, B = r.s32ClipBottom;
  const S32 W = R - L, H = T - B;
  s_vBox(pBitmap, kSlotFrameLight, L, B, W + 1, H + 1);
  s_vBox(pBitmap, kSlotFrameLight, L + 1, B + 1, W - 1, H - 1);
  for (S32 i = 2; i <= 6; ++i)
    s_vBox(pBitmap, kSlotFrameBand, L + i, B + i, W - (2 * i - 1), H - (2 * i - 1));
  s_vBox(pBitmap, kSlotFrameLight, L + 6, B + 7, W - 11, H - 12);
  s_vBox(pBitmap, kSlotFrameLight, L + 7, B + 8, W - 13, H - 14);
  s_vLine(pBitmap, kSlotFrameShadow, L + 1, B, R + 1, B);
  s_vLine(pBitmap, kSlotFrameShadow, L + 2, B + 1, R + 1, B + 1);
  s_vLine(pBitmap, kSlotFrameShadow, R, T - 1, R, B);
  s_vLine(pBitmap, kSlotFrameShadow, R - 1, T - 2, R - 1, B);
  s_vLine(pBitmap, kSlotFrameShadow, L + 5, B + 7, L + 5, T - 6);
  s_vLine(pBitmap, kSlotFrameShadow, L + 6, B + 8, L + 6, T - 6);
  s_vLine(pBitmap, kSlotFrameShadow, L + 5, T - 6, R - 6, T - 6);
  s_vLine(pBitmap, kSlotFrameShadow, L + 5, T - 7, R - 7, T - 7);
  s_vBox(pBitmap, kSlotFrameInner, L + 7, B + 9, W - 14, H - 16);
}

void s_vDrawMarker(BITMAP* pBitmap, SPLIT_WINDOW_TYPE eDirection, POINT anchor) {
  if (eDirection == SPLIT_FULL_WINDOW || eDirection == SPLIT_LEFT_WINDOW) {
    anchor.x -= static_cast<S32>(G_ICON_u32GetWidth(&active_pane_icon));
  } else if (eDirection != SPLIT_RIGHT_WINDOW) {
    return;
  }
  G_IMAGE32_vPutOld(pBitmap, &active_pane_icon, &anchor);
}

// The active-pane marker of the pane just drawn, placed below the pane's
// top: lower in the ice split views, lower still under the instrument
// views' bars and their cursor readout.
void s_vDrawPaneMarker(BITMAP* pBitmap, const LAYER_ITEM* pView) {
  const WINDOW_LOCATION& r = s_callbackWindow.drawWindow;
  const S32 view = s_callbackWindow.currentLayer;
  S32 y = r.s32ClipTop - kMarkerDrop;
  if (view == SONAR_2D_PLUS_FLASHER_ICE_PRIORITY || view == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY ||
      view == CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY) {
    y = r.s32ClipTop - kMarkerDropIceSplit;
  }
  if (T_NAV_bIsMyInstrumentView(s_callbackWindow.currentLayer)) {
    y -= kMarkerInstrumentDrop;
    if (T_INFO_bFCIDNonZero(DBID_ICAC)) y -= kMarkerCursorReadoutDrop;
  }
  if (s_callbackWindow.activeWindow == SPLIT_LEFT_WINDOW) {
    s_vDrawMarker(pBitmap, SPLIT_LEFT_WINDOW, POINT{r.s32ClipRight - kMarkerInset, y});
  } else if (s_callbackWindow.activeWindow == SPLIT_RIGHT_WINDOW) {
    S32 x = r.s32ClipLeft;
    if (pView->bHorizontalSplit) {
      const S32 s32Origin = static_cast<S32>(T_INFO_u32XOrigin());
      if (s32Origin > x) x = s32Origin;
    }
    s_vDrawMarker(pBitmap, SPLIT_RIGHT_WINDOW, POINT{x + kMarkerInset, y});
  }
}

// Shading, frame and marker of the pane just drawn. While the express menu is
// open (but not the view selection) the other panes are shaded and the
// active one framed; otherwise only the active pane is marked.
void s_vDrawSplitDecorations(BITMAP* pBitmap, const LAYER_ITEM* pView, U32 u32Menu) {
  const bool bActive = s_callbackWindow.drawWindowType == s_callbackWindow.activeWindow;
  const WINDOW_LOCATION& r = s_callbackWindow.drawWindow;
  if (u32Menu == EXPRESS_MENU && T_MENU_u32GetHotMenuView() != static_cast<U32>(VIRTUAL_DISPLAY_VIEW_LAYER)) {
    if (!bActive) {
      const POINT anchor{r.s32ClipLeft, r.s32ClipBottom};
      G_BOX_vDrawFilledAlpha(pBitmap, s_color(kSlotDividerCore), &anchor,
                             static_cast<U32>(r.s32ClipRight - r.s32ClipLeft + 1),
                             static_cast<U32>(r.s32ClipTop - r.s32ClipBottom + 1), kShadeAlpha);
      return;
    }
    s_vDrawFrame(pBitmap, r);
  } else if (!bActive) {
    return;
  }
  s_vDrawPaneMarker(pBitmap, pView);
}

void s_vDrawDivider(BITMAP* pBitmap, const LAYER_ITEM* pView) {
  static constexpr U32 s_au32Slots[] = {kSlotDividerEdge, kSlotDividerCore, kSlotDividerCore,
                                        kSlotDividerCore, kSlotDividerEdge};
  const S32 d = s_s32DividerAt(pView);
  for (S32 i = 0; i < 5; ++i) {
    const S32 at = d - 2 + i;
    if (pView->bHorizontalSplit) {
      s_vLine(pBitmap, s_au32Slots[i], static_cast<S32>(T_INFO_u32XOrigin()), at, kScreenW - 1, at);
    } else {
      s_vLine(pBitmap, s_au32Slots[i], at, 0, at, kScreenH - 1);
    }
  }
}

LAYER_ITEM* s_pNewItem() {
  auto* pItem = static_cast<LAYER_ITEM*>(H_MEMORY_pvMalloc(sizeof(LAYER_ITEM)));
  std::memset(static_cast<void*>(pItem), 0, sizeof(LAYER_ITEM));
  return pItem;
}

bool s_bNoSliderView(S32 layer) {
  return layer == SONAR_2D_PLUS_FLASHER_ICE_PRIORITY || layer == SONAR_2D_ZOOM_PLUS_FLASHER_ICE_PRIORITY ||
         layer == CHART_PLUS_FLASHER_ICE_VIEW_PRIORITY;
}

// The hot menu of a pane with its "Active Pane" and "Split Position" items.
void s_vRegisterPaneMenus(const MSG_REGISTER_LAYER* pReq) {
  const LAYER_ITEM* pNode = s_pFindNode(pReq->layer);
  const bool bHorizontal = pNode != nullptr && pNode->bHorizontalSplit;
  const LANGUAGE_TEXT* apSides = bHorizontal ? s_apUpperLower : s_apLeftRight;
  U_MENU_bRegisterExpressMenu(pReq->layer, pReq->eLocation);
  U_MENU_bRegisterHotSelectorMenu(Active_Pane, &select_active_side, MENU_SELECT_ACTIVE_SIDE, DBID_CVAS, 2,
                                  apSides, s_au32Sides, M_BASIC, pReq->layer, pReq->eLocation);
  if (bHorizontal || !s_bNoSliderView(pReq->layer)) {
    U_MENU_bRegisterHotSliderMenu(Split_Position, &adjust_screen_size, MENU_SET_SPLIT_LOCATION,
                                  pReq->fcidSplitControl, positionLimits, apSides[0], apSides[1], nullptr,
                                  M_BASIC, pReq->layer, pReq->eLocation);
  }
}

// A new list node takes its state from its entries: on/off and name from the
// display entry (with its "Views" item), the split position from the split
// entry; each of them then reports its changes to the view task.
void s_vAdoptEntries(LAYER_ITEM* pItem) {
  if (pItem->fcidDisplay == 0) {
    pItem->bCurrentDisplayMode = TRUE;
  } else {
    DB_DATA_TYPE value{};
    DB_ATTRIBUTES attributes{};
    if (H_DATABASE_bFetch(pItem->fcidDisplay, &value, nullptr, &attributes)) {
      pItem->bCurrentDisplayMode = value.u32Val != 0 ? TRUE : FALSE;
      H_DATABASE_bRegisterForDataWithConditions(pItem->fcidDisplay, M_VIEW, TRUE, FALSE, FALSE);
      pItem->pString = attributes.ppcText;
      // A display entry without a name would give a "Views" item without a
      // title: such a view is offered only by the view selection.
      if (pItem->pString != nullptr) {
        U_MENU_bRegisterMainSelectorMenu(pItem->pString, Views, static_cast<MENU_PRIORITY>(pItem->layer),
                                         pItem->fcidDisplay, 2, s_apHiddenVisible, s_au32HiddenVisible,
                                         M_BASIC);
      }
      GUI_vSetViewRegisteration(pItem->layer, TRUE);
    }
  }
  if (pItem->fcidSplitControl != 0) {
    S32 s32Percent = 0;
    if (H_DATABASE_bFetchS32(pItem->fcidSplitControl, &s32Percent, nullptr, nullptr)) {
      H_DATABASE_bRegisterForDataWithConditions(pItem->fcidSplitControl, M_VIEW, TRUE, FALSE, FALSE);
      pItem->s32SplitPercentage = s32Percent;
    }
  }
}

// A further pane of the split view headed by pHead: refused for a whole-screen
// registration, another split entry, or a pane the view already has.
bool s_bAppendPane(LAYER_ITEM* pHead, LAYER_ITEM* pItem) {
  if (pItem->eSplit == SPLIT_FULL_WINDOW || pItem->fcidSplitControl != pHead->fcidSplitControl) return false;
  LAYER_ITEM* pLast = nullptr;
  for (LAYER_ITEM* p = pHead; p != nullptr; p = p->pSplit) {
    if (p->eSplit == pItem->eSplit || p->eSplit == SPLIT_FULL_WINDOW) return false;
    pLast = p;
  }
  pItem->where_used = pLast->where_used;
  pItem->fcidDisplay = pLast->fcidDisplay;
  pItem->bDefault = pLast->bDefault;
  pItem->bCurrentDisplayMode = pLast->bCurrentDisplayMode;
  pItem->s32SplitPercentage = pLast->s32SplitPercentage;
  pItem->pString = pLast->pString;
  pItem->bHorizontalSplit = pLast->bHorizontalSplit;
  pItem->next = pHead->next;
  pLast->pSplit = pItem;
  return true;
}

void s_vRegisterLayer(MSG_REGISTER_LAYER* pReq) {
  LAYER_ITEM* pItem = s_pNewItem();
  pItem->layer = pReq->layer;
  pItem->where_used = pReq->where_used;
  pItem->pDrawFunction = pReq->pDrawFunction;
  pItem->fcidDisplay = pReq->fcidDisplayFlag;
  pItem->bDefault = pReq->bDisplay;
  // Until its display entry is known a layer shows as registered.
  pItem->bCurrentDisplayMode = pReq->bDisplay;
  pItem->pPlaybackString = pReq->pPlaybackString;
  pItem->pSimString = pReq->pSimString;
  pItem->pPOSString = pReq->pPOSString;
  pItem->user = pReq->user;
  pItem->fcidSplitControl = pReq->fcidSplitControl;
  pItem->eSplit = pReq->eLocation;
  pItem->bHorizontalSplit = pReq->bHorizontalSplit;

  bool bAccepted = false;
  {
    L_MUTEX_Guard guard(RES_VIEW_LIST);
    LAYER_ITEM* pNode = s_pFindNode(pItem->layer);
    if (pNode == nullptr) {
      LAYER_ITEM* pPrevious = nullptr;
      LAYER_ITEM* p = s_playerHeadPointer;
      while (p != nullptr && p->layer < pItem->layer) {
        pPrevious = p;
        p = p->next;
      }
      pItem->next = p;
      s_vLinkAfter(pPrevious, pItem);
      s_vAdoptEntries(pItem);
      bAccepted = true;
    } else {
      bAccepted = s_bAppendPane(pNode, pItem);
    }
    if (pReq->eLocation != SPLIT_FULL_WINDOW) s_vRegisterPaneMenus(pReq);
  }
  if (!bAccepted) H_MEMORY_vFree(pItem);
  pReq->flag = bAccepted ? TRUE : FALSE;
}

S32 s_s32NextView();

// Takes the node or pane out of the list (the caller holds RES_VIEW_LIST).
void s_vRemoveFromList(MSG_UNREGISTER_LAYER* pReq) {
  LAYER_ITEM* pPrevious = nullptr;
  LAYER_ITEM* pNode = s_playerHeadPointer;
  while (pNode != nullptr && pNode->layer != pReq->layer) {
    pPrevious = pNode;
    pNode = pNode->next;
  }
  LAYER_ITEM* pRemoved = nullptr;
  if (pNode != nullptr && pNode->eSplit == pReq->eLocation) {
    pRemoved = pNode;
    if (pNode->pSplit != nullptr) {
      // The next pane heads the view now; its "Views" item stays.
      s_vLinkAfter(pPrevious, pNode->pSplit);
    } else {
      s_vLinkAfter(pPrevious, pNode->next);
      if (pNode->fcidDisplay != 0) {
        if (pNode->pString != nullptr) U_MENU_bUnregisterMainMenuItem(pNode->pString, Views);
        GUI_vSetViewRegisteration(pNode->layer, FALSE);
      }
    }
  } else if (pNode != nullptr) {
    for (LAYER_ITEM* p = pNode; p->pSplit != nullptr; p = p->pSplit) {
      if (p->pSplit->eSplit == pReq->eLocation) {
        pRemoved = p->pSplit;
        p->pSplit = pRemoved->pSplit;
        break;
      }
    }
  }
  if (pRemoved != nullptr) {
    if (pRemoved->eSplit != SPLIT_FULL_WINDOW) {
      U_MENU_bUnregisterHotMenuItem(Split_Position, pRemoved->layer, pRemoved->eSplit);
      U_MENU_bUnregisterHotMenuItem(Active_Pane, pRemoved->layer, pRemoved->eSplit);
    }
    H_MEMORY_vFree(pRemoved);
  }
  pReq->flag = pRemoved != nullptr ? TRUE : FALSE;
}

void s_vUnregisterLayer(MSG_UNREGISTER_LAYER* pReq) {
  {
    L_MUTEX_Guard guard(RES_VIEW_LIST);
    s_vRemoveFromList(pReq);
  }
  if (pReq->layer != s_callbackWindow.currentLayer) return;
  // The view shown goes: the next one follows, unless "CVEW" already names
  // another view (the keys' or a set-view call's) whose notice is still on
  // its way; that choice stands. Chosen after the list's lock is given back,
  // in the order every view write takes the locks.
  const std::lock_guard<L_MUTEX_Plain> lock(s_viewWriteLock);
  S32 s32Written = NO_VIEW_PRIORITY;
  H_DATABASE_bFetchS32(DBID_CVEW, &s32Written, nullptr, nullptr);
  if (s32Written != pReq->layer && s32Written != NO_VIEW_PRIORITY) return;
  s_vWriteView(s_s32NextView());
}

// --- the simulation banner ---------------------------------------------------------------

bool s_bBannerState(U32 u32State) {
  return u32State == STATE_SIMULATION || u32State == STATE_POINT_OF_SALE || u32State == STATE_PLAYBACK;
}

void s_vShowBanner() {
  if (s_pSimMessageTimer == nullptr) s_pSimMessageTimer = L_TIMER_Allocate();
  CLKBLK* pTimer = L_TIMER_Start(s_pSimMessageTimer, kBlinkPeriodMs, kBlinkPeriodMs, SEMA_TIMER_SIM_MSG);
  if (pTimer != nullptr) s_pSimMessageTimer = pTimer;
  U_VIEW_bRegisterLayer(T_VIEW_vDrawSimMessage, SIMULATION_MESSAGE_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr,
                        nullptr, nullptr);
  // Each showing begins with its whole visible phase.
  u32Counter = 0;
  s_bDisplaySimMessage = TRUE;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void s_vHideBanner() {
  if (s_pSimMessageTimer != nullptr) L_TIMER_Stop(s_pSimMessageTimer);
  U_VIEW_bUnRegisterLayer(SIMULATION_MESSAGE_LAYER);
  s_bDisplaySimMessage = FALSE;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// At the first CMD_ID_RUN_SYSTEM: whether the banner is allowed (a super
// user may switch it off in the menu), and whether the state shows it.
void s_vSetUpBanner() {
  BOOLEAN bSuperUser = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SMSU, &bSuperUser, nullptr, nullptr);
  s_bSimPlaybackMsgEnabled = TRUE;
  if (bSuperUser == TRUE) {
    BOOLEAN bAllowed = TRUE;
    if (H_DATABASE_bFetchBoolean(DBID_SMSG, &bAllowed, nullptr, nullptr)) {
      s_bSimPlaybackMsgEnabled = bAllowed != 0 ? TRUE : FALSE;
    } else {
      H_DATABASE_bUpdateEverythingBoolean(DBID_SMSG, TRUE, P_NORMAL, D_UNKNOWN, Simulation_Playback_Messages,
                                          DB_NEVER_STALE);
    }
    U_MENU_bRegisterMainSelectorMenu(Simulation_Playback_Messages, Setup, MENU_SIM_MSG_MODE, DBID_SMSG, 2,
                                     s_apOffOn, s_au32OffOn, M_BASIC);
    H_DATABASE_bRegisterForDataWithConditions(DBID_SMSG, M_VIEW, TRUE, FALSE, FALSE);
  }
  H_DATABASE_bRegisterForDataWithConditions(DBID_CCST, M_VIEW, TRUE, FALSE, FALSE);
  U32 u32State = 0;
  if (H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr)) {
    s_state = u32State;
    if (s_bBannerState(s_state) && s_bSimPlaybackMsgEnabled) s_vShowBanner();
  }
}

void s_vNewState(U32 u32State) {
  const bool bWasBannerState = s_bBannerState(s_state);
  s_state = u32State;
  if (!s_bSimPlaybackMsgEnabled) return;
  if (bWasBannerState && !s_bBannerState(u32State)) s_vHideBanner();
  if (!bWasBannerState && s_bBannerState(u32State)) s_vShowBanner();
}

void s_vBannerAllowed(BOOLEAN bAllowed) {
  s_bSimPlaybackMsgEnabled = bAllowed;
  if (!s_bBannerState(s_state)) return;
  if (bAllowed)
    s_vShowBanner();
  else
    s_vHideBanner();
}

void s_vBlink() {
  ++u32Counter;
  if (s_bDisplaySimMessage ? u32Counter >= kBannerOnTicks : u32Counter >= kBannerOffTicks) {
    s_bDisplaySimMessage = s_bDisplaySimMessage ? FALSE : TRUE;
    u32Counter = 0;
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
  }
}

// --- the task's loop ------------------------------------------------------------------------

void s_vNewData(const MESSAGE_NEW_DATA* pNew) {
  switch (pNew->FourCharId) {
    case DBID_CVAS:
      s_callbackWindow.activeWindow = static_cast<SPLIT_WINDOW_TYPE>(pNew->dbValue.s32Val);
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
      return;
    case DBID_SDBO:
      s_eDataBoxOption.store(pNew->dbValue.u32Val);
      return;
    case DBID_CVEW:
      s_callbackWindow.currentLayer = static_cast<LAYER_ID>(pNew->dbValue.s32Val);
      s_currentLayer.store(pNew->dbValue.s32Val);
      T_VIEW_vRequestExpeditedViewUpdate();
      return;
    case DBID_CCST:
      s_vNewState(pNew->dbValue.u32Val);
      return;
    case DBID_SMSG:
      s_vBannerAllowed(pNew->dbValue.u32Val != 0 ? TRUE : FALSE);
      return;
    default:
      break;
  }
  L_MUTEX_Guard guard(RES_VIEW_LIST);
  for (LAYER_ITEM* p = s_playerHeadPointer; p != nullptr; p = p->next) {
    if (p->fcidDisplay == pNew->FourCharId) {
      for (LAYER_ITEM* q = p; q != nullptr; q = q->pSplit) q->bCurrentDisplayMode = pNew->dbValue.u32Val != 0;
      return;
    }
    if (p->fcidSplitControl == pNew->FourCharId) {
      for (LAYER_ITEM* q = p; q != nullptr; q = q->pSplit) q->s32SplitPercentage = pNew->dbValue.s32Val;
      return;
    }
  }
}

void s_vResetToDefaults() {
  U32 u32State = 0;
  H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr);
  if (u32State == STATE_INLINE_TEST) return;
  for (LAYER_ITEM* p = s_playerHeadPointer; p != nullptr; p = p->next) {
    if (p->where_used == USED_BY_NONE && p->fcidDisplay != 0) {
      H_DATABASE_bUpdateValueU32(p->fcidDisplay, p->bDefault, P_NORMAL);
    }
  }
}

void s_vHandleMail(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_NEW_DATA:
      s_vNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
      break;
    case CMD_ID_REGISTER_LAYER:
      s_vRegisterLayer(reinterpret_cast<MSG_REGISTER_LAYER*>(pMsg));
      break;
    case CMD_ID_UNREGISTER_LAYER:
      s_vUnregisterLayer(reinterpret_cast<MSG_UNREGISTER_LAYER*>(pMsg));
      break;
    case CMD_ID_RESET_POS:
      s_vResetToDefaults();
      break;
    case CMD_ID_SET_VIEW:
      T_VIEW_vSetBackgroundLayer(
          static_cast<LAYER_ID>(reinterpret_cast<const MSG_LAYER_FROM_HOT*>(pMsg)->layer));
      break;
    case CMD_ID_SHUTDOWN:
      s_bShutDown = true;
      if (s_bRefreshTimerRunning) L_TIMER_Stop(s_pRefreshTimer);
      s_bRefreshTimerRunning = false;
      if (s_pSimMessageTimer != nullptr) L_TIMER_Stop(s_pSimMessageTimer);
      break;
    case CMD_ID_RUN_SYSTEM:
      if (!s_bSystemRunning) {
        s_bSystemRunning = true;
        s_vSetUpBanner();
        const PRIORITY normal = L_TASK_GetPriority(VIEWTASK);
        s_priorityNormal.store(normal);
        s_priorityHigh.store(static_cast<PRIORITY>(normal - kPriorityRaise));
      }
      break;
    default:
      break;
  }
}

void s_vRefreshNow() {
  if (s_bShutDown) return;
  LastUpdateTime = s_tNow();
  T_VIEW_vHandleRefreshDisplay();
}

// Semaphore 104: an expedited refresh at once, otherwise one refresh per
// 100 ms from start to start, with the timer standing in for early requests.
void s_vOnViewUpdate() {
  int eState = EVU_REQUESTED;
  if (s_eExpeditedViewUpdateState.compare_exchange_strong(eState, EVU_IN_PROGRESS)) {
    if (s_bRefreshTimerRunning) {
      L_TIMER_Stop(s_pRefreshTimer);
      s_bRefreshTimerRunning = false;
      L_SEMA_SetPending(SEMA_TIMER_VIEW_UPDATE);
    }
    s_callbackWindow.bExpedited = TRUE;
    s_vRefreshNow();
    s_callbackWindow.bExpedited = FALSE;
    eState = EVU_IN_PROGRESS;
    if (s_eExpeditedViewUpdateState.compare_exchange_strong(eState, EVU_DONE)) {
      const PRIORITY normal = s_priorityNormal.load();
      if (normal != kPriorityUnread) L_TASK_SetPriority(VIEWTASK, normal);
    }
    return;
  }
  if (s_bRefreshTimerRunning) return;
  TICKS tStamp = LastUpdateTime;
  const TICKS tElapsed = L_TIMER_GetElapsed(&tStamp);
  if (tElapsed < kRefreshIntervalMs) {
    CLKBLK* pTimer = L_TIMER_Start(s_pRefreshTimer, kRefreshIntervalMs - tElapsed, 0, SEMA_TIMER_VIEW_UPDATE);
    if (pTimer != nullptr) {
      s_pRefreshTimer = pTimer;
      s_bRefreshTimerRunning = true;
      return;
    }
  }
  s_vRefreshNow();
}

// Semaphore 79: the timer's refresh covers every request that came since.
// An expedited request among them keeps its signal, or it would wait for
// the next ordinary request.
void s_vOnRefreshTimer() {
  s_bRefreshTimerRunning = false;
  L_SEMA_SetPending(SEMA_VIEW_UPDATE);
  if (s_eExpeditedViewUpdateState.load() == EVU_REQUESTED) L_SEMA_Signal(SEMA_VIEW_UPDATE);
  s_vRefreshNow();
}

}  // namespace

// --- the task ----------------------------------------------------------------------------

void T_VIEW_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  H_DATABASE_bUpdateEverythingS32(DBID_CVEW, NO_VIEW_PRIORITY, P_DEFAULT_SETTING, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(DBID_CVAS, SPLIT_RIGHT_WINDOW, P_DEFAULT_SETTING, D_UNKNOWN, nullptr,
                                  DB_NEVER_STALE);
  for (FOURCHARID id : {DBID_CVEW, DBID_CVAS, DBID_SDBO}) {
    H_DATABASE_bRegisterForDataWithConditions(id, M_VIEW, TRUE, FALSE, FALSE);
  }
  s_callbackWindow.currentLayer = NO_VIEW_PRIORITY;
  s_currentLayer.store(NO_VIEW_PRIORITY);
  s_callbackWindow.activeWindow = SPLIT_RIGHT_WINDOW;
  if (H_DATABASE_bUpdateEverythingU32(DBID_TVUE, M_VIEW, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the View Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  s_pRefreshTimer = L_TIMER_Allocate();

  static const SEMA s_aWaitList[] = {SEMA_MBOX_VIEW, SEMA_TIMER_SIM_MSG, SEMA_TIMER_VIEW_UPDATE,
                                     SEMA_VIEW_UPDATE, 0};
  for (;;) {
    switch (L_SEMA_WaitMultiple(s_aWaitList)) {
      case SEMA_MBOX_VIEW:
        while (MSGHEADER* pMsg = L_MBOX_Receive(M_VIEW)) {
          s_vHandleMail(reinterpret_cast<GENERIC_MESSAGE*>(pMsg));
          H_MEMORY_vDumpMail(pMsg);
        }
        break;
      case SEMA_TIMER_SIM_MSG:
        s_vBlink();
        break;
      case SEMA_TIMER_VIEW_UPDATE:
        s_vOnRefreshTimer();
        break;
      case SEMA_VIEW_UPDATE:
        s_vOnViewUpdate();
        break;
      default:
        break;
    }
  }
}

// --- client requests ----------------------------------------------------------------------

BOOLEAN U_VIEW_bRegisterLayer(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, LAYER_ID layerWhereUsed, U32 u32User,
                              FOURCHARID fcidControl, BOOLEAN bDefaultState, LANGUAGE_TEXT pPlaybackString,
                              LANGUAGE_TEXT pSimString, LANGUAGE_TEXT pPOSString) {
  return s_bSendRegister(pfnDraw, layer, layerWhereUsed, u32User, fcidControl, bDefaultState, pPlaybackString,
                         pSimString, pPOSString, SPLIT_FULL_WINDOW, 0, FALSE);
}

BOOLEAN U_VIEW_bRegisterLayerSplit(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, LAYER_ID layerWhereUsed,
                                   U32 u32User, FOURCHARID fcidControl, BOOLEAN bDefaultState,
                                   LANGUAGE_TEXT pPlaybackString, LANGUAGE_TEXT pSimString,
                                   LANGUAGE_TEXT pPOSString, SPLIT_WINDOW_TYPE eLocation,
                                   FOURCHARID fcidSplitControl) {
  return s_bSendRegister(pfnDraw, layer, layerWhereUsed, u32User, fcidControl, bDefaultState, pPlaybackString,
                         pSimString, pPOSString, eLocation, fcidSplitControl, FALSE);
}

BOOLEAN U_VIEW_bRegisterLayerSplitHorizontal(DRAW_FUNCTION* pfnDraw, LAYER_ID layer, LAYER_ID layerWhereUsed,
                                             U32 u32User, FOURCHARID fcidControl, BOOLEAN bDefaultState,
                                             LANGUAGE_TEXT pPlaybackString, LANGUAGE_TEXT pSimString,
                                             LANGUAGE_TEXT pPOSString, SPLIT_WINDOW_TYPE eLocation,
                                             FOURCHARID fcidSplitControl) {
  return s_bSendRegister(pfnDraw, layer, layerWhereUsed, u32User, fcidControl, bDefaultState, pPlaybackString,
                         pSimString, pPOSString, eLocation, fcidSplitControl, TRUE);
}

BOOLEAN U_VIEW_bUnRegisterLayer(LAYER_ID layer) { return s_bSendUnregister(layer, SPLIT_FULL_WINDOW); }

BOOLEAN U_VIEW_bUnRegisterLayerSplit(LAYER_ID layer, SPLIT_WINDOW_TYPE eLocation) {
  return s_bSendUnregister(layer, eLocation);
}

LAYER_ID U_VIEW_eCurrentView(void) {
  S32 s32View = NO_VIEW_PRIORITY;
  if (!H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr)) return NO_VIEW_PRIORITY;
  return static_cast<LAYER_ID>(s32View);
}

SPLIT_WINDOW_TYPE U_VIEW_eCurrentSplit(void) {
  S32 s32Split = NO_SPLIT_WINDOW;
  if (!H_DATABASE_bFetchS32(DBID_CVAS, &s32Split, nullptr, nullptr)) return NO_SPLIT_WINDOW;
  return static_cast<SPLIT_WINDOW_TYPE>(s32Split);
}

// --- direct services -----------------------------------------------------------------------

BOOLEAN T_VIEW_bIsLayerActive(LAYER_ID TargeLayer) {
  L_MUTEX_Guard guard(RES_VIEW_LIST);
  return s_pFindNode(TargeLayer) != nullptr ? TRUE : FALSE;
}

BOOLEAN T_VIEW_bLayerInfo(LAYER_ID layer, T_VIEW_LAYER_INFO* pInfo) {
  L_MUTEX_Guard guard(RES_VIEW_LIST);
  const LAYER_ITEM* pNode = s_pFindNode(layer);
  if (pNode == nullptr) return FALSE;
  pInfo->whereUsed = pNode->where_used;
  pInfo->fcidDisplay = pNode->fcidDisplay;
  pInfo->fcidSplitControl = pNode->fcidSplitControl;
  pInfo->pDrawFunction = pNode->pDrawFunction;
  pInfo->nPanes = 0;
  for (const LAYER_ITEM* p = pNode; p != nullptr; p = p->pSplit) ++pInfo->nPanes;
  return TRUE;
}

void T_VIEW_vRequestExpeditedViewUpdate(void) {
  int eState = s_eExpeditedViewUpdateState.load();
  for (;;) {
    if (eState == EVU_REQUESTED) return;
    if (!s_eExpeditedViewUpdateState.compare_exchange_weak(eState, EVU_REQUESTED)) continue;
    if (eState == EVU_DONE) {
      // An ordinary refresh in progress is overtaken; an expedited one runs
      // to its end and the pending signal brings the next.
      s_bViewUpdateCancelled.store(TRUE);
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
      const PRIORITY high = s_priorityHigh.load();
      if (high != kPriorityUnread) L_TASK_SetPriority(VIEWTASK, high);
    } else {
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
    }
    return;
  }
}

BOOLEAN T_VIEW_bViewChangedWhileRendering(void) { return s_bViewChanged.load(); }

BOOLEAN T_VIEW_bViewUpdateCancelled(void) { return s_bViewUpdateCancelled.load(); }

S32 T_VIEW_s32RefreshesSinceLastRequest(void) { return s_s32RefreshesSinceLastRequest.exchange(0); }

namespace {

// The shown view after the current one (the first after the end), or none.
S32 s_s32NextView() {
  U32 u32State = 0;
  H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr);
  const bool bDemo = u32State == STATE_POINT_OF_SALE && !MODEL_bIceModel();
  S32 s32Next = NO_VIEW_PRIORITY;
  {
    L_MUTEX_Guard guard(RES_VIEW_LIST);
    LAYER_ITEM* pFound = nullptr;
    if (LAYER_ITEM* pCurrent = s_pFindShownView(s_currentLayer.load())) {
      pFound = s_pNextSelectable(pCurrent->next, bDemo, true);
    }
    if (pFound == nullptr) pFound = s_pNextSelectable(s_playerHeadPointer, bDemo, false);
    if (pFound != nullptr) s32Next = pFound->layer;
  }
  log_me("[%d]%s: call T_VIEWKEY_vSetBackgroundLayer(%d)", __LINE__, "T_VIEW_vSetNextBackgroundLayer",
         static_cast<int>(s32Next));
  return s32Next;
}

}  // namespace

void T_VIEW_vSetNextBackgroundLayer(void) {
  const std::lock_guard<L_MUTEX_Plain> lock(s_viewWriteLock);
  s_vWriteView(s_s32NextView());
}

void T_VIEW_vSetChoiceHook(void (*pfnHook)(void)) { s_pfnChoiceHook = pfnHook; }

void T_VIEW_vSetBackgroundLayer(LAYER_ID layer) {
  s_vSetView(layer);
  T_VIEW_vMarkViewChanged();
}

void T_VIEW_vSetView(LAYER_ID layer) { s_vSetView(layer); }

void T_VIEW_vWriteView(LAYER_ID layer, U32 u32Priority) {
  const std::lock_guard<L_MUTEX_Plain> lock(s_viewWriteLock);
  H_DATABASE_bUpdateValueS32(DBID_CVEW, layer, u32Priority);
}

LAYER_ID T_VIEW_ePreviousView(LAYER_ID eCurrent) {
  L_MUTEX_Guard guard(RES_VIEW_LIST);
  auto bQualifies = [](const LAYER_ITEM* p) {
    return p->where_used == USED_BY_NONE && p->bCurrentDisplayMode;
  };
  const LAYER_ITEM* pBefore = nullptr;
  bool bFound = false;
  for (const LAYER_ITEM* p = s_playerHeadPointer; p != nullptr; p = p->next) {
    if (p->layer == eCurrent) {
      bFound = true;
      break;
    }
    if (bQualifies(p)) pBefore = p;
  }
  if (bFound && pBefore != nullptr) return pBefore->layer;
  const LAYER_ITEM* pLast = nullptr;
  for (const LAYER_ITEM* p = s_playerHeadPointer; p != nullptr; p = p->next) {
    if (bQualifies(p)) pLast = p;
  }
  return pLast != nullptr ? pLast->layer : NO_VIEW_PRIORITY;
}

void T_VIEW_vMarkViewChanged(void) {
  s_bViewChanged.store(TRUE);
  s_bViewUpdateCancelled.store(TRUE);
}

S32 T_VIEW_s32SplitViewLeftWidth(S32 s32ViewWidth, S32 s32PositionPercent) {
  const S32 s32X0 = static_cast<S32>(s_u32SplitOrigin());
  return s32X0 + s_s32Share(s32PositionPercent, s32ViewWidth - s32X0) - 2;
}

S32 T_VIEW_s32SplitViewRightWidth(S32 s32ViewWidth, S32 s32PositionPercent) {
  const S32 s32X0 = static_cast<S32>(s_u32SplitOrigin());
  return s32ViewWidth - s32X0 - s_s32Share(s32PositionPercent, s32ViewWidth - s32X0) - 3;
}

S32 T_VIEW_s32SplitViewClipLeft(S32 s32ViewWidth, S32 s32PositionPercent, SPLIT_WINDOW_TYPE eSplit) {
  if (eSplit != SPLIT_RIGHT_WINDOW) return static_cast<S32>(T_INFO_u32XOrigin());
  const S32 s32X0 = static_cast<S32>(s_u32SplitOrigin());
  return s32X0 + s_s32Share(s32PositionPercent, s32ViewWidth - s32X0) + 3;
}

S32 T_VIEW_s32SplitViewClipRight(S32 s32ViewWidth, S32 s32PositionPercent, SPLIT_WINDOW_TYPE eSplit) {
  if (eSplit != SPLIT_LEFT_WINDOW) return s32ViewWidth - 1;
  const S32 s32X0 = static_cast<S32>(s_u32SplitOrigin());
  return s32X0 + s_s32Share(s32PositionPercent, s32ViewWidth - s32X0) - 3;
}

void T_VIEW_vDrawPaneHighlight(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow) {
  s_vDrawFrame(pBitmap, pWindow->drawWindow);
}

void T_VIEW_vDrawArrow(BITMAP* pBitmap, SPLIT_WINDOW_TYPE eDirection, POINT* pAnchor) {
  s_vDrawMarker(pBitmap, eDirection, *pAnchor);
}

void T_VIEW_vHandleRefreshDisplay(void) {
  s_s32RefreshesSinceLastRequest.fetch_add(1);
  U32* pu32Buffer = H_DISPLAY_pu32GetDisplayBuffer();
  if (pu32Buffer == nullptr) return;
  BITMAP* pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
  pBitmap->pBuffer = pu32Buffer;
  T_VIEW_vComposeScreen(pBitmap);
  if (s_bViewUpdateCancelled.load()) {
    H_DISPLAY_vFreeDisplayBuffer(pu32Buffer);
  } else {
    H_DISPLAY_vDisplayBitmap(pBitmap);
  }
  G_BUFFERS_vFreeFullScreenBitmapHeader(pBitmap);
}

void T_VIEW_vComposeScreen(BITMAP* pBitmap) {
  s_bViewChanged.store(FALSE);
  s_bViewUpdateCancelled.store(FALSE);
  LAYER_ITEM* pView = s_pFindShownView(s_callbackWindow.currentLayer);
  LAYER_ITEM* pOverlay = nullptr;
  if (pView == nullptr || s_callbackWindow.currentLayer == NO_VIEW_PRIORITY) {
    // The new view's notice comes after this refresh: background and
    // overlays only, this time. A shown view already written into "CVEW"
    // (the view keys' or the saved one at the start) whose notice has not
    // been taken yet is the choice: it is not replaced by the next one.
    {
      const std::lock_guard<L_MUTEX_Plain> lock(s_viewWriteLock);
      if (!s_bChosenViewPending()) {
        const S32 s32Next = s_s32NextView();
        if (s_pfnChoiceHook != nullptr) s_pfnChoiceHook();
        s_vWriteView(s32Next);
      }
    }
    pView = s_pFindShownView(s_callbackWindow.currentLayer);
    if (s_callbackWindow.currentLayer == NO_VIEW_PRIORITY) pView = nullptr;
  }
  if (pView == nullptr) {
    const POINT origin{0, 0};
    G_BOX_vDrawFilled(pBitmap, s_color(kSlotBackground), &origin, static_cast<U32>(kScreenW),
                      static_cast<U32>(kScreenH));
    pOverlay = s_playerHeadPointer;
  } else {
    U32 u32Menu = 0;
    H_DATABASE_bFetchU32(DBID_CMNU, &u32Menu, nullptr, nullptr);
    const bool bSplit = pView->eSplit != SPLIT_FULL_WINDOW;
    for (LAYER_ITEM* pPane = pView; pPane != nullptr; pPane = pPane->pSplit) {
      if (pPane != pView && s_bViewUpdateCancelled.load()) break;
      s_vDraw(pBitmap, pPane);
      if (bSplit) s_vDrawSplitDecorations(pBitmap, pView, u32Menu);
    }
    if (bSplit) s_vDrawDivider(pBitmap, pView);
    pOverlay = pView->next;
  }
  if (s_callbackWindow.currentLayer == STARTUP_CHART_DISCLAIMER) return;
  for (LAYER_ITEM* p = pOverlay; p != nullptr && !s_bViewUpdateCancelled.load(); p = p->next) {
    if (p->where_used == s_callbackWindow.currentLayer || p->where_used == USED_BY_ALL) s_vDraw(pBitmap, p);
  }
}

// --- simulation banner and view services ---------------------------------------------------------

void T_VIEW_vDrawSimMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow) {
  BOOLEAN bDemoMessages = FALSE;
  H_DATABASE_bFetchBoolean(DBID_CDSM, &bDemoMessages, nullptr, nullptr);
  if (bDemoMessages == TRUE || !s_bDisplaySimMessage) return;
  const LAYER_ITEM* pView = s_pFindShownView(pWindow->currentLayer);
  if (pView == nullptr) return;
  LANGUAGE_TEXT pText = nullptr;
  if (s_state == STATE_SIMULATION) pText = pView->pSimString;
  if (s_state == STATE_POINT_OF_SALE) pText = pView->pPOSString;
  if (pText == nullptr) return;
  U_DIALOG_vDrawDialogGenericNotification(pBitmap, const_cast<char*>(pText[nCurrentLanguage()]));
}

BOOLEAN T_VIEW_bRequestSnapshotImage(BITMAP** pBitmap, char* sName, SEMA sema) {
  if (pBitmap == nullptr || sName == nullptr) return FALSE;
  // A cut name would load another picture: refuse what does not fit.
  const size_t nLength = strnlen(sName, kFileNameBytes);
  const char* pDot = static_cast<const char*>(std::memchr(sName, '.', nLength));
  const size_t nStem = pDot != nullptr ? static_cast<size_t>(pDot - sName) : nLength;
  if (nLength >= kFileNameBytes || nStem + kImageExtensionBytes >= kFileNameBytes) return FALSE;

  const bool bTaken = *pBitmap == nullptr;
  if (bTaken) {
    U32* pu32Buffer = H_DISPLAY_pu32GetDisplayBuffer();
    if (pu32Buffer == nullptr) return FALSE;
    BITMAP* pNew = G_BUFFERS_pCreateFullScreenBitmapHeader();
    pNew->pBuffer = pu32Buffer;
    *pBitmap = pNew;
  }
  const POINT origin{0, 0};
  G_BOX_vDrawFilled(*pBitmap, s_color(kSlotBackground), &origin, static_cast<U32>((*pBitmap)->pixels_wide),
                    static_cast<U32>((*pBitmap)->pixels_high));

  char acName[kFileNameBytes];
  std::memcpy(acName, sName, nStem);
  acName[nStem] = '\0';
  U_FILE_vAddExtension(acName, "PNG");

  // Nothing will come back for a request that is not sent: the caller must
  // not wait, and a buffer taken here goes back.
  auto vGiveUp = [&]() {
    if (bTaken) {
      H_DISPLAY_vFreeDisplayBuffer((*pBitmap)->pBuffer);
      G_BUFFERS_vFreeFullScreenBitmapHeader(*pBitmap);
      *pBitmap = nullptr;
    }
    return FALSE;
  };
  MBOX mailbox = 0;
  if (!s_bFetchMailbox(DBID_TMMC, &mailbox)) return vGiveUp();
  auto* pMsg = static_cast<MSG_LOAD_BITMAP*>(H_MEMORY_pvMalloc(sizeof(MSG_LOAD_BITMAP)));
  std::memset(static_cast<void*>(pMsg), 0, sizeof(*pMsg));
  pMsg->Header.Cmd = CMD_ID_LOAD_BMP;
  pMsg->pBitmap = *pBitmap;
  pMsg->pFileName = U_UTILS_strdup(acName);
  pMsg->u32RequestID = std::atomic_ref<U32>(s_u32LatestRequestID).fetch_add(1) + 1;
  pMsg->pu32LatestRequestID = &s_u32LatestRequestID;
  if (L_MBOX_Send(mailbox, &pMsg->Header.msghdr, NORMAL_PRIORITY, sema) != lsSUCCESS) {
    H_MEMORY_vFree(pMsg->pFileName);
    H_MEMORY_vFree(pMsg);
    return vGiveUp();
  }
  return TRUE;
}

LAYER_ID T_VIEW_GetSelectableView(char* selectableView) {
  L_MUTEX_Guard guard(RES_VIEW_LIST);
  if (!s_bSelectableViewsListed.exchange(true)) {
    for (const LAYER_ITEM* p = s_playerHeadPointer; p != nullptr; p = p->next) {
      if (p->fcidDisplay == 0) continue;
      if (p->pString != nullptr) {
        log_me("[%d]%s: layer %d is %s", __LINE__, __func__, static_cast<int>(p->layer), p->pString[0]);
      } else {
        log_me("[%d]%s: layer %d has no name", __LINE__, __func__, static_cast<int>(p->layer));
      }
    }
  }
  const unsigned nLanguage = nCurrentLanguage();
  for (const LAYER_ITEM* p = s_playerHeadPointer; p != nullptr; p = p->next) {
    if (p->fcidDisplay == 0) continue;
    if (p->pString == nullptr) {
      log_me("[%d]%s: layer %d has no name", __LINE__, __func__, static_cast<int>(p->layer));
      continue;
    }
    char acName[kViewNameBytes];
    const char* zName = p->pString[nLanguage] != nullptr ? p->pString[nLanguage] : "";
    const size_t nName = strnlen(zName, kViewNameBytes - 1);
    std::memcpy(acName, zName, nName);
    acName[nName] = '\0';
    for (size_t i = 0; i < nName; ++i) {
      acName[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(acName[i])));
    }
    if (selectableView != nullptr && std::strcmp(acName, selectableView) == 0) {
      H_DATABASE_bUpdateValueU32(p->fcidDisplay, TRUE, P_NORMAL);
      return p->layer;
    }
  }
  return UNKNOWN_VIEW;
}
