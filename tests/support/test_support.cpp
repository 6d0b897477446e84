#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <random>

namespace ombrix::test {

bool processEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > limit.count()) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents();
    QThread::usleep(200);
  }
  return true;
}

TempDir::TempDir() {
  std::random_device rd;
  std::mt19937_64 rng(rd());
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("ombrix-test-" + std::to_string(rng()));
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path corpusPath(const std::string& relative) {
  return std::filesystem::path(OMBRIX_SHARED_DIR) / "corpora" / relative;
}

bool hasCorpus() {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path(OMBRIX_SHARED_DIR) / "corpora", ec);
}

}  // namespace ombrix::test
