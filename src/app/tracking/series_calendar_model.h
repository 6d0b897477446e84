#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "base/async/clock.h"
#include "core/series_freshness/series_calendar_records.h"
#include "runtime/state/container.h"

namespace ombrix {

// The enums of the release calendar (QML: `SeriesCalendarView.Kind` …).
namespace series_calendar_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(SeriesCalendarView)
// What the calendar area shows; `profileLoading`: the page holds only its
// title and a spinner.
enum class Kind { profileLoading, loading, failed, content };
Q_ENUM_NS(Kind)
// The line above the day strip.
enum class Status { none, updating, partial };
Q_ENUM_NS(Status)
}  // namespace series_calendar_view

// What the calendar needs beside the cells.
struct SeriesCalendarServices {
  state::ProviderContainer* container = nullptr;
  Clock* clock = nullptr;  // null: the container's clock
  // Pushes a route over the calendar ("/detail/series/1396").
  std::function<void(const std::string& route)> open;
  // The interface language code; empty: the interface's.
  std::string language;
  // none: the platform's TV flag.
  std::optional<bool> tv;
};

// "/series-calendar": the announced episodes of the followed series one
// week at a time, over a window fixed when the screen starts (today − 7 to
// today + 42 days, local calendar dates), so eight pages from the week
// before the current one; the current week shows first with today
// selected. The window's cell (`seriesCalendarProvider`) lives while the
// model does. A reload keeps what was shown until its answer; while the
// backend still refreshes series the calendar reloads 5 s after each
// rebuild, after failed refreshes 905 s after it.
//
// `days` holds seven maps, Monday first: {weekday, dayOfMonth, fullDate,
// header, inWindow, selected, today, hasEpisodes, episodes}; an episode is
// {key, tmdbId, title, tag, name, posterUrl}.
//
// Thread affinity: the UI thread.
class SeriesCalendarModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::series_calendar_view::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(QString weekTitle READ weekTitle NOTIFY changed)
  Q_PROPERTY(bool previousEnabled READ previousEnabled NOTIFY changed)
  Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY changed)
  Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)
  Q_PROPERTY(int selectedDayIndex READ selectedDayIndex NOTIFY changed)
  Q_PROPERTY(int weekEpisodeCount READ weekEpisodeCount NOTIFY changed)
  Q_PROPERTY(ombrix::series_calendar_view::Status status READ status NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
  Q_PROPERTY(QString emptySubtitle READ emptySubtitle NOTIFY changed)
  Q_PROPERTY(bool tv READ tv CONSTANT)

 public:
  using Kind = series_calendar_view::Kind;
  using Status = series_calendar_view::Status;
  // The shortest horizontal drag that pages.
  static constexpr double kSwipeDistance = 48;
  static constexpr Millis kRefreshingReload{5000};
  static constexpr Millis kFailedReload{905000};

  explicit SeriesCalendarModel(QObject* parent = nullptr);
  explicit SeriesCalendarModel(SeriesCalendarServices services, QObject* parent = nullptr);
  ~SeriesCalendarModel() override;

  // Fixes the window from the clock and listens to the cells (a model QML
  // makes starts by itself).
  void start();

  Kind kind() const { return kind_; }
  QString weekTitle() const;
  bool previousEnabled() const { return week_.isAfter(firstWeek_); }
  bool nextEnabled() const { return week_.isBefore(lastWeek_); }
  QVariantList days() const;
  int selectedDayIndex() const { return selectedDay_; }
  int weekEpisodeCount() const;
  Status status() const;
  QString statusText() const;
  QString emptyTitle() const;
  QString emptySubtitle() const;
  bool tv() const { return tv_; }

  // The request's window ("2026-02-26" …) and the week on screen.
  const SeriesCalendarKey& key() const { return key_; }
  const DateTime& week() const { return week_; }
  bool reloadPending() const { return reloadTimer_ != nullptr; }

  // A week arrow: −1 or +1; nothing beyond the window.
  Q_INVOKABLE void moveWeek(int delta);
  // The end of a horizontal drag of `distance` (right positive): pages when
  // it is at least `kSwipeDistance` long; whether it paged.
  Q_INVOKABLE bool swipe(double distance);
  // A day cell: selects it and asks the view to bring its header into view.
  Q_INVOKABLE void chooseDay(int index);
  Q_INVOKABLE void openEpisode(qint64 tmdbId);
  // The error view's retry, and what the reload timer runs.
  Q_INVOKABLE void retry();

  // "S01 · E05"; numbers of three digits stand in full.
  static QString episodeTag(int64_t season, int64_t episode);
  // "2026-03-02".
  static std::string dayString(const DateTime& date);

 signals:
  void changed();
  // The week's days or episodes changed (not the selection alone).
  void daysChanged();
  // Bring day `index`'s header to 8 % from the top (animated: 240 ms).
  void dayScrollRequested(int index, bool animated);
  // Jump the day list to its top (after a page change).
  void listResetRequested();
  // The first TV focus: the strip cell of the selected day; on TV a chosen
  // day with episodes moves the focus to its first card.
  void stripFocusRequested(int index);
  void dayFocusRequested(int index);

 protected:
  void componentComplete() override;

 private:
  Clock& clock() const;
  std::string language() const;
  bool inWindow(const DateTime& day) const;
  bool hasEpisodes(const DateTime& day) const;
  void listenProfile();
  void listenCalendar(const std::string& profileId);
  void rebuilt(bool daysToo = true);

  SeriesCalendarServices services_;
  bool tv_ = false;
  Kind kind_ = Kind::profileLoading;
  DateTime today_;
  DateTime from_;
  DateTime to_;
  DateTime week_;
  DateTime firstWeek_;
  DateTime lastWeek_;
  int selectedDay_ = 0;
  bool firstScrollDone_ = false;
  bool firstFocusDone_ = false;
  SeriesCalendarKey key_;
  std::optional<SeriesCalendar> calendar_;
  std::unique_ptr<ClockTimer> reloadTimer_;
  state::ProviderSubscription profileSubscription_;
  state::ProviderSubscription calendarSubscription_;
};

}  // namespace ombrix
