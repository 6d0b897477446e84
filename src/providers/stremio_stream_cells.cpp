/*
 * Gathers streams, series details and IMDb ids for a title from the installed add-ons and the
 * backend. The movie and episode cells both turn their request into one common ask, which is sent
 * to the matching add-ons side by side; the answers land in a shared collection that is then
 * stripped of repeats and put in priority order. Series details are instead asked of one add-on
 * after another until one answers. IMDb ids come from the backend and are remembered apart from
 * their auto-disposed cells. A failing add-on or look-up request counts as no answer rather than
 * failing the cell.
 */
#include "providers/stremio_stream_cells.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>

#include <QDebug>

#include "base/errors/describe_exception.h"
#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/stremio/stremio_addon_client.h"
#include "providers/api_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/http/http_exception.h"

namespace ombrix {

namespace {

using nlohmann::json;

// The host of an add-on's address, for log lines (never the address: it may
// carry credentials).
std::string addonHostForLog(const std::string& transportUrl) {
  const std::string base = StremioAddonClient::baseUrlOf(transportUrl);
  const size_t start = base.find("://");
  if (start == std::string::npos) return "?";
  // Without a slash after the scheme, find gives npos and the oversized count is cut at the end of
  // the string, so the whole rest is the authority.
  std::string authority = base.substr(start + 3, base.find('/', start + 3) - start - 3);
  // Cuts at the last "@", so an "@" inside the user part leaves nothing of it behind:
  // "u:p@box:7000" becomes "box:7000", with the port kept.
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  return authority;
}

// Leaving addonEntryId unset admits each installation; the type and id prefix tests apply even
// when one is named.
bool asksAddonForStreams(const StremioAddonEntry& entry, const std::string& type,
                         const std::string& idForPrefix,
                         const std::optional<std::string>& addonEntryId) {
  return (!addonEntryId || *addonEntryId == entry.id) && entry.manifest.providesStream(type) &&
         entry.manifest.handlesPrefix(idForPrefix);
}

// What the concurrent requests of one cell collect, in arrival order.
struct StreamCollection {
  std::vector<StremioStreamEntry> entries;
};

// Takes its arguments by value or shared pointer, so the suspended coroutine does not depend on
// the loop that started it. Exceptions end here: one add-on's failure adds no entries and leaves
// the others' results intact.
QCoro::Task<void> collectAddonStreams(std::shared_ptr<StremioAddonClient> client,
                                      std::shared_ptr<StreamCollection> into,
                                      StremioAddonEntry entry, std::string type, std::string itemId,
                                      bool includeUnavailable, bool keepEverything,
                                      bool logFailure) {
  try {
    auto fetching = client->fetchStreams(entry.transportUrl, type, itemId);
    const StremioStreamResponse answer = co_await std::move(fetching);
    // Keeping everything bypasses stremioStreamEntries, so includeUnavailable has no effect on
    // this branch.
    if (keepEverything) {
      for (const StremioStream& stream : answer.streams) {
        into->entries.push_back(
            StremioStreamEntry{entry.id, entry.name, entry.priorityOrder, stream});
      }
    } else {
      std::vector<StremioStreamEntry> kept =
          stremioStreamEntries(entry, answer, includeUnavailable);
      std::move(kept.begin(), kept.end(), std::back_inserter(into->entries));
    }
  } catch (...) {
    if (logFailure) {
      qCWarning(lcStremio).noquote()
          << "[stremio] fetchStreams" << entry.name.c_str() << "("
          << addonHostForLog(entry.transportUrl).c_str()
          << ") failed:" << describeException(std::current_exception()).c_str();
    }
  }
}

// One shape for both kinds of request. For a movie the two ids are equal; for an episode the
// add-on receives "tt1:2:5" while the prefix test sees "tt1".
struct StreamAsk {
  std::string type;
  std::string itemId;       // sent to the add-on
  std::string idForPrefix;  // tested against the id prefixes
  // Naming an installation does two things: it limits the ask to that add-on and lets streams that
  // merely carry an unavailable message through the filter.
  std::optional<std::string> addonEntryId;
  // Set, it keeps the streams unfiltered and turns off the failure log line.
  bool episode = false;
};

QCoro::Task<std::vector<StremioStreamEntry>> streamsAcrossAddons(state::Ref& ref, StreamAsk ask) {
  // Both cells are watched before the first wait, so a change of the add-on list or of the client
  // runs the whole ask again.
  auto listing = ref.watch(stremioAddonsProvider.future());
  std::shared_ptr<StremioAddonClient> client = ref.watch(stremioAddonClientProvider);
  const std::vector<StremioAddonEntry> addons = co_await std::move(listing);
  auto collection = std::make_shared<StreamCollection>();
  // Started at once, every request runs beside the others.
  std::vector<QCoro::Task<void>> running;
  for (const StremioAddonEntry& entry : addons) {
    if (!asksAddonForStreams(entry, ask.type, ask.idForPrefix, ask.addonEntryId)) continue;
    running.push_back(collectAddonStreams(client, collection, entry, ask.type, ask.itemId,
                                          ask.addonEntryId.has_value(), ask.episode, !ask.episode));
  }
  // Each task must be finished before the collection is moved out below. Waiting in list order
  // does not impose that order on the entries, which were added as the answers came in.
  for (auto& task : running) co_await std::move(task);
  co_return dedupedByBingeGroupInPriorityOrder(std::move(collection->entries));
}

QCoro::Task<std::optional<StremioSeriesMeta>> seriesMetaFromAddons(
    state::Ref& ref, StremioSeriesMetaRequest request) {
  // An empty id ends here, before any cell is watched or add-on asked.
  if (request.imdbId.empty()) co_return std::nullopt;
  auto listing = ref.watch(stremioAddonsProvider.future());
  std::shared_ptr<StremioAddonClient> client = ref.watch(stremioAddonClientProvider);
  const std::vector<StremioAddonEntry> addons = co_await std::move(listing);
  // The order of the list decides who is asked first, and the first reply that is fetched and read
  // without an exception ends the search.
  for (const StremioAddonEntry& entry : addons) {
    const StremioManifest& manifest = entry.manifest;
    // An add-on qualifies by offering the "meta" resource, declaring the type "series" and
    // accepting the id's prefix; the cheap manifest tests spare it a request it could not serve.
    if (!manifest.hasResource("meta") ||
        std::find(manifest.types.begin(), manifest.types.end(), "series") == manifest.types.end() ||
        !manifest.handlesPrefix(request.imdbId)) {
      continue;
    }
    try {
      auto fetching = client->fetchMeta(entry.transportUrl, "series", request.imdbId);
      const json reply = co_await std::move(fetching);
      co_return stremioMetaFromJson(reply);
    } catch (...) {
      // The next qualifying add-on is asked.
    }
  }
  co_return std::nullopt;
}

// A failure that a later read should not inherit: no answer at all, or a
// server error.
bool isPassingLookupFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const http::HttpException& e) {
    // A 500 or a time-out gives true, a 404 gives false. An exception of another type also gives
    // false, so it is treated as a lasting answer.
    return e.kind() != http::HttpErrorKind::badResponse || e.status() >= 500;
  } catch (...) {
    return false;
  }
}

