// The menus of the running unit as the user sees them, in a narrow and a
// wide language: the main menu (Setup with the depth units, User Mode and
// Restore Defaults),
// a sub-menu, an X-press menu and its one-row form, the quick setup, the
// Restore Defaults confirmation and the POWER key's menu, each opened by
// keys on the keypad's FIFO (the quick setup by its call), then taken as a
// screenshot. Each picture is probed where its frames and highlight must
// fall and compared with a small reference picture: the part of the screen
// that is not the test's plain view.
//
// SH_WRITE_REFERENCES=1 writes the references (tests/ui/ref/unit_menu_*)
// instead of comparing; a person looks at each new one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_task.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "lang/lang_texts.h"
#include "platform/hs_framebuffer.h"
#include "support/own_view.h"
#include "support/keys.h"
#include "support/png_dump.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_menu.h"
#include "ui/t_view.h"
#include "ui/u_dialog.h"
#include "ui/u_menu.h"
#include "ui_env.h"
#include "support/paths.h"

namespace test_menu_pictures {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 15000;                   // bound of every wait for the unit
constexpr LAYER_ID kView = SONAR_VIEW_PRIORITY;  // the view the unit starts with
constexpr COLOR kViewColour = 0x1A6B;            // the test's plain view: a colour no menu uses
constexpr int kWide = 22;                        // a language written in wide text

// The test's own menu entries; the titles of their rows are the system's
// texts, so that the wide language shows its own characters.
LANGUAGE_TEXT_TABLE PicturesItem = {LANG_UNTRANSLATED("Pictures")};
LANGUAGE_TEXT_TABLE PictureMenu = {LANG_UNTRANSLATED("Picture Settings")};
const LANGUAGE_TEXT SubNames[] = {PictureMenu};
const LANGUAGE_TEXT OnOff[] = {Off, On};
const U32 OnOffValues[] = {0, 1};
const MENU_LIMITS Levels[] = {{U_NONE, 0, 10, 1}};
constexpr FOURCHARID kLevel = H_DBIDS_Id("TLVL");
constexpr FOURCHARID kSwitch = H_DBIDS_Id("TSWT");
void Nothing() {}
BOOLEAN CheckOn(U32) { return TRUE; }
BOOLEAN SetNothing(U32) { return TRUE; }

std::atomic<U64> g_u64Now{1000000};
U64 Now() { return g_u64Now.load(); }

void FillView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const POINT anchor{0, 0};
  G_BOX_vDrawFilled(pBitmap, kViewColour, &anchor, 800, 480);
}

COLOR Slot(int n) { return gCOLOR_pcolColorTable[n]; }

// --- the menu task's state ---------------------------------------------------------------

const T_MENU_SNAPSHOT& Menu() {
  static T_MENU_SNAPSHOT* s_pSnapshot = new T_MENU_SNAPSHOT;
  T_MENU_vSnapshot(s_pSnapshot);
  return *s_pSnapshot;
}
LANGUAGE_TEXT Selected() {
  const T_MENU_SNAPSHOT& m = Menu();
  return m.bItemSelected && m.iSelected >= 0 && m.iSelected < m.nItems ? m.aItems[m.iSelected].pMenuTitle
                                                                       : nullptr;
}
bool MenuIs(U32 u32Kind) {
  U32 u32 = 0xFFFF;
  return H_DATABASE_bFetchU32(DBID_CMNU, &u32, nullptr, nullptr) && u32 == u32Kind;
}

// Every request mailed to the task before has been handled: a request it
// ignores, mailed with an acknowledgement at a lower priority.
bool Barrier(MBOX mbox = M_MENU) {
  auto* p = static_cast<MSG_ADD_SUB_MENU*>(H_MEMORY_pvCalloc(1, sizeof(MSG_ADD_SUB_MENU)));
  p->header.Cmd = mbox == M_MENU ? CMD_ID_REGISTER_SUB_MENU : CMD_ID_INVALID_ID;
  const ERC erc = L_MBOX_SendWaitTicks(mbox, &p->header.msghdr, LOW_PRIORITY, SEMA_VORREL_FIRST_RX, kWaitMs);
  if (erc == 0) H_MEMORY_vFree(p);
  return erc == 0;
}

