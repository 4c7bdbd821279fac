// Task entries of the features this unit leaves out: each, started, ends
// its own task at once (a few write one trace line first). The program
// hands them to the kernel with every other task's entry.
#pragma once

void T_ACC_COMM_vMain(void);              // 28 ACCCOMM
void T_DEPTHWEAVE_LIVE_vMain(void);       // 65 DEPTHWEAVELIVETASK
void T_BAROMETER_vMain(void);             // 23 BARTASK
void T_BATHYMETRY_vMain(void);            // 37 BATHYMETRYTASK
void T_BTNC_vMain(void);                  // 17 BTNCTASK, started by Main
void T_BUTTON_vMain(void);                // 31 BUTTONTASK
void T_CHART_3D_vMain(void);              // 38 CHART3DTASK
void T_CHART_SELECT_vMain(void);          // 68 CHARTSELECTTASK
void T_CHART_INFO_vMain(void);            // 32 CHARTINFOTASK
void T_DEVELOPMENT_vMain(void);           // 35 DEVELOPMENTTASK
void T_DUMMY_vMain(void);                 // 3 DUMMYTASK
void T_ETHBCAST_vMain(void);              // 57 ETHBCASTTASK
void T_ETHERNET_vMain(void);              // 40 ETHERNETTASK
void T_ETH_UPDATER_vMain(void);           // 58 ETHUPDATERTASK
void T_FCIDSERVER_vMain(void);            // 70 FCIDSERVERTASK
void T_GMSG_vMain(void);                  // 46 GMSGTASK
void T_GMSG_vSocketMain(void);            // 47 GMSGSOCKETTASK
void T_GMSG_vTestMain(void);              // 48 GMSGTESTTASK
void T_HTML_vMain(void);                  // 39 HTMLTASK
void T_DEXEL_vMain(void);                 // 62 DEXELTASK
void T_DEXEL_REMOTE_vMain(void);          // 67 DEXELREMOTETASK
void T_MSSBCAST_vMain(void);              // 60 MSSBCASTTASK
void T_MSSCONTROL_vMain(void);            // 59 MSSCONTROLTASK
void T_NET_PING_RECEIVE_vMain(void);      // 61 NETPINGRECEIVETASK
void T_RADAR_vMain(void);                 // 52 RADARTASK
void T_RADAR_CLIENT_vMain(void);          // 56 RADARCLIENTTASK
void T_RADAR_DATA_vMain(void);            // 53 RADARDATATASK
void T_RADAR_SERVER_vMain(void);          // 54 RADARSERVERTASK
void T_RADAR_SERVER_CHIRP_vMain(void);    // 69 CHIRPRADARSERVERTASK
void T_READ_RECORD_PINGDATA_vMain(void);  // 55 PINGRECORDREADTASK
void T_SLP_CLIENT_vMain(void);            // 49 SLPCLIENTTASK
void T_SLPD_vMain(void);                  // 42 SLPDTASK
void T_SLPTEST_vMain(void);               // 43 SLPTESTTASK
void T_LUREPOINT_vMain(void);             // 66 LUREPOINTTASK
void T_SOCKET_vMain(void);                // 44 SOCKETTASK
void T_SOUND_vMain(void);                 // 41 SOUNDTASK
void T_SUDP_IN_vMain(void);               // 50 SUDPIN
void T_SUDP_OUT_vMain(void);              // 51 SUDPOUT
void T_VORREL_NETWORKING_vMain(void);     // 71 VORRELNETWORKTASK, started by Main
void T_3D_HISTORY_vMain(void);            // 33 HISTORY3DTASK
void T_3D_PROCESS_vMain(void);            // 34 PROCESS3DTASK
void T_3D_HISTORY_RENDER_vMain(void);     // 36 RENDER3DTASK
void T_XDUCERID_vMain(void);              // 45 XIDTASK
