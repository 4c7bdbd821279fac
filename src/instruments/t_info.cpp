// The data-box task's column width and entry test.
#include "instruments/t_info.h"

#include <array>

#include "core/h_database.h"

namespace {

// Views of the unit, by their identity values.
constexpr S32 VIEW_MEGA_DIGIT = 22;
constexpr S32 VIEW_MEGA_DIGIT_ICE = 63;
constexpr S32 VIEW_DIAGNOSTIC_SELF_TEST = 151;
constexpr S32 VIEW_DIAGNOSTIC_ACCESSORY_CATALOG = 153;

constexpr std::array<FOURCHARID, 5> fcidSelectionSonar = {DBID_SIS1, DBID_SIS2, DBID_SIS3, DBID_SIS4,
                                                          DBID_SIS5};
constexpr std::array<FOURCHARID, 5> fcidSelectionNavigation = {DBID_SC50, DBID_SC51, DBID_SC52, DBID_SC53,
                                                               DBID_SC54};

// A slot holds a valid selection: a D_FCID entry naming a choice, not 0,
// and the choice exists.
BOOLEAN s_bIsValidSelection(FOURCHARID fcidSlot) {
  U32 u32Choice = 0;
  BOOLEAN bValid = FALSE;
  DB_ATTRIBUTES attributes{};
  if (!H_DATABASE_bFetchU32(fcidSlot, &u32Choice, &bValid, &attributes)) return FALSE;
  if (attributes.DataType != D_FCID || u32Choice == 0) return FALSE;
  return H_DATABASE_bFetch(u32Choice, nullptr, nullptr, nullptr);
}

// Views that never keep a column: the start-up and service screens, the
// flasher ice views and the review screens.
bool s_bViewWithoutColumn(S32 s32View) {
  return (s32View >= 0 && s32View <= 6) || (s32View >= 58 && s32View <= 60) || s32View == 66 ||
         (s32View >= 155 && s32View <= 159);
}

}  // namespace

BOOLEAN T_INFO_bFCIDNonZero(FOURCHARID fcid) {
  U32 u32Value = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(fcid, &u32Value, &bValid, nullptr)) return FALSE;
  return bValid && u32Value != 0 ? TRUE : FALSE;
}

U32 T_INFO_u32XOrigin() {
  S32 s32View = -2;
  H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
  // The readout option as the settings hold it; a missing entry is the
  // factory default, the overlay.
  U32 u32Option = DATA_BOXES_OVERLAY;
  H_DATABASE_bFetchU32(DBID_SDBO, &u32Option, nullptr, nullptr);

  // The big-digit and diagnostic views keep their column whatever the option.
  const bool bAlwaysExamined =
      s32View == VIEW_MEGA_DIGIT || s32View == VIEW_MEGA_DIGIT_ICE ||
      (s32View >= VIEW_DIAGNOSTIC_SELF_TEST && s32View <= VIEW_DIAGNOSTIC_ACCESSORY_CATALOG);
  if (!bAlwaysExamined && u32Option != DATA_BOXES_ON) return 0;
  if (s_bViewWithoutColumn(s32View)) return 0;
  if (s32View == VIEW_MEGA_DIGIT || s32View == VIEW_MEGA_DIGIT_ICE) return 300;

  const auto& slots = T_INFO_bFCIDNonZero(DBID_INIP) ? fcidSelectionNavigation : fcidSelectionSonar;
  for (FOURCHARID fcidSlot : slots) {
    if (s_bIsValidSelection(fcidSlot)) return 160;
  }
  return 0;
}

void T_INFO_vDrawInfoLayer_Instrumentation_TrackChartView(BITMAP*, WINDOW_SPECIFICATION_POINTER) {}
