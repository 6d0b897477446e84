/*
 * Keeps the list of downloads, restores it from a stored manifest and feeds the queue that works
 * through it. The first build schedules loadFromStorage, which opens a gate that enqueue waits on,
 * so new items are checked against the restored ones. Enqueueing, removing, retrying and clearing
 * replace the state and then call save(); pumpQueue starts a pass unless one is already running.
 * An entry in tokens_ marks a transfer that is stopped through its token instead of being taken
 * off the list directly. Coroutines that outlive a wait lock a weak pointer again and check
 * mounted() before they touch the notifier.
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
        // If two items share a channel id, the later one in the list wins.
        byId.insert_or_assign(item.channelId, item);
      }
      return byId;
    },
    state::ProviderOptions{}.named("downloadItemsByChannelProvider"));

const state::Family<state::Provider<std::optional<DownloadItem>>, std::string>
    downloadItemProvider = state::Provider<std::optional<DownloadItem>>::family<std::string>(
        [](state::Ref& ref, const std::string& channelId) -> std::optional<DownloadItem> {
          // Each watched channel looks itself up in one shared map instead of scanning the whole
          // list.
          const auto& byId = ref.watch(downloadItemsByChannelProvider);
          const auto it = byId.find(channelId);
          if (it == byId.end()) return std::nullopt;
          return it->second;
        },
        state::autoDispose().named("downloadItemProvider"));

const state::Provider<bool> downloadsAvailableProvider(
    [](state::Ref& ref) {
      // A list with entries keeps downloads available after the last source and add-on are gone.
      // The operators short-circuit, so a later provider is watched only while the earlier ones
      // are false.
      return ref.watch(hasActiveIptvSourceProvider) || ref.watch(hasStreamProvidingAddonProvider) ||
             !ref.watch(downloadProvider).empty();
    },
    state::ProviderOptions{}.named("downloadsAvailableProvider"));

const state::FutureProvider<std::string> downloadLocationProvider(
    [](state::Ref& ref) -> QCoro::Task<std::string> {
      // Watched before the wait, so the dependency is in place whatever the preference read does.
      const std::filesystem::path documents = ref.watch(downloadDocumentsDirectoryProvider);
      auto reading = TokenStorage::getDownloadLocation();
      const std::optional<std::string> stored = co_await std::move(reading);
      co_return stored.value_or(documents.string());
    },
    state::ProviderOptions{}.named("downloadLocationProvider"));

// The error_code overloads keep a missing or locked file from throwing. The side file goes with
// the main one, and an empty path means there is nothing to remove.
void deleteDownloadFiles(const std::string& localPath) {
  if (localPath.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(localPath, ignored);
  std::filesystem::remove(downloadSideFile(localPath), ignored);
}

namespace {

bool fileExists(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

// The restore at start as something several steps can wait for.
struct DownloadNotifier::Gate {
  bool open = false;
  std::vector<std::coroutine_handle<>> waiters;
  void release() {
    // Opened before anyone is resumed, so a resumed coroutine that waits again passes straight
    // through. The waiters are swapped out first because a resumed coroutine could otherwise
    // change the vector during the loop.
    open = true;
    for (std::coroutine_handle<> h : std::exchange(waiters, {})) h.resume();
  }
};

std::vector<StorageOption> getAvailableStorageOptions(const std::filesystem::path& documents) {
  const QStorageInfo info(QString::fromStdString(documents.string()));
  // Stays empty when the volume is invalid or not ready, which keeps unknown space apart from 0
  // bytes free.
  std::optional<int64_t> free;
  if (info.isValid() && info.isReady()) free = info.bytesAvailable();
  return {StorageOption{.path = documents.string(), .freeBytes = free}};
}

bool sharedDownloadChannel(state::Ref& ref, const std::string& channelId) {
  const auto detail = ref.watch(channelDetailProvider(channelId));
  const std::optional<ChannelDetailRef>& value = detail.valueOrNull();
  // While the detail is loading, failed or empty the answer is true, so a channel counts as shared
  // until its source is known to have no lease.
  if (!value || !*value) return true;
  return SourceShareAccess::instance().leaseFor((*value)->channel.sourceId).has_value();
}

DownloadNotifier::~DownloadNotifier() {
  // Transfers still running are told to stop when their notifier goes away.
  for (auto& [id, token] : tokens_) token.cancel("disposed");
}

std::vector<DownloadItem> DownloadNotifier::build(state::Ref& ref) {
  // Delayed work carries the number of the build that started it and checks it with live(), so a
  // restore or timer from an earlier build does not act on a later one.
  ++generation_;
  ref.onDispose([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->retryTimer_.reset();
  });
  // The gate and the restore belong to the first build only; later builds keep the same gate.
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
  // The local copy keeps the gate alive while suspended. Before the first build there is no gate,
  // and the call returns at once.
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
  // Stands in when the notifier is unmounted or the provider holds null, so callers have no
  // pointer to check.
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
  // A failed read leaves text empty and takes the same exit as a missing manifest. The gate must
  // open here too, or each waiting enqueue would stay suspended.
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
        // No transfer survives a restart, so an interrupted one goes back into the queue.
        item.status = DownloadStatus::pending;
        kept.push_back(std::move(item));
        break;
      case DownloadStatus::completed:
      case DownloadStatus::failed:
        // Finished and failed entries are worth keeping only while their file exists; pending ones
        // are kept without this check, as they may not have a file yet.
        if (fileExists(item.localPath)) kept.push_back(std::move(item));
        break;
    }
  }
  // Starts made while the manifest was read come after the restored items.
  for (const DownloadItem& item : self->state()) kept.push_back(item);
  self->setState(std::move(kept));
  // Writes back the changed statuses and dropped entries, along with any unreadable text set aside
  // above.
  self->save();
  // Comes after setState because release() resumes the waiting enqueue calls on the spot, and
  // their duplicate checks must see the restored items.
  gate->release();
  self->pumpQueue();
}

void DownloadNotifier::save() {
  if (!mounted()) return;
  // Encoded now, so the write holds the list as it stands at this call even if the state changes
  // while it is under way.
  std::string text = DownloadManifest::encode(state());
  // Taken out of the member, so only one save carries the unreadable text.
  std::optional<std::string> unreadable = std::exchange(pendingUnreadable_, std::nullopt);
  detach(
      [](std::string manifest, std::optional<std::string> aside) -> QCoro::Task<void> {
        // The old text is stored under its own key before the manifest key is overwritten. If this
        // write throws, the second one is not reached and the old manifest stays in place. Both
        // strings are parameters, not captures, because the lambda object is gone after the call
        // while the coroutine frame keeps its parameters.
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
  // An empty title is passed to the hook as no title.
  std::optional<QString> shown;
  if (!title.empty()) shown = QString::fromStdString(title);
  hooks().showToast(kind, shown, message);
}

std::filesystem::path DownloadNotifier::folder(const std::optional<std::string>& location) {
  std::filesystem::path dir =
      downloadsFolder(location, ref().read(downloadDocumentsDirectoryProvider));
  // Does nothing for an existing folder and throws when the folder cannot be created, which ends
  // the calling enqueue with that error.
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
    // Either the list just awaited or the provider's current value is enough.
    co_return mounted() &&
        (hasActiveIptvSource(sources) || ref().read(hasActiveIptvSourceProvider));
  } catch (const std::exception& e) {
    qCWarning(lcDownloads, "[downloads] sources unreadable: %s", e.what());
    // Unreadable sources count as none, so a retry that asks here leaves its item failed.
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
    // A failing add-on list counts as no add-on, which retryDownload reports with the failure
    // toast.
    co_return false;
  }
}

QCoro::Task<std::vector<Source>> DownloadNotifier::readSources() {
  if (!mounted()) co_return std::vector<Source>{};
  auto reading = ref().read(sourcesProvider.future());
  ProfileScopedList<Source> sources = co_await std::move(reading);
  co_return std::vector<Source>(sources.begin(), sources.end());
}

QCoro::Task<void> DownloadNotifier::enqueue(DownloadItem item) {
  const std::weak_ptr<DownloadNotifier> weak = weak_from_this();
  {
    auto waiting = restored();
    co_await std::move(waiting);
  }
  std::shared_ptr<DownloadNotifier> self = weak.lock();
  if (!self || !self->mounted()) co_return;
  // Without a URL there is nothing to fetch: the user gets the failure toast and the list stays
  // unchanged.
  if (item.streamUrl.empty()) {
    self->toast(DownloadToast::failure, item.title);
    co_return;
  }
  // A completed or active item for the channel makes this call do nothing. An item in another
  // state is replaced further down.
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
  // Headers are looked up only for an item that brings none and does not come from an add-on.
  if (item.streamHeaders.empty() && !addon) {
    auto reading = self->streamHeadersOf(item.channelId, item.sourceId, item.streamUrl);
    // The strong reference is dropped before the wait so that this frame does not keep the
    // notifier alive; it is locked again afterwards.
    self.reset();
    item.streamHeaders = co_await std::move(reading);
    self = weak.lock();
    if (!self || !self->mounted()) co_return;
  }
  // Asked again because another enqueue for the same channel may have finished during the waits
  // above. Nothing suspends from here to setState, so the check and the insertion act as one step.
  if (self->isDownloaded(item.channelId) || self->isDownloading(item.channelId)) co_return;
  std::vector<DownloadItem> items = self->state();
  for (const DownloadItem& old : items) {
    if (old.channelId != item.channelId) continue;
    // Files of the replaced entry are removed only if the URL or the path differs. With both
    // equal, what was already written stays on disk.
    if (old.streamUrl != item.streamUrl || old.localPath != item.localPath) {
      deleteDownloadFiles(old.localPath);
    }
    break;
  }
  // Keeps one item per channel; the new one goes to the end of the list.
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
  // With something still pending the queue is pumped at once. Otherwise a planned retry has no
  // purpose, and the keep-alive hook is called with no value.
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
    // Only signals the transfer. The entry is still in the list when this returns, and nothing is
    // saved here.
    it->second.cancel("download cancelled");
    return;
  }
  // Without a token only a pending item can be cancelled; completed and failed entries are left
  // alone.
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
  // Unlike cancelDownload this takes an item of whatever status, and its files go first because
  // the path is lost with the entry.
  for (const DownloadItem& item : state()) {
    if (item.channelId != channelId) continue;
    deleteDownloadFiles(item.localPath);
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
      // A copy, since the state may be replaced during the checks below.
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
    // This refusal is silent, whereas the add-on branch shows a toast; in both cases the item
    // stays failed.
    if (!co_await std::move(checking)) co_return;
  }
  const std::shared_ptr<DownloadNotifier> self = weak.lock();
  if (!self || !self->mounted()) co_return;
  std::vector<DownloadItem> items = self->state();
  for (DownloadItem& item : items) {
    // Matched against the copy taken before the wait, not just by channel id, so an item that was
    // removed or changed meanwhile is not put back into the queue.
    if (item != *entry) continue;
    item.status = DownloadStatus::pending;
    self->setState(std::move(items));
    self->save();
    self->pumpQueue();
    // Must leave the loop here, because the vector it walks over has been moved into the state.
    co_return;
  }
}

int DownloadNotifier::clearAllCompleted() {
  if (!mounted()) return 0;
  std::vector<DownloadItem> items = state();
  int removed = 0;
  for (const DownloadItem& item : items) {
    if (item.status != DownloadStatus::completed) continue;
    deleteDownloadFiles(item.localPath);
    ++removed;
  }
  // With nothing to remove, the state and the stored manifest are left untouched.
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
    // A file that cannot be measured adds nothing: completed items of 700 and 300 bytes with the
    // second file missing give 700.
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
    // A reported total of 0 or less is treated like a missing one, so it is never handed on as a
    // real size.
    if (progress.total && *progress.total > 0) total = *progress.total;
    item = item.copyWith(progress.rate, progress.received, std::nullopt, total, progress.phase);
    changed = true;
  }
  // Progress that arrives after its item was removed changes nothing and notifies nobody.
  if (changed) setState(std::move(items));
}

// Changes the list in memory only; a caller that wants the status to survive a restart has to call
// save() as well.
void DownloadNotifier::updateStatus(const std::string& channelId, DownloadStatus status) {
  if (!mounted()) return;
  std::vector<DownloadItem> items = state();
  for (DownloadItem& item : items) {
    if (item.channelId == channelId) item.status = status;
  }
  setState(std::move(items));
}

void DownloadNotifier::scheduleQueueRetry(bool refreshSources) {
  // One retry is planned at a time: while a timer is set, further calls are ignored together with
  // their refreshSources value.
  if (!mounted() || retryTimer_) return;
  retryTimer_ = ref().clock().schedule(
      kQueueRetry, [weak = weak_from_this(), generation = generation_, refreshSources] {
        const std::shared_ptr<DownloadNotifier> self = weak.lock();
        if (!self || !self->live(generation)) return;
        // The callback runs inside the timer: let it go after this turn.
        std::unique_ptr<ClockTimer> fired = std::move(self->retryTimer_);
        // Invalidated before the queue is pumped, so that sources read from then on come from a
        // fresh load.
        if (refreshSources) self->ref().container().invalidate(sourcesProvider);
        // retryTimer_ is already empty at this point, which lets the new pass plan another retry.
        self->pumpQueue();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [held = std::shared_ptr<ClockTimer>(std::move(fired))] {},
            Qt::QueuedConnection);
      });
}

void DownloadNotifier::pumpQueue() {
  if (!mounted()) return;
  if (busy_) {
    // Noted for the running pass instead of starting a second one beside it.
    again_ = true;
    return;
  }
  // Set before the pass starts, because a QCoro task runs up to its first suspension inside the
  // call and may reach pumpQueue again.
  busy_ = true;
  detach(runPass(generation_), "[downloads] queue pass");
}

}  // namespace ombrix
