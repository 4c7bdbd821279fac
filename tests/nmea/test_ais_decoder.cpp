// The AIS decoder: payloads of every type read into targets, fragments
// assembled, bad headers refused, reports merged into stored targets.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ais_encoder.h"
#include "ais_support.h"
#include "platform/h_memory.h"

namespace test_ais_decoder {

namespace {

using aistest::Decode;
using aistest::DecodeAll;
using aistest::Pool;
using aistest::Vdm;

// Reads a decoded text field up to its first zero byte, so the text checks compare only what the
// decoder wrote before its terminator.
std::string Name(const UCHAR* z) { return reinterpret_cast<const char*>(z); }

// Hand-checked sentences of three receivers with their decoded fields; the
// encoder must also produce them byte for byte from the field values.
TEST(AisDecoder, HandCheckedSentences) {
  {
    aistest::Msg123 m;
    // Raw scale, traced to the checks below: longitude 2700000 / 600000 = 4.5 degrees, latitude
    // 31200000 / 600000 = 52.0, speed 124 tenths = 12.4 knots, course 2345 tenths = 234.5 degrees.
    m.mmsi = 244123456, m.status = 0, m.rot = 0, m.sog = 124, m.accuracy = 1, m.lon = 2700000,
    m.lat = 31200000;
    m.cog = 2345, m.heading = 235, m.second = 42;
    // Written as the receiver hands sentences over: no '!' and no line end. The sequential-id
    // field is empty because Vdm's default of -1 leaves it out.
    const std::vector<std::string> s = {"AIVDM,1,1,,A,13`l7@001tPDVG0MhC09:GGD0000,0*3E"};
    // The encoder must reproduce the hand-checked text exactly, so a drift in Encode, Armour or
    // Checksummed shows up here before any decoding is judged.
    EXPECT_EQ(Vdm(m), s);
    Pool p;
    EXPECT_EQ(AIS_OK, DecodeAll(p.pool, s));
    ASSERT_EQ(1u, p.pool.NumOfTargets);
    const aisTargetINFO& t = p[0];
    EXPECT_EQ(244123456u, t.MMSI);
    EXPECT_EQ(1, t.LastMsg);
    EXPECT_EQ(UNDER_WAY_USING_ENGINE, t.NavStatus);
    EXPECT_DOUBLE_EQ(12.4, t.Sog);
    EXPECT_EQ(LOWER_TEN_METERS, t.PosAccuracy);
    EXPECT_DOUBLE_EQ(4.5, t.Longitude);
    EXPECT_DOUBLE_EQ(52.0, t.Latitude);
    EXPECT_DOUBLE_EQ(234.5, t.Cog);
    EXPECT_EQ(235u, t.TrueHeading);
    EXPECT_EQ(42, t.TimeStamp_UTCsec);
    // Every field group a type 1 report carries must be flagged valid after a single report.
    for (int f :
         {MMSI_FLAG_INDEX, LASTMSG_FLAG_INDEX, NAVSTATUS_FLAG_INDEX, ROT_FLAG_INDEX, SOG_FLAG_INDEX,
          COG_FLAG_INDEX, POSACC_FLAG_INDEX, SHIPPOS_FLAG_INDEX, TRUEHEAD_FLAG_INDEX, UTCSEC_FLAG_INDEX}) {
      EXPECT_TRUE(t.validityFlag[f]) << f;
    }
    // A position report carries no name, so a fresh target must not claim one.
    EXPECT_FALSE(t.validityFlag[NAME_FLAG_INDEX]);
  }
  {
    aistest::Msg5 m;
    // The static report is 424 bits: 71 armoured characters with 2 fill bits, split into 60 and 11
    // characters. That gives the two sentences below, with the fill only on the last.
    m.mmsi = 244123456, m.imo = 9123456, m.callsign = "PD1234", m.name = "NORTHERN STAR", m.type = 70;
    m.bow = 80, m.stern = 20, m.port = 5, m.starboard = 6, m.month = 7, m.day = 15, m.hour = 14,
    m.minute = 30;
    m.draught = 62, m.destination = "ROTTERDAM", m.epfd = 1;
    const std::vector<std::string> s = {
        "AIVDM,2,1,3,A,53`l7@02;=`10C7;?@0pu9@PE8r1=@5800000016:0D565ofN?TSm51DQ0C@,0*23",
        "AIVDM,2,2,3,A,00000000000,2*27"};
    // Sequential id 3 appears in both fragments, which is how the decoder ties them together.
    EXPECT_EQ(Vdm(m, 'A', 3), s);
    Pool p;
    // The first fragment is accepted with AIS_OK even though it is only held.
    EXPECT_EQ(AIS_OK, Decode(p.pool, s[0]));
    EXPECT_EQ(0u, p.pool.NumOfTargets);  // the first fragment changes nothing
    EXPECT_EQ(AIS_OK, Decode(p.pool, s[1]));
    ASSERT_EQ(1u, p.pool.NumOfTargets);
    const aisTargetINFO& t = p[0];
    EXPECT_EQ(5, t.LastMsg);
    EXPECT_EQ(9123456u, t.IMO);
    EXPECT_EQ("PD1234", Name(t.CallSign));
    EXPECT_EQ("NORTHERN STAR", Name(t.Name));
    EXPECT_EQ("ROTTERDAM", Name(t.Destination));
    EXPECT_EQ(70, t.ShipType);
    EXPECT_EQ(80u, t.ShipDimension.DimBow_A);
    EXPECT_EQ(20u, t.ShipDimension.DimStern_B);
    EXPECT_EQ(5u, t.ShipDimension.DimPort_C);
    EXPECT_EQ(6u, t.ShipDimension.DimStarboard_D);
    // Day 15 and month 7 come back as 150700, and hour 14 and minute 30 as 143000.
    EXPECT_EQ(150700u, t.Eta.Date);
    EXPECT_EQ(143000u, t.Eta.Time);
    // Draught travels in tenths of a metre: 62 becomes 6.2.
    EXPECT_DOUBLE_EQ(6.2, t.Draught);
    for (int f : {NAME_FLAG_INDEX, CALLSIGN_FLAG_INDEX, DEST_FLAG_INDEX, SHIPTYPE_FLAG_INDEX,
                  SHIPDIM_FLAG_INDEX, IMO_FLAG_INDEX, ETA_FLAG_INDEX, DRAUGHT_FLAG_INDEX}) {
      EXPECT_TRUE(t.validityFlag[f]) << f;
    }
    EXPECT_FALSE(t.validityFlag[SHIPPOS_FLAG_INDEX]);
  }
  {
    aistest::Msg18 m;
    // Longitude -42150000 / 600000 = -70.25 and latitude 24900000 / 600000 = 41.5; speed 57 tenths
    // is 5.7 knots and course 900 tenths is 90 degrees.
    m.mmsi = 367000001, m.sog = 57, m.lon = -42150000, m.lat = 24900000, m.cog = 900;
    m.unitFlags = 0x20, m.raim = 1, m.selector = 0;  // a carrier-sense unit
    const std::vector<std::string> s = {"AIVDM,1,1,,B,B5Mwqh@0>FgVg85stJ0pCwv44000,0*5D"};
    EXPECT_EQ(Vdm(m, 'B'), s);
    Pool p;
    EXPECT_EQ(AIS_OK, DecodeAll(p.pool, s));
    ASSERT_EQ(1u, p.pool.NumOfTargets);
    const aisTargetINFO& t = p[0];
    EXPECT_EQ(18, t.LastMsg);
    EXPECT_DOUBLE_EQ(5.7, t.Sog);
    EXPECT_DOUBLE_EQ(-70.25, t.Longitude);
    EXPECT_DOUBLE_EQ(41.5, t.Latitude);
    EXPECT_DOUBLE_EQ(90.0, t.Cog);
    EXPECT_FALSE(t.validityFlag[TRUEHEAD_FLAG_INDEX]);  // 511
    EXPECT_FALSE(t.validityFlag[UTCSEC_FLAG_INDEX]);    // 60
    EXPECT_TRUE(t.validityFlag[SHIPPOS_FLAG_INDEX]);
  }
}

// Every type and part through the encoder and back, with the values that
// mean "not available" and the edges of the texts and positions.
TEST(AisDecoder, RoundTripsOfEveryType) {
  // Each case pairs the sentences of one message with a check that runs against the single target
  // they leave in a fresh pool.
  struct Case {
    const char* what;
    std::vector<std::string> sentences;
    std::function<void(const aisTargetINFO&)> check;
  };
  // The remaining defaults are longitude 108600000 and latitude 54600000, which divide by 600000
  // to 181 and 91 degrees. With speed 1023, course 3600, heading 511 and second 60, only status
  // and turn rate survive as values.
  aistest::Msg123 a;  // every field not available
  a.id = 3, a.mmsi = 1;
  // Put writes -1 as all one-bits in the 28-bit and 27-bit fields. Read back as signed, that is -1
  // ten-thousandth of a minute, which is -0.0001 / 60 degrees.
  aistest::Msg123 ones;  // positions of all one-bits: -1/10000 minute
  ones.mmsi = 2, ones.lat = -1, ones.lon = -1, ones.status = 7, ones.rot = 127, ones.sog = 0, ones.cog = 0;
  ones.heading = 359, ones.second = 59;
  // The call sign and name fill all 7 and 20 six-bit characters. The destination "A" is padded
  // with '@' (0), so the decoder must stop at the padding.
  aistest::Msg5 full;  // texts at their lengths, other texts ending early
  full.mmsi = 3, full.callsign = "ABCDEFG", full.name = "TWENTY CHARS NAME XY", full.destination = "A",
  full.imo = 999999999, full.type = 99, full.bow = 511, full.stern = 511, full.port = 63, full.starboard = 63;
  // The largest values of each field: draught 255 tenths is 25.5. Hour 24 and minute 60 leave the
  // time at 0 while day 31 and month 12 still give a date.
  full.month = 12, full.day = 31, full.hour = 24, full.minute = 60, full.draught = 255;
  // Empty texts are armoured as '@' only, and must decode to empty strings with their flags down.
  aistest::Msg5 none;  // nothing available
  none.mmsi = 4, none.imo = 0, none.type = 0, none.month = 0, none.day = 0;
  // Type 9 speed is in whole knots, so 120 is read as 120.0, not 12.0. Longitude 600000 and
  // latitude -600000 are 1 and -1 degrees, and course 1800 is 180.0.
  aistest::Msg9 sar;
  sar.mmsi = 111232500, sar.altitude = 300, sar.sog = 120, sar.lon = 600000, sar.lat = -600000,
  sar.cog = 1800, sar.second = 5;
  // All defaults: altitude 4095, speed 1023, position 181/91, course 3600 and second 60, so no
  // group may be flagged.
  aistest::Msg9 sarNone;
  sarNone.mmsi = 111232501;
  aistest::Msg18 b;
  // 1022 is the largest speed below the not-available 1023 (102.2 knots). -108000000 and 54000000
  // are exactly -180 and 90 degrees, 3599 is 359.9 degrees, and heading 0 must stay valid.
  b.mmsi = 5, b.sog = 1022, b.accuracy = 1, b.lon = -108000000, b.lat = 54000000, b.cog = 3599, b.heading = 0,
  b.second = 0;
  aistest::Msg19 ext;
  // Longitude and latitude of 60 are 0.0001 degrees each; speed 10 tenths is 1.0 knot.
  ext.mmsi = 6, ext.sog = 10, ext.lon = 60, ext.lat = 60, ext.cog = 10, ext.heading = 10, ext.second = 10;
  ext.name = "EXTENDED", ext.type = 37, ext.bow = 10, ext.stern = 0, ext.port = 0, ext.starboard = 3;
  aistest::Msg24 partA;
  partA.mmsi = 7, partA.part = 0, partA.name = "CLASS B NAME";
  aistest::Msg24 partB;
  partB.mmsi = 8, partB.part = 1, partB.type = 36, partB.vendor = "VEND", partB.callsign = "CALL";
  // Bow and stern stay 0, which leaves the dimension flag down even with port and starboard set.
  partB.bow = 0, partB.stern = 0, partB.port = 5, partB.starboard = 5;

  const Case cases[] = {
      {"type 3, nothing available", Vdm(a),
       [](const aisTargetINFO& t) {
         EXPECT_EQ(3, t.LastMsg);
         EXPECT_TRUE(t.validityFlag[NAVSTATUS_FLAG_INDEX]);  // 15 is a status
         EXPECT_EQ(NAV_STATUS_NOT_DEFINED, t.NavStatus);
         EXPECT_TRUE(t.validityFlag[ROT_FLAG_INDEX]);
         EXPECT_EQ(FALSE, t.Rot.Right);  // 128: no turn information
         for (int f :
              {SOG_FLAG_INDEX, COG_FLAG_INDEX, SHIPPOS_FLAG_INDEX, TRUEHEAD_FLAG_INDEX, UTCSEC_FLAG_INDEX}) {
           EXPECT_FALSE(t.validityFlag[f]) << f;
         }
       }},
      {"type 1, all one-bit positions", Vdm(ones),
       [](const aisTargetINFO& t) {
         EXPECT_DOUBLE_EQ(-0.0001 / 60, t.Latitude);
         EXPECT_DOUBLE_EQ(-0.0001 / 60, t.Longitude);
         EXPECT_TRUE(t.validityFlag[SHIPPOS_FLAG_INDEX]);
         EXPECT_EQ(ENGAGED_IN_FISHING, t.NavStatus);
         EXPECT_DOUBLE_EQ(5.0, t.Rot.Value);
         EXPECT_EQ(TRUE, t.Rot.Right);
         EXPECT_EQ(359u, t.TrueHeading);
         EXPECT_EQ(59, t.TimeStamp_UTCsec);
       }},
      {"type 5, texts at their lengths", Vdm(full),
       [](const aisTargetINFO& t) {
         EXPECT_EQ("ABCDEFG", Name(t.CallSign));
         EXPECT_EQ("TWENTY CHARS NAME XY", Name(t.Name));
         EXPECT_EQ("A", Name(t.Destination));
         EXPECT_EQ(999999999u, t.IMO);
         EXPECT_EQ(99, t.ShipType);
         EXPECT_EQ(511u, t.ShipDimension.DimBow_A);
         EXPECT_EQ(63u, t.ShipDimension.DimStarboard_D);
         EXPECT_TRUE(t.validityFlag[ETA_FLAG_INDEX]);  // the date counts
         EXPECT_EQ(311200u, t.Eta.Date);
         EXPECT_EQ(0u, t.Eta.Time);  // 24:60, no time
         EXPECT_DOUBLE_EQ(25.5, t.Draught);
       }},
      {"type 5, nothing available", Vdm(none),
       [](const aisTargetINFO& t) {
         for (int f : {NAME_FLAG_INDEX, CALLSIGN_FLAG_INDEX, DEST_FLAG_INDEX, SHIPTYPE_FLAG_INDEX,
                       SHIPDIM_FLAG_INDEX, IMO_FLAG_INDEX, ETA_FLAG_INDEX, DRAUGHT_FLAG_INDEX}) {
           EXPECT_FALSE(t.validityFlag[f]) << f;
         }
         EXPECT_EQ("", Name(t.Name));
       }},
      {"type 9, speed in whole knots", Vdm(sar),
       [](const aisTargetINFO& t) {
         EXPECT_EQ(9, t.LastMsg);
         EXPECT_EQ(300u, t.Altitude);
         EXPECT_TRUE(t.validityFlag[ALTITUDE_FLAG_INDEX]);
         EXPECT_DOUBLE_EQ(120.0, t.Sog);
         EXPECT_DOUBLE_EQ(1.0, t.Longitude);
         EXPECT_DOUBLE_EQ(-1.0, t.Latitude);
         EXPECT_DOUBLE_EQ(180.0, t.Cog);
         EXPECT_EQ(5, t.TimeStamp_UTCsec);
         EXPECT_FALSE(t.validityFlag[TRUEHEAD_FLAG_INDEX]);
       }},
      {"type 9, nothing available", Vdm(sarNone),
       [](const aisTargetINFO& t) {
         for (int f :
              {ALTITUDE_FLAG_INDEX, SOG_FLAG_INDEX, COG_FLAG_INDEX, SHIPPOS_FLAG_INDEX, UTCSEC_FLAG_INDEX}) {
           EXPECT_FALSE(t.validityFlag[f]) << f;
         }
       }},
      {"type 18 at the edges", Vdm(b),
       [](const aisTargetINFO& t) {
         EXPECT_DOUBLE_EQ(102.2, t.Sog);
         EXPECT_DOUBLE_EQ(-180.0, t.Longitude);
         EXPECT_DOUBLE_EQ(90.0, t.Latitude);
         EXPECT_TRUE(t.validityFlag[SHIPPOS_FLAG_INDEX]);
         EXPECT_DOUBLE_EQ(359.9, t.Cog);
         EXPECT_EQ(0u, t.TrueHeading);
         EXPECT_TRUE(t.validityFlag[TRUEHEAD_FLAG_INDEX]);
         EXPECT_EQ(LOWER_TEN_METERS, t.PosAccuracy);
       }},
      {"type 19", Vdm(ext),
       [](const aisTargetINFO& t) {
         EXPECT_EQ(19, t.LastMsg);
         EXPECT_EQ("EXTENDED", Name(t.Name));
         EXPECT_EQ(37, t.ShipType);
         EXPECT_TRUE(t.validityFlag[SHIPDIM_FLAG_INDEX]);  // 10/0/0/3
         EXPECT_EQ(10u, t.ShipDimension.DimBow_A);
         EXPECT_EQ(3u, t.ShipDimension.DimStarboard_D);
         EXPECT_DOUBLE_EQ(1.0, t.Sog);
         EXPECT_EQ(10u, t.TrueHeading);
       }},
      {"type 24 part A", Vdm(partA),
       [](const aisTargetINFO& t) {
         EXPECT_EQ(24, t.LastMsg);
         EXPECT_EQ("CLASS B NAME", Name(t.Name));
         EXPECT_TRUE(t.validityFlag[NAME_FLAG_INDEX]);
         EXPECT_FALSE(t.validityFlag[CALLSIGN_FLAG_INDEX]);
       }},
      {"type 24 part B", Vdm(partB),
       [](const aisTargetINFO& t) {
         EXPECT_EQ("", Name(t.Name));
         EXPECT_FALSE(t.validityFlag[NAME_FLAG_INDEX]);
         EXPECT_EQ("CALL", Name(t.CallSign));
         EXPECT_EQ(36, t.ShipType);
         EXPECT_FALSE(t.validityFlag[SHIPDIM_FLAG_INDEX]);  // bow and stern unknown
       }},
  };
  // A fresh pool per case keeps targets from merging. The ASSERT on the count stops a case before
  // its check reads a target that is not there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pool p;
    EXPECT_EQ(AIS_OK, DecodeAll(p.pool, c.sentences));
    ASSERT_EQ(1u, p.pool.NumOfTargets);
    // Whatever the type, a decoded target must be valid and carry its MMSI flag.
    EXPECT_TRUE(p[0].validTarget);
    EXPECT_TRUE(p[0].validityFlag[MMSI_FLAG_INDEX]);
    c.check(p[0]);
  }
}

// Sentences the decoder refuses or passes over; none changes the pool, and
// none leaves a report behind in the heap.
TEST(AisDecoder, HeadersAndPayloadsThatChangeNothing) {
  // The payload of the hand-checked type 1 sentence. The rows wrap it in altered headers without a
  // checksum; the accepted headers below show the decoder reads such text.
  const std::string pl = "13`l7@001tPDVG0MhC09:GGD0000";
  struct Row {
    std::string sentence;
    UINT result;
  };
  const Row rows[] = {
      {"AIVDM,0,1,,A," + pl + ",0", AIS_ERR_BAD_FIELD},            // count 0
      {"AIVDM,10,1,,A," + pl + ",0", AIS_ERR_BAD_FIELD},           // count 10
      {"AIVDM,1,0,,A," + pl + ",0", AIS_ERR_BAD_FIELD},            // number 0
      {"AIVDM,x,1,,A," + pl + ",0", AIS_ERR_BAD_FIELD},            // count not a number
      {"AIVDM,1,1,10,A," + pl + ",0", AIS_ERR_BAD_FIELD},          // sequential id 10
      {"AIVDM,1,1,,3," + pl + ",0", AIS_ERR_BAD_FIELD},            // channel 3
      {"AIVDM,1,1,,C," + pl + ",0", AIS_ERR_BAD_FIELD},            // channel C
      {"AIVDM,1,1,,AB," + pl + ",0", AIS_ERR_BAD_FIELD},           // channel AB
      {"AIVDM,1,1,,A," + pl + ",6", AIS_ERR_BAD_FIELD},            // fill bits 6
      {"AIVDM,1,1,,A," + pl, AIS_ERR_BAD_FIELD},                   // fill bits missing
      {"AIVDM,1,1,,A," + pl + ",0", AIS_OK},                       // count 1 number 2 below: read, discarded
      {"AIVDM,1,1,,A,403OviQuMGCqWrRO9>E6fE700@GO,0*4D", AIS_OK},  // type 4: not read
      {"AIVDM,1,1,,A," + pl.substr(0, 27) + ",0", AIS_OK},         // one character short
      {"AIVDM,1,1,,A,,0", AIS_OK},                                 // no payload
      {"AIV", AIS_ERR_BAD_FIELD},                                  // shorter than the address
  };
  // The heap's free-block count before the rows, compared after them to show that no refused or
  // discarded sentence keeps a report allocated.
  const auto free0 = H_MEMORY_FreeBlocks();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sentence);
    Pool p;
    std::string s = r.sentence;
    // Row 10 is decoded as count 1, number 2, although its trace shows the plain header; it must
    // still return AIS_OK and add nothing.
    if (&r == &rows[10]) s = "AIVDM,1,2,,A," + pl + ",0";
    EXPECT_EQ(r.result, Decode(p.pool, s));
    EXPECT_EQ(0u, p.pool.NumOfTargets);
  }
  EXPECT_EQ(free0, H_MEMORY_FreeBlocks());
  // Accepted headers: empty sequential id and channel, channels 1 and 2.
  for (const char* h : {"AIVDM,1,1,,,", "AIVDM,1,1,9,1,", "AIVDM,1,1,0,2,", "AIVDM,1,1,,B,"}) {
    Pool p;
    // Each accepted header must add the target from the payload.
    EXPECT_EQ(AIS_OK, Decode(p.pool, std::string(h) + pl + ",0")) << h;
    EXPECT_EQ(1u, p.pool.NumOfTargets) << h;
  }
  Pool p;
  // Non-zero starting values, so the call is seen to answer the null sentence with
  // AIS_ERR_NO_SENTENCE whatever they hold.
  unsigned int nCount = 7, nNumber = 7;
  // The lock is taken as Decode takes it, around the direct call.
  L_MUTEX_Guard guard(RES_AIS_DATA);
  EXPECT_EQ(AIS_ERR_NO_SENTENCE, ais_DecodeVDM(&p.pool, &nCount, &nNumber, nullptr, nullptr));
}

