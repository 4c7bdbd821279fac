// The settings database in one thread: write rules, results, notices,
// validity, the sweep, registrations, iteration and the fatal paths.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "core/h_database.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "lang/lang.h"
#include "support/db_support.h"

namespace test_database {

namespace {

// SetUp drains these three mailboxes, so no test sees a notice left over from an earlier one.
constexpr MBOX MB_A = 10;
constexpr MBOX MB_B = 11;
constexpr MBOX MB_C = 12;

// The registry check below shows this id is not in the registry, so it serves as a free entry.
constexpr FOURCHARID ID_X = H_DBIDS_Id("SXXX");
constexpr FOURCHARID ID_GPS = H_DBIDS_Id("ILAT");

// Any text table serves to name the test entries.
const LANGUAGE_TEXT s_aName = Zoom_Level;

class Database : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resets the database through the support layer before the drain, so every test starts with no
    // queued notices.
    DB_SUPPORT_vSetUp();
    for (const MBOX Mailbox : {MB_A, MB_B, MB_C}) DB_SUPPORT_Drain(Mailbox);
  }
};

// A failed fetch leaves the preset untouched, which shows up as 0xDEADBEEF; attributes are never
// asked for.
U32 FetchU32(FOURCHARID Id, U32 u32Preset = 0xDEADBEEF, BOOLEAN* pbValid = nullptr) {
  U32 u32Value = u32Preset;
  H_DATABASE_bFetchU32(Id, &u32Value, pbValid, nullptr);
  return u32Value;
}

// Runs an iteration over the entries beginning with cMatch from a zeroed
// cursor to its end; each step as the cursor showed it.
std::vector<MULTI_FETCH_CONTROL_STRUCTURE> Iterate(MULTI_FETCH_CONTROL_STRUCTURE& Control, char cMatch) {
  // The cursor must start zeroed with only cMatch set, and each saved copy shows the entry that
  // step fetched.
  std::memset(&Control, 0, sizeof Control);
  Control.cMatch = cMatch;
  std::vector<MULTI_FETCH_CONTROL_STRUCTURE> Steps;
  while (H_DATABASE_bFetchNextBeginningWith(&Control)) Steps.push_back(Control);
  return Steps;
}

TEST_F(Database, FourCharIdHasItsFirstCharacterInTheLowByte) {
  // The bytes S, L, N and G run from low to high: the first character sits in the low byte.
  EXPECT_EQ(H_DBIDS_Id("SLNG"), 0x474E4C53u);
  EXPECT_EQ(DBID_SLNG, 0x474E4C53u);
}

TEST_F(Database, RegistryHoldsEveryIdOnceWithItsOwnName) {
  std::set<FOURCHARID> Seen;
  // Each row must hold a four-character name matching its id's bytes, occur once, and be known to
  // the lookup.
  for (std::size_t i = 0; i < H_DBIDS_nRegistry; ++i) {
    const H_DBIDS_ROW& Row = H_DBIDS_aRegistry[i];
    ASSERT_EQ(std::strlen(Row.zName), 4u) << Row.zName;
    char aName[5] = {};
    std::memcpy(aName, &Row.Id, 4);  // memory order is the name's order
    EXPECT_STREQ(aName, Row.zName);
    EXPECT_TRUE(Seen.insert(Row.Id).second) << "twice: " << Row.zName;
    EXPECT_TRUE(H_DBIDS_bKnown(Row.Id)) << Row.zName;
  }
  EXPECT_GT(H_DBIDS_nRegistry, 0u);
  for (FOURCHARID Id : {H_DBIDS_Id("SXXX"), FOURCHARID{0}, ~FOURCHARID{0}}) EXPECT_FALSE(H_DBIDS_bKnown(Id));
}

// A write over a stored one: who wins, what the call returns, what stays.
TEST_F(Database, WriteRuleAndResult) {
  // Each case writes 5 at the first priority and then the second value at the second priority;
  // bResult is what the second write returns, and u32Stored is what a fetch then reads.
  struct Case {
    const char* zWhat;
    U32 u32FirstPriority;
    U32 u32SecondPriority;
    U32 u32SecondValue;
    BOOLEAN bResult;
    U32 u32Stored;
  } const aCases[] = {
      {"weaker writer, other value: refused, TRUE", P_NORMAL, P_DEFAULT_SETTING, 7, TRUE, 5},
      {"weaker writer, equal value: refused, FALSE", P_NORMAL, P_DEFAULT_SETTING, 5, FALSE, 5},
      {"equal writer: accepted", P_NORMAL, P_NORMAL, 7, FALSE, 7},
      {"stronger writer: accepted", P_DEFAULT_SETTING, P_NORMAL, 7, FALSE, 7},
      {"any writer over an unowned entry", P_UNOWNED, P_UNOWNED, 7, FALSE, 7},
  };
  FOURCHARID Id = H_DBIDS_Id("SA00");
  for (const Case& c : aCases) {
    // Each case takes the next id after SA00, so no case sees an entry left by another.
    ++Id;
    // The first write to a new entry is accepted and returns FALSE.
    EXPECT_FALSE(H_DATABASE_bUpdateValueU32(Id, 5, c.u32FirstPriority)) << c.zWhat;
    EXPECT_EQ(H_DATABASE_bUpdateValueU32(Id, c.u32SecondValue, c.u32SecondPriority), c.bResult) << c.zWhat;
    EXPECT_EQ(FetchU32(Id), c.u32Stored) << c.zWhat;
  }
}

