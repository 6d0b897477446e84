/*
 * Builds the rows, texts and picture of the menu for one channel or one programme, and carries out
 * the row the user picks. A change in a watched cell runs rebuild(), which reads the cells into
 * one Inputs snapshot, derives the favourite and watched states from it and then builds the rows.
 * Actions that need a service run as coroutines: they mark their key busy, wait, and check that
 * the model is still alive before touching it again. finish() closes the menu once and hands over
 * the result, for which the host's open() waits.
 */
#include "app/kit/content_quick_actions_model.h"

#include <algorithm>
#include <cmath>

#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QVariantMap>

#include "app/kit/action_rows.h"
#include "app/kit/content_actions.h"
#include "app/kit/content_lists_page_model.h"
#include "base/async/async.h"
#include "core/recordings/recording_availability.h"
#include "models/batch_progress_entry.h"
#include "models/channel_progress.h"
#include "models/content_identity.h"
#include "providers/custom_list_cells.h"
#include "providers/dismissed_content_cells.h"
#include "providers/favorites_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/profile_cells.h"
#include "providers/series_history_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_imdb_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_skeleton_format.h"
#include "runtime/logging/app_logger.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

using lucide::glyph;

const AppLocalizations& quickActionsText() { return AppLocalizations::instance(); }

bool isTitleType(const std::string& type) { return type == "movie" || type == "series"; }

// A title that can leave the recommendations: a film or series with its own
// TMDB id (one resolved from an IMDb id does not count).
bool canDismiss(const Channel& c) { return c.tmdbId.has_value() && isTitleType(c.type); }

// The one slot the host's constructor, destructor and installed() share, returned by reference so
// that they can write it. It is null until a host is made.
ContentQuickActionsHost*& installedHost() {
  static ContentQuickActionsHost* host = nullptr;
  return host;
}

// activate() reads "key", "enabled" and "busy" back from this map, so those names must stay the
// same in both places.
QVariantMap actionRow(const char* key, const QString& title, const QString& subtitle,
                      const QString& icon, bool enabled = true, bool busy = false,
                      bool selected = false, bool chevron = false) {
  return {{"key", QString::fromLatin1(key)},
          {"title", title},
          {"subtitle", subtitle},
          {"glyph", icon},
          {"enabled", enabled},
          {"busy", busy},
          {"selected", selected},
          {"chevron", chevron}};
}

// A series' episodes as the menu needs them: (id, season, episode).
struct MenuEpisode {
  std::string id;
  int64_t season = 0;
  int64_t episode = 0;
};

}  // namespace

// The values of the cells the menu watches, as last read.
struct ContentQuickActionsModel::Inputs {
  // While this is false the favourite row is disabled and placeFavorite() leaves isFavorite false,
  // whatever the list below still holds.
  bool favoritesLoaded = false;
  FavoritesList favorites;
  bool progressLoading = false;
  std::optional<ChannelProgress> progress;
  std::set<std::string> listIds;
  // The item's own TMDB id or, without one, the id found for its IMDb id. The lookup can yield
  // zero or less, so code that uses this checks for a positive value.
  std::optional<int64_t> resolvedTmdbId;
  bool seasonsLoading = false;
  // No value means the episodes are not known; an empty list means they were loaded and there are
  // none. Neither can make the series count as watched by its episodes.
  std::optional<std::vector<MenuEpisode>> episodes;
  bool keysLoading = false;
  std::optional<std::set<std::string>> watchedKeys;
  std::map<std::string, BatchProgressEntry> batch;
  bool separateLive = false;
  std::vector<LiveFavoriteRef> variantRefs;
  std::optional<QString> detailTitle;
  // The profile's sources: whether a live channel can be recorded.
  std::vector<Source> sources;

  // From here on the values are derived from the ones above by placeFavorite() and placeWatched(),
  // except `dismissed`, which readCells() sets.
  bool isFavorite = false;
  std::vector<LiveFavoriteRef> matchingVirtualRefs;
  std::vector<std::string> favoriteLiveIds;
  bool watched = false;
  bool watchedLoading = false;
  bool dismissed = false;
};

ContentQuickActionsModel::ContentQuickActionsModel(QuickActionsServices services, Channel channel,
                                                   std::optional<EpgProgram> programme,
                                                   std::function<void()> onChangeQuality,
                                                   QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      clock_(services_.clock ? *services_.clock : Clock::system()),
      channel_(std::move(channel)),
      programme_(std::move(programme)),
      onChangeQuality_(std::move(onChangeQuality)),
      feedback_(clock_),
      inputs_(std::make_unique<Inputs>()) {
  // The row code uses this pointer without a null test, so the default has to be in place before
  // the first rebuild().
  if (!services_.recording) services_.recording = &RecordingAvailability::platform();
  watch();
  rebuild();
}

// Coroutines still waiting hold a copy of this flag and stop when they find it false.
ContentQuickActionsModel::~ContentQuickActionsModel() { *alive_ = false; }

namespace {

// Chooses how a series' watched state is tracked: true means by season and episode number, false
// means by the progress of each episode's own id. A series with an id such as "tmdb:12" answers
// true even without an xtreamId.
bool usesEpisodeKeys(const Channel& c) {
  return c.xtreamId.has_value() || c.id.starts_with("tmdb:") || c.id.starts_with("imdb:");
}

// The detail record whose translated title stands in for the item's own,
// when the item's TMDB title in the interface language ("fr", "es" or "tr")
// is empty: only for a film or series with a TMDB id and no rename.
std::optional<DetailKey> detailTitleKey(const Channel& c, std::optional<int64_t> tmdbId,
                                        const std::string& language) {
  const std::optional<std::string>* own = c.tmdbTitle.variant(language);
  if (!own || (*own && !(*own)->empty())) return std::nullopt;
  if (c.userRename && !c.userRename->empty()) return std::nullopt;
  if (!isTitleType(c.type) || !tmdbId || *tmdbId <= 0) return std::nullopt;
  return DetailKey{*tmdbId, c.type};
}

// The detail record's "title_<language>" when it is text that is not blank.
std::optional<QString> detailTitleIn(const nlohmann::json& detail, const std::string& language) {
  if (!detail.is_object()) return std::nullopt;
  // For the language "fr" this looks up "title_fr". A value of spaces alone counts as absent,
  // while other text is returned untrimmed.
  const auto it = detail.find("title_" + language);
  if (it == detail.end() || !it->is_string()) return std::nullopt;
  const QString title = QString::fromStdString(it->get<std::string>());
  if (title.trimmed().isEmpty()) return std::nullopt;
  return title;
}

// watch(), readCells() and invalidateProgress() must all build the key here, or they would address
// different progress cells. The last field is false only for a "tmdb:" series without an xtreamId;
// for instance, a film gets true.
ContentProgressKey progressKeyOf(const Channel& c) {
  const bool perEpisode = !(c.type == "series" && !c.xtreamId && c.id.starts_with("tmdb:"));
  return ContentProgressKey{c.id, c.type, perEpisode};
}

}  // namespace

// Subscribes to the cells whose need is known from the channel alone. Two more subscriptions, for
// the detail title and for the grouped copies, are added later by readCells() and readLiveCells(),
// once they turn out to be needed.
void ContentQuickActionsModel::watch() {
  if (!services_.container) return;
  state::ProviderContainer& c = *services_.container;
  auto again = [this](const auto&...) { rebuild(); };
  subscriptions_.push_back(c.listen(favoritesListProvider, again));
  // Progress of these sources is neither watched nor read, so it stays without a value and they
  // get no "continue" row. readCells() repeats this test, and the two must agree.
  if (!channel_.sourceId.starts_with("stremio-live:")) {
    subscriptions_.push_back(
        c.listen(contentProgressStateProvider(progressKeyOf(channel_)), again));
  }
  subscriptions_.push_back(c.listen(listsForChannelProvider(listMembershipKey(channel_)), again));
  if (const auto imdb = extractStremioImdbId(channel_.id)) {
    subscriptions_.push_back(c.listen(tmdbFromImdbProvider(*imdb), again));
  }
  // A series with an xtreamId takes both its episodes and its watched keys. A "tmdb:" or "imdb:"
  // series without one takes only the keys, and any other series takes the channel detail, which
  // carries the episodes.
  if (channel_.type == "series") {
    if (channel_.xtreamId) {
      subscriptions_.push_back(c.listen(episodesProvider(channel_.id), again));
    } else if (!usesEpisodeKeys(channel_)) {
      subscriptions_.push_back(c.listen(channelDetailProvider(channel_.id), again));
    }
    if (usesEpisodeKeys(channel_)) {
      subscriptions_.push_back(c.listen(watchedEpisodesProvider(channel_.id), again));
    }
  }
  if (channel_.isLive()) {
    subscriptions_.push_back(c.listen(separateLiveChannelsProvider, again));
    subscriptions_.push_back(c.listen(sourcesProvider, again));
  }
  if (canDismiss(channel_)) subscriptions_.push_back(c.listen(dismissedContentProvider, again));
}

// The order matters: the two place steps work on what readCells() stored, and the rows need the
// results of both. Without a container the inputs keep their defaults and the rows are still
// built, with the favourite row disabled.
void ContentQuickActionsModel::rebuild() {
  if (services_.container) readCells(*services_.container);
  placeFavorite();
  placeWatched();
  buildRows();
}

void ContentQuickActionsModel::readCells(state::ProviderContainer& c) {
  Inputs& in = *inputs_;
  const AppLocalizations& l10n = quickActionsText();
  const auto& favorites = c.read(favoritesListProvider);
  in.favoritesLoaded = favorites.hasValue();
  if (const auto& value = favorites.valueOrNull()) in.favorites = *value;
  if (!channel_.sourceId.starts_with("stremio-live:")) {
    const auto& progress = c.read(contentProgressStateProvider(progressKeyOf(channel_)));
    // Loading counts only until the first value arrives. A later refresh therefore does not
    // disable the watched row.
    in.progressLoading = progress.isLoading() && !progress.hasValue();
    in.progress = progress.valueOrNull() ? std::optional(*progress.valueOrNull()) : std::nullopt;
  }
  const auto& lists = c.read(listsForChannelProvider(listMembershipKey(channel_)));
  in.listIds.clear();
  if (const auto& value = lists.valueOrNull(); value && *value) {
    for (const CustomList& list : **value) in.listIds.insert(list.id);
  }
  // The item's own id wins; the lookup below is consulted only when there is none. Starting again
  // from the channel on each pass also drops a looked-up id that is no longer available.
  in.resolvedTmdbId = channel_.tmdbId;
  if (const auto imdb = extractStremioImdbId(channel_.id); imdb && !in.resolvedTmdbId) {
    const auto& lookup = c.read(tmdbFromImdbProvider(*imdb));
    if (const auto& found = lookup.valueOrNull()) in.resolvedTmdbId = found->tmdbId;
  }
  if (channel_.type == "series") readSeriesCells(c);
  if (channel_.isLive()) readLiveCells(c);
  // Depends on resolvedTmdbId, so it has to come after the lookup. The reset lets title() fall
  // back to the channel's own title when no detail record applies.
  in.detailTitle.reset();
  if (const auto key = detailTitleKey(channel_, in.resolvedTmdbId, l10n.languageCode())) {
    // The detail record is read from the first time the title needs it.
    if (!detailTitleWatched_.contains(*key)) {
      // readCells() runs on every rebuild, so the set makes sure that each key is subscribed to
      // once. The resolved id can change after the first pass, which is why keys are remembered
      // and not a single flag.
      detailTitleWatched_.insert(*key);
      subscriptions_.push_back(
          c.listen(detailProvider(*key), [this](const auto&...) { rebuild(); }));
    }
    const auto& detail = c.read(detailProvider(*key));
    if (const auto& value = detail.valueOrNull()) {
      in.detailTitle = detailTitleIn(*value, l10n.languageCode());
    }
  }
  // canDismiss() comes first because it guarantees that the TMDB id dereferenced below has a
  // value.
  in.dismissed =
      canDismiss(channel_) &&
      c.read(dismissedContentProvider).contains(DismissedContent{channel_.type, *channel_.tmdbId});
}

void ContentQuickActionsModel::readSeriesCells(state::ProviderContainer& c) {
  Inputs& in = *inputs_;
  // Dropped on each pass, so that a cell without a value reads as "not known" and not as the
  // episodes of an earlier pass.
  in.episodes.reset();
  in.seasonsLoading = false;
  if (channel_.xtreamId) {
    const auto& seasons = c.read(episodesProvider(channel_.id));
    in.seasonsLoading = seasons.isLoading() && !seasons.hasValue();
    if (const auto& value = seasons.valueOrNull()) {
      std::vector<MenuEpisode> list;
      for (const EpisodeSeason& s : *value) {
        for (const EpisodeDetail& e : s.episodes) {
          list.push_back({e.id, s.seasonNumber, e.episodeNumber});
        }
      }
      in.episodes = std::move(list);
    }
  } else if (!usesEpisodeKeys(channel_)) {
    const auto& detail = c.read(channelDetailProvider(channel_.id));
    in.seasonsLoading = detail.isLoading() && !detail.hasValue();
    if (const auto& value = detail.valueOrNull(); value && *value) {
      std::vector<MenuEpisode> list;
      if ((*value)->episodesBySeason) {
        for (const auto& [season, items] : *(*value)->episodesBySeason) {
          for (const Channel& e : items) {
            // An episode without its own numbers takes the season it is filed under and episode 1.
            // Filed under season 2 with neither number, it becomes season 2, episode 1.
            list.push_back({e.id, e.seasonNumber.value_or(season), e.episodeNumber.value_or(1)});
          }
        }
      }
      in.episodes = std::move(list);
    }
    in.batch.clear();
    // One request covers all episodes. An empty series asks for nothing, and its cleared batch
    // sends placeWatched() to the fallback.
    if (in.episodes && !in.episodes->empty()) {
      std::vector<std::string> ids;
      for (const MenuEpisode& e : *in.episodes) ids.push_back(e.id);
      const auto& batch = c.read(batchProgressProvider(batchProgressKey(ids)));
      if (const auto& value = batch.valueOrNull()) in.batch = *value;
    }
  }
  // Not an alternative to the branches above: a series with an xtreamId goes through the first one
  // and this one, because its watched state needs the episode list and the keys together.
  if (usesEpisodeKeys(channel_)) {
    const auto& keys = c.read(watchedEpisodesProvider(channel_.id));
    in.keysLoading = keys.isLoading() && !keys.hasValue();
    in.watchedKeys = keys.valueOrNull() ? std::optional(*keys.valueOrNull()) : std::nullopt;
  }
}

void ContentQuickActionsModel::readLiveCells(state::ProviderContainer& c) {
  Inputs& in = *inputs_;
  const auto& sources = c.read(sourcesProvider);
  in.sources.clear();
  if (const auto& list = sources.valueOrNull()) in.sources.assign(list->begin(), list->end());
  const auto& separate = c.read(separateLiveChannelsProvider);
  // Until the setting has loaded this is false, so channels are treated as grouped.
  in.separateLive = separate.valueOrNull() && *separate.valueOrNull();
  // Cleared even when channels are separate, so that copies gathered while they were grouped stop
  // counting at once.
  in.variantRefs.clear();
  if (!in.separateLive) {
    // The group's copies count only while channels are grouped; they
    // are read from the first time they do.
    const auto variants = liveGroupVariantRefsProvider(
        LiveGroupRefsKey{channel_.effectiveLiveGroupKey(), channel_.sourceId});
    // One flag is enough here, unlike for the detail titles, since the provider's key comes from
    // the channel alone.
    if (!variantRefsWatched_) {
      variantRefsWatched_ = true;
      subscriptions_.push_back(c.listen(variants, [this](const auto&...) { rebuild(); }));
    }
    const auto& refs = c.read(variants);
    if (const auto& value = refs.valueOrNull()) in.variantRefs = *value;
  }
}

// The live reference set and the favourite state.
void ContentQuickActionsModel::placeFavorite() {
  // Collects the (source, local reference) pairs that stand for this live channel, then looks for
  // favourites that hit one of them. With channels grouped, a favourite copy from the same group
  // marks this channel as a favourite too. Besides the flag, it keeps the exact matches, because
  // toggleFavorite() has to remove each of them.
  Inputs& in = *inputs_;
  std::set<LiveFavoriteRef> liveRefs;
  if (channel_.isLive()) {
    liveRefs.insert(in.variantRefs.begin(), in.variantRefs.end());
    if (const auto own = channelSourceLocalRef(channel_))
      liveRefs.insert({channel_.sourceId, *own});
    // With separate channels the group's copies are left out, and every reference this channel
    // itself may be known by is added instead.
    if (in.separateLive) {
      for (const std::string& ref : channelRefCandidates(channel_)) {
        liveRefs.insert({channel_.sourceId, ref});
      }
    }
  }
  in.matchingVirtualRefs.clear();
  in.favoriteLiveIds.clear();
  in.isFavorite = false;
  if (in.favoritesLoaded) {
    for (const VirtualFavorite& f : in.favorites.virtualFavorites) {
      // A virtual favourite lacking its source or its local reference cannot be compared and is
      // passed over.
      if (f.sourceId && f.sourceLocalRef && liveRefs.contains({*f.sourceId, *f.sourceLocalRef})) {
        in.matchingVirtualRefs.emplace_back(*f.sourceId, *f.sourceLocalRef);
      }
    }
    for (const Channel& f : in.favorites.channels) {
      if (channel_.isLive() && f.type == "live") {
        for (const std::string& ref : channelRefCandidates(f)) {
          if (liveRefs.contains({f.sourceId, ref})) {
            in.favoriteLiveIds.push_back(f.id);
            // One hit is enough. Without the break, a favourite that matches by two references
            // would be listed twice, and toggleFavorite() would toggle it twice.
            break;
          }
        }
      }
      // Catches the channel's own entry when none of its references matched. The search keeps an
      // id that was already found from being added again.
      if (channel_.isLive() && f.id == channel_.id &&
          std::find(in.favoriteLiveIds.begin(), in.favoriteLiveIds.end(), f.id) ==
              in.favoriteLiveIds.end()) {
        in.favoriteLiveIds.push_back(f.id);
      }
    }
    bool byTitle = false;
    // Films and series also match by TMDB id and type, so the same title saved from another source
    // counts as a favourite. Checking the type keeps a film and a series that share a number
    // apart.
    if (in.resolvedTmdbId && *in.resolvedTmdbId >= 1 && isTitleType(channel_.type)) {
      for (const VirtualFavorite& f : in.favorites.virtualFavorites) {
        byTitle = byTitle || (f.tmdbId == *in.resolvedTmdbId && f.type == channel_.type);
      }
      for (const Channel& f : in.favorites.channels) {
        byTitle = byTitle || (f.tmdbId == in.resolvedTmdbId && f.type == channel_.type);
      }
    }
    bool byId = false;
    for (const Channel& f : in.favorites.channels) byId = byId || f.id == channel_.id;
    // One kind of match is enough. A match by hasSourceRefFavorite() alone leaves both match lists
    // empty, a case toggleFavorite() handles separately.
    in.isFavorite = byTitle || byId ||
                    hasSourceRefFavorite(in.favorites.virtualFavorites, channel_) ||
                    !in.matchingVirtualRefs.empty() || !in.favoriteLiveIds.empty();
  }
}

// A series counts as watched only if every episode does. With three episodes of which two are
// completed, the result is false and the row offers to mark it as watched.
void ContentQuickActionsModel::placeWatched() {
  Inputs& in = *inputs_;
  in.watched = false;
  // NOLINTNEXTLINE(bugprone-branch-clone): a series without episode keys or batch falls back
  if (channel_.type != "series") {
    // Anything but a series is judged by its own progress alone; no progress means not watched.
    in.watched = in.progress && in.progress->isCompleted();
  } else if (usesEpisodeKeys(channel_) && in.episodes && !in.episodes->empty() && in.watchedKeys) {
    in.watched = std::all_of(in.episodes->begin(), in.episodes->end(), [&](const MenuEpisode& e) {
      return in.watchedKeys->contains(watchedEpisodeKey(e.season, e.episode));
    });
  } else if (in.episodes && !in.episodes->empty() && !in.batch.empty()) {
    in.watched = std::all_of(in.episodes->begin(), in.episodes->end(), [&](const MenuEpisode& e) {
      auto it = in.batch.find(e.id);
      // An episode missing from the batch counts as not watched.
      return it != in.batch.end() && it->second.isCompleted();
    });
  } else {
    // Used while the episode data is incomplete, and for a series whose episodes are not read at
    // all: the progress stored for the series itself decides.
    in.watched = in.progress && in.progress->isCompleted();
  }
  // Any one of the three keeps the watched row disabled, so the user cannot toggle a state that is
  // not yet known.
  in.watchedLoading = in.progressLoading || in.seasonsLoading || in.keysLoading;
}

// Rebuilds both groups from scratch out of the current inputs. The order of the appends is the
// order of the rows, and publishRows() has to come last on either way out.
void ContentQuickActionsModel::buildRows() {
  const Inputs& in = *inputs_;
  const AppLocalizations& l10n = quickActionsText();
  mainRows_.clear();
  secondRows_.clear();
  if (programme_) {
    // A programme's menu has this row or none: once the programme has ended, or if the channel
    // cannot be recorded, the list stays empty.
    if (services_.recording->canRecordChannel(channel_, in.sources) &&
        programme_->endTime > clock_.now()) {
      mainRows_ << actionRow("record", l10n.languageCode() == "fr" ? "Enregistrer" : "Record",
                             QString(), glyph(0xE345), true, busy("record"));
    }
    publishRows();
    return;
  }
  double fraction = 0;
  // Without a positive duration the fraction stays 0 and the row below is left out. With 1350 of
  // 5400 seconds seen it is 0.25, shown as 25 percent.
  if (in.progress && in.progress->durationSeconds > 0) {
    fraction = static_cast<double>(in.progress->progressSeconds) /
               static_cast<double>(in.progress->durationSeconds);
  }
  if (fraction > 0 && !in.watched) {
    mainRows_ << actionRow("continue", l10n.continueWatching(),
                           l10n.percentWatched(std::llround(fraction * 100)), glyph(lucide::play));
  }
  mainRows_ << actionRow("favorite",
                         in.isFavorite ? l10n.removeFromFavorites() : l10n.addToFavorites(),
                         QString(), glyph(in.isFavorite ? lucide::check : lucide::bookmark),
                         in.favoritesLoaded, busy("favorite"), in.isFavorite);
  if (const auto recording = currentRecordingProgram()) {
    mainRows_ << actionRow("record", l10n.languageCode() == "fr" ? "Enregistrer" : "Record",
                           QString::fromStdString(recording->title), glyph(0xE345),
                           !busy("record"));
  }
  if (channel_.isLive() && channel_.tvArchive) {
    mainRows_ << actionRow("replay", l10n.replay(), l10n.catchupDays(channel_.tvArchiveDuration),
                           glyph(0xE148));
  }
  // A choice needs at least two qualities, and the row would do nothing without a callback.
  if (channel_.qualityVariantCount >= 2 && onChangeQuality_) {
    mainRows_ << actionRow("quality", l10n.changeQuality(),
                           l10n.nQualities(channel_.qualityVariantCount), glyph(0xE529));
  }
  if (!channel_.isLive() && !channel_.isComingSoon()) {
    mainRows_ << actionRow("watched", in.watched ? l10n.markAsUnwatched() : l10n.markAsWatched(),
                           QString(), glyph(in.watched ? 0xE226 : 0xE076), !in.watchedLoading,
                           busy("watched"), in.watched);
  }
  mainRows_ << actionRow("lists", l10n.customLists(), QString(),
                         glyph(in.listIds.empty() ? 0xE23F : 0xE1D0), true, false,
                         !in.listIds.empty(), true);
  // For a film or series, any history is enough, even when it is far from finished. A series can
  // also be watched through its episodes while its own progress is empty, hence the second test.
  const bool canRemove =
      !channel_.isLive() && ((in.progress && in.progress->hasAnyHistory()) || in.watched);
  if (canRemove) {
    secondRows_ << actionRow("history", l10n.removeFromHistory(), QString(), glyph(0xE1F5), true,
                             busy("history"));
  }
  if (canDismiss(channel_)) {
    secondRows_ << actionRow(
        "recommendation", in.dismissed ? l10n.undoDismiss() : l10n.notInterested(), QString(),
        glyph(in.dismissed ? 0xE18A : 0xE189), true, busy("recommendation"), in.dismissed);
  }
  publishRows();
}

// Every rebuild emits changed(), but keysChanged() follows only when a row appears, disappears or
// moves. Setting a row busy alters its data and not its key, so a view can keep its row items and
// refetch them through rowData().
void ContentQuickActionsModel::publishRows() {
  const QStringList main = actionRowKeys(mainRows_);
  const QStringList second = actionRowKeys(secondRows_);
  emit changed();
  if (main != mainKeys_ || second != secondKeys_) {
    mainKeys_ = main;
    secondKeys_ = second;
    emit keysChanged();
  }
}

QVariantMap ContentQuickActionsModel::rowData(const QString& key) const {
  return actionRowByKey(key, {&mainRows_, &secondRows_});
}

std::optional<EpgProgram> ContentQuickActionsModel::currentRecordingProgram() const {
  if (!services_.recording->canRecordChannel(channel_, inputs_->sources) || !channel_.epg) {
    return std::nullopt;
  }
  const DateTime now = clock_.now();
  std::vector<EpgProgram> candidates;
  // The current programme goes first because the first match wins.
  if (channel_.epg->currentProgram) candidates.push_back(*channel_.epg->currentProgram);
  for (const EpgProgram& p : channel_.epg->futurePrograms) candidates.push_back(p);
  for (const EpgProgram& p : candidates) {
    // The start is included and the end is not: a programme from 20:00 to 21:00 matches at 20:00
    // but no longer at 21:00. The time is checked even for the programme marked as current, since
    // the guide data may have been loaded earlier.
    if (!(p.startTime > now) && p.endTime > now) return p;
  }
  return std::nullopt;
}

// A programme's title comes first, then the translated title from the detail record, then the
// channel's own title for the language.
QString ContentQuickActionsModel::title() const {
  if (programme_) return QString::fromStdString(programme_->title);
  if (inputs_->detailTitle) return *inputs_->detailTitle;
  return QString::fromStdString(channel_.localizedTitle(quickActionsText().languageCode()));
}

QString ContentQuickActionsModel::imageSource() const {
  const std::string language = quickActionsText().languageCode();
  // An icon address made only of spaces is treated as missing, and the channel's pictures below
  // take over.
  if (programme_ && programme_->iconUrl) {
    QString icon = QString::fromStdString(*programme_->iconUrl).trimmed();
    if (!icon.isEmpty()) return icon;
  }
  if (channel_.isLive() || programme_) {
    // The first picture that is not empty wins, with the logo ahead of the cover and the poster.
    for (const auto& candidate :
         {channel_.logoUrl, channel_.coverUrl, channel_.tmdbPosterUrl.base}) {
      if (candidate && !candidate->empty()) return QString::fromStdString(*candidate);
    }
    return {};
  }
  return QString::fromStdString(channel_.localizedPosterImage(language).value_or(""));
}

bool ContentQuickActionsModel::wideImage() const { return channel_.isLive() || programme_; }

QString ContentQuickActionsModel::metaLine() const {
  const AppLocalizations& l10n = quickActionsText();
  // The programme's name is already the title, so this line says which channel it is on.
  if (programme_) return QString::fromStdString(channel_.localizedTitle(l10n.languageCode()));
  QStringList parts;
  if (channel_.tmdbYear) parts << QString::number(*channel_.tmdbYear);
  parts << (channel_.isLive()           ? l10n.live()
            : channel_.type == "series" ? l10n.series()
                                        : l10n.movies());
  return parts.join(QStringLiteral(" · "));
}

QStringList ContentQuickActionsModel::extraLines() const {
  if (!programme_) return {};
  // Uses the application's locale and not the system's, so that the times match the language of
  // the other texts.
  const QLocale locale(quickActionsText().localeName());
  const QDateTime start =
      QDateTime::fromMSecsSinceEpoch(programme_->startTime.millisecondsSinceEpoch()).toLocalTime();
  const QDateTime end =
      QDateTime::fromMSecsSinceEpoch(programme_->endTime.millisecondsSinceEpoch()).toLocalTime();
  QStringList lines;
  lines << formatDateSkeleton(quickActionsText().catalogue(), programme_->startTime.toLocal(),
                              "yMMMd") +
               QStringLiteral(" · ") + locale.toString(start.time(), QLocale::ShortFormat) +
               QStringLiteral(" – ") + locale.toString(end.time(), QLocale::ShortFormat);
  const QString category = QString::fromStdString(programme_->category.value_or("")).trimmed();
  if (!category.isEmpty()) lines << category;
  return lines;
}

qreal ContentQuickActionsModel::rating() const {
  return programme_ ? 0 : channel_.tmdbRating.value_or(0);
}

QString ContentQuickActionsModel::programmeDescription() const {
  if (!programme_) return {};
  return QString::fromStdString(programme_->description.value_or("")).trimmed();
}

// Returns the new offset for a key, or an invalid value when the key does not scroll or there is
// nowhere left to go. With viewport 500, content 1200 and offset 100, a step down gives 100 + 400
// = 500. The next would give 900 and is held at 700, and after that the result is empty.
QVariant ContentQuickActionsModel::programmeScrollStep(int key, bool tv, qreal offset,
                                                       qreal viewport, qreal contentHeight) {
  int direction = 0;
  if (key == Qt::Key_PageUp || (tv && key == Qt::Key_Up)) direction = -1;
  if (key == Qt::Key_PageDown || (tv && key == Qt::Key_Down)) direction = 1;
  if (direction == 0) return {};
  // Content shorter than the viewport would give a negative limit, and std::clamp needs an upper
  // bound that is not below the lower one.
  const qreal maxOffset = std::max<qreal>(0, contentHeight - viewport);
  const qreal next = std::clamp(offset + direction * 0.8 * viewport, 0.0, maxOffset);
  if (std::abs(next - offset) < 0.5) return {};
  return next;
}

void ContentQuickActionsModel::setBusy(const std::string& key, bool on) {
  if (on) {
    busy_.insert(key);
  } else {
    busy_.erase(key);
  }
  // Callers rely on this rebuild: it puts the busy state into the rows and also refreshes the
  // inputs.
  rebuild();
}

void ContentQuickActionsModel::activate(const QString& key) {
  if (closed_) return;
  const std::string k = key.toStdString();
  // Checks the row as it was last built, so a tap that arrives after the row became disabled or
  // busy is dropped.
  for (const QVariantList* rows : {&mainRows_, &secondRows_}) {
    for (const QVariant& row : *rows) {
      const QVariantMap map = row.toMap();
      if (map.value("key").toString() != key) continue;
      if (!map.value("enabled").toBool() || map.value("busy").toBool()) return;
    }
  }
  if (k == "continue") {
    // The route and the callback are copied out before finish(), which tells others that the menu
    // is closed; what follows then needs nothing from the model. The "quality" branch does the
    // same.
    const std::string route = channel_.detailRoute();
    auto navigate = services_.navigate;
    finish(std::nullopt);
    if (navigate) navigate(route);
  } else if (k == "favorite") {
    detach(toggleFavorite(), "quick-actions favourite");
  } else if (k == "record") {
    if (programme_) {
      detach(recordProgram(*programme_), "quick-actions record");
    } else if (const auto p = currentRecordingProgram()) {
      detach(recordProgram(*p), "quick-actions record");
    }
  } else if (k == "replay") {
    // The only action that closes the menu with a channel as its result; the caller takes that as
    // the request to show the replay.
    finish(channel_);
  } else if (k == "quality") {
    auto callback = onChangeQuality_;
    finish(std::nullopt);
    if (callback) callback();
  } else if (k == "watched") {
    detach(toggleWatched(), "quick-actions watched");
  } else if (k == "lists") {
    setListsOpen(true);
  } else if (k == "history") {
    detach(removeFromHistory(), "quick-actions history");
  } else if (k == "recommendation") {
    detach(toggleDismiss(), "quick-actions dismissal");
  }
}

void ContentQuickActionsModel::setListsOpen(bool open) {
  // Does nothing if the page is already in the wanted state or the menu is closed, so a repeated
  // request neither makes a second page nor releases a missing one.
  if (open == listsOpen() || closed_) return;
  if (open) {
    listsPage_ = std::make_unique<ContentListsPageModel>(services_.container, channel_, clock_);
    connect(listsPage_.get(), &ContentListsPageModel::backRequested, this,
            [this] { setListsOpen(false); });
    connect(listsPage_.get(), &ContentListsPageModel::closeRequested, this, [this] { dismiss(); });
  } else {
    // It may be the page's own signal that closes it.
    listsPage_.release()->deleteLater();
  }
  emit listsOpenChanged();
}

void ContentQuickActionsModel::dismiss() { finish(std::nullopt); }

void ContentQuickActionsModel::finish(std::optional<Channel> result) {
  // The first call decides the result; later ones, such as a dismiss after an action has closed
  // the menu, change nothing.
  if (closed_) return;
  closed_ = true;
  result_ = std::move(result);
  // The callback runs before the signal because open() wakes on the signal and then expects the
  // result to be there. Moving it out of the member means it is not kept after its single use.
  if (auto callback = std::move(onFinished_)) callback(result_);
  emit closeRequested();
}

// Progress is kept in two cells, the one this menu shows and the one for the channel's id, and
// both are stale after a change in the history.
void ContentQuickActionsModel::invalidateProgress() {
  if (!services_.container) return;
  services_.container->invalidate(contentProgressStateProvider(progressKeyOf(channel_)));
  services_.container->invalidate(channelProgressProvider(channel_.id));
}

QCoro::Task<void> ContentQuickActionsModel::toggleFavorite() {
  if (busy("favorite") || !services_.container || !inputs_->favoritesLoaded) co_return;
  const std::shared_ptr<bool> alive = alive_;
  state::ProviderContainer& container = *services_.container;
  // Remembered so that the toast can be left out if another profile is selected while the change
  // is being sent.
  const int64_t epoch = container.read(profileSelectionEpochProvider);
  setBusy("favorite", true);
  // Copied after setBusy(), whose rebuild has just refreshed the inputs. The copy is needed
  // because rebuilds during the waits below would alter the very lists being walked.
  const Inputs in = *inputs_;
  const Channel item = channel_;
  std::shared_ptr<FavoriteIdsNotifier> notifier = favoriteIdsNotifier(container);
  bool state = false;
  bool failed = false;
  try {
    std::optional<int64_t> tmdbId = item.tmdbId;
    // A title that has only an IMDb id is resolved first, so that it is stored under its TMDB id.
    // A result of another type, such as a series found for a film, counts as a failure.
    if (isTitleType(item.type) && !tmdbId) {
      if (const auto imdb = extractStremioImdbId(item.id)) {
        auto looking = container.read(tmdbFromImdbProvider(*imdb).future());
        const TmdbFromImdbResult found = co_await std::move(looking);
        if (found.tmdbId <= 0 || found.type != item.type) {
          throw std::runtime_error("Could not resolve extension content to TMDB");
        }
        tmdbId = found.tmdbId;
      }
    }
    if (isTitleType(item.type) && tmdbId && *tmdbId >= 1) {
      auto toggling = notifier->toggleTmdb(*tmdbId, item.type);
      // Removing a live favourite has to undo each match, not just one: any that remained would
      // still mark the channel as a favourite at the next rebuild.
      state = co_await std::move(toggling);
    } else if (item.isLive() && in.isFavorite) {
      bool ran = false;
      if (!in.matchingVirtualRefs.empty()) {
        auto removing = notifier->removeLiveFavoriteRefs(item.id, in.matchingVirtualRefs);
        co_await std::move(removing);
        ran = true;
      }
      for (const std::string& id : in.favoriteLiveIds) {
        auto toggling = notifier->toggle(id);
        // The await stands first on purpose. With `state` on the left, a true value would skip the
        // await, and the toggle with it.
        state = (co_await std::move(toggling)) || state;
        ran = true;
      }
      // The channel is a favourite but neither match list had an entry, as when only its source
      // reference matched, so the channel itself is toggled.
      if (!ran) {
        auto toggling = notifier->toggleChannel(item);
        state = co_await std::move(toggling);
      }
    } else {
      auto toggling = notifier->toggleChannel(item);
      state = co_await std::move(toggling);
    }
  } catch (const std::exception& e) {
    AppLogger::instance().debug(
        "FAVORITE", "quick-actions toggle failed for " + item.id +
                        " (tmdb=" + (item.tmdbId ? std::to_string(*item.tmdbId) : "null") +
                        ", type=" + item.type + "): " + e.what());
    failed = true;
  }
  // The flag must be tested before closed_, which is a member and gone if the model is. A closed
  // menu gets no toast.
  if (!*alive || closed_) co_return;
  const AppLocalizations& l10n = quickActionsText();
  if (failed) {
    feedback_.show(l10n.failedToLoadContent(), ContentActionFeedback::kShortDuration, true);
  } else if (container.read(profileSelectionEpochProvider) == epoch) {
    feedback_.show(state ? l10n.addedToFavorites() : l10n.removedFromFavorites(),
                   ContentActionFeedback::kShortDuration);
  }
  setBusy("favorite", false);
}

QCoro::Task<void> ContentQuickActionsModel::toggleWatched() {
  if (busy("watched") || !services_.container) co_return;
  const std::shared_ptr<bool> alive = alive_;
  state::ProviderContainer& container = *services_.container;
  setBusy("watched", true);
  // Taken after the rebuild in setBusy() and kept for the whole run. in.watched fixes the
  // direction, so episodes that change along the way cannot reverse it halfway.
  const Inputs in = *inputs_;
  const Channel item = channel_;
  std::shared_ptr<WatchHistoryService> history = container.read(watchHistoryServiceProvider);
  bool failed = false;
  try {
    if (item.type == "series" && usesEpisodeKeys(item)) {
      // Unmarking such a series deletes its history as a whole, so the episode list is not needed
      // for it.
      if (in.watched) {
        auto deleting = history->deleteHistory(item.id, item.type);
        co_await std::move(deleting);
      } else {
        if (!in.episodes || !in.watchedKeys) throw std::runtime_error("Episodes are still loading");
        // A series without episodes has nothing to mark: a failure, as for M3U series.
        if (in.episodes->empty()) throw std::runtime_error("Episodes are still loading");
        std::vector<nlohmann::json> entries;
        for (const MenuEpisode& e : *in.episodes) {
          // Episodes already watched are not sent again. If that leaves nothing to send, the
          // request is skipped and the outcome still counts as a success.
          if (in.watchedKeys->contains(watchedEpisodeKey(e.season, e.episode))) continue;
          entries.push_back(
              {{"episode_id", e.id}, {"season", e.season}, {"episode_num", e.episode}});
        }
        if (!entries.empty()) {
          auto sending = container.read(watchedEpisodesProvider(item.id).notifier())
                             .markBatch(std::move(entries));
          co_await std::move(sending);
        }
      }
    } else if (item.type == "series") {
      if (!in.episodes || in.episodes->empty())
        throw std::runtime_error("Episodes are still loading");
      for (const MenuEpisode& e : *in.episodes) {
        auto reading = container.read(channelProgressProvider(e.id).future());
        const ChannelProgress progress = co_await std::move(reading);
        // Only episodes still in the old state are toggled. When marking three episodes of which
        // the first is completed, in.watched is false, so the first is skipped and the other two
        // are toggled. The progress is read anew for each one, since a toggle on an outdated state
        // would turn it the wrong way.
        if (progress.isCompleted() == in.watched) {
          auto toggling = history->toggleMarkAsWatched(e.id);
          co_await std::move(toggling);
        }
      }
    } else if (in.watched) {
      // Unmarking deletes the entry and does not toggle it, so the position goes with it.
      auto deleting = history->deleteHistory(item.id, item.type);
      co_await std::move(deleting);
    } else {
      auto toggling = history->toggleMarkAsWatched(item.id, item.type);
      co_await std::move(toggling);
    }
  } catch (...) {
    failed = true;
  }
  if (!*alive || closed_) co_return;
  showWatchedOutcome(feedback_, in.watched, failed);
  // Runs after a failure too, because the loop over the episodes may have changed some of them
  // before it threw. It comes before setBusy(), whose rebuild then reads the progress again.
  invalidateProgress();
  setBusy("watched", false);
}

QCoro::Task<void> ContentQuickActionsModel::removeFromHistory() {
  if (busy("history") || !services_.container) co_return;
  const std::shared_ptr<bool> alive = alive_;
  setBusy("history", true);
  std::shared_ptr<WatchHistoryService> history =
      services_.container->read(watchHistoryServiceProvider);
  bool failed = false;
  try {
    auto deleting = history->deleteHistory(channel_.id, channel_.type);
    co_await std::move(deleting);
  } catch (...) {
    failed = true;
  }
  if (!*alive || closed_) co_return;
  const AppLocalizations& l10n = quickActionsText();
  if (failed) {
    feedback_.show(l10n.failedToRemoveFromHistory(), ContentActionFeedback::kDefaultDuration, true);
  } else {
    feedback_.show(l10n.removedFromHistory(), ContentActionFeedback::kShortDuration);
  }
  // Invalidated before the rebuild in setBusy(), so that the history row is judged by fresh
  // progress.
  invalidateProgress();
  setBusy("history", false);
}

QCoro::Task<void> ContentQuickActionsModel::toggleDismiss() {
  if (busy("recommendation") || !services_.container || !canDismiss(channel_)) co_return;
  const std::shared_ptr<bool> alive = alive_;
  // Read before setBusy(), whose rebuild may replace the inputs; the request and the toast must
  // agree on the direction the user saw.
  const bool undoing = inputs_->dismissed;
  const int64_t tmdbId = *channel_.tmdbId;
  const std::string type = channel_.type;
  setBusy("recommendation", true);
  auto changing = changeDismissal(*services_.container, tmdbId, type, undoing);
  // A failure is reported here as a false result, so it is turned round for the toast.
  const bool failed = !co_await std::move(changing);
  if (!*alive || closed_) co_return;
  showDismissalOutcome(feedback_, undoing, failed);
  setBusy("recommendation", false);
}

QCoro::Task<void> ContentQuickActionsModel::recordProgram(EpgProgram programme) {
  if (busy("record")) co_return;
  // The menu may have been open past the end of the programme. Rebuilding then removes the
  // outdated row, and nothing is scheduled.
  if (!(programme.endTime > clock_.now())) {
    rebuild();
    co_return;
  }
  if (!services_.scheduleRecording) co_return;
  const std::shared_ptr<bool> alive = alive_;
  setBusy("record", true);
  // No value means that no answer was given and the menu stays open. Either answer, true or false,
  // closes it below.
  std::optional<bool> answer;
  std::exception_ptr failure;
  try {
    auto asking = services_.scheduleRecording(channel_, programme);
    answer = co_await std::move(asking);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!*alive) co_return;
  // The busy mark is cleared before the failure is thrown on, or the row would stay blocked for as
  // long as the menu is open. This action shows no toast of its own.
  if (!closed_) setBusy("record", false);
  if (failure) std::rethrow_exception(failure);
  if (answer && !closed_) finish(std::nullopt);
}

ContentQuickActionsHost::ContentQuickActionsHost(QuickActionsServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  // The host made last is the one in use.
  installedHost() = this;
}

ContentQuickActionsHost::~ContentQuickActionsHost() {
  // A newer host may have taken the slot, and it must not be cleared by the end of an older one.
  if (installedHost() == this) installedHost() = nullptr;
}

ContentQuickActionsHost* ContentQuickActionsHost::installed() { return installedHost(); }

// Makes a model for one showing of the menu, asks the view to present it and waits until it
// closes. The model is a child of the host, so it is deleted with the host at the latest.
QCoro::Task<std::optional<Channel>> ContentQuickActionsHost::open(
    Channel channel, std::optional<EpgProgram> programme, std::function<void()> onChangeQuality) {
  auto* model = new ContentQuickActionsModel(services_, std::move(channel), std::move(programme),
                                             std::move(onChangeQuality), this);
  // Two levels tell three cases apart: the outer one empty means still open, the inner one empty
  // means closed without a result, and otherwise a channel was handed back.
  auto done = std::make_shared<std::optional<std::optional<Channel>>>();
  // Set before the sheet is requested, because a view could close the menu while that signal is
  // still being handled.
  model->onFinished([done](std::optional<Channel> result) { *done = std::move(result); });
  emit sheetRequested(model);
  // Until the menu closes; a view that shows nothing leaves it open. The
  // wake-up on the close signal is queued on the model: the model goes only
  // once it came, or a deletion posted before it would swallow it.
  QPointer<ContentQuickActionsModel> watched(model);
  // Testing first covers a menu that closed before the wait began; its signal has already passed
  // and would not come again. The guarded pointer ends the loop if the model was destroyed.
  while (!*done && watched) {
    co_await qCoro(model, &ContentQuickActionsModel::closeRequested);
  }
  if (watched) watched->deleteLater();
  // The model went away without finishing, which counts as closed without a result.
  if (!*done) co_return std::nullopt;
  co_return **done;
}

QCoro::Task<std::optional<Channel>> showContentQuickActionsSheet(
    Channel channel, std::function<void()> onChangeQuality) {
  ContentQuickActionsHost* host = ContentQuickActionsHost::installed();
  // With no host installed there is nothing to show the menu, and the caller gets the same answer
  // as for a menu closed without a result.
  if (!host) co_return std::nullopt;
  auto opening = host->open(std::move(channel), std::nullopt, std::move(onChangeQuality));
  co_return co_await std::move(opening);
}

QCoro::Task<void> showUpcomingProgrammeActions(Channel channel, EpgProgram programme) {
  ContentQuickActionsHost* host = ContentQuickActionsHost::installed();
  if (!host) co_return;
  // A programme's menu has no quality row, so it is given no callback, and its result is not used.
  auto opening = host->open(std::move(channel), std::move(programme), {});
  co_await std::move(opening);
}

}  // namespace ombrix
