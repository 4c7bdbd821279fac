// Types of the anchor protocol: the message model and the enumerations whose
// values travel on the link as names (the name tables are in
// u_bluetooth_vorrel.cpp). Every enumeration is a 32-bit signed value.
#pragma once

#include "kernel/l_types.h"

typedef U8 Byte_t;

// A Bluetooth device address; the text form writes BD_ADDR5 first.
typedef struct {
  Byte_t BD_ADDR0;
  Byte_t BD_ADDR1;
  Byte_t BD_ADDR2;
  Byte_t BD_ADDR3;
  Byte_t BD_ADDR4;
  Byte_t BD_ADDR5;
} BD_ADDR_t;

// A peer on the link; all zero (s_sZeroAddress) stands for no peer.
typedef struct {
  BD_ADDR_t addr;  // the peer's device address
  int nChannel;    // the link channel
} vorrelAddress;

// Header members present in a message.
typedef enum : S32 {
  vorrelHeaderMaskUnknown = 0,
  vorrelHeaderMaskApiVer = 1,
  vorrelHeaderMaskMsgId = 2,
  vorrelHeaderMaskMsgType = 4,
  vorrelHeaderMaskMethod = 8,
  vorrelHeaderMaskResult = 16,
  vorrelHeaderMaskInput = 32,
  vorrelHeaderMaskOutput = 64,
  vorrelHeaderMaskNotify = 128,
  // The header set of each message type.
  vorrelHeaderMaskCommon = 15,
  vorrelHeaderMaskCmd = 47,
  vorrelHeaderMaskRsp = 95,
  vorrelHeaderMaskNotification = 143,
  vorrelHeaderMaskNak = 15,
} vorrelHeaderMask;

typedef enum : S32 {
  vorrelMsgUnknown = -1,
  vorrelMsgCmd = 0,  // a command, answered by a response
  vorrelMsgRsp = 1,
  vorrelMsgNotify = 2,  // sent by the peer on its own after a notification request
  vorrelMsgNak = 3,     // the peer's rejection of a request
  vorrelMsgCount = 4
} vorrelMsgType;

typedef enum : S32 {
  vorrelMethodUnknown = -1,
  vorrelMethodSetVorrelMode = 0,
  vorrelMethodGetVorrelMode = 1,
  vorrelMethodNotifyVorrelMode = 2,
  vorrelMethodDeployVorrel = 3,
  vorrelMethodRetractVorrel = 4,
  vorrelMethodPauseVorrel = 5,
  vorrelMethodGetVorrelState = 6,
  vorrelMethodNotifyVorrelState = 7,
  vorrelMethodGetVorrelDepth = 8,
  vorrelMethodNotifyVorrelDepth = 9,
  vorrelMethodSetVorrelLeds = 10,
  vorrelMethodGetVorrelLeds = 11,
  vorrelMethodNotifyVorrelLeds = 12,
  vorrelMethodCycleVorrelLeds = 13,
  vorrelMethodSetAccessoryPower = 14,
  vorrelMethodGetAccessoryPower = 15,
  vorrelMethodNotifyAccessoryPower = 16,
  vorrelMethodPairingEvent = 17,
  vorrelMethodSetVorrelDesignation = 18,
  vorrelMethodReverseVorrelDesignation = 19,
  vorrelMethodSetManualMode = 20,
  vorrelMethodForgetDevice = 21,
  vorrelMethodGetDeviceInfo = 22,
  vorrelMethodStartSwUpdate = 23,
  vorrelMethodQueryPort = 24,
  vorrelMethodDisconnectPort = 25,
  vorrelMethodAuthChallenge = 26,
  vorrelMethodCount = 27
} vorrelMethod;

typedef enum : S32 {
  vorrelResultUnknown = -1,
  vorrelResultSuccess = 0,
  vorrelResultNoMoreDevices = 1,
  vorrelResultUpdateComplete = 2,
  vorrelResultFailure = 3,
  vorrelResultInvalidHeader = 4,
  vorrelResultInvalidMethod = 5,
  vorrelResultInvalidParameter = 6,
  vorrelResultTimeout = 7,
  vorrelResultCount = 8
} vorrelResultCode;

typedef enum : S32 {
  vorrelModeUnknown = -1,
  vorrelModeStandard = 0,
  vorrelModeRoughWater = 1,
  vorrelModeSoftBottom = 2,
  vorrelModeCount = 3
} vorrelModeType;

typedef enum : S32 {
  vorrelTargetUnknown = -1,
  vorrelTargetLeft = 0,
  vorrelTargetRight = 1,
  vorrelTargetAll = 2,
  vorrelTargetCount = 3
} vorrelTargetType;

