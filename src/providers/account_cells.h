#pragma once

#include <optional>
#include <string>

#include "core/api/email_preferences.h"
#include "providers/auth_cells.h"
#include "runtime/state/provider.h"

namespace ombrix {

// The signed-in user's e-mail: the user record's, else "email" of GET
// "/settings"; none on any failure.
extern const state::FutureProvider<std::optional<std::string>> accountEmailProvider;

// The account's e-mail preferences; none when signed out (nothing is sent)
// or when the backend answers 404; any other failure is an error value.
extern const state::FutureProvider<std::optional<EmailPreferences>> emailPreferencesProvider;

}  // namespace ombrix
