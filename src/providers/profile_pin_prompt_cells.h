#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "models/profile.h"
#include "runtime/state/provider.h"

namespace ombrix {

// Asks for a profile's PIN through whatever view shows the PIN dialog: true
// when the profile was unlocked (or its PIN reset), false when the user
// refused, none when the dialog was dismissed. Without a view to ask (no
// presenter installed) the answer is false: a PIN cannot be skipped.
//
// Thread affinity: the UI thread.
class ProfilePinPrompt {
 public:
  using Presenter = std::function<QCoro::Task<std::optional<bool>>(Profile)>;

  void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
  bool hasPresenter() const { return static_cast<bool>(presenter_); }

  QCoro::Task<std::optional<bool>> ask(Profile profile) {
    if (!presenter_) co_return false;
    Presenter presenter = presenter_;  // the view may replace it meanwhile
    auto asking = presenter(std::move(profile));
    co_return co_await asking;
  }

 private:
  Presenter presenter_;
};

// The root container's prompt; the application content installs its
// presenter, tests their own.
extern const state::Provider<std::shared_ptr<ProfilePinPrompt>> profilePinPromptProvider;

}  // namespace ombrix
