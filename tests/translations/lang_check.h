// What the checks over every text of every language share: the languages'
// source names, an entry read back as UTF-16 units, and the data files of
// src/lang read as words.
#pragma once

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/g_truetype.h"
#include "graphics/u_unicode.h"
#include "graphics/u_wstring.h"
#include "lang/lang.h"
#include "support/db_support.h"
#include "support/paths.h"

namespace lang_check {

// The language sources' names (without ".txt") in LANGUAGE order.
inline const char* const kLanguages[NUMBER_OF_LANGUAGES] = {"english",
                                                            "danish",
                                                            "dutch",
                                                            "finnish",
                                                            "french",
                                                            "german",
                                                            "greek",
                                                            "hungarian",
                                                            "italian",
                                                            "norwegian",
                                                            "polish",
                                                            "portuguese",
                                                            "spanish",
                                                            "swedish",
                                                            "czech",
                                                            "croatian",
                                                            "russian",
                                                            "bulgarian",
                                                            "estonian",
                                                            "latvian",
                                                            "lithuanian",
                                                            "turkish",
                                                            "japanese",
                                                            "korean",
                                                            "chinese_simplified",
                                                            "chinese_traditional",
                                                            "english_unicode"};

// The language of a source name, or -1.
inline int nLanguageOf(const std::string& sName) {
  for (int n = 0; n < NUMBER_OF_LANGUAGES; ++n) {
    if (sName == kLanguages[n]) return n;
  }
  return -1;
}

// An entry as the UTF-16 units the unit shows: wide entries as they stand,
// narrow ones through the system's own coding table.
inline std::u16string Units(const char* z, unsigned nLanguage) {
  std::u16string out;
  if (nLanguage >= unsigned(FIRST_WIDE_LANGUAGE)) {
    for (const auto* p = reinterpret_cast<const unsigned char*>(z); p[0] != 0 || p[1] != 0; p += 2) {
      out.push_back(char16_t(p[0] << 8 | p[1]));
    }
    return out;
  }
  std::vector<UCHAR16> buffer(std::strlen(z) + 1);
  U_UNICODE_vFromCV(buffer.data(), z, int(buffer.size()), nLanguage);
  for (size_t i = 0; i + 1 < buffer.size(); ++i) out.push_back(char16_t(buffer[i]));
  return out;
}

// The units as UTF-8, for messages.
inline std::string Utf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t u = s[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < s.size()) u = 0x10000 + ((u - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (u < 0x80) {
      out += char(u);
    } else if (u < 0x800) {
      out += char(0xC0 | u >> 6);
      out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      out += char(0xE0 | u >> 12);
      out += char(0x80 | ((u >> 6) & 0x3F));
      out += char(0x80 | (u & 0x3F));
    } else {
      out += char(0xF0 | u >> 18);
      out += char(0x80 | ((u >> 12) & 0x3F));
      out += char(0x80 | ((u >> 6) & 0x3F));
      out += char(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// The words of each line of a data file of src/lang, with the line's number;
// blank lines and '#' comments left out. bRead is false when the file cannot
// be read.
struct DataLine {
  int nLine;
  std::vector<std::string> words;
};
inline std::vector<DataLine> ReadData(const std::string& sName, bool* pbRead) {
  std::ifstream in(std::string(SUPPORT_zSourceDir()) + "/src/lang/" + sName);
  *pbRead = in.good();
  std::vector<DataLine> lines;
  std::string sLine;
  for (int n = 1; std::getline(in, sLine); ++n) {
    const size_t nHash = sLine.find('#');
    if (nHash != std::string::npos) sLine.erase(nHash);
    std::istringstream words(sLine);
    DataLine line{n, {}};
    for (std::string w; words >> w;) line.words.push_back(w);
    if (!line.words.empty()) lines.push_back(line);
  }
  return lines;
}

// The table of an identifier, or null.
inline LANGUAGE_TEXT TableOf(const std::string& sIdentifier) {
  for (const LANG_TEXT_ENTRY& e : LANG_TEXT_aAll) {
    if (sIdentifier == e.zIdentifier) return e.pTable;
  }
  return nullptr;
}

// The settings database, a model with the Unicode face and the fonts, set
// up once per test process; then the language in force with its fonts, as
// the unit's language switch selects them. False when the fonts could not
// be set up.
inline bool bSetLanguage(unsigned nLanguage) {
  static const bool bBooted = [] {
    DB_SUPPORT_vSetUp();
    H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SMDL"), 592, P_HIGHEST);
    return G_TRUETYPE_bInit() == TRUE;
  }();
  if (!bBooted) return false;
  H_DATABASE_bUpdateValueU32(DBID_SLNG, nLanguage, P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
  G_TRUETYPE_vSelectFontSet(nLanguage >= LANGUAGE_CROATIAN && nLanguage <= LANGUAGE_BULGARIAN ? 1 : 0);
  return true;
}

}  // namespace lang_check
