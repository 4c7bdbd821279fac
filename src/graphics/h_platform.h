// Board set-up at start, called once by Main before the tasks start: the
// palettes of the icons and of the chart primitives.
#pragma once

// Points the icon palette at the 16 colours from colour-table slot 80 on
// and the chart primitives' palette at the colours from slot 148 on. Both
// point into the table, so later changes of those slots show at once.
void H_PLATFORM_vSetup();
