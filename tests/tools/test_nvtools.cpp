// nvpeek and nvpoke run as a shell runs them, on store files laid out byte by
// byte: what they print, their exit status, and every byte of both files
// afterwards.

#include "nv_tool_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include "support/paths.h"

namespace test_nvtools {

using namespace nvtest;

namespace {

// Every fatal error and the usage banner end with this line.
const std::string kHelp = "type \"nvpeek -?\" for help\n";

// The lines both usage texts end with.
const std::string kUsageEnd =
    " where fcids can contain periods as wildcard chars, as follows:\n"
    "       SXXX   the single FCID SXXX\n"
    "       SA0.   all FCIDs where SA0 are the first three characters\n"
    "       .A0.   all FCIDs where A0 are the two middle characters\n"
    "       ....   all FCIDs\n";

const std::string kPeekUsage =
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
    "       -v     verbose mode (displays argument and file processing)\n" +
    kUsageEnd;

const std::string kPokeUsage =
    "usage: nvpoke [options] fcid value\n"
    " where [options] is one or more of these output specifiers:\n"
    "       -?     display this banner\n"
    "       -c     clear the value for the FCID (unpopulate it)\n"
    "       -s     write the value only if the FCID has been set before\n"
    "       -v     verbose mode (displays argument and file processing)\n" +
    kUsageEnd;

// The two lines every verbose run prints when both files are found in the
// store directory ({dir} stands for it).
const std::string kOpened = "opened file {dir}/nvr_entries.dat\nopened file {dir}/nvr_statbit.dat\n";

// A fatal message as the tools print it: the message, a newline, then the help line.
std::string fatal(const std::string& sMessage) { return sMessage + "\n" + kHelp; }

std::string repeat(const std::string& s, int n) {
  std::string sAll;
  for (int i = 0; i < n; ++i) {
    sAll += s;
  }
  return sAll;
}

// The 36 IDs "S00" followed by one base-36 digit, in expansion order.
std::vector<std::string> s00Ids() {
  // Digits before letters, the same order expansion uses.
  std::vector<std::string> as;
  for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
    as.push_back(std::string("S00") + c);
  }
  return as;
}

enum class Tool { Peek, Poke };

// One row of the table ToolTable runs: arrange edits the store before the run, and change edits a
// copy of it into what the files must hold afterwards.
struct ToolCase {
  const char* zName;
  Tool tool;
  std::vector<std::string> asWords;
  std::function<void(StoreImage&)> arrange;  // on a full, all-zero store
  std::string sOut;                          // expected output ({dir}: the store directory)
  int nStatus;                               // expected exit status
  std::function<void(StoreImage&)> change;   // the expected change; null: no byte changes
};

// Cuts the entries file to record * 4 + nExtra bytes; with nExtra below 4 the ID's value is not
// wholly inside, e.g. SLNG with 2 ends the file at 112242, two bytes short of 112244.
void truncateEntriesBefore(StoreImage& s, const std::string& sFcid, std::size_t nExtra) {
  s.entries->resize(static_cast<std::size_t>(recordOf(sFcid)) * 4 + nExtra);
}

std::vector<ToolCase> toolCases() {
  const auto none = [](StoreImage&) {};
  std::vector<ToolCase> a;

  // ---- nvpeek: formats
  a.push_back({"PeekSignedByDefault",
               Tool::Peek,
               {"SLNG"},
               [](StoreImage& s) { s.put("SLNG", 3); },
               "SLNG          3\n",
               0,
               nullptr});
  // A value whose status bit is clear is marked '(unpopulated)', here the all-zero store's 0.
  a.push_back(
      {"PeekNeverWrittenMarked", Tool::Peek, {"SLNG"}, none, "SLNG          0 (unpopulated)\n", 0, nullptr});
  a.push_back({"PeekHexAndDecimalInFixedOrder",
               Tool::Peek,
               {"-hd", "SLNG"},
               [](StoreImage& s) { s.put("SLNG", 26); },
               "SLNG         26       1a\n",
               0,
               nullptr});
  // -a prints signed, unsigned, hex and float; the bits 0x3F800000 are the IEEE single 1.0,
  // printed with six decimals.
  a.push_back({"PeekAllFormatsFloatFromBits",
               Tool::Peek,
               {"-a", "SLNG"},
               [](StoreImage& s) { s.put("SLNG", 0x3F800000); },
               "SLNG 1065353216 1065353216 3f800000 1.000000\n",
               0,
               nullptr});
  // Format letters from every word combine, and signed comes before unsigned whatever their order:
  // 0xFFFFFFFF shows as -1 and 4294967295.
  a.push_back({"PeekFormatsAcrossWordsSignedFirst",
               Tool::Peek,
               {"-u", "SLNG", "-d"},
               [](StoreImage& s) { s.put("SLNG", 0xFFFFFFFF); },
               "SLNG         -1 4294967295\n",
               0,
               nullptr});
  // Float reads the stored bits as a float rather than converting the integer: 0xC0490FDB is shown
  // as -3.141593.
  a.push_back({"PeekFloatAlone",
               Tool::Peek,
               {"-f", "SLNG"},
               [](StoreImage& s) { s.put("SLNG", 0xC0490FDB); },
               "SLNG -3.141593\n",
               0,
               nullptr});
  // Letters that are not options, capitals included, are passed over, so only the default signed
  // format is used.
  a.push_back({"PeekUnknownLettersIgnored",
               Tool::Peek,
               {"-xDAH", "SLNG"},
               [](StoreImage& s) { s.put("SLNG", 7); },
               "SLNG          7\n",
               0,
               nullptr});

  // ---- nvpeek: names, wildcards, -n -q -s
  {
    std::string sNames;
    for (const std::string& s : s00Ids()) {
      sNames += s + "\n";
    }
    // -n alone names all 36 matches, written or not, and shows no values.
    a.push_back({"PeekNamesOnlyIncludeNeverWritten",
                 Tool::Peek,
                 {"-n", "S00."},
                 [](StoreImage& s) { s.put("S003", 9); },
                 sNames,
                 0,
                 nullptr});
  }
  // Populated follows the status bit, not the value: S00Z holds 0 and is still listed.
  a.push_back({"PeekNamesOnlyOfWrittenEntries",
               Tool::Peek,
               {"-ns", "S00."},
               [](StoreImage& s) {
                 s.put("S003", 9);
                 s.put("S00Z", 0);
               },
               "S003\nS00Z\n",
               0,
               nullptr});
  // Name suppressed and name only together leave an empty line.
  a.push_back({"PeekNeitherNameNorValue", Tool::Peek, {"-qn", "SLNG"}, none, "\n", 0, nullptr});
  // Without the name only the eleven-character value field is left.
  a.push_back({"PeekValueWithoutName",
               Tool::Peek,
               {"-q", "SLNG"},
               [](StoreImage& s) { s.put("SLNG", 5); },
               "          5\n",
               0,
               nullptr});
  // -s drops SLNG, whose bit is clear, and keeps S001.
  a.push_back({"PeekSkipsNeverWritten",
               Tool::Peek,
               {"-s", "SLNG", "S001"},
               [](StoreImage& s) { s.put("S001", 4); },
               "S001          4\n",
               0,
               nullptr});
  // Expansion puts the first character outermost with digits before letters, so F, N and S IDs
  // come out in that order and the 'S' records last, by record number.
  a.push_back({"PeekWholeStoreInExpansionOrder",
               Tool::Peek,
               {"-s", "...."},
               [](StoreImage& s) {
                 s.put("SZZZ", 2);
                 s.put("S001", 1);
                 s.put("NVER", 0xFFFFFFF8);
                 s.put("FFST", 3);
               },
               "FFST          3\nNVER         -8\nS001          1\nSZZZ          2\n",
               0,
               nullptr});
  // Wildcards may sit anywhere: '.Z.1' matches SZ01 and SZZ1 but not SZZ2.
  a.push_back({"PeekMiddleWildcards",
               Tool::Peek,
               {"-s", ".Z.1"},
               [](StoreImage& s) {
                 s.put("SZ01", 1);
                 s.put("SZZ1", 2);
                 s.put("SZZ2", 3);
               },
               "SZ01          1\nSZZ1          2\n",
               0,
               nullptr});
  // IDs are raised to capitals before lookup, for 'S' records and special IDs alike.
  a.push_back({"PeekLowerCaseRaised",
               Tool::Peek,
               {"slng", "nver"},
               [](StoreImage& s) {
                 s.put("SLNG", 3);
                 s.put("NVER", 0xFFFFFFF8);
               },
               "SLNG          3\nNVER         -8\n",
               0,
               nullptr});
  // An ID that has no record prints nothing and still exits 0.
  a.push_back({"PeekIdWithoutRecordSilent", Tool::Peek, {"TBTR", "CCST"}, none, "", 0, nullptr});
  a.push_back({"PeekIdWithoutRecordVerbose",
               Tool::Peek,
               {"-v", "TBTR"},
               none,
               "verbose mode is now ON\nrequesting FCID #1 TBTR\n" + kOpened +
                   "handling argument FCID TBTR\ninvalid FCID entered TBTR\n",
               0,
               nullptr});
  // Verbose starts at the letter 'v', so the 'h' before it is not reported while the later 'd' and
  // 'u' are; the value shows in all three formats, signed and unsigned first.
  a.push_back({"PeekVerboseFromTheLetterOn",
               Tool::Peek,
               {"-hv", "-du", "SLNG"},
               [](StoreImage& s) { s.put("SLNG", 26); },
               "verbose mode is now ON\nformat request DECIMAL\nformat request UNSIGNED\n"
               "requesting FCID #1 SLNG\n" +
                   kOpened + "handling argument FCID SLNG\nSLNG         26         26       1a\n",
               0,
               nullptr});
  // Each option after 'v' prints its line; name only and name suppressed together leave an empty
  // line.
  a.push_back({"PeekVerboseOptionLines",
               Tool::Peek,
               {"-vaensq", "SLNG"},
               [](StoreImage& s) { s.put("SLNG", 1); },
               "verbose mode is now ON\nformat request ALL\nrequesting no File Not Found error\n"
               "requesting name only\nrequesting skip empty items\nrequesting FCID name suppressed\n"
               "requesting FCID #1 SLNG\n" +
                   kOpened + "handling argument FCID SLNG\n\n",
               0,
               nullptr});
  // 1024 IDs are accepted and each is shown in turn.
  a.push_back({"Peek1024IdsShown", Tool::Peek, std::vector<std::string>(1024, "S000"),
               [](StoreImage& s) { s.put("S000", 1); }, repeat("S000          1\n", 1024), 0, nullptr});

  // ---- nvpeek: store file edges
  a.push_back({"PeekRecordBeyondEndSkipped",
               Tool::Peek,
               {"SLNG", "S001"},
               [](StoreImage& s) {
                 s.put("SLNG", 5);
                 s.put("S001", 1);
                 // Both values are put before the cut, so SLNG's bytes exist but only two remain
                 // in the file; it is skipped without a message and the next ID still shows.
                 truncateEntriesBefore(s, "SLNG", 2);
               },
               "S001          1\n",
               0,
               nullptr});
  a.push_back({"PeekRecordBeyondEndVerbose",
               Tool::Peek,
               {"-v", "SLNG"},
               [](StoreImage& s) {
                 s.put("SLNG", 5);
                 // With -v the cut record is reported as a read error, and the exit status stays
                 // 0.
                 truncateEntriesBefore(s, "SLNG", 0);
               },
               "verbose mode is now ON\nrequesting FCID #1 SLNG\n" + kOpened +
                   "handling argument FCID SLNG\nread error on FCID SLNG\n",
               0,
               nullptr});
  a.push_back({"PeekShortStatusFile",
               Tool::Peek,
               {"S001", "SLNG"},
               [](StoreImage& s) {
                 s.put("S001", 4);
                 s.put("SLNG", 5);
                 // 876 words keep S001's bit in word 0 but end just before SLNG's byte 3507, so
                 // SLNG reads as unpopulated while its value 5 is still shown.
                 s.status->resize(876 * 4);
               },
               "S001          4\nSLNG          5 (unpopulated)\n",
               0,
               nullptr});
  a.push_back({"PeekMissingFilesAllowed",
               Tool::Peek,
               {"-e", "SLNG", "NVER"},
               [](StoreImage& s) {
                 // -e lets both missing files read as zero and unpopulated.
                 s.entries.reset();
                 s.status.reset();
               },
               "SLNG          0 (unpopulated)\nNVER          0 (unpopulated)\n",
               0,
               nullptr});
  // -e counts after the ID too; the status file keeps SLNG's bit, so the zero value has no
  // '(unpopulated)' mark.
  a.push_back({"PeekMissingEntriesAllowed",
               Tool::Peek,
               {"SLNG", "-e"},
               [](StoreImage& s) {
                 s.put("SLNG", 5);
                 s.entries.reset();
               },
               "SLNG          0\n",
               0,
               nullptr});
  // A missing status file makes the ID unpopulated while its value still comes from the entries
  // file.
  a.push_back({"PeekMissingStatusAllowed",
               Tool::Peek,
               {"-e", "SLNG"},
               [](StoreImage& s) {
                 s.put("SLNG", 5);
                 s.status.reset();
               },
               "SLNG          5 (unpopulated)\n",
               0,
               nullptr});

  // ---- nvpeek: fatal errors
  a.push_back({"PeekUsage", Tool::Peek, {"SLNG", "-a?"}, none, kPeekUsage + kHelp, 255, nullptr});
  // Options with no ID are a fatal error.
  a.push_back({"PeekNothingToDisplay", Tool::Peek, {"-h"}, none, fatal("nothing to display"), 255, nullptr});
  a.push_back({"PeekWordNotFourCharacters",
               Tool::Peek,
               {"SLNGX"},
               none,
               fatal("invalid option SLNGX (FCIDs must be four characters)"),
               255,
               nullptr});
  // The word is raised letter by letter up to the bad character; the rest keeps its case in the
  // message.
  a.push_back({"PeekInvalidCharacterAsRaisedSoFar",
               Tool::Peek,
               {"sl_g"},
               none,
               fatal("invalid option SL_g (invalid character _)"),
               255,
               nullptr});
  {
    // One over the limit: the 1025th word is refused and nothing is printed for the first 1024.
    std::vector<std::string> asWords(1025, "S000");
    a.push_back({"Peek1025thIdRefused", Tool::Peek, asWords, none,
                 fatal("invalid option S000 (max FCIDs specified)"), 255, nullptr});
  }
  // Without -e a missing entries file is fatal, and it is reported before the status file.
  a.push_back({"PeekMissingFilesFatal",
               Tool::Peek,
               {"SLNG"},
               [](StoreImage& s) {
                 s.entries.reset();
                 s.status.reset();
               },
               fatal("could not open file nvr_entries.dat"),
               255,
               nullptr});
  a.push_back({"PeekMissingStatusFatal",
               Tool::Peek,
               {"SLNG"},
               [](StoreImage& s) { s.status.reset(); },
               fatal("could not open file nvr_statbit.dat"),
               255,
               nullptr});

  // ---- nvpoke: values
  a.push_back({"PokeHexValue",
               Tool::Poke,
               {"SLNG", "0x1A"},
               [](StoreImage& s) {
                 // Neighbour records set beforehand must keep their bytes: only SLNG's four bytes
                 // and its bit may change.
                 s.put("SLNF", 1);
                 s.put("SLNH", 2);
                 s.put("S001", 3);
               },
               "setting FCID SLNG value 26\n",
               0,
               [](StoreImage& s) { s.put("SLNG", 26); }});
  // Lower-case hex digits and ID are accepted; 0xABCDEF12 is stored as is and reported signed,
  // 2882400018 - 4294967296 = -1412567278.
  a.push_back({"PokeLowerCaseHexAndId",
               Tool::Poke,
               {"slng", "0xabcdef12"},
               none,
               "setting FCID SLNG value -1412567278\n",
               0,
               [](StoreImage& s) { s.put("SLNG", 0xABCDEF12); }});
  // Nine hex digits keep the last eight: 0x23456789, which is 591751049.
  a.push_back({"PokeHexKeepsLastEightDigits",
               Tool::Poke,
               {"SLNG", "0x123456789"},
               none,
               "setting FCID SLNG value 591751049\n",
               0,
               [](StoreImage& s) { s.put("SLNG", 0x23456789); }});
  // '0x' with no digits writes 0 and sets the bit of the formerly unpopulated record.
  a.push_back({"PokeHexPrefixAloneIsZero",
               Tool::Poke,
               {"SLNG", "0x"},
               [](StoreImage& s) { s.put("SLNG", 9, false); },
               "setting FCID SLNG value 0\n",
               0,
               [](StoreImage& s) { s.put("SLNG", 0); }});
  // Decimal values past the 32-bit signed range are clamped: 2147483648 becomes 2147483647.
  a.push_back({"PokeDecimalAboveRangeClamped",
               Tool::Poke,
               {"SLNG", "2147483648"},
               none,
               "setting FCID SLNG value 2147483647\n",
               0,
               [](StoreImage& s) { s.put("SLNG", 0x7FFFFFFF); }});
  a.push_back({"PokeDecimalFarAboveRangeClamped",
               Tool::Poke,
               {"SLNG", "99999999999999999999999"},
               none,
               "setting FCID SLNG value 2147483647\n",
               0,
               [](StoreImage& s) { s.put("SLNG", 0x7FFFFFFF); }});
  // A leading blank is skipped, and values below the range clamp to -2147483648, stored as
  // 0x80000000.
  a.push_back({"PokeDecimalBelowRangeClamped",
               Tool::Poke,
               {"SLNG", " -2147483649"},
               none,
               "setting FCID SLNG value -2147483648\n",
               0,
               [](StoreImage& s) { s.put("SLNG", 0x80000000); }});
  a.push_back({"PokeDecimalBlankAndSign",
               Tool::Poke,
               {"SLNG", " +42"},
               none,
               "setting FCID SLNG value 42\n",
               0,
               [](StoreImage& s) { s.put("SLNG", 42); }});
  // Decimal reading stops at the first non-digit, keeping 12.
  a.push_back({"PokeDecimalStopsAtNonDigit",
               Tool::Poke,
               {"SLNG", "12abc"},
               none,
               "setting FCID SLNG value 12\n",
               0,
               [](StoreImage& s) { s.put("SLNG", 12); }});
  // A word without digits writes 0 over the previous 5.
  a.push_back({"PokeDecimalWithoutDigitsIsZero",
               Tool::Poke,
               {"SLNG", "abc"},
               [](StoreImage& s) { s.put("SLNG", 5); },
               "setting FCID SLNG value 0\n",
               0,
               [](StoreImage& s) { s.put("SLNG", 0); }});
  // Only a lower-case 'x' starts hex; '0X1A' is read as decimal and stops after the 0.
  a.push_back({"PokeUpperCasePrefixReadsAsDecimal",
               Tool::Poke,
               {"SLNG", "0X1A"},
               none,
               "setting FCID SLNG value 0\n",
               0,
               [](StoreImage& s) { s.put("SLNG", 0); }});
  // Special IDs are written like 'S' records; 0xFFFFFFF8 is reported as -8.
  a.push_back({"PokeSpecialRecord",
               Tool::Poke,
               {"NVER", "0xFFFFFFF8"},
               none,
               "setting FCID NVER value -8\n",
               0,
               [](StoreImage& s) { s.put("NVER", 0xFFFFFFF8); }});

  // ---- nvpoke: -c, -s, wildcards, -v
  a.push_back({"PokeClearIgnoresValueWord",
               Tool::Poke,
               {"-c", "SLNG", "5"},
               [](StoreImage& s) {
                 // -c zeroes the value and clears the bit whatever value word follows, and leaves
                 // the neighbour SLNF as it was.
                 s.put("SLNG", 9);
                 s.put("SLNF", 1);
               },
               "clearing FCID SLNG\n",
               0,
               [](StoreImage& s) { s.put("SLNG", 0, false); }});
  // -c may follow the ID and then needs no value word.
  a.push_back({"PokeClearNeedsNoValue",
               Tool::Poke,
               {"SLNG", "-c"},
               [](StoreImage& s) { s.put("SLNG", 9); },
               "clearing FCID SLNG\n",
               0,
               [](StoreImage& s) { s.put("SLNG", 0, false); }});
  // -s leaves a record with a clear bit alone, its value 7 included, and prints nothing.
  a.push_back({"PokeOnlyPopulatedLeavesNeverWritten",
               Tool::Poke,
               {"-s", "SLNG", "5"},
               [](StoreImage& s) { s.put("SLNG", 7, false); },
               "",
               0,
               nullptr});
  // The message names the pattern, once, and only S004, the one written record, changes.
  a.push_back({"PokeOnlyPopulatedWritesWritten",
               Tool::Poke,
               {"-s", "S00.", "5"},
               [](StoreImage& s) { s.put("S004", 7); },
               "setting FCID S00. value 5\n",
               0,
               [](StoreImage& s) { s.put("S004", 5); }});
  // Each of the 36 matches prints its own line, each naming the pattern rather than the ID.
  a.push_back({"PokeWildcardWritesEveryEntry",
               Tool::Poke,
               {"s00.", "7"},
               none,
               repeat("setting FCID S00. value 7\n", 36),
               0,
               [](StoreImage& s) {
                 for (const std::string& sId : s00Ids()) {
                   s.put(sId, 7);
                 }
               }});
  // No record: nothing printed, nothing written, status 0.
  a.push_back({"PokeIdWithoutRecordSilent", Tool::Poke, {"TBTR", "1"}, none, "", 0, nullptr});
  // 'x' is ignored without a line, while -c and -s are reported in the order given.
  a.push_back({"PokeVerbose",
               Tool::Poke,
               {"-vcsx", "TBTR", "1"},
               none,
               "verbose mode is now ON\nrequesting clear\nrequesting skip empty items\n"
               "requesting FCID TBTR\n" +
                   kOpened + "handling argument FCID TBTR\ninvalid FCID entered TBTR\n",
               0,
               nullptr});
  a.push_back({"PokeVerboseSetting",
               Tool::Poke,
               {"-v", "SLNG", "3"},
               none,
               "verbose mode is now ON\nrequesting FCID SLNG\n" + kOpened +
                   "handling argument FCID SLNG\nsetting FCID SLNG value 3\n",
               0,
               [](StoreImage& s) { s.put("SLNG", 3); }});

  // ---- nvpoke: store file edges; the entries file never grows
  a.push_back({"PokeRecordBeyondEndNotWritten",
               Tool::Poke,
               {"SLNG", "5"},
               [](StoreImage& s) { truncateEntriesBefore(s, "SLNG", 3); },
               "",
               0,
               nullptr});
  // A record cut short is not written and the entries file is not extended; with -v it is reported
  // as a read error, as nvpeek does.
  a.push_back({"PokeRecordBeyondEndVerbose",
               Tool::Poke,
               {"-v", "SLNG", "5"},
               [](StoreImage& s) { truncateEntriesBefore(s, "SLNG", 0); },
               "verbose mode is now ON\nrequesting FCID SLNG\n" + kOpened +
                   "handling argument FCID SLNG\nread error on FCID SLNG\n",
               0,
               nullptr});
  // A wildcard writes the matches inside the file, S000 and S001 here, and passes over the rest
  // silently.
  a.push_back({"PokeWildcardStopsAtEndOfEntries",
               Tool::Poke,
               {"S00.", "1"},
               [](StoreImage& s) { truncateEntriesBefore(s, "S002", 0); },
               repeat("setting FCID S00. value 1\n", 2),
               0,
               [](StoreImage& s) {
                 s.put("S000", 1);
                 s.put("S001", 1);
               }});
  // An empty status file is written back at its full 5836 bytes, all zero but for SLNG's bit.
  a.push_back({"PokeShortStatusFileRewrittenWhole",
               Tool::Poke,
               {"SLNG", "1"},
               [](StoreImage& s) { s.status->clear(); },
               "setting FCID SLNG value 1\n",
               0,
               [](StoreImage& s) {
                 s.status->assign(kStatusFileBytes, 0);
                 s.put("SLNG", 1);
               }});

  // ---- nvpoke: fatal errors change nothing
  a.push_back({"PokeUsage", Tool::Poke, {"-?", "SLNG", "1"}, none, kPokeUsage + kHelp, 255, nullptr});
  // A word starting with '-' is read as options, so '-5' leaves the value missing.
  a.push_back({"PokeNegativeValueIsOptions",
               Tool::Poke,
               {"SLNG", "-5"},
               none,
               fatal("missing arguments"),
               255,
               nullptr});
  a.push_back({"PokeNoWords", Tool::Poke, {}, none, fatal("missing arguments"), 255, nullptr});
  // -c still needs an ID.
  a.push_back({"PokeClearWithoutId", Tool::Poke, {"-c"}, none, fatal("missing arguments"), 255, nullptr});
  // The message carries its own newline, so an empty line comes before the help line; the bad
  // digit is shown raised.
  a.push_back(
      {"PokeBadHexDigit", Tool::Poke, {"SLNG", "0xG1"}, none, fatal("invalid character G\n"), 255, nullptr});
  // The value word is checked even when -c leaves it unused, and 'g' is reported as G.
  a.push_back({"PokeBadHexDigitEvenWithClear",
               Tool::Poke,
               {"-c", "SLNG", "0x1g"},
               none,
               fatal("invalid character G\n"),
               255,
               nullptr});
  // Only one ID word and one value word are taken.
  a.push_back({"PokeThirdWordRefused",
               Tool::Poke,
               {"SLNG", "1", "2"},
               none,
               fatal("invalid option 2 (arguments already specified)"),
               255,
               nullptr});
  a.push_back({"PokeWordNotFourCharacters",
               Tool::Poke,
               {"SLN", "1"},
               none,
               fatal("invalid option SLN (FCIDs must be four characters)"),
               255,
               nullptr});
  // Unlike nvpeek's message, the whole word is shown raised; '.' passes here as a wildcard
  // character.
  a.push_back({"PokeInvalidIdCharacter",
               Tool::Poke,
               {"s.l!", "1"},
               none,
               fatal("invalid option S.L! (invalid character !)"),
               255,
               nullptr});
  // Both tools need the entries file, and report it first.
  a.push_back({"PokeMissingFilesFatal",
               Tool::Poke,
               {"SLNG", "1"},
               [](StoreImage& s) {
                 s.entries.reset();
                 s.status.reset();
               },
               fatal("could not open file nvr_entries.dat"),
               255,
               nullptr});
  // -e does not cover a missing status file in nvpoke.
  a.push_back({"PokeMissingStatusFatalEvenWithE",
               Tool::Poke,
               {"-e", "SLNG", "1"},
               [](StoreImage& s) { s.status.reset(); },
               fatal("could not open file nvr_statbit.dat"),
               255,
               nullptr});
  return a;
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ToolCase& c, std::ostream* pOut) { *pOut << c.zName; }

// Runs each row of toolCases() as its own test.
class ToolTable : public testing::TestWithParam<ToolCase> {};

std::string replaceAll(std::string s, const std::string& sFrom, const std::string& sTo) {
  // The search resumes after the inserted text, so a replacement containing sFrom is not replaced
  // again.
  for (std::size_t n = s.find(sFrom); n != std::string::npos; n = s.find(sFrom, n + sTo.size())) {
    s.replace(n, sFrom.size(), sTo);
  }
  return s;
}

// Each case starts from a full, all-zero store edited by arrange, so any byte a tool writes
// outside the expected change shows in the comparison.
TEST_P(ToolTable, OutputStatusAndFileBytes) {
  const ToolCase& c = GetParam();
  ScratchDir scratch;
  const std::filesystem::path store = scratch.path() / "store";
  StoreImage before = StoreImage::full();
  c.arrange(before);
  before.writeTo(store);

  RunOptions options;
  // The working directory holds no store files: only the store subdirectory named by VARNOTH_CWD
  // has them.
  options.cwd = scratch.path();
  options.env["VARNOTH_CWD"] = store.string();
  const RunResult r = runProgram(
      c.tool == Tool::Peek ? SUPPORT_zProgram("nvpeek") : SUPPORT_zProgram("nvpoke"), c.asWords, options);

  EXPECT_EQ(r.sOut, replaceAll(c.sOut, "{dir}", store.string()));
  EXPECT_EQ(r.nStatus, c.nStatus);
  // The expected files are those written before the run, with change applied; a null change means
  // no byte may differ.
  StoreImage expected = before;
  if (c.change) {
    c.change(expected);
  }
  const StoreImage after = StoreImage::readFrom(store);
  ASSERT_EQ(after.entries.has_value(), expected.entries.has_value());
  ASSERT_EQ(after.status.has_value(), expected.status.has_value());
  if (expected.entries) {
    // Sizes are compared first, so a grown or shrunk file is reported as such rather than as
    // differing bytes.
    ASSERT_EQ(after.entries->size(), expected.entries->size()) << "the entries file changed size";
    EXPECT_TRUE(*after.entries == *expected.entries) << "entries file bytes differ";
  }
  if (expected.status) {
    ASSERT_EQ(after.status->size(), expected.status->size());
    EXPECT_TRUE(*after.status == *expected.status) << "status file bytes differ";
  }
}

// Test names end in the case's zName, which must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(EdgeCases, ToolTable, testing::ValuesIn(toolCases()),
                         [](const testing::TestParamInfo<ToolCase>& info) { return info.param.zName; });

