// Board operations that do nothing on this board: accessory power, cache
// control, SD-card control and receiver selection. Of these only the
// accessory-power pair has a caller (the accessory task).
#pragma once

#include "kernel/l_types.h"
#include "platform/beam.h"

typedef U32 FS_U32;                           // device index of the card driver
typedef void NAVIONICS_QUERY_CALLBACK(void);  // the card driver's query hook

typedef enum { SONAR_AREA = 1, ASSIGNABLE_AREA = 2 } NON_CACHEABLE_AREA;

void H_ACCPOWER_vPowerOn();   // DD_ACCPOWER_vPowerOn
void H_ACCPOWER_vPowerOff();  // DD_ACCPOWER_vPowerOff
void DD_ACCPOWER_vPowerOn();
void DD_ACCPOWER_vPowerOff();

void H_CACHE_vEnable(BOOLEAN bState);
// SONAR_AREA: DD_CACHE_vSetNonCacheableArea0, ASSIGNABLE_AREA: ...Area1,
// each with the first and the last address of the area.
void H_CACHE_vSetNonCacheableArea(NON_CACHEABLE_AREA area_num, void* pvAddress, U32 u32Size);
// DD_CACHE_vResetNonCacheableArea0 or ...Area1.
void H_CACHE_vReinstateCacheableArea(NON_CACHEABLE_AREA area_num);
void H_CACHE_vFlush();  // DD_CACHE_vFlush
void DD_CACHE_vEnable();
void DD_CACHE_vDisable();
void DD_CACHE_vFlush();
void DD_CACHE_vSetNonCacheableArea0(void* pvFirst, void* pvLast);
void DD_CACHE_vSetNonCacheableArea1(void* pvFirst, void* pvLast);
void DD_CACHE_vResetNonCacheableArea0();
void DD_CACHE_vResetNonCacheableArea1();

void DD_SD_vSetCallback(NAVIONICS_QUERY_CALLBACK* pfn);
void DD_SD_vInit();
BOOLEAN DD_SD_bInitCard(FS_U32 id);                // FALSE
BOOLEAN DD_SD_bIsHardwareWriteEnabled(FS_U32 id);  // FALSE
BOOLEAN DD_SD_bIsCardPresent(FS_U32 id);           // FALSE
void DD_SD_vUmount(FS_U32 id);
void DD_SD_vWriteProtect(FS_U32 id, U32 u32Flags);
// Writes 16 zero bytes (no card identification) to pu8Dest.
void DD_SD_vGetCID(int numDeviceIndex, U8* pu8Dest);
U32 DD_SD_eReadCardType(FS_U32 id);  // 0

void H_RECSELECT_vConnectElementToReceiver(BEAM Beam, U32 u32Frequency);
