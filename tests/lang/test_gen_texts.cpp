// The text table generator on small language sources: what it makes of a
// good set and how it refuses a bad line, naming the source file and line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/threads_check.h"
#include "support/paths.h"

namespace test_gen_texts {

SUPPORT_TESTS_START_THREADS();

namespace {

namespace fs = std::filesystem;

// Every language source the generator reads; SetUp writes each as an empty file so that every
// folder holds the full set, and RefusesAMissingLanguageSource shows that a run fails when one of
// them is absent.
const char* const kSourceFiles[] = {"english.txt",
                                    "danish.txt",
                                    "dutch.txt",
                                    "finnish.txt",
                                    "french.txt",
                                    "german.txt",
                                    "greek.txt",
                                    "hungarian.txt",
                                    "italian.txt",
                                    "norwegian.txt",
                                    "polish.txt",
                                    "portuguese.txt",
                                    "spanish.txt",
                                    "swedish.txt",
                                    "czech.txt",
                                    "croatian.txt",
                                    "russian.txt",
                                    "bulgarian.txt",
                                    "estonian.txt",
                                    "latvian.txt",
                                    "lithuanian.txt",
                                    "turkish.txt",
                                    "japanese.txt",
                                    "korean.txt",
                                    "chinese_simplified.txt",
                                    "chinese_traditional.txt",
                                    "english_unicode.txt"};

// Three entries after a comment line and a blank line. The degree sign's bytes end one literal so
// that the "C" after them cannot be read as one more hex digit of the escape.
const char* const kEnglish =
    "# a comment\n"
    "\n"
    "Depth \"Depth\"\n"
    "Quote \"say \"yes\"\\n now\"\n"
    "Degrees_C \"\xC2\xB0"
    "C\"\n";

// Each test gets a fresh folder under /tmp, holding every source with only the English one filled
// in.
class GenTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place and creates the folder, so the template must be a
    // writable array rather than a string literal.
    char zTemplate[] = "/tmp/gen_texts_XXXXXX";
    ASSERT_NE(mkdtemp(zTemplate), nullptr);
    m_Dir = zTemplate;
    // The empty translations are written first and English is then overwritten;
    // MakesEveryLanguageFromTheSourcesAndEnglish shows that empty translations are accepted.
    for (const char* zFile : kSourceFiles) Write(zFile, "");
    Write("english.txt", kEnglish);
  }
  // remove_all takes the generated outputs and the per-case folders along with the sources.
  void TearDown() override { fs::remove_all(m_Dir); }

  void Write(const std::string& sFile, const std::string& sText) {
    // Binary mode writes the bytes exactly as given, and the temporary stream is flushed and
    // closed at the end of the statement.
    std::ofstream(m_Dir / sFile, std::ios::binary) << sText;
  }

