// A label's two barcodes as libzint encodes them: the modules, dark or light, row by row, for
// label_page.cpp to draw one by one on the page's own grid. The symbols' patterns are libzint's
// alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

struct ModuleGrid {
  int rows = 0;
  int columns = 0;
  std::vector<bool> dark;  // rows × columns, row by row
  bool Dark(int row, int column) const {
    return dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                static_cast<std::size_t>(column)];
  }
};

// Code 128 of `text` (one row of modules, quiet zones left out); nullopt with libzint's reason.
std::optional<ModuleGrid> Code128Modules(std::string_view text, std::string& error);
// A QR code of `text`'s bytes at error correction level M (15%: a label gets scuffed), quiet zone
// left out; nullopt with libzint's reason.
std::optional<ModuleGrid> QrModules(std::string_view text, std::string& error);

}  // namespace corvel
