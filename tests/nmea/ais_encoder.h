// A test encoder of AIS radio messages as ITU-R M.1371 lays them out: field
// values become bits, the bits an armoured payload (6 bits a character,
// padded with fill bits), the payload one or more VDM sentences with
// fragment count and number, sequential id, channel, fill bits and checksum.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace aistest {

class Bits {
 public:
  // Appends the low `width` bits of v, most significant first (two's
  // complement for negative values).
  Bits& Put(int64_t v, int width) {
    for (int i = width - 1; i >= 0; --i) {
      m_bits.push_back(static_cast<uint8_t>((static_cast<uint64_t>(v) >> i) & 1u));
    }
    return *this;
  }
  // Appends a text of exactly nChars 6-bit characters, padded with '@' (0).
  Bits& Text(const std::string& z, int nChars) {
    for (int i = 0; i < nChars; ++i) {
      const int c = i < static_cast<int>(z.size()) ? static_cast<unsigned char>(z[i]) : '@';
      Put(c >= 64 ? c - 64 : c, 6);
    }
    return *this;
  }
  size_t Size() const { return m_bits.size(); }
  // The armoured payload; *pFill receives the number of fill bits.
  std::string Armour(int* pFill) const {
    std::string z;
    const size_t nChars = (m_bits.size() + 5) / 6;
    for (size_t c = 0; c < nChars; ++c) {
      int v = 0;
      for (size_t b = c * 6; b < c * 6 + 6; ++b) {
        v = (v << 1) | (b < m_bits.size() ? m_bits[b] : 0);
      }
      z.push_back(static_cast<char>(v < 40 ? v + 48 : v + 56));
    }
    *pFill = static_cast<int>(nChars * 6 - m_bits.size());
    return z;
  }

 private:
  std::vector<uint8_t> m_bits;
};

inline std::string Checksummed(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char az[4];
  std::snprintf(az, sizeof az, "%02X", sum & 0xFFu);
  return body + "*" + az;
}

// The sentences of a payload, each "AIVDM,..." without '!' and line end (as
// the receiver hands them to the decoder), at most nPerSentence payload
// characters each; the fill bits go on the last.
inline std::vector<std::string> Sentences(const std::string& payload, int nFill, char channel = 'A',
                                          int nSeq = -1, size_t nPerSentence = 60) {
  std::vector<std::string> out;
  const size_t nParts = payload.empty() ? 1 : (payload.size() + nPerSentence - 1) / nPerSentence;
  for (size_t i = 0; i < nParts; ++i) {
    std::string body = "AIVDM," + std::to_string(nParts) + "," + std::to_string(i + 1) + ",";
    if (nSeq >= 0) body += std::to_string(nSeq);
    body += ",";
    if (channel != 0) body.push_back(channel);
    body += "," + payload.substr(i * nPerSentence, nPerSentence) + "," +
            std::to_string(i + 1 == nParts ? nFill : 0);
    out.push_back(Checksummed(body));
  }
  return out;
}

// Field values of each message, at their raw (transmitted) scale.
struct Msg123 {
  int id = 1, repeat = 0;
  int64_t mmsi = 0;
  int status = 15, rot = 128, sog = 1023, accuracy = 0;
  int64_t lon = 108600000, lat = 54600000;
  int cog = 3600, heading = 511, second = 60, maneuver = 0, spare = 0, raim = 0;
  int64_t comm = 0;
};
struct Msg5 {
  int repeat = 0;
  int64_t mmsi = 0;
  int version = 0;
  int64_t imo = 0;
  std::string callsign, name;
  int type = 0, bow = 0, stern = 0, port = 0, starboard = 0, epfd = 0;
  int month = 0, day = 0, hour = 24, minute = 60, draught = 0;
  std::string destination;
  int dte = 0;
};
struct Msg9 {
  int64_t mmsi = 0;
  int altitude = 4095, sog = 1023, accuracy = 0;
  int64_t lon = 108600000, lat = 54600000;
  int cog = 3600, second = 60, regional = 0, dte = 0, raim = 0;
};
struct Msg18 {
  int64_t mmsi = 0;
  int sog = 1023, accuracy = 0;
  int64_t lon = 108600000, lat = 54600000;
  int cog = 3600, heading = 511, second = 60;
  int unitFlags = 0, raim = 0, selector = 1;  // unit flags and assigned mode: 6 bits
};
struct Msg19 {
  int64_t mmsi = 0;
  int sog = 1023, accuracy = 0;
  int64_t lon = 108600000, lat = 54600000;
  int cog = 3600, heading = 511, second = 60;
  std::string name;
  int type = 0, bow = 0, stern = 0, port = 0, starboard = 0, epfd = 0;
};
struct Msg24 {
  int64_t mmsi = 0;
  int part = 0;
  std::string name;  // part A
  int type = 0;      // part B
  std::string vendor, callsign;
  int bow = 0, stern = 0, port = 0, starboard = 0;
};

