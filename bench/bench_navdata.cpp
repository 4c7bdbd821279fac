// The store's benchmarks, each against a reference measured in the same run:
// - reloading the current-track log (a 30,000-point track with gaps and long
//   steps, logged as the navigation task logs it) against a plain loop that
//   reads the same two files and adds up their steps with the same wrap and
//   clamp: at most three times;
// - adding a waypoint (its declutter entry included) against writing the
//   same bytes the same way, flushed as the store flushes them;
// - what the durable commit costs: a waypoint's save flushed (the file
//   before its rename, the folder after) beside the same save unflushed,
//   and a current-track point appended as the unit appends it (flushed
//   later by the deferred sync) beside the same append flushed at once;
// - over a full store (2,759 waypoints, the root's 241 group slots, 50
//   routes, 50 full tracks): the declutter rebuild, the sorts by name and
//   by distance, the start-up, and the full stream sent and received.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "bench_pair.h"
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/linux_fs.h"
#include "core/state.h"
#include "kernel/l_utils.h"
#include "nav/navmath.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_data.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "navdata/t_nav_twr_sync.h"
#include "platform/h_file.h"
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

// The same 36 bytes an item file holds, written to the temporary name and
// renamed over the file; with bFlush, the file flushed before the rename
// and its folder after it.
void plainItemWrite(const std::string& sTmp, const std::string& sFile, bool bFlush) {
  U8 ab[36] = {0x10, 0x42, 0x02, 0x00, 2, 3, 0x54, 0x0B};
  const int fd = ::open(sTmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  benchmark::DoNotOptimize(::write(fd, ab, sizeof ab));
  if (bFlush) ::fsync(fd);
  ::close(fd);
  ::rename(sTmp.c_str(), sFile.c_str());
  if (bFlush) {
    const std::string sDir = sFile.substr(0, sFile.rfind('/'));
    const int fdDir = ::open(sDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(fdDir);
    ::close(fdDir);
  }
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
// hash and file) against writing the same 36 bytes to a temporary name,
// flushed, renamed over the file and the folder flushed, as the store
// writes every item.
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
    // The chart's scale: the add enters its declutter entry against every
    // slot.
    H_DATABASE_bUpdateValueU32(DBID_SNCS, 17, P_NORMAL);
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
      [] { plainItemWrite(fixture.sTmp, fixture.sFile, true); });
  state.counters["slot"] = u16Slot;
}
BENCHMARK(BM_WaypointAdd)->Unit(benchmark::kMicrosecond);

// A waypoint's file saved as the store saves it (flushed before its rename,
// the folder after) beside the same save with both flushes left out: what
// a save that counts only once it is on the medium costs.
int noFlush(int) { return 0; }
int noFolderFlush(const char*) { return 0; }

void BM_WaypointSaveFlushed(benchmark::State& state) {
  static StoreFixture fixture;
  static H_FILE_OPS s_unflushed = [] {
    H_FILE_OPS ops = *H_FILE_pSystemOps();
    ops.pfnFsync = noFlush;
    ops.pfnSyncDir = noFolderFlush;
    return ops;
  }();
  bench::Pair(
      state,
      [] {
        H_FILE_vSetOps(nullptr);
        T_NAV_NVRAM_vSaveWaypoint(&fixture.wp, 2900, FALSE);
      },
      [] {
        H_FILE_vSetOps(&s_unflushed);
        T_NAV_NVRAM_vSaveWaypoint(&fixture.wp, 2900, FALSE);
      });
  H_FILE_vSetOps(nullptr);
}
BENCHMARK(BM_WaypointSaveFlushed)->Unit(benchmark::kMicrosecond);

// One point of the current track appended as the unit appends it (a step
// added to "track.2"; the deferred sync flushes it within seconds) beside
// the same append followed by a flush of the log, as a point kept at once
// would need.
struct AppendFixture {
  std::string sRoot = root();
  std::unique_ptr<TRACK> pTrack = std::make_unique<TRACK>();
  U32 u32Point = 0;
  AppendFixture() {
    LS_sync_vSetHooks([] {}, nullptr);
    T_NAV_NVRAM_vEraseCurrentTrack();
    U_NAV_vClearTrack(&pTrack->sHeader);
    next(0xFFFF);
  }
  // Adds a point to the track and appends its entry to the log.
  void next(U16 u16Last) {
    ++u32Point;
    U_NAV_vAddTrackPoint(pTrack.get(), POINT{static_cast<S32>(u32Point * 7 % 5000), 6094667}, 0, FALSE);
    const TRACK_HEADER& h = pTrack->sHeader;
    const U16 u16Newest =
        h.u16Count < 2 ? 0xFFFF
                       : static_cast<U16>((U32{h.u16FirstDelta} + h.u16Count - 2) % T_NAV_TRACK_DELTAS);
    T_NAV_NVRAM_vAddCurrentTrackPoint(pTrack.get(), u16Newest == 0xFFFF ? 0 : u16Newest,
                                      u16Last == 0xFFFF ? 0xFFFF : u16Newest, FALSE);
  }
};

void BM_TrackPointFlushed(benchmark::State& state) {
  static AppendFixture fixture;
  static const std::string sLog = fixture.sRoot + T_NAV_NVRAM_TRACK2;
  bench::Pair(
      state, [] { fixture.next(0); },
      [] {
        fixture.next(0);
        const int fd = ::open(sLog.c_str(), O_WRONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::fsync(fd));
        ::close(fd);
      });
}
BENCHMARK(BM_TrackPointFlushed)->Unit(benchmark::kMicrosecond);

// --- the store at start, its tables, its lists and the transfer stream ------------------------
//
// A full store laid out once for the run, as a unit holds it after years of
// use: a root group whose chain (slots 1-239) links 2,759 waypoints (slots
// 240-2998), 50 routes and 50 full tracks; its not-shared body in slot
// 2999. Every waypoint differs from every other, so that no start merges
// anything.
constexpr U32 kFirstWaypoint = 240;
constexpr U32 kBodies = 239;

struct FullStore {
  std::string sRoot = root();
  std::vector<U8> abStream;  // the full stream of the store
  FullStore() {
    LS_sync_vSetHooks([] {}, nullptr);
    H_DATABASE_bUpdateValueU32(DBID_SUID, 0x40, P_NORMAL);
    H_DATABASE_bUpdateValueU32(DBID_SNCS, 17, P_NORMAL);
    T_NAV_NVRAM_vErase();
    T_NAV_NVRAM_vInit();
    T_NAV_TWR_vResetForTest();
    T_NAV_GROUP_DATA_vResetForTest();
    WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
    U32 seed = 7;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<U16> links;
    for (U32 i = kFirstWaypoint; i < 2999; ++i) {
      WAYPOINT& wp = pSlots[i];
      wp.u8Status = T_NAV_SLOT_WAYPOINT;
      wp.u8Icon = static_cast<U8>(next() % 30);
      wp.u32DateTime = 1700000000 + i;
      wp.pt =
          POINT{static_cast<S32>(next() % 4000000) - 2000000, 6000000 + static_cast<S32>(next() % 2000000)};
      std::snprintf(wp.sName, sizeof wp.sName, "W%05u", static_cast<unsigned>(next() % 100000));
      links.push_back(static_cast<U16>(i));
    }
    ROUTE* pRoutes = T_NAV_TWR_pRouteArray();
    for (U32 r = 0; r < T_NAV_MAX_ROUTES; ++r) {
      ROUTE& route = pRoutes[r];
      route.nCount = 50;
      route.u32DateTime = 1700001000 + r;
      std::snprintf(route.sName, sizeof route.sName, "ROUTE%02u", static_cast<unsigned>(r));
      for (U32 k = 0; k < 50; ++k)
        route.anWaypoint[k] = static_cast<U16>(kFirstWaypoint + (r * 50 + k) % 2759);
      T_NAV_NVRAM_vSaveRoute(&route, static_cast<U16>(r), FALSE);
      links.push_back(static_cast<U16>(0x8800 | r));
    }
    auto pTrack = std::make_unique<TRACK>();
    for (U32 t = 0; t < T_NAV_MAX_TRACKS; ++t) {
      U_NAV_vClearTrack(&pTrack->sHeader);
      POINT pt{static_cast<S32>(t) * 1000, 6094667};
      for (U32 k = 0; k < T_NAV_TRACK_MAX_POINTS; ++k) {
        pt.x += static_cast<S32>(next() % 21) - 10;
        pt.y += static_cast<S32>(next() % 21) - 10;
        U_NAV_vAddTrackPoint(pTrack.get(), pt, static_cast<U16>(k), FALSE);
      }
      pTrack->sHeader.u32DateTime = 1700002000 + t;
      std::snprintf(pTrack->sHeader.sName, sizeof pTrack->sHeader.sName, "TRACK%02u",
                    static_cast<unsigned>(t));
      T_NAV_NVRAM_vSaveTrack(pTrack.get(), static_cast<U16>(t), FALSE);
      T_NAV_TWR_pTrackHeaderArray()[t] = pTrack->sHeader;
      links.push_back(static_cast<U16>(0x8000 | 0x40 | t));
    }
    // The root: header 0, shared bodies 1-239 holding every link, the
    // not-shared body 2999.
    GROUP_SLOT slot{};
    slot.sHeader.u8Status = T_NAV_SLOT_GROUP_HEADER;
    slot.sHeader.u8Icon = 1;
    slot.sHeader.u16ParentIndex = 0xFFFF;
    slot.sHeader.u16FirstBodyIndex = 0xC001;
    std::strcpy(slot.sHeader.sName, "Home");
    std::memcpy(&pSlots[0], &slot, sizeof slot);
    for (U32 b = 1; b <= kBodies; ++b) {
      GROUP_SLOT body{};
      body.sBody.u8Status = T_NAV_SLOT_GROUP_BODY;
      body.sBody.u16NextIndex = b == kBodies ? 0xCFFF : static_cast<U16>(0xC000 | (b + 1));
      for (U32 k = 0; k < 12; ++k) {
        const U32 u32Link = (b - 1) * 12 + k;
        body.sBody.u16Item[k] = u32Link < links.size() ? links[u32Link] : 0xFFFF;
      }
      std::memcpy(&pSlots[b], &body, sizeof body);
    }
    GROUP_SLOT last{};
    last.sBody.u8Status = T_NAV_SLOT_GROUP_BODY;
    last.sBody.bWpNotShared = TRUE;
    last.sBody.u16NextIndex = 0xFFFF;
    std::fill(std::begin(last.sBody.u16Item), std::end(last.sBody.u16Item), 0xFFFF);
    std::memcpy(&pSlots[2999], &last, sizeof last);
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i)
      T_NAV_NVRAM_vSaveWaypoint(&pSlots[i], static_cast<U16>(i), FALSE);
    T_NAV_vInitTracksWaypointsRoutes();
    if (T_NAV_GROUP_DATA_nGetRootGroup() != 0xC000 || T_NAV_TWR_nGetWaypointCount() < 2759) std::abort();
    abStream = sendAll();
    if (abStream.size() != 6668800) std::abort();
  }
  static std::vector<U8> sendAll() {
    std::vector<U8> ab;
    U8 abSegment[1024];
    T_NAV_DATA_vFillBufferInit();
    for (U32 u32 = T_NAV_DATA_u32FillBufferSegment(abSegment, nullptr); u32 != 0;
         u32 = T_NAV_DATA_u32FillBufferSegment(abSegment, nullptr)) {
      ab.insert(ab.end(), abSegment, abSegment + u32);
    }
    T_NAV_DATA_vFillBufferFree();
    return ab;
  }
};

