// Board operations that do nothing on this board.
#include "platform/h_boardops.h"

#include <cstdint>
#include <cstring>

void H_ACCPOWER_vPowerOn() { DD_ACCPOWER_vPowerOn(); }

void H_ACCPOWER_vPowerOff() { DD_ACCPOWER_vPowerOff(); }

void DD_ACCPOWER_vPowerOn() {}

void DD_ACCPOWER_vPowerOff() {}

void H_CACHE_vEnable(BOOLEAN /*bState*/) {}

void H_CACHE_vSetNonCacheableArea(NON_CACHEABLE_AREA area_num, void* pvAddress, U32 u32Size) {
  // The last address is computed as an integer: the area is never touched.
  auto* pvLast = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(pvAddress) + u32Size - 1);
  if (area_num == SONAR_AREA) {
    DD_CACHE_vSetNonCacheableArea0(pvAddress, pvLast);
  } else if (area_num == ASSIGNABLE_AREA) {
    DD_CACHE_vSetNonCacheableArea1(pvAddress, pvLast);
  }
}

void H_CACHE_vReinstateCacheableArea(NON_CACHEABLE_AREA area_num) {
  if (area_num == SONAR_AREA) {
    DD_CACHE_vResetNonCacheableArea0();
  } else if (area_num == ASSIGNABLE_AREA) {
    DD_CACHE_vResetNonCacheableArea1();
  }
}

void H_CACHE_vFlush() { DD_CACHE_vFlush(); }

void DD_CACHE_vEnable() {}

void DD_CACHE_vDisable() {}

void DD_CACHE_vFlush() {}

void DD_CACHE_vSetNonCacheableArea0(void* /*pvFirst*/, void* /*pvLast*/) {}

void DD_CACHE_vSetNonCacheableArea1(void* /*pvFirst*/, void* /*pvLast*/) {}

void DD_CACHE_vResetNonCacheableArea0() {}

void DD_CACHE_vResetNonCacheableArea1() {}

void DD_SD_vSetCallback(NAVIONICS_QUERY_CALLBACK* /*pfn*/) {}

void DD_SD_vInit() {}

BOOLEAN DD_SD_bInitCard(FS_U32 /*id*/) { return FALSE; }

BOOLEAN DD_SD_bIsHardwareWriteEnabled(FS_U32 /*id*/) { return FALSE; }

BOOLEAN DD_SD_bIsCardPresent(FS_U32 /*id*/) { return FALSE; }

void DD_SD_vUmount(FS_U32 /*id*/) {}

void DD_SD_vWriteProtect(FS_U32 /*id*/, U32 /*u32Flags*/) {}

void DD_SD_vGetCID(int /*numDeviceIndex*/, U8* pu8Dest) { memset(pu8Dest, 0, 16); }

U32 DD_SD_eReadCardType(FS_U32 /*id*/) { return 0; }

void H_RECSELECT_vConnectElementToReceiver(BEAM /*Beam*/, U32 /*u32Frequency*/) {}
