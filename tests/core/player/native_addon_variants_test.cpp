// Add-on streams as quality variants: the variant of one stream entry, and
// the native presentation's variant and subtitle maps of an add-on live
// channel.
#include <gtest/gtest.h>

#include "core/player/native_addon_variants.h"
#include "models/quality_variant.h"

namespace ombrix {
namespace {

using nlohmann::json;

// Builds a stream entry whose add-on name follows from its id: "a" becomes "Add-on a". An empty
// name or description is not assigned, so the field keeps its default, while the URL is assigned
// even when empty.
StremioStreamEntry nativeEntry(const std::string& addon, std::string url, std::string name = "",
                               std::string description = "") {
  StremioStreamEntry e;
  e.addonEntryId = addon;
  e.addonName = "Add-on " + addon;
  e.stream.url = std::move(url);
  if (!name.empty()) e.stream.name = std::move(name);
  if (!description.empty()) e.stream.description = std::move(description);
  return e;
}

// Takes the label second, whereas StremioSubtitle has it fourth, after language and id. The
// parameters share one type, so swapped arguments would still compile.
StremioSubtitle nativeSubtitle(std::optional<std::string> url, std::optional<std::string> label,
                               std::optional<std::string> lang, std::optional<std::string> id,
                               std::optional<std::string> addonName) {
  return StremioSubtitle{std::move(url), std::move(lang), std::move(id), std::move(label),
                         std::move(addonName)};
}

TEST(QualityVariantFromStremio, QualityLabelTagsAndIdentity) {
  // The first four texts of a row are the input, the last two the expected quality and label.
  struct Case {
    std::string name, title, description, filename;
    // The label starts with the quality, followed by the tags found: "Torrentio 4K" with "Dolby
    // Vision HDR Atmos" gives "4K DV", then DV, HDR and Atmos. Without a quality the name takes
    // its place, stripped of a prefix such as "[RD+]", and with no text at all the add-on's name
    // does. Marks must stand as words: the "DVD" in "DVD rip" is not Dolby Vision, and "HDTV" is
    // not HD.
    std::string quality, label;
  } cases[] = {
      {"Torrentio 4K", "", "Dolby Vision HDR Atmos", "", "4K DV", "4K DV · DV · HDR · Atmos"},
      {"2160p HDR10+", "", "", "", "4K HDR10+", "4K HDR10+"},
      {"UHD", "", "DVD rip", "", "4K", "4K"},
      {"", "Film.1080p.WEB-DL", "", "", "1080p", "1080p"},
      {"[RD+] Stream", "", "TrueHD remastered", "", "", "Stream · TrueHD · Remastered"},
      // "HD" standing alone, as in "DTS-HD", reads as 720p.
      {"[RD+] Stream", "", "DTS-HD", "", "720p", "720p · DTS-HD"},
      {"Direct HD", "", "", "", "720p", "720p"},
      {"HDTV copy", "", "", "", "", "HDTV copy"},
      {"Small", "", "", "film 480p.mkv", "SD", "SD"},
      {"", "", "", "film.BluRay.mkv", "BluRay", "BluRay"},
      {"", "", "", "", "", "Add-on a"},
  };
  for (const auto& c : cases) {
    StremioStreamEntry e = nativeEntry("a", "http://a.test/1", c.name, c.description);
    // Title and file name are set only when the row has them, so the other rows test a field that
    // was never filled.
    if (!c.title.empty()) e.stream.title = c.title;
    if (!c.filename.empty()) e.stream.behaviorHints.filename = c.filename;
    const QualityVariant v = QualityVariant::fromStremio(e);
    EXPECT_EQ(v.quality, c.quality) << c.name << "|" << c.title << "|" << c.filename;
    EXPECT_EQ(v.name, c.label) << c.name;
    // At creation the raw name equals the displayed one.
    EXPECT_EQ(v.rawName, c.label);
  }

  // One entry with every part filled, to check what the variant takes over from it.
  StremioStreamEntry e = nativeEntry("inst-1", "http://a.test/film.mkv", "1080p MULTI");
  e.stream.behaviorHints.requestHeaders = {{"Referer", "http://a.test/"}};
  e.stream.subtitles = {nativeSubtitle("http://a.test/en.vtt", "English", "eng", "s1", "A")};
  QualityVariant v = QualityVariant::fromStremio(e);
  // The identity joins a fixed prefix, the add-on's entry id and the URL, so the same address from
  // two add-ons gives two different variants.
  EXPECT_EQ(v.channelId, "stremio:inst-1:http://a.test/film.mkv");
  EXPECT_EQ(v.kind, "stremio");
  EXPECT_TRUE(v.isAddon());
  EXPECT_EQ(v.sourceId, "inst-1");
  EXPECT_EQ(v.sourceName, "Add-on inst-1");
  EXPECT_EQ(v.streamUrl, "http://a.test/film.mkv");
  // Read from the stream's name, "1080p MULTI".
  EXPECT_EQ(v.languageTag, "MULTI");
  EXPECT_EQ(v.headers.at("Referer"), "http://a.test/");
  EXPECT_EQ(v.stremioSubtitles, e.stream.subtitles);
  ASSERT_TRUE(v.stremioStream);
  // The variant also carries the whole stream, compared here by value.
  EXPECT_EQ(*v.stremioStream, e.stream);
  EXPECT_FALSE(v.needsDebrid);

  // A torrent without an address: known by its hash, playable only with debrid.
  StremioStreamEntry torrent = nativeEntry("inst-1", "", "4K");
  // The URL is empty, so the hash takes its place in the identity.
  torrent.stream.infoHash = "abc123";
  v = QualityVariant::fromStremio(torrent);
  EXPECT_EQ(v.channelId, "stremio:inst-1:abc123");
  EXPECT_TRUE(v.needsDebrid);
  // Neither hash nor address: the label names it.
  EXPECT_EQ(QualityVariant::fromStremio(nativeEntry("x", "", "Only name")).channelId,
            "stremio:x:Only name");
}

TEST(NativeStremioQualityVariants, OneMapPerAddonAndUrlWithOnlyTheFirstEqualUrlCurrent) {
  // The first entry brings its own headers and subtitle, which lets the test tell them from the
  // defaults and extras added later.
  StremioStreamEntry first = nativeEntry("a", "http://s.test/1.m3u8", "1080p");
  first.stream.behaviorHints.requestHeaders = {{"User-Agent", "Addon/1"}, {"Referer", "r"}};
  first.stream.subtitles = {nativeSubtitle("http://s.test/own.vtt", "Own", "eng", "o", "A")};
  const std::vector<StremioStreamEntry> entries{
      first,
      nativeEntry("a", "http://s.test/1.m3u8", "1080p again"),  // same add-on, same URL
      nativeEntry("b", "http://s.test/1.m3u8", "720p"),         // another add-on, same URL
      nativeEntry("a", "", "no URL"),
      nativeEntry("a", "http://s.test/2.m3u8", "SD 480p"),
  };
  // Has neither label nor id, so the fallback of the label and the missing "id" key both show in
  // the result.
  const std::vector<StremioSubtitle> extra{
      nativeSubtitle("http://s.test/extra.srt", std::nullopt, "fre", std::nullopt, "Subs")};

  // Five entries give three maps. The second repeats both add-on and URL of the first, and the
  // fourth has no URL. The third has the same URL but another add-on, so it stays.
  const auto maps = buildNativeStremioQualityVariants(entries, "http://s.test/1.m3u8", extra);
  ASSERT_EQ(maps.size(), 3u);
  // The whole map is compared, so an unexpected key fails as well. The entry's own subtitle comes
  // before the extra one, whose label falls back to its language: "fre · Subs".
  EXPECT_EQ(maps[0], (json{{"channel_id", "stremio-quality:0"},
                           {"quality", "1080p"},
                           {"name", "1080p"},
                           {"source_id", "a"},
                           {"source_name", "Add-on a"},
                           {"stream_url", "http://s.test/1.m3u8"},
                           {"is_current", true},
                           {"stremio", true},
                           {"stream_headers", {{"User-Agent", "Addon/1"}, {"Referer", "r"}}},
                           {"external_subtitles", json::array({{{"url", "http://s.test/own.vtt"},
                                                                {"id", "o"},
                                                                {"lang", "eng"},
                                                                {"label", "Own · A"}},
                                                               {{"url", "http://s.test/extra.srt"},
                                                                {"lang", "fre"},
                                                                {"label", "fre · Subs"}}})}}));
  // Numbers count the maps that were kept, not the entries: this one was third in the input and is
  // numbered 1.
  EXPECT_EQ(maps[1]["channel_id"], "stremio-quality:1");
  EXPECT_EQ(maps[1]["source_id"], "b");
  EXPECT_EQ(maps[1]["is_current"], false) << "a second equal URL is never current";
  // An entry without headers gets a default User-Agent. The first entry has its own headers, and
  // nothing was added to them.
  EXPECT_EQ(maps[1]["stream_headers"], (json{{"User-Agent", "VLC/3.0.20"}}));
  EXPECT_EQ(maps[1]["external_subtitles"], json::array()) << "extras go to the current one only";
  // The name "SD 480p" is reduced to the plain quality "SD".
  EXPECT_EQ(maps[2]["quality"], "SD");
  EXPECT_EQ(maps[2]["is_current"], false);

  // No stream plays the current URL: none is current.
  for (const auto& map : buildNativeStremioQualityVariants(entries, "http://other.test/x"))
    EXPECT_EQ(map["is_current"], false);
  // With no entries the result is empty, even though the current URL is empty too.
  EXPECT_TRUE(buildNativeStremioQualityVariants({}, "").empty());
}

TEST(NativeAddonSubtitleExtras, UrlLessAndRepeatedSubtitlesAreLeftOutAndLabelsFallBack) {
  // Eight subtitles, of which five remain: the first has no URL, the second an empty one, and the
  // fourth repeats the URL of the third.
  const std::vector<StremioSubtitle> subtitles{
      nativeSubtitle(std::nullopt, "No URL", "eng", "n", "A"),
      nativeSubtitle("", "Empty URL", "eng", "e", "A"),
      nativeSubtitle("http://s/1.vtt", "English", "eng", "1", "A"),
      nativeSubtitle("http://s/1.vtt", "Again", "eng", "1b", "A"),
      nativeSubtitle("http://s/2.vtt", std::nullopt, std::nullopt, "id-2", "A"),
      nativeSubtitle("http://s/3.vtt", std::nullopt, std::nullopt, std::nullopt, "A"),
      nativeSubtitle("http://s/4.vtt", std::nullopt, std::nullopt, std::nullopt, std::nullopt),
      nativeSubtitle("http://s/5.vtt", "Deutsch", "ger", std::nullopt, std::nullopt),
  };
  const auto maps = nativeAddonSubtitleExtras(subtitles);
  // Of two equal URLs the first wins, so id "1" and "English" stay. A missing label falls back to
  // the id, as in "id-2 · A", and then to empty text. The add-on's name follows after a separator
  // that is kept even when nothing precedes it, hence " · A". Missing ids and languages leave
  // their keys out, but "label" is present even when empty.
  const std::vector<json> expected{
      {{"url", "http://s/1.vtt"}, {"id", "1"}, {"lang", "eng"}, {"label", "English · A"}},
      {{"url", "http://s/2.vtt"}, {"id", "id-2"}, {"label", "id-2 · A"}},
      {{"url", "http://s/3.vtt"}, {"label", " · A"}},
      {{"url", "http://s/4.vtt"}, {"label", ""}},
      {{"url", "http://s/5.vtt"}, {"lang", "ger"}, {"label", "Deutsch"}},
  };
  // Comparing the lists also fixes the order, which is that of the input.
  EXPECT_EQ(maps, expected);
}

}  // namespace
}  // namespace ombrix
