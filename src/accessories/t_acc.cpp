// The accessory inventory task and its "Accessory Test" view.
#include "accessories/t_acc.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <mutex>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "platform/error.h"
#include "core/state.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_fonts.h"
#include "graphics/g_line.h"
#include "graphics/g_string.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "platform/h_boardops.h"
#include "platform/u_reset.h"
#include "ui/layer_id.h"

namespace {

constexpr FOURCHARID ID_TAUX = H_DBIDS_Id("TAUX");
constexpr FOURCHARID ID_IBTT = H_DBIDS_Id("IBTT");
constexpr FOURCHARID ID_IRDR = H_DBIDS_Id("IRDR");

// One accessory unit on the accessory bus. Nothing fills the table yet:
// every unit reads as status 0.
struct UNIT_STATUS {
  MBOX mailbox;
  U32 address;
  U32 unitStatus;  // UNIT_CONNECT
  U32 unittype;
  U32 versionHardware;
  U32 versionSoftware;
  U8 nameASCII[12];
  U32 u32OfflineCount;
  U32 u32NoDriverCount;
};
UNIT_STATUS s_unit_status[T_ACC_UNIT_SLOTS] = {};  // unitStatus: s_listLock

// The fixed rows; in the wide languages only the first three.
struct FIXED_ROW {
  LANGUAGE_TEXT pName;
  FOURCHARID id;
};
const FIXED_ROW sArrayAccessory[] = {
    {Temperature, DBID_ITMP},
    {Speed, DBID_ISTW},
    {Accessory_GPS, DBID_IPFI},
    {Accessory_Remote, DBID_IBTR},
    {Accessory_Remote_Dongle, DBID_IBTD},
};
constexpr size_t kWideRows = 3;

// The list is linked and replaced by the task and walked (its connection
// flags and names written) by the drawing: both hold the lock meanwhile.
std::mutex s_listLock;
SUPPORTED_ACCESSORY* s_SupportedAccessoryList = nullptr;  // s_listLock

// The task's own state.
bool s_bDiagnosticMode = false;
BOOLEAN s_bSavedViewSwitch = FALSE;  // "SVAC" before the diagnostic run set it
bool s_bShutDown = false;

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

bool s_bWideLanguage(unsigned nLanguage) { return nLanguage >= unsigned(FIRST_WIDE_LANGUAGE); }

// A name in the given language (English for a number out of range).
// An announced entry's table without a text for the language reads empty
// (two zero bytes: empty in either form).
const char* s_zText(LANGUAGE_TEXT pTable, unsigned nLanguage) {
  static const char kEmpty[2] = {0, 0};
  const char* z = pTable[nLanguage < unsigned(NUMBER_OF_LANGUAGES) ? nLanguage : 0];
  return z != nullptr ? z : kEmpty;
}

// Wide texts unit by unit (16 bits, high byte first) up to the zero unit of
// the shorter one.
int s_nCompareWide(const char* zA, const char* zB) {
  const auto* a = reinterpret_cast<const unsigned char*>(zA);
  const auto* b = reinterpret_cast<const unsigned char*>(zB);
  for (size_t i = 0;; i += 2) {
    const int nA = a[i] << 8 | a[i + 1];
    const int nB = b[i] << 8 | b[i + 1];
    if (nA != nB) return nA - nB;
    if (nA == 0) return 0;
  }
}

// Name order in the language the list is built for, read once per build: a
// text is compared in that language's form whatever the language entry
// holds meanwhile (a narrow name walked as wide text would be read past its
// end). Wide texts as wide strings; others by their first 30 characters with
// the first raised to upper case.
int s_nCompare(LANGUAGE_TEXT a, LANGUAGE_TEXT b, unsigned nLanguage) {
  if (s_bWideLanguage(nLanguage)) return s_nCompareWide(s_zText(a, nLanguage), s_zText(b, nLanguage));
  char acA[31] = {};
  char acB[31] = {};
  std::strncpy(acA, s_zText(a, nLanguage), 30);
  std::strncpy(acB, s_zText(b, nLanguage), 30);
  acA[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(acA[0])));
  acB[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(acB[0])));
  return std::strcmp(acA, acB);
}

