// The unit's own NMEA 0183 sentences on serial channel 2: each second a
// snapshot of the live values, then depth and heading, and a four-second
// rotation of position, course, temperature, date and the navigation
// sentences that an autopilot follows.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/u_convert.h"
#include "graphics/u_wstring.h"
#include "nav/navmath.h"
#include "navdata/t_nav_twr.h"
#include "nmea/t_nmea.h"
#include "nmea/u_uart.h"

namespace {

// Every sentence in this file goes to this channel, the same channel 2 that the setup code moves
// to diagnostic rates when output is on.
constexpr U8 kChannel = 2;
// send drops any sentence whose formatted text reaches 155 characters, keeping five bytes for what
// T_NMEA_nCompleteSentence adds.
constexpr size_t kSentenceBytes = 160;  // room for the longest sentence with its ending
// At one call per second, APB, BWR, RMB and RMC each go out every two seconds, and GLL, VTG, GGA
// and ZDA every four.
constexpr int kRotation = 4;
// Only RMB clamps; APB and BWR send the full cross-track error and distance.
constexpr double kMaxRmbXte = 9.99;   // nautical miles the RMB field holds
constexpr double kMaxRmbDtg = 999.9;  // likewise the distance to go
// cleanName replaces these in waypoint names because each one either separates fields or marks
// sentence structure in NMEA 0183.
constexpr const char* kReserved = ",*$!\\^~";

// Advances even when output is off, so the rotation keeps its pace.
int s_nState = 0;  // the rotation step, advanced on every call

// One numeric field: its text, empty when the value is absent or not a
// finite number, so that a field never carries what the value was not.
struct FIELD {
  // snprintf truncates to 47 characters if a value needs more.
  char ac[48];
  // Returns a pointer into the FIELD. A temporary FIELD lives until the end of the full
  // expression, which is why fields are built inside the send argument list.
  const char* operator()() const { return ac; }
};

FIELD field(const char* zFormat, double dValue, bool bHave = true) {
  FIELD f{};
  // With %3.1f, 12.345 gives "12.3". NaN, infinity or bHave false leave the field empty.
  if (bHave && std::isfinite(dValue)) std::snprintf(f.ac, sizeof f.ac, zFormat, dValue);
  return f;
}

FIELD intField(const char* zFormat, int nValue, bool bHave) {
  FIELD f{};
  if (bHave) std::snprintf(f.ac, sizeof f.ac, zFormat, nValue);
  return f;
}

// A letter field: empty for 0.
FIELD letter(char c) {
  // letter(0) leaves a zero first byte, so the field is empty.
  FIELD f{};
  f.ac[0] = c;
  return f;
}

// Formats the sentence from '$' to '*', completes it with its checksum and
// line end and sends it whole; a sentence that would not fit is not sent.
[[gnu::format(printf, 1, 2)]] void send(const char* zFormat, ...) {
  char ac[kSentenceBytes];
  va_list args;
  va_start(args, zFormat);
  const int n = std::vsnprintf(ac, sizeof ac, zFormat, args);
  va_end(args);
  // A sentence of 154 characters is sent (154 + 5 = 159 < 160); one of 155 is dropped whole rather
  // than cut.
  if (n < 0 || static_cast<size_t>(n) + 5 >= sizeof ac) return;
  // Completes the sentence in place and returns its length. Zero or a negative length sends
  // nothing.
  const int nLength = T_NMEA_nCompleteSentence(ac, sizeof ac);
  if (nLength > 0) U_UART_bTransmitData(kChannel, ac, nLength);
}

bool fetchBool(FOURCHARID id) {
  BOOLEAN b = FALSE;
  return H_DATABASE_bFetchBoolean(id, &b, nullptr, nullptr) && b;
}

// By default a value flagged invalid still counts, as long as the fetch succeeds. Callers pass
// true where a stale value must not be sent.
bool fetchFloat(FOURCHARID id, float* pf, bool bMustBeValid = false) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchFloat(id, pf, &bValid, nullptr) && (!bMustBeValid || bValid);
}

bool fetchU32(FOURCHARID id, U32* pu, bool bMustBeValid = false) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchU32(id, pu, &bValid, nullptr) && (!bMustBeValid || bValid);
}

