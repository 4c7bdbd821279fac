// Anchor protocol requests: the registry of waiting callers with its
// time-outs, dispatch of received messages, and the unit's own answers. The
// transport is a loop-back hook that records each message and its composed
// text; time passes only by the test's ticks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "accessories/u_authentication.h"
#include "accessories/u_bluetooth_vorrel.h"
#include "json_support.h"
#include "vorrel_samples.h"
#include "support/scratch_root.h"

namespace test_vorrel_requests {

namespace {

// ---------------------------------------------------------------------------
// The loop-back transport

struct Sent {
  // The message exactly as handed to the hook, copied so later changes by the module cannot alter
  // what the test checks.
  vorrelMessage msg;
  std::string sText;  // as composed for the link
};
// Every message the hook received, in sending order. SetUp empties it, nothing else removes
// entries, and lastId() reads its last element.
std::vector<Sent> s_sent;
// The value the hook returns. Tests set distinctive values such as 9, 3 or 4 to show that a
// request passes the hook's result straight back to its caller.
int s_nHookResult = 0;

// Stands in for the link. It composes the message with the module's own composer into a 4096-byte
// buffer, expects a positive length, and stores both the message and its text. It checks that the
// parameter is &s_sent, since SetUp registers the hook with that parameter.
int loopBack(vorrelMessage* pMsg, void* pParam) {
  EXPECT_EQ(pParam, &s_sent);
  std::vector<U8> buffer(4096);
  const int n =
      U_BLUETOOTH_VORREL_nComposeVorrelMessage(pMsg, buffer.data(), static_cast<int>(buffer.size()));
  EXPECT_GT(n, 0);
  // A non-positive length keeps an empty text instead of building a range that runs backwards.
  s_sent.push_back({*pMsg, std::string(buffer.begin(), buffer.begin() + (n > 0 ? n : 0))});
  return s_nHookResult;
}

// ---------------------------------------------------------------------------
// Recording callbacks: one line per call, "type id result values".

std::vector<std::string> s_calls;
// Runs parallel to s_calls: index i holds the address given to the i-th recorded call.
std::vector<vorrelAddress> s_callAddresses;
// Every callback returns this value. Because 5 differs from 0 and -1, a test can tell three
// outcomes apart: a result that came through a callback, a registered entry that had no callback,
// and a message that found no entry.
int s_nCallbackResult = 5;

// Formats one call as, for example, "mode id=1001 type=1 method=1 result=0 [2]". Enums are printed
// as numbers. " foreign parameter" is appended when the parameter is not CALLER, so a caller
// parameter that went astray shows up in string comparisons.
void record(const char* zType, vorrelAddress* pAddress, U32 u32MsgId, vorrelMsgType eMsgType,
            vorrelMethod eMethod, vorrelResultCode eResult, const std::string& sValues, void* pParam) {
  std::ostringstream ss;
  ss << zType << " id=" << u32MsgId << " type=" << eMsgType << " method=" << eMethod << " result=" << eResult
     << " [" << sValues << "]" << (pParam == &s_calls ? "" : " foreign parameter");
  s_calls.push_back(ss.str());
  s_callAddresses.push_back(*pAddress);
}

// Callback for requests that carry no values; its bracketed part stays empty.
int onResult(vorrelAddress* a, U32 id, vorrelMsgType t, vorrelMethod m, vorrelResultCode r, void* p) {
  record("result", a, id, t, m, r, "", p);
  return s_nCallbackResult;
}
// Records the single mode value, so a soft-bottom answer appears as "[2]" and a time-out as
// "[-1]".
int onMode(vorrelAddress* a, U32 id, vorrelMsgType t, vorrelMethod m, vorrelResultCode r, vorrelModeType e,
           void* p) {
  record("mode", a, id, t, m, r, std::to_string(e), p);
  return s_nCallbackResult;
}
// Records the left and right states separated by a comma, in that order.
int onState(vorrelAddress* a, U32 id, vorrelMsgType t, vorrelMethod m, vorrelResultCode r, vorrelStateType l,
            vorrelStateType rs, void* p) {
  record("state", a, id, t, m, r, std::to_string(l) + "," + std::to_string(rs), p);
  return s_nCallbackResult;
}
// Records the left and right depths as plain integers, so a negative depth such as -1 keeps its
// sign.
int onDepth(vorrelAddress* a, U32 id, vorrelMsgType t, vorrelMethod m, vorrelResultCode r, int l, int rd,
            void* p) {
  record("depth", a, id, t, m, r, std::to_string(l) + "," + std::to_string(rd), p);
  return s_nCallbackResult;
}
// Records the LED type, LED intensity and panel intensity, in that order.
int onLeds(vorrelAddress* a, U32 id, vorrelMsgType t, vorrelMethod m, vorrelResultCode r, vorrelLedType l,
           vorrelIntensityType li, vorrelIntensityType pi, void* p) {
  record("leds", a, id, t, m, r, std::to_string(l) + "," + std::to_string(li) + "," + std::to_string(pi), p);
  return s_nCallbackResult;
}
// Records the left and right accessory power values, in that order.
int onPower(vorrelAddress* a, U32 id, vorrelMsgType t, vorrelMethod m, vorrelResultCode r, vorrelPowerType l,
            vorrelPowerType rp, void* p) {
  record("power", a, id, t, m, r, std::to_string(l) + "," + std::to_string(rp), p);
  return s_nCallbackResult;
}
// Prints the MAC from BD_ADDR5 down to BD_ADDR0, with no separators. "0A:0B:0C:0D:0E:0F" in the
// protocol text is therefore recorded as "0A0B0C0D0E0F". A null MAC is recorded as "none", which
// is what a time-out produces.
int onDevice(vorrelAddress* a, U32 id, vorrelMsgType t, vorrelMethod m, vorrelResultCode r, BD_ADDR_t* pMac,
             vorrelPeerType peer, char* zName, char* zSerial, int nVersion, int nBattery, BOOLEAN bConnected,
             vorrelDesignationType eDesignation, void* p) {
  char acMac[24] = "none";
  if (pMac != nullptr) {
    snprintf(acMac, sizeof acMac, "%02X%02X%02X%02X%02X%02X", pMac->BD_ADDR5, pMac->BD_ADDR4, pMac->BD_ADDR3,
             pMac->BD_ADDR2, pMac->BD_ADDR1, pMac->BD_ADDR0);
  }
  std::ostringstream ss;
  ss << acMac << "," << peer << "," << zName << "," << zSerial << "," << nVersion << "," << nBattery << ","
     << static_cast<int>(bConnected) << "," << eDesignation;
  record("device", a, id, t, m, r, ss.str(), p);
  return s_nCallbackResult;
}
// Records the byte count carried by a software-update answer.
int onUpdate(vorrelAddress* a, U32 id, vorrelMsgType t, vorrelMethod m, vorrelResultCode r, int n, void* p) {
  record("update", a, id, t, m, r, std::to_string(n), p);
  return s_nCallbackResult;
}
// Records the 64-bit challenge answer in decimal, so the full range up to 18446744073709551615 can
// be checked.
int onAuth(vorrelAddress* a, U32 id, vorrelMsgType t, vorrelMethod m, vorrelResultCode r, U64 u64, void* p) {
  record("auth", a, id, t, m, r, std::to_string(u64), p);
  return s_nCallbackResult;
}

// The peer every request goes to: a six-byte Bluetooth address on channel 1.
vorrelAddress s_sPeer = {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, 1};
// The peer's address and channel (the record's padding is not compared).
bool samePeer(const vorrelAddress& a) {
  // Compares only the address bytes and the channel field, so padding bytes in the record never
  // affect the result.
  return memcmp(&a.addr, &s_sPeer.addr, sizeof a.addr) == 0 && a.nChannel == s_sPeer.nChannel;
}
// Differs from s_sPeer only in the last address byte. Answers from this address must not match the
// peer's entries.
vorrelAddress s_sOther = {{0x11, 0x22, 0x33, 0x44, 0x55, 0x67}, 1};
// The parameter every request passes. It equals &s_calls, so record() flags any other parameter a
// callback receives.
void* const CALLER = &s_calls;

// Each test starts with no registered callbacks for the peer, the loop-back hook installed with
// &s_sent, empty records and a hook result of 0. TearDown removes the hook and the peer's
// callbacks again.
class VorrelRequests : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_root.file("/tmp/varnoth"));
    // Clears any entries left for the peer, so registry tests start from an empty table.
    U_BLUETOOTH_VORREL_nClearAllCallbacks(&s_sPeer);
    U_BLUETOOTH_VORREL_nSetVorrelControlMsgCallback(loopBack, &s_sent);
    s_sent.clear();
    s_calls.clear();
    s_callAddresses.clear();
    s_nHookResult = 0;
  }
  void TearDown() override {
    // Unregistering the hook keeps later sends from reaching loopBack after the test's
    // expectations are finished.
    U_BLUETOOTH_VORREL_nSetVorrelControlMsgCallback(nullptr, nullptr);
    U_BLUETOOTH_VORREL_nClearAllCallbacks(&s_sPeer);
  }

  // Parses a received text from the address and executes it.
  int receive(const std::string& sText, vorrelAddress sFrom = s_sPeer) {
    vorrelMessage msg;
    EXPECT_EQ(U_BLUETOOTH_VORREL_nParseVorrelMessage(&sFrom, reinterpret_cast<const U8*>(sText.c_str()),
                                                     static_cast<int>(sText.size()), &msg),
              0)
        << sText;
    return U_BLUETOOTH_VORREL_nExecuteVorrelMessage(&msg);
  }

  // Each call advances the module's clock by one tick. An unanswered request times out on its
  // twentieth tick.
  void tick(int n) {
    for (int i = 0; i < n; i++) {
      U_BLUETOOTH_VORREL_vTimerTick();
    }
  }

  // The id of the most recently sent message, or 0 when nothing has been sent yet.
  U32 lastId() const { return s_sent.empty() ? 0 : s_sent.back().msg.u32MsgId; }

  SUPPORT_ScratchRoot m_root;
};

