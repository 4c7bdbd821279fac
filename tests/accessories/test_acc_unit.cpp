// The "Accessory Test" view on the running unit in the diagnostic state: an
// accessory announced by an 'X' entry before the release, the view chosen
// by VIEW through the keypad FIFO (the diagnostic state steps through its
// views), the screen taken as a
// PNG and its rows probed where the drawing puts them; the view's switch is
// back to its stored value after the shutdown.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "accessories/t_acc.h"
#include "core/h_database.h"
#include "core/h_main.h"
#include "core/state.h"
#include "graphics/color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "platform/hs_framebuffer.h"
#include "support/db_support.h"
#include "support/keys.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "ui/layer_id.h"
#include "ui/t_keyboard.h"
#include "ui/t_view.h"

namespace {

constexpr int kWaitMs = 20000;

LANGUAGE_TEXT_TABLE Depth_Sounder = {LANG_UNTRANSLATED("Depth Sounder")};

void check(bool bOk, const std::string& sWhat) { SUPPORT_vUnitCheck(bOk, sWhat.c_str()); }

S32 s32Fetch(FOURCHARID id) {
  S32 v = -1000;
  H_DATABASE_bFetchS32(id, &v, nullptr, nullptr);
  return v;
}

struct SCREEN {
  PNGDUMP_IMAGE image;
  COLOR At(S32 x, S32 y) const { return image.au16Pixels[size_t(479 - y) * 800 + size_t(x)]; }
};

S32 width(const FONT_DEF* pFont, LANGUAGE_TEXT pText) {
  return S32(G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(pText[0])));
}

int body(const std::string& sRoot, const std::vector<LANGUAGE_TEXT>& rows) {
  check(SUPPORT_bWaitUntil([] { return s32Fetch(DBID_CCST) == STATE_DIAGNOSTIC; }, kWaitMs), "diagnostic");
  check(SUPPORT_bWaitUntil(
            [] {
              BOOLEAN b = FALSE;
              return H_DATABASE_bFetchBoolean(DBID_SVAC, &b, nullptr, nullptr) && b == TRUE;
            },
            kWaitMs),
        "the view switched on for the run");
  // A temperature heard: its row connected.
  H_DATABASE_bUpdateEverythingFloat(DBID_ITMP, 18.5f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  check(
      SUPPORT_bWaitUntil([] { return T_VIEW_bIsLayerActive(DIAGNOSTIC_ACCESSORY_CATALOG) == TRUE; }, kWaitMs),
      "the view registered");
  SUPPORT_Keypad pad(sRoot);
  check(pad.bOpen(), "the keypad");
  // In the diagnostic state VIEW steps through the diagnostic views.
  bool bChosen = false;
  for (int i = 0; i < 8 && !bChosen; ++i) {
    const S32 s32Before = s32Fetch(DBID_CVEW);
    check(pad.bTap(DKEY_VIEW), "VIEW");
    SUPPORT_bWaitUntil([&] { return s32Fetch(DBID_CVEW) != s32Before; }, kWaitMs);
    bChosen = s32Fetch(DBID_CVEW) == DIAGNOSTIC_ACCESSORY_CATALOG;
  }
  check(bChosen, "Accessory Test chosen by VIEW");
  check(SUPPORT_bWaitUntil([] { return U_VIEW_eCurrentView() == DIAGNOSTIC_ACCESSORY_CATALOG; }, kWaitMs),
        "Accessory Test shown");

  const S32 x0 = S32(T_INFO_u32XOrigin());
  const std::string sPng = sRoot + "/tmp/accessory_unit.png";
  SCREEN s;
  // The rows: the name's width sets where the line starts, the state's
  // where it ends.
  const COLOR line = gCOLOR_pcolColorTable[236];
  auto rowsShown = [&] {
    for (size_t k = 0; k < rows.size(); ++k) {
      const S32 y = 411 - 38 * S32(k);
      const bool bConnected = rows[k] == Temperature;
      const S32 xState = 788 - width(myriad_pro_bold_size17_font_def_ptr,
                                     bConnected ? Accessory_Connected : Accessory_Unconnected);
      const S32 xFrom = x0 + 12 + width(myriad_pro_size17_font_def_ptr, rows[k]) + 10;
      if (s.At(xFrom - 1, y) == line || s.At(xFrom, y) != line || s.At(xState - 10, y) != line ||
          s.At(xState - 9, y) == line)
        return false;
      // The state's text in its colour, ending at 788.
      const COLOR text = gCOLOR_pcolColorTable[bConnected ? 241 : 35];
      S32 xLast = -1;
      for (S32 yy = y; yy < y + 18; ++yy) {
        for (S32 x = xState; x < 800; ++x) {
          if (s.At(x, yy) == text) xLast = std::max(xLast, x);
        }
      }
      if (xLast < 780 || xLast > 788) return false;
    }
    // No further row.
    const S32 yNext = 411 - 38 * S32(rows.size());
    return s.At(700, yNext) != line;
  };
  const bool bShown = SUPPORT_bWaitUntil(
      [&] {
        return HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) && PNGDUMP_bRead(sPng.c_str(), &s.image) && rowsShown();
      },
      kWaitMs);
  PNGDUMP_bWrite(
      (std::string(SH_BINARY_DIR "/accessory_unit_") + std::to_string(rows.size()) + ".png").c_str(), 800,
      480, s.image.au16Pixels.data(), 800, false);
  check(bShown, "the rows in name order, each with its line and state");
  check(s.At(x0, 460) == gCOLOR_pcolColorTable[32] && s.At(x0 + 40, 445) == gCOLOR_pcolColorTable[238],
        "the title bar");
  check(s.At(x0, 200) == gCOLOR_pcolColorTable[32] && s.At(x0 + 300, 20) == gCOLOR_pcolColorTable[237],
        "the list panel");
  if (SUPPORT_nUnitCheckFailures() != 0) return SUPPORT_nUnitCheckFailures();
  T_KEYBOARD_vShutdown(POWER_DOWN);
}

