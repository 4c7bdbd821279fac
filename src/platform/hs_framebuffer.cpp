// Frame-buffer stand-in.
#include "platform/hs_framebuffer.h"

#include <fcntl.h>
#include <linux/fb.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/h_hostpath.h"
#include "platform/hs_board.h"
#include "platform/hs_png.h"
#include "platform/omapfbvideoout.h"

namespace {
constexpr int WIDTH = 800;
constexpr int HEIGHT = 480;
constexpr int PAGES = 4;
constexpr int LINE_LENGTH = WIDTH * 2;
constexpr long FRAME_NS = 16'666'667;  // 60 frames a second

std::mutex s_lock;  // guards the fields below
fb_var_screeninfo s_var = [] {
  fb_var_screeninfo v{};
  v.xres = v.xres_virtual = WIDTH;
  v.yres = v.yres_virtual = HEIGHT;
  v.bits_per_pixel = 16;
  v.red = {11, 5, 0};
  v.green = {5, 6, 0};
  v.blue = {0, 5, 0};
  return v;
}();
omapfb_color_key s_colorKey{};
int s_fd = -1;  // the stand-in file last asked about
std::atomic<int> s_nShownOffset{-1};
std::atomic<int> s_nPans{0};
std::atomic<bool> s_bShotRequested{false};

void onTrigger(int) { s_bShotRequested.store(true); }

void serveTrigger() {
  if (s_bShotRequested.exchange(false)) {
    HS_FRAMEBUFFER_bSnapshot(H_HOSTPATH_sMap("/tmp/screen.png").c_str());
  }
}

// Waits until the next frame boundary of the monotonic clock.
void waitForFrame() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long ns = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
  long long next = (ns / FRAME_NS + 1) * FRAME_NS;
  timespec until{static_cast<time_t>(next / 1'000'000'000LL), static_cast<long>(next % 1'000'000'000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}
}  // namespace

bool HS_FRAMEBUFFER_bIsStandIn(int fd) { return HS_BOARD_bIsStandIn(fd); }

int HS_FRAMEBUFFER_nPrepare(int fd, size_t nBytes) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    return -1;
  }
  if (static_cast<size_t>(st.st_size) < nBytes && ftruncate(fd, static_cast<off_t>(nBytes)) != 0) {
    return -1;
  }
  std::lock_guard<std::mutex> guard(s_lock);
  s_fd = fd;
  return 0;
}

int HS_FRAMEBUFFER_nIoctl(int fd, unsigned long ulRequest, void* pArg) {
  if (ulRequest == FBIO_WAITFORVSYNC) {
    waitForFrame();
    serveTrigger();
    return 0;
  }
  std::lock_guard<std::mutex> guard(s_lock);
  s_fd = fd;
  switch (ulRequest) {
    case FBIOGET_FSCREENINFO: {
      fb_fix_screeninfo fix{};
      strncpy(fix.id, "stand-in", sizeof fix.id - 1);
      fix.smem_len = LINE_LENGTH * HEIGHT * PAGES;
      fix.type = FB_TYPE_PACKED_PIXELS;
      fix.visual = FB_VISUAL_TRUECOLOR;
      fix.line_length = LINE_LENGTH;
      memcpy(pArg, &fix, sizeof fix);
      return 0;
    }
    case FBIOGET_VSCREENINFO:
      memcpy(pArg, &s_var, sizeof s_var);
      return 0;
    case FBIOPUT_VSCREENINFO: {
      fb_var_screeninfo want{};
      memcpy(&want, pArg, sizeof want);
      // The panel has one mode; the virtual height may hold up to four pages.
      if (want.xres != WIDTH || want.yres != HEIGHT || want.yres_virtual < HEIGHT ||
          want.yres_virtual > HEIGHT * PAGES) {
        errno = EINVAL;
        return -1;
      }
      s_var.xres_virtual = want.xres_virtual;
      s_var.yres_virtual = want.yres_virtual;
      s_var.xoffset = want.xoffset;
      s_var.yoffset = want.yoffset;
      memcpy(pArg, &s_var, sizeof s_var);
      return 0;
    }
    case FBIOPAN_DISPLAY: {
      fb_var_screeninfo want{};
      memcpy(&want, pArg, sizeof want);
      if (want.yoffset + HEIGHT > s_var.yres_virtual || want.xoffset != 0) {
        errno = EINVAL;
        return -1;
      }
      s_var.yoffset = want.yoffset;
      s_nShownOffset.store(static_cast<int>(want.yoffset));
      s_nPans.fetch_add(1);
      return 0;
    }
    case OMAPFB_GET_COLOR_KEY:
      memcpy(pArg, &s_colorKey, sizeof s_colorKey);
      return 0;
    case OMAPFB_SET_COLOR_KEY:
      memcpy(&s_colorKey, pArg, sizeof s_colorKey);
      return 0;
    default:
      errno = ENOTTY;
      return -1;
  }
}

bool HS_FRAMEBUFFER_bSnapshot(const char* zHostPath) {
  int fd;
  {
    std::lock_guard<std::mutex> guard(s_lock);
    fd = s_fd;
  }
  int nOffset = s_nShownOffset.load();
  if (fd < 0) {
    return false;
  }
  if (nOffset < 0) {
    nOffset = 0;  // before any pan the device shows the first page
  }
  std::vector<uint16_t> page(static_cast<size_t>(WIDTH) * HEIGHT);
  size_t nBytes = page.size() * sizeof(uint16_t);
  if (pread(fd, page.data(), nBytes, static_cast<off_t>(nOffset) * LINE_LENGTH) !=
      static_cast<ssize_t>(nBytes)) {
    return false;
  }
  return HS_PNG_bWrite565(zHostPath, page.data(), WIDTH, HEIGHT, WIDTH);
}

void HS_FRAMEBUFFER_vInstallTrigger() {
  struct sigaction sa {};
  sa.sa_handler = onTrigger;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &sa, nullptr);
}

int HS_FRAMEBUFFER_nShownOffset() { return s_nShownOffset.load(); }

int HS_FRAMEBUFFER_nPanCount() { return s_nPans.load(); }
