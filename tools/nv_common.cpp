/*
 * Provides what the nvpeek and nvpoke tools share: mapping a four-character ID to a record number,
 * expanding '.' wildcards, finding the store files and reading or writing their little-endian
 * contents. An argument should pass check_fcid_length before check_fcid_characters, because the
 * second reads exactly four characters. handle_fcid_argument then hands each concrete ID to the
 * tool's action through the shared s_acExpansion buffer. read_entry, the status-bit helpers and
 * write_entry_value work on the records that fcid_record_number yields, and all file transfers go
 * through readWhole and writeWhole, which loop over partial transfers at explicit offsets.
 */
#include "nv_common.h"

#include "kernel/h_hostpath.h"
#include "platform/h_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// 36 to the third power: the 'S' records fill 0..46655, so the three special IDs follow at
// 46656..46658.
constexpr std::int32_t NV_SPECIAL_FIRST_RECORD = 46656;
constexpr std::size_t NV_MESSAGE_MAX = 255;
constexpr int NV_FATAL_STATUS = -1;
constexpr const char* NV_UNIT_STORE_DIR = "/usr/varnoth";

// The three IDs that are not 'S' IDs but live in the store, in record order.
constexpr std::array<const char*, 3> s_azSpecialFcids = {"NVER", "CREV", "FFST"};

// The ID being expanded, zero-ended.
char s_acExpansion[NV_FCID_LENGTH + 1];

// The helpers are declared here so the public functions can call them, and they are defined at the
// end of the file with internal linkage.
std::string formatMessage(const char* zFormat, va_list args);
bool readWhole(int fd, unsigned char* pBuf, std::size_t nBytes, off_t offset, std::size_t& nRead);
bool writeWhole(int fd, const unsigned char* pBuf, std::size_t nBytes, off_t offset);
bool read_entry_value(int fd, std::int32_t nRecord, std::uint32_t& u32Value);
std::uint32_t decodeLe32(const unsigned char* p);
void encodeLe32(unsigned char* p, std::uint32_t u32Value);

}  // namespace

bool g_bVerbose = false;

int fcid_char_value(char c) {
  const int n = c - '0';
  // Digits give 0..9 and capitals give c minus 55, so 'A' (65) is 10 and 'Z' is 35; characters
  // below '0' give negative values.
  return (n <= 9) ? n : c - 55;
}

std::int32_t fcid_record_number(const char* zFcid) {
  for (std::size_t i = 0; i < s_azSpecialFcids.size(); ++i) {
    // The special IDs are checked first, because "NVER", "CREV" and "FFST" would otherwise fail
    // the 'S' test and get -1.
    if (std::strncmp(zFcid, s_azSpecialFcids[i], NV_FCID_LENGTH) == 0) {
      return NV_SPECIAL_FIRST_RECORD + static_cast<std::int32_t>(i);
    }
  }
  if (zFcid[0] != 'S') {
    return -1;
  }
  std::int32_t nRecord = 0;
  for (std::size_t i = 1; i < NV_FCID_LENGTH; ++i) {
    const int nDigit = fcid_char_value(zFcid[i]);
    // Only checked words reach here; a stray character must still never
    // turn into an offset outside the 'S' records.
    if (nDigit < 0 || nDigit > 35) {
      return -1;
    }
    // Base-36 accumulation over the three characters after 'S': "S1A0" gives 1, then 1*36+10 = 46,
    // then 46*36+0 = 1656.
    nRecord = nRecord * 36 + nDigit;
  }
  return nRecord;
}

void print_message(const char* zFormat, ...) {
  char acLine[NV_MESSAGE_MAX + 1];
  va_list args;
  va_start(args, zFormat);
  // Output longer than 255 characters is cut off rather than overflowing the line buffer.
  std::vsnprintf(acLine, sizeof acLine, zFormat, args);
  va_end(args);
  std::printf("%s\n", acLine);
}

void fatal_error(const char* zFormat, ...) {
  // The usage text goes through here, so the message has no length limit.
  va_list args;
  va_start(args, zFormat);
  const std::string sMessage = formatMessage(zFormat, args);
  va_end(args);
  std::printf("%s\n", sMessage.c_str());
  std::printf("type \"nvpeek -?\" for help\n");
  std::fflush(stdout);
  // Status -1, whatever the message; the help line above is printed every time.
  std::exit(NV_FATAL_STATUS);
}

void apply_option_letter(char cLetter, std::span<const NV_OPTION_FLAG> aFlags, const char* zUsage) {
  if (cLetter == 'v') {
    g_bVerbose = true;
    print_message("verbose mode is now ON");
    return;
  }
  if (cLetter == '?') {
    // fatal_error never returns, so '?' ends the tool before any flag is looked at.
    fatal_error("%s\n%s", zUsage, NV_USAGE_WILDCARDS);
  }
  for (const NV_OPTION_FLAG& option : aFlags) {
    if (option.cLetter == cLetter) {
      // The line shows only when 'v' came earlier on the command line.
      if (g_bVerbose) {
        print_message("%s", option.zVerboseLine);
      }
      *option.pbFlag = true;
      return;
    }
  }
}

