/*
 * Sends short messages to the mounted toaster, or else to a host that keeps a single snack bar. In
 * the host, a non-null `timer_` is what counts as shown, so showing, timing out and hiding all
 * work by setting or moving that pointer.
 */
#include "app/kit/snack_bar_host.h"

#include <QJSEngine>

#include "app/kit/toaster.h"

namespace ombrix {

namespace {

// The toast shown last through the messenger; never cleared (dismissing a
// toast that has gone does nothing).
std::optional<ToastHandle>& currentToast() {
  static std::optional<ToastHandle> slot;
  return slot;
}

}  // namespace

SnackBarHost::SnackBarHost(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

SnackBarHost::~SnackBarHost() = default;

SnackBarHost& SnackBarHost::instance() {
  static SnackBarHost* host = new SnackBarHost();  // lives as long as the process
  return *host;
}

SnackBarHost* SnackBarHost::create(QQmlEngine*, QJSEngine*) {
  SnackBarHost* host = &instance();
  // The engine must not delete an object that C++ callers also reach through `instance()`.
  QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
  return host;
}

void SnackBarHost::showSnackBar(SnackBar bar) {
  bar_ = std::move(bar);
  timer_ = clock_.schedule(bar_.duration, [this] { hideCurrent(); });
  emit changed();
}

void SnackBarHost::show(const QString& message) { showSnackBar(SnackBar{message}); }

void SnackBarHost::hideCurrent() {
  // With nothing shown, a second hide emits no signal.
  if (!timer_) return;
  // May run inside the timer's own callback: the timer goes with the next one.
  retired_ = std::move(timer_);
  emit changed();
}

void SnackBarHost::pressAction() {
  if (!timer_) return;
  // Copied first, because hiding emits `changed`, and a handler could show another bar and
  // overwrite `bar_`. The action runs last, so a message it shows isn't hidden again.
  const std::optional<SnackBarAction> action = bar_.action;
  hideCurrent();
  if (action && action->onPressed) action->onPressed();
}

void ToastMessenger::showText(const QString& message) {
  SnackBar bar;
  bar.content = message;
  bar.duration = Millis(4000);
  showToast(&SnackBarHost::instance(), bar);
}

void ToastMessenger::showToast(SnackBarHost* messenger, const SnackBar& bar, const QString& icon) {
  // The toaster takes precedence, and `messenger` isn't touched on this path.
  if (Toaster* toaster = Toaster::mounted()) {
    currentToast() = toaster->show(bar, icon);
    return;
  }
  if (messenger) messenger->showSnackBar(bar);
}

void ToastMessenger::hideCurrentToast(SnackBarHost* messenger) {
  if (currentToast()) currentToast()->dismiss();
  if (messenger) messenger->hideCurrent();
}

void showSnackBarOn(SnackBarHost* messenger, const QString& message, SnackBarOptions options) {
  if (options.hideCurrent && messenger) ToastMessenger::hideCurrentToast(messenger);
  if (!messenger) return;
  ToastMessenger::showToast(
      messenger, SnackBar{message, std::move(options.action), options.duration}, options.icon);
}

void showSnackBar(const QString& message, SnackBarOptions options) {
  showSnackBarOn(&SnackBarHost::instance(), message, std::move(options));
}

}  // namespace ombrix
