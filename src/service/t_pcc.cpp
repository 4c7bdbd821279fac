// The PC-link task: the command parser and the commands of PC-connect mode,
// its view, and the hand-over of a new software image.
#include "service/t_pcc.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/error.h"
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "platform/h_memory.h"
#include "core/h_nvram.h"
#include "core/state.h"
#include "core/t_mmc.h"
#include "core/t_nvram.h"
#include "core/u_request.h"
#include "core/u_shutdown.h"
#include "core/version.h"
#include "graphics/color.h"
#include "graphics/g_bmp.h"
#include "graphics/u_wstring.h"
#include "kernel/l_clock.h"
#include "kernel/l_mbox.h"
#include "kernel/l_queue.h"
#include "kernel/l_sema.h"
#include "kernel/l_utils.h"
#include "kernel/lsvc.h"
#include "lang/lang.h"
#include "navdata/t_nav_data.h"
#include "navdata/t_nav_nvram_movinand.h"
#include "navdata/t_nav_twr.h"
#include "nmea/t_uart.h"
#include "nmea/u_uart.h"
#include "core/h_backlight.h"
#include "kernel/h_hostpath.h"
#include "platform/u_reset.h"
#include "service/u_frame.h"
#include "service/u_hex.h"
#include "service/u_xmodem.h"
#include "ui/layer_id.h"
#include "ui/t_keyboard.h"
#include "ui/t_view.h"
#include "ui/u_dialog.h"
#include "ui/u_keyboard.h"
#include "ui/u_menu.h"

