#pragma once

#include <stdexcept>
#include <string>

namespace ombrix {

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
