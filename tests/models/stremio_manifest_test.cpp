/*
 * Parses small JSON manifests and checks what the resulting record answers about streams,
 * collections and catalogues. The first test runs a table of independent rows through the same
 * three questions; the second compares whole catalogue values, so a change in any compared field
 * shows up. The texts are all well-formed JSON, so what is tested is the handling of their
 * content.
 */
#include <gtest/gtest.h>

#include "models/stremio_manifest.h"

namespace ombrix {
namespace {

using nlohmann::json;

TEST(StremioManifest, StreamTypesAndCollectionsOnly) {
  struct Case {
    const char* name;
    const char* manifest;
    bool streamsMovies;
    bool streamsTv;
    bool collectionsOnly;
  };
  const Case cases[] = {
      {"stream for the manifest's types",
       R"({"id":"a","types":["movie","series"],"resources":["catalog","stream"]})", true, false,
       false},
      {"the resource's own types win",
       R"({"id":"a","types":["movie"],"resources":["catalog",{"name":"stream","types":["tv"]}]})",
       false, true, false},
      {"no stream resource", R"({"id":"a","types":["movie"],"resources":["catalog","meta"]})",
       false, false, false},
      {"hinted collections-only",
       R"({"id":"a","types":["movie"],"resources":["catalog","stream"],
           "behaviorHints":{"ombrixCollectionsOnly":true}})",
       true, false, true},
      {"the service's catalogue add-on, catalogue-only",
       R"({"id":"org.ombrix.catalogue","types":["movie"],"resources":["catalog","meta"]})", false,
       false, true},
      {"the service's add-on with streams is not collections-only",
       R"({"id":"org.ombrix.catalogue","types":["movie"],"resources":["catalog","stream"]})", true,
       false, false},
      {"not an object", "[1,2]", false, false, false},
      {"members of the wrong kind", R"({"id":7,"types":"movie","resources":[{"stream":1}]})", false,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StremioManifest m = StremioManifest::fromJson(json::parse(c.manifest));
    // Types are compared as given: a manifest listing "movie" and "series" answers false for "tv".
    EXPECT_EQ(m.providesStream("movie"), c.streamsMovies);
    EXPECT_EQ(m.providesStream("tv"), c.streamsTv);
    // The service's own id counts as collections-only as long as no stream resource is listed; the
    // hint counts even beside one.
    EXPECT_EQ(m.collectionsOnly(), c.collectionsOnly);
  }
}

TEST(StremioManifest, CataloguesWithTheirExtras) {
  const StremioManifest m = StremioManifest::fromJson(json::parse(R"({
      "id": "a", "version": 3,
      "catalogs": [
        {"id": "top", "type": "movie", "name": "Top",
         "extra": [{"name": "genre"}, {"name": "skip"}], "showInHome": false},
        {"id": "nameless", "type": "series", "extraSupported": ["search"]},
        {"type": "movie"}]})"));
  // A numeric version reads as absent instead of failing the parse.
  EXPECT_FALSE(m.version.has_value());
  // Three entries go in; the one without an id is dropped.
  ASSERT_EQ(m.catalogs.size(), 2u);
  EXPECT_EQ(m.catalogs[0], (StremioCatalogRef{"top", "movie", "Top", {"genre", "skip"}, false}));
  // A missing name stays empty rather than becoming "", and a missing showInHome means true.
  EXPECT_EQ(m.catalogs[1],
            (StremioCatalogRef{"nameless", "series", std::nullopt, {"search"}, true}));
}

}  // namespace
}  // namespace ombrix
