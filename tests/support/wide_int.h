// A signed 128-bit integer for exact reference results in tests: the
// unit's 32-bit processor has no __int128, and the references must be the
// same numbers on every build. Two's complement in two 64-bit halves;
// arithmetic wraps modulo 2^128, division truncates towards zero and a
// zero divisor is the caller's fault, as with the built-in integers.
#pragma once

#include <cstdint>
#include <type_traits>

class SUPPORT_S128 {
 public:
  constexpr SUPPORT_S128() = default;
  constexpr SUPPORT_S128(int64_t n) : m_u64Hi(n < 0 ? ~uint64_t{0} : 0), m_u64Lo(static_cast<uint64_t>(n)) {}

  // Integral targets take the low bits (as a cast of __int128 does);
  // floating-point targets the nearest value.
  template <typename T>
  constexpr explicit operator T() const {
    if constexpr (std::is_floating_point_v<T>) {
      // The magnitude's halves as unsigned numbers (the least value's
      // magnitude, 2^127, is then right too).
      const SUPPORT_S128 mag = bNegative() ? -*this : *this;
      const T v =
          static_cast<T>(mag.m_u64Hi) * static_cast<T>(18446744073709551616.0) + static_cast<T>(mag.m_u64Lo);
      return bNegative() ? -v : v;
    } else {
      return static_cast<T>(m_u64Lo);
    }
  }

  friend constexpr SUPPORT_S128 operator-(const SUPPORT_S128& a) { return SUPPORT_S128(0) - a; }
  friend constexpr SUPPORT_S128 operator+(const SUPPORT_S128& a, const SUPPORT_S128& b) {
    const uint64_t u64Lo = a.m_u64Lo + b.m_u64Lo;
    return make(a.m_u64Hi + b.m_u64Hi + (u64Lo < a.m_u64Lo ? 1 : 0), u64Lo);
  }
  friend constexpr SUPPORT_S128 operator-(const SUPPORT_S128& a, const SUPPORT_S128& b) {
    return make(a.m_u64Hi - b.m_u64Hi - (a.m_u64Lo < b.m_u64Lo ? 1 : 0), a.m_u64Lo - b.m_u64Lo);
  }
  friend constexpr SUPPORT_S128 operator*(const SUPPORT_S128& a, const SUPPORT_S128& b) {
    // The low halves' full product, plus the cross terms (mod 2^128).
    const uint64_t a0 = a.m_u64Lo & 0xFFFFFFFFu, a1 = a.m_u64Lo >> 32;
    const uint64_t b0 = b.m_u64Lo & 0xFFFFFFFFu, b1 = b.m_u64Lo >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t u64Mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    const uint64_t u64Lo = (u64Mid << 32) | (p00 & 0xFFFFFFFFu);
    const uint64_t u64Hi =
        p11 + (p01 >> 32) + (p10 >> 32) + (u64Mid >> 32) + a.m_u64Hi * b.m_u64Lo + a.m_u64Lo * b.m_u64Hi;
    return make(u64Hi, u64Lo);
  }
  friend constexpr SUPPORT_S128 operator/(const SUPPORT_S128& a, const SUPPORT_S128& b) {
    const bool bNeg = a.bNegative() != b.bNegative();
    const SUPPORT_S128 n = a.bNegative() ? -a : a;
    const SUPPORT_S128 d = b.bNegative() ? -b : b;
    // Restoring long division of the magnitudes, one bit at a time.
    SUPPORT_S128 q, r;
    for (int i = 127; i >= 0; --i) {
      r = make((r.m_u64Hi << 1) | (r.m_u64Lo >> 63), (r.m_u64Lo << 1) | n.bit(i));
      if (!bLessUnsigned(r, d)) {
        r = r - d;
        if (i >= 64) {
          q.m_u64Hi |= uint64_t{1} << (i - 64);
        } else {
          q.m_u64Lo |= uint64_t{1} << i;
        }
      }
    }
    return bNeg ? -q : q;
  }

  friend constexpr bool operator==(const SUPPORT_S128& a, const SUPPORT_S128& b) {
    return a.m_u64Hi == b.m_u64Hi && a.m_u64Lo == b.m_u64Lo;
  }
  friend constexpr bool operator<(const SUPPORT_S128& a, const SUPPORT_S128& b) {
    if (a.m_u64Hi != b.m_u64Hi) return static_cast<int64_t>(a.m_u64Hi) < static_cast<int64_t>(b.m_u64Hi);
    return a.m_u64Lo < b.m_u64Lo;
  }
  friend constexpr bool operator!=(const SUPPORT_S128& a, const SUPPORT_S128& b) { return !(a == b); }
  friend constexpr bool operator>(const SUPPORT_S128& a, const SUPPORT_S128& b) { return b < a; }
  friend constexpr bool operator<=(const SUPPORT_S128& a, const SUPPORT_S128& b) { return !(b < a); }
  friend constexpr bool operator>=(const SUPPORT_S128& a, const SUPPORT_S128& b) { return !(a < b); }

 private:
  static constexpr SUPPORT_S128 make(uint64_t u64Hi, uint64_t u64Lo) {
    SUPPORT_S128 v;
    v.m_u64Hi = u64Hi;
    v.m_u64Lo = u64Lo;
    return v;
  }
  static constexpr bool bLessUnsigned(const SUPPORT_S128& a, const SUPPORT_S128& b) {
    return a.m_u64Hi != b.m_u64Hi ? a.m_u64Hi < b.m_u64Hi : a.m_u64Lo < b.m_u64Lo;
  }
  constexpr bool bNegative() const { return (m_u64Hi >> 63) != 0; }
  constexpr uint64_t bit(int i) const { return ((i >= 64 ? m_u64Hi >> (i - 64) : m_u64Lo >> i)) & 1u; }

  uint64_t m_u64Hi = 0;  // upper 64 bits, the sign in the top bit
  uint64_t m_u64Lo = 0;  // lower 64 bits
};
