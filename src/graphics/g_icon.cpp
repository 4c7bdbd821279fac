// Icons: the 4-bit decoder with its put-pixel functions, and the dispatch of
// 32-bit icons to the image operations.
#include "graphics/g_icon.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "graphics/g_image32.h"
#include "graphics/g_image32_rotate.h"
#include "graphics/g_pixel.h"
#include "graphics/u_rle_nibble.h"
#include "kernel/l_mutex.h"

namespace {

// A mask value of 15 makes the pixel transparent, so it is skipped.
constexpr U8 MASK_TRANSPARENT = 15;

// Written once by the platform set-up, read by every icon draw.
std::atomic<const COLOR_SLOT*> s_pcolorLookup{nullptr};

// Indexed by quarter turns minus one: entry 0 turns 90 degrees, entry 1 turns 180, entry 2 turns
// 270. Zero turns uses G_ICON_vRot0PutPixel directly.
G_ICON_PUT_PIXEL_FUNCTION* const s_apfnRotations[3] = {G_ICON_vRot90PutPixel, G_ICON_vRot180PutPixel,
                                                       G_ICON_vRot270PutPixel};

// The decoded 32-bit icons by their data's address. An entry is never
// changed nor removed once made, so a put draws from it without the lock.
L_MUTEX_Plain s_keptLock;
// unique_ptr keeps each prepared object at a fixed address when the map rehashes. Pointers
// returned by pKept therefore stay valid after the lock is released.
std::unordered_map<const void*, std::unique_ptr<G_IMAGE32_PREPARED>> s_kept;

// The first call for a given data address inserts the entry and decodes it while holding the lock.
// Concurrent first puts wait for that one decode instead of each decoding. Later calls only look
// the entry up.
const G_IMAGE32_PREPARED* pKept(const ICON* pIcon) {
  std::lock_guard<L_MUTEX_Plain> lock(s_keptLock);
  // operator[] inserts a null entry when the address is new, and the null test below fills it.
  std::unique_ptr<G_IMAGE32_PREPARED>& p = s_kept[pIcon->pBitmap];
  if (p == nullptr) {
    p = std::make_unique<G_IMAGE32_PREPARED>();
    G_IMAGE32_vPrepare(pIcon, p.get());
  }
  return p.get();
}

// 4-bit values read two per byte, high half first, rows running on.
struct NIBBLE_READER {
  const U8* pu8;
  bool bHigh;
  U8 u8Next() {
    // Each call takes one 4-bit value: the high half first, then the low half, after which the
    // pointer moves to the next byte. Byte 0xAB gives 0xA and then 0xB. With an odd width, the
    // next row starts in the low half of a shared byte.
    U8 v = bHigh ? U8(*pu8 >> 4) : U8(*pu8++ & 0x0F);
    bHigh = !bHigh;
    return v;
  }
};

U8 u8PaddedValue(const BITMAP* pBitmap, S32 x, S32 r) {
  // Eight values are packed per 32-bit word, leftmost in the top nibble. Index 9 is word 1 at
  // shift (7 - 1) * 4 = 24. The row stride is the buffer's pixel width, which may exceed the
  // icon's width.
  const uint64_t index = uint64_t(x) + uint64_t(r) * pBitmap->__u32PixelWidthOfBuffer;
  const U32 word = pBitmap->pBuffer[index / 8];
  return U8((word >> ((7 - index % 8) * 4)) & 0x0F);
}

}  // namespace

void G_ICON_vRot0PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY, COLOR color, void* vpOther) {
  // The sum is done in 64 bits so an anchor near the S32 limits cannot overflow. Positions outside
  // the S32 range are dropped.
  const int64_t x = int64_t{pptAnchor->x} + nX, y = int64_t{pptAnchor->y} + nY;
  if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
    G_PIXEL_vPut(pDest, PIXEL(x), PIXEL(y), color);
}

void G_ICON_vRot90PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY, COLOR color,
                           void* vpOther) {
  // Anchor (10, 10) with nX = 2, nY = 0 lands on (10, 8): the icon's x axis points downward.
  const int64_t x = int64_t{pptAnchor->x} + nY, y = int64_t{pptAnchor->y} - nX;
  if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
    G_PIXEL_vPut(pDest, PIXEL(x), PIXEL(y), color);
}

