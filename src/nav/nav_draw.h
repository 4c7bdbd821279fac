// Small helpers shared by the chart and bird's-eye overlays: colour-table
// entries, settings fetched without their validity, the 14-pixel font of the
// language, the pen and brush of the chart library, and positions made
// relative to the view's centre with the east-west difference wrapped.
#pragma once

#include "core/h_database.h"
#include "graphics/color.h"
#include "graphics/g_fonts.h"
#include "graphics/u_wstring.h"
#include "nav/nav_view_info.h"
#include "navdata/t_nav_twr.h"

namespace navdraw {

inline COLOR entry(U32 n) { return gCOLOR_pcolColorTable[n]; }
// An RGB565 value passed to the chart library as a direct colour.
inline SINT direct(COLOR c) { return static_cast<SINT>(0x80000000u | c); }

inline bool fetchTrue(FOURCHARID id) {
  BOOLEAN b = FALSE;
  return H_DATABASE_bFetchBoolean(id, &b, nullptr, nullptr) && b;
}
inline bool fetchU32(FOURCHARID id, U32* p) { return H_DATABASE_bFetchU32(id, p, nullptr, nullptr) != FALSE; }
inline bool fetchS32(FOURCHARID id, S32* p) { return H_DATABASE_bFetchS32(id, p, nullptr, nullptr) != FALSE; }
inline bool fetchFloat(FOURCHARID id, float* p) {
  return H_DATABASE_bFetchFloat(id, p, nullptr, nullptr) != FALSE;
}

inline const FONT_DEF* font14() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
}

inline void thin(GR_CONTEXT* gc) {
  gr_SetDrawingTool(gc, STD_PEN);
  gr_SetPixelSize(gc, 1);
}
inline void brush(GR_CONTEXT* gc, SINT n) {
  gr_SetDrawingTool(gc, BRUSH);
  gr_SetPixelSize(gc, n);
}

inline S64 relX(const NAV_VIEW_INFO* pNVI, S32 x) {
  S64 dx = S64{x} - pNVI->ptCenterMM.x;
  if (dx > T_NAV_MERCATOR_MAX_X) dx -= NV_CIRCUMFERENCE_X;
  if (dx < -T_NAV_MERCATOR_MAX_X) dx += NV_CIRCUMFERENCE_X;
  return dx;
}
inline S64 relY(const NAV_VIEW_INFO* pNVI, S32 y) { return S64{y} - pNVI->ptCenterMM.y; }

}  // namespace navdraw
