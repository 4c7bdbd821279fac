// Buffered file reader and writer.
#include "core/u_mmc.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/h_memory.h"
#include "core/linux_fs.h"
#include "platform/dd_util_linux.h"
#include "kernel/h_hostpath.h"

namespace {
// Block size used when the caller passes a length of 0.
constexpr int DEFAULT_BLOCK = 512;

struct ACCESS_MODES {
  const char* cMode;
  U8 u8Flags;
};

// Modes are matched as whole strings. Anything else, "r+" for one, is refused by
// U_MMC_psBufferedOpen.
constexpr ACCESS_MODES s_AccessModes[] = {
    {"r", U_MMC_MODE_READ},
    {"rb", U_MMC_MODE_READ},
    {"w", U_MMC_MODE_WRITE},
    {"wb", U_MMC_MODE_WRITE},
    {"a", U_MMC_MODE_WRITE | U_MMC_MODE_APPEND},
    {"ab", U_MMC_MODE_WRITE | U_MMC_MODE_APPEND},
};

// Frees the buffer only when this module allocated it; a caller's buffer stays the caller's.
void freeControl(BUFFERED_IO_CONTROL* p) {
  if (p->bAllocated) {
    H_MEMORY_vFree(p->pcBuffer);
  }
  H_MEMORY_vFree(p);
}

// Opens the stream; appending opens for update so that the partial last
// block can be written over in place, and loads that block.
bool openStream(BUFFERED_IO_CONTROL* p, const char* pcName, const char* pcMode) {
  std::string sPath = H_HOSTPATH_sMap(pcName);
  if (p->u8ModeFlags & U_MMC_MODE_APPEND) {
    p->pFile = fopen(sPath.c_str(), "r+b");
    if (p->pFile == nullptr) {
      // The "w+b" fallback creates the file when "r+b" finds none.
      p->pFile = fopen(sPath.c_str(), "w+b");
      if (p->pFile == nullptr) {
        return false;
      }
    }
    if (fseek(p->pFile, 0, SEEK_END) != 0) {
      fclose(p->pFile);
      return false;
    }
    long nSize = ftell(p->pFile);
    // Example: a 1300-byte file with 512-byte blocks gives nPartial 276 and nStart 1024. Those 276
    // bytes are read into the buffer and the stream goes back to 1024, so the next full block
    // rewrites them together with the new bytes.
    long nPartial = nSize < 0 ? 0 : nSize % p->numBufferSize;
    long nStart = nSize - nPartial;
    if (nSize < 0 || fseek(p->pFile, nStart, SEEK_SET) != 0 ||
        fread(p->pcBuffer, 1, static_cast<size_t>(nPartial), p->pFile) != static_cast<size_t>(nPartial) ||
        fseek(p->pFile, nStart, SEEK_SET) != 0) {
      fclose(p->pFile);
      return false;
    }
    // In write mode numCount counts the bytes filled, so a tell reports 1024 + 276 = 1300 straight
    // away.
    p->numCount = static_cast<int>(nPartial);
    p->pcCurrentPointer = p->pcBuffer + nPartial;
  } else {
    p->pFile = fopen(sPath.c_str(), pcMode);
    if (p->pFile == nullptr) {
      return false;
    }
  }
  int fd = fileno(p->pFile);
  // FD_CLOEXEC keeps the descriptor from passing to programs the process executes.
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
  return true;
}

// Reads the block at the stream's position; the bytes read.
int fillBuffer(BUFFERED_IO_CONTROL* p) {
  // A short read at the end of the file leaves numCount below the block size. A result of 0 means
  // end of file or a read error.
  size_t n = fread(p->pcBuffer, 1, static_cast<size_t>(p->numBufferSize), p->pFile);
  p->pcCurrentPointer = p->pcBuffer;
  p->numCount = static_cast<int>(n);
  return p->numCount;
}
}  // namespace

