// Basic types of the task kernel and of every subsystem above it: fixed-width
// integers, BOOLEAN, the kernel object numbers and the kernel result codes.
#pragma once

#include <cstdint>
#include <ctime>

// Calendar times past 19 January 2038 (GPS dates, the wall clock, the
// settings database's time stamps) must convert and compare like any other:
// a 32-bit target is built with 64-bit time (the build sets _TIME_BITS=64).
static_assert(sizeof(time_t) >= 8,
              "time_t must be 64 bits: build with -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64");

typedef uint8_t U8;
typedef uint16_t U16;
typedef uint32_t U32;
typedef uint64_t U64;
typedef int8_t S8;
typedef int16_t S16;
typedef int32_t S32;
typedef int64_t S64;

// The older modules' names of a byte, an unsigned character and a double,
// defined once here for all of them.
typedef U8 BYTE;
typedef unsigned char UCHAR;
typedef double DOUBLE;

typedef U8 BOOLEAN;
#ifndef TRUE
#define TRUE ((BOOLEAN)1)
#endif
#ifndef FALSE
#define FALSE ((BOOLEAN)0)
#endif

// Kernel object numbers start at 1; 0 means "the caller" where a call allows it.
typedef S32 TASK;      // 1-71 table tasks, 72 every other thread
typedef S32 MBOX;      // 1-81
typedef S32 SEMA;      // 1-317
typedef S32 RESOURCE;  // 1-117
typedef S32 MUTEX;     // same numbers as RESOURCE
typedef S32 QUEUE;     // 1-13
typedef S32 MAP;       // memory partition 1-8
typedef S32 ERC;       // 0 or the negative of a LINUX_SVC_RETURN_CODES value
typedef U32 TICKS;     // milliseconds (one tick is one millisecond)
typedef U16 PRIORITY;  // task or message priority, smaller is more urgent

// Kernel call results: a call returns 0 or the negative of one of these.
typedef enum {
  lsSUCCESS = 0,
  lsTIMEOUT = 1,
  lsSEMA_INVALID = 2,
  lsSEMA_OVERRUN = 3,
  lsSEMA_PENDING = 4,
  lsSEMA_DONE = 5,
  lsSEMA_WAIT_CONFLICT = 6,
  lsTASK_INVALID = 7,
  lsTASK_PARAMS = 8,
  lsTASK_MEMORY = 9,
  lsTASK_START = 10,
  lsNO_TIMER = 11,
  lsTIMER_ILLEGAL = 12,
  lsTIMER_UNINIT = 13,
  lsTIMER_INACTIVE = 14,
  lsNO_CLOCK = 15,
  lsQUEUE_INVALID = 16,
  lsQCOND_INVALID = 17,
  lsQUEUE_NO_MEMORY = 18,
  lsQUEUE_FULL = 19,
  lsQUEUE_EMPTY = 20,
  lsMUTEX_INVALID = 21,
  lsMUTEX_BUSY = 22,
  lsMUTEX_NESTED = 23,
  lsMAP_INVALID = 24,
  lsMAP_CROSSED = 25,
  lsMAP_NO_MEMORY = 26,
  lsMAP_NONE_AVAIL = 27,
  lsMBOX_INVALID = 28,
  lsCOUNT = 29
} LINUX_SVC_RETURN_CODES;
