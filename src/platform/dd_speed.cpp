// Paddle-wheel pulse counter.
#include "platform/dd_speed.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/error.h"
#include "kernel/h_hostpath.h"
#include "platform/hs_board.h"
#include "platform/u_reset.h"

namespace {
int s_fdCounter = -1;       // the open counter, -1 before DD_SPEED_vInit
bool s_bStandIn = false;    // the counter is the scratch root's pulse file
U32 s_u32LastCount = 0;     // the last running count read
bool s_bHaveCount = false;  // a first count has been read
}  // namespace

void DD_SPEED_vInit() {
  s_fdCounter = open(H_HOSTPATH_sMap("/dev/paddlewheel").c_str(), O_RDONLY | O_CLOEXEC);
  if (s_fdCounter < 0) {
    ERROR_error("./Working/SOURCE/Platform/AM335X/dd_speed", 71, "DD_SPEED_vInit open?");
    U_RESET_vReset(FALSE, FALSE);
  }
  s_bStandIn = HS_BOARD_bIsStandIn(s_fdCounter);
  s_bHaveCount = false;
}

U32 DD_SPEED_u32GetPulses() {
  U32 u32Count = 0;
  ssize_t n = s_bStandIn ? HS_BOARD_nReadPulseCount(s_fdCounter, &u32Count)
                         : read(s_fdCounter, &u32Count, sizeof u32Count);
  if (n != static_cast<ssize_t>(sizeof u32Count)) {
    return 0;
  }
  if (!s_bHaveCount) {
    s_bHaveCount = true;
    s_u32LastCount = u32Count;
    return 0;
  }
  U32 u32Pulses = u32Count - s_u32LastCount;  // the counter wraps at 2^32
  s_u32LastCount = u32Count;
  return u32Pulses;
}
