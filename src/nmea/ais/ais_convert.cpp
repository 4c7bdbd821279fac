// The AIS decoder's conversion of reports into target records and the
// merge of a record into the stored target.
#include <cstring>

#include "nmea/ais/ais_manager.h"

namespace ais_manager {

namespace {

// One sixtieth: it turns minutes into degrees, and in DmDecoder::Init it turns a count of minutes
// into whole degrees.
constexpr double kMinuteToDegree = 0.016666666666666666;
// Raw positions count ten-thousandths of a minute, so 91 degrees is 91 * 60 * 10000 = 54,600,000
// and 181 degrees is 108,600,000.
constexpr S32 kLatitudeNotAvailable = 54600000;    // 91 degrees
constexpr S32 kLongitudeNotAvailable = 108600000;  // 181 degrees

// Cleared, then at most nMax characters up to CR, LF or the end; TRUE when
// a character other than the fill character '@' was copied.
BOOL s_bCopyText(UCHAR* dst, size_t nSize, const char* src, size_t nMax) {
  // Clearing first means no tail of an earlier, longer text survives, and the zeroed bytes end a
  // text shorter than the field.
  std::memset(dst, 0, nSize);
  BOOL b = FALSE;
  for (size_t i = 0; i < nMax && src[i] != '\0' && src[i] != '\r' && src[i] != '\n'; ++i) {
    dst[i] = static_cast<UCHAR>(src[i]);
    // Only a non-fill character makes the text count. "@@@@" gives FALSE, so the field's flag
    // falls, while "AB@@" gives TRUE.
    if (src[i] != '@') {
      b = TRUE;
    }
  }
  return b;
}

// Raw is in ten-thousandths of a minute. For example, 30,630,000 gives 3063 minutes, which is 51
// degrees and 3 minutes, so the result is 51 + 3/60 = 51.05. A negative raw value gives -51.05.
double s_dDegrees(S32 raw) {
  DmDecoder d{};
  d.Init(raw);
  const double dValue = d.Degrees + d.Minutes * kMinuteToDegree;
  return d.Positive ? dValue : -dValue;
}

// The cast checks nothing. The callers depend on DecodeData's switch on MessageId having picked
// the matching report type.
template <typename R>
R* s_pAs(AISMessage* p) {
  return static_cast<R*>(p);
}

}  // namespace

// Widening to S64 before negating keeps the most negative S32 from overflowing.
void DmDecoder::Init(S32 v) {
  const S64 s64Abs = v < 0 ? -S64{v} : S64{v};
  const double dTotal = static_cast<double>(s64Abs) * 0.0001;
  // Truncation leaves whole degrees. For 3063 minutes, 3063/60 = 51.05 becomes 51, and the next
  // line keeps 3063 - 3060 = 3 minutes.
  Degrees = static_cast<S32>(dTotal * kMinuteToDegree);
  Minutes = dTotal - Degrees * 60;
  // Zero counts as not positive. s_dDegrees then returns -0.0, which compares equal to 0 in the
  // range checks.
  Positive = v > 0;
}

// Bits 0-5 hold the minute, 6-10 the hour, 11-15 the day and 16-19 the month. For example,
// (3<<16)|(15<<11)|(12<<6)|30 decodes as 15 March, 12:30.
void ETADecoder::Init(S32 v) {
  Minute = v & 0x3F;
  Hour = (v >> 6) & 0x1F;
  Day = (v >> 11) & 0x1F;
  Month = (v >> 16) & 0x0F;
}

// Bits 0-5 hold starboard, 6-11 port, 12-20 stern and 21-29 bow. The wider bow and stern fields
// are masked after the U32 cast.
void PosDimDecoder::Init(S32 v) {
  Starboard = v & 0x3F;
  Port = (v >> 6) & 0x3F;
  Stern = static_cast<U32>(v >> 12) & 0x1FF;
  Bow = static_cast<U32>(v >> 21) & 0x1FF;
}

// --- conversion ----------------------------------------------------------------

UINT AISManager::DecodeData(AISMessage* report, aisTargetINFO& info) {
  // Messages 1, 2 and 3 share one layout. For message 24, part 0 is read as part A and any other
  // part as part B. An unknown id returns AIS_ERR_NOT_AIS and leaves info untouched.
  switch (report->MessageId) {
    case 1:
    case 2:
    case 3:
      return DecodeData_Msg123(report, info);
    case 5:
      return DecodeData_Msg5(report, info);
    case 9:
      return DecodeData_Msg9(report, info);
    case 18:
      return DecodeData_Msg18(report, info);
    case 19:
      return DecodeData_Msg19(report, info);
    case 24:
      return report->PartNumber == 0 ? DecodeData_Msg24_A(report, info) : DecodeData_Msg24_B(report, info);
    default:
      return AIS_ERR_NOT_AIS;
  }
}

UINT AISManager::DecodeData_Msg123(AISMessage* report, aisTargetINFO& info) {
  auto* r = s_pAs<AISClassAPositionReport>(report);
  // Every decoder clears all flags first, so only fields this message validly carried end up
  // flagged. UpdateData reads these flags to decide what to copy.
  clearValidityFlag(info);
  setNavStatus_Rot(info, static_cast<enNavStatus>(r->NavigationStatus), static_cast<char>(r->Rot));
  setSog_PosAccuracy_Cog(info, r->Sog, static_cast<enPosAccuracy>(r->PositionAccuracy), r->CourseOverGround);
  setShipPosition(info, r->Latitude, r->Longitude);
  setTrueHeading(info, r->TrueHeading);
  setUTCSec(info, r->TimeStamp);
  // setMMSI_LastMsg runs last in every decoder, and its result becomes the decoder's result.
  return setMMSI_LastMsg(info, r->MMSI, r->MessageId);
}

UINT AISManager::DecodeData_Msg5(AISMessage* report, aisTargetINFO& info) {
  auto* r = s_pAs<AISClassAExtendedPositionReport>(report);
  clearValidityFlag(info);
  setName(info, r->Name);
  setType_Dimension(info, r->ShipType, r->DimensionReference);
  setCallSign_Destination(info, r->CallSign, r->Destination);
  setImo_Eta_Draught(info, r->ImoNumber, r->Eta, r->MaxDraught);
  return setMMSI_LastMsg(info, r->MMSI, r->MessageId);
}

UINT AISManager::DecodeData_Msg9(AISMessage* report, aisTargetINFO& info) {
  auto* r = s_pAs<AISAircraftPositionReport>(report);
  clearValidityFlag(info);
  setSog_PosAccuracy_Cog(info, r->Sog, static_cast<enPosAccuracy>(r->PositionAccuracy), r->CourseOverGround);
  // Message 9 carries its speed in whole knots, not tenths.
  if (info.validityFlag[SOG_FLAG_INDEX]) {
    // The flag test reuses setSog_PosAccuracy_Cog's check for 1023, so an unavailable speed stays
    // unflagged. A valid value then overwrites the scaled one, for example 12 stays 12 rather than
    // 1.2.
    info.Sog = r->Sog;
  }
  setShipPosition(info, r->Latitude, r->Longitude);
  setUTCSec(info, r->TimeStamp);
  setAltitude(info, r->Altitude);
  return setMMSI_LastMsg(info, r->MMSI, r->MessageId);
}

UINT AISManager::DecodeData_Msg18(AISMessage* report, aisTargetINFO& info) {
  auto* r = s_pAs<AISClassBPositionReport>(report);
  clearValidityFlag(info);
  setSog_PosAccuracy_Cog(info, r->Sog, static_cast<enPosAccuracy>(r->PositionAccuracy), r->CourseOverGround);
  setShipPosition(info, r->Latitude, r->Longitude);
  setTrueHeading(info, r->TrueHeading);
  setUTCSec(info, r->TimeStamp);
  return setMMSI_LastMsg(info, r->MMSI, r->MessageId);
}

UINT AISManager::DecodeData_Msg19(AISMessage* report, aisTargetINFO& info) {
  auto* r = s_pAs<AISClassBExtendedPositionReport>(report);
  clearValidityFlag(info);
  setSog_PosAccuracy_Cog(info, r->Sog, static_cast<enPosAccuracy>(r->PositionAccuracy), r->CourseOverGround);
  setShipPosition(info, r->Latitude, r->Longitude);
  setTrueHeading(info, r->TrueHeading);
  setUTCSec(info, r->TimeStamp);
  setName(info, r->Name);
  setType_Dimension(info, r->ShipType, r->DimensionReference);
  return setMMSI_LastMsg(info, r->MMSI, r->MessageId);
}

UINT AISManager::DecodeData_Msg24_A(AISMessage* report, aisTargetINFO& info) {
  // Part A reads only the MMSI and the name from the class B extended layout.
  auto* r = s_pAs<AISClassBExtendedPositionReport>(report);
  clearValidityFlag(info);
  setName(info, r->Name);
  return setMMSI_LastMsg(info, r->MMSI, r->MessageId);
}

UINT AISManager::DecodeData_Msg24_B(AISMessage* report, aisTargetINFO& info) {
  // Part B reads the call sign, ship type and dimensions from the same layout; it takes no name or
  // destination.
  auto* r = s_pAs<AISClassBExtendedPositionReport>(report);
  clearValidityFlag(info);
  setCallSign(info, r->CallSign);
  setType_Dimension(info, r->ShipType, r->DimensionReference);
  return setMMSI_LastMsg(info, r->MMSI, r->MessageId);
}

void AISManager::clearValidityFlag(aisTargetINFO& info) {
  for (BOOL& b : info.validityFlag) {
    b = FALSE;
  }
}

// The MMSI flag is always set. For an id outside the list, the MMSI is still stored but LastMsg is
// flagged invalid and AIS_ERR_NOT_AIS is returned.
UINT AISManager::setMMSI_LastMsg(aisTargetINFO& info, S32 mmsi, int messageId) {
  info.MMSI = static_cast<ULONG>(mmsi);
  info.validityFlag[MMSI_FLAG_INDEX] = TRUE;
  switch (messageId) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 9:
    case 18:
    case 19:
    case 24:
      info.LastMsg = static_cast<UCHAR>(messageId);
      info.validityFlag[LASTMSG_FLAG_INDEX] = TRUE;
      return AIS_OK;
    default:
      info.validityFlag[LASTMSG_FLAG_INDEX] = FALSE;
      return AIS_ERR_NOT_AIS;
  }
}

