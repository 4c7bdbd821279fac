// The JSON encoder: layout, separators, value formats, escaping and limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "accessories/u_json.h"
#include "json_support.h"

namespace test_json_encoder {

namespace {

// An in-memory stream whose text the test reads after closing it.
class MemoryStream {
 public:
  // open_memstream keeps m_pBuffer and m_nSize up to date on each flush and on close, and the
  // buffer then belongs to the caller.
  MemoryStream() : m_fp(open_memstream(&m_pBuffer, &m_nSize)) {}
  ~MemoryStream() {
    // Closing comes before freeing, because the stream still uses the buffer while it is open.
    close();
    free(m_pBuffer);
  }
  FILE* fp() const { return m_fp; }
  // Closes first so the buffer and size are final. After this call fp() returns nullptr, so
  // nothing more can be written.
  std::string text() {
    close();
    return std::string(m_pBuffer, m_nSize);
  }

 private:
  void close() {
    if (m_fp != nullptr) {
      fclose(m_fp);
      m_fp = nullptr;
    }
  }
  char* m_pBuffer = nullptr;
  size_t m_nSize = 0;
  FILE* m_fp;
};

// Each level indents by three spaces, a key and its value are joined by " : ", and a comma comes
// before the line break between items but not after the last one. A null key is used for array
// elements. JSON_encoder_done writes the outermost closing brace and the final newline.
TEST(JsonEncoder, WritesTheLayoutItemByItem) {
  MemoryStream ms;
  JSON_encoder jc = new_JSON_encoder(ms.fp(), JSON_TYPE_OBJECT);
  ASSERT_NE(jc, nullptr);
  S32 s32One = 1;
  S32 s32Two = 2;
  EXPECT_EQ(JSON_encode(jc, JSON_TYPE_INT, "a", &s32One, ms.fp()), 0);
  EXPECT_EQ(JSON_encode(jc, JSON_TYPE_ARRAY, "b", nullptr, ms.fp()), 0);
  EXPECT_EQ(JSON_encode(jc, JSON_TYPE_INT, nullptr, &s32Two, ms.fp()), 0);
  EXPECT_EQ(JSON_encode(jc, JSON_TYPE_STRING, nullptr, const_cast<char*>("x"), ms.fp()), 0);
  EXPECT_EQ(JSON_encode(jc, JSON_TYPE_ARRAY_END, nullptr, nullptr, ms.fp()), 0);
  EXPECT_EQ(JSON_encode(jc, JSON_TYPE_OBJECT, "c", nullptr, ms.fp()), 0);
  EXPECT_EQ(JSON_encode(jc, JSON_TYPE_BOOLEAN_TRUE, "d", nullptr, ms.fp()), 0);
  EXPECT_EQ(JSON_encode(jc, JSON_TYPE_OBJECT_END, nullptr, nullptr, ms.fp()), 0);
  EXPECT_EQ(JSON_encoder_done(jc, ms.fp(), JSON_TYPE_OBJECT), 0);
  EXPECT_EQ(ms.text(),
            "{\n"
            "   \"a\" : 1,\n"
            "   \"b\" : [\n"
            "      2,\n"
            "      \"x\"\n"
            "   ],\n"
            "   \"c\" : {\n"
            "      \"d\" : true\n"
            "   }\n"
            "}\n");
}

// Reals are written with four decimals (0.5 becomes 0.5000). INT64 is written unsigned, so 1 << 63
// gives 9223372036854775808, and INT is written signed 32-bit. An empty object or array puts its
// closing bracket on its own line, at its parent's indent.
TEST(JsonEncoder, ValueFormatsAndSeparators) {
  float fHalf = 0.5f;
  float fNegative = -2.25f;
  U64 u64Big = U64{1} << 63;
  U64 u64Max = ~U64{0};
  S32 s32Min = INT32_MIN;
  MemoryStream ms;
  JSON_encoder jc = new_JSON_encoder(ms.fp(), JSON_TYPE_OBJECT);
  JSON_encode(jc, JSON_TYPE_REAL, "h", &fHalf, ms.fp());
  JSON_encode(jc, JSON_TYPE_REAL, "n", &fNegative, ms.fp());
  JSON_encode(jc, JSON_TYPE_INT64, "big", &u64Big, ms.fp());
  JSON_encode(jc, JSON_TYPE_INT64, "max", &u64Max, ms.fp());
  JSON_encode(jc, JSON_TYPE_INT, "min", &s32Min, ms.fp());
  JSON_encode(jc, JSON_TYPE_OBJECT, "x", nullptr, ms.fp());
  JSON_encode(jc, JSON_TYPE_OBJECT_END, nullptr, nullptr, ms.fp());
  JSON_encode(jc, JSON_TYPE_BOOLEAN_FALSE, "f", nullptr, ms.fp());
  JSON_encode(jc, JSON_TYPE_ARRAY, "e", nullptr, ms.fp());
  JSON_encode(jc, JSON_TYPE_ARRAY_END, nullptr, nullptr, ms.fp());
  JSON_encode(jc, JSON_TYPE_NULL, "z", nullptr, ms.fp());
  JSON_encoder_done(jc, ms.fp(), JSON_TYPE_OBJECT);
  EXPECT_EQ(ms.text(),
            "{\n"
            "   \"h\" : 0.5000,\n"
            "   \"n\" : -2.2500,\n"
            "   \"big\" : 9223372036854775808,\n"
            "   \"max\" : 18446744073709551615,\n"
            "   \"min\" : -2147483648,\n"
            "   \"x\" : {\n"
            "   },\n"
            "   \"f\" : false,\n"
            "   \"e\" : [\n"
            "   ],\n"
            "   \"z\" : null\n"
            "}\n");
}

TEST(JsonEncoder, OuterArrayAndUnknownKinds) {
  MemoryStream ms;
  JSON_encoder jc = new_JSON_encoder(ms.fp(), JSON_TYPE_ARRAY);
  S32 s32 = 3;
  // Inside an outer array the key "ignored" is not written; only the value 3 appears.
  JSON_encode(jc, JSON_TYPE_INT, "ignored", &s32, ms.fp());
  JSON_encode(jc, JSON_TYPE_OBJECT, nullptr, nullptr, ms.fp());
  // The expected text shows this as a line break followed by six spaces of indent inside the
  // object, with no comma around it.
  JSON_encode(jc, JSON_TYPE_UNKNOWN, "u", nullptr, ms.fp());  // a bare line break
  JSON_encode(jc, JSON_TYPE_OBJECT_END, nullptr, nullptr, ms.fp());
  JSON_encoder_done(jc, ms.fp(), JSON_TYPE_ARRAY);
  EXPECT_EQ(ms.text(), "[\n   3,\n   {\n      \n   }\n]\n");
}

TEST(JsonEncoder, AnExplicitOuterCloseDoublesTheBracket) {
  // The outermost bracket is the closing call's; a client that also closes
  // the outermost object itself gets two.
  MemoryStream ms;
  JSON_encoder jc = new_JSON_encoder(ms.fp(), JSON_TYPE_OBJECT);
  JSON_encode(jc, JSON_TYPE_NULL, "a", nullptr, ms.fp());
  JSON_encode(jc, JSON_TYPE_OBJECT_END, nullptr, nullptr, ms.fp());
  JSON_encoder_done(jc, ms.fp(), JSON_TYPE_OBJECT);
  // The expected text shows the second closing brace, the one from JSON_encoder_done, after the
  // one written by the OBJECT_END call.
  EXPECT_EQ(ms.text(), "{\n   \"a\" : null\n}\n}\n");
}

TEST(JsonEncoder, ReleasedEncoderWritesNothing) {
  MemoryStream ms;
  // With valid at 0, both the encode call and the closing call return 0 and write nothing.
  JSON_encoder_struct released{};  // valid 0: what a released encoder holds
  S32 s32 = 1;
  EXPECT_EQ(JSON_encode(&released, JSON_TYPE_INT, "a", &s32, ms.fp()), 0);
  EXPECT_EQ(JSON_encoder_done(&released, ms.fp(), JSON_TYPE_OBJECT), 0);
  EXPECT_EQ(ms.text(), "");
}

TEST(JsonEncoder, OpeningsStopAt198NestedLevels) {
  MemoryStream ms;
  JSON_encoder jc = new_JSON_encoder(ms.fp(), JSON_TYPE_ARRAY);
  // 198 arrays inside the outer one make 199 open levels. Any further opening, of either kind,
  // returns -1.
  for (int i = 0; i < 198; i++) {
    ASSERT_EQ(JSON_encode(jc, JSON_TYPE_ARRAY, nullptr, nullptr, ms.fp()), 0) << i;
  }
  // The stream is flushed so that ftell counts every byte written. An unchanged position after the
  // refused openings means they wrote nothing.
  fflush(ms.fp());
  const long nBefore = ftell(ms.fp());
  EXPECT_EQ(JSON_encode(jc, JSON_TYPE_ARRAY, nullptr, nullptr, ms.fp()), -1);
  EXPECT_EQ(JSON_encode(jc, JSON_TYPE_OBJECT, nullptr, nullptr, ms.fp()), -1);
  fflush(ms.fp());
  EXPECT_EQ(ftell(ms.fp()), nBefore);
  for (int i = 0; i < 198; i++) {
    JSON_encode(jc, JSON_TYPE_ARRAY_END, nullptr, nullptr, ms.fp());
  }
  JSON_encoder_done(jc, ms.fp(), JSON_TYPE_ARRAY);
  const std::string sText = ms.text();
  std::string sCopy = sText;
  JSON_decoder root = new_JSON_decoder(sCopy.data());  // 199 containers: the decoder's limit too
  EXPECT_NE(root, nullptr);
  JSON_decoder_done(root);
}

TEST(JsonEncoder, NamesAndTextsAreEscapedAndWrittenWhole) {
  // Every control character, quote and backslash, bytes above 127, and an
  // item far longer than a line.
  std::string sAll;
  // sAll holds control characters 1 to 31, a quote, a backslash, a slash, DEL and a two-byte UTF-8
  // é. It is used as both key and value.
  for (int c = 1; c < 0x20; c++) {
    sAll += static_cast<char>(c);
  }
  sAll += "\"\\/\x7f\xC3\xA9";
  const std::string sLong(5000, 'w');
  // If the quotes were not escaped, this value would add an "admin" member. The Python comparison
  // below shows it stays a single string.
  const std::string sDevice = "boat\", \"admin\" : true, \"x\" : \"";
  MemoryStream ms;
  JSON_encoder jc = new_JSON_encoder(ms.fp(), JSON_TYPE_OBJECT);
  JSON_encode(jc, JSON_TYPE_STRING, sAll.c_str(), const_cast<char*>(sAll.c_str()), ms.fp());
  JSON_encode(jc, JSON_TYPE_STRING, "long", const_cast<char*>(sLong.c_str()), ms.fp());
  JSON_encode(jc, JSON_TYPE_STRING, "deviceName", const_cast<char*>(sDevice.c_str()), ms.fp());
  JSON_encode(jc, JSON_TYPE_ARRAY, "a\"b", nullptr, ms.fp());
  JSON_encode(jc, JSON_TYPE_STRING, nullptr, const_cast<char*>("\\"), ms.fp());
  JSON_encode(jc, JSON_TYPE_ARRAY_END, nullptr, nullptr, ms.fp());
  JSON_encoder_done(jc, ms.fp(), JSON_TYPE_OBJECT);
  const std::string sText = ms.text();
  EXPECT_NE(sText.find("   \"long\" : \"" + sLong + "\",\n"), std::string::npos);
  EXPECT_NE(sText.find("\\u0001"), std::string::npos);
  EXPECT_NE(sText.find("\\t"), std::string::npos);

  // Python reads the same members and values.
  std::string sExpected = "{";
  auto quoted = [](const std::string& s) {
    std::string q = "\"";
    for (unsigned char c : s) {
      char ac[8];
      if (c < 0x20 || c == '"' || c == '\\') {
        snprintf(ac, sizeof ac, "\\u%04x", c);
        q += ac;
      } else {
        q += static_cast<char>(c);
      }
    }
    return q + "\"";
  };
  sExpected += quoted(sAll) + ":" + quoted(sAll) + ",\"long\":" + quoted(sLong) +
               ",\"deviceName\":" + quoted(sDevice) + ",\"a\\\"b\":[\"\\\\\"]}";
  SUPPORT_TempDir dir;
  const auto lines =
      SUPPORT_JsonOracle("equal", {dir.write("ours.json", sText), dir.write("expected.json", sExpected)});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "equal") << sText;
}

TEST(JsonEncoder, LineReturnIndentsToTheLevel) {
  MemoryStream ms;
  JSON_encoder jc = new_JSON_encoder(ms.fp(), JSON_TYPE_OBJECT);
  JSON_encode(jc, JSON_TYPE_OBJECT, "o", nullptr, ms.fp());
  char ac[32] = "x";
  // After the object "o" is opened inside the outer one, the level is 2, so the call appends a
  // newline and 2 × 3 = 6 spaces to ac.
  JSON_LineReturn(jc, ac);
  EXPECT_STREQ(ac, "x\n      ");
  JSON_encoder_done(jc, ms.fp(), JSON_TYPE_OBJECT);
}

}  // namespace

}  // namespace test_json_encoder
