// The anchor protocol: every message is one JSON object of header members
// with one nested parameter object. Received bytes are framed, parsed and
// checked against the protocol's method and parameter tables; outgoing
// messages are composed into their exact text through the work file
// "/tmp/varnoth/bt_vorrel_JSON_file.txt". No transport exists in the unit:
// a transport would hand received texts in and send the composed ones.
// Results are ints, 0 for success and -1 for failure. One thread runs the
// protocol: composing shares the work file, parsing the decoder's scanner.
#pragma once

#include "accessories/vorreltypes.h"
#include "kernel/l_types.h"

// Finds the first complete JSON object in the data: TRUE with its start
// index and size; FALSE with size 0 when it is not complete yet (the start
// then names its first "{", or 0 when there is none). Braces inside strings
// do not count.
BOOLEAN U_BLUETOOTH_VORREL_bCompleteVorrelMessage(const U8* pu8Data, int nDataSize, int* pnStartIndex,
                                                  int* pnMessageSize);

// Parses one NUL-ended message text from pSrcAddress into *pVorrelMsg (the
// size is not read). 0 for a valid message; -1 for a text the decoder
// refuses, a member outside the tables or of the wrong kind, an unknown
// name, a header set that does not match the type, a name or serial number
// too long for its field, or a parameter set other than the method's.
int U_BLUETOOTH_VORREL_nParseVorrelMessage(vorrelAddress* pSrcAddress, const U8* pu8Data, int nDataSize,
                                           vorrelMessage* pVorrelMsg);

// Composes the message's text into the buffer (no NUL): its length, or -1
// when the work file cannot be written or read, a value to be written has no
// name, or the text is longer than nBufferSize (nothing is written then).
int U_BLUETOOTH_VORREL_nComposeVorrelMessage(vorrelMessage* pVorrelMsg, U8* pu8Buffer, int nBufferSize);

// ---------------------------------------------------------------------------
// Requests, the registry of waiting callers, dispatch of received messages.
// Messages leave through the transport hook; received ones enter through
// U_BLUETOOTH_VORREL_nExecuteVorrelMessage; time passes by
// U_BLUETOOTH_VORREL_vTimerTick. A request waits 20 ticks for its answer.

constexpr int VORREL_CALLBACK_ENTRIES = 32;
constexpr U32 VORREL_TIMEOUT_TICKS = 20;

// Sets the transport hook and its parameter (NULL removes it); 0.
int U_BLUETOOTH_VORREL_nSetVorrelControlMsgCallback(vorrelControlMsgCallback pfCallback, void* pParam);
// The unit's description for device-information commands; names are cut at
// 32 and serial numbers at 16 characters; battery 0, connected, peripheral. 0.
int U_BLUETOOTH_VORREL_nSetDeviceInfo(BD_ADDR_t* pBdMacAddress, vorrelPeerType ePeerType,
                                      const char* pcDeviceName, const char* pcSerialNumber,
                                      int nSoftwareVersionX1000);
// Frees every entry of the registry, whatever the address; 0.
int U_BLUETOOTH_VORREL_nClearAllCallbacks(vorrelAddress* pVorrelAddress);
// One tick: entries still counting count down; one that reaches 0 calls its
// callback with vorrelResultTimeout (not for software update and
// authentication) and stays, finished, for a late answer.
void U_BLUETOOTH_VORREL_vTimerTick(void);
// Hands a message that parsed with 0 to the handler of its method and type:
// the handler's result; -1 for a method or type outside the tables.
int U_BLUETOOTH_VORREL_nExecuteVorrelMessage(vorrelMessage* pVorrelMsg);

// Registers a waiting caller (an entry with the same address, id, method and
// type is updated); 0, or -1 when every entry is still counting or a
// subscription (a finished entry is taken before that).
int U_BLUETOOTH_VORREL_nAddCallback(vorrelAddress* pVorrelAddress, U32 u32MsgId, vorrelMethod eVorrelMethod,
                                    vorrelCallbackType eCallbackType, void* pfCallback, void* pParam,
                                    BOOLEAN bOneTimeCallback);
// Finds the waiting caller of an answer (the method is not compared): 0 with
// its callback and parameter, -1 when none. A one-time entry is freed; a
// lasting one counts 20 ticks again (device information, software update)
// or no longer times out.
int U_BLUETOOTH_VORREL_nLookupCallback(vorrelAddress* pVorrelAddress, U32 u32MsgId,
                                       vorrelCallbackType eCallbackType, void** ppfCallback, void** ppParam);

