// The colour table: initial contents, sections and the per-state variation.
#include <gtest/gtest.h>

#include <array>

#include "graphics/color.h"

namespace test_bitmap_color {

namespace {

// Copies all 256 slots out through the fetch call, for comparing the table before and after a
// change.
std::array<COLOR, 256> Snapshot() {
  std::array<COLOR, 256> a{};
  COLOR_vFetchColorTableSection(0, 256, a.data());
  return a;
}

// The table is read directly through gCOLOR_pcolColorTable, so these slots are checked as the
// array holds them, not through the fetch call.
TEST(ColorTable, InitialSlotsThatScreensReadByNumber) {
  struct {
    uint32_t slot;
    COLOR color;
  } const cases[] = {
      {0, 0xFFFF},   {32, 0x0000},  {34, 0xA514},  {35, 0xFFFF},  {36, 0xF800},  {64, 0xFDC4},
      {80, 0x0000},  {85, 0xF800},  {95, 0x8618},  {132, 0xF800}, {166, 0x2308}, {236, 0x8410},
      {237, 0x5ACB}, {240, 0xFF12}, {241, 0xFDC4}, {242, 0x7B02}, {255, 0xFFFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(COLOR{gCOLOR_pcolColorTable[c.slot]}, c.color) << "slot " << c.slot;
  }
}

TEST(ColorTable, IconPaletteSlotsHoldTheIconColours) {
  const COLOR expected[16] = {0x0000, 0x4208, 0x8410, 0xA510, 0xFFFF, 0xF800, 0xE400, 0xE600,
                              0xE708, 0x0300, 0x07E0, 0x0008, 0x2210, 0x0318, 0x6418, 0x8618};
  // Slots 80 to 95 form a 16-colour block, the same block the scene test hands to the icon code.
  for (int i = 0; i < 16; i++) EXPECT_EQ(COLOR{gCOLOR_pcolColorTable[80 + i]}, expected[i]) << i;
}

TEST(ColorTable, SetSectionWritesOnlyItsSlots) {
  auto before = Snapshot();
  const COLOR section[4] = {1, 2, 3, 4};
  // Only slots 128 to 131 may change. Every other slot must equal its snapshot from before.
  COLOR_vSetColorTableSection(128, 4, section);
  auto after = Snapshot();
  for (int i = 0; i < 256; i++) {
    COLOR want = (i >= 128 && i < 132) ? section[i - 128] : before[i];
    EXPECT_EQ(after[i], want) << i;
  }
  COLOR_vSetColorTableSection(0, 0, nullptr);  // a count of 0 changes nothing
  EXPECT_EQ(Snapshot(), after);
}

TEST(ColorTable, CopyWithinTableRisesSoAnOverlapRepeatsTheSource) {
  const COLOR section[3] = {0x1111, 0x2222, 0x3333};
  COLOR_vSetColorTableSection(112, 3, section);
  // The copy moves slot by slot upward, so each slot it writes is read again by the next step. 113
  // takes 0x1111 from 112, 114 then takes it from 113, and 115 from 114.
  COLOR_vCopyColorTableSection(112, 113, 3);
  EXPECT_EQ(COLOR{gCOLOR_pcolColorTable[112]}, 0x1111);
  EXPECT_EQ(COLOR{gCOLOR_pcolColorTable[113]}, 0x1111);
  EXPECT_EQ(COLOR{gCOLOR_pcolColorTable[114]}, 0x1111);
  EXPECT_EQ(COLOR{gCOLOR_pcolColorTable[115]}, 0x1111);
}

// Slot 166 is first set to a different value, so the test can see each palette call write it back
// to 0x2308. All other slots must match the snapshot.
TEST(ColorTable, PerStateVariationTouchesOnlySlot166) {
  gCOLOR_pcolColorTable[166] = 0x1234;
  auto before = Snapshot();
  COLOR_vSetPOSPalette();
  auto pos = Snapshot();
  EXPECT_EQ(pos[166], 0x2308);
  gCOLOR_pcolColorTable[166] = 0x1234;
  COLOR_vSetStandardPalette();
  auto standard = Snapshot();
  EXPECT_EQ(standard[166], 0x2308);
  for (int i = 0; i < 256; i++) {
    if (i == 166) continue;
    EXPECT_EQ(pos[i], before[i]) << i;
    EXPECT_EQ(standard[i], before[i]) << i;
  }
  // Changing to PALETTE3 and registering the menu item leave every slot as the standard palette
  // call left it.
  U_PALETTE_vChangePalette(PALETTE3);
  U_PALETTE_vRegisterMenuItem();
  EXPECT_EQ(Snapshot(), standard);
}

}  // namespace

}  // namespace test_bitmap_color