// Links the node before the first node whose name compares greater; false
// (nothing linked) when the list holds its name already.
bool s_bInsert(SUPPORTED_ACCESSORY** ppHead, SUPPORTED_ACCESSORY* pNode, unsigned nLanguage) {
  for (const SUPPORTED_ACCESSORY* p = *ppHead; p != nullptr; p = p->next) {
    if (s_nCompare(p->pAccessoryName, pNode->pAccessoryName, nLanguage) == 0) return false;
  }
  SUPPORTED_ACCESSORY** pp = ppHead;
  while (*pp != nullptr && s_nCompare((*pp)->pAccessoryName, pNode->pAccessoryName, nLanguage) <= 0)
    pp = &(*pp)->next;
  pNode->next = *pp;
  *pp = pNode;
  return true;
}

SUPPORTED_ACCESSORY* s_pNewNode(LANGUAGE_TEXT pName, FOURCHARID id, U8 u8Unit) {
  auto* p = new SUPPORTED_ACCESSORY{};
  p->pAccessoryName = pName;
  p->bConnected = FALSE;
  p->FourCharId = id;
  p->unitID = u8Unit;
  p->next = nullptr;
  p->bShowVer = FALSE;
  return p;
}

void s_vFreeList(SUPPORTED_ACCESSORY* p) {
  while (p != nullptr) {
    SUPPORTED_ACCESSORY* pNext = p->next;
    delete p;
    p = pNext;
  }
}

// The unit number of an 'X' entry: its third and fourth characters read as
// a decimal number, a non-digit ending it.
U8 s_u8UnitOf(FOURCHARID id) {
  U32 u32Unit = 0;
  for (U32 shift : {16u, 24u}) {
    const U32 c = (id >> shift) & 0xFFu;
    if (c < '0' || c > '9') break;
    u32Unit = u32Unit * 10 + (c - '0');
  }
  return static_cast<U8>(u32Unit);
}

// A fresh fixed list replaces the one shown; the old nodes go once no
// drawing can hold them.
void T_ACC_vInitSupportedAccessories() {
  const unsigned nLanguage = nCurrentLanguage();
  SUPPORTED_ACCESSORY* pNew = nullptr;
  const size_t nRows = s_bWideLanguage(nLanguage) ? kWideRows : std::size(sArrayAccessory);
  for (size_t i = 0; i < nRows; ++i) {
    SUPPORTED_ACCESSORY* p = s_pNewNode(sArrayAccessory[i].pName, sArrayAccessory[i].id, 0);
    if (!s_bInsert(&pNew, p, nLanguage)) delete p;
  }
  SUPPORTED_ACCESSORY* pOld = nullptr;
  {
    const std::lock_guard<std::mutex> lock(s_listLock);
    pOld = s_SupportedAccessoryList;
    s_SupportedAccessoryList = pNew;
  }
  s_vFreeList(pOld);
}

// Every accessory announced by an 'X' entry joins the list in name order.
void T_ACC_vFindAllSupportedAccessories() {
  const unsigned nLanguage = nCurrentLanguage();
  MULTI_FETCH_CONTROL_STRUCTURE control{};
  control.cMatch = 'X';
  while (H_DATABASE_bFetchNextBeginningWith(&control)) {
    SUPPORTED_ACCESSORY* p = s_pNewNode(control.extras.ppcText, control.id, s_u8UnitOf(control.id));
    bool bLinked = false;
    if (p->pAccessoryName != nullptr) {
      const std::lock_guard<std::mutex> lock(s_listLock);
      bLinked = s_bInsert(&s_SupportedAccessoryList, p, nLanguage);
    }
    if (!bLinked) delete p;
  }
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

U32 s_u32State() {
  U32 u32State = 0;
  H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr);
  return u32State;
}

