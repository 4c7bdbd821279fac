// The accessory inventory task run with the settings database, driven by the
// messages the system mails it; its list read through T_ACC_pGetAccoryList
// and its connection rules applied through T_ACC_vUpdateAccessoryStatus.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "accessories/t_acc.h"
#include "core/h_database.h"
#include "core/h_memory.h"
#include "core/state.h"
#include "graphics/g_truetype.h"
#include "kernel/l_mbox.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "support/db_support.h"
#include "support/kernel_task.h"
#include "support/screen_bitmap.h"
#include "support/wait_until.h"
#include "ui/layer_id.h"
#include "ui/t_view.h"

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

// The connection rules, one step after another on the same list: each step
// writes entries, then the rows it names must read as given.
TEST_F(AccessoryInventory, ConnectionRules) {
  struct Step {
    const char* zWhat;
    void (*pfWrite)();
    std::vector<std::pair<LANGUAGE_TEXT, BOOLEAN>> rows;  // rows that must stand so
    LANGUAGE_TEXT pAbsent;                                // a row that must not stand
  };
  const Step steps[] = {
      {"a temperature heard", [] { writeFloat(DBID_ITMP, 18.5f); }, {{Temperature, TRUE}}, nullptr},
      {"a stale reading", [] { DB_SUPPORT_vAdvance(10); }, {{Temperature, FALSE}}, nullptr},
      {"water speed", [] { writeFloat(DBID_ISTW, 3.5f); }, {{Speed, TRUE}}, nullptr},
      {"a still paddle wheel keeps the state", [] { writeFloat(DBID_ISTW, 0.0f); }, {{Speed, TRUE}}, nullptr},
      {"a stale speed", [] { DB_SUPPORT_vAdvance(10); }, {{Speed, FALSE}}, nullptr},
      {"a still paddle wheel after that", [] { writeFloat(DBID_ISTW, 0.0f); }, {{Speed, FALSE}}, nullptr},
      {"a position fix", [] { write(DBID_IPFI, 1); }, {{Accessory_GPS, TRUE}}, nullptr},
      {"a heading sensor",
       [] { write(DBID_GPSC, 5); },
       {{Accessory_GPS_Heading_Sensor, TRUE}},
       Accessory_GPS},
      {"the sensor gone, no fix",
       [] {
         write(DBID_GPSC, 0);
         write(DBID_IPFI, 0);
       },
       {{Accessory_GPS_Heading_Sensor, FALSE}},
       Accessory_GPS},
      {"a fix again", [] { write(DBID_IPFI, 2); }, {{Accessory_GPS, TRUE}}, Accessory_GPS_Heading_Sensor},
      {"the remote, not its dongle",
       [] {
         write(ID_IBTR, 1);
         write(ID_IBTD, 0);
       },
       {{Accessory_Remote, TRUE}, {Accessory_Remote_Dongle, FALSE}},
       nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.zWhat);
    s.pfWrite();
    const ROWS now = rows();
    for (const auto& row : s.rows) {
      bool bFound = false;
      for (const auto& r : now) {
        if (r.first != row.first) continue;
        bFound = true;
        EXPECT_EQ(r.second, row.second);
      }
      EXPECT_TRUE(bFound) << row.first[0];
    }
    for (const auto& r : now) EXPECT_NE(r.first, s.pAbsent);
  }
}

// Accessories announced by 'X' entries join at the release in name order:
// the unit number from the third and fourth characters ("XX07": 7, "XXA1"
// none), a unit connected only in the point-of-sale state, one
// numbered past the unit table (45) too; an entry without a text stays out.
// A language notice rebuilds the fixed rows alone (three in a wide
// language); a reset brings both back.
TEST_F(AccessoryInventory, AnnouncedAccessoriesLanguageAndReset) {
  write(H_DBIDS_Id("XX07"), 1, Depth_Sounder);
  write(H_DBIDS_Id("XXA1"), 1, Anchor);
  write(H_DBIDS_Id("XX45"), 1, Far_Unit);
  write(H_DBIDS_Id("XX08"), 1);
  write(DBID_CCST, STATE_NORMAL_RUN);
  ASSERT_TRUE(mail(CMD_ID_RUN_SYSTEM));
  std::vector<LANGUAGE_TEXT> names;
  const SUPPORTED_ACCESSORY* p = T_ACC_pGetAccoryList();
  for (; p != nullptr; p = p->next) names.push_back(p->pAccessoryName);
  EXPECT_EQ(names,
            (std::vector<LANGUAGE_TEXT>{Anchor, Depth_Sounder, Far_Unit, Accessory_GPS, Accessory_Remote,
                                        Accessory_Remote_Dongle, Speed, Temperature}));
  const struct {
    U32 u32State;
    BOOLEAN bUnits;
  } cases[] = {{STATE_NORMAL_RUN, FALSE}, {STATE_POINT_OF_SALE, TRUE}, {STATE_SIMULATION, FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.u32State);
    write(DBID_CCST, c.u32State);
    for (const auto& [pName, bConnected] : rows()) {
      if (pName == Depth_Sounder || pName == Far_Unit) {
        EXPECT_EQ(bConnected, c.bUnits) << pName[0];
      }
      // "XXA1" has no unit number: a plain entry, heard.
      if (pName == Anchor) {
        EXPECT_EQ(bConnected, TRUE);
      }
    }
  }
  for (p = T_ACC_pGetAccoryList(); p != nullptr; p = p->next) {
    if (p->pAccessoryName == Depth_Sounder) {
      EXPECT_EQ(p->unitID, 7);
    }
    if (p->pAccessoryName == Anchor) {
      EXPECT_EQ(p->unitID, 0);
    }
  }

  // A wide language: the three sensors alone, the announced ones dropped.
  write(DBID_SLNG, LANGUAGE_JAPANESE);
  ASSERT_TRUE(mail(CMD_ID_INVALID_ID));
  ROWS wide = rows();
  ASSERT_EQ(wide.size(), 3u);
  for (const auto& r : wide) {
    EXPECT_TRUE(r.first == Temperature || r.first == Speed || r.first == Accessory_GPS) << r.first[0];
  }
  // English again: the five fixed rows, still without the announced ones.
  write(DBID_SLNG, LANGUAGE_ENGLISH);
  ASSERT_TRUE(mail(CMD_ID_INVALID_ID));
  EXPECT_EQ(rows().size(), 5u);
  // A reset: both.
  ASSERT_TRUE(mail(CMD_ID_RESET_POS));
  EXPECT_EQ(rows().size(), 8u);
}

// ThreadSanitizer: the view drawn (the list walked, its rows updated) while
// language notices replace the list.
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
  SUPPORT_SCREEN screen;
  WINDOW_SPECIFICATION window{};
  std::atomic<bool> bStop{false};
  std::thread drawer([&] {
    while (!bStop.load()) pfnDraw(&screen.bmp, &window);
  });
  for (int i = 0; i < 40; ++i) {
    write(DBID_SLNG, i % 2 == 0 ? LANGUAGE_GERMAN : LANGUAGE_ENGLISH);
    ASSERT_TRUE(mail(CMD_ID_INVALID_ID));
  }
  bStop.store(true);
  drawer.join();
  EXPECT_EQ(rows().size(), 5u);
}

}  // namespace
