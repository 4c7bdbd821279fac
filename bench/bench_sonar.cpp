// The ping task's own work per ping, without the wait for the echo: build
// and encode the command into the transfer buffer, take a receive block
// already in the buffer apart into a descriptor, and mail the descriptor
// (one message from the heap; the receiver's taking and disposing of it is
// counted too). The reference is what any reader of the block must do at
// least: copy channel 0's samples out with a stride of 3. Both at 2,412 and
// 33,000 samples, timed alternately in the same run; the target is under
// 26 ns per sample (0.1 % of the 26 us sample period).
#include <benchmark/benchmark.h>

#include <cstring>
#include <span>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "sonar/s_coproc.h"
#include "sonar/t_n_ping.h"
#include "bench_pair.h"

namespace {

constexpr U32 NOISE = 50;

bool setUp() {
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  return true;
}

// A receive block of one 200 kHz ping with the sample count given.
std::vector<U8> makeBlock(U32 u32Samples) {
  MULTI_TX cmd{};
  S_COPROC_vBuildTxSequenceForSingleDown(&cmd, 24, TXPOWER_HI, 3, u32Samples, 200, 0, FALSE, 236, 200);
  std::vector<U8> block(S_COPROC_BLOCK_DATA_OFFSET + S_COPROC_CHANNELS * (NOISE + u32Samples));
  S_COPROC_vEncodeTxSequence(cmd.MultiSonar[0], std::span<U8, S_COPROC_SEQUENCE_BYTES>(block.data() + 4, 41));
  for (size_t i = S_COPROC_BLOCK_DATA_OFFSET; i < block.size(); ++i) block[i] = static_cast<U8>(i * 31);
  return block;
}

void BM_PingWorkAgainstStrideCopy(benchmark::State& state) {
  static const bool bReady = setUp();
  (void)bReady;
  const U32 u32Samples = static_cast<U32>(state.range(0));
  const std::vector<U8> block = makeBlock(u32Samples);
  std::vector<U8> transfer(S_COPROC_COMMAND_BYTES);
  std::vector<U8> raw(T_N_PING_MAX_SAMPLES);
  std::vector<U8> copy(T_N_PING_MAX_SAMPLES);
  PING_DESCRIPTOR ping{};
  ping.pu8RawSonarData = raw.data();

  const auto system = [&] {
    MULTI_TX cmd{};
    S_COPROC_vBuildTxSequenceForSingleDown(&cmd, 24, TXPOWER_HI, 3, u32Samples, 200, 0, FALSE, 236, 200);
    S_COPROC_vEncodeMultiTx(cmd,
                            std::span<U8, S_COPROC_COMMAND_BYTES>(transfer.data(), S_COPROC_COMMAND_BYTES));
    if (!T_N_PING_bTakeReceiveBlock(block, &ping)) std::abort();
    auto* pMsg = static_cast<PING_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(PING_MESSAGE)));
    std::memset(pMsg, 0, sizeof *pMsg);
    pMsg->Header.Cmd = CMD_ID_SONAR_PROCESS_PING;
    pMsg->pReturnDescriptor = &ping;
    L_MBOX_Send(M_PROCESS, &pMsg->Header.msghdr, NORMAL_PRIORITY, 0);
    H_MEMORY_vDumpMail(L_MBOX_Receive(M_PROCESS));
    benchmark::DoNotOptimize(ping.u32NumberOfSamples);
  };
  const auto reference = [&] {
    const U8* p = block.data() + S_COPROC_BLOCK_DATA_OFFSET + S_COPROC_CHANNELS * NOISE;
    for (U32 k = 0; k < u32Samples; ++k) copy[k] = p[S_COPROC_CHANNELS * k];
    benchmark::DoNotOptimize(copy.data());
  };
  bench::Pair(state, system, reference);
  bench::LowerBound(state, "the stride copy any reader of the block must do");
  state.counters["system_ns_per_sample"] = state.counters["system_us"] * 1000.0 / u32Samples;
  state.counters["target_ns_per_sample"] = 26.0;
}

BENCHMARK(BM_PingWorkAgainstStrideCopy)->Arg(2412)->Arg(33000);

}  // namespace
