// The midpoint traces behind circles, arcs and rounded corners (for use by
// the drawing modules of this folder only). A trace walks px = 0, 1, 2 ...
// on a half-pixel grid while px <= py; its state after any number of steps
// has a closed form, so a drawing can jump over the steps whose points cannot
// reach the clip, and a circle of any diameter costs what crosses the clip.
#pragma once

#include <cstdint>
#include <vector>

enum G_TRACE_RULE {
  G_TRACE_CIRCLE,          // x = 0, d = D, s = -D; s += 2x + 1; if s >= 0: d--, s -= 2d + 1
  G_TRACE_QUARTER,         // px = 0, py = 2R, s = -2R; s += 2px + 1; if s > 0: py--, s -= 2py + 1
  G_TRACE_QUARTER_FILLED,  // px = 0, py = 2R, s = -2R; s += px; if s >= 0: s -= py, py--
};

struct G_TRACE {
  G_TRACE_RULE eRule;  // which recurrence
  int64_t size;        // D, or 2R
  int64_t px;          // minor half-pixel coordinate, from 0
  int64_t py;          // major half-pixel coordinate, from size down
  int64_t s;           // the decision term
};

// size: the diameter D (below 2^32), or 2R with R below 2^31.
void G_TRACE_vInit(G_TRACE* pTrace, G_TRACE_RULE eRule, int64_t size);
inline bool G_TRACE_bRunning(const G_TRACE* pTrace) { return pTrace->px <= pTrace->py; }
void G_TRACE_vStep(G_TRACE* pTrace);
// The state the steps would reach at px (px not below the current one).
void G_TRACE_vJump(G_TRACE* pTrace, int64_t px);

// The last px at which a fresh trace still runs.
int64_t G_TRACE_s64LastPx(const G_TRACE* pFresh);

// Inclusive ranges of px.
struct G_TRACE_RANGE {
  int64_t first;
  int64_t last;
};

// Distances |v - c| for v in lo .. hi, as an inclusive range (empty when lo > hi).
G_TRACE_RANGE G_TRACE_rangeDistances(int64_t c, int64_t lo, int64_t hi);
// The px whose a = floor(px / 2) lies in the given range of a.
G_TRACE_RANGE G_TRACE_rangeForA(G_TRACE_RANGE a);
// The px of a fresh trace whose b = floor(py / 2) lies in the given range of b.
G_TRACE_RANGE G_TRACE_rangeForB(const G_TRACE* pFresh, G_TRACE_RANGE b);

// Runs a fresh trace over the union of the ranges (in any order, overlapping
// or empty), calling vVisit(px, py) at each step it passes while running.
template <typename VISIT>
void G_TRACE_vRun(G_TRACE* pTrace, std::vector<G_TRACE_RANGE> ranges, VISIT vVisit);

// Implementation of the template.
void G_TRACE_vMerge(std::vector<G_TRACE_RANGE>* pRanges);

template <typename VISIT>
void G_TRACE_vRun(G_TRACE* pTrace, std::vector<G_TRACE_RANGE> ranges, VISIT vVisit) {
  G_TRACE_vMerge(&ranges);
  for (const G_TRACE_RANGE& r : ranges) {
    if (!G_TRACE_bRunning(pTrace)) return;
    if (r.first > pTrace->px) G_TRACE_vJump(pTrace, r.first);
    while (G_TRACE_bRunning(pTrace) && pTrace->px <= r.last) {
      vVisit(pTrace->px, pTrace->py);
      G_TRACE_vStep(pTrace);
    }
  }
}
