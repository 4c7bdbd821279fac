// Serial driver.
#include "platform/dd_uart.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "kernel/l_clock.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "kernel/h_hostpath.h"

namespace {
constexpr U8 PORTS = 3;
constexpr U32 RING = 256;
constexpr tcflag_t KEEP_BAUD_BITS = 0x100F;
// How long a reader looks at its line before checking whether the channel
// was closed.
constexpr int READER_POLL_MS = 50;

struct XLAT_BAUD_STD {
  U32 baudrate;      // bits a second
  speed_t baudbits;  // the terminal's speed code
};

constexpr std::array<XLAT_BAUD_STD, 9> xbtable = {{{300, B300},
                                                   {1200, B1200},
                                                   {2400, B2400},
                                                   {4800, B4800},
                                                   {9600, B9600},
                                                   {19200, B19200},
                                                   {38400, B38400},
                                                   {57600, B57600},
                                                   {115200, B115200}}};

struct UART_INFO_STD {
  const char* dev_name;                     // device path
  std::atomic<int> dev_handle{0};           // open descriptor; 0 or less: closed
  SEMA receive_sema;                        // signalled for every received byte
  std::atomic<BOOLEAN> xmit_enable{FALSE};  // bytes are written only while TRUE
  bool bReaderRunning = false;              // a reader thread runs (under lock)
  std::atomic<U32> generation{0};           // moves on at every close; ends the reader
  std::atomic<U32> getidx{0};               // next byte to hand out (consumer only)
  std::atomic<U32> putidx{0};               // next byte to store (reader only)
  std::array<U8, RING> qbuffer{};           // receive ring
  std::mutex lock;                          // guards bReaderRunning; the waits below
  std::condition_variable ringFreed;        // the consumer took a byte
  std::condition_variable readerEnded;
};

// Never destroyed: a reader thread may still look at its channel while the
// process ends.
std::array<UART_INFO_STD, PORTS>& uart_info = *new std::array<UART_INFO_STD, PORTS>;
const bool s_bTableSet = [] {
  uart_info[0].dev_name = "/dev/ttyO4";
  uart_info[0].receive_sema = SEMA_RECEIVE_RDY_UART0;
  uart_info[1].dev_name = "/dev/ttyO1";
  uart_info[1].receive_sema = SEMA_RECEIVE_RDY_UART1;
  uart_info[2].dev_name = "/dev/ttyO3";
  uart_info[2].receive_sema = SEMA_RECEIVE_RDY_UART2;
  return true;
}();

struct READER_ARG {
  UART_INFO_STD* pInfo;  // the channel
  int fd;                // the descriptor this reader owns
  U32 generation;        // the channel's generation it reads for
};

// One byte a read into the ring; waits while the ring is full so that no
// byte is ever dropped. Ends at end of file or an error, which is how a
// closed channel stops it; the reader closes its descriptor then.
void* DD_UART_ReadThread(void* pArg) {
  READER_ARG arg = *static_cast<READER_ARG*>(pArg);
  delete static_cast<READER_ARG*>(pArg);
  UART_INFO_STD& info = *arg.pInfo;
  auto closed = [&] { return info.generation.load() != arg.generation; };
  while (!closed()) {
    pollfd pfd{arg.fd, POLLIN, 0};
    int nReady = L_CLOCK_nPoll(&pfd, 1, READER_POLL_MS);
    if (nReady < 0 && errno == EINTR) {
      continue;
    }
    if (nReady == 0) {
      continue;
    }
    U32 u32Put = info.putidx.load(std::memory_order_relaxed);
    U8 u8Byte;
    ssize_t n = read(arg.fd, &u8Byte, 1);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    info.qbuffer[u32Put] = u8Byte;
    U32 u32Next = (u32Put + 1) % RING;
    auto freed = [&] { return closed() || u32Next != info.getidx.load(std::memory_order_acquire); };
    if (L_CLOCK_bTestClock()) {
      // The test clock cannot see this condition: look again after each
      // millisecond of the kernel's time.
      while (!freed()) L_CLOCK_Sleep(1);
    } else {
      std::unique_lock<std::mutex> guard(info.lock);
      info.ringFreed.wait(guard, freed);
    }
    if (closed()) {
      break;
    }
    info.putidx.store(u32Next, std::memory_order_release);
    L_SEMA_Signal(info.receive_sema);
  }
  close(arg.fd);
  std::lock_guard<std::mutex> guard(info.lock);
  info.bReaderRunning = false;
  info.readerEnded.notify_all();
  return nullptr;
}

UART_INFO_STD* channel(U8 u8Port) { return u8Port < PORTS ? &uart_info[u8Port] : nullptr; }

UART_INFO_STD* openChannel(U8 u8Port) {
  UART_INFO_STD* p = channel(u8Port);
  return p != nullptr && p->dev_handle.load() > 0 ? p : nullptr;
}
}  // namespace

void DD_UART_vInit(U8 u8Port) {
  UART_INFO_STD* p = channel(u8Port);
  if (p == nullptr) {
    return;
  }
  if (p->dev_handle.load() <= 0) {
    int fd = open(H_HOSTPATH_sMap(p->dev_name).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      return;
    }
    p->dev_handle.store(fd);
  }
  int fd = p->dev_handle.load();
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) {
    return;
  }
  tio.c_iflag = 0;
  tio.c_oflag = 0;
  tio.c_lflag = 0;
  tio.c_cflag = (tio.c_cflag & KEEP_BAUD_BITS) | CS8 | CREAD | CLOCAL;
  tcsetattr(fd, TCSANOW, &tio);

  std::unique_lock<std::mutex> guard(p->lock);
  if (!p->bReaderRunning) {
    p->bReaderRunning = true;
    // The reader owns its own descriptor, so that closing the channel
    // can never leave it reading a number the system gave to another file.
    auto* pArg = new READER_ARG{p, dup(fd), p->generation.load()};
    const pthread_t reader =
        pArg->fd < 0 ? pthread_t{} : L_UTILS_threadCreateSimpleThread("uart", DD_UART_ReadThread, pArg);
    // Nobody joins a reader: a closed channel's reader ends on its own.
    if (reader != pthread_t{}) pthread_detach(reader);
    if (reader == pthread_t{}) {
      if (pArg->fd >= 0) {
        close(pArg->fd);
      }
      delete pArg;
      p->bReaderRunning = false;
    }
  }
}

