// The edit frame's screens driven as the navigation task drives them: keys
// handed to the frame one by one, the language switched through "SLNG", and
// the frame closed before and after each test.
#pragma once

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/u_wstring.h"
#include "lang/language.h"
#include "manager/t_nav_edit.h"
#include "manager_fixture.h"
#include "ui/t_messagebox.h"

namespace mgrtest {

class EditFrame : public Manager {
 protected:
  void SetUp() override {
    Manager::SetUp();
    T_NAV_EDIT_vResetState();
    setLanguage(LANGUAGE_ENGLISH);
  }
  void TearDown() override {
    T_NAV_EDIT_vResetState();
    setLanguage(LANGUAGE_ENGLISH);
    Manager::TearDown();
  }
  static void setLanguage(U32 u32Language) {
    H_DATABASE_bUpdateEverythingU32(DBID_SLNG, u32Language, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    U_WSTRING_vUpdateCurrentLanguage();
  }
  // A key as the navigation task hands it to the frame; u32Count is the
  // event's number while the key is held. True when the frame took it.
  static bool key(U32 u32Key, CURSOR_POSITION eCursor = CURSOR_UP, U32 u32Count = 1) {
    MSG_KEY_CHANGE m = Key(u32Key, eCursor);
    m.count = u32Count;
    return T_NAV_EDIT_bHandleKeys(&m) != FALSE;
  }
  static bool pad(CURSOR_POSITION e, U32 u32Count = 1) { return key(KEY_CURSOR, e, u32Count); }
  static bool up(U32 u32Count = 1) { return pad(CURSOR_NORTH, u32Count); }
  static bool down(U32 u32Count = 1) { return pad(CURSOR_SOUTH, u32Count); }
  static bool right(U32 u32Count = 1) { return pad(CURSOR_EAST, u32Count); }
  static bool left(U32 u32Count = 1) { return pad(CURSOR_WEST, u32Count); }
  // Keys in a row: U, R, D and L the pad, X the EXIT key; others are passed over.
  static void press(const char* zKeys) {
    for (const char* p = zKeys; *p != 0; ++p) {
      switch (*p) {
        case 'U':
          up();
          break;
        case 'R':
          right();
          break;
        case 'D':
          down();
          break;
        case 'L':
          left();
          break;
        case 'X':
          key(KEY_EXIT);
          break;
        default:
          break;
      }
    }
  }
  using Manager::answer;
  // The answer to the newest "Save Changes?" since u32Before, as the
  // message-box task gives it.
  static void answer(bool bYes, U32 u32Before) {
    const T_MESSAGEBOX_BOX_VIEW b = box(u32Before);
    if (nCurrentLanguage() == LANGUAGE_ENGLISH) {
      EXPECT_STREQ(b.acStatement, "Save Changes?");
    }
    Manager::answer(bYes ? b.pYes : b.pNo);
  }
};

}  // namespace mgrtest
