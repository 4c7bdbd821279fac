// Accessory-bus requests, register packing, the LRC, and code downloads
// against a stand-in communication task that publishes "TACC" and answers
// each request as the test scripts it.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "accessories/u_accessory.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "support/db_support.h"
#include "support/kernel_task.h"
#include "support/threads_check.h"

namespace test_accessory {

SUPPORT_TESTS_START_THREADS();

namespace {

using BYTES = std::vector<U8>;
// Bound passed to every wait for an answer on the reply mailbox; when it runs out, the download
// ends as a failed expectation rather than blocking the test.
constexpr U32 WAIT_MS = 5000;
// Accessory address written as byte 0 of every download request and of the answers built by hand.
constexpr U8 ADDRESS = 0x21;
// Response code handed to each download; it comes back in private1 of every request and reply,
// which is how two downloads are told apart.
constexpr U32 RESPONSE = 0x5EED;

// Steps by 3 modulo 256, e.g. counting(4, 1) gives 1, 4, 7, 10. Since 3 is odd, any 256
// consecutive bytes are all different, so a byte copied to the wrong place shows up.
BYTES counting(size_t n, U8 u8First = 0) {
  BYTES v(n);
  for (size_t i = 0; i < n; ++i) {
    v[i] = static_cast<U8>(u8First + 3 * i);
  }
  return v;
}

// The LRC is 0 minus the plain sum of the bytes, kept in 32 bits. Example: 0x11 + 0x03 + 0x6B +
// 0x03 = 0x82, so the result is 0xFFFFFF7E. The 300-byte case sums to 76500 without any byte wrap.
TEST(AccessoryBus, LrcOfBytes) {
  const struct {
    BYTES data;
    U32 u32Lrc;
  } cases[] = {
      {{}, 0},
      {{0x01, 0x02}, 0xFFFFFFFD},
      {{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}, 0xFFFFFF7E},  // the read request of the bus's examples
      {BYTES(300, 0xFF), 0u - 300u * 0xFF},
  };
  for (const auto& c : cases) {
    BYTES data = c.data;
    const U32 u32Lrc = U_ACCESSORY_u32CalculateLRC(data.data(), static_cast<U32>(data.size()));
    EXPECT_EQ(u32Lrc, c.u32Lrc) << data.size();
    // Only the low byte goes on the bus, and adding it to the data must give 0 modulo 256; that is
    // the check a receiver makes.
    U8 u8Sum = static_cast<U8>(u32Lrc);
    for (U8 b : data) {
      u8Sum = static_cast<U8>(u8Sum + b);
    }
    EXPECT_EQ(u8Sum, 0) << data.size();
  }
}

TEST(AccessoryBus, RegistersPackBigEndian) {
  BYTES answer = {0x11, 0x03, 0x02, 0x12, 0x34};
  // An answer's registers start at byte 3, after address, function code and byte count, so
  // register 0 is 0x12 0x34 read high byte first.
  EXPECT_EQ(U_ACCESSORY_vExtractRegister(answer.data(), 0), 0x1234);

  for (int i : {0, 1, 4}) {
    SCOPED_TRACE(i);
    // A preset buffer has a 7-byte header, so register i sits at bytes 7 + 2i. Here five registers
    // are filled from register i: one 16-bit value, two for the 32-bit value and two for the
    // float. With i = 4 they end at register 8, inside the 10 requested.
    U8* pu8 = U_ACCESSORY_pu8GetTxMessageBuffer(10, 0x11);
    ASSERT_NE(pu8, nullptr);
    U_ACCESSORY_vInsertRegister(pu8, i, 0xA1B2);
    U_ACCESSORY_vInsertRegister32(pu8, i + 1, 0xC3D4E5F6);
    volatile float fValue = -1234.5f;
    U_ACCESSORY_vInsertRegisterFloat(pu8, i + 3, &fValue);
    // Each value goes high byte first. -1234.5f is the IEEE single 0xC49A5000, so it appears as C4
    // 9A 50 00.
    EXPECT_EQ(BYTES(pu8 + 7 + 2 * i, pu8 + 7 + 2 * i + 10),
              (BYTES{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0xC4, 0x9A, 0x50, 0x00}));

    // The same registers read from an answer: bytes 3 + 2i on.
    BYTES reply(3 + 2 * 10);
    // Moving the register area from offset 7 to offset 3 lets the extract functions read the same
    // register numbers as an answer.
    std::memcpy(reply.data() + 3, pu8 + 7, 2 * 10);
    EXPECT_EQ(U_ACCESSORY_vExtractRegister(reply.data(), i), 0xA1B2);
    EXPECT_EQ(U_ACCESSORY_vExtractRegister32(reply.data(), i + 1), 0xC3D4E5F6u);
    EXPECT_EQ(U_ACCESSORY_vExtractRegisterFloat(reply.data(), i + 3), -1234.5f);
    H_MEMORY_vFree(pu8);
  }
}

TEST(AccessoryBus, RequestBuffersAndMessages) {
  DB_SUPPORT_vSetUp();
  // Free-block counts taken before any buffer is made; they must be equal again at the end, after
  // each buffer and message has been freed.
  const auto before = H_MEMORY_FreeBlocks();

  // Preset buffers: address from the low byte, 7 + 2n bytes.
  const struct {
    int n;
    MBOX address;
    BYTES header;
  } presets[] = {
      {0, 0x11, {0x11, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {3, 0x1234, {0x34, 0x10, 0x00, 0x00, 0x00, 0x03, 0x06}},
      {127, 0x7F, {0x7F, 0x10, 0x00, 0x00, 0x00, 0x7F, 0xFE}},
  };
  // Header bytes: address low byte, function 0x10, start register 0, register count n in two
  // bytes, byte count 2n. Example: n = 3 at 0x1234 gives 34 10 00 00 00 03 06. n = 127 gives a
  // byte count of 0xFE; 128 would need 256, which one byte cannot hold.
  for (const auto& c : presets) {
    U8* pu8 = U_ACCESSORY_pu8GetTxMessageBuffer(c.n, c.address);
    ASSERT_NE(pu8, nullptr);
    EXPECT_EQ(BYTES(pu8, pu8 + 7), c.header) << c.n;
    // The buffer travels with a message; the counts are the whole request.
    pu8[3] = 0x40;
    // The message carries the same buffer for sending and receiving. The two private values 7 and
    // 8 travel unchanged, so the sender can recognise its reply.
    U_ACCESSORY_vSendTransmitMessage(pu8, 7, 8, M_ACC_COMM, M_ACC_REPLY);
    auto* pMsg = reinterpret_cast<MSG_SEND_2_ACCESSORY*>(L_MBOX_Receive(M_ACC_COMM));
    ASSERT_NE(pMsg, nullptr);
    EXPECT_EQ(pMsg->header.Cmd, CMD_ID_SEND_2_ACCESSORY);
    EXPECT_EQ(pMsg->pu8Transmit, pu8);
    EXPECT_EQ(pMsg->pu8Receive, pu8);
    EXPECT_EQ(pMsg->u32TxCount, static_cast<U32>(7 + 2 * c.n));
    EXPECT_EQ(pMsg->u32RxCount, static_cast<U32>(7 + 2 * c.n));
    EXPECT_EQ(pMsg->error, ERROR_NO_ERROR);
    EXPECT_EQ(pMsg->replyMailbox, M_ACC_REPLY);
    EXPECT_EQ(pMsg->private1, 7u);
    EXPECT_EQ(pMsg->private2, 8u);
    // The receive pointer is the transmit buffer, so this one free releases the buffer; the
    // message is freed on its own.
    H_MEMORY_vFree(pMsg->pu8Receive);
    H_MEMORY_vFree(pMsg);
  }
  // A count that the byte count cannot hold, or a negative one; its refused
  // buffer sends nothing.
  for (int n : {128, 255, 1000, -1, -4}) {
    U8* pu8 = U_ACCESSORY_pu8GetTxMessageBuffer(n, 0x11);
    EXPECT_EQ(pu8, nullptr) << n;
    U_ACCESSORY_vSendTransmitMessage(pu8, 7, 8, M_ACC_COMM, M_ACC_REPLY);
    EXPECT_EQ(L_MBOX_Receive(M_ACC_COMM), nullptr) << n;
  }

  // Read requests: the 6-byte request, room for the whole answer.
  U_ACCESSORY_vSendReceiveMessage(1, 2, M_ACC_COMM, M_ACC_REPLY, 0x006B, 3, 0x11);
  auto* pMsg = reinterpret_cast<MSG_SEND_2_ACCESSORY*>(L_MBOX_Receive(M_ACC_COMM));
  ASSERT_NE(pMsg, nullptr);
  EXPECT_EQ(pMsg->header.Cmd, CMD_ID_SEND_2_ACCESSORY);
  EXPECT_EQ(BYTES(pMsg->pu8Transmit, pMsg->pu8Transmit + 6), (BYTES{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}));
  EXPECT_EQ(pMsg->pu8Receive, pMsg->pu8Transmit);
  EXPECT_EQ(pMsg->u32TxCount, 6u);
  EXPECT_EQ(pMsg->u32RxCount, 13u);
  EXPECT_EQ(pMsg->replyMailbox, M_ACC_REPLY);
  EXPECT_EQ(pMsg->private1, 1u);
  EXPECT_EQ(pMsg->private2, 2u);
  H_MEMORY_vFree(pMsg->pu8Receive);
  H_MEMORY_vFree(pMsg);
  // Read counts are limited like preset counts: neither 128 nor -1 posts a message.
  for (int n : {128, -1}) {
    U_ACCESSORY_vSendReceiveMessage(1, 2, M_ACC_COMM, M_ACC_REPLY, 0, n, 0x11);
    EXPECT_EQ(L_MBOX_Receive(M_ACC_COMM), nullptr) << n << ": nothing sent";
  }
  EXPECT_EQ(H_MEMORY_FreeBlocks(), before);
}

// An answer counts as good only when the message has no error and byte 1 of the received answer
// (the function code) lacks bit 0x80. The cases 0x90 and 0xFF are refusals even without an error.
// An error makes the answer bad whatever the code is.
TEST(AccessoryBus, AnswerIsGoodOnlyWithoutErrorOrRefusal) {
  const struct {
    ACC_COMM_ERROR error;
    U8 u8Command;
    BOOLEAN bGood;
  } cases[] = {
      {ERROR_NO_ERROR, 0x10, TRUE},  {ERROR_NO_ERROR, 0x03, TRUE}, {ERROR_NO_ERROR, 0x90, FALSE},
      {ERROR_NO_ERROR, 0xFF, FALSE}, {ERROR_TIMEOUT, 0x10, FALSE}, {ERROR_LRC, 0x10, FALSE},
      {ERROR_NOT_SENT, 0x10, FALSE}, {ERROR_BAD_ID, 0x7F, FALSE},
  };
  for (const auto& c : cases) {
    BYTES answer = {ADDRESS, c.u8Command, 0x00};
    // Zero-initialised, so only the receive pointer and the error differ between cases.
    MSG_SEND_2_ACCESSORY msg{};
    msg.pu8Receive = answer.data();
    msg.error = c.error;
    EXPECT_EQ(U_ACCESSORY_bTransmitGood(&msg), c.bGood) << c.error << " " << int{c.u8Command};
  }
}

// ---- code download -------------------------------------------------------

enum ANSWER { GOOD, TIMEOUT, REFUSED };

// One request as the stand-in received it.
struct REQUEST {
  // When s_bKeepRequests is false, only bytes 7 and 8 are kept, which is the first register and
  // holds a download block's sequence number.
  BYTES bytes;  // the u32TxCount request bytes
  // Receive room the sender asked for; for presets it equals the request length, so the whole
  // request fits as an echo.
  U32 u32RxCount;
  U32 private1, private2;
  MBOX replyMailbox;
};

// The recorded pauses: after how many handled answers, how long.
struct PAUSE {
  // Value of s_nHandled when the pause was taken, which is the number of answers fully processed
  // before the one being handled.
  int nAnswers;
  U32 u32Milliseconds;
  // Defaulted equality lets whole vectors of pauses be compared in one EXPECT_EQ.
  bool operator==(const PAUSE&) const = default;
};

// Guards s_answers, s_requests, s_bKeepRequests and s_refuse, which the test thread and the
// standIn task both use.
std::mutex s_guard;
std::deque<ANSWER> s_answers;                // scripted answers, GOOD when none is left
std::vector<REQUEST> s_requests;             // what the stand-in received
std::vector<PAUSE> s_pauses;                 // the module's sleeps
std::atomic<int> s_nHandled{0};              // answers handed to the download
bool s_bKeepRequests = true;                 // record the bytes of each request
std::function<void()> s_onPause;             // run at each pause
std::function<bool(const BYTES&)> s_refuse;  // refuses a request when no answer is scripted

// Returns every piece of shared state to its start value between tests and between cases in one
// test. The part standIn reads is reset under the lock.
void reset() {
  {
    std::lock_guard<std::mutex> lock(s_guard);
    s_requests.clear();
    s_answers.clear();
    s_bKeepRequests = true;
    s_refuse = nullptr;
  }
  s_pauses.clear();
  s_nHandled = 0;
  s_onPause = nullptr;
}

// Installed as the module's sleep hook. It stamps each pause with the count of answers handled so
// far, then runs s_onPause, which the mailbox test uses to publish the entry during a pause.
void recordPause(U32 u32Milliseconds) {
  s_pauses.push_back({s_nHandled.load(), u32Milliseconds});
  if (s_onPause) {
    s_onPause();
  }
}

// Publishes M_ACC_COMM under DBID_TACC and marks it as never going stale;
// U_ACCESSORY_mboxFetchAccessoryTaskMailbox returns this mailbox once the entry exists.
void publishTacc() {
  H_DATABASE_bUpdateEverythingU32(DBID_TACC, M_ACC_COMM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
}

// The accessory communication task's stand-in: answers each request with
// the next scripted answer (a good answer echoes the request, as the bus
// does for a preset) and mails it back.
void standIn() {
  // Runs for the rest of the process on the ACCCOMM task, handling one request per loop.
  for (;;) {
    auto* pMsg = reinterpret_cast<MSG_SEND_2_ACCESSORY*>(L_MBOX_ReceiveWait(M_ACC_COMM));
    ANSWER eAnswer = GOOD;
    {
      std::lock_guard<std::mutex> lock(s_guard);
      // Keeping only the sequence register lets the largest-image test record 32769 requests at
      // two bytes each.
      REQUEST r{s_bKeepRequests ? BYTES(pMsg->pu8Transmit, pMsg->pu8Transmit + pMsg->u32TxCount)
                                : BYTES(pMsg->pu8Transmit + 7, pMsg->pu8Transmit + 9),
                pMsg->u32RxCount, pMsg->private1, pMsg->private2, pMsg->replyMailbox};
      s_requests.push_back(std::move(r));
      // A scripted answer always comes first; s_refuse is asked only once the script is empty, and
      // any request neither of them refuses gets GOOD.
      if (!s_answers.empty()) {
        eAnswer = s_answers.front();
        s_answers.pop_front();
      } else if (s_refuse && s_refuse(BYTES(pMsg->pu8Transmit, pMsg->pu8Transmit + pMsg->u32TxCount))) {
        eAnswer = REFUSED;
      }
    }
    // Every request must arrive as a send command that carries no error yet.
    EXPECT_EQ(pMsg->header.Cmd, CMD_ID_SEND_2_ACCESSORY);
    EXPECT_EQ(pMsg->error, ERROR_NO_ERROR);
    // TIMEOUT is reported through the message error. REFUSED sets bit 0x80 of the function byte,
    // which U_ACCESSORY_bTransmitGood treats as a refusal. GOOD leaves the buffer as it came.
    if (eAnswer == TIMEOUT) {
      pMsg->error = ERROR_TIMEOUT;
    } else if (eAnswer == REFUSED) {
      pMsg->pu8Receive[1] |= 0x80;
    }
    // The message goes back to whatever reply mailbox the request names, so several downloads can
    // share one reply mailbox.
    L_MBOX_Send(pMsg->replyMailbox, &pMsg->header.msghdr, NORMAL_PRIORITY, 0);
  }
}

class Download : public ::testing::Test {
 protected:
  // The order matters. The database is set up first, then the hook and the shared state. The task
  // is started only once. TACC is published again after each database set-up. The free-block
  // snapshot is taken last, so the task's own start-up is not counted.
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    U_ACCESSORY_vSetSleepHook(recordPause);
    reset();
    // Keeps standIn from being started a second time by a later test in the same process.
    static bool s_bStarted = false;  // once per process
    if (!s_bStarted) {
      ASSERT_EQ(SUPPORT_eStartTask(ACCCOMM, standIn), 0);
      s_bStarted = true;
    }
    publishTacc();
    m_before = H_MEMORY_FreeBlocks();
  }
  void TearDown() override {
    // Each test must release every message, buffer and download block it caused.
    EXPECT_EQ(H_MEMORY_FreeBlocks(), m_before) << "a message, buffer or control block is left";
  }

  // Runs a download to its end with the scripted answers; the result.
  E_STATUS run(const BYTES& image, DESTINATION_ENDIAN_MODE eEndian, const std::vector<ANSWER>& answers,
               U32 u32FirstWord = 0x11223344) {
    {
      std::lock_guard<std::mutex> lock(s_guard);
      // Loaded before the download starts, because starting it already sends the first request.
      s_answers.assign(answers.begin(), answers.end());
    }
    void* pv = U_ACCESSORY_pvStartCodeDownload(ADDRESS, const_cast<U8*>(image.data()),
                                               static_cast<U32>(image.size()), M_ACC_REPLY, u32FirstWord,
                                               RESPONSE, eEndian);
    EXPECT_NE(pv, nullptr);
    if (pv == nullptr) {
      return DOWNLOAD_FAIL;
    }
    // Each reply goes to U_ACCESSORY_eProcessProgramming, which answers it with the next request
    // or a resend while it returns DOWNLOAD_RUNNING. The loop ends at DOWNLOAD_SUCCESS or
    // DOWNLOAD_FAIL.
    for (;;) {
      auto* pMsg = reinterpret_cast<MSG_SEND_2_ACCESSORY*>(L_MBOX_ReceiveWaitTicks(M_ACC_REPLY, WAIT_MS));
      EXPECT_NE(pMsg, nullptr) << "no answer came back";
      if (pMsg == nullptr) {
        // A missing answer ends the run as still running, which no expectation in the tests
        // accepts.
        return DOWNLOAD_RUNNING;
      }
      EXPECT_EQ(pMsg->header.Cmd, CMD_ID_SEND_2_ACCESSORY);
      EXPECT_EQ(pMsg->private1, RESPONSE);
      const E_STATUS e = U_ACCESSORY_eProcessProgramming(pv, pMsg);
      // Counted after processing, so a pause taken while handling the k-th answer (from 0) carries
      // the number k.
      ++s_nHandled;
      if (e != DOWNLOAD_RUNNING) {
        return e;
      }
    }
  }

  // Returns a copy taken under the lock, so the test can read it while standIn keeps appending.
  std::vector<REQUEST> requests() {
    std::lock_guard<std::mutex> lock(s_guard);
    return s_requests;
  }

  // Free-block counts from H_MEMORY_FreeBlocks at the end of SetUp.
  std::array<S32, 8> m_before{};
};

// The expected requests, written out from the block layout.
BYTES preset(U16 u16Start, std::initializer_list<U16> registers, const BYTES& words = {}) {
  // The register count covers the listed registers plus the data words. Example: block 0 has 3
  // registers plus 60 bytes, giving 33 registers and a byte count of 66, so 7 + 66 = 73 bytes in
  // all. A full 64-byte block plus its sequence register also gives 33 registers.
  const size_t n = registers.size() + words.size() / 2;
  BYTES b = {ADDRESS,
             0x10,
             static_cast<U8>(u16Start >> 8),
             static_cast<U8>(u16Start),
             0x00,
             static_cast<U8>(n),
             static_cast<U8>(2 * n)};
  for (U16 r : registers) {
    b.push_back(static_cast<U8>(r >> 8));
    b.push_back(static_cast<U8>(r));
  }
  b.insert(b.end(), words.begin(), words.end());
  return b;
}

// Returns nCount bytes of the image starting at nFrom.
BYTES slice(const BYTES& image, size_t nFrom, size_t nCount) {
  return BYTES(image.begin() + static_cast<long>(nFrom), image.begin() + static_cast<long>(nFrom + nCount));
}

// First request of every download: one register, register 5, set to 2.
const BYTES SWITCH = {ADDRESS, 0x10, 0x00, 0x05, 0x00, 0x01, 0x02, 0x00, 0x02};

// After SWITCH comes block 0 at register 16, holding sequence 0, the two halves of the first word
// and 60 image bytes. Each later block carries at most 64 bytes. The last block's sequence has bit
// 0x8000 set. A 60-byte image therefore ends with an empty block 0x8001, and 126 bytes end with 2
// bytes in block 0x8002.
TEST_F(Download, ImagesGoOutInNumberedBlocks) {
  const BYTES i60 = counting(60, 1);
  const BYTES i124 = counting(124, 2);
  const BYTES i126 = counting(126, 3);
  const struct {
    const BYTES* pImage;
    std::vector<BYTES> expected;
  } cases[] = {
      {&i60, {SWITCH, preset(16, {0x0000, 0x1122, 0x3344}, slice(i60, 0, 60)), preset(16, {0x8001})}},
      {&i124,
       {SWITCH, preset(16, {0x0000, 0x1122, 0x3344}, slice(i124, 0, 60)),
        preset(16, {0x8001}, slice(i124, 60, 64))}},
      {&i126,
       {SWITCH, preset(16, {0x0000, 0x1122, 0x3344}, slice(i126, 0, 60)),
        preset(16, {0x0001}, slice(i126, 60, 64)), preset(16, {0x8002}, slice(i126, 124, 2))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pImage->size());
    reset();
    EXPECT_EQ(run(*c.pImage, DESTINATION_BIG_ENDIAN, {}), DOWNLOAD_SUCCESS);
    const auto got = requests();
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].bytes, c.expected[i]) << "request " << i;
      // Each request asks for room equal to its own length.
      EXPECT_EQ(got[i].u32RxCount, c.expected[i].size()) << "request " << i;
      EXPECT_EQ(got[i].private1, RESPONSE);
      EXPECT_EQ(got[i].private2, 0u);
      EXPECT_EQ(got[i].replyMailbox, M_ACC_REPLY);
    }
    // Block 0 is always 73 bytes; see the worked count in preset.
    EXPECT_EQ(got[1].bytes.size(), 73u);
    // The only pause: 2 s after the accessory took the switch.
    EXPECT_EQ(s_pauses, (std::vector<PAUSE>{{0, 2000}}));
  }
}

// For a little-endian accessory, the first word goes low half first (0x3344, then 0x1122), and
// every 16-bit word of the image has its two bytes swapped.
TEST_F(Download, LittleEndianAccessoryTakesSwappedWords) {
  BYTES image = counting(64, 0x10);
  image[0] = 0xAA;
  image[1] = 0xBB;
  image[2] = 0xCC;
  image[3] = 0xDD;
  EXPECT_EQ(run(image, DESTINATION_LITTLE_ENDIAN, {}, 0x11223344), DOWNLOAD_SUCCESS);
  const auto got = requests();
  ASSERT_EQ(got.size(), 3u);
  BYTES swapped;
  for (size_t i = 0; i < 60; i += 2) {
    swapped.push_back(image[i + 1]);
    swapped.push_back(image[i]);
  }
  EXPECT_EQ(got[1].bytes, preset(16, {0x0000, 0x3344, 0x1122}, swapped));
  // The image starts at byte 13 of block 0, after the 7-byte header and three registers, so AA BB
  // CC DD goes out as BB AA DD CC.
  EXPECT_EQ(slice(got[1].bytes, 13, 4), (BYTES{0xBB, 0xAA, 0xDD, 0xCC}));
  // The 64-byte image leaves 4 bytes for the last block, swapped the same way.
  EXPECT_EQ(got[2].bytes, preset(16, {0x8001}, {image[61], image[60], image[63], image[62]}));
}

TEST_F(Download, FailedAnswersAreResentTwiceAfterAPause) {
  // 200 bytes split into 60 + 64 + 64 + 12, so the last block is sequence 3 with the end bit set:
  // 0x8003.
  const BYTES image = counting(200);
  const BYTES block0 = preset(16, {0x0000, 0x1122, 0x3344}, slice(image, 0, 60));
  const BYTES block1 = preset(16, {0x0001}, slice(image, 60, 64));
  const BYTES block2 = preset(16, {0x0002}, slice(image, 124, 64));
  const BYTES final = preset(16, {0x8003}, slice(image, 188, 12));
  const struct {
    const char* zWhat;
    std::vector<ANSWER> answers;
    E_STATUS eResult;
    std::vector<BYTES> expected;
    std::vector<PAUSE> pauses;
  } cases[] = {
      {"three time-outs to block 0",
       {GOOD, TIMEOUT, TIMEOUT, TIMEOUT},
       DOWNLOAD_FAIL,
       {SWITCH, block0, block0, block0},
       {{0, 2000}, {1, 250}, {2, 250}, {3, 250}}},
      {"three refusals of the switch",
       {REFUSED, REFUSED, REFUSED},
       DOWNLOAD_FAIL,
       {SWITCH, SWITCH, SWITCH},
       {{0, 250}, {1, 250}, {2, 250}}},
      {"a data block refused twice, then taken",
       {GOOD, GOOD, REFUSED, TIMEOUT},
       DOWNLOAD_SUCCESS,
       {SWITCH, block0, block1, block1, block1, block2, final},
       {{0, 2000}, {2, 250}, {3, 250}}},
      {"each request gets its own two resends",
       {GOOD, TIMEOUT, TIMEOUT, GOOD, REFUSED, REFUSED, GOOD},
       DOWNLOAD_SUCCESS,
       {SWITCH, block0, block0, block0, block1, block1, block1, block2, final},
       {{0, 2000}, {1, 250}, {2, 250}, {4, 250}, {5, 250}}},
      {"the last block refused with no resend left",
       {GOOD, GOOD, GOOD, GOOD, REFUSED, TIMEOUT, REFUSED},
       DOWNLOAD_FAIL,
       {SWITCH, block0, block1, block2, final, final, final},
       {{0, 2000}, {4, 250}, {5, 250}}},
  };
  // Each case scripts answers in order, and the empty script then answers GOOD. A timeout or
  // refusal is followed by a 250 ms pause and the same request again, at most twice per request; a
  // third failure ends the download as DOWNLOAD_FAIL.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zWhat);
    reset();
    EXPECT_EQ(run(image, DESTINATION_BIG_ENDIAN, c.answers), c.eResult);
    const auto got = requests();
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].bytes, c.expected[i]) << "request " << i;
    }
    EXPECT_EQ(s_pauses, c.pauses);
  }
}

