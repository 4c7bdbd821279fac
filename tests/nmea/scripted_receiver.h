// A device on the far end of serial channel 2 for the whole-unit tests: a
// thread reads what the unit sends, cuts it into sentences and binary frames
// (kept in order for the test) and answers as the device would; what the
// device sends once a second goes out only when the test says a second has
// passed, so the test, which also delivers the NMEA task's ticks, sets the
// pace. The same behaviour as scripts/gps-receiver, in the test's hands.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nmea/t_nmea.h"
#include "support/pty_pair.h"
#include "support/wait_until.h"
#include "nmea_sentences.h"

enum class DEVICE { UBLOX, SIRF, LEGACY, COMPASS, REMOTE };

class ScriptedReceiver {
 public:
  ScriptedReceiver(const SUPPORT_PtyPair& line, DEVICE eDevice) : m_line(line), m_eDevice(eDevice) {
    m_reader = std::thread([this] { read(); });
  }
  ~ScriptedReceiver() {
    m_bStop.store(true);
    m_reader.join();
  }
  ScriptedReceiver(const ScriptedReceiver&) = delete;
  ScriptedReceiver& operator=(const ScriptedReceiver&) = delete;

  // One second of the device's own output: a GPS sends a fix, the
  // recommended minimum and its sky at the periods it was told (or, while
  // it speaks its binary protocol, one frame); the heading sensor pitch,
  // roll and heading.
  void second() {
    std::string s;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_eDevice == DEVICE::COMPASS) {
        s = nmeatest::nmea("ZIDI160,-5,12") + nmeatest::kHDG;
      } else if (m_bBinary) {
        s = std::string("\xA0\xA2\x00\x02\x29\x00\x00\x29\xB0\xB3", 10);
      } else if (m_eDevice != DEVICE::REMOTE) {
        if (due("GGA")) s += nmeatest::kGGA;
        if (due("RMC")) s += nmeatest::kRMC1;
        if (due("GSA")) s += nmeatest::nmea(kSkyGsa);
        if (due("GSV"))
          for (const char* z : kSkyGsv) s += nmeatest::nmea(z);
      }
      ++m_nSecond;
    }
    send(s);
  }
  // Sends sentence by sentence, each once the unit has taken the one
  // before: channel 2's receive queue has 256 places and drops the bytes of
  // a burst that a slow unit has not read yet (other bytes go out at once).
  void send(const std::string& s) const {
    for (size_t nFrom = 0; nFrom < s.size();) {
      const size_t nEnd = s.find('\n', nFrom);
      const size_t nTo = nEnd == std::string::npos ? s.size() : nEnd + 1;
      const U32 u32Before = T_NMEA_u32SentencesTaken();
      m_line.send(s.substr(nFrom, nTo - nFrom));
      if (s[nFrom] == '$' || s[nFrom] == '!')
        SUPPORT_bWaitUntil([&] { return T_NMEA_u32SentencesTaken() != u32Before; }, 10000);
      nFrom = nTo;
    }
  }

  // What the unit sent so far: sentences with their line end, binary frames
  // whole, anything else byte by byte.
  std::vector<std::string> items() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items;
  }
  // Waits until at least n items have come (bounded); all of them.
  std::vector<std::string> waitItems(size_t n, int nMillis = 120000) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_arrived.wait_for(lock, std::chrono::milliseconds(nMillis), [&] { return m_items.size() >= n; });
    return m_items;
  }
  // Waits until an item equal to s has come at index nFrom or later; its
  // index, or -1 when none comes in time.
  int waitFor(const std::string& s, size_t nFrom, int nMillis = 120000) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    int nAt = -1;
    m_arrived.wait_for(lock, std::chrono::milliseconds(nMillis), [&] {
      for (size_t i = nFrom; i < m_items.size(); ++i)
        if (m_items[i] == s) return (nAt = static_cast<int>(i)) >= 0;
      return false;
    });
    return nAt;
  }
  size_t count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.size();
  }
  bool binary() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bBinary;
  }

  // The sky: satellites 4, 7, 16 and 23 in use.
  static constexpr const char* kSkyGsa = "GPGSA,A,3,04,07,16,23,,,,,,,,,1.8,0.9,1.5";
  static constexpr const char* kSkyGsv[] = {
      "GPGSV,2,1,06,04,40,083,46,07,25,308,41,09,70,010,22,16,55,150,44",
      "GPGSV,2,2,06,23,61,225,48,27,25,200,60"};

 private:
  bool due(const char* zName) const {
    auto it = m_periods.find(zName);
    const int nPeriod = it == m_periods.end() ? 1 : it->second;
    return nPeriod > 0 && m_nSecond % nPeriod == 0;
  }

  void read() {
    std::string sBuffer;
    while (!m_bStop.load()) {
      pollfd pfd{m_line.fd(), POLLIN, 0};
      if (poll(&pfd, 1, 20) <= 0) continue;
      char ac[512];
      const ssize_t n = ::read(m_line.fd(), ac, sizeof ac);
      if (n <= 0) continue;
      sBuffer.append(ac, static_cast<size_t>(n));
      for (std::string sItem; !(sItem = cut(sBuffer)).empty();) take(sItem);
    }
  }

  // The first whole item of the buffer, taken off it; empty while it is
  // incomplete.
  static std::string cut(std::string& s) {
    size_t nLength = 0;
    const auto u8 = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.empty()) return "";
    if (u8(0) == 0xA0 && s.size() >= 2 && u8(1) == 0xA2) {
      if (s.size() < 4) return "";
      nLength = (u8(2) << 8 | u8(3)) + 8u;
    } else if (u8(0) == 0xB5 && s.size() >= 2 && u8(1) == 0x62) {
      if (s.size() < 6) return "";
      nLength = (u8(4) | u8(5) << 8) + 8u;
    } else if (s[0] == '$') {
      const size_t nEnd = s.find('\n');
      if (nEnd == std::string::npos) return "";
      nLength = nEnd + 1;
    } else {
      nLength = (u8(0) == 0xA0 || u8(0) == 0xB5) && s.size() < 2 ? 0 : 1;
    }
    if (nLength == 0 || s.size() < nLength) return "";
    std::string sItem = s.substr(0, nLength);
    s.erase(0, nLength);
    return sItem;
  }

  void take(const std::string& s) {
    std::string sAnswer;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_items.push_back(s);
      sAnswer = answer(s);
    }
    m_arrived.notify_all();
    if (!sAnswer.empty()) m_line.send(sAnswer);
  }

  // What the device says to an item, and what the item changes in it.
  std::string answer(const std::string& s) {
    const size_t nStar = s.find('*');
    const std::string sBody = s[0] == '$' && nStar != std::string::npos ? s.substr(1, nStar - 1) : "";
    char acName[8] = "";
    int nA = 0, nB = 0;
    switch (m_eDevice) {
      case DEVICE::UBLOX:
        if (sBody == "PUBX,04") return nmeatest::nmea("PUBX,04,081500.00,120326,29700.00,1880,18,0,0,");
        if (std::sscanf(sBody.c_str(), "PUBX,40,%3[A-Z],0,%d", acName, &nA) == 2) m_periods[acName] = nA;
        break;
      case DEVICE::SIRF:
        if (sBody == "PSRF101,0,0,0,0,0,0,12,1") return nmeatest::nmea("PSRF150,1");
        if (sBody == "PSRF100,0,38400,8,1,0") m_bBinary = true;
        if (s.size() > 4 && static_cast<unsigned char>(s[0]) == 0xA0 &&
            static_cast<unsigned char>(s[4]) == 0x81)
          m_bBinary = false;
        if (std::sscanf(sBody.c_str(), "PSRF103,%d,00,%d,01", &nA, &nB) == 2) {
          static const char* const azNames[] = {"GGA", "GLL", "GSA", "GSV", "RMC", "VTG"};
          if (nA >= 0 && nA < 6) m_periods[azNames[nA]] = nB;
        }
        break;
      case DEVICE::COMPASS:
        if (sBody.rfind("ZIDI150,", 0) == 0) return "\x06";
        break;
      default:
        break;
    }
    return "";
  }

  const SUPPORT_PtyPair& m_line;
  const DEVICE m_eDevice;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_arrived;
  std::vector<std::string> m_items;
  std::map<std::string, int> m_periods;  // seconds between sentences, by name (1 when not told)
  bool m_bBinary = false;                // speaking the binary protocol
  int m_nSecond = 0;
  std::atomic<bool> m_bStop{false};
  std::thread m_reader;
};