// Requests: each sends a command with the next id (from 1001) to the hook and
// registers its callback; the hook's result, or -1 without a hook.
int U_BLUETOOTH_VORREL_nSetVorrelMode(vorrelAddress* pDestAddress, vorrelModeType eMode,
                                      vorrelResultCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nGetVorrelMode(vorrelAddress* pDestAddress, vorrelModeCallback pfCallback,
                                      void* pParam);
int U_BLUETOOTH_VORREL_nNotifyVorrelMode(vorrelAddress* pDestAddress, BOOLEAN bEnable,
                                         vorrelModeCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nDeployVorrel(vorrelAddress* pDestAddress, vorrelTargetType eTarget,
                                     vorrelResultCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nRetractVorrel(vorrelAddress* pDestAddress, vorrelTargetType eTarget,
                                      vorrelResultCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nPauseVorrel(vorrelAddress* pDestAddress, vorrelTargetType eTarget,
                                    vorrelResultCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nGetVorrelState(vorrelAddress* pDestAddress, vorrelStateCallback pfCallback,
                                       void* pParam);
int U_BLUETOOTH_VORREL_nNotifyVorrelState(vorrelAddress* pDestAddress, BOOLEAN bEnable,
                                          vorrelStateCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nGetVorrelDepth(vorrelAddress* pDestAddress, vorrelDepthCallback pfCallback,
                                       void* pParam);
int U_BLUETOOTH_VORREL_nNotifyVorrelDepth(vorrelAddress* pDestAddress, BOOLEAN bEnable,
                                          vorrelDepthCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nSetVorrelLeds(vorrelAddress* pDestAddress, vorrelLedType eLedType,
                                      vorrelIntensityType eLedIntensity, vorrelResultCallback pfCallback,
                                      void* pParam);
int U_BLUETOOTH_VORREL_nGetVorrelLeds(vorrelAddress* pDestAddress, vorrelLedsCallback pfCallback,
                                      void* pParam);
int U_BLUETOOTH_VORREL_nNotifyVorrelLeds(vorrelAddress* pDestAddress, BOOLEAN bEnable,
                                         vorrelLedsCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nCycleVorrelLeds(vorrelAddress* pDestAddress, vorrelResultCallback pfCallback,
                                        void* pParam);
int U_BLUETOOTH_VORREL_nSetAccessoryPower(vorrelAddress* pDestAddress, vorrelTargetType eTarget,
                                          vorrelPowerType eAccessoryPower, vorrelResultCallback pfCallback,
                                          void* pParam);
int U_BLUETOOTH_VORREL_nGetAccessoryPower(vorrelAddress* pDestAddress,
                                          vorrelAccessoryPowerCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nNotifyAccessoryPower(vorrelAddress* pDestAddress, BOOLEAN bEnable,
                                             vorrelAccessoryPowerCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nPairingEvent(vorrelAddress* pDestAddress, vorrelPairingEvent ePairingEvent,
                                     vorrelResultCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nSetVorrelDesignation(vorrelAddress* pDestAddress,
                                             vorrelDesignationType eVorrelDesignation,
                                             vorrelResultCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nReverseVorrelDesignation(vorrelAddress* pDestAddress, vorrelResultCallback pfCallback,
                                                 void* pParam);
int U_BLUETOOTH_VORREL_nSetManualMode(vorrelAddress* pDestAddress, vorrelTargetType eTarget, BOOLEAN bEnable,
                                      vorrelResultCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nForgetDevice(vorrelAddress* pDestAddress, BD_ADDR_t* pBdMacAddress,
                                     vorrelResultCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nGetDeviceInfo(vorrelAddress* pDestAddress, vorrelDeviceInfoCallback pfCallback,
                                      void* pParam);
int U_BLUETOOTH_VORREL_nStartSwUpdate(vorrelAddress* pDestAddress, vorrelSwUpdateCallback pfCallback,
                                      int numBytes, void* pParam);
int U_BLUETOOTH_VORREL_nQueryPort(vorrelAddress* pDestAddress, int nPort, vorrelDeviceInfoCallback pfCallback,
                                  void* pParam);
int U_BLUETOOTH_VORREL_nDisconnectPort(vorrelAddress* pDestAddress, int nPort,
                                       vorrelDeviceInfoCallback pfCallback, void* pParam);
int U_BLUETOOTH_VORREL_nSendAuthenticationCommand(vorrelAddress* pDestAddress,
                                                  vorrelAuthenticationCallback pfCallback, int key,
                                                  U64 challenge, void* pParam);

// Notifications from the unit: not sent by this unit; each returns -1.
int U_BLUETOOTH_VORREL_nSendVorrelModeNotification(vorrelAddress* pExceptAddress, vorrelModeType eMode);
int U_BLUETOOTH_VORREL_nSendVorrelStateNotification(vorrelAddress* pExceptAddress, vorrelStateType eLeftState,
                                                    vorrelStateType eRightState);
int U_BLUETOOTH_VORREL_nSendVorrelDepthNotification(vorrelAddress* pExceptAddress, int nLeftDepth,
                                                    int nRightDepth);
int U_BLUETOOTH_VORREL_nSendVorrelLedsNotification(vorrelAddress* pExceptAddress, vorrelLedType eLedType,
                                                   vorrelIntensityType eLedIntensity,
                                                   vorrelIntensityType ePanelIntensity);
int U_BLUETOOTH_VORREL_nSendAccessoryPowerNotification(vorrelAddress* pExceptAddress,
                                                       vorrelPowerType eLeftAccessoryPower,
                                                       vorrelPowerType eRightAccessoryPower);
