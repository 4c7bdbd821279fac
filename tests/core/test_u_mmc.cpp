// Buffered file reader and writer, and the storage devices' file names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/h_memory.h"
#include "core/u_file.h"
#include "core/u_mmc.h"
#include "kernel/l_utils.h"
#include "support/scratch_root.h"

namespace test_u_mmc {

namespace {
// Bytes are i*31 plus i/256, so no 256-byte run repeats; with i*31 alone every run would repeat,
// since 31*256 is a multiple of 256, and a block read from the wrong place could still compare
// equal.
std::vector<char> pattern(size_t n) {
  std::vector<char> v(n);
  for (size_t i = 0; i < n; ++i) {
    // Example: i=1 gives 31; i=256 gives 7936+1=7937, whose low byte is 1 rather than the 0 that
    // i=0 gives.
    v[i] = static_cast<char>(i * 31 + i / 256);
  }
  return v;
}

void writeFile(const std::string& sPath, const std::vector<char>& v) {
  // The stream is a temporary, so it is closed and the bytes are on disk before the next statement
  // opens the file.
  std::ofstream(sPath, std::ios::binary).write(v.data(), static_cast<std::streamsize>(v.size()));
}

class BufferedIo : public ::testing::Test {
 protected:
  // Each test starts from a freshly initialised kernel, and m_root.file gives the host path behind
  // the device path that the reader later opens.
  void SetUp() override { L_UTILS_vInitKernel(); }
  SUPPORT_ScratchRoot m_root;
};

TEST_F(BufferedIo, ReadsInOrderAndTellsThePosition) {
  auto data = pattern(1300);
  writeFile(m_root.file("/usr/varnoth/f.bin"), data);
  // With 512-byte blocks, 1300 bytes are two full blocks and a last one of 276.
  BUFFERED_IO_CONTROL* p = U_MMC_psBufferedOpen("/usr/varnoth/f.bin", "rb", nullptr, 512);
  ASSERT_NE(p, nullptr);
  std::vector<char> got;
  // Three-byte reads straddle block edges: 512 = 3*170+2, so the 171st read takes 2 bytes from the
  // first block and 1 from the second.
  char ac[3];
  int n;
  // The loop stops when a read returns 0 or less; 1300 = 3*433+1, so the last read returns 1.
  while ((n = U_MMC_nBufferedRead(ac, 3, p)) > 0) {
    got.insert(got.end(), ac, ac + n);
    if (got.size() == 9) {
      EXPECT_EQ(U_MMC_nBufferedTell(p), 9);
    }
  }
  EXPECT_EQ(got, data);
  EXPECT_EQ(U_MMC_nBufferedTell(p), 1300);
  EXPECT_EQ(U_MMC_nBufferedClose(p), 0);
}

TEST_F(BufferedIo, SeeksWithinAndAcrossBlocks) {
  auto data = pattern(1300);
  writeFile(m_root.file("/usr/varnoth/f.bin"), data);
  BUFFERED_IO_CONTROL* p = U_MMC_psBufferedOpen("/usr/varnoth/f.bin", "rb", nullptr, 512);
  ASSERT_NE(p, nullptr);
  char c;
  // Reading one byte first puts the position at 1, so the first case's relative seek of 4 lands on
  // 5.
  ASSERT_EQ(U_MMC_nBufferedRead(&c, 1, p), 1);
  struct CASE {
    int nOffset, nOrigin, nResult, nPosition;
  } cases[] = {
      {4, 1, 0, 5},        // ahead within the block
      {600, 0, 0, 600},    // into the next block
      {-700, 1, -1, 600},  // before the start
      {-10, 2, 0, 1290},   // from the end
      {5, 0, 0, 5},        // back to the first block
      {2000, 0, -1, -1},   // beyond the data
      {0, 7, -1, -1},      // unknown origin
  };
  // Origin 0 counts from the start, 1 from the current position and 2 from the end. A refused seek
  // must leave the position where it was: -700 from 600 fails, and the next case still starts from
  // 600.
  for (const CASE& cs : cases) {
    EXPECT_EQ(U_MMC_nBufferedSeek(p, cs.nOffset, cs.nOrigin), cs.nResult) << cs.nOffset;
    if (cs.nPosition >= 0) {
      EXPECT_EQ(U_MMC_nBufferedTell(p), cs.nPosition);
      ASSERT_EQ(U_MMC_nBufferedRead(&c, 1, p), 1);
      EXPECT_EQ(c, data[static_cast<size_t>(cs.nPosition)]);
      // Stepping back over the byte just read leaves the position at nPosition, which the next
      // relative case counts from.
      U_MMC_nBufferedSeek(p, -1, 1);
    }
  }
  U_MMC_nBufferedClose(p);
}

TEST_F(BufferedIo, WritesAndAppendsInWholeBlocks) {
  auto data = pattern(1300);
  std::string sPath = m_root.file("/usr/varnoth/f.bin");
  BUFFERED_IO_CONTROL* p = U_MMC_psBufferedOpen("/usr/varnoth/f.bin", "wb", nullptr, 512);
  ASSERT_NE(p, nullptr);
  // After 1300 bytes two blocks have gone out whole, and 276 wait in the buffer until the close.
  EXPECT_EQ(U_MMC_nBufferedWrite(data.data(), 1300, p), 1300);
  EXPECT_EQ(U_MMC_nBufferedTell(p), 1300);
  EXPECT_EQ(U_MMC_nBufferedSeek(p, 0, 0), -1);  // no seek while writing
  char c;
  EXPECT_EQ(U_MMC_nBufferedRead(&c, 1, p), 0);
  EXPECT_EQ(U_MMC_nBufferedClose(p), 0);
  EXPECT_EQ(std::filesystem::file_size(sPath), 1300u);

  // Opening for append reports numCount as 1300 mod 512 = 276, the size of the partial last block.
  p = U_MMC_psBufferedOpen("/usr/varnoth/f.bin", "ab", nullptr, 512);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->numCount, 276);
  auto more = pattern(300);
  EXPECT_EQ(U_MMC_nBufferedWrite(more.data(), 300, p), 300);
  EXPECT_EQ(U_MMC_nBufferedClose(p), 0);
  std::ifstream in(sPath, std::ios::binary);
  std::vector<char> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  data.insert(data.end(), more.begin(), more.end());
  EXPECT_EQ(got, data);
}

TEST_F(BufferedIo, OpenRefusesUnknownModesAndMissingFiles) {
  // "r+" is refused, while the plain "r" below is accepted like "rb"; a missing file gives null
  // even with a size of 0.
  EXPECT_EQ(U_MMC_psBufferedOpen("/usr/varnoth/f.bin", "r+", nullptr, 512), nullptr);
  EXPECT_EQ(U_MMC_psBufferedOpen("/usr/varnoth/none.bin", "rb", nullptr, 0), nullptr);
  // A caller's buffer is used and not freed.
  writeFile(m_root.file("/usr/varnoth/f.bin"), pattern(10));
  char acBuffer[64];
  BUFFERED_IO_CONTROL* p = U_MMC_psBufferedOpen("/usr/varnoth/f.bin", "r", acBuffer, sizeof acBuffer);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pcBuffer, acBuffer);
  char ac[20];
  // Asking for 20 bytes of a 10-byte file returns the 10 that exist.
  EXPECT_EQ(U_MMC_nBufferedRead(ac, 20, p), 10);
  EXPECT_EQ(U_MMC_nBufferedClose(p), 0);
}

