// Helpers of the outline and filled shapes of this folder (not for use
// outside it): clipped puts at 64-bit positions, clamped rows, and the rows
// of a filled trace, each once at its widest span.
#pragma once

#include <cstdint>

#include "graphics/g_trace.h"
#include "graphics/g_types.h"

// Puts or blends the pixel when the 64-bit position passes the clip.
void G_SHAPE_vPut(const BITMAP* pDest, int64_t x, int64_t y, COLOR color, bool bBlend, uint8_t u8Alpha);
// A horizontal span x0 .. x1 (x0 <= x1) on row y, clamped and stored or blended.
void G_SHAPE_vRow(const BITMAP* pDest, int64_t y, int64_t x0, int64_t x1, COLOR color, uint8_t u8Alpha);

// A filled trace draws, at every even px with a = px / 2 and b = py / 2, the
// rows at offset b with half-extent a and at offset a with half-extent b.
// These spans overlap; this calls vRow(t, ext) once per row offset t with
// the widest extent any of them gives it, so every pixel is drawn once.
// Row offset t = a comes from the step px = 2t (its b is at least t, and
// nothing wider reaches that row); a row beyond the last a comes from the
// last step whose b equals it. tRange limits the offsets wanted.
template <typename ROW>
void G_SHAPE_vFilledRows(G_TRACE* pTrace, G_TRACE_RANGE tRange, ROW vRow) {
  const int64_t lastA = G_TRACE_s64LastPx(pTrace) / 2;
  G_TRACE_RANGE ranges[2] = {G_TRACE_rangeForA(tRange), G_TRACE_rangeForB(pTrace, tRange)};
  G_TRACE_vRun(pTrace, {ranges[0], ranges[1]}, [&](int64_t px, int64_t py) {
    if (px % 2 != 0) return;
    const int64_t a = px / 2, b = py / 2;
    if (a >= tRange.first && a <= tRange.last) vRow(a, b);
    if (b > lastA && b >= tRange.first && b <= tRange.last) {
      G_TRACE next = *pTrace;
      G_TRACE_vStep(&next);
      G_TRACE_vStep(&next);
      if (!G_TRACE_bRunning(&next) || next.py / 2 < b) vRow(b, a);
    }
  });
}
