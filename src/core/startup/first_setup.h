#pragma once

#include <optional>
#include <string>

namespace ombrix {

// Where a newly registered account stands in its first setup. Each
// operation replaces the whole record.
struct FirstSetup {
  std::string ownerId;
  std::optional<std::string> profileId;
  bool importPending = false;
  bool addLater = false;
  bool customizing = false;
  bool importAfterCustomization = false;
  bool operator==(const FirstSetup&) const = default;
};

}  // namespace ombrix
