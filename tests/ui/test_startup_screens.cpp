// The splash as the start-up task draws it: the picture, the model's name,
// the hint and the owner's text, by what the settings and the owner's text
// hold.
#include <gtest/gtest.h>

#include <string>

#include "core/h_database.h"
#include "startup/t_startup.h"
#include "graphics/color.h"
#include "graphics/g_image32.h"
#include "graphics/icon_data.h"
#include "ui_env.h"

namespace test_startup_screens {

namespace {

constexpr COLOR kOwnerColor = 0xE600;

// The pictures alone, as a reference.
void PutPicture(UiCanvas* c, bool bModel) {
  const POINT origin = {0, 0};
  G_IMAGE32_vPut(&c->bmp, reinterpret_cast<const IMAGE32*>(&Startup_Picture), &origin);
  if (!bModel) return;
  const POINT model = {(800 - Startup_Model_Picture.nWidth) / 2, 222 - Startup_Model_Picture.nHeight};
  G_IMAGE32_vPut(&c->bmp, reinterpret_cast<const IMAGE32*>(&Startup_Model_Picture), &model);
}

UiCanvas Splash(const std::string& sOwner) {
  T_STARTUP_vSetOwnerText(reinterpret_cast<const U8*>(sOwner.data()), sOwner.size());
  UiCanvas c(800, 480);
  T_STARTUP_vDisplaySplashScreen(&c.bmp, nullptr);
  return c;
}

int OwnerPixels(const UiCanvas& c) {
  int n = 0;
  for (int y = 250; y < 480; ++y)
    for (int x = 0; x < 800; ++x) n += c.At(x, y) == kOwnerColor;
  return n;
}

TEST(StartupSplash, OwnersTextHintAndPictureByWhatTheSettingsHold) {
  UIENV_vSetLanguage(0);
  UiCanvas pictureOnly(800, 480), withModel(800, 480);
  PutPicture(&pictureOnly, false);
  PutPicture(&withModel, true);

  // An empty owner's text: the picture, the model's name and the hint.
  const UiCanvas empty = Splash(std::string(1, '\0'));
  EXPECT_EQ(OwnerPixels(empty), 0);
  EXPECT_EQ(empty.At(5, 32), gCOLOR_pcolColorTable[196]) << "the hint's band";
  EXPECT_EQ(empty.At(400, 200), withModel.At(400, 200)) << "the model's name";

  // Five lines show the first four: the same picture as four.
  const UiCanvas four = Splash(std::string("Owner\3Street 1\3Town\3Phone") + '\0');
  const UiCanvas five = Splash(std::string("Owner\3Street 1\3Town\3Phone\3Fifth line") + '\0');
  EXPECT_GT(OwnerPixels(four), 0);
  EXPECT_TRUE(five.SameAs(four));
  EXPECT_FALSE(Splash(std::string("Owner\3Street 1\3Town") + '\0').SameAs(four));

  // A text without its end (a full block of outside input) is drawn cut.
  const std::string sFull(T_STARTUP_OWNER_BYTES, 'W');
  EXPECT_GT(OwnerPixels(Splash(sFull)), 0);

  // Without a language entry: the picture only.
  H_DATABASE_vDeleteEntry(H_DBIDS_Id("SLNG"));
  EXPECT_TRUE(Splash(std::string("Owner") + '\0').SameAs(pictureOnly));
  UIENV_vSetLanguage(0);

  // Registered again after the release: the picture and the model's name,
  // no hint and no owner's text.
  T_STARTUP_vUnRegisterSplashScreen();
  EXPECT_TRUE(Splash(std::string("Owner") + '\0').SameAs(withModel));
}

}  // namespace

}  // namespace test_startup_screens
