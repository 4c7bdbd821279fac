// Midpoint traces with closed-form jumps.
//
// Each recurrence keeps an invariant that ties s to (px, py), and as long as
// the trace runs (px <= py) one step of py is always enough, so py at any px
// is the largest value that keeps the decision term on its side:
//   circle:         s = px^2 + py^2 - D^2 - D             < 0
//   quarter:        s = px^2 + py^2 - 4R^2 - 2R           <= 0
//   quarter filled: s = -2R + px(px-1)/2 - (2R(2R+1) - py(py+1))/2 < 0
// Sizes are limited so that every term fits 64 unsigned bits.
#include "graphics/g_trace.h"

#include <algorithm>
#include <cassert>

namespace {

// Largest q in 0 .. hi with f(q) true, f monotone (true then false); -1 if none.
template <typename F>
int64_t s64LargestWhere(int64_t hi, F f) {
  if (hi < 0 || !f(0)) return -1;
  int64_t lo = 0;
  while (lo < hi) {
    int64_t mid = lo + (hi - lo + 1) / 2;
    if (f(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

int64_t s64PyAt(const G_TRACE* pTrace, int64_t px, int64_t pyHi) {
  const uint64_t x = uint64_t(px);
  switch (pTrace->eRule) {
    case G_TRACE_CIRCLE: {
      const uint64_t D = uint64_t(pTrace->size);
      const uint64_t k = D * D + D;  // px <= D while running
      if (x * x >= k) return -1;
      const uint64_t bound = k - x * x;
      return s64LargestWhere(pyHi, [&](int64_t q) { return uint64_t(q) * uint64_t(q) < bound; });
    }
    case G_TRACE_QUARTER: {
      const uint64_t T = uint64_t(pTrace->size);  // 2R
      const uint64_t k = T * T + T;
      if (x * x > k) return -1;
      const uint64_t bound = k - x * x;
      return s64LargestWhere(pyHi, [&](int64_t q) { return uint64_t(q) * uint64_t(q) <= bound; });
    }
    case G_TRACE_QUARTER_FILLED: {
      const uint64_t T = uint64_t(pTrace->size);  // 2R
      const uint64_t k = T * (T + 1) + 2 * T;     // twice 2R + R(2R+1)
      const uint64_t used = x * (x == 0 ? 0 : x - 1);
      if (used >= k) return -1;
      const uint64_t bound = k - used;
      return s64LargestWhere(pyHi, [&](int64_t q) { return uint64_t(q) * uint64_t(q + 1) < bound; });
    }
  }
  return -1;
}

int64_t s64SAt(const G_TRACE* pTrace, int64_t px, int64_t py) {
  // Evaluated only for states of a running trace, where these fit.
  const int64_t T = pTrace->size;
  switch (pTrace->eRule) {
    case G_TRACE_CIRCLE:
      return int64_t(uint64_t(px) * uint64_t(px) + uint64_t(py) * uint64_t(py) - uint64_t(T) * uint64_t(T) -
                     uint64_t(T));
    case G_TRACE_QUARTER:
      return int64_t(uint64_t(px) * uint64_t(px) + uint64_t(py) * uint64_t(py) - uint64_t(T) * uint64_t(T) -
                     uint64_t(T));
    case G_TRACE_QUARTER_FILLED:
      return int64_t(uint64_t(-T) + uint64_t(px) * uint64_t(px == 0 ? 0 : px - 1) / 2 -
                     (uint64_t(T) * uint64_t(T + 1) - uint64_t(py) * uint64_t(py + 1)) / 2);
  }
  return 0;
}

}  // namespace

void G_TRACE_vInit(G_TRACE* pTrace, G_TRACE_RULE eRule, int64_t size) {
  assert(size >= 0 && size < (int64_t{1} << 32));
  pTrace->eRule = eRule;
  pTrace->size = size;
  pTrace->px = 0;
  pTrace->py = size;
  pTrace->s = -size;
}

void G_TRACE_vStep(G_TRACE* pTrace) {
  switch (pTrace->eRule) {
    case G_TRACE_CIRCLE:
      pTrace->s += 2 * pTrace->px + 1;
      pTrace->px++;
      if (pTrace->s >= 0) {
        pTrace->py--;
        pTrace->s -= 2 * pTrace->py + 1;
      }
      break;
    case G_TRACE_QUARTER:
      pTrace->s += 2 * pTrace->px + 1;
      pTrace->px++;
      if (pTrace->s > 0) {
        pTrace->py--;
        pTrace->s -= 2 * pTrace->py + 1;
      }
      break;
    case G_TRACE_QUARTER_FILLED:
      pTrace->s += pTrace->px;
      pTrace->px++;
      if (pTrace->s >= 0) {
        pTrace->s -= pTrace->py;
        pTrace->py--;
      }
      break;
  }
}

void G_TRACE_vJump(G_TRACE* pTrace, int64_t px) {
  if (px <= pTrace->px) return;
  int64_t py = s64PyAt(pTrace, px, pTrace->py);
  pTrace->px = px;
  if (py < px) {
    // Past the end of the trace: leave a stopped state.
    pTrace->py = px - 1;
    return;
  }
  pTrace->py = py;
  pTrace->s = s64SAt(pTrace, px, py);
}

int64_t G_TRACE_s64LastPx(const G_TRACE* pFresh) {
  return s64LargestWhere(pFresh->size, [&](int64_t px) { return s64PyAt(pFresh, px, pFresh->size) >= px; });
}

G_TRACE_RANGE G_TRACE_rangeDistances(int64_t c, int64_t lo, int64_t hi) {
  if (lo > hi) return {1, 0};
  if (c < lo) return {lo - c, hi - c};
  if (c > hi) return {c - hi, c - lo};
  return {0, std::max(c - lo, hi - c)};
}

G_TRACE_RANGE G_TRACE_rangeForA(G_TRACE_RANGE a) {
  if (a.first > a.last) return a;
  return {2 * a.first, 2 * a.last + 1};
}

G_TRACE_RANGE G_TRACE_rangeForB(const G_TRACE* pFresh, G_TRACE_RANGE b) {
  if (b.first > b.last) return b;
  // py falls as px rises: find the px where py first drops to 2 * b.last + 1
  // or below, and the last px where it is still 2 * b.first or more.
  const int64_t end = pFresh->size;  // px never passes the size while running
  auto pyAt = [&](int64_t px) { return s64PyAt(pFresh, px, pFresh->size); };
  int64_t firstBelow = s64LargestWhere(end, [&](int64_t px) { return pyAt(px) > 2 * b.last + 1; }) + 1;
  int64_t lastAbove = s64LargestWhere(end, [&](int64_t px) { return pyAt(px) >= 2 * b.first; });
  return {firstBelow, lastAbove};
}

void G_TRACE_vMerge(std::vector<G_TRACE_RANGE>* pRanges) {
  std::vector<G_TRACE_RANGE>& r = *pRanges;
  r.erase(std::remove_if(r.begin(), r.end(),
                         [](const G_TRACE_RANGE& x) { return x.first > x.last || x.last < 0; }),
          r.end());
  std::sort(r.begin(), r.end(),
            [](const G_TRACE_RANGE& x, const G_TRACE_RANGE& y) { return x.first < y.first; });
  std::vector<G_TRACE_RANGE> out;
  for (const G_TRACE_RANGE& x : r) {
    if (!out.empty() && x.first <= out.back().last + 1) {
      out.back().last = std::max(out.back().last, x.last);
    } else {
      out.push_back(x);
    }
  }
  r.swap(out);
}
