// Surface layer of the display.
#include "platform/omapfbvideoout.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "kernel/l_clock.h"
#include "kernel/l_utils.h"
#include "kernel/h_hostpath.h"
#include "platform/hs_framebuffer.h"

namespace {
// Every function here assumes this geometry: four 800 x 480 pages one below another, 1920 rows in
// all.
constexpr U32 WIDTH = 800;
constexpr U32 HEIGHT = 480;
constexpr U32 PAGES = 4;

// Set by omapfb_open and used by omapfb_pan, which ignores its own surface argument; so only the
// surface opened last is panned.
omapfb_osal_surface_t* s_pPanSurface = nullptr;  // the surface omapfb_pan moves
// Kept outside varInfo so that panTo, which rewrites the offsets, reapplies the horizontal offset
// last given to omapfb_pan.
U32 s_u32PanOffset = 0;                          // horizontal pan offset

int deviceCall(omapfb_osal_surface_t* pS, unsigned long req, void* arg) {
  if (pS->bStandIn) {
    return HS_FRAMEBUFFER_nIoctl(pS->s.fd, req, arg);
  }
  return ioctl(pS->s.fd, req, arg);
}

// Page nPage is shown through its vertical offset (page 2 gives yoffset 960). Waiting for the
// vertical sync afterwards means the page is on screen when this returns.
void panTo(omapfb_osal_surface_t* pS, int nPage) {
  pS->varInfo.xoffset = s_u32PanOffset;
  pS->varInfo.yoffset = HEIGHT * static_cast<U32>(nPage);
  xioctl_trace(pS, FBIOPAN_DISPLAY, "FBIOPAN_DISPLAY", &pS->varInfo);
  L_CLOCK_vSleepMicros(200);
  U32 u32Arg = 0;
  xioctl_trace(pS, FBIO_WAITFORVSYNC, "FBIO_WAITFORVSYNC", &u32Arg);
}
}  // namespace

int xioctl_trace(omapfb_osal_surface_t* pS, unsigned long req, const char* reqstr, void* arg) {
  int nResult;
  // A request interrupted by a signal is repeated rather than reported as a failure.
  do {
    nResult = deviceCall(pS, req, arg);
  } while (nResult == -1 && errno == EINTR);
  if (nResult == -1) {
    // errno is saved first because log_me and fprintf may change it before strerror reads it.
    int nError = errno;
    log_me("errno %d %s\n", nError, reqstr);
    fprintf(stderr, "%s: %s\n", reqstr, strerror(nError));
  }
  return nResult;
}

int omapfb_open(omapfb_osal_surface_t* pS) {
  // Remembered before the open, so it stays set even when the open fails.
  s_pPanSurface = pS;
  pS->s.fd = open(H_HOSTPATH_sMap("/dev/fb0").c_str(), O_RDWR | O_CLOEXEC);
  if (pS->s.fd < 0) {
    perror("omapfb_open");
    return -1;
  }
  pS->bStandIn = HS_FRAMEBUFFER_bIsStandIn(pS->s.fd);
  if (xioctl_trace(pS, FBIOGET_FSCREENINFO, "FBIOGET_FSCREENINFO", &pS->fixInfo) == -1 ||
      xioctl_trace(pS, FBIOGET_VSCREENINFO, "FBIOGET_VSCREENINFO", &pS->varInfo) == -1) {
    return -1;
  }
  pS->displayIdx = 0;
  // A first page size from the mode found at open; it is recomputed once the wanted mode is in
  // place.
  pS->s.displaySize = static_cast<S32>(pS->varInfo.yres * pS->fixInfo.line_length);
  if (xioctl_trace(pS, FBIOGET_VSCREENINFO, "FBIOGET_VSCREENINFO", &pS->varInfo) == -1) {
    return -1;
  }
  // The request asks for one visible page, a virtual height of four pages and no offset. The
  // stored horizontal pan offset is reset to match.
  pS->varInfo.xres = WIDTH;
  pS->varInfo.yres = HEIGHT;
  pS->varInfo.xres_virtual = WIDTH;
  pS->varInfo.yres_virtual = HEIGHT * PAGES;
  pS->varInfo.xoffset = 0;
  pS->varInfo.yoffset = 0;
  s_u32PanOffset = 0;
  if (xioctl_trace(pS, FBIOPUT_VSCREENINFO, "FBIOPUT_VSCREENINFO", &pS->varInfo) == -1) {
    return -1;
  }
  // The page size must follow the mode now set, not the one found at
  // open: a device that came up in another mode would otherwise get pages
  // that overlap or run past the mapping.
  if (xioctl_trace(pS, FBIOGET_FSCREENINFO, "FBIOGET_FSCREENINFO", &pS->fixInfo) == -1 ||
      xioctl_trace(pS, FBIOGET_VSCREENINFO, "FBIOGET_VSCREENINFO", &pS->varInfo) == -1) {
    return -1;
  }
  // line_length may exceed 1600 bytes (800 pixels of 2 bytes), since each page is addressed by
  // rows of line_length and not by width.
  if (pS->varInfo.xres != WIDTH || pS->varInfo.yres != HEIGHT || pS->varInfo.bits_per_pixel != 16 ||
      pS->varInfo.yres_virtual != HEIGHT * PAGES || pS->fixInfo.line_length < WIDTH * 2) {
    log_me("frame buffer mode %ux%u at %u bits refused\n", pS->varInfo.xres, pS->varInfo.yres,
           pS->varInfo.bits_per_pixel);
    return -1;
  }
  // With line_length 1600 a page is 480 x 1600 = 768,000 bytes, and the four pages need 3,072,000
  // bytes of mapping.
  pS->s.displaySize = static_cast<S32>(pS->varInfo.yres * pS->fixInfo.line_length);
  return 0;
}

