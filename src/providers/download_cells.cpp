#include "providers/download_cells.h"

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

namespace ombrix {

const state::Provider<std::shared_ptr<DownloadHooks>> downloadHooksProvider(
    [](state::Ref&) { return std::make_shared<DownloadHooks>(); },
    state::ProviderOptions{}.named("downloadHooksProvider"));

const state::Provider<std::filesystem::path> downloadDocumentsDirectoryProvider(
    [](state::Ref&) { return AppDirectories::system().documentsDirectory(); },
    state::ProviderOptions{}.named("downloadDocumentsDirectoryProvider"));

const state::NotifierProvider<DownloadNotifier> downloadProvider(
    state::ProviderOptions{}.named("downloadProvider"));

const state::Provider<std::vector<DownloadItem>> activeDownloadsProvider(
    [](state::Ref& ref) {
      std::vector<DownloadItem> active;
      for (const DownloadItem& item : ref.watch(downloadProvider)) {
        if (item.isActive()) active.push_back(item);
      }
      return active;
    },
    state::ProviderOptions{}.named("activeDownloadsProvider"));

const state::Provider<std::map<std::string, DownloadItem>> downloadItemsByChannelProvider(
    [](state::Ref& ref) {
      std::map<std::string, DownloadItem> byId;
      for (const DownloadItem& item : ref.watch(downloadProvider)) {
        byId.insert_or_assign(item.channelId, item);
      }
      return byId;
    },
    state::ProviderOptions{}.named("downloadItemsByChannelProvider"));

const state::Family<state::Provider<std::optional<DownloadItem>>, std::string>
    downloadItemProvider = state::Provider<std::optional<DownloadItem>>::family<std::string>(
        [](state::Ref& ref, const std::string& channelId) -> std::optional<DownloadItem> {
          const auto& byId = ref.watch(downloadItemsByChannelProvider);
          const auto it = byId.find(channelId);
          if (it == byId.end()) return std::nullopt;
          return it->second;
        },
        state::autoDispose().named("downloadItemProvider"));

const state::Provider<bool> downloadsAvailableProvider(
    [](state::Ref& ref) {
      return ref.watch(hasActiveIptvSourceProvider) || ref.watch(hasStreamProvidingAddonProvider) ||
             !ref.watch(downloadProvider).empty();
    },
    state::ProviderOptions{}.named("downloadsAvailableProvider"));

const state::FutureProvider<std::string> downloadLocationProvider(
    [](state::Ref& ref) -> QCoro::Task<std::string> {
      const std::filesystem::path documents = ref.watch(downloadDocumentsDirectoryProvider);
      auto reading = TokenStorage::getDownloadLocation();
      const std::optional<std::string> stored = co_await std::move(reading);
      co_return stored.value_or(documents.string());
    },
    state::ProviderOptions{}.named("downloadLocationProvider"));

namespace {

std::string hostOf(const std::string& url) {
  return QUrl(QString::fromStdString(url)).host().toStdString();
}

std::string sourceHost(const Source& source) {
  if (source.xtreamHost && !source.xtreamHost->empty()) return hostOf(*source.xtreamHost);
  return hostOf(source.url);
}

void deleteFile(const std::string& localPath) {
  if (localPath.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(localPath, ignored);
  std::filesystem::remove(downloadSideFile(localPath), ignored);
}

bool fileExists(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && std::filesystem::is_regular_file(path, ignored);
}

QCoro::Task<std::optional<LocalChannel>> findRow(std::shared_ptr<LocalChannelRepository> repo,
                                                 std::string id) {
  auto finding = repo->findById(std::move(id));
  co_return co_await std::move(finding);
}

QCoro::Task<std::optional<M3uPlaybackOptions>> storedOptions(std::shared_ptr<AppMetaStorage> meta,
                                                             std::string sourceId, std::string ref,
                                                             std::string type) {
  M3uPlaybackStore store(*meta);
  auto reading = store.get(std::move(sourceId), std::move(ref), std::move(type));
  co_return co_await std::move(reading);
}

}  // namespace

// The restore at start as something several steps can wait for.
struct DownloadNotifier::Gate {
  bool open = false;
  std::vector<std::coroutine_handle<>> waiters;
  void release() {
    open = true;
    for (std::coroutine_handle<> h : std::exchange(waiters, {})) h.resume();
  }
};

std::vector<StorageOption> getAvailableStorageOptions(const std::filesystem::path& documents) {
  const QStorageInfo info(QString::fromStdString(documents.string()));
  std::optional<int64_t> free;
  if (info.isValid() && info.isReady()) free = info.bytesAvailable();
  return {StorageOption{.path = documents.string(), .freeBytes = free}};
}

bool sharedDownloadChannel(state::Ref& ref, const std::string& channelId) {
  const auto detail = ref.watch(channelDetailProvider(channelId));
  const std::optional<ChannelDetailRef>& value = detail.valueOrNull();
  if (!value || !*value) return true;
  return SourceShareAccess::instance().leaseFor((*value)->channel.sourceId).has_value();
}

DownloadNotifier::~DownloadNotifier() {
  for (auto& [id, token] : tokens_) token.cancel("disposed");
}

std::vector<DownloadItem> DownloadNotifier::build(state::Ref& ref) {
  ++generation_;
  ref.onDispose([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->retryTimer_.reset();
  });
  if (!built_) {
    built_ = true;
    gate_ = std::make_shared<Gate>();
    // After this build: the restore sets the state, which a build may not.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = weak_from_this(), generation = generation_] {
          if (const std::shared_ptr<DownloadNotifier> self = weak.lock()) {
            detach(self->loadFromStorage(generation), "[downloads] restore");
          }
        },
        Qt::QueuedConnection);
  }
  return {};
}

