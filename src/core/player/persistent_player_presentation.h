#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include "base/async/shared_completion.h"
#include "core/player/live_playback_identity.h"

namespace ombrix {

// The player that stays open while the user browses: at most one player
// screen at a time, shown in a layer above every page (full screen) or as the
// mini player in the bottom right corner. Opens are serialised; every open
// and close increases a generation that drops work started before it.
//
// The shown player is the entry: a QObject made by the factory given to
// open() and owned here until dismiss(). A player is shown exactly while an
// entry exists.
//
// Thread affinity: the UI thread.
class PersistentPlayerPresentation : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The application's one presentation")
  Q_PROPERTY(QObject* player READ player NOTIFY changed)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(bool minimized READ isMinimized NOTIFY changed)

 public:
  static constexpr double kMiniMaxWidth = 240;
  static constexpr double kMiniSideMargin = 12;
  static constexpr double kMiniBottomMargin = 88;
  static constexpr double kMiniCornerRadius = 16;

  // The callbacks the shown player installs (cleared by dismiss()).
  struct Callbacks {
    std::function<QCoro::Task<void>(bool allowReviewPrompt, bool animate)> exit;
    std::function<QCoro::Task<void>()> restoreOrientation;
    std::function<QCoro::Task<void>()> restore;
    std::function<void()> back;
    std::function<QCoro::Task<std::optional<LivePlaybackIdentity>>()> readLiveIdentity;
  };
  using EntryFactory = std::function<std::unique_ptr<QObject>()>;
  using Presented = std::function<QCoro::Task<void>()>;

  explicit PersistentPlayerPresentation(QObject* parent = nullptr);
  ~PersistentPlayerPresentation() override;

  // The process-wide presentation.
  static PersistentPlayerPresentation& instance();

  QObject* player() const { return entry_.get(); }
  bool shown() const { return entry_ != nullptr; }
  bool isMinimized() const { return minimized_; }
  const std::optional<std::string>& selectionKey() const { return selectionKey_; }
  uint64_t generation() const { return generation_; }
  // Increases with every player shown.
  uint64_t sessionCounter() const { return sessions_; }
  const Callbacks& callbacks() const { return callbacks_; }
  void installCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
  // Whether a source may still be played and how a blocked one is
  // announced (restoreLiveChannel); empty: every source may be played.
  void setSourceAccess(std::function<bool(const std::string&)> canUse,
                       std::function<void(const std::string&)> notifyBlocked);

  // After the previous open: closes the player shown (its exit runs), then,
  // unless a later open or close came meanwhile or `overlay` (when given)
  // went away, shows the entry made by `makeEntry` full screen.
  // `onPresented` runs once, when that player first minimises or goes.
  QCoro::Task<void> open(EntryFactory makeEntry, Presented onPresented = {},
                         std::optional<std::string> selectionKey = std::nullopt,
                         QObject* overlay = nullptr);
  QCoro::Task<void> minimize();
  QCoro::Task<void> restore();
  // Runs the shown player's exit; one close at a time, shared by callers.
  QCoro::Task<void> close();
  // Removes the entry without running the exit.
  QCoro::Task<void> dismiss();
  // Deletes the entry at once, without its exit or the launch's callback
  // (the application content that made it is going away).
  void discard();
  // True when the minimised player shows this live item and came back (or
  // its source may no longer be used and it was closed).
  QCoro::Task<bool> restoreLiveChannel(std::string channelId,
                                       std::optional<std::string> liveGroupKey,
                                       std::optional<std::string> selectionKey,
                                       std::string sourceId);

  // Back while a player is shown: true when the full-screen player took it
  // (its Back chain ran); false lets the pages handle it.
  Q_INVOKABLE bool handleBack();
  // QML entry points (detached).
  Q_INVOKABLE void requestRestore();
  Q_INVOKABLE void requestClose();
  Q_INVOKABLE void requestMinimize();

  // The entry's rectangle in a view of `width` × `height` with
  // `bottomInset` of safe area.
  static QRectF entryRect(double width, double height, double bottomInset, bool minimized);
  Q_INVOKABLE QRectF entryGeometry(double width, double height, double bottomInset = 0) const {
    return entryRect(width, height, bottomInset, minimized_);
  }

 signals:
  void changed();

 private:
  QCoro::Task<void> runOpen(uint64_t generation, EntryFactory makeEntry, Presented onPresented,
                            std::optional<std::string> selectionKey, QPointer<QObject> overlay,
                            bool guardOverlay);
  QCoro::Task<void> closeCurrent();
  QCoro::Task<void> doClose();
  bool canUse(const std::string& sourceId) const { return !canUse_ || canUse_(sourceId); }
  void announceBlocked(const std::string& sourceId) {
    if (notifyBlocked_) notifyBlocked_(sourceId);
  }

  std::unique_ptr<QObject> entry_;
  uint64_t entryId_ = 0;  // changes with every entry made
  bool minimized_ = false;
  std::optional<std::string> selectionKey_;
  Callbacks callbacks_;
  Presented onPresented_;
  uint64_t generation_ = 0;
  uint64_t sessions_ = 0;
  std::shared_ptr<SharedCompletion> openChain_;
  std::shared_ptr<SharedCompletion> pendingClose_;
  std::function<bool(const std::string&)> canUse_;
  std::function<void(const std::string&)> notifyBlocked_;
};

}  // namespace ombrix
