// What the NMEA tests share: the known sentences of a GPS and heading
// sensor, completing a sentence, and reading entries back.
#pragma once

#include <cstdio>
#include <string>

#include "core/h_database.h"

// In a namespace of their own: the navigation tests have readers of the same
// names, and a batch of test files can see both.
namespace nmeatest {

// A fix, two recommended-minimum sentences a second apart and a heading
// sensor's heading, with their checksums.
inline const std::string kGGA = "$GPGGA,081500,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*46\r\n";
inline const std::string kRMC1 = "$GPRMC,081500,A,4807.038,N,01131.000,E,022.4,084.4,120326,003.1,W*60\r\n";
inline const std::string kRMC2 = "$GPRMC,081501,A,4807.040,N,01131.010,E,022.4,084.4,120326,003.1,W*6F\r\n";
inline const std::string kHDG = "$HCHDG,350.0,0.0,E,15.0,E*70\r\n";

// The sentence with '$', its checksum and line end.
inline std::string nmea(const std::string& sBody) {
  unsigned u = 0;
  for (char c : sBody) u ^= static_cast<unsigned char>(c);
  char ac[8];
  std::snprintf(ac, sizeof ac, "*%02X\r\n", u);
  return "$" + sBody + ac;
}

// An entry's value, or an odd value when it cannot be fetched.
inline S32 s32(FOURCHARID id) {
  S32 v = -12345;
  H_DATABASE_bFetchS32(id, &v, nullptr, nullptr);
  return v;
}
inline U32 u32(FOURCHARID id) {
  U32 v = 12345;
  H_DATABASE_bFetchU32(id, &v, nullptr, nullptr);
  return v;
}
inline float f32(FOURCHARID id) {
  float v = -1.0f;
  H_DATABASE_bFetchFloat(id, &v, nullptr, nullptr);
  return v;
}

}  // namespace nmeatest
