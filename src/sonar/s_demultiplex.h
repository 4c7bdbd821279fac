// Taking the co-processor's receive block apart: 4 bytes, the 41-byte
// sequence the co-processor ran (echoed, with its failure byte), then three
// receive channels interleaved byte by byte, first the sequence's noise
// samples, then its echo samples.
#pragma once

#include <span>

#include "kernel/l_types.h"
#include "sonar/s_coproc.h"

// Decodes bytes 4-44 of the block into the sequence and points at byte 45.
// TRUE.
BOOLEAN S_DEMULTIPLEX_bExtractTxSequence(const U8* pau8ReceivedCoprocData, TX_SEQUENCE* pTxSequence,
                                         const U8** ppau8StartOfData);

// Copies channel u8Channel's u16NoiseSamples noise bytes (start + channel +
// 3k) and u32RxSamples echo bytes (start + 3 x noise + channel + 3k); either
// output may be null. The caller bounds the counts by the block.
void S_DEMULTIPLEX_vGetExtractRxData(const U8* pau8StartOfData, U8 u8Channel, U16 u16NoiseSamples,
                                     U32 u32RxSamples, U8* pau8Noise, U8* pau8SonarData);

// What one channel of a block holds, judged by the bytes actually read: the
// echo lies after the echoed noise count, and nothing past the block's end is
// taken. The counts are further bounded by the outputs' sizes.
struct S_DEMULTIPLEX_CHANNEL {
  U32 u32Noise;    // noise bytes copied
  U32 u32Samples;  // echo samples copied
};
// block: the bytes read from the block's start. FALSE (nothing copied) for a
// block too short to hold the echoed sequence.
BOOLEAN S_DEMULTIPLEX_bExtractBlock(std::span<const U8> block, TX_SEQUENCE* pTxSequence);
S_DEMULTIPLEX_CHANNEL S_DEMULTIPLEX_sExtractChannel(std::span<const U8> block, U8 u8Channel,
                                                    U32 u32EchoedNoise, U32 u32EchoedSamples,
                                                    std::span<U8> noiseOut, std::span<U8> samplesOut);
