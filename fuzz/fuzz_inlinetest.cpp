// Fuzz target of the factory test's commands: the input's bytes are the
// station's characters, put into channel 2's receive queue and run through
// the receiver and the handlers in the test state, with no other task
// running; 't' frames reach every test number. The exit ('x'), the erase
// ('e'), the shell ('l', 'm', 'v') and the Bluetooth calls end at hooks: a
// Bluetooth step succeeds or fails as the next input byte says and a
// strength is an input byte. The clock moves on with each look, and a wait
// for a character of the loop-back takes the next input byte, its time
// running out at once when the input is used up. The lines that write
// settings ('w') are budgeted (see fuzz_channel2.h) and turn into reads
// ('r').
//
// The co-processor is a FIFO in its device's place, stocked with canned
// receive blocks (an echo within limits, silence, a late loud echo, two
// equal peaks) ahead of every batch of characters and every tick, so that
// the sonar test's and the tuning test's pings read whole blocks. Three
// bytes of the input are no characters: 0xFE is a tick of the task's timer,
// 0xFD a drawing of the test screen, and 0xFF followed by two bytes a key
// event (the key, its state and the cursor's direction), so that the keypad
// walk, the sonar test's ticks and every screen are reached. Nothing may be
// touched outside a buffer (the six beam rows, the eight limit rows, the
// 4096 samples), and every call must end.
// scripts/fuzz: 8000 runs (a ping moves a block of 12 kB through a FIFO).
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "fuzz_channel2.h"
#include "graphics/g_truetype.h"
#include "platform/h_bluetooth.h"
#include "platform/h_coproc.h"
#include "service/t_inlinetest.h"

