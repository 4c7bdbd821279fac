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
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "kernel/l_clock.h"
#include "kernel/h_hostpath.h"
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

// The person's screenshot trigger. Writing a PNG is nothing a signal
// handler may do, so the handler only writes one byte into a pipe; a
// thread of its own, started with every signal blocked so that no handler
// ever runs on it, reads the pipe and writes the shot.
std::atomic<int> s_fdTriggerRead{-1};   // the server's end of the pipe
std::atomic<int> s_fdTriggerWrite{-1};  // the handler's end, non-blocking
std::atomic<pid_t> s_triggerPid{0};     // the process whose server runs

void onTrigger(int) {
  const int nSaved = errno;
  const char cRequest = 1;
  const int fd = s_fdTriggerWrite.load(std::memory_order_relaxed);
  if (fd >= 0 && write(fd, &cRequest, 1) < 0) {
    // A full pipe already holds a request that is not served yet.
  }
  errno = nSaved;
}

// Writes the page shown to /tmp/screen.png of the scratch root: first as
// "<name>.part", renamed when whole, so that a reader never finds half a
// picture under the name.
void writeScreenShot() {
  const std::string sPath = H_HOSTPATH_sMap("/tmp/screen.png");
  const std::string sPart = sPath + ".part";
  if (!HS_FRAMEBUFFER_bSnapshot(sPart.c_str()) || std::rename(sPart.c_str(), sPath.c_str()) != 0) {
    unlink(sPart.c_str());
  }
}

void serveTrigger(int fdRead) {
  for (;;) {
    // Requests that came while a shot was written are served by one shot.
    char acRequests[64];
    const ssize_t n = read(fdRead, acRequests, sizeof acRequests);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;
    }
    writeScreenShot();
  }
}

// Waits until the next frame boundary of the monotonic clock.
void waitForFrame() {
  timespec now{};
  L_CLOCK_vNow(&now);
  long long ns = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
  long long next = (ns / FRAME_NS + 1) * FRAME_NS;
  timespec until{static_cast<time_t>(next / 1'000'000'000LL), static_cast<long>(next % 1'000'000'000LL)};
  L_CLOCK_vSleepUntil(&until);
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
  static std::mutex s_installLock;
  std::lock_guard<std::mutex> guard(s_installLock);
  // Once per process; a child made by fork has no copy of the server.
  const pid_t pid = getpid();
  if (s_triggerPid.load() == pid) {
    return;
  }
  int afd[2];
  if (pipe2(afd, O_CLOEXEC) != 0) {
    return;
  }
  fcntl(afd[1], F_SETFL, O_NONBLOCK);  // the handler must never block
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);  // the server inherits the mask
  bool bStarted = true;
  try {
    std::thread(serveTrigger, afd[0]).detach();
  } catch (const std::system_error&) {
    bStarted = false;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (!bStarted) {
    close(afd[0]);
    close(afd[1]);
    return;
  }
  // The ends a forked child inherited belong to its parent's server.
  const int fdOldRead = s_fdTriggerRead.exchange(afd[0]);
  const int fdOldWrite = s_fdTriggerWrite.exchange(afd[1]);
  if (fdOldRead >= 0) {
    close(fdOldRead);
  }
  if (fdOldWrite >= 0) {
    close(fdOldWrite);
  }
  struct sigaction sa {};
  sa.sa_handler = onTrigger;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &sa, nullptr);
  s_triggerPid.store(pid);
}

int HS_FRAMEBUFFER_nShownOffset() { return s_nShownOffset.load(); }

int HS_FRAMEBUFFER_nPanCount() { return s_nPans.load(); }
