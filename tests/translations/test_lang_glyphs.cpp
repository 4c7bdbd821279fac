// The unit started in each language shows its start-up screens and its main
// menu without a character its face has no glyph for: the text drawing skips
// such a character and counts it, so the count stays 0 from the start
// through the splash, the start-up menu and the main menu opened by its key.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "core/model.h"
#include "startup/t_startup.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "lang_check.h"
#include "nav/u_nav.h"
#include "platform/hs_framebuffer.h"
#include "support/keys.h"
#include "support/scratch_root.h"
#include "support/screen_bitmap.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/t_menu.h"
#include "ui/u_menu.h"

namespace test_lang_glyphs {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 15000;  // bound of every wait for the unit

bool MenuIs(U32 u32Kind) {
  U32 u32 = 0xFFFF;
  return H_DATABASE_bFetchU32(DBID_CMNU, &u32, nullptr, nullptr) && u32 == u32Kind;
}

// Every request mailed to the task before has been handled: a request it
// ignores, mailed with an acknowledgement at a lower priority.
bool Barrier(MBOX mbox) {
  auto* p = static_cast<MSG_ADD_SUB_MENU*>(H_MEMORY_pvCalloc(1, sizeof(MSG_ADD_SUB_MENU)));
  p->header.Cmd = mbox == M_MENU ? CMD_ID_REGISTER_SUB_MENU : CMD_ID_INVALID_ID;
  const ERC erc = L_MBOX_SendWaitTicks(mbox, &p->header.msghdr, LOW_PRIORITY, SEMA_VORREL_FIRST_RX, kWaitMs);
  if (erc == 0) H_MEMORY_vFree(p);
  return erc == 0;
}
bool Settled() { return Barrier(M_MENU) && Barrier(M_DISPLAY) && Barrier(M_KEYB); }

// Asks for refreshes until n more pages have been shown.
bool Shown(int n) {
  const int nPans = HS_FRAMEBUFFER_nPanCount();
  return SUPPORT_bWaitUntil(
      [&] {
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
        return HS_FRAMEBUFFER_nPanCount() >= nPans + n;
      },
      kWaitMs);
}

int Body(const std::string& sRoot, unsigned nLanguage) {
  const bool bWide = nLanguage >= unsigned(FIRST_WIDE_LANGUAGE);
  SUPPORT_vUnitCheck(SUPPORT_bWaitUntil(
                         [&] {
                           return nCurrentLanguage() == nLanguage &&
                                  (U_WSTRING_bIsUnicodeLanguage() == TRUE) == bWide;
                         },
                         kWaitMs),
                     "the unit runs in the language");
  // The start-up screens as the start-up task draws them.
  SUPPORT_SCREEN splash, startupMenu;
  T_STARTUP_vDisplaySplashScreen(&splash.bmp, nullptr);
  T_STARTUP_vDisplayStartupMenu(&startupMenu.bmp, nullptr);

  // The main menu, opened by MENU (after the X-press menu when the view
  // has one), shown on the screen.
  SUPPORT_vUnitCheck(
      SUPPORT_bWaitUntil([] { return H_DATABASE_bFetchU32(DBID_CUSR, nullptr, nullptr, nullptr) == TRUE; },
                         kWaitMs) &&
          Settled(),
      "the menu task takes keys");
  SUPPORT_Keypad keypad(sRoot);
  SUPPORT_vUnitCheck(keypad.bOpen(), "the keypad opens");
  for (int i = 0; i < 2 && !MenuIs(MAIN_MENU); ++i) {
    SUPPORT_vUnitCheck(
        keypad.bTap(DKEY_MENU) &&
            SUPPORT_bWaitUntil([] { return MenuIs(MAIN_MENU) || MenuIs(EXPRESS_MENU); }, kWaitMs) &&
            Settled(),
        "MENU opens a menu");
  }
  SUPPORT_vUnitCheck(MenuIs(MAIN_MENU), "the main menu is open");
  SUPPORT_vUnitCheck(Shown(2), "the main menu is shown");

  U32 u32Last = 0;
  const U32 u32Missing = G_TRUETYPE_u32MissingGlyphs(&u32Last);
  if (u32Missing != 0) {
    std::fprintf(stderr, "%s: %u characters without a glyph, the last U+%04X (code 0x%02X in 8-bit text)\n",
                 lang_check::kLanguages[nLanguage], unsigned(u32Missing), unsigned(u32Last),
                 unsigned(u32Last));
  }
  SUPPORT_vUnitCheck(u32Missing == 0, "no character without a glyph was drawn");
  return SUPPORT_nUnitCheckFailures();
}

}  // namespace

