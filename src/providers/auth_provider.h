#pragma once

// Stand-in until the backend client lands: the sign-in state cell, signed out.
// Replaced by the backend client's own header.

#include "core/api/auth_state.h"
#include "core/state/notifier.h"

namespace ombrix {

class AuthNotifier : public state::Notifier<AuthState> {
 public:
  AuthState build(state::Ref&) override { return AuthState{}; }
};

inline const auto authProvider = state::NotifierProvider<AuthNotifier>();

}  // namespace ombrix