TEST_F(Download, ImagesOfOtherSizesAreRefusedBeforeAnythingIsSent) {
  const BYTES image = counting(200);
  // Refused sizes include 0, the odd sizes, even sizes below 60, and sizes above the largest
  // image. The largest is 60 + 32767·64 = 2097148 bytes, so 2097150 is refused although it is
  // even.
  for (U32 u32Size : {0u, 2u, 58u, 59u, 61u, 125u, 2097149u, 2097150u, 0xFFFFFFFEu}) {
    EXPECT_EQ(U_ACCESSORY_pvStartCodeDownload(ADDRESS, const_cast<U8*>(image.data()), u32Size, M_ACC_REPLY, 0,
                                              RESPONSE, DESTINATION_BIG_ENDIAN),
              nullptr)
        << u32Size;
  }
  // A null image is refused even when its size would be accepted.
  EXPECT_EQ(
      U_ACCESSORY_pvStartCodeDownload(ADDRESS, nullptr, 60, M_ACC_REPLY, 0, RESPONSE, DESTINATION_BIG_ENDIAN),
      nullptr);
  // A refused start sends no request and takes no pause.
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(s_pauses.empty());
}

// Downloads share nothing: two at once, told apart by their response codes,
// each goes its own way through a failure of the other.
TEST_F(Download, DownloadsRunSideBySide) {
  const BYTES first = counting(126, 1);
  const BYTES second = counting(60, 2);
  {
    std::lock_guard<std::mutex> lock(s_guard);
    // The first accessory refuses its block 0 every time.
    s_refuse = [](const BYTES& request) { return request[0] == 0x31 && request[3] == 0x10; };
  }
  // Both downloads reply to the same mailbox and differ in address, size, byte order, first word
  // and response code.
  void* pvFirst = U_ACCESSORY_pvStartCodeDownload(0x31, const_cast<U8*>(first.data()), 126, M_ACC_REPLY, 0,
                                                  RESPONSE, DESTINATION_BIG_ENDIAN);
  void* pvSecond = U_ACCESSORY_pvStartCodeDownload(0x32, const_cast<U8*>(second.data()), 60, M_ACC_REPLY,
                                                   0x0A0B0C0D, RESPONSE + 1, DESTINATION_LITTLE_ENDIAN);
  ASSERT_NE(pvFirst, nullptr);
  ASSERT_NE(pvSecond, nullptr);
  E_STATUS eFirst = DOWNLOAD_RUNNING;
  E_STATUS eSecond = DOWNLOAD_RUNNING;
  // Replies are routed by private1, since answers to the two downloads arrive interleaved.
  while (eFirst == DOWNLOAD_RUNNING || eSecond == DOWNLOAD_RUNNING) {
    auto* pMsg = reinterpret_cast<MSG_SEND_2_ACCESSORY*>(L_MBOX_ReceiveWaitTicks(M_ACC_REPLY, WAIT_MS));
    ASSERT_NE(pMsg, nullptr) << "no answer came back";
    if (pMsg->private1 == RESPONSE) {
      // A download that has ended must get no further reply.
      ASSERT_EQ(eFirst, DOWNLOAD_RUNNING);
      eFirst = U_ACCESSORY_eProcessProgramming(pvFirst, pMsg);
    } else {
      ASSERT_EQ(pMsg->private1, RESPONSE + 1);
      ASSERT_EQ(eSecond, DOWNLOAD_RUNNING);
      eSecond = U_ACCESSORY_eProcessProgramming(pvSecond, pMsg);
    }
  }
  EXPECT_EQ(eFirst, DOWNLOAD_FAIL);
  EXPECT_EQ(eSecond, DOWNLOAD_SUCCESS);
  // The second's requests: its own address, byte order and first word.
  std::vector<BYTES> got;
  for (const REQUEST& r : requests()) {
    if (r.private1 == RESPONSE + 1) {
      got.push_back(r.bytes);
    }
  }
  BYTES swapped;
  for (size_t i = 0; i < 60; i += 2) {
    swapped.push_back(second[i + 1]);
    swapped.push_back(second[i]);
  }
  // For 60 bytes: 33 registers (0x21) and a byte count of 66 (0x42). The first word 0x0A0B0C0D
  // goes low half first, as 0x0C0D then 0x0A0B.
  BYTES block0 = {0x32, 0x10, 0x00, 0x10, 0x00, 0x21, 0x42, 0x00, 0x00, 0x0C, 0x0D, 0x0A, 0x0B};
  block0.insert(block0.end(), swapped.begin(), swapped.end());
  EXPECT_EQ(got, (std::vector<BYTES>{{0x32, 0x10, 0x00, 0x05, 0x00, 0x01, 0x02, 0x00, 0x02},
                                     block0,
                                     {0x32, 0x10, 0x00, 0x10, 0x00, 0x01, 0x02, 0x80, 0x01}}));
}

