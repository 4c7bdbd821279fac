// The start-up task: the order in which the first group of tasks comes up,
// the unit's identity and first menus, the choice of the system state, the
// start-up menu's keys, the release of the whole system and the housekeeping
// after it. The screens are in t_startup_screens.cpp.
#include "startup/t_startup.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/error.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/h_nvram.h"
#include "kernel/h_tick.h"
#include "core/model.h"
#include "core/t_nvram.h"
#include "startup/t_startup_state.h"
#include "core/version.h"
#include "graphics/g_fonts.h"
#include "graphics/g_truetype.h"
#include "graphics/icon_data.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_timer.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "kernel/message.h"
#include "lang/lang.h"
#include "platform/u_reset.h"
#include "sonar/s_detect.h"
#include "ui/layer_id.h"
#include "ui/t_keyboard.h"
#include "ui/t_menu.h"
#include "ui/t_messagebox.h"
#include "ui/t_view.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

// Set to TRUE by T_STARTUP_vMain once s_vInit has returned and before the message loop starts.
// Being std::atomic, it can be read from other threads without a lock.
std::atomic<BOOLEAN> bStartupTaskInitialized{FALSE};

// The hidden key sequence of the system-status state. s_vSuperUserStep compares each cursor press
// with the element at s_nSuperUserStep, and that index goes back to 0 after a wrong press or after
// the last element.
const S32 T_STARTUP_aSuperUserSequence[T_STARTUP_SUPER_USER_STEPS] = {
    CURSOR_NORTH, CURSOR_NORTH, CURSOR_SOUTH, CURSOR_SOUTH, CURSOR_WEST, CURSOR_EAST};

// The state shared with the screens and the T_STARTUP_ getters. This task writes it, and every
// member is read or written through load, store or exchange.
T_STARTUP_SHARED g_startup;