void DD_UART_vChangeBaudRate(U8 u8Port, U32 u32Baud) {
  UART_INFO_STD* p = openChannel(u8Port);
  if (p == nullptr) {
    return;
  }
  for (const XLAT_BAUD_STD& row : xbtable) {
    if (row.baudrate == u32Baud) {
      termios tio{};
      if (tcgetattr(p->dev_handle.load(), &tio) != 0) {
        return;
      }
      cfsetispeed(&tio, row.baudbits);
      cfsetospeed(&tio, row.baudbits);
      tcsetattr(p->dev_handle.load(), TCSANOW, &tio);
      return;
    }
  }
}

void DD_UART_vTxRxEnable(U8 u8Port, BOOLEAN bTransmit, BOOLEAN bReceive) {
  UART_INFO_STD* p = channel(u8Port);
  if (p == nullptr) {
    return;
  }
  p->xmit_enable.store(bTransmit);
  if (p->dev_handle.load() <= 0) {
    return;
  }
  termios tio{};
  if (tcgetattr(p->dev_handle.load(), &tio) != 0) {
    return;
  }
  if (bReceive) {
    tio.c_cflag |= CREAD;
  } else {
    tio.c_cflag &= ~static_cast<tcflag_t>(CREAD);
  }
  tcsetattr(p->dev_handle.load(), TCSANOW, &tio);
}

void DD_UART_vSendByte(U8 u8Port, BYTE c) {
  UART_INFO_STD* p = openChannel(u8Port);
  if (p == nullptr || !p->xmit_enable.load()) {
    return;
  }
  while (write(p->dev_handle.load(), &c, 1) < 0 && errno == EINTR) {
  }
}

U8 DD_UART_u8Getch(U8 u8Port) {
  UART_INFO_STD* p = channel(u8Port);
  if (p == nullptr) {
    return 255;
  }
  U32 u32Get = p->getidx.load(std::memory_order_relaxed);
  if (u32Get == p->putidx.load(std::memory_order_acquire)) {
    return 255;
  }
  U8 u8 = p->qbuffer[u32Get];
  {
    std::lock_guard<std::mutex> guard(p->lock);
    p->getidx.store((u32Get + 1) % RING, std::memory_order_release);
  }
  p->ringFreed.notify_all();
  return u8;
}

BOOLEAN DD_UART_bRxCharAvail(U8 u8Port) {
  UART_INFO_STD* p = openChannel(u8Port);
  return p != nullptr && p->getidx.load() != p->putidx.load(std::memory_order_acquire) ? TRUE : FALSE;
}

U32 DD_UART_u32RxCount(U8 u8Port) {
  UART_INFO_STD* p = channel(u8Port);
  if (p == nullptr) {
    return 0;
  }
  return (p->putidx.load(std::memory_order_acquire) + RING - p->getidx.load()) % RING;
}

U32 DD_UART_u32FetchTxCount(U8 u8Port) {
  UART_INFO_STD* p = openChannel(u8Port);
  int nQueued = 0;
  if (p == nullptr || ioctl(p->dev_handle.load(), TIOCOUTQ, &nQueued) != 0 || nQueued < 0) {
    return 0;
  }
  return static_cast<U32>(nQueued);
}

BOOLEAN DD_UART_bIsTxShifterEmpty(U8 u8Port) { return DD_UART_u32FetchTxCount(u8Port) == 0 ? TRUE : FALSE; }

BOOLEAN DD_UART_bTxComplete(U8 u8Port) { return DD_UART_bIsTxShifterEmpty(u8Port); }

BOOLEAN DD_UART_bTxBufferEmpty(U8 /*u8Port*/) { return TRUE; }

U8 DD_UART_u8GetRxStatus(U8 /*u8Port*/) { return 0; }

U32 DD_UART_u32ReadReceiveError(U8 /*u8Port*/) { return 0; }

BOOLEAN DD_UART_bIsRxIntEnabled(U8 /*u8Port*/) { return TRUE; }

void DD_UART_vKill(U8 u8Port) {
  UART_INFO_STD* p = channel(u8Port);
  if (p == nullptr) {
    return;
  }
  int fd = p->dev_handle.exchange(0);
  if (fd > 0) {
    close(fd);
  }
  // The reader holds its own descriptor of the line and ends at its next
  // look; a later open waits for it, so that one reader serves a channel.
  std::unique_lock<std::mutex> guard(p->lock);
  p->generation.fetch_add(1);
  p->ringFreed.notify_all();
  if (L_CLOCK_bTestClock()) {
    // The reader's look comes on the kernel's clock, which moves only while
    // this thread waits on it too.
    for (int i = 0; i < 2000 && p->bReaderRunning; ++i) {
      guard.unlock();
      L_CLOCK_Sleep(1);
      guard.lock();
    }
    return;
  }
  p->readerEnded.wait_for(guard, std::chrono::seconds(2), [&] { return !p->bReaderRunning; });
}
