// The processing task's pipeline run ping by ping in a test's own thread
// (the task itself does not run): the free-ping queue, the task's mailbox
// drained as it drains it, and recorded pings of one sample value.
#pragma once

#include <vector>

#include "sonar/t_n_ping.h"

// Defines the free-ping queue Q_PING over slots of its own; false when the
// kernel refuses.
bool SUPPORT_SONAR_bDefinePingQueue();

// Every change notice mailed to the processing task applied, every message
// disposed of.
void SUPPORT_SONAR_vApplyProcessingNotices();

// *pPing becomes a ping of beam b whose first n samples in raw are v and the
// rest 0, tvgd its gain-corrected buffer: 24 transmit cycles at power 1,
// 26 us a sample, 83 kHz on beam 0 and 200 kHz on the other, transducer 1,
// time stamp 1234 ms. raw and tvgd hold T_N_PING_MAX_SAMPLES.
void SUPPORT_SONAR_vMakePing(PING_DESCRIPTOR* pPing, BEAM b, U32 n, U8 v, std::vector<U8>& raw,
                             std::vector<U8>& tvgd);