// Builds a response text. sOutput is inserted as raw JSON, so "null" or an object literal both
// fit. With ("getVorrelMode", 1001, "vorrelResultSuccess", "null") the text ends in
// "\"output\":null}".
std::string response(const char* zMethod, U32 u32Id, const char* zResult, const std::string& sOutput) {
  return std::string(R"({"apiver":1,"id":)") + std::to_string(u32Id) +
         R"(,"type":"vorrelMsgRsp","method":")" + zMethod + R"(","result":")" + zResult + R"(","output":)" +
         sOutput + "}";
}

// Builds a notification with the same id as the subscription it belongs to, carrying its values in
// "notify".
std::string notification(const char* zMethod, U32 u32Id, const std::string& sNotify) {
  return std::string(R"({"apiver":1,"id":)") + std::to_string(u32Id) +
         R"(,"type":"vorrelMsgNotify","method":")" + zMethod + R"(","notify":)" + sNotify + "}";
}

// A NAK carries only the id and method, with no result and no output member.
std::string nak(const char* zMethod, U32 u32Id) {
  return std::string(R"({"apiver":1,"id":)") + std::to_string(u32Id) +
         R"(,"type":"vorrelMsgNak","method":")" + zMethod + "\"}";
}

// A device description. onDevice records it as "0A0B0C0D0E0F,9,bow,S1,2100,77,1,1": MAC, peer type
// 9, name, serial, version, battery, connected 1 and designation 1.
const std::string DEVICE_OUTPUT =
    R"({"designation":"vorrelDesignationRight","macAddress":"0A:0B:0C:0D:0E:0F","peerType":"vorrelPeerTypeVorrel",)"
    R"("deviceName":"bow","version":2100,"connected":true,"battery":77,"serialNumber":"S1"})";

// One row per request function: how to issue it, the JSON input it must compose, an answer's
// output, and what the callback must record for that answer.
struct RequestCase {
  const char* zMethod;
  // Issues the request to s_sPeer with CALLER as parameter and returns the request function's
  // result.
  std::function<int()> request;
  const char* zInput;     // the "input" member as sent
  const char* zOutput;    // a response's "output" member
  const char* zCallback;  // what the callback records for that response
  // True when the entry is freed by its first answer. False when the same id keeps answering, as
  // with subscriptions, device information, software updates and challenges.
  bool bOneTime;
};

// Initialised from 0x06 up to 0x01, yet forgetDevice must send "01:02:03:04:05:06", so the
// composer writes the bytes in the reverse of this order.
BD_ADDR_t s_sMac = {0x06, 0x05, 0x04, 0x03, 0x02, 0x01};