typedef enum : S32 {
  vorrelDesignationUnknown = -1,
  vorrelDesignationLeft = 0,
  vorrelDesignationRight = 1,
  vorrelDesignationPeripheral = 2
} vorrelDesignationType;

typedef enum : S32 {
  vorrelStateUnknown = -1,
  vorrelStateHome = 0,
  vorrelStateDeploying = 1,
  vorrelStatePausedDeploying = 2,
  vorrelStateDeployed = 3,
  vorrelStateRetracting = 4,
  vorrelStatePausedRetracting = 5,
  vorrelStateStop = 6,
  vorrelStateManual = 7,
  vorrelStateNotAvailable = 8,
  vorrelStateCount = 9
} vorrelStateType;

typedef enum : S32 {
  vorrelLedUnknown = -1,
  vorrelLedOff = 0,
  vorrelLedWork = 1,
  vorrelLedAccent = 2,
  vorrelLedPanel = 3
} vorrelLedType;

typedef enum : S32 {
  vorrelIntensityUnknown = -1,
  vorrelIntensityOff = 0,
  vorrelIntensityLow = 1,
  vorrelIntensityMedium = 2,
  vorrelIntensityHigh = 3
} vorrelIntensityType;

typedef enum : S32 {
  vorrelPowerUnknown = -1,
  vorrelPowerOff = 0,
  vorrelPowerOn = 1,
  vorrelPowerCount = 2
} vorrelPowerType;

typedef enum : S32 {
  vorrelPairingEventUnknown = -1,
  vorrelPairingEventEnter = 0,
  vorrelPairingEventPairedClassic = 1,
  vorrelPairingEventPairedLowEnergy = 2,
  vorrelPairingEventTimeout = 3
} vorrelPairingEvent;

typedef enum : S32 {
  vorrelPeerTypeUnknown = -1,
  vorrelPeerTypeClassic = 0,
  vorrelPeerTypeTarsel = 1,  // a head unit of this product family
  vorrelPeerTypeKavra = 2,   // a head unit of the sibling product line
  vorrelPeerTypeIphone = 3,
  vorrelPeerTypeAndroid = 4,
  vorrelPeerTypeDexel = 5,  // the trolling-motor autopilot
  vorrelPeerTypeRemote = 6,
  vorrelPeerTypeFootswitch = 7,
  vorrelPeerTypeHandheld = 8,
  vorrelPeerTypeVorrel = 9,  // an anchor
  vorrelPeerTypeFactoryTest = 10,
  vorrelPeerTypeCount = 11
} vorrelPeerType;