void AISManager::setNavStatus_Rot(aisTargetINFO& info, enNavStatus status, char rot) {
  const S32 s32Status = status;
  // Only statuses 0 to 15 are kept. Any other value stores NAV_STATUS_NOT_DEFINED with its flag
  // down.
  if (s32Status >= 0 && s32Status <= 15) {
    info.NavStatus = status;
    info.validityFlag[NAVSTATUS_FLAG_INDEX] = TRUE;
  } else {
    info.NavStatus = NAV_STATUS_NOT_DEFINED;
    info.validityFlag[NAVSTATUS_FLAG_INDEX] = FALSE;
  }
  // The rate of turn keeps its historic scaling: nothing reads the value.
  const U8 u8Rot = static_cast<U8>(rot);
  // Reading the char as U8 sends negative values to 128-255, which take the last branch. For
  // example, 10 gives 55.748 to the right, 127 gives 5.0, and -10 (246) gives 0 with Right FALSE.
  // The rate-of-turn flag is set in every case.
  if (u8Rot <= 126) {
    info.Rot.Right = TRUE;
    info.Rot.Value = u8Rot * 5.574803149606299;
  } else if (u8Rot == 127) {
    info.Rot.Right = TRUE;
    info.Rot.Value = 5.0;
  } else {
    info.Rot.Right = FALSE;
    info.Rot.Value = 0;
  }
  info.validityFlag[ROT_FLAG_INDEX] = TRUE;
}

