// The GPS diagnostic view and the texts of the kind of fix it shows.
#include "core/h_database.h"
#include "lang/lang.h"
#include "nmea/t_nmea.h"
#include "nmea/t_nmea_private.h"

namespace {

struct FETCHED {
  bool bHave = false;      // the entry exists and has been written
  BOOLEAN bValid = FALSE;  // within its time-out
  U32 u32Value = 0;
};

FETCHED s_fetch(FOURCHARID id) {
  FETCHED f;
  f.bHave = H_DATABASE_bFetchU32(id, &f.u32Value, &f.bValid, nullptr) == TRUE;
  return f;
}

}  // namespace

LANGUAGE_TEXT T_NMEA_pFixType(void) {
  const FETCHED mode = s_fetch(DBID_IGSM), fix = s_fetch(DBID_IPFI), compass = s_fetch(DBID_GPSC);
  if (mode.bHave && fix.bHave && mode.bValid) {
    if (!fix.bValid) return No_Fix;
  } else if (!(fix.bHave && compass.bHave && fix.bValid && compass.bValid)) {
    return No_Fix;
  }
  if (fix.u32Value == 0) return No_Fix;
  if (fix.u32Value != 1) return Enhanced;
  if (mode.u32Value == 2) return Fix_2D;
  if (mode.u32Value == 3) return Fix_3D;
  return Unknown;
}

U32 T_NMEA_pFixTypeEnum(void) {
  const FETCHED mode = s_fetch(DBID_IGSM), fix = s_fetch(DBID_IPFI);
  if (!(mode.bHave && mode.bValid && mode.u32Value != 1 && fix.bHave && fix.bValid && fix.u32Value != 0))
    return 1;
  if (fix.u32Value != 1) return 4;
  return mode.u32Value == 2 || mode.u32Value == 3 ? mode.u32Value : 0;
}

LANGUAGE_TEXT T_NMEA_pFixTypeFromEnum(U32 fixEnum) {
  if (fixEnum == 0) return No_Fix;
  return fixEnum == 1 ? Fix : Enhanced;
}

// The view is drawn in full with the diagnostic screen.
void T_NMEA_vDrawDiagnosticView(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}
void T_NMEA_vDrawDiagnosticLatLon(BITMAP*, BOOLEAN, U32) {}
