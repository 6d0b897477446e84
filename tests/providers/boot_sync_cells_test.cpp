/*
 * Runs the boot sync notifier in a real provider container over in-memory services and a fake
 * clock, and checks the gate's states and side effects. A test fills the harness's sources, rows
 * and answers, starts a decision, and then alternates between moving the clock and driving the
 * recorded syncs. The services read those same members at call time, so a change made mid-test
 * reaches the notifier at its next read. Calls going the other way are recorded in vectors and
 * counters for the expectations. Coroutines move on only while Qt events are processed, so a
 * result that needs them must be pumped for first.
 */
#include "providers/boot_sync_cells.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "runtime/http/http_exception.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;
using namespace std::chrono_literals;

// One sync the gate started, driven by the test.
struct FakeSync {
  std::string sourceId;
  SyncWithProgressOptions options;
  // Shared because the stream handed to the notifier and the test both work on this controller,
  // and the test may still close it after the gate has let go.
  std::shared_ptr<state::StreamController<SyncProgress>> stream =
      std::make_shared<state::StreamController<SyncProgress>>();
  CancelToken::Subscription onCancel;

  // Counts left at 0 arrive as "no counts": after progress("parsing") the running state holds
  // nullopt for both processed and totalUnits, not zeros.
  void progress(std::string phase, int64_t current = 0, int64_t total = 0) {
    SyncProgress v;
    v.phase = std::move(phase);
    v.current = current;
    v.total = total;
    stream->add(v);
  }
  // The result is what makes a sync count as a success. It has to be sent before the close,
  // because a stream that ends without one is reported as an error.
  void succeed() {
    SyncProgress v;
    v.phase = "done";
    v.result = SyncCompletion{sourceId};
    stream->add(v);
    stream->close();
  }
  // Failure travels as an ordinary value with phase "error" followed by a normal close, not as an
  // exception on the stream.
  void failWith(std::string message) {
    SyncProgress v;
    v.phase = "error";
    v.message = std::move(message);
    stream->add(v);
    stream->close();
  }
};

// How a fake sync answers: at once, or only when the test drives it; and
// what it does when its token is cancelled.
enum class Answer { succeed, fail, hold };
// With close, a cancelled stream ends without another value. With errorValue it first sends a
// failure saying "Cancelled", which the gate must not mistake for the source's own outcome.
enum class OnCancel { close, errorValue };

// The default version 2 is deliberately above the 1 that syncedRow() records, so a source paired
// with such a row is due for a full sync. The user id matches the signed-in account "acc".
Source xtream(const std::string& id, std::optional<int64_t> connectionVersion = 2) {
  Source s;
  s.id = id;
  s.name = "Source " + id;
  s.userId = "acc";
  s.isActive = true;
  s.sourceType = SourceKind::xtream;
  s.connectionVersion = connectionVersion;
  return s;
}

LocalSourceSyncState syncedRow(const std::string& id, DateTime at) {
  LocalSourceSyncState row;
  row.sourceId = id;
  row.lastSyncAt = at;
  row.lastSyncedConnectionVersion = 1;  // below the sources' version: due in full
  return row;
}

