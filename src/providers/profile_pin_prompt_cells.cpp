/*
 * Creates the PIN prompt shared within a container; it starts without a presenter.
 */
#include "providers/profile_pin_prompt_cells.h"

namespace ombrix {

const state::Provider<std::shared_ptr<ProfilePinPrompt>> profilePinPromptProvider(
    [](state::Ref&) { return std::make_shared<ProfilePinPrompt>(); },
    state::ProviderOptions{}.named("profilePinPromptProvider"));

}  // namespace ombrix
