// The accessory inventory task run with the settings database, driven by the
// messages the system mails it; its list read through T_ACC_pGetAccoryList
// and its connection rules applied through T_ACC_vUpdateAccessoryStatus.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "accessories/t_acc.h"
#include "core/h_database.h"
#include "platform/h_memory.h"
#include "core/state.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "support/db_support.h"
#include "support/kernel_task.h"
#include "support/screen_bitmap.h"
#include "support/wait_until.h"
#include "support/threads_check.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"

namespace test_acc_inventory {

SUPPORT_TESTS_START_THREADS();

namespace {

LANGUAGE_TEXT_TABLE Depth_Sounder = {LANG_UNTRANSLATED("Depth Sounder")};
LANGUAGE_TEXT_TABLE Anchor = {LANG_UNTRANSLATED("anchor")};
LANGUAGE_TEXT_TABLE Far_Unit = {LANG_UNTRANSLATED("Far Unit")};

constexpr FOURCHARID ID_IBTR = H_DBIDS_Id("IBTR");
constexpr FOURCHARID ID_IBTD = H_DBIDS_Id("IBTD");

using ROWS = std::vector<std::pair<LANGUAGE_TEXT, BOOLEAN>>;

class AccessoryInventory : public ::testing::Test {
 protected:
  void SetUp() override {
    DB_SUPPORT_vSetUp();
    // The view task's mailbox, where the registrations go.
    write(DBID_TVUE, M_VIEW);
    L_MBOX_DefineSema(M_ACCESSORY, SEMA_MBOX_ACC);
    ASSERT_EQ(SUPPORT_eStartTask(ACCTASK, T_ACC_vMain), 0);
    ASSERT_TRUE(SUPPORT_bWaitUntil(
        [] { return H_DATABASE_bFetch(H_DBIDS_Id("TAUX"), nullptr, nullptr, nullptr) == TRUE; }, 5000));
    ASSERT_TRUE(mail(CMD_ID_INVALID_ID));
  }

  // The command mailed as the system mails it; true once the task has
  // handled it (and everything mailed before).
  static bool mail(U32 u32Cmd) {
    auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    p->Cmd = static_cast<decltype(p->Cmd)>(u32Cmd);
    const ERC erc =
        L_MBOX_SendWaitTicks(M_ACCESSORY, &p->msghdr, NORMAL_PRIORITY, SEMA_VORREL_FIRST_RX, 5000);
    if (erc == 0) H_MEMORY_vFree(p);
    return erc == 0;
  }

  static void write(FOURCHARID id, U32 v, LANGUAGE_TEXT pText = nullptr) {
    H_DATABASE_bUpdateEverythingU32(id, v, P_NORMAL, D_UNKNOWN, pText, DB_NEVER_STALE);
  }
  // A reading that goes stale 3 s after it is written.
  static void writeFloat(FOURCHARID id, float f) {
    H_DATABASE_bUpdateEverythingFloat(id, f, P_NORMAL, D_UNKNOWN, nullptr, 3);
  }

  // Rows as "name:state" in English, for readable failures.
  static std::vector<std::string> names(const ROWS& v) {
    std::vector<std::string> out;
    for (const auto& [pName, bConnected] : v)
      out.push_back(std::string(pName[0]) + (bConnected ? ":1" : ":0"));
    return out;
  }

