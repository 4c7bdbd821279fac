// Arcs: the rounded-corner trace with one bound test per octant.
#include "graphics/g_arc.h"

#include <cmath>

#include "graphics/g_shape.h"
#include "graphics/g_trace.h"

namespace {

constexpr double DEGREES_TO_RADIANS = 0.017453;

// Reduces an angle below 360 by steps of 360; an angle so large that a step
// no longer changes it is reduced exactly instead of looping for ever.
bool bReduce(float* pf) {
  // NaN and negative angles make the draw do nothing, as does infinity, whose fmod is NaN.
  if (std::isnan(*pf) || *pf < 0) return false;
  if (*pf >= 360.0f * 65536.0f) *pf = std::fmod(*pf, 360.0f);
  while (*pf >= 360.0f) *pf -= 360.0f;
  return !std::isnan(*pf);
}

bool bPasses(ARC_CONDITIONS e, int64_t test, int64_t start, int64_t end) {
  switch (e) {
    case STARTS_HERE:
      return test >= start;
    case ENTIRELY_FILLED:
      return true;
    case ENDS_HERE:
      return test <= end;
    case ALL_HERE:
      return test >= start && test <= end;
    case STARTS_ENDS_HERE:
      // The two outer parts of the octant are drawn, leaving the gap between the end and the
      // start.
      return test >= start || test <= end;
    case NO_PART:
      return false;
  }
  return false;
}

}  // namespace

void G_ARC_vDraw(const BITMAP* pDest, COLOR color, const POINT* pCenter, uint32_t u32Radius,
                 float fStartAngle, float fEndAngle) {
  // After this, both angles lie in [0, 360), so each octant index below is 0 to 7.
  if (!bReduce(&fStartAngle) || !bReduce(&fEndAngle)) return;
  // A radius of 0 draws nothing, and radii of 2^30 or more are refused.
  if (u32Radius == 0 || u32Radius >= (1u << 30)) return;
  if (pDest->s32ClipLeft > pDest->s32ClipRight || pDest->s32ClipBottom > pDest->s32ClipTop) return;

  // Octant k covers 45k up to 45k+45 degrees; for example, 30 and 100 give octants 0 and 2.
  const int startOctant = int(fStartAngle) / 45, endOctant = int(fEndAngle) / 45;
  ARC_CONDITIONS conditions[8] = {NO_PART, NO_PART, NO_PART, NO_PART, NO_PART, NO_PART, NO_PART, NO_PART};
  if (startOctant != endOctant) {
    conditions[startOctant] = STARTS_HERE;
    conditions[endOctant] = ENDS_HERE;
    // Stepping forward modulo 8 fills the octants in between, so a start of 300 (octant 6) and an
    // end of 20 (octant 0) fills octant 7 across zero.
    for (int o = (startOctant + 1) % 8; o != endOctant; o = (o + 1) % 8) conditions[o] = ENTIRELY_FILLED;
  } else if (fStartAngle > fEndAngle) {
    for (ARC_CONDITIONS& e : conditions) e = ENTIRELY_FILLED;
    conditions[startOctant] = STARTS_ENDS_HERE;
  } else {
    conditions[startOctant] = ALL_HERE;
  }

  const int64_t cx = pCenter->x, cy = pCenter->y, R = u32Radius;
  // These are the arc's end points; each octant compares its test value with the matching
  // coordinate, negated where the test is negated.
  const int64_t xs = int64_t(double(cx) + double(R) * std::cos(fStartAngle * DEGREES_TO_RADIANS));
  const int64_t ys = int64_t(double(cy) + double(R) * std::sin(fStartAngle * DEGREES_TO_RADIANS));
  const int64_t xe = int64_t(double(cx) + double(R) * std::cos(fEndAngle * DEGREES_TO_RADIANS));
  const int64_t ye = int64_t(double(cy) + double(R) * std::sin(fEndAngle * DEGREES_TO_RADIANS));
  // Per octant: the bounds its test value is compared with.
  const int64_t startBound[8] = {ys, -xs, -xs, -ys, -ys, xs, xs, ys};
  const int64_t endBound[8] = {ye, -xe, -xe, -ye, -ye, xe, xe, ye};

  G_TRACE trace;
  // The trace runs at twice the radius, and each point it yields is halved before use.
  G_TRACE_vInit(&trace, G_TRACE_QUARTER, 2 * R);
  std::vector<G_TRACE_RANGE> ranges = {
      G_TRACE_rangeForA(G_TRACE_rangeDistances(cx, pDest->s32ClipLeft, pDest->s32ClipRight)),
      G_TRACE_rangeForA(G_TRACE_rangeDistances(cy, pDest->s32ClipBottom, pDest->s32ClipTop))};
  G_TRACE_vRun(&trace, ranges, [&](int64_t px, int64_t py) {
    const int64_t a = px / 2, b = py / 2;
    // One traced point gives one point per octant through the circle's eightfold symmetry, listed
    // in octant order 0 to 7.
    const int64_t pts[8][2] = {{cx + b, cy + a}, {cx + a, cy + b}, {cx - a, cy + b}, {cx - b, cy + a},
                               {cx - b, cy - a}, {cx - a, cy - b}, {cx + a, cy - b}, {cx + b, cy - a}};
    for (int o = 0; o < 8; o++) {
      const int64_t x = pts[o][0], y = pts[o][1];
      int64_t test;
      // Each octant tests the coordinate that rises with the angle inside it: y in 0 and 7, -x in
      // 1 and 2, -y in 3 and 4, x in 5 and 6. This lets every bound be compared in the same
      // direction.
      switch (o) {
        case 0:
        case 7:
          test = y;
          break;
        case 1:
        case 2:
          test = -x;
          break;
        case 3:
        case 4:
          test = -y;
          break;
        default:
          test = x;
          break;
      }
      if (bPasses(conditions[o], test, startBound[o], endBound[o]))
        G_SHAPE_vPut(pDest, x, y, color, false, 0);
    }
  });
}
