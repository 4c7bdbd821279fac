/*
 * Makes a temporary directory with mkdtemp, runs scripts/host-root on it through bash, and, when
 * asked, points SONARHEAD_ROOT at it after saving the old value. The destructor acts only in the
 * process that made the root: it restores or unsets the variable, then removes the tree.
 */
#include "support/scratch_root.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "support/paths.h"

SUPPORT_ScratchRoot::SUPPORT_ScratchRoot(bool bSetRoot) : m_bSetRoot(bSetRoot), m_creator(getpid()) {
  // mkdtemp replaces the XXXXXX in place, so the string is changed through data().
  std::string sTemplate = (std::filesystem::temp_directory_path() / "sh_root_XXXXXX").string();
  if (mkdtemp(sTemplate.data()) == nullptr) {
    ADD_FAILURE() << "no temporary directory";
    return;
  }
  m_sRoot = sTemplate;
  // Started directly rather than through a shell: every root costs its
  // programs' starts, and the tests lay out thousands of roots.
  std::string sScript = std::string(SUPPORT_zSourceDir()) + "/scripts/host-root";
  char zBash[] = "bash";
  char* argv[] = {zBash, sScript.data(), m_sRoot.data(), nullptr};
  pid_t pid = -1;
  int nStatus = -1;
  if (posix_spawnp(&pid, "bash", nullptr, nullptr, argv, environ) == 0) {
    // waitpid is repeated while a signal interrupts it.
    while (waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
    }
  }
  EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << sScript << " " << m_sRoot;
  if (m_bSetRoot) {
    if (const char* zOld = getenv("SONARHEAD_ROOT")) {
      m_bHadOldRoot = true;
      m_sOldRoot = zOld;
    }
    setenv("SONARHEAD_ROOT", m_sRoot.c_str(), 1);
  }
}

SUPPORT_ScratchRoot::~SUPPORT_ScratchRoot() {
  // A forked child returns here, and so does a root whose directory was never made.
  if (getpid() != m_creator || m_sRoot.empty()) {
    return;
  }
  if (m_bSetRoot) {
    if (m_bHadOldRoot) {
      setenv("SONARHEAD_ROOT", m_sOldRoot.c_str(), 1);
    } else {
      unsetenv("SONARHEAD_ROOT");
    }
  }
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing inside the destructor.
  std::filesystem::remove_all(m_sRoot, ec);
}
