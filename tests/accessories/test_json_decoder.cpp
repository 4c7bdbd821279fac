// The JSON decoder: tree layout, values, limits, rejections and releasing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "accessories/u_json.h"
#include "json_support.h"

namespace test_json_decoder {

namespace {

// A decoded text in the shape the tree has: kind letter, key, value, children.
std::string shape(JSON_decoder jo) {
  // Builds the text by recursion over the tree, one node at a time, through the accessors, so
  // these shapes test both the tree's links and the accessors' results.
  std::string s;
  // Only nodes with a non-empty key get the "key=" prefix. Array elements and the root have none,
  // so they show the bare value.
  if (jo->key[0] != '\0') {
    s += std::string(jo->key) + "=";
  }
  switch (jo->type) {
    case JSON_TYPE_STRING:
      s += "\"" + std::string(JSON_util_get_string(jo)) + "\"";
      break;
    case JSON_TYPE_INT:
      // The int64 accessor's value goes through to_string as an unsigned number. So -7 prints as
      // 2^64 − 7 = 18446744073709551609, which the "negative integer" case expects.
      s += "I" + std::to_string(JSON_util_get_int64(jo));
      break;
    case JSON_TYPE_REAL: {
      char ac[40];
      // Seventeen significant digits show the double that was actually stored: 0.1 prints as
      // 0.10000000000000001, while 12.0 prints as R12 with no point.
      snprintf(ac, sizeof ac, "R%.17g", JSON_util_get_real(jo));
      s += ac;
      break;
    }
    case JSON_TYPE_BOOLEAN_TRUE:
      s += "T";
      break;
    case JSON_TYPE_BOOLEAN_FALSE:
      s += "F";
      break;
    case JSON_TYPE_NULL:
      s += "N";
      break;
    case JSON_TYPE_OBJECT:
    case JSON_TYPE_ARRAY: {
      const bool bObject = jo->type == JSON_TYPE_OBJECT;
      s += bObject ? "{" : "[";
      // Children are read by index from 0 to iCount − 1 through JSON_util_get_child and separated
      // by one space. A link that is wrong therefore shows up as a wrong shape, not as a skipped
      // node.
      for (int i = 0; i < jo->iCount; i++) {
        if (i > 0) s += ' ';
        s += shape(JSON_util_get_child(jo, i));
      }
      s += bObject ? "}" : "]";
      break;
    }
    // An unknown type becomes "?", so it can never match an expected shape.
    default:
      s += "?";
      break;
  }
  return s;
}

// Decodes a text and gives its shape, "NULL" when it is refused. Also checks
// the tree's links.
std::string decodeShape(const std::string& sText) {
  // new_JSON_decoder takes a non-const char*, so the test decodes a mutable copy of the test text.
  std::string sCopy = sText;
  JSON_decoder root = new_JSON_decoder(sCopy.data());
  if (root == nullptr) {
    return "NULL";
  }
  std::string sProblems;
  // Only the problems reported by SUPPORT_JsonFromTree are checked here; the JSON text it returns
  // is not used.
  SUPPORT_JsonFromTree(root, &sProblems);
  EXPECT_EQ(sProblems, "") << sText;
  std::string s = shape(root);
  // Releasing a decoded tree must report 0.
  EXPECT_EQ(JSON_decoder_done(root), 0);
  return s;
}

struct ShapeCase {
  const char* zName;
  std::string sText;
  const char* zShape;
};

TEST(JsonDecoder, TreesFollowTheLayout) {
  const ShapeCase cases[] = {
      {"example", R"({"a":1,"b":{"c":"x"},"d":[{"e":true}]})", R"({a=I1 b={c="x"} d={[{e=T}]}})"},
      {"real quarter", R"({"a":0.25})", "{a=R0.25}"},
      {"zero is an integer", R"({"a":0})", "{a=I0}"},
      {"point makes a real", R"({"a":12.0})", "{a=R12}"},
      {"literals", R"({"a":true,"b":null,"c":false})", "{a=T b=N c=F}"},
      {"byte above 127 kept", "{\"a\":\"\xE9\xFF\"}", "{a=\"\xE9\xFF\"}"},
      {"empty object", "{}", "{}"},
      {"empty array at the top", "[]", "{[]}"},
      {"whitespace everywhere", " {\t\"a\" :\r\n 1 , \"b\":[ ] }\n", "{a=I1 b={[]}}"},
      // Mended: an empty object is a member without children, and the
      // members after it stay at their level.
      {"empty object member", R"({"a":{},"b":1})", "{a={} b=I1}"},
      {"nested empty object", R"({"a":{"b":{}},"c":2})", "{a={b={}} c=I2}"},
      // Mended: every array element is a child of the ARRAY node.
      {"array of scalars", R"({"a":[1,"x",true,null,2.5],"b":3})", "{a={[I1 \"x\" T N R2.5]} b=I3}"},
      {"array of arrays", R"({"a":[[1],[],[[2]]],"b":0})", "{a={[[I1] [] [[I2]]]} b=I0}"},
      {"array of objects", R"([{"a":1},{},{"b":[]}])", "{[{a=I1} {} {b={[]}}]}"},
      {"members after an array", R"({"a":[{"x":1}],"b":{"c":[2]},"d":"e"})",
       R"({a={[{x=I1}]} b={c={[I2]}} d="e"})"},
      // Mended: signs and exponents.
      {"negative integer", R"({"a":-7})", "{a=I18446744073709551609}"},
      {"negative zero", R"({"a":-0})", "{a=I0}"},
      {"exponent is real", R"({"a":1e5,"b":-2.5E-1,"c":1E+2})", "{a=R100000 b=R-0.25 c=R100}"},
      {"nearest double", R"({"a":0.1})", "{a=R0.10000000000000001}"},
      {"underflow is zero", R"({"a":1e-400})", "{a=R0}"},
      {"largest integer", R"({"a":18446744073709551615})", "{a=I18446744073709551615}"},
      {"smallest integer", R"({"a":-9223372036854775808})", "{a=I9223372036854775808}"},
      // Mended: escapes are decoded.
      {"simple escapes", R"({"a":"\"\\\/\b\f\n\r\t"})", "{a=\"\"\\/\b\f\n\r\t\"}"},
      {"unicode escapes", R"({"a":"\u0041\u00e9\u20AC"})", "{a=\"A\xC3\xA9\xE2\x82\xAC\"}"},
      {"surrogate pair", R"({"a":"\uD834\uDD1E"})", "{a=\"\xF0\x9D\x84\x9E\"}"},
      {"lone high surrogate", R"({"a":"\uD800x"})", "{a=\"\xEF\xBF\xBDx\"}"},
      {"lone low surrogate", R"({"a":"\uDC00"})", "{a=\"\xEF\xBF\xBD\"}"},
      {"reversed surrogates", R"({"a":"\uDC00\uD800"})", "{a=\"\xEF\xBF\xBD\xEF\xBF\xBD\"}"},
      {"high surrogate before escape", R"({"a":"\uD800\n"})", "{a=\"\xEF\xBF\xBD\n\"}"},
      {"escaped key", R"({"k\"\u00e9":1})", "{k\"\xC3\xA9=I1}"},
  };
  // zName only labels a failing case in the test output.
  for (const ShapeCase& c : cases) {
    EXPECT_EQ(decodeShape(c.sText), c.zShape) << c.zName;
  }
}