bool fetchS32(FOURCHARID id, S32* ps, bool bMustBeValid = false) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchS32(id, ps, &bValid, nullptr) && (!bMustBeValid || bValid);
}

// A name an autopilot reads within its field: its reserved characters,
// controls and anything beyond ASCII become '_'.
void cleanName(char* p) {
  for (; *p != 0; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // For example, "A,B*" becomes "A_B_".
    if (c < 0x20 || c >= 0x7F || std::strchr(kReserved, c) != nullptr) *p = '_';
  }
}

void copyName(U32 u32Slot, char (&sName)[12]) {
  std::memset(sName, 0, sizeof sName);
  // No slot gives an empty name. The final byte is forced to 0, so at most 11 characters remain.
  if (u32Slot != T_NAV_NO_ID) T_NAV_vCopyWaypointName(u32Slot, sName, sizeof sName);
  sName[sizeof sName - 1] = 0;
  cleanName(sName);
}

// Three calendar fields of two digits each and a comma.
void twoDigits(char (&sOut)[8], int a, int b, int c) {
  const int an[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    // Negative values print as 00, and values above 99 keep only their last two digits. For
    // example, 7, 5, 9 gives "070509,".
    const int n = an[i] < 0 ? 0 : an[i] % 100;
    sOut[2 * i] = static_cast<char>('0' + n / 10);
    sOut[2 * i + 1] = static_cast<char>('0' + n % 10);
  }
  sOut[6] = ',';
  sOut[7] = 0;
}

void gatherGps(NMEA_OUT_DATA& d) {
  S32 s32Dst = 0;
  S32 s32Zone = 0;
  U32 u32Fix = 0;
  S32 s32Lat = 0;
  S32 s32Lon = 0;
  U32 u32Time = 0;
  // Any early return leaves bGPSValid false, so the GPS sentences go out in their empty form. The
  // zone and daylight settings need no validity flag; the fix does.
  if (!fetchS32(DBID_SDST, &s32Dst) || !fetchS32(DBID_SLTZ, &s32Zone)) return;
  if (!fetchU32(DBID_IPFI, &u32Fix, true) || u32Fix == 0) return;
  if (!fetchS32(DBID_ILAT, &s32Lat, true) || !fetchS32(DBID_ILON, &s32Lon, true)) return;
  const POINT pt{s32Lon, s32Lat};
  tag_position pos{};
  if (nv_MeterToDegr(&pt, &pos) != NV_OK) return;
  if (!fetchU32(DBID_IDTM, &u32Time, true)) return;
  if (!fetchFloat(DBID_IHDG, &d.fHeading, true) || !fetchFloat(DBID_ISPD, &d.fSpeed, true)) return;
  // gmtime_r reads u32Time as seconds since the epoch and breaks it down in UTC.
  const time_t t = static_cast<time_t>(u32Time);
  struct tm utc {};
  gmtime_r(&t, &utc);
  twoDigits(d.sTime, utc.tm_hour, utc.tm_min, utc.tm_sec);
  twoDigits(d.sDate, utc.tm_mday, utc.tm_mon + 1, utc.tm_year % 100);
  T_NMEA_vFormatPosition(pos.lat, pos.lon, d.sPosition);
  d.nFixIndicator = u32Fix;
  // The zone is in minutes, and daylight time adds 60. A zone of -300 with daylight time on gives
  // -240, which ZDA prints as -04,00.
  d.nLocalTimeZone = s32Zone + (s32Dst != 0 ? 60 : 0);
  d.bGPSValid = TRUE;
}

