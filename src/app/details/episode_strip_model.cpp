/*
 * Turns the episodes of a series into list rows for a strip or TV panel, and turns row actions
 * back into playback, downloads and watched marks. Two sources feed it: seasons read from a
 * provider cell (the `xtream()` branch) and a ready map of season to items. State changes reach
 * the model through the subscriptions made in `watch()`, which copy values into members and call
 * `rebuild()`. That picks the season, builds its rows and hands them to `publish()`, which updates
 * the view and the scroll target. Row actions take a row number of the season on show and run as
 * detached coroutines that can outlast the model, hence the shared alive flag.
 */
#include "app/details/episode_strip_model.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>

#include "app/details/episode_actions.h"
#include "base/async/async.h"
#include "core/api/api_error.h"
#include "core/details/series_episode_selection.h"
#include "core/player/episode_playback_navigation.h"
#include "core/sources/source_share_access.h"
#include "providers/download_cells.h"
#include "providers/series_history_cells.h"
#include "providers/source_status_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/focus/tv_focusable.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_skeleton_format.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

namespace {

const AppLocalizations& stripText() { return AppLocalizations::instance(); }

// A failure's snack bar shows for the shared default.
constexpr std::chrono::milliseconds kStripFailureNotice{4000};

QString optionalText(const std::optional<std::string>& s) {
  return s ? QString::fromStdString(*s) : QString();
}

// The air date in the locale's short form; a text that is no date as it came.
QString episodeAirDateText(const std::optional<std::string>& date) {
  if (!date) return {};
  QString trimmed = QString::fromStdString(*date).trimmed();
  if (trimmed.isEmpty()) return {};
  if (const auto parsed = DateTime::tryParse(trimmed.toStdString())) {
    QString formatted = formatDateSkeleton(stripText().catalogue(), *parsed, "yMMMd");
    // A date that parses but formats to nothing falls through to the trimmed source text, so the
    // card still shows something.
    if (!formatted.isEmpty()) return formatted;
  }
  return trimmed;
}

}  // namespace

EpisodeStripModel::EpisodeStripModel(EpisodeStripServices services, EpisodeStripInputs inputs,
                                     QObject* parent)
    : QAbstractListModel(parent), services_(std::move(services)), inputs_(std::move(inputs)) {
  // The subscriptions come first, then one explicit rebuild. A model made from items needs that
  // rebuild to have rows even when there is no container to call back.
  watch();
  rebuild();
}

// Toggles waiting on a dialog or a write hold a weak reference to this flag. Clearing it first
// makes them treat the model as gone, and they check it before touching `this` again.
EpisodeStripModel::~EpisodeStripModel() { *alive_ = false; }

void EpisodeStripModel::setActions(EpisodeActionsHost* host) {
  // Until a host is set, `showActions()` and `toggle()` return without doing anything, since the
  // menu and the previous-episodes question both need it.
  if (actions_ == host) return;
  actions_ = host;
  emit actionsChanged();
}

// One add-on episode id is enough to treat the whole series as an add-on series. That choice
// decides which cells are watched, how progress is derived and where marks are written.
bool EpisodeStripModel::addonSeries() const {
  if (!inputs_.items) return false;
  for (const auto& [season, items] : *inputs_.items) {
    for (const Channel& c : items) {
      if (isAddonEpisodeId(c.id)) return true;
    }
  }
  return false;
}

// Flattens the seasons in the map's own order. `toggleItem()` passes this list on, and there an
// episode's position decides which ones count as earlier, so the order matters.
std::vector<Channel> EpisodeStripModel::allItems() const {
  std::vector<Channel> all;
  if (!inputs_.items) return all;
  for (const auto& [season, items] : *inputs_.items)
    all.insert(all.end(), items.begin(), items.end());
  return all;
}

