/*
 * Drives the detail page of one title: start() subscribes to its metadata, its streams and the
 * download list, and the handlers turn those into row models and state values for the view. Stream
 * and download changes both end in updateDownloadAction(), which decides what pressDownload() will
 * do. Playing, navigating and downloading go through callbacks in services_, which
 * completeStremioDetailServices() fills before start() when the page has an app context.
 * channelId_ ties playback, downloads and cancelling to the same title.
 */
#include "app/stremio/stremio_detail_screen_model.h"

#include <QPointer>
#include <QTimer>

#include "app/kit/app_context.h"
#include "app/kit/playback_launch.h"
#include "app/kit/snack_bar_host.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "core/player/play_launcher.h"
#include "providers/download_cells.h"
#include "providers/play_launcher_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "providers/stremio_stream_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/router/router_model.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

namespace {

using ChipKind = stremio_detail_view::ChipKind;

ChipKind chipKindOf(const StremioStream& stream) {
  switch (stremioStreamChipKind(stream)) {
    case StremioStreamChipKind::playable:
      return ChipKind::playable;
    case StremioStreamChipKind::debrid:
      return ChipKind::debrid;
    case StremioStreamChipKind::unsupported:
      break;
  }
  return ChipKind::unsupported;
}

stremio_detail_view::DownloadAction viewActionOf(StremioDownloadAction action) {
  using A = stremio_detail_view::DownloadAction;
  switch (action) {
    case StremioDownloadAction::download:
      return A::download;
    case StremioDownloadAction::cancel:
      return A::cancel;
    case StremioDownloadAction::completed:
      return A::completed;
    case StremioDownloadAction::none:
      break;
  }
  return A::none;
}

// Wraps a list that is already loaded in a task, the form the picker takes its streams in, so
// opening the sheet sends no new request. The list is a by-value parameter and therefore lives in
// the coroutine frame.
QCoro::Task<std::vector<StremioStreamEntry>> heldStreams(std::vector<StremioStreamEntry> entries) {
  co_return entries;
}

// Parameters are taken by value because the coroutine frame must own them while the download
// starts. A container that is already gone counts as a download that did not start.
QCoro::Task<bool> startAddonDownload(state::ContainerHandle handle, std::string channelId,
                                     StremioStreamEntry entry, std::string posterUrl,
                                     std::string title, std::string type) {
  if (!handle.isAlive()) co_return false;
  auto starting =
      handle.get()
          .read(downloadProvider.notifier())
          .startStremioDownload(std::move(channelId), std::move(entry), std::move(posterUrl),
                                std::move(title), std::move(type));
  co_return co_await std::move(starting);
}

}  // namespace

// The container is always replaced, but a callback that is already set is kept, so a caller can
// supply some of them and get defaults for the rest.
void completeStremioDetailServices(StremioDetailServices& services, AppContext& content,
                                   QObject* view) {
  services.container = &content.container();
  const state::ContainerHandle handle = state::ContainerHandle::of(content.container());
  if (!services.launch) {
    // The callback can outlive the app context and the view, so it holds guarded pointers instead
    // of references and does nothing once the container or the context is gone.
    QPointer<AppContext> app(&content);
    QPointer<QObject> owner(view);
    services.launch = [handle, app, owner](Channel title, PlaybackRequest request) {
      if (!handle.isAlive() || !app) return;
      const LaunchContext context = appLaunchContext(owner, app->appRouter().router());
      detach(PlayLauncher::launchWithExtra(context, playLauncherServices(handle.get()),
                                           std::move(title), std::move(request)),
             "[stremio] detail launch");
    };
  }
  QPointer<RouterModel> router = content.router();
  if (!services.push) {
    services.push = [router](const std::string& route) {
      if (router) router->push(QString::fromStdString(route));
    };
  }
  if (!services.leave) {
    services.leave = [router] {
      if (!router) return;
      // When pop() returns false the page goes to the home route, so leaving still works if the
      // page was opened directly.
      if (!router->pop()) router->go(QStringLiteral("/home"));
    };
  }
  if (!services.startDownload) {
    services.startDownload = [handle](std::string channelId, StremioStreamEntry entry,
                                      std::string posterUrl, std::string title,
                                      std::string type) -> QCoro::Task<bool> {
      // The lambda passes on the task of a named coroutine instead of being one itself: a
      // coroutine lambda would reach its captured handle through the closure, which may be
      // destroyed before the task ends.
      return startAddonDownload(handle, std::move(channelId), std::move(entry),
                                std::move(posterUrl), std::move(title), std::move(type));
    };
  }
  if (!services.showMessage) {
    services.showMessage = [](const QString& message) {
      SnackBarOptions options;
      options.duration = std::chrono::milliseconds(3000);
      showSnackBar(message, std::move(options));
    };
  }
}

// ---- Rows ----

int StremioDetailStreamsModel::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a valid parent, which is a row, has no children.
  return parent.isValid() ? 0 : count();
}

