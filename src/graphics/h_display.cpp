// Host layer of the display.
#include "graphics/h_display.h"

#include "platform/dd_lcd.h"

// The panel is initialised before its display power is switched on; the mailbox argument is
// ignored.
void H_DISPLAY_vInitScreen(MBOX /*mailbox*/) {
  DD_LCD_vInit();
  DD_LCD_vDisplayPowerOn();
}

U32* H_DISPLAY_pu32GetDisplayBuffer() { return DD_LCD_pu32GetDisplayBuffer(); }

void H_DISPLAY_vDisplayBitmap(BITMAP* pBitmap) { DD_LCD_vDisplayScreen(pBitmap->pBuffer); }

void H_DISPLAY_vFreeDisplayBuffer(U32* pu32Buffer) { DD_LCD_vFreeDisplayBuffer(pu32Buffer); }

SCREEN_BUFFER* H_DISPLAY_psbGetFrameBufferPointer() { return DD_LCD_pu32GetFrameBufferPointer(); }

// The screen is cleared first, then display output, display power and LCD power are switched off,
// in that order.
void H_DISPLAY_vPowerDown() {
  DD_LCD_vCLS();
  DD_LCD_vDisplayOff();
  DD_LCD_vDisplayPowerOff();
  DD_LCD_vLCDPowerOff();
}

void H_DISPLAY_vScreenDump(SCREEN_BUFFER* psbBuffer) { DD_LCD_vScreenDump(psbBuffer); }
