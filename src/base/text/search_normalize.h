#pragma once

#include <string>
#include <string_view>

#include "base/text/search_fold.h"  // searchFold

namespace ombrix {

// The FTS5 match expression for a typed query: trimmed, folded, split at every
// run of characters that are neither letters nor numbers; pieces shorter than
// two UTF-16 code units dropped; each remaining piece followed by "*", joined
// with single spaces. Empty when no piece remains. The result holds only
// lower-case letters, digits, "*" and spaces, so no user text reaches FTS5 as
// an operator.
std::string buildFts5Query(std::string_view text);

}  // namespace ombrix
