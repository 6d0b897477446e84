#pragma once

#include <stdexcept>
#include <string>

namespace ombrix {

// Text that could not be read as the expected format (dates, JSON shapes, ids).
class FormatException : public std::runtime_error {
 public:
  explicit FormatException(const std::string& message) : std::runtime_error(message) {}
};

// An operation was called in a state that does not allow it ("No profile selected").
class StateError : public std::runtime_error {
 public:
  explicit StateError(const std::string& message) : std::runtime_error(message) {}
};

// A value of the wrong kind where a typed one was expected.
class TypeError : public std::runtime_error {
 public:
  explicit TypeError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ombrix
