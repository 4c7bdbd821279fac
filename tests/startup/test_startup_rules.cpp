// The start-up task's rules that need no running unit: the language it
// settles on, the owner's text as the splash splits it, the burn-in time,
// and the map-storage state the burn-in banner shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "startup/t_startup.h"
#include "nav/u_movinand.h"
#include "lang/language.h"
#include "support/scratch_root.h"

namespace test_startup_rules {

namespace {

// One call to T_STARTUP_u32SettleLanguage: whether a stored language exists, its value, the set (0
// for all languages, 1 for Asian mode, as the case names use them), the domestic flag, and the
// language expected back.
struct LanguageCase {
  const char* zWhat;
  bool bHave;
  U32 u32Language;
  U32 u32Set;
  bool bDomestic;
  U32 u32Expected;
};

TEST(StartupRules, LanguageSettledAtStart) {
  // A missing entry gives English, or wide English in Asian mode. Domestic keeps only Spanish and
  // English. All languages drop Japanese and 40. Asian mode keeps Korean and traditional Chinese
  // and turns Spanish or English into wide English.
  const LanguageCase cases[] = {
      {"missing, all languages", false, 0, 0, false, LANGUAGE_ENGLISH},
      {"missing, Asian mode", false, 0, 1, false, LANGUAGE_ENGLISH_UNICODE},
      {"missing, domestic", false, 0, 0, true, LANGUAGE_ENGLISH},
      {"domestic keeps Spanish", true, LANGUAGE_SPANISH, 0, true, LANGUAGE_SPANISH},
      {"domestic keeps English", true, LANGUAGE_ENGLISH, 0, true, LANGUAGE_ENGLISH},
      {"domestic drops 5", true, 5, 0, true, LANGUAGE_ENGLISH},
      {"domestic in Asian mode resets to wide English", true, 5, 1, true, LANGUAGE_ENGLISH_UNICODE},
      {"all languages keep German", true, 5, 0, false, 5},
      {"all languages keep the Asian-mode choice", true, LANGUAGE_ENGLISH_UNICODE, 0, false,
       LANGUAGE_ENGLISH_UNICODE},
      {"all languages drop Japanese", true, LANGUAGE_JAPANESE, 0, false, LANGUAGE_ENGLISH},
      {"all languages drop a number past the table", true, 40, 0, false, LANGUAGE_ENGLISH},
      {"Asian mode keeps Korean", true, LANGUAGE_KOREAN, 1, false, LANGUAGE_KOREAN},
      {"Asian mode keeps traditional Chinese", true, LANGUAGE_CHINESE_TRADITIONAL, 1, false,
       LANGUAGE_CHINESE_TRADITIONAL},
      {"Asian mode drops Spanish", true, LANGUAGE_SPANISH, 1, false, LANGUAGE_ENGLISH_UNICODE},
      {"Asian mode drops English", true, LANGUAGE_ENGLISH, 1, false, LANGUAGE_ENGLISH_UNICODE},
  };
  for (const LanguageCase& c : cases) {
    // The bool fields are turned into TRUE or FALSE for the function's BOOLEAN parameters.
    EXPECT_EQ(T_STARTUP_u32SettleLanguage(c.bHave ? TRUE : FALSE, c.u32Language, c.u32Set,
                                          c.bDomestic ? TRUE : FALSE),
              c.u32Expected)
        << c.zWhat;
  }
}

struct OwnerCase {
  const char* zWhat;
  std::vector<U8> text;
  std::vector<std::string> lines;
};

// Copies the characters without a terminator; the cases that need one append '\0' themselves.
std::vector<U8> Bytes(const std::string& s) { return std::vector<U8>(s.begin(), s.end()); }

TEST(StartupRules, OwnersTextSplitIntoAtMostFourEndedLines) {
  const std::string sLong(200, 'x');
  // Byte 10 is set to 3, the line separator, so the block splits into 10 'y' and a remainder cut
  // to its slot.
  std::vector<U8> full(T_STARTUP_OWNER_BYTES, 'y');  // no zero byte anywhere
  full[10] = 3;
  // Byte 3 separates lines. "\0032" is written with three octal digits so the '2' is not read as
  // part of the escape. "A\3\3B" gives "A", "", "B", and the 200 'x' line keeps
  // T_STARTUP_OWNER_LINE_BYTES - 1 characters.
  const OwnerCase cases[] = {
      {"empty", {0}, {}},
      {"one line", Bytes(std::string("J. Smith") + '\0'), {"J. Smith"}},
      {"two in a row make an empty line", Bytes(std::string("A\3\3B") + '\0'), {"A", "", "B"}},
      {"five lines show the first four",
       Bytes(std::string("1\0032\0033\0034\0035") + '\0'),
       {"1", "2", "3", "4"}},
      {"a long line is cut within its slot",
       Bytes(sLong + "\3" + "next" + '\0'),
       {std::string(T_STARTUP_OWNER_LINE_BYTES - 1, 'x'), "next"}},
      {"a block without a zero byte ends at its size",
       full,
       {std::string(10, 'y'), std::string(T_STARTUP_OWNER_LINE_BYTES - 1, 'y')}},
  };
  for (const OwnerCase& c : cases) {
    // The size passed includes any terminator, so the split is bounded by it when no zero byte
    // comes first.
    const T_STARTUP_OWNER_TEXT owner = T_STARTUP_ownerSplit(c.text.data(), c.text.size());
    ASSERT_EQ(owner.u32Lines, c.lines.size()) << c.zWhat;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(std::string(owner.aacLine[i]), c.lines[i]) << c.zWhat << ", line " << i;
      // Every shown line must keep a zero byte in its slot's last position, even when it was cut.
      EXPECT_EQ(owner.aacLine[i][T_STARTUP_OWNER_LINE_BYTES - 1], '\0') << c.zWhat;
    }
  }
}

TEST(StartupRules, BurnInTimeHeldAtItsLargestValue) {
  // Time is shown as hours, minutes and seconds between spaces: 3661 is 1 h 1 min 1 s. 359999 is
  // 99·3600 + 59·60 + 59; any larger count, up to 0xFFFFFFFF, stays at " 99:59:59 ".
  const std::pair<U32, const char*> cases[] = {
      {0, " 00:00:00 "},      {59, " 00:00:59 "},     {3661, " 01:01:01 "},
      {359999, " 99:59:59 "}, {360000, " 99:59:59 "}, {0xFFFFFFFFu, " 99:59:59 "},
  };
  for (const auto& [u32Seconds, zExpected] : cases) {
    // Ten characters plus the terminator fit in 16 bytes.
    char ac[16];
    T_STARTUP_vFormatBurnInTime(u32Seconds, ac, sizeof ac);
    EXPECT_STREQ(ac, zExpected) << u32Seconds;
  }
}

// One signature file's content with the state and banner text read from it.
struct SignatureCase {
  const char* zWhat;
  const char* zFile;  // null: no file
  MOVINAND_STATE eState;
  const char* zText;
};

TEST(StartupRules, MapStorageStateFromItsSignatureReadOnce) {
  // Only the file's start is compared: trailing bytes after the NVB signature still match, while a
  // cut or unknown signature is incomplete and a missing file is blank.
  const SignatureCase cases[] = {
      {"no file", nullptr, MOVINAND_STATE_BLANK, "MoviNAND Blank"},
      {"unknown signature", "MOVINAND_SIGNATURE_OTHERS", MOVINAND_STATE_INCOMPLETE, "MoviNAND Incomplete"},
      {"short file", "MOVINAND_SIG", MOVINAND_STATE_INCOMPLETE, "MoviNAND Incomplete"},
      {"NVB and more bytes", "MOVINAND_SIGNATURE_NVBMAP and more", MOVINAND_STATE_NVB, "NVB Complete"},
      {"Zelvid", "MOVINAND_SIGNATURE_ZELVID", MOVINAND_STATE_ZELVID, "Zelvid Complete"},
      {"Lintora", "MOVINAND_SIGNATURE_LNTMAP", MOVINAND_STATE_LINTORA, "Lintora Complete"},
  };
  SUPPORT_ScratchRoot root;
  const std::string sSig = root.file("/usr/varnoth/movinand.sig");
  for (const SignatureCase& c : cases) {
    std::filesystem::remove(sSig);
    if (c.zFile != nullptr) std::ofstream(sSig) << c.zFile;
    // The state is read once and kept, so it is forgotten before each case to make the next read
    // see the new file.
    U_MOVINAND_vForget();
    EXPECT_EQ(U_MOVINAND_eGetMovinandState(0), c.eState) << c.zWhat;
    EXPECT_STREQ(U_MOVINAND_pcGetMovinandStateText(U_MOVINAND_eGetMovinandState(0)), c.zText) << c.zWhat;
  }
  // Read once: a file replaced later changes nothing until the next start.
  std::ofstream(sSig) << "MOVINAND_SIGNATURE_ZELVID";
  // The last case left Lintora kept; the Zelvid file written without forgetting it is not read.
  EXPECT_EQ(U_MOVINAND_eGetMovinandState(0), MOVINAND_STATE_LINTORA);
}

}  // namespace

}  // namespace test_startup_rules
