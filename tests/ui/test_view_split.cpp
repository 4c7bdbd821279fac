// Split views on screen: the panes and the divider at their pixels, with
// and without the readout column; and a view with an overlay in the
// screenshot.
#include <unistd.h>

#include <string>

#include "instruments/t_info.h"
#include "support/kernel_task.h"
#include "support/png_dump.h"
#include "test_view_fixture.h"

namespace viewtest {
namespace {

constexpr FOURCHARID kSplit = H_DBIDS_Id("XSPL");
constexpr COLOR kUpper = 0x07E0;  // left or upper pane
constexpr COLOR kLower = 0x001F;  // right or lower pane
constexpr COLOR kWhite = 0xFFFF;  // divider edges (slot 128)
constexpr COLOR kBlack = 0x0000;  // divider core (slot 131)

class Split : public ViewTask {
 protected:
    // A view split at 50 % with a left (upper) and right (lower) pane.
    void RegisterSplit(LAYER_ID view, BOOLEAN bHorizontal)
    {
        H_DATABASE_bUpdateEverythingU32(kSplit, 50, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
        ASSERT_TRUE(Register(Fill, view, USED_BY_NONE, kUpper, 0, TRUE, SPLIT_LEFT_WINDOW, kSplit, bHorizontal));
        ASSERT_TRUE(Register(Fill, view, USED_BY_NONE, kLower, 0, TRUE, SPLIT_RIGHT_WINDOW, kSplit, bHorizontal));
    }

    // The readout column of 160 pixels: readouts in a column, and a slot that
    // shows an existing choice.
    static void ShowReadoutColumn()
    {
        H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("BTST"), 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingU32(DBID_SIS1, H_DBIDS_Id("BTST"), P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
        H_DATABASE_bUpdateEverythingU32(DBID_SDBO, DATA_BOXES_ON, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
        Barrier();
    }

    // The rectangles the panes were handed in the last refresh.
    static std::pair<WINDOW_LOCATION, WINDOW_LOCATION> PaneRects()
    {
        const std::vector<DRAW_CALL> calls = Calls();
        EXPECT_GE(calls.size(), 2u);
        return {calls[calls.size() - 2].rect, calls.back().rect};
    }
};

void ExpectRect(const WINDOW_LOCATION& r, S32 l, S32 t, S32 rr, S32 b)
{
    EXPECT_EQ(r.s32ClipLeft, l);
    EXPECT_EQ(r.s32ClipTop, t);
    EXPECT_EQ(r.s32ClipRight, rr);
    EXPECT_EQ(r.s32ClipBottom, b);
}

TEST_F(Split, VerticalPanesAndDividerWithAndWithoutTheReadoutColumn)
{
    struct {
        bool bColumn;
        S32 s32LeftRight;  // last column of the left pane
    } const aCases[] = {{false, 397}, {true, 477}};
    RegisterSplit(CHART_PLUS_2D_VIEW_PRIORITY, FALSE);
    ASSERT_TRUE(Register(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0x1234));
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.bColumn ? "with the readout column" : "without it");
        if (c.bColumn) {
            ShowView(CHART_VIEW_PRIORITY);
            ShowReadoutColumn();
        }
        ShowView(CHART_PLUS_2D_VIEW_PRIORITY);
        const S32 d = c.s32LeftRight + 3;  // the divider's middle
        auto [left, right] = PaneRects();
        ExpectRect(left, 0, 479, d - 3, 0);
        ExpectRect(right, d + 3, 479, 799, 0);
        for (int y : {0, 240, 479}) {
            SCOPED_TRACE(y);
            EXPECT_EQ(Shown(0, y), kUpper);
            EXPECT_EQ(Shown(d - 3, y), kUpper);
            EXPECT_EQ(Shown(d - 2, y), kWhite);
            EXPECT_EQ(Shown(d - 1, y), kBlack);
            EXPECT_EQ(Shown(d, y), kBlack);
            EXPECT_EQ(Shown(d + 1, y), kBlack);
            EXPECT_EQ(Shown(d + 2, y), kWhite);
            EXPECT_EQ(Shown(d + 3, y), kLower);
            EXPECT_EQ(Shown(799, y), kLower);
        }
    }
}

TEST_F(Split, HorizontalPanesAndDividerWithAndWithoutTheReadoutColumn)
{
    RegisterSplit(FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY, TRUE);
    ASSERT_TRUE(Register(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0x1234));
    for (S32 x0 : {0, 160}) {
        SCOPED_TRACE(x0);
        if (x0 != 0) {
            ShowView(CHART_VIEW_PRIORITY);
            ShowReadoutColumn();
        }
        ShowView(FV_ON_TOP_AND_KW_ON_BOTTOM_VIEW_PRIORITY);
        auto [upper, lower] = PaneRects();
        ExpectRect(upper, 0, 479, 799, 243);
        ExpectRect(lower, 0, 237, 799, 0);
        for (int x : {x0, 400, 799}) {
            SCOPED_TRACE(x);
            EXPECT_EQ(Shown(x, 243), kUpper);
            EXPECT_EQ(Shown(x, 242), kWhite);
            EXPECT_EQ(Shown(x, 241), kBlack);
            EXPECT_EQ(Shown(x, 239), kBlack);
            EXPECT_EQ(Shown(x, 238), kWhite);
            EXPECT_EQ(Shown(x, 237), kLower);
        }
    }
}

TEST_F(Split, ViewAndOverlayOfATaskAppearInTheScreenshot)
{
    // A task of its own registers a view and an overlay, as a client does.
    ASSERT_EQ(SUPPORT_eStartTask(CHARTTASK, [] {
                  U_VIEW_bRegisterLayer(Fill, CHART_VIEW_PRIORITY, USED_BY_NONE, 0x2945, 0, TRUE, nullptr, nullptr,
                                        nullptr);
                  U_VIEW_bRegisterLayer(Square, INFO_CHART_LAYER, CHART_VIEW_PRIORITY, 0xF800, 0, TRUE, nullptr,
                                        nullptr, nullptr);
              }),
              0);
    ASSERT_TRUE(SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(INFO_CHART_LAYER) == TRUE; }, kWaitMs));
    ShowView(CHART_VIEW_PRIORITY);
    const std::string sPng = m_root.path() + "/screen.png";
    ASSERT_TRUE(HS_FRAMEBUFFER_bSnapshot(sPng.c_str()));
    PNGDUMP_IMAGE image;
    ASSERT_TRUE(PNGDUMP_bRead(sPng.c_str(), &image));
    ASSERT_EQ(image.nWidth, 800);
    ASSERT_EQ(image.nHeight, 480);
    auto at = [&](int x, int y) { return image.au16Pixels[size_t(479 - y) * 800 + size_t(x)]; };
    // The overlay's square covers x 100-109, y 100-109 (y upwards); the view
    // everything else. The PNG keeps the 5-6-5 colours exactly.
    EXPECT_EQ(at(100, 100), 0xF800);
    EXPECT_EQ(at(109, 109), 0xF800);
    EXPECT_EQ(at(99, 100), 0x2945);
    EXPECT_EQ(at(110, 109), 0x2945);
    EXPECT_EQ(at(100, 110), 0x2945);
    EXPECT_EQ(at(0, 0), 0x2945);
    EXPECT_EQ(at(799, 479), 0x2945);
}

}  // namespace
}  // namespace viewtest
