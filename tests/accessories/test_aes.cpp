// AES against FIPS-197 and the CBC examples of NIST SP 800-38A, and the
// message protection built on it: authentication exchange, challenge
// response and the counted envelope with a byte-string payload type.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "accessories/u_aes.h"
#include "accessories/u_ipcrypt.h"
#include "platform/h_memory.h"
#include "support/blob_payload.h"

namespace test_aes {

namespace {

using BYTES = std::vector<U8>;

// Reads two hex digits per byte; a trailing odd digit is ignored.
BYTES hex(const std::string& s) {
  BYTES v;
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    v.push_back(static_cast<U8>(std::stoul(s.substr(i, 2), nullptr, 16)));
  }
  return v;
}

// Bytes rising by 1 from u8First, wrapping at 256.
BYTES counting(size_t n, U8 u8First = 0) {
  BYTES v(n);
  for (size_t i = 0; i < n; ++i) {
    v[i] = static_cast<U8>(u8First + i);
  }
  return v;
}

using BLOB = SUPPORT_BLOB;
// The envelope data type from the support code; every serializer, deserializer, length and
// alignment call here gets it.
const G_DATA_TYPE& s_Envelope = SUPPORT_EnvelopeType;

// The data key of the envelope tests and its decryption schedule, to look
// inside an envelope.
const BYTES s_DataKey = hex("000102030405060708090a0b0c0d0e0f");

// Builds the AES-128 decryption schedule of the data key: 44 words, that is 4 × (10 rounds + 1).
// It then undoes the chaining on a copy, so a test can look at the plaintext layout.
BYTES openEnvelope(BYTES envelope) {
  U32 rk[44];
  const int nRounds = U_AES_nSetupDecrypt(rk, s_DataKey.data(), 128);
  U_IPCRYPT_vChainDecrypt(envelope.data(), static_cast<U32>(envelope.size()), rk, nRounds);
  return envelope;
}

// The reverse of openEnvelope, used to build envelopes by hand with any length field.
BYTES sealEnvelope(BYTES plain) {
  U32 rk[44];
  const int nRounds = U_AES_nSetupEncrypt(rk, s_DataKey.data(), 128);
  U_IPCRYPT_vChainEncrypt(plain.data(), static_cast<U32>(plain.size()), rk, nRounds);
  return plain;
}

// Serializes a payload into a heap envelope; the envelope's bytes, or the
// error in *pnResult.
BYTES serialize(BLOB& blob, int* pnResult) {
  // A null pv asks the serializer to allocate the envelope itself; that allocation is freed below
  // once it has been copied.
  void* pv = nullptr;
  int nRemaining = 0;
  int nSize = -1;
  *pnResult = U_IPCRYPT_nGmsgSerializer(&blob, &pv, &nRemaining, &nSize, &s_Envelope);
  if (*pnResult < 0) {
    EXPECT_EQ(pv, nullptr);
    return {};
  }
  // On success the size and the remaining room both report the envelope length.
  EXPECT_EQ(nSize, *pnResult);
  EXPECT_EQ(nRemaining, *pnResult);
  const U8* pu8 = static_cast<const U8*>(pv);
  BYTES out(pu8, pu8 + *pnResult);
  H_MEMORY_vFree(pv);
  return out;
}

// Deserializes; the payload's bytes, or the error in *pnResult.
BYTES deserialize(BYTES envelope, int* pnResult) {
  void* pv = nullptr;
  // The whole envelope is offered as remaining input.
  int nRemaining = static_cast<int>(envelope.size());
  int nSize = 0;
  *pnResult = U_IPCRYPT_nGmsgDeserializer(&pv, envelope.data(), &nRemaining, &nSize, &s_Envelope);
  if (*pnResult < 0) {
    EXPECT_EQ(pv, nullptr);
    return {};
  }
  // The payload is allocated by the deserializer and released through the envelope type's
  // deallocator. With TRUE, that must report the support type's deallocation result.
  BYTES out = static_cast<BLOB*>(pv)->bytes;
  EXPECT_EQ(U_IPCRYPT_nGmsgDeallocator(pv, TRUE, &s_Envelope), SUPPORT_BLOB_DEALLOCATED);
  return out;
}

// Kept first: in one process it must run before any key is set.
TEST(Envelope, NothingIsProtectedBeforeAKeyIsSet) {
  BLOB blob{counting(20)};
  int nResult = 0;
  // With no key, serializing fails with -1 and allocates nothing.
  EXPECT_TRUE(serialize(blob, &nResult).empty());
  EXPECT_EQ(nResult, -1);

  BYTES envelope(32, 0x5A);
  EXPECT_TRUE(deserialize(envelope, &nResult).empty());
  EXPECT_EQ(nResult, -1);
  // The refused envelope is left unchanged, so no decryption was attempted.
  EXPECT_EQ(envelope, BYTES(32, 0x5A));

  BYTES au8Resp(16, 0xEE);
  BYTES au8Chal = counting(16);
  U_IPCRYPT_vCalculateResponse(au8Resp.data(), au8Chal.data());
  // Without a key, the response is 16 zero bytes no matter what the challenge is.
  EXPECT_EQ(au8Resp, BYTES(16, 0));
}

TEST(Aes, TablesFollowFromTheSbox) {
  // Multiplication in GF(2^8) by shift and add, reducing by 0x11B. Example: gmul(0x80, 2) shifts
  // to 0x100, and 0x100 ^ 0x11B = 0x1B.
  auto gmul = [](U32 a, U32 b) {
    U32 p = 0;
    for (; b != 0; b >>= 1, a = (a << 1) ^ ((a & 0x80) != 0 ? 0x11B : 0)) {
      if ((b & 1) != 0) {
        p ^= a;
      }
    }
    return p;
  };
  auto word = [](U32 a, U32 b, U32 c, U32 d) { return a << 24 | b << 16 | c << 8 | d; };
  // The n == 0 case is kept apart because shifting a 32-bit value by 32 is undefined in C++.
  auto ror = [](U32 w, int n) { return n == 0 ? w : (w >> n) | (w << (32 - n)); };

  std::array<U32, 256> sbox{};
  std::array<U32, 256> inverse{};
  std::array<bool, 256> seen{};
  for (U32 x = 0; x < 256; ++x) {
    // The low byte of Te4 is the S-box. Every value must appear once, which gives the inverse used
    // for the Td tables.
    sbox[x] = Te4[x] & 0xFF;
    ASSERT_FALSE(seen[sbox[x]]) << "the S-box is no permutation at " << x;
    seen[sbox[x]] = true;
    inverse[sbox[x]] = x;
  }
  // Entries of the published S-box.
  const std::array<std::array<U32, 2>, 6> known = {
      {{0x00, 0x63}, {0x01, 0x7C}, {0x53, 0xED}, {0x10, 0xCA}, {0xC9, 0xDD}, {0xFF, 0x16}}};
  for (const auto& k : known) {
    EXPECT_EQ(sbox[k[0]], k[1]) << k[0];
  }
  const std::array<const std::array<U32, 256>*, 4> te = {&Te0, &Te1, &Te2, &Te3};
  const std::array<const std::array<U32, 256>*, 4> td = {&Td0, &Td1, &Td2, &Td3};
  for (U32 x = 0; x < 256; ++x) {
    const U32 s = sbox[x];
    const U32 i = inverse[x];
    for (int r = 0; r < 4; ++r) {
      // Te_r is the MixColumns column (2s, s, s, 3s) rotated right by 8r bits. Td_r does the same
      // with the inverse S-box and the coefficients 14, 9, 13 and 11.
      EXPECT_EQ((*te[r])[x], ror(word(gmul(s, 2), s, s, gmul(s, 3)), 8 * r)) << "Te" << r << "[" << x << "]";
      EXPECT_EQ((*td[r])[x], ror(word(gmul(i, 14), gmul(i, 9), gmul(i, 13), gmul(i, 11)), 8 * r))
          << "Td" << r << "[" << x << "]";
    }
    // Te4 and Td4 repeat their byte in all four positions.
    EXPECT_EQ(Te4[x], s * 0x01010101u) << x;
    EXPECT_EQ(Td4[x], i * 0x01010101u) << x;
  }
}

// FIPS-197 Appendix B and C.1-C.3, with the last word of each key
// expansion of Appendix A.
TEST(Aes, StandardVectorsBothWays) {
  // The round count is key bits / 32 + 6, which gives 10, 12 and 14. The last encryption word is
  // at index 4·nRounds + 3.
  const struct {
    const char* zKey;
    int nBits;
    const char* zPlain;
    const char* zCipher;
    int nRounds;
    U32 u32LastWord;  // of the encryption schedule, 0 when not published
  } cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c", 128, "3243f6a8885a308d313198a2e0370734",
       "3925841d02dc09fbdc118597196a0b32", 10, 0xb6630ca6},
      {"000102030405060708090a0b0c0d0e0f", 128, "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a", 10, 0},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", 192, "00112233445566778899aabbccddeeff",
       "dda97ca4864cdfe06eaf70a0ec0d7191", 12, 0},
      {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", 192, "6bc1bee22e409f96e93d7e117393172a",
       "bd334f1d6e45f25ff712a214571fa5cc", 12, 0x01002202},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 256,
       "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089", 14, 0},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 256,
       "6bc1bee22e409f96e93d7e117393172a", "f3eed1bdb5d2a03c064b5a7e3db181f8", 14, 0x706c631e},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zKey);
    const BYTES key = hex(c.zKey);
    U32 enc[U_AES_MAX_SCHEDULE_WORDS + 4];
    U32 dec[U_AES_MAX_SCHEDULE_WORDS + 4];
    ASSERT_EQ(U_AES_nSetupEncrypt(enc, key.data(), c.nBits), c.nRounds);
    ASSERT_EQ(U_AES_nSetupDecrypt(dec, key.data(), c.nBits), c.nRounds);
    // The first key-bits/32 schedule words are the key itself, read high byte first.
    for (int i = 0; i < c.nBits / 32; ++i) {
      EXPECT_EQ(enc[i], static_cast<U32>(key[4 * i] << 24 | key[4 * i + 1] << 16 | key[4 * i + 2] << 8 |
                                         key[4 * i + 3]));
    }
    if (c.u32LastWord != 0) {
      EXPECT_EQ(enc[4 * c.nRounds + 3], c.u32LastWord);
    }
    // The decryption schedule begins with the encryption's last round key.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(dec[i], enc[4 * c.nRounds + i]);
    }

    BYTES block = hex(c.zPlain);
    BYTES out(16);
    U_AES_vEncrypt(enc, c.nRounds, block.data(), out.data());
    EXPECT_EQ(out, hex(c.zCipher));
    // Input and output may be the same block, in both directions.
    U_AES_vEncrypt(enc, c.nRounds, block.data(), block.data());  // in place
    EXPECT_EQ(block, hex(c.zCipher));
    U_AES_vDecrypt(dec, c.nRounds, block.data(), out.data());
    EXPECT_EQ(out, hex(c.zPlain));
    U_AES_vDecrypt(dec, c.nRounds, block.data(), block.data());
    EXPECT_EQ(block, hex(c.zPlain));
  }
}

