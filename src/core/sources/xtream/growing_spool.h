#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ombrix {

// A spool file while its download writes it: the download tells when the
// file exists and how many of its bytes are written, and readers on other
// threads read those bytes as they arrive, each at its own position, until
// the download completes (then the end of the file is the end of the list)
// or fails (then the reader throws). The file is read through a descriptor
// opened with it, so that renaming or removing it takes nothing from a
// reader.
//
// Thread-safe: the download's calls come from the HTTP client's network
// thread, readers run on threads of their own.
class GrowingSpool {
 public:
  GrowingSpool() = default;
  ~GrowingSpool();
  GrowingSpool(const GrowingSpool&) = delete;
  GrowingSpool& operator=(const GrowingSpool&) = delete;

  // The download's side, in this order: `opened` once the file exists,
  // `grew` after bytes are written and flushed, then `completed` or
  // `failed`. `opened` throws std::runtime_error when the file cannot be read.
  void opened(const std::filesystem::path& file);
  void grew(int64_t bytesWritten);
  void completed();
  void failed();

  // One reader's view of the spool. Not thread-safe itself: one reader
  // per thread.
  class Reader {
   public:
    // `stopRequested` is asked while the reader waits for bytes; when it
    // returns true the wait ends with std::runtime_error.
    Reader(std::shared_ptr<GrowingSpool> spool, std::function<bool()> stopRequested);

    // The next bytes written (at most 1 MiB), waiting for them; none once
    // a completed download's bytes are all read. Throws std::runtime_error
    // when the download failed or its file cannot be read.
    std::optional<std::string> next();

   private:
    std::shared_ptr<GrowingSpool> spool_;
    std::function<bool()> stopRequested_;
    int64_t position_ = 0;
  };

 private:
  enum class State { waiting, open, completed, failed };

  std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  State state_ = State::waiting;
  int fd_ = -1;
  int64_t written_ = 0;
  int64_t told_ = 0;  // `written_` at the last wake-up of the readers
};

}  // namespace ombrix