FullStore& fullStore() {
  static FullStore s_store;
  return s_store;
}

// Times the system and the reference in turn, each after an untimed set-up
// of its own.
template <typename SETUP1, typename SYS, typename SETUP2, typename REF>
void PairAfter(benchmark::State& state, SETUP1 setUpSystem, SYS system, SETUP2 setUpReference,
               REF reference) {
  double tSystem = 0, tReference = 0;
  for (auto _ : state) {
    state.PauseTiming();
    setUpSystem();
    state.ResumeTiming();
    tSystem += bench::Seconds(system);
    state.PauseTiming();
    setUpReference();
    state.ResumeTiming();
    tReference += bench::Seconds(reference);
  }
  const double n = double(state.iterations());
  state.counters["system_us"] = tSystem / n * 1e6;
  state.counters["reference_us"] = tReference / n * 1e6;
  state.counters["ratio"] = tSystem / tReference;
}

// The declutter rebuild of the full store against a plain double loop of the
// same integer box tests over the same points: at most twice as long.
void BM_DeclutterRebuild(benchmark::State& state) {
  FullStore& store = fullStore();
  (void)store;
  std::vector<POINT> pts;
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) pts.push_back(T_NAV_TWR_pWaypointArray()[i].pt);
  const S32 nClip = 0x32000000 / (1 << 15);
  bench::Pair(
      state, [] { T_NAV_TWR_vInitialScan(); },
      [&pts, nClip] {
        U32 u32Near = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
          for (size_t j = i + 1; j < pts.size(); ++j) {
            S32 dx = pts[j].x - pts[i].x;
            if (dx > T_NAV_MERCATOR_MAX_X) {
              dx -= NV_CIRCUMFERENCE_X;
            } else if (dx < -T_NAV_MERCATOR_MAX_X) {
              dx += NV_CIRCUMFERENCE_X;
            }
            const S32 dy = pts[j].y - pts[i].y;
            u32Near += (dx > -nClip && dx < nClip && dy > -nClip && dy < nClip) ? 1 : 0;
          }
        }
        benchmark::DoNotOptimize(u32Near);
      });
}
BENCHMARK(BM_DeclutterRebuild)->Unit(benchmark::kMillisecond);