// The answers of the IMDb look-up kept for the container's life.
struct ImdbLookupAnswers {
  // The type is part of the key because TMDB numbers movies and series separately, so one number
  // can stand for two titles. An empty value records that no IMDb id was found.
  std::map<std::pair<int64_t, std::string>, std::string> byTitle;
};

const state::Provider<std::shared_ptr<ImdbLookupAnswers>> imdbLookupAnswersProvider(
    [](state::Ref&) { return std::make_shared<ImdbLookupAnswers>(); },
    state::ProviderOptions{}.named("imdbLookupAnswersProvider"));

QCoro::Task<std::string> resolveImdbId(state::Ref& ref, ImdbIdRequest request) {
  std::shared_ptr<ImdbLookupAnswers> answers = ref.watch(imdbLookupAnswersProvider);
  const std::pair<int64_t, std::string> key{request.tmdbId, request.type};
  if (const auto it = answers->byTitle.find(key); it != answers->byTitle.end()) {
    co_return std::string(it->second);
  }
  std::string imdbId;
  try {
    // The client is read, not watched, so replacing it does not run this look-up again; it is
    // fetched only after the remembered answers gave nothing.
    std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
    auto sending =
        client->post("/addons/resolve", json{{"tmdb_id", request.tmdbId}, {"type", request.type}});
    const http::HttpResponse response = co_await std::move(sending);
    const json answer = response.json();
    // The key is tested before it is indexed, since operator[] on a const json object requires the
    // key to exist. A missing or non-string value leaves the id empty.
    if (answer.is_object() && answer.contains("imdb_id") && answer["imdb_id"].is_string()) {
      imdbId = answer["imdb_id"].get<std::string>();
    }
  } catch (...) {
    // Leaves without storing, so the next run asks again. Other failures fall through and are
    // stored as an empty id, which stops repeated requests for a title the backend turned down.
    if (isPassingLookupFailure(std::current_exception())) co_return std::string();
  }
  answers->byTitle[key] = imdbId;
  co_return imdbId;
}

}  // namespace

