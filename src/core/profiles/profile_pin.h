#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// The one PIN rule of every PIN field: after blanks are trimmed from both
// ends, exactly four ASCII digits "0" to "9" (digits of other scripts, signs
// and inner blanks fail).
bool isValidProfilePin(std::string_view text);

// `text` with white space trimmed from both ends.
std::string trimmedPin(std::string_view text);

}  // namespace ombrix