  // The generator's run in one Python process over several source
  // folders, each as its own command line would run it: per folder, its
  // status and what it wrote to standard error. The interpreter and the
  // codings start once, which is most of a run's time.
  struct RUN {
    // Stays -1 for a folder whose record never arrived, after the resize in GenerateEach.
    int nStatus = -1;
    std::string sOutput;
  };
  std::vector<RUN> GenerateEach(const std::vector<fs::path>& dirs) {
    static const char kDriver[] = R"py(
import contextlib, io, sys, traceback
generator, codings = sys.argv[1], sys.argv[2]
sys.path.insert(0, generator.rsplit("/", 1)[0])
import gen_texts
for d in sys.argv[3:]:
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        try:
            status = gen_texts.main([generator, d, codings, d + "/out.h", d + "/out.cpp"])
        except Exception:
            traceback.print_exc()
            status = 1
    text = err.getvalue()
    # The bytes the generator's own standard error would have written.
    data = text.encode(sys.stderr.encoding, sys.stderr.errors)
    sys.stdout.buffer.write(b"%d %d\n" % (status, len(data)) + data)
)py";
    // The driver puts this script's folder on sys.path so that it can import gen_texts and call
    // its main with the same argument order as Generate.
    const std::string sGenerator = std::string(SUPPORT_zSourceDir()) + "/src/lang/gen_texts.py";
    const std::string sCodings = std::string(SUPPORT_zSourceDir()) + "/data/fonts";
    std::vector<std::string> args{"python3", "-c", kDriver, sGenerator, sCodings};
    for (const fs::path& d : dirs) args.push_back(d.string());
    // The lambda runs in the child and reaches args by reference; execvp takes non-const char*,
    // hence data() on the non-const strings.
    const SUPPORT_CHILD_RESULT r = SUPPORT_runChild([&] {
      std::vector<char*> argv;
      for (std::string& s : args) argv.push_back(s.data());
      argv.push_back(nullptr);
      execvp("python3", argv.data());
      // Reached only if exec fails; _Exit ends the child without running exit handlers or flushing
      // stdio buffers copied from the test process.
      std::_Exit(127);
    });
    EXPECT_TRUE(r.bExited);
    EXPECT_EQ(r.nStatus, 0) << r.sOutput;
    // Each run's record: "status length\n" then that many bytes of text.
    std::vector<RUN> runs;
    // The length prefix is used rather than newlines because the text itself may hold them. For
    // example, "1 5\nabcde0 0\n" gives status 1 with "abcde", i becomes 3+1+5 = 9, then status 0
    // with an empty text, and i becomes 13.
    size_t i = 0;
    while (i < r.sOutput.size()) {
      const size_t nEnd = r.sOutput.find('\n', i);
      // A trailing fragment without its header line is dropped, and the size check below reports
      // it.
      if (nEnd == std::string::npos) break;
      RUN run;
      size_t nLength = 0;
      std::istringstream(r.sOutput.substr(i, nEnd - i)) >> run.nStatus >> nLength;
      run.sOutput = r.sOutput.substr(nEnd + 1, nLength);
      runs.push_back(run);
      i = nEnd + 1 + nLength;
    }
    EXPECT_EQ(runs.size(), dirs.size()) << r.sOutput;
    // Callers index runs[i] for every folder, so missing records are padded with default RUNs that
    // have status -1.
    runs.resize(dirs.size());
    return runs;
  }

  // One generator run as its command line: the source folder, the codings folder, then the header
  // and source paths to write.
  SUPPORT_CHILD_RESULT Generate() {
    const std::string sGenerator = std::string(SUPPORT_zSourceDir()) + "/src/lang/gen_texts.py";
    const std::string sCodings = std::string(SUPPORT_zSourceDir()) + "/data/fonts";
    const std::string sDir = m_Dir.string();
    const std::string sHeader = (m_Dir / "out.h").string();
    const std::string sSource = (m_Dir / "out.cpp").string();
    return SUPPORT_runChild([&] {
      execlp("python3", "python3", sGenerator.c_str(), sDir.c_str(), sCodings.c_str(), sHeader.c_str(),
             sSource.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    });
  }

  // The whole generated file as text.
  std::string Output(const char* zFile) {
    std::ifstream in(m_Dir / zFile);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path m_Dir;
};

}  // namespace

// French, Russian, Korean and Greek are given one Depth each; every other translation stays empty.
TEST_F(GenTexts, MakesEveryLanguageFromTheSourcesAndEnglish) {
  Write("french.txt", "Depth \"Profondeur \xC3\xA9t\xC3\xA9\"\n");
  Write("russian.txt", "Depth \"\xD0\x93\xD0\xBB\xD1\x83\xD0\xB1\xD0\xB8\xD0\xBD\xD0\xB0\"\n");
  Write("korean.txt", "Depth \"\xEC\x88\x98\xEC\x8B\xAC\"\n");
  // Greek written in small accented letters is set in capitals.
  Write("greek.txt", "Depth \"\xCE\x92\xCE\xAC\xCE\xB8\xCE\xBF\xCF\x82\"\n");
  const SUPPORT_CHILD_RESULT r = Generate();
  ASSERT_TRUE(r.bExited);
  ASSERT_EQ(r.nStatus, 0) << r.sOutput;

  const std::string sHeader = Output("out.h");
  for (const char* zName : {"Depth", "Quote", "Degrees_C"}) {
    EXPECT_NE(sHeader.find(std::string("extern LANGUAGE_TEXT_TABLE ") + zName + ";"), std::string::npos)
        << zName;
  }
  // Three is the number of entries in kEnglish; the comment and blank lines add none.
  EXPECT_NE(sHeader.find("LANG_TEXT_COUNT = 3;"), std::string::npos);

  const std::string sSource = Output("out.cpp");
  const std::string sExpected[] = {
      // The English text, quotes and the explicit break kept as they stand.
      "\"say \\\"yes\\\"\\\\n now\"",
      // French in FONT_SET_1 (é at its Latin-1 code), Russian in FONT_SET_2.
      "\"Profondeur \\351t\\351\"",
      "\"\\303\\353\\363\\341\\350\\355\\340\"",
      "\"BA\\271O\\320\"",
      // Korean as UTF-16BE with the second end byte (the literal adds one).
      "\"\\302\\030\\302\\354\\000\"",
      // English widened for the other wide languages: 0x00, byte.
      "\"\\000D\\000e\\000p\\000t\\000h\\000\"",
      // The degree sign, the same code in both sets and 0x00B0 wide.
      "\"\\260C\"",
      "\"\\000\\260\\000C\\000\"",
  };
  // Only presence is checked, not the order or the table each string sits in.
  for (const std::string& s : sExpected) EXPECT_NE(sSource.find(s), std::string::npos) << s;
  EXPECT_NE(sSource.find("{\"Quote\", Quote}"), std::string::npos);
}

