// The date and time editor: its keys, its drawing and the clock setting.
#include "ui/u_datetime.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "ui/layer_id.h"
#include "ui/u_menu.h"

namespace {

// The keys of mailbox 62: every key but the cursor pad, and the pad.
constexpr U32 kOtherKeys = 0xFFEF;

// The dialog: a rounded box with its lower-left corner at (288, 105).
constexpr S32 kBoxX = 288;
constexpr S32 kBoxY = 105;
constexpr U32 kBoxWidth = 384;
constexpr U32 kBoxHeight = 269;
constexpr S32 kItemX = 300;      // left edge of the Time, Date and Save items
constexpr U32 kItemWidth = 110;  // their highlight's width
constexpr U32 kItemHeight = 35;  // and height
constexpr U32 kFieldWidth = 80;  // a field's highlight
constexpr U32 kFieldHeight = 65;
constexpr S32 kFieldX[3] = {414, 498, 582};  // left edges of the three fields of a row
constexpr S32 kTimeRowY = 258;               // bottom of the time row's field highlights
constexpr S32 kDateRowY = 178;               // and of the date row's
constexpr S32 kSaveY = 118;                  // bottom of the Save item's highlight

constexpr U8 kSlotHighlight = 64;  // the focused item
constexpr U8 kSlotText = 35;       // white
constexpr U8 kSlotFill = 237;      // the menus' dark grey
constexpr U8 kSlotEdge = 239;      // near black
constexpr U8 kSlotAmber = 241;     // the outer outline

// One field: its range and where it sits.
struct FIELD {
  U32 u32Min;              // smallest value
  U32 u32Max;              // largest value
  LANGUAGE_TEXT pCaption;  // its caption
  S32 s32X;                // left edge of its highlight
  S32 s32Y;                // bottom of its highlight
};

std::mutex& s_guard = *new std::mutex;  // the view task draws while another thread hands keys
DATE_TIME_MENU_CTRL s_DateTimeMenuCtrl{EDIT_TIME, FALSE, FALSE};
U32 s_u32Hours = 0;
U32 s_u32Minutes = 0;
U32 s_u32Seconds = 0;
U32 s_u32Month = 0;
U32 s_u32Day = 0;
U32 s_u32Year = 0;
bool s_bOpen = false;

// The field of a focus from EDIT_HOURS to EDIT_YEAR, with its value.
const FIELD& s_field(DATE_TIME_MENU_STATE e) {
  static const FIELD kFields[6] = {
      {0, 23, Time_Hours, kFieldX[0], kTimeRowY},   {0, 59, Time_Minutes, kFieldX[1], kTimeRowY},
      {0, 59, Time_Seconds, kFieldX[2], kTimeRowY}, {1, 12, Date_Month, kFieldX[0], kDateRowY},
      {1, 31, Date_Day, kFieldX[1], kDateRowY},     {0, 38, Date_Year, kFieldX[2], kDateRowY},
  };
  return kFields[e - EDIT_HOURS];
}

U32* s_pValue(DATE_TIME_MENU_STATE e) {
  U32* const apValues[6] = {&s_u32Hours, &s_u32Minutes, &s_u32Seconds, &s_u32Month, &s_u32Day, &s_u32Year};
  return apValues[e - EDIT_HOURS];
}

bool s_bIsField(DATE_TIME_MENU_STATE e) { return e >= EDIT_HOURS && e <= EDIT_YEAR; }

// A step up or down that wraps within the field's range. The month and day
// open at 0, below their range: the first step brings them into it.
void s_vStep(DATE_TIME_MENU_STATE e, bool bUp) {
  const FIELD& f = s_field(e);
  U32& u32 = *s_pValue(e);
  if (bUp) {
    u32 = u32 >= f.u32Max ? f.u32Min : u32 + 1;
  } else {
    u32 = u32 <= f.u32Min ? f.u32Max : u32 - 1;
  }
  s_DateTimeMenuCtrl.bDateTimeChanged = TRUE;
}

void s_vClose() {
  s_bOpen = false;
  U_VIEW_bUnRegisterLayer(DATETIME_MENU_LAYER);
  U_KEYBOARD_bUnregisterKeys(M_SYSTIME_EDIT, kOtherKeys);
  U_KEYBOARD_bUnregisterKeys(M_SYSTIME_EDIT, KEY_CURSOR);
}

// Sets the clock from the fields. The fields are the clock's UTC time, so
// they are converted as UTC: the host's time zone never shifts them. A day
// past the month's end runs on into the next month (31 February is 2 or 3
// March).
void s_vSave() {
  struct tm tmWanted {};
  tmWanted.tm_year = static_cast<int>(2000 + s_u32Year) - 1900;
  tmWanted.tm_mon = static_cast<int>(s_u32Month) - 1;
  tmWanted.tm_mday = static_cast<int>(s_u32Day);
  tmWanted.tm_hour = static_cast<int>(s_u32Hours);
  tmWanted.tm_min = static_cast<int>(s_u32Minutes);
  tmWanted.tm_sec = static_cast<int>(s_u32Seconds);
  const time_t t = timegm(&tmWanted);
  L_UTILS_vSetSysDate(static_cast<U32>(t));
  s_DateTimeMenuCtrl = {EDIT_TIME, FALSE, FALSE};
  s_vClose();
}

// Save is offered only with something changed and a whole date: a month or
// day still at its opening 0 is no date.
bool s_bSavable() { return s_DateTimeMenuCtrl.bDateTimeChanged && s_u32Month != 0 && s_u32Day != 0; }

bool s_bKey(const MSG_KEY_CHANGE* pMsg) {
  DATE_TIME_MENU_CTRL& c = s_DateTimeMenuCtrl;
  const DATE_TIME_MENU_STATE e = c.eMenuState;
  if (pMsg->key == KEY_EXIT) {
    if (c.bDateTimeChanged) {
      if (e == EDIT_SAVE && c.bConfirm) return false;
      c.bConfirm = TRUE;
    } else {
      s_vClose();
    }
    return true;
  }
  if (pMsg->key != KEY_CURSOR) return false;
  switch (pMsg->cursor) {
    case CURSOR_NORTH:
      if (e == EDIT_SAVE || e == EDIT_DATE) {
        c.eMenuState = static_cast<DATE_TIME_MENU_STATE>(e + 1);
      } else if (s_bIsField(e)) {
        s_vStep(e, true);
      } else {
        return false;
      }
      return true;
    case CURSOR_SOUTH:
      if (e == EDIT_DATE || e == EDIT_TIME) {
        c.eMenuState = static_cast<DATE_TIME_MENU_STATE>(e - 1);
      } else if (s_bIsField(e)) {
        s_vStep(e, false);
      } else {
        return false;
      }
      return true;
    case CURSOR_EAST: {
      if (!c.bConfirm && e != EDIT_SAVE) {
        static constexpr DATE_TIME_MENU_STATE kNext[9] = {EDIT_SAVE,    EDIT_MONTH,   EDIT_HOURS,
                                                          EDIT_MINUTES, EDIT_SECONDS, EDIT_DATE,
                                                          EDIT_DAY,     EDIT_YEAR,    EDIT_SAVE};
        c.eMenuState = kNext[e];
        return true;
      }
      if (!s_bSavable()) return false;
      s_vSave();
      return true;
    }
    case CURSOR_WEST: {
      if (c.bConfirm) {
        c = {EDIT_TIME, FALSE, FALSE};
        s_vClose();
        return true;
      }
      static constexpr DATE_TIME_MENU_STATE kBack[9] = {EDIT_SAVE, EDIT_DATE,  EDIT_TIME,
                                                        EDIT_TIME, EDIT_HOURS, EDIT_MINUTES,
                                                        EDIT_DATE, EDIT_MONTH, EDIT_DAY};
      if (!s_bIsField(e)) return false;
      c.eMenuState = kBack[e];
      return true;
    }
    default:
      return false;
  }
}

// --- drawing -------------------------------------------------------------------

COLOR s_color(U8 u8Slot) { return gCOLOR_pcolColorTable[u8Slot]; }

const FONT_DEF* s_pFont(const FONT_DEF* pNarrow, const FONT_DEF* pWide) {
  return U_WSTRING_bIsUnicodeLanguage() ? pWide : pNarrow;
}

void s_vText(BITMAP* pBitmap, const char* zText, S32 s32X, S32 s32Y, const FONT_DEF* pFont) {
  POINT anchor{s32X, s32Y};
  G_TRUETYPE_M_vPut(pBitmap, zText, &anchor, s_color(kSlotText), pFont);
}

void s_vCentred(BITMAP* pBitmap, const char* zText, S32 s32Left, U32 u32Width, S32 s32Y,
                const FONT_DEF* pFont) {
  const S32 s32Text = static_cast<S32>(G_TRUETYPE_M_u32GetWidth(zText, pFont));
  s_vText(pBitmap, zText, s32Left + (static_cast<S32>(u32Width) - s32Text) / 2, s32Y, pFont);
}

// Two digits in the current language's form.
void s_vNumber(BITMAP* pBitmap, U32 u32Value, S32 s32Left, S32 s32Y, const FONT_DEF* pFont) {
  char acText[8];
  std::snprintf(acText, sizeof acText, "%02u", static_cast<unsigned>(u32Value % 100));
  U_WSTRING_vReplaceNarrowWithWide(acText);
  s_vCentred(pBitmap, acText, s32Left, kFieldWidth, s32Y, pFont);
}

void s_vHighlight(BITMAP* pBitmap, S32 s32X, S32 s32Y, U32 u32Width, U32 u32Height) {
  const POINT anchor{s32X, s32Y};
  G_BOX_vDrawRoundedFilled(pBitmap, s_color(kSlotHighlight), &anchor, u32Width, u32Height, 8);
}

void s_vItem(BITMAP* pBitmap, LANGUAGE_TEXT pName, S32 s32Y, bool bFocused, const FONT_DEF* pFont) {
  if (bFocused) s_vHighlight(pBitmap, kItemX, s32Y, kItemWidth, kItemHeight);
  s_vText(pBitmap, pName[nCurrentLanguage()], kItemX + 10, s32Y + 11, pFont);
}

}  // namespace

