/*
 * Loads and changes watched episodes and collects playback progress for lists of titles. The
 * notifier loads the watched keys of one series; its toggle and batch calls write to the backend
 * first, then set the local keys and invalidate the history cells. Batch progress splits its ids
 * into ordinary titles, answered by one request, and M3U episodes, answered from the watched-card
 * cell or by single requests when that endpoint is missing. Results carry the profile and the
 * selection epoch they were loaded for, and the notifier's writes check that scope again after
 * they have waited.
 */
#include "providers/series_history_cells.h"

#include "base/errors/errors.h"
#include "base/text/path_segment.h"
#include "core/api/backend_client.h"
#include "core/sources/m3u/m3u_episode_variants.h"
#include "data/local/repositories/local_channel_repository.h"
#include "models/m3u/m3u_series_episode.h"
#include "providers/api_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/http/ordered_json_body.h"

namespace ombrix {

const state::Family<state::AsyncNotifierProvider<WatchedEpisodesNotifier>, std::string>
    watchedEpisodesProvider =
        state::AsyncNotifierProvider<WatchedEpisodesNotifier>::family<std::string>(
            state::ProviderOptions{}
                .named("watchedEpisodesProvider")
                .refreshedWith(titleProgressRefreshGroup));

const state::Family<state::Provider<state::AsyncValue<WatchedEpisodeKeys>>, std::string>
    watchedEpisodesStateProvider =
        state::Provider<state::AsyncValue<WatchedEpisodeKeys>>::family<std::string>(
            [](state::Ref& ref, std::string seriesId) {
              return profileScopedRead(ref,
                                       ref.watch(watchedEpisodesProvider(std::move(seriesId))));
            },
            state::ProviderOptions{}.named("watchedEpisodesStateProvider"));

// The key is a comma-separated id list and is compared as text, so the same ids in another order
// make another cell with a load of its own.
const state::Family<state::FutureProvider<BatchProgressMap>, std::string> batchProgressProvider =
    state::FutureProvider<BatchProgressMap>::family<std::string>(
        [](state::Ref& ref, std::string key) { return loadBatchProgress(ref, std::move(key)); },
        state::ProviderOptions{}
            .named("batchProgressProvider")
            .refreshedWith(batchProgressRefreshGroup));

const state::Family<state::Provider<state::AsyncValue<BatchProgressMap>>, std::string>
    batchProgressStateProvider =
        state::Provider<state::AsyncValue<BatchProgressMap>>::family<std::string>(
            [](state::Ref& ref, std::string key) {
              return profileScopedRead(ref, ref.watch(batchProgressProvider(std::move(key))));
            },
            state::ProviderOptions{}.named("batchProgressStateProvider"));

namespace {

using nlohmann::json;

// A reply without the list throws instead of counting as empty, so a malformed answer is not
// mistaken for "nothing watched". Repeated keys collapse in the set.
std::set<std::string> episodeKeysOf(const json& reply) {
  if (!reply.is_object() || !reply.contains("episode_keys") || !reply["episode_keys"].is_array()) {
    throw FormatException("watched episodes: no episode_keys list");
  }
  std::set<std::string> keys;
  for (const auto& key : reply["episode_keys"]) {
    if (!key.is_string()) throw FormatException("watched episodes: a key is not a text");
    keys.insert(key.get<std::string>());
  }
  return keys;
}

// Everything is passed by value because the coroutine suspends; shared ownership keeps the client
// alive until the reply has come.
QCoro::Task<std::set<std::string>> readWatchedKeys(std::shared_ptr<BackendClient> client,
                                                   std::string profileId, std::string seriesId,
                                                   nlohmann::ordered_json identity) {
  auto asking = client->send(http::HttpRequest::get(
      historyTitlePath(profileId, seriesId) + "/episodes/watched", historyIdentityQuery(identity)));
  const http::HttpResponse response = co_await std::move(asking);
  co_return episodeKeysOf(response.json());
}

QCoro::Task<nlohmann::ordered_json> seriesIdentity(state::ContainerHandle handle,
                                                   std::string seriesId) {
  // Lives in the coroutine frame, so the service is still there while its task is awaited.
  WatchHistoryService service(handle);
  auto identifying = service.nativePlayerIdentity(std::move(seriesId), std::string("series"));
  co_return co_await std::move(identifying);
}

// The history and every progress cell after a change of watched episodes,
// reloaded once.
void afterWatchedEpisodesChange(state::ProviderContainer& container, const std::string& seriesId) {
  // Opened first so that it spans both changes below, and closed when the function returns.
  state::ProviderContainer::Batch batch(container);
  invalidateHistory(container, seriesId, false);
  // Each notifier that watches the revision builds again, those of other series included.
  container.read(watchedEpisodesRevisionProvider.notifier()).bump();
}

}  // namespace

// The watches all come before the first co_await, so the dependencies are registered even if a
// later step fails, and the series id is copied so the load does not reach back into the notifier.
QCoro::Task<WatchedEpisodeKeys> WatchedEpisodesNotifier::build(state::Ref& ref) {
  const int64_t epoch = ref.watch(profileSelectionEpochProvider);
  // The number itself is not used; watching it makes a bump after a change run this build again.
  ref.watch(watchedEpisodesRevisionProvider);
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  const state::ContainerHandle handle = state::ContainerHandle::of(ref.container());
  const std::string seriesId = seriesId_;
  const Profile profile = co_await std::move(profiling);
  nlohmann::ordered_json identity;
  {
    auto identifying = seriesIdentity(handle, seriesId);
    identity = co_await std::move(identifying);
  }
  auto reading = readWatchedKeys(client, profile.id, seriesId, identity);
  std::set<std::string> keys = co_await std::move(reading);
  // Stamped with the epoch read at the start, not at the end, so keys that arrive after a profile
  // switch can be recognised as belonging to the earlier selection.
  WatchedEpisodeKeys watched(ProfileStateScope{profile.id, epoch}, std::move(keys));
  co_return watched;
}

// Flips one episode. The direction is taken from the keys held locally, the backend is told, and
// only after its answer does the local set change, so a failed request leaves the shown state as
// it was.
QCoro::Task<void> WatchedEpisodesNotifier::toggle(std::string episodeId, int64_t season,
                                                  int64_t episode) {
  if (!mounted()) co_return;
  // Keeps the notifier alive across the suspensions below, which go on to use its series id and
  // its state.
  const auto self = shared_from_this();
  const state::ContainerHandle handle = state::ContainerHandle::of(ref().container());
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle);
    scope = co_await std::move(capturing);
  }
  // Mounted is asked a second time because the cell may have been dropped while the scope was
  // being captured.
  if (!scope || !scope->profileId || !mounted()) co_return;
  // Tests that the container is alive before touching it, so the order of the two conditions
  // matters. It is called after each later wait, as the profile may have changed meanwhile.
  auto current = [&] { return handle.isAlive() && historyScopeIsCurrent(handle.get(), *scope); };
  // The set the change starts from: the present (or previous) value of this scope.
  std::set<std::string> keys;
  // Keys loaded for another selection are ignored and the set starts empty, which makes the call a
  // mark; a value without a scope is accepted as it is.
  if (const auto& value = state().valueOrNull();
      value && (!value->scope() || historyScopeIsCurrent(handle.get(), *value->scope()))) {
    keys = *value;
  }
  const std::string key = watchedEpisodeKey(season, episode);
  const bool unmark = keys.contains(key);
  nlohmann::ordered_json identity;
  {
    auto identifying = seriesIdentity(handle, seriesId_);
    identity = co_await std::move(identifying);
  }
  if (!current()) co_return;
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  // The episode id is encoded because it has to stay a single path segment; a slash inside it
  // would otherwise split the path.
  const std::string path = historyTitlePath(*scope->profileId, seriesId_) + "/episodes/" +
                           encodePathSegment(episodeId) + "/mark-watched";
  if (unmark) {
    http::QueryParams query{{"season", std::to_string(season)},
                            {"episode_num", std::to_string(episode)}};
    // The delete carries the identity in its query, limited to these three fields. Texts are taken
    // raw because dump() would add quotes: a text src1 stays src1, whereas dump() would give
    // "src1" with its quotes; the number 42 becomes 42.
    for (const char* name : {"tmdb_id", "source_id", "source_local_ref"}) {
      if (auto it = identity.find(name); it != identity.end()) {
        query.emplace_back(name, it->is_string() ? it->get<std::string>() : it->dump());
      }
    }
    http::HttpRequest request = http::HttpRequest::get(path, std::move(query));
    // Built as a GET to get the query handling, then turned into a DELETE before it is sent.
    request.method = "DELETE";
    auto deleting = client->send(std::move(request));
    co_await std::move(deleting);
    // The backend has already removed the mark at this point; after a profile switch just the
    // local update is skipped.
    if (!current()) co_return;
    keys.erase(key);
  } else {
    nlohmann::ordered_json body{{"season", season}, {"episode_num", episode}};
    // Identity fields are merged at the top level and replace fields of the same name. The test is
    // needed because update() throws for a value that is not an object.
    if (identity.is_object()) body.update(identity);
    http::HttpResponse response;
    {
      auto posting = client->send(http::HttpRequest::post(path, http::orderedJsonBody(body)));
      response = co_await std::move(posting);
    }
    if (!current()) co_return;
    // An empty body is handed over as JSON null without trying to parse it. The scope was checked
    // first, so a profile switch ends the call quietly rather than with a persistence error.
    ensureHistoryPersisted(response.body.empty() ? json() : response.json());
    keys.insert(key);
  }
  // Shows the change at once; the invalidation that follows then has the keys loaded again from
  // the backend.
  setData(WatchedEpisodeKeys(*scope, std::move(keys)));
  afterWatchedEpisodesChange(handle.get(), seriesId_);
}

