// The navigation engine's confirmations: the message-box question and the
// module's own confirmation stack with its keys and drawing.
#include <gtest/gtest.h>

#include <string>

#include "graphics/color.h"
#include "kernel/l_sema.h"
#include "nav/t_nav_conf.h"
#include "nav_fixture.h"

namespace test_nav_conf {

using namespace navtest;

namespace {

std::string s_sRan;  // the answers run, in order
void Yes1() { s_sRan += "yes1 "; }
void No1() { s_sRan += "no1 "; }
void Yes2() { s_sRan += "yes2 "; }

const char kFirst[] = "First question";
const char kSecond[] = "Second question";

// The last registration or removal of layer 306 seen by the view task's
// stand-in: +1, -1, or 0 when none came.
int LayerChange() {
  int n = 0;
  while (MSGHEADER* p = L_MBOX_Receive(M_VIEW)) {
    const auto* g = reinterpret_cast<const GENERIC_MESSAGE*>(p);
    if (g->Cmd == CMD_ID_REGISTER_LAYER &&
        reinterpret_cast<const MSG_REGISTER_LAYER*>(p)->layer == NAV_CONF_LAYER)
      n = 1;
    if (g->Cmd == CMD_ID_UNREGISTER_LAYER &&
        reinterpret_cast<const MSG_UNREGISTER_LAYER*>(p)->layer == NAV_CONF_LAYER)
      n = -1;
    H_MEMORY_vDumpMail(p);
  }
  return n;
}

class NavConf : public NavFixture {
 protected:
  void SetUp() override {
    NavFixture::SetUp();
    s_sRan.clear();
    Clicks();
  }
  void TearDown() override {
    T_NAV_CONF_vReset();
    NavFixture::TearDown();
  }
  static BOOLEAN Key(U32 u32Key, CURSOR_POSITION eCursor = CURSOR_NORTH) {
    MSG_KEY_CHANGE k{};
    k.key = u32Key;
    k.state = KEY_DOWN;
    k.cursor = eCursor;
    return T_NAV_CONF_bHandleKeys(&k);
  }
};

// The question of the message box: "No" left, "Yes" right, no time-out.
TEST_F(NavConf, SetupAsksThroughTheMessageBox) {
  T_NAV_CONF_vSetup(kFirst, Yes1, No1);
  ASSERT_EQ(T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF), 1u);
  T_MESSAGEBOX_BOX_VIEW box{};
  ASSERT_TRUE(T_MESSAGEBOX_bPeek(T_MESSAGEBOX_QUEUE_CONF, 0, &box));
  EXPECT_STREQ(box.acStatement, kFirst);
  EXPECT_EQ(box.pYes, Yes1);
  EXPECT_EQ(box.pNo, No1);
  EXPECT_EQ(box.u32Timer, 0u);
  T_MESSAGEBOX_vRemoveAllMatching(kFirst);
}

// Two confirmations: the second is shown once the first is answered; the
// layer goes only with the last; up and down refuse; right without a yes
// action clicks and closes; keys other than EXIT and the pad pass.
TEST_F(NavConf, StackAnswersInOrder) {
  EXPECT_FALSE(Key(KEY_EXIT)) << "nothing shown";
  T_NAV_CONF_vShowOptions(nullptr, nullptr, kFirst, "No", "Yes", No1, Yes1);
  EXPECT_EQ(LayerChange(), 1);
  T_NAV_CONF_vShowOptions(nullptr, nullptr, kSecond, "No", "Yes", nullptr, nullptr);
  EXPECT_EQ(LayerChange(), 0) << "registered once";
  EXPECT_EQ(T_NAV_CONF_u32Count(), 2u);
  EXPECT_FALSE(Key(KEY_MENU));
  EXPECT_TRUE(Key(KEY_CURSOR, CURSOR_NORTH));
  EXPECT_TRUE(Key(KEY_CURSOR, CURSOR_SOUTH));
  EXPECT_EQ(Clicks(), "B");
  EXPECT_EQ(T_NAV_CONF_u32Count(), 2u);
  EXPECT_TRUE(Key(KEY_CURSOR, CURSOR_EAST));
  EXPECT_EQ(s_sRan, "yes1 ");
  EXPECT_EQ(T_NAV_CONF_u32Count(), 1u);
  EXPECT_EQ(LayerChange(), 0);
  EXPECT_TRUE(Key(KEY_CURSOR, CURSOR_EAST));
  EXPECT_EQ(Clicks(), "G") << "no yes action";
  EXPECT_EQ(T_NAV_CONF_u32Count(), 0u);
  EXPECT_EQ(LayerChange(), -1);
}

// EXIT and left answer No; the answer runs after its confirmation is off the
// stack, so an action that removes confirmations cannot free the one being
// answered.
TEST_F(NavConf, AnswerRunsAfterThePop) {
  static auto removeAll = [] {
    s_sRan += "removes ";
    T_NAV_CONF_vRemoveAllMatching(kSecond);
  };
  T_NAV_CONF_vShowOptions(
      nullptr, nullptr, kFirst, "No", "Yes", [] { removeAll(); }, Yes1);
  T_NAV_CONF_vShowOptions(nullptr, nullptr, kSecond, "No", "Yes", nullptr, Yes2);
  T_NAV_CONF_vShowOptions(nullptr, nullptr, kSecond, "No", "Yes", nullptr, Yes2);
  EXPECT_TRUE(Key(KEY_EXIT));
  EXPECT_EQ(s_sRan, "removes ");
  EXPECT_EQ(T_NAV_CONF_u32Count(), 0u) << "both matching removed";
  EXPECT_EQ(LayerChange(), -1);

  T_NAV_CONF_vShowOptions(nullptr, nullptr, kFirst, "No", "Yes", No1, Yes1);
  EXPECT_TRUE(Key(KEY_CURSOR, CURSOR_WEST));
  EXPECT_EQ(s_sRan, "removes no1 ");
  T_NAV_CONF_vShowOptions(nullptr, nullptr, kFirst, "No", "Yes", nullptr, Yes1);
  EXPECT_TRUE(Key(KEY_EXIT));
  EXPECT_EQ(Clicks(), "G") << "EXIT without a no action";
}

// A statement that wraps into more lines than a confirmation keeps is cut
// to ten; the box is drawn centred right of the readout column.
TEST_F(NavConf, LongStatementAndDrawing) {
  std::string sLong;
  for (int i = 0; i < 15; ++i) sLong += "line\\n ";
  T_NAV_CONF_vShowOptions("Confirm:", nullptr, sLong.c_str(), "No", "Yes", nullptr, nullptr);
  std::vector<uint32_t> words(800 * 480 / 2, 0);
  BITMAP bmp{};
  bmp.pBuffer = words.data();
  bmp.pixels_wide = bmp.pixels_wide_full_screen = 800;
  bmp.pixels_high = bmp.pixels_high_full_screen = 480;
  bmp.s32ClipRight = bmp.s32ClipRight_full_screen = 799;
  bmp.s32ClipTop = bmp.s32ClipTop_full_screen = 479;
  bmp.__u32PixelWidthOfBuffer = 800;
  bmp.__u32PixelHeightOfBuffer = 480;
  gCOLOR_pcolColorTable[67] = 0xFFFF;
  gCOLOR_pcolColorTable[71] = 0x001F;
  T_NAV_CONF_vRender(&bmp, nullptr);
  auto at = [&](int x, int y) {
    const uint16_t* p = reinterpret_cast<const uint16_t*>(words.data());
    return p[(479 - y) * 800 + x];
  };
  int x0 = 800, x1 = -1, y0 = 480, y1 = -1;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (at(x, y) != 0x001F) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  ASSERT_GE(x1, 0) << "the box is filled";
  EXPECT_NEAR((x0 + x1) / 2.0, 160 + (800 - 160) / 2.0, 2.0);
  EXPECT_NEAR((y0 + y1) / 2.0, 239.5, 2.0);
  // Ten lines of 24 pixels, the title band and the choices: 10 x 24 + 78.
  EXPECT_NEAR(y1 - y0 + 1, 10 * 24 + 78 - 4, 1);
}

}  // namespace

}  // namespace test_nav_conf
