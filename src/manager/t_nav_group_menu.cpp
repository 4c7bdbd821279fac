// The manager's action menus: the menu trees of every item kind and of the
// general options, the menu window that hangs beside the highlighted row,
// its drawing and its keys, and how a chosen item runs its action.
//
// The trees are fixed: only the items' status words change, and the link
// from the multi-select "Open" to its second item, set each time that menu
// opens. Keys and actions run in the navigation task under RES_NAV_DATA,
// the drawing in the view task under the same lock.
#include <algorithm>
#include <iterator>

#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "lang/lang.h"
#include "manager/t_nav_group_priv.h"
#include "navdata/t_nav_group_data.h"

namespace nav_group {
namespace {

// --- constants ------------------------------------------------------------------------------

constexpr S32 kRow = 39;
// Inner width for any menu whose measured width is at most kWidthLimit; wider menus get their
// measured width plus 30. A measured 150 gives inner 208 and outer 210, while a measured 200 gives
// inner 230.
constexpr S32 kNarrowInner = 208;
constexpr S32 kWidthLimit = 177;
// The rightmost pixel column a menu's outer frame may reach; the menu is shifted left to end here.
constexpr S32 kRightEdge = 799;
// The y of the options menu's top edge. Y grows upward in this drawing, as the clamp against
// pixels_high shows.
constexpr S32 kOptionsY = 385;

// Slots in gCOLOR_pcolColorTable, read through c() below.
constexpr U32 kOutline = 32;
constexpr U32 kText = 35;
constexpr U32 kLight = 236;
constexpr U32 kFill = 237;
constexpr U32 kLast = 239;
constexpr U32 kFrame = 241;

// Actions without an argument, called as menu actions.
template <void (*F)(void)>
void act(U32) {
  // Wraps an action that takes no argument so it fits the U32-taking p2Function slot; the argument
  // is dropped. Each act<F> is a function distinct from F, so s_apCollectAfter must list whichever
  // form a tree stores.
  F();
}

// --- the trees -----------------------------------------------------------------------------

#define ITEM(name, fn) \
  { GROUP_MGR_MENU_ITEM_STATE_IDLE, name, nullptr, nullptr, fn, nullptr, nullptr }

// Sub-menus.
GROUP_MGR_MENU_ITEM s_aWaypointDelete[] = {
    ITEM(Menu_Selected, act<T_NAV_GROUP_vDeleteWaypointEX>),
    ITEM(Menu_All_Instances, act<T_NAV_GROUP_vDeleteAllInstancesWaypoint>),
};
// Same items as s_aWaypointDelete, but a separate array because vLink writes each item's parent
// and chain, and this copy hangs under a different item.
GROUP_MGR_MENU_ITEM s_aRouteWaypointDelete[] = {
    ITEM(Menu_Selected, act<T_NAV_GROUP_vDeleteWaypointEX>),
    ITEM(Menu_All_Instances, act<T_NAV_GROUP_vDeleteAllInstancesWaypoint>),
};
GROUP_MGR_MENU_ITEM s_aRouteTravel[] = {
    ITEM(Menu_Forward, act<T_NAV_GROUP_vTravelRouteForward>),
    ITEM(Reverse, act<T_NAV_GROUP_vTravelRouteReverse>),
};
GROUP_MGR_MENU_ITEM s_aRouteDelete[] = {
    ITEM(Menu_Selected, act<T_NAV_GROUP_vDeleteRouteEX>),
    ITEM(Menu_All_Instances, act<T_NAV_GROUP_vDeleteAllInstancesRoute>),
};
GROUP_MGR_MENU_ITEM s_aTrackDelete[] = {
    ITEM(Menu_Selected, act<T_NAV_GROUP_vDeleteTrackEX>),
    ITEM(Menu_All_Instances, act<T_NAV_GROUP_vDeleteAllInstancesTrack>),
};
GROUP_MGR_MENU_ITEM s_aOptionsNew[] = {
    ITEM(Menu_New_Group, T_NAV_GROUP_vNewGroup),
    ITEM(Menu_New_Waypoint, T_NAV_GROUP_vNewWaypoint),
    ITEM(New_Route, T_NAV_GROUP_vNewRoute),
};
// "Share" and "Lock" stay in the level but its chain passes them by.
GROUP_MGR_MENU_ITEM s_aOptionsSelectMultiple[] = {
    ITEM(Delete, T_NAV_GROUP_vSelectMultipleAndDelete),
    ITEM(Export, T_NAV_GROUP_vSelectMultipleAndExport),
    ITEM(Duplicate, T_NAV_GROUP_vSelectMultipleAndDuplicate),
    ITEM(Move, T_NAV_GROUP_vSelectMultipleAndMove),
    ITEM(Share, T_NAV_GROUP_vSelectMultipleAndShare),
    ITEM(Lock, T_NAV_GROUP_vSelectMultipleAndLock),
    ITEM(Show, T_NAV_GROUP_vSelectMultipleAndShow),
    ITEM(Hide, T_NAV_GROUP_vSelectMultipleAndHide),
    ITEM(Set_Waypoint_Icon, T_NAV_GROUP_vSelectMultipleAndSetWaypointIcon),
};
GROUP_MGR_MENU_ITEM s_aOptionsSearchBy[] = {
    ITEM(Name, T_NAV_GROUP_vSearchByName),
    ITEM(Distance, T_NAV_GROUP_vSearchByDistance),
    ITEM(Date, T_NAV_GROUP_vSearchByDate),
    ITEM(Icon, T_NAV_GROUP_vSearchByIcon),
    ITEM(Icon_Category, T_NAV_GROUP_vSearchByIconCategory),
};
GROUP_MGR_MENU_ITEM s_aOptionsSelectAll[] = {
    ITEM(Delete, T_NAV_GROUP_vSelectAllAndDelete), ITEM(Export, T_NAV_GROUP_vSelectAllAndExport),
    ITEM(Share, T_NAV_GROUP_vSelectAllAndShare),   ITEM(Lock, T_NAV_GROUP_vSelectAllAndLock),
    ITEM(Show, T_NAV_GROUP_vSelectAllAndShow),     ITEM(Hide, T_NAV_GROUP_vSelectAllAndHide),
};

// Top levels.
GROUP_MGR_MENU_ITEM s_aGroupMenu[] = {
    ITEM(Menu_Open, T_NAV_GROUP_vOpenDirectory), ITEM(Menu_Add_Remove, T_NAV_GROUP_vAddRemoveGroup),
    ITEM(Item_Edit, T_NAV_GROUP_vEditGroup),     ITEM(Delete, act<T_NAV_GROUP_vDeleteGroupEX>),
    ITEM(Move, act<T_NAV_GROUP_vMoveGroup>),
};
// The waypoint menu; inside a route the same items follow "Reorder".
#define WAYPOINT_ITEMS()                                                                                     \
  ITEM(Item_Edit, T_NAV_GROUP_vEditWaypoint), ITEM(Delete, nullptr),                                         \
      ITEM(Duplicate, act<T_NAV_GROUP_vCopyHighlightedItem>),                                                \
      ITEM(Menu_Save_As, T_NAV_GROUP_vSaveAsWaypoint), ITEM(Move, act<T_NAV_GROUP_vCutHighlightedItem>),     \
      ITEM(Menu_Cursor_To, act<T_NAV_GROUP_vWaypointCursorTo>), ITEM(GoTo_, act<T_NAV_GROUP_vWaypointGoTo>), \
      ITEM(Item_Target, act<T_NAV_GROUP_vWaypointTarget>), ITEM(Item_Grid, act<T_NAV_GROUP_vWaypointGrid>)
// "Delete" at index 1 has no action, so pressing east opens s_aWaypointDelete, which bLinkTrees
// hangs there.
GROUP_MGR_MENU_ITEM s_aWaypointMenu[] = {WAYPOINT_ITEMS()};
// Putting "Reorder" first moves "Delete" to index 2, which is why bLinkTrees hangs
// s_aRouteWaypointDelete on element 2.
GROUP_MGR_MENU_ITEM s_aRouteWaypointMenu[] = {ITEM(Menu_Reorder, T_NAV_GROUP_vRouteEditReorder),
                                              WAYPOINT_ITEMS()};
#undef WAYPOINT_ITEMS
// "Travel" (1) and "Delete" (4) have no action; they open the sub-menus that bLinkTrees hangs on
// those indexes.
GROUP_MGR_MENU_ITEM s_aRouteMenu[] = {
    ITEM(Menu_Open, T_NAV_GROUP_vOpenDirectory),
    ITEM(Menu_Travel, nullptr),
    ITEM(Menu_Add_Remove, T_NAV_GROUP_vAddRemoveRoute),
    ITEM(Item_Edit, T_NAV_GROUP_vEditRoute),
    ITEM(Delete, nullptr),
    ITEM(Duplicate, act<T_NAV_GROUP_vDupicateRoute>),
    ITEM(Menu_Save_As, T_NAV_GROUP_vSaveAsRoute),
    ITEM(Move, act<T_NAV_GROUP_vMoveRoute>),
    ITEM(Menu_Info, T_NAV_GROUP_vRouteInfo),
};
GROUP_MGR_MENU_ITEM s_aTrackMenu[] = {
    ITEM(Item_Edit, T_NAV_GROUP_vEditTrack),          ITEM(Delete, nullptr),
    ITEM(Duplicate, act<T_NAV_GROUP_vDupicateTrack>), ITEM(Menu_Save_As, T_NAV_GROUP_vSaveAsTrack),
    ITEM(Move, act<T_NAV_GROUP_vMoveTrack>),
};
GROUP_MGR_MENU_ITEM s_aRouteEditMenu[] = {
    ITEM(Menu_Reorder, T_NAV_GROUP_vRouteEditReorder),
    ITEM(Delete, T_NAV_GROUP_vRouteEditDelete),
};
GROUP_MGR_MENU_ITEM s_aSearchMenu[] = {
    ITEM(Menu_Jump_To, T_NAV_GROUP_vSearchJumpTo),
    ITEM(Delete, act<T_NAV_GROUP_vSearchDeleteEX>),
};
// Items 0 to 3 have no action and open the New, Select Multiple, Search By and Select All
// sub-menus.
GROUP_MGR_MENU_ITEM s_aOptionsMenu[] = {
    ITEM(Menu_New, nullptr),
    ITEM(Menu_Select_Multiple, nullptr),
    ITEM(Menu_Search_By, nullptr),
    ITEM(Menu_Select_All, nullptr),
    ITEM(Menu_Set_As_Default, act<T_NAV_GROUP_vSetAsDefaultGroup>),
};
// The multi-select menu: "Open" and its second item linked as it opens.
GROUP_MGR_MENU_ITEM s_MultiOpen = ITEM(Menu_Open, T_NAV_GROUP_vOpenDirectory);
// Only one of Select and Deselect is used at a time, as the second item after "Open".
GROUP_MGR_MENU_ITEM s_MultiSelect = ITEM(Menu_Select, T_NAV_GROUP_vSelectItem);
GROUP_MGR_MENU_ITEM s_MultiDeselect = ITEM(Menu_Deselect, T_NAV_GROUP_vSelectItem);

#undef ITEM

// Links a level: its order, its parent and the parent's sub-menu.
template <size_t N>
void vLink(GROUP_MGR_MENU_ITEM (&a)[N], GROUP_MGR_MENU_ITEM* pParent) {
  // Gives each element its parent and its neighbours. The first element's last and the final
  // element's next are null, so the chain ends in both directions.
  for (size_t i = 0; i < N; ++i) {
    a[i].parent = pParent;
    a[i].last = i > 0 ? &a[i - 1] : nullptr;
    a[i].next = i + 1 < N ? &a[i + 1] : nullptr;
  }
  // Sub-menus are reached through the parent's first_child, both by east and by drawing.
  if (pParent != nullptr) pParent->first_child = &a[0];
}

// Passes an item by in its level's chain.
void vPassBy(GROUP_MGR_MENU_ITEM* pFrom, GROUP_MGR_MENU_ITEM* pTo) {
  // Items between pFrom and pTo stay in the array with their own links, but they are skipped by
  // key moves and drawing, which follow next and last.
  pFrom->next = pTo;
  pTo->last = pFrom;
}

// Runs once at static initialisation. The indexes here must match the array layouts above, so
// moving an item in a tree means changing its index here too.
bool bLinkTrees() {
  vLink(s_aGroupMenu, nullptr);
  vLink(s_aWaypointMenu, nullptr);
  vLink(s_aWaypointDelete, &s_aWaypointMenu[1]);
  vLink(s_aRouteWaypointMenu, nullptr);
  vLink(s_aRouteWaypointDelete, &s_aRouteWaypointMenu[2]);
  vLink(s_aRouteMenu, nullptr);
  vLink(s_aRouteTravel, &s_aRouteMenu[1]);
  vLink(s_aRouteDelete, &s_aRouteMenu[4]);
  vLink(s_aTrackMenu, nullptr);
  vLink(s_aTrackDelete, &s_aTrackMenu[1]);
  vLink(s_aRouteEditMenu, nullptr);
  vLink(s_aSearchMenu, nullptr);
  vLink(s_aOptionsMenu, nullptr);
  vLink(s_aOptionsNew, &s_aOptionsMenu[0]);
  vLink(s_aOptionsSelectMultiple, &s_aOptionsMenu[1]);
  // Move (3) leads straight to Show (6), leaving Share and Lock out of the chain.
  vPassBy(&s_aOptionsSelectMultiple[3], &s_aOptionsSelectMultiple[6]);
  vLink(s_aOptionsSearchBy, &s_aOptionsMenu[2]);
  vLink(s_aOptionsSelectAll, &s_aOptionsMenu[3]);
  // Export (1) leads straight to Show (4), leaving Share and Lock out of the chain.
  vPassBy(&s_aOptionsSelectAll[1], &s_aOptionsSelectAll[4]);
  return true;
}
// The initialiser is what runs bLinkTrees before any menu can open; the bool only holds the call.
const bool s_bTreesLinked = bLinkTrees();

// --- the windows ----------------------------------------------------------------------------

POPUP_MENU_INDOW s_ItemMenuWindow{};
// The options menu has its own window; the item, route-edit, search and multi-select menus all
// share s_ItemMenuWindow.
POPUP_MENU_INDOW s_OptionsMenuWindow{};

// The actions after which the tree is collected from the root.
const void* const s_apCollectAfter[] = {
    reinterpret_cast<const void*>(T_NAV_GROUP_vDeleteSelectedItems),
    reinterpret_cast<const void*>(act<T_NAV_GROUP_vDeleteSelectedItems>),
    reinterpret_cast<const void*>(T_NAV_GROUP_vShareSelectedItems),
    reinterpret_cast<const void*>(T_NAV_GROUP_vNoShareSelectedItems),
    reinterpret_cast<const void*>(T_NAV_GROUP_vHideSelectedItems),
    reinterpret_cast<const void*>(T_NAV_GROUP_vShowSelectedItems),
    reinterpret_cast<const void*>(T_NAV_GROUP_vSelectAllAndShare),
    reinterpret_cast<const void*>(T_NAV_GROUP_vSelectAllAndLock),
    reinterpret_cast<const void*>(T_NAV_GROUP_vSelectAllAndShow),
    reinterpret_cast<const void*>(T_NAV_GROUP_vSelectAllAndHide),
    reinterpret_cast<const void*>(T_NAV_GROUP_vRouteEditDelete),
    reinterpret_cast<const void*>(T_NAV_GROUP_vDeleteAllInstancesTrack),
    reinterpret_cast<const void*>(act<T_NAV_GROUP_vDeleteAllInstancesTrack>),
};

// --- keys -----------------------------------------------------------------------------------

using ITEM_PTR = GROUP_MGR_MENU_ITEM*;

// The highlighted item: down through expanded items, along idle ones.
ITEM_PTR pCurrent(ITEM_PTR pMenu) {
  // Starts at a level's first item. It moves along next past idle items, descends into the
  // first_child of an expanded item and stops at the highlighted one. The cap of 1000 steps keeps
  // a looped chain from hanging. A result of null means nothing is highlighted.
  U32 u32Steps = 0;
  for (ITEM_PTR p = pMenu; p != nullptr && ++u32Steps < 1000;) {
    switch (p->status) {
      case GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED:
        return p;
      case GROUP_MGR_MENU_ITEM_STATE_EXPANDED:
        p = p->first_child;
        break;
      default:
        p = p->next;
        break;
    }
  }
  return nullptr;
}

// Resets one chain only; sub-levels keep their status until they are expanded again, which idles
// them.
void vIdleLevel(ITEM_PTR pFirst) {
  for (ITEM_PTR p = pFirst; p != nullptr; p = p->next) p->status = GROUP_MGR_MENU_ITEM_STATE_IDLE;
}

void vCloseMenu(POPUP_MENU_INDOW* pWin) {
  vIdleLevel(pWin->pMenu);
  // The parent's destroy hook, if set, runs under a Hold.
  if (pWin->parent.pDestoryFunc != nullptr) {
    Hold hold;
    pWin->parent.pDestoryFunc(&pWin->parent);
  }
  pWin->parent.bActive = FALSE;
  vGoodClick();
}

// Both walks stop after 1000 steps, so a looped chain returns instead of spinning.
ITEM_PTR pFirstOfLevel(ITEM_PTR p) {
  U32 u32Steps = 0;
  while (p->last != nullptr && ++u32Steps < 1000) p = p->last;
  return p;
}
ITEM_PTR pLastOfLevel(ITEM_PTR p) {
  U32 u32Steps = 0;
  while (p->next != nullptr && ++u32Steps < 1000) p = p->next;
  return p;
}

// Moves the highlight one item and wraps at the ends. With three items, south from the third goes
// to the first. In a one-item level the target is the item itself, which gives a bad click and no
// change.
void vMove(ITEM_PTR p, bool bUp) {
  ITEM_PTR pTo = bUp ? p->last : p->next;
  if (pTo == nullptr) pTo = bUp ? pLastOfLevel(p) : pFirstOfLevel(p);
  if (pTo == p) {
    vBadClick();
    return;
  }
  p->status = GROUP_MGR_MENU_ITEM_STATE_IDLE;
  pTo->status = GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED;
  vGoodClick();
}

// --- drawing --------------------------------------------------------------------------------

bool bWide() { return U_WSTRING_bIsUnicodeLanguage() != FALSE; }
// Unicode languages draw with the arialuni fonts, and the others with myriad pro.
const FONT_DEF* pFont17() { return bWide() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr; }
const FONT_DEF* pFont21() {
  return bWide() ? arialuni_size21_font_def_ptr : myriad_pro_bold_size21_font_def_ptr;
}
COLOR c(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }
// Pixel width of z in the 17-point font of the current language.
S32 textWidth(const char* z) {
  return static_cast<S32>(G_STRING_u32GetWidth(pFont17(), reinterpret_cast<const U8*>(z)));
}
void line(BITMAP* p, U32 u32Slot, S32 x0, S32 y0, S32 x1, S32 y1) {
  const POINT a{x0, y0}, b{x1, y1};
  G_LINE_vDraw(p, c(u32Slot), &a, &b);
}

}  // namespace

// Matches by function address, which is why both F and act<F> are listed for actions stored in
// either form.
bool bCollectsAfter(const void* pfn) {
  return std::find(std::begin(s_apCollectAfter), std::end(s_apCollectAfter), pfn) !=
         std::end(s_apCollectAfter);
}

}  // namespace nav_group