void EpisodeStripModel::watch() {
  // Without a container nothing is subscribed; the episode cell cannot be read either, and
  // `rebuildXtream()` returns early for the same reason.
  if (!services_.container) return;
  state::ProviderContainer& c = *services_.container;
  // The callbacks below hold a bare `this`, so these subscriptions must not outlive the model.
  subscriptions_.push_back(c.listen(
      episodeSpoilerProtectionProvider,
      [this](const state::AsyncValue<bool>& value) {
        const std::optional<bool> before = spoilers_;
        // While the setting loads or has failed, the value is left unset rather than kept from
        // before, so "unknown" stays distinct from a plain yes or no.
        spoilers_ = value.isLoading() || value.hasError() ? std::nullopt : value.valueOrNull();
        // Just the masked role is announced, and just on a real change, so the cards are not
        // rebuilt. The empty check matters because a last index of -1 would be invalid.
        if (before != spoilers_ && !rows_.empty()) {
          emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), {MaskedRole});
        }
      },
      true));
  // The value is ignored because `rebuild()` reads the cells itself; the generic parameter lets
  // one callback serve cells of different types.
  auto again = [this](const auto&...) { rebuild(); };
  subscriptions_.push_back(c.listen(hasActiveIptvSourceProvider, again));
  if (xtream()) {
    subscriptions_.push_back(c.listen(episodesProvider(inputs_.episodesChannelId), again));
    subscriptions_.push_back(
        listenForEpisode520(c, inputs_.episodesChannelId,
                            [this](const QString& message, std::chrono::milliseconds duration) {
                              if (services_.showMessage) services_.showMessage(message, duration);
                            }));
    subscriptions_.push_back(c.listen(
        watchedEpisodesStateProvider(inputs_.seriesId),
        [this](const state::AsyncValue<WatchedEpisodeKeys>& value) {
          // A refresh that still carries its earlier value does not count as loading. The first
          // choice of season waits on this flag and on its progress counterpart.
          watchedLoading_ = value.isLoading() && !value.hasValue();
          // A cell without a value leaves the last known keys in place, so marks do not vanish
          // from the cards during a refresh that carries none.
          if (value.valueOrNull()) watchedKeys_ = *value.valueOrNull();
          rebuild();
        },
        true));
    subscriptions_.push_back(c.listen(
        seriesProgressStateProvider(inputs_.seriesId),
        [this](const state::AsyncValue<ChannelProgress>& value) {
          progressLoading_ = value.isLoading() && !value.hasValue();
          if (value.valueOrNull()) progress_ = *value.valueOrNull();
          rebuild();
        },
        true));
    subscriptions_.push_back(c.listen(
        channelDetailProvider(inputs_.episodesChannelId),
        [this](const state::AsyncValue<ChannelDetailRef>& value) {
          // Once seen, the detail stays known, even if the cell later loses its value.
          // `downloadFor()` offers no download before this, because the source id comes from here.
          if (value.valueOrNull() && *value.valueOrNull()) {
            detailKnown_ = true;
            detailSourceId_ = (*value.valueOrNull())->channel.sourceId;
          }
          rebuild();
        },
        true));
    return;
  }
  if (!inputs_.items) return;
  if (addonSeries()) {
    subscriptions_.push_back(c.listen(
        contentProgressStateProvider(ContentProgressKey{inputs_.seriesId, "series", false}),
        [this](const state::AsyncValue<ChannelProgress>& value) {
          itemSeriesProgress_ = value.valueOrNull();
          rebuild();
        },
        true));
    subscriptions_.push_back(c.listen(
        watchedEpisodesStateProvider(inputs_.seriesId),
        [this](const state::AsyncValue<WatchedEpisodeKeys>& value) {
          // Unlike the provider-seasons branch above, a missing value clears the keys here, so the
          // add-on rows then show no marks from this set.
          watchedKeys_ = value.valueOrNull() ? std::set<std::string>(*value.valueOrNull())
                                             : std::set<std::string>{};
          rebuild();
        },
        true));
  } else {
    // Plain items have no series-wide watched set. Their progress is looked up by episode id, in
    // one batch that covers every season, so changing the season needs no new subscription.
    std::vector<std::string> ids;
    for (const auto& [season, items] : *inputs_.items) {
      for (const Channel& e : items) ids.push_back(e.id);
    }
    subscriptions_.push_back(c.listen(
        batchProgressStateProvider(batchProgressKey(ids)),
        [this](const state::AsyncValue<BatchProgressMap>& value) {
          entries_ = value.valueOrNull()
                         ? std::map<std::string, BatchProgressEntry>(*value.valueOrNull())
                         : std::map<std::string, BatchProgressEntry>{};
          rebuild();
        },
        true));
  }
}

