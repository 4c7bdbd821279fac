// The anchor protocol's messages: the name tables and the expected parameter
// sets, framing of received bytes, composing through the work file, parsing
// and checking of a received text.
#include "accessories/u_bluetooth_vorrel.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "accessories/u_authentication.h"
#include "accessories/u_json.h"
#include "kernel/h_hostpath.h"

// ---------------------------------------------------------------------------
// Name tables: each value of an enumeration travels on the link as its name.

template <class E>
struct vorrelNameEntry {
  // Tables of these entries are searched linearly, by value in nameOf or by name in valueOf, and
  // the first match wins.
  E eValue;            // the value
  const char* pcName;  // its name on the link
};
// One entry type per enumeration, so that nameOf and valueOf get the enumeration type through the
// template.
typedef vorrelNameEntry<vorrelHeaderMask> vorrelHeaderEntry;
typedef vorrelNameEntry<vorrelParamMask> vorrelParamEntry;
typedef vorrelNameEntry<vorrelMsgType> vorrelMsgEntry;
typedef vorrelNameEntry<vorrelMethod> vorrelMethodEntry;
typedef vorrelNameEntry<vorrelResultCode> vorrelResultCodeEntry;
typedef vorrelNameEntry<vorrelModeType> vorrelModeEntry;
typedef vorrelNameEntry<vorrelTargetType> vorrelTargetEntry;
typedef vorrelNameEntry<vorrelDesignationType> vorrelDesignationEntry;
typedef vorrelNameEntry<vorrelStateType> vorrelStateEntry;
typedef vorrelNameEntry<vorrelLedType> vorrelLedEntry;
typedef vorrelNameEntry<vorrelIntensityType> vorrelIntensityEntry;
typedef vorrelNameEntry<vorrelPowerType> vorrelPowerEntry;
typedef vorrelNameEntry<vorrelPeerType> vorrelPeerEntry;
typedef vorrelNameEntry<vorrelPairingEvent> vorrelPairingEventEntry;

