// Entries of the features this unit leaves out: every such task ends itself
// as soon as it is started, leaving no thread and publishing nothing, with
// the trace lines a few of them write first; and the utility entries give
// their fixed results.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>

#include "core/h_database.h"
#include "core/u_dexel_common.h"
#include "core/u_mapgenerator.h"
#include "core/u_radar.h"
#include "core/leftout.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "support/child_process.h"
#include "support/db_support.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_startup_leftout {

SUPPORT_TESTS_START_THREADS();

namespace {

struct LEFT_OUT {
  TASK task;           // task number
  const char* zEntry;  // its entry's name
  TASK_ENTRY pEntry;   // the entry, which the program hands to the kernel
  const char* zTrace;  // the line it writes first (a regular expression), or none
};

const LEFT_OUT kLeftOut[] = {
    {ACCCOMM, "T_ACC_COMM_vMain", T_ACC_COMM_vMain, nullptr},
    {DEPTHWEAVELIVETASK, "T_DEPTHWEAVE_LIVE_vMain", T_DEPTHWEAVE_LIVE_vMain, nullptr},
    {BARTASK, "T_BAROMETER_vMain", T_BAROMETER_vMain, nullptr},
    {BATHYMETRYTASK, "T_BATHYMETRY_vMain", T_BATHYMETRY_vMain, nullptr},
    {BTNCTASK, "T_BTNC_vMain", T_BTNC_vMain, nullptr},
    {BUTTONTASK, "T_BUTTON_vMain", T_BUTTON_vMain, nullptr},
    {CHART3DTASK, "T_CHART_3D_vMain", T_CHART_3D_vMain, nullptr},
    {CHARTSELECTTASK, "T_CHART_SELECT_vMain", T_CHART_SELECT_vMain, nullptr},
    {CHARTINFOTASK, "T_CHART_INFO_vMain", T_CHART_INFO_vMain, nullptr},
    {DEVELOPMENTTASK, "T_DEVELOPMENT_vMain", T_DEVELOPMENT_vMain, nullptr},
    {DUMMYTASK, "T_DUMMY_vMain", T_DUMMY_vMain, nullptr},
    {ETHBCASTTASK, "T_ETHBCAST_vMain", T_ETHBCAST_vMain, nullptr},
    {ETHERNETTASK, "T_ETHERNET_vMain", T_ETHERNET_vMain, nullptr},
    {ETHUPDATERTASK, "T_ETH_UPDATER_vMain", T_ETH_UPDATER_vMain, nullptr},
    {FCIDSERVERTASK, "T_FCIDSERVER_vMain", T_FCIDSERVER_vMain, nullptr},
    {GMSGTASK, "T_GMSG_vMain", T_GMSG_vMain, nullptr},
    {GMSGSOCKETTASK, "T_GMSG_vSocketMain", T_GMSG_vSocketMain, nullptr},
    {GMSGTESTTASK, "T_GMSG_vTestMain", T_GMSG_vTestMain, nullptr},
    {HTMLTASK, "T_HTML_vMain", T_HTML_vMain, nullptr},
    {DEXELTASK, "T_DEXEL_vMain", T_DEXEL_vMain, nullptr},
    {DEXELREMOTETASK, "T_DEXEL_REMOTE_vMain", T_DEXEL_REMOTE_vMain, nullptr},
    {MSSBCASTTASK, "T_MSSBCAST_vMain", T_MSSBCAST_vMain, nullptr},
    {MSSCONTROLTASK, "T_MSSCONTROL_vMain", T_MSSCONTROL_vMain, nullptr},
    {NETPINGRECEIVETASK, "T_NET_PING_RECEIVE_vMain", T_NET_PING_RECEIVE_vMain, nullptr},
    {RADARTASK, "T_RADAR_vMain", T_RADAR_vMain, R"(\[[0-9]+\] T_RADAR_vMain TERMINATED ----------------\n)"},
    {RADARCLIENTTASK, "T_RADAR_CLIENT_vMain", T_RADAR_CLIENT_vMain, nullptr},
    {RADARDATATASK, "T_RADAR_DATA_vMain", T_RADAR_DATA_vMain, nullptr},
    {RADARSERVERTASK, "T_RADAR_SERVER_vMain", T_RADAR_SERVER_vMain, nullptr},
    {CHIRPRADARSERVERTASK, "T_RADAR_SERVER_CHIRP_vMain", T_RADAR_SERVER_CHIRP_vMain,
     R"(\[[0-9]+\] T_RADAR_SERVER_CHIRP_vMain !{17} TERMINATING CHIRP RADAR TASK  !{29}\n)"},
    {PINGRECORDREADTASK, "T_READ_RECORD_PINGDATA_vMain", T_READ_RECORD_PINGDATA_vMain, nullptr},
    {SLPCLIENTTASK, "T_SLP_CLIENT_vMain", T_SLP_CLIENT_vMain, nullptr},
    {SLPDTASK, "T_SLPD_vMain", T_SLPD_vMain, R"(\[[0-9]+\]T_SLPD_vMain: LWP ID [1-9][0-9]*)"},
    {SLPTESTTASK, "T_SLPTEST_vMain", T_SLPTEST_vMain, nullptr},
    {LUREPOINTTASK, "T_LUREPOINT_vMain", T_LUREPOINT_vMain, nullptr},
    {SOCKETTASK, "T_SOCKET_vMain", T_SOCKET_vMain, R"(\[[0-9]+\]T_SOCKET_vMain: LWP ID [1-9][0-9]*)"},
    {SOUNDTASK, "T_SOUND_vMain", T_SOUND_vMain, nullptr},
    {SUDPIN, "T_SUDP_IN_vMain", T_SUDP_IN_vMain, nullptr},
    {SUDPOUT, "T_SUDP_OUT_vMain", T_SUDP_OUT_vMain, nullptr},
    {VORRELNETWORKTASK, "T_VORREL_NETWORKING_vMain", T_VORREL_NETWORKING_vMain, nullptr},
    // the sonar subsystems' entries of the same kind
    {HISTORY3DTASK, "T_3D_HISTORY_vMain", T_3D_HISTORY_vMain, nullptr},
    {RENDER3DTASK, "T_3D_HISTORY_RENDER_vMain", T_3D_HISTORY_RENDER_vMain, nullptr},
    {PROCESS3DTASK, "T_3D_PROCESS_vMain", T_3D_PROCESS_vMain, nullptr},
    {XIDTASK, "T_XDUCERID_vMain", T_XDUCERID_vMain, nullptr},
};

// A task's thread carries the task's name (cut to the 15 characters a
// thread name holds) until it ends. The process's own thread list is asked
// rather than the task dump, because capturing the dump's output would
// swallow a trace line the task writes at the same moment.
bool bHasNoThread(TASK task) {
  const std::string sName = std::string(str_tasks[task]).substr(0, 15);
  DIR* pDir = opendir("/proc/self/task");
  if (pDir == nullptr) return false;
  bool bFound = false;
  while (dirent* pEntry = readdir(pDir)) {
    if (pEntry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + pEntry->d_name + "/comm");
    std::string sComm;
    if (std::getline(comm, sComm) && sComm == sName) bFound = true;
  }
  closedir(pDir);
  return !bFound;
}

TEST(LeftOutTasks, EveryEntryEndsItsTaskAtOnceWithOnlyItsOwnTraceLine) {
  for (const LEFT_OUT& e : kLeftOut) {
    SCOPED_TRACE(e.zEntry);
    // Each start in a process of its own, whose trace is the child's output.
    const SUPPORT_CHILD_RESULT r = SUPPORT_runChild([&] {
      DB_SUPPORT_vSetUp();
      L_TASK_vSetTestEntry(e.task, e.pEntry);
      if (L_TASK_Start(e.task) != lsSUCCESS) _exit(91);
      if (!SUPPORT_bWaitUntil([&] { return bHasNoThread(e.task); }, 20000)) _exit(92);
      // Nothing published: no 'T' entry exists.
      MULTI_FETCH_CONTROL_STRUCTURE control;
      std::memset(&control, 0, sizeof control);
      control.cMatch = 'T';
      if (H_DATABASE_bFetchNextBeginningWith(&control)) _exit(93);
      std::fflush(stdout);
      _exit(0);
    });
    ASSERT_TRUE(r.bExited);
    ASSERT_EQ(r.nStatus, 0) << r.sOutput;
    // Lines the task itself wrote carry its number and name.
    char zColumn[64];
    std::snprintf(zColumn, sizeof zColumn, " %2d %s ", e.task, str_tasks[e.task]);
    const size_t nOwn = r.sOutput.find(zColumn);
    if (e.zTrace == nullptr) {
      EXPECT_EQ(nOwn, std::string::npos) << r.sOutput;
    } else {
      ASSERT_NE(nOwn, std::string::npos) << r.sOutput;
      EXPECT_TRUE(std::regex_search(r.sOutput.substr(nOwn), std::regex(e.zTrace))) << r.sOutput;
      EXPECT_EQ(r.sOutput.find(zColumn, nOwn + 1), std::string::npos) << "one line only:\n" << r.sOutput;
    }
  }
}

TEST(LeftOutUtilities, GiveTheirFixedResults) {
  EXPECT_EQ(U_RADAR_fConvertIdxToRange(0, 0), 0.125f);
  EXPECT_EQ(U_RADAR_fConvertIdxToRange(255, 0xFFFFFFFFu), 0.125f);

  // Exactly 16 and 18 bytes are cleared; the bytes beyond stay.
  char azIp[20], azMac[20];
  std::memset(azIp, 'x', sizeof azIp);
  std::memset(azMac, 'x', sizeof azMac);
  EXPECT_FALSE(U_RADAR_bRadarIpAndMacAddress(7, azIp, azMac));
  for (int i = 0; i < 20; i++) {
    EXPECT_EQ(azIp[i], i < 16 ? '\0' : 'x') << i;
    EXPECT_EQ(azMac[i], i < 18 ? '\0' : 'x') << i;
  }

  DB_SUPPORT_vSetUp();
  U_MAPGENERATOR_bSetDwlUpdated();
  for (FOURCHARID id : {DBID_CACD, DBID_CALL}) {
    U32 u32 = 0;
    ASSERT_TRUE(H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr));
    EXPECT_EQ(u32, U32(TRUE));
    // Written at P_NORMAL: a default does not replace it, a user edit does.
    EXPECT_TRUE(H_DATABASE_bUpdateValueU32(id, FALSE, P_DEFAULT_SETTING));
    EXPECT_FALSE(H_DATABASE_bUpdateValueU32(id, FALSE, P_NORMAL));
  }
  U_DEXEL_COMMON_vGeneratePathelUID(nullptr);  // does nothing, not even read its argument
}

}  // namespace

}  // namespace test_startup_leftout
