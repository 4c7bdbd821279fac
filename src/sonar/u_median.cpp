// Running median filters.
#include "sonar/u_median.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

std::array<U32, 256> s_au32Histogram{};

U8 median3(U8 a, U8 b, U8 c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// The window's sample at position p: the first sample before the start, the
// last after the end.
U8 edgeSample(const U8* pu8Data, S64 p, U32 n) {
  if (p < 0) return pu8Data[0];
  if (p >= static_cast<S64>(n)) return pu8Data[n - 1];
  return pu8Data[p];
}

void filter3(const U8* d, U8* out, U32 n) {
  for (U32 i = 1; i + 1 < n; ++i) out[i] = median3(d[i - 1], d[i], d[i + 1]);
}

void filter5(const U8* d, U8* out, U32 n) {
  for (U32 i = 1; i + 1 < n; ++i) {
    const S64 c = i;
    out[i] = static_cast<U8>(u32FastMedian5(edgeSample(d, c - 2, n), edgeSample(d, c - 1, n), d[i],
                                            edgeSample(d, c + 1, n), edgeSample(d, c + 2, n)));
  }
}

void filter7(const U8* d, U8* out, U32 n) {
  MEDIAN7_WINDOW w{};
  // The window centred on sample 1: positions -2 to 4.
  std::array<std::pair<U8, S32>, 7> start{};
  for (S32 k = 0; k < 7; ++k) start[k] = {edgeSample(d, k - 2, n), k - 2};
  std::sort(start.begin(), start.end());
  for (U32 k = 0; k < 7; ++k) {
    w.au8Value[k] = start[k].first;
    w.as32Position[k] = start[k].second;
  }
  for (U32 i = 1; i + 1 < n; ++i) {
    if (i > 1) {
      const S32 s32New = static_cast<S32>(i) + 3;
      U_MEDIAN_vReplace7(&w, s32New - 7, edgeSample(d, s32New, n), s32New);
    }
    out[i] = w.au8Value[3];
  }
}

void filterHistogram(const U8* d, U8* out, U32 n, U32 u32Length) {
  const S64 h = u32Length / 2;
  const U32 u32Rank = u32Length / 2 + 1;  // the upper middle
  // Before the start the window takes the sample it is centred on, so
  // those windows are counted afresh; later ones slide by one sample.
  auto value = [&](S64 p, U32 i) { return p < 0 ? d[i] : edgeSample(d, p, n); };
  for (U32 i = 1; i + 1 < n; ++i) {
    if (static_cast<S64>(i) <= h) {
      s_au32Histogram.fill(0);
      for (S64 p = i - h; p < static_cast<S64>(i) - h + u32Length; ++p) ++s_au32Histogram[value(p, i)];
    } else {
      --s_au32Histogram[d[i - 1 - h]];
      ++s_au32Histogram[edgeSample(d, static_cast<S64>(i) - h + u32Length - 1, n)];
    }
    U32 u32Seen = 0;
    U32 v = 0;
    for (; v < 255; ++v) {
      u32Seen += s_au32Histogram[v];
      if (u32Seen >= u32Rank) break;
    }
    out[i] = static_cast<U8>(v);
  }
}

}  // namespace

U32 u32FastMedian5(U32 a, U32 b, U32 c, U32 d, U32 e) {
  // Two values proven to lie below three others are the two smallest; the
  // median is the least of the rest.
  if (a > b) std::swap(a, b);
  if (c > d) std::swap(c, d);
  if (a > c) {  // a is below b, c and d
    std::swap(a, c);
    std::swap(b, d);
  }
  if (b > e) std::swap(b, e);
  if (b > c) {  // b is below c, d and e
    std::swap(b, c);
    std::swap(e, d);
  }
  return std::min(c, e);
}

void U_MEDIAN_vReplace7(MEDIAN7_WINDOW* pWindow, S32 s32OldPosition, U8 u8New, S32 s32NewPosition) {
  if (pWindow == nullptr) return;
  U32 k = 0;
  while (k < 7 && pWindow->as32Position[k] != s32OldPosition) ++k;
  if (k == 7) return;
  // Close the gap, then open one where the new value belongs.
  for (; k + 1 < 7; ++k) {
    pWindow->au8Value[k] = pWindow->au8Value[k + 1];
    pWindow->as32Position[k] = pWindow->as32Position[k + 1];
  }
  U32 j = 6;
  while (j > 0 && pWindow->au8Value[j - 1] > u8New) {
    pWindow->au8Value[j] = pWindow->au8Value[j - 1];
    pWindow->as32Position[j] = pWindow->as32Position[j - 1];
    --j;
  }
  pWindow->au8Value[j] = u8New;
  pWindow->as32Position[j] = s32NewPosition;
}

void U_MEDIAN_vFilter(const U8* pu8Data, U8* pu8Filtered, U32 u32DataLength, U32 u32FilterLength) {
  if (pu8Data == nullptr || pu8Filtered == nullptr || u32DataLength == 0) return;
  const U32 n = u32DataLength;
  if (u32FilterLength < 2 || n <= 2) {
    std::memmove(pu8Filtered, pu8Data, n);
    return;
  }
  switch (u32FilterLength) {
    case 3:
      filter3(pu8Data, pu8Filtered, n);
      break;
    case 5:
      filter5(pu8Data, pu8Filtered, n);
      break;
    case 7:
      filter7(pu8Data, pu8Filtered, n);
      break;
    default:
      filterHistogram(pu8Data, pu8Filtered, n, u32FilterLength);
      break;
  }
  pu8Filtered[0] = pu8Data[0];
  pu8Filtered[n - 1] = pu8Data[n - 1];
}