void gatherNav(NMEA_OUT_DATA& d) {
  U32 u32Orig = 0;
  U32 u32Dest = 0;
  BOOLEAN bAce = FALSE;
  BOOLEAN bPpd = FALSE;
  // Requires a GPS fix. A missing item leaves bNavValid false while bNavOutEnabled stays set, so
  // the navigation sentences send their empty form.
  if (!d.bGPSValid || !fetchU32(DBID_IOWP, &u32Orig) || !fetchU32(DBID_IDWP, &u32Dest) ||
      !fetchFloat(DBID_ITRK, &d.fTRK) || !fetchFloat(DBID_IXTE, &d.fXTE) || !fetchFloat(DBID_IBRG, &d.fBRG) ||
      !fetchFloat(DBID_IDTG, &d.fDTG) || !fetchFloat(DBID_IDCV, &d.fDCV) ||
      !H_DATABASE_bFetchBoolean(DBID_IACE, &bAce, nullptr, nullptr) ||
      !H_DATABASE_bFetchBoolean(DBID_IPPD, &bPpd, nullptr, nullptr)) {
    return;
  }
  POINT ptDest{};
  T_NAV_vCopyWaypointPoint(u32Dest, &ptDest);
  tag_position pos{};
  if (nv_MeterToDegr(&ptDest, &pos) != NV_OK) return;
  T_NMEA_vFormatPosition(pos.lat, pos.lon, d.sDestPosition);
  // In a Unicode language, fixed ASCII placeholders replace both waypoint names.
  if (U_WSTRING_bIsUnicodeLanguage()) {
    std::strcpy(d.sOrigName, "PREV_WPT");
    std::strcpy(d.sDestName, "NEXT_WPT");
  } else {
    copyName(u32Orig, d.sOrigName);
    copyName(u32Dest, d.sDestName);
  }
  d.bACE = bAce ? TRUE : FALSE;
  d.bPPD = bPpd ? TRUE : FALSE;
  d.bNavValid = TRUE;
}

void gather(NMEA_OUT_DATA& d) {
  // Cleared first so nothing from an earlier call survives. With output off, every flag stays
  // false and no sentence goes out.
  d = NMEA_OUT_DATA{};
  if (!fetchBool(DBID_SNOE)) return;
  d.bNMEAOutEnabled = TRUE;
  d.bGPSOutEnabled = fetchBool(DBID_SNGE) ? TRUE : FALSE;
  d.bHaveMagneticVariation = fetchFloat(DBID_IMGV, &d.fMagneticVariation) ? TRUE : FALSE;
  d.bHaveHeadingTrue = fetchFloat(DBID_IHDC, &d.fHeadingTrue) ? TRUE : FALSE;
  d.bHaveMagneticSensorHeading = fetchFloat(DBID_IHDM, &d.fMagneticSensorHeading) ? TRUE : FALSE;
  if (d.bGPSOutEnabled) gatherGps(d);
  U32 u32Navigating = 0;
  // Navigation output needs its setting on and a nonzero INIP.
  if (fetchBool(DBID_SNNE) && fetchU32(DBID_INIP, &u32Navigating) && u32Navigating != 0) {
    d.bNavOutEnabled = TRUE;
    gatherNav(d);
  }
  // The depth must be flagged valid; the offset only has to be fetchable.
  d.bDepthValid =
      fetchFloat(DBID_IDEP, &d.fDepth, true) && fetchFloat(DBID_SDPO, &d.fDepthOffset) ? TRUE : FALSE;
  d.bTempValid = fetchFloat(DBID_ITMP, &d.fTemp, true) ? TRUE : FALSE;
}

// The variation's size and side (empty without a variation).
FIELD variation(const NMEA_OUT_DATA& d) {
  // The size is unsigned and the side is given separately, so -3.2 gives "3.2" and W.
  return field("%3.1f", std::fabs(d.fMagneticVariation), d.bHaveMagneticVariation);
}

FIELD variationSide(const NMEA_OUT_DATA& d) {
  if (!d.bHaveMagneticVariation || !std::isfinite(d.fMagneticVariation)) return letter(0);
  return letter(d.fMagneticVariation < 0 ? 'W' : 'E');
}

// A true bearing made magnetic (empty without a variation).
FIELD magnetic(const NMEA_OUT_DATA& d, float fTrue) {
  // Adding 360 before the modulo keeps the result in 0 to 360. True 10 with a variation of -3.2
  // gives 373.2, then 13.2.
  return field("%3.1f", std::fmod(double{fTrue} - d.fMagneticVariation + 360.0, 360.0),
               d.bHaveMagneticVariation);
}

