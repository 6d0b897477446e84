#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// The web link of a shared list: the service's web base (its host a build
// setting, ApiConfig::webBaseUrl) + "/l/" + the percent-encoded token.
std::string sharedListLink(std::string_view shareToken);

// The modules of a QR code of `text` (error correction M), row by row;
// `size` modules a side, true for a dark module. Empty when the text does
// not fit a QR code.
struct QrMatrix {
  int size = 0;
  std::vector<bool> modules;

  bool dark(int row, int column) const {
    return modules[static_cast<size_t>(row) * static_cast<size_t>(size) +
                   static_cast<size_t>(column)];
  }
};
QrMatrix qrMatrix(const std::string& text);

}  // namespace ombrix
