#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// The folded search form of a text: lower-cased and, when it holds anything
// outside ASCII, the common Latin accented letters reduced to their base
// letter (à→a, ç→c, é→e, ñ→n, ÿ→y …), œ→oe, æ→ae and ß→ss. Pure, thread-safe.
std::string searchFold(std::string_view text);
// The same as a view: `text` itself when folding leaves it as it is, else
// the folded text, written into `scratch`.
std::string_view searchFold(std::string_view text, std::string& scratch);
// The same through QString's case mapping alone (any input; slower).
std::string searchFoldByCaseMapping(std::string_view text);

}  // namespace ombrix
