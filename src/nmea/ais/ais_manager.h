// The AIS decoder: VDM sentences of the AIS receiver become changes of the
// target pool. A sentence is split into its fields, its fragment header
// checked, the payload of a message of several sentences assembled, read
// into a report (ais_reader.h), converted into a target record and merged
// into the stored target of the same MMSI or inserted as a new one.
//
// Every function that touches a pool expects its caller to hold
// RES_AIS_DATA, except ais_InitStruct. Results are 32-bit codes, AIS_OK
// (0x80000000) for success (ais_types.h).
#pragma once

#include "kernel/l_types.h"
#include "nav/navmath.h"
#include "nmea/ais/ais_reader.h"
#include "nmea/ais/ais_types.h"

namespace ais_manager {

// The sentence formatters the checker knows.
enum enCode_ais { AIS_CODE_NONE = 0, AIS_CODE_ABM = 1, AIS_CODE_BBM = 2, AIS_CODE_VDM = 3, AIS_CODE_VDO = 4 };

struct aisStringEntry {
  enCode_ais code;
  const char* text;
};
extern const aisStringEntry aisString[4];

// The decoded header of one VDM sentence.
struct aisDataVDM {
  UINT FragmentCount;   // sentences of the message, 1-9
  UINT FragmentNumber;  // this sentence's number, 1-9
  UINT SequentialId;    // 0-9, 0 for an empty field
  AISMessage* Message;  // the report read from the payload, or none
  UINT FillBits;        // 0-5
  UINT Result;          // AIS_OK or AIS_ERR_BAD_FIELD
  char Channel;         // 'A', 'B', '1', '2', or 0 for an empty field
};
// The headers of ABM and BBM sentences (nothing is read from them).
struct aisDataABM {
  UINT Result;
};
struct aisDataBBM {
  UINT Result;
};

// A position in 1/10000 minute.
struct DmDecoder {
  double Minutes;  // minutes within the degree
  S32 Degrees;     // whole degrees
  bool Positive;   // the raw value was greater than 0
  void Init(S32 v);
};
// The 20-bit ETA word.
struct ETADecoder {
  S32 Minute, Hour, Day, Month;
  void Init(S32 v);
};
// The 30-bit dimension word.
struct PosDimDecoder {
  S32 Port;
  S32 Starboard;
  U32 Bow : 9;
  U32 Stern : 9;
  void Init(S32 v);
};

class AISManager {
 public:
  char PartialSentence[128];  // payload of the message being assembled, NUL-terminated
  UINT PartialLength;         // payload characters held
  // The header of the assembly's first fragment, which every later fragment
  // must repeat, and the number of the last fragment appended (0: no
  // assembly in progress). Fragments of interleaved messages would
  // otherwise join into one wrong report.
  UINT AssemblyCount;
  UINT AssemblySequentialId;
  char AssemblyChannel;
  UINT AssemblyNumber;

  // Splits and checks one VDM sentence (without its '!'), assembles the
  // payload and reads the report: AIS_OK or AIS_ERR_BAD_FIELD. count and
  // number receive the header's fragment count and number when it is valid.
  UINT ais_DecodeSentence(char* sentence, unsigned int& count, unsigned int& number, aisDataVDM& data);
  UINT ais_DecodeSentence(char* sentence, unsigned int& count, unsigned int& number, aisDataABM& data);
  UINT ais_DecodeSentence(char* sentence, unsigned int& count, unsigned int& number, aisDataBBM& data);
  // The fields after the address field, into eight buffers of 64 characters.
  void ais_MsgBreak(char* sentence, char (*fields)[64]);
  static BOOL ut_NMEAValidNum(char* z);
  static S32 ut_atoi(char* z);
  static BOOL ut_NMEAValidChannel(char* z);
  static S32 ut_strcmp(char* a, char* b);
  static void ais_CopyPartialSentence(char* src, char* dst);

  // Report to record (flags per field); AIS_OK, or AIS_ERR_NOT_AIS for a
  // message id that is not converted.
  UINT DecodeData(AISMessage* report, aisTargetINFO& info);
  UINT DecodeData_Msg123(AISMessage* report, aisTargetINFO& info);
  UINT DecodeData_Msg5(AISMessage* report, aisTargetINFO& info);
  UINT DecodeData_Msg9(AISMessage* report, aisTargetINFO& info);
  UINT DecodeData_Msg18(AISMessage* report, aisTargetINFO& info);
  UINT DecodeData_Msg19(AISMessage* report, aisTargetINFO& info);
  UINT DecodeData_Msg24_A(AISMessage* report, aisTargetINFO& info);
  UINT DecodeData_Msg24_B(AISMessage* report, aisTargetINFO& info);

  // Field setters with the conversions' rules.
  UINT setMMSI_LastMsg(aisTargetINFO& info, S32 mmsi, int messageId);
  void setShipPosition(aisTargetINFO& info, S32 latitude, S32 longitude);
  void setName(aisTargetINFO& info, char* z);
  void setCallSign(aisTargetINFO& info, char* z);
  void setCallSign_Destination(aisTargetINFO& info, char* callSign, char* destination);
  void setType_Dimension(aisTargetINFO& info, enShipType type, S32 dimension);
  void setImo_Eta_Draught(aisTargetINFO& info, S32 imo, S32 eta, int draught);
  void setNavStatus_Rot(aisTargetINFO& info, enNavStatus status, char rot);
  void setSog_PosAccuracy_Cog(aisTargetINFO& info, S32 sog, enPosAccuracy accuracy, S32 cog);
  void setTrueHeading(aisTargetINFO& info, S32 heading);
  void setUTCSec(aisTargetINFO& info, int second);
  void setAltitude(aisTargetINFO& info, int altitude);
  void clearValidityFlag(aisTargetINFO& info);

