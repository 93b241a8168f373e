/*
 * Builds the tab-separated line for one serial port: text fields are stripped of characters that
 * would split the columns, and both USB ids share the last column.
 */
#include "provision/port_list_text.h"

#include <cstdio>

namespace corvel {
namespace {

// Tabs and line breaks inside a field would break the columns.
std::string Field(const std::string& text) {
  if (text.empty()) return "-";
  std::string out;
  for (char c : text) out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  return out;
}

// Pads to four lower-case digits, so 0x403 becomes "0403".
std::string HexId(const std::optional<std::uint16_t>& id) {
  if (!id) return "-";
  char text[8];
  std::snprintf(text, sizeof text, "%04x", unsigned{*id});
  return text;
}

}  // namespace

std::string PortListLine(const SystemPort& port) {
  // One id alone still makes a pair, such as "0403:-"; the single "-" needs both to be missing.
  const std::string ids = port.vendorId || port.productId
                              ? HexId(port.vendorId) + ":" + HexId(port.productId)
                              : std::string("-");
  return Field(port.location) + '\t' + Field(port.description) + '\t' + Field(port.manufacturer) +
         '\t' + Field(port.serialNumber) + '\t' + ids;
}

}  // namespace corvel
