// The I2C bus and its scratch-root stand-in.
#include "platform/h_i2c.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <vector>

#include "kernel/h_hostpath.h"
#include "platform/hs_board.h"

int H_I2C_nOpen(const char* zDevice) { return open(H_HOSTPATH_sMap(zDevice).c_str(), O_RDWR | O_CLOEXEC); }

int H_I2C_nSelect(int fd, U16 u16Address) {
  if (HS_BOARD_bIsStandIn(fd)) return 0;
  return ioctl(fd, I2C_SLAVE, static_cast<unsigned long>(u16Address));
}

int H_I2C_nWriteMessage(int fd, U16 u16Address, const U8* pu8Data, U16 u16Count) {
  if (HS_BOARD_bIsStandIn(fd)) return 1;
  // The control takes the message's buffer as writable; it only reads it.
  std::vector<U8> data(pu8Data, pu8Data + u16Count);
  i2c_msg message{};
  message.addr = u16Address;
  message.flags = 0;
  message.len = u16Count;
  message.buf = data.data();
  i2c_rdwr_ioctl_data transfer{};
  transfer.msgs = &message;
  transfer.nmsgs = 1;
  return ioctl(fd, I2C_RDWR, &transfer);
}

ssize_t H_I2C_nRead(int fd, U8* pu8Data, size_t nCount) {
  // The stand-in's registers: a chip's read from register 0 after the
  // address write always starts at the file's first byte.
  if (HS_BOARD_bIsStandIn(fd)) return pread(fd, pu8Data, nCount, 0);
  return read(fd, pu8Data, nCount);
}

void H_I2C_vClose(int fd) {
  if (fd >= 0) close(fd);
}
