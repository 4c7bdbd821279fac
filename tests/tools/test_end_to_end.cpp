// End to end with the unit's own store code: the unit's NVRAM task creates
// the store in a scratch root, the shell tools set and show an entry while
// the unit is stopped, and the unit started again has that value and saves
// through the same files. Every start of the unit is a child process of its
// own, so that stopping and starting again is what really happens.

#include "nv_tool_run.h"

#include "core/h_database.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_task.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "support/child_process.h"
#include "support/kernel_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

using namespace nvtest;

namespace {

constexpr int kWaitMs = 20000;

constexpr FOURCHARID fcid(const char (&z)[5])
{
    return static_cast<FOURCHARID>(static_cast<unsigned char>(z[0])) |
           (static_cast<FOURCHARID>(static_cast<unsigned char>(z[1])) << 8) |
           (static_cast<FOURCHARID>(static_cast<unsigned char>(z[2])) << 16) |
           (static_cast<FOURCHARID>(static_cast<unsigned char>(z[3])) << 24);
}

// A failed check inside the unit's child process ends it with a status the
// parent reports together with the line.
#define UNIT_CHECK(cond)                                                    \
    do {                                                                    \
        if (!(cond)) {                                                      \
            std::printf("check failed at line %d: %s\n", __LINE__, #cond);  \
            std::fflush(stdout);                                            \
            _exit(70);                                                      \
        }                                                                   \
    } while (0)

// The part of the unit the store needs: kernel, settings database and the
// NVRAM task, which opens (or creates) the store and loads it.
void startUnit()
{
    L_UTILS_vInitKernel();
    H_DATABASE_vInit();
    L_MBOX_DefineSema(M_NVRAM, SEMA_MBOX_NVRAM);
    UNIT_CHECK(L_TASK_Start(NVRTASK) == 0);
    UNIT_CHECK(SUPPORT_bWaitUntil(
        [] {
            U32 u32Mailbox = 0;
            BOOLEAN bValid = FALSE;
            return H_DATABASE_bFetchU32(fcid("TNVR"), &u32Mailbox, &bValid, nullptr) && bValid;
        },
        kWaitMs));
}

U32 unitValue(FOURCHARID id)
{
    U32 u32 = 0xDEADBEEF;
    H_DATABASE_bFetchU32(id, &u32, nullptr, nullptr);
    return u32;
}

TEST(EndToEnd, UnitCreatesToolsSetUnitLoadsAndSaves)
{
    ScratchDir scratch;
    const std::filesystem::path root = scratch.path() / "root";
    const std::string sLayout = "bash '" SH_SOURCE_DIR "/scripts/host-root' '" + root.string() + "' > /dev/null";
    ASSERT_EQ(std::system(sLayout.c_str()), 0);
    // The unit and the tools both find the store in the unit's own
    // /usr/varnoth below the scratch root.
    setenv("SONARHEAD_ROOT", root.c_str(), 1);
    unsetenv("VARNOTH_CWD");
    const std::filesystem::path store = root / "usr/varnoth";
    RunOptions tools;
    tools.cwd = scratch.path();
    tools.env["SONARHEAD_ROOT"] = root.string();

    // First start on an empty store directory: the unit creates the store.
    SUPPORT_CHILD_RESULT unit = SUPPORT_runChild([] { startUnit(); });
    ASSERT_TRUE(unit.bExited && unit.nStatus == 0) << unit.sOutput;
    ASSERT_TRUE(std::filesystem::exists(store / "nvr_statbit.dat"));
    EXPECT_EQ(runProgram(NVPEEK_PATH, {"NVER", "SLNG"}, tools).sOut, "NVER         -8\nSLNG          0 (unpopulated)\n");

    // With the unit stopped, the tools set an entry inside the entries file
    // and show it.
    const auto nEntriesBytes = std::filesystem::file_size(store / "nvr_entries.dat");
    ASSERT_GT(nEntriesBytes, static_cast<std::uintmax_t>(recordOf("SLNG")) * 4 + 4);
    EXPECT_EQ(runProgram(NVPOKE_PATH, {"SLNG", "5"}, tools).sOut, "setting FCID SLNG value 5\n");
    EXPECT_EQ(runProgram(NVPEEK_PATH, {"SLNG"}, tools).sOut, "SLNG          5\n");
    EXPECT_EQ(std::filesystem::file_size(store / "nvr_entries.dat"), nEntriesBytes);

    // Started again, the unit has the value; what it then saves the tools see.
    unit = SUPPORT_runChild([store] {
        startUnit();
        UNIT_CHECK(unitValue(fcid("SLNG")) == 5);
        // A task changes the setting and asks for a save, as a menu would.
        static std::atomic<bool> s_bAsked{false};
        UNIT_CHECK(SUPPORT_eStartTask(DUMMYTASK, [] {
                       H_DATABASE_bUpdateValueU32(fcid("CCST"), 3, P_NORMAL);
                       H_DATABASE_bUpdateValueU32(fcid("SLNG"), 6, P_NORMAL);
                       L_SEMA_Signal(SEMA_NVRAM_UPDATE);
                       s_bAsked = true;
                   }) == 0);
        UNIT_CHECK(SUPPORT_bWaitUntil([] { return s_bAsked.load(); }, kWaitMs));
        UNIT_CHECK(SUPPORT_bWaitUntil(
            [store] { return StoreImage::readFrom(store).value(recordOf("SLNG")) == 6; }, kWaitMs));
    });
    ASSERT_TRUE(unit.bExited && unit.nStatus == 0) << unit.sOutput;
    EXPECT_EQ(runProgram(NVPEEK_PATH, {"-hd", "SLNG", "NVER"}, tools).sOut, "SLNG          6        6\nNVER         -8 fffffff8\n");
    unsetenv("SONARHEAD_ROOT");
}

} // namespace
