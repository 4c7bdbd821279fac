// Buffered file reader and writer: a block buffer of its own in front of a
// file stream, so that callers reading a few bytes at a time cost one file
// read per block. Reading keeps the buffer on whole blocks of the file
// (the block that starts at a multiple of the block size).
#pragma once

#include <cstdio>

#include "kernel/l_types.h"

typedef FILE FS_FILE;

// One open file, from the message heap.
typedef struct tagBUFFERED_IO_CONTROL {
  char* pcBuffer;          // the block buffer
  char* pcCurrentPointer;  // next byte to hand out (reading) or to fill (writing)
  FS_FILE* pFile;          // the underlying stream
  int numCount;            // reading: bytes left in the buffer; writing: bytes held
  int numBufferSize;       // the block size
  U8 u8ModeFlags;          // U_MMC_MODE_READ, _WRITE, _APPEND
  BOOLEAN bAllocated;      // the buffer is the control's and is freed with it
} BUFFERED_IO_CONTROL;

constexpr U8 U_MMC_MODE_READ = 1;
constexpr U8 U_MMC_MODE_WRITE = 2;
constexpr U8 U_MMC_MODE_APPEND = 4;

// Opens pcName ("r", "rb", "w", "wb", "a", "ab") with a block of
// nBufferLength bytes (512 when 0), pBuffer when given (not owned), else a
// new one. Appending loads the file's partial last block so that it is
// rewritten in place. None for an unknown mode or a file that cannot be
// opened; nothing then stays allocated. The name is mapped to the scratch
// root at the open only.
BUFFERED_IO_CONTROL* U_MMC_psBufferedOpen(const char* pcName, const char* pcMode, char* pBuffer,
                                          int nBufferLength);
// Up to nSize bytes into pBuffer; fewer at the end of the file, 0 when not
// open for reading.
int U_MMC_nBufferedRead(void* pBuffer, int nSize, BUFFERED_IO_CONTROL* pIoControl);
// Takes nSize bytes, writing each full block; the bytes accepted (fewer
// when the stream takes less than a block), 0 when not open for writing.
int U_MMC_nBufferedWrite(const void* pBuffer, int nSize, BUFFERED_IO_CONTROL* pIoControl);
// The logical position, or -1.
int U_MMC_nBufferedTell(BUFFERED_IO_CONTROL* pIoControl);
// Reading only: moves to nOffset from the start (0), the current position
// (1) or the end (2); 0, or -1 for another origin, write mode, or a target
// beyond the data.
int U_MMC_nBufferedSeek(BUFFERED_IO_CONTROL* pIoControl, int nOffset, int nOrigin);
// 0; the data is written at the close.
int U_MMC_nBufferedFlush(BUFFERED_IO_CONTROL* pIoControl);
// Writes what is held (write mode), frees the control and closes the
// stream with a deferred sync: the close's result, -1 after a short write
// or for a control without buffer.
int U_MMC_nBufferedClose(BUFFERED_IO_CONTROL* pIoControl);

typedef enum {
  INITIALIZE_READ = 1,
  INITIALIZE_WRITE = 2,
  BUFFERED_READ = 3,
  BUFFERED_WRITE = 4,
  CLOSE_READ = 5,
  CLOSE_WRITE = 6
} BUFFERED_IO_COMMAND;

// Command interface on a caller-owned control and a stream the caller
// opened; here numCount is the bytes left to read, or the free space left
// for writing. The initialising commands take pData as the buffer of
// numByteCount bytes, or allocate numByteCount bytes (512 when 0) that the
// closing commands free; a buffer given with no length is refused (FALSE).
// INITIALIZE_READ reads a first block (TRUE when it read any byte),
// INITIALIZE_WRITE is TRUE. BUFFERED_READ copies numByteCount bytes to
// pData (FALSE when the stream ends first); BUFFERED_WRITE takes
// numByteCount bytes from pData, writing each full buffer (FALSE when the
// stream takes nothing; bytes a short write left stay buffered).
// CLOSE_READ frees and closes (TRUE); CLOSE_WRITE writes what is held,
// frees and closes (TRUE when all was written). pFile, when given, is the
// stream; the control remembers the one given at initialisation.
BOOLEAN U_MMC_bBufferedIO(BUFFERED_IO_COMMAND eCommand, BUFFERED_IO_CONTROL* pIoControl, char* pData,
                          int numByteCount, FS_FILE* pFile);