// Sorting the waypoints by name against std::sort of the same slot numbers by
// strcmp of their names: at most 1.5 times.
void BM_SortByName(benchmark::State& state) {
  (void)fullStore();
  std::vector<U16> slots(T_NAV_MAX_WAYPOINTS);
  U32 u32Count = 0;
  const WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
  std::vector<U16> plain;
  for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
    if (pSlots[i].u8Status == T_NAV_SLOT_WAYPOINT) plain.push_back(static_cast<U16>(i));
  }
  bench::Pair(
      state,
      [&] {
        T_NAV_vGetSortedWaypoints(NAV_WPT_SORT_BY_NAME, &u32Count, slots.data(), FALSE, FALSE);
        benchmark::DoNotOptimize(slots.data());
      },
      [&] {
        std::vector<U16> v = plain;
        std::sort(v.begin(), v.end(),
                  [pSlots](U16 a, U16 b) { return std::strcmp(pSlots[a].sName, pSlots[b].sName) < 0; });
        benchmark::DoNotOptimize(v.data());
      });
  state.counters["waypoints"] = u32Count;
}
BENCHMARK(BM_SortByName)->Unit(benchmark::kMicrosecond);

// Sorting by distance from the boat against computing the same distances
// once and sorting by them: at most twice as long.
void BM_SortByDistance(benchmark::State& state) {
  (void)fullStore();
  H_DATABASE_bUpdateValueS32(DBID_ILAT, 7000000, P_NORMAL);
  H_DATABASE_bUpdateValueS32(DBID_ILON, 100000, P_NORMAL);
  std::vector<U16> slots(T_NAV_MAX_WAYPOINTS);
  U32 u32Count = 0;
  const WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
  bench::Pair(
      state,
      [&] {
        T_NAV_vGetSortedWaypoints(NAV_WPT_SORT_BY_DISTANCE, &u32Count, slots.data(), FALSE, FALSE);
        benchmark::DoNotOptimize(slots.data());
      },
      [&] {
        const POINT ptBoat{100000, 7000000};
        tag_position posBoat{};
        (void)nv_MeterToDegr(&ptBoat, &posBoat);
        std::vector<std::pair<double, U16>> v;
        v.reserve(T_NAV_MAX_WAYPOINTS);
        for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
          if (pSlots[i].u8Status != T_NAV_SLOT_WAYPOINT) continue;
          tag_position pos{};
          double dAngle = 0.0;
          double dDistance = 0.0;
          (void)nv_RouteAngle(&ptBoat, &pSlots[i].pt, &dAngle);
          (void)nv_MeterToDegr(&pSlots[i].pt, &pos);
          (void)nv_CalcDistance(&posBoat, &pos, dAngle, &dDistance);
          v.emplace_back(dDistance, static_cast<U16>(i));
        }
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
      });
}
BENCHMARK(BM_SortByDistance)->Unit(benchmark::kMicrosecond);

