// Frame-buffer stand-in: where the scratch root holds a regular file in the
// place of the frame-buffer device, the surface layer maps that file as the
// four pages and asks this module what the device would answer. It reports
// an 800 x 480 mode at 16 bits, takes mode sets and pans, keeps the colour
// key, and waits about one frame for the vertical sync. The page shown
// (the last pan) can be written as a PNG.
#pragma once

#include <cstddef>

// TRUE when fd is a regular file (a stand-in), FALSE for a device node.
bool HS_FRAMEBUFFER_bIsStandIn(int fd);
// Makes the file large enough for the mapping of nBytes; 0 or -1.
int HS_FRAMEBUFFER_nPrepare(int fd, size_t nBytes);
// What the device answers to the request: the result of an ioctl (0, or
// -1 with errno set, ENOTTY for a request the device does not know).
int HS_FRAMEBUFFER_nIoctl(int fd, unsigned long ulRequest, void* pArg);
// Writes the page shown to zHostPath (a path of the host, not mapped) as
// a PNG; false with no stand-in in use or when the file cannot be written.
bool HS_FRAMEBUFFER_bSnapshot(const char* zHostPath);
// Lets a person ask for a screenshot: from now on SIGHUP (which the system
// does not otherwise use) makes a thread of this module, outside the signal
// handler, write the page shown to /tmp/screen.png of the scratch root
// (as "/tmp/screen.png.part", renamed when whole). The surface layer calls
// it when it maps the stand-in; once per process, later calls do nothing.
void HS_FRAMEBUFFER_vInstallTrigger();
// The vertical offset of the page shown (rows), -1 before any pan.
int HS_FRAMEBUFFER_nShownOffset();
// The number of pans so far.
int HS_FRAMEBUFFER_nPanCount();
