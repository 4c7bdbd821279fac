// The screen's back-light: the board's PWM back-light driven through two
// sysfs files, and the user's level in the persistent setting "SBAK"
// (0-10). The NVRAM task sets it up once the stored settings are loaded;
// from then on the display task applies each new level it is told of.
//
// Each call opens, writes and closes its file; a file that cannot be opened
// is skipped silently (a board without the control simply keeps its light).
#pragma once

#include "kernel/l_types.h"

enum DISPLAY_BACKLIGHT {
  DISPLAY_BACKLIGHT_OFF = 0,
  DISPLAY_BACKLIGHT_LOW = 3,
  DISPLAY_BACKLIGHT_MEDIUM = 6,
  DISPLAY_BACKLIGHT_HIGH = 9,
  DISPLAY_BACKLIGHT_DEFAULT = 10,
  DISPLAY_BACKLIGHT_MAX = 10,
};

// The brightness value and the PWM switch (sysfs; plain files in a scratch
// root), and the board's system identifier.
constexpr const char* BRIGHTNESS_DIGITAL = "/sys/class/backlight/pwm-backlight/brightness";
constexpr const char* BACKLIGHT_PWM_RUN = "/sys/class/pwm/ehrpwm.2:0/run";
constexpr const char* REVISION_BITS = "/sys/module/board_am335x_tesmara/parameters/system_id";

// Reads the board identifier (traced), registers "SBAK" with its default
// (7 in ice-fishing mode, else 10) and the mailbox for its changes, and
// applies the stored level: below 5 it is raised to 5, 5-10 is applied and
// written back, above 10 is only written back.
void H_BACKLIGHT_vSetup(MBOX mailbox);

// Writes the level's brightness value; a level above 10 is ignored.
void H_BACKLIGHT_vChangeIntensity(U32 level);

// Switches the PWM on ("1", only for bOn exactly 1) or off ("0").
void H_BACKLIGHT_vEnableDisableBacklight(BOOLEAN bOn);

// Steps "SBAK" by s32Amount within 0-10 and writes it at P_NORMAL. FALSE,
// writing nothing, for a step of 0, a step beyond either end, or a level
// that cannot be read.
BOOLEAN H_BACKLIGHT_bChange(S32 s32Amount);

// Remembers the current "SBAK" level; Restore writes it back at P_NORMAL.
void H_BACKLIGHT_vSave();
void H_BACKLIGHT_vRestore();

// Does nothing on this board.
void H_BACKLIGHT_vProcessRevisionBits(U32 RevisionBits);