TEST_F(Download, LargestImageEndsWithSequence0xFFFF) {
  {
    std::lock_guard<std::mutex> lock(s_guard);
    // Cuts each recorded request down to two bytes, so 32769 requests stay small.
    s_bKeepRequests = false;  // only the sequence register of each request
  }
  const BYTES image = counting(U_ACCESSORY_MAX_IMAGE);
  EXPECT_EQ(run(image, DESTINATION_BIG_ENDIAN, {}), DOWNLOAD_SUCCESS);
  const auto got = requests();
  // One switch, block 0, 32766 middle blocks and one last block.
  ASSERT_EQ(got.size(), 1u + 1u + 32766u + 1u);
  // For each download block, bytes 7 and 8 are the sequence register. Block 0 is 0, the last
  // middle block is 0x7FFE, and the last block is 0x7FFF with the end bit set, giving 0xFFFF.
  EXPECT_EQ(got[1].bytes, (BYTES{0x00, 0x00}));
  EXPECT_EQ(got[32767].bytes, (BYTES{0x7F, 0xFE}));
  EXPECT_EQ(got.back().bytes, (BYTES{0xFF, 0xFF}));
  // The last block is full: 64 bytes give the same 73-byte request as block 0.
  EXPECT_EQ(got.back().u32RxCount, 73u);
}

TEST(AccessoryBusMailbox, WaitsForTheEntryInStepsOf8ms) {
  DB_SUPPORT_vSetUp();
  // After the database set-up there is no TACC entry, as the three expected pauses show.
  reset();
  U_ACCESSORY_vSetSleepHook(recordPause);
  // The entry appears at the third pause.
  s_onPause = [] {
    if (s_pauses.size() == 3) {
      publishTacc();
    }
  };
  EXPECT_EQ(U_ACCESSORY_mboxFetchAccessoryTaskMailbox(), M_ACC_COMM);
  // Each wait for the entry is 8 ms. No answers are involved, so every stamp is 0.
  EXPECT_EQ(s_pauses, (std::vector<PAUSE>{{0, 8}, {0, 8}, {0, 8}}));
  // Once the entry exists, the mailbox is returned without any further pause.
  EXPECT_EQ(U_ACCESSORY_mboxFetchAccessoryTaskMailbox(), M_ACC_COMM);
  EXPECT_EQ(s_pauses.size(), 3u);
  // Cleared so that later pauses in the process do not publish anything.
  s_onPause = nullptr;
}

}  // namespace

}  // namespace test_accessory
