// Key registration: the requests with which a task asks the keyboard task
// to route keys to its mailbox, and the key event it then receives.
#pragma once

#include "kernel/l_types.h"
#include "kernel/message.h"

// Key bits.
constexpr U32 KEY_POWER = 1;
constexpr U32 KEY_VIEW = 2;
constexpr U32 KEY_MENU = 4;
constexpr U32 KEY_EXIT = 8;
constexpr U32 KEY_CURSOR = 16;
constexpr U32 KEY_ALL_BUT_POWER = 0xFFFE;  // the usual way to give up all keys at once

typedef enum : S32 { KEY_UP = 1, KEY_DOWN = 2, KEY_CHANGE = 3 } KEY_STATE;

typedef enum : S32 { CURSOR_4 = 1, CURSOR_8 = 2, NOT_CURSOR_KEY = 3 } CURSOR_MODE;

// The rank of a registration: the highest owns a key, the latest among equals.
typedef enum : S32 {
  REGISTER_BASIC = 1,
  REGISTER_EXCLUSIVE = 2,
  REGISTER_VIEW = 3,
  REGISTER_POP_UP = 4,
  REGISTER_MENU = 5,
  REGISTER_DIALOG_BOX = 6,
  REGISTER_POS_TUTORIAL = 7,
  REGISTER_SYSTEM_STATUS = 8,
  REGISTER_PC_CONNECT = 9,
  REGISTER_ALARM = 10,
  REGISTER_CONTRAST = 11,
  REGISTER_SCREEN_CAPTURE = 12,
  REGISTER_STARTUP = 13,
  REGISTER_REFLASH = 14,
  REGISTER_DIAGNOSTIC = 15
} KEY_USAGE;

// Direction of the cursor pad, clockwise from north.
typedef enum : S32 {
  CURSOR_NORTH = 1,
  CURSOR_NORTH_EAST = 2,
  CURSOR_EAST = 3,
  CURSOR_SOUTH_EAST = 4,
  CURSOR_SOUTH = 5,
  CURSOR_SOUTH_WEST = 6,
  CURSOR_WEST = 7,
  CURSOR_NORTH_WEST = 8,
  CURSOR_UP = 9,       // no cursor key pressed; also in the other keys' events
  CURSOR_ILLEGAL = 10  // no valid direction
} CURSOR_POSITION;

// CMD_ID_REGISTER_FOR_KEYS.
typedef struct {
  GENERIC_MESSAGE header;   // command 37
  U32 keys;                 // key bits to register
  U32 flag;                 // owner's word, handed back in every key event (0)
  MBOX mailbox;             // owner's mailbox
  KEY_STATE state;          // the edges the owner wants
  KEY_USAGE usage;          // rank
  CURSOR_MODE cursor_mode;  // how the cursor pad is decoded
  BOOLEAN repeat;           // repeat events while the key is held
  BOOLEAN accelerate;       // repeat faster the longer it is held
  BOOLEAN pass;             // set by the keyboard task once registered
} MSG_REGISTER_FOR_KEYS;

// CMD_ID_UNREGISTER_FOR_KEYS.
typedef struct {
  GENERIC_MESSAGE header;  // command 38
  U32 keys;                // key bits to give up
  MBOX mailbox;            // owner's mailbox
} MSG_UNREGISTER_FOR_KEYS;

// CMD_ID_KEY_CHANGE, sent at EXTREMELY_HIGH_PRIORITY; the receiver frees it.
typedef struct {
  GENERIC_MESSAGE header;  // command 39
  U32 key;                 // one key bit
  KEY_STATE state;         // KEY_UP or KEY_DOWN
  U32 count;               // repeat count: 0 without repeat, 1 on the press, 2, 3 ... accelerating
  CURSOR_POSITION cursor;  // cursor direction
  U32 flag;                // the registration's flag word
} MSG_KEY_CHANGE;

// Mails a registration of u32Keys for mboxOwner to the keyboard task ("TKBD").
// FALSE, with nothing sent, while that entry is missing or not valid, or
// when the mailbox refuses the request; TRUE once it is sent (the keyboard
// task frees it). Never waits; callable from any thread.
BOOLEAN U_KEYBOARD_bRegisterKeys(MBOX mboxOwner, U32 u32Keys, KEY_STATE state, BOOLEAN bRepeat,
                                 BOOLEAN bAccelerate, CURSOR_MODE cursorMode, KEY_USAGE usage);
// Mails the removal of one registration per key bit of u32Keys for mboxOwner;
// results as for the registration.
BOOLEAN U_KEYBOARD_bUnregisterKeys(MBOX mboxOwner, U32 u32Keys);