using namespace nav_group;

// --- opening ------------------------------------------------------------------------------------

void T_NAV_GROUP_vGeneralInitPopupMenu(POPUP_MENU_INDOW* pWin, GROUP_MGR_MENU_ITEM* pMenu, POINT ptAnchor,
                                       BOOLEAN bVeticalCentered) {
  Hold hold;
  // Resetting the whole popup window clears the hooks from an earlier use, including the destroy
  // hook, before the new ones are set.
  pWin->parent = POPUP_WINDOW{};
  pWin->parent.bActive = TRUE;
  pWin->parent.ptAnchor = ptAnchor;
  pWin->parent.pDrawFunc = T_NAV_GROUP_vMenuWindowDraw;
  pWin->parent.pKeyHandleFunc = T_NAV_GROUP_bMenuWindowHandleKeys;
  pWin->pMenu = pMenu;
  pWin->bVeticalCentered = bVeticalCentered;
  pWin->pData = nullptr;
  // Each opening starts at the top: the first level is idled and its first item highlighted.
  if (pMenu != nullptr) {
    vIdleLevel(pMenu);
    pMenu->status = GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED;
  }
  // Makes this the single current popup, so its draw and key hooks are the ones called.
  s_pPopupWindow = &pWin->parent;
  vGoodClick();
}

