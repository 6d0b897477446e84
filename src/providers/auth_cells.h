#pragma once

#include <memory>
#include <string>

#include <QCoro/QCoroTask>

#include "core/api/auth_state.h"
#include "core/api/backend_client.h"
#include "providers/api_cells.h"
#include "runtime/state/notifier.h"

namespace ombrix {

// Owns the signed-in state: sign-in, sign-up, sign-out (also on every device
// and by deleting the account), password reset and the renewal ahead of
// expiry. Sign-in and sign-out are where account-bound data is dropped
// (preferences, caches, the offline queue, account cells; see AuthSessionHooks).
//
// Thread affinity: the UI thread. Sign-in and sign-up report HTTP failures
// through the state; other failures reach the caller.
class AuthNotifier : public state::Notifier<AuthState> {
 public:
  AuthNotifier();
  ~AuthNotifier() override;
  AuthState build(state::Ref& ref) override;

  QCoro::Task<void> login(std::string email, std::string password);
  QCoro::Task<void> register_(std::string email, std::string password, std::string locale);
  QCoro::Task<void> setAuthenticated();
  QCoro::Task<void> logout();
  QCoro::Task<void> logoutAllDevices();
  QCoro::Task<void> deleteAccount(std::string password);
  // Throws PasswordResetRequestException for an HTTP failure.
  QCoro::Task<void> requestPasswordReset(std::string email, std::string locale);
  void clearError();
  // True when the access token is fresh (more than 300 s left) or renewed.
  QCoro::Task<bool> proactivelyRefreshIfNeeded();

 private:
  QCoro::Task<void> _checkAuth();
  QCoro::Task<void> prepareSession();
  QCoro::Task<User> signIn(std::string path, nlohmann::json body);
  BackendClient& backend();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const state::NotifierProvider<AuthNotifier> authProvider;

}  // namespace ombrix
