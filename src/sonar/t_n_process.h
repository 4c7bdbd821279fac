// The processing task (task 11, mailbox 9): takes each ping the ping task
// mails and returns its descriptor to the free queue Q_PING.
//
// What stands here until the processing pipeline comes: every mailed
// descriptor goes straight back, so that pinging runs on.
#pragma once

#include "kernel/l_types.h"

// The speed of sound in water, metres per second; every conversion between
// echo time and depth uses it.
extern const U32 g_u32SpeedOfSoundInWater;

// The task's entry; never returns.
void T_N_PROCESS_vMain(void);