QCoro::Task<void> DownloadNotifier::restored() {
  const std::shared_ptr<Gate> gate = gate_;
  if (!gate || gate->open) co_return;
  struct Awaiter {
    std::shared_ptr<Gate> gate;
    bool await_ready() const { return gate->open; }
    void await_suspend(std::coroutine_handle<> h) { gate->waiters.push_back(h); }
    void await_resume() {}
  };
  Awaiter awaiter{gate};
  co_await awaiter;
}

DownloadHooks& DownloadNotifier::hooks() {
  static DownloadHooks none;
  if (!mounted()) return none;
  const std::shared_ptr<DownloadHooks>& hooks = ref().read(downloadHooksProvider);
  return hooks ? *hooks : none;
}

QCoro::Task<void> DownloadNotifier::loadFromStorage(uint64_t generation) {
  const std::weak_ptr<DownloadNotifier> weak = weak_from_this();
  const std::shared_ptr<Gate> gate = gate_;
  std::optional<std::string> text;
  try {
    auto reading = TokenStorage::getPref(kManifestKey);
    text = co_await std::move(reading);
  } catch (const std::exception& e) {
    qCWarning(lcDownloads, "[downloads] restore skipped: %s", e.what());
  }
  const std::shared_ptr<DownloadNotifier> self = weak.lock();
  if (!self || !self->live(generation) || !text) {
    gate->release();
    co_return;
  }
  DownloadManifest manifest = DownloadManifest::decode(*text);
  if (manifest.unreadable) {
    // Kept aside, so that the next save of the list loses nothing stored.
    qCWarning(lcDownloads, "[downloads] manifest unreadable: set aside");
    self->pendingUnreadable_ = std::move(*text);
  } else if (manifest.skipped > 0) {
    qCWarning(lcDownloads, "[downloads] %d manifest entries unreadable: skipped", manifest.skipped);
  }
  std::vector<DownloadItem> kept;
  for (DownloadItem& item : manifest.items) {
    switch (item.status) {
      case DownloadStatus::pending:
        kept.push_back(std::move(item));
        break;
      case DownloadStatus::downloading:
        item.status = DownloadStatus::pending;
        kept.push_back(std::move(item));
        break;
      case DownloadStatus::completed:
      case DownloadStatus::failed:
        if (fileExists(item.localPath)) kept.push_back(std::move(item));
        break;
    }
  }
  // Starts made while the manifest was read come after the restored items.
  for (const DownloadItem& item : self->state()) kept.push_back(item);
  self->setState(std::move(kept));
  self->save();
  gate->release();
  self->pumpQueue();
}

