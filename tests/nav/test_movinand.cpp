// The map storage's update from a memory card: the instruction file, the
// directory compare, and the update's methods and outcomes on the running
// unit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "nav/u_movinand.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "support/db_support.h"
#include "support/scratch_root.h"
#include "support/unit_start.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/t_view.h"

namespace test_movinand {

SUPPORT_TESTS_START_THREADS();
SUPPORT_TESTS_START_WHOLE_UNIT();

namespace {

namespace fs = std::filesystem;

// Takes a heap string returned by the code under test, copies it and frees it with H_MEMORY_vFree,
// so each returned pointer must pass through here exactly once. A null pointer becomes "(none)",
// which lets the case tables expect "no value" as an ordinary string.
std::string s_sTake(char* p) {
  if (p == nullptr) return "(none)";
  std::string s(p);
  H_MEMORY_vFree(p);
  return s;
}

// Parent directories are created first so nested paths such as deep/d1/d2/d3/leaf can be written
// in one call. Binary mode keeps CR bytes exactly as given. The temporary stream closes at the end
// of the statement, so the data is on disk before the code under test reads it.
void s_vWrite(const std::string& sPath, const std::string& sData) {
  fs::create_directories(fs::path(sPath).parent_path());
  std::ofstream(sPath, std::ios::binary) << sData;
}

// The cases show the key matching ignores case ("file" matches FILE) but must match the whole word
// ("FILES" and "MYFILE" do not). The value is split at the first '=' only, so "a = b" survives.
// Spaces and tabs around key and value are trimmed, and an empty or blank value counts as none.
TEST(Movinand, InstructionLineGivesTheValueOfItsKey) {
  DB_SUPPORT_vSetUp();
  struct Case {
    const char* zLine;
    const char* zKey;
    const char* zValue;  // "(none)": no value
  } const aCases[] = {
      {"FILE=maps", "FILE", "maps"},
      {"  method =  copy  ", "METHOD", "copy"},
      {"\tSIGNATURE\t=\tMOVINAND_SIGNATURE_NVBMAP \t", "SIGNATURE", "MOVINAND_SIGNATURE_NVBMAP"},
      {"FILE = a = b", "FILE", "a = b"},
      {"FILES=maps", "FILE", "(none)"},
      {"MYFILE=maps", "FILE", "(none)"},
      {"file=maps", "FILE", "maps"},
      {"FILE maps", "FILE", "(none)"},
      {"FILE=", "FILE", "(none)"},
      {"FILE=   ", "FILE", "(none)"},
      {"=maps FILE", "FILE", "(none)"},
      {"METHOD=FILE", "FILE", "(none)"},
      {"", "FILE", "(none)"},
  };
  for (const Case& c : aCases) {
    // Copies into std::string because the parser takes writable char pointers, which data()
    // provides.
    std::string sLine = c.zLine;
    std::string sKey = c.zKey;
    EXPECT_EQ(s_sTake(U_MOVINAND_psParseMovinandInfLine(sLine.data(), sKey.data())), c.zValue) << c.zLine;
  }
}

// Lines may end in LF, CR or runs of either. The first line carrying a key wins, and all three
// keys are required. Only the first ten lines and the first 512 bytes are read: in the
// eleventh-line case the ten lines A to J push FILE past the limit.
TEST(Movinand, InstructionFileGivesNameMethodAndSignature) {
  DB_SUPPORT_vSetUp();
  SUPPORT_ScratchRoot root;
  struct Case {
    const char* zWhat;
    std::string sFile;  // empty: no file
    BOOLEAN bResult;
    const char* zName;
    MOVINAND_METHOD eMethod;
    const char* zSignature;
  } const aCases[] = {
      {"copy in lower case", "method = copy\nFILE=maps\nSIGNATURE=MOVINAND_SIGNATURE_NVBMAP\n", TRUE, "maps",
       MOVINAND_METHOD_COPY, "MOVINAND_SIGNATURE_NVBMAP"},
      {"CR ends lines", "FILE=a.img\rMETHOD=Compare\rSIGNATURE=S1", TRUE, "a.img", MOVINAND_METHOD_COMPARE,
       "S1"},
      {"runs of line ends", "\r\n\r\nFILE=x\r\n\n\nMETHOD=IMAGE\n\r\rSIGNATURE=S\r\n", TRUE, "x",
       MOVINAND_METHOD_IMAGE, "S"},
      {"first line of a key wins", "FILE=one\nFILE=two\nMETHOD=COPY\nSIGNATURE=S", TRUE, "one",
       MOVINAND_METHOD_COPY, "S"},
      {"unknown method", "FILE=x\nMETHOD=MOVE\nSIGNATURE=S", FALSE, "", MOVINAND_METHOD_UNDEFINED, ""},
      {"no method", "FILE=x\nSIGNATURE=S", FALSE, "", MOVINAND_METHOD_UNDEFINED, ""},
      {"no file name", "METHOD=COPY\nSIGNATURE=S", FALSE, "", MOVINAND_METHOD_UNDEFINED, ""},
      {"no signature", "FILE=x\nMETHOD=COPY", FALSE, "", MOVINAND_METHOD_UNDEFINED, ""},
      {"eleventh line not read",
       std::string(9, '\n') + "A=1\nB=2\nC=3\nD=4\nE=5\nF=6\nG=7\nH=8\nI=9\nJ=10\n" +
           "FILE=x\nMETHOD=COPY\nSIGNATURE=S",
       FALSE, "", MOVINAND_METHOD_UNDEFINED, ""},
      {"past 512 bytes not read", "FILE=x\nMETHOD=COPY\nX=" + std::string(520, 'y') + "\nSIGNATURE=S", FALSE,
       "", MOVINAND_METHOD_UNDEFINED, ""},
      {"value cut at 512 bytes", "METHOD=COPY\nSIGNATURE=S\nFILE=" + std::string(600, 'z'), TRUE, "",
       MOVINAND_METHOD_COPY, "S"},
      {"no file at all", "", FALSE, "", MOVINAND_METHOD_UNDEFINED, ""},
  };
  const std::string sUnitPath = "/mnt/mmc0/movinand.inf";
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.zWhat);
    // Removed before every case so "no file at all" cannot see the previous case's file.
    fs::remove(root.file(sUnitPath.c_str()));
    // The file is written under the scratch root, while the parser is handed the unit path; the
    // test relies on the scratch root making that path reach this file.
    if (!c.sFile.empty()) s_vWrite(root.file(sUnitPath.c_str()), c.sFile);
    MOVINAND_INF_DATA inf{};
    std::string sPath = sUnitPath;
    ASSERT_EQ(U_MOVINAND_bParseMovinandInf(sPath.data(), &inf), c.bResult);
    if (!c.bResult) {
      // A failed parse must leave both pointers null, so the caller has nothing to free.
      EXPECT_EQ(inf.pFileName, nullptr);
      EXPECT_EQ(inf.pSignature, nullptr);
      continue;
    }
    EXPECT_EQ(inf.eMethod, c.eMethod);
    const std::string sName = s_sTake(inf.pFileName);
    // An empty expected name stands for the name cut at the 512th byte.
    EXPECT_EQ(sName, *c.zName != '\0' ? std::string(c.zName) : std::string(512 - 29, 'z'));
    EXPECT_EQ(s_sTake(inf.pSignature), c.zSignature);
  }
}

