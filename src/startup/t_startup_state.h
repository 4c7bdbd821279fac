// What the start-up task's thread writes and its screens (the view task's
// thread) read: one word each, so each is an atomic; the owner's text is
// handed over whole once, behind its ready flag. Only the start-up task's
// two files include this.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/state.h"
#include "kernel/l_types.h"

struct T_STARTUP_SHARED {
  std::atomic<SYSTEM_STATE> eState{STATE_NORMAL_RUN};  // the state to be started, then the state started
  std::atomic<BOOLEAN> bTransducerConnected{TRUE};     // the detection's answer
  std::atomic<bool> bSystemStarted{false};             // the release has begun (it runs once)
  std::atomic<bool> bReleased{false};                  // ... and every step of it is done
  std::atomic<bool> bInMenu{false};                    // the start-up menu is open
  std::atomic<S32> s32MenuLine{0};                     // its selected line, 0-2
  std::atomic<bool> bDisplayFullSplashScreen{true};    // the splash shows its hint and the owner's text
  std::atomic<bool> bQuickConfigMenuDisplayed{false};  // the quick set-up is on screen
  std::atomic<U32> u32DataBoxOption{1};                // copy of "SDBO"
  std::atomic<bool> bBurnInStarted{false};             // the burn-in state began ...
  std::atomic<U32> u32BurnInStartMs{0};                // ... at this reading of the kernel's clock
};
extern T_STARTUP_SHARED g_startup;
