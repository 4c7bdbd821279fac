// The waypoint-group screens, run inside the navigation task. This much
// serves the menu task until the screens are built.
#pragma once

// When the group screen takes input, ends it: its keys and layer are given
// back and the chart's pop-up window goes off. Otherwise nothing.
void T_NAV_GROUP_vShutdown(void);