void EpisodeStripModel::rebuild() {
  if (xtream()) {
    rebuildXtream();
  } else {
    rebuildItems();
  }
}

void EpisodeStripModel::rebuildXtream() {
  if (!services_.container) return;
  state::ProviderContainer& c = *services_.container;
  const auto& cell = c.read(episodesProvider(inputs_.episodesChannelId));
  // An error counts as final once the cell has stopped loading. During a retry the old error may
  // still be there, and the code below then shows the earlier value or the loading state.
  if (cell.hasError() && !cell.isLoading()) {
    status_ = Status::failed;
    errorMessage_ =
        stripText().failedToLoadError(episodeLoadErrorMessage(cell.error(), stripText()));
    publish({});
    return;
  }
  if (!cell.valueOrNull()) {
    status_ = Status::loading;
    publish({});
    return;
  }
  seasons_ = *cell.valueOrNull();
  if (seasons_.empty()) {
    status_ = Status::empty;
    errorMessage_ = stripText().noEpisodesAvailable();
    publish({});
    return;
  }
  status_ = Status::ready;
  // The opening season is chosen once, after both the watched keys and the progress have arrived.
  // Choosing sooner would work from half the data; choosing again later would make the list jump
  // to another season as soon as an episode is marked.
  if (!initialSeasonSettled_ && !watchedLoading_ && !progressLoading_) {
    initialSeasonSettled_ = true;
    if (const auto chosen = xtreamInitialSeasonIndex(seasons_, watchedKeys_, progress_)) {
      selectedSeasonIndex_ = chosen;
    }
  }
  // A refreshed list can be shorter than the one the index was chosen from. With index 4 and three
  // seasons left, the last one (index 2) is shown; with no choice, the first.
  const size_t shown = std::min(selectedSeasonIndex_.value_or(0), seasons_.size() - 1);
  shownSeason_ = seasons_[shown].seasonNumber;
  c.read(episodesProvider(inputs_.episodesChannelId).notifier()).prioritizeSeason(shownSeason_);
  publish(xtreamEpisodeRows(seasons_[shown],
                            XtreamEpisodeInputs{.watchedKeys = &watchedKeys_,
                                                .seriesProgress = &progress_,
                                                .fallbackImage = inputs_.fallbackImage}));
}

void EpisodeStripModel::rebuildItems() {
  if (!inputs_.items || inputs_.items->empty()) {
    status_ = Status::empty;
    errorMessage_ = stripText().noEpisodesAvailable();
    publish({});
    return;
  }
  status_ = Status::ready;
  // For items the chosen season is kept outside the model and read anew on each rebuild.
  // `itemSeasonShown()` settles it to the season on show, which must be a key of the map, as
  // `at()` below throws otherwise.
  const std::optional<int64_t> chosen =
      services_.chosenSeason ? services_.chosenSeason() : std::nullopt;
  shownSeason_ = itemSeasonShown(*inputs_.items, chosen);
  const bool addon = addonSeries();
  // An add-on series has no batch progress cell, so its entries are worked out here from the
  // series progress and the watched keys. This must run before the rows are built from `entries_`.
  if (addon) entries_ = extensionEpisodeProgress(allItems(), itemSeriesProgress_, watchedKeys_);
  publish(itemEpisodeRows(inputs_.items->at(shownSeason_),
                          ItemEpisodeInputs{.shownSeason = shownSeason_,
                                            .progress = &entries_,
                                            .watchedKeys = addon ? &watchedKeys_ : nullptr,
                                            .fallbackImage = inputs_.fallbackImage,
                                            .languageCode = inputs_.languageCode,
                                            .tv = inputs_.tv}));
}