namespace {

// The housekeeping timer uses this as both its first delay and its period. s_vHousekeeping
// subtracts the same amount from the warning countdown on each tick, so the two must stay equal.
constexpr U32 kHousekeepingMs = 2000;   // the 2 s tick
// Together with the 100 ms sleep in the loop, this allows about 50 × 100 ms = 5 s for the NVRAM
// task to publish "TNVR" before start-up is fatal.
constexpr int kNvramTries = 50;         // waits for "TNVR", 100 ms apart
// s_vStartTask uses this level only for the brief window around L_TASK_Start, then restores the
// task's saved level.
constexpr PRIORITY kStartPriority = 2;  // a task runs at this level while it starts
constexpr PRIORITY kReleasedPriority = 100;
constexpr U32 kStartupKeys = 0xFBFE;       // MENU, VIEW, EXIT and the cursor pad
// At one tick every 2000 ms, 300 ticks are 600 000 ms, which is 600 s. This matches
// kAgeStepSeconds, so the operating time grows by as much as really passed.
constexpr U32 kAgeTicks = 300;             // 2 s ticks between operating-time steps
constexpr U32 kAgeStepSeconds = 600;       // one step of "SAGE"
// Given as the stale time of "SAGE" when step 12 reads it or sets its default. 18000 s is thirty
// 600 s steps.
constexpr U32 kAgeTimeOutSeconds = 18000;  // "SAGE" goes stale without steps
// The first tick after release takes 2000 − 2000 = 0, which removes the warning. A value of 0, as
// set whenever detection settles the state, gives −2000 on the next tick, which also removes it
// once and then stops.
constexpr S32 kWarningInitialMs = 2000;
// In burn-in each tick resets the countdown to 4000 and then subtracts 2000, leaving 2000. It
// never reaches 0, so the warning stays for as long as burn-in lasts.
constexpr S32 kWarningBurnInMs = 4000;
// The "SSTS" value that detection and the release treat as the ice transducer.
constexpr U32 kIceTransducer = 27;
// Matches the default that s_sMyItems gives "SENU". A serial never written, or one that cannot be
// fetched (the variable starts at this value), makes the unit count as fresh.
constexpr U32 kFreshSerial = 0xFFFFFFFFu;
constexpr U32 kSmsuConfirmMs = 500;
// Equal to the size of s_aMenuStates. The cursor handling keeps s32MenuLine within 0 to kMenuLines
// − 1, so the line can always index that table.
constexpr S32 kMenuLines = 3;

// The unit's identity entries and their defaults, written to the store's
// header the moment they are made.
struct MY_ITEM {
  // The entry that step 8 looks for and makes if it is missing.
  FOURCHARID item;
  // Used only when the entry does not exist yet. An "SMDL" that exists but holds 0 is also
  // replaced, with MODEL_DEFAULT.
  U32 defaultValue;
};
// Step 8 walks these rows in order. Each one that is absent gets its default and an immediate
// header write through the NVRAM task.
constexpr MY_ITEM s_sMyItems[] = {
    {DBID_SMDL, MODEL_DEFAULT}, {DBID_CREV, 0},           {DBID_SEDB, 0xFFFFFFFFu},
    {DBID_SEDU, 0xFFFFFFFFu},   {DBID_SEIB, 0xFFFFFFFFu}, {DBID_SEIU, 0xFFFFFFFFu},
    {DBID_SENB, 0xFFFFFFFFu},   {DBID_SENU, 0xFFFFFFFFu}, {DBID_SETB, 0xFFFFFFFFu},
};

// The start-up menu's lines and the states they start.
constexpr SYSTEM_STATE s_aMenuStates[kMenuLines] = {STATE_NORMAL_RUN, STATE_SIMULATION, STATE_DIAGNOSTIC};

// The diagnostic views VIEW and EXIT step through.
constexpr LAYER_ID layerSequence[] = {DIAGNOSTIC_SELF_TEST, DIAGNOSTIC_ACCESSORY_CATALOG};

// Text and value tables are paired by index: the selector shows s_aOffOn[i] and stores
// s_aZeroOne[i]. Off is therefore stored as 0 and On as 1, and the same holds for Visible.
const LANGUAGE_TEXT s_aOffOn[] = {Off, On};
const LANGUAGE_TEXT s_aOffVisible[] = {Off, Visible};
const U32 s_aZeroOne[] = {0, 1};

// How long the notice of a rebuilt settings store stays.
constexpr U32 kStoreRebuiltNoticeSeconds = 10;

// The quick set-up's items.
const LANGUAGE_TEXT s_aWaterTypes[] = {Fresh, Salt_Shallow, Salt_Deep};
// Value order differs from text order. Fresh stores 0, Salt_Shallow stores 2 and Salt_Deep stores
// 1, so code reading "SSWA" must go by these values, not by menu position.
const U32 s_aWaterValues[] = {0, 2, 1};
// One row per unit, the unitless row included. These rows go to the variable-step slider together
// with StepLevels, whose rows cover the same four units.
const MENU_LIMITS DepthLimits[] = {
    {U_FEET, 1, 1500, 1}, {U_METRES, 0, 500, 1}, {U_FATHOMS, 0, 250, 1}, {U_NONE, 1, 10, 1}};
const MENU_STEP_LEVELS StepLevels[] = {
    {U_FEET, 50, 150}, {U_METRES, 15, 45}, {U_FATHOMS, 10, 25}, {U_NONE, 15, 45}};
// A single choice, stored in "LSTS" as 1.
const LANGUAGE_TEXT s_aTransducers[] = {CV_83_200};
const U32 s_aTransducerValues[] = {1};

// The 35 time zones of ice models, in minutes from UTC.
const char* const s_aTimeZone_m1200[27] = {LANG_UNTRANSLATED("UTC-12:00")};
const char* const s_aTimeZone_m1100[27] = {LANG_UNTRANSLATED("UTC-11:00")};
const char* const s_aTimeZone_m1000[27] = {LANG_UNTRANSLATED("UTC-10:00")};
const char* const s_aTimeZone_m0930[27] = {LANG_UNTRANSLATED("UTC-09:30")};
const char* const s_aTimeZone_m0900[27] = {LANG_UNTRANSLATED("UTC-09:00")};
const char* const s_aTimeZone_m0800[27] = {LANG_UNTRANSLATED("UTC-08:00")};
const char* const s_aTimeZone_m0700[27] = {LANG_UNTRANSLATED("UTC-07:00")};
const char* const s_aTimeZone_m0600[27] = {LANG_UNTRANSLATED("UTC-06:00")};
const char* const s_aTimeZone_m0500[27] = {LANG_UNTRANSLATED("UTC-05:00")};
const char* const s_aTimeZone_m0400[27] = {LANG_UNTRANSLATED("UTC-04:00")};
const char* const s_aTimeZone_m0330[27] = {LANG_UNTRANSLATED("UTC-03:30")};
const char* const s_aTimeZone_m0300[27] = {LANG_UNTRANSLATED("UTC-03:00")};
const char* const s_aTimeZone_m0200[27] = {LANG_UNTRANSLATED("UTC-02:00")};
const char* const s_aTimeZone_m0100[27] = {LANG_UNTRANSLATED("UTC-01:00")};
const char* const s_aTimeZone_p0000[27] = {LANG_UNTRANSLATED("UTC")};
const char* const s_aTimeZone_p0100[27] = {LANG_UNTRANSLATED("UTC+01:00")};
const char* const s_aTimeZone_p0200[27] = {LANG_UNTRANSLATED("UTC+02:00")};
const char* const s_aTimeZone_p0300[27] = {LANG_UNTRANSLATED("UTC+03:00")};
const char* const s_aTimeZone_p0330[27] = {LANG_UNTRANSLATED("UTC+03:30")};
const char* const s_aTimeZone_p0400[27] = {LANG_UNTRANSLATED("UTC+04:00")};
const char* const s_aTimeZone_p0430[27] = {LANG_UNTRANSLATED("UTC+04:30")};
const char* const s_aTimeZone_p0500[27] = {LANG_UNTRANSLATED("UTC+05:00")};
const char* const s_aTimeZone_p0530[27] = {LANG_UNTRANSLATED("UTC+05:30")};
const char* const s_aTimeZone_p0545[27] = {LANG_UNTRANSLATED("UTC+05:45")};
const char* const s_aTimeZone_p0600[27] = {LANG_UNTRANSLATED("UTC+06:00")};
const char* const s_aTimeZone_p0630[27] = {LANG_UNTRANSLATED("UTC+06:30")};
const char* const s_aTimeZone_p0700[27] = {LANG_UNTRANSLATED("UTC+07:00")};
const char* const s_aTimeZone_p0800[27] = {LANG_UNTRANSLATED("UTC+08:00")};
const char* const s_aTimeZone_p0900[27] = {LANG_UNTRANSLATED("UTC+09:00")};
const char* const s_aTimeZone_p0930[27] = {LANG_UNTRANSLATED("UTC+09:30")};
const char* const s_aTimeZone_p1000[27] = {LANG_UNTRANSLATED("UTC+10:00")};
const char* const s_aTimeZone_p1100[27] = {LANG_UNTRANSLATED("UTC+11:00")};
const char* const s_aTimeZone_p1200[27] = {LANG_UNTRANSLATED("UTC+12:00")};
const char* const s_aTimeZone_p1300[27] = {LANG_UNTRANSLATED("UTC+13:00")};
const char* const s_aTimeZone_p1400[27] = {LANG_UNTRANSLATED("UTC+14:00")};
// Must stay in the same order as s_as32TimeZoneMinutes, because the selector pairs text and value
// by index. For example, index 14 is "UTC" with 0 and index 23 is "UTC+05:45" with 345.
const LANGUAGE_TEXT s_aTimeZones[] = {
    s_aTimeZone_m1200, s_aTimeZone_m1100, s_aTimeZone_m1000, s_aTimeZone_m0930, s_aTimeZone_m0900,
    s_aTimeZone_m0800, s_aTimeZone_m0700, s_aTimeZone_m0600, s_aTimeZone_m0500, s_aTimeZone_m0400,
    s_aTimeZone_m0330, s_aTimeZone_m0300, s_aTimeZone_m0200, s_aTimeZone_m0100, s_aTimeZone_p0000,
    s_aTimeZone_p0100, s_aTimeZone_p0200, s_aTimeZone_p0300, s_aTimeZone_p0330, s_aTimeZone_p0400,
    s_aTimeZone_p0430, s_aTimeZone_p0500, s_aTimeZone_p0530, s_aTimeZone_p0545, s_aTimeZone_p0600,
    s_aTimeZone_p0630, s_aTimeZone_p0700, s_aTimeZone_p0800, s_aTimeZone_p0900, s_aTimeZone_p0930,
    s_aTimeZone_p1000, s_aTimeZone_p1100, s_aTimeZone_p1200, s_aTimeZone_p1300, s_aTimeZone_p1400};
// West of UTC is negative. Half- and three-quarter-hour zones are whole minutes, such as −570 for
// UTC−09:30.
constexpr S32 s_as32TimeZoneMinutes[] = {
    -720, -660, -600, -570, -540, -480, -420, -360, -300, -240, -210, -180, -120, -60, 0,   60,  120, 180,
    210,  240,  270,  300,  330,  345,  360,  390,  420,  480,  540,  570,  600,  660, 720, 780, 840};
// The selector stores each choice's value as the entry's 32-bit word.
constexpr auto s_aTimeZoneMinutes = [] {
  // Built at compile time. A negative minute count becomes its two's-complement U32, so −720 is
  // stored as 4294966576 and must be cast back to S32 to read as −720.
  std::array<U32, std::size(s_as32TimeZoneMinutes)> a{};
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<U32>(s_as32TimeZoneMinutes[i]);
  return a;
}();
// Guards the count of 35 that the time-zone selector is registered with.
static_assert(std::size(s_aTimeZones) == 35 && std::size(s_aTimeZoneMinutes) == 35);

// --- state of the task's own thread -------------------------------------------
CLKBLK* s_pTimer = nullptr;  // start-up timer (76), then the 2 s tick (68)
// Set in step 2 of s_vStartSystem when an ice transducer is found in normal run.
bool s_bIceTranducerConnected = false;
// Set at step 12, before step 18 can register the quick set-up. Both registration and
// T_STARTUP_vRemoveQuickConfigMenu test it, so the time-zone and daylight-saving items are removed
// only where they were added.
bool s_bIceModel = false;
bool s_bDiagnosticMode = false;   // the system-status state was started
// s_vShutdown writes this back to "SVST", so the TRUE that the system-status state forces does not
// outlast a shutdown.
BOOLEAN s_bInitialState = FALSE;  // "SVST" before it
// Once set, s_vHandleMessage drops every message, and the main loop re-arms the timer semaphores
// without acting on them.
bool s_bShutDown = false;         // only disposing of messages
// Milliseconds left before the transducer warning is removed. A negative value means no countdown
// is running.
S32 s_s32TransducerConnectedTimer = kWarningInitialMs;
// Counts housekeeping ticks down from kAgeTicks. It moves only while "SAGE" can be fetched.
U32 u32AgeCountdown = kAgeTicks;
// Starts at 0, the self-test view that the release writes, so the first VIEW press goes to the
// accessory catalogue.
U32 numSequence = 0;                         // index into layerSequence
size_t s_nSuperUserStep = 0;                 // presses of the hidden sequence so far
// The NVRAM task writes into this through the pointer in the read request. Static storage keeps it
// alive after s_vReadOwnerText returns.
PERSONALIZATION_DATA_BLOCK s_personalBlock;  // the NVRAM task fills it

// A fatal error ends the process after its log entry.
[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  // The log entry records this file and the caller's line. The reset follows it.
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

// The fetched value is discarded; only whether the fetch succeeds counts.
bool s_bExists(FOURCHARID id) {
  DB_DATA_TYPE v{};
  return H_DATABASE_bFetch(id, &v, nullptr, nullptr) == TRUE;
}

// Asks for neither the valid flag nor the attributes, so an entry that exists but is marked
// invalid still reads as present.
bool s_bFetchU32(FOURCHARID id, U32* pu32Value) {
  return H_DATABASE_bFetchU32(id, pu32Value, nullptr, nullptr) == TRUE;
}

// The entry exists and holds FALSE (its low byte is 0).
bool s_bSetFalse(FOURCHARID id) {
  U32 u32Value = 0;
  return s_bFetchU32(id, &u32Value) && (u32Value & 0xFF) == 0;
}

// The entry exists and holds TRUE.
bool s_bSetTrue(FOURCHARID id) {
  U32 u32Value = 0;
  // A missing entry makes both this and s_bSetFalse return false, so the two are not opposites.
  // With "SDEN" absent, for example, neither the demonstration branch nor the forced-connected
  // branch is taken.
  return s_bFetchU32(id, &u32Value) && (u32Value & 0xFF) != 0;
}

// task_disabled is indexed from 0 while task numbers start at 1, hence task − 1.
bool s_bDisabled(TASK task) { return task_disabled[task - 1] == TRUE; }

// Starts a task briefly at the start-up level so that its own set-up runs
// ahead of this task's, then puts it back at its own level.
void s_vStartTask(TASK task) {
  if (s_bDisabled(task)) return;
  log_me("[%d]%s: start %d %s", __LINE__, "T_STARTUP_vMain", static_cast<int>(task), str_tasks[task]);
  // Read before the change so that the task goes back to exactly the level it had.
  const PRIORITY saved = L_TASK_GetPriority(task);
  L_TASK_SetPriority(task, kStartPriority);
  L_TASK_Start(task);
  // Sleeping lets the just-started task run at the start-up level before its own level is
  // restored.
  L_CLOCK_vSleepMicros(100);
  L_TASK_SetPriority(task, saved);
}

// Waits until the task has published its mailbox. A task switched off on the
// command line never does; it is not waited for.
void s_vWaitForMailbox(TASK task, FOURCHARID id) {
  if (s_bDisabled(task)) return;
  while (!s_bExists(id)) L_CLOCK_vSleepMicros(100);
}

// Asks the NVRAM task to store one entry now (or, for a header entry, to
// follow it). Nothing goes while the NVRAM task has published no mailbox.
template <typename MSG>
void s_vAskNvram(CMD_ID cmd, FOURCHARID id) {
  // No message is built unless "TNVR" exists, is valid and is non-zero, so requests made while the
  // NVRAM task is switched off vanish silently.
  U32 u32Mbox = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(DBID_TNVR, &u32Mbox, &bValid, nullptr) || !bValid || u32Mbox == 0) return;
  // Zero-filled so that every field left unset is 0. This code frees the message only when the
  // send fails; after a successful send it does not touch it again.
  auto* pMsg = static_cast<MSG*>(H_MEMORY_pvMalloc(sizeof(MSG)));
  std::memset(static_cast<void*>(pMsg), 0, sizeof(MSG));
  pMsg->Header.Cmd = cmd;
  pMsg->id = id;
  if (L_MBOX_Send(static_cast<MBOX>(u32Mbox), &pMsg->Header.msghdr, NORMAL_PRIORITY, 0) != lsSUCCESS) {
    H_MEMORY_vFree(pMsg);
  }
}
// Used for the language entries, which have to reach the store at once.
void s_vSaveNow(FOURCHARID id) { s_vAskNvram<MSG_NVRAM_WRITE_TO_NVR>(CMD_ID_WRITE_TO_NVR, id); }
// Used by step 8 for the identity entries it makes or changes.
void s_vWriteToHeader(FOURCHARID id) { s_vAskNvram<MSG_NVRAM_WRITE_TO_HEADER>(CMD_ID_WRITE_TO_HEADER, id); }

void s_vRegisterStartupKeys(KEY_STATE state, KEY_USAGE usage) {
  // The same key mask is used at both uses. Only the state and usage change: KEY_DOWN at step 10,
  // KEY_CHANGE for the system-status state. The key handlers still act only on presses.
  U_KEYBOARD_bRegisterKeys(M_STARTUP, kStartupKeys, state, FALSE, FALSE, CURSOR_4, usage);
}

void s_vRemoveWarning() {
  U_VIEW_bUnRegisterLayer(TRANSDUCER_NOT_DETECTED_LAYER);
  H_DATABASE_bUpdateValueU32(DBID_HACH, 0, P_NORMAL);
}

// --- the quick set-up ------------------------------------------------------------

void s_vRegisterQuickConfigMenu() {
  // Gives "SSMD" depth attributes and makes it never stale before the slider is attached to it.
  H_DATABASE_bUpdateEverythingFloat(DBID_SSMD, 0.0f, P_DEFAULT_SETTING, D_DEPTH, nullptr, DB_NEVER_STALE);
  U32 u32Set = 0;
  // An "SLNS" of 1 picks the Asian list. Any other value, including a missing entry read as 0,
  // picks the full list, the same choice step 14 makes.
  s_bFetchU32(DBID_SLNS, &u32Set);
  if (u32Set == 1) {
    U_MENU_bRegisterQuickSelectorMenu(Language, MENU_SET_LANGUAGE, DBID_SLNG, LANGUAGE_LIST_ASIAN_COUNT,
                                      s_pLanguageListAsian, s_pLanguageNumsAsian, M_BASIC);
  } else {
    U_MENU_bRegisterQuickSelectorMenu(Language, MENU_SET_LANGUAGE, DBID_SLNG, LANGUAGE_LIST_ALL_COUNT,
                                      s_pLanguageListAll, s_pLanguageNumsAll, M_BASIC);
  }
  // 0 is Fresh's value in s_aWaterValues, so a unit with no choice yet shows Fresh.
  H_DATABASE_bUpdateEverythingU32(DBID_SSWA, 0, P_GATEWAY_ATTACHED_GPS, D_UNKNOWN, Water_Type,
                                  DB_NEVER_STALE);
  U_MENU_bRegisterQuickSelectorMenu(Water_Type, MENU_WATER_TYPE, DBID_SSWA, 3, s_aWaterTypes, s_aWaterValues,
                                    M_BASIC);
  U_MENU_bRegisterQuickVarStepSliderMenu(Max_Depth, MENU_MAX_DEPTH_TO_PING, DBID_SSMD, DepthLimits,
                                         StepLevels, Auto, nullptr, nullptr, M_BASIC);
  U_MENU_bRegisterQuickSelectorMenu(Connected_Transducer, MENU_TRANSDUCER_SELECT, DBID_LSTS, 1,
                                    s_aTransducers, s_aTransducerValues, M_BASIC);
  // Only ice models get the time-zone and daylight-saving items.
  if (s_bIceModel) {
    U_MENU_bRegisterQuickSelectorMenu(Local_Time_Zone, MENU_TIME_ZONE, DBID_SLTZ, 35, s_aTimeZones,
                                      s_aTimeZoneMinutes.data(), M_BASIC);
    U_MENU_bRegisterQuickSelectorMenu(Daylight_Saving_Time, MENU_DST, DBID_SDST, 2, s_aOffOn, s_aZeroOne,
                                      M_BASIC);
  }
  log_me("[%d]%s: quick set-up registered", __LINE__, __func__);
}

// --- language --------------------------------------------------------------------

bool s_bInAllLanguagesList(U32 u32Language) {
  // Linear search of the full list's language numbers.
  for (unsigned n : s_pLanguageNumsAll) {
    if (n == u32Language) return true;
  }
  return false;
}

void s_vSettleLanguage() {
  U32 u32Set = 0;
  // A missing or out-of-range "SLNS" asks the store to save the entry and is treated as 0, the
  // full list, for the rest of this function.
  if (!s_bFetchU32(DBID_SLNS, &u32Set) || u32Set >= 2) {
    s_vSaveNow(DBID_SLNS);
    u32Set = 0;
  }
  U32 u32Language = 0;
  const bool bHave = s_bFetchU32(DBID_SLNG, &u32Language);
  // Domestic models also ask for "SLNS" to be saved.
  const bool bDomestic = MODEL_bDomesticModel() == TRUE;
  if (bDomestic) s_vSaveNow(DBID_SLNS);
  const U32 u32Settled =
      T_STARTUP_u32SettleLanguage(bHave ? TRUE : FALSE, u32Language, u32Set, bDomestic ? TRUE : FALSE);
  // Writes and saves only when something changes. For example, a domestic model whose "SLNG" holds
  // Japanese settles to English, and that value is then written and saved.
  if (!bHave || u32Settled != u32Language) {
    H_DATABASE_bUpdateValueU32(DBID_SLNG, u32Settled, P_NORMAL);
    s_vSaveNow(DBID_SLNG);
  }
  log_me("[%d]%s: language %u (set %u)", __LINE__, __func__, static_cast<unsigned>(u32Settled),
         static_cast<unsigned>(u32Set));
}

// --- detection -------------------------------------------------------------------

SYSTEM_STATE s_eDetectAndChooseState() {
  U32 u32Transducer = 0;
  // The ice transducer is taken from the stored "SSTS", not from detection.
  const bool bHaveTransducer = s_bFetchU32(DBID_SSTS, &u32Transducer);
  const bool bIce = bHaveTransducer && u32Transducer == kIceTransducer;
  SYSTEM_STATE eState = STATE_NORMAL_RUN;
  if (bIce) {
    s_s32TransducerConnectedTimer = 0;
    // For the ice transducer, the demonstration switch decides between pre-point-of-sale and
    // normal run, and the warning countdown is cleared.
    eState = s_bSetTrue(DBID_SDEN) ? STATE_PRE_POINT_OF_SALE : STATE_NORMAL_RUN;
  }
  bool bConnected = S_DETECT_bTransducerConnected() == TRUE;
  // With the demonstration switch off, detection is overridden and the transducer counts as
  // connected.
  if (s_bSetFalse(DBID_SDEN)) bConnected = true;
  H_DATABASE_bUpdateValueU32(DBID_ITXD, bConnected ? TRUE : FALSE, P_NORMAL);
  // "ITXD" and the shared flag carry this answer, not the fresh-unit override below. s_vOpenMenu
  // reads the flag to pick the start-up menu's first line.
  g_startup.bTransducerConnected.store(bConnected ? TRUE : FALSE);
  // If either the sonar or the demonstration switch is off, the state is normal run. This applies
  // even to the ice transducer.
  if (s_bSetFalse(DBID_SSEN) || s_bSetFalse(DBID_SDEN)) {
    s_s32TransducerConnectedTimer = 0;
    return STATE_NORMAL_RUN;
  }
  if (bIce) return eState;
  U32 u32Serial = kFreshSerial;
  s_bFetchU32(DBID_SENU, &u32Serial);
  const bool bFresh = u32Serial == kFreshSerial;
  // A unit fresh from production goes to burn-in whatever was found; the
  // detection's answer still picks the start-up menu's first line.
  if (bFresh) bConnected = false;
  if (bConnected) {
    s_s32TransducerConnectedTimer = 0;
    return STATE_NORMAL_RUN;
  }
  // From here no transducer is treated as connected. The warning layer stays until the countdown,
  // or the start-up menu, removes it.
  U_VIEW_bRegisterLayer(T_STARTUP_vDrawTransducerNotDetected, TRANSDUCER_NOT_DETECTED_LAYER, USED_BY_ALL, 0,
                        0, FALSE, nullptr, nullptr, nullptr);
  if (bFresh) {
    // Burn-in marks "ITXD" as 1 even with no transducer, and records its start time in the shared
    // state.
    H_DATABASE_bUpdateValueU32(DBID_ITXD, 1, P_NORMAL);
    g_startup.u32BurnInStartMs.store(H_TICK_u32ReadFreeRunningTimerInMilliSeconds());
    g_startup.bBurnInStarted.store(true);
    return STATE_BURN_IN;
  }
  // Point of sale clears "SICE" except on ice models. The countdown of 0 removes the warning on
  // the first tick after release.
  if (!s_bIceModel) H_DATABASE_bUpdateValueU32(DBID_SICE, FALSE, P_NORMAL);
  s_s32TransducerConnectedTimer = 0;
  return STATE_POINT_OF_SALE;
}

// --- initialisation ---------------------------------------------------------------

void s_vReadOwnerText() {
  // Cleared first so that every early return leaves an all-zero block behind.
  std::memset(&s_personalBlock, 0, sizeof s_personalBlock);
  U32 u32Mbox = 0;
  if (!s_bFetchU32(DBID_TNVR, &u32Mbox)) {
    log_me("[%d]%s: owner's text: no NVRAM task", __LINE__, __func__);
    return;
  }
  // The request lives on this stack. That works because the function waits on SEMA_PERSONAL_DATA
  // for the NVRAM task's answer before reading bSuccess or the block.
  MSG_READ_PERSONALIZED msg;
  std::memset(static_cast<void*>(&msg), 0, sizeof msg);
  msg.Header.Cmd = CMD_ID_READ_PERSONALIZED;
  msg.pPersonData = &s_personalBlock;
  // Set pending before the send and waited on after it, so the answer's signal is the one the wait
  // receives.
  L_SEMA_SetPending(SEMA_PERSONAL_DATA);
  if (L_MBOX_Send(static_cast<MBOX>(u32Mbox), &msg.Header.msghdr, NORMAL_PRIORITY, SEMA_PERSONAL_DATA) !=
      lsSUCCESS) {
    log_me("[%d]%s: owner's text: request refused", __LINE__, __func__);
    return;
  }
  L_SEMA_Wait(SEMA_PERSONAL_DATA);
  if (!msg.bSuccess) {
    log_me("[%d]%s: owner's text: none", __LINE__, __func__);
    return;
  }
  // Copies T_STARTUP_OWNER_BYTES of the block into a local buffer, which is then handed to the
  // screens' owner-text store.
  U8 au8Text[T_STARTUP_OWNER_BYTES];
  std::memcpy(au8Text, s_personalBlock.data, sizeof au8Text);
  T_STARTUP_vSetOwnerText(au8Text, sizeof au8Text);
  // Makes the splash redraw with the owner's text.
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  log_me("[%d]%s: owner's text read, %u lines", __LINE__, __func__,
         static_cast<unsigned>(T_STARTUP_ownerSplit(au8Text, sizeof au8Text).u32Lines));
}

void s_vInit() {
  // 1: the task's mailbox and the first entries.
  if (H_DATABASE_bUpdateEverythingU32(DBID_TTAR, M_STARTUP, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Startup Task Mailbox");
  }
  // Until step 19 writes the detection result, the transducer counts as not connected and "ITXD"
  // holds 0xFFFFFFFF.
  g_startup.bTransducerConnected.store(FALSE);
  H_DATABASE_bUpdateEverythingU32(DBID_ITXD, 0xFFFFFFFFu, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  for (FOURCHARID id : {DBID_ECPM, DBID_ELPM, DBID_ENPM}) H_DATABASE_bUpdateValueU32(id, 0, P_NORMAL);
  // "SLNG" and "SLNS" are seeded at default-setting priority before the NVRAM task starts at step
  // 7.
  H_DATABASE_bUpdateValueU32(DBID_SLNG, 0, P_DEFAULT_SETTING);
  H_DATABASE_bUpdateValueU32(DBID_SLNS, 0, P_DEFAULT_SETTING);
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_STARTUP, P_NORMAL);
  // Registering for "CCST" brings this task's own writes back as notices. s_vNewData starts the
  // system when one arrives before the release.
  H_DATABASE_bRegisterForDataWithConditions(DBID_CCST, M_STARTUP, TRUE, FALSE, FALSE);
  log_me("[%d]%s: step 1: \"TTAR\" %d, \"CCST\" %d", __LINE__, __func__, M_STARTUP, STATE_STARTUP);

  // 2: text is drawn from the splash on.
  G_TRUETYPE_bInit();
  U_FONTS_vSelectFontSet(LANGUAGE_ENGLISH);
  log_me("[%d]%s: step 2: fonts ready", __LINE__, __func__);

  // 3: the release comes 8 s after this point unless a key moves it.
  s_pTimer = L_TIMER_Allocate();
  if (s_pTimer == nullptr) s_vFatal(__LINE__, "NO TIMER");
  L_SEMA_SetPending(SEMA_TIMER_STARTUP);
  L_TIMER_Start(s_pTimer, T_STARTUP_RELEASE_MS, 0, SEMA_TIMER_STARTUP);
  log_me("[%d]%s: step 3: release timer %u ms", __LINE__, __func__,
         static_cast<unsigned>(T_STARTUP_RELEASE_MS));

  // 4: the display, then the view task.
  s_vStartTask(DISPTASK);
  // The wait is skipped for a disabled display task, which would never signal the semaphore.
  if (!s_bDisabled(DISPTASK)) L_SEMA_Wait(SEMA_DISPINIT_COMPLETE);
  s_vStartTask(VIEWTASK);
  s_vWaitForMailbox(VIEWTASK, DBID_TVUE);
  log_me("[%d]%s: step 4: waited for semaphore %d and \"TVUE\"", __LINE__, __func__, SEMA_DISPINIT_COMPLETE);

  // 5: the splash.
  T_STARTUP_vRegisterSplashScreen();
  // The splash becomes the current view only after the view task's mailbox exists.
  T_VIEW_vWriteView(STARTUP_SPLASH_VIEW_PRIORITY, P_NORMAL);
  log_me("[%d]%s: step 5: splash registered, \"CVEW\" 1", __LINE__, __func__);

  // 6, 7: analogue inputs, view keys and the NVRAM task, which loads the store.
  s_vStartTask(ADCTASK);
  s_vStartTask(VIEWKEYTASK);
  s_vStartTask(NVRTASK);
  // A disabled NVRAM task is not waited for. Later requests to it then find no "TNVR" and send
  // nothing.
  if (!s_bDisabled(NVRTASK)) {
    int nTries = 0;
    for (;;) {
      U32 u32Mbox = 0;
      BOOLEAN bValid = FALSE;
      if (H_DATABASE_bFetchU32(DBID_TNVR, &u32Mbox, &bValid, nullptr) && bValid && u32Mbox != 0) break;
      if (++nTries >= kNvramTries) s_vFatal(__LINE__, "STARTUP: Where's tNVRAM");
      L_CLOCK_vSleepMicros(100000);
    }
  }
  log_me("[%d]%s: step 7: waited for \"TNVR\"", __LINE__, __func__);

  // 8: the unit's identity entries; a new one goes to the store's header.
  for (const MY_ITEM& row : s_sMyItems) {
    if (!s_bExists(row.item)) {
      DB_DATA_TYPE value{};
      value.u32Val = row.defaultValue;
      const DB_ATTRIBUTES attributes = {D_UNKNOWN, nullptr, DB_NEVER_STALE};
      H_DATABASE_vReadOrSetDefault(row.item, &value, P_NORMAL, &attributes);
      s_vWriteToHeader(row.item);
      // %.4s prints the four bytes of the identifier as characters.
      log_me("[%d]%s: step 8: made %.4s = 0x%X", __LINE__, __func__, reinterpret_cast<const char*>(&row.item),
             static_cast<unsigned>(row.defaultValue));
    } else if (row.item == DBID_SMDL) {
      U32 u32Model = 0;
      // An existing "SMDL" of 0 is replaced by the default and sent to the header as well.
      if (s_bFetchU32(DBID_SMDL, &u32Model) && u32Model == 0) {
        H_DATABASE_bUpdateValueU32(DBID_SMDL, MODEL_DEFAULT, P_NORMAL);
        s_vWriteToHeader(DBID_SMDL);
        log_me("[%d]%s: step 8: \"SMDL\" 0 became %u", __LINE__, __func__,
               static_cast<unsigned>(MODEL_DEFAULT));
      }
    }
  }

  // 9: the owner's text.
  s_vReadOwnerText();

  // 10: the keyboard task, then the start-up keys.
  s_vStartTask(KBDTASK);
  s_vWaitForMailbox(KBDTASK, DBID_TKBD);
  // Keys are registered only once the keyboard task's mailbox exists.
  s_vRegisterStartupKeys(KEY_DOWN, REGISTER_STARTUP);
  log_me("[%d]%s: step 10: waited for \"TKBD\", keys 0x%X registered", __LINE__, __func__, kStartupKeys);

  // 11: the model and the firmware version.
  U32 u32Model = 0;
  BOOLEAN bModelValid = FALSE;
  // Step 8 made "SMDL" if it was missing, so a failed or invalid fetch here is fatal.
  if (!H_DATABASE_bFetchU32(DBID_SMDL, &u32Model, &bModelValid, nullptr) || !bModelValid) {
    s_vFatal(__LINE__, "Registering for SMDL");
  }
  MODEL_bRegisterModel(u32Model);
  // Later changes to the model arrive in s_vNewData, which registers the new model and resets the
  // language.
  H_DATABASE_bRegisterForDataWithConditions(DBID_SMDL, M_STARTUP, TRUE, FALSE, FALSE);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  // The result is used only in the trace below.
  const BOOLEAN bVersionChanged = VERSION_bDetectVersionChange();
  log_me("[%d]%s: step 11: model %u, version %s", __LINE__, __func__, static_cast<unsigned>(u32Model),
         bVersionChanged ? "changed" : "unchanged");

  // 12: the operating time, the demonstration and the sonar.
  DB_DATA_TYPE age{};
  age.u32Val = 0;
  const DB_ATTRIBUTES ageAttributes = {D_TIME, Time_of_Operation, kAgeTimeOutSeconds};
  // "SAGE" starts at 0 s when absent, and "SAGS" copies it. Housekeeping then adds 600 s to both
  // each time its countdown runs out.
  H_DATABASE_vReadOrSetDefault(DBID_SAGE, &age, P_NORMAL, &ageAttributes);
  H_DATABASE_bUpdateValueU32(DBID_SAGS, age.u32Val, P_NORMAL);
  // Read after MODEL_bRegisterModel, so it reflects the model fetched above.
  s_bIceModel = MODEL_bIceModel() == TRUE;
  // Both switches default to TRUE when absent, so the tests at step 19 find entries present.
  if (!s_bExists(DBID_SDEN)) H_DATABASE_bUpdateValueU32(DBID_SDEN, TRUE, P_UNOWNED);
  if (!s_bExists(DBID_SSEN)) H_DATABASE_bUpdateValueU32(DBID_SSEN, TRUE, P_UNOWNED);
  log_me("[%d]%s: step 12: \"SAGE\" %u s%s", __LINE__, __func__, static_cast<unsigned>(age.u32Val),
         s_bIceModel ? ", ice model" : "");

  // 13: the menu task and the main menu's own tabs.
  s_vStartTask(MENUTASK);
  s_vWaitForMailbox(MENUTASK, DBID_TMNU);
  // Four tabs, two of them basic.
  U_MENU_bRegisterTab(Views, SELECT_VIEWS_TAB_PRIORITY, &ViewTab_icon, M_BASIC);
  U_MENU_bRegisterTab(Alarms, ALARM_TAB_PRIORITY, &Alarm_icon, M_ADVANCED);
  U_MENU_bRegisterTab(Setup, SETUP_TAB_PRIORITY, &Setup_icon, M_BASIC);
  U_MENU_bRegisterTab(Accessories, ACCESSORY_TAB_PRIORITY, &acc_icon, M_BASIC);
  log_me("[%d]%s: step 13: waited for \"TMNU\", four tabs registered", __LINE__, __func__);

  // 14: the language selector and the font set it needs.
  U32 u32Set = 0;
  s_bFetchU32(DBID_SLNS, &u32Set);
  if (u32Set == 1) {
    U_MENU_bRegisterMainSelectorMenu(Language, Setup, MENU_SET_LANGUAGE, DBID_SLNG, LANGUAGE_LIST_ASIAN_COUNT,
                                     s_pLanguageListAsian, s_pLanguageNumsAsian, M_BASIC);
  } else {
    U_MENU_bRegisterMainSelectorMenu(Language, Setup, MENU_SET_LANGUAGE, DBID_SLNG, LANGUAGE_LIST_ALL_COUNT,
                                     s_pLanguageListAll, s_pLanguageNumsAll, M_BASIC);
  }
  // Non-Unicode languages choose the TrueType set: language numbers 15 to 17 pick set 1. Any other
  // number, including a missing "SLNG" read as 0, picks set 0.
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    U32 u32Language = 0;
    s_bFetchU32(DBID_SLNG, &u32Language);
    G_TRUETYPE_vSelectFontSet(u32Language >= 15 && u32Language <= 17 ? 1 : 0);
  }
  log_me("[%d]%s: step 14: language selector (%s)", __LINE__, __func__, u32Set == 1 ? "Asian" : "all");

  // 15: the sonar switch and the system-status view.
  U_MENU_bRegisterMainSelectorMenu(Sonar, Setup, MENU_SONAR_ENABLED, DBID_SSEN, 2, s_aOffOn, s_aZeroOne,
                                   M_ADVANCED);
  DB_DATA_TYPE selfTest{};
  selfTest.u32Val = FALSE;
  const DB_ATTRIBUTES selfTestAttributes = {D_UNKNOWN, Self_Test_LC, DB_NEVER_STALE};
  // "SVST" defaults to FALSE. The system-status state forces it to TRUE and shutdown restores the
  // value it found.
  H_DATABASE_vReadOrSetDefault(DBID_SVST, &selfTest, P_NORMAL, &selfTestAttributes);
  U_VIEW_bRegisterLayer(T_STARTUP_vDrawSelfTestView, DIAGNOSTIC_SELF_TEST, USED_BY_NONE, 0, DBID_SVST, FALSE,
                        Playback, Simulation, Simulation);
  U_VIEW_bRegisterLayer(T_INFO_vDrawInfoLayer_Instrumentation_SonarView, INFO_SELF_TEST_LAYER,
                        DIAGNOSTIC_SELF_TEST, 0, 0, TRUE, nullptr, nullptr, nullptr);
  log_me("[%d]%s: step 15: sonar selector, layers 151 and 258", __LINE__, __func__);

  // 16: the language rules.
  s_vSettleLanguage();

  // 17: the readout option.
  U32 u32Option = DATA_BOXES_OVERLAY;
  s_bFetchU32(DBID_SDBO, &u32Option);
  g_startup.u32DataBoxOption.store(u32Option);
  H_DATABASE_bRegisterForDataWithConditions(DBID_SDBO, M_STARTUP, TRUE, FALSE, FALSE);
  log_me("[%d]%s: step 17: \"SDBO\" %u", __LINE__, __func__, static_cast<unsigned>(u32Option));

  // 18: a first start restores the factory defaults and offers the quick set-up.
  if (!s_bExists(DBID_SQCD)) {
    H_DATABASE_bUpdateValueU32(DBID_SQCD, FALSE, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_SSRD, TRUE, P_NORMAL);
    T_KEYBOARD_vRestoreFactoryDefaults();
    log_me("[%d]%s: step 18: first start, factory defaults restored", __LINE__, __func__);
  } else {
    log_me("[%d]%s: step 18: no reset", __LINE__, __func__);
  }
  // The quick set-up is only registered here; step 6 of the release opens it.
  if (s_bSetTrue(DBID_SRDF)) s_vRegisterQuickConfigMenu();

  // 19: the transducer and the state.
  g_startup.eState.store(s_eDetectAndChooseState());
  log_me("[%d]%s: step 19: transducer %s, state %d", __LINE__, __func__,
         g_startup.bTransducerConnected.load() ? "connected" : "not connected",
         static_cast<int>(g_startup.eState.load()));

  // 20: priorities back (no effect here) and a first picture.
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  log_me("[%d]%s: step 20: initialised", __LINE__, __func__);
}

// --- the release ------------------------------------------------------------------

void s_vStartSystem() {
  // 1
  if (g_startup.bSystemStarted.exchange(true)) return;
  // The timer must be idle before step 9 restarts it as the housekeeping tick.
  L_TIMER_Stop(s_pTimer);
  // 2: the ice transducer counts as connected in normal run.
  U32 u32Transducer = 0;
  if (!s_bIceTranducerConnected && s_bFetchU32(DBID_SSTS, &u32Transducer) &&
      u32Transducer == kIceTransducer && g_startup.eState.load() == STATE_NORMAL_RUN) {
    s_bIceTranducerConnected = true;
    g_startup.bTransducerConnected.store(TRUE);
    H_DATABASE_bUpdateValueU32(DBID_ITXD, 1, P_NORMAL);
  }
  // 3: the state chosen.
  const bool bFromMenu = g_startup.bInMenu.load();
  const SYSTEM_STATE eState =
      bFromMenu ? s_aMenuStates[g_startup.s32MenuLine.load()] : g_startup.eState.load();
  g_startup.eState.store(eState);
  // The trace names the state before the release is written, so whoever
  // acts on the release finds the line already there.
  log_me("[%d]%s: system state %d%s", __LINE__, __func__, static_cast<int>(eState),
         bFromMenu ? " (start-up menu)" : "");
  // This task receives the notice for its own write. Because bSystemStarted is already true,
  // s_vNewData only records the same state and does not start the system again.
  H_DATABASE_bUpdateEverythingU32(DBID_CCST, eState, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  // 4, 5: the system-status state keeps the keys of its views.
  if (eState == STATE_DIAGNOSTIC) {
    s_bDiagnosticMode = true;
    // The value found before forcing TRUE, which s_vShutdown writes back.
    s_bInitialState = s_bSetTrue(DBID_SVST) ? TRUE : FALSE;
    H_DATABASE_bUpdateValueU32(DBID_SVST, TRUE, P_NORMAL);
    U_KEYBOARD_bUnregisterKeys(M_STARTUP, KEY_ALL_BUT_POWER);
    // The start-up keys are given up and taken again under system-status usage, so that
    // s_vSystemStatusKey receives them.
    s_vRegisterStartupKeys(KEY_CHANGE, REGISTER_SYSTEM_STATUS);
    T_VIEW_vWriteView(DIAGNOSTIC_SELF_TEST, P_NORMAL);
    log_me("[%d]%s: step 5: system status, keys at %d, \"CVEW\" %d", __LINE__, __func__,
           REGISTER_SYSTEM_STATUS, DIAGNOSTIC_SELF_TEST);
  } else {
    U_KEYBOARD_bUnregisterKeys(M_STARTUP, KEY_ALL_BUT_POWER);
    log_me("[%d]%s: step 5: keys given up", __LINE__, __func__);
  }
  // 6: a first start offers the quick set-up.
  if (eState == STATE_NORMAL_RUN || eState == STATE_SIMULATION) {
    // Step 18 always creates "SQCD", so this restore runs only if the entry has gone by the time
    // of release.
    if (!s_bExists(DBID_SQCD)) {
      H_DATABASE_bUpdateValueU32(DBID_SSRD, TRUE, P_NORMAL);
      T_KEYBOARD_vRestoreFactoryDefaults();
      log_me("[%d]%s: step 6: factory defaults restored", __LINE__, __func__);
    }
    // "SQCD" is cleared before the menu opens. T_STARTUP_vRemoveQuickConfigMenu later sets it TRUE
    // and clears "SRDF".
    if (s_bSetTrue(DBID_SRDF)) {
      H_DATABASE_bUpdateValueU32(DBID_SQCD, FALSE, P_NORMAL);
      L_CLOCK_Sleep(T_STARTUP_QUICK_SETUP_DELAY_MS);
      T_STARTUP_vOpenQuickConfigMenu();
      log_me("[%d]%s: step 6: quick set-up opened", __LINE__, __func__);
    }
  }
  // 7: a restore left pending (a first start, a software update).
  if (s_bSetTrue(DBID_SSRD)) {
    T_KEYBOARD_vRestoreFactoryDefaults();
    H_DATABASE_bUpdateValueU32(DBID_SSRD, FALSE, P_NORMAL);
    log_me("[%d]%s: step 7: pending factory defaults restored", __LINE__, __func__);
  }
  // 8: the release.
  for (MBOX mbox : T_STARTUP_aRunMailboxes) {
    // Each mailbox gets its own zero-filled message. A message is freed here only when its send
    // fails.
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE)));
    std::memset(static_cast<void*>(pMsg), 0, sizeof(*pMsg));
    pMsg->Cmd = CMD_ID_RUN_SYSTEM;
    if (L_MBOX_Send(mbox, &pMsg->msghdr, NORMAL_PRIORITY, 0) != lsSUCCESS) H_MEMORY_vFree(pMsg);
  }
  log_me("[%d]%s: step 8: released %zu mailboxes", __LINE__, __func__, std::size(T_STARTUP_aRunMailboxes));
  // From here the tasks run and free what they take: a wait for memory ends.
  H_MEMORY_vSetWaitLimit(0);
  // A settings store rebuilt at this start lost the user's settings: the
  // user is told, once the message boxes are up.
  if (T_NVRAM_bStoreRebuilt()) {
    // Language numbers outside the text table fall back to index 0.
    const unsigned nLanguage = nCurrentLanguage();
    T_MESSAGEBOX_vSetupInfoMessage(
        Settings_Store_Rebuilt[nLanguage < static_cast<unsigned>(NUMBER_OF_LANGUAGES) ? nLanguage : 0],
        kStoreRebuiltNoticeSeconds);
    log_me("[%d]%s: step 8: the settings store was rebuilt, the user is told", __LINE__, __func__);
  }
  // 9: the housekeeping tick.
  L_SEMA_SetPending(SEMA_TIMER_DBPOLL);
  // Restarted as a repeating 2000 ms tick that signals SEMA_TIMER_DBPOLL. A failed start is fatal.
  if (L_TIMER_Start(s_pTimer, kHousekeepingMs, kHousekeepingMs, SEMA_TIMER_DBPOLL) == nullptr) {
    s_vFatal(__LINE__, "Timer Problems");
  }
  // 10: the start-up screens go.
  g_startup.bDisplayFullSplashScreen.store(false);
  // The menu flag is cleared so the key and draw paths no longer treat the menu as open.
  g_startup.bInMenu.store(false);
  U_VIEW_bUnRegisterLayer(STARTUP_SPLASH_VIEW_PRIORITY);
  U_VIEW_bUnRegisterLayer(STARTUP_MENU_VIEW_PRIORITY);
  // 11: the demonstration switch.
  if (eState == STATE_NORMAL_RUN || eState == STATE_SIMULATION) {
    // The demonstration switch is offered only in normal run and simulation.
    U_MENU_bRegisterMainSelectorMenu(Demonstration, Setup, MENU_DEMO_ENABLED, DBID_SDEN, 2, s_aOffVisible,
                                     s_aZeroOne, M_BASIC);
  }
  // 12
  L_TASK_SetPriority(STARTTASK, kReleasedPriority);
  log_me("[%d]%s: step 12: housekeeping every %u ms", __LINE__, __func__,
         static_cast<unsigned>(kHousekeepingMs));
  // Set last. T_STARTUP_bSystemStarted reads this flag, so it reports TRUE only after every step
  // above, whereas bSystemStarted changes at the first step.
  g_startup.bReleased.store(true);
}

