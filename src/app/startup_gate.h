#pragma once

#include <functional>
#include <set>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>

#include "runtime/l10n/app_locale.h"

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The start-up gate: shows the splash while the preparation runs behind
// it, then the content under the splash, and lets the splash go once the
// first content frame was drawn and no view holds it any more. A failed
// preparation replaces everything with the minimal error view and never
// starts the deferred services.
//
// States: preparing → ready (content built) → settled (first content frame,
// deferred services started) → exiting (fade) → done; or failed.
//
// The view (Main.qml) binds to the flags, reports the first content frame
// (`contentFrameShown`) and the end of the fade (`fadeFinished`). Thread
// affinity: the UI thread.
class StartupGate : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool contentReady READ contentReady NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  Q_PROPERTY(bool showSplash READ showSplash NOTIFY changed)
  Q_PROPERTY(bool exiting READ exiting NOTIFY changed)
  Q_PROPERTY(bool firstFrameDone READ firstFrameDone NOTIFY changed)
  Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY changed)
  Q_PROPERTY(QColor splashBackground READ splashBackground CONSTANT)
  Q_PROPERTY(int fadeDuration READ fadeDuration CONSTANT)
  Q_PROPERTY(QObject* content READ content NOTIFY changed)

 public:
  using Initialize = std::function<QCoro::Task<void>()>;

  StartupGate(Initialize initialize, std::function<void()> onFirstFrame, QColor splashBackground,
              std::optional<AppLocale> locale, QObject* parent = nullptr);
  ~StartupGate() override;

  // The gate QML sees; set by `main` before the view loads.
  static void setInstance(StartupGate* gate);
  static StartupGate* instance();
  static StartupGate* create(QQmlEngine*, QJSEngine*);

  // Builds the application content once the preparation succeeded; the
  // gate keeps what it returns (QML reads it as `content`).
  void setContentBuilder(std::function<QObject*(StartupGate&)> builder) {
    contentBuilder_ = std::move(builder);
  }
  QObject* content() const { return content_; }

  // Runs the preparation; the outcome shows through the flags.
  void start();

  bool contentReady() const { return contentReady_; }
  bool failed() const { return failed_; }
  bool showSplash() const { return showSplash_; }
  bool exiting() const { return exiting_; }
  bool firstFrameDone() const { return firstFrameDone_; }
  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool reduced);
  QColor splashBackground() const { return splashBackground_; }
  const std::optional<AppLocale>& locale() const { return locale_; }
  int fadeDuration() const { return 120; }
  size_t holdCount() const { return holds_.size(); }

  // The view drew its first frame with the content.
  Q_INVOKABLE void contentFrameShown();
  // The fade-out ended.
  Q_INVOKABLE void fadeFinished();
  // A view keeps the splash up while it holds (ignored once it is leaving).
  Q_INVOKABLE void holdContent(QObject* token);
  // Releases a hold; the exit is tried again after the next frame
  // (`frameAfterRelease`).
  Q_INVOKABLE void releaseContent(QObject* token);
  // The frame after a release was drawn.
  Q_INVOKABLE void frameAfterRelease();

 signals:
  void changed();
  // A release happened: the view calls `frameAfterRelease` after its next frame.
  void exitAttemptRequested();
  // The preparation failed ("while preparing the application").
  void preparationFailed(const QString& error);

 private:
  QCoro::Task<void> prepare();
  void tryExit();

  Initialize initialize_;
  std::function<QObject*(StartupGate&)> contentBuilder_;
  QObject* content_ = nullptr;
  std::function<void()> onFirstFrame_;
  QColor splashBackground_;
  std::optional<AppLocale> locale_;
  bool contentReady_ = false;
  bool failed_ = false;
  bool showSplash_ = true;
  bool firstFrameDone_ = false;
  bool exiting_ = false;
  bool reducedMotion_ = false;
  std::set<QObject*> holds_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
