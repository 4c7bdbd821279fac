// nvpoke: sets (or clears) entries of the unit's persistent settings store
// from a shell. It writes the two store files in place: it never creates or
// extends them, and rewrites the whole status file after every entry.
//
// It commits in the unit's order, through the unit's file layer: a status
// bit on the medium must never stand over a value that is not there, since
// the unit would load whatever the entries file holds at that record as a
// setting. A power cut keeps or loses unflushed writes in any order, so a
// new record's value is flushed before the status file that sets its bit,
// and a record being cleared loses its bit on the medium before its value
// is overwritten. A record that stays written changes its value alone (one
// 4-byte write: the old value or the new).

#include "nvpoke.h"

#include "nv_common.h"
#include "platform/h_file.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include <fcntl.h>

namespace {

// The tool's own lines of the usage text; the wildcard lines follow them.
constexpr const char* s_zUsage =
    "usage: nvpoke [options] fcid value\n"
    " where [options] is one or more of these output specifiers:\n"
    "       -?     display this banner\n"
    "       -c     clear the value for the FCID (unpopulate it)\n"
    "       -s     write the value only if the FCID has been set before\n"
    "       -v     verbose mode (displays argument and file processing)";

const char* s_zFcid = nullptr;  // the ID argument, raised to upper case
std::uint32_t s_u32Value = 0;   // what each entry receives
int s_nWords = 0;               // non-option words seen: ID, then value
bool s_bClear = false;          // -c: write 0 and unpopulate
bool s_bOnlyPopulated = false;  // -s: leave never-written entries alone
int s_fdEntries = -1;           // "nvr_entries.dat"
int s_fdStatus = -1;            // "nvr_statbit.dat"
NV_STATUS_WORDS s_awStatus{};   // populated bits, read once, rewritten per entry

void parse_option_letters(const char* zLetters);
void parse_argument(char* zWord);
void parse_value(const char* zWord);
void parse_hex(const char* zDigits);
int open_store_file(const char* zName);
void write_entry(const char* zFcid);
bool clear_written_record(const char* zFcid, std::int32_t nRecord);

}  // namespace

int nvpoke_main(int argc, char** argv) {
  // A run starts from nothing, also when a process runs more than one.
  g_bVerbose = false;
  s_zFcid = nullptr;
  s_u32Value = 0;
  s_nWords = 0;
  s_bClear = false;
  s_bOnlyPopulated = false;
  s_awStatus.fill(0);
  for (int i = 1; i < argc; ++i) {
    parse_argument(argv[i]);
  }
  if (s_bClear) {
    // The clear stands for the value; a value word given as well is ignored.
    s_u32Value = 0;
  }
  if (s_nWords < 1 || (s_nWords < 2 && !s_bClear)) {
    fatal_error("missing arguments");
  }
  s_fdEntries = open_store_file(NV_ENTRIES_FILE);
  s_fdStatus = open_store_file(NV_STATUS_FILE);
  read_status_words(s_fdStatus, s_awStatus);
  handle_fcid_argument(s_zFcid, write_entry);
  // A setting made from the shell must survive a power cut right after it.
  (void)H_FILE_nFsync(s_fdEntries);
  (void)H_FILE_nFsync(s_fdStatus);
  (void)H_FILE_nClose(s_fdEntries);
  (void)H_FILE_nClose(s_fdStatus);
  s_fdEntries = s_fdStatus = -1;
  return 0;
}

