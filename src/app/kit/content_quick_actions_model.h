#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app/kit/content_action_feedback.h"
#include "app/kit/content_lists_page_model.h"
#include "base/async/clock.h"
#include "models/channel.h"
#include "models/detail_key.h"
#include "models/epg_program.h"
#include "runtime/state/container.h"

namespace ombrix {

class RecordingAvailability;

// What an item menu needs besides the item.
struct QuickActionsServices {
  state::ProviderContainer* container = nullptr;
  Clock* clock = nullptr;  // the system clock when null
  // The platform's recorder (none on the desktop when null) and its
  // schedule dialog, which answers an optional result (none: the menu
  // stays open).
  const RecordingAvailability* recording = nullptr;
  std::function<QCoro::Task<std::optional<bool>>(Channel, EpgProgram)> scheduleRecording;
  // Pushes a route (the item's detail page).
  std::function<void(const std::string&)> navigate;
};

// The quick-actions menu of one catalogue item (a live channel, film,
// series, add-on item or TMDB-only favourite): its header, the rows that
// apply to the item with their states, the actions they run with their
// short feedback, and the switch to the lists page. Given an upcoming
// programme it is the programme view instead (`hasProgramme`): a header,
// the description and, where a recorder exists, the record row.
//
// Rows are maps {key, title, subtitle, glyph, enabled, busy, selected,
// chevron}; keys: "continue", "favorite", "record", "replay", "quality",
// "watched", "lists" (first group), "history", "recommendation" (second
// group).
//
// A busy row ignores a second activation until its action ends; results
// that arrive after the menu closed, or (favourites) after the profile
// changed, show nothing.
//
// Thread affinity: the UI thread.
class ContentQuickActionsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by showContentQuickActionsSheet")
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString imageSource READ imageSource CONSTANT)
  Q_PROPERTY(bool wideImage READ wideImage CONSTANT)
  Q_PROPERTY(QString metaLine READ metaLine CONSTANT)
  Q_PROPERTY(QStringList extraLines READ extraLines CONSTANT)
  Q_PROPERTY(qreal rating READ rating CONSTANT)
  Q_PROPERTY(QVariantList mainRows READ mainRows NOTIFY changed)
  Q_PROPERTY(QVariantList secondRows READ secondRows NOTIFY changed)
  // The rows' keys of each group; they change only when rows come or go, so
  // views keep their row items (and the focus) across state changes.
  Q_PROPERTY(QStringList mainKeys READ mainKeys NOTIFY keysChanged)
  Q_PROPERTY(QStringList secondKeys READ secondKeys NOTIFY keysChanged)
  Q_PROPERTY(bool hasProgramme READ hasProgramme CONSTANT)
  Q_PROPERTY(QString programmeDescription READ programmeDescription CONSTANT)
  Q_PROPERTY(bool listsOpen READ listsOpen NOTIFY listsOpenChanged)
  Q_PROPERTY(ombrix::ContentListsPageModel* listsPage READ listsPage NOTIFY listsOpenChanged)
  Q_PROPERTY(ombrix::ContentActionFeedback* feedback READ feedback CONSTANT)

 public:
  ContentQuickActionsModel(QuickActionsServices services, Channel channel,
                           std::optional<EpgProgram> programme = std::nullopt,
                           std::function<void()> onChangeQuality = {}, QObject* parent = nullptr);
  ~ContentQuickActionsModel() override;

  QString title() const;
  QString imageSource() const;
  bool wideImage() const;
  QString metaLine() const;
  QStringList extraLines() const;
  qreal rating() const;
  QVariantList mainRows() const { return mainRows_; }
  QVariantList secondRows() const { return secondRows_; }
  QStringList mainKeys() const { return mainKeys_; }
  QStringList secondKeys() const { return secondKeys_; }
  // The row of `key` in either group; empty when there is none.
  Q_INVOKABLE QVariantMap rowData(const QString& key) const;
  bool hasProgramme() const { return programme_.has_value(); }
  QString programmeDescription() const;
  bool listsOpen() const { return listsPage_ != nullptr; }
  ContentListsPageModel* listsPage() const { return listsPage_.get(); }
  ContentActionFeedback* feedback() { return &feedback_; }

  // The row's action; a disabled or busy row does nothing.
  Q_INVOKABLE void activate(const QString& key);
  // Shows the lists page (true) or returns to the main page.
  Q_INVOKABLE void setListsOpen(bool open);
  // The menu closed without a result (close button, Escape, back, a tap
  // outside); also how the view reports a close it did itself.
  Q_INVOKABLE void dismiss();

  bool closed() const { return closed_; }
  // The menu's answer: the item after Replay.
  const std::optional<Channel>& result() const { return result_; }
  // Called once when the menu closes, with its answer.
  void onFinished(std::function<void(std::optional<Channel>)> callback) {
    onFinished_ = std::move(callback);
  }
  // The programme the record row records: none without a recorder or a
  // programme airing now.
  std::optional<EpgProgram> currentRecordingProgram() const;

  // A key's scroll step in the programme view: Page Up/Down, and Arrow
  // Up/Down in TV mode, move by 0.8 of the viewport within the scroll
  // range. The new offset, or none when the key is another or the offset
  // would not change (the key is then left to others).
  Q_INVOKABLE static QVariant programmeScrollStep(int key, bool tv, qreal offset, qreal viewport,
                                                  qreal contentHeight);

 signals:
  void changed();
  void keysChanged();
  void listsOpenChanged();
  // The view closes the menu; the answer is already settled.
  void closeRequested();

 private:
  struct Inputs;
  void watch();
  void rebuild();
  // The cells the rows read, into the inputs.
  void readCells(state::ProviderContainer& c);
  void readSeriesCells(state::ProviderContainer& c);
  void readLiveCells(state::ProviderContainer& c);
  // Whether the item is a favourite, and by which references.
  void placeFavorite();
  void placeWatched();
  void buildRows();
  void publishRows();
  void finish(std::optional<Channel> result);
  bool busy(const std::string& key) const { return busy_.contains(key); }
  void setBusy(const std::string& key, bool on);
  QCoro::Task<void> toggleFavorite();
  QCoro::Task<void> toggleWatched();
  QCoro::Task<void> removeFromHistory();
  QCoro::Task<void> toggleDismiss();
  QCoro::Task<void> recordProgram(EpgProgram programme);
  void invalidateProgress();

  QuickActionsServices services_;
  Clock& clock_;
  Channel channel_;
  std::optional<EpgProgram> programme_;
  std::function<void()> onChangeQuality_;
  std::function<void(std::optional<Channel>)> onFinished_;
  ContentActionFeedback feedback_;
  std::unique_ptr<ContentListsPageModel> listsPage_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::unique_ptr<Inputs> inputs_;
  std::set<std::string> busy_;
  QVariantList mainRows_;
  QVariantList secondRows_;
  QStringList mainKeys_;
  QStringList secondKeys_;
  bool closed_ = false;
  bool variantRefsWatched_ = false;
  std::unordered_set<DetailKey> detailTitleWatched_;
  std::optional<Channel> result_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Opens the quick-actions menu of `channel` where the application shows
