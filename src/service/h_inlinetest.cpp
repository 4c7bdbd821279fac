// The factory test's hardware checks.
#include "service/h_inlinetest.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/h_database.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "kernel/h_hostpath.h"

// A failed fetch counts as not done, so the check runs. A passing check is recorded in test mode
// as never stale, then the NVRAM signal asks for it to be saved.
BOOLEAN H_INLINETEST_bVerifyMapChecksums(const char* zFile, int (*pfnShell)(const char* zCommand)) {
  BOOLEAN bDone = FALSE;
  if (H_DATABASE_bFetchBoolean(DBID_SNMV, &bDone, nullptr, nullptr) && bDone) return TRUE;
  // md5sum -c checks every file listed in the checksum file and exits non-zero if any is missing
  // or differs.
  const std::string sCommand = "md5sum -c " + H_HOSTPATH_sMap(zFile);
  if (pfnShell(sCommand.c_str()) != 0) return FALSE;
  H_DATABASE_bUpdateEverythingBoolean(DBID_SNMV, TRUE, P_TESTMODE, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  L_SEMA_Signal(SEMA_NVRAM_UPDATE);
  return TRUE;
}

namespace {

// The rounded reading as the screen shows it: a reading below zero or
// beyond 32 bits shows as 0 rather than as what the conversion would make.
U32 rounded(float f) {
  // 12.4 becomes 12.9, giving 12, and 12.5 gives 13. -0.7 becomes -0.2 and shows as 0, and so does
  // NaN, because it fails both comparisons.
  const double d = static_cast<double>(f) + 0.5;
  return d >= 0.0 && d < 4294967296.0 ? static_cast<U32>(d) : 0;
}

// Shared by the three readings. The value to show is written only when the result is not PENDING.
// bMustBeValid decides whether an entry marked invalid still counts.
TEST_RESULT measure(FOURCHARID id, bool bMustBeValid, U32* pu32Display, double dMin, double dMax) {
  float f = 0.0f;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchFloat(id, &f, &bValid, nullptr) || (bMustBeValid && !bValid)) return PENDING;
  *pu32Display = rounded(f);
  // Compared as floats: a reading that is not a number fails both tests.
  return static_cast<double>(f) >= dMin && static_cast<double>(f) <= dMax ? PASS : FAIL;
}

// A file that exists but cannot be opened for reading counts as FAIL.
TEST_RESULT fileExists(const char* zPath) {
  if (zPath == nullptr) return FAIL;
  FILE* pFile = std::fopen(H_HOSTPATH_sMap(zPath).c_str(), "r");
  if (pFile == nullptr) return FAIL;
  std::fclose(pFile);
  return PASS;
}

}  // namespace

TEST_RESULT H_INLINETEST_eTestSpeed(U32* p_u32DisplayValue, S16 s16MinValue, S16 s16MaxValue) {
  return measure(DBID_ISTW, false, p_u32DisplayValue, s16MinValue, s16MaxValue);
}

TEST_RESULT H_INLINETEST_eTestTransducerWaterTemperatue(U32* p_u32DisplayValue, U16 u16MinValue,
                                                        U16 u16MaxValue) {
  return measure(DBID_ITMT, false, p_u32DisplayValue, u16MinValue, u16MaxValue);
}

TEST_RESULT H_INLINETEST_eTestSpeedWaterTemperatue(U32* p_u32DisplayValue, U16 u16MinValue, U16 u16MaxValue) {
  return measure(DBID_ITMS, true, p_u32DisplayValue, u16MinValue, u16MaxValue);
}

// NaN is caught before rounding because rounded would turn it into 0, which could pass a zero
// minimum. For example 12.6 gives 13, which passes limits 11 to 15; the comparison is made on the
// rounded U32.
TEST_RESULT H_INLINETEST_eBatteryVoltage(U32* p_u32DisplayValue, S16 s32MaxVal, S16 s32MinVal) {
  float f = 0.0f;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchFloat(DBID_IVLT, &f, &bValid, nullptr) || !bValid) return PENDING;
  if (std::isnan(f)) return FAIL;
  *p_u32DisplayValue = rounded(f);
  const U32 u32Min = static_cast<U32>(static_cast<S32>(s32MinVal));
  const U32 u32Max = static_cast<U32>(static_cast<S32>(s32MaxVal));
  return *p_u32DisplayValue >= u32Min && *p_u32DisplayValue <= u32Max ? PASS : FAIL;
}

TEST_RESULT H_INLINETEST_eAccessoryPort(U32*) {
  BOOLEAN b = FALSE;
  BOOLEAN bValid = FALSE;
  // The entry is found by its four-character name at run time.
  if (!H_DATABASE_bFetchBoolean(H_DBIDS_Id("AC01"), &b, &bValid, nullptr) || !bValid) return PENDING;
  return b ? PASS : FAIL;
}

TEST_RESULT H_INLINETEST_eCheckNand(const char* pFile1, const char* pFile2, BOOLEAN bRequireBoth) {
  const bool b1 = fileExists(pFile1) == PASS;
  const bool b2 = fileExists(pFile2) == PASS;
  // With bRequireBoth FALSE and only the second file present, the result is PASS.
  return (bRequireBoth ? b1 && b2 : b1 || b2) ? PASS : FAIL;
}

namespace {
// File-scope, so each back-light test continues the sequence within the process.
U32 s_u32Sequence = 0;  // position in the back-light sequence, kept between tests
}  // namespace