void DownloadNotifier::save() {
  if (!mounted()) return;
  std::string text = DownloadManifest::encode(state());
  std::optional<std::string> unreadable = std::exchange(pendingUnreadable_, std::nullopt);
  detach(
      [](std::string manifest, std::optional<std::string> aside) -> QCoro::Task<void> {
        if (aside) {
          auto keeping = TokenStorage::setPref(kUnreadableManifestKey, std::move(*aside));
          co_await std::move(keeping);
        }
        auto writing = TokenStorage::setPref(kManifestKey, std::move(manifest));
        co_await std::move(writing);
      }(std::move(text), std::move(unreadable)),
      "[downloads] manifest save");
}

void DownloadNotifier::toast(DownloadToast kind, const std::string& title) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  const QString message =
      kind == DownloadToast::failure ? l10n.downloadFailed() : l10n.downloadComplete();
  std::optional<QString> shown;
  if (!title.empty()) shown = QString::fromStdString(title);
  hooks().showToast(kind, shown, message);
}

std::filesystem::path DownloadNotifier::folder(const std::optional<std::string>& location) {
  std::filesystem::path dir =
      downloadsFolder(location, ref().read(downloadDocumentsDirectoryProvider));
  std::filesystem::create_directories(dir);
  return dir;
}

bool DownloadNotifier::isDownloading(const std::string& channelId) const {
  if (!mounted()) return false;
  for (const DownloadItem& item : state()) {
    if (item.channelId == channelId && item.isActive()) return true;
  }
  return false;
}

bool DownloadNotifier::isDownloaded(const std::string& channelId) const {
  if (!mounted()) return false;
  for (const DownloadItem& item : state()) {
    if (item.channelId == channelId && item.status == DownloadStatus::completed) return true;
  }
  return false;
}

QCoro::Task<bool> DownloadNotifier::hasActiveIptvSourceNow() {
  try {
    auto reading = readSources();
    const std::vector<Source> sources = co_await std::move(reading);
    co_return mounted() &&
        (hasActiveIptvSource(sources) || ref().read(hasActiveIptvSourceProvider));
  } catch (const std::exception& e) {
    qCWarning(lcDownloads, "[downloads] sources unreadable: %s", e.what());
    co_return false;
  }
}

QCoro::Task<bool> DownloadNotifier::hasDownloadAddonNow(std::string addonEntryId,
                                                        std::string type) {
  if (!mounted()) co_return false;
  try {
    auto reading = ref().read(stremioAddonsProvider.future());
    const std::vector<StremioAddonEntry> addons = co_await std::move(reading);
    co_return hasDownloadAddon(addons, addonEntryId, type);
  } catch (const std::exception& e) {
    qCWarning(lcDownloads, "[downloads] add-on list failed: %s", e.what());
    co_return false;
  }
}

QCoro::Task<std::vector<Source>> DownloadNotifier::readSources() {
  if (!mounted()) co_return std::vector<Source>{};
  auto reading = ref().read(sourcesProvider.future());
  ProfileScopedList<Source> sources = co_await std::move(reading);
  co_return std::vector<Source>(sources.begin(), sources.end());
}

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
  if (!mounted()) co_return headers;
  auto finding = findRow(ref().read(localChannelRepositoryProvider), channelId);
  const std::optional<LocalChannel> row = co_await std::move(finding);
  if (!row || (sourceId && !sourceId->empty() && *sourceId != row->sourceId)) {
    addAll(pipe);
    co_return headers;
  }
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
    const bool match =
        !sourceId.empty() ? source.id == sourceId : !host.empty() && sourceHost(source) == host;
    if (!match) continue;
    matched = true;
    if (source.share) throw std::runtime_error("source_share_restricted");
  }
  if (sourceId.empty() && !matched) {
    for (const Source& source : sources) {
      if (source.share) throw std::runtime_error("source_share_restricted");
    }
  }
  const std::shared_ptr<DownloadNotifier> self = weak.lock();
  if (!self || !self->mounted() || !readable) co_return;
  if (!hasActiveIptvSource(sources) && !self->ref().read(hasActiveIptvSourceProvider)) co_return;
  DownloadItem item{.channelId = std::move(channelId),
                    .title = std::move(title),
                    .streamUrl = std::move(streamUrl),
                    .type = std::move(type)};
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

