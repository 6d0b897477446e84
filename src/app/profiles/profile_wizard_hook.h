#pragma once

// How the profile screens open the profile wizard and what they read of its
// answer. The wizard itself lives in its own dialog; the screens only see
// this hook.

#include <functional>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

namespace ombrix {

// What the wizard answers when it closes after a creation or a copy.
struct ProfileWizardAnswer {
  std::optional<std::string> createdProfileId;
  std::optional<std::string> duplicatedProfileId;
  // Whether the new profile is PIN-protected (none: not known).
  std::optional<bool> hasPin;
  // The account the wizard created the profile for.
  std::optional<std::string> accountOwnerId;
};

// Opens the wizard as a dialog (add or copy) and completes when it closes:
// none when it was closed without a creation.
using OpenProfileWizard = std::function<QCoro::Task<std::optional<ProfileWizardAnswer>>()>;

}  // namespace ombrix