TEST_F(Database, FirstWriteReportsAChangeEvenOfZero) {
  // The flags, in the order the tests use them, are change, invalidity and every update; here only
  // changes are heard.
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_A, TRUE, FALSE, FALSE);
  H_DATABASE_bUpdateValueU32(ID_X, 0, P_NORMAL);
  const auto Notices = DB_SUPPORT_Drain(MB_A);
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Id, ID_X);
  EXPECT_EQ(Notices[0].Value.u32Val, 0u);
  EXPECT_TRUE(Notices[0].bValid);
}

TEST_F(Database, NoticeIsANewDataCommandAtNormalPriorityWithoutAcknowledgement) {
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_A, TRUE, FALSE, FALSE);
  // A registration to a mailbox that does not exist must not stop delivery to MB_A.
  H_DATABASE_bRegisterForDataWithConditions(ID_X, 99, TRUE, FALSE, FALSE);  // no such mailbox
  H_DATABASE_bUpdateValueFloat(ID_X, 2.5f, P_NORMAL);
  MSGHEADER* pHeader = L_MBOX_Receive(MB_A);
  ASSERT_NE(pHeader, nullptr);
  const auto* pNotice = reinterpret_cast<const MESSAGE_NEW_DATA*>(pHeader);
  EXPECT_EQ(pNotice->Header.Cmd, CMD_ID_NEW_DATA);
  EXPECT_EQ(pHeader->MsgPriority, NORMAL_PRIORITY);
  // A sema of 0 means the sender waits for no acknowledgement.
  EXPECT_EQ(pHeader->sema, 0);
  EXPECT_EQ(pNotice->FourCharId, ID_X);
  EXPECT_EQ(pNotice->dbValue.fVal, 2.5f);
  EXPECT_TRUE(pNotice->bValid);
  // The received mail belongs to the test, which hands it back to the pool.
  H_MEMORY_vDumpMail(pHeader);
  EXPECT_EQ(L_MBOX_Receive(MB_A), nullptr);
}

TEST_F(Database, ChangeRegistrationHearsOnlyOfOtherValuesUpdateRegistrationOfEveryWrite) {
  // The value is stored before anyone registers, so neither mailbox hears this first write.
  H_DATABASE_bUpdateValueU32(ID_X, 1, P_NORMAL);
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_A, TRUE, FALSE, FALSE);
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_B, FALSE, FALSE, TRUE);
  H_DATABASE_bUpdateValueU32(ID_X, 1, P_NORMAL);  // same value
  H_DATABASE_bUpdateValueU32(ID_X, 2, P_NORMAL);  // new value
  const auto Changes = DB_SUPPORT_Drain(MB_A);
  ASSERT_EQ(Changes.size(), 1u);
  EXPECT_EQ(Changes[0].Value.u32Val, 2u);
  // MB_B, registered for every update, hears the same-value write too.
  EXPECT_EQ(DB_SUPPORT_Drain(MB_B).size(), 2u);
}

TEST_F(Database, ARefusedWriteNotifiesOnlyInvalidityRegistrationsOfAnInvalidEntry) {
  // The four-second time-out keeps the entry valid and owned by the external GPS writer until it
  // runs out.
  H_DATABASE_bUpdateEverythingU32(ID_GPS, 1, P_EXTERNAL_GPS, D_UNKNOWN, nullptr, 4);
  H_DATABASE_bRegisterForDataWithConditions(ID_GPS, MB_A, TRUE, FALSE, TRUE);
  H_DATABASE_bRegisterForDataWithConditions(ID_GPS, MB_B, FALSE, TRUE, FALSE);
  // While the entry is valid, the refused write sends nothing, not even to the update
  // registration.
  H_DATABASE_bUpdateValueU32(ID_GPS, 2, P_INTERNAL_GPS);  // refused, entry valid
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_A).empty());
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_B).empty());

  DB_SUPPORT_vAdvance(4);
  // After four seconds the sweep marks the entry invalid and tells both the change and the
  // invalidity registrations.
  H_DATABASE_vSendAllInvalidData();  // now marked invalid
  EXPECT_EQ(DB_SUPPORT_Drain(MB_A).size(), 1u);
  EXPECT_EQ(DB_SUPPORT_Drain(MB_B).size(), 1u);

  // A stronger writer takes it again, a weaker one is refused: no notice
  // for anyone, the entry is valid.
  H_DATABASE_bUpdateValueU32(ID_GPS, 3, P_EXTERNAL_GPS);
  // The stronger write makes the entry valid again; its notices are drained before the refused
  // write is checked.
  DB_SUPPORT_Drain(MB_A);
  DB_SUPPORT_Drain(MB_B);
  H_DATABASE_bUpdateValueU32(ID_GPS, 4, P_INTERNAL_GPS);
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_A).empty());
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_B).empty());
}

TEST_F(Database, TimedEntryRefusesAWeakerWriterUntilItRunsOut) {
  H_DATABASE_bUpdateEverythingU32(ID_GPS, 100, P_EXTERNAL_GPS, D_POSITION_LAT_MM, nullptr, 4);
  DB_SUPPORT_vAdvance(1);
  // One second in, the weaker writer is refused; TRUE because its value differs from the stored
  // one.
  EXPECT_TRUE(H_DATABASE_bUpdateValueU32(ID_GPS, 200, P_INTERNAL_GPS));
  EXPECT_EQ(FetchU32(ID_GPS), 100u);

  DB_SUPPORT_vAdvance(4);  // five seconds after the first write
  // Once the time-out has passed, the stale entry takes the weaker writer's value, and that writer
  // becomes its owner.
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(ID_GPS, 200, P_INTERNAL_GPS));
  EXPECT_EQ(FetchU32(ID_GPS), 200u);
  // The entry's writer is now P_INTERNAL_GPS: an equal writer wins, a weaker
  // one is refused.
  EXPECT_TRUE(H_DATABASE_bUpdateValueU32(ID_GPS, 300, P_REMOTE_EXTERNAL_GPS));
  // The equal writer is accepted, hence FALSE.
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(ID_GPS, 300, P_INTERNAL_GPS));
}