double knots(float fSpeed) { return dConvertFromInternal(fSpeed, D_SPEED, U_KNOTS); }
double nauticalMiles(float fDistance) { return dConvertFromInternal(fDistance, D_DISTANCE, U_NAUT_MILES); }

void sendDPT(const NMEA_OUT_DATA& d) {
  const char* zTalker = T_NMEA_pTalker();
  if (!d.bDepthValid) {
    send("$%sDPT,,*", zTalker);
    return;
  }
  // The first field is the depth less its offset and the second is the offset, both converted to
  // metres.
  send("$%sDPT,%s,%s*", zTalker,
       field("%3.1f", dConvertFromInternal(d.fDepth - d.fDepthOffset, D_DEPTH, U_METRES))(),
       field("%3.1f", dConvertFromInternal(d.fDepthOffset, D_DEPTH, U_METRES))());
}

void sendHDG(const NMEA_OUT_DATA& d) {
  const char* zTalker = T_NMEA_pTalker();
  // HDG is gated on the GPS fix even though its heading comes from the magnetic sensor.
  if (!d.bGPSValid) {
    send("$%sHDG,,,V,,V*", zTalker);
    return;
  }
  float fDeviation = 0.0f;
  char cDirection = 0;
  T_NMEA_vGetMagDeviation(&fDeviation, &cDirection);
  // Any direction character other than E or W becomes an empty field.
  if (cDirection != 'E' && cDirection != 'W') cDirection = 0;
  send("$%sHDG,%s,%s,%s,%s,%s*", zTalker,
       field("%3.1f", d.fMagneticSensorHeading, d.bHaveMagneticSensorHeading)(), field("%3.1f", fDeviation)(),
       letter(cDirection)(), variation(d)(), variationSide(d)());
}

void sendHDT(const NMEA_OUT_DATA& d) {
  const char* zTalker = T_NMEA_pTalker();
  if (!d.bGPSValid) {
    send("$%sHDT,,T*", zTalker);
    return;
  }
  send("$%sHDT,%s,T*", zTalker, field("%3.1f", d.fHeadingTrue, d.bHaveHeadingTrue)());
}

void sendGLL(const NMEA_OUT_DATA& d) {
  if (!d.bGPSValid) {
    send("$%sGLL,,,,,,V*", T_NMEA_pTalker());
    return;
  }
  // sPosition and sTime each end with a comma, so they join straight into fields before the A.
  send("$%sGLL,%s%sA*", T_NMEA_pTalker(), d.sPosition, d.sTime);
}

void sendVTG(const NMEA_OUT_DATA& d) {
  if (!d.bGPSValid) {
    send("$%sVTG,,T,,M,,N,,K*", T_NMEA_pTalker());
    return;
  }
  send("$%sVTG,%s,T,%s,M,%s,N,%s,K*", T_NMEA_pTalker(), field("%3.1f", d.fHeading)(),
       magnetic(d, d.fHeading)(), field("%3.1f", knots(d.fSpeed))(),
       field("%3.1f", dConvertFromInternal(d.fSpeed, D_SPEED, U_KPH))());
}

void sendMTW(const NMEA_OUT_DATA& d) {
  if (!d.bTempValid) {
    send("$%sMTW,,*", T_NMEA_pTalker());
    return;
  }
  send("$%sMTW,%s,C*", T_NMEA_pTalker(),
       field("%3.1f", dConvertFromInternal(d.fTemp, D_TEMPERATURE, U_CELSIUS))());
}

void sendRMC(const NMEA_OUT_DATA& d) {
  if (!d.bGPSValid) {
    send("$%sRMC,,V,,,,,,,,,*", T_NMEA_pTalker());
    return;
  }
  // sDate ends with a comma, so the variation follows it directly.
  send("$%sRMC,%sA,%s%s,%s,%s%s,%s*", T_NMEA_pTalker(), d.sTime, d.sPosition,
       field("%3.1f", knots(d.fSpeed))(), field("%3.1f", d.fHeading)(), d.sDate, variation(d)(),
       variationSide(d)());
}

