// Shared set-up of the group tests: a store started as the unit starts it
// (load, hash, statistics, group set-up), items made through the store's
// own operations, and readers of chains and folders.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "manager/t_nav_group.h"
#include "navdata/t_nav_data.h"
#include "navdata/t_nav_group_data.h"
#include "navdata_fixture.h"

// Whether a path of a tree read after a stop is explained by the start's
// repair: an item that the stop left whole and in no group (one of the
// state before or after, a route's point, or the copy made for the other
// partition, which differs in its partition letter only), now linked
// straight into the root (the default group of these trees).
inline bool NAV_bGivenBack(const std::string& sPath, const std::set<std::string>& before,
                           const std::set<std::string>& after) {
  const size_t nSlash = sPath.find('/');
  if (nSlash == std::string::npos || sPath.find('/', nSlash + 1) != std::string::npos ||
      sPath.size() < nSlash + 3) {
    return false;
  }
  const std::string sItem = sPath.substr(nSlash + 1, sPath.size() - nSlash - 2);
  for (const std::set<std::string>* pTree : {&before, &after}) {
    for (const std::string& s : *pTree) {
      if (s.find(sItem) != std::string::npos) return true;
    }
  }
  return false;
}

class NavGroups : public NavData {
 protected:
  void SetUp() override {
    NavData::SetUp();
    T_NAV_GROUP_DATA_vResetForTest();
    T_NAV_GROUP_vSetCopyContentForTest(nullptr);
  }
  void TearDown() override {
    T_NAV_GROUP_vSetCopyContentForTest(nullptr);
    NavData::TearDown();
  }

  // What a start does after the files are read.
  static void start() {
    T_NAV_TWR_vHashWaypoints();
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    T_NAV_TWR_vStatisticRouteStore(TRUE);
    T_NAV_GROUP_DATA_vInitGroups();
  }
  // A new process: the files read into an emptied store, then the start.
  static void restart() {
    T_NAV_NVRAM_vInit();  // a stop may have left a folder missing
    scanAfresh();
    T_NAV_GROUP_DATA_vResetForTest();
    start();
  }

  // A whole send: the segments' lengths and the stream.
  static BYTES sendAll(bool bGroups, std::vector<U32>* pLengths = nullptr) {
    BYTES stream;
    T_NAV_DATA_vFillBufferInit();
    U8 ab[1024];
    for (int n = 0; n < 10000; ++n) {
      const U32 u32 = bGroups ? T_NAV_DATA_u32FillBufferSegment(ab, nullptr)
                              : T_NAV_DATA_u32FillNoGroupBufferSegment(ab, nullptr);
      if (pLengths != nullptr) pLengths->push_back(u32);
      if (u32 == 0) break;
      stream.insert(stream.end(), ab, ab + u32);
    }
    T_NAV_DATA_vFillBufferFree();
    return stream;
  }
  // A whole receive in blocks of nBlock bytes, the last padded with 0x1A
  // as the link pads it.
  static void receiveAll(const BYTES& stream, size_t nBlock = 1024) {
    T_NAV_DATA_vSaveBufferInit();
    for (size_t at = 0; at < stream.size(); at += nBlock) {
      BYTES block(nBlock, 0x1A);
      std::copy(stream.begin() + static_cast<long>(at),
                stream.begin() + static_cast<long>(std::min(stream.size(), at + nBlock)), block.begin());
      T_NAV_DATA_vSaveBufferSegment(static_cast<U32>(nBlock), block.data(), nullptr);
    }
    T_NAV_DATA_vSaveBufferSegment(0, nullptr, nullptr);
    T_NAV_DATA_vSaveBufferFree();
  }

  static U16 root() { return T_NAV_GROUP_DATA_nGetRootGroup(); }

  static WAYPOINT waypoint(U32 u32Date, bool bNotShared, const char* zName) {
    WAYPOINT wp{};
    wp.u8Status = T_NAV_SLOT_WAYPOINT;
    wp.bWpNotShared = bNotShared ? TRUE : FALSE;
    wp.u8Icon = 3;
    wp.u32DateTime = u32Date;
    wp.pt = POINT{static_cast<S32>(u32Date) * 10, 500};
    std::memcpy(wp.sName, zName, std::min(std::strlen(zName), sizeof wp.sName));
    return wp;
  }
  // A waypoint added by the store (file written); its slot.
  static U16 addWaypoint(U32 u32Date, bool bNotShared = false, const char* zName = "W") {
    WAYPOINT wp = waypoint(u32Date, bNotShared, zName);
    return T_NAV_nAddWaypoint(&wp, TRUE);
  }
  // A route added by the store; its id.
  static U16 addRoute(U32 u32Date, std::vector<U16> points, bool bNotShared = false) {
    ROUTE r{};
    r.nCount = static_cast<U32>(points.size());
    r.bRtNotShared = bNotShared ? TRUE : FALSE;
    r.u32DateTime = u32Date;
    std::strcpy(r.sName, "R");
    std::copy(points.begin(), points.end(), r.anWaypoint);
    const U16 u16Slot = T_NAV_u16RouteAdd(&r);
    return u16Slot == 0xFFFF ? u16Slot : static_cast<U16>(0x8800 | u16Slot);
  }
  static GROUP_HEADER groupHeader(U32 u32Date, bool bNotShared, const char* zName) {
    GROUP_HEADER h{};
    h.u8Status = T_NAV_SLOT_GROUP_HEADER;
    h.bWpNotShared = bNotShared ? TRUE : FALSE;
    h.u32DateTime = u32Date;
    h.u16ParentIndex = 0xFFFF;
    h.u16FirstBodyIndex = 0xFFFF;
    std::memcpy(h.sName, zName, std::min(std::strlen(zName), sizeof h.sName));
    return h;
  }
  static U16 newGroup(U32 u32Date, bool bNotShared = false, const char* zName = "G") {
    GROUP_HEADER h = groupHeader(u32Date, bNotShared, zName);
    return T_NAV_GROUP_DATA_nNewGroup(&h);
  }

  static const GROUP_SLOT& slot(U16 u16Id) {
    return *reinterpret_cast<const GROUP_SLOT*>(
        &T_NAV_TWR_pWaypointArray()[u16Id == 0xCFFF ? 2999 : u16Id & 0x0FFF]);
  }
  static const GROUP_HEADER& header(U16 u16Id) { return slot(u16Id).sHeader; }
  static const GROUP_BODY& body(U16 u16Id) { return slot(u16Id).sBody; }

  // The bodies of a group's chain (the root's through 0xCFFF), at most 100.
  static std::vector<U16> bodies(U16 u16Group) {
    std::vector<U16> v;
    for (U16 u = header(u16Group).u16FirstBodyIndex; u != 0xFFFF && v.size() < 100;
         u = body(u).u16NextIndex) {
      if (u == 0xCFFF && u16Group != root()) break;
      v.push_back(u);
    }
    return v;
  }
  // The links of a group in chain order.
  static std::vector<U16> links(U16 u16Group) {
    std::vector<U16> v;
    for (U16 b : bodies(u16Group)) {
      for (U16 u : body(b).u16Item) {
        if (u != 0xFFFF) v.push_back(u);
      }
    }
    return v;
  }
  // Every item file with its bytes.
  std::map<std::string, BYTES> items() const {
    std::map<std::string, BYTES> all;
    for (const char* zDir : {T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TRACKS_DIR}) {
      for (auto& [sName, ab] : folder(zDir)) {
        all[std::string(zDir) + "/" + sName] = ab;
      }
    }
    return all;
  }
};