int omapfb_start(omapfb_osal_surface_t* pS) {
  size_t nBytes = static_cast<size_t>(pS->varInfo.yres_virtual) * pS->fixInfo.line_length;
  if (pS->bStandIn && HS_FRAMEBUFFER_nPrepare(pS->s.fd, nBytes) != 0) {
    perror("omapfb_start");
    return -1;
  }
  void* p = mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_SHARED, pS->s.fd, 0);
  if (p == MAP_FAILED) {
    perror("omapfb_start");
    return -1;
  }
  pS->pMapping = static_cast<U8*>(p);
  pS->nMappingBytes = nBytes;
  // The trigger is installed only once the mapping exists, since the screenshot reads the pages
  // through it.
  if (pS->bStandIn) {
    HS_FRAMEBUFFER_vInstallTrigger();  // a person's screenshot of the stand-in
  }
  // Page i starts displaySize x i bytes into the one mapping, so it must run after omapfb_open has
  // set displaySize.
  for (U32 i = 0; i < PAGES; ++i) {
    pS->s.virtDisplays[i] = pS->pMapping + static_cast<size_t>(pS->s.displaySize) * i;
  }
  return 0;
}

void omapfb_set_chromakey(omapfb_osal_surface_t* pS, int chroma_val) {
  omapfb_color_key key{};
  // The key is read first, so fields not set here keep the device's values. Both results are
  // ignored.
  deviceCall(pS, OMAPFB_GET_COLOR_KEY, &key);
  key.trans_key = static_cast<U32>(chroma_val);
  key.key_type = chroma_val == -1 ? 0 : 2;
  deviceCall(pS, OMAPFB_SET_COLOR_KEY, &key);
}

void omapfb_getpbuff(omapfb_osal_surface_t* pS, osal_buf_t* pBuf) {
  pBuf->buffer = pS->s.virtDisplays[pS->displayIdx];
  pBuf->displayIdx = pS->displayIdx;
  // Pages are handed out in a ring, so after page 3 comes page 0 again.
  pS->displayIdx = (pS->displayIdx + 1) % static_cast<int>(PAGES);
}

// The page shown is the one recorded in the buffer, not the surface's next hand-out.
void omapfb_putpbuff(omapfb_osal_surface_t* pS, osal_buf_t* pBuf) { panTo(pS, pBuf->displayIdx); }

int omapfb_stop(omapfb_osal_surface_t* pS) {
  if (pS->pMapping != nullptr && munmap(pS->pMapping, pS->nMappingBytes) != 0) {
    perror("omapfb_stop");
    return -1;
  }
  pS->pMapping = nullptr;
  return 0;
}

void omapfb_close(omapfb_osal_surface_t* pS) {
  if (pS->s.fd >= 0) {
    close(pS->s.fd);
    pS->s.fd = -1;
  }
}

void omapfb_pan(omapfb_osal_surface_t* /*pS*/, int xoffset, int /*yoffset*/) {
  // The offset is stored even with no surface open, so the next panTo applies it.
  s_u32PanOffset = static_cast<U32>(xoffset);
  if (s_pPanSurface != nullptr) {
    s_pPanSurface->varInfo.xoffset = s_u32PanOffset;
    xioctl_trace(s_pPanSurface, FBIOPAN_DISPLAY, "FBIOPAN_DISPLAY", &s_pPanSurface->varInfo);
  }
}

void omapfb_fillrgb(omapfb_osal_surface_t* pS, U32 rgbValue) {
  osal_buf_t buf{};
  omapfb_getpbuff(pS, &buf);
  auto* p = reinterpret_cast<U32*>(buf.buffer);
  // 768,000 bytes give 192,000 words; on a 16-bit page each word covers two pixels.
  for (size_t i = 0; i < static_cast<size_t>(pS->s.displaySize) / sizeof(U32); ++i) {
    p[i] = rgbValue;
  }
  omapfb_putpbuff(pS, &buf);
}