BUFFERED_IO_CONTROL* U_MMC_psBufferedOpen(const char* pcName, const char* pcMode, char* pBuffer,
                                          int nBufferLength) {
  // A negative length is refused; a length of 0 selects DEFAULT_BLOCK.
  if (pcName == nullptr || pcMode == nullptr || nBufferLength < 0) {
    return nullptr;
  }
  U8 u8Flags = 0;
  for (const ACCESS_MODES& mode : s_AccessModes) {
    if (strcmp(mode.cMode, pcMode) == 0) {
      u8Flags = mode.u8Flags;
    }
  }
  if (u8Flags == 0) {
    return nullptr;
  }
  auto* p = static_cast<BUFFERED_IO_CONTROL*>(H_MEMORY_pvCalloc(1, sizeof(BUFFERED_IO_CONTROL)));
  p->u8ModeFlags = u8Flags;
  p->numBufferSize = nBufferLength != 0 ? nBufferLength : DEFAULT_BLOCK;
  // A caller's buffer must hold numBufferSize bytes and outlive the control.
  if (pBuffer != nullptr) {
    p->pcBuffer = pBuffer;
    p->bAllocated = FALSE;
  } else {
    p->pcBuffer = static_cast<char*>(H_MEMORY_pvMalloc(static_cast<U32>(p->numBufferSize)));
    p->bAllocated = TRUE;
  }
  p->pcCurrentPointer = p->pcBuffer;
  p->numCount = 0;
  // On failure the control and any buffer allocated here are freed, so the caller sees only
  // nullptr.
  if (!openStream(p, pcName, pcMode)) {
    freeControl(p);
    return nullptr;
  }
  return p;
}

// In read mode numCount is the number of unread bytes left in the buffer. The loop copies from it
// and refills a block whenever it empties, so it returns fewer than nSize only at end of file or
// on a read error.
int U_MMC_nBufferedRead(void* pBuffer, int nSize, BUFFERED_IO_CONTROL* pIoControl) {
  if (pIoControl == nullptr || !(pIoControl->u8ModeFlags & U_MMC_MODE_READ) || nSize < 1) {
    return 0;
  }
  char* pOut = static_cast<char*>(pBuffer);
  int nDone = 0;
  while (nDone < nSize) {
    if (pIoControl->numCount == 0 && fillBuffer(pIoControl) == 0) {
      break;
    }
    int n = nSize - nDone < pIoControl->numCount ? nSize - nDone : pIoControl->numCount;
    DD_UTIL_Memcpy(pOut + nDone, pIoControl->pcCurrentPointer, static_cast<U32>(n));
    pIoControl->pcCurrentPointer += n;
    pIoControl->numCount -= n;
    nDone += n;
  }
  return nDone;
}

// In write mode numCount is the number of bytes waiting in the buffer. Each time the block fills,
// it is written whole and the buffer starts again empty.
int U_MMC_nBufferedWrite(const void* pBuffer, int nSize, BUFFERED_IO_CONTROL* pIoControl) {
  if (pIoControl == nullptr || !(pIoControl->u8ModeFlags & U_MMC_MODE_WRITE) || nSize < 1) {
    return 0;
  }
  const char* pIn = static_cast<const char*>(pBuffer);
  int nDone = 0;
  while (nDone < nSize) {
    int nRoom = pIoControl->numBufferSize - pIoControl->numCount;
    int n = nSize - nDone < nRoom ? nSize - nDone : nRoom;
    DD_UTIL_Memcpy(pIoControl->pcCurrentPointer, pIn + nDone, static_cast<U32>(n));
    pIoControl->pcCurrentPointer += n;
    pIoControl->numCount += n;
    nDone += n;
    if (pIoControl->numCount == pIoControl->numBufferSize) {
      size_t nWritten =
          fwrite(pIoControl->pcBuffer, 1, static_cast<size_t>(pIoControl->numBufferSize), pIoControl->pFile);
      pIoControl->pcCurrentPointer = pIoControl->pcBuffer;
      pIoControl->numCount = 0;
      if (nWritten < static_cast<size_t>(pIoControl->numBufferSize)) {
        // A short block write returns at once, counting the accepted bytes minus those the stream
        // did not take.
        return nDone - pIoControl->numBufferSize + static_cast<int>(nWritten);
      }
    }
  }
  return nDone;
}

// The stream runs a block ahead of the reader by the unread bytes and behind the writer by the
// bytes still buffered, so the two modes correct ftell in opposite directions.
int U_MMC_nBufferedTell(BUFFERED_IO_CONTROL* pIoControl) {
  if (pIoControl == nullptr) {
    return -1;
  }
  long nPos = ftell(pIoControl->pFile);
  if (nPos < 0) {
    return -1;
  }
  if (pIoControl->u8ModeFlags & U_MMC_MODE_READ) {
    return static_cast<int>(nPos - pIoControl->numCount);
  }
  if (pIoControl->u8ModeFlags & U_MMC_MODE_WRITE) {
    return static_cast<int>(nPos + pIoControl->numCount);
  }
  return -1;
}

