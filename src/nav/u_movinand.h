// The internal map storage: which kind of map it holds, told by the
// signature file "movinand.sig" in the storage's directory. The start-up
// screens show it during burn-in; the navigation defaults ask it too. An
// update routine copies, compares or images the storage as a file
// "movinand.inf" on a memory card says.
#pragma once

#include <cstddef>
#include <string>

#include "graphics/g_types.h"
#include "kernel/l_types.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"

typedef enum : U32 {
  MOVINAND_STATE_BLANK = 1,       // no signature file
  MOVINAND_STATE_INCOMPLETE = 2,  // a signature file with no known signature
  MOVINAND_STATE_ZELVID = 3,
  MOVINAND_STATE_NVB = 4,
  MOVINAND_STATE_LINTORA = 5,
} MOVINAND_STATE;

// The storage's state. The first call reads the first 25 bytes of
// "movinand.sig" in the directory of device "mvn" u32DeviceId ("/usr/varnoth/"
// for 0); that answer stands for every later call, whatever the device.
// Any thread.
MOVINAND_STATE U_MOVINAND_eGetMovinandState(U32 u32DeviceId);
// The state's English text ("MoviNAND Blank" for anything unknown).
const char* U_MOVINAND_pcGetMovinandStateText(MOVINAND_STATE eState);

// --- the storage update from a memory card -------------------------------

typedef enum : U32 {
  MOVINAND_METHOD_UNDEFINED = 0,
  MOVINAND_METHOD_COPY = 1,     // card to storage, when the signatures differ
  MOVINAND_METHOD_COMPARE = 2,  // card against storage, when they are equal
  MOVINAND_METHOD_IMAGE = 3,    // storage to a card file, when they are equal
} MOVINAND_METHOD;

// The instructions of "movinand.inf". The two texts are message-heap blocks
// that the record's user frees (H_MEMORY_vFree).
typedef struct {
  char* pFileName;          // card path, relative to the card's directory
  char* pSignature;         // the signature the storage holds or is to hold
  MOVINAND_METHOD eMethod;  // what to do
} MOVINAND_INF_DATA;

// The progress view's layer (a selectable view) and its fill colour.
constexpr LAYER_ID U_MOVINAND_PROGRESS_LAYER = COLOR_TEST9_PRIORITY;  // 80
constexpr COLOR U_MOVINAND_PROGRESS_COLOR = 0x2080;
// Size of the progress and detail messages, with their end.
constexpr U32 U_MOVINAND_MESSAGE_BYTES = 100;

// Runs the instructions of "movinand.inf" on card numID ("/mnt/mmc<numID>/").
// FALSE at once when there is no valid instruction or the signatures say
// there is nothing to do. Otherwise the unit becomes the update screen
// (state 12, every task shut down but the card, view and display tasks, the
// chart task ended), the method runs, and "DONE: ..." or "ERROR: ..." stays
// on the screen; a copy then resets the unit. The storage's raw contents
// are out of this unit's reach, so a copy, an image compare and the imaging
// end in an error. Blocks for seconds; nothing in the unit calls it.
BOOLEAN U_MOVINAND_bUpdateMoviNAND(int numID);
// Reads the first 512 bytes of the instruction file at the path (a unit
// path), at most 10 lines, and fills the record from the first "FILE",
// "METHOD" and "SIGNATURE" lines. FALSE, with nothing left to free, when the
// file, a file name, a known method or a signature is missing.
BOOLEAN U_MOVINAND_bParseMovinandInf(char* pMovinandInf, MOVINAND_INF_DATA* pInfData);
// As the file's parse, on nSize bytes of its text in memory (the first 512
// count; a zero byte ends the text).
BOOLEAN U_MOVINAND_bParseMovinandInfText(const char* pText, size_t nSize, MOVINAND_INF_DATA* pInfData);
// The value of a "key = value" line whose key part (blanks around it
// ignored) is pKey in any letter case, copied without its surrounding blanks into a
// heap text the caller frees; none otherwise, or for an empty value.
char* U_MOVINAND_psParseMovinandInfLine(char* pLine, char* pKey);
// Compares every entry of the first directory, recursively, with the same
// name in the second: sizes and contents in 1 MiB blocks, with the progress
// message and a redraw before each block. TRUE when all match; the first
// difference sets the detail message and gives FALSE. Any depth of names.
BOOLEAN U_MOVINAND_bCompareDirectory(char* pDirName1, char* pDirName2, BOOLEAN bRecursive);
// The progress view: the screen in 0x2080 with the progress message as a
// centred dialog. View task's thread.
void U_MOVINAND_vDrawProgressScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);

// The progress and detail messages now shown (tests and the trace).
std::string U_MOVINAND_sProgressMessage();
std::string U_MOVINAND_sDetailMessage();
// Sets the progress message, as the update does (tests draw the screen).
void U_MOVINAND_vSetProgressMessage(const char* zText);
// The update's pauses (1 s after the switch to the update screen, 10 s on
// the result) go through this function, L_CLOCK_Sleep by default, so that
// tests need not wait them out.
void U_MOVINAND_vSetPause(void (*pfnPause)(TICKS));

// Forgets the state read, as a new process would start (tests only).
void U_MOVINAND_vForget();
