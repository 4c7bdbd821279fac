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
constexpr double DEFAULT_HARDNESS = 0.5;
constexpr long FISH_HALF_WIDTH = 3;  // samples either side of a fish echo's peak
// A held fish's echo at the surface: at 8 m and full power its peak comes
// through the 200 kHz gain as about 130, a fish of every size class.
constexpr double HELD_FISH_STRENGTH = 225.0;
// A listen this short hears the transducer's own ringing.
constexpr U32 RINGING_SAMPLES = 32;
constexpr double RINGING_LEVEL = 160.0;
constexpr U32 FAULT_COUNT_VALUE = 0xFFFF;

// Levels are the receiver's byte: a logarithmic amplitude of 90 dB over
// 255 counts, before any gain the unit applies.
constexpr double COUNTS_PER_DB = 255.0 / 90.0;
// Transmit power below the highest, in dB.
constexpr double LOW_POWER_DB = -8.0;
constexpr double MEDIUM_POWER_DB = -3.0;
// Half the beam's width where its two-way response is 6 dB down: the
// 200 kHz beam is narrow, the low frequency's wide.
constexpr double HALF_BEAM_DEG_HIGH = 10.0;
constexpr double HALF_BEAM_DEG_LOW = 25.0;
// Absorption of fresh water, one way, in dB per metre.
constexpr double ABSORPTION_DB_PER_M_HIGH = 0.01;
constexpr double ABSORPTION_DB_PER_M_LOW = 0.003;
// The bottom's return at 1 m at full power, in counts: the soft ground's,
// and what the hardest adds.
constexpr double BOTTOM_LEVEL_SOFT = 262.0;
constexpr double BOTTOM_LEVEL_HARD_EXTRA = 25.0;
// The ground's first reflection, straight below, is a mirror's: the
// flanks of the beam, a moment later, return this much less, in dB.
constexpr double SPECULAR_EXCESS_DB = 4.0;
// Below its first reflection the ground returns sound from within: weaker
// by GROUND_DROP_DB and fading by GROUND_FADE_DB_PER_M deeper, the first
// figure of each for the softest ground, the second what the hardest adds.
constexpr double GROUND_DROP_DB = 4.0;
constexpr double GROUND_DROP_HARD_DB = 14.0;
constexpr double GROUND_FADE_DB_PER_M = 6.0;
constexpr double GROUND_FADE_HARD_DB_PER_M = 30.0;
// The second echo (bottom, surface, bottom again) loses the surface's and
// the bottom's reflection and twice the spreading: a soft ground loses more.
constexpr double SECOND_ECHO_LOSS_DB = 9.0;
constexpr double SECOND_ECHO_SOFT_LOSS_DB = 10.0;
// The water's own return (particles, plankton) at 1 m at full power, in
// counts; it spreads as 20 log r.
constexpr double VOLUME_LEVEL = 138.0;
// Surface clutter (waves, bubbles): its level at the surface in counts and
// the depth over which it fades by 8.7 dB. The water's and the clutter's
// speckle never rise above that level, so that with the echoes' texture no
// sample near the surface reaches 230, the level the bottom finder asks of
// an echo above 4 ft: clutter is never taken for a bottom there.
constexpr double CLUTTER_LEVEL = 205.0;
constexpr double CLUTTER_FADE_M = 0.9;
// The receiver's own noise: NOISE_FLOOR plus up to NOISE_SPAN counts.
constexpr U32 NOISE_FLOOR = 3;
constexpr U32 NOISE_SPAN = 10;
// Speed of the boat over the fish, metres per second: a fish crosses the
// beam in a few seconds.
constexpr double BOAT_SPEED = 1.0;
// A fish is heard out to this many beam half-widths off the axis.
constexpr double FISH_BEAM_EDGE = 2.0;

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
  double dHardness = DEFAULT_HARDNESS;            // of the ground: 0 soft mud to 1 rock
  HS_COPROC_FAULT eFault = HS_COPROC_FAULT_NONE;  // on every read
};

// One fish: where it swims (a share of the bottom depth), how strong its
// echo is, and the cycle on which the boat passes over it.
struct FISH {
  double dDepthShare;  // of the bottom depth
  double dStrength;    // echo peak on the beam's axis at the surface, before spreading
  double dCycleSec;    // from one pass over the fish to the next
  double dPhase;       // radians of the cycle at time 0
};

// --- static data ----------------------------------------------------------

