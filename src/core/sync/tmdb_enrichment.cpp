// The work after a sync: TMDB backfill and validation through the backend's
// resolver, and the watch-history follow-ups of changed TMDB ids.
#include "core/sync/tmdb_enrichment.h"

#include <algorithm>
#include <chrono>

#include "base/async/async.h"
#include "core/sources/sync_failure.h"
#include "core/sync/tmdb_resolve.h"
#include "core/sync/user_catalogue_push.h"
#include "core/sync/xtream_source_probes.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_channel_repository.h"

namespace ombrix {

namespace {

constexpr size_t kResolveChunk = 1000;
constexpr int kReactiveIterations = 5;
constexpr size_t kReactiveThreshold = 100;
constexpr size_t kFlushEvery = 500;

std::string statusOf(const http::HttpException& e) {
  return e.response() ? std::to_string(e.response()->status) : "null";
}

bool isTransient(const http::HttpException& e) {
  using K = http::HttpErrorKind;
  switch (e.kind()) {
    case K::connectionTimeout:
    case K::sendTimeout:
    case K::receiveTimeout:
    case K::connectionError:
      return true;
    case K::badResponse: {
      const int status = e.status();
      return status == 408 || status >= 500;
    }
    default:
      return false;
  }
}

// The hits of a validation answer for rows of the page, split into those
// that confirm the row's stored TMDB id and those that change it.
struct TmdbValidation {
  std::vector<std::pair<std::string, TmdbResolveHit>> confirmations;
  std::vector<std::pair<std::string, TmdbResolveHit>> changes;
};

TmdbValidation validationOf(const nlohmann::json& answer,
                            const std::map<std::string, int64_t>& currentIds) {
  TmdbValidation validation;
  for (auto& [ref, hit] : parseTmdbResolveAnswer(answer)) {
    auto current = currentIds.find(ref);
    if (current == currentIds.end()) continue;
    if (hit.tmdbId == current->second) {
      validation.confirmations.emplace_back(ref, hit);
    } else {
      validation.changes.emplace_back(ref, hit);
    }
  }
  return validation;
}

}  // namespace

TmdbEnrichment::TmdbEnrichment(SyncContext& context, UserCataloguePush& push,
                               XtreamSourceProbes& probes)
    : context_(context),
      push_(push),
      probes_(probes),
      backend_(context.backend),
      db_(context.db),
      channels_(context.channels),
      clock_(context.clock),
      foregroundQueue_(context.foregroundQueue),
      backgroundQueue_(context.backgroundQueue),
      stopping_(context.stopping),
      alive_(context.alive),
      enqueueMutation_(context.enqueueMutation) {}

void TmdbEnrichment::debug(const std::string& line) const { context_.debug(line); }

void TmdbEnrichment::track(QCoro::Task<void> task, const char* tag) {
  context_.track(std::move(task), tag);
}

QCoro::Task<nlohmann::json> TmdbEnrichment::resolveBatch(std::string profileId,
                                                         std::string sourceId,
                                                         nlohmann::json items) {
  nlohmann::json body = nlohmann::json::object();
  body["items"] = std::move(items);
  http::HttpRequest request = http::HttpRequest::post(
      "/profiles/" + profileId + "/sources/" + sourceId + "/tmdb-resolve", body);
  request.timeouts.send = std::chrono::seconds(30);
  request.timeouts.receive = std::chrono::seconds(30);
  http::HttpResponse response = co_await backend_.send(request);
  nlohmann::json answer;
  try {
    answer = response.json();
  } catch (...) {
    answer = nullptr;
  }
  co_return answer;
}

QCoro::Task<void> TmdbEnrichment::runDeferredEnrichment(std::shared_ptr<QCoro::Task<void>> push,
                                                        CatalogueContentTypeSet contentTypes,
                                                        XtreamCreds credentials,
                                                        std::string profileId,
                                                        std::string sourceId) {
  const bool live = contentTypes.count(CatalogueContentType::live) > 0;
  if (!credentials.isM3u() && live) {
    XtreamSourceProbes::CredentialsLoader loader = [credentials]() -> QCoro::Task<XtreamCreds> {
      co_return credentials;
    };
    co_await probes_.refreshLiveFormats(sourceId, loader);
  }
  if (push) co_await std::move(*push);
  if (stopping_) co_return;
  if (contentTypes.count(CatalogueContentType::movie) ||
      contentTypes.count(CatalogueContentType::series)) {
    co_await backfillTmdbIds(profileId, sourceId, contentTypes);
    if (stopping_) co_return;
    co_await validateExistingTmdbIds(profileId, sourceId, contentTypes);
  }
  if (live && !stopping_)
    track(runReactiveBackfillLoop(profileId, sourceId), "sync_reactive_backfill");
}

QCoro::Task<void> TmdbEnrichment::runReactiveBackfillLoop(std::string profileId,
                                                          std::string sourceId) {
  std::weak_ptr<bool> alive = alive_;
  for (int i = 1; i <= kReactiveIterations; ++i) {
    // Tracked: closing the engine wakes this wait, and the engine waits for the end.
    try {
      co_await clock_->delay(std::chrono::seconds(300), context_.closing);
    } catch (const CancelledException&) {
      co_return;
    }
    if (!alive.lock() || stopping_) co_return;
    auto done = std::make_shared<bool>(false);
    SyncEnrichmentQueue::Job job = [this, profileId, sourceId, i, done]() -> QCoro::Task<void> {
      auto countTask = channels_.countNullTmdbChannels(sourceId, {"movie", "series"});
      const size_t remaining = static_cast<size_t>(co_await std::move(countTask));
      if (remaining > kReactiveThreshold) {
        debug("[sync] " + sourceId + ": reactive backfill iteration " + std::to_string(i) + "/" +
              std::to_string(kReactiveIterations) + " — " + std::to_string(remaining) +
              " null-tmdb rows remaining");
        CatalogueContentTypeSet all = allCatalogueContentTypes();
        co_await backfillTmdbIds(profileId, sourceId, all);
      } else {
        debug("[sync] " + sourceId + ": reactive backfill done — " + std::to_string(remaining) +
              " null-tmdb rows remaining (below threshold " + std::to_string(kReactiveThreshold) +
              ") after " + std::to_string(i) + " iterations");
        *done = true;
      }
    };
    try {
      co_await foregroundQueue_.schedule(std::move(job));
    } catch (const std::exception& e) {
      debug("[sync] " + sourceId + ": reactive backfill iteration " + std::to_string(i) +
            " failed: " + e.what());
    }
    if (*done) co_return;
  }
  debug("[sync] " + sourceId + ": reactive backfill loop exhausted — " +
        std::to_string(kReactiveIterations) +
        " iterations done, some rows may remain null (TMDB-unmatchable or still in server queue)");
}

QCoro::Task<void> TmdbEnrichment::backfillTmdbIds(std::string profileId, std::string sourceId,
                                                  CatalogueContentTypeSet contentTypes) {
  try {
    // The rows are read a chunk at a time, so that memory holds one request's
    // worth whatever the size of the catalogue.
    std::vector<std::string> types;
    for (const CatalogueContentType type :
         {CatalogueContentType::movie, CatalogueContentType::series}) {
      if (contentTypes.count(type)) types.emplace_back(toName(type));
    }
    auto countTask = channels_.countNullTmdbChannels(sourceId, types);
    const int64_t count = co_await std::move(countTask);
    if (count == 0) co_return;
    debug("[sync] " + sourceId + ": tmdb-resolve — " + std::to_string(count) +
          " null-tmdb movie/series rows to backfill");

    const int64_t generation = generations_[sourceId];
    auto hits = std::make_shared<TmdbHitsByType>();
    size_t hitCount = 0;
    for (const std::string& type : types) {
      auto& typeHits = (*hits)[type];
      std::optional<NullTmdbCursor> after;
      do {
        auto pageTask = channels_.nullTmdbChannelsPage(sourceId, type, after,
                                                       static_cast<int64_t>(kResolveChunk));
        NullTmdbChannelPage page = co_await std::move(pageTask);
        after = page.next;
        if (page.rows.empty()) break;
        nlohmann::json items = nlohmann::json::array();
        for (const auto& r : page.rows) {
          items.push_back(nlohmann::json(
              tmdbResolveItem(r.sourceLocalRef, r.name, r.type, std::nullopt, r.year)));
        }
        try {
          auto request = resolveBatch(profileId, sourceId, std::move(items));
          nlohmann::json answer = co_await std::move(request);
          for (auto& [ref, hit] : parseTmdbResolveAnswer(answer)) {
            typeHits.emplace_back(ref, hit);
            ++hitCount;
          }
        } catch (const http::HttpException& e) {
          debug("[sync] " + sourceId + ": tmdb-resolve chunk failed: " + e.what() +
                " (status=" + statusOf(e) + ")");
        }
      } while (after && !stopping_ && current(sourceId, generation));
      if (typeHits.empty()) hits->erase(type);
      if (stopping_ || !current(sourceId, generation)) break;
    }
    if (hitCount == 0) {
      debug(
          "[sync] " + sourceId +
          ": tmdb-resolve — 0 cache hits this sync (misses enqueued server-side, retry next sync)");
      co_return;
    }
    int64_t updated = 0;
    for (const auto& [type, typeHits] : *hits) {
      if (typeHits.empty()) continue;
      std::string t = type;
      std::function<QCoro::Task<int64_t>()> apply = [this, sourceId, typeHits = typeHits,
                                                     t]() -> QCoro::Task<int64_t> {
        auto task = channels_.applyTmdbMatches(sourceId, typeHits, t);
        co_return co_await std::move(task);
      };
      auto locked = db_.catalogueWriteMutex().protect(std::move(apply));
      updated += co_await std::move(locked);
    }
    if (updated > 0) co_await refreshBrowseOrder();
    debug("[sync] " + sourceId + ": tmdb-resolve — applied " + std::to_string(updated) +
          " tmdb_id (" + std::to_string(hitCount) + " resolved)");
    track(pushBackfilledCatalog(*hits, profileId, sourceId), "sync_backfill_push");
    track(rekeyOrphanHistory(*hits, profileId, sourceId), "sync_history_rekey");
  } catch (const std::exception& e) {
    debug("[sync] " + sourceId + ": tmdb backfill skipped: " + e.what());
  }
}

QCoro::Task<void> TmdbEnrichment::validateExistingTmdbIds(std::string profileId,
                                                          std::string sourceId,
                                                          CatalogueContentTypeSet contentTypes) {
  try {
    const DateTime cutoff =
        clock_->now().add(-std::chrono::duration_cast<Duration>(std::chrono::seconds(604800)));
    TmdbHitsByType corrections{{"movie", {}}, {"series", {}}};
    nlohmann::json followUps = nlohmann::json::array();
    size_t pending = 0;
    int64_t paged = 0, corrected = 0, confirmed = 0, touched = 0;

    auto flushFollowUps = [&]() -> QCoro::Task<void> {
      if (pending > 0) {
        TmdbHitsByType batch = corrections;
        co_await pushBackfilledCatalog(batch, profileId, sourceId);
        for (auto& [_, list] : corrections) list.clear();
        pending = 0;
      }
      if (!followUps.empty()) {
        nlohmann::json copy = followUps;
        co_await migrateWatchHistoryTmdb(copy, profileId);
        followUps = nlohmann::json::array();
      }
    };

    const int64_t generation = generations_[sourceId];
    for (const CatalogueContentType type :
         {CatalogueContentType::movie, CatalogueContentType::series}) {
      if (!contentTypes.count(type)) continue;
      std::optional<std::string> after;
      while (!stopping_ && current(sourceId, generation)) {
        std::string t(toName(type));
        std::vector<ValidatableTmdbChannelRow> page =
            co_await channels_.staleValidatedTmdbChannels(sourceId, after, t, cutoff);
        if (page.empty()) break;
        paged += static_cast<int64_t>(page.size());
        after = page.back().sourceLocalRef;
        nlohmann::json items = nlohmann::json::array();
        std::map<std::string, int64_t> currentIds;
        for (const auto& r : page) {
          items.push_back(
              nlohmann::json(tmdbResolveItem(r.sourceLocalRef, r.name, r.type, r.tmdbId, r.year)));
          currentIds[r.sourceLocalRef] = r.tmdbId;
        }
        try {
          auto request = resolveBatch(profileId, sourceId, std::move(items));
          nlohmann::json answer = co_await std::move(request);
          TmdbValidation validation = validationOf(answer, currentIds);
          const auto& confirmations = validation.confirmations;
          const auto& changes = validation.changes;
          if (!confirmations.empty() || !changes.empty()) {
            std::function<QCoro::Task<int64_t>()> apply = [this, sourceId, confirmations, changes,
                                                           t]() -> QCoro::Task<int64_t> {
              auto task = channels_.applyTmdbCorrections(sourceId, confirmations, changes, t);
              co_return co_await std::move(task);
            };
            auto locked = db_.catalogueWriteMutex().protect(std::move(apply));
            touched += co_await std::move(locked);
            corrected += static_cast<int64_t>(changes.size());
            confirmed += static_cast<int64_t>(confirmations.size());
          }
          for (auto& [ref, hit] : changes) {
            const int64_t old = currentIds[ref];
            corrections[t].emplace_back(ref, hit);
            ++pending;
            if (old >= 1) {
              nlohmann::ordered_json followUp;
              followUp["old_tmdb_id"] = old;
              followUp["new_tmdb_id"] = hit.tmdbId;
              followUp["content_type"] = t;
              followUps.push_back(nlohmann::json(followUp));
            }
            if (pending >= kFlushEvery) co_await flushFollowUps();
          }
        } catch (const http::HttpException& e) {
          debug("[sync] " + sourceId + ": tmdb-validate chunk failed: " + e.what() +
                " (status=" + statusOf(e) + ")");
        }
        if (page.size() < kResolveChunk) break;
      }
    }
    co_await flushFollowUps();
    if (touched > 0) co_await refreshBrowseOrder();
    if (paged == 0) co_return;
    debug("[sync] " + sourceId + ": tmdb-validate — " + std::to_string(paged) + " rows paged, " +
          std::to_string(corrected) + " corrections, " + std::to_string(confirmed) +
          " confirmations, " + std::to_string(touched) + " rows touched");
  } catch (const std::exception& e) {
    debug("[sync] " + sourceId + ": tmdb-validate skipped: " + e.what());
  }
}

// The grids' stored title order follows the new TMDB ids once per run, not
// once per written batch.
QCoro::Task<void> TmdbEnrichment::refreshBrowseOrder() {
  std::function<QCoro::Task<int64_t>()> refresh = [this]() -> QCoro::Task<int64_t> {
    auto task = channels_.refreshBrowseOrder();
    co_await std::move(task);
    co_return 0;
  };
  auto locked = db_.catalogueWriteMutex().protect(std::move(refresh));
  co_await std::move(locked);
}

QCoro::Task<void> TmdbEnrichment::pushBackfilledCatalog(TmdbHitsByType hits, std::string profileId,
                                                        std::string sourceId) {
  nlohmann::json entries = nlohmann::json::array();
  for (const auto& [type, list] : hits) {
    for (const auto& [_, hit] : list) {
      nlohmann::json entry = nlohmann::json::object();
      entry["tmdb_id"] = hit.tmdbId;
      entry["type"] = type;
      entries.push_back(std::move(entry));
    }
  }
  if (entries.empty()) co_return;
  try {
    auto post = push_.postMatchedCatalogue(profileId, sourceId, std::move(entries));
    co_await std::move(post);
  } catch (const SyncFailure& e) {
    debug("[sync] backfill user_catalog push failed for " + sourceId + ": " + e.what() + " (" +
          e.details().value_or("no details") + ")");
  } catch (const std::exception& e) {
    debug("[sync] backfill user_catalog push failed for " + sourceId + ": " + e.what());
  }
}

QCoro::Task<void> TmdbEnrichment::migrateWatchHistoryTmdb(nlohmann::json migrations,
                                                          std::string profileId) {
  const std::string path = "/profiles/" + profileId + "/history/migrate-tmdb";
  try {
    nlohmann::json body = nlohmann::json::object();
    body["migrations"] = migrations;
    http::HttpRequest request = http::HttpRequest::post(path, body);
    request.timeouts.send = std::chrono::seconds(30);
    request.timeouts.receive = std::chrono::seconds(30);
    co_await backend_.send(request);
    debug("[sync] tmdb-validate — migrated " + std::to_string(migrations.size()) +
          " watch-state rows");
  } catch (const http::HttpException& e) {
    debug(std::string("[sync] tmdb-validate watch-state migration failed: ") + e.what() +
          " (status=" + statusOf(e) + ")");
    // A transient failure would detach the history for good: hand each
    // migration to the offline queue, which replays it later.
    if (isTransient(e) && enqueueMutation_) {
      for (const auto& m : migrations) {
        nlohmann::json one = nlohmann::json::object();
        one["migrations"] = nlohmann::json::array({m});
        const std::string key = "history-migrate-tmdb:" + profileId + ":" +
                                m.value("content_type", std::string()) + ":" +
                                std::to_string(m.value("old_tmdb_id", int64_t(0)));
        detach(enqueueMutation_("POST", path, one, key), "sync_history_queue");
      }
    }
  } catch (const std::exception& e) {
    debug(std::string("[sync] tmdb-validate watch-state migration failed: ") + e.what());
  }
}

QCoro::Task<void> TmdbEnrichment::rekeyOrphanHistory(TmdbHitsByType hits, std::string profileId,
                                                     std::string sourceId) {
  nlohmann::json items = nlohmann::json::array();
  for (const CatalogueContentType kind :
       {CatalogueContentType::movie, CatalogueContentType::series}) {
    const std::string type(toName(kind));
    auto it = hits.find(type);
    if (it == hits.end()) continue;
    for (const auto& [ref, hit] : it->second) {
      nlohmann::ordered_json item;
      item["source_id"] = sourceId;
      item["source_local_ref"] = ref;
      item["tmdb_id"] = hit.tmdbId;
      item["content_type"] = type;
      items.push_back(nlohmann::json(item));
    }
  }
  if (items.empty()) co_return;
  const std::string path = "/profiles/" + profileId + "/history/rekey";
  try {
    nlohmann::json body = nlohmann::json::object();
    body["items"] = items;
    http::HttpRequest request = http::HttpRequest::post(path, body);
    request.timeouts.send = std::chrono::seconds(30);
    request.timeouts.receive = std::chrono::seconds(30);
    co_await backend_.send(request);
  } catch (const http::HttpException& e) {
    debug("[sync] rekey orphan history failed for " + sourceId + ": " + e.what() +
          " (status=" + statusOf(e) + ")");
    if (isTransient(e) && enqueueMutation_) {
      for (const auto& item : items) {
        nlohmann::json one = nlohmann::json::object();
        one["items"] = nlohmann::json::array({item});
        const std::string key = "history-rekey:" + profileId + ":" + sourceId + ":" +
                                item.value("source_local_ref", std::string());
        detach(enqueueMutation_("POST", path, one, key), "sync_history_queue");
      }
    }
  } catch (const std::exception& e) {
    debug("[sync] rekey orphan history failed for " + sourceId + ": " + e.what());
  }
}

QCoro::Task<void> TmdbEnrichment::hydrateSortMetadata(std::optional<SyncExecutionContext> execution,
                                                      std::string profileId, std::string sourceId) {
  try {
    const bool needed = co_await channels_.hasUnhydratedTmdbSortRows(sourceId);
    if (!needed) co_return;
    const bool foreground = !execution || execution->mode == SyncExecutionMode::blocking;
    SyncEnrichmentQueue& queue = foreground ? foregroundQueue_ : backgroundQueue_;
    SyncEnrichmentQueue::Job job = [this, profileId, sourceId]() -> QCoro::Task<void> {
      CatalogueContentTypeSet all = allCatalogueContentTypes();
      auto task = validateExistingTmdbIds(profileId, sourceId, all);
      co_await std::move(task);
    };
    co_await queue.schedule(std::move(job));
  } catch (const std::exception& e) {
    debug("[sync] " + sourceId + ": TMDB sort hydration deferred: " + e.what());
  }
}

double tmdbEnrichmentProgress(
    const std::vector<std::vector<std::pair<std::string, int64_t>>>& breakdowns) {
  int64_t total = 0;
  int64_t matched = 0;
  for (const auto& breakdown : breakdowns) {
    for (const auto& [key, count] : breakdown) {
      if (key == "movie" || key == "series") total += count;
      if (key == "movie_with_tmdb" || key == "series_with_tmdb") matched += count;
    }
  }
  if (total <= 0) return 1.0;
  return std::clamp(static_cast<double>(matched) / static_cast<double>(total), 0.0, 1.0);
}

}  // namespace ombrix
