// What the files of the NMEA task share among themselves and no other
// module uses: sending on a port's channel, the task's clock, the scan lock
// and the heading sensor's recognition.
#pragma once

#include <cstddef>

#include "kernel/l_types.h"
#include "nmea/t_nmea.h"

// Writes the bytes to the channel's transmit queue.
void T_NMEA_vSendBytes(U8 u8Channel, const void* pData, size_t nSize);
// Formats a sentence that ends in '*', completes it with its checksum and
// line end and sends it; the checksum byte, or -1 when nothing was sent.
[[gnu::format(printf, 2, 3)]] int T_NMEA_nSendSentence(U8 u8Channel, const char* zFormat, ...);
// The same on the external GPS port's channel (nothing without it).
[[gnu::format(printf, 1, 2)]] int T_NMEA_nSendToPort2(const char* zFormat, ...);
// Waits until the channel's transmit queue is empty (100-ms polls, at most
// 5 s, only while the serial task runs), then 100 ms more.
void T_NMEA_vWaitTransmitted(U8 u8Channel);
// Blocks the calling thread for the given milliseconds (the receivers need
// their pauses between set-up sentences).
void T_NMEA_vPause(U32 u32Ms);

// Milliseconds of the task's clock: the free-running timer, or the clock a
// test drives (T_NMEA_vAdvanceClockForTest).
U32 T_NMEA_u32Now(void);

// Stops the scan of the port's channel.
void T_NMEA_vLockScan(const NMEA_PORT_INFO* pPort);
// The port of an index (null when it does not exist).
NMEA_PORT_INFO* T_NMEA_pPort(PORT_INDEX ePort);

// A heading sensor has been recognised: set by the parser, cleared by the
// defaults and by a lost sensor.
BOOLEAN T_NMEA_bCompassIdentified(void);
void T_NMEA_vSetCompassIdentified(BOOLEAN bIdentified);
// The readout option "SDBO" as the task last saw it.
U32 T_NMEA_u32DataBoxOption(void);
// The heading menu items are registered (cleared by the defaults).
BOOLEAN T_NMEA_bCompassMenusOn(void);
void T_NMEA_vSetCompassMenusOn(BOOLEAN bOn);
// "GPSC" is not announced as connected (set by the defaults).
BOOLEAN T_NMEA_bAlreadyDisconnected(void);
void T_NMEA_vSetAlreadyDisconnected(BOOLEAN b);
