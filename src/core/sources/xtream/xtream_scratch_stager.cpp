#include "core/sources/xtream/xtream_scratch_stager.h"

#include "base/io/path_not_found_exception.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "base/async/async.h"
#include "base/io/freed_memory.h"
#include "data/local/repositories/catalogue_scratch_file.h"

namespace ombrix {

namespace {

// Reads a spool in chunks; throws with the system's reason on a read error.
class SpoolReader {
 public:
  explicit SpoolReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
    if (!file_) {
      const int error = errno;
      // A spool removed by another hand: the caller may download it again.
      if (error == ENOENT) {
        throw PathNotFoundException(path, "Cannot read stream spool",
                                    OsError{std::strerror(error), error});
      }
      throw std::runtime_error(std::string("Cannot read stream spool: ") + std::strerror(error));
    }
  }
  ~SpoolReader() { std::fclose(file_); }
  SpoolReader(const SpoolReader&) = delete;
  SpoolReader& operator=(const SpoolReader&) = delete;

  std::optional<std::string> next() {
    std::string chunk(kChunkSize, '\0');
    const size_t n = std::fread(chunk.data(), 1, chunk.size(), file_);
    if (n == 0) {
      if (std::ferror(file_)) throw std::runtime_error("Cannot read stream spool");
      return std::nullopt;
    }
    chunk.resize(n);
    return chunk;
  }

 private:
  static constexpr size_t kChunkSize = 1 << 20;
  FILE* file_;
};

}  // namespace

XtreamScratchResult stageXtreamCatalogueToScratchNow(const XtreamScratchRequest& request) {
  CatalogueScratchFile db(request.scratchPath);

  XtreamScratchResult result;
  const std::string& runId = request.sourceId;
  // Each stream list is parsed on a thread of its own while this thread
  // writes the batches; a small queue bounds the rows held in memory.
  struct Queued {
    XtreamCatalogueType type;
    XtreamCatalogueBatch batch;
  };
  struct Pipeline {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Queued> queue;
    size_t producing = 0;
    bool stopped = false;
    std::exception_ptr failure;
  } pipe;
  const size_t capacity = 2 * std::max<size_t>(request.inputs.size(), 1);
  struct Stopped {};
  std::vector<std::thread> parsers;
  pipe.producing = request.inputs.size();
  for (const auto& input : request.inputs) {
    parsers.emplace_back([&pipe, &request, &input, capacity] {
      try {
        SpoolReader spool(input.spoolPath);
        parseXtreamCatalogueWireStream(
            request.batchSize, input.categories, request.hiddenCategoryIds, request.sourceId,
            [&spool] { return spool.next(); }, input.type,
            [&](XtreamCatalogueBatch&& batch) {
              std::unique_lock lock(pipe.mutex);
              pipe.changed.wait(lock, [&] { return pipe.stopped || pipe.queue.size() < capacity; });
              if (pipe.stopped) throw Stopped{};
              pipe.queue.push_back(Queued{input.type, std::move(batch)});
              pipe.changed.notify_all();
            });
      } catch (const Stopped&) {
      } catch (...) {
        std::lock_guard lock(pipe.mutex);
        if (!pipe.failure) pipe.failure = std::current_exception();
        pipe.stopped = true;
      }
      std::lock_guard lock(pipe.mutex);
      --pipe.producing;
      pipe.changed.notify_all();
    });
  }
  auto stopParsers = [&] {
    {
      std::lock_guard lock(pipe.mutex);
      pipe.stopped = true;
      pipe.changed.notify_all();
    }
    for (auto& t : parsers) t.join();
    parsers.clear();
  };
  try {
    while (true) {
      Queued item;
      {
        std::unique_lock lock(pipe.mutex);
        pipe.changed.wait(
            lock, [&] { return !pipe.queue.empty() || pipe.producing == 0 || pipe.failure; });
        if (pipe.failure) std::rethrow_exception(pipe.failure);
        if (pipe.queue.empty()) break;
        item = std::move(pipe.queue.front());
        pipe.queue.pop_front();
        pipe.changed.notify_all();
      }
      XtreamCatalogueBatch& batch = item.batch;
      for (size_t i = 0; i < batch.channels.size(); ++i) {
        const auto& row = batch.channels[i];
        db.insertChannel(runId, row, batch.categoryOrders[i], batch.wireOrders[i]);
        if (!result.archiveStreamId && item.type == XtreamCatalogueType::live &&
            row.tvArchive.hasValue() && row.tvArchive.value()) {
          result.archiveStreamId = row.sourceLocalRef.value();
        }
      }
      for (const auto& category : batch.categories) db.insertCategory(runId, category);
      for (const auto& link : batch.links) db.insertLink(runId, link);
      if (request.pause.count() > 0) std::this_thread::sleep_for(request.pause);
      if (batch.isLast) result.elementCounts[item.type] = batch.elementCount.value_or(0);
    }
  } catch (...) {
    stopParsers();
    throw;
  }
  stopParsers();

  result.channelCount = db.finish();
  return result;
}

QCoro::Task<XtreamScratchResult> stageXtreamCatalogueToScratch(XtreamScratchRequest request) {
  auto job = [request = std::move(request)] {
    // The parse threads' batches are freed by now but stay mapped in their
    // allocator arenas; hand them back before the publication needs memory.
    struct GiveBackOnReturn {
      ~GiveBackOnReturn() { giveBackFreedMemory(); }
    } giveBack;
    return stageXtreamCatalogueToScratchNow(request);
  };
  co_return co_await runInBackground(std::move(job));
}

}  // namespace ombrix
