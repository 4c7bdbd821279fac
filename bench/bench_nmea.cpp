// NMEA reception: a mixed log of a GPS and heading sensor (position, time,
// satellites, heading, a line of noise) put into port 2's receive queue and
// cut into checked sentences, parsed and published by the receive routine,
// against a plain scan of the same bytes that XORs each '$' ... '*' span.
// The line brings 3840 bytes a second at 38400 baud; the receive routine
// must keep up with a hundred such lines on one core ("line_multiple").
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_pair.h"
#include "core/h_database.h"
#include "core/state.h"
#include "kernel/l_queue.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "nmea/t_nmea.h"

namespace {

constexpr double kLineBytesPerSecond = 3840.0;

std::string mixedLog() {
  const char* const azLines[] = {
      "$GPGGA,081500,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*46\r\n",
      "$GPRMC,081500,A,4807.038,N,01131.000,E,022.4,084.4,120326,003.1,W*60\r\n",
      "$GPGSV,3,1,12,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*7F\r\n",
      "$GPGSA,A,3,01,02,12,14,,,,,,,,,1.8,0.9,1.5*33\r\n",
      "$HCHDG,350.0,0.0,E,15.0,E*70\r\n",
      "$GPRMC,081501,A,4807.040,N,01131.010,E,022.4,084.4,120326,003.1,W*6F\r\n",
      "$GPHDT,12.5,T*03\r\n",
      "noise between sentences \x01\x7f\xfe\r\n",
  };
  std::string s;
  for (int i = 0; i < 8; ++i) {
    for (const char* z : azLines) s += z;
  }
  return s;
}

struct Fixture {
  std::string sRoot;
  std::string sLog = mixedLog();
  std::vector<U16> entries;
  NMEA_PORT_INFO* pPort = nullptr;

  Fixture() {
    sRoot = (std::filesystem::temp_directory_path() / "sh_bench_nmea_XXXXXX").string();
    if (mkdtemp(sRoot.data()) == nullptr) std::abort();
    std::filesystem::create_directories(sRoot + "/tmp");
    setenv("SONARHEAD_ROOT", sRoot.c_str(), 1);  // the clock is recorded there, never set
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    T_NMEA_vSetSystemState(STATE_NORMAL_RUN);
    pPort = T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
    for (char c : sLog) entries.push_back(static_cast<unsigned char>(c));
  }
  ~Fixture() { std::filesystem::remove_all(sRoot); }
};

Fixture& fixture() {
  static Fixture s_fixture;
  return s_fixture;
}

// The serial task's side (the queue) and the receive routine.
void receive(Fixture& f) {
  for (size_t i = 0; i < f.entries.size(); i += 200) {
    for (size_t j = i; j < f.entries.size() && j < i + 200; ++j) L_QUEUE_Put(Q_RECEIVE_UART2, &f.entries[j]);
    while (L_QUEUE_Inquire(Q_RECEIVE_UART2) > 0) T_NMEA_vHandleReceive(FALSE, f.pPort);
  }
}

// The least any reader of the line does: find each sentence and its checksum.
unsigned plainScan(const std::string& s) {
  unsigned uAll = 0, uSum = 0;
  bool bIn = false;
  for (char c : s) {
    if (c == '$' || c == '!') {
      bIn = true;
      uSum = 0;
    } else if (c == '*' && bIn) {
      bIn = false;
      uAll += uSum;
    } else if (bIn) {
      uSum ^= static_cast<unsigned char>(c);
    }
  }
  return uAll;
}

void BM_ReceiveMixedLog(benchmark::State& state) {
  Fixture& f = fixture();
  unsigned uSink = 0;
  bench::Pair(
      state, [&] { receive(f); }, [&] { uSink += plainScan(f.sLog); });
  benchmark::DoNotOptimize(uSink);
  const double dSeconds = state.counters["system_us"] * 1e-6;
  state.counters["log_bytes"] = static_cast<double>(f.sLog.size());
  state.counters["line_multiple"] = static_cast<double>(f.sLog.size()) / dSeconds / kLineBytesPerSecond;
}
BENCHMARK(BM_ReceiveMixedLog);

}  // namespace