// Two trees under the scratch root compared as the update does; the first
// difference names itself in the detail message.
TEST(Movinand, DirectoryCompareFindsTheFirstDifference) {
  DB_SUPPORT_vSetUp();
  SUPPORT_ScratchRoot root;
  // 2 MiB plus 1000 bytes is two whole blocks and a partial third. The change at offset 2 *
  // 1048576 + 999 hits the very last byte, so the compare must read to the end of the file.
  const std::string sBig(2 * 1048576 + 1000, 'q');  // three blocks
  struct Case {
    const char* zWhat;
    void (*pfnChange)(const std::string& sRoot);
    BOOLEAN bResult;
    const char* zDetail;  // start of the detail message
  } const aCases[] = {
      {"equal trees", [](const std::string&) {}, TRUE, ""},
      {"file missing in the second", [](const std::string& r) { fs::remove(r + "/b/deep/d1/d2/d3/leaf"); },
       FALSE, "Open file failed on compare /a/deep/d1/d2/d3/leaf"},
      {"size differs", [](const std::string& r) { s_vWrite(r + "/b/small", "abc"); }, FALSE,
       "File size mismatch on compare /a/small"},
      {"last block differs",
       [](const std::string& r) {
         // Opening for both input and output without truncation keeps the size, so only the data
         // differs and the size check cannot catch it first.
         std::fstream f(r + "/b/big", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(2 * 1048576 + 999);
         f.put('r');
       },
       FALSE, "File data mismatch on compare /a/big"},
      {"second tree missing", [](const std::string& r) { fs::remove_all(r + "/b"); }, FALSE,
       "Couldn't find directories /a/ /b/"},
  };
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.zWhat);
    // Both trees are rebuilt for each case so one case's change cannot leak into the next. The
    // empty file makes the 100 % check cover a zero-length file.
    for (const char* zTree : {"/a", "/b"}) {
      const std::string sTree = root.path() + zTree;
      fs::remove_all(sTree);
      s_vWrite(sTree + "/empty", "");
      s_vWrite(sTree + "/small", "abcdef");
      s_vWrite(sTree + "/big", sBig);
      s_vWrite(sTree + "/deep/d1/d2/d3/leaf", "leaf");
    }
    c.pfnChange(root.path());
    // Cleared so the "(100%)" check can only see text from this compare.
    U_MOVINAND_vSetProgressMessage("");
    std::string s1 = "/a", s2 = "/b";
    EXPECT_EQ(U_MOVINAND_bCompareDirectory(s1.data(), s2.data(), TRUE), c.bResult);
    // rfind with position 0 is a prefix test; an empty expected detail always matches. The
    // messages name the /a side, including for a file missing from /b.
    EXPECT_EQ(U_MOVINAND_sDetailMessage().rfind(c.zDetail, 0), 0u) << U_MOVINAND_sDetailMessage();
    if (c.bResult) {
      // The last file compared ends at 100 %, an empty one included.
      EXPECT_NE(U_MOVINAND_sProgressMessage().find("(100%)"), std::string::npos)
          << U_MOVINAND_sProgressMessage();
    }
  }
  // A name far longer than the messages is cut, never overrun.
  const std::string sLong = "/" + std::string(200, 'n');
  std::string s1 = sLong, s2 = "/b";
  // A 200-byte name must be cut to U_MOVINAND_MESSAGE_BYTES - 1 characters, leaving room for the
  // terminator.
  EXPECT_FALSE(U_MOVINAND_bCompareDirectory(s1.data(), s2.data(), TRUE));
  EXPECT_EQ(U_MOVINAND_sDetailMessage().size(), U_MOVINAND_MESSAGE_BYTES - 1);
}