const std::vector<RequestCase>& requestCases() {
  // Built once and shared, so the main test's final loop can index s_sent by the same row number.
  static const std::vector<RequestCase> cases = {
      {"setVorrelMode",
       [] { return U_BLUETOOTH_VORREL_nSetVorrelMode(&s_sPeer, vorrelModeRoughWater, onResult, CALLER); },
       R"({"mode":"vorrelModeRoughWater"})", "null", "result", true},
      {"getVorrelMode", [] { return U_BLUETOOTH_VORREL_nGetVorrelMode(&s_sPeer, onMode, CALLER); }, "null",
       R"({"mode":"vorrelModeSoftBottom"})", "mode [2]", true},
      {"notifyVorrelMode",
       [] { return U_BLUETOOTH_VORREL_nNotifyVorrelMode(&s_sPeer, TRUE, onMode, CALLER); },
       R"({"enable":true})", R"({"mode":"vorrelModeStandard"})", "mode [0]", false},
      {"deployVorrel",
       [] { return U_BLUETOOTH_VORREL_nDeployVorrel(&s_sPeer, vorrelTargetLeft, onResult, CALLER); },
       R"({"target":"vorrelTargetLeft"})", "null", "result", true},
      {"retractVorrel",
       [] { return U_BLUETOOTH_VORREL_nRetractVorrel(&s_sPeer, vorrelTargetRight, onResult, CALLER); },
       R"({"target":"vorrelTargetRight"})", "null", "result", true},
      {"pauseVorrel",
       [] { return U_BLUETOOTH_VORREL_nPauseVorrel(&s_sPeer, vorrelTargetAll, onResult, CALLER); },
       R"({"target":"vorrelTargetAll"})", "null", "result", true},
      {"getVorrelState", [] { return U_BLUETOOTH_VORREL_nGetVorrelState(&s_sPeer, onState, CALLER); }, "null",
       R"({"leftState":"vorrelStateDeployed","rightState":"vorrelStateManual"})", "state [3,7]", true},
      {"notifyVorrelState",
       [] { return U_BLUETOOTH_VORREL_nNotifyVorrelState(&s_sPeer, FALSE, onState, CALLER); },
       R"({"enable":false})", R"({"leftState":"vorrelStateHome","rightState":"vorrelStateStop"})",
       "state [0,6]", false},
      {"getVorrelDepth", [] { return U_BLUETOOTH_VORREL_nGetVorrelDepth(&s_sPeer, onDepth, CALLER); }, "null",
       R"({"leftDepth":12,"rightDepth":-1})", "depth [12,-1]", true},
      {"notifyVorrelDepth",
       [] { return U_BLUETOOTH_VORREL_nNotifyVorrelDepth(&s_sPeer, TRUE, onDepth, CALLER); },
       R"({"enable":true})", R"({"leftDepth":3,"rightDepth":4})", "depth [3,4]", false},
      {"setVorrelLeds",
       [] {
         return U_BLUETOOTH_VORREL_nSetVorrelLeds(&s_sPeer, vorrelLedAccent, vorrelIntensityMedium, onResult,
                                                  CALLER);
       },
       R"({"ledType":"vorrelLedAccent","ledIntensity":"vorrelIntensityMedium"})", "null", "result", true},
      {"getVorrelLeds", [] { return U_BLUETOOTH_VORREL_nGetVorrelLeds(&s_sPeer, onLeds, CALLER); }, "null",
       R"({"ledType":"vorrelLedPanel","ledIntensity":"vorrelIntensityLow","panelIntensity":"vorrelIntensityHigh"})",
       "leds [3,1,3]", true},
      {"notifyVorrelLeds",
       [] { return U_BLUETOOTH_VORREL_nNotifyVorrelLeds(&s_sPeer, TRUE, onLeds, CALLER); },
       R"({"enable":true})",
       R"({"ledType":"vorrelLedOff","ledIntensity":"vorrelIntensityOff","panelIntensity":"vorrelIntensityMedium"})",
       "leds [0,0,2]", false},
      {"cycleVorrelLeds", [] { return U_BLUETOOTH_VORREL_nCycleVorrelLeds(&s_sPeer, onResult, CALLER); },
       "null", "null", "result", true},
      {"setAccessoryPower",
       [] {
         return U_BLUETOOTH_VORREL_nSetAccessoryPower(&s_sPeer, vorrelTargetLeft, vorrelPowerOn, onResult,
                                                      CALLER);
       },
       R"({"accessoryPower":"vorrelPowerOn","target":"vorrelTargetLeft"})", "null", "result", true},
      {"getAccessoryPower", [] { return U_BLUETOOTH_VORREL_nGetAccessoryPower(&s_sPeer, onPower, CALLER); },
       "null", R"({"leftAccessoryPower":"vorrelPowerOn","rightAccessoryPower":"vorrelPowerOff"})",
       "power [1,0]", true},
      {"notifyAccessoryPower",
       [] { return U_BLUETOOTH_VORREL_nNotifyAccessoryPower(&s_sPeer, TRUE, onPower, CALLER); },
       R"({"enable":true})",
       R"({"leftAccessoryPower":"vorrelPowerOff","rightAccessoryPower":"vorrelPowerOn"})", "power [0,1]",
       false},
      {"pairingEvent",
       [] {
         return U_BLUETOOTH_VORREL_nPairingEvent(&s_sPeer, vorrelPairingEventPairedClassic, onResult, CALLER);
       },
       R"({"pairingEvent":"vorrelPairingEventPairedClassic"})", "null", "result", true},
      {"setVorrelDesignation",
       [] {
         return U_BLUETOOTH_VORREL_nSetVorrelDesignation(&s_sPeer, vorrelDesignationRight, onResult, CALLER);
       },
       R"({"designation":"vorrelDesignationRight"})", "null", "result", true},
      {"reverseVorrelDesignation",
       [] { return U_BLUETOOTH_VORREL_nReverseVorrelDesignation(&s_sPeer, onResult, CALLER); }, "null",
       "null", "result", true},
      {"setManualMode",
       [] { return U_BLUETOOTH_VORREL_nSetManualMode(&s_sPeer, vorrelTargetAll, TRUE, onResult, CALLER); },
       R"({"enable":true,"target":"vorrelTargetAll"})", "null", "result", true},
      {"forgetDevice", [] { return U_BLUETOOTH_VORREL_nForgetDevice(&s_sPeer, &s_sMac, onResult, CALLER); },
       R"({"macAddress":"01:02:03:04:05:06"})", "null", "result", true},
      {"getDeviceInfo", [] { return U_BLUETOOTH_VORREL_nGetDeviceInfo(&s_sPeer, onDevice, CALLER); }, "null",
       DEVICE_OUTPUT.c_str(), "device [0A0B0C0D0E0F,9,bow,S1,2100,77,1,1]", false},
      {"startSwUpdate", [] { return U_BLUETOOTH_VORREL_nStartSwUpdate(&s_sPeer, onUpdate, 70000, CALLER); },
       R"({"numBytes":70000})", R"({"numBytes":4096})", "update [4096]", false},
      {"queryPort", [] { return U_BLUETOOTH_VORREL_nQueryPort(&s_sPeer, 2, onDevice, CALLER); },
       R"({"port":2})", DEVICE_OUTPUT.c_str(), "device [0A0B0C0D0E0F,9,bow,S1,2100,77,1,1]", true},
      {"disconnectPort", [] { return U_BLUETOOTH_VORREL_nDisconnectPort(&s_sPeer, 3, onDevice, CALLER); },
       R"({"port":3})", DEVICE_OUTPUT.c_str(), "device [0A0B0C0D0E0F,9,bow,S1,2100,77,1,1]", true},
      {"authChallenge",
       [] {
         // The challenge 0x123456789AB must appear as 1250999896491 in the input: 0x12345678 ×
         // 4096 = 1250999894016, plus 0x9AB = 2475.
         return U_BLUETOOTH_VORREL_nSendAuthenticationCommand(&s_sPeer, onAuth, 4, 0x123456789ABULL, CALLER);
       },
       R"({"encryptionKey":4,"data":1250999896491})", R"({"data":18446744073709551615})",
       "auth [18446744073709551615]", false},
  };
  return cases;
}