// The notifier over a table of fake services, on a fake clock.
struct Harness {
  // Rows passed here are in place before the container exists, so the notifier's initial check
  // records them as already known. Rows a test adds later look like changes made elsewhere.
  explicit Harness(std::map<std::string, LocalSourceSyncState> initialRows = {})
      : tracker(AppLifecycleState::resumed), rows(std::move(initialRows)) {
    auto s = std::make_shared<BootSyncServices>();
    // The services keep plain pointers to the clock and the tracker, and their lambdas capture
    // this, so the harness must outlive the container's work. The destructor sees to that.
    s->clock = &clock;
    s->lifecycle = &tracker;
    s->registerPublicationPort = false;
    s->print = [this](const std::string& line) { printed.push_back(line); };
    s->logInfo = [this](const std::string& message, const nlohmann::ordered_json& data) {
      logged.push_back({message, data});
    };
    // Warnings land in the same list as info entries, so an index into logged counts both kinds.
    s->logWarning = s->logInfo;
    // Keeps the callback so that tests can push new lists through onSources, and delivers the
    // current list at once. The returned handle is empty, so releasing it does not unregister the
    // callback.
    s->watchSources = [this](std::function<void(const std::vector<Source>&)> onList) {
      onSources = std::move(onList);
      if (onSources) onSources(sources);
      return std::shared_ptr<void>();
    };
    s->sources = [this]() -> QCoro::Task<std::vector<Source>> {
      // The local copy of the pointer keeps the completion alive while this read waits, even after
      // a test has reset sourcesHold. The list is copied after the wait, so the caller gets the
      // sources as they are at release time.
      if (auto hold = sourcesHold) co_await hold->wait();
      auto copy = sources;  // a copy: GCC 12 moves a member named by co_return
      co_return copy;
    };
    s->currentProfile = [this]() -> QCoro::Task<Profile> {
      Profile p;
      p.id = profileId;
      co_return p;
    };
    s->currentProfileIdNow = [this] { return std::optional<std::string>(profileId); };
    s->signedInAccountId = [] { return std::optional<std::string>("acc"); };
    s->localSyncStates = [this]() -> QCoro::Task<std::map<std::string, LocalSourceSyncState>> {
      auto copy = rows;  // a copy: GCC 12 moves a member named by co_return
      co_return copy;
    };
    s->profileSyncedIds = [this](std::string) -> QCoro::Task<std::set<std::string>> {
      auto copy = profileSynced;  // a copy: GCC 12 moves a member named by co_return
      co_return copy;
    };
    s->contentSyncStates = []() -> QCoro::Task<std::map<std::string, ContentSyncStates>> {
      co_return std::map<std::string, ContentSyncStates>{};
    };
    s->registerBackgroundSources = [](std::vector<Source>, std::string) -> QCoro::Task<void> {
      co_return;
    };
    s->backgroundSourceIds = [this](std::string) -> QCoro::Task<std::set<std::string>> {
      auto copy = backgroundIds;  // a copy: GCC 12 moves a member named by co_return
      co_return copy;
    };
    s->backgroundEnabled = [this](std::string id, std::string) -> QCoro::Task<bool> {
      co_return backgroundIds.count(id) != 0;
    };
    s->pushUserCatalogFromLocal = [](std::string, std::string) -> QCoro::Task<int64_t> {
      co_return 3;
    };
    s->markSyncedForProfile = [this](std::string profile, std::string id) -> QCoro::Task<void> {
      markedSynced.push_back(profile + ":" + id);
      co_return;
    };
    // Records the sync as soon as it is requested, before anyone listens, so syncs.size() counts
    // requests. The answer and the cancel behaviour are also fixed here; changing them later
    // affects only syncs requested afterwards.
    s->syncWithProgress = [this](const std::string&, const Source& source,
                                 SyncWithProgressOptions options) {
      auto sync = std::make_shared<FakeSync>();
      sync->sourceId = source.id;
      sync->options = options;
      syncs.push_back(sync);
      const OnCancel onCancel = cancelBehaviour;
      // The sync holds the options with the token, and the token holds this handler. A strong
      // pointer in the handler could close that circle and keep the sync alive for good.
      std::weak_ptr<FakeSync> weak = sync;
      sync->onCancel = options.cancelToken->onCancel([weak, onCancel](const std::string&) {
        auto live = weak.lock();
        if (!live) return;
        if (onCancel == OnCancel::errorValue) {
          live->failWith("Cancelled");
        } else {
          live->stream->close();
        }
      });
      // The count() test comes first because operator[] would insert an entry for an unknown
      // source, and its default value would only happen to mean succeed.
      const Answer answer = answers.count(source.id) ? answers[source.id] : Answer::succeed;
      auto stream = sync->stream->stream();
      return state::ValueStream<SyncProgress>(
          [sync, stream, answer](state::StreamObserver<SyncProgress> observer) {
            // Listening comes before the immediate answer, so that the values sent on the next
            // lines find a listener.
            auto subscription = stream.listen(std::move(observer));
            if (answer == Answer::succeed) sync->succeed();
            if (answer == Answer::fail) sync->failWith("Provider said no");
            return subscription;
          });
    };
    s->markError = [this](std::string id, std::string message) -> QCoro::Task<void> {
      markedErrors.push_back(id + ":" + message);
      co_return;
    };
    s->markForeground = [this](std::string account, std::string profile) -> QCoro::Task<void> {
      foregroundMarks.push_back(account + ":" + profile);
      co_return;
    };
    // A clear without an account is recorded as "*", which keeps it distinct from a clear for a
    // named account.
    s->clearForeground = [this](std::optional<std::string> account,
                                std::optional<std::string>) -> QCoro::Task<void> {
      foregroundClears.push_back(account.value_or("*"));
      co_return;
    };
    s->revokeSession = [this]() -> QCoro::Task<void> {
      ++revocations;
      co_return;
    };
    // A row without a sync time stays in the snapshot as an entry holding nullopt, so a lost time
    // can be told apart from a missing row.
    s->publicationSnapshot =
        [this]() -> QCoro::Task<std::map<std::string, std::optional<DateTime>>> {
      std::map<std::string, std::optional<DateTime>> out;
      for (const auto& [id, row] : rows) out[id] = row.lastSyncAt;
      co_return out;
    };
    s->clearResponseCache = [this]() -> QCoro::Task<void> {
      ++cacheClears;
      co_return;
    };
    s->invalidateFullCatalogue = [this] { ++fullRefreshes; };
    s->invalidateLastSynced = [this](const std::string& id) { lightRefreshes.push_back(id); };
    s->publishCatalogue = [this]() -> QCoro::Task<void> {
      ++publications;
      co_return;
    };
    s->firstSetupImport = [this] { return firstSetup; };
    // Dropping the setup makes later reads of firstSetupImport report nothing pending, so a
    // completed import is not offered again.
    s->completeFirstImport = [this](const FirstSetup&) {
      ++importsCompleted;
      firstSetup.reset();
    };
    services = s;
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{bootSyncServicesProvider.overrideWithValue(
            std::shared_ptr<const BootSyncServices>(services))},
        clock);
    // Listening brings the notifier to life, and the pump after it lets its start-up work finish.
    // A test body therefore begins with the initial publication check already done.
    stateSubscription = container->listen(
        bootSyncStateProvider, [this](const BootSyncState& next) { states.push_back(next); }, true);
    pump();
  }
  ~Harness() {
    // The listener goes first, so that nothing is appended to states while the container is being
    // disposed of. All of this happens in the destructor body because the members, which the fakes
    // use, are destroyed only after it.
    stateSubscription = {};
    await(container->dispose());
    // Work still winding down ends while the fakes it calls still live.
    for (auto& sync : syncs) sync->stream->close();
    pump();
  }

  BootSyncStateNotifier& notifier() { return container->read(bootSyncStateProvider.notifier()); }
  BootSyncState current() { return container->read(bootSyncStateProvider); }
  // std::get throws when the state is not a recap, so tests assert the alternative before calling
  // this.
  BootSyncRecap recap() { return std::get<BootSyncRecap>(current()); }
  // One pass may resume a coroutine that posts further events, hence the repetition. The fixed
  // count of 30 also keeps work that reposts itself from hanging a test. The fake clock does not
  // move here.
  static void pump() {
    for (int i = 0; i < 30; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  void advance(Millis d) {
    clock.advance(d);
    pump();
  }
  // Starts `task` and lets it run as far as it can without the clock.
  void start(QCoro::Task<void> task) {
    detach(std::move(task), "test");
    pump();
  }
  // Searches from the newest entry, so after a second gate this returns the later sync of the same
  // source. Null means that no sync was requested, which tests use to show that a source was not
  // started.
  std::shared_ptr<FakeSync> syncOf(const std::string& id) {
    for (auto it = syncs.rbegin(); it != syncs.rend(); ++it) {
      if ((*it)->sourceId == id) return *it;
    }
    return nullptr;
  }
  bool wasPrinted(const std::string& part) const {
    return std::any_of(printed.begin(), printed.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  // Every source locally synced an hour ago with an older connection
  // version: all due in full, with time caps.
  void allSyncedEarlier() {
    // Works from the current sources, so it must be called after they are set. Rows of other ids
    // are kept, while the set of profile-synced ids is replaced.
    for (const Source& s : sources) rows[s.id] = syncedRow(s.id, clock.now().subtract(1h));
    profileSynced.clear();
    for (const Source& s : sources) profileSynced.insert(s.id);
  }

  // Declared ahead of the services, container and subscription, because members are destroyed in
  // reverse order and those refer to the clock and the tracker.
  FakeClock clock;
  AppLifecycleTracker tracker;
  std::map<std::string, LocalSourceSyncState> rows;
  std::shared_ptr<BootSyncServices> services;
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription stateSubscription;
  std::function<void(const std::vector<Source>&)> onSources;

  std::string profileId = "p1";
  std::vector<Source> sources;
  std::set<std::string> profileSynced;
  std::set<std::string> backgroundIds;
  // A source without an entry succeeds at once.
  std::map<std::string, Answer> answers;
  OnCancel cancelBehaviour = OnCancel::close;
  std::optional<FirstSetup> firstSetup;
  std::shared_ptr<SharedCompletion> sourcesHold;  // set: source reads wait for it

  // The states heard by the listener, in order, so a test can also rule out a state that was shown
  // only briefly.
  std::vector<BootSyncState> states;
  std::vector<std::string> printed;
  std::vector<std::pair<std::string, nlohmann::ordered_json>> logged;
  std::vector<std::shared_ptr<FakeSync>> syncs;
  std::vector<std::string> markedSynced;
  std::vector<std::string> markedErrors;
  std::vector<std::string> foregroundMarks;
  std::vector<std::string> foregroundClears;
  int revocations = 0;
  int cacheClears = 0;
  int fullRefreshes = 0;
  std::vector<std::string> lightRefreshes;
  int publications = 0;
  int importsCompleted = 0;
};

// Each test gets a fresh harness as its own base object. Table tests build a further Harness per
// case, so that no counter or decision carries over from one row to the next.
class BootSync : public ::testing::Test, public Harness {};

// Reduces results to the id, outcome and message, in their original order, so that one comparison
// checks them all.
std::vector<std::tuple<std::string, BootSyncOutcome, std::optional<std::string>>> summary(
    const std::vector<BootSyncResult>& results) {
  std::vector<std::tuple<std::string, BootSyncOutcome, std::optional<std::string>>> out;
  out.reserve(results.size());
  for (const auto& r : results) out.emplace_back(r.sourceId, r.outcome, r.message);
  return out;
}

// The time caps apply because the sources were synced here before. The test also shows that a
// source whose turn never comes still gets a timeout result and an error mark.
TEST_F(BootSync, TotalCapDuringTheSecondSourceEndsTheGateInARecap) {
  sources = {xtream("a"), xtream("b"), xtream("c")};
  allSyncedEarlier();
  answers = {{"a", Answer::hold}, {"b", Answer::hold}, {"c", Answer::hold}};
  start(notifier().run());
  ASSERT_TRUE(syncOf("a"));
  // Three full Xtream sources: 540 s each, 900 s in all. The first takes
  // 500 s, reporting every 30 s; the second is cut by the total cap.
  for (int i = 0; i < 16; ++i) {
    advance(30s);
    syncOf("a")->progress("downloading", i, 100);
  }
  // 16 steps of 30 s plus these 20 s make 500 s, which is under the 540 s allowed for one source,
  // so "a" still succeeds.
  advance(20s);
  syncOf("a")->succeed();
  pump();
  ASSERT_TRUE(syncOf("b"));
  // "b" starts at 500 s, so the total cap of 900 s falls 400 s into it: after the 13th step (890
  // s) and before the 14th ends (920 s). Its own 540 s would last until 1040 s, so only the total
  // cap can be what stops it. Reporting every 30 s also keeps the 45 s watchdog quiet.
  for (int i = 0; i < 14; ++i) {
    advance(30s);
    syncOf("b")->progress("parsing");
  }
  advance(30s);

  ASSERT_TRUE(std::holds_alternative<BootSyncRecap>(current()));
  const auto results = recap().results;
  using R = std::tuple<std::string, BootSyncOutcome, std::optional<std::string>>;
  EXPECT_EQ(summary(results),
            (std::vector<R>{{"a", BootSyncOutcome::success, std::nullopt},
                            {"b", BootSyncOutcome::timeout, "Boot sync interrupted"},
                            {"c", BootSyncOutcome::timeout, "Boot sync time cap reached"}}));
  // The recap words the interrupted source and the unstarted one differently, but both are stored
  // with the same error code.
  EXPECT_EQ(markedErrors, (std::vector<std::string>{"b:boot_sync_timeout", "c:boot_sync_timeout"}));
  EXPECT_EQ(markedSynced, std::vector<std::string>{"p1:a"});
  EXPECT_FALSE(syncOf("c"));
}

// The watchdog cancels the token, and the fake answers with an error value saying "Cancelled". The
// timeout must win over that late value, so the recap names the silence and not the cancellation.
TEST_F(BootSync, SilentSourceTimesOutEvenWhenItsStreamReportsTheCancellation) {
  sources = {xtream("a")};  // never synced here: no caps, only the watchdog
  answers = {{"a", Answer::hold}};
  cancelBehaviour = OnCancel::errorValue;
  start(notifier().run());
  // One second short of the 45 s limit the gate must still run; the next second ends it.
  advance(44s);
  EXPECT_TRUE(isBootSyncRunning(current()));
  advance(1s);
  ASSERT_TRUE(std::holds_alternative<BootSyncRecap>(current()));
  const auto result = recap().results.at(0);
  EXPECT_EQ(result.outcome, BootSyncOutcome::timeout);
  EXPECT_EQ(result.message, "No progress for 45s");
  EXPECT_EQ(syncOf("a")->options.cancelToken->reason(), "boot_sync_per_source_timeout");
}

TEST_F(BootSync, EndOfStreamWithoutResultIsAnErrorThatIsNotPublished) {
  sources = {xtream("a")};
  answers = {{"a", Answer::hold}};
  start(notifier().run());
  syncOf("a")->stream->close();
  pump();
  ASSERT_TRUE(std::holds_alternative<BootSyncRecap>(current()));
  const auto result = recap().results.at(0);
  EXPECT_EQ(result.outcome, BootSyncOutcome::error);
  EXPECT_EQ(result.message, "Sync ended without a result");
  EXPECT_TRUE(markedSynced.empty());
  EXPECT_EQ(cacheClears, 0);
}

// The first check comes before any event is processed, so cancel() has to set the state itself.
// The second, after the pump, shows that the work winding down neither replaces that state nor
// goes on to "b", which would have succeeded at once.
TEST_F(BootSync, CancelGivesDoneAtOnceAndMarksNothing) {
  sources = {xtream("a"), xtream("b")};
  allSyncedEarlier();
  answers = {{"a", Answer::hold}};
  start(notifier().run());
  ASSERT_TRUE(isBootSyncRunning(current()));
  notifier().cancel();
  EXPECT_TRUE(std::holds_alternative<BootSyncDone>(current()));
  pump();
  EXPECT_TRUE(std::holds_alternative<BootSyncDone>(current()));
  EXPECT_EQ(syncOf("a")->options.cancelToken->reason(), "boot_sync_gate_cancelled");
  EXPECT_FALSE(syncOf("b"));
  EXPECT_TRUE(markedErrors.empty());
  EXPECT_TRUE(markedSynced.empty());
}

TEST_F(BootSync, FirstImportCannotBeCancelled) {
  sources = {xtream("a")};
  firstSetup = FirstSetup{.ownerId = "acc", .profileId = "p1", .importPending = true};
  answers = {{"a", Answer::hold}};
  start(notifier().startFirstImport("p1"));
  ASSERT_TRUE(isBootSyncRunning(current()));
  EXPECT_FALSE(std::get<BootSyncRunning>(current()).canCancel);
  // Must have no effect here: the gate keeps running, and the import completes once the source
  // succeeds.
  notifier().cancel();
  EXPECT_TRUE(isBootSyncRunning(current()));
  syncOf("a")->succeed();
  pump();
  EXPECT_TRUE(std::holds_alternative<BootSyncDone>(current()));
  EXPECT_EQ(importsCompleted, 1);
  EXPECT_TRUE(notifier().alreadyDecided());
}

// The gate becomes visible after 400 ms, so finishing at 399 ms must keep it hidden. The extra
// second lets a leftover timer fire, and the loop then looks through the whole history instead of
// just the final state.
TEST_F(BootSync, QuickForegroundGateNeverBecomesVisible) {
  sources = {xtream("a")};
  answers = {{"a", Answer::hold}};
  start(notifier().run());
  advance(399ms);
  syncOf("a")->succeed();
  pump();
  advance(1s);
  EXPECT_TRUE(std::holds_alternative<BootSyncDone>(current()));
  for (const auto& s : states) {
    if (const auto* running = std::get_if<BootSyncRunning>(&s)) {
      EXPECT_FALSE(running->visible);
    }
  }
}

TEST_F(BootSync, ForegroundMarkerIsRenewedWhileTheGateRunsUnderTheSignedInAccount) {
  Source shared = xtream("a");
  // The owner differs from the signed-in account, so a marker written under the source's userId
  // would show up in the expected strings.
  shared.userId = "owner-of-the-share";
  shared.share.emplace();
  shared.share->id = "lease";
  shared.share->expiresAt = clock.now().add(24h);
  sources = {shared};
  answers = {{"a", Answer::hold}};
  start(notifier().run());
  advance(400ms);
  EXPECT_TRUE(std::get<BootSyncRunning>(current()).visible);
  for (int i = 0; i < 3; ++i) {
    advance(10s);
    syncOf("a")->progress("downloading");
  }
  // One mark when the gate starts and one for each of the three 10 s steps make four.
  EXPECT_EQ(foregroundMarks, std::vector<std::string>(4, "acc:p1"));
  syncOf("a")->succeed();
  pump();
  EXPECT_EQ(foregroundClears, std::vector<std::string>{"acc"});
  // Three more renewal periods pass, so a timer that outlived the gate would raise the count above
  // four.
  advance(30s);
  EXPECT_EQ(foregroundMarks.size(), 4u);
}

TEST_F(BootSync, ProgressValuesUpdateTheRunningState) {
  sources = {xtream("a")};
  answers = {{"a", Answer::hold}};
  start(notifier().run());
  auto sync = syncOf("a");
  // Built by hand because the progress() helper cannot set a sub-label or a download fraction.
  SyncProgress v;
  v.phase = "downloading";
  v.current = 5;
  v.total = 10;
  v.subLabel = "live";
  v.downloadFraction = 0.5;
  sync->stream->add(v);
  pump();
  v.subLabel.reset();
  v.downloadFraction.reset();
  sync->stream->add(v);  // same phase: the sub-label stays, the fraction goes
  pump();
  auto running = std::get<BootSyncRunning>(current());
  EXPECT_EQ(running.subLabel, "live");
  EXPECT_EQ(running.downloadFraction, std::nullopt);
  EXPECT_EQ(running.processed, 5);
  sync->progress("parsing");  // a new phase without counts drops them
  pump();
  running = std::get<BootSyncRunning>(current());
  EXPECT_EQ(running.phase, "parsing");
  EXPECT_EQ(running.processed, std::nullopt);
  EXPECT_EQ(running.totalUnits, std::nullopt);
  EXPECT_EQ(running.subLabel, std::nullopt);
}

// The fake does not write a row for the finished sync, so "a" is still due at the second run. What
// holds that run back is the decision already taken, not a lack of work.
TEST_F(BootSync, SecondRunOnlyLogsTheRequest) {
  sources = {xtream("a")};
  start(notifier().run());
  ASSERT_EQ(syncs.size(), 1u);
  start(notifier().run());
  EXPECT_EQ(syncs.size(), 1u);
  // The search runs from the end to find the second request's entry, since the first request
  // logged the same message.
  ASSERT_EQ(logged.at(0).first, "Startup requested");
  const auto last = std::find_if(logged.rbegin(), logged.rend(),
                                 [](const auto& l) { return l.first == "Startup requested"; });
  EXPECT_EQ(last->second["already_decided"], true);
}

TEST_F(BootSync, ScheduleChangesRunTheDecisionAgain) {
  Source a = xtream("a");
  a.autoSyncEveryDays = 1;
  sources = {a, xtream("b")};
  allSyncedEarlier();
  rows.clear();
  for (const Source& s : sources) {
    LocalSourceSyncState row = syncedRow(s.id, clock.now());
    // Matching the sources' version 2 removes the reason for a full sync that syncedRow() builds
    // in, and a sync time of now leaves the daily schedule of "a" not due either.
    row.lastSyncedConnectionVersion = 2;  // synced now: nothing due
    rows[s.id] = row;
  }
  // Gives the notifier this list, schedule included, before the run, so that the pushes below are
  // compared with it.
  onSources(sources);
  pump();
  start(notifier().run());
  ASSERT_TRUE(notifier().alreadyDecided());
  const auto requests = static_cast<std::ptrdiff_t>(logged.size());
  // Counts only the entries added after the first decision. The iterators are taken afresh on each
  // call, because logged may have reallocated as it grew.
  auto countRuns = [&] {
    return std::count_if(logged.begin() + requests, logged.end(),
                         [](const auto& l) { return l.first == "Startup requested"; });
  };
  onSources({sources[1], sources[0]});  // the same list in another order
  pump();
  EXPECT_EQ(countRuns(), 0);
  Source changed = a;
  // One changed schedule setting is enough to run the decision again, although alreadyDecided()
  // was true.
  changed.autoSyncLiveOnStartup = true;
  onSources({changed, sources[1]});
  pump();
  EXPECT_EQ(countRuns(), 1);
}

// Three kinds of work are queued behind a gate that is being stopped. "a" is up to date, so its
// sync in the expected order points to the first import and not to a due date. The clock stands
// still, so the hourly limit keeps the queued reevaluation from starting "b" once more.
TEST_F(BootSync, QueuedWorkStartsFirstImportThenRerunThenReevaluation) {
  Source a = xtream("a");
  sources = {a, xtream("b")};
  rows["a"] = syncedRow("a", clock.now());
  rows["a"].lastSyncedConnectionVersion = 2;  // "a" is up to date, "b" never synced
  profileSynced = {"a"};
  answers = {{"b", Answer::hold}};
  start(notifier().reevaluate());
  ASSERT_TRUE(syncOf("b"));
  notifier().interrupt(true);  // queues a reevaluation
  firstSetup = FirstSetup{.ownerId = "acc", .profileId = "p1", .importPending = true};
  // From here on syncs succeed at once, so the queued work can run through without being driven.
  answers.clear();
  // Detached without a pump, unlike start(), so that the source list below still arrives before
  // the queue has moved.
  detach(notifier().startFirstImport("p1"), "test");  // queued behind the winding-down work
  EXPECT_TRUE(notifier().hasPendingFirstImport());
  Source changed = a;
  changed.autoSyncEveryDays = 3;
  onSources({changed, sources[1]});  // queues a rerun
  // Several decisions run one after another here, so a second pump gives the chain more event
  // passes.
  pump();
  pump();
  std::vector<std::string> order;
  for (const auto& s : syncs) order.push_back(s->sourceId);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "b"}));
  EXPECT_FALSE(notifier().hasPendingFirstImport());
  EXPECT_FALSE(notifier().rerunPending());
  EXPECT_FALSE(notifier().reevaluatePending());
  EXPECT_EQ(importsCompleted, 1);
}

