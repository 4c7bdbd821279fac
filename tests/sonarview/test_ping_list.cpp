// The ping list the sonar history fills: the beams the windows show, the
// beam selection, the system state and the transducer's imaging.
#include <atomic>
#include <thread>
#include <vector>

#include "core/state.h"
#include "sonarview/s_transducer.h"
#include "sonarview/sonar_fixture.h"
#include "support/threads_check.h"

namespace test_ping_list {

SUPPORT_TESTS_START_THREADS();

namespace {

using PingList = SonarPicture;

std::vector<BEAM> pingList() {
  BEAM aBeams[T_N_PING_LIST_SIZE];
  const U32 n = T_N_PING_u32CopyPingList(aBeams, T_N_PING_LIST_SIZE);
  return std::vector<BEAM>(aBeams, aBeams + n);
}

TEST_F(PingList, FollowsTheViewTheBeamSelectionTheStateAndTheTransducer) {
  struct Case {
    S32 view;
    U32 select;
    SYSTEM_STATE state;
    U32 transducer;
    std::vector<BEAM> list;
  };
  const Case cases[] = {
      {21, 1, STATE_NORMAL_RUN, 1, {1}},
      {21, 0, STATE_NORMAL_RUN, 1, {0, 1}},
      {21, 5, STATE_NORMAL_RUN, 1, {0, 1}},
      {33, 1, STATE_NORMAL_RUN, 1, {0, 1}},  // the dual-beam view shows beam 0
      {52, 1, STATE_NORMAL_RUN, 1, {1}},     // no sonar window
      {21, 1, STATE_NORMAL_RUN, 19, {}},     // 19 and 20 have no 200 kHz beam
      {21, 0, STATE_NORMAL_RUN, 20, {0}},
      {21, 1, STATE_NORMAL_RUN, 5, {1, 2, 3}},  // side-looking imaging
      {21, 1, STATE_NORMAL_RUN, 15, {1, 4}},    // down-looking imaging
      {21, 1, STATE_NORMAL_RUN, 26, {1, 2, 3, 4}},
      {21, 1, STATE_POINT_OF_SALE, 1, {1, 2, 3, 4}},
      {21, 5, STATE_POINT_OF_SALE, 19, {0, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " select " << c.select << " state " << c.state
                                    << " transducer " << c.transducer);
    setU32("CCST", c.state);
    notice("SSTS", c.transducer);
    notice("SSSV", c.select);
    view(c.view);
    EXPECT_EQ(pingList(), c.list);
    for (BEAM b = 0; b < 5; ++b) {
      const bool bListed = std::find(c.list.begin(), c.list.end(), b) != c.list.end();
      EXPECT_EQ(s_sBeamInfo[b].bPinging.load() != FALSE, bListed) << "beam " << int(b);
    }
  }
}

TEST_F(PingList, ImagingQueriesFollowTheSelectedTransducer) {
  const U32 flank[] = {5, 9, 10, 16, 25, 26, 31, 34};
  const U32 keel[] = {15, 17, 18, 26, 28, 30, 31, 33, 35};
  for (U32 id = 0; id <= 40; ++id) {
    setU32("SSTS", id);
    EXPECT_EQ(S_TRANSDUCER_bIsFlankview() != FALSE,
              std::find(std::begin(flank), std::end(flank), id) != std::end(flank))
        << id;
    EXPECT_EQ(S_TRANSDUCER_bIsKeelview() != FALSE,
              std::find(std::begin(keel), std::end(keel), id) != std::end(keel))
        << id;
  }
  H_DATABASE_vDeleteEntry(H_DBIDS_Id("SSTS"));
  EXPECT_FALSE(S_TRANSDUCER_bIsFlankview());
  EXPECT_FALSE(S_TRANSDUCER_bIsKeelview());
}

// The ping task reads the list under RES_PINGLIST while the history
// rebuilds it: it must find the whole list every time, never an empty or
// half-filled one.
TEST_F(PingList, ARebuildIsNeverSeenHalfDone) {
  notice("SSSV", 5);
  ASSERT_EQ(pingList(), (std::vector<BEAM>{0, 1}));
  std::atomic<bool> bDone{false};
  std::thread rebuilder([&] {
    for (int i = 0; i < 20000; ++i) {
      const L_MUTEX_Guard guard(RES_S_INFO);
      vSelectPingMode();
    }
    bDone = true;
  });
  U32 u32Reads = 0;
  U32 u32Wrong = 0;
  while (!bDone) {
    if (pingList().size() != 2) ++u32Wrong;
    ++u32Reads;
  }
  rebuilder.join();
  EXPECT_EQ(u32Wrong, 0u) << "of " << u32Reads << " reads";
}

}  // namespace

}  // namespace test_ping_list