// For each row: the request returns the hook's result 9 and sends exactly one message. Ids rise by
// one from row to row. The message keeps the peer, CALLER and a callback, and its text must match
// the expected command as JSON. A success answer then reaches the callback once, and a repeated
// answer shows whether the entry was freed.
TEST_F(VorrelRequests, EveryRequestSendsItsCommandAndGetsItsAnswers) {
  // Holds the composed and expected texts as files, for one JSON comparison at the end.
  SUPPORT_TempDir dir;
  std::vector<std::string> pairs;
  // A value no request produces by itself, so EXPECT_EQ(…, 9) proves the hook's result is passed
  // back.
  s_nHookResult = 9;
  U32 u32Id = 0;
  for (const RequestCase& c : requestCases()) {
    SCOPED_TRACE(c.zMethod);
    const size_t nSent = s_sent.size();
    EXPECT_EQ(c.request(), 9);  // the hook's result
    ASSERT_EQ(s_sent.size(), nSent + 1);
    const vorrelMessage& m = s_sent.back().msg;
    // The first row has no previous id to compare against.
    if (u32Id != 0) {
      EXPECT_EQ(m.u32MsgId, u32Id + 1);
    }
    u32Id = m.u32MsgId;
    EXPECT_TRUE(samePeer(m.sVorrelAddress));
    EXPECT_EQ(m.pParam, CALLER);
    EXPECT_NE(m.pfCallback, nullptr);
    // The expected command. It is compared as JSON rather than as a string, because the composer
    // lays out text differently; the challenge test finds "\"data\" : " followed by a newline.
    const std::string sExpected = std::string(R"({"apiver":1,"id":)") + std::to_string(u32Id) +
                                  R"(,"type":"vorrelMsgCmd","method":")" + c.zMethod + R"(","input":)" +
                                  c.zInput + "}";
    // Files are named 0, 1, 2 and so on, so pair i consists of file 2i (composed) and file 2i+1
    // (expected).
    pairs.push_back(dir.write(std::to_string(pairs.size()), s_sent.back().sText));
    pairs.push_back(dir.write(std::to_string(pairs.size()), sExpected));

    // The answer reaches the callback of the request's type with its values;
    // a one-time entry is then gone, a lasting one answers again.
    s_calls.clear();
    const std::string sAnswer = response(c.zMethod, u32Id, "vorrelResultSuccess", c.zOutput);
    EXPECT_EQ(receive(sAnswer), s_nCallbackResult);
    ASSERT_EQ(s_calls.size(), 1u);
    const std::string sCall = s_calls[0];
    // The callback kind is the word before the first space: "mode" from "mode [2]". For "result"
    // there is no space, so npos makes substr take the whole string.
    const std::string sHead = std::string(c.zCallback).substr(0, std::string(c.zCallback).find(' '));
    EXPECT_EQ(sCall.substr(0, sCall.find(' ')), sHead);
    // type=1 is how record() prints a response; notifications print 2 and NAKs 3.
    EXPECT_NE(sCall.find(" id=" + std::to_string(u32Id) + " type=1 method="), std::string::npos) << sCall;
    EXPECT_NE(sCall.find("result=0"), std::string::npos) << sCall;
    // Values are checked only when the expected call has a bracketed part; "result" rows have
    // none.
    const size_t nValues = std::string(c.zCallback).find(' ');
    if (nValues != std::string::npos) {
      EXPECT_NE(sCall.find(std::string(c.zCallback).substr(nValues + 1)), std::string::npos) << sCall;
    }
    EXPECT_EQ(sCall.find("foreign"), std::string::npos);
    EXPECT_TRUE(samePeer(s_callAddresses[0]));
    // The same answer again: a freed one-time entry yields -1 and no call, while a lasting entry
    // calls back a second time.
    EXPECT_EQ(receive(sAnswer), c.bOneTime ? -1 : s_nCallbackResult);
    EXPECT_EQ(s_calls.size(), c.bOneTime ? 1u : 2u);
  }
  // One line per pair is expected. Line i compares s_sent[i] with its expected text, which works
  // because answers received here send nothing.
  const auto lines = SUPPORT_JsonOracle("equal", pairs);
  ASSERT_EQ(lines.size(), requestCases().size()) << "python3 did not read the commands";
  for (size_t i = 0; i < lines.size(); i++) {
    EXPECT_EQ(lines[i], "equal") << requestCases()[i].zMethod << "\n" << s_sent[i].sText;
  }
}

// Every test runs in a process of its own (CTest): the module is as at start.
TEST_F(VorrelRequests, TheFirstRequestAfterStartIsId1001) {
  // Requests without a callback or parameter are still sent and still consume an id.
  U_BLUETOOTH_VORREL_nCycleVorrelLeds(&s_sPeer, nullptr, nullptr);
  U_BLUETOOTH_VORREL_nGetVorrelMode(&s_sPeer, nullptr, nullptr);
  ASSERT_EQ(s_sent.size(), 2u);
  EXPECT_EQ(s_sent[0].msg.u32MsgId, 1001u);
  EXPECT_EQ(s_sent[1].msg.u32MsgId, 1002u);
}