void U_DATETIME_vDateTimeSetup(void) {
  {
    std::lock_guard<std::mutex> lock(s_guard);
    s_DateTimeMenuCtrl = {EDIT_TIME, FALSE, FALSE};
    s_u32Hours = s_u32Minutes = s_u32Seconds = 0;
    s_u32Month = s_u32Day = s_u32Year = 0;
    s_bOpen = true;
  }
  U_VIEW_bRegisterLayer(U_DATETIME_vDrawDateTimeMenu, DATETIME_MENU_LAYER, USED_BY_ALL, 0, 0, TRUE, nullptr,
                        nullptr, nullptr);
  U_KEYBOARD_bRegisterKeys(M_SYSTIME_EDIT, kOtherKeys, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY,
                           REGISTER_DIALOG_BOX);
  U_KEYBOARD_bRegisterKeys(M_SYSTIME_EDIT, KEY_CURSOR, KEY_DOWN, TRUE, TRUE, CURSOR_4, REGISTER_DIALOG_BOX);
}

BOOLEAN U_DATETIME_bHandleKeys(MSG_KEY_CHANGE* pMsg) {
  if (pMsg->state != KEY_DOWN) return FALSE;
  bool bTaken;
  {
    std::lock_guard<std::mutex> lock(s_guard);
    bTaken = s_bKey(pMsg);
  }
  L_SEMA_Signal(bTaken ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD);
  if (bTaken) L_SEMA_Signal(SEMA_VIEW_UPDATE);
  return bTaken ? TRUE : FALSE;
}