void AISManager::setSog_PosAccuracy_Cog(aisTargetINFO& info, S32 sog, enPosAccuracy accuracy, S32 cog) {
  // A raw value of 1023 means not available. Otherwise the value is in tenths of a knot, so 125
  // becomes 12.5. PosAccuracy is stored and flagged without any check.
  if (sog != 1023) {
    info.Sog = sog * 0.1;
    info.validityFlag[SOG_FLAG_INDEX] = TRUE;
  } else {
    info.validityFlag[SOG_FLAG_INDEX] = FALSE;
  }
  info.PosAccuracy = accuracy;
  info.validityFlag[POSACC_FLAG_INDEX] = TRUE;
  // A raw value of 3600 means not available. Otherwise the value is in tenths of a degree, so 2705
  // becomes 270.5.
  if (cog != 3600) {
    info.Cog = cog * 0.1;
    info.validityFlag[COG_FLAG_INDEX] = TRUE;
  } else {
    info.validityFlag[COG_FLAG_INDEX] = FALSE;
  }
}

void AISManager::setShipPosition(aisTargetINFO& info, S32 latitude, S32 longitude) {
  // If either sentinel is present, the flag falls and the stored latitude and longitude are left
  // as they were.
  if (latitude == kLatitudeNotAvailable || longitude == kLongitudeNotAvailable) {
    info.validityFlag[SHIPPOS_FLAG_INDEX] = FALSE;
    return;
  }
  info.Latitude = s_dDegrees(latitude);
  info.Longitude = s_dDegrees(longitude);
  const bool bInRange =
      info.Latitude >= -90.0 && info.Latitude <= 90.0 && info.Longitude >= -180.0 && info.Longitude <= 180.0;
  // Converted values outside the valid range still land in info, but with the flag down the merge
  // never copies them to the target.
  info.validityFlag[SHIPPOS_FLAG_INDEX] = bInRange ? TRUE : FALSE;
}

