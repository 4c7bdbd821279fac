// Sonar co-processor and analogue inputs.
#include "platform/h_coproc.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>

#include "kernel/h_tick.h"
#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "kernel/h_hostpath.h"
#include "platform/h_mmu.h"
#include "platform/hs_ainput.h"
#include "platform/hs_board.h"
#include "platform/hs_coproc.h"

// --- constants ----------------------------------------------------------------

namespace {

// A receive of this many bytes or fewer is no ping.
constexpr S32 LEAST_PING_BYTES = 8;

constexpr U32 ADC_INTERVAL_MS = 500;
constexpr U32 ADC_SCALE = 16;
constexpr size_t ADC_INPUTS = 3;
enum ADC_INPUT : size_t { ADC_SUPPLY = 0, ADC_WATER = 1, ADC_TRANSDUCER = 2 };
constexpr std::array<const char*, ADC_INPUTS> ADC_PATHS = {"/dev/ainput0", "/dev/ainput1", "/dev/ainput2"};

// --- static data ------------------------------------------------------------------

// Descriptors, -1 while closed. A plain file in a device's place is a
// stand-in of the scratch root (see platform/hs_coproc.h, hs_ainput.h).
int s_iSonarFileHandle = -1;
bool s_bSonarStandIn = false;
std::array<int, ADC_INPUTS> s_aiAdcFileHandles = {-1, -1, -1};
std::array<bool, ADC_INPUTS> s_abAdcStandIn = {};

U16 s_u16NoiseSampleSize = 0;  // largest noise-sample count of any command sent
U32 s_u32SampleSize = 0;       // bytes the next receive asks for

std::atomic<H_COPROC_ADC_SINK> s_pAdcSink{nullptr};  // where the readings go
bool s_bAdcRead = false;                             // a reading has been taken
U32 u32LastTime = 0;                                 // its time, milliseconds
// The last good raw readings, and whether each input has given one.
std::array<U16, ADC_INPUTS> s_au16Adc = {};
std::array<bool, ADC_INPUTS> s_abAdcGood = {};

// --- static functions --------------------------------------------------------------

U32 readLe16(const U8* p) { return static_cast<U32>(p[0]) | static_cast<U32>(p[1]) << 8; }

int openDevice(const char* zPath, int nFlags) {
  int fd;
  do {
    fd = open(H_HOSTPATH_sMap(zPath).c_str(), nFlags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Sets the receive size from a command about to be sent; FALSE for a
// command the co-processor cannot run (more than 6 sequences), which would
// also ask for more than the transfer buffer holds.
bool takeReceiveSize(const U8* pau8Command) {
  const U32 u32Count = pau8Command[H_COPROC_COUNT_OFFSET];
  if (u32Count > H_COPROC_MAX_SEQUENCES) {
    return false;
  }
  if (u32Count == 0) {
    return true;
  }
  U32 u32Samples = 0;
  U32 u32Noise = s_u16NoiseSampleSize;
  for (U32 i = 0; i < u32Count; ++i) {
    const U8* pSequence = pau8Command + i * H_COPROC_SEQUENCE_SIZE;
    u32Samples = std::max(u32Samples, readLe16(pSequence + H_COPROC_SAMPLES_OFFSET));
    u32Noise = std::max(u32Noise, readLe16(pSequence + H_COPROC_NOISE_SAMPLES_OFFSET));
  }
  s_u16NoiseSampleSize = static_cast<U16>(u32Noise);
  // Counts are 16-bit, so a block can be asked for that is four times the
  // buffer; the read never asks for more than the buffer holds.
  s_u32SampleSize = std::min(H_COPROC_CHANNELS * (u32Samples + u32Noise) + H_COPROC_BLOCK_DATA_OFFSET,
                             H_COPROC_TRANSFER_BUFFER_SIZE);
  return true;
}

S32 sendCommand(const U8* pau8Command) {
  if (!takeReceiveSize(pau8Command)) {
    return -1;
  }
  ssize_t n;
  do {
    n = s_bSonarStandIn ? HS_COPROC_nWrite(s_iSonarFileHandle, pau8Command, H_COPROC_COMMAND_SIZE)
                        : write(s_iSonarFileHandle, pau8Command, H_COPROC_COMMAND_SIZE);
  } while (n < 0 && errno == EINTR);
  return static_cast<S32>(n);
}

S32 receiveBlock(U8* pau8Data) {
  ssize_t n;
  do {
    n = s_bSonarStandIn ? HS_COPROC_nRead(s_iSonarFileHandle, pau8Data, s_u32SampleSize)
                        : read(s_iSonarFileHandle, pau8Data, s_u32SampleSize);
  } while (n < 0 && errno == EINTR);
  if (n > LEAST_PING_BYTES) {
    H_COPROC_vReadAdcInputs();
  }
  return static_cast<S32>(n);
}

// One input's raw reading into s_au16Adc; a failed or short read keeps the
// last good one.
void readAdc(size_t i) {
  U16 u16Value = 0;
  ssize_t n;
  do {
    n = s_abAdcStandIn[i] ? HS_AINPUT_nRead(s_aiAdcFileHandles[i], &u16Value, sizeof u16Value)
                          : read(s_aiAdcFileHandles[i], &u16Value, sizeof u16Value);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof u16Value)) {
    s_au16Adc[i] = u16Value;
    s_abAdcGood[i] = true;
  }
}

void publishAdc(H_COPROC_ADC_INPUT eInput, size_t i) {
  const H_COPROC_ADC_SINK pSink = s_pAdcSink.load();
  if (s_abAdcGood[i] && pSink != nullptr) {
    pSink(eInput, static_cast<U32>(s_au16Adc[i]) * ADC_SCALE);
  }
}

}  // namespace

// --- public data and functions ---------------------------------------------------------

U8* gpu8NonCachedDataBlock = nullptr;

void H_COPROC_vInitialize() {
  const L_MUTEX_Guard guard(RES_COPROC_INIT);
  if (gpu8NonCachedDataBlock == nullptr) {
    gpu8NonCachedDataBlock =
        reinterpret_cast<U8*>(H_MMU_pu32AllocateNonCachedArea(H_COPROC_TRANSFER_BUFFER_SIZE));
  }
  if (s_iSonarFileHandle < 0) {
    s_iSonarFileHandle = openDevice("/dev/sonar0", O_RDWR);
    if (s_iSonarFileHandle >= 0) {
      s_bSonarStandIn = HS_BOARD_bIsStandIn(s_iSonarFileHandle);
      if (s_bSonarStandIn) {
        HS_COPROC_vAttach(s_iSonarFileHandle);
      }
    }
  }
  for (size_t i = 0; i < ADC_INPUTS; ++i) {
    if (s_aiAdcFileHandles[i] < 0) {
      s_aiAdcFileHandles[i] = openDevice(ADC_PATHS[i], O_RDONLY);
      s_abAdcStandIn[i] = s_aiAdcFileHandles[i] >= 0 && HS_BOARD_bIsStandIn(s_aiAdcFileHandles[i]);
    }
  }
  for (size_t i = 0; i < ADC_INPUTS; ++i) {
    if (s_aiAdcFileHandles[i] < 0) {
      log_me("%s(): Could not open adc input dev files, disabling adc input\n", "H_COPROC_vInitialize");
      opt_noadc = TRUE;
    }
  }
}

S32 H_COPROC_s32Transfer(U8* pau8Data, const U32 /*u32TransferSize*/, COPROC_DATA_DIRECTION eDirection) {
  if (s_iSonarFileHandle < 0 || pau8Data == nullptr) {
    return -1;
  }
  switch (eDirection) {
    case SEND_TO_COPROC:
      return sendCommand(pau8Data);
    case RECEIVE_FROM_COPROC:
      return receiveBlock(pau8Data);
  }
  return -1;
}

void H_COPROC_vSetAdcSink(H_COPROC_ADC_SINK pSink) { s_pAdcSink.store(pSink); }

void H_COPROC_vReadAdcInputs() {
  if (opt_noadc) {
    return;
  }
  const U32 u32Now = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
  if (s_bAdcRead && H_TICK_u32ElapsedTime(u32LastTime, u32Now) < ADC_INTERVAL_MS) {
    return;
  }
  for (size_t i = 0; i < ADC_INPUTS; ++i) {
    readAdc(i);
  }
  publishAdc(H_COPROC_ADC_SUPPLY, ADC_SUPPLY);
  publishAdc(H_COPROC_ADC_TRANSDUCER, ADC_TRANSDUCER);
  publishAdc(H_COPROC_ADC_WATER, ADC_WATER);
  u32LastTime = u32Now;
  s_bAdcRead = true;
}

U32 H_COPROC_u32MilliSecondsToAdcReading() {
  if (opt_noadc) {
    return UINT32_MAX;
  }
  if (!s_bAdcRead) {
    return 0;
  }
  const U32 u32Elapsed = H_TICK_u32ElapsedTime(u32LastTime, H_TICK_u32ReadFreeRunningTimerInMilliSeconds());
  return u32Elapsed >= ADC_INTERVAL_MS ? 0 : ADC_INTERVAL_MS - u32Elapsed;
}

BOOLEAN H_COPROC_bCoprocessorReady() { return s_iSonarFileHandle >= 0 ? TRUE : FALSE; }

void H_COPROC_vSimulate(const BOOLEAN /*bSimulate*/) {}

void H_COPROC_vRefresh() {}
