// A scripted far end of serial channel 2, played on the channel's queues
// (5 out of the unit, 6 into it) with the transfers' clock driven by their
// own waits: whenever a wait finds nothing to do, the far end takes what the
// unit sent and, when its script says so, answers; when it has nothing to
// say the clock moves on by 10 ms. So a test meets a 120-s silence in a
// moment, and every byte the unit sent is kept for the test to compare.
// The far end is played in the unit's thread (its waits) while the test's
// thread asks about it: its state is kept under a lock of its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "kernel/l_queue.h"
#include "kernel/lsvc.h"
#include "service/u_xmodem.h"

namespace scripted {

// After the unit has sent nUnitBytes more bytes, the far end answers sReply
// (possibly nothing: it stays silent).
struct STEP {
  size_t nUnitBytes;
  std::string sReply;
};

class Line {
 public:
  explicit Line(std::vector<STEP> script) : m_script(std::move(script)) {
    L_QUEUE_Purge(Q_RECEIVE_UART2);
    L_QUEUE_Purge(Q_TRANSMIT_UART2);
    s_pLine.store(this);
    U_XMODEM_vSetClock(&s_clock);
  }
  ~Line() {
    U_XMODEM_vSetClock(nullptr);
    s_pLine.store(nullptr);
  }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  // Everything the unit sent.
  std::string unitSent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    takeUnitBytes();
    return m_sFromUnit;
  }
  // The driven clock's ticks now.
  U32 now() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_u32Ticks;
  }
  // The tick at which the far end last put a byte into the unit's queue.
  U32 lastReplyAt() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_u32LastReply;
  }
  // TRUE once every step has been played and its reply delivered.
  bool scriptDone() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iStep == m_script.size() && m_sPending.empty();
  }

 private:
  static U32 ticks() { return s_pLine.load()->now(); }
  static void idle() {
    Line* pLine = s_pLine.load();
    std::lock_guard<std::mutex> lock(pLine->m_mutex);
    pLine->step();
  }

  void takeUnitBytes() {
    U8 u8 = 0;
    while (L_QUEUE_Get(Q_TRANSMIT_UART2, &u8) == lsSUCCESS) m_sFromUnit += static_cast<char>(u8);
  }

  void step() {
    takeUnitBytes();
    while (m_iStep < m_script.size() && m_sPending.empty() &&
           m_sFromUnit.size() >= m_nConsumed + m_script[m_iStep].nUnitBytes) {
      m_nConsumed += m_script[m_iStep].nUnitBytes;
      m_sPending = m_script[m_iStep].sReply;
      ++m_iStep;
    }
    size_t nPut = 0;
    while (nPut < m_sPending.size()) {
      const U16 u16 = static_cast<U8>(m_sPending[nPut]);
      if (L_QUEUE_Put(Q_RECEIVE_UART2, &u16) != lsSUCCESS) break;
      ++nPut;
    }
    m_sPending.erase(0, nPut);
    if (nPut > 0) {
      m_u32LastReply = m_u32Ticks;
    } else {
      m_u32Ticks += 10;
    }
  }

  static inline std::atomic<Line*> s_pLine{nullptr};
  static constexpr U_XMODEM_CLOCK s_clock = {ticks, idle};
  mutable std::mutex m_mutex;  // guards all below
  std::vector<STEP> m_script;
  size_t m_iStep = 0;            // next step
  size_t m_nConsumed = 0;        // unit bytes the played steps waited for
  std::string m_sFromUnit;       // all the unit sent
  std::string m_sPending;        // reply bytes not yet in the queue
  U32 m_u32Ticks = 0x7FFFFF00u;  // starts far from 0: differences must be wrap-safe anyway
  U32 m_u32LastReply = 0;
};

// The CRC-16/XMODEM of data, bit by bit (independent of the unit's table).
inline unsigned crc(const std::string& s) {
  unsigned reg = 0;
  for (unsigned char c : s) {
    reg ^= static_cast<unsigned>(c) << 8;
    for (int bit = 0; bit < 8; ++bit)
      reg = (reg & 0x8000u) != 0 ? ((reg << 1) ^ 0x1021u) & 0xFFFFu : (reg << 1) & 0xFFFFu;
  }
  return reg;
}

// One block on the wire: header, number, complement, data, CRC high, low.
inline std::string block(unsigned nNumber, const std::string& sData, unsigned nCrcXor = 0) {
  std::string s;
  s += static_cast<char>(sData.size() == 128 ? 0x01 : 0x02);
  s += static_cast<char>(nNumber & 0xFF);
  s += static_cast<char>(255 - (nNumber & 0xFF));
  s += sData;
  const unsigned nCrc = crc(sData) ^ nCrcXor;
  s += static_cast<char>(nCrc >> 8);
  s += static_cast<char>(nCrc & 0xFF);
  return s;
}

// n bytes of a repeatable pattern that holds every byte value.
inline std::string pattern(size_t n, unsigned nSeed = 0) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + nSeed * 13 + (i >> 8)) & 0xFF);
  return s;
}

inline const std::string kC = "C";
inline const std::string kEot = "\x04";
inline const std::string kAck = "\x06";
inline const std::string kNak = "\x15";
inline const std::string kCan = "\x18";
inline const std::string kEightCan = std::string(8, '\x18');

}  // namespace scripted