void G_ICON_vRot180PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY, COLOR color,
                            void* vpOther) {
  const int64_t x = int64_t{pptAnchor->x} - nX, y = int64_t{pptAnchor->y} - nY;
  if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
    G_PIXEL_vPut(pDest, PIXEL(x), PIXEL(y), color);
}

void G_ICON_vRot270PutPixel(BITMAP* pDest, const POINT* pptAnchor, S32 nX, S32 nY, COLOR color,
                            void* vpOther) {
  const int64_t x = int64_t{pptAnchor->x} - nY, y = int64_t{pptAnchor->y} + nX;
  if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
    G_PIXEL_vPut(pDest, PIXEL(x), PIXEL(y), color);
}

void G_ICON_vSetIconPalette(const COLOR_SLOT* pcolorTable) {
  // This release store pairs with the acquire load in G_ICON_vDecompressAndPutIndirect, so a
  // drawing thread sees the table pointer as published.
  s_pcolorLookup.store(pcolorTable, std::memory_order_release);
}

U32 G_ICON_u32GetWidth(const ICON* pIcon) { return pIcon == nullptr ? 0 : U32(pIcon->nWidth); }

U32 G_ICON_u32GetHeight(const ICON* pIcon) { return pIcon == nullptr ? 0 : U32(pIcon->nHeight); }

void G_ICON_vDecompressAndPutIndirect(BITMAP* pDest, const ICON* pIcon, const POINT* pptAnchor,
                                      G_ICON_PUT_PIXEL_FUNCTION* pPutPixel, void* vpOther) {
  if (pIcon == nullptr) return;
  // The 4-bit values index this table directly, so it must hold at least 16 slots.
  const COLOR_SLOT* palette = s_pcolorLookup.load(std::memory_order_acquire);
  const S32 w = pIcon->nWidth, h = pIcon->nHeight;
  switch (pIcon->eCompression) {
    case ICON_PADDED_BITMAPS: {
      const BITMAP* pData = static_cast<const BITMAP*>(pIcon->pBitmap);
      const BITMAP* pMask = static_cast<const BITMAP*>(pIcon->pMask);
      // Data row r is counted from the top, so it is drawn at y = h - 1 - r.
      for (S32 r = 0; r < h; r++) {
        for (S32 x = 0; x < w; x++) {
          if (pMask != nullptr && u8PaddedValue(pMask, x, r) == MASK_TRANSPARENT) continue;
          pPutPixel(pDest, pptAnchor, x, h - 1 - r, palette[u8PaddedValue(pData, x, r)], vpOther);
        }
      }
      break;
    }
    case ICON_UNPADDED_BUFFERS:
    case ICON_TRANSPARENT_COLOR: {
      const bool bIndexKind = pIcon->eCompression == ICON_TRANSPARENT_COLOR;
      // Kinds 2 and 4 read their transparent index through pMask, so without it nothing can be
      // drawn.
      if (bIndexKind && pIcon->pMask == nullptr) return;
      const U8 u8Transparent = bIndexKind ? *static_cast<const U8*>(pIcon->pMask) : 0;
      NIBBLE_READER data = {static_cast<const U8*>(pIcon->pBitmap), true};
      // For kind 2 this reader is built but never advanced, because bMask is false.
      NIBBLE_READER mask = {static_cast<const U8*>(pIcon->pMask), true};
      const bool bMask = !bIndexKind && pIcon->pMask != nullptr;
      // The data runs from the top row, so y counts down from h - 1.
      for (S32 y = h - 1; y >= 0; y--) {
        for (S32 x = 0; x < w; x++) {
          const U8 v = data.u8Next();
          // The mask is advanced in step with the data only when there is a mask. For kind 1
          // without a mask, no pixel is skipped.
          const bool bSkip = bIndexKind ? v == u8Transparent : (bMask && mask.u8Next() == MASK_TRANSPARENT);
          if (!bSkip) pPutPixel(pDest, pptAnchor, x, y, palette[v], vpOther);
        }
      }
      break;
    }
    case ICON_RLE_BUFFERS:
    case ICON_RLE_TRANSPARENT_COLOR: {
      const bool bIndexKind = pIcon->eCompression == ICON_RLE_TRANSPARENT_COLOR;
      if (bIndexKind && pIcon->pMask == nullptr) return;
      const U8 u8Transparent = bIndexKind ? *static_cast<const U8*>(pIcon->pMask) : 0;
      const bool bMask = !bIndexKind && pIcon->pMask != nullptr;
      NIBBLE_RLE_STATE data, mask;
      U_RLE_NIBBLE_vInit(&data, static_cast<const U8*>(pIcon->pBitmap));
      // The mask state is set up only when used. The && in the skip test means it is never read
      // otherwise.
      if (bMask) U_RLE_NIBBLE_vInit(&mask, static_cast<const U8*>(pIcon->pMask));
      for (S32 y = h - 1; y >= 0; y--) {
        for (S32 x = 0; x < w; x++) {
          const U8 v = U_RLE_NIBBLE_u8GetNext(&data);
          const bool bSkip =
              bIndexKind ? v == u8Transparent : (bMask && U_RLE_NIBBLE_u8GetNext(&mask) == MASK_TRANSPARENT);
          if (!bSkip) pPutPixel(pDest, pptAnchor, x, y, palette[v], vpOther);
        }
      }
      break;
    }
    default:
      break;
  }
}

