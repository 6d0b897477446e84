/*
 * Carries a termination signal from the signal handler into the Qt event loop. The handler writes
 * the signal number to one end of a socket pair; a notifier on the other end reads it in the loop,
 * where logging and quitting are allowed.
 */
#include "runtime/platform/termination_signals.h"

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

namespace ombrix {

namespace {

Q_LOGGING_CATEGORY(lcSignals, "ombrix.platform.signals")

int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pipe.
void onSignal(int signal) {
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

void quitOnTerminationSignals() {
  // A second call after a successful one does nothing, so there is a single pair and notifier.
  if (signalPipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
    qCWarning(lcSignals) << "[app] cannot watch termination signals";
    return;
  }
  auto* notifier =
      new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char byte = 0;
    [[maybe_unused]] auto read = ::read(signalPipe[0], &byte, 1);
    qCInfo(lcSignals) << "[app] signal" << int(byte) << "received; quitting";
    QCoreApplication::quit();
  });
  // Handlers go in last, because onSignal needs the open descriptor; if socketpair fails, the
  // signals keep their previous handling.
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &action, nullptr);
}

}  // namespace ombrix
