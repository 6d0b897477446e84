/*
 * Finds where a series can be watched and which of its episodes are available there, one origin at
 * a time. `wire` puts the entry points into a coordinator's options. `resolveLocalOrigins` turns
 * catalogue rows and add-ons into origins, `observeOrigin` sends one of them to the routine for
 * its kind, and `refreshM3uOrigins` syncs playlists, whose rows `observeM3u` then reads locally.
 * Network work is handed to the shared queue as a closure, and the time limit is applied inside
 * that closure. Stremio checks can span several calls through the saved progress they are given
 * back.
 */
#include "core/series_freshness/series_origin_observer.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "core/series_freshness/series_check_request_queue.h"
#include "core/sources/xtream/xtream_client.h"
#include "core/sources/xtream/xtream_url_builder.h"
#include "core/stremio/stremio_addon_client.h"
#include "core/sync/boot_sync_environment.h"
#include "models/m3u/m3u_parser.h"
#include "models/stremio_catalog.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

namespace {

using nlohmann::json;

constexpr const char* kObserverTag = "series-freshness";

// A number, or the whole number its text holds; 0 otherwise.
int64_t wholeNumber(const json& value) {
  // Text must be a whole number from first to last character: "07" gives 7, while "7a", "1.5" and
  // " 7" give 0. A JSON number such as 2.0 gives 2. Callers treat 0 as unusable, so a bad field
  // drops the episode and not the whole answer.
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number()) return static_cast<int64_t>(value.get<double>());
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    int64_t out = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec == std::errc() && end == text.data() + text.size()) return out;
  }
  return 0;
}

// Lets an id be a string or a number: 55 and "55" both give "55". Null gives empty text, which
// `parseXtreamEpisodeKeys` takes as no id.
std::string textOf(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

// Runs `work` with a token of its own for at most `limit`; past it the token
// is cancelled with `what` and the call fails with a time-out of that text.
template <typename T>
QCoro::Task<T> withinLimit(std::function<QCoro::Task<T>(CancelToken)> work, Millis limit,
                           std::string what, Clock& clock) {
  CancelToken token;
  auto task = work(token);
  // `T` needs no default constructor this way; the value is moved out only on the path where the
  // work finished.
  std::optional<T> out;
  bool timedOut = false;
  try {
    auto limited = withTimeout(std::move(task), limit, what, clock);
    // Any exception other than a time-out leaves here unchanged, and the token is then not
    // cancelled.
    out.emplace(co_await std::move(limited));
  } catch (const TimeoutException&) {
    // A time-out thrown by the work itself lands here as well, so it too cancels the token and is
    // reported with the text of `what`.
    timedOut = true;
  }
  if (timedOut) {
    token.cancel(what);
    throw TimeoutException(what);
  }
  co_return std::move(*out);
}

// Season 0 and episode 0 entries are left out. A missing or unreadable date counts as released, so
// the stream check decides for those; a date equal to `now` is released too.
bool isReleased(const StremioVideo& video, const DateTime& now) {
  if (video.season < 1 || video.episode < 1) return false;
  if (!video.released) return true;
  const std::optional<DateTime> date = DateTime::tryParse(*video.released);
  return !date || !date->isAfter(now);
}

}  // namespace