// --- keys -----------------------------------------------------------------------------------

// The tasks that own keys have handled everything mailed to them: the menu
// and display tasks (whose key requests a key or a call mailed), then the
// keyboard task (which serves those requests), so the next key finds its
// owner.
bool Settled() { return Barrier(M_MENU) && Barrier(M_DISPLAY) && Barrier(M_KEYB); }

// A key tapped on the keypad, pressed and released each until a scan of
// the key layer has seen it, then what it does, and the key owners
// settled. The press is short, so no repeat can follow it (a repeated
// right would answer the confirmation), and POWER never starts the
// count-down. The menu's clock first moves past the 500 ms that right and
// left wait after a move.
bool Tap(SUPPORT_Keypad& keypad, DKEY key, const std::function<bool()>& bDone) {
  g_u64Now += 501;
  return keypad.bTap(key) && SUPPORT_bWaitUntil(bDone, kWaitMs) && Settled();
}

// Down until the row titled pTitle is highlighted.
bool DownTo(SUPPORT_Keypad& keypad, LANGUAGE_TEXT pTitle) {
  for (int i = 0; i < 10 && Selected() != pTitle; ++i) {
    const S32 s32Before = Menu().bItemSelected ? Menu().iSelected : -1;
    if (!Tap(keypad, DKEY_CURSOR_DOWN,
             [&] { return Menu().bItemSelected && Menu().iSelected != s32Before; })) {
      return false;
    }
  }
  return Selected() == pTitle;
}

// EXIT until no menu is open, then past the 400 ms after a closing.
bool CloseMenus(SUPPORT_Keypad& keypad) {
  for (int i = 0; i < 6 && !MenuIs(NO_MENU); ++i) {
    const T_MENU_SNAPSHOT& m = Menu();
    const ACTIVE_MENU eKind = m.eActiveMenu;
    const S32 s32Level = m.s32MenuLevel;
    const BOOLEAN bItem = m.bItemSelected;
    if (!Tap(keypad, DKEY_EXIT, [&] {
          const T_MENU_SNAPSHOT& now = Menu();
          return now.eActiveMenu != eKind || now.s32MenuLevel != s32Level || now.bItemSelected != bItem;
        })) {
      return false;
    }
  }
  g_u64Now += 1000;
  return MenuIs(NO_MENU);
}

// --- pictures ---------------------------------------------------------------------------------

// The screen shown now, top row first.
bool Shot(const std::string& sRoot, PNGDUMP_IMAGE* pImage) {
  const std::string sPng = sRoot + "/tmp/menu.png";
  return HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) && PNGDUMP_bRead(sPng.c_str(), pImage) &&
         pImage->nWidth == 800 && pImage->nHeight == 480;
}

// A pixel of the screenshot at (x, y), y upwards as the menus draw.
COLOR At(const PNGDUMP_IMAGE& image, int x, int y) {
  return x < 0 || x > 799 || y < 0 || y > 479 ? COLOR(0x0BAD) : image.au16Pixels[size_t(479 - y) * 800 + x];
}

// The box that holds every pixel that is not the view.
struct BOX {
  int x0 = 800, y0 = 480, x1 = -1, y1 = -1;  // top row first, inclusive
  int w() const { return x1 - x0 + 1; }
  int h() const { return y1 - y0 + 1; }
};
BOX Drawn(const PNGDUMP_IMAGE& image) {
  BOX b;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (image.au16Pixels[size_t(y) * 800 + x] == kViewColour) continue;
      b.x0 = std::min(b.x0, x);
      b.x1 = std::max(b.x1, x);
      b.y0 = std::min(b.y0, y);
      b.y1 = std::max(b.y1, y);
    }
  }
  return b;
}

// A probe: the colour that must stand at a point of the picture.
struct PROBE {
  const char* zWhat;
  int x, y;
  COLOR colour;
};

