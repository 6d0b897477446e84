/*
 * Builds the rows of a title's action sheet from observed state and runs the action behind a
 * pressed row. The constructor subscribes to the state cells this title needs; a change in one
 * leads to `rebuild`, which refreshes the cached values, recomputes the rows and signals the view.
 * `activate` looks a row up again by key, so the row's own enabled, busy and progress values
 * decide what a press does. The slower actions are coroutines started through `track`; they work
 * on copies taken before their first wait and check the shared `alive_` flag before touching the
 * model again.
 */
#include "app/details/detail_more_actions_model.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

#include "app/kit/action_rows.h"
#include "app/kit/content_actions.h"
#include "base/async/async.h"
#include "core/api/api_config.h"
#include "core/details/title_watched_rules.h"
#include "core/player/play_launcher.h"
#include "core/sources/source_share_access.h"
#include "data/local/channel_from_local.h"
#include "models/batch_progress_entry.h"
#include "models/channel_progress.h"
#include "providers/dismissed_content_cells.h"
#include "providers/download_cells.h"
#include "providers/local_database_cells.h"
#include "providers/play_launcher_cells.h"
#include "providers/series_history_cells.h"
#include "providers/source_status_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/share_sheet.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

using lucide::glyph;

constexpr char32_t kNotInterestedGlyph = 0xE189;
constexpr char32_t kUndoGlyph = 0xE18A;
constexpr char32_t kListAddGlyph = 0xE23F;

const AppLocalizations& moreText() { return AppLocalizations::instance(); }

// Stricter than `isFilm`: the type has to be exactly "movie" or "series". A title of some other
// type can therefore get a download row yet no share or dismissal row.
bool isFilmOrSeries(const std::string& type) { return type == "movie" || type == "series"; }

// Works by exclusion, so an empty or unfamiliar type counts as a film here.
bool isFilm(const Channel& c) { return c.type != "live" && c.type != "series"; }

// Starts a row in its neutral state; callers overwrite what differs. Progress -1 means no transfer
// is running, and `activate` relies on that: a value of 0 or more turns a press on the download
// row into a cancel.
QVariantMap entry(const char* key, const QString& title, char32_t icon) {
  return {{"key", QString::fromLatin1(key)},
          {"title", title},
          {"glyph", glyph(icon)},
          {"enabled", true},
          {"busy", false},
          {"success", false},
          {"accent", false},
          {"chevron", false},
          {"progress", -1.0}};
}

}  // namespace

// The latest known values of the cells the entries read.
struct DetailMoreActionsModel::Cells {
  // The optionals stay empty until their cell first yields a value, which lets `toggleWatched`
  // tell "not loaded yet" from "loaded but empty".
  std::optional<ChannelProgress> progress;
  std::optional<std::vector<EpisodeSeason>> seasons;
  std::optional<std::set<std::string>> watchedKeys;
  std::optional<std::map<std::string, BatchProgressEntry>> batch;
  // Plain values, because these cells are read directly and have no loading state to represent.
  std::vector<DownloadItem> downloads;
  bool hasIptvSource = false;
};