// The connection state of each row from the live entries; the caller holds
// the list's lock.
void T_ACC_vUpdateConnectionStatus(SUPPORTED_ACCESSORY* accList) {
  const bool bPointOfSale = s_u32State() == STATE_POINT_OF_SALE;
  for (SUPPORTED_ACCESSORY* p = accList; p != nullptr; p = p->next) {
    if (p->unitID != 0) {
      // A unit without a slot in the table reads disconnected.
      const U32 u32Status = p->unitID < T_ACC_UNIT_SLOTS ? s_unit_status[p->unitID].unitStatus : 0;
      p->bConnected =
          bPointOfSale || u32Status == CONNECT_ONLINE || u32Status == CONNECT_GATEWAY ? TRUE : FALSE;
      continue;
    }
    DB_DATA_TYPE value{};
    BOOLEAN bValid = FALSE;
    if (!H_DATABASE_bFetch(p->FourCharId, &value, &bValid, nullptr) || !bValid) {
      p->bConnected = FALSE;
      continue;
    }
    const FOURCHARID id = p->FourCharId;
    if (id == DBID_ISTW) {
      // A paddle wheel standing still says nothing either way.
      if (value.fVal != 0.0f) p->bConnected = TRUE;
    } else if (id == ID_IRDR || id == DBID_IBTR || id == DBID_IBTD) {
      p->bConnected = value.u32Val != 0 ? TRUE : FALSE;
    } else if (id == DBID_IPFI) {
      U32 u32Compass = 0;
      BOOLEAN bCompassValid = FALSE;
      if (H_DATABASE_bFetchU32(DBID_GPSC, &u32Compass, &bCompassValid, nullptr) && bCompassValid &&
          u32Compass == 5) {
        p->FourCharId = DBID_GPSC;
        p->pAccessoryName = Accessory_GPS_Heading_Sensor;
        p->bConnected = TRUE;
      } else {
        p->bConnected = value.u32Val != 0 ? TRUE : FALSE;
      }
    } else if (id == DBID_GPSC) {
      if (value.u32Val != 0) {
        p->bConnected = TRUE;
      } else {
        U32 u32Fix = 0;
        H_DATABASE_bFetchU32(DBID_IPFI, &u32Fix, nullptr, nullptr);
        if (u32Fix == 1 || u32Fix == 2) {
          p->FourCharId = DBID_IPFI;
          p->pAccessoryName = Accessory_GPS;
          p->bConnected = TRUE;
        } else {
          p->bConnected = FALSE;
        }
      }
    } else {
      p->bConnected = TRUE;
    }
  }
}

// --- the view -----------------------------------------------------------------------

COLOR s_slot(U32 u32Slot) { return gCOLOR_pcolColorTable[u32Slot]; }

void s_vLine(const BITMAP* pBitmap, U32 u32Slot, S32 x0, S32 y0, S32 x1, S32 y1) {
  const POINT a{x0, y0};
  const POINT b{x1, y1};
  G_LINE_vDraw(pBitmap, s_slot(u32Slot), &a, &b);
}

// A panel from (x0, y0) to (x1, y1): outline in slot 32, the inside filled,
// a one-pixel bevel inside the outline, one slot along its top and left
// edges and another along its bottom and right.
void s_vPanel(const BITMAP* pBitmap, S32 x0, S32 y0, S32 x1, S32 y1, U32 u32Inside, U32 u32Light,
              U32 u32Dark) {
  const POINT corner{x0, y0};
  G_BOX_vDraw(pBitmap, s_slot(32), &corner, U32(x1 - x0 + 1), U32(y1 - y0 + 1));
  const POINT inner{x0 + 1, y0 + 1};
  G_BOX_vDrawFilled(pBitmap, s_slot(u32Inside), &inner, U32(x1 - x0 - 1), U32(y1 - y0 - 1));
  s_vLine(pBitmap, u32Dark, x0 + 1, y0 + 1, x1 - 1, y0 + 1);
  s_vLine(pBitmap, u32Dark, x1 - 1, y0 + 1, x1 - 1, y1 - 1);
  s_vLine(pBitmap, u32Light, x0 + 1, y1 - 1, x1 - 1, y1 - 1);
  s_vLine(pBitmap, u32Light, x0 + 1, y0 + 1, x0 + 1, y1 - 1);
}

S32 s_s32Width(const FONT_DEF* pFont, const char* zText) {
  return static_cast<S32>(G_STRING_u32GetWidth(pFont, reinterpret_cast<const U8*>(zText)));
}

