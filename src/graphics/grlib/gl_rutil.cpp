// The rotation context of rotated charts: the angle reduced into
// (-180, 180] degrees, its quadrant, and integer sine, cosine and shears
// scaled by 1024.
#include <cmath>

#include "graphics/grlib/gl_priv.h"

// The chart's own degrees-to-radians factor; rotated charts depend on its
// exact value, which is not the exact pi / 180.
static constexpr double s_dDegToRad = 0.017453292520882225;
static constexpr double s_dRadToDeg = 57.29577951;

// Truncation toward zero into 32 bits, saturating, with NaN as 0.
static SLONG s_s32Trunc(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return (SLONG)v;
}

UINT32 gr_SetRotationAngle(GP_ROTCONTEXT* rc, DOUBLE degrees) {
  double d = std::isfinite(degrees) ? degrees : 0.0;
  if (d > 360.0) {
    d -= 360.0 * std::trunc(d / 360.0);
  } else if (d <= -180.0) {
    d += 360.0 + 360.0 * std::trunc(-d / 360.0);
  }
  if (d > 180.0) d -= 360.0;
  rc->AngleRad = d * s_dDegToRad;

  double dNorm;
  if (d >= -45.0 && d < 45.0) {
    rc->Quadrant = 1;
    dNorm = d;
  } else if (d >= 45.0 && d < 135.0) {
    rc->Quadrant = 2;
    dNorm = d - 90.0;
  } else if (d >= -135.0 && d < -45.0) {
    rc->Quadrant = 4;
    dNorm = d + 90.0;
  } else {
    rc->Quadrant = 3;
    dNorm = d > 0.0 ? d - 180.0 : d + 180.0;
  }
  rc->AngleNorm = dNorm * s_dDegToRad;

  rc->IntSinAngle = s_s32Trunc(std::sin(rc->AngleRad) * 1024.0);
  rc->IntCosAngle = s_s32Trunc(std::cos(rc->AngleRad) * 1024.0);
  rc->IntShearX = s_s32Trunc(-std::tan(rc->AngleNorm / 2.0) * 1024.0);
  rc->IntShearY = s_s32Trunc(std::sin(rc->AngleNorm) * 1024.0);
  if (rc->AngleRad == 0.0) rc->RotAreaDestOrg = PIXELPOS{0, 0};
  return GL_OK;
}

UINT32 gr_ResetRotationContext(GP_ROTCONTEXT* rc) {
  gr_SetRotationAngle(rc, 0.0);
  const GP_ROTCONTEXT angle = *rc;
  *rc = GP_ROTCONTEXT{};
  rc->AngleRad = angle.AngleRad;
  rc->AngleNorm = angle.AngleNorm;
  rc->Quadrant = angle.Quadrant;
  rc->IntSinAngle = angle.IntSinAngle;
  rc->IntCosAngle = angle.IntCosAngle;
  rc->IntShearX = angle.IntShearX;
  rc->IntShearY = angle.IntShearY;
  return GL_OK;
}

UINT32 gr_StepRotationAngle(GP_ROTCONTEXT* rc, DOUBLE degrees) {
  return gr_SetRotationAngle(rc, degrees + rc->AngleRad * s_dRadToDeg);
}

UINT32 gr_SetCenterOfRotation(GP_ROTCONTEXT* rc, SINT x, SINT y) {
  rc->CenterX = x;
  rc->CenterY = y;
  return GL_OK;
}

UINT32 gr_SetRotationAreaSource(GP_ROTCONTEXT* rc, GRCONTEXTPTR source) {
  rc->pSrcGC = source;
  return GL_OK;
}

UINT32 gr_SetRotationAreaSrcOrg(GP_ROTCONTEXT* rc, SINT x, SINT y) {
  rc->RotAreaSrcOrg = PIXELPOS{x, y};
  return GL_OK;
}

UINT32 gr_SetRotationAreaDestOrg(GP_ROTCONTEXT* rc, SINT x, SINT y) {
  rc->RotAreaDestOrg = PIXELPOS{x, y};
  return GL_OK;
}

UINT32 gr_SetRotationAreaDim(GP_ROTCONTEXT* rc, SINT width, SINT height) {
  rc->RotAreaDim = PIXELDIM{gl_nSat((int64_t)width - 1), gl_nSat((int64_t)height - 1)};
  return GL_OK;
}

// Rounds to the nearest multiple of 1024, halves away from zero, and divides.
static int64_t s_s64Round1024(int64_t v) { return (v >= 0 ? v + 512 : v - 512) / 1024; }

UINT32 gr_PutStraightPoint(GP_ROTCONTEXT* rc, SINT x, SINT y, SINT* outX, SINT* outY) {
  // On the unit the products are 32-bit and wrap beyond about 2^21; here
  // they are formed in 64 bits, which gives the same results within that
  // range and the true rotation beyond it.
  const int64_t u = (int64_t)x * rc->IntCosAngle + (int64_t)y * rc->IntSinAngle;
  const int64_t v = (int64_t)y * rc->IntCosAngle - (int64_t)x * rc->IntSinAngle;
  *outX = gl_nSat(s_s64Round1024(u));
  *outY = gl_nSat(s_s64Round1024(v));
  return GL_OK;
}
