// Anchor protocol messages: framing of received bytes, parsing and checking,
// composing through the work file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "accessories/u_bluetooth_vorrel.h"
#include "json_support.h"
#include "vorrel_samples.h"
#include "support/scratch_root.h"

namespace test_vorrel_messages {

namespace {

// Each case gives where the first complete top-level object starts and how many bytes it spans: in
// xx{"a":{"b":1}}yy it starts at 2, and its 13 bytes end at the outer closing brace. An incomplete
// object still reports the position of its opening brace, with size 0. Braces and escaped quotes
// inside strings do not count, and a closing brace before any opening one is skipped.
TEST(VorrelFraming, FindsTheFirstWholeObject) {
  const struct {
    const char* zName;
    std::string sData;
    bool bComplete;
    int nStart;
    int nSize;
  } cases[] = {
      {"object between other bytes", R"(xx{"a":{"b":1}}yy)", true, 2, 13},
      {"cut short", R"({"a":{)", false, 0, 0},
      {"cut short after other bytes", "xx{", false, 2, 0},
      {"no brace", "xxyy", false, 0, 0},
      {"empty", "", false, 0, 0},
      {"first of two", R"({"a":1}{"b":2})", true, 0, 7},
      {"brace inside a string", R"(..{"n":"a}b{"})", true, 2, 12},
      {"escaped quote inside a string", R"({"n":"a\"}"})", true, 0, 12},
      {"escaped backslash ends the string", R"({"n":"a\\"})", true, 0, 11},
      {"open string to the end", R"({"n":"a})", false, 0, 0},
      {"closing brace first", R"(}{"a":1})", true, 1, 7},
  };
  for (const auto& c : cases) {
    int nStart = -1;
    int nSize = -1;
    const BOOLEAN bComplete = U_BLUETOOTH_VORREL_bCompleteVorrelMessage(
        reinterpret_cast<const U8*>(c.sData.data()), static_cast<int>(c.sData.size()), &nStart, &nSize);
    EXPECT_EQ(bComplete != FALSE, c.bComplete) << c.zName;
    EXPECT_EQ(nStart, c.nStart) << c.zName;
    EXPECT_EQ(nSize, c.nSize) << c.zName;
  }
  int nStart = -1;
  int nSize = -1;
  // Null data with a nonzero length is refused.
  EXPECT_EQ(U_BLUETOOTH_VORREL_bCompleteVorrelMessage(nullptr, 5, &nStart, &nSize), FALSE);
  // Both outputs started at -1; a zero sum shows they were reset, as the no-object cases leave
  // each at 0.
  EXPECT_EQ(nStart + nSize, 0);
}

// Address bytes 1 to 6 and channel 3, given to every parse as the message's source.
const vorrelAddress s_sPeer = {{1, 2, 3, 4, 5, 6}, 3};
// The peer's address and channel (the record's padding is not compared).
bool samePeer(const vorrelAddress& a) {
  return memcmp(&a.addr, &s_sPeer.addr, sizeof a.addr) == 0 && a.nChannel == s_sPeer.nChannel;
}

// Parses from a copy of s_sPeer so the message's sVorrelAddress can be compared with samePeer. The
// result is 0 for an accepted message and -1 for a refused one.
int parse(const std::string& sText, vorrelMessage* pMsg) {
  vorrelAddress sSource = s_sPeer;
  return U_BLUETOOTH_VORREL_nParseVorrelMessage(&sSource, reinterpret_cast<const U8*>(sText.c_str()),
                                                static_cast<int>(sText.size()), pMsg);
}

// Builds the four header members with apiver 1 and id 1001, then appends sRest, which must start
// with its own comma. With an empty sRest, a NAK of setVorrelMode gives
// {"apiver":1,"id":1001,"type":"vorrelMsgNak","method":"setVorrelMode"}.
std::string message(const char* zType, const char* zMethod, const std::string& sRest) {
  return std::string(R"({"apiver":1,"id":1001,"type":")") + zType + R"(","method":")" + zMethod + "\"" +
         sRest + "}";
}

// A successful response carrying sOutput as its output member.
std::string rsp(const char* zMethod, const std::string& sOutput) {
  return message("vorrelMsgRsp", zMethod, R"(,"result":"vorrelResultSuccess","output":)" + sOutput);
}

// A getDeviceInfo response with all eight device members. Only the name and serial vary, so their
// length limits and escaping can be tested.
std::string deviceInfo(const std::string& sName, const std::string& sSerial) {
  return rsp("getDeviceInfo", R"({"designation":"vorrelDesignationLeft","macAddress":"01:02:03:04:05:06",)"
                              R"("peerType":"vorrelPeerTypeVorrel","deviceName":")" +
                                  sName + R"(","version":3,"connected":true,"battery":80,"serialNumber":")" +
                                  sSerial + "\"}");
}