namespace {

// These names are the keys of the top-level JSON object. headerBit maps a received key to its mask
// bit, while composeMembers writes the same literals directly.
constexpr vorrelHeaderEntry s_vorrelHeaderTable[8] = {
    {vorrelHeaderMaskApiVer, "apiver"}, {vorrelHeaderMaskMsgId, "id"},      {vorrelHeaderMaskMsgType, "type"},
    {vorrelHeaderMaskMethod, "method"}, {vorrelHeaderMaskResult, "result"}, {vorrelHeaderMaskInput, "input"},
    {vorrelHeaderMaskOutput, "output"}, {vorrelHeaderMaskNotify, "notify"},
};

// Keys inside the input, output or notify object. paramName and paramField search this table.
// AuthenticationKey travels as "encryptionKey" and AuthenticationData as "data".
constexpr vorrelParamEntry s_vorrelParamTable[26] = {
    {vorrelParamMaskEnable, "enable"},
    {vorrelParamMaskLeftDepth, "leftDepth"},
    {vorrelParamMaskRightDepth, "rightDepth"},
    {vorrelParamMaskAccessoryPower, "accessoryPower"},
    {vorrelParamMaskLeftAccessoryPower, "leftAccessoryPower"},
    {vorrelParamMaskRightAccessoryPower, "rightAccessoryPower"},
    {vorrelParamMaskMode, "mode"},
    {vorrelParamMaskTarget, "target"},
    {vorrelParamMaskDesignation, "designation"},
    {vorrelParamMaskLeftState, "leftState"},
    {vorrelParamMaskRightState, "rightState"},
    {vorrelParamMaskLedType, "ledType"},
    {vorrelParamMaskLedIntensity, "ledIntensity"},
    {vorrelParamMaskPanelIntensity, "panelIntensity"},
    {vorrelParamMaskMacAddress, "macAddress"},
    {vorrelParamMaskPeerType, "peerType"},
    {vorrelParamMaskDeviceName, "deviceName"},
    {vorrelParamMaskVersion, "version"},
    {vorrelParamMaskNumBytes, "numBytes"},
    {vorrelParamMaskConnected, "connected"},
    {vorrelParamMaskBattery, "battery"},
    {vorrelParamMaskSerialNumber, "serialNumber"},
    {vorrelParamMaskPairingEvent, "pairingEvent"},
    {vorrelParamMaskPort, "port"},
    {vorrelParamMaskAuthenticationKey, "encryptionKey"},
    {vorrelParamMaskAuthenticationData, "data"},
};

// The text of the "type" member. The Unknown entry is never accepted on receipt, because valueOf
// skips it.
constexpr vorrelMsgEntry s_vorrelMsgTable[5] = {
    {vorrelMsgUnknown, "vorrelMsgUnknown"}, {vorrelMsgCmd, "vorrelMsgCmd"}, {vorrelMsgRsp, "vorrelMsgRsp"},
    {vorrelMsgNotify, "vorrelMsgNotify"},   {vorrelMsgNak, "vorrelMsgNak"},
};

// The text of the "method" member. Only the Unknown entry carries the prefixed spelling.
constexpr vorrelMethodEntry s_vorrelMethodTable[28] = {
    {vorrelMethodUnknown, "vorrelMethodUnknown"},
    {vorrelMethodSetVorrelMode, "setVorrelMode"},
    {vorrelMethodGetVorrelMode, "getVorrelMode"},
    {vorrelMethodNotifyVorrelMode, "notifyVorrelMode"},
    {vorrelMethodDeployVorrel, "deployVorrel"},
    {vorrelMethodRetractVorrel, "retractVorrel"},
    {vorrelMethodPauseVorrel, "pauseVorrel"},
    {vorrelMethodGetVorrelState, "getVorrelState"},
    {vorrelMethodNotifyVorrelState, "notifyVorrelState"},
    {vorrelMethodGetVorrelDepth, "getVorrelDepth"},
    {vorrelMethodNotifyVorrelDepth, "notifyVorrelDepth"},
    {vorrelMethodSetVorrelLeds, "setVorrelLeds"},
    {vorrelMethodGetVorrelLeds, "getVorrelLeds"},
    {vorrelMethodNotifyVorrelLeds, "notifyVorrelLeds"},
    {vorrelMethodCycleVorrelLeds, "cycleVorrelLeds"},
    {vorrelMethodSetAccessoryPower, "setAccessoryPower"},
    {vorrelMethodGetAccessoryPower, "getAccessoryPower"},
    {vorrelMethodNotifyAccessoryPower, "notifyAccessoryPower"},
    {vorrelMethodPairingEvent, "pairingEvent"},
    {vorrelMethodSetVorrelDesignation, "setVorrelDesignation"},
    {vorrelMethodReverseVorrelDesignation, "reverseVorrelDesignation"},
    {vorrelMethodSetManualMode, "setManualMode"},
    {vorrelMethodForgetDevice, "forgetDevice"},
    {vorrelMethodGetDeviceInfo, "getDeviceInfo"},
    {vorrelMethodStartSwUpdate, "startSwUpdate"},
    {vorrelMethodQueryPort, "queryPort"},
    {vorrelMethodDisconnectPort, "disconnectPort"},
    {vorrelMethodAuthChallenge, "authChallenge"},
};

// Read and written only when the header holds the Result bit.
constexpr vorrelResultCodeEntry s_vorrelResultCodeTable[9] = {
    {vorrelResultUnknown, "vorrelResultUnknown"},
    {vorrelResultSuccess, "vorrelResultSuccess"},
    {vorrelResultNoMoreDevices, "vorrelResultNoMoreDevices"},
    {vorrelResultUpdateComplete, "vorrelResultUpdateComplete"},
    {vorrelResultFailure, "vorrelResultFailure"},
    {vorrelResultInvalidHeader, "vorrelResultInvalidHeader"},
    {vorrelResultInvalidMethod, "vorrelResultInvalidMethod"},
    {vorrelResultInvalidParameter, "vorrelResultInvalidParameter"},
    {vorrelResultTimeout, "vorrelResultTimeout"},
};

// This table and the ones after it are reached only through the NAMES entries of s_aParamFields.
// Each turns an enumeration field into its link name and back.
constexpr vorrelModeEntry s_vorrelModeTable[4] = {
    {vorrelModeUnknown, "vorrelModeUnknown"},
    {vorrelModeStandard, "vorrelModeStandard"},
    {vorrelModeRoughWater, "vorrelModeRoughWater"},
    {vorrelModeSoftBottom, "vorrelModeSoftBottom"},
};

constexpr vorrelTargetEntry s_vorrelTargetTable[4] = {
    {vorrelTargetUnknown, "vorrelTargetUnknown"},
    {vorrelTargetLeft, "vorrelTargetLeft"},
    {vorrelTargetRight, "vorrelTargetRight"},
    {vorrelTargetAll, "vorrelTargetAll"},
};

constexpr vorrelDesignationEntry s_vorrelDesignationTable[4] = {
    {vorrelDesignationUnknown, "vorrelDesignationUnknown"},
    {vorrelDesignationLeft, "vorrelDesignationLeft"},
    {vorrelDesignationRight, "vorrelDesignationRight"},
    {vorrelDesignationPeripheral, "vorrelDesignationPeripheral"},
};

// Shared by the leftState and rightState parameters.
constexpr vorrelStateEntry s_vorrelStateTable[10] = {
    {vorrelStateUnknown, "vorrelStateUnknown"},
    {vorrelStateHome, "vorrelStateHome"},
    {vorrelStateDeploying, "vorrelStateDeploying"},
    {vorrelStatePausedDeploying, "vorrelStatePausedDeploying"},
    {vorrelStateDeployed, "vorrelStateDeployed"},
    {vorrelStateRetracting, "vorrelStateRetracting"},
    {vorrelStatePausedRetracting, "vorrelStatePausedRetracting"},
    {vorrelStateStop, "vorrelStateStop"},
    {vorrelStateManual, "vorrelStateManual"},
    {vorrelStateNotAvailable, "vorrelStateNotAvailable"},
};

constexpr vorrelLedEntry s_vorrelLedTable[5] = {
    {vorrelLedUnknown, "vorrelLedUnknown"}, {vorrelLedOff, "vorrelLedOff"},
    {vorrelLedWork, "vorrelLedWork"},       {vorrelLedAccent, "vorrelLedAccent"},
    {vorrelLedPanel, "vorrelLedPanel"},
};

constexpr vorrelIntensityEntry s_vorrelIntensityTable[5] = {
    {vorrelIntensityUnknown, "vorrelIntensityUnknown"}, {vorrelIntensityOff, "vorrelIntensityOff"},
    {vorrelIntensityLow, "vorrelIntensityLow"},         {vorrelIntensityMedium, "vorrelIntensityMedium"},
    {vorrelIntensityHigh, "vorrelIntensityHigh"},
};

constexpr vorrelPowerEntry s_vorrelPowerTable[3] = {
    {vorrelPowerUnknown, "vorrelPowerUnknown"},
    {vorrelPowerOff, "vorrelPowerOff"},
    {vorrelPowerOn, "vorrelPowerOn"},
};

// Used for the peerType parameter of device-info answers.
constexpr vorrelPeerEntry s_vorrelPeerTable[12] = {
    {vorrelPeerTypeUnknown, "vorrelPeerTypeUnknown"},
    {vorrelPeerTypeClassic, "vorrelPeerTypeClassic"},
    {vorrelPeerTypeTarsel, "vorrelPeerTypeTarsel"},
    {vorrelPeerTypeKavra, "vorrelPeerTypeKavra"},
    {vorrelPeerTypeIphone, "vorrelPeerTypeIphone"},
    {vorrelPeerTypeAndroid, "vorrelPeerTypeAndroid"},
    {vorrelPeerTypeDexel, "vorrelPeerTypeDexel"},
    {vorrelPeerTypeRemote, "vorrelPeerTypeRemote"},
    {vorrelPeerTypeFootswitch, "vorrelPeerTypeFootswitch"},
    {vorrelPeerTypeHandheld, "vorrelPeerTypeHandheld"},
    {vorrelPeerTypeVorrel, "vorrelPeerTypeVorrel"},
    {vorrelPeerTypeFactoryTest, "vorrelPeerTypeFactoryTest"},
};

constexpr vorrelPairingEventEntry s_vorrelPairingEventTable[5] = {
    {vorrelPairingEventUnknown, "vorrelPairingEventUnknown"},
    {vorrelPairingEventEnter, "vorrelPairingEventEnter"},
    {vorrelPairingEventPairedClassic, "vorrelPairingEventPairedClassic"},
    {vorrelPairingEventPairedLowEnergy, "vorrelPairingEventPairedLowEnergy"},
    {vorrelPairingEventTimeout, "vorrelPairingEventTimeout"},
};

// The exact parameter set a received message carries, by method and message
// type (command, response, notification, NAK); vorrelParamMaskError where
// the type is not allowed.
constexpr vorrelParamMask s_vorrelExpectedParamMask[vorrelMethodCount][vorrelMsgCount] = {
    {vorrelParamMaskSetVorrelModeCmd, vorrelParamMaskSetVorrelModeRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskGetVorrelModeCmd, vorrelParamMaskGetVorrelModeRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskNotifyVorrelModeCmd, vorrelParamMaskNotifyVorrelModeRsp,
     vorrelParamMaskNotifyVorrelModeNotify, vorrelParamMaskNak},
    {vorrelParamMaskDeployVorrelCmd, vorrelParamMaskDeployVorrelRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskRetractVorrelCmd, vorrelParamMaskRetractVorrelRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskPauseVorrelCmd, vorrelParamMaskPauseVorrelRsp, vorrelParamMaskError, vorrelParamMaskNak},
    {vorrelParamMaskGetVorrelStateCmd, vorrelParamMaskGetVorrelStateRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskNotifyVorrelStateCmd, vorrelParamMaskNotifyVorrelStateRsp,
     vorrelParamMaskNotifyVorrelStateNotify, vorrelParamMaskNak},
    {vorrelParamMaskGetVorrelDepthCmd, vorrelParamMaskGetVorrelDepthRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskNotifyVorrelDepthCmd, vorrelParamMaskNotifyVorrelDepthRsp,
     vorrelParamMaskNotifyVorrelDepthNotify, vorrelParamMaskNak},
    {vorrelParamMaskSetVorrelLedsCmd, vorrelParamMaskSetVorrelLedsRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskGetVorrelLedsCmd, vorrelParamMaskGetVorrelLedsRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskNotifyVorrelLedsCmd, vorrelParamMaskNotifyVorrelLedsRsp,
     vorrelParamMaskNotifyVorrelLedsNotify, vorrelParamMaskNak},
    {vorrelParamMaskCycleVorrelLedsCmd, vorrelParamMaskCycleVorrelLedsRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskSetAccessoryPowerCmd, vorrelParamMaskSetAccessoryPowerRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskGetAccessoryPowerCmd, vorrelParamMaskGetAccessoryPowerRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskNotifyAccessoryPowerCmd, vorrelParamMaskNotifyAccessoryPowerRsp,
     vorrelParamMaskNotifyAccessoryPowerNotify, vorrelParamMaskNak},
    {vorrelParamMaskPairingEventCmd, vorrelParamMaskPairingEventRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskSetVorrelDesignationCmd, vorrelParamMaskSetVorrelDesignationRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskReverseVorrelDesignationCmd, vorrelParamMaskReverseVorrelDesignationRsp,
     vorrelParamMaskError, vorrelParamMaskNak},
    {vorrelParamMaskSetManualModeCmd, vorrelParamMaskSetManualModeRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskForgetDeviceCmd, vorrelParamMaskForgetDeviceRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskGetDeviceInfoCmd, vorrelParamMaskGetDeviceInfoRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskStartSwUpdateCmd, vorrelParamMaskStartSwUpdateRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskQueryPortCmd, vorrelParamMaskQueryPortRsp, vorrelParamMaskError, vorrelParamMaskNak},
    {vorrelParamMaskDisconnectPortCmd, vorrelParamMaskDisconnectPortRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
    {vorrelParamMaskAuthChallengeCmd, vorrelParamMaskAuthChallengeRsp, vorrelParamMaskError,
     vorrelParamMaskNak},
};

// How each parameter is carried: its JSON kind and its field.
enum ParamKind {
  PARAM_BOOLEAN,  // true or false, a BOOLEAN field
  // Read with JSON_util_get_int and written as JSON_TYPE_INT.
  PARAM_INT,      // an integer, its low 32 bits in an int field
  // Written as JSON_TYPE_INT64. It is read back from a JSON_TYPE_INT item through
  // JSON_util_get_int64.
  PARAM_U64,      // an integer, all 64 bits
  PARAM_TEXT,     // a string into a char field of nSize bytes
  // Written as six two-digit hexadecimal numbers with BD_ADDR5 first, and read back by
  // parseAddress.
  PARAM_ADDRESS,  // six hexadecimal numbers into a BD_ADDR_t
  PARAM_NAME,     // a name of the parameter's table into an enumeration
};

// One row per parameter. fieldOf adds nOffset to the start of a vorrelParams, so a row's kind must
// match the real type of the member it points at.
struct ParamField {
  vorrelParamMask eMask;  // the parameter's bit
  ParamKind eKind;
  size_t nOffset;                      // of the field in vorrelParams
  // Filled by FIELD with the member's whole size. PARAM_TEXT treats it as the limit including the
  // NUL, so a 32-byte field holds at most 31 characters.
  size_t nSize;                        // of a text field
  // Both pointers are filled only for PARAM_NAME rows, and only that kind calls them.
  const char* (*pfName)(S32);          // a name's text, NULL when none
  bool (*pfValue)(const char*, S32*);  // a name's value; false for none and Unknown
};

template <class E, size_t N>
const char* nameOf(const vorrelNameEntry<E> (&table)[N], S32 s32Value) {
  // Returns nullptr for a value outside the table. composeMembers then gives up on the whole
  // message.
  for (const auto& entry : table) {
    if (static_cast<S32>(entry.eValue) == s32Value) {
      return entry.pcName;
    }
  }
  return nullptr;
}

// The value of a name; the table's Unknown name (value -1) is no value.
template <class E, size_t N>
bool valueOf(const vorrelNameEntry<E> (&table)[N], const char* pcName, S32* ps32Value) {
  for (const auto& entry : table) {
    // Skipping -1 means a received Unknown name is refused, even though composeMembers can write
    // it.
    if (static_cast<S32>(entry.eValue) != -1 && strcmp(entry.pcName, pcName) == 0) {
      *ps32Value = static_cast<S32>(entry.eValue);
      return true;
    }
  }
  return false;
}

// Binds one table as a template argument, so a ParamField can hold the lookup as a plain function
// pointer.
template <const auto& TABLE>
const char* tableName(S32 s32Value) {
  return nameOf(TABLE, s32Value);
}

template <const auto& TABLE>
bool tableValue(const char* pcName, S32* ps32Value) {
  return valueOf(TABLE, pcName, ps32Value);
}

// Expands to two initialisers, nOffset and nSize, filling both fields of a row.
#define FIELD(member) offsetof(vorrelParams, member), sizeof(vorrelParams::member)
// Expands to two initialisers, pfName and pfValue, both bound to the same table.
#define NAMES(table) tableName<table>, tableValue<table>

// In the order the composer writes them.
constexpr ParamField s_aParamFields[26] = {
    {vorrelParamMaskEnable, PARAM_BOOLEAN, FIELD(bEnable), nullptr, nullptr},
    {vorrelParamMaskLeftDepth, PARAM_INT, FIELD(nLeftDepth), nullptr, nullptr},
    {vorrelParamMaskRightDepth, PARAM_INT, FIELD(nRightDepth), nullptr, nullptr},
    {vorrelParamMaskAccessoryPower, PARAM_NAME, FIELD(eAccessoryPower), NAMES(s_vorrelPowerTable)},
    {vorrelParamMaskLeftAccessoryPower, PARAM_NAME, FIELD(eLeftAccessoryPower), NAMES(s_vorrelPowerTable)},
    {vorrelParamMaskRightAccessoryPower, PARAM_NAME, FIELD(eRightAccessoryPower), NAMES(s_vorrelPowerTable)},
    {vorrelParamMaskMode, PARAM_NAME, FIELD(eMode), NAMES(s_vorrelModeTable)},
    {vorrelParamMaskTarget, PARAM_NAME, FIELD(eTarget), NAMES(s_vorrelTargetTable)},
    {vorrelParamMaskDesignation, PARAM_NAME, FIELD(eDesignation), NAMES(s_vorrelDesignationTable)},
    {vorrelParamMaskLeftState, PARAM_NAME, FIELD(eLeftState), NAMES(s_vorrelStateTable)},
    {vorrelParamMaskRightState, PARAM_NAME, FIELD(eRightState), NAMES(s_vorrelStateTable)},
    {vorrelParamMaskLedType, PARAM_NAME, FIELD(eLedType), NAMES(s_vorrelLedTable)},
    {vorrelParamMaskLedIntensity, PARAM_NAME, FIELD(eLedIntensity), NAMES(s_vorrelIntensityTable)},
    {vorrelParamMaskPanelIntensity, PARAM_NAME, FIELD(ePanelIntensity), NAMES(s_vorrelIntensityTable)},
    {vorrelParamMaskMacAddress, PARAM_ADDRESS, FIELD(tBdMacAddress), nullptr, nullptr},
    {vorrelParamMaskPeerType, PARAM_NAME, FIELD(ePeerType), NAMES(s_vorrelPeerTable)},
    {vorrelParamMaskDeviceName, PARAM_TEXT, FIELD(cDeviceName), nullptr, nullptr},
    {vorrelParamMaskVersion, PARAM_INT, FIELD(nVersion), nullptr, nullptr},
    {vorrelParamMaskNumBytes, PARAM_INT, FIELD(nNumBytes), nullptr, nullptr},
    {vorrelParamMaskAuthenticationKey, PARAM_INT, FIELD(nKey), nullptr, nullptr},
    {vorrelParamMaskAuthenticationData, PARAM_U64, FIELD(u64AuthData), nullptr, nullptr},
    {vorrelParamMaskConnected, PARAM_BOOLEAN, FIELD(bConnected), nullptr, nullptr},
    {vorrelParamMaskBattery, PARAM_INT, FIELD(nBattery), nullptr, nullptr},
    {vorrelParamMaskSerialNumber, PARAM_TEXT, FIELD(cSerialNumber), nullptr, nullptr},
    {vorrelParamMaskPairingEvent, PARAM_NAME, FIELD(ePairingEvent), NAMES(s_vorrelPairingEventTable)},
    {vorrelParamMaskPort, PARAM_INT, FIELD(nPort), nullptr, nullptr},
};

#undef FIELD
#undef NAMES

// Every compose truncates and rewrites this one file, which is mapped through H_HOSTPATH_sMap. Two
// composes must therefore not overlap.
constexpr const char* WORK_FILE = "/tmp/varnoth/bt_vorrel_JSON_file.txt";
// Written into every composed message, and the only apiver that parseHeader accepts.
constexpr int API_VERSION = 1;
constexpr int MAC_TEXT_SIZE = 18;  // "AA:BB:CC:DD:EE:FF" and its NUL

// One buffer at file level, rewritten for each address item just before it is encoded.
char s_acMacText[MAC_TEXT_SIZE];  // the device address of the item being composed

// ---------------------------------------------------------------------------
// Static functions

const char* paramName(vorrelParamMask eMask) {
  // eMask must be a single bit, as it is in every s_aParamFields row.
  for (const vorrelParamEntry& entry : s_vorrelParamTable) {
    if (entry.eValue == eMask) {
      return entry.pcName;
    }
  }
  return nullptr;
}

const ParamField* paramField(const char* pcName) {
  // Two steps: the key gives the mask bit through the name table, and the bit gives the
  // s_aParamFields row. An unknown key yields nullptr, and parseParam then refuses the message.
  for (const vorrelParamEntry& entry : s_vorrelParamTable) {
    if (strcmp(entry.pcName, pcName) == 0) {
      for (const ParamField& field : s_aParamFields) {
        if (field.eMask == entry.eValue) {
          return &field;
        }
      }
    }
  }
  return nullptr;
}

template <class T>
T* fieldOf(vorrelParams* pParams, const ParamField& field) {
  // Nothing checks T against the member. At every call the row's eKind decides which T is used.
  return reinterpret_cast<T*>(reinterpret_cast<U8*>(pParams) + field.nOffset);
}

// One item of the composer; a failed item is reported and composing goes on.
void encodeItem(JSON_encoder jc, int type, const char* zName, const void* pValue, FILE* fp) {
  const int nResult = JSON_encode(jc, type, zName, const_cast<void*>(pValue), fp);
  // Failures are printed and not returned, so the result of composeMembers reflects only missing
  // names.
  if (nResult != 0) {
    printf("JSON encoded error: %d\r\n", nResult);
  }
}

// Writes the message's members; false when a value has no name to write.
bool composeMembers(vorrelMessage* pMsg, JSON_encoder jc, FILE* fp) {
  // All names are looked up before any member is written. An unnamed type, method or result
  // therefore fails without writing any member.
  const char* zType = nameOf(s_vorrelMsgTable, pMsg->eMsgType);
  const char* zMethod = nameOf(s_vorrelMethodTable, pMsg->eVorrelMethod);
  const bool bResult = (pMsg->eVorrelHeaderMask & vorrelHeaderMaskResult) != 0;
  // Without the Result bit the result is not looked up. The empty text only keeps zResult non-null
  // for the check below.
  const char* zResult = bResult ? nameOf(s_vorrelResultCodeTable, pMsg->eVorrelResult) : "";
  if (zType == nullptr || zMethod == nullptr || zResult == nullptr) {
    return false;
  }
  const S32 s32ApiVer = static_cast<S32>(pMsg->u32ApiVer);
  // Ids run through all 32 bits: one from 2^31 on is written as the
  // unsigned number it is, not as a negative one.
  const U64 u64MsgId = pMsg->u32MsgId;
  encodeItem(jc, JSON_TYPE_INT, "apiver", &s32ApiVer, fp);
  encodeItem(jc, JSON_TYPE_INT64, "id", &u64MsgId, fp);
  encodeItem(jc, JSON_TYPE_STRING, "type", zType, fp);
  encodeItem(jc, JSON_TYPE_STRING, "method", zMethod, fp);
  if (bResult) {
    encodeItem(jc, JSON_TYPE_STRING, "result", zResult, fp);
  }

  // Only the first of input, output and notify present in the header mask is written, tested in
  // that order. A header with none of them ends after the result.
  const S32 s32Header = pMsg->eVorrelHeaderMask;
  const char* zParams = (s32Header & vorrelHeaderMaskInput) != 0    ? "input"
                        : (s32Header & vorrelHeaderMaskOutput) != 0 ? "output"
                        : (s32Header & vorrelHeaderMaskNotify) != 0 ? "notify"
                                                                    : nullptr;
  if (zParams == nullptr) {
    return true;
  }
  vorrelParams* pParams = &pMsg->sVorrelParams;
  const S32 s32Mask = pParams->eVorrelParamMask;
  // An empty parameter set goes out as a null member, which parseHeader accepts in place of an
  // object.
  if (s32Mask == 0) {
    encodeItem(jc, JSON_TYPE_NULL, zParams, nullptr, fp);
    return true;
  }
  encodeItem(jc, JSON_TYPE_OBJECT, zParams, nullptr, fp);
  // Walks the rows rather than the mask, so parameters appear in row order and a bit without a row
  // is never written.
  for (const ParamField& field : s_aParamFields) {
    if ((s32Mask & field.eMask) == 0) {
      continue;
    }
    const char* zName = paramName(field.eMask);
    switch (field.eKind) {
      case PARAM_BOOLEAN:
        // A boolean is carried by the item type itself, so no value pointer is passed.
        encodeItem(jc, *fieldOf<BOOLEAN>(pParams, field) ? JSON_TYPE_BOOLEAN_TRUE : JSON_TYPE_BOOLEAN_FALSE,
                   zName, nullptr, fp);
        break;
      case PARAM_INT:
        encodeItem(jc, JSON_TYPE_INT, zName, fieldOf<int>(pParams, field), fp);
        break;
      case PARAM_U64:
        encodeItem(jc, JSON_TYPE_INT64, zName, fieldOf<U64>(pParams, field), fp);
        break;
      case PARAM_TEXT: {
        // A field filled to its last byte still ends within it.
        char acText[64];
        // The precision stops at nSize-1 bytes, so the text ends within the field even without a
        // NUL.
        snprintf(acText, sizeof acText, "%.*s", static_cast<int>(field.nSize - 1),
                 fieldOf<char>(pParams, field));
        encodeItem(jc, JSON_TYPE_STRING, zName, acText, fp);
        break;
      }
      case PARAM_ADDRESS: {
        const BD_ADDR_t* pAddr = fieldOf<BD_ADDR_t>(pParams, field);
        // Six bytes of two hexadecimal digits with five colons fill 17 characters, and the NUL
        // makes 18.
        snprintf(s_acMacText, sizeof s_acMacText, "%02X:%02X:%02X:%02X:%02X:%02X", pAddr->BD_ADDR5,
                 pAddr->BD_ADDR4, pAddr->BD_ADDR3, pAddr->BD_ADDR2, pAddr->BD_ADDR1, pAddr->BD_ADDR0);
        encodeItem(jc, JSON_TYPE_STRING, zName, s_acMacText, fp);
        break;
      }
      case PARAM_NAME: {
        const char* zValue = field.pfName(*fieldOf<S32>(pParams, field));
        if (zValue == nullptr) {
          // An enumeration value missing from its table aborts the compose in the middle of the
          // object. The caller then returns -1.
          return false;
        }
        encodeItem(jc, JSON_TYPE_STRING, zName, zValue, fp);
        break;
      }
    }
  }
  // Closes the parameter object opened above. JSON_encoder_done closes the outer object.
  encodeItem(jc, JSON_TYPE_OBJECT_END, nullptr, nullptr, fp);
  return true;
}

// Six hexadecimal numbers, BD_ADDR5 first, each of the first five followed by
// one separator character of any kind.
bool parseAddress(const char* zText, BD_ADDR_t* pAddr) {
  U8 au8[6] = {};
  const char* p = zText;
  for (int i = 0; i < 6; i++) {
    char* pEnd = nullptr;
    // strtol skips leading white space and accepts a sign. The cast keeps the low 8 bits, so "1FF"
    // is stored as 0xFF.
    const long l = strtol(p, &pEnd, 16);
    // For "1:2:3:4:5" the fifth number ends at the NUL while i is 4, so parsing fails and the
    // address is zeroed.
    if (pEnd == p || (i < 5 && *pEnd == '\0')) {
      memset(pAddr, 0, sizeof *pAddr);
      return false;
    }
    au8[i] = static_cast<U8>(l);
    // Steps over exactly one character, whatever it is. After the sixth number any text may
    // follow.
    p = pEnd + 1;
  }
  // The first number on the link is BD_ADDR5, the same order composeMembers writes.
  pAddr->BD_ADDR5 = au8[0];
  pAddr->BD_ADDR4 = au8[1];
  pAddr->BD_ADDR3 = au8[2];
  pAddr->BD_ADDR2 = au8[3];
  pAddr->BD_ADDR1 = au8[4];
  pAddr->BD_ADDR0 = au8[5];
  return true;
}

// A member whose value is an object (not an array, which hangs below it).
bool isObjectValue(JSON_decoder jo) {
  if (JSON_util_get_type(jo) != JSON_TYPE_OBJECT) {
    return false;
  }
  // An object without children counts as an object value.
  JSON_decoder first = JSON_util_get_child(jo, 0);
  return first == nullptr || JSON_util_get_type(first) != JSON_TYPE_ARRAY;
}

bool isBoolean(JSON_decoder jo) {
  const JSON_type_t type = JSON_util_get_type(jo);
  return type == JSON_TYPE_BOOLEAN_TRUE || type == JSON_TYPE_BOOLEAN_FALSE;
}

bool parseParam(JSON_decoder jo, vorrelParams* pParams) {
  // The key picks the row. The value's JSON type must then match the row's kind, or the whole
  // message is refused instead of keeping the default.
  const ParamField* pField = paramField(JSON_util_get_key(jo));
  if (pField == nullptr) {
    return false;
  }
  const JSON_type_t type = JSON_util_get_type(jo);
  switch (pField->eKind) {
    case PARAM_BOOLEAN:
      if (!isBoolean(jo)) {
        return false;
      }
      *fieldOf<BOOLEAN>(pParams, *pField) = type == JSON_TYPE_BOOLEAN_TRUE ? TRUE : FALSE;
      break;
    case PARAM_INT:
      if (type != JSON_TYPE_INT) {
        return false;
      }
      *fieldOf<int>(pParams, *pField) = JSON_util_get_int(jo);
      break;
    case PARAM_U64:
      // A 64-bit value is read back from a JSON_TYPE_INT item through JSON_util_get_int64.
      if (type != JSON_TYPE_INT) {
        return false;
      }
      *fieldOf<U64>(pParams, *pField) = JSON_util_get_int64(jo);
      break;
    case PARAM_TEXT: {
      // A text longer than its field is refused, not cut or overrun.
      const char* zText = JSON_util_get_string(jo);
      if (zText == nullptr || strlen(zText) >= pField->nSize) {
        return false;
      }
      // Copies the NUL as well. The length check above leaves room for it.
      memcpy(fieldOf<char>(pParams, *pField), zText, strlen(zText) + 1);
      break;
    }
    case PARAM_ADDRESS: {
      const char* zText = JSON_util_get_string(jo);
      // parseAddress zeroes the field when it fails, and the message is refused in any case.
      if (zText == nullptr || !parseAddress(zText, fieldOf<BD_ADDR_t>(pParams, *pField))) {
        return false;
      }
      break;
    }
    case PARAM_NAME: {
      const char* zText = JSON_util_get_string(jo);
      // valueOf refuses each table's Unknown name, so a received parameter can never be set to
      // Unknown.
      if (zText == nullptr || !pField->pfValue(zText, fieldOf<S32>(pParams, *pField))) {
        return false;
      }
      break;
    }
  }
  // The bit is set only after the value is stored. A repeated key overwrites the value and leaves
  // the mask as it was.
  pParams->eVorrelParamMask = static_cast<vorrelParamMask>(pParams->eVorrelParamMask | pField->eMask);
  return true;
}

void defaultParams(vorrelParams* pParams) {
  memset(pParams, 0, sizeof *pParams);
  // memset gives 0 to numbers, texts and the address. The Unknown value of these enumerations is
  // -1 in their tables, not 0, so each is set afterwards.
  for (vorrelPowerType* p :
       {&pParams->eAccessoryPower, &pParams->eLeftAccessoryPower, &pParams->eRightAccessoryPower}) {
    *p = vorrelPowerUnknown;
  }
  pParams->eMode = vorrelModeUnknown;
  pParams->eTarget = vorrelTargetUnknown;
  pParams->eDesignation = vorrelDesignationUnknown;
  pParams->eLeftState = vorrelStateUnknown;
  pParams->eRightState = vorrelStateUnknown;
  pParams->eLedType = vorrelLedUnknown;
  pParams->eLedIntensity = vorrelIntensityUnknown;
  pParams->ePanelIntensity = vorrelIntensityUnknown;
  pParams->ePeerType = vorrelPeerTypeUnknown;
  pParams->ePairingEvent = vorrelPairingEventUnknown;
}

// The header member of a name, 0 when there is none.
S32 headerBit(const char* pcName) {
  // 0 is no header bit, so an unknown key reaches the default case of parseHeader and refuses the
  // message.
  for (const vorrelHeaderEntry& entry : s_vorrelHeaderTable) {
    if (strcmp(entry.pcName, pcName) == 0) {
      return entry.eValue;
    }
  }
  return 0;
}

// Reads the header members; the parameter object through *pParamObject.
bool parseHeader(JSON_decoder root, vorrelMessage* pMsg, JSON_decoder* pParamObject) {
  S32 s32Header = 0;
  // Every member of the root must be a header member. The order is free, and a repeated member is
  // read again with its bit ORed once more.
  for (int i = 0; i < JSON_util_get_child_count(root); i++) {
    JSON_decoder jo = JSON_util_get_child(root, i);
    const S32 s32Bit = headerBit(JSON_util_get_key(jo));
    const JSON_type_t type = JSON_util_get_type(jo);
    // Fetched for every member, but only the string members use it.
    const char* zText = JSON_util_get_string(jo);
    S32 s32Value = 0;
    switch (s32Bit) {
      case vorrelHeaderMaskApiVer:
        // Compared as 64 bits, so a large number that happens to have 1 in its low bits is still
        // refused.
        if (type != JSON_TYPE_INT || JSON_util_get_int64(jo) != API_VERSION) {
          return false;
        }
        pMsg->u32ApiVer = API_VERSION;
        break;
      case vorrelHeaderMaskMsgId:
        if (type != JSON_TYPE_INT) {
          return false;
        }
        // Read as an int and stored as its 32 bits.
        pMsg->u32MsgId = static_cast<U32>(JSON_util_get_int(jo));
        break;
      case vorrelHeaderMaskMsgType:
        if (zText == nullptr || !valueOf(s_vorrelMsgTable, zText, &s32Value)) {
          return false;
        }
        pMsg->eMsgType = static_cast<vorrelMsgType>(s32Value);
        break;
      case vorrelHeaderMaskMethod:
        if (zText == nullptr || !valueOf(s_vorrelMethodTable, zText, &s32Value)) {
          return false;
        }
        pMsg->eVorrelMethod = static_cast<vorrelMethod>(s32Value);
        break;
      case vorrelHeaderMaskResult:
        if (zText == nullptr || !valueOf(s_vorrelResultCodeTable, zText, &s32Value)) {
          return false;
        }
        pMsg->eVorrelResult = static_cast<vorrelResultCode>(s32Value);
        break;
      case vorrelHeaderMaskInput:
      case vorrelHeaderMaskOutput:
      case vorrelHeaderMaskNotify:
        // A later input, output or notify object replaces an earlier one in *pParamObject. Its
        // header bit is the only trace of which key carried it.
        if (isObjectValue(jo)) {
          *pParamObject = jo;
        } else if (type != JSON_TYPE_NULL) {
          return false;
        }
        break;
      default:
        return false;
    }
    s32Header |= s32Bit;
  }
  pMsg->eVorrelHeaderMask = static_cast<vorrelHeaderMask>(s32Header);
  return true;
}

S32 headerSetOf(vorrelMsgType eType) {
  switch (eType) {
    case vorrelMsgCmd:
      return vorrelHeaderMaskCmd;
    case vorrelMsgRsp:
      return vorrelHeaderMaskRsp;
    case vorrelMsgNotify:
      return vorrelHeaderMaskNotification;
    case vorrelMsgNak:
      return vorrelHeaderMaskNak;
    default:
      // Any other type, Unknown included, yields -1. parseTree compares this against the header
      // mask it has read.
      return -1;
  }
}

int parseTree(JSON_decoder root, vorrelMessage* pMsg) {
  // A root that is not an object, or has three members or fewer, is refused before any member is
  // read.
  if (JSON_util_get_type(root) != JSON_TYPE_OBJECT || JSON_util_get_child_count(root) <= 3) {
    return -1;
  }
  // Set before parsing so that a refused message still holds defined values. A header failure
  // leaves the result at InvalidHeader.
  pMsg->eMsgType = vorrelMsgUnknown;
  pMsg->eVorrelMethod = vorrelMethodUnknown;
  pMsg->eVorrelResult = vorrelResultInvalidHeader;
  JSON_decoder paramObject = nullptr;
  // The header must hold exactly the members its type needs, none missing and none extra. A
  // message that never named its type fails this comparison.
  if (!parseHeader(root, pMsg, &paramObject) || pMsg->eVorrelHeaderMask != headerSetOf(pMsg->eMsgType)) {
    return -1;
  }
  // A null or absent parameter member skips the expected-set check below.
  if (paramObject == nullptr) {
    return 0;
  }
  vorrelParams* pParams = &pMsg->sVorrelParams;
  defaultParams(pParams);
  for (int i = 0; i < JSON_util_get_child_count(paramObject); i++) {
    if (!parseParam(JSON_util_get_child(paramObject, i), pParams)) {
      return -1;
    }
  }
  // The received bits must equal the table's set exactly: one bit missing or extra fails, as does
  // a type the table marks vorrelParamMaskError.
  const S32 s32Expected = s_vorrelExpectedParamMask[pMsg->eVorrelMethod][pMsg->eMsgType];
  return s32Expected != vorrelParamMaskError && s32Expected == pParams->eVorrelParamMask ? 0 : -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Public functions

BOOLEAN U_BLUETOOTH_VORREL_bCompleteVorrelMessage(const U8* pu8Data, int nDataSize, int* pnStartIndex,
                                                  int* pnMessageSize) {
  *pnStartIndex = 0;
  *pnMessageSize = 0;
  // Both outputs are zeroed first. After a FALSE result the start index is nonzero only when a '{'
  // was found past the first byte, and the size stays 0.
  if (pu8Data == nullptr || nDataSize <= 0) {
    return FALSE;
  }
  const std::span<const U8> data(pu8Data, static_cast<size_t>(nDataSize));
  // Bytes before the first '{' are skipped, and *pnStartIndex tells the caller how many there
  // were.
  int nStart = -1;
  for (int i = 0; i < nDataSize; i++) {
    if (data[static_cast<size_t>(i)] == '{') {
      nStart = i;
      break;
    }
  }
  if (nStart < 0) {
    return FALSE;
  }
  *pnStartIndex = nStart;
  // A brace inside a string (a device name may hold one) is text, not
  // structure.
  int nDepth = 0;
  // For the bytes xx{"n":"}"} the start is 2. The '}' inside the quotes leaves the depth at 1, and
  // the last brace closes it, giving a size of 9.
  bool bInString = false;
  bool bEscaped = false;
  for (int i = nStart; i < nDataSize; i++) {
    const U8 u8 = data[static_cast<size_t>(i)];
    if (bInString) {
      // The character after a backslash is taken as it is, so \" does not end the string.
      if (bEscaped) {
        bEscaped = false;
      } else if (u8 == '\\') {
        bEscaped = true;
      } else if (u8 == '"') {
        bInString = false;
      }
    } else if (u8 == '"') {
      bInString = true;
    } else if (u8 == '{') {
      nDepth += 1;
    } else if (u8 == '}') {
      nDepth -= 1;
      if (nDepth == 0) {
        *pnMessageSize = i - nStart + 1;
        return TRUE;
      }
    }
  }
  // FALSE with a size of 0 after a '{' was found means the outermost object has not yet closed
  // within the data.
  return FALSE;
}

int U_BLUETOOTH_VORREL_nParseVorrelMessage(vorrelAddress* pSrcAddress, const U8* pu8Data, int nDataSize,
                                           vorrelMessage* pVorrelMsg) {
  // Zeroed before any check, so the caller gets a defined message even when -1 is returned.
  memset(pVorrelMsg, 0, sizeof *pVorrelMsg);
  if (pSrcAddress != nullptr) {
    pVorrelMsg->sVorrelAddress = *pSrcAddress;
  }
  // Every message parsed here is marked as coming from a vorrel peer, whatever its source.
  pVorrelMsg->eVorrelPeerType = vorrelPeerTypeVorrel;
  if (pu8Data == nullptr) {
    return -1;
  }
  // The decoder gets only the data pointer, cast to text. The tree is released below whatever
  // parseTree returns.
  JSON_decoder root = new_JSON_decoder(const_cast<char*>(reinterpret_cast<const char*>(pu8Data)));
  if (root == nullptr) {
    return -1;
  }
  const int nResult = parseTree(root, pVorrelMsg);
  JSON_decoder_done(root);
  return nResult;
}

int U_BLUETOOTH_VORREL_nComposeVorrelMessage(vorrelMessage* pVorrelMsg, U8* pu8Buffer, int nBufferSize) {
  if (pVorrelMsg == nullptr || pu8Buffer == nullptr) {
    return -1;
  }
  const std::string sPath = H_HOSTPATH_sMap(WORK_FILE);
  FILE* fp = fopen(sPath.c_str(), "w+");
  if (fp == nullptr) {
    return -1;
  }
  // composeMembers writes into the outer object that the encoder opens. JSON_encoder_done runs
  // even when composing stopped, so the file is finished before it is closed.
  JSON_encoder jc = new_JSON_encoder(fp, JSON_TYPE_OBJECT);
  const bool bNamed = jc != nullptr && composeMembers(pVorrelMsg, jc, fp);
  JSON_encoder_done(jc, fp, JSON_TYPE_OBJECT);
  // A failed close counts as a failure, because buffered text may not have reached the file.
  const bool bWritten = fclose(fp) == 0;
  if (!bNamed || !bWritten) {
    return -1;
  }

  // Reopened in binary mode so that the size from ftell is exactly the number of bytes fread
  // returns.
  fp = fopen(sPath.c_str(), "rb");
  if (fp == nullptr) {
    return -1;
  }
  long lLength = -1;
  if (fseek(fp, 0, SEEK_END) == 0) {
    lLength = ftell(fp);
  }
  // The text must fit the caller's buffer whole: nothing is written past it.
  int nResult = -1;
  // A 120-byte text with nBufferSize 100 returns -1, and fread is never called. No NUL is
  // appended: the caller uses the returned length.
  if (lLength >= 0 && lLength <= nBufferSize && fseek(fp, 0, SEEK_SET) == 0 &&
      fread(pu8Buffer, 1, static_cast<size_t>(lLength), fp) == static_cast<size_t>(lLength)) {
    nResult = static_cast<int>(lLength);
    printf("Wrote the file size: %d\n", nResult);
  }
  fclose(fp);
  return nResult;
}

// ---------------------------------------------------------------------------
// Requests, the registry of waiting callers and the handlers of received
// messages.

namespace {

// What a request of each method waits for.
struct RequestKind {
  // Passed to the callback registry and compared again when an answer looks up its entry.
  vorrelCallbackType eCallbackType;  // the answer's callback type
  // FALSE keeps the entry after an answer, and nLookupCallback then restarts or stops its timer by
  // callback type.
  BOOLEAN bOneTime;                  // released by the first answer
};

// Indexed by vorrelMethod value, so the rows must stay in the enumeration's order, as their
// comments name them. sendRequest and callbackTypeOf read it.
constexpr RequestKind s_aRequestKinds[vorrelMethodCount] = {
    {vorrelCallbackTypeResult, TRUE},           // setVorrelMode
    {vorrelCallbackTypeMode, TRUE},             // getVorrelMode
    {vorrelCallbackTypeMode, FALSE},            // notifyVorrelMode
    {vorrelCallbackTypeResult, TRUE},           // deployVorrel
    {vorrelCallbackTypeResult, TRUE},           // retractVorrel
    {vorrelCallbackTypeResult, TRUE},           // pauseVorrel
    {vorrelCallbackTypeState, TRUE},            // getVorrelState
    {vorrelCallbackTypeState, FALSE},           // notifyVorrelState
    {vorrelCallbackTypeDepth, TRUE},            // getVorrelDepth
    {vorrelCallbackTypeDepth, FALSE},           // notifyVorrelDepth
    {vorrelCallbackTypeResult, TRUE},           // setVorrelLeds
    {vorrelCallbackTypeLeds, TRUE},             // getVorrelLeds
    {vorrelCallbackTypeLeds, FALSE},            // notifyVorrelLeds
    {vorrelCallbackTypeResult, TRUE},           // cycleVorrelLeds
    {vorrelCallbackTypeResult, TRUE},           // setAccessoryPower
    {vorrelCallbackTypeAccessoryPower, TRUE},   // getAccessoryPower
    {vorrelCallbackTypeAccessoryPower, FALSE},  // notifyAccessoryPower
    {vorrelCallbackTypeResult, TRUE},           // pairingEvent
    {vorrelCallbackTypeResult, TRUE},           // setVorrelDesignation
    {vorrelCallbackTypeResult, TRUE},           // reverseVorrelDesignation
    {vorrelCallbackTypeResult, TRUE},           // setManualMode
    {vorrelCallbackTypeResult, TRUE},           // forgetDevice
    {vorrelCallbackTypeDeviceInfo, FALSE},      // getDeviceInfo
    {vorrelCallbackTypeSwUpdate, FALSE},        // startSwUpdate
    {vorrelCallbackTypeDeviceInfo, TRUE},       // queryPort
    {vorrelCallbackTypeDeviceInfo, TRUE},       // disconnectPort
    {vorrelCallbackTypeAuthentication, FALSE},  // authChallenge
};

// A table entry holding this address and channel counts as free.
const vorrelAddress s_sZeroAddress = {};

// The registry of waiting requests. A slot is free while its address is zero, and nAddCallback
// takes slots first free, then finished.
vorrelCallbackEntry s_vorrelCallbackTable[VORREL_CALLBACK_ENTRIES];
// The id of the first command. Each new command takes the next id.
U32 s_u32NextMsgId = 1001;
// The hook that every outgoing command and response goes through. Without it, sending returns -1.
vorrelControlMsgCallback s_pfVorrelControlMsgCallback = nullptr;
void* s_pvVorrelControlMsgParam = nullptr;

// What the unit reports before U_BLUETOOTH_VORREL_nSetDeviceInfo is called, and the base that call
// starts from.
constexpr vorrelDeviceInfo DEVICE_INFO_AT_START = {
    {}, vorrelPeerTypeTarsel, "", "", 0, 0, TRUE, vorrelDesignationPeripheral,
};
vorrelDeviceInfo s_DeviceInfo = DEVICE_INFO_AT_START;

bool sameAddress(const vorrelAddress& a, const vorrelAddress& b) {
  // Compares the address bytes and the channel, so two links to one device are told apart.
  return memcmp(&a.addr, &b.addr, sizeof a.addr) == 0 && a.nChannel == b.nChannel;
}

bool isFree(const vorrelCallbackEntry& entry) { return sameAddress(entry.sVorrelAddress, s_sZeroAddress); }

// Zeroing also zeroes the address, which is what isFree checks.
void freeEntry(vorrelCallbackEntry& entry) { memset(&entry, 0, sizeof entry); }

vorrelCallbackType callbackTypeOf(vorrelMethod eMethod) {
  // A method outside the table yields Unknown, so the row read stays in bounds.
  if (eMethod < 0 || eMethod >= vorrelMethodCount) {
    return vorrelCallbackTypeUnknown;
  }
  return s_aRequestKinds[eMethod].eCallbackType;
}

// The values a time-out reports: every value unknown or zero, no address.
vorrelParams timeoutParams() {
  // Unknown enumerations, zero numbers and empty texts. A state request that times out, for
  // example, reports both states as Unknown.
  vorrelParams params;
  defaultParams(&params);
  return params;
}

// Calls a callback of the type with the answer's values; pMac stands for the
// device address (NULL on a time-out).
int invoke(vorrelCallbackType eType, void* pfCallback, vorrelAddress* pAddress, U32 u32MsgId,
           vorrelMsgType eMsgType, vorrelMethod eMethod, vorrelResultCode eResult, vorrelParams* pParams,
           BD_ADDR_t* pMac, void* pParam) {
  // pfCallback was stored as void*, and eType selects the signature it is called through. It must
  // be the type the callback was registered with. Any other type returns -1 without a call.
  switch (eType) {
    case vorrelCallbackTypeResult:
      return reinterpret_cast<vorrelResultCallback>(pfCallback)(pAddress, u32MsgId, eMsgType, eMethod,
                                                                eResult, pParam);
    case vorrelCallbackTypeMode:
      return reinterpret_cast<vorrelModeCallback>(pfCallback)(pAddress, u32MsgId, eMsgType, eMethod, eResult,
                                                              pParams->eMode, pParam);
    case vorrelCallbackTypeState:
      return reinterpret_cast<vorrelStateCallback>(pfCallback)(
          pAddress, u32MsgId, eMsgType, eMethod, eResult, pParams->eLeftState, pParams->eRightState, pParam);
    case vorrelCallbackTypeDepth:
      return reinterpret_cast<vorrelDepthCallback>(pfCallback)(
          pAddress, u32MsgId, eMsgType, eMethod, eResult, pParams->nLeftDepth, pParams->nRightDepth, pParam);
    case vorrelCallbackTypeLeds:
      return reinterpret_cast<vorrelLedsCallback>(pfCallback)(pAddress, u32MsgId, eMsgType, eMethod, eResult,
                                                              pParams->eLedType, pParams->eLedIntensity,
                                                              pParams->ePanelIntensity, pParam);
    case vorrelCallbackTypeAccessoryPower:
      return reinterpret_cast<vorrelAccessoryPowerCallback>(pfCallback)(
          pAddress, u32MsgId, eMsgType, eMethod, eResult, pParams->eLeftAccessoryPower,
          pParams->eRightAccessoryPower, pParam);
    case vorrelCallbackTypeDeviceInfo:
      // pMac is null on a time-out, so device-info callbacks must allow a missing address.
      return reinterpret_cast<vorrelDeviceInfoCallback>(pfCallback)(
          pAddress, u32MsgId, eMsgType, eMethod, eResult, pMac, pParams->ePeerType, pParams->cDeviceName,
          pParams->cSerialNumber, pParams->nVersion, pParams->nBattery, pParams->bConnected,
          pParams->eDesignation, pParam);
    case vorrelCallbackTypeSwUpdate:
      return reinterpret_cast<vorrelSwUpdateCallback>(pfCallback)(pAddress, u32MsgId, eMsgType, eMethod,
                                                                  eResult, pParams->nNumBytes, pParam);
    case vorrelCallbackTypeAuthentication:
      return reinterpret_cast<vorrelAuthenticationCallback>(pfCallback)(
          pAddress, u32MsgId, eMsgType, eMethod, eResult, pParams->u64AuthData, pParam);
    default:
      return -1;
  }
}

// A command to the peer with the next id, registered and handed to the hook.
vorrelMessage newCommand(vorrelAddress* pDestAddress, vorrelMethod eMethod, void* pfCallback, void* pParam) {
  vorrelMessage msg;
  // Zeroing first leaves every parameter the request does not set at 0, with its bit clear.
  memset(&msg, 0, sizeof msg);
  // A null destination keeps the zero address, the same value that isFree treats as a free slot.
  if (pDestAddress != nullptr) {
    msg.sVorrelAddress = *pDestAddress;
  }
  msg.eVorrelPeerType = vorrelPeerTypeVorrel;
  msg.eVorrelHeaderMask = vorrelHeaderMaskCmd;
  msg.u32ApiVer = API_VERSION;
  // Taken even when sending fails later, so no id is given twice before the counter wraps.
  msg.u32MsgId = s_u32NextMsgId++;  // wraps at 2^32
  msg.eMsgType = vorrelMsgCmd;
  msg.eVorrelMethod = eMethod;
  msg.sVorrelParams.eVorrelParamMask = vorrelParamMaskNone;
  msg.pfCallback = pfCallback;
  msg.pParam = pParam;
  return msg;
}

void addParam(vorrelMessage& msg, vorrelParamMask eMask) {
  // ORs in one bit. The request then stores the value in the matching field itself.
  msg.sVorrelParams.eVorrelParamMask =
      static_cast<vorrelParamMask>(msg.sVorrelParams.eVorrelParamMask | eMask);
}

int toHook(vorrelMessage* pMsg) {
  if (s_pfVorrelControlMsgCallback == nullptr) {
    return -1;
  }
  // Returns the hook's own result, which the request functions pass on to their callers.
  return s_pfVorrelControlMsgCallback(pMsg, s_pvVorrelControlMsgParam);
}

// Registers the command's callback (a full table does not stop it) and sends it.
int sendRequest(vorrelMessage& msg) {
  // The entry is registered before the hook sends the command, so an answer handled during the
  // hook call already finds it. If the table is full, the answer later finds no entry and returns
  // -1.
  const RequestKind& kind = s_aRequestKinds[msg.eVorrelMethod];
  U_BLUETOOTH_VORREL_nAddCallback(&msg.sVorrelAddress, msg.u32MsgId, msg.eVorrelMethod, kind.eCallbackType,
                                  msg.pfCallback, msg.pParam, kind.bOneTime);
  return toHook(&msg);
}

// The unit's response to a command of the peer.
vorrelMessage newResponse(const vorrelMessage* pCommand, vorrelResultCode eResult) {
  vorrelMessage msg;
  memset(&msg, 0, sizeof msg);
  // The command's address, id and method are kept, so the peer can match the response to its
  // waiting entry. Parameters start empty.
  msg.sVorrelAddress = pCommand->sVorrelAddress;
  msg.eVorrelPeerType = vorrelPeerTypeVorrel;
  msg.eVorrelHeaderMask = vorrelHeaderMaskRsp;
  msg.u32ApiVer = API_VERSION;
  msg.u32MsgId = pCommand->u32MsgId;
  msg.eMsgType = vorrelMsgRsp;
  msg.eVorrelMethod = pCommand->eVorrelMethod;
  msg.eVorrelResult = eResult;
  return msg;
}

// An answer (response or notification) to a waiting caller; eFinal is the
// result that releases a lasting entry (vorrelResultUnknown: none).
int answer(vorrelMessage* pMsg, bool bNotification, vorrelResultCode eFinal) {
  const vorrelCallbackType eType = callbackTypeOf(pMsg->eVorrelMethod);
  void* pfCallback = nullptr;
  void* pParam = nullptr;
  // The lookup itself frees a one-time entry, or restarts or stops the timer of a lasting one. An
  // answer that nobody waits for returns -1.
  if (U_BLUETOOTH_VORREL_nLookupCallback(&pMsg->sVorrelAddress, pMsg->u32MsgId, eType, &pfCallback,
                                         &pParam) != 0) {
    return -1;
  }
  // Releases a lasting entry on its final result: NoMoreDevices for getDeviceInfo, UpdateComplete
  // for startSwUpdate. The callback below still runs with the values fetched before the release.
  if (eFinal != vorrelResultUnknown && pMsg->eVorrelResult == eFinal) {
    for (vorrelCallbackEntry& entry : s_vorrelCallbackTable) {
      if (!isFree(entry) && sameAddress(entry.sVorrelAddress, pMsg->sVorrelAddress) &&
          entry.u32MsgId == pMsg->u32MsgId && entry.eCallbackType == eType) {
        freeEntry(entry);
        break;
      }
    }
  }
  // An entry registered without a callback is still consumed, but nothing is called.
  if (pfCallback == nullptr) {
    return 0;
  }
  // Notifications carry no result member, so success is reported in its place.
  const vorrelResultCode eResult = bNotification ? vorrelResultSuccess : pMsg->eVorrelResult;
  return invoke(eType, pfCallback, &pMsg->sVorrelAddress, pMsg->u32MsgId, pMsg->eMsgType, pMsg->eVorrelMethod,
                eResult, &pMsg->sVorrelParams, &pMsg->sVorrelParams.tBdMacAddress, pParam);
}

// ---------------------------------------------------------------------------
// Handlers, by method and message type

int U_BLUETOOTH_VORREL_nHandleError(vorrelMessage* pMsg) {
  // Reached for a message type that the method does not allow. It only logs, and nothing is
  // answered.
  printf("%s: msgid = %d, type = %d, method = %d, header = 0x%08x, param mask = 0x%08x\r\n",
         "U_BLUETOOTH_VORREL_nHandleError", static_cast<int>(pMsg->u32MsgId),
         static_cast<int>(pMsg->eMsgType), static_cast<int>(pMsg->eVorrelMethod),
         static_cast<unsigned>(pMsg->eVorrelHeaderMask),
         static_cast<unsigned>(pMsg->sVorrelParams.eVorrelParamMask));
  return -1;
}

int U_BLUETOOTH_VORREL_nHandleNak(vorrelMessage* pMsg) {
  // NAKs for authChallenge, and any method at or past it, are dropped with 0.
  if (pMsg->eVorrelMethod < 0 || pMsg->eVorrelMethod >= vorrelMethodAuthChallenge) {
    return 0;
  }
  const vorrelCallbackType eType = callbackTypeOf(pMsg->eVorrelMethod);
  void* pfCallback = nullptr;
  void* pParam = nullptr;
  // The lookup runs before the update check, so a NAK still frees or refreshes the entry of a
  // startSwUpdate request even though its callback is not called.
  if (U_BLUETOOTH_VORREL_nLookupCallback(&pMsg->sVorrelAddress, pMsg->u32MsgId, eType, &pfCallback,
                                         &pParam) != 0 ||
      pfCallback == nullptr || eType == vorrelCallbackTypeSwUpdate) {
    return 0;
  }
  return invoke(eType, pfCallback, &pMsg->sVorrelAddress, pMsg->u32MsgId, pMsg->eMsgType, pMsg->eVorrelMethod,
                pMsg->eVorrelResult, &pMsg->sVorrelParams, &pMsg->sVorrelParams.tBdMacAddress, pParam);
}

// The commands the unit does not serve.
#define UNSERVED_COMMAND(Name) \
  int U_BLUETOOTH_VORREL_nHandle##Name##Cmd(vorrelMessage*) { return -1; }
// Each of these handlers returns -1 at once and sends no response, so the peer gets no answer to
// such a command.
UNSERVED_COMMAND(SetVorrelMode)
UNSERVED_COMMAND(GetVorrelMode)
UNSERVED_COMMAND(NotifyVorrelMode)
UNSERVED_COMMAND(DeployVorrel)
UNSERVED_COMMAND(RetractVorrel)
UNSERVED_COMMAND(PauseVorrel)
UNSERVED_COMMAND(GetVorrelState)
UNSERVED_COMMAND(NotifyVorrelState)
UNSERVED_COMMAND(GetVorrelDepth)
UNSERVED_COMMAND(NotifyVorrelDepth)
UNSERVED_COMMAND(SetVorrelLeds)
UNSERVED_COMMAND(GetVorrelLeds)
UNSERVED_COMMAND(NotifyVorrelLeds)
UNSERVED_COMMAND(CycleVorrelLeds)
UNSERVED_COMMAND(SetAccessoryPower)
UNSERVED_COMMAND(GetAccessoryPower)
UNSERVED_COMMAND(NotifyAccessoryPower)
UNSERVED_COMMAND(PairingEvent)
UNSERVED_COMMAND(SetVorrelDesignation)
UNSERVED_COMMAND(ReverseVorrelDesignation)
UNSERVED_COMMAND(SetManualMode)
UNSERVED_COMMAND(ForgetDevice)
UNSERVED_COMMAND(StartSwUpdate)
UNSERVED_COMMAND(QueryPort)
UNSERVED_COMMAND(DisconnectPort)
#undef UNSERVED_COMMAND

// The unit describes itself; the result marks the final answer.
int U_BLUETOOTH_VORREL_nHandleGetDeviceInfoCmd(vorrelMessage* pMsg) {
  // NoMoreDevices is the result that releases a getDeviceInfo entry in nHandleGetDeviceInfoRsp, so
  // this single response is also the final one.
  vorrelMessage rsp = newResponse(pMsg, vorrelResultNoMoreDevices);
  vorrelParams& p = rsp.sVorrelParams;
  p.eVorrelParamMask = vorrelParamMaskGetDeviceInfoRsp;
  p.eDesignation = s_DeviceInfo.eDesignation;
  p.tBdMacAddress = s_DeviceInfo.tBdMacAddress;
  p.ePeerType = s_DeviceInfo.ePeerType;
  memcpy(p.cDeviceName, s_DeviceInfo.cDeviceName, sizeof p.cDeviceName);
  memcpy(p.cSerialNumber, s_DeviceInfo.cSerialNumber, sizeof p.cSerialNumber);
  p.nVersion = s_DeviceInfo.nSoftwareVersion;
  p.bConnected = s_DeviceInfo.bConnected;
  p.nBattery = s_DeviceInfo.nBattery;
  // The hook's result is ignored: the command counts as handled either way.
  toHook(&rsp);
  return 0;
}

// The answer to the peer's challenge: the challenge decrypted with the private
// key it names. No answer for a key the unit does not hold.
int U_BLUETOOTH_VORREL_nHandleAuthChallengeCmd(vorrelMessage* pMsg) {
  // Decrypts one value, the command's challenge, with the key number the command names. A key
  // outside 0-9 gives nullptr, and no response is sent.
  U64* pAnswer =
      U_AUTHENTICATION_ullConvertToPlaintext(pMsg->sVorrelParams.nKey, 1, &pMsg->sVorrelParams.u64AuthData);
  if (pAnswer == nullptr) {
    return -1;
  }
  vorrelMessage rsp = newResponse(pMsg, vorrelResultSuccess);
  rsp.sVorrelParams.eVorrelParamMask = vorrelParamMaskAuthChallengeRsp;
  rsp.sVorrelParams.u64AuthData = pAnswer[0];
  // Freed once copied, because the conversion allocated it for this call.
  free(pAnswer);
  return toHook(&rsp);
}

#define ANSWER(Name, Suffix, bNotification)                        \
  int U_BLUETOOTH_VORREL_nHandle##Name##Suffix(vorrelMessage* p) { \
    return answer(p, bNotification, vorrelResultUnknown);          \
  }
// Ordinary answers release nothing by their result. One-time entries are freed by the lookup, and
// subscriptions stay.
ANSWER(SetVorrelMode, Rsp, false)
ANSWER(GetVorrelMode, Rsp, false)
ANSWER(NotifyVorrelMode, Rsp, false)
ANSWER(NotifyVorrelMode, Notify, true)
ANSWER(DeployVorrel, Rsp, false)
ANSWER(RetractVorrel, Rsp, false)
ANSWER(PauseVorrel, Rsp, false)
ANSWER(GetVorrelState, Rsp, false)
ANSWER(NotifyVorrelState, Rsp, false)
ANSWER(NotifyVorrelState, Notify, true)
ANSWER(GetVorrelDepth, Rsp, false)
ANSWER(NotifyVorrelDepth, Rsp, false)
ANSWER(NotifyVorrelDepth, Notify, true)
ANSWER(SetVorrelLeds, Rsp, false)
ANSWER(GetVorrelLeds, Rsp, false)
ANSWER(NotifyVorrelLeds, Rsp, false)
ANSWER(NotifyVorrelLeds, Notify, true)
ANSWER(CycleVorrelLeds, Rsp, false)
ANSWER(SetAccessoryPower, Rsp, false)
ANSWER(GetAccessoryPower, Rsp, false)
ANSWER(NotifyAccessoryPower, Rsp, false)
ANSWER(NotifyAccessoryPower, Notify, true)
ANSWER(PairingEvent, Rsp, false)
ANSWER(SetVorrelDesignation, Rsp, false)
ANSWER(ReverseVorrelDesignation, Rsp, false)
ANSWER(SetManualMode, Rsp, false)
ANSWER(ForgetDevice, Rsp, false)
ANSWER(QueryPort, Rsp, false)
ANSWER(DisconnectPort, Rsp, false)
ANSWER(AuthChallenge, Rsp, false)
#undef ANSWER

// The two lasting requests that their final answer releases.
int U_BLUETOOTH_VORREL_nHandleGetDeviceInfoRsp(vorrelMessage* pMsg) {
  // The update and device-info handlers pass a final result, because their entries outlive single
  // answers.
  return answer(pMsg, false, vorrelResultNoMoreDevices);
}

int U_BLUETOOTH_VORREL_nHandleStartSwUpdateRsp(vorrelMessage* pMsg) {
  return answer(pMsg, false, vorrelResultUpdateComplete);
}

#define H(Name) U_BLUETOOTH_VORREL_nHandle##Name
// Methods without notifications route a received notification to the error handler.
#define NO_NOTIFY(Name) \
  { H(Name##Cmd), H(Name##Rsp), H(Error), H(Nak) }
#define NOTIFY(Name) \
  { H(Name##Cmd), H(Name##Rsp), H(Name##Notify), H(Nak) }

// The handler of each method (row) and message type (command, response,
// notification, NAK).
constexpr vorrelMethodFunc s_vorrelExecuteMethod[vorrelMethodCount][vorrelMsgCount] = {
    NO_NOTIFY(SetVorrelMode),
    NO_NOTIFY(GetVorrelMode),
    NOTIFY(NotifyVorrelMode),
    NO_NOTIFY(DeployVorrel),
    NO_NOTIFY(RetractVorrel),
    NO_NOTIFY(PauseVorrel),
    NO_NOTIFY(GetVorrelState),
    NOTIFY(NotifyVorrelState),
    NO_NOTIFY(GetVorrelDepth),
    NOTIFY(NotifyVorrelDepth),
    NO_NOTIFY(SetVorrelLeds),
    NO_NOTIFY(GetVorrelLeds),
    NOTIFY(NotifyVorrelLeds),
    NO_NOTIFY(CycleVorrelLeds),
    NO_NOTIFY(SetAccessoryPower),
    NO_NOTIFY(GetAccessoryPower),
    NOTIFY(NotifyAccessoryPower),
    NO_NOTIFY(PairingEvent),
    NO_NOTIFY(SetVorrelDesignation),
    NO_NOTIFY(ReverseVorrelDesignation),
    NO_NOTIFY(SetManualMode),
    NO_NOTIFY(ForgetDevice),
    NO_NOTIFY(GetDeviceInfo),
    NO_NOTIFY(StartSwUpdate),
    NO_NOTIFY(QueryPort),
    NO_NOTIFY(DisconnectPort),
    NO_NOTIFY(AuthChallenge),
};

#undef H
#undef NO_NOTIFY
#undef NOTIFY

}  // namespace

// ---------------------------------------------------------------------------
// Public functions: set-up, time, dispatch and the registry

int U_BLUETOOTH_VORREL_nSetVorrelControlMsgCallback(vorrelControlMsgCallback pfCallback, void* pParam) {
  // A null hook is accepted. Requests and responses then return -1 from toHook.
  s_pfVorrelControlMsgCallback = pfCallback;
  s_pvVorrelControlMsgParam = pParam;
  return 0;
}

int U_BLUETOOTH_VORREL_nSetDeviceInfo(BD_ADDR_t* pBdMacAddress, vorrelPeerType ePeerType,
                                      const char* pcDeviceName, const char* pcSerialNumber,
                                      int nSoftwareVersionX1000) {
  // Starts from the start values, so every field this call does not take returns to its start
  // value on each call.
  vorrelDeviceInfo info = DEVICE_INFO_AT_START;
  if (pBdMacAddress != nullptr) {
    info.tBdMacAddress = *pBdMacAddress;
  }
  info.ePeerType = ePeerType;
  // Texts longer than their fields are cut, never run past them.
  snprintf(info.cDeviceName, sizeof info.cDeviceName, "%s", pcDeviceName != nullptr ? pcDeviceName : "");
  snprintf(info.cSerialNumber, sizeof info.cSerialNumber, "%s",
           pcSerialNumber != nullptr ? pcSerialNumber : "");
  // Stored as passed. getDeviceInfo sends it as the "version" integer.
  info.nSoftwareVersion = nSoftwareVersionX1000;
  s_DeviceInfo = info;
  return 0;
}

int U_BLUETOOTH_VORREL_nClearAllCallbacks(vorrelAddress* pVorrelAddress) {
  // Frees every entry whatever address is passed, and no time-out callback runs.
  for (vorrelCallbackEntry& entry : s_vorrelCallbackTable) {
    freeEntry(entry);
  }
  return 0;
}

void U_BLUETOOTH_VORREL_vTimerTick(void) {
  for (vorrelCallbackEntry& entry : s_vorrelCallbackTable) {
    // Free entries and entries at 0 ticks are skipped, so stopped subscriptions and answered
    // challenges never time out.
    if (isFree(entry) || entry.u32TimeoutTicks == 0) {
      continue;
    }
    // An entry registered with N ticks fires on the Nth call after registration, unless an answer
    // restarts or stops it first.
    entry.u32TimeoutTicks -= 1;
    if (entry.u32TimeoutTicks != 0) {
      continue;
    }
    // A timed-out entry stays for a late answer, but a new request may
    // take its place when the table is full.
    entry.bFinished = TRUE;
    // Update and challenge requests time out silently: their entries are only marked finished.
    if (entry.pfCallback == nullptr || entry.eCallbackType == vorrelCallbackTypeSwUpdate ||
        entry.eCallbackType == vorrelCallbackTypeAuthentication) {
      continue;
    }
    // The callback may change the table: it gets copies.
    vorrelAddress sAddress = entry.sVorrelAddress;
    vorrelParams params = timeoutParams();
    // Reported as a response with result Timeout and no device address.
    invoke(entry.eCallbackType, entry.pfCallback, &sAddress, entry.u32MsgId, vorrelMsgRsp,
           entry.eVorrelMethod, vorrelResultTimeout, &params, nullptr, entry.pParam);
  }
}

int U_BLUETOOTH_VORREL_nExecuteVorrelMessage(vorrelMessage* pVorrelMsg) {
  // The range check keeps the row read in bounds for any message handed in, whether parsed or
  // built.
  if (pVorrelMsg == nullptr || pVorrelMsg->eVorrelMethod < 0 ||
      pVorrelMsg->eVorrelMethod >= vorrelMethodCount || pVorrelMsg->eMsgType < 0 ||
      pVorrelMsg->eMsgType >= vorrelMsgCount) {
    return -1;
  }
  return s_vorrelExecuteMethod[pVorrelMsg->eVorrelMethod][pVorrelMsg->eMsgType](pVorrelMsg);
}

int U_BLUETOOTH_VORREL_nAddCallback(vorrelAddress* pVorrelAddress, U32 u32MsgId, vorrelMethod eVorrelMethod,
                                    vorrelCallbackType eCallbackType, void* pfCallback, void* pParam,
                                    BOOLEAN bOneTimeCallback) {
  if (pVorrelAddress == nullptr) {
    return -1;
  }
  vorrelCallbackEntry* pEntry = nullptr;
  vorrelCallbackEntry* pFree = nullptr;
  vorrelCallbackEntry* pFinished = nullptr;
  // One pass finds a match, the first free slot and the first finished slot. A match ends the
  // pass, so slots after it are not looked at.
  for (vorrelCallbackEntry& entry : s_vorrelCallbackTable) {
    if (isFree(entry)) {
      pFree = pFree != nullptr ? pFree : &entry;
    } else if (sameAddress(entry.sVorrelAddress, *pVorrelAddress) && entry.u32MsgId == u32MsgId &&
               entry.eVorrelMethod == eVorrelMethod && entry.eCallbackType == eCallbackType) {
      pEntry = &entry;
      break;
    } else if (entry.bFinished) {
      pFinished = pFinished != nullptr ? pFinished : &entry;
    }
  }
  if (pEntry == nullptr) {
    // Entries that can no longer be answered in time do not fill the
    // table for good: when no entry is free, the first of them is taken.
    pEntry = pFree != nullptr ? pFree : pFinished;
    if (pEntry == nullptr) {
      return -1;
    }
    // A finished entry that is taken over is wiped first, and its old callback is not told.
    freeEntry(*pEntry);
    pEntry->sVorrelAddress = *pVorrelAddress;
    pEntry->u32MsgId = u32MsgId;
    pEntry->eVorrelMethod = eVorrelMethod;
    pEntry->eCallbackType = eCallbackType;
  }
  // A matching entry keeps its slot and gets the new callback, parameter and a fresh timer.
  pEntry->pfCallback = pfCallback;
  pEntry->pParam = pParam;
  pEntry->bOneTimeCallback = bOneTimeCallback;
  pEntry->u32TimeoutTicks = VORREL_TIMEOUT_TICKS;
  pEntry->bFinished = FALSE;
  return 0;
}

int U_BLUETOOTH_VORREL_nLookupCallback(vorrelAddress* pVorrelAddress, U32 u32MsgId,
                                       vorrelCallbackType eCallbackType, void** ppfCallback, void** ppParam) {
  if (pVorrelAddress == nullptr) {
    return -1;
  }
  for (vorrelCallbackEntry& entry : s_vorrelCallbackTable) {
    // Matches on address, id and callback type, but not on method.
    if (isFree(entry) || !sameAddress(entry.sVorrelAddress, *pVorrelAddress) || entry.u32MsgId != u32MsgId ||
        entry.eCallbackType != eCallbackType) {
      continue;
    }
    if (ppfCallback != nullptr) {
      *ppfCallback = entry.pfCallback;
    }
    if (ppParam != nullptr) {
      *ppParam = entry.pParam;
    }
    // A one-time entry has been copied out above before it is freed.
    if (entry.bOneTimeCallback) {
      freeEntry(entry);
    } else if (eCallbackType == vorrelCallbackTypeDeviceInfo || eCallbackType == vorrelCallbackTypeSwUpdate) {
      // Device-info and update requests take several answers, and each answer restarts the timer.
      entry.u32TimeoutTicks = VORREL_TIMEOUT_TICKS;
      entry.bFinished = FALSE;
    } else {
      // A subscription lasts; an answered challenge is done with.
      entry.u32TimeoutTicks = 0;
      entry.bFinished = eCallbackType == vorrelCallbackTypeAuthentication ? TRUE : FALSE;
    }
    return 0;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Public functions: requests

#define REQUEST(eMethod, pfCallback) \
  vorrelMessage msg = newCommand(pDestAddress, eMethod, reinterpret_cast<void*>(pfCallback), pParam)

int U_BLUETOOTH_VORREL_nSetVorrelMode(vorrelAddress* pDestAddress, vorrelModeType eMode,
                                      vorrelResultCallback pfCallback, void* pParam) {
  // Each request sets exactly the parameter bits its command carries. A receiving unit refuses a
  // command whose set differs from its expected mask, so bits changed here must match that table.
  REQUEST(vorrelMethodSetVorrelMode, pfCallback);
  addParam(msg, vorrelParamMaskMode);
  msg.sVorrelParams.eMode = eMode;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nGetVorrelMode(vorrelAddress* pDestAddress, vorrelModeCallback pfCallback,
                                      void* pParam) {
  // Requests without parameters send their input member as null.
  REQUEST(vorrelMethodGetVorrelMode, pfCallback);
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nNotifyVorrelMode(vorrelAddress* pDestAddress, BOOLEAN bEnable,
                                         vorrelModeCallback pfCallback, void* pParam) {
  REQUEST(vorrelMethodNotifyVorrelMode, pfCallback);
  addParam(msg, vorrelParamMaskEnable);
  msg.sVorrelParams.bEnable = bEnable;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nDeployVorrel(vorrelAddress* pDestAddress, vorrelTargetType eTarget,
                                     vorrelResultCallback pfCallback, void* pParam) {
  REQUEST(vorrelMethodDeployVorrel, pfCallback);
  addParam(msg, vorrelParamMaskTarget);
  msg.sVorrelParams.eTarget = eTarget;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nRetractVorrel(vorrelAddress* pDestAddress, vorrelTargetType eTarget,
                                      vorrelResultCallback pfCallback, void* pParam) {
  REQUEST(vorrelMethodRetractVorrel, pfCallback);
  addParam(msg, vorrelParamMaskTarget);
  msg.sVorrelParams.eTarget = eTarget;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nPauseVorrel(vorrelAddress* pDestAddress, vorrelTargetType eTarget,
                                    vorrelResultCallback pfCallback, void* pParam) {
  REQUEST(vorrelMethodPauseVorrel, pfCallback);
  addParam(msg, vorrelParamMaskTarget);
  msg.sVorrelParams.eTarget = eTarget;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nGetVorrelState(vorrelAddress* pDestAddress, vorrelStateCallback pfCallback,
                                       void* pParam) {
  REQUEST(vorrelMethodGetVorrelState, pfCallback);
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nNotifyVorrelState(vorrelAddress* pDestAddress, BOOLEAN bEnable,
                                          vorrelStateCallback pfCallback, void* pParam) {
  REQUEST(vorrelMethodNotifyVorrelState, pfCallback);
  addParam(msg, vorrelParamMaskEnable);
  msg.sVorrelParams.bEnable = bEnable;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nGetVorrelDepth(vorrelAddress* pDestAddress, vorrelDepthCallback pfCallback,
                                       void* pParam) {
  REQUEST(vorrelMethodGetVorrelDepth, pfCallback);
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nNotifyVorrelDepth(vorrelAddress* pDestAddress, BOOLEAN bEnable,
                                          vorrelDepthCallback pfCallback, void* pParam) {
  REQUEST(vorrelMethodNotifyVorrelDepth, pfCallback);
  addParam(msg, vorrelParamMaskEnable);
  msg.sVorrelParams.bEnable = bEnable;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nSetVorrelLeds(vorrelAddress* pDestAddress, vorrelLedType eLedType,
                                      vorrelIntensityType eLedIntensity, vorrelResultCallback pfCallback,
                                      void* pParam) {
  REQUEST(vorrelMethodSetVorrelLeds, pfCallback);
  addParam(msg, vorrelParamMaskLedType);
  addParam(msg, vorrelParamMaskLedIntensity);
  msg.sVorrelParams.eLedType = eLedType;
  msg.sVorrelParams.eLedIntensity = eLedIntensity;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nGetVorrelLeds(vorrelAddress* pDestAddress, vorrelLedsCallback pfCallback,
                                      void* pParam) {
  REQUEST(vorrelMethodGetVorrelLeds, pfCallback);
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nNotifyVorrelLeds(vorrelAddress* pDestAddress, BOOLEAN bEnable,
                                         vorrelLedsCallback pfCallback, void* pParam) {
  REQUEST(vorrelMethodNotifyVorrelLeds, pfCallback);
  addParam(msg, vorrelParamMaskEnable);
  msg.sVorrelParams.bEnable = bEnable;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nCycleVorrelLeds(vorrelAddress* pDestAddress, vorrelResultCallback pfCallback,
                                        void* pParam) {
  REQUEST(vorrelMethodCycleVorrelLeds, pfCallback);
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nSetAccessoryPower(vorrelAddress* pDestAddress, vorrelTargetType eTarget,
                                          vorrelPowerType eAccessoryPower, vorrelResultCallback pfCallback,
                                          void* pParam) {
  REQUEST(vorrelMethodSetAccessoryPower, pfCallback);
  addParam(msg, vorrelParamMaskAccessoryPower);
  addParam(msg, vorrelParamMaskTarget);
  msg.sVorrelParams.eAccessoryPower = eAccessoryPower;
  msg.sVorrelParams.eTarget = eTarget;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nGetAccessoryPower(vorrelAddress* pDestAddress,
                                          vorrelAccessoryPowerCallback pfCallback, void* pParam) {
  REQUEST(vorrelMethodGetAccessoryPower, pfCallback);
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nNotifyAccessoryPower(vorrelAddress* pDestAddress, BOOLEAN bEnable,
                                             vorrelAccessoryPowerCallback pfCallback, void* pParam) {
  REQUEST(vorrelMethodNotifyAccessoryPower, pfCallback);
  addParam(msg, vorrelParamMaskEnable);
  msg.sVorrelParams.bEnable = bEnable;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nPairingEvent(vorrelAddress* pDestAddress, vorrelPairingEvent ePairingEvent,
                                     vorrelResultCallback pfCallback, void* pParam) {
  REQUEST(vorrelMethodPairingEvent, pfCallback);
  addParam(msg, vorrelParamMaskPairingEvent);
  msg.sVorrelParams.ePairingEvent = ePairingEvent;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nSetVorrelDesignation(vorrelAddress* pDestAddress,
                                             vorrelDesignationType eVorrelDesignation,
                                             vorrelResultCallback pfCallback, void* pParam) {
  REQUEST(vorrelMethodSetVorrelDesignation, pfCallback);
  addParam(msg, vorrelParamMaskDesignation);
  msg.sVorrelParams.eDesignation = eVorrelDesignation;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nReverseVorrelDesignation(vorrelAddress* pDestAddress, vorrelResultCallback pfCallback,
                                                 void* pParam) {
  REQUEST(vorrelMethodReverseVorrelDesignation, pfCallback);
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nSetManualMode(vorrelAddress* pDestAddress, vorrelTargetType eTarget, BOOLEAN bEnable,
                                      vorrelResultCallback pfCallback, void* pParam) {
  REQUEST(vorrelMethodSetManualMode, pfCallback);
  // Two bits, so the command's expected set must list both enable and target.
  addParam(msg, vorrelParamMaskEnable);
  addParam(msg, vorrelParamMaskTarget);
  msg.sVorrelParams.bEnable = bEnable;
  msg.sVorrelParams.eTarget = eTarget;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nForgetDevice(vorrelAddress* pDestAddress, BD_ADDR_t* pBdMacAddress,
                                     vorrelResultCallback pfCallback, void* pParam) {
  REQUEST(vorrelMethodForgetDevice, pfCallback);
  // The address bit is set even without an address, which then goes out as all-zero bytes.
  addParam(msg, vorrelParamMaskMacAddress);
  if (pBdMacAddress != nullptr) {
    msg.sVorrelParams.tBdMacAddress = *pBdMacAddress;
  }
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nGetDeviceInfo(vorrelAddress* pDestAddress, vorrelDeviceInfoCallback pfCallback,
                                      void* pParam) {
  REQUEST(vorrelMethodGetDeviceInfo, pfCallback);
  // Registers a lasting entry that each answer refreshes, until NoMoreDevices releases it.
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nStartSwUpdate(vorrelAddress* pDestAddress, vorrelSwUpdateCallback pfCallback,
                                      int numBytes, void* pParam) {
  // The entry lasts across answers until a response with UpdateComplete. A time-out only marks it
  // finished.
  REQUEST(vorrelMethodStartSwUpdate, pfCallback);
  addParam(msg, vorrelParamMaskNumBytes);
  msg.sVorrelParams.nNumBytes = numBytes;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nQueryPort(vorrelAddress* pDestAddress, int nPort, vorrelDeviceInfoCallback pfCallback,
                                  void* pParam) {
  REQUEST(vorrelMethodQueryPort, pfCallback);
  addParam(msg, vorrelParamMaskPort);
  msg.sVorrelParams.nPort = nPort;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nDisconnectPort(vorrelAddress* pDestAddress, int nPort,
                                       vorrelDeviceInfoCallback pfCallback, void* pParam) {
  REQUEST(vorrelMethodDisconnectPort, pfCallback);
  addParam(msg, vorrelParamMaskPort);
  msg.sVorrelParams.nPort = nPort;
  return sendRequest(msg);
}

int U_BLUETOOTH_VORREL_nSendAuthenticationCommand(vorrelAddress* pDestAddress,
                                                  vorrelAuthenticationCallback pfCallback, int key,
                                                  U64 challenge, void* pParam) {
  // The first answer marks this entry finished, and its time-out calls nothing.
  REQUEST(vorrelMethodAuthChallenge, pfCallback);
  addParam(msg, vorrelParamMaskAuthenticationKey);
  addParam(msg, vorrelParamMaskAuthenticationData);
  msg.sVorrelParams.nKey = key;
  msg.sVorrelParams.u64AuthData = challenge;
  return sendRequest(msg);
}

#undef REQUEST

// Sends nothing and returns -1, whatever the arguments.
int U_BLUETOOTH_VORREL_nSendVorrelModeNotification(vorrelAddress* pExceptAddress, vorrelModeType eMode) {
  return -1;
}

int U_BLUETOOTH_VORREL_nSendVorrelStateNotification(vorrelAddress* pExceptAddress, vorrelStateType eLeftState,
                                                    vorrelStateType eRightState) {
  return -1;
}

int U_BLUETOOTH_VORREL_nSendVorrelDepthNotification(vorrelAddress* pExceptAddress, int nLeftDepth,
                                                    int nRightDepth) {
  return -1;
}

int U_BLUETOOTH_VORREL_nSendVorrelLedsNotification(vorrelAddress* pExceptAddress, vorrelLedType eLedType,
                                                   vorrelIntensityType eLedIntensity,
                                                   vorrelIntensityType ePanelIntensity) {
  return -1;
}

int U_BLUETOOTH_VORREL_nSendAccessoryPowerNotification(vorrelAddress* pExceptAddress,
                                                       vorrelPowerType eLeftAccessoryPower,
                                                       vorrelPowerType eRightAccessoryPower) {
  return -1;
}