namespace {

constexpr U8 kPort = 2;
constexpr U32 kItemCharacters = 14;  // "SMDL0x00000250"
constexpr U32 kAllKeysButPower = 0xFFFE;
constexpr U32 kFastBaud = 115200;
constexpr U32 kNormalBaud = 38400;
constexpr U32 kBlockBytes = 1024;
constexpr U32 kUpdateInfoBytes = 512;  // the image's last bytes: its update information
// Entries 's' may make for identifiers the unit does not know (a newer
// program's settings, a service tool's own; more than a whole line of
// items): beyond them a PC could fill the database, the heap and the
// persistent store with made-up ones.
constexpr U32 kMaxUnknownEntries = 64;
const char kAck[] = "#ACK\n\r";
const char kNak[] = "#NAK\n\r";
const char kDataEnd[] = "\r\n";
const char kImagePath[] = "/tmp/varnoth_update.bin";
const char kImageNamePath[] = "/tmp/up_fname.txt";

typedef U_FRAME_FUNCTION PC_FUNCTION;
typedef U_FRAME_COMMAND PC_COMMAND;

struct FOURCHARID_XREF {
  const FOURCHARID id;  // "XX01" ... "XX30"
  const char* pName;    // "01" ... "30"
  BOOLEAN bFound;       // working storage of 'A'
};

// --- static prototypes -------------------------------------------------------

BOOLEAN T_PCC_bSendAccessories(U8* pu8Buffer);
BOOLEAN T_PCC_bStartReFlash(U8* pu8NotUsed);
BOOLEAN T_PCC_bFetchNavNVRAMVer(U8* pu8Buffer);
BOOLEAN T_PCC_bReadFeatures(U8* pu8Buffer);
BOOLEAN T_PCC_bGetGPSData(U8* pu8Buffer);
BOOLEAN T_PCC_bGetNavDataSpace(U8* pu8Buffer);
BOOLEAN T_PCC_bSendModel(U8* pu8Buffer);
BOOLEAN T_PCC_bPersonalize(U8* pu8Buffer);
BOOLEAN T_PCC_bQuit(U8* pu8Buffer);
BOOLEAN T_PCC_bSendSItems(U8* pu8Buffer);
BOOLEAN T_PCC_bSendSerialNum(U8* pu8Buffer);
BOOLEAN T_PCC_bSendTest(U8* pu8Buffer);
BOOLEAN T_PCC_bSendVersion(U8* pu8Buffer);
BOOLEAN T_PCC_bWipeFlash(U8* pu8Buffer);
BOOLEAN T_PCC_bSetFastBaudRate(U8* pu8Buffer);
BOOLEAN T_PCC_bFetchNavVersions(U8* pu8Buffer);
BOOLEAN T_PCC_bWriteFeatures(U8* pu8Buffer);
BOOLEAN T_PCC_bSendGPSData(U8* pu8Buffer);
BOOLEAN T_PCC_bSetNormalBaudRate(U8* pu8Buffer);
BOOLEAN T_PCC_bWriteSettings(U8* pu8Buffer);
BOOLEAN T_PCC_bGetExGPSData(U8* pu8Buffer);
BOOLEAN T_PCC_bSendExGPSData(U8* pu8Buffer);

// --- static data ---------------------------------------------------------------

constexpr U8 kNoCommand = 23;
const PC_COMMAND s_tLookupCommand[kNoCommand] = {
    {T_PCC_bSendAccessories, 'A', FALSE},
    {T_PCC_bStartReFlash, 'B', FALSE},
    {T_PCC_bFetchNavNVRAMVer, 'C', FALSE},
    {T_PCC_bReadFeatures, 'F', FALSE},
    {T_PCC_bGetGPSData, 'G', FALSE},
    {T_PCC_bGetNavDataSpace, 'I', FALSE},
    {T_PCC_bSendModel, 'M', FALSE},
    {T_PCC_bPersonalize, 'P', TRUE},
    {T_PCC_bQuit, 'Q', FALSE},
    {T_PCC_bSendSItems, 'R', TRUE},
    {T_PCC_bSendSerialNum, 'S', FALSE},
    {T_PCC_bSendTest, 'T', FALSE},
    {T_PCC_bSendVersion, 'V', FALSE},
    {T_PCC_bWipeFlash, 'W', TRUE},
    {T_PCC_bSetFastBaudRate, 'b', FALSE},
    {T_PCC_bFetchNavVersions, 'c', FALSE},
    {T_PCC_bStartReFlash, 'd', FALSE},
    {T_PCC_bWriteFeatures, 'f', TRUE},
    {T_PCC_bSendGPSData, 'g', TRUE},
    {T_PCC_bSetNormalBaudRate, 'n', FALSE},
    {T_PCC_bWriteSettings, 's', TRUE},
    {T_PCC_bGetExGPSData, 'E', FALSE},
    {T_PCC_bSendExGPSData, 'e', TRUE},
};

// The parser's state (PC-link task only); the data line from the heap
// while collected.
U_FRAME_READER s_reader;

// The mode's state (PC-link task only).
U32 s_u32PreviousSystemState = 0;
BOOLEAN s_bFirstOn = TRUE;  // no state saved yet
bool s_bInMode = false;     // the receive semaphore is in the wait list

// Read by the view task as it draws the PC-connect view.
std::atomic<BOOLEAN> s_bShowWarningWindow{FALSE};
std::atomic<PCC_UPDATE> s_eUpdateState{PCC_UPDATE_NONE};
std::atomic<S32> s_s32NewVersion{0};  // thousandths: 2001 is 2.001

// The view task's own.
int s_nLightIndex = 0;                     // the upgrade warning's back-light step
int s_nBacklight = DISPLAY_BACKLIGHT_LOW;  // the download notice's back-light step
char s_cMessage[600];                      // the re-flash notice

FOURCHARID_XREF xref[30] = {
    {H_DBIDS_Id("XX01"), "01", FALSE}, {H_DBIDS_Id("XX02"), "02", FALSE}, {H_DBIDS_Id("XX03"), "03", FALSE},
    {H_DBIDS_Id("XX04"), "04", FALSE}, {H_DBIDS_Id("XX05"), "05", FALSE}, {H_DBIDS_Id("XX06"), "06", FALSE},
    {H_DBIDS_Id("XX07"), "07", FALSE}, {H_DBIDS_Id("XX08"), "08", FALSE}, {H_DBIDS_Id("XX09"), "09", FALSE},
    {H_DBIDS_Id("XX10"), "10", FALSE}, {H_DBIDS_Id("XX11"), "11", FALSE}, {H_DBIDS_Id("XX12"), "12", FALSE},
    {H_DBIDS_Id("XX13"), "13", FALSE}, {H_DBIDS_Id("XX14"), "14", FALSE}, {H_DBIDS_Id("XX15"), "15", FALSE},
    {H_DBIDS_Id("XX16"), "16", FALSE}, {H_DBIDS_Id("XX17"), "17", FALSE}, {H_DBIDS_Id("XX18"), "18", FALSE},
    {H_DBIDS_Id("XX19"), "19", FALSE}, {H_DBIDS_Id("XX20"), "20", FALSE}, {H_DBIDS_Id("XX21"), "21", FALSE},
    {H_DBIDS_Id("XX22"), "22", FALSE}, {H_DBIDS_Id("XX23"), "23", FALSE}, {H_DBIDS_Id("XX24"), "24", FALSE},
    {H_DBIDS_Id("XX25"), "25", FALSE}, {H_DBIDS_Id("XX26"), "26", FALSE}, {H_DBIDS_Id("XX27"), "27", FALSE},
    {H_DBIDS_Id("XX28"), "28", FALSE}, {H_DBIDS_Id("XX29"), "29", FALSE}, {H_DBIDS_Id("XX30"), "30", FALSE},
};

// The upgrade warning of 'G': English in every language but Danish (1),
// where it is empty; the wide languages carry it as UTF-16 big-endian.
constexpr char kWarningText[] = "Must upgrade software-Corvane PC";
template <size_t N>
constexpr std::array<char, 2 * N> s_wide(const char (&z)[N]) {
  std::array<char, 2 * N> a{};
  for (size_t i = 0; i < N; ++i) a[2 * i + 1] = z[i];
  return a;
}
constexpr auto kWarningWide = s_wide(kWarningText);
const char* const s_apcWarning[NUMBER_OF_LANGUAGES] = {
    kWarningText,        "",
    kWarningText,        kWarningText,
    kWarningText,        kWarningText,
    kWarningText,        kWarningText,
    kWarningText,        kWarningText,
    kWarningText,        kWarningText,
    kWarningText,        kWarningText,
    kWarningText,        kWarningText,
    kWarningText,        kWarningText,
    kWarningText,        kWarningText,
    kWarningText,        kWarningText,
    kWarningWide.data(), kWarningWide.data(),
    kWarningWide.data(), kWarningWide.data(),
    kWarningWide.data(),
};

void s_vSystemEnd(int) {}
void s_vSystemPause(U32 u32Millis) { L_CLOCK_vSleepMicros(u32Millis * 1000u); }
constexpr T_PCC_HOOKS s_systemHooks = {s_vSystemEnd, s_vSystemPause};
std::atomic<const T_PCC_HOOKS*> s_pHooks{&s_systemHooks};
bool s_bHooked() { return s_pHooks.load() != &s_systemHooks; }
void s_vPause(U32 u32Millis) { s_pHooks.load()->pfnPause(u32Millis); }

[[noreturn]] void s_vFatal(U32 u32Line, const char* zText) {
  ERROR_error(__FILE__, u32Line, zText);
  U_RESET_vReset(FALSE, FALSE);
}

// --- replies ---------------------------------------------------------------------

// Replies go out a byte at a time, each waiting for room in the queue.
void s_vSend(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const U8 u8 = static_cast<U8>(p[i]);
    L_QUEUE_PutWait(Q_TRANSMIT_UART2, &u8);
  }
}
void s_vSend(const char* z) { s_vSend(z, strlen(z)); }
void s_vSend(const std::string& s) { s_vSend(s.data(), s.size()); }

