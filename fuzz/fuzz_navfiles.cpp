// Fuzz target of the navigation data's files. The input is cut into item
// files (name, header and size from the input itself) in the three item
// folders, which the scan reads into the store and whose track bodies are
// loaded; the store's passes (name counter, the waypoint and route
// statistics with their moves, the route list) then run over that data,
// then the store's whole start-up reads the files again and sets the
// groups up (a root found in the data or built), which are collected again
// from the root and searched for an item named by the input;
// then the same input is written as "track.1" and its second half
// as "track.2", which the reload replays into the current track. Every
// index must stay within its array, and a rebuilt track holds at most
// 21836 points, all within the mercator bounds. Every group walk must end
// (loops and chains into any slot included). The waypoint manager then
// opens over that data: its listing of the default group, the preview walk
// of each row, a frame, a step up a level and the visibility scan must end
// and read within their arrays too.
//
// scripts/fuzz: 1500 runs (each input writes and scans a folder of files).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "fuzz_store_root.h"
#include "graphics/color.h"
#include "graphics/g_buffers.h"
#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "manager/t_nav_group.h"
#include "nav/nav_patterns.h"
#include "nav/u_nav.h"
#include "navdata/t_nav_group_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"

namespace {
std::string s_sRoot;
TRACK s_track;
U32 s_aScreen[G_SCREEN_WIDTH * G_SCREEN_HEIGHT / 2];
BITMAP s_screen;

void writeFile(const std::string& sUnitPath, const uint8_t* p, size_t n) {
  std::ofstream(s_sRoot + sUnitPath, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
}

bool inBounds(POINT pt) {
  return pt.x >= -T_NAV_MERCATOR_MAX_X && pt.x <= T_NAV_MERCATOR_MAX_X && pt.y >= -T_NAV_MERCATOR_MAX_Y &&
         pt.y <= T_NAV_MERCATOR_MAX_Y;
}

void check(bool bOk) {
  if (!bOk) {
    std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_sRoot = FUZZ_sStartStoreRoot("sh_fuzz_nav", STATE_NORMAL_RUN);
  // What a frame of the manager draws with.
  H_DATABASE_bUpdateValueU32(DBID_SMDL, 592, P_HIGHEST);
  if (!G_TRUETYPE_bInit() || !NAV_PATTERNS_bInit()) std::abort();
  G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
  G_BUFFERS_pCreateBitmap(G_SCREEN_WIDTH, G_SCREEN_HEIGHT, &s_screen, s_aScreen);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  T_NAV_NVRAM_vErase();
  T_NAV_NVRAM_vInit();

  // Item files: [folder, name length, name, size (2 bytes, big-endian), bytes]...
  static const char* const kDirs[] = {T_NAV_NVRAM_WPTS_DIR, T_NAV_NVRAM_ROUTES_DIR, T_NAV_NVRAM_TRACKS_DIR};
  size_t i = 0;
  for (int nFile = 0; nFile < 8 && i + 4 <= nSize; ++nFile) {
    const char* zDir = kDirs[pData[i] % 3];
    const size_t nName = 1 + pData[i + 1] % 8;
    i += 2;
    std::string sName;
    for (size_t k = 0; k < nName && i < nSize; ++k, ++i) {
      const char c = static_cast<char>(pData[i]);
      sName += (c == '/' || c == 0) ? '_' : c;
    }
    if (sName == "." || sName == "..") {
      sName = "x";
    }
    if (i + 2 > nSize) {
      break;
    }
    size_t nBytes = (size_t{pData[i]} << 8 | pData[i + 1]);
    i += 2;
    nBytes = std::min(nBytes, nSize - i);
    // Track bodies are big: a short input stands for a whole body.
    std::string sPath = std::string(zDir) + "/" + sName;
    if (zDir == kDirs[2] && nBytes >= 8) {
      std::basic_string<uint8_t> abBody(pData + i, nBytes);
      abBody.resize(8 + T_NAV_TRACK_BYTES, 0);
      writeFile(sPath, abBody.data(), abBody.size());
    } else {
      writeFile(sPath, pData + i, nBytes);
    }
    i += nBytes;
  }
  T_NAV_TWR_vResetForTest();
  S32 nUsed = 0;
  T_NAV_NVRAM_vScan(T_NAV_TWR_pTrackHeaderArray(), T_NAV_TWR_pWaypointArray(), &nUsed,
                    T_NAV_TWR_pRouteArray());
  check(nUsed >= 0 && nUsed <= static_cast<S32>(T_NAV_MAX_WAYPOINTS));
  // The store's passes over what was loaded (names without their zero,
  // point counts above 50, statuses of any value): the counter, both
  // statistics passes with their moves, and the route list.
  T_NAV_TWR_vHashWaypoints();
  check(T_NAV_s32GetMaxWayPointCounter() >= 0);
  T_NAV_TWR_vStatisticWaypointStore(FALSE);
  T_NAV_TWR_vStatisticRouteStore(FALSE);
  U32 u32Routes = 0;
  U16 au16Routes[T_NAV_MAX_ROUTES];
  T_NAV_vGetRoutes(&u32Routes, au16Routes);
  check(u32Routes <= T_NAV_MAX_ROUTES);
  for (U32 k = 0; k < u32Routes; ++k) check(au16Routes[k] < T_NAV_MAX_ROUTES);
  // The whole start-up over what the passes left (the groups set up: a
  // root found or built), then a collection and searches.
  T_NAV_GROUP_DATA_vResetForTest();
  T_NAV_vInitTracksWaypointsRoutes();
  const U16 u16Root = T_NAV_GROUP_DATA_nGetRootGroup();
  if (u16Root != 0xFFFF) {
    const GROUP_SLOT* pRoot = T_NAV_pGetGroupSlot(u16Root);
    check(pRoot != nullptr && pRoot->sHeader.u8Status == T_NAV_SLOT_GROUP_HEADER);
  }
  T_NAV_GROUP_DATA_vScanGroupForGarbageCollection(u16Root);
  const U16 u16Sought = nSize >= 2 ? static_cast<U16>(pData[0] << 8 | pData[1]) : 0;
  (void)T_NAV_GROUP_DATA_bIsInAnyGroup(u16Sought);
  (void)T_NAV_GROUP_DATA_bIsInAnyVisibleGroup(u16Sought);
  (void)T_NAV_bHasSameContentLinkInTargetGroup(T_NAV_GROUP_DATA_nGetDefaultGroup(), u16Sought);
  // The manager over the same groups.
  T_NAV_GROUP_vResetForTest();
  T_NAV_GROUP_vSetup();
  auto pad = [](CURSOR_POSITION eCursor) {
    MSG_KEY_CHANGE key{};
    key.key = KEY_CURSOR;
    key.state = KEY_DOWN;
    key.count = 1;
    key.cursor = eCursor;
    (void)T_NAV_GROUP_bHandleKeys(&key);
  };
  for (int k = 0; k < 6; ++k) pad(CURSOR_SOUTH);
  WINDOW_SPECIFICATION window{};
  window.drawWindow = WINDOW_LOCATION{0, G_SCREEN_HEIGHT - 1, G_SCREEN_WIDTH - 1, 0};
  T_NAV_GROUP_vRender(&s_screen, &window);
  pad(CURSOR_WEST);
  T_NAV_GROUP_vCheckWaypointInVisibleGroup();
  (void)T_NAV_GROUP_bCheckWaypointIsInVisibleGroup(u16Sought);
  T_NAV_GROUP_vShutdown();
  for (U32 u32Slot = 0; u32Slot < T_NAV_MAX_TRACKS; ++u32Slot) {
    TRACK* pBody = T_NAV_NVRAM_pLoadTrack(static_cast<S32>(u32Slot));
    check(pBody->sHeader.u16Count <= T_NAV_TRACK_MAX_POINTS &&
          pBody->sHeader.u16FirstDelta < T_NAV_TRACK_DELTAS);
    T_NAV_NVRAM_vReleaseTrack();
  }

  // The log: the whole input as "track.1", its second half as "track.2".
  writeFile(T_NAV_NVRAM_TRACK1, pData, nSize);
  writeFile(T_NAV_NVRAM_TRACK2, pData + nSize / 2, nSize - nSize / 2);
  T_NAV_NVRAM_vForget();
  T_NAV_NVRAM_vScanCurrentTrack(&s_track);
  const TRACK_HEADER& h = s_track.sHeader;
  check(h.u16Count <= T_NAV_TRACK_MAX_POINTS && h.u16FirstDelta < T_NAV_TRACK_DELTAS);
  check(T_NAV_NVRAM_s32CurrentTrackOffset() >= 0 &&
        T_NAV_NVRAM_s32CurrentTrackOffset() <= static_cast<S32>(nSize - nSize / 2));
  if (h.u16Count > 0) {
    check(inBounds(h.ptFirst) && inBounds(h.ptLast) && inBounds(h.ptLowerLeft) && inBounds(h.ptUpperRight));
    // Every point of the ring, walked from the first.
    POINT pt = h.ptFirst;
    for (U32 k = 1; k < h.u16Count; ++k) {
      const TRACK_DELTA_DEPTH_TRIPLE& e = s_track.aDelta[(h.u16FirstDelta + k - 1) % T_NAV_TRACK_DELTAS];
      if (e.x == 0x7FFF && e.y == 0x7FFF) {
        continue;
      }
      if (e.x == -32768 && e.y == -32768) {
        continue;
      }
      pt = POINT{T_NAV_s32NormaliseX(S64{pt.x} + e.x), T_NAV_s32ClampY(S64{pt.y} + e.y)};
      check(inBounds(pt));
    }
  }
  return 0;
}
