// The track ring: a start point and a ring of small steps with a depth each,
// gaps marked by a marker pair. The navigation task records the current
// track with these; the data store rebuilds it from its log with them.
#pragma once

#include "core/h_database.h"
#include "kernel/l_types.h"
#include "nav/u_nav_geometry.h"
#include "navdata/t_nav_twr.h"

// Empties a track: count and first ring index 0, nothing else changes.
void U_NAV_vClearTrack(TRACK_HEADER* pTrackHeader);
// Copies the track's header and the ring entries its points use (from its
// oldest step on, wrapping round); the rest of *pTo is left as it was, and
// reads back as the same track.
void U_NAV_vCopyTrackInUse(const TRACK* pFrom, TRACK* pTo);

// Appends a point (mercator metres) with its depth. A step longer than
// 32767 m in x or y is split into halves first; with bGapPoint a gap marker
// pair goes before every step written; the oldest point is dropped when the
// ring lacks room. ptLast and the bounding box follow every point. The
// caller holds the lock of the track (RES_NAV_DATA for the current track).
inline void U_NAV_vAddTrackPoint(TRACK* pTrack, POINT ptNew, U16 u16Depth, BOOLEAN bGapPoint);

// TRUE when ring entry nDeltaIndex and the next one hold a gap marker pair
// and both lie before the track's newest step (counted along the ring from
// its oldest step); FALSE for a track without steps.
BOOLEAN U_NAV_bTrackDeltaIsGapPoint(const TRACK* pTrack, U16 nDeltaIndex);

// What an iteration step yields.
typedef enum : U32 {
  TRACKPOINT_INVALID = 0,  // no more points
  TRACKPOINT_NORMAL = 1,
  TRACKPOINT_GAP = 2,  // the point follows a gap: no line joins it to the one before
} TRACKPOINT_TYPE;

// Iterates a track's points, oldest first: start with *pu16Iterator 0 and
// keep *ppt unchanged between calls (each call adds the next step to it);
// *pu16Depth receives the point's depth (0 for the first point).
TRACKPOINT_TYPE U_NAV_eScanTrack(const TRACK* pTrack, U16* pu16Iterator, POINT* ppt, U16* pu16Depth);

// Recomputes the bounding box from the track's points (after its count was
// cut back); the newest point goes to *pptLast when given.
void U_NAV_vRecomputeTrackBox(TRACK* pTrack, POINT* pptLast);

// Cuts the track back to the start of the newest segment whose box holds
// ptRemove (or empties it when ptRemove is its only or first point); the
// bounding box is recomputed. FALSE, unchanged, when no segment holds it.
BOOLEAN U_NAV_bRemoveTrackPoint(TRACK* pTrack, POINT ptRemove);

// --- the append's parts (U_NAV_vAddTrackPoint is inline for the track
// reload, which appends tens of thousands of short steps) -------------------

// The whole append: first point, long steps, gaps, a full ring.
void U_NAV_vAddTrackPointInRing(TRACK* pTrack, POINT ptNew, U16 u16Depth, BOOLEAN bGapPoint);
// Drops the oldest point (a marker pair with the step after it).
void U_NAV_vDropOldestTrackPoint(TRACK* pTrack);

// The box seldom grows: a store only where it does.
inline void U_NAV_vGrowTrackBox(TRACK_HEADER* pHeader, POINT pt) {
  if (pt.x < pHeader->ptLowerLeft.x) pHeader->ptLowerLeft.x = pt.x;
  if (pt.y < pHeader->ptLowerLeft.y) pHeader->ptLowerLeft.y = pt.y;
  if (pt.x > pHeader->ptUpperRight.x) pHeader->ptUpperRight.x = pt.x;
  if (pt.y > pHeader->ptUpperRight.y) pHeader->ptUpperRight.y = pt.y;
}