// --- keys ---------------------------------------------------------------------------

void s_vClick() { L_SEMA_Signal(SEMA_KEYCLICK_GOOD); }
void s_vBadClick() { L_SEMA_Signal(SEMA_KEYCLICK_BAD); }

void s_vRestartMenuTimer() {
  // Stops the running timer and arms the semaphore before the one-shot idle timeout is restarted.
  // When the timeout fires, the main loop releases the system with the highlighted line.
  L_TIMER_Stop(s_pTimer);
  L_SEMA_SetPending(SEMA_TIMER_STARTUP);
  L_TIMER_Start(s_pTimer, T_STARTUP_MENU_IDLE_MS, 0, SEMA_TIMER_STARTUP);
}

void s_vOpenMenu() {
  s_vClick();
  // The first line is normal run when detection found a transducer, and simulation otherwise.
  g_startup.s32MenuLine.store(g_startup.bTransducerConnected.load() ? 0 : 1);
  s_vRemoveWarning();
  L_TIMER_Stop(s_pTimer);
  L_SEMA_SetPending(SEMA_TIMER_STARTUP);
  U32 u32View = 0;
  // Without the view task's mailbox, no layer is registered, but "CVEW" is still written below.
  if (s_bFetchU32(DBID_TVUE, &u32View) && u32View != 0) {
    auto* pMsg = static_cast<MSG_REGISTER_LAYER*>(H_MEMORY_pvMalloc(sizeof(MSG_REGISTER_LAYER)));
    std::memset(static_cast<void*>(pMsg), 0, sizeof(*pMsg));
    pMsg->header.Cmd = CMD_ID_REGISTER_LAYER;
    pMsg->layer = STARTUP_MENU_VIEW_PRIORITY;
    pMsg->where_used = USED_BY_NONE;
    pMsg->pDrawFunction = T_STARTUP_vDisplayStartupMenu;
    pMsg->fcidDisplayFlag = 0;
    pMsg->bDisplay = TRUE;
    pMsg->user = 0;
    pMsg->eLocation = SPLIT_FULL_WINDOW;
    pMsg->fcidSplitControl = 0;
    pMsg->bHorizontalSplit = FALSE;
    // The view task has the layer before "CVEW" names it.
    const ERC erc = L_MBOX_SendWait(static_cast<MBOX>(u32View), &pMsg->header.msghdr, NORMAL_PRIORITY,
                                    SEMA_TIMER_STARTUP);
    H_MEMORY_vFree(pMsg);
    (void)erc;
    L_SEMA_SetPending(SEMA_TIMER_STARTUP);
  }
  T_VIEW_vWriteView(STARTUP_MENU_VIEW_PRIORITY, P_NORMAL);
  g_startup.bInMenu.store(true);
  s_vRestartMenuTimer();
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  log_me("[%d]%s: start-up menu open on line %d", __LINE__, __func__,
         static_cast<int>(g_startup.s32MenuLine.load()));
}