TEST_F(Database, FetchOfAMissingOrPlaceholderEntryFailsAndLeavesOutputs) {
  // The registration creates a placeholder for ID_X that holds no value; a fetch treats it like
  // the absent SNON.
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_A, TRUE, TRUE, TRUE);
  for (const FOURCHARID Id : {ID_X, H_DBIDS_Id("SNON")}) {
    DB_DATA_TYPE Value{};
    Value.u32Val = 77;
    BOOLEAN bValid = TRUE;
    // Preset outputs show that a failed fetch writes only bValid.
    DB_ATTRIBUTES Attributes = {D_DEPTH, s_aName, 9};
    EXPECT_FALSE(H_DATABASE_bFetch(Id, &Value, &bValid, &Attributes));
    EXPECT_FALSE(bValid);
    EXPECT_EQ(Value.u32Val, 77u);
    EXPECT_EQ(Attributes.DataType, D_DEPTH);
    EXPECT_EQ(Attributes.u32TimeOut, 9u);
    // Every output pointer may be null.
    EXPECT_FALSE(H_DATABASE_bFetch(Id, nullptr, nullptr, nullptr));
  }
  // A fetch sends no notices, even to a mailbox registered for everything.
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_A).empty());
}

TEST_F(Database, FetchReportsValidityFromTheTimeStampAlone) {
  H_DATABASE_bUpdateEverythingFloat(ID_GPS, 1.5f, P_EXTERNAL_GPS, D_DEPTH, s_aName, 4);
  BOOLEAN bValid = FALSE;
  float fValue = 0;
  DB_ATTRIBUTES Attributes{};
  ASSERT_TRUE(H_DATABASE_bFetchFloat(ID_GPS, &fValue, &bValid, &Attributes));
  EXPECT_TRUE(bValid);
  EXPECT_EQ(fValue, 1.5f);
  EXPECT_EQ(Attributes.DataType, D_DEPTH);
  EXPECT_EQ(Attributes.ppcText, s_aName);
  EXPECT_EQ(Attributes.u32TimeOut, 4u);

  // At three seconds the entry is still valid; at four, the time-out, the fetch itself reports it
  // invalid and keeps the value.
  DB_SUPPORT_vAdvance(3);
  ASSERT_TRUE(H_DATABASE_bFetchFloat(ID_GPS, &fValue, &bValid, nullptr));
  EXPECT_TRUE(bValid);
  DB_SUPPORT_vAdvance(1);  // no sweep has run
  ASSERT_TRUE(H_DATABASE_bFetchFloat(ID_GPS, &fValue, &bValid, nullptr));
  EXPECT_FALSE(bValid);
  EXPECT_EQ(fValue, 1.5f);
}

TEST_F(Database, AStepOfTheWallClockMakesTimedEntriesStale) {
  // The time stamps are whole time_t seconds: across 19 January 2038
  // 03:14:07 (the end of a signed 32-bit time) an entry ages like any other.
  constexpr time_t k2038 = 2147483647;
  // Each case writes ID_X with a ten-second time-out at tStart, moves the clock by tStep and
  // checks validity: a step of 9 stays valid, 10 goes stale, and any backward step also goes
  // stale.
  struct Case {
    const char* zWhat;
    time_t tStart;
    time_t tStep;
    bool bValid;
  } const aCases[] = {
      {"back one second", 5000000, -1, false},
      {"forward within the time-out", 5000000, 9, true},
      {"forward past the time-out", 5000000, 10, false},
      {"within the time-out across 2038", k2038 - 4, 9, true},
      {"past the time-out across 2038", k2038 - 4, 10, false},
      {"within the time-out in 2099", 4102444790, 9, true},
      {"a clock set from 2026 to 2040", 1773303300, 2208988800 - 1773303300, false},
  };
  for (const Case& c : aCases) {
    DB_SUPPORT_vSetTime(c.tStart);
    H_DATABASE_bUpdateEverythingU32(ID_X, 1, P_NORMAL, D_UNKNOWN, nullptr, 10);
    H_DATABASE_bUpdateValueU32(DBID_SLNG, 1, P_NORMAL);  // never stale
    DB_SUPPORT_vAdvance(c.tStep);
    // The preset is the opposite of the expected result, so the fetch has to write bValid.
    BOOLEAN bValid = !c.bValid;
    FetchU32(ID_X, 0, &bValid);
    EXPECT_EQ(bValid != FALSE, c.bValid) << c.zWhat;
    FetchU32(DBID_SLNG, 0, &bValid);
    EXPECT_TRUE(bValid) << c.zWhat;
  }
}

