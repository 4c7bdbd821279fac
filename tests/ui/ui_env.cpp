/*
 * Holds the setup and helpers that user-interface drawing tests use: one-time database and font
 * boot, language and readout-column settings, waits on the view and mailbox tasks, and an
 * in-memory canvas. The database is set up only inside UIENV_vSetLanguage's one-time boot, so the
 * other helpers that write settings depend on it having run first. UiCanvas owns a pixel buffer
 * and describes it through a BITMAP, so drawing code renders into memory that the test then reads
 * back with At, Inked or SameAs.
 */
#include "ui_env.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/color.h"
#include "graphics/g_box.h"
#include "graphics/g_icon.h"
#include "graphics/g_truetype.h"
#include "graphics/u_wstring.h"
#include "instruments/t_info.h"
#include "platform/h_memory.h"
#include "kernel/l_mbox.h"
#include "kernel/l_sema.h"
#include "kernel/lsvc.h"
#include "platform/hs_framebuffer.h"
#include "support/db_support.h"
#include "support/wait_until.h"
#include "ui/u_keyboard.h"
#include "ui/layer_id.h"

void UIENV_vSetLanguage(int nLanguage) {
  // The static lambda runs once per process and later calls reuse its result, so a failed font
  // boot fails every later call too.
  static const bool booted = [] {
    DB_SUPPORT_vSetUp();
    // 592: a model with the wide face.
    H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SMDL"), 592, P_HIGHEST);
    return G_TRUETYPE_bInit() == TRUE;
  }();
  // A failed ASSERT here returns from this helper only, so the calling test carries on unless it
  // checks for fatal failures.
  ASSERT_TRUE(booted);
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SLNG"), U32(nLanguage), P_HIGHEST);
  // Must follow the database write, because it picks up the language value just stored.
  U_WSTRING_vUpdateCurrentLanguage();
}

void UIENV_vSetReadoutColumn(bool bColumn) {
  G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
  H_DATABASE_bUpdateEverythingU32(H_DBIDS_Id("BDEP"), DBID_IDEP, P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueS32(DBID_IDEP, 10, P_HIGHEST);
  H_DATABASE_bUpdateEverythingU32(DBID_SIS1, H_DBIDS_Id("BDEP"), P_HIGHEST, D_FCID, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueS32(DBID_CVEW, SONAR_VIEW_PRIORITY, P_HIGHEST);
  // The stored option and T_INFO's test setter both get the same choice before the origin check
  // below.
  H_DATABASE_bUpdateValueU32(DBID_SDBO, bColumn ? DATA_BOXES_ON : DATA_BOXES_OFF, P_HIGHEST);
  T_INFO_vSetDataBoxOptionForTest(bColumn ? DATA_BOXES_ON : DATA_BOXES_OFF);
  ASSERT_EQ(T_INFO_u32XOrigin(), bColumn ? 160u : 0u);
}

// The window argument is ignored; 800 by 480 pixels are filled starting at the origin.
void UIENV_vFillBlue(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  const POINT anchor{0, 0};
  G_BOX_vDrawFilled(pBitmap, 0x001F, &anchor, 800, 480);
}

bool UIENV_bRefreshesShown(int n, int nMillis) {
  // The pan count is taken before any signal, so only pages shown after this call count: with 7
  // pans already and n 2, it waits for 9.
  const int nPans = HS_FRAMEBUFFER_nPanCount();
  return SUPPORT_bWaitUntil(
      [&] {
        L_SEMA_Signal(SEMA_VIEW_UPDATE);
        return HS_FRAMEBUFFER_nPanCount() >= nPans + n;
      },
      nMillis);
}

bool UIENV_bMailboxBarrier(MBOX mbox, int nMillis) {
  // Keys of a mailbox that holds none, to a keyboard task; any other task
  // disposes of the unknown command.
  auto* p = static_cast<MSG_UNREGISTER_FOR_KEYS*>(H_MEMORY_pvCalloc(1, sizeof(MSG_UNREGISTER_FOR_KEYS)));
  p->header.Cmd = mbox == M_KEYB ? CMD_ID_UNREGISTER_FOR_KEYS : CMD_ID_RESET_POS;
  p->mailbox = M_BAROMETER;
  // nMillis is passed on unchanged as the tick count; a zero return means the acknowledgement
  // arrived in time.
  const bool bDone = L_MBOX_SendWaitTicks(mbox, &p->header.msghdr, NORMAL_PRIORITY, SEMA_VORREL_FIRST_RX,
                                          static_cast<TICKS>(nMillis)) == 0;
  H_MEMORY_vFree(p);
  return bDone;
}

std::string UIENV_sWide(const std::string& narrow) {
  std::string w;
  // Each character gets a zero high byte first: "Ab" becomes 00 41 00 62, then the two zero bytes
  // of the end, six bytes in all.
  for (char c : narrow) w += std::string{'\0', c};
  return w + std::string(2, '\0');
}

UiCanvas::UiCanvas(int w, int h, COLOR background) {
  // Both sizes are rounded up to even: w 5 and h 3 give a 6-by-4 buffer of 24 pixels.
  const uint32_t stride = (uint32_t(w) + 1) & ~1u, rows = (uint32_t(h) + 1) & ~1u;
  pixels.reset(new uint16_t[size_t(stride) * rows]);
  std::fill(pixels.get(), pixels.get() + size_t(stride) * rows, background);
  // The 16-bit pixel array is handed to the BITMAP through its 32-bit buffer pointer.
  bmp.pBuffer = reinterpret_cast<uint32_t*>(pixels.get());
  bmp.pixels_wide = bmp.pixels_wide_full_screen = w;
  bmp.pixels_high = bmp.pixels_high_full_screen = h;
  bmp.__u32PixelWidthOfBuffer = stride;
  bmp.__u32PixelHeightOfBuffer = rows;
  bmp.s32ClipLeft = bmp.s32ClipBottom = bmp.s32ClipLeft_full_screen = bmp.s32ClipBottom_full_screen = 0;
  bmp.s32ClipRight = bmp.s32ClipRight_full_screen = w - 1;
  bmp.s32ClipTop = bmp.s32ClipTop_full_screen = h - 1;
}

COLOR UiCanvas::At(int x, int y) const {
  // Rows are stored top first, so y 0 reads the last visible row: with h 3 it is row 2, and the
  // padding row 3 is never read.
  return pixels[size_t(bmp.pixels_high_full_screen - y - 1) * bmp.__u32PixelWidthOfBuffer + x];
}

bool UiCanvas::SameAs(const UiCanvas& other) const {
  // The padding is compared too, so other must have the same buffer size.
  const size_t n = size_t(bmp.__u32PixelWidthOfBuffer) * bmp.__u32PixelHeightOfBuffer;
  return std::equal(pixels.get(), pixels.get() + n, other.pixels.get());
}

int UiCanvas::Inked(COLOR background) const {
  int n = 0;
  // Only the visible w by h pixels are counted, not the padding.
  for (int y = 0; y < bmp.pixels_high; y++)
    for (int x = 0; x < bmp.pixels_wide; x++) n += At(x, y) != background;
  return n;
}