void s_vStartupKey(const MSG_KEY_CHANGE* pKey) {
  // Only presses act; releases and repeats are ignored.
  if (pKey->state != KEY_DOWN) return;
  const bool bMenuOpen = g_startup.bInMenu.load();
  switch (pKey->key) {
    case KEY_EXIT: {
      s_vClick();
      // The same choice the release makes, so the wait fits the state that will start.
      const SYSTEM_STATE eState =
          bMenuOpen ? s_aMenuStates[g_startup.s32MenuLine.load()] : g_startup.eState.load();
      const U32 u32Now = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
      // Only states other than normal run wait for the free-running clock to reach
      // T_STARTUP_EXIT_CLOCK_MS. The wait is the shortfall, capped at T_STARTUP_EXIT_WAIT_MAX_MS.
      if (eState != STATE_NORMAL_RUN && u32Now < T_STARTUP_EXIT_CLOCK_MS) {
        U32 u32Wait = T_STARTUP_EXIT_CLOCK_MS - u32Now;
        if (u32Wait > T_STARTUP_EXIT_WAIT_MAX_MS) u32Wait = T_STARTUP_EXIT_WAIT_MAX_MS;
        // The clock read is logged too: the log's own time stamps start with
        // the process, the kernel's clock later, so only this reading tells
        // what the wait was measured against.
        log_me("[%d]%s: EXIT: %u ms to wait at %u ms", __LINE__, __func__, static_cast<unsigned>(u32Wait),
               static_cast<unsigned>(u32Now));
        L_CLOCK_Sleep(u32Wait);
      }
      s_vStartSystem();
      break;
    }
    case KEY_MENU:
      if (!bMenuOpen) {
        s_vOpenMenu();
      } else {
        // MENU with the menu already open only restarts the idle timeout.
        s_vBadClick();
        s_vRestartMenuTimer();
      }
      break;
    case KEY_CURSOR: {
      // Cursor keys do nothing before the menu opens, and they give no click either.
      if (!bMenuOpen) break;
      s_vRestartMenuTimer();
      const S32 s32Line = g_startup.s32MenuLine.load();
      // East selects the highlighted line and releases the system at once.
      if (pKey->cursor == CURSOR_EAST) {
        s_vClick();
        s_vStartSystem();
      } else if (pKey->cursor == CURSOR_SOUTH) {
        if (s32Line >= kMenuLines - 1) {
          s_vBadClick();
        } else {
          g_startup.s32MenuLine.store(s32Line + 1);
          s_vClick();
          L_SEMA_Signal(SEMA_VIEW_UPDATE);
        }
      } else if (pKey->cursor == CURSOR_NORTH) {
        if (s32Line <= 0) {
          s_vBadClick();
        } else {
          g_startup.s32MenuLine.store(s32Line - 1);
          s_vClick();
          L_SEMA_Signal(SEMA_VIEW_UPDATE);
        }
      } else {
        s_vBadClick();
      }
      break;
    }
    default:
      s_vBadClick();
      break;
  }
}

