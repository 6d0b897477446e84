#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/tmdb/personal_tmdb_client.h"
#include "models/detail_key.h"
#include "providers/personal_tmdb_credential_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

// One season of a TMDB series.
struct TmdbSeasonKey {
  int64_t tmdbId = 0;
  int64_t season = 0;
  friend bool operator==(const TmdbSeasonKey&, const TmdbSeasonKey&) = default;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::TmdbSeasonKey> {
  size_t operator()(const ombrix::TmdbSeasonKey& key) const noexcept {
    return std::hash<int64_t>()(key.tmdbId) * 31 + std::hash<int64_t>()(key.season);
  }
};

namespace ombrix {

using PersonalTmdbClientRef = std::shared_ptr<PersonalTmdbClient>;

// A client over the stored credential, or null without one; closed when the
// credential changes or the cell goes.
extern const state::FutureProvider<PersonalTmdbClientRef> personalTmdbClientProvider;

// The language TMDB texts are asked in: the system locale's tag ("fr-FR"),
// "en-US" when the system names none.
extern const state::Provider<std::string> personalTmdbLanguageProvider;
// The tag of a system locale name ("fr_FR", "C", "und").
std::string personalTmdbLanguageTag(const std::string& localeName);

// A title's detail record from TMDB, or none without a personal client.
extern const state::Family<state::FutureProvider<std::optional<nlohmann::json>>, DetailKey>
    personalTmdbDetailProvider;
// A series season from TMDB, or none without a personal client.
extern const state::Family<state::FutureProvider<std::optional<nlohmann::json>>, TmdbSeasonKey>
    personalTmdbSeasonProvider;

}  // namespace ombrix
