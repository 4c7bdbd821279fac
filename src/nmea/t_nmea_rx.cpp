// NMEA reception: the receive state machine that cuts a port's queue into
// checked sentences, the parser's dispatch table, and the sentences that
// carry position, time, speed, course and heading.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "core/h_database.h"
#include "core/h_memory.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "nav/datum.h"
#include "nav/navmath.h"
#include "nav/t_nav.h"
#include "nmea/t_nmea.h"
#include "platform/h_clock.h"

namespace {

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

// The satellite, receiver and heading-sensor families are completed with
// the receivers' set-up; here each row only ends as it should.
bool s_bTailOnly(Fields&, NMEA_PORT_INFO*) { return true; }

bool s_bParseStartupText(Fields&, NMEA_PORT_INFO* pPort) {
  if (pPort->ePortType == NMEA_PORT_TYPE_SERIAL) T_NMEA_vInitializeGPS(pPort, NMEA_RESET_HOT);
  return true;
}

// Heading sensor: its reports (151, 160) end with the tail, any other
// number without.
bool s_bParseHeadingSensor(Fields&, NMEA_PORT_INFO*, std::string_view id) {
  const long lNumber = s_lNumber(id.substr(4));
  return lNumber == 151 || lNumber == 160;
}

enum class MATCH { TALKER, PREFIX };  // talker + three letters, or the beginning

struct NMEA_DISPATCH_ROW {
  const char* zKey;       // the three letters after the talker, or the beginning
  MATCH eMatch;           // how zKey is matched
  NMEA_PARSER* pfnParse;  // the decoder
};

// One row per sentence the parser recognises. Anything else gets the tail
// only; the heading sensor's "ZIDI" decides by its number.
constexpr NMEA_DISPATCH_ROW s_aDispatch[] = {
    {"GGA", MATCH::TALKER, s_bParseGGA},         {"RMC", MATCH::TALKER, s_bParseRMC},
    {"HDG", MATCH::TALKER, s_bParseHDG},         {"HDT", MATCH::TALKER, s_bParseHDT},
    {"HDM", MATCH::TALKER, s_bParseHDM},         {"ROT", MATCH::TALKER, s_bParseROT},
    {"GSA", MATCH::TALKER, s_bTailOnly},         {"GSV", MATCH::TALKER, s_bTailOnly},
    {"TXT", MATCH::TALKER, s_bParseStartupText}, {"PEMT", MATCH::PREFIX, s_bParseStartupText},
    {"PUBX", MATCH::PREFIX, s_bTailOnly},        {"PSRF", MATCH::PREFIX, s_bTailOnly},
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

// Dispatches one sentence text; true when the tail is due.
bool s_bDispatch(std::string_view id, const char* pFields, NMEA_PORT_INFO* pPort) {
  Fields fields(pFields);
  if (id.substr(0, 4) == "ZIDI") return s_bParseHeadingSensor(fields, pPort, id);
  const NMEA_DISPATCH_ROW* pRow = s_pFindRow(id);
  if (pRow == nullptr) return true;
  // A start-up text on a port that is not serial goes on as an unknown
  // sentence: the tail.
  return pRow->pfnParse(fields, pPort);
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
      continue;
    }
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
    if (first.substr(0, 4) == "ZIDI" && s_bIsRemoteNumber(s_lNumber(first.substr(4)))) return;
  }
  pPort->bSentenceReceived = TRUE;
  const std::string_view whole(acText);
  if (s_bIsAis(whole.substr(0, pComma != nullptr ? static_cast<size_t>(pComma - acText) : whole.size())))
    return;
  if (pPort->bChannelIsAIS || pComma == nullptr) return;
  const std::string_view id(acText, static_cast<size_t>(pComma - acText));
  if (s_bDispatch(id, pComma + 1, pPort)) T_NMEA_vGPSDetected(pPort);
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
