// Host layer of the serial channels.
#include "platform/h_uart.h"

#include <sched.h>
#include <time.h>

#include <cstdlib>
#include <cstring>

#include "kernel/l_clock.h"
#include "platform/dd_uart.h"

namespace {

// The host's sleep that stands in for a yield in a test.
constexpr long kYieldSleepNs = 100'000;

U32 characterTime(U32 u32Baud) {
  U32 u32Chars = u32Baud / 10;
  return u32Chars == 0 ? 0 : 1'000'000 / u32Chars;
}
}  // namespace

U32 H_UART_u32Setup(U8 u8Port, U32 u32Baud, BOOLEAN /*bHalfDuplex*/) {
  DD_UART_vInit(u8Port);
  if (u32Baud != 0) {
    DD_UART_vChangeBaudRate(u8Port, u32Baud);
  }
  DD_UART_vTxRxEnable(u8Port, FALSE, TRUE);
  return u32Baud != 0 ? characterTime(u32Baud) : 0;
}

U32 H_UART_u32SetBaudRate(U8 u8Port, U32 u32BaudRate) {
  if (u32BaudRate == 0) {
    return 0;
  }
  DD_UART_vChangeBaudRate(u8Port, u32BaudRate);
  return characterTime(u32BaudRate);
}

void H_UART_vSetMode(U8 u8Port, UART_MODE mode) {
  switch (mode) {
    case UART_OFF:
      DD_UART_vTxRxEnable(u8Port, FALSE, FALSE);
      break;
    case UART_HALF_DUPLEX_RECEIVE:
      DD_UART_vTxRxEnable(u8Port, FALSE, TRUE);
      break;
    case UART_HALF_DUPLEX_TRANSMIT:
      DD_UART_vTxRxEnable(u8Port, TRUE, FALSE);
      break;
    case UART_FULL_DUPLEX:
      DD_UART_vTxRxEnable(u8Port, TRUE, TRUE);
      break;
    default:
      break;
  }
}

void H_UART_vPutChar(U8 u8Port, BYTE c) {
  while (!DD_UART_bTxBufferEmpty(u8Port)) {
  }
  DD_UART_vSendByte(u8Port, c);
}

U16 H_UART_u16FetchRx(U8 u8Port) { return DD_UART_u8Getch(u8Port); }

void H_UART_vShutdown(U8 u8Port) { DD_UART_vKill(u8Port); }

void H_UART_vYield() {
  // The environment is read once; the test clock is turned on before the
  // unit's first thread and never off, so it is asked each time.
  static const bool s_bSleepAlways = [] {
    const char* z = std::getenv("SONARHEAD_YIELD_SLEEP");
    return z != nullptr && std::strcmp(z, "1") == 0;
  }();
  if (!s_bSleepAlways && !L_CLOCK_bTestClock()) {
    sched_yield();
    return;
  }
  const struct timespec pause = {0, kYieldSleepNs};
  nanosleep(&pause, nullptr);
}
