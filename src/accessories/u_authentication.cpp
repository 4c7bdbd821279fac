// The RSA challenge's key tables and operations.
#include "accessories/u_authentication.h"

#include <cstdlib>

#include "accessories/u_modularmath.h"
#include "kernel/l_clock.h"

namespace {

// Made by scripts/rsa-keys --cpp (seeded: the same keys at every run). A peer
// answers or checks challenges only with the same tables.
constexpr RSA_PublicKey s_PublicKeys[RSA_KEY_COUNT] = {
    {65537, 3274782583u}, {65537, 2558764079u}, {65537, 2719550063u}, {65537, 2299957589u},
    {65537, 3340794631u}, {65537, 2280898181u}, {65537, 3251042183u}, {65537, 2155741297u},
    {65537, 3348650093u}, {65537, 2826291341u},
};
// Row i goes with s_PublicKeys[i] and holds the same e and n, so a value raised to e with one row
// and then to d with the other comes back to itself.
constexpr RSA_PrivateKey s_PrivateKeys[RSA_KEY_COUNT] = {
    {65537, 3274782583u, 506404169u},  {65537, 2558764079u, 344482325u}, {65537, 2719550063u, 835000073u},
    {65537, 2299957589u, 25802189u},   {65537, 3340794631u, 115914737u}, {65537, 2280898181u, 8372033u},
    {65537, 3251042183u, 211910273u},  {65537, 2155741297u, 69415973u},  {65537, 3348650093u, 1015923347u},
    {65537, 2826291341u, 1275873191u},
};

// The default clock. The clock setter falls back to it when it is given NULL.
time_t currentSecond() { return L_CLOCK_tWallSeconds(); }

// Read once per call of the random-plaintext function to seed rand. The setters below are the only
// way to replace it.
time_t (*s_pfClock)(void) = currentSecond;
void* (*s_pfAlloc)(size_t) = malloc;

// An array of size values; size 0 gives an empty but valid array.
U64* newValues(int key, int size) {
  // Every operation fails here, before allocating, for a bad key or a negative size. Size 0 still
  // allocates one value, so the caller gets a pointer it can free.
  if (key < 0 || key >= RSA_KEY_COUNT || size < 0) {
    return nullptr;
  }
  return static_cast<U64*>(s_pfAlloc(sizeof(U64) * static_cast<size_t>(size > 0 ? size : 1)));
}

U64* convert(int key, int size, const U64* pInput, U64 u64Exponent, U64 u64Modulus) {
  U64* pValues = newValues(key, size);
  // With size 0 no input is needed: the loop below reads nothing.
  if (pValues == nullptr || (size > 0 && pInput == nullptr)) {
    free(pValues);
    return nullptr;
  }
  for (int i = 0; i < size; i++) {
    pValues[i] = U_MODULARMATH_ullFastModularExponentiate(pInput[i], u64Exponent, u64Modulus);
  }
  return pValues;
}

}  // namespace

U64* U_AUTHENTICATION_ullGetRandomPlaintext(int key, int size) {
  U64* pValues = newValues(key, size);
  if (pValues == nullptr) {
    return nullptr;
  }
  // Reseeding resets the one rand sequence that the whole process shares.
  srand(static_cast<unsigned>(s_pfClock()));
  for (int i = 0; i < size; i++) {
    // The modulo keeps each value below the key's modulus, so each value is a plaintext the key
    // can encrypt.
    pValues[i] = static_cast<U64>(rand()) % s_PublicKeys[key].n;
  }
  return pValues;
}

U64* U_AUTHENTICATION_ullConvertToCiphertext(int key, int size, U64* plaintext) {
  if (key < 0 || key >= RSA_KEY_COUNT) {
    return nullptr;
  }
  return convert(key, size, plaintext, s_PublicKeys[key].e, s_PublicKeys[key].n);
}

U64* U_AUTHENTICATION_ullConvertToPlaintext(int key, int size, U64* ciphertext) {
  if (key < 0 || key >= RSA_KEY_COUNT) {
    return nullptr;
  }
  return convert(key, size, ciphertext, s_PrivateKeys[key].d, s_PrivateKeys[key].n);
}

void U_AUTHENTICATION_vSetClock(time_t (*pfClock)(void)) {
  s_pfClock = pfClock != nullptr ? pfClock : currentSecond;
}

void U_AUTHENTICATION_vSetAllocator(void* (*pfAlloc)(size_t)) {
  s_pfAlloc = pfAlloc != nullptr ? pfAlloc : malloc;
}
