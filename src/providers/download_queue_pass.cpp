/*
 * Takes a download from request to finished file. The start methods vet a request and hand an item
 * to enqueue; runPass picks the next queued item, tests its source or add-on and starts
 * executeDownload detached, which pumps the queue again when it ends. Passes and transfers meet
 * only in the notifier's members: the list, busy_, again_, the retry timer and the tokens. The
 * list or the notifier itself can change during a wait, so steps hold a weak pointer and test the
 * generation before they write a result.
 */
#include "providers/download_cells.h"
#include "providers/download_files.h"

#include <QCoreApplication>
#include <QStorageInfo>
#include <QUrl>
#include <QtGlobal>

#include "base/async/async.h"
#include "base/logging/log_categories.h"
#include "core/sources/source_share_access.h"
#include "core/sources/xtream/xtream_playlist_connection.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/stores/m3u_playback_store.h"
#include "models/m3u/m3u_playback.h"
#include "providers/local_database_cells.h"
#include "providers/source_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/l10n/app_localizations.h"

// The download queue's passes: the next queued download, the checks it
// waits on, the headers of its stream, and its transfer.
namespace ombrix {

namespace {

// A text without a scheme or host gives an empty string, so callers rule out an empty host before
// comparing; otherwise two unreadable URLs would match.
std::string hostOf(const std::string& url) {
  return QUrl(QString::fromStdString(url)).host().toStdString();
}

std::string sourceHost(const Source& source) {
  if (source.xtreamHost && !source.xtreamHost->empty()) return hostOf(*source.xtreamHost);
  return hostOf(source.url);
}

// The repository is taken by value so that the coroutine's frame keeps it alive until the lookup
// ends, whatever its provider does meanwhile.
QCoro::Task<std::optional<LocalChannel>> findRow(std::shared_ptr<LocalChannelRepository> repo,
                                                 std::string id) {
  auto finding = repo->findById(std::move(id));
  co_return co_await std::move(finding);
}

// The store only refers to *meta, so both live in this frame until the read ends.
QCoro::Task<std::optional<M3uPlaybackOptions>> storedOptions(std::shared_ptr<AppMetaStorage> meta,
                                                             std::string sourceId, std::string ref,
                                                             std::string type) {
  M3uPlaybackStore store(*meta);
  auto reading = store.get(std::move(sourceId), std::move(ref), std::move(type));
  co_return co_await std::move(reading);
}

// The transfer profiles in the order they are tried: the one that worked
// last for this kind of download first.
std::vector<std::string> transferProfilesFrom(const std::optional<std::string>& remembered) {
  // Nothing remembered, or an unknown value, gives the browser profile first. Both profiles are in
  // either list; the memory changes only their order.
  return remembered == kTransferProfileVlc
             ? std::vector<std::string>{kTransferProfileVlc, kTransferProfileBrowser}
             : std::vector<std::string>{kTransferProfileBrowser, kTransferProfileVlc};
}

// `more` over `headers`, a name in any case replacing the one there.
template <typename Headers>
void overrideHeaders(std::map<std::string, std::string>& headers, const Headers& more) {
  for (const auto& [key, value] : more) {
    const std::string& name = key;  // a binding that the lambda below can capture
    // The map tells "user-agent" from "User-Agent", so plain assignment would leave both and send
    // the header twice. Names that match in any case are erased first.
    std::erase_if(headers,
                  [&](const auto& e) { return http::HttpHeaders::sameName(e.first, name); });
    headers[name] = value;
  }
}

// Whether a transfer ended by its cancellation; any other failure is logged.
bool transferCancelled(const std::exception_ptr& failure) {
  // Rethrowing is how the stored exception's type is found out. A null pointer skips the throw and
  // answers false.
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const TransferFailure& e) {
    // A TransferFailure of another kind answers false here without a log line; the handlers below
    // log the rest.
    return e.kind() == TransferFailureKind::cancelled;
  } catch (const std::exception& e) {
    qCWarning(lcDownloads, "[downloads] transfer failed: %s", e.what());
  } catch (...) {
    qCWarning(lcDownloads, "[downloads] transfer failed");
  }
  return false;
}

}  // namespace

