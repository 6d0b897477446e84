/*
 * Checks how a parsed playlist becomes catalogue rows whose source references stay the same from
 * one sync to the next. A run takes the playlist, the identities known from the run before and a
 * source id; previousOf turns one run's result into the next run's input, and refsByName makes two
 * runs comparable. A new entry tries its guide id as reference, then its stream URL, then a hash.
 * Other tests cover row ids, categories, content digests and playback options.
 */
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "../../../tools/m3u_playlist_gen/playlist_generator.h"
#include "base/crypto/digest.h"
#include "base/errors/errors.h"
#include "core/sources/m3u/m3u_catalogue_builder.h"
#include "data/local/tables/catalogue_content_hash.h"
#include "models/category_id.h"
#include "models/m3u/m3u_identity.h"
#include "models/m3u/m3u_parser.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

M3uPlaylist parse(const std::string& text) { return M3uParser::parse(text); }

// The identities the sync passes in: the stored reservations first, then one
// identity per written row (not reserved).
std::vector<M3uIdentity> previousOf(const M3uParseWithIdentities& run) {
  // An entry that is both reserved and written can appear twice, once from each part.
  std::vector<M3uIdentity> out = run.identities;
  for (const auto& row : run.catalogue.channels) {
    // An absent guide id becomes empty text, the form in which identities express having none.
    out.push_back({row.type.value(), row.tvgId.hasValue() ? row.tvgId.value() : "",
                   row.streamUrl.value(), row.sourceLocalRef.value(), row.rawName.value(),
                   row.quality.value(), false});
  }
  return out;
}

// Keyed by raw name, so a later row of the same name would replace an earlier one. That suits
// kPlaylist, whose written rows have distinct names; the generated playlist is compared by
// position instead.
std::map<std::string, std::string> refsByName(const M3uParseWithIdentities& run) {
  std::map<std::string, std::string> out;
  for (const auto& row : run.catalogue.channels)
    out[row.rawName.value()] = row.sourceLocalRef.value();
  return out;
}

// Covers a shared guide id, a guide id used once, an entry with neither guide id nor group, a
// film, and an episode listed twice. The tok1 in every URL lets a later test change all the URLs
// at once.
const char* kPlaylist =
    "#EXTM3U\n"
    "#EXTINF:-1 tvg-id=\"tf1.fr\" group-title=\"France\",TF1 HD\nhttp://s/tok1/1.ts\n"
    "#EXTINF:-1 tvg-id=\"tf1.fr\" group-title=\"France\",TF1 SD\nhttp://s/tok1/2.ts\n"
    "#EXTINF:-1 tvg-id=\"m6.fr\" group-title=\"France\",M6\nhttp://s/tok1/3.ts\n"
    "#EXTINF:-1 group-title=\"\",No Guide\nhttp://s/tok1/4.ts\n"
    "#EXTINF:-1 group-title=\"VOD Films\",Film 2019 FHD\nhttp://s/tok1/5.mkv\n"
    "#EXTINF:-1 group-title=\"Series\",Show S01E02 FHD\nhttp://s/tok1/6.mkv\n"
    "#EXTINF:-1 group-title=\"Series\",Show S01E02 FHD\nhttp://s/tok1/6.mkv\n";

