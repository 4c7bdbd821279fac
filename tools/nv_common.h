// What the two settings shell tools, nvpeek and nvpoke, have in common: the
// record of a settings ID in the store files, finding and reading those
// files, wildcard expansion of an ID, and the message and fatal-error output.
//
// The tools are single-threaded programs built on the standard library and
// the stores' file layer (platform/h_file), through which they open, read,
// write and flush the store files as the unit does; they share the store
// files with a running sonarhead without any lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// "nvr_entries.dat": record r is the little-endian 32-bit value at byte 4 * r.
inline constexpr const char* NV_ENTRIES_FILE = "nvr_entries.dat";
// "nvr_statbit.dat": bit (r mod 32) of little-endian word (r div 32) is set
// once record r has been written.
inline constexpr const char* NV_STATUS_FILE = "nvr_statbit.dat";
inline constexpr std::size_t NV_STATUS_WORD_COUNT = 1459;
inline constexpr std::size_t NV_STATUS_FILE_BYTES = NV_STATUS_WORD_COUNT * 4;
// Every settings ID is four characters long.
inline constexpr std::size_t NV_FCID_LENGTH = 4;

using NV_STATUS_WORDS = std::array<std::uint32_t, NV_STATUS_WORD_COUNT>;
// The tool's action on each ID that a (wildcard) argument expands to.
using NV_ENTRY_ACTION = void (*)(const char* zFcid);

// Verbose mode (-v): argument and file processing are reported.
extern bool g_bVerbose;

// The value 0..35 of an ID character '0'..'9' or 'A'..'Z'.
int fcid_char_value(char c);

// An option letter that sets a flag of the tool, with the line verbose mode
// prints for it.
struct NV_OPTION_FLAG {
  char cLetter;              // the letter after '-'
  const char* zVerboseLine;  // printed when verbose is already on
  bool* pbFlag;              // set TRUE by the letter
};

// The last lines of both tools' usage texts: what the wildcards name.
inline constexpr const char* NV_USAGE_WILDCARDS =
    " where fcids can contain periods as wildcard chars, as follows:\n"
    "       SXXX   the single FCID SXXX\n"
    "       SA0.   all FCIDs where SA0 are the first three characters\n"
    "       .A0.   all FCIDs where A0 are the two middle characters\n"
    "       ....   all FCIDs";

// One option letter of either tool: 'v' turns verbose on (its line printed
// always), '?' shows the usage text (the tool's own lines zUsage, then the
// wildcard lines) as a fatal error, a letter of aFlags sets its flag; any
// other letter, upper case included, is ignored.
void apply_option_letter(char cLetter, std::span<const NV_OPTION_FLAG> aFlags, const char* zUsage);

// The store record of a four-character ID ("NVER" 46656, "CREV" 46657,
// "FFST" 46658, 'S' followed by three base-36 digits 0..46655), or -1 for an
// ID that has no record.
std::int32_t fcid_record_number(const char* zFcid);

// Formats a message (at most 255 characters) and writes it as one line to
// standard output.
void print_message(const char* zFormat, ...) __attribute__((format(printf, 1, 2)));

// Writes the formatted message (of any length) and the help line, then ends
// the process with status -1 (255 as a shell sees it).
[[noreturn]] void fatal_error(const char* zFormat, ...) __attribute__((format(printf, 1, 2)));

// Runs pAction on every ID that zPattern names from character nDepth on: a
// '.' stands for '0'..'9' and 'A'..'Z', the first character varies slowest.
// Call with nDepth 0.
void expand_wildcards(const char* zPattern, int nDepth, NV_ENTRY_ACTION pAction);

// One ID argument of the command line: the verbose line, then its expansion.
void handle_fcid_argument(const char* zFcid, NV_ENTRY_ACTION pAction);

// Argument checks of an ID word, fatal on failure: exactly four characters;
// then each character a digit, a letter or '.', letters raised to upper case
// in place.
void check_fcid_length(const char* zWord);
void check_fcid_characters(char* zWord);

// Opens the store file zName with nOpenFlags (never creating it) in the
// first place that has it: "$VARNOTH_CWD/zName" when the variable is set,
// "./zName", then the unit's "/usr/varnoth/zName". Reports the opened path in
// verbose mode. When no place has it: -1 if bMissingAllowed, else the fatal
// error "could not open file %s".
int find_store_file(const char* zName, int nOpenFlags, bool bMissingAllowed);

// Fills awStatus from the status file fd: the words are cleared first, so a
// short file, or fd -1, leaves the missing records unpopulated.
void read_status_words(int fd, NV_STATUS_WORDS& awStatus);
// Writes all status words back to the status file; FALSE on any failure.
bool write_status_words(int fd, const NV_STATUS_WORDS& awStatus);

bool status_bit(const NV_STATUS_WORDS& awStatus, std::int32_t nRecord);
void set_status_bit(NV_STATUS_WORDS& awStatus, std::int32_t nRecord, bool bPopulated);

// The first step of both tools' per-entry action on an expanded ID: its
// record and stored value. FALSE, with a verbose line, when there is nothing
// to act on: "invalid FCID entered %s" for an ID without a record, "read
// error on FCID %s" for a record the entries file does not wholly hold. An
// entries file that is not open (fd -1) reads as 0.
bool read_entry(const char* zFcid, int fdEntries, std::int32_t& nRecord, std::uint32_t& u32Value);
// Writes a record's value in place; FALSE when the write fails or is short.
bool write_entry_value(int fd, std::int32_t nRecord, std::uint32_t u32Value);