TEST(Aes, BadKeySizesAndRoundCountsTouchNoSchedule) {
  const BYTES key = counting(32);
  for (int nBits : {100, 0, -128, 64, 127, 129, 160, 224, 255, 257, 512}) {
    std::array<U32, 4> rk;
    // A marker pattern: a refused key size must return 0 rounds and write no schedule word.
    rk.fill(0xA5A5A5A5);
    EXPECT_EQ(U_AES_nSetupEncrypt(rk.data(), key.data(), nBits), 0) << nBits;
    EXPECT_EQ(U_AES_nSetupDecrypt(rk.data(), key.data(), nBits), 0) << nBits;
    EXPECT_EQ(rk, (std::array<U32, 4>{0xA5A5A5A5, 0xA5A5A5A5, 0xA5A5A5A5, 0xA5A5A5A5})) << nBits;
  }
  // A null schedule: any round key read would crash.
  for (int nRounds : {0, -1, 1, 9, 11, 13, 15, 16, 1000}) {
    BYTES in = counting(16, 1);
    BYTES out(16, 0xEE);
    U_AES_vEncrypt(nullptr, nRounds, in.data(), out.data());
    // Only round counts of 10, 12 and 14 lead to the schedule being read. Any other count gives a
    // zero output block, also in place.
    EXPECT_EQ(out, BYTES(16, 0)) << nRounds;
    out.assign(16, 0xEE);
    U_AES_vDecrypt(nullptr, nRounds, in.data(), out.data());
    EXPECT_EQ(out, BYTES(16, 0)) << nRounds;
    U_AES_vEncrypt(nullptr, nRounds, in.data(), in.data());
    EXPECT_EQ(in, BYTES(16, 0)) << nRounds;
  }
}

