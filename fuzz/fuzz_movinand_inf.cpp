// Fuzz target of the map storage's instruction file ("movinand.inf" on a
// memory card): whatever the bytes, a parse that succeeds gives a known
// method and a file name and signature that are whole texts without line
// ends or surrounding blanks, within the 512 bytes read; one that fails
// leaves nothing to free.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/h_memory.h"
#include "nav/u_movinand.h"

namespace {

bool bBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void vCheckText(const char* z) {
  if (z == nullptr) abort();
  const size_t n = std::strlen(z);
  if (n == 0 || n > 512) abort();
  if (bBlank(z[0]) || bBlank(z[n - 1])) abort();
  if (std::strchr(z, '\r') != nullptr || std::strchr(z, '\n') != nullptr) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  MOVINAND_INF_DATA inf{};
  const BOOLEAN bOk = U_MOVINAND_bParseMovinandInfText(reinterpret_cast<const char*>(pData), nSize, &inf);
  if (!bOk) {
    if (inf.pFileName != nullptr || inf.pSignature != nullptr) abort();
    return 0;
  }
  if (inf.eMethod < MOVINAND_METHOD_COPY || inf.eMethod > MOVINAND_METHOD_IMAGE) abort();
  vCheckText(inf.pFileName);
  vCheckText(inf.pSignature);
  H_MEMORY_vFree(inf.pFileName);
  H_MEMORY_vFree(inf.pSignature);
  return 0;
}
