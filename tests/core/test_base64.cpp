/*
 * Checks the base64 encoder, the decoder and the validity check. The published test vectors and
 * every byte value round-trip, and empty, negative or null input gives null or a length of zero.
 * Unpadded final groups decode to their partial bytes. The checker accepts '=' only in the last
 * three places and rejects characters outside the standard alphabet. Results come back as heap
 * blocks from the platform allocator, so the helpers copy each one into a string and free it.
 */
#include "core/base64.h"
#include "platform/h_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace test_base64 {

namespace {

// "(null)" turns a null result into a string that EXPECT_EQ can compare and print.
std::string encode(const std::string& in) {
  char* z = BASE64_pcEncode(reinterpret_cast<const U8*>(in.data()), static_cast<int>(in.size()));
  if (z == nullptr) {
    return "(null)";
  }
  std::string out(z);
  H_MEMORY_vFree(z);
  return out;
}

std::string decode(const char* z, int* pLength) {
  U8* p = BASE64_pu8Decode(z, pLength);
  // The copy length comes from *pLength, so the decoder must set it; for "" it is 0.
  std::string out(reinterpret_cast<const char*>(p), static_cast<size_t>(*pLength));
  H_MEMORY_vFree(p);
  return out;
}

TEST(Base64, Rfc4648VectorsRoundTrip) {
  const struct {
    const char* zPlain;
    const char* zText;
  } cases[] = {
      {"f", "Zg=="},        {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode(c.zPlain), c.zText);
    EXPECT_TRUE(BASE64_bIsBase64(c.zText)) << c.zText;
    int n = -1;
    EXPECT_EQ(decode(c.zText, &n), c.zPlain);
    EXPECT_EQ(n, static_cast<int>(strlen(c.zPlain)));
  }
}

TEST(Base64, AllByteValuesRoundTrip) {
  std::string all;
  for (int i = 0; i < 256; ++i) {
    // The bytes run down from 255, so even the short prefixes contain high byte values.
    all.push_back(static_cast<char>(255 - i));
  }
  for (size_t len : {1u, 2u, 3u, 100u, 256u}) {
    std::string in = all.substr(0, len);
    std::string text = encode(in);
    // Four characters for each started group of three bytes: 100 bytes make 34 groups, which is
    // 136 characters.
    ASSERT_EQ(text.size(), (len + 2) / 3 * 4);
    EXPECT_TRUE(BASE64_bIsBase64(text.c_str()));
    int n = 0;
    EXPECT_EQ(decode(text.c_str(), &n), in) << len;
  }
}

TEST(Base64, EmptyAndNullInputs) {
  const U8 b = 1;
  EXPECT_EQ(BASE64_pcEncode(&b, 0), nullptr);
  EXPECT_EQ(BASE64_pcEncode(&b, -4), nullptr);
  EXPECT_EQ(BASE64_pcEncode(nullptr, 3), nullptr);
  int n = 7;
  EXPECT_EQ(BASE64_pu8Decode(nullptr, &n), nullptr);
  // The length is reset to 0 even when the input is null.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(decode("", &n), "");
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(BASE64_bIsBase64(""));
  EXPECT_FALSE(BASE64_bIsBase64(nullptr));
}

TEST(Base64, DecodedLengthOfShortFinalGroups) {
  // Groups without their padding: two characters give one byte, three give
  // two, one gives none.
  const struct {
    const char* zText;
    int nLength;
  } cases[] = {{"Zg", 1}, {"Zm8", 2}, {"Zm9vY", 3}, {"Zm9vYg", 4}, {"QUJD", 3}};
  // "Zm9vY" decodes to 3 bytes: three from the full group "Zm9v" and none from the lone "Y".
  for (const auto& c : cases) {
    int n = -1;
    U8* p = BASE64_pu8Decode(c.zText, &n);
    EXPECT_EQ(n, c.nLength) << c.zText;
    H_MEMORY_vFree(p);
  }
}

TEST(Base64, IsBase64IsLenientOnlyInTheLastThreePlaces) {
  const struct {
    const char* zText;
    bool bValid;
  } cases[] = {
      {"Zm9v", true},   {"Zg==", true},  {"Zm8=", true},     {"Z=9v", true},  // '=' then letters
      {"Zm=v", true},   {"=m9v", false}, {"Zm9vYg=a", true}, {"Zm=vYmFy", false}, {"Zm9", false},
      {"Zm9vY", false}, {"Zm 9", false}, {"Zm-_", false},    {"Zm9\x80", false},
  };
  // '=' may sit in any of the last three places ("Z=9v"), but not earlier ("Zm=vYmFy"). The length
  // must be a multiple of four, and space, '-', '_' and 0x80 are rejected.
  for (const auto& c : cases) {
    EXPECT_EQ(BASE64_bIsBase64(c.zText) != FALSE, c.bValid) << c.zText;
  }
}

}  // namespace

}  // namespace test_base64
