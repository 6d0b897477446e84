#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// The search form of a name or a typed query (UTF-8 in and out): lower case
// (locale-independent Unicode mapping), and, when the text holds any non-ASCII
// character, the common Latin accents and ligatures folded to plain letters
// (é→e, ß→ss, œ→oe, …). Spaces and punctuation are kept. Never fails.
std::string searchFold(std::string_view text);

// The FTS5 match expression for a typed query: trimmed, folded, split at every
// run of characters that are neither letters nor numbers; pieces shorter than
// two UTF-16 code units dropped; each remaining piece followed by "*", joined
// with single spaces. Empty when no piece remains. The result holds only
// lower-case letters, digits, "*" and spaces, so no user text reaches FTS5 as
// an operator.
std::string buildFts5Query(std::string_view text);

}  // namespace ombrix
