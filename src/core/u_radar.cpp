// Radar utilities of a feature this unit leaves out.
#include "core/u_radar.h"

#include <cstring>

namespace {

constexpr size_t IP_TEXT_BYTES = 16;   // "255.255.255.255" and its end
constexpr size_t MAC_TEXT_BYTES = 18;  // "ff:ff:ff:ff:ff:ff" and its end

}  // namespace

float U_RADAR_fConvertIdxToRange(U8 u8ModelCode, U32 u32Idx) { return 0.125f; }

BOOLEAN U_RADAR_bRadarIpAndMacAddress(U8 u8ModelCode, char* pIp, char* pMac) {
  std::memset(pIp, 0, IP_TEXT_BYTES);
  std::memset(pMac, 0, MAC_TEXT_BYTES);
  return FALSE;
}