// Gathers the episode objects first, whatever the shape of the list, then applies one set of
// checks to them. The pointers refer into `info`, so it must stay unchanged until the keys are
// built.
std::set<std::string> parseXtreamEpisodeKeys(const json& info) {
  std::vector<const json*> episodes;
  const json* inventory = nullptr;
  if (info.is_object())
    if (const auto it = info.find("episodes"); it != info.end()) inventory = &*it;
  if (inventory && inventory->is_object()) {
    // The object shape groups lists under a season name, as in {"1": [{"id": 55, "season": 1,
    // "episode_num": "3"}]}. The group name is ignored: the season comes from the episode's own
    // field, here giving episodeKey(1, 3).
    for (const auto& [season, list] : inventory->items()) {
      if (!list.is_array()) continue;
      for (const json& episode : list) episodes.push_back(&episode);
    }
  } else if (inventory && inventory->is_array()) {
    // The list shape may hold lists of episodes, episodes directly, or a mix of both.
    for (const json& element : *inventory) {
      if (element.is_array()) {
        for (const json& episode : element) episodes.push_back(&episode);
      } else {
        episodes.push_back(&element);
      }
    }
  } else {
    throw FormatException("Xtream episode inventory is missing");
  }
  std::set<std::string> keys;
  for (const json* episode : episodes) {
    if (!episode->is_object()) continue;
    const auto season = episode->find("season");
    auto number = episode->find("episode_num");
    if (number == episode->end() || number->is_null()) number = episode->find("episode_number");
    const auto id = episode->find("id");
    const int64_t s = season == episode->end() ? 0 : wholeNumber(*season);
    const int64_t e = number == episode->end() ? 0 : wholeNumber(*number);
    const std::string idText = id == episode->end() ? std::string() : textOf(*id);
    if (s > 0 && e > 0 && !idText.empty()) keys.insert(episodeKey(s, e));
  }
  // An answer with no usable episode is raised as an error, so that callers can tell it from a set
  // of available episodes. `observeM3u`, in contrast, may return an empty set.
  if (keys.empty()) throw FormatException("Xtream episode inventory is empty");
  return keys;
}

// `services_` is initialised before `clock_`, in the order the class declares them, because
// `clock_` is read from it. A clock given by the caller is held by reference and must outlive the
// observer.
SeriesOriginObserver::SeriesOriginObserver(SeriesOriginServices services)
    : services_(std::move(services)),
      clock_(services_.clock ? *services_.clock : Clock::system()) {}

// The callbacks hold the shared pointer, so the observer lives at least as long as the options or
// a copy of them. That matters because its coroutines and queued closures use a plain `this`.
void SeriesOriginObserver::wire(SeriesFreshnessCoordinatorOptions& options,
                                const std::shared_ptr<SeriesOriginObserver>& observer) {
  options.observeOrigin = [observer](SeriesFreshness series, SeriesOrigin origin,
                                     std::optional<SeriesFreshnessPendingRetry> progress,
                                     SeriesFreshnessSaveProgress save) {
    return observer->observeOrigin(std::move(series), std::move(origin), std::move(progress),
                                   std::move(save));
  };
  options.resolveOrigins = [observer](SeriesFreshness series) {
    // Adapts a task of a vector to the optional result the callback declares. The observer and the
    // series are passed as parameters, not captured: a coroutine keeps its parameters in its own
    // frame, while the captures would go away with this temporary lambda as soon as the call
    // returns.
    return [](std::shared_ptr<SeriesOriginObserver> o,
              SeriesFreshness s) -> QCoro::Task<std::optional<std::vector<SeriesOrigin>>> {
      auto resolving = o->resolveLocalOrigins(std::move(s));
      co_return co_await std::move(resolving);
    }(observer, std::move(series));
  };
  options.refreshM3uOrigins = [observer](std::string profileId, std::vector<SeriesOrigin> origins) {
    return [](std::shared_ptr<SeriesOriginObserver> o, std::string p,
              std::vector<SeriesOrigin> list) -> QCoro::Task<std::optional<std::set<std::string>>> {
      auto refreshing = o->refreshM3uOrigins(std::move(p), std::move(list));
      co_return co_await std::move(refreshing);
    }(observer, std::move(profileId), std::move(origins));
  };
}

