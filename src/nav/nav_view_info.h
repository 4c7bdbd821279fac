// The drawing context of one frame of the chart view, the manager's chart
// preview and the bird's-eye view, handed to every overlay and renderer.
//
// It carries the chart primitive library's context, whose BOOL clashes with
// the AIS records' BOOL, so it stands in a header of its own: code that
// includes the AIS records never includes this one.
#pragma once

#include "graphics/g_types.h"
#include "graphics/grlib/gp_gl.h"
#include "kernel/l_types.h"

typedef struct tag_NAV_VIEW_INFO {
  BITMAP* pBitmap;           // the pane's surface: the screen with clip and full-screen clip on the pane
  GR_CONTEXT GrContext;      // the chart library's context on that surface, clipped to the pane
  POINT ptBoatMM;            // the boat ("ILON", "ILAT"), mercator metres
  float fBoatHeading;        // "IHDG", degrees
  POINT ptCenterMM;          // the chart point drawn at CenterOffset
  POINT CenterOffset;        // its pixel, y upwards
  float fHeading;            // heading of the centred object (boat or cursor)
  S32 nChartRotation;        // whole degrees 0-359; 0 north up
  GP_ROTCONTEXT RotContext;  // reset, then set to nChartRotation when that is not 0
  S32 nWindowWidth;          // pane width in pixels
  S32 nWindowHeight;         // screen height (chart view) or pane height (preview)
  S32 nChartScale;           // the scale exponent, 9-23
  S32 nPixelsPerMMM;         // pixels per 2^20 mercator metres
  S32 nEyeOffsetMM;          // bird's-eye view only
  S32 nHorizonMM;            // bird's-eye horizon; nothing reads it
  BOOLEAN bCursorActive;     // the view is centred on the cursor
  BOOLEAN bOldEyes;          // always FALSE in the chart view
} NAV_VIEW_INFO;
