// The picker's write registry: which writes start beside running ones, the
// key's release however a write ends, and `settled`.
#include "core/live/category_picker_changes.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include <QCoreApplication>

#include "base/async/async.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

using WriteKey = CategoryPickerChanges::Key;

// Writes that run until the test ends them.
struct HeldWrites {
  std::shared_ptr<CategoryPickerChanges> changes = CategoryPickerChanges::create();
  // Holds the latest gate for each key. Completing or failing it is what ends the write, so a test
  // must do one or the other before it waits for the registry to become idle.
  std::map<WriteKey, std::shared_ptr<SharedCompletion>> gates;
  std::vector<WriteKey> started;

  // The body runs only when the registry calls the change, so `started` lists the writes that were
  // let in, not those asked for. It captures `this`, so the struct must outlive its writes.
  CategoryPickerChanges::Change held(WriteKey key) {
    return [this, key]() -> QCoro::Task<void> {
      started.push_back(key);
      auto gate = std::make_shared<SharedCompletion>();
      gates[key] = gate;
      return gate->wait();
    };
  }
  // Starts a write under `key`; the returned flag is set once run() ends.
  std::shared_ptr<std::optional<bool>> start(WriteKey key) {
    // Empty while the write runs, false when it was refused, and true when it was let in, even if
    // it then failed.
    auto result = std::make_shared<std::optional<bool>>();
    // The coroutine captures nothing and takes everything as parameters. Parameters are copied
    // into its frame, whereas captures would die with this local lambda while the write is still
    // suspended.
    auto running = [](std::shared_ptr<CategoryPickerChanges> c, CategoryPickerChanges::Change f,
                      WriteKey k, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<void> {
      try {
        auto writing = c->run(std::move(k), std::move(f));
        *out = co_await std::move(writing);
      } catch (...) {
        *out = true;
      }
    };
    detach(running(changes, held(key), key, result), "test");
    return result;
  }
};

TEST(CategoryPickerChanges, AdmitsAWriteOnlyBesideWhatDoesNotOverlap) {
  struct Case {
    const char* name;
    std::vector<WriteKey> running;
    WriteKey asked;
    bool starts;
  };
  // A key without a value stands for a bulk write, which overlaps every category.
  const WriteKey bulk = std::nullopt;
  const std::vector<Case> cases = {
      {"a category on a quiet registry", {}, "a", true},
      {"a bulk write on a quiet registry", {}, bulk, true},
      {"another category beside one", {"a"}, "b", true},
      {"the same category again", {"a"}, "a", false},
      {"a bulk write beside a category", {"a", "b"}, bulk, false},
      {"a category beside a bulk write", {bulk}, "a", false},
      {"a second bulk write", {bulk}, bulk, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldWrites writes;
    for (const WriteKey& k : c.running) writes.start(k);
    // No events have been processed yet, so this also shows that an admitted write starts within
    // the call to `run`.
    ASSERT_EQ(writes.started.size(), c.running.size());
    auto asked = writes.start(c.asked);
    if (c.starts) {
      EXPECT_FALSE(asked->has_value());
      ASSERT_EQ(writes.started.size(), c.running.size() + 1);
      EXPECT_EQ(writes.started.back(), c.asked);
    } else {
      // Refused at once: nothing started, nothing queued.
      ASSERT_TRUE(asked->has_value());
      EXPECT_FALSE(**asked);
      EXPECT_EQ(writes.started.size(), c.running.size());
    }
    // The gates include the one for the write just asked, if it was let in. All must open before
    // the registry can become idle.
    for (auto& [key, gate] : writes.gates) gate->complete();
    ASSERT_TRUE(processEventsUntil([&] { return writes.changes->idle(); }));
    // Once every write has ended the refused one is admitted again.
    EXPECT_TRUE(writes.changes->admits(c.asked));
  }
}

TEST(CategoryPickerChanges, AFailedWriteReleasesItsKeyBeforeTheFailureReachesTheCaller) {
  auto changes = CategoryPickerChanges::create();
  // Starts as true, so the check below passes only if the handler ran and found the key already
  // released.
  bool runningAtFailure = true;
  CategoryPickerChanges::Change failing = []() -> QCoro::Task<void> {
    // The unreachable `co_return` makes this lambda a coroutine, so the exception travels through
    // the task instead of leaving the plain call.
    throw std::runtime_error("offline");
    co_return;
  };
  auto asking = [](std::shared_ptr<CategoryPickerChanges> c, CategoryPickerChanges::Change f,
                   bool& running) -> QCoro::Task<void> {
    try {
      auto writing = c->run("a", std::move(f));
      co_await std::move(writing);
    } catch (const std::runtime_error&) {
      // Read inside the handler, the first moment the caller knows of the failure. Checking after
      // the await would miss a key that was released too late.
      running = c->isRunning("a");
      throw;
    }
  };
  EXPECT_THROW(await(asking(changes, failing, runningAtFailure)), std::runtime_error);
  EXPECT_FALSE(runningAtFailure);
  // A bulk write is let in only when nothing at all is running, so this covers every key.
  EXPECT_TRUE(changes->admits(std::nullopt));
}

TEST(CategoryPickerChanges, SettledWaitsForTheWritesRunningWhenAsked) {
  HeldWrites writes;
  writes.start("a");
  writes.start("b");
  bool settled = false;
  auto waiting = [](std::shared_ptr<CategoryPickerChanges> c, bool& done) -> QCoro::Task<void> {
    auto settling = c->settled();
    co_await std::move(settling);
    done = true;
  };
  // The coroutine runs up to its first suspension here, so `settled()` is asked while only "a" and
  // "b" are running. Starting "c" earlier would make it one of the writes waited for.
  detach(waiting(writes.changes, settled), "test");
  // A write started afterwards is not waited for.
  writes.start("c");
  // A failed write counts as ended: its error does not reach the waiter, which goes on waiting for
  // "b".
  writes.gates["a"]->fail(std::make_exception_ptr(std::runtime_error("offline")));
  QCoreApplication::processEvents();
  EXPECT_FALSE(settled);
  writes.gates["b"]->complete();
  EXPECT_TRUE(processEventsUntil([&] { return settled; }));
  // Shows that the wait finished while "c" was still running, not because everything had ended.
  EXPECT_TRUE(writes.changes->isRunning("c"));
  writes.gates["c"]->complete();
  ASSERT_TRUE(processEventsUntil([&] { return writes.changes->idle(); }));

  // With nothing running it completes at once.
  EXPECT_NO_THROW(await(writes.changes->settled()));
}

}  // namespace
}  // namespace ombrix::test
