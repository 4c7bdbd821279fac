// TrueType text: FreeType's cache manager turns the embedded faces' glyphs
// into 8-bit coverage bitmaps, which are placed on a BITMAP and blended into
// its RGB 5-6-5 pixels.
#include "graphics/g_truetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_MODULE_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <list>
#include <unordered_map>
#include <vector>

#include "platform/h_memory.h"
#include "graphics/g_image32_rotate.h"
#include "graphics/g_image_walk.h"
#include "graphics/g_raster.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mutex.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"

namespace {

// ---------------------------------------------------------------- constants

constexpr int FACE_BOLD = 0;
constexpr int FACE_REGULAR = 1;
constexpr int FACE_UNICODE = 2;
constexpr int FACE_COUNT = 3;

// Size index i is rendered floor(i * 60 / 44) pixels high, in every face.
constexpr std::array<S32, TTF_SIZE_COUNT> s_s32Sizes = [] {
  std::array<S32, TTF_SIZE_COUNT> a{};
  for (int i = 0; i < TTF_SIZE_COUNT; ++i) a[i] = i;
  return a;
}();
constexpr std::array<S32, TTF_SIZE_COUNT> s_s32Heights = [] {
  std::array<S32, TTF_SIZE_COUNT> a{};
  for (int i = 0; i < TTF_SIZE_COUNT; ++i) a[i] = i * 60 / 44;
  return a;
}();
static_assert(s_s32Heights[3] == 4 && s_s32Heights[161] == 219);

// Wide languages draw the size-and-style and fixed-width texts at most this
// size.
constexpr U32 WIDE_SIZE_LIMIT = 130;

// Rotated text: rows below the baseline in the work image.
constexpr S32 ROTATED_BASELINE = 32;

// Rendered glyphs kept for reuse, coverage and bookkeeping together. A
// screen of big readouts (three rows of 136-pixel digits and their titles)
// takes about a fifth of it; beyond it the least recently used glyphs go.
constexpr size_t GLYPH_CACHE_BYTES = 1u << 20;
// Kerning of glyph pairs kept alongside (16 bytes or so each); when full it
// starts again empty.
constexpr size_t KERNING_CACHE_PAIRS = 8192;

// ------------------------------------------------------------------- types

struct FontFaceDescriptor {
  const U8* pData;  // the TrueType file in memory
  S32 nSize;        // its length in bytes
  FT_Face face;     // opened on first request, then kept for the whole run
};

struct FontInfo {
  FTC_ScalerRec scaler;        // face identifier and pixel size
  FTC_ImageTypeRec imageType;  // the same, with the load flags of the bitmaps
};

// A glyph's coverage bitmap as placed on the text line.
struct Glyph {
  S32 width;         // columns
  S32 height;        // rows
  S32 top;           // rows above the baseline
  S32 pitch;         // bytes from one row to the next
  const U8* buffer;  // coverage, top row first
  S32 left;          // the face's left bearing: pen to first column
  S32 advance;       // the face's advance width
};

// A rendered glyph kept in the cache: its placement and a copy of its
// coverage, rows packed (pitch = width).
struct CachedGlyph {
  U64 key;      // face-and-size record, glyph index
  Glyph glyph;  // buffer points into coverage
  std::vector<U8> coverage;
};
using GlyphList = std::list<CachedGlyph>;

// The language state a text is walked in: wide or narrow text, the ASCII
// mode of the calling thread and the narrow character map.
struct TextState {
  bool bWide;    // UTF-16 big-endian text
  bool bASCII;   // narrow glyphs from the bold face's Unicode map
  int nCharmap;  // the narrow character map
};

// What a walk over a text needs to turn characters into glyphs.
struct TextRun {
  FontInfo* info;   // face and size
  U32 u32Height;    // size index
  bool bWide;       // UTF-16 big-endian text
  bool bASCII;      // narrow glyphs from the bold face's Unicode map
  bool bCmapCache;  // narrow glyphs always through the character-map cache
  int nCharmap;     // the narrow character map
};

// ------------------------------------------------------------- static data

FontFaceDescriptor s_FontFaceDesciptor[FACE_COUNT];
FontInfo s_FontInfo[FACE_COUNT][TTF_SIZE_COUNT];

FT_MemoryRec_ s_FontMemory;
FT_Library s_FontLibrary;
FTC_Manager s_ftc_Manager;
FTC_SBitCache s_sbits_cache;
FTC_CMapCache s_cmap_cache;

// Asked once, at the set-up of the faces; none: the default model.
std::atomic<G_TRUETYPE_MODEL_SOURCE> s_pModelSource{nullptr};
// One selection for all tasks: the language switch sets it for everybody.
std::atomic<int> s_nCharmap{0};
// Set by the message-box layer around the one notification it draws.
thread_local bool s_bASCII = false;

// Per face slot and size index, the width of "0" in the language state of
// the set-up, each measured at its first use: measuring all 768 at the set-up
// set up every size of every face and rendered a glyph at each, most of the
// cost of a start of the unit's text, for the fixed-width numbers that
// nothing on the unit's screens draws. A width depends on nothing but the
// face, the size and that state, so it is the same whenever it is measured.
// Under RES_TRUETYPE_FONT.
S32 s_s32FixedWidths[FACE_COUNT][256];
std::array<std::array<bool, 256>, FACE_COUNT> s_bFixedWidthKnown{};
int s_nFixedWidthSlots = 0;  // face slots whose widths the set-up asks for; none before it
TextState s_fixedWidthState{};

// The rendered-glyph cache, most recently used first; under
// RES_TRUETYPE_FONT like everything FreeType touches, since the view, menu
// and message-box tasks all draw text.
GlyphList s_glyphs;
std::unordered_map<U64, GlyphList::iterator> s_glyphIndex;
size_t s_glyphBytes = 0;
std::unordered_map<U64, S32> s_kerning;  // face-and-size record, left and right glyph index
U32 s_u32Fetches = 0;                    // glyphs and kerning pairs asked of FreeType since the start
// Face-and-size records whose size FreeType has set up once: FreeType keeps
// one size per face, and setting another runs the face's hinting set-up
// program, so kept text at several sizes must not ask for sizes it does
// not need.
std::array<bool, FACE_COUNT * TTF_SIZE_COUNT> s_bSized{};

// ------------------------------------------------------- static functions

// FreeType's memory comes from the message heap.
void* FontAlloc(FT_Memory, long size) { return H_MEMORY_pvMalloc(U32(size)); }
void FontFree(FT_Memory, void* block) { H_MEMORY_vFree(block); }
void* FontRealloc(FT_Memory, long, long newSize, void* block) {
  return H_MEMORY_pvRealloc(block, U32(newSize));
}

struct FontLock {
  FontLock() { G_TRUETYPE_vLock(); }
  ~FontLock() { G_TRUETYPE_vUnlock(); }
  FontLock(const FontLock&) = delete;
  FontLock& operator=(const FontLock&) = delete;
};

FT_Error G_TRUETYPE_FaceRequester(FTC_FaceID face_id, FT_Library library, FT_Pointer, FT_Face* aface) {
  int slot = -1;
  for (int f = 0; f < FACE_COUNT; ++f)
    if (face_id == &s_FontFaceDesciptor[f]) slot = f;
  if (slot < 0) {
    log_me("Unknown face id: %p", face_id);
    return 1;
  }
  FontFaceDescriptor& d = s_FontFaceDesciptor[slot];
  if (d.face == nullptr) {
    FT_Error error = FT_New_Memory_Face(library, d.pData, d.nSize, 0, &d.face);
    if (error) {
      d.face = nullptr;
      return error;
    }
  }
  *aface = d.face;
  if (slot == FACE_UNICODE) return FT_Select_Charmap(d.face, FT_ENCODING_UNICODE);
  return 0;
}

// The face-and-size record of a sized font; none for anything else (an
// embedded face's own FONT_DEF, a font not yet set up).
FontInfo* InfoOf(const FONT_DEF* pFont) {
  if (pFont == nullptr || pFont->ppCharDesc == nullptr) return nullptr;
  auto* p = static_cast<const FontInfo*>(pFont->ppCharDesc);
  const FontInfo* first = &s_FontInfo[0][0];
  if (p < first || p >= first + FACE_COUNT * TTF_SIZE_COUNT) return nullptr;
  return const_cast<FontInfo*>(p);
}

// A face slot's face, opened through the cache manager if nobody asked for
// it yet; none when the slot is not set up.
FT_Face FaceOf(int slot) {
  FontFaceDescriptor& d = s_FontFaceDesciptor[slot];
  if (d.face == nullptr && d.pData != nullptr && s_ftc_Manager != nullptr) {
    FT_Face face = nullptr;
    FTC_Manager_LookupFace(s_ftc_Manager, &d, &face);
  }
  return d.face;
}

bool LookupSize(FontInfo* info, FT_Size* size) {
  return info != nullptr && s_ftc_Manager != nullptr &&
         FTC_Manager_LookupSize(s_ftc_Manager, &info->scaler, size) == 0;
}

// The coverage bitmap of a glyph at the run's size. The small-bitmap cache
// keeps left, top and advance in signed bytes and answers a glyph that does
// not fit (a top or advance above 127 pixels) with "success", width 255,
// height 0 and no buffer; such a glyph is rendered directly instead, with
// the same placement. The bitmap stays valid until the next glyph lookup.
bool RenderGlyph(const TextRun& run, FT_UInt gi, Glyph* g) {
  FTC_SBit sbit = nullptr;
  if (FTC_SBitCache_Lookup(s_sbits_cache, &run.info->imageType, gi, &sbit, nullptr) != 0 || sbit == nullptr)
    return false;
  if (sbit->buffer != nullptr || sbit->width != 255 || sbit->height != 0) {
    *g = {sbit->width, sbit->height, sbit->top, sbit->pitch, sbit->buffer, sbit->left, sbit->xadvance};
    return true;
  }
  FT_Size size = nullptr;
  if (!LookupSize(run.info, &size)) return false;  // also makes this size the face's active one
  if (FT_Load_Glyph(size->face, gi, run.info->imageType.flags) != 0) return false;
  FT_GlyphSlot slot = size->face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY ||
      slot->bitmap.pitch < 0)
    return false;
  *g = {S32(slot->bitmap.width), S32(slot->bitmap.rows), slot->bitmap_top,         slot->bitmap.pitch,
        slot->bitmap.buffer,     slot->bitmap_left,      S32(slot->advance.x >> 6)};
  return true;
}