// Parameters present in a message, one bit each, and the exact set that each
// method and message type carries.
typedef enum : S32 {
  vorrelParamMaskNone = 0,
  vorrelParamMaskError = -1,  // not allowed: no message matches
  vorrelParamMaskEnable = 0x1,
  vorrelParamMaskLeftDepth = 0x2,
  vorrelParamMaskRightDepth = 0x4,
  vorrelParamMaskAccessoryPower = 0x8,
  vorrelParamMaskLeftAccessoryPower = 0x10,
  vorrelParamMaskRightAccessoryPower = 0x20,
  vorrelParamMaskMode = 0x40,
  vorrelParamMaskTarget = 0x80,
  vorrelParamMaskDesignation = 0x100,
  vorrelParamMaskLeftState = 0x200,
  vorrelParamMaskRightState = 0x400,
  vorrelParamMaskLedType = 0x800,
  vorrelParamMaskLedIntensity = 0x1000,
  vorrelParamMaskPanelIntensity = 0x2000,
  vorrelParamMaskMacAddress = 0x4000,
  vorrelParamMaskPeerType = 0x8000,
  vorrelParamMaskDeviceName = 0x10000,
  vorrelParamMaskVersion = 0x20000,
  vorrelParamMaskNumBytes = 0x40000,
  vorrelParamMaskConnected = 0x80000,
  vorrelParamMaskBattery = 0x100000,
  vorrelParamMaskSerialNumber = 0x200000,
  vorrelParamMaskPairingEvent = 0x400000,
  vorrelParamMaskPort = 0x800000,
  vorrelParamMaskAuthenticationKey = 0x1000000,
  vorrelParamMaskAuthenticationData = 0x2000000,
  vorrelParamMaskNak = 0,
  vorrelParamMaskSetVorrelModeCmd = vorrelParamMaskMode,
  vorrelParamMaskSetVorrelModeRsp = vorrelParamMaskNone,
  vorrelParamMaskGetVorrelModeCmd = vorrelParamMaskNone,
  vorrelParamMaskGetVorrelModeRsp = vorrelParamMaskMode,
  vorrelParamMaskNotifyVorrelModeCmd = vorrelParamMaskEnable,
  vorrelParamMaskNotifyVorrelModeRsp = vorrelParamMaskMode,
  vorrelParamMaskNotifyVorrelModeNotify = vorrelParamMaskMode,
  vorrelParamMaskDeployVorrelCmd = vorrelParamMaskTarget,
  vorrelParamMaskDeployVorrelRsp = vorrelParamMaskNone,
  vorrelParamMaskRetractVorrelCmd = vorrelParamMaskTarget,
  vorrelParamMaskRetractVorrelRsp = vorrelParamMaskNone,
  vorrelParamMaskPauseVorrelCmd = vorrelParamMaskTarget,
  vorrelParamMaskPauseVorrelRsp = vorrelParamMaskNone,
  vorrelParamMaskGetVorrelStateCmd = vorrelParamMaskNone,
  vorrelParamMaskGetVorrelStateRsp = vorrelParamMaskLeftState | vorrelParamMaskRightState,
  vorrelParamMaskNotifyVorrelStateCmd = vorrelParamMaskEnable,
  vorrelParamMaskNotifyVorrelStateRsp = vorrelParamMaskLeftState | vorrelParamMaskRightState,
  vorrelParamMaskNotifyVorrelStateNotify = vorrelParamMaskLeftState | vorrelParamMaskRightState,
  vorrelParamMaskGetVorrelDepthCmd = vorrelParamMaskNone,
  vorrelParamMaskGetVorrelDepthRsp = vorrelParamMaskLeftDepth | vorrelParamMaskRightDepth,
  vorrelParamMaskNotifyVorrelDepthCmd = vorrelParamMaskEnable,
  vorrelParamMaskNotifyVorrelDepthRsp = vorrelParamMaskLeftDepth | vorrelParamMaskRightDepth,
  vorrelParamMaskNotifyVorrelDepthNotify = vorrelParamMaskLeftDepth | vorrelParamMaskRightDepth,
  vorrelParamMaskSetVorrelLedsCmd = vorrelParamMaskLedType | vorrelParamMaskLedIntensity,
  vorrelParamMaskSetVorrelLedsRsp = vorrelParamMaskNone,
  vorrelParamMaskGetVorrelLedsCmd = vorrelParamMaskNone,
  vorrelParamMaskGetVorrelLedsRsp =
      vorrelParamMaskLedType | vorrelParamMaskLedIntensity | vorrelParamMaskPanelIntensity,
  vorrelParamMaskNotifyVorrelLedsCmd = vorrelParamMaskEnable,
  vorrelParamMaskNotifyVorrelLedsRsp =
      vorrelParamMaskLedType | vorrelParamMaskLedIntensity | vorrelParamMaskPanelIntensity,
  vorrelParamMaskNotifyVorrelLedsNotify =
      vorrelParamMaskLedType | vorrelParamMaskLedIntensity | vorrelParamMaskPanelIntensity,
  vorrelParamMaskCycleVorrelLedsCmd = vorrelParamMaskNone,
  vorrelParamMaskCycleVorrelLedsRsp = vorrelParamMaskNone,
  vorrelParamMaskSetAccessoryPowerCmd = vorrelParamMaskAccessoryPower | vorrelParamMaskTarget,
  vorrelParamMaskSetAccessoryPowerRsp = vorrelParamMaskNone,
  vorrelParamMaskGetAccessoryPowerCmd = vorrelParamMaskNone,
  vorrelParamMaskGetAccessoryPowerRsp =
      vorrelParamMaskLeftAccessoryPower | vorrelParamMaskRightAccessoryPower,
  vorrelParamMaskNotifyAccessoryPowerCmd = vorrelParamMaskEnable,
  vorrelParamMaskNotifyAccessoryPowerRsp =
      vorrelParamMaskLeftAccessoryPower | vorrelParamMaskRightAccessoryPower,
  vorrelParamMaskNotifyAccessoryPowerNotify =
      vorrelParamMaskLeftAccessoryPower | vorrelParamMaskRightAccessoryPower,
  vorrelParamMaskPairingEventCmd = vorrelParamMaskPairingEvent,
  vorrelParamMaskPairingEventRsp = vorrelParamMaskNone,
  vorrelParamMaskSetVorrelDesignationCmd = vorrelParamMaskDesignation,
  vorrelParamMaskSetVorrelDesignationRsp = vorrelParamMaskNone,
  vorrelParamMaskReverseVorrelDesignationCmd = vorrelParamMaskNone,
  vorrelParamMaskReverseVorrelDesignationRsp = vorrelParamMaskNone,
  vorrelParamMaskSetManualModeCmd = vorrelParamMaskEnable | vorrelParamMaskTarget,
  vorrelParamMaskSetManualModeRsp = vorrelParamMaskNone,
  vorrelParamMaskForgetDeviceCmd = vorrelParamMaskMacAddress,
  vorrelParamMaskForgetDeviceRsp = vorrelParamMaskNone,
  vorrelParamMaskGetDeviceInfoCmd = vorrelParamMaskNone,
  vorrelParamMaskGetDeviceInfoRsp = vorrelParamMaskDesignation | vorrelParamMaskMacAddress |
                                    vorrelParamMaskPeerType | vorrelParamMaskDeviceName |
                                    vorrelParamMaskVersion | vorrelParamMaskConnected |
                                    vorrelParamMaskBattery | vorrelParamMaskSerialNumber,
  vorrelParamMaskStartSwUpdateCmd = vorrelParamMaskNumBytes,
  vorrelParamMaskStartSwUpdateRsp = vorrelParamMaskNumBytes,
  vorrelParamMaskQueryPortCmd = vorrelParamMaskPort,
  vorrelParamMaskQueryPortRsp = vorrelParamMaskDesignation | vorrelParamMaskMacAddress |
                                vorrelParamMaskPeerType | vorrelParamMaskDeviceName | vorrelParamMaskVersion |
                                vorrelParamMaskConnected | vorrelParamMaskBattery |
                                vorrelParamMaskSerialNumber,
  vorrelParamMaskDisconnectPortCmd = vorrelParamMaskPort,
  vorrelParamMaskDisconnectPortRsp = vorrelParamMaskDesignation | vorrelParamMaskMacAddress |
                                     vorrelParamMaskPeerType | vorrelParamMaskDeviceName |
                                     vorrelParamMaskVersion | vorrelParamMaskConnected |
                                     vorrelParamMaskBattery | vorrelParamMaskSerialNumber,
  vorrelParamMaskAuthChallengeCmd = vorrelParamMaskAuthenticationKey | vorrelParamMaskAuthenticationData,
  vorrelParamMaskAuthChallengeRsp = vorrelParamMaskAuthenticationData,
} vorrelParamMask;