// NIST SP 800-38A F.2.1/F.2.2 (AES-128) and F.2.5/F.2.6 (AES-256): the
// chaining starts from zeros, so the first plaintext block carries the IV.
TEST(Aes, ChainingReproducesTheCbcExamples) {
  const char* zPlain =
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
  const BYTES iv = hex("000102030405060708090a0b0c0d0e0f");
  const struct {
    const char* zKey;
    int nBits;
    const char* zCipher;
  } cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c", 128,
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
       "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 256,
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
       "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zKey);
    const BYTES key = hex(c.zKey);
    U32 enc[U_AES_MAX_SCHEDULE_WORDS];
    U32 dec[U_AES_MAX_SCHEDULE_WORDS];
    const int nRounds = U_AES_nSetupEncrypt(enc, key.data(), c.nBits);
    U_AES_nSetupDecrypt(dec, key.data(), c.nBits);

    BYTES plain = hex(zPlain);
    // The chaining starts from a zero block, so XORing the IV into the first block by hand gives
    // standard CBC.
    for (size_t i = 0; i < 16; ++i) {
      plain[i] ^= iv[i];
    }
    BYTES data = plain;
    U_IPCRYPT_vChainEncrypt(data.data(), 64, enc, nRounds);
    EXPECT_EQ(data, hex(c.zCipher));
    U_IPCRYPT_vChainDecrypt(data.data(), 64, dec, nRounds);
    EXPECT_EQ(data, plain);

    // A length is taken up to whole blocks; 0 touches nothing.
    BYTES partial = plain;
    // 20 bytes round up to two blocks. Only the first 32 bytes change, and they match the
    // published ciphertext.
    U_IPCRYPT_vChainEncrypt(partial.data(), 20, enc, nRounds);
    const BYTES cipher = hex(c.zCipher);
    EXPECT_EQ(BYTES(partial.begin(), partial.begin() + 32), BYTES(cipher.begin(), cipher.begin() + 32));
    EXPECT_EQ(BYTES(partial.begin() + 32, partial.end()), BYTES(plain.begin() + 32, plain.end()));
    U_IPCRYPT_vChainDecrypt(partial.data(), 20, dec, nRounds);
    EXPECT_EQ(partial, plain);
    U_IPCRYPT_vChainEncrypt(partial.data(), 0, enc, nRounds);
    EXPECT_EQ(partial, plain);
  }
}

