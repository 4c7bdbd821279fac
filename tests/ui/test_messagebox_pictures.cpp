// Every kind of message box as its layer draws it, compared with committed
// reference pictures that a person has looked at: without the readout
// column and beside it. A drawing that differs is written beside the build
// (messagebox_<name>_actual.png).
#include <gtest/gtest.h>

#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/color.h"
#include "graphics/g_icon.h"
#include "graphics/icon_data.h"
#include "instruments/t_info.h"
#include "support/png_dump.h"
#include "ui/layer_id.h"
#include "ui/t_messagebox.h"
#include "ui_env.h"
#include "support/paths.h"

namespace test_messagebox_pictures {

namespace {

// Queues each scene's message boxes, draws the local and then the global message box layer onto an
// 800 by 480 canvas, and compares the drawing with a reference PNG, once without the readout
// column and once with it. The queues are emptied after each scene so that the next scene draws
// only its own boxes. Every button callback is this empty function, so pressing a box has no
// effect.
void Nothing() {}

// Strips const so the constant icon tables can be passed where the setup functions take ICON*;
// nothing in this file writes through the pointer.
ICON* Icon(const ICON& icon) { return const_cast<ICON*>(&icon); }

// The test writes the value 60 under this id before the first scene is queued, and the pane scenes
// pass the id along with their split side.
const FOURCHARID kSplit = H_DBIDS_Id("XSPL");  // a split position of 60 per cent

// zName becomes part of the reference file name, and queue puts that scene's boxes on the queues.
struct SCENE {
  const char* zName;
  void (*queue)();
};

// Passed with a count of 2, so the count must change if lines are added here.
const char* kUpdateLines[] = {"A chart update was found on the card.", "Install it now?"};

// The three image scenes differ only in their last two flags, and confirm_and_notification queues
// a confirmation together with a notification to show how they draw together.
const SCENE kScenes[] = {
    {"confirm",
     [] { T_MESSAGEBOX_vSetupConfMessageWithTitle("Delete waypoint 001?", Nothing, Nothing, TRUE, 0); }},
    {"confirm_no_left",
     [] {
       T_MESSAGEBOX_vSetupConfMessageNoTitle("Switch to ice fishing mode?", Nothing, Nothing, FALSE, 0);
     }},
    {"warning",
     [] {
       T_MESSAGEBOX_vSetupWarnMessageWithTitle("The route has no waypoints.", Nothing, Nothing, TRUE, 0);
     }},
    {"language",
     [] {
       T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle(
           "Asian Mode", "Changing the language set restarts the unit. Continue?", Nothing, Nothing, TRUE, 0);
     }},
    {"cancel",
     [] { T_MESSAGEBOX_vSetupConfMessageNoTitleWithCancel("Searching for the remote...", Nothing, 0); }},
    {"basic", [] { T_MESSAGEBOX_vSetupBasicMessage("Saving the track to the card.", 0); }},
    {"image",
     [] {
       T_MESSAGEBOX_vSetupVariableConfMessageWithFixedImage(
           "Chart Update", kUpdateLines, 2, "No", "Yes", Nothing, Nothing,
           Icon(notify_message_attachment_icon), 0, TRUE, FALSE);
     }},
    {"image_left",
     [] {
       T_MESSAGEBOX_vSetupVariableConfMessageWithFixedImage(
           "Chart Update", kUpdateLines, 2, "No", "Yes", Nothing, Nothing,
           Icon(notify_message_attachment_icon), 0, FALSE, TRUE);
     }},
    {"image_screen_wide",
     [] {
       T_MESSAGEBOX_vSetupVariableConfMessageWithFixedImage(
           "Chart Update", kUpdateLines, 2, "No", "Yes", Nothing, Nothing,
           Icon(notify_message_attachment_icon), 0, FALSE, FALSE);
     }},
    {"notification", [] { T_MESSAGEBOX_vSetupInfoMessage("Track saved to card 1", 0); }},
    {"notification_icon",
     [] { T_MESSAGEBOX_vSetupInfoMessageWithIcon("Incoming call from Anna", ICON_INCOMING_PHONE_CALL, 0); }},
    {"confirm_and_notification",
     [] {
       T_MESSAGEBOX_vSetupConfMessageWithTitle("Delete waypoint 001?", Nothing, Nothing, TRUE, 0);
       T_MESSAGEBOX_vSetupInfoMessage("Track saved to card 1", 0);
     }},
    {"local_whole",
     [] {
       T_MESSAGEBOX_vSetupLocalConfMessageWithTitle("Save a waypoint at the cursor?", Nothing, Nothing, TRUE,
                                                    0, 0, SPLIT_FULL_WINDOW);
     }},
    {"local_left_pane",
     [] {
       T_MESSAGEBOX_vSetupLocalConfMessageNoTitle("Start the route here?", Nothing, Nothing, TRUE, 0, kSplit,
                                                  SPLIT_LEFT_WINDOW);
     }},
    {"local_right_pane_labels",
     [] {
       T_MESSAGEBOX_vSetupLocalConfMessageWithTitleAndLabels(
           "Mark", "Save a waypoint here?", nullptr, "Back", Icon(notify_missed_call_icon), Nothing, "Save",
           Icon(notify_incoming_call_icon), Nothing, TRUE, 0, kSplit, SPLIT_RIGHT_WINDOW);
     }},
    {"local_basic",
     [] { T_MESSAGEBOX_vSetupLocalBasicMessage("Sonar paused", 0, kSplit, SPLIT_RIGHT_WINDOW); }},
};

// The parameter is whether the readout column is shown; it also adds "_column" to the picture
// names.
class MessageBoxPictures : public ::testing::TestWithParam<bool> {};

TEST_P(MessageBoxPictures, MatchTheReferences) {
  const bool bColumn = GetParam();
  UIENV_vSetLanguage(LANGUAGE_ENGLISH);
  UIENV_vSetReadoutColumn(bColumn);
  // Both database writes happen before the loop at the highest priority, so every scene sees the
  // same split state.
  H_DATABASE_bUpdateValueS32(DBID_CVAS, SPLIT_RIGHT_WINDOW, P_HIGHEST);
  H_DATABASE_bUpdateEverythingU32(kSplit, 60, P_HIGHEST, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  for (const SCENE& s : kScenes) {
    // Makes any failure report the scene's name.
    SCOPED_TRACE(s.zName);
    s.queue();
    // A dark water-blue screen, as under a chart.
    UiCanvas screen(800, 480, 0x0A4F);
    WINDOW_SPECIFICATION w{};
    // Drawn first, so boxes from the global layer are painted over the local ones.
    T_MESSAGEBOX_vDrawLocalMessageBoxLayer(&screen.bmp, &w);
    T_MESSAGEBOX_vDrawMessageBoxLayer(&screen.bmp, &w);
    // For example, image_left with the column gives messagebox_image_left_column, read from
    // tests/ui/ref and, when it differs, written as messagebox_image_left_column_actual.png.
    const std::string name = std::string("messagebox_") + s.zName + (bColumn ? "_column" : "");
    const std::string ref = std::string(SUPPORT_zSourceDir()) + "/tests/ui/ref/" + name + ".png";
    const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/" + name + "_actual.png";
    // A result of zero means the drawing matched the reference.
    EXPECT_EQ(PNGDUMP_nCompareBitmap(ref.c_str(), &screen.bmp, actual.c_str()), 0) << "see " << actual;
    while (T_MESSAGEBOX_u32Count(T_MESSAGEBOX_QUEUE_CONF) > 0) T_MESSAGEBOX_vResetConfState();
    // The icon and text removals below must match what the scenes queue. A null icon clears
    // notifications queued without one, and the two texts are those used by the notification
    // scenes.
    T_MESSAGEBOX_vRemoveAllMatchingIcon(nullptr);
    T_MESSAGEBOX_vRemoveAllMatchingIcon(Icon(notify_incoming_call_icon));
    T_MESSAGEBOX_vRemoveAllMatchingInfo("Track saved to card 1");
    T_MESSAGEBOX_vRemoveAllMatchingInfo("Incoming call from Anna");
  }
}

// Runs the whole suite twice, first without the readout column and then with it.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutTheReadoutColumn, MessageBoxPictures, ::testing::Values(false, true));

}  // namespace

}  // namespace test_messagebox_pictures
