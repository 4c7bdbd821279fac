// The system around the text tests: the kernel (message heap and locks),
// and the model and the language, which the text code reads through the
// readers the program's settings database hands it at start; here the tests
// hand their own.
#include <gtest/gtest.h>

#include <atomic>

#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "kernel/l_utils.h"
#include "lang/language.h"
#include "text_env.h"

namespace {

std::atomic<bool> s_bDomestic{false};  // the unit's default model is international
std::atomic<U32> s_u32Language{0};

BOOLEAN s_bDomesticModel() { return s_bDomestic.load() ? TRUE : FALSE; }

BOOLEAN s_bLanguage(U32* pu32Language) {
  *pu32Language = s_u32Language.load();
  return TRUE;
}

void Boot() {
  static const bool booted = [] {
    // Kernel threads run: a death test's child starts afresh.
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    L_UTILS_vInitKernel();
    G_TRUETYPE_vSetModelSource(s_bDomesticModel);
    LANG_vSetLanguageSource(s_bLanguage);
    return true;
  }();
  (void)booted;
}

}  // namespace

void TEXTENV_vSetModel(bool bDomestic) {
  Boot();
  s_bDomestic.store(bDomestic);
}

void TEXTENV_vSetLanguage(int nLanguage) {
  Boot();
  s_u32Language.store(static_cast<U32>(nLanguage));
  U_WSTRING_vUpdateCurrentLanguage();
}