// Each case issues one request and ticks 19 times without any call. The twentieth tick calls back
// with result=7 and the defaults for a missing answer: -1 for enum values, 0,0 for depths, "none"
// and empty strings for device data. Software updates and challenges time out silently, and one
// more tick never produces a second call.
TEST_F(VorrelRequests, TimeOutsCallOnTheTwentiethTick) {
  const struct {
    const char* zName;
    std::function<int()> request;
    const char* zCall;  // NULL: no call on a time-out
  } cases[] = {
      {"result", [] { return U_BLUETOOTH_VORREL_nDeployVorrel(&s_sPeer, vorrelTargetAll, onResult, CALLER); },
       "result id=%u type=1 method=3 result=7 []"},
      {"mode", [] { return U_BLUETOOTH_VORREL_nGetVorrelMode(&s_sPeer, onMode, CALLER); },
       "mode id=%u type=1 method=1 result=7 [-1]"},
      {"state", [] { return U_BLUETOOTH_VORREL_nGetVorrelState(&s_sPeer, onState, CALLER); },
       "state id=%u type=1 method=6 result=7 [-1,-1]"},
      {"depth", [] { return U_BLUETOOTH_VORREL_nNotifyVorrelDepth(&s_sPeer, TRUE, onDepth, CALLER); },
       "depth id=%u type=1 method=9 result=7 [0,0]"},
      {"leds", [] { return U_BLUETOOTH_VORREL_nGetVorrelLeds(&s_sPeer, onLeds, CALLER); },
       "leds id=%u type=1 method=11 result=7 [-1,-1,-1]"},
      {"accessory power", [] { return U_BLUETOOTH_VORREL_nGetAccessoryPower(&s_sPeer, onPower, CALLER); },
       "power id=%u type=1 method=15 result=7 [-1,-1]"},
      {"device information", [] { return U_BLUETOOTH_VORREL_nGetDeviceInfo(&s_sPeer, onDevice, CALLER); },
       "device id=%u type=1 method=22 result=7 [none,-1,,,0,0,0,-1]"},
      {"software update", [] { return U_BLUETOOTH_VORREL_nStartSwUpdate(&s_sPeer, onUpdate, 10, CALLER); },
       nullptr},
      {"authentication",
       [] { return U_BLUETOOTH_VORREL_nSendAuthenticationCommand(&s_sPeer, onAuth, 1, 2, CALLER); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zName);
    s_calls.clear();
    c.request();
    // Read right after the request, before ticking, since only the request sends anything.
    const U32 u32Id = lastId();
    tick(19);
    EXPECT_TRUE(s_calls.empty());
    tick(1);
    if (c.zCall != nullptr) {
      char ac[128];
      // Fills the case's %u with the request's id, giving for example "result id=1001 type=1
      // method=3 result=7 []".
      snprintf(ac, sizeof ac, c.zCall, u32Id);
      ASSERT_EQ(s_calls.size(), 1u);
      EXPECT_EQ(s_calls[0], ac);
      EXPECT_TRUE(samePeer(s_callAddresses[0]));
    } else {
      EXPECT_TRUE(s_calls.empty());
    }
    // A timed-out entry must not fire again on later ticks.
    const size_t nCalls = s_calls.size();
    tick(1);
    EXPECT_EQ(s_calls.size(), nCalls);
  }
}

// After the time-out call, the entry still matches its id. A late answer reaches the callback with
// its real values, and that answer frees the entry.
TEST_F(VorrelRequests, ALateAnswerStillReachesItsCaller) {
  U_BLUETOOTH_VORREL_nGetVorrelMode(&s_sPeer, onMode, CALLER);
  const U32 u32Id = lastId();
  tick(25);
  ASSERT_EQ(s_calls.size(), 1u);
  const std::string sAnswer =
      response("getVorrelMode", u32Id, "vorrelResultSuccess", R"({"mode":"vorrelModeSoftBottom"})");
  EXPECT_EQ(receive(sAnswer), s_nCallbackResult);
  ASSERT_EQ(s_calls.size(), 2u);
  EXPECT_NE(s_calls[1].find("result=0 [2]"), std::string::npos) << s_calls[1];
  EXPECT_EQ(receive(sAnswer), -1);  // the entry is free now
}

// Once a subscription has had its first answer (here after 5 ticks), 100 further ticks bring no
// time-out. Notifications under the same id then arrive as type=2 with their own values.
TEST_F(VorrelRequests, AnsweredSubscriptionsNeverTimeOut) {
  U_BLUETOOTH_VORREL_nNotifyVorrelDepth(&s_sPeer, TRUE, onDepth, CALLER);
  const U32 u32Id = lastId();
  tick(5);
  EXPECT_EQ(receive(response("notifyVorrelDepth", u32Id, "vorrelResultSuccess",
                             R"({"leftDepth":1,"rightDepth":2})")),
            s_nCallbackResult);
  tick(100);
  ASSERT_EQ(s_calls.size(), 1u);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(receive(notification("notifyVorrelDepth", u32Id,
                                   R"({"leftDepth":)" + std::to_string(10 + i) + R"(,"rightDepth":5})")),
              s_nCallbackResult);
  }
  ASSERT_EQ(s_calls.size(), 3u);
  EXPECT_EQ(s_calls[1], "depth id=" + std::to_string(u32Id) + " type=2 method=9 result=0 [10,5]");
  EXPECT_EQ(s_calls[2], "depth id=" + std::to_string(u32Id) + " type=2 method=9 result=0 [11,5]");
}

// Three answers arrive 15 ticks apart, 45 ticks in total. Without restarting, the wait would have
// ended at tick 20. Only vorrelResultNoMoreDevices (recorded as result=1) ends the entry: a later
// answer finds nothing, and 40 ticks bring no time-out.
TEST_F(VorrelRequests, DeviceInformationEndsWithItsFinalAnswer) {
  U_BLUETOOTH_VORREL_nGetDeviceInfo(&s_sPeer, onDevice, CALLER);
  const U32 u32Id = lastId();
  for (const char* zResult : {"vorrelResultSuccess", "vorrelResultSuccess", "vorrelResultNoMoreDevices"}) {
    tick(15);  // every answer but the last starts the time-out again
    EXPECT_EQ(receive(response("getDeviceInfo", u32Id, zResult, DEVICE_OUTPUT)), s_nCallbackResult)
        << zResult;
  }
  EXPECT_EQ(s_calls.size(), 3u);
  EXPECT_NE(s_calls[2].find("result=1 [0A0B0C0D0E0F"), std::string::npos) << s_calls[2];
  EXPECT_EQ(receive(response("getDeviceInfo", u32Id, "vorrelResultSuccess", DEVICE_OUTPUT)), -1);
  tick(40);
  EXPECT_EQ(s_calls.size(), 3u);

  // A software update ends with its completion.
  U_BLUETOOTH_VORREL_nStartSwUpdate(&s_sPeer, onUpdate, 100, CALLER);
  const U32 u32Update = lastId();
  EXPECT_EQ(receive(response("startSwUpdate", u32Update, "vorrelResultSuccess", R"({"numBytes":50})")),
            s_nCallbackResult);
  EXPECT_EQ(
      receive(response("startSwUpdate", u32Update, "vorrelResultUpdateComplete", R"({"numBytes":100})")),
      s_nCallbackResult);
  EXPECT_EQ(receive(response("startSwUpdate", u32Update, "vorrelResultSuccess", R"({"numBytes":1})")), -1);
  EXPECT_EQ(s_calls.size(), 5u);
}