int omapfb_setformat(omapfb_osal_surface_t* pS, int w, int h, osalcolorspaceenum_t pixfmt) {
  fb_var_screeninfo& v = pS->varInfo;
  // Only the 32-bit formats set the channel offsets; the others keep whatever varInfo already
  // held.
  switch (pixfmt) {
    case OSAL_VIDEO_RGB24:
      v.bits_per_pixel = 24;
      v.nonstd = 7;
      break;
    case OSAL_VIDEO_ARGB32:
      v.bits_per_pixel = 32;
      v.nonstd = 13;
      v.red.offset = 16;
      v.green.offset = 8;
      v.blue.offset = 0;
      v.transp.offset = 24;
      break;
    case OSAL_VIDEO_RGBA32:
      v.bits_per_pixel = 32;
      v.nonstd = 13;
      v.red.offset = 8;
      v.green.offset = 16;
      v.blue.offset = 24;
      v.transp.offset = 0;
      break;
    case OSAL_VIDEO_RGB565:
      v.bits_per_pixel = 16;
      v.nonstd = 0;
      break;
    case OSAL_VIDEO_YCBCR:
      v.bits_per_pixel = 16;
      v.nonstd = 1;
      break;
    default:
      return -1;
  }
  const U32 u32Bits = v.bits_per_pixel;
  v.xres = static_cast<U32>(w);
  v.yres = static_cast<U32>(h);
  v.xoffset = 0;
  v.yoffset = 0;
  v.activate = FB_ACTIVATE_FORCE;
  v.yres_virtual = 4 * static_cast<U32>(h);
  // A refused mode leaves the request as it was asked, which would read
  // as taken: the refusal itself must count as a mode not given back.
  bool bTaken = xioctl_trace(pS, FBIOPUT_VSCREENINFO, "FBIOPUT_VSCREENINFO", &v) != -1;
  if (v.transp.offset == 0) {
    log_me("ASSERT failed %s:%d", "./Working/SOURCE/Platform/AM335X/omapfbvideoout", __LINE__);
  }
  // Every value the device gives back must equal the request; for example a 640 x 480 request must
  // come back with 1920 virtual rows and the same bits per pixel.
  if (!bTaken || v.xres != static_cast<U32>(w) || v.yres != static_cast<U32>(h) ||
      v.bits_per_pixel != u32Bits || v.yres_virtual != 4 * static_cast<U32>(h)) {
    printf("%d, %d, %d\n", static_cast<int>(v.xres), static_cast<int>(v.yres),
           static_cast<int>(v.bits_per_pixel));
    return -1;
  }
  // Read again because line_length follows the mode just set.
  xioctl_trace(pS, FBIOGET_FSCREENINFO, "FBIOGET_FSCREENINFO", &pS->fixInfo);
  size_t nPage = static_cast<size_t>(h) * pS->fixInfo.line_length;
  // The pages stay where the mapping put them: a larger page would let a
  // copy onto the shown page run past the mapping.
  if (pS->pMapping != nullptr && nPage * PAGES > pS->nMappingBytes) {
    return -1;
  }
  // Only the size changes; the addresses in virtDisplays stay as omapfb_start computed them.
  pS->s.displaySize = static_cast<S32>(nPage);
  return 0;
}

void omapfb_dump(omapfb_osal_surface_t* pS) {
  const fb_var_screeninfo& v = pS->varInfo;
  const struct {
    const char* zName;
    U32 u32Value;
  } fields[] = {
      {"xres", v.xres},
      {"yres", v.yres},
      {"xres_virtual", v.xres_virtual},
      {"yres_virtual", v.yres_virtual},
      {"xoffset", v.xoffset},
      {"yoffset", v.yoffset},
      {"bits_per_pixel", v.bits_per_pixel},
      {"nonstd", v.nonstd},
      {"activate", v.activate},
      {"height", v.height},
      {"width", v.width},
      {"red.length", v.red.length},
      {"blue.length", v.blue.length},
      {"green.length", v.green.length},
      {"transp.length", v.transp.length},
      {"red.offset", v.red.offset},
      {"blue.offset", v.blue.offset},
      {"green.offset", v.green.offset},
      {"transp.offset", v.transp.offset},
  };
  for (const auto& f : fields) {
    // Values are printed as int, so a field above 2^31 would show as negative.
    printf("%s = %d\n", f.zName, static_cast<int>(f.u32Value));
  }
}

// Works in rounds of 16 pixels and checks count only after each round. Count 20 therefore runs two
// rounds (32 pixels), and a count of 0 still runs one.
U16* Neon_ChromaBlit16(U16* dst, const U16* src, int count, U16 key) {
  constexpr int BLOCK = 16;
  U16* pStart = dst;
  do {
    for (int i = 0; i < BLOCK; ++i) {
      if (dst[i] == key) {
        dst[i] = src[i];
      }
    }
    dst += BLOCK;
    src += BLOCK;
    count -= BLOCK;
  } while (count > 0);
  return pStart;
}