void sendGGA(const NMEA_OUT_DATA& d) {
  if (!d.bGPSValid) {
    send("$%sGGA,,,,,,0,,,,,,,,*", T_NMEA_pTalker());
    return;
  }
  U32 u32Satellites = 0;
  float fHdop = 0.0f;
  float fAltitude = 0.0f;
  const bool bSatellites = fetchU32(DBID_ISAN, &u32Satellites);
  const bool bHdop = fetchFloat(DBID_IHDP, &fHdop);
  const bool bAltitude = fetchFloat(DBID_IALT, &fAltitude);
  float fAge = 0.0f;
  U32 u32Station = 0;
  // Age and station are filled only for fix indicator 2, with both values valid.
  const bool bDifferential =
      d.nFixIndicator == 2 && fetchFloat(DBID_IDGA, &fAge, true) && fetchU32(DBID_IDGS, &u32Station, true);
  // The lone "," argument yields two empty fields after M, the geoidal separation and its unit.
  send("$%sGGA,%s%s%u,%s,%s,%s,M,%s,%s,%s*", T_NMEA_pTalker(), d.sTime, d.sPosition,
       static_cast<unsigned>(d.nFixIndicator),
       intField("%02d", static_cast<int>(u32Satellites), bSatellites)(), field("%3.1f", fHdop, bHdop)(),
       field("%3.1f", fAltitude, bAltitude)(), ",", field("%3.1f", fAge, bDifferential)(),
       intField("%04d", static_cast<int>(u32Station), bDifferential)());
}

void sendZDA(const NMEA_OUT_DATA& d) {
  if (!d.bGPSValid) {
    send("$%sZDA,,,,,,*", T_NMEA_pTalker());
    return;
  }
  // The zone in minutes is split into hours and minutes, with the sign printed separately. So 330
  // gives "05,30" and -240 gives "-04,00".
  const S32 s32Zone = d.nLocalTimeZone < 0 ? -d.nLocalTimeZone : d.nLocalTimeZone;
  // "20" is prefixed to the two-digit year taken from sDate.
  send("$%sZDA,%s%c%c,%c%c,20%c%c,%s%02d,%02d*", T_NMEA_pTalker(), d.sTime, d.sDate[0], d.sDate[1],
       d.sDate[2], d.sDate[3], d.sDate[4], d.sDate[5], d.nLocalTimeZone < 0 ? "-" : "",
       static_cast<int>(s32Zone / 60), static_cast<int>(s32Zone % 60));
}

}  // namespace

// Fills 25 characters plus the NUL: "DDMM.MMMM,H," is 12 characters and "DDDMM.MMMM,H," is 13. For
// example, 49.2742 degrees north gives "4916.4520,N,".
void T_NMEA_vFormatPosition(double dLat, double dLon, char (&sOut)[26]) {
  // Whole degrees and minutes to four places; minutes that would print as
  // 60.0000 are a whole degree more.
  auto split = [](double dDegrees, int* pnDegrees, double* pdMinutes) {
    const double dAbs = std::fabs(dDegrees);
    *pnDegrees = static_cast<int>(dAbs);
    *pdMinutes = (dAbs - *pnDegrees) * 60.0;
    // 0.99999999 degrees gives 59.9999994 minutes, which rounds to 600000. It therefore prints as
    // 0100.0000 rather than 0060.0000.
    if (std::round(*pdMinutes * 10000.0) >= 600000.0) {
      *pnDegrees += 1;
      *pdMinutes = 0.0;
    }
  };
  int nLat = 0;
  int nLon = 0;
  double dLatMinutes = 0.0;
  double dLonMinutes = 0.0;
  split(dLat, &nLat, &dLatMinutes);
  split(dLon, &nLon, &dLonMinutes);
  // A position off the globe cannot widen the fields past the text.
  nLat = std::clamp(nLat, 0, 90);
  nLon = std::clamp(nLon, 0, 180);
  // The hemisphere comes from the sign of the input, so a latitude of -0.5 prints as
  // "0030.0000,S,".
  std::snprintf(sOut, sizeof sOut, "%02d%07.4f,%c,%03d%07.4f,%c,", nLat, dLatMinutes, dLat < 0 ? 'S' : 'N',
                nLon, dLonMinutes, dLon < 0 ? 'W' : 'E');
}

