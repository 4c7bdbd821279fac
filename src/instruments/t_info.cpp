// The data-box task: the readout settings and slot defaults, the choice
// lists and the menus that pick them, the request by which a task puts its
// choice into a free box, the one-second blink clock, and the state the
// readout layers read.
#include "instruments/t_info.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>

#include "platform/error.h"
#include "platform/h_memory.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "instruments/t_alarm.h"
#include "instruments/t_nav_infobox.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_sema.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "manager/t_nav_group.h"
#include "nav/t_nav.h"
#include "platform/u_reset.h"
#include "ui/u_menu.h"

namespace {

// --- slots and defaults ---------------------------------------------------------------

constexpr std::array<FOURCHARID, 5> kNormalSlots = {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4, DBID_SIS5};
// Navigation slots take the place of kNormalSlots whenever "INIP" holds a valid non-zero value.
// Index 4 is the top box of the column, because box i is drawn at y = 385 - pitch * i.
constexpr std::array<FOURCHARID, 5> kNavigationSlots = {DBID_SC50, DBID_SC51, DBID_SC52, DBID_SC53,
                                                        DBID_SC54};
// Default choices are index-aligned with kNormalSlots. T_INFO_vSetDefaultSettings uses
// kIceDefaults instead while "SICE" is true; the navigation defaults are the same in both modes.
constexpr std::array<FOURCHARID, 5> kNormalDefaults = {DBID_BDEP, DBID_BTMP, DBID_BPOS, DBID_BTMO, DBID_BSPD};
constexpr std::array<FOURCHARID, 5> kIceDefaults = {DBID_BDEP, DBID_BTMO, DBID_BBAT, DBID_BVLT, DBID_BPOS};
constexpr std::array<FOURCHARID, 5> kNavigationDefaults = {DBID_BDEP, DBID_BHDG, DBID_QBRG, DBID_QCTD,
                                                           DBID_QTSP};

// --- info palette (slots 128-131) ------------------------------------------------------

constexpr U32 kInfoPaletteSlot = 128;
// Each table holds four colors, written from kInfoPaletteSlot onward by s_vWriteInfoPalette. This
// one is used for every "SPAL" value other than 2 and 3.
constexpr COLOR acInfoPaletteWhiteBackground[4] = {0xFFFF, 0xA510, 0x4208, 0x0000};
// Used for "SPAL" 2. Palettes 2 and 3 also set the inverted boat-icon flag.
constexpr COLOR acInfoPaletteBlueBackground[4] = {0x2815, 0x7BFF, 0x8410, 0xFFFF};
constexpr COLOR acInfoPaletteBlackBackground[4] = {0x0000, 0x5AF5, 0x4208, 0xFFFF};

// --- choice lists ------------------------------------------------------------------------

constexpr U32 kChoices = 50;
// The menu task keeps these addresses for the whole run and reads them
// while a menu is shown; a rebuild rewrites them in place under RES_MENU.
std::array<LANGUAGE_TEXT, kChoices> aBoxBChoices{};
// Each value array is index-aligned with its text array: a selector shows text i and stores value
// i in the slot. The value is the entry's id, or 0 for "Off".
std::array<U32, kChoices> aBoxBValues{};
std::array<LANGUAGE_TEXT, kChoices> aBoxQChoices{};
std::array<U32, kChoices> aBoxQValues{};
// The navigation list: the 'Q' list with the 'B' entries merged in by name.
std::array<LANGUAGE_TEXT, kChoices> aBoxBplusQChoicesTemp{};
std::array<U32, kChoices> aBoxBplusQValuesTemp{};
// Counts of the filled entries. The selectors are registered with these counts, so entries beyond
// them are never offered.
U32 s_nBChoices = 0;
U32 s_nMergedChoices = 0;

// Option texts and the values they store are index-aligned; each pair of arrays is registered as a
// three-entry selector.
constexpr LANGUAGE_TEXT s_apReadoutOptions[3] = {Boxes, Overlay, Off};
constexpr U32 s_au32ReadoutOptions[3] = {DATA_BOXES_ON, DATA_BOXES_OVERLAY, DATA_BOXES_OFF};
constexpr LANGUAGE_TEXT s_apDigitsFormats[3] = {Small_Tenths, Large_Tenths, No_Tenths};
constexpr U32 s_au32DigitsFormats[3] = {SMALL_TENTHS, LARGE_TENTHS, NO_TENTHS};
constexpr LANGUAGE_TEXT s_apDepthUnits[3] = {Meters, Feet, Fathoms};
constexpr U32 s_au32DepthUnits[3] = {U_METRES, U_FEET, U_FATHOMS};
constexpr LANGUAGE_TEXT s_apSelectReadouts[1] = {Select_Readouts};
constexpr LANGUAGE_TEXT s_apSelectNavReadouts[1] = {Select_CNavigating_Readouts};
// The two sub-menus' items are distinct tables (the menu task finds items
// by the table's address), equal in English.
constexpr LANGUAGE_TEXT s_apReadoutItems[5] = {Readout_1, Readout_2, Readout_3, Readout_4, Readout_5};
constexpr LANGUAGE_TEXT s_apNavReadoutItems[5] = {Nav_Readout_1, Nav_Readout_2, Nav_Readout_3, Nav_Readout_4,
                                                  Nav_Readout_5};

// --- task state --------------------------------------------------------------------------

// Written by the data-box task, read by the view task's drawing and by any
// caller of T_INFO_u32XOrigin: one word each. The option stays the overlay,
// its default, until the task first fetches "SDBO".
std::atomic<U32> s_eDataBoxOption{DATA_BOXES_OVERLAY};
// Flipped once a second by the task's timer. Invalid readings in the big-digit boxes are drawn
// only while it is TRUE, so they blink.
std::atomic<BOOLEAN> s_bBlinkStateOn{FALSE};
// A phase a test has fixed (-1: none); the clock's flip and the fixing take
// the lock, so a held phase is never seen flipped, even for a moment.
std::mutex s_blinkGuard;
// Holds 1 or 0 while a test holds the phase, and -1 while the timer may flip it.
int s_nBlinkHeld = -1;
std::atomic<BOOLEAN> s_bChirpLabelOn{FALSE};
// Low byte of the window's user word, stored by the instrumentation layers before they draw.
std::atomic<U8> s_u8Alpha{0};
// TRUE only for palettes 2 and 3.
std::atomic<BOOLEAN> s_bUseInvertedXTEBoatIcon{FALSE};
bool s_bFirstTime = true;  // the menus are not registered yet (task only)
bool s_bRunning = false;   // CMD_ID_RUN_SYSTEM seen (task only)

// --- requests of U_INFO_bDisplayInInfoBox -----------------------------------------------

std::mutex s_requestGuard;  // one request and its search at a time
// Number of requests recorded so far, 0 to 5. Entry i of s_fcid and of s_nWindow is request i;
// U_INFO_vReinitializeInfoBoxes replays them in that order.
int s_nRequests = 0;
std::array<FOURCHARID, 5> s_fcid{};
std::array<U32, 5> s_nWindow{};

// --- helpers -------------------------------------------------------------------------------

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  // Logs the fault first, then resets the unit.
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

// Gives FALSE when "SICE" cannot be fetched, since bIce keeps its initial value.
BOOLEAN s_bIceMode() {
  BOOLEAN bIce = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
  return bIce;
}

// A setting with its default: forced, written at P_NORMAL over the user's
// value; else kept when stored (values loaded from the persistent store
// take the setting's type) and written at the default-setting priority.
void s_vSetting(FOURCHARID id, U32 u32Value, DATA_TYPE eType, bool bForced) {
  // A forced write overrides whatever the user chose. This path is used by the reset command and
  // by an ice-mode change.
  if (bForced) {
    H_DATABASE_bUpdateEverythingU32(id, u32Value, P_NORMAL, eType, nullptr, DB_NEVER_STALE);
    return;
  }
  // The default travels in the u32 member. A stored value for the same id wins over it.
  DB_DATA_TYPE value{};
  value.u32Val = u32Value;
  const DB_ATTRIBUTES attributes{eType, nullptr, DB_NEVER_STALE};
  H_DATABASE_vReadOrSetDefault(id, &value, P_DEFAULT_SETTING, &attributes);
}

void s_vWriteInfoPalette(U32 u32Palette) {
  // Any value other than 2 and 3, including 0, 1 and out-of-range ones, selects the
  // white-background table.
  const COLOR* pPalette = u32Palette == 2   ? acInfoPaletteBlueBackground
                          : u32Palette == 3 ? acInfoPaletteBlackBackground
                                            : acInfoPaletteWhiteBackground;
  COLOR_vSetColorTableSection(kInfoPaletteSlot, 4, pPalette);
  // The flag is read by the readout drawing through T_INFO_bUseInvertedXTEBoatIcon.
  s_bUseInvertedXTEBoatIcon.store(u32Palette == 2 || u32Palette == 3 ? TRUE : FALSE);
}

// Text tables are indexed by language. Indexes of 27 and above fall back to entry 0, matching the
// clamp applied to "SLNG" when choosing fonts.
const char* s_pText(LANGUAGE_TEXT pTable, U32 nLang) { return pTable[nLang < 27 ? nLang : 0]; }

// Orders two names by their first ten bytes in the form of language nLang.
// The lists are built for the language read from "SLNG", and the text
// functions' current-language flag may already follow a newer value: read
// with the other width, a narrow name would be walked past its end.
S32 s_s32CompareNames(const char* pA, const char* pB, U32 nLang) {
  // Narrow languages compare as bytes. Wide ones compare big-endian 16-bit units: for example,
  // units 0x0041 and 0x0042 give -1, so pA sorts first. At most five units are read, and a zero
  // unit shared by both names ends the compare.
  if (nLang < static_cast<U32>(FIRST_WIDE_LANGUAGE)) return std::strncmp(pA, pB, 10);
  for (U32 i = 0; i < 10; i += 2) {
    const U32 uA = static_cast<U32>(static_cast<U8>(pA[i])) << 8 | static_cast<U8>(pA[i + 1]);
    const U32 uB = static_cast<U32>(static_cast<U8>(pB[i])) << 8 | static_cast<U8>(pB[i + 1]);
    if (uA != uB) return static_cast<S32>(uA) - static_cast<S32>(uB);
    if (uA == 0) break;
  }
  return 0;
}

// The sorted list of named entries of one letter, "Off" among them.
U32 vFetchAllBeginningWith(char cLetter, std::array<LANGUAGE_TEXT, kChoices>& choices,
                           std::array<U32, kChoices>& values, U32 nLang) {
  // "Off" starts the list with value 0. The fetched names are then sorted around it like any other
  // entry.
  choices[0] = Off;
  values[0] = 0;
  U32 nCount = 1;
  // The control carries the iteration state from one fetch call to the next. It starts zeroed,
  // with only the letter set.
  MULTI_FETCH_CONTROL_STRUCTURE control{};
  control.cMatch = cLetter;
  while (H_DATABASE_bFetchNextBeginningWith(&control)) {
    const LANGUAGE_TEXT pName = control.extras.ppcText;
    // Entries without a name are never offered.
    if (pName == nullptr) continue;
    const char* pText = s_pText(pName, nLang);
    U32 nAt = 0;
    while (nAt < nCount && s_s32CompareNames(s_pText(choices[nAt], nLang), pText, nLang) <= 0) ++nAt;
    for (U32 i = nCount; i > nAt; --i) {
      choices[i] = choices[i - 1];
      values[i] = values[i - 1];
    }
    choices[nAt] = pName;
    values[nAt] = control.id;
    // The loop stops once 50 entries are filled, and later matches are dropped. The insertion
    // above never writes beyond index 49.
    if (++nCount > kChoices - 1) break;
  }
  return nCount;
}

// Both lists: 'B' for every slot, and 'Q' merged with 'B' for the
// navigation slots, at most 50 entries.
void s_vBuildLists(U32 nLang) {
  // Called with RES_MENU held by T_INFO_vUpdateInfoboxChoices, because the menu task reads these
  // arrays.
  s_nBChoices = vFetchAllBeginningWith('B', aBoxBChoices, aBoxBValues, nLang);
  const U32 nQ = vFetchAllBeginningWith('Q', aBoxQChoices, aBoxQValues, nLang);
  // The merge works on a copy, so the 'Q' arrays stay unchanged.
  aBoxBplusQChoicesTemp = aBoxQChoices;
  aBoxBplusQValuesTemp = aBoxQValues;
  U32 m = nQ;
  for (U32 i = 0; i < s_nBChoices; ++i) {
    const char* pText = s_pText(aBoxBChoices[i], nLang);
    U32 j = 0;
    while (j < m && s_s32CompareNames(s_pText(aBoxBplusQChoicesTemp[j], nLang), pText, nLang) < 0) ++j;
    // Only entry j is checked. Both lists' "Off" entries have value 0 and the same name, so the
    // 'B' one is skipped. For example, 'Q' with Off plus 2 entries (nQ = 3) and 'B' with Off plus
    // 4 entries give a merged count of 7.
    if (j < m && aBoxBplusQValuesTemp[j] == aBoxBValues[i]) continue;  // the second "Off"
    // The merged list shares the arrays' 50 entries: what does not fit is
    // left out rather than written past them.
    if (m == kChoices) break;
    for (U32 k = m; k > j; --k) {
      aBoxBplusQChoicesTemp[k] = aBoxBplusQChoicesTemp[k - 1];
      aBoxBplusQValuesTemp[k] = aBoxBplusQValuesTemp[k - 1];
    }
    aBoxBplusQChoicesTemp[j] = aBoxBChoices[i];
    aBoxBplusQValuesTemp[j] = aBoxBValues[i];
    ++m;
  }
  // The count is at most 50. It excludes 'B' entries left out when the arrays are full.
  s_nMergedChoices = m;
}

MENU_USER_LEVEL s_eSelectLevel() {
  // The Select menus need advanced level when the option is Boxes, and super-user level otherwise.
  // The level is read at registration, so a change to "SDBO" alone moves it only at the next
  // rebuild.
  return s_eDataBoxOption.load() == DATA_BOXES_ON ? M_ADVANCED : M_SUPER_USER;
}

void s_vRegisterSelectMenus() {
  const MENU_USER_LEVEL eLevel = s_eSelectLevel();
  // Each sub-menu has one entry, its own title table. The Readout items are attached below it
  // later.
  U_MENU_bRegisterMainSubMenu(Select_Readouts, Setup, MENU_DIGITAL_READOUTS, s_apSelectReadouts,
                              s_apSelectReadouts, nullptr, 1, eLevel);
  U_MENU_bRegisterMainSubMenu(Select_CNavigating_Readouts, Setup, MENU_DIGITAL_NAV_READOUTS,
                              s_apSelectNavReadouts, s_apSelectNavReadouts, nullptr, 1, eLevel);
}

void s_vHandleNewData(const MESSAGE_NEW_DATA* pNew) {
  // Every handled entry is read through the u32 member.
  const U32 u32Value = pNew->dbValue.u32Val;
  switch (pNew->FourCharId) {
    case DBID_SPAL:
      s_vWriteInfoPalette(u32Value);
      break;
    case DBID_SDBO:
      s_eDataBoxOption.store(u32Value);
      break;
    case DBID_CCLO:
      // Only the low byte counts as the boolean.
      s_bChirpLabelOn.store(static_cast<BOOLEAN>(u32Value & 0xFF));
      break;
    case DBID_SICE:
      // Forced defaults are written first, so the slots hold the new mode's defaults before the
      // lists and the battery entry's name are rebuilt.
      T_INFO_vSetDefaultSettings(TRUE);
      T_INFO_vUpdateInfoboxChoices();
      log_me("[%d]%s: ice mode change done", __LINE__, "T_INFO_vHandleNewData");
      break;
    case DBID_SLNG:
      // The lists are rebuilt for the language nCurrentLanguage reports, and then the fonts follow
      // the new value.
      T_INFO_vUpdateInfoboxChoices();
      U_FONTS_vSelectFontSet(static_cast<LANGUAGE>(u32Value < 27 ? u32Value : 0));
      break;
    default:
      break;
  }
}

void s_vRunSystem() {
  // Only the first run command acts. Later ones return here, so the selectors are not registered
  // again and no second timer is started.
  if (s_bRunning) return;
  U_MENU_bRegisterMainSelectorMenu(Digits_Format, Setup, MENU_DIGITS_FORMAT, DBID_SFMT, 3, s_apDigitsFormats,
                                   s_au32DigitsFormats, M_ADVANCED);
  U_MENU_bRegisterMainSelectorMenu(Units_Depth, Setup, MENU_UNITS_DEPTH, DBID_SUDP, 3, s_apDepthUnits,
                                   s_au32DepthUnits, M_BASIC);
  // The lists are built before s_bRunning is set. Until then, data messages and rebuild signals
  // are ignored.
  T_INFO_vUpdateInfoboxChoices();
  s_bRunning = true;
  // The timer signals SEMA_TIMER_INFO, which T_INFO_vMain turns into the alarm check and the blink
  // flip.
  L_TIMER_Start(nullptr, 1000, 1000, SEMA_TIMER_INFO);
}

void s_vHandleMessage(GENERIC_MESSAGE* pMsg) {
  switch (pMsg->Cmd) {
    case CMD_ID_RESET_POS:
      // A reset restores the factory slot choices, option and digit format, even before the run
      // command.
      T_INFO_vSetDefaultSettings(TRUE);
      break;
    case CMD_ID_RUN_SYSTEM:
      s_vRunSystem();
      break;
    case CMD_ID_NEW_DATA:
      // The cast relies on CMD_ID_NEW_DATA messages having the MESSAGE_NEW_DATA layout.
      if (s_bRunning) s_vHandleNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
      break;
    default:
      break;
  }
}

// A slot's choice, when the slot is a D_FCID entry naming one.
bool s_bSlotChoice(FOURCHARID fcidSlot, FOURCHARID* pChoice) {
  // Gives false when the slot cannot be fetched, is not of type D_FCID, or holds 0 ("Off").
  U32 u32Choice = 0;
  DB_ATTRIBUTES attributes{};
  if (!H_DATABASE_bFetchU32(fcidSlot, &u32Choice, nullptr, &attributes)) return false;
  if (attributes.DataType != D_FCID || u32Choice == 0) return false;
  *pChoice = u32Choice;
  return true;
}

}  // namespace

