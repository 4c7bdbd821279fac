// A sonar picture in one process without its tasks: the processing task's
// pipeline run ping by ping in the test's thread (so every column comes
// over the real hand-over from the accumulators), the sonar history set up
// as its task does, and the history's notices applied as its task would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_mutex.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "sonar/t_n_ping.h"
#include "sonar/t_n_process.h"
#include "sonarview/t_n_history.h"
#include "support/db_support.h"
#include "support/screen_bitmap.h"
#include "support/sonar_pings.h"
#include "support/sonar_unit.h"

using SonarScreen = SUPPORT_SCREEN;

class SonarPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    ASSERT_TRUE(SUPPORT_SONAR_bDefinePingQueue());
    T_N_PROCESS_vRegisterDatabaseItems(FALSE);
    // Display samples equal to the raw ones: no noise filter, no surface
    // slope, no gain curve; one column per ping.
    setU32("SSNF", 0);
    setU32("SSCL", 6);
    setU32("STVG", FALSE);
    setU32("SSSP", 5);
    setU32("SSTS", 1);
    drainProcessing();
    m_raw.assign(T_N_PING_MAX_SAMPLES, 0);
    m_tvgd.assign(T_N_PING_MAX_SAMPLES, 0);
    T_N_HISTORY_vInitialiseSonarHistory();
    // The task marks its windows set up once its first notices are applied.
    gbSonarWindowsSetup.store(TRUE);
    notice("SUDP", U_FEET);
    notice("SSPL", 3);
    notice("SSS2", 10);
    notice("STVG", FALSE);
    notice("SSSV", 1);
    view(21);
  }

  static void setU32(const char (&z)[5], U32 v) {
    H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id(z), v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void setFloat(const char (&z)[5], float f) {
    H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id(z), f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
  }
  static void drainProcessing() { SUPPORT_SONAR_vApplyProcessingNotices(); }
  // A setting written and its notice applied by the history, as its task
  // does (the processing task's notices too).
  static void notice(const char (&z)[5], U32 v) {
    setU32(z, v);
    DB_DATA_TYPE value{};
    value.u32Val = v;
    vHandleNewData(H_DBIDS_Id(z), &value);
    drainProcessing();
  }
  static void noticeFloat(const char (&z)[5], float f) {
    setFloat(z, f);
    DB_DATA_TYPE value{};
    value.fVal = f;
    vHandleNewData(H_DBIDS_Id(z), &value);
    drainProcessing();
  }
  static void view(S32 s32View, S32 s32Split = SPLIT_FULL_WINDOW) {
    H_DATABASE_bUpdateValueS32(DBID_CVAS, s32Split, P_NORMAL);
    notice("CVEW", static_cast<U32>(s32View));
  }

  // A recorded ping of beam b: n samples of v (a sample function may change
  // them), its bottom at fDepth metres.
  PING_DESCRIPTOR& ping(BEAM b, U32 n, U8 v, float fDepth = 0.0f) {
    SUPPORT_SONAR_vMakePing(&m_ping, b, n, v, m_raw, m_tvgd);
    m_ping.bSimulated = TRUE;
    m_ping.fDepthMetres = fDepth;
    return m_ping;
  }
  // Through the processing pipeline, which adds the columns.
  void process(PING_DESCRIPTOR& p) {
    T_N_PROCESS_vProcessPing(&p);
    PING_DESCRIPTOR* pBack = nullptr;
    ASSERT_EQ(L_QUEUE_Get(Q_PING, &pBack), lsSUCCESS);
    ASSERT_EQ(pBack, &p);
  }
  void pingAndProcess(BEAM b, U32 n, U8 v, float fDepth = 0.0f) { process(ping(b, n, v, fDepth)); }

  // The history's pixel of window w at ring column c, row r from the top.
  static COLOR pixel(U32 w, U32 c, U32 r) { return SUPPORT_SONAR_historyPixel(w, c, r); }
  static U32 nextRing(U32 w) {
    const L_MUTEX_Guard guard(RES_HISTORY);
    return SonarViewInfo.Window[w].ScreenHistory.u16NextFreeColumn;
  }
  static U32 newestRing(U32 w) { return SUPPORT_SONAR_u32NewestRing(w); }
  static U32 nextStore(BEAM b) {
    const L_MUTEX_Guard guard(RES_TSU);
    return TSUStore[b].u32NextFreeColumn;
  }
  // The colour the 2-D grey scale gives a sample value.
  static COLOR colourOf(U8 v) {
    COLOR c = 0;
    T_N_HISTORY_vCategorize(&v, &c, nullptr, 1, 0, 0);
    return c;
  }
  // Raw sample of a depth at the speed of sound in use.
  static U32 sampleOf(double dMetres) {
    return (static_cast<U32>(dMetres * 2000000.0 / g_u32SpeedOfSoundInWater.load()) + 13) / 26;
  }

  std::vector<U8> m_raw;
  std::vector<U8> m_tvgd;
  PING_DESCRIPTOR m_ping{};
};
