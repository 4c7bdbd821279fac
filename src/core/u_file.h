// File names of the storage devices: directory names of the memory cards
// and the unit's own store, full names, and extensions.
#pragma once

#include "kernel/l_types.h"

// Size of the blocks U_FILE_psCreateDeviceName and U_FILE_psComposeFileName
// return; a name must fit with its ending zero.
constexpr U32 U_FILE_NAME_BYTES = 127;

// The directory of device word psDevice, unit numUnit ("mmc" 1 gives
// "/mnt/mmc1/", "mvn" 0 "/usr/varnoth/"), in a heap block the caller frees.
char* U_FILE_psCreateDeviceName(const char* psDevice, int numUnit);
// The device directory psDevice (as U_FILE_psCreateDeviceName gives it)
// followed by psFileName, in a heap block the caller
// frees; none when the name would not fit in 126 characters.
char* U_FILE_psComposeFileName(const char* psDevice, const char* psFileName);
// TRUE when the name ends with a dot and the extension (letter case aside).
BOOLEAN U_FILE_bCheckExtension(const char* pcFileName, const char* pcExtension);
// Appends a dot and the extension; the caller's buffer must have room.
void U_FILE_vAddExtension(char* pcFileName, const char* pcExtension);
// Copies the part after the last "/" (the whole name without one).
void U_FILE_vIsolateFileName(const char* pcFullName, char* pShortName);
// Cuts a name under /mnt after its first digit (the card's mount), any
// other absolute name to "/"; relative names stay.
void U_FILE_vMarkDeviceName(char* pFileName);