QVariant StremioDetailStreamsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const StremioStreamEntry& e = entries_[static_cast<size_t>(index.row())];
  switch (role) {
    case label:
      return QString::fromStdString(stremioStreamChipLabel(
          e, AppLocalizations::instance().stremioDebridRequired().toStdString()));
    case kind:
      return static_cast<int>(chipKindOf(e.stream));
    case playable:
      return chipKindOf(e.stream) == ChipKind::playable;
    default:
      return {};
  }
}

QHash<int, QByteArray> StremioDetailStreamsModel::roleNames() const {
  return {{label, "chipLabel"}, {kind, "chipKind"}, {playable, "chipPlayable"}};
}

void StremioDetailStreamsModel::setEntries(std::vector<StremioStreamEntry> entries) {
  // An equal list returns before the reset, so a repeated notification does not make the view
  // rebuild its rows.
  if (entries == entries_) return;
  // The sizes must be compared before the move below overwrites the old list. The count signal
  // waits until the reset has ended, when count() and the rows agree.
  const bool counted = entries.size() != entries_.size();
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
  if (counted) emit countChanged();
}

int StremioDetailVideosModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant StremioDetailVideosModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const StremioDetailVideo& v = videos_[static_cast<size_t>(index.row())];
  switch (role) {
    case title:
      return QString::fromStdString(v.title);
    case overview:
      return QString::fromStdString(v.overview.value_or(""));
    case thumbnail:
      return QString::fromStdString(v.thumbnail.value_or(""));
    case opens:
      // A video without an id is still listed, but is marked as one that cannot be opened.
      return !v.id.empty();
    default:
      return {};
  }
}

QHash<int, QByteArray> StremioDetailVideosModel::roleNames() const {
  return {{title, "videoTitle"},
          {overview, "videoOverview"},
          {thumbnail, "videoThumbnail"},
          {opens, "videoOpens"}};
}

void StremioDetailVideosModel::setVideos(std::vector<StremioDetailVideo> videos) {
  if (videos == videos_) return;
  const bool counted = videos.size() != videos_.size();
  beginResetModel();
  videos_ = std::move(videos);
  endResetModel();
  if (counted) emit countChanged();
}

// ---- The page ----

StremioDetailScreenModel::StremioDetailScreenModel(QObject* parent)
    : ContentModel(parent), picker_(new StremioStreamPickerModel(this)) {
  // Only this constructor asks the platform; the other one takes the tv value from the services it
  // is given.
  services_.tv = PlatformUtils::isTVCached();
}

StremioDetailScreenModel::StremioDetailScreenModel(StremioDetailServices services, std::string type,
                                                   std::string id, std::optional<std::string> addon,
                                                   QObject* parent)
    : ContentModel(parent),
      services_(std::move(services)),
      type_(std::move(type)),
      id_(std::move(id)),
      addon_(std::move(addon)),
      picker_(new StremioStreamPickerModel(this)) {}

StremioDetailScreenModel::~StremioDetailScreenModel() { *alive_ = false; }

void StremioDetailScreenModel::setAddon(const QString& v) {
  if (v.isEmpty()) {
    addon_.reset();
  } else {
    addon_ = v.toStdString();
  }
}

QStringList StremioDetailScreenModel::genres() const {
  QStringList out;
  for (const std::string& genre : meta_.genres) out << QString::fromStdString(genre);
  return out;
}

void StremioDetailScreenModel::componentComplete() {
  if (content()) completeStremioDetailServices(services_, *content(), this);
  start();
}

void StremioDetailScreenModel::start() {
  if (!services_.container) return;
  state::ProviderContainer& c = *services_.container;
  // The id must be set before the subscriptions, because updateDownloadAction() looks up the
  // downloads by it.
  channelId_ = stremioDetailChannelId(id_, addon_);
  // The id stands in as the title until metadata arrives, so a stream played or downloaded before
  // then still has a name.
  meta_.title = id_;
  metaSubscription_ = c.listen(
      stremioMetaProvider(StremioMetaRequest{id_, type_}),
      [this](const state::AsyncValue<nlohmann::json>&) { onMeta(); }, true);
  streamsSubscription_ = c.listen(
      stremioStreamsProvider(StremioStreamRequest{id_, type_, std::nullopt}),
      [this](const state::AsyncValue<std::vector<StremioStreamEntry>>&) { onStreams(); }, true);
  downloadsSubscription_ = c.listen(
      downloadProvider, [this](const std::vector<DownloadItem>&) { updateDownloadAction(); }, true);
}

// Reads the current value again with the same request that start() listens to; a different key
// would read another cell. An error counts only when no load is running: during a reload an
// earlier value keeps the content up, and without one the page shows loading. A failure leaves
// meta_ and the videos as they were.
void StremioDetailScreenModel::onMeta() {
  const state::AsyncValue<nlohmann::json> value =
      services_.container->read(stremioMetaProvider(StremioMetaRequest{id_, type_}));
  if (!value.isLoading() && value.hasError()) {
    metaState_ = MetaState::failed;
  } else if (const auto& json = value.valueOrNull()) {
    meta_ = stremioDetailMetaOf(*json, id_);
    videos_.setVideos(meta_.videos);
    metaState_ = MetaState::content;
  } else {
    metaState_ = MetaState::loading;
  }
  emit changed();
}

