// Buzzer.
#include "platform/h_tone.h"

#include <fcntl.h>
#include <unistd.h>

#include "kernel/l_utils.h"
#include "kernel/h_hostpath.h"
#include "platform/hs_board.h"

namespace {
int s_fdBuzzer = -1;      // the open buzzer, -1 when closed
bool s_bStandIn = false;  // the open buzzer is the scratch root's record

int openBuzzer(const char* zPath) { return open(H_HOSTPATH_sMap(zPath).c_str(), O_WRONLY | O_CLOEXEC); }
}  // namespace

void H_TONE_vInit() {}

void H_TONE_vStartTone(float fFrequency) {
  S32 s32Frequency = static_cast<S32>(fFrequency);
  if (!opt_notone && s_fdBuzzer < 0) {
    int fd = openBuzzer("/dev/buzzer0");
    if (fd <= 0) {
      if (fd == 0) {
        close(fd);
      }
      fd = openBuzzer("/dev/buzzer");
    }
    if (fd > 0) {
      s_fdBuzzer = fd;
      s_bStandIn = HS_BOARD_bIsStandIn(fd);
      if (s_bStandIn) {
        // The record grows; earlier runs and tones stay readable.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_APPEND);
        HS_BOARD_vRecordBuzzer(fd, "open", false, 0);
      }
    } else if (fd == 0) {
      close(fd);
    }
  }
  if (s_fdBuzzer < 0) {
    return;
  }
  if (s_bStandIn) {
    HS_BOARD_vRecordBuzzer(s_fdBuzzer, "write", true, s32Frequency);
  } else if (write(s_fdBuzzer, &s32Frequency, sizeof s32Frequency) < 0) {
    // A buzzer that refuses the value stays silent, as a missing one.
  }
}

void H_TONE_vStopTone() {
  if (s_fdBuzzer < 0) {
    return;
  }
  if (s_bStandIn) {
    HS_BOARD_vRecordBuzzer(s_fdBuzzer, "close", false, 0);
  }
  close(s_fdBuzzer);
  s_fdBuzzer = -1;
  s_bStandIn = false;
}
