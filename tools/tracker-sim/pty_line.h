// The emulator's end of a pseudo-terminal, in raw mode before any byte moves.
//
// We keep a descriptor of the other side (the slave) open ourselves: otherwise, each time the
// tool closes the port, the master reports POLLHUP/EIO until the port is reopened and a poll
// loop spins. With our own descriptor held the master stays quiet and poll() sleeps.
#pragma once

#include <string>

namespace corvel::sim {

class PtyLine {
 public:
  PtyLine() = default;
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;
  ~PtyLine() { Close(); }

  // Opens a new line; on failure `error` says why and the line stays closed.
  bool Open(std::string& error);
  void Close();
  bool IsOpen() const { return master >= 0; }

  int MasterFd() const { return master; }
  const std::string& SlavePath() const { return slavePath; }

 private:
  int master = -1;
  int heldSlave = -1;
  std::string slavePath;
};

}  // namespace corvel::sim
