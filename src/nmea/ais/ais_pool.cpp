// The AIS target pool: at most 150 targets in ascending MMSI order.
#include <cstring>

#include "nmea/ais/ais_manager.h"

namespace {

void s_vInitEntry(ais_DeviceInfo& e) {
  // The alarm text is left as it is: only the navigation engine writes it.
  char az[sizeof e.sAlarmString];
  std::memcpy(az, e.sAlarmString, sizeof az);
  e = ais_DeviceInfo{};
  std::memcpy(e.sAlarmString, az, sizeof az);
  e.aisInfo.NavStatus = NAV_STATUS_NOT_DEFINED;
  e.aisInfo.PosAccuracy = LOWER_TEN_METERS;
}

// Moves entry iFrom onto iTo: the target with its receive time and alarm
// flags (the alarm text belongs to the entry's slot).
void s_vMove(AISPOOL* pool, UINT iTo, UINT iFrom) {
  ais_DeviceInfo& to = pool->TargetStruct[iTo];
  ais_DeviceInfo& from = pool->TargetStruct[iFrom];
  ais_CopyTarget(&to.aisInfo, &from.aisInfo);
  to.ReceiveLastTime = from.ReceiveLastTime;
  to.bAisAlarmActive = from.bAisAlarmActive;
  to.bAisAlarmCleared = from.bAisAlarmCleared;
}

void s_vCopyText(UCHAR* dst, const UCHAR* src, size_t nSize) {
  const size_t n = strnlen(reinterpret_cast<const char*>(src), nSize - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

}  // namespace

UINT ais_InitStruct(AISPOOL* pool) {
  pool->NumOfTargets = 0;
  for (ais_DeviceInfo& e : pool->TargetStruct) {
    s_vInitEntry(e);
  }
  return AIS_OK;
}

UINT ais_ResetABM(AISPOOL* pool, unsigned int*, unsigned int*, char*) { return ais_InitStruct(pool); }

UINT ais_CopyTarget(aisTargetINFO* dst, aisTargetINFO* src) {
  if (!src->validTarget) {
    dst->validTarget = FALSE;
    return AIS_OK;
  }
  if (dst == src) {
    return AIS_OK;
  }
  // Field by field, so the texts go over as NUL-terminated strings.
  dst->MMSI = src->MMSI;
  dst->LastMsg = src->LastMsg;
  dst->NavStatus = src->NavStatus;
  dst->Rot = src->Rot;
  dst->Sog = src->Sog;
  dst->PosAccuracy = src->PosAccuracy;
  dst->Latitude = src->Latitude;
  dst->Longitude = src->Longitude;
  dst->Cog = src->Cog;
  dst->TrueHeading = src->TrueHeading;
  dst->TimeStamp_UTCsec = src->TimeStamp_UTCsec;
  dst->Altitude = src->Altitude;
  std::memset(dst->Name, 0, sizeof dst->Name);
  s_vCopyText(dst->Name, src->Name, sizeof dst->Name);
  dst->ShipType = src->ShipType;
  dst->ShipDimension = src->ShipDimension;
  dst->IMO = src->IMO;
  std::memset(dst->CallSign, 0, sizeof dst->CallSign);
  s_vCopyText(dst->CallSign, src->CallSign, sizeof dst->CallSign);
  dst->Eta = src->Eta;
  std::memset(dst->Destination, 0, sizeof dst->Destination);
  s_vCopyText(dst->Destination, src->Destination, sizeof dst->Destination);
  dst->Draught = src->Draught;
  dst->CPA = src->CPA;
  dst->TCPA = src->TCPA;
  std::memcpy(dst->validityFlag, src->validityFlag, sizeof dst->validityFlag);
  dst->validTarget = TRUE;
  return AIS_OK;
}

UINT ais_InsertTarget(AISPOOL* pool, aisTargetINFO* target, unsigned long receiveTime) {
  if (pool->NumOfTargets >= AIS_MAX_TARGETS) {
    // The decoder makes room first; a pool that is still full keeps its
    // targets rather than grow past its array.
    return AIS_ERR_BAD_FIELD;
  }
  UINT i = 0;
  while (i < pool->NumOfTargets && pool->TargetStruct[i].aisInfo.MMSI < target->MMSI) {
    ++i;
  }
  for (UINT j = pool->NumOfTargets; j > i; --j) {
    s_vMove(pool, j, j - 1);
  }
  ais_DeviceInfo& e = pool->TargetStruct[i];
  ais_CopyTarget(&e.aisInfo, target);
  e.ReceiveLastTime = static_cast<UT_TIMEOFS>(static_cast<U32>(receiveTime));
  e.bAisAlarmActive = FALSE;
  e.bAisAlarmCleared = FALSE;
  ++pool->NumOfTargets;
  return AIS_OK;
}

void ais_RemoveTarget(AISPOOL* pool, UINT index) {
  if (index >= pool->NumOfTargets) {
    return;
  }
  for (UINT j = index; j + 1 < pool->NumOfTargets; ++j) {
    s_vMove(pool, j, j + 1);
  }
  --pool->NumOfTargets;
  pool->TargetStruct[pool->NumOfTargets].aisInfo.validTarget = FALSE;
}

UINT ais_CopyData(const AISPOOL* src, AISPOOL* dst) {
  if (src != dst) {
    std::memcpy(dst, src, sizeof *dst);
  }
  return AIS_OK;
}
