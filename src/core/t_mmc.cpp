// Card task: image loading into 16-bit bitmaps and the update-information
// readers.
#include "core/t_mmc.h"

#include <sys/stat.h>
#include <zlib.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/error.h"
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "core/model.h"
#include "core/u_file.h"
#include "core/u_mmc.h"
#include "graphics/color.h"
#include "graphics/g_pixel.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "platform/dd_util_linux.h"
#include "platform/u_reset.h"

namespace {
constexpr std::array<U8, 8> s_PNG_signature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr int IMAGE_WIDTH = 800;
constexpr int IMAGE_HEIGHT = 480;
constexpr U32 INPUT_BYTES = 16384;
constexpr U32 ROW_BYTES = 1 + IMAGE_WIDTH * 3;  // filter type and the row's RGB bytes
constexpr int BYTES_PER_PIXEL = 3;
constexpr int READ_BLOCK = 512;
constexpr int BMP_HEADER_BYTES = 14 + 40;
constexpr U32 BACKGROUND_SLOT = 34;
// The longest chunk length a PNG may state; more is damage, not data.
constexpr U32 MAX_CHUNK_LENGTH = 0x7FFFFFFFu - 4;

std::atomic<SAVE_STATUS> s_eStatus{SUCCESS};

// BMP headers, read and kept but not examined.
std::array<U8, 14> Header;
std::array<U8, 40> InfoHeader;

COLOR toColor(U8 r, U8 g, U8 b) { return static_cast<COLOR>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3); }

U32 bigEndian(const U8* p) {
  U32 u32;
  memcpy(&u32, p, 4);
  return DD_UTIL_EndianSwap(u32);
}

bool readExact(void* p, int n, BUFFERED_IO_CONTROL* pFile) { return U_MMC_nBufferedRead(p, n, pFile) == n; }

void fillBackground(BITMAP* pBitmap) {
  COLOR color = gCOLOR_pcolColorTable[BACKGROUND_SLOT];
  auto* pPixels = reinterpret_cast<COLOR*>(pBitmap->pBuffer);
  size_t nStride = pBitmap->__u32PixelWidthOfBuffer;
  for (int32_t row = 0; row < pBitmap->pixels_high_full_screen; ++row) {
    for (int32_t x = 0; x < pBitmap->pixels_wide_full_screen; ++x) {
      pPixels[static_cast<size_t>(row) * nStride + static_cast<size_t>(x)] = color;
    }
  }
}

U8 paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = abs(p - a);
  int pb = abs(p - b);
  int pc = abs(p - c);
  if (pa <= pb && pa <= pc) {
    return static_cast<U8>(a);
  }
  return static_cast<U8>(pb <= pc ? b : c);
}

// Undoes the row's filter in place; pPrevious is the reconstructed row
// above (all zero for the first). Unknown filter types stay as stored.
void unfilterRow(U8* pRow, const U8* pPrevious) {
  U8* p = pRow + 1;
  const U8* q = pPrevious + 1;
  const int n = static_cast<int>(ROW_BYTES) - 1;
  switch (pRow[0]) {
    case 1:  // Sub
      for (int i = BYTES_PER_PIXEL; i < n; ++i) {
        p[i] = static_cast<U8>(p[i] + p[i - BYTES_PER_PIXEL]);
      }
      break;
    case 2:  // Up
      for (int i = 0; i < n; ++i) {
        p[i] = static_cast<U8>(p[i] + q[i]);
      }
      break;
    case 3:  // Average
      for (int i = 0; i < n; ++i) {
        int left = i >= BYTES_PER_PIXEL ? p[i - BYTES_PER_PIXEL] : 0;
        p[i] = static_cast<U8>(p[i] + ((left + q[i]) >> 1));
      }
      break;
    case 4:  // Paeth
      for (int i = 0; i < n; ++i) {
        int left = i >= BYTES_PER_PIXEL ? p[i - BYTES_PER_PIXEL] : 0;
        int upLeft = i >= BYTES_PER_PIXEL ? q[i - BYTES_PER_PIXEL] : 0;
        p[i] = static_cast<U8>(p[i] + paeth(left, q[i], upLeft));
      }
      break;
    default:
      break;
  }
}