constexpr std::array<FISH, MAX_FISH> FISHES = {{
    {0.55, 240.0, 13.0, 0.3},
    {0.30, 200.0, 9.0, 2.1},
    {0.72, 250.0, 17.0, 4.0},
    {0.40, 180.0, 11.0, 1.2},
    {0.63, 220.0, 15.0, 5.1},
    {0.22, 170.0, 8.0, 3.3},
    {0.80, 245.0, 19.0, 0.9},
    {0.48, 210.0, 10.0, 2.7},
}};

// Echo level of each receive channel against the main receiver's, in dB.
constexpr std::array<double, H_COPROC_CHANNELS> CHANNEL_GAIN_DB = {0.0, -4.0, -9.0};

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
double s_dLastBottom = 0.0;                                // metres under the last ping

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
    } else if (std::strcmp(acWord, "hardness") == 0 && dValue >= 0.0 && dValue <= 1.0) {
      water.dHardness = dValue;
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

// A uniform draw in (0, 1].
double uniform() { return (static_cast<double>(nextRandom() % 65536) + 1.0) / 65536.0; }

// The level in counts by which an echo scattered by many small reflectors
// wanders about its mean: the amplitude of such an echo is Rayleigh
// distributed (a draw of sqrt(-ln u) has a mean square of 1). dScale
// scales the wandering: 1 for water and clutter, less for the texture of
// the steadier echoes.
double speckle(double dScale) { return dScale * 10.0 * std::log10(-std::log(uniform())) * COUNTS_PER_DB; }

// Two levels heard together add as powers.
double powerSum(double a, double b) {
  const double dHigh = std::max(a, b);
  const double dLow = std::min(a, b);
  return dHigh +
         COUNTS_PER_DB * 10.0 * std::log10(1.0 + std::pow(10.0, (dLow - dHigh) / (10.0 * COUNTS_PER_DB)));
}

// How one ping sounds the water.
struct SOUNDING {
  double dMetresPerSample;   // range of one sample
  double dPowerCounts;       // transmit power against the highest
  double dHalfBeamRad;       // the beam's half width (two-way 6 dB down)
  double dAbsorptionCounts;  // per metre of range, both ways
  bool bLowFrequency;        // the wide low-frequency beam
  size_t nPulse;             // samples of the transmitted pulse
};

// Loss in counts of spreading (20 log r, as for the bottom and the water's
// own return) and absorption to dMetres and back.
double rangeLoss(const SOUNDING& s, double dMetres) {
  const double r = std::max(dMetres, 0.5);
  return 20.0 * std::log10(r) * COUNTS_PER_DB + s.dAbsorptionCounts * r;
}

// Two-way loss of the beam in counts for an echo dAngle off its axis.
double beamLoss(const SOUNDING& s, double dAngle) {
  const double q = dAngle / s.dHalfBeamRad;
  return 6.0 * q * q * COUNTS_PER_DB;
}

// The bottom's return: a band that starts at the ground's first reflection
// and fades deeper. Sound from the beam's flanks comes back later (the
// slant range to a flat bottom grows with the angle), and soft ground
// returns sound from within itself, fading with the depth into it; hard
// ground reflects more and lets less in. Levels are dB-linear in that
// depth, so the band's strength fades exponentially.
void addBottomBand(const SOUNDING& s, double dBottom, double dPeak, double dHardness,
                   std::vector<double>& adLevel) {
  const size_t nSamples = adLevel.size();
  const double dStart = dBottom / s.dMetresPerSample;
  if (dStart >= static_cast<double>(nSamples)) return;
  const size_t k0 = static_cast<size_t>(std::lround(dStart));
  const double dDrop = (GROUND_DROP_DB + GROUND_DROP_HARD_DB * dHardness) * COUNTS_PER_DB;
  const double dFade = (GROUND_FADE_DB_PER_M + GROUND_FADE_HARD_DB_PER_M * dHardness) * COUNTS_PER_DB;
  for (size_t k = k0; k < nSamples; ++k) {
    const size_t nInto = k - k0;
    double dLevel = dPeak;
    if (nInto >= s.nPulse) {
      const double dBelow = static_cast<double>(nInto - s.nPulse + 1) * s.dMetresPerSample;
      // The flank at this slant range, and the ground at this depth.
      const double dFlank =
          dPeak - SPECULAR_EXCESS_DB * COUNTS_PER_DB - beamLoss(s, std::acos(dBottom / (dBottom + dBelow)));
      const double dGround = dPeak - dDrop - dFade * dBelow;
      dLevel = std::max(dFlank, dGround);
      if (dLevel < 0.0) break;
    }
    adLevel[k] = powerSum(adLevel[k], dLevel);
  }
}

// Levels of one ping on the main receiver, sample by sample: the water's
// own return with the surface's clutter, the transducer's ring-down, fish,
// the bottom's band and its second echo. 0 is silence.
void modelEcho(const SEQUENCE& seq, const WATER& water, double t, std::vector<double>& adLevel) {
  std::fill(adLevel.begin(), adLevel.end(), 0.0);
  if (!seq.bTransmit || !water.bConnected) {
    return;
  }
  if (adLevel.size() <= RINGING_SAMPLES) {
    std::fill(adLevel.begin(), adLevel.end(), RINGING_LEVEL);
    return;
  }
  SOUNDING s{};
  s.dMetresPerSample = static_cast<double>(seq.u32PeriodUs) * SOUND_SPEED / 2'000'000.0;
  s.bLowFrequency = seq.u32FreqKHz <= 150;
  s.dPowerCounts = 0.0;
  if (seq.u32Power == 1) {
    s.dPowerCounts = LOW_POWER_DB * COUNTS_PER_DB;
  } else if (seq.u32Power == 2) {
    s.dPowerCounts = MEDIUM_POWER_DB * COUNTS_PER_DB;
  }
  s.dHalfBeamRad = (s.bLowFrequency ? HALF_BEAM_DEG_LOW : HALF_BEAM_DEG_HIGH) * M_PI / 180.0;
  s.dAbsorptionCounts =
      2.0 * (s.bLowFrequency ? ABSORPTION_DB_PER_M_LOW : ABSORPTION_DB_PER_M_HIGH) * COUNTS_PER_DB;
  const double dPulseUs = 1000.0 * static_cast<double>(seq.u32Cycles) / static_cast<double>(seq.u32FreqKHz);
  s.nPulse = std::max<size_t>(1, static_cast<size_t>(std::lround(dPulseUs / seq.u32PeriodUs)));
  const size_t nSamples = adLevel.size();
  // The old scale of fish echoes, which the fish tables of the unit were
  // tried against: full power 1, medium 0.8, low 0.55.
  const double dPowerScale = seq.u32Power == 1 ? 0.55 : seq.u32Power == 2 ? 0.8 : 1.0;
  const auto spreading = [](double dMetres) { return 1.0 / (1.0 + dMetres / 120.0); };

  // The water's own return, spreading as 20 log r, and the clutter of the
  // surface over the first metres.
  for (size_t k = 0; k < nSamples; ++k) {
    const double r = static_cast<double>(k) * s.dMetresPerSample;
    const double dVolume = VOLUME_LEVEL + s.dPowerCounts - rangeLoss(s, r) + speckle(1.0);
    const double dClutter =
        CLUTTER_LEVEL + s.dPowerCounts - 8.686 * COUNTS_PER_DB * r / CLUTTER_FADE_M + speckle(1.0);
    adLevel[k] = std::clamp(powerSum(dVolume, dClutter), 0.0, CLUTTER_LEVEL);
  }

  // Ring-down of the transducer after the pulse: strong, gone within a
  // quarter of a metre past the pulse.
  const double dRingSamples = static_cast<double>(s.nPulse) + 0.25 / s.dMetresPerSample;
  for (size_t k = 0; k < nSamples && static_cast<double>(k) < dRingSamples * 3.0; ++k) {
    adLevel[k] = std::max(adLevel[k], 220.0 * dPowerScale * std::exp(-static_cast<double>(k) / dRingSamples));
  }

  // A fish's echo swells over a few samples either side of its peak at the
  // fish's range. A held fish's neighbours stay well below the peak
  // whatever the texture; a passing fish's echo is rounder, so that it
  // overlaps its last one as its range changes from ping to ping.
  const auto addFish = [&](double dMetres, double dPeak, bool bRound) {
    const double dCentre = dMetres / s.dMetresPerSample;
    if (dCentre < 0.0 || dCentre >= static_cast<double>(nSamples)) {
      return;
    }
    const long kCentre = std::lround(dCentre);
    for (long d = -FISH_HALF_WIDTH; d <= FISH_HALF_WIDTH; ++d) {
      const long k = kCentre + d;
      if (k < 0 || k >= static_cast<long>(nSamples)) {
        continue;
      }
      const double q = static_cast<double>(std::labs(d)) / (FISH_HALF_WIDTH + 1.0);
      const double dShare = bRound ? 1.0 - q * q : 1.0 - q;
      adLevel[static_cast<size_t>(k)] = std::max(adLevel[static_cast<size_t>(k)], dPeak * dShare);
    }
  };

  // The boat passes over each fish once in the fish's cycle. The fish is
  // nearest when the boat is over it and further off the axis before and
  // after, so its range traces an arch, and the beam hears it weaker off
  // the axis until it leaves the beam.
  const double dBottom = bottomDepth(water, t);
  s_dLastBottom = dBottom;
  for (int i = 0; i < water.nFish; ++i) {
    const FISH& fish = FISHES[static_cast<size_t>(i)];
    const double dCycles = t / fish.dCycleSec + fish.dPhase / (2.0 * M_PI);
    const double dAlong = BOAT_SPEED * fish.dCycleSec * (dCycles - std::floor(dCycles) - 0.5);
    const double dDepth =
        dBottom * (fish.dDepthShare + 0.05 * std::sin(2.0 * M_PI * t / (3.0 * fish.dCycleSec)));
    const double dAngle = std::atan2(std::fabs(dAlong), dDepth);
    if (dAngle >= FISH_BEAM_EDGE * s.dHalfBeamRad) {
      continue;  // out of the beam for now
    }
    const double dRange = std::hypot(dDepth, dAlong);
    addFish(dRange, std::min(235.0, fish.dStrength * dPowerScale * spreading(dRange)) - beamLoss(s, dAngle),
            true);
  }
  if (water.dFishDepth >= 0.0) {
    addFish(water.dFishDepth, std::min(235.0, HELD_FISH_STRENGTH * dPowerScale * spreading(water.dFishDepth)),
            false);
  }

  if (!water.bBottom) {
    return;
  }
  const double dBottomPeak =
      BOTTOM_LEVEL_SOFT + BOTTOM_LEVEL_HARD_EXTRA * water.dHardness + s.dPowerCounts - rangeLoss(s, dBottom);
  addBottomBand(s, dBottom, dBottomPeak, water.dHardness, adLevel);
  // The echo that went up to the surface and down once more: twice the
  // range, and the losses of two more reflections.
  const double dSecondPeak =
      dBottomPeak - rangeLoss(s, 2.0 * dBottom) + rangeLoss(s, dBottom) -
      (SECOND_ECHO_LOSS_DB + SECOND_ECHO_SOFT_LOSS_DB * (1.0 - water.dHardness)) * COUNTS_PER_DB;
  addBottomBand(s, 2.0 * dBottom, dSecondPeak, water.dHardness, adLevel);
}

void buildBlock(const SEQUENCE& seq, const WATER& water, double t) {
  const size_t nNoise = seq.u32Noise;
  const size_t nSamples = seq.u32Samples;
  s_au8Block.assign(H_COPROC_BLOCK_DATA_OFFSET + H_COPROC_CHANNELS * (nNoise + nSamples), 0);
  const std::span<U8> block(s_au8Block);
  writeLe32(block, 0, s_u32PingCount);
  std::copy(seq.au8Raw.begin(), seq.au8Raw.end(), block.begin() + HEADER_BYTES);
  block[HEADER_BYTES + TX_FAIL_OFFSET] = 0;  // the stand-in's transmitter never fails

  std::vector<double> adLevel(nSamples);
  modelEcho(seq, water, t, adLevel);
  for (size_t c = 0; c < H_COPROC_CHANNELS; ++c) {
    for (size_t k = 0; k < nNoise; ++k) {
      block[H_COPROC_BLOCK_DATA_OFFSET + c + H_COPROC_CHANNELS * k] =
          static_cast<U8>(NOISE_FLOOR + nextRandom() % NOISE_SPAN);
    }
    const size_t oEcho = H_COPROC_BLOCK_DATA_OFFSET + H_COPROC_CHANNELS * nNoise + c;
    const double dGain = CHANNEL_GAIN_DB[c] * COUNTS_PER_DB;
    for (size_t k = 0; k < nSamples; ++k) {
      // The echo with a light texture of its own, heard over the noise.
      const double dNoise = static_cast<double>(NOISE_FLOOR + nextRandom() % NOISE_SPAN);
      const double dEcho = adLevel[k] > 0.0 ? adLevel[k] + dGain + speckle(0.3) : 0.0;
      const double dValue = dEcho > 0.0 ? powerSum(dEcho, dNoise) : dNoise;
      block[oEcho + H_COPROC_CHANNELS * k] = static_cast<U8>(std::clamp(dValue, 0.0, 255.0));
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
  s_dLastBottom = 0.0;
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

double HS_COPROC_dLastBottomMetres() {
  const std::lock_guard<std::mutex> guard(s_mutex);
  return s_dLastBottom;
}

size_t HS_COPROC_nCommandsWritten() {
  const std::lock_guard<std::mutex> guard(s_mutex);
  return s_nCommands;
}

size_t HS_COPROC_nReadsServed() {
  const std::lock_guard<std::mutex> guard(s_mutex);
  return s_nReads;
}