// A text to draw, copied in the form of its language (at most 60 wide or
// 120 narrow characters) and ended by four zero bytes, so that it ends in
// either form: the text functions read the form the menu task sets, which
// may change while a drawing is under way.
struct DRAW_TEXT {
  char ac[128];
  DRAW_TEXT(const char* z, bool bWideForm) : ac{} {
    size_t n = 0;
    if (bWideForm) {
      while (n + 1 < sizeof(ac) - 4 && (z[n] != 0 || z[n + 1] != 0)) n += 2;
    } else {
      while (n < sizeof(ac) - 4 && z[n] != 0) ++n;
    }
    std::memcpy(ac, z, n);
  }
};

void s_vText(BITMAP* pBitmap, U32 u32Slot, S32 x, S32 y, const FONT_DEF* pFont, const char* zText) {
  POINT anchor{x, y};
  G_STRING_vPut(pBitmap, s_slot(u32Slot), &anchor, pFont, reinterpret_cast<const U8*>(zText));
}

void T_ACC_vDrawInventoryView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  // The text functions draw in the form the menu task last set for the
  // language; texts are taken in the language the entry holds. While the two
  // disagree (a change under way) the view shows its panels only, rather
  // than texts in the wrong form; the next drawing follows.
  const unsigned nLanguage = nCurrentLanguage();
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() == TRUE;
  const bool bTexts = bWide == s_bWideLanguage(nLanguage);
  const FONT_DEF* pTitleFont = bWide ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr;
  const FONT_DEF* pNameFont = bWide ? arialuni_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
  const FONT_DEF* pStateFont = bWide ? arialuni_size17_font_def_ptr : myriad_pro_bold_size17_font_def_ptr;
  const POINT origin{0, 0};
  G_BOX_vDrawFilled(pBitmap, s_slot(238), &origin, 800, 480);
  const S32 x0 = static_cast<S32>(T_INFO_u32XOrigin());
  s_vPanel(pBitmap, x0, 0, 799, 439, 237, 236, 238);
  s_vPanel(pBitmap, x0, 440, 799, 479, 238, 236, 239);
  if (bTexts) {
    const DRAW_TEXT title(s_zText(Accessory_Test_View, nLanguage), bWide);
    s_vText(pBitmap, 35, x0 + (800 - x0 - s_s32Width(pTitleFont, title.ac)) / 2, 452, pTitleFont, title.ac);
  }

  BOOLEAN bIce = FALSE;
  H_DATABASE_bFetchBoolean(DBID_SICE, &bIce, nullptr, nullptr);
  const std::lock_guard<std::mutex> lock(s_listLock);
  T_ACC_vUpdateConnectionStatus(s_SupportedAccessoryList);
  if (!bTexts) return;
  S32 y = 411;
  for (const SUPPORTED_ACCESSORY* p = s_SupportedAccessoryList; p != nullptr; p = p->next) {
    // The wireless remote has no place on an ice unit.
    if (bIce && (p->FourCharId == DBID_IBTR || p->FourCharId == DBID_IBTD || p->FourCharId == ID_IBTT))
      continue;
    // Rows past the bottom of the panel would not be seen.
    if (y < 0) break;
    const DRAW_TEXT name(s_zText(p->pAccessoryName, nLanguage), bWide);
    const DRAW_TEXT state(s_zText(p->bConnected ? Accessory_Connected : Accessory_Unconnected, nLanguage),
                          bWide);
    const char* zName = name.ac;
    const char* zState = state.ac;
    const S32 xName = x0 + 12;
    const S32 xState = 788 - s_s32Width(pStateFont, zState);
    s_vText(pBitmap, 35, xName, y, pNameFont, zName);
    s_vText(pBitmap, p->bConnected ? 241 : 35, xState, y, pStateFont, zState);
    const S32 xFrom = xName + s_s32Width(pNameFont, zName) + 10;
    if (xFrom <= xState - 10) s_vLine(pBitmap, 236, xFrom, y, xState - 10, y);
    y -= 38;
  }
}

// --- the task -----------------------------------------------------------------------