// The bytes of one PNG load, from the message heap for its duration.
struct PNG_BUFFERS {
  U8* pInput = static_cast<U8*>(H_MEMORY_pvMalloc(INPUT_BYTES));
  U8* pRow = static_cast<U8*>(H_MEMORY_pvMalloc(ROW_BYTES));
  U8* pPrevious = static_cast<U8*>(H_MEMORY_pvCalloc(1, ROW_BYTES));
  PNG_BUFFERS() = default;
  PNG_BUFFERS(const PNG_BUFFERS&) = delete;
  PNG_BUFFERS& operator=(const PNG_BUFFERS&) = delete;
  ~PNG_BUFFERS() {
    H_MEMORY_vFree(pInput);
    H_MEMORY_vFree(pRow);
    H_MEMORY_vFree(pPrevious);
  }
};

bool readPngHeader(BUFFERED_IO_CONTROL* pFile) {
  std::array<U8, 8> signature{};
  std::array<U8, 8> chunk{};
  std::array<U8, 17> header{};
  if (!readExact(signature.data(), 8, pFile) || signature != s_PNG_signature ||
      !readExact(chunk.data(), 8, pFile) || bigEndian(chunk.data()) != 13 ||
      memcmp(chunk.data() + 4, "IHDR", 4) != 0 || !readExact(header.data(), 17, pFile)) {
    return false;
  }
  return bigEndian(header.data()) == IMAGE_WIDTH && bigEndian(header.data() + 4) == IMAGE_HEIGHT &&
         header[8] == 8 && header[9] == 2;
}

// Feeds the image data through inflate one row at a time and draws the
// rows from the top down; false for damaged or short data.
bool decodePng(BUFFERED_IO_CONTROL* pFile, BITMAP* pBitmap, z_stream* pStream) {
  PNG_BUFFERS buffers;
  U32 u32Pending = 0;   // IDAT bytes not yet read
  bool bAtEnd = false;  // IEND seen
  bool bStreamEnd = false;
  for (int y = IMAGE_HEIGHT - 1; y >= 0; --y) {
    pStream->next_out = buffers.pRow;
    pStream->avail_out = ROW_BYTES;
    while (pStream->avail_out > 0) {
      // The compressed stream ended before the last row: nothing more
      // can come, and asking again would never end.
      if (bStreamEnd) {
        return false;
      }
      if (pStream->avail_in == 0) {
        while (u32Pending == 0 && !bAtEnd) {
          std::array<U8, 8> chunk{};
          if (!readExact(chunk.data(), 8, pFile)) {
            return false;
          }
          U32 u32Length = bigEndian(chunk.data());
          if (u32Length > MAX_CHUNK_LENGTH) {
            return false;
          }
          if (memcmp(chunk.data() + 4, "IDAT", 4) == 0) {
            u32Pending = u32Length;
            if (u32Length == 0 && U_MMC_nBufferedSeek(pFile, 4, 1) != 0) {
              return false;
            }
          } else if (memcmp(chunk.data() + 4, "IEND", 4) == 0) {
            bAtEnd = true;
          } else if (U_MMC_nBufferedSeek(pFile, static_cast<int>(u32Length + 4), 1) != 0) {
            return false;
          }
        }
        if (u32Pending > 0) {
          U32 n = u32Pending < INPUT_BYTES ? u32Pending : INPUT_BYTES;
          if (!readExact(buffers.pInput, static_cast<int>(n), pFile)) {
            return false;
          }
          u32Pending -= n;
          if (u32Pending == 0 && U_MMC_nBufferedSeek(pFile, 4, 1) != 0) {
            return false;
          }
          pStream->next_in = buffers.pInput;
          pStream->avail_in = n;
        }
      }
      int nFlush = bAtEnd && pStream->avail_in == 0 ? Z_FINISH : Z_NO_FLUSH;
      int nResult = inflate(pStream, nFlush);
      if (nResult == Z_STREAM_END) {
        bStreamEnd = true;
      } else if (nResult != Z_OK) {
        return false;
      }
    }
    unfilterRow(buffers.pRow, buffers.pPrevious);
    const U8* p = buffers.pRow + 1;
    for (int x = 0; x < IMAGE_WIDTH; ++x, p += BYTES_PER_PIXEL) {
      G_PIXEL_vPut(pBitmap, x, y, toColor(p[0], p[1], p[2]));
    }
    std::swap(buffers.pRow, buffers.pPrevious);
  }
  return true;
}