// An entry as the link writes it: the ID's four characters, "0x", eight
// upper-case digits, most significant first.
std::string s_sItem(FOURCHARID id, U32 u32Value) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((id >> (8 * i)) & 0xFF);
  s += "0x";
  const U8 au8Value[4] = {static_cast<U8>(u32Value >> 24), static_cast<U8>(u32Value >> 16),
                          static_cast<U8>(u32Value >> 8), static_cast<U8>(u32Value)};
  U8 au8Text[8];
  U_HEX_v2ASCII(au8Value, au8Text, 4);
  s.append(reinterpret_cast<const char*>(au8Text), 8);
  return s;
}

// "#", the items joined by ",", the line end; a refusal for no item.
void s_vSendList(const std::vector<std::string>& items) {
  if (items.empty()) {
    s_vSend(kNak);
    return;
  }
  std::string s = "#";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) s += ',';
    s += items[i];
  }
  s += kDataEnd;
  s_vSend(s);
}

// The items of every entry whose ID begins with c (in the database's order),
// those whose value's lowest byte is non-zero with bLowByteSet.
std::vector<std::string> s_itemsBeginningWith(char c, bool bLowByteSet = false) {
  std::vector<std::string> items;
  MULTI_FETCH_CONTROL_STRUCTURE control;
  std::memset(&control, 0, sizeof control);
  control.cMatch = c;
  while (H_DATABASE_bFetchNextBeginningWith(&control)) {
    if (bLowByteSet && (control.data.u32Val & 0xFF) == 0) continue;
    items.push_back(s_sItem(control.id, control.data.u32Val));
  }
  return items;
}

FOURCHARID s_idOf(const U8* p) {
  return static_cast<FOURCHARID>(p[0]) | static_cast<FOURCHARID>(p[1]) << 8 |
         static_cast<FOURCHARID>(p[2]) << 16 | static_cast<FOURCHARID>(p[3]) << 24;
}

// 'R' with text, and 's' with exactly four characters: one entry of any
// class by its first four characters.
void s_vSendOneItem(const U8* pu8Data) {
  const FOURCHARID id = s_idOf(pu8Data);
  DB_DATA_TYPE value;
  value.RawData = 0;
  if (!H_DATABASE_bFetch(id, &value, nullptr, nullptr)) {
    s_vSend(kNak);
    return;
  }
  s_vSendList({s_sItem(id, value.u32Val)});
}

// Walks an item list of 's' or 'f'. Each item is four characters of the ID,
// two skipped, eight digits; then one "," if present. An item shorter than
// that at the end of the data is refused, never read past the data.
template <typename WRITE>
void s_vWriteItems(const U8* pu8Data, WRITE write) {
  const size_t nLength = strlen(reinterpret_cast<const char*>(pu8Data));
  size_t i = 0;
  while (i < nLength) {
    if (nLength - i < kItemCharacters) {
      s_vSend(kNak);
      break;
    }
    U8 au8Value[4];
    U_HEX_v2Hex(pu8Data + i + 6, au8Value, 4);
    const U32 u32Value = static_cast<U32>(au8Value[0]) << 24 | static_cast<U32>(au8Value[1]) << 16 |
                         static_cast<U32>(au8Value[2]) << 8 | au8Value[3];
    if (!write(s_idOf(pu8Data + i), u32Value)) break;
    i += kItemCharacters;
    if (i < nLength && pu8Data[i] == ',') ++i;
  }
  L_SEMA_Signal(SEMA_NVRAM_UPDATE);
}

// A task's mailbox entry is never written from the link (the task would be
// lost to its clients); a write the database refuses is refused here too.
bool s_bWriteItem(FOURCHARID id, U32 u32Value) {
  if ((id & 0xFF) == 'T' || H_DATABASE_bUpdateValueU32(id, u32Value, P_NORMAL)) {
    s_vSend(kNak);
  } else {
    s_vSend(kAck);
  }
  return true;
}

BOOLEAN s_bUnknown(FOURCHARID id) { return H_DBIDS_bKnown(id) ? FALSE : TRUE; }

// 's' writes known identifiers and existing entries; an unknown identifier
// becomes an entry only while few such entries exist.
bool s_bWriteSetting(FOURCHARID id, U32 u32Value) {
  if (!H_DBIDS_bKnown(id) && !H_DATABASE_bFetch(id, nullptr, nullptr, nullptr) &&
      H_DATABASE_u32CountEntries(s_bUnknown) >= kMaxUnknownEntries) {
    s_vSend(kNak);
    return true;
  }
  return s_bWriteItem(id, u32Value);
}

// --- baud rate -------------------------------------------------------------------

