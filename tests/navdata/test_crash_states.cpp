// The crash-state explorer: every user operation on the navigation data is
// recorded call by call through the store's file layer, and every state a
// power cut could leave on the medium is built from the recording and
// started on, as a power-on starts (T_NAV_vInitTracksWaypointsRoutes).
//
// The persistence model is the weak but real one of support/crash_states.h:
// a cut after any call; unflushed file writes kept in order up to any
// write, the last in part at 4096-byte blocks; each unflushed folder change
// kept or lost on its own. For each prefix the explorer tries: all kept (a
// crash of the program), all lost, each folder change lost alone and kept
// alone, and each file's unflushed writes cut at every write and block
// boundary.
//
// On each state the start must run, and afterwards: every item save whose
// folder flush had returned is there whole (its file holds what was saved),
// every item the operation did not touch is as it was, every item file is
// whole, and the groups name no missing item. The count of states tried is
// printed per operation.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "core/h_nvram.h"
#include "core/linux_fs.h"
#include "core/t_nvram.h"
#include "groups_fixture.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_twr_sync.h"
#include "platform/h_file.h"
#include "support/crash_states.h"

namespace test_crash_states {

namespace {

constexpr const char* kFolders[] = {T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TRACKS_DIR,
                                    T_NAV_NVRAM_CR_TRACK_DIR};

using CALL = SUPPORT_CRASH_CALL;
using IMAGE = SUPPORT_CRASH_IMAGE;
using FATE = SUPPORT_CRASH_FATE;

void noSync() {}

std::string parentOf(const std::string& sPath) { return SUPPORT_CRASH_sParentOf(sPath); }

// A file's bytes in one read (the walk takes an image of the root at every
// cut, so a byte-by-byte read was most of the test's time).
BYTES readHost(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  BYTES ab(in ? static_cast<size_t>(in.tellg()) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(ab.data()), static_cast<std::streamsize>(ab.size()));
  return ab;
}

// Each of the folders (by the unit's path) that exists, with its plain files.
template <size_t N>
void addFolders(const SUPPORT_ScratchRoot& root, const char* const (&folders)[N], IMAGE& image) {
  for (const char* zDir : folders) {
    const std::string sHost = root.file(zDir);
    if (!std::filesystem::is_directory(sHost)) continue;
    image.dirs.insert(zDir);
    for (const auto& entry : std::filesystem::directory_iterator(sHost)) {
      if (entry.is_regular_file()) {
        image.files[std::string(zDir) + "/" + entry.path().filename().string()] = readHost(entry.path());
      }
    }
  }
}

IMAGE imageOfRoot(const SUPPORT_ScratchRoot& root) {
  IMAGE image;
  image.dirs.insert("/usr/varnoth");
  addFolders(root, kFolders, image);
  const std::string sMark = root.file(T_NAV_NVRAM_WIPE_MARK);
  if (std::filesystem::exists(sMark)) image.files[T_NAV_NVRAM_WIPE_MARK] = {};
  return image;
}

void writeImage(const SUPPORT_ScratchRoot& root, const IMAGE& image) {
  for (const char* zDir : kFolders) std::filesystem::remove_all(root.file(zDir));
  std::filesystem::remove(root.file(T_NAV_NVRAM_WIPE_MARK));
  for (const std::string& sDir : image.dirs) std::filesystem::create_directories(root.file(sDir.c_str()));
  for (const auto& [sPath, ab] : image.files) {
    std::ofstream out(root.file(sPath.c_str()), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(ab.data()), static_cast<std::streamsize>(ab.size()));
  }
}

size_t wholeSize(const std::string& sPath) {
  if (sPath.starts_with(T_NAV_NVRAM_WPTS_DIR)) return 36;
  if (sPath.starts_with(T_NAV_NVRAM_ROUTES_DIR)) return 136;
  if (sPath.starts_with(T_NAV_NVRAM_TRACKS_DIR)) return 8 + T_NAV_TRACK_BYTES;
  return 0;
}

bool isItemFile(const std::string& sPath) {
  return wholeSize(sPath) != 0 && !sPath.ends_with(".tmp") && !sPath.ends_with(".bad");
}

// A group slot's file: the start's repairs may rewrite it.
bool isGroupSlotFile(const BYTES& ab) {
  return ab.size() == 36 &&
         ((ab[8] & 0x3F) == T_NAV_SLOT_GROUP_HEADER || (ab[8] & 0x3F) == T_NAV_SLOT_GROUP_BODY);
}

class CrashStates : public NavGroups {
 protected:
  // The store as a power-on finds it, from the files of the scratch root.
  static void powerOn() {
    T_NAV_TWR_vResetForTest();
    T_NAV_GROUP_DATA_vResetForTest();
    T_NAV_NVRAM_vForget();
    T_NAV_vInitTracksWaypointsRoutes();
  }