void expand_wildcards(const char* zPattern, int nDepth, NV_ENTRY_ACTION pAction) {
  const bool bWildcard = zPattern[nDepth] == '.';
  const int nValues = bWildcard ? 36 : 1;
  char c = bWildcard ? '0' : zPattern[nDepth];
  for (int i = 0; i < nValues; ++i) {
    // s_acExpansion is shared across the whole recursion: each depth writes its own position
    // before going deeper, so every action sees the full ID.
    s_acExpansion[nDepth] = c;
    if (nDepth == static_cast<int>(NV_FCID_LENGTH) - 1) {
      s_acExpansion[NV_FCID_LENGTH] = '\0';
      // The action receives the shared buffer, which the next expansion overwrites, so an action
      // that keeps the ID must copy it. "...." makes 36^4 = 1,679,616 calls.
      pAction(s_acExpansion);
    } else {
      expand_wildcards(zPattern, nDepth + 1, pAction);
    }
    // Steps from '9' straight to 'A', so the 36 values run 0..9 then A..Z.
    c = (c == '9') ? 'A' : static_cast<char>(c + 1);
  }
}

void handle_fcid_argument(const char* zFcid, NV_ENTRY_ACTION pAction) {
  if (g_bVerbose) {
    print_message("handling argument FCID %s", zFcid);
  }
  expand_wildcards(zFcid, 0, pAction);
}

void check_fcid_length(const char* zWord) {
  if (std::strlen(zWord) != NV_FCID_LENGTH) {
    fatal_error("invalid option %s (FCIDs must be four characters)", zWord);
  }
}

void check_fcid_characters(char* zWord) {
  for (std::size_t i = 0; i < NV_FCID_LENGTH; ++i) {
    char& c = zWord[i];
    if (c >= 'a' && c <= 'z') {
      // The letter is raised in place, so a later error message shows the word with the letters
      // before the bad character already in upper case.
      c = static_cast<char>(c - 'a' + 'A');
    }
    const bool bValid = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '.';
    if (!bValid) {
      fatal_error("invalid option %s (invalid character %c)", zWord, c);
    }
  }
}

int find_store_file(const char* zName, int nOpenFlags, bool bMissingAllowed) {
  std::vector<std::string> asPlaces;
  if (const char* zDir = std::getenv("VARNOTH_CWD"); zDir != nullptr) {
    asPlaces.push_back(std::string(zDir) + "/" + zName);
  }
  asPlaces.push_back(std::string("./") + zName);
  // The unit's own directory is a fixed path, so it follows the scratch root.
  asPlaces.push_back(H_HOSTPATH_sMap((std::string(NV_UNIT_STORE_DIR) + "/" + zName).c_str()));

  for (const std::string& sPath : asPlaces) {
    // Descriptor 0 is a file like any other when standard input is closed.
    const int fd = H_FILE_nOpen(sPath.c_str(), nOpenFlags, 0);
    if (fd >= 0) {
      if (g_bVerbose) {
        print_message("opened file %s", sPath.c_str());
      }
      return fd;
    }
  }
  if (!bMissingAllowed) {
    fatal_error("could not open file %s", zName);
  }
  return -1;
}

void read_status_words(int fd, NV_STATUS_WORDS& awStatus) {
  std::array<unsigned char, NV_STATUS_FILE_BYTES> abFile{};
  if (fd >= 0) {
    std::size_t nRead = 0;
    // Whatever could be read counts; the rest stays clear.
    (void)readWhole(fd, abFile.data(), abFile.size(), 0, nRead);
  }
  for (std::size_t i = 0; i < awStatus.size(); ++i) {
    // Word i is decoded from bytes 4*i..4*i+3 of the zero-filled buffer.
    awStatus[i] = decodeLe32(&abFile[4 * i]);
  }
}

bool write_status_words(int fd, const NV_STATUS_WORDS& awStatus) {
  std::array<unsigned char, NV_STATUS_FILE_BYTES> abFile{};
  for (std::size_t i = 0; i < awStatus.size(); ++i) {
    encodeLe32(&abFile[4 * i], awStatus[i]);
  }
  // The whole file image is always written at offset 0, whichever bits changed.
  return writeWhole(fd, abFile.data(), abFile.size(), 0);
}

bool status_bit(const NV_STATUS_WORDS& awStatus, std::int32_t nRecord) {
  const auto u = static_cast<std::uint32_t>(nRecord);
  // Record 46657 ("CREV") is word 46657/32 = 1458, bit 1; the 1459 words cover records 0..46687.
  // nRecord must not be -1, which as unsigned would index far past the array.
  return ((awStatus[u / 32] >> (u % 32)) & 1U) != 0;
}