void T_NAV_GROUP_vOpenItemMenu(U16 u16Item, bool bInRoute) {
  GROUP_MGR_MENU_ITEM* pMenu = nullptr;
  // An item of an unknown kind gives a bad click and opens nothing.
  switch (eKind(u16Item)) {
    case NAV_ID_GROUP:
      pMenu = s_aGroupMenu;
      break;
    case NAV_ID_WAYPOINT:
      pMenu = bInRoute ? s_aRouteWaypointMenu : s_aWaypointMenu;
      break;
    case NAV_ID_ROUTE:
      pMenu = s_aRouteMenu;
      break;
    case NAV_ID_TRACK:
      pMenu = s_aTrackMenu;
      break;
    default:
      vBadClick();
      return;
  }
  T_NAV_GROUP_vGeneralInitPopupMenu(&s_ItemMenuWindow, pMenu, s_PtItemListRightClickMenu, TRUE);
}

void T_NAV_GROUP_vOpenOptionsMenu(void) {
  // Sits 3 pixels left of the right-click point, at a fixed height.
  const POINT pt{s_PtItemListRightClickMenu.x - 3, kOptionsY};
  T_NAV_GROUP_vGeneralInitPopupMenu(&s_OptionsMenuWindow, s_aOptionsMenu, pt, FALSE);
}

