/*
 * Checks which past programmes can be replayed and with what address, by filling a local catalogue
 * and guide and reading the catch-up cells over them. Programmes come from two places, the stored
 * guide and the panel's archive listing, and the cells merge them per channel. Times are offsets
 * from a fake clock standing at noon, so boundaries such as "ended exactly now" are exact. A
 * channel's answer is kept after the first read, so rows, guide entries, hidden ids and the
 * listing reply must be in place before a test reads it.
 */
#include <gtest/gtest.h>

#include <set>

#include <QByteArray>

#include "core/preferences/token_storage.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/stores/m3u_playback_store.h"
#include "providers/catchup_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/state/read_for_launch.h"
#include "support/app_database_override.h"
#include "support/debug_lines.h"
#include "support/memory_app_meta.h"
#include "support/test_support.h"
#include "xtream_panel.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;

class CatchupPanelCredentials : public XtreamCredentialsProvider {
 public:
  explicit CatchupPanelCredentials(std::string host) : host_(std::move(host)) {}
  QCoro::Task<json> fetchCredentials(std::string, std::string) override {
    co_return json{
        {"xtream_host", host_}, {"xtream_username", "demo"}, {"xtream_password", "demo"}};
  }

 private:
  std::string host_;
};

// The panel's listings carry their titles in Base64, so test titles are encoded before they are
// sent.
std::string base64Of(const std::string& text) {
  return QByteArray::fromStdString(text).toBase64().toStdString();
}

// A live row with an archive on guide channel "g1".
LocalChannelsRowPatch archiveRow(const std::string& id, const std::string& source,
                                 std::optional<int64_t> xtreamId, int64_t days = 0,
                                 const std::string& groupKey = "news") {
  LocalChannelsRowPatch row =
      LocalChannelsRowPatch::insert(id, source, id, "live", "News " + id, "News", 0);
  // Without a panel stream id the row stands for a playlist channel, which is replayed through its
  // stored template instead of the panel.
  if (xtreamId) row.xtreamId = *xtreamId;
  row.tvgId = std::string("g1");
  row.tvArchive = true;
  row.tvArchiveDuration = days;
  row.liveGroupKey = groupKey;
  row.streamUrl = "http://playlist.test/" + id + ".ts";
  return row;
}

