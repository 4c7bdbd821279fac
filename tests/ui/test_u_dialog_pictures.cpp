// Every kind of dialog on the whole screen, compared with committed reference
// pictures that a person has looked at: in English without the readout
// column, and in Simplified Chinese beside the 160-pixel column. A drawing
// that differs is written beside the build (dialog_<name>_actual.png).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "lang/lang.h"
#include "support/png_dump.h"
#include "ui/layer_id.h"
#include "ui/u_dialog.h"
#include "ui_env.h"
#include "support/paths.h"

namespace test_u_dialog_pictures {

namespace {

// Icons of the scenes.
const ICON* const kIncomingCall = &notify_incoming_call_icon;
const ICON* const kMessageAttachment = &notify_message_attachment_icon;

// A text in the current language's form: 8-bit, or UTF-16 big-endian.
std::string Text(const char16_t* z) {
  // Each UTF-16 unit becomes one byte (its low byte) for an 8-bit language, or two bytes
  // high-then-low for a Unicode language, so u"No" gives "No" or the four bytes 00 4E 00 6F.
  std::string s;
  const bool wide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  for (const char16_t* p = z; *p != 0; p++) {
    if (wide) s += char(*p >> 8);
    s += char(*p & 0xFF);
  }
  // The result carries a terminator in the language's width: one zero byte, or two so that a
  // reader stepping two bytes at a time meets a 16-bit zero; c_str() then adds one more zero after
  // it.
  return s + std::string(wide ? 2 : 1, '\0');
}

// Uses the same language test as Text, so the glyph set matches the text encoding; the const_cast
// only strips const to match the dialog functions' non-const pointer type.
FONT_DEF* Font17() {
  return const_cast<FONT_DEF*>(U_WSTRING_bIsUnicodeLanguage() ? arialuni_size17_font_def_ptr
                                                              : myriad_pro_bold_size17_font_def_ptr);
}

// The texts of one scene in both languages.
struct Words {
  const char16_t* english;
  const char16_t* chinese;
};
// The language is read when the scene is drawn, not when the table is built, so every Say call
// must come after UIENV_vSetLanguage in the test.
std::string Say(const Words& w) { return Text(U_WSTRING_bIsUnicodeLanguage() ? w.chinese : w.english); }

const Words kTitle = {u"Delete Waypoint", u"删除航点"};
const Words kQuestion = {u"Delete waypoint 001 and remove it from every route that uses it?",
                         u"删除航点001，并从使用它的每条航线中移除？"};
const Words kUpdateTitle = {u"Software Update", u"软件更新"};
const Words kNo = {u"No", u"否"};
const Words kYes = {u"Yes", u"是"};
const Words kSaving = {u"Saving the track to the card. Please wait.", u"正在将航迹保存到存储卡，请稍候。"};
const Words kUpdate = {u"A software update was found on the card.", u"在存储卡上找到软件更新。"};
const Words kUpdate2 = {u"Install it now?", u"现在安装吗？"};
const Words kPairing = {u"Pair the Remote", u"配对遥控器"};
const Words kHold = {u"Hold the remote's button for three seconds.", u"按住遥控器按钮三秒钟。"};
const Words kThen = {u"Then press Next.", u"然后按下一步。"};
const Words kSender = {u"Anna at the marina", u"码头的安娜"};
const Words kMessage = {u"The fish are biting at the north point. See you there at six.",
                        u"北角的鱼正在咬钩。六点在那里见。"};
const Words kMark = {u"Mark", u"标记"};
const Words kHere = {u"Save a waypoint at the cursor?", u"在光标处保存航点？"};
const Words kRoute = {u"Route", u"航线"};
const Words kStart = {u"Start the route here.", u"从这里开始航线。"};
const Words kReverse = {u"Travel it in reverse?", u"反向航行吗？"};
const Words kShallow = {u"Shallow water alarm: depth below 2.0 m", u"浅水警报：深度低于2.0米"};
const Words kSaved = {u"Track saved to card 1", u"航迹已保存到存储卡1"};
const Words kCall = {u"Incoming call from Anna", u"安娜来电"};

// The name becomes part of both the reference and the actual file names, so renaming a scene needs
// new reference pictures.
struct Scene {
  const char* name;
  std::function<void(BITMAP*)> draw;
};

// Each lambda draws one dialog onto the bitmap it is given; the Say temporaries live until the end
// of the call they are passed to, so their c_str() pointers stay valid during drawing.
const Scene kScenes[] = {
    {"confirm",
     [](BITMAP* b) {
       U_DIALOG_vDrawDialogWithConfirm(b, Say(kTitle).c_str(), Say(kQuestion).c_str(), Font17(),
                                       Say(kNo).c_str(), Say(kYes).c_str(), JUSTIFICATION_CENTER,
                                       JUSTIFICATION_CENTER, TRUE, TRUE, FALSE, 0);
     }},
    {"notice",
     [](BITMAP* b) {
       U_DIALOG_vDrawDialog(b, Say(kSaving).c_str(), Font17(), nullptr, nullptr, JUSTIFICATION_CENTER,
                            JUSTIFICATION_CENTER);
     }},
    {"fixed_image",
     [](BITMAP* b) {
       // The two texts are held in named strings because the pointer array outlives its own
       // declaration; temporaries here would be destroyed before the dialog call reads them.
       const std::string a = Say(kUpdate), c = Say(kUpdate2);
       const char* texts[] = {a.c_str(), c.c_str()};
       U_DIALOG_vDrawDialogWithFixedImage(b, Say(kUpdateTitle).c_str(), texts, 2, Font17(), Say(kNo).c_str(),
                                          Say(kYes).c_str(), JUSTIFICATION_CENTER, JUSTIFICATION_CENTER, TRUE,
                                          TRUE, FALSE, 0, const_cast<ICON*>(kMessageAttachment));
     }},
    {"two_sentences",
     [](BITMAP* b) {
       U_DIALOG_vDraw2SentenceDialogWithConfirm(
           b, Say(kUpdateTitle).c_str(), Say(kUpdate).c_str(), Say(kUpdate2).c_str(), Font17(),
           Say(kNo).c_str(), Say(kYes).c_str(), JUSTIFICATION_LEFT, JUSTIFICATION_TOP, TRUE, TRUE);
     }},
    {"two_instructions",
     [](BITMAP* b) {
       U_DIALOG_vDrawTwoInstructionDialogWithIconAndConfirm(
           b, Say(kPairing).c_str(), kIncomingCall, Say(kHold).c_str(), Say(kThen).c_str(), Font17(),
           Say(kNo).c_str(), Say(kYes).c_str(), JUSTIFICATION_LEFT, JUSTIFICATION_CENTER, TRUE, TRUE, 460,
           180);
     }},
    {"text_popup",
     [](BITMAP* b) {
       const std::string body = Say(kMessage);
       std::array<LINEOFTEXT, U_DIALOG_MAX_LINES> lines{};
       // The body is broken into LINEOFTEXT entries that fit the width of 326, and n is the count
       // filled, which is then narrowed to U8 for the popup call.
       const U16 n = U_DIALOG_u16ExtractTextIntoLines(body.c_str(), lines.data(), Font17(), 326, FALSE);
       U_DIALOG_vDrawTextMsgPopup(b, Say(kSender).c_str(), lines.data(), U8(n), Font17(), 3, 3, 1);
     }},
    {"local_right_pane",
     [](BITMAP* b) {
       U_DIALOG_vDrawLocalDialogWithConfirm(b, Say(kMark).c_str(), Say(kHere).c_str(), Font17(),
                                            Say(kNo).c_str(), Say(kYes).c_str(), JUSTIFICATION_CENTER,
                                            JUSTIFICATION_CENTER, TRUE, TRUE, FALSE, 0, 483, 800, nullptr,
                                            nullptr, nullptr);
     }},
    {"local_two_sentences_left_pane",
     [](BITMAP* b) {
       U_DIALOG_vDraw2SentenceLocalDialogWithConfirm(
           b, Say(kRoute).c_str(), Say(kStart).c_str(), Say(kReverse).c_str(), Font17(), Say(kNo).c_str(),
           Say(kYes).c_str(), JUSTIFICATION_LEFT, JUSTIFICATION_BOTTOM, TRUE, TRUE, FALSE, 0, 0);
     }},
    {"alarm",
     [](BITMAP* b) {
       // A non-const string is used so that data() yields a writable char pointer for the call.
       std::string s = Say(kShallow);
       U_DIALOG_vDrawDialogAlarm(b, s.data());
     }},
    {"notification",
     [](BITMAP* b) {
       std::string s = Say(kSaved);
       U_DIALOG_vDrawDialogGenericNotification(b, s.data());
     }},
    {"notification_call",
     [](BITMAP* b) {
       std::string s = Say(kCall);
       U_DIALOG_vDrawDialogGenericNotificationWithIcon(b, s.data(), ICON_INCOMING_PHONE_CALL);
     }},
};

// The parameter is the language as an int and whether the readout column is shown.
class DialogPictures : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(DialogPictures, MatchTheReferences) {
  // Language and column are set before any scene is drawn, since both Say and Font17 read the
  // language at draw time.
  const auto [language, column] = GetParam();
  UIENV_vSetLanguage(language);
  UIENV_vSetReadoutColumn(column);
  // English without the column gives "en" and Chinese with it gives "zh_column", so a picture name
  // looks like dialog_confirm_zh_column.
  const std::string variant =
      std::string(language == LANGUAGE_ENGLISH ? "en" : "zh") + (column ? "_column" : "");
  for (const Scene& s : kScenes) {
    // All scenes run inside one test, so the trace is what shows which scene a failure belongs to.
    SCOPED_TRACE(s.name);
    // A dark water-blue screen, as under a chart.
    UiCanvas screen(800, 480, 0x0A4F);
    s.draw(&screen.bmp);
    const std::string name = std::string("dialog_") + s.name + "_" + variant;
    const std::string ref = std::string(SUPPORT_zSourceDir()) + "/tests/ui/ref/" + name + ".png";
    const std::string actual = std::string(SUPPORT_zBinaryDir()) + "/" + name + "_actual.png";
    // A nonzero result means the picture differs and the drawing was written to the actual path;
    // EXPECT rather than ASSERT lets the remaining scenes still be checked.
    EXPECT_EQ(PNGDUMP_nCompareBitmap(ref.c_str(), &screen.bmp, actual.c_str()), 0) << "see " << actual;
  }
}

// The language enums are cast to int so each tuple's type matches the suite's std::tuple<int,
// bool> parameter.
INSTANTIATE_TEST_SUITE_P(LanguagesAndColumn, DialogPictures,
                         ::testing::Values(std::make_tuple(int(LANGUAGE_ENGLISH), false),
                                           std::make_tuple(int(LANGUAGE_CHINESE_SIMPLIFIED), true)));

}  // namespace

}  // namespace test_u_dialog_pictures