// --- the task ------------------------------------------------------------------------------

void T_INFO_vMain(void) {
  // Logs the kernel thread id of the task.
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  // Claims the task's mailbox id. A TRUE return is taken to mean another owner, and the task ends
  // in s_vFatal's reset.
  if (H_DATABASE_bUpdateEverythingU32(DBID_TINF, M_INFO, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Info Task Maibox");
  }
  // Not forced, so stored user choices survive start-up.
  T_INFO_vSetDefaultSettings(FALSE);

  // Each register-and-fetch pair takes the current value now. Later changes arrive as
  // CMD_ID_NEW_DATA, which is acted on only after the run command.
  H_DATABASE_bRegisterForDataWithConditions(DBID_SLNG, M_INFO, TRUE, FALSE, FALSE);
  U32 u32Value = 0;
  if (H_DATABASE_bFetchU32(DBID_SLNG, &u32Value, nullptr, nullptr)) {
    U_FONTS_vSelectFontSet(static_cast<LANGUAGE>(u32Value < 27 ? u32Value : 0));
  }
  BOOLEAN bChirp = FALSE;
  H_DATABASE_bFetchBoolean(DBID_CCLO, &bChirp, nullptr, nullptr);
  s_bChirpLabelOn.store(bChirp);
  H_DATABASE_bRegisterForDataWithConditions(DBID_CCLO, M_INFO, TRUE, FALSE, TRUE);
  H_DATABASE_bRegisterForDataWithConditions(DBID_SDBO, M_INFO, TRUE, FALSE, FALSE);
  if (H_DATABASE_bFetchU32(DBID_SDBO, &u32Value, nullptr, nullptr)) s_eDataBoxOption.store(u32Value);
  H_DATABASE_bRegisterForDataWithConditions(DBID_SPAL, M_INFO, TRUE, FALSE, FALSE);
  // 1 is kept when "SPAL" is missing, which selects the white-background table.
  u32Value = 1;
  H_DATABASE_bFetchU32(DBID_SPAL, &u32Value, nullptr, nullptr);
  s_vWriteInfoPalette(u32Value);
  H_DATABASE_bRegisterForDataWithConditions(DBID_SICE, M_INFO, TRUE, FALSE, FALSE);
  // Creates a time entry starting at 0, and a 'B' entry that names it with the Timer text, so the
  // timer is offered in the 'B' lists.
  H_DATABASE_bUpdateEverythingS32(DBID_ITAW, 0, P_NORMAL, D_TIME, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(DBID_BTAW, DBID_ITAW, P_NORMAL, D_FCID, Timer, DB_NEVER_STALE);

  // The zero ends the wait list.
  static constexpr SEMA aWaitList[] = {SEMA_MBOX_INFO, SEMA_INFOBOX_UPDATE, SEMA_TIMER_INFO, 0};
  for (;;) {
    switch (L_SEMA_WaitMultiple(aWaitList)) {
      case SEMA_TIMER_INFO:
        // The alarm timer is checked on the same one-second tick.
        T_ALARM_vCheckTimer();
        {
          const std::lock_guard<std::mutex> guard(s_blinkGuard);
          // The lock keeps a phase fixed by T_INFO_vHoldBlinkStateForTest from being flipped by a
          // tick already in progress.
          if (s_nBlinkHeld < 0) s_bBlinkStateOn.store(s_bBlinkStateOn.load() ? FALSE : TRUE);
        }
        // Asks the view task to redraw, so blinking readings change on screen.
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
        break;
      case SEMA_INFOBOX_UPDATE:
        // Rebuild requests before the run command are ignored, because s_vRunSystem builds the
        // lists itself.
        if (s_bRunning) T_INFO_vUpdateInfoboxChoices();
        break;
      case SEMA_MBOX_INFO: {
        MSGHEADER* pHeader;
        // Each wake-up drains every queued message. Each message is freed right after it is
        // handled, so handlers must not keep a pointer to it.
        while ((pHeader = L_MBOX_Receive(M_INFO)) != nullptr) {
          s_vHandleMessage(reinterpret_cast<GENERIC_MESSAGE*>(pHeader));
          H_MEMORY_vDumpMail(pHeader);
        }
        break;
      }
      default:
        break;
    }
  }
}

void T_INFO_vSetDefaultSettings(BOOLEAN bForceFactoryDefaults) {
  const bool bForced = bForceFactoryDefaults != FALSE;
  // Ice mode changes only the normal slots' defaults.
  const auto& normal = s_bIceMode() ? kIceDefaults : kNormalDefaults;
  for (size_t i = 0; i < kNormalSlots.size(); ++i) s_vSetting(kNormalSlots[i], normal[i], D_FCID, bForced);
  for (size_t i = 0; i < kNavigationSlots.size(); ++i) {
    s_vSetting(kNavigationSlots[i], kNavigationDefaults[i], D_FCID, bForced);
  }
  // The option's default is the overlay, which matches s_eDataBoxOption's initial value.
  s_vSetting(DBID_SDBO, DATA_BOXES_OVERLAY, D_FCID, bForced);
  s_vSetting(DBID_SFMT, SMALL_TENTHS, D_UNKNOWN, bForced);
}

void T_INFO_vUpdateInfoboxChoices() {
  // The language is taken once, before the lists are built. Sorting and comparing then use the
  // same width throughout the build.
  const U32 nLang = nCurrentLanguage();
  if (s_bFirstTime) {
    // On the first call the option selector is registered. "SDBO" is then re-read so that
    // s_eSelectLevel sees the stored option.
    U_MENU_bRegisterMainSelectorMenu(Digital_Readouts, Setup, MENU_READOUTS_OPTION, DBID_SDBO, 3,
                                     s_apReadoutOptions, s_au32ReadoutOptions, M_ADVANCED);
    U32 u32Option = DATA_BOXES_OVERLAY;
    if (H_DATABASE_bFetchU32(DBID_SDBO, &u32Option, nullptr, nullptr)) s_eDataBoxOption.store(u32Option);
    s_vRegisterSelectMenus();
    s_bFirstTime = false;
  } else {
    // Later calls drop the ten selector items, which the menu task finds by their tables'
    // addresses. They then re-register the two sub-menus, whose level may have changed with the
    // option.
    for (size_t i = 0; i < 5; ++i) {
      U_MENU_bUnregisterSubMenuItem(Select_Readouts, s_apReadoutItems[i]);
      U_MENU_bUnregisterSubMenuItem(Select_CNavigating_Readouts, s_apNavReadoutItems[i]);
    }
    s_vRegisterSelectMenus();
  }

  // The battery is a choice only in ice mode: the entry keeps its value and
  // loses or takes its name.
  DB_DATA_TYPE battery{};
  battery.u32Val = DBID_IBAT;
  // The Battery name makes "BBAT" appear in the 'B' fetch. A null name leaves it out, as
  // vFetchAllBeginningWith skips unnamed entries.
  const DB_ATTRIBUTES attributes{D_FCID, s_bIceMode() ? Battery : nullptr, DB_NEVER_STALE};
  H_DATABASE_vReadOrSetDefault(DBID_BBAT, &battery, P_NORMAL, &attributes);

  {
    const L_MUTEX_Guard guard(RES_MENU);
    s_vBuildLists(nLang);
  }
  for (size_t i = 0; i < 5; ++i) {
    // Priorities 0 to 4 keep the items in slot order.
    const MENU_PRIORITY ePriority = static_cast<MENU_PRIORITY>(MENU_PRIORITY_0 + static_cast<S32>(i));
    // Normal slots select from the 'B' list, and navigation slots from the merged list. Both pass
    // the arrays' addresses, which stay fixed for the run.
    U_MENU_bRegisterSubMenuSelectorMenu(s_apReadoutItems[i], Select_Readouts, nullptr, ePriority,
                                        kNormalSlots[i], s_nBChoices, aBoxBChoices.data(), aBoxBValues.data(),
                                        M_BASIC);
    U_MENU_bRegisterSubMenuSelectorMenu(s_apNavReadoutItems[i], Select_CNavigating_Readouts, nullptr,
                                        ePriority, kNavigationSlots[i], s_nMergedChoices,
                                        aBoxBplusQChoicesTemp.data(), aBoxBplusQValuesTemp.data(), M_BASIC);
  }
}

// --- state read by the readouts --------------------------------------------------------------

BOOLEAN T_INFO_bBlinkState() { return s_bBlinkStateOn.load(); }
DATA_BOXES_OPTION T_INFO_eDataBoxOption() { return static_cast<DATA_BOXES_OPTION>(s_eDataBoxOption.load()); }
BOOLEAN T_INFO_bChirpLabelOn() { return s_bChirpLabelOn.load(); }
BOOLEAN T_INFO_bUseInvertedXTEBoatIcon() { return s_bUseInvertedXTEBoatIcon.load(); }
// Keeps only the low byte; for example, 0x1234 gives 0x34.
U8 T_INFO_u8ConvertAlphaVector(U32 u32Alpha) { return static_cast<U8>(u32Alpha & 0xFF); }
void T_INFO_vSetAlpha(U32 u32Alpha) { s_u8Alpha.store(T_INFO_u8ConvertAlphaVector(u32Alpha)); }
U8 T_INFO_u8Alpha() { return s_u8Alpha.load(); }

BOOLEAN T_INFO_bFCIDNonZero(FOURCHARID fcid) {
  U32 u32Value = 0;
  BOOLEAN bValid = FALSE;
  // A failed fetch gives FALSE, and so does an invalid flag or a zero value.
  if (!H_DATABASE_bFetchU32(fcid, &u32Value, &bValid, nullptr)) return FALSE;
  return bValid && u32Value != 0 ? TRUE : FALSE;
}

// TRUE when the slot names a choice and the chosen entry exists in the database now.
BOOLEAN T_INFO_bFCIDIsValidSelection(FOURCHARID fcidSlot) {
  FOURCHARID choice = 0;
  if (!s_bSlotChoice(fcidSlot, &choice)) return FALSE;
  return H_DATABASE_bFetch(choice, nullptr, nullptr, nullptr);
}

BOOLEAN T_INFO_bFCIDIsValidBoxSelection(int nBox) {
  // Boxes are numbered 0 to 4 here. They are read from the navigation slots while "INIP" is set.
  if (nBox < 0 || nBox > 4) return FALSE;
  const auto& slots = T_INFO_bFCIDNonZero(DBID_INIP) ? kNavigationSlots : kNormalSlots;
  return T_INFO_bFCIDIsValidSelection(slots[static_cast<size_t>(nBox)]);
}

// --- box requests ----------------------------------------------------------------------------

BOOLEAN U_INFO_bSelectBox(FOURCHARID fcidChoice, U32 u32DesiredBox) {
  // Boxes are 1-5; 0 names none of them.
  if (u32DesiredBox < 1 || u32DesiredBox > 5) return FALSE;
  // A choice already shown in any normal slot counts as placed, and nothing changes. Navigation
  // slots are neither searched nor written.
  for (FOURCHARID slot : kNormalSlots) {
    U32 u32Held = 0;
    if (H_DATABASE_bFetchU32(slot, &u32Held, nullptr, nullptr) && u32Held == fcidChoice) return TRUE;
  }
  for (U32 n = 0; n < 5; ++n) {
    // The search starts at the desired box and wraps around. For box 4 the order is indexes 3, 4,
    // 0, 1, 2.
    const FOURCHARID slot = kNormalSlots[(u32DesiredBox - 1 + n) % 5];
    // Starts non-zero, so a slot that cannot be fetched is not taken as free.
    U32 u32Held = 1;
    if (H_DATABASE_bFetchU32(slot, &u32Held, nullptr, nullptr) && u32Held == 0) {
      // The first slot holding 0 ("Off") takes the choice. When no slot is free the result is
      // FALSE.
      H_DATABASE_bUpdateValueU32(slot, fcidChoice, P_NORMAL);
      return TRUE;
    }
  }
  return FALSE;
}

BOOLEAN U_INFO_bDisplayInInfoBox(FOURCHARID fcidChoice, U32 u32DesiredBox) {
  // The lock keeps the record and its placement together, and keeps a replay from interleaving
  // with a new request.
  const std::lock_guard<std::mutex> guard(s_requestGuard);
  // At most five requests are kept; a sixth is refused without trying to place it. Each accepted
  // call takes a record, even for a repeated choice or one that finds no free box.
  if (s_nRequests >= 5) return FALSE;
  s_fcid[static_cast<size_t>(s_nRequests)] = fcidChoice;
  s_nWindow[static_cast<size_t>(s_nRequests)] = u32DesiredBox;
  ++s_nRequests;
  return U_INFO_bSelectBox(fcidChoice, u32DesiredBox);
}

void U_INFO_vReinitializeInfoBoxes() {
  const std::lock_guard<std::mutex> guard(s_requestGuard);
  // Replays in request order. Choices already shown stay where they are, and earlier requests get
  // the free boxes first.
  for (int i = 0; i < s_nRequests; ++i) {
    U_INFO_bSelectBox(s_fcid[static_cast<size_t>(i)], s_nWindow[static_cast<size_t>(i)]);
  }
}

// --- readout column ----------------------------------------------------------------------------

namespace {

// Views of the unit, by their identity values.
constexpr S32 VIEW_MEGA_DIGIT = 22;
constexpr S32 VIEW_MEGA_DIGIT_ICE = 63;
constexpr S32 VIEW_DIAGNOSTIC_SELF_TEST = 151;
constexpr S32 VIEW_DIAGNOSTIC_ACCESSORY_CATALOG = 153;

// Views that never keep a column: the start-up and service screens, the
// flasher ice views and the review screens.
bool s_bViewWithoutColumn(S32 s32View) {
  // Views 0 to 6, 58 to 60, 66 and 155 to 159.
  return (s32View >= 0 && s32View <= 6) || (s32View >= 58 && s32View <= 60) || s32View == 66 ||
         (s32View >= 155 && s32View <= 159);
}

}  // namespace

U32 T_INFO_u32XOrigin() {
  // -2 is kept when "CVEW" cannot be fetched. It matches no special view, so the option and the
  // slots decide.
  S32 s32View = -2;
  H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
  // The big-digit and diagnostic views keep their column whatever the option.
  const bool bAlwaysExamined =
      s32View == VIEW_MEGA_DIGIT || s32View == VIEW_MEGA_DIGIT_ICE ||
      (s32View >= VIEW_DIAGNOSTIC_SELF_TEST && s32View <= VIEW_DIAGNOSTIC_ACCESSORY_CATALOG);
  // For example, view 22 with the option Off still returns the mega width, while an ordinary view
  // with Overlay returns 0.
  if (!bAlwaysExamined && s_eDataBoxOption.load() != DATA_BOXES_ON) return 0;
  if (s_bViewWithoutColumn(s32View)) return 0;
  if (s32View == VIEW_MEGA_DIGIT || s32View == VIEW_MEGA_DIGIT_ICE) return T_INFO_MEGA_COLUMN_WIDTH;

  // The column counts only when at least one slot holds an existing choice; if all slots are empty
  // the result is 0.
  const auto& slots = T_INFO_bFCIDNonZero(DBID_INIP) ? kNavigationSlots : kNormalSlots;
  for (FOURCHARID fcidSlot : slots) {
    if (T_INFO_bFCIDIsValidSelection(fcidSlot)) return T_INFO_COLUMN_WIDTH;
  }
  return 0;
}

namespace {

// Color table slots for the column's ground, edges, separators and text. They are read through
// s_color at draw time, so table changes show on the next frame.
constexpr U32 kSlotBar = 238;
constexpr U32 kSlotEdge = 239;
constexpr U32 kSlotSeparator = 236;
constexpr U32 kSlotText = 35;

// The sonar and track-chart views show the normal slots.
constexpr std::array<FOURCHARID, 5> fcidSelectionSonar = kNormalSlots;
constexpr std::array<FOURCHARID, 5> fcidSelectionTrackChart = kNormalSlots;
constexpr std::array<FOURCHARID, 5> fcidSelectionNavigation = kNavigationSlots;

// Live entries shown with smaller tenths in the column.
constexpr std::array<FOURCHARID, 11> kSmallTenths = {DBID_ISPD, DBID_ISOG, DBID_ISTW, DBID_ITMP,
                                                     DBID_IVLT, DBID_ITMS, DBID_IDEP, DBID_IVMG,
                                                     DBID_IRTP, DBID_IRTS, DBID_ITMT};

S32 s_s32View() {
  // -2 when "CVEW" cannot be fetched.
  S32 s32View = -2;
  H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
  return s32View;
}

bool s_bIn(S32 v, std::initializer_list<S32> views) {
  return std::find(views.begin(), views.end(), v) != views.end();
}

bool s_bDiagnosticView(S32 v) {
  return v >= VIEW_DIAGNOSTIC_SELF_TEST && v <= VIEW_DIAGNOSTIC_ACCESSORY_CATALOG;
}

COLOR s_color(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

// A line two pixels thick: rows y0..y1 at columns x0..x1 (inclusive).
void s_vFill(BITMAP* pBitmap, U32 u32Slot, S32 x0, S32 y0, S32 x1, S32 y1) {
  // The corners may come in either order, and both are inclusive. For example, x from 158 to 159
  // gives a width of 2.
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  const POINT p{x0, y0};
  G_BOX_vDrawFilled(pBitmap, s_color(u32Slot), &p, static_cast<U32>(x1 - x0 + 1),
                    static_cast<U32>(y1 - y0 + 1));
}

// What the common layer draws in a view.
enum class READOUTS { NONE, COLUMN, SONAR_OVERLAY, CHART_OVERLAY, ICE_OVERLAY };

READOUTS s_eReadouts(S32 v) {
  // Diagnostic views take the column whatever the option.
  if (s_bDiagnosticView(v)) return READOUTS::COLUMN;
  switch (s_eDataBoxOption.load()) {
    case DATA_BOXES_OVERLAY:
      if (s_bIn(v, {21, 22, 24, 28, 29, 30, 32, 33, 38, 39, 40, 48, 49, 50, 57, 61, 62, 63, 64, 67})) {
        return s_bIceMode() ? READOUTS::ICE_OVERLAY : READOUTS::SONAR_OVERLAY;
      }
      if (s_bIn(v, {47, 51, 52, 53, 54, 55, 56, 65, 160})) {
        return s_bIceMode() ? READOUTS::ICE_OVERLAY : READOUTS::CHART_OVERLAY;
      }
      return READOUTS::NONE;
    case DATA_BOXES_ON:
      // With Boxes, every view except 58, 59 and 66 takes the column. Views not named in the
      // overlay lists get nothing under Overlay.
      return s_bIn(v, {58, 59, 66}) ? READOUTS::NONE : READOUTS::COLUMN;
    default:
      return READOUTS::NONE;
  }
}

// One slot of the column: TRUE when it counts as drawn.
bool s_bDrawSlot(BITMAP* pBitmap, FOURCHARID fcidSlot, S32 y, S32 s32View, U32 nLang) {
  FOURCHARID choice = 0;
  if (!s_bSlotChoice(fcidSlot, &choice)) return false;
  DB_DATA_TYPE value{};
  DB_ATTRIBUTES attributes{};
  if (!H_DATABASE_bFetch(choice, &value, nullptr, &attributes)) return false;
  // A D_POINTER choice is drawn by its own renderer at the slot's row. It counts as drawn even
  // when the pointer is null.
  if (attributes.DataType == D_POINTER) {
    auto* pfnRender = reinterpret_cast<INFO_BOX_RENDERER*>(value.vpPointer);
    if (pfnRender != nullptr) {
      POINT at{0, y};
      pfnRender(pBitmap, &at, VIBD_DOWN, nLang);
    }
    return true;
  }
  // Any type other than D_POINTER or D_FCID leaves the slot empty.
  if (attributes.DataType != D_FCID) return false;
  const FOURCHARID fcidLive = value.u32Val;
  const bool bSmall = std::find(kSmallTenths.begin(), kSmallTenths.end(), fcidLive) != kSmallTenths.end();
  // A non-zero return from the digits routine marks the slot as drawn. View 25 gets the opaque
  // bar, and every other view the semitransparent one.
  return T_INFO_nDrawDigitsInfoBox(
             pBitmap, T_INFO_BOX_WIDTH, T_INFO_BOX_HEIGHT, 0, y, fcidLive, T_INFO_pBoldFont(62),
             T_INFO_pBoldFont(17), T_INFO_pBoldFont(bSmall ? 32 : 62), DONT_FORCE,
             s32View == 25 ? IBS_TARSEL_DARK_GRAY_BAR : IBS_SEMITRANSPARENT_TARSEL_DARK_GRAY_BAR,
             INSTRUMENTATION_JUSTIFY_RIGHT, nLang) != 0;
}

void s_vDrawColumn(BITMAP* pBitmap, const FOURCHARID* fcidSelection, S32 nBoxes, S32 s32View) {
  // Over the side-looking pictures, and over the chart while the waypoint
  // manager's window is up, the column has a ground of its own.
  if (s_bIn(s32View, {24, 38, 39, 48}) ||
      (s_bIn(s32View, {52, 53, 54, 56, 65}) && T_NAV_GROUP_bIsWPMWindowUp())) {
    // The ground is drawn only while the column is shown. It covers x from 0 to width - 1 and rows
    // 0 to 479.
    if (T_INFO_u32XOrigin() != 0) s_vFill(pBitmap, kSlotBar, 0, 0, T_INFO_COLUMN_WIDTH - 1, 479);
  }
  const U32 nLang = nCurrentLanguage();
  std::array<bool, 5> drawn{};
  // Box 0 is the lowest and box 4 the highest. drawn[] records each box for the edge pass that
  // follows.
  for (S32 i = 0; i < nBoxes; ++i) {
    drawn[static_cast<size_t>(i)] =
        s_bDrawSlot(pBitmap, fcidSelection[i], 385 - T_INFO_BOX_PITCH * i, s32View, nLang);
  }
  // Separators between boxes, and the column's edges around what is drawn.
  for (S32 i = 1; i < nBoxes; ++i) {
    const S32 y = 385 - T_INFO_BOX_PITCH * i;
    const bool bAbove = drawn[static_cast<size_t>(i - 1)], bThis = drawn[static_cast<size_t>(i)];
    // When both neighbours are drawn, a separator and the right edge go between them. When only
    // one is drawn, edges close that box's open side.
    if (bAbove && bThis) {
      s_vFill(pBitmap, kSlotSeparator, 4, y + 94, 155, y + 95);
      s_vFill(pBitmap, kSlotEdge, 158, y + 95, 159, y + 191);
    } else if (bAbove) {
      s_vFill(pBitmap, kSlotEdge, 0, y + 93, 157, y + 94);
      s_vFill(pBitmap, kSlotEdge, 158, y + 93, 159, y + 191);
    } else if (bThis) {
      s_vFill(pBitmap, kSlotEdge, 0, y + 94, 157, y + 95);
      s_vFill(pBitmap, kSlotEdge, 158, y - 3, 159, y + 95);
    }
  }
  // The top box's right edge runs up to row 0.
  if (nBoxes == 5 && drawn[4]) s_vFill(pBitmap, kSlotEdge, 158, 0, 159, 96);
}

// The big-digit layout: three boxes of 300 x 160 from the bottom.
void s_vDrawBigDigits(BITMAP* pBitmap) {
  const U32 nLang = nCurrentLanguage();
  const bool bIce = s_bIceMode() != FALSE;
  // j = 0 sits at row 0. Ice mode shows the battery and the time of day in place of speed and
  // temperature.
  const std::array<FOURCHARID, 3> entries = bIce ? std::array<FOURCHARID, 3>{DBID_IBAT, DBID_IDTM, DBID_IDEP}
                                                 : std::array<FOURCHARID, 3>{DBID_ISPD, DBID_ITMP, DBID_IDEP};
  const S32 W = T_INFO_MEGA_COLUMN_WIDTH, H = 160;
  const FONT_DEF* pDigits = T_INFO_pBoldFont(100);
  const FONT_DEF* pUnitsFont = T_INFO_pBoldFont(14);
  for (S32 j = 0; j < 3; ++j) {
    const S32 y = H * j;
    FOURCHARID fcid = entries[static_cast<size_t>(j)];
    char sValue[T_INFO_VALUE_BUFFER] = {};
    const char* pUnits = "";
    BOOLEAN bValid = FALSE;
    S32 nUnits = 0;
    // An entry that yields no string falls back to the time-only box.
    if (T_INFO_nInfoStrings(sValue, &pUnits, &bValid, 0, fcid, pDigits, pUnitsFont, T_INFO_pBoldFont(62),
                            SMALL_TENTHS, nLang, T_INFO_VALUE_BUFFER, nullptr, &nUnits) <= 0) {
      fcid = DBID_IDTM;
    }
    // Opaque: the sonar picture runs on under the column, and its echoes
    // seen through the panels broke up the digits.
    const POINT corner{0, y};
    G_BOX_vDrawFilled(pBitmap, s_color(kSlotBar), &corner, W, H);
    if (fcid == DBID_IDTM) {
      POINT at = corner;
      IBRF_vRenderTimeOnlyMegaInfoBox(pBitmap, &at, nLang, W, H);
    } else {
      POINT title{5, y + 134};
      T_INFO_vDrawInfoBoxTitle(pBitmap, &title, fcid, T_INFO_pBoldFont(17), nLang);
      POINT units{W - nUnits - 3, y + 141};
      G_STRING_vPut(pBitmap, s_color(kSlotText), &units, pUnitsFont, reinterpret_cast<const U8*>(pUnits));
      s_vFill(pBitmap, kSlotSeparator, W - nUnits - 7, y + 141, W - nUnits - 6, y + 160);

      // The integer part decides the tenths: none from 1000 on, small ones
      // from 100 on, else as the user set them.
      char acNarrow[T_INFO_VALUE_BUFFER] = {};
      U_WSTRING_vUnicode2Ascii(acNarrow, sValue, sizeof acNarrow, FALSE);
      // The integer part of the ASCII form, with the sign dropped.
      const double dInteger = std::fabs(std::trunc(std::atof(acNarrow)));
      U32 u32Format = SMALL_TENTHS;
      H_DATABASE_bFetchU32(DBID_SFMT, &u32Format, nullptr, nullptr);
      DIGITS_FORMAT eFormat = static_cast<DIGITS_FORMAT>(u32Format);
      // For example, 1234.5 shows no tenths, 123.4 shows small tenths, and 12.3 uses the "SFMT"
      // format. The battery never shows tenths.
      if (fcid == DBID_IBAT || dInteger >= 1000) {
        eFormat = NO_TENTHS;
      } else if (dInteger >= 100) {
        eFormat = SMALL_TENTHS;
      }
      const FONT_DEF* pTenths = eFormat == LARGE_TENTHS ? pDigits : T_INFO_pBoldFont(62);
      // T is the width kept to the right of the integer for the tenths. It is measured on a sample
      // ".4", in its wide form for Unicode languages, and is 0 without tenths.
      const S32 T = eFormat == NO_TENTHS
                        ? 0
                        : static_cast<S32>(G_STRING_u32GetWidth(
                              pTenths, reinterpret_cast<const U8*>(U_WSTRING_bIsUnicodeLanguage() ? "\0.\0"
                                                                                                    "4\0"
                                                                                                  : ".4")));
      char acInteger[T_INFO_VALUE_BUFFER] = {};
      char* pTenthsText = nullptr;
      T_INFO_pSplitTenths(sValue, acInteger, &pTenthsText, FALSE);
      // On the blink's off phase an invalid value skips its digits, while the panel, title and
      // units stay.
      if (!bValid && !T_INFO_bBlinkState()) continue;
      const S32 nInteger =
          static_cast<S32>(G_STRING_u32GetWidth(pDigits, reinterpret_cast<const U8*>(acInteger)));
      // The integer is right-aligned 5 pixels from the panel's edge, with T left free for the
      // tenths.
      POINT digits{W - 5 - T - nInteger, y + 6};
      G_STRING_vPut(pBitmap, s_color(kSlotText), &digits, pDigits, reinterpret_cast<const U8*>(acInteger));
      if (eFormat != NO_TENTHS && pTenthsText != nullptr) {
        G_STRING_vPut(pBitmap, s_color(kSlotText), &digits, pTenths,
                      reinterpret_cast<const U8*>(pTenthsText));
      }
    }
  }
  // Edges and separators are drawn after all three panels, so the next panel cannot cover them.
  for (S32 j = 0; j < 3; ++j) {
    const S32 y = H * j;
    s_vFill(pBitmap, kSlotEdge, W - 1, y, W, y + H - 1);
    if (j > 0) {
      s_vFill(pBitmap, kSlotSeparator, 4, y - 1, W - 4, y - 1);
      s_vFill(pBitmap, kSlotSeparator, 4, y, W - 4, y);
    }
  }
}

}  // namespace

S32 T_INFO_nBoxWidth_Common(S32 nMinY, S32 nMaxY, const FOURCHARID* fcidSelection) {
  for (S32 i = 0; i < 5; ++i) {
    // Box i takes rows above nLower up to nUpper; box 0 spans 383 to 482. A query range that
    // overlaps it and has a drawable choice gives the column width plus 2.
    const S32 nLower = 382 - T_INFO_BOX_PITCH * i, nUpper = 482 - T_INFO_BOX_PITCH * i;
    if (!(nMaxY > nLower && nMinY <= nUpper)) continue;
    FOURCHARID choice = 0;
    if (!s_bSlotChoice(fcidSelection[i], &choice)) continue;
    DB_DATA_TYPE value{};
    DB_ATTRIBUTES attributes{};
    if (!H_DATABASE_bFetch(choice, &value, nullptr, &attributes)) continue;
    if (attributes.DataType == D_POINTER ||
        (attributes.DataType == D_FCID && H_DATABASE_bFetch(value.u32Val, nullptr, nullptr, nullptr))) {
      return T_INFO_COLUMN_WIDTH + 2;
    }
  }
  // 0 when no overlapping box has anything to draw.
  return 0;
}

S32 T_INFO_nBoxWidth_SonarView(S32 nMinY, S32 nMaxY) {
  return T_INFO_nBoxWidth_Common(
      nMinY, nMaxY, (T_INFO_bFCIDNonZero(DBID_INIP) ? fcidSelectionNavigation : fcidSelectionSonar).data());
}

S32 T_INFO_nBoxWidth_TrackChartView(S32 nMinY, S32 nMaxY) {
  return T_INFO_nBoxWidth_Common(
      nMinY, nMaxY,
      (T_INFO_bFCIDNonZero(DBID_INIP) ? fcidSelectionNavigation : fcidSelectionTrackChart).data());
}

void T_INFO_vDrawInfoLayer_Instrumentation_Common(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec,
                                                  const FOURCHARID* fcidSelection, S32 number_of_infoboxes) {
  const S32 s32View = s_s32View();
  const LAYER_ID eView = static_cast<LAYER_ID>(s32View);
  // At most the column's five boxes.
  const S32 nBoxes = std::clamp(number_of_infoboxes, S32{0}, S32{5});
  switch (s_eReadouts(s32View)) {
    case READOUTS::COLUMN:
      s_vDrawColumn(pBitmap, fcidSelection, nBoxes, s32View);
      break;
    case READOUTS::SONAR_OVERLAY:
      T_INFO_vDrawSonarDataBoxOverlay(pBitmap, eView);
      break;
    case READOUTS::CHART_OVERLAY:
      T_INFO_vDrawChartDataBoxOverlay(pBitmap, eView);
      break;
    case READOUTS::ICE_OVERLAY:
      T_INFO_vDrawIceDataBoxOverlay(pBitmap, eView);
      break;
    case READOUTS::NONE:
      break;
  }
  // The cursor is drawn in every readout mode, after the readouts.
  T_INFO_vDrawInfoLayer_ActiveCursor(pBitmap, psWindowSpec, POINT{-2, 0});
  if (T_INFO_bFCIDNonZero(DBID_INIP)) {
    const bool bColumn = s_eDataBoxOption.load() == DATA_BOXES_ON || s_bDiagnosticView(s32View);
    // The bar moves to the right of the column only while the column shows and the top navigation
    // box holds an existing choice.
    const S32 nX0 = bColumn && T_INFO_bFCIDIsValidSelection(DBID_SC54) ? T_INFO_COLUMN_WIDTH : 0;
    // A man-overboard in progress replaces the waypoint bar.
    if (T_NAV_bIsMOBInProgress()) {
      T_INFO_vDrawManOverboardBar(pBitmap, nX0);
    } else {
      POINT at{nX0, 0};
      T_INFO_vDrawInfoLayer_WaypointIndicatorBar(pBitmap, &at);
    }
  }
}

void T_INFO_vDrawInfoLayer_Instrumentation_SonarView(BITMAP* pBitmap,
                                                     WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  // The alpha is stored before any drawing. Without a window spec it is 0.
  s_u8Alpha.store(T_INFO_u8ConvertAlphaVector(psWindowSpec != nullptr ? psWindowSpec->u32User : 0));
  const S32 s32View = s_s32View();
  // Big-digit views draw only the big digits, with no cursor and no navigation bar.
  if (s32View == VIEW_MEGA_DIGIT || s32View == VIEW_MEGA_DIGIT_ICE) {
    s_vDrawBigDigits(pBitmap);
    return;
  }
  // The side-looking views keep their overlay over the picture; the column
  // comes to them only with "SIRO", which nothing sets.
  BOOLEAN bColumnOverSide = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SIRO, &bColumnOverSide, nullptr, nullptr);
  // These views get the overlay whatever "SDBO" holds, ice or sonar according to the mode.
  if (!bColumnOverSide && s_bIn(s32View, {24, 38, 39})) {
    T_INFO_vDrawInfoLayer_ActiveCursor(pBitmap, psWindowSpec, POINT{-2, 0});
    if (s_bIceMode()) {
      T_INFO_vDrawIceDataBoxOverlay(pBitmap, static_cast<LAYER_ID>(s32View));
    } else {
      T_INFO_vDrawSonarDataBoxOverlay(pBitmap, static_cast<LAYER_ID>(s32View));
    }
    return;
  }
  T_INFO_vDrawInfoLayer_Instrumentation_Common(
      pBitmap, psWindowSpec,
      (T_INFO_bFCIDNonZero(DBID_INIP) ? fcidSelectionNavigation : fcidSelectionSonar).data(), 5);
}

void T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView(BITMAP* pBitmap,
                                                          WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  // Same as the sonar layer, but with no big-digit or side-view handling.
  s_u8Alpha.store(T_INFO_u8ConvertAlphaVector(psWindowSpec != nullptr ? psWindowSpec->u32User : 0));
  T_INFO_vDrawInfoLayer_Instrumentation_Common(
      pBitmap, psWindowSpec,
      (T_INFO_bFCIDNonZero(DBID_INIP) ? fcidSelectionNavigation : fcidSelectionTrackChart).data(), 5);
}

void T_INFO_vDrawInfoLayer_Instrumentation_Bare(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec) {
  // Only the cursor is drawn, with no readouts or navigation bar.
  T_INFO_vDrawInfoLayer_ActiveCursor(pBitmap, psWindowSpec, POINT{-2, 0});
}

// --- test support ------------------------------------------------------------------------------

void T_INFO_vSetDataBoxOptionForTest(DATA_BOXES_OPTION eOption) { s_eDataBoxOption.store(eOption); }

// Writes without the lock, so the next tick flips it unless a hold is in place.
void T_INFO_vSetBlinkStateForTest(BOOLEAN bOn) { s_bBlinkStateOn.store(bOn); }
void T_INFO_vHoldBlinkStateForTest(BOOLEAN bOn) {
  const std::lock_guard<std::mutex> guard(s_blinkGuard);
  // Under the lock the phase is marked held and set together, so the tick in T_INFO_vMain leaves
  // it alone.
  s_nBlinkHeld = bOn ? 1 : 0;
  s_bBlinkStateOn.store(bOn);
}
void T_INFO_vReleaseBlinkStateForTest() {
  const std::lock_guard<std::mutex> guard(s_blinkGuard);
  // The timer's flipping resumes from the held phase.
  s_nBlinkHeld = -1;
}
void T_INFO_vSetChirpLabelForTest(BOOLEAN bOn) { s_bChirpLabelOn.store(bOn); }

void T_INFO_vResetRequestsForTest() {
  const std::lock_guard<std::mutex> guard(s_requestGuard);
  // Clears only the count. Older entries beyond it are never read and are overwritten by new
  // requests.
  s_nRequests = 0;
}

U32 T_INFO_u32ChoiceCountForTest(BOOLEAN bNavigation) { return bNavigation ? s_nMergedChoices : s_nBChoices; }
const LANGUAGE_TEXT* T_INFO_pChoicesForTest(BOOLEAN bNavigation) {
  return bNavigation ? aBoxBplusQChoicesTemp.data() : aBoxBChoices.data();
}
const U32* T_INFO_pValuesForTest(BOOLEAN bNavigation) {
  return bNavigation ? aBoxBplusQValuesTemp.data() : aBoxBValues.data();
}
// Builds without taking RES_MENU.
void T_INFO_vBuildChoiceListsForTest(U32 nLang) { s_vBuildLists(nLang); }
