// Fuzz target of the sonar simulator's player: the input is a recording,
// its first two bytes (big-endian) the length of the index, the index next
// and the data file after it. The two files are written into a scratch
// root and played many times over; no play may end the process, write past
// the 33,000 samples of a descriptor or fail to return, and a played ping
// holds what a descriptor can.
// scripts/fuzz: 5000 runs (every input writes two files)
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "kernel/l_utils.h"
#include "sonar/s_synthsim.h"

namespace {

void check(bool bOk) {
  if (!bOk) std::abort();
}

std::string s_sRoot;

void writeFile(const char* zUnitPath, const uint8_t* p, size_t n) {
  FILE* f = std::fopen((s_sRoot + zUnitPath).c_str(), "wb");
  check(f != nullptr);
  if (n != 0) check(std::fwrite(p, 1, n, f) == n);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static const bool bReady = [] {
    char acRoot[] = "/tmp/fuzz-sonarsim-XXXXXX";
    check(mkdtemp(acRoot) != nullptr);
    s_sRoot = acRoot;
    for (const char* zDir : {"/usr", "/usr/varnoth", "/usr/varnoth/SONARSIM"}) {
      mkdir((s_sRoot + zDir).c_str(), 0755);
    }
    setenv("SONARHEAD_ROOT", acRoot, 1);
    std::atexit([] {
      std::remove((s_sRoot + S_SYNTHSIM_zIndexFile()).c_str());
      std::remove((s_sRoot + S_SYNTHSIM_zDataFile()).c_str());
      for (const char* zDir : {"/usr/varnoth/SONARSIM", "/usr/varnoth", "/usr", ""})
        rmdir((s_sRoot + zDir).c_str());
    });
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    return true;
  }();
  (void)bReady;
  if (nSize < 2) return 0;
  const size_t nIndex = std::min<size_t>(nSize - 2, size_t{pData[0]} << 8 | pData[1]);
  writeFile(S_SYNTHSIM_zIndexFile(), pData + 2, nIndex);
  writeFile(S_SYNTHSIM_zDataFile(), pData + 2 + nIndex, nSize - 2 - nIndex);
  S_SYNTHSIM_vClose();
  // One byte past the samples, which no play may touch.
  std::vector<U8> raw(T_N_PING_MAX_SAMPLES + 1, 0xA5);
  PING_DESCRIPTOR ping{};
  ping.pu8RawSonarData = raw.data();
  for (int k = 0; k < 16; ++k) {
    ping.u32NumberOfSamples = 0;
    S_SYNTHSIM_fSynthesizeReturn(&ping);
    check(raw[T_N_PING_MAX_SAMPLES] == 0xA5);
    if (ping.u32NumberOfSamples != 0) {
      check(ping.u32NumberOfSamples <= T_N_PING_MAX_SAMPLES);
      check(ping.Beam <= 4);
      check(ping.u32SamplePeriodMicroSeconds >= 1 && ping.u32SamplePeriodMicroSeconds <= 255);
    }
  }
  S_SYNTHSIM_vClose();
  return 0;
}
