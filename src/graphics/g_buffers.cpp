// Bitmap headers and owned pixel buffers.
//
// The word before an owned buffer identifies its allocation. The unit stores
// the raw address there; a 64-bit address does not fit the word, so it
// holds the distance from the raw allocation to the buffer (4 to 7 bytes),
// which keeps the buffer's size and layout.
#include "graphics/g_buffers.h"

#include <cstdint>
#include <cstring>

#include "platform/h_memory.h"

namespace {

constexpr U32 ALIGN_SLACK = 7;

void vFillHeader(BITMAP* pBitmap, U32 u32Width, U32 u32Height) {
  pBitmap->pixels_wide = S32(u32Width);
  pBitmap->pixels_high = S32(u32Height);
  pBitmap->s32ClipLeft = 0;
  pBitmap->s32ClipBottom = 0;
  pBitmap->s32ClipRight = S32(u32Width) - 1;
  pBitmap->s32ClipTop = S32(u32Height) - 1;
  pBitmap->pixels_wide_full_screen = S32(u32Width);
  pBitmap->pixels_high_full_screen = S32(u32Height);
  pBitmap->s32ClipLeft_full_screen = 0;
  pBitmap->s32ClipBottom_full_screen = 0;
  pBitmap->s32ClipRight_full_screen = S32(u32Width) - 1;
  pBitmap->s32ClipTop_full_screen = S32(u32Height) - 1;
  pBitmap->__u32PixelWidthOfBuffer = (u32Width + 1) & ~1u;
  pBitmap->__u32PixelHeightOfBuffer = (u32Height + 1) & ~1u;
}

U32* pu32OwnedBuffer(U32 u32Width, U32 u32Height) {
  // Sizes in 64 bits: a bitmap too large for the heap reaches its fatal
  // error instead of a wrapped, too small buffer.
  uint64_t bytes =
      ((uint64_t{u32Width} + 1) & ~uint64_t{1}) * ((uint64_t{u32Height} + 1) & ~uint64_t{1}) * 2 +
      ALIGN_SLACK;
  if (bytes > UINT32_MAX) bytes = UINT32_MAX;
  uint8_t* pRaw = static_cast<uint8_t*>(H_MEMORY_pvMalloc(U32(bytes)));
  uintptr_t aligned = (reinterpret_cast<uintptr_t>(pRaw) + ALIGN_SLACK) & ~uintptr_t{3};
  uint8_t* pBuffer = pRaw + (aligned - reinterpret_cast<uintptr_t>(pRaw));
  U32 u32Distance = U32(pBuffer - pRaw);
  memcpy(pBuffer - sizeof(U32), &u32Distance, sizeof u32Distance);
  return reinterpret_cast<U32*>(pBuffer);
}

void vFreeOwnedBuffer(U32* pu32Buffer) {
  if (pu32Buffer == nullptr) return;
  uint8_t* pBuffer = reinterpret_cast<uint8_t*>(pu32Buffer);
  U32 u32Distance;
  memcpy(&u32Distance, pBuffer - sizeof(U32), sizeof u32Distance);
  H_MEMORY_vFree(pBuffer - u32Distance);
}

BITMAP* pNewHeader(void) { return static_cast<BITMAP*>(H_MEMORY_pvMalloc(sizeof(BITMAP))); }

}  // namespace

BITMAP* G_BUFFERS_pCreateBitmap(U32 u32Width, U32 u32Height, BITMAP* pBitmap, const U32* pu32Buffer) {
  if (pBitmap == nullptr) pBitmap = pNewHeader();
  vFillHeader(pBitmap, u32Width, u32Height);
  // A caller's buffer is drawn into; the parameter is const only in name.
  pBitmap->pBuffer =
      pu32Buffer != nullptr ? const_cast<U32*>(pu32Buffer) : pu32OwnedBuffer(u32Width, u32Height);
  return pBitmap;
}

void G_BUFFERS_vFreeBitmap(BITMAP* pBitmap) {
  vFreeOwnedBuffer(pBitmap->pBuffer);
  H_MEMORY_vFree(pBitmap);
}

BITMAP* G_BUFFERS_pCreateFullScreenBitmapHeader(void) {
  BITMAP* pBitmap = pNewHeader();
  vFillHeader(pBitmap, G_SCREEN_WIDTH, G_SCREEN_HEIGHT);
  pBitmap->pBuffer = nullptr;
  return pBitmap;
}

void G_BUFFERS_vFreeFullScreenBitmapHeader(BITMAP* pBitmap) { H_MEMORY_vFree(pBitmap); }

BITMAP* G_BUFFERS_pCreateFullScreenBitmap(void) {
  return G_BUFFERS_pCreateBitmap(G_SCREEN_WIDTH, G_SCREEN_HEIGHT, nullptr, nullptr);
}

void G_BUFFERS_vFreeFullScreenBitmap(BITMAP* pBitmap) { G_BUFFERS_vFreeBitmap(pBitmap); }
