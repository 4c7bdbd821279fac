// The PC-link task: a PC on serial channel 2 takes the unit into PC-connect
// mode with a line beginning "#"; it then reads and writes settings, reads
// model, identity and version, copies the navigation data out and back by
// XMODEM-1K, stores the owner's text, wipes the stores, switches the baud
// rate and hands over a new software image. Task 22, mailbox 21 ("TPCC").
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "ui/t_view.h"

// The task entry; never returns. Fatal error: "TPCC" already registered.
void T_PCC_vMain(void);

// Restores the factory defaults the way the keyboard task does ("SDBV" set,
// CMD_ID_RESET_POS to every task but the keyboard's, a good click). Nothing
// in the system calls it.
void T_PCC_vRestoreFactoryDefaults(void);

// The draw function of the PC-connect view (5): the notice of the mode, the
// upgrade warning and the download or re-flash notice. View task only.
void T_PCC_vDrawScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);

// --- the receive side, for the task and for tests ---------------------------

// Runs the command parser over every character in channel 2's receive queue
// (queue 6). FALSE when the last command run was 'Q'.
BOOLEAN T_PCC_bHandleRX(void);
// Enters PC-connect mode: the state "CCST" saved (first entry only) and set
// to 8, the keys taken, the view shown.
void T_PCC_vSetPCConnectMode(void);
// Leaves it: the state put back, view and keys given up, channel 2 released
// at 4800 baud.
BOOLEAN T_PCC_bExitPCConnectMode(void);

// The state of a software download, shown by the PC-connect view.
typedef enum { PCC_UPDATE_NONE = 1, PCC_UPDATE_DOWNLOAD = 2, PCC_UPDATE_REFLASH = 3 } PCC_UPDATE;
PCC_UPDATE T_PCC_eUpdateState(void);

// Where the link would end the process (a wipe with status 10, a hand-over
// with status 30) and where it pauses (the 100 ms before a rate change, the
// second of the re-flash notice). Fuzz targets put their own in: the end
// hook is then called instead of the shutdown, the erasing and the exit,
// and the command returns. Null puts the system's back.
typedef struct {
  void (*pfnEnd)(int nStatus);      // the process would end with this status
  void (*pfnPause)(U32 u32Millis);  // a pause
} T_PCC_HOOKS;
void T_PCC_vSetHooks(const T_PCC_HOOKS* pHooks);