__attribute__((always_inline)) inline void U_NAV_vAddTrackPoint(TRACK* pTrack, POINT ptNew, U16 u16Depth,
                                                                BOOLEAN bGapPoint) {
  TRACK_HEADER& h = pTrack->sHeader;
  const S64 s64Dx = S64{ptNew.x} - h.ptLast.x;
  const S64 s64Dy = S64{ptNew.y} - h.ptLast.y;
  // The common case: one short step without a gap onto a track that has
  // points (a short step never crosses the meridian the long way round).
  if (bGapPoint || h.u16Count == 0 || s64Dx < -32767 || s64Dx > 32767 || s64Dy < -32767 || s64Dy > 32767 ||
      h.u16FirstDelta >= T_NAV_TRACK_DELTAS) {
    U_NAV_vAddTrackPointInRing(pTrack, ptNew, u16Depth, bGapPoint);
    return;
  }
  U32 u32First = h.u16FirstDelta;
  U32 u32Count = h.u16Count;
  if (u32Count == T_NAV_TRACK_MAX_POINTS) {
    // A full ring drops its oldest point; a marker pair there takes the
    // longer way.
    const TRACK_DELTA_DEPTH_TRIPLE& e = pTrack->aDelta[u32First];
    if (e.x == 0x7FFF && e.y == 0x7FFF) {
      U_NAV_vDropOldestTrackPoint(pTrack);
      u32First = h.u16FirstDelta;
      u32Count = h.u16Count;
    } else {
      h.ptFirst = POINT{T_NAV_s32NormaliseX(S64{h.ptFirst.x} + e.x), T_NAV_s32ClampY(S64{h.ptFirst.y} + e.y)};
      u32First = u32First + 1 == T_NAV_TRACK_DELTAS ? 0 : u32First + 1;
      u32Count -= 1;
      h.u16FirstDelta = static_cast<U16>(u32First);
    }
  }
  U32 u32Slot = u32First + u32Count - 1;
  if (u32Slot >= T_NAV_TRACK_DELTAS) {
    u32Slot -= T_NAV_TRACK_DELTAS;
  }
  h.ptLast = POINT{T_NAV_s32NormaliseX(ptNew.x), T_NAV_s32ClampY(ptNew.y)};
  h.u16Count = static_cast<U16>(u32Count + 1);
  pTrack->aDelta[u32Slot] =
      TRACK_DELTA_DEPTH_TRIPLE{static_cast<S16>(s64Dx), static_cast<S16>(s64Dy), u16Depth};
  U_NAV_vGrowTrackBox(&h, h.ptLast);
}

// Whole-degree heading arithmetic: h1 - h2 brought into -179..180, and
// heading + offset brought into 0..359, by whole turns.
S16 U_NAV_nHeadingDiff(U16 nHeading1, U16 nHeading2);
U16 U_NAV_nHeadingSum(U16 nHeading, S16 nOffset);

// Mercator metres spanned by 1024 metres on the ground at a mercator
// northing (1019 at the equator); a ground distance d becomes
// d x value / 1024 mercator metres.
U16 U_NAV_u16ScalingMMPerKm(S32 nLatMM);

// --- position text -------------------------------------------------------

// The user's position formats ("SIPF"), shared with the date and time
// formats of the readouts.
typedef enum : U32 {
  F_MMDDYY = 0,
  F_DDMMYY = 1,
  F_YYMMDD = 2,
  F_12HOUR = 3,
  F_24HOUR = 4,
  F_DD_DDDDD = 5,
  F_DD_MM_MMM = 6,
  F_DD_MM_SS = 7,
} NAV_FORMAT_ENUM;

// Whether a blank follows the hemisphere letter.
typedef enum : U32 { IPS_NO_SPACE = 0, IPS_SPACE = 1 } INFO_POSITION_SPACING;

// The text of a latitude (D_POSITION_LAT) or longitude (any other type) in
// degrees, negative south or west: the hemisphere letter of language nLang,
// a blank with IPS_SPACE, and the number in eFormat (F_DD_DDDDD,
// F_DD_MM_SS, else degrees and minutes), in the current string form. sValue
// holds at least 36 bytes.
void U_NAV_vFormatPosition(DATA_TYPE eType, double dValue, char* sValue, NAV_FORMAT_ENUM eFormat, U32 nLang,
                           INFO_POSITION_SPACING ePositionHasSpace);

// Reads a position text back into degrees, in the current language
// whatever nLang says and in any of the three formats whatever eFormat
// says: the hemisphere letter, a blank, then degrees, minutes and seconds
// as the formatter writes them (a text without the degree sign reads 0).
// FALSE, *pdValue untouched, for a missing blank or a number part that is
// not plain digits with at most one point; FALSE with the positive value
// stored for a letter of neither hemisphere. sValue is not changed.
BOOLEAN U_NAV_bParsePosition(DATA_TYPE eType, char* sValue, double* pdValue, NAV_FORMAT_ENUM eFormat,
                             U32 nLang);