TEST(M3uCatalogueBuilder, BuildsRowsCategoriesAndCounts) {
  const auto run = M3uCatalogueBuilder::parseWithIdentities(parse(kPlaylist), {}, "src");
  const auto& c = run.catalogue;
  ASSERT_EQ(c.channels.size(), 6u);  // the repeated entry gives no row
  EXPECT_EQ(c.providerLiveCount, 4);
  EXPECT_EQ(c.providerMoviesCount, 1);
  EXPECT_EQ(c.providerSeriesCount, 1);  // series are titles: one show
  EXPECT_EQ(c.liveCount, 4);
  EXPECT_EQ(c.seriesCount, 1);

  const auto refs = refsByName(run);
  EXPECT_EQ(refs.at("TF1 HD"), "tf1.fr");              // unique new guide id
  EXPECT_EQ(refs.at("TF1 SD"), "http://s/tok1/2.ts");  // guide id taken: its URL
  EXPECT_EQ(refs.at("M6"), "m6.fr");
  EXPECT_EQ(refs.at("No Guide"), "http://s/tok1/4.ts");

  // The season and episode marker and the quality tag are cut from the name. For the film, "Film
  // 2019 FHD" splits into the name with its year in brackets, the year 2019 and the quality 1080p.
  EXPECT_EQ(c.channels[5].cleanedName.value(), "Show");
  EXPECT_EQ(c.channels[4].cleanedName.value(), "Film (2019)");
  EXPECT_EQ(c.channels[4].year.value(), 2019);
  EXPECT_EQ(c.channels[4].quality.value(), "1080p");
  EXPECT_EQ(c.channels[0].liveGroupKey.value(), "tf1");
  EXPECT_TRUE(c.channels[4].liveGroupKey.isAbsent());
  EXPECT_EQ(c.channels[3].sourceOrder.value(), 3);
  EXPECT_EQ(c.channels[0].streamUrl.value(), "http://s/tok1/1.ts");
  EXPECT_FALSE(c.channels[0].tvArchive.value());

  // Categories by (type, group) in first appearance, "Uncategorized" for an empty group.
  ASSERT_EQ(c.categories.size(), 4u);
  EXPECT_EQ(c.categories[1].name.value(), "Uncategorized");
  // The display order counts within a type: the second live category gets 1, and the first film
  // category starts again at 0.
  EXPECT_EQ(c.categories[1].displayOrder.value(), 1);
  EXPECT_EQ(c.categories[2].displayOrder.value(), 0);
  EXPECT_EQ(c.categories[0].id.value(), canonicalCategoryId("France", "src", "live"));
  EXPECT_EQ(c.links[3].categoryId.value(), c.categories[1].id.value());

  // Ids are version 4 UUIDs that sort in playlist order, apart from every
  // other build's.
  const auto again = M3uCatalogueBuilder::parseWithIdentities(parse(kPlaylist), {}, "src");
  for (size_t i = 0; i < c.channels.size(); ++i) {
    const std::string& id = c.channels[i].id.value();
    ASSERT_EQ(id.size(), 36u);
    // In the 36-character text form, index 14 holds the version digit.
    EXPECT_EQ(id[14], '4');
    // The strict comparison also proves that no id repeats within the build.
    if (i > 0) {
      EXPECT_LT(c.channels[i - 1].id.value(), id);
    }
    EXPECT_NE(again.catalogue.channels[i].id.value(), id);
    EXPECT_EQ(c.links[i].channelId.value(), id);
  }

  // Entries sharing a guide id are reserved.
  ASSERT_EQ(run.identities.size(), 2u);
  EXPECT_TRUE(run.identities[0].reserved);
  EXPECT_EQ(run.identities[0].tvg, "tf1.fr");
}

// Rows whose entries leave fields out (no guide id, logo, group or name
// attributes, or empty ones) hash as their table rows do.
TEST(M3uCatalogueBuilder, RowsWithAbsentFieldsHashAsTheirTableRows) {
  const M3uCatalogueBuild built = M3uCatalogueBuilder::build(
      parse("#EXTM3U\n#EXTINF:-1,A\nhttp://s/a.ts\n#EXTINF:-1,Film 2020\nhttp://s/b.mkv\n"
            "#EXTINF:-1 tvg-id=\"\" tvg-logo=\"\",Show S01E01\nhttp://s/c.mkv\n"),
      {}, "src");
  ASSERT_EQ(built.catalogue.size(), 3u);
  for (const M3uCatalogueRow& row : built.catalogue.rows()) {
    // The digest on the row and the hash of its patch are reached by separate routes, so an absent
    // field has to count the same way in both.
    const LocalChannelsRowPatch patch = built.catalogue.patchOf(row);
    EXPECT_EQ(std::string(row.contentDigest.hex().view()), catalogueContentHash(patch))
        << patch.rawName.value();
  }
}

TEST(M3uCatalogueBuilder, ReferencesAreStableAcrossSyncsAndSurviveUrlChanges) {
  const auto first = M3uCatalogueBuilder::parseWithIdentities(parse(kPlaylist), {}, "src");
  const auto second =
      M3uCatalogueBuilder::parseWithIdentities(parse(kPlaylist), previousOf(first), "src");
  EXPECT_EQ(refsByName(first), refsByName(second));

  // New token in every URL: guide-id entries keep their refs, the entry without one changes.
  std::string moved = kPlaylist;
  // The search restarts from the beginning each time and ends because the replacement does not
  // contain tok1.
  for (size_t at; (at = moved.find("tok1")) != std::string::npos;) moved.replace(at, 4, "tok2");
  const auto third =
      M3uCatalogueBuilder::parseWithIdentities(parse(moved), previousOf(second), "src");
  const auto before = refsByName(second);
  const auto after = refsByName(third);
  EXPECT_EQ(after.at("TF1 HD"), before.at("TF1 HD"));
  EXPECT_EQ(after.at("TF1 SD"), before.at("TF1 SD"));
  EXPECT_EQ(after.at("M6"), before.at("M6"));
  EXPECT_EQ(after.at("No Guide"), "http://s/tok2/4.ts");

  // Reservations only grow.
  EXPECT_GE(third.identities.size(), second.identities.size());
  // Searched by reference and type, so the order of the reservations is not part of the check.
  for (const auto& kept : second.identities) {
    bool found = false;
    for (const auto& now : third.identities)
      found = found || (now.ref == kept.ref && now.type == kept.type);
    EXPECT_TRUE(found) << kept.ref;
  }
}