namespace {

U32 s_u32Ticks = 0;

void check(bool b) {
  if (!b) std::abort();
}

uint8_t next() { return FUZZ_u8Next(); }

// --- the test's hooks ---------------------------------------------------------------------

void end(int nStatus) { check(nStatus == 10); }
void erase() {}
int shell(const char*) { return next() & 1; }
// Long enough steps that the longest time-out a frame can name ends in
// about 2^15 looks.
U32 ticks() { return s_u32Ticks += 65536; }
BOOLEAN getChar(U16* pu16Entry, U32 u32Ticks) {
  s_u32Ticks += u32Ticks;
  if (g_fuzzNext >= g_fuzzInput.size()) return FALSE;
  *pu16Entry = g_fuzzInput[g_fuzzNext++];
  return TRUE;
}
void pause(U32) {}
constexpr T_INLINETEST_HOOKS s_hooks = {end, erase, shell, ticks, getChar, pause};

int btSocket() { return next() & 1 ? -1 : 50; }
int btConnect(int, const sockaddr_rc*) { return next() & 1 ? -1 : 0; }
ssize_t btWrite(int, const void*, size_t n) { return next() & 1 ? 0 : static_cast<ssize_t>(n); }
ssize_t btRead(int, void* pData, size_t n) {
  const size_t nRead = next() % (n + 1);
  for (size_t i = 0; i < nRead; ++i) static_cast<uint8_t*>(pData)[i] = next();
  return nRead == 0 ? -1 : static_cast<ssize_t>(nRead);
}
int btClose(int) { return 0; }
int btForEachDev(int, int (*pfnFunc)(int, int, long), long lArg) { return pfnFunc(51, 0, lArg) ? 0 : -1; }
int btGetConnList(int, hci_conn_list_req* pList) {
  if (next() & 1) return -1;
  // Whatever count the adapter claims, and addresses from the input.
  pList->conn_num = next();
  for (int i = 0; i < 10; ++i) {
    for (uint8_t& b : pList->conn_info[i].bdaddr.b) b = next();
  }
  return 0;
}
int btOpenDev(int) { return next() & 1 ? -1 : 52; }
int btGetConnInfo(int, hci_conn_info_req* pRequest) {
  pRequest->conn_info->handle = next();
  return next() & 1 ? -1 : 0;
}
int btReadRssi(int, U16, S8* ps8Rssi, int) {
  *ps8Rssi = static_cast<S8>(next());
  return next() & 1 ? -1 : 0;
}
int btCloseDev(int) { return 0; }
constexpr H_BLUETOOTH_OPS s_btOps = {btSocket,      btConnect,    btWrite,       btRead,
                                     btClose,       btForEachDev, btGetConnList, btOpenDev,
                                     btGetConnInfo, btReadRssi,   btCloseDev};

// --- the co-processor -------------------------------------------------------------------

constexpr size_t kNoise = 50;
constexpr size_t kSamples = 4096;
constexpr size_t kBlockBytes = 45 + 3 * (kNoise + kSamples);
constexpr size_t kMostStocked = 24;  // blocks waiting at most, well within the FIFO's room

int s_nFifo = -1;  // the far end of the FIFO
std::vector<std::vector<uint8_t>> s_blocks;
size_t s_nNextBlock = 0;

// A block whose every channel hears the noise and the echo samples given
// (index, value), 0 elsewhere.
std::vector<uint8_t> makeBlock(uint8_t u8Noise, std::initializer_list<std::pair<size_t, uint8_t>> echo) {
  std::vector<uint8_t> block(kBlockBytes, 0);
  block[4 + 33] = static_cast<uint8_t>(kSamples);
  block[4 + 34] = static_cast<uint8_t>(kSamples >> 8);
  block[4 + 35] = kNoise;
  for (size_t c = 0; c < 3; ++c) {
    for (size_t k = 0; k < kNoise; ++k) block[45 + c + 3 * k] = u8Noise;
    for (const auto& [k, u8] : echo) block[45 + 3 * kNoise + c + 3 * k] = u8;
  }
  return block;
}

// Empties the FIFO (blocks not read, commands written), then stocks n
// blocks, the canned ones in turn.
void stock(size_t n) {
  uint8_t au8[16384];
  while (::read(s_nFifo, au8, sizeof au8) > 0) {
  }
  for (size_t i = 0; i < n && i < kMostStocked; ++i) {
    const std::vector<uint8_t>& block = s_blocks[s_nNextBlock++ % s_blocks.size()];
    check(::write(s_nFifo, block.data(), block.size()) == static_cast<ssize_t>(block.size()));
  }
}

// A byte that is no character of the station's.
bool isEvent(uint8_t u8) { return u8 >= 0xFD; }

// The test screen's drawing.
std::vector<uint16_t> s_screen(800 * 480);
BITMAP s_bitmap{};

void runEvent(uint8_t u8) {
  if (u8 == 0xFE) {
    stock(1);
    T_INLINETEST_vTimerTick();
  } else if (u8 == 0xFD) {
    T_INLINETEST_vDrawTestLayer(&s_bitmap, nullptr);
  } else {
    MSG_KEY_CHANGE message{};
    message.header.Cmd = CMD_ID_KEY_CHANGE;
    const uint8_t u8Key = next();
    message.key = 1u << (u8Key % 6);
    message.state = static_cast<KEY_STATE>(1 + (u8Key >> 3) % 3);
    message.cursor = static_cast<CURSOR_POSITION>(next() % 9);
    T_INLINETEST_vHandleKeys(&message);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string sRoot = FUZZ_sStartChannel2("fuzz_inlinetest", STATE_INLINE_TEST);
  mkdir((sRoot + "/dev").c_str(), 0700);
  // A bus with a chip that passes, so that the chip check reads registers.
  std::ofstream(sRoot + "/dev/i2c-1", std::ios::binary).write("\5\1\2\0\0\0\2\0", 8);
  const std::string sSonar = sRoot + "/dev/sonar0";
  if (mkfifo(sSonar.c_str(), 0600) != 0) std::abort();
  s_nFifo = ::open(sSonar.c_str(), O_RDWR | O_NONBLOCK);
  check(s_nFifo >= 0 &&
        ::fcntl(s_nFifo, F_SETPIPE_SZ, 1 << 20) >= static_cast<int>(kMostStocked * kBlockBytes * 2));
  H_COPROC_vInitialize();
  s_blocks = {makeBlock(20, {{100, 120}}), makeBlock(0, {}), makeBlock(255, {{4095, 255}, {2600, 200}}),
              makeBlock(7, {{300, 90}, {1200, 90}, {160, 40}})};
  check(G_TRUETYPE_bInit() == TRUE);
  s_bitmap.pBuffer = reinterpret_cast<uint32_t*>(s_screen.data());
  s_bitmap.pixels_wide = s_bitmap.pixels_wide_full_screen = 800;
  s_bitmap.pixels_high = s_bitmap.pixels_high_full_screen = 480;
  s_bitmap.__u32PixelWidthOfBuffer = 800;
  s_bitmap.__u32PixelHeightOfBuffer = 480;
  s_bitmap.s32ClipRight = s_bitmap.s32ClipRight_full_screen = 799;
  s_bitmap.s32ClipTop = s_bitmap.s32ClipTop_full_screen = 479;
  T_INLINETEST_vSetHooks(&s_hooks);
  H_BLUETOOTH_vSetOps(&s_btOps);
  T_INLINETEST_vTakeTestState();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  FUZZ_vTakeInput(pData, nSize, {'w'}, 'r');
  s_nNextBlock = 0;
  for (;;) {
    // Every 't' of the batch may be a ping's frame: a block for each.
    const size_t nFirst = g_fuzzNext;
    const bool bFed = FUZZ_bFeed(64, isEvent);
    size_t nPings = 1;
    for (size_t i = nFirst; i < g_fuzzNext; ++i) nPings += g_fuzzInput[i] == 't';
    stock(nPings);
    if (bFed || L_QUEUE_Inquire(Q_RECEIVE_UART2) > 0) {
      T_INLINETEST_bHandleRX();
    } else if (g_fuzzNext < g_fuzzInput.size()) {
      runEvent(g_fuzzInput[g_fuzzNext++]);
    } else {
      break;
    }
  }
  return 0;
}
