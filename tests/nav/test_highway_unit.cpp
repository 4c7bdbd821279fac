// The bird's-eye view on the running unit: a GPS on channel 2 puts the boat
// at 47.991 N 122.35 W on course 000; "SNBS" 18, true north, no readouts;
// VIEW through the keypad FIFO until view 56 shows. The published model, the
// screen taken as a PNG (sky, ground, the north post with its letter, the
// boat's squashed arrow against a small reference picture), the saved band
// serving the frames that change nothing, and the model beside the readout
// column.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "core/state.h"
#include "core/u_convert.h"
#include "graphics/color.h"
#include "instruments/t_info.h"
#include "nav/t_chart_highway.h"
#include "nav/t_nav.h"
#include "platform/hs_framebuffer.h"
#include "support/keys.h"
#include "support/menu_walk.h"
#include "support/png_dump.h"
#include "support/pty_pair.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "support/paths.h"

namespace test_highway_unit {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

constexpr int kWaitMs = 20000;
constexpr COLOR kSky = 0x3B51;
const std::string kGGA = "$GPGGA,081500,4759.460,N,12221.000,W,1,08,0.9,5.4,M,46.9,M,,";
const std::string kRMC = "$GPRMC,081500,A,4759.460,N,12221.000,W,005.0,000.0,120326,,";

// A sentence with its checksum and line end.
std::string Framed(const std::string& sBody) {
  unsigned char c = 0;
  for (size_t i = 1; i < sBody.size(); ++i) c ^= static_cast<unsigned char>(sBody[i]);
  char sTail[8];
  std::snprintf(sTail, sizeof sTail, "*%02X\r\n", c);
  return sBody + sTail;
}

void check(bool bOk, const std::string& sWhat) { SUPPORT_vUnitCheck(bOk, sWhat.c_str()); }

S32 fetched(FOURCHARID id) {
  S32 v = -1;
  H_DATABASE_bFetchS32(id, &v, nullptr, nullptr);
  return v;
}

struct SCREEN {
  PNGDUMP_IMAGE image;
  COLOR At(S32 x, S32 y) const { return image.au16Pixels[size_t(479 - y) * 800 + size_t(x)]; }
};

// The boat and its neighbourhood, 64 x 48 pixels around (400, 103), as in
// the reference picture a person looked at.
constexpr S32 kCropX = 368, kCropTop = 127, kCropW = 64, kCropH = 48;
const uint16_t* Crop(const SCREEN& s) {
  return s.image.au16Pixels.data() + size_t(479 - kCropTop) * 800 + kCropX;
}

// What of heading 0 at "SNBS" 18 without the column the screen does not
// show as it should.
std::vector<std::string> Problems(const SCREEN& s, const PNGDUMP_IMAGE& reference) {
  std::vector<std::string> v;
  auto want = [&](bool bOk, const std::string& sWhat) {
    if (!bOk) v.push_back(sWhat);
  };
  // The sky's band and box; posts and labels stand in rows 382-420, at the
  // sides from row 372: the columns of the posts are left out.
  auto postColumn = [](S32 x) {
    constexpr double E = 4096, P = 229376;
    for (S32 b = -30; b <= 35; b += 5) {
      const double l = 4 * E * std::sin(b * 0.017453292519943295);
      const double f = 4 * E * std::cos(b * 0.017453292519943295);
      if (std::fabs(400 + E * l / (E + f) * P / 1048576.0 - x) <= 3) return true;
    }
    return false;
  };
  for (S32 x = 0; x < 800; ++x) {
    if (postColumn(x)) continue;
    want((s.At(x, 375) == kSky) == (x <= 72 || x >= 727), "row 375 at x " + std::to_string(x));
    want((s.At(x, 384) == kSky) == (x <= 364 || x >= 435), "row 384 at x " + std::to_string(x));
  }
  for (S32 y = 421; y <= 479; ++y) {
    for (S32 x = 0; x < 800; x += 9)
      want(s.At(x, y) == kSky, "sky at " + std::to_string(x) + "," + std::to_string(y));
  }
  want(s.At(400, 300) == gCOLOR_pcolColorTable[96], "ground at (400, 300)");
  // North's large post: its white core over the sky from row 382.
  want(s.At(400, 383) == 0xFFFF && s.At(400, 390) == 0xFFFF && s.At(400, 399) == kSky,
       "the large post of north at (399, 382)");
  int nLetter = 0;
  for (S32 y = 400; y < 420; ++y) {
    for (S32 x = 395; x < 412; ++x) nLetter += s.At(x, y) == gCOLOR_pcolColorTable[35] ? 1 : 0;
  }
  want(nLetter > 8, "its letter above it");
  want(PNGDUMP_nCompare(reference, kCropW, kCropH, Crop(s), 800, false) == 0,
       "the boat as the reference shows it");
  return v;
}

TEST(HighwayUnit, BirdsEyeViewOfTheRunningUnit) {
  SUPPORT_ScratchRoot root;
  const std::string sRoot = root.path();
  SUPPORT_PtyPair line(root.file("/dev/ttyO3"));
  const std::string sPng = sRoot + "/tmp/highway_unit.png";
  const SUPPORT_CHILD_RESULT result = SUPPORT_runUnit(
      sRoot,
      [&] {
        const std::string sGGA = Framed(kGGA);
        const std::string sRMC = Framed(kRMC);
        auto fix = [&] {
          line.send(sGGA);
          line.send(sRMC);
        };
        check(SUPPORT_bWaitUntil(
                  [&] {
                    fix();
                    float f = 0.0f;
                    return T_NAV_bGPSDetected() && H_DATABASE_bFetchFloat(DBID_ISOG, &f, nullptr, nullptr) &&
                           f > 2.5f;
                  },
                  kWaitMs),
              "the GPS detected, 5 kn");
        SUPPORT_Keypad keypad(sRoot);
        check(keypad.bOpen(), "keypad open");
        check(SUPPORT_MENU_bViewKeysReady(), "VIEW has its owner");
        // VIEW steps through the views until the bird's-eye view shows.
        for (int i = 0; i < 20 && fetched(DBID_CVEW) != BIRDS_EYE_VIEW_PRIORITY; ++i) {
          const S32 s32Before = fetched(DBID_CVEW);
          check(keypad.bTap(DKEY_VIEW), "VIEW tapped");
          check(SUPPORT_bWaitUntil(
                    [&] {
                      fix();
                      return fetched(DBID_CVEW) != s32Before;
                    },
                    kWaitMs),
                "the next view");
        }
        check(fetched(DBID_CVEW) == BIRDS_EYE_VIEW_PRIORITY, "view 56 reached with VIEW");
        SCREEN s;
        auto shot = [&] {
          return HS_FRAMEBUFFER_bSnapshot(sPng.c_str()) && PNGDUMP_bRead(sPng.c_str(), &s.image) &&
                 s.image.nWidth == 800 && s.image.nHeight == 480;
        };
        PNGDUMP_IMAGE reference;
        check(PNGDUMP_bRead((std::string(SUPPORT_zSourceDir()) + "/tests/nav/ref/highway_boat.png").c_str(),
                            &reference),
              "the boat's reference picture");
        // A screen drawn before the fix came back may still show a GPS
        // message: the probes are taken again until they all hold.
        std::vector<std::string> problems;
        check(SUPPORT_bWaitUntil(
                  [&] {
                    fix();
                    if (T_CHART_HIGHWAY_u32FramesForTest() == 0 || !shot()) return false;
                    problems = Problems(s, reference);
                    return problems.empty();
                  },
                  kWaitMs),
              "the bird's-eye view on the screen");
        for (const std::string& sProblem : problems) check(false, sProblem);
        check(fetched(DBID_IBCX) == 400 && fetched(DBID_IBCY) == 551 && fetched(DBID_IBEO) == 4096 &&
                  fetched(DBID_IBPM) == 229376 && fetched(DBID_IBCR) == 799,
              "the published model");

        // Frames that change nothing copy the saved band back.
        const U32 u32Renders = T_CHART_HIGHWAY_u32RendersForTest();
        const U32 u32Frames = T_CHART_HIGHWAY_u32FramesForTest();
        check(SUPPORT_bWaitUntil(
                  [&] {
                    fix();
                    return T_CHART_HIGHWAY_u32FramesForTest() >= u32Frames + 2;
                  },
                  kWaitMs),
              "two more frames");
        check(T_CHART_HIGHWAY_u32RendersForTest() == u32Renders, "the saved band reused");

        // Beside the readout column.
        H_DATABASE_bUpdateValueU32(DBID_SDBO, DATA_BOXES_ON, P_NORMAL);
        check(SUPPORT_bWaitUntil(
                  [&] {
                    fix();
                    // The model is published one value after another: all
                    // three are waited for, not the first alone.
                    return fetched(DBID_IBCX) == 496 && fetched(DBID_IBCY) == 455 &&
                           fetched(DBID_IBPM) == 180224;
                  },
                  kWaitMs),
              "the model right of the column");
        if (SUPPORT_nUnitCheckFailures() != 0 && s.image.nWidth == 800) {
          PNGDUMP_bWrite((std::string(SUPPORT_zBinaryDir()) + "/highway_unit_actual.png").c_str(), 800, 480,
                         s.image.au16Pixels.data(), 800, false);
          PNGDUMP_bWrite((std::string(SUPPORT_zBinaryDir()) + "/highway_boat_actual.png").c_str(), kCropW,
                         kCropH, Crop(s), 800, false);
        }
        return SUPPORT_nUnitCheckFailures();
      },
      [] {
        SUPPORT_vWriteStore({{DBID_SENU, 1234},
                             {DBID_SQCD, TRUE},
                             {DBID_SNBS, 18},
                             {DBID_SUHD, U_DEG_TRUE},
                             {DBID_SPAL, PALETTE2},
                             {DBID_SDBO, 0},
                             {DBID_SUDS, U_KM}});
      },
      STATE_NORMAL_RUN);
  EXPECT_TRUE(result.bExited);
  EXPECT_EQ(result.nStatus, 0) << SUPPORT_sOutputTail(result);
}

}  // namespace

}  // namespace test_highway_unit
