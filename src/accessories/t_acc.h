// The accessory inventory: the task that knows the accessories of the unit
// (the fixed sensors, the wireless remote and its dongle, and every
// accessory announced by an 'X' settings entry), decides from live entries
// whether each is connected and shows them in the "Accessory Test" view.
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "lang/language.h"
#include "ui/t_view.h"

// A row of the inventory; the list is sorted by name.
typedef struct supportedAccessory {
  LANGUAGE_TEXT pAccessoryName;     // the row's name
  BOOLEAN bConnected;               // as the last update found it
  FOURCHARID FourCharId;            // the entry that tells the state
  U8 unitID;                        // 0: a plain entry; else the accessory unit's number
  struct supportedAccessory* next;  // the next row in name order
  BOOLEAN bShowVer;                 // always FALSE
} SUPPORTED_ACCESSORY;

// How an accessory unit stands on the accessory bus.
typedef enum : U32 {
  CONNECT_STARTUP_OFFLINE = 1,
  CONNECT_STARTUP_ONLINE_NO_DRIVER = 2,
  CONNECT_NO_DRIVER = 3,
  CONNECT_ONLINE = 4,
  CONNECT_OFFLINE = 5,
  CONNECT_GATEWAY = 6,
} UNIT_CONNECT;

// The accessory units by number: a unit numbered T_ACC_UNIT_SLOTS or more
// has no slot and reads as disconnected.
constexpr U32 T_ACC_UNIT_SLOTS = 31;

// The task (mailbox 23, "TAUX"); never returns.
void T_ACC_vMain(void);

// The head of the inventory list. Its nodes stay valid until the list is
// next replaced (a language notice or a reset of the unit).
SUPPORTED_ACCESSORY* T_ACC_pGetAccoryList(void);
// Updates the connection state of every row, as a drawing of the view does.
void T_ACC_vUpdateAccessoryStatus(void);

// Sets the bus state of an accessory unit (the bus task's part; tests).
// Numbers without a slot are ignored.
void T_ACC_vSetUnitStatus(U32 u32Unit, UNIT_CONNECT eStatus);
