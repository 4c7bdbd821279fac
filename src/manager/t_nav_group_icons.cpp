// The waypoint icon categories: their names and icon lists in the order of
// display, for the information pane, the edit windows' icon pickers and the
// search by icon.
#include <algorithm>
#include <iterator>

#include "lang/lang.h"
#include "manager/t_nav_group.h"

// Category names indexed by category number, in the same order as kLists below, so a name and its
// icon list share one index.
const char* const* const s_StringListIconCategory[ICONCATEGORY_COUNT] = {
    Icon_Category_All,        Icon_Category_Environment, Icon_Category_Fish,
    Icon_Category_Recreation, Icon_Category_Navigation,  Icon_Category_Supplies,
    Icon_Category_Alerts,     Icon_Category_Geometry,    Icon_Category_Ice_Fishing,
};

// clang-format off
// Every icon in value order, except that the position-hold mark (71) is not
// offered: its place shows the plain waypoint.
const U16 ICONCATEGORY_DEFAULT_ARRAY[83] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
    20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
    40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
    60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 0, 72, 73, 74, 75, 76, 77, 78, 79,
    80, 81, 82};
const U16 ICONCATEGORY_ENVIRONMENT_ARRAY[16] = {4, 27, 12, 13, 64, 39, 57, 41, 62, 11, 44, 61, 68, 45, 50, 43};
const U16 ICONCATEGORY_FISH_ARRAY[9] = {3, 32, 53, 67, 63, 56, 60, 49, 48};
const U16 ICONCATEGORY_RECREATION_ARRAY[7] = {8, 15, 55, 33, 69, 65, 54};
const U16 ICONCATEGORY_NAVIGATION_ARRAY[17] = {6, 7, 20, 70, 5, 1, 17, 18, 19, 36, 35, 38, 47, 34, 29, 28, 0};
const U16 ICONCATEGORY_SUPPLIES_ARRAY[5] = {16, 10, 14, 25, 26};
const U16 ICONCATEGORY_ALERTS_ARRAY[6] = {9, 11, 51, 52, 30, 58};
const U16 ICONCATEGORY_GEOMETRY_ARRAY[7] = {0, 21, 2, 40, 22, 23, 24};
const U16 ICONCATEGORY_ICE_ARRAY[16] = {82, 31, 37, 46, 66, 81, 80, 78, 79, 42, 75, 76, 74, 73, 72, 77};
// Not part of kLists, so neither function below returns or searches this list.
const U16 ICONCATEGORY_MOB_ARRAY[1] = {MOB_ICON};
// clang-format on

namespace {
// An icon array paired with its length, so a lookup can hand out any category without knowing each
// array's size.
struct CATEGORY_LIST {
  const U16* p;
  U32 n;
};
// Indexed by category number. std::size takes each count from its own array, so a count stays
// right when a list grows or shrinks.
constexpr CATEGORY_LIST kLists[ICONCATEGORY_COUNT] = {
    {ICONCATEGORY_DEFAULT_ARRAY, std::size(ICONCATEGORY_DEFAULT_ARRAY)},
    {ICONCATEGORY_ENVIRONMENT_ARRAY, std::size(ICONCATEGORY_ENVIRONMENT_ARRAY)},
    {ICONCATEGORY_FISH_ARRAY, std::size(ICONCATEGORY_FISH_ARRAY)},
    {ICONCATEGORY_RECREATION_ARRAY, std::size(ICONCATEGORY_RECREATION_ARRAY)},
    {ICONCATEGORY_NAVIGATION_ARRAY, std::size(ICONCATEGORY_NAVIGATION_ARRAY)},
    {ICONCATEGORY_SUPPLIES_ARRAY, std::size(ICONCATEGORY_SUPPLIES_ARRAY)},
    {ICONCATEGORY_ALERTS_ARRAY, std::size(ICONCATEGORY_ALERTS_ARRAY)},
    {ICONCATEGORY_GEOMETRY_ARRAY, std::size(ICONCATEGORY_GEOMETRY_ARRAY)},
    {ICONCATEGORY_ICE_ARRAY, std::size(ICONCATEGORY_ICE_ARRAY)},
};
}  // namespace

// Returns the category's icon list and, when pu32Count is given, writes its length. A category at
// or beyond ICONCATEGORY_COUNT falls back to the all-icons list of 83 entries instead of reading
// past kLists.
const U16* T_NAV_GROUP_pIconCategoryList(U32 u32Category, U32* pu32Count) {
  const CATEGORY_LIST& l = kLists[u32Category < ICONCATEGORY_COUNT ? u32Category : ICONCATEGORY_ALL];
  if (pu32Count != nullptr) *pu32Count = l.n;
  return l.p;
}

// Returns the first specific category that holds the icon, skipping the all-icons list because it
// would match almost any icon. Icon 11 is in both the environment and alert lists, so the earlier
// environment category wins. Icon 71 is in no specific list, so it gives ICONCATEGORY_ALL.
U32 T_NAV_GROUP_u32IconCategoryOf(U8 u8Icon) {
  for (U32 k = ICONCATEGORY_ENVIRONMENT; k < ICONCATEGORY_COUNT; ++k) {
    if (std::find(kLists[k].p, kLists[k].p + kLists[k].n, U16{u8Icon}) != kLists[k].p + kLists[k].n) return k;
  }
  return ICONCATEGORY_ALL;
}