// One press of the hidden sequence; the whole sequence switches "SMSU".
void s_vSuperUserStep(CURSOR_POSITION cursor) {
  // A wrong press resets the count without counting itself as a new start. After north, north,
  // north, the third press fails, and only the next north counts as the first step.
  if (cursor != T_STARTUP_aSuperUserSequence[s_nSuperUserStep]) {
    s_nSuperUserStep = 0;
    s_vBadClick();
    return;
  }
  s_vClick();
  if (++s_nSuperUserStep < T_STARTUP_SUPER_USER_STEPS) return;
  s_nSuperUserStep = 0;
  // A missing "SMSU" counts as off, so completing the sequence turns it on.
  const BOOLEAN bOn = s_bSetTrue(DBID_SMSU) ? FALSE : TRUE;
  H_DATABASE_bUpdateValueU32(DBID_SMSU, bOn, P_NORMAL);
  // The new value is signalled to the NVRAM task. After a 500 ms pause, the large alarm semaphore
  // confirms on and the small one confirms off.
  L_SEMA_Signal(SEMA_NVRAM_UPDATE);
  L_CLOCK_Sleep(kSmsuConfirmMs);
  L_SEMA_Signal(bOn ? SEMA_FISH_ALARM_LARGE : SEMA_FISH_ALARM_SMALL);
  log_me("[%d]%s: super user %s", __LINE__, __func__, bOn ? "on" : "off");
}

