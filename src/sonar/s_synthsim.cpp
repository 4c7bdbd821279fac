// The sonar simulator.
#include "sonar/s_synthsim.h"

float S_SYNTHSIM_fSynthesizeReturn(PING_DESCRIPTOR* /*pPing*/) { return 0.0f; }
