// Saved tracks: slots, names, visibility, style and colour entries.
#include <cstring>
#include <memory>
#include <set>

#include "nav/u_nav.h"
#include "navdata_fixture.h"

namespace test_tracks {

namespace {

// Fetches a four-character database entry, or 0xDEADBEEF when the fetch fails, so tests can tell
// an absent entry from any stored value.
U32 entry(const char (&z)[5]) {
  U32 u32 = 0;
  return H_DATABASE_bFetchU32(H_DBIDS_Id(z), &u32, nullptr, nullptr) ? u32 : 0xDEADBEEF;
}

void setEntry(const char (&z)[5], U32 u32) { H_DATABASE_bUpdateValueU32(H_DBIDS_Id(z), u32, P_NORMAL); }

// Two points, the second 10 east and 5 north of the first, at times 0 and 100; renamed tracks
// later report this count of 2.
std::unique_ptr<TRACK> someTrack(S32 x) {
  auto pTrack = NAV_pNewTrack();
  U_NAV_vAddTrackPoint(pTrack.get(), POINT{x, 0}, 0, FALSE);
  U_NAV_vAddTrackPoint(pTrack.get(), POINT{x + 10, 5}, 100, FALSE);
  return pTrack;
}

TEST_F(NavData, SavedTracksTakeSlotsNamesAndSettings) {
  // New tracks take these defaults: style 2, colour 3, and hidden, since visibility bits are 0.
  setEntry("SNDS", 2);
  setEntry("SNRC", 3);
  setEntry("SNDV", 0);
  auto pTrack = someTrack(0);
  for (U32 i = 0; i < 4; ++i) {
    // Free slots fill from 0 upward, so each add returns the loop index.
    EXPECT_EQ(T_NAV_nAddTrack(pTrack.get(), 100 + i, "T", FALSE), i);
  }
  // Unnamed into slot 4: the slot number plus one.
  EXPECT_EQ(T_NAV_nAddTrack(pTrack.get(), 104, nullptr, FALSE), 4);
  // The default name is slot 4 plus one, padded to two digits.
  EXPECT_STREQ(T_NAV_pGetTrackHeader(4)->sName, "05");
  EXPECT_EQ(T_NAV_pGetTrackHeader(4)->u32DateTime, 104u);
  EXPECT_TRUE(exists("/usr/varnoth/tracks/4"));
  EXPECT_EQ(T_NAV_nGetTrackStyle(4), 2u);
  EXPECT_EQ(T_NAV_nGetTrackColor(4), 3u);
  // Styles sit four bits per slot, eight slots per word, so SNS1 holds slots 0-7; five tracks of
  // style 2 give 0x22222.
  EXPECT_EQ(entry("SNS1"), 0x22222u);
  EXPECT_FALSE(T_NAV_bGetTrackVisibility(4));

  // A name is cut to 19 bytes and ended.
  T_NAV_vDeleteTrack(2, FALSE);
  EXPECT_EQ(T_NAV_nAddTrack(pTrack.get(), 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", FALSE), 2);
  EXPECT_STREQ(T_NAV_pGetTrackHeader(2)->sName, "ABCDEFGHIJKLMNOPQRS");

  // All 50 in use: a 51st writes nothing.
  setEntry("SNDV", 0xFFFFFFFF);
  // Slots 2 and 4 are taken, so these adds fill 5 to 49 in order and reach the 50-slot limit.
  for (U32 i = 5; i < 50; ++i) {
    EXPECT_EQ(T_NAV_nAddTrack(pTrack.get(), 1, nullptr, FALSE), i);
  }
  const size_t nFiles = folder(T_NAV_NVRAM_TRACKS_DIR).size();
  const U32 u32Styles = entry("SNS7");
  // The refused add leaves both the track files and the style word as they were.
  EXPECT_EQ(T_NAV_nAddTrack(pTrack.get(), 1, "X", FALSE), T_NAV_NO_ID);
  EXPECT_EQ(folder(T_NAV_NVRAM_TRACKS_DIR).size(), nFiles);
  EXPECT_EQ(entry("SNS7"), u32Styles);
}

TEST_F(NavData, RandomColourIsOneOfFifteen) {
  // With colour 16 as the default, each add picks a colour; across 20 adds all fall in 0..14 and
  // at least two differ.
  setEntry("SNRC", 16);
  auto pTrack = someTrack(0);
  std::set<U32> colours;
  for (U32 i = 0; i < 20; ++i) {
    const U16 u16Slot = T_NAV_nAddTrack(pTrack.get(), 1, nullptr, FALSE);
    ASSERT_NE(u16Slot, T_NAV_NO_ID);
    colours.insert(T_NAV_nGetTrackColor(u16Slot));
  }
  EXPECT_LE(*colours.rbegin(), 14u);
  EXPECT_GT(colours.size(), 1u);
}

TEST_F(NavData, TrackSettingBitsAndMissingEntries) {
  // Missing entries read as shown, style 4, colour 16.
  EXPECT_TRUE(T_NAV_bGetTrackVisibility(33));
  EXPECT_EQ(T_NAV_nGetTrackStyle(33), 4u);
  EXPECT_EQ(T_NAV_nGetTrackColor(33), 16u);

  T_NAV_vSetTrackVisibility(33, FALSE);
  EXPECT_EQ(entry("SNV2"), 0xFFFFFFFDu);  // all ones when missing, bit 1 cleared
  EXPECT_TRUE(T_NAV_bSetTrackStyle(33, 0x1B));
  // Only the low four bits are kept: 0x1B becomes 0xB. Slot 33 is nibble 1 of SNS5 (slots 32-39),
  // so the word is 0xB0.
  EXPECT_EQ(entry("SNS5"), 0xB0u);
  EXPECT_TRUE(T_NAV_bSetTrackColor(49, 7));
  // Slot 49 is nibble 1 of SNC7, which holds slots 48-55.
  EXPECT_EQ(entry("SNC7"), 0x70u);
  EXPECT_EQ(T_NAV_nGetTrackColor(49), 7u);
  T_NAV_vSetTrackVisibility(3, FALSE);
  // Slot 3 is bit 3 of SNTV, so an absent word of all ones becomes 0xFFFFFFF7.
  EXPECT_EQ(entry("SNTV"), 0xFFFFFFF7u);

  // Beyond 49 nothing is set and readings give the missing-entry value.
  struct Case {
    U32 u32Slot;
  };
  for (const Case c : {Case{50}, Case{56}, Case{0xFFFF}}) {
    EXPECT_FALSE(T_NAV_bSetTrackStyle(c.u32Slot, 1));
    EXPECT_FALSE(T_NAV_bSetTrackColor(c.u32Slot, 1));
    T_NAV_vSetTrackVisibility(c.u32Slot, FALSE);
    EXPECT_EQ(T_NAV_nGetTrackStyle(c.u32Slot), 4u);
    EXPECT_EQ(T_NAV_nGetTrackColor(c.u32Slot), 16u);
    // Out of range, visibility reads false, unlike the true an in-range missing entry gives.
    EXPECT_FALSE(T_NAV_bGetTrackVisibility(c.u32Slot));
  }
  // No word is created for slot 56's group, and SNS7 stays absent because slot 49 only had its
  // colour set.
  EXPECT_EQ(entry("SNS8"), 0xDEADBEEFu);
  EXPECT_EQ(entry("SNC8"), 0xDEADBEEFu);
  EXPECT_EQ(entry("SNS7"), 0xDEADBEEFu);
}

TEST_F(NavData, DeleteRenameListAndCopy) {
  auto pTrack = someTrack(0);
  setEntry("SNDV", 0);
  for (const char* z : {"Bravo", "alpha", "Charlie"}) {
    T_NAV_nAddTrack(pTrack.get(), 7, z, FALSE);
  }
  T_NAV_nAddTrack(pTrack.get(), 7, nullptr, FALSE);  // "04"
  U32 u32Count = 0;
  U16 au16[50];
  T_NAV_vGetTracks(&u32Count, au16);
  ASSERT_EQ(u32Count, 4u);
  // The list is sorted by name bytes, with digits before capitals and capitals before lower case:
  // "04", "Bravo", "Charlie", "alpha" give slots 3, 0, 2, 1.
  EXPECT_EQ(std::vector<U16>(au16, au16 + 4), (std::vector<U16>{3, 0, 2, 1}));

  // Deleting removes the file and leaves the slot's visibility bit set.
  T_NAV_nAddTrack(pTrack.get(), 7, "x", FALSE);
  // SNDV is 0, so each new track starts hidden.
  ASSERT_FALSE(T_NAV_bGetTrackVisibility(4));
  for (int i = 5; i <= 10; ++i) {
    T_NAV_nAddTrack(pTrack.get(), 7, "x", FALSE);
  }
  // Slot 10 is the last one the loop above filled.
  T_NAV_vDeleteTrack(10, FALSE);
  EXPECT_FALSE(exists("/usr/varnoth/tracks/10"));
  EXPECT_EQ(T_NAV_pGetTrackHeader(10)->u16Count, 0);
  // Deleting sets the slot's visibility bit, even on a free slot.
  EXPECT_TRUE(T_NAV_bGetTrackVisibility(10));
  T_NAV_vDeleteTrack(10, FALSE);  // a free slot: still set
  EXPECT_TRUE(T_NAV_bGetTrackVisibility(10));

  // Renaming rewrites body and header.
  T_NAV_vRenameTrack(1, "Delta");
  EXPECT_STREQ(T_NAV_pGetTrackHeader(1)->sName, "Delta");
  // Rescanning re-reads stored tracks; the name survives only if the body file was rewritten.
  scanAfresh();
  EXPECT_STREQ(T_NAV_pGetTrackHeader(1)->sName, "Delta");
  EXPECT_EQ(T_NAV_pGetTrackHeader(1)->u16Count, 2);

  // A track whose body never reached a file (the point-of-sale state)
  // keeps its points when renamed.
  setState(STATE_POINT_OF_SALE);
  const U16 u16Slot = T_NAV_nAddTrack(pTrack.get(), 7, "Echo", FALSE);
  EXPECT_FALSE(exists("/usr/varnoth/tracks/" + std::to_string(u16Slot)));
  T_NAV_vRenameTrack(u16Slot, "Fox");
  EXPECT_EQ(T_NAV_pGetTrackHeader(u16Slot)->u16Count, 2);
  EXPECT_STREQ(T_NAV_pGetTrackHeader(u16Slot)->sName, "Fox");

  char acName[8];
  U16 u16Count = 0;
  U32 u32Date = 0;
  T_NAV_vCopyTrackInfo(1, acName, sizeof acName, &u16Count, &u32Date);
  EXPECT_STREQ(acName, "Delta");
  EXPECT_EQ(u16Count, 2);
  // The date is the one passed to the add.
  EXPECT_EQ(u32Date, 7u);
}

}  // namespace

}  // namespace test_tracks