TEST(M3uCatalogueBuilder, TakenReferencesGetAStableHashWithACollisionSuffix) {
  const std::string url = "http://s/shared.ts";
  // A stored live channel holds the URL as its reference; a film entry with that URL is new.
  std::vector<M3uIdentity> previous = {{"live", "", "http://other", url, "Live", "", false}};
  // The hash covers a JSON array of type, guide id and URL, with empty text for the missing guide
  // id. The exact spelling matters, as another space or order would give another hash.
  const std::string hashed = "m3u:" + sha256Hex(R"(["movie","","http://s/shared.ts"])");
  // A series already holds the hash, and the live channel holds the URL. The film has no guide id,
  // so it runs out of plain choices and gets the hash with :1 appended.
  previous.push_back({"series", "", "http://x", hashed, "Taken", "", false});
  const auto run = M3uCatalogueBuilder::parseWithIdentities(
      parse("#EXTINF:-1 group-title=\"Films\",Film\n" + url + "\n"), previous, "src");
  ASSERT_EQ(run.catalogue.channels.size(), 1u);
  EXPECT_EQ(run.catalogue.channels[0].sourceLocalRef.value(), hashed + ":1");

  // With only the live channel known, the URL is still taken but the hash is free, so no suffix is
  // added.
  const auto free = M3uCatalogueBuilder::parseWithIdentities(
      parse("#EXTINF:-1 group-title=\"Films\",Film\n" + url + "\n"), {previous[0]}, "src");
  EXPECT_EQ(free.catalogue.channels[0].sourceLocalRef.value(), hashed);
}

TEST(M3uCatalogueBuilder, GeneratedPlaylistKeepsEveryReferenceOnTheNextSync) {
  std::string text;
  bench_data::generatePlaylist(text, 20000, 7);
  // Repeat a slice with new URLs under the same guide ids, so that guide ids
  // are shared and some references fall back to URLs and reservations.
  const size_t cut = text.find("#EXTINF", text.size() / 2);
  std::string tail = text.substr(text.find("#EXTINF"), 20000);
  // The slice is cut by length and may end inside an entry, so everything from its last #EXTINF on
  // is dropped.
  tail = tail.substr(0, tail.rfind("#EXTINF"));
  for (size_t at = 0; (at = tail.find("http://", at)) != std::string::npos; at += 7)
    tail.insert(at + 7, "x.");
  text.insert(cut, tail);

  const auto first = M3uCatalogueBuilder::parseWithIdentities(parse(text), {}, "src");
  const auto second =
      M3uCatalogueBuilder::parseWithIdentities(parse(text), previousOf(first), "src");
  // More rows than were generated shows that repeated entries with new URLs got rows of their own.
  ASSERT_GT(first.catalogue.channels.size(), 20000u);
  ASSERT_EQ(first.catalogue.channels.size(), second.catalogue.channels.size());
  EXPECT_FALSE(first.identities.empty());
  std::set<std::pair<std::string, std::string>> seen;
  // Rows are paired by position, which works because both runs parse the same text and the row
  // counts were checked above.
  for (size_t i = 0; i < first.catalogue.channels.size(); ++i) {
    const auto& a = first.catalogue.channels[i];
    const auto& b = second.catalogue.channels[i];
    EXPECT_EQ(a.sourceLocalRef.value(), b.sourceLocalRef.value()) << a.rawName.value();
    // emplace reports whether the pair was new, so two rows of one type sharing a reference fail
    // here.
    EXPECT_TRUE(seen.emplace(a.type.value(), a.sourceLocalRef.value()).second)
        << a.sourceLocalRef.value();
    // Stops at the first bad row, since one shift could otherwise report thousands.
    if (HasFailure()) return;
  }
}

TEST(M3uCatalogueBuilder, PlaybackOptionsAreKeptOnlyWhenTheyCarrySomething) {
  const auto run = M3uCatalogueBuilder::parseWithIdentities(
      parse("#EXTM3U\n"
            "#EXTINF:-1 tvg-id=\"a\" catchup=\"shift\" catchup-days=\"2\",A\nhttp://s/a.m3u8\n"
            "#EXTINF:-1 tvg-id=\"b\",B\nhttp://s/b.m3u8\n"
            "#EXTINF:-1 tvg-id=\"c\",C\nhttp://s/c.m3u8|User-Agent=x\n"),
      {}, "src");
  // A is kept for its catchup attributes and C for the User-Agent after the pipe; B has neither.
  // Keys join type and reference, so guide id a gives live:a.
  EXPECT_EQ(run.playback.size(), 2u);
  EXPECT_EQ(run.playback.count("live:a"), 1u);
  EXPECT_EQ(run.playback.count("live:c"), 1u);
  EXPECT_TRUE(run.catalogue.channels[0].tvArchive.value());
  EXPECT_EQ(run.catalogue.channels[0].tvArchiveDuration.value(), 2);
}

}  // namespace
}  // namespace ombrix
