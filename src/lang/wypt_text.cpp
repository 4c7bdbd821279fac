// The names of the 30 waypoint symbols. Korean (23) and the two Chinese
// languages (24, 25) name them; the others show "/Wypt_<name>", 8-bit in
// languages 0-21 and wide in 22 and 26.
#include "lang/wypt_text.h"

#include <array>
#include <cstddef>

namespace {

// A UTF-16 text as big-endian bytes with the two-byte end.
template <std::size_t N>
struct WideText {
  // N counts the text's terminating zero unit, so the last two bytes are always zero. For example,
  // u"ab" (N = 3) becomes the six bytes 0x00 'a' 0x00 'b' 0x00 0x00.
  std::array<char, 2 * N> z{};
  constexpr WideText(const char16_t (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
      // The high byte comes first: a unit 0x1234 gives the bytes 0x12, then 0x34.
      z[2 * i] = char(s[i] >> 8);
      z[2 * i + 1] = char(s[i] & 0xFF);
    }
  }
};

// Each distinct text is a class-type template argument and so gets its own instantiation with a
// static member. That gives the bytes static storage, so the pointer a table keeps from .data()
// stays valid for the whole program; equal texts share one object.
template <WideText T>
struct Wide {
  // A static constexpr data member is implicitly inline, so each instantiation has exactly one
  // object.
  static constexpr WideText text = T;
};

}  // namespace

