// The alarm task's services. The count-down timer comes with the alarm task;
// until then its check has nothing to count.
#include "instruments/t_alarm.h"

void T_ALARM_vCheckTimer(void) {}