TEST_F(Database, SweepReportsAStaleEntryOnceAndTheNextWriteAsAChange) {
  H_DATABASE_bUpdateEverythingU32(ID_GPS, 42, P_EXTERNAL_GPS, D_UNKNOWN, nullptr, 4);
  H_DATABASE_bRegisterForDataWithConditions(ID_GPS, MB_A, TRUE, FALSE, FALSE);
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_A, TRUE, TRUE, TRUE);
  H_DATABASE_bUpdateValueU32(ID_X, 1, P_NORMAL);  // never stale
  // Drops the notices from the setup write of ID_X.
  DB_SUPPORT_Drain(MB_A);

  DB_SUPPORT_vAdvance(3);
  H_DATABASE_vSendAllInvalidData();
  // Three seconds is inside the four-second time-out, so the sweep sends nothing.
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_A).empty());

  DB_SUPPORT_vAdvance(1);
  H_DATABASE_vSendAllInvalidData();
  // A second sweep, and one much later, must not repeat the notice.
  H_DATABASE_vSendAllInvalidData();
  DB_SUPPORT_vAdvance(100);
  H_DATABASE_vSendAllInvalidData();
  auto Notices = DB_SUPPORT_Drain(MB_A);
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Id, ID_GPS);
  EXPECT_FALSE(Notices[0].bValid);
  // The invalid notice carries the last value, and a fetch still returns that value.
  EXPECT_EQ(Notices[0].Value.u32Val, 42u);
  U32 u32Value = 0;
  EXPECT_TRUE(H_DATABASE_bFetchU32(ID_GPS, &u32Value, nullptr, nullptr));
  EXPECT_EQ(u32Value, 42u);

  // The same value again, at a weaker priority: accepted (stale), and a
  // change because the entry was invalid.
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(ID_GPS, 42, P_NMEA2K_GPS));
  Notices = DB_SUPPORT_Drain(MB_A);
  ASSERT_EQ(Notices.size(), 1u);
  // The change notice reports the entry as valid again.
  EXPECT_TRUE(Notices[0].bValid);
}

TEST_F(Database, DeletedEntryIsInvisibleUntilAnyWriteRevivesIt) {
  H_DATABASE_bUpdateEverythingU32(ID_X, 5, P_HIGHEST, D_MAILBOX, s_aName, DB_NEVER_STALE);
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_A, TRUE, FALSE, FALSE);
  // Deleting hides the value but keeps the attributes and the registrations, as the revival below
  // shows.
  H_DATABASE_vDeleteEntry(ID_X);
  H_DATABASE_vDeleteEntry(H_DBIDS_Id("SNON"));  // absent: nothing happens
  U32 u32Value = 99;
  EXPECT_FALSE(H_DATABASE_bFetchU32(ID_X, &u32Value, nullptr, nullptr));
  EXPECT_EQ(u32Value, 99u);

  // Even P_UNOWNED revives the entry, and the write is accepted.
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(ID_X, 6, P_UNOWNED));
  DB_ATTRIBUTES Attributes{};
  EXPECT_TRUE(H_DATABASE_bFetchU32(ID_X, &u32Value, nullptr, &Attributes));
  EXPECT_EQ(u32Value, 6u);
  EXPECT_EQ(Attributes.DataType, D_MAILBOX);  // attributes survive
  const auto Notices = DB_SUPPORT_Drain(MB_A);
  ASSERT_EQ(Notices.size(), 1u);
  // The registration made before the delete hears the revival.
  EXPECT_EQ(Notices[0].Value.u32Val, 6u);
}

TEST_F(Database, UpdateEverythingSetsAttributesAndKeepsTheTimeOutForZero) {
  // New entry with time-out 0: always stale.
  H_DATABASE_bUpdateEverythingU32(ID_X, 1, P_NORMAL, D_FCID, nullptr, 0);
  BOOLEAN bValid = TRUE;
  DB_ATTRIBUTES Attributes{};
  // A null value pointer asks only for validity and attributes.
  ASSERT_TRUE(H_DATABASE_bFetch(ID_X, nullptr, &bValid, &Attributes));
  EXPECT_FALSE(bValid);
  EXPECT_EQ(Attributes.u32TimeOut, 0u);

  // Existing entry: 0 keeps the old time-out, the kind and text change.
  H_DATABASE_bUpdateEverythingU32(ID_GPS, 1, P_NORMAL, D_FCID, nullptr, 30);
  // A time-out of 0 keeps the 30 seconds set by the write above.
  H_DATABASE_bUpdateEverythingU32(ID_GPS, 2, P_NORMAL, D_DEPTH, s_aName, 0);
  ASSERT_TRUE(H_DATABASE_bFetch(ID_GPS, nullptr, &bValid, &Attributes));
  EXPECT_TRUE(bValid);
  EXPECT_EQ(Attributes.u32TimeOut, 30u);
  EXPECT_EQ(Attributes.DataType, D_DEPTH);
  EXPECT_EQ(Attributes.ppcText, s_aName);
}

TEST_F(Database, RefusedWriteDescribesAnEntryThatNobodyDescribed) {
  // As a loaded setting: written without attributes, then registered by its
  // owner at the default priority.
  H_DATABASE_bUpdateValueU32(ID_X, 3, P_NORMAL);
  // The write is refused because P_DEFAULT_SETTING is weaker, yet the entry takes the attributes
  // it lacked.
  EXPECT_TRUE(H_DATABASE_bUpdateEverythingU32(ID_X, 8, P_DEFAULT_SETTING, D_DEPTH, s_aName, 60));
  DB_ATTRIBUTES Attributes{};
  EXPECT_EQ(FetchU32(ID_X), 3u);
  H_DATABASE_bFetch(ID_X, nullptr, nullptr, &Attributes);
  EXPECT_EQ(Attributes.DataType, D_DEPTH);
  EXPECT_EQ(Attributes.ppcText, s_aName);
  EXPECT_EQ(Attributes.u32TimeOut, 60u);

  // Once described, a refused write changes nothing.
  H_DATABASE_bUpdateEverythingU32(ID_X, 8, P_DEFAULT_SETTING, D_SPEED, nullptr, 5);
  H_DATABASE_bFetch(ID_X, nullptr, nullptr, &Attributes);
  EXPECT_EQ(Attributes.DataType, D_DEPTH);
  EXPECT_EQ(Attributes.u32TimeOut, 60u);
}

