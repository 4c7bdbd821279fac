// The AIS payload reader: an armoured VDM payload (6 bits a character, the
// message's first bit the top bit of the first character) becomes a report
// object holding the raw values of the message's bit fields. Types 1, 2, 3,
// 5, 9, 18, 19 and 24 are read; any other type gives none.
//
// Reports are allocated from the message heap (H_MEMORY_pvMalloc), destroyed
// through AISMessage's virtual destructor and then freed with
// H_MEMORY_vFree (AIS_vDestroyReport does both).
#pragma once

#include "kernel/l_types.h"

class AISMessage {
 public:
  AISMessage() = default;
  virtual ~AISMessage() = default;
  S32 MessageId = 0;        // the message type
  S32 RepeatIndicator = 0;  // 2 bits
  S32 PartNumber = 0;       // 2 bits; message 24 only
};

// Messages 1, 2, 3.
class AISClassAPositionReport : public AISMessage {
 public:
  ~AISClassAPositionReport() override = default;
  S32 MMSI = 0;
  S32 Sog = 0;
  S32 Latitude = 0;
  S32 Longitude = 0;
  S32 CourseOverGround = 0;
  S32 TrueHeading = 0;
  S32 CommunicationState = 0;
  S32 NavigationStatus = 0;
  S32 Rot = 0;
  S32 PositionAccuracy = 0;
  S32 TimeStamp = 0;
  S32 RegionalApplication = 0;
  S32 Spare = 0;
  S32 RaimFlag = 0;
};

// Message 5.
class AISClassAExtendedPositionReport : public AISMessage {
 public:
  ~AISClassAExtendedPositionReport() override = default;
  char Name[21] = {};
  char CallSign[8] = {};
  char Destination[21] = {};
  S32 MMSI = 0;
  S32 ImoNumber = 0;
  S32 DimensionReference = 0;
  S32 Eta = 0;
  S32 VersionIndicator = 0;
  S32 ShipType = 0;
  S32 PositionDeviceType = 0;
  S32 MaxDraught = 0;
  S32 Dte = 0;
  S32 Spare = 0;
};

// Message 9.
class AISAircraftPositionReport : public AISMessage {
 public:
  ~AISAircraftPositionReport() override = default;
  S32 PositionAccuracy = 0;
  S32 TimeStamp = 0;
  S32 Dte = 0;
  S32 Spare = 0;
  S32 RaimFlag = 0;
  S32 MMSI = 0;
  S32 Altitude = -1;  // -1 until read
  S32 Sog = 0;
  S32 Longitude = 0;
  S32 Latitude = 0;
  S32 CourseOverGround = 0;
  S32 RegionalApplication = 0;
  S32 CommunicationState = 0;
};

// Message 18.
class AISClassBPositionReport : public AISMessage {
 public:
  ~AISClassBPositionReport() override = default;
  S32 MMSI = 0;
  S32 Sog = 0;
  S32 Longitude = 0;
  S32 Latitude = 0;
  S32 CourseOverGround = 0;
  S32 TrueHeading = 0;
  S32 CommunicationState = 0;
  S32 RegionalOrLocalApplications = 0;
  S32 PositionAccuracy = 0;
  S32 TimeStamp = 0;
  S32 RegionalApplication = 0;
  S32 Spare = 0;
  S32 RaimFlag = 0;
  S32 CommunicationStateSelector = 0;
};

// Messages 19 and 24.
class AISClassBExtendedPositionReport : public AISMessage {
 public:
  ~AISClassBExtendedPositionReport() override = default;
  char Name[21] = {};
  char CallSign[8] = {};
  S32 MMSI = 0;
  S32 Sog = 0;
  S32 Longitude = 0;
  S32 Latitude = 0;
  S32 CourseOverGround = 0;
  S32 TrueHeading = 0;
  S32 DimensionReference = 0;
  S32 RegionalOrLocalApplications = 0;
  S32 PositionAccuracy = 0;
  S32 TimeStamp = 0;
  S32 RegionalApplication = 0;
  S32 ShipType = 0;
  S32 PositionDeviceType = 0;
  S32 RaimFlag = 0;
  S32 Dte = 0;
  S32 Spare = 0;
};

// Destroys a report through its base and gives its memory back to the heap;
// none is ignored.
void AIS_vDestroyReport(AISMessage* pReport);

// The reader has no data: every member works on the payload text. A field
// reader takes the index of the character holding the field's first bit;
// the bit's place inside that character is fixed per reader (the _MsgNN
// variants exist because the same field lies elsewhere in those messages).
class AISReader {
 public:
  // The report of a payload (NUL-terminated armoured text), or none for a
  // type that is not read or a payload too short for its type's fields. The
  // integer is not used.
  static AISMessage* ReadAISBlob(char* payload, int);

