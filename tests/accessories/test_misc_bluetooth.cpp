// Phone-app identification: texts from the settings, the parameter blocks
// byte by byte, and the local Bluetooth address through a stand-in for the
// HCI calls (and once through BlueZ itself).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "accessories/u_misc_bluetooth.h"
#include "core/h_database.h"
#include "core/model.h"
#include "support/db_support.h"

namespace test_misc_bluetooth {

namespace {

using BYTES = std::vector<U8>;

// The bytes a function returns with their count.
template <typename F>
BYTES bytes(F pfFetch) {
  // The fetch reports its byte count through the pointer it is given. The returned pointer and
  // that count bound the range the vector copies, so a block with a count of 0 gives an empty
  // vector.
  int n = -1;
  const U8* p = pfFetch(&n);
  return BYTES(p, p + n);
}

// Checks the identification values that do not depend on the settings. It then shows that the
// model number, unit name and model name follow the value stored under DBID_SMDL.
TEST(PhoneAppIdentification, FixedValues) {
  DB_SUPPORT_vSetUp();
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchManufacturerName(), "Pelmark Outdoors");
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchCurrentLanguage(), "en");
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchSupportedLanguages(), "en");
  // Compared as raw bytes, so both the content and the reported count of four must match.
  EXPECT_EQ(bytes(U_MISC_BLUETOOTH_pu8FetchDeviceMessageIDs), (BYTES{0xEA, 0x00, 0xEA, 0x01}));
  // An empty block must report a count of zero to equal BYTES{}.
  EXPECT_EQ(bytes(U_MISC_BLUETOOTH_pu8FetchExternalAccessoryMessageIDs), BYTES{});
  EXPECT_EQ(bytes(U_MISC_BLUETOOTH_pu8FetchPowerProvidingCapability), (BYTES{0x00}));
  EXPECT_EQ(bytes(U_MISC_BLUETOOTH_pu8MaximumCurrentDrawnFromDevice), (BYTES{0x00, 0x00}));

  // The protocol block: number 1, the name with its zero byte, match action 0.
  BYTES expected = {0x00, 0x05, 0x00, 0x00, 0x01, 0x00, 0x1B, 0x00, 0x01};
  // The name's characters go in without their terminator; the 0x00 that opens the next insert
  // supplies it.
  for (char c : std::string("com.vantel.anglewisebt")) {
    expected.push_back(static_cast<U8>(c));
  }
  expected.insert(expected.end(), {0x00, 0x00, 0x05, 0x00, 0x02, 0x00});
  EXPECT_EQ(bytes(U_MISC_BLUETOOTH_pu8SupportedExternalAccessoryProtocol), expected);
  // Also checked against U_MISC_BLUETOOTH_PROTOCOL_BLOCK, so a block and a constant that drift
  // apart fail here: 9 leading bytes, 22 name characters and 6 closing bytes make 37.
  EXPECT_EQ(expected.size(), static_cast<size_t>(U_MISC_BLUETOOTH_PROTOCOL_BLOCK));

  // The model: "SMDL", or the default model when it is missing.
  EXPECT_EQ(U_MISC_BLUETOOTH_eFetchModelNumber(), MODEL_DEFAULT);
  // Before DBID_SMDL is written, the unit name is the text of MODEL_DEFAULT.
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchUnitName(), MODEL_pcFetchModelText(MODEL_DEFAULT));
  // Once MODEL_UNKNOWN is stored, the model number, unit name and model name all follow the stored
  // value.
  H_DATABASE_bUpdateValueU32(DBID_SMDL, MODEL_UNKNOWN, P_NORMAL);
  EXPECT_EQ(U_MISC_BLUETOOTH_eFetchModelNumber(), MODEL_UNKNOWN);
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchUnitName(), MODEL_pcFetchModelText(MODEL_UNKNOWN));
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchModelName(), MODEL_pcFetchModelText(MODEL_UNKNOWN));
}

