/*
 * Provides one lazily created thread pool for blocking jobs and starts coroutines whose failures
 * end in the log.
 */
#include "base/async/async.h"

#include <QLoggingCategory>

namespace ombrix {

Q_LOGGING_CATEGORY(lcAsync, "ombrix.async")

QThreadPool& backgroundPool() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool();
    p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    p->setObjectName(QStringLiteral("ombrix-background"));
    return p;
  }();
  return *pool;
}

void detach(QCoro::Task<void> task, std::string tag) {
  // Task and tag are parameters, not captures: parameters live in the coroutine frame, while
  // captures would die with this temporary lambda.
  [](QCoro::Task<void> t, std::string tag) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (const std::exception& e) {
      qCWarning(lcAsync).noquote() << QString::fromStdString("[" + tag + "] failed: " + e.what());
    } catch (...) {
      qCWarning(lcAsync).noquote() << QString::fromStdString("[" + tag + "] failed");
    }
  }(std::move(task), std::move(tag));
}

}  // namespace ombrix