TEST(FileNames, DevicesExtensionsAndShortNames) {
  L_UTILS_vInitKernel();
  struct {
    const char* zDevice;
    int nUnit;
    const char* zExpected;
  } devices[] = {{"mmc", 1, "/mnt/mmc1/"},
                 {"mvn", 0, "/usr/varnoth/"},
                 {"mvn", 2, "/usr/varnoth/data2/"},
                 {"usb", 3, "/usr/varnoth/usb3/"}};
  for (const auto& d : devices) {
    // Each returned name is heap-allocated and must be released with H_MEMORY_vFree.
    char* z = U_FILE_psCreateDeviceName(d.zDevice, d.nUnit);
    EXPECT_STREQ(z, d.zExpected);
    H_MEMORY_vFree(z);
  }
  char* z = U_FILE_psComposeFileName("/mnt/mmc0/", "a.png");
  EXPECT_STREQ(z, "/mnt/mmc0/a.png");
  H_MEMORY_vFree(z);
  // The directory is 10 characters, so 116 more make the longest accepted name, 126 characters;
  // one more gives null.
  EXPECT_EQ(U_FILE_psComposeFileName("/mnt/mmc0/", std::string(117, 'x').c_str()), nullptr);
  z = U_FILE_psComposeFileName("/mnt/mmc0/", std::string(116, 'x').c_str());
  EXPECT_EQ(strlen(z), 126u);
  H_MEMORY_vFree(z);

  // The comparison ignores case and needs a dot before the extension; a bare "png", a non-dot
  // separator and an empty extension all fail.
  EXPECT_TRUE(U_FILE_bCheckExtension("pic.png", "PNG"));
  EXPECT_FALSE(U_FILE_bCheckExtension("png", "PNG"));
  EXPECT_FALSE(U_FILE_bCheckExtension("picxpng", "PNG"));
  EXPECT_FALSE(U_FILE_bCheckExtension("pic.", ""));

  char ac[32] = "photo";
  U_FILE_vAddExtension(ac, "BMP");
  EXPECT_STREQ(ac, "photo.BMP");
  // Only the text after the last slash is kept; a name without a slash is copied whole.
  U_FILE_vIsolateFileName("/mnt/mmc1/dir/file.txt", ac);
  EXPECT_STREQ(ac, "file.txt");
  U_FILE_vIsolateFileName("file.txt", ac);
  EXPECT_STREQ(ac, "file.txt");

  struct {
    const char* zIn;
    const char* zOut;
  } marks[] = {{"/mnt/mmc1/a/b.png", "/mnt/mmc1"},
               {"/usr/varnoth/x", "/"},
               {"/mnt/card", "/mnt/card"},
               {"rel/mmc1", "rel/mmc1"}};
  // Marking cuts a path back to its device root, "/mnt/mmc1" or "/" for "/usr/varnoth"; other
  // paths are left as they are.
  for (const auto& m : marks) {
    strcpy(ac, m.zIn);
    U_FILE_vMarkDeviceName(ac);
    EXPECT_STREQ(ac, m.zOut) << m.zIn;
  }
}
}  // namespace