void G_ICON_vPut(BITMAP* pDest, const ICON* pIcon, const POINT* pptLowerLeft) {
  if (pIcon->eCompression == ICON_PNG_IMAGE32) {
    G_IMAGE32_vPutOld(pDest, pIcon, pptLowerLeft);
    return;
  }
  G_ICON_vDecompressAndPutIndirect(pDest, pIcon, pptLowerLeft, G_ICON_vRot0PutPixel, nullptr);
}

void G_ICON_vPutStatic(BITMAP* pDest, const ICON* pIcon, const POINT* pptLowerLeft) {
  if (pIcon->eCompression != ICON_PNG_IMAGE32) {
    G_ICON_vPut(pDest, pIcon, pptLowerLeft);
    return;
  }
  // The cache is keyed by the data address alone, so two ICONs sharing that address get one
  // prepared entry.
  const G_IMAGE32_PREPARED* pPrepared = pKept(pIcon);
  // The same icon data under another size decodes differently: such a
  // stand-in is put the plain way.
  if (pPrepared->s32Width != pIcon->nWidth || pPrepared->s32Height != pIcon->nHeight) {
    G_IMAGE32_vPutOld(pDest, pIcon, pptLowerLeft);
    return;
  }
  G_IMAGE32_vPutPrepared(pDest, pPrepared, pptLowerLeft);
}

void G_ICON_vPutRotatedAngle(BITMAP* pDest, const ICON* pIcon, const POINT* pptAnchor,
                             const POINT* pptRotateCenter, double dRotateAngle) {
  if (pIcon->eCompression == ICON_PNG_IMAGE32) {
    G_IMAGE32_vPutRotatedOld(pDest, pIcon, pptAnchor, pptRotateCenter, dRotateAngle);
    return;
  }
  // The nearest quarter turn; truncation sends every negative angle to 0.
  const double q = (45 + dRotateAngle * 57.29577951471995) * 0.011111111111111112;
  // Radians become degrees, 45 is added, and the result is divided by 90. For example, pi/2 gives
  // (45 + 90) / 90 = 1.5, so quarter 1; 2 * pi gives 4.5, so quarter 4, which is drawn unturned. A
  // NaN fails both comparisons and also gives 0.
  const int64_t quarter = (q > -1.0 && q < 8.0) ? int64_t(q) : 0;
  G_ICON_PUT_PIXEL_FUNCTION* pfn =
      (quarter >= 1 && quarter <= 3) ? s_apfnRotations[quarter - 1] : G_ICON_vRot0PutPixel;
  G_ICON_vDecompressAndPutIndirect(pDest, pIcon, pptAnchor, pfn, nullptr);
}

void G_ICON_vPutRotated(BITMAP* pDest, const ICON* pIcon, const POINT* pptAnchor, G_ICON_ROTATION eRotation) {
  // Kind 5 is drawn by neither branch here.
  if (pIcon == nullptr || pIcon->eCompression == ICON_PNG_IMAGE32) return;
  // G_ICON_ROTATE_90 through G_ICON_ROTATE_270 map to table entries 0 to 2. Any other value falls
  // back to the unturned put.
  G_ICON_PUT_PIXEL_FUNCTION* pfn = (eRotation >= G_ICON_ROTATE_90 && eRotation <= G_ICON_ROTATE_270)
                                       ? s_apfnRotations[eRotation - 1]
                                       : G_ICON_vRot0PutPixel;
  G_ICON_vDecompressAndPutIndirect(pDest, pIcon, pptAnchor, pfn, nullptr);
}
