/*
 * Works out whether a newer release exists, downloads it, opens its folder and runs a background
 * announcement check. buildUpdateStatus takes the manifest from the preference store or the
 * repository and compares it with the installed version; both the badge and
 * runUpdateBackgroundCheck judge by that status. UpdateDownloadNotifier keeps its own state:
 * download() has to deliver a file path before apply() does anything. The preference store is
 * shared by the status and the background check, while repository, version, folder opener and
 * notification sender come from providers and can be overridden.
 */
#include "providers/update_cells.h"

#include <charconv>
#include <cmath>

#include <QDebug>

#include "base/logging/log_categories.h"
#include "core/notifications/series_episode_notification_service.h"
#include "core/preferences/token_storage.h"
#include "runtime/platform/url_launcher.h"

namespace ombrix {

const state::NotifierProvider<ForceUpdateCheck> forceUpdateCheckProvider(
    state::ProviderOptions{}.named("forceUpdateCheckProvider"));

const state::NotifierProvider<UpdateDownloadNotifier> updateDownloadProvider(
    state::ProviderOptions{}.named("updateDownloadProvider"));

namespace {

// Parses the whole text as a decimal integer. "1700" gives 1700, while "17x", "+17" or a value too
// large for 64 bits gives none, so a damaged entry counts as missing.
std::optional<int64_t> storedInteger(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

// The cached manifest, or none when absent or unreadable.
std::optional<UpdateInfo> decodeCached(const std::optional<std::string>& payload) {
  if (!payload) return std::nullopt;
  // The last argument turns parse exceptions off: broken text comes back as a discarded value,
  // tested on the next line. fromJson can still throw on a wrong shape, hence the try.
  const nlohmann::json json = nlohmann::json::parse(*payload, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  try {
    return UpdateInfo::fromJson(json);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Everything taken from ref is fetched before the first co_await, so the dependencies are
// registered even when the check is switched off; after that only the local copies and the clock
// are used.
QCoro::Task<UpdateStatus> buildUpdateStatus(state::Ref& ref) {
  auto enabled = ref.watch(updaterEnabledProvider.future());
  const bool skipCache = ref.watch(forceUpdateCheckProvider) > 0;
  std::shared_ptr<UpdateRepository> repository = ref.watch(updateRepositoryProvider);
  const InstalledVersion installed = ref.watch(installedVersionProvider);
  Clock& clock = ref.clock();
  if (!co_await enabled) co_return UpdateStatus{UpdateAvailability::none, std::nullopt};

  KeyValueStore& prefs = TokenStorage::sharedPrefs();
  const std::optional<int64_t> lastCheck = storedInteger(prefs.get(kUpdateLastCheckKey));
  const std::optional<std::string> payload = prefs.get(kUpdateCachedPayloadKey);
  const int64_t now = clock.now().millisecondsSinceEpoch();

  std::optional<UpdateInfo> info;
  // kUpdateCacheMs is 21,600,000. A check 21,599,999 ms old still uses the cache, one exactly 6
  // hours old does not. A fresh stamp with an unreadable payload leaves info empty and leads to a
  // fetch as well.
  if (!skipCache && lastCheck && now - *lastCheck < kUpdateCacheMs) info = decodeCached(payload);
  if (!info) {
    try {
      auto fetching = repository->fetchLatest();
      UpdateInfo fetched = co_await fetching;
      // The inner try keeps a failing store write from discarding a manifest that was fetched: it
      // is logged and the fetched value is still used. The stamp is the time taken before the
      // fetch began.
      try {
        auto stamping = prefs.set(kUpdateLastCheckKey, std::to_string(now));
        co_await stamping;
        auto caching = prefs.set(kUpdateCachedPayloadKey, fetched.toJson().dump());
        co_await caching;
      } catch (const std::exception& e) {
        qCWarning(lcUpdate).noquote() << "[update] could not cache the manifest:" << e.what();
      }
      info = std::move(fetched);
    } catch (const std::exception& e) {
      qCInfo(lcUpdate).noquote() << "[update] manifest check failed:" << e.what();
      // Uses the payload read at the start, whatever its age. The stamp is not renewed here, so a
      // failed fetch does not count as a check.
      info = decodeCached(payload);
    }
  }
  if (!info) co_return UpdateStatus{UpdateAvailability::error, std::nullopt};
  const bool newer = isNewer(*info, installed.buildNumber, installed.version);
  co_return UpdateStatus{newer ? UpdateAvailability::available : UpdateAvailability::upToDate,
                         std::move(info)};
}

}  // namespace

const state::Provider<std::shared_ptr<UpdateRepository>> updateRepositoryProvider(
    [](state::Ref& ref) {
      UpdateRepositoryOptions options;
      // The container's own clock, the same one buildUpdateStatus measures the cache age with.
      options.clock = &ref.clock();
      return std::make_shared<UpdateRepository>(std::move(options));
    },
    state::ProviderOptions{}.named("updateRepositoryProvider"));

const state::Provider<InstalledVersion> installedVersionProvider(
    [](state::Ref&) { return installedInfo(); },
    state::ProviderOptions{}.named("installedVersionProvider"));

const state::Provider<FolderOpener> updateFolderOpenerProvider(
    [](state::Ref&) -> FolderOpener {
      return [](const std::filesystem::path& folder) { UrlLauncher().openFolder(folder); };
    },
    state::ProviderOptions{}.named("updateFolderOpenerProvider"));

// An override yielding false makes buildUpdateStatus answer `none` before it touches the store or
// the repository.
const state::FutureProvider<bool> updaterEnabledProvider(
    [](state::Ref&) -> QCoro::Task<bool> { co_return true; },
    state::ProviderOptions{}.named("updaterEnabledProvider"));

const state::FutureProvider<UpdateStatus> updateStatusProvider(
    buildUpdateStatus, state::ProviderOptions{}.named("updateStatusProvider"));

// An absent argument means "keep", so this cannot clear a file path. download() therefore builds
// fresh states where the old path has to go.
DownloadState DownloadState::copyWith(DownloadPhase nextPhase, std::optional<double> nextProgress,
                                      std::optional<std::filesystem::path> nextFilePath) const {
  DownloadState next = *this;
  next.phase = nextPhase;
  if (nextProgress) next.progress = *nextProgress;
  if (nextFilePath) next.filePath = std::move(nextFilePath);
  return next;
}

QCoro::Task<void> UpdateDownloadNotifier::download(UpdateInfo info) {
  if (!mounted()) co_return;
  // Each run takes a new number. Progress, result or error of an earlier run no longer matches
  // generation_ and is dropped instead of overwriting the newer run's state.
  const uint64_t generation = ++generation_;
  lastPercent_.reset();
  setState(DownloadState{DownloadPhase::downloading, 0, std::nullopt});
  std::shared_ptr<UpdateRepository> repository = ref().read(updateRepositoryProvider);
  auto report = [this, generation](double p) {
    if (!mounted() || generation != generation_) return;
    // Reports that round to the same percent are dropped: 0.254 publishes as 25, 0.257 as 26, and
    // 0.259 is skipped because it is 26 again. The published progress is the unrounded value.
    const int percent = static_cast<int>(std::lround(p * 100));
    if (lastPercent_ == percent) return;
    lastPercent_ = percent;
    setState(state().copyWith(DownloadPhase::downloading, p));
  };
  try {
    auto downloading = repository->downloadArtifact(std::move(info), report);
    std::filesystem::path file = co_await downloading;
    // The wait may have outlasted the container or been overtaken by another download, so both are
    // checked again before the state is written.
    if (!mounted() || generation != generation_) co_return;
    setState(DownloadState{DownloadPhase::readyToInstall, 1, std::move(file)});
  } catch (const std::exception& e) {
    // Logged before the check, so the failure of an overtaken run still shows in the log.
    qCWarning(lcUpdate).noquote() << "[update] download failed:" << e.what();
    if (!mounted() || generation != generation_) co_return;
    setState(DownloadState{DownloadPhase::error, 0, std::nullopt});
  }
}

QCoro::Task<void> UpdateDownloadNotifier::apply() {
  if (!mounted()) co_return;
  // A copy from before the `installing` step; both outcomes are built from it and so keep path and
  // progress. Only the path is required, not a phase, so apply() can be called again after the
  // folder failed to open.
  const DownloadState current = state();
  if (!current.filePath) co_return;
  setState(current.copyWith(DownloadPhase::installing));
  const FolderOpener open = ref().read(updateFolderOpenerProvider);
  bool opened = true;
  try {
    open(current.filePath->parent_path());
  } catch (const std::exception& e) {
    qCWarning(lcUpdate).noquote() << "[update] could not open the download folder:" << e.what();
    opened = false;
  }
  if (!mounted()) co_return;
  setState(current.copyWith(opened ? DownloadPhase::readyToInstall : DownloadPhase::error));
}

const state::Provider<AppUpdateNotifier> appUpdateNotifierProvider(
    [](state::Ref&) -> AppUpdateNotifier {
      return [](std::string version) {
        return SeriesEpisodeNotificationService::instance().notifyAppUpdate(std::move(version));
      };
    },
    state::ProviderOptions{}.named("appUpdateNotifierProvider"));

QCoro::Task<bool> runUpdateBackgroundCheck(std::vector<state::ProviderOverride> overrides,
                                           Clock& clock) {
  // This container has to be disposed of explicitly. That happens after the try block, so it is
  // reached after a caught failure too; co_await is not allowed inside a catch handler.
  auto container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
  try {
    auto reading = container->read(updateStatusProvider.future());
    const UpdateStatus status = co_await reading;
    if (status.availability == UpdateAvailability::available && status.info) {
      KeyValueStore& prefs = TokenStorage::sharedPrefs();
      auto reloading = prefs.reload();
      co_await reloading;
      // A missing or unreadable receipt counts as 0. With "41" stored, version code 42 is
      // announced; once "42" is recorded, the same release is not.
      const int64_t announced =
          storedInteger(prefs.get(kUpdateNotificationVersionCodeKey)).value_or(0);
      if (announced < status.info->versionCode) {
        const AppUpdateNotifier notify = container->read(appUpdateNotifierProvider);
        auto asking = notify(status.info->version);
        // Without a shown notification nothing is recorded, so the next run asks again.
        if (co_await asking) {
          auto recording = prefs.set(kUpdateNotificationVersionCodeKey,
                                     std::to_string(status.info->versionCode));
          co_await recording;
        }
      }
    }
  } catch (const std::exception& e) {
    qCWarning(lcUpdate).noquote() << QString("[update-notification] background check skipped: %1")
                                         .arg(QString::fromUtf8(e.what()));
  }
  auto disposing = container->dispose();
  co_await disposing;
  co_return true;
}

bool updateBadgeVisible(const state::AsyncValue<UpdateStatus>& status) {
  // A status that is loading hides the dot even if it carries a value. hasValue() is tested before
  // the value is dereferenced.
  return !status.isLoading() && !status.hasError() && status.hasValue() &&
         status.valueOrNull()->availability == UpdateAvailability::available;
}

}  // namespace ombrix
