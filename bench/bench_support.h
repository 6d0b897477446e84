#pragma once

// Helpers the benchmarks share: running a task to its end on a local event
// loop, and a fresh scratch folder.

#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QEventLoop>

namespace ombrix::bench {

// Runs `task` on a local event loop until it ends; its value, or its exception
// rethrown.
template <typename T>
T runToEnd(QCoro::Task<T>&& task) {
  QEventLoop loop;
  std::optional<T> value;
  std::exception_ptr error;
  auto wrapper = [](QCoro::Task<T> t, QEventLoop& l, std::optional<T>& v,
                    std::exception_ptr& e) -> QCoro::Task<void> {
    try {
      v.emplace(co_await std::move(t));
    } catch (...) {
      e = std::current_exception();
    }
    l.quit();
  };
  auto w = wrapper(std::move(task), loop, value, error);
  if (!value && !error) loop.exec();
  if (error) std::rethrow_exception(error);
  return std::move(*value);
}

inline void runToEnd(QCoro::Task<void>&& task) {
  auto wrapped = [](QCoro::Task<void> t) -> QCoro::Task<int> {
    co_await std::move(t);
    co_return 0;
  };
  runToEnd(wrapped(std::move(task)));
}

// An empty folder `name` under the system's temporary folder.
inline std::filesystem::path freshDir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace ombrix::bench
