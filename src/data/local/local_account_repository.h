#pragma once

#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "data/local/tables/local_account_state.h"

namespace ombrix {

class AppDatabase;

// The one row (id 1) of `local_account_state`: which user the local data
// belongs to, when that user first and last signed in on this device, and
// when the database was last vacuumed.
// Thread affinity: the database's thread; the database and the clock must
// outlive the repository.
class LocalAccountRepository {
 public:
  explicit LocalAccountRepository(AppDatabase& db, Clock& clock = Clock::system());

  QCoro::Task<std::optional<LocalAccount>> getAccount();
  QCoro::Task<std::optional<std::string>> getStoredUserId();
  // In one transaction: for the stored user, updates the e-mail and the last
  // login; for another user (or none), replaces user, e-mail and both login
  // times, keeping the last vacuum time. The stored last login always moves
  // forward by at least one second, even against a clock that went back.
  QCoro::Task<void> setAccount(std::optional<std::string> email, std::string userId);
  QCoro::Task<std::optional<DateTime>> getLastVacuumAt();
  // Sets only the last vacuum time (creating the row when missing).
  QCoro::Task<void> markVacuumComplete();

 private:
  AppDatabase& db_;
  Clock& clock_;
};

}  // namespace ombrix
