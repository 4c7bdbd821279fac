// Modular arithmetic on 64-bit numbers for the authentication challenge.
// Products of two residues are exact while the modulus is at most 2^32, which
// every stored key's modulus is.
#pragma once

#include "kernel/l_types.h"

// b^e mod m by squaring. e = 0 gives 1 (also for m = 1 and m = 0); m = 0
// gives 0 otherwise, without dividing. The base is reduced first, so a base
// of 2^32 or more gives the right result.
U64 U_MODULARMATH_ullFastModularExponentiate(U64 b, U64 e, U64 m);
// The same by e - 1 multiplications: its cost grows with e itself.
U64 U_MODULARMATH_ullModularExponentiate(U64 b, U64 e, U64 m);
// The inverse of e modulo n (extended Euclid): when gcd(e, n) is not 1, the
// t with t * e = gcd(e, n) (mod n). 0 for e = 0.
U64 U_MODULARMATH_ullModuloInverse(S64 e, S64 n);
// The greatest common divisor; with a 0 argument the other one (0 for both).
U64 U_MODULARMATH_ullGCD(U64 a, U64 b);
// The least common multiple; 0 when either argument is 0.
U64 U_MODULARMATH_ullLCM(U64 a, U64 b);