void AISManager::setTrueHeading(aisTargetINFO& info, S32 heading) {
  // Only 0 to 359 counts; any other value, such as 511, leaves the flag down.
  if (heading >= 0 && heading < 360) {
    info.TrueHeading = static_cast<UINT>(heading);
    info.validityFlag[TRUEHEAD_FLAG_INDEX] = TRUE;
  } else {
    info.validityFlag[TRUEHEAD_FLAG_INDEX] = FALSE;
  }
}

void AISManager::setUTCSec(aisTargetINFO& info, int second) {
  // Only seconds 0 to 59 count; every other value leaves the flag down.
  if (second >= 0 && second <= 59) {
    info.TimeStamp_UTCsec = static_cast<UCHAR>(second);
    info.validityFlag[UTCSEC_FLAG_INDEX] = TRUE;
  } else {
    info.validityFlag[UTCSEC_FLAG_INDEX] = FALSE;
  }
}

void AISManager::setAltitude(aisTargetINFO& info, int altitude) {
  // The altitude must be below 4095, so 4095 itself leaves the flag down.
  if (altitude >= 0 && altitude < 4095) {
    info.Altitude = static_cast<UINT>(altitude);
    info.validityFlag[ALTITUDE_FLAG_INDEX] = TRUE;
  } else {
    info.validityFlag[ALTITUDE_FLAG_INDEX] = FALSE;
  }
}

void AISManager::setName(aisTargetINFO& info, char* z) {
  // The name is at most 20 characters, and its flag comes from s_bCopyText, so an all-'@' name is
  // not valid.
  info.validityFlag[NAME_FLAG_INDEX] = s_bCopyText(info.Name, sizeof info.Name, z, 20);
}

void AISManager::setCallSign(aisTargetINFO& info, char* z) {
  // The call sign is at most 7 characters and is judged the same way as the name.
  info.validityFlag[CALLSIGN_FLAG_INDEX] = s_bCopyText(info.CallSign, sizeof info.CallSign, z, 7);
}

void AISManager::setCallSign_Destination(aisTargetINFO& info, char* callSign, char* destination) {
  setCallSign(info, callSign);
  info.validityFlag[DEST_FLAG_INDEX] =
      s_bCopyText(info.Destination, sizeof info.Destination, destination, 20);
}

