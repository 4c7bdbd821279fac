// The current-track log: its records, the rollover, the reload and what a
// stop in the middle of an append leaves.
#include <cstring>
#include <memory>
#include <random>

#include "nav/u_nav.h"
#include "navdata_fixture.h"
#include "support/nav_track.h"

namespace test_track_log {

namespace {

constexpr const char* kTrack1 = T_NAV_NVRAM_TRACK1;
constexpr const char* kTrack2 = T_NAV_NVRAM_TRACK2;

// Differences between two tracks: header fields and the steps in point
// order must match; the depths that differ are counted.
struct TRACK_DIFF {
  bool bSame = true;
  int nDepthsDiffering = 0;
  std::string sWhat;
};

TRACK_DIFF compareTracks(const TRACK& a, const TRACK& b, bool bBox = true) {
  TRACK_DIFF d;
  const TRACK_HEADER& ha = a.sHeader;
  const TRACK_HEADER& hb = b.sHeader;
  auto check = [&](bool bOk, const std::string& sWhat) {
    if (!bOk && d.bSame) {
      d.bSame = false;
      d.sWhat = sWhat;
    }
  };
  check(ha.u16Count == hb.u16Count,
        "count " + std::to_string(ha.u16Count) + " " + std::to_string(hb.u16Count));
  check(ha.ptFirst.x == hb.ptFirst.x && ha.ptFirst.y == hb.ptFirst.y, "ptFirst");
  check(ha.ptLast.x == hb.ptLast.x && ha.ptLast.y == hb.ptLast.y, "ptLast");
  check(!bBox || (ha.ptLowerLeft.x == hb.ptLowerLeft.x && ha.ptLowerLeft.y == hb.ptLowerLeft.y),
        "lower left");
  check(!bBox || (ha.ptUpperRight.x == hb.ptUpperRight.x && ha.ptUpperRight.y == hb.ptUpperRight.y),
        "upper right");
  for (U32 k = 1; d.bSame && k < ha.u16Count; ++k) {
    const TRACK_DELTA_DEPTH_TRIPLE& ea = a.aDelta[(ha.u16FirstDelta + k - 1) % T_NAV_TRACK_DELTAS];
    const TRACK_DELTA_DEPTH_TRIPLE& eb = b.aDelta[(hb.u16FirstDelta + k - 1) % T_NAV_TRACK_DELTAS];
    check(ea.x == eb.x && ea.y == eb.y, "step of point " + std::to_string(k));
    d.nDepthsDiffering += ea.u16Depth != eb.u16Depth;
  }
  return d;
}

std::unique_ptr<TRACK> reloaded() {
  auto pTrack = NAV_pNewTrack();
  T_NAV_NVRAM_vForget();
  T_NAV_NVRAM_vScanCurrentTrack(pTrack.get());
  return pTrack;
}

// A point stream with steps of all sizes, gaps and long jumps (split into
// several ring entries), crossing the 180-degree meridian now and then.
struct POINT_STREAM {
  std::mt19937 rng{12345};
  POINT pt{20000000, 6000000};
  U16 u16Depth = 0;