void EpisodeStripModel::publish(std::vector<EpisodeCardRow> rows) {
  // The callers that show rows have already set `shownSeason_`, so the two keys compared here
  // differ just when the target moves. A change of season is noticed in `takePositioning()`, whose
  // stored key still names the old season.
  const QString keyBefore = targetKey();
  // With an unchanged, non-zero row count the rows are updated in place, so the view can keep its
  // cards, focus and scroll position. Any other case resets the model, including empty to empty,
  // where there is no row range to announce.
  if (rows.size() == rows_.size() && !rows.empty()) {
    rows_ = std::move(rows);
    emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
  } else {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  target_ = episodeTargetIndex(rows_);
  if (targetKey() != keyBefore) positionedKey_.reset();
  emit changed();
}

int EpisodeStripModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant EpisodeStripModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const EpisodeCardRow& r = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case LabelRole:
      return QString::fromStdString(r.label);
    case TitleRole:
      return QString::fromStdString(r.title);
    case PlotRole:
      return r.plot ? QString::fromStdString(*r.plot).trimmed() : QString();
    case DurationRole:
      return r.duration ? QString::fromStdString(episodeCardDuration(*r.duration)) : QString();
    case RatingRole:
      // A rating of zero or less counts as no rating. Others get one decimal, so 8 becomes "8.0".
      return r.rating && *r.rating > 0 ? QString::number(*r.rating, 'f', 1) : QString();
    case AirDateRole:
      return episodeAirDateText(r.airDate);
    case ImageRole:
      return optionalText(r.image);
    case SecondImageRole:
      return optionalText(r.secondImage);
    case WatchedRole:
      return r.watched;
    case InProgressRole:
      return r.inProgress;
    case ProgressRole:
      // A watched episode reports a full bar, whatever fraction was stored for it.
      return r.watched ? 1.0 : r.progressFraction;
    case WatchedMarkRole:
      return r.watchedMark;
    case ShowWatchedButtonRole:
      return r.showWatchedButton;
    case MaskedRole:
      // Watched episodes are never masked: there is nothing left to spoil.
      return !r.watched && spoilerProtection();
    case PlayableRole:
      // An add-on episode counts as playable without a stream address; `play()` passes it on with
      // the empty address. An episode of the provider's seasons without an address is refused
      // there.
      return !r.streamUrl.empty() || isAddonEpisodeId(r.id);
    default:
      return {};
  }
}

QHash<int, QByteArray> EpisodeStripModel::roleNames() const {
  return {{LabelRole, "label"},
          {TitleRole, "title"},
          {PlotRole, "plot"},
          {DurationRole, "duration"},
          {RatingRole, "rating"},
          {AirDateRole, "airDate"},
          {ImageRole, "image"},
          {SecondImageRole, "secondImage"},
          {WatchedRole, "watched"},
          {InProgressRole, "inProgress"},
          {ProgressRole, "progress"},
          {WatchedMarkRole, "watchedMark"},
          {ShowWatchedButtonRole, "showWatchedButton"},
          {MaskedRole, "masked"},
          {PlayableRole, "playable"}};
}

QVariantList EpisodeStripModel::seasons() const {
  QVariantList out;
  if (xtream()) {
    for (const EpisodeSeason& s : seasons_) out << QVariant::fromValue(s.seasonNumber);
  } else if (inputs_.items) {
    for (const auto& [season, items] : *inputs_.items) out << QVariant::fromValue(season);
  }
  return out;
}

QStringList EpisodeStripModel::seasonLabels() const {
  QStringList out;
  for (const QVariant& s : seasons()) out << stripText().season(s.toLongLong());
  return out;
}

// Turns the season number into its place in `seasons()`. With seasons 0, 1 and 3, season 3 gives
// index 2. A number that is not in the list gives 0, so the picker has a valid index while nothing
// is loaded.
int EpisodeStripModel::seasonIndex() const {
  const QVariantList all = seasons();
  for (int i = 0; i < all.size(); ++i) {
    if (all[i].toLongLong() == shownSeason_) return i;
  }
  return 0;
}

QString EpisodeStripModel::seasonTitle() const { return stripText().season(shownSeason_); }

QString EpisodeStripModel::episodeCountText() const {
  return QStringLiteral("· ") + stripText().seasonEpisodeCount(static_cast<qint64>(rows_.size()));
}

// Names one scroll position: owner, season and target row. Owner "s7", season 2 and target 4 give
// "s7:2:4".
QString EpisodeStripModel::targetKey() const {
  const std::string owner = xtream() ? inputs_.episodesChannelId : inputs_.seriesId;
  return QString::fromStdString(owner + ":" + std::to_string(shownSeason_) + ":" +
                                std::to_string(target_));
}

