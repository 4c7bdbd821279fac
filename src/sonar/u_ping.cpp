// The sonar's shared state.
#include "sonar/u_ping.h"

#include <array>
#include <atomic>
#include <cstring>

namespace {

// Single words written by the ping task and read by it (and, for the view
// and the beam, by tests from other threads): atomic so that a reader never
// sees a torn word; the callers' lock still orders the changes.
std::atomic<SYSTEM_STATE> s_eSystemState{static_cast<SYSTEM_STATE>(0)};
// The start values here are what the getters return until a setter runs; each access is a single
// load or store, so a get followed by a set is not one indivisible step.
std::atomic<BOOLEAN> s_bDeepWaterMode{FALSE};
std::atomic<U32> s_u32DepthKnownCnt{0};
std::atomic<BEAM> s_BeamSelected{1};
std::atomic<LAYER_ID> s_CurrentView{static_cast<LAYER_ID>(-2)};
std::atomic<float> s_fCurrentDepth{0.0f};
// Zero-initialised, so every entry starts with kind GMSG_ADDRESS_NONE (0) even before
// U_PING_vInitServerAddress runs.
std::array<GMSG_ADDRESS, U_PING_SERVERS> ServerAddress{};
// Unset slots also hold 0, so looking up handle 0 returns the first slot never given a handle.
std::array<S32, U_PING_SERVERS> s_s32ServerMonitorHandle{};

}  // namespace

SYSTEM_STATE U_PING_eGetSystemState() { return s_eSystemState.load(); }
void U_PING_vSetSystemState(SYSTEM_STATE eNewSystemState) { s_eSystemState.store(eNewSystemState); }

BOOLEAN U_PING_bGetDeepWaterMode() { return s_bDeepWaterMode.load(); }
void U_PING_vSetDeepWaterMode(BOOLEAN bNewDeepWaterMode) { s_bDeepWaterMode.store(bNewDeepWaterMode); }

U32 U_PING_u32GetDepthKnownCnt() { return s_u32DepthKnownCnt.load(); }
void U_PING_vSetDepthKnownCnt(U32 u32NewDepthKnownCnt) { s_u32DepthKnownCnt.store(u32NewDepthKnownCnt); }
// fetch_add makes the increment one indivisible step; the count wraps from 4294967295 back to 0.
void U_PING_vIncrementDepthKnownCnt(U32 u32IncrementValue) {
  s_u32DepthKnownCnt.fetch_add(u32IncrementValue);
}

float U_PING_fGetCurrentDepth() { return s_fCurrentDepth.load(); }
void U_PING_vSetCurrentDepth(float fNewCurrentDepth) { s_fCurrentDepth.store(fNewCurrentDepth); }

BEAM U_PING_beamGetBeamSelected() { return s_BeamSelected.load(); }
void U_PING_vSetBeamSelected(BEAM beamNewBeamSelected) { s_BeamSelected.store(beamNewBeamSelected); }

LAYER_ID U_PING_layeridGetCurrentView() { return s_CurrentView.load(); }
void U_PING_vSetCurrentView(LAYER_ID layeridNewCurrentView) { s_CurrentView.store(layeridNewCurrentView); }

BOOLEAN U_PING_bGetPlayback() { return FALSE; }
// The argument is dropped, so U_PING_bGetPlayback stays FALSE after any call.
void U_PING_vSetPlayback(BOOLEAN /*bNewPlayback*/) {}

void U_PING_vInitServerAddress() { std::memset(ServerAddress.data(), 0, sizeof ServerAddress); }

// Copies the whole entry, kind and union together; a null destination changes nothing, like an
// index of 4 or more.
void U_PING_vGetServerAddress(GMSG_ADDRESS* gmsgaddrSourceSpecificServerAddress, U16 u16Index) {
  if (u16Index < U_PING_SERVERS && gmsgaddrSourceSpecificServerAddress != nullptr) {
    *gmsgaddrSourceSpecificServerAddress = ServerAddress[u16Index];
  }
}

void U_PING_vSetServerAddress(GMSG_ADDRESS gmsgaddrNewServerAddress, U16 u16Index) {
  if (u16Index < U_PING_SERVERS) {
    ServerAddress[u16Index] = gmsgaddrNewServerAddress;
  }
}

S32 U_PING_s32GetServerMonitorHandle(U16 u16Index) {
  return u16Index < U_PING_SERVERS ? s_s32ServerMonitorHandle[u16Index] : 0;
}

void U_PING_vSetServerMonitorHandle(S32 s32NewServerMonitorHandle, U16 u16Index) {
  if (u16Index < U_PING_SERVERS) {
    s_s32ServerMonitorHandle[u16Index] = s32NewServerMonitorHandle;
  }
}

// Scans from index 0 and returns at the first match, so among duplicate handles the lowest index
// wins.
S32 U_PING_s32GetSonarIndexFromServerMonitorHandle(S32 s32ServerMonitorHandle) {
  for (U16 i = 0; i < U_PING_SERVERS; ++i) {
    if (s_s32ServerMonitorHandle[i] == s32ServerMonitorHandle) {
      return i;
    }
  }
  return -1;
}
