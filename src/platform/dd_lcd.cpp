// Display driver.
#include "platform/dd_lcd.h"

#include <array>
#include <mutex>

#include "kernel/l_utils.h"
#include "platform/dd_util_linux.h"
#include "platform/omapfbvideoout.h"

namespace {
constexpr int PAGES = 4;
constexpr U32 SCREEN_BYTES = 800 * 480 * 2;
constexpr int COLOR_KEY = 0x8401;

typedef struct {
  osal_buf_t buf;                      // the page
  DISPLAY_BUFFER_STATUS bufferStatus;  // what it is used for
} DISPLAY_BUF;

omapfb_osal_surface_t g_lcdSurface{};
std::array<DISPLAY_BUF, PAGES> g_displayBuffers{};
// Set once the surface is mapped and the pages are set up.
bool frame_buffer_fd = false;
// Set once the screen has been cleared for the power-down: nothing is shown
// any more, a page handed over goes back unshown.
bool s_bDark = false;
// Guards the page table and the ready flag. The flip itself runs outside
// it so that a take or release never waits for a vertical sync.
std::mutex s_tableLock;
// Serialises the flips: the view task shows its pages while the display task
// clears the screen, and both would move the same pan registers at once.
std::mutex s_flipLock;

int pageOf(const U32* p) {
  for (int i = 0; i < PAGES; ++i) {
    if (reinterpret_cast<const U8*>(p) == g_displayBuffers[i].buf.buffer) {
      return i;
    }
  }
  return -1;
}

int shownPage() {
  for (int i = 0; i < PAGES; ++i) {
    if (g_displayBuffers[i].bufferStatus == BUFFER_IS_ON_DISPLAY) {
      return i;
    }
  }
  return -1;
}
}  // namespace

void DD_LCD_vInit() {
  std::lock_guard<std::mutex> guard(s_tableLock);
  g_lcdSurface.s.fd = -1;
  if (omapfb_open(&g_lcdSurface) != 0) {
    omapfb_close(&g_lcdSurface);
    return;
  }
  if (omapfb_start(&g_lcdSurface) != 0) {
    omapfb_close(&g_lcdSurface);
    return;
  }
  omapfb_set_chromakey(&g_lcdSurface, COLOR_KEY);
  frame_buffer_fd = true;
  s_bDark = false;
  for (DISPLAY_BUF& page : g_displayBuffers) {
    page.bufferStatus = BUFFER_IS_IDLE;
    omapfb_getpbuff(&g_lcdSurface, &page.buf);
  }
}

void DD_LCD_vDisplayScreen(U32* pu32ScreenBuffer) {
  osal_buf_t flip{};
  bool bFlip = false;
  // Taken before the table's guard is let go, so that the flips reach the
  // device in the order the table recorded them.
  std::unique_lock<std::mutex> flipGuard(s_flipLock, std::defer_lock);
  {
    std::unique_lock<std::mutex> guard(s_tableLock);
    if (frame_buffer_fd && s_bDark) {
      // After the power-down's clear a page handed over goes back unshown.
      if (int iPage = pageOf(pu32ScreenBuffer);
          iPage >= 0 && g_displayBuffers[iPage].bufferStatus == BUFFER_IS_ALLOCATED) {
        g_displayBuffers[iPage].bufferStatus = BUFFER_IS_IDLE;
      }
    } else if (frame_buffer_fd) {
      int iPage = pageOf(pu32ScreenBuffer);
      if (iPage >= 0) {
        if (g_displayBuffers[iPage].bufferStatus != BUFFER_IS_ON_DISPLAY) {
          int iShown = shownPage();
          if (iShown >= 0) {
            g_displayBuffers[iShown].bufferStatus = BUFFER_IS_IDLE;
          }
          g_displayBuffers[iPage].bufferStatus = BUFFER_IS_ON_DISPLAY;
          flip = g_displayBuffers[iPage].buf;
          bFlip = true;
          flipGuard.lock();
        }
      } else if (int iShown = shownPage(); iShown >= 0) {
        DD_UTIL_Memcpy(g_displayBuffers[iShown].buf.buffer, pu32ScreenBuffer,
                       static_cast<U32>(g_lcdSurface.s.displaySize));
      }
    }
  }
  if (bFlip) {
    omapfb_putpbuff(&g_lcdSurface, &flip);
    flipGuard.unlock();
  }
  L_UTILS_vReapOneChild();
}