  // Records op on the store laid by lay, builds every crash state of it and
  // starts on each; returns the number of states tried.
  int explore(const char* zWhat, const std::function<void()>& lay, const std::function<void()>& prepare,
              const std::function<void()>& op) {
    H_FILE_vSetOps(SUPPORT_CRASH_pUnflushedOps());
    lay();
    powerOn();
    if (prepare) prepare();
    const IMAGE before = imageOfRoot(m_root);
    // The removals' syncs of the whole file system reach the layer.
    LS_sync_vSetHooks(nullptr, nullptr);
    SUPPORT_CRASH_vStartRecording();
    op();
    const std::vector<CALL> calls = SUPPORT_CRASH_StopRecording(SUPPORT_CRASH_pUnflushedOps());
    LS_sync_vSetHooks(noSync, nullptr);
    EXPECT_FALSE(calls.empty()) << zWhat;

    int nStates = 0;
    for (size_t nPrefix = 0; nPrefix <= calls.size(); ++nPrefix) {
      // What the saves completed within the prefix promise: the content
      // each path had when its folder's flush (or a whole sync) returned,
      // or what a later save of the same path in the prefix made of it (a
      // cut may keep that one too); none stands for no file.
      std::map<std::string, std::vector<std::optional<BYTES>>> promised;
      {
        IMAGE live = before;
        std::set<std::string> saved;  // the paths this prefix wrote, renamed to or removed
        for (size_t i = 0; i < nPrefix; ++i) {
          SUPPORT_CRASH_vApply(live, calls[i], FATE{});
          const CALL& c = calls[i];
          if (c.eKind == CALL::RENAME) saved.insert(c.sPath2);
          if (c.eKind == CALL::UNLINK || c.eKind == CALL::WRITE) saved.insert(c.sPath);
          const auto now = [&live](const std::string& sPath) {
            const auto it = live.files.find(sPath);
            return it == live.files.end() ? std::optional<BYTES>() : std::optional<BYTES>(it->second);
          };
          if (c.eKind == CALL::SYNCDIR || c.eKind == CALL::SYNCALL) {
            for (const std::string& sPath : saved) {
              if (isItemFile(sPath) && (c.eKind == CALL::SYNCALL || parentOf(sPath) == c.sPath)) {
                promised[sPath] = {now(sPath)};
              }
            }
          } else {
            for (auto& [sPath, contents] : promised) {
              if (now(sPath) != contents.back()) contents.push_back(now(sPath));
            }
          }
        }
      }
      std::set<std::string> touched;
      for (size_t i = 0; i < calls.size(); ++i) {
        touched.insert(calls[i].sPath);
        touched.insert(calls[i].sPath2);
      }
      for (const std::vector<FATE>& fates : SUPPORT_CRASH_FatesOf(calls, nPrefix)) {
        ++nStates;
        writeImage(m_root, SUPPORT_CRASH_Replay(before, calls, nPrefix, fates));
        powerOn();
        const IMAGE after = imageOfRoot(m_root);
        check(zWhat, nPrefix, before, after, promised, touched);
        if (HasFailure()) return nStates;
      }
    }
    H_FILE_vSetOps(nullptr);
    std::printf("  %s: %d crash states of %zu file calls\n", zWhat, nStates, calls.size());
    return nStates;
  }

