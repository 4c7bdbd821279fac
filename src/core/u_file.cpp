// File names of the storage devices.
#include "core/u_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/h_memory.h"

namespace {
// Writes the directory of the device into a block of U_FILE_NAME_BYTES.
void formDeviceName(char* z, const char* psDevice, int numUnit) {
  // The unit becomes one character, '0' plus numUnit, so it reads as its digit for units 0 to 9.
  char cUnit = static_cast<char>('0' + numUnit);
  if (strcmp(psDevice, "mmc") == 0) {
    snprintf(z, U_FILE_NAME_BYTES, "/mnt/mmc%c/", cUnit);
  } else if (strcmp(psDevice, "mvn") == 0) {
    if (numUnit == 0) {
      snprintf(z, U_FILE_NAME_BYTES, "/usr/varnoth/");
    } else {
      snprintf(z, U_FILE_NAME_BYTES, "/usr/varnoth/data%c/", cUnit);
    }
  } else {
    // Any other device word, for example "usb" with unit 2, gives "/usr/varnoth/usb2/".
    snprintf(z, U_FILE_NAME_BYTES, "/usr/varnoth/%s%c/", psDevice, cUnit);
  }
}
}  // namespace

char* U_FILE_psCreateDeviceName(const char* psDevice, int numUnit) {
  char* z = static_cast<char*>(H_MEMORY_pvMalloc(U_FILE_NAME_BYTES));
  formDeviceName(z, psDevice, numUnit);
  return z;
}

char* U_FILE_psComposeFileName(const char* psDevice, const char* psFileName) {
  size_t nDir = strlen(psDevice);
  size_t nName = strlen(psFileName);
  // A name cut to fit would open or overwrite a different file.
  if (nDir + nName > U_FILE_NAME_BYTES - 1) {
    return nullptr;
  }
  char* z = static_cast<char*>(H_MEMORY_pvMalloc(U_FILE_NAME_BYTES));
  memcpy(z, psDevice, nDir);
  // nName + 1 copies the ending zero as well.
  memcpy(z + nDir, psFileName, nName + 1);
  return z;
}

BOOLEAN U_FILE_bCheckExtension(const char* pcFileName, const char* pcExtension) {
  size_t nExt = strlen(pcExtension);
  size_t nName = strlen(pcFileName);
  // The name needs at least one character more than the extension, to hold the dot, so ".txt" on
  // its own passes with "txt".
  if (nExt == 0 || nName < nExt + 1) {
    return FALSE;
  }
  const char* p = pcFileName + nName - nExt;
  if (p[-1] != '.') {
    return FALSE;
  }
  return strcasecmp(p, pcExtension) == 0 ? TRUE : FALSE;
}

void U_FILE_vAddExtension(char* pcFileName, const char* pcExtension) {
  strcat(pcFileName, ".");
  strcat(pcFileName, pcExtension);
}

void U_FILE_vIsolateFileName(const char* pcFullName, char* pShortName) {
  const char* pSlash = strrchr(pcFullName, '/');
  strcpy(pShortName, pSlash ? pSlash + 1 : pcFullName);
}

void U_FILE_vMarkDeviceName(char* pFileName) {
  if (pFileName[0] != '/') {
    return;
  }
  // Example: "/usr/varnoth/x" becomes "/", while "/mnt/mmc1/routes/a.gpx" becomes "/mnt/mmc1".
  if (strncmp(pFileName + 1, "mnt", 3) != 0) {
    pFileName[1] = '\0';
    return;
  }
  // The search starts at the beginning of the name, so the first digit anywhere ends the name just
  // after it. A /mnt name with no digit stays whole.
  for (char* p = pFileName; *p; ++p) {
    if (isdigit(static_cast<unsigned char>(*p))) {
      p[1] = '\0';
      return;
    }
  }
}
