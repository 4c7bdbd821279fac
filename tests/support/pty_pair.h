// Pseudo-terminal pairs for the serial channels: the unit opens the
// terminal end through the channel's device path in the scratch root, and
// the test talks through the other end, both ways at once.
#pragma once

#include <string>

class SUPPORT_PtyPair {
 public:
  // Opens a pair whose terminal end reads an idle line as "no data yet"
  // (one byte at least per read, no time limit) rather than as end of
  // file, and, with a link path, links it there (for example the scratch
  // root's /dev/ttyO4).
  explicit SUPPORT_PtyPair(const std::string& sLink = "");
  ~SUPPORT_PtyPair();
  SUPPORT_PtyPair(const SUPPORT_PtyPair&) = delete;
  SUPPORT_PtyPair& operator=(const SUPPORT_PtyPair&) = delete;

  // The test's end.
  int fd() const { return m_fdMaster; }
  // Writes all bytes to the unit's side; false on an error.
  bool send(const std::string& s) const;
  // Reads what arrives within nMillis, up to nBytes bytes in all.
  std::string receive(size_t nBytes, int nMillis) const;
  // The line speed the unit set on its end, in bits a second (0 for a speed
  // without a number here).
  unsigned baud() const;

 private:
  int m_fdMaster = -1;  // the test's end
  int m_fdHold = -1;    // the terminal end kept open, so the line never hangs up
  std::string m_sLink;  // the link made, removed at the end
};