void T_NAV_GROUP_vOpenRouteEditMenu(U16) {
  T_NAV_GROUP_vGeneralInitPopupMenu(&s_ItemMenuWindow, s_aRouteEditMenu, s_PtItemListRightClickMenu, TRUE);
}

void T_NAV_GROUP_vOpenSearchResultMenu(U16) {
  T_NAV_GROUP_vGeneralInitPopupMenu(&s_ItemMenuWindow, s_aSearchMenu, s_PtItemListRightClickMenu, TRUE);
}

void T_NAV_GROUP_vOpenMultiSelectMenu(U16, bool bOpen, bool bSelect, bool bDeselect) {
  Hold hold;
  // Select takes precedence over Deselect when both are asked for.
  GROUP_MGR_MENU_ITEM* pSecond = bSelect ? &s_MultiSelect : bDeselect ? &s_MultiDeselect : nullptr;
  // These items are reused across openings, so every link is rewritten here to drop the chain of
  // the last opening. With bOpen false and bSelect true, "Select" stands alone with no neighbours.
  s_MultiOpen.next = bOpen ? pSecond : nullptr;
  s_MultiOpen.last = nullptr;
  if (pSecond != nullptr) {
    pSecond->last = bOpen ? &s_MultiOpen : nullptr;
    pSecond->next = nullptr;
  }
  GROUP_MGR_MENU_ITEM* pFirst = bOpen ? &s_MultiOpen : pSecond;
  // Neither "Open" nor a second item gives no menu at all, only a bad click.
  if (pFirst == nullptr) {
    vBadClick();
    return;
  }
  T_NAV_GROUP_vGeneralInitPopupMenu(&s_ItemMenuWindow, pFirst, s_PtItemListRightClickMenu, TRUE);
}