bool loadPng(BUFFERED_IO_CONTROL* pFile, BITMAP* pBitmap) {
  if (!readPngHeader(pFile)) {
    return false;
  }
  z_stream stream{};
  if (inflateInit2_(&stream, 15, "1.1.4", static_cast<int>(sizeof(z_stream))) != Z_OK) {
    return false;
  }
  bool bDone = decodePng(pFile, pBitmap, &stream);
  inflateEnd(&stream);
  return bDone;
}

// The BMP of the same name: cut at the first "." and ".BMP" appended,
// within a copy that has room for the extension whatever the name holds.
bool loadBmp(const char* pFileName, BITMAP* pBitmap) {
  size_t nName = strlen(pFileName);
  auto* zBmp = static_cast<char*>(H_MEMORY_pvMalloc(static_cast<U32>(nName + sizeof(".BMP"))));
  memcpy(zBmp, pFileName, nName + 1);
  if (char* pDot = strchr(zBmp, '.')) {
    *pDot = '\0';
  }
  U_FILE_vAddExtension(zBmp, "BMP");
  BUFFERED_IO_CONTROL* pFile = U_MMC_psBufferedOpen(zBmp, "rb", nullptr, READ_BLOCK);
  H_MEMORY_vFree(zBmp);
  if (pFile == nullptr) {
    return false;
  }
  const int32_t nWidth = pBitmap->pixels_wide_full_screen;
  const int32_t nHeight = pBitmap->pixels_high_full_screen;
  const long nStride = (3L * nWidth + 3) & ~3L;
  bool bDone = false;
  struct stat st {};
  if (fstat(fileno(pFile->pFile), &st) == 0 && st.st_size == nHeight * nStride + BMP_HEADER_BYTES &&
      readExact(Header.data(), 14, pFile) && readExact(InfoHeader.data(), 40, pFile)) {
    auto* pPixels = reinterpret_cast<COLOR*>(pBitmap->pBuffer);
    const int nPadding = static_cast<int>(nStride - 3L * nWidth);
    bDone = true;
    for (int32_t row = nHeight - 1; row >= 0 && bDone; --row) {
      for (int32_t x = 0; x < nWidth; ++x) {
        std::array<U8, 3> bgr{};
        if (!readExact(bgr.data(), 3, pFile)) {
          bDone = false;
          break;
        }
        pPixels[static_cast<size_t>(row) * static_cast<size_t>(nWidth) + static_cast<size_t>(x)] =
            toColor(bgr[2], bgr[1], bgr[0]);
      }
      std::array<U8, 3> padding{};
      if (bDone && nPadding > 0 && !readExact(padding.data(), nPadding, pFile)) {
        bDone = false;
      }
    }
  }
  U_MMC_nBufferedClose(pFile);
  return bDone;
}

// Model names as update information spells them: the model table's name
// with its blanks written as underscores ("HU 473 INT" is HU_473_INT); a
// row whose name is blank takes "HU_" and its number.
struct MODEL_NAMES {
  std::array<std::array<char, 32>, MODEL_TABLE_ROWS> azNames{};
  std::array<LINUX_MODEL_NAMES, MODEL_TABLE_ROWS> rows{};
  MODEL_NAMES() {
    for (int i = 0; i < MODEL_TABLE_ROWS; ++i) {
      const MODEL_FEATURES& row = MODEL_Row(i);
      char* z = azNames[static_cast<size_t>(i)].data();
      const char* zText = MODEL_pcFetchModelText(row.eModel);
      size_t n = 0;
      bool bBlank = true;
      for (; zText[n] != '\0' && n + 1 < azNames[0].size(); ++n) {
        z[n] = zText[n] == ' ' ? '_' : zText[n];
        bBlank = bBlank && zText[n] == ' ';
      }
      z[n] = '\0';
      if (bBlank) {
        snprintf(z, azNames[0].size(), "HU_%u", static_cast<unsigned>(row.eModel));
      }
      rows[static_cast<size_t>(i)] = {static_cast<U32>(row.eModel), z};
    }
  }
};

