// Phone-app identification values and parameter blocks.
#include "accessories/u_misc_bluetooth.h"

#include <bluetooth/hci_lib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/h_database.h"
#include "core/version.h"
#include "kernel/l_utils.h"

namespace {

constexpr char MANUFACTURER[] = "Pelmark Outdoors";
constexpr char PROTOCOL_NAME[] = "com.vantel.anglewisebt";
constexpr char TRANSPORT_NAME[] = "Bluetooth";
constexpr char APP_LANGUAGE[] = "en";
constexpr int ADDRESS_BYTES = 6;
// The time-out handed to the address read of a raw adapter.
constexpr int ADDRESS_TIMEOUT_MS = 1000;

const U8 deviceMessageIDs[4] = {0xEA, 0x00, 0xEA, 0x01};
// One byte is stored, but its fetch reports a length of 0, so callers read none of it.
const U8 deviceExternalAccessoryMessageIDs[1] = {0};  // an empty list
const U8 powerProvidingCapability[1] = {0};
const U8 maximumCurrentDrawnFromDevice[2] = {0x00, 0x00};

// Holds 14 characters and the terminator.
char pcSN[15];                      // the serial number text
// Holds nine characters and the terminator; snprintf cuts a longer decimal.
char buffer[10];                    // the hardware version text
// 48 bytes hold the 37-byte protocol block and the 34-byte transport block.
unsigned char protocolBuffer[48];   // the protocol block
unsigned char transportBuffer[48];  // the transport block

// This wrapper and the next give the two HCI device controls the typed signatures that the call
// table needs.
int listDevices(int nSocket, struct hci_dev_list_req* pList) {
  return ioctl(nSocket, HCIGETDEVLIST, static_cast<void*>(pList));
}

int deviceInfo(int nSocket, struct hci_dev_info* pInfo) {
  return ioctl(nSocket, HCIGETDEVINFO, static_cast<void*>(pInfo));
}

// The initialisers follow the field order of U_MISC_BLUETOOTH_HCI_OPS; hci_close_dev closes both
// the socket and an opened device.
constexpr U_MISC_BLUETOOTH_HCI_OPS s_BlueZ = {socket,       listDevices,      deviceInfo,
                                              hci_open_dev, hci_read_bd_addr, hci_close_dev};
// The table that readAddress calls through; U_MISC_BLUETOOTH_vSetHciOps swaps it.
const U_MISC_BLUETOOTH_HCI_OPS* s_pOps = &s_BlueZ;

// Appends one parameter: length (header included) and identifier, both
// big-endian, then the data.
unsigned char* putParameter(unsigned char* p, U16 u16Id, const void* pvData, size_t nBytes) {
  // Example: identifier 1 with 10 bytes of data writes 00 0E 00 01 and then the data, and returns
  // p + 14. The caller provides room for 4 + nBytes bytes.
  const size_t nLength = 4 + nBytes;
  p[0] = static_cast<unsigned char>(nLength >> 8);
  p[1] = static_cast<unsigned char>(nLength);
  p[2] = static_cast<unsigned char>(u16Id >> 8);
  p[3] = static_cast<unsigned char>(u16Id);
  // With no data only the 4-byte header is written, and pvData may then be null.
  if (nBytes > 0) {
    std::memcpy(p + 4, pvData, nBytes);
  }
  return p + nLength;
}

S32 serialPart(FOURCHARID Id) {
  S32 s32 = -1;
  if (!H_DATABASE_bFetchS32(Id, &s32, nullptr, nullptr)) {
    return -1;  // as the start-up registers a missing part
  }
  return s32;
}

// The address of the last listed adapter whose information could be read
// (a raw adapter that reports none is asked for it), most significant byte
// first; all zero and FALSE when no address could be read.
BOOLEAN readAddress(U8* pu8Address) {
  const U_MISC_BLUETOOTH_HCI_OPS& ops = *s_pOps;
  struct hci_dev_info info;
  std::memset(&info, 0, sizeof info);
  // An all-zero address, used to tell a read address from none.
  const bdaddr_t none{};
  bool bRead = false;

  const int nSocket = ops.pfSocket(AF_BLUETOOTH, SOCK_RAW | SOCK_CLOEXEC, BTPROTO_HCI);
  if (nSocket < 0) {
    log_me("PMP - Can't open HCI socket.");
  } else {
    // The request is a header followed by room for HCI_MAX_DEV entries.
    const size_t nListBytes = sizeof(struct hci_dev_list_req) + HCI_MAX_DEV * sizeof(struct hci_dev_req);
    auto* pList = static_cast<struct hci_dev_list_req*>(std::malloc(nListBytes));
    if (pList == nullptr) {
      log_me("PMP - Can't allocate memory");
    } else {
      std::memset(pList, 0, nListBytes);
      // dev_num goes in as the capacity; the list call rewrites it to the number of adapters.
      pList->dev_num = HCI_MAX_DEV;
      if (ops.pfGetDeviceList(nSocket, pList) < 0) {
        log_me("PMP - Can't get device list");
      } else {
        // The list has room for HCI_MAX_DEV entries, whatever count it claims.
        const int nDevices = std::min<int>(pList->dev_num, HCI_MAX_DEV);
        for (int i = 0; i < nDevices; ++i) {
          // info is reused for every adapter, so after the loop it holds the last one whose
          // information call succeeded.
          info.dev_id = pList->dev_req[i].dev_id;
          if (ops.pfGetDeviceInfo(nSocket, &info) < 0) {
            continue;
          }
          bRead = true;
          // A raw adapter (HCI_RAW set) that reports an all-zero address is opened and asked
          // directly; a failed read leaves zeros, which the check after the loop catches.
          if (((info.flags >> HCI_RAW) & 1) != 0 && std::memcmp(&info.bdaddr, &none, sizeof none) == 0) {
            const int nDevice = ops.pfOpenDevice(info.dev_id);
            if (nDevice >= 0) {
              ops.pfReadAddress(nDevice, &info.bdaddr, ADDRESS_TIMEOUT_MS);
              ops.pfClose(nDevice);
            }
          }
        }
      }
      std::free(pList);
    }
    ops.pfClose(nSocket);
  }

  // BlueZ holds the address least significant byte first.
  for (int i = 0; i < ADDRESS_BYTES; ++i) {
    // Example: b = {66, 55, 44, 33, 22, 11} gives 11 22 33 44 55 66.
    pu8Address[i] = info.bdaddr.b[ADDRESS_BYTES - 1 - i];
  }
  if (!bRead || std::memcmp(&info.bdaddr, &none, sizeof none) == 0) {
    // Nothing was read: report it rather than pass zeros off as an address.
    std::memset(pu8Address, 0, ADDRESS_BYTES);
    log_me("PMP - No Bluetooth address");
    return FALSE;
  }
  return TRUE;
}

}  // namespace

