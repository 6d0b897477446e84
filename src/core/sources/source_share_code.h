#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// A pairing code as the owner types it: every white-space character
// removed, upper case, and "OMB-" in front unless it is there already
// (" omb-ab2c ", "ab2c" and "ab 2c" all read "OMB-AB2C").
std::string normalizePairingCode(std::string_view text);

// "OMB-" and four characters of the upper-case letters without I and O and
// the digits 2 to 9 ("^OMB-[A-HJ-NP-Z2-9]{4}$").
bool isPairingCode(std::string_view code);

}  // namespace ombrix
