// The sonar history task (task 30, mailbox 31, published as "TSMG"):
// decides which beams the ping task transmits and keeps the sonar picture.
//
// What stands here until the sonar views come: the task registers the
// sonar display settings the ping task reads ("SSTS", "SSSV", "SSSP",
// "SSLD"), publishes its mailbox, fills the ping list at its start and on
// changes of "SSTS", "SSSV" and "SSEN", and then signals SEMA_TNHIST_WAIT.
#pragma once

#include "kernel/l_types.h"

// The task's entry; never returns.
void T_N_HISTORY_vMain(void);

// The lower depth range shown, metres: "SSLD", or 0 while it means
// automatic.
float T_N_HISTORY_fGetLowerRangeForDisplay();

// Rebuilds the ping list from the beam selection and the current transducer
// (beam 0 when "SSSV" is 0 or 5, beam 1 unless the transducer is 19 or 20),
// holding RES_PINGLIST across the rebuild.
void T_N_HISTORY_vSelectPingMode();
