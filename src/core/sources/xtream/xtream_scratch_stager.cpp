/*
 * Turns Xtream list spools into one scratch SQLite file through a pipeline of parser threads and a
 * single writer. Each list's parser reads chunks and pushes row batches into a bounded queue;
 * write() drains it, gives the items their ids and finishes the file. They meet in Shared, where
 * one mutex and one condition variable cover the queue and the end flags. The writer ends normally
 * only when the input is closed, no parser is left and the queue is empty. The first parser error
 * stops the other threads and is rethrown by the writer.
 */
#include "core/sources/xtream/xtream_scratch_stager.h"

#include "base/io/path_not_found_exception.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "base/async/async.h"
#include "base/crypto/digest.h"
#include "base/io/freed_memory.h"
#include "data/local/db/work_progress.h"
#include "data/local/repositories/catalogue_scratch_file.h"

namespace ombrix {

namespace {

// Reads a spool in chunks; throws with the system's reason on a read error.
class SpoolReader {
 public:
  explicit SpoolReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
    if (!file_) {
      // Saved first, since a later library call may overwrite errno.
      const int error = errno;
      // A spool removed by another hand: the caller may download it again.
      if (error == ENOENT) {
        throw PathNotFoundException(path, "Cannot read stream spool",
                                    OsError{std::strerror(error), error});
      }
      throw std::runtime_error(std::string("Cannot read stream spool: ") + std::strerror(error));
    }
  }
  // Needs no null check: when the open fails the constructor throws, and then the destructor does
  // not run.
  ~SpoolReader() { std::fclose(file_); }
  SpoolReader(const SpoolReader&) = delete;
  SpoolReader& operator=(const SpoolReader&) = delete;