void H_INLINETEST_eTestBackLight(void) {
  constexpr U32 au32Levels[] = {3, 6, 10};
  // The level is read before advancing: at position 2 it writes 10, then the position wraps to 0.
  H_DATABASE_bUpdateValueU32(DBID_SBAK, au32Levels[s_u32Sequence], P_TESTMODE);
  s_u32Sequence = (s_u32Sequence + 1) % 3;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// Clearing the low bit maps a release step to its press: 9 becomes 8 and 5 becomes 4. Anything out
// of range becomes FIRST_KEY.
void H_INLINETEST_vResetCurrentKeyTest(TESTING_KEY* p_eCurrentKey) {
  *p_eCurrentKey = *p_eCurrentKey > LAST_KEY || *p_eCurrentKey < FIRST_KEY
                       ? FIRST_KEY
                       : static_cast<TESTING_KEY>(*p_eCurrentKey & ~1);
}

namespace {

// Both text buffers the caller passes must hold at least this many bytes.
constexpr size_t kKeyTextBytes = 200;

// The key's name in an event's text; none for a diagonal of the cursor pad
// or a key the unit does not have.
const char* keyName(const MSG_KEY_CHANGE* pMessage) {
  switch (pMessage->key) {
    case KEY_POWER:
      return "Power Key--";
    case KEY_VIEW:
      return "View Key--";
    case KEY_MENU:
      return "Menu Key--";
    case KEY_EXIT:
      return "Exit Key--";
    case KEY_CURSOR:
      switch (pMessage->cursor) {
        case CURSOR_NORTH:
          return "Cursor North Key--";
        case CURSOR_EAST:
          return "Cursor East Key--";
        case CURSOR_SOUTH:
          return "Cursor South Key--";
        case CURSOR_WEST:
          return "Cursor West Key--";
        case CURSOR_UP:
          return "Cursor Key--";
        default:
          return "";
      }
    default:
      return "";
  }
}

// The press step of a cursor direction; -1 for the other positions.
S32 cursorPressStep(CURSOR_POSITION eCursor) {
  switch (eCursor) {
    case CURSOR_NORTH:
      return TESTING_KEY_CURSOR_NORTH_DOWN;
    case CURSOR_SOUTH:
      return TESTING_KEY_CURSOR_SOUTH_DOWN;
    case CURSOR_EAST:
      return TESTING_KEY_CURSOR_EAST_DOWN;
    case CURSOR_WEST:
      return TESTING_KEY_CURSOR_WEST_DOWN;
    default:
      return -1;
  }
}

}  // namespace

void H_INLINETEST_vHandleKeypadTest(const MSG_KEY_CHANGE* pMessage, TESTING_KEY* p_eCurrentKey,
                                    char* s_strLastKeyAction, char* s_strPrevKeyAction) {
  // The previous text changes only when there is a last one, so two events with nothing between
  // them keep the older previous text.
  if (s_strLastKeyAction[0] != 0) {
    std::snprintf(s_strPrevKeyAction, kKeyTextBytes, "%s", s_strLastKeyAction);
    s_strLastKeyAction[0] = 0;
  }
  const bool bPress = pMessage->state == KEY_DOWN;
  // Read once so that advance always sets the step the event arrived at plus one.
  const S32 s32Step = *p_eCurrentKey;
  const bool bPressStep = s32Step % 2 == 0;
  const auto advance = [&] { *p_eCurrentKey = static_cast<TESTING_KEY>(s32Step + 1); };
  switch (pMessage->key) {
    case KEY_VIEW:
    case KEY_MENU:
    case KEY_EXIT:
    case KEY_POWER: {
      // Steps 0-7 walk VIEW, MENU, EXIT and POWER, a press and a release each.
      constexpr U32 au32PairKeys[] = {KEY_VIEW, KEY_MENU, KEY_EXIT, KEY_POWER};
      // The range check keeps s32Step / 2 within the four entries; steps 6 and 7 both expect
      // POWER.
      if (s32Step >= FIRST_KEY && s32Step <= TESTING_KEY_POWER_UP &&
          au32PairKeys[s32Step / 2] == pMessage->key) {
        if (bPress && bPressStep) {
          advance();
          L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
        } else if (!bPress && !bPressStep) {
          advance();
        }
      } else {
        // For example, pressing EXIT at step 3 (MENU's release) goes back to 2 with the bad click.
        // A button at any cursor step also lands here.
        H_INLINETEST_vResetCurrentKeyTest(p_eCurrentKey);
        if (bPress) L_SEMA_Signal(SEMA_KEYCLICK_BAD);
      }
      break;
    }
    case KEY_CURSOR:
      // A direction must match the exact press step, otherwise the walk resets with the bad click
      // even on a release. NORTH pressed at step 8 moves to 9, and a release at the press step
      // does nothing.
      if (const S32 s32PressStep = cursorPressStep(pMessage->cursor); s32PressStep >= 0) {
        if (s32Step != s32PressStep) {
          H_INLINETEST_vResetCurrentKeyTest(p_eCurrentKey);
          L_SEMA_Signal(SEMA_KEYCLICK_BAD);
        } else if (bPress) {
          advance();
          L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
        }
      } else if (pMessage->cursor == CURSOR_UP && !bPressStep && s32Step >= TESTING_KEY_CURSOR_NORTH_UP &&
                 s32Step <= LAST_KEY) {
        advance();
      }
      break;
    default:
      // The step stays as it is for a key outside those handled.
      L_SEMA_Signal(SEMA_KEYCLICK_BAD);
      break;
  }
  // Written after the step logic. A diagonal or unknown key has an empty name, so its text is just
  // "Pressed" or "Released".
  std::snprintf(s_strLastKeyAction, kKeyTextBytes, "%s%s", keyName(pMessage),
                bPress ? "Pressed" : "Released");
}
