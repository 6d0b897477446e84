/*
 * Wires a recording notifier to plain fields that a test can edit, and builds the values a test
 * feeds to it. The notifier's lookups read the profile, sources and channels through callbacks,
 * and its programme queries go to the same guide that `airings` fills. Its recordings go through
 * the bridge to the in-memory recorder, whose stored jobs `jobsOfRule` filters. Times are given as
 * minutes from one fixed start, so airings, programmes and stored jobs built with equal offsets
 * line up.
 */
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "core/recordings/in_memory_recorder.h"
#include "core/recordings/recording_bridge.h"
#include "core/recordings/recording_notifier.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_epg_repository.h"
#include "support/test_support.h"

namespace ombrix::test {

// A recording notifier over the in-memory recorder, a real guide database
// written through the guide writer, a fake clock and one profile "p1" with
// one active M3U source "s1" holding the live channel "c1" (guide "tv1").
class RecordingWorld {
 public:
  // The constructor and the builders below share these ids, so a channel, rule, job and airing
  // made with the defaults refer to one another.
  static constexpr const char* kProfile = "p1";
  static constexpr const char* kSource = "s1";
  static constexpr const char* kChannel = "c1";
  static constexpr const char* kTvg = "tv1";

  // The order matters: the guide needs the open database object, and `dependencies()` takes the
  // guide's raw pointer. The source and channel are in place before the notifier is created, so
  // even its first lookup finds them.
  RecordingWorld() : clock(DateTime::local(2026, 3, 2, 12, 0)) {
    AppDatabaseOptions o;
    o.documentsDirectory = dir / "data";
    db = std::make_unique<AppDatabase>(o);
    guide = std::make_unique<LocalEpgRepository>(*db);
    sources.push_back(Source{.id = kSource, .isActive = true});
    addChannel(kChannel, kSource, kTvg, "http://panel.test/live/1.ts");
    notifier = RecordingNotifier::create(dependencies());
  }
  // The notifier is disposed of first because its programme queries reach the database through the
  // guide. Waiting for the close finishes it while the guide and the directory still exist.
  ~RecordingWorld() {
    notifier->dispose();
    await(db->close());
  }

  // Most callbacks hold `this` or the guide's pointer, so whatever receives the result must not
  // use them after this world is gone.
  RecordingNotifierDependencies dependencies() {
    RecordingNotifierDependencies d;
    d.bridge = bridge;
    d.clock = &clock;
    // Reads the field when called, not when wired, so a test that changes `profile` later changes
    // the next answer. `sources` and `channels` work the same way.
    d.currentProfile = [this]() -> QCoro::Task<RecordingProfile> {
      RecordingProfile copy = profile;
      co_return copy;
    };
    d.sources = [this]() -> QCoro::Task<std::vector<Source>> {
      std::vector<Source> copy = sources;
      co_return copy;
    };
    d.findChannel = [this](std::string id) -> QCoro::Task<std::optional<LocalChannel>> {
      std::optional<LocalChannel> row;
      // An unknown id answers an empty optional, not an error.
      if (auto it = channels.find(id); it != channels.end()) row = it->second;
      co_return row;
    };
    d.playbackUrl = [](LocalChannel row, std::string) -> QCoro::Task<std::optional<std::string>> {
      std::optional<std::string> url = row.streamUrl;
      co_return url;
    };
    d.xtreamCredentials = [](std::string) -> QCoro::Task<XtreamCredentials> {
      co_return XtreamCredentials{"http://panel.test/", "ada", "p&ss", ""};
    };
    d.sourceDnsMapJson = [] { return std::string("{}"); };
    d.apiBaseUrl = "http://127.0.0.1:8787/api";
    d.accessToken = []() -> QCoro::Task<std::optional<std::string>> {
      co_return std::optional<std::string>("access-1");
    };
    d.refreshToken = []() -> QCoro::Task<std::optional<std::string>> {
      co_return std::optional<std::string>("refresh-1");
    };
    d.deviceId = []() -> QCoro::Task<std::string> { co_return std::string("device-1"); };
    LocalEpgRepository* repository = guide.get();
    d.programmes = [repository](std::string source, std::string tvg, DateTime from, DateTime to) {
      return repository->getProgramsForChannel(std::move(source), std::move(tvg), from, to);
    };
    // The counter belongs to the world, so ids run "id-1", "id-2" and do not repeat even across
    // several sets of dependencies.
    d.newId = [this] { return "id-" + std::to_string(++issued); };
    return d;
  }

  // Adding an id that is already there replaces its row.
  void addChannel(const std::string& id, const std::string& source, const std::string& tvg,
                  const std::string& url) {
    LocalChannel row;
    row.id = id;
    row.sourceId = source;
    row.sourceLocalRef = id;
    row.type = "live";
    row.rawName = row.cleanedName = "Channel " + id;
    row.tvgId = tvg;
    row.streamUrl = url;
    channels[id] = row;
  }

