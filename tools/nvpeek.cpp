// nvpeek: shows entries of the unit's persistent settings store from a
// shell. For each settings ID on the command line (wildcards allowed) it
// prints the stored 32-bit value in the requested number formats and marks
// entries that were never written. It only reads the store files.

#include "nv_common.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>

namespace {

constexpr std::size_t NVPEEK_MAX_FCIDS = 1024;

// Format mask bits, printed in this order.
enum : unsigned {
  FORMAT_SIGNED = 1,
  FORMAT_UNSIGNED = 2,
  FORMAT_HEX = 4,
  FORMAT_FLOAT = 8,
  FORMAT_ALL = 15,
};

// The tool's own lines of the usage text; the wildcard lines follow them.
constexpr const char* s_zUsage =
    "usage: nvpeek [options] fcid [...]\n"
    " where [options] is one or more of these format specifiers:\n"
    "       -a     show in all formats\n"
    "       -d     decimal signed format (default)\n"
    "       -f     float format\n"
    "       -h     hex format\n"
    "       -u     decimal unsigned format\n"
    " where [options] is one or more of these output specifiers:\n"
    "       -?     display this banner\n"
    "       -e     treat File Not Found as unpopulated entry\n"
    "       -n     display FCID name only if populated\n"
    "       -q     suppress the FCID name on output\n"
    "       -s     skip output if FCID has never been set\n"
    "       -v     verbose mode (displays argument and file processing)";

std::array<const char*, NVPEEK_MAX_FCIDS> s_azFcids{};  // the ID words, in order
std::size_t s_nFcids = 0;                               // how many of them
unsigned s_uFormatMask = FORMAT_SIGNED;                 // what each line shows
int s_nFormatRequests = 0;                              // format options seen so far
bool s_bSuppressName = false;                           // -q: the line shows no ID
bool s_bNameOnly = false;                               // -n: no values, no mark
bool s_bSkipUnpopulated = false;                        // -s
bool s_bMissingAllowed = false;                         // -e: a missing file reads as empty
int s_fdEntries = -1;                                   // "nvr_entries.dat", -1 if absent
int s_fdStatus = -1;                                    // "nvr_statbit.dat", -1 if absent
NV_STATUS_WORDS s_awStatus{};                           // populated bits, read once

void add_format(unsigned uMask, const char* zName);
void parse_option_letters(const char* zLetters);
void parse_argument(char* zWord);
int open_store_file(const char* zName);
void display_entry(const char* zFcid);

}  // namespace

int nvpeek_main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    parse_argument(argv[i]);
  }
  if (s_nFcids == 0) {
    fatal_error("nothing to display");
  }
  s_fdEntries = open_store_file(NV_ENTRIES_FILE);
  s_fdStatus = open_store_file(NV_STATUS_FILE);
  read_status_words(s_fdStatus, s_awStatus);
  for (std::size_t i = 0; i < s_nFcids; ++i) {
    handle_fcid_argument(s_azFcids[i], display_entry);
  }
  return 0;
}

int main(int argc, char** argv) { return nvpeek_main(argc, argv); }

namespace {

// The first format request replaces the default; later ones add to it.
void add_format(unsigned uMask, const char* zName) {
  if (g_bVerbose) {
    print_message("format request %s", zName);
  }
  s_uFormatMask = (s_nFormatRequests == 0) ? uMask : (s_uFormatMask | uMask);
  ++s_nFormatRequests;
}

void parse_option_letters(const char* zLetters) {
  static const NV_OPTION_FLAG s_aFlags[] = {
      {'e', "requesting no File Not Found error", &s_bMissingAllowed},
      {'n', "requesting name only", &s_bNameOnly},
      {'q', "requesting FCID name suppressed", &s_bSuppressName},
      {'s', "requesting skip empty items", &s_bSkipUnpopulated},
  };
  for (const char* p = zLetters; *p != '\0'; ++p) {
    switch (*p) {
      case 'a':
        add_format(FORMAT_ALL, "ALL");
        break;
      case 'd':
        add_format(FORMAT_SIGNED, "DECIMAL");
        break;
      case 'u':
        add_format(FORMAT_UNSIGNED, "UNSIGNED");
        break;
      case 'h':
        add_format(FORMAT_HEX, "HEX");
        break;
      case 'f':
        add_format(FORMAT_FLOAT, "FLOAT");
        break;
      default:
        apply_option_letter(*p, s_aFlags, s_zUsage);
        break;
    }
  }
}

void parse_argument(char* zWord) {
  if (zWord[0] == '-') {
    parse_option_letters(zWord + 1);
    return;
  }
  check_fcid_length(zWord);
  if (s_nFcids == NVPEEK_MAX_FCIDS) {
    fatal_error("invalid option %s (max FCIDs specified)", zWord);
  }
  check_fcid_characters(zWord);
  s_azFcids[s_nFcids++] = zWord;
  if (g_bVerbose) {
    print_message("requesting FCID #%d %s", static_cast<int>(s_nFcids), zWord);
  }
}

int open_store_file(const char* zName) { return find_store_file(zName, O_RDONLY, s_bMissingAllowed); }

void display_entry(const char* zFcid) {
  std::int32_t nRecord = -1;
  std::uint32_t u32Value = 0;
  if (!read_entry(zFcid, s_fdEntries, nRecord, u32Value)) {
    return;
  }
  const bool bUnpopulated = !status_bit(s_awStatus, nRecord);
  if (s_bSkipUnpopulated && bUnpopulated) {
    return;
  }

  std::string sLine;
  if (!s_bSuppressName) {
    sLine += zFcid;
  }
  if (!s_bNameOnly) {
    char acField[64];
    if ((s_uFormatMask & FORMAT_SIGNED) != 0) {
      std::snprintf(acField, sizeof acField, " %10d", static_cast<int>(static_cast<std::int32_t>(u32Value)));
      sLine += acField;
    }
    if ((s_uFormatMask & FORMAT_UNSIGNED) != 0) {
      std::snprintf(acField, sizeof acField, " %10u", static_cast<unsigned>(u32Value));
      sLine += acField;
    }
    if ((s_uFormatMask & FORMAT_HEX) != 0) {
      std::snprintf(acField, sizeof acField, " %8x", static_cast<unsigned>(u32Value));
      sLine += acField;
    }
    if ((s_uFormatMask & FORMAT_FLOAT) != 0) {
      // The stored bits shown as the single-precision number they hold.
      float fValue = 0.0F;
      std::memcpy(&fValue, &u32Value, sizeof fValue);
      std::snprintf(acField, sizeof acField, " %f", static_cast<double>(fValue));
      sLine += acField;
    }
    if (bUnpopulated) {
      sLine += " (unpopulated)";
    }
  }
  print_message("%s", sLine.c_str());
}

}  // namespace
