#include "core/h_backlight.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "core/h_database.h"
#include "kernel/l_utils.h"
#include "lang/lang.h"
#include "kernel/h_hostpath.h"

namespace {

// The value written to the brightness file for each level. Level 0 is dim,
// not dark: only the PWM switch turns the light off.
struct BACKLIGHT_LEVELS {
  int analog;   // not used by this board
  int digital;  // brightness value
};

constexpr BACKLIGHT_LEVELS s_nBacklightLevels[DISPLAY_BACKLIGHT_MAX + 1] = {
    {1, 1},   {2, 2},     {4, 4},     {10, 10},   {25, 25},   {50, 50},
    {75, 75}, {113, 113}, {150, 150}, {200, 200}, {250, 250},
};

constexpr S32 LEVEL_ICE = 7;
constexpr S32 LEVEL_SETUP_LEAST = 5;

// The entry is named by the POWER-key menu's own text table.
const LANGUAGE_TEXT s_txtLight = Light;

int s_nRevisionBits = 0;
std::atomic<U32> s_BacklightLevelSaved{DISPLAY_BACKLIGHT_DEFAULT};

// Replaces the file's content with the text. O_TRUNC makes a plain file in
// a scratch root read like the sysfs attribute ("50" after "250").
void writeControl(const char* zPath, const char* zText) {
  int fd = ::open(H_HOSTPATH_sMap(zPath).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  (void)!::write(fd, zText, std::strlen(zText));
  ::close(fd);
}

S32 defaultLevel() {
  BOOLEAN bIce = FALSE;
  (void)H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
  return bIce ? LEVEL_ICE : DISPLAY_BACKLIGHT_DEFAULT;
}

}  // namespace

void H_BACKLIGHT_vSetup(MBOX mailbox) {
  int fd = ::open(H_HOSTPATH_sMap(REVISION_BITS).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char azText[5] = {0};
    ssize_t got = ::read(fd, azText, 4);
    ::close(fd);
    azText[got > 0 ? got : 0] = '\0';
    s_nRevisionBits = std::atoi(azText);
  }
  log_me("pmp %s:%d Revision bits = 0x%08x", "./Working/SOURCE/h_backlight", 350,
         static_cast<unsigned>(s_nRevisionBits));

  // A level loaded from the store was written at a better priority and stays.
  const S32 s32Default = defaultLevel();
  (void)H_DATABASE_bUpdateEverythingS32(DBID_SBAK, s32Default, P_DEFAULT_SETTING, D_UNKNOWN, s_txtLight,
                                        DB_NEVER_STALE);
  (void)H_DATABASE_bRegisterForDataWithConditions(DBID_SBAK, mailbox, TRUE, FALSE, FALSE);

  S32 s32Level = 0;
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetchS32(DBID_SBAK, &s32Level, &bValid, nullptr) && bValid) {
    if (s32Level < LEVEL_SETUP_LEAST) {
      s32Level = LEVEL_SETUP_LEAST;
    }
    if (s32Level <= DISPLAY_BACKLIGHT_MAX) {
      H_BACKLIGHT_vChangeIntensity(static_cast<U32>(s32Level));
    }
    (void)H_DATABASE_bUpdateValueS32(DBID_SBAK, s32Level, P_NORMAL);
  } else {
    H_BACKLIGHT_vChangeIntensity(static_cast<U32>(s32Default));
  }
}

void H_BACKLIGHT_vChangeIntensity(U32 level) {
  if (level > DISPLAY_BACKLIGHT_MAX) {
    return;
  }
  char azText[16];
  std::snprintf(azText, sizeof azText, "%d", s_nBacklightLevels[level].digital);
  writeControl(BRIGHTNESS_DIGITAL, azText);
}

void H_BACKLIGHT_vEnableDisableBacklight(BOOLEAN bOn) {
  writeControl(BACKLIGHT_PWM_RUN, bOn == 1 ? "1" : "0");
}

BOOLEAN H_BACKLIGHT_bChange(S32 s32Amount) {
  S32 s32Level = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchS32(DBID_SBAK, &s32Level, &bValid, nullptr) || !bValid) {
    return FALSE;
  }
  // Summed in 64 bits: neither the stored level nor the step is bounded.
  const S64 s64Sum = static_cast<S64>(s32Level) + s32Amount;
  if (s32Amount > 0) {
    if (s32Level > DISPLAY_BACKLIGHT_MAX - 1 || s32Level < 0) {
      return FALSE;
    }
    s32Level = s64Sum > DISPLAY_BACKLIGHT_MAX ? DISPLAY_BACKLIGHT_MAX : static_cast<S32>(s64Sum);
  } else if (s32Amount == 0) {
    return FALSE;
  } else {
    if (s32Level == 0) {
      return FALSE;
    }
    s32Level = s64Sum < 0 ? 0 : static_cast<S32>(s64Sum);
  }
  (void)H_DATABASE_bUpdateValueS32(DBID_SBAK, s32Level, P_NORMAL);
  return TRUE;
}

void H_BACKLIGHT_vSave() {
  U32 u32Level = s_BacklightLevelSaved.load(std::memory_order_relaxed);
  (void)H_DATABASE_bFetchU32(DBID_SBAK, &u32Level, nullptr, nullptr);
  s_BacklightLevelSaved.store(u32Level, std::memory_order_relaxed);
}

void H_BACKLIGHT_vRestore() {
  (void)H_DATABASE_bUpdateValueU32(DBID_SBAK, s_BacklightLevelSaved.load(std::memory_order_relaxed),
                                   P_NORMAL);
}

void H_BACKLIGHT_vProcessRevisionBits(U32 RevisionBits) {}
