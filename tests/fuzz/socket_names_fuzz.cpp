// The socket names' file takes any text. What it accepts holds only good labels and non-empty
// places, each once, and reads back the same once written; what it refuses it says in one line
// that names the file and a terminal cannot act on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "station/socket_names.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const corvel::SocketNamesResult read = corvel::ParseSocketNames("fuzz.ini", text);
  if (!read.Ok()) {
    Require(read.error.rfind("fuzz.ini:", 0) == 0);
    for (const char c : read.error) Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    return 0;
  }
  for (const corvel::SocketName& name : read.names.Entries()) {
    Require(!corvel::LabelProblem(name.label));
    Require(!name.place.empty());
    Require(read.names.LabelOf(name.place) == name.label);
    Require(read.names.PlaceOf(name.label) == name.place);
  }
  // Written out (as learning writes a new file) and read again: the same names.
  const std::string written = corvel::WithSocketsAdded("", read.names.Entries());
  const corvel::SocketNamesResult again = corvel::ParseSocketNames("fuzz.ini", written);
  Require(again.Ok());
  Require(again.names.Entries().size() == read.names.Entries().size());
  for (std::size_t i = 0; i < again.names.Entries().size(); ++i) {
    Require(again.names.Entries()[i].label == read.names.Entries()[i].label);
    Require(again.names.Entries()[i].place == read.names.Entries()[i].place);
  }
  return 0;
}