void set_status_bit(NV_STATUS_WORDS& awStatus, std::int32_t nRecord, bool bPopulated) {
  const auto u = static_cast<std::uint32_t>(nRecord);
  const std::uint32_t u32Mask = 1U << (u % 32);
  if (bPopulated) {
    awStatus[u / 32] |= u32Mask;
  } else {
    awStatus[u / 32] &= ~u32Mask;
  }
}

bool read_entry(const char* zFcid, int fdEntries, std::int32_t& nRecord, std::uint32_t& u32Value) {
  // nRecord is set even on failure, so the caller sees -1 for an ID that has no record.
  nRecord = fcid_record_number(zFcid);
  if (nRecord < 0) {
    if (g_bVerbose) {
      print_message("invalid FCID entered %s", zFcid);
    }
    return false;
  }
  // Cleared first, so a closed entries file leaves 0 as the value.
  u32Value = 0;
  if (fdEntries >= 0 && !read_entry_value(fdEntries, nRecord, u32Value)) {
    if (g_bVerbose) {
      print_message("read error on FCID %s", zFcid);
    }
    return false;
  }
  return true;
}

bool write_entry_value(int fd, std::int32_t nRecord, std::uint32_t u32Value) {
  unsigned char ab[4];
  encodeLe32(ab, u32Value);
  // The record's bytes start at 4 * nRecord, so record 46658 is written at byte 186632.
  return writeWhole(fd, ab, sizeof ab, static_cast<off_t>(nRecord) * 4);
}

namespace {

std::string formatMessage(const char* zFormat, va_list args) {
  va_list argsCopy;
  // The first vsnprintf uses up its list, so it measures on a copy and the original stays valid
  // for the second pass.
  va_copy(argsCopy, args);
  const int nLength = std::vsnprintf(nullptr, 0, zFormat, argsCopy);
  va_end(argsCopy);
  // An empty message or a formatting error both give an empty string.
  if (nLength <= 0) {
    return {};
  }
  // vsnprintf's count leaves out the terminator, hence the extra byte.
  std::vector<char> acBuf(static_cast<std::size_t>(nLength) + 1);
  std::vsnprintf(acBuf.data(), acBuf.size(), zFormat, args);
  return std::string(acBuf.data(), static_cast<std::size_t>(nLength));
}

// The value of a record of the entries file; FALSE when the record does not
// lie wholly inside the file or the read fails.
bool read_entry_value(int fd, std::int32_t nRecord, std::uint32_t& u32Value) {
  unsigned char ab[4];
  std::size_t nRead = 0;
  // A record at or past the end of the file reads short without an error, which the count check
  // turns into FALSE.
  if (!readWhole(fd, ab, sizeof ab, static_cast<off_t>(nRecord) * 4, nRead) || nRead != sizeof ab) {
    return false;
  }
  u32Value = decodeLe32(ab);
  return true;
}

// Reads up to nBytes at offset, stopping early only at the end of the file.
// FALSE on an error; nRead holds what arrived.
bool readWhole(int fd, unsigned char* pBuf, std::size_t nBytes, off_t offset, std::size_t& nRead) {
  nRead = 0;
  while (nRead < nBytes) {
    // Each retry reads at offset plus what has already arrived, so a partial read continues where
    // it stopped.
    const long n = H_FILE_nPread(fd, pBuf + nRead, nBytes - nRead, offset + static_cast<off_t>(nRead));
    if (n < 0) {
      return false;
    }
    if (n == 0) {
      break;
    }
    nRead += static_cast<std::size_t>(n);
  }
  return true;
}

bool writeWhole(int fd, const unsigned char* pBuf, std::size_t nBytes, off_t offset) {
  std::size_t nWritten = 0;
  while (nWritten < nBytes) {
    const long n =
        H_FILE_nPwrite(fd, pBuf + nWritten, nBytes - nWritten, offset + static_cast<off_t>(nWritten));
    // A zero-byte write counts as failure; continuing on it would loop forever without progress.
    if (n <= 0) {
      return false;
    }
    nWritten += static_cast<std::size_t>(n);
  }
  return true;
}

std::uint32_t decodeLe32(const unsigned char* p) {
  // Bytes 01 02 00 00 decode to 0x0201, that is 513.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void encodeLe32(unsigned char* p, std::uint32_t u32Value) {
  p[0] = static_cast<unsigned char>(u32Value);
  p[1] = static_cast<unsigned char>(u32Value >> 8);
  p[2] = static_cast<unsigned char>(u32Value >> 16);
  p[3] = static_cast<unsigned char>(u32Value >> 24);
}

}  // namespace
