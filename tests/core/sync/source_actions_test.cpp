#include "core/sync/source_actions.h"

#include "core/sync/sync_coordinator.h"
#include "support/xtream_panels.h"
#include "sync_fixture.h"

namespace ombrix::test {
namespace {

using tools::XtreamPanel;
using tools::XtreamPanelOptions;

using test::tinyPanel;

// A sync followed through SourceActions: what the stream delivers.
class SourceSyncStream : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    coordinator = std::make_unique<SyncCoordinator>(*orchestrator, SyncCoordinatorOptions{});
    actions = std::make_unique<SourceActions>(*backend.client, "p1", *coordinator, *orchestrator);
  }
  void TearDown() override {
    subscription.cancel();
    actions.reset();
    coordinator.reset();
    SyncFixture::TearDown();
  }

  void follow(const std::string& sourceId, SyncWithProgressOptions options = {}) {
    Source source;
    source.id = sourceId;
    subscription = actions->syncWithProgress(sourceId, source, options)
                       .listen({[this](const SyncProgress& p) { values.push_back(p); },
                                {},
                                [this] { closed = true; }});
  }
  std::vector<std::string> phases() const {
    std::vector<std::string> out;
    for (const auto& v : values)
      if (out.empty() || out.back() != v.phase) out.push_back(v.phase);
    return out;
  }

  std::unique_ptr<SyncCoordinator> coordinator;
  std::unique_ptr<SourceActions> actions;
  state::StreamSubscription subscription;
  std::vector<SyncProgress> values;
  bool closed = false;
};

TEST_F(SourceSyncStream, FullSyncEndsWithOneDoneValue) {
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  follow("src");
  ASSERT_TRUE(processEventsUntil([&] { return closed; }));
  const std::vector<std::string> expected{
      "connecting", "downloading", "parsing", "storing", "pushing_user_catalog", "cleanup", "done"};
  EXPECT_EQ(phases(), expected);
  ASSERT_TRUE(values.back().result);
  EXPECT_EQ(values.back().result->sourceId, "src");
  EXPECT_EQ(std::count_if(values.begin(), values.end(), [](auto& v) { return v.isTerminal(); }), 1);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels"), 15);
}

TEST_F(SourceSyncStream, EventsOfOtherSourcesOrProfilesNeverArrive) {
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  backend.hold = true;
  follow("src");
  ASSERT_TRUE(processEventsUntil([&] { return backend.credentialRequests() == 1; }));
  SyncProgressEvent other;
  other.sourceId = "other";
  other.profileId = "p1";
  other.phase = SyncPhase::upsert;
  orchestrator->emitObservedProgress(other);
  other.sourceId = "src";
  other.profileId = "p2";
  orchestrator->emitObservedProgress(other);
  // An event of the followed source and profile, sent after them, arrives;
  // the two before it never do.
  SyncProgressEvent own;
  own.sourceId = "src";
  own.profileId = "p1";
  own.phase = SyncPhase::parse;
  orchestrator->emitObservedProgress(own);
  ASSERT_TRUE(
      processEventsUntil([&] { return !values.empty() && values.back().phase == "parsing"; }));
  for (const auto& v : values) EXPECT_NE(v.phase, "storing");
  backend.hold = false;
  EXPECT_TRUE(processEventsUntil([&] { return closed; }));
}

