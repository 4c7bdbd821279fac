// The stream of a selection: the selected items copied into a data space
// with a tree of their own, cut into segments like the whole store's
// stream, and received by an empty unit.
#include <set>

#include "nav/u_nav.h"
#include "navdata/t_nav_data.h"
#include "navdata/t_nav_data_select.h"
#include "navdata/t_nav_group_data_space.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr_space.h"
#include "sync_fixture.h"

namespace test_select {

namespace {

using TREE = std::set<std::string>;

class NavSelection : public NavSync {
 protected:
  // Frees the data buffer and clears the export selection before the base teardown, so no later
  // test starts with this test's selection or space still set.
  void TearDown() override {
    T_NAV_vFreeNavDataBuffer();
    T_NAV_GROUP_vSetExportSelectionForTest(nullptr, 0);
    NavSync::TearDown();
  }

  // The tree of the store (null) or of a space as paths of item contents.
  static std::string wpText(NAV_DATA_SPACE* p, U16 u16Slot) {
    // Only waypoint and man-overboard slots count; a null result or any other status prints
    // "missing", so a link to a freed slot shows in the tree instead of being skipped.
    const WAYPOINT* pWp = T_NAV_pGetWaypointEX(p, u16Slot);
    if (pWp == nullptr || (pWp->u8Status != T_NAV_SLOT_WAYPOINT && pWp->u8Status != T_NAV_SLOT_MOB))
      return "missing";
    // The name is cut with strnlen because sName need not end in a null; a waypoint "A" dated 100
    // prints "A@100".
    return std::string(pWp->sName, strnlen(pWp->sName, sizeof pWp->sName)) + "@" +
           std::to_string(pWp->u32DateTime);
  }
  // Adds one path per link of the group, recursing into subgroups; depth over 10 or more than 100
  // bodies is recorded as a fault, so a looping tree or chain ends the walk instead of hanging it.
  static void groupText(NAV_DATA_SPACE* p, U16 u16Group, U16 u16Root, const std::string& sPath, TREE& t,
                        int nDepth) {
    const GROUP_SLOT* pHeader = T_NAV_pGetGroupSlotEX(p, u16Group);
    if (pHeader == nullptr || nDepth > 10) {
      t.insert(sPath + " fault");
      return;
    }
    int nBodies = 0;
    for (U16 b = pHeader->sHeader.u16FirstBodyIndex; b != 0xFFFF;) {
      // 0xCFFF ends a subgroup's chain, but in the root it names the not-shared body, which the
      // walk then reads like any other body.
      if (b == 0xCFFF && u16Group != u16Root) break;
      const GROUP_SLOT* pBody = T_NAV_pGetGroupSlotEX(p, b);
      if (pBody == nullptr || pBody->sBody.u8Status != T_NAV_SLOT_GROUP_BODY || ++nBodies > 100) {
        t.insert(sPath + " chain fault");
        return;
      }
      for (U16 u : pBody->sBody.u16Item) {
        // The index is taken from the link; its meaning depends on the kind read on the next line.
        const S32 s32Index = T_NAV_GROUP_DATA_s32GetLinkIndex(u);
        switch (T_NAV_GROUP_DATA_eGetLinkKind(u)) {
          case NAV_ID_WAYPOINT:
            t.insert(sPath + "/" + wpText(p, static_cast<U16>(s32Index)));
            break;
          case NAV_ID_ROUTE: {
            const ROUTE* pRoute = T_NAV_pGetRouteEX(p, static_cast<U32>(s32Index));
            std::string s = sPath + "/route " + std::to_string(pRoute->u32DateTime) + ":";
            // At most 50 points are read, whatever nCount holds.
            for (U32 k = 0; k < std::min<U32>(pRoute->nCount, 50); ++k)
              s += " " + wpText(p, pRoute->anWaypoint[k]);
            t.insert(s);
            break;
          }
          case NAV_ID_GROUP: {
            // A subgroup is looked up by the whole link, not by the index taken above.
            const GROUP_SLOT* pSub = T_NAV_pGetGroupSlotEX(p, u);
            const std::string sGroup =
                sPath + "/" +
                (pSub == nullptr ? "missing"
                                 : std::string(pSub->sHeader.sName, strnlen(pSub->sHeader.sName, 12)));
            t.insert(sGroup);
            // The root is passed down unchanged so that nested groups still stop at 0xCFFF.
            groupText(p, u, u16Root, sGroup, t, nDepth + 1);
            break;
          }
          case NAV_ID_TRACK: {
            const TRACK_HEADER* pTrack = T_NAV_pGetTrackHeaderEX(p, static_cast<U32>(s32Index));
            t.insert(sPath + "/track " + std::string(pTrack->sName, strnlen(pTrack->sName, 20)) + " " +
                     std::to_string(pTrack->u16Count));
            break;
          }
          default:
            // 0xFFFF marks an empty item and adds nothing; any other unknown link is recorded.
            if (u != 0xFFFF) t.insert(sPath + "/bad link");
            break;
        }
      }
      b = pBody->sBody.u16NextIndex;
    }
  }
  static TREE tree(NAV_DATA_SPACE* p) {
    // A null space means the store, whose root comes from the fixture.
    const U16 u16Root = p == nullptr ? root() : T_NAV_vGetRootGroupIDEx(p);
    // A missing root yields a one-entry tree, so comparing it with the expected tree fails.
    if (u16Root == 0xFFFF) return TREE{"no root"};
    TREE t;
    groupText(p, u16Root, u16Root, "Home", t, 0);
    return t;
  }
};

}  // namespace

TEST_F(NavSelection, SelectedItemsTravelInTheirOwnTree) {
  start();
  // The store: root -> W, G (A, S (C)), route R over A and B, track T, and
  // items not selected (X and group "N").
  const U16 w = addWaypoint(50, false, "W");
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), w));
  const U16 g = newGroup(7, false, "G");
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), g));
  const U16 a = addWaypoint(100, false, "A");
  const U16 b = addWaypoint(101, false, "B");
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, a));
  const U16 s = newGroup(8, false, "S");
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(g, s));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(s, addWaypoint(102, false, "C")));
  const U16 r = addRoute(40, {a, b});
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), r));
  auto pTrack = NAV_pNewTrack();
  U_NAV_vAddTrackPoint(pTrack.get(), POINT{1, 2}, 0, FALSE);
  U_NAV_vAddTrackPoint(pTrack.get(), POINT{9, 2}, 0, FALSE);
  const U16 u16Track = T_NAV_nAddTrack(pTrack.get(), 77, "T", FALSE);
  // A track link is 0x8000 combined with this unit's id and the track index.
  const U16 t = static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16Track);
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), t));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), addWaypoint(60, false, "X")));
  ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), newGroup(9, false, "N")));

  // Only W, G, R and T are selected; A, S and C come along because G holds them, and B because the
  // route names it.
  const U16 aSelected[] = {w, g, r, t};
  T_NAV_GROUP_vSetExportSelectionForTest(aSelected, 4);
  T_NAV_vInitializeNavDataBuffer();
  NAV_DATA_SPACE* p = T_NAV_nGetSelectNavDataSpace();
  // Copies the selected items into the selection space, which gets a tree of its own rooted at
  // "Home".
  T_NAV_DATA_vCopySelectedBufferSegment(p);

  // The space's root "Home": shared body, then 0xCFFF, the not-shared body
  // in slot 2999.
  const U16 u16Root = T_NAV_vGetRootGroupIDEx(p);
  ASSERT_NE(u16Root, 0xFFFF);
  const GROUP_HEADER home = T_NAV_pGetGroupSlotEX(p, u16Root)->sHeader;
  EXPECT_EQ(home.u8Icon, 1);
  const GROUP_SLOT* pShared = T_NAV_pGetGroupSlotEX(p, home.u16FirstBodyIndex);
  ASSERT_NE(pShared, nullptr);
  EXPECT_EQ(pShared->sBody.u16NextIndex, 0xCFFF);
  ASSERT_NE(T_NAV_pGetGroupSlotEX(p, 0xCFFF), nullptr);
  EXPECT_EQ(T_NAV_pGetGroupSlotEX(p, 0xCFFF)->sBody.u8Status, T_NAV_SLOT_GROUP_BODY);
  EXPECT_TRUE(T_NAV_GROUP_DATA_bIsGroupNavDataIntegralEX(p, u16Root));
  // X and N are absent because they were not selected; A shows twice, under G and as the route's
  // first point.
  const TREE expected = {"Home/W@50",     "Home/G",         "Home/G/A@100",
                         "Home/G/S",      "Home/G/S/C@102", "Home/route 40: A@100 B@101",
                         "Home/track T 2"};
  EXPECT_EQ(tree(p), expected);

  // The track goes out with the store's points under the space's header:
  // the receiver's file holds the same track.
  auto encoded = [](U16 u16Index) {
    BYTES ab(T_NAV_TRACK_BYTES);
    T_NAV_vEncodeTrack(T_NAV_NVRAM_pLoadTrack(u16Index),
                       std::span<U8, T_NAV_TRACK_BYTES>(ab.data(), ab.size()));
    T_NAV_NVRAM_vReleaseTrack();
    return ab;
  };
  // Encoded before sending, so the track received later can be compared byte for byte.
  const BYTES abTrack = encoded(u16Track);

  // Its stream, cut as the store's, received by an empty unit.
  std::vector<BYTES> segments;
  T_NAV_DATA_vFillBufferInit();
  // Segments are taken until one places no bytes; the cap of 1000 ends the loop if that never
  // happens, and resize trims each segment to what was placed.
  for (int n = 0; n < 1000; ++n) {
    BYTES ab(T_NAV_DATA_SEGMENT_BYTES);
    const U32 u32Placed = T_NAV_DATA_u32FillSelectedBufferSegment(p, ab.data());
    if (u32Placed == 0) break;
    ab.resize(u32Placed);
    segments.push_back(ab);
  }
  T_NAV_DATA_vFillBufferFree();
  ASSERT_FALSE(segments.empty());
  T_NAV_DATA_vSaveBufferInit();
  // The receiver gets the segments in the order they were cut.
  for (BYTES& ab : segments) T_NAV_DATA_vSaveBufferSegment(static_cast<U32>(ab.size()), ab.data(), nullptr);
  T_NAV_DATA_vSaveBufferFree();
  EXPECT_EQ(tree(nullptr), expected);
  EXPECT_TRUE(encoded(u16Track) == abTrack);
  // And so does the next start.
  restart();
  EXPECT_EQ(tree(nullptr), expected);
}

}  // namespace test_select
