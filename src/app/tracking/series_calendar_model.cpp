/*
 * Shows the followed series' episodes week by week for the current profile, within a window from 7
 * days before today to 42 days after. `componentComplete` takes the services from the app and
 * calls `start`, which fixes the window and listens to the profile. A ready profile opens the
 * calendar subscription, whose answers set `calendar_` and `kind_` and end in `rebuilt`. That
 * method signals the view, makes the one-time scroll and focus requests, and schedules a reload
 * while some series are refreshing or have failed.
 */
#include "app/tracking/series_calendar_model.h"

#include <cmath>
#include <cstdio>

#include <QPointer>

#include "app/kit/app_context.h"
#include "providers/profile_cells.h"
#include "providers/series_freshness_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_skeleton_format.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/router/router_model.h"

namespace ombrix {

namespace {

// Local calendar arithmetic: the day of the month moves, the calendar
// normalises it, so a day stays at midnight across daylight-saving changes.
DateTime addDays(const DateTime& date, int days) {
  return DateTime::local(date.year(), date.month(), date.day() + days);
}

// Weekdays run from 1 for Monday to 7 for Sunday: a Wednesday (3) moves back 2 days, a Sunday 6, a
// Monday none.
DateTime mondayOf(const DateTime& date) { return addDays(date, 1 - date.weekday()); }

// Compares the calendar fields only, so an air date with a time of day still matches its day.
bool sameDay(const DateTime& a, const DateTime& b) {
  return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

QString twoDigits(int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

SeriesCalendarModel::SeriesCalendarModel(QObject* parent) : ContentModel(parent) {}

SeriesCalendarModel::SeriesCalendarModel(SeriesCalendarServices services, QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {}

SeriesCalendarModel::~SeriesCalendarModel() = default;

void SeriesCalendarModel::componentComplete() {
  if (AppContext* app = content()) {
    services_.container = &app->container();
    QPointer<RouterModel> router = app->router();
    // An `open` action given through the constructor is kept. The default one holds the router
    // weakly, so a call after the router is gone does nothing.
    if (!services_.open) {
      services_.open = [router](const std::string& route) {
        if (router) router->push(QString::fromStdString(route));
      };
    }
  }
  start();
}

Clock& SeriesCalendarModel::clock() const {
  // Without a clock of its own the model uses the container's, so the container must be set before
  // this is called.
  return services_.clock ? *services_.clock : services_.container->clock();
}

std::string SeriesCalendarModel::language() const {
  if (!services_.language.empty()) return services_.language;
  return AppLocalizations::instance().languageCode();
}

// Zero-padded year-month-day, such as "2024-03-05", used for the window's ends in the calendar
// key.
std::string SeriesCalendarModel::dayString(const DateTime& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
  return text;
}

QString SeriesCalendarModel::episodeTag(int64_t season, int64_t episode) {
  return QStringLiteral("S") + twoDigits(season) + QStringLiteral(" · E") + twoDigits(episode);
}

void SeriesCalendarModel::start() {
  // With neither an app context nor a given container there is nothing to listen to, and the model
  // stays idle.
  if (!services_.container) return;
  tv_ = services_.tv.value_or(PlatformUtils::isTVCached());
  const DateTime now = clock().now().toLocal();
  // Cut to local midnight so that the window and the weeks compare by whole days.
  today_ = DateTime::local(now.year(), now.month(), now.day());
  // Both ends belong to the window, which makes 50 days. The first and last week start on the
  // Mondays at or before those ends, so they can hold days outside the window.
  from_ = addDays(today_, -7);
  to_ = addDays(today_, 42);
  week_ = mondayOf(today_);
  firstWeek_ = mondayOf(from_);
  lastWeek_ = mondayOf(to_);
  // An index into the week with Monday as 0, so a Wednesday gives 2.
  selectedDay_ = today_.weekday() - 1;
  listenProfile();
}

void SeriesCalendarModel::listenProfile() {
  profileSubscription_ = services_.container->listen(
      currentProfileProvider,
      [this](const state::AsyncValue<Profile>& value) {
        if (value.hasValue() && !value.isLoading()) {
          const std::string id = value.valueOrNull()->id;
          // An update of the same profile keeps the running subscription; only another id, or a
          // closed subscription, opens a new one.
          if (id != key_.profileId || !calendarSubscription_.isActive()) listenCalendar(id);
          return;
        }
        // No profile value at all, so the calendar and its pending reload are dropped. A profile
        // that is reloading but still has its value matches neither branch and leaves the calendar
        // as it is.
        if (!value.hasValue()) {
          calendarSubscription_.close();
          calendar_.reset();
          reloadTimer_.reset();
          kind_ = Kind::profileLoading;
          emit changed();
          emit daysChanged();
        }
      },
      true);
}

void SeriesCalendarModel::listenCalendar(const std::string& profileId) {
  // Set before listening because `retry` invalidates the provider by this same key.
  key_ = SeriesCalendarKey{dayString(from_), language(), profileId, dayString(to_)};
  calendar_.reset();
  kind_ = Kind::loading;
  calendarSubscription_ = services_.container->listen(
      seriesCalendarProvider(key_),
      [this](const state::AsyncValue<SeriesCalendar>& value) {
        // A reload leaves what was shown until its answer.
        if (value.isLoading()) return;
        // Tested before the value, so an error that still carries earlier data shows the failure
        // and not the old calendar.
        if (value.hasError()) {
          calendar_.reset();
          reloadTimer_.reset();
          kind_ = Kind::failed;
        } else if (value.hasValue()) {
          calendar_ = *value.valueOrNull();
          kind_ = Kind::content;
        }
        rebuilt();
      },
      true);
  // Still loading means the listener has not answered during `listen`, so the new state has to be
  // signalled here. Otherwise `rebuilt` has already done it.
  if (kind_ == Kind::loading) {
    emit changed();
    emit daysChanged();
  }
}

void SeriesCalendarModel::rebuilt(bool daysToo) {
  emit changed();
  if (daysToo) emit daysChanged();
  if (!calendar_) return;
  // Waits for the first shown week that has episodes, then never fires again for this model.
  if (weekEpisodeCount() > 0 && !firstScrollDone_) {
    firstScrollDone_ = true;
    emit dayScrollRequested(selectedDay_, false);
  }
  if (tv_ && !firstFocusDone_) {
    firstFocusDone_ = true;
    emit stripFocusRequested(selectedDay_);
  }
  // Drops the pending reload first, so at most one is waiting. Refreshing series decide the delay
  // before failed ones: with 2 refreshing and 1 failed the wait is `kRefreshingReload`.
  reloadTimer_.reset();
  std::optional<Millis> wait;
  if (calendar_->refreshingCount > 0) {
    wait = kRefreshingReload;
  } else if (calendar_->failedCount > 0) {
    wait = kFailedReload;
  }
  if (!wait) return;
  QPointer<SeriesCalendarModel> self(this);
  reloadTimer_ = clock().schedule(*wait, [self] {
    if (!self) return;
    self->reloadTimer_.reset();
    self->retry();
  });
}

void SeriesCalendarModel::retry() {
  // The profile id is empty until a calendar was first requested, and then there is no key to
  // invalidate.
  if (!services_.container || key_.profileId.empty()) return;
  services_.container->invalidate(seriesCalendarProvider(key_));
}

bool SeriesCalendarModel::inWindow(const DateTime& day) const {
  return !day.isBefore(from_) && !day.isAfter(to_);
}

bool SeriesCalendarModel::hasEpisodes(const DateTime& day) const {
  if (!calendar_) return false;
  for (const SeriesCalendarEpisode& episode : calendar_->items)
    if (sameDay(episode.airDate, day)) return true;
  return false;
}

QString SeriesCalendarModel::weekTitle() const {
  if (kind_ == Kind::profileLoading) return {};
  const AppLocalizations& l10n = AppLocalizations::instance();
  return l10n.calendarWeekOf(formatDateSkeleton(l10n.catalogue(), week_, "MMMd"));
}

// Seven entries from Monday on, or none while the profile loads. Days outside the window keep
// their labels but have no episodes and are never marked selected.
QVariantList SeriesCalendarModel::days() const {
  QVariantList out;
  if (kind_ == Kind::profileLoading) return out;
  const AppLocalizations& l10n = AppLocalizations::instance();
  for (int i = 0; i < 7; ++i) {
    const DateTime day = addDays(week_, i);
    const bool shown = inWindow(day);
    QVariantList episodes;
    if (calendar_ && shown) {
      for (const SeriesCalendarEpisode& episode : calendar_->items) {
        if (!sameDay(episode.airDate, day)) continue;
        // A missing name and an empty one both end up as the generic episode label.
        const std::string name = episode.episodeName.value_or("");
        episodes.push_back(QVariantMap{
            {QStringLiteral("key"), QString::fromStdString(episode.key())},
            {QStringLiteral("tmdbId"), QVariant::fromValue<qint64>(episode.tmdbId)},
            {QStringLiteral("title"), QString::fromStdString(episode.seriesTitle)},
            {QStringLiteral("tag"), episodeTag(episode.seasonNumber, episode.episodeNumber)},
            {QStringLiteral("name"),
             name.empty() ? l10n.calendarEpisode() : QString::fromStdString(name)},
            {QStringLiteral("posterUrl"), QString::fromStdString(episode.posterUrl.value_or(""))}});
      }
    }
    out.push_back(QVariantMap{
        {QStringLiteral("weekday"), formatDateSkeleton(l10n.catalogue(), day, "E").toUpper()},
        // The day's number in the digits of the week's title above it.
        {QStringLiteral("dayOfMonth"), formatDateSkeleton(l10n.catalogue(), day, "d")},
        {QStringLiteral("fullDate"), formatDateSkeleton(l10n.catalogue(), day, "yMMMMEEEEd")},
        {QStringLiteral("header"), formatDateSkeleton(l10n.catalogue(), day, "MMMMEEEEd")},
        {QStringLiteral("inWindow"), shown},
        {QStringLiteral("selected"), shown && i == selectedDay_},
        {QStringLiteral("today"), sameDay(day, today_)},
        {QStringLiteral("hasEpisodes"), !episodes.isEmpty()},
        {QStringLiteral("episodes"), episodes}});
  }
  return out;
}

int SeriesCalendarModel::weekEpisodeCount() const {
  if (!calendar_) return 0;
  int count = 0;
  const DateTime end = addDays(week_, 7);
  for (const SeriesCalendarEpisode& episode : calendar_->items) {
    // The week is half-open, from its Monday up to but not including the next. The window then
    // trims it: if the window opens on a Wednesday, an episode on that week's Tuesday is not
    // counted.
    if (episode.airDate.isBefore(week_) || !episode.airDate.isBefore(end)) continue;
    if (inWindow(episode.airDate)) ++count;
  }
  return count;
}

SeriesCalendarModel::Status SeriesCalendarModel::status() const {
  if (!calendar_) return Status::none;
  // Failures outrank refreshing here, the reverse of the reload delay in `rebuilt`.
  if (calendar_->failedCount >= 1) return Status::partial;
  if (calendar_->refreshingCount > 0) return Status::updating;
  return Status::none;
}

QString SeriesCalendarModel::statusText() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  switch (status()) {
    case Status::partial:
      return l10n.calendarPartial();
    case Status::updating:
      return l10n.calendarUpdating();
    case Status::none:
      break;
  }
  return {};
}

QString SeriesCalendarModel::emptyTitle() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  if (calendar_ && calendar_->followedSeriesCount > 0) return l10n.calendarNoEpisodes();
  return l10n.calendarNoFollowedSeries();
}

QString SeriesCalendarModel::emptySubtitle() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  // While series are still refreshing an empty week may yet fill, so this is tested before the
  // final wordings.
  if (calendar_ && calendar_->refreshingCount > 0) return l10n.calendarUpdating();
  if (calendar_ && calendar_->followedSeriesCount > 0) return l10n.calendarNoEpisodesSubtitle();
  return l10n.calendarNoFollowedSeriesSubtitle();
}

void SeriesCalendarModel::moveWeek(int delta) {
  if (kind_ == Kind::profileLoading) return;
  const DateTime target = addDays(week_, 7 * delta);
  if (target.isBefore(firstWeek_) || target.isAfter(lastWeek_)) return;
  // Moving by hand uses up the first automatic scroll, so a later answer does not pull the view
  // away.
  firstScrollDone_ = true;
  week_ = target;
  // Selects the first day inside the window: if it opens on a Thursday, the first week selects
  // index 3. The search stops at 6.
  selectedDay_ = 0;
  while (selectedDay_ < 6 && !inWindow(addDays(week_, selectedDay_))) ++selectedDay_;
  rebuilt();
  emit listResetRequested();
}

bool SeriesCalendarModel::swipe(double distance) {
  if (tv_ || std::abs(distance) < kSwipeDistance) return false;
  const DateTime before = week_;
  // A positive distance goes back a week, a negative one forward.
  moveWeek(distance >= 0 ? -1 : 1);
  // `moveWeek` refuses silently at the first and last week, so comparing the Mondays tells whether
  // the swipe did anything.
  return !sameDay(before, week_);
}

void SeriesCalendarModel::chooseDay(int index) {
  if (index < 0 || index > 6 || !inWindow(addDays(week_, index))) return;
  selectedDay_ = index;
  // Only the selection moved, so `daysChanged` is not emitted.
  rebuilt(false);
  emit dayScrollRequested(index, true);
  // On a TV the focus goes to the day only when it has episodes.
  if (tv_ && hasEpisodes(addDays(week_, index))) emit dayFocusRequested(index);
}

void SeriesCalendarModel::openEpisode(qint64 tmdbId) {
  if (tmdbId < 1 || !services_.open) return;
  services_.open("/detail/series/" + std::to_string(tmdbId));
}

}  // namespace ombrix
