// Shared set-up of the tests of the shared part, the data spaces and their
// kill runs: records put straight into the store with their files, their
// wire images, and a snapshot of everything a change may touch.
#pragma once

#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "groups_fixture.h"
#include "navdata/t_nav_data_gnd.h"
#include "navdata/t_nav_twr_sync.h"

class NavSync : public NavGroups {
 protected:
  void TearDown() override {
    T_NAV_TWR_vDropBackupForTest();
    NavGroups::TearDown();
  }

  static WAYPOINT* slots() { return T_NAV_TWR_pWaypointArray(); }
  static ROUTE* routes() { return T_NAV_TWR_pRouteArray(); }

  // A slot or route put straight into the arrays with its file, as a start
  // would have loaded it.
  static void put(U32 u32Slot, const WAYPOINT& wp) {
    slots()[u32Slot] = wp;
    T_NAV_NVRAM_vSaveWaypoint(&wp, static_cast<U16>(u32Slot), FALSE);
  }
  static void putRoute(U32 u32Route, const ROUTE& r) {
    routes()[u32Route] = r;
    *T_NAV_pGetOldRoute(u32Route) = r;
    T_NAV_NVRAM_vSaveRoute(&r, static_cast<U16>(u32Route), FALSE);
  }
  static ROUTE route(U32 u32Date, std::vector<U16> points, bool bNotShared = false) {
    ROUTE r{};
    r.nCount = static_cast<U32>(points.size());
    r.bRtNotShared = bNotShared ? TRUE : FALSE;
    r.u32DateTime = u32Date;
    std::strcpy(r.sName, "R");
    std::copy(points.begin(), points.end(), r.anWaypoint);
    return r;
  }
  // n shared waypoints from slot 0, a not-shared one at 2990, m shared
  // routes and a not-shared one at 49; bounds from the arrays.
  static void lay(U32 nSlots, U32 nRoutes) {
    for (U32 i = 0; i < nSlots; ++i) put(i, waypoint(100 + i, false, "S"));
    put(2990, waypoint(900, true, "L"));
    for (U32 r = 0; r < nRoutes; ++r) putRoute(r, route(200 + r, {0, 1}));
    putRoute(49, route(300, {2990}, true));
    T_NAV_TWR_vHashWaypoints();
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    T_NAV_TWR_vStatisticRouteStore(TRUE);
  }
  static BYTES wire(const WAYPOINT& wp) {
    BYTES ab(T_NAV_WAYPOINT_BYTES);
    T_NAV_vEncodeWaypoint(&wp, std::span<U8, T_NAV_WAYPOINT_BYTES>(ab.data(), ab.size()));
    T_NAV_DATA_vGNDHostToBigEndian(T_NAV_DATA_GND_SLOT, ab.data());
    return ab;
  }
  static BYTES wire(const ROUTE& r) {
    BYTES ab(T_NAV_ROUTE_BYTES);
    T_NAV_vEncodeRoute(&r, std::span<U8, T_NAV_ROUTE_BYTES>(ab.data(), ab.size()));
    T_NAV_DATA_vGNDHostToBigEndian(T_NAV_DATA_GND_ROUTE, ab.data());
    return ab;
  }
  static BYTES encoded(const WAYPOINT& wp) {
    BYTES ab(T_NAV_WAYPOINT_BYTES);
    T_NAV_vEncodeWaypoint(&wp, std::span<U8, T_NAV_WAYPOINT_BYTES>(ab.data(), ab.size()));
    return ab;
  }
  // Everything a change may touch: the slot and route images and the files.
  struct SNAPSHOT {
    std::vector<BYTES> aSlots;
    std::vector<BYTES> aRoutes;
    std::vector<BYTES> aTracks;
    std::map<std::string, BYTES> files;
    bool operator==(const SNAPSHOT&) const = default;
  };
  SNAPSHOT snapshot() const {
    SNAPSHOT s;
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) s.aSlots.push_back(encoded(slots()[i]));
    for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
      BYTES ab(T_NAV_ROUTE_BYTES);
      T_NAV_vEncodeRoute(&routes()[r], std::span<U8, T_NAV_ROUTE_BYTES>(ab.data(), ab.size()));
      s.aRoutes.push_back(ab);
    }
    for (U32 t = 0; t < T_NAV_MAX_TRACKS; ++t) {
      BYTES ab(T_NAV_TRACK_HEADER_BYTES);
      T_NAV_vEncodeTrackHeader(&T_NAV_TWR_pTrackHeaderArray()[t],
                               std::span<U8, T_NAV_TRACK_HEADER_BYTES>(ab.data(), ab.size()));
      s.aTracks.push_back(ab);
    }
    s.files = items();
    return s;
  }
  static std::string wpFile(U32 u32Slot) {
    return std::string(T_NAV_NVRAM_WPTS_DIR) + "/" + std::to_string(u32Slot);
  }
  static std::string routeFile(U32 u32Route) {
    return std::string(T_NAV_NVRAM_ROUTES_DIR) + "/" + std::to_string(u32Route);
  }
};
