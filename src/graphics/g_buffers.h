// Making and freeing bitmaps. An owned pixel buffer is taken from the
// message heap, so it is limited to the heap's largest block; larger
// bitmaps (the screen, the chart, the sonar history) bring their own buffer.
#pragma once

#include "graphics/g_types.h"
#include "kernel/l_types.h"

// Fills in the header (allocating it when pBitmap is null) for a bitmap of
// u32Width x u32Height with its clip covering all of it, stride and row count
// rounded up to even, and returns it. Without pu32Buffer a buffer of
// stride x rows x 2 + 7 bytes is allocated and owned; its first pixel lies on
// a 4-byte boundary and the word before it identifies the allocation.
BITMAP* G_BUFFERS_pCreateBitmap(U32 u32Width, U32 u32Height, BITMAP* pBitmap, const U32* pu32Buffer);
// Frees the owned buffer (through the word before it; a null buffer frees
// nothing) and then the header. Only for bitmaps whose header and buffer were
// both made by G_BUFFERS_pCreateBitmap.
void G_BUFFERS_vFreeBitmap(BITMAP* pBitmap);
// An 800 x 480 header without a buffer; the caller sets pBuffer to a screen
// buffer before drawing.
BITMAP* G_BUFFERS_pCreateFullScreenBitmapHeader(void);
void G_BUFFERS_vFreeFullScreenBitmapHeader(BITMAP* pBitmap);
// An 800 x 480 header with its own buffer of 768,007 bytes. The buffer is
// larger than the heap's largest block, so this ends in the heap's fatal
// error; nothing calls it.
BITMAP* G_BUFFERS_pCreateFullScreenBitmap(void);
void G_BUFFERS_vFreeFullScreenBitmap(BITMAP* pBitmap);