// Tells the view whether it should scroll to the target now, and uses up that permission. Asking
// again for the same key gives false, so a later data update does not pull the list away from
// where the user has scrolled.
bool EpisodeStripModel::takePositioning() {
  if (status_ != Status::ready || rows_.empty()) return false;
  const QString key = targetKey();
  if (positionedKey_ == key) return false;
  positionedKey_ = key;
  return true;
}

double EpisodeStripModel::targetOffset(double maxExtent) const {
  return inputs_.tv ? tvEpisodePanelOffset(target_, maxExtent)
                    : episodeStripOffset(target_, maxExtent);
}

double EpisodeStripModel::arrowStep(double offset, bool next, double minExtent,
                                    double maxExtent) const {
  // -1 stands for "no step to take", since an empty optional cannot be handed to the view as a
  // double.
  return episodeStripArrowStep(offset, next, minExtent, maxExtent).value_or(-1);
}

episode_strip_view::KeyAction EpisodeStripModel::keyAction(int key, int modifiers, bool autoRepeat,
                                                           bool rightToLeft) const {
  using episode_strip_view::KeyAction;
  if (key == Qt::Key_Left || key == Qt::Key_Right) {
    // The arrows follow the reading direction: Right means next in a left-to-right layout and
    // previous in a right-to-left one, and Left the reverse. They are handled before the
    // auto-repeat check, so a held arrow keeps moving, while a held Enter or Menu does not fire
    // again.
    return (key == Qt::Key_Right) != rightToLeft ? KeyAction::next : KeyAction::previous;
  }
  if (autoRepeat) return KeyAction::none;
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select) {
    return KeyAction::play;
  }
  if (key == Qt::Key_Menu || (key == Qt::Key_F10 && (modifiers & Qt::ShiftModifier))) {
    return KeyAction::actions;
  }
  return KeyAction::none;
}

episode_strip_view::RowKey EpisodeStripModel::tvRowKey(int row, int key, bool released,
                                                       bool autoRepeat, bool rightToLeft) {
  using episode_strip_view::RowKey;
  const QKeyEvent event(released ? QEvent::KeyRelease : QEvent::KeyPress, key, Qt::NoModifier,
                        QString(), autoRepeat);
  const TvKey k = TvKey::fromEvent(event, released);
  const bool selectKey = k.name == TvKey::Name::select || k.name == TvKey::Name::enter ||
                         k.name == TvKey::Name::numpadEnter;
  // Select acts on release, because a short press plays and a held one opens the menu. The first
  // repeat records the row and opens the menu; further repeats find it recorded and do nothing;
  // the release then skips playing. A new press clears the record in case the earlier release
  // never arrived.
  if (selectKey) {
    switch (k.phase) {
      case TvKey::Phase::down:
        longPressFired_.erase(row);
        break;
      case TvKey::Phase::repeat:
        if (longPressFired_.insert(row).second) showActions(row);
        break;
      case TvKey::Phase::up:
        if (!longPressFired_.contains(row)) play(row);
        longPressFired_.erase(row);
        break;
    }
    return RowKey::consume;
  }
  const int previous = rightToLeft ? Qt::Key_Right : Qt::Key_Left;
  if (key == previous) {
    // Just the first press towards the start side leaves for the hero; a held key is ignored, so
    // it does not carry focus out of the list.
    return !released && k.phase == TvKey::Phase::down ? RowKey::heroFocus : RowKey::ignore;
  }
  if (released) return RowKey::ignore;
  const bool last = row == static_cast<int>(rows_.size()) - 1;
  // Down on the last row is swallowed, so focus stays there. Up on the first row is swallowed
  // while held, which stops a long scroll at the top; a fresh press is left to the caller.
  if (key == Qt::Key_Down && last) return RowKey::consume;
  if (key == Qt::Key_Up && row == 0 && k.phase == TvKey::Phase::repeat) return RowKey::consume;
  return RowKey::ignore;
}

double EpisodeStripModel::tvRowOffset(int row, double viewport, double maxExtent) const {
  // The alignment is the share of the spare viewport height to leave above the row. With 200 to
  // spare, an ordinary row sits 60 below the top, the target row 100 and the first row 0, before
  // the result is clamped to the scroll range.
  double alignment = 0.3;
  if (row == 0) {
    alignment = 0;
  } else if (row == static_cast<int>(target_)) {
    alignment = 0.5;
  }
  const double top = row * kTvEpisodeRowStep;
  const double offset = top - alignment * std::max(0.0, viewport - (kTvEpisodeRowStep - 12));
  return std::clamp(offset, 0.0, std::max(0.0, maxExtent));
}