// The catch-up cells over a local catalogue, the stand-in panel (its
// archive listings replaced per test) and a fake clock; sources s1 and s3
// active, s2 switched off.
class CatchupCells : public ::testing::Test {
 protected:
  // The overrides replace the profile, the sources, the credentials and the hidden ids, while the
  // repositories and the catch-up cells themselves run for real over a temporary database.
  void SetUp() override {
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(currentProfileProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{"p1"}; }));
    overrides.push_back(
        sourcesProvider.overrideWith([](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
          co_return ProfileScopedList<Source>(
              std::nullopt, std::vector<Source>{Source{.id = "s1", .name = "A", .isActive = true},
                                                Source{.id = "s2", .name = "B", .isActive = false},
                                                Source{.id = "s3", .name = "C", .isActive = true}});
        }));
    meta = std::make_shared<test::MemoryAppMeta>();
    XtreamUrlBuilderStores stores{std::make_shared<CatchupPanelCredentials>(panel.baseUrl()), meta,
                                  [](std::string) -> QCoro::Task<bool> { co_return false; }};
    overrides.push_back(
        xtreamUrlBuilderStoresProvider.overrideWith([stores](state::Ref&) { return stores; }));
    // The lambda reads the fixture's set when the provider runs, not when it is set up, so a test
    // can still assign the hidden ids as long as it does so before the first read.
    overrides.push_back(
        hiddenChannelIdsProvider.overrideWith([this](state::Ref&) -> QCoro::Task<IdSetRef> {
          co_return std::make_shared<const std::set<std::string>>(hidden);
        }));
    // The container gets the same clock that the helpers use to place programmes, so "now" agrees
    // on both sides.
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
  }
  void TearDown() override {
    await(container->dispose());
    container.reset();
    TokenStorage::resetForTesting();
  }
  // Applies rows for one source at a time, so the patches must carry the source id that is passed.
  void rows(std::vector<LocalChannelsRowPatch> patches, const std::string& source) {
    await(container->read(localChannelRepositoryProvider)->diffApply(std::move(patches), source));
  }
  // A stored programme of guide channel "g1" starting `ago` before now.
  void guide(const std::string& source, const std::string& title, Duration ago, Duration length) {
    // The id is built from source and title, so storing the same title again for a source updates
    // that programme instead of adding a second one.
    const DateTime start = clock.now().subtract(ago);
    await(container->read(localEpgRepositoryProvider)
              ->bulkUpsert({LocalEpgProgramsRowPatch::insert(source + ":" + title, source, "g1",
                                                             title, start, start.add(length))}));
  }
  // The next archive listing answer of the panel.
  void listings(const json& entries) {
    panel.fail("get_simple_data_table", test::Reply::json(json{{"epg_listings", entries}}));
  }
  json listing(const std::string& title, Duration ago, Duration length,
               std::optional<std::string> id = std::nullopt) {
    // The start is sent as text and the stop as a number, so the reader has to accept both forms.
    // Whole seconds are used, hence the division of the milliseconds by 1000.
    const int64_t start = clock.now().subtract(ago).millisecondsSinceEpoch() / 1000;
    const int64_t stop = start + std::chrono::duration_cast<std::chrono::seconds>(length).count();
    json entry{{"title", base64Of(title)},
               {"start_timestamp", std::to_string(start)},
               {"stop_timestamp", stop}};
    // Leaving the id out makes the cell build one from the start time.
    if (id) entry["id"] = *id;
    return entry;
  }
  std::vector<CatchupProgram> programs(const std::string& channelId) {
    return await(container->read(catchupProgramsProvider(channelId).future())).programs;
  }
  static std::vector<std::string> titles(const std::vector<CatchupProgram>& list) {
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const CatchupProgram& p : list) out.push_back(p.title);
    return out;
  }
  // Builds a guide programme without storing it. The id has the same "source:title" form that
  // guide() uses, so it matches the stored row when a test has also added one.
  EpgProgram guideProgram(const std::string& source, const std::string& title, Duration ago,
                          Duration length) {
    EpgProgram p;
    p.id = source + ":" + title;
    p.tvgId = "g1";
    p.title = title;
    p.startTime = clock.now().subtract(ago);
    p.endTime = p.startTime.add(length);
    p.sourceId = source;
    p.createdAt = p.startTime;
    return p;
  }

  test::TempDir dir;
  // Declared before the panel on purpose: members are initialised in this order, and the panel's
  // options take the clock's address.
  FakeClock clock{DateTime::local(2026, 3, 10, 12, 0)};
  tools::XtreamPanel panel{[this] {
    tools::XtreamPanelOptions o;
    o.liveCount = 2;
    o.movieCount = 1;
    o.seriesCount = 1;
    o.clock = &clock;
    return o;
  }()};
  std::shared_ptr<test::MemoryAppMeta> meta;
  std::set<std::string> hidden;
  std::unique_ptr<state::ProviderContainer> container;
};

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// With no archive length given, six days back is still listed and eight is not. A stated 30 days
// is capped, since thirteen days back is listed and fifteen is not.
TEST_F(CatchupCells, ArchiveDaysBoundTheLookBack) {
  struct Case {
    int64_t archiveDays;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {0, {"six"}},
      {30, {"six", "eight", "thirteen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archiveDays);
    // Each case gets its own channel, because a channel's first answer is kept and would otherwise
    // be returned for the second case too.
    const std::string id = "c" + std::to_string(c.archiveDays);
    rows({archiveRow(id, "s1", 101, c.archiveDays)}, "s1");
    guide("s1", "six", days(6), minutes(30));
    guide("s1", "eight", days(8), minutes(30));
    guide("s1", "thirteen", days(13), minutes(30));
    guide("s1", "fifteen", days(15), minutes(30));
    // An empty listing keeps the panel from adding programmes, so the result comes from the guide
    // alone.
    listings(json::array());
    EXPECT_EQ(titles(programs(id)), c.expected);
  }
}

// Covers the limits on length and end: exactly 24 hours is accepted and one second more is not. A
// programme ending exactly now is left out, like one still airing.
TEST_F(CatchupCells, ListsPastProgrammesOfAtMostADayNewestFirst) {
  rows({archiveRow("c1", "s1", 101)}, "s1");
  guide("s1", "day", hours(50), hours(24));
  guide("s1", "too long", hours(30), hours(24) + seconds(1));
  guide("s1", "short", hours(3), minutes(30));
  guide("s1", "ended now", minutes(30), minutes(30));
  guide("s1", "airing", minutes(10), minutes(30));
  listings(json::array());
  const std::vector<CatchupProgram> list = programs("c1");
  EXPECT_EQ(titles(list), (std::vector<std::string>{"short", "day"}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].durationMinutes, 30);
  // 24 hours are 1440 minutes, the longest duration that can be listed.
  EXPECT_EQ(list[1].durationMinutes, 1440);
  // The path holds the login, then the length in minutes, and ends in the channel's panel stream
  // id, 101.
  EXPECT_TRUE(list[0].playUrl.starts_with(panel.baseUrl() + "/timeshift/demo/demo/30/"));
  EXPECT_TRUE(list[0].playUrl.ends_with("/101.ts"));
  EXPECT_TRUE(list[0].streamHeaders.empty());
  EXPECT_FALSE(list[0].catchupUrlTemplate);
}

// A panel entry takes the place of a guide entry that starts in the same minute, and guide entries
// without such a partner stay in the list.
TEST_F(CatchupCells, PanelListingsReplaceTheGuideInTheSameMinute) {
  rows({archiveRow("c1", "s1", 101)}, "s1");
  guide("s1", "guide only", hours(5), minutes(30));
  guide("s1", "guide", hours(3), minutes(30));
  // This starts 20 seconds after the guide's programme, at 09:00:20 against 09:00:00. The seconds
  // differ but the minute is the same, so it replaces that entry and brings its own id, "77".
  const json replaced = listing("panel", hours(3) - seconds(20), minutes(30), "77");
  json raw = listing("x", hours(2), minutes(30));
  // A title that doesn't decode is shown as it was sent, so one odd entry costs neither itself nor
  // the others.
  raw["title"] = "not base64!";
  listings(json::array({replaced, raw, listing("running", minutes(5), minutes(30))}));
  const std::vector<CatchupProgram> list = programs("c1");
  // Newest first: two, three and five hours ago. The entry that began five minutes ago is still
  // running and is missing.
  EXPECT_EQ(titles(list), (std::vector<std::string>{"not base64!", "panel", "guide only"}));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].id, "77");
  const int64_t rawStart = clock.now().subtract(hours(2)).millisecondsSinceEpoch() / 1000;
  // The built id is "sdt-" followed by the start in milliseconds, so the whole seconds are
  // multiplied back by 1000.
  EXPECT_EQ(list[0].id, "sdt-" + std::to_string(rawStart * 1000));
  EXPECT_EQ(list[2].id, "s1:guide only");
}