  void check(const char* zWhat, size_t nPrefix, const IMAGE& before, const IMAGE& after,
             const std::map<std::string, std::vector<std::optional<BYTES>>>& promised,
             const std::set<std::string>& touched) {
    SCOPED_TRACE(testing::Message() << zWhat << ", cut after call " << nPrefix);
    for (const auto& [sPath, ab] : after.files) {
      if (isItemFile(sPath)) {
        EXPECT_EQ(ab.size(), wholeSize(sPath)) << sPath << " is half-written";
      }
    }
    for (const auto& [sPath, contents] : promised) {
      const auto it = after.files.find(sPath);
      const std::optional<BYTES> now =
          it == after.files.end() ? std::optional<BYTES>() : std::optional<BYTES>(it->second);
      const bool bGroupSlot = (now.has_value() && isGroupSlotFile(*now)) ||
                              (contents.front().has_value() && isGroupSlotFile(*contents.front()));
      EXPECT_TRUE(bGroupSlot || std::find(contents.begin(), contents.end(), now) != contents.end())
          << sPath
          << (contents.front().has_value() ? " lost its completed save" : " came back after its removal");
    }
    for (const auto& [sPath, ab] : before.files) {
      if (!isItemFile(sPath) || touched.count(sPath) != 0 || isGroupSlotFile(ab)) continue;
      const auto it = after.files.find(sPath);
      EXPECT_TRUE(it != after.files.end() && it->second == ab)
          << sPath << " changed, the operation never touched it";
    }
    for (U32 i = 0; i < T_NAV_MAX_WAYPOINTS; ++i) {
      const WAYPOINT& wp = T_NAV_TWR_pWaypointArray()[i];
      if (wp.u8Status != T_NAV_SLOT_WAYPOINT) continue;
      EXPECT_TRUE(T_NAV_GROUP_DATA_bIsInAnyGroup(static_cast<U16>(i))) << "waypoint " << i << " in no group";
    }
    if (!m_log.empty()) {
      // The current track comes back as the points logged, in order, none
      // made up: a prefix of them.
      auto pTrack = NAV_pNewTrack();
      T_NAV_NVRAM_vForget();
      T_NAV_NVRAM_vScanCurrentTrack(pTrack.get());
      U16 u16It = 0;
      POINT pt{};
      U16 u16Depth = 0;
      size_t n = 0;
      while (U_NAV_eScanTrack(pTrack.get(), &u16It, &pt, &u16Depth) != TRACKPOINT_INVALID) {
        ASSERT_LT(n, m_log.size()) << "more points than were logged";
        EXPECT_TRUE(pt.x == m_log[n].x && pt.y == m_log[n].y) << "point " << n;
        ++n;
      }
    }
  }

  // A small saved store: a group with two waypoints, a route, a track;
  // layout 1 makes the group the default group, layout 2 also fills its
  // first body (the next link opens a second one).
  void layStore(int nLayout) {
    for (const char* zDir : kFolders) std::filesystem::remove_all(m_root.file(zDir));
    T_NAV_NVRAM_vInit();
    powerOn();
    m_group = newGroup(7, false, "G");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), m_group));
    m_w1 = addWaypoint(101, false, "W1");
    m_w2 = addWaypoint(102, false, "W2");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(m_group, m_w1));
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(m_group, m_w2));
    m_w3 = addWaypoint(103, false, "W3");
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(m_group, m_w3));
    m_route = addRoute(50, {m_w1, m_w2});
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), m_route));
    auto pTrack = NAV_pNewTrack();
    U_NAV_vAddTrackPoint(pTrack.get(), POINT{1, 2}, 0, FALSE);
    U_NAV_vAddTrackPoint(pTrack.get(), POINT{50, 90}, 0, FALSE);
    m_track = T_NAV_nAddTrack(pTrack.get(), 77, "T", FALSE);
    ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), trackId(m_track)));
    if (nLayout >= 1) {
      ASSERT_TRUE(T_NAV_GROUP_DATA_bSetDefaultGroup(m_group));
    }
    for (U32 i = 0; nLayout >= 2 && i < 9; ++i) {
      ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(m_group, addWaypoint(200 + i, false, "F")));
    }
  }
  static U16 trackId(U16 u16Slot) {
    return static_cast<U16>(0x8000 | T_NAV_GROUP_DATA_u16Getu7UnitID() | u16Slot);
  }

  U16 m_group = 0xFFFF, m_w1 = 0xFFFF, m_w2 = 0xFFFF, m_w3 = 0xFFFF, m_route = 0xFFFF, m_track = 0xFFFF;
  std::vector<POINT> m_log;  // the points the operation logged, when it logs
  BYTES m_stream;            // what a receive is given
};

// One operation of the explorer per test case, so that the cases share the
// cores of the test run.
struct CRASH_CASE {
  const char* zWhat;
  std::function<void()> op;
  int nStores = 3;                     // the store layouts it runs on
  std::function<void()> prepare = {};  // run on the laid store before the operation is recorded
};

class CrashStatesOfOperation : public CrashStates, public ::testing::WithParamInterface<size_t> {
 protected:
  std::vector<CRASH_CASE> cases() {
    // A waypoint "RX" marked into the group, sent, and deleted again: what a
    // receive of that stream brings back.
    const auto sendWithAWaypointMore = [this] {
      const U16 w = addWaypoint(310, false, "RX");
      ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(m_group, w));
      m_stream = sendAll(true);
      ASSERT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(m_group, w));
      T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root());
    };
    // The backup taken, then a waypoint marked into the group and W3 deleted:
    // what a restore undoes.
    const auto backUpAndChange = [this] {
      ASSERT_TRUE(T_NAV_bBackupAllWaypointsRoutes());
      ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(m_group, addWaypoint(320, false, "NEW")));
      ASSERT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(m_group, m_w3));
      T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root());
    };
    return {
        {"mark a waypoint",
         [] {
           const U16 w = addWaypoint(300, false, "WP030");
           ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(T_NAV_GROUP_DATA_nGetDefaultGroup(), w));
         }},
        {"save a route",
         [this] {
           const U16 r = addRoute(60, {m_w2, m_w1, addWaypoint(301, true, "LOCKED")});
           ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(T_NAV_GROUP_DATA_nGetDefaultGroup(), r));
         }},
        {"save and rename a track",
         [] {
           auto pTrack = NAV_pNewTrack();
           for (S32 k = 0; k < 800; ++k) U_NAV_vAddTrackPoint(pTrack.get(), POINT{10 * k, 7 * k}, 0, FALSE);
           const U16 t = T_NAV_nAddTrack(pTrack.get(), 88, "NEW", FALSE);
           ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(T_NAV_GROUP_DATA_nGetDefaultGroup(), trackId(t)));
           T_NAV_vRenameTrack(t, const_cast<char*>("RENAMED"));
         }},
        {"delete and paste in the manager",
         [this] {
           // W3 deleted (unlinked, then collected with its file); W1 copied
           // and the copy pasted into the root.
           ASSERT_TRUE(T_NAV_GROUP_DATA_bRemoveLink(m_group, m_w3));
           T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(root());
           WAYPOINT copy = *T_NAV_pGetWaypoint(m_w1);
           copy.u32DateTime = 400;
           const U16 u16Copy = T_NAV_nAddWaypoint(&copy, TRUE);
           ASSERT_TRUE(T_NAV_GROUP_DATA_bAddLink(root(), u16Copy));
         }},
        {"append to the current track",
         [this] {
           auto pTrack = NAV_pNewTrack();
           m_log = {POINT{0, 0}};
           U_NAV_vAddTrackPoint(pTrack.get(), m_log[0], 0, FALSE);
           T_NAV_NVRAM_vAddCurrentTrackPoint(pTrack.get(), 0, 0xFFFF, FALSE);
           for (S32 k = 1; k <= 6; ++k) {
             m_log.push_back(POINT{30 * k, 20 * k});
             U_NAV_vAddTrackPoint(pTrack.get(), m_log.back(), 0, FALSE);
             const U16 u16Newest = static_cast<U16>(pTrack->sHeader.u16Count - 2);
             T_NAV_NVRAM_vAddCurrentTrackPoint(pTrack.get(), u16Newest, u16Newest, FALSE);
           }
         }},
        {"wipe",
         [this] {
           m_log.clear();
           T_NAV_vDeleteAllTracksWaypointsRoutes(FALSE);
         }},
        {"receive from the PC", [this] { receiveAll(m_stream); }, 2, sendWithAWaypointMore},
        {"restore the backup", [] { ASSERT_TRUE(T_NAV_bRestoreAllWaypointsRoutes()); }, 3, backUpAndChange},
    };
  }
};

const char* const kCaseNames[] = {
    "MarkAWaypoint",           "SaveARoute", "SaveAndRenameATrack", "DeleteAndPasteInTheManager",
    "AppendToTheCurrentTrack", "Wipe",       "ReceiveFromThePc",    "RestoreTheBackup"};

}  // namespace

