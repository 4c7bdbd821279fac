// The alarm task's services to the other tasks.
#pragma once

// The once-a-second check of the count-down timer, run by the data-box
// task's tick. The count-down timer is not built yet: it does nothing.
void T_ALARM_vCheckTimer(void);