  // The rows with their state after an update, in list order.
  static ROWS rows() {
    T_ACC_vUpdateAccessoryStatus();
    ROWS v;
    for (const SUPPORTED_ACCESSORY* p = T_ACC_pGetAccoryList(); p != nullptr; p = p->next)
      v.emplace_back(p->pAccessoryName, p->bConnected);
    return v;
  }
};

// The fixed rows in name order, all unconnected before anything is heard;
// the view and its readouts registered, the view off until switched on.
TEST_F(AccessoryInventory, FixedRowsInNameOrderAndTheView) {
  const ROWS expected = {{Accessory_GPS, FALSE},
                         {Accessory_Remote, FALSE},
                         {Accessory_Remote_Dongle, FALSE},
                         {Speed, FALSE},
                         {Temperature, FALSE}};
  EXPECT_EQ(rows(), expected);
  BOOLEAN bOn = TRUE;
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(DBID_SVAC, &bOn, nullptr, nullptr));
  EXPECT_EQ(bOn, FALSE);
  bool bView = false;
  bool bReadouts = false;
  while (MSGHEADER* p = L_MBOX_Receive(M_VIEW)) {
    const auto* m = reinterpret_cast<const MSG_REGISTER_LAYER*>(p);
    if (m->header.Cmd == CMD_ID_REGISTER_LAYER && m->layer == DIAGNOSTIC_ACCESSORY_CATALOG) {
      bView = m->where_used == USED_BY_NONE && m->fcidDisplayFlag == DBID_SVAC && m->bDisplay == FALSE;
    }
    if (m->header.Cmd == CMD_ID_REGISTER_LAYER && m->layer == INFO_ACCESSORY_LAYER) {
      bReadouts = m->where_used == DIAGNOSTIC_ACCESSORY_CATALOG && m->bDisplay == TRUE;
    }
    H_MEMORY_vDumpMail(p);
  }
  EXPECT_TRUE(bView);
  EXPECT_TRUE(bReadouts);
}

// The connection rules, the announced accessories, the language notices and
// the reset, one step after another on the same task: each step acts, then
// the whole list must read as given, in order, with each row's state.
TEST_F(AccessoryInventory, ConnectionRulesAnnouncedRowsLanguageAndReset) {
  const LANGUAGE_TEXT G = Accessory_GPS, H = Accessory_GPS_Heading_Sensor, R = Accessory_Remote,
                      D = Accessory_Remote_Dongle, S = Speed, T = Temperature;
  const LANGUAGE_TEXT A = Anchor, U7 = Depth_Sounder, U45 = Far_Unit;
  struct Step {
    const char* zWhat;
    std::function<void()> act;
    ROWS rows;
  };
  const Step steps[] = {
      {"nothing heard", [] {}, {{G, 0}, {R, 0}, {D, 0}, {S, 0}, {T, 0}}},
      {"a temperature heard", [] { writeFloat(DBID_ITMP, 18.5f); }, {{G, 0}, {R, 0}, {D, 0}, {S, 0}, {T, 1}}},
      {"the reading gone stale (not valid)",
       [] { DB_SUPPORT_vAdvance(10); },
       {{G, 0}, {R, 0}, {D, 0}, {S, 0}, {T, 0}}},
      {"water speed", [] { writeFloat(DBID_ISTW, 3.5f); }, {{G, 0}, {R, 0}, {D, 0}, {S, 1}, {T, 0}}},
      {"a still paddle wheel keeps the state",
       [] { writeFloat(DBID_ISTW, 0.0f); },
       {{G, 0}, {R, 0}, {D, 0}, {S, 1}, {T, 0}}},
      {"the speed gone stale", [] { DB_SUPPORT_vAdvance(10); }, {{G, 0}, {R, 0}, {D, 0}, {S, 0}, {T, 0}}},
      {"a still paddle wheel after that",
       [] { writeFloat(DBID_ISTW, 0.0f); },
       {{G, 0}, {R, 0}, {D, 0}, {S, 0}, {T, 0}}},
      {"a position fix", [] { write(DBID_IPFI, 1); }, {{G, 1}, {R, 0}, {D, 0}, {S, 0}, {T, 0}}},
      {"a heading sensor", [] { write(DBID_GPSC, 5); }, {{H, 1}, {R, 0}, {D, 0}, {S, 0}, {T, 0}}},
      {"the sensor gone with no fix",
       [] {
         write(DBID_GPSC, 0);
         write(DBID_IPFI, 0);
       },
       {{H, 0}, {R, 0}, {D, 0}, {S, 0}, {T, 0}}},
      {"a fix again", [] { write(DBID_IPFI, 2); }, {{G, 1}, {R, 0}, {D, 0}, {S, 0}, {T, 0}}},
      {"the remote, not its receiver",
       [] {
         write(ID_IBTR, 1);
         write(ID_IBTD, 0);
       },
       {{G, 1}, {R, 1}, {D, 0}, {S, 0}, {T, 0}}},
      // "XX07" is unit 7, "XXA1" a plain entry (heard), "XX45" a unit past
      // the table, "XX08" has no text and stays out.
      {"accessories announced at the release",
       [] {
         write(H_DBIDS_Id("XX07"), 1, Depth_Sounder);
         write(H_DBIDS_Id("XXA1"), 1, Anchor);
         write(H_DBIDS_Id("XX45"), 1, Far_Unit);
         write(H_DBIDS_Id("XX08"), 1);
         write(DBID_CCST, STATE_NORMAL_RUN);
         EXPECT_TRUE(mail(CMD_ID_RUN_SYSTEM));
       },
       {{A, 1}, {U7, 0}, {U45, 0}, {G, 1}, {R, 1}, {D, 0}, {S, 0}, {T, 0}}},
      {"unit 7 on line on the bus, 45 ignored",
       [] {
         T_ACC_vSetUnitStatus(7, CONNECT_ONLINE);
         T_ACC_vSetUnitStatus(45, CONNECT_ONLINE);
       },
       {{A, 1}, {U7, 1}, {U45, 0}, {G, 1}, {R, 1}, {D, 0}, {S, 0}, {T, 0}}},
      {"unit 7 a gateway",
       [] { T_ACC_vSetUnitStatus(7, CONNECT_GATEWAY); },
       {{A, 1}, {U7, 1}, {U45, 0}, {G, 1}, {R, 1}, {D, 0}, {S, 0}, {T, 0}}},
      {"unit 7 off line",
       [] { T_ACC_vSetUnitStatus(7, CONNECT_OFFLINE); },
       {{A, 1}, {U7, 0}, {U45, 0}, {G, 1}, {R, 1}, {D, 0}, {S, 0}, {T, 0}}},
      {"the point-of-sale state: every unit",
       [] { write(DBID_CCST, STATE_POINT_OF_SALE); },
       {{A, 1}, {U7, 1}, {U45, 1}, {G, 1}, {R, 1}, {D, 0}, {S, 0}, {T, 0}}},
      {"the simulation state",
       [] { write(DBID_CCST, STATE_SIMULATION); },
       {{A, 1}, {U7, 0}, {U45, 0}, {G, 1}, {R, 1}, {D, 0}, {S, 0}, {T, 0}}},
      // Wide order: "GPS" and "Temperature" stay English (units below
      // 0x80), the speed's name is in kanji.
      {"a wide language: the three sensors in its order, the announced dropped",
       [] {
         write(DBID_SLNG, LANGUAGE_JAPANESE);
         EXPECT_TRUE(mail(CMD_ID_INVALID_ID));
       },
       {{G, 1}, {T, 0}, {S, 0}}},
      {"English again: the fixed rows alone",
       [] {
         write(DBID_SLNG, LANGUAGE_ENGLISH);
         EXPECT_TRUE(mail(CMD_ID_INVALID_ID));
       },
       {{G, 1}, {R, 1}, {D, 0}, {S, 0}, {T, 0}}},
      {"a reset: fixed and announced rows",
       [] { EXPECT_TRUE(mail(CMD_ID_RESET_POS)); },
       {{A, 1}, {U7, 0}, {U45, 0}, {G, 1}, {R, 1}, {D, 0}, {S, 0}, {T, 0}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.zWhat);
    s.act();
    EXPECT_EQ(names(rows()), names(s.rows));
  }
  // The units' numbers as read from the IDs.
  for (const SUPPORTED_ACCESSORY* p = T_ACC_pGetAccoryList(); p != nullptr; p = p->next) {
    if (p->pAccessoryName == Depth_Sounder) {
      EXPECT_EQ(p->unitID, 7);
    }
    if (p->pAccessoryName == Far_Unit) {
      EXPECT_EQ(p->unitID, 45);
    }
    if (p->pAccessoryName == Anchor) {
      EXPECT_EQ(p->unitID, 0);
    }
  }
}

// In the diagnostic state the release switches the view on and the shutdown
// back to what it held, however often the release came; after the shutdown
// neither a language notice nor a release changes the list.
TEST_F(AccessoryInventory, DiagnosticRunSwitchesTheViewOnAndShutdownRestoresIt) {
  write(DBID_CCST, STATE_DIAGNOSTIC);
  ASSERT_TRUE(mail(CMD_ID_RUN_SYSTEM));
  BOOLEAN bOn = FALSE;
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(DBID_SVAC, &bOn, nullptr, nullptr));
  EXPECT_EQ(bOn, TRUE);
  ASSERT_TRUE(mail(CMD_ID_RUN_SYSTEM));
  ASSERT_TRUE(mail(CMD_ID_SHUTDOWN));
  EXPECT_TRUE(H_DATABASE_bFetchBoolean(DBID_SVAC, &bOn, nullptr, nullptr));
  EXPECT_EQ(bOn, FALSE);
  write(H_DBIDS_Id("XX07"), 1, Depth_Sounder);
  write(DBID_SLNG, LANGUAGE_JAPANESE);
  ASSERT_TRUE(mail(CMD_ID_RUN_SYSTEM));
  EXPECT_EQ(rows().size(), 5u);
}

// The view drawn (the list walked, its rows updated) while language notices
// and resets replace the list and, as the menu task does, the text
// functions' form follows the language a moment later: sound under
// ThreadSanitizer, and under AddressSanitizer no narrow name is drawn as a
// wide text in the moment the two disagree.
TEST_F(AccessoryInventory, DrawnWhileTheLanguageChanges) {
  DRAW_FUNCTION* pfnDraw = nullptr;
  while (MSGHEADER* p = L_MBOX_Receive(M_VIEW)) {
    const auto* m = reinterpret_cast<const MSG_REGISTER_LAYER*>(p);
    if (m->header.Cmd == CMD_ID_REGISTER_LAYER && m->layer == DIAGNOSTIC_ACCESSORY_CATALOG)
      pfnDraw = m->pDrawFunction;
    H_MEMORY_vDumpMail(p);
  }
  ASSERT_NE(pfnDraw, nullptr);
  ASSERT_TRUE(G_TRUETYPE_bInit());
  write(H_DBIDS_Id("XX07"), 1, Depth_Sounder);
  ASSERT_TRUE(mail(CMD_ID_RUN_SYSTEM));
  SUPPORT_SCREEN screen;
  WINDOW_SPECIFICATION window{};
  std::atomic<bool> bStop{false};
  std::atomic<int> nDrawn{0};
  std::thread drawer([&] {
    while (!bStop.load()) {
      pfnDraw(&screen.bmp, &window);
      nDrawn.fetch_add(1);
    }
  });
  const U32 languages[] = {LANGUAGE_GERMAN, LANGUAGE_JAPANESE, LANGUAGE_ENGLISH, LANGUAGE_KOREAN};
  for (int i = 0; i < 40; ++i) {
    write(DBID_SLNG, languages[i % 4]);
    ASSERT_TRUE(mail(i % 3 == 0 ? CMD_ID_RESET_POS : CMD_ID_INVALID_ID));
    U_WSTRING_vUpdateCurrentLanguage();
  }
  // The drawer has drawn at least once after the last change.
  const int nNow = nDrawn.load();
  EXPECT_TRUE(SUPPORT_bWaitUntil([&] { return nDrawn.load() > nNow + 1; }, 5000));
  bStop.store(true);
  drawer.join();
  write(DBID_SLNG, LANGUAGE_ENGLISH);
  U_WSTRING_vUpdateCurrentLanguage();
  ASSERT_TRUE(mail(CMD_ID_RESET_POS));
  EXPECT_EQ(rows().size(), 6u);
}

}  // namespace

}  // namespace test_acc_inventory
