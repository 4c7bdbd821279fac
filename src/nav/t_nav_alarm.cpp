// The navigation alarms.
#include "nav/t_nav_alarm.h"

#include <mutex>

namespace {

std::mutex s_mutex;  // the error is shown from the navigation task, read by tests
const char* s_zLastError = nullptr;
U32 s_u32Errors = 0;

}  // namespace

void T_NAV_ALARM_vInit(void) {}

void T_NAV_vSetNavUIError(const char* zText) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_zLastError = zText;
  ++s_u32Errors;
}

const char* T_NAV_ALARM_pLastError(U32* pu32Count) {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (pu32Count != nullptr) *pu32Count = s_u32Errors;
  return s_zLastError;
}

void T_NAV_ALARM_vClearForTest(void) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_zLastError = nullptr;
  s_u32Errors = 0;
}
