#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>

namespace ombrix::test {

// Runs the Qt event loop until `task` finishes and returns its result
// (rethrowing its exception).
// (QCoro's own waitFor never returns when the task throws.)
template <typename T>
T await(QCoro::Task<T>&& task) {
  QEventLoop loop;
  bool done = false;
  std::exception_ptr error;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  // The coroutine's body runs once; the check reads its resumption as a loop.
  // NOLINTNEXTLINE(bugprone-use-after-move)
  auto run = [](QCoro::Task<T> t, QEventLoop& loop, bool& done, std::exception_ptr& error,
                auto& value) -> QCoro::Task<void> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(t);
        value.emplace(true);
      } else {
        value.emplace(co_await std::move(t));
      }
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto runner = run(std::move(task), loop, done, error, value);
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*value);
}

// Processes Qt events until `condition` holds or `limit` passes; returns the
// condition's last value. For waiting on real I/O, never on timers. The
// default limit is generous for a loaded machine (a 2-core CI runner beside
// other work): a wait that holds returns as soon as it holds.
[[nodiscard]] bool processEventsUntil(const std::function<bool()>& condition,
                                      std::chrono::milliseconds limit = std::chrono::seconds(60));

// A fresh directory under the system temp folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// ../shared/corpora/<relative>, where the shared material sits beside the
// checkout ($OMBRIX_SHARED_DIR/corpora/<relative> when that is set).
std::filesystem::path corpusPath(const std::string& relative);
// True when the shared corpus of real playlists and guides is on this machine.
bool hasCorpus();

}  // namespace ombrix::test

// Skips the calling test when the shared corpus is not on this machine.
#define OMBRIX_REQUIRE_CORPUS() \
  if (!::ombrix::test::hasCorpus()) GTEST_SKIP() << "the shared corpus is not on this machine"