// What a cached glyph costs: its coverage, its record and the list and
// index nodes that hold it.
size_t CachedBytes(const CachedGlyph& c) { return c.coverage.size() + sizeof(CachedGlyph) + 64; }

// The glyph at the run's size, from the cache when it was rendered before:
// a readout drawn again, and a text measured and then drawn, render nothing.
// Glyphs FreeType cannot give are not kept (they cost a lookup each time, as
// before). The bitmap stays valid until the next glyph lookup, which may
// drop the least recently used glyphs.
bool GetGlyph(const TextRun& run, FT_UInt gi, Glyph* g) {
  const U64 key = U64(run.info - &s_FontInfo[0][0]) << 32 | gi;
  const auto found = s_glyphIndex.find(key);
  if (found != s_glyphIndex.end()) {
    s_glyphs.splice(s_glyphs.begin(), s_glyphs, found->second);
    *g = found->second->glyph;
    return true;
  }
  Glyph rendered;
  ++s_u32Fetches;
  if (!RenderGlyph(run, gi, &rendered)) return false;
  s_glyphs.push_front(CachedGlyph{key, rendered, {}});
  CachedGlyph& c = s_glyphs.front();
  c.coverage.resize(size_t(std::max(rendered.width, 0)) * size_t(std::max(rendered.height, 0)));
  for (S32 r = 0; r < rendered.height; ++r)
    std::memcpy(c.coverage.data() + size_t(r) * size_t(rendered.width),
                rendered.buffer + S64(r) * rendered.pitch, size_t(rendered.width));
  c.glyph.pitch = rendered.width;
  c.glyph.buffer = c.coverage.data();
  s_glyphIndex.emplace(key, s_glyphs.begin());
  s_glyphBytes += CachedBytes(c);
  while (s_glyphBytes > GLYPH_CACHE_BYTES && s_glyphs.size() > 1) {
    s_glyphBytes -= CachedBytes(s_glyphs.back());
    s_glyphIndex.erase(s_glyphs.back().key);
    s_glyphs.pop_back();
  }
  *g = c.glyph;
  return true;
}

// The face's kerning of a glyph pair at the run's size, unfitted, in whole
// pixels rounded toward minus infinity; 0 when FreeType has none.
S32 Kerning(const TextRun& run, FT_UInt left, FT_UInt right) {
  const bool bKeep = left <= 0xFFFF && right <= 0xFFFF;
  const U64 key = U64(run.info - &s_FontInfo[0][0]) << 32 | U64(left) << 16 | right;
  if (bKeep) {
    const auto found = s_kerning.find(key);
    if (found != s_kerning.end()) return found->second;
  }
  ++s_u32Fetches;
  S32 kerning = 0;
  FT_Size size = nullptr;
  FT_Vector kern{};
  // The size lookup makes the run's size the face's active one, which the
  // scaling of the kerning reads.
  if (LookupSize(run.info, &size) && FT_Get_Kerning(size->face, left, right, FT_KERNING_UNFITTED, &kern) == 0)
    kerning = S32(kern.x >> 6);
  if (bKeep) {
    if (s_kerning.size() >= KERNING_CACHE_PAIRS) s_kerning.clear();
    s_kerning.emplace(key, kerning);
  }
  return kerning;
}

FT_UInt GlyphIndex(const TextRun& run, U32 code) {
  if (run.bWide) return FT_Get_Char_Index(FaceOf(FACE_UNICODE), code);
  if (run.bASCII && !run.bCmapCache) return FT_Get_Char_Index(FaceOf(FACE_BOLD), code);
  return FTC_CMapCache_Lookup(s_cmap_cache, run.info->scaler.face_id, run.nCharmap, code);
}