// Database rows come first and add-ons after, and the order of discovery is kept in the result.
// Rows whose source is unknown or inactive give no origin.
QCoro::Task<std::vector<SeriesOrigin>> SeriesOriginObserver::resolveLocalOrigins(
    SeriesFreshness series) {
  auto readingRows = services_.seriesRows(series.tmdbId);
  const std::vector<LocalChannel> rows = co_await std::move(readingRows);
  auto readingSources = services_.sources();
  const std::vector<Source> sources = co_await std::move(readingSources);
  std::map<std::string, const Source*> byId;
  // The pointers refer into `sources`, which is const and lives in this coroutine's frame across
  // the later waits.
  for (const Source& source : sources) byId.emplace(source.id, &source);

  std::vector<SeriesOrigin> origins;
  std::unordered_set<std::string> seen;
  const auto add = [&origins, &seen](SeriesOrigin origin) {
    // A series has many rows, often one per episode; the first origin with a given identity is
    // kept and the repeats are dropped.
    if (seen.insert(origin.identity()).second) origins.push_back(std::move(origin));
  };
  for (const LocalChannel& row : rows) {
    const auto found = byId.find(row.sourceId);
    if (found == byId.end() || !found->second->isActive) continue;
    if (found->second->isXtream()) {
      // Without a numeric panel id the row's own reference is used. `observeXtream` later sends
      // this text as the series id.
      add({"xtream",
           row.sourceId,
           row.xtreamId ? std::to_string(*row.xtreamId) : row.sourceLocalRef,
           {}});
    } else {
      // The reference is the TMDB id, the same for all rows, so a playlist source gives one origin
      // however many rows it has.
      add({"m3u", row.sourceId, std::to_string(series.tmdbId), {}});
    }
  }

  auto readingAddons = services_.addons();
  const std::vector<StremioAddonEntry> addons = co_await std::move(readingAddons);
  bool anyEnabled = false;
  for (const StremioAddonEntry& addon : addons) anyEnabled = anyEnabled || addon.isEnabled;
  // Spares the IMDb lookup when no add-on could use its result.
  if (!anyEnabled) co_return origins;
  auto lookingUp = services_.imdbId(series.tmdbId);
  const std::string imdbId = co_await std::move(lookingUp);
  if (imdbId.empty()) co_return origins;
  for (const StremioAddonEntry& addon : addons) {
    if (addon.isEnabled && addon.manifest.providesStream("series") &&
        addon.manifest.handlesPrefix(imdbId))
      add({"stremio", addon.id, imdbId, {}});
  }
  co_return origins;
}

// Only the Stremio branch uses `progress` and `save`; the other two get their answer in one go and
// have nothing to resume. A kind outside these three is a programming error, not an unavailable
// origin.
QCoro::Task<std::set<std::string>> SeriesOriginObserver::observeOrigin(
    SeriesFreshness series, SeriesOrigin origin,
    std::optional<SeriesFreshnessPendingRetry> progress, SeriesFreshnessSaveProgress save) {
  if (origin.kind == "xtream") {
    auto observing = observeXtream(std::move(origin));
    co_return co_await std::move(observing);
  }
  if (origin.kind == "m3u") {
    auto observing = observeM3u(std::move(series), std::move(origin));
    co_return co_await std::move(observing);
  }
  if (origin.kind == "stremio") {
    auto observing = observeStremio(std::move(origin), std::move(progress), std::move(save));
    co_return co_await std::move(observing);
  }
  throw std::logic_error("Unknown series origin: " + origin.kind);
}

// Called from inside the queued closure, so the time limit starts when the queue runs the request,
// and waiting before that does not use it up. The client gets the token that `withinLimit`
// cancels.
QCoro::Task<nlohmann::json> SeriesOriginObserver::fetchSeriesInfo(XtreamCredentials credentials,
                                                                  std::string seriesId) {
  std::function<QCoro::Task<json>(CancelToken)> work =
      [credentials, seriesId](CancelToken token) -> QCoro::Task<json> {
    // Captures stay alive: the std::function outlives the call.
    XtreamClient client(credentials.host, credentials.username, credentials.password, token);
    auto asking = client.getSeriesInfo(seriesId);
    co_return co_await std::move(asking);
  };
  auto limited = withinLimit<json>(work, services_.requestLimit,
                                   "Series availability check timed out", clock_);
  co_return co_await std::move(limited);
}

