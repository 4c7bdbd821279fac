// Turned puts of 32-bit images: every destination pixel is mapped back into
// the image and mixed from the four nearest image pixels, weighted by their
// opacity, in 16.16 fixed point. The images must hold exactly width x height
// records (no runs).
#pragma once

#include "graphics/g_icon.h"
#include "graphics/g_image32.h"
#include "graphics/g_types.h"

// Turns the image by dRotateAngle radians (counter-clockwise on the screen)
// about pptRotateCenter (image pixels from the left and the bottom row), which
// lands on pptAnchor; bounded by the bitmap's size and its clip.
void G_IMAGE32_vPutRotated(BITMAP* pDest, const IMAGE32* pImage32, const POINT* pptAnchor,
                           const POINT* pptRotateCenter, double dRotateAngle);
// The same for kind-5 icons, bounded by the fixed 800 x 480 screen, mixing
// by division (may differ by one step per field from G_IMAGE32_vPutRotated).
void G_IMAGE32_vPutRotatedOld(BITMAP* pDest, const ICON* pImage32, const POINT* pptAnchor,
                              const POINT* pptRotateCenter, double dRotateAngle);
