// The sonar's shared state: what the ping task and its depth logic share
// (the system state as the sonar last applied it, the selected beam, the
// current view, the current depth, the deep-water search and the count of
// pings with a known depth), and the addresses of up to four sonar servers.
// The accessors take no lock: RES_SONAR_SHARE (100) is the callers' lock,
// taken by the ping task around the changes its settings notices make.
#pragma once

#include "core/state.h"
#include "kernel/l_types.h"
#include "platform/beam.h"
#include "ui/layer_id.h"

constexpr U16 U_PING_SERVERS = 4;

typedef enum : U32 {
  GMSG_ADDRESS_NONE = 0,
  GMSG_ADDRESS_SOCKET = 1,
  GMSG_ADDRESS_QUEUE = 2
} GMSG_ADDRESS_TYPE;

// The address of a sonar server (20 bytes): its kind, then a socket or a
// queue address.
struct GMSG_ADDRESS {
  GMSG_ADDRESS_TYPE MsgAddressType;  // which member of the union holds
  union {
    U8 au8Socket[16];  // a socket address
    U32 u32Queue;      // a queue number
  } Address;
};

// The system state as the ping task applied it; 0 (no state) before.
SYSTEM_STATE U_PING_eGetSystemState();
void U_PING_vSetSystemState(SYSTEM_STATE eNewSystemState);

// Deep-water search: listen to the transducer's full range until the depth
// is known. FALSE at start.
BOOLEAN U_PING_bGetDeepWaterMode();
void U_PING_vSetDeepWaterMode(BOOLEAN bNewDeepWaterMode);

// Consecutive pings with a valid depth.
U32 U_PING_u32GetDepthKnownCnt();
void U_PING_vSetDepthKnownCnt(U32 u32NewDepthKnownCnt);
void U_PING_vIncrementDepthKnownCnt(U32 u32IncrementValue);

// The last bottom depth in metres, 0 when not valid.
float U_PING_fGetCurrentDepth();
void U_PING_vSetCurrentDepth(float fNewCurrentDepth);

// The beam the user selected ("SSSV"); 1 at start.
BEAM U_PING_beamGetBeamSelected();
void U_PING_vSetBeamSelected(BEAM beamNewBeamSelected);

// The current view ("CVEW"); -2 at start.
LAYER_ID U_PING_layeridGetCurrentView();
void U_PING_vSetCurrentView(LAYER_ID layeridNewCurrentView);

// Always FALSE; no effect.
BOOLEAN U_PING_bGetPlayback();
void U_PING_vSetPlayback(BOOLEAN bNewPlayback);

// The server table: zeroed at start and by the init. An index above 3 is
// refused: the get leaves *out as it was, the set changes nothing, the
// handle reads 0.
void U_PING_vInitServerAddress();
void U_PING_vGetServerAddress(GMSG_ADDRESS* gmsgaddrSourceSpecificServerAddress, U16 u16Index);
void U_PING_vSetServerAddress(GMSG_ADDRESS gmsgaddrNewServerAddress, U16 u16Index);
S32 U_PING_s32GetServerMonitorHandle(U16 u16Index);
void U_PING_vSetServerMonitorHandle(S32 s32NewServerMonitorHandle, U16 u16Index);
// Index 0 to 3 of the first equal handle; -1 when none.
S32 U_PING_s32GetSonarIndexFromServerMonitorHandle(S32 s32ServerMonitorHandle);
