#pragma once

#include <exception>
#include <string>

namespace ombrix {

// The text of a captured failure: its what() for a standard exception,
// "unknown error" for anything else.
std::string describeException(const std::exception_ptr& error);

}  // namespace ombrix
