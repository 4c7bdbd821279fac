// The AIS payload reader.
#include "nmea/ais/ais_reader.h"

#include <cstring>
#include <new>

#include "platform/h_memory.h"

namespace {

// Bits b .. b + n - 1 of the payload, most significant first (n <= 32).
U32 s_u32Bits(const char* p, int b, int n) {
  // Bit i lies in character i / 6, at position 5 - i % 6 counted from the low end, so bits come
  // out most significant first. Every character up to bit b + n - 1 is read, so callers depend on
  // ReadAISBlob's length check.
  U32 u32 = 0;
  for (int i = b; i < b + n; ++i) {
    const U8 u8Six = AISReader::_8Bit_2_6Bit(p[i / 6]);
    u32 = (u32 << 1) | ((u8Six >> (5 - i % 6)) & 1u);
  }
  return u32;
}

// The same field as a two's-complement number of n bits.
S32 s_s32Signed(const char* p, int b, int n) {
  // Sign extension by XOR and subtract. With n = 3 and raw 110b = 6, (6 ^ 4) - 4 = 2 - 4 = -2.
  // With raw 010b = 2, (2 ^ 4) - 4 = 2.
  const U32 u32 = s_u32Bits(p, b, n);
  const U32 u32Sign = 1u << (n - 1);
  return static_cast<S32>(u32 ^ u32Sign) - static_cast<S32>(u32Sign);
}

// pos is a character index and off a bit within it, so the field starts at bit pos × 6 + off.
// ReadMMSI, with pos 1 and off 2, reads bits 8 to 37.
S32 s_s32Field(const char* p, int pos, int off, int n) {
  return static_cast<S32>(s_u32Bits(p, pos * 6 + off, n));
}

// The bits a type's reader takes, up to the end of its last field read; a
// shorter payload gives no report (its fields would lie past the text).
int s_nBitsNeeded(int nId, int nPart) {
  // The counts are where each reader's last field ends: types 1-3, 9 and 18 stop at bit 168 = 28
  // characters, type 5 at 424 and type 19 at 312. Type 24 needs 160 bits for part 0 and 162 for
  // any other part. 0 means no reader, and ReadAISBlob gives no report.
  switch (nId) {
    case 1:
    case 2:
    case 3:
    case 9:
    case 18:
      return 168;
    case 5:
      return 424;
    case 19:
      return 312;
    case 24:
      return nPart == 0 ? 160 : 162;
    default:
      return 0;
  }
}

// A new report of class T in a heap block, its id set and its composite
// reader run from the character after the id.
template <typename T>
AISMessage* s_pRead(char* payload, int nId, void (*read)(char*, int, T&)) {
  // The block comes from H_MEMORY_pvMalloc with placement new, so AIS_vDestroyReport, which runs
  // the destructor and calls H_MEMORY_vFree, must be the one to release it.
  T* p = new (H_MEMORY_pvMalloc(sizeof(T))) T();
  p->MessageId = nId;
  // The readers are given pos 1, so their c is 0 and every field offset below counts from the
  // payload's first character.
  read(payload, 1, *p);
  return p;
}

// The position fields that messages 18 and 19 share, at the same places.
template <typename R>
void s_vReadClassBPosition(char* p, int c, R& r) {
  // Traced with c = 0: repeat at bit 6, MMSI at 8, regional 38, SOG 46, accuracy 56, longitude 57,
  // latitude 85, COG 112, heading 124 and timestamp 133 for 6 bits. The fields are contiguous up
  // to bit 139.
  r.RepeatIndicator = AISReader::ReadRepeatIndicator(p, c + 1);
  r.MMSI = AISReader::ReadMMSI(p, c + 1);
  r.RegionalOrLocalApplications = AISReader::ReadRegionalOrLocalApplications(p, c + 6);
  r.Sog = AISReader::ReadSog_Msg18(p, c + 7);
  r.PositionAccuracy = AISReader::ReadPositionAccuracy_Msg18(p, c + 9);
  r.Longitude = AISReader::ReadLongitude_Msg18(p, c + 9);
  r.Latitude = AISReader::ReadLatitude_Msg18(p, c + 14);
  r.CourseOverGround = AISReader::ReadCourseOverGround_Msg18(p, c + 18);
  r.TrueHeading = AISReader::ReadTrueHeading_Msg18(p, c + 20);
  r.TimeStamp = AISReader::ReadTimeStamp_Msg18(p, c + 22);
}

}  // namespace