// Every view this task shows is written as one of the view task's writes:
// a press while a refresh is choosing the next view is written after that
// choice instead of being overwritten by it.
void s_vSystemStatusKey(const MSG_KEY_CHANGE* pKey) {
  if (pKey->state != KEY_DOWN) return;  // only presses act
  constexpr U32 kViews = static_cast<U32>(std::size(layerSequence));
  switch (pKey->key) {
    case KEY_VIEW:
      // VIEW steps forward through layerSequence, wrapping from the last view to the first.
      numSequence = (numSequence + 1) % kViews;
      T_VIEW_vWriteView(layerSequence[numSequence], P_NORMAL);
      s_vClick();
      break;
    case KEY_EXIT:
      // Adding kViews before subtracting keeps the unsigned index from wrapping. With two views, 0
      // becomes (0 + 2 − 1) % 2 = 1.
      numSequence = (numSequence + kViews - 1) % kViews;
      T_VIEW_vWriteView(layerSequence[numSequence], P_NORMAL);
      s_vClick();
      break;
    case KEY_MENU:
      s_vClick();
      break;
    case KEY_CURSOR:
      s_vSuperUserStep(pKey->cursor);
      break;
    default:
      s_vBadClick();
      break;
  }
}

// --- notices, shutdown, housekeeping ----------------------------------------------

