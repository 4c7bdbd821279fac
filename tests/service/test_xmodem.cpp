// XMODEM-1K transfers against a scripted far end on channel 2's queues,
// with the transfers' clock driven by their own waits: blocks on the wire,
// the ends of a transfer, refusals and cancels, and the long silences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted_line.h"
#include "service/u_xmodem.h"
#include "support/kernel_task.h"
#include "support/threads_check.h"

namespace test_xmodem {

SUPPORT_TESTS_START_THREADS();

namespace {

using namespace scripted;

class Xmodem : public SUPPORT_KernelTest {};

// --- the unit sends -------------------------------------------------------

struct SEND_CASE {
  const char* zName;
  S32 s32Size;                    // bytes of the plain buffer sent
  std::vector<STEP> script;       // the far end
  std::vector<std::string> wire;  // what the unit must send, in order
  bool bResult;
};

TEST_F(Xmodem, SendsBlocksOfAPlainBuffer) {
  const std::string sData = pattern(1500);
  const std::string sFirst = block(1, sData.substr(0, 1024));
  const std::string sSecond = block(2, sData.substr(1024) + std::string(548, '\x1A'));
  const std::string sPadOnly = block(1, std::string(1024, '\x1A'));
  const std::vector<SEND_CASE> cases = {
      {"nothing to send still sends one block of fill",
       0,
       {{0, kC}, {1029, kAck}, {1, kAck}},
       {sPadOnly, kEot},
       true},
      {"1500 bytes: the second block carries 476 and 548 of fill",
       1500,
       {{0, kC}, {1029, kAck}, {1029, kAck}, {1, kAck}},
       {sFirst, sSecond, kEot},
       true},
      {"characters before 'C', a NAK among them, are ignored",
       0,
       {{0, "x" + kNak + kC}, {1029, kAck}, {1, kAck}},
       {sPadOnly, kEot},
       true},
      {"a NAK answering a block is one event: the ACK after it counts",
       0,
       {{0, kC}, {1029, kNak + kAck}, {1, kAck}},
       {sPadOnly, kEot},
       true},
      {"the EOT is NAKed once, then acknowledged",
       0,
       {{0, kC}, {1029, kAck}, {1, kNak}, {1, kAck}},
       {sPadOnly, kEot, kEot},
       true},
      {"a CAN answering a block cancels", 0, {{0, kC}, {1029, kCan}}, {sPadOnly}, false},
      {"an EOT answered by something else fails",
       0,
       {{0, kC}, {1029, kAck}, {1, "x"}},
       {sPadOnly, kEot},
       false},
      {"an EOT never answered fails", 0, {{0, kC}, {1029, kAck}}, {sPadOnly, kEot}, false},
  };
  for (const SEND_CASE& c : cases) {
    SCOPED_TRACE(c.zName);
    Line line(c.script);
    std::string sBuffer = sData;
    EXPECT_EQ(U_XMODEM_bTransmit(2, reinterpret_cast<BYTE*>(sBuffer.data()), c.s32Size, nullptr, nullptr),
              c.bResult ? TRUE : FALSE);
    std::string sWire;
    for (const std::string& s : c.wire) sWire += s;
    EXPECT_EQ(line.unitSent(), sWire);
  }
}

TEST_F(Xmodem, UnansweredBlockIsSentTenTimesThenFails) {
  Line line({{0, kC}});
  std::vector<BYTE> buffer(1024, 0x55);
  EXPECT_FALSE(U_XMODEM_bTransmit(2, buffer.data(), 1024, nullptr, nullptr));
  std::string sTen;
  for (int i = 0; i < 10; ++i) sTen += block(1, std::string(1024, '\x55'));
  EXPECT_EQ(line.unitSent(), sTen);
}

struct SOURCE {
  std::vector<std::string> pieces;  // what the block function hands out, in turn
  size_t iNext = 0;
};
U32 nextPiece(U8* pBuffer, void* pParam) {
  auto* pSource = static_cast<SOURCE*>(pParam);
  if (pSource->iNext == pSource->pieces.size()) return 0;
  const std::string& s = pSource->pieces[pSource->iNext++];
  s.copy(reinterpret_cast<char*>(pBuffer), s.size());
  return static_cast<U32>(s.size());
}

TEST_F(Xmodem, SendsWhatTheBlockFunctionHandsOut) {
  {
    SCOPED_TRACE("a function that has nothing sends only the EOT");
    Line line({{0, kC}, {1, kAck}});
    SOURCE source;
    std::vector<BYTE> buffer(1024);
    EXPECT_TRUE(U_XMODEM_bTransmit(2, buffer.data(), 0, nextPiece, &source));
    EXPECT_EQ(line.unitSent(), kEot);
  }
  {
    SCOPED_TRACE("each piece is a block of its own, short ones filled; numbers wrap at 256");
    std::vector<STEP> script = {{0, kC}};
    SOURCE source;
    std::string sWire;
    for (unsigned n = 1; n <= 257; ++n) {
      const std::string sPiece = pattern(n == 257 ? 10 : 1024, n);
      source.pieces.push_back(sPiece);
      sWire += block(n, sPiece + std::string(1024 - sPiece.size(), '\x1A'));
      script.push_back({1029, kAck});
    }
    script.push_back({1, kAck});
    Line line(script);
    std::vector<BYTE> buffer(1024);
    EXPECT_TRUE(U_XMODEM_bTransmit(2, buffer.data(), 0, nextPiece, &source));
    EXPECT_EQ(line.unitSent(), sWire + kEot);
  }
}

TEST_F(Xmodem, SenderAnsweredOnlyByNakNeverStartsAndFailsAfter120sOfSilence) {
  std::vector<STEP> script;
  for (int i = 0; i < 20; ++i) script.push_back({0, kNak});
  Line line(script);
  std::vector<BYTE> buffer(1024);
  EXPECT_FALSE(U_XMODEM_bTransmit(2, buffer.data(), 1024, nullptr, nullptr));
  EXPECT_EQ(line.unitSent(), "");
  EXPECT_TRUE(line.scriptDone());
  const U32 u32Silence = line.now() - line.lastReplyAt();
  EXPECT_GE(u32Silence, 120000u);
  EXPECT_LE(u32Silence, 120100u);
}

// --- the unit receives ----------------------------------------------------

struct SINK {
  std::vector<std::pair<U32, bool>> calls;  // count, buffer given
  std::string sData;
};
void takeBlock(U32 u32Count, U8* pBuffer, void* pParam) {
  auto* pSink = static_cast<SINK*>(pParam);
  pSink->calls.emplace_back(u32Count, pBuffer != nullptr);
  if (pBuffer != nullptr) pSink->sData.append(reinterpret_cast<char*>(pBuffer), u32Count);
}

struct RECEIVE_CASE {
  const char* zName;
  std::vector<STEP> script;  // the far end (the unit's first 'C' included)
  S32 s32Room;               // the buffer's size
  std::string sUnit;         // what the unit must send
  bool bResult;
  std::string sStored;  // what the buffer holds afterwards
};

TEST_F(Xmodem, ReceivesIntoAPlainBuffer) {
  const std::string s1 = pattern(1024, 1);
  const std::string s2 = pattern(128, 2);
  const std::string sTail = std::string(1, '\x04') + "\x04\x18\x02\x01" + pattern(60, 3);
  const std::vector<RECEIVE_CASE> cases = {
      {"long and short blocks, the EOT NAKed once",
       {{1, block(1, s1)}, {1, block(2, s2)}, {1, kEot}, {1, kEot}},
       2000,
       kC + kAck + kAck + kNak + kAck,
       true,
       s1 + s2},
      {"an EOT first: nothing received", {{1, kEot}, {1, kEot}}, 2000, kC + kNak + kAck, true, ""},
      {"a bad CRC is refused and the block sent again",
       {{1, block(1, s2, 0x0100)}, {1, block(1, s2)}, {1, kEot}, {1, kEot}},
       2000,
       kC + kNak + kAck + kNak + kAck,
       true,
       s2},
      {"a wrong block number is refused",
       {{1, block(2, s2)}, {1, block(1, s2)}, {1, kEot}, {1, kEot}},
       2000,
       kC + kNak + kAck + kNak + kAck,
       true,
       s2},
      // The sender missed the ACK and sends the same block again: answered,
      // not stored twice, and the transfer goes on.
      {"a repeat of the block just accepted is acknowledged and dropped",
       {{1, block(1, s2)}, {1, block(1, s2)}, {1, block(2, s1)}, {1, kEot}, {1, kEot}},
       2000,
       kC + kAck + kAck + kAck + kNak + kAck,
       true,
       s2 + s1},
      {"a repeat with a bad CRC is a refusal",
       {{1, block(1, s2)}, {1, block(1, s2, 1)}, {1, block(2, s2)}, {1, kEot}, {1, kEot}},
       2000,
       kC + kAck + kNak + kAck + kNak + kAck,
       true,
       s2 + s2},
      // The rest of a refused block holds EOT, CAN, STX and SOH: none of
      // them is taken for a header, the NAK waits for the quiet line.
      {"the rest of a refused block is no header",
       {{1, std::string("\x02\x07\xF8", 3) + sTail}, {1, block(1, s2)}, {1, kEot}, {1, kEot}},
       2000,
       kC + kNak + kAck + kNak + kAck,
       true,
       s2},
      {"a buffer smaller than the block cancels", {{1, block(1, s1)}}, 1000, kC + kEightCan, false, ""},
      {"no room left cancels at the next block",
       {{1, block(1, s2)}, {1, block(2, s2)}},
       200,
       kC + kAck + kEightCan,
       false,
       s2},
      {"two CAN between blocks cancel", {{1, block(1, s2)}, {1, kCan + kCan}}, 2000, kC + kAck, false, s2},
      {"one CAN and something else go on",
       {{1, block(1, s2)}, {1, kCan + "x"}, {0, kEot}, {1, kEot}},
       2000,
       kC + kAck + kNak + kAck,
       true,
       s2},
      {"silence between blocks cancels", {{1, block(1, s2)}}, 2000, kC + kAck + kEightCan, false, s2},
      // Where the second EOT is due: a CAN or data mean the sender did not
      // end (the transfer failed); silence is taken as a lost EOT.
      {"a CAN instead of the second EOT fails",
       {{1, kEot}, {1, kCan}},
       2000,
       kC + kNak + kEightCan,
       false,
       ""},
      {"data instead of the second EOT fail",
       {{1, block(1, s2)}, {1, kEot}, {1, "\x02\x02"}},
       2000,
       kC + kAck + kNak + kEightCan,
       false,
       s2},
      {"silence instead of the second EOT succeeds",
       {{1, block(1, s2)}, {1, kEot}},
       2000,
       kC + kAck + kNak + kEightCan,
       true,
       s2},
      {"two CAN in the handshake cancel", {{1, kCan + kCan}}, 2000, kC, false, ""},
  };
  for (const RECEIVE_CASE& c : cases) {
    SCOPED_TRACE(c.zName);
    Line line(c.script);
    std::vector<BYTE> buffer(static_cast<size_t>(c.s32Room), 0xEE);
    S32 s32Size = c.s32Room;
    EXPECT_EQ(U_XMODEM_bReceive(2, buffer.data(), &s32Size, nullptr, nullptr), c.bResult ? TRUE : FALSE);
    EXPECT_EQ(line.unitSent(), c.sUnit);
    EXPECT_EQ(s32Size, static_cast<S32>(c.sStored.size()));
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(c.sStored.size())), c.sStored);
  }
}

