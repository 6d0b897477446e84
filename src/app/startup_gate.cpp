/*
 * Drives the start-up states through flags that move one way: each step checks the flags before it
 * and ignores calls that come too early, too late or twice. `prepare` builds the content,
 * `contentFrameShown` runs the deferred work, and `tryExit` is the one place where the exit
 * begins, reached after the first frame and after each released hold. State changes end in
 * `changed`, which QML bindings follow.
 */
#include "app/startup_gate.h"

#include <QJSEngine>

#include "app/kit/kit_style.h"
#include "base/async/async.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

namespace {
StartupGate* installedGate = nullptr;
}

StartupGate::StartupGate(Initialize initialize, std::function<void()> onFirstFrame,
                         QColor splashBackground, std::optional<AppLocale> locale, QObject* parent)
    : QObject(parent),
      initialize_(std::move(initialize)),
      onFirstFrame_(std::move(onFirstFrame)),
      splashBackground_(splashBackground),
      locale_(std::move(locale)) {}

StartupGate::~StartupGate() {
  *alive_ = false;
  // A gate that was already replaced must not remove its successor.
  if (installedGate == this) installedGate = nullptr;
}

void StartupGate::setInstance(StartupGate* gate) { installedGate = gate; }

StartupGate* StartupGate::instance() { return installedGate; }

StartupGate* StartupGate::create(QQmlEngine*, QJSEngine*) {
  // Without this the QML engine would take ownership of the singleton and delete it.
  if (installedGate) QJSEngine::setObjectOwnership(installedGate, QJSEngine::CppOwnership);
  return installedGate;
}

void StartupGate::start() { detach(prepare(), "startup"); }

QCoro::Task<void> StartupGate::prepare() {
  const std::weak_ptr<bool> alive = alive_;
  QString failure;
  try {
    if (initialize_) {
      auto preparing = initialize_();
      co_await preparing;
    }
  } catch (const std::exception& e) {
    failure = QString::fromStdString(e.what());
    // An empty `failure` means success below, so an exception with an empty text needs a
    // substitute.
    if (failure.isEmpty()) failure = QStringLiteral("unknown error");
  }
  if (alive.expired()) co_return;  // the gate went away: nothing further
  if (failure.isEmpty()) {
    // Built before `contentReady_` is set, so QML finds `content` in place when it sees the flag.
    if (contentBuilder_ && !content_) {
      content_ = contentBuilder_(*this);
      // Content without a parent is given to the gate and deleted with it; an existing parent
      // keeps it.
      if (content_ && !content_->parent()) content_->setParent(this);
    }
    contentReady_ = true;
    emit changed();
    co_return;
  }
  failed_ = true;
  showSplash_ = false;
  emit changed();
  AppLogger::instance().error(
      "startup", "Ombrix startup: " + failure.toStdString() + " (while preparing the application)");
  emit preparationFailed(failure);
}

void StartupGate::contentFrameShown() {
  if (!contentReady_ || failed_ || firstFrameDone_) return;
  firstFrameDone_ = true;
  if (onFirstFrame_) onFirstFrame_();
  emit changed();
  tryExit();
}

void StartupGate::setReducedMotion(bool reduced) {
  if (reduced == reducedMotion_) return;
  reducedMotion_ = reduced;
  KitStyle::instance().setReducedMotion(reduced);
  // Turned on during the fade: the splash goes at once.
  if (reduced && exiting_ && showSplash_) showSplash_ = false;
  emit changed();
}

void StartupGate::tryExit() {
  if (!firstFrameDone_ || exiting_ || !holds_.empty()) return;
  exiting_ = true;
  // With reduced motion there is no fade to wait for, so the splash goes in the same step.
  if (reducedMotion_) showSplash_ = false;
  emit changed();
}

void StartupGate::fadeFinished() {
  if (!exiting_ || !showSplash_) return;
  showSplash_ = false;
  emit changed();
}

void StartupGate::holdContent(QObject* token) {
  if (!token || exiting_ || failed_) return;
  holds_.insert(token);
}

void StartupGate::releaseContent(QObject* token) {
  // An unknown or already released token has no effect. Otherwise an attempt is requested even if
  // other holds remain; `tryExit` then refuses until the set is empty.
  if (holds_.erase(token) == 0) return;
  if (!exiting_) emit exitAttemptRequested();
}

void StartupGate::frameAfterRelease() { tryExit(); }

}  // namespace ombrix
