#pragma once

#include <cstddef>
#include <string_view>

namespace ombrix {

// The deepest nesting of arrays and objects that JSON from outside (a panel's
// answer, a spooled list) may have: the streamed catalogue reader stops at the
// same depth. Copying, converting and printing a decoded value recurse once per
// level, so deeper input is refused before it is decoded.
inline constexpr size_t kMaxJsonNesting = 1024;

// True when `text` opens more than `limit` arrays or objects inside one
// another (brackets inside strings do not count). Reads the text once and
// does not validate it.
bool exceedsJsonNesting(std::string_view text, size_t limit = kMaxJsonNesting);

}  // namespace ombrix