// The characters drawn that the face had no glyph for, and the last one.
std::atomic<U32> s_u32MissingGlyphs{0};
std::atomic<U32> s_u32LastMissing{0};

// Walks the text as measuring and drawing both do: spaces add half the size
// index and break kerning, characters without a glyph are skipped (and
// counted when bDrawing), kerning is
// unfitted and rounded toward minus infinity, and each glyph advances by its
// bitmap width plus a gap of floor(size / 64) + 1. onGlyph(x, glyph) sees
// every glyph at its pen position and may stop the walk by returning false.
// Returns the pen position at the end (or where the walk stopped).
//
// The face's kerning is measured between advance widths, which hold the two
// side bearings; here the inked bitmaps stand a gap apart instead. A pair
// kerned into its bearings ("Fi": F's right and i's left bearing) therefore
// lost more than the face takes away and its glyphs overlapped. A negative
// kerning is now taken only as far as it brings the inks no closer than the
// face itself sets them (its bearings plus the kerning), or than the gap
// when the face keeps them further apart; pairs that overhang by design
// ("To", "AV") keep their whole kerning.
template <class OnGlyph>
S32 WalkText(const TextRun& run, const U8* p, U32 n, S32 x, OnGlyph&& onGlyph, bool bDrawing = false,
             U32* pnMissing = nullptr, U32* pu32LastMissing = nullptr) {
  const U32 step = run.bWide ? 2 : 1;
  const S32 gap = S32(run.u32Height / 64) + 1;
  FT_UInt previous = 0;
  bool bPreviousInked = false;  // previous glyph drawn: its right bearing is known
  S32 previousRight = 0;        // the previous glyph's right bearing
  for (U32 i = 0; i + step <= n; i += step) {
    U32 code = run.bWide ? U32(p[i]) << 8 | p[i + 1] : p[i];
    if (code == 0x20 || (run.bWide && code == 0x3000)) {
      x += S32(run.u32Height / 2);
      previous = 0;
      continue;
    }
    FT_UInt gi = GlyphIndex(run, code);
    if (gi == 0) {
      if (bDrawing) {
        s_u32LastMissing.store(code, std::memory_order_relaxed);
        s_u32MissingGlyphs.fetch_add(1, std::memory_order_relaxed);
      }
      if (pnMissing != nullptr) {
        ++*pnMissing;
        *pu32LastMissing = code;
      }
      previous = 0;
      continue;
    }
    S32 kerning = previous != 0 ? Kerning(run, previous, gi) : 0;
    Glyph g;
    const bool bGlyph = GetGlyph(run, gi, &g);
    if (bGlyph && bPreviousInked && kerning < 0) {
      const S32 faceDistance = previousRight + g.left + kerning;
      kerning = std::max(kerning, std::min(gap, faceDistance) - gap);
    }
    x += kerning;
    bPreviousInked = false;
    if (bGlyph) {
      if (!onGlyph(x, g)) return x;
      x += g.width + gap;
      previousRight = g.advance - g.left - g.width;
      bPreviousInked = true;
    }
    previous = gi;
  }
  return x;
}

TextState CurrentTextState() {
  return {U_WSTRING_bIsUnicodeLanguage() == TRUE, s_bASCII, s_nCharmap.load(std::memory_order_relaxed)};
}

// Prepares a run of the font in the language state (the current one unless
// given); false when the font has no size (not set up, or FreeType failed).
// Call under the lock.
bool StartRun(const FONT_DEF* pFont, TextRun* run, bool bCmapCache = false,
              const TextState& state = CurrentTextState()) {
  FontInfo* info = InfoOf(pFont);
  if (info == nullptr) return false;
  bool& bSized = s_bSized[size_t(info - &s_FontInfo[0][0])];
  FT_Size size = nullptr;
  if (!bSized && !LookupSize(info, &size)) return false;
  bSized = true;
  *run = {info, pFont->u32Height, state.bWide && !bCmapCache, state.bASCII, bCmapCache, state.nCharmap};
  return true;
}

U32 TextLength(const char* pText, const TextRun& run) {
  return run.bWide ? U_WSTRING_u32w_strlen(pText, TRUE) : U32(std::strlen(pText));
}

U32 MeasureText(const char* pText, const FONT_DEF* pFont, bool bCmapCache = false,
                const TextState& state = CurrentTextState()) {
  if (pText == nullptr) return 0;
  FontLock lock;
  TextRun run;
  if (!StartRun(pFont, &run, bCmapCache, state)) return 0;
  U32 n = TextLength(pText, run);
  if (n == 0) return 0;
  S32 x = WalkText(run, reinterpret_cast<const U8*>(pText), n, 0, [](S32, const Glyph&) { return true; });
  return U32(std::max(x, 0));
}

// Each field: (a * text field + na * old field) / 255, the text colour given
// by its fields.
inline COLOR Blend(U32 a, U32 na, U32 red, U32 green, U32 blue, COLOR old) {
  U32 r5 = (a * red + na * (old >> 11)) / 255;
  U32 g6 = (a * green + na * ((old >> 5) & 0x3F)) / 255;
  U32 b5 = (a * blue + na * (old & 0x1F)) / 255;
  return COLOR(r5 << 11 | g6 << 5 | b5);
}

// One glyph's coverage blended into the bitmap at pen x gx on the
// baseline; false when it would leave the bitmap at the top or bottom, which
// ends the text there.
bool PutGlyph(BITMAP* pBmp, S32 gx, S32 baseline, const Glyph& g, COLOR colorText) {
  // Coordinate sums in 64 bits: an anchor near the limits of S32 must fall
  // outside the bitmap, not wrap into it.
  const S64 y0 = S64(baseline) + (g.top != g.height ? S64(g.top) - g.height : 0);
  if (y0 + g.height >= pBmp->pixels_high || y0 < 0) return false;
  // Columns stay inside the bitmap whatever the kerning did to the pen.
  S32 j0 = std::max(0, -gx);
  S32 j1 = S32(std::min<S64>(g.width, S64(pBmp->pixels_wide) - gx));
  if (j0 >= j1) return true;
  // Every column is blended, none tested: coverage 0 gives the old pixel
  // and 255 the text colour exactly, and a loop without branches runs
  // several times faster over the mostly empty or full cells of a glyph.
  for (S32 r = 0; r < g.height; ++r) {
    const U8* cov = g.buffer + S64(g.height - 1 - r) * g.pitch;
    G_RASTER_vBlendCoverage(G_RASTER_pAt(pBmp, S64(gx) + j0, S32(y0) + r), cov + j0, size_t(j1 - j0),
                            colorText);
  }
  return true;
}

constexpr S32 STRIP_MARGIN = G_TRUETYPE_LAYOUT::STRIP_MARGIN;