// The cases show the parser's rules. The header must hold exactly apiver as the integer 1, an
// integer id, a known type and a known method. Commands need input, responses need result and
// output, and notifications need notify, each of which may be null. A NAK carries no result.
// Parameters must be allowed for the method and type, of the right JSON kind, and named values
// must be known names; an empty output object is refused.
TEST(VorrelParse, HeaderAndParameterChecks) {
  const struct {
    const char* zName;
    std::string sText;
    int nResult;
    std::function<void(const vorrelMessage&)> check;
  } cases[] = {
      {"response without output values",
       R"({"apiver":1,"id":1001,"type":"vorrelMsgRsp","method":"setVorrelMode","result":"vorrelResultSuccess","output":null})",
       0,
       [](const vorrelMessage& m) {
         EXPECT_EQ(m.eMsgType, vorrelMsgRsp);
         EXPECT_EQ(m.eVorrelMethod, vorrelMethodSetVorrelMode);
         EXPECT_EQ(m.eVorrelResult, vorrelResultSuccess);
         // eVorrelHeaderMask records which header members the message held.
         EXPECT_EQ(m.eVorrelHeaderMask, vorrelHeaderMaskRsp);
         EXPECT_EQ(m.sVorrelParams.eVorrelParamMask, vorrelParamMaskNone);
         EXPECT_EQ(m.u32ApiVer, 1u);
         EXPECT_EQ(m.u32MsgId, 1001u);
         EXPECT_EQ(m.eVorrelPeerType, vorrelPeerTypeVorrel);
         EXPECT_TRUE(samePeer(m.sVorrelAddress));
       }},
      {"mode rough water", rsp("getVorrelMode", R"({"mode":"vorrelModeRoughWater"})"), 0,
       [](const vorrelMessage& m) {
         EXPECT_EQ(m.sVorrelParams.eMode, vorrelModeRoughWater);
         EXPECT_EQ(m.sVorrelParams.eVorrelParamMask, vorrelParamMaskMode);
         EXPECT_EQ(m.sVorrelParams.eTarget, vorrelTargetUnknown);  // absent: its default
       }},
      {"mode with output null", rsp("getVorrelMode", "null"), 0,
       [](const vorrelMessage& m) { EXPECT_EQ(m.sVorrelParams.eMode, 0); }},
      {"empty output object", rsp("getVorrelMode", "{}"), -1, nullptr},
      {"unknown mode name", rsp("getVorrelMode", R"({"mode":"vorrelModeUnknown"})"), -1, nullptr},
      {"mode name misspelt", rsp("getVorrelMode", R"({"mode":"vorrelModeRough"})"), -1, nullptr},
      {"extra parameter", rsp("getVorrelMode", R"({"mode":"vorrelModeStandard","enable":true})"), -1,
       nullptr},
      {"parameter of the wrong kind", rsp("getVorrelMode", R"({"mode":1})"), -1, nullptr},
      {"parameter outside the table", rsp("getVorrelMode", R"({"mood":"vorrelModeStandard"})"), -1, nullptr},
      {"output is an array", rsp("getVorrelMode", R"([{"mode":"vorrelModeStandard"}])"), -1, nullptr},
      {"output is a string", rsp("getVorrelMode", R"("vorrelModeStandard")"), -1, nullptr},
      {"command without input", message("vorrelMsgCmd", "getVorrelState", ""), -1, nullptr},
      {"command with input null", message("vorrelMsgCmd", "getVorrelState", R"(,"input":null)"), 0,
       [](const vorrelMessage& m) { EXPECT_EQ(m.eVorrelHeaderMask, vorrelHeaderMaskCmd); }},
      {"response without result", message("vorrelMsgRsp", "setVorrelMode", R"(,"output":null)"), -1, nullptr},
      {"NAK", message("vorrelMsgNak", "setVorrelMode", ""), 0,
       [](const vorrelMessage& m) {
         EXPECT_EQ(m.eMsgType, vorrelMsgNak);
         // A NAK has no result member; the parsed result is vorrelResultInvalidHeader instead.
         EXPECT_EQ(m.eVorrelResult, vorrelResultInvalidHeader);
       }},
      {"NAK with result", message("vorrelMsgNak", "setVorrelMode", R"(,"result":"vorrelResultFailure")"), -1,
       nullptr},
      {"apiver 2", R"({"apiver":2,"id":1,"type":"vorrelMsgNak","method":"setVorrelMode"})", -1, nullptr},
      {"apiver as text", R"({"apiver":"1","id":1,"type":"vorrelMsgNak","method":"setVorrelMode"})", -1,
       nullptr},
      {"id as real", R"({"apiver":1,"id":1.0,"type":"vorrelMsgNak","method":"setVorrelMode"})", -1, nullptr},
      {"id keeps its low 32 bits",
       R"({"apiver":1,"id":4294967298,"type":"vorrelMsgNak","method":"setVorrelMode"})", 0,
       [](const vorrelMessage& m) { EXPECT_EQ(m.u32MsgId, 2u); }},
      {"unknown type name", R"({"apiver":1,"id":1,"type":"vorrelMsgUnknown","method":"setVorrelMode"})", -1,
       nullptr},
      {"unknown method name", R"({"apiver":1,"id":1,"type":"vorrelMsgNak","method":"vorrelMethodUnknown"})",
       -1, nullptr},
      {"member outside the header",
       R"({"apiver":1,"id":1,"type":"vorrelMsgNak","method":"setVorrelMode","x":1})", -1, nullptr},
      {"three members", R"({"apiver":1,"type":"vorrelMsgNak","method":"setVorrelMode"})", -1, nullptr},
      {"array at the top", R"([1,2,3,4,5])", -1, nullptr},
      {"text the decoder refuses", R"({"apiver":1,"id":1,"type":"vorrelMsgNak","method":"setVorrelMode")", -1,
       nullptr},
      {"notification not allowed for the method",
       message("vorrelMsgNotify", "setVorrelMode", R"(,"notify":{"mode":"vorrelModeStandard"})"), -1,
       nullptr},
      {"notification with notify null", message("vorrelMsgNotify", "setVorrelMode", R"(,"notify":null)"), 0,
       [](const vorrelMessage& m) { EXPECT_EQ(m.eVorrelHeaderMask, vorrelHeaderMaskNotification); }},
      {"depth notification",
       message("vorrelMsgNotify", "notifyVorrelDepth",
               R"(,"notify":{"rightDepth":-3,"leftDepth":4294967297})"),
       0,
       [](const vorrelMessage& m) {
         // 4294967297 is 2^32 + 1, so keeping its low 32 bits gives 1, just as the id 4294967298
         // becomes 2; -3 stays -3.
         EXPECT_EQ(m.sVorrelParams.nLeftDepth, 1);
         EXPECT_EQ(m.sVorrelParams.nRightDepth, -3);
       }},
      {"authentication data keeps 64 bits",
       message("vorrelMsgCmd", "authChallenge",
               R"(,"input":{"encryptionKey":9,"data":18446744073709551615})"),
       0,
       [](const vorrelMessage& m) {
         EXPECT_EQ(m.sVorrelParams.nKey, 9);
         // All 64 bits survive in u64AuthData, unlike in the 32-bit depth and id members.
         EXPECT_EQ(m.sVorrelParams.u64AuthData, ~U64{0});
         // 0x3000000 is vorrelParamMaskAuthChallengeCmd, the encryptionKey and data bits, as
         // MatchTheProtocolTable checks.
         EXPECT_EQ(m.sVorrelParams.eVorrelParamMask, 0x3000000);
       }},
      {"device information", deviceInfo("bow", "SN-1"), 0,
       [](const vorrelMessage& m) {
         const vorrelParams& p = m.sVorrelParams;
         // 0x3BC100 is vorrelParamMaskGetDeviceInfoRsp, the bits of the eight device members.
         EXPECT_EQ(p.eVorrelParamMask, 0x3BC100);
         EXPECT_EQ(p.eDesignation, vorrelDesignationLeft);
         // The first byte of "01:02:03:04:05:06" lands in BD_ADDR5 and the last in BD_ADDR0.
         EXPECT_EQ(p.tBdMacAddress.BD_ADDR5, 1);
         EXPECT_EQ(p.tBdMacAddress.BD_ADDR0, 6);
         EXPECT_EQ(p.ePeerType, vorrelPeerTypeVorrel);
         EXPECT_STREQ(p.cDeviceName, "bow");
         EXPECT_EQ(p.nVersion, 3);
         EXPECT_EQ(p.bConnected, TRUE);
         EXPECT_EQ(p.nBattery, 80);
         EXPECT_STREQ(p.cSerialNumber, "SN-1");
       }},
      {"name of 32 and serial of 16 characters", deviceInfo(std::string(32, 'n'), std::string(16, 's')), 0,
       [](const vorrelMessage& m) {
         // 32 and 16 characters are the longest accepted; one more character is refused in the
         // next two cases.
         EXPECT_EQ(strlen(m.sVorrelParams.cDeviceName), 32u);
         EXPECT_EQ(strlen(m.sVorrelParams.cSerialNumber), 16u);
       }},
      {"name of 33 characters", deviceInfo(std::string(33, 'n'), "s"), -1, nullptr},
      {"serial of 17 characters", deviceInfo("n", std::string(17, 's')), -1, nullptr},
      {"name holding braces and quotes", deviceInfo(R"(a}\"{b)", "s"), 0,
       [](const vorrelMessage& m) { EXPECT_STREQ(m.sVorrelParams.cDeviceName, "a}\"{b"); }},
  };
  for (const auto& c : cases) {
    vorrelMessage msg;
    EXPECT_EQ(parse(c.sText, &msg), c.nResult) << c.zName;
    // A refused message is not inspected, and a case without a check has nothing to inspect.
    if (c.check && c.nResult == 0) {
      SCOPED_TRACE(c.zName);
      c.check(msg);
    }
  }
}