void StremioDetailScreenModel::onStreams() {
  const state::AsyncValue<std::vector<StremioStreamEntry>> value = services_.container->read(
      stremioStreamsProvider(StremioStreamRequest{id_, type_, std::nullopt}));
  if (!value.isLoading() && value.hasError()) {
    streamsState_ = StreamsState::failed;
    // Rows and download candidates are cleared together, so after a failure neither play() nor the
    // picker can use streams from an earlier result.
    streams_.setEntries({});
    downloadable_.clear();
  } else if (const auto& entries = value.valueOrNull()) {
    streams_.setEntries(*entries);
    downloadable_ = stremioDownloadableStreams(type_, *entries);
    streamsState_ = entries->empty() ? StreamsState::empty : StreamsState::list;
  } else {
    // The old rows stay during a load, but the state is no longer list, so updateDownloadAction()
    // stops offering a download.
    streamsState_ = StreamsState::loading;
  }
  // This call also emits changed(), which is what announces the new streamsState_.
  updateDownloadAction();
}

void StremioDetailScreenModel::updateDownloadAction() {
  if (!services_.container) return;
  const std::vector<DownloadItem> downloads = services_.container->read(downloadProvider);
  // Having streams is not enough: with three listed and none downloadable, offered is false. The
  // download list is still consulted then, together with channelId_.
  const bool offered = streamsState_ == StreamsState::list && !downloadable_.empty();
  downloadAction_ = viewActionOf(stremioDownloadAction(offered, downloads, channelId_));
  emit changed();
}

void StremioDetailScreenModel::play(int row) {
  // The row comes from the view and may be outdated; with 3 streams only 0 to 2 pass.
  if (row < 0 || row >= streams_.count() || !services_.launch) return;
  const StremioStreamEntry& entry = streams_.entries()[static_cast<size_t>(row)];
  // Debrid and unsupported chips are listed too, but pressing them launches nothing.
  if (stremioStreamChipKind(entry.stream) != StremioStreamChipKind::playable) return;
  const std::string title = meta_.title;
  services_.launch(
      stremioDetailChannel(channelId_, title, entry.stream.url, type_, DateTime::systemNow()),
      stremioDetailPlaybackRequest(entry, title, channelId_));
}

void StremioDetailScreenModel::pressDownload() {
  switch (downloadAction_) {
    case DownloadAction::none:
    case DownloadAction::completed:
      return;
    case DownloadAction::cancel:
      // Cancelling acts at once by channelId_, without opening the sheet.
      services_.container->read(downloadProvider.notifier()).cancelDownload(channelId_);
      return;
    case DownloadAction::download:
      break;
  }
  // A second press while the sheet is open is ignored, so the picker is not opened again over a
  // pending choice.
  if (downloadable_.empty() || sheetOpen_) return;
  const std::shared_ptr<bool> alive = alive_;
  QPointer<StremioDetailScreenModel> self(this);
  picker_->open(
      QString::fromStdString(meta_.title),
      [streams = downloadable_] { return heldStreams(streams); }, services_.tv,
      [self, alive](const StremioStreamEntry& entry) {
        // A choice counts only while the sheet is open. The dismissal below clears sheetOpen_
        // before the download starts, so a second choice from the same sheet does not start
        // another.
        if (!*alive || !self || !self->sheetOpen_) return;
        self->dismissSheet();
        detach(self->runDownload(entry), "[stremio] detail download");
      });
  sheetOpen_ = true;
  emit sheetChanged();
}

QCoro::Task<void> StremioDetailScreenModel::runDownload(StremioStreamEntry entry) {
  if (!services_.startDownload) co_return;
  const std::shared_ptr<bool> alive = alive_;
  const std::string title = meta_.title;
  // The title and the callback are copied before the wait, so the message names the title as it
  // was when the download was requested, even if the metadata has changed since.
  const std::function<void(const QString&)> showMessage = services_.showMessage;
  auto starting = services_.startDownload(channelId_, std::move(entry), meta_.poster.value_or(""),
                                          title, type_);
  const bool started = co_await std::move(starting);
  // Only a result of false is reported, and only while the page still exists; success is left to
  // the download list, whose subscription updates the button.
  if (!started && *alive && showMessage) {
    showMessage(QString::fromStdString(title) + ": " +
                AppLocalizations::instance().downloadFailed());
  }
}

void StremioDetailScreenModel::dismissSheet() {
  // Closing twice is harmless: the signal is sent only when the sheet was really open.
  if (!sheetOpen_) return;
  sheetOpen_ = false;
  emit sheetChanged();
}

void StremioDetailScreenModel::openVideo(int row) {
  if (row < 0 || row >= videos_.count() || !services_.push) return;
  const StremioDetailVideo& video = videos_.videos()[static_cast<size_t>(row)];
  // The type of this page goes into the route of the video as well; a video for which no route
  // comes back is ignored.
  if (const std::optional<std::string> route = stremioVideoRoute(video.id, type_)) {
    services_.push(*route);
  }
}

void StremioDetailScreenModel::leave() {
  if (services_.leave) services_.leave();
}

}  // namespace ombrix
