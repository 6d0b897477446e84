/*
 * Shows one message at a time, with a single timer serving both as its lifetime and as the shown
 * flag.
 */
#include "app/snack_bar_host.h"

#include <QJSEngine>

namespace ombrix {

SnackBarHost::SnackBarHost(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

SnackBarHost::~SnackBarHost() = default;

SnackBarHost& SnackBarHost::instance() {
  static SnackBarHost* host = new SnackBarHost();  // lives as long as the process
  return *host;
}

SnackBarHost* SnackBarHost::create(QQmlEngine*, QJSEngine*) {
  SnackBarHost* host = &instance();
  // Without this the QML engine could delete the process-wide object.
  QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
  return host;
}

void SnackBarHost::show(const QString& message) {
  message_ = message;
  // Set before changed(), because shown() reads the timer.
  timer_ = clock_.schedule(kShowFor, [this] { dismiss(); });
  emit changed();
}

void SnackBarHost::dismiss() {
  if (!timer_) return;
  timer_.reset();
  emit changed();
}

void showOmbrixSnackBar(const QString& message) { SnackBarHost::instance().show(message); }

}  // namespace ombrix
