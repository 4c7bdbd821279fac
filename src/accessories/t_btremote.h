// The wireless-remote task's messages: what the NMEA task mails it from the
// remote's receiver, and what it asks the NMEA task to send.
#pragma once

#include "kernel/l_types.h"
#include "kernel/message.h"

typedef enum : U32 {
  BLUETOOTH_TYPE_BUTTON = 1,
  BLUETOOTH_TYPE_STATUS = 2,
  BLUETOOTH_TYPE_ACK = 3,
  BLUETOOTH_TYPE_HB = 4,  // heartbeat
  BLUETOOTH_TYPE_HELLO = 5,
  BLUETOOTH_TYPE_CHECKSUM = 9,  // the checksum of a sentence sent for the remote
} REMOTE_MSG_TYPE;

typedef enum : U32 {
  REMOTE_STATUS_TYPE_NONE = 0,
  REMOTE_STATUS_TYPE_OP_MODE = 1,
  REMOTE_STATUS_TYPE_BATTERY = 2,
  REMOTE_STATUS_TYPE_ID_PAIRED = 3,
  REMOTE_STATUS_TYPE_DONGLE_VERSION = 4,
  REMOTE_STATUS_TYPE_REMOTE_VERSION = 5,
  REMOTE_STATUS_TYPE_DONGLE_SERIAL = 6,
  REMOTE_STATUS_TYPE_REMOTE_SERIAL = 7,
} REMOTE_STATUS_TYPE;

// CMD_ID_BLUETOOTH_REMOTE_RX: a key of the remote went down or up.
typedef struct {
  GENERIC_MESSAGE header;
  U32 eMsgtype;         // BLUETOOTH_TYPE_BUTTON
  U32 eRemoteKey;       // the remote's key number (REMOTE_KEY)
  U32 eRemoteKeyState;  // its state (REMOTE_KEY_STATE)
  U32 u32Timestamp;     // ms of the free-running clock at reception
} tag_MSG_BLUETOOTH_REMOTE_BUTTON;

// CMD_ID_BLUETOOTH_REMOTE_RX: a status report of the remote or its receiver.
typedef struct {
  GENERIC_MESSAGE header;
  U32 eMsgtype;     // BLUETOOTH_TYPE_STATUS
  U32 eStatusType;  // REMOTE_STATUS_TYPE
  U8 au8Status[8];  // the status text's characters, zero after its end
} tag_MSG_BLUETOOTH_REMOTE_STATUS;

// CMD_ID_BLUETOOTH_REMOTE_RX and CMD_ID_BLUETOOTH_REMOTE_TX with one value.
typedef struct {
  GENERIC_MESSAGE header;
  U32 eMsgtype;  // REMOTE_MSG_TYPE (2, 6, 7, 8 in a transmit request)
  U8 u8Value;    // the value
} tag_MSG_BLUETOOTH_REMOTE_GENERIC;

// The wireless-remote task (task 63, mailbox 71). For now it disposes of
// every message its mailbox receives, so that the receiver's heartbeats do
// not pile up; never returns.
void T_BTREMOTE_vMain(void);