// A receive that gave up drops what the sender still sends (here a block
// sent again as the cancel crossed it, and the sender's own cancel) until
// the line is quiet: none of it is left in the queue for the channel's next
// reader. A sender that cancelled itself is not cancelled back.
TEST_F(Xmodem, FailedReceiveLeavesNothingOfTheTransferBehind) {
  const std::string s2 = pattern(128, 6);
  const std::string sLate = block(2, pattern(1024, 7)) + std::string(10, '\x18') + std::string(10, '\x08');
  struct Case {
    const char* zName;
    std::vector<STEP> script;
    std::string sUnit;
  } const cases[] = {
      {"silence between blocks", {{1, block(1, s2)}, {1, ""}, {8, sLate}}, kC + kAck + kEightCan},
      {"the sender cancels, then talks on", {{1, block(1, s2)}, {1, kCan + kCan + sLate}}, kC + kAck},
      {"more than ten refusals",
       {{1, block(1, s2, 1)},
        {1, block(1, s2, 1)},
        {1, block(1, s2, 1)},
        {1, block(1, s2, 1)},
        {1, block(1, s2, 1)},
        {1, block(1, s2, 1)},
        {1, block(1, s2, 1)},
        {1, block(1, s2, 1)},
        {1, block(1, s2, 1)},
        {1, block(1, s2, 1)},
        {1, block(1, s2, 1)},
        {9, sLate}},
       kC + std::string(11, '\x15') + kEightCan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zName);
    Line line(c.script);
    std::vector<BYTE> buffer(1024);
    S32 s32Size = 1024;
    EXPECT_FALSE(U_XMODEM_bReceive(2, buffer.data(), &s32Size, nullptr, nullptr));
    EXPECT_EQ(line.unitSent(), c.sUnit);
    EXPECT_TRUE(line.scriptDone());
    EXPECT_EQ(L_QUEUE_Inquire(Q_RECEIVE_UART2), 0);
    // Quiet for a second after the last byte of the sender.
    EXPECT_GT(line.now() - line.lastReplyAt(), 999u);
  }
}

