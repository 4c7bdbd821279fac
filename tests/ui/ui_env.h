// What the user-interface drawing tests need: the settings database with the
// model and language, the fonts, and a bitmap whose buffer is exactly its
// size (so AddressSanitizer sees a write outside it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/g_types.h"
#include "ui/t_view.h"

// Boots the database once, sets a model with the wide face, the language and
// the fonts.
void UIENV_vSetLanguage(int nLanguage);

// The sonar view with one readout chosen, and the readouts shown in the
// column at the left (bColumn: 160 pixels wide) or not at all (0); also sets
// the icon palette the dialogs draw with.
void UIENV_vSetReadoutColumn(bool bColumn);

// A selectable view of the running unit's tests: the whole screen blue.
void UIENV_vFillBlue(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindow);

// Asks for refreshes until n more pages have been shown; false when that
// takes longer than nMillis.
bool UIENV_bRefreshesShown(int n, int nMillis);

// Every mail sent to the task's mailbox before has been handled once this
// returns true: a request that changes nothing, mailed with an
// acknowledgement, which the task gives when it disposes of it.
bool UIENV_bMailboxBarrier(MBOX mbox, int nMillis);

// An 8-bit text widened to UTF-16 big-endian with its two-byte end.
std::string UIENV_sWide(const std::string& narrow);

struct UiCanvas {
  std::unique_ptr<uint16_t[]> pixels;
  BITMAP bmp{};
  UiCanvas(int w, int h, COLOR background = 0);
  COLOR At(int x, int y) const;  // y upwards
  bool SameAs(const UiCanvas& other) const;
  int Inked(COLOR background = 0) const;
};
