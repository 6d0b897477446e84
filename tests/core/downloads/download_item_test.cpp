/*
 * Covers the helpers around a download item: its file name, the texts shown for its progress, its
 * saved form in the manifest, and the choice of request headers, profile key and next item in the
 * queue. They work on plain values, so no network or disk is involved. The manifest matters most
 * for changes, since its text must still be readable by a later run.
 */
#include "core/downloads/download_item.h"

#include <gtest/gtest.h>

#include "base/crypto/digest.h"
#include "runtime/l10n/app_localizations.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

TEST(DownloadFileNames, BaseNamesAndExtensions) {
  const std::filesystem::path folder = "/data/downloads";
  struct Case {
    const char* id;
    const char* url;
    bool addon;
    std::string expected;
  };
  // Add-on items are named by the SHA-256 of their id, in hex, so the name has a fixed length of
  // 64 and needs no character replaced.
  const std::string addonBase = sha256Hex("stremio:tt0133093");
  // The extension comes from the last path segment, after the "|" header suffix and the query are
  // cut off. A dot in a folder ("v1.2"), a long ending (".backup") or one with a symbol ("m-v")
  // doesn't count and gives ".mp4". The colon in "tmdb:603" becomes an underscore.
  const Case cases[] = {
      {"tmdb:603", "http://panel.test/movie/u/p/123.mkv|User-Agent=x", false,
       "/data/downloads/tmdb_603.mkv"},
      {"plain-id", "http://panel.test/a/clip.webm?x=1", false, "/data/downloads/plain-id.webm"},
      {"noext", "http://panel.test/movie/42", false, "/data/downloads/noext.mp4"},
      {"long", "http://panel.test/file.backup", false, "/data/downloads/long.mp4"},
      {"folder", "http://panel.test/v1.2/stream", false, "/data/downloads/folder.mp4"},
      {"odd", "http://panel.test/clip.m-v", false, "/data/downloads/odd.mp4"},
      {"stremio:tt0133093", "https://cdn.test/x/film.ts?token=1", true,
       "/data/downloads/" + addonBase + ".ts"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(downloadLocalPath(folder, c.id, c.url, c.addon).string(), c.expected) << c.id;
  }
  EXPECT_EQ(addonBase.size(), 64U);
  EXPECT_EQ(addonBase.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(downloadExtension("not a url at all %%"), ".mp4");
}

TEST(DownloadFileNames, IdsThatSanitiseAlikeNeverShareAFile) {
  // "a:b" and "a/b" both turn into "a_b"; without the check against listed items the second
  // download would write into the first one's file.
  const std::vector<DownloadItem> listed = {
      DownloadItem{.channelId = "a:b", .localPath = "/d/a_b.mkv"}};
  // The same id keeps its own name (a restart resumes its file); another
  // id that sanitises alike gets the digest suffix.
  EXPECT_EQ(downloadBaseName("a:b", false, listed), "a_b");
  // The suffix is the first 8 hex digits of the original id's digest, so it depends on the id
  // alone and comes out the same on each call.
  EXPECT_EQ(downloadBaseName("a/b", false, listed), "a_b_" + sha256Hex("a/b").substr(0, 8));
  // With nothing listed there is no clash, so the plain name is used.
  EXPECT_EQ(downloadBaseName("a/b", false, {}), "a_b");
}

TEST(DownloadFormatting, BytesStatusLabelsAndDetails) {
  // Units step at powers of 1024: 1536 / 1024 gives 1.5 KB. KB and MB show one decimal, GB shows
  // two.
  const std::pair<int64_t, const char*> bytes[] = {
      {1023, "1023 B"}, {1536, "1.5 KB"}, {1048576, "1.0 MB"}, {1073741824, "1.00 GB"}};
  for (const auto& [value, text] : bytes) EXPECT_EQ(formatDownloadBytes(value), text) << value;

  const AppLocalizations& l10n = AppLocalizations::instance();
  DownloadItem item{.channelId = "x"};
  EXPECT_EQ(transferStatusLabel(item, l10n), "Waiting");
  item.status = DownloadStatus::failed;
  EXPECT_EQ(transferStatusLabel(item, l10n), "Download interrupted");
  item.status = DownloadStatus::downloading;
  EXPECT_EQ(transferStatusLabel(item, l10n), "Downloading...");
  // A transfer phase takes precedence over the label of the downloading status.
  item.transferPhase = TransferPhase::retrying;
  EXPECT_EQ(transferStatusLabel(item, l10n), "Trying again...");

  struct Detail {
    double rate;
    int64_t received, total;
    std::optional<QString> expected;
  };
  // Time left is the remaining bytes divided by the rate: 125000 / 1000 = 125 s, shown as 2:05.
  // Minutes aren't carried into hours, so 3725 s reads 62:05. The time is left out when nothing
  // remains or the total is unknown, and a zero rate gives no text at all. Speeds are rounded, so
  // 500 B/s shows as 0 KB/s and 1000 B/s as 1 KB/s.
  const Detail details[] = {
      {0, 0, 100, std::nullopt},
      {1572864, 100, 100, QString("1.5 MB/s")},
      {500, 0, 0, QString("0 KB/s")},
      {1000, 0, 125000, QString("1 KB/s · 2:05")},
      {1000, 0, 3725000, QString("1 KB/s · 62:05")},
  };
  for (const Detail& d : details) {
    item.bytesPerSecond = d.rate;
    item.downloadedBytes = d.received;
    item.totalBytes = d.total;
    EXPECT_EQ(transferDetails(item, l10n), d.expected) << d.rate << " " << d.total;
  }
}

TEST(DownloadManifest, RoundTripsAndSkipsOnlyUnreadableEntries) {
  // Sets the optional fields too, so a field forgotten in either encode or decode breaks the
  // comparison below.
  const DownloadItem full{.channelId = "stremio:tt1",
                          .title = "Film",
                          .streamUrl = "https://cdn.test/f.mp4",
                          .streamHeaders = {{"Referer", "https://a.test"}},
                          .posterUrl = "https://img.test/p.jpg",
                          .type = "movie",
                          .stremioAddonId = "inst-1",
                          .localPath = "/d/f.mp4",
                          .totalBytes = 10,
                          .downloadedBytes = 4,
                          .bytesPerSecond = 2.5,
                          .transferPhase = TransferPhase::resuming,
                          .status = DownloadStatus::downloading};
  const DownloadItem bare{.channelId = "c1",
                          .title = "T",
                          .streamUrl = "http://p.test/1.ts",
                          .type = "movie",
                          .localPath = "/d/c1.ts",
                          .status = DownloadStatus::failed};
  const std::string text = DownloadManifest::encode({full, bare});
  EXPECT_EQ(DownloadManifest::decode(text).items, (std::vector<DownloadItem>{full, bare}));
  // Keys of an IPTV item: no headers, no add-on id, nulls for the rest.
  EXPECT_EQ(bare.toJson().dump(),
            R"({"channelId":"c1","title":"T","streamUrl":"http://p.test/1.ts","posterUrl":null,)"
            R"("type":"movie","sourceId":null,"localPath":"/d/c1.ts","totalBytes":0,)"
            R"("downloadedBytes":0,"bytesPerSecond":0.0,"transferPhase":null,"status":"failed"})");

  // Wrong types in minor fields don't cost the entry: the header value 5 becomes "5" and the phase
  // 7 is dropped. An unknown status, a missing id and a bare number each lose their entry, which
  // makes the three skipped. A missing status is accepted, an unrecognised one is not.
  const DownloadManifest mixed = DownloadManifest::decode(
      R"([{"channelId":"a","title":"A","streamUrl":"u","type":"movie","localPath":"/d/a.mp4",)"
      R"("streamHeaders":{"X-N":5},"transferPhase":7},)"
      R"({"channelId":"b","title":"B","streamUrl":"u","type":"movie","localPath":"/d/b","status":"lost"},)"
      R"({"title":"no id"},)"
      R"(3])");
  ASSERT_EQ(mixed.items.size(), 1U);
  EXPECT_EQ(mixed.items[0].status, DownloadStatus::completed);  // absent status
  EXPECT_EQ(mixed.items[0].streamHeaders.at("X-N"), "5");
  EXPECT_FALSE(mixed.items[0].transferPhase.has_value());
  EXPECT_EQ(mixed.skipped, 3);
  EXPECT_FALSE(mixed.unreadable);
  // Unreadable means the whole text is unusable, either because it isn't JSON or because its top
  // level isn't an array; single bad entries don't set it.
  EXPECT_TRUE(DownloadManifest::decode("{not json").unreadable);
  EXPECT_TRUE(DownloadManifest::decode(R"({"a":1})").unreadable);
}

TEST(DownloadTransfer, ProfilesKeysAndQueueOrder) {
  // Custom headers override the profile's by name whatever the case, so "user-agent" replaces the
  // default instead of being sent beside it. The value with a line break is dropped, because it
  // would otherwise start a header line of its own.
  const TransferPolicy vlc = downloadTransferPolicy(
      "vlc", {{"user-agent", "Custom/1"}, {"Referer", "https://r.test"}, {"Bad", "a\r\nX: y"}});
  EXPECT_EQ(vlc.headers.fields(),
            (std::vector<http::HttpHeaders::Field>{
                {"Accept", "*/*"}, {"Referer", "https://r.test"}, {"user-agent", "Custom/1"}}));
  EXPECT_EQ(vlc.maxDegradationRestarts, 20);
  EXPECT_EQ(vlc.profile, "vlc");
  const TransferPolicy browser = downloadTransferPolicy("browser", {});
  EXPECT_EQ(browser.headers.value("User-Agent"),
            "Mozilla/5.0 AppleWebKit/537.36 Chrome/124 Safari/537.36");
  EXPECT_EQ(browser.maxDegradationRestarts, 0);
  EXPECT_EQ(browser.maxAttempts, 2);

  // A source id is used as it stands. Otherwise the key is the first 12 hex digits of the host's
  // digest, with "unknown" in place of a host that can't be found; the add-on id plays no part.
  EXPECT_EQ(transferProfileKey(DownloadItem{.channelId = "a", .sourceId = "src-1"}), "src-1");
  const DownloadItem fromHost{
      .channelId = "a", .streamUrl = "https://cdn.test/x.mp4", .stremioAddonId = "i"};
  EXPECT_EQ(transferProfileKey(fromHost), sha256Hex("cdn.test").substr(0, 12));
  EXPECT_EQ(transferProfileKey(DownloadItem{.channelId = "a", .streamUrl = "nohost"}),
            sha256Hex("unknown").substr(0, 12));

  const auto item = [](const char* id, DownloadStatus status) {
    return DownloadItem{.channelId = id, .status = status};
  };
  // The first pending item in list order is next, and a failed one is passed over.
  EXPECT_EQ(
      nextQueuedDownload({item("a", DownloadStatus::failed), item("b", DownloadStatus::pending),
                          item("c", DownloadStatus::pending)})
          ->channelId,
      "b");
  // One running download holds back the queue, even though "a" is pending and stands before it.
  EXPECT_FALSE(nextQueuedDownload(
      {item("a", DownloadStatus::pending), item("b", DownloadStatus::downloading)}));
}

}  // namespace
}  // namespace ombrix