TEST_F(Database, ReadOrSetDefaultKeepsAStandingValue) {
  const DB_ATTRIBUTES Attributes = {D_DEPTH, s_aName, DB_NEVER_STALE};
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_A, TRUE, TRUE, TRUE);

  // Not yet written: the default goes in, without notices.
  DB_DATA_TYPE Value{};
  Value.fVal = 2.5f;
  // With no value stored, the default goes in at the given priority with the given attributes.
  H_DATABASE_vReadOrSetDefault(ID_X, &Value, P_DEFAULT_SETTING, &Attributes);
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_A).empty());
  float fValue = 0;
  BOOLEAN bValid = FALSE;
  EXPECT_TRUE(H_DATABASE_bFetchFloat(ID_X, &fValue, &bValid, nullptr));
  EXPECT_EQ(fValue, 2.5f);
  EXPECT_TRUE(bValid);
  // Written at the default's priority: a user's edit wins.
  EXPECT_FALSE(H_DATABASE_bUpdateValueFloat(ID_X, 3.0f, P_NORMAL));

  // A loaded value beats a registered default; the new attributes go in.
  const DB_ATTRIBUTES Other = {D_DISTANCE, nullptr, 7};
  Value.fVal = 9.0f;
  // A stored value wins: it is copied back into Value, and only the attributes are replaced.
  H_DATABASE_vReadOrSetDefault(ID_X, &Value, P_DEFAULT_SETTING, &Other);
  EXPECT_EQ(Value.fVal, 3.0f);
  DB_ATTRIBUTES Stored{};
  H_DATABASE_bFetchFloat(ID_X, &fValue, nullptr, &Stored);
  EXPECT_EQ(fValue, 3.0f);
  EXPECT_EQ(Stored.DataType, D_DISTANCE);
  EXPECT_EQ(Stored.ppcText, nullptr);
  EXPECT_EQ(Stored.u32TimeOut, 7u);
}

TEST_F(Database, RegisteringAgainReplacesTheFlags) {
  H_DATABASE_bUpdateValueU32(ID_X, 1, P_NORMAL);
  // This first registration hears every update only.
  EXPECT_TRUE(H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_A, FALSE, FALSE, TRUE));
  // Registering the same mailbox again replaces its flags with changes only, rather than adding a
  // second registration.
  EXPECT_TRUE(H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_A, TRUE, FALSE, FALSE));
  H_DATABASE_bUpdateValueU32(ID_X, 1, P_NORMAL);  // an update, no change
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_A).empty());
  H_DATABASE_bUpdateValueU32(ID_X, 2, P_NORMAL);
  EXPECT_EQ(DB_SUPPORT_Drain(MB_A).size(), 1u);  // one notice, not two
}

TEST_F(Database, MailboxZeroAndTheExceptedMailboxHearNothing) {
  // Mailbox 0 is registered like any other, but it receives nothing.
  H_DATABASE_bRegisterForDataWithConditions(ID_X, 0, TRUE, TRUE, TRUE);
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_A, TRUE, TRUE, TRUE);
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_B, TRUE, TRUE, TRUE);
  // The writer's own mailbox, MB_A, is left out of the notices.
  H_DATABASE_bUpdateValueU32Except(ID_X, 4, P_NORMAL, MB_A);
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_A).empty());
  EXPECT_EQ(DB_SUPPORT_Drain(MB_B).size(), 1u);
}

TEST_F(Database, UnregisterRemovesEveryRegistrationOfTheMailbox) {
  H_DATABASE_bUpdateValueU32(ID_X, 1, P_NORMAL);
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_A, TRUE, TRUE, TRUE);
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_B, TRUE, TRUE, TRUE);
  H_DATABASE_vUnregisterMailbox(ID_X, MB_A);
  H_DATABASE_vUnregisterMailbox(H_DBIDS_Id("SNON"), MB_A);  // absent: nothing happens
  H_DATABASE_bUpdateValueU32(ID_X, 2, P_NORMAL);
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_A).empty());
  EXPECT_EQ(DB_SUPPORT_Drain(MB_B).size(), 1u);
}

TEST_F(Database, SendCurrentValuesOfRegisteredOrMatchingEntries) {
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("TNAV"), 20, P_NORMAL);
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("TMNU"), 21, P_NORMAL);
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SABC"), 22, P_NORMAL);
  H_DATABASE_bRegisterForDataWithConditions(H_DBIDS_Id("SABC"), MB_A, TRUE, FALSE, FALSE);
  // SPLH gets only a placeholder from the registration, and TDEL below is deleted after being
  // written.
  H_DATABASE_bRegisterForDataWithConditions(H_DBIDS_Id("SPLH"), MB_A, TRUE, FALSE, FALSE);
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("TDEL"), 23, P_NORMAL);
  H_DATABASE_vDeleteEntry(H_DBIDS_Id("TDEL"));

  // Only registered entries that hold a value are sent.
  H_DATABASE_vSendMailboxAllRegisteredItems(MB_A);  // not the placeholder
  auto Notices = DB_SUPPORT_Drain(MB_A);
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Id, H_DBIDS_Id("SABC"));
  EXPECT_EQ(Notices[0].Value.u32Val, 22u);
  EXPECT_TRUE(Notices[0].bValid);

  // Every entry that starts with T and holds a value is sent, registered or not, so the deleted
  // TDEL is left out.
  H_DATABASE_vSendMailboxAllItemsBeginningWith('T', MB_B);
  std::set<FOURCHARID> Ids;
  for (const auto& n : DB_SUPPORT_Drain(MB_B)) Ids.insert(n.Id);
  EXPECT_EQ(Ids, (std::set<FOURCHARID>{H_DBIDS_Id("TNAV"), H_DBIDS_Id("TMNU")}));

  // A zero character matches every entry holding a value: TNAV, TMNU and SABC.
  H_DATABASE_vSendMailboxAllItemsBeginningWith(0, MB_C);
  EXPECT_EQ(DB_SUPPORT_Drain(MB_C).size(), 3u);
}