// The probes that fail, as text; empty when all hold.
std::string Failed(const PNGDUMP_IMAGE& image, const std::vector<PROBE>& probes) {
  std::string s;
  int nShown = 0;
  for (const PROBE& p : probes) {
    const COLOR c = At(image, p.x, p.y);
    if (c == p.colour) continue;
    if (++nShown > 8) return s + "  ...\n";
    char a[160];
    std::snprintf(a, sizeof a, "  %s at (%d, %d): 0x%04X, not 0x%04X\n", p.zWhat, p.x, p.y, c, p.colour);
    s += a;
  }
  return s;
}

class PictureCheck {
 public:
  PictureCheck(const std::string& sRoot, const char* zLanguage) : m_sRoot(sRoot), m_zLanguage(zLanguage) {}

  // Waits until the screen shows a picture whose probes hold and whose
  // drawn part is the reference's; writes the reference instead when asked
  // to. False (with the reason printed) when that does not come.
  bool bShows(const char* zName, const std::function<std::vector<PROBE>()>& probes) {
    const std::string sFile = std::string("unit_menu_") + zName + "_" + m_zLanguage + ".png";
    const std::string sRef = std::string(SUPPORT_zSourceDir()) + "/tests/ui/ref/" + sFile;
    const bool bWrite = std::getenv("SH_WRITE_REFERENCES") != nullptr;
    PNGDUMP_IMAGE ref;
    if (!bWrite && !PNGDUMP_bRead(sRef.c_str(), &ref)) {
      std::printf("%s: no reference %s\n", zName, sRef.c_str());
      return false;
    }
    PNGDUMP_IMAGE image, previous;
    std::string sProbes = "no screenshot";
    long nDiffer = -1;
    BOX box;
    const bool bFound = SUPPORT_bWaitUntil(
        [&] {
          if (!Shot(m_sRoot, &image)) return false;
          sProbes = Failed(image, probes());
          if (!sProbes.empty()) return false;
          box = Drawn(image);
          if (box.x1 < 0) return false;
          const uint16_t* pTopLeft = &image.au16Pixels[size_t(box.y0) * 800 + box.x0];
          if (bWrite) {
            // Two screenshots alike: the drawing has settled.
            const bool bSettled = previous.au16Pixels == image.au16Pixels;
            previous = image;
            return bSettled && PNGDUMP_bWrite(sRef.c_str(), box.w(), box.h(), pTopLeft, 800, false);
          }
          nDiffer = PNGDUMP_nCompare(ref, box.w(), box.h(), pTopLeft, 800, false);
          return nDiffer == 0;
        },
        kWaitMs);
    if (bFound) return true;
    if (!sProbes.empty()) {
      std::printf("%s (%s): the picture's probes do not hold:\n%s", zName, m_zLanguage, sProbes.c_str());
      return false;
    }
    const std::string sActual = std::string(SUPPORT_zBinaryDir()) + "/" + sFile;
    if (box.x1 >= 0) {
      PNGDUMP_bWrite(sActual.c_str(), box.w(), box.h(), &image.au16Pixels[size_t(box.y0) * 800 + box.x0], 800,
                     false);
    }
    std::printf("%s (%s): %ld pixels differ from %s (%d x %d drawn at %d, %d); see %s\n", zName, m_zLanguage,
                nDiffer, sRef.c_str(), box.w(), box.h(), box.x0, box.y0, sActual.c_str());
    return false;
  }

 private:
  std::string m_sRoot;
  const char* m_zLanguage;
};

// --- what the layers must show ---------------------------------------------------------------

// The open list menu's frame and highlighted row: the menu's left edge
// (slot 32) at yEdge and the highlight's three amber frames on the row
// whose lower edge is yRow.
std::vector<PROBE> ListProbes(int yEdge, int yRow) {
  const int left = T_MENU_s32FindLeftMenuAnchor();
  const int W = static_cast<int>(T_MENU_u32GetMinMenuWidth()) - 1;
  return {{"left edge", left, yEdge, Slot(32)},
          {"right edge", left + W + 1, yEdge, Slot(32)},
          {"highlight, outer", left + 1, yRow + 20, Slot(241)},
          {"highlight, inner", left + 3, yRow + 20, Slot(241)},
          {"highlight's right side", left + W, yRow + 20, Slot(241)},
          {"outside the menu", left - 1, yRow + 20, kViewColour}};
}

