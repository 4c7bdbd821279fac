// The sonar simulator: fills a ping descriptor in the simulation and
// point-of-sale states.
//
// What stands here until the recordings are played: the descriptor is left
// as it was, so the ping task finds it empty and sends nothing on.
#pragma once

#include "sonar/t_n_ping.h"

// Fills pPing with the next recorded ping; the result carries no meaning.
float S_SYNTHSIM_fSynthesizeReturn(PING_DESCRIPTOR* pPing);