TEST(AccessoryUnit, TheInventoryViewInTheDiagnosticState) {
  const struct {
    BOOLEAN bIce;
    std::vector<LANGUAGE_TEXT> rows;
  } cases[] = {
      {FALSE, {Depth_Sounder, Accessory_GPS, Accessory_Remote, Accessory_Remote_Dongle, Speed, Temperature}},
      {TRUE, {Depth_Sounder, Accessory_GPS, Speed, Temperature}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ice " << int(c.bIce));
    SUPPORT_ScratchRoot root;
    const std::string sRoot = root.path();
    const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
        sRoot, [&] { return body(sRoot, c.rows); },
        [&] {
          SUPPORT_vWriteStartedStore({{DBID_SVAC, FALSE}, {DBID_SICE, c.bIce}});
          // The accessory is announced once every task runs, then the state
          // is written: both before the release.
          std::thread([] {
            if (!SUPPORT_bWaitUntil([] { return H_MAIN_bAllTasksStarted() == TRUE; },
                                    SUPPORT_RELEASE_WAIT_MS))
              return;
            H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("XX07"), 1, P_NORMAL, D_UNKNOWN, Depth_Sounder,
                                            DB_NEVER_STALE);
            H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_DIAGNOSTIC, P_NORMAL);
          }).detach();
        },
        STATE_STARTUP);
    ASSERT_TRUE(result.bExited);
    EXPECT_EQ(result.sOutput.find("CHECK FAILED"), std::string::npos) << SUPPORT_sOutputTail(result);
    EXPECT_EQ(result.nStatus, 10) << SUPPORT_sOutputTail(result);
    EXPECT_EQ(DB_SUPPORT_s64Stored(root.file("/usr/varnoth"), DBID_SVAC), 0)
        << "the switch as before the run";
  }
}

}  // namespace
