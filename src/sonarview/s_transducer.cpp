// The transducer module.
#include "sonarview/s_transducer.h"

#include <algorithm>
#include <atomic>
#include <initializer_list>

#include "core/h_database.h"

namespace {

constexpr float MAXIMUM_RANGE_METRES = 200.0f;
constexpr U32 MODEL_BEAMS = 3;  // beams 0 and 1
constexpr U32 DEFAULT_TRANSDUCER = 1;

// Written by the sonar history and the ping task, read by every sonar
// thread.
std::atomic<U8> s_u8CurrentSelectedTransducer{0};

}  // namespace

void S_TRANSDUCER_vEnable(U8 u8RequestedTransducer) {
  s_u8CurrentSelectedTransducer.store(u8RequestedTransducer);
}

U8 S_TRANSDUCER_u8CurrentTransducer() { return s_u8CurrentSelectedTransducer.load(); }

float S_TRANSDUCER_fMaximumDepthRangeMetres() { return MAXIMUM_RANGE_METRES; }

U32 S_TRANSDUCER_u32LFBeamFrequencyHertz() {
  U32 u32KiloHertz = 0;
  H_DATABASE_bFetchU32(H_DBIDS_Id("CSFL"), &u32KiloHertz, nullptr, nullptr);
  return u32KiloHertz * 1000;
}

U32 S_TRANSDUCER_u32GetBeamsSupportedByModel() { return MODEL_BEAMS; }

BOOLEAN S_TRANSDUCER_bIsDefaultTransducer() {
  U32 u32Selected = 0;
  if (!H_DATABASE_bFetchU32(H_DBIDS_Id("SSTS"), &u32Selected, nullptr, nullptr)) {
    return TRUE;
  }
  U32 u32Default = DEFAULT_TRANSDUCER;
  H_DATABASE_bFetchU32(H_DBIDS_Id("SSTD"), &u32Default, nullptr, nullptr);
  return u32Selected == u32Default ? TRUE : FALSE;
}

namespace {

bool selectedTransducerIn(std::initializer_list<U32> ids) {
  U32 u32Selected = 0;
  if (!H_DATABASE_bFetchU32(H_DBIDS_Id("SSTS"), &u32Selected, nullptr, nullptr)) {
    return false;
  }
  return std::find(ids.begin(), ids.end(), u32Selected) != ids.end();
}

}  // namespace

BOOLEAN S_TRANSDUCER_bIsFlankview() {
  return selectedTransducerIn({5, 9, 10, 16, 25, 26, 31, 34}) ? TRUE : FALSE;
}

BOOLEAN S_TRANSDUCER_bIsKeelview() {
  return selectedTransducerIn({15, 17, 18, 26, 28, 30, 31, 33, 35}) ? TRUE : FALSE;
}

void S_TRANSDUCER_vSet2DSonarColorModeMenu(BOOLEAN /*bOn*/) {}
