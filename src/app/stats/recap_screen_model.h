#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QObject>
#include <QQuickItem>
#include <QSharedPointer>
#include <QString>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "app/stats/stats_screen_model.h"
#include "core/stats/stats_records.h"
#include "core/stats/stats_views.h"
#include "runtime/state/container.h"

class QQuickItemGrabResult;

namespace ombrix {

struct SnackBar;

// Where a shared recap goes. The defaults: the system's temporary folder,
// the user's Pictures folder, a toast with an "Open" action that opens that
// folder in the file manager.
struct RecapShareServices {
  std::filesystem::path temporaryDir;  // empty: QDir::tempPath()
  std::filesystem::path picturesDir;   // empty: the user's Pictures folder
  std::function<void(const SnackBar&)> showToast;
  std::function<void(const std::filesystem::path& folder)> reveal;
};

// "/stats/recap": one month (at start the current one) or one year of the
// current profile from `statsRecapProvider` of (language, period). Previous
// and next step by one period (never past the current one); a mode segment
// switches to the current month or year. Each period's answer stays in its
// cell, so stepping back shows it at once.
//
// Sharing renders the card at 2.5 times its size into
// "ombrix-recap-<period>.png" in the temporary folder, copies that file into
// the Pictures folder (made when missing) and shows the file's name with a
// way to open it. A share runs once at a time; every failure (no card while the
// recap loads or failed, the render, a write) ends it silently.
//
// Thread affinity: the UI thread.
class RecapScreenModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int mode READ mode NOTIFY periodChanged)
  Q_PROPERTY(QString periodLabel READ periodLabel NOTIFY periodChanged)
  Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY periodChanged)
  Q_PROPERTY(ombrix::stats_view::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(QString watchTime READ watchTime NOTIFY changed)
  Q_PROPERTY(QString dailyAverage READ dailyAverage NOTIFY changed)
  Q_PROPERTY(bool hasChange READ hasChange NOTIFY changed)
  Q_PROPERTY(QString changeText READ changeText NOTIFY changed)
  Q_PROPERTY(QString changeGlyph READ changeGlyph NOTIFY changed)
  // "5 Movies", "3 Series"; empty when none was watched.
  Q_PROPERTY(QString moviesChip READ moviesChip NOTIFY changed)
  Q_PROPERTY(QString seriesChip READ seriesChip NOTIFY changed)
  // Ranked posters {rank ("#1"), name, posterUrl}.
  Q_PROPERTY(QVariantList topWatched READ topWatched NOTIFY changed)
  // Empty when there is no dominant genre, or no best streak.
  Q_PROPERTY(QString dominantGenre READ dominantGenre NOTIFY changed)
  Q_PROPERTY(QString streakValue READ streakValue NOTIFY changed)
  Q_PROPERTY(bool sharing READ sharing NOTIFY sharingChanged)
  Q_PROPERTY(QString filmGlyph READ filmGlyph CONSTANT)
  Q_PROPERTY(QString seriesGlyph READ seriesGlyph CONSTANT)
  Q_PROPERTY(QString genreGlyph READ genreGlyph CONSTANT)
  Q_PROPERTY(QString streakGlyph READ streakGlyph CONSTANT)
  Q_PROPERTY(QString shareGlyph READ shareGlyph CONSTANT)
  Q_PROPERTY(QString previousGlyph READ previousGlyph CONSTANT)
  Q_PROPERTY(QString nextGlyph READ nextGlyph CONSTANT)

 public:
  using Kind = stats_view::Kind;
  static constexpr double kSharePixelRatio = 2.5;

  explicit RecapScreenModel(QObject* parent = nullptr);
  RecapScreenModel(StatsScreenServices services, RecapShareServices share,
                   QObject* parent = nullptr);
  ~RecapScreenModel() override;

  void start();

  int mode() const { return static_cast<int>(period_.mode); }
  QString periodLabel() const;
  // "2026-01" or "2026": the key of the request and the file's name.
  std::string periodText() const;
  bool canGoNext() const { return period_.offset < 0; }
  Kind kind() const { return kind_; }
  QString watchTime() const;
  QString dailyAverage() const;
  bool hasChange() const;
  QString changeText() const;
  QString changeGlyph() const;
  QString moviesChip() const;
  QString seriesChip() const;
  QVariantList topWatched() const;
  QString dominantGenre() const;
  QString streakValue() const;
  bool sharing() const { return sharing_; }
  static QString filmGlyph();
  static QString seriesGlyph();
  static QString genreGlyph();
  static QString streakGlyph();
  static QString shareGlyph();
  static QString previousGlyph();
  static QString nextGlyph();

  Q_INVOKABLE void previous();
  Q_INVOKABLE void next();
  // 0: month, 1: year; also when already set, back to the current period.
  Q_INVOKABLE void setMode(int mode);
  Q_INVOKABLE void retry();
  Q_INVOKABLE void openTop(int index);
  Q_INVOKABLE void leave();
  // Renders `card` and saves it (see the class comment).
  Q_INVOKABLE void share(QQuickItem* card);

 signals:
  void periodChanged();
  void changed();
  void sharingChanged();
  // A share ended: the saved file, or empty when it ended without one.
  void shareFinished(const QString& savedFile);

 protected:
  void componentComplete() override;

 private:
  std::chrono::year_month_day today() const;
  void listen();
  void save(const QImage& image, const std::string& period);
  void finishShare(const QString& savedFile);

  StatsScreenServices services_;
  RecapShareServices shareServices_;
  RecapPeriod period_;
  Kind kind_ = Kind::loading;
  std::optional<RecapStats> recap_;
  bool sharing_ = false;
  QSharedPointer<QQuickItemGrabResult> grab_;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix
