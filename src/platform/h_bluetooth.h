// The Bluetooth calls of the factory test's link check: an RFCOMM stream
// socket to the peer, and the HCI calls that find the local adapter holding
// the connection and read its signal strength. The unit calls BlueZ; tests
// and fuzz targets install a table of their own, so that each step can fail
// in turn on a machine with or without an adapter.
#pragma once

#include <bluetooth/bluetooth.h>
#include <bluetooth/hci.h>
#include <bluetooth/rfcomm.h>
#include <sys/types.h>

#include "kernel/l_types.h"

struct H_BLUETOOTH_OPS {
  int (*pfSocket)(void);                                         // an RFCOMM stream socket, or -1
  int (*pfConnect)(int nSocket, const sockaddr_rc* pAddress);    // connect's result
  ssize_t (*pfWrite)(int nSocket, const void* pData, size_t n);  // on the socket
  ssize_t (*pfRead)(int nSocket, void* pData, size_t n);         // from the socket
  int (*pfClose)(int nSocket);                                   // the socket
  int (*pfForEachDev)(int nFlag, int (*pfnFunc)(int, int, long), long lArg);   // hci_for_each_dev
  int (*pfGetConnList)(int nSocket, hci_conn_list_req* pList);                 // the HCIGETCONNLIST control
  int (*pfOpenDev)(int nDevice);                                               // hci_open_dev
  int (*pfGetConnInfo)(int nDevice, hci_conn_info_req* pRequest);              // the HCIGETCONNINFO control
  int (*pfReadRssi)(int nDevice, U16 u16Handle, S8* ps8Rssi, int nTimeoutMs);  // hci_read_rssi
  int (*pfCloseDev)(int nDevice);                                              // hci_close_dev
};

// The calls in use: BlueZ's unless a table is installed.
const H_BLUETOOTH_OPS& H_BLUETOOTH_ops();
// Installs a table of calls; null restores BlueZ's.
void H_BLUETOOTH_vSetOps(const H_BLUETOOTH_OPS* pOps);