// Checks the source and its credentials before queueing anything, so a source that was removed or
// switched off since the origin was resolved costs no request.
QCoro::Task<std::set<std::string>> SeriesOriginObserver::observeXtream(SeriesOrigin origin) {
  auto readingSources = services_.sources();
  const std::vector<Source> sources = co_await std::move(readingSources);
  const Source* source = nullptr;
  for (const Source& s : sources)
    if (s.id == origin.id) source = &s;
  if (!source || !source->isActive || !source->isXtream())
    throw StateError("Xtream source unavailable");
  auto readingProfile = services_.currentProfileId();
  const std::string profileId = co_await std::move(readingProfile);
  auto readingCredentials = services_.xtreamCredentials(profileId, origin.id);
  std::optional<XtreamCredentials> credentials = co_await std::move(readingCredentials);
  if (!credentials || credentials->host.empty()) throw StateError("Xtream credentials unavailable");
  // One normalised host serves both as the queue's key and as the client's address, so the two
  // cannot differ.
  credentials->host = XtreamUrlBuilder::normaliseHost(credentials->host);
  const std::string host = credentials->host;
  // Credentials and reference are captured by value, because the queue decides when the closure
  // runs.
  std::function<QCoro::Task<json>()> request =
      [this, creds = *credentials, ref = origin.seriesRef] { return fetchSeriesInfo(creds, ref); };
  auto running = services_.queue->run<json>(host, request);
  const json info = co_await std::move(running);
  co_return parseXtreamEpisodeKeys(info);
}

// Sends no request: it reads rows already in the catalogue, so the result is as recent as the last
// sync. Season and episode are parsed from each raw name, and names without both are skipped.
QCoro::Task<std::set<std::string>> SeriesOriginObserver::observeM3u(SeriesFreshness series,
                                                                    SeriesOrigin origin) {
  auto readingRows = services_.seriesRows(series.tmdbId);
  const std::vector<LocalChannel> rows = co_await std::move(readingRows);
  std::set<std::string> keys;
  for (const LocalChannel& row : rows) {
    if (row.sourceId != origin.id) continue;
    const SeriesInfo info = M3uParser::parseSeriesInfo(row.rawName);
    if (info.season >= 1 && info.episode >= 1) keys.insert(episodeKey(info.season, info.episode));
  }
  co_return keys;
}

QCoro::Task<nlohmann::json> SeriesOriginObserver::fetchMeta(std::string transportUrl,
                                                            std::string seriesRef) {
  // The closure holds its own shared pointer to the client, so the client stays alive for as long
  // as the closure does.
  std::shared_ptr<StremioAddonClient> client = services_.addonClient;
  std::function<QCoro::Task<json>(CancelToken)> work = [client, transportUrl,
                                                        seriesRef](CancelToken token) {
    return client->fetchMeta(transportUrl, "series", seriesRef, token);
  };
  auto limited =
      withinLimit<json>(work, services_.requestLimit, "Series metadata check timed out", clock_);
  co_return co_await std::move(limited);
}

QCoro::Task<bool> SeriesOriginObserver::hasPlayableStream(std::string transportUrl,
                                                          std::string videoId) {
  std::shared_ptr<StremioAddonClient> client = services_.addonClient;
  std::function<QCoro::Task<bool>(CancelToken)> work =
      [client, transportUrl, videoId](CancelToken token) -> QCoro::Task<bool> {
    auto asking = client->fetchStreams(transportUrl, "series", videoId, token);
    const StremioStreamResponse response = co_await std::move(asking);
    // One playable stream is enough; the rest of the list is not looked at.
    for (const StremioStream& stream : response.streams)
      if (stream.isPlayable()) co_return true;
    co_return false;
  };
  auto limited =
      withinLimit<bool>(work, services_.requestLimit, "Series stream check timed out", clock_);
  co_return co_await std::move(limited);
}