// A listing that fails or has the wrong shape must not cost the user the guide's programmes. Only
// the server error is logged as a failure; an answer with status 200 that holds no usable list
// counts as empty.
TEST_F(CatchupCells, AFailingOrMalformedListingLeavesTheGuide) {
  struct Case {
    const char* name;
    test::Reply reply;
    bool logsFailure;
  };
  const std::vector<Case> cases = {
      {"server error", test::Reply::text("oops", 500), true},
      {"not json", test::Reply::text("<html>", 200), false},
      {"no list", test::Reply::text(R"({"epg_listings":{}})", 200), false},
      {"a list", test::Reply::text("[]", 200), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "c" + std::to_string(n++);
    rows({archiveRow(id, "s1", 101)}, "s1");
    guide("s1", "kept", hours(3), minutes(30));
    panel.fail("get_simple_data_table", c.reply);
    // Starts collecting before the read and ends with this round of the loop, so each case sees
    // its own lines only.
    test::DebugLines lines;
    EXPECT_EQ(titles(programs(id)), std::vector<std::string>{"kept"});
    const auto failed = lines.starting("[catchup] get_simple_data_table failed: ");
    EXPECT_EQ(failed.size(), c.logsFailure ? 1u : 0u);
    // The failed request's address contains the host and the login, so no catch-up line may
    // include either. "demo" is both the user name and the password here, and one search covers
    // the two.
    for (const std::string& line : lines.starting("[catchup]")) {
      EXPECT_EQ(line.find(panel.baseUrl()), std::string::npos) << line;
      EXPECT_EQ(line.find("demo"), std::string::npos) << line;
    }
  }
}

// A later change in the guide doesn't alter an answer already given; only invalidating the
// channel's cell brings the second programme in.
TEST_F(CatchupCells, KeepsTheFirstAnswerUntilInvalidated) {
  rows({archiveRow("c1", "s1", 101)}, "s1");
  guide("s1", "first", hours(3), minutes(30));
  listings(json::array());
  EXPECT_EQ(titles(programs("c1")), std::vector<std::string>{"first"});
  guide("s1", "second", hours(2), minutes(30));
  listings(json::array());
  EXPECT_EQ(titles(programs("c1")), std::vector<std::string>{"first"});
  container->invalidate(catchupProgramsProvider("c1"));
  EXPECT_EQ(titles(programs("c1")), (std::vector<std::string>{"second", "first"}));
}

// Playlist channels build their replay address from a stored template and depend on their source
// being active, while a panel channel on the same inactive source still lists its programmes.
TEST_F(CatchupCells, M3uStreamsUseTheirTemplateAndNeedAnActiveSource) {
  M3uPlaybackOptions options;
  options.catchup = "http://cdn.test/{catchup-id}/play.m3u8?start={utc}";
  options.days = 7;
  options.correction = 30;
  options.headers.set("Referer", "http://a.test/");
  M3uPlaybackOptionsMap active;
  // Options are stored per source and found by kind and channel id, so the key has to name the
  // same channel as the row added below.
  active[m3uPlaybackKey("live", "m1")] = options;
  await(M3uPlaybackStore(*meta).save("s1", active));
  M3uPlaybackOptionsMap inactive;
  inactive[m3uPlaybackKey("live", "m2")] = options;
  await(M3uPlaybackStore(*meta).save("s2", inactive));
  rows({archiveRow("m1", "s1", std::nullopt)}, "s1");
  rows({archiveRow("m2", "s2", std::nullopt), archiveRow("x2", "s2", 102)}, "s2");
  await(container->read(localEpgRepositoryProvider)->bulkUpsert({[&] {
    auto row = LocalEpgProgramsRowPatch::insert(
        "e1", "s1", "g1", "Match", clock.now().subtract(hours(3)), clock.now().subtract(hours(2)));
    // The space makes the encoding visible: "a b" must appear in the address as "a%20b".
    row.catchupId = std::string("a b");
    return row;
  }()}));
  guide("s2", "Off source", hours(3), minutes(30));
  // The count is taken before the read so that the comparison below can show a playlist channel
  // asking the panel for nothing.
  const size_t asked = panel.requestCount("get_simple_data_table");
  const std::vector<CatchupProgram> list = programs("m1");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].playUrl.starts_with("http://cdn.test/a%20b/play.m3u8?start="));
  // The programme's own id is already filled in, but {utc} stays open, so the start can still be
  // set later from this template. The play address above has it filled.
  EXPECT_EQ(list[0].catchupUrlTemplate, "http://cdn.test/a%20b/play.m3u8?start={utc}");
  EXPECT_EQ(list[0].catchupCorrectionSeconds, 30);
  EXPECT_EQ(list[0].streamHeaders.at("Referer"), "http://a.test/");
  EXPECT_EQ(panel.requestCount("get_simple_data_table"), asked);
  // A guide programme and a template both exist for this channel, so the empty answer is due to
  // its source being switched off.
  EXPECT_TRUE(programs("m2").empty());
  listings(json::array());
  EXPECT_EQ(titles(programs("x2")), std::vector<std::string>{"Off source"});
}

