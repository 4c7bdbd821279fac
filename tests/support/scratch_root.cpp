#include "support/scratch_root.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

SUPPORT_ScratchRoot::SUPPORT_ScratchRoot(bool bSetRoot) : m_bSetRoot(bSetRoot), m_creator(getpid()) {
  std::string sTemplate = (std::filesystem::temp_directory_path() / "sh_root_XXXXXX").string();
  if (mkdtemp(sTemplate.data()) == nullptr) {
    ADD_FAILURE() << "no temporary directory";
    return;
  }
  m_sRoot = sTemplate;
  std::string sCommand = std::string("'" SH_SOURCE_DIR "/scripts/host-root' '") + m_sRoot + "'";
  int nStatus = system(sCommand.c_str());
  EXPECT_EQ(nStatus, 0) << sCommand;
  if (m_bSetRoot) {
    if (const char* zOld = getenv("SONARHEAD_ROOT")) {
      m_bHadOldRoot = true;
      m_sOldRoot = zOld;
    }
    setenv("SONARHEAD_ROOT", m_sRoot.c_str(), 1);
  }
}

SUPPORT_ScratchRoot::~SUPPORT_ScratchRoot() {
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
  std::filesystem::remove_all(m_sRoot, ec);
}
