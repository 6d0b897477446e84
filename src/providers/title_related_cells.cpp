/*
 * Builds what a title page shows beside the title itself: similar titles, the film collection and
 * the ratings. The title lists come from the backend detail record and pass through
 * `filterRelatedTitles`, which keeps playable titles and, under a kids age, only those a local row
 * clears. A catalogue row reaches the same similar list by being mapped to its TMDB key. Ratings
 * take a separate path that weighs the backend record against the personal TMDB one.
 */
#include "providers/title_related_cells.h"

#include <memory>

#include "base/errors/errors.h"
#include "core/details/related_titles.h"
#include "data/local/repositories/local_channel_repository.h"
#include "models/catalogue_content_type.h"
#include "models/rules/kids_filter.h"
#include "providers/catalogue_cells.h"
#include "providers/local_database_cells.h"
#include "providers/personal_tmdb_cells.h"
#include "providers/profile_cells.h"
#include "providers/recommendation_cells.h"
#include "providers/title_detail_cells.h"

namespace ombrix {

const state::Family<state::FutureProvider<RelatedTitles>, DetailKey> detailSimilarProvider =
    state::FutureProvider<RelatedTitles>::family<DetailKey>(
        [](state::Ref& ref, DetailKey key) { return loadDetailSimilar(ref, std::move(key)); },
        state::ProviderOptions{}.named("detailSimilarProvider"));

const state::Family<state::FutureProvider<RelatedTitles>, std::string> similarChannelsProvider =
    state::FutureProvider<RelatedTitles>::family<std::string>(
        [](state::Ref& ref, std::string channelId) {
          return loadSimilarChannels(ref, std::move(channelId));
        },
        state::ProviderOptions{}.named("similarChannelsProvider"));

const state::Family<state::FutureProvider<std::optional<CollectionPayload>>, DetailKey>
    detailCollectionProvider =
        state::FutureProvider<std::optional<CollectionPayload>>::family<DetailKey>(
            [](state::Ref& ref, DetailKey key) {
              return loadDetailCollection(ref, std::move(key));
            },
            state::ProviderOptions{}.named("detailCollectionProvider"));

const state::Family<state::FutureProvider<nlohmann::json>, DetailKey> detailRatingsProvider =
    state::FutureProvider<nlohmann::json>::family<DetailKey>(
        [](state::Ref& ref, DetailKey key) { return loadDetailRatings(ref, std::move(key)); },
        state::ProviderOptions{}.named("detailRatingsProvider"));

using nlohmann::json;

namespace {

// Only these two parts of the profile are watched, so other profile changes do not reload the
// lists.
void watchProfileIdAndKidsAge(state::Ref& ref) {
  ref.watch(currentProfileProvider.select(currentProfileIdKey));
  ref.watch(currentProfileProvider.select(currentKidsAgeKey));
}

// `key` is a reference held across a suspension, so the caller must keep it alive until the task
// ends; the callers here own it as a parameter in their coroutine frame.
QCoro::Task<json> watchedBackendDetail(state::Ref& ref, const DetailKey& key) {
  ref.read(ombrixDetailProvider(key));
  auto reading = ref.watch(ombrixDetailProvider(key).future());
  co_return co_await std::move(reading);
}

// The list under `key`: empty when absent or null; TypeError for another kind.
const json& relatedList(const json& record, const char* key) {
  // Static, because the function returns a reference. In the list case the reference points into
  // `record`, which therefore has to outlive its use.
  static const json kEmpty = json::array();
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return kEmpty;
  if (!it->is_array()) throw TypeError(std::string("detail field ") + key + " is not a list");
  return *it;
}

}  // namespace

// Narrows the list in two steps and keeps its order. With a kids age the check is strict: a title
// that cannot be judged is left out.
QCoro::Task<std::vector<Channel>> filterRelatedTitles(state::Ref& ref,
                                                      std::vector<Channel> channels) {
  std::vector<Channel> playable;
  {
    auto filtering = filterPlayableDiscoveryChannels(ref, std::move(channels));
    playable = co_await std::move(filtering);
  }
  const std::optional<int64_t> kidsAge = currentKidsAge(ref);
  // No age, or an age below 1, means that no kids check applies.
  if (!kidsAge || *kidsAge < 1) co_return playable;
  std::shared_ptr<LocalChannelRepository> repo = ref.read(localChannelRepositoryProvider);
  std::vector<Channel> allowed;
  for (Channel& channel : playable) {
    // Without a positive TMDB id no local row can be looked up, so there is no certification to
    // judge by.
    if (!channel.tmdbId || *channel.tmdbId <= 0) continue;
    std::vector<LocalChannel> rows;
    {
      auto finding = repo->findByTmdbId(*channel.tmdbId, channel.type);
      rows = co_await std::move(finding);
    }
    if (rows.empty()) continue;
    // When several rows share the id, the first one alone decides.
    const LocalChannel& first = rows.front();
    if (passesKidsFilter(first.tmdbCertificationAge, first.tmdbGenres, first.tmdbIsKidsSafe,
                         kidsAge, catalogueContentTypeFromName(first.type))) {
      allowed.push_back(std::move(channel));
    }
  }
  co_return allowed;
}

// Prefers the ready-made entries of `similar_items` and falls back to the bare ids of `similar`,
// which need one detail record each.
QCoro::Task<RelatedTitles> loadDetailSimilar(state::Ref& ref, DetailKey key) {
  watchProfileIdAndKidsAge(ref);
  json record;
  {
    auto reading = watchedBackendDetail(ref, key);
    record = co_await std::move(reading);
  }
  std::vector<Channel> titles;
  const json& items = relatedList(record, "similar_items");
  // The fallback depends on the list being empty, not on its yield: if it has entries but none is
  // usable, the result is empty and `similar` is not consulted.
  if (!items.empty()) {
    for (const json& item : items) {
      if (!item.is_object()) continue;
      const std::optional<int64_t> id = relatedTmdbId(item);
      if (!id) continue;
      // An entry that names no type takes that of the title it is similar to.
      std::string type = relatedText(item, "type").value_or(key.type);
      titles.push_back(relatedTitleChannel(item, *id, std::move(type)));
    }
  } else {
    const std::vector<int64_t> ids = similarTmdbIds(relatedList(record, "similar"));
    if (ids.empty()) co_return RelatedTitles{};
    // The first loop starts all the records loading; the second awaits them one by one, so the
    // titles keep the order of the ids whichever record arrives first.
    for (int64_t id : ids) ref.read(detailProvider(DetailKey{id, key.type}));
    for (int64_t id : ids) {
      try {
        auto reading = ref.watch(detailProvider(DetailKey{id, key.type}).future());
        const json similar = co_await std::move(reading);
        titles.push_back(relatedTitleChannel(similar, id, key.type));
      } catch (const std::exception&) {
        // A title whose record fails is left out.
      }
    }
  }
  auto filtering = filterRelatedTitles(ref, std::move(titles));
  RelatedTitles out;
  out.items = co_await std::move(filtering);
  co_return out;
}

// Goes through `detailSimilarProvider`, so rows with the same TMDB id and type share one result. A
// missing row, or one without a TMDB id, gives an empty list.
QCoro::Task<RelatedTitles> loadSimilarChannels(state::Ref& ref, std::string channelId) {
  watchProfileIdAndKidsAge(ref);
  std::shared_ptr<LocalChannelRepository> repo = ref.read(localChannelRepositoryProvider);
  std::optional<LocalChannel> row;
  {
    auto finding = repo->findById(channelId);
    row = co_await std::move(finding);
  }
  if (!row || !row->tmdbId) co_return RelatedTitles{};
  const DetailKey key{*row->tmdbId, row->type};
  ref.read(detailSimilarProvider(key));
  auto reading = ref.watch(detailSimilarProvider(key).future());
  co_return co_await std::move(reading);
}

QCoro::Task<std::optional<CollectionPayload>> loadDetailCollection(state::Ref& ref, DetailKey key) {
  watchProfileIdAndKidsAge(ref);
  json record;
  {
    auto reading = watchedBackendDetail(ref, key);
    record = co_await std::move(reading);
  }
  auto found = record.find("collection");
  // No collection gives no payload at all, whereas a collection whose parts are all filtered out
  // still gives one with its id, its name and an empty list.
  if (found == record.end() || found->is_null()) co_return std::nullopt;
  if (!found->is_object()) throw TypeError("detail field collection is not an object");
  const json& collection = *found;
  CollectionPayload payload;
  payload.id = relatedInteger(collection, "id").value_or(0);
  payload.name = relatedText(collection, "name").value_or("");
  std::vector<Channel> parts;
  for (const json& part : relatedList(collection, "parts")) {
    if (!part.is_object()) continue;
    if (const std::optional<int64_t> id = relatedTmdbId(part)) {
      // Parts are typed as films whatever the entry or the key says, and the kids check looks up
      // local rows by that type.
      parts.push_back(relatedTitleChannel(part, *id, "movie"));
    }
  }
  auto filtering = filterRelatedTitles(ref, std::move(parts));
  payload.parts = co_await std::move(filtering);
  co_return payload;
}

// With a personal record the backend's ratings come first and the personal ones stand in; without
// it, the ratings of `detailProvider` are used.
QCoro::Task<json> loadDetailRatings(state::Ref& ref, DetailKey key) {
  std::optional<json> personal;
  try {
    ref.read(personalTmdbDetailProvider(key));
    auto reading = ref.watch(personalTmdbDetailProvider(key).future());
    personal = co_await std::move(reading);
  } catch (...) {
    // A failed personal load is treated like an absent one.
    personal.reset();
  }
  // Tells "no list" from "empty list": an empty `ratings` array from the backend is an answer and
  // is returned, while a missing or malformed field falls through to the personal record.
  auto ratingsOf = [](const json& record) -> std::optional<json> {
    if (!record.is_object()) return std::nullopt;
    auto it = record.find("ratings");
    if (it == record.end() || !it->is_array()) return std::nullopt;
    return *it;
  };
  if (!personal) {
    ref.read(detailProvider(key));
    auto reading = ref.watch(detailProvider(key).future());
    // Nothing is left to stand in on this path, so a failure here fails the cell.
    const json record = co_await std::move(reading);
    co_return ratingsOf(record).value_or(json::array());
  }
  try {
    auto reading = watchedBackendDetail(ref, key);
    const json record = co_await std::move(reading);
    if (std::optional<json> backend = ratingsOf(record)) co_return std::move(*backend);
  } catch (...) {
    // The personal detail's ratings stand in.
  }
  co_return ratingsOf(*personal).value_or(json::array());
}

}  // namespace ombrix
