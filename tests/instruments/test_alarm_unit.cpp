// The whole unit on a scratch root, heard through the buzzer's record: the
// start tone, and the shallow-water alarm of the normal running state over
// the simulated bottom with its banner, its reminders, the key that
// dismisses it and the bottom that arms it again.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "graphics/color.h"
#include "instruments/t_alarm.h"
#include "instruments/t_tone.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "platform/hs_framebuffer.h"
#include "sonar/s_depthalarm.h"
#include "support/buzzer_record.h"
#include "support/keys.h"
#include "support/png_rgba.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"

namespace test_alarm_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;

void check(bool bOk, const std::string& sWhat) { SUPPORT_vUnitCheck(bOk, sWhat.c_str()); }

// Amber pixels in the top 60 rows of the screen: the alarm banner.
int BannerPixels(const std::string& sRoot) {
  const std::string sPng = sRoot + "/tmp/alarm.png";
  PNGRGBA_IMAGE image;
  if (!HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) || !PNGRGBA_bRead(sPng.c_str(), &image)) return -1;
  const COLOR amber = gCOLOR_pcolColorTable[241];
  int n = 0;
  for (int row = 0; row < 60; ++row) {
    for (int x = 0; x < image.nWidth; ++x) {
      const uint8_t* p = &image.au8Rgba[(size_t(row) * size_t(image.nWidth) + size_t(x)) * 4];
      n += COLOR((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3)) == amber ? 1 : 0;
    }
  }
  return n;
}

// Waits until the record holds at least n tones, the last one over.
std::vector<SUPPORT_TONE> TonesWhenOver(const std::string& sRecord, size_t n, int nMillis = kWaitMs) {
  std::vector<SUPPORT_TONE> tones;
  SUPPORT_bWaitUntil(
      [&] {
        tones = SUPPORT_buzzerTones(sRecord);
        return tones.size() >= n && tones[n - 1].nEndMs >= 0;
      },
      nMillis);
  return tones;
}

void Sonar(const std::string& sPath, int nDepth) {
  std::ofstream(sPath) << "depth " << nDepth << "\ndrift 0\nfish 0\n";
}