// An answer matches only when address, channel, id and callback type all agree. Another address
// byte, channel 2, the next id or a result-type method under the same id all find nothing, and the
// right answer still arrives afterwards.
TEST_F(VorrelRequests, AnswersReachOnlyTheirCaller) {
  U_BLUETOOTH_VORREL_nGetVorrelMode(&s_sPeer, onMode, CALLER);
  const U32 u32Id = lastId();
  const std::string sOutput = R"({"mode":"vorrelModeStandard"})";
  EXPECT_EQ(receive(response("getVorrelMode", u32Id, "vorrelResultSuccess", sOutput), s_sOther), -1);
  // Same address as the peer; only the channel differs.
  vorrelAddress sOtherChannel = s_sPeer;
  sOtherChannel.nChannel = 2;
  EXPECT_EQ(receive(response("getVorrelMode", u32Id, "vorrelResultSuccess", sOutput), sOtherChannel), -1);
  EXPECT_EQ(receive(response("getVorrelMode", u32Id + 1, "vorrelResultSuccess", sOutput)), -1);
  // Another callback type under the same id and address finds nothing either.
  EXPECT_EQ(receive(response("setVorrelMode", u32Id, "vorrelResultSuccess", "null")), -1);
  EXPECT_TRUE(s_calls.empty());
  EXPECT_EQ(receive(response("getVorrelMode", u32Id, "vorrelResultSuccess", sOutput)), s_nCallbackResult);
  EXPECT_EQ(s_calls.size(), 1u);

  // A registered entry without a callback takes its answer silently.
  U_BLUETOOTH_VORREL_nGetVorrelMode(&s_sPeer, nullptr, CALLER);
  // The entry exists, so dispatch returns 0 instead of -1, and no call is recorded.
  EXPECT_EQ(receive(response("getVorrelMode", lastId(), "vorrelResultSuccess", sOutput)), 0);
  EXPECT_EQ(s_calls.size(), 1u);
}

// A NAK ends a waiting request through its callback as type=3 with result=4. A second NAK finds
// nothing and still returns 0. Values come as zeros, [0,0], unlike the -1 of a time-out. A NAK for
// a challenge or a software update reaches no callback, so only 2 calls are recorded.
TEST_F(VorrelRequests, NaksEndRequestsButNotChallenges) {
  U_BLUETOOTH_VORREL_nSetVorrelMode(&s_sPeer, vorrelModeStandard, onResult, CALLER);
  const U32 u32Id = lastId();
  EXPECT_EQ(receive(nak("setVorrelMode", u32Id)), s_nCallbackResult);
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(s_calls[0], "result id=" + std::to_string(u32Id) + " type=3 method=0 result=4 []");
  EXPECT_EQ(receive(nak("setVorrelMode", u32Id)), 0);  // freed: nothing more
  EXPECT_EQ(s_calls.size(), 1u);

  U_BLUETOOTH_VORREL_nGetVorrelState(&s_sPeer, onState, CALLER);
  EXPECT_EQ(receive(nak("getVorrelState", lastId())), s_nCallbackResult);
  EXPECT_EQ(s_calls.back(), "state id=" + std::to_string(lastId()) + " type=3 method=6 result=4 [0,0]");

  U_BLUETOOTH_VORREL_nSendAuthenticationCommand(&s_sPeer, onAuth, 2, 99, CALLER);
  EXPECT_EQ(receive(nak("authChallenge", lastId())), 0);
  U_BLUETOOTH_VORREL_nStartSwUpdate(&s_sPeer, onUpdate, 5, CALLER);
  EXPECT_EQ(receive(nak("startSwUpdate", lastId())), 0);
  EXPECT_EQ(s_calls.size(), 2u);
}

TEST_F(VorrelRequests, AFullTableSendsWithoutWaiting) {
  // Fills every entry of the callback table; the comment below counts 32 of them.
  for (int i = 0; i < VORREL_CALLBACK_ENTRIES; i++) {
    U_BLUETOOTH_VORREL_nGetVorrelMode(&s_sPeer, onMode, CALLER);
  }
  const U32 u32First = s_sent.front().msg.u32MsgId;
  // Ten ticks, so none of the entries has timed out yet.
  tick(10);
  // All 32 still counting: a 33rd request goes out but waits for nothing.
  s_nHookResult = 3;
  // With no free entry, the request is still sent and returns the hook's result 3, but its answer
  // finds no entry.
  EXPECT_EQ(U_BLUETOOTH_VORREL_nGetVorrelMode(&s_sPeer, onMode, CALLER), 3);
  EXPECT_EQ(s_sent.size(), static_cast<size_t>(VORREL_CALLBACK_ENTRIES + 1));
  const std::string sOutput = R"({"mode":"vorrelModeStandard"})";
  EXPECT_EQ(receive(response("getVorrelMode", lastId(), "vorrelResultSuccess", sOutput)), -1);
  // These ten ticks complete 20 for each of the 32 entries, so each times out once.
  tick(10);
  EXPECT_EQ(s_calls.size(), static_cast<size_t>(VORREL_CALLBACK_ENTRIES));  // the 32 time-outs

  // Mended: entries that timed out no longer block the table. A new request
  // takes the first of them; the others still hear a late answer.
  U_BLUETOOTH_VORREL_nGetVorrelMode(&s_sPeer, onMode, CALLER);
  const U32 u32New = lastId();
  EXPECT_EQ(receive(response("getVorrelMode", u32First, "vorrelResultSuccess", sOutput)), -1);  // taken
  EXPECT_EQ(receive(response("getVorrelMode", u32First + 1, "vorrelResultSuccess", sOutput)),
            s_nCallbackResult);
  EXPECT_EQ(receive(response("getVorrelMode", u32New, "vorrelResultSuccess", sOutput)), s_nCallbackResult);
}

// Answered subscriptions occupy all entries, and even 50 ticks later a get request finds none
// free, so its answer returns -1. The same holds for answered challenges except that they count as
// finished: after clearing, 32 answered challenges still leave an entry for the next get.
TEST_F(VorrelRequests, SubscriptionsAreNeverTaken) {
  const std::string sOutput = R"({"mode":"vorrelModeStandard"})";
  for (int i = 0; i < VORREL_CALLBACK_ENTRIES; i++) {
    U_BLUETOOTH_VORREL_nNotifyVorrelMode(&s_sPeer, TRUE, onMode, CALLER);
    ASSERT_EQ(receive(response("notifyVorrelMode", lastId(), "vorrelResultSuccess", sOutput)),
              s_nCallbackResult);
  }
  tick(50);
  U_BLUETOOTH_VORREL_nGetVorrelMode(&s_sPeer, onMode, CALLER);
  EXPECT_EQ(receive(response("getVorrelMode", lastId(), "vorrelResultSuccess", sOutput)), -1);
  // Every subscription still hears its notifications.
  for (U32 u32Id = s_sent.front().msg.u32MsgId; u32Id < lastId(); u32Id++) {
    EXPECT_EQ(receive(notification("notifyVorrelMode", u32Id, sOutput)), s_nCallbackResult) << u32Id;
  }

  // Answered challenges are finished: a new request may take one.
  U_BLUETOOTH_VORREL_nClearAllCallbacks(&s_sPeer);
  for (int i = 0; i < VORREL_CALLBACK_ENTRIES; i++) {
    U_BLUETOOTH_VORREL_nSendAuthenticationCommand(&s_sPeer, onAuth, 0, 1, CALLER);
    ASSERT_EQ(receive(response("authChallenge", lastId(), "vorrelResultSuccess", R"({"data":1})")),
              s_nCallbackResult);
  }
  U_BLUETOOTH_VORREL_nGetVorrelMode(&s_sPeer, onMode, CALLER);
  EXPECT_EQ(receive(response("getVorrelMode", lastId(), "vorrelResultSuccess", sOutput)), s_nCallbackResult);
}

