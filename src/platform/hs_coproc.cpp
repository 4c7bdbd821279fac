// Sonar co-processor stand-in: the simulated co-processor and its model of
// the water.
#include "platform/hs_coproc.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

#include "kernel/l_clock.h"
#include "kernel/l_types.h"
#include "platform/h_coproc.h"

namespace {

// --- constants ------------------------------------------------------------

constexpr size_t HEADER_BYTES = H_COPROC_BLOCK_DATA_OFFSET - H_COPROC_SEQUENCE_SIZE;  // 4

// Offsets within a sequence, besides the counts.
constexpr size_t PULSE_BYTES = 7;
constexpr size_t PULSES = 3;
constexpr size_t POWER0_OFFSET = 21;
constexpr size_t SAMPLE_RATE_OFFSET = 32;
constexpr size_t TX_FAIL_OFFSET = 40;

constexpr U8 TXMODE_TIMER = 1;
constexpr U8 TXMODE_DMA = 2;
constexpr U32 DEFAULT_PERIOD_US = 26;
constexpr double SOUND_SPEED = 1463.0;  // metres per second
// Time of the transmission and the receiver's turnaround before sampling.
constexpr long long PING_OVERHEAD_NS = 500'000;

constexpr double DEFAULT_DEPTH = 12.0;
constexpr double DEFAULT_DRIFT = 1.0;
constexpr int DEFAULT_FISH = 3;
constexpr int MAX_FISH = 8;
// A listen this short hears the transducer's own ringing.
constexpr long FISH_HALF_WIDTH = 3;  // samples either side of a fish echo's peak
// A held fish's echo at the surface: at 8 m and full power its peak comes
// through the 200 kHz gain as about 130, a fish of every size class.
constexpr double HELD_FISH_STRENGTH = 215.0;
constexpr U32 RINGING_SAMPLES = 32;
constexpr double RINGING_LEVEL = 160.0;
constexpr U32 FAULT_COUNT_VALUE = 0xFFFF;

// --- types ----------------------------------------------------------------

// What the model needs of one armed sequence.
struct SEQUENCE {
  std::array<U8, H_COPROC_SEQUENCE_SIZE> au8Raw{};  // the sequence as written
  U32 u32FreqKHz = 0;                               // frequency of the pulse sent
  U32 u32Cycles = 0;                                // its cycles
  bool bTransmit = false;                           // a pulse is sent at all
  U32 u32Power = 0;                                 // TXPOWER of transmitter 0
  U32 u32PeriodUs = DEFAULT_PERIOD_US;              // sample period
  U32 u32Samples = 0;                               // echo samples per channel
  U32 u32Noise = 0;                                 // noise samples per channel
};

// The water as the settings file describes it.
struct WATER {
  double dDepth = DEFAULT_DEPTH;  // metres
  double dDrift = DEFAULT_DRIFT;  // metres either side
  int nFish = DEFAULT_FISH;
  bool bConnected = true;                         // a transducer answers
  bool bBottom = true;                            // a bottom (and its second echo) answers
  double dFishDepth = -1.0;                       // metres of a fish held in the beam; below 0 none
  HS_COPROC_FAULT eFault = HS_COPROC_FAULT_NONE;  // on every read
};

// One fish: where it swims (a share of the bottom depth), how strong its
// echo is, and the slow cycle on which it passes through the beam.
struct FISH {
  double dDepthShare;  // of the bottom depth
  double dStrength;    // echo peak at the surface, before spreading
  double dCycleSec;    // one pass through the beam and back
  double dPhase;       // radians
};

// --- static data ----------------------------------------------------------

constexpr std::array<FISH, MAX_FISH> FISHES = {{
    {0.55, 190.0, 41.0, 0.3},
    {0.30, 150.0, 29.0, 2.1},
    {0.72, 210.0, 53.0, 4.0},
    {0.40, 130.0, 23.0, 1.2},
    {0.63, 170.0, 37.0, 5.1},
    {0.22, 120.0, 19.0, 3.3},
    {0.80, 200.0, 47.0, 0.9},
    {0.48, 160.0, 31.0, 2.7},
}};

// Echo scale of each receive channel: the main receiver, then two weaker.
constexpr std::array<double, H_COPROC_CHANNELS> CHANNEL_GAIN = {1.0, 0.6, 0.35};

std::mutex s_mutex;                                           // guards the state below
std::array<SEQUENCE, H_COPROC_MAX_SEQUENCES> s_aSequences{};  // the armed command
size_t s_nSequences = 0;                                      // 0: nothing armed
size_t s_iNextSequence = 0;                                   // the one the next ping runs
U32 s_u32PingCount = 0;                                       // pings run so far
constexpr U32 RANDOM_SEED = 0x2545F491u;
U32 s_u32Random = RANDOM_SEED;  // noise generator state
struct timespec s_tStart {};    // the model's clock starts here
bool s_bSteppedClock = false;   // the caller steps the model's clock
double s_dModelSeconds = 0.0;   // the stepped clock's time
struct timespec s_tFree {};     // end of the last ping
size_t s_nLastRequest = 0;      // bytes the last read asked for
// Never destroyed: a read may still run in the ping task's thread while the
// process ends.
std::vector<U8>& s_au8Block = *new std::vector<U8>;  // the block being built
std::deque<HS_COPROC_FAULT>& s_queuedFaults =
    *new std::deque<HS_COPROC_FAULT>;                      // one per read, before the file's
std::array<U8, H_COPROC_COMMAND_SIZE> s_au8LastCommand{};  // the last command written
bool s_bHaveCommand = false;                               // one has been written
size_t s_nCommands = 0;                                    // commands written
size_t s_nReads = 0;                                       // reads that ran a ping

// --- static functions -------------------------------------------------------

U32 readLe16(std::span<const U8> a, size_t i) {
  return static_cast<U32>(a[i]) | static_cast<U32>(a[i + 1]) << 8;
}

U32 readLe32(std::span<const U8> a, size_t i) { return readLe16(a, i) | readLe16(a, i + 2) << 16; }

void writeLe32(std::span<U8> a, size_t i, U32 v) {
  for (size_t k = 0; k < 4; ++k) {
    a[i + k] = static_cast<U8>(v >> (8 * k));
  }
}

SEQUENCE decodeSequence(std::span<const U8> a) {
  SEQUENCE seq;
  std::copy(a.begin(), a.end(), seq.au8Raw.begin());
  for (size_t p = 0; p < PULSES; ++p) {
    const size_t o = p * PULSE_BYTES;
    const U8 u8Mode = a[o + 3];
    if ((u8Mode == TXMODE_TIMER || u8Mode == TXMODE_DMA) && a[o + 2] != 0) {
      seq.bTransmit = true;
      seq.u32FreqKHz = readLe16(a, o);
      seq.u32Cycles = a[o + 2];
      break;
    }
  }
  if (seq.u32FreqKHz == 0) {
    seq.u32FreqKHz = 200;
  }
  seq.u32Power = readLe32(a, POWER0_OFFSET);
  seq.u32PeriodUs = a[SAMPLE_RATE_OFFSET] != 0 ? a[SAMPLE_RATE_OFFSET] : DEFAULT_PERIOD_US;
  seq.u32Samples = readLe16(a, H_COPROC_SAMPLES_OFFSET);
  seq.u32Noise = readLe16(a, H_COPROC_NOISE_SAMPLES_OFFSET);
  return seq;
}

// The settings file, read from its start.
WATER readWater(int fd) {
  WATER water;
  char acText[512];
  const ssize_t n = pread(fd, acText, sizeof acText - 1, 0);
  if (n <= 0) {
    return water;
  }
  acText[n] = '\0';
  char* pSave = nullptr;
  for (char* zLine = strtok_r(acText, "\n", &pSave); zLine != nullptr;
       zLine = strtok_r(nullptr, "\n", &pSave)) {
    char acWord[16];
    char acName[16];
    if (sscanf(zLine, "%15s %15s", acWord, acName) == 2 && std::strcmp(acWord, "fault") == 0) {
      static constexpr struct {
        const char* zName;
        HS_COPROC_FAULT eFault;
      } NAMES[] = {{"none", HS_COPROC_FAULT_NONE},        {"nobytes", HS_COPROC_FAULT_NO_BYTES},
                   {"error", HS_COPROC_FAULT_READ_ERROR}, {"txfail", HS_COPROC_FAULT_TX_FAIL},
                   {"cut", HS_COPROC_FAULT_CUT},          {"counts", HS_COPROC_FAULT_COUNTS},
                   {"random", HS_COPROC_FAULT_RANDOM}};
      for (const auto& row : NAMES) {
        if (std::strcmp(acName, row.zName) == 0) water.eFault = row.eFault;
      }
      continue;
    }
    double dValue = 0.0;
    if (zLine[0] == '#' || sscanf(zLine, "%15s %lf", acWord, &dValue) != 2 || !std::isfinite(dValue)) {
      continue;
    }
    if (std::strcmp(acWord, "depth") == 0 && dValue >= 0.5 && dValue <= 600.0) {
      water.dDepth = dValue;
    } else if (std::strcmp(acWord, "drift") == 0 && dValue >= 0.0 && dValue <= 100.0) {
      water.dDrift = dValue;
    } else if (std::strcmp(acWord, "fish") == 0 && dValue >= 0.0 && dValue <= MAX_FISH) {
      water.nFish = static_cast<int>(dValue);
    } else if (std::strcmp(acWord, "transducer") == 0) {
      water.bConnected = dValue != 0.0;
    } else if (std::strcmp(acWord, "bottom") == 0) {
      water.bBottom = dValue != 0.0;
    } else if (std::strcmp(acWord, "fishdepth") == 0 && dValue <= 600.0) {
      water.dFishDepth = dValue;
    }
  }
  // The bottom never wanders above half its depth.
  water.dDrift = std::min(water.dDrift, water.dDepth / 2.0);
  return water;
}

U32 nextRandom() {
  // xorshift32: cheap, and the same noise on every run.
  s_u32Random ^= s_u32Random << 13;
  s_u32Random ^= s_u32Random >> 17;
  s_u32Random ^= s_u32Random << 5;
  return s_u32Random;
}

double secondsSince(const struct timespec& t0, const struct timespec& t1) {
  return static_cast<double>(t1.tv_sec - t0.tv_sec) + static_cast<double>(t1.tv_nsec - t0.tv_nsec) * 1e-9;
}

struct timespec addNanos(struct timespec t, long long nNanos) {
  const long long nTotal = static_cast<long long>(t.tv_nsec) + nNanos;
  t.tv_sec += static_cast<time_t>(nTotal / 1'000'000'000);
  t.tv_nsec = static_cast<long>(nTotal % 1'000'000'000);
  return t;
}

bool before(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The bottom depth at model time t: the set depth, wandering slowly on two
// cycles so that the bottom line rises and falls like a real one.
double bottomDepth(const WATER& water, double t) {
  const double dWave = 0.7 * std::sin(2.0 * M_PI * t / 97.0) + 0.3 * std::sin(2.0 * M_PI * t / 23.0);
  return water.dDepth + water.dDrift * dWave;
}

// Echo of one ping on the main receiver, sample by sample, before noise and
// the channel's scale: ring-down at the transducer, fish, the bottom with
// its tail and its second echo off the surface.
void modelEcho(const SEQUENCE& seq, const WATER& water, double t, std::vector<double>& adEcho) {
  std::fill(adEcho.begin(), adEcho.end(), 0.0);
  if (!seq.bTransmit || !water.bConnected) {
    return;
  }
  if (adEcho.size() <= RINGING_SAMPLES) {
    std::fill(adEcho.begin(), adEcho.end(), RINGING_LEVEL);
    return;
  }
  const double dMetresPerSample = static_cast<double>(seq.u32PeriodUs) * SOUND_SPEED / 2'000'000.0;
  const auto samplesFor = [&](double dMetres) { return dMetres / dMetresPerSample; };
  const bool bLowFrequency = seq.u32FreqKHz <= 150;
  double dPower = 1.0;
  if (seq.u32Power == 1) {
    dPower = 0.55;
  } else if (seq.u32Power == 2) {
    dPower = 0.8;
  }
  const auto spreading = [](double dMetres) { return 1.0 / (1.0 + dMetres / 120.0); };
  const double dPulseUs = 1000.0 * static_cast<double>(seq.u32Cycles) / static_cast<double>(seq.u32FreqKHz);
  const size_t nPulse = std::max<size_t>(1, static_cast<size_t>(std::lround(dPulseUs / seq.u32PeriodUs)));
  const size_t nSamples = adEcho.size();

  // A fish's echo swells over a few samples either side of its peak at the
  // fish's depth, as a body sounded by the beam's cone does; the neighbours
  // stay well below the peak whatever the texture.
  const auto addFish = [&](double dMetres, double dPeak) {
    const double dCentre = samplesFor(dMetres);
    if (dCentre < 0.0 || dCentre >= static_cast<double>(nSamples)) {
      return;
    }
    const long kCentre = std::lround(dCentre);
    for (long d = -FISH_HALF_WIDTH; d <= FISH_HALF_WIDTH; ++d) {
      const long k = kCentre + d;
      if (k < 0 || k >= static_cast<long>(nSamples)) {
        continue;
      }
      const double dShare = 1.0 - static_cast<double>(std::labs(d)) / (FISH_HALF_WIDTH + 1.0);
      adEcho[static_cast<size_t>(k)] = std::max(adEcho[static_cast<size_t>(k)], dPeak * dShare);
    }
  };

  const auto addPulse = [&](double dMetres, double dPeak) {
    const double dStart = samplesFor(dMetres);
    if (dStart < 0.0 || dStart >= static_cast<double>(nSamples)) {
      return;
    }
    const size_t k0 = static_cast<size_t>(std::lround(dStart));
    for (size_t k = k0; k < std::min(nSamples, k0 + nPulse); ++k) {
      adEcho[k] = std::max(adEcho[k], dPeak);
    }
  };

  // Ring-down of the transducer after the pulse: strong, gone within a
  // quarter of a metre past the pulse.
  const double dRingSamples = static_cast<double>(nPulse) + samplesFor(0.25);
  for (size_t k = 0; k < nSamples && static_cast<double>(k) < dRingSamples * 3.0; ++k) {
    adEcho[k] = 220.0 * dPower * std::exp(-static_cast<double>(k) / dRingSamples);
  }

  const double dBottom = bottomDepth(water, t);
  for (int i = 0; i < water.nFish; ++i) {
    const FISH& fish = FISHES[static_cast<size_t>(i)];
    const double dPass = std::sin(2.0 * M_PI * t / fish.dCycleSec + fish.dPhase);
    if (dPass < 0.3) {
      continue;  // out of the beam for now
    }
    const double dDepth =
        dBottom * (fish.dDepthShare + 0.05 * std::sin(2.0 * M_PI * t / (3.0 * fish.dCycleSec)));
    // Strongest in the middle of the beam; a wide low-frequency beam
    // sees more of every fish.
    const double dBeam = (dPass - 0.3) / 0.7 * (bLowFrequency ? 1.2 : 1.0);
    addFish(dDepth, std::min(235.0, fish.dStrength * dBeam * dPower * spreading(dDepth)));
  }
  if (water.dFishDepth >= 0.0) {
    addFish(water.dFishDepth, std::min(235.0, HELD_FISH_STRENGTH * dPower * spreading(water.dFishDepth)));
  }

  const double dBottomPeak = 250.0 * dPower * spreading(dBottom);
  const double dBottomStart = samplesFor(dBottom);
  if (!water.bBottom || dBottomStart >= static_cast<double>(nSamples)) {
    return;
  }
  const size_t kBottom = static_cast<size_t>(std::lround(dBottomStart));
  // The return of the ground below the bottom fades over a distance that
  // grows with the depth (a wider footprint), longer at low frequency.
  const double dTail = samplesFor(1.0 * (1.0 + dBottom / 30.0) * (bLowFrequency ? 1.5 : 1.0));
  for (size_t k = kBottom; k < nSamples; ++k) {
    const size_t nInto = k - kBottom;
    double dValue = dBottomPeak;
    if (nInto >= nPulse) {
      const double dFade = std::exp(-static_cast<double>(nInto - nPulse) / dTail);
      if (dFade < 0.01) {
        break;
      }
      dValue = dBottomPeak * 0.7 * dFade;
    }
    adEcho[k] = std::max(adEcho[k], dValue);
  }
  // The echo that went up to the surface and down once more.
  addPulse(2.0 * dBottom, 0.25 * dBottomPeak * spreading(dBottom));
}

void buildBlock(const SEQUENCE& seq, const WATER& water, double t) {
  const size_t nNoise = seq.u32Noise;
  const size_t nSamples = seq.u32Samples;
  s_au8Block.assign(H_COPROC_BLOCK_DATA_OFFSET + H_COPROC_CHANNELS * (nNoise + nSamples), 0);
  const std::span<U8> block(s_au8Block);
  writeLe32(block, 0, s_u32PingCount);
  std::copy(seq.au8Raw.begin(), seq.au8Raw.end(), block.begin() + HEADER_BYTES);
  block[HEADER_BYTES + TX_FAIL_OFFSET] = 0;  // the stand-in's transmitter never fails

  std::vector<double> adEcho(nSamples);
  modelEcho(seq, water, t, adEcho);
  for (size_t c = 0; c < H_COPROC_CHANNELS; ++c) {
    for (size_t k = 0; k < nNoise; ++k) {
      block[H_COPROC_BLOCK_DATA_OFFSET + c + H_COPROC_CHANNELS * k] = static_cast<U8>(3 + nextRandom() % 10);
    }
    const size_t oEcho = H_COPROC_BLOCK_DATA_OFFSET + H_COPROC_CHANNELS * nNoise + c;
    for (size_t k = 0; k < nSamples; ++k) {
      // A rough texture of +-15 % on every echo, noise of 3 to 12 below.
      const double dTexture = 0.85 + 0.3 * static_cast<double>(nextRandom() % 1000) / 1000.0;
      const double dValue =
          3.0 + static_cast<double>(nextRandom() % 10) + adEcho[k] * CHANNEL_GAIN[c] * dTexture;
      block[oEcho + H_COPROC_CHANNELS * k] = static_cast<U8>(std::min(255.0, dValue));
    }
  }
}

// Spoils the block just built as the fault says; returns the bytes to
// serve, or -1 for a failed read.
ssize_t applyFault(HS_COPROC_FAULT eFault, size_t nBytes) {
  const std::span<U8> block(s_au8Block);
  switch (eFault) {
    case HS_COPROC_FAULT_NO_BYTES:
      return 0;
    case HS_COPROC_FAULT_READ_ERROR:
      return -1;
    case HS_COPROC_FAULT_TX_FAIL:
      block[HEADER_BYTES + TX_FAIL_OFFSET] = 1;
      break;
    case HS_COPROC_FAULT_CUT:
      return static_cast<ssize_t>(std::min(nBytes, block.size() / 2));
    case HS_COPROC_FAULT_COUNTS:
      block[HEADER_BYTES + H_COPROC_SAMPLES_OFFSET] = static_cast<U8>(FAULT_COUNT_VALUE);
      block[HEADER_BYTES + H_COPROC_SAMPLES_OFFSET + 1] = static_cast<U8>(FAULT_COUNT_VALUE >> 8);
      block[HEADER_BYTES + H_COPROC_NOISE_SAMPLES_OFFSET] = static_cast<U8>(FAULT_COUNT_VALUE);
      block[HEADER_BYTES + H_COPROC_NOISE_SAMPLES_OFFSET + 1] = static_cast<U8>(FAULT_COUNT_VALUE >> 8);
      break;
    case HS_COPROC_FAULT_RANDOM:
      for (U8& b : block) b = static_cast<U8>(nextRandom());
      break;
    case HS_COPROC_FAULT_NONE:
      break;
  }
  return static_cast<ssize_t>(std::min(nBytes, block.size()));
}

void sleepUntil(const struct timespec& tEnd) { L_CLOCK_vSleepUntil(&tEnd); }

}  // namespace

// --- public functions ---------------------------------------------------------

void HS_COPROC_vAttach(int /*fd*/) {
  const std::lock_guard<std::mutex> guard(s_mutex);
  s_nSequences = 0;
  s_iNextSequence = 0;
  s_u32PingCount = 0;
  s_bHaveCommand = false;
  s_nCommands = 0;
  s_nReads = 0;
  // The same noise after every attach: a recording made twice is the same.
  s_u32Random = RANDOM_SEED;
  s_bSteppedClock = false;
  s_dModelSeconds = 0.0;
  L_CLOCK_vNow(&s_tStart);
  s_tFree = s_tStart;
}

ssize_t HS_COPROC_nWrite(int /*fd*/, const void* pvData, size_t nBytes) {
  if (pvData == nullptr || nBytes != H_COPROC_COMMAND_SIZE) {
    errno = EINVAL;
    return -1;
  }
  const std::span<const U8> command(static_cast<const U8*>(pvData), H_COPROC_COMMAND_SIZE);
  const size_t nCount = command[H_COPROC_COUNT_OFFSET];
  if (nCount > H_COPROC_MAX_SEQUENCES) {
    errno = EINVAL;
    return -1;
  }
  const std::lock_guard<std::mutex> guard(s_mutex);
  std::copy(command.begin(), command.end(), s_au8LastCommand.begin());
  s_bHaveCommand = true;
  ++s_nCommands;
  for (size_t i = 0; i < nCount; ++i) {
    s_aSequences[i] = decodeSequence(command.subspan(i * H_COPROC_SEQUENCE_SIZE, H_COPROC_SEQUENCE_SIZE));
  }
  s_nSequences = nCount;
  s_iNextSequence = 0;
  return static_cast<ssize_t>(H_COPROC_COMMAND_SIZE);
}

ssize_t HS_COPROC_nRead(int fd, void* pvData, size_t nBytes) {
  struct timespec tEnd {};
  ssize_t nServed = 0;
  {
    const std::lock_guard<std::mutex> guard(s_mutex);
    s_nLastRequest = nBytes;
    if (nBytes == 0 || s_nSequences == 0 || pvData == nullptr) {
      return 0;
    }
    const SEQUENCE& seq = s_aSequences[s_iNextSequence];
    s_iNextSequence = (s_iNextSequence + 1) % s_nSequences;
    ++s_u32PingCount;
    ++s_nReads;

    // The ping starts when the previous one has ended, or now when the
    // co-processor has been idle since.
    struct timespec tNow {};
    L_CLOCK_vNow(&tNow);
    const struct timespec tPing = before(tNow, s_tFree) ? s_tFree : tNow;
    const long long nListenNs =
        static_cast<long long>(seq.u32Noise + seq.u32Samples) * seq.u32PeriodUs * 1000;
    tEnd = addNanos(tPing, PING_OVERHEAD_NS + nListenNs);
    s_tFree = tEnd;

    const WATER water = readWater(fd);
    if (s_bSteppedClock) {
      // The caller's clock: the block is served at once.
      tEnd = tNow;
      s_tFree = tNow;
    }
    buildBlock(seq, water, s_bSteppedClock ? s_dModelSeconds : secondsSince(s_tStart, tPing));
    HS_COPROC_FAULT eFault = water.eFault;
    if (!s_queuedFaults.empty()) {
      eFault = s_queuedFaults.front();
      s_queuedFaults.pop_front();
    }
    nServed = applyFault(eFault, nBytes);
    if (nServed > 0) {
      std::memcpy(pvData, s_au8Block.data(), static_cast<size_t>(nServed));
    }
  }
  // The block is only complete once the echo of its last sample is in.
  sleepUntil(tEnd);
  if (nServed < 0) {
    errno = EIO;
  }
  return nServed;
}

void HS_COPROC_vStepModelClock(double dSeconds) {
  const std::lock_guard<std::mutex> guard(s_mutex);
  s_bSteppedClock = true;
  s_dModelSeconds = dSeconds;
}

size_t HS_COPROC_nLastReadRequest() {
  const std::lock_guard<std::mutex> guard(s_mutex);
  return s_nLastRequest;
}

void HS_COPROC_vQueueFaults(std::initializer_list<HS_COPROC_FAULT> faults) {
  const std::lock_guard<std::mutex> guard(s_mutex);
  s_queuedFaults.assign(faults.begin(), faults.end());
}

bool HS_COPROC_bLastCommand(unsigned char* pau8Command) {
  const std::lock_guard<std::mutex> guard(s_mutex);
  if (s_bHaveCommand && pau8Command != nullptr) {
    std::copy(s_au8LastCommand.begin(), s_au8LastCommand.end(), pau8Command);
  }
  return s_bHaveCommand;
}

size_t HS_COPROC_nCommandsWritten() {
  const std::lock_guard<std::mutex> guard(s_mutex);
  return s_nCommands;
}

size_t HS_COPROC_nReadsServed() {
  const std::lock_guard<std::mutex> guard(s_mutex);
  return s_nReads;
}
