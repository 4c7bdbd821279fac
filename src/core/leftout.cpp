// Task entries of the features this unit leaves out (networking, radar, 3-D
// sonar, weather, sound, accessory buses and more): started, each ends its
// task at once, never publishing a mailbox, so no message reaches it and the
// shutdown never asks it. A few trace a line first (line number, own name).
#include "core/leftout.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace {

// What a left-out entry writes before it ends.
enum class FIRST_LINE {
  NONE,        // nothing
  TERMINATED,  // "[line] name TERMINATED ----------------"
  CHIRP,       // "[line] name !!! TERMINATING CHIRP RADAR TASK !!!"
  LWP_ID,      // "[line]name: LWP ID tid", as every running task announces itself
};

void s_vEnd(int nLine, const char* zEntry, FIRST_LINE eLine) {
  switch (eLine) {
    case FIRST_LINE::NONE:
      break;
    case FIRST_LINE::TERMINATED:
      log_me("[%d] %s TERMINATED ----------------\n", nLine, zEntry);
      break;
    case FIRST_LINE::CHIRP:
      log_me("[%d] %s !!!!!!!!!!!!!!!!! TERMINATING CHIRP RADAR TASK  !!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n", nLine,
             zEntry);
      break;
    case FIRST_LINE::LWP_ID:
      log_me("[%d]%s: LWP ID %ld", nLine, zEntry, static_cast<long>(::syscall(SYS_gettid)));
      break;
  }
  L_TASK_Terminate(0);
}

}  // namespace

#define SH_LEFT_OUT_TASK(entry, line) \
  void entry(void) { s_vEnd(__LINE__, __func__, FIRST_LINE::line); }

// clang-format off
SH_LEFT_OUT_TASK(T_ACC_COMM_vMain, NONE)                // 28 ACCCOMM
SH_LEFT_OUT_TASK(T_DEPTHWEAVE_LIVE_vMain, NONE)         // 65 DEPTHWEAVELIVETASK
SH_LEFT_OUT_TASK(T_BAROMETER_vMain, NONE)               // 23 BARTASK
SH_LEFT_OUT_TASK(T_BATHYMETRY_vMain, NONE)              // 37 BATHYMETRYTASK
SH_LEFT_OUT_TASK(T_BTNC_vMain, NONE)                    // 17 BTNCTASK, started by Main
SH_LEFT_OUT_TASK(T_BUTTON_vMain, NONE)                  // 31 BUTTONTASK
SH_LEFT_OUT_TASK(T_CHART_3D_vMain, NONE)                // 38 CHART3DTASK
SH_LEFT_OUT_TASK(T_CHART_SELECT_vMain, NONE)            // 68 CHARTSELECTTASK
SH_LEFT_OUT_TASK(T_CHART_INFO_vMain, NONE)              // 32 CHARTINFOTASK
SH_LEFT_OUT_TASK(T_DEVELOPMENT_vMain, NONE)             // 35 DEVELOPMENTTASK
SH_LEFT_OUT_TASK(T_DUMMY_vMain, NONE)                   // 3 DUMMYTASK
SH_LEFT_OUT_TASK(T_ETHBCAST_vMain, NONE)                // 57 ETHBCASTTASK
SH_LEFT_OUT_TASK(T_ETHERNET_vMain, NONE)                // 40 ETHERNETTASK
SH_LEFT_OUT_TASK(T_ETH_UPDATER_vMain, NONE)             // 58 ETHUPDATERTASK
SH_LEFT_OUT_TASK(T_FCIDSERVER_vMain, NONE)              // 70 FCIDSERVERTASK
SH_LEFT_OUT_TASK(T_GMSG_vMain, NONE)                    // 46 GMSGTASK
SH_LEFT_OUT_TASK(T_GMSG_vSocketMain, NONE)              // 47 GMSGSOCKETTASK
SH_LEFT_OUT_TASK(T_GMSG_vTestMain, NONE)                // 48 GMSGTESTTASK
SH_LEFT_OUT_TASK(T_HTML_vMain, NONE)                    // 39 HTMLTASK
SH_LEFT_OUT_TASK(T_DEXEL_vMain, NONE)                   // 62 DEXELTASK
SH_LEFT_OUT_TASK(T_DEXEL_REMOTE_vMain, NONE)            // 67 DEXELREMOTETASK
SH_LEFT_OUT_TASK(T_MSSBCAST_vMain, NONE)                // 60 MSSBCASTTASK
SH_LEFT_OUT_TASK(T_MSSCONTROL_vMain, NONE)              // 59 MSSCONTROLTASK
SH_LEFT_OUT_TASK(T_NET_PING_RECEIVE_vMain, NONE)        // 61 NETPINGRECEIVETASK
SH_LEFT_OUT_TASK(T_RADAR_vMain, TERMINATED)             // 52 RADARTASK
SH_LEFT_OUT_TASK(T_RADAR_CLIENT_vMain, NONE)            // 56 RADARCLIENTTASK
SH_LEFT_OUT_TASK(T_RADAR_DATA_vMain, NONE)              // 53 RADARDATATASK
SH_LEFT_OUT_TASK(T_RADAR_SERVER_vMain, NONE)            // 54 RADARSERVERTASK
SH_LEFT_OUT_TASK(T_RADAR_SERVER_CHIRP_vMain, CHIRP)     // 69 CHIRPRADARSERVERTASK
SH_LEFT_OUT_TASK(T_READ_RECORD_PINGDATA_vMain, NONE)    // 55 PINGRECORDREADTASK
SH_LEFT_OUT_TASK(T_SLP_CLIENT_vMain, NONE)              // 49 SLPCLIENTTASK
SH_LEFT_OUT_TASK(T_SLPD_vMain, LWP_ID)                  // 42 SLPDTASK
SH_LEFT_OUT_TASK(T_SLPTEST_vMain, NONE)                 // 43 SLPTESTTASK
SH_LEFT_OUT_TASK(T_LUREPOINT_vMain, NONE)               // 66 LUREPOINTTASK
SH_LEFT_OUT_TASK(T_SOCKET_vMain, LWP_ID)                // 44 SOCKETTASK
SH_LEFT_OUT_TASK(T_SOUND_vMain, NONE)                   // 41 SOUNDTASK
SH_LEFT_OUT_TASK(T_SUDP_IN_vMain, NONE)                 // 50 SUDPIN
SH_LEFT_OUT_TASK(T_SUDP_OUT_vMain, NONE)                // 51 SUDPOUT
SH_LEFT_OUT_TASK(T_VORREL_NETWORKING_vMain, NONE)       // 71 VORRELNETWORKTASK, started by Main
// The sonar's entries of the same kind.
SH_LEFT_OUT_TASK(T_3D_HISTORY_vMain, NONE)              // 33 HISTORY3DTASK
SH_LEFT_OUT_TASK(T_3D_PROCESS_vMain, NONE)              // 34 PROCESS3DTASK
SH_LEFT_OUT_TASK(T_3D_HISTORY_RENDER_vMain, NONE)       // 36 RENDER3DTASK
SH_LEFT_OUT_TASK(T_XDUCERID_vMain, NONE)                // 45 XIDTASK
// clang-format on
