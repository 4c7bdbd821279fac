// Fuzz target of the co-processor's receive block: the input is a block as
// read from the device, of the length read. The ping task takes it apart
// into a descriptor, the detection's extraction reads its channels; neither
// may read past the bytes given or write past a descriptor's 33,000 samples
// or the 50 noise bytes, and a ping holds no more samples than the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/h_database.h"
#include "kernel/l_utils.h"
#include "sonar/s_demultiplex.h"
#include "sonar/t_n_ping.h"

namespace {

void check(bool bOk) {
  if (!bOk) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static const bool bReady = [] {
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    return true;
  }();
  (void)bReady;
  // The block in a buffer of exactly its size, so that any read past it is
  // caught.
  const std::vector<U8> block(pData, pData + nSize);
  std::vector<U8> raw(T_N_PING_MAX_SAMPLES);
  PING_DESCRIPTOR ping{};
  ping.pu8RawSonarData = raw.data();
  if (T_N_PING_bTakeReceiveBlock(block, &ping)) {
    check(ping.u32NumberOfSamples >= 1 && ping.u32NumberOfSamples <= T_N_PING_MAX_SAMPLES);
    check(45 + 3 * size_t{ping.u32NumberOfSamples} <= nSize + 2);
    check(ping.Beam != BEAM_NONE);
  }
  TX_SEQUENCE seq{};
  if (S_DEMULTIPLEX_bExtractBlock(block, &seq)) {
    std::vector<U8> noise(256);
    std::vector<U8> samples(32);
    for (U8 c = 0; c < 4; ++c) {
      const S_DEMULTIPLEX_CHANNEL taken =
          S_DEMULTIPLEX_sExtractChannel(block, c, seq.u16NoiseSamples, seq.u16Samples, noise, samples);
      check(taken.u32Noise <= seq.u16NoiseSamples && taken.u32Samples <= seq.u16Samples);
      check(taken.u32Noise <= noise.size() && taken.u32Samples <= samples.size());
    }
  }
  return 0;
}
