// BlueZ behind the factory test's Bluetooth calls.
#include "platform/h_bluetooth.h"

#include <bluetooth/hci_lib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace {

// SOCK_CLOEXEC keeps the socket from passing into any program this process starts with exec.
int bluezSocket(void) { return socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, BTPROTO_RFCOMM); }
int bluezConnect(int nSocket, const sockaddr_rc* pAddress) {
  // The length given to connect is that of an RFCOMM address.
  return connect(nSocket, reinterpret_cast<const sockaddr*>(pAddress), sizeof *pAddress);
}
ssize_t bluezWrite(int nSocket, const void* pData, size_t n) { return write(nSocket, pData, n); }
ssize_t bluezRead(int nSocket, void* pData, size_t n) { return read(nSocket, pData, n); }
int bluezClose(int nSocket) { return close(nSocket); }
// hci_for_each_dev calls pfnFunc for each adapter whose flag matches, passing lArg on.
int bluezForEachDev(int nFlag, int (*pfnFunc)(int, int, long), long lArg) {
  return hci_for_each_dev(nFlag, pfnFunc, lArg);
}
int bluezGetConnList(int nSocket, hci_conn_list_req* pList) { return ioctl(nSocket, HCIGETCONNLIST, pList); }
int bluezOpenDev(int nDevice) { return hci_open_dev(nDevice); }
int bluezGetConnInfo(int nDevice, hci_conn_info_req* pRequest) {
  return ioctl(nDevice, HCIGETCONNINFO, pRequest);
}
int bluezReadRssi(int nDevice, U16 u16Handle, S8* ps8Rssi, int nTimeoutMs) {
  return hci_read_rssi(nDevice, u16Handle, ps8Rssi, nTimeoutMs);
}
int bluezCloseDev(int nDevice) { return hci_close_dev(nDevice); }

// Filled by position, so the order must follow the fields of H_BLUETOOTH_OPS.
constexpr H_BLUETOOTH_OPS s_BlueZ = {bluezSocket,      bluezConnect,    bluezWrite,       bluezRead,
                                     bluezClose,       bluezForEachDev, bluezGetConnList, bluezOpenDev,
                                     bluezGetConnInfo, bluezReadRssi,   bluezCloseDev};
// Atomic, so that a test installing a table and another thread calling through it each see one
// whole pointer.
std::atomic<const H_BLUETOOTH_OPS*> s_pOps{&s_BlueZ};

}  // namespace

// A caller keeps the table it got here, even after another table is installed.
const H_BLUETOOTH_OPS& H_BLUETOOTH_ops() { return *s_pOps.load(); }

// Only the pointer is kept, so an installed table must outlive every use of it.
void H_BLUETOOTH_vSetOps(const H_BLUETOOTH_OPS* pOps) { s_pOps.store(pOps != nullptr ? pOps : &s_BlueZ); }
