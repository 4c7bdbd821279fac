// Board set-up.
#include "graphics/h_platform.h"

#include "graphics/color.h"
#include "graphics/g_icon.h"
#include "graphics/grlib/gp_gl.h"

namespace {
// Offsets into gCOLOR_pcolColorTable at which the icon palette and the chart primitives' palette
// begin.
constexpr U32 ICON_PALETTE_SLOT = 80;
constexpr U32 CHART_PALETTE_SLOT = 148;
}  // namespace

void H_PLATFORM_vSetup() {
  G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + ICON_PALETTE_SLOT);
  gr_SetColorPalette(gCOLOR_pcolColorTable + CHART_PALETTE_SLOT);
}