// The count itself: a character the face has no glyph for is skipped and
// counted with its code; characters with a glyph, narrow or wide, are not.
TEST(LangGlyphCount, ADrawnCharacterWithoutAGlyphIsCounted) {
  SUPPORT_SCREEN screen;
  const FONT_DEF* pFont = nullptr;
  auto draw = [&](const std::string& s) {
    POINT at{10, 100};
    G_TRUETYPE_M_vPut(&screen.bmp, s.c_str(), &at, 0xFFFF, pFont);
  };
  U32 u32Last = 0;
  ASSERT_TRUE(lang_check::bSetLanguage(LANGUAGE_JAPANESE));
  pFont = G_TRUETYPE_pGetFont(17, 0);
  const U32 u32Before = G_TRUETYPE_u32MissingGlyphs(nullptr);
  draw(std::string("\0A\0 \x6C\x34", 6) + std::string(2, '\0'));  // "A", a blank and a kanji
  EXPECT_EQ(G_TRUETYPE_u32MissingGlyphs(nullptr), u32Before);
  draw(std::string("\0A\xE0\x00\0B", 6) + std::string(2, '\0'));  // a private-use character between
  EXPECT_EQ(G_TRUETYPE_u32MissingGlyphs(&u32Last), u32Before + 1);
  EXPECT_EQ(u32Last, 0xE000u);

  ASSERT_TRUE(lang_check::bSetLanguage(LANGUAGE_ENGLISH));
  pFont = G_TRUETYPE_pGetFont(17, 0);
  draw("Depth 10");
  EXPECT_EQ(G_TRUETYPE_u32MissingGlyphs(nullptr), u32Before + 1);
}

// The splash draws its hint only once the text form in force is the stored
// language's: between the store's loading and the menu task's switch to wide
// text, a wide hint read as 8-bit text would show stray characters.
TEST(LangGlyphCount, TheSplashWaitsForItsLanguagesTextForm) {
  ASSERT_TRUE(lang_check::bSetLanguage(LANGUAGE_ENGLISH));
  H_DATABASE_bUpdateValueU32(DBID_SMDL, MODEL_DEFAULT, P_HIGHEST);
  SUPPORT_SCREEN english;
  T_STARTUP_vDisplaySplashScreen(&english.bmp, nullptr);

  // The stored language wide, the form still 8-bit: the picture alone.
  H_DATABASE_bUpdateValueU32(DBID_SLNG, LANGUAGE_CHINESE_TRADITIONAL, P_HIGHEST);
  const U32 u32Before = G_TRUETYPE_u32MissingGlyphs(nullptr);
  SUPPORT_SCREEN early;
  T_STARTUP_vDisplaySplashScreen(&early.bmp, nullptr);
  EXPECT_EQ(G_TRUETYPE_u32MissingGlyphs(nullptr), u32Before);
  EXPECT_NE(early.pixels, english.pixels) << "no English hint either";

  // The form switched: the hint in the language, every glyph found.
  ASSERT_TRUE(lang_check::bSetLanguage(LANGUAGE_CHINESE_TRADITIONAL));
  SUPPORT_SCREEN ready;
  T_STARTUP_vDisplaySplashScreen(&ready.bmp, nullptr);
  EXPECT_EQ(G_TRUETYPE_u32MissingGlyphs(nullptr), u32Before);
  EXPECT_NE(ready.pixels, early.pixels) << "the hint is drawn";
}

// Positions (and the cone angles) write their degrees as the byte 0xBA in
// every 8-bit language: each language's coding reads it as the degree sign
// and its face draws it, Cyrillic and Croatian included.
TEST(LangGlyphCount, ThePositionsDegreeSignShowsInEveryNarrowLanguage) {
  SUPPORT_SCREEN screen;
  for (unsigned n = 0; n < unsigned(FIRST_WIDE_LANGUAGE); ++n) {
    ASSERT_TRUE(lang_check::bSetLanguage(n));
    char ac[40] = {};
    U_NAV_vFormatPosition(D_POSITION_LAT, 44.5, ac, F_DD_MM_MMM, n, IPS_SPACE);
    const std::u16string s = lang_check::Units(ac, n);
    EXPECT_NE(s.find(u'\u00BA'), std::u16string::npos)
        << lang_check::kLanguages[n] << ": " << lang_check::Utf8(s);
    const U32 u32Before = G_TRUETYPE_u32MissingGlyphs(nullptr);
    POINT at{10, 100};
    G_TRUETYPE_M_vPut(&screen.bmp, ac, &at, 0xFFFF, G_TRUETYPE_pGetFont(17, 1));
    EXPECT_EQ(G_TRUETYPE_u32MissingGlyphs(nullptr), u32Before)
        << lang_check::kLanguages[n] << ": " << lang_check::Utf8(s);
  }
}

class LangGlyphs : public ::testing::TestWithParam<unsigned> {};

TEST_P(LangGlyphs, StartUpScreensAndMainMenuShowNoMissingGlyph) {
  const unsigned nLanguage = GetParam();
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot, [&] { return Body(sRoot, nLanguage); },
      [&] {
        // The wide languages belong to the Asian language set.
        SUPPORT_vWriteStartedStore(
            {{DBID_SLNG, nLanguage},
             {H_DBIDS_Id("SLNS"), nLanguage >= unsigned(FIRST_WIDE_LANGUAGE) ? 1u : 0u}});
      });
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

INSTANTIATE_TEST_SUITE_P(Languages, LangGlyphs, ::testing::Range(0u, unsigned(NUMBER_OF_LANGUAGES)),
                         [](const testing::TestParamInfo<unsigned>& i) {
                           return std::string(lang_check::kLanguages[i.param]);
                         });

}  // namespace test_lang_glyphs