// Covers the hardware version from DBID_CREV, the firmware version under several languages, and
// the serial number joined from three stored parts.
TEST(PhoneAppIdentification, VersionsAndSerialNumber) {
  DB_SUPPORT_vSetUp();
  // Without a written DBID_CREV the text is "1.0".
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchHardwareVersion(), "1.0");
  // Revision 0 is expected as "1.0." with a trailing dot. Every other revision is its plain
  // decimal text, up to nine digits here.
  const struct {
    U32 u32Revision;
    const char* zText;
  } revisions[] = {{0, "1.0."}, {3, "3"}, {42, "42"}, {123456789, "123456789"}};
  for (const auto& c : revisions) {
    H_DATABASE_bUpdateValueU32(DBID_CREV, c.u32Revision, P_NORMAL);
    EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchHardwareVersion(), c.zText);
  }

  // The firmware version is 8-bit text also in the wide languages.
  for (U32 u32Language : {0u, 5u, 21u, 22u, 26u}) {
    // Language values are written to DBID_SLNG one after another, and each must leave the firmware
    // text at "2.000". A failing value is printed with the message.
    H_DATABASE_bUpdateValueU32(DBID_SLNG, u32Language, P_NORMAL);
    EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchFirmwareVersion(), "2.000") << u32Language;
  }

  // A missing part counts as -1, as the start-up registers it; the text
  // stays within its 14 characters.
  EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchSerialNumber(), "-0001-1-001");
  // Date, line and serial are expected zero-padded to 5, 2 and 4 places, so 1, 2, 3 gives "00001"
  // "02" "0003". A minus sign counts in the width: "-0001", "-1", "-001". The joined text is cut
  // at 14 characters, so 1234567, 1234, 123456 gives "12345671234123456", cut to "12345671234123".
  const struct {
    S32 s32Date, s32Line, s32Serial;
    const char* zText;
  } serials[] = {
      {12345, 67, 8901, "12345678901"},
      {1, 2, 3, "00001020003"},
      {-1, -1, -1, "-0001-1-001"},
      {1234567, 1234, 123456, "12345671234123"},
      {-2147483647, -2147483647, -2147483647, "-2147483647-21"},
  };
  // Each case writes all three parts before fetching, so no part from an earlier case carries
  // over.
  for (const auto& c : serials) {
    H_DATABASE_bUpdateValueS32(DBID_SEDU, c.s32Date, P_NORMAL);
    H_DATABASE_bUpdateValueS32(DBID_SEIU, c.s32Line, P_NORMAL);
    H_DATABASE_bUpdateValueS32(DBID_SENU, c.s32Serial, P_NORMAL);
    EXPECT_STREQ(U_MISC_BLUETOOTH_pcFetchSerialNumber(), c.zText);
  }
}

// ---- the local address through stand-in HCI calls -------------------------

constexpr int SOCKET = 100;
// An opened device's descriptor is DEVICE plus its id, so device 2 becomes 202; fakeRead subtracts
// DEVICE to find the adapter again.
constexpr int DEVICE = 200;  // plus the device id

// One adapter as the HCI operations see it; adapter, silent and raw build the kinds the cases use.
struct ADAPTER {
  std::array<U8, 6> address;      // most significant byte first; zeros: none reported
  bool bInfoFails;                // its information cannot be read
  bool bRaw;                      // a raw device
  // Given back by fakeRead only after the device is opened. The cases expect it to be asked for
  // only when the adapter is raw and its reported address is zeros.
  std::array<U8, 6> readAddress;  // what a raw adapter gives when asked
  bool bOpenFails;
  bool bReadFails;
};

ADAPTER adapter(const std::array<U8, 6>& address) { return {address, false, false, {}, false, false}; }

ADAPTER silent(const std::array<U8, 6>& address) { return {address, true, false, {}, false, false}; }

// bOpenFails makes fakeOpen return -1 and bReadFails makes fakeRead return -1: the two ways the
// read of a raw adapter's address can stop.
ADAPTER raw(const std::array<U8, 6>& address, const std::array<U8, 6>& readAddress, bool bOpenFails = false,
            bool bReadFails = false) {
  return {address, false, true, readAddress, bOpenFails, bReadFails};
}