  // The minutes from the clock's start to `t`'s start.
  DateTime at(int minutes) const { return start.add(std::chrono::minutes(minutes)); }

  // Writes programmes into the guide of (source, tvg).
  void airings(const std::vector<std::tuple<std::string, std::string, int, int>>& rows,
               const std::string& source = kSource, const std::string& tvg = kTvg) {
    std::vector<LocalEpgProgramsRowPatch> patches;
    patches.reserve(rows.size());
    // Each row is id, title, start offset and length: 60 and 30 give 13:00 to 13:30 local time,
    // stored as UTC.
    for (const auto& [id, title, from, minutes] : rows) {
      patches.push_back(LocalEpgProgramsRowPatch::insert(id, source, tvg, title, at(from).toUtc(),
                                                         at(from + minutes).toUtc()));
    }
    await(guide->bulkUpsert(std::move(patches)));
  }
  // Removes the default source's programmes only; airings written under another source stay.
  void clearGuide() { await(guide->deleteBySource(kSource)); }

  // Builds a value without touching the guide; use `airings` for what the notifier should find
  // there.
  EpgProgram programme(const std::string& id, const std::string& title, int from,
                       int minutes) const {
    EpgProgram p;
    p.id = id;
    p.tvgId = kTvg;
    p.title = title;
    p.startTime = at(from);
    p.endTime = at(from + minutes);
    p.sourceId = kSource;
    p.createdAt = p.startTime;
    return p;
  }
  // The id must have been added before: `at` throws for an unknown one.
  Channel channel(const std::string& id = kChannel) const {
    Channel c;
    c.id = id;
    c.sourceId = channels.at(id).sourceId;
    c.name = channels.at(id).cleanedName;
    c.type = "live";
    c.streamUrl = channels.at(id).streamUrl.value_or("");
    return c;
  }
  // A request for `p` with the default margins.
  RecordingRequest request(const EpgProgram& p, bool recurring = false) const {
    RecordingRequest r;
    r.channel = channel();
    r.program = p;
    // A programme from 13:00 to 13:30 is requested from 12:58 to 13:32.
    r.start = p.startTime.subtract(std::chrono::minutes(2));
    r.end = p.endTime.add(std::chrono::minutes(2));
    r.recurring = recurring;
    return r;
  }

  nlohmann::ordered_json rule(const std::string& id, const std::string& title,
                              const std::string& profileId = kProfile) const {
    return {{"id", id},
            {"profileId", profileId},
            {"profileName", "Ada"},
            {"sourceId", kSource},
            {"channelId", kChannel},
            {"tvgId", kTvg},
            {"title", title},
            {"paused", false},
            {"aliases", nlohmann::ordered_json::array()},
            {"status", "active"}};
  }
  // A stored job of another kind (another profile's, a one-off, …).
  nlohmann::ordered_json job(const std::string& id, const std::string& status, int from,
                             int minutes, const std::string& profileId = kProfile) const {
    const int64_t s = at(from).millisecondsSinceEpoch();
    const int64_t e = at(from + minutes).millisecondsSinceEpoch();
    // The recording and programme times are equal here, so such a job has no margins, unlike one
    // made from `request`.
    return {{"id", id},
            {"profileId", profileId},
            {"profileName", "Other"},
            {"sourceId", kSource},
            {"channelId", kChannel},
            {"tvgId", kTvg},
            {"title", "Show"},
            {"epgId", "e-" + id},
            {"startMs", s},
            {"endMs", e},
            {"epgStartMs", s},
            {"epgEndMs", e},
            {"createdMs", 1},
            {"status", status},
            {"path", ""},
            {"bytes", 0},
            {"reason", ""}};
  }

  std::vector<RecordingJob> jobsOfRule(const std::string& ruleId) const {
    std::vector<RecordingJob> out;
    for (const auto& map : recorder->jobMaps()) {
      RecordingJob job(map);
      if (job.ruleId() == ruleId) out.push_back(job);
    }
    return out;
  }

  TempDir dir;
  FakeClock clock;
  // Must equal the clock's initial time in the constructor; it stays put when the clock moves, so
  // an offset keeps its meaning.
  const DateTime start = DateTime::local(2026, 3, 2, 12, 0);
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<LocalEpgRepository> guide;
  std::shared_ptr<InMemoryRecorder> recorder = std::make_shared<InMemoryRecorder>();
  // Declared after `recorder`, since members are initialised in this order and the bridge is built
  // from it.
  std::shared_ptr<RecordingBridge> bridge = std::make_shared<RecordingBridge>(recorder);
  RecordingProfile profile{kProfile, "Ada"};
  std::vector<Source> sources;
  std::map<std::string, LocalChannel> channels;
  int issued = 0;
  std::shared_ptr<RecordingNotifier> notifier;
};

}  // namespace ombrix::test
