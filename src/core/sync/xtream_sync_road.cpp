// The Xtream road: concurrent spool downloads with retries and a sequential
// fallback, the fingerprint skip, then the buffered or the streamed write.
#include "core/sync/xtream_sync_road.h"

#include <QMetaObject>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/io/path_not_found_exception.h"
#include "core/preferences/token_storage.h"
#include "core/sources/sync_failure.h"
#include "core/sources/xtream/xtream_scratch_stager.h"
#include "core/sync/catalogue_fingerprint.h"
#include "core/sync/parsed_catalogue_writer.h"
#include "core/sync/store_progress_relay.h"
#include "core/sync/sync_cancellation.h"
#include "core/sync/sync_source_inputs.h"
#include "core/sync/xtream_spool_parse.h"
#include "data/local/app_database.h"
#include "data/local/repositories/catalogue_scratch_file.h"
#include "data/local/repositories/local_catalogue_sync_writer.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_source_content_sync_state_repository.h"
#include "data/local/repositories/local_source_sync_state_repository.h"
#include "runtime/platform/sync_temp_workspace.h"

namespace ombrix {

struct XtreamSyncRoad::DownloadSpec {
  XtreamCatalogueType type;
  CatalogueContentType content;
  const char* categoriesAction;
  const char* streamsAction;
  const char* label;
};

struct XtreamSyncRoad::XtreamDownloads {
  // Its implicit moves call the json member's invariant check, which only
  // asserts: nothing here throws.
  struct Download {  // NOLINT(bugprone-exception-escape)
    nlohmann::json categories;
    std::string file;
    std::string sha256;
  };
  CancelToken token;
  std::string sourceId;
  std::shared_ptr<XtreamClient> client;
  std::vector<DownloadSpec> specs;
  std::string directory;
  XtreamRoadCallbacks callbacks;
  // Every file this call created (spools, scratch file): the missing-snapshot rule.
  std::vector<std::string> created;
  std::map<size_t, Download> downloads;
  size_t cursor = 0;
  int64_t finished = 0;
  std::vector<std::exception_ptr> errors;

  // The lists staged early, once the write is sure to be streamed: a list
  // whose type has nothing published while it downloads, the others as their
  // downloads end; a list whose type looks as published waits for the
  // decision. A failed download of a list staged while it downloaded throws
  // the staging away (it holds part of that list); the next one starts
  // over with every list.
  struct EarlyStaging {
    // A list downloading now that may be staged before its end.
    struct Growing {  // NOLINT(bugprone-exception-escape)
      nlohmann::json categories;
      std::shared_ptr<GrowingSpool> spool;
      int64_t received = 0;
    };
    bool streamedForSure = false;
    std::set<std::string> hidden;
    std::map<CatalogueContentType, std::string> publishedTypeHashes;
    int64_t downloadedBytes = 0;
    std::map<size_t, Growing> growing;
    std::vector<size_t> ready;  // downloaded, not staged yet
    std::set<size_t> added;
    std::string scratch;
    std::unique_ptr<XtreamScratchStaging> lists;
    int stagings = 0;  // started so far
    // Stagings thrown away, stopping, and their files.
    std::vector<std::pair<std::unique_ptr<XtreamScratchStaging>, std::string>> discarded;
  } staging;
};

namespace {

const XtreamSyncRoad::DownloadSpec* specTable();

// The storing of a streamed write: the scratch file's finish, the
// publication's steps, then its commit and the hand-back of its memory.
constexpr int kStoreProgressSteps =
    CatalogueScratchFile::kFinishSteps + LocalCatalogueSyncWriter::kReconcileSteps + 1;

// The bytes of the spools downloaded so far (a file that cannot be read
// counts none).
int64_t spoolBytesOf(const XtreamSyncRoad::XtreamDownloads& state) {
  int64_t bytes = 0;
  for (const auto& [_, d] : state.downloads) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(d.file, ec);
    if (!ec) bytes += static_cast<int64_t>(size);
  }
  return bytes;
}

bool isRetriableDownloadError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const PermanentSyncFailure&) {
    return false;
  } catch (const SyncFailure& e) {
    if (!e.httpStatus()) return true;
    const int status = *e.httpStatus();
    return status == 429 || status >= 500;
  } catch (const http::HttpException& e) {
    using K = http::HttpErrorKind;
    if (e.kind() == K::badCertificate || e.kind() == K::cancelled) return false;
    if (e.kind() == K::badResponse) {
      const int status = e.status();
      return status == 429 || status >= 500;
    }
    return true;
  } catch (const CancelledException&) {
    return false;
  } catch (...) {
    return true;
  }
}

Millis xtreamRetryDelay(int attempt, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const SyncFailure& e) {
    if (e.retryAfter()) return std::chrono::duration_cast<Millis>(*e.retryAfter());
  } catch (...) {
  }
  return Millis(attempt * 250);
}

}  // namespace