// Seeking works in read mode only. nOrigin 0, 1 and 2 count from the start, from the current read
// position and from the end of the file.
int U_MMC_nBufferedSeek(BUFFERED_IO_CONTROL* pIoControl, int nOffset, int nOrigin) {
  if (pIoControl == nullptr || !(pIoControl->u8ModeFlags & U_MMC_MODE_READ)) {
    return -1;
  }
  long nStream = ftell(pIoControl->pFile);
  if (nStream < 0) {
    return -1;
  }
  long nCurrent = nStream - pIoControl->numCount;
  long nTarget;
  switch (nOrigin) {
    case 0:
      nTarget = nOffset;
      break;
    case 1:
      nTarget = nCurrent + nOffset;
      break;
    case 2: {
      struct stat st {};
      if (fstat(fileno(pIoControl->pFile), &st) != 0) {
        return -1;
      }
      nTarget = static_cast<long>(st.st_size) + nOffset;
      break;
    }
    default:
      return -1;
  }
  if (nTarget < 0) {
    return -1;
  }
  long nBlock = pIoControl->numBufferSize;
  long nBlockStart = nTarget - nTarget % nBlock;
  long nWithin = nTarget - nBlockStart;
  // The buffer holds the block that ends at the stream position; a target
  // inside it moves only the pointer.
  long nBufferStart = nStream - (pIoControl->pcCurrentPointer - pIoControl->pcBuffer) - pIoControl->numCount;
  long nBufferEnd = nStream;
  if (nBlockStart == nBufferStart && nTarget < nBufferEnd) {
    pIoControl->pcCurrentPointer = pIoControl->pcBuffer + nWithin;
    pIoControl->numCount = static_cast<int>(nBufferEnd - nTarget);
    return 0;
  }
  // Otherwise the target's block is loaded from its start. A target past the data read fails and
  // leaves the buffer empty.
  if (fseek(pIoControl->pFile, nBlockStart, SEEK_SET) != 0) {
    return -1;
  }
  int nRead = fillBuffer(pIoControl);
  if (nRead == 0 || nWithin > nRead) {
    pIoControl->numCount = 0;
    return -1;
  }
  pIoControl->pcCurrentPointer = pIoControl->pcBuffer + nWithin;
  pIoControl->numCount = nRead - static_cast<int>(nWithin);
  return 0;
}

// Writes nothing: buffered bytes reach the file only when a block fills or at close.
int U_MMC_nBufferedFlush(BUFFERED_IO_CONTROL* /*pIoControl*/) { return 0; }

int U_MMC_nBufferedClose(BUFFERED_IO_CONTROL* pIoControl) {
  if (pIoControl == nullptr || pIoControl->pcBuffer == nullptr) {
    return -1;
  }
  // The pending partial block is written first. The stream pointer is saved separately because the
  // control's memory is freed before the close.
  bool bShort = false;
  if ((pIoControl->u8ModeFlags & U_MMC_MODE_WRITE) && pIoControl->numCount > 0) {
    size_t n = fwrite(pIoControl->pcBuffer, 1, static_cast<size_t>(pIoControl->numCount), pIoControl->pFile);
    bShort = n < static_cast<size_t>(pIoControl->numCount);
  }
  FS_FILE* pFile = pIoControl->pFile;
  freeControl(pIoControl);
  int nResult = LS_fclose(pFile);
  // A short final write makes the result -1, whatever the close returned.
  return bShort ? -1 : nResult;
}

namespace {
// Sets up the command interface's buffer; false for a caller's buffer
// without a length, which no copy could use safely.
bool commandBuffer(BUFFERED_IO_CONTROL* p, char* pData, int numByteCount, FS_FILE* pFile, U8 u8Mode) {
  // The buffer is left null so that later BUFFERED_READ and BUFFERED_WRITE calls are refused.
  if (pData != nullptr && numByteCount <= 0) {
    p->pcBuffer = nullptr;
    p->bAllocated = FALSE;
    return false;
  }
  p->numBufferSize = numByteCount > 0 ? numByteCount : DEFAULT_BLOCK;
  if (pData != nullptr) {
    p->pcBuffer = pData;
    p->bAllocated = FALSE;
  } else {
    p->pcBuffer = static_cast<char*>(H_MEMORY_pvMalloc(static_cast<U32>(p->numBufferSize)));
    p->bAllocated = TRUE;
  }
  p->pcCurrentPointer = p->pcBuffer;
  p->pFile = pFile;
  p->u8ModeFlags = u8Mode;
  return true;
}

void releaseCommandBuffer(BUFFERED_IO_CONTROL* p) {
  if (p->bAllocated) {
    H_MEMORY_vFree(p->pcBuffer);
  }
  p->pcBuffer = nullptr;
  p->pcCurrentPointer = nullptr;
  p->bAllocated = FALSE;
  p->numCount = 0;
}

// Writes the filled part of the command buffer; unwritten bytes move to its
// front, so that a short write loses nothing. The bytes the stream took.
size_t writeCommandBuffer(BUFFERED_IO_CONTROL* p) {
  // In the command interface, numCount in write mode is the room left, so the filled part is size
  // minus room. Example: a full 512-byte block of which the stream takes 400 moves the other 112
  // bytes to the front, leaving the pointer at 112 with room 400.
  size_t nFilled = static_cast<size_t>(p->numBufferSize - p->numCount);
  size_t nTaken = nFilled > 0 ? fwrite(p->pcBuffer, 1, nFilled, p->pFile) : 0;
  if (nTaken < nFilled) {
    memmove(p->pcBuffer, p->pcBuffer + nTaken, nFilled - nTaken);
  }
  p->pcCurrentPointer = p->pcBuffer + (nFilled - nTaken);
  p->numCount = p->numBufferSize - static_cast<int>(nFilled - nTaken);
  return nTaken;
}
}  // namespace

