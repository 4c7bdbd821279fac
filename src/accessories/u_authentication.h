// The RSA challenge on 64-bit numbers: ten stored key pairs (the key number is
// the index, 0-9) and three operations on arrays of values. Each returns a
// new array of `size` values from malloc, which the caller frees; NULL for a
// key number outside 0-9, a negative size, missing input or a failed
// allocation. One thread at a time: the random values use the process's one
// rand generator.
#pragma once

#include <cstddef>
#include <ctime>

#include "kernel/l_types.h"

typedef struct {
  U64 e;  // public exponent
  U64 n;  // modulus, below 2^32
} RSA_PublicKey;

typedef struct {
  U64 e;  // public exponent
  U64 n;  // modulus, below 2^32
  U64 d;  // private exponent: x^(e*d) = x mod n
} RSA_PrivateKey;

constexpr int RSA_KEY_COUNT = 10;

// Random plaintexts: srand with the current second at every call, then each
// value rand() modulo the key's n (so two calls in one second are equal).
U64* U_AUTHENTICATION_ullGetRandomPlaintext(int key, int size);
// value[i] = plaintext[i]^e mod n of the public key.
U64* U_AUTHENTICATION_ullConvertToCiphertext(int key, int size, U64* plaintext);
// value[i] = ciphertext[i]^d mod n of the private key: the answer to a challenge.
U64* U_AUTHENTICATION_ullConvertToPlaintext(int key, int size, U64* ciphertext);

// Test seams: the clock that seeds the random values (NULL restores time)
// and the allocator of the arrays (NULL restores malloc).
void U_AUTHENTICATION_vSetClock(time_t (*pfClock)(void));
void U_AUTHENTICATION_vSetAllocator(void* (*pfAlloc)(size_t));