bool _isRetriableDownloadError(const std::exception_ptr& error) {
  return isRetriableDownloadError(error);
}
Millis _xtreamRetryDelay(int attempt, const std::exception_ptr& error) {
  return xtreamRetryDelay(attempt, error);
}

XtreamSyncRoad::XtreamSyncRoad(SyncContext& context, SyncSourceInputs& inputs,
                               ParsedCatalogueWriter& writer)
    : context_(context),
      inputs_(inputs),
      writer_(writer),
      db_(context.db),
      channels_(context.channels),
      syncStates_(context.syncStates),
      contentStates_(context.contentStates.get()),
      clock_(context.clock),
      xtreamClientFactory_(context.xtreamClientFactory),
      workspaceRoot_(context.workspaceRoot) {}

void XtreamSyncRoad::debug(const std::string& line) const { context_.debug(line); }

QCoro::Task<bool> XtreamSyncRoad::readSequentialPreference(std::string key) {
  try {
    std::optional<std::string> value = co_await TokenStorage::getPref(key);
    if (!value) co_return false;
    size_t used = 0;
    const long long stored = std::stoll(*value, &used);
    if (used != value->size()) co_return false;
    const int64_t now = clock_->now().microsecondsSinceEpoch() / 1000;
    co_return now - stored < kSequentialWindowMs;
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<void> XtreamSyncRoad::writeSequentialPreference(std::string key) {
  try {
    const int64_t now = clock_->now().microsecondsSinceEpoch() / 1000;
    std::string value = std::to_string(now);
    co_await TokenStorage::setPref(key, value);
  } catch (...) {
  }
}

QCoro::Task<void> XtreamSyncRoad::downloadSpec(std::shared_ptr<XtreamDownloads> state,
                                               size_t index) {
  const DownloadSpec spec = state->specs[index];
  const std::string label = spec.label;
  const int64_t n = static_cast<int64_t>(state->specs.size());
  if (state->callbacks.onNetworkProgress) {
    state->callbacks.onNetworkProgress(state->finished, n, label, -1, -1);
  }
  std::shared_ptr<XtreamClient> client = state->client;
  std::string categoriesAction = spec.categoriesAction;
  nlohmann::json categories = co_await client->getListStrict(categoriesAction);
  const std::string url = client->apiURL(spec.streamsAction);

  // Byte reports arrive on the network thread; they are handed to the UI thread.
  std::weak_ptr<XtreamDownloads> weak = state;
  std::weak_ptr<bool> alive = context_.alive;
  QObject* anchor = context_.anchor.get();
  SpoolProgress onBytes = [weak, alive, anchor, label, n](int64_t received, int64_t total) {
    QMetaObject::invokeMethod(
        anchor,
        [weak, alive, label, n, received, total] {
          auto s = weak.lock();
          if (!alive.lock() || !s || !s->callbacks.onNetworkProgress) return;
          s->callbacks.onNetworkProgress(s->finished, n, label, received, total);
        },
        Qt::QueuedConnection);
  };
  // A list of a type with nothing published is parsed while it downloads
  // (once the write is sure to be streamed): told on the UI thread how far
  // it got.
  std::shared_ptr<GrowingSpool> growing;
  XtreamDownloads::EarlyStaging& early = state->staging;
  if (!early.publishedTypeHashes.count(spec.content)) {
    growing = std::make_shared<GrowingSpool>();
    early.growing[index] = XtreamDownloads::EarlyStaging::Growing{categories, growing, 0};
    std::weak_ptr<GrowingSpool> watched = growing;
    onBytes = [onBytes, weak, alive, anchor, index, watched, this](int64_t received,
                                                                   int64_t total) {
      onBytes(received, total);
      QMetaObject::invokeMethod(
          anchor,
          [weak, alive, index, watched, received, this] {
            auto s = weak.lock();
            auto spool = watched.lock();
            if (!alive.lock() || !s || !spool) return;
            auto it = s->staging.growing.find(index);
            if (it == s->staging.growing.end() || it->second.spool != spool) return;
            it->second.received = std::max(it->second.received, received);
            stageWhenStreamed(*s);
          },
          Qt::QueuedConnection);
    };
    stageWhenStreamed(*state);
  }
  std::optional<CancelToken> token = state->token;
  std::filesystem::path directory = state->directory;
  auto fetch = client->fetchToTempFile(url, token, onBytes, directory,
                                       context_.maxListDownloadBytes, growing);
  std::optional<XtreamSpool> spool;
  try {
    spool.emplace(co_await std::move(fetch));
  } catch (...) {
    if (growing) {
      growing->failed();
      listDownloadFailed(*state, index);
    }
    throw;
  }
  state->created.push_back(spool->file.string());
  state->downloads[index] =
      XtreamDownloads::Download{std::move(categories), spool->file.string(), spool->sha256};
}

QCoro::Task<void> XtreamSyncRoad::downloadSpecWithRetry(std::shared_ptr<XtreamDownloads> state,
                                                        size_t index) {
  for (int attempt = 1;; ++attempt) {
    std::exception_ptr failure;
    try {
      co_await downloadSpec(state, index);
      co_return;
    } catch (...) {
      failure = std::current_exception();
    }
    if (!isRetriableDownloadError(failure) || attempt >= 3) std::rethrow_exception(failure);
    const Millis wait = xtreamRetryDelay(attempt, failure);
    co_await clock_->delay(wait);
  }
}

QCoro::Task<void> XtreamSyncRoad::downloadWorker(std::shared_ptr<XtreamDownloads> state) {
  while (state->cursor < state->specs.size() && state->errors.empty()) {
    const size_t index = state->cursor++;
    try {
      co_await downloadSpecWithRetry(state, index);
      ++state->finished;
      if (state->callbacks.onNetworkProgress) {
        state->callbacks.onNetworkProgress(state->finished,
                                           static_cast<int64_t>(state->specs.size()),
                                           state->specs[index].label, -1, -1);
      }
      listDownloaded(*state, index);
    } catch (...) {
      state->errors.push_back(std::current_exception());
    }
  }
}

QCoro::Task<XtreamRoadResult> XtreamSyncRoad::downloadParseWriteXtreamAdaptive(
    CancelToken cancelToken, CatalogueContentTypeSet contentTypes, XtreamCreds credentials,
    std::optional<SyncExecutionContext> execution, XtreamRoadCallbacks callbacks,
    std::string profileId, std::string sourceId, bool retryMissingSnapshot) {
  if (contentTypes.empty()) throw std::invalid_argument("contentTypes: must not be empty");
  auto state = std::make_shared<XtreamDownloads>();
  std::exception_ptr failure;
  try {
    auto once = xtreamRoadOnce(cancelToken, contentTypes, credentials, execution, callbacks,
                               profileId, sourceId, state);
    XtreamRoadResult result = co_await std::move(once);
    co_return result;
  } catch (...) {
    failure = std::current_exception();
  }
  bool missingSnapshot = false;
  try {
    std::rethrow_exception(failure);
  } catch (const PathNotFoundException& e) {
    missingSnapshot =
        std::find(state->created.begin(), state->created.end(), e.path()) != state->created.end();
  } catch (...) {
  }
  if (!missingSnapshot || !retryMissingSnapshot) std::rethrow_exception(failure);
  throwIfShareEnded(sourceId);
  if (cancelToken.isCancelled()) throw syncCancelled("sync cancelled");
  debug("[sync] " + sourceId + ": Xtream snapshot missing, downloading again");
  auto again = downloadParseWriteXtreamAdaptive(cancelToken, contentTypes, credentials, execution,
                                                callbacks, profileId, sourceId, false);
  XtreamRoadResult result = co_await std::move(again);
  co_return result;
}

// The fingerprints of the whole download and of each type.
struct XtreamSyncRoad::Fingerprints {
  std::string payloadHash;
  std::map<CatalogueContentType, std::string> typeHashes;
};

QCoro::Task<XtreamRoadResult> XtreamSyncRoad::xtreamRoadOnce(
    CancelToken token, CatalogueContentTypeSet types, XtreamCreds credentials,
    std::optional<SyncExecutionContext> execution, XtreamRoadCallbacks callbacks,
    std::string profileId, std::string sourceId, std::shared_ptr<XtreamDownloads> state) {
  state->token = token;
  state->sourceId = sourceId;
  state->callbacks = callbacks;
  state->client = xtreamClientFactory_(credentials.xtreamHost, credentials.xtreamUsername,
                                       credentials.xtreamPassword, token);
  for (int i = 0; i < 3; ++i) {
    if (types.count(specTable()[i].content)) state->specs.push_back(specTable()[i]);
  }
  std::set<std::string> hidden = co_await inputs_.fetchHiddenCategoryIds(profileId);
  std::unique_ptr<SyncTempWorkspace> workspace = co_await SyncTempWorkspace::create(workspaceRoot_);
  state->directory = workspace->directory();

  std::optional<XtreamRoadResult> result;
  std::exception_ptr failure;
  try {
    auto pass = downloadAndWrite(state, types, hidden, execution, sourceId);
    result.emplace(co_await std::move(pass));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // A failed or cancelled run leaves nothing behind when it reports.
    auto close = workspace->close();
    co_await std::move(close);
    std::rethrow_exception(failure);
  }
  // A published run's files go behind its result: removing large files
  // takes long while other threads write much to disk, and nothing reads
  // them any more. The engine's end waits for it.
  std::shared_ptr<SyncTempWorkspace> done(std::move(workspace));
  context_.track(
      [](std::shared_ptr<SyncTempWorkspace> files) -> QCoro::Task<void> {
        co_await files->close();
      }(std::move(done)),
      "sync_workspace");
  co_return std::move(*result);
}

QCoro::Task<XtreamRoadResult> XtreamSyncRoad::downloadAndWrite(
    std::shared_ptr<XtreamDownloads> state, CatalogueContentTypeSet types,
    std::set<std::string> hidden, std::optional<SyncExecutionContext> execution,
    std::string sourceId) {
  XtreamRoadResult result;
  XtreamDownloads::EarlyStaging& early = state->staging;
  early.streamedForSure =
      (execution && execution->mode != SyncExecutionMode::blocking) || !isFullCatalogue(types);
  early.hidden = hidden;
  {
    const ContentSyncStates published = co_await contentStates_->bySource(sourceId);
    for (const auto& [type, content] : published) {
      if (content.payloadHash) early.publishedTypeHashes[type] = *content.payloadHash;
    }
  }
  // A cancelled run stops the lists being staged at their next batch.
  const CancelToken::Subscription onCancel = state->token.onCancel(
      [weak = std::weak_ptr<XtreamDownloads>(state), alive = std::weak_ptr<bool>(context_.alive),
       anchor = context_.anchor.get()](const std::string&) {
        QMetaObject::invokeMethod(
            anchor,
            [weak, alive] {
              auto s = weak.lock();
              if (alive.lock() && s && s->staging.lists) s->staging.lists->requestStop();
            },
            Qt::QueuedConnection);
      });
  std::exception_ptr failure;
  try {
    co_await downloadAll(state, execution, sourceId);
    const Fingerprints fingerprints = fingerprintDownloads(*state, hidden);
    std::optional<XtreamRoadResult> unchanged =
        co_await unchangedSincePublished(*state, types, fingerprints, sourceId);
    if (unchanged) {
      result = std::move(*unchanged);
    } else {
      const int64_t bytes = spoolBytesOf(*state);
      const bool buffered = (!execution || execution->mode == SyncExecutionMode::blocking) &&
                            isFullCatalogue(types) && bytes < kBufferedParseLimit;
      debug("[sync] " + sourceId + ": " + (buffered ? "buffered" : "streaming") + " parser for " +
            std::to_string(bytes) + " bytes (threshold=" + std::to_string(kBufferedParseLimit) +
            ", availableMb=null)");
      if (buffered) {
        result = co_await writeBuffered(state, hidden, fingerprints, execution, sourceId);
      } else {
        result = co_await writeStreamed(state, types, fingerprints, execution, sourceId);
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // An unchanged catalogue or a failure leaves lists staged early unfinished.
  if (early.lists) {
    auto stopping = early.lists->stop();
    co_await std::move(stopping);
    early.lists.reset();
  }
  co_await endDiscardedStagings(*state);
  if (failure) std::rethrow_exception(failure);
  co_return result;
}

void XtreamSyncRoad::listDownloaded(XtreamDownloads& state, size_t index) {
  XtreamDownloads::EarlyStaging& early = state.staging;
  const auto& d = state.downloads.at(index);
  std::error_code ec;
  const auto size = std::filesystem::file_size(d.file, ec);
  if (!ec) early.downloadedBytes += static_cast<int64_t>(size);
  early.growing.erase(index);
  // Staged while it downloaded: its end reaches the staging through its spool.
  if (early.added.count(index)) return;
  const CatalogueContentType content = state.specs[index].content;
  const auto published = early.publishedTypeHashes.find(content);
  bool looksPublished = false;
  if (published != early.publishedTypeHashes.end()) {
    std::vector<nlohmann::ordered_json> own{nlohmann::ordered_json(d.categories)};
    std::vector<std::string> ownSha{d.sha256};
    looksPublished =
        published->second ==
        CatalogueFingerprint::fromXtreamDownloads(own, ownSha, early.hidden).providerPayloadHash();
  }
  if (!looksPublished) early.ready.push_back(index);
  stageWhenStreamed(state);
}

void XtreamSyncRoad::stageWhenStreamed(XtreamDownloads& state) {
  XtreamDownloads::EarlyStaging& early = state.staging;
  if (state.token.isCancelled() || !state.errors.empty()) return;
  // Below the buffered parse's limit the write may still be buffered.
  if (!early.streamedForSure) {
    int64_t bytes = early.downloadedBytes;
    for (const auto& [_, g] : early.growing) bytes += g.received;
    if (bytes < kBufferedParseLimit) return;
  }
  std::vector<size_t> ready;
  ready.swap(early.ready);
  for (size_t index : ready) stageList(state, index);
  std::vector<size_t> growing;
  for (const auto& [index, _] : early.growing) growing.push_back(index);
  for (size_t index : growing) stageList(state, index);
}

void XtreamSyncRoad::listDownloadFailed(XtreamDownloads& state, size_t index) {
  XtreamDownloads::EarlyStaging& early = state.staging;
  early.growing.erase(index);
  if (!early.added.count(index) || !early.lists) return;
  // The staging holds part of the list: nothing of it may be published.
  debug("[sync] " + state.sourceId + ": " + state.specs[index].label +
        " download failed while staged, staging again");
  early.lists->requestStop();
  early.discarded.emplace_back(std::move(early.lists), early.scratch);
  early.lists.reset();
  early.scratch.clear();
  std::set<size_t> added;
  added.swap(early.added);
  // The lists complete on disk start over with the next staging; those
  // still downloading rejoin it from their first byte.
  for (size_t i : added) {
    if (state.downloads.count(i)) early.ready.push_back(i);
  }
  stageWhenStreamed(state);
}

QCoro::Task<void> XtreamSyncRoad::endDiscardedStagings(XtreamDownloads& state) {
  auto discarded = std::move(state.staging.discarded);
  state.staging.discarded.clear();
  for (auto& [lists, file] : discarded) {
    auto stopping = lists->stop();
    co_await std::move(stopping);
    lists.reset();
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
}

void XtreamSyncRoad::stageList(XtreamDownloads& state, size_t index) {
  XtreamDownloads::EarlyStaging& early = state.staging;
  if (!early.added.insert(index).second) return;
  if (!early.lists) {
    const int64_t micros = clock_->now().microsecondsSinceEpoch();
    // A staging thrown away may still hold its file: the next one is named apart.
    const std::string again =
        early.stagings++ == 0 ? std::string() : "-" + std::to_string(early.stagings);
    early.scratch = state.directory + "/ombrix-catalogue-" + std::to_string(micros) + "-" +
                    std::to_string(std::hash<std::string>{}(state.sourceId) & 0xFFFFFFFF) + again +
                    ".sqlite";
    state.created.push_back(early.scratch);
    XtreamScratchRequest request;
    request.sourceId = state.sourceId;
    request.hiddenCategoryIds = early.hidden;
    request.batchSize = 3000;
    request.pause = Millis(0);
    request.scratchPath = early.scratch;
    early.lists = std::make_unique<XtreamScratchStaging>(request, state.specs.size());
  }
  const auto done = state.downloads.find(index);
  if (done != state.downloads.end()) {
    early.lists->add(XtreamScratchInput{state.specs[index].type, done->second.file,
                                        done->second.categories, nullptr});
    return;
  }
  const auto& g = early.growing.at(index);
  early.lists->add(XtreamScratchInput{state.specs[index].type, {}, g.categories, g.spool});
}

// Every spool, by 1 worker for background runs and after a recent failure,
// else by 3; a retriable failure of the concurrent downloads is remembered
// for the source and the missing spools are downloaded one by one.
QCoro::Task<void> XtreamSyncRoad::downloadAll(std::shared_ptr<XtreamDownloads> state,
                                              std::optional<SyncExecutionContext> execution,
                                              std::string sourceId) {
  const CancelToken token = state->token;
  auto throwIfCancelled = [&] {
    if (token.isCancelled()) throw syncCancelled("sync cancelled");
  };
  const XtreamRoadCallbacks& callbacks = state->callbacks;
  const int64_t n = static_cast<int64_t>(state->specs.size());
  int workers = 3;
  const bool background = execution && execution->mode != SyncExecutionMode::blocking;
  const std::string preferenceKey = "xtream_sequential_" + sourceId;
  bool sequential = background;
  if (!sequential) sequential = co_await readSequentialPreference(preferenceKey);
  if (sequential) workers = 1;
  workers = std::clamp<int>(workers, 1, static_cast<int>(n));

  std::exception_ptr concurrentFailure;
  {
    std::vector<QCoro::Task<void>> running;
    running.reserve(static_cast<std::size_t>(workers));
    for (int w = 0; w < workers; ++w) running.push_back(downloadWorker(state));
    for (auto& task : running) co_await std::move(task);
    if (!state->errors.empty()) concurrentFailure = state->errors.front();
  }
  if (concurrentFailure) {
    if (!isRetriableDownloadError(concurrentFailure)) std::rethrow_exception(concurrentFailure);
    co_await writeSequentialPreference(preferenceKey);
    debug("[sync] endpoint downloads failed (" + describeException(concurrentFailure) +
          "), retrying sequentially");
    state->errors.clear();
    for (size_t i = 0; i < state->specs.size(); ++i) {
      if (state->downloads.count(i)) continue;
      throwIfCancelled();
      co_await downloadSpecWithRetry(state, i);
      ++state->finished;
      if (callbacks.onNetworkProgress) {
        callbacks.onNetworkProgress(state->finished, n, state->specs[i].label, -1, -1);
      }
      listDownloaded(*state, i);
    }
  }
}

XtreamSyncRoad::Fingerprints XtreamSyncRoad::fingerprintDownloads(
    const XtreamDownloads& state, const std::set<std::string>& hidden) {
  Fingerprints out;
  std::vector<nlohmann::ordered_json> categoryArrays;
  std::vector<std::string> shas;
  for (size_t i = 0; i < state.specs.size(); ++i) {
    const auto& d = state.downloads.at(i);
    nlohmann::ordered_json categories = d.categories;
    categoryArrays.push_back(categories);
    shas.push_back(d.sha256);
    std::vector<nlohmann::ordered_json> own{categories};
    std::vector<std::string> ownSha{d.sha256};
    out.typeHashes[state.specs[i].content] =
        CatalogueFingerprint::fromXtreamDownloads(own, ownSha, hidden).providerPayloadHash();
  }
  out.payloadHash =
      CatalogueFingerprint::fromXtreamDownloads(categoryArrays, shas, hidden).providerPayloadHash();
  return out;
}

// Unchanged since the last publication? Then the result that publication
// stands for; none otherwise.
QCoro::Task<std::optional<XtreamRoadResult>> XtreamSyncRoad::unchangedSincePublished(
    const XtreamDownloads& state, CatalogueContentTypeSet types, Fingerprints fingerprints,
    std::string sourceId) {
  const std::string& payloadHash = fingerprints.payloadHash;
  std::map<CatalogueContentType, std::string>& typeHashes = fingerprints.typeHashes;
  std::optional<LocalSourceSyncState> stored = co_await syncStates_.byId(sourceId);
  ContentSyncStates contentStates = co_await contentStates_->bySource(sourceId);
  auto breakdown = co_await channels_.typeBreakdown(sourceId);
  auto rowsOf = [&](CatalogueContentType type) -> int64_t {
    for (const auto& [name, count] : breakdown)
      if (name == toName(type)) return count;
    return 0;
  };
  bool unchanged = false;
  if (isFullCatalogue(types)) {
    unchanged = stored && stored->providerPayloadHash == payloadHash &&
                stored->lastSyncItemsCount.has_value();
    for (CatalogueContentType type : allCatalogueContentTypes()) {
      auto it = contentStates.find(type);
      if (it == contentStates.end() || !it->second.providerItemsCount) unchanged = false;
    }
    if (unchanged) {
      const int64_t total = rowsOf(CatalogueContentType::movie) +
                            rowsOf(CatalogueContentType::series) +
                            rowsOf(CatalogueContentType::live);
      unchanged = total == *stored->lastSyncItemsCount;
    }
  } else {
    unchanged = true;
    for (CatalogueContentType type : types) {
      auto it = contentStates.find(type);
      if (it == contentStates.end() || !it->second.providerItemsCount ||
          it->second.payloadHash != typeHashes[type] || it->second.itemsCount != rowsOf(type)) {
        unchanged = false;
      }
    }
  }
  if (!unchanged) co_return std::nullopt;
  const XtreamRoadCallbacks& callbacks = state.callbacks;
  XtreamRoadResult result;
  result.contentPayloadHashes = typeHashes;
  for (CatalogueContentType type : types) {
    result.providerItemCounts[type] = *contentStates.at(type).providerItemsCount;
  }
  result.providerPayloadHash = payloadHash;
  if (isFullCatalogue(types)) {
    result.total = *stored->lastSyncItemsCount;
  } else {
    for (CatalogueContentType type : types) result.total += rowsOf(type);
  }
  // The parse reports count rows: here those of the published catalogue.
  if (callbacks.onParseProgress) callbacks.onParseProgress(result.total, result.total, "unchanged");
  co_return result;
}

// A small catalogue of a foreground run: parsed whole, then written by
// difference.
QCoro::Task<XtreamRoadResult> XtreamSyncRoad::writeBuffered(
    std::shared_ptr<XtreamDownloads> state, std::set<std::string> hidden, Fingerprints fingerprints,
    std::optional<SyncExecutionContext> execution, std::string sourceId) {
  const CancelToken token = state->token;
  auto throwIfCancelled = [&] {
    if (token.isCancelled()) throw syncCancelled("sync cancelled");
  };
  const XtreamRoadCallbacks& callbacks = state->callbacks;
  const std::string firstLabel = state->specs.front().label;
  XtreamRoadResult result;
  if (callbacks.onParseProgress) callbacks.onParseProgress(0, 0, firstLabel);
  ParseXtreamSpoolsArgs args;
  args.sourceId = sourceId;
  args.hiddenCategoryIds = hidden;
  for (size_t i = 0; i < state->specs.size(); ++i) {
    const auto& d = state->downloads.at(i);
    args.spools.push_back(XtreamSpoolInput{d.categories, d.file, state->specs[i].type});
  }
  ParsedCatalogue parsed = co_await parseXtreamSpoolsConcurrently(std::move(args));
  for (const auto& row : parsed.channels) {
    if (row.type.hasValue() &&
        catalogueContentTypeFromName(row.type.value()) == CatalogueContentType::live &&
        row.tvArchive.hasValue() && row.tvArchive.value()) {
      result.archiveStreamId = row.sourceLocalRef.value();
      break;
    }
  }
  const auto parsedRows = static_cast<int64_t>(parsed.channels.size());
  if (callbacks.onParseProgress) callbacks.onParseProgress(parsedRows, parsedRows, "live");
  throwIfCancelled();
  if (callbacks.onUpsertStart) callbacks.onUpsertStart();
  std::function<QCoro::Task<void>()> beforePublish;
  if (execution && execution->beforePublish) beforePublish = execution->beforePublish;
  result.providerItemCounts = {{CatalogueContentType::movie, parsed.providerMoviesCount},
                               {CatalogueContentType::series, parsed.providerSeriesCount},
                               {CatalogueContentType::live, parsed.providerLiveCount}};
  result.total = static_cast<int64_t>(parsed.channels.size());
  auto apply = writer_.applyToDb(beforePublish, std::move(parsed), sourceId);
  result.diff = co_await std::move(apply);
  result.contentPayloadHashes = fingerprints.typeHashes;
  result.providerPayloadHash = fingerprints.payloadHash;
  co_return result;
}

// A large catalogue, a background run or some types only: staged to a
// scratch file off the UI thread, then published from it.
QCoro::Task<XtreamRoadResult> XtreamSyncRoad::writeStreamed(
    std::shared_ptr<XtreamDownloads> state, CatalogueContentTypeSet types,
    Fingerprints fingerprints, std::optional<SyncExecutionContext> execution,
    std::string sourceId) {
  std::vector<std::string> untouched;
  for (CatalogueContentType type : allCatalogueContentTypes()) {
    if (!types.count(type)) untouched.emplace_back(toName(type));
  }
  // The lists not staged while the others downloaded start now.
  XtreamDownloads::EarlyStaging& early = state->staging;
  for (size_t i = 0; i < state->specs.size(); ++i) {
    if (!early.added.count(i)) stageList(*state, i);
  }
  LocalCatalogueSyncWriter writer(db_, untouched, sourceId);
  co_await writer.begin();
  std::function<QCoro::Task<XtreamRoadResult>()> stageAndPublish =
      [&]() -> QCoro::Task<XtreamRoadResult> {
    if (state->token.isCancelled()) throw syncCancelled("sync cancelled");
    const XtreamRoadCallbacks& callbacks = state->callbacks;
    if (callbacks.onParseProgress) callbacks.onParseProgress(0, 0, state->specs.front().label);
    std::unique_ptr<ClockTimer> ticker = startStagedRowsTicker(state, spoolBytesOf(*state));
    std::optional<StoreProgressRelay> storing;
    startStoreProgress(storing, state, ticker);
    auto finishing = finishStaging(state, sourceId, storing ? &*storing : nullptr, ticker);
    const XtreamScratchResult staged = co_await std::move(finishing);
    auto publishing = publishStaged(state, writer, staged, fingerprints, execution, sourceId,
                                    storing ? &*storing : nullptr);
    co_return co_await std::move(publishing);
  };
  std::function<QCoro::Task<void>()> cleanUp = [&writer] { return writer.cleanup(); };
  auto task = awaitThenCleanUp(std::move(stageAndPublish), std::move(cleanUp));
  co_return co_await std::move(task);
}

std::unique_ptr<ClockTimer> XtreamSyncRoad::startStagedRowsTicker(
    const std::shared_ptr<XtreamDownloads>& state, int64_t spoolBytes) {
  if (!state->callbacks.onParseProgress) return nullptr;
  // The rows staged so far, out of as many as the spools' bytes promise.
  std::weak_ptr<XtreamDownloads> weak = state;
  return clock_->schedule(
      kParseProgressInterval,
      [weak, spoolBytes, label = state->specs.front().label, told = int64_t{0}]() mutable {
        auto s = weak.lock();
        if (!s || !s->staging.lists) return;
        const int64_t rows = s->staging.lists->rowsWritten();
        const int64_t parsed = s->staging.lists->bytesParsed();
        if (rows <= told || parsed <= 0) return;
        told = rows;
        const double share =
            std::min(1.0, double(parsed) / double(std::max<int64_t>(spoolBytes, 1)));
        const int64_t expected = std::max(rows, static_cast<int64_t>(double(rows) / share));
        s->callbacks.onParseProgress(rows, expected, label);
      },
      true);
}

void XtreamSyncRoad::startStoreProgress(std::optional<StoreProgressRelay>& storing,
                                        const std::shared_ptr<XtreamDownloads>& state,
                                        std::unique_ptr<ClockTimer>& ticker) {
  const XtreamRoadCallbacks& callbacks = state->callbacks;
  if (!callbacks.onStoreProgress) return;
  // The storing's progress, from the scratch file's finish to the end of
  // the publication: it ends the parse when the finish starts.
  StoreProgressRelay::Callbacks tell;
  tell.onParsed = [&callbacks, &ticker](int64_t rows, const std::string& label) {
    ticker.reset();
    if (callbacks.onParseProgress) callbacks.onParseProgress(rows, rows, label);
  };
  tell.onStoringStarted = callbacks.onUpsertStart;
  tell.onStored = callbacks.onStoreProgress;
  std::weak_ptr<XtreamDownloads> weak = state;
  storing.emplace(
      kStoreProgressSteps, context_.anchor.get(), context_.alive, std::move(tell),
      [weak]() -> int64_t {
        auto s = weak.lock();
        return s && s->staging.lists ? s->staging.lists->rowsWritten() : 0;
      },
      state->specs.back().label, context_.storeProgressInterval);
}

QCoro::Task<XtreamScratchResult> XtreamSyncRoad::finishStaging(
    std::shared_ptr<XtreamDownloads> state, std::string sourceId, StoreProgressRelay* storing,
    std::unique_ptr<ClockTimer>& ticker) {
  const CancelToken token = state->token;
  auto throwIfCancelled = [&] {
    if (token.isCancelled()) throw syncCancelled("sync cancelled");
  };
  XtreamDownloads::EarlyStaging& early = state->staging;
  XtreamScratchResult staged;
  std::exception_ptr stageFailure;
  try {
    // Asked while the lists are still parsed: a first load of the source
    // reads none of the indexes a re-sync needs of the staged items.
    auto stored = channels_.countBySource(sourceId);
    if (co_await std::move(stored) == 0) early.lists->skipResyncIndexes();
    auto staging = early.lists->finish(storing ? storing->progress() : nullptr);
    staged = co_await std::move(staging);
  } catch (...) {
    stageFailure = std::current_exception();
  }
  ticker.reset();
  if (stageFailure) {
    // A cancelled run reports the cancellation, whatever stopped the staging.
    throwIfCancelled();
    std::rethrow_exception(stageFailure);
  }
  throwIfCancelled();
  const XtreamRoadCallbacks& callbacks = state->callbacks;
  if (storing) {
    storing->stagingFinished(staged.channelCount);
  } else {
    if (callbacks.onParseProgress) {
      callbacks.onParseProgress(staged.channelCount, staged.channelCount,
                                state->specs.back().label);
    }
    if (callbacks.onUpsertStart) callbacks.onUpsertStart();
  }
  throwIfCancelled();
  co_return staged;
}

QCoro::Task<XtreamRoadResult> XtreamSyncRoad::publishStaged(
    std::shared_ptr<XtreamDownloads> state, LocalCatalogueSyncWriter& writer,
    const XtreamScratchResult& staged, const Fingerprints& fingerprints,
    std::optional<SyncExecutionContext> execution, std::string sourceId,
    StoreProgressRelay* storing) {
  std::map<CatalogueContentType, int64_t> counts;
  for (size_t i = 0; i < state->specs.size(); ++i) {
    auto it = staged.elementCounts.find(state->specs[i].type);
    counts[state->specs[i].content] = it == staged.elementCounts.end() ? 0 : it->second;
  }
  auto onPublished = state->callbacks.onPublished;
  const int64_t rows = staged.channelCount;
  LocalCatalogueSyncWriter::PublishedCallback beforeCommit =
      [execution, onPublished, rows, payloadHash = fingerprints.payloadHash,
       typeHashes = fingerprints.typeHashes, counts, sourceId]() -> QCoro::Task<void> {
    if (execution && execution->beforePublish) {
      auto hook = execution->beforePublish();
      co_await std::move(hook);
    }
    if (onPublished) {
      auto published = onPublished(rows, payloadHash, typeHashes, counts);
      co_await std::move(published);
    }
    throwIfShareEnded(sourceId);
  };
  if (storing) writer.setProgress(storing->progress().get());
  XtreamRoadResult result;
  auto publish = writer.publishScratch(state->staging.scratch, std::move(beforeCommit));
  result.diff = co_await std::move(publish);
  // Before the run's files are removed, which takes a while of its own.
  if (storing) storing->finished();
  result.archiveStreamId = staged.archiveStreamId;
  result.contentPayloadHashes = fingerprints.typeHashes;
  result.providerItemCounts = counts;
  result.providerPayloadHash = fingerprints.payloadHash;
  result.total = rows;
  co_return result;
}

namespace {
const XtreamSyncRoad::DownloadSpec* specTable() {
  static const XtreamSyncRoad::DownloadSpec table[3] = {
      {XtreamCatalogueType::vod, CatalogueContentType::movie, "get_vod_categories",
       "get_vod_streams", "films"},
      {XtreamCatalogueType::series, CatalogueContentType::series, "get_series_categories",
       "get_series", "series"},
      {XtreamCatalogueType::live, CatalogueContentType::live, "get_live_categories",
       "get_live_streams", "live"},
  };
  return table;
}
}  // namespace

}  // namespace ombrix
