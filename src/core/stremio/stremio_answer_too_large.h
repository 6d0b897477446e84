#pragma once

#include <stdexcept>
#include <string>

namespace ombrix {

// An add-on's answer larger than the client reads (StremioAddonLimits), by its
// declared length, its bytes or its number of items. Nothing of it is kept.
// `what()` names the resource, never the address (it may carry credentials).
class StremioAnswerTooLarge : public std::runtime_error {
 public:
  explicit StremioAnswerTooLarge(const std::string& resource)
      : std::runtime_error("The add-on's " + resource + " answer is too large") {}
};

}  // namespace ombrix