  struct NEXT {
    POINT pt;
    U16 u16Depth;
    BOOLEAN bGap;
  };
  NEXT next() {
    const U32 u32Kind = rng() % 100;
    S32 dx = static_cast<S32>(rng() % 201) - 100;
    S32 dy = static_cast<S32>(rng() % 201) - 100;
    if (u32Kind < 2) {
      dx *= 1500;  // up to 150 km: split
      dy *= 700;
    }
    pt.x = T_NAV_s32NormaliseX(S64{pt.x} + dx);
    pt.y = T_NAV_s32ClampY(S64{pt.y} + dy);
    u16Depth = static_cast<U16>(u16Depth + 7);
    return NEXT{pt, u16Depth, (u32Kind >= 2 && u32Kind < 5) ? TRUE : FALSE};
  }
};

TEST_F(NavData, LogRecordBytes) {
  auto pTrack = NAV_pNewTrack();
  SUPPORT_NAV_vRecordPoint(pTrack.get(), POINT{1282080, 6094667}, 999, FALSE);
  EXPECT_EQ(readFile(kTrack2), NAV_hex("20 90 13 00 4B FF 5C 00 00 00"));
  SUPPORT_NAV_vRecordPoint(pTrack.get(), POINT{1282090, 6094662}, 1234, FALSE);
  SUPPORT_NAV_vRecordPoint(pTrack.get(), POINT{1282091, 6094663}, 7, TRUE);
  EXPECT_EQ(readFile(kTrack2), NAV_hex("20 90 13 00 4B FF 5C 00 00 00 | 0A 00 FB FF D2 04 | "
                                       "FF 7F FF 7F 00 00 00 80 00 80 00 00 | 01 00 01 00 07 00"));
  EXPECT_EQ(T_NAV_NVRAM_s32CurrentTrackOffset(), 10 + 6 + 18);

  auto pBack = reloaded();
  const TRACK_DIFF d = compareTracks(*pBack, *pTrack);
  EXPECT_TRUE(d.bSame) << d.sWhat;
  EXPECT_EQ(d.nDepthsDiffering, 0);
  EXPECT_TRUE(U_NAV_bTrackDeltaIsGapPoint(pBack.get(), 1));
  EXPECT_EQ(T_NAV_NVRAM_s32CurrentTrackOffset(), 34);
}

TEST_F(NavData, RolloverMovesTheDataAndStartsWithABase) {
  auto pTrack = NAV_pNewTrack();
  POINT pt{1000, 2000};
  U32 u32Points = 0;
  while (T_NAV_NVRAM_s32CurrentTrackOffset() <= T_NAV_NVRAM_LOG_ROLLOVER) {
    pt.x += 3;
    SUPPORT_NAV_vRecordPoint(pTrack.get(), pt, 1, FALSE);
    ++u32Points;
  }
  const BYTES abOld = readFile(kTrack2);
  EXPECT_FALSE(exists(kTrack1));
  pt.y += 4;
  SUPPORT_NAV_vRecordPoint(pTrack.get(), pt, 55, FALSE);
  EXPECT_EQ(readFile(kTrack1), abOld);
  BYTES abBase(10);
  const U32 x = static_cast<U32>(pt.x), y = static_cast<U32>(pt.y);
  abBase = {U8(x), U8(x >> 8), U8(x >> 16), U8(x >> 24), U8(y), U8(y >> 8), U8(y >> 16), U8(y >> 24), 55, 0};
  EXPECT_EQ(readFile(kTrack2), abBase);
  EXPECT_EQ(T_NAV_NVRAM_s32CurrentTrackOffset(), 10);

  // The reload replays both files into one track, the lone base included.
  auto pBack = reloaded();
  const TRACK_DIFF d = compareTracks(*pBack, *pTrack);
  EXPECT_TRUE(d.bSame) << d.sWhat;
  EXPECT_EQ(pBack->sHeader.u16Count, std::min<U32>(u32Points + 1, T_NAV_TRACK_MAX_POINTS));
}

TEST_F(NavData, ThirtyThousandPointsReloadAsRecorded) {
  auto pTrack = NAV_pNewTrack();
  POINT_STREAM stream;
  for (int i = 0; i < 30000; ++i) {
    const POINT_STREAM::NEXT n = stream.next();
    SUPPORT_NAV_vRecordPoint(pTrack.get(), n.pt, n.u16Depth, n.bGap);
  }
  ASSERT_TRUE(exists(kTrack1));
  const S32 s32Offset = T_NAV_NVRAM_s32CurrentTrackOffset();
  auto pBack = reloaded();
  const TRACK_DIFF d = compareTracks(*pBack, *pTrack);
  EXPECT_TRUE(d.bSame) << d.sWhat;
  EXPECT_EQ(pBack->sHeader.u16FirstDelta, pTrack->sHeader.u16FirstDelta);  // the same ring
  // Only the base of each file takes the depth of the step after it.
  EXPECT_LE(d.nDepthsDiffering, 2);
  EXPECT_EQ(T_NAV_NVRAM_s32CurrentTrackOffset(), s32Offset);
}

TEST_F(NavData, ANewFileAtASplitStepBeginsWithThePointOfItsFirstEntry) {
  // The log is just below its rollover; the next point is a jump that the
  // ring splits into several entries, the first of which starts the new file.
  auto pTrack = NAV_pNewTrack();
  POINT pt{-1000, -2000};
  for (BOOLEAN bGap : {FALSE, TRUE}) {
    const S32 s32Before = T_NAV_NVRAM_s32CurrentTrackOffset();
    while (T_NAV_NVRAM_s32CurrentTrackOffset() <= T_NAV_NVRAM_LOG_ROLLOVER &&
           T_NAV_NVRAM_s32CurrentTrackOffset() >= s32Before) {
      pt.y -= 2;
      SUPPORT_NAV_vRecordPoint(pTrack.get(), pt, 3, FALSE);
    }
    pt.x += 200000;
    SUPPORT_NAV_vRecordPoint(pTrack.get(), pt, 4, bGap);
    ASSERT_LT(T_NAV_NVRAM_s32CurrentTrackOffset(), 200);  // a new file was begun
    // A second rollover discards the first file: the box then covers
    // only what the log still holds.
    auto pBack = reloaded();
    const TRACK_DIFF d = compareTracks(*pBack, *pTrack, !bGap);
    EXPECT_TRUE(d.bSame) << d.sWhat << (bGap ? " after a gap" : "");
  }
}

TEST_F(NavData, ASegmentStartAfterTheBase) {
  // track.1: a base and one step; track.2: a base that starts a segment.
  writeFile(kTrack1, NAV_hex("E8 03 00 00 D0 07 00 00 00 00 | 0A 00 0A 00 05 00"));
  writeFile(kTrack2, NAV_hex("10 27 00 00 20 4E 00 00 00 00 | FF 7F FF 7F 09 00 00 80 00 80 09 00 | "
                             "01 00 01 00 09 00 | 02 00 03 00 0A 00"));
  auto pBack = reloaded();
  const TRACK_HEADER& h = pBack->sHeader;
  EXPECT_EQ(h.u16Count, 2 + 2 + 2);
  EXPECT_TRUE(U_NAV_bTrackDeltaIsGapPoint(pBack.get(), 1));
  EXPECT_EQ(pBack->aDelta[3].x, 10000 - 1010);
  EXPECT_EQ(pBack->aDelta[3].u16Depth, 9);
  EXPECT_EQ(h.ptLast.x, 10002);
  EXPECT_EQ(h.ptLast.y, 20003);
  EXPECT_EQ(T_NAV_NVRAM_s32CurrentTrackOffset(), 10 + 24);
}

TEST_F(NavData, ReloadDropsTornTailsAndRemovesBadFiles) {
  const BYTES abBase = NAV_hex("E8 03 00 00 D0 07 00 00 00 00");
  const BYTES abStep = NAV_hex("0A 00 0A 00 05 00");
  const BYTES abPair = NAV_hex("FF 7F FF 7F 00 00 00 80 00 80 00 00");
  auto cat = [](std::initializer_list<BYTES> parts) {
    BYTES ab;
    for (const BYTES& p : parts) ab.insert(ab.end(), p.begin(), p.end());
    return ab;
  };
  struct Case {
    const char* zWhat;
    BYTES abFile;
    bool bStays;
    size_t nKept;   // bytes left in the file
    U16 u16Points;  // points rebuilt
  };
  const Case cases[] = {
      {"whole records", cat({abBase, abStep, abStep}), true, 22, 3},
      {"a partial step", cat({abBase, abStep, BYTES{1, 2, 3}}), true, 16, 2},
      {"a gap pair without its step", cat({abBase, abStep, abPair}), true, 16, 2},
      {"a gap pair and half its step", cat({abBase, abStep, abPair, BYTES{1, 0}}), true, 16, 2},
      {"a base alone", abBase, true, 10, 1},
      {"shorter than a base", BYTES{1, 2, 3}, false, 0, 0},
      {"nothing but a gap marker", cat({abPair}), false, 0, 0},
      {"a base outside the bounds", NAV_hex("00 00 00 7F 00 00 00 00 00 00"), false, 0, 0},
      {"a base below the bounds", NAV_hex("00 00 00 00 00 00 00 80 00 00 | 0A 00 0A 00 05 00"), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zWhat);
    writeFile(kTrack2, c.abFile);
    auto pBack = reloaded();
    EXPECT_EQ(exists(kTrack2), c.bStays);
    if (c.bStays) {
      EXPECT_EQ(readFile(kTrack2).size(), c.nKept);
    }
    EXPECT_EQ(T_NAV_NVRAM_s32CurrentTrackOffset(), static_cast<S32>(c.nKept));
    EXPECT_EQ(pBack->sHeader.u16Count, c.u16Points);
  }
}

TEST_F(NavData, OutsideNormalRunReloadAndEraseChangeNothing) {
  auto pTrack = NAV_pNewTrack();
  SUPPORT_NAV_vRecordPoint(pTrack.get(), POINT{5, 5}, 0, FALSE);
  SUPPORT_NAV_vRecordPoint(pTrack.get(), POINT{6, 5}, 0, FALSE);
  const BYTES abLog = readFile(kTrack2);
  for (U32 u32State : {U32{STATE_SIMULATION}, U32{STATE_POINT_OF_SALE}, U32{0}}) {
    u32State == 0 ? dropState() : setState(u32State);
    auto pOther = NAV_pNewTrack();
    U_NAV_vAddTrackPoint(pOther.get(), POINT{77, 77}, 0, FALSE);
    T_NAV_NVRAM_vScanCurrentTrack(pOther.get());
    EXPECT_EQ(pOther->sHeader.u16Count, 1);
    EXPECT_EQ(pOther->sHeader.ptLast.x, 77);
    EXPECT_EQ(T_NAV_NVRAM_s32CurrentTrackOffset(), 16);
    T_NAV_NVRAM_vEraseCurrentTrack();
    EXPECT_EQ(readFile(kTrack2), abLog);
    EXPECT_EQ(T_NAV_NVRAM_s32CurrentTrackOffset(), 16);
  }
  setState(STATE_NORMAL_RUN);
  T_NAV_NVRAM_vEraseCurrentTrack();
  EXPECT_FALSE(exists(kTrack2));
  EXPECT_EQ(T_NAV_NVRAM_s32CurrentTrackOffset(), 0);
}

TEST_F(NavData, AFirstPointRestartsALogThatHoldsData) {
  // A log the track in memory does not hold (a reload that gave no point,
  // or a track cleared without erasing the log) starts again.
  writeFile(kTrack1, NAV_hex("E8 03 00 00 D0 07 00 00 00 00 | 0A 00 0A 00 05 00"));
  writeFile(kTrack2, NAV_hex("F2 03 00 00 DA 07 00 00 00 00 | 0A 00 0A 00 05 00"));
  auto pTrack = NAV_pNewTrack();
  SUPPORT_NAV_vRecordPoint(pTrack.get(), POINT{-40, 50}, 9, FALSE);
  EXPECT_FALSE(exists(kTrack1));
  EXPECT_EQ(readFile(kTrack2), NAV_hex("D8 FF FF FF 32 00 00 00 00 00"));
  auto pBack = reloaded();
  EXPECT_EQ(pBack->sHeader.u16Count, 1);
  EXPECT_EQ(pBack->sHeader.ptFirst.x, -40);
}

// The file layer writes only part of an append, as a full disk would.
long s_nLogWriteLimit = -1;
long limitedWrite(int fd, const void* p, unsigned long n) {
  const unsigned long nPut = s_nLogWriteLimit >= 0 ? std::min<unsigned long>(n, s_nLogWriteLimit) : n;
  return H_FILE_pSystemOps()->pfnWrite(fd, p, nPut);
}

TEST_F(NavData, AnAppendWrittenInPartIsTakenBackAndTheLogGoesOnWithABase) {
  H_FILE_OPS ops = *H_FILE_pSystemOps();
  ops.pfnWrite = limitedWrite;
  H_FILE_vSetOps(&ops);
  for (long nLimit : {0L, 4L, 13L}) {
    SCOPED_TRACE(testing::Message() << nLimit << " bytes written");
    for (const char* z : {kTrack1, kTrack2}) {
      std::remove(hostPath(z).c_str());
    }
    T_NAV_NVRAM_vForget();
    s_nLogWriteLimit = -1;
    auto pTrack = NAV_pNewTrack();
    SUPPORT_NAV_vRecordPoint(pTrack.get(), POINT{100, 100}, 1, FALSE);
    SUPPORT_NAV_vRecordPoint(pTrack.get(), POINT{110, 100}, 2, FALSE);
    const BYTES abBefore = readFile(kTrack2);
    s_nLogWriteLimit = nLimit;
    SUPPORT_NAV_vRecordPoint(pTrack.get(), POINT{115, 90}, 3, nLimit == 13);
    EXPECT_EQ(readFile(kTrack2), abBefore);
    // The next point does not lead on from the lost one's step: it
    // begins a new file, and the old one keeps what was written.
    s_nLogWriteLimit = -1;
    SUPPORT_NAV_vRecordPoint(pTrack.get(), POINT{200, 100}, 4, FALSE);
    EXPECT_EQ(readFile(kTrack1), abBefore);
    auto pBack = reloaded();
    EXPECT_EQ(pBack->sHeader.u16Count, 3);
    EXPECT_EQ(pBack->sHeader.ptLast.x, 200);
    EXPECT_EQ(pBack->sHeader.ptLast.y, 100);
  }
}

// The ring's own rules, as the log relies on them.
TEST(TrackRing, StepsSplitsMeridianAndGaps) {
  auto pTrack = NAV_pNewTrack();
  TRACK_HEADER& h = pTrack->sHeader;
  U_NAV_vAddTrackPoint(pTrack.get(), POINT{100, 100}, 5, TRUE);
  EXPECT_EQ(h.u16Count, 1);
  EXPECT_EQ(h.ptFirst.x, 100);
  EXPECT_FALSE(U_NAV_bTrackDeltaIsGapPoint(pTrack.get(), 0));

  struct Case {
    POINT ptFrom;
    POINT ptTo;
    U16 u16Added;   // ring entries added
    S16 s16LastDx;  // the last step
  };
  const Case cases[] = {
      {{0, 0}, {32767, 0}, 1, 32767},
      {{0, 0}, {32768, 0}, 2, 16384},
      // 297 m each side of the meridian.
      {{20038000, 0}, {-20038000, 0}, 1, 594},
      {{-50, 0}, {50, 0}, 1, 100},
  };
  for (const Case& c : cases) {
    auto p = NAV_pNewTrack();
    U_NAV_vAddTrackPoint(p.get(), c.ptFrom, 0, FALSE);
    U_NAV_vAddTrackPoint(p.get(), c.ptTo, 0, FALSE);
    EXPECT_EQ(p->sHeader.u16Count, 1 + c.u16Added);
    EXPECT_EQ(p->aDelta[p->sHeader.u16Count - 2].x, c.s16LastDx);
    EXPECT_EQ(p->sHeader.ptLast.x, c.ptTo.x);
  }

  // Points outside the chart's range are recorded where they stand for, in
  // a bounded number of steps (once a far jump looped for ever).
  struct Outside {
    POINT ptTo;
    POINT ptLast;
    U16 u16MaxAdded;
  };
  const Outside outside[] = {
      {{3 * NV_CIRCUMFERENCE_X + 100, 0}, {100, 0}, 1},
      {{-2 * NV_CIRCUMFERENCE_X - 50, 7}, {-50, 7}, 1},
      {{T_NAV_MERCATOR_MAX_X + NV_CIRCUMFERENCE_X + 10, 0},
       {T_NAV_MERCATOR_MAX_X + 10 - NV_CIRCUMFERENCE_X, 0},
       1024},
      {{0, T_NAV_MERCATOR_MAX_Y + 100000}, {0, T_NAV_MERCATOR_MAX_Y}, 1024},
      {{0, -T_NAV_MERCATOR_MAX_Y - 100000}, {0, -T_NAV_MERCATOR_MAX_Y}, 1024},
  };
  for (const Outside& c : outside) {
    auto p = NAV_pNewTrack();
    U_NAV_vAddTrackPoint(p.get(), POINT{0, 0}, 0, FALSE);
    U_NAV_vAddTrackPoint(p.get(), c.ptTo, 0, FALSE);
    EXPECT_LE(p->sHeader.u16Count, 1 + c.u16MaxAdded) << c.ptTo.x << " " << c.ptTo.y;
    EXPECT_EQ(p->sHeader.ptLast.x, c.ptLast.x) << c.ptTo.x << " " << c.ptTo.y;
    EXPECT_EQ(p->sHeader.ptLast.y, c.ptLast.y) << c.ptTo.x << " " << c.ptTo.y;
  }

  U_NAV_vAddTrackPoint(pTrack.get(), POINT{110, 100}, 6, FALSE);
  U_NAV_vAddTrackPoint(pTrack.get(), POINT{120, 100}, 7, TRUE);
  EXPECT_EQ(h.u16Count, 5);
  EXPECT_TRUE(U_NAV_bTrackDeltaIsGapPoint(pTrack.get(), 1));
  EXPECT_FALSE(U_NAV_bTrackDeltaIsGapPoint(pTrack.get(), 0));

  // A full ring drops its oldest point; a gap makes room for three entries.
  auto pFull = NAV_pNewTrack();
  for (U32 i = 0; i < T_NAV_TRACK_MAX_POINTS + 1; ++i) {
    U_NAV_vAddTrackPoint(pFull.get(), POINT{static_cast<S32>(i), 0}, 0, FALSE);
  }
  EXPECT_EQ(pFull->sHeader.u16Count, T_NAV_TRACK_MAX_POINTS);
  EXPECT_EQ(pFull->sHeader.ptFirst.x, 1);
  EXPECT_EQ(pFull->sHeader.ptLowerLeft.x, 0);
  U_NAV_vAddTrackPoint(pFull.get(), POINT{-5, 0}, 0, TRUE);
  EXPECT_EQ(pFull->sHeader.u16Count, T_NAV_TRACK_MAX_POINTS - 3 + 3);
  EXPECT_EQ(pFull->sHeader.ptFirst.x, 4);
}

}  // namespace

}  // namespace test_track_log
