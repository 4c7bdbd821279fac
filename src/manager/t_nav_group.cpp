// The waypoint-group screens: none takes input yet, so there is nothing to
// end.
#include "manager/t_nav_group.h"

void T_NAV_GROUP_vShutdown(void) {}