// The layout's own figures: "SLNG" is record 28,060, its value at byte
// 112,240 and its bit 28 of status word 876; the special IDs follow the 'S'
// records. The store is laid out from those figures alone, not from any
// record computation, and both tools must meet it there.
TEST(StoreLayout, PinnedFiguresOfSlng) {
  EXPECT_EQ(recordOf("SLNG"), 28060);
  EXPECT_EQ(recordOf("S000"), 0);
  EXPECT_EQ(recordOf("SZZZ"), 46655);
  EXPECT_EQ(recordOf("NVER"), 46656);
  EXPECT_EQ(recordOf("CREV"), 46657);
  EXPECT_EQ(recordOf("FFST"), 46658);
  // 1459 words hold 46659 bits, one per record up to FFST.
  EXPECT_EQ(kStatusFileBytes, 1459U * 4);

  ScratchDir scratch;
  // The bytes below are set by hand at the layout's figures, not through put.
  StoreImage image = StoreImage::full();
  (*image.entries)[112240] = 77;        // little-endian 77
  (*image.status)[876 * 4 + 3] = 0x10;  // bit 28 of word 876
  (*image.entries)[4 * 46657] = 0x2A;   // "CREV" = 42, written
  (*image.status)[1458 * 4] = 0x02;
  // Word 1458 holds records 46656 to 46687 from its byte 0 up, so 0x02 in that byte is CREV's bit
  // and 0x04 would be FFST's.
  image.writeTo(scratch.path());
  RunOptions options;
  options.env["VARNOTH_CWD"] = scratch.path().string();

  // SLNF and SLNH, the records either side of SLNG, must read as unpopulated zeros.
  RunResult r = runProgram(SUPPORT_zProgram("nvpeek"), {"SLNF", "SLNG", "SLNH", "CREV"}, options);
  EXPECT_EQ(
      r.sOut,
      "SLNF          0 (unpopulated)\nSLNG         77\nSLNH          0 (unpopulated)\nCREV         42\n");

  // Clearing SLNG must zero byte 112240 and clear bit 28 of word 876 again.
  r = runProgram(SUPPORT_zProgram("nvpoke"), {"-c", "SLNG"}, options);
  EXPECT_EQ(r.sOut, "clearing FCID SLNG\n");
  // 0x0102 = 258 lands low byte first at 4 * 46658 as 0x02, 0x01.
  r = runProgram(SUPPORT_zProgram("nvpoke"), {"FFST", "0x0102"}, options);
  EXPECT_EQ(r.sOut, "setting FCID FFST value 258\n");
  const StoreImage after = StoreImage::readFrom(scratch.path());
  EXPECT_EQ((*after.entries)[112240], 0);
  EXPECT_EQ((*after.status)[876 * 4 + 3], 0);
  EXPECT_EQ((*after.entries)[4 * 46658], 0x02);
  EXPECT_EQ((*after.entries)[4 * 46658 + 1], 0x01);
  // 0x06 is CREV's bit kept plus FFST's bit 2 newly set in the same byte.
  EXPECT_EQ((*after.status)[1458 * 4], 0x06);
}

