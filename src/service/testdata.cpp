// The built-in survey track.
#include "service/testdata.h"

#include "kernel/l_types.h"

namespace {

constexpr int ROWS = 1216;

// Rows 6-1209 come from scripts/track-data, which also checks the track's
// bounds and steps.
constexpr double s_adRows[ROWS][3] = {
#include "service/testdata_rows.inc"
};

double m_SData[ROWS][3];
S32 m_nNextToRead = 0;
S32 m_nCount = 0;

}  // namespace

void vInitTestData() {
  for (int r = 0; r < ROWS; ++r) {
    for (int c = 0; c < 3; ++c) {
      m_SData[r][c] = s_adRows[r][c];
    }
  }
  m_nNextToRead = 0;
  m_nCount = ROWS - 1;
}

double GetLat() { return m_SData[m_nNextToRead][0]; }

double GetLong() { return m_SData[m_nNextToRead][1]; }

double GetDpt() {
  const double dDepth = m_SData[m_nNextToRead][2];
  m_nNextToRead = m_nNextToRead + 1 > m_nCount ? 0 : m_nNextToRead + 1;
  return dDepth;
}

int GetTestDataCount() { return m_nCount; }