TEST(Ipcrypt, ResponseIsOneDataKeyBlock) {
  BYTES key = hex("000102030405060708090a0b0c0d0e0f");
  U_IPCRYPT_vSetDataKey(key.data());
  BYTES chal = hex("00112233445566778899aabbccddeeff");
  BYTES resp(16);
  // The response is the AES-128 encryption of the challenge under the data key, here FIPS-197 C.1.
  // The challenge itself is not changed.
  U_IPCRYPT_vCalculateResponse(resp.data(), chal.data());
  EXPECT_EQ(resp, hex("69c4e0d86a7b0430d8cdb78070b4c55a"));
  EXPECT_EQ(chal, hex("00112233445566778899aabbccddeeff"));

  // A later key replaces the first.
  BYTES other = hex("2b7e151628aed2a6abf7158809cf4f3c");
  U_IPCRYPT_vSetDataKey(other.data());
  chal = hex("3243f6a8885a308d313198a2e0370734");
  U_IPCRYPT_vCalculateResponse(resp.data(), chal.data());
  EXPECT_EQ(resp, hex("3925841d02dc09fbdc118597196a0b32"));
}

TEST(Ipcrypt, AuthenticationExchangeComesBack) {
  U_IPCRYPT_vInit();
  IPCRYPT_AUTH plain;
  const BYTES pattern = counting(48, 0x30);
  // Fills the structure with a known pattern; the three 16-byte blocks compared below must all
  // change when it is sealed.
  std::memcpy(&plain, pattern.data(), sizeof plain);

  IPCRYPT_AUTH sealed = plain;
  U_IPCRYPT_vEncryptAuth(&sealed);
  for (const auto& block : {&IPCRYPT_AUTH::au8Random, &IPCRYPT_AUTH::au8Key, &IPCRYPT_AUTH::au8Chal}) {
    EXPECT_NE(std::memcmp(sealed.*block, plain.*block, 16), 0);
  }
  IPCRYPT_AUTH opened = sealed;
  U_IPCRYPT_vDecryptAuth(&opened);
  EXPECT_EQ(std::memcmp(&opened, &plain, sizeof plain), 0);

  // The chaining carries a change of the random block into every block.
  IPCRYPT_AUTH changed = plain;
  // Flipping one bit in the last byte of the first block changes all three sealed blocks, so each
  // block's encryption depends on the blocks before it.
  changed.au8Random[15] ^= 0x01;
  U_IPCRYPT_vEncryptAuth(&changed);
  for (const auto& block : {&IPCRYPT_AUTH::au8Random, &IPCRYPT_AUTH::au8Key, &IPCRYPT_AUTH::au8Chal}) {
    EXPECT_NE(std::memcmp(changed.*block, sealed.*block, 16), 0);
  }

  // The key is derived from the fixed seed: a second set-up seals alike.
  U_IPCRYPT_vInit();
  IPCRYPT_AUTH again = plain;
  U_IPCRYPT_vEncryptAuth(&again);
  EXPECT_EQ(std::memcmp(&again, &sealed, sizeof sealed), 0);
}