// A null report is ignored, so callers may pass data.Message without checking it.
void AIS_vDestroyReport(AISMessage* pReport) {
  if (pReport == nullptr) {
    return;
  }
  pReport->~AISMessage();
  H_MEMORY_vFree(pReport);
}

// 6-bit armouring: subtract 48, and values above 40 lose another 8. So '0' gives 0, 'W' (87) gives
// 39, '`' (96) gives 48 then 40, and 'w' (119) gives 63. The mask keeps any other character within
// 0 to 63.
U8 AISReader::_8Bit_2_6Bit(char c) {
  int v = static_cast<U8>(c) - 48;
  if (v > 40) {
    v -= 8;
  }
  return static_cast<U8>(v & 0x3F);
}

// The inverse of _8Bit_2_6Bit: 0 to 39 become '0' to 'W', and 40 to 63 become '`' to 'w'. For
// example, 40 + 56 = 96, which is '`'.
char AISReader::_6Bit_2_8Bit(char v) {
  const U8 u8 = static_cast<U8>(v) & 0x3Fu;
  return static_cast<char>(u8 < 40 ? u8 + 48 : u8 + 56);
}

// The 128-character cap matches PartialSentence. The second argument is not used.
AISMessage* AISReader::ReadAISBlob(char* payload, int) {
  if (payload == nullptr || payload[0] == '\0') {
    return nullptr;
  }
  const int nId = _8Bit_2_6Bit(payload[0]);
  const size_t nLen = strnlen(payload, 128);
  // The part number of message 24 decides its length: it lies in the
  // seventh character.
  const int nPart = nId == 24 && nLen >= 7 ? ReadPartNumber(payload, 6) : 0;
  const int nNeeded = s_nBitsNeeded(nId, nPart);
  // The check compares whole characters with bits. Type 5 needs 424 bits, so at least 71
  // characters (426 bits); such a payload usually arrives as an assembled multi-fragment message.
  if (nNeeded == 0 || nLen * 6 < static_cast<size_t>(nNeeded)) {
    return nullptr;
  }
  switch (nId) {
    case 1:
    case 2:
    case 3:
      return s_pRead<AISClassAPositionReport>(payload, nId, ReadClassAPositionReport);
    case 5:
      return s_pRead<AISClassAExtendedPositionReport>(payload, nId, ReadClassAExtendedPositionReport);
    case 9:
      return s_pRead<AISAircraftPositionReport>(payload, nId, ReadAircraftPositionReport);
    case 18:
      return s_pRead<AISClassBPositionReport>(payload, nId, ReadClassBPositionReport);
    case 19:
      return s_pRead<AISClassBExtendedPositionReport>(payload, nId, ReadClassBExtendedPositionReport);
    case 24:
      // Type 24 reuses the class B extended report, and only the fields of its part are filled.
      return s_pRead<AISClassBExtendedPositionReport>(payload, nId, ReadClassBStaticDataReport);
    default:
      return nullptr;
  }
}

// The composite readers are called with the character after the message id;
// c below is the index of the message's first character.

void AISReader::ReadClassAPositionReport(char* p, int pos, AISClassAPositionReport& r) {
  // Traced with c = 0: status at 38, ROT 42, SOG 50, accuracy 60, longitude 61, latitude 89, COG
  // 116, heading 128, timestamp 137, regional 143, spare 145, RAIM 148 and communication state 149
  // for 19 bits, ending at bit 168.
  const int c = pos - 1;
  r.RepeatIndicator = ReadRepeatIndicator(p, c + 1);
  r.MMSI = ReadMMSI(p, c + 1);
  r.NavigationStatus = ReadNavigationStatus(p, c + 6);
  r.Rot = ReadRot(p, c + 7);
  r.Sog = ReadSog(p, c + 8);
  r.PositionAccuracy = ReadPositionAccuracy(p, c + 10);
  r.Longitude = ReadLongitude(p, c + 10);
  r.Latitude = ReadLatitude(p, c + 14);
  r.CourseOverGround = ReadCourseOverGround(p, c + 19);
  r.TrueHeading = ReadTrueHeading(p, c + 21);
  r.TimeStamp = ReadTimeStamp(p, c + 22);
  r.RegionalApplication = ReadRegionalApplication(p, c + 23);
  r.Spare = ReadSpare(p, c + 24);
  r.RaimFlag = ReadRaimFlag(p, c + 24);
  r.CommunicationState = ReadCommunicationState(p, c + 24);
}