// menus (a bottom sheet; the dialog form in TV mode); completes with the
// item when the user picked Replay and with none otherwise (also when no
// view shows menus). `onChangeQuality`, when given, offers "Change quality"
// for an item with two or more quality variants; the menu closes before it
// runs.
QCoro::Task<std::optional<Channel>> showContentQuickActionsSheet(
    Channel channel, std::function<void()> onChangeQuality = {});
// The programme view of an upcoming guide programme of `channel`;
// completes when the menu closes.
QCoro::Task<void> showUpcomingProgrammeActions(Channel channel, EpgProgram programme);

// Where the application shows item menus: the view (AppShell.qml) listens
// to `sheetRequested`, opens ContentQuickActionsSheet on the model and
// reports its close through it; the host deletes the model afterwards. The
// host made last serves the functions above while it lives.
//
// Thread affinity: the UI thread.
class ContentQuickActionsHost : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the application content")

 public:
  explicit ContentQuickActionsHost(QuickActionsServices services, QObject* parent = nullptr);
  ~ContentQuickActionsHost() override;

  static ContentQuickActionsHost* installed();
  QCoro::Task<std::optional<Channel>> open(Channel channel, std::optional<EpgProgram> programme,
                                           std::function<void()> onChangeQuality);

 signals:
  void sheetRequested(ombrix::ContentQuickActionsModel* model);

 private:
  QuickActionsServices services_;
};

}  // namespace ombrix
