#pragma once

// Scripted answers of the add-on stream cells (`imdbIdProvider`,
// `stremioStreamsProvider`, `stremioEpisodeStreamsProvider`), read only
// through their names and request keys, so the tests of their readers keep
// working whatever builds the real answers.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "providers/stremio_stream_cells.h"
#include "runtime/state/state.h"

namespace ombrix::test {

struct AddonStreamScript {
  // (TMDB id, type) → IMDb id; unlisted titles have none ("").
  std::map<std::pair<int64_t, std::string>, std::string> imdbIds;
  // (IMDb id, type) → streams; unlisted titles have none.
  std::map<std::pair<std::string, std::string>, std::vector<StremioStreamEntry>> streams;
  // Every stream request fails with this text when not empty.
  std::string streamFailure;
  // (IMDb id, type) of every stream request, in order.
  std::vector<std::pair<std::string, std::string>> asked;
};

// A stream entry of an add-on with the texts an add-on sends.
inline StremioStreamEntry addonStream(std::string addonEntryId, std::string addonName,
                                      std::string url, std::optional<std::string> name = {},
                                      std::optional<std::string> description = {}) {
  StremioStreamEntry entry;
  entry.addonEntryId = std::move(addonEntryId);
  entry.addonName = std::move(addonName);
  entry.stream.url = std::move(url);
  entry.stream.name = std::move(name);
  entry.stream.description = std::move(description);
  return entry;
}

// The overrides that make the add-on stream cells answer from `script`.
inline std::vector<state::ProviderOverride> addonStreamOverrides(
    const std::shared_ptr<AddonStreamScript>& script) {
  std::vector<state::ProviderOverride> out;
  out.push_back(
      imdbIdProvider.overrideWith(state::FutureProvider<std::string>::family<ImdbIdRequest>(
          [script](state::Ref&, ImdbIdRequest request) -> QCoro::Task<std::string> {
            auto it = script->imdbIds.find({request.tmdbId, request.type});
            co_return it == script->imdbIds.end() ? std::string() : it->second;
          })));
  out.push_back(stremioStreamsProvider.overrideWith(
      state::FutureProvider<std::vector<StremioStreamEntry>>::family<StremioStreamRequest>(
          [script](state::Ref&,
                   StremioStreamRequest request) -> QCoro::Task<std::vector<StremioStreamEntry>> {
            script->asked.emplace_back(request.id, request.type);
            if (!script->streamFailure.empty()) throw std::runtime_error(script->streamFailure);
            auto it = script->streams.find({request.id, request.type});
            co_return it == script->streams.end() ? std::vector<StremioStreamEntry>() : it->second;
          })));
  return out;
}

}  // namespace ombrix::test
