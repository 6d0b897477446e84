// The category-scoped re-sync and the "already published" test.
#include <array>
#include <chrono>
#include <functional>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "core/sources/xtream/xtream_payload_parser.h"
#include "core/sync/sync_cancellation.h"
#include "core/sync/sync_orchestrator.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_category_repository.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_source_content_sync_state_repository.h"
#include "data/local/repositories/local_source_sync_state_repository.h"
#include "models/category_id.h"

namespace ombrix {

namespace {

// The text form of a JSON scalar ("12" for 12 and "12").
std::string scalarText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
  // A whole float loses its fraction, so 12.0 gives "12" and matches an id sent as 12. A value
  // such as 12.5 keeps its JSON text.
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (d == static_cast<double>(static_cast<int64_t>(d)))
      return std::to_string(static_cast<int64_t>(d));
    return value.dump();
  }
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  // Null, arrays and objects give an empty text, which matchingTargets takes as a missing id or
  // name.
  return {};
}

// Rounds down on both sides of zero: 1,999,999 microseconds give 1 and -1 gives -1, where plain
// division would give 0. hasPublishedSince compares times in this form.
int64_t wholeSeconds(const DateTime& t) {
  const int64_t micros = t.microsecondsSinceEpoch();
  return micros >= 0 ? micros / 1'000'000 : -((-micros + 999'999) / 1'000'000);
}

// A provider category that a category-scoped re-sync downloads.
struct CategoryTarget {
  CatalogueContentType type;
  std::string categoryId;
};

// The panel's category lists, each an array (empty for an answer that is
// not). Its implicit moves call the json members' invariant check, which only
// asserts: nothing here throws.
struct PanelCategoryLists {  // NOLINT(bugprone-exception-escape)
  nlohmann::json vod;
  nlohmann::json series;
  nlohmann::json live;
};

// The streams downloaded for each target by provider category id, in the
// slots of films, series and live.
using CategoryStreams = std::array<std::map<std::string, nlohmann::json>, 3>;

// One panel request. The frame holds the client, also when a failure leaves
// the other requests running.
QCoro::Task<nlohmann::json> fetchFromPanel(std::shared_ptr<XtreamClient> client,
                                           std::string action) {
  const std::string url = client->apiURL(action);
  co_return co_await client->getWithRetry(url, 1);
}

// The panel's three category lists, requested together.
QCoro::Task<PanelCategoryLists> fetchCategoryLists(std::shared_ptr<XtreamClient> client) {
  std::string vodAction = "get_vod_categories";
  std::string seriesAction = "get_series_categories";
  std::string liveAction = "get_live_categories";
  // A QCoro task starts to run when it is created, so all three requests are under way before the
  // first is awaited. Awaiting each call in place would make them run in turn.
  auto vodTask = fetchFromPanel(client, vodAction);
  auto seriesTask = fetchFromPanel(client, seriesAction);
  auto liveTask = fetchFromPanel(client, liveAction);
  PanelCategoryLists lists;
  lists.vod = co_await std::move(vodTask);
  lists.series = co_await std::move(seriesTask);
  lists.live = co_await std::move(liveTask);
  // An object or null in place of a list becomes an empty array. It then adds no targets, and the
  // other two types still go on.
  for (nlohmann::json* list : {&lists.vod, &lists.series, &lists.live}) {
    if (!list->is_array()) *list = nlohmann::json::array();
  }
  co_return lists;
}

// The provider categories whose local ids (made from their names) are among
// `categoryIds`: films, then series, then live, each in the panel's order.
std::vector<CategoryTarget> matchingTargets(const PanelCategoryLists& lists,
                                            const std::set<std::string>& categoryIds,
                                            const std::string& sourceId) {
  std::vector<CategoryTarget> targets;
  auto choose = [&](const nlohmann::json& list, CatalogueContentType type) {
    for (const auto& entry : list) {
      // value() throws on anything but an object, so other entries are passed over first. A
      // missing key gives null, then an empty text, and is skipped below.
      if (!entry.is_object()) continue;
      const std::string id = scalarText(entry.value("category_id", nlohmann::json()));
      const std::string name = scalarText(entry.value("category_name", nlohmann::json()));
      if (id.empty() || name.empty()) continue;
      // Names make the local ids, so two entries with the same name in one list give the same id
      // and both become targets. With ids 5 and 9 both called "News" under live, one wanted local
      // id leads to two downloads.
      if (categoryIds.count(canonicalCategoryId(name, sourceId, toName(type))))
        targets.push_back({type, id});
    }
  };
  choose(lists.vod, CatalogueContentType::movie);
  choose(lists.series, CatalogueContentType::series);
  choose(lists.live, CatalogueContentType::live);
  return targets;
}

// How far a category-scoped download is: the targets done, and the label of
// the target it is at (none at the start).
using CategoryDownloadProgress =
    std::function<void(int64_t done, std::optional<std::string> label)>;

// The streams of each target, one request after the other. `onProgress` hears
// the start, then each target before and after its request.
QCoro::Task<CategoryStreams> downloadCategoryStreams(std::shared_ptr<XtreamClient> client,
                                                     std::vector<CategoryTarget> targets,
                                                     CategoryDownloadProgress onProgress) {
  onProgress(0, std::nullopt);
  CategoryStreams streams;
  for (size_t i = 0; i < targets.size(); ++i) {
    const CategoryTarget& t = targets[i];
    // The slot must agree with CategoryStreams and with the order in which categoryPayload reads
    // it: 0 films, 1 series, 2 live.
    const int slot = t.type == CatalogueContentType::movie    ? 0
                     : t.type == CatalogueContentType::series ? 1
                                                              : 2;
    const char* label = slot == 0 ? "films" : slot == 1 ? "series" : "live";
    onProgress(static_cast<int64_t>(i), label);
    std::string action = (slot == 0   ? "get_vod_streams&category_id="
                          : slot == 1 ? "get_series&category_id="
                                      : "get_live_streams&category_id=") +
                         t.categoryId;
    auto request = fetchFromPanel(client, action);
    nlohmann::json answer = co_await std::move(request);
    // An answer that is not an array is dropped without an error, and the category then has no key
    // in streams. An empty array is stored, so a category without streams still counts as
    // downloaded.
    if (answer.is_array()) streams[slot][t.categoryId] = std::move(answer);
    // Counts the target even when its answer was dropped, so the last call reaches the total. With
    // two targets the counts run 0, 0, 1, 1, 2.
    onProgress(static_cast<int64_t>(i + 1), label);
  }
  co_return streams;
}

// The payload the parser reads: the downloaded streams and the categories
// they belong to.
nlohmann::json categoryPayload(const PanelCategoryLists& lists, const CategoryStreams& streams) {
  // Keeps a category only if its streams were stored. The id goes through scalarText as in
  // matchingTargets, because the map keys were made that way; comparing raw JSON would miss a
  // numeric id.
  auto kept = [](const nlohmann::json& list, const std::map<std::string, nlohmann::json>& stored) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& entry : list) {
      if (entry.is_object() &&
          stored.count(scalarText(entry.value("category_id", nlohmann::json()))))
        out.push_back(entry);
    }
    return out;
  };
  nlohmann::json payload = nlohmann::json::object();
  payload["vod_categories"] = kept(lists.vod, streams[0]);
  payload["series_categories"] = kept(lists.series, streams[1]);
  payload["live_categories"] = kept(lists.live, streams[2]);
  // Each map becomes a JSON object from provider category id to its array of streams.
  payload["vod_streams"] = nlohmann::json(streams[0]);
  payload["series_list"] = nlohmann::json(streams[1]);
  payload["live_streams"] = nlohmann::json(streams[2]);
  return payload;
}

}  // namespace