// Where the block's row r (0 the bottom row, -STRIP_MARGIN the lowest of
// the frame) starts in the strip, at its column 0.
size_t StripRowOffset(const G_TRUETYPE_LAYOUT* pLayout, S64 r) {
  const size_t pitch = size_t(pLayout->stripWidth) + 2 * STRIP_MARGIN;
  return size_t(r + STRIP_MARGIN) * pitch + STRIP_MARGIN;
}
const U8* StripRow(const G_TRUETYPE_LAYOUT* pLayout, S64 r) {
  return pLayout->strip.data() + StripRowOffset(pLayout, r);
}
// Row r's first inked column and one past its last (the frame's rows none).
const S32* StripRowSpan(const G_TRUETYPE_LAYOUT* pLayout, S64 r) {
  return &pLayout->stripRowSpans[size_t(r + STRIP_MARGIN) * 2];
}
// The span of a row without ink: every union with it is the other span.
constexpr S32 NO_INK_FIRST = 1 << 30, NO_INK_END = -(1 << 30);

// A layout's block blended at the anchor, its columns within the bitmap;
// its rows lie inside it.
void vPutStrip(BITMAP* pBmp, const G_TRUETYPE_LAYOUT* pLayout, POINT anchor, COLOR colorText) {
  const S64 gx = S64(anchor.x) + pLayout->stripX;
  const S64 j0 = std::max<S64>(0, -gx);
  const S64 j1 = std::min<S64>(pLayout->stripWidth, S64(pBmp->pixels_wide) - gx);
  if (j0 >= j1) return;
  for (S32 r = 0; r < pLayout->stripHeight; ++r) {
    const U8* cov = StripRow(pLayout, r);
    const S32* span = StripRowSpan(pLayout, r);
    const S64 lo = std::max<S64>(j0, span[0]);
    const S64 hi = std::min<S64>(j1, span[1]);
    if (lo >= hi) continue;
    G_COLOR_ALIAS* row = G_RASTER_pAt(pBmp, gx, anchor.y + pLayout->stripBottom + r);
    G_RASTER_vBlendCoverage(row + lo, cov + lo, size_t(hi - lo), colorText);
  }
}

// Whether a text is drawn at the anchor at all: its x within the clip's
// columns and the bitmap.
bool AnchorDraws(const BITMAP* pBmp, const POINT* pAnchor) {
  return pAnchor->x >= pBmp->s32ClipLeft && pAnchor->x <= pBmp->s32ClipRight &&
         pAnchor->x < pBmp->pixels_wide;
}

// Draws the text; the anchor's x moves to the end when bMove is set.
void PutText(BITMAP* pBmp, const char* pText, POINT* pAnchor, COLOR colorText, const FONT_DEF* pFont,
             bool bMove) {
  if (pBmp == nullptr || pText == nullptr || pAnchor == nullptr) return;
  if (pAnchor->x < pBmp->s32ClipLeft || pAnchor->x > pBmp->s32ClipRight) return;
  FontLock lock;
  TextRun run;
  if (!StartRun(pFont, &run)) return;
  U32 n = TextLength(pText, run);
  // A text whose pen would end where it starts at x 0 draws nothing and
  // leaves the anchor: the walk below gives the same without measuring the
  // text first, which would render every glyph twice.
  if (n == 0 || !AnchorDraws(pBmp, pAnchor)) return;
  const S32 baseline = pAnchor->y;
  const S32 x = WalkText(
      run, reinterpret_cast<const U8*>(pText), n, pAnchor->x,
      [&](S32 gx, const Glyph& g) { return PutGlyph(pBmp, gx, baseline, g, colorText); }, true);
  if (bMove) pAnchor->x = x;
}

// The wide form of a one-byte character, or the narrow one.
struct OneChar {
  char z[4];
};
OneChar OneCharText(U8 c, bool bWide) {
  OneChar t{};
  if (bWide) {
    t.z[1] = char(c);
  } else {
    t.z[0] = char(c);
  }
  return t;
}

// The font of a size index (1-161) and style in a wide or narrow language.
FONT_DEF* FontBySize(U32 u32Size, U32 u32FontStyle, bool bWide) {
  if (u32Size < 1 || u32Size > 161) return nullptr;
  if (bWide) return &arialuni_fonts[u32Size];
  return &myriad_pro_fonts[u32FontStyle == 1 ? 1 : 0][u32Size];
}

// Digit width of a face slot at a size; sizes without a font have none.
// Call under the lock.
S32 FixedWidth(int slot, U32 u32Size) {
  if (u32Size >= 256) return 0;
  if (slot < s_nFixedWidthSlots && !s_bFixedWidthKnown[slot][u32Size]) {
    // As the set-up measured it: "0" at the size and the slot as style.
    const FONT_DEF* font = FontBySize(u32Size, U32(slot), s_fixedWidthState.bWide);
    s_s32FixedWidths[slot][u32Size] = font ? S32(MeasureText("0", font, false, s_fixedWidthState)) : 0;
    s_bFixedWidthKnown[slot][u32Size] = true;
  }
  return s_s32FixedWidths[slot][u32Size];
}

int FixedSlot(U32 u32FontStyle) {
  if (U_WSTRING_bIsUnicodeLanguage()) return FACE_UNICODE;
  return u32FontStyle == 1 ? FACE_REGULAR : FACE_BOLD;
}

bool FixedStep(char c) { return (c >= '0' && c <= '9') || c == '/' || c == '-'; }

U32 Seventy(U32 u32Size) { return U32(0.7 * double(u32Size)); }

// The work image of rotated text as the turned image put takes it.
IMAGE32 RotatedImage(const U8* pixels, S32 W, S32 H) {
  IMAGE32 image{};
  image.data = pixels;
  image.mask = nullptr;
  image.s32Width = W;
  image.s32Height = H;
  image.eCompression = ICON_PNG_IMAGE32;
  return image;
}

void G_TRUETYPE_vSetMetrics(FONT_DEF* ptFont) {
  FT_Size size = nullptr;
  if (!LookupSize(InfoOf(ptFont), &size)) return;
  ptFont->u32Ascender = U32(size->metrics.height / 64);
  ptFont->u32Descender = U32(-(size->metrics.descender / 64));
  ptFont->u32MaxWidth = U32(size->metrics.max_advance / 64);
}

void SetUpFace(int slot, const FONT_DEF& file, FONT_DEF* row) {
  s_FontFaceDesciptor[slot] = {file.pu8TTFdata, S32(file.u32MaxWidth), nullptr};
  for (int i = 0; i < TTF_SIZE_COUNT; ++i) {
    FontInfo& info = s_FontInfo[slot][i];
    info.scaler.face_id = &s_FontFaceDesciptor[slot];
    info.scaler.width = info.scaler.height = FT_UInt(s_s32Heights[i]);
    info.scaler.pixel = 1;
    info.scaler.x_res = info.scaler.y_res = 0;
    info.imageType.face_id = &s_FontFaceDesciptor[slot];
    info.imageType.width = info.imageType.height = s_s32Heights[i];
    info.imageType.flags = FT_LOAD_RENDER;
    row[i] = FONT_DEF{};
    row[i].ppCharDesc = &info;
    row[i].u32Height = U32(s_s32Sizes[i]);
  }
}

}  // namespace

// ------------------------------------------------------------------ tables

FONT_DEF myriad_pro_fonts[2][TTF_SIZE_COUNT];
FONT_DEF arialuni_fonts[TTF_SIZE_COUNT];

