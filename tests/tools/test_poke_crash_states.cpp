// nvpoke under power cuts: one run's file calls are recorded through the
// stores' file layer and every state a cut could leave is built from them
// (support/crash_states.h). In each state every record of the store reads
// as it did before the run or as the run left it (a written record as its
// value, an unwritten one as nothing), never as a status bit over a value
// that was not written; once the run's last flush returned, every record
// reads as the run left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nv_tool_run.h"
#include "nvpoke.h"
#include "support/crash_states.h"

namespace test_poke_crash_states {

using namespace nvtest;

namespace {

constexpr int kRecords = 46659;  // 'S' records, then "NVER", "CREV", "FFST"

struct POKE_CASE {
  const char* zName;
  std::vector<std::string> asWords;
  std::function<void(StoreImage&)> arrange;  // on a full, all-zero store
  std::string sOut;                          // what the run prints
  std::function<void(StoreImage&)> change;   // what the run makes of the store
};

std::string repeat(const std::string& s, int n) {
  std::string sAll;
  for (int i = 0; i < n; ++i) sAll += s;
  return sAll;
}

std::string s00(int i) { return std::string("S00") + "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[i]; }

// S00. with every third record written (values 50 + i) and the others
// holding stray bytes that are no setting.
void arrangeS00(StoreImage& s) {
  for (int i = 0; i < 36; ++i) s.put(s00(i), i % 3 == 0 ? 50u + i : 0xDEAD0000u + i, i % 3 == 0);
}

std::vector<POKE_CASE> pokeCases() {
  return {
      {"SetANeverWrittenRecord",
       {"SLNG", "26"},
       [](StoreImage& s) { s.put("SLNG", 1234, false); },
       "setting FCID SLNG value 26\n",
       [](StoreImage& s) { s.put("SLNG", 26); }},
      {"ChangeAWrittenRecord",
       {"SLNG", "26"},
       [](StoreImage& s) { s.put("SLNG", 5); },
       "setting FCID SLNG value 26\n",
       [](StoreImage& s) { s.put("SLNG", 26); }},
      {"ClearAWrittenRecord",
       {"-c", "SLNG"},
       [](StoreImage& s) { s.put("SLNG", 5); },
       "clearing FCID SLNG\n",
       [](StoreImage& s) { s.put("SLNG", 0, false); }},
      {"SetAPatternOfWrittenAndNewRecords",
       {"S00.", "9"},
       arrangeS00,
       repeat("setting FCID S00. value 9\n", 36),
       [](StoreImage& s) {
         for (int i = 0; i < 36; ++i) s.put(s00(i), 9);
       }},
      {"ClearAPatternOfWrittenAndNewRecords",
       {"-c", "S00."},
       arrangeS00,
       repeat("clearing FCID S00.\n", 36),
       [](StoreImage& s) {
         for (int i = 0; i < 36; ++i) s.put(s00(i), 0, false);
       }},
  };
}

void PrintTo(const POKE_CASE& c, std::ostream* pOut) { *pOut << c.zName; }

// What the unit loads from a record: its value when its bit is set.
std::optional<std::uint32_t> reading(const StoreImage& s, int nRecord) {
  if (!s.populated(nRecord)) return std::nullopt;
  return s.value(nRecord);
}

// Whether the 32 records of status word w have the same bits and values in
// both stores.
bool sameWord(const StoreImage& a, const StoreImage& b, int w) {
  const size_t nStatus = 4 * static_cast<size_t>(w);
  const size_t nValues = 128 * static_cast<size_t>(w);
  const size_t nValuesEnd = std::min(nValues + 128, a.entries->size());
  return std::equal(a.status->begin() + nStatus, a.status->begin() + nStatus + 4,
                    b.status->begin() + nStatus) &&
         std::equal(a.entries->begin() + nValues, a.entries->begin() + nValuesEnd,
                    b.entries->begin() + nValues);
}

class PokeCrashStates : public testing::TestWithParam<POKE_CASE> {};

}  // namespace

TEST_P(PokeCrashStates, EveryRecordReadsAsBeforeOrAfter) {
  const POKE_CASE& c = GetParam();
  ScratchDir scratch;
  StoreImage before = StoreImage::full();
  c.arrange(before);
  before.writeTo(scratch.path());
  StoreImage after = before;
  c.change(after);

  const std::string sEntries = (scratch.path() / "nvr_entries.dat").string();
  const std::string sStatus = (scratch.path() / "nvr_statbit.dat").string();
  SUPPORT_CRASH_IMAGE image;
  image.dirs = {scratch.path().string()};
  image.files[sEntries] = *before.entries;
  image.files[sStatus] = *before.status;

  // The run, in this process, on the recorded layer; the store is found
  // through "VARNOTH_CWD" as a shell on the unit would name it.
  ASSERT_EQ(setenv("VARNOTH_CWD", scratch.path().c_str(), 1), 0);
  std::vector<std::string> asArgs = {"nvpoke"};
  asArgs.insert(asArgs.end(), c.asWords.begin(), c.asWords.end());
  std::vector<char*> apArgv;
  for (std::string& s : asArgs) apArgv.push_back(s.data());
  apArgv.push_back(nullptr);
  testing::internal::CaptureStdout();
  SUPPORT_CRASH_vStartRecording();
  const int nStatus = nvpoke_main(static_cast<int>(asArgs.size()), apArgv.data());
  const std::vector<SUPPORT_CRASH_CALL> calls = SUPPORT_CRASH_StopRecording(nullptr);
  const std::string sOut = testing::internal::GetCapturedStdout();
  unsetenv("VARNOTH_CWD");
  EXPECT_EQ(nStatus, 0);
  EXPECT_EQ(sOut, c.sOut) << "the output is the tool's as ever";
  ASSERT_FALSE(calls.empty());
  EXPECT_TRUE(StoreImage::readFrom(scratch.path()) == after) << "the run's own result";

  int nStates = 0;
  for (size_t nPrefix = 0; nPrefix <= calls.size(); ++nPrefix) {
    // The run is complete once its last flush returned.
    const bool bDone = nPrefix == calls.size();
    for (const std::vector<SUPPORT_CRASH_FATE>& fates : SUPPORT_CRASH_FatesOf(calls, nPrefix)) {
      ++nStates;
      const SUPPORT_CRASH_IMAGE cut = SUPPORT_CRASH_Replay(image, calls, nPrefix, fates);
      StoreImage state;
      state.entries = cut.files.at(sEntries);
      state.status = cut.files.at(sStatus);
      for (int r = 0; r < kRecords; ++r) {
        if (r % 32 == 0 && sameWord(state, after, r / 32)) {
          r += 31;  // these 32 records read as the run left them
          continue;
        }
        const std::optional<std::uint32_t> now = reading(state, r);
        const std::optional<std::uint32_t> old = reading(before, r);
        const std::optional<std::uint32_t> made = reading(after, r);
        if (now == made) continue;
        ASSERT_TRUE(!bDone && now == old)
            << "record " << r << " reads " << (now ? std::to_string(*now) : "nothing") << ", cut after call "
            << nPrefix << " of " << calls.size() << (bDone ? ", after the run's last flush" : "");
      }
    }
  }
  std::printf("crash states tried for nvpoke %s: %d of %zu file calls, 0 lost or corrupt\n", c.zName, nStates,
              calls.size());
}

INSTANTIATE_TEST_SUITE_P(Runs, PokeCrashStates, testing::ValuesIn(pokeCases()),
                         [](const testing::TestParamInfo<POKE_CASE>& info) { return info.param.zName; });

}  // namespace test_poke_crash_states
