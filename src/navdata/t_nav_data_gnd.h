// Header-less records of the navigation data in big-endian order, as they
// travel between units: one waypoint or group slot, route or track without
// the item header of the transfer stream, the fields in the stream's order.
//
// A record in host order is its file image (the little-endian codecs of
// t_nav_twr); the two converters swap its numbers in place, field by field,
// so that the same bytes become the wire form and back. Names and the
// status and icon bytes are left as they are.
#pragma once

#include "kernel/l_types.h"

// The data types a record is converted as.
enum : U8 {
  T_NAV_DATA_GND_TRACK = 1,          // a whole track (131072 bytes)
  T_NAV_DATA_GND_SLOT = 2,           // a slot chosen by its status (28 bytes)
  T_NAV_DATA_GND_ROUTE = 3,          // a route (128 bytes)
  T_NAV_DATA_GND_GROUP_HEADER = 16,  // a group header slot (28 bytes)
  T_NAV_DATA_GND_GROUP_BODY = 17,    // a group body slot (28 bytes)
};

// Converts one record of the data type in place. A slot of status 0 and a
// record of any other type are left as they are. A route converts only its
// first min(points, 50) indexes, a track its first min(points, 21835) ring
// entries: the rest carry no meaning. The version has no effect.
void T_NAV_DATA_vGNDHostToBigEndian(U8 DataType, U8* pSource);
void T_NAV_DATA_vGNDBigEndianToHost(U8 dataVersion, U8 dataType, U8* pSource);
