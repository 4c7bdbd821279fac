// A scratch root for tests: a temporary directory laid out by
// scripts/host-root, named by SONARHEAD_ROOT while the object lives, and
// removed with everything in it when the object goes (in the process that
// made it only, so that a forked child ending never removes its parent's
// root, and the parent still removes it after the child ended).
#pragma once

#include <string>
#include <sys/types.h>

class SUPPORT_ScratchRoot {
 public:
  // Lays out the root with the script; bSetRoot also sets SONARHEAD_ROOT
  // (the former value comes back when the object goes).
  explicit SUPPORT_ScratchRoot(bool bSetRoot = true);
  ~SUPPORT_ScratchRoot();
  SUPPORT_ScratchRoot(const SUPPORT_ScratchRoot&) = delete;
  SUPPORT_ScratchRoot& operator=(const SUPPORT_ScratchRoot&) = delete;

  // The root directory.
  const std::string& path() const { return m_sRoot; }
  // Where the unit's absolute path zUnitPath lies under the root.
  std::string file(const char* zUnitPath) const { return m_sRoot + zUnitPath; }

 private:
  std::string m_sRoot;     // the temporary directory
  std::string m_sOldRoot;  // SONARHEAD_ROOT before
  bool m_bHadOldRoot = false;
  bool m_bSetRoot = false;
  pid_t m_creator = 0;  // the process that removes the root
};