BOOLEAN U_MMC_bBufferedIO(BUFFERED_IO_COMMAND eCommand, BUFFERED_IO_CONTROL* pIoControl, char* pData,
                          int numByteCount, FS_FILE* pFile) {
  if (pIoControl == nullptr) {
    return FALSE;
  }
  BUFFERED_IO_CONTROL* p = pIoControl;
  // A stream given with any other command replaces the stored one. The two initialisations take
  // their stream through commandBuffer instead.
  if (pFile != nullptr && eCommand != INITIALIZE_READ && eCommand != INITIALIZE_WRITE) {
    p->pFile = pFile;
  }
  switch (eCommand) {
    case INITIALIZE_READ:
      if (!commandBuffer(p, pData, numByteCount, pFile, U_MMC_MODE_READ) || p->pFile == nullptr) {
        return FALSE;
      }
      // An empty file gives FALSE, with the buffer already set up.
      return fillBuffer(p) > 0 ? TRUE : FALSE;
    case INITIALIZE_WRITE:
      if (!commandBuffer(p, pData, numByteCount, pFile, U_MMC_MODE_WRITE)) {
        return FALSE;
      }
      // Unlike U_MMC_nBufferedWrite, numCount here starts at the full size and counts the room
      // left.
      p->numCount = p->numBufferSize;
      return TRUE;
    case BUFFERED_READ: {
      if (p->pcBuffer == nullptr || p->pFile == nullptr || numByteCount < 0) {
        return FALSE;
      }
      int nDone = 0;
      while (nDone < numByteCount) {
        // Running out of data returns FALSE, and the bytes copied so far stay consumed from the
        // buffer.
        if (p->numCount == 0 && fillBuffer(p) == 0) {
          return FALSE;
        }
        int n = numByteCount - nDone < p->numCount ? numByteCount - nDone : p->numCount;
        DD_UTIL_Memcpy(pData + nDone, p->pcCurrentPointer, static_cast<U32>(n));
        p->pcCurrentPointer += n;
        p->numCount -= n;
        nDone += n;
      }
      return TRUE;
    }
    case BUFFERED_WRITE: {
      if (p->pcBuffer == nullptr || p->pFile == nullptr || numByteCount < 0) {
        return FALSE;
      }
      int nDone = 0;
      while (nDone < numByteCount) {
        // A full buffer is written before more bytes are copied. If the stream takes none, the
        // call fails with the earlier bytes still buffered.
        if (p->numCount == 0 && writeCommandBuffer(p) == 0) {
          return FALSE;
        }
        int n = numByteCount - nDone < p->numCount ? numByteCount - nDone : p->numCount;
        DD_UTIL_Memcpy(p->pcCurrentPointer, pData + nDone, static_cast<U32>(n));
        p->pcCurrentPointer += n;
        p->numCount -= n;
        nDone += n;
      }
      return TRUE;
    }
    case CLOSE_READ:
      // The control itself is not freed: it stays the caller's, with its buffer and stream
      // cleared.
      releaseCommandBuffer(p);
      if (p->pFile != nullptr) {
        LS_fclose(p->pFile);
        p->pFile = nullptr;
      }
      return TRUE;
    case CLOSE_WRITE: {
      bool bComplete = true;
      if (p->pcBuffer != nullptr && p->pFile != nullptr) {
        size_t nFilled = static_cast<size_t>(p->numBufferSize - p->numCount);
        // TRUE only when every filled byte is written and the close returns 0.
        bComplete = writeCommandBuffer(p) == nFilled;
      }
      releaseCommandBuffer(p);
      if (p->pFile != nullptr) {
        bComplete = LS_fclose(p->pFile) == 0 && bComplete;
        p->pFile = nullptr;
      }
      return bComplete ? TRUE : FALSE;
    }
    default:
      return FALSE;
  }
}
