// The edit and selection screens of the navigation task.
#include "manager/t_nav_edit.h"

// There is no target list yet: nothing holds a highlight to move.
void T_NAV_vDeleteTargetListIndex(U32, U32) {}

BOOLEAN T_NAV_EDIT_bHandleKeys(MSG_KEY_CHANGE*) { return FALSE; }

void T_NAV_EDIT_vReset(U32) {}
