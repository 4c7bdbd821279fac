// Host layer of the display: what the tasks call to take, show and release
// frame-buffer pages.
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"

// A word of a frame-buffer page.
typedef U32 SCREEN_BUFFER;

// Sets up the display and powers it on (the mailbox is not used).
void H_DISPLAY_vInitScreen(MBOX mailbox);
// A free page to draw into, or none (skip the redraw).
U32* H_DISPLAY_pu32GetDisplayBuffer();
// Shows the bitmap's buffer (a page is flipped in, any other is copied).
void H_DISPLAY_vDisplayBitmap(BITMAP* pBitmap);
// Gives a page back unshown.
void H_DISPLAY_vFreeDisplayBuffer(U32* pu32Buffer);
// The page on display, or none.
SCREEN_BUFFER* H_DISPLAY_psbGetFrameBufferPointer();
// Blackens the screen and powers it down (the pages stay mapped).
void H_DISPLAY_vPowerDown();
// Copies the page on display into psbBuffer.
void H_DISPLAY_vScreenDump(SCREEN_BUFFER* psbBuffer);
