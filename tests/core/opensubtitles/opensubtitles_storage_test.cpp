/*
 * Checks how saved subtitles are filed on disk, tracked in a JSON registry inside a key-value
 * store and swept by age, and how the anonymous quota renews. Saving writes both the file and its
 * registry entry, and the sweep removes both. The storage runs over in-memory stores, a temporary
 * folder and a clock the tests advance by hand, so ages are exact. One test writes the registry
 * string directly to put damaged content in front of the reader.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "core/opensubtitles/opensubtitles_storage.h"
#include "core/opensubtitles/opensubtitles_sub_storage.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

class SubtitleStorageTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  FakeClock clock;
  std::shared_ptr<KeyValueStore> prefs = std::make_shared<InMemoryKeyValueStore>();
  // Declared last because members initialise in declaration order and this one uses the three
  // above.
  OpenSubtitlesSubStorage subs{prefs, dir / "subtitles", clock};
};

TEST_F(SubtitleStorageTest, FileNamesAreSafeForItemAndLanguage) {
  EXPECT_EQ(subs.pathFor("tmdb:603", "vtt", "en").filename(), "tmdb_603_en.vtt");
  // A format of ass still gets the srt extension.
  EXPECT_EQ(subs.pathFor("tmdb:603", "ass", "en").filename(), "tmdb_603_en.srt");
  // The language code comes from the service: it must not pick the folder.
  const auto path = subs.pathFor("tmdb:603", "srt", "../../etc/x");
  EXPECT_EQ(path.parent_path(), dir / "subtitles");
  // Each dot or slash becomes one underscore: six from the leading "../../" plus the separator
  // make the run of seven.
  EXPECT_EQ(path.filename(), "tmdb_603_______etc_x.srt");
}

TEST_F(SubtitleStorageTest, SaveReplacesPerLanguageAndTheSweepRemovesOldFiles) {
  const auto first = test::await(subs.save("one", "tmdb:603", 11, "a.srt", "srt", "en"));
  // The day between the saves gives the replacement a later download time than the entry it
  // replaces.
  clock.advance(std::chrono::hours(24));
  const auto second = test::await(subs.save("two", "tmdb:603", 12, "b.srt", "srt", "en"));
  const auto german = test::await(subs.save("drei", "tmdb:603", 13, std::nullopt, "vtt", "de"));
  EXPECT_EQ(first.filePath, second.filePath);
  std::ifstream in(second.filePath);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "two");
  auto registry = subs.readRegistry();
  ASSERT_EQ(registry.size(), 2u);
  EXPECT_EQ(registry.at("tmdb:603:en").fileId, 12);
  EXPECT_EQ(registry.at("tmdb:603:de").format, "vtt");

  // The cutoff is the first save's time, but that entry was overwritten a day later, so nothing is
  // old enough.
  EXPECT_EQ(test::await(subs.deleteOlderThan(first.downloadedAt)), 0);
  // Both remaining entries carry the current time, so a cutoff one second later takes them and
  // their files.
  EXPECT_EQ(test::await(subs.deleteOlderThan(clock.now().add(1s))), 2);
  EXPECT_FALSE(std::filesystem::exists(second.filePath));
  EXPECT_FALSE(std::filesystem::exists(german.filePath));
  EXPECT_TRUE(subs.readRegistry().empty());
}

TEST_F(SubtitleStorageTest, DamagedOrPartialRegistries) {
  test::await(prefs->set("os_sub_registry", "not json"));
  EXPECT_TRUE(subs.readRegistry().empty());
  test::await(
      prefs->set("os_sub_registry",
                 R"({"a:en":{"channelId":"a","languageCode":"en","filePath":"/nowhere/a.srt",
                              "downloadedAt":"yesterday"}})"));
  const auto registry = subs.readRegistry();
  ASSERT_EQ(registry.size(), 1u);
  EXPECT_EQ(registry.at("a:en").format, "srt");
  // An unreadable date becomes the epoch instead of dropping the entry, so a 1971 cutoff still
  // sweeps it.
  EXPECT_EQ(registry.at("a:en").downloadedAt, DateTime::fromMicrosecondsSinceEpoch(0));
  EXPECT_EQ(test::await(subs.deleteOlderThan(DateTime::utc(1971))), 1);  // missing file counts
  // A number as channelId, with no other fields, drops the entry without an error.
  test::await(prefs->set("os_sub_registry", R"({"a:en":{"channelId":5}})"));
  EXPECT_TRUE(subs.readRegistry().empty());
}

TEST(OpenSubtitlesQuota, AnonymousQuotaRenewsAfterItsResetTime) {
  FakeClock clock;
  auto prefs = std::make_shared<InMemoryKeyValueStore>();
  OpenSubtitlesStorage storage(prefs, std::make_shared<InMemorySecureStorage>(), clock);
  EXPECT_EQ(test::await(storage.getAnonQuota()), (OsAnonQuota{5, 5, std::nullopt}));
  const DateTime ahead = clock.now().add(std::chrono::hours(1));
  test::await(storage.saveAnonQuota(5, 2, ahead));
  // The expected time goes through ISO text too, so precision lost in that form cannot fail the
  // comparison.
  EXPECT_EQ(test::await(storage.getAnonQuota()),
            (OsAnonQuota{5, 2, DateTime::parse(ahead.toIso8601String())}));
  test::await(storage.saveAnonQuota(5, 1, std::nullopt));  // keeps the older reset time
  EXPECT_TRUE(prefs->get("os_anon_reset"));
  // Two hours pass a reset time one hour ahead, so the last saved count of 1 no longer applies.
  clock.advance(std::chrono::hours(2));
  EXPECT_EQ(test::await(storage.getAnonQuota()), (OsAnonQuota{5, 5, std::nullopt}));
}

}  // namespace
}  // namespace ombrix