// Handed to U_MOVINAND_vSetPause so the update's waits cost no time in the test.
void s_vNoPause(TICKS) {}

// The update on the running unit, one start per method and outcome.
TEST(MovinandUpdate, MethodsAndTheirOutcomes) {
  struct Case {
    const char* zWhat;
    const char* zInf;        // null: no instruction file
    const char* zStoredSig;  // null: no signature file
    const char* zCardPath;   // made on the card: a directory when it ends in '/', else a file
    BOOLEAN bResult;
    const char* zMessage;  // the final progress message, empty when nothing ran
    int nStatus;           // the child's exit status
  } const aCases[] = {
      {"no instruction", nullptr, "SIG", nullptr, FALSE, "", 0},
      {"copy onto the same signature does nothing", "FILE=maps\nMETHOD=COPY\nSIGNATURE=SIG", "SIG", "maps/",
       FALSE, "", 0},
      {"compare with another signature does nothing", "FILE=maps\nMETHOD=COMPARE\nSIGNATURE=OTHER", "SIG",
       "maps/", FALSE, "", 0},
      {"compare without a signature file does nothing", "FILE=maps\nMETHOD=COMPARE\nSIGNATURE=SIG", nullptr,
       "maps/", FALSE, "", 0},
      {"image with another signature does nothing", "FILE=out.img\nMETHOD=IMAGE\nSIGNATURE=OTHER", "SIG",
       nullptr, FALSE, "", 0},
      {"directory compare matches", "FILE=maps\nMETHOD=COMPARE\nSIGNATURE=SIG", "SIG", "maps/", TRUE,
       "DONE: Directory /mnt/mmc0/maps was compared successfully", 0},
      {"directory compare finds a difference", "FILE=maps\nMETHOD=COMPARE\nSIGNATURE=SIG", "SIG",
       "maps/extra", FALSE, "ERROR: Open file failed on compare /mnt/mmc0/maps/extra", 0},
      {"compare of a missing path", "FILE=gone\nMETHOD=COMPARE\nSIGNATURE=SIG", "SIG", nullptr, FALSE,
       "ERROR: Couldn't find image/directory /mnt/mmc0/gone for compare", 0},
      {"image compare cannot read the storage", "FILE=a.img\nMETHOD=COMPARE\nSIGNATURE=SIG", "SIG", "a.img",
       FALSE, "ERROR: MoviNAND storage out of reach for /mnt/mmc0/a.img", 0},
      {"imaging an unknown map", "FILE=out.img\nMETHOD=IMAGE\nSIGNATURE=SIG", "SIG", nullptr, FALSE,
       "ERROR: Nothing to image", 0},
      {"imaging cannot read the storage", "FILE=out.img\nMETHOD=IMAGE\nSIGNATURE=MOVINAND_SIGNATURE_NVBMAP",
       "MOVINAND_SIGNATURE_NVBMAP", nullptr, FALSE,
       "ERROR: MoviNAND storage out of reach for /mnt/mmc0/out.img", 0},
      {"copy of a missing path resets", "FILE=gone\nMETHOD=COPY\nSIGNATURE=NEW", "SIG", nullptr, FALSE,
       "ERROR: Couldn't find image/directory /mnt/mmc0/gone for copy", 10},
      {"copy of a directory cannot write the storage", "FILE=maps\nMETHOD=COPY\nSIGNATURE=NEW", nullptr,
       "maps/", FALSE, "ERROR: MoviNAND storage out of reach for /mnt/mmc0/maps", 10},
      {"copy of an image cannot write the storage", "FILE=a.img\nMETHOD=COPY\nSIGNATURE=NEW", "SIG", "a.img",
       FALSE, "ERROR: MoviNAND storage out of reach for /mnt/mmc0/a.img", 10},
  };
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.zWhat);
    SUPPORT_ScratchRoot root;
    // The stored signature and the storage's copy of the card tree live under this directory.
    const std::string sVarnoth = root.file("/usr/varnoth/");
    if (c.zInf != nullptr) s_vWrite(root.file("/mnt/mmc0/movinand.inf"), c.zInf);
    if (c.zStoredSig != nullptr) s_vWrite(sVarnoth + "movinand.sig", c.zStoredSig);
    if (c.zCardPath != nullptr) {
      const std::string sPath = root.file("/mnt/mmc0/") + c.zCardPath;
      if (sPath.back() == '/') {
        fs::create_directories(sPath);
      } else {
        s_vWrite(sPath, "card data");
      }
    }
    // A card tree that the storage holds too (the storage's other files,
    // which the unit writes as it runs, are not the card's).
    if (std::string(c.zWhat).rfind("directory compare", 0) == 0) {
      // A 1.5 MiB chart written identically to storage and card, plus the card's signature file,
      // so a tree compare can succeed. Any extra card file, as in the difference case, then fails
      // to open on the storage side.
      const std::string sChart(3 * 1048576 / 2, 'm');
      s_vWrite(sVarnoth + "charts/one.map", sChart);
      s_vWrite(root.file("/mnt/mmc0/maps/charts/one.map"), sChart);
      s_vWrite(root.file("/mnt/mmc0/maps/movinand.sig"), c.zStoredSig);
    }
    // Runs the update inside a started unit whose result reports exit and status. The lambda
    // returns its check failure count, so the status 10 of the copy cases must come from the
    // update itself.
    const SUPPORT_CHILD_RESULT r = SUPPORT_runUnit(
        root.path(),
        [&c] {
          U_MOVINAND_vSetPause(s_vNoPause);
          const BOOLEAN bResult = U_MOVINAND_bUpdateMoviNAND(0);
          SUPPORT_vUnitCheck(bResult == c.bResult, "result");
          SUPPORT_vUnitCheck(U_MOVINAND_sProgressMessage() == c.zMessage, "final message");
          U32 u32State = 0;
          H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr);
          // A non-empty final message means the update ran. It must then leave the unit in
          // STATE_UPDATING_CODE; otherwise the unit stays in the STATE_SIMULATION it was started
          // in.
          const bool bRan = *c.zMessage != '\0';
          SUPPORT_vUnitCheck(u32State == (bRan ? STATE_UPDATING_CODE : STATE_SIMULATION), "state");
          if (bRan) {
            S32 s32View = 0;
            H_DATABASE_bFetchS32(DBID_CVEW, &s32View, nullptr, nullptr);
            SUPPORT_vUnitCheck(s32View == U_MOVINAND_PROGRESS_LAYER, "progress view current");
            // The progress layer may only become active later, so the check either sees it now or
            // waits for it.
            SUPPORT_vUnitCheck(
                T_VIEW_bIsLayerActive(U_MOVINAND_PROGRESS_LAYER) == TRUE || SUPPORT_bWaitUntil([] {
                  return T_VIEW_bIsLayerActive(U_MOVINAND_PROGRESS_LAYER) == TRUE;
                }),
                "progress view shown");
          }
          return SUPPORT_nUnitCheckFailures();
        },
        {}, STATE_SIMULATION);
    // The status is meaningful only if the child exited, hence the hard assert first.
    ASSERT_TRUE(r.bExited) << SUPPORT_sOutputTail(r);
    EXPECT_EQ(r.nStatus, c.nStatus) << SUPPORT_sOutputTail(r);
    if (*c.zMessage != '\0') {
      // The final message must also reach the unit's output, prefixed by the update function's
      // name.
      EXPECT_NE(r.sOutput.find(std::string("U_MOVINAND_bUpdateMoviNAND: ") + c.zMessage), std::string::npos)
          << SUPPORT_sOutputTail(r);
    }
  }
}

}  // namespace

}  // namespace test_movinand
