/*
 * Turns the profile's statistics, read from provider cells, into the lists, texts and numbers that
 * QML binds to. listenStats() subscribes to the cell of the current range and language; its
 * callback ends in setKind() or showStats(), which store the state, let listenSections() open or
 * close the heatmap and achievement subscriptions, and then emit changed(). The getters cache
 * nothing: they build their result from stats_, heatmap_ or achievements_ at each read, so those
 * fields must be written before the signal goes out. Until start() runs with a container set, the
 * model stays in the loading state and the getters return empty values.
 */
#include "app/stats/stats_screen_model.h"

#include <algorithm>
#include <numeric>

#include <QColor>
#include <QPointer>

#include "app/kit/app_context.h"
#include "app/kit/responsive.h"
#include "base/async/clock.h"
#include "core/stats/achievement_badges.h"
#include "core/stats/stats_views.h"
#include "providers/stats_cells.h"
#include "runtime/focus/tv_row_focus_memory.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/router/router_model.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

// Degrees left open between two donut slices.
constexpr double kDonutGap = 2.0;

QString text(const std::string& s) { return QString::fromStdString(s); }

QVariantMap pill(char32_t glyph, const QString& label) {
  return {{QStringLiteral("glyph"), lucide::glyph(glyph)}, {QStringLiteral("label"), label}};
}

}  // namespace

// The container is overwritten in any case, while `open` and `leave` are filled in only when the
// caller left them unset. Both lambdas hold the router through a QPointer, so a call made after
// the router is gone does nothing.
void completeStatsScreenServices(StatsScreenServices& services, AppContext& content) {
  services.container = &content.container();
  QPointer<RouterModel> router = content.router();
  if (!services.open) {
    services.open = [router](const std::string& route) {
      if (router) router->push(QString::fromStdString(route));
    };
  }
  if (!services.leave) {
    services.leave = [router] {
      if (!router) return;
      if (!router->pop()) router->go(QStringLiteral("/home"));
    };
  }
}

StatsScreenModel::StatsScreenModel(QObject* parent) : ContentModel(parent) {}

StatsScreenModel::StatsScreenModel(StatsScreenServices services, QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {}

StatsScreenModel::~StatsScreenModel() = default;

// The services must be completed first, because start() returns at once when there is no
// container. Without a content context, the services given to the constructor are used as they
// are.
void StatsScreenModel::componentComplete() {
  if (content()) completeStatsScreenServices(services_, *content());
  start();
}

void StatsScreenModel::start() {
  if (!services_.container) return;
  listenStats();
}

// Evaluated each time key() builds a request key, not stored at the start.
std::string StatsScreenModel::language() const {
  if (!services_.language.empty()) return services_.language;
  return AppLocalizations::instance().languageCode();
}

StatsKey StatsScreenModel::key() const { return StatsKey{language(), statsRangeWireName(range_)}; }

// One member holds the subscription, so the new range's subscription takes the place of the former
// range's. key() reads range_, which therefore has to be set before this call.
void StatsScreenModel::listenStats() {
  statsSubscription_ = services_.container->listen(
      profileStatsProvider(key()),
      [this](const state::AsyncValue<ProfileStats>& value) {
        // Loading is tested first: a value that is loading while it still carries an older result
        // or error counts as loading, so the error view gives way during a retry.
        if (value.isLoading()) {
          setKind(Kind::loading);
        } else if (value.hasError()) {
          setKind(Kind::failed);
        } else if (value.hasValue()) {
          showStats(*value.valueOrNull());
        }
      },
      true);
}

// Leaving the content state drops stats_, so the getters fall back to empty texts, zeros and empty
// lists. kind_ has to be written before listenSections(), which decides by it.
void StatsScreenModel::setKind(Kind kind) {
  if (kind != Kind::content) stats_.reset();
  kind_ = kind;
  listenSections();
  emit changed();
}

// Both fields are set before listenSections(), since that reads kind_ directly and stats_ through
// activity(). It also runs when content replaces content, because the new statistics may switch
// between day bars and heatmap.
void StatsScreenModel::showStats(const ProfileStats& stats) {
  stats_ = stats;
  kind_ = Kind::content;
  listenSections();
  emit changed();
}

// The heatmap and the achievements load by themselves while the content
// shows; the achievements go with the content (their cell is dropped while
// a range loads), the heatmap's cell stays.
void StatsScreenModel::listenSections() {
  const bool shown = kind_ == Kind::content && services_.container;
  if (!shown) {
    // Closing ends the updates but leaves heatmap_ and achievements_ as they were; the next
    // content state subscribes again.
    achievementsSubscription_.close();
    heatmapSubscription_.close();
    return;
  }
  if (activity() == Activity::heatmap) {
    // This runs at every change of state, so an active subscription is kept instead of being
    // opened a second time.
    if (!heatmapSubscription_.isActive()) {
      heatmapSubscription_ = services_.container->listen(
          statsHeatmapProvider(kHeatmapWeeks),
          [this](const state::AsyncValue<HeatmapData>& value) {
            if (value.isLoading()) {
              // The earlier heatmap_ stays while a new one loads, so heatmapCells() still returns
              // the old cells; a failure clears it.
              heatmapKind_ = Kind::loading;
            } else if (value.hasError()) {
              heatmapKind_ = Kind::failed;
              heatmap_.reset();
            } else if (value.hasValue()) {
              heatmapKind_ = Kind::content;
              heatmap_ = *value.valueOrNull();
            }
            emit heatmapChanged();
          },
          true);
    }
  } else {
    // The range brings its own days, so the bars are shown and heatmap updates are not needed.
    heatmapSubscription_.close();
  }
  if (!achievementsSubscription_.isActive()) {
    achievementsSubscription_ = services_.container->listen(
        statsAchievementsProvider,
        [this](const state::AsyncValue<AchievementStatus>& value) {
          if (value.isLoading()) {
            achievementsKind_ = Kind::loading;
          } else if (value.hasError()) {
            achievementsKind_ = Kind::failed;
            achievements_.reset();
          } else if (value.hasValue()) {
            achievementsKind_ = Kind::content;
            achievements_ = *value.valueOrNull();
          }
          emit achievementsChanged();
        },
        true);
  }
}

// The order must match kStatsRanges, because a label's index comes back through selectRange(), and
// also the values of StatsRange, because rangeIndex() is a plain cast.
QStringList StatsScreenModel::rangeLabels() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return {l10n.range7d(), l10n.range30d(), l10n.range90d(), l10n.rangeAll()};
}

// An index outside kStatsRanges or the range already chosen changes nothing and emits nothing.
// range_ is stored before listenStats(), which builds its key from it. Without a container the
// selection still moves, but nothing loads.
void StatsScreenModel::selectRange(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kStatsRanges))) return;
  const StatsRange range = kStatsRanges[index];
  if (range == range_) return;
  range_ = range;
  emit rangeChanged();
  if (services_.container) listenStats();
}

// Invalidates the cell of the current range and language alone. The subscription made in
// listenStats() stays in place, and the new states arrive through its callback.
void StatsScreenModel::retry() {
  if (!services_.container) return;
  services_.container->invalidate(profileStatsProvider(key()));
}

void StatsScreenModel::openRecap() {
  if (services_.open) services_.open("/stats/recap");
}

// The index comes from the view and is checked against the current list, which is gone while
// another range loads.
void StatsScreenModel::openMostWatched(int index) {
  if (!stats_ || index < 0 || index >= static_cast<int>(stats_->mostWatchedChannels.size())) return;
  if (services_.open) services_.open(watchedTitleRoute(stats_->mostWatchedChannels[index]));
}

// A negative index, such as -1 for no card, is ignored and keeps the remembered one.
// mostWatchedFocusIndex() reads the value back under the same row name.
void StatsScreenModel::rememberMostWatched(int index) {
  if (index >= 0) TvRowFocusMemory::remember(kMostWatchedRow, index);
}

int StatsScreenModel::achievementColumns(qreal width) {
  return Responsive::gridCrossAxisCount(width, 1, 8);
}

void StatsScreenModel::leave() {
  if (services_.leave) services_.leave();
}

QString StatsScreenModel::watchTime() const {
  return stats_ ? text(stats_->formattedWatchTime()) : QString();
}

// The pill with the number of items is there even at 0, while episodes and the two streaks appear
// only above 0. With 12 items, 0 episodes, a current streak of 0 and a longest of 4, the result is
// two pills.
QVariantList StatsScreenModel::pills() const {
  QVariantList out;
  if (!stats_) return out;
  const AppLocalizations& l10n = AppLocalizations::instance();
  out << pill(lucide::eye, l10n.itemsWatched(static_cast<int>(stats_->totalItemsWatched)));
  if (stats_->episodesWatched > 0) {
    out << pill(lucide::tvMinimal, l10n.episodesWatched(static_cast<int>(stats_->episodesWatched)));
  }
  if (stats_->currentStreak > 0) {
    out << pill(lucide::flame, l10n.currentStreak(static_cast<int>(stats_->currentStreak)));
  }
  if (stats_->maxStreak > 0) {
    out << pill(lucide::trophy, l10n.maxStreak(static_cast<int>(stats_->maxStreak)));
  }
  return out;
}

int StatsScreenModel::moviesWatched() const {
  return stats_ ? static_cast<int>(stats_->moviesWatched) : 0;
}

int StatsScreenModel::seriesWatched() const {
  return stats_ ? static_cast<int>(stats_->seriesWatched) : 0;
}

// Watch time takes precedence over counts. The choice looks at whether the lists have entries, not
// at their values, so a list of genres with 0 seconds still gives the donut, for which
// donutSlices() then returns nothing.
StatsScreenModel::Genres StatsScreenModel::genres() const {
  if (!stats_) return Genres::none;
  if (!stats_->topGenresByTime.empty()) return Genres::donut;
  if (!stats_->favoriteGenres.empty()) return Genres::bars;
  return Genres::none;
}

// Angles are shares of the genres shown, not of the whole list, so the ring closes at 360 degrees.
// With two genres of 10800 and 3600 seconds the angles are 270 and 90; half the gap is added to
// each start and the whole gap taken from each sweep, giving start -89 with sweep 268, then start
// 181 with sweep 88.
QVariantList StatsScreenModel::donutSlices() const {
  QVariantList out;
  if (genres() != Genres::donut) return out;
  const std::vector<GenreWatchTime>& list = stats_->topGenresByTime;
  const size_t shown = std::min<size_t>(list.size(), kShownGenres);
  int64_t shownTotal = 0;
  for (size_t i = 0; i < shown; ++i) shownTotal += std::max<int64_t>(0, list[i].seconds);
  // Also keeps the division below from having a zero divisor.
  if (shownTotal <= 0) return out;
  // A single genre fills the whole ring, with no opening.
  const double gap = shown > 1 ? kDonutGap : 0;
  double start = -90;
  for (size_t i = 0; i < shown; ++i) {
    const double angle = 360.0 * static_cast<double>(std::max<int64_t>(0, list[i].seconds)) /
                         static_cast<double>(shownTotal);
    out << QVariantMap{{QStringLiteral("name"), text(list[i].name)},
                       {QStringLiteral("time"), text(list[i].formattedTime())},
                       {QStringLiteral("color"), QString::fromLatin1(kStatsSeriesColors[i % 8])},
                       {QStringLiteral("start"), start + gap / 2},
                       {QStringLiteral("sweep"), std::max(0.0, angle - gap)}};
    // Advances by the full angle, not by the shortened sweep; otherwise the gaps would add up and
    // the ring would not close. A slice narrower than the gap has a sweep of 0 but still takes up
    // its angle.
    start += angle;
  }
  return out;
}

// Sums the whole list, including genres beyond the kShownGenres that donutSlices() draws.
QString StatsScreenModel::donutTotal() const {
  if (!stats_) return {};
  GenreWatchTime total;
  for (const GenreWatchTime& g : stats_->topGenresByTime) total.seconds += g.seconds;
  return text(total.formattedTime());
}

// Bars are relative to the largest count in the whole list: counts of 8, 4 and 2 give fractions
// 1.0, 0.5 and 0.25. When no count reaches 1 the fractions are 0, which avoids dividing by zero,
// and a negative count is clamped to 0.
QVariantList StatsScreenModel::genreBars() const {
  QVariantList out;
  if (genres() != Genres::bars) return out;
  const std::vector<GenreCount>& list = stats_->favoriteGenres;
  int64_t max = 0;
  for (const GenreCount& g : list) max = std::max(max, g.count);
  const size_t shown = std::min<size_t>(list.size(), kShownGenres);
  for (size_t i = 0; i < shown; ++i) {
    const double fraction =
        max < 1
            ? 0.0
            : std::clamp(static_cast<double>(list[i].count) / static_cast<double>(max), 0.0, 1.0);
    out << QVariantMap{{QStringLiteral("name"), text(list[i].name)},
                       {QStringLiteral("count"), static_cast<qlonglong>(list[i].count)},
                       {QStringLiteral("fraction"), fraction},
                       {QStringLiteral("color"), QString::fromLatin1(kStatsSeriesColors[i % 8])}};
  }
  return out;
}

// Keeps the order of mostWatchedChannels, since openMostWatched() uses a card's index to look up
// the same vector. A title without a poster gets an empty posterUrl.
QVariantList StatsScreenModel::mostWatched() const {
  QVariantList out;
  if (!stats_) return out;
  for (const WatchedChannel& item : stats_->mostWatchedChannels) {
    out << QVariantMap{{QStringLiteral("name"), text(item.name)},
                       {QStringLiteral("time"), text(mostWatchedTime(item.totalTimeSeconds))},
                       {QStringLiteral("posterUrl"), text(item.posterUrl.value_or(""))}};
  }
  return out;
}

int StatsScreenModel::mostWatchedFocusIndex() const {
  const int count = stats_ ? static_cast<int>(stats_->mostWatchedChannels.size()) : 0;
  // Returning here also keeps std::clamp valid, as its upper bound would be -1, below the lower
  // bound of 0.
  if (count == 0) return -1;
  // The remembered index may come from a longer list: index 7 with 3 cards left becomes 2. With
  // nothing remembered, the first card is taken.
  return std::clamp(TvRowFocusMemory::indexOf(kMostWatchedRow).value_or(0), 0, count - 1);
}

// Depends on whether the range has day entries, not on their seconds: days that are all 0 still
// give dayBars, and activityEmpty() is then true. Without statistics the answer is heatmap.
StatsScreenModel::Activity StatsScreenModel::activity() const {
  return stats_ && !stats_->watchTimeByDay.empty() ? Activity::dayBars : Activity::heatmap;
}

bool StatsScreenModel::activityEmpty() const {
  if (!stats_) return true;
  return std::none_of(stats_->watchTimeByDay.begin(), stats_->watchTimeByDay.end(),
                      [](const DayWatchTime& d) { return d.seconds > 0; });
}

QVariantList StatsScreenModel::activityBars() const {
  QVariantList out;
  // activityEmpty() being false means at least one day has more than 0 seconds, so the axis below
  // cannot be 0.
  if (!stats_ || activityEmpty()) return out;
  const std::vector<DayWatchTime>& days = stats_->watchTimeByDay;
  int64_t max = 0;
  for (const DayWatchTime& d : days) max = std::max(max, d.seconds);
  // Leaves headroom above the tallest bar. With a maximum of 3600 seconds the axis is 3960, so
  // that day gets a fraction of about 0.91 and a day of 1800 seconds about 0.45.
  const double axis = static_cast<double>(max) * 1.1;
  Clock& clock = services_.clock ? *services_.clock : Clock::system();
  const auto today = calendarDayOf(clock.now());
  const AppLocalizations& l10n = AppLocalizations::instance();
  for (int i = 0; i < static_cast<int>(days.size()); ++i) {
    const int64_t seconds = std::max<int64_t>(0, days[static_cast<size_t>(i)].seconds);
    out << QVariantMap{{QStringLiteral("fraction"), static_cast<double>(seconds) / axis},
                       {QStringLiteral("label"), activityBarLabel(days, i, range_, today, l10n)},
                       {QStringLiteral("date"), activityFullDate(days, i, l10n)},
                       {QStringLiteral("time"), text(activityTime(seconds))}};
  }
  return out;
}

// The layout is computed anew from the same days and clock that heatmapCells() uses, so that the
// column count fits the cells.
int StatsScreenModel::heatmapColumns() const {
  if (!heatmap_) return 0;
  Clock& clock = services_.clock ? *services_.clock : Clock::system();
  return heatmapLayout(heatmap_->days, calendarDayOf(clock.now())).columns;
}

QVariantList StatsScreenModel::heatmapCells() const {
  QVariantList out;
  if (!heatmap_) return out;
  Clock& clock = services_.clock ? *services_.clock : Clock::system();
  for (const HeatmapCell& cell : heatmapLayout(heatmap_->days, calendarDayOf(clock.now())).cells) {
    out << QVariantMap{{QStringLiteral("blank"), cell.blank},
                       {QStringLiteral("opacity"), cell.opacity},
                       {QStringLiteral("date"), text(cell.date)}};
  }
  return out;
}

// A failure counts as empty, but loading does not, so the empty state does not appear before an
// answer has come.
bool StatsScreenModel::heatmapEmpty() const {
  return heatmapKind_ == Kind::failed || (heatmapKind_ == Kind::content && heatmapColumns() == 0);
}

QVariantList StatsScreenModel::badges() const {
  QVariantList out;
  if (!achievements_) return out;
  const AppLocalizations& l10n = AppLocalizations::instance();
  for (const AchievementBadge& badge : buildAchievementBadges(l10n, achievements_->achievements)) {
    // Guards the two dereferences of badge.progress below; an unlocked badge shows no progress
    // even when it carries one.
    const bool showsProgress = !badge.unlocked && badge.progress.has_value();
    const QColor color(QString::fromLatin1(achievementTierColor(badge.tier)));
    // Fill and outline are the tier's colour with a different alpha. They are written with HexArgb
    // because the plain name() leaves the alpha out: 0.08 becomes the prefix 14 and 0.4 the prefix
    // 66, in front of the same six digits.
    QColor fill = color;
    fill.setAlphaF(0.08F);
    QColor outline = color;
    outline.setAlphaF(0.4F);
    out << QVariantMap{
        {QStringLiteral("title"), badge.title},
        {QStringLiteral("description"), badge.description},
        {QStringLiteral("glyph"), lucide::glyph(badge.unlocked ? badge.icon : lockedBadgeIcon())},
        {QStringLiteral("badgeGlyph"), lucide::glyph(badge.icon)},
        {QStringLiteral("color"), color.name()},
        {QStringLiteral("fill"), fill.name(QColor::HexArgb)},
        {QStringLiteral("outline"), outline.name(QColor::HexArgb)},
        {QStringLiteral("unlocked"), badge.unlocked},
        {QStringLiteral("tierLabel"), achievementTierLabel(badge.tier, l10n)},
        {QStringLiteral("showsProgress"), showsProgress},
        {QStringLiteral("fraction"), showsProgress ? badge.progress->fraction() : 0.0},
        {QStringLiteral("progressText"), showsProgress ? badge.progress->format(l10n) : QString()}};
  }
  return out;
}

QString StatsScreenModel::filmGlyph() { return lucide::glyph(lucide::clapperboard); }
QString StatsScreenModel::seriesGlyph() { return lucide::glyph(lucide::tvMinimal); }
QString StatsScreenModel::recapGlyph() { return lucide::glyph(lucide::calendarDays); }
QString StatsScreenModel::lockGlyph() { return lucide::glyph(lockedBadgeIcon()); }

}  // namespace ombrix