// What the stand-in calls find, and what they were asked.
struct FAKE {
  // Makes fakeSocket return -1 before anything is recorded, so nothing is left to close.
  bool bSocketFails;
  bool bListFails;
  int nClaimed;                     // count the list reports, -1: the adapters'
  std::map<U16, ADAPTER> adapters;  // by device id, listed in this order
};
// Copied in anew from the case before every call, since the HCI functions reach their state only
// through these globals.
FAKE s_fake;
int s_nInfoCalls = 0;
// Every descriptor handed out by fakeSocket or fakeOpen. It is compared later with s_closed, so
// each must be closed exactly once.
std::vector<int> s_opened;  // descriptors handed out
std::vector<int> s_closed;
std::vector<int> s_reads;  // devices asked for their address

void putAddress(bdaddr_t* p, const std::array<U8, 6>& a) {
  for (int i = 0; i < 6; ++i) {
    // ADDRESS_A, written 11 22 33 44 55 66, lands as b[0] = 0x66 through b[5] = 0x11.
    p->b[i] = a[5 - i];  // BlueZ order: least significant first
  }
}

// Besides answering, checks that the code asks for a raw HCI socket with close-on-exec set.
int fakeSocket(int nDomain, int nType, int nProtocol) {
  EXPECT_EQ(nDomain, AF_BLUETOOTH);
  EXPECT_EQ(nType, SOCK_RAW | SOCK_CLOEXEC);
  EXPECT_EQ(nProtocol, BTPROTO_HCI);
  if (s_fake.bSocketFails) {
    return -1;
  }
  // Recorded only on success, so a failed socket needs no close.
  s_opened.push_back(SOCKET);
  return SOCKET;
}

int fakeList(int nSocket, struct hci_dev_list_req* pList) {
  EXPECT_EQ(nSocket, SOCKET);
  // The caller must offer room for HCI_MAX_DEV entries in dev_num before the call.
  EXPECT_EQ(pList->dev_num, HCI_MAX_DEV);
  if (s_fake.bListFails) {
    return -1;
  }
  int i = 0;
  // The room asked for is filled, whatever count is then claimed.
  for (const auto& entry : s_fake.adapters) {
    // Entries past HCI_MAX_DEV are counted but not written, so dev_req is not overrun while i
    // still counts every adapter.
    if (i < HCI_MAX_DEV) {
      pList->dev_req[i].dev_id = entry.first;
    }
    ++i;
  }
  // With nClaimed set, the list can claim more entries than it filled; the 40-adapter case claims
  // 40 while only HCI_MAX_DEV are filled.
  pList->dev_num = static_cast<U16>(s_fake.nClaimed >= 0 ? s_fake.nClaimed : i);
  return 0;
}

int fakeInfo(int nSocket, struct hci_dev_info* pInfo) {
  EXPECT_EQ(nSocket, SOCKET);
  ++s_nInfoCalls;
  // An id not in the map fails in the same way as an adapter whose information cannot be read.
  auto it = s_fake.adapters.find(pInfo->dev_id);
  if (it == s_fake.adapters.end() || it->second.bInfoFails) {
    return -1;
  }
  putAddress(&pInfo->bdaddr, it->second.address);
  // Raw adapters carry both the HCI_RAW and HCI_UP bits, others only HCI_UP.
  pInfo->flags = it->second.bRaw ? 1u << HCI_RAW | 1u << HCI_UP : 1u << HCI_UP;
  return 0;
}

int fakeOpen(int nDeviceId) {
  // std::map::at throws std::out_of_range for an id never listed, so opening an unknown device
  // ends the test with an exception rather than a failure return.
  if (s_fake.adapters.at(static_cast<U16>(nDeviceId)).bOpenFails) {
    return -1;
  }
  s_opened.push_back(DEVICE + nDeviceId);
  return DEVICE + nDeviceId;
}

int fakeRead(int nDevice, bdaddr_t* pAddress, int nTimeoutMs) {
  EXPECT_EQ(nTimeoutMs, 1000);
  // Recorded before the failure check, so a failing read still shows which device was asked.
  s_reads.push_back(nDevice);
  const ADAPTER& a = s_fake.adapters.at(static_cast<U16>(nDevice - DEVICE));
  if (a.bReadFails) {
    return -1;
  }
  putAddress(pAddress, a.readAddress);
  return 0;
}

// Appended in call order, which lets the test check that the socket is closed last.
int fakeClose(int nDescriptor) {
  s_closed.push_back(nDescriptor);
  return 0;
}

