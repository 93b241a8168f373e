#include "label/label_symbols.h"

#include <zint.h>

#include <memory>

namespace corvel {
namespace {

constexpr int QR_LEVEL_M = 2;

using Symbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

std::optional<ModuleGrid> Encoded(int symbology, int option1, std::string_view text,
                                  std::string& error) {
  Symbol symbol(ZBarcode_Create(), &ZBarcode_Delete);
  if (!symbol) {
    error = "libzint could not make a symbol";
    return std::nullopt;
  }
  symbol->symbology = symbology;
  symbol->input_mode = DATA_MODE;
  if (option1 > 0) symbol->option_1 = option1;
  // A warning too (an option overridden, a symbol outside its standard) is taken as a failure:
  // a label that might not scan is not printed.
  const int result =
      ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  if (result != 0) {
    error = "libzint: " + std::string(symbol->errtxt);
    return std::nullopt;
  }
  ModuleGrid grid;
  grid.rows = symbol->rows;
  grid.columns = symbol->width;
  grid.dark.reserve(static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(grid.columns));
  // libzint keeps each row's modules as bits, eight to a byte, the first module in the lowest bit.
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      grid.dark.push_back(((symbol->encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0);
    }
  }
  return grid;
}

}  // namespace

std::optional<ModuleGrid> Code128Modules(std::string_view text, std::string& error) {
  return Encoded(BARCODE_CODE128, 0, text, error);
}

std::optional<ModuleGrid> QrModules(std::string_view text, std::string& error) {
  return Encoded(BARCODE_QRCODE, QR_LEVEL_M, text, error);
}

}  // namespace corvel