TEST_F(SourceSyncStream, CallerCancellationClosesTheStreamWithoutAValue) {
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  struct Case {
    const char* name;
    std::optional<CatalogueContentTypeSet> types;
    bool cancelFirst;
  };
  const std::vector<Case> cases{{"full, cancelled before listening", std::nullopt, true},
                                {"full, cancelled while running", std::nullopt, false},
                                {"partial, cancelled while running",
                                 CatalogueContentTypeSet{CatalogueContentType::live}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    values.clear();
    closed = false;
    backend.server.clearRequests();
    backend.hold = true;
    CancelToken caller;
    if (c.cancelFirst) caller.cancel("left");
    SyncWithProgressOptions options;
    options.cancelToken = caller;
    options.contentTypes = c.types;
    follow("src", options);
    if (c.cancelFirst) {
      EXPECT_TRUE(closed);
      EXPECT_EQ(backend.credentialRequests(), 0u);
    } else {
      ASSERT_TRUE(processEventsUntil([&] { return backend.credentialRequests() == 1; }));
      caller.cancel("left");
      EXPECT_TRUE(processEventsUntil([&] { return closed; }));
    }
    const size_t before = values.size();
    backend.hold = false;
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->permitsInUse() == 0; }));
    EXPECT_EQ(values.size(), before);
    for (const auto& v : values) EXPECT_FALSE(v.isTerminal());
  }
}

TEST_F(SourceSyncStream, FailuresEndWithOneErrorValue) {
  XtreamPanel panel(tinyPanel());
  backend.xtream(panel.baseUrl());
  panel.fail("get_live_categories", Reply::withStatus(401));
  follow("src");
  ASSERT_TRUE(processEventsUntil([&] { return closed; }));
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back().phase, "error");
  ASSERT_TRUE(values.back().message);
  EXPECT_FALSE(values.back().message->empty());
  EXPECT_TRUE(values.back().error);

  // A run that stops with a cancellation of its own (here the share ended)
  // reads "Cancelled", without an error object.
  values.clear();
  closed = false;
  backend.hold = true;
  follow("src");
  ASSERT_TRUE(processEventsUntil([&] { return backend.credentialRequests() == 2; }));
  SourceShareAccess::instance().end("src");
  backend.hold = false;
  ASSERT_TRUE(processEventsUntil([&] { return closed; }));
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back().phase, "error");
  EXPECT_EQ(values.back().message, "Cancelled");
  EXPECT_FALSE(values.back().error);
}

TEST(SourceSyncProgressMapping, EnginePhasesBecomeViewPhases) {
  struct Case {
    SyncPhase phase;
    std::optional<int64_t> processed, total;
    std::optional<std::string> code;
    int64_t current, shownTotal;
  };
  const std::vector<Case> cases{
      {SyncPhase::credentials, 3, 4, "connecting", 0, 0},
      {SyncPhase::download, std::nullopt, std::nullopt, "downloading", 0, 0},
      {SyncPhase::download, 2, 3, "downloading", 2, 3},
      {SyncPhase::parse, 5, 6, "parsing", 0, 0},
      {SyncPhase::upsert, 10, 20, "storing", 10, 20},
      {SyncPhase::push, 1, 1, "pushing_user_catalog", 0, 0},
      {SyncPhase::analyze, 1, 1, "cleanup", 0, 0},
      {SyncPhase::complete, 1, 1, std::nullopt, 0, 0},
      {SyncPhase::error, 1, 1, std::nullopt, 0, 0}};
  for (const Case& c : cases) {
    SyncProgressEvent e;
    e.phase = c.phase;
    e.processed = c.processed;
    e.total = c.total;
    e.subLabel = "films";
    e.message = "1.2 MB";
    auto mapped = SourceActions::mapOrchestratorEvent(e);
    ASSERT_EQ(mapped.has_value(), c.code.has_value()) << toString(c.phase);
    if (!mapped) continue;
    EXPECT_EQ(mapped->phase, *c.code);
    EXPECT_EQ(mapped->current, c.current);
    EXPECT_EQ(mapped->total, c.shownTotal);
    EXPECT_FALSE(mapped->isTerminal());
    if (c.phase == SyncPhase::download) {
      EXPECT_EQ(mapped->subLabel, "films");
      EXPECT_EQ(mapped->byteMessage, "1.2 MB");
    }
    if (c.phase == SyncPhase::upsert) {
      EXPECT_EQ(mapped->knownTotal, c.total);
    }
  }
}

}  // namespace
}  // namespace ombrix::test