// Looks for other channels that can replay the same programme. Titles are compared without regard
// to case or extra spaces, while the times must agree.
TEST_F(CatchupCells, ReplayCandidatesAreTheCopiesHoldingTheSameProgramme) {
  rows({archiveRow("a", "s1", 101)}, "s1");
  rows({archiveRow("b", "s2", 102), archiveRow("hidden", "s2", 103)}, "s2");
  LocalChannelsRowPatch noArchive = archiveRow("plain", "s3", 104);
  noArchive.tvArchive = false;
  rows({archiveRow("c", "s3", 105), noArchive}, "s3");
  hidden = {"hidden"};
  guide("s1", "The News", hours(3), minutes(30));
  guide("s2", "  the   NEWS ", hours(3), minutes(30));
  // One minute shorter than the others, so it ends at 09:29 instead of 09:30 and its channel "c"
  // isn't a candidate.
  guide("s3", "The News", hours(3), minutes(29));
  const EpgProgram asked = guideProgram("s1", "The News", hours(3), minutes(30));
  const Channel channel =
      channelFromLocal(*await(container->read(localChannelRepositoryProvider)->findById("a")));
  const std::map<std::string, EpgProgram> candidates =
      *await(state::readForLaunch(*container, epgReplayCandidatesProvider({channel, asked})));
  std::vector<std::string> ids;
  ids.reserve(candidates.size());
  for (const auto& [id, program] : candidates) ids.push_back(id);
  // "hidden" is left out by the hidden set and "plain" by its missing archive. "b" counts although
  // its source is inactive. The map is ordered by key, so the ids can be compared as a sorted
  // list.
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
  // The match ignores spacing and case, but the candidate keeps its own guide's title unchanged.
  EXPECT_EQ(candidates.at("b").title, "  the   NEWS ");
  EXPECT_EQ(candidates.at("b").createdAt, asked.createdAt);
}

