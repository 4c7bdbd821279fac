// Display driver: the table of the four frame-buffer pages (idle, taken,
// on display), showing a page by panning to it, and clearing the screen.
// The table takes a lock, since the view and display tasks both use it.
#pragma once

#include "kernel/l_types.h"

typedef enum {
  BUFFER_IS_ON_DISPLAY = 1,
  BUFFER_IS_IDLE = 2,
  BUFFER_IS_ALLOCATED = 3,
  BUFFER_IS_WAITING_TO_BE_DISPLAYED = 4
} DISPLAY_BUFFER_STATUS;

// Opens and maps the device and marks the four pages idle; on failure the
// display stays unready (takes give none, shows do nothing).
void DD_LCD_vInit();
// Shows a page (a pan and a wait for the vertical sync; nothing for the
// page already shown), or copies a buffer that is no page into the page
// on display. Then reaps one ended child process without waiting.
void DD_LCD_vDisplayScreen(U32* pu32ScreenBuffer);
// The page on display, none before the first show.
U32* DD_LCD_pu32GetFrameBufferPointer();
// Copies the page on display (800 x 480 x 2 bytes) into pu32Buffer.
void DD_LCD_vScreenDump(U32* pu32Buffer);
// Blackens every page but each page's last pixel and shows page 0.
void DD_LCD_vCLS();
// The first idle page in order 0-3, now taken; none when all are busy.
U32* DD_LCD_pu32GetDisplayBuffer();
// Makes the page at this address idle; another address changes nothing.
void DD_LCD_vFreeDisplayBuffer(U32* pu32Buffer);
// The status of page i (0-3), for tests.
DISPLAY_BUFFER_STATUS DD_LCD_eBufferStatus(int i);

// Board operations that do nothing on this board.
void DD_LCD_vSetupPins();
void DD_LCD_vDisplayPowerOn();
void DD_LCD_vDisplayPowerOff();
void DD_LCD_vLCDPowerOn();
void DD_LCD_vLCDPowerOff();
void DD_LCD_vEnable();
void DD_LCD_vDisable();
void DD_LCD_vDisplayOn();
void DD_LCD_vDisplayOff();
void DD_LCD_vSetVCom(float fDutyCycle);