TEST_F(Database, IterationVisitsEveryMatchingEntryOnce) {
  std::set<FOURCHARID> Published;
  for (const char* z : {"TNAV", "TMNU", "TSTR", "TALR", "TTON", "TVEW", "TKBD"}) {
    FOURCHARID Id = 0;
    // memcpy puts the first character in the low byte, the same layout H_DBIDS_Id gives.
    std::memcpy(&Id, z, 4);
    Published.insert(Id);
    H_DATABASE_bUpdateEverythingU32(Id, 5, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }
  // An entry of another letter and a T placeholder must not turn up in the iteration.
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SMDL"), 592, P_NORMAL);
  H_DATABASE_bRegisterForDataWithConditions(H_DBIDS_Id("TPLH"), MB_A, TRUE, TRUE, TRUE);

  MULTI_FETCH_CONTROL_STRUCTURE Control;
  std::multiset<FOURCHARID> Seen;
  for (const MULTI_FETCH_CONTROL_STRUCTURE& Step : Iterate(Control, 'T')) {
    Seen.insert(Step.id);
    EXPECT_EQ(Step.data.u32Val, 5u);
    EXPECT_EQ(Step.extras.DataType, D_MAILBOX);
    EXPECT_TRUE(Step.bValid);
  }
  // A multiset would catch any entry visited twice.
  EXPECT_EQ(Seen, (std::multiset<FOURCHARID>(Published.begin(), Published.end())));
  // Once the end is reached, another step still finds nothing.
  EXPECT_FALSE(H_DATABASE_bFetchNextBeginningWith(&Control));  // stays at the end

  // Lowercase t, a digit, zero and '[' match none of the stored ids here.
  for (const char c : {'t', '1', '\0', '['}) {
    std::memset(&Control, 0, sizeof Control);
    Control.cMatch = c;
    EXPECT_FALSE(H_DATABASE_bFetchNextBeginningWith(&Control)) << int(c);
    // __bNotFirst stays FALSE when no step was taken.
    EXPECT_FALSE(Control.__bNotFirst);
  }
}

// A count sees every entry that holds a value, whatever its first
// character; placeholders of a registration and deleted entries are none.
TEST_F(Database, CountSeesEveryEntryThatHoldsAValue) {
  const auto nLowerCase = [] {
    // Counts entries whose first character, held in the low byte, is 'a' or above.
    return H_DATABASE_u32CountEntries([](FOURCHARID Id) { return (Id & 0xFF) >= 'a' ? TRUE : FALSE; });
  };
  // Entries already present are counted first, so only the difference is checked.
  const U32 u32Before = nLowerCase();
  for (FOURCHARID Id : {H_DBIDS_Id("abcd"), H_DBIDS_Id("zzzz"), H_DBIDS_Id("x123")})
    H_DATABASE_bUpdateValueU32(Id, 1, P_NORMAL);
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SMDL"), 592, P_NORMAL);
  H_DATABASE_bRegisterForDataWithConditions(H_DBIDS_Id("yreg"), MB_A, TRUE, TRUE, TRUE);
  // Only the three lowercase writes add to the count; SMDL starts upper case, and yreg is only a
  // placeholder.
  EXPECT_EQ(nLowerCase(), u32Before + 3);
  H_DATABASE_vDeleteEntry(H_DBIDS_Id("zzzz"));
  EXPECT_EQ(nLowerCase(), u32Before + 2);
}

// Ids of a family differ in their last characters, which the buckets' hash
// mostly leaves out; and more entries than the lookup index takes (768) are
// found by their chains.
TEST_F(Database, ManyEntriesOfOneFamilyAreEachFoundAndMadeOnce) {
  constexpr U32 ENTRIES = 800;
  // Builds ids QA00 to QH99 from i; for example, i = 123 gives 'Q', 'B', '2', '3'.
  auto Id = [](U32 i) {
    const char aName[5] = {'Q', static_cast<char>('A' + i / 100), static_cast<char>('0' + i / 10 % 10),
                           static_cast<char>('0' + i % 10), 0};
    return H_DBIDS_Id(aName);
  };
  for (U32 i = 0; i < ENTRIES; ++i) H_DATABASE_bUpdateValueU32(Id(i), i + 1, P_NORMAL);
  for (U32 i = 0; i < ENTRIES; ++i) {
    // The second write must find the entry made by the first, not make another one: it is accepted
    // and reads back as i + 2.
    ASSERT_FALSE(H_DATABASE_bUpdateValueU32(Id(i), i + 2, P_NORMAL)) << i;
    ASSERT_EQ(FetchU32(Id(i)), i + 2) << i;
  }
  U32 u32Missing = 0;
  // A family id that was never written is not found.
  EXPECT_FALSE(H_DATABASE_bFetchU32(H_DBIDS_Id("QZ99"), &u32Missing, nullptr, nullptr));

  MULTI_FETCH_CONTROL_STRUCTURE Control;
  std::multiset<FOURCHARID> Seen;
  for (const MULTI_FETCH_CONTROL_STRUCTURE& Step : Iterate(Control, 'Q')) {
    Seen.insert(Step.id);
    EXPECT_EQ(Step.data.u32Val, FetchU32(Step.id));
  }
  EXPECT_EQ(Seen.size(), ENTRIES);
  for (U32 i = 0; i < ENTRIES; ++i) EXPECT_EQ(Seen.count(Id(i)), 1u) << i;
}

TEST_F(Database, RelinquishedEntryIsInvalidAndOpenToAnyWriter) {
  H_DATABASE_bUpdateValueU32(ID_X, 9, P_HIGHEST);
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_A, FALSE, TRUE, FALSE);
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_B, TRUE, FALSE, FALSE);
  // Relinquishing marks the entry invalid and tells each registration once; the value stays 9.
  H_DATABASE_vRelinquishOwnership(ID_X);
  for (const MBOX Mailbox : {MB_A, MB_B}) {
    const auto Notices = DB_SUPPORT_Drain(Mailbox);
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_FALSE(Notices[0].bValid);
    EXPECT_EQ(Notices[0].Value.u32Val, 9u);
  }
  // Once relinquished, even the weak default priority is accepted.
  EXPECT_FALSE(H_DATABASE_bUpdateValueU32(ID_X, 10, P_DEFAULT_SETTING));
  EXPECT_EQ(FetchU32(ID_X), 10u);
}