#define G_FONTS_NAMED_SIZE(family, row, n) const FONT_DEF* const family##_size##n##_font_def_ptr = &row[n];
// clang-format off
#define G_FONTS_NAMED_SIZES(family, row)                                                                      \
  G_FONTS_NAMED_SIZE(family, row, 12) G_FONTS_NAMED_SIZE(family, row, 14) G_FONTS_NAMED_SIZE(family, row, 16) \
  G_FONTS_NAMED_SIZE(family, row, 17) G_FONTS_NAMED_SIZE(family, row, 19) G_FONTS_NAMED_SIZE(family, row, 21) \
  G_FONTS_NAMED_SIZE(family, row, 26) G_FONTS_NAMED_SIZE(family, row, 32) G_FONTS_NAMED_SIZE(family, row, 38) \
  G_FONTS_NAMED_SIZE(family, row, 44) G_FONTS_NAMED_SIZE(family, row, 57) G_FONTS_NAMED_SIZE(family, row, 62) \
  G_FONTS_NAMED_SIZE(family, row, 71) G_FONTS_NAMED_SIZE(family, row, 76)                                    \
  G_FONTS_NAMED_SIZE(family, row, 100) G_FONTS_NAMED_SIZE(family, row, 133)                                  \
  G_FONTS_NAMED_SIZE(family, row, 161)
// clang-format on
G_FONTS_NAMED_SIZES(arialuni, arialuni_fonts)
G_FONTS_NAMED_SIZES(myriad_pro, myriad_pro_fonts[1])
G_FONTS_NAMED_SIZES(myriad_pro_bold, myriad_pro_fonts[0])
G_FONTS_NAMED_SIZE(arialuni, arialuni_fonts, 9)
G_FONTS_NAMED_SIZE(myriad_pro_bold, myriad_pro_fonts[0], 9)
#undef G_FONTS_NAMED_SIZES
#undef G_FONTS_NAMED_SIZE

// ------------------------------------------------------- public functions

void G_TRUETYPE_vSetModelSource(G_TRUETYPE_MODEL_SOURCE pSource) { s_pModelSource.store(pSource); }

BOOLEAN G_TRUETYPE_bInit() {
  // The model query takes the settings database's lock: ask before taking
  // the text lock, so that the database is never locked inside it.
  const G_TRUETYPE_MODEL_SOURCE pModelSource = s_pModelSource.load();
  const bool bDomestic = pModelSource != nullptr && pModelSource() == TRUE;
  FontLock lock;
  if (s_FontLibrary != nullptr) return s_sbits_cache != nullptr && s_cmap_cache != nullptr;
  SetUpFace(FACE_BOLD, MyriadPro_Bold_CVcoding, myriad_pro_fonts[0]);
  SetUpFace(FACE_REGULAR, MyriadPro_Regular_CVcoding, myriad_pro_fonts[1]);
  if (!bDomestic) SetUpFace(FACE_UNICODE, ARIALUNI, arialuni_fonts);

  s_FontMemory.user = nullptr;
  s_FontMemory.alloc = FontAlloc;
  s_FontMemory.free = FontFree;
  s_FontMemory.realloc = FontRealloc;
  // FT_Init_FreeType with the message heap as FreeType's memory.
  if (FT_New_Library(&s_FontMemory, &s_FontLibrary) != 0) return FALSE;
  FT_Add_Default_Modules(s_FontLibrary);
  FT_Set_Default_Properties(s_FontLibrary);
  // The face limit equals the number of faces, so that an opened face is
  // never closed and its descriptor's handle stays valid.
  if (FTC_Manager_New(s_FontLibrary, bDomestic ? 2 : 3, bDomestic ? 4 : 1, bDomestic ? 0x40000 : 0x8000,
                      G_TRUETYPE_FaceRequester, nullptr, &s_ftc_Manager) != 0)
    return FALSE;
  if (FTC_SBitCache_New(s_ftc_Manager, &s_sbits_cache) != 0) return FALSE;
  if (FTC_CMapCache_New(s_ftc_Manager, &s_cmap_cache) != 0) return FALSE;

  for (int i = 0; i < TTF_SIZE_COUNT; ++i) {
    G_TRUETYPE_vSetMetrics(&myriad_pro_fonts[0][i]);
    G_TRUETYPE_vSetMetrics(&myriad_pro_fonts[1][i]);
    if (!bDomestic) G_TRUETYPE_vSetMetrics(&arialuni_fonts[i]);
  }
  // The digit widths of the fixed-width numbers, in the language state of
  // this moment (narrow at the start: slot 2 holds bold widths), measured
  // when first used.
  s_fixedWidthState = CurrentTextState();
  s_nFixedWidthSlots = bDomestic ? 2 : 3;
  return TRUE;
}

void G_TRUETYPE_vSelectFontSet(int nSelectSet) {
  s_nCharmap.store(nSelectSet == 1 || nSelectSet == 2 ? nSelectSet : 0, std::memory_order_relaxed);
}

void G_TRUETYPE_vSetASCIIMode(BOOLEAN bASCII) { s_bASCII = bASCII != FALSE; }

U32 G_TRUETYPE_u32TextState(void) {
  const TextState state = CurrentTextState();
  return U32(state.bWide) | U32(state.bASCII) << 1 | U32(state.nCharmap) << 2;
}

U32 G_TRUETYPE_M_u32GetWidth(const char* pText, const FONT_DEF* pFontPtr) {
  return MeasureText(pText, pFontPtr);
}

void G_TRUETYPE_M_vPut(BITMAP* pBmp, const char* pText, POINT* pAnchor, COLOR colorText,
                       const FONT_DEF* pFontPtr) {
  PutText(pBmp, pText, pAnchor, colorText, pFontPtr, true);
}

namespace {

// The layout's block of side-by-side glyphs, when their boxes leave one
// another's columns alone: a put of the block then blends every pixel the
// glyph puts blend, in the same way, and leaves the columns between them
// as they were.
void vBuildStrip(G_TRUETYPE_LAYOUT* pLayout) {
  pLayout->bStrip = false;
  pLayout->strip.clear();
  pLayout->stripRowSpans.clear();
  if (pLayout->glyphs.empty()) return;
  S32 left = INT32_MAX, right = INT32_MIN, bottom = INT32_MAX, top = INT32_MIN;
  S32 lowest = INT32_MAX, highest = INT32_MIN;
  S64 previousEnd = INT64_MIN;
  for (const G_TRUETYPE_LAYOUT::PLACED& p : pLayout->glyphs) {
    const S32 y0 = p.top - p.height;
    lowest = std::min(lowest, y0);
    highest = std::max(highest, y0 + p.height);
    if (p.width <= 0 || p.height <= 0) continue;
    if (S64(p.x) < previousEnd) return;
    previousEnd = S64(p.x) + p.width;
    left = std::min(left, p.x);
    right = std::max(right, p.x + p.width);
    bottom = std::min(bottom, y0);
    top = std::max(top, y0 + p.height);
  }
  pLayout->lowest = lowest;
  pLayout->highest = highest;
  if (left >= right) {
    left = right = bottom = top = 0;
  }
  const S32 w = right - left, h = top - bottom;
  pLayout->stripWidth = w;
  pLayout->stripHeight = h;
  pLayout->strip.assign(size_t(w + 2 * STRIP_MARGIN) * size_t(h + 2 * STRIP_MARGIN), 0);
  for (const G_TRUETYPE_LAYOUT::PLACED& p : pLayout->glyphs) {
    if (p.width <= 0 || p.height <= 0) continue;
    const S32 y0 = p.top - p.height;
    for (S32 r = 0; r < p.height; ++r) {
      // Coverage rows run top first; the block's rows bottom first.
      const U8* src = pLayout->coverage.data() + p.offset + size_t(p.height - 1 - r) * size_t(p.width);
      U8* dst = pLayout->strip.data() + StripRowOffset(pLayout, y0 + r - bottom) + (p.x - left);
      // A glyph's row is a few bytes: a call to copy it cost more than the copy.
      const S32 n = p.width;
      for (S32 j = 0; j < n; ++j) dst[j] = src[j];
    }
  }
  // Blending a cell without coverage leaves the pixel: each row is
  // blended from its first inked cell to its last only.
  pLayout->stripRowSpans.assign(size_t(h + 2 * STRIP_MARGIN) * 2, 0);
  for (S32 r = -STRIP_MARGIN; r < h + STRIP_MARGIN; ++r) {
    S32* span = &pLayout->stripRowSpans[size_t(r + STRIP_MARGIN) * 2];
    span[0] = NO_INK_FIRST;
    span[1] = NO_INK_END;
    if (r < 0 || r >= h) continue;
    const U8* row = StripRow(pLayout, r);
    S32 lo = 0, hi = w;
    while (lo < hi && row[lo] == 0) ++lo;
    while (hi > lo && row[hi - 1] == 0) --hi;
    if (lo == hi) continue;
    span[0] = lo;
    span[1] = hi;
  }
  pLayout->stripX = left;
  pLayout->stripBottom = bottom;
  pLayout->bStrip = true;
}

}  // namespace

void G_TRUETYPE_M_vLayout(G_TRUETYPE_LAYOUT* pLayout, const char* pText, const FONT_DEF* pFontPtr) {
  if (pLayout == nullptr) return;
  pLayout->bDrawable = false;
  pLayout->advance = 0;
  pLayout->missing = 0;
  pLayout->lastMissingCode = 0;
  pLayout->glyphs.clear();
  pLayout->coverage.clear();
  if (pText == nullptr) return;
  FontLock lock;
  TextRun run;
  if (!StartRun(pFontPtr, &run)) return;
  const U32 n = TextLength(pText, run);
  if (n == 0) return;
  pLayout->bDrawable = true;
  // The walk passes over missing characters without a call: they are
  // counted here from the characters between two glyphs.
  pLayout->advance = WalkText(
      run, reinterpret_cast<const U8*>(pText), n, 0,
      [&](S32 x, const Glyph& g) {
        const U32 offset = U32(pLayout->coverage.size());
        const size_t nWidth = size_t(std::max(g.width, 0)), nHeight = size_t(std::max(g.height, 0));
        if (S64(g.pitch) == S64(nWidth)) {
          // Kept glyphs are packed: one copy.
          pLayout->coverage.insert(pLayout->coverage.end(), g.buffer, g.buffer + nWidth * nHeight);
        } else {
          for (size_t r = 0; r < nHeight; ++r) {
            const U8* row = g.buffer + S64(r) * g.pitch;
            pLayout->coverage.insert(pLayout->coverage.end(), row, row + nWidth);
          }
        }
        pLayout->glyphs.push_back(G_TRUETYPE_LAYOUT::PLACED{x, g.width, g.height, g.top, offset,
                                                            pLayout->missing, pLayout->lastMissingCode});
        return true;
      },
      false, &pLayout->missing, &pLayout->lastMissingCode);
  vBuildStrip(pLayout);
  // Set in the block, the glyphs are read from it: a layout kept for reuse
  // holds their coverage once.
  if (pLayout->bStrip) pLayout->coverage.clear();
}

namespace {

// A put's missing glyphs, counted as the text's own put counts them.
void count(U32 nMissing, U32 u32Last) {
  if (nMissing == 0) return;
  s_u32LastMissing.store(u32Last, std::memory_order_relaxed);
  s_u32MissingGlyphs.fetch_add(nMissing, std::memory_order_relaxed);
}

// Whether a put of the layout at the anchor blends its block: every glyph
// inside the bitmap's rows.
bool PutsStrip(const BITMAP* pBmp, const G_TRUETYPE_LAYOUT* pLayout, const POINT& anchor) {
  return pLayout->bStrip && S64(anchor.y) + pLayout->lowest >= 0 &&
         S64(anchor.y) + pLayout->highest < pBmp->pixels_high;
}

// A laid-out glyph's coverage: from the block when the layout has one
// (its rows there run bottom first, so its top row and a step down), else
// its own copy.
Glyph PlacedGlyph(const G_TRUETYPE_LAYOUT* pLayout, const G_TRUETYPE_LAYOUT::PLACED& p) {
  if (!pLayout->bStrip)
    return Glyph{p.width, p.height, p.top, p.width, pLayout->coverage.data() + p.offset, 0, 0};
  if (p.width <= 0 || p.height <= 0) return Glyph{p.width, p.height, p.top, 0, pLayout->strip.data(), 0, 0};
  const S32 pitch = pLayout->stripWidth + 2 * STRIP_MARGIN;
  const U8* pTop = StripRow(pLayout, S64(p.top) - 1 - pLayout->stripBottom) + (p.x - pLayout->stripX);
  return Glyph{p.width, p.height, p.top, -pitch, pTop, 0, 0};
}

constexpr int OUTLINED_PUTS = 5;

// The block put at the anchors of the puts in u32Drawn (each one's anchor
// draws, its rows inside the bitmap, all within STRIP_MARGIN of each
// other), row by row over all of them: for each pixel the five blends in
// turn, a put that is not made blending nothing (the frame's empty cells).
void vPutStripOutlined(BITMAP* pBmp, const G_TRUETYPE_LAYOUT* pLayout, const POINT aAnchors[OUTLINED_PUTS],
                       U32 u32Drawn, COLOR colorOutline, COLOR colorText) {
  // Per put: the block's column 0 in the bitmap, and its block row at
  // bitmap row y, y * aStep - aBase (a put not made stays on the frame's
  // lowest row, which is empty).
  S64 aColumn0[OUTLINED_PUTS], aStep[OUTLINED_PUTS], aBase[OUTLINED_PUTS];
  S64 yLo = INT64_MAX, yHi = INT64_MIN;
  int kAny = 0;
  for (int k = 0; k < OUTLINED_PUTS; ++k) {
    if ((u32Drawn >> k & 1) == 0) continue;
    kAny = k;
    yLo = std::min<S64>(yLo, S64(aAnchors[k].y) + pLayout->stripBottom);
    yHi = std::max<S64>(yHi, S64(aAnchors[k].y) + pLayout->stripBottom + pLayout->stripHeight);
  }
  for (int k = 0; k < OUTLINED_PUTS; ++k) {
    const bool bDrawn = (u32Drawn >> k & 1) != 0;
    aColumn0[k] = S64(aAnchors[bDrawn ? k : kAny].x) + pLayout->stripX;
    aStep[k] = bDrawn ? 1 : 0;
    aBase[k] = bDrawn ? S64(aAnchors[k].y) + pLayout->stripBottom : STRIP_MARGIN;
  }
  for (S64 y = yLo; y < yHi; ++y) {
    S64 aRow[OUTLINED_PUTS];
    S64 lo = INT64_MAX, hi = INT64_MIN;
    for (int k = 0; k < OUTLINED_PUTS; ++k) {
      aRow[k] = y * aStep[k] - aBase[k];
      const S32* span = StripRowSpan(pLayout, aRow[k]);
      lo = std::min(lo, aColumn0[k] + span[0]);
      hi = std::max(hi, aColumn0[k] + span[1]);
    }
    lo = std::max<S64>(lo, 0);
    hi = std::min<S64>(hi, pBmp->pixels_wide);
    if (lo >= hi) continue;
    const U8* apCoverage[OUTLINED_PUTS];
    for (int k = 0; k < OUTLINED_PUTS; ++k) apCoverage[k] = StripRow(pLayout, aRow[k]) + (lo - aColumn0[k]);
    G_RASTER_vBlendCoverageOutlined(G_RASTER_pAt(pBmp, lo, y), apCoverage, size_t(hi - lo), colorOutline,
                                    colorText);
  }
}

}  // namespace

void G_TRUETYPE_M_vPutLayout(BITMAP* pBmp, const G_TRUETYPE_LAYOUT* pLayout, POINT* pAnchor,
                             COLOR colorText) {
  if (pBmp == nullptr || pLayout == nullptr || pAnchor == nullptr || !pLayout->bDrawable ||
      !AnchorDraws(pBmp, pAnchor)) {
    return;
  }
  // Every glyph inside the bitmap's rows: the block in one put.
  if (PutsStrip(pBmp, pLayout, *pAnchor)) {
    vPutStrip(pBmp, pLayout, *pAnchor, colorText);
    count(pLayout->missing, pLayout->lastMissingCode);
    pAnchor->x += pLayout->advance;
    return;
  }
  for (const G_TRUETYPE_LAYOUT::PLACED& p : pLayout->glyphs) {
    const Glyph g = PlacedGlyph(pLayout, p);
    const S32 gx = pAnchor->x + p.x;
    if (!PutGlyph(pBmp, gx, pAnchor->y, g, colorText)) {
      count(p.missingBefore, p.lastMissingCode);
      pAnchor->x = gx;
      return;
    }
  }
  count(pLayout->missing, pLayout->lastMissingCode);
  pAnchor->x += pLayout->advance;
}

void G_TRUETYPE_M_vPutLayoutOutlined(BITMAP* pBmp, const G_TRUETYPE_LAYOUT* pLayout, POINT aAnchors[5],
                                     U32 u32Puts, COLOR colorOutline, COLOR colorText) {
  if (pBmp == nullptr || pLayout == nullptr || aAnchors == nullptr) return;
  auto oneByOne = [&] {
    for (int k = 0; k < OUTLINED_PUTS; ++k) {
      if ((u32Puts >> k & 1) != 0)
        G_TRUETYPE_M_vPutLayout(pBmp, pLayout, &aAnchors[k], k < 4 ? colorOutline : colorText);
    }
  };
  if (!pLayout->bDrawable || !pLayout->bStrip) {
    oneByOne();
    return;
  }
  // A put whose anchor does not draw does nothing at all, its anchor stays.
  U32 u32Drawn = 0;
  S64 xLo = INT64_MAX, xHi = INT64_MIN, yLo = INT64_MAX, yHi = INT64_MIN;
  for (int k = 0; k < OUTLINED_PUTS; ++k) {
    if ((u32Puts >> k & 1) == 0 || !AnchorDraws(pBmp, &aAnchors[k])) continue;
    if (!PutsStrip(pBmp, pLayout, aAnchors[k])) {
      oneByOne();
      return;
    }
    u32Drawn |= 1u << k;
    xLo = std::min<S64>(xLo, aAnchors[k].x);
    xHi = std::max<S64>(xHi, aAnchors[k].x);
    yLo = std::min<S64>(yLo, aAnchors[k].y);
    yHi = std::max<S64>(yHi, aAnchors[k].y);
  }
  if (u32Drawn == 0) return;
  if (xHi - xLo > STRIP_MARGIN || yHi - yLo > STRIP_MARGIN) {
    oneByOne();
    return;
  }
  vPutStripOutlined(pBmp, pLayout, aAnchors, u32Drawn, colorOutline, colorText);
  for (int k = 0; k < OUTLINED_PUTS; ++k) {
    if ((u32Drawn >> k & 1) == 0) continue;
    count(pLayout->missing, pLayout->lastMissingCode);
    aAnchors[k].x += pLayout->advance;
  }
}

BOOLEAN G_TRUETYPE_M_bPutsBlock(const BITMAP* pBmp, const G_TRUETYPE_LAYOUT* pLayout, const POINT* pAnchor) {
  return pBmp != nullptr && pLayout != nullptr && pAnchor != nullptr && pLayout->bDrawable &&
                 AnchorDraws(pBmp, pAnchor) && PutsStrip(pBmp, pLayout, *pAnchor)
             ? TRUE
             : FALSE;
}

const U8* G_TRUETYPE_M_pBlockRow(const G_TRUETYPE_LAYOUT* pLayout, S32 r, S32* pFirst, S32* pEnd) {
  const S32* span = StripRowSpan(pLayout, r);
  *pFirst = span[0];
  *pEnd = span[1];
  return StripRow(pLayout, r);
}

FONT_DEF* G_TRUETYPE_pGetFont(U32 u32Size, U32 u32FontStyle) {
  return FontBySize(u32Size, u32FontStyle, U_WSTRING_bIsUnicodeLanguage() != FALSE);
}

U32 G_TRUETYPE_u32GetWidth(const char* pText, U32 u32Size, U32 u32FontStyle) {
  const FONT_DEF* font = G_TRUETYPE_pGetFont(u32Size, u32FontStyle);
  return font ? G_TRUETYPE_M_u32GetWidth(pText, font) : 0;
}

void G_TRUETYPE_vPut(BITMAP* pBmp, const char* pText, POINT* pAnchor, COLOR colorText, U32 u32Height,
                     U32 u32FontStyle) {
  const FONT_DEF* font = G_TRUETYPE_pGetFont(u32Height, u32FontStyle);
  if (font != nullptr && U_WSTRING_bIsUnicodeLanguage() && u32Height > WIDE_SIZE_LIMIT)
    font = &arialuni_fonts[WIDE_SIZE_LIMIT];
  if (font != nullptr) PutText(pBmp, pText, pAnchor, colorText, font, false);
}

