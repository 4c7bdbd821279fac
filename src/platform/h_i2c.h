// The I2C bus as the factory test's authentication-chip check uses it: the
// bus device opened, a chip selected by its address, a combined transfer and
// a plain read. A regular file in the device's place of a scratch root
// stands in for the bus with a chip on it: selecting and the combined
// transfer succeed, and every read gives the file's first bytes (the chip's
// registers from 0 on). A device node, or nothing, keeps the bus's own
// behaviour.
#pragma once

#include <sys/types.h>

#include "kernel/l_types.h"

// Opens the unit's bus device zDevice ("/dev/i2c-1") for reading and
// writing, through the host mapping: a descriptor, or -1 with errno set.
int H_I2C_nOpen(const char* zDevice);

// Makes the chip at the 7-bit address the target of the plain reads and
// writes (the slave-address control): 0, or -1 with errno set.
int H_I2C_nSelect(int fd, U16 u16Address);

// Writes the bytes to the chip at the address as one message of a combined
// transfer (the read-write control): the number of messages done (1), or -1
// with errno set.
int H_I2C_nWriteMessage(int fd, U16 u16Address, const U8* pu8Data, U16 u16Count);

// Reads up to nCount bytes from the selected chip: the bytes read, or -1
// with errno set.
ssize_t H_I2C_nRead(int fd, U8* pu8Data, size_t nCount);

// Closes the bus.
void H_I2C_vClose(int fd);
