// The system colour table: 256 slots of RGB 5-6-5 from which screens pick
// their colours by number, so that a task recolours a group of screens by
// loading a section of the table.
//
// The table is written by a few tasks (chart, readouts, sonar history,
// display) while every draw function reads it without a lock. Each slot is
// therefore a relaxed atomic: a reader sees an old or a new colour, never a
// torn one, and a section may show old and new colours together until the
// next redraw. Slots read and write like plain COLOR values:
//   COLOR c = gCOLOR_pcolColorTable[35];  gCOLOR_pcolColorTable[166] = 0x2308;
// The icon palette (slot 80) and the chart palette (slot 148) keep pointers
// into the table so that they follow later changes.
#pragma once

#include <atomic>
#include <cstdint>

#include "graphics/g_types.h"

struct COLOR_SLOT {
  std::atomic<COLOR> value;  // the colour held in this slot

  constexpr COLOR_SLOT(COLOR color = 0) : value(color) {}
  COLOR_SLOT(const COLOR_SLOT&) = delete;
  COLOR_SLOT& operator=(const COLOR_SLOT&) = delete;
  operator COLOR() const { return value.load(std::memory_order_relaxed); }
  COLOR_SLOT& operator=(COLOR color) {
    value.store(color, std::memory_order_relaxed);
    return *this;
  }
};
static_assert(sizeof(COLOR_SLOT) == sizeof(COLOR), "a slot is one 16-bit colour");

constexpr uint32_t COLOR_TABLE_SIZE = 256;

// The 256 slots, by slot number 0-255.
extern COLOR_SLOT* const gCOLOR_pcolColorTable;

// table[u32StartIndex + i] = pcolorSource[i], i rising from 0. The section
// must lie within the table (checked in debug builds).
void COLOR_vSetColorTableSection(uint32_t u32StartIndex, uint32_t u32Count, const COLOR* pcolorSource);
// pcolorDest[i] = table[u32StartIndex + i].
void COLOR_vFetchColorTableSection(uint32_t u32StartIndex, uint32_t u32Count, COLOR* pcolorDest);
// table[u32DestinationIndex + i] = table[u32SourceIndex + i], i rising from 0,
// so an overlapping copy upwards repeats the source's first slots.
void COLOR_vCopyColorTableSection(uint32_t u32SourceIndex, uint32_t u32DestinationIndex, uint32_t u32Count);

// The per-state colour variation: the point-of-sale and the standard colours
// of the varied slots (today only slot 166).
void COLOR_vSetPOSPalette(void);
void COLOR_vSetStandardPalette(void);

typedef enum { PALETTE1 = 1, PALETTE2 = 2, PALETTE3 = 3, PALETTE4 = 4, DEFAULT_PALETTE = 1 } COLOR_PALETTE_ID;

// Palette hooks of the display task; they do nothing.
void U_PALETTE_vChangePalette(COLOR_PALETTE_ID palette);
void U_PALETTE_vRegisterMenuItem(void);
