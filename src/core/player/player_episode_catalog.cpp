/*
 * Fills and runs the episode panel of the player. Opening it starts two coroutines: one waits for
 * the panel to close and then plays the chosen episode, the other loads the catalog, adds the
 * watched state and shows one season. The facet owns the full list of rows, while the list model
 * only points at those of the shown season, so the two must change together. Each load has a
 * number, and one that is no longer the newest drops its result.
 */
#include "core/player/player_episode_catalog.h"

#include <algorithm>

#include <QPointer>
#include <QWindow>

#include "base/async/async.h"
#include "core/player/episode_playback_navigation.h"
#include "core/player/player_controls.h"
#include "core/player/player_episode_switch.h"
#include "core/player/player_input.h"
#include "core/player/player_panels.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

// The width is a minimum: 5 gives "05", 12 stays "12" and 123 keeps its three digits.
QString twoDigits(int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QChar('0')); }

QString textOf(const PlaybackRequest& entry, const char* key) {
  return QString::fromStdString(entry.text(key).value_or(std::string()));
}

}  // namespace

// ---- Rows ----

QString EpisodeBrowserModel::episodeLabel(int64_t season, int64_t episode) {
  // Season 1, episode 5 reads "S01 · E05".
  return "S" + twoDigits(season) + QString::fromUtf8(" · E") + twoDigits(episode);
}

// The model does not own the rows; the pointers must stay valid until the next reset.
void EpisodeBrowserModel::reset(std::vector<const EpisodeBrowserRow*> rows, std::string playingKey,
                                bool spoilers) {
  beginResetModel();
  rows_ = std::move(rows);
  playingKey_ = std::move(playingKey);
  spoilerProtection_ = spoilers;
  endResetModel();
}

int EpisodeBrowserModel::rowCount(const QModelIndex& parent) const {
  // A flat list: an item has no children, so a valid parent gives 0.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant EpisodeBrowserModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const EpisodeBrowserRow& row = *rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case KeyRole:
      return QString::fromStdString(row.key);
    case LabelRole:
      return episodeLabel(row.season, row.episode);
    case TitleRole:
      return row.title;
    case PlotRole:
      return row.plot;
    case CoverRole:
      return row.coverUrl;
    case WatchedRole:
      return row.watched;
    case PlayingRole:
      // Compared with the key given at the last reset, so a change of episode shows only after
      // another one.
      return row.key == playingKey_;
    case MaskedRole:
      // Masking covers unwatched rows only, and the playing episode is masked too until it counts
      // as watched.
      return spoilerProtection_ && !row.watched;
    default:
      return {};
  }
}

QHash<int, QByteArray> EpisodeBrowserModel::roleNames() const {
  // Delegates in QML bind to these names, so a rename here has to be made there as well.
  return {{KeyRole, "episodeKey"},  {LabelRole, "label"},    {TitleRole, "title"},
          {PlotRole, "plot"},       {CoverRole, "coverUrl"}, {WatchedRole, "watched"},
          {PlayingRole, "playing"}, {MaskedRole, "masked"}};
}

// ---- The facet ----

PlayerEpisodeCatalog::PlayerEpisodeCatalog(PlayerSession& state)
    : QObject(&state), s_(state), model_(new EpisodeBrowserModel(this)) {
  // The panels facet must already exist when this one is built. The entry's callbacks hold `this`
  // and look at the content when called, so the entry follows the content.
  state.facets().panels->options()->addEntry({
      .id = QStringLiteral("episodes"),
      .order = PlayerOptionsModel::kEpisodesOrder,
      .label = [] { return AppLocalizations::instance().episodes(); },
      .applies = [this] { return hasEpisodeBrowser(); },
      .activate = [this] { open(); },
  });
}

PlayerEpisodeCatalog::~PlayerEpisodeCatalog() = default;

EpisodeCatalogRef PlayerEpisodeCatalog::episodeCatalog() const {
  // A catalog loaded here wins over the one that came with the playback request.
  if (loaded_) return loaded_;
  return s_.facets().episodeSwitch->requestCatalog();
}

bool PlayerEpisodeCatalog::hasEpisodeBrowser() const {
  if (s_.screen().isLive) return false;
  if (EpisodeCatalogRef catalog = episodeCatalog(); catalog && !catalog->empty()) return true;
  const PlayerContent& c = s_.content();
  // No catalog yet, but the content looks like a series: the browser is offered before anything is
  // loaded, so it may turn out empty.
  return c.channelId && (c.episodeId || c.playbackContentType == std::string("series"));
}

std::string PlayerEpisodeCatalog::currentKey() const {
  const PlayerContent& c = s_.content();
  // Must match the `key` of the catalog entries, as it marks the playing row and picks the first
  // season. Without an episode the title's own id is used.
  return c.episodeId.value_or(c.channelId.value_or(std::string()));
}

double PlayerEpisodeCatalog::panelWidth(double shortestSide, bool tv) {
  if (tv) return 360;
  // A shortest side of 599 gives 300, one of 600 gives 360.
  return shortestSide < 600 ? 300 : 360;
}

void PlayerEpisodeCatalog::open() { detach(showEpisodeBrowser(), "Player"); }

QCoro::Task<void> PlayerEpisodeCatalog::showEpisodeBrowser() {
  // This facet is a child of the session, so the guard also tells whether `this` is still alive
  // after a wait.
  QPointer<PlayerSession> guard(&s_);
  // One browser at a time, and only for content that has episodes.
  if (open_ || !hasEpisodeBrowser()) co_return;
  // The panel opens at once; the episodes load into it.
  s_.facets().input->cancelTouchGestures();
  // Counts one open panel; the matching endPlayerPanel() below has to run on failure as well, or
  // the count would stay up.
  s_.facets().controls->beginPlayerPanel();
  open_ = true;
  // A choice left from an earlier opening must not play when this panel is closed without one.
  chosenKey_.reset();
  // Runs beside the wait below, so the panel can show its loading state. Its errors end in the
  // Failed status and do not close the panel.
  detach(loadForPanel(), "Player");
  std::exception_ptr failure;
  try {
    PlayerPanels::Spec spec;
    spec.kind = PlayerPanels::Kind::Episodes;
    spec.title = AppLocalizations::instance().episodes();
    // Used while no window is bound; it gives the wide panel.
    double shortest = 1080;
    if (QWindow* window = s_.facets().controls->window()) {
      shortest = std::min(window->width(), window->height());
    }
    spec.width = panelWidth(shortest, PlatformUtils::isTVCached());
    spec.showFooter = false;
    spec.model = this;
    {
      auto showing = s_.facets().panels->showPlayerPanel(std::move(spec));
      co_await std::move(showing);
    }
    // An episode chosen for the same screen plays.
    if (guard && chosenKey_ && !s_.isDisposed()) {
      // Built after the panel has closed, from the catalog held at that moment, with the key that
      // choose() left.
      PlaybackRequest request = episodeExtraFromCatalog(episodeCatalog(), *chosenKey_);
      auto switching = s_.facets().episodeSwitch->navigateToNextEpisode(
          false, PlayerEpisodeSwitch::Trigger::browser, std::move(request));
      co_await std::move(switching);
    }
  } catch (...) {
    // Kept until the panel state below is restored, then thrown on to the caller.
    failure = std::current_exception();
  }
  // The panel closes however it ended.
  if (guard) {
    open_ = false;
    s_.facets().controls->endPlayerPanel();
  }
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> PlayerEpisodeCatalog::loadForPanel() {
  QPointer<PlayerSession> guard(&s_);
  // A retry can start while an older load still waits. If load 1 resumes after load 2 has begun,
  // it finds 2 in the counter and leaves without touching the state.
  const uint64_t generation = ++loadGeneration_;
  status_ = Status::Loading;
  emit changed();
  try {
    EpisodeCatalogRef catalog;
    {
      auto loading = loadEpisodeCatalog();
      catalog = co_await std::move(loading);
    }
    if (!guard || generation != loadGeneration_) co_return;
    bool spoilers = true;
    if (s_.services().series.spoilerProtection) {
      auto reading = s_.services().series.spoilerProtection();
      spoilers = co_await std::move(reading);
      if (!guard || generation != loadGeneration_) co_return;
    } else {
      // Without a spoiler setting to read, nothing is masked.
      spoilers = false;
    }
    std::vector<EpisodeBrowserRow> rows;
    {
      auto building = catalogWithWatchedState(catalog);
      rows = co_await std::move(building);
    }
    if (!guard || generation != loadGeneration_) co_return;
    // The model still points into the old rows until showSeason() resets it, so no wait and no
    // signal may come between here and that call.
    rows_ = std::move(rows);
    spoilerProtection_ = spoilers;
    seasons_.clear();
    for (const auto& row : rows_) seasons_.push_back(row.season);
    // unique() removes only neighbours that are equal, hence the sort: seasons 2, 1, 1, 3 become
    // 1, 2, 3.
    std::sort(seasons_.begin(), seasons_.end());
    seasons_.erase(std::unique(seasons_.begin(), seasons_.end()), seasons_.end());
    // The playing episode's season, else the first, else 1.
    const std::string key = currentKey();
    int64_t season = seasons_.empty() ? 1 : seasons_.front();
    for (const auto& row : rows_) {
      if (row.key == key) {
        season = row.season;
        break;
      }
    }
    // Set before showSeason(), whose changed signal announces the status along with the rows.
    status_ = Status::Loaded;
    showSeason(season);
  } catch (...) {
    // The failure of an outdated load must not replace the state of the newer one.
    if (!guard || generation != loadGeneration_) co_return;
    status_ = Status::Failed;
    emit changed();
  }
}

QCoro::Task<EpisodeCatalogRef> PlayerEpisodeCatalog::loadEpisodeCatalog() {
  // The sources are tried in turn, and a missing service or id leads on to the next. Exceptions
  // are not caught here, so loadForPanel() can report them as a failed load.
  QPointer<PlayerSession> guard(&s_);
  const PlayerSeriesServices& services = s_.services().series;
  auto empty = [] { return std::make_shared<const EpisodeCatalog>(); };
  // The catalog the content already carries.
  if (EpisodeCatalogRef catalog = episodeCatalog(); catalog && !catalog->empty()) {
    co_return catalog;
  }
  // Live content and content without an id have none.
  const PlayerContent& c = s_.content();
  if (!c.channelId || s_.screen().isLive) co_return empty();
  // Copied because the content may change while the coroutine waits.
  const std::string channelId = *c.channelId;
  const std::string language = services.languageCode;
  // Add-on series.
  if (c.stremioStream || (c.episodeId && c.episodeId->starts_with("stremio:ep:"))) {
    std::optional<int64_t> tmdbId;
    if (services.identity) {
      auto identifying = services.identity(channelId, "series");
      const nlohmann::json identity = co_await std::move(identifying);
      if (!guard) co_return empty();
      // The answer may lack the id or hold it as another type; only an integer is taken.
      if (identity.is_object() && identity.contains("tmdb_id") &&
          identity["tmdb_id"].is_number_integer()) {
        tmdbId = identity["tmdb_id"].get<int64_t>();
      }
    }
    if (!tmdbId && channelId.starts_with("tmdb:")) {
      try {
        // "tmdb:1399" gives 1399. Text without a leading number, or a number out of range, throws
        // and leaves the id unset.
        tmdbId = std::stoll(channelId.substr(5));
      } catch (...) {
        tmdbId.reset();
      }
    }
    if (tmdbId && services.stremioSeriesEpisodes) {
      std::optional<std::map<int64_t, std::vector<Channel>>> bySeason;
      {
        auto reading = services.stremioSeriesEpisodes(*tmdbId);
        bySeason = co_await std::move(reading);
      }
      if (!guard) co_return empty();
      // A missing answer becomes an empty catalog. It is stored, but only a catalog with entries
      // ends the search at the top, so the next load asks again.
      loaded_ = std::make_shared<const EpisodeCatalog>(buildChannelEpisodeCatalog(
          bySeason.value_or(std::map<int64_t, std::vector<Channel>>()), language, channelId));
      co_return EpisodeCatalogRef(loaded_);
    }
  }
  // Other series: their seasons.
  if (services.episodeSeasons) {
    std::vector<EpisodeSeason> seasons;
    {
      auto reading = services.episodeSeasons(channelId);
      seasons = co_await std::move(reading);
    }
    if (!guard) co_return empty();
    for (size_t i = 0; i < seasons.size(); ++i) {
      // The request is built from the first season that has episodes: with 0, 0 and 8 episodes,
      // from index 2. If all are empty, the title's details are tried.
      if (seasons[i].episodes.empty()) continue;
      const PlaybackRequest extra = buildXtreamEpisodeExtra(seasons, i, 0, channelId);
      loaded_ = extra.episodeCatalog();
      if (!loaded_) loaded_ = empty();
      co_return EpisodeCatalogRef(loaded_);
    }
  }
  // The title's details.
  if (services.detailEpisodes) {
    std::optional<std::map<int64_t, std::vector<Channel>>> bySeason;
    {
      auto reading = services.detailEpisodes(channelId);
      bySeason = co_await std::move(reading);
    }
    if (!guard) co_return empty();
    loaded_ = std::make_shared<const EpisodeCatalog>(buildChannelEpisodeCatalog(
        bySeason.value_or(std::map<int64_t, std::vector<Channel>>()), language, channelId));
    co_return EpisodeCatalogRef(loaded_);
  }
  co_return empty();
}

QCoro::Task<std::vector<EpisodeBrowserRow>> PlayerEpisodeCatalog::catalogWithWatchedState(
    EpisodeCatalogRef catalog) {
  // The catalog is a shared pointer held by value, so its entries outlive the waits below even if
  // the facet takes another one.
  QPointer<PlayerSession> guard(&s_);
  std::vector<EpisodeBrowserRow> rows;
  if (!catalog) co_return rows;
  const PlayerSeriesServices& services = s_.services().series;
  // The watched episodes of each series, and the titles that are not episodes.
  std::vector<std::string> seriesIds;
  std::vector<std::string> itemIds;
  for (const PlaybackRequest& entry : *catalog) {
    const auto channelId = entry.channelId();
    if (!channelId) continue;
    if (entry.text("episodeId")) {
      // Each series is listed once, so its watched keys are read once however many episodes it
      // has.
      if (std::find(seriesIds.begin(), seriesIds.end(), *channelId) == seriesIds.end()) {
        seriesIds.push_back(*channelId);
      }
    } else {
      itemIds.push_back(*channelId);
    }
  }
  std::map<std::string, std::set<std::string>> watchedKeys;
  for (const std::string& id : seriesIds) {
    std::set<std::string> keys;
    if (services.watchedEpisodeKeys) {
      try {
        auto reading = services.watchedEpisodeKeys(id, false);
        keys = co_await std::move(reading);
      } catch (...) {
        keys.clear();  // shown as unwatched while they cannot be read
      }
      // The empty list is only a way out here; the caller checks its own guard before using it.
      if (!guard) co_return rows;
    }
    watchedKeys[id] = std::move(keys);
  }
  // The saved progress of those titles.
  std::map<std::string, BatchProgressEntry> progress;
  if (!itemIds.empty() && services.batchProgress) {
    try {
      auto reading = services.batchProgress(itemIds, false);
      progress = co_await std::move(reading);
    } catch (...) {
      // Progress that cannot be read leaves these titles unwatched instead of failing the whole
      // panel.
      progress.clear();
    }
    if (!guard) co_return rows;
  }
  // One row per entry; an episode counts by its series' watched keys, a title by its progress.
  rows.reserve(catalog->size());
  for (const PlaybackRequest& entry : *catalog) {
    const auto channelId = entry.channelId();
    // Entries without a channel id were skipped in the first pass too, so no row is made for them.
    if (!channelId) continue;
    EpisodeBrowserRow row;
    row.key = entry.text("key").value_or(std::string());
    row.season = entry.integer("season").value_or(0);
    row.episode = entry.integer("episode").value_or(0);
    row.title = textOf(entry, "title");
    row.plot = textOf(entry, "plot");
    row.coverUrl = textOf(entry, "coverUrl");
    if (entry.text("episodeId")) {
      row.watched = watchedKeys[*channelId].contains(watchedEpisodeKey(row.season, row.episode));
    } else if (auto it = progress.find(*channelId); it != progress.end()) {
      const BatchProgressEntry& p = it->second;
      // Marked by hand, or at least 90 % played: of 5400 s, 4860 s are enough. The duration check
      // keeps a zero out of the division, and the casts keep it from being an integer one.
      row.watched =
          p.manuallyWatched ||
          (p.durationSeconds >= 1 &&
           static_cast<double>(p.progressSeconds) / static_cast<double>(p.durationSeconds) >= 0.9);
    }
    rows.push_back(std::move(row));
  }
  co_return rows;
}

void PlayerEpisodeCatalog::showSeason(int64_t season) {
  season_ = season;
  std::vector<const EpisodeBrowserRow*> shown;
  for (const auto& row : rows_) {
    // Points into `rows_`, which must not grow or be replaced while the model shows these rows.
    if (row.season == season) shown.push_back(&row);
  }
  // The model comes first, so listeners of changed() already read the new season's count and
  // playing row.
  model_->reset(std::move(shown), currentKey(), spoilerProtection_);
  emit changed();
}

void PlayerEpisodeCatalog::choose(int row) {
  const auto& rows = model_->rows();
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return;
  const std::string& key = rows[static_cast<size_t>(row)]->key;
  // The choice is only recorded; closing the panel resumes showEpisodeBrowser(), which plays it.
  // Picking the episode that is already playing just closes the panel.
  if (key != currentKey()) chosenKey_ = key;
  s_.facets().panels->close();
}

void PlayerEpisodeCatalog::selectSeason(int index) {
  if (index < 0 || static_cast<size_t>(index) >= seasons_.size()) return;
  // Selecting the shown season again does not reset the list.
  if (seasons_[static_cast<size_t>(index)] == season_) return;
  showSeason(seasons_[static_cast<size_t>(index)]);
}

void PlayerEpisodeCatalog::retry() {
  if (s_.content().channelId && s_.services().series.invalidateEpisodeSeasons) {
    // Done before the new load, which may ask the same service for these seasons again.
    s_.services().series.invalidateEpisodeSeasons(*s_.content().channelId);
  }
  detach(loadForPanel(), "Player");
}

QStringList PlayerEpisodeCatalog::seasonLabels() const {
  QStringList out;
  // In the order of `seasons_`, so a label's position is the index selectSeason() expects.
  for (int64_t n : seasons_) out << AppLocalizations::instance().season(n);
  return out;
}

int PlayerEpisodeCatalog::seasonIndex() const {
  auto it = std::find(seasons_.begin(), seasons_.end(), season_);
  // Falls back to the first label while the season is not in the list, as before the first load.
  return it == seasons_.end() ? 0 : static_cast<int>(it - seasons_.begin());
}

QString PlayerEpisodeCatalog::seasonLabel() const {
  return AppLocalizations::instance().season(season_);
}

QString PlayerEpisodeCatalog::episodeCountText() const {
  // Counts the rows of the shown season, not of the whole series.
  return AppLocalizations::instance().seasonEpisodeCount(model_->rowCount());
}

int PlayerEpisodeCatalog::playingRow() const {
  const std::string key = currentKey();
  const auto& rows = model_->rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i]->key == key) return static_cast<int>(i);
  }
  // Also the answer when the playing episode is in another season, so 0 alone does not prove that
  // the first row is playing.
  return 0;
}

}  // namespace ombrix
