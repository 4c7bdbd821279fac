// Surface layer of the display: the frame-buffer device with its four
// 800 x 480 pages of RGB 5-6-5 in one mapping, shown by panning. Where the
// scratch root holds a regular file in the device's place, the pages live
// in that file and the frame-buffer stand-in answers the device requests.
#pragma once

#include <cstddef>
#include <linux/fb.h>
#include <linux/omapfb.h>

#include "kernel/l_types.h"

// One page as handed out.
typedef struct {
  U8* buffer;      // the page's first byte
  int displayIdx;  // page number 0-3
} osal_buf_t;

typedef struct {
  U8* virtDisplays[4];  // the four page addresses
  S32 displaySize;      // bytes per page
  int fd;               // the open device, -1 when closed
} osal_surface_t;

typedef struct {
  osal_surface_t s;           // the surface
  int displayIdx;             // page the next hand-out at start-up gets
  fb_var_screeninfo varInfo;  // the device's variable screen information
  fb_fix_screeninfo fixInfo;  // the device's fixed screen information (line_length)
  bool bStandIn;              // the device is the frame-buffer stand-in
  U8* pMapping;               // the mapping of all pages
  size_t nMappingBytes;       // its length
} omapfb_osal_surface_t;

// Pixel formats a surface can be set to.
typedef enum {
  OSAL_VIDEO_RGB24 = 0,
  OSAL_VIDEO_ARGB32 = 1,
  OSAL_VIDEO_RGBA32 = 2,
  OSAL_VIDEO_RGB565 = 3,
  OSAL_VIDEO_YCBCR = 4
} osalcolorspaceenum_t;

// Opens the device and sets the mode 800 x 480 with four pages below one
// another; 0, or -1 (the error on standard error and in the trace). A
// device that does not then report 800 x 480 at 16 bits with 1920 rows is
// refused (-1): the pages and the pan offsets assume that mode.
int omapfb_open(omapfb_osal_surface_t* pS);
// Maps the four pages; 0 or -1.
int omapfb_start(omapfb_osal_surface_t* pS);
// Sets the colour key (-1 switches keying off); the results are ignored.
void omapfb_set_chromakey(omapfb_osal_surface_t* pS, int chroma_val);
// Hands out the next page in turn (0, 1, 2, 3, 0 ...).
void omapfb_getpbuff(omapfb_osal_surface_t* pS, osal_buf_t* pBuf);
// Pans to the page and waits for the vertical sync.
void omapfb_putpbuff(omapfb_osal_surface_t* pS, osal_buf_t* pBuf);
// Unmaps the pages; 0 or -1.
int omapfb_stop(omapfb_osal_surface_t* pS);
// Closes the device.
void omapfb_close(omapfb_osal_surface_t* pS);
// Stores the horizontal pan offset and pans the remembered surface.
void omapfb_pan(omapfb_osal_surface_t* pS, int xoffset, int yoffset);
// Fills the next page in turn with the 32-bit value and shows it.
void omapfb_fillrgb(omapfb_osal_surface_t* pS, U32 rgbValue);
// Sets w x h pixels of the format with four pages of h rows (activation
// forced): 0 when the device takes exactly that, and the page size then
// follows the new rows. -1 for an unknown format, a mode the device does
// not take (its "xres, yres, bits" printed), or, once mapped, pages that
// would not fit the mapping. Nothing in the system calls it.
int omapfb_setformat(omapfb_osal_surface_t* pS, int w, int h, osalcolorspaceenum_t pixfmt);
// Prints the surface's screen information, one "name = value" line each.
void omapfb_dump(omapfb_osal_surface_t* pS);
// Colour-key blit: in whole blocks of 16 pixels (at least one block), every
// destination pixel equal to key takes the source pixel at its place. The
// destination's start. Nothing in the system calls it.
U16* Neon_ChromaBlit16(U16* dst, const U16* src, int count, U16 key);
// The request, repeated while it fails with EINTR; another failure writes
// "errno %d %s" to the trace and the request's name with the error text to
// standard error. The request's result.
int xioctl_trace(omapfb_osal_surface_t* pS, unsigned long req, const char* reqstr, void* arg);