std::vector<StremioStreamEntry> stremioStreamEntries(const StremioAddonEntry& entry,
                                                     const StremioStreamResponse& response,
                                                     bool includeUnavailableMessages) {
  std::vector<StremioStreamEntry> entries;
  for (const StremioStream& stream : response.streams) {
    // A stream stays if it can be played, if it needs a debrid service, or, when asked for, if it
    // carries an unavailable message. The add-on's order is kept, and each entry is stamped with
    // the add-on's id, name and priority for the later merge.
    if (stream.isPlayable() || stream.needsDebrid() ||
        (includeUnavailableMessages && stream.unavailableMessage())) {
      entries.push_back(StremioStreamEntry{entry.id, entry.name, entry.priorityOrder, stream});
    }
  }
  return entries;
}

// Repeats are dropped first, in arrival order, then the rest is sorted. If add-on A (priority 2)
// sends g1, g1 and one stream without a group, and B (priority 1) sends g1, the result is B's g1,
// A's first g1, then A's ungrouped stream.
std::vector<StremioStreamEntry> dedupedByBingeGroupInPriorityOrder(
    std::vector<StremioStreamEntry> collected) {
  std::vector<StremioStreamEntry> kept;
  kept.reserve(collected.size());
  std::unordered_set<std::string> seen;
  for (StremioStreamEntry& entry : collected) {
    const std::optional<std::string>& group = entry.stream.behaviorHints.bingeGroup;
    // The add-on's id is part of the key, so equal groups from two add-ons both stay. Entries
    // without a group, or with an empty one, skip the insert and are always kept.
    if (group && !group->empty() && !seen.insert(entry.addonEntryId + ":" + *group).second) {
      continue;
    }
    kept.push_back(std::move(entry));
  }
  // The sort has to be stable: entries of equal priority, such as those of one add-on, keep their
  // order relative to each other. Lower numbers come first.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.priorityOrder < b.priorityOrder; });
  return kept;
}

const state::Family<state::FutureProvider<std::vector<StremioStreamEntry>>, StremioStreamRequest>
    stremioStreamsProvider =
        state::FutureProvider<std::vector<StremioStreamEntry>>::family<StremioStreamRequest>(
            [](state::Ref& ref,
               StremioStreamRequest request) -> QCoro::Task<std::vector<StremioStreamEntry>> {
              if (request.id.empty()) co_return std::vector<StremioStreamEntry>{};
              // The same id serves as the request id and as the one tested against the prefixes.
              StreamAsk ask{request.type, request.id, request.id, request.addonEntryId, false};
              auto streaming = streamsAcrossAddons(ref, std::move(ask));
              co_return co_await std::move(streaming);
            },
            state::ProviderOptions{}.named("stremioStreamsProvider"));

const state::Family<state::FutureProvider<std::vector<StremioStreamEntry>>,
                    StremioEpisodeStreamRequest>
    stremioEpisodeStreamsProvider =
        state::FutureProvider<std::vector<StremioStreamEntry>>::family<StremioEpisodeStreamRequest>(
            [](state::Ref& ref, StremioEpisodeStreamRequest request)
                -> QCoro::Task<std::vector<StremioStreamEntry>> {
              if (request.itemId.empty()) co_return std::vector<StremioStreamEntry>{};
              // Item "tt1", season 2, episode 5 asks for "tt1:2:5". The prefix test gets the bare
              // item id, and the type is fixed to "series".
              StreamAsk ask{"series",
                            request.itemId + ":" + std::to_string(request.season) + ":" +
                                std::to_string(request.episode),
                            request.itemId, request.addonEntryId, true};
              auto streaming = streamsAcrossAddons(ref, std::move(ask));
              co_return co_await std::move(streaming);
            },
            state::ProviderOptions{}.named("stremioEpisodeStreamsProvider"));

const state::Family<state::FutureProvider<std::optional<StremioSeriesMeta>>,
                    StremioSeriesMetaRequest>
    stremioSeriesMetaProvider =
        state::FutureProvider<std::optional<StremioSeriesMeta>>::family<StremioSeriesMetaRequest>(
            [](state::Ref& ref, StremioSeriesMetaRequest request) {
              return seriesMetaFromAddons(ref, std::move(request));
            },
            state::ProviderOptions{}.named("stremioSeriesMetaProvider"));

// The cell goes away once unused, but the stored answers do not, so building it again for a known
// title costs no request.
const state::Family<state::FutureProvider<std::string>, ImdbIdRequest> imdbIdProvider =
    state::FutureProvider<std::string>::family<ImdbIdRequest>(
        [](state::Ref& ref, ImdbIdRequest request) {
          return resolveImdbId(ref, std::move(request));
        },
        state::autoDispose().named("imdbIdProvider"));

}  // namespace ombrix
