// Transmit commands for the sonar co-processor, built byte by byte as the
// wire format lays them out (little-endian, sequence n at 41 x n, the
// sequence count at byte 246), for the driver's and the stand-in's tests;
// receive blocks as the co-processor answers a command, and a FIFO in the
// co-processor's place through which a test plays them.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

struct SUPPORT_TX_SEQUENCE {
  uint16_t u16Samples = 0;    // echo samples per channel
  uint16_t u16Noise = 0;      // noise samples per channel
  uint16_t u16FreqKHz = 200;  // pulse 0
  uint8_t u8Cycles = 8;       // pulse 0
  uint8_t u8Mode = 1;         // pulse 0: 1 timer, 2 DMA, 3 no transmission
  uint32_t u32Power = 3;      // both transmitters: 1 low, 2 medium, 3 high
  uint8_t u8PeriodUs = 26;    // sample period
};

using SUPPORT_TX_COMMAND = std::array<uint8_t, 247>;

// A command with the sequences given (the first 6) and the count u8Count,
// which may differ from the number of sequences.
SUPPORT_TX_COMMAND SUPPORT_makeTxCommand(std::initializer_list<SUPPORT_TX_SEQUENCE> sequences,
                                         uint8_t u8Count);
// The same with the count of sequences given.
SUPPORT_TX_COMMAND SUPPORT_makeTxCommand(std::initializer_list<SUPPORT_TX_SEQUENCE> sequences);

// --- receive blocks -------------------------------------------------------------

// What one receive channel hears: its noise samples, then its echo samples.
struct SUPPORT_RX_CHANNEL {
  std::vector<uint8_t> noise;
  std::vector<uint8_t> echo;
};

// n samples of u8Base, but those named in peaks (index, value).
std::vector<uint8_t> SUPPORT_samples(size_t n, std::initializer_list<std::pair<size_t, uint8_t>> peaks,
                                     uint8_t u8Base = 0);

// The block that answers a ping of the sequence: 4 bytes of u32Header, the
// sequence echoed (41 bytes as sequence 0 of SUPPORT_makeTxCommand lays it
// out), then the three channels interleaved byte by byte, first the
// sequence's u16Noise noise samples, then its u16Samples echo samples
// (channel c's noise sample k at 45 + c + 3k, its echo sample k at 45 +
// 3 x noise + c + 3k). A channel's samples beyond what it gives are 0.
std::vector<uint8_t> SUPPORT_makeReceiveBlock(const SUPPORT_TX_SEQUENCE& sequence,
                                              const std::array<SUPPORT_RX_CHANNEL, 3>& channels,
                                              uint32_t u32Header = 1);

// A FIFO in the place of the co-processor's device: the driver writes its
// commands into it and reads its blocks from it. A block played before a
// ping lies ahead of the ping's command (the commands waiting are taken out
// first), so the ping's read takes the block (whole, when it is as long as
// the read asks for) and the command stays for commands() to take. Make it
// before the driver opens the device.
class SUPPORT_CoprocFifo {
 public:
  // Replaces whatever is at sPath by a FIFO and opens its far end, with room
  // for nRoom bytes.
  explicit SUPPORT_CoprocFifo(const std::string& sPath, size_t nRoom = 1 << 20);
  ~SUPPORT_CoprocFifo();
  SUPPORT_CoprocFifo(const SUPPORT_CoprocFifo&) = delete;
  SUPPORT_CoprocFifo& operator=(const SUPPORT_CoprocFifo&) = delete;

  bool bOpen() const { return m_fd >= 0; }
  // The block for the next ping's read; false when it does not fit whole.
  // Call it only when every block played before has been read.
  bool bPlay(const std::vector<uint8_t>& block);
  // The 247-byte commands written since the last call (a last part shorter
  // than a command is dropped). Call it only when every block played has
  // been read.
  std::vector<SUPPORT_TX_COMMAND> commands();

 private:
  // Whatever waits in the FIFO onto m_sent.
  void take();

  int m_fd = -1;
  std::vector<uint8_t> m_sent;  // the commands' bytes taken out
};