// Each text here must give no tree, whether it is malformed, not an object or array at the top, or
// beyond a value, key or length limit.
TEST(JsonDecoder, RefusedTextsLeaveNoTree) {
  const struct {
    const char* zName;
    std::string sText;
  } cases[] = {
      {"tab in a string", "{\"a\":\"x\ty\"}"},
      {"trailing comma", R"({"a":1},)"},
      {"trailing comma inside", R"({"a":1,})"},
      {"cut short after a number", R"({"a":1)"},
      {"cut short inside a literal", R"({"a":tru)"},
      {"cut short inside a string", R"({"a":"x)"},
      {"empty text", ""},
      {"top-level number", "1"},
      {"top-level string", R"("x")"},
      {"escaped NUL", R"({"a":"\u0000"})"},
      {"integer above 2^64-1", R"({"a":18446744073709551616})"},
      {"integer below -2^63", R"({"a":-9223372036854775809})"},
      {"real beyond the double range", R"({"a":1e400})"},
      {"mismatched bracket", R"({"a":[1}})"},
      {"colon in an array", "[1:2]"},
      {"second value", "{}{}"},
      {"key of 64 bytes", "{\"" + std::string(64, 'k') + "\":1}"},
      {"string of 1024 bytes", "[\"" + std::string(1024, 's') + "\"]"},
      {"escapes decoding past 1023 bytes", "[\"" + std::string(1021, 's') + "\\u20AC\"]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeShape(c.sText), "NULL") << c.zName;
  }
  // A null text is refused as well.
  EXPECT_EQ(new_JSON_decoder(nullptr), nullptr);
}

// Gives n copies of zElement joined by commas inside brackets. For example, elements(3, "0") is
// "[0,0,0]".
std::string elements(int n, const char* zElement) {
  std::string s = "[";
  for (int i = 0; i < n; i++) {
    if (i > 0) s += ',';
    s += zElement;
  }
  return s + "]";
}

// Gives an object of n distinct members. For example, members(2) is {"k0":0,"k1":1}.
std::string members(int n) {
  std::string s = "{";
  for (int i = 0; i < n; i++) {
    s += (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  }
  return s + "}";
}

// Each limit is tested at its last accepted size and its first refused one. In the object
// variants, 198 '[' plus "{}" count as 199 containers, the depth just inside the limit.
TEST(JsonDecoder, LimitsHoldUpToTheirLastItem) {
  const struct {
    const char* zName;
    std::string sText;
    bool bAccepted;
  } cases[] = {
      {"199 nested arrays", std::string(199, '[') + std::string(199, ']'), true},
      {"200 nested arrays", std::string(200, '[') + std::string(200, ']'), false},
      {"199 nested, deepest an object", std::string(198, '[') + "{}" + std::string(198, ']'), true},
      {"200 nested, deepest an object", std::string(199, '[') + "{}" + std::string(199, ']'), false},
      {"key of 63 bytes", "{\"" + std::string(63, 'k') + "\":1}", true},
      {"string of 1023 bytes", "[\"" + std::string(1023, 's') + "\"]", true},
      {"200 elements", elements(200, "0"), true},
      {"201 elements", elements(201, "0"), false},
      {"201 string elements", elements(201, "\"s\""), false},
      {"200 members", members(200), true},
      {"201 members", members(201), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeShape(c.sText) != "NULL", c.bAccepted) << c.zName;
  }
}

// 4294967297 is 2^32 + 1. The int accessor keeps only the low 32 bits, giving 1, while the int64
// accessor returns the whole value. -7 reads back as -7 through the int accessor.
TEST(JsonDecoder, IntegerAccessorsTakeTheLowWordOrAll) {
  char ac[] = R"({"a":4294967297,"b":-7,"c":"x"})";
  JSON_decoder root = new_JSON_decoder(ac);
  ASSERT_NE(root, nullptr);
  JSON_decoder a = JSON_util_get_child(root, 0);
  EXPECT_EQ(JSON_util_get_int(a), 1);
  EXPECT_EQ(JSON_util_get_int64(a), 4294967297ULL);
  EXPECT_EQ(JSON_util_get_int(JSON_util_get_child(root, 1)), -7);
  // A value accessor on another kind, or a slot beyond the count, gives nothing.
  JSON_decoder c = JSON_util_get_child(root, 2);
  EXPECT_EQ(JSON_util_get_int64(c), 0u);
  EXPECT_EQ(JSON_util_get_real(c), 0.0);
  EXPECT_EQ(JSON_util_get_string(a), nullptr);
  // The root has three children in slots 0 to 2, so slot 3 and slot -1 both give nullptr.
  EXPECT_EQ(JSON_util_get_child(root, 3), nullptr);
  EXPECT_EQ(JSON_util_get_child(root, -1), nullptr);
  JSON_decoder_done(root);
}

// After each text cut short (in a number, a literal, an escape, an exponent or an array), a fresh
// complete text must still decode to its full shape. This shows that a refused decode leaves no
// state behind for the next call.
TEST(JsonDecoder, ACutTextLeavesNothingForTheNextDecode) {
  const char* cut[] = {R"({"a":12)", R"({"a":tru)", R"({"a":"\uD800)", R"({"a":1.5e)", R"({"a":[1,)"};
  for (const char* z : cut) {
    std::string s = z;
    EXPECT_EQ(new_JSON_decoder(s.data()), nullptr) << z;
    EXPECT_EQ(decodeShape(R"({"b":"y","c":3})"), R"({b="y" c=I3})") << "after " << z;
  }
}

// Fails the allocation with the given number (counting from 1).
int s_nFailAt = 0;
// Counts every allocation since the last reset. The count starts from 1, so a s_nFailAt of 0 never
// fails.
int s_nAllocations = 0;
void* failingAlloc(size_t n) { return ++s_nAllocations == s_nFailAt ? nullptr : malloc(n); }

TEST(JsonDecoder, FailedAllocationAnywhereRefusesTheText) {
  // Every node, value block and the checker itself come from the allocator;
  // failing each in turn must give NULL and leak nothing (the leak checker
  // of the sanitizer build sees every block).
  const std::string sText = R"({"a":1,"b":{"c":"x","d":[2.5,"y",{"e":true}]},"f":[[]]})";
  // A first run with no failure counts the allocations one decode needs.
  s_nFailAt = 0;
  s_nAllocations = 0;
  JSON_vSetAllocator(failingAlloc);
  std::string sCopy = sText;
  JSON_decoder_done(new_JSON_decoder(sCopy.data()));
  const int nTotal = s_nAllocations;
  // More than ten allocations are needed, so the loop below fails many different points in the
  // decode.
  ASSERT_GT(nTotal, 10);
  // Fails allocation 1, then 2, and so on up to the last one, resetting the counter and the text
  // before each decode.
  for (int n = 1; n <= nTotal; n++) {
    s_nFailAt = n;
    s_nAllocations = 0;
    sCopy = sText;
    EXPECT_EQ(new_JSON_decoder(sCopy.data()), nullptr) << "allocation " << n;
  }
  // Clears the failing allocator. The normal decode that follows must give the full tree.
  JSON_vSetAllocator(nullptr);
  EXPECT_EQ(decodeShape(sText), R"({a=I1 b={c="x" d={[R2.5 "y" {e=T}]}} f={[[]]}})");
}

// Each character is fed to a new checker as the first character of the text. Negative values, NUL,
// control characters, a closing brace and a letter must all be refused.
TEST(JsonChecker, RejectsControlCharactersAndNegativeInput) {
  const struct {
    const char* zName;
    int nChar;
  } cases[] = {{"negative", -1},
               {"NUL", 0},
               {"control 1", 1},
               {"vertical tab", 11},
               {"form feed", 12},
               {"control 31", 31},
               {"closing brace first", '}'},
               {"letter first", 'a'}};
  for (const auto& c : cases) {
    // jo is the cursor into the tree, passed by address so the checker can move it as containers
    // open and close.
    JSON_decoder root = JSON_new_object(nullptr);
    JSON_decoder jo = root;
    JSON_checker jc = new_JSON_checker(JSON_MAX_DEPTH, root);
    ASSERT_NE(jc, nullptr);
    EXPECT_EQ(JSON_checker_char(jc, c.nChar, &jo), 0) << c.zName;  // also releases the checker
    JSON_decoder_done(root);
  }
  // A character of 128 or more is an ordinary one inside a string.
  JSON_decoder root = JSON_new_object(nullptr);
  JSON_decoder jo = root;
  JSON_checker jc = new_JSON_checker(JSON_MAX_DEPTH, root);
  // The sequence is [ " 200 255 " ]: a complete array holding a two-byte string. Every step must
  // be accepted.
  for (int ch : {int{'['}, int{'"'}, 200, 255, int{'"'}, int{']'}}) {
    ASSERT_EQ(JSON_checker_char(jc, ch, &jo), 1) << ch;
  }
  EXPECT_EQ(jc->state, 1);  // OK: the outermost container closed
  EXPECT_EQ(jc->top, 0);
  // No refusal released this checker, so the test frees its stack and the checker itself.
  free(jc->stack);
  free(jc);
  JSON_decoder_done(root);
}

// Each new node is appended to its parent's next child slot, gets a depth one more than its
// parent, and starts with an empty key.
TEST(JsonChecker, NewNodesTakeTheNextSlotOfTheirParent) {
  JSON_decoder root = JSON_new_object(nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->iCount, 0);
  EXPECT_EQ(root->parent, nullptr);
  JSON_decoder a = JSON_new_array(root);
  JSON_decoder b = JSON_new_object(root);
  EXPECT_EQ(JSON_util_get_type(a), JSON_TYPE_ARRAY);
  EXPECT_EQ(b->iDepth, 1);
  EXPECT_EQ(JSON_util_get_child_count(root), 2);
  EXPECT_EQ(JSON_util_get_child(root, 1), b);
  EXPECT_STREQ(JSON_util_get_key(b), "");
  // Fills the remaining slots from 2 up to JSON_MAX_CHILDREN − 1, so the next call finds the
  // parent full.
  for (int i = 2; i < JSON_MAX_CHILDREN; i++) {
    ASSERT_NE(JSON_new_object(root), nullptr);
  }
  EXPECT_EQ(JSON_new_object(root), nullptr);  // no slot 200
  JSON_decoder_done(root);
}

TEST(JsonDecoder, DumpWritesEveryNodeToTheTrace) {
  char ac[] = R"({"n":5,"s":"t","r":0.5,"l":[7,"u"],"o":{}})";
  JSON_decoder root = new_JSON_decoder(ac);
  ASSERT_NE(root, nullptr);
  // The flush before capturing keeps earlier buffered output out of the capture. The flush after
  // printing makes sure all the dump is in it.
  fflush(stdout);
  testing::internal::CaptureStdout();
  JSON_util_print(root, 0);
  JSON_print(root);
  fflush(stdout);
  const std::string sOut = testing::internal::GetCapturedStdout();
  // The expected lines show the array member "l" printed as an OBJECT node with key l, holding an
  // ARRAY child with an empty key, the same layout as in the shapes above.
  for (const char* z : {"type=OBJECT, key= children=5", "type=INT, key=n,  valueobj=", "value=5",
                        "type=STRING, key=s, valueobj=", "value=t", "value=0.500000", "type=OBJECT, key=l",
                        "type=ARRAY, key= children=2", "type=INT, key= value=7", "type=STRING, key= value=u",
                        "type=OBJECT, key=o"}) {
    EXPECT_NE(sOut.find(z), std::string::npos) << z << "\n" << sOut;
  }
  JSON_decoder_done(root);
}

// With a card id that matches nothing, each lookup reports its own not-found result and pList
// stays null. Two of the calls print a message to stdout, which is captured and checked.
TEST(JsonCardStubs, FindNoCard) {
  char acId[] = "cid";
  JSON_product_id_ptr pList = nullptr;
  fflush(stdout);
  testing::internal::CaptureStdout();
  EXPECT_EQ(U_JSON_s32FindDeviceNumber(acId), -1);
  EXPECT_EQ(U_JSON_bGetProductIds(acId, &pList), FALSE);
  EXPECT_EQ(U_JSON_s32DisableProductId(acId, acId), JSON_DISABLE_CARD_NOT_FOUND);
  EXPECT_EQ(U_JSON_pcCreateMMCEntry(acId, acId, acId, acId), nullptr);
  fflush(stdout);
  const std::string sOut = testing::internal::GetCapturedStdout();
  EXPECT_NE(sOut.find("U_JSON_bGetProductIds: card with specified cid is not in slot(s)\n"),
            std::string::npos);
  EXPECT_NE(sOut.find("U_JSON_s32DisableProductId: card not found\n"), std::string::npos);
  EXPECT_EQ(pList, nullptr);
}

}  // namespace

}  // namespace test_json_decoder