TEST_F(VorrelRequests, WithoutAHookRequestsWaitAndTimeOut) {
  // With no hook, the request returns -1 and sends nothing, yet it still registers and times out
  // on tick 20 with result=7.
  U_BLUETOOTH_VORREL_nSetVorrelControlMsgCallback(nullptr, nullptr);
  EXPECT_EQ(U_BLUETOOTH_VORREL_nCycleVorrelLeds(&s_sPeer, onResult, CALLER), -1);
  EXPECT_TRUE(s_sent.empty());
  tick(20);
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_NE(s_calls[0].find("method=13 result=7"), std::string::npos) << s_calls[0];
}

// A command from the peer asking for the unit's own description; the unit answers through the
// hook.
std::string deviceInfoCommand(U32 u32Id) {
  return std::string(R"({"apiver":1,"id":)") + std::to_string(u32Id) +
         R"(,"type":"vorrelMsgCmd","method":"getDeviceInfo","input":null})";
}

// At start the unit answers with the sample text VORREL_DEVICE_INFO_AT_START. After nSetDeviceInfo
// with a 40-character name and a 21-character serial, the answer echoes the id 4000000001, uses
// vorrelResultNoMoreDevices, cuts the name to 32 characters and the serial to 16
// ("SERIAL-012345678"), and prints the MAC in the reverse of its initialisation order.
TEST_F(VorrelRequests, TheUnitDescribesItself) {
  // The description as it is at start (a process of its own, as above).
  EXPECT_EQ(receive(deviceInfoCommand(7)), 0);
  ASSERT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(s_sent[0].sText, VORREL_DEVICE_INFO_AT_START);
  s_sent.clear();

  BD_ADDR_t sMac = {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5};
  // Mended: names and serial numbers longer than their fields are cut.
  EXPECT_EQ(U_BLUETOOTH_VORREL_nSetDeviceInfo(&sMac, vorrelPeerTypeKavra, std::string(40, 'N').c_str(),
                                              "SERIAL-0123456789-XYZ", 3250),
            0);
  // An id above 2^31, so the echoed id must keep all 32 unsigned bits.
  EXPECT_EQ(receive(deviceInfoCommand(4000000001u)), 0);
  ASSERT_EQ(s_sent.size(), 1u);
  const vorrelMessage& m = s_sent[0].msg;
  EXPECT_EQ(m.u32MsgId, 4000000001u);
  EXPECT_EQ(m.eVorrelResult, vorrelResultNoMoreDevices);
  SUPPORT_TempDir dir;
  const auto lines = SUPPORT_JsonOracle(
      "equal",
      {dir.write("ours", s_sent[0].sText),
       dir.write(
           "expected",
           R"({"apiver":1,"id":4000000001,"type":"vorrelMsgRsp","method":"getDeviceInfo",)"
           R"("result":"vorrelResultNoMoreDevices","output":{"designation":"vorrelDesignationPeripheral",)"
           R"("macAddress":"A5:B4:C3:D2:E1:F0","peerType":"vorrelPeerTypeKavra","deviceName":")" +
               std::string(32, 'N') +
               R"(","version":3250,"connected":true,"battery":0,"serialNumber":"SERIAL-012345678"}})")});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "equal") << s_sent[0].sText;

  // Without a hook the answer is dropped, and the result is still 0.
  U_BLUETOOTH_VORREL_nSetVorrelControlMsgCallback(nullptr, nullptr);
  // The result is 0 here while a challenge without a hook returns -1.
  EXPECT_EQ(receive(deviceInfoCommand(8)), 0);
}

// Builds a challenge command from the peer, giving the key index and the 64-bit data.
std::string challenge(U32 u32Id, int nKey, U64 u64Data) {
  return std::string(R"({"apiver":1,"id":)") + std::to_string(u32Id) +
         R"(,"type":"vorrelMsgCmd","method":"authChallenge","input":{"encryptionKey":)" +
         std::to_string(nKey) + R"(,"data":)" + std::to_string(u64Data) + "}}";
}

// An allocator that always fails, used to make answering a challenge run out of memory.
void* failingAlloc(size_t) { return nullptr; }

// Reads ten rows "n e d" from the key script; row k belongs to key k. Each key answers seven
// challenges, from 0, 1 and the values on either side of 2^32 up to all ones. Every answer must
// arrive through the hook as a success response with the challenge's id, and must match the
// oracle's result for the line "pow c d n".
TEST_F(VorrelRequests, ChallengesAreAnsweredWithThePrivateKey) {
  const auto rows = SUPPORT_Python("scripts/rsa-keys", {});
  ASSERT_EQ(rows.size(), 10u) << "scripts/rsa-keys did not run";
  // Edge values: zero, one, the largest and smallest values around 32 bits, a value with the top
  // bit set, and the largest 64-bit value.
  const U64 au64Challenges[] = {0,      1, 123456789, (U64{1} << 32) - 1, U64{1} << 32, 0xFEDCBA9876543210ULL,
                                ~U64{0}};
  std::vector<std::string> requests;
  std::vector<U64> answers;
  // The hook's result 4 is passed back as the result of receiving the challenge.
  s_nHookResult = 4;
  // Ids run from 500 to 569, one per challenge, and each response must echo its own id.
  U32 u32Id = 500;
  for (int k = 0; k < 10; k++) {
    std::istringstream in(rows[static_cast<size_t>(k)]);
    U64 n = 0, e = 0, d = 0;
    in >> n >> e >> d;
    for (U64 c : au64Challenges) {
      s_sent.clear();
      EXPECT_EQ(receive(challenge(u32Id, k, c)), 4);
      ASSERT_EQ(s_sent.size(), 1u);
      const vorrelMessage& m = s_sent[0].msg;
      EXPECT_EQ(m.u32MsgId, u32Id);
      EXPECT_EQ(m.eMsgType, vorrelMsgRsp);
      EXPECT_EQ(m.eVorrelMethod, vorrelMethodAuthChallenge);
      EXPECT_EQ(m.eVorrelResult, vorrelResultSuccess);
      EXPECT_EQ(m.sVorrelParams.eVorrelParamMask, vorrelParamMaskAuthChallengeRsp);
      // The composed text carries the answer as "\"data\" : " followed by the number and a
      // newline.
      EXPECT_NE(s_sent[0].sText.find("\"data\" : " + std::to_string(m.sVorrelParams.u64AuthData) + "\n"),
                std::string::npos);
      requests.push_back("pow " + std::to_string(c) + " " + std::to_string(d) + " " + std::to_string(n));
      answers.push_back(m.sVorrelParams.u64AuthData);
      u32Id++;
    }
  }
  SUPPORT_TempDir dir;
  std::string sRequests;
  for (const auto& r : requests) {
    sRequests += r + "\n";
  }
  const auto lines = SUPPORT_Python("tests/accessories/crypto_oracle.py", {dir.write("requests", sRequests)});
  ASSERT_EQ(lines.size(), answers.size());
  for (size_t i = 0; i < answers.size(); i++) {
    EXPECT_EQ(std::to_string(answers[i]), lines[i]) << requests[i];
  }

  // Mended: a key the unit does not hold, or no memory, gets no answer.
  s_sent.clear();
  // Key 10 is one past the ten keys, and -1 and 2147483647 are out of range; each is refused with
  // -1 and nothing sent. The same holds when allocation fails.
  EXPECT_EQ(receive(challenge(1, 10, 5)), -1);
  EXPECT_EQ(receive(challenge(2, -1, 5)), -1);
  EXPECT_EQ(receive(challenge(3, 2147483647, 5)), -1);
  U_AUTHENTICATION_vSetAllocator(failingAlloc);
  EXPECT_EQ(receive(challenge(4, 0, 5)), -1);
  U_AUTHENTICATION_vSetAllocator(nullptr);
  EXPECT_TRUE(s_sent.empty());
  U_BLUETOOTH_VORREL_nSetVorrelControlMsgCallback(nullptr, nullptr);
  // Without a hook, a challenge cannot be answered and returns -1.
  EXPECT_EQ(receive(challenge(5, 0, 5)), -1);
}

