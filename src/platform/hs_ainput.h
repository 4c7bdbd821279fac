// Analogue-input stand-in: where the scratch root holds a regular file in
// the place of an analogue-input device, the driver's 2-byte reading comes
// from the file's text, read from its start on every reading (the device
// never reports the end of its data). The text is the raw reading in
// decimal, 0 to 65535 (what the converter would give), for example "2096"
// for a 12.6 V supply or "2360" for water at about 18 degrees C.
#pragma once

#include <cstddef>
#include <sys/types.h>

// Reads the file fd from its start into the 16-bit reading at pvData, in
// the processor's byte order. Returns 2; -1 with errno EIO when the file
// holds no such number (empty, not a number, out of range), or with errno
// EINVAL when fewer than 2 bytes are asked for.
ssize_t HS_AINPUT_nRead(int fd, void* pvData, size_t nBytes);