// The parameters of one message.
typedef struct {
  vorrelParamMask eVorrelParamMask;  // the parameters present
  int nLeftDepth;                    // depth of the left anchor
  int nRightDepth;                   // depth of the right anchor
  int nNumBytes;                     // size of a software update
  int nVersion;                      // software version of a device
  int nBattery;                      // battery reading of a device
  int nPort;                         // a port of the anchor
  int nKey;                          // number of the authentication key
  U64 u64AuthData;                   // authentication challenge or answer
  vorrelPowerType eAccessoryPower;
  vorrelPowerType eLeftAccessoryPower;
  vorrelPowerType eRightAccessoryPower;
  vorrelModeType eMode;
  vorrelTargetType eTarget;
  vorrelDesignationType eDesignation;
  vorrelStateType eLeftState;
  vorrelStateType eRightState;
  vorrelLedType eLedType;
  vorrelIntensityType eLedIntensity;
  vorrelIntensityType ePanelIntensity;
  BD_ADDR_t tBdMacAddress;  // a device address carried as a parameter
  vorrelPeerType ePeerType;
  vorrelPairingEvent ePairingEvent;
  char cDeviceName[33];    // at most 32 characters
  char cSerialNumber[17];  // at most 16 characters
  BOOLEAN bEnable;
  BOOLEAN bConnected;
} vorrelParams;

// One message.
typedef struct {
  vorrelAddress sVorrelAddress;        // destination, or source of a received one
  vorrelPeerType eVorrelPeerType;      // vorrelPeerTypeVorrel
  vorrelHeaderMask eVorrelHeaderMask;  // header members present
  U32 u32ApiVer;                       // protocol version, 1
  U32 u32MsgId;                        // message id
  vorrelMsgType eMsgType;
  vorrelMethod eVorrelMethod;
  vorrelResultCode eVorrelResult;
  vorrelParams sVorrelParams;
  void* pfCallback;  // the completion callback of a request
  void* pParam;      // and its parameter
} vorrelMessage;

// ---------------------------------------------------------------------------
// Requests and their answers

