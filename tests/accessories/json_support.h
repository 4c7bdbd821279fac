// Support of the accessories' tests: the JSON tree read back into JSON text,
// scratch files, and reference results computed by Python (json_oracle.py,
// crypto_oracle.py beside this file).
#pragma once

#include <string>
#include <vector>

#include "accessories/u_json.h"
#include "support/python.h"

// The decoded tree below root written back as compact JSON: the inverse of the
// decoder's tree layout (integers unsigned, reals with 17 digits). Adds to
// *pProblems a line for every node that breaks the layout (parent, slot,
// literal without its count).
std::string SUPPORT_JsonFromTree(JSON_decoder root, std::string* pProblems);

// A fresh temporary directory, removed with its files when the object goes.
class SUPPORT_TempDir {
 public:
  SUPPORT_TempDir();
  ~SUPPORT_TempDir();
  SUPPORT_TempDir(const SUPPORT_TempDir&) = delete;
  SUPPORT_TempDir& operator=(const SUPPORT_TempDir&) = delete;
  const std::string& path() const { return m_sPath; }
  // Writes the bytes into the directory under the name; the full path.
  std::string write(const std::string& sName, const std::string& sBytes) const;

 private:
  std::string m_sPath;
};

// Runs the oracle with the mode ("verdict" or "equal") over the files and
// returns its output lines (one per file or pair); empty when it cannot run.
std::vector<std::string> SUPPORT_JsonOracle(const std::string& sMode, const std::vector<std::string>& files);

// Reads a whole file; empty when it cannot be read.
std::string SUPPORT_ReadFile(const std::string& sPath);
