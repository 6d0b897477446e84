#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app/kit/content_action_feedback.h"
#include "app/kit/content_lists_page_model.h"
#include "app/tracking/series_tracking_action_model.h"
#include "base/async/clock.h"
#include "core/details/detail_playback.h"
#include "models/channel.h"
#include "models/quality_variant.h"
#include "runtime/state/container.h"

namespace ombrix {

class ShareSheet;

// What the title page hands its more-actions sheet when it opens it.
struct DetailMoreActionsInputs {
  Channel title;
  // The item episodes of an M3U or add-on series.
  std::optional<EpisodesBySeason> episodes;
  // The version chosen on the page.
  std::optional<QualityVariant> chosenVersion;
  // The id whose Xtream seasons the page loaded.
  std::string episodesChannelId;
  bool isXtreamSeries = false;
  // Present while an add-on stream is selected: its download.
  std::function<void()> addonDownload;
  // The page's random-episode play.
  std::function<void()> randomEpisode;
};

struct DetailMoreActionsServices {
  state::ProviderContainer* container = nullptr;
  Clock* clock = nullptr;  // the system clock when null
  ShareSheet* shareSheet = nullptr;
  bool tv = false;
  // The page's "Playback unavailable" and restriction messages; the page
  // drops them once it is gone.
  std::function<void(const QString&, Millis)> showPageMessage;
};

// The title page's more-actions sheet: the header (title, poster, "1999 ·
// Movies") and two groups of entries: mark watched, random episode (series),
// add to list (opens the lists page in the same sheet); download (films),
// share (titles with a TMDB id, not on TV), the follow row of a series
// (`tracking`, shown for the series tracking covers or the user stopped),
// not interested (titles with a TMDB id).
//
// Rows are maps {key, title, glyph, enabled, busy, success, accent,
// chevron, progress (-1: none)}; keys "watched", "random", "lists" (first
// group; `mainKeys`), "download", "share" (second group before the follow
// row; `secondKeys`) and "notInterested" (after it; `closingKeys`). Every
// entry follows the cells it reads, so a change made in the open sheet
// shows there. Results that arrive after the sheet closed show nothing.
//
// Thread affinity: the UI thread.
class DetailMoreActionsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the title page's actions")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString imageSource READ imageSource CONSTANT)
  Q_PROPERTY(bool live READ live CONSTANT)
  Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
  Q_PROPERTY(qreal rating READ rating CONSTANT)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  Q_PROPERTY(QVariantList mainRows READ mainRows NOTIFY changed)
  Q_PROPERTY(QVariantList secondRows READ secondRows NOTIFY changed)
  Q_PROPERTY(QStringList mainKeys READ mainKeys NOTIFY keysChanged)
  Q_PROPERTY(QStringList secondKeys READ secondKeys NOTIFY keysChanged)
  Q_PROPERTY(QStringList closingKeys READ closingKeys NOTIFY keysChanged)
  Q_PROPERTY(ombrix::SeriesTrackingActionModel* tracking READ tracking CONSTANT)
  Q_PROPERTY(bool listsOpen READ listsOpen NOTIFY listsOpenChanged)
  Q_PROPERTY(ombrix::ContentListsPageModel* listsPage READ listsPage NOTIFY listsOpenChanged)
  Q_PROPERTY(ombrix::ContentActionFeedback* feedback READ feedback CONSTANT)

 public:
  DetailMoreActionsModel(DetailMoreActionsServices services, DetailMoreActionsInputs inputs,
                         QObject* parent = nullptr);
  ~DetailMoreActionsModel() override;

  QString title() const;
  QString imageSource() const;
  bool live() const { return inputs_.title.isLive(); }
  QString subtitle() const;
  qreal rating() const { return inputs_.title.tmdbRating.value_or(0); }
  bool tv() const { return services_.tv; }
  QVariantList mainRows() const { return mainRows_; }
  QVariantList secondRows() const { return secondRows_; }
  QStringList mainKeys() const { return mainKeys_; }
  QStringList secondKeys() const { return secondKeys_; }
  QStringList closingKeys() const { return closingKeys_; }
  SeriesTrackingActionModel* tracking() const { return tracking_; }
  Q_INVOKABLE QVariantMap rowData(const QString& key) const;
  bool listsOpen() const { return listsPage_ != nullptr; }
  ContentListsPageModel* listsPage() const { return listsPage_.get(); }
  ContentActionFeedback* feedback() { return &feedback_; }

  // Whether the title is shown watched (the watched row's icon).
  bool watched() const { return watched_; }

  // The entry's action; an inactive or busy one does nothing.
  Q_INVOKABLE void activate(const QString& key);
  Q_INVOKABLE void setListsOpen(bool open);
  // The sheet closed (close button, back, a tap outside).
  Q_INVOKABLE void dismiss();
  bool closed() const { return closed_; }

  // The share link of a title: "https://<web host>/detail/<type>/<tmdb id>".
  static QString shareContentUrl(const Channel& title);
  // A film or series with a TMDB id of at least 1.
  static bool canShareContent(const Channel& title);

  // Completes when every action started so far has finished (tests).
  QCoro::Task<void> settled();

 signals:
  void changed();
  void keysChanged();
  void listsOpenChanged();
  void closeRequested();
  void actionFinished();

 private:
  struct Cells;
  void watch();
  void rebuild();
  // The cells the entries read, into the cells' latest values.
  void readCells(state::ProviderContainer& c);
  // A film's download entry, when it can be downloaded (or its download is
  // restricted).
  std::optional<QVariantMap> downloadRow() const;
  void setBusy(const std::string& key, bool on);
  bool busy(const std::string& key) const { return busy_.contains(key); }
  void close();
  QCoro::Task<void> toggleWatched();
  QCoro::Task<void> toggleDismiss();
  QCoro::Task<void> startDownload();
  void share();
  std::string targetId() const;
  std::string downloadSourceId() const;
  void track(QCoro::Task<void> task, const char* tag);

  DetailMoreActionsServices services_;
  Clock& clock_;
  DetailMoreActionsInputs inputs_;
  ContentActionFeedback feedback_;
  std::unique_ptr<ContentListsPageModel> listsPage_;
  std::unique_ptr<Cells> cells_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::set<std::string> busy_;
  bool watched_ = false;
  bool dismissed_ = false;
  bool closed_ = false;
  int running_ = 0;
  QVariantList mainRows_;
  QVariantList secondRows_;
  QStringList mainKeys_;
  QStringList secondKeys_;
  QStringList closingKeys_;
  SeriesTrackingActionModel* tracking_;  // child
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