void G_TRUETYPE_vPutNumWidthFixed(BITMAP* pBmp, const char* pText, POINT* pAnchor, COLOR colorText,
                                  U32 u32Height, U32 u32FontStyle) {
  if (pText == nullptr || pAnchor == nullptr) return;
  FontLock lock;
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() == TRUE;
  const int slot = FixedSlot(u32FontStyle);
  POINT pen = *pAnchor;
  U32 size = u32Height;
  S32 dotStep = 0;
  for (const char* p = pText; *p; ++p) {
    if (*p == '.') {
      size = Seventy(u32Height);
      dotStep = FixedWidth(slot, size) / 2;
    }
    OneChar one = OneCharText(U8(*p), bWide);
    const FONT_DEF* font = G_TRUETYPE_pGetFont(size, u32FontStyle);
    if (font != nullptr && bWide && size > WIDE_SIZE_LIMIT) font = &arialuni_fonts[WIDE_SIZE_LIMIT];
    if (font != nullptr) PutText(pBmp, one.z, &pen, colorText, font, false);
    if (*p == '.')
      pen.x += dotStep;
    else if (FixedStep(*p))
      pen.x += FixedWidth(slot, size);
    else
      pen.x += S32(G_TRUETYPE_u32GetWidth(one.z, u32Height, u32FontStyle));
  }
}

U32 G_TRUETYPE_u32GetWidthNumWidthFixed(const char* pText, U32 u32Height, U32 u32FontStyle) {
  if (pText == nullptr) return 0;
  FontLock lock;
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() == TRUE;
  const int slot = FixedSlot(u32FontStyle);
  U32 size = u32Height;
  bool bOther = false;
  S64 width = 0;
  for (const char* p = pText; *p; ++p) {
    if (*p == '.' && !bOther) {
      size = Seventy(u32Height);
      width += FixedWidth(slot, size) / 2;
    } else if (FixedStep(*p)) {
      width += FixedWidth(slot, size);
    } else {
      width += G_TRUETYPE_u32GetWidth(OneCharText(U8(*p), bWide).z, u32Height, u32FontStyle);
      if (*p != '.') bOther = true;
    }
  }
  return U32(std::max<S64>(width, 0));
}

void G_TRUETYPE_vPutRotated(BITMAP* pBmp, const char* pText, const POINT* pptAnchor,
                            const POINT* pptRotateCenter, double dRotateAngle, COLOR colorText, U32 u32Height,
                            U32 u32FontStyle) {
  const FONT_DEF* font = G_TRUETYPE_pGetFont(u32Height, u32FontStyle);
  if (font == nullptr || pptAnchor == nullptr) return;
  POINT anchor = *pptAnchor;
  G_TRUETYPE_M_vPutRotated(pBmp, pText, &anchor, colorText, font, pptRotateCenter, dRotateAngle);
}

void G_TRUETYPE_M_vPutRotated(BITMAP* pBmp, const char* pText, POINT* pptAnchor, COLOR colorText,
                              const FONT_DEF* pFontPtr, const POINT* pptRotateCenter, double dRotateAngle) {
  if (pBmp == nullptr || pText == nullptr || pptAnchor == nullptr || pptRotateCenter == nullptr) return;
  FontLock lock;
  TextRun run;
  if (!StartRun(pFontPtr, &run, true)) return;
  const U32 n = U32(std::strlen(pText));
  const U32 size = pFontPtr->u32Height;
  const FONT_DEF* measure = nullptr;
  if (size >= 1 && size <= 161)
    measure = U_WSTRING_bIsUnicodeLanguage() ? &arialuni_fonts[size] : &myriad_pro_fonts[0][size];
  const S32 W = 32 + (measure ? S32(MeasureText(pText, measure, true)) : 0);
  const S32 H = S32(size) + 34;

  // The work image: R, G, B, A per pixel, bottom row first. Text at the
  // largest sizes can need more than the message heap's largest block; it
  // then takes ordinary memory rather than ending the process.
  const size_t bytes = size_t(W) * size_t(H) * 4;
  std::vector<U8> spare;
  U8* pixels;
  const bool bHeap = bytes <= H_MEMORY_MAX_REQUEST;
  if (bHeap) {
    pixels = static_cast<U8*>(H_MEMORY_pvMalloc(U32(bytes)));
  } else {
    spare.resize(bytes);
    pixels = spare.data();
  }
  std::memset(pixels, 0, bytes);

  const U8 red = U8((colorText >> 11) << 3), green = U8(((colorText >> 5) & 0x3F) << 2),
           blue = U8((colorText & 0x1F) << 3);
  WalkText(run, reinterpret_cast<const U8*>(pText), n, 0, [&](S32 gx, const Glyph& g) {
    if (g.top >= pBmp->pixels_high) return false;
    // Glyphs are rendered larger than the size index the image was sized
    // from, and kerning or a lower row can reach outside it: clip each glyph
    // to the image.
    const S32 y0 = ROTATED_BASELINE + (g.top - g.height);
    for (S32 r = 0; r < g.height; ++r) {
      S32 y = y0 + r;
      if (y < 0 || y >= H) continue;
      const U8* cov = g.buffer + S64(g.height - 1 - r) * g.pitch;
      for (S32 j = 0; j < g.width; ++j) {
        S32 x = gx + j;
        if (x < 0 || x >= W || cov[j] == 0) continue;
        U8* px = pixels + (size_t(y) * size_t(W) + size_t(x)) * 4;
        px[0] = red;
        px[1] = green;
        px[2] = blue;
        px[3] = cov[j];
      }
    }
    return true;
  });

  IMAGE32 image = RotatedImage(pixels, W, H);
  POINT center = {pptRotateCenter->x, pptRotateCenter->y + ROTATED_BASELINE};
  G_IMAGE32_vPutRotated(pBmp, &image, pptAnchor, &center, dRotateAngle);
  if (bHeap) H_MEMORY_vFree(pixels);
}

COLOR G_TRUETYPE_GetBlendedColor(U8 u8Alpha, U8 u8Alphabak, COLOR colorBak, COLOR colorText) {
  return Blend(u8Alpha, u8Alphabak, colorText >> 11, (colorText >> 5) & 0x3F, colorText & 0x1F, colorBak);
}

void G_TRUETYPE_vLock() { L_MUTEX_LockWait(RES_TRUETYPE_FONT); }
void G_TRUETYPE_vUnlock() { L_MUTEX_Unlock(RES_TRUETYPE_FONT); }

U32 G_TRUETYPE_u32MissingGlyphs(U32* pu32LastCode) {
  if (pu32LastCode != nullptr) *pu32LastCode = s_u32LastMissing.load(std::memory_order_relaxed);
  return s_u32MissingGlyphs.load(std::memory_order_relaxed);
}

void G_TRUETYPE_vGlyphCacheUse(U32* pu32Fetches, U32* pu32Bytes) {
  FontLock lock;
  if (pu32Fetches != nullptr) *pu32Fetches = s_u32Fetches;
  if (pu32Bytes != nullptr) *pu32Bytes = U32(s_glyphBytes);
}
