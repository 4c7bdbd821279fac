/*
 * Builds sonar co-processor transmit commands and receive blocks byte by byte, and runs a FIFO
 * standing in for the device. SUPPORT_makeReceiveBlock reuses SUPPORT_makeTxCommand to echo a
 * sequence. SUPPORT_CoprocFifo keeps the driver's written command bytes in m_sent, collected by
 * take() before each play and each commands() call, and hands them out as whole 247-byte commands.
 */
#include "support/coproc_command.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

namespace {
// Writes v little-endian: v = 0x1234 with nBytes 2 puts 0x34 at i and 0x12 at i + 1.
void putLe(SUPPORT_TX_COMMAND& a, size_t i, uint32_t v, size_t nBytes) {
  for (size_t k = 0; k < nBytes; ++k) {
    a[i + k] = static_cast<uint8_t>(v >> (8 * k));
  }
}
}  // namespace

SUPPORT_TX_COMMAND SUPPORT_makeTxCommand(std::initializer_list<SUPPORT_TX_SEQUENCE> sequences,
                                         uint8_t u8Count) {
  SUPPORT_TX_COMMAND a{};
  size_t o = 0;
  for (const SUPPORT_TX_SEQUENCE& s : sequences) {
    // Each sequence takes 41 bytes. Six fill bytes 0 to 245; a seventh would start at 246 and is
    // dropped.
    if (o + 41 > 246) {
      break;
    }
    putLe(a, o + 0, s.u16FreqKHz, 2);
    a[o + 2] = s.u8Cycles;
    a[o + 3] = s.u8Mode;
    a[o + 4] = 1;   // output
    a[o + 5] = 50;  // duty cycle
    // Pulses 1 and 2 lie 7 and 14 bytes in: their mode bytes are at o + 10 and o + 17, and their
    // duty bytes at o + 12 and o + 19.
    for (size_t p = 1; p < 3; ++p) {
      a[o + 7 * p + 3] = 3;  // the other pulses send nothing
      a[o + 7 * p + 5] = 50;
    }
    putLe(a, o + 21, s.u32Power, 4);
    putLe(a, o + 25, s.u32Power, 4);
    a[o + 32] = s.u8PeriodUs;
    putLe(a, o + 33, s.u16Samples, 2);
    putLe(a, o + 35, s.u16Noise, 2);
    a[o + 39] = 0xFD;  // receivers enabled
    o += 41;
  }
  // The count is written whatever number of sequences were placed.
  a[246] = u8Count;
  return a;
}

SUPPORT_TX_COMMAND SUPPORT_makeTxCommand(std::initializer_list<SUPPORT_TX_SEQUENCE> sequences) {
  return SUPPORT_makeTxCommand(sequences, static_cast<uint8_t>(sequences.size()));
}

std::vector<uint8_t> SUPPORT_samples(size_t n, std::initializer_list<std::pair<size_t, uint8_t>> peaks,
                                     uint8_t u8Base) {
  std::vector<uint8_t> v(n, u8Base);
  for (const auto& [i, u8] : peaks) {
    if (i < n) v[i] = u8;
  }
  return v;
}

std::vector<uint8_t> SUPPORT_makeReceiveBlock(const SUPPORT_TX_SEQUENCE& sequence,
                                              const std::array<SUPPORT_RX_CHANNEL, 3>& channels,
                                              uint32_t u32Header) {
  const size_t nNoise = sequence.u16Noise;
  const size_t nEcho = sequence.u16Samples;
  // The 45 bytes are 4 of header and 41 of sequence. For example, 2 noise and 3 echo samples give
  // 45 + 3 * 5 = 60 bytes.
  std::vector<uint8_t> block(45 + 3 * (nNoise + nEcho), 0);
  for (size_t k = 0; k < 4; ++k) block[k] = static_cast<uint8_t>(u32Header >> (8 * k));
  const SUPPORT_TX_COMMAND command = SUPPORT_makeTxCommand({sequence});
  // A one-sequence command's first 41 bytes are exactly its sequence 0.
  std::copy(command.begin(), command.begin() + 41, block.begin() + 4);
  for (size_t c = 0; c < 3; ++c) {
    const SUPPORT_RX_CHANNEL& channel = channels[c];
    for (size_t k = 0; k < nNoise && k < channel.noise.size(); ++k) block[45 + c + 3 * k] = channel.noise[k];
    for (size_t k = 0; k < nEcho && k < channel.echo.size(); ++k) {
      block[45 + 3 * nNoise + c + 3 * k] = channel.echo[k];
    }
  }
  return block;
}

SUPPORT_CoprocFifo::SUPPORT_CoprocFifo(const std::string& sPath, size_t nRoom) {
  ::unlink(sPath.c_str());
  // If mkfifo fails, m_fd stays -1 and bOpen() is false.
  if (::mkfifo(sPath.c_str(), 0600) != 0) return;
  // Read-write, so the open has both ends and does not wait for the driver. Non-blocking, so
  // take() stops when the FIFO is empty.
  m_fd = ::open(sPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  // The resize result is ignored; bPlay reads the real size back.
  if (m_fd >= 0) (void)::fcntl(m_fd, F_SETPIPE_SZ, static_cast<int>(nRoom));
}

SUPPORT_CoprocFifo::~SUPPORT_CoprocFifo() {
  if (m_fd >= 0) ::close(m_fd);
}

void SUPPORT_CoprocFifo::take() {
  uint8_t au8[4096];
  // Stops at the first read returning 0 or -1, which includes an empty FIFO.
  for (ssize_t n; (n = ::read(m_fd, au8, sizeof au8)) > 0;) m_sent.insert(m_sent.end(), au8, au8 + n);
}

bool SUPPORT_CoprocFifo::bPlay(const std::vector<uint8_t>& block) {
  // Commands already waiting are drained first, so the block lies ahead of the next ping's
  // command.
  take();
  const int nRoom = ::fcntl(m_fd, F_GETPIPE_SZ);
  int nWaiting = 0;
  if (nRoom < 0 || ::ioctl(m_fd, FIONREAD, &nWaiting) != 0 ||
      block.size() + 247 > static_cast<size_t>(nRoom - nWaiting)) {
    return false;
  }
  return ::write(m_fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
}

std::vector<SUPPORT_TX_COMMAND> SUPPORT_CoprocFifo::commands() {
  take();
  std::vector<uint8_t> bytes;
  bytes.swap(m_sent);
  std::vector<SUPPORT_TX_COMMAND> out;
  // Only whole commands are cut out: 500 bytes give two commands and the last 6 bytes are dropped.
  for (size_t i = 0; i + 247 <= bytes.size(); i += 247) {
    SUPPORT_TX_COMMAND command;
    std::copy(bytes.begin() + static_cast<ptrdiff_t>(i), bytes.begin() + static_cast<ptrdiff_t>(i + 247),
              command.begin());
    out.push_back(command);
  }
  return out;
}
