// Modular exponentiation, inverse, GCD and LCM.
#include "accessories/u_modularmath.h"

U64 U_MODULARMATH_ullFastModularExponentiate(U64 b, U64 e, U64 m) {
  if (e == 0) {
    return 1;
  }
  if (m == 0) {
    return 0;
  }
  // Reducing the base first keeps every product below 2^64 for a challenge
  // of any size.
  b %= m;
  U64 r = 1;
  for (;;) {
    if ((e & 1) != 0) {
      r = (r * b) % m;
    }
    e >>= 1;
    if (e == 0) {
      return r;
    }
    b = (b * b) % m;
  }
}

U64 U_MODULARMATH_ullModularExponentiate(U64 b, U64 e, U64 m) {
  if (e == 0) {
    return 1;
  }
  if (m == 0) {
    return 0;
  }
  b %= m;
  U64 r = b;
  for (U64 i = 1; i < e; i++) {
    r = (r * b) % m;
  }
  return r;
}

U64 U_MODULARMATH_ullModuloInverse(S64 e, S64 n) {
  if (e == 0) {
    return 0;
  }
  S64 u = n;
  S64 v = e;
  S64 t0 = 0;
  S64 t1 = 1;
  for (;;) {
    const S64 q = u / v;
    const S64 r = u - q * v;
    if (r == 0) {
      break;
    }
    u = v;
    v = r;
    const S64 t = t0 - q * t1;
    t0 = t1;
    t1 = t;
  }
  if (t1 < 0) {
    t1 += n;
  }
  return static_cast<U64>(t1);
}

U64 U_MODULARMATH_ullGCD(U64 a, U64 b) {
  while (a != 0 && b != 0) {
    if (a > b) {
      a %= b;
    } else {
      b %= a;
    }
  }
  return a != 0 ? a : b;
}

U64 U_MODULARMATH_ullLCM(U64 a, U64 b) {
  if (a == 0 || b == 0) {
    return 0;
  }
  // Dividing before multiplying keeps every multiple that fits in 64 bits
  // exact.
  return a / U_MODULARMATH_ullGCD(a, b) * b;
}