MODEL_TYPE U_MISC_BLUETOOTH_eFetchModelNumber() {
  U32 u32Model = 0;
  // Any stored value is cast to MODEL_TYPE without a range check.
  if (!H_DATABASE_bFetchU32(DBID_SMDL, &u32Model, nullptr, nullptr)) {
    return MODEL_DEFAULT;
  }
  return static_cast<MODEL_TYPE>(u32Model);
}

const char* U_MISC_BLUETOOTH_pcFetchUnitName() {
  return MODEL_pcFetchModelText(U_MISC_BLUETOOTH_eFetchModelNumber());
}

const char* U_MISC_BLUETOOTH_pcFetchModelName() { return U_MISC_BLUETOOTH_pcFetchUnitName(); }

const char* U_MISC_BLUETOOTH_pcFetchManufacturerName() { return MANUFACTURER; }

const char* U_MISC_BLUETOOTH_pcFetchSerialNumber() {
  // pcSN holds 14 characters: wider parts are cut there.
  std::snprintf(pcSN, sizeof pcSN, "%05d%02d%04d", static_cast<int>(serialPart(DBID_SEDU)),
                static_cast<int>(serialPart(DBID_SEIU)), static_cast<int>(serialPart(DBID_SENU)));
  // Example: parts 123, 4 and 56 give "00123040056"; a missing part, -1, prints as "-0001", "-1"
  // or "-001".
  return pcSN;
}