TEST_P(CrashStatesOfOperation, SurvivesEveryCut) {
  const std::vector<CRASH_CASE> all = cases();
  ASSERT_EQ(all.size(), std::size(kCaseNames));
  const CRASH_CASE& c = all[GetParam()];
  int nStates = 0;
  for (int nLayout = 0; nLayout < c.nStores && !HasFailure(); ++nLayout) {
    nStates += explore(
        c.zWhat, [this, nLayout] { layStore(nLayout); }, c.prepare, c.op);
  }
  std::printf("crash states tried for %s over %d store layouts: %d, %s\n", c.zWhat, c.nStores, nStates,
              HasFailure() ? "some lost or corrupt" : "0 lost or corrupt");
  EXPECT_GE(nStates, 100) << c.zWhat;
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashStatesOfOperation,
                         ::testing::Range<size_t>(0, std::size(kCaseNames)),
                         [](const ::testing::TestParamInfo<size_t>& info) { return kCaseNames[info.param]; });

// --- the settings store's switch-off save ------------------------------------------------------
//
// The settings store writes in place (the shell tools share its files), so
// its states are the prefixes of its writes with, for each prefix, every
// unflushed write lost alone, kept alone, and each file's unflushed writes
// cut after every write. After a start on each state every record reads as
// its old or its new value (a record never stored before: not stored or
// its new value), and as its new value once the save's flush returned.

namespace {

struct NV_CALL {
  bool bFsync;  // a flush of the file, else a write
  std::string sPath;
  long nOffset;
  BYTES ab;
};
// The flushes and in-place writes of a recording (the settings store
// makes no other changes while it saves).
std::vector<NV_CALL> writesAndFlushes(const std::vector<CALL>& calls) {
  std::vector<NV_CALL> out;
  for (const CALL& c : calls) {
    if (c.eKind == CALL::WRITE || c.eKind == CALL::FSYNC) {
      out.push_back(NV_CALL{c.eKind == CALL::FSYNC, c.sPath, c.nOffset, c.ab});
    }
  }
  return out;
}

void writeHost(const std::string& sPath, const BYTES& ab) {
  std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(ab.data()), static_cast<std::streamsize>(ab.size()));
}

U32 stored(FOURCHARID id, bool* pbStored) {
  NVR_ENTRY entry{};
  entry.id = id;
  *pbStored = H_NVRAM_bGetItemByID(&entry) != FALSE;
  return entry.data.u32Val;
}

}  // namespace

