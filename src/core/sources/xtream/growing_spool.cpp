#include "core/sources/xtream/growing_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace ombrix {

namespace {

constexpr int64_t kReadChunk = int64_t{1} << 20;
// Readers wake up at most once per this many new bytes (and at the end):
// the parse then takes its bytes in pieces worth a call.
constexpr int64_t kWakeStep = int64_t{256} << 10;
// How often a waiting reader asks whether it should stop.
constexpr auto kStopPoll = std::chrono::milliseconds(20);

}  // namespace

GrowingSpool::~GrowingSpool() {
  if (fd_ >= 0) ::close(fd_);
}

void GrowingSpool::opened(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    failed();
    throw std::runtime_error(std::string("Cannot read the spool file: ") + std::strerror(error));
  }
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  state_ = State::open;
  changed_.notify_all();
}

void GrowingSpool::grew(int64_t bytesWritten) {
  std::lock_guard lock(mutex_);
  written_ = std::max(written_, bytesWritten);
  if (written_ - told_ < kWakeStep) return;
  told_ = written_;
  changed_.notify_all();
}

void GrowingSpool::completed() {
  std::lock_guard lock(mutex_);
  state_ = fd_ >= 0 ? State::completed : State::failed;
  changed_.notify_all();
}

void GrowingSpool::failed() {
  std::lock_guard lock(mutex_);
  state_ = State::failed;
  changed_.notify_all();
}

GrowingSpool::Reader::Reader(std::shared_ptr<GrowingSpool> spool,
                             std::function<bool()> stopRequested)
    : spool_(std::move(spool)), stopRequested_(std::move(stopRequested)) {}

std::optional<std::string> GrowingSpool::Reader::next() {
  GrowingSpool& s = *spool_;
  int fd = -1;
  int64_t available = 0;
  {
    std::unique_lock lock(s.mutex_);
    while (true) {
      if (s.state_ == State::failed) {
        throw std::runtime_error("The list's download ended before its end");
      }
      const bool ended = s.state_ == State::completed;
      if (s.state_ != State::waiting &&
          (s.written_ - position_ >= kWakeStep || (ended && s.written_ > position_))) {
        break;
      }
      if (ended) return std::nullopt;
      if (stopRequested_ && stopRequested_()) {
        throw std::runtime_error("The list's reading was stopped");
      }
      s.changed_.wait_for(lock, kStopPoll);
    }
    fd = s.fd_;
    available = s.written_ - position_;
  }
  // The descriptor lives as long as the spool, which this reader holds.
  std::string chunk(static_cast<size_t>(std::min(available, kReadChunk)), '\0');
  size_t done = 0;
  while (done < chunk.size()) {
    const ssize_t n = ::pread(fd, chunk.data() + done, chunk.size() - done,
                              static_cast<off_t>(position_ + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("Cannot read the spool file: ") + std::strerror(errno));
    }
    if (n == 0) throw std::runtime_error("Cannot read the spool file: it is shorter than written");
    done += static_cast<size_t>(n);
  }
  position_ += static_cast<int64_t>(done);
  return chunk;
}

}  // namespace ombrix
