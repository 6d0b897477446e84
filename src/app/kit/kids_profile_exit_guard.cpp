/*
 * Decides whether a flow may leave the current profile, suspending only when a PIN has to be asked
 * for.
 */
#include "app/kit/kids_profile_exit_guard.h"

#include "providers/profile_cells.h"
#include "providers/profile_pin_prompt_cells.h"

namespace ombrix {

QCoro::Task<bool> guardKidsProfileExit(state::ProviderContainer& container) {
  std::optional<Profile> profile;
  {
    const auto current = container.read(currentProfileProvider);
    profile = current.valueOrNull();  // a failed reload keeps the earlier profile
  }
  if (!profile || !profile->isKids || !profile->hasPin) co_return true;
  // This shared pointer lives in the coroutine frame, so the prompt stays alive while the answer
  // is awaited.
  const std::shared_ptr<ProfilePinPrompt> prompt = container.read(profilePinPromptProvider);
  auto asking = prompt->ask(std::move(*profile));
  const std::optional<bool> answer = co_await asking;
  co_return answer == true;
}

}  // namespace ombrix