// Aggregate initialization fills the members of U_MISC_BLUETOOTH_HCI_OPS in their declared order,
// so the six functions must be listed in that order.
const U_MISC_BLUETOOTH_HCI_OPS s_FakeOps = {fakeSocket, fakeList, fakeInfo, fakeOpen, fakeRead, fakeClose};

const std::array<U8, 6> ADDRESS_A = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
const std::array<U8, 6> ADDRESS_B = {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5};
// An all-zero address, expected whenever no address is found.
const std::array<U8, 6> NONE = {};

// Runs each case twice, once through the address fetch and once through the transport block. Each
// run checks the address, the trace, which device was read, the number of information calls, and
// that every descriptor is closed.
TEST(PhoneAppIdentification, LocalAddressThroughHciCalls) {
  DB_SUPPORT_vSetUp();
  // Routes the HCI calls to s_FakeOps; they are reset with nullptr when the cases are done.
  U_MISC_BLUETOOTH_vSetHciOps(&s_FakeOps);
  std::map<U16, ADAPTER> many;
  // Forty adapters with ids 0 to 39, each address ending in its id. With BlueZ's HCI_MAX_DEV of 16
  // entries filled, the case expects the address ending in 15 after 16 information calls.
  for (U16 id = 0; id < 40; ++id) {
    many[id] = adapter({0x10, 0, 0, 0, 0, static_cast<U8>(id)});
  }
  // The two-adapter cases expect the later readable adapter's address, with an adapter whose
  // information fails passed over. A raw adapter reporting zeros is expected to be opened and
  // asked for its address.
  const struct {
    const char* zWhat;
    FAKE fake;
    std::array<U8, 6> address;
    BOOLEAN bRead;
    const char* zLog;  // a line the trace must hold, or null
    int nRead;         // the device asked for its address, or -1
    int nInfoCalls;
  } cases[] = {
      {"one adapter", {false, false, -1, {{0, adapter(ADDRESS_A)}}}, ADDRESS_A, TRUE, nullptr, -1, 1},
      {"two adapters: the second",
       {false, false, -1, {{0, adapter(ADDRESS_B)}, {1, adapter(ADDRESS_A)}}},
       ADDRESS_A,
       TRUE,
       nullptr,
       -1,
       2},
      {"the second's information fails",
       {false, false, -1, {{0, adapter(ADDRESS_B)}, {3, silent(ADDRESS_A)}}},
       ADDRESS_B,
       TRUE,
       nullptr,
       -1,
       2},
      {"no socket", {true, false, -1, {}}, NONE, FALSE, "PMP - Can't open HCI socket.", -1, 0},
      {"no device list",
       {false, true, -1, {{0, adapter(ADDRESS_A)}}},
       NONE,
       FALSE,
       "PMP - Can't get device list",
       -1,
       0},
      {"no adapter listed", {false, false, -1, {}}, NONE, FALSE, "PMP - No Bluetooth address", -1, 0},
      {"every adapter's information fails",
       {false, false, -1, {{0, silent(ADDRESS_A)}, {1, silent(ADDRESS_B)}}},
       NONE,
       FALSE,
       "PMP - No Bluetooth address",
       -1,
       2},
      {"a raw adapter is asked for its address",
       {false, false, -1, {{2, raw(NONE, ADDRESS_B)}}},
       ADDRESS_B,
       TRUE,
       nullptr,
       DEVICE + 2,
       1},
      {"a raw adapter that cannot tell it",
       {false, false, -1, {{2, raw(NONE, ADDRESS_B, false, true)}}},
       NONE,
       FALSE,
       "PMP - No Bluetooth address",
       DEVICE + 2,
       1},
      {"a raw adapter that cannot be opened",
       {false, false, -1, {{2, raw(NONE, ADDRESS_B, true)}}},
       NONE,
       FALSE,
       nullptr,
       -1,
       1},
      {"a raw adapter that reports its address",
       {false, false, -1, {{2, raw(ADDRESS_A, ADDRESS_B)}}},
       ADDRESS_A,
       TRUE,
       nullptr,
       -1,
       1},
      {"a list claiming more than it holds",
       {false, false, 40, many},
       {0x10, 0, 0, 0, 0, 15},
       TRUE,
       nullptr,
       -1,
       16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zWhat);
    // Both calls start from the same reset state, so each must make the same HCI calls and give
    // the same address.
    for (int nCall = 0; nCall < 2; ++nCall) {
      s_fake = c.fake;
      s_nInfoCalls = 0;
      s_opened.clear();
      s_closed.clear();
      s_reads.clear();
      std::array<U8, 6> got;
      // Filled with 0xEE so a fetch that writes nothing shows up. The failing cases expect zeros,
      // so the fetch must clear the buffer itself.
      got.fill(0xEE);
      // Standard output is captured so the trace can be searched for zLog.
      testing::internal::CaptureStdout();
      BOOLEAN bRead = FALSE;
      BYTES block;
      if (nCall == 0) {
        bRead = U_MISC_BLUETOOTH_bFetchMyBluetoothMACAddress(got.data());
      } else {
        block = bytes(U_MISC_BLUETOOTH_pu8BluetoothTransportComponent);
      }
      const std::string sTrace = testing::internal::GetCapturedStdout();
      if (nCall == 0) {
        EXPECT_EQ(got, c.address);
        EXPECT_EQ(bRead, c.bRead);
      } else {
        // The transport block carries the address, zeros when unread.
        const std::array<U8, 28> head = {0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0E, 0x00, 0x01,
                                         'B',  'l',  'u',  'e',  't',  'o',  'o',  't',  'h',  0x00,
                                         0x00, 0x04, 0x00, 0x02, 0x00, 0x0A, 0x00, 0x03};
        BYTES expected(head.size() + c.address.size());
        // The inner copy writes the 28 header bytes and returns the position after them, where the
        // outer copy puts the six address bytes.
        std::copy(c.address.begin(), c.address.end(), std::copy(head.begin(), head.end(), expected.begin()));
        EXPECT_EQ(block, expected);
        EXPECT_EQ(block.size(), static_cast<size_t>(U_MISC_BLUETOOTH_TRANSPORT_BLOCK));
      }
      // A null zLog leaves the trace unchecked, as in the case where the raw device cannot be
      // opened.
      if (c.zLog != nullptr) {
        EXPECT_NE(sTrace.find(c.zLog), std::string::npos) << sTrace;
      }
      EXPECT_EQ(s_reads, c.nRead < 0 ? std::vector<int>{} : std::vector<int>{c.nRead});
      EXPECT_EQ(s_nInfoCalls, c.nInfoCalls);
      // Every descriptor closed once, the socket last.
      std::vector<int> opened = s_opened;
      std::vector<int> closed = s_closed;
      std::sort(opened.begin(), opened.end());
      std::sort(closed.begin(), closed.end());
      EXPECT_EQ(closed, opened);
      if (!s_closed.empty()) {
        EXPECT_EQ(s_closed.back(), SOCKET);
      }
    }
  }
  // Cleared after the cases; the following test expects the address fetch to go through BlueZ's
  // own calls.
  U_MISC_BLUETOOTH_vSetHciOps(nullptr);
}

// On a machine without an adapter BlueZ's calls fail as on a unit without
// one: reported in the trace, zeros and FALSE.
TEST(PhoneAppIdentification, BlueZWithoutAnAdapter) {
  DB_SUPPORT_vSetUp();
  std::array<U8, 6> got;
  got.fill(0xEE);
  testing::internal::CaptureStdout();
  const BOOLEAN bRead = U_MISC_BLUETOOTH_bFetchMyBluetoothMACAddress(got.data());
  const std::string sTrace = testing::internal::GetCapturedStdout();
  // A machine with an adapter cannot show this path, so the test is skipped there rather than
  // failed.
  if (bRead) {
    GTEST_SKIP() << "this machine has a Bluetooth adapter";
  }
  // After the failure the fetch has replaced the 0xEE filling with zeros.
  EXPECT_EQ(got, NONE);
  EXPECT_NE(sTrace.find("PMP - "), std::string::npos) << sTrace;
  const BYTES block = bytes(U_MISC_BLUETOOTH_pu8BluetoothTransportComponent);
  // 28 header bytes plus the six address bytes; the last six must be zero when no address was
  // read.
  ASSERT_EQ(block.size(), 34u);
  EXPECT_EQ(BYTES(block.begin() + 28, block.end()), BYTES(6, 0));
}

}  // namespace

}  // namespace test_misc_bluetooth