// The kind of answer a waiting caller receives.
typedef enum : S32 {
  vorrelCallbackTypeUnknown = -1,
  vorrelCallbackTypeResult = 0,
  vorrelCallbackTypeMode = 1,
  vorrelCallbackTypeState = 2,
  vorrelCallbackTypeDepth = 3,
  vorrelCallbackTypeLeds = 4,
  vorrelCallbackTypeAccessoryPower = 5,
  vorrelCallbackTypeDeviceInfo = 6,
  vorrelCallbackTypeSwUpdate = 7,
  vorrelCallbackTypeAuthentication = 8
} vorrelCallbackType;

// Answer callbacks: the peer, the message id, type, method and result, the
// values of the answer, and the caller's parameter.
typedef int (*vorrelResultCallback)(vorrelAddress* pAddress, U32 u32MsgId, vorrelMsgType eMsgType,
                                    vorrelMethod eMethod, vorrelResultCode eResult, void* pParam);
typedef int (*vorrelModeCallback)(vorrelAddress* pAddress, U32 u32MsgId, vorrelMsgType eMsgType,
                                  vorrelMethod eMethod, vorrelResultCode eResult, vorrelModeType eMode,
                                  void* pParam);
typedef int (*vorrelStateCallback)(vorrelAddress* pAddress, U32 u32MsgId, vorrelMsgType eMsgType,
                                   vorrelMethod eMethod, vorrelResultCode eResult, vorrelStateType eLeftState,
                                   vorrelStateType eRightState, void* pParam);
typedef int (*vorrelDepthCallback)(vorrelAddress* pAddress, U32 u32MsgId, vorrelMsgType eMsgType,
                                   vorrelMethod eMethod, vorrelResultCode eResult, int nLeftDepth,
                                   int nRightDepth, void* pParam);
typedef int (*vorrelLedsCallback)(vorrelAddress* pAddress, U32 u32MsgId, vorrelMsgType eMsgType,
                                  vorrelMethod eMethod, vorrelResultCode eResult, vorrelLedType eLedType,
                                  vorrelIntensityType eLedIntensity, vorrelIntensityType ePanelIntensity,
                                  void* pParam);
typedef int (*vorrelAccessoryPowerCallback)(vorrelAddress* pAddress, U32 u32MsgId, vorrelMsgType eMsgType,
                                            vorrelMethod eMethod, vorrelResultCode eResult,
                                            vorrelPowerType eLeftAccessoryPower,
                                            vorrelPowerType eRightAccessoryPower, void* pParam);
typedef int (*vorrelDeviceInfoCallback)(vorrelAddress* pAddress, U32 u32MsgId, vorrelMsgType eMsgType,
                                        vorrelMethod eMethod, vorrelResultCode eResult,
                                        BD_ADDR_t* pBdMacAddress, vorrelPeerType ePeerType,
                                        char* pcDeviceName, char* pcSerialNumber, int nVersion, int nBattery,
                                        BOOLEAN bConnected, vorrelDesignationType eDesignation, void* pParam);
typedef int (*vorrelSwUpdateCallback)(vorrelAddress* pAddress, U32 u32MsgId, vorrelMsgType eMsgType,
                                      vorrelMethod eMethod, vorrelResultCode eResult, int nNumBytes,
                                      void* pParam);
typedef int (*vorrelAuthenticationCallback)(vorrelAddress* pAddress, U32 u32MsgId, vorrelMsgType eMsgType,
                                            vorrelMethod eMethod, vorrelResultCode eResult, U64 u64Data,
                                            void* pParam);

// The transport hook: receives every outgoing message.
typedef int (*vorrelControlMsgCallback)(vorrelMessage* pVorrelMsg, void* pParam);
// The handler of one method and message type.
typedef int (*vorrelMethodFunc)(vorrelMessage* pVorrelMsg);

// One waiting caller; free when its address is all zero with channel 0.
typedef struct {
  vorrelAddress sVorrelAddress;  // the peer asked
  U32 u32MsgId;                  // the id of the request
  vorrelMethod eVorrelMethod;    // the request's method
  vorrelCallbackType eCallbackType;
  void* pfCallback;          // of the type's signature; may be NULL
  void* pParam;              // the caller's parameter
  BOOLEAN bOneTimeCallback;  // released by the first answer
  U32 u32TimeoutTicks;       // ticks left; 0: no time-out
  BOOLEAN bFinished;         // timed out or an answered challenge: may be taken when full
} vorrelCallbackEntry;

// The unit's own description, the answer to a device-information command.
typedef struct {
  BD_ADDR_t tBdMacAddress;
  vorrelPeerType ePeerType;
  char cDeviceName[33];
  char cSerialNumber[17];
  int nSoftwareVersion;  // in thousandths
  int nBattery;
  BOOLEAN bConnected;
  vorrelDesignationType eDesignation;
} vorrelDeviceInfo;