QCoro::Task<void> DownloadNotifier::enqueue(DownloadItem item) {
  const std::weak_ptr<DownloadNotifier> weak = weak_from_this();
  {
    auto waiting = restored();
    co_await std::move(waiting);
  }
  std::shared_ptr<DownloadNotifier> self = weak.lock();
  if (!self || !self->mounted()) co_return;
  if (item.streamUrl.empty()) {
    self->toast(DownloadToast::failure, item.title);
    co_return;
  }
  if (self->isDownloaded(item.channelId) || self->isDownloading(item.channelId)) co_return;
  std::optional<std::string> location;
  {
    auto reading = TokenStorage::getDownloadLocation();
    location = co_await std::move(reading);
  }
  self = weak.lock();
  if (!self || !self->mounted()) co_return;
  const bool addon = item.isAddonDownload();
  item.localPath = downloadLocalPath(self->folder(location), item.channelId, item.streamUrl, addon,
                                     self->state())
                       .string();
  if (item.streamHeaders.empty() && !addon) {
    auto reading = self->streamHeadersOf(item.channelId, item.sourceId, item.streamUrl);
    self.reset();
    item.streamHeaders = co_await std::move(reading);
    self = weak.lock();
    if (!self || !self->mounted()) co_return;
  }
  if (self->isDownloaded(item.channelId) || self->isDownloading(item.channelId)) co_return;
  std::vector<DownloadItem> items = self->state();
  for (const DownloadItem& old : items) {
    if (old.channelId != item.channelId) continue;
    if (old.streamUrl != item.streamUrl || old.localPath != item.localPath) {
      deleteFile(old.localPath);
    }
    break;
  }
  std::erase_if(items, [&](const DownloadItem& old) { return old.channelId == item.channelId; });
  items.push_back(std::move(item));
  self->setState(std::move(items));
  self->save();
  self->pumpQueue();
}

void DownloadNotifier::removeItems(const std::string& channelId) {
  std::vector<DownloadItem> items = state();
  std::erase_if(items, [&](const DownloadItem& item) { return item.channelId == channelId; });
  setState(std::move(items));
}

void DownloadNotifier::afterRemoval() {
  const bool waiting = std::any_of(state().begin(), state().end(), [](const DownloadItem& item) {
    return item.status == DownloadStatus::pending;
  });
  if (waiting) {
    pumpQueue();
  } else {
    retryTimer_.reset();
    hooks().keepAlive(std::nullopt);
  }
}

void DownloadNotifier::cancelDownload(const std::string& channelId) {
  if (!mounted()) return;
  if (const auto it = tokens_.find(channelId); it != tokens_.end()) {
    it->second.cancel("download cancelled");
    return;
  }
  const bool pending = std::any_of(state().begin(), state().end(), [&](const DownloadItem& item) {
    return item.channelId == channelId && item.status == DownloadStatus::pending;
  });
  if (!pending) return;
  removeItems(channelId);
  save();
  afterRemoval();
}

void DownloadNotifier::deleteDownload(const std::string& channelId) {
  if (!mounted()) return;
  if (const auto it = tokens_.find(channelId); it != tokens_.end()) {
    it->second.cancel("download deleted");
    return;
  }
  for (const DownloadItem& item : state()) {
    if (item.channelId != channelId) continue;
    deleteFile(item.localPath);
    break;
  }
  removeItems(channelId);
  save();
  afterRemoval();
}

QCoro::Task<void> DownloadNotifier::retryDownload(std::string channelId) {
  if (!mounted()) co_return;
  const std::weak_ptr<DownloadNotifier> weak = weak_from_this();
  std::optional<DownloadItem> entry;
  for (const DownloadItem& item : state()) {
    if (item.channelId == channelId) {
      entry = item;
      break;
    }
  }
  if (!entry || entry->status != DownloadStatus::failed) co_return;
  if (entry->isAddonDownload()) {
    auto checking = hasDownloadAddonNow(*entry->stremioAddonId, entry->type);
    if (!co_await std::move(checking)) {
      if (auto self = weak.lock(); self && self->mounted()) {
        self->toast(DownloadToast::failure, entry->title);
      }
      co_return;
    }
  } else {
    auto checking = hasActiveIptvSourceNow();
    if (!co_await std::move(checking)) co_return;
  }
  const std::shared_ptr<DownloadNotifier> self = weak.lock();
  if (!self || !self->mounted()) co_return;
  std::vector<DownloadItem> items = self->state();
  for (DownloadItem& item : items) {
    if (item != *entry) continue;
    item.status = DownloadStatus::pending;
    self->setState(std::move(items));
    self->save();
    self->pumpQueue();
    co_return;
  }
}

