// A GPS fix for the whole unit: a GGA sentence on channel 2's line, sent
// again and again until the navigation task has registered on it; and the
// framing of any sentence.
#pragma once

#include <cstdio>
#include <string>

#include "nav/t_nav.h"
#include "support/pty_pair.h"
#include "support/wait_until.h"

// An NMEA sentence of the body: '$', the body, '*', its checksum, CR LF.
inline std::string NAV_TEST_sSentence(const std::string& sBody) {
  U8 cs = 0;
  for (char c : sBody) cs ^= static_cast<U8>(c);
  char ac[8];
  std::snprintf(ac, sizeof ac, "*%02X\r\n", cs);
  return "$" + sBody + ac;
}

inline bool NAV_TEST_bFix(const SUPPORT_PtyPair& line, int nMillis) {
  static const std::string kGGA = "$GPGGA,081500,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*46\r\n";
  return SUPPORT_bWaitUntil(
      [&] {
        line.send(kGGA);
        return T_NAV_sGetActions().u32GpsRegistrations >= 1;
      },
      nMillis);
}