inline Bits Encode(const Msg123& m) {
  Bits b;
  b.Put(m.id, 6).Put(m.repeat, 2).Put(m.mmsi, 30).Put(m.status, 4).Put(m.rot, 8).Put(m.sog, 10);
  b.Put(m.accuracy, 1).Put(m.lon, 28).Put(m.lat, 27).Put(m.cog, 12).Put(m.heading, 9).Put(m.second, 6);
  b.Put(m.maneuver, 2).Put(m.spare, 3).Put(m.raim, 1).Put(m.comm, 19);
  return b;
}
inline Bits Encode(const Msg5& m) {
  Bits b;
  b.Put(5, 6).Put(m.repeat, 2).Put(m.mmsi, 30).Put(m.version, 2).Put(m.imo, 30);
  b.Text(m.callsign, 7).Text(m.name, 20).Put(m.type, 8);
  b.Put(m.bow, 9).Put(m.stern, 9).Put(m.port, 6).Put(m.starboard, 6).Put(m.epfd, 4);
  b.Put(m.month, 4).Put(m.day, 5).Put(m.hour, 5).Put(m.minute, 6).Put(m.draught, 8);
  b.Text(m.destination, 20).Put(m.dte, 1).Put(0, 1);
  return b;
}
inline Bits Encode(const Msg9& m) {
  Bits b;
  b.Put(9, 6).Put(0, 2).Put(m.mmsi, 30).Put(m.altitude, 12).Put(m.sog, 10).Put(m.accuracy, 1);
  b.Put(m.lon, 28).Put(m.lat, 27).Put(m.cog, 12).Put(m.second, 6).Put(m.regional, 8).Put(m.dte, 1);
  b.Put(0, 3).Put(0, 1).Put(m.raim, 1).Put(0, 20);
  return b;
}
inline Bits Encode(const Msg18& m) {
  Bits b;
  b.Put(18, 6).Put(0, 2).Put(m.mmsi, 30).Put(0, 8).Put(m.sog, 10).Put(m.accuracy, 1);
  b.Put(m.lon, 28).Put(m.lat, 27).Put(m.cog, 12).Put(m.heading, 9).Put(m.second, 6);
  b.Put(0, 2).Put(m.unitFlags, 6).Put(m.raim, 1).Put(m.selector, 1).Put(0, 19);
  return b;
}
inline Bits Encode(const Msg19& m) {
  Bits b;
  b.Put(19, 6).Put(0, 2).Put(m.mmsi, 30).Put(0, 8).Put(m.sog, 10).Put(m.accuracy, 1);
  b.Put(m.lon, 28).Put(m.lat, 27).Put(m.cog, 12).Put(m.heading, 9).Put(m.second, 6).Put(0, 4);
  b.Text(m.name, 20).Put(m.type, 8).Put(m.bow, 9).Put(m.stern, 9).Put(m.port, 6).Put(m.starboard, 6);
  b.Put(m.epfd, 4).Put(0, 1).Put(0, 1).Put(0, 1).Put(0, 4);
  return b;
}
inline Bits Encode(const Msg24& m) {
  Bits b;
  b.Put(24, 6).Put(0, 2).Put(m.mmsi, 30).Put(m.part, 2);
  if (m.part == 0) {
    b.Text(m.name, 20);
  } else {
    b.Put(m.type, 8).Text(m.vendor, 7).Text(m.callsign, 7);
    b.Put(m.bow, 9).Put(m.stern, 9).Put(m.port, 6).Put(m.starboard, 6).Put(0, 6);
  }
  return b;
}

// The sentences of one message.
template <typename M>
std::vector<std::string> Vdm(const M& m, char channel = 'A', int nSeq = -1) {
  int nFill = 0;
  const std::string payload = Encode(m).Armour(&nFill);
  return Sentences(payload, nFill, channel, nSeq);
}

}  // namespace aistest