// WYPT_NARROW(Airport) joins "/Wypt_" and "Airport" into the single literal "/Wypt_Airport".
#define WYPT_NARROW(name) "/Wypt_" #name
// Takes the address of the bytes held by Wide's static member. In WYPT_TABLE, u"/Wypt_" #name
// joins a u-prefixed literal with a plain one, which gives a char16_t literal.
#define WYPT_WIDE(s) Wide<WideText(s)>::text.z.data()
// Languages 0-21 and 22, then 23-25 with names of their own, then 26.
#define WYPT_TABLE(name, ko, zhs, zht)                                                                   \
  LANGUAGE_TEXT_TABLE Wypt_##name = {                                                                   \
      WYPT_NARROW(name), WYPT_NARROW(name), WYPT_NARROW(name), WYPT_NARROW(name), WYPT_NARROW(name),    \
      WYPT_NARROW(name), WYPT_NARROW(name), WYPT_NARROW(name), WYPT_NARROW(name), WYPT_NARROW(name),    \
      WYPT_NARROW(name), WYPT_NARROW(name), WYPT_NARROW(name), WYPT_NARROW(name), WYPT_NARROW(name),    \
      WYPT_NARROW(name), WYPT_NARROW(name), WYPT_NARROW(name), WYPT_NARROW(name), WYPT_NARROW(name),    \
      WYPT_NARROW(name), WYPT_NARROW(name), WYPT_WIDE(u"/Wypt_" #name), WYPT_WIDE(ko), WYPT_WIDE(zhs),   \
      WYPT_WIDE(zht),    WYPT_WIDE(u"/Wypt_" #name)};

// Each line defines Wypt_<name> with 27 pointers: the narrow name for languages 0-21, the wide
// name for 22 and 26, and its own three arguments for 23, 24 and 25, in that order.
// s_ChineseWaypoint in t_nav_edit.cpp pairs these tables with the codes 0xFDD0 to 0xFDED in the
// same order as these lines.
WYPT_TABLE(Airport, u"\uACF5\uD56D", u"\u673A\u573A", u"\u6A5F\u5834")
WYPT_TABLE(Anchor, u"\uB2FB", u"\u951A\u5730", u"\u9328\u5730")
WYPT_TABLE(Base_Marine_Culture, u"\uCCB4\uD5D8\uC7A5", u"\u6D77\u4EA7\u7F51\u7BB1\u517B\u6B96\u573A", u"\u6D77\u7522\u7DB2\u7BB1\u990A\u6B96\u5834")
WYPT_TABLE(Beverage, u"\uC74C\uB8CC", u"\u9910\u996E\u5E97", u"\u9910\u98F2\u5E97")
WYPT_TABLE(Boat_Ramp, u"\uBCF4\uD2B8_\uC9C4\uC218\uB85C", u"\u8247\u531D\u9053", u"\u8247\u531D\u9053")
WYPT_TABLE(Buoy, u"\uBD80\uC774", u"\u6D6E\u6807", u"\u6D6E\u6A19")
WYPT_TABLE(Camp, u"\uCEA0\uD504", u"\u8425\u5730", u"\u71DF\u5730")
WYPT_TABLE(Circle, u"\uC6D0", u"\u5706\u5F62", u"\u5713\u5F62")
WYPT_TABLE(Danger, u"\uC704\uD5D8", u"\u5A01\u80C1\u5730", u"\u5A01\u8105\u5730")
WYPT_TABLE(Diamond, u"\uB2E4\uC774\uC544\uBAAC\uB4DC", u"\u83F1\u5F62", u"\u83F1\u5F62")
WYPT_TABLE(Drilling_Platform, u"\uD6C8\uB828\uC7A5", u"\u6D77\u4E0A\u94BB\u4E95\u5E73\u53F0", u"\u6D77\u4E0A\u947D\u4E95\u5E73\u81FA")
WYPT_TABLE(Duck, u"\uC624\uB9AC", u"\u9E2D\u5B50", u"\u9D28\u5B50")
WYPT_TABLE(Fish, u"\uBB3C\uACE0\uAE30", u"\u9493\u9C7C\u5730", u"\u91E3\u9B5A\u5730")
WYPT_TABLE(Flag, u"\uAE43\uBC1C", u"\u6807\u5FD7", u"\u6A19\u8A8C")
WYPT_TABLE(Gas, u"\uC8FC\uC720\uC18C", u"\u71C3\u6C14", u"\u71C3\u6C23")
WYPT_TABLE(Home, u"\uC790\uAE30 \uC9D1", u"\u4F4F\u5B85\u5730", u"\u4F4F\u5B85\u5730")
WYPT_TABLE(Hydrologic_Station, u"\uD574\uC591\uAD6D", u"\u6C34\u6587\u7AD9", u"\u6C34\u6587\u7AD9")
WYPT_TABLE(Medical, u"\uC758\uB8CC", u"\u533B\u7597\u6551\u52A9", u"\u91AB\u7642\u6551\u52A9")
WYPT_TABLE(Moor, u"\uACC4\uB958\uC9C0", u"\u6CBC\u6CFD\u5730", u"\u6CBC\u6FA4\u5730")
WYPT_TABLE(Pattern, u"\uD328\uD134", u"\u56FE\u6848", u"\u5716\u6848")
WYPT_TABLE(Phone, u"\uC804\uD654", u"\u7535\u8BDD\u4EAD", u"\u96FB\u8A71\u4EAD")
WYPT_TABLE(Pier, u"\uC794\uAD50", u"\u6865\u58A9", u"\u6A4B\u58A9")
WYPT_TABLE(Restaurant, u"\uC2DD\uB2F9", u"\u9910\u9986", u"\u9910\u9928")
WYPT_TABLE(Rocks, u"\uBC14\uC704", u"\u6697\u7901", u"\u6697\u7901")
WYPT_TABLE(Shower, u"\uC0E4\uC6CC", u"\u6E7F\u5730", u"\u6FD5\u5730")
WYPT_TABLE(Slip, u"\uACBD\uC0AC\uBA74", u"\u6613\u6ED1\u52A8", u"\u6613\u6ED1\u52D5")
WYPT_TABLE(Timber, u"\uC218\uBAA9", u"\u6728\u6599", u"\u6728\u6599")
WYPT_TABLE(Water, u"\uBB3C", u"\u4F9B\u6C34", u"\u4F9B\u6C34")
WYPT_TABLE(Weeds, u"\uC218\uCD08", u"\u6742\u8349", u"\u96DC\u8349")
WYPT_TABLE(Wreck, u"\uB09C\uD30C\uC120", u"\u6C89\u8239", u"\u6C89\u8239")
#undef WYPT_TABLE
#undef WYPT_WIDE
#undef WYPT_NARROW
