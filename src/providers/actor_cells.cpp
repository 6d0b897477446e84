/*
 * Loads a person from the backend and decides which titles of the filmography to show. The
 * profile, sources and add-ons are awaited first because they shape the request. The answer is
 * then matched against the local catalogue or, with no source but a streaming add-on, turned into
 * unowned items; if neither gives an item, the server's own list is used. Hidden channels and the
 * kids filter come last, so they apply to whichever list was chosen.
 */
#include "providers/actor_cells.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "core/details/filmography.h"
#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "models/catalogue_content_type.h"
#include "models/rules/kids_filter.h"
#include "providers/api_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/popular_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"

namespace ombrix {

const state::Family<state::FutureProvider<ActorProfile>, ActorProfileParams> actorProfileProvider =
    state::FutureProvider<ActorProfile>::family<ActorProfileParams>(
        [](state::Ref& ref, ActorProfileParams params) {
          return loadActorProfile(ref, std::move(params));
        },
        state::ProviderOptions{}.named("actorProfileProvider"));

using nlohmann::json;

namespace {

// "[16,35]" of an item's genres; none without genres.
std::optional<std::string> filmographyGenresText(const Channel& item) {
  // An empty list gives none rather than "[]".
  if (!item.tmdbGenres || item.tmdbGenres->empty()) return std::nullopt;
  std::string text = "[";
  for (size_t i = 0; i < item.tmdbGenres->size(); ++i) {
    if (i > 0) text += ",";
    text += std::to_string((*item.tmdbGenres)[i]);
  }
  return text + "]";
}

}  // namespace

QCoro::Task<ActorProfile> loadActorProfile(state::Ref& ref, ActorProfileParams params) {
  // Only the profile id and the kids age are watched. The whole profile is read further down
  // without watching, so a change to its other fields does not load the person again.
  ref.watch(currentProfileProvider.select(currentProfileIdKey));
  ref.watch(currentProfileProvider.select(currentKidsAgeKey));
  Profile profile;
  {
    auto reading = ref.read(currentProfileProvider.future());
    profile = co_await std::move(reading);
  }
  // The sources are resolved through the container and not through this ref, so this watch is what
  // reruns the load when they change.
  ref.watch(sourceSignatureProvider);
  std::vector<std::string> sourceIds;
  {
    auto resolving = resolveActiveSourcesImmediately(ref.container());
    const std::vector<Source> active = co_await std::move(resolving);
    for (const Source& source : active) sourceIds.push_back(source.id);
  }
  std::vector<StremioAddonEntry> addons;
  {
    auto reading = ref.watch(stremioAddonsProvider.future());
    addons = co_await std::move(reading);
  }
  const bool streamsFilms = addonStreamsType(addons, "movie");
  const bool streamsSeries = addonStreamsType(addons, "series");
  // With any active source the filmography is limited to owned titles, whatever the add-ons can
  // stream.
  const bool wantUnowned = sourceIds.empty() && (streamsFilms || streamsSeries);

  http::QueryParams query{{"lang", params.language}};
  if (wantUnowned) query.emplace_back("include_unowned", "1");
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  http::HttpResponse response;
  {
    auto sending = client->send(http::HttpRequest::get(
        "/profiles/" + profile.id + "/actors/" + std::to_string(params.personId),
        std::move(query)));
    response = co_await std::move(sending);
  }
  const json answer = response.json();
  if (!answer.is_object()) throw FormatException("person answer is not an object");
  auto person = answer.find("person");
  if (person == answer.end() || !person->is_object()) {
    throw FormatException("person answer has no person");
  }
  ActorProfile result = ActorProfile::fromPersonJson(*person);

  const std::vector<FilmographyEntry> entries = filmographyEntries(answer);
  // The type test must come first: an absent flag reads as null here, and the lookup by key on the
  // constant answer is valid only when the key exists.
  const bool answeredUnowned =
      answer.value("include_unowned", json()).is_boolean() && answer["include_unowned"].get<bool>();
  std::vector<Channel> items;
  if (answeredUnowned && wantUnowned) {
    items = unownedFilmography(entries);
    // With add-ons that stream films only, everything but "movie" items is removed.
    std::erase_if(items, [&](const Channel& item) {
      return !(item.type == "movie" ? streamsFilms : streamsSeries);
    });
  } else if (!sourceIds.empty() && !entries.empty()) {
    std::shared_ptr<LocalCatalogueBrowseRepository> browse =
        ref.read(localCatalogueBrowseRepositoryProvider);
    // Keyed by type and TMDB id together, since a film and a series can have the same number.
    // emplace keeps the first row found for a key and ignores later ones.
    std::map<std::string, BrowseChannelRow> owned;
    for (auto& [type, ids] : filmographyIdsByType(entries)) {
      auto reading = browse->browseByTmdbIds(sourceIds, ids, type);
      const std::vector<BrowseChannelRow> rows = co_await std::move(reading);
      for (const BrowseChannelRow& row : rows) {
        if (row.tmdbId) owned.emplace(filmographyKey(type, *row.tmdbId), row);
      }
    }
    items = ownedFilmography(entries, owned);
  }
  // Also reached when the steps above matched or kept nothing, not only when they were skipped. An
  // absent or null list leaves the filmography empty.
  if (items.empty()) {
    auto list = answer.find("filmography");
    if (list != answer.end() && !list->is_null()) {
      if (!list->is_array()) throw TypeError("person field filmography is not a list");
      for (const json& entry : *list) {
        Channel item = Channel::fromJson(entry);
        item.isFromServerJson = true;
        items.push_back(std::move(item));
      }
    }
  }

  IdSetRef hidden;
  // A failure to load the hidden ids does not fail the page: the set is reset and nothing is
  // hidden.
  try {
    auto reading = ref.watch(hiddenChannelIdsProvider.future());
    hidden = co_await std::move(reading);
  } catch (...) {
    hidden.reset();
  }
  if (hidden && !hidden->empty()) {
    std::erase_if(items, [&](const Channel& item) { return hidden->contains(item.id); });
  }
  const std::optional<int64_t> kidsAge = currentKidsAge(ref);
  // No age, or an age of 0, means no kids filtering at all.
  if (kidsAge && *kidsAge > 0) {
    std::erase_if(items, [&](const Channel& item) {
      return !passesKidsFilter(item.tmdbCertificationAge, filmographyGenresText(item),
                               item.tmdbIsKidsSafe, kidsAge,
                               catalogueContentTypeFromName(item.type));
    });
  }
  result.filmography = std::move(items);
  co_return result;
}

}  // namespace ombrix