// Gathers headers from the weakest layer to the strongest: the stored playback options, the URL in
// the channel's row, then the URL passed in. If the row says "Referer: a" and the passed URL
// "referer: b", only b remains.
QCoro::Task<std::map<std::string, std::string>> DownloadNotifier::streamHeadersOf(
    std::string channelId, std::optional<std::string> sourceId, std::string streamUrl) {
  std::map<std::string, std::string> headers;
  const auto addAll = [&headers](const StreamHeaders& more) {
    for (const auto& [key, value] : more.sanitized()) {
      const std::string& name = key;  // a binding that the lambda below can capture
      std::erase_if(headers,
                    [&](const auto& e) { return http::HttpHeaders::sameName(e.first, name); });
      headers[name] = value;
    }
  };
  const StreamHeaders pipe = parseM3uStreamUrl(streamUrl).headers;
  // ref() needs a mounted notifier. Nothing is lost by the empty answer, as executeDownload lays
  // the URL's own headers over the result itself.
  if (!mounted()) co_return headers;
  auto finding = findRow(ref().read(localChannelRepositoryProvider), channelId);
  const std::optional<LocalChannel> row = co_await std::move(finding);
  // A row of another source must not lend its headers to this stream, so only those in the URL
  // count. Without a source id, the row found is accepted.
  if (!row || (sourceId && !sourceId->empty() && *sourceId != row->sourceId)) {
    addAll(pipe);
    co_return headers;
  }
  // Tested again because the lookup above was a wait; an unmounted notifier skips just the stored
  // options.
  if (mounted()) {
    std::shared_ptr<AppMetaStorage> meta = ref().read(xtreamUrlBuilderStoresProvider).appMeta;
    if (meta) {
      auto reading = storedOptions(meta, row->sourceId, row->sourceLocalRef, row->type);
      const std::optional<M3uPlaybackOptions> options = co_await std::move(reading);
      if (options) addAll(options->headers);
    }
  }
  if (row->streamUrl) addAll(parseM3uStreamUrl(*row->streamUrl).headers);
  addAll(pipe);
  co_return headers;
}

QCoro::Task<void> DownloadNotifier::startDownload(std::string channelId, std::string title,
                                                  std::string sourceId, std::string streamUrl,
                                                  std::string posterUrl, std::string type) {
  const std::weak_ptr<DownloadNotifier> weak = weak_from_this();
  auto reading = readSources();
  std::vector<Source> sources;
  // A failed read is noted, not thrown, so that the lease test below can still refuse a shared
  // source. Otherwise the method then ends without storing anything.
  bool readable = true;
  try {
    sources = co_await std::move(reading);
  } catch (const std::exception& e) {
    qCWarning(lcDownloads, "[downloads] sources unreadable: %s", e.what());
    readable = false;
  }
  if (!sourceId.empty() && SourceShareAccess::instance().leaseFor(sourceId)) {
    throw std::runtime_error("source_share_restricted");
  }
  const std::string host = hostOf(parseM3uStreamUrl(streamUrl).url);
  bool matched = false;
  for (const Source& source : sources) {
    // A given id decides alone; the host is compared only when the caller has no id.
    const bool match =
        !sourceId.empty() ? source.id == sourceId : !host.empty() && sourceHost(source) == host;
    if (!match) continue;
    matched = true;
    if (source.share) throw std::runtime_error("source_share_restricted");
  }
  // Neither id nor host tells where the stream comes from, so it could belong to any source, and
  // one received share in the list is enough to refuse it.
  if (sourceId.empty() && !matched) {
    for (const Source& source : sources) {
      if (source.share) throw std::runtime_error("source_share_restricted");
    }
  }
  // Locked only after the share tests, so the caller gets their exception even when the notifier
  // has gone. The strong pointer then keeps it alive through enqueue.
  const std::shared_ptr<DownloadNotifier> self = weak.lock();
  if (!self || !self->mounted() || !readable) co_return;
  // Either the list just read or the provider's current value may show an active source; the
  // request is dropped only when both say no.
  if (!hasActiveIptvSource(sources) && !self->ref().read(hasActiveIptvSourceProvider)) co_return;
  DownloadItem item{.channelId = std::move(channelId),
                    .title = std::move(title),
                    .streamUrl = std::move(streamUrl),
                    .type = std::move(type)};
  // Empty strings stay unset, because later steps test whether the optional holds a value.
  if (!posterUrl.empty()) item.posterUrl = std::move(posterUrl);
  if (!sourceId.empty()) item.sourceId = std::move(sourceId);
  auto enqueueing = self->enqueue(std::move(item));
  co_await std::move(enqueueing);
}