  std::optional<std::string> next() {
    std::string chunk(kChunkSize, '\0');
    const size_t n = std::fread(chunk.data(), 1, chunk.size(), file_);
    // A short read is handed on as it is; only a read of zero bytes has to be told apart as error
    // or end of file.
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

// The parser threads hold a plain pointer to this object, so it must outlive them. write() sees to
// that by joining them all before it returns or throws.
struct XtreamScratchStaging::Shared {
  struct Queued {
    XtreamCatalogueType type;
    XtreamCatalogueBatch batch;
  };
  // Thrown inside the threads once they are told to stop.
  struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("The catalogue staging was stopped") {}
  };

  XtreamScratchRequest request;  // its inputs are not read
  // Counted in batches, not rows; configure() replaces it.
  size_t capacity = 6;
  std::atomic<int64_t> bytes{0};
  std::atomic<int64_t> rows{0};
  std::atomic<bool> resyncIndexes{true};

  std::mutex mutex;  // guards everything below
  std::condition_variable changed;
  std::deque<Queued> queue;
  std::vector<std::thread> parsers;
  // Parsers started and not yet ended. A parser queues its last batch before it lowers this, so
  // zero together with an empty queue means nothing more can come.
  size_t producing = 0;
  bool closed = false;   // no list comes after the ones added
  bool stopped = false;  // the threads end at their next batch
  // The first parser error; later ones are dropped. It is set together with `stopped`.
  std::exception_ptr failure;
  std::shared_ptr<db::WorkProgress> finishProgress;  // told the file's finish

  // Runs before any thread starts, so it takes no lock. The inputs are left out because each one
  // goes to its own parser.
  void configure(const XtreamScratchRequest& from, size_t expectedLists) {
    request.sourceId = from.sourceId;
    request.hiddenCategoryIds = from.hiddenCategoryIds;
    request.batchSize = from.batchSize;
    request.pause = from.pause;
    request.scratchPath = from.scratchPath;
    // Room for two batches per list, going by the larger count: 3 expected lists and 2 inputs give
    // 6. The 1 keeps the capacity above zero, with which no parser could ever push.
    capacity = 2 * std::max<size_t>({expectedLists, from.inputs.size(), 1});
  }

  // Under `mutex`.
  void startParser(XtreamScratchInput input) {
    ++producing;
    try {
      parsers.emplace_back([this, input = std::move(input)] { parse(input); });
    } catch (...) {
      // No thread came of it. A count left raised would keep a closed staging waiting for a parser
      // that does not exist.
      --producing;
      throw;
    }
  }

  void parse(const XtreamScratchInput& input) {
    try {
      // Takes the mutex, so it must not be called with the mutex held.
      auto stopRequested = [this] {
        std::lock_guard lock(mutex);
        return stopped;
      };
      std::optional<SpoolReader> spool;
      std::optional<GrowingSpool::Reader> growing;
      if (input.growing) {
        growing.emplace(input.growing, stopRequested);
      } else {
        spool.emplace(input.spoolPath);
      }
      auto next = [&]() -> std::optional<std::string> {
        // Asked before every chunk, so a stop is noticed even while a list yields no batch.
        if (stopRequested()) throw Stopped{};
        std::optional<std::string> chunk;
        try {
          chunk = growing ? growing->next() : spool->next();
        } catch (...) {
          // A growing spool's wait ends with an error once the staging stops.
          if (stopRequested()) throw Stopped{};
          throw;
        }
        if (chunk) bytes.fetch_add(static_cast<int64_t>(chunk->size()), std::memory_order_relaxed);
        return chunk;
      };
      parseXtreamCatalogueWireStream(
          request.batchSize, input.categories, request.hiddenCategoryIds, request.sourceId, next,
          input.type, [&](XtreamCatalogueBatch&& batch) {
            std::unique_lock lock(mutex);
            // Holds the parser back while the queue is full. `stopped` is part of the condition
            // because a writer that has failed takes nothing more out, and the parser would wait
            // forever.
            changed.wait(lock, [&] { return stopped || queue.size() < capacity; });
            if (stopped) throw Stopped{};
            queue.push_back(Queued{input.type, std::move(batch)});
            // Parsers and the writer wait on the same condition variable, so all are woken; waking
            // just one could pick another parser and leave the writer asleep.
            changed.notify_all();
          });
    } catch (const Stopped&) {
    } catch (...) {
      // Stopped is caught before this, so a requested stop is not recorded as a failure.
      std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
      stopped = true;
    }
    std::lock_guard lock(mutex);
    --producing;
    changed.notify_all();
  }

  // Tells the parsers to stop and waits for them; none starts after this.
  void stopParsers() {
    std::vector<std::thread> running;
    {
      std::lock_guard lock(mutex);
      stopped = true;
      changed.notify_all();
      // The threads are taken out under the lock but joined without it, because each needs the
      // mutex to end. A second call finds an empty vector and returns at once.
      running.swap(parsers);
    }
    for (auto& t : running) t.join();
  }

  // The writer's loop, until every list added before the close is written.
  XtreamScratchResult write() {
    XtreamScratchResult result;
    const std::string& runId = request.sourceId;
    try {
      // The items are numbered as they are written: one random UUID with the
      // items counted in its last 48 bits, so that they arrive in key order
      // and go straight into the file's keyed tables, and 74 random bits keep
      // them apart from every other staging's.
      CatalogueScratchFile db(request.scratchPath,
                              CatalogueScratchFile::Arrival::keyOrderWithDuplicates);
      UuidText uuid;
      uuidV4Into(uuid);
      // The number runs on across all lists and batches, so ids do not repeat when rows of several
      // lists interleave.
      uint64_t numbered = 0;
      auto numberItem = [&](LocalChannelsRowPatch& row, LocalChannelCategoriesRowPatch& link) {
        // Compared while both still carry the parser's id; after this the two are replaced
        // together.
        if (link.channelId.value() != row.id.value()) {
          throw std::logic_error("XtreamScratchStaging: a link that is not its item's");
        }
        uint64_t count = numbered++;
        // Writes the count as 12 hex digits from the last character backwards: 26 is 0x1a, so the
        // text ends in "00000000001a". Leading zeros make text order equal to number order.
        for (size_t d = 0; d < 12; ++d, count >>= 4) {
          uuid[uuid.size() - 1 - d] = "0123456789abcdef"[count & 0xF];
        }
        std::string id(uuid.data(), uuid.size());
        link.channelId = id;
        row.id = std::move(id);
      };
      while (true) {
        Queued item;
        {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] {
            // The writer sleeps only while a batch may still come. A queue that is empty for the
            // moment is not the end as long as a parser runs or a list may be added.
            return !queue.empty() || (closed && producing == 0) || failure || stopped;
          });
          // Looked at before `stopped`, which a parser error sets as well; the other way round the
          // caller would get the stop message instead of the real error.
          if (failure) std::rethrow_exception(failure);
          if (stopped) throw Stopped{};
          if (queue.empty()) break;
          // Moved out under the lock so that the inserts below run without it and the parsers can
          // go on queueing.
          item = std::move(queue.front());
          queue.pop_front();
          changed.notify_all();
        }
        XtreamCatalogueBatch& batch = item.batch;
        // Links and channels are matched by index in the loop below.
        if (batch.links.size() != batch.channels.size()) {
          throw std::logic_error("XtreamScratchStaging: a batch without one link per item");
        }
        for (size_t i = 0; i < batch.channels.size(); ++i) {
          auto& row = batch.channels[i];
          numberItem(row, batch.links[i]);
          db.insertChannel(runId, row, batch.categoryOrders[i], batch.wireOrders[i]);
          if (!result.archiveStreamId && item.type == XtreamCatalogueType::live &&
              row.tvArchive.hasValue() && row.tvArchive.value()) {
            result.archiveStreamId = row.sourceLocalRef.value();
          }
        }
        rows.fetch_add(static_cast<int64_t>(batch.channels.size()), std::memory_order_relaxed);
        for (const auto& category : batch.categories) db.insertCategory(runId, category);
        // Must follow the channel loop, which puts the new ids into the links.
        for (const auto& link : batch.links) db.insertLink(runId, link);
        // Sleeps without the mutex; the parsers can fill the queue meanwhile.
        if (request.pause.count() > 0) std::this_thread::sleep_for(request.pause);
        if (batch.isLast) result.elementCounts[item.type] = batch.elementCount.value_or(0);
      }
      // Joins the parsers before the file is finished, and sets `stopped` so that a later add()
      // starts nothing.
      stopParsers();
      std::shared_ptr<db::WorkProgress> progress;
      {
        std::lock_guard lock(mutex);
        progress = finishProgress;
      }
      if (progress) progress->setRowsPerStep(rows.load(std::memory_order_relaxed));
      result.channelCount = db.finish(resyncIndexes.load(), progress.get());
    } catch (...) {
      // Parsers may be waiting for room in the queue; this wakes and joins them. Only then is the
      // queue cleared, so no batch can slip in afterwards.
      stopParsers();
      std::lock_guard lock(mutex);
      queue.clear();
      throw;
    }
    return result;
  }
};