TEST_F(Database, TypedValuesRoundTrip) {
  int iTarget = 0;
  H_DATABASE_bUpdateValueS32(H_DBIDS_Id("SS32"), -5, P_NORMAL);
  // The pointer is stored as a whole word, as the fetch below shows.
  H_DATABASE_bUpdateValueVoidPointer(H_DBIDS_Id("SPTR"), &iTarget, P_NORMAL);
  H_DATABASE_bUpdateValueBoolean(H_DBIDS_Id("SBOO"), TRUE, P_NORMAL);
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SWID"), 0x1234567F, P_NORMAL);

  S32 s32Value = 0;
  EXPECT_TRUE(H_DATABASE_bFetchS32(H_DBIDS_Id("SS32"), &s32Value, nullptr, nullptr));
  EXPECT_EQ(s32Value, -5);
  void* pValue = nullptr;
  EXPECT_TRUE(H_DATABASE_bFetchVoidPointer(H_DBIDS_Id("SPTR"), &pValue, nullptr, nullptr));
  EXPECT_EQ(pValue, &iTarget);
  BOOLEAN bValue = FALSE;
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(H_DBIDS_Id("SBOO"), &bValue, nullptr, nullptr));
  EXPECT_EQ(bValue, TRUE);
  // A boolean fetch of an entry written as U32 still succeeds.
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(H_DBIDS_Id("SWID"), &bValue, nullptr, nullptr));
  EXPECT_EQ(bValue, 0x7F);  // the low 8 bits
}

TEST_F(Database, AValueThatIsNoPointerIsItsThirtyTwoBitWord) {
  // A caller that set only the 32-bit member of an otherwise dirty word.
  DB_DATA_TYPE Dirty;
  // Every byte outside u32Val is 0xA5, so any store or compare of the full word would see them.
  std::memset(&Dirty, 0xA5, sizeof Dirty);
  Dirty.u32Val = 7;
  H_DATABASE_bUpdateValueU32(ID_X, 7, P_NORMAL);
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_A, TRUE, FALSE, FALSE);
  // Compared as its 32-bit word, the value equals the stored 7: accepted, with no change notice.
  EXPECT_FALSE(H_DATABASE_bUpdateValue(ID_X, Dirty, P_NORMAL));
  EXPECT_TRUE(DB_SUPPORT_Drain(MB_A).empty());                            // no change
  EXPECT_FALSE(H_DATABASE_bUpdateValue(ID_X, Dirty, P_DEFAULT_SETTING));  // equal, refused
  DB_DATA_TYPE Stored;
  ASSERT_TRUE(H_DATABASE_bFetch(ID_X, &Stored, nullptr, nullptr));
  // RawData is exactly 7, so the dirty bytes were not stored.
  EXPECT_EQ(Stored.RawData, uintptr_t{7});

  // A pointer keeps its whole word, also through the untyped call on a
  // pointer entry.
  static int s_iTarget;
  DB_DATA_TYPE Pointer{};
  Pointer.vpPointer = &s_iTarget;
  H_DATABASE_bUpdateEverything(H_DBIDS_Id("BPTR"), Pointer, P_NORMAL, D_POINTER, nullptr, DB_NEVER_STALE);
  // An untyped write to a D_POINTER entry keeps the whole pointer word.
  H_DATABASE_bUpdateValue(H_DBIDS_Id("BPTR"), Pointer, P_NORMAL);
  ASSERT_TRUE(H_DATABASE_bFetch(H_DBIDS_Id("BPTR"), &Stored, nullptr, nullptr));
  EXPECT_EQ(Stored.vpPointer, &s_iTarget);
}

TEST_F(Database, DataFormatOfEveryKind) {
  // One expected format per kind, in enum order; DF_ERROR marks the kinds whose lookup is fatal,
  // which are checked in the next test.
  const DATA_FORMAT aExpected[NUMBER_OF_DATA_TYPES] = {
      DF_UNSIGNED32, DF_ENUMERATED, DF_VOID_POINTER, DF_FLOAT,      DF_FLOAT,      DF_FLOAT, DF_FLOAT,
      DF_FLOAT,      DF_UNSIGNED32, DF_UNSIGNED32,   DF_UNSIGNED32, DF_FLOAT,      DF_FLOAT, DF_FLOAT,
      DF_FLOAT,      DF_FLOAT,      DF_FLOAT,        DF_UNSIGNED32, DF_ERROR,      DF_FLOAT, DF_FLOAT,
      DF_SIGNED32,   DF_SIGNED32,   DF_UNSIGNED32,   DF_SIGNED32,   DF_UNSIGNED32, DF_ERROR, DF_FLOAT,
      DF_FLOAT,      DF_SIGNED32,   DF_ERROR,        DF_ERROR,      DF_SIGNED32,   DF_FLOAT, DF_UNSIGNED32,
      DF_FLOAT,      DF_FLOAT,      DF_FLOAT};
  for (int i = 0; i < NUMBER_OF_DATA_TYPES; ++i) {
    if (aExpected[i] == DF_ERROR) continue;
    EXPECT_EQ(H_DATABASE_DataType(static_cast<DATA_TYPE>(i)), aExpected[i]) << i;
  }
}