QCoro::Task<bool> DownloadNotifier::startStremioDownload(std::string channelId,
                                                         StremioStreamEntry entry,
                                                         std::string posterUrl, std::string title,
                                                         std::string type) {
  if ((type != "movie" && type != "series") || !canDownloadStremioStream(entry.stream)) {
    co_return false;
  }
  const std::weak_ptr<DownloadNotifier> weak = weak_from_this();
  auto checking = hasDownloadAddonNow(entry.addonEntryId, type);
  const bool allowed = co_await std::move(checking);
  const std::shared_ptr<DownloadNotifier> self = weak.lock();
  if (!allowed || !self || !self->mounted()) co_return false;
  // The add-on's headers travel with the item, as executeDownload looks none up for add-on
  // downloads. The add-on id lets runPass repeat the add-on check when the item's turn comes.
  DownloadItem item{.channelId = std::move(channelId),
                    .title = std::move(title),
                    .streamUrl = entry.stream.url,
                    .streamHeaders = entry.stream.behaviorHints.requestHeaders,
                    .type = std::move(type),
                    .stremioAddonId = entry.addonEntryId};
  if (!posterUrl.empty()) item.posterUrl = std::move(posterUrl);
  auto enqueueing = self->enqueue(std::move(item));
  co_await std::move(enqueueing);
  co_return true;
}

// One pass starts at most one transfer. Each way out goes through finish, since a busy_ left set
// would stall the queue.
QCoro::Task<void> DownloadNotifier::runPass(uint64_t generation) {
  const std::weak_ptr<DownloadNotifier> weak = weak_from_this();
  // busy_ is cleared even for an outdated generation, but again_ is used up only by a live one. It
  // is reset before pumpQueue, so one noted request leads to one further pass.
  const auto finish = [weak, generation] {
    const std::shared_ptr<DownloadNotifier> self = weak.lock();
    if (!self) return;
    self->busy_ = false;
    if (self->live(generation) && self->again_) {
      self->again_ = false;
      self->pumpQueue();
    }
  };
  try {
    const std::optional<DownloadItem> next = nextQueuedDownload(state());
    if (!next) {
      finish();
      co_return;
    }
    // This pass replaces the waiting retry; the branches below that must wait set a new timer.
    retryTimer_.reset();
    const bool addon = next->isAddonDownload();
    std::vector<Source> sources;
    if (!addon) {
      try {
        // The limit of 15 seconds keeps a read that hangs from holding up the queue.
        auto reading = withTimeout(readSources(), kReadLimit, "sources", ref().clock());
        sources = co_await std::move(reading);
      } catch (const std::exception& e) {
        qCWarning(lcDownloads, "[downloads] sources unreadable, retry later: %s", e.what());
        const std::shared_ptr<DownloadNotifier> self = weak.lock();
        // No retry is set for an entry that was removed or altered during the read.
        if (self && self->live(generation) &&
            std::find(self->state().begin(), self->state().end(), *next) != self->state().end()) {
          self->scheduleQueueRetry(true);
        }
        finish();
        co_return;
      }
    }
    // Blocked means the add-on no longer qualifies or the source is now a received share. An id
    // absent from the list does not block.
    bool blocked = false;
    if (addon) {
      auto checking = hasDownloadAddonNow(*next->stremioAddonId, next->type);
      blocked = !co_await std::move(checking);
    } else if (next->sourceId) {
      for (const Source& source : sources) {
        if (source.id == *next->sourceId && source.share) blocked = true;
      }
    }
    // Run after the waits: the item must still equal the copy taken at the start, or a cancelled
    // or changed download would be started.
    const auto stillThere = [&](const std::shared_ptr<DownloadNotifier>& self) {
      return self && self->live(generation) &&
             std::find(self->state().begin(), self->state().end(), *next) != self->state().end();
    };
    std::shared_ptr<DownloadNotifier> self = weak.lock();
    if (!stillThere(self)) {
      finish();
      co_return;
    }
    if (blocked) {
      // Marking it failed takes the item out of the pending ones, so it does not hold up those
      // behind it when the retry comes.
      self->updateStatus(next->channelId, DownloadStatus::failed);
      self->save();
      self->scheduleQueueRetry();
      finish();
      co_return;
    }
    bool free = true;
    if (!addon) {
      auto testing = self->sourceHasFreeConnection(*next, std::move(sources));
      // The strong pointer is dropped for the wait, so that a slow account request does not keep
      // the notifier alive, and is taken again afterwards.
      self.reset();
      free = co_await std::move(testing);
      self = weak.lock();
    }
    if (!stillThere(self)) {
      finish();
      co_return;
    }
    // The item stays pending and nothing is saved, as no status changed; the retry tests the
    // connection again.
    if (!free) {
      self->hooks().keepAlive(AppLocalizations::instance().doctorPending());
      self->scheduleQueueRetry();
      finish();
      co_return;
    }
    self->updateStatus(next->channelId, DownloadStatus::downloading);
    self->save();
    // Detached, so the pass ends while the transfer runs on.
    detach(self->executeDownload(next->channelId, generation), "[downloads] transfer");
    finish();
  } catch (...) {
    // The exception goes on to the caller, but busy_ must be cleared first.
    finish();
    throw;
  }
}