// The initializers read `services_` and `inputs_`, not the parameters, which have been moved from
// by then. This depends on the members being declared in this order, with both ahead of `clock_`,
// `feedback_` and `tracking_`.
DetailMoreActionsModel::DetailMoreActionsModel(DetailMoreActionsServices services,
                                               DetailMoreActionsInputs inputs, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      clock_(services_.clock ? *services_.clock : Clock::system()),
      inputs_(std::move(inputs)),
      feedback_(clock_),
      cells_(std::make_unique<Cells>()),
      tracking_(new SeriesTrackingActionModel(
          SeriesTrackingServices{.container = services_.container},
          QString::fromStdString(inputs_.title.type), inputs_.title.tmdbId.value_or(0), this)) {
  tracking_->start();
  watch();
  rebuild();
}

// Running coroutines hold their own reference to this flag, so they can still read it after the
// model is gone and stop there.
DetailMoreActionsModel::~DetailMoreActionsModel() { *alive_ = false; }

namespace {

// Stores raw pointers into `in`, so the argument must outlive the result. `rebuild` passes the
// member and `toggleWatched` passes a copy kept in its coroutine frame.
TitleWatchedInputs watchedInputsOf(const DetailMoreActionsInputs& in) {
  TitleWatchedInputs w;
  w.title = &in.title;
  w.episodes = in.episodes ? &*in.episodes : nullptr;
  w.isXtreamSeries = in.isXtreamSeries;
  return w;
}

// True for a series whose watched state is kept per episode key: an Xtream series, or one whose
// item episodes come from an add-on. Other series fall through to `isM3uSeries` if they have
// episodes.
bool usesEpisodeKeys(const DetailMoreActionsInputs& in) {
  return in.title.type == "series" &&
         (in.isXtreamSeries || hasAddonEpisodes(in.episodes ? &*in.episodes : nullptr));
}

ContentProgressKey progressKeyOf(const DetailMoreActionsInputs& in) {
  return ContentProgressKey{in.title.id, in.title.type, !usesEpisodeKeys(in)};
}

// Also guarantees that `episodes` is present and not empty, which is why `watch` and `readCells`
// dereference it without a further check.
bool isM3uSeries(const DetailMoreActionsInputs& in) {
  return in.title.type == "series" && !usesEpisodeKeys(in) && in.episodes && !in.episodes->empty();
}

}  // namespace

// The conditions here match those in `readCells`. Keep the two in step: a cell that is read but
// not listened to would leave its row stale until some other cell changed.
void DetailMoreActionsModel::watch() {
  if (!services_.container) return;
  state::ProviderContainer& c = *services_.container;
  // One callback serves all the cells. It ignores the new value, since `rebuild` reads the cells
  // again itself.
  auto again = [this](const auto&...) { rebuild(); };
  subscriptions_.push_back(c.listen(contentProgressStateProvider(progressKeyOf(inputs_)), again));
  if (inputs_.title.type == "series" && inputs_.isXtreamSeries) {
    subscriptions_.push_back(c.listen(episodesProvider(inputs_.episodesChannelId), again));
  }
  if (usesEpisodeKeys(inputs_)) {
    subscriptions_.push_back(c.listen(watchedEpisodesStateProvider(inputs_.title.id), again));
  }
  if (isM3uSeries(inputs_)) {
    subscriptions_.push_back(c.listen(
        batchProgressStateProvider(batchProgressKey(itemEpisodeIds(*inputs_.episodes))), again));
  }
  if (isFilm(inputs_.title)) {
    subscriptions_.push_back(c.listen(downloadProvider, again));
    subscriptions_.push_back(c.listen(hasActiveIptvSourceProvider, again));
  }
  if (inputs_.title.tmdbId && isFilmOrSeries(inputs_.title.type)) {
    subscriptions_.push_back(c.listen(dismissedContentProvider, again));
  }
}

// The id a download is matched and cancelled under: the version chosen on the page if there is
// one, otherwise the title itself.
std::string DetailMoreActionsModel::targetId() const {
  return inputs_.chosenVersion ? inputs_.chosenVersion->channelId : inputs_.title.id;
}

std::string DetailMoreActionsModel::downloadSourceId() const {
  return inputs_.chosenVersion ? inputs_.chosenVersion->sourceId : inputs_.title.sourceId;
}

// Copies a loading cell's value only when it has one. While a cell reloads or has failed, the
// previous value stays, so the rows don't fall back to an unknown state in between.
void DetailMoreActionsModel::readCells(state::ProviderContainer& c) {
  Cells& in = *cells_;
  const Channel& title = inputs_.title;
  if (const auto& p = c.read(contentProgressStateProvider(progressKeyOf(inputs_)));
      p.valueOrNull()) {
    in.progress = *p.valueOrNull();
  }
  if (title.type == "series" && inputs_.isXtreamSeries) {
    if (const auto& s = c.read(episodesProvider(inputs_.episodesChannelId)); s.valueOrNull()) {
      in.seasons = *s.valueOrNull();
    }
  }
  if (usesEpisodeKeys(inputs_)) {
    if (const auto& k = c.read(watchedEpisodesStateProvider(title.id)); k.valueOrNull()) {
      in.watchedKeys = std::set<std::string>(*k.valueOrNull());
    }
  }
  if (isM3uSeries(inputs_)) {
    const auto& b =
        c.read(batchProgressStateProvider(batchProgressKey(itemEpisodeIds(*inputs_.episodes))));
    if (b.valueOrNull()) {
      in.batch = std::map<std::string, BatchProgressEntry>(*b.valueOrNull());
    }
  }
  if (isFilm(title)) {
    in.downloads = c.read(downloadProvider);
    in.hasIptvSource = c.read(hasActiveIptvSourceProvider);
  }
  if (title.tmdbId && isFilmOrSeries(title.type)) {
    dismissed_ =
        c.read(dismissedContentProvider).contains(DismissedContent{title.type, *title.tmdbId});
  }
}

// Returns nothing when there is neither an add-on download nor an active IPTV source. An add-on
// download also skips the sharing check, which concerns the IPTV source.
std::optional<QVariantMap> DetailMoreActionsModel::downloadRow() const {
  const Cells& in = *cells_;
  const Channel& title = inputs_.title;
  const AppLocalizations& l10n = moreText();
  const bool addon = static_cast<bool>(inputs_.addonDownload);
  if (!addon && !in.hasIptvSource) return std::nullopt;
  QVariantMap row = entry("download", l10n.download(), lucide::download);
  // A restricted source still gets a row, so the user sees the reason, but it is disabled and
  // `activate` ignores it.
  if (!addon && SourceShareAccess::instance().leaseFor(downloadSourceId()).has_value()) {
    row["title"] = l10n.sharedSourceRestricted();
    row["enabled"] = false;
    return row;
  }
  const std::string target = addon ? title.id : targetId();
  bool completed = false;
  const DownloadItem* active = nullptr;
  // The same channel can occur more than once in the list. One completed item is enough to mark
  // the row done, and it outranks a transfer still running; otherwise the first pending or
  // downloading item supplies the progress.
  for (const DownloadItem& item : in.downloads) {
    if (item.channelId != target) continue;
    completed = completed || item.status == DownloadStatus::completed;
    if (!active &&
        (item.status == DownloadStatus::pending || item.status == DownloadStatus::downloading)) {
      active = &item;
    }
  }
  if (completed) {
    row["glyph"] = glyph(lucide::circleCheck);
    row["success"] = true;
    row["enabled"] = false;
  } else if (active) {
    // 50 of 200 bytes gives 0.25. An unknown total, below 1, gives 0.0 instead of a division by
    // zero, and 0.0 still counts as a running download that a press can cancel.
    row["progress"] = active->totalBytes < 1 ? 0.0
                                             : static_cast<double>(active->downloadedBytes) /
                                                   static_cast<double>(active->totalBytes);
  }
  row["busy"] = busy("download");
  return row;
}

// Runs on each cell change and each busy change, and builds the rows from scratch. `in` is a
// reference to the cells, so the values `readCells` stores below are visible through it.
void DetailMoreActionsModel::rebuild() {
  const Cells& in = *cells_;
  const Channel& title = inputs_.title;
  if (services_.container) readCells(*services_.container);
  TitleWatchedInputs w = watchedInputsOf(inputs_);
  // These pointers lead into `cells_` and are used only for the call below; null stands for a
  // value not yet known.
  w.progress = in.progress ? &*in.progress : nullptr;
  w.seasons = in.seasons ? &*in.seasons : nullptr;
  w.watchedKeys = in.watchedKeys ? &*in.watchedKeys : nullptr;
  w.batch = in.batch ? &*in.batch : nullptr;
  watched_ = titleShownWatched(w);

  const AppLocalizations& l10n = moreText();
  mainRows_.clear();
  secondRows_.clear();
  QVariantMap watchedRow =
      entry("watched", l10n.markAsWatched(), watched_ ? lucide::circleCheck : lucide::circle);
  watchedRow["success"] = watched_;
  watchedRow["busy"] = busy("watched");
  mainRows_ << watchedRow;
  if (title.type == "series") {
    mainRows_ << entry("random", l10n.playRandomEpisode(), lucide::skipForward);
  }
  QVariantMap lists = entry("lists", l10n.addToList(), kListAddGlyph);
  lists["chevron"] = true;
  mainRows_ << lists;

  if (isFilm(title)) {
    if (auto row = downloadRow()) secondRows_ << *row;
  }
  if (canShareContent(title) && !services_.tv) {
    secondRows_ << entry("share", l10n.shareContent(), lucide::share2);
  }
  if (title.tmdbId && isFilmOrSeries(title.type)) {
    QVariantMap row = entry("notInterested", dismissed_ ? l10n.undoDismiss() : l10n.notInterested(),
                            dismissed_ ? kUndoGlyph : kNotInterestedGlyph);
    row["accent"] = dismissed_;
    row["busy"] = busy("notInterested");
    secondRows_ << row;
  }

  const QStringList main = actionRowKeys(mainRows_);
  QStringList second = actionRowKeys(secondRows_);
  // "Not interested" comes after the follow row.
  QStringList closing;
  // Only the key moves to the closing group. The row itself stays in `secondRows_`, where
  // `rowData` finds it.
  if (second.removeAll(QStringLiteral("notInterested")) > 0) closing << "notInterested";
  emit changed();
  // Row contents change often, for example with download progress, while the set of keys seldom
  // does. The separate signal lets a view keep its row items and refresh just their data.
  if (main != mainKeys_ || second != secondKeys_ || closing != closingKeys_) {
    mainKeys_ = main;
    secondKeys_ = second;
    closingKeys_ = closing;
    emit keysChanged();
  }
}

QVariantMap DetailMoreActionsModel::rowData(const QString& key) const {
  return actionRowByKey(key, {&mainRows_, &secondRows_});
}

QString DetailMoreActionsModel::title() const {
  return QString::fromStdString(inputs_.title.localizedTitle(moreText().languageCode()));
}

QString DetailMoreActionsModel::imageSource() const {
  return QString::fromStdString(
      inputs_.title.localizedPosterImage(moreText().languageCode()).value_or(""));
}

// The year is left out when unknown, so the separator appears only between two parts.
QString DetailMoreActionsModel::subtitle() const {
  const AppLocalizations& l10n = moreText();
  const Channel& c = inputs_.title;
  QStringList parts;
  if (c.tmdbYear) parts << QString::number(*c.tmdbYear);
  parts << (c.isLive() ? l10n.live() : c.type == "series" ? l10n.series() : l10n.movies());
  return parts.join(QStringLiteral(" · "));
}

bool DetailMoreActionsModel::canShareContent(const Channel& title) {
  return title.tmdbId && *title.tmdbId >= 1 && isFilmOrSeries(title.type);
}

// With type "movie" and id 42 the path becomes /detail/movie/42. The 0 used for a missing id
// doesn't reach the share row, which `canShareContent` limits to ids of at least 1.
QString DetailMoreActionsModel::shareContentUrl(const Channel& title) {
  return QStringLiteral("%1/detail/%2/%3")
      .arg(QString::fromStdString(ApiConfig::webBaseUrl()), QString::fromStdString(title.type))
      .arg(title.tmdbId.value_or(0));
}

// Rebuilds at once so the row carries the new busy value, which is what makes `activate` ignore a
// second press. Keys form a set, not a count: one clear ends the busy state.
void DetailMoreActionsModel::setBusy(const std::string& key, bool on) {
  if (on) {
    busy_.insert(key);
  } else {
    busy_.erase(key);
  }
  rebuild();
}

// Counts the task as running until it ends, normally or by an exception, so that `settled` can
// wait for it.
void DetailMoreActionsModel::track(QCoro::Task<void> task, const char* tag) {
  ++running_;
  const std::shared_ptr<bool> alive = alive_;
  // The lambda captures nothing and takes its state as parameters. Parameters are copied into the
  // coroutine frame, whereas captures would vanish with the temporary lambda at the first
  // suspension.
  detach(
      [](QCoro::Task<void> t, std::shared_ptr<bool> alive,
         DetailMoreActionsModel* self) -> QCoro::Task<void> {
        try {
          co_await std::move(t);
        } catch (...) {
          if (*alive) {
            // Lowered before the signal, because `settled` checks the count again when it wakes.
            --self->running_;
            emit self->actionFinished();
          }
          throw;
        }
        if (*alive) {
          --self->running_;
          emit self->actionFinished();
        }
      }(std::move(task), alive, this),
      tag);
}

QCoro::Task<void> DetailMoreActionsModel::settled() {
  // The model may be deleted during the wait, so the loop tests the guarded pointer before reading
  // the count. With nothing running it completes immediately.
  QPointer<DetailMoreActionsModel> self(this);
  while (self && self->running_ > 0) {
    co_await qCoro(self.data(), &DetailMoreActionsModel::actionFinished);
  }
}

void DetailMoreActionsModel::activate(const QString& key) {
  if (closed_) return;
  const QVariantMap row = rowData(key);
  // An unknown key yields an empty row and is dropped here, as are disabled and busy rows.
  if (row.isEmpty() || !row.value("enabled").toBool() || row.value("busy").toBool()) return;
  const std::string k = key.toStdString();
  if (k == "watched") {
    track(toggleWatched(), "detail mark watched");
  } else if (k == "random") {
    // Copied first because `close` emits a signal whose receiver may destroy the model, and
    // `inputs_` with it. The add-on download below does the same.
    auto action = inputs_.randomEpisode;
    close();
    if (action) action();
  } else if (k == "lists") {
    setListsOpen(true);
  } else if (k == "download") {
    if (inputs_.addonDownload) {
      auto action = inputs_.addonDownload;
      close();
      action();
    } else if (row.value("progress").toDouble() >= 0) {
      if (services_.container) {
        services_.container->read(downloadProvider.notifier()).cancelDownload(targetId());
      }
    } else {
      track(startDownload(), "detail download");
    }
  } else if (k == "share") {
    share();
  } else if (k == "notInterested") {
    track(toggleDismiss(), "detail dismissal");
  }
}

void DetailMoreActionsModel::setListsOpen(bool open) {
  // Ignoring a repeated request keeps an open page from being replaced, and a closed sheet opens
  // no page.
  if (open == listsOpen() || closed_) return;
  if (open) {
    listsPage_ =
        std::make_unique<ContentListsPageModel>(services_.container, inputs_.title, clock_);
    connect(listsPage_.get(), &ContentListsPageModel::backRequested, this,
            [this] { setListsOpen(false); });
    connect(listsPage_.get(), &ContentListsPageModel::closeRequested, this, [this] { dismiss(); });
  } else {
    // The request to close can come from the page's own `backRequested` signal, so the page must
    // survive until that emission has returned. Releasing it first already makes `listsOpen` false
    // for the signal below.
    listsPage_.release()->deleteLater();
  }
  emit listsOpenChanged();
}

void DetailMoreActionsModel::dismiss() { close(); }

void DetailMoreActionsModel::close() {
  if (closed_) return;
  // Set before the signal, so a receiver that calls `dismiss` in turn doesn't cause a second one.
  // Actions already running continue; they just show no outcome in the sheet.
  closed_ = true;
  emit closeRequested();
}

QCoro::Task<void> DetailMoreActionsModel::toggleWatched() {
  if (busy("watched") || !services_.container) co_return;
  const std::shared_ptr<bool> alive = alive_;
  state::ProviderContainer& container = *services_.container;
  // Direction, inputs and cells are fixed before `setBusy`, whose rebuild may refresh them. The
  // whole action then works from the state the user saw when pressing.
  const bool wasWatched = watched_;
  const DetailMoreActionsInputs in = inputs_;
  const Cells cells = *cells_;
  setBusy("watched", true);
  std::shared_ptr<WatchHistoryService> history = container.read(watchHistoryServiceProvider);
  bool failed = false;
  try {
    TitleWatchedInputs w = watchedInputsOf(in);
    switch (watchedPressKind(w)) {
      case WatchedTitleKind::xtreamSeries:
        if (wasWatched) {
          auto deleting = history->deleteHistory(in.title.id, std::nullopt, false);
          co_await std::move(deleting);
        } else {
          // Without both lists the missing episodes can't be worked out. The exception goes no
          // further than the catch below, which turns it into the failure message.
          if (!cells.seasons || !cells.watchedKeys) {
            throw std::runtime_error("Episodes are still loading");
          }
          std::vector<nlohmann::json> missing =
              missingXtreamEpisodes(*cells.seasons, *cells.watchedKeys);
          // A series whose seasons hold no episode has nothing to mark.
          if (missing.empty()) throw std::runtime_error("No episodes to mark");
          auto sending = container.read(watchedEpisodesProvider(in.title.id).notifier())
                             .markBatch(std::move(missing));
          co_await std::move(sending);
        }
        break;
      case WatchedTitleKind::addonSeries:
        if (wasWatched) {
          auto deleting = history->deleteHistory(in.title.id, "series", false);
          co_await std::move(deleting);
        } else {
          // Waits until the watched episodes have loaded before sending the batch; the loaded
          // value itself isn't needed.
          auto loading = container.read(watchedEpisodesProvider(in.title.id).future());
          (void)co_await std::move(loading);
          auto sending = container.read(watchedEpisodesProvider(in.title.id).notifier())
                             .markBatch(addonSeriesBatch(*in.episodes));
          co_await std::move(sending);
        }
        break;
      case WatchedTitleKind::m3uSeries:
        for (const std::string& id : itemEpisodeIds(*in.episodes)) {
          auto reading = container.read(channelProgressProvider(id).future());
          const ChannelProgress progress = co_await std::move(reading);
          // Toggles only the episodes still in the old state. When marking watched with episode 1
          // completed and episode 2 not, episode 1 is skipped and episode 2 toggled. Toggling both
          // would unmark episode 1. Episodes go one at a time, so a failure leaves the earlier
          // ones changed.
          if (progress.isCompleted() == wasWatched) {
            auto toggling = history->toggleMarkAsWatched(id);
            co_await std::move(toggling);
          }
        }
        break;
      case WatchedTitleKind::single:
        if (wasWatched) {
          auto deleting = history->deleteHistory(in.title.id, in.title.type);
          co_await std::move(deleting);
        } else {
          auto toggling = history->toggleMarkAsWatched(in.title.id, in.title.type);
          co_await std::move(toggling);
        }
        break;
    }
  } catch (...) {
    // Swallowed on purpose: the code below must still run to clear the busy state and report the
    // failure.
    failed = true;
  }
  // Has to come before any member is used, since the model may have been destroyed during the
  // waits.
  if (!*alive) co_return;
  setBusy("watched", false);
  if (closed_) co_return;
  showWatchedOutcome(feedback_, wasWatched, failed);
}

QCoro::Task<void> DetailMoreActionsModel::toggleDismiss() {
  const Channel& title = inputs_.title;
  if (!services_.container || !title.tmdbId) co_return;
  const std::shared_ptr<bool> alive = alive_;
  // Read before `setBusy`, because its rebuild reads `dismissed_` again. Id and type are copied
  // too, as `title` refers into the model and may not outlast the wait.
  const bool undoing = dismissed_;
  const int64_t tmdbId = *title.tmdbId;
  const std::string type = title.type;
  setBusy("notInterested", true);
  auto changing = changeDismissal(*services_.container, tmdbId, type, undoing);
  const bool failed = !co_await std::move(changing);
  if (!*alive) co_return;
  setBusy("notInterested", false);
  if (closed_) co_return;
  showDismissalOutcome(feedback_, undoing, failed);
}

QCoro::Task<void> DetailMoreActionsModel::startDownload() {
  if (!services_.container) co_return;
  state::ProviderContainer& container = *services_.container;
  const std::shared_ptr<bool> alive = alive_;
  const AppLocalizations& l10n = moreText();
  // A copy, so messages don't depend on `services_`. They go to the page, not the sheet, which is
  // why this action doesn't check `closed_` as the others do.
  const auto pageMessage = services_.showPageMessage;
  const auto say = [&](const QString& message, Millis duration) {
    if (pageMessage) pageMessage(message, duration);
  };
  const std::string sourceId = downloadSourceId();
  if (SourceShareAccess::instance().leaseFor(sourceId)) {
    say(l10n.sharedSourceRestricted(), ContentActionFeedback::kDefaultDuration);
    co_return;
  }
  if (!container.read(hasActiveIptvSourceProvider)) co_return;
  const std::string language = l10n.languageCode();
  const DetailMoreActionsInputs in = inputs_;
  Channel channel = in.title;
  // A chosen version is looked up in the local database and replaces the title's own channel.
  // Without one, the title itself is downloaded and no lookup is needed.
  if (in.chosenVersion) {
    auto finding =
        container.read(localChannelRepositoryProvider)->findById(in.chosenVersion->channelId);
    const std::optional<LocalChannel> row = co_await std::move(finding);
    if (!*alive) co_return;
    if (!row) {
      say(l10n.playbackUnavailableCheckSource(), Millis{3000});
      co_return;
    }
    channel = channelFromLocal(*row);
  }
  // Checked again because the channel found may belong to a different source than the one tested
  // above, and a restriction may have begun during the lookup.
  if (SourceShareAccess::instance().leaseFor(channel.sourceId)) {
    say(l10n.sharedSourceRestricted(), ContentActionFeedback::kDefaultDuration);
    co_return;
  }
  std::string url = channel.streamUrl;
  // A stored address is used as it is; resolving happens only when there is none. No result and an
  // empty result are treated alike below.
  if (url.empty()) {
    auto resolving = PlayLauncher::resolveUrl(playLauncherServices(container), channel);
    url = (co_await std::move(resolving)).value_or("");
    if (!*alive) co_return;
  }
  if (url.empty()) {
    say(l10n.playbackUnavailableCheckSource(), Millis{3000});
    co_return;
  }
  // The manager reports its own refusals; the row follows its list.
  detach(container.read(downloadProvider.notifier())
             .startDownload(channel.id, in.title.localizedTitle(language), channel.sourceId, url,
                            in.title.localizedPosterImage(language).value_or(""), in.title.type),
         "detail download start");
}

void DetailMoreActionsModel::share() {
  const Channel& c = inputs_.title;
  // The user's own name for the title wins, then the TMDB title, then the channel name. An empty
  // string counts as missing in the first two.
  std::string name = c.userRename && !c.userRename->empty()           ? *c.userRename
                     : c.tmdbTitle.base && !c.tmdbTitle.base->empty() ? *c.tmdbTitle.base
                                                                      : c.name;
  const QString subject = QString::fromStdString(name);
  const QString message = moreText().shareContentMessage(subject, shareContentUrl(c));
  if (services_.shareSheet) services_.shareSheet->share(message, subject);
}

}  // namespace ombrix