  static void ReadClassAPositionReport(char* p, int pos, AISClassAPositionReport& r);
  static void ReadClassAExtendedPositionReport(char* p, int pos, AISClassAExtendedPositionReport& r);
  static void ReadAircraftPositionReport(char* p, int pos, AISAircraftPositionReport& r);
  static void ReadClassBPositionReport(char* p, int pos, AISClassBPositionReport& r);
  static void ReadClassBExtendedPositionReport(char* p, int pos, AISClassBExtendedPositionReport& r);
  static void ReadClassBStaticDataReport(char* p, int pos, AISClassBExtendedPositionReport& r);

  static S32 ReadMMSI(char* p, int pos);
  static S32 ReadRot(char* p, int pos);
  static S32 ReadSog(char* p, int pos);
  static S32 ReadLongitude(char* p, int pos);
  static S32 ReadLatitude(char* p, int pos);
  static S32 ReadCourseOverGround(char* p, int pos);
  static S32 ReadTrueHeading(char* p, int pos);
  static S32 ReadTimeStamp(char* p, int pos);
  static S32 ReadRegionalApplication(char* p, int pos);
  static S32 ReadCommunicationState(char* p, int pos);
  static S32 ReadImoNumber(char* p, int pos);
  static S32 ReadShipType(char* p, int pos);
  static S32 ReadDimensionReference(char* p, int pos);
  static S32 ReadEta(char* p, int pos);
  static S32 ReadMaxDraught(char* p, int pos);
  static S32 ReadAltitude(char* p, int pos);
  static S32 ReadTimeStamp_Msg9(char* p, int pos);
  static S32 ReadRegionalApplication_Msg9(char* p, int pos);
  static S32 ReadRegionalOrLocalApplications(char* p, int pos);
  static S32 ReadSog_Msg18(char* p, int pos);
  static S32 ReadLongitude_Msg18(char* p, int pos);
  static S32 ReadLatitude_Msg18(char* p, int pos);
  static S32 ReadCourseOverGround_Msg18(char* p, int pos);
  static S32 ReadTrueHeading_Msg18(char* p, int pos);
  static S32 ReadTimeStamp_Msg18(char* p, int pos);
  static S32 ReadSpare_Msg18(char* p, int pos);
  static S32 ReadShipType_Msg19(char* p, int pos);
  static S32 ReadDimensionReference_Msg19(char* p, int pos);

  static void ReadName(char* p, int pos, char* text);
  static void ReadCallSign(char* p, int pos, char* text);
  static void ReadName_Msg19(char* p, int pos, char* text);
  static void ReadCallSign_Msg24(char* p, int pos, char* text);
  static void ReadDestination(char* p, int pos, char* text);
  // A text of at most nMax 6-bit characters whose first character takes its
  // last nFirstBits bits from the character at pos; ends at code 0.
  static void Read6BitString(char* p, int pos, int shift, int nFirstBits, char* text, int nMax);
  // One 6-bit character: the last n bits of the character at pos and the
  // first 6 - n bits of the next.
  static S32 Read6BitChar(char* p, int pos, int shift, int n);

  // Single fields the composite readers read in place.
  static S32 ReadRepeatIndicator(char* p, int pos);
  static S32 ReadPartNumber(char* p, int pos);
  static S32 ReadNavigationStatus(char* p, int pos);
  static S32 ReadPositionAccuracy(char* p, int pos);
  static S32 ReadSpare(char* p, int pos);
  static S32 ReadRaimFlag(char* p, int pos);
  static S32 ReadVersionIndicator(char* p, int pos);
  static S32 ReadPositionDeviceType(char* p, int pos);
  static S32 ReadDte(char* p, int pos);
  static S32 ReadDte_Msg9(char* p, int pos);
  static S32 ReadSpare_Msg9(char* p, int pos);
  static S32 ReadPositionAccuracy_Msg18(char* p, int pos);
  static S32 ReadRegionalApplication_Msg18(char* p, int pos);
  static S32 ReadRaimFlag_Msg18(char* p, int pos);
  static S32 ReadCommunicationStateSelector_Msg18(char* p, int pos);
  static S32 ReadPositionDeviceType_Msg19(char* p, int pos);
  static S32 ReadRaimFlag_Msg19(char* p, int pos);
  static S32 ReadDte_Msg19(char* p, int pos);
  static S32 ReadSpare_Msg19(char* p, int pos);

  // Armouring character to 6-bit value (only the low 6 bits are kept: the
  // alphabet is not checked) and back.
  static U8 _8Bit_2_6Bit(char c);
  static char _6Bit_2_8Bit(char v);
};
