// Waits for a condition that no kernel object signals (a state another
// thread reaches), checking it again and again up to a time limit.
#pragma once

#include <functional>

// TRUE as soon as bCondition() holds, false when nMillis pass first.
bool SUPPORT_bWaitUntil(const std::function<bool()>& bCondition, int nMillis = 5000);