// True only if the source state fits the version asked for and each requested content type was
// synced at or after notBefore, to the second. With an empty type set the source-level checks
// alone decide.
QCoro::Task<bool> SyncOrchestrator::hasPublishedSince(std::optional<int64_t> connectionVersion,
                                                      CatalogueContentTypeSet contentTypes,
                                                      std::optional<int64_t> definitionVersion,
                                                      DateTime notBefore, std::string sourceId) {
  std::optional<LocalSourceSyncState> state = co_await syncStates_.byId(sourceId);
  if (!state || !state->lastSyncAt) co_return false;
  // The connection version decides when both sides have one, and the definition version is then
  // not looked at. The latter is compared only as a fallback, and a stored state without it does
  // not match.
  if (connectionVersion && state->lastSyncedConnectionVersion) {
    if (*state->lastSyncedConnectionVersion != *connectionVersion) co_return false;
  } else if (definitionVersion) {
    if (state->lastSyncedDefinitionVersion != definitionVersion) co_return false;
  }
  ContentSyncStates rows = co_await contentStates_->bySource(sourceId);
  // Whole seconds let a sync from the same second pass: notBefore at 10.9 s and a last sync at
  // 10.2 s both become 10.
  const int64_t floor = wholeSeconds(notBefore);
  for (CatalogueContentType type : contentTypes) {
    auto it = rows.find(type);
    if (it == rows.end() || !it->second.lastSyncAt) co_return false;
    if (wholeSeconds(*it->second.lastSyncAt) < floor) co_return false;
  }
  co_return true;
}