void AISManager::setType_Dimension(aisTargetINFO& info, enShipType type, S32 dimension) {
  // Only types 1 to 99 are flagged valid; 0 and values above 99 leave the flag down.
  if (type >= 1 && type <= 99) {
    info.ShipType = static_cast<UCHAR>(type);
    info.validityFlag[SHIPTYPE_FLAG_INDEX] = TRUE;
  } else {
    info.validityFlag[SHIPTYPE_FLAG_INDEX] = FALSE;
  }
  PosDimDecoder d{};
  d.Init(dimension);
  // Both a length (bow or stern) and a width (port or starboard) must be nonzero. For example, bow
  // 50, stern 10 with port and starboard 0 is refused.
  if ((d.Bow != 0 || d.Stern != 0) && (d.Port != 0 || d.Starboard != 0)) {
    info.ShipDimension.DimBow_A = d.Bow;
    info.ShipDimension.DimStern_B = d.Stern;
    info.ShipDimension.DimPort_C = static_cast<UINT>(d.Port);
    info.ShipDimension.DimStarboard_D = static_cast<UINT>(d.Starboard);
    info.validityFlag[SHIPDIM_FLAG_INDEX] = TRUE;
  } else {
    info.validityFlag[SHIPDIM_FLAG_INDEX] = FALSE;
  }
}

void AISManager::setImo_Eta_Draught(aisTargetINFO& info, S32 imo, S32 eta, int draught) {
  // Only 1 to 999999999 counts; 0 and negative numbers leave the IMO flag down.
  if (imo >= 1 && imo <= 999999999) {
    info.IMO = static_cast<ULONG>(imo);
    info.validityFlag[IMO_FLAG_INDEX] = TRUE;
  } else {
    info.validityFlag[IMO_FLAG_INDEX] = FALSE;
  }
  // The ETA counts when its date does; an hour or minute out of range is
  // stored as 0 (receivers send 24:60 for "time not available").
  ETADecoder e{};
  e.Init(eta);
  const bool bDate = e.Month >= 1 && e.Month <= 12 && e.Day >= 1 && e.Day <= 31;
  const bool bTime = e.Hour >= 0 && e.Hour <= 23 && e.Minute >= 0 && e.Minute <= 59;
  // The date is stored as day*10000 + month*100, so 15 March becomes 150300. A valid 12:30 is
  // stored as 123000.
  info.Eta.Date = bDate ? static_cast<UT_DATE>(e.Day * 10000 + e.Month * 100) : 0;
  info.Eta.Time = bTime ? static_cast<UT_TIME>(e.Hour * 10000 + e.Minute * 100) : 0;
  // Only the date decides the ETA flag; a refused time still leaves a flagged ETA with time 0.
  info.validityFlag[ETA_FLAG_INDEX] = bDate ? TRUE : FALSE;
  // A draught of 0 means not available. Otherwise it is in tenths of a metre, so 63 becomes 6.3.
  if (draught != 0) {
    info.Draught = draught * 0.1;
    info.validityFlag[DRAUGHT_FLAG_INDEX] = TRUE;
  } else {
    info.validityFlag[DRAUGHT_FLAG_INDEX] = FALSE;
  }
}

// --- merge ---------------------------------------------------------------------

namespace {

// Copies a field with its flag when the new flag is TRUE; otherwise only the
// stored flag falls. TRUE when the stored flag ends TRUE.
template <typename F>
BOOL s_bMerge(const aisTargetINFO& n, aisTargetINFO& t, enValFlagIndex e, F copy) {
  if (n.validityFlag[e]) {
    copy();
    t.validityFlag[e] = TRUE;
  } else {
    // When the new report lacks a valid field, the stored value stays in memory, but its flag
    // falls, so readers stop trusting it.
    t.validityFlag[e] = FALSE;
  }
  return t.validityFlag[e];
}

BOOL s_bMergeText(const aisTargetINFO& n, aisTargetINFO& t, enValFlagIndex e, const UCHAR* src, UCHAR* dst,
                  size_t nSize, size_t nMax) {
  // The text is copied again through s_bCopyText. Its own result is ignored, because the flag
  // comes from the new record.
  return s_bMerge(n, t, e, [&] { s_bCopyText(dst, nSize, reinterpret_cast<const char*>(src), nMax); });
}

}  // namespace