// --- keys -----------------------------------------------------------------------------------------

BOOLEAN T_NAV_GROUP_bMenuWindowHandleKeys(POPUP_WINDOW* pWin, MSG_KEY_CHANGE* pMsg) {
  // Null input is left unhandled. A key release is consumed so that only presses act.
  if (pWin == nullptr || pMsg == nullptr) return FALSE;
  if (pMsg->state == KEY_UP) return TRUE;
  Hold hold;
  auto* pMenuWin = reinterpret_cast<POPUP_MENU_INDOW*>(pWin);
  ITEM_PTR p = pMenuWin->pMenu != nullptr ? pCurrent(pMenuWin->pMenu) : nullptr;
  // With no highlighted item the key is left to other handlers.
  if (p == nullptr) return FALSE;
  if (pMsg->key == KEY_EXIT) {
    vCloseMenu(pMenuWin);
    return TRUE;
  }
  // Every other key is consumed with a bad click.
  if (pMsg->key != KEY_CURSOR) {
    vBadClick();
    return TRUE;
  }
  switch (pMsg->cursor) {
    case CURSOR_NORTH:
      vMove(p, true);
      break;
    case CURSOR_SOUTH:
      vMove(p, false);
      break;
    case CURSOR_EAST:
      // Descends one level: the item is marked expanded and its sub-level's first item
      // highlighted.
      if (p->first_child != nullptr) {
        p->status = GROUP_MGR_MENU_ITEM_STATE_EXPANDED;
        vIdleLevel(p->first_child);
        p->first_child->status = GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED;
        vGoodClick();
      } else {
        // The action is read before closing, and closing comes first. An action that opens a
        // window again, even s_ItemMenuWindow, is therefore not deactivated by this close.
        void (*pfn)(U32) = p->p2Function;
        vCloseMenu(pMenuWin);
        if (pfn != nullptr) {
          pfn(0);
          // Listed actions are followed by a garbage-collection scan from the root group.
          if (bCollectsAfter(reinterpret_cast<const void*>(pfn))) {
            T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(T_NAV_GROUP_DATA_nGetRootGroup());
          }
        }
      }
      break;
    case CURSOR_WEST:
      // Going back overwrites the parent's expanded status with highlighted. West on the top level
      // closes the menu.
      if (p->parent != nullptr) {
        p->status = GROUP_MGR_MENU_ITEM_STATE_IDLE;
        p->parent->status = GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED;
        vGoodClick();
      } else {
        vCloseMenu(pMenuWin);
      }
      break;
    default:
      vBadClick();
      break;
  }
  return TRUE;
}

