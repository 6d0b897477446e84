/*
 * Holds the non-template helpers of the tests: a bounded wait that keeps the Qt event loop
 * turning, a self-removing temporary folder and the lookup of the shared corpus.
 */
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <cstdlib>
#include <random>

namespace ombrix::test {

bool processEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    // Once the limit has passed, the condition gets one last check, so work finished during the
    // final round still counts.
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
    // create_directory answers false when the name is taken, which draws another number; other
    // failures throw and end the loop.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

namespace {

// $OMBRIX_SHARED_DIR when set (a checkout that does not sit beside the shared
// folder), else the folder beside the checkout.
std::filesystem::path sharedDir() {
  const char* dir = std::getenv("OMBRIX_SHARED_DIR");
  // An empty variable counts as unset.
  return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(OMBRIX_SHARED_DIR);
}

}  // namespace

std::filesystem::path corpusPath(const std::string& relative) {
  return sharedDir() / "corpora" / relative;
}

bool hasCorpus() {
  std::error_code ec;
  return std::filesystem::is_directory(sharedDir() / "corpora", ec);
}

}  // namespace ombrix::test
