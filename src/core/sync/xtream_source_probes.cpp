// Per-source probes of an Xtream panel: live output formats and catch-up mode.
#include "core/sync/xtream_source_probes.h"

#include <algorithm>
#include <chrono>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "core/sources/sync_failure.h"
#include "core/sync/parsed_catalogue_writer.h"
#include "core/sync/sync_cancellation.h"
#include "core/sync/sync_source_inputs.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_source_sync_state_repository.h"
#include "data/local/stores/app_meta_table_storage.h"
#include "data/local/stores/xtream_live_formats.h"

namespace ombrix {

namespace {

// The kind of an error, never its message (it could quote a panel answer).
std::string errorKind(const std::exception_ptr& error) {
  // An exception_ptr cannot be inspected directly, so it is rethrown to find its type. The general
  // std::exception branch must stay behind the specific ones, or it would catch those derived from
  // it first.
  try {
    std::rethrow_exception(error);
  } catch (const TimeoutException&) {
    return "TimeoutException";
  } catch (const http::HttpException&) {
    return "HttpException";
  } catch (const SyncFailure&) {
    return "SyncFailure";
  } catch (const FormatException&) {
    return "FormatException";
  } catch (const TypeError&) {
    return "TypeError";
  } catch (const StateError&) {
    return "StateError";
  } catch (const std::exception&) {
    return "Exception";
  } catch (...) {
    return "unknown";
  }
}

}  // namespace

XtreamSourceProbes::XtreamSourceProbes(SyncContext& context, SyncSourceInputs& inputs,
                                       ParsedCatalogueWriter& writer)
    : context_(context),
      inputs_(inputs),
      writer_(writer),
      backend_(context.backend),
      db_(context.db),
      syncStates_(context.syncStates),
      appMeta_(context.appMeta.get()),
      clock_(context.clock),
      xtreamClientFactory_(context.xtreamClientFactory) {}

void XtreamSourceProbes::debug(const std::string& line) const { context_.debug(line); }

// Wraps the credential fetch in a loader, so that it runs only if this call really starts a
// refresh; a call that joins a running one never fetches. The loader lives in this frame, which
// lasts until the awaited refresh has ended.
QCoro::Task<void> XtreamSourceProbes::refreshLiveFormats(std::string sourceId,
                                                         std::string profileId) {
  CredentialsLoader loader = [this, profileId, sourceId]() -> QCoro::Task<XtreamCreds> {
    std::optional<CancelToken> none;
    co_return co_await inputs_.fetchCredentials(profileId, sourceId, none);
  };
  co_await refreshLiveFormats(sourceId, loader);
}

// Runs at most one refresh per source at a time; a second call waits for the first and returns
// with it, its own loader unused. Failures are printed by kind and not thrown, so neither the
// starter nor those waiting learn the outcome.
QCoro::Task<void> XtreamSourceProbes::refreshLiveFormats(std::string sourceId,
                                                         CredentialsLoader loader) {
  auto running = liveFormatRefreshes_.find(sourceId);
  if (running != liveFormatRefreshes_.end()) {
    // Holds its own reference, because the running refresh erases the map entry before it
    // completes.
    auto shared = running->second;
    co_await shared->wait();
    co_return;
  }
  auto completion = std::make_shared<SharedCompletion>();
  // There is no co_await between the lookup and this entry, so on one thread two calls cannot both
  // find the source idle.
  liveFormatRefreshes_[sourceId] = completion;
  // The failure is kept until after the try block, so that the cleanup at the end runs on success
  // and failure alike.
  std::exception_ptr failure;
  try {
    CancelToken token;
    XtreamCreds creds = co_await loader();
    throwIfShareEnded(sourceId);
    // An M3U source or one without a host has no panel to ask; it ends quietly, with nothing
    // stored or printed.
    if (!creds.isM3u() && !creds.xtreamHost.empty()) {
      std::shared_ptr<XtreamClient> client =
          xtreamClientFactory_(creds.xtreamHost, creds.xtreamUsername, creds.xtreamPassword, token);
      auto authenticate = [client]() -> QCoro::Task<nlohmann::json> {
        // The frame's own copy: the lambda (and its capture) may go first.
        auto keep = client;  // NOLINT(performance-unnecessary-copy-initialization)
        co_return co_await keep->authenticate();
      };
      nlohmann::json answer;
      // Held back so that the client is closed on both paths before the failure travels on.
      std::exception_ptr authFailure;
      try {
        auto limited = withTimeout(authenticate(), std::chrono::seconds(10),
                                   "Xtream live format detection", *clock_);
        answer = co_await std::move(limited);
      } catch (...) {
        authFailure = std::current_exception();
      }
      if (authFailure) {
        try {
          std::rethrow_exception(authFailure);
        } catch (const TimeoutException&) {
          // After a timeout the login may still be under way, so the token given to the client is
          // cancelled. Other failures leave the token alone.
          token.cancel("Xtream live format detection");
        } catch (...) {
        }
      }
      client->close();
      if (authFailure) std::rethrow_exception(authFailure);

      nlohmann::json allowed;
      auto info = answer.find("user_info");
      if (info != answer.end() && info->is_object()) {
        // A missing member becomes null, so fromProvider decides in one place what counts as
        // usable. If it yields no set, nothing is written and the stored values stay as they were.
        allowed = info->value("allowed_output_formats", nlohmann::json());
      }
      std::optional<XtreamFormatSet> formats = XtreamLiveFormats::fromProvider(allowed);
      if (formats) {
        // Asked a second time because the login may have taken seconds, and nothing should be
        // written if the share ended meanwhile.
        throwIfShareEnded(sourceId);
        // The flag is derived from the same set that is saved: a set of ts and m3u8 gives true, ts
        // alone gives false.
        const bool hls = std::find(formats->begin(), formats->end(), "m3u8") != formats->end();
        // Both writes go into one function for a single catalogue transaction, as the formats and
        // the flag must agree. The values are captured by copy.
        std::function<QCoro::Task<void>()> store = [this, sourceId, formats,
                                                    hls]() -> QCoro::Task<void> {
          XtreamLiveFormats liveFormats(*appMeta_);
          auto save = liveFormats.save(sourceId, *formats);
          co_await std::move(save);
          auto flag = syncStates_.updateSupportsHls(sourceId, hls);
          co_await std::move(flag);
        };
        co_await writer_.inCatalogueTransaction(std::move(store));
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    debug("[sync] " + sourceId + ": live format detection skipped: " + errorKind(failure));
  }
  // Erased before completing: a waiter that resumes and asks again must start a new refresh, not
  // join the finished one. Both steps must also follow a failure, or the waiters would never
  // resume and later calls would join them.
  liveFormatRefreshes_.erase(sourceId);
  completion->complete();
}

// Returns true only once a detected mode has been sent to the backend, and false when there is
// nothing to detect. Failures of the query, the panel or the backend are thrown to the caller.
QCoro::Task<bool> XtreamSourceProbes::detectCatchupModeForSource(std::string profileId,
                                                                 std::string sourceId) {
  // One live channel with an archive serves as the sample for the whole source. There is no ORDER
  // BY, so which one is picked is not fixed. The query runs first, sparing a source without such
  // channels the credential fetch and the panel calls.
  std::string sql =
      "SELECT source_local_ref FROM local_channels WHERE source_id = ? AND type = 'live' AND "
      "tv_archive = 1 AND source_local_ref != '' LIMIT 1";
  db::SqlArgs args = db::args(sourceId);
  auto query = db_.select(sql, args);
  db::ResultSet rows = co_await std::move(query);
  if (rows.empty()) co_return false;
  const std::string streamId = rows[0][0].asText();
  std::optional<CancelToken> none;
  XtreamCreds creds = co_await inputs_.fetchCredentials(profileId, sourceId, none);
  // A source that already has a catch-up mode is left alone, so detection does not replace it.
  if (creds.isM3u() || creds.catchupUrlMode || creds.xtreamHost.empty()) co_return false;
  std::shared_ptr<XtreamClient> client =
      xtreamClientFactory_(creds.xtreamHost, creds.xtreamUsername, creds.xtreamPassword, none);
  nlohmann::json listings = co_await client->getSimpleDataTable(streamId);
  // Detection works from the listings of the sample stream; without any, no mode is sent and a
  // later run can try again.
  if (!listings.is_array() || listings.empty()) {
    debug("[sync] " + sourceId + ": catchup detection — no EPG listings for stream " + streamId +
          ", skipping");
    co_return false;
  }
  const std::string mode = co_await client->detectCatchupURLMode(streamId, listings);
  nlohmann::json body = nlohmann::json::object();
  body["mode"] = mode;
  http::HttpRequest request = http::HttpRequest::post(
      "/profiles/" + profileId + "/sources/" + sourceId + "/catchup-mode", body);
  request.timeouts.send = std::chrono::seconds(30);
  request.timeouts.receive = std::chrono::seconds(30);
  // A failed send throws here, so the line below is printed only after the request went through.
  co_await backend_.send(request);
  debug("[sync] " + sourceId + ": detected catchup mode=" + mode + " (persisted)");
  co_return true;
}

}  // namespace ombrix
