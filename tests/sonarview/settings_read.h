// Reads of a settings entry for the sonar view tests: a value no entry
// holds when the entry is missing, so that a check against it fails.
#pragma once

#include "core/h_database.h"
#include "core/h_dbids.h"

inline S32 s32(const char (&z)[5]) {
  S32 v = -12345;
  H_DATABASE_bFetchS32(H_DBIDS_Id(z), &v, nullptr, nullptr);
  return v;
}
inline float f32(const char (&z)[5]) {
  float f = -12345.0f;
  H_DATABASE_bFetchFloat(H_DBIDS_Id(z), &f, nullptr, nullptr);
  return f;
}
inline BOOLEAN b(const char (&z)[5]) {
  BOOLEAN v = 2;
  H_DATABASE_bFetchBoolean(H_DBIDS_Id(z), &v, nullptr, nullptr);
  return v;
}
