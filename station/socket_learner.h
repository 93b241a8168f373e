// Learning the names of a hub's sockets with no root and no udev rule: the operator plugs an
// adapter into each socket in turn and the learner records where it appeared, under the next
// number (1, 2, ...) or under a label typed before the plug. What a file named already is kept
// and added to; a socket named already is said so, not recorded twice. No toolkit, no I/O: the
// faces (a terminal, the station window's dialog) feed it lines typed and places plugged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "station/socket_names.h"

namespace corvel {

class SocketLearner {
 public:
  explicit SocketLearner(SocketNames known = {});

  // The label the next socket plugged gets: the one typed, else the lowest number that is not a
  // label yet.
  std::string NextLabel() const;
  // What the operator is asked before each plug.
  std::string Prompt() const;
  // A label typed for the next socket; the refusal, or nothing when it is taken for it.
  std::optional<std::string> Type(std::string_view label);

  struct Heard {
    bool learned = false;
    std::string line;  // what to tell the operator
  };
  // An adapter appeared at `place`.
  Heard Plugged(const std::string& place);

  // What this run learned, in order.
  const std::vector<SocketName>& Learned() const { return learned; }
  // Everything named: what was known and what was learned.
  const SocketNames& Names() const { return names; }

 private:
  SocketNames names;
  std::vector<SocketName> learned;
  std::optional<std::string> typed;
};

}  // namespace corvel
