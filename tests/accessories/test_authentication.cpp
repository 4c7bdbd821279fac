// Modular arithmetic and the RSA challenge's keys, against Python's pow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "accessories/u_authentication.h"
#include "accessories/u_modularmath.h"
#include "json_support.h"

namespace test_authentication {

namespace {

// Asks the oracle one line per request.
std::vector<std::string> oracle(const std::vector<std::string>& requests) {
  // Writes the requests to a temporary file, one per line, runs the Python oracle on that file and
  // returns its output lines, which callers read as one answer per request in the same order.
  SUPPORT_TempDir dir;
  std::string sText;
  for (const std::string& s : requests) {
    sText += s + "\n";
  }
  const auto lines = SUPPORT_Python("tests/accessories/crypto_oracle.py", {dir.write("requests", sText)});
  // This is a non-fatal check, so a short answer list still reaches the caller, and each caller
  // asserts the size again before indexing into it.
  EXPECT_EQ(lines.size(), requests.size()) << "python3 did not answer";
  return lines;
}

// Builds the oracle's "pow b e m" request, asking for b^e mod m.
std::string powRequest(U64 b, U64 e, U64 m) {
  return "pow " + std::to_string(b) + " " + std::to_string(e) + " " + std::to_string(m);
}

// Each row must give the same result from both the fast and the plain exponentiation; for example
// 4^13 mod 497 = 445, and exponent 0 gives 1 even when the modulus is 1 or 0.
TEST(ModularMath, KnownValues) {
  const struct {
    U64 b, e, m, r;
  } pows[] = {
      {4, 13, 497, 445},
      {4, 0, 497, 1},
      {7, 0, 1, 1},
      {5, 1, 1, 0},
      {0, 5, 7, 0},
      {2, 10, 1025, 1024},
      // Mended: a modulus of 0 gives 0 without dividing, but exponent 0 still 1.
      {5, 3, 0, 0},
      {5, 0, 0, 1},
      // Mended: a base of 2^32 or more is reduced before the first product.
      {(U64{1} << 63) + 5, 3, 1000003, 559157},
  };
  for (const auto& c : pows) {
    EXPECT_EQ(U_MODULARMATH_ullFastModularExponentiate(c.b, c.e, c.m), c.r)
        << c.b << "^" << c.e << " mod " << c.m;
    EXPECT_EQ(U_MODULARMATH_ullModularExponentiate(c.b, c.e, c.m), c.r)
        << c.b << "^" << c.e << " mod " << c.m;
  }

  // Where no inverse exists the expected result is 0, as for 0 mod 9 or 4 mod 6. A worked row: 17
  // * 2753 = 46801 = 15 * 3120 + 1, so the inverse of 17 mod 3120 is 2753. Likewise 10 reduces to
  // 3 mod 7, and 3 * 5 = 15 ≡ 1.
  const struct {
    S64 e, n;
    U64 r;
  } inverses[] = {{17, 3120, 2753}, {3, 7, 5}, {0, 9, 0}, {4, 6, 5}, {10, 7, 5}, {5, 1, 0}};
  for (const auto& c : inverses) {
    EXPECT_EQ(U_MODULARMATH_ullModuloInverse(c.e, c.n), c.r) << c.e << " mod " << c.n;
  }

  // In the last row the product 2^40 * 3 * 2^40 = 3 * 2^80 overflows 64 bits, yet the expected
  // LCM, 3 * 2^40, still fits.
  const struct {
    U64 a, b, gcd, lcm;
  } divisors[] = {
      {12, 18, 6, 36},
      {18, 12, 6, 36},
      {7, 7, 7, 7},
      {4, 6, 2, 12},
      {21, 6, 3, 42},
      {1, 9, 1, 9},
      // Mended: a 0 argument gives the other (GCD) and 0 (LCM) without dividing.
      {0, 9, 9, 0},
      {9, 0, 9, 0},
      {0, 0, 0, 0},
      // Mended: a multiple that fits in 64 bits is exact although a*b does not.
      {U64{1} << 40, U64{3} << 40, U64{1} << 40, U64{3} << 40},
  };
  for (const auto& c : divisors) {
    EXPECT_EQ(U_MODULARMATH_ullGCD(c.a, c.b), c.gcd) << c.a << ", " << c.b;
    EXPECT_EQ(U_MODULARMATH_ullLCM(c.a, c.b), c.lcm) << c.a << ", " << c.b;
  }
}

TEST(ModularMath, RandomOperandsAgreeWithPython) {
  // A fixed seed makes the 200 random cases the same on every run.
  std::mt19937_64 rng(20260612);
  auto below = [&](U64 u64Limit) { return rng() % u64Limit; };
  std::vector<std::string> requests;
  std::vector<U64> fast, slow, inverse;
  for (int i = 0; i < 200; i++) {
    // Adding 1 keeps the modulus at 1 or more, so the random cases never use modulus 0; every
    // operand stays below 2^32.
    const U64 m = 1 + below(U64{1} << 32);
    const U64 b = below(U64{1} << 32);
    const U64 e = below(U64{1} << 32);
    // The plain exponentiation only ever gets exponents below 2^16, while the fast one gets the
    // full range.
    const U64 eSmall = below(U64{1} << 16);
    requests.push_back(powRequest(b, e, m));
    fast.push_back(U_MODULARMATH_ullFastModularExponentiate(b, e, m));
    requests.push_back(powRequest(b, eSmall, m));
    slow.push_back(U_MODULARMATH_ullModularExponentiate(b, eSmall, m));
    requests.push_back("inv " + std::to_string(b) + " " + std::to_string(m));
    inverse.push_back(U_MODULARMATH_ullModuloInverse(static_cast<S64>(b), static_cast<S64>(m)));
  }
  const auto lines = oracle(requests);
  ASSERT_EQ(lines.size(), requests.size());
  // Each loop pass added three requests, so the answers for pass i sit at 3i (fast), 3i+1 (plain)
  // and 3i+2 (inverse).
  for (size_t i = 0; i < fast.size(); i++) {
    EXPECT_EQ(std::to_string(fast[i]), lines[3 * i]) << requests[3 * i];
    EXPECT_EQ(std::to_string(slow[i]), lines[3 * i + 1]) << requests[3 * i + 1];
    // The oracle answers "none" when b has no inverse mod m, and then the C result is not
    // compared.
    if (lines[3 * i + 2] != "none") {
      EXPECT_EQ(std::to_string(inverse[i]), lines[3 * i + 2]) << requests[3 * i + 2];
    }
  }
}

// The keys as scripts/rsa-keys makes them: n, e, d a line.
struct Key {
  U64 n, e, d;
};

std::vector<Key> scriptKeys() {
  std::vector<Key> keys;
  for (const std::string& s : SUPPORT_Python("scripts/rsa-keys", {})) {
    std::istringstream in(s);
    // The key is zero-initialised, so a line with fewer than three numbers leaves the missing
    // fields at 0.
    Key k{};
    in >> k.n >> k.e >> k.d;
    keys.push_back(k);
  }
  return keys;
}

TEST(Authentication, EveryKeyRoundTripsAsPythonComputes) {
  const auto keys = scriptKeys();
  ASSERT_EQ(keys.size(), static_cast<size_t>(RSA_KEY_COUNT)) << "scripts/rsa-keys did not run";
  std::mt19937_64 rng(7);
  std::vector<std::string> requests;
  std::vector<U64> results;
  for (int k = 0; k < RSA_KEY_COUNT; k++) {
    const Key& key = keys[static_cast<size_t>(k)];
    // The plaintexts cover both ends of the range [0, n) plus three random values inside it.
    std::vector<U64> plain = {0, 1, key.n - 1, rng() % key.n, rng() % key.n, rng() % key.n};
    const int nSize = static_cast<int>(plain.size());
    // Both conversions return heap arrays, which are released with free once this key is done.
    U64* pCipher = U_AUTHENTICATION_ullConvertToCiphertext(k, nSize, plain.data());
    ASSERT_NE(pCipher, nullptr);
    U64* pBack = U_AUTHENTICATION_ullConvertToPlaintext(k, nSize, pCipher);
    ASSERT_NE(pBack, nullptr);
    for (int i = 0; i < nSize; i++) {
      EXPECT_EQ(pBack[i], plain[static_cast<size_t>(i)]) << "key " << k;
      // Each value yields two oracle checks: plain^e mod n must equal the ciphertext, and cipher^d
      // mod n must equal the decrypted value. These results are pushed in the same order as the
      // requests.
      requests.push_back(powRequest(plain[static_cast<size_t>(i)], key.e, key.n));
      results.push_back(pCipher[i]);
      requests.push_back(powRequest(pCipher[i], key.d, key.n));
      results.push_back(pBack[i]);
    }
    free(pCipher);
    free(pBack);
  }
  const auto lines = oracle(requests);
  ASSERT_EQ(lines.size(), requests.size());
  for (size_t i = 0; i < results.size(); i++) {
    EXPECT_EQ(std::to_string(results[i]), lines[i]) << requests[i];
  }
}

time_t s_tNow = 1700000000;
// With this as the clock, the random plaintexts depend only on s_tNow, which the test moves by
// hand.
time_t testClock() { return s_tNow; }

// Two calls made in the same clock second must give identical arrays, and moving the clock forward
// one second must change them.
TEST(Authentication, RandomPlaintextsFollowTheSecond) {
  const auto keys = scriptKeys();
  ASSERT_EQ(keys.size(), static_cast<size_t>(RSA_KEY_COUNT));
  U_AUTHENTICATION_vSetClock(testClock);
  constexpr int SIZE = 64;
  for (int k = 0; k < RSA_KEY_COUNT; k++) {
    U64* pFirst = U_AUTHENTICATION_ullGetRandomPlaintext(k, SIZE);
    U64* pSecond = U_AUTHENTICATION_ullGetRandomPlaintext(k, SIZE);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    for (int i = 0; i < SIZE; i++) {
      EXPECT_EQ(pFirst[i], pSecond[i]) << "key " << k;
      EXPECT_LT(pFirst[i], keys[static_cast<size_t>(k)].n);
    }
    s_tNow += 1;
    U64* pLater = U_AUTHENTICATION_ullGetRandomPlaintext(k, SIZE);
    EXPECT_NE(memcmp(pFirst, pLater, SIZE * sizeof(U64)), 0) << "key " << k;
    free(pFirst);
    free(pSecond);
    free(pLater);
  }
  // Passing nullptr restores the library's default clock, so later tests do not see the test
  // clock.
  U_AUTHENTICATION_vSetClock(nullptr);
}

void* failingAlloc(size_t) { return nullptr; }

TEST(Authentication, RefusesWhatItCannotComputeSafely) {
  U64 au64[2] = {5, 6};
  const struct {
    const char* zName;
    int nKey;
    int nSize;
    U64* pInput;
  } cases[] = {
      {"key -1", -1, 1, au64},        {"key 10", 10, 1, au64},     {"key far out", 1 << 30, 1, au64},
      {"negative size", 0, -1, au64}, {"no input", 0, 2, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U_AUTHENTICATION_ullConvertToPlaintext(c.nKey, c.nSize, c.pInput), nullptr) << c.zName;
    EXPECT_EQ(U_AUTHENTICATION_ullConvertToCiphertext(c.nKey, c.nSize, c.pInput), nullptr) << c.zName;
    // The random-plaintext call takes no input array, so the null-input case is checked only
    // against the conversions.
    if (c.pInput != nullptr) {
      EXPECT_EQ(U_AUTHENTICATION_ullGetRandomPlaintext(c.nKey, c.nSize), nullptr) << c.zName;
    }
  }
  // Size 0: an empty array, nothing computed.
  U64* pEmpty = U_AUTHENTICATION_ullConvertToPlaintext(9, 0, nullptr);
  EXPECT_NE(pEmpty, nullptr);
  free(pEmpty);
  // A failed allocation gives NULL.
  U_AUTHENTICATION_vSetAllocator(failingAlloc);
  EXPECT_EQ(U_AUTHENTICATION_ullConvertToPlaintext(0, 2, au64), nullptr);
  EXPECT_EQ(U_AUTHENTICATION_ullGetRandomPlaintext(0, 2), nullptr);
  // Passing nullptr restores the default allocator so later allocations succeed again.
  U_AUTHENTICATION_vSetAllocator(nullptr);
}

}  // namespace

}  // namespace test_authentication