class EnvelopeTest : public ::testing::Test {
 protected:
  // Before each test: the data key of s_DataKey and an all-zero counter, which the first envelope
  // advances to 11.
  void SetUp() override {
    BYTES key = s_DataKey;
    U_IPCRYPT_vSetDataKey(key.data());
    BYTES zero(16, 0);
    U_IPCRYPT_vSetIVector(zero.data());
  }
};

TEST_F(EnvelopeTest, LayoutOfTheEnvelope) {
  const BYTES counter = hex("10203040a1a2a3a4a5a6a7a8a9aaabac");
  const struct {
    size_t nPayload;
    size_t nEnvelope;
  } cases[] = {{0, 32}, {1, 32}, {14, 32}, {15, 48}, {30, 48}, {31, 64}, {100, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nPayload);
    BYTES iv = counter;
    U_IPCRYPT_vSetIVector(iv.data());
    BLOB blob{counting(c.nPayload, 0x80)};
    int nResult = 0;
    const BYTES envelope = serialize(blob, &nResult);
    ASSERT_EQ(nResult, static_cast<int>(c.nEnvelope));
    const BYTES plain = openEnvelope(envelope);

    BYTES expected(c.nEnvelope);
    // The old counter fills the last block first. The header and the payload then overwrite it
    // where they reach, and any gap between them stays zero.
    std::copy(counter.begin(), counter.end(), expected.end() - 16);  // filler: the old counter
    std::copy(counter.begin(), counter.end(), expected.begin());
    // Block 0 holds the counter after advancing, and bytes 16 and 17 hold the payload length, low
    // byte first.
    expected[0] = 0x10 + 11;  // the advanced counter
    expected[16] = static_cast<U8>(c.nPayload);
    expected[17] = 0;
    std::copy(blob.bytes.begin(), blob.bytes.end(), expected.begin() + 18);
    EXPECT_EQ(plain, expected);
  }
}

