// Fuzz target of the owner's text ("personal.dat", 252 bytes written over
// the service link): whatever the bytes, the split gives at most four lines,
// each ended inside its slot, each the matching chunk of the text (the part
// before the first zero byte, cut at every byte 3) cut to the slot.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "startup/t_startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > T_STARTUP_OWNER_BYTES) nSize = T_STARTUP_OWNER_BYTES;  // the block's size
  const T_STARTUP_OWNER_TEXT owner = T_STARTUP_ownerSplit(pData, nSize);
  std::vector<std::string> chunks;
  size_t nEnd = 0;
  while (nEnd < nSize && pData[nEnd] != 0) ++nEnd;
  if (nEnd > 0) {
    std::string sChunk;
    for (size_t i = 0; i < nEnd; ++i) {
      if (pData[i] == 3) {
        chunks.push_back(sChunk);
        sChunk.clear();
      } else {
        sChunk += static_cast<char>(pData[i]);
      }
    }
    chunks.push_back(sChunk);
  }
  if (chunks.size() > T_STARTUP_OWNER_LINES) chunks.resize(T_STARTUP_OWNER_LINES);
  if (owner.u32Lines != chunks.size()) abort();
  for (size_t i = 0; i < T_STARTUP_OWNER_LINES; ++i) {
    const char* zLine = owner.aacLine[i];
    if (std::memchr(zLine, 0, T_STARTUP_OWNER_LINE_BYTES) == nullptr) abort();
    const std::string sExpected =
        i < chunks.size() ? chunks[i].substr(0, T_STARTUP_OWNER_LINE_BYTES - 1) : std::string();
    if (sExpected != zLine) abort();
  }
  return 0;
}