// Marks several episodes with one request and then reads the watched keys back, so the local state
// ends up as what the backend stored rather than what was asked for. An empty list sends nothing.
QCoro::Task<void> WatchedEpisodesNotifier::markBatch(std::vector<json> episodes) {
  if (episodes.empty() || !mounted()) co_return;
  const auto self = shared_from_this();
  const state::ContainerHandle handle = state::ContainerHandle::of(ref().container());
  // The profile that marks; the marking stops when the selection changes.
  std::optional<ProfileStateScope> scope;
  {
    auto capturing = captureHistoryScope(handle);
    scope = co_await std::move(capturing);
  }
  if (!scope || !scope->profileId) co_return;
  auto current = [&] { return handle.isAlive() && historyScopeIsCurrent(handle.get(), *scope); };
  nlohmann::ordered_json identity;
  {
    auto identifying = seriesIdentity(handle, seriesId_);
    identity = co_await std::move(identifying);
  }
  if (!current()) co_return;
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  // The entries are sent unchanged; the identity of the series is added once beside the list, not
  // to each entry.
  nlohmann::ordered_json body{{"episodes", episodes}};
  if (identity.is_object()) body.update(identity);
  json reply;
  {
    auto posting = client->send(http::HttpRequest::post(
        historyTitlePath(*scope->profileId, seriesId_) + "/episodes/mark-watched-batch",
        http::orderedJsonBody(body)));
    const http::HttpResponse response = co_await std::move(posting);
    reply = response.body.empty() ? json() : response.json();
  }
  if (!current()) co_return;
  ensureHistoryPersisted(reply);
  // The keys the marks must leave behind.
  std::set<std::string> expected;
  for (const json& entry : episodes) {
    if (!entry.is_object() || !entry.contains("season") || !entry["season"].is_number_integer() ||
        !entry.contains("episode_num") || !entry["episode_num"].is_number_integer()) {
      throw FormatException("watched episodes: an entry without season and episode_num");
    }
    // Duplicates collapse: two entries for season 1, episode 2 leave one expected key.
    expected.insert(
        watchedEpisodeKey(entry["season"].get<int64_t>(), entry["episode_num"].get<int64_t>()));
  }
  // The watched keys as the backend now stores them; every mark must be among them.
  std::set<std::string> stored;
  {
    // Uses the same identity as the post, so the keys are looked up for the title that was just
    // marked.
    auto reading = readWatchedKeys(client, *scope->profileId, seriesId_, identity);
    stored = co_await std::move(reading);
  }
  if (!current()) co_return;
  // Checked in one direction: the backend may hold more keys than were sent. With two expected and
  // five stored the call succeeds as long as both are among the five; one missing key fails it
  // before any local change.
  for (const std::string& key : expected) {
    if (!stored.contains(key)) throw WatchHistoryPersistenceException("verification_failed");
  }
  // Replaces the local set with the stored one instead of adding to it, so marks made elsewhere
  // appear too.
  setData(WatchedEpisodeKeys(*scope, std::move(stored)));
  afterWatchedEpisodesChange(handle.get(), seriesId_);
}