// Each bad source is checked against the file name and line number in the generator's error text.
TEST_F(GenTexts, RefusesABadSourceNamingFileAndLine) {
  struct Case {
    const char* zWhat;
    const char* zFile;
    const char* zText;
    const char* zMessage;
  };
  // Messages are matched as substrings, so some stop before the part that names the text or the
  // coding.
  const Case cases[] = {
      {"character the coding lacks", "french.txt", "Depth \"ok\"\nQuote \"\xD0\x96\"\n",
       "french.txt:2: '\xD0\x96' (U+0416) has no code in FONT_SET_1"},
      {"Latin letter the Cyrillic set lacks", "russian.txt", "Depth \"\xC3\xA5\"\n",
       "russian.txt:1: '\xC3\xA5' (U+00E5) has no code in FONT_SET_2"},
      {"English beyond Latin-1", "english.txt", "Depth \"a \xE2\x80\x93 b\"\n",
       "english.txt:1: '\xE2\x80\x93' (U+2013) is not a Latin-1 character"},
      {"duplicate identifier", "english.txt", "Depth \"a\"\n\nDepth \"b\"\n",
       "english.txt:3: Depth repeats the text of line 1"},
      {"duplicate in a translation", "german.txt", "Depth \"Tiefe\"\nDepth \"T\"\n",
       "german.txt:2: Depth repeats"},
      {"line without quotes", "english.txt", "Depth \"a\"\nQuote missing\n",
       "english.txt:2: expected: Identifier \"text\""},
      {"line without identifier", "english.txt", "\"a\"\n", "english.txt:1: expected"},
      {"identifier that is no name", "english.txt", "2Depth \"a\"\n",
       "english.txt:1: '2Depth' is not a usable identifier"},
      {"keyword as identifier", "english.txt", "double \"a\"\n",
       "english.txt:1: 'double' is not a usable identifier"},
      {"empty text", "english.txt", "Depth \"\"\n", "english.txt:1: Depth has an empty text"},
      {"tab inside a text", "english.txt", "Depth \"a\tb\"\n", "english.txt:1: Depth holds the control"},
      {"translation of no English text", "korean.txt", "Width \"x\"\n",
       "korean.txt:1: Width is not a text of"},
      {"source that is not UTF-8", "dutch.txt", "Depth \"ok\"\nQuote \"\xE9\"\n",
       "dutch.txt:2: not UTF-8 text"},
  };
  // Each case in a folder of its own: the good set with the one bad source.
  std::vector<fs::path> dirs;
  for (const Case& c : cases) {
    // The folder is named from dirs.size() before the push, so case<i> always belongs to cases[i].
    const fs::path dir = m_Dir / ("case" + std::to_string(dirs.size()));
    fs::create_directory(dir);
    // Copies the fixture's good set into a new folder, so no target exists yet for copy_file to
    // refuse.
    for (const char* zFile : kSourceFiles) fs::copy_file(m_Dir / zFile, dir / zFile);
    // trunc replaces the copied good source with the bad one.
    std::ofstream(dir / c.zFile, std::ios::binary | std::ios::trunc) << c.zText;
    dirs.push_back(dir);
  }
  // All cases share one Python process instead of one process per case.
  const std::vector<RUN> runs = GenerateEach(dirs);
  for (size_t i = 0; i < dirs.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.zWhat);
    EXPECT_EQ(runs[i].nStatus, 1);
    EXPECT_NE(runs[i].sOutput.find(c.zMessage), std::string::npos) << runs[i].sOutput;
    // A refused set leaves no generated source file behind.
    EXPECT_FALSE(fs::exists(dirs[i] / "out.cpp"));
  }
}

// The missing file is named in the error even though every other source is present.
TEST_F(GenTexts, RefusesAMissingLanguageSource) {
  fs::remove(m_Dir / "turkish.txt");
  const SUPPORT_CHILD_RESULT r = Generate();
  ASSERT_TRUE(r.bExited);
  EXPECT_EQ(r.nStatus, 1);
  EXPECT_NE(r.sOutput.find("turkish.txt: cannot read"), std::string::npos) << r.sOutput;
}

}  // namespace test_gen_texts
