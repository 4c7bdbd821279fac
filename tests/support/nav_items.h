// Items made through the navigation data store's own calls, for tests and
// benchmarks that lay out groups: a group header linked under its parent,
// a dated waypoint at a point.
#pragma once

#include <algorithm>
#include <cstring>

#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_twr.h"

// A new group named zName (at most 12 bytes), dated u32DateTime, linked
// into u16Parent unless that is 0xFFFF; its id, or 0xFFFF when the store
// is full.
inline U16 SUPPORT_NAV_u16Group(const char* zName, U16 u16Parent, U32 u32DateTime = 1700000000) {
  GROUP_HEADER h{};
  h.u8Status = T_NAV_SLOT_GROUP_HEADER;
  h.u32DateTime = u32DateTime;
  h.u16ParentIndex = 0xFFFF;
  h.u16FirstBodyIndex = 0xFFFF;
  std::memcpy(h.sName, zName, std::min(std::strlen(zName), sizeof h.sName));
  const U16 u16Group = T_NAV_GROUP_DATA_nNewGroup(&h);
  if (u16Group != 0xFFFF && u16Parent != 0xFFFF) T_NAV_GROUP_DATA_bAddLink(u16Parent, u16Group);
  return u16Group;
}

// A new waypoint named zName at the point with the icon (dated by the
// store); its slot, or 0xFFFF.
inline U16 SUPPORT_NAV_u16Waypoint(const char* zName, POINT pt, U8 u8Icon = 3) {
  WAYPOINT wp{};
  wp.u8Status = T_NAV_SLOT_WAYPOINT;
  wp.u8Icon = u8Icon;
  wp.pt = pt;
  std::memcpy(wp.sName, zName, std::min(std::strlen(zName), sizeof wp.sName));
  return T_NAV_nAddWaypoint(&wp, TRUE);
}