void s_vNewData(const MESSAGE_NEW_DATA* pNew) {
  // Notices marked invalid are ignored.
  if (!pNew->bValid) return;
  if (pNew->FourCharId == DBID_CCST) {
    // Any "CCST" notice closes the start-up menu flag. A release it triggers then takes the
    // written state rather than a menu line.
    g_startup.bInMenu.store(false);
    const auto eState = static_cast<SYSTEM_STATE>(pNew->dbValue.u32Val);
    g_startup.eState.store(eState);
    // The inline test removes the transducer warning at once.
    if (eState == STATE_INLINE_TEST) {
      U_VIEW_bUnRegisterLayer(TRANSDUCER_NOT_DETECTED_LAYER);
      L_SEMA_Signal(SEMA_VIEW_UPDATE);
    }
    if (!g_startup.bSystemStarted.load()) {
      log_me("[%d]%s: \"CCST\" %d written before the release", __LINE__, __func__, static_cast<int>(eState));
      s_vStartSystem();
    }
  } else if (pNew->FourCharId == DBID_SMDL) {
    MODEL_bRegisterModel(pNew->dbValue.u32Val);
    U32 u32Set = 0;
    s_bFetchU32(DBID_SLNS, &u32Set);
    // A model change resets the language to English, in its Unicode form when "SLNS" is 1, and
    // saves it at once.
    H_DATABASE_bUpdateValueU32(DBID_SLNG, u32Set == 1 ? LANGUAGE_ENGLISH_UNICODE : LANGUAGE_ENGLISH,
                               P_NORMAL);
    s_vSaveNow(DBID_SLNG);
    log_me("[%d]%s: model %u, language reset", __LINE__, __func__,
           static_cast<unsigned>(pNew->dbValue.u32Val));
  } else if (pNew->FourCharId == DBID_SDBO) {
    g_startup.u32DataBoxOption.store(pNew->dbValue.u32Val);
  }
}

