// The chart's integer geometry: logarithm, sine and cosine of whole
// degrees, segment and line, distance test, clipping, rotation and the two
// projections. Kept apart from the track ring so that drawing code may
// include it beside the chart primitive library.
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"

// The chart primitive library's rotation context (graphics/grlib/gp_gl.h);
// the geometry reads its integer sine and cosine only.
struct gp_rotcontext_tag;
typedef struct gp_rotcontext_tag GP_ROTCONTEXT;

// Pure computations for the chart and bird's-eye views, the navigation
// update and the AIS code: no state, no lock. Points are mercator metres
// relative to the view centre. Arguments beyond the callers' limits never
// overflow: intermediates are 64-bit and results are cut to 32 bits.

// floor(log2 |nVal|); 0 for 0, 1 and -1; 31 for the most negative value.
S32 U_NAV_nIntLog2(S32 nVal);

// The 16.16 parameter along pt1->pt2 at which the segment meets the
// unbounded line through pt3 and pt4 (may lie outside 0..65536), clamped to
// 32 bits; 0x7FFFFFFF when they are parallel. *ps32CrossProduct (may be
// null) receives the cross product of the two directions, clamped to 32
// bits: its sign tells from which side the segment crosses.
S32 U_NAV_s32LineSegmentIntersection(POINT pt1, POINT pt2, POINT pt3, POINT pt4, S32* ps32CrossProduct);

// TRUE when the offset's length is at most the threshold; exact for
// thresholds below 32768, to 15 significant bits above.
BOOLEAN U_NAV_bDistanceLessThanOrEqual(POINT ptMM, S32 nThresholdMM);

// Clips the segment in place to the square [nLowerLimit, nUpperLimit] on
// both axes; the ends move inward by up to a unit. A segment that misses
// the square is not reported: its ends land on the border.
void U_NAV_vClipLineToBox(POINT* ppt0, POINT* ppt1, S32 nLowerLimit, S32 nUpperLimit);

// Rotates a point by the context's integer sine and cosine (x 1024),
// rounded; pptAfter may be pptBefore.
void U_NAV_vRotatePoint(const GP_ROTCONTEXT* pRotInfo, const POINT* pptBefore, POINT* pptAfter);

// The flat projection: a point relative to the view centre (mercator
// metres) becomes pixels, in place: rotated by the context (when given),
// scaled by nPixelsPerMMM pixels per 2^20 metres, plus the centre offset.
// Callers keep |x| and |y| below 0x32000000 / nPixelsPerMMM.
void U_NAV_vConvertMMToPixel(POINT* pPoint, const GP_ROTCONTEXT* pRotContext, const POINT* pCenterOffset,
                             S32 nPixelsPerMMM);
// The same without rotation.
void U_NAV_vConvertMMToPixelNoRotation(POINT* pPoint, const POINT* pCenterOffset, S32 nPixelsPerMMM);

// The bird's-eye projection: the eye stands nEyeOffsetMM behind the centre
// at half that height, looking ahead (+y after the rotation); a point at
// altitude nAltitude (mercator metres) becomes pixels in place. A point at
// or behind the eye becomes (0, 0).
void U_NAV_vConvertMMToHighwayViewPixel(POINT* pPoint, S32 nAltitude, const GP_ROTCONTEXT* pRotContext,
                                        const POINT* pCenterOffset, S32 nPixelsPerMMM, S32 nEyeOffsetMM);
// Clips the segment in place to the bird's-eye field of view (sides from
// the eye at a half-angle of tan 1/2, the near line, the far edge);
// FALSE when it lies outside.
BOOLEAN U_NAV_bClipLineToHighwayView(POINT* ppt0, POINT* ppt1, const GP_ROTCONTEXT* pRotContext,
                                     S32 nEyeOffsetMM);

// Sine and cosine of whole degrees (any value but the most negative),
// scaled so that 65536 is 1.0: U_NAV_nIntSin(30) is 32768. Callers take
// sine for the east component and cosine for the north one.
S32 U_NAV_nIntSin(S32 nAngle);
S32 U_NAV_nIntCos(S32 nAngle);
