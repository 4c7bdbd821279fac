// The factory test's hardware checks.
#include "service/h_inlinetest.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/h_database.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "platform/h_hostpath.h"

BOOLEAN H_INLINETEST_bVerifyMapChecksums(const char* zFile, int (*pfnShell)(const char* zCommand)) {
  BOOLEAN bDone = FALSE;
  if (H_DATABASE_bFetchBoolean(DBID_SNMV, &bDone, nullptr, nullptr) && bDone) return TRUE;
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
  const double d = static_cast<double>(f) + 0.5;
  return d >= 0.0 && d < 4294967296.0 ? static_cast<U32>(d) : 0;
}

TEST_RESULT measure(FOURCHARID id, bool bMustBeValid, U32* pu32Display, double dMin, double dMax) {
  float f = 0.0f;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchFloat(id, &f, &bValid, nullptr) || (bMustBeValid && !bValid)) return PENDING;
  *pu32Display = rounded(f);
  // Compared as floats: a reading that is not a number fails both tests.
  return static_cast<double>(f) >= dMin && static_cast<double>(f) <= dMax ? PASS : FAIL;
}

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
  if (!H_DATABASE_bFetchBoolean(H_DBIDS_Id("AC01"), &b, &bValid, nullptr) || !bValid) return PENDING;
  return b ? PASS : FAIL;
}

TEST_RESULT H_INLINETEST_eCheckNand(const char* pFile1, const char* pFile2, BOOLEAN bRequireBoth) {
  const bool b1 = fileExists(pFile1) == PASS;
  const bool b2 = fileExists(pFile2) == PASS;
  return (bRequireBoth ? b1 && b2 : b1 || b2) ? PASS : FAIL;
}

namespace {
U32 s_u32Sequence = 0;  // position in the back-light sequence, kept between tests
}  // namespace

void H_INLINETEST_eTestBackLight(void) {
  constexpr U32 au32Levels[] = {3, 6, 10};
  H_DATABASE_bUpdateValueU32(DBID_SBAK, au32Levels[s_u32Sequence], P_TESTMODE);
  s_u32Sequence = (s_u32Sequence + 1) % 3;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

void H_INLINETEST_vHandleKeypadTest(const MSG_KEY_CHANGE*, TESTING_KEY*, char*, char*) {}
