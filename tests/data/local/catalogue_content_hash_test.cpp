/*
 * Pins the text that goes into the catalogue digests, so a change of field order, number format or
 * null handling shows up as a different hash. A row is joined into one line with `|` between its
 * fields and hashed with SHA-1; the same literal is hashed directly beside it, which tells a
 * broken digest from a broken join. The fingerprint tests then check which inputs move which of
 * its SHA-256 digests.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <thread>
#include <vector>

#include "base/crypto/digest.h"
#include "core/sync/catalogue_fingerprint.h"
#include "data/local/tables/catalogue_content_hash.h"

namespace ombrix {
namespace {

LocalChannelsRowPatch filmRow() {
  // The values "id", "src" and "movie" do not occur in the text expected below, so they take no
  // part in the content hash.
  auto row = LocalChannelsRowPatch::insert("id", "src", "42", "movie", "Film", "Film", 0);
  row.xtreamId = 42;
  row.searchName = std::string("film");
  row.year = 2020;
  row.quality = std::string("HD");
  row.sourceRating = 7.0;
  row.containerExtension = std::string("mp4");
  row.tvArchive = false;
  row.tvArchiveDuration = 0;
  row.addedAt = DateTime::fromSecondsSinceEpoch(10, true);
  return row;
}

TEST(CatalogueContentHash, HashesTheFifteenFieldsInTheirFixedOrder) {
  EXPECT_EQ(sha1Hex("42|Film|Film|film||2020|HD||7.0|||mp4|0|0|10"),
            "4ac1a374750a069d8feb293bd0552dc9b672da54");
  EXPECT_EQ(catalogueContentHash(filmRow()), "4ac1a374750a069d8feb293bd0552dc9b672da54");
  // An empty patch still gives all fourteen separators. Its thirteenth field prints 0 instead of
  // nothing, because an absent archive flag counts as false.
  EXPECT_EQ(catalogueContentHash(LocalChannelsRowPatch()),
            "98b89f4e30bdaa3820da19de9ef45f7de5d6770a");
  EXPECT_EQ(sha1Hex("||||||||||||0||"), "98b89f4e30bdaa3820da19de9ef45f7de5d6770a");
}

// Each thread keeps a digest context of its own: digests computed on many
// threads at once, interleaved SHA-1 and SHA-256, keep their known values.
TEST(CatalogueContentHash, DigestsKeepTheirValuesOnManyThreadsAtOnce) {
  const std::string sha1Of = "4ac1a374750a069d8feb293bd0552dc9b672da54";
  const std::string sha256OfEmptyArray = sha256Hex("[]");
  ASSERT_EQ(sha256OfEmptyArray, "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945");
  // One slot per thread: no two threads write the same element, and the slots are read only after
  // the joins, so no lock is needed.
  std::vector<int> wrong(6, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < wrong.size(); ++t) {
    // `t` is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (sha1Hex("42|Film|Film|film||2020|HD||7.0|||mp4|0|0|10") != sha1Of) ++wrong[t];
        if (sha256Hex("[]") != sha256OfEmptyArray) ++wrong[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(6, 0));
}

TEST(CatalogueContentHash, ArchiveFalseEqualsNullAndWholeRatingsPrintAlike) {
  auto row = filmRow();
  row.tvArchive = Field<bool>::absent();
  EXPECT_EQ(catalogueContentHash(row), catalogueContentHash(filmRow()));
  row.tvArchive = true;
  EXPECT_NE(catalogueContentHash(row), catalogueContentHash(filmRow()));

  auto eight = filmRow();
  eight.sourceRating = 8.0;
  CatalogueContentFields fields;
  fields.sourceRating = 8;
  // The integer 8 has to print as 8.0, in ninth place, or a whole rating would hash differently
  // depending on how it was stored.
  EXPECT_EQ(catalogueContentHashFromFields(fields), sha1Hex("||||||||8.0||||0||"));
  EXPECT_EQ(withCatalogueContentHash(eight).contentHash.value(), catalogueContentHash(eight));
}

TEST(CatalogueFingerprint, HiddenSetOrderDoesNotMatterButDownloadOrderDoes) {
  const std::vector<nlohmann::ordered_json> categories = {
      nlohmann::ordered_json::parse(R"([{"category_id":"1","category_name":"News"}])"),
      nlohmann::ordered_json::parse(R"([{"category_id":"2","category_name":"Films"}])")};
  const std::vector<std::string> spools = {std::string(64, 'a'), std::string(64, 'b')};
  const auto a = CatalogueFingerprint::fromXtreamDownloads(categories, spools, {"x", "y"});
  const auto b = CatalogueFingerprint::fromXtreamDownloads(categories, spools, {"y", "x"});
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.providerPayloadHash(), b.providerPayloadHash());
  EXPECT_EQ(a.providerPayloadHash().size(), 64u);

  // One more hidden category moves the hidden digest and the combined hash, while the payload
  // digest stays, so the two causes of a change can be told apart.
  const auto more = CatalogueFingerprint::fromXtreamDownloads(categories, spools, {"x", "y", "z"});
  EXPECT_EQ(more.providerPayloadDigest, a.providerPayloadDigest);
  EXPECT_NE(more.hiddenCategoriesDigest, a.hiddenCategoriesDigest);
  EXPECT_NE(more.providerPayloadHash(), a.providerPayloadHash());

  // Categories and spools are swapped together, so each pair still matches and only the download
  // order differs.
  const auto swapped = CatalogueFingerprint::fromXtreamDownloads(
      {categories[1], categories[0]}, {spools[1], spools[0]}, {"x", "y"});
  EXPECT_NE(swapped.providerPayloadDigest, a.providerPayloadDigest);

  // With nothing hidden the digest is that of the JSON text `[]`, not of an empty string.
  EXPECT_EQ(CatalogueFingerprint::fromXtreamDownloads({}, {}, {}).hiddenCategoriesDigest,
            sha256Hex("[]"));
}

}  // namespace
}  // namespace ombrix
