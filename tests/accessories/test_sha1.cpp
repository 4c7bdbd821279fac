// SHA-1 digests: the standard's examples, messages around the padding's
// boundaries fed in chunks against Python's hashlib, and the two misuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "accessories/u_sha1.h"
#include "json_support.h"

namespace test_sha1 {

namespace {

// Prints the five state words H[0] to H[4] as eight hex digits each, which makes 40 characters
// plus the terminator in ac. After U_SHA1_bFinal this text is the digest.
std::string hex(const SHA1_CTX& ctx) {
  char ac[41];
  snprintf(ac, sizeof ac, "%08x%08x%08x%08x%08x", ctx.H[0], ctx.H[1], ctx.H[2], ctx.H[3], ctx.H[4]);
  return ac;
}

// Digests the whole message in one input call. U_SHA1_bFinal returns FALSE when the context is not
// corrupted, which every valid message here must give.
std::string digestWhole(const std::string& s) {
  SHA1_CTX ctx;
  U_SHA1_vReset(&ctx);
  U_SHA1_vInput(&ctx, s.data(), static_cast<U32>(s.size()));
  EXPECT_EQ(U_SHA1_bFinal(&ctx), FALSE);
  return hex(ctx);
}

TEST(Sha1, StandardExamples) {
  const struct {
    const char* zName;
    std::string sMessage;
    const char* zDigest;
  } cases[] = {
      {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"a million a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(digestWhole(c.sMessage), c.zDigest) << c.zName;
  }
}

TEST(Sha1, PiecesAndBoundariesAgreeWithPython) {
  // A fixed seed makes the lengths, bytes and chunk sizes the same on every run.
  std::mt19937 rng(180);
  // 55 bytes plus the 0x80 byte and the 8 length bytes fill exactly one 64-byte block, while 56
  // needs a second block; 119 and 120 mark the same edge for two blocks.
  std::vector<size_t> lengths = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 200};
  for (int i = 0; i < 20; i++) {
    lengths.push_back(rng() % 201);
  }
  std::vector<std::string> requests;
  std::vector<std::string> messages;
  for (size_t n : lengths) {
    std::string s(n, '\0');
    std::string sHex;
    for (char& c : s) {
      // Each byte takes the low 8 bits of a draw, and its two hex digits go into the request line.
      c = static_cast<char>(rng());
      char ac[3];
      snprintf(ac, sizeof ac, "%02x", static_cast<unsigned char>(c));
      sHex += ac;
    }
    messages.push_back(s);
    // An empty message is sent as "-" so the request line still has a word after "sha1".
    requests.push_back("sha1 " + (sHex.empty() ? std::string("-") : sHex));
  }
  SUPPORT_TempDir dir;
  std::string sRequests;
  for (const auto& r : requests) {
    sRequests += r + "\n";
  }
  const auto lines = SUPPORT_Python("tests/accessories/crypto_oracle.py", {dir.write("requests", sRequests)});
  // The oracle must answer one line per request, in order, for lines[m] to belong to messages[m].
  ASSERT_EQ(lines.size(), messages.size()) << "python3 did not answer";

  for (size_t m = 0; m < messages.size(); m++) {
    const std::string& s = messages[m];
    EXPECT_EQ(digestWhole(s), lines[m]) << "whole, " << s.size() << " bytes";

    SHA1_CTX ctx;
    U_SHA1_vReset(&ctx);
    // One byte per call, so every block boundary is crossed between inputs.
    for (char c : s) {
      U_SHA1_vInput(&ctx, &c, 1);
    }
    EXPECT_EQ(U_SHA1_bFinal(&ctx), FALSE);
    EXPECT_EQ(hex(ctx), lines[m]) << "byte by byte, " << s.size() << " bytes";

    U_SHA1_vReset(&ctx);
    size_t nDone = 0;
    while (nDone < s.size()) {
      // Pieces of 0 to 69 bytes, cut to what remains. Zero-length inputs are included, and the
      // loop ends once nDone reaches the size.
      const size_t nPiece = std::min<size_t>(rng() % 70, s.size() - nDone);
      U_SHA1_vInput(&ctx, s.data() + nDone, static_cast<U32>(nPiece));
      nDone += nPiece;
    }
    EXPECT_EQ(U_SHA1_bFinal(&ctx), FALSE);
    EXPECT_EQ(hex(ctx), lines[m]) << "in chunks, " << s.size() << " bytes";
  }
}

// FALSE from U_SHA1_bFinal means a good digest; TRUE means a corrupted context.
TEST(Sha1, MisuseCorruptsTheContext) {
  SHA1_CTX ctx;
  U_SHA1_vReset(&ctx);
  U_SHA1_vInput(&ctx, "abc", 3);
  ASSERT_EQ(U_SHA1_bFinal(&ctx), FALSE);
  // A second final keeps the digest.
  EXPECT_EQ(U_SHA1_bFinal(&ctx), FALSE);
  EXPECT_EQ(hex(ctx), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // Input after the final corrupts.
  U_SHA1_vInput(&ctx, "d", 1);
  EXPECT_EQ(ctx.bCorrupted, TRUE);
  EXPECT_EQ(U_SHA1_bFinal(&ctx), TRUE);

  // A message of 2^64 bits cannot be digested: the length preset to
  // 2^64 - 8 bits takes one more byte and then no more.
  U_SHA1_vReset(&ctx);
  // The two halves hold the length in bits: 0xFFFFFFFF and 0xFFFFFFF8 together make 2^64 - 8, and
  // one more byte of 8 bits reaches 2^64.
  ctx.u32LengthHigh = 0xFFFFFFFFu;
  ctx.u32LengthLow = 0xFFFFFFF8u;
  U_SHA1_vInput(&ctx, "x", 1);
  EXPECT_EQ(ctx.bCorrupted, TRUE);
  // Once the context is corrupted, further input leaves nIndex where it was, so "yz" is dropped.
  const int nIndex = ctx.nIndex;
  U_SHA1_vInput(&ctx, "yz", 2);
  EXPECT_EQ(ctx.nIndex, nIndex);
  EXPECT_EQ(U_SHA1_bFinal(&ctx), TRUE);

  // One byte short of the limit is still a valid message.
  U_SHA1_vReset(&ctx);
  ctx.u32LengthHigh = 0xFFFFFFFFu;
  // 2^64 - 16 bits plus one byte of 8 bits gives 2^64 - 8, still below the limit.
  ctx.u32LengthLow = 0xFFFFFFF0u;
  U_SHA1_vInput(&ctx, "x", 1);
  EXPECT_EQ(ctx.bCorrupted, FALSE);
  EXPECT_EQ(U_SHA1_bFinal(&ctx), FALSE);
}

}  // namespace

}  // namespace test_sha1