using DatabaseDeath = Database;

TEST_F(DatabaseDeath, KindsWithoutAFormatAreFatal) {
  // 38 lies past the last kind in the table above, which has NUMBER_OF_DATA_TYPES entries.
  for (const int i : {int{D_POSITION}, int{D_WAYPOINT}, int{D_UNSIGNED32}, int{D_FIXED_POINT}, 38}) {
    SCOPED_TRACE(i);
    SUPPORT_EXPECT_FATAL(H_DATABASE_DataType(static_cast<DATA_TYPE>(i)), "Invalid data type");
  }
}

TEST_F(DatabaseDeath, GivingUpAnEntryThatHoldsNoValueIsFatal) {
  // The registration leaves only a placeholder, which relinquishing treats as not found, the same
  // as an absent id.
  H_DATABASE_bRegisterForDataWithConditions(ID_X, MB_A, TRUE, TRUE, TRUE);
  SUPPORT_EXPECT_FATAL(H_DATABASE_vRelinquishOwnership(ID_X), "Requested ID not found");
  SUPPORT_EXPECT_FATAL(H_DATABASE_vRelinquishOwnership(H_DBIDS_Id("SNON")), "Requested ID not found");
}

}  // namespace

// A fetch log holds while every entry it recorded reads the same: a new
// value, freshness or attributes, an entry that appears or goes, break it;
// an entry read two ways within the log, or more entries than it holds,
// leave it unusable.
TEST_F(Database, FetchLogHoldsWhileWhatWasReadReadsTheSame) {
  constexpr FOURCHARID ID_Y = H_DBIDS_Id("SYYY");
  // Each case writes ID_X, reads it twice and ID_Y once inside the log, closes the log, applies
  // the change, and checks whether the log still holds.
  struct Case {
    const char* what;
    void (*change)();
    bool bHolds;
  };
  const Case cases[] = {
      {"nothing", [] {}, true},
      {"the same value written again",
       [] { H_DATABASE_bUpdateEverythingU32(ID_X, 7, P_HIGHEST, D_UNKNOWN, s_aName, 4); }, true},
      {"an entry not read changes",
       [] { H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("SZZZ"), 1, P_HIGHEST, D_UNKNOWN, s_aName, 4); },
       true},
      {"a new value", [] { H_DATABASE_bUpdateValueU32(ID_X, 8, P_HIGHEST); }, false},
      {"the value goes stale", [] { DB_SUPPORT_vAdvance(5); }, false},
      {"new attributes", [] { H_DATABASE_bUpdateEverythingU32(ID_X, 7, P_HIGHEST, D_DEPTH, s_aName, 4); },
       false},
      {"a missing entry appears",
       [] { H_DATABASE_bUpdateEverythingU32(ID_Y, 0, P_HIGHEST, D_UNKNOWN, s_aName, 4); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh database for each case keeps one case's change from reaching the next.
    DB_SUPPORT_vSetUp();
    H_DATABASE_bUpdateEverythingU32(ID_X, 7, P_HIGHEST, D_UNKNOWN, s_aName, 4);
    DB_FETCH_LOG log{};
    // Fetches made after opening go into the log until a null pointer closes it.
    H_DATABASE_vOpenFetchLog(&log);
    EXPECT_EQ(FetchU32(ID_X), 7u);
    EXPECT_EQ(FetchU32(ID_X), 7u);
    // The failed read of ID_Y is logged too, which is why ID_Y appearing later breaks the log.
    EXPECT_EQ(FetchU32(ID_Y), 0xDEADBEEFu);
    H_DATABASE_vOpenFetchLog(nullptr);
    ASSERT_TRUE(log.bUsable);
    // The two reads of ID_X make one record, and the missing ID_Y makes the other.
    ASSERT_EQ(log.nCount, 2u) << "each entry once";
    EXPECT_TRUE(H_DATABASE_bFetchLogStillHolds(&log));
    c.change();
    EXPECT_EQ(H_DATABASE_bFetchLogStillHolds(&log), c.bHolds);
  }

  DB_SUPPORT_vSetUp();
  H_DATABASE_bUpdateEverythingU32(ID_X, 7, P_HIGHEST, D_UNKNOWN, s_aName, 4);
  DB_FETCH_LOG log{};
  H_DATABASE_vOpenFetchLog(&log);
  FetchU32(ID_X);
  // The value changes between the two reads while the log is open.
  H_DATABASE_bUpdateValueU32(ID_X, 8, P_HIGHEST);
  FetchU32(ID_X);
  H_DATABASE_vOpenFetchLog(nullptr);
  EXPECT_FALSE(log.bUsable) << "read two ways within one log";
  EXPECT_FALSE(H_DATABASE_bFetchLogStillHolds(&log));

  H_DATABASE_vOpenFetchLog(&log);
  // Reads DB_FETCH_LOG_RECORDS + 1 distinct ids above ID_X, none of them stored.
  for (U32 i = 0; i <= DB_FETCH_LOG_RECORDS; ++i) FetchU32(ID_X + i + 1);
  H_DATABASE_vOpenFetchLog(nullptr);
  EXPECT_FALSE(log.bUsable) << "more entries than the log holds";
}

}  // namespace test_database
