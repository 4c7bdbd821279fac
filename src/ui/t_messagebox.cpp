// The message-box task's language-set warning: recorded until the boxes
// themselves are shown.
#include "ui/t_messagebox.h"

#include <mutex>

namespace {

std::mutex& s_guard = *new std::mutex;  // outlives the callers' static objects
T_MESSAGEBOX_LANGUAGE_WARNING s_lastWarning{};

}  // namespace

void T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle(const char* pTitle, const char* pStatement,
                                                               MESSAGEBOX_CHOICE pNo, MESSAGEBOX_CHOICE pYes,
                                                               BOOLEAN bLeftChoiceAllowed, U32 u32Timer) {
  std::lock_guard<std::mutex> lock(s_guard);
  const U32 u32Count = s_lastWarning.u32Count + 1;
  s_lastWarning = {pTitle, pStatement, pNo, pYes, bLeftChoiceAllowed, u32Timer, u32Count};
}

T_MESSAGEBOX_LANGUAGE_WARNING T_MESSAGEBOX_LastLanguageWarning(void) {
  std::lock_guard<std::mutex> lock(s_guard);
  return s_lastWarning;
}
