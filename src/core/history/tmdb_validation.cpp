/*
 * Checks one catalogue row against the backend's TMDB resolver and stores the outcome. The row is
 * read first and must be due; it then goes out as a request with a single item, and the answer is
 * written locally under the catalogue lock. Only after that write is the watch history moved, and
 * only for a changed id. Errors before or during the write end in a debug line and false, while a
 * failed history move still gives true.
 */
#include "core/history/tmdb_validation.h"

#include <QDebug>

#include "base/async/async.h"
#include "base/async/cancel_token.h"
#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/sync/tmdb_resolve.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_channel_repository.h"

namespace ombrix {

namespace {

using nlohmann::json;

void validationDebug(const std::string& line) {
  qCDebug(lcTmdb).noquote() << QString::fromStdString(line);
}

}  // namespace

QCoro::Task<bool> ensureTmdbValidated(TmdbValidationServices services, std::string channelId) {
  try {
    std::optional<LocalChannel> row;
    {
      auto finding = services.channels->findById(channelId);
      row = co_await std::move(finding);
    }
    if (!row || (row->type != "movie" && row->type != "series")) co_return false;
    if (!row->tmdbId || *row->tmdbId < 1) co_return false;
    const DateTime now = services.clock->now();
    // A row checked three days ago lies after the limit of now minus seven days and is skipped;
    // one checked eight days ago, or never, goes on.
    if (row->tmdbValidatedAt &&
        row->tmdbValidatedAt->isAfter(
            now.subtract(std::chrono::duration_cast<Duration>(kTmdbValidationInterval)))) {
      co_return false;
    }
    std::string profileId;
    {
      auto profiling = services.currentProfileId();
      profileId = co_await std::move(profiling);
    }
    json body = json::object();
    body["items"] = json::array({json(tmdbResolveItem(row->sourceLocalRef, row->cleanedName,
                                                      row->type, row->tmdbId, row->year))});
    body["items"][0]["live"] = true;
    http::HttpRequest request = http::HttpRequest::post(
        "/profiles/" + profileId + "/sources/" + row->sourceId + "/tmdb-resolve", body);
    CancelToken token;
    // Handed over before sending, so that the timeout branch can cancel the request that is still
    // under way.
    request.cancelToken = token;
    http::HttpResponse response;
    try {
      auto asking =
          withTimeout(services.backend->send(std::move(request)), kTmdbValidationResolveLimit,
                      "the TMDB resolver did not answer", *services.clock);
      response = co_await std::move(asking);
    } catch (const TimeoutException&) {
      token.cancel("tmdb validation timed out");
      // Passed on to the outer handler, which logs it and lets the function return false.
      throw;
    }
    const json reply = response.json();
    // Leaving here writes nothing, so the stored check time stays as it was and the row remains
    // due.
    if (!reply.is_object() || !reply.contains("resolved") || !reply["resolved"].is_array()) {
      co_return false;
    }
    std::optional<TmdbResolveHit> hit;
    // Matched by the source's own reference; answers for other references are passed over.
    for (auto& [ref, found] : parseTmdbResolveAnswer(reply)) {
      if (ref == row->sourceLocalRef) {
        hit = std::move(found);
        break;
      }
    }
    if (!hit) co_return false;
    const int64_t oldId = *row->tmdbId;
    // Exactly one list receives the hit. With the old id 100, an answer of 100 goes to confirmed
    // and an answer of 200 to corrected.
    std::vector<std::pair<std::string, TmdbResolveHit>> confirmed;
    std::vector<std::pair<std::string, TmdbResolveHit>> corrected;
    (hit->tmdbId == oldId ? confirmed : corrected).emplace_back(row->sourceLocalRef, *hit);
    {
      // The resolver has already answered at this point, so a slow backend does not keep other
      // catalogue writers waiting for the lock.
      std::shared_ptr<LocalChannelRepository> channels = services.channels;
      auto writing = services.database->catalogueWriteMutex().protect(
          [channels, sourceId = row->sourceId, confirmed, corrected,
           type = row->type]() -> QCoro::Task<int64_t> {
            co_return co_await channels->applyTmdbCorrections(sourceId, confirmed, corrected, type);
          });
      co_await std::move(writing);
    }
    // A confirmed id leaves no history to move, and the callback may be unset.
    if (!corrected.empty() && services.migrateHistory) {
      json migration = json::object();
      migration["old_tmdb_id"] = oldId;
      migration["new_tmdb_id"] = hit->tmdbId;
      migration["content_type"] = row->type;
      // Has its own handler because the local correction is already stored; the outer one would
      // report the whole check as skipped.
      try {
        auto migrating = services.migrateHistory(json::array({migration}), profileId);
        co_await std::move(migrating);
      } catch (const std::exception& e) {
        // The correction stays; the row is not checked again for a week.
        validationDebug("[tmdb-validate] migrate-tmdb failed for " + channelId + " (" +
                        std::to_string(oldId) + " \u2192 " + std::to_string(hit->tmdbId) +
                        "): " + e.what());
      }
    }
    co_return true;
  } catch (const std::exception& e) {
    validationDebug("[tmdb-validate] skipped for " + channelId + ": " + e.what());
  } catch (...) {
    validationDebug("[tmdb-validate] skipped for " + channelId + ": unknown error");
  }
  co_return false;
}

}  // namespace ombrix