// The store files are searched in "$VARNOTH_CWD", then in the working
// directory, then in the unit's /usr/varnoth (below the scratch root); each
// file on its own.
TEST(StoreSearch, FirstPlaceThatHasTheFileWins) {
  // Which of the three places hold a store, and which one must be read and written.
  struct SearchCase {
    const char* zName;
    bool bVarnothSet;
    std::vector<int> anPlacesWithStore;  // 0 VARNOTH_CWD, 1 working dir, 2 root's /usr/varnoth
    int nExpectedPlace;                  // the place whose value is shown and written, -1 none
  };
  // In VariableNamesEmptyDir the variable points at a directory without the files, so the search
  // goes on to the working directory.
  const std::vector<SearchCase> cases = {
      {"AllThree", true, {0, 1, 2}, 0},
      {"VariableUnset", false, {0, 1, 2}, 1},
      {"VariableNamesEmptyDir", true, {1, 2}, 1},
      {"OnlyUnitDir", true, {2}, 2},
      {"UnitDirWithVariableUnset", false, {2}, 2},
      {"Nowhere", true, {}, -1},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.zName);
    ScratchDir scratch;
    const std::vector<std::filesystem::path> places = {scratch.path() / "cwdvar", scratch.path() / "work",
                                                       scratch.path() / "root/usr/varnoth"};
    for (const auto& p : places) {
      std::filesystem::create_directories(p);
    }
    for (int nPlace : c.anPlacesWithStore) {
      StoreImage image = StoreImage::full();
      // Each place stores 100 plus its index in SLNG, so the shown value tells which place was
      // read.
      image.put("SLNG", static_cast<std::uint32_t>(100 + nPlace));
      image.writeTo(places[static_cast<std::size_t>(nPlace)]);
    }
    RunOptions options;
    options.cwd = places[1];
    options.env["SONARHEAD_ROOT"] = (scratch.path() / "root").string();
    if (c.bVarnothSet) {
      options.env["VARNOTH_CWD"] = places[0].string();
    }
    const RunResult peek = runProgram(SUPPORT_zProgram("nvpeek"), {"SLNG"}, options);
    const RunResult poke = runProgram(SUPPORT_zProgram("nvpoke"), {"SLNG", "7"}, options);
    if (c.nExpectedPlace < 0) {
      EXPECT_EQ(peek.sOut, fatal("could not open file nvr_entries.dat"));
      EXPECT_EQ(poke.nStatus, 255);
      continue;
    }
    // Three-digit values still fill the eleven-character field: eight blanks follow SLNG.
    EXPECT_EQ(peek.sOut, "SLNG        " + std::to_string(100 + c.nExpectedPlace) + "\n");
    EXPECT_EQ(poke.sOut, "setting FCID SLNG value 7\n");
    // Only the place that was read is written; every other store keeps its 100 + index.
    for (int nPlace : c.anPlacesWithStore) {
      const StoreImage after = StoreImage::readFrom(places[static_cast<std::size_t>(nPlace)]);
      const std::uint32_t u32Expected =
          nPlace == c.nExpectedPlace ? 7U : static_cast<std::uint32_t>(100 + nPlace);
      EXPECT_EQ(after.value(recordOf("SLNG")), u32Expected) << "place " << nPlace;
    }
  }
}