void s_vRunSystem() {
  if (s_u32State() == STATE_DIAGNOSTIC) {
    // Saved at the first release only: a later one would save the run's own
    // TRUE and the shutdown would leave the view switched on.
    if (!s_bDiagnosticMode) H_DATABASE_bFetchBoolean(DBID_SVAC, &s_bSavedViewSwitch, nullptr, nullptr);
    s_bDiagnosticMode = true;
    H_DATABASE_bUpdateValueBoolean(DBID_SVAC, TRUE, P_NORMAL);
  }
  T_ACC_vFindAllSupportedAccessories();
}

void s_vHandle(const MSGHEADER* pHeader) {
  const auto* pMsg = reinterpret_cast<const GENERIC_MESSAGE*>(pHeader);
  switch (pMsg->Cmd) {
    case CMD_ID_SHUTDOWN:
      if (s_bDiagnosticMode) H_DATABASE_bUpdateValueBoolean(DBID_SVAC, s_bSavedViewSwitch, P_NORMAL);
      H_ACCPOWER_vPowerOff();
      s_bShutDown = true;
      break;
    case CMD_ID_NEW_DATA:
      // A language change rebuilds the fixed rows; the announced ones come
      // back with the next reset.
      if (!s_bShutDown && reinterpret_cast<const MESSAGE_NEW_DATA*>(pMsg)->FourCharId == DBID_SLNG) {
        T_ACC_vInitSupportedAccessories();
      }
      break;
    case CMD_ID_RESET_POS:
      T_ACC_vInitSupportedAccessories();
      T_ACC_vFindAllSupportedAccessories();
      break;
    case CMD_ID_RUN_SYSTEM:
      if (!s_bShutDown) s_vRunSystem();
      break;
    default:
      break;
  }
}

}  // namespace

SUPPORTED_ACCESSORY* T_ACC_pGetAccoryList(void) {
  const std::lock_guard<std::mutex> lock(s_listLock);
  return s_SupportedAccessoryList;
}

void T_ACC_vUpdateAccessoryStatus(void) {
  const std::lock_guard<std::mutex> lock(s_listLock);
  T_ACC_vUpdateConnectionStatus(s_SupportedAccessoryList);
}

void T_ACC_vSetUnitStatus(U32 u32Unit, UNIT_CONNECT eStatus) {
  if (u32Unit >= T_ACC_UNIT_SLOTS) return;
  const std::lock_guard<std::mutex> lock(s_listLock);
  s_unit_status[u32Unit].unitStatus = eStatus;
}

void T_ACC_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, "T_ACC_vMain", static_cast<long>(::syscall(SYS_gettid)));
  if (H_DATABASE_bUpdateEverythingU32(ID_TAUX, M_ACCESSORY, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the Accessory Communications Task Maibox");
  }
  H_ACCPOWER_vPowerOn();
  L_MBOX_DefineSema(M_ACC_REPLY, SEMA_ACC_REPLY);
  DB_DATA_TYPE value{};
  value.u32Val = FALSE;
  const DB_ATTRIBUTES attributes{D_UNKNOWN, Accessory_Test_View, DB_NEVER_STALE};
  H_DATABASE_vReadOrSetDefault(DBID_SVAC, &value, P_NORMAL, &attributes);
  U_VIEW_bRegisterLayer(T_ACC_vDrawInventoryView, DIAGNOSTIC_ACCESSORY_CATALOG, USED_BY_NONE, 0, DBID_SVAC,
                        FALSE, Playback, Simulation, Simulation);
  U_VIEW_bRegisterLayer(T_INFO_vDrawInfoLayer_Instrumentation_SonarView, INFO_ACCESSORY_LAYER,
                        DIAGNOSTIC_ACCESSORY_CATALOG, 0, 0, TRUE, nullptr, nullptr, nullptr);
  T_ACC_vInitSupportedAccessories();
  H_DATABASE_bRegisterForDataWithConditions(DBID_SLNG, M_ACCESSORY, TRUE, FALSE, FALSE);
  for (;;) {
    L_SEMA_Wait(SEMA_MBOX_ACC);
    while (MSGHEADER* pHeader = L_MBOX_Receive(M_ACCESSORY)) {
      s_vHandle(pHeader);
      H_MEMORY_vDumpMail(pHeader);
    }
  }
}