XtreamScratchStaging::XtreamScratchStaging(const XtreamScratchRequest& request,
                                           size_t expectedLists)
    : shared_(std::make_shared<Shared>()) {
  shared_->configure(request, expectedLists);
  // Holds the shared state rather than the staging object, so the threads can outlast that object.
  auto job = [shared = shared_] {
    // The parse threads' batches are freed by now but stay mapped in their
    // allocator arenas; hand them back before the publication needs memory.
    struct GiveBackOnReturn {
      ~GiveBackOnReturn() { giveBackFreedMemory(); }
    } giveBack;
    return shared->write();
  };
  // The writer first: it joins every parser, also those of a failed start.
  writer_.emplace(runInBackground(std::move(job)));
  try {
    std::lock_guard lock(shared_->mutex);
    for (const auto& input : request.inputs) shared_->startParser(input);
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the stop is asked for here;
    // the writer then joins the parsers that did start.
    requestStop();
    throw;
  }
}

XtreamScratchStaging::~XtreamScratchStaging() { requestStop(); }

void XtreamScratchStaging::requestStop() {
  std::lock_guard lock(shared_->mutex);
  shared_->stopped = true;
  shared_->changed.notify_all();
}

void XtreamScratchStaging::add(XtreamScratchInput input) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->closed) throw std::logic_error("XtreamScratchStaging: add after the last list");
  // A failed or stopped staging starts nothing more; its end tells why.
  if (shared_->stopped) return;
  shared_->startParser(std::move(input));
}

QCoro::Task<XtreamScratchResult> XtreamScratchStaging::finish(
    std::shared_ptr<db::WorkProgress> progress) {
  {
    std::lock_guard lock(shared_->mutex);
    // Set before `closed` under the same lock, so the writer finds it once its loop has ended.
    shared_->finishProgress = std::move(progress);
    shared_->closed = true;
    shared_->changed.notify_all();
  }
  if (!writer_) throw std::logic_error("XtreamScratchStaging: finished twice");
  // Taken out of the member, which marks the staging as finished for a second call.
  QCoro::Task<XtreamScratchResult> writer = std::move(*writer_);
  writer_.reset();
  co_return co_await std::move(writer);
}

QCoro::Task<void> XtreamScratchStaging::stop() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
    shared_->stopped = true;
    shared_->changed.notify_all();
  }
  // Without a writer, finish() has already taken the task, and its caller sees the end.
  if (!writer_) co_return;
  QCoro::Task<XtreamScratchResult> writer = std::move(*writer_);
  writer_.reset();
  try {
    co_await std::move(writer);
  } catch (...) {
  }
}

// The writer reads this flag once, just before it finishes the file; a later change has no effect.
void XtreamScratchStaging::skipResyncIndexes() { shared_->resyncIndexes.store(false); }

int64_t XtreamScratchStaging::bytesParsed() const {
  return shared_->bytes.load(std::memory_order_relaxed);
}

int64_t XtreamScratchStaging::rowsWritten() const {
  return shared_->rows.load(std::memory_order_relaxed);
}

XtreamScratchResult stageXtreamCatalogueToScratchNow(const XtreamScratchRequest& request) {
  XtreamScratchStaging::Shared shared;
  shared.configure(request, request.inputs.size());
  try {
    std::lock_guard lock(shared.mutex);
    for (const auto& input : request.inputs) shared.startParser(input);
    // Set before write() runs on this same thread; otherwise it would wait for further lists once
    // the queue is empty.
    shared.closed = true;
  } catch (...) {
    // The state lives on this stack, and destroying a std::thread that is still joinable ends the
    // program.
    shared.stopParsers();
    throw;
  }
  return shared.write();
}

QCoro::Task<XtreamScratchResult> stageXtreamCatalogueToScratch(XtreamScratchRequest request) {
  // Lives in the coroutine's frame until the result is there, so its destructor does not stop the
  // threads early.
  XtreamScratchStaging staging(request, request.inputs.size());
  co_return co_await staging.finish();
}

}  // namespace ombrix