// Traced: version at 38, IMO 40, call sign 70 (7 characters), name 112 (20), ship type 232,
// dimensions 240, device 270, ETA 274, draught 294, destination 302 (20 characters), DTE 422 and
// spare 423, ending at 424.
void AISReader::ReadClassAExtendedPositionReport(char* p, int pos, AISClassAExtendedPositionReport& r) {
  const int c = pos - 1;
  r.RepeatIndicator = ReadRepeatIndicator(p, c + 1);
  r.MMSI = ReadMMSI(p, c + 1);
  r.VersionIndicator = ReadVersionIndicator(p, c + 6);
  r.ImoNumber = ReadImoNumber(p, c + 6);
  ReadCallSign(p, c + 11, r.CallSign);
  ReadName(p, c + 18, r.Name);
  r.ShipType = ReadShipType(p, c + 38);
  r.DimensionReference = ReadDimensionReference(p, c + 40);
  r.PositionDeviceType = ReadPositionDeviceType(p, c + 45);
  r.Eta = ReadEta(p, c + 45);
  r.MaxDraught = ReadMaxDraught(p, c + 49);
  ReadDestination(p, c + 50, r.Destination);
  r.Dte = ReadDte(p, c + 70);
  r.Spare = s_s32Field(p, c + 70, 3, 1);
}

// Same as class A up to COG at bit 116, except that altitude (12 bits at 38) replaces status and
// ROT. Then timestamp 128, regional 134, DTE 142, spare 143, RAIM 147 and communication state 148
// for 20 bits, ending at 168.
void AISReader::ReadAircraftPositionReport(char* p, int pos, AISAircraftPositionReport& r) {
  const int c = pos - 1;
  r.RepeatIndicator = ReadRepeatIndicator(p, c + 1);
  r.MMSI = ReadMMSI(p, c + 1);
  r.Altitude = ReadAltitude(p, c + 6);
  r.Sog = ReadSog(p, c + 8);
  r.PositionAccuracy = ReadPositionAccuracy(p, c + 10);
  r.Longitude = ReadLongitude(p, c + 10);
  r.Latitude = ReadLatitude(p, c + 14);
  r.CourseOverGround = ReadCourseOverGround(p, c + 19);
  r.TimeStamp = ReadTimeStamp_Msg9(p, c + 21);
  r.RegionalApplication = ReadRegionalApplication_Msg9(p, c + 22);
  r.Dte = ReadDte_Msg9(p, c + 23);
  r.Spare = ReadSpare_Msg9(p, c + 23);
  r.RaimFlag = s_s32Field(p, c + 24, 3, 1);
  r.CommunicationState = s_s32Field(p, c + 24, 4, 20);
}

// After the shared fields: regional at 139, spare 141 for 6 bits, RAIM 147, selector 148 and
// communication state 149, ending at 168.
void AISReader::ReadClassBPositionReport(char* p, int pos, AISClassBPositionReport& r) {
  const int c = pos - 1;
  s_vReadClassBPosition(p, c, r);
  r.RegionalApplication = ReadRegionalApplication_Msg18(p, c + 23);
  r.Spare = ReadSpare_Msg18(p, c + 23);
  r.RaimFlag = ReadRaimFlag_Msg18(p, c + 24);
  r.CommunicationStateSelector = ReadCommunicationStateSelector_Msg18(p, c + 24);
  r.CommunicationState = ReadCommunicationState(p, c + 24);
}

// After the shared fields: regional at 139, name from bit 143 (20 characters to 263), type 263,
// dimensions 271, device 301, RAIM 305, DTE 306 and spare 308 for 4 bits, ending at 312.
void AISReader::ReadClassBExtendedPositionReport(char* p, int pos, AISClassBExtendedPositionReport& r) {
  const int c = pos - 1;
  s_vReadClassBPosition(p, c, r);
  r.RegionalApplication = s_s32Field(p, c + 23, 1, 4);
  ReadName_Msg19(p, c + 23, r.Name);
  r.ShipType = ReadShipType_Msg19(p, c + 43);
  r.DimensionReference = ReadDimensionReference_Msg19(p, c + 45);
  r.PositionDeviceType = ReadPositionDeviceType_Msg19(p, c + 50);
  r.RaimFlag = ReadRaimFlag_Msg19(p, c + 50);
  r.Dte = ReadDte_Msg19(p, c + 51);
  r.Spare = ReadSpare_Msg19(p, c + 51);
}