void s_vShutdown() {
  // The timer is released so that neither timer semaphore fires again.
  if (s_pTimer != nullptr) {
    L_TIMER_Stop(s_pTimer);
    L_TIMER_Release(s_pTimer);
    s_pTimer = nullptr;
  }
  U_VIEW_bUnRegisterLayer(TRANSDUCER_NOT_DETECTED_LAYER);
  U_VIEW_bUnRegisterLayer(STARTUP_SPLASH_VIEW_PRIORITY);
  U_VIEW_bUnRegisterLayer(STARTUP_MENU_VIEW_PRIORITY);
  g_startup.bDisplayFullSplashScreen.store(false);
  // Only a unit that entered the system-status state restores "SVST".
  if (s_bDiagnosticMode) H_DATABASE_bUpdateValueU32(DBID_SVST, s_bInitialState, P_NORMAL);
  s_bShutDown = true;
  log_me("[%d]%s: shut down", __LINE__, __func__);
}

void s_vHandleMessage(GENERIC_MESSAGE* pMsg) {
  // After shutdown every message is dropped. The main loop still disposes of each one.
  if (s_bShutDown) return;
  switch (pMsg->Cmd) {
    case CMD_ID_SHUTDOWN:
      s_vShutdown();
      break;
    case CMD_ID_NEW_DATA:
      s_vNewData(reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg));
      break;
    case CMD_ID_KEY_CHANGE: {
      const auto* pKey = reinterpret_cast<const MSG_KEY_CHANGE*>(pMsg);
      // Keys go to the system-status handler after release in that state, and to the start-up
      // handler before release. After release in any other state, they are dropped.
      if (g_startup.bSystemStarted.load() && g_startup.eState.load() == STATE_DIAGNOSTIC) {
        s_vSystemStatusKey(pKey);
      } else if (!g_startup.bSystemStarted.load()) {
        s_vStartupKey(pKey);
      }
      break;
    }
    default:
      break;
  }
}

void s_vHousekeeping() {
  // Runs on every 2000 ms tick.
  H_DATABASE_vSendAllInvalidData();
  U32 u32Age = 0;
  if (s_bFetchU32(DBID_SAGE, &u32Age)) {
    // The countdown advances only while "SAGE" exists. After 300 ticks, both "SAGE" and "SAGS"
    // become the fetched value plus 600.
    if (--u32AgeCountdown == 0) {
      u32AgeCountdown = kAgeTicks;
      H_DATABASE_bUpdateValueU32(DBID_SAGE, u32Age + kAgeStepSeconds, P_NORMAL);
      H_DATABASE_bUpdateValueU32(DBID_SAGS, u32Age + kAgeStepSeconds, P_NORMAL);
    }
  }
  // The warning countdown runs only while no transducer counts as connected.
  if (!g_startup.bTransducerConnected.load()) {
    if (g_startup.eState.load() == STATE_BURN_IN) s_s32TransducerConnectedTimer = kWarningBurnInMs;
    if (s_s32TransducerConnectedTimer >= 0) {
      s_s32TransducerConnectedTimer -= static_cast<S32>(kHousekeepingMs);
      if (s_s32TransducerConnectedTimer <= 0) {
        s_vRemoveWarning();
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
      }
    }
  }
}

}  // namespace

void T_STARTUP_vMain(void) {
  log_me("[%d]%s: start", __LINE__, __func__);
  s_vInit();
  bStartupTaskInitialized.store(TRUE);

  // The list ends with 0. SEMA_PERSONAL_DATA can wake the loop, but no branch below acts on it.
  static const SEMA s_aWaitList[] = {SEMA_MBOX_STARTUP, SEMA_TIMER_DBPOLL, SEMA_TIMER_STARTUP,
                                     SEMA_PERSONAL_DATA, 0};
  for (;;) {
    const SEMA fired = L_SEMA_WaitMultiple(s_aWaitList);
    if (s_bShutDown) {
      // After shutdown a timer signal is re-armed and otherwise ignored.
      if (fired == SEMA_TIMER_DBPOLL || fired == SEMA_TIMER_STARTUP) L_SEMA_SetPending(fired);
    } else if (fired == SEMA_TIMER_STARTUP) {
      if (!g_startup.bSystemStarted.load()) {
        log_me("[%d]%s: %s", __LINE__, __func__,
               g_startup.bInMenu.load() ? "start-up menu idle" : "release time reached");
      }
      // After the first call this returns at once, so an expired menu or release timeout never
      // releases the system twice.
      s_vStartSystem();
    } else if (fired == SEMA_TIMER_DBPOLL) {
      s_vHousekeeping();
    }
    if (fired == SEMA_MBOX_STARTUP) {
      MSGHEADER* pMsg;
      // The mailbox is drained completely on each signal. Every message goes to H_MEMORY_vDumpMail
      // after handling, including after shutdown.
      while ((pMsg = L_MBOX_Receive(M_STARTUP)) != nullptr) {
        s_vHandleMessage(reinterpret_cast<GENERIC_MESSAGE*>(pMsg));
        H_MEMORY_vDumpMail(pMsg);
      }
    }
  }
}

BOOLEAN T_STARTUP_bIsSonarTransducerDetected(void) {
  // Burn-in always reports a transducer, whatever detection found.
  return g_startup.eState.load() == STATE_BURN_IN ? TRUE : g_startup.bTransducerConnected.load();
}

// Reads bReleased, which is set at the end of the release, not bSystemStarted, which is set at its
// start.
BOOLEAN T_STARTUP_bSystemStarted(void) { return g_startup.bReleased.load() ? TRUE : FALSE; }

S32 T_STARTUP_s32MenuLine(void) { return g_startup.s32MenuLine.load(); }
BOOLEAN T_STARTUP_bMenuOpen(void) { return g_startup.bInMenu.load() ? TRUE : FALSE; }

void T_STARTUP_vOpenQuickConfigMenu(void) {
  T_MENU_vActivateQuickMenu();
  g_startup.bQuickConfigMenuDisplayed.store(true);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void T_STARTUP_vRemoveQuickConfigMenu(void) {
  // exchange lets only the first call after opening do the removal. Any later call returns at
  // once.
  if (!g_startup.bQuickConfigMenuDisplayed.exchange(false)) return;
  U_KEYBOARD_bUnregisterKeys(M_MENU, KEY_ALL_BUT_POWER);
  U_VIEW_bUnRegisterLayer(QUICK_CONFIGURE_LAYER);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  U_MENU_bUnregisterQuickMenuItem(Language);
  U_MENU_bUnregisterQuickMenuItem(Water_Type);
  if (s_bIceModel) {
    U_MENU_bUnregisterQuickMenuItem(Local_Time_Zone);
    U_MENU_bUnregisterQuickMenuItem(Daylight_Saving_Time);
  }
  U_MENU_bUnregisterQuickMenuItem(Max_Depth);
  U_MENU_bUnregisterQuickMenuItem(Connected_Transducer);
  // With "SRDF" FALSE and "SQCD" TRUE, later starts neither register nor open the quick set-up.
  H_DATABASE_bUpdateValueU32(DBID_SRDF, FALSE, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_SQCD, TRUE, P_NORMAL);
  log_me("[%d]%s: quick set-up done", __LINE__, __func__);
}

void T_STARTUP_vRegisterSplashScreen(void) {
  U_VIEW_bRegisterLayer(T_STARTUP_vDisplaySplashScreen, STARTUP_SPLASH_VIEW_PRIORITY, USED_BY_NONE, 0, 0,
                        TRUE, nullptr, nullptr, nullptr);
}

void T_STARTUP_vUnRegisterSplashScreen(void) {
  // The full-splash flag is cleared together with the layer, so drawing stops using it.
  g_startup.bDisplayFullSplashScreen.store(false);
  U_VIEW_bUnRegisterLayer(STARTUP_SPLASH_VIEW_PRIORITY);
}

U32 T_STARTUP_u32SettleLanguage(BOOLEAN bHaveLanguage, U32 u32Language, U32 u32Set, BOOLEAN bDomestic) {
  const U32 u32Reset = u32Set == 1 ? LANGUAGE_ENGLISH_UNICODE : LANGUAGE_ENGLISH;
  // A missing language resets to English, in its Unicode form when the set is 1.
  if (!bHaveLanguage) return u32Reset;
  // Domestic models keep only English or Spanish; anything else resets.
  if (bDomestic)
    return u32Language == LANGUAGE_ENGLISH || u32Language == LANGUAGE_SPANISH ? u32Language : u32Reset;
  // Set 0 keeps any language in the full list.
  if (u32Set == 0) return s_bInAllLanguagesList(u32Language) ? u32Language : u32Reset;
  // Any other set keeps only the five languages below. For example, Korean with set 1 stays
  // Korean, while Spanish with set 1 becomes Unicode English.
  switch (u32Language) {
    case LANGUAGE_ENGLISH_UNICODE:
    case LANGUAGE_JAPANESE:
    case LANGUAGE_KOREAN:
    case LANGUAGE_CHINESE_SIMPLIFIED:
    case LANGUAGE_CHINESE_TRADITIONAL:
      return u32Language;
    default:
      return LANGUAGE_ENGLISH_UNICODE;
  }
}
