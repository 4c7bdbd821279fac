// Makes the simulator's recordings: drives the simulated co-processor as the
// ping task does (the 83 kHz beam 0 alternating with the 200 kHz beam 1, the
// depth to ping and to listen of the ping task's own rule, its commands) on
// a model clock stepped by each ping's listening time, and writes channel 0
// of every block as a record of the recording's format, with the index and
// a text file of each record's bottom depth beside them.
//
//     sonarsim_record DIR 200_83|2D_ICE
//
// The water: for 200_83 a bottom between 13.5 and 24.5 m moving on a
// 72-second cycle (at most 0.48 m/s) under three passing fish; for 2D_ICE
// shallow water of 4 to 6 m under the ice with two fish, 66 seconds. The
// same program writes the same bytes on every run.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "kernel/l_utils.h"
#include "platform/h_xmitpower.h"
#include "platform/h_coproc.h"
#include "platform/hs_coproc.h"
#include "sonar/s_coproc.h"
#include "sonar/s_demultiplex.h"
#include "sonar/s_synthsim.h"
#include "sonar/s_txcycles.h"
#include "sonar/t_n_ping.h"

namespace {

constexpr U32 PERIOD_US = 26;
constexpr double PING_OVERHEAD_S = 0.0005;
constexpr U8 BANDWIDTH_200 = 3;  // the TVG view's code of each beam
constexpr U8 BANDWIDTH_LF = 1;

struct WATER {
  const char* zName;
  double dSeconds;  // length of the recording, one whole cycle of the bottom
  double dMiddle;   // metres
  double dSwing;    // metres either side
  int nFish;
};

constexpr WATER OPEN_WATER = {"200_83", 72.0, 19.0, 5.5, 3};
constexpr WATER UNDER_ICE = {"2D_ICE", 66.0, 5.0, 1.0, 2};

double bottomAt(const WATER& w, double t) {
  return w.dMiddle + w.dSwing * std::sin(2.0 * M_PI * t / w.dSeconds);
}

bool writeFile(const std::string& sPath, const std::vector<U8>& bytes) {
  FILE* f = std::fopen(sPath.c_str(), "wb");
  if (f == nullptr) return false;
  const bool bOk = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && bOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sonarsim_record DIR 200_83|2D_ICE\n");
    return 2;
  }
  const std::string sDir = argv[1];
  const WATER& water = std::strcmp(argv[2], "2D_ICE") == 0 ? UNDER_ICE : OPEN_WATER;
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  // The water's settings, rewritten before every ping as a person would.
  char acWater[] = "/tmp/sonarsim-water-XXXXXX";
  const int fd = mkstemp(acWater);
  if (fd < 0) return 1;
  unlink(acWater);
  HS_COPROC_vAttach(fd);

  std::vector<U8> data;
  std::vector<U8> index;
  std::string sDepths = "# record beam bottom-metres\n";
  std::vector<U8> block(H_COPROC_TRANSFER_BUFFER_SIZE);
  std::vector<U8> samples(T_N_PING_MAX_SAMPLES);
  std::array<U8, 256> noise{};
  double t = 0.0;
  U32 u32Record = 0;
  for (BEAM beam = 0; t < water.dSeconds; beam ^= 1) {
    const double dBottom = bottomAt(water, t);
    char acSettings[96];
    const int n =
        std::snprintf(acSettings, sizeof acSettings, "depth %.3f\ndrift 0\nfish %d\n", dBottom, water.nFish);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, acSettings, static_cast<size_t>(n), 0) != n) return 1;
    HS_COPROC_vStepModelClock(t);
    // The unit's live depth, as its bottom finder reports it.
    H_DATABASE_bUpdateEverythingFloat(DBID_IDEP, static_cast<float>(dBottom), P_NORMAL, D_DEPTH, nullptr,
                                      DB_NEVER_STALE);
    float fListen = 0.0f;
    const float fPing = fLocalFindDepthToPing(&fListen);
    const U8 u8Cycles = S_TXCYCLES_u8CalculateTxCycles(beam, fPing, 0.0f, 1);
    const TXPOWER ePower = H_XMITPOWER_eSelectTransmitPower(fPing, FALSE);
    const U16 u16Frequency = beam == 0 ? 83 : 200;
    MULTI_TX cmd{};
    S_COPROC_vBuildTxSequenceForSingleDown(
        &cmd, u8Cycles, ePower, beam == 0 ? BANDWIDTH_LF : BANDWIDTH_200,
        T_N_PING_u32SamplesForDepth(beam == 1 ? std::min(fListen, 350.0f) : fListen), u16Frequency, 0, FALSE,
        0, 200);
    std::array<U8, S_COPROC_COMMAND_BYTES> command{};
    S_COPROC_vEncodeMultiTx(cmd, command);
    if (HS_COPROC_nWrite(fd, command.data(), command.size()) != static_cast<ssize_t>(command.size()))
      return 1;
    const ssize_t nRead = HS_COPROC_nRead(fd, block.data(), block.size());
    TX_SEQUENCE echoed{};
    if (nRead <= 0 || !S_DEMULTIPLEX_bExtractBlock(
                          std::span<const U8>(block.data(), static_cast<size_t>(nRead)), &echoed)) {
      return 1;
    }
    TX_SEQUENCE seq{};
    S_COPROC_vCopyAndConvertEndianTxSequence(&echoed, &seq);
    const S_DEMULTIPLEX_CHANNEL taken =
        S_DEMULTIPLEX_sExtractChannel(std::span<const U8>(block.data(), static_cast<size_t>(nRead)), 0,
                                      seq.u16NoiseSamples, seq.u16Samples, noise, samples);

    std::array<U8, S_SYNTHSIM_INDEX_ENTRY_BYTES> entry{};
    S_SYNTHSIM_vPutBe32(entry, static_cast<U32>(data.size()));
    index.insert(index.end(), entry.begin(), entry.end());
    std::array<U8, S_SYNTHSIM_HEADER_BYTES> head{};
    S_SYNTHSIM_vPutHeader(
        head, S_SYNTHSIM_RECORD_HEADER{beam, u16Frequency * 1000u, 0, 0, u8Cycles, static_cast<U8>(ePower),
                                       taken.u32Samples, PERIOD_US});
    data.insert(data.end(), head.begin(), head.end());
    data.insert(data.end(), samples.begin(), samples.begin() + taken.u32Samples);
    char acLine[64];
    std::snprintf(acLine, sizeof acLine, "%u %u %.3f\n", u32Record, beam, dBottom);
    sDepths += acLine;
    ++u32Record;
    t += static_cast<double>(taken.u32Samples + seq.u16NoiseSamples) * PERIOD_US * 1e-6 + PING_OVERHEAD_S;
  }
  close(fd);
  const std::string sBase = sDir + "/" + water.zName;
  if (!writeFile(sBase + ".SON", data) || !writeFile(sBase + ".IDX", index) ||
      !writeFile(sBase + ".txt", std::vector<U8>(sDepths.begin(), sDepths.end()))) {
    std::fprintf(stderr, "sonarsim_record: cannot write %s\n", sBase.c_str());
    return 1;
  }
  std::printf("%s: %u records, %.1f s, %zu bytes\n", water.zName, u32Record, t, data.size());
  return 0;
}