// The main menu with its tab highlighted: the strip's frame, the first
// row's separator, no row framed.
std::vector<PROBE> MainProbes() {
  const int left = T_MENU_s32FindLeftMenuAnchor();
  const int W = static_cast<int>(T_MENU_u32GetMinMenuWidth()) - 1;
  return {{"left edge", left, 460, Slot(32)},
          {"right edge", left + W + 1, 460, Slot(32)},
          {"outside the menu", left - 1, 460, kViewColour},
          {"first row's separator", left + 12, 385, Slot(236)},
          {"first row not framed", left + 1, 385 + 20, Slot(237)}};
}

// The list of an X-press menu hangs from the top edge; its first row is
// highlighted.
std::vector<PROBE> HotListProbes() { return ListProbes(450, 425); }

// The one-row form of the first of several items: its outline and the band
// below it with the down arrow, nothing under that.
std::vector<PROBE> HotRowProbes() {
  const int left = T_MENU_s32FindLeftMenuAnchor();
  return {{"outline", left, 425 - 10, Slot(32)},
          {"lower band", left + 5, 425 - 10, Slot(237)},
          {"highlight", left + 1, 425 + 20, Slot(241)},
          {"nothing under the band", left + 5, 425 - 30, kViewColour}};
}

// The quick setup: its title band, the frame for both items, the first
// row highlighted and the notice band along the bottom.
std::vector<PROBE> QuickProbes() {
  const int left = T_MENU_s32FindLeftMenuAnchor();
  std::vector<PROBE> v = ListProbes(438 - 54 * 2 + 20, 386);
  v.push_back({"title band", left + 200, 443, Slot(238)});
  v.push_back({"notice band", 10, 5, Slot(237)});
  return v;
}

// The confirmation: every pixel of the dialog the question gives, found
// by drawing it on two backgrounds (what comes out alike is the dialog's).
std::vector<PROBE> DialogProbes(const char* zQuestion);
std::vector<PROBE> ConfirmProbes() {
  const char* z = Restore_Defaults[nCurrentLanguage()];
  return DialogProbes(z);
}

// The fonts of the menus in the language shown.
const FONT_DEF* Regular() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
}
const FONT_DEF* Bold() {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
}
U32 Width(const FONT_DEF* pFont, LANGUAGE_TEXT p) {
  return G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(p[nCurrentLanguage()]));
}

// The POWER menu's width and left edge, by the rule of its texts.
int PowerMenuWidth() {
  const char* zTen = U_WSTRING_bIsUnicodeLanguage() ? "\0001\0000\0\0" : "10";
  U32 values = G_STRING_u32GetWidth(Bold(), reinterpret_cast<const U8*>(zTen));
  values = std::max({values, Width(Bold(), Off) + 4, Width(Bold(), On) + 4});
  const U32 titles = std::max(Width(Regular(), Light), Width(Regular(), Background));
  return static_cast<int>(
      std::max({266u, titles + 14, values + 12, values + std::max(Width(Regular(), Standby), titles)}));
}

std::vector<PROBE> DialogProbes(const char* zQuestion) {
  const unsigned n = nCurrentLanguage();
  UiCanvas black(800, 480, 0x0000), white(800, 480, 0xFFFF);
  for (UiCanvas* c : {&black, &white}) {
    U_DIALOG_vDrawDialogWithConfirm(&c->bmp, Confirm[n], zQuestion, const_cast<FONT_DEF*>(Regular()), No[n],
                                    Yes[n], JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, TRUE, TRUE, FALSE, 0);
  }
  std::vector<PROBE> v;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (black.At(x, y) == white.At(x, y)) v.push_back({"the dialog", x, y, black.At(x, y)});
    }
  }
  return v;
}

// The POWER key's menu: its frame hanging from the top, the first row
// highlighted, the top line, and the notice along the bottom.
std::vector<PROBE> PowerProbes() {
  const int W = PowerMenuWidth();
  const int x0 = static_cast<int>(T_INFO_u32XOrigin() / 2 + (800 - 16 - static_cast<U32>(W)) / 2);
  return {{"outline", x0 + 7, 470, Slot(32)},
          {"outside", x0 + 6, 470, kViewColour},
          {"right side", x0 + 8 + W, 470, Slot(32)},
          {"top line", x0 + 30, 479, Slot(236)},
          {"first row highlighted", x0 + 8, 479 - 54 + 20, Slot(241)},
          {"notice band", 10, 5, Slot(237)}};
}