void AISReader::ReadClassBStaticDataReport(char* p, int pos, AISClassBExtendedPositionReport& r) {
  const int c = pos - 1;
  r.RepeatIndicator = ReadRepeatIndicator(p, c + 1);
  r.MMSI = ReadMMSI(p, c + 1);
  r.PartNumber = ReadPartNumber(p, c + 6);
  // Part 0 carries the name from bit 40 to 160. Part 1 carries type at 40, call sign from 90 and
  // dimensions 132 to 162. Any other part number fills nothing beyond the header.
  if (r.PartNumber == 0) {
    ReadName(p, c + 6, r.Name);
  } else if (r.PartNumber == 1) {
    r.ShipType = ReadShipType(p, c + 6);
    ReadCallSign_Msg24(p, c + 14, r.CallSign);
    r.DimensionReference = ReadDimensionReference(p, c + 22);
  }
}

S32 AISReader::ReadMMSI(char* p, int pos) { return s_s32Field(p, pos, 2, 30); }
S32 AISReader::ReadRot(char* p, int pos) { return s_s32Field(p, pos, 0, 8); }
S32 AISReader::ReadSog(char* p, int pos) { return s_s32Field(p, pos, 2, 10); }
// The start is pos × 6 + 1, so with pos 10 the 28-bit signed longitude begins at bit 61.
S32 AISReader::ReadLongitude(char* p, int pos) { return s_s32Signed(p, pos * 6 + 1, 28); }
// The start is pos × 6 + 5, so with pos 14 the 27-bit signed latitude begins at bit 89.
S32 AISReader::ReadLatitude(char* p, int pos) { return s_s32Signed(p, pos * 6 + 5, 27); }
S32 AISReader::ReadCourseOverGround(char* p, int pos) { return s_s32Field(p, pos, 2, 12); }
S32 AISReader::ReadTrueHeading(char* p, int pos) { return s_s32Field(p, pos, 2, 9); }
S32 AISReader::ReadTimeStamp(char* p, int pos) { return s_s32Field(p, pos, 5, 6); }
S32 AISReader::ReadRegionalApplication(char* p, int pos) { return s_s32Field(p, pos, 5, 2); }
S32 AISReader::ReadCommunicationState(char* p, int pos) { return s_s32Field(p, pos, 5, 19); }
S32 AISReader::ReadImoNumber(char* p, int pos) { return s_s32Field(p, pos, 4, 30); }
S32 AISReader::ReadShipType(char* p, int pos) { return s_s32Field(p, pos, 4, 8); }
S32 AISReader::ReadDimensionReference(char* p, int pos) { return s_s32Field(p, pos, 0, 30); }
S32 AISReader::ReadEta(char* p, int pos) { return s_s32Field(p, pos, 4, 20); }
S32 AISReader::ReadMaxDraught(char* p, int pos) { return s_s32Field(p, pos, 0, 8); }
S32 AISReader::ReadAltitude(char* p, int pos) { return s_s32Field(p, pos, 2, 12); }
S32 AISReader::ReadTimeStamp_Msg9(char* p, int pos) { return s_s32Field(p, pos, 2, 6); }
S32 AISReader::ReadRegionalApplication_Msg9(char* p, int pos) { return s_s32Field(p, pos, 2, 8); }
S32 AISReader::ReadRegionalOrLocalApplications(char* p, int pos) { return s_s32Field(p, pos, 2, 8); }
S32 AISReader::ReadSog_Msg18(char* p, int pos) { return s_s32Field(p, pos, 4, 10); }
// With pos 9 this starts at bit 57; the class B position fields sit 4 bits lower than class A's.
S32 AISReader::ReadLongitude_Msg18(char* p, int pos) { return s_s32Signed(p, pos * 6 + 3, 28); }
S32 AISReader::ReadLatitude_Msg18(char* p, int pos) { return s_s32Signed(p, pos * 6 + 1, 27); }
S32 AISReader::ReadCourseOverGround_Msg18(char* p, int pos) { return s_s32Field(p, pos, 4, 12); }
S32 AISReader::ReadTrueHeading_Msg18(char* p, int pos) { return s_s32Field(p, pos, 4, 9); }
S32 AISReader::ReadTimeStamp_Msg18(char* p, int pos) { return s_s32Field(p, pos, 1, 6); }
S32 AISReader::ReadSpare_Msg18(char* p, int pos) { return s_s32Field(p, pos, 3, 6); }
S32 AISReader::ReadShipType_Msg19(char* p, int pos) { return s_s32Field(p, pos, 5, 8); }
S32 AISReader::ReadDimensionReference_Msg19(char* p, int pos) { return s_s32Field(p, pos, 1, 30); }

