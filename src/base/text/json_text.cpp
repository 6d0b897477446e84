#include "base/text/json_text.h"

#include <optional>

#include "base/text/utf8_lenient.h"

namespace ombrix {

namespace {

void appendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  size_t plainFrom = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(plainFrom, i - plainFrom));
    plainFrom = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out.push_back(kHex[(c >> 4) & 0x0F]);
        out.push_back(kHex[c & 0x0F]);
    }
  }
  out.append(text.substr(plainFrom));
  out.push_back('"');
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  if (const std::optional<std::string> repaired = repairUtf8(text)) {
    appendEscaped(out, *repaired);
    return;
  }
  appendEscaped(out, text);
}

}  // namespace ombrix
