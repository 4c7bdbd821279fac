// Serial channels through pseudo-terminals: set-up, transmit enable, bytes
// intact both ways, a full ring that holds the reader back, a missing device.
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <string>
#include <thread>

#include "kernel/l_clock.h"
#include "kernel/l_tclock.h"
#include "kernel/l_utils.h"
#include "platform/dd_uart.h"
#include "platform/h_uart.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_uart {

SUPPORT_TESTS_START_THREADS();

namespace {
std::string allBytes(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += static_cast<char>(i * 13 % 256);
  }
  return s;
}

std::string fetchAll(U8 u8Port, size_t n) {
  std::string s;
  SUPPORT_bWaitUntil([&] {
    while (DD_UART_bRxCharAvail(u8Port)) {
      s += static_cast<char>(H_UART_u16FetchRx(u8Port));
    }
    return s.size() >= n;
  });
  return s;
}

class Uart : public ::testing::Test {
 protected:
  void SetUp() override { L_UTILS_vInitKernel(); }
  SUPPORT_ScratchRoot m_root;
};

TEST_F(Uart, SetUpReceivesOnlyUntilTransmitIsEnabled) {
  SUPPORT_PtyPair line(m_root.file("/dev/ttyO1"));
  EXPECT_EQ(H_UART_u32Setup(1, 9600, FALSE), 1041u);
  H_UART_vPutChar(1, 'x');
  EXPECT_EQ(line.receive(1, 100), "");
  H_UART_vSetMode(1, UART_HALF_DUPLEX_TRANSMIT);
  H_UART_vPutChar(1, 'y');
  EXPECT_EQ(line.receive(1, 2000), "y");
  EXPECT_EQ(H_UART_u32SetBaudRate(1, 4800), 2083u);
  EXPECT_EQ(H_UART_u32SetBaudRate(1, 14400), 694u);  // not in the table: speed kept
  EXPECT_EQ(H_UART_u32SetBaudRate(1, 0), 0u);
  H_UART_vShutdown(1);
}

TEST_F(Uart, BytesArriveIntactBothWaysAtOnce) {
  SUPPORT_PtyPair line(m_root.file("/dev/ttyO3"));
  ASSERT_EQ(H_UART_u32Setup(2, 115200, FALSE), 86u);
  H_UART_vSetMode(2, UART_FULL_DUPLEX);
  std::string sOut = allBytes(1000);
  std::string sIn = allBytes(700);
  ASSERT_TRUE(line.send(sIn));
  for (char c : sOut) {
    H_UART_vPutChar(2, static_cast<BYTE>(c));
  }
  EXPECT_EQ(line.receive(sOut.size(), 5000), sOut);
  EXPECT_EQ(fetchAll(2, sIn.size()), sIn);
  EXPECT_TRUE(SUPPORT_bWaitUntil([] { return DD_UART_bIsTxShifterEmpty(2) == TRUE; }));
  H_UART_vShutdown(2);
}

TEST_F(Uart, FullRingHoldsTheReaderWithoutLosingBytes) {
  SUPPORT_PtyPair line(m_root.file("/dev/ttyO4"));
  H_UART_u32Setup(0, 9600, FALSE);
  std::string sIn = allBytes(600);
  ASSERT_TRUE(line.send(sIn));
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return DD_UART_u32RxCount(0) == 255; }));
  EXPECT_EQ(H_UART_u16FetchRx(0), static_cast<U8>(sIn[0]));
  ASSERT_TRUE(SUPPORT_bWaitUntil([] { return DD_UART_u32RxCount(0) == 255; }));  // the 256th came in
  std::string sOut(1, sIn[0]);
  sOut += fetchAll(0, sIn.size() - 1);
  EXPECT_EQ(sOut, sIn);
  EXPECT_EQ(H_UART_u16FetchRx(0), 255);  // empty: 255, nothing moves
  EXPECT_EQ(DD_UART_u32RxCount(0), 0u);
  H_UART_vShutdown(0);
}

TEST_F(Uart, MissingDeviceAndPortThreeLeaveChannelsClosed) {
  for (U8 u8Port : {U8{0}, U8{3}}) {
    EXPECT_EQ(H_UART_u32Setup(u8Port, 4800, FALSE), 2083u);
    H_UART_vSetMode(u8Port, UART_FULL_DUPLEX);
    H_UART_vPutChar(u8Port, 'a');
    EXPECT_FALSE(DD_UART_bRxCharAvail(u8Port));
    EXPECT_EQ(H_UART_u16FetchRx(u8Port), 255);
    EXPECT_EQ(DD_UART_u32FetchTxCount(u8Port), 0u);
    EXPECT_TRUE(DD_UART_bIsTxShifterEmpty(u8Port));
    H_UART_vShutdown(u8Port);
  }
}

// A transfer's yield between its tries is no kernel wait: on the test clock
// the kernel's time stands still while a thread of the unit yields, though
// another thread of the unit sleeps until a deadline the clock would
// otherwise jump to.
TEST(UartYield, TheTestClockStandsStillWhileAThreadOfTheUnitYields) {
  L_TCLOCK_vStart();
  L_UTILS_vInitKernel();
  std::atomic<bool> bWoken{false};
  std::thread sleeper = SUPPORT_unitThread([&] {
    L_CLOCK_Sleep(1000);
    bWoken = true;
  });
  // The clock moves only once both threads wait: the sleeper is asleep
  // when this returns.
  L_CLOCK_Sleep(1);
  struct timespec before, after;
  L_CLOCK_vNow(&before);
  for (int i = 0; i < 100; ++i) H_UART_vYield();
  L_CLOCK_vNow(&after);
  EXPECT_EQ(after.tv_sec, before.tv_sec);
  EXPECT_EQ(after.tv_nsec, before.tv_nsec);
  EXPECT_FALSE(bWoken.load());
  // A kernel wait lets it move on.
  EXPECT_TRUE(SUPPORT_bWaitUntil([&] { return bWoken.load(); }, 5000));
  sleeper.join();
}
}  // namespace

}  // namespace test_uart