// A shell may start the tools with standard input closed: the store file
// then opens as descriptor 0, which is a file like any other.
TEST(StoreSearch, StoreOpensAsDescriptorZero) {
  ScratchDir scratch;
  StoreImage image = StoreImage::full();
  image.put("SLNG", 12);
  image.writeTo(scratch.path());
  RunOptions options;
  options.env["VARNOTH_CWD"] = scratch.path().string();
  options.bCloseStdin = true;
  // The working directory is moved away from the scratch directory, so the store is found through
  // VARNOTH_CWD.
  options.cwd = "/";

  EXPECT_EQ(runProgram(SUPPORT_zProgram("nvpeek"), {"SLNG"}, options).sOut, "SLNG         12\n");
  const RunResult poke = runProgram(SUPPORT_zProgram("nvpoke"), {"SLNG", "13"}, options);
  EXPECT_EQ(poke.sOut, "setting FCID SLNG value 13\n");
  EXPECT_EQ(poke.nStatus, 0);
  // The value read back from the file shows the write reached the store rather than standard
  // input.
  EXPECT_EQ(StoreImage::readFrom(scratch.path()).value(recordOf("SLNG")), 13U);
}

// A write that the medium refuses is reported and the run goes on; a value
// already written stays. /dev/full stands for the refusing file: it reads as
// zeros and refuses every write.
TEST(StoreWriteErrors, RefusedWritesReported) {
  // The store file is made a symlink to /dev/full, which must be readable and writable here.
  if (access("/dev/full", R_OK | W_OK) != 0) {
    GTEST_SKIP() << "/dev/full is not available";
  }
  // One write error line per record SLN0 to SLNZ, in expansion order.
  std::string sEntryErrors;
  for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
    sEntryErrors += std::string("write error on FCID SLN") + c + "\n";
  }
  struct WriteErrorCase {
    const char* zName;
    const char* zRefusingFile;  // the file that is /dev/full
    std::vector<std::string> asWords;
    std::string sOut;
    std::function<void(const StoreImage&)> checkOther;  // on the other, regular file
    std::function<void(StoreImage&)> arrange = {};      // on a full, all-zero store
  };
  // Sets all 36 SLN records to 4 with their bits set, so the clear case starts from written
  // records.
  const auto writtenSln = [](StoreImage& s) {
    for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) s.put(std::string("SLN") + c, 4);
  };
  const std::vector<WriteErrorCase> cases = {
      {"StatusRefused",
       "nvr_statbit.dat",
       {"S00.", "5"},
       repeat("write error on statbits\n", 36),
       [](const StoreImage& after) { EXPECT_EQ(after.value(recordOf("S00Z")), 5U) << "the value stays"; }},
      {"EntriesRefused",
       "nvr_entries.dat",
       {"SLN.", "5"},
       sEntryErrors,
       [](const StoreImage& after) {
         // Every value write is refused, so not one status bit may have been set.
         EXPECT_TRUE(*after.status == std::vector<std::uint8_t>(kStatusFileBytes, 0)) << "no bit may be set";
       }},
      // A clear takes a written record's bit off first; when the value
      // cannot be overwritten, the record is left written as it was.
      {"EntriesRefusedInAClearOfWrittenRecords",
       "nvr_entries.dat",
       {"-c", "SLN."},
       sEntryErrors,
       [writtenSln](const StoreImage& after) {
         StoreImage expected = StoreImage::full();
         writtenSln(expected);
         EXPECT_TRUE(*after.status == *expected.status) << "every bit stays set";
       },
       writtenSln},
  };
  for (const WriteErrorCase& c : cases) {
    SCOPED_TRACE(c.zName);
    ScratchDir scratch;
    StoreImage image = StoreImage::full();
    if (c.arrange) {
      c.arrange(image);
    }
    image.writeTo(scratch.path());
    // The regular file is replaced by the symlink only after the whole store has been written.
    std::filesystem::remove(scratch.path() / c.zRefusingFile);
    std::filesystem::create_symlink("/dev/full", scratch.path() / c.zRefusingFile);
    RunOptions options;
    options.env["VARNOTH_CWD"] = scratch.path().string();

    const RunResult r = runProgram(SUPPORT_zProgram("nvpoke"), c.asWords, options);
    EXPECT_EQ(r.sOut, c.sOut);
    // Refused writes are reported on standard output, but the exit status stays 0.
    EXPECT_EQ(r.nStatus, 0);
    // Only the regular file is read back: /dev/full never ends.
    const bool bStatusRefused = std::string(c.zRefusingFile) == "nvr_statbit.dat";
    // after holds only the regular file; the refused file's optional stays empty.
    StoreImage after;
    (bStatusRefused ? after.entries : after.status) =
        readFromFile(scratch.path() / (bStatusRefused ? "nvr_entries.dat" : "nvr_statbit.dat"));
    c.checkOther(after);
  }
}

}  // namespace

}  // namespace test_nvtools