TEST_F(Xmodem, ElevenRefusalsInARowCancel) {
  const std::string sBad = block(1, pattern(128), 0x8000);
  std::vector<STEP> script;
  for (int i = 0; i < 11; ++i) script.push_back({1, sBad});
  Line line(script);
  std::vector<BYTE> buffer(1024);
  S32 s32Size = 1024;
  EXPECT_FALSE(U_XMODEM_bReceive(2, buffer.data(), &s32Size, nullptr, nullptr));
  EXPECT_EQ(line.unitSent(), kC + std::string(11, '\x15') + kEightCan);
  EXPECT_EQ(s32Size, 0);
}

TEST_F(Xmodem, BlockFunctionTakesEachBlockAndAFinalCall) {
  const std::string s1 = pattern(1024, 4);
  const std::string s2 = pattern(128, 5);
  {
    SCOPED_TRACE("two blocks");
    Line line({{1, block(1, s1)}, {1, block(2, s2)}, {1, kEot}, {1, kEot}});
    std::vector<BYTE> buffer(1024);
    S32 s32Size = 1024;
    SINK sink;
    EXPECT_TRUE(U_XMODEM_bReceive(2, buffer.data(), &s32Size, takeBlock, &sink));
    EXPECT_EQ(s32Size, 128);  // the last block's length
    EXPECT_EQ(sink.sData, s1 + s2);
    const std::vector<std::pair<U32, bool>> calls = {{1024, true}, {128, true}, {0, false}};
    EXPECT_EQ(sink.calls, calls);
  }
  {
    SCOPED_TRACE("an EOT first gives only the final call");
    Line line({{1, kEot}, {1, kEot}});
    std::vector<BYTE> buffer(1024);
    S32 s32Size = 1024;
    SINK sink;
    EXPECT_TRUE(U_XMODEM_bReceive(2, buffer.data(), &s32Size, takeBlock, &sink));
    EXPECT_EQ(s32Size, 0);
    const std::vector<std::pair<U32, bool>> calls = {{0, false}};
    EXPECT_EQ(sink.calls, calls);
  }
  {
    SCOPED_TRACE("a failed transfer also ends with the final call");
    Line line({{1, block(1, s2)}});
    std::vector<BYTE> buffer(1024);
    S32 s32Size = 1024;
    SINK sink;
    EXPECT_FALSE(U_XMODEM_bReceive(2, buffer.data(), &s32Size, takeBlock, &sink));
    const std::vector<std::pair<U32, bool>> calls = {{128, true}, {0, false}};
    EXPECT_EQ(sink.calls, calls);
  }
}

TEST_F(Xmodem, ReceiverAsksAboutOnceASecondForTwoMinutes) {
  Line line({});
  std::vector<BYTE> buffer(1024);
  S32 s32Size = 1024;
  const U32 u32Start = line.now();
  EXPECT_FALSE(U_XMODEM_bReceive(2, buffer.data(), &s32Size, nullptr, nullptr));
  const U32 u32Took = line.now() - u32Start;
  EXPECT_GT(u32Took, 119999u);
  EXPECT_LT(u32Took, 122200u);  // and a second of quiet line after the cancel
  // One 'C' per wait of a little over a second, then the cancel.
  const std::string sSent = line.unitSent();
  ASSERT_GE(sSent.size(), kEightCan.size());
  const std::string sCs = sSent.substr(0, sSent.size() - kEightCan.size());
  EXPECT_EQ(sSent.substr(sCs.size()), kEightCan);
  EXPECT_EQ(sCs, std::string(sCs.size(), 'C'));
  EXPECT_GE(sCs.size(), 115u);
  EXPECT_LE(sCs.size(), 120u);
}

}  // namespace

}  // namespace test_xmodem
