/*
 * Checks how a catalogue configuration in JSON becomes lookup maps for extensions and a flat list
 * of collections. Extensions are filtered first in effect, because a catalog counts only if its
 * extension was accepted, and an item left without catalogs is dropped. Bad entries are skipped
 * one at a time, while a wrong version empties the whole configuration. The small builders make
 * catalogs and items so that the test data shows mainly what is odd about each entry.
 */
#include <gtest/gtest.h>

#include "core/catalogue/catalogue_configuration.h"

namespace ombrix {
namespace {

using nlohmann::json;

// A null genre leaves the key out altogether, so the default builds a catalog that has no genre
// member.
json catalog(const char* extension, const char* type, const json& genre = nullptr) {
  json c = {{"extension_id", extension}, {"catalog_id", "top"}, {"type", type}};
  if (!genre.is_null()) c["genre"] = genre;
  return c;
}

json item(const char* id, const char* title, json catalogs) {
  return {{"id", id}, {"title", title}, {"catalogs", std::move(catalogs)}};
}

TEST(CatalogueConfiguration, ReadsOnlyWellFormedHttpsConfigurations) {
  const json config = {
      {"version", 1},
      {"extensions",
       {{{"id", "good"},
         {"transport_url", "https://addon.example/manifest.json"},
         {"manifest", {{"id", "org.good"}, {"version", "1.2.0"}}}},
        {{"id", "bare"},
         {"transport_url", "https://bare.example/m.json"},
         {"manifest", {{"version", 3}}}},
        {{"id", "plain"}, {"transport_url", "http://plain.example/manifest.json"}},
        {{"id", "hostless"}, {"transport_url", "https:///manifest.json"}},
        {{"id", 5}, {"transport_url", "https://x.example/"}},
        "not an object"}},
      {"sections",
       {{{"id", "moods / cosy"},
         {"title", "Moods"},
         {"items",
          {item("rain", "Rainy day",
                {catalog("good", "movie", "Drama"), catalog("plain", "movie"),
                 catalog("bare", "series", 7), catalog("good", "tv"), "junk"}),
           item("rain", "Rainy again", {catalog("good", "movie")}),
           item("http-only", "Dropped", {catalog("plain", "movie")}),
           {{"id", "untitled"}, {"catalogs", {catalog("good", "movie")}}}}}},
        {{"id", "second"}, {"title", "Second"}, {"items", "not a list"}},
        {{"title", "No id"}, {"items", {item("x", "X", {catalog("good", "movie")})}}}}}};

  const CatalogueConfiguration c = CatalogueConfiguration::fromJson(config);
  // Two extensions remain. The others fail for plain http, an address without a host, an id that
  // is a number, and an entry that is not an object.
  EXPECT_EQ(c.transportUrls,
            (std::map<std::string, std::string>{{"bare", "https://bare.example/m.json"},
                                                {"good", "https://addon.example/manifest.json"}}));
  // Without a manifest id the extension's own id stands in, as for "bare". Its version 3 is a
  // number, not text, so it gets no version entry.
  EXPECT_EQ(c.manifestIds,
            (std::map<std::string, std::string>{{"bare", "bare"}, {"good", "org.good"}}));
  EXPECT_EQ(c.manifestVersions, (std::map<std::string, std::string>{{"good", "1.2.0"}}));
  // Just the first "rain" survives. The second repeats its id, "http-only" loses its single
  // catalog with the refused extension, one item has no title, and the other two sections have no
  // item list or no id.
  ASSERT_EQ(c.collections.size(), 1u);
  const IptvCollectionDefinition& rain = c.collections[0];
  // The section id is percent-encoded before the colon and the item id, so the space and slash of
  // "moods / cosy" become %20 and %2F; sectionId keeps the raw text.
  EXPECT_EQ(rain.id, "moods%20%2F%20cosy:rain");
  EXPECT_EQ(rain.title, "Rainy day");
  EXPECT_EQ(rain.group, IptvCollectionGroup::moods);
  EXPECT_EQ(rain.sectionId, "moods / cosy");
  EXPECT_EQ(rain.sectionTitle, "Moods");
  // Two of five entries stay: the others name a refused extension, have the type "tv", or are not
  // objects. A genre of the wrong kind, here 7, is dropped without losing its catalog.
  EXPECT_EQ(rain.catalogs,
            (std::vector<CollectionCatalog>{{"good", "top", "movie", "Drama"},
                                            {"bare", "top", "series", std::nullopt}}));
  // The key puts the type before the catalog id, unlike the order of the struct's members.
  EXPECT_EQ(rain.catalogs[0].key(), R"(["good","movie","top","Drama"])");
  EXPECT_TRUE(rain.movieTmdbIds.empty());
}

TEST(CatalogueConfiguration, AnotherVersionIsTheEmptyConfiguration) {
  for (const json& version : {json(2), json("1"), json(nullptr)}) {
    json config = {
        {"extensions",
         {{{"id", "good"}, {"transport_url", "https://addon.example/manifest.json"}}}},
        {"sections",
         {{{"id", "s"}, {"title", "S"}, {"items", {item("i", "I", {catalog("good", "movie")})}}}}}};
    // Null stands for a missing version here: the key is left out, not written as null. The text
    // "1" is refused like the number 2.
    if (!version.is_null()) config["version"] = version;
    SCOPED_TRACE(config.dump());
    EXPECT_TRUE(CatalogueConfiguration::fromJson(config).empty());
  }
  EXPECT_TRUE(CatalogueConfiguration::fromJson(json::array()).empty());
}

}  // namespace
}  // namespace ombrix