namespace {

// A number of a progress reply, its fraction dropped.
int64_t batchWholeNumber(const json& body, const char* key, bool required) {
  // An absent key and an explicit null are treated alike: an error when the number is required,
  // otherwise 0.
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) {
    if (required) throw FormatException(std::string("batch progress: no \"") + key + "\"");
    return 0;
  }
  if (!it->is_number()) {
    throw FormatException(std::string("batch progress: \"") + key + "\" is not a number");
  }
  // Integers are read directly, because a detour through double would lose precision above 2^53.
  // Other numbers are cut towards zero, so 12.9 gives 12.
  return it->is_number_integer() ? it->get<int64_t>() : static_cast<int64_t>(it->get<double>());
}

// No error at all also counts as a missing endpoint, and must be sorted out first because
// rethrowing a null exception pointer is undefined. Of the HTTP failures 404 and 405 qualify; a
// 500 or a transport error does not.
bool isMissingEndpoint(const std::exception_ptr& error) {
  if (!error) return true;
  try {
    std::rethrow_exception(error);
  } catch (const http::HttpException& e) {
    return e.status() == 404 || e.status() == 405;
  } catch (...) {
    return false;
  }
}

// One worker of the per-episode fallback: takes the next row until none is
// left, and stops at its first failure.
QCoro::Task<void> fetchEpisodeProgress(std::shared_ptr<BackendClient> client, std::string profileId,
                                       std::shared_ptr<const std::vector<LocalChannel>> rows,
                                       std::shared_ptr<size_t> cursor,
                                       std::shared_ptr<BatchProgressMap> out,
                                       std::shared_ptr<std::exception_ptr> failure) {
  // The bound is tested and the cursor advanced with no co_await between them, so workers taking
  // turns on one thread cannot pick the same row.
  while (*cursor < rows->size()) {
    const LocalChannel& row = (*rows)[(*cursor)++];
    try {
      auto asking = client->send(http::HttpRequest::get(
          historyTitlePath(profileId, row.id),
          {{"source_id", row.sourceId}, {"source_local_ref", row.sourceLocalRef}}));
      const http::HttpResponse response = co_await std::move(asking);
      const json body = response.json();
      if (!body.is_object()) throw FormatException("batch progress: not an object");
      // Only a JSON true counts as watched by hand; an absent field or another type reads as
      // false.
      auto manual = body.find("manually_watched");
      (*out)[row.id] =
          BatchProgressEntry{batchWholeNumber(body, "progress_seconds", false),
                             batchWholeNumber(body, "duration_seconds", false),
                             manual != body.end() && manual->is_boolean() && manual->get<bool>()};
    } catch (...) {
      // The first failure is kept and later ones are dropped. The other workers are not stopped by
      // it: they go on until the rows run out or they fail themselves.
      if (!*failure) *failure = std::current_exception();
      co_return;
    }
  }
}

}  // namespace