// The first four counter bytes are a little-endian 32-bit number that grows by 11 for each
// envelope and wraps. Example: 0xFFFFFFF8 + 11 wraps to 3. A carry stays inside those four bytes:
// in the first case byte 4 is still 01.
TEST_F(EnvelopeTest, CounterAdvancesByElevenWithWrapInItsFirstFourBytes) {
  const struct {
    const char* zBefore;
    const char* zFirst;
    const char* zSecond;
  } cases[] = {
      {"ffffffff0102030405060708090a0b0c", "0a0000000102030405060708090a0b0c",
       "150000000102030405060708090a0b0c"},
      {"00000000000000000000000000000000", "0b000000000000000000000000000000",
       "16000000000000000000000000000000"},
      {"f8ffffff77777777777777777777777f", "0300000077777777777777777777777f",
       "0e00000077777777777777777777777f"},
      {"fa000000000000000000000000000000", "05010000000000000000000000000000",
       "10010000000000000000000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zBefore);
    BYTES iv = hex(c.zBefore);
    U_IPCRYPT_vSetIVector(iv.data());
    BLOB blob{counting(3)};
    int nResult = 0;
    BYTES first = openEnvelope(serialize(blob, &nResult));
    EXPECT_EQ(BYTES(first.begin(), first.begin() + 16), hex(c.zFirst));
    BYTES second = openEnvelope(serialize(blob, &nResult));
    EXPECT_EQ(BYTES(second.begin(), second.begin() + 16), hex(c.zSecond));
  }
}

TEST_F(EnvelopeTest, PayloadsComeBackWhole) {
  const auto before = H_MEMORY_FreeBlocks();
  std::vector<size_t> sizes;
  for (size_t n = 0; n <= 100; ++n) {
    sizes.push_back(n);
  }
  // 65535 is the largest length the 16-bit length field holds.
  for (size_t n : {255, 256, 1000, 4079, 4080, 65534, 65535}) {
    sizes.push_back(n);
  }
  for (size_t n : sizes) {
    SCOPED_TRACE(n);
    BLOB blob{counting(n, static_cast<U8>(n))};
    int nResult = 0;
    BYTES envelope = serialize(blob, &nResult);
    // Example: n = 100 gives 133 & ~15 = 128.
    ASSERT_EQ(nResult, static_cast<int>((n + 33) & ~size_t{15}));
    EXPECT_EQ(deserialize(envelope, &nResult), blob.bytes);
    // On success the deserializer returns the payload length.
    EXPECT_EQ(nResult, static_cast<int>(n));
  }
  EXPECT_EQ(H_MEMORY_FreeBlocks(), before);
}

TEST_F(EnvelopeTest, DeserializerRefusesSizesAndLengthsOutsideTheData) {
  int nResult = 0;
  // Sizes below 32 or not a multiple of 16 are refused before decrypting, which the unchanged
  // bytes show.
  for (size_t n : {0, 15, 16, 31, 33, 40, 47}) {
    BYTES bytes(n, 0x11);
    EXPECT_TRUE(deserialize(bytes, &nResult).empty()) << n;
    EXPECT_EQ(nResult, -1) << n;
    EXPECT_EQ(bytes, BYTES(n, 0x11)) << n << ": refused before decrypting";
  }
  // A 32-byte envelope holds at most 14 payload bytes; a 48-byte one 30.
  const struct {
    size_t nEnvelope;
    U16 u16Length;
    int nResult;
  } cases[] = {{32, 14, 14}, {32, 15, -1}, {32, 0xFFFF, -1}, {48, 30, 30}, {48, 31, -1}, {64, 0, 0}};
  for (const auto& c : cases) {
    BYTES plain = counting(c.nEnvelope, 0x40);
    // The length is written low byte first, into the plaintext before sealing.
    plain[16] = static_cast<U8>(c.u16Length);
    plain[17] = static_cast<U8>(c.u16Length >> 8);
    const BYTES payload = deserialize(sealEnvelope(plain), &nResult);
    EXPECT_EQ(nResult, c.nResult) << c.nEnvelope << " " << c.u16Length;
    if (c.nResult >= 0) {
      EXPECT_EQ(payload, BYTES(plain.begin() + 18, plain.begin() + 18 + c.u16Length));
    }
  }
}

TEST_F(EnvelopeTest, CallersBufferIsUsedWhenLargeEnough) {
  const auto before = H_MEMORY_FreeBlocks();
  BLOB blob{counting(40)};
  // 40 payload bytes give (40 + 33) & ~15 = 64.
  const int nEnvelope = 64;
  BYTES buffer(nEnvelope + 8, 0xCC);

  // One byte short: refused, the buffer, its pointer and size untouched,
  // and the counter not advanced.
  void* pv = buffer.data();
  int nRemaining = nEnvelope - 1;
  int nSize = 5;
  // The result for a buffer that is too small; the buffer, the pointer, the size and the counter
  // all stay as they were.
  EXPECT_EQ(U_IPCRYPT_nGmsgSerializer(&blob, &pv, &nRemaining, &nSize, &s_Envelope), -10);
  EXPECT_EQ(pv, buffer.data());
  EXPECT_EQ(nRemaining, nEnvelope - 1);
  EXPECT_EQ(nSize, 5);
  EXPECT_EQ(buffer, BYTES(nEnvelope + 8, 0xCC));

  nRemaining = nEnvelope;
  // When the room is enough, the envelope is written into the caller's buffer, pv is left pointing
  // at it and nothing is allocated.
  EXPECT_EQ(U_IPCRYPT_nGmsgSerializer(&blob, &pv, &nRemaining, &nSize, &s_Envelope), nEnvelope);
  EXPECT_EQ(pv, buffer.data());
  EXPECT_EQ(nRemaining, nEnvelope);
  EXPECT_EQ(nSize, nEnvelope);
  EXPECT_EQ(BYTES(buffer.begin() + nEnvelope, buffer.end()), BYTES(8, 0xCC));
  const BYTES plain = openEnvelope(BYTES(buffer.begin(), buffer.begin() + nEnvelope));
  // 11 shows that the refused call did not advance the counter.
  EXPECT_EQ(plain[0], 11) << "the first envelope's counter";
  EXPECT_EQ(H_MEMORY_FreeBlocks(), before);
}

TEST_F(EnvelopeTest, PayloadFailuresAndOversizedPayloads) {
  const auto before = H_MEMORY_FreeBlocks();
  BLOB negativeLength{{}, -4, false};
  BLOB failingSerialize{counting(10), 0, true, -6};
  BLOB tooLong{{}, 65536, false};
  BLOB farTooLong{{}, 0x7FFFFFF0, false};
  const struct {
    BLOB* pBlob;
    int nResult;
  } cases[] = {{&negativeLength, -4}, {&failingSerialize, -6}, {&tooLong, -1}, {&farTooLong, -1}};
  for (const auto& c : cases) {
    int nResult = 0;
    EXPECT_TRUE(serialize(*c.pBlob, &nResult).empty());
    EXPECT_EQ(nResult, c.nResult);

    // Into a caller's buffer: nothing written where nothing was serialized.
    BYTES buffer(128, 0xCC);
    void* pv = buffer.data();
    int nRemaining = 128;
    int nSize = 0;
    EXPECT_EQ(U_IPCRYPT_nGmsgSerializer(c.pBlob, &pv, &nRemaining, &nSize, &s_Envelope), c.nResult);
    if (c.nResult != -6) {
      EXPECT_EQ(buffer, BYTES(128, 0xCC));
    }
  }
  // None of them advanced the counter.
  BLOB blob{counting(2)};
  int nResult = 0;
  // Still the first counter value, so none of the failures advanced it.
  EXPECT_EQ(openEnvelope(serialize(blob, &nResult))[0], 11);
  EXPECT_EQ(H_MEMORY_FreeBlocks(), before);

  // The envelope type reports -1 for a length query and for both alignment kinds.
  EXPECT_EQ(U_IPCRYPT_nGmsgLength(&blob, &s_Envelope), -1);
  EXPECT_EQ(U_IPCRYPT_nGmsgAlignment(ALIGN_MEMORY, &s_Envelope), -1);
  EXPECT_EQ(U_IPCRYPT_nGmsgAlignment(ALIGN_STRUCT, &s_Envelope), -1);
}

}  // namespace

}  // namespace test_aes
