// Transmit power from depth.
#include "platform/h_xmitpower.h"

namespace {
struct POWER_LIMITS {
  float fLowBelow;   // metres: shallower is low power
  float fHighAbove;  // metres: deeper is high power
};
constexpr POWER_LIMITS OPEN_WATER = {15.0f, 55.0f};
constexpr POWER_LIMITS ICE = {3.048f, 18.288f};  // 10 and 60 feet
}  // namespace

TXPOWER H_XMITPOWER_eSelectTransmitPower(const float fDepthInMetres, BOOLEAN bIceMode) {
  const POWER_LIMITS& limits = bIceMode ? ICE : OPEN_WATER;
  if (fDepthInMetres < limits.fLowBelow) {
    return TXPOWER_LOW;
  }
  if (fDepthInMetres > limits.fHighAbove) {
    return TXPOWER_HI;
  }
  return TXPOWER_MED;
}