// --- drawing -------------------------------------------------------------------------------------

void T_NAV_GROUP_vMenuWindowDraw(POPUP_WINDOW* pWin, BITMAP* pBitmap) {
  if (pWin == nullptr) return;
  auto* pMenuWin = reinterpret_cast<POPUP_MENU_INDOW*>(pWin);
  POINT pt = pWin->ptAnchor;
  // Draws the window's tree at its anchor; the anchor itself is left unchanged, since bMenuDraw
  // works on copies of x and y.
  T_NAV_GROUP_bMenuDraw(pBitmap, pMenuWin->pMenu, &pt);
}

BOOLEAN T_NAV_GROUP_bMenuDraw(BITMAP* pBitmap, GROUP_MGR_MENU_ITEM* pMenu, POINT* pptAnchor) {
  if (pMenu == nullptr || pBitmap == nullptr || pptAnchor == nullptr) return FALSE;
  // Width from the widest label; height from the items.
  S32 nItems = 0, wLabel = 0;
  // The loop both counts items and measures the widest label, capped at 64 items along the next
  // chain.
  for (ITEM_PTR p = pMenu; p != nullptr && nItems < 64; p = p->next, ++nItems) {
    wLabel = std::max(wLabel, textWidth(zText(p->strName)));
  }
  const char* zSpace = bWide() ? "\0 \0" : " ";
  // Widest label, plus a quarter of the 21-point core height, plus one space, plus 12. A 120-pixel
  // label with a core height of 20 and a 5-pixel space gives 142, under the limit, so inner is
  // 208.
  const S32 w = wLabel + static_cast<S32>(G_FONTS_u32GetCoreHeight(pFont21())) / 4 + textWidth(zSpace) + 12;
  const S32 inner = w <= kWidthLimit ? kNarrowInner : w + 30;
  const S32 outer = inner + 2;
  const S32 h = kRow * nItems;
  // The whole menu, frame included, is moved inside the screen: measured by
  // its inner width alone, a menu at the right edge lost its right frame
  // column, and a sub-menu hung beside a high row ran past the top.
  S32 x = pptAnchor->x, y = pptAnchor->y;
  const S32 yTop = pBitmap->pixels_high - 1;
  // Top clamp: the anchor is the menu's top edge and may not rise above the bitmap's last row.
  if (y > yTop) y = yTop;
  // Bottom clamp: a menu taller than its anchor is raised to sit on row 0. With 3 items (h = 117)
  // and y = 100, y becomes 119 and the frame spans 0 to 119.
  if (y < h + 2) y += h - y + 2;
  // With x = 700 and outer = 210 the last column would be 909, so x drops by 110 to 590 and the
  // frame ends at 799.
  if (x + outer - 1 > kRightEdge) x -= x + outer - 1 - kRightEdge;
  if (x < 0) x = 0;
  const POINT a{x, y - h - 2};
  G_BOX_vDraw(pBitmap, c(kOutline), &a, static_cast<U32>(outer), static_cast<U32>(h + 2));
  const POINT f{x + 1, y - h - 1};
  G_BOX_vDrawFilled(pBitmap, c(kFill), &f, static_cast<U32>(inner), static_cast<U32>(h));
  line(pBitmap, kLight, x + 1, y - 2, x + inner, y - 2);
  const S32 yText = bWide() ? 14 : 12;
  ITEM_PTR pExpanded = nullptr;
  S32 yExpanded = 0;
  S32 i = 0;
  // Rows run downward from y-1, kRow pixels each. With y = 385, row 0 spans 346 to 384 and row 1
  // spans 307 to 345.
  for (ITEM_PTR p = pMenu; p != nullptr && i < nItems; p = p->next, ++i) {
    const S32 yTop = y - 1 - kRow * i;
    const S32 yBottom = yTop - kRow;
    // Highlighted and expanded rows get a bold frame with a refilled centre. Idle rows are split
    // by a short light line, and the final row is closed by a full-width line.
    if (p->status != GROUP_MGR_MENU_ITEM_STATE_IDLE) {
      POINT b{x + 1, yBottom};
      T_NAV_GROUP_vDrawBoldBox(pBitmap, c(kFrame), &b, static_cast<U32>(inner), kRow, 3);
      const POINT fb{x + 4, yBottom + 3};
      G_BOX_vDrawFilled(pBitmap, c(kFill), &fb, static_cast<U32>(inner - 6), kRow - 6);
    } else if (p->next != nullptr && i + 1 < nItems) {
      line(pBitmap, kLight, x + 10, yBottom, x + inner - 10, yBottom);
    } else {
      line(pBitmap, kLast, x + 1, yBottom, x + inner, yBottom);
    }
    POINT t{x + 10, yBottom + yText};
    G_STRING_vPut(pBitmap, c(kText), &t, pFont17(), reinterpret_cast<const U8*>(zText(p->strName)));
    // Only the highlighted row shows the action arrow; an expanded row does not.
    if (p->status == GROUP_MGR_MENU_ITEM_STATE_HIGHLIGHTED) {
      POINT r{x + inner - 31, yBottom + 5};
      G_ICON_vPut(pBitmap, &CV_Tarsel_Action_Arrow, &r);
    }
    // Only the last expanded row is kept, and its sub-menu is drawn beside that row's top.
    if (p->status == GROUP_MGR_MENU_ITEM_STATE_EXPANDED) {
      pExpanded = p;
      yExpanded = yTop;
    }
  }
  if (pExpanded != nullptr && pExpanded->first_child != nullptr) {
    // The sub-menu goes one pixel right of this frame and passes through the same clamps,
    // recursing once per expanded level.
    POINT sub{x + outer + 1, yExpanded};
    T_NAV_GROUP_bMenuDraw(pBitmap, pExpanded->first_child, &sub);
  }
  return TRUE;
}
