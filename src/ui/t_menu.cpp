// The menu task's state that other tasks read. The task itself, with its
// hot-menu slots, comes with the menu registry.
#include "ui/t_menu.h"

#include <atomic>

namespace {

// The view of the hot menu open or last opened; written by the menu task,
// read by the view task while it draws.
std::atomic<U32> s_u32HotMenuView{0};

}  // namespace

U32 T_MENU_u32GetHotMenuView(void) { return s_u32HotMenuView.load(std::memory_order_relaxed); }