// The programme is handed over directly and never stored, so the decision rests on its times and
// on the channel's archive.
TEST_F(CatchupCells, ReplayOfOneGuideProgramme) {
  rows({archiveRow("a", "s1", 101)}, "s1");
  struct Case {
    const char* name;
    Duration ago;
    Duration length;
    bool replayable;
  };
  // Unlike the list, a single replay accepts a programme that ends exactly now. Eight days back
  // fails because the row states no archive length and gets the shorter look-back.
  const std::vector<Case> cases = {
      {"past", hours(3), minutes(30), true},
      {"ended now", minutes(30), minutes(30), true},
      {"airing", minutes(10), minutes(30), false},
      {"too long", hours(30), hours(24) + seconds(1), false},
      {"outside the archive", days(8), minutes(30), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EpgProgram program = guideProgram("s1", c.name, c.ago, c.length);
    const std::optional<EpgReplay> replay =
        await(state::readForLaunch(*container, epgProgramReplayProvider({"a", program})));
    EXPECT_EQ(replay.has_value(), c.replayable);
    if (!replay) continue;
    EXPECT_EQ(replay->channel.id, "a");
    EXPECT_EQ(replay->program.title, c.name);
    EXPECT_TRUE(replay->program.playUrl.ends_with("/101.ts"));
  }
}

// Of the three channels, one is hidden and one has no archive, so each of the two filters has
// exactly one channel to remove.
TEST_F(CatchupCells, CatchupChannelsLeaveHiddenOnesOut) {
  LocalChannelsRowPatch noArchive = archiveRow("plain", "s1", 104);
  noArchive.tvArchive = false;
  rows({archiveRow("a", "s1", 101), archiveRow("hidden", "s1", 103), noArchive}, "s1");
  hidden = {"hidden"};
  const std::vector<Channel> channels = *await(container->read(catchupChannelsProvider.future()));
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(channels[0].id, "a");
}

}  // namespace
}  // namespace ombrix
