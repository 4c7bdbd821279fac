// The factory test's hardware checks and the types of its test runner.
#pragma once

#include "kernel/l_types.h"
#include "ui/u_keyboard.h"

// The tests a station runs with 't'.
typedef enum : S32 {
  WAITING_FOR_TEST = 0,
  TESTING_KEYPAD = 1,
  TESTING_DISPLAY = 2,
  TESTING_CONTRAST = 3,
  TESTING_VCOM = 4,
  TESTING_BACK_LIGHT = 5,
  TESTING_BUZZER = 6,
  TESTING_SONAR = 7,
  TESTING_SPEED = 8,
  TESTING_TRANSDUCER_WATER_TEMPERATURE = 9,
  TESTING_SPEED_WATER_TEMPERATURE = 10,
  TESTING_ACCESSORY_PORT = 11,
  TESTING_BATTERY_VOLTAGE = 12,
  TESTING_NAND_MAP = 13,
  TESTING_NAND_SIM = 14,
  TESTING_INTERNAL_GPS = 15,
  TESTING_MMC = 16,
  TESTING_IF_MMC_CARD_PRESENT = 17,
  TESTING_EXTERNAL_NMEA = 18,
  TESTING_LCD_TEMP = 19,
  TESTING_ETHERNET = 20,
  TEST_SONAR_TUNING = 21,
  TEST_TRANSDUCER_ID = 22,
  TEST_EXT_ALARM = 23,
  TEST_GPS_POWER = 24,
  TEST_USB = 25,
  TEST_SONAR_VERSION = 26,
  RESERVED_7 = 27,
  RESERVED_8 = 28,
  RESERVED_9 = 29,
  RESERVED_10 = 30,
  TESTING_FINISHED_PASS = 31,
  TESTING_FINISHED_FAIL = 32,
  TESTING_MSS_POD_ROTATE = 33,
  TESTING_MSS_POD_FINDHOME = 34,
  TESTING_MSS_POD_SPEED = 35,
  TESTING_STM32_DEPLOY = 36,
  TESTING_STM32_RETRACT = 37,
  TESTING_STM32_FINDHOME = 38,
  TESTING_STM32_DEPLOY_BUTTON = 39,
  TESTING_STM32_RETRACT_BUTTON = 40,
  TESTING_STM32_INLINETEST_MODE = 41,
  RESERVED_42 = 42,
  RESERVED_43 = 43,
  RESERVED_44 = 44,
  RESERVED_45 = 45,
  TESTING_MFI = 46,
  TESTING_BLUETOOTH = 47
} TEST_TYPE;

typedef enum : S32 { PENDING = 1, PASS = 2, FAIL = 3 } TEST_RESULT;
typedef enum : S32 { USER_TEST = 1, PC_DRIVEN_TEST = 2 } TEST_CONTROL;

// The steps of the keypad walk-through: a press (even) and its release
// (odd) for each key; above 15 the walk is complete.
typedef enum : S32 {
  TESTING_KEY_VIEW_DOWN = 0,
  FIRST_KEY = TESTING_KEY_VIEW_DOWN,
  TESTING_KEY_VIEW_UP = 1,
  TESTING_KEY_MENU_DOWN = 2,
  TESTING_KEY_MENU_UP = 3,
  TESTING_KEY_EXIT_DOWN = 4,
  TESTING_KEY_EXIT_UP = 5,
  TESTING_KEY_POWER_DOWN = 6,
  TESTING_KEY_POWER_UP = 7,
  TESTING_KEY_CURSOR_NORTH_DOWN = 8,
  TESTING_KEY_CURSOR_NORTH_UP = 9,
  TESTING_KEY_CURSOR_SOUTH_DOWN = 10,
  TESTING_KEY_CURSOR_SOUTH_UP = 11,
  TESTING_KEY_CURSOR_EAST_DOWN = 12,
  TESTING_KEY_CURSOR_EAST_UP = 13,
  TESTING_KEY_CURSOR_WEST_DOWN = 14,
  TESTING_KEY_CURSOR_WEST_UP = 15,
  LAST_KEY = TESTING_KEY_CURSOR_WEST_UP
} TESTING_KEY;

// The map checksum check of 'm': TRUE at once when "SNMV" is TRUE; else the
// shell's "md5sum -c" of the file (its path mapped to the host), which on
// success sets "SNMV" and asks for a save. pfnShell runs the command line
// and gives its status.
BOOLEAN H_INLINETEST_bVerifyMapChecksums(const char* zFile, int (*pfnShell)(const char* zCommand));

// The live readings against the station's limits. Each sets the rounded
// reading (the value + 0.5, truncated) as the value to show. PENDING when
// the entry is missing (and, for "ITMS", "IVLT" and "AC01", when it is no
// longer valid); PASS within the limits, inclusive; FAIL otherwise, and for
// a reading that is not a number.
TEST_RESULT H_INLINETEST_eTestSpeed(U32* p_u32DisplayValue, S16 s16MinValue, S16 s16MaxValue);
TEST_RESULT H_INLINETEST_eTestTransducerWaterTemperatue(U32* p_u32DisplayValue, U16 u16MinValue,
                                                        U16 u16MaxValue);
TEST_RESULT H_INLINETEST_eTestSpeedWaterTemperatue(U32* p_u32DisplayValue, U16 u16MinValue, U16 u16MaxValue);
// The supply: the rounded value between the limits (maximum first).
TEST_RESULT H_INLINETEST_eBatteryVoltage(U32* p_u32DisplayValue, S16 s32MaxVal, S16 s32MinVal);
// The accessory port's detection "AC01": PASS when TRUE.
TEST_RESULT H_INLINETEST_eAccessoryPort(U32* p_u32DisplayValue);

// The files of the NAND checks: with bRequireBoth PASS only when both open
// for reading, else when at least one does. A null path is an absent file.
TEST_RESULT H_INLINETEST_eCheckNand(const char* pFile1, const char* pFile2, BOOLEAN bRequireBoth);

// One step of the back-light test: the next level of LOW (3), MEDIUM (6),
// MAX (10), LOW, ... into "SBAK"; the sequence goes on where the last test
// left it. Asks for a redraw.
void H_INLINETEST_eTestBackLight(void);

// One key event of the keypad walk-through (texts of 200 bytes): the last
// event's text becomes the previous one, the event's own is the key's name
// and "Pressed" or "Released". The key the step expects moves the walk on
// (a press with the good click, a release silently; a cursor direction's
// release is the pad back at CURSOR_UP); its other state changes nothing.
// A wrong key sends the walk back to the press of the step's pair, with the
// bad click for a press and for any wrong cursor direction; a diagonal
// changes nothing; a key bit the unit does not have clicks bad.
void H_INLINETEST_vHandleKeypadTest(const MSG_KEY_CHANGE* pMessage, TESTING_KEY* p_eCurrentKey,
                                    char* s_strLastKeyAction, char* s_strPrevKeyAction);
// Back to the press of the step's pair; past the last step, to the first.
void H_INLINETEST_vResetCurrentKeyTest(TESTING_KEY* p_eCurrentKey);