int EpisodeStripModel::cardAt(double offset) const {
  if (rows_.empty()) return -1;
  // Rounds to the nearest card: an offset of 1.4 steps gives card 1, and 1.5 gives card 2.
  // Overscroll on either side is held to the first or last card, and an empty list gives -1.
  const auto i = static_cast<int>(std::lround(std::max(0.0, offset) / kEpisodeStripStep));
  return std::min(i, static_cast<int>(rows_.size()) - 1);
}

int EpisodeStripModel::imageCacheWidth(double devicePixelRatio) const {
  return episodeImageCacheWidth(devicePixelRatio);
}

void EpisodeStripModel::selectSeason(int season) {
  // `season` is a season number, not a list index. A number that is not in the series is ignored
  // in both branches.
  if (xtream()) {
    for (size_t i = 0; i < seasons_.size(); ++i) {
      if (seasons_[i].seasonNumber == season) {
        selectedSeasonIndex_ = i;
        rebuild();
        return;
      }
    }
    return;
  }
  if (!inputs_.items || !inputs_.items->contains(season)) return;
  // Choosing the season already on show yields the same target key, so without this reset the list
  // would not scroll back to its target.
  positionedKey_.reset();
  // The choice has to be stored before the rebuild, because `rebuildItems()` reads it back through
  // `chosenSeason`.
  if (services_.chooseSeason) services_.chooseSeason(season);
  rebuild();
}

void EpisodeStripModel::retry() {
  if (xtream() && services_.container) {
    // No rebuild is needed here: the subscription to this cell brings one when its state changes.
    // Item lists were handed in ready-made and have nothing to reload.
    services_.container->invalidate(episodesProvider(inputs_.episodesChannelId));
  }
}

void EpisodeStripModel::play(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const EpisodeCardRow& r = rows_[static_cast<size_t>(row)];
  if (xtream()) {
    if (r.streamUrl.empty()) return;
    // The season index is limited as in `rebuildXtream()`, so it names the season the rows came
    // from. The row number is used as the episode's index there too, so the rows must keep the
    // season's order and length.
    const size_t seasonAt =
        std::min(selectedSeasonIndex_.value_or(0), seasons_.empty() ? 0 : seasons_.size() - 1);
    PlaybackRequest request =
        buildXtreamEpisodeExtra(seasons_, seasonAt, static_cast<size_t>(row), inputs_.seriesId);
    if (r.resumeSeconds) request.set("resumeSeconds", *r.resumeSeconds);
    if (services_.launchXtream) services_.launchXtream(std::move(request));
    return;
  }
  if (!services_.playItem || !inputs_.items) return;
  // The chain is built from the full map, not just the season on show. An episode without an entry
  // in it is played with no next episode.
  const auto chain =
      buildM3uNextEpisodeChain(*inputs_.items, inputs_.languageCode, inputs_.seriesId);
  const auto next = chain.find(r.id);
  services_.playItem(DetailPlayArgs{.streamUrl = r.streamUrl,
                                    .title = r.title,
                                    .channelId = r.id,
                                    .nextEpisode = next == chain.end() ? nullptr : next->second,
                                    .resumeSeconds = r.resumeSeconds,
                                    .trackPreferenceScope = inputs_.seriesId});
}

// Downloads need an active IPTV source and no lease on any of the given sources. Item lists pass
// the sources of the whole season, so one leased source turns downloads off for each of its
// episodes that is not from an add-on.
bool EpisodeStripModel::downloadsAllowed(const std::vector<std::string>& sourceIds) const {
  if (!services_.container || !services_.container->read(hasActiveIptvSourceProvider)) return false;
  return std::none_of(sourceIds.begin(), sourceIds.end(), [](const std::string& id) {
    return SourceShareAccess::instance().leaseFor(id).has_value();
  });
}

// An empty function means "no download", and the menu then leaves its Download row out. The row
// must already be checked by the caller, as it is in `showActions()`.
std::function<void()> EpisodeStripModel::downloadFor(int row) {
  const EpisodeCardRow r = rows_[static_cast<size_t>(row)];
  state::ProviderContainer* c = services_.container;
  if (!c) return {};
  const auto start = [c](const std::string& id, const std::string& title,
                         const std::string& sourceId, const std::string& url,
                         const std::string& poster) {
    // Capturing by value copies the strings behind the references, so the action still works after
    // the rows have been replaced. The container is held as a bare pointer and has to outlive the
    // menu.
    return [=] {
      detach(c->read(downloadProvider.notifier())
                 .startDownload(id, title, sourceId, url, poster, "series"),
             "[title-page] episode download");
    };
  };
  if (xtream()) {
    if (!detailKnown_ || r.streamUrl.empty() || !downloadsAllowed({detailSourceId_.value_or("")}))
      return {};
    return start(r.id, r.title, detailSourceId_.value_or(""), r.streamUrl, r.image.value_or(""));
  }
  const std::vector<Channel>& season = inputs_.items->at(shownSeason_);
  const Channel& item = season[static_cast<size_t>(row)];
  // Add-on episodes are handed to their own download service before the source checks below, so
  // they may have an empty stream address.
  if (isAddonEpisodeId(item.id)) {
    if (!services_.downloadAddonEpisode) return {};
    return [download = services_.downloadAddonEpisode, item] { download(item); };
  }
  std::vector<std::string> sources;
  sources.reserve(season.size());
  for (const Channel& e : season) sources.push_back(e.sourceId);
  if (item.streamUrl.empty() || !downloadsAllowed(sources)) return {};
  return start(item.id, item.localizedTitle(inputs_.languageCode), item.sourceId, item.streamUrl,
               item.localizedPosterImage(inputs_.languageCode).value_or(""));
}

void EpisodeStripModel::showActions(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || !actions_) return;
  const EpisodeCardRow& r = rows_[static_cast<size_t>(row)];
  // The menu can stay open after the model is destroyed; the guarded pointer then turns the toggle
  // into a no-op.
  QPointer<EpisodeStripModel> self(this);
  auto toggleAction = [self, row] {
    if (self) detach(self->toggle(row), "[title-page] episode watched toggle");
  };
  detach(actions_->showEpisodeActions(r.episodeNumber, r.watchedMark, downloadFor(row),
                                      std::move(toggleAction), QString::fromStdString(r.title)),
         "[title-page] episode actions");
}

void EpisodeStripModel::toggleWatched(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  detach(toggle(row), "[title-page] episode watched toggle");
}

QCoro::Task<void> EpisodeStripModel::toggle(int row) {
  if (!services_.container || !actions_) co_return;
  if (!xtream()) {
    // Both guards are taken before the first suspension, because afterwards `this` may be gone and
    // its members must not be read unchecked.
    const std::weak_ptr<bool> alive = alive_;
    QPointer<EpisodeStripModel> self(this);
    try {
      co_await toggleItem(row);
    } catch (...) {
      // A single toggle's failure reaches the list; it shows it as the TV
      // panel does.
      if (!alive.expired() && *alive.lock() && self && services_.showMessage) {
        services_.showMessage(stripText().failedGenericWithError(
                                  humanizeError(std::current_exception(), stripText())),
                              kStripFailureNotice);
      }
    }
    co_return;
  }
  if (seasons_.empty()) co_return;
  const size_t seasonAt = std::min(selectedSeasonIndex_.value_or(0), seasons_.size() - 1);
  const EpisodeSeason* season = &seasons_[seasonAt];
  if (row >= static_cast<int>(season->episodes.size())) co_return;
  // Copied, because a rebuild can replace `seasons_` while the question is open, which would leave
  // a reference dangling.
  const EpisodeDetail episode = season->episodes[static_cast<size_t>(row)];
  state::ProviderContainer* c = services_.container;
  const std::string seriesId = inputs_.seriesId;
  // The writes capture the container and the series id instead of the model, so a mark already
  // confirmed is still stored if the page closes meanwhile.
  WatchedEpisodeWrites writes{
      .markBatch = [c, seriesId](std::vector<nlohmann::json> items) -> QCoro::Task<void> {
        co_await c->read(watchedEpisodesProvider(seriesId).notifier()).markBatch(std::move(items));
      },
      .toggle = [c, seriesId](std::string id, int64_t s, int64_t e) -> QCoro::Task<void> {
        co_await c->read(watchedEpisodesProvider(seriesId).notifier()).toggle(std::move(id), s, e);
      }};
  std::set<std::string> watched;
  // The keys are read from the cell at the moment of the toggle. If it has no value, nothing
  // counts as watched.
  if (const auto& keys = c->read(watchedEpisodesStateProvider(seriesId)); keys.valueOrNull()) {
    watched = *keys.valueOrNull();
  }
  co_await xtreamToggleWithPreviousDialog(toggleServices(), std::move(writes), episode, seasons_,
                                          std::move(watched));
}

EpisodeToggleServices EpisodeStripModel::toggleServices() {
  return EpisodeToggleServices{
      .askPrevious = [host = actions_](int64_t s, int64_t e) -> QCoro::Task<std::optional<bool>> {
        // No host gives the same answer as a dismissed question.
        if (!host) co_return std::nullopt;
        co_return co_await host->askPreviousEpisodes(s, e);
      },
      .showFailure =
          [this, alive = std::weak_ptr<bool>(alive_)](const QString& message) {
            // `this` may be used once the flag has proved the model alive; after that the message
            // is dropped silently.
            if (!alive.expired() && *alive.lock() && services_.showMessage)
              services_.showMessage(message, kStripFailureNotice);
          },
      .mounted = [alive =
                      std::weak_ptr<bool>(alive_)] { return !alive.expired() && *alive.lock(); }};
}

QCoro::Task<void> EpisodeStripModel::toggleItem(int row) {
  // Row, series id and item list are copied up front, so the callbacks below do not depend on the
  // model while they are suspended.
  const EpisodeCardRow r = rows_[static_cast<size_t>(row)];
  state::ProviderContainer* c = services_.container;
  const std::string seriesId = inputs_.seriesId;
  const bool addon = addonSeries();
  const std::vector<Channel> all = allItems();
  // These hold lambda coroutines, which read their captures through the function object. Whoever
  // awaits one must keep the object alive until its task has finished.
  std::function<QCoro::Task<void>(std::vector<std::string>)> markMany;
  std::function<QCoro::Task<void>(std::string)> toggleOne;
  if (addon) {
    markMany = [c, seriesId, all, r](std::vector<std::string> ids) -> QCoro::Task<void> {
      std::vector<nlohmann::json> items;
      // Walks the series rather than the ids, so the batch is in series order and unknown ids drop
      // out. Episodes without a season or number of their own take those of the toggled row.
      for (const Channel& e : all) {
        if (std::find(ids.begin(), ids.end(), e.id) == ids.end()) continue;
        items.push_back({{"episode_id", e.id},
                         {"season", e.seasonNumber.value_or(r.season)},
                         {"episode_num", e.episodeNumber.value_or(r.episodeNumber)}});
      }
      if (items.empty()) co_return;
      co_await c->read(watchedEpisodesProvider(seriesId).notifier()).markBatch(std::move(items));
    };
    toggleOne = [c, seriesId, r](std::string id) -> QCoro::Task<void> {
      co_await c->read(watchedEpisodesProvider(seriesId).notifier())
          .toggle(std::move(id), r.season, r.episodeNumber);
    };
  } else {
    markMany = [c](std::vector<std::string> ids) -> QCoro::Task<void> {
      // One after the other, so that the history writes never overlap.
      for (std::string& id : ids) {
        // The local shared pointer keeps the service alive while the write is suspended, even if
        // the provider replaces it.
        std::shared_ptr<WatchHistoryService> history = c->read(watchHistoryServiceProvider);
        co_await history->toggleMarkAsWatched(std::move(id));
      }
    };
    toggleOne = [c](std::string id) -> QCoro::Task<void> {
      std::shared_ptr<WatchHistoryService> history = c->read(watchHistoryServiceProvider);
      co_await history->toggleMarkAsWatched(std::move(id));
    };
  }
  // Add-on series pass their watched keys as the record of what is seen. Plain items pass none,
  // which leaves the progress entries to decide.
  co_await m3uToggleWithPreviousDialog(
      toggleServices(), all, r.id, r.episodeNumber,
      addon ? std::optional<std::set<std::string>>(watchedKeys_) : std::nullopt,
      std::move(markMany), entries_, r.season, std::move(toggleOne));
}

}  // namespace ombrix