// A message of several sentences completes only from its own fragments in
// order; anything else empties the assembly.
TEST(AisDecoder, FragmentAssembly) {
  aistest::Msg5 m;
  m.mmsi = 244000001, m.name = "FIRST";
  aistest::Msg5 other;
  other.mmsi = 244000002, other.name = "SECOND";
  // Sequential id 1 on channel A; b uses id 2 on A and bOnB id 1 on B, so each differs from a in
  // exactly one header field.
  const auto a = Vdm(m, 'A', 1);
  const auto b = Vdm(other, 'A', 2);
  const auto bOnB = Vdm(other, 'B', 1);
  // The rows index a[0] and a[1], so the static report must really span two fragments.
  ASSERT_EQ(2u, a.size());

  struct Row {
    const char* what;
    std::vector<std::string> sentences;
    std::vector<UINT> results;
    std::vector<ULONG> mmsis;
  };
  // For example, interleaved: b[0] replaces a's assembly, so a[1] finds no matching first fragment
  // and fails. That failure empties the assembly, so b[1] fails too and no target is stored.
  const Row rows[] = {
      {"in order", {a[0], a[1]}, {AIS_OK, AIS_OK}, {244000001}},
      {"second without first", {a[1]}, {AIS_ERR_BAD_FIELD}, {}},
      {"interleaved by sequence id",
       {a[0], b[0], a[1], b[1]},
       {AIS_OK, AIS_OK, AIS_ERR_BAD_FIELD, AIS_ERR_BAD_FIELD},
       {}},
      {"other channel", {a[0], bOnB[1]}, {AIS_OK, AIS_ERR_BAD_FIELD}, {}},
      {"first repeated", {a[0], a[0], a[1]}, {AIS_OK, AIS_OK, AIS_OK}, {244000001}},
      {"last repeated", {a[0], a[1], a[1]}, {AIS_OK, AIS_OK, AIS_ERR_BAD_FIELD}, {244000001}},
      {"restart after a bad fragment",
       {a[0], b[1], a[0], a[1]},
       {AIS_OK, AIS_ERR_BAD_FIELD, AIS_OK, AIS_OK},
       {244000001}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A fresh pool per row, so one row's fragments cannot complete another's.
    Pool p;
    for (size_t i = 0; i < r.sentences.size(); ++i) {
      EXPECT_EQ(r.results[i], Decode(p.pool, r.sentences[i])) << i;
    }
    ASSERT_EQ(r.mmsis.size(), p.pool.NumOfTargets);
    for (size_t i = 0; i < r.mmsis.size(); ++i) {
      EXPECT_EQ(r.mmsis[i], p[i].MMSI);
    }
  }

  // A third fragment finds the first two too long: 63 characters and more
  // cannot take another 63.
  Pool p;
  // Sixty-three '0' characters; the first fragment replaces its first character with '5' so the
  // assembly is a type 5 message.
  const std::string full(63, '0');
  // Checksummed adds the "*hh" tail here, which the decoder accepts as it accepts the bare
  // sentences above.
  EXPECT_EQ(AIS_OK, Decode(p.pool, aistest::Checksummed("AIVDM,3,1,5,A,5" + full.substr(1) + ",0")));
  EXPECT_EQ(AIS_OK, Decode(p.pool, aistest::Checksummed("AIVDM,3,2,5,A," + full + ",0")));
  EXPECT_EQ(AIS_ERR_BAD_FIELD, Decode(p.pool, aistest::Checksummed("AIVDM,3,3,5,A,0,0")));
  EXPECT_EQ(0u, p.pool.NumOfTargets);
}

// Reports merge into the stored target by the groups their type carries.
TEST(AisDecoder, MergeIntoStoredTarget) {
  aistest::Msg123 pos;
  // Raw scale: speed 100 tenths is 10.0 knots, course 450 tenths is 45.0 degrees, and longitude
  // and latitude 600000 are 1.0 degree each.
  pos.mmsi = 9, pos.status = 0, pos.rot = 0, pos.sog = 100, pos.lon = 600000, pos.lat = 600000, pos.cog = 450,
  pos.heading = 45, pos.second = 30;
  aistest::Msg5 stat;
  stat.mmsi = 9, stat.callsign = "CS", stat.name = "SHIP", stat.type = 30, stat.bow = 10, stat.stern = 10,
  stat.port = 2, stat.starboard = 2, stat.imo = 1234567, stat.month = 1, stat.day = 2, stat.draught = 30,
  stat.destination = "PORT";

  {
    SCOPED_TRACE("not-available values keep the old ones, flags fall");
    Pool p;
    DecodeAll(p.pool, Vdm(pos));
    // Longitude is set but latitude keeps its default of 91 degrees, so the position group is not
    // available and the stored latitude 1.0 must survive.
    aistest::Msg123 na;  // speed 1023, course 3600, heading 511, second 60, latitude 91
    na.mmsi = 9, na.status = 5, na.rot = 126, na.lon = 600000;
    // Received at time 2000, which must become the target's receive time although most fields are
    // rejected.
    EXPECT_EQ(AIS_OK, DecodeAll(p.pool, Vdm(na), 2000));
    const aisTargetINFO& t = p[0];
    EXPECT_DOUBLE_EQ(10.0, t.Sog);
    EXPECT_DOUBLE_EQ(45.0, t.Cog);
    EXPECT_EQ(45u, t.TrueHeading);
    EXPECT_EQ(30, t.TimeStamp_UTCsec);
    EXPECT_DOUBLE_EQ(1.0, t.Latitude);
    for (int f :
         {SOG_FLAG_INDEX, COG_FLAG_INDEX, TRUEHEAD_FLAG_INDEX, UTCSEC_FLAG_INDEX, SHIPPOS_FLAG_INDEX}) {
      EXPECT_FALSE(t.validityFlag[f]) << f;
    }
    EXPECT_EQ(MOORED, t.NavStatus);
    // The exact double the decoder produces for raw rate of turn 126.
    EXPECT_DOUBLE_EQ(702.4251968503937, t.Rot.Value);
    EXPECT_EQ(2000, p.pool.TargetStruct[0].ReceiveLastTime);
  }
  {
    SCOPED_TRACE("a position report keeps the static data");
    Pool p;
    // The static report arrives first, so the position report that follows must not clear its
    // groups.
    DecodeAll(p.pool, Vdm(stat, 'A', 1));
    DecodeAll(p.pool, Vdm(pos));
    ASSERT_EQ(1u, p.pool.NumOfTargets);
    const aisTargetINFO& t = p[0];
    // LastMsg follows the latest report even though the static data stays.
    EXPECT_EQ(1, t.LastMsg);
    EXPECT_EQ("SHIP", Name(t.Name));
    EXPECT_EQ("CS", Name(t.CallSign));
    EXPECT_EQ("PORT", Name(t.Destination));
    EXPECT_EQ(1234567u, t.IMO);
    for (int f :
         {NAME_FLAG_INDEX, CALLSIGN_FLAG_INDEX, DEST_FLAG_INDEX, SHIPTYPE_FLAG_INDEX, SHIPDIM_FLAG_INDEX,
          IMO_FLAG_INDEX, ETA_FLAG_INDEX, DRAUGHT_FLAG_INDEX, SHIPPOS_FLAG_INDEX}) {
      EXPECT_TRUE(t.validityFlag[f]) << f;
    }
  }
  {
    SCOPED_TRACE("type 24: an empty name and parts 2 and 3");
    Pool p;
    DecodeAll(p.pool, Vdm(stat, 'A', 1));
    aistest::Msg24 a;
    a.mmsi = 9, a.part = 0;
    // An empty name is armoured as '@' only; the name flag falls while the stored text "SHIP" is
    // kept.
    EXPECT_EQ(AIS_OK, DecodeAll(p.pool, Vdm(a)));
    EXPECT_FALSE(p[0].validityFlag[NAME_FLAG_INDEX]);
    EXPECT_EQ("SHIP", Name(p[0].Name));
    // Parts 2 and 3 take Encode's part-B branch with zero type and dimensions and an empty call
    // sign. The static report is decoded again first, so each part starts from raised flags.
    for (int part : {2, 3}) {
      DecodeAll(p.pool, Vdm(stat, 'A', 1));
      aistest::Msg24 b;
      b.mmsi = 9, b.part = part;
      EXPECT_EQ(AIS_OK, DecodeAll(p.pool, Vdm(b)));
      for (int f : {CALLSIGN_FLAG_INDEX, SHIPTYPE_FLAG_INDEX, SHIPDIM_FLAG_INDEX}) {
        EXPECT_FALSE(p[0].validityFlag[f]) << part << " " << f;
      }
      EXPECT_TRUE(p[0].validityFlag[DEST_FLAG_INDEX]);
      EXPECT_EQ("CS", Name(p[0].CallSign));
    }
  }
}

// The pool keeps MMSI order, moves receive times and alarm flags with their
// targets and never grows past 150: the target heard least recently gives way.
TEST(AisPool, OrderRemovalAndFullPool) {
  // A class B report at position 0/0; only the MMSI and the receive time passed to DecodeAll vary.
  auto report = [](ULONG mmsi) {
    aistest::Msg18 m;
    m.mmsi = mmsi, m.sog = 10, m.lat = 0, m.lon = 0, m.cog = 0;
    return Vdm(m);
  };
  Pool p;
  // Times 10, 30 and 20 differ per MMSI, so the checks can tell which receive time moved with
  // which target.
  DecodeAll(p.pool, report(100), 10);
  DecodeAll(p.pool, report(300), 30);
  // The alarm is set on MMSI 300 while it is at index 1; inserting 200 must carry it along to
  // index 2.
  p.pool.TargetStruct[1].bAisAlarmActive = TRUE;
  DecodeAll(p.pool, report(200), 20);
  ASSERT_EQ(3u, p.pool.NumOfTargets);
  aistest::ExpectPoolInvariants(p.pool);
  EXPECT_EQ(200u, p[1].MMSI);
  EXPECT_EQ(20, p.pool.TargetStruct[1].ReceiveLastTime);
  EXPECT_FALSE(p.pool.TargetStruct[1].bAisAlarmActive);
  EXPECT_EQ(300u, p[2].MMSI);
  EXPECT_EQ(30, p.pool.TargetStruct[2].ReceiveLastTime);
  EXPECT_TRUE(p.pool.TargetStruct[2].bAisAlarmActive);
  {
    L_MUTEX_Guard guard(RES_AIS_DATA);
    // Removing index 0 (MMSI 100) shifts the others down; index 5 lies beyond the count of 3 and
    // must change nothing.
    ais_RemoveTarget(&p.pool, 0);
    ais_RemoveTarget(&p.pool, 5);  // beyond the count: nothing
  }
  ASSERT_EQ(2u, p.pool.NumOfTargets);
  EXPECT_EQ(20, p.pool.TargetStruct[0].ReceiveLastTime);
  EXPECT_EQ(30, p.pool.TargetStruct[1].ReceiveLastTime);
  EXPECT_TRUE(p.pool.TargetStruct[1].bAisAlarmActive);
  // The slot freed at the end must no longer be valid.
  EXPECT_FALSE(p[2].validTarget);

  Pool full;
  // MMSIs 1000 to 1149 with receive times 100 + i, except MMSI 1075, which gets time 5 and so is
  // the least recently heard.
  for (ULONG i = 0; i < AIS_MAX_TARGETS; ++i) {
    // The 75th target (MMSI 1075) is heard first of all.
    DecodeAll(full.pool, report(1000 + i), i == 75 ? 5 : 100 + i);
  }
  ASSERT_EQ(AIS_MAX_TARGETS, full.pool.NumOfTargets);
  // With the pool full, MMSI 999 must still be taken in: it replaces 1075 and, as the smallest
  // MMSI, lands at index 0.
  EXPECT_EQ(AIS_OK, DecodeAll(full.pool, report(999), 500));
  ASSERT_EQ(AIS_MAX_TARGETS, full.pool.NumOfTargets);
  aistest::ExpectPoolInvariants(full.pool);
  EXPECT_EQ(999u, full[0].MMSI);
  L_MUTEX_Guard guard(RES_AIS_DATA);
  for (UINT i = 0; i < full.pool.NumOfTargets; ++i) {
    EXPECT_NE(1075u, full[i].MMSI);
  }
}

// The sentence checker on whole sentences with '!' and CR LF.
TEST(AisChecker, Sentences) {
  // A whole sentence as it arrives on the line, with '!', checksum and CR LF.
  const std::string good = "!AIVDM,1,1,,A,13`l7@001tPDVG0MhC09:GGD0000,0*3E\r\n";
  // The same payload with '?' where the checksum was made over '<'.
  const std::string lt = "!" + aistest::Checksummed("AIVDM,1,1,,A,13<l7@001tPDVG0MhC09:GGD0000,0") + "\r\n";
  std::string question = lt;
  // Index 16 is the payload's third character, the '<' that the checksum was computed over.
  question[16] = '?';
  struct Row {
    std::string sentence;
    UINT result;
    ais_manager::enCode_ais code;
  };
  // For example, "*3G" is not hexadecimal and fails as a checksum error. A sentence without a
  // checksum passes when it ends in CR LF, but one ending in CR alone, or missing '!', is not AIS.
  // A body of 86 characters is also refused.
  const Row rows[] = {
      {good, AIS_OK, ais_manager::AIS_CODE_VDM},
      {question, AIS_OK, ais_manager::AIS_CODE_VDM},
      {"!AIVDO,1,1,,A,13`l7@001tPDVG0MhC09:GGD0000,0*3C\r\n", AIS_OK, ais_manager::AIS_CODE_VDO},
      {"!AIVDM,1,1,,A,13`l7@001tPDVG0MhC09:GGD0000,0*3F\r\n", AIS_ERR_CHECKSUM, ais_manager::AIS_CODE_NONE},
      {"!AIVDM,1,1,,A,13`l7@001tPDVG0MhC09:GGD0000,0*3G\r\n", AIS_ERR_CHECKSUM, ais_manager::AIS_CODE_NONE},
      {"!AIVDM,1,1,,A,13`l7@001tPDVG0MhC09:GGD0000,0*3E", AIS_ERR_NOT_AIS, ais_manager::AIS_CODE_NONE},
      {"!AIVDM,1,1,,A,13`l7@001tPDVG0MhC09:GGD0000,0\r\n", AIS_OK, ais_manager::AIS_CODE_VDM},
      {"!AIVDM,1,1,,A,13`l7@001tPDVG0MhC09:GGD0000,0\r", AIS_ERR_NOT_AIS, ais_manager::AIS_CODE_NONE},
      {"AIVDM,1,1,,A,13`l7@001tPDVG0MhC09:GGD0000,0*3E\r\n", AIS_ERR_NOT_AIS, ais_manager::AIS_CODE_NONE},
      {"!" + aistest::Checksummed("AIXYZ,1") + "\r\n", AIS_ERR_NOT_AIS, ais_manager::AIS_CODE_NONE},
      {"!" + aistest::Checksummed("AIVDM," + std::string(80, '0')) + "\r\n", AIS_ERR_NOT_AIS,
       ais_manager::AIS_CODE_NONE},
      {"!", AIS_ERR_NOT_AIS, ais_manager::AIS_CODE_NONE},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sentence);
    std::string s = r.sentence;
    // Preset to a code no row expects, so each row shows what the checker itself writes, including
    // AIS_CODE_NONE on failure.
    ais_manager::enCode_ais e = ais_manager::AIS_CODE_ABM;
    EXPECT_EQ(r.result, ais_MsgCheck(s.data(), &e));
    EXPECT_EQ(r.code, e);
  }
  // A wrong checksum whose payload has no '?' stays a checksum error.
  std::string wrong = lt;
  // The same position now holds 'x' instead of '?', so the checksum mismatch must be reported.
  wrong[16] = 'x';
  ais_manager::enCode_ais e{};
  EXPECT_EQ(AIS_ERR_CHECKSUM, ais_MsgCheck(wrong.data(), &e));
  EXPECT_EQ(AIS_ERR_NO_SENTENCE, ais_MsgCheck(nullptr, &e));
}

