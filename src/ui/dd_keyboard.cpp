// Keypad driver: the reading thread and the key flags it keeps.
#include "ui/dd_keyboard.h"

#include <fcntl.h>
#include <linux/input.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "kernel/l_clock.h"
#include "kernel/l_utils.h"
#include "kernel/h_hostpath.h"
#include "platform/hs_board.h"

// clang-format off
const U16 dev_key_codes[DKEY_NUM_KEYS] = {
    46,   // DKEY_POWER
    50,   // DKEY_MENU
    30,   // DKEY_EXIT
    28,   // DKEY_VIEW
    106,  // DKEY_ZOOM_IN
    103,  // DKEY_ZOOM_OUT
    36,   // DKEY_MARK
    18,   // DKEY_GOTO
    24,   // DKEY_INFO
    105,  // DKEY_CURSOR_UP
    108,  // DKEY_CURSOR_DOWN
    23,   // DKEY_CURSOR_LEFT
    49,   // DKEY_CURSOR_RIGHT
};
// clang-format on

namespace {

constexpr U16 kTypeKey = 1;  // EV_KEY
constexpr S32 kRelease = 0;  // the key went up
constexpr S32 kPress = 1;    // the key went down (2, the device's repeat, is ignored)
constexpr size_t kRecordSize = sizeof(struct input_event);
constexpr std::array<U64, 2> fk_timeouts = {250, 100};  // ms released, pressed

// One flag per physical key, written by the reading thread and copied by
// the scans without a lock: each is one byte that a scan sees either before
// or after a change.
std::array<std::atomic<BOOLEAN>, DKEY_NUM_KEYS> s_state{};
std::atomic<bool> hw_thread{false};         // the reading thread was started
std::atomic<bool> s_bReaderRunning{false};  // and has not ended
const char* const devname = DD_KEYBOARD_DEVICE;

// The fake key, kept by the scans' thread only.
U64 fk_lasttime = 200;
U32 fk_currstate = 0;

// The test clock: s_bClockHeld stops the kernel clock at s_u64HeldAt.
std::atomic<bool> s_bClockHeld{false};
std::atomic<U64> s_u64HeldAt{0};

void s_vReleaseAll() {
  for (auto& flag : s_state) flag.store(FALSE, std::memory_order_relaxed);
}

int s_nOpenDevice() {
  const std::string sPath = H_HOSTPATH_sMap(devname);
  struct stat st {};
  if (stat(sPath.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) return HS_BOARD_nOpenKeypadFifo(sPath.c_str());
  return open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

void DD_KEYBOARD_vReadDevice(int fd) {
  std::array<U8, 64 * kRecordSize> buffer{};
  size_t nHeld = 0;  // bytes of an incomplete record kept from the last read
  for (;;) {
    // The wait for a record is the kernel's, so that a test clock sees a
    // key that is written while every task waits.
    struct pollfd pfd = {fd, POLLIN, 0};
    if (L_CLOCK_nPoll(&pfd, 1, -1) < 0 && errno != EINTR) return;
    const ssize_t n = read(fd, buffer.data() + nHeld, buffer.size() - nHeld);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    nHeld += static_cast<size_t>(n);
    const size_t nUsed = DD_KEYBOARD_nTakeRecords(buffer.data(), nHeld);
    std::memmove(buffer.data(), buffer.data() + nUsed, nHeld - nUsed);
    nHeld -= nUsed;
  }
}

void DD_KEYBOARD_vInit(void) {
  if (hw_thread.exchange(true)) return;
  s_vReleaseAll();
  s_bReaderRunning.store(true);
  if (L_UTILS_threadCreateSimpleThread("keyboard", DD_KEYBOARD_vThread, nullptr) == pthread_t{}) {
    s_bReaderRunning.store(false);
  }
}

void* DD_KEYBOARD_vThread(void* /*vptr*/) {
  L_UTILS_bSetRealtimePriority("key thread");
  pthread_detach(pthread_self());
  show_linux_priority("key thread");
  const int fd = s_nOpenDevice();
  if (fd >= 0) {
    DD_KEYBOARD_vReadDevice(fd);
    close(fd);
  }
  // A key that was down when the device failed would otherwise stay down for
  // the rest of the run: a held POWER would power the unit off, a held
  // cursor key repeat for ever. With the device gone every key is released.
  s_vReleaseAll();
  s_bReaderRunning.store(false);
  return nullptr;
}

size_t DD_KEYBOARD_nTakeRecords(const U8* pBytes, size_t n) {
  const size_t nWhole = n - n % kRecordSize;
  for (size_t i = 0; i < nWhole; i += kRecordSize) {
    struct input_event ev {};
    std::memcpy(&ev, pBytes + i, kRecordSize);
    if (ev.type != kTypeKey || (ev.value != kRelease && ev.value != kPress)) continue;
    for (U32 k = 0; k < DKEY_NUM_KEYS; ++k) {
      if (dev_key_codes[k] == ev.code) {
        s_state[k].store(ev.value == kPress ? TRUE : FALSE, std::memory_order_relaxed);
        break;
      }
    }
  }
  return nWhole;
}

void DD_KEYBOARD_vGetState(BOOLEAN* pbList) {
  // A fake-key value outside the 13 keys means no fake key.
  if (opt_fakekey < DKEY_NUM_KEYS) {
    const U64 u64Now = DD_KEYBOARD_u64Now();
    if (u64Now > fk_lasttime) {
      fk_currstate ^= 1u;
      s_state[opt_fakekey].store(fk_currstate != 0 ? TRUE : FALSE, std::memory_order_relaxed);
      fk_lasttime = u64Now + fk_timeouts[fk_currstate];
    }
  }
  for (U32 k = 0; k < DKEY_NUM_KEYS; ++k) pbList[k] = s_state[k].load(std::memory_order_relaxed);
}

void DD_KEYBOARD_vPhasedScan(void) {}

BOOLEAN DD_KEYBOARD_bPowerFlag(void) { return s_state[DKEY_POWER].load(std::memory_order_relaxed); }

BOOLEAN DD_KEYBOARD_bReaderRunning(void) { return s_bReaderRunning.load() ? TRUE : FALSE; }

U64 DD_KEYBOARD_u64Now(void) {
  return s_bClockHeld.load() ? s_u64HeldAt.load() : L_CLOCK_qwGetTimeInMillis();
}

void DD_KEYBOARD_vAdvanceClock(U32 u32Millis) {
  if (!s_bClockHeld.load()) {
    s_u64HeldAt.store(L_CLOCK_qwGetTimeInMillis());
    s_bClockHeld.store(true);
  }
  s_u64HeldAt.fetch_add(u32Millis);
}