// Elapsed time comes from the monotonic clock, so a change of the wall clock does not disturb it.
// Counts, label and message are left to the caller.
SyncProgressEvent SyncOrchestrator::categoryEvent(
    SyncPhase phase, const std::string& sourceId, const std::string& profileId,
    std::chrono::steady_clock::time_point started) const {
  SyncProgressEvent e;
  e.sourceId = sourceId;
  e.profileId = profileId;
  e.phase = phase;
  e.elapsed = std::chrono::duration_cast<Duration>(clock_->monotonic() - started);
  return e;
}

QCoro::Task<SyncResult> SyncOrchestrator::syncCategories(
    CancelToken cancelToken, std::set<std::string> categoryIds,
    std::optional<SyncExecutionContext> execution, std::string profileId, std::string sourceId) {
  // An exception from this call and the return for an empty set both come before the try block, so
  // neither sends a progress event.
  throwIfShareEnded(sourceId);
  if (categoryIds.empty()) co_return SyncResult::empty();
  const auto started = clock_->monotonic();
  auto event = [&](SyncPhase phase) { return categoryEvent(phase, sourceId, profileId, started); };
  // Tested at each send, since the progress may be closed while this coroutine is suspended. The
  // run then goes on without events.
  auto add = [this](SyncProgressEvent e) {
    if (!progressClosed_) progress_.add(std::move(e));
  };

  std::exception_ptr failure;
  SyncResult result;
  try {
    add(event(SyncPhase::credentials));
    XtreamCreds creds = co_await inputs_.fetchCredentials(profileId, sourceId, cancelToken);
    // For an M3U source the requested ids are not used: syncSource runs in full and its result is
    // returned as it is.
    if (creds.isM3u()) {
      debug("[sync] " + sourceId +
            ": M3U source, falling back to full sync for category-scoped re-sync");
      SyncRunOptions plain;
      SyncResult full = co_await syncSource(sourceId, cancelToken, profileId, plain);
      co_return full;
    }

    // Panel requests go through the Xtream client like every other panel
    // request: its limits, its cancel token, no backend headers or cache.
    std::shared_ptr<XtreamClient> client = xtreamClientFactory_(
        creds.xtreamHost, creds.xtreamUsername, creds.xtreamPassword, cancelToken);
    PanelCategoryLists lists = co_await fetchCategoryLists(client);
    const std::vector<CategoryTarget> targets = matchingTargets(lists, categoryIds, sourceId);
    // Nothing is written in this case and no complete event follows; the caller gets a normal
    // result that carries the elapsed time.
    if (targets.empty()) {
      debug("[sync] " + sourceId + ": no matching provider categories for " +
            std::to_string(categoryIds.size()) + " local IDs — provider may have renamed them");
      SyncResult none;
      none.elapsed = std::chrono::duration_cast<Duration>(clock_->monotonic() - started);
      co_return none;
    }

    const int64_t total = static_cast<int64_t>(targets.size());
    CategoryDownloadProgress onProgress = [&](int64_t done, std::optional<std::string> label) {
      SyncProgressEvent e = event(SyncPhase::download);
      e.processed = done;
      e.total = total;
      e.subLabel = std::move(label);
      add(e);
    };
    auto download = downloadCategoryStreams(client, targets, std::move(onProgress));
    const CategoryStreams streams = co_await std::move(download);
    // A cancel during the download ends the run before anything is parsed or written. The token is
    // not read again below.
    if (cancelToken.isCancelled()) throw syncCancelled("sync cancelled");

    add(event(SyncPhase::parse));
    auto payload = std::make_shared<nlohmann::json>(categoryPayload(lists, streams));
    auto parse = parseCategoryPayload(payload, profileId, sourceId);
    ParsedCatalogue catalogue = co_await std::move(parse);
    const int64_t rows = static_cast<int64_t>(catalogue.channels.size());
    SyncProgressEvent upsert = event(SyncPhase::upsert);
    upsert.processed = 0;
    upsert.total = rows;
    add(upsert);
    debug("[sync] " + sourceId + ": partial sync — " + std::to_string(rows) + " channels across " +
          std::to_string(total) + " categories");
    // The matched items, like the row count above, must be taken before the catalogue is moved
    // into the write.
    nlohmann::json pushed = UserCataloguePush::matchedItemsOf(catalogue);
    auto write = writeCategoryCatalogue(std::move(catalogue), std::move(execution), sourceId);
    const DiffStats diff = co_await std::move(write);

    add(event(SyncPhase::push));
    // The push is handed to track and not awaited here, so the complete event and the result do
    // not wait for it. It starts only after the write has succeeded.
    track(push_.pushUserCatalog(std::move(pushed), profileId, sourceId), "sync_push");
    SyncProgressEvent complete = event(SyncPhase::complete);
    complete.message = "partial: " + std::to_string(rows);
    add(complete);
    // The item count is the number of channels left after the hidden filter, not the number that
    // changed. The deleted count is fixed at 0 because a category-scoped write deletes nothing.
    result = SyncResult{rows, std::chrono::duration_cast<Duration>(clock_->monotonic() - started),
                        diff.inserted, diff.updated, 0};
  } catch (...) {
    failure = std::current_exception();
  }
  // A cancel also comes through here: it sends an error event with its text, and the caller gets
  // the same exception.
  if (failure) {
    const std::string text = describeException(failure);
    SyncProgressEvent error = event(SyncPhase::error);
    error.message = text;
    add(error);
    debug("[sync] " + sourceId + ": partial sync failed: " + text);
    std::rethrow_exception(failure);
  }
  co_return result;
}