namespace {
TEST_F(BufferedIo, CommandInterfaceWritesAndReadsBackThroughItsBuffer) {
  auto data = pattern(100);
  const std::string sPath = m_root.file("/usr/varnoth/cmd.bin");
  // False passes the caller's 16 bytes; true passes null, so the interface supplies a buffer of
  // that size.
  for (bool bOwnBuffer : {false, true}) {
    char acCaller[16];
    char* pBuffer = bOwnBuffer ? nullptr : acCaller;
    // The same zeroed control is reused for the read-back after the write is closed.
    BUFFERED_IO_CONTROL control{};
    ASSERT_TRUE(U_MMC_bBufferedIO(INITIALIZE_WRITE, &control, pBuffer, 16, fopen(sPath.c_str(), "wb")));
    // In write mode numCount counts free space, so a fresh 16-byte buffer reports 16.
    EXPECT_EQ(control.numCount, 16);  // free space
    // 100 = 14*7+2, so the seven-byte pieces keep crossing the 16-byte flush points.
    for (size_t i = 0; i < data.size(); i += 7) {
      int n = static_cast<int>(std::min<size_t>(7, data.size() - i));
      ASSERT_TRUE(U_MMC_bBufferedIO(BUFFERED_WRITE, &control, data.data() + i, n, nullptr));
    }
    EXPECT_TRUE(U_MMC_bBufferedIO(CLOSE_WRITE, &control, nullptr, 0, nullptr));
    EXPECT_EQ(std::filesystem::file_size(sPath), data.size());

    ASSERT_TRUE(U_MMC_bBufferedIO(INITIALIZE_READ, &control, pBuffer, 16, fopen(sPath.c_str(), "rb")));
    std::vector<char> got(data.size());
    // Nine-byte reads likewise cross refills: 100 = 11*9+1.
    for (size_t i = 0; i < got.size(); i += 9) {
      int n = static_cast<int>(std::min<size_t>(9, got.size() - i));
      ASSERT_TRUE(U_MMC_bBufferedIO(BUFFERED_READ, &control, got.data() + i, n, nullptr));
    }
    EXPECT_EQ(got, data);
    char c;
    EXPECT_FALSE(U_MMC_bBufferedIO(BUFFERED_READ, &control, &c, 1, nullptr));  // the stream ended
    EXPECT_TRUE(U_MMC_bBufferedIO(CLOSE_READ, &control, nullptr, 0, nullptr));
  }
}

TEST_F(BufferedIo, CommandInterfaceRefusesWhatItCannotServe) {
  const std::string sPath = m_root.file("/usr/varnoth/empty.bin");
  writeFile(sPath, {});
  BUFFERED_IO_CONTROL control{};
  // An empty file gives no first block; the allocated buffer is freed at
  // the close.
  EXPECT_FALSE(U_MMC_bBufferedIO(INITIALIZE_READ, &control, nullptr, 0, fopen(sPath.c_str(), "rb")));
  // A null buffer with length 0 falls back to 512 bytes, and it is allocated even though the read
  // then fails.
  EXPECT_EQ(control.numBufferSize, 512);
  EXPECT_TRUE(U_MMC_bBufferedIO(CLOSE_READ, &control, nullptr, 0, nullptr));
  // A caller's buffer without a length could only be overrun.
  char ac[4];
  BUFFERED_IO_CONTROL refused{};
  // The refused control was never initialised, so writes and reads through it fail as well.
  EXPECT_FALSE(U_MMC_bBufferedIO(INITIALIZE_WRITE, &refused, ac, 0, nullptr));
  EXPECT_FALSE(U_MMC_bBufferedIO(BUFFERED_WRITE, &refused, ac, 4, nullptr));
  EXPECT_FALSE(U_MMC_bBufferedIO(BUFFERED_READ, &refused, ac, 4, nullptr));
}

TEST_F(BufferedIo, CommandInterfaceKeepsWhatAShortWriteLeft) {
  // A stream with room for 20 bytes: the second block is taken only in
  // part, and what it left is still buffered, not dropped.
  char acStore[21] = {};
  FILE* pStream = fmemopen(acStore, 20, "w");
  ASSERT_NE(pStream, nullptr);
  // Unbuffered, each write reaches the memory at once, so the stream's short count is seen during
  // the call.
  setvbuf(pStream, nullptr, _IONBF, 0);
  auto data = pattern(40);
  BUFFERED_IO_CONTROL control{};
  ASSERT_TRUE(U_MMC_bBufferedIO(INITIALIZE_WRITE, &control, nullptr, 16, pStream));
  // Of 33 bytes, the first 16 are taken whole; the stream takes only 4 of the second 16 (bytes 16
  // to 19), and the 12 it left plus byte 32 stay buffered.
  EXPECT_TRUE(U_MMC_bBufferedIO(BUFFERED_WRITE, &control, data.data(), 33, nullptr));
  // (the memory stream keeps its last byte for a terminating NUL)
  EXPECT_EQ(std::memcmp(acStore, data.data(), 19), 0);
  // Since numCount counts free space, size minus numCount is what is still held.
  EXPECT_EQ(control.numBufferSize - control.numCount, 13);  // 12 left over and 1 new byte
  EXPECT_EQ(std::memcmp(control.pcBuffer, data.data() + 20, 13), 0);
  // Full now: the stream takes nothing more.
  EXPECT_FALSE(U_MMC_bBufferedIO(BUFFERED_WRITE, &control, data.data() + 33, 7, nullptr));
  // The close cannot write what is still buffered, so it reports failure.
  EXPECT_FALSE(U_MMC_bBufferedIO(CLOSE_WRITE, &control, nullptr, 0, nullptr));
}
}  // namespace

}  // namespace test_u_mmc
