#include "kernel/h_hostpath.h"

#include <cstdlib>

namespace {
const char* scratchRoot() {
  const char* zRoot = std::getenv("SONARHEAD_ROOT");
  return (zRoot != nullptr && zRoot[0] != '\0') ? zRoot : nullptr;
}
}  // namespace

std::string H_HOSTPATH_sMap(const char* zPath) {
  if (zPath == nullptr) {
    return {};
  }
  const char* zRoot = scratchRoot();
  if (zRoot == nullptr || zPath[0] != '/') {
    return zPath;
  }
  std::string sPath(zRoot);
  // "ROOT/" + "/dev/fb0" would still open, but keep the name tidy for traces.
  while (!sPath.empty() && sPath.back() == '/') {
    sPath.pop_back();
  }
  sPath += zPath;
  return sPath;
}

bool H_HOSTPATH_bScratchRoot() { return scratchRoot() != nullptr; }