// The same message id and part number that chose the decoder must be passed here, so that the
// merge covers exactly that message's field set. An unknown id merges nothing. The result is
// AIS_OK when any flag in the set ends TRUE.
UINT AISManager::UpdateData(int messageId, int partNumber, aisTargetINFO newData, aisTargetINFO& target) {
  BOOL b = FALSE;
  switch (messageId) {
    case 1:
    case 2:
    case 3:
      b = UpdateData_Msg123(newData, target);
      break;
    case 5:
      b = UpdateData_Msg5(newData, target);
      break;
    case 9:
      b = UpdateData_Msg9(newData, target);
      break;
    case 18:
      b = UpdateData_Msg18(newData, target);
      break;
    case 19:
      b = UpdateData_Msg19(newData, target);
      break;
    case 24:
      b = partNumber == 0 ? UpdateData_Msg24_A(newData, target) : UpdateData_Msg24_B(newData, target);
      break;
    default:
      break;
  }
  return b ? AIS_OK : AIS_ERR_NOTHING_MERGED;
}

BOOL AISManager::UpdateData_Msg123(aisTargetINFO n, aisTargetINFO& t) {
  // Using |= instead of || makes every update run. Short-circuiting would skip the later fields
  // once the MMSI merged.
  BOOL b = updateMMSI_LastMsg(n, t);
  b |= updateNavStatus_Rot(n, t);
  b |= updateSog_PosAccuracy_Cog(n, t);
  b |= updateShipPosition(n, t);
  b |= updateTrueHeading(n, t);
  b |= updateUTCSec(n, t);
  // The combined flags are reduced to exactly TRUE or FALSE.
  return b ? TRUE : FALSE;
}

BOOL AISManager::UpdateData_Msg5(aisTargetINFO n, aisTargetINFO& t) {
  BOOL b = updateMMSI_LastMsg(n, t);
  b |= updateName(n, t);
  b |= updateType_Dimension(n, t);
  b |= updateCallSign_Destination(n, t);
  b |= updateImo_Eta_Draught(n, t);
  return b ? TRUE : FALSE;
}

BOOL AISManager::UpdateData_Msg9(aisTargetINFO n, aisTargetINFO& t) {
  BOOL b = updateMMSI_LastMsg(n, t);
  b |= updateSog_PosAccuracy_Cog(n, t);
  b |= updateShipPosition(n, t);
  b |= updateUTCSec(n, t);
  b |= updateAltitude(n, t);
  return b ? TRUE : FALSE;
}

BOOL AISManager::UpdateData_Msg18(aisTargetINFO n, aisTargetINFO& t) {
  BOOL b = updateMMSI_LastMsg(n, t);
  b |= updateSog_PosAccuracy_Cog(n, t);
  b |= updateShipPosition(n, t);
  b |= updateTrueHeading(n, t);
  b |= updateUTCSec(n, t);
  return b ? TRUE : FALSE;
}

BOOL AISManager::UpdateData_Msg19(aisTargetINFO n, aisTargetINFO& t) {
  // Message 19 merges message 18's field set and then adds the name, type and dimensions.
  BOOL b = UpdateData_Msg18(n, t);
  b |= updateName(n, t);
  b |= updateType_Dimension(n, t);
  return b ? TRUE : FALSE;
}

BOOL AISManager::UpdateData_Msg24_A(aisTargetINFO n, aisTargetINFO& t) {
  BOOL b = updateMMSI_LastMsg(n, t);
  b |= updateName(n, t);
  return b ? TRUE : FALSE;
}

BOOL AISManager::UpdateData_Msg24_B(aisTargetINFO n, aisTargetINFO& t) {
  BOOL b = updateMMSI_LastMsg(n, t);
  b |= updateCallSign(n, t);
  b |= updateType_Dimension(n, t);
  return b ? TRUE : FALSE;
}

BOOL AISManager::updateMMSI_LastMsg(const aisTargetINFO& n, aisTargetINFO& t) {
  BOOL b = s_bMerge(n, t, MMSI_FLAG_INDEX, [&] { t.MMSI = n.MMSI; });
  // An unknown message id decodes with LastMsg unflagged, so here the stored LastMsg flag falls as
  // well.
  b |= s_bMerge(n, t, LASTMSG_FLAG_INDEX, [&] { t.LastMsg = n.LastMsg; });
  return b;
}