void T_PCC_vShiftBaudrate(U32 u32Baud) {
  const MBOX mbox = U_REQUEST_mboxPublished(DBID_TURT);
  if (mbox == 0) return;
  auto* pMsg = U_REQUEST_pNew<MSG_CHANGE_BAUD_RATE>(CMD_ID_CHANGE_BAUD_RATE);
  pMsg->baud_rate = u32Baud;
  pMsg->uart = kPort;
  if (L_MBOX_SendWait(mbox, &pMsg->header.msghdr, NORMAL_PRIORITY, SEMA_PC_CONNECT) == lsSUCCESS) {
    H_MEMORY_vFree(pMsg);
    s_vPause(2);
  } else {
    H_MEMORY_vFree(pMsg);
  }
}

// --- the owner's text ------------------------------------------------------------

// A request to the NVRAM task, waited for; FALSE when it has no mailbox or
// the file could not be read or written whole.
bool s_bAskNvram(CMD_ID cmd, U8* pu8Block) {
  const MBOX mbox = U_REQUEST_mboxPublished(DBID_TNVR);
  if (mbox == 0) return false;
  auto* pMsg = static_cast<MSG_READ_PERSONALIZED*>(H_MEMORY_pvCalloc(1, sizeof(MSG_READ_PERSONALIZED)));
  pMsg->Header.Cmd = cmd;
  pMsg->pPersonData = reinterpret_cast<PERSONALIZATION_DATA_BLOCK*>(pu8Block);
  bool bDone = false;
  if (L_MBOX_SendWait(mbox, &pMsg->Header.msghdr, NORMAL_PRIORITY, SEMA_PC_CONNECT) == lsSUCCESS) {
    bDone = pMsg->bSuccess == TRUE;
  }
  H_MEMORY_vFree(pMsg);
  return bDone;
}

// --- the handlers ------------------------------------------------------------------

BOOLEAN T_PCC_bSendAccessories(U8*) {
  for (FOURCHARID_XREF& row : xref) row.bFound = FALSE;
  MULTI_FETCH_CONTROL_STRUCTURE control;
  std::memset(&control, 0, sizeof control);
  control.cMatch = 'X';
  while (H_DATABASE_bFetchNextBeginningWith(&control)) {
    for (FOURCHARID_XREF& row : xref) {
      if (row.id == control.id) row.bFound = TRUE;
    }
  }
  std::vector<std::string> names;
  for (const FOURCHARID_XREF& row : xref) {
    if (row.bFound) names.emplace_back(row.pName);
  }
  s_vSendList(names);
  return TRUE;
}

BOOLEAN T_PCC_bFetchNavNVRAMVer(U8*) {
  s_vSend("#2\r\n");
  return TRUE;
}

BOOLEAN T_PCC_bFetchNavVersions(U8*) {
  s_vSend("#3,3,3\r\n");
  return TRUE;
}

BOOLEAN T_PCC_bSendTest(U8*) {
  s_vSend("#1234567890\r\n");
  return TRUE;
}

BOOLEAN T_PCC_bReadFeatures(U8*) {
  s_vSendList(s_itemsBeginningWith('F'));
  return TRUE;
}

BOOLEAN T_PCC_bWriteFeatures(U8* pu8Buffer) {
  if (pu8Buffer[0] == 0) {
    s_vSendList(s_itemsBeginningWith('F', true));
    return TRUE;
  }
  s_vWriteItems(pu8Buffer, [](FOURCHARID id, U32 u32Value) {
    if (!H_DATABASE_bFetch(id, nullptr, nullptr, nullptr)) {
      s_vSend(kNak);
      return false;  // the rest of the list is dropped
    }
    return s_bWriteItem(id, u32Value);
  });
  return TRUE;
}

BOOLEAN T_PCC_bSendSItems(U8* pu8Buffer) {
  if (pu8Buffer[0] == 0) {
    s_vSendList(s_itemsBeginningWith('S'));
  } else {
    s_vSendOneItem(pu8Buffer);
  }
  return TRUE;
}

BOOLEAN T_PCC_bWriteSettings(U8* pu8Buffer) {
  const size_t nLength = strlen(reinterpret_cast<const char*>(pu8Buffer));
  if (nLength == 0 || nLength == 4) return T_PCC_bSendSItems(pu8Buffer);
  s_vWriteItems(pu8Buffer, s_bWriteSetting);
  return TRUE;
}

BOOLEAN T_PCC_bSendSerialNum(U8*) {
  static const FOURCHARID s_aIds[] = {DBID_SEDB, DBID_SEDU, DBID_SEIB, DBID_SEIU, DBID_SENB,
                                      DBID_SENU, DBID_SETB, DBID_SMDL, DBID_SIMT};
  std::string s;
  for (FOURCHARID id : s_aIds) {
    DB_DATA_TYPE value;
    value.RawData = 0;
    if (!H_DATABASE_bFetch(id, &value, nullptr, nullptr)) continue;
    if (!s.empty()) s += ',';
    s += s_sItem(id, value.u32Val);
  }
  s_vSend("#");
  if (s.empty()) {
    s_vSend(kNak);
  } else {
    s_vSend(s + kDataEnd);
  }
  return TRUE;
}

BOOLEAN T_PCC_bSendModel(U8*) {
  U32 u32Model = 0;
  if (!H_DATABASE_bFetchU32(DBID_SMDL, &u32Model, nullptr, nullptr)) {
    s_vSend(kNak);
    return TRUE;
  }
  s_vSend("#" + s_sItem(0, u32Model).substr(6) + kDataEnd);
  return TRUE;
}