// Colons and dashes both work as separators, and a single hex digit is a whole byte. Fewer than
// six groups, an empty last group, an empty text or a non-hex digit make the parse fail.
TEST(VorrelParse, DeviceAddressTexts) {
  const struct {
    const char* zText;
    int nResult;
    U8 au8[6];  // BD_ADDR5 .. BD_ADDR0
  } cases[] = {
      {"aa:bb:cc:dd:ee:ff", 0, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
      {"aa-bb-cc-dd-ee-ff", 0, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
      {"0:1:2:3:4:5", 0, {0, 1, 2, 3, 4, 5}},
      {"aa:bb", -1, {}},
      {"aa:bb:cc:dd:ee:", -1, {}},
      {"", -1, {}},
      {"gg:bb:cc:dd:ee:ff", -1, {}},
  };
  for (const auto& c : cases) {
    vorrelMessage msg;
    const std::string sText =
        message("vorrelMsgCmd", "forgetDevice", std::string(R"(,"input":{"macAddress":")") + c.zText + "\"}");
    EXPECT_EQ(parse(sText, &msg), c.nResult) << c.zText;
    // The refused cases expect all six bytes to be zero, so the parse must leave the address
    // cleared even when it fails.
    const BD_ADDR_t& a = msg.sVorrelParams.tBdMacAddress;
    const U8 au8[6] = {a.BD_ADDR5, a.BD_ADDR4, a.BD_ADDR3, a.BD_ADDR2, a.BD_ADDR1, a.BD_ADDR0};
    EXPECT_EQ(memcmp(au8, c.au8, 6), 0) << c.zText;
  }
}

// Composing needs the work file's directory, which the persistent store makes
// at start.
class VorrelCompose : public testing::Test {
 protected:
  // Creates the directory that m_root.file gives for /tmp/varnoth; without it composing fails, as
  // the last test shows.
  void SetUp() override { std::filesystem::create_directories(m_root.file("/tmp/varnoth")); }

  // Composes into a 4096-byte buffer filled with 0xEE and returns the first n bytes, or an empty
  // string when n is negative. pnResult, when given, receives n.
  std::string compose(vorrelMessage* pMsg, int* pnResult = nullptr) {
    std::vector<U8> buffer(4096, 0xEE);
    const int n =
        U_BLUETOOTH_VORREL_nComposeVorrelMessage(pMsg, buffer.data(), static_cast<int>(buffer.size()));
    if (pnResult != nullptr) {
      *pnResult = n;
    }
    return n < 0 ? std::string() : std::string(buffer.begin(), buffer.begin() + n);
  }

  SUPPORT_ScratchRoot m_root;
};

// A zero-initialized message set up as a command of apiver 1 with peer type vorrelPeerTypeVorrel.
// Callers overwrite the type and header bits for other kinds.
vorrelMessage command(U32 u32Id, vorrelMethod eMethod) {
  vorrelMessage m{};
  m.eVorrelPeerType = vorrelPeerTypeVorrel;
  m.eVorrelHeaderMask = vorrelHeaderMaskCmd;
  m.u32ApiVer = 1;
  m.u32MsgId = u32Id;
  m.eMsgType = vorrelMsgCmd;
  m.eVorrelMethod = eMethod;
  return m;
}

// The composed text indents three spaces per level, puts " : " between name and value, and ends
// with a newline. A command without parameters writes input as null.
TEST_F(VorrelCompose, TheThreeSamplesByteForByte) {
  vorrelMessage setMode = command(1001, vorrelMethodSetVorrelMode);
  setMode.sVorrelParams.eVorrelParamMask = vorrelParamMaskMode;
  setMode.sVorrelParams.eMode = vorrelModeStandard;
  EXPECT_EQ(compose(&setMode),
            "{\n"
            "   \"apiver\" : 1,\n"
            "   \"id\" : 1001,\n"
            "   \"type\" : \"vorrelMsgCmd\",\n"
            "   \"method\" : \"setVorrelMode\",\n"
            "   \"input\" : {\n"
            "      \"mode\" : \"vorrelModeStandard\"\n"
            "   }\n"
            "}\n");

  vorrelMessage getState = command(1002, vorrelMethodGetVorrelState);
  EXPECT_EQ(compose(&getState),
            "{\n"
            "   \"apiver\" : 1,\n"
            "   \"id\" : 1002,\n"
            "   \"type\" : \"vorrelMsgCmd\",\n"
            "   \"method\" : \"getVorrelState\",\n"
            "   \"input\" : null\n"
            "}\n");

  // A response whose parameters are all zero except designation, peer type and connected. The zero
  // members appear as an all-zero MAC text, empty strings and zero numbers.
  vorrelMessage info = command(7, vorrelMethodGetDeviceInfo);
  info.eVorrelHeaderMask = vorrelHeaderMaskRsp;
  info.eMsgType = vorrelMsgRsp;
  info.eVorrelResult = vorrelResultNoMoreDevices;
  vorrelParams& p = info.sVorrelParams;
  p.eVorrelParamMask = vorrelParamMaskGetDeviceInfoRsp;
  p.eDesignation = vorrelDesignationPeripheral;
  p.ePeerType = vorrelPeerTypeTarsel;
  p.bConnected = TRUE;
  const std::string sInfo = compose(&info);
  EXPECT_EQ(sInfo, VORREL_DEVICE_INFO_AT_START);
  // The text returned is the work file's.
  EXPECT_EQ(SUPPORT_ReadFile(m_root.file("/tmp/varnoth/bt_vorrel_JSON_file.txt")), sInfo);

  // Python reads the three to the members and values they stand for.
  SUPPORT_TempDir dir;
  // SUPPORT_JsonOracle gets the files in pairs, ours before expected, and answers one line per
  // pair, which must read "equal" despite the different layouts.
  const auto lines = SUPPORT_JsonOracle(
      "equal",
      {dir.write("1", compose(&setMode)),
       dir.write("1e", R"({"apiver":1,"id":1001,"type":"vorrelMsgCmd","method":"setVorrelMode",)"
                       R"("input":{"mode":"vorrelModeStandard"}})"),
       dir.write("2", compose(&getState)),
       dir.write("2e",
                 R"({"apiver":1,"id":1002,"type":"vorrelMsgCmd","method":"getVorrelState","input":null})"),
       dir.write("3", sInfo),
       dir.write(
           "3e",
           R"({"apiver":1,"id":7,"type":"vorrelMsgRsp","method":"getDeviceInfo",)"
           R"("result":"vorrelResultNoMoreDevices","output":{"designation":"vorrelDesignationPeripheral",)"
           R"("macAddress":"00:00:00:00:00:00","peerType":"vorrelPeerTypeTarsel","deviceName":"",)"
           R"("version":0,"connected":true,"battery":0,"serialNumber":""}})")});
  EXPECT_EQ(lines, std::vector<std::string>(3, "equal"));
}

// A sample value of every parameter and its JSON text.
struct ParamSample {
  S32 s32Mask;
  const char* zName;
  const char* zJson;
  std::function<void(vorrelParams&)> set;
  std::function<bool(const vorrelParams&)> same;
};

const std::vector<ParamSample>& paramSamples() {
  // One sample per parameter bit. The JSON names encryptionKey and data differ from the mask names
  // AuthenticationKey and AuthenticationData.
  static const std::vector<ParamSample> samples = {
      {vorrelParamMaskEnable, "enable", "true", [](vorrelParams& p) { p.bEnable = TRUE; },
       [](const vorrelParams& p) { return p.bEnable == TRUE; }},
      {vorrelParamMaskLeftDepth, "leftDepth", "12", [](vorrelParams& p) { p.nLeftDepth = 12; },
       [](const vorrelParams& p) { return p.nLeftDepth == 12; }},
      {vorrelParamMaskRightDepth, "rightDepth", "-4", [](vorrelParams& p) { p.nRightDepth = -4; },
       [](const vorrelParams& p) { return p.nRightDepth == -4; }},
      {vorrelParamMaskAccessoryPower, "accessoryPower", "\"vorrelPowerOn\"",
       [](vorrelParams& p) { p.eAccessoryPower = vorrelPowerOn; },
       [](const vorrelParams& p) { return p.eAccessoryPower == vorrelPowerOn; }},
      {vorrelParamMaskLeftAccessoryPower, "leftAccessoryPower", "\"vorrelPowerOff\"",
       [](vorrelParams& p) { p.eLeftAccessoryPower = vorrelPowerOff; },
       [](const vorrelParams& p) { return p.eLeftAccessoryPower == vorrelPowerOff; }},
      {vorrelParamMaskRightAccessoryPower, "rightAccessoryPower", "\"vorrelPowerOn\"",
       [](vorrelParams& p) { p.eRightAccessoryPower = vorrelPowerOn; },
       [](const vorrelParams& p) { return p.eRightAccessoryPower == vorrelPowerOn; }},
      {vorrelParamMaskMode, "mode", "\"vorrelModeSoftBottom\"",
       [](vorrelParams& p) { p.eMode = vorrelModeSoftBottom; },
       [](const vorrelParams& p) { return p.eMode == vorrelModeSoftBottom; }},
      {vorrelParamMaskTarget, "target", "\"vorrelTargetAll\"",
       [](vorrelParams& p) { p.eTarget = vorrelTargetAll; },
       [](const vorrelParams& p) { return p.eTarget == vorrelTargetAll; }},
      {vorrelParamMaskDesignation, "designation", "\"vorrelDesignationRight\"",
       [](vorrelParams& p) { p.eDesignation = vorrelDesignationRight; },
       [](const vorrelParams& p) { return p.eDesignation == vorrelDesignationRight; }},
      {vorrelParamMaskLeftState, "leftState", "\"vorrelStatePausedRetracting\"",
       [](vorrelParams& p) { p.eLeftState = vorrelStatePausedRetracting; },
       [](const vorrelParams& p) { return p.eLeftState == vorrelStatePausedRetracting; }},
      {vorrelParamMaskRightState, "rightState", "\"vorrelStateNotAvailable\"",
       [](vorrelParams& p) { p.eRightState = vorrelStateNotAvailable; },
       [](const vorrelParams& p) { return p.eRightState == vorrelStateNotAvailable; }},
      {vorrelParamMaskLedType, "ledType", "\"vorrelLedPanel\"",
       [](vorrelParams& p) { p.eLedType = vorrelLedPanel; },
       [](const vorrelParams& p) { return p.eLedType == vorrelLedPanel; }},
      {vorrelParamMaskLedIntensity, "ledIntensity", "\"vorrelIntensityHigh\"",
       [](vorrelParams& p) { p.eLedIntensity = vorrelIntensityHigh; },
       [](const vorrelParams& p) { return p.eLedIntensity == vorrelIntensityHigh; }},
      {vorrelParamMaskPanelIntensity, "panelIntensity", "\"vorrelIntensityOff\"",
       [](vorrelParams& p) { p.ePanelIntensity = vorrelIntensityOff; },
       [](const vorrelParams& p) { return p.ePanelIntensity == vorrelIntensityOff; }},
      {vorrelParamMaskMacAddress, "macAddress", "\"AA:0B:CC:0D:EE:0F\"",
       [](vorrelParams& p) { p.tBdMacAddress = {0x0F, 0xEE, 0x0D, 0xCC, 0x0B, 0xAA}; },
       [](const vorrelParams& p) {
         // The text "AA:0B:CC:0D:EE:0F" lists these bytes in the reverse of the initializer's
         // order.
         const BD_ADDR_t a = {0x0F, 0xEE, 0x0D, 0xCC, 0x0B, 0xAA};
         return memcmp(&p.tBdMacAddress, &a, sizeof a) == 0;
       }},
      {vorrelParamMaskPeerType, "peerType", "\"vorrelPeerTypeFactoryTest\"",
       [](vorrelParams& p) { p.ePeerType = vorrelPeerTypeFactoryTest; },
       [](const vorrelParams& p) { return p.ePeerType == vorrelPeerTypeFactoryTest; }},
      {vorrelParamMaskDeviceName, "deviceName", "\"stern \\\"2\\\"\"",
       [](vorrelParams& p) { strcpy(p.cDeviceName, "stern \"2\""); },
       [](const vorrelParams& p) { return strcmp(p.cDeviceName, "stern \"2\"") == 0; }},
      {vorrelParamMaskVersion, "version", "2003", [](vorrelParams& p) { p.nVersion = 2003; },
       [](const vorrelParams& p) { return p.nVersion == 2003; }},
      {vorrelParamMaskNumBytes, "numBytes", "65536", [](vorrelParams& p) { p.nNumBytes = 65536; },
       [](const vorrelParams& p) { return p.nNumBytes == 65536; }},
      {vorrelParamMaskAuthenticationKey, "encryptionKey", "7", [](vorrelParams& p) { p.nKey = 7; },
       [](const vorrelParams& p) { return p.nKey == 7; }},
      {vorrelParamMaskAuthenticationData, "data", "18446744073709551615",
       [](vorrelParams& p) { p.u64AuthData = ~U64{0}; },
       [](const vorrelParams& p) { return p.u64AuthData == ~U64{0}; }},
      {vorrelParamMaskConnected, "connected", "false", [](vorrelParams& p) { p.bConnected = FALSE; },
       [](const vorrelParams& p) { return p.bConnected == FALSE; }},
      {vorrelParamMaskBattery, "battery", "97", [](vorrelParams& p) { p.nBattery = 97; },
       [](const vorrelParams& p) { return p.nBattery == 97; }},
      {vorrelParamMaskSerialNumber, "serialNumber", "\"0123456789ABCDEF\"",
       [](vorrelParams& p) { strcpy(p.cSerialNumber, "0123456789ABCDEF"); },
       [](const vorrelParams& p) { return strcmp(p.cSerialNumber, "0123456789ABCDEF") == 0; }},
      {vorrelParamMaskPairingEvent, "pairingEvent", "\"vorrelPairingEventPairedLowEnergy\"",
       [](vorrelParams& p) { p.ePairingEvent = vorrelPairingEventPairedLowEnergy; },
       [](const vorrelParams& p) { return p.ePairingEvent == vorrelPairingEventPairedLowEnergy; }},
      {vorrelParamMaskPort, "port", "2", [](vorrelParams& p) { p.nPort = 2; },
       [](const vorrelParams& p) { return p.nPort == 2; }},
  };
  return samples;
}

// One allowed pairing of method and message type, with the parameter bits it may carry.
struct AllowedSet {
  const char* zMethod;
  vorrelMethod eMethod;
  vorrelMsgType eType;
  S32 s32Mask;
};

// Every allowed method and message type of the protocol with its parameter set.
const std::vector<AllowedSet>& allowedSets() {
  // CMD_RSP adds a command, a response and a NAK with vorrelParamMaskNak for one method. NOTIFY
  // adds a notification for the five methods that have one, giving 27 × 3 + 5 = 86 entries.
  static const std::vector<AllowedSet> sets = {
#define CMD_RSP(name, Name)                                                 \
  {name, vorrelMethod##Name, vorrelMsgCmd, vorrelParamMask##Name##Cmd},     \
      {name, vorrelMethod##Name, vorrelMsgRsp, vorrelParamMask##Name##Rsp}, \
      {name, vorrelMethod##Name, vorrelMsgNak, vorrelParamMaskNak}
#define NOTIFY(name, Name) \
  { name, vorrelMethod##Name, vorrelMsgNotify, vorrelParamMask##Name##Notify }
      CMD_RSP("setVorrelMode", SetVorrelMode),
      CMD_RSP("getVorrelMode", GetVorrelMode),
      CMD_RSP("notifyVorrelMode", NotifyVorrelMode),
      NOTIFY("notifyVorrelMode", NotifyVorrelMode),
      CMD_RSP("deployVorrel", DeployVorrel),
      CMD_RSP("retractVorrel", RetractVorrel),
      CMD_RSP("pauseVorrel", PauseVorrel),
      CMD_RSP("getVorrelState", GetVorrelState),
      CMD_RSP("notifyVorrelState", NotifyVorrelState),
      NOTIFY("notifyVorrelState", NotifyVorrelState),
      CMD_RSP("getVorrelDepth", GetVorrelDepth),
      CMD_RSP("notifyVorrelDepth", NotifyVorrelDepth),
      NOTIFY("notifyVorrelDepth", NotifyVorrelDepth),
      CMD_RSP("setVorrelLeds", SetVorrelLeds),
      CMD_RSP("getVorrelLeds", GetVorrelLeds),
      CMD_RSP("notifyVorrelLeds", NotifyVorrelLeds),
      NOTIFY("notifyVorrelLeds", NotifyVorrelLeds),
      CMD_RSP("cycleVorrelLeds", CycleVorrelLeds),
      CMD_RSP("setAccessoryPower", SetAccessoryPower),
      CMD_RSP("getAccessoryPower", GetAccessoryPower),
      CMD_RSP("notifyAccessoryPower", NotifyAccessoryPower),
      NOTIFY("notifyAccessoryPower", NotifyAccessoryPower),
      CMD_RSP("pairingEvent", PairingEvent),
      CMD_RSP("setVorrelDesignation", SetVorrelDesignation),
      CMD_RSP("reverseVorrelDesignation", ReverseVorrelDesignation),
      CMD_RSP("setManualMode", SetManualMode),
      CMD_RSP("forgetDevice", ForgetDevice),
      CMD_RSP("getDeviceInfo", GetDeviceInfo),
      CMD_RSP("startSwUpdate", StartSwUpdate),
      CMD_RSP("queryPort", QueryPort),
      CMD_RSP("disconnectPort", DisconnectPort),
      CMD_RSP("authChallenge", AuthChallenge),
#undef CMD_RSP
#undef NOTIFY
  };
  return sets;
}

// Rebuilds each set's mask from the parameter names the table lists and compares it with the mask
// in allowedSets.
TEST(VorrelParameterSets, MatchTheProtocolTable) {
  // The sets by their parameter names, as the protocol lists them.
  const std::string sDevice =
      "designation macAddress peerType deviceName version connected battery serialNumber";
  const struct {
    vorrelMethod eMethod;
    const char* zCmd;
    std::string sRsp;
    const char* zNotify;  // NULL: not allowed
  } table[] = {
      {vorrelMethodSetVorrelMode, "mode", "", nullptr},
      {vorrelMethodGetVorrelMode, "", "mode", nullptr},
      {vorrelMethodNotifyVorrelMode, "enable", "mode", "mode"},
      {vorrelMethodDeployVorrel, "target", "", nullptr},
      {vorrelMethodRetractVorrel, "target", "", nullptr},
      {vorrelMethodPauseVorrel, "target", "", nullptr},
      {vorrelMethodGetVorrelState, "", "leftState rightState", nullptr},
      {vorrelMethodNotifyVorrelState, "enable", "leftState rightState", "leftState rightState"},
      {vorrelMethodGetVorrelDepth, "", "leftDepth rightDepth", nullptr},
      {vorrelMethodNotifyVorrelDepth, "enable", "leftDepth rightDepth", "leftDepth rightDepth"},
      {vorrelMethodSetVorrelLeds, "ledType ledIntensity", "", nullptr},
      {vorrelMethodGetVorrelLeds, "", "ledType ledIntensity panelIntensity", nullptr},
      {vorrelMethodNotifyVorrelLeds, "enable", "ledType ledIntensity panelIntensity",
       "ledType ledIntensity panelIntensity"},
      {vorrelMethodCycleVorrelLeds, "", "", nullptr},
      {vorrelMethodSetAccessoryPower, "accessoryPower target", "", nullptr},
      {vorrelMethodGetAccessoryPower, "", "leftAccessoryPower rightAccessoryPower", nullptr},
      {vorrelMethodNotifyAccessoryPower, "enable", "leftAccessoryPower rightAccessoryPower",
       "leftAccessoryPower rightAccessoryPower"},
      {vorrelMethodPairingEvent, "pairingEvent", "", nullptr},
      {vorrelMethodSetVorrelDesignation, "designation", "", nullptr},
      {vorrelMethodReverseVorrelDesignation, "", "", nullptr},
      {vorrelMethodSetManualMode, "enable target", "", nullptr},
      {vorrelMethodForgetDevice, "macAddress", "", nullptr},
      {vorrelMethodGetDeviceInfo, "", sDevice, nullptr},
      {vorrelMethodStartSwUpdate, "numBytes", "numBytes", nullptr},
      {vorrelMethodQueryPort, "port", sDevice, nullptr},
      {vorrelMethodDisconnectPort, "port", sDevice, nullptr},
      {vorrelMethodAuthChallenge, "encryptionKey data", "data", nullptr},
  };
  // Words are found whole: both sides get a blank before and after.
  auto padded = [](const std::string& sWords) {
    // The added blanks make a name match only as a whole word in the list, never as part of a
    // longer name.
    std::string s(1, ' ');
    s += sWords;
    s += ' ';
    return s;
  };
  // ORs the bit of every sample whose name appears in sNames, so "leftDepth rightDepth" gives the
  // two depth bits and "" gives 0.
  auto maskOf = [&](const std::string& sNames) {
    S32 s32 = 0;
    for (const ParamSample& sample : paramSamples()) {
      if (padded(sNames).find(padded(sample.zName)) != std::string::npos) {
        s32 |= sample.s32Mask;
      }
    }
    return s32;
  };
  int nNotify = 0;
  for (const auto& row : table) {
    for (const AllowedSet& set : allowedSets()) {
      if (set.eMethod != row.eMethod) {
        continue;
      }
      S32 s32Expected = 0;
      switch (set.eType) {
        case vorrelMsgCmd:
          s32Expected = maskOf(row.zCmd);
          break;
        case vorrelMsgRsp:
          s32Expected = maskOf(row.sRsp);
          break;
        case vorrelMsgNotify:
          // A row without notifications gives 0.
          s32Expected = maskOf(row.zNotify != nullptr ? row.zNotify : "");
          nNotify++;
          break;
        // NAK sets are expected to be empty, so vorrelParamMaskNak must be 0.
        default:
          s32Expected = 0;
          break;
      }
      EXPECT_EQ(set.s32Mask, s32Expected) << set.zMethod << " type " << set.eType;
    }
  }
  // One notification set per NOTIFY line, each checked against the table.
  EXPECT_EQ(nNotify, 5);
  // The parse cases compare against these two numbers.
  EXPECT_EQ(vorrelParamMaskGetDeviceInfoRsp, 0x3BC100);
  EXPECT_EQ(vorrelParamMaskAuthChallengeCmd, 0x3000000);
}

// Every allowed method and type composes, is read by Python to the expected
// members and values, and parses back to the same message; a notification of
// a method without notifications is refused.
TEST_F(VorrelCompose, EveryAllowedSetComposesAndParsesBack) {
  // Indexed by the message type's value, in the order Cmd, Rsp, Notify, Nak.
  const char* azType[] = {"vorrelMsgCmd", "vorrelMsgRsp", "vorrelMsgNotify", "vorrelMsgNak"};
  const vorrelHeaderMask aeHeader[] = {vorrelHeaderMaskCmd, vorrelHeaderMaskRsp, vorrelHeaderMaskNotification,
                                       vorrelHeaderMaskNak};
  // A NAK has no parameter member.
  const char* azParams[] = {"input", "output", "notify", nullptr};
  SUPPORT_TempDir dir;
  std::vector<std::string> pairs;
  std::vector<std::string> names;
  // Ids run from 4000000000 up, above 2^31, so they must be written and read back as unsigned
  // 32-bit values; 86 sets stay below 2^32.
  U32 u32Id = 4000000000u;
  for (const AllowedSet& set : allowedSets()) {
    const std::string sName = std::string(set.zMethod) + " " + azType[set.eType];
    vorrelMessage m = command(u32Id++, set.eMethod);
    m.eMsgType = set.eType;
    m.eVorrelHeaderMask = aeHeader[set.eType];
    // Set on every message, but only responses write it; the other types parse back with
    // vorrelResultInvalidHeader.
    m.eVorrelResult = vorrelResultUpdateComplete;
    m.sVorrelParams.eVorrelParamMask = static_cast<vorrelParamMask>(set.s32Mask);
    std::string sParams;
    for (const ParamSample& sample : paramSamples()) {
      if ((set.s32Mask & sample.s32Mask) != 0) {
        sample.set(m.sVorrelParams);
        // The expected parameters in compact form, joined with commas in sample order.
        sParams += std::string(sParams.empty() ? "" : ",") + "\"" + sample.zName + "\":" + sample.zJson;
      }
    }
    int nLength = 0;
    const std::string sText = compose(&m, &nLength);
    ASSERT_GT(nLength, 0) << sName;

    std::string sExpected = "{\"apiver\":1,\"id\":" + std::to_string(m.u32MsgId) + ",\"type\":\"" +
                            azType[set.eType] + "\",\"method\":\"" + set.zMethod + "\"";
    if (set.eType == vorrelMsgRsp) {
      sExpected += ",\"result\":\"vorrelResultUpdateComplete\"";
    }
    if (azParams[set.eType] != nullptr) {
      sExpected +=
          std::string(",\"") + azParams[set.eType] + "\":" + (sParams.empty() ? "null" : "{" + sParams + "}");
    }
    sExpected += "}";
    // Files are named by the index of their set, ours before expected, so the oracle's answers
    // line up with names.
    pairs.push_back(dir.write(std::to_string(names.size()) + ".ours", sText));
    pairs.push_back(dir.write(std::to_string(names.size()) + ".expected", sExpected));
    names.push_back(sName);

    vorrelMessage back;
    ASSERT_EQ(parse(sText, &back), 0) << sName << "\n" << sText;
    EXPECT_EQ(back.eMsgType, set.eType) << sName;
    EXPECT_EQ(back.eVorrelMethod, set.eMethod) << sName;
    EXPECT_EQ(back.eVorrelHeaderMask, aeHeader[set.eType]) << sName;
    EXPECT_EQ(back.u32MsgId, m.u32MsgId) << sName;
    EXPECT_EQ(back.eVorrelResult,
              set.eType == vorrelMsgRsp ? vorrelResultUpdateComplete : vorrelResultInvalidHeader)
        << sName;
    // The parsed mask must equal the allowed set exactly, so no parameter is added or lost on the
    // way.
    EXPECT_EQ(back.sVorrelParams.eVorrelParamMask, set.s32Mask) << sName;
    for (const ParamSample& sample : paramSamples()) {
      if ((set.s32Mask & sample.s32Mask) != 0) {
        EXPECT_TRUE(sample.same(back.sVorrelParams)) << sName << ": " << sample.zName;
      }
    }
  }
  const auto lines = SUPPORT_JsonOracle("equal", pairs);
  ASSERT_EQ(lines.size(), names.size()) << "python3 did not read the messages";
  for (size_t i = 0; i < names.size(); i++) {
    EXPECT_EQ(lines[i], "equal") << names[i];
  }
}

// Parses a lower-case address and composes it back in upper case, at the six-space indentation of
// the input member.
TEST_F(VorrelCompose, DeviceAddressRoundTrip) {
  vorrelMessage msg;
  ASSERT_EQ(
      parse(message("vorrelMsgCmd", "forgetDevice", R"(,"input":{"macAddress":"aa:bb:cc:dd:ee:ff"})"), &msg),
      0);
  const std::string sText = compose(&msg);
  EXPECT_NE(sText.find("      \"macAddress\" : \"AA:BB:CC:DD:EE:FF\"\n"), std::string::npos) << sText;
  SUPPORT_TempDir dir;
  const auto lines = SUPPORT_JsonOracle(
      "equal",
      {dir.write("ours", sText),
       dir.write("expected", R"({"apiver":1,"id":1001,"type":"vorrelMsgCmd","method":"forgetDevice",)"
                             R"("input":{"macAddress":"AA:BB:CC:DD:EE:FF"}})")});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "equal");
}

// When several of the input, output and notify header bits are set, input is written first, then
// output, then notify. With none set, the method line is the last before the closing brace.
TEST_F(VorrelCompose, HeaderDecidesTheParameterMember) {
  const struct {
    const char* zName;
    S32 s32Header;
    const char* zMember;  // NULL: no parameter member
  } cases[] = {
      {"input wins", vorrelHeaderMaskCommon | vorrelHeaderMaskInput | vorrelHeaderMaskOutput,
       "\"input\" : null"},
      {"output before notify", vorrelHeaderMaskCommon | vorrelHeaderMaskOutput | vorrelHeaderMaskNotify,
       "\"output\" : null"},
      {"notify", vorrelHeaderMaskCommon | vorrelHeaderMaskNotify, "\"notify\" : null"},
      {"none", vorrelHeaderMaskCommon, nullptr},
  };
  for (const auto& c : cases) {
    vorrelMessage m = command(5, vorrelMethodCycleVorrelLeds);
    m.eVorrelHeaderMask = static_cast<vorrelHeaderMask>(c.s32Header);
    const std::string sText = compose(&m);
    if (c.zMember != nullptr) {
      EXPECT_NE(sText.find(c.zMember), std::string::npos) << c.zName << "\n" << sText;
    } else {
      // Without a parameter member, no null appears anywhere in the text.
      EXPECT_EQ(sText.find("null"), std::string::npos) << c.zName << "\n" << sText;
      EXPECT_NE(sText.find("\"method\" : \"cycleVorrelLeds\"\n}\n"), std::string::npos) << sText;
    }
  }
}

// Composes only when the whole text fits, and refuses values that have no name in the protocol's
// tables.
TEST_F(VorrelCompose, RefusesWhatItCannotWriteWhole) {
  vorrelMessage m = command(1001, vorrelMethodSetVorrelMode);
  m.sVorrelParams.eVorrelParamMask = vorrelParamMaskMode;
  m.sVorrelParams.eMode = vorrelModeStandard;
  const std::string sText = compose(&m);
  const int nLength = static_cast<int>(sText.size());

  // A buffer one byte short gets nothing at all; an exact one the whole text.
  std::vector<U8> buffer(static_cast<size_t>(nLength) + 8, 0xEE);
  // One byte short returns -1 and leaves all nLength + 8 bytes at 0xEE.
  EXPECT_EQ(U_BLUETOOTH_VORREL_nComposeVorrelMessage(&m, buffer.data(), nLength - 1), -1);
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xEE), nLength + 8);
  // An exact fit returns nLength and writes no terminator after the text.
  EXPECT_EQ(U_BLUETOOTH_VORREL_nComposeVorrelMessage(&m, buffer.data(), nLength), nLength);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + nLength), sText);
  EXPECT_EQ(buffer[static_cast<size_t>(nLength)], 0xEE);
  // A null buffer is refused.
  EXPECT_EQ(U_BLUETOOTH_VORREL_nComposeVorrelMessage(&m, nullptr, 100), -1);

  // A value without a name cannot be written.
  const struct {
    const char* zName;
    std::function<void(vorrelMessage&)> spoil;
  } cases[] = {
      {"mode 5", [](vorrelMessage& x) { x.sVorrelParams.eMode = static_cast<vorrelModeType>(5); }},
      {"message type 7", [](vorrelMessage& x) { x.eMsgType = static_cast<vorrelMsgType>(7); }},
      {"method 27", [](vorrelMessage& x) { x.eVorrelMethod = static_cast<vorrelMethod>(27); }},
      {"result 8 with the result bit",
       [](vorrelMessage& x) {
         x.eVorrelHeaderMask = static_cast<vorrelHeaderMask>(x.eVorrelHeaderMask | vorrelHeaderMaskResult);
         x.eVorrelResult = static_cast<vorrelResultCode>(8);
       }},
  };
  // Each case spoils a copy of m, so every refusal comes from one value alone.
  for (const auto& c : cases) {
    vorrelMessage spoilt = m;
    c.spoil(spoilt);
    int nResult = 0;
    compose(&spoilt, &nResult);
    EXPECT_EQ(nResult, -1) << c.zName;
  }
  // A result code outside the table is not written without the result bit.
  vorrelMessage noResult = m;
  // Without vorrelHeaderMaskResult the result member is not written, so an out-of-table code still
  // gives the same text.
  noResult.eVorrelResult = static_cast<vorrelResultCode>(8);
  EXPECT_EQ(compose(&noResult), sText);
}

// With the work directory removed, composing returns -1.
TEST_F(VorrelCompose, WithoutTheWorkDirectoryNothingIsComposed) {
  std::filesystem::remove_all(m_root.file("/tmp/varnoth"));
  vorrelMessage m = command(1, vorrelMethodCycleVorrelLeds);
  int nResult = 0;
  compose(&m, &nResult);
  EXPECT_EQ(nResult, -1);
}

}  // namespace

}  // namespace test_vorrel_messages

#undef CMD_RSP
#undef NOTIFY
