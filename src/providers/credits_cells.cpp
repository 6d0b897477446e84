/*
 * Loads a title's directors and cast, from the personal TMDB detail if possible and from the
 * backend otherwise. An entry by catalogue id only finds the row's TMDB id and type, then waits
 * for the detail entry of that key, so rows of the same title share one result. Both sources are
 * parsed by creditsOf, leniently for the personal record and strictly for the backend's answer.
 */
#include "providers/credits_cells.h"

#include <memory>
#include <optional>
#include <set>

#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/personal_tmdb_cells.h"
#include "providers/profile_cells.h"

namespace ombrix {

// Since loadDetailCredits turns its failures into an empty list, what is kept for the session is a
// value, not an error.
const state::Family<state::FutureProvider<std::vector<CastMember>>, DetailKey>
    detailCreditsProvider = state::FutureProvider<std::vector<CastMember>>::family<DetailKey>(
        [](state::Ref& ref, DetailKey key) { return loadDetailCredits(ref, std::move(key)); },
        state::ProviderOptions{}.cachedFor(state::cacheForSession).named("detailCreditsProvider"));

const state::Family<state::FutureProvider<std::vector<CastMember>>, std::string> creditsProvider =
    state::FutureProvider<std::vector<CastMember>>::family<std::string>(
        [](state::Ref& ref, std::string id) { return loadCredits(ref, std::move(id)); },
        state::ProviderOptions{}.cachedFor(state::cacheForSession).named("creditsProvider"));

using nlohmann::json;

// Only a director's repeat in the cast is dropped: directors [7] with cast [7, 9, 9] give 7, 9, 9.
std::vector<CastMember> creditsOf(const json& record, bool skipOthers, bool castRequired) {
  if (!record.is_object()) throw TypeError("credits are not an object");
  std::vector<CastMember> out;
  std::set<int64_t> directorIds;
  // A missing field and a null one count the same: nullptr when optional, an error when required.
  // A field of another type throws even when optional. The pointer returned points into `record`.
  auto listOf = [&](const char* key, bool required) -> const json* {
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) {
      if (required) throw TypeError(std::string("credits field ") + key + " is missing");
      return nullptr;
    }
    if (!it->is_array()) throw TypeError(std::string("credits field ") + key + " is not a list");
    return &*it;
  };
  if (const json* directors = listOf("directors", false)) {
    for (const json& entry : *directors) {
      if (skipOthers && !entry.is_object()) continue;
      out.push_back(CastMember::director(entry));
      // The id is taken from the parsed member, so it compares like with like against the cast's
      // parsed ids below.
      directorIds.insert(out.back().id);
    }
  }
  if (const json* cast = listOf("cast", castRequired)) {
    for (const json& entry : *cast) {
      if (skipOthers && !entry.is_object()) continue;
      CastMember member = CastMember::fromJson(entry);
      if (!directorIds.contains(member.id)) out.push_back(std::move(member));
    }
  }
  return out;
}

QCoro::Task<std::vector<CastMember>> loadDetailCredits(state::Ref& ref, DetailKey key) {
  try {
    ref.read(personalTmdbDetailProvider(key));
    auto reading = ref.watch(personalTmdbDetailProvider(key).future());
    const std::optional<json> personal = co_await std::move(reading);
    // Any object ends the search here, even one without either list, which gives empty credits
    // without asking the backend. A "cast" that is not a list throws instead, and so falls through
    // to the backend.
    if (personal && personal->is_object()) co_return creditsOf(*personal, true, false);
  } catch (...) {
    // The backend answers instead.
  }
  // A separate block after the first one, because C++ does not allow co_await inside a catch
  // handler. It also covers the profile read and the parsing, so a malformed answer ends as an
  // empty list too.
  try {
    Profile profile;
    {
      auto reading = ref.watch(currentProfileProvider.future());
      profile = co_await std::move(reading);
    }
    std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
    auto sending = client->get("/profiles/" + profile.id + "/tmdb/" + key.type + "/" +
                               std::to_string(key.tmdbId) + "/credits");
    const http::HttpResponse response = co_await std::move(sending);
    co_return creditsOf(response.json(), false, true);
  } catch (...) {
    co_return std::vector<CastMember>{};
  }
}

QCoro::Task<std::vector<CastMember>> loadCredits(state::Ref& ref, std::string channelId) {
  std::shared_ptr<LocalChannelRepository> repo = ref.watch(localChannelRepositoryProvider);
  std::optional<LocalChannel> row;
  {
    auto finding = repo->findById(channelId);
    row = co_await std::move(finding);
  }
  if (!row || !row->tmdbId) co_return std::vector<CastMember>{};
  // The type comes from the row, as the id alone does not identify a TMDB title.
  const DetailKey key{*row->tmdbId, row->type};
  ref.read(detailCreditsProvider(key));
  auto reading = ref.watch(detailCreditsProvider(key).future());
  co_return co_await std::move(reading);
}

}  // namespace ombrix