BOOL AISManager::updateNavStatus_Rot(const aisTargetINFO& n, aisTargetINFO& t) {
  BOOL b = s_bMerge(n, t, NAVSTATUS_FLAG_INDEX, [&] { t.NavStatus = n.NavStatus; });
  b |= s_bMerge(n, t, ROT_FLAG_INDEX, [&] { t.Rot = n.Rot; });
  return b;
}

BOOL AISManager::updateSog_PosAccuracy_Cog(const aisTargetINFO& n, aisTargetINFO& t) {
  BOOL b = s_bMerge(n, t, SOG_FLAG_INDEX, [&] { t.Sog = n.Sog; });
  b |= s_bMerge(n, t, POSACC_FLAG_INDEX, [&] { t.PosAccuracy = n.PosAccuracy; });
  b |= s_bMerge(n, t, COG_FLAG_INDEX, [&] { t.Cog = n.Cog; });
  return b;
}

BOOL AISManager::updateShipPosition(const aisTargetINFO& n, aisTargetINFO& t) {
  // Latitude and longitude share one flag, so they are always copied together.
  return s_bMerge(n, t, SHIPPOS_FLAG_INDEX, [&] {
    t.Latitude = n.Latitude;
    t.Longitude = n.Longitude;
  });
}

BOOL AISManager::updateTrueHeading(const aisTargetINFO& n, aisTargetINFO& t) {
  return s_bMerge(n, t, TRUEHEAD_FLAG_INDEX, [&] { t.TrueHeading = n.TrueHeading; });
}

BOOL AISManager::updateUTCSec(const aisTargetINFO& n, aisTargetINFO& t) {
  return s_bMerge(n, t, UTCSEC_FLAG_INDEX, [&] { t.TimeStamp_UTCsec = n.TimeStamp_UTCsec; });
}

BOOL AISManager::updateName(const aisTargetINFO& n, aisTargetINFO& t) {
  return s_bMergeText(n, t, NAME_FLAG_INDEX, n.Name, t.Name, sizeof t.Name, 20);
}

BOOL AISManager::updateCallSign(const aisTargetINFO& n, aisTargetINFO& t) {
  return s_bMergeText(n, t, CALLSIGN_FLAG_INDEX, n.CallSign, t.CallSign, sizeof t.CallSign, 7);
}

BOOL AISManager::updateCallSign_Destination(const aisTargetINFO& n, aisTargetINFO& t) {
  BOOL b = updateCallSign(n, t);
  // The call sign and destination are merged separately, so a valid destination is kept even when
  // the call sign falls.
  b |= s_bMergeText(n, t, DEST_FLAG_INDEX, n.Destination, t.Destination, sizeof t.Destination, 20);
  return b;
}

BOOL AISManager::updateType_Dimension(const aisTargetINFO& n, aisTargetINFO& t) {
  BOOL b = s_bMerge(n, t, SHIPTYPE_FLAG_INDEX, [&] { t.ShipType = n.ShipType; });
  // All four dimensions are copied together under one flag.
  b |= s_bMerge(n, t, SHIPDIM_FLAG_INDEX, [&] { t.ShipDimension = n.ShipDimension; });
  return b;
}

BOOL AISManager::updateImo_Eta_Draught(const aisTargetINFO& n, aisTargetINFO& t) {
  BOOL b = s_bMerge(n, t, IMO_FLAG_INDEX, [&] { t.IMO = n.IMO; });
  b |= s_bMerge(n, t, ETA_FLAG_INDEX, [&] { t.Eta = n.Eta; });
  // The draught has its own flag, so a missing draught does not block a valid IMO or ETA.
  b |= s_bMerge(n, t, DRAUGHT_FLAG_INDEX, [&] { t.Draught = n.Draught; });
  return b;
}

BOOL AISManager::updateAltitude(const aisTargetINFO& n, aisTargetINFO& t) {
  return s_bMerge(n, t, ALTITUDE_FLAG_INDEX, [&] { t.Altitude = n.Altitude; });
}

}  // namespace ais_manager
