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

// An argument a caller must not pass: `name` is the argument, the message
// says what is wrong with it ("Unknown episode").
class ArgumentError : public std::invalid_argument {
 public:
  ArgumentError(std::string name, const std::string& message)
      : std::invalid_argument(message), name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace ombrix