// A version field as 8-bit text (a wide text is narrowed first).
std::string s_sNarrow(const char* pField, size_t nSize) {
  std::vector<char> narrow(nSize + 1, 0);
  U_WSTRING_vUnicode2Ascii(narrow.data(), pField, static_cast<U32>(nSize), FALSE);
  narrow[nSize] = 0;
  return narrow.data();
}

BOOLEAN T_PCC_bSendVersion(U8*) {
  const VERSION_INFO* pInfo = VERSION_pversion_infoGetCurrentVersion();
  s_vSend("#Ver." + s_sNarrow(pInfo->version, sizeof pInfo->version) + ";Dat." +
          s_sNarrow(pInfo->date, sizeof pInfo->date) + ";Rev." + s_sNarrow(pInfo->rev, sizeof pInfo->rev) +
          ";Spd." + s_sNarrow(pInfo->speed, sizeof pInfo->speed) + kDataEnd);
  return TRUE;
}

BOOLEAN T_PCC_bGetNavDataSpace(U8*) {
  U32 u32Routes = 0;
  U32 u32Tracks = 0;
  std::array<U16, 50> indexes{};
  T_NAV_vGetRoutes(&u32Routes, indexes.data());
  T_NAV_vGetTracks(&u32Tracks, indexes.data());
  char ac[96];
  snprintf(ac, sizeof ac, "#W:%d/%d,G:%d/%d,R:%d/%d,T:%d/%d\r\n", T_NAV_TWR_nGetWaypointCount(), 3000,
           T_NAV_TWR_nGetGroupVisibleCount(), T_NAV_TWR_nGetGroupTotalCount(), static_cast<int>(u32Routes),
           50, static_cast<int>(u32Tracks), 50);
  s_vSend(ac);
  return TRUE;
}

BOOLEAN T_PCC_bPersonalize(U8* pu8Buffer) {
  if (pu8Buffer[0] == 0) {
    if (!s_bAskNvram(CMD_ID_READ_PERSONALIZED, pu8Buffer)) {
      s_vSend(kNak);
      return TRUE;
    }
    const size_t nText =
        strnlen(reinterpret_cast<const char*>(pu8Buffer), sizeof(PERSONALIZATION_DATA_BLOCK));
    s_vSend("#");
    s_vSend(reinterpret_cast<const char*>(pu8Buffer), nText);
    s_vSend(kDataEnd);
    return TRUE;
  }
  s_vSend(s_bAskNvram(CMD_ID_WRITE_PERSONALIZED, pu8Buffer) ? kAck : kNak);
  return TRUE;
}

BOOLEAN T_PCC_bQuit(U8*) {
  s_vSend(kAck);
  return FALSE;
}

BOOLEAN T_PCC_bWipeFlash(U8* pu8Buffer) {
  const char* z = reinterpret_cast<const char*>(pu8Buffer);
  const bool bAll = strcmp(z, "ALL") == 0;
  const bool bSettings = bAll || strcmp(z, "NVR") == 0;
  const bool bNavigation = bAll || strcmp(z, "NAV") == 0;
  if (!bSettings && !bNavigation) return TRUE;
  if (s_bHooked()) {
    s_pHooks.load()->pfnEnd(10);
    return TRUE;
  }
  log_me("[%d]%s: wipe %s", __LINE__, __func__, z);
  FOURCHARID aNoKill[] = {DBID_TPCC, DBID_TVUE, DBID_TDSP, 0};
  U_SHUTDOWN_vShutdown(aNoKill);
  if (bSettings) H_NVRAM_bScratchNVR(H_NVRAM_SCRATCH_CODE1, H_NVRAM_SCRATCH_CODE2);
  if (bNavigation) {
    T_NAV_NVRAM_vErase();
    T_NAV_NVRAM_vInit();
  }
  U_RESET_vReset(FALSE, FALSE);
  return TRUE;
}

BOOLEAN T_PCC_bSetFastBaudRate(U8*) {
  T_PCC_vShiftBaudrate(kFastBaud);
  s_vSend(kAck);
  return TRUE;
}

BOOLEAN T_PCC_bSetNormalBaudRate(U8*) {
  s_vSend(kAck);
  s_vPause(100);
  T_PCC_vShiftBaudrate(kNormalBaud);
  return TRUE;
}

BOOLEAN T_PCC_bGetGPSData(U8*) {
  s_bShowWarningWindow.store(TRUE);
  s_vSend(kNak);
  return TRUE;
}

// The fullest navigation stream, in whole kilobytes: 50 full tracks, 3000
// slots and 50 routes (6,668,800 bytes) rounded up to the transfer's blocks.
constexpr S32 kFullestStreamBytes = 6669312;

// 'g' and 'e': the store's stream through the XMODEM sender; the store's
// end call closes a send the PC broke off (harmless after a finished one).
BOOLEAN s_bSendNavigation(TRANSMIT_BLOCK_FUNCTION* pfnSegment) {
  s_vSend(kAck);
  auto* pu8Buffer = static_cast<U8*>(H_MEMORY_pvMalloc(kBlockBytes));
  T_NAV_DATA_vFillBufferInit();
  U_XMODEM_bTransmit(kPort, pu8Buffer, static_cast<S32>(kBlockBytes), pfnSegment, nullptr);
  T_NAV_DATA_vFillBufferFree();
  H_MEMORY_vFree(pu8Buffer);
  return TRUE;
}