// Names of the item files of the three folders.
std::vector<std::string> itemFiles(const std::string& sRoot) {
  std::vector<std::string> files;
  for (const char* zDir : {T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TRACKS_DIR}) {
    for (const auto& entry : std::filesystem::directory_iterator(sRoot + zDir)) files.push_back(entry.path());
  }
  return files;
}

// The start-up over the full store's 3,100 files against a loop that lists
// the folders and opens, reads (the bytes the scan reads) and closes the
// same files: at most 1.5 times.
void BM_StartUp(benchmark::State& state) {
  FullStore& store = fullStore();
  bench::Pair(
      state,
      [] {
        T_NAV_GROUP_DATA_vResetForTest();
        T_NAV_vInitTracksWaypointsRoutes();
      },
      [&store] {
        U8 ab[8 + T_NAV_ROUTE_BYTES];
        size_t nRead = 0;
        for (const char* zDir : {T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TRACKS_DIR}) {
          const size_t nBytes = zDir == T_NAV_NVRAM_WPTS_DIR     ? 8 + T_NAV_WAYPOINT_BYTES
                                : zDir == T_NAV_NVRAM_ROUTES_DIR ? 8 + T_NAV_ROUTE_BYTES
                                                                 : 8 + T_NAV_TRACK_HEADER_BYTES;
          const std::string sDir = store.sRoot + zDir;
          DIR* pDir = ::opendir(sDir.c_str());
          while (const dirent* pEntry = ::readdir(pDir)) {
            if (pEntry->d_name[0] == '.') continue;
            const int fd = ::open((sDir + "/" + pEntry->d_name).c_str(), O_RDONLY | O_CLOEXEC);
            nRead += static_cast<size_t>(::read(fd, ab, nBytes));
            ::close(fd);
          }
          ::closedir(pDir);
        }
        benchmark::DoNotOptimize(nRead);
      });
  state.counters["files"] = static_cast<double>(itemFiles(store.sRoot).size());
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

// Sending the full stream (6,668,800 bytes) against reading the same track
// files and byte-swapping the same 16-bit words: at most 1.5 times.
void BM_SendStream(benchmark::State& state) {
  FullStore& store = fullStore();
  std::vector<U8> abOut(store.abStream.size());
  bench::Pair(
      state,
      [&abOut] {
        U8 abSegment[1024];
        size_t at = 0;
        T_NAV_DATA_vFillBufferInit();
        for (U32 u32 = T_NAV_DATA_u32FillBufferSegment(abSegment, nullptr); u32 != 0;
             u32 = T_NAV_DATA_u32FillBufferSegment(abSegment, nullptr)) {
          std::memcpy(&abOut[at], abSegment, u32);
          at += u32;
        }
        T_NAV_DATA_vFillBufferFree();
        benchmark::DoNotOptimize(abOut.data());
      },
      [&store, &abOut] {
        size_t at = 0;
        for (U32 t = 0; t < T_NAV_MAX_TRACKS; ++t) {
          const std::string sPath = store.sRoot + T_NAV_NVRAM_TRACKS_DIR + "/" + std::to_string(t);
          const int fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
          const long n = ::read(fd, &abOut[at], 131080);
          ::close(fd);
          at += static_cast<size_t>(n);
        }
        // The slots and routes come from memory: their bytes are copied.
        std::memcpy(&abOut[at], &store.abStream[at], abOut.size() - at);
        for (size_t i = 0; i + 1 < abOut.size(); i += 2) std::swap(abOut[i], abOut[i + 1]);
        benchmark::DoNotOptimize(abOut.data());
      });
}
BENCHMARK(BM_SendStream)->Unit(benchmark::kMillisecond);

// Receiving the full stream into an empty store against writing the same
// files the same way (temporary name, renamed): at most twice as long.
void BM_ReceiveStream(benchmark::State& state) {
  FullStore& store = fullStore();
  const std::string sScratch = store.sRoot + "/plain";
  std::filesystem::create_directories(sScratch);
  PairAfter(
      state, [] { T_NAV_vDeleteAllTracksWaypointsRoutes(TRUE); },
      [&store] {
        T_NAV_DATA_vSaveBufferInit();
        for (size_t at = 0; at < store.abStream.size(); at += 1024) {
          T_NAV_DATA_vSaveBufferSegment(1024, &store.abStream[at], nullptr);
        }
        T_NAV_DATA_vSaveBufferFree();
      },
      [&sScratch] {
        for (const auto& entry : std::filesystem::directory_iterator(sScratch))
          std::filesystem::remove(entry);
      },
      [&store, &sScratch] {
        size_t at = 0;
        U32 u32File = 0;
        while (at < store.abStream.size()) {
          const size_t n = store.abStream[at] == 1 ? 131080 : store.abStream[at] == 2 ? 36 : 136;
          const std::string sFile = sScratch + "/" + std::to_string(u32File++);
          const std::string sTmp = sFile + ".tmp";
          const int fd = ::open(sTmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
          benchmark::DoNotOptimize(::write(fd, &store.abStream[at], n));
          ::close(fd);
          ::rename(sTmp.c_str(), sFile.c_str());
          at += n;
        }
      });
  state.counters["items"] = static_cast<double>(T_NAV_TWR_nGetWaypointCount());
}
BENCHMARK(BM_ReceiveStream)->Unit(benchmark::kMillisecond);

// The sync buffer of 1,500 shared slots and 25 shared routes (encoded,
// turned big-endian, hashed) against zlib's crc32 over the same bytes plus a
// plain copy of the records' images that swaps every 16-bit word: at most
// 1.5 times that.
struct SyncFixture {
  std::vector<U8> abBuffer = std::vector<U8>(T_NAV_SYNC_MAX_BYTES);
  std::vector<U8> abImages;  // the records' host images, as the reference's source
  std::vector<U8> abCopy;
  SyncFixture() {
    T_NAV_TWR_vResetForTest();
    WAYPOINT* pSlots = T_NAV_TWR_pWaypointArray();
    for (U32 i = 0; i < 1500; ++i) {
      pSlots[i].u8Status = T_NAV_SLOT_WAYPOINT;
      pSlots[i].u16Depth = static_cast<U16>(i);
      pSlots[i].u32DateTime = 1000 + i;
      pSlots[i].pt = POINT{static_cast<S32>(i) * 50, 6094667};
      std::snprintf(pSlots[i].sName, sizeof pSlots[i].sName, "WP%03u", static_cast<unsigned>(i + 1));
    }
    ROUTE* pRoutes = T_NAV_TWR_pRouteArray();
    for (U32 r = 0; r < 25; ++r) {
      pRoutes[r].nCount = 50;
      pRoutes[r].u32DateTime = 5000 + r;
      std::snprintf(pRoutes[r].sName, sizeof pRoutes[r].sName, "ROUTE %u", static_cast<unsigned>(r));
      for (U32 k = 0; k < 50; ++k) pRoutes[r].anWaypoint[k] = static_cast<U16>(r * 50 + k);
    }
    T_NAV_TWR_vSetWaypointBoundsForTest(1499, 2999, 2249);
    T_NAV_TWR_vSetRouteBoundsForTest(24, 49, 36);
    abImages.resize(1500 * T_NAV_WAYPOINT_BYTES + 25 * T_NAV_ROUTE_BYTES);
    for (U32 i = 0; i < 1500; ++i) {
      T_NAV_vEncodeWaypoint(&pSlots[i], std::span<U8, T_NAV_WAYPOINT_BYTES>(
                                            &abImages[i * T_NAV_WAYPOINT_BYTES], T_NAV_WAYPOINT_BYTES));
    }
    for (U32 r = 0; r < 25; ++r) {
      T_NAV_vEncodeRoute(&pRoutes[r], std::span<U8, T_NAV_ROUTE_BYTES>(
                                          &abImages[1500 * T_NAV_WAYPOINT_BYTES + r * T_NAV_ROUTE_BYTES],
                                          T_NAV_ROUTE_BYTES));
    }
    abCopy.resize(abImages.size());
  }
};

void BM_SyncBuffer(benchmark::State& state) {
  static SyncFixture fixture;
  U32 u32Crc = 0;
  bench::Pair(
      state,
      [] {
        const U8* pEnd = T_NAV_pGetGroupNavData(fixture.abBuffer.data());
        benchmark::DoNotOptimize(pEnd);
      },
      [&] {
        const U8* pIn = fixture.abImages.data();
        U8* pOut = fixture.abCopy.data();
        for (size_t i = 0; i + 1 < fixture.abImages.size(); i += 2) {
          pOut[i] = pIn[i + 1];
          pOut[i + 1] = pIn[i];
        }
        u32Crc = static_cast<U32>(crc32(0, pOut, static_cast<uInt>(fixture.abCopy.size())));
        benchmark::DoNotOptimize(u32Crc);
      });
  state.counters["bytes"] = static_cast<double>(fixture.abImages.size());
}
BENCHMARK(BM_SyncBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace
