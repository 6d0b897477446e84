#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "core/stats/stats_records.h"
#include "runtime/state/container.h"

namespace ombrix {

class Clock;

// The enums of the statistics views (QML: `StatsView.Kind` …).
namespace stats_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(StatsView)
// A screen's or a section's state.
enum class Kind { loading, failed, content };
Q_ENUM_NS(Kind)
// The genre section's form.
enum class Genres { none, donut, bars };
Q_ENUM_NS(Genres)
// The activity section's form.
enum class Activity { dayBars, heatmap };
Q_ENUM_NS(Activity)
}  // namespace stats_view

// What the statistics and recap screens need beside the cells.
struct StatsScreenServices {
  state::ProviderContainer* container = nullptr;
  Clock* clock = nullptr;  // null: the system clock
  // Opens a route over the screen ("/stats/recap", "/detail/movie/603").
  std::function<void(const std::string& route)> open;
  // Leaves the screen (back, else home).
  std::function<void()> leave;
  // The language of the requests and dates; empty: the interface's.
  std::string language;
};

class AppContext;
// The statistics screens' services from the application: its cells, and
// opening and leaving through its router (where the test left them unset).
void completeStatsScreenServices(StatsScreenServices& services, AppContext& content);

// "/stats": the statistics of the current profile over the chosen range
// (30 days at start), from `profileStatsProvider` of (language, range): the
// hero, the film and series split, the genres as a donut (watch time) or
// bars (counts), the most watched titles, the activity as bars (the range's
// days) or a heatmap of 12 weeks (`statsHeatmapProvider`, when the range
// has no days) and the achievements (`statsAchievementsProvider`, listened
// to only while the content shows). A range already loaded shows at once;
// a failed one shows the error with a retry of that range alone.
//
// List properties hold one map per row (a few dozen at most), with the keys
// named at each property.
//
// Thread affinity: the UI thread.
class StatsScreenModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int rangeIndex READ rangeIndex NOTIFY rangeChanged)
  Q_PROPERTY(QStringList rangeLabels READ rangeLabels CONSTANT)
  Q_PROPERTY(ombrix::stats_view::Kind kind READ kind NOTIFY changed)
  // The hero: the total and its pills ({glyph, label}).
  Q_PROPERTY(QString watchTime READ watchTime NOTIFY changed)
  Q_PROPERTY(QVariantList pills READ pills NOTIFY changed)
  Q_PROPERTY(int moviesWatched READ moviesWatched NOTIFY changed)
  Q_PROPERTY(int seriesWatched READ seriesWatched NOTIFY changed)
  Q_PROPERTY(ombrix::stats_view::Genres genres READ genres NOTIFY changed)
  // Donut slices {name, time, color, start, sweep} (degrees, gaps taken
  // out) and the centre total; bars {name, count, fraction, color}.
  Q_PROPERTY(QVariantList donutSlices READ donutSlices NOTIFY changed)
  Q_PROPERTY(QString donutTotal READ donutTotal NOTIFY changed)
  Q_PROPERTY(QVariantList genreBars READ genreBars NOTIFY changed)
  // Most watched cards {name, time, posterUrl}; the card a TV row focuses first.
  Q_PROPERTY(QVariantList mostWatched READ mostWatched NOTIFY changed)
  Q_PROPERTY(int mostWatchedFocusIndex READ mostWatchedFocusIndex NOTIFY changed)
  Q_PROPERTY(ombrix::stats_view::Activity activity READ activity NOTIFY changed)
  // Bars {fraction (of the axis: max × 1.1), label, date, time}.
  Q_PROPERTY(QVariantList activityBars READ activityBars NOTIFY changed)
  Q_PROPERTY(bool activityEmpty READ activityEmpty NOTIFY changed)
  Q_PROPERTY(qreal barWidth READ barWidth NOTIFY changed)
  // The heatmap: its state, columns and cells {blank, opacity}, column by
  // column; `heatmapEmpty` for no days (or a failure).
  Q_PROPERTY(ombrix::stats_view::Kind heatmapKind READ heatmapKind NOTIFY heatmapChanged)
  Q_PROPERTY(int heatmapColumns READ heatmapColumns NOTIFY heatmapChanged)
  Q_PROPERTY(QVariantList heatmapCells READ heatmapCells NOTIFY heatmapChanged)
  Q_PROPERTY(bool heatmapEmpty READ heatmapEmpty NOTIFY heatmapChanged)
  // The badges {title, description, glyph (the lock when locked), badgeGlyph,
  // color, fill and outline (the tile's tints), unlocked, tierLabel,
  // showsProgress, fraction, progressText}.
  Q_PROPERTY(
      ombrix::stats_view::Kind achievementsKind READ achievementsKind NOTIFY achievementsChanged)
  Q_PROPERTY(QVariantList badges READ badges NOTIFY achievementsChanged)
  Q_PROPERTY(QString filmGlyph READ filmGlyph CONSTANT)
  Q_PROPERTY(QString seriesGlyph READ seriesGlyph CONSTANT)
  Q_PROPERTY(QString recapGlyph READ recapGlyph CONSTANT)
  Q_PROPERTY(QString lockGlyph READ lockGlyph CONSTANT)

 public:
  using Kind = stats_view::Kind;
  using Genres = stats_view::Genres;
  using Activity = stats_view::Activity;
  // The row identifier of the most-watched row in the TV row memory.
  static constexpr const char* kMostWatchedRow = "stats_most_watched";
  static constexpr int kHeatmapWeeks = 12;

  explicit StatsScreenModel(QObject* parent = nullptr);
  explicit StatsScreenModel(StatsScreenServices services, QObject* parent = nullptr);
  ~StatsScreenModel() override;

  // Listens to the cells (a model QML makes starts by itself).
  void start();

  int rangeIndex() const { return static_cast<int>(range_); }
  QStringList rangeLabels() const;
  StatsRange range() const { return range_; }
  Kind kind() const { return kind_; }
  QString watchTime() const;
  QVariantList pills() const;
  int moviesWatched() const;
  int seriesWatched() const;
  Genres genres() const;
  QVariantList donutSlices() const;
  QString donutTotal() const;
  QVariantList genreBars() const;
  QVariantList mostWatched() const;
  int mostWatchedFocusIndex() const;
  Activity activity() const;
  QVariantList activityBars() const;
  bool activityEmpty() const;
  qreal barWidth() const { return range_ == StatsRange::d7 ? 18 : 8; }
  Kind heatmapKind() const { return heatmapKind_; }
  int heatmapColumns() const;
  QVariantList heatmapCells() const;
  bool heatmapEmpty() const;
  Kind achievementsKind() const { return achievementsKind_; }
  QVariantList badges() const;
  static QString filmGlyph();
  static QString seriesGlyph();
  static QString recapGlyph();
  static QString lockGlyph();

  // A range segment (its index in `rangeLabels`).
  Q_INVOKABLE void selectRange(int index);
  // The error view's retry: loads the failed range again.
  Q_INVOKABLE void retry();
  Q_INVOKABLE void openRecap();
  Q_INVOKABLE void openMostWatched(int index);
  // A most-watched card took focus (remembered for the TV row).
  Q_INVOKABLE void rememberMostWatched(int index);
  // The achievements grid's columns for a width (the poster grid's rule,
  // at most 8).
  Q_INVOKABLE static int achievementColumns(qreal width);
  Q_INVOKABLE void leave();

  const std::optional<ProfileStats>& stats() const { return stats_; }

 signals:
  void rangeChanged();
  void changed();
  void heatmapChanged();
  void achievementsChanged();

 protected:
  void componentComplete() override;

 private:
  StatsKey key() const;
  std::string language() const;
  void listenStats();
  void showStats(const ProfileStats& stats);
  void setKind(Kind kind);
  void listenSections();

  StatsScreenServices services_;
  StatsRange range_ = StatsRange::d30;
  Kind kind_ = Kind::loading;
  std::optional<ProfileStats> stats_;
  Kind heatmapKind_ = Kind::loading;
  std::optional<HeatmapData> heatmap_;
  Kind achievementsKind_ = Kind::loading;
  std::optional<AchievementStatus> achievements_;
  state::ProviderSubscription statsSubscription_;
  state::ProviderSubscription heatmapSubscription_;
  state::ProviderSubscription achievementsSubscription_;
};

}  // namespace ombrix