void T_NMEA_vTransmitAPB(NMEA_OUT_DATA* pData) {
  const NMEA_OUT_DATA& d = *pData;
  // Nothing is sent unless navigation output is on. Without valid navigation, a placeholder with V
  // flags goes out.
  if (!d.bNavOutEnabled) return;
  if (!d.bNavValid) {
    send("$%sAPB,A,V,,,,V,V,,,,,,,*", T_NMEA_pTalker());
    return;
  }
  // A negative cross-track error is sent as R. fTRK fills the origin-to-destination bearing, and
  // fBRG fills both the bearing to destination and the heading to steer.
  send("$%sAPB,A,A,%s,%c,N,%c,%c,%s,T,%s,%s,T,%s,T*", T_NMEA_pTalker(),
       field("%5.3f", std::fabs(nauticalMiles(d.fXTE)))(), d.fXTE < 0 ? 'R' : 'L', d.bACE ? 'A' : 'V',
       d.bPPD ? 'A' : 'V', field("%3.1f", d.fTRK)(), d.sDestName, field("%3.1f", d.fBRG)(),
       field("%3.1f", d.fBRG)());
}

void T_NMEA_vTransmitBWR(NMEA_OUT_DATA* pData) {
  const NMEA_OUT_DATA& d = *pData;
  if (!d.bNavOutEnabled) return;
  if (!d.bNavValid) {
    send("$%sBWR,,,,,,,,,,,,*", T_NMEA_pTalker());
    return;
  }
  // The magnetic bearing field is empty when no variation is known.
  send("$%sBWR,%s%s%s,T,%s,M,%s,N,%s*", T_NMEA_pTalker(), d.sTime, d.sDestPosition, field("%3.1f", d.fBRG)(),
       magnetic(d, d.fBRG)(), field("%5.3f", nauticalMiles(d.fDTG))(), d.sDestName);
}

void T_NMEA_vTransmitRMB(NMEA_OUT_DATA* pData) {
  const NMEA_OUT_DATA& d = *pData;
  if (!d.bNavOutEnabled) return;
  if (!d.bNavValid) {
    send("$%sRMB,V,,,,,,,,,,,,V*", T_NMEA_pTalker());
    return;
  }
  // A cross-track error of 12.4 nm is sent as 9.990. The status is A when either bACE or bPPD is
  // set.
  send("$%sRMB,A,%s,%c,%s,%s,%s%s,%s,%s,%c*", T_NMEA_pTalker(),
       field("%5.3f", std::fmin(std::fabs(nauticalMiles(d.fXTE)), kMaxRmbXte))(), d.fXTE < 0 ? 'R' : 'L',
       d.sOrigName, d.sDestName, d.sDestPosition,
       field("%5.3f", std::fmin(nauticalMiles(d.fDTG), kMaxRmbDtg))(), field("%3.1f", d.fBRG)(),
       field("%3.1f", knots(d.fDCV))(), d.bACE || d.bPPD ? 'A' : 'V');
}

void T_NMEA_vHandleTransmit(void) {
  NMEA_OUT_DATA d;
  gather(d);
  // DPT goes out on every call, and HDG and HDT also go out on every call when GPS output is on.
  if (d.bNMEAOutEnabled) sendDPT(d);
  if (d.bGPSOutEnabled) {
    sendHDG(d);
    sendHDT(d);
  }
  const bool bGps = d.bGPSOutEnabled != FALSE;
  const bool bOut = d.bNMEAOutEnabled != FALSE;
  // Steps 0 and 2 send APB, BWR and MTW, with GLL and VTG on step 0 and GGA and ZDA on step 2.
  // Steps 1 and 3 send RMB and RMC.
  switch (s_nState) {
    case 0:
    case 2:
      T_NMEA_vTransmitAPB(&d);
      T_NMEA_vTransmitBWR(&d);
      if (s_nState == 0) {
        if (bGps) sendGLL(d);
        if (bGps) sendVTG(d);
      } else {
        if (bGps) sendGGA(d);
        if (bGps) sendZDA(d);
      }
      if (bOut) sendMTW(d);
      break;
    default:
      T_NMEA_vTransmitRMB(&d);
      if (bGps) sendRMC(d);
      break;
  }
  s_nState = (s_nState + 1) % kRotation;
}