  // Merges a record into the stored target: only the groups of fields the
  // message type carries. AIS_OK when a flag of those groups ends TRUE, else
  // AIS_ERR_NOTHING_MERGED (also for an unknown message id).
  UINT UpdateData(int messageId, int partNumber, aisTargetINFO newData, aisTargetINFO& target);
  BOOL UpdateData_Msg123(aisTargetINFO newData, aisTargetINFO& target);
  BOOL UpdateData_Msg5(aisTargetINFO newData, aisTargetINFO& target);
  BOOL UpdateData_Msg9(aisTargetINFO newData, aisTargetINFO& target);
  BOOL UpdateData_Msg18(aisTargetINFO newData, aisTargetINFO& target);
  BOOL UpdateData_Msg19(aisTargetINFO newData, aisTargetINFO& target);
  BOOL UpdateData_Msg24_A(aisTargetINFO newData, aisTargetINFO& target);
  BOOL UpdateData_Msg24_B(aisTargetINFO newData, aisTargetINFO& target);
  BOOL updateMMSI_LastMsg(const aisTargetINFO& n, aisTargetINFO& t);
  BOOL updateNavStatus_Rot(const aisTargetINFO& n, aisTargetINFO& t);
  BOOL updateSog_PosAccuracy_Cog(const aisTargetINFO& n, aisTargetINFO& t);
  BOOL updateShipPosition(const aisTargetINFO& n, aisTargetINFO& t);
  BOOL updateTrueHeading(const aisTargetINFO& n, aisTargetINFO& t);
  BOOL updateUTCSec(const aisTargetINFO& n, aisTargetINFO& t);
  BOOL updateName(const aisTargetINFO& n, aisTargetINFO& t);
  BOOL updateCallSign(const aisTargetINFO& n, aisTargetINFO& t);
  BOOL updateCallSign_Destination(const aisTargetINFO& n, aisTargetINFO& t);
  BOOL updateType_Dimension(const aisTargetINFO& n, aisTargetINFO& t);
  BOOL updateImo_Eta_Draught(const aisTargetINFO& n, aisTargetINFO& t);
  BOOL updateAltitude(const aisTargetINFO& n, aisTargetINFO& t);

  // The sentence checker (sentence with its '!', ended by CR LF).
  UINT ais_MsgCheck(char* sentence, enCode_ais& code);
  UINT ais_ApprovedSentence(char* sentence);
  // Index of the first character after the formatter's comma, -1 when the
  // formatter is unknown or no comma comes within 84 characters.
  S32 findStringCode(char* sentence, enCode_ais& code);
  UINT ais_GetEncaplsulatedString(char* sentence, char*& payload);
};

}  // namespace ais_manager

// Decodes one VDM sentence (without its '!') into the pool; receiveTime
// points to "IDTM", the target's receive time. A new MMSI with the pool full
// replaces the target heard least recently. The caller holds RES_AIS_DATA.
UINT ais_DecodeVDM(AISPOOL* pool, unsigned int* count, unsigned int* number, char* sentence,
                   unsigned long* receiveTime);
// Only split: nothing is read from them and the pool stays. AIS_OK.
UINT ais_DecodeABM(AISPOOL* pool, unsigned int* count, unsigned int* number, char* sentence,
                   unsigned long* receiveTime);
UINT ais_DecodeBBM(AISPOOL* pool, unsigned int* count, unsigned int* number, char* sentence);
// Checks a whole sentence (with '!' and CR LF): checksum, formatter and
// payload; a checksum that fails only because the payload carries '?' for
// '<' is accepted after the swap.
UINT ais_MsgCheck(char* sentence, ais_manager::enCode_ais* code);

// --- the pool ---------------------------------------------------------------

// Count 0, every entry in its initial state (alarm texts untouched).
UINT ais_InitStruct(AISPOOL* pool);
// The same initialisation; the arguments after the pool are ignored.
UINT ais_ResetABM(AISPOOL* pool, unsigned int*, unsigned int*, char*);
// Copies a valid target whole; of an invalid one only validTarget FALSE.
UINT ais_CopyTarget(aisTargetINFO* dst, aisTargetINFO* src);
// Inserts a new target in MMSI order with its receive time (the pool has
// room: the decoder makes it).
UINT ais_InsertTarget(AISPOOL* pool, aisTargetINFO* target, unsigned long receiveTime);
// Removes an entry and closes the gap; an index at or beyond the count
// changes nothing.
void ais_RemoveTarget(AISPOOL* pool, UINT index);
// Copies the whole pool.
UINT ais_CopyData(const AISPOOL* src, AISPOOL* dst);

// Closest approach from the relative motion of each target (the own course
// and speed composed with the target's): CPA in nautical miles, TCPA in
// minutes, for every target of the pool. The result code of the last
// navigation function called.
UINT ais_Calculate_CollisionValue(DOUBLE ownCourse, DOUBLE ownSpeed, const tag_position* ownPosition,
                                  AISPOOL* pool);