namespace {

void parse_option_letters(const char* zLetters) {
  static const NV_OPTION_FLAG s_aFlags[] = {
      {'c', "requesting clear", &s_bClear},
      {'s', "requesting skip empty items", &s_bOnlyPopulated},
  };
  for (const char* p = zLetters; *p != '\0'; ++p) {
    apply_option_letter(*p, s_aFlags, s_zUsage);
  }
}

void parse_argument(char* zWord) {
  if (zWord[0] == '-') {
    parse_option_letters(zWord + 1);
    return;
  }
  switch (s_nWords) {
    case 0:
      check_fcid_length(zWord);
      check_fcid_characters(zWord);
      s_zFcid = zWord;
      if (g_bVerbose) {
        print_message("requesting FCID %s", zWord);
      }
      break;
    case 1:
      parse_value(zWord);
      break;
    default:
      fatal_error("invalid option %s (arguments already specified)", zWord);
  }
  ++s_nWords;
}

// "0x" starts a hexadecimal value; anything else reads as a decimal number
// the way strtol does, held to the 32-bit signed range.
void parse_value(const char* zWord) {
  if (zWord[0] == '0' && zWord[1] == 'x') {
    parse_hex(zWord + 2);
    return;
  }
  long lValue = std::strtol(zWord, nullptr, 10);
  if (lValue > INT32_MAX) {
    lValue = INT32_MAX;
  } else if (lValue < INT32_MIN) {
    lValue = INT32_MIN;
  }
  s_u32Value = static_cast<std::uint32_t>(static_cast<std::int32_t>(lValue));
}

// Each digit shifts the value up four bits, so only the last eight count.
void parse_hex(const char* zDigits) {
  std::uint32_t u32Value = 0;
  for (const char* p = zDigits; *p != '\0'; ++p) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    std::uint32_t u32Digit = 0;
    if (c >= '0' && c <= '9') {
      u32Digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      u32Digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      fatal_error("invalid character %c\n", c);
    }
    u32Value = (u32Value << 4) | u32Digit;
  }
  s_u32Value = u32Value;
}

// Read and write, never create: a store the unit has not made is no store.
int open_store_file(const char* zName) { return find_store_file(zName, O_RDWR, false); }

void write_entry(const char* zFcid) {
  // Reading the record first keeps the entries file from ever growing.
  std::int32_t nRecord = -1;
  std::uint32_t u32Old = 0;
  if (!read_entry(zFcid, s_fdEntries, nRecord, u32Old)) {
    return;
  }
  const bool bWritten = status_bit(s_awStatus, nRecord);
  if (s_bOnlyPopulated && !bWritten) {
    return;
  }
  if (s_bClear && bWritten) {
    if (!clear_written_record(zFcid, nRecord)) {
      return;
    }
  } else {
    if (!write_entry_value(s_fdEntries, nRecord, s_u32Value)) {
      print_message("write error on FCID %s", zFcid);
      return;
    }
    if (!s_bClear && !bWritten) {
      // The value on the medium before the bit that makes it a setting.
      (void)H_FILE_nFsync(s_fdEntries);
    }
    set_status_bit(s_awStatus, nRecord, !s_bClear);
    if (!write_status_words(s_fdStatus, s_awStatus)) {
      print_message("write error on statbits");
      return;
    }
  }
  if (s_bClear) {
    print_message("clearing FCID %s", s_zFcid);
  } else {
    print_message("setting FCID %s value %d", s_zFcid,
                  static_cast<int>(static_cast<std::int32_t>(s_u32Value)));
  }
}

// Clears a written record: its bit goes off on the medium first, then the
// value is overwritten with 0. FALSE, with the message, when either write
// fails; a refused status write leaves the record as it was, and so does a
// refused value write (its bit is set again).
bool clear_written_record(const char* zFcid, std::int32_t nRecord) {
  set_status_bit(s_awStatus, nRecord, false);
  if (!write_status_words(s_fdStatus, s_awStatus)) {
    set_status_bit(s_awStatus, nRecord, true);
    print_message("write error on statbits");
    return false;
  }
  (void)H_FILE_nFsync(s_fdStatus);
  if (!write_entry_value(s_fdEntries, nRecord, 0)) {
    set_status_bit(s_awStatus, nRecord, true);
    (void)write_status_words(s_fdStatus, s_awStatus);
    print_message("write error on FCID %s", zFcid);
    return false;
  }
  return true;
}

}  // namespace