void U_DATETIME_vDrawDateTimeMenu(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  std::lock_guard<std::mutex> lock(s_guard);
  const unsigned l = nCurrentLanguage();
  const FONT_DEF* pFont17 = s_pFont(myriad_pro_bold_size17_font_def_ptr, arialuni_size17_font_def_ptr);
  const FONT_DEF* pFont14 = s_pFont(myriad_pro_size14_font_def_ptr, arialuni_size14_font_def_ptr);
  const FONT_DEF* pFont38 = s_pFont(myriad_pro_bold_size38_font_def_ptr, arialuni_size38_font_def_ptr);
  const DATE_TIME_MENU_CTRL& c = s_DateTimeMenuCtrl;

  const POINT box{kBoxX, kBoxY};
  G_BOX_vDrawRoundedFilled(pBitmap, s_color(kSlotFill), &box, kBoxWidth, kBoxHeight, 10);
  G_BOX_vDrawRounded(pBitmap, s_color(kSlotAmber), &box, kBoxWidth, kBoxHeight, 10);
  const POINT inner{kBoxX + 2, kBoxY + 2};
  G_BOX_vDrawRounded(pBitmap, s_color(kSlotEdge), &inner, kBoxWidth - 4, kBoxHeight - 4, 8);
  s_vCentred(pBitmap, Enter_Time_and_Date[l], kBoxX, kBoxWidth, kBoxY + static_cast<S32>(kBoxHeight) - 32,
             pFont17);

  s_vItem(pBitmap, Time_Row, kTimeRowY + 15, c.eMenuState == EDIT_TIME, pFont17);
  if (c.eMenuState == EDIT_TIME) {
    U_MENU_vDrawArrowRight(pBitmap, POINT{kItemX + static_cast<S32>(kItemWidth) - 22, kTimeRowY + 24}, 16,
                           s_color(kSlotText));
  }
  s_vItem(pBitmap, Date_Row, kDateRowY + 15, c.eMenuState == EDIT_DATE, pFont17);
  for (U32 i = EDIT_HOURS; i <= EDIT_YEAR; ++i) {
    const auto e = static_cast<DATE_TIME_MENU_STATE>(i);
    const FIELD& f = s_field(e);
    if (c.eMenuState == e) s_vHighlight(pBitmap, f.s32X, f.s32Y, kFieldWidth, kFieldHeight);
    s_vCentred(pBitmap, f.pCaption[l], f.s32X, kFieldWidth, f.s32Y + 48, pFont14);
    s_vNumber(pBitmap, *s_pValue(e), f.s32X, f.s32Y + 8, pFont38);
  }
  // The separators of the time.
  for (int i = 0; i < 2; ++i)
    s_vText(pBitmap, ":", kFieldX[i] + static_cast<S32>(kFieldWidth) - 4, kTimeRowY + 12, pFont38);

  if (c.bConfirm) {
    // The question in the Save item's row: "No" at the left, "Yes" at the
    // right, the question with its icon between them.
    const S32 s32Y = kSaveY + 11;
    s_vText(pBitmap, No[l], kItemX, s32Y, pFont17);
    const S32 s32Yes = static_cast<S32>(G_TRUETYPE_M_u32GetWidth(Yes[l], pFont17));
    const S32 s32Right = kBoxX + static_cast<S32>(kBoxWidth) - 30;
    s_vText(pBitmap, Yes[l], s32Right - s32Yes, s32Y, pFont17);
    U_MENU_vDrawArrowRight(pBitmap, POINT{s32Right + 6, kSaveY + 20}, 16, s_color(kSlotText));
    const S32 s32Question = static_cast<S32>(G_TRUETYPE_M_u32GetWidth(Save_Changes[l], pFont17));
    const S32 s32Left = kBoxX + (static_cast<S32>(kBoxWidth) - s32Question - 36) / 2;
    const POINT icon{s32Left, kSaveY + 1};
    G_ICON_vPut(pBitmap, &confirm_icon, &icon);
    s_vText(pBitmap, Save_Changes[l], s32Left + 36, s32Y, pFont17);
  } else {
    s_vItem(pBitmap, Save_Item, kSaveY, c.eMenuState == EDIT_SAVE, pFont17);
  }
}

U_DATETIME_STATE U_DATETIME_State(void) {
  std::lock_guard<std::mutex> lock(s_guard);
  return {s_DateTimeMenuCtrl, s_u32Hours, s_u32Minutes, s_u32Seconds,
          s_u32Month,         s_u32Day,   s_u32Year,    s_bOpen ? TRUE : FALSE};
}
