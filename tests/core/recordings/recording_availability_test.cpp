/*
 * Checks which channels can be recorded, first through the plain rule over a table of channels and
 * sources, then through the installed RecordingAvailability, whose answer also depends on the
 * recorder that TokenStorage is configured with. That configuration is global, so the second test
 * changes it step by step and resets it at the end.
 */
#include <gtest/gtest.h>

#include "core/preferences/token_storage.h"
#include "core/recordings/in_memory_recorder.h"
#include "core/recordings/recording_availability.h"
#include "core/recordings/recording_bridge.h"
#include "core/sources/source.h"
#include "models/channel.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"

namespace ombrix {
namespace {

// A row that passes the rule when its source and address do; each refused case in the table
// departs from it in one respect.
Channel recordableLive(std::string sourceId, std::string streamUrl) {
  return Channel{.id = "c1",
                 .sourceId = std::move(sourceId),
                 .name = "News One",
                 .streamUrl = std::move(streamUrl),
                 .type = "live",
                 .createdAt = DateTime::utc(2026, 1, 1)};
}

Source availabilitySource(std::string id, std::string url, bool active) {
  Source s;
  s.id = std::move(id);
  s.url = std::move(url);
  s.isActive = active;
  return s;
}

// Each source id stands for one situation: a playlist, a panel, an inactive source and one
// received through a share. The id "gone" in the table is left out here on purpose.
std::vector<Source> ownSources() {
  Source panel = availabilitySource("xt", "http://panel.test:8080", true);
  panel.sourceType = SourceKind::xtream;
  Source shared = availabilitySource("shared", "http://lists.test/c.m3u", true);
  shared.share = SourceShareLease{"lease-1", DateTime::utc(2030, 1, 1)};
  return {availabilitySource("m3u", "http://lists.test/a.m3u", true), panel,
          availabilitySource("off", "http://lists.test/b.m3u", false), shared};
}

TEST(RecordingAvailabilityRule, OwnActiveLiveRowsWithAWebStream) {
  struct Case {
    const char* what;
    Channel channel;
    bool recordable;
  };
  Channel film = recordableLive("m3u", "http://lists.test/film.mp4");
  film.type = "movie";
  // A panel row is recordable without an address of its own, given its panel source and its
  // xtreamId; a playlist row without one is refused.
  Channel xtreamRow = recordableLive("xt", "");
  xtreamRow.xtreamId = 7;
  const std::vector<Case> cases = {
      {"http stream", recordableLive("m3u", "http://lists.test/1.ts"), true},
      {"https stream", recordableLive("m3u", "https://lists.test/1.m3u8"), true},
      {"panel row without an address", xtreamRow, true},
      {"rtmp stream", recordableLive("m3u", "rtmp://lists.test/live"), false},
      {"a local file", recordableLive("m3u", "/home/ada/1.ts"), false},
      {"playlist row without an address", recordableLive("m3u", ""), false},
      {"inactive source", recordableLive("off", "http://lists.test/1.ts"), false},
      {"received through a share", recordableLive("shared", "http://lists.test/1.ts"), false},
      {"source not among the profile's", recordableLive("gone", "http://lists.test/1.ts"), false},
      {"a film", film, false},
  };
  const std::vector<Source> sources = ownSources();
  for (const Case& c : cases) {
    EXPECT_EQ(isRecordableChannel(c.channel, sources), c.recordable) << c.what;
  }
}

TEST(RecordingAvailabilityRule, TheNullRecorderRecordsNothing) {
  const Channel channel = recordableLive("m3u", "http://lists.test/1.ts");
  const std::vector<Source> sources = ownSources();
  // Fetched once, before any configuration, so the checks below also show that the installed
  // object follows later changes.
  const RecordingAvailability& installed = RecordingAvailability::platform();
  auto prefs = std::make_shared<InMemoryKeyValueStore>();
  auto secure = std::make_shared<InMemorySecureStorage>();

  // A missing bridge and the null bridge both refuse a channel that the rule itself accepts.
  TokenStorage::configure({prefs, secure, nullptr});
  EXPECT_FALSE(installed.canRecordChannel(channel, sources));
  TokenStorage::configure({prefs, secure, RecordingBridge::none()});
  EXPECT_FALSE(installed.canRecordChannel(channel, sources));
  // Same channel and same sources: only the recorder behind the bridge differs, so the two
  // refusals above came from there.
  TokenStorage::configure(
      {prefs, secure, std::make_shared<RecordingBridge>(std::make_shared<InMemoryRecorder>())});
  EXPECT_TRUE(installed.canRecordChannel(channel, sources));
  // The checks above are all EXPECTs, which don't leave the test on failure, so this reset is
  // still reached.
  TokenStorage::resetForTesting();
}

}  // namespace
}  // namespace ombrix
