// Transducer detection.
#include "sonar/s_detect.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "core/h_database.h"
#include "kernel/l_utils.h"
#include "platform/h_coproc.h"
#include "sonar/s_coproc.h"
#include "sonar/s_demultiplex.h"
#include "sonarview/s_transducer.h"

namespace {

// Blocks read after the test command; each counts as one attempt whether or not it measured.
constexpr U32 ATTEMPTS = 10;
constexpr U32 RECORDED_ATTEMPTS = 5;
// Six hits out of the ten attempts make the transducer count as connected.
constexpr U32 HITS_NEEDED = 6;
// Used when the low byte of "SDET" is 0; it gives a threshold of 32 × 256 / 90 = 91 sample counts.
constexpr U32 DEFAULT_MARGIN = 32;
// A reading at or below this, fetched on any attempt, means connected at once, before that
// attempt's ping is measured.
constexpr U32 THERMISTOR_LIMIT = 64767;
constexpr U16 TEST_SAMPLES = 32;
constexpr U16 TEST_NOISE_SAMPLES = 256;

constexpr FOURCHARID ID_SDET = H_DBIDS_Id("SDET");
constexpr FOURCHARID ID_AD02 = H_DBIDS_Id("AD02");
// Only the first RECORDED_ATTEMPTS attempts are stored here; all five are set to 0 at the start of
// every detection so that no earlier values remain.
constexpr std::array<FOURCHARID, RECORDED_ATTEMPTS> detect_fcids = {
    H_DBIDS_Id("DET1"), H_DBIDS_Id("DET2"), H_DBIDS_Id("DET3"), H_DBIDS_Id("DET4"), H_DBIDS_Id("DET5")};

// One test ping's samples (module buffers).
std::array<U8, TEST_SAMPLES> au8SampleData{};
// Sized to the noise samples the test command asks for, so the channel extraction can fill it.
std::array<U8, TEST_NOISE_SAMPLES> au8NoiseData{};

// The test ping: one 200 kHz DMA pulse at low power, 32 samples after 256
// noise samples. Every other byte of the command is cleared, so nothing of
// an earlier block goes out with it, and the sample period is the 26 us of
// every ping.
MULTI_TX testCommand() {
  // Value-initialised so that every field not set below goes out as zero.
  MULTI_TX cmd{};
  cmd.u8NumberOfSequences = 1;
  TX_SEQUENCE& seq = cmd.MultiSonar[0];
  seq.TxPulse[0] = TX_PULSE{200, 10, TXMODE_DMA, 1, 50, 0};
  seq.TxPulse[1] = TX_PULSE{0, 0, TXMODE_NONE, 0, 50, 0};
  seq.TxPulse[2] = TX_PULSE{0, 0, TXMODE_NONE, 0, 50, 0};
  seq.eTxPower0 = TXPOWER_LOW;
  seq.eTxPower1 = TXPOWER_LOW;
  seq.u8PingRate = 0;
  seq.u8SampleRate = S_COPROC_SAMPLE_PERIOD_US;
  seq.u16Samples = TEST_SAMPLES;
  seq.u16NoiseSamples = TEST_NOISE_SAMPLES;
  seq.bRxFrequency = 0;
  seq.bBandwidth = 1;
  seq.bRxEnable = 245;
  return cmd;
}

// Reads the next block into the shared non-cached buffer; measure treats a result of 0 or less as
// a failed read.
S32 receive() {
  return H_COPROC_s32Transfer(gpu8NonCachedDataBlock, H_COPROC_TRANSFER_BUFFER_SIZE, RECEIVE_FROM_COPROC);
}

// Truncating integer mean; at most 256 × 255 is summed, so U32 cannot overflow.
U32 average(std::span<const U8> values) {
  if (values.empty()) {
    return 0;
  }
  U32 u32Sum = 0;
  for (U8 v : values) u32Sum += v;
  return u32Sum / static_cast<U32>(values.size());
}

// Energy less noise of one block, in sample units; FALSE (no hit, value 0)
// for a block that failed, was cut before its echo or echoed no samples.
bool measure(S32 s32Read, int* pnEnergy, int* pnNoise) {
  *pnEnergy = 0;
  *pnNoise = 0;
  // The block is read straight from the shared buffer, so a missing buffer or a failed read gives
  // no hit.
  if (s32Read <= 0 || gpu8NonCachedDataBlock == nullptr) {
    return false;
  }
  const std::span<const U8> block(gpu8NonCachedDataBlock, static_cast<size_t>(s32Read));
  TX_SEQUENCE echoed{};
  TX_SEQUENCE seq{};
  if (!S_DEMULTIPLEX_bExtractBlock(block, &echoed)) {
    return false;
  }
  // The echoed sequence is converted to host byte order before its sample counts are read.
  S_COPROC_vCopyAndConvertEndianTxSequence(&echoed, &seq);
  // Channel 0 only; the counts taken can be smaller than those asked for when the block was cut,
  // and the averages use those counts.
  const S_DEMULTIPLEX_CHANNEL taken = S_DEMULTIPLEX_sExtractChannel(
      block, 0, seq.u16NoiseSamples, seq.u16Samples, au8NoiseData, au8SampleData);
  if (taken.u32Samples == 0) {
    return false;
  }
  *pnNoise = static_cast<U8>(average(std::span<const U8>(au8NoiseData.data(), taken.u32Noise)));
  *pnEnergy = static_cast<U8>(average(std::span<const U8>(au8SampleData.data(), taken.u32Samples)));
  return true;
}

}  // namespace