TEST_F(VorrelRequests, DispatchRefusesWhatNoHandlerServes) {
  // Value-initialised, so every field not set below is zero.
  vorrelMessage msg{};
  msg.eMsgType = vorrelMsgRsp;
  // A method number beyond the shown methods has no handler.
  msg.eVorrelMethod = static_cast<vorrelMethod>(27);
  EXPECT_EQ(U_BLUETOOTH_VORREL_nExecuteVorrelMessage(&msg), -1);
  msg.eVorrelMethod = vorrelMethodUnknown;
  EXPECT_EQ(U_BLUETOOTH_VORREL_nExecuteVorrelMessage(&msg), -1);
  msg.eVorrelMethod = vorrelMethodGetVorrelMode;
  // A message type number no handler serves.
  msg.eMsgType = static_cast<vorrelMsgType>(4);
  EXPECT_EQ(U_BLUETOOTH_VORREL_nExecuteVorrelMessage(&msg), -1);
  EXPECT_EQ(U_BLUETOOTH_VORREL_nExecuteVorrelMessage(nullptr), -1);

  // A notification of a method without notifications is reported.
  fflush(stdout);
  testing::internal::CaptureStdout();
  // setVorrelMode has no notifications, so dispatch returns -1 and prints one error line with the
  // id, type, method, header and parameter mask, ending in "\r\n".
  EXPECT_EQ(receive(std::string(
                R"({"apiver":1,"id":77,"type":"vorrelMsgNotify","method":"setVorrelMode","notify":null})")),
            -1);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "U_BLUETOOTH_VORREL_nHandleError: msgid = 77, type = 2, method = 0, header = 0x0000008f, "
            "param mask = 0x00000000\r\n");

  // Commands the unit does not serve.
  for (
      const char* zCommand :
      {R"({"apiver":1,"id":1,"type":"vorrelMsgCmd","method":"setVorrelMode","input":{"mode":"vorrelModeStandard"}})",
       R"({"apiver":1,"id":2,"type":"vorrelMsgCmd","method":"cycleVorrelLeds","input":null})",
       R"({"apiver":1,"id":3,"type":"vorrelMsgCmd","method":"queryPort","input":{"port":1}})"}) {
    // Each command is refused with -1, and the unit sends no answer.
    EXPECT_EQ(receive(zCommand), -1) << zCommand;
  }
  EXPECT_TRUE(s_sent.empty());

  // The unit sends no notifications of its own.
  EXPECT_EQ(U_BLUETOOTH_VORREL_nSendVorrelModeNotification(nullptr, vorrelModeStandard), -1);
  EXPECT_EQ(U_BLUETOOTH_VORREL_nSendVorrelStateNotification(nullptr, vorrelStateHome, vorrelStateHome), -1);
  EXPECT_EQ(U_BLUETOOTH_VORREL_nSendVorrelDepthNotification(nullptr, 1, 2), -1);
  EXPECT_EQ(U_BLUETOOTH_VORREL_nSendVorrelLedsNotification(nullptr, vorrelLedOff, vorrelIntensityOff,
                                                           vorrelIntensityOff),
            -1);
  EXPECT_EQ(U_BLUETOOTH_VORREL_nSendAccessoryPowerNotification(nullptr, vorrelPowerOff, vorrelPowerOn), -1);
  EXPECT_TRUE(s_sent.empty());
}

// Adding twice under the same address, id and callback type keeps one entry whose parameter is
// replaced, so the lookup yields &nSecond. With TRUE as the last argument, the entry ends at its
// first lookup, and a second lookup returns -1.
TEST_F(VorrelRequests, RegistryUpdatesAnEntryInPlace) {
  int nFirst = 0;
  int nSecond = 0;
  EXPECT_EQ(U_BLUETOOTH_VORREL_nAddCallback(&s_sPeer, 42, vorrelMethodGetVorrelMode, vorrelCallbackTypeMode,
                                            reinterpret_cast<void*>(onMode), &nFirst, TRUE),
            0);
  EXPECT_EQ(U_BLUETOOTH_VORREL_nAddCallback(&s_sPeer, 42, vorrelMethodGetVorrelMode, vorrelCallbackTypeMode,
                                            reinterpret_cast<void*>(onMode), &nSecond, TRUE),
            0);
  void* pfCallback = nullptr;
  void* pParam = nullptr;
  EXPECT_EQ(U_BLUETOOTH_VORREL_nLookupCallback(&s_sPeer, 42, vorrelCallbackTypeMode, &pfCallback, &pParam),
            0);
  EXPECT_EQ(pParam, &nSecond);
  EXPECT_EQ(pfCallback, reinterpret_cast<void*>(onMode));
  EXPECT_EQ(U_BLUETOOTH_VORREL_nLookupCallback(&s_sPeer, 42, vorrelCallbackTypeMode, &pfCallback, &pParam),
            -1);
}

}  // namespace

}  // namespace test_vorrel_requests