TEST(AlarmUnit, ShallowWaterSoundsShowsAndGoesWithAKey) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  const std::string sSonar = root.file("/dev/sonar0");
  const std::string sRecord = root.file("/dev/buzzer0");
  Sonar(sSonar, 20);
  const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
      sRoot,
      [&] {
        // The start tone.
        std::vector<SUPPORT_TONE> tones = TonesWhenOver(sRecord, 1);
        check(SUPPORT_sTonesDiffer(tones, 0, {{1000, 50, -1}}).empty(), "start tone");
        check(SUPPORT_bWaitUntil(
                  [] {
                    float f = 0.0f;
                    return H_DATABASE_bFetchFloat(DBID_IDEP, &f, nullptr, nullptr) && f > 19.0f && f < 21.0f;
                  },
                  kWaitMs),
              "the bottom at 20 m");
        check(BannerPixels(sRoot) == 0, "no banner before the alarm");

        // The set point 30 m: the alarm sounds twice, then reminds every 1.9 s.
        const size_t nFirst = SUPPORT_buzzerTones(sRecord).size();
        H_DATABASE_bUpdateEverythingFloat(H_DBIDS_Id("SSDA"), 30.0f, P_NORMAL, D_DEPTH, Depth_Alarm,
                                          DB_NEVER_STALE);
        tones = TonesWhenOver(sRecord, nFirst + 5);
        const std::string sFirst =
            SUPPORT_sTonesDiffer(tones, nFirst, {{2500, 400, 50}, {2500, 400, -1}}, 150);
        check(sFirst.empty(), "first tone: " + sFirst);
        for (size_t k = 1; k <= 3 && nFirst + 1 + k < tones.size(); ++k) {
          const SUPPORT_TONE& t = tones[nFirst + 1 + k];
          const long long nAt = t.nStartMs - tones[nFirst].nStartMs;
          const long long nWant = 1900 * static_cast<long long>(k);
          check(t.nHz == 2500 && t.nMs() >= 398 && t.nMs() <= 550, "reminder " + std::to_string(k) + ": " +
                                                                       std::to_string(t.nHz) + " Hz " +
                                                                       std::to_string(t.nMs()));
          // The reminders keep the alarm's own grid, which starts when it is
          // raised; the first tone is recorded when the tone task gets to play
          // it, a little later on a loaded machine, so a reminder can seem up
          // to that lag early against it.
          check(nAt >= nWant - 100 && nAt <= nWant + 250,
                "reminder " + std::to_string(k) + " at " + std::to_string(nAt) + " ms");
        }
        check(SUPPORT_bWaitUntil([&] { return BannerPixels(sRoot) > 800 * 20; }, kWaitMs), "the banner");
        HS_FRAMEBUFFER_bSnapshot((sRoot + "/tmp/alarm_banner.png").c_str());

        // A key takes it away; no reminder follows.
        SUPPORT_Keypad pad(sRoot);
        check(pad.bOpen(), "keypad");
        check(pad.bTap(DKEY_MENU), "MENU");
        check(SUPPORT_bWaitUntil([] { return T_ALARM_State().u32ActiveAlarms == 0; }, kWaitMs), "dismissed");
        check(S_DEPTHALARM_eState() == DEPTH_ALARM_MANUALLY_CANCELLED, "cancelled while shallow");
        check(SUPPORT_bWaitUntil([&] { return BannerPixels(sRoot) == 0; }, kWaitMs), "the banner gone");
        const size_t nAfterKey = TonesWhenOver(sRecord, SUPPORT_buzzerTones(sRecord).size()).size();

        // Deeper water arms it again; the next shallow water raises it.
        Sonar(sSonar, 35);
        check(SUPPORT_bWaitUntil([] { return S_DEPTHALARM_eState() == DEPTH_ALARM_CLEARED; }, kWaitMs),
              "armed");
        check(SUPPORT_buzzerTones(sRecord).size() == nAfterKey, "nothing sounded after the key");
        Sonar(sSonar, 20);
        tones = TonesWhenOver(sRecord, nAfterKey + 2);
        const std::string sAgain =
            SUPPORT_sTonesDiffer(tones, nAfterKey, {{2500, 400, 50}, {2500, 400, -1}}, 150);
        check(sAgain.empty(), "raised again: " + sAgain);

        // The high pitch: the reminders sound at 3500 Hz.
        H_DATABASE_bUpdateValueU32(DBID_STON, PITCH_HIGH, P_NORMAL);
        check(SUPPORT_bWaitUntil(
                  [&] {
                    for (const SUPPORT_TONE& t : SUPPORT_buzzerTones(sRecord)) {
                      if (t.nHz == 3500 && t.nEndMs >= 0 && t.nMs() >= 398) return true;
                    }
                    return false;
                  },
                  kWaitMs),
              "a reminder at 3500 Hz");
        return SUPPORT_nUnitCheckFailures();
      },
      {}, STATE_NORMAL_RUN);
  ASSERT_TRUE(r.bExited) << SUPPORT_sOutputTail(r);
  EXPECT_EQ(r.nStatus, 0) << SUPPORT_sOutputTail(r);
}

TEST(AlarmUnit, TheStartToneSoundsOnlyWithAllSounds) {
  struct CASE {
    const char* zWhat;
    bool bSilent;
  };
  for (const CASE& c : {CASE{"all sounds", false}, CASE{"no sounds", true}}) {
    SUPPORT_ScratchRoot root;
    const std::string sRecord = root.file("/dev/buzzer0");
    const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
        root.path(),
        [&] {
          check(SUPPORT_bWaitUntil(
                    [] {
                      U32 u32 = 0;
                      return H_DATABASE_bFetchU32(DBID_TTON, &u32, nullptr, nullptr) == TRUE;
                    },
                    kWaitMs),
                "TTON");
          // The task has passed its start once it has answered a mail.
          auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
          p->Cmd = CMD_ID_RUN_SYSTEM;
          check(L_MBOX_SendWaitTicks(M_TONE, &p->msghdr, NORMAL_PRIORITY, SEMA_VORREL_FIRST_RX, kWaitMs) == 0,
                "the tone task answers");
          H_MEMORY_vFree(p);
          if (c.bSilent) {
            check(SUPPORT_nBuzzerWrites(sRecord) == 0, "nothing written");
          } else {
            const std::vector<SUPPORT_TONE> tones = TonesWhenOver(sRecord, 1);
            const std::string sWhy = SUPPORT_sTonesDiffer(tones, 0, {{1000, 50, -1}});
            check(sWhy.empty(), "write 1000, closed 50 ms later: " + sWhy);
          }
          return SUPPORT_nUnitCheckFailures();
        },
        [&] {
          if (c.bSilent) {
            SUPPORT_vWriteStore({{DBID_SENU, 1234}, {H_DBIDS_Id("SQCD"), 0}, {DBID_STMD, TONE_MODE_SILENT}});
          }
        });
    ASSERT_TRUE(r.bExited) << c.zWhat << SUPPORT_sOutputTail(r);
    EXPECT_EQ(r.nStatus, 0) << c.zWhat << SUPPORT_sOutputTail(r);
  }
}

}  // namespace

}  // namespace test_alarm_unit
