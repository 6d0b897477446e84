#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// Appends `text` as a JSON string literal (quotes included), for writers that
// build a known shape directly rather than through a document tree. Bytes that
// are not well-formed UTF-8 are replaced by U+FFFD, so the output always
// parses.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace ombrix
