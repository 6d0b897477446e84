#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"

namespace ombrix {

class AppDatabase;
class BackendClient;
class LocalChannelRepository;

// What the check of one title's TMDB match works with.
struct TmdbValidationServices {
  std::shared_ptr<LocalChannelRepository> channels;
  // Owns the catalogue write lock, held around the local correction only.
  std::shared_ptr<AppDatabase> database;
  std::shared_ptr<BackendClient> backend;
  // Completes with the current profile's id; fails without one.
  std::function<QCoro::Task<std::string>()> currentProfileId;
  // Moves the profile's watch history from the old TMDB id to the new one
  // ({"old_tmdb_id", "new_tmdb_id", "content_type"} entries).
  std::function<QCoro::Task<void>(nlohmann::json migrations, std::string profileId)> migrateHistory;
  Clock* clock = &Clock::system();
};

// A row is checked again once this long has passed since its last check.
inline constexpr std::chrono::seconds kTmdbValidationInterval{604800};
// The wait for the resolver's answer; a later answer is ignored.
inline constexpr std::chrono::milliseconds kTmdbValidationResolveLimit{3000};

// Checks the TMDB match of the film or series row `channelId` with the
// backend's resolver, at most once per kTmdbValidationInterval: a confirmed
// id refreshes the row's TMDB data and check time, another id corrects the
// row and moves the profile's watch history to it. True when the resolver
// gave a usable id and the row was updated; false when no check was needed
// or possible, or it failed (one "[tmdb-validate]" debug line). Never throws;
// callers start it without waiting.
QCoro::Task<bool> ensureTmdbValidated(TmdbValidationServices services, std::string channelId);

}  // namespace ombrix