int DownloadNotifier::clearAllCompleted() {
  if (!mounted()) return 0;
  std::vector<DownloadItem> items = state();
  int removed = 0;
  for (const DownloadItem& item : items) {
    if (item.status != DownloadStatus::completed) continue;
    deleteFile(item.localPath);
    ++removed;
  }
  if (removed == 0) return 0;
  std::erase_if(items,
                [](const DownloadItem& item) { return item.status == DownloadStatus::completed; });
  setState(std::move(items));
  save();
  return removed;
}

int64_t DownloadNotifier::totalStorageUsed() const {
  if (!mounted()) return 0;
  int64_t total = 0;
  for (const DownloadItem& item : state()) {
    if (item.status != DownloadStatus::completed) continue;
    std::error_code error;
    const auto size = std::filesystem::file_size(item.localPath, error);
    if (!error) total += static_cast<int64_t>(size);
  }
  return total;
}

void DownloadNotifier::updateProgress(const std::string& channelId,
                                      const TransferProgress& progress) {
  if (!mounted()) return;
  std::vector<DownloadItem> items = state();
  bool changed = false;
  for (DownloadItem& item : items) {
    if (item.channelId != channelId) continue;
    std::optional<int64_t> total;
    if (progress.total && *progress.total > 0) total = *progress.total;
    item = item.copyWith(progress.rate, progress.received, std::nullopt, total, progress.phase);
    changed = true;
  }
  if (changed) setState(std::move(items));
}

void DownloadNotifier::updateStatus(const std::string& channelId, DownloadStatus status) {
  if (!mounted()) return;
  std::vector<DownloadItem> items = state();
  for (DownloadItem& item : items) {
    if (item.channelId == channelId) item.status = status;
  }
  setState(std::move(items));
}

void DownloadNotifier::scheduleQueueRetry(bool refreshSources) {
  if (!mounted() || retryTimer_) return;
  retryTimer_ = ref().clock().schedule(
      kQueueRetry, [weak = weak_from_this(), generation = generation_, refreshSources] {
        const std::shared_ptr<DownloadNotifier> self = weak.lock();
        if (!self || !self->live(generation)) return;
        // The callback runs inside the timer: let it go after this turn.
        std::unique_ptr<ClockTimer> fired = std::move(self->retryTimer_);
        if (refreshSources) self->ref().container().invalidate(sourcesProvider);
        self->pumpQueue();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [held = std::shared_ptr<ClockTimer>(std::move(fired))] {},
            Qt::QueuedConnection);
      });
}

void DownloadNotifier::pumpQueue() {
  if (!mounted()) return;
  if (busy_) {
    again_ = true;
    return;
  }
  busy_ = true;
  detach(runPass(generation_), "[downloads] queue pass");
}

