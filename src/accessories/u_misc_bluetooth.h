// The values with which the unit identifies itself as an accessory to a
// phone app over Bluetooth: names, serial number, versions, message
// identifiers, power, the app protocol, languages and the Bluetooth
// transport with the local device address, as text or as blocks of
// identification parameters (each a big-endian 16-bit length, header
// included, a big-endian 16-bit identifier and the data). Results live in
// module statics that the next call of the same function rewrites: one
// thread at a time, and a caller copies what it keeps.
#pragma once

#include <bluetooth/bluetooth.h>
#include <bluetooth/hci.h>

#include "core/model.h"
#include "kernel/l_types.h"

// Bytes of the two parameter blocks.
constexpr int U_MISC_BLUETOOTH_PROTOCOL_BLOCK = 37;
constexpr int U_MISC_BLUETOOTH_TRANSPORT_BLOCK = 34;

MODEL_TYPE U_MISC_BLUETOOTH_eFetchModelNumber();  // "SMDL", else MODEL_DEFAULT
const char* U_MISC_BLUETOOTH_pcFetchUnitName();   // the model's text
const char* U_MISC_BLUETOOTH_pcFetchModelName();  // the same text
const char* U_MISC_BLUETOOTH_pcFetchManufacturerName();
// "%05d%02d%04d" of "SEDU", "SEIU", "SENU" (a missing part is -1), at most
// 14 characters.
const char* U_MISC_BLUETOOTH_pcFetchSerialNumber();
// The firmware version as 8-bit text in every language.
const char* U_MISC_BLUETOOTH_pcFetchFirmwareVersion();
// From "CREV": "1.0" when missing, "1.0." for 0, else its decimal value.
const char* U_MISC_BLUETOOTH_pcFetchHardwareVersion();
const U8* U_MISC_BLUETOOTH_pu8FetchExternalAccessoryMessageIDs(int* iLength);  // empty
const U8* U_MISC_BLUETOOTH_pu8FetchDeviceMessageIDs(int* iLength);             // EA 00 EA 01
const U8* U_MISC_BLUETOOTH_pu8FetchPowerProvidingCapability(int* iLength);     // 0
const U8* U_MISC_BLUETOOTH_pu8MaximumCurrentDrawnFromDevice(int* iLength);     // 00 00
// The protocol block: number 1, the protocol name, match action 0.
const U8* U_MISC_BLUETOOTH_pu8SupportedExternalAccessoryProtocol(int* iLength);
const char* U_MISC_BLUETOOTH_pcFetchCurrentLanguage();     // "en"
const char* U_MISC_BLUETOOTH_pcFetchSupportedLanguages();  // "en"
// The transport block: number 1, "Bluetooth", the presence flag and the
// local address (zeros when it cannot be read) in bytes 28-33.
const U8* U_MISC_BLUETOOTH_pu8BluetoothTransportComponent(int* iLength);
// The local Bluetooth device address, most significant byte first: TRUE when
// read from an adapter (the last listed one whose information could be
// read); six zero bytes and FALSE when it cannot be read, with a trace line.
BOOLEAN U_MISC_BLUETOOTH_bFetchMyBluetoothMACAddress(U8* buffer);

// The HCI calls behind the address: the unit uses BlueZ; tests replace them.
struct U_MISC_BLUETOOTH_HCI_OPS {
  int (*pfSocket)(int nDomain, int nType, int nProtocol);
  int (*pfGetDeviceList)(int nSocket, struct hci_dev_list_req* pList);    // the HCIGETDEVLIST control
  int (*pfGetDeviceInfo)(int nSocket, struct hci_dev_info* pInfo);        // the HCIGETDEVINFO control
  int (*pfOpenDevice)(int nDeviceId);                                     // hci_open_dev
  int (*pfReadAddress)(int nDevice, bdaddr_t* pAddress, int nTimeoutMs);  // hci_read_bd_addr
  int (*pfClose)(int nDescriptor);                                        // of the socket and of a device
};
// Installs a table of calls; NULL restores BlueZ's.
void U_MISC_BLUETOOTH_vSetHciOps(const U_MISC_BLUETOOTH_HCI_OPS* pOps);