// Answers false only for a received share or an account at its limit. Whatever cannot be
// determined counts as free, so missing information does not stop a download.
QCoro::Task<bool> DownloadNotifier::sourceHasFreeConnection(DownloadItem item,
                                                            std::vector<Source> sources) {
  const Source* match = nullptr;
  const std::string host = hostOf(parseM3uStreamUrl(item.streamUrl).url);
  for (const Source& source : sources) {
    const bool same = item.sourceId && !item.sourceId->empty()
                          ? source.id == *item.sourceId
                          : !host.empty() && sourceHost(source) == host;
    if (same) {
      match = &source;
      break;
    }
  }
  std::optional<std::string> sourceId = item.sourceId;
  if (sourceId && sourceId->empty()) sourceId.reset();
  if (match) {
    if (match->share) co_return false;
    sourceId = match->id;
    // Neither an Xtream source nor a playlist URL that yields an Xtream connection: there is no
    // account to ask about.
    if (!match->isXtream() &&
        !XtreamPlaylistConnection::fromUrl(match->url, /*requireFullCatalogue=*/false)) {
      co_return true;
    }
  }
  if (!sourceId || !mounted()) co_return true;
  try {
    state::ProviderContainer& container = ref().container();
    // Invalidated before the read, since a kept answer would show an old count of active
    // connections.
    container.invalidate(xtreamAccountInfoProvider(*sourceId));
    auto reading = withTimeout(container.read(xtreamAccountInfoProvider(*sourceId).future()),
                               kReadLimit, "account information", ref().clock());
    const XtreamAccountInfo info = co_await std::move(reading);
    // A limit of 0 or less sets no bound. With a limit of 2, one active connection leaves room (1
    // < 2) and two do not.
    co_return info.maxConnections <= 0 || info.activeConnections < info.maxConnections;
  } catch (const std::exception& e) {
    qCWarning(lcDownloads, "[downloads] account information unavailable, download proceeds: %s",
              e.what());
    co_return true;
  }
}