TEST_F(BootSync, RunArrivingWhileAReevaluationDecidesIsQueuedAsARerun) {
  sources = {xtream("a")};
  sourcesHold = std::make_shared<SharedCompletion>();
  start(notifier().reevaluate());  // waits for the sources
  start(notifier().run());
  EXPECT_TRUE(notifier().rerunPending());
  EXPECT_TRUE(syncs.empty());
  // Set before the release, so the reevaluation's gate stays open and the check for exactly one
  // sync cannot be met by a gate that has already ended.
  answers = {{"a", Answer::hold}};
  // The member is emptied before the completion fires, so source reads made by the released work
  // go straight through.
  auto hold = std::exchange(sourcesHold, nullptr);
  hold->complete();
  pump();
  // One gate, the reevaluation's; the start-up decision waits behind it.
  ASSERT_EQ(syncs.size(), 1u);
  syncOf("a")->succeed();
  pump();
  EXPECT_EQ(syncs.size(), 2u);
  EXPECT_FALSE(notifier().rerunPending());
}

// A queued first import that finds nothing to import when its turn comes
// still hands the queue on: the start-up run queued behind it decides.
TEST_F(BootSync, QueuedFirstImportWithNothingToImportStillStartsTheQueuedRun) {
  // Each case gives the setup as it is when the import is queued and again when its turn comes.
  // The import must go by the second reading: in two cases it was pending at first and no longer
  // applies.
  const FirstSetup pending{.ownerId = "acc", .profileId = "p1", .importPending = true};
  FirstSetup elsewhere = pending;
  elsewhere.profileId = "p2";
  struct Case {
    const char* name;
    std::optional<FirstSetup> whenQueued;
    std::optional<FirstSetup> whenItsTurnComes;
  };
  const std::vector<Case> cases = {
      {"no pending import for the profile", std::nullopt, std::nullopt},
      {"import no longer pending", pending, std::nullopt},
      {"setup moved to another profile", pending, elsewhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.sources = {xtream("a")};  // never synced here: due for both decisions
    h.firstSetup = c.whenQueued;
    h.sourcesHold = std::make_shared<SharedCompletion>();
    h.start(h.notifier().reevaluate());  // waits for the sources
    h.start(h.notifier().startFirstImport("p1"));
    ASSERT_TRUE(h.notifier().hasPendingFirstImport());
    h.start(h.notifier().run());
    ASSERT_TRUE(h.notifier().rerunPending());
    // Swapped while the reevaluation still waits for the sources, so the queued import meets the
    // new setup when it runs.
    h.firstSetup = c.whenItsTurnComes;
    std::exchange(h.sourcesHold, nullptr)->complete();
    h.pump();
    h.pump();
    EXPECT_FALSE(h.notifier().hasPendingFirstImport());
    EXPECT_FALSE(h.notifier().rerunPending());
    EXPECT_TRUE(h.notifier().alreadyDecided());
    // The reevaluation's gate, then the start-up decision's.
    EXPECT_EQ(h.syncs.size(), 2u);
    EXPECT_EQ(h.importsCompleted, 0);
    EXPECT_TRUE(std::holds_alternative<BootSyncDone>(h.current()));
  }
}

// A reset must cut the old run off in two ways: the state becomes done before any event is
// processed, and the write guard the run was given starts to refuse.
TEST_F(BootSync, SessionChangeDuringAGateStopsItAndPublishesNothing) {
  sources = {xtream("a")};
  answers = {{"a", Answer::hold}};
  start(notifier().run());
  // Kept from before the reset, because syncOf("a") would afterwards return the new session's
  // sync, whose guard is a different one.
  auto sync = syncOf("a");
  ASSERT_TRUE(sync->options.execution && sync->options.execution->beforePublish);
  detach(notifier().resetForSessionChange(), "test");
  EXPECT_TRUE(std::holds_alternative<BootSyncDone>(current()));
  pump();
  EXPECT_EQ(revocations, 1);
  // The engine's write guard refuses the old run's write.
  EXPECT_THROW(await(sync->options.execution->beforePublish()), http::HttpException);
  pump();
  // The old run left nothing behind; the reevaluation it queued starts a
  // gate of the new session.
  EXPECT_EQ(syncs.size(), 2u);
  for (const auto& s : states) EXPECT_FALSE(isBootSyncRecap(s));
  // The three counters only ever go up, so a sum of zero means that each of them is zero.
  EXPECT_EQ(cacheClears + fullRefreshes + publications, 0);
  EXPECT_TRUE(markedSynced.empty());
  EXPECT_TRUE(markedErrors.empty());
  EXPECT_FALSE(notifier().alreadyDecided());
}

// The guard checks the profile on each call: the same function object passes under "p1" and throws
// once the current profile is "p2".
TEST_F(BootSync, WriteGuardRefusesAfterAProfileSwitch) {
  sources = {xtream("a")};
  answers = {{"a", Answer::hold}};
  start(notifier().run());
  auto guard = syncOf("a")->options.execution->beforePublish;
  EXPECT_NO_THROW(await(guard()));
  profileId = "p2";
  EXPECT_THROW(await(guard()), http::HttpException);
}

// A foreground gate clears the response cache and refreshes the full catalogue once. A background
// gate refreshes each source lightly and publishes once. A gate without a success does neither.
TEST_F(BootSync, GatesRefreshAfterTheirSuccesses) {
  struct Case {
    const char* name;
    std::set<std::string> background;
    std::map<std::string, Answer> answers;
    int cacheClears, fullRefreshes, publications;
    std::vector<std::string> light;
  };
  const std::vector<Case> cases = {
      {"foreground", {}, {}, 1, 1, 0, {}},
      {"background", {"a", "b"}, {}, 0, 0, 1, {"a", "b"}},
      {"all failed", {}, {{"a", Answer::fail}, {"b", Answer::fail}}, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows were there when the application started.
    const DateTime earlier = FakeClock().now().subtract(1h);
    Harness fresh({{"a", syncedRow("a", earlier)}, {"b", syncedRow("b", earlier)}});
    fresh.sources = {xtream("a"), xtream("b")};
    fresh.profileSynced = {"a", "b"};
    fresh.backgroundIds = c.background;
    fresh.answers = c.answers;
    fresh.start(fresh.notifier().run());
    fresh.advance(1s);
    EXPECT_EQ(fresh.cacheClears, c.cacheClears);
    EXPECT_EQ(fresh.fullRefreshes, c.fullRefreshes);
    EXPECT_EQ(fresh.publications, c.publications);
    EXPECT_EQ(fresh.lightRefreshes, c.light);
  }
}

// The notice lasts 3 s: at 2999 ms the state is still background done, and one millisecond later
// it is done.
TEST_F(BootSync, BackgroundGateEndsInBackgroundDoneThenDone) {
  sources = {xtream("a")};
  allSyncedEarlier();
  backgroundIds = {"a"};
  start(notifier().run());
  ASSERT_TRUE(std::holds_alternative<BootSyncBackgroundDone>(current()));
  EXPECT_TRUE(container->read(automaticSyncNoticeVisibleProvider));
  advance(2999ms);
  EXPECT_TRUE(std::holds_alternative<BootSyncBackgroundDone>(current()));
  advance(1ms);
  EXPECT_TRUE(std::holds_alternative<BootSyncDone>(current()));
  EXPECT_EQ(markedSynced, std::vector<std::string>{"p1:a"});
}

TEST_F(BootSync, PublicationChecksRefreshOnlyForeignChanges) {
  // The initial check ran at creation and recorded the (empty) snapshot.
  rows["a"] = syncedRow("a", clock.now());
  // Going from paused to resumed is what triggers a new check, so the pair is repeated after each
  // change to the rows.
  tracker.notifyLifecycle(AppLifecycleState::paused);
  tracker.notifyLifecycle(AppLifecycleState::resumed);
  pump();
  EXPECT_EQ(lightRefreshes, std::vector<std::string>{"a"});
  EXPECT_EQ(publications, 1);
  tracker.notifyLifecycle(AppLifecycleState::paused);
  tracker.notifyLifecycle(AppLifecycleState::resumed);
  pump();
  EXPECT_EQ(publications, 1);  // nothing new
  // "a" loses its time while "b" appears. Only "b" is refreshed, so a vanished sync time does not
  // count as news.
  rows["a"].lastSyncAt.reset();
  rows["b"] = syncedRow("b", clock.now());
  tracker.notifyLifecycle(AppLifecycleState::paused);
  tracker.notifyLifecycle(AppLifecycleState::resumed);
  pump();
  EXPECT_EQ(lightRefreshes, (std::vector<std::string>{"a", "b"}));
}

TEST_F(BootSync, InitialCheckRecordsWithoutRefreshing) {
  // A new start with rows the last run left.
  Harness later({{"a", syncedRow("a", clock.now())}});
  later.advance(1s);
  EXPECT_EQ(later.publications, 0);
  EXPECT_TRUE(later.lightRefreshes.empty());
}

TEST_F(BootSync, ReevaluationStartsASourceAtMostOnceAnHour) {
  sources = {xtream("a")};  // stays due: the fake never records the sync
  start(notifier().reevaluate());
  start(notifier().reevaluate());
  EXPECT_EQ(syncs.size(), 1u);
  // 59 minutes after the first start the source is still held back; the further minute makes it 60
  // and allows the second start. Reevaluations also leave alreadyDecided() false, so they do not
  // use up the start-up decision.
  advance(59min);
  start(notifier().reevaluate());
  EXPECT_EQ(syncs.size(), 1u);
  advance(1min);
  start(notifier().reevaluate());
  EXPECT_EQ(syncs.size(), 2u);
  EXPECT_FALSE(notifier().alreadyDecided());
}

// With a player active, a source starts only if it was synced here before and also has background
// sync on. The decision counts as taken even when nothing starts.
TEST_F(BootSync, WhileAPlayerIsActiveOnlyBackgroundWorkStarts) {
  struct Case {
    const char* name;
    bool syncedHere;
    bool background;
    bool started;
  };
  const std::vector<Case> cases = {
      {"never synced here", false, true, false},
      {"background sync off", true, false, false},
      {"synced and background-enabled", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.tracker.setPlayerActive(true);
    h.sources = {xtream("a")};
    if (c.syncedHere) h.allSyncedEarlier();
    if (c.background) h.backgroundIds = {"a"};
    h.start(h.notifier().run());
    EXPECT_EQ(h.syncs.size(), c.started ? 1u : 0u);
    EXPECT_TRUE(h.notifier().alreadyDecided());
    if (c.started) {
      EXPECT_TRUE(std::holds_alternative<BootSyncBackgroundDone>(h.current()));
    } else {
      EXPECT_TRUE(std::holds_alternative<BootSyncDone>(h.current()));
    }
  }
}

// "a" is background-enabled but was never synced here, so it runs in the foreground gate, and its
// failure leads to a recap. "b" could run in the background, but waits until the recap is
// dismissed.
TEST_F(BootSync, RecapHoldsBackTheBackgroundWorkUntilDismissed) {
  sources = {xtream("a"), xtream("b")};
  rows["b"] = syncedRow("b", clock.now().subtract(1h));  // "a" never synced here
  profileSynced = {"b"};
  backgroundIds = {"a", "b"};
  answers = {{"a", Answer::fail}};
  start(notifier().run());
  ASSERT_TRUE(isBootSyncRecap(current()));
  EXPECT_EQ(recap().failures().at(0).message, "Provider said no");
  EXPECT_FALSE(syncOf("b"));
  notifier().dismissRecap();
  pump();
  EXPECT_TRUE(syncOf("b"));
  EXPECT_TRUE(std::holds_alternative<BootSyncBackgroundDone>(current()));
}

}  // namespace
}  // namespace ombrix