// Works in two stages: get the series' metadata, then ask for streams of the released episodes not
// yet known. Progress is saved after each answer that counts, so when an exception ends the call,
// a later one given that progress resumes where it stopped.
QCoro::Task<std::set<std::string>> SeriesOriginObserver::observeStremio(
    SeriesOrigin origin, std::optional<SeriesFreshnessPendingRetry> progress,
    SeriesFreshnessSaveProgress save) {
  auto readingAddons = services_.addons();
  const std::vector<StremioAddonEntry> addons = co_await std::move(readingAddons);
  const StremioAddonEntry* primary = nullptr;
  for (const StremioAddonEntry& addon : addons) {
    if (addon.isEnabled && addon.id == origin.id) {
      primary = &addon;
      break;
    }
  }
  if (!primary) throw StateError("Stremio addon unavailable");

  std::optional<StremioMeta> meta;
  std::optional<json> metadata;
  std::map<std::string, bool> checked;
  // Saved metadata fills `meta`, so the loop over add-ons below ends before its first request.
  if (progress) {
    checked = progress->checkedEpisodes;
    if (progress->metadata) {
      metadata = progress->metadata;
      meta = stremioMetaFromJson(*progress->metadata);
    }
  }

  // The origin's own add-on is asked first, then the others in their given order. They may supply
  // the episode list, but streams are still asked of `primary` alone.
  std::vector<const StremioAddonEntry*> metaSources{primary};
  for (const StremioAddonEntry& addon : addons)
    if (&addon != primary) metaSources.push_back(&addon);
  for (const StremioAddonEntry* addon : metaSources) {
    // Ends the loop both for metadata restored from progress and for metadata found in the
    // previous round.
    if (meta) break;
    const StremioManifest& manifest = addon->manifest;
    if (!addon->isEnabled || !manifest.hasResource("meta") ||
        std::find(manifest.types.begin(), manifest.types.end(), "series") == manifest.types.end() ||
        !manifest.handlesPrefix(origin.seriesRef))
      continue;
    std::optional<json> answer;
    std::exception_ptr failure;
    try {
      std::function<QCoro::Task<json>()> request =
          [this, url = addon->transportUrl, ref = origin.seriesRef] { return fetchMeta(url, ref); };
      auto running = services_.queue->run<json>(addon->transportUrl, request);
      answer = co_await std::move(running);
    } catch (const SeriesCheckDeferred&) {
      // A deferral by the queue is not a failed add-on: it must reach the caller, not move the
      // search on to the next one. This handler has to stand before the catch-all, which would
      // swallow it.
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure || !answer) continue;  // the next add-on may know the series
    StremioMeta read;
    try {
      read = stremioMetaFromJson(*answer);
    } catch (...) {
      // An answer that cannot be read, like one without videos below, is treated as no answer, and
      // the next add-on gets its turn.
      continue;
    }
    if (read.videos.empty()) continue;
    meta = std::move(read);
    metadata = std::move(answer);
    // Saved before the stream checks begin, so a deferral on the first of them does not cost the
    // metadata request again.
    auto saving = save(metadata, checked);
    co_await std::move(saving);
  }
  if (!meta) throw StateError("Series metadata unavailable");

  // Read once, so that all episodes of this pass are judged against the same moment.
  const DateTime now = clock_.now();
  std::set<std::string> available;
  for (const StremioVideo& video : meta->videos) {
    if (!isReleased(video, now)) continue;
    std::string key = episodeKey(video.season, video.episode);
    // Episodes the origin already lists count as available without a new stream request. An
    // episode that is not released yet was skipped above, even when listed.
    if (origin.episodeKeys.contains(key)) {
      available.insert(std::move(key));
      continue;
    }
    // Must be built the same way on each pass, or saved results would no longer be found and the
    // streams would be asked for again.
    const std::string cacheKey = video.id.empty() ? key : video.id;
    bool playable = false;
    if (const auto cached = checked.find(cacheKey); cached != checked.end()) {
      playable = cached->second;
    } else {
      // Without an id of its own the video gets one from the series reference: "tt123", season 2,
      // episode 5 gives "tt123:2:5".
      const std::string videoId = video.id.empty()
                                      ? origin.seriesRef + ":" + std::to_string(video.season) +
                                            ":" + std::to_string(video.episode)
                                      : video.id;
      std::function<QCoro::Task<bool>()> request = [this, url = primary->transportUrl, videoId] {
        return hasPlayableStream(url, videoId);
      };
      auto running = services_.queue->run<bool>(primary->transportUrl, request);
      playable = co_await std::move(running);
      // A negative result is stored as well, so a resumed pass does not repeat it. When the
      // request throws, nothing is stored for this episode and it stays open for a later pass.
      checked[cacheKey] = playable;
      auto saving = save(metadata, checked);
      co_await std::move(saving);
    }
    if (playable) available.insert(std::move(key));
  }
  co_return available;
}