U32* DD_LCD_pu32GetFrameBufferPointer() {
  std::lock_guard<std::mutex> guard(s_tableLock);
  int iShown = shownPage();
  return iShown >= 0 ? reinterpret_cast<U32*>(g_displayBuffers[iShown].buf.buffer) : nullptr;
}

void DD_LCD_vScreenDump(U32* pu32Buffer) {
  std::lock_guard<std::mutex> guard(s_tableLock);
  int iShown = shownPage();
  if (iShown >= 0) {
    DD_UTIL_Memcpy(pu32Buffer, g_displayBuffers[iShown].buf.buffer, SCREEN_BYTES);
  }
}

void DD_LCD_vCLS() {
  osal_buf_t flip{};
  bool bFlip = false;
  std::unique_lock<std::mutex> flipGuard(s_flipLock, std::defer_lock);
  {
    std::lock_guard<std::mutex> guard(s_tableLock);
    if (!frame_buffer_fd) {
      return;
    }
    // A taken page is its taker's until it is handed back: a drawer still
    // at work when the screen goes dark keeps its page untouched, and the
    // page it hands over afterwards is not shown.
    for (DISPLAY_BUF& page : g_displayBuffers) {
      if (page.bufferStatus == BUFFER_IS_ALLOCATED) {
        continue;
      }
      auto* p = reinterpret_cast<uint16_t*>(page.buf.buffer);
      for (S32 i = 0; i < g_lcdSurface.s.displaySize / 2 - 1; ++i) {
        p[i] = 0x0000;
      }
    }
    // The shown page is cleared in place; without one, the first cleared
    // page is shown.
    if (shownPage() < 0) {
      for (DISPLAY_BUF& page : g_displayBuffers) {
        if (page.bufferStatus == BUFFER_IS_IDLE) {
          page.bufferStatus = BUFFER_IS_ON_DISPLAY;
          flip = page.buf;
          bFlip = true;
          flipGuard.lock();
          break;
        }
      }
    }
    s_bDark = true;
  }
  if (bFlip) {
    omapfb_putpbuff(&g_lcdSurface, &flip);
    flipGuard.unlock();
  }
}

U32* DD_LCD_pu32GetDisplayBuffer() {
  std::lock_guard<std::mutex> guard(s_tableLock);
  if (!frame_buffer_fd) {
    return nullptr;
  }
  for (DISPLAY_BUF& page : g_displayBuffers) {
    if (page.bufferStatus == BUFFER_IS_IDLE) {
      page.bufferStatus = BUFFER_IS_ALLOCATED;
      return reinterpret_cast<U32*>(page.buf.buffer);
    }
  }
  return nullptr;
}

void DD_LCD_vFreeDisplayBuffer(U32* pu32Buffer) {
  std::lock_guard<std::mutex> guard(s_tableLock);
  if (!frame_buffer_fd) {
    return;
  }
  for (DISPLAY_BUF& page : g_displayBuffers) {
    if (reinterpret_cast<U8*>(pu32Buffer) == page.buf.buffer) {
      page.bufferStatus = BUFFER_IS_IDLE;
    }
  }
}

DISPLAY_BUFFER_STATUS DD_LCD_eBufferStatus(int i) {
  std::lock_guard<std::mutex> guard(s_tableLock);
  return g_displayBuffers[static_cast<size_t>(i)].bufferStatus;
}

void DD_LCD_vSetupPins() {}
void DD_LCD_vDisplayPowerOn() {}
void DD_LCD_vDisplayPowerOff() {}
void DD_LCD_vLCDPowerOn() {}
void DD_LCD_vLCDPowerOff() {}
void DD_LCD_vEnable() {}
void DD_LCD_vDisable() {}
void DD_LCD_vDisplayOn() {}
void DD_LCD_vDisplayOff() {}
void DD_LCD_vSetVCom(float /*fDutyCycle*/) {}