S32 AISReader::ReadRepeatIndicator(char* p, int pos) { return s_s32Field(p, pos, 0, 2); }
S32 AISReader::ReadPartNumber(char* p, int pos) { return s_s32Field(p, pos, 2, 2); }
S32 AISReader::ReadNavigationStatus(char* p, int pos) { return s_s32Field(p, pos, 2, 4); }
S32 AISReader::ReadPositionAccuracy(char* p, int pos) { return s_s32Field(p, pos, 0, 1); }
S32 AISReader::ReadSpare(char* p, int pos) { return s_s32Field(p, pos, 1, 3); }
S32 AISReader::ReadRaimFlag(char* p, int pos) { return s_s32Field(p, pos, 4, 1); }
S32 AISReader::ReadVersionIndicator(char* p, int pos) { return s_s32Field(p, pos, 2, 2); }
S32 AISReader::ReadPositionDeviceType(char* p, int pos) { return s_s32Field(p, pos, 0, 4); }
S32 AISReader::ReadDte(char* p, int pos) { return s_s32Field(p, pos, 2, 1); }
S32 AISReader::ReadDte_Msg9(char* p, int pos) { return s_s32Field(p, pos, 4, 1); }
S32 AISReader::ReadSpare_Msg9(char* p, int pos) { return s_s32Field(p, pos, 5, 3); }
S32 AISReader::ReadPositionAccuracy_Msg18(char* p, int pos) { return s_s32Field(p, pos, 2, 1); }
S32 AISReader::ReadRegionalApplication_Msg18(char* p, int pos) { return s_s32Field(p, pos, 1, 2); }
S32 AISReader::ReadRaimFlag_Msg18(char* p, int pos) { return s_s32Field(p, pos, 3, 1); }
S32 AISReader::ReadCommunicationStateSelector_Msg18(char* p, int pos) { return s_s32Field(p, pos, 4, 1); }
S32 AISReader::ReadPositionDeviceType_Msg19(char* p, int pos) { return s_s32Field(p, pos, 1, 4); }
S32 AISReader::ReadRaimFlag_Msg19(char* p, int pos) { return s_s32Field(p, pos, 5, 1); }
S32 AISReader::ReadDte_Msg19(char* p, int pos) { return s_s32Field(p, pos, 0, 1); }
S32 AISReader::ReadSpare_Msg19(char* p, int pos) { return s_s32Field(p, pos, 2, 4); }

// nFirstBits 2 means the string begins two bits before the end of character pos; with pos 18 that
// is 19 × 6 - 2 = 112. The text buffer needs nMax + 1 bytes.
void AISReader::ReadName(char* p, int pos, char* text) { Read6BitString(p, pos, 0, 2, text, 20); }
void AISReader::ReadCallSign(char* p, int pos, char* text) { Read6BitString(p, pos, 0, 2, text, 7); }
void AISReader::ReadName_Msg19(char* p, int pos, char* text) { Read6BitString(p, pos, 0, 1, text, 20); }
void AISReader::ReadCallSign_Msg24(char* p, int pos, char* text) {
  // pos + 1 together with nFirstBits 6 starts at (pos + 1) × 6; with pos 14 that is bit 90.
  Read6BitString(p, pos + 1, 0, 6, text, 7);
}
void AISReader::ReadDestination(char* p, int pos, char* text) { Read6BitString(p, pos, 0, 4, text, 20); }

void AISReader::Read6BitString(char* p, int pos, int shift, int nFirstBits, char* text, int nMax) {
  // Character i starts at bit (pos + 1) x 6 - nFirstBits + 6 i: with
  // nFirstBits 6 every character is one payload character.
  int n = 0;
  for (; n < nMax; ++n) {
    // nBit / 6 and 6 - nBit % 6 are handed to Read6BitChar, which rebuilds the same start bit plus
    // shift.
    const int nBit = (pos + 1) * 6 - nFirstBits + 6 * n;
    const S32 k = Read6BitChar(p, nBit / 6, shift, 6 - nBit % 6);
    // Code 0 ('@' padding) ends the text early; spaces are kept.
    if (k == 0) {
      break;
    }
    // Codes 1 to 31 become 'A' to '_' by adding 64, and codes 32 to 63 are already the characters
    // from space to '?'.
    text[n] = static_cast<char>(k < 32 ? k + 64 : k);
  }
  text[n] = '\0';
}

S32 AISReader::Read6BitChar(char* p, int pos, int shift, int n) {
  // The start bit is pos × 6 + (6 - n) + shift. With n = 6 and shift 0 that is the character pos
  // itself.
  return static_cast<S32>(s_u32Bits(p, pos * 6 + (6 - n) + shift, 6));
}