// The sync yields no value, while `withinLimit` needs one to hold, hence the `bool` that is true
// on completion. This uses the longer playlist limit, not the request limit.
QCoro::Task<void> SeriesOriginObserver::syncPlaylist(std::string sourceId, std::string profileId) {
  auto sync = services_.syncSeries;
  std::function<QCoro::Task<bool>(CancelToken)> work =
      [sync, sourceId, profileId](CancelToken token) -> QCoro::Task<bool> {
    auto syncing = sync(sourceId, profileId, token);
    co_await std::move(syncing);
    co_return true;
  };
  auto limited =
      withinLimit<bool>(work, services_.playlistLimit, "Series playlist check timed out", clock_);
  co_await std::move(limited);
}

// One playlist that fails does not stop the others: its key joins the result and the loop goes on.
// Origins of other kinds are passed over and do not count as failed.
QCoro::Task<std::set<std::string>> SeriesOriginObserver::refreshM3uOrigins(
    std::string profileId, std::vector<SeriesOrigin> origins) {
  std::set<std::string> failed;
  for (const SeriesOrigin& origin : origins) {
    if (origin.kind != "m3u") continue;
    std::exception_ptr failure;
    try {
      auto checking = services_.isEnabled();
      // Asked again for each playlist, as a sync can take minutes. Once the answer is no, that
      // origin is reported as not refreshed, without a warning in the log.
      if (!co_await std::move(checking)) {
        failed.insert(origin.serverKey());
        continue;
      }
      // Read anew for each origin, so a source removed during an earlier sync is noticed here.
      auto readingSources = services_.sources();
      const std::vector<Source> sources = co_await std::move(readingSources);
      const Source* source = nullptr;
      for (const Source& s : sources) {
        if (s.id == origin.id) {
          source = &s;
          break;
        }
      }
      if (!source) throw StateError("M3U source unavailable");
      std::function<QCoro::Task<bool>()> request = [this, id = origin.id,
                                                    profileId]() -> QCoro::Task<bool> {
        auto syncing = syncPlaylist(id, profileId);
        co_await std::move(syncing);
        co_return true;
      };
      // The reservation of 720 seconds exceeds the default playlist limit of 600, which leaves
      // room for the sync to time out within it.
      auto running = services_.queue->run<bool>(source->url, request, kPlaylistReservation);
      co_await std::move(running);
    } catch (...) {
      // Unlike in `observeStremio`, a deferral by the queue is caught here too and counts as a
      // failed refresh.
      failure = std::current_exception();
    }
    if (failure) {
      failed.insert(origin.serverKey());
      AppLogger::instance().warning(
          kObserverTag, "M3U refresh failed",
          nlohmann::ordered_json{{"error_type", bootSyncErrorTypeName(failure)}});
    }
  }
  co_return failed;
}

}  // namespace ombrix