QCoro::Task<DiffStats> SyncOrchestrator::writeCategoryCatalogue(
    ParsedCatalogue catalogue, std::optional<SyncExecutionContext> execution,
    std::string sourceId) {
  std::function<QCoro::Task<void>()> beforePublish;
  if (execution && execution->beforePublish) beforePublish = execution->beforePublish;
  auto apply = writer_.applyToDb(beforePublish, std::move(catalogue), sourceId, true);
  DiffStats diff = co_await std::move(apply);
  debug("[sync] " + sourceId + ": partial diff-apply — inserted=" + std::to_string(diff.inserted) +
        " updated=" + std::to_string(diff.updated) + " (no deletes)");
  co_return diff;
}

QCoro::Task<ParsedCatalogue> SyncOrchestrator::parseCategoryPayload(
    std::shared_ptr<nlohmann::json> payload, std::string profileId, std::string sourceId) {
  // The job shares ownership of the payload and has its own copy of the id, so it needs nothing
  // from this frame while it runs on the worker.
  auto parseJob = [payload, sourceId] {
    return XtreamPayloadParser::parseCatalogue(*payload, sourceId);
  };
  ParsedCatalogue catalogue = co_await runInBackground(std::move(parseJob));

  auto hidden = co_await inputs_.fetchHiddenCategoryIds(profileId);
  // The filter runs before the caller counts, pushes or writes, so channels found only in hidden
  // categories reach none of these steps.
  if (!hidden.empty()) {
    int64_t removed = 0;
    catalogue = SyncSourceInputs::filterHiddenFromParsed(std::move(catalogue), hidden, &removed);
    if (removed > 0) {
      debug("[sync] " + sourceId + ": partial sync skipped " + std::to_string(removed) +
            " hidden-only channels");
    }
  }
  co_return catalogue;
}

}  // namespace ombrix