const char* U_MISC_BLUETOOTH_pcFetchFirmwareVersion() { return VERSION_pcVersionText(); }

const char* U_MISC_BLUETOOTH_pcFetchHardwareVersion() {
  U32 u32Revision = 0;
  if (!H_DATABASE_bFetchU32(DBID_CREV, &u32Revision, nullptr, nullptr)) {
    return "1.0";
  }
  if (u32Revision == 0) {
    return "1.0.";
  }
  // The revision is printed as a signed int.
  std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(u32Revision));
  return buffer;
}

const U8* U_MISC_BLUETOOTH_pu8FetchExternalAccessoryMessageIDs(int* iLength) {
  *iLength = 0;
  return deviceExternalAccessoryMessageIDs;
}

// The length comes from sizeof: 4 bytes here, and 1 and 2 for the next two arrays.
const U8* U_MISC_BLUETOOTH_pu8FetchDeviceMessageIDs(int* iLength) {
  *iLength = sizeof deviceMessageIDs;
  return deviceMessageIDs;
}

const U8* U_MISC_BLUETOOTH_pu8FetchPowerProvidingCapability(int* iLength) {
  *iLength = sizeof powerProvidingCapability;
  return powerProvidingCapability;
}

const U8* U_MISC_BLUETOOTH_pu8MaximumCurrentDrawnFromDevice(int* iLength) {
  *iLength = sizeof maximumCurrentDrawnFromDevice;
  return maximumCurrentDrawnFromDevice;
}

// Block size: 5 bytes for the number, 27 for the name (22 characters sent with their terminator,
// plus the header) and 5 for the match action, 37 in all.
const U8* U_MISC_BLUETOOTH_pu8SupportedExternalAccessoryProtocol(int* iLength) {
  const U8 u8Number = 1;
  const U8 u8MatchAction = 0;
  // protocolBuffer is rewritten on every call.
  unsigned char* p = protocolBuffer;
  p = putParameter(p, 0, &u8Number, 1);
  p = putParameter(p, 1, PROTOCOL_NAME, sizeof PROTOCOL_NAME);
  p = putParameter(p, 2, &u8MatchAction, 1);
  *iLength = static_cast<int>(p - protocolBuffer);
  return protocolBuffer;
}

const char* U_MISC_BLUETOOTH_pcFetchCurrentLanguage() { return APP_LANGUAGE; }

const char* U_MISC_BLUETOOTH_pcFetchSupportedLanguages() { return APP_LANGUAGE; }

const U8* U_MISC_BLUETOOTH_pu8BluetoothTransportComponent(int* iLength) {
  // Block size: 6 bytes for the number, 14 for the name with its terminator, 4 for the data-less
  // parameter and 10 for the address, 34 in all; the address data starts at byte 24 + 4 = 28.
  const U8 au8Number[2] = {0x00, 0x01};
  U8 au8Address[ADDRESS_BYTES];
  // The result is ignored: when no address can be read, six zeros still go into the block.
  readAddress(au8Address);
  unsigned char* p = transportBuffer;
  p = putParameter(p, 0, au8Number, sizeof au8Number);
  p = putParameter(p, 1, TRANSPORT_NAME, sizeof TRANSPORT_NAME);
  // Identifier 2 is sent as a bare 4-byte header.
  p = putParameter(p, 2, nullptr, 0);
  p = putParameter(p, 3, au8Address, sizeof au8Address);
  *iLength = static_cast<int>(p - transportBuffer);
  return transportBuffer;
}

BOOLEAN U_MISC_BLUETOOTH_bFetchMyBluetoothMACAddress(U8* pu8Buffer) { return readAddress(pu8Buffer); }

void U_MISC_BLUETOOTH_vSetHciOps(const U_MISC_BLUETOOTH_HCI_OPS* pOps) {
  // A null table restores the BlueZ calls, so s_pOps never becomes null.
  s_pOps = pOps != nullptr ? pOps : &s_BlueZ;
}