QCoro::Task<void> DownloadNotifier::executeDownload(std::string channelId, uint64_t generation) {
  const std::weak_ptr<DownloadNotifier> weak = weak_from_this();
  CancelToken token;
  // Registered before the first wait, so the id already has a token while preferences and headers
  // are being read.
  tokens_[channelId] = token;
  std::optional<DownloadItem> found;
  for (const DownloadItem& item : state()) {
    if (item.channelId == channelId) {
      found = item;
      break;
    }
  }
  const AppLocalizations& l10n = AppLocalizations::instance();
  hooks().keepAlive(std::nullopt);
  std::exception_ptr failure;
  bool done = false;
  if (found) {
    // A copy, because the list may be replaced during the waits below.
    const DownloadItem item = *found;
    const bool addon = item.isAddonDownload();
    const std::string key = std::string(kProfileKeyPrefix) + transferProfileKey(item);
    try {
      std::optional<std::string> remembered;
      {
        auto reading = TokenStorage::getPref(key);
        remembered = co_await std::move(reading);
      }
      const std::vector<std::string> profiles = transferProfilesFrom(remembered);
      std::map<std::string, std::string> headers = item.streamHeaders;
      std::string url = item.streamUrl;
      if (!addon) {
        const M3uStreamUrl split = parseM3uStreamUrl(item.streamUrl);
        // Headers saved with the item spare the lookup; either way those in its URL are laid on
        // top, and the request uses the URL without them.
        if (headers.empty()) {
          auto reading = streamHeadersOf(channelId, item.sourceId, item.streamUrl);
          headers = co_await std::move(reading);
        }
        overrideHeaders(headers, split.headers);
        url = split.url;
      }
      if (!client_) client_ = std::make_unique<TransferClient>(nullptr, ref().clock());
      // Ends at the first profile that succeeds. Another transfer failure moves on to the second,
      // unless a case below breaks off.
      for (size_t i = 0; i < profiles.size() && !done; ++i) {
        try {
          auto transfer = client_->download(
              item.localPath,
              [weak, channelId](const TransferProgress& progress) {
                // The callback holds the notifier weakly, so late progress reports are dropped
                // once it is gone.
                if (auto self = weak.lock()) self->updateProgress(channelId, progress);
              },
              transferPolicy(profiles[i], headers), addon ? "stremio-content" : "iptv-content", url,
              token, addon, item.sourceId);
          co_await std::move(transfer);
          auto storing = TokenStorage::setPref(key, profiles[i]);
          co_await std::move(storing);
          done = true;
          failure = nullptr;
        } catch (const TransferFailure& e) {
          failure = std::current_exception();
          if (e.kind() == TransferFailureKind::cancelled) break;
          // An add-on's invalid response is final: the file is removed and the other profile is
          // not tried.
          if (e.kind() == TransferFailureKind::invalidResponse && addon) {
            deleteDownloadFiles(item.localPath);
            break;
          }
          // The bytes kept so far belong to other content, so they are removed before the next
          // attempt can resume from them.
          if (e.kind() == TransferFailureKind::representationChanged)
            deleteDownloadFiles(item.localPath);
        }
      }
    } catch (...) {
      failure = std::current_exception();
    }
    const std::shared_ptr<DownloadNotifier> self = weak.lock();
    // A transfer from an earlier build must not write into the list of a newer one.
    if (self && self->live(generation)) {
      if (done) {
        self->updateStatus(channelId, DownloadStatus::completed);
        self->save();
        self->hooks().showDownloadCompleteNotification(
            channelId, l10n.downloadComplete(),
            item.title.empty() ? l10n.downloads() : QString::fromStdString(item.title));
        self->toast(DownloadToast::completion, item.title);
      } else {
        // A cancelled download loses its entry and file. A failed one keeps both, so retryDownload
        // can resume from the bytes already there.
        if (transferCancelled(failure)) {
          self->removeItems(channelId);
          deleteDownloadFiles(item.localPath);
        } else {
          self->updateStatus(channelId, DownloadStatus::failed);
          self->toast(DownloadToast::failure, item.title);
        }
        self->save();
      }
    }
  }
  const std::shared_ptr<DownloadNotifier> self = weak.lock();
  if (!self) co_return;
  // The id may by now carry the token of a newer transfer; erasing that one would leave the newer
  // transfer without a way to cancel it.
  if (const auto it = self->tokens_.find(channelId);
      it != self->tokens_.end() && it->second == token) {
    self->tokens_.erase(it);
  }
  if (self->live(generation)) {
    self->pumpQueue();
    self->hooks().keepAlive(std::nullopt);
  }
}

}  // namespace ombrix
