// The start-up task (task 18, mailbox 17, published as "TTAR"): starts the
// display, view, analogue-input, view-key and NVRAM tasks and waits for those
// others depend on, chooses the system state, writes it to "CCST" and
// releases the system with CMD_ID_RUN_SYSTEM; afterwards it runs the
// database's time-out sweep every 2 s.
#pragma once

#include "core/h_main.h"  // bStartupTaskInitialized
#include "core/state.h"
#include "kernel/l_types.h"

// Delay from the start of initialisation to the release of the system.
constexpr U32 T_STARTUP_RELEASE_MS = 8000;

// The 25 mailboxes that receive CMD_ID_RUN_SYSTEM, in sending order.
constexpr MBOX T_STARTUP_aRunMailboxes[25] = {4,  10, 15, 14, 6,  5,  2, 26, 18, 12, 23, 11, 13,
                                              16, 19, 20, 21, 24, 25, 8, 9,  31, 62, 72, 71};

// The task's entry; never returns.
void T_STARTUP_vMain(void);

// TRUE in the burn-in state, else whether a transducer was detected.
BOOLEAN T_STARTUP_bIsSonarTransducerDetected(void);

// Takes the start-up quick setup menu down (EXIT in it): the menu task's
// keys and the quick menu's layer are given back, and the quick set-up is
// recorded as done ("SQCD") with no reset of the defaults pending ("SRDF").
void T_STARTUP_vRemoveQuickConfigMenu(void);

// TRUE once the system has been released: the state written to "CCST" and
// CMD_ID_RUN_SYSTEM sent to every released task, so that a request mailed to
// one of them afterwards is queued behind its release. Any thread may ask.
BOOLEAN T_STARTUP_bSystemStarted(void);