int Body(const std::string& sRoot, bool bWide) {
  PictureCheck pictures(sRoot, bWide ? "wide" : "narrow");
  // The view: a plain colour, so that whatever else is drawn is the menus'.
  // The pictures are of the unit's own menus over a plain view: the view
  // taken over from the sonar once its transducer has come, its X-press
  // items taken away.
  if (!SUPPORT_bOwnView(FillView, kView, kWaitMs)) return 20;
  for (LANGUAGE_TEXT pItem : {Sensitivity, Contrast, Sonar_Colors, Chart_Speed, Upper_Range, Lower_Range}) {
    U_MENU_bUnregisterHotMenuItem(pItem, kView, SPLIT_FULL_WINDOW);
  }
  if (!SUPPORT_bWaitUntil(
          [] {
            S32 s32View = -1;
            H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
            return s32View == kView && T_VIEW_bIsLayerActive(kView) == TRUE;
          },
          kWaitMs)) {
    return 20;
  }
  // No readouts over the view: their live values would change the picture.
  H_DATABASE_bUpdateValueU32(DBID_SDBO, DATA_BOXES_OFF, P_NORMAL);
  if (bWide) {
    H_DATABASE_bUpdateValueU32(DBID_SLNG, kWide, P_NORMAL);
    if (!SUPPORT_bWaitUntil([] { return U_WSTRING_bIsUnicodeLanguage() == TRUE; }, kWaitMs)) return 21;
  }
  // The menu task takes the MENU key when the system runs (the release may
  // be seen before that message is handled): its user mode written, its
  // requests handled, then the keyboard task's.
  if (!SUPPORT_bWaitUntil([] { return H_DATABASE_bFetchU32(DBID_CUSR, nullptr, nullptr, nullptr) == TRUE; },
                          kWaitMs)) {
    return 23;
  }
  if (!Settled()) return 24;
  SUPPORT_Keypad keypad(sRoot);
  if (!keypad.bOpen()) return 22;

  // The main menu on its Setup tab, the tab highlighted.
  if (!Tap(keypad, DKEY_MENU, [] { return MenuIs(MAIN_MENU) || MenuIs(EXPRESS_MENU); })) return 30;
  if (MenuIs(EXPRESS_MENU) && !Tap(keypad, DKEY_MENU, [] { return MenuIs(MAIN_MENU); })) return 31;
  if (Menu().s32ActiveTab != SETUP_TAB_PRIORITY) return 32;
  if (!pictures.bShows("main", MainProbes)) return 33;

  // Restore Defaults asks first; EXIT leaves the question unanswered.
  if (!DownTo(keypad, Restore_Defaults)) return 40;
  if (!Tap(keypad, DKEY_CURSOR_RIGHT, [] { return Menu().bConfirmShown == TRUE; })) return 41;
  if (!pictures.bShows("confirm", ConfirmProbes)) return 42;
  if (!Tap(keypad, DKEY_EXIT, [] { return Menu().bConfirmShown == FALSE; })) return 43;
  if (!CloseMenus(keypad)) return 44;

  // A sub-menu of the test's, reached from the Setup tab.
  H_DATABASE_bUpdateEverythingU32(kLevel, 7, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(kSwitch, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  U_MENU_bRegisterMainSubMenu(PicturesItem, Setup, MENU_PRIORITY_0, SubNames, SubNames, nullptr, 1, M_BASIC);
  U_MENU_bRegisterSubMenuSliderMenu(Light, PictureMenu, nullptr, MENU_PRIORITY_0, kLevel, Levels, nullptr,
                                    nullptr, nullptr, M_BASIC);
  U_MENU_bRegisterSubMenuSelectorMenu(Night_Mode, PictureMenu, nullptr, MENU_PRIORITY_1, kSwitch, 2, OnOff,
                                      OnOffValues, M_BASIC);
  U_MENU_bRegisterSubMenuActionMenu(Standby, PictureMenu, nullptr, MENU_PRIORITY_2, Nothing, FALSE, M_BASIC);
  U_MENU_bRegisterSubMenuCheckBoxMenu(Sonar, PictureMenu, nullptr, MENU_PRIORITY_3, 1, CheckOn, SetNothing,
                                      M_BASIC);
  if (!Barrier()) return 50;
  if (!Tap(keypad, DKEY_MENU, [] { return MenuIs(MAIN_MENU); })) return 51;
  if (!DownTo(keypad, PicturesItem)) return 52;
  if (!Tap(keypad, DKEY_CURSOR_RIGHT, [] { return MenuIs(MAIN_SUB_MENU) && Menu().nItems == 4; })) return 53;
  if (!pictures.bShows("sub", [] { return ListProbes(460, 386); })) return 54;
  if (!CloseMenus(keypad)) return 55;

  // The view's X-press menu, then its first item being changed.
  U_MENU_bRegisterHotSliderMenu(Light, nullptr, MENU_PRIORITY_0, kLevel, Levels, nullptr, nullptr, nullptr,
                                M_BASIC, kView, SPLIT_FULL_WINDOW);
  U_MENU_bRegisterHotSelectorMenu(Night_Mode, nullptr, MENU_PRIORITY_1, kSwitch, 2, OnOff, OnOffValues,
                                  M_BASIC, kView, SPLIT_FULL_WINDOW);
  U_MENU_bRegisterHotActionMenu(Standby, nullptr, MENU_PRIORITY_2, Nothing, FALSE, M_BASIC, kView,
                                SPLIT_FULL_WINDOW);
  if (!Barrier()) return 60;
  if (!Tap(keypad, DKEY_MENU, [] { return MenuIs(EXPRESS_MENU) && Menu().nItems == 3; })) return 61;
  if (Menu().iSelected != 0) return 62;
  if (!pictures.bShows("xpress", HotListProbes)) return 63;
  if (!Tap(keypad, DKEY_CURSOR_RIGHT, [] { return Menu().bShowList == FALSE; })) return 64;
  if (!pictures.bShows("xpress_row", HotRowProbes)) return 65;
  if (!CloseMenus(keypad)) return 66;

  // The quick setup, as the start-up opens it.
  U_MENU_bRegisterQuickSliderMenu(Light, MENU_PRIORITY_0, kLevel, Levels, nullptr, nullptr, nullptr, M_BASIC);
  U_MENU_bRegisterQuickSelectorMenu(Night_Mode, MENU_PRIORITY_1, kSwitch, 2, OnOff, OnOffValues, M_BASIC);
  if (!Barrier()) return 70;
  T_MENU_vActivateQuickMenu();
  if (!MenuIs(QUICK_SETUP_MENU) || !Settled()) return 71;
  if (!pictures.bShows("quick", QuickProbes)) return 72;
  if (!CloseMenus(keypad)) return 73;

  // The POWER key's menu, once the quick setup is done.
  H_DATABASE_bUpdateValueU32(DBID_SQCD, TRUE, P_NORMAL);
  if (!Tap(keypad, DKEY_POWER, [] { return T_VIEW_bIsLayerActive(CONTRAST_LAYER) == TRUE; })) return 80;
  if (!pictures.bShows("power", PowerProbes)) return 81;
  if (!Tap(keypad, DKEY_POWER, [] { return T_VIEW_bIsLayerActive(CONTRAST_LAYER) == FALSE; })) return 82;
  return 0;
}

}  // namespace

class MenuPictures : public ::testing::TestWithParam<bool> {};

TEST_P(MenuPictures, EachMenuOpenedByItsKeysShowsItsReferencePicture) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const bool bWide = GetParam();
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot, [&] { return Body(sRoot, bWide); },
      [] {
        T_MENU_vSetTickSource(Now);
        // The pictures are of the menus as the start-up and the readouts
        // fill them: the water-temperature task, which adds its units to
        // Setup, stays out.
        task_disabled[WTEMPTASK - 1] = TRUE;
      });
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 0) << r.sOutput.substr(r.sOutput.size() > 6000 ? r.sOutput.size() - 6000 : 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuPictures, ::testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Wide" : "Narrow"; });

}  // namespace test_menu_pictures
