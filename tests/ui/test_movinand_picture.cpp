// The map storage update's progress screen, as a person sees it.
#include <gtest/gtest.h>

#include <string>

#include "nav/u_movinand.h"
#include "lang/language.h"
#include "support/png_dump.h"
#include "ui_env.h"
#include "support/paths.h"

namespace test_movinand_picture {

namespace {

// Draws the progress screen for a fixed English message on an 800 by 480 canvas, then checks the
// fill at the four corners and the whole picture against a stored reference image.
TEST(MovinandPicture, ProgressScreenMatchesItsReference) {
  UIENV_vSetLanguage(LANGUAGE_ENGLISH);
  U_MOVINAND_vSetProgressMessage("Comparing /mnt/mmc0/maps/charts/one.map to MoviNAND (42%)");
  UiCanvas screen(800, 480, 0x0A4F);
  WINDOW_SPECIFICATION w{};
  U_MOVINAND_vDrawProgressScreen(&screen.bmp, &w);
  // The fill reaches every corner.
  for (const auto& [x, y] : {std::pair{0, 0}, {799, 0}, {0, 479}, {799, 479}}) {
    // The corners (0,0), (799,0), (0,479) and (799,479) are the canvas's outermost pixels.
    EXPECT_EQ(screen.At(x, y), U_MOVINAND_PROGRESS_COLOR) << x << "," << y;
  }
  const std::string ref = std::string(SUPPORT_zSourceDir()) + "/tests/ui/ref/movinand_progress.png";
  const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/movinand_progress_actual.png";
  // The test expects 0 back; on failure the message names the path under the binary directory to
  // look at.
  EXPECT_EQ(PNGDUMP_nCompareBitmap(ref.c_str(), &screen.bmp, actual.c_str()), 0) << "see " << actual;
}

}  // namespace

}  // namespace test_movinand_picture