// The co-processor is opened before the fake-transducer check, so it is open in every case.
BOOLEAN S_DETECT_bTransducerConnected() {
  H_COPROC_vInitialize();
  if (opt_fake_transducer) {
    return FALSE;
  }
  log_me("[%d]%s: in here", __LINE__, __func__);
  if (!S_TRANSDUCER_bIsDefaultTransducer()) {
    log_me("[%d]%s: transducer detected (not default)", __LINE__, __func__);
    return TRUE;
  }
  for (FOURCHARID id : detect_fcids) {
    H_DATABASE_bUpdateEverythingS32(id, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  U32 u32Margin = 0;
  H_DATABASE_bFetchU32(ID_SDET, &u32Margin, nullptr, nullptr);
  // Only the low byte is the margin, so a stored 256 also falls back to the default.
  u32Margin &= 0xFF;
  if (u32Margin == 0) {
    u32Margin = DEFAULT_MARGIN;
    H_DATABASE_bUpdateEverythingU32(ID_SDET, u32Margin, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  // Margin in sample units: 32 × 256 / 90 = 91.
  const int nThreshold = static_cast<int>(u32Margin * 256 / 90);
  if (gpu8NonCachedDataBlock == nullptr) {
    return FALSE;
  }

  // Whatever the co-processor still holds is drained first, so the attempts read only blocks that
  // follow the test command.
  receive();  // empties whatever the co-processor still holds
  std::memset(gpu8NonCachedDataBlock, 0, S_COPROC_COMMAND_BYTES);
  S_COPROC_vEncodeMultiTx(
      testCommand(), std::span<U8, S_COPROC_COMMAND_BYTES>(gpu8NonCachedDataBlock, S_COPROC_COMMAND_BYTES));
  H_COPROC_s32Transfer(gpu8NonCachedDataBlock, S_COPROC_COMMAND_BYTES, SEND_TO_COPROC);
  // The first block after the command is read and discarded; it is not one of the attempts.
  receive();

  U32 u32Hits = 0;
  for (U32 a = 0; a < ATTEMPTS; ++a) {
    const S32 s32Read = receive();
    U32 u32Thermistor = 0;
    if (H_DATABASE_bFetchU32(ID_AD02, &u32Thermistor, nullptr, nullptr) &&
        u32Thermistor <= THERMISTOR_LIMIT) {
      log_me("[%d]%s: transducer detected (thermister)", __LINE__, __func__);
      return TRUE;
    }
    int nEnergy = 0;
    int nNoise = 0;
    const bool bMeasured = measure(s32Read, &nEnergy, &nNoise);
    // Back to margin units for the record: a difference of 91 is stored as 91 × 90 / 256 = 31.
    const int nValue = bMeasured ? (nEnergy - nNoise) * 90 / 256 : 0;
    if (a < RECORDED_ATTEMPTS) {
      H_DATABASE_bUpdateEverythingS32(detect_fcids[a], nValue, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    }
    log_me("attempt #%d ping_energy %d noise measure %d calc value %d", static_cast<int>(a), nEnergy, nNoise,
           nValue);
    // The hit test is made in sample units, so it does not lose the truncation that the stored
    // value has.
    if (bMeasured && nEnergy - nNoise >= nThreshold) {
      ++u32Hits;
    }
    if (u32Hits >= HITS_NEEDED) {
      return TRUE;
    }
  }
  return FALSE;
}