QCoro::Task<void> DownloadNotifier::runPass(uint64_t generation) {
  const std::weak_ptr<DownloadNotifier> weak = weak_from_this();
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
    retryTimer_.reset();
    const bool addon = next->isAddonDownload();
    std::vector<Source> sources;
    if (!addon) {
      try {
        auto reading = withTimeout(readSources(), kReadLimit, "sources", ref().clock());
        sources = co_await std::move(reading);
      } catch (const std::exception& e) {
        qCWarning(lcDownloads, "[downloads] sources unreadable, retry later: %s", e.what());
        const std::shared_ptr<DownloadNotifier> self = weak.lock();
        if (self && self->live(generation) &&
            std::find(self->state().begin(), self->state().end(), *next) != self->state().end()) {
          self->scheduleQueueRetry(true);
        }
        finish();
        co_return;
      }
    }
    bool blocked = false;
    if (addon) {
      auto checking = hasDownloadAddonNow(*next->stremioAddonId, next->type);
      blocked = !co_await std::move(checking);
    } else if (next->sourceId) {
      for (const Source& source : sources) {
        if (source.id == *next->sourceId && source.share) blocked = true;
      }
    }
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
      self->updateStatus(next->channelId, DownloadStatus::failed);
      self->save();
      self->scheduleQueueRetry();
      finish();
      co_return;
    }
    bool free = true;
    if (!addon) {
      auto testing = self->sourceHasFreeConnection(*next, std::move(sources));
      self.reset();
      free = co_await std::move(testing);
      self = weak.lock();
    }
    if (!stillThere(self)) {
      finish();
      co_return;
    }
    if (!free) {
      self->hooks().keepAlive(AppLocalizations::instance().doctorPending());
      self->scheduleQueueRetry();
      finish();
      co_return;
    }
    self->updateStatus(next->channelId, DownloadStatus::downloading);
    self->save();
    detach(self->executeDownload(next->channelId, generation), "[downloads] transfer");
    finish();
  } catch (...) {
    finish();
    throw;
  }
}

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
    if (!match->isXtream() &&
        !XtreamPlaylistConnection::fromUrl(match->url, /*requireFullCatalogue=*/false)) {
      co_return true;
    }
  }
  if (!sourceId || !mounted()) co_return true;
  try {
    state::ProviderContainer& container = ref().container();
    container.invalidate(xtreamAccountInfoProvider(*sourceId));
    auto reading = withTimeout(container.read(xtreamAccountInfoProvider(*sourceId).future()),
                               kReadLimit, "account information", ref().clock());
    const XtreamAccountInfo info = co_await std::move(reading);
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
    const DownloadItem item = *found;
    const bool addon = item.isAddonDownload();
    const std::string key = std::string(kProfileKeyPrefix) + transferProfileKey(item);
    try {
      std::optional<std::string> remembered;
      {
        auto reading = TokenStorage::getPref(key);
        remembered = co_await std::move(reading);
      }
      const std::vector<std::string> profiles =
          remembered == kTransferProfileVlc
              ? std::vector<std::string>{kTransferProfileVlc, kTransferProfileBrowser}
              : std::vector<std::string>{kTransferProfileBrowser, kTransferProfileVlc};
      std::map<std::string, std::string> headers = item.streamHeaders;
      std::string url = item.streamUrl;
      if (!addon) {
        const M3uStreamUrl split = parseM3uStreamUrl(item.streamUrl);
        if (headers.empty()) {
          auto reading = streamHeadersOf(channelId, item.sourceId, item.streamUrl);
          headers = co_await std::move(reading);
        }
        for (const auto& [key, value] : split.headers) {
          const std::string& name = key;  // a binding that the lambda below can capture
          std::erase_if(headers,
                        [&](const auto& e) { return http::HttpHeaders::sameName(e.first, name); });
          headers[name] = value;
        }
        url = split.url;
      }
      if (!client_) client_ = std::make_unique<TransferClient>(nullptr, ref().clock());
      for (size_t i = 0; i < profiles.size() && !done; ++i) {
        try {
          auto transfer = client_->download(
              item.localPath,
              [weak, channelId](const TransferProgress& progress) {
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
          if (e.kind() == TransferFailureKind::invalidResponse && addon) {
            deleteFile(item.localPath);
            break;
          }
          if (e.kind() == TransferFailureKind::representationChanged) deleteFile(item.localPath);
        }
      }
    } catch (...) {
      failure = std::current_exception();
    }
    const std::shared_ptr<DownloadNotifier> self = weak.lock();
    if (self && self->live(generation)) {
      if (done) {
        self->updateStatus(channelId, DownloadStatus::completed);
        self->save();
        self->hooks().showDownloadCompleteNotification(
            channelId, l10n.downloadComplete(),
            item.title.empty() ? l10n.downloads() : QString::fromStdString(item.title));
        self->toast(DownloadToast::completion, item.title);
      } else {
        bool cancelled = false;
        try {
          if (failure) std::rethrow_exception(failure);
        } catch (const TransferFailure& e) {
          cancelled = e.kind() == TransferFailureKind::cancelled;
        } catch (const std::exception& e) {
          qCWarning(lcDownloads, "[downloads] transfer failed: %s", e.what());
        } catch (...) {
          qCWarning(lcDownloads, "[downloads] transfer failed");
        }
        if (cancelled) {
          self->removeItems(channelId);
          deleteFile(item.localPath);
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