// The decoder's relative-motion computation agrees with the pass on a
// head-on target: 3 nm closing at 20 kn.
TEST(AisRelativeMotion, HeadOn) {
  // The pool is filled by hand, with no sentences, so only the relative-motion computation is
  // tested.
  AISPOOL pool{};
  ais_InitStruct(&pool);
  aisTargetINFO t{};
  // Target 1 lies 0.05 degrees (3 nm) east, heading west at 10 knots toward the own boat.
  t.validTarget = TRUE, t.MMSI = 1, t.Latitude = 0, t.Longitude = 0.05, t.Cog = 270, t.Sog = 10;
  t.validityFlag[MMSI_FLAG_INDEX] = TRUE;
  ais_InsertTarget(&pool, &t, 0);
  t.MMSI = 2, t.Cog = 90, t.Sog = 20;  // moving away
  ais_InsertTarget(&pool, &t, 0);
  const tag_position own{0, 0};
  // Own boat at 0/0 heading 90 degrees at 10 knots. Closing at 10 + 10 = 20 knots, the 3 nm take
  // 0.15 h, which is 9 minutes exactly, with a closest approach of 0.
  EXPECT_EQ(NV_OK, ais_Calculate_CollisionValue(90, 10, &own, &pool));
  EXPECT_NEAR(9.0, pool.TargetStruct[0].aisInfo.TCPA, 1e-6);
  EXPECT_NEAR(0.0, pool.TargetStruct[0].aisInfo.CPA, 1e-6);
  // A target moving away gets TCPA 0 and its present distance of 3 nm as CPA.
  EXPECT_EQ(0.0, pool.TargetStruct[1].aisInfo.TCPA);
  EXPECT_NEAR(3.0, pool.TargetStruct[1].aisInfo.CPA, 1e-6);
}

}  // namespace

}  // namespace test_ais_decoder