BOOLEAN T_PCC_bSendGPSData(U8*) { return s_bSendNavigation(T_NAV_DATA_u32FillNoGroupBufferSegment); }
BOOLEAN T_PCC_bSendExGPSData(U8*) { return s_bSendNavigation(T_NAV_DATA_u32FillBufferSegment); }

// 'E': the whole stream is received first; only a transfer that ended well
// replaces the store's data (a broken one leaves it as it was).
BOOLEAN T_PCC_bGetExGPSData(U8*) {
  s_vSend(kAck);
  std::vector<U8> stream(static_cast<size_t>(kFullestStreamBytes));
  S32 s32Size = kFullestStreamBytes;
  if (U_XMODEM_bReceive(kPort, stream.data(), &s32Size, nullptr, nullptr)) {
    T_NAV_DATA_vSaveBufferInit();
    for (S32 s32At = 0; s32At < s32Size; s32At += static_cast<S32>(kBlockBytes)) {
      const S32 s32Count = std::min(s32Size - s32At, static_cast<S32>(kBlockBytes));
      T_NAV_DATA_vSaveBufferSegment(static_cast<U32>(s32Count), stream.data() + s32At, nullptr);
    }
    T_NAV_DATA_vSaveBufferFree();
  }
  return TRUE;
}

// --- re-flash ------------------------------------------------------------------------

// Appends each block to the image; the final call trims the image's end: a
// run of 0x1A or 0xFF (the transfer's fill, or the image's own) within its
// last 1024 bytes.
void T_PCC_vSaveXmodemBlock(U32 u32Count, U8* pu8Buffer, void* pParam) {
  FILE* pFile = static_cast<FILE*>(pParam);
  if (u32Count > 0) {
    fwrite(pu8Buffer, 1, u32Count, pFile);
    return;
  }
  fflush(pFile);
  fseek(pFile, 0, SEEK_END);
  const long nSize = ftell(pFile);
  if (nSize <= 0) return;
  const long nTail = nSize < static_cast<long>(kBlockBytes) ? nSize : static_cast<long>(kBlockBytes);
  auto* pu8Tail = static_cast<U8*>(H_MEMORY_pvMalloc(kBlockBytes));
  fseek(pFile, nSize - nTail, SEEK_SET);
  const size_t nRead = fread(pu8Tail, 1, static_cast<size_t>(nTail), pFile);
  long nRun = 0;
  if (nRead == static_cast<size_t>(nTail)) {
    const U8 u8Last = pu8Tail[nTail - 1];
    if (u8Last == 0x1A || u8Last == 0xFF) {
      while (nRun < nTail && pu8Tail[nTail - 1 - nRun] == u8Last) ++nRun;
    }
  }
  fseek(pFile, nSize - nRun, SEEK_SET);
  fflush(pFile);
  if (ftruncate(fileno(pFile), ftell(pFile)) != 0) perror("ftruncate failed:");
  H_MEMORY_vFree(pu8Tail);
}

// The running version in thousandths: its text read as a decimal number.
S32 s_s32RunningVersion() {
  const VERSION_INFO* pInfo = VERSION_pversion_infoGetCurrentVersion();
  const std::string sVersion = s_sNarrow(pInfo->version, sizeof pInfo->version);
  return static_cast<S32>(std::lround(strtod(sVersion.c_str(), nullptr) * 1000.0));
}

// Reads the image's update information into the buffer, zeros after it
// (the lookups read up to an empty string).
bool s_bReadUpdateInformation(U8* pu8Buffer) {
  FILE* pImage = fopen(H_HOSTPATH_sMap(kImagePath).c_str(), "r");
  if (pImage == nullptr) return false;
  std::memset(pu8Buffer, 0, kBlockBytes);
  const bool bRead = fseek(pImage, -static_cast<long>(kUpdateInfoBytes), SEEK_END) == 0 &&
                     fread(pu8Buffer, 1, kUpdateInfoBytes, pImage) == kUpdateInfoBytes;
  fclose(pImage);
  return bRead;
}

// The hand-over proper: the name file, the notice, the other tasks shut
// down, exit status 30.
void T_PCC_vReFlash() {
  FILE* pName = fopen(H_HOSTPATH_sMap(kImageNamePath).c_str(), "w");
  if (pName != nullptr) {
    if (fprintf(pName, "%s", kImagePath) < static_cast<int>(strlen(kImagePath))) perror("fprintf failed:");
    if (fflush(pName) != 0) perror("fflush failed:");
    if (fclose(pName) != 0) perror("fclose failed:");
  }
  H_BACKLIGHT_vChangeIntensity(DISPLAY_BACKLIGHT_MAX);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  if (s_bHooked()) {
    s_pHooks.load()->pfnEnd(30);
    return;
  }
  s_vPause(1000);
  FOURCHARID aNoKill[] = {DBID_TMMC, DBID_TVUE, DBID_TDSP, 0};
  U_SHUTDOWN_vShutdown(aNoKill);
  lm_exit(__FILE__, __LINE__, 30);
}

BOOLEAN T_PCC_bStartReFlash(U8*) {
  auto* pu8Buffer = static_cast<U8*>(H_MEMORY_pvMalloc(kBlockBytes));
  FILE* pImage = fopen(H_HOSTPATH_sMap(kImagePath).c_str(), "w+");
  if (pImage == nullptr) {
    H_MEMORY_vFree(pu8Buffer);
    return TRUE;
  }
  T_PCC_vShiftBaudrate(kFastBaud);
  s_vSend(kAck);
  s_eUpdateState.store(PCC_UPDATE_DOWNLOAD);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  S32 s32Size = static_cast<S32>(kBlockBytes);
  const BOOLEAN bReceived = U_XMODEM_bReceive(kPort, pu8Buffer, &s32Size, T_PCC_vSaveXmodemBlock, pImage);
  fclose(pImage);
  // The settings are reset only for an image that passed its checks: a
  // refused one leaves the user's settings as they were.
  if (bReceived && s_bReadUpdateInformation(pu8Buffer) &&
      T_MMC_bVerifyNewCodeModel(reinterpret_cast<const char*>(pu8Buffer))) {
    const S32 s32New =
        static_cast<S32>(T_MMC_u32FetchNewCodeVersion(reinterpret_cast<const char*>(pu8Buffer)));
    s_s32NewVersion.store(s32New);
    if (s32New != 0 && s32New != s_s32RunningVersion()) {
      H_DATABASE_bUpdateValueBoolean(DBID_SSRD, TRUE, P_NORMAL);
      T_KEYBOARD_vRestoreFactoryDefaults();
      s_eUpdateState.store(PCC_UPDATE_REFLASH);
      H_MEMORY_vFree(pu8Buffer);
      T_PCC_vReFlash();
      return TRUE;
    }
  }
  H_MEMORY_vFree(pu8Buffer);
  s_eUpdateState.store(PCC_UPDATE_NONE);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  return TRUE;
}

// --- the parser ----------------------------------------------------------------------

BOOLEAN T_PCC_bProcessCommand(U8* pu8Buffer) { return s_tLookupCommand[s_reader.u8Row].pFunction(pu8Buffer); }

void s_vEndData() {
  T_PCC_bProcessCommand(s_reader.pBuffer);
  H_MEMORY_vFree(s_reader.pBuffer);
  U_FRAME_vSetBuffer(&s_reader, nullptr);
}

}  // namespace

// --- public functions ------------------------------------------------------------------

BOOLEAN T_PCC_bHandleRX(void) {
  BOOLEAN flag = TRUE;
  U16 u16Entry = 0;
  while (L_QUEUE_Get(Q_RECEIVE_UART2, &u16Entry) == lsSUCCESS) {
    const U8 c = static_cast<U8>(u16Entry & 0xFF);
    switch (U_FRAME_eTake(&s_reader, s_tLookupCommand, kNoCommand, c)) {
      case FRAME_LETTER:
        if (s_tLookupCommand[s_reader.u8Row].bHasData) {
          // Cleared whole: a text shorter than the line keeps no stale bytes
          // behind its end.
          U_FRAME_vSetBuffer(&s_reader, static_cast<U8*>(H_MEMORY_pvCalloc(1, U_FRAME_BUFFER_BYTES)));
        }
        break;
      case FRAME_UNKNOWN:
        s_vSend(kNak);
        break;
      case FRAME_COMPLETE:
        if (s_tLookupCommand[s_reader.u8Row].bHasData) {
          s_vEndData();
          flag = TRUE;
        } else {
          flag = T_PCC_bProcessCommand(nullptr);
        }
        break;
      default:
        break;  // a dropped line is dropped silently
    }
  }
  return flag;
}

void T_PCC_vSetPCConnectMode(void) {
  if (s_bFirstOn) {
    H_DATABASE_bFetchU32(DBID_CCST, &s_u32PreviousSystemState, nullptr, nullptr);
    s_bFirstOn = FALSE;
  }
  H_DATABASE_bUpdateValueU32(DBID_CCST, STATE_PC_CONNECT, P_NORMAL);
  U_KEYBOARD_bRegisterKeys(M_PCCOM, kAllKeysButPower, KEY_DOWN, FALSE, FALSE, NOT_CURSOR_KEY,
                           REGISTER_PC_CONNECT);
  H_DATABASE_bUpdateEverythingBoolean(DBID_SVPC, TRUE, P_NORMAL, D_UNKNOWN, PC_Connect, DB_NEVER_STALE);
  H_BACKLIGHT_vChangeIntensity(DISPLAY_BACKLIGHT_LOW);
  U_VIEW_bRegisterLayer(T_PCC_vDrawScreen, PC_CONNECT_VIEW, USED_BY_NONE, 0, DBID_SVPC, TRUE, nullptr,
                        nullptr, nullptr);
  // One of the view task's writes: a refresh choosing the next view
  // meanwhile does not overwrite the link's screen.
  T_VIEW_vWriteView(PC_CONNECT_VIEW, s_u32PreviousSystemState == STATE_PC_CONNECT ? P_TESTMODE : P_NORMAL);
  if (!H_DATABASE_bFetch(DBID_CGRP, nullptr, nullptr, nullptr)) {
    H_DATABASE_bUpdateValueU32(DBID_CGRP, 0, P_NORMAL);
  }
  s_bShowWarningWindow.store(FALSE);
  s_bInMode = true;
  L_SEMA_Signal(SEMA_CLEAR_ALARMS);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

BOOLEAN T_PCC_bExitPCConnectMode(void) {
  H_DATABASE_bUpdateValueU32(DBID_CCST, s_u32PreviousSystemState, P_NORMAL);
  s_bFirstOn = TRUE;
  H_DATABASE_bUpdateValueBoolean(DBID_SVPC, FALSE, P_NORMAL);
  U_VIEW_bUnRegisterLayer(PC_CONNECT_VIEW);
  U_KEYBOARD_bUnregisterKeys(M_PCCOM, kAllKeysButPower);
  U_UART_bReleaseChannel(kPort, TRUE);
  L_SEMA_Signal(SEMA_CLEAR_ALARMS);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  s_bInMode = false;
  return TRUE;
}

void T_PCC_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(::syscall(SYS_gettid)));
  s_bShowWarningWindow.store(FALSE);
  if (H_DATABASE_bUpdateEverythingU32(DBID_TPCC, M_PCCOM, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    s_vFatal(__LINE__, "Somebody else registered the PC Connect Task Maibox");
  }
  U_UART_bRegisterForChannel(kPort, '#', SEMA_PC_CONNECT);
  SEMA aWaitList[] = {SEMA_MBOX_PCC, SEMA_PC_CONNECT, 0, 0};
  for (;;) {
    aWaitList[2] = s_bInMode ? SEMA_QUEUE_RX2 : 0;
    const SEMA fired = L_SEMA_WaitMultiple(aWaitList);
    if (fired == SEMA_MBOX_PCC) {
      MSGHEADER* pHeader;
      while ((pHeader = L_MBOX_Receive(M_PCCOM)) != nullptr) {
        const auto* pMsg = reinterpret_cast<GENERIC_MESSAGE*>(pHeader);
        if (pMsg->Cmd == CMD_ID_KEY_CHANGE) {
          L_SEMA_Signal(SEMA_KEYCLICK_BAD);
        } else if (pMsg->Cmd == CMD_ID_RUN_SYSTEM) {
          U32 u32State = 0;
          if (H_DATABASE_bFetchU32(DBID_CCST, &u32State, nullptr, nullptr) && u32State == STATE_PC_CONNECT) {
            T_PCC_vSetPCConnectMode();
          }
        }
        H_MEMORY_vDumpMail(pHeader);
      }
    } else if (fired == SEMA_PC_CONNECT) {
      T_PCC_vSetPCConnectMode();
    } else if (fired == SEMA_QUEUE_RX2) {
      if (!T_PCC_bHandleRX() && s_u32PreviousSystemState != STATE_PC_CONNECT) T_PCC_bExitPCConnectMode();
    }
  }
}