TEST_F(CrashStates, TheSwitchOffSaveOfSettingsSurvivesEveryCut) {
  // Eight settings stored once; the save changes six and stores two new
  // ones.
  const FOURCHARID ids[] = {H_DBIDS_Id("SLNG"), H_DBIDS_Id("SBAK"), H_DBIDS_Id("SUDS"), H_DBIDS_Id("SUSP"),
                            H_DBIDS_Id("SUTE"), H_DBIDS_Id("SUDP"), H_DBIDS_Id("SNCS"), H_DBIDS_Id("SWID"),
                            H_DBIDS_Id("SZZ1"), H_DBIDS_Id("S0A0")};
  const auto oldValue = [](size_t i) { return static_cast<U32>(100 + i); };
  const auto newValue = [](size_t i) {
    return i == 6 || i == 7 ? static_cast<U32>(100 + i) : static_cast<U32>(900 + i);
  };
  H_NVRAM_vForget();
  ASSERT_NE(H_NVRAM_eInit(), STATE_HARDWARE_FAILURE);
  for (size_t i = 0; i <= 8; ++i) {
    // The eight settings, then the version.
    NVR_ENTRY entry{};
    entry.id = i < 8 ? ids[i] : H_DBIDS_Id("NVER");
    entry.data.u32Val = i < 8 ? oldValue(i) : T_NVRAM_VERSION;
    ASSERT_TRUE(H_NVRAM_bWriteFCID(&entry));
  }
  H_NVRAM_vFlashWriteBack();
  H_NVRAM_vForget();
  // The recording names the unit's paths; the files are read and written
  // in the scratch root.
  const std::string sEntries = "/usr/varnoth/nvr_entries.dat";
  const std::string sStatus = "/usr/varnoth/nvr_statbit.dat";
  const BYTES abEntries = readHost(m_root.file(sEntries.c_str()));
  const BYTES abStatus = readHost(m_root.file(sStatus.c_str()));

  for (size_t i = 0; i < std::size(ids); ++i) {
    H_DATABASE_bUpdateEverythingU32(ids[i], newValue(i), P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  SUPPORT_CRASH_vStartRecording();
  T_NVRAM_vHandleDataSave();
  const std::vector<NV_CALL> calls = writesAndFlushes(SUPPORT_CRASH_StopRecording(nullptr));
  H_NVRAM_vForget();
  ASSERT_GE(calls.size(), 2 * 8u);

  int nStates = 0;
  for (size_t nPrefix = 0; nPrefix <= calls.size(); ++nPrefix) {
    // A write is on the medium once its file's flush returned.
    std::vector<bool> abSure(nPrefix, false);
    for (size_t i = 0; i < nPrefix; ++i) {
      for (size_t j = i + 1; j < nPrefix && !abSure[i]; ++j) {
        abSure[i] = calls[j].bFsync && calls[j].sPath == calls[i].sPath;
      }
      abSure[i] = abSure[i] || calls[i].bFsync;
    }
    bool bAllFlushed = true;
    for (const std::string& sFile : {sEntries, sStatus}) {
      bool bFlushed = false;
      for (size_t i = 0; i < nPrefix; ++i) {
        if (calls[i].bFsync && calls[i].sPath == sFile) bFlushed = true;
        if (!calls[i].bFsync && calls[i].sPath == sFile) bFlushed = false;
      }
      bAllFlushed = bAllFlushed && bFlushed;
    }
    std::vector<std::vector<bool>> choices{std::vector<bool>(nPrefix, true)};
    std::vector<bool> lost(abSure);
    choices.push_back(lost);
    for (size_t i = 0; i < nPrefix; ++i) {
      if (abSure[i]) continue;
      std::vector<bool> one(nPrefix, true);
      one[i] = false;
      choices.push_back(one);
      std::vector<bool> only(abSure);
      only[i] = true;
      choices.push_back(only);
      std::vector<bool> cut(nPrefix, true);
      for (size_t j = i; j < nPrefix; ++j) cut[j] = abSure[j] || calls[j].sPath != calls[i].sPath;
      choices.push_back(cut);
    }
    for (const std::vector<bool>& keep : choices) {
      ++nStates;
      BYTES ab[2] = {abEntries, abStatus};
      for (size_t i = 0; i < nPrefix; ++i) {
        if (calls[i].bFsync || !keep[i]) continue;
        BYTES& file = ab[calls[i].sPath == sEntries ? 0 : 1];
        const size_t nEnd = static_cast<size_t>(calls[i].nOffset) + calls[i].ab.size();
        if (file.size() < nEnd) file.resize(nEnd);
        std::copy(calls[i].ab.begin(), calls[i].ab.end(), file.begin() + calls[i].nOffset);
      }
      writeHost(m_root.file(sEntries.c_str()), ab[0]);
      writeHost(m_root.file(sStatus.c_str()), ab[1]);
      H_NVRAM_vForget();
      T_NVRAM_vInitHardware();
      SCOPED_TRACE(testing::Message() << "cut after call " << nPrefix);
      EXPECT_EQ(T_NVRAM_bStoreRebuilt(), FALSE);
      for (size_t i = 0; i < std::size(ids); ++i) {
        bool bStored = false;
        const U32 u32 = stored(ids[i], &bStored);
        if (bAllFlushed) {
          EXPECT_TRUE(bStored && u32 == newValue(i)) << i;
        } else if (i < 8) {
          EXPECT_TRUE(bStored && (u32 == oldValue(i) || u32 == newValue(i))) << i;
        } else {
          EXPECT_TRUE(!bStored || u32 == newValue(i)) << i;
        }
      }
      if (HasFailure()) return;
    }
  }
  std::printf(
      "crash states tried for a settings change with the switch-off save: %d (%zu file calls), 0 lost "
      "or corrupt\n",
      nStates, calls.size());
  EXPECT_GE(nStates, 100);
}

// --- the settings store made at a first start ------------------------------------------------
//
// A first power-on finds no settings store: the start makes its folder (or
// finds the folder without files) and its files and writes the version, a
// setting is changed, and the switch-off save runs. Here the new folder
// entries matter as much as the files' data: a save flushes its files, but
// a file whose entry never reached the medium is gone with every setting in
// it. The states are those of the general model (folder changes kept or
// lost, each file's unflushed writes cut). After a start on each state,
// once the save's flush returned every setting reads as saved; before,
// each reads as not stored or as saved, never as anything else.

namespace {

// The folders the settings store makes, by the unit's path; their parents
// are always there.
constexpr const char* kSettingsFolders[] = {"/usr/varnoth", "/tmp/varnoth"};

IMAGE settingsImage(const SUPPORT_ScratchRoot& root) {
  IMAGE image;
  image.dirs = {"/usr", "/tmp"};
  addFolders(root, kSettingsFolders, image);
  return image;
}

void writeSettingsImage(const SUPPORT_ScratchRoot& root, const IMAGE& image) {
  for (const char* zDir : kSettingsFolders) std::filesystem::remove_all(root.file(zDir));
  for (const std::string& sDir : image.dirs) std::filesystem::create_directories(root.file(sDir.c_str()));
  for (const auto& [sPath, ab] : image.files) writeHost(root.file(sPath.c_str()), ab);
}

}  // namespace

TEST_F(CrashStates, TheSettingsStoreMadeAtAFirstStartSurvivesEveryCut) {
  const FOURCHARID ids[] = {H_DBIDS_Id("SLNG"), H_DBIDS_Id("SBAK"), H_DBIDS_Id("SUDS"), H_DBIDS_Id("S0A0")};
  const auto savedValue = [](size_t i) { return static_cast<U32>(700 + i); };
  struct LAYOUT {
    const char* zWhat;
    bool bFolderThere;  // the store's folder is there, without files
  };
  const LAYOUT layouts[] = {{"no store folder", false}, {"a store folder without files", true}};
  H_FILE_vSetOps(SUPPORT_CRASH_pUnflushedOps());
  int nStates = 0;
  for (const LAYOUT& layout : layouts) {
    SCOPED_TRACE(layout.zWhat);
    H_NVRAM_vForget();
    for (const char* zDir : kSettingsFolders) std::filesystem::remove_all(m_root.file(zDir));
    if (layout.bFolderThere) {
      for (const char* zDir : kSettingsFolders) std::filesystem::create_directories(m_root.file(zDir));
    }
    const IMAGE before = settingsImage(m_root);

    SUPPORT_CRASH_vStartRecording();
    T_NVRAM_vInitHardware();
    for (size_t i = 0; i < std::size(ids); ++i) {
      H_DATABASE_bUpdateEverythingU32(ids[i], savedValue(i), P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    }
    T_NVRAM_vHandleDataSave();
    const std::vector<CALL> calls = SUPPORT_CRASH_StopRecording(SUPPORT_CRASH_pUnflushedOps());
    H_NVRAM_vForget();
    ASSERT_FALSE(calls.empty());
    ASSERT_EQ(calls.back().eKind, CALL::FSYNC) << "the save ends with its flush";

    int nLayoutStates = 0;
    for (size_t nPrefix = 0; nPrefix <= calls.size(); ++nPrefix) {
      // The save is complete once its last flush returned.
      const bool bSaved = nPrefix == calls.size();
      for (const std::vector<FATE>& fates : SUPPORT_CRASH_FatesOf(calls, nPrefix)) {
        ++nLayoutStates;
        writeSettingsImage(m_root, SUPPORT_CRASH_Replay(before, calls, nPrefix, fates));
        H_NVRAM_vForget();
        T_NVRAM_vInitHardware();
        SCOPED_TRACE(testing::Message() << "cut after call " << nPrefix << " of " << calls.size());
        for (size_t i = 0; i < std::size(ids); ++i) {
          bool bStored = false;
          const U32 u32 = stored(ids[i], &bStored);
          if (bSaved) {
            EXPECT_TRUE(bStored && u32 == savedValue(i)) << "setting " << i << " lost its completed save";
          } else {
            EXPECT_TRUE(!bStored || u32 == savedValue(i)) << "setting " << i << " reads " << u32;
          }
        }
        if (HasFailure()) break;
      }
      if (HasFailure()) break;
    }
    H_NVRAM_vForget();
    std::printf("  %s: %d crash states of %zu file calls\n", layout.zWhat, nLayoutStates, calls.size());
    nStates += nLayoutStates;
    if (HasFailure()) break;
  }
  std::printf(
      "crash states tried for a first start's settings change with the switch-off save over %zu store "
      "layouts: %d, %s\n",
      std::size(layouts), nStates, HasFailure() ? "some lost or corrupt" : "0 lost or corrupt");
  EXPECT_GE(nStates, 100);
}

}  // namespace test_crash_states
