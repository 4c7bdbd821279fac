#include "support/python.h"

#include <cstdio>

namespace {

std::string quoted(const std::string& s) {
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
  std::string sCommand = "python3 " + quoted(std::string(SH_SOURCE_DIR) + "/" + sScript);
  for (const std::string& s : args) {
    sCommand += ' ';
    sCommand += quoted(s);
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