void T_PCC_vRestoreFactoryDefaults(void) {
  H_DATABASE_bUpdateEverythingBoolean(DBID_SDBV, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_KEYBOARD_vSendResetMessages();
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
}

void T_PCC_vDrawScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  G_BMP_vSet(pBitmap, gCOLOR_pcolColorTable[35]);
  const unsigned nLanguage = nCurrentLanguage();
  U_DIALOG_vDrawDialogGenericNotification(pBitmap, const_cast<char*>(PC_Connect[nLanguage]));
  if (s_bShowWarningWindow.load()) {
    if (s_nLightIndex <= 9) {
      H_BACKLIGHT_vChangeIntensity(static_cast<U32>(s_nLightIndex));
      ++s_nLightIndex;
    } else {
      H_BACKLIGHT_vChangeIntensity(DISPLAY_BACKLIGHT_LOW);
      s_nLightIndex = 4;
    }
    U_DIALOG_vDrawDialogGenericNotification(pBitmap, const_cast<char*>(s_apcWarning[nLanguage]));
  }
  auto vStepBacklight = [] {
    if (++s_nBacklight > DISPLAY_BACKLIGHT_MAX) s_nBacklight = DISPLAY_BACKLIGHT_LOW;
    H_BACKLIGHT_vChangeIntensity(static_cast<U32>(s_nBacklight));
  };
  switch (s_eUpdateState.load()) {
    case PCC_UPDATE_DOWNLOAD:
      vStepBacklight();
      U_DIALOG_vDrawDialogGenericNotification(pBitmap, const_cast<char*>(Software_Downloading[nLanguage]));
      break;
    case PCC_UPDATE_REFLASH: {
      const S32 s32Version = s_s32NewVersion.load();
      char acVersion[32];
      snprintf(acVersion, sizeof acVersion, "%1d.%03d", static_cast<int>(s32Version / 1000),
               static_cast<int>(s32Version % 1000));
      const char* pText = Updating_Flash[nLanguage];
      if (U_WSTRING_bIsUnicodeLanguage()) {
        char* apArgs[] = {acVersion};
        U_WSTRING_vReplaceCrossHatchWithNString(pText, s_cMessage, apArgs, 1, TRUE, FALSE);
      } else {
        snprintf(s_cMessage, sizeof s_cMessage, "%s", pText);
        char* pHash = strchr(s_cMessage, '#');
        for (size_t i = 0; pHash != nullptr && acVersion[i] != 0 && pHash[i] != 0; ++i)
          pHash[i] = acVersion[i];
      }
      vStepBacklight();
      U_DIALOG_vDrawDialogGenericNotification(pBitmap, s_cMessage);
      break;
    }
    case PCC_UPDATE_NONE:
      if (s_nBacklight != DISPLAY_BACKLIGHT_LOW) {
        s_nBacklight = DISPLAY_BACKLIGHT_LOW;
        H_BACKLIGHT_vChangeIntensity(DISPLAY_BACKLIGHT_LOW);
      }
      break;
  }
}

PCC_UPDATE T_PCC_eUpdateState(void) { return s_eUpdateState.load(); }

void T_PCC_vSetHooks(const T_PCC_HOOKS* pHooks) {
  s_pHooks.store(pHooks != nullptr ? pHooks : &s_systemHooks);
}
