// NMEA reception: the receive state machine that cuts a port's queue into
// checked sentences, the parser's dispatch table, and the sentences that
// carry position, time, speed, course and heading.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string_view>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "nav/datum.h"
#include "nav/navmath.h"
#include "nav/t_nav.h"
#include "accessories/t_btremote.h"
#include "kernel/h_tick.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "lang/lang.h"
#include "nmea/ais/ais_manager.h"
#include "nmea/t_nmea.h"
#include "nmea/t_nmea_ais.h"
#include "nmea/t_nmea_private.h"
#include "kernel/h_clock.h"
#include "ui/u_menu.h"

namespace {

std::atomic<U32> s_u32SentencesTaken{0};  // whole sentences taken off the ports

constexpr U32 kLiveTimeOut = 4;                   // seconds a live value stays valid
constexpr int kMaxChecksummedPerCall = 12;        // then back to the mailbox and tick
constexpr int kMaxText = NMEA_SENTENCE_SIZE - 1;  // characters before the zero
constexpr U32 kStoredDateBase = 1213461000;       // "STDB"
constexpr U32 kClockStepSeconds = 3600;           // the clock follows the GPS only by whole hours
constexpr double kHdopToMetres = 5.3;             // position error of a legacy receiver per HDOP

// Speed smoothing of one source group (internal, external, network GPS):
// the last ten speeds and the course kept while the boat lies still.
struct SOG_GROUP {
  float afSamples[10];    // speeds, m/s (0 until filled)
  U32 u32Count;           // samples taken
  float fPreviousCourse;  // course of the previous sentence
};
SOG_GROUP s_sogInternal{}, s_sogExternal{}, s_sogNetwork{};

// Heading smoothing of the heading sensor: the last five true headings,
// unwrapped so that neighbours never lie more than 180 degrees apart.
float TrueHeading_5_Samples[5] = {};
U32 Sample_Index_5 = 0;
float fPreIncomingTrueHeading = 0.0f;

U32 time_tLastTime = 0;  // seconds of the last clock setting
float s_fMagDeviation = 0.0f;
char s_cMagDevDirection = 0;
float s_fMagVar = 0.0f;
POSITION s_CurPos{};  // published through "IPOS"

// --- fields ---------------------------------------------------------------

// Walks the fields of a sentence: each ends at the next ','. A field without
// its ',' is missing, and ends the handling of the sentence.
class Fields {
 public:
  explicit Fields(const char* p) : m_p(p) {}
  // The next field; false when its ',' is missing.
  bool next(std::string_view& field) {
    const char* pComma = std::strchr(m_p, ',');
    if (pComma == nullptr) return false;
    field = std::string_view(m_p, static_cast<size_t>(pComma - m_p));
    m_p = pComma + 1;
    return true;
  }
  bool skip() {
    std::string_view field;
    return next(field);
  }
  // What is left (the last field and any checksum).
  const char* rest() const { return m_p; }
  const char** cursor() { return &m_p; }