QCoro::Task<BatchProgressMap> loadBatchProgress(state::Ref& ref, std::string key) {
  const int64_t epoch = ref.watch(profileSelectionEpochProvider);
  std::vector<std::string> ids;
  // Splits at commas and skips empty pieces. For "a,,b" the start moves 0, 2, 3, giving "a",
  // nothing and "b"; it then becomes 5, past the size of 4, and the loop ends.
  for (size_t start = 0; start <= key.size();) {
    size_t end = key.find(',', start);
    if (end == std::string::npos) end = key.size();
    if (end > start) ids.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  // Leaves before a profile or the client is watched, so an empty key causes no request and yields
  // a map without a scope.
  if (ids.empty()) co_return BatchProgressMap{};
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  std::shared_ptr<LocalChannelRepository> repo = ref.read(localChannelRepositoryProvider);
  const state::ContainerHandle handle = state::ContainerHandle::of(ref.container());
  const Profile profile = co_await std::move(profiling);
  // Shared because the fallback workers write into the same map while this coroutine waits for
  // them.
  auto out = std::make_shared<BatchProgressMap>(ProfileStateScope{profile.id, epoch});
  // Episode rows of M3U series are keyed by their source pair; every other id is ordinary.
  std::map<std::string, LocalChannel> episodeById;
  {
    auto finding = repo->findByIds(ids);
    std::vector<LocalChannel> rows = co_await std::move(finding);
    for (LocalChannel& row : rows) {
      if (isM3uSeriesEpisode(row)) episodeById.emplace(row.id, std::move(row));
    }
  }
  std::vector<std::string> ordinary;
  auto episodes = std::make_shared<std::vector<LocalChannel>>();
  // Walks the requested ids, not the rows found, so the order is kept and an id without a local
  // row still goes to the ordinary request.
  for (const std::string& id : ids) {
    if (auto it = episodeById.find(id); it != episodeById.end()) {
      episodes->push_back(it->second);
    } else {
      ordinary.push_back(id);
    }
  }
  // Skipped when nothing is ordinary, so a list of M3U episodes alone does not send a request with
  // an empty id list.
  if (!ordinary.empty()) {
    http::HttpResponse response;
    {
      auto asking = client->send(http::HttpRequest::get(
          "/profiles/" + profile.id + "/history/batch", {{"ids", batchProgressKey(ordinary)}}));
      response = co_await std::move(asking);
    }
    const json reply = response.json();
    if (!reply.is_object() || !reply.contains("progress") || !reply["progress"].is_object()) {
      throw FormatException("batch progress: no \"progress\" object");
    }
    // The numbers are required here, so one incomplete entry fails the whole load; an id the reply
    // leaves out simply gets no entry. The flag for manual marking is not read from this reply and
    // is set to false.
    for (const auto& [id, entry] : reply["progress"].items()) {
      if (!entry.is_object()) throw FormatException("batch progress: an entry is not an object");
      (*out)[id] = BatchProgressEntry{batchWholeNumber(entry, "progress_seconds", true),
                                      batchWholeNumber(entry, "duration_seconds", true), false};
    }
  }
  if (!episodes->empty()) {
    WatchedCardIdentityKeys cards;
    {
      auto reading = handle.get().read(watchedCardIdentitiesProvider.future());
      cards = co_await std::move(reading);
    }
    // Three outcomes: progress from the cards is matched by source pair and episodes without a
    // match stay out of the map; a missing endpoint leads to single requests; any other error
    // fails the load, including the ordinary results already gathered.
    if (cards.progress) {
      for (const LocalChannel& row : *episodes) {
        if (auto it = cards.progress->find({row.sourceId, row.sourceLocalRef});
            it != cards.progress->end()) {
          (*out)[row.id] = it->second;
        }
      }
    } else if (isMissingEndpoint(cards.error)) {
      auto cursor = std::make_shared<size_t>(0);
      auto failure = std::make_shared<std::exception_ptr>();
      std::vector<QCoro::Task<void>> workers;
      // No more workers than rows: two episodes start two at most. QCoro tasks begin running when
      // created, so the requests overlap before the first one is awaited.
      for (size_t i = 0; i < std::min(kBatchProgressFallbackWorkers, episodes->size()); ++i) {
        workers.push_back(fetchEpisodeProgress(client, profile.id, episodes, cursor, out, failure));
      }
      // Each worker is awaited before the failure is looked at, so none is still writing into the
      // map when the error is raised. Rows fetched before the failure are given up with it.
      for (auto& worker : workers) co_await std::move(worker);
      if (*failure) std::rethrow_exception(*failure);
    } else {
      std::rethrow_exception(cards.error);
    }
  }
  // Moved explicitly because the map sits behind a shared pointer, where returning it would
  // otherwise copy; the workers are finished by now.
  co_return std::move(*out);
}

}  // namespace ombrix
