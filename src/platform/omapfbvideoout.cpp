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

#include "kernel/l_utils.h"
#include "platform/h_hostpath.h"
#include "platform/hs_framebuffer.h"

namespace {
constexpr U32 WIDTH = 800;
constexpr U32 HEIGHT = 480;
constexpr U32 PAGES = 4;

omapfb_osal_surface_t* s_pPanSurface = nullptr;  // the surface omapfb_pan moves
U32 s_u32PanOffset = 0;                          // horizontal pan offset

int deviceCall(omapfb_osal_surface_t* pS, unsigned long req, void* arg)
{
    if (pS->bStandIn) {
        return HS_FRAMEBUFFER_nIoctl(pS->s.fd, req, arg);
    }
    return ioctl(pS->s.fd, req, arg);
}

void panTo(omapfb_osal_surface_t* pS, int nPage)
{
    pS->varInfo.xoffset = s_u32PanOffset;
    pS->varInfo.yoffset = HEIGHT * static_cast<U32>(nPage);
    xioctl_trace(pS, FBIOPAN_DISPLAY, "FBIOPAN_DISPLAY", &pS->varInfo);
    timespec pause{0, 200'000};
    nanosleep(&pause, nullptr);
    U32 u32Arg = 0;
    xioctl_trace(pS, FBIO_WAITFORVSYNC, "FBIO_WAITFORVSYNC", &u32Arg);
}
}  // namespace

int xioctl_trace(omapfb_osal_surface_t* pS, unsigned long req, const char* reqstr, void* arg)
{
    int nResult;
    do {
        nResult = deviceCall(pS, req, arg);
    } while (nResult == -1 && errno == EINTR);
    if (nResult == -1) {
        int nError = errno;
        log_me("errno %d %s\n", nError, reqstr);
        fprintf(stderr, "%s: %s\n", reqstr, strerror(nError));
    }
    return nResult;
}

int omapfb_open(omapfb_osal_surface_t* pS)
{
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
    pS->s.displaySize = static_cast<S32>(pS->varInfo.yres * pS->fixInfo.line_length);
    if (xioctl_trace(pS, FBIOGET_VSCREENINFO, "FBIOGET_VSCREENINFO", &pS->varInfo) == -1) {
        return -1;
    }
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
    if (pS->varInfo.xres != WIDTH || pS->varInfo.yres != HEIGHT || pS->varInfo.bits_per_pixel != 16 ||
        pS->varInfo.yres_virtual != HEIGHT * PAGES || pS->fixInfo.line_length < WIDTH * 2) {
        log_me("frame buffer mode %ux%u at %u bits refused\n", pS->varInfo.xres, pS->varInfo.yres,
               pS->varInfo.bits_per_pixel);
        return -1;
    }
    pS->s.displaySize = static_cast<S32>(pS->varInfo.yres * pS->fixInfo.line_length);
    return 0;
}

int omapfb_start(omapfb_osal_surface_t* pS)
{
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
    for (U32 i = 0; i < PAGES; ++i) {
        pS->s.virtDisplays[i] = pS->pMapping + static_cast<size_t>(pS->s.displaySize) * i;
    }
    return 0;
}

void omapfb_set_chromakey(omapfb_osal_surface_t* pS, int chroma_val)
{
    omapfb_color_key key{};
    deviceCall(pS, OMAPFB_GET_COLOR_KEY, &key);
    key.trans_key = static_cast<U32>(chroma_val);
    key.key_type = chroma_val == -1 ? 0 : 2;
    deviceCall(pS, OMAPFB_SET_COLOR_KEY, &key);
}

void omapfb_getpbuff(omapfb_osal_surface_t* pS, osal_buf_t* pBuf)
{
    pBuf->buffer = pS->s.virtDisplays[pS->displayIdx];
    pBuf->displayIdx = pS->displayIdx;
    pS->displayIdx = (pS->displayIdx + 1) % static_cast<int>(PAGES);
}

void omapfb_putpbuff(omapfb_osal_surface_t* pS, osal_buf_t* pBuf)
{
    panTo(pS, pBuf->displayIdx);
}

int omapfb_stop(omapfb_osal_surface_t* pS)
{
    if (pS->pMapping != nullptr && munmap(pS->pMapping, pS->nMappingBytes) != 0) {
        perror("omapfb_stop");
        return -1;
    }
    pS->pMapping = nullptr;
    return 0;
}

void omapfb_close(omapfb_osal_surface_t* pS)
{
    if (pS->s.fd >= 0) {
        close(pS->s.fd);
        pS->s.fd = -1;
    }
}

void omapfb_pan(omapfb_osal_surface_t* /*pS*/, int xoffset, int /*yoffset*/)
{
    s_u32PanOffset = static_cast<U32>(xoffset);
    if (s_pPanSurface != nullptr) {
        s_pPanSurface->varInfo.xoffset = s_u32PanOffset;
        xioctl_trace(s_pPanSurface, FBIOPAN_DISPLAY, "FBIOPAN_DISPLAY", &s_pPanSurface->varInfo);
    }
}

void omapfb_fillrgb(omapfb_osal_surface_t* pS, U32 rgbValue)
{
    osal_buf_t buf{};
    omapfb_getpbuff(pS, &buf);
    auto* p = reinterpret_cast<U32*>(buf.buffer);
    for (size_t i = 0; i < static_cast<size_t>(pS->s.displaySize) / sizeof(U32); ++i) {
        p[i] = rgbValue;
    }
    omapfb_putpbuff(pS, &buf);
}
