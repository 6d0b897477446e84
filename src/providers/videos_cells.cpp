/*
 * Loads a title's videos, by title key or by catalogue row. loadVideos turns a row into a title
 * key and goes through detailVideosProvider, so both routes share one cached result per title and
 * language. loadDetailVideos tries the personal detail first and the backend second, and uses
 * exceptions to move from one to the next.
 */
#include "providers/videos_cells.h"

#include <memory>
#include <optional>

#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/personal_tmdb_cells.h"
#include "providers/profile_cells.h"

namespace ombrix {

const state::Family<state::FutureProvider<std::vector<TmdbVideo>>, DetailVideosParams>
    detailVideosProvider =
        state::FutureProvider<std::vector<TmdbVideo>>::family<DetailVideosParams>(
            [](state::Ref& ref, DetailVideosParams params) {
              return loadDetailVideos(ref, std::move(params));
            },
            state::autoDispose().cachedFor(state::cacheForSession).named("detailVideosProvider"));

const state::Family<state::FutureProvider<std::vector<TmdbVideo>>, VideosParams> videosProvider =
    state::FutureProvider<std::vector<TmdbVideo>>::family<VideosParams>(
        [](state::Ref& ref, VideosParams params) { return loadVideos(ref, std::move(params)); },
        state::autoDispose().cachedFor(state::cacheForSession).named("videosProvider"));

using nlohmann::json;

namespace {

// With skipOthers, entries that are not objects are dropped; without it they go to fromJson too. A
// conversion that throws loses the whole list: the personal path then turns to the backend, the
// backend path returns an empty list.
std::vector<TmdbVideo> videosOfList(const json& list, bool skipOthers) {
  std::vector<TmdbVideo> out;
  for (const json& entry : list) {
    if (skipOthers && !entry.is_object()) continue;
    out.push_back(TmdbVideo::fromJson(entry));
  }
  return out;
}

}  // namespace

QCoro::Task<std::vector<TmdbVideo>> loadDetailVideos(state::Ref& ref, DetailVideosParams params) {
  try {
    ref.read(personalTmdbDetailProvider(params.key));
    auto reading = ref.watch(personalTmdbDetailProvider(params.key).future());
    const std::optional<json> personal = co_await std::move(reading);
    if (personal) {
      auto it = personal->find("videos");
      // A personal detail without videos is a complete answer: the list is empty and the backend
      // is not asked. Only a "videos" value of another type throws and falls through to the
      // backend.
      if (it == personal->end() || it->is_null()) co_return std::vector<TmdbVideo>{};
      if (!it->is_array()) throw TypeError("personal videos are not a list");
      co_return videosOfList(*it, true);
    }
  } catch (...) {
    // The backend answers instead.
  }
  try {
    // Watched before the first wait to register the dependency; the client itself is read after
    // the profile has arrived, so the request uses the one current at that moment.
    ref.watch(backendClientProvider);
    Profile profile;
    {
      auto reading = ref.watch(currentProfileProvider.future());
      profile = co_await std::move(reading);
    }
    std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
    auto sending =
        client->send(http::HttpRequest::get("/profiles/" + profile.id + "/tmdb/" + params.key.type +
                                                "/" + std::to_string(params.key.tmdbId) + "/videos",
                                            http::QueryParams{{"lang", params.language}}));
    const http::HttpResponse response = co_await std::move(sending);
    const json answer = response.json();
    // contains() has to come before the lookup, because operator[] on a const json object must not
    // be given a missing key.
    if (!answer.is_object() || !answer.contains("videos") || !answer["videos"].is_array()) {
      co_return std::vector<TmdbVideo>{};
    }
    co_return videosOfList(answer["videos"], false);
  } catch (...) {
    co_return std::vector<TmdbVideo>{};
  }
}

QCoro::Task<std::vector<TmdbVideo>> loadVideos(state::Ref& ref, VideosParams params) {
  // Nothing is caught in this function, so a failing row lookup surfaces as the provider's error,
  // unlike a failing backend request, which ends as an empty list.
  std::shared_ptr<LocalChannelRepository> repo = ref.watch(localChannelRepositoryProvider);
  std::optional<LocalChannel> row;
  {
    auto finding = repo->findById(params.channelId);
    row = co_await std::move(finding);
  }
  if (!row || !row->tmdbId) co_return std::vector<TmdbVideo>{};
  const DetailVideosParams detail{DetailKey{*row->tmdbId, row->type}, params.language};
  ref.read(detailVideosProvider(detail));
  auto reading = ref.watch(detailVideosProvider(detail).future());
  co_return co_await std::move(reading);
}

}  // namespace ombrix
