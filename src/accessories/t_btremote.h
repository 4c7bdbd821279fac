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

// CMD_ID_BLUETOOTH_REMOTE_RX and CMD_ID_BLUETOOTH_REMOTE_TX with one value.
typedef struct {
  GENERIC_MESSAGE header;
  U32 eMsgtype;  // REMOTE_MSG_TYPE (2, 6, 7, 8 in a transmit request)
  U8 u8Value;    // the value
} tag_MSG_BLUETOOTH_REMOTE_GENERIC;