 private:
  const char* m_p;
};

// A number as the standard conversions read it from the field's start; an
// empty field reads 0, and so does anything that is not a finite number.
double s_dNumber(std::string_view field) {
  char ac[40];
  const size_t n = field.size() < sizeof ac - 1 ? field.size() : sizeof ac - 1;
  std::memcpy(ac, field.data(), n);
  ac[n] = 0;
  const double d = std::strtod(ac, nullptr);
  return std::isfinite(d) ? d : 0.0;
}

// As s_dNumber, for the entries that hold single precision: a value beyond
// its range reads 0 too (it would become infinite).
float s_fNumber(std::string_view field) {
  const float f = static_cast<float>(s_dNumber(field));
  return std::isfinite(f) ? f : 0.0f;
}

long s_lNumber(std::string_view field) {
  char ac[24];
  const size_t n = field.size() < sizeof ac - 1 ? field.size() : sizeof ac - 1;
  std::memcpy(ac, field.data(), n);
  ac[n] = 0;
  return std::strtol(ac, nullptr, 10);
}

bool s_bDigits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Minutes of a position: digits with at most one decimal point (empty reads
// 0). Anything else ("inf", "nan", signs, exponents) is no position.
bool s_bMinutes(std::string_view field, double& dMinutes) {
  bool bPoint = false;
  for (char c : field) {
    if (c == '.' && !bPoint) {
      bPoint = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  dMinutes = s_dNumber(field);
  return true;
}

int s_nTwoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// --- database writes --------------------------------------------------------

void s_vLiveU32(FOURCHARID id, U32 v, ITEM_PRIORITY prio, DATA_TYPE type = D_UNKNOWN) {
  H_DATABASE_bUpdateEverythingU32(id, v, prio, type, nullptr, kLiveTimeOut);
}
void s_vLiveS32(FOURCHARID id, S32 v, ITEM_PRIORITY prio, DATA_TYPE type) {
  H_DATABASE_bUpdateEverythingS32(id, v, prio, type, nullptr, kLiveTimeOut);
}
void s_vLiveFloat(FOURCHARID id, float v, ITEM_PRIORITY prio, DATA_TYPE type) {
  H_DATABASE_bUpdateEverythingFloat(id, v, prio, type, nullptr, kLiveTimeOut);
}

// The heading rule: the course when there is one and the boat moves, else
// the heading stays as it is (the course when none exists yet).
void s_vHeadingRule(bool bCourse, float fCourse, float fSpeed, float fMinSpeed, ITEM_PRIORITY prio) {
  float fHeading = fCourse;
  if (!(bCourse && fSpeed >= fMinSpeed)) H_DATABASE_bFetchFloat(DBID_IHDG, &fHeading, nullptr, nullptr);
  s_vLiveFloat(DBID_IHDG, fHeading, prio, D_HEADING);
}

// Into 0 <= f < 360 (a tiny negative angle plus 360 rounds to 360 itself).
float s_fInto360(float f) {
  if (!std::isfinite(f)) return 0.0f;
  f = std::fmod(f, 360.0f);
  if (f < 0.0f) f += 360.0f;
  return f >= 360.0f ? 0.0f : f;
}

// --- sentences --------------------------------------------------------------

typedef bool NMEA_PARSER(Fields& fields, NMEA_PORT_INFO* pPort);  // true: the tail follows

bool s_bParseGGA(Fields& f, NMEA_PORT_INFO* pPort) {
  const ITEM_PRIORITY prio = pPort->GPSWritePriority;
  if (!f.skip()) return true;  // time
  if (!T_NMEA_bParseLatLon(f.cursor(), prio, nullptr, nullptr)) {
    pPort->u32PFI = 0;
    s_vLiveU32(DBID_IPFI, 0, prio);
    // Keep the last known position shown.
    S32 s32SLat = 0, s32SLon = 0, s32ILat = 0, s32ILon = 0;
    if (H_DATABASE_bFetchS32(DBID_SLAT, &s32SLat, nullptr, nullptr)) {
      H_DATABASE_bFetchS32(DBID_SLON, &s32SLon, nullptr, nullptr);
      const bool bLat = H_DATABASE_bFetchS32(DBID_ILAT, &s32ILat, nullptr, nullptr);
      const bool bLon = H_DATABASE_bFetchS32(DBID_ILON, &s32ILon, nullptr, nullptr);
      if (!bLat || !bLon || s32SLat != s32ILat || s32SLon != s32ILon) {
        s_vLiveS32(DBID_ILAT, s32SLat, prio, D_POSITION_LAT_MM);
        s_vLiveS32(DBID_ILON, s32SLon, prio, D_POSITION_LON_MM);
      }
    }
    return true;
  }
  std::string_view field;
  if (!f.next(field)) return true;
  const U32 u32Quality = static_cast<U32>(s_lNumber(field));
  if (u32Quality != pPort->u32PFI) {
    pPort->u32PFI = u32Quality;
    H_DATABASE_bUpdateValueU32(DBID_UGPS, 1, P_NORMAL);
  }
  s_vLiveU32(DBID_IPFI, u32Quality, prio);
  if (!f.next(field)) return true;
  U32 u32Sats = static_cast<U32>(s_lNumber(field));
  if (u32Sats == 0 && u32Quality != 0) u32Sats = 12;
  s_vLiveU32(DBID_ISAN, u32Sats, prio);
  if (!f.next(field)) return true;
  const float fHdop = s_fNumber(field);
  s_vLiveFloat(DBID_IHDP, fHdop, prio, D_FLOAT);
  if (pPort->eGPSType == GPS_TYPE_LEGACY || pPort->eSourceID == ID_NMEA2K_GPS) {
    pPort->fPositionError = static_cast<float>(fHdop * kHdopToMetres);
    s_vLiveFloat(DBID_IEPE, pPort->fPositionError, prio, D_DISTANCE);
  }
  if (!f.next(field)) return true;
  s_vLiveFloat(DBID_IALT, s_fNumber(field), prio, D_DEPTH);
  if (!f.skip() || !f.skip() || !f.skip()) return true;  // unit, geoid separation, unit
  if (!f.next(field)) return true;
  s_vLiveFloat(DBID_IDGA, s_fNumber(field), prio, D_FLOAT);
  const char* pStation = f.rest();
  const char* pStar = std::strchr(pStation, '*');
  const long lStation =
      pStar != nullptr ? s_lNumber(std::string_view(pStation, static_cast<size_t>(pStar - pStation))) : 0;
  s_vLiveU32(DBID_IDGS, static_cast<U32>(lStation), prio);
  return true;
}

SOG_GROUP* s_pSogGroup(GPS_SOURCE_ID eSource) {
  switch (eSource) {
    case ID_INTERNAL_GPS:
      return &s_sogInternal;
    case ID_EXTERNAL_GPS:
      return &s_sogExternal;
    case ID_NETWORK_GPS:
      return &s_sogNetwork;
    default:
      return nullptr;
  }
}

// Whether the smoothed speed of group G is written now (by the preferred
// source and the port's priority).
bool s_bWriteSpeed(const NMEA_PORT_INFO* pPort) {
  if (pPort->eGPSType == GPS_TYPE_UBLOX) return true;
  U32 u32Preferred = ID_AUTO_SELECT;
  U32 u32Source = 0;
  H_DATABASE_bFetchU32(DBID_SGPP, &u32Preferred, nullptr, nullptr);
  H_DATABASE_bFetchU32(DBID_CGPS, &u32Source, nullptr, nullptr);
  const SOG_GROUP* pGroup = s_pSogGroup(static_cast<GPS_SOURCE_ID>(u32Source));
  if (pGroup == nullptr) return true;
  const bool bEven = pGroup->u32Count % 2 == 0;
  const bool bStrong = u32Preferred == ID_AUTO_SELECT || pPort->GPSWritePriority <= P_SELECTED_GPS_OVERRIDE;
  if (u32Source == ID_INTERNAL_GPS && !bStrong) return true;
  return bEven;
}

// The date and time fields as seconds since 1970, UTC; false when either is
// short or not all digits.
bool s_bDateTime(std::string_view time, std::string_view date, U32& u32Seconds) {
  if (time.size() < 6 || date.size() < 6 || !s_bDigits(time.substr(0, 6)) || !s_bDigits(date.substr(0, 6))) {
    return false;
  }
  struct tm tmUtc {};
  tmUtc.tm_hour = s_nTwoDigits(time.data());
  tmUtc.tm_min = s_nTwoDigits(time.data() + 2);
  tmUtc.tm_sec = s_nTwoDigits(time.data() + 4);
  tmUtc.tm_mday = s_nTwoDigits(date.data());
  tmUtc.tm_mon = s_nTwoDigits(date.data() + 2) - 1;
  tmUtc.tm_year = s_nTwoDigits(date.data() + 4) + 100;
  // UTC, not local time: the entries and the clock must not depend on the
  // host's time zone.
  const time_t t = timegm(&tmUtc);
  if (t < 0 || t > static_cast<time_t>(0xFFFFFFFFu)) return false;
  u32Seconds = static_cast<U32>(t);
  return true;
}

bool s_bParseRMC(Fields& f, NMEA_PORT_INFO* pPort) {
  const ITEM_PRIORITY prio = pPort->GPSWritePriority;
  std::string_view time, status, field;
  if (!f.next(time) || time.size() < 6 || !s_bDigits(time.substr(0, 6))) return true;
  if (!f.next(status) || status != "A") return true;
  if (!T_NMEA_bParseLatLon(f.cursor(), prio, &pPort->RMC_Lat, &pPort->RMC_Lon)) return true;
  if (!f.next(field)) return true;
  float fSpeed = static_cast<float>(dConvertToInternal(s_fNumber(field), D_SPEED, U_KNOTS));
  if (!std::isfinite(fSpeed)) fSpeed = 0.0f;
  if (!f.next(field)) return true;
  const bool bCourse = !field.empty();
  float fCourse = s_fNumber(field);
  const GPS_SOURCE_ID eSource = pPort->eSourceID;

  if (bCourse) {
    SOG_GROUP* pGroup = s_pSogGroup(eSource);
    if (pGroup != nullptr && pPort->eGPSType != GPS_TYPE_UBLOX) {
      // A boat lying still keeps its course, and its jitter counts as no speed.
      if (pPort->RMC_Lat == pPort->RMC_pre_Lat && pPort->RMC_Lon == pPort->RMC_pre_Lon) {
        fCourse = pGroup->fPreviousCourse;
        if (fSpeed <= 0.09f) fSpeed = 0.0f;
      }
      pGroup->afSamples[pGroup->u32Count % 10] = fSpeed;
      pGroup->u32Count++;
      pPort->RMC_pre_Lat = pPort->RMC_Lat;
      pPort->RMC_pre_Lon = pPort->RMC_Lon;
      pGroup->fPreviousCourse = fCourse;
      float fSum = 0.0f;
      for (float fSample : pGroup->afSamples) fSum += fSample;
      fSpeed = fSum / 10.0f;
    } else {
      s_vLiveFloat(DBID_ISOG, fSpeed, prio, D_SPEED);
      s_vHeadingRule(true, fCourse, fSpeed, eSource == ID_EXTERNAL_GPS ? 0.09f : 0.12f, prio);
    }
  } else {
    s_vLiveFloat(DBID_ISOG, fSpeed, prio, D_SPEED);
    if (eSource == ID_INTERNAL_GPS && fSpeed > 2.0f) {
      pPort->bCalculateCOG = TRUE;
      H_DATABASE_bUpdateValueBoolean(DBID_SCCG, TRUE, P_NORMAL);
    }
  }
  if (!(eSource == ID_INTERNAL_GPS && pPort->bCalculateCOG && pPort->bReceivedVELNED)) {
    if (s_bWriteSpeed(pPort)) s_vLiveFloat(DBID_ISOG, fSpeed, prio, D_SPEED);
    s_vHeadingRule(bCourse, fCourse, fSpeed, eSource == ID_EXTERNAL_GPS ? 0.09f : 0.12f, prio);
  }

  std::string_view date;
  U32 u32Seconds = 0;
  if (!f.next(date) || !s_bDateTime(time, date, u32Seconds)) return true;
  H_DATABASE_bUpdateEverythingU32(DBID_ITME, u32Seconds, prio, D_DATETIME, nullptr, kLiveTimeOut);
  H_DATABASE_bUpdateEverythingU32(DBID_IDTM, u32Seconds, prio, D_DATETIME, nullptr, kLiveTimeOut);
  H_DATABASE_bUpdateEverythingU32(DBID_STDB, kStoredDateBase, prio, D_DATETIME, nullptr, kLiveTimeOut);
  const U32 u32Step = u32Seconds > time_tLastTime ? u32Seconds - time_tLastTime : time_tLastTime - u32Seconds;
  if (u32Step >= kClockStepSeconds) {
    time_tLastTime = u32Seconds;
    H_CLOCK_vSetSystemTime(u32Seconds);
  }
  if (T_NAV_bIsMyChartView(UNKNOWN_VIEW) || T_NAV_bIsMyBirdsEyeView(UNKNOWN_VIEW))
    L_SEMA_Signal(SEMA_VIEW_UPDATE);
  return true;
}

// Brings a new true heading next to the previous sample (never more than
// 180 degrees apart), so that headings either side of north average to
// north and not to south.
float s_fUnwrapped(float fTrue) {
  if (Sample_Index_5 == 0) return fTrue;
  const float fPrevious = TrueHeading_5_Samples[(Sample_Index_5 - 1) % 5];
  while (fPrevious - fTrue > 180.0f) fTrue += 360.0f;
  while (fPrevious - fTrue < -180.0f) fTrue -= 360.0f;
  return fTrue;
}

bool s_bParseHDG(Fields& f, NMEA_PORT_INFO* pPort) {
  const ITEM_PRIORITY prio = pPort->GPSWritePriority;
  std::string_view field;
  if (!f.next(field)) return true;
  float fHeading = s_fNumber(field);
  S32 s32Offset = 0;
  if (H_DATABASE_bFetchS32(DBID_SCHO, &s32Offset, nullptr, nullptr)) {
    fHeading += static_cast<float>(s32Offset);
    if (fHeading >= 360.0f) fHeading -= 360.0f;
    if (fHeading < 0.0f) fHeading += 360.0f;
  }
  s_vLiveFloat(DBID_IHDM, fHeading, prio, D_HEADING);
  if (!f.next(field)) return true;
  s_fMagDeviation = s_fNumber(field);
  if (!f.next(field) || (field != "W" && field != "E")) return true;
  s_cMagDevDirection = field[0];
  if (!f.next(field)) return true;
  float fVariation = s_fNumber(field);
  // The variation's letter ends the text, or is followed by the checksum.
  const char* pDirection = f.rest();
  if ((pDirection[0] != 'W' && pDirection[0] != 'E') || (pDirection[1] != '*' && pDirection[1] != 0))
    return true;
  if (pDirection[0] == 'W') fVariation = -fVariation;
  const float fTrue = s_fInto360(fHeading + fVariation);

  // Smoothing over five samples.
  float fSample = s_fUnwrapped(fTrue);
  float fResult = fSample;
  if (Sample_Index_5 >= 5) {
    // Keep the samples near 0-360 as the heading turns round and round.
    if (fSample >= 540.0f || fSample < -180.0f) {
      const float fShift = fSample >= 540.0f ? -360.0f : 360.0f;
      for (float& f5 : TrueHeading_5_Samples) f5 += fShift;
      fSample += fShift;
    }
    TrueHeading_5_Samples[Sample_Index_5 % 5] = fSample;
    float fSum = 0.0f;
    for (float f5 : TrueHeading_5_Samples) fSum += f5;
    fResult = fSum / 5.0f;
  } else {
    TrueHeading_5_Samples[Sample_Index_5] = fSample;
  }
  Sample_Index_5++;
  fPreIncomingTrueHeading = fTrue;
  fResult = s_fInto360(fResult);
  if (Sample_Index_5 % 2 == 1) s_vLiveFloat(DBID_IHDC, fResult, prio, D_HEADING);
  return true;
}

// HDT and HDM: the heading when the first field has its ','.
bool s_bParseHDT(Fields& f, NMEA_PORT_INFO* pPort) {
  std::string_view field;
  if (f.next(field)) s_vLiveFloat(DBID_IHDT, s_fNumber(field), pPort->GPSWritePriority, D_HEADING);
  return true;
}
bool s_bParseHDM(Fields& f, NMEA_PORT_INFO* pPort) {
  std::string_view field;
  if (f.next(field)) s_vLiveFloat(DBID_IHDM, s_fNumber(field), pPort->GPSWritePriority, D_HEADING);
  return true;
}

bool s_bParseROT(Fields& f, NMEA_PORT_INFO* pPort) {
  std::string_view rate;
  if (!f.next(rate)) return true;
  const char* pStatus = f.rest();
  if (pStatus[0] == 'A') {
    s_vLiveFloat(DBID_IROT, s_fNumber(rate), pPort->GPSWritePriority, D_FLOAT);
  }
  return true;
}

// --- satellites ---------------------------------------------------------------

constexpr int kSatChannels = 20;    // channels per family
constexpr int kSatsInUse = 24;      // entries of a port's list of satellites in use
constexpr U32 kSatFilterMs = 3000;  // a better source holds the satellites this long
constexpr U32 kWorstPriority = 15;  // the filter's priority when nobody holds it

// A GNGSA report is one sentence per satellite system; a report begins with
// the first GNGSA after any other sentence.
BOOLEAN bFirstSentence = TRUE;

// The satellite filter of one family: the best priority seen and when.
struct SAT_FILTER {
  U32 prSat = kWorstPriority;  // best priority accepted lately
  U32 u32SatLastUpdate = 0;    // ms of the last accepted sentence
};
SAT_FILTER s_aSatFilter[2];  // [0] GPS and others, [1] GLONASS

int* s_pnSatsInUse(NMEA_PORT_INFO* pPort) {
  if (pPort->pnSatsInUse == nullptr) {
    pPort->pnSatsInUse = static_cast<int*>(H_MEMORY_pvCalloc(kSatsInUse, sizeof(int)));
  }
  return pPort->pnSatsInUse;
}

// Reads up to twelve satellite numbers into the list from entry nFirst on;
// an empty field gives 0, a missing one ends the reading.
void s_vReadSatsInUse(Fields& f, int* pnList, int nFirst) {
  std::string_view field;
  for (int i = 0; i < 12 && nFirst + i < kSatsInUse; ++i) {
    if (!f.next(field)) return;
    const long l = s_lNumber(field);
    pnList[nFirst + i] = l < 0 || l > 255 ? 0 : static_cast<int>(l);
  }
}

bool s_bParseGSA(Fields& f, NMEA_PORT_INFO* pPort, std::string_view id) {
  std::string_view field;
  if (!f.skip() || !f.next(field)) return true;  // mode, fix mode
  const bool bGN = id == "GNGSA";
  int* pnList = s_pnSatsInUse(pPort);
  if (!bGN || bFirstSentence) {
    s_vLiveU32(DBID_IGSM, static_cast<U32>(s_lNumber(field)), pPort->GPSWritePriority);
    if (bGN) bFirstSentence = FALSE;
    s_vReadSatsInUse(f, pnList, 0);
    return true;
  }
  int nUsed = 0;
  while (nUsed < kSatsInUse && pnList[nUsed] != 0) ++nUsed;
  if (nUsed < 12) s_vReadSatsInUse(f, pnList, nUsed);
  return true;
}

// The satellite filter: a worse source is ignored while a better one has
// reported within 3 s; after a pause the next sentence's source holds it.
bool s_bSatFilterAccepts(SAT_FILTER& filter, U32 u32Priority) {
  const U32 u32Now = T_NMEA_u32Now();
  if (H_TICK_u32ElapsedTime(filter.u32SatLastUpdate, u32Now) <= kSatFilterMs && u32Priority > filter.prSat)
    return false;
  filter.prSat = u32Priority;
  filter.u32SatLastUpdate = u32Now;
  return true;
}

bool s_bParseGSV(Fields& f, NMEA_PORT_INFO* pPort, std::string_view id) {
  const BOOLEAN bGlonass = id == "GLGSV" ? TRUE : FALSE;
  if (!s_bSatFilterAccepts(s_aSatFilter[bGlonass ? 1 : 0], pPort->GPSWritePriority)) return true;
  std::string_view total, number;
  if (!f.next(total) || !f.next(number)) return true;
  const long lTotal = s_lNumber(total);
  const long lNumber = s_lNumber(number);
  if (lNumber < 1) return true;
  if (!f.skip()) return true;  // satellites in view
  if (lNumber <= 5) {
    s_pnSatsInUse(pPort);
    const char* p = f.rest();
    for (int i = 1; i <= 4 && *p != 0; ++i) {
      T_NMEA_vParseSatelliteDetails(&p, static_cast<int>((lNumber - 1) * 4 + i), pPort, bGlonass);
    }
  }
  if (lNumber == lTotal) {
    for (long lChannel = lTotal * 4 + 1; lChannel <= kSatChannels; ++lChannel) {
      H_DATABASE_bUpdateEverythingU32(T_NMEA_fcidSatellite(static_cast<int>(lChannel), bGlonass), 0,
                                      pPort->eSourceID, D_SAT_DATA, nullptr, kLiveTimeOut);
    }
  }
  return true;
}

// The next field of a satellite block: up to ',' (passed over), or up to
// '*' or the end of the text (the last field of the sentence).
std::string_view s_blockField(const char*& p) {
  const char* q = p;
  while (*q != 0 && *q != ',' && *q != '*') ++q;
  const std::string_view field(p, static_cast<size_t>(q - p));
  p = *q == ',' ? q + 1 : q;
  return field;
}

// --- receivers ------------------------------------------------------------------

bool s_bParseStartupText(Fields&, NMEA_PORT_INFO* pPort, std::string_view) {
  if (pPort->ePortType == NMEA_PORT_TYPE_SERIAL) T_NMEA_vInitializeGPS(NMEA_RESET_HOT, pPort);
  return true;
}

bool s_bParsePUBX(Fields&, NMEA_PORT_INFO* pPort, std::string_view) {
  pPort->eGPSType = GPS_TYPE_UBLOX;
  return true;
}

bool s_bParsePSRF(Fields&, NMEA_PORT_INFO* pPort, std::string_view) {
  if (!(pPort->eGPSType == GPS_TYPE_COMPASS && pPort->eState == NMEA_STATE_ONLINE)) {
    pPort->eGPSType = GPS_TYPE_NAVMAN;
  }
  if (pPort->eSourceID == ID_EXTERNAL_GPS && pPort->ePortType == NMEA_PORT_TYPE_SERIAL &&
      pPort->pSerialInfo != nullptr) {
    pPort->pSerialInfo->nNewBaudRate = 38400;
  }
  return true;
}

// --- heading sensor ------------------------------------------------------------

const MENU_LIMITS FrequencyLimits[] = {{U_NONE, 1.0f, 10.0f, 1.0f}};

// The first report of a heading sensor: its menus, its heading rate and,
// for the service menu, the rate slider and the calibration item.
void s_vCompassIdentified() {
  T_NMEA_vSetCompassIdentified(TRUE);
  T_NMEA_vUpdateNavCompassMenus();
  T_NMEA_nSendToPort2("$ZIDI153,%d*", 5);
  BOOLEAN bService = FALSE;
  if (H_DATABASE_bFetchBoolean(DBID_SMSU, &bService, nullptr, nullptr) && bService) {
    H_DATABASE_bUpdateEverythingS32(DBID_CHDR, 5, P_NORMAL, D_SIGNED32, nullptr, DB_NEVER_STALE);
    H_DATABASE_bRegisterForDataWithConditions(DBID_CHDR, M_NMEA, TRUE, FALSE, FALSE);
    U_MENU_bRegisterMainSliderMenu(HDG_Frequency, Setup, NO_PRIORITY, DBID_CHDR, FrequencyLimits, nullptr,
                                   nullptr, nullptr, M_BASIC);
    U_MENU_bRegisterMainActionMenu(Compass_Calibration_Start, Accessories, MENU_COMPASS_CALIBRATION,
                                   T_NMEA_vCompassCalibrationStart, FALSE, M_ADVANCED);
  }
}

// The field after the last ',': it ends at '*' or at the end of the text.
std::string_view s_lastField(const Fields& f) {
  const char* p = f.rest();
  const char* pStar = std::strchr(p, '*');
  return pStar != nullptr ? std::string_view(p, static_cast<size_t>(pStar - p)) : std::string_view(p);
}

enum class CAL_KIND { SIGNED, UNSIGNED, FLOAT };
struct CAL_FIELD {
  FOURCHARID id;
  CAL_KIND eKind;
};

// Writes the next fields into the entries, each keeping its type and
// time-out; a missing field ends the list.
void s_vCalibrationFields(Fields& f, std::initializer_list<CAL_FIELD> fields, ITEM_PRIORITY prio) {
  bool bLastField = false;
  for (const CAL_FIELD& cal : fields) {
    std::string_view field;
    if (bLastField) return;
    if (!f.next(field)) {
      field = s_lastField(f);
      bLastField = true;
      if (field.empty()) return;
    }
    switch (cal.eKind) {
      case CAL_KIND::SIGNED:
        H_DATABASE_bUpdateValueS32(cal.id, static_cast<S32>(s_lNumber(field)), prio);
        break;
      case CAL_KIND::UNSIGNED:
        H_DATABASE_bUpdateValueU32(cal.id, static_cast<U32>(s_lNumber(field)), prio);
        break;
      case CAL_KIND::FLOAT:
        H_DATABASE_bUpdateValueFloat(cal.id, s_fNumber(field), prio);
        break;
    }
  }
}

// Heading sensor: its reports (151, 160) end with the tail, any other
// number without.
bool s_bParseHeadingSensor(Fields& f, NMEA_PORT_INFO* pPort, std::string_view id) {
  const long lNumber = s_lNumber(id.substr(4));
  if (lNumber != 151 && lNumber != 160) return false;
  const ITEM_PRIORITY prio = pPort->GPSWritePriority;
  pPort->eGPSType = GPS_TYPE_COMPASS;
  if (pPort->ePortType == NMEA_PORT_TYPE_SERIAL) T_NMEA_vLockScan(pPort);
  std::string_view field;
  if (lNumber == 151) {
    if (f.next(field)) {
      const long lKind = s_lNumber(field);
      if (lKind == 1) {
        s_vCalibrationFields(
            f,
            {{DBID_JCSV, CAL_KIND::SIGNED}, {DBID_JCHV, CAL_KIND::SIGNED}, {DBID_JCCB, CAL_KIND::UNSIGNED}},
            prio);
      } else if (lKind == 5) {
        s_vCalibrationFields(f,
                             {{DBID_JCZX, CAL_KIND::SIGNED},
                              {DBID_JCZY, CAL_KIND::SIGNED},
                              {DBID_JCZZ, CAL_KIND::SIGNED},
                              {DBID_JCHX, CAL_KIND::SIGNED},
                              {DBID_JCHY, CAL_KIND::SIGNED},
                              {DBID_JCSX, CAL_KIND::FLOAT},
                              {DBID_JCSY, CAL_KIND::FLOAT}},
                             prio);
      }
    }
  } else if (f.next(field)) {
    s_vLiveS32(DBID_IPTH, static_cast<S32>(s_lNumber(field)), prio, D_ELEVATION_ANGLE);
    if (!f.next(field)) field = s_lastField(f);
    s_vLiveS32(DBID_IROL, static_cast<S32>(s_lNumber(field)), prio, D_ELEVATION_ANGLE);
  }
  if (!T_NMEA_bCompassIdentified()) s_vCompassIdentified();
  return true;
}

// --- the remote's receiver --------------------------------------------------------

// A hexadecimal digit as the receiver writes it; lower-case a-f are read
// as 10-15 too (a plain c - 55 would make them 42-47).
U8 s_u8RemoteDigit(char c) {
  if (c >= 'a' && c <= 'f') return static_cast<U8>(c - 'a' + 10);
  return static_cast<U8>(c <= '9' ? c - '0' : c - 55);
}
U8 s_u8RemoteByte(const char* p) {
  return static_cast<U8>(16 * s_u8RemoteDigit(p[0]) + s_u8RemoteDigit(p[1]));
}

template <typename T>
T* s_pRemoteMessage() {
  auto* pMsg = static_cast<T*>(H_MEMORY_pvCalloc(1, sizeof(T)));
  pMsg->header.Cmd = CMD_ID_BLUETOOTH_REMOTE_RX;
  return pMsg;
}

template <typename T>
void s_vMailRemote(T* pMsg) {
  if (L_MBOX_Send(M_BT_REMOTE, &pMsg->header.msghdr, NORMAL_PRIORITY, 0) != lsSUCCESS) H_MEMORY_vFree(pMsg);
}

void s_vRemoteGeneric(REMOTE_MSG_TYPE eType, U8 u8Value) {
  auto* pMsg = s_pRemoteMessage<tag_MSG_BLUETOOTH_REMOTE_GENERIC>();
  pMsg->eMsgtype = eType;
  pMsg->u8Value = u8Value;
  s_vMailRemote(pMsg);
}

// "$ZIDI125" with the two checksum characters of the sentence answered.
void s_vAcknowledgeRemote(const char* pStar) {
  if (pStar[1] == 0 || pStar[2] == 0) return;
  T_NMEA_nSendToPort2("$ZIDI125,%c%c*", pStar[1], pStar[2]);
}

// A sentence of the remote's receiver (its text after '$', with '*' and
// checksum): acknowledged where its kind asks for it and handed to the
// remote task. One without the separators or '*' its kind needs is
// ignored.
void s_vParseRemote(const char* pText, long lNumber) {
  const char* p = std::strchr(pText, ',') + 1;  // the caller found this ','
  const char* pStar = std::strchr(p, '*');
  auto two = [](const char* q) { return q[0] != 0 && q[1] != 0; };
  switch (lNumber) {
    case 100: {  // key, key state, a third field
      if (!two(p) || p[2] != ',' || !two(p + 3) || p[5] != ',' || pStar == nullptr || pStar < p + 6) return;
      auto* pMsg = s_pRemoteMessage<tag_MSG_BLUETOOTH_REMOTE_BUTTON>();
      pMsg->eMsgtype = BLUETOOTH_TYPE_BUTTON;
      pMsg->eRemoteKey = static_cast<U8>(s_u8RemoteByte(p) - 0x3A);
      pMsg->eRemoteKeyState = s_u8RemoteByte(p + 3);
      pMsg->u32Timestamp = H_TICK_u32ReadFreeRunningTimerInMilliSeconds();
      s_vMailRemote(pMsg);
      break;
    }
    case 101: {  // status type, status text up to '*'
      if (!two(p) || p[2] != ',' || pStar == nullptr || pStar < p + 3) return;
      s_vAcknowledgeRemote(pStar);
      auto* pMsg = s_pRemoteMessage<tag_MSG_BLUETOOTH_REMOTE_STATUS>();
      pMsg->eMsgtype = BLUETOOTH_TYPE_STATUS;
      pMsg->eStatusType = s_u8RemoteByte(p);
      // The bytes after the text stay zero: the remote task reads all eight.
      const size_t nText = static_cast<size_t>(pStar - (p + 3));
      std::memcpy(pMsg->au8Status, p + 3, nText < sizeof pMsg->au8Status ? nText : sizeof pMsg->au8Status);
      s_vMailRemote(pMsg);
      break;
    }
    case 102:  // hello
      if (pStar == nullptr) return;
      s_vAcknowledgeRemote(pStar);
      s_vRemoteGeneric(BLUETOOTH_TYPE_HELLO, 0);
      break;
    case 103:  // heartbeat
    case 125:  // acknowledgement of a sentence sent to the remote
      if (!two(p)) return;
      s_vRemoteGeneric(lNumber == 103 ? BLUETOOTH_TYPE_HB : BLUETOOTH_TYPE_ACK, s_u8RemoteByte(p));
      break;
    default:
      break;
  }
}

// --- AIS ---------------------------------------------------------------------------

BOOLEAN s_bAisMenuSetup = FALSE;        // the navigation task has its AIS menus
unsigned int s_uAisFragments = 0;       // the decoder's fragment assembly: count
unsigned int s_uAisFragmentNumber = 0;  // and number of the last fragment

// Returns true when the sentence goes on through the dispatch (a port not
// marked AIS).
bool s_bParseAis(char* pText, std::string_view id, NMEA_PORT_INFO* pPort) {
  const bool bVDM = id.size() >= 5 && id.substr(2, 3) == "VDM";
  if (!s_bAisMenuSetup) {
    T_NAV_vSetupAISMenuItems();
    pPort->bChannelIsAIS = TRUE;
    s_bAisMenuSetup = TRUE;
    if (!bVDM) return false;
  }
  BOOLEAN bDecode = FALSE;
  if (bVDM && H_DATABASE_bFetchBoolean(DBID_SAIS, &bDecode, nullptr, nullptr) && bDecode) {
    U32 u32Time = 0;
    H_DATABASE_bFetchU32(DBID_IDTM, &u32Time, nullptr, nullptr);
    unsigned long ulTime = u32Time;
    L_MUTEX_Guard guard(RES_AIS_DATA);
    if (ais_DecodeVDM(T_NMEA_pAisPool(), &s_uAisFragments, &s_uAisFragmentNumber, pText, &ulTime) == AIS_OK) {
      T_NMEA_vAisCalculateCollisionValue();
    }
    return false;
  }
  return !pPort->bChannelIsAIS;
}

enum class MATCH { TALKER, PREFIX };  // talker + three letters, or the beginning

// A decoder of a family that needs the sentence's identifier.
typedef bool NMEA_ID_PARSER(Fields& fields, NMEA_PORT_INFO* pPort, std::string_view id);

struct NMEA_DISPATCH_ROW {
  const char* zKey;            // the three letters after the talker, or the beginning
  MATCH eMatch;                // how zKey is matched
  NMEA_PARSER* pfnParse;       // the decoder, or
  NMEA_ID_PARSER* pfnParseId;  // the decoder that is given the identifier
  bool bOnAisPort;             // also read on a port that carries AIS
};

// One row per sentence the parser recognises; anything else gets the tail
// only. AIS transponders and receivers send their own position and heading
// on the line of their AIS messages: those sentences are read on an AIS
// port too, everything else of such a port stays unread.
constexpr NMEA_DISPATCH_ROW s_aDispatch[] = {
    {"GGA", MATCH::TALKER, s_bParseGGA, nullptr, true},
    {"RMC", MATCH::TALKER, s_bParseRMC, nullptr, true},
    {"HDG", MATCH::TALKER, s_bParseHDG, nullptr, true},
    {"HDT", MATCH::TALKER, s_bParseHDT, nullptr, true},
    {"HDM", MATCH::TALKER, s_bParseHDM, nullptr, true},
    {"ROT", MATCH::TALKER, s_bParseROT, nullptr, true},
    {"GSA", MATCH::TALKER, nullptr, s_bParseGSA, false},
    {"GSV", MATCH::TALKER, nullptr, s_bParseGSV, false},
    {"TXT", MATCH::TALKER, nullptr, s_bParseStartupText, false},
    {"PEMT", MATCH::PREFIX, nullptr, s_bParseStartupText, false},
    {"PUBX", MATCH::PREFIX, nullptr, s_bParsePUBX, false},
    {"PSRF", MATCH::PREFIX, nullptr, s_bParsePSRF, false},
    {"ZIDI", MATCH::PREFIX, nullptr, s_bParseHeadingSensor, false},
};

const NMEA_DISPATCH_ROW* s_pFindRow(std::string_view id) {
  for (const NMEA_DISPATCH_ROW& row : s_aDispatch) {
    const std::string_view key(row.zKey);
    if (row.eMatch == MATCH::TALKER ? id.size() == 5 && id.substr(2) == key
                                    : id.substr(0, key.size()) == key) {
      return &row;
    }
  }
  return nullptr;
}

bool s_bIsRemoteNumber(long l) { return (l >= 100 && l <= 103) || l == 125; }

bool s_bIsAis(std::string_view id) {
  if (id.substr(0, 4) == "PSMT") return true;
  if (id.size() < 5) return false;
  const std::string_view kind = id.substr(2, 3);
  return kind == "VDM" || kind == "VDO" || kind == "BBM" || kind == "ABM";
}

U8 s_u8HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<U8>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<U8>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<U8>(c - 'a' + 10);
  return 0xFF;
}

// Dispatches one sentence text of its row (none: the tail only); true when
// the tail is due.
bool s_bDispatch(const NMEA_DISPATCH_ROW* pRow, std::string_view id, const char* pFields,
                 NMEA_PORT_INFO* pPort) {
  // Any sentence but a GNGSA closes a GNGSA report.
  if (id != "GNGSA") bFirstSentence = TRUE;
  Fields fields(pFields);
  if (pRow == nullptr) return true;
  return pRow->pfnParse != nullptr ? pRow->pfnParse(fields, pPort) : pRow->pfnParseId(fields, pPort, id);
}

}  // namespace

void T_NMEA_vHandleReceive(BOOLEAN bIgnoreInput, NMEA_PORT_INFO* pPort) {
  if (pPort == nullptr || pPort->pSerialInfo == nullptr) return;
  const QUEUE queue = pPort->pSerialInfo->RxDataQueue;
  const U32 u32State = T_NMEA_u32SystemState();
  U16 u16Entry = 0;
  if (bIgnoreInput && u32State != STATE_SIMULATION) {
    while (L_QUEUE_Get(queue, &u16Entry) == lsSUCCESS) {
    }
    return;
  }
  if (pPort->pRxParseInfo == nullptr) {
    pPort->pRxParseInfo = static_cast<RX_PARSE_INFO*>(H_MEMORY_pvCalloc(1, sizeof(RX_PARSE_INFO)));
  }
  RX_PARSE_INFO& rx = *pPort->pRxParseInfo;
  pPort->bDataReceived = TRUE;
  int nChecked = 0;
  auto startSentence = [&rx] {
    rx.eReceiveState = WAITING_STAR;
    rx.nCharCount = 0;
    rx.cRunningChecksum = 0;
  };
  auto accept = [&](bool bChecksummed) {
    rx.sSentence[rx.nCharCount] = 0;
    s_u32SentencesTaken.fetch_add(1);
    const bool bOnlyMark = u32State == STATE_SIMULATION || (!bChecksummed && u32State == STATE_POINT_OF_SALE);
    if (bOnlyMark) {
      pPort->bSentenceReceived = TRUE;
    } else {
      T_NMEA_vParseSentence(rx.sSentence, pPort);
    }
  };
  while (L_QUEUE_Get(queue, &u16Entry) == lsSUCCESS) {
    if ((u16Entry & 0x0F00) != 0) {  // a receive error: the sentence is lost
      rx.eReceiveState = WAITING_DOLLAR;
      rx.u8LastByte = 0;
      continue;
    }
    // A SiRF-protocol receiver switched to its binary protocol answers in
    // frames that begin A0 A2: its set-up goes on only once one is seen.
    const U8 u8Byte = static_cast<U8>(u16Entry & 0xFF);
    if (rx.u8LastByte == 0xA0 && u8Byte == 0xA2) pPort->bBinaryMsgReceived = TRUE;
    rx.u8LastByte = u8Byte;
    const char c = static_cast<char>(u16Entry & 0xFF);
    const bool bStart = c == '$' || c == '!';
    if (rx.nCharCount >= NMEA_SENTENCE_SIZE) {
      rx.eReceiveState = WAITING_DOLLAR;
      rx.nCharCount = 0;
      if (bStart) startSentence();
      continue;
    }
    switch (rx.eReceiveState) {
      case WAITING_DOLLAR:
        if (bStart) startSentence();
        break;
      case WAITING_STAR:
        if (c == '\r') {
          accept(false);
          rx.eReceiveState = WAITING_DOLLAR;
        } else if (c == '*' && rx.nCharCount + 3 <= kMaxText) {
          rx.sSentence[rx.nCharCount++] = c;
          rx.eReceiveState = WAITING_CHECKSUM1;
        } else if (bStart) {
          startSentence();
        } else if (c >= 32 && c <= 126 && c != '*' && rx.nCharCount < kMaxText) {
          rx.sSentence[rx.nCharCount++] = c;
          rx.cRunningChecksum = static_cast<U8>(rx.cRunningChecksum ^ static_cast<U8>(c));
        } else {
          rx.eReceiveState = WAITING_DOLLAR;  // a control character, or no room left
        }
        break;
      case WAITING_CHECKSUM1: {
        rx.sSentence[rx.nCharCount++] = c;
        const U8 u8Nibble = s_u8HexValue(c);
        if (u8Nibble > 15) {
          rx.eReceiveState = WAITING_DOLLAR;
        } else {
          rx.cGivenChecksum = static_cast<U8>(u8Nibble << 4);
          rx.eReceiveState = WAITING_CHECKSUM2;
        }
        break;
      }
      case WAITING_CHECKSUM2: {
        rx.sSentence[rx.nCharCount++] = c;
        rx.sSentence[rx.nCharCount] = 0;
        rx.eReceiveState = WAITING_DOLLAR;
        const U8 u8Nibble = s_u8HexValue(c);
        if (u8Nibble > 15) break;
        rx.cGivenChecksum = static_cast<U8>(rx.cGivenChecksum | u8Nibble);
        if (rx.cGivenChecksum == rx.cRunningChecksum) accept(true);
        if (++nChecked >= kMaxChecksummedPerCall) return;
        break;
      }
    }
  }
}

void T_NMEA_vParseSentence(const char* pSentence, NMEA_PORT_INFO* pPort) {
  char acText[NMEA_SENTENCE_SIZE + 1];
  std::strncpy(acText, pSentence, NMEA_SENTENCE_SIZE);
  acText[NMEA_SENTENCE_SIZE] = 0;
  const char* pComma = std::strchr(acText, ',');
  if (pComma != nullptr) {
    const std::string_view first(acText, static_cast<size_t>(pComma - acText));
    // The remote's receiver: its sentences go to the remote task and do not
    // count as position data.
    if (first.substr(0, 4) == "ZIDI") {
      const long lNumber = s_lNumber(first.substr(4));
      if (s_bIsRemoteNumber(lNumber)) {
        s_vParseRemote(acText, lNumber);
        return;
      }
    }
  }
  pPort->bSentenceReceived = TRUE;
  const std::string_view whole(acText);
  const std::string_view first =
      whole.substr(0, pComma != nullptr ? static_cast<size_t>(pComma - acText) : whole.size());
  if (s_bIsAis(first) && !s_bParseAis(acText, first, pPort)) return;
  if (pComma == nullptr) return;
  const NMEA_DISPATCH_ROW* pRow = s_pFindRow(first);
  if (pPort->bChannelIsAIS && (pRow == nullptr || !pRow->bOnAisPort)) return;
  if (s_bDispatch(pRow, first, pComma + 1, pPort)) T_NMEA_vGPSDetected(pPort);
}

void T_NMEA_vParseSatelliteDetails(const char** ppSentence, int nChannel, NMEA_PORT_INFO* pPort,
                                   BOOLEAN bGlonass) {
  // A block cut short by the end of the sentence reads its missing fields
  // as empty.
  const char*& p = *ppSentence;
  const std::string_view prn = s_blockField(p), elevation = s_blockField(p), azimuth = s_blockField(p),
                         snr = s_blockField(p);
  const long lPrn = s_lNumber(prn), lElevation = s_lNumber(elevation), lAzimuth = s_lNumber(azimuth),
             lSnr = s_lNumber(snr);
  U32 u32Value = 0;
  if (lPrn >= 0 && lPrn <= 99 && lElevation >= 0 && lElevation <= 90 && lAzimuth >= 0 && lAzimuth <= 359 &&
      lSnr >= 0 && lSnr <= 99) {
    u32Value = static_cast<U32>(lPrn) | static_cast<U32>(lElevation) << 8 | static_cast<U32>(lAzimuth) << 15 |
               static_cast<U32>(lSnr) << 24;
    const int* pnList = pPort->pnSatsInUse;
    for (int i = 0; pnList != nullptr && i < kSatsInUse && pnList[i] != 0; ++i) {
      if (pnList[i] == lPrn) {
        u32Value |= 0x80000000u;
        break;
      }
    }
  }
  H_DATABASE_bUpdateEverythingU32(T_NMEA_fcidSatellite(nChannel, bGlonass), u32Value, pPort->eSourceID,
                                  D_SAT_DATA, nullptr, kLiveTimeOut);
}

FOURCHARID T_NMEA_fcidSatellite(int nChannel, BOOLEAN bGlonass) {
  const char c = nChannel <= 9 ? static_cast<char>('0' + nChannel) : static_cast<char>('A' + nChannel - 10);
  return static_cast<FOURCHARID>('I') | static_cast<FOURCHARID>('S') << 8 |
         static_cast<FOURCHARID>(bGlonass ? 'B' : 'A') << 16 |
         static_cast<FOURCHARID>(static_cast<U8>(c)) << 24;
}

BOOLEAN T_NMEA_bParseLatLon(const char** ppSentence, ITEM_PRIORITY prio, double* pf_ParsedLat,
                            double* pf_ParsedLon) {
  U32 u32Time = 0;
  H_DATABASE_bFetchU32(DBID_IDTM, &u32Time, nullptr, nullptr);
  Fields f(*ppSentence);
  std::string_view lat, ns, lon, ew;
  if (!f.next(lat) || !f.next(ns) || !f.next(lon) || !f.next(ew)) return FALSE;
  *ppSentence = f.rest();
  // The degree digits must be there and be digits; the minutes follow.
  if (lat.size() < 2 || !s_bDigits(lat.substr(0, 2)) || lon.size() < 3 || !s_bDigits(lon.substr(0, 3)))
    return FALSE;
  double dLatMinutes = 0.0, dLonMinutes = 0.0;
  if (!s_bMinutes(lat.substr(2), dLatMinutes) || !s_bMinutes(lon.substr(3), dLonMinutes)) return FALSE;
  POSITION pos;
  pos.lat = (lat[0] - '0') * 10 + (lat[1] - '0') + dLatMinutes / 60.0;
  pos.lon = (lon[0] - '0') * 100 + (lon[1] - '0') * 10 + (lon[2] - '0') + dLonMinutes / 60.0;
  if (ns == "S") {
    pos.lat = -pos.lat;
  } else if (ns != "N") {
    return FALSE;
  }
  if (ew == "W") {
    pos.lon = -pos.lon;
  } else if (ew != "E") {
    return FALSE;
  }
  if (pf_ParsedLat != nullptr) *pf_ParsedLat = pos.lat;
  if (pf_ParsedLon != nullptr) *pf_ParsedLon = pos.lon;
  return T_NMEA_bUpdateLatLon(&pos, u32Time, prio);
}

BOOLEAN T_NMEA_bUpdateLatLon(const POSITION* pNewPos, U32 TimeOfPos, ITEM_PRIORITY prio) {
  POINT pt{};
  if (nv_DegrToMeter(pNewPos, &pt) != NV_OK) return FALSE;
  s_vLiveS32(DBID_ILAT, pt.y, prio, D_POSITION_LAT_MM);
  s_vLiveS32(DBID_ILON, pt.x, prio, D_POSITION_LON_MM);
  H_DATABASE_bUpdateEverythingS32(DBID_SLAT, pt.y, prio, D_POSITION_LAT_MM, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingS32(DBID_SLON, pt.x, prio, D_POSITION_LON_MM, nullptr, DB_NEVER_STALE);
  s_fMagVar = static_cast<float>(dMagneticVariation(0.0, pNewPos->lat, pNewPos->lon, TimeOfPos));
  s_vLiveFloat(DBID_IMGV, s_fMagVar, prio, D_UNKNOWN);
  U32 u32Datum = 0;
  if (H_DATABASE_bFetchU32(DBID_SDTM, &u32Datum, nullptr, nullptr)) {
    double dLat = 0.0, dLon = 0.0;
    WGS84_2_Datum(pNewPos->lat, pNewPos->lon, &dLat, &dLon, static_cast<DATUM_PLANE>(u32Datum));
    s_vLiveFloat(DBID_ILTD, static_cast<float>(dLat), prio, D_POSITION_LAT);
    s_vLiveFloat(DBID_ILND, static_cast<float>(dLon), prio, D_POSITION_LON);
    s_CurPos.lat = dLat;
    s_CurPos.lon = dLon;
    H_DATABASE_bUpdateEverythingVoidPointer(DBID_IPOS, &s_CurPos, prio, D_POINTER, nullptr, kLiveTimeOut);
  }
  return TRUE;
}

float T_NMEA_fUpdateHeading(BOOLEAN bCOGValid, float fCourseOvrGnd, float fSpeedOvrGnd, ITEM_PRIORITY prio) {
  float fHeading = fCourseOvrGnd;
  if (!(bCOGValid && fSpeedOvrGnd >= 0.25f)) H_DATABASE_bFetchFloat(DBID_IHDG, &fHeading, nullptr, nullptr);
  s_vLiveFloat(DBID_IHDG, fHeading, prio, D_HEADING);
  return fHeading;
}

void T_NMEA_vGetMagDeviation(float* pfDeviation, char* pcDirection) {
  *pfDeviation = s_fMagDeviation;
  *pcDirection = s_cMagDevDirection;
}

U32 T_NMEA_u32SentencesTaken(void) { return s_u32SentencesTaken.load(); }

void T_NMEA_vResetReception(void) {
  s_sogInternal = SOG_GROUP{};
  s_sogExternal = SOG_GROUP{};
  s_sogNetwork = SOG_GROUP{};
  std::fill(std::begin(TrueHeading_5_Samples), std::end(TrueHeading_5_Samples), 0.0f);
  Sample_Index_5 = 0;
  fPreIncomingTrueHeading = 0.0f;
  time_tLastTime = 0;
  s_fMagDeviation = 0.0f;
  s_cMagDevDirection = 0;
  s_fMagVar = 0.0f;
  bFirstSentence = TRUE;
  for (SAT_FILTER& filter : s_aSatFilter) filter = SAT_FILTER{};
  s_bAisMenuSetup = FALSE;
  s_uAisFragments = 0;
  s_uAisFragmentNumber = 0;
}