const MODEL_NAMES& sLinuxModelNames() {
  static const MODEL_NAMES names;
  return names;
}

// The value of the first line "key=value" (value up to 63 non-blank
// characters); false when no line before the empty one matches.
bool findValue(const char* pBuffer, const char* zKey, char (&acValue)[64]) {
  char acFormat[32];
  snprintf(acFormat, sizeof acFormat, "%s=%%63s", zKey);
  for (const char* pLine = pBuffer; *pLine != '\0'; pLine += strlen(pLine) + 1) {
    if (sscanf(pLine, acFormat, acValue) == 1) {
      return true;
    }
  }
  return false;
}
}  // namespace

void T_MMC_vReadBMP16(char* pFileName, BITMAP* pFileBitmap, U32 u32RequestID, U32* pu32LatestRequestID) {
  s_eStatus = BUSY;
  // The requester moves its counter on atomically in its own thread, so it
  // is read atomically here too; only equality matters, so a relaxed read
  // suffices.
  if (u32RequestID != std::atomic_ref<U32>(*pu32LatestRequestID).load(std::memory_order_relaxed)) {
    s_eStatus = SUCCESS;
    H_MEMORY_vFree(pFileName);
    return;
  }
  fillBackground(pFileBitmap);
  bool bDone;
  BUFFERED_IO_CONTROL* pFile = U_MMC_psBufferedOpen(pFileName, "rb", nullptr, READ_BLOCK);
  if (pFile == nullptr) {
    bDone = loadBmp(pFileName, pFileBitmap);
  } else {
    bDone = loadPng(pFile, pFileBitmap);
    U_MMC_nBufferedClose(pFile);
  }
  s_eStatus = bDone ? SUCCESS : FAILURE;
  H_MEMORY_vFree(pFileName);
}

SAVE_STATUS T_MMC_eLoadStatus(void) { return s_eStatus; }

void T_MMC_vMain(void) {
  // An update answers TRUE only when a stronger writer refused it.
  if (H_DATABASE_bUpdateEverythingU32(DBID_TMMC, M_MMC, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error("./Working/SOURCE/t_mmc", 622, "Somebody else registered the MMC Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  for (;;) {
    L_SEMA_Wait(SEMA_MBOX_MMC);
    while (MSGHEADER* pHeader = L_MBOX_Receive(M_MMC)) {
      auto* pGeneric = reinterpret_cast<GENERIC_MESSAGE*>(pHeader);
      if (pGeneric->Cmd == CMD_ID_LOAD_BMP) {
        auto* pLoad = reinterpret_cast<MSG_LOAD_BITMAP*>(pHeader);
        T_MMC_vReadBMP16(pLoad->pFileName, pLoad->pBitmap, pLoad->u32RequestID, pLoad->pu32LatestRequestID);
        pLoad->pFileName = nullptr;
        SEMA ack = pHeader->sema;
        if (ack != 0) {
          pHeader->sema = 0;
          L_SEMA_Signal(ack);
        }
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
      }
      H_MEMORY_vDumpMail(pHeader);
    }
  }
}

BOOLEAN T_MMC_bVerifyNewCodeModel(const char* pBuffer) {
  U32 u32Model = 0;
  if (!H_DATABASE_bFetchU32(DBID_SMDL, &u32Model, nullptr, nullptr)) {
    return FALSE;
  }
  const LINUX_MODEL_NAMES* pRow = nullptr;
  for (const LINUX_MODEL_NAMES& row : sLinuxModelNames().rows) {
    if (row.u32ModelNumber == u32Model) {
      pRow = &row;
    }
  }
  char acValue[64];
  if (pRow == nullptr || !findValue(pBuffer, "model", acValue)) {
    return FALSE;
  }
  return strcmp(acValue, pRow->pName) == 0 || strcmp(acValue, "all") == 0 ? TRUE : FALSE;
}

U32 T_MMC_u32FetchNewCodeVersion(const char* pcBuffer) {
  char acValue[64];
  if (!findValue(pcBuffer, "version", acValue)) {
    return 0;
  }
  return static_cast<U32>(strtoul(acValue, nullptr, 10));
}

const LINUX_MODEL_NAMES& T_MMC_ModelName(int iRow) {
  return sLinuxModelNames().rows[static_cast<size_t>(iRow)];
}
