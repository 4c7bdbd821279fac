#include "support/python.h"

#include <cstdio>
#include "support/paths.h"

namespace {

std::string shellQuoted(const std::string& s) {
  std::string sOut = "'";
  for (char c : s) {
    if (c == '\'') {
      sOut += "'\\''";
    } else {
      sOut += c;
    }
  }
  return sOut + "'";
}

}  // namespace

std::vector<std::string> SUPPORT_Python(const std::string& sScript, const std::vector<std::string>& args) {
  // Appended piece by piece: g++ 12 at -O1 under ThreadSanitizer reads the
  // chained temporaries of a + b + c as an out-of-bounds copy (-Warray-bounds).
  std::string sPath = SUPPORT_zSourceDir();
  sPath += '/';
  sPath += sScript;
  std::string sCommand = "python3 ";
  sCommand += shellQuoted(sPath);
  for (const std::string& s : args) {
    sCommand += ' ';
    sCommand += shellQuoted(s);
  }
  std::vector<std::string> lines;
  FILE* fp = popen(sCommand.c_str(), "r");
  if (fp == nullptr) {
    return lines;
  }
  char ac[4096];
  while (fgets(ac, sizeof ac, fp) != nullptr) {
    std::string s = ac;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) {
      s.pop_back();
    }
    lines.push_back(s);
  }
  if (pclose(fp) != 0) {
    lines.clear();
  }
  return lines;
}
