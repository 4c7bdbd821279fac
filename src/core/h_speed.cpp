// Speed through water.
#include "core/h_speed.h"

#include <array>
#include <atomic>

#include "core/u_convert.h"
#include "kernel/l_timer.h"
#include "platform/dd_speed.h"

namespace {
// Pulse-to-speed factors by band of pulse frequency: band n covers 10n + 1
// up to 10n + 11 pulses a second (band 0 everything below 11, band 10 101
// and more).
constexpr std::array<float, 11> SpeedConvFactor = {2.206389f, 2.002723f, 1.765111f, 1.629334f,
                                                   1.700742f, 1.833f,    1.866945f, 1.866945f,
                                                   1.900889f, 1.934801f, 1.918803f};
constexpr int LAST_BAND = 10;
constexpr float PLAUSIBLE_SPEED = 50.0f;

TICKS s_tStamp = 0;                       // time of the previous measurement
bool s_bFirstCall = true;                 // no measurement started yet
BOOLEAN s_bFound = FALSE;                 // the last computed speed was plausible
std::atomic<S64> s_s64ForcedElapsed{-1};  // test aid, -1 when the clock counts

int band(float fFrequency) {
  // Computed on the integer part minus one, truncated toward zero, so
  // frequencies below 1 Hz fall into band 0 as well; clamped before the
  // conversion so that no frequency overflows it.
  if (fFrequency >= 101.0f) {
    return LAST_BAND;
  }
  int nBand = (static_cast<int>(fFrequency) - 1) / 10;
  return nBand > LAST_BAND ? LAST_BAND : nBand;
}
}  // namespace

void H_SPEED_vInit() { DD_SPEED_vInit(); }

BOOLEAN H_SPEED_bGetSpeed(float* pfData) {
  if (s_bFirstCall) {
    s_bFirstCall = false;
    L_TIMER_GetElapsed(&s_tStamp);
    DD_SPEED_u32GetPulses();
    return s_bFound;
  }
  TICKS tElapsed = L_TIMER_GetElapsed(&s_tStamp);
  S64 s64Forced = s_s64ForcedElapsed.exchange(-1);
  if (s64Forced >= 0) {
    tElapsed = static_cast<TICKS>(s64Forced);
  }
  U32 u32Pulses = DD_SPEED_u32GetPulses();
  if (tElapsed == 0) {
    return FALSE;
  }
  if (u32Pulses == 0) {
    *pfData = 0.0f;
    return s_bFound;
  }
  float fFrequency = static_cast<float>(u32Pulses) / (static_cast<float>(tElapsed) * 0.001f);
  float fKnots = fFrequency * SpeedConvFactor[static_cast<size_t>(band(fFrequency))] * 0.1f;
  *pfData = static_cast<float>(dConvertToInternal(fKnots, D_SPEED, U_KNOTS));
  s_bFound = *pfData <= PLAUSIBLE_SPEED ? TRUE : FALSE;
  return s_bFound;
}

void H_SPEED_vForceElapsed(U32 u32Millis) { s_s64ForcedElapsed.store(u32Millis); }
