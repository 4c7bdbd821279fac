// Taking the receive block apart.
#include "sonar/s_demultiplex.h"

#include <algorithm>

namespace {

// Positions k = 0, 1, ... of one channel's run that start at offset o and
// step by 3 and lie before the block's end n.
U32 positionsBefore(size_t n, size_t o) {
  return n > o ? static_cast<U32>((n - o - 1) / S_COPROC_CHANNELS + 1) : 0;
}

void copyChannel(const U8* pau8From, U32 u32Count, U8* pau8To) {
  for (U32 k = 0; k < u32Count; ++k) {
    pau8To[k] = pau8From[S_COPROC_CHANNELS * k];
  }
}

}  // namespace

BOOLEAN S_DEMULTIPLEX_bExtractTxSequence(const U8* pau8ReceivedCoprocData, TX_SEQUENCE* pTxSequence,
                                         const U8** ppau8StartOfData) {
  S_DEMULTIPLEX_bExtractBlock(std::span<const U8>(pau8ReceivedCoprocData, S_COPROC_BLOCK_DATA_OFFSET),
                              pTxSequence);
  *ppau8StartOfData = pau8ReceivedCoprocData + S_COPROC_BLOCK_DATA_OFFSET;
  return TRUE;
}

void S_DEMULTIPLEX_vGetExtractRxData(const U8* pau8StartOfData, U8 u8Channel, U16 u16NoiseSamples,
                                     U32 u32RxSamples, U8* pau8Noise, U8* pau8SonarData) {
  if (pau8Noise != nullptr && u16NoiseSamples != 0) {
    copyChannel(pau8StartOfData + u8Channel, u16NoiseSamples, pau8Noise);
  }
  if (pau8SonarData != nullptr && u32RxSamples != 0) {
    copyChannel(pau8StartOfData + S_COPROC_CHANNELS * u16NoiseSamples + u8Channel, u32RxSamples,
                pau8SonarData);
  }
}

BOOLEAN S_DEMULTIPLEX_bExtractBlock(std::span<const U8> block, TX_SEQUENCE* pTxSequence) {
  if (block.size() < S_COPROC_BLOCK_DATA_OFFSET) {
    return FALSE;
  }
  S_COPROC_vDecodeTxSequence(block.subspan(S_COPROC_BLOCK_HEADER_BYTES).first<S_COPROC_SEQUENCE_BYTES>(),
                             pTxSequence);
  return TRUE;
}

S_DEMULTIPLEX_CHANNEL S_DEMULTIPLEX_sExtractChannel(std::span<const U8> block, U8 u8Channel,
                                                    U32 u32EchoedNoise, U32 u32EchoedSamples,
                                                    std::span<U8> noiseOut, std::span<U8> samplesOut) {
  S_DEMULTIPLEX_CHANNEL taken{0, 0};
  if (block.size() <= S_COPROC_BLOCK_DATA_OFFSET || u8Channel >= S_COPROC_CHANNELS) {
    return taken;
  }
  const size_t oNoise = S_COPROC_BLOCK_DATA_OFFSET + u8Channel;
  const size_t oEcho = S_COPROC_BLOCK_DATA_OFFSET + size_t{S_COPROC_CHANNELS} * u32EchoedNoise + u8Channel;
  taken.u32Noise =
      std::min({u32EchoedNoise, static_cast<U32>(noiseOut.size()), positionsBefore(block.size(), oNoise)});
  taken.u32Samples =
      std::min({u32EchoedSamples, static_cast<U32>(samplesOut.size()), positionsBefore(block.size(), oEcho)});
  copyChannel(block.data() + oNoise, taken.u32Noise, noiseOut.data());
  if (taken.u32Samples != 0) {
    copyChannel(block.data() + oEcho, taken.u32Samples, samplesOut.data());
  }
  return taken;
}
