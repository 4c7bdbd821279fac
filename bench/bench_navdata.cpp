// The store's benchmarks. Reloading the current-track log: a 30,000-point track with gaps and long
// steps, logged as the navigation task logs it (both files in use), against
// a plain loop that reads the same two files and adds up their steps with
// the same wrap and clamp. The reload also rebuilds the ring, so it may cost
// more, but at most three times the plain loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench_pair.h"
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/linux_fs.h"
#include "core/state.h"
#include "kernel/l_utils.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "support/nav_track.h"

namespace {

// One scratch root and kernel for the whole run.
struct Root {
  std::string sRoot;
  Root() {
    sRoot = (std::filesystem::temp_directory_path() / "sh_bench_nav_XXXXXX").string();
    if (mkdtemp(sRoot.data()) == nullptr) {
      std::abort();
    }
    std::filesystem::create_directories(sRoot + "/usr/varnoth");
    setenv("SONARHEAD_ROOT", sRoot.c_str(), 1);
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_NORMAL_RUN, P_HIGHEST);
    T_NAV_NVRAM_vInit();
  }
  ~Root() { std::filesystem::remove_all(sRoot); }
};

const std::string& root() {
  static Root s_root;
  return s_root.sRoot;
}

struct LogFixture {
  std::string sRoot = root();
  std::unique_ptr<TRACK> pTrack = std::make_unique<TRACK>();

  LogFixture() {
    auto pRecorded = std::make_unique<TRACK>();
    U_NAV_vClearTrack(&pRecorded->sHeader);
    U32 seed = 99;
    POINT pt{1282080, 6094667};
    for (int i = 0; i < 30000; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const S32 s32Far = (seed >> 8) % 100 == 0 ? 60 : 1;  // now and then a split step
      pt.x = T_NAV_s32NormaliseX(S64{pt.x} + (S32((seed >> 12) % 41) - 20) * s32Far * 100);
      pt.y = T_NAV_s32ClampY(S64{pt.y} + (S32((seed >> 20) % 41) - 20));
      SUPPORT_NAV_vRecordPoint(pRecorded.get(), pt, static_cast<U16>(i), (seed >> 4) % 50 == 0);
    }
  }
};

std::vector<U8> readWhole(const std::string& sPath) {
  std::vector<U8> ab;
  const int fd = ::open(sPath.c_str(), O_RDONLY);
  if (fd < 0) {
    return ab;
  }
  const off_t nSize = ::lseek(fd, 0, SEEK_END);
  ab.resize(static_cast<size_t>(nSize));
  if (::pread(fd, ab.data(), ab.size(), 0) != nSize) {
    ab.clear();
  }
  ::close(fd);
  return ab;
}

// The reference: read both files and add up the steps, wrapping x and
// clamping y after each, skipping nothing.
S64 plainSum(const std::string& sRoot) {
  S64 s64Sum = 0;
  for (const char* zFile : {T_NAV_NVRAM_TRACK1, T_NAV_NVRAM_TRACK2}) {
    const std::vector<U8> ab = readWhole(sRoot + zFile);
    if (ab.size() < 10) {
      continue;
    }
    auto le16 = [&](size_t i) { return static_cast<S16>(ab[i] | ab[i + 1] << 8); };
    S32 x = static_cast<S32>(ab[0] | ab[1] << 8 | ab[2] << 16 | U32{ab[3]} << 24);
    S32 y = static_cast<S32>(ab[4] | ab[5] << 8 | ab[6] << 16 | U32{ab[7]} << 24);
    for (size_t i = 10; i + 6 <= ab.size(); i += 6) {
      x = T_NAV_s32NormaliseX(S64{x} + le16(i));
      y = T_NAV_s32ClampY(S64{y} + le16(i + 2));
      s64Sum += x + y + static_cast<U16>(le16(i + 4));
    }
  }
  return s64Sum;
}

void BM_CurrentTrackReload(benchmark::State& state) {
  static LogFixture fixture;
  bench::Pair(
      state,
      [] {
        U_NAV_vClearTrack(&fixture.pTrack->sHeader);
        T_NAV_NVRAM_vScanCurrentTrack(fixture.pTrack.get());
        benchmark::DoNotOptimize(fixture.pTrack->sHeader.u16Count);
      },
      [] { benchmark::DoNotOptimize(plainSum(fixture.sRoot)); });
  state.counters["points"] = fixture.pTrack->sHeader.u16Count;
}
BENCHMARK(BM_CurrentTrackReload)->Unit(benchmark::kMillisecond);

// Adding a named waypoint to a store of 2,900 (its slot search, record,
// hash and file) against writing the same 36 bytes to a temporary name
// renamed over the file, as the store writes every item: at most three
// times the plain write.
struct StoreFixture {
  std::string sFile = root() + "/usr/varnoth/wpts/2900";
  std::string sTmp = sFile + ".tmp";
  WAYPOINT wp{};
  StoreFixture() {
    // The unit flushes the file system later, from its sync thread, which
    // the plain write does not ask for either.
    LS_sync_vSetHooks([] {}, nullptr);
    T_NAV_TWR_vResetForTest();
    WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
    for (U32 i = 0; i < 2900; ++i) {
      pSlots[i].u8Status = T_NAV_SLOT_WAYPOINT;
      pSlots[i].u32DateTime = 1000 + i;
      pSlots[i].pt = POINT{static_cast<S32>(i) * 50, 6094667};
      std::snprintf(pSlots[i].sName, sizeof pSlots[i].sName, "WP%03u", static_cast<unsigned>(i + 1));
    }
    T_NAV_TWR_vHashWaypoints();
    T_NAV_TWR_vSetWaypointBoundsForTest(-1, 2999, -1);
    wp.u8Status = T_NAV_SLOT_WAYPOINT;
    wp.u32DateTime = 99999;
    wp.pt = POINT{1282080, 6094667};
    std::snprintf(wp.sName, sizeof wp.sName, "MARK");
  }
};

void BM_WaypointAdd(benchmark::State& state) {
  static StoreFixture fixture;
  U16 u16Slot = 0;
  bench::Pair(
      state,
      [&] {
        WAYPOINT wp = fixture.wp;
        u16Slot = T_NAV_nAddWaypoint(&wp, FALSE);
        benchmark::DoNotOptimize(u16Slot);
        // Free the slot again so that every add finds the store as it was.
        T_NAV_TWR_pWaypointArray()[u16Slot].u8Status = T_NAV_SLOT_FREE;
      },
      [] {
        U8 ab[36] = {0x10, 0x42, 0x02, 0x00, 2, 3, 0x54, 0x0B};
        const int fd = ::open(fixture.sTmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        benchmark::DoNotOptimize(::write(fd, ab, sizeof ab));
        ::close(fd);
        ::rename(fixture.sTmp.c_str(), fixture.sFile.c_str());
      });
  state.counters["slot"] = u16Slot;
}
BENCHMARK(BM_WaypointAdd)->Unit(benchmark::kMicrosecond);

}  // namespace
