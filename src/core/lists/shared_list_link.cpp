/*
 * Builds the web link of a shared list and turns a text into a grid of QR modules with
 * libqrencode.
 */
#include "core/lists/shared_list_link.h"

#include <qrencode.h>

#include "core/api/api_config.h"

namespace ombrix {

namespace {

std::string percentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // As a signed value a byte above 0x7F would be negative and the shift below would index
    // outside kHex. A space, 0x20, comes out as %20.
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

}  // namespace

std::string sharedListLink(std::string_view shareToken) {
  return ApiConfig::webBaseUrl() + "/l/" + percentEncoded(shareToken);
}

QrMatrix qrMatrix(const std::string& text) {
  QrMatrix matrix;
  // Version 0 lets the library choose the smallest symbol that holds the text.
  QRcode* code = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
  if (!code) return matrix;
  matrix.size = code->width;
  const auto count = static_cast<size_t>(code->width) * static_cast<size_t>(code->width);
  matrix.modules.resize(count);
  // Only the lowest bit of a module byte means dark; the others carry the module's role.
  for (size_t i = 0; i < count; ++i) matrix.modules[i] = (code->data[i] & 1) != 0;
  QRcode_free(code);
  return matrix;
}

}  // namespace ombrix
