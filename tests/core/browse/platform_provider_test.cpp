/*
 * Checks how streaming platform names are reduced to one canonical name, how a provider list is
 * folded by that name, and how one provider is read from JSON. Folding builds on the naming rules:
 * entries whose names reduce to the same text become one entry with a summed count. The JSON cases
 * separate the required id and name, which throw when unusable, from the optional keys, which fall
 * back to empty or zero.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "core/browse/platform_provider.h"

namespace ombrix {
namespace {

TEST(CanonicalProviderName, FoldsTiersStoreChannelsAndSpellings) {
  struct Case {
    const char* raw;
    const char* canonical;
  };
  // Suffixes match in any case, as "AMC+ amazon channel" shows, but a name without one keeps its
  // own case, so "NETFLIX" is returned as it came. A name whose base is unknown keeps its store
  // suffix too.
  const Case cases[] = {
      {"Netflix Standard with Ads", "Netflix"},
      {"Hulu (No Ads)", "Hulu"},
      {"Max", "HBO Max"},
      {"Starz Amazon Channel", "Starz"},
      {"Example Service Amazon Channel", "Example Service Amazon Channel"},
      {"Paramount Plus Apple TV Channel", "Paramount+"},
      {"  Disney   Plus ", "Disney+"},
      {"Amazon Video", "Amazon Prime Video"},
      {"Peacock Premium Plus Amazon Channel", "Peacock"},
      // A tier suffix goes first, then the whole procedure runs again.
      {"Paramount Plus Essential with Ads", "Paramount+"},
      {"MGM Roku Premium Channel", "MGM+"},
      {"AMC+ amazon channel", "AMC+"},
      {"Shudder Apple TV", "Shudder"},
      // Only the first store suffix counts; its base is in no table.
      {"OCS Amazon Channel", "OCS Amazon Channel"},
      {"NETFLIX", "NETFLIX"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(canonicalProviderName(c.raw), c.canonical) << c.raw;
}

TEST(DeduplicateProviders, FoldsVariantsWithSummedCountsInFirstSeenOrder) {
  // Netflix appears as ids 2, 8 and 3, giving 5 + 1 + 7 = 13; Paramount+ as ids 531 and 532,
  // giving 10 + 50 = 60. A group's place comes from its first member, its id and logo from its
  // leader, so Netflix stays first although id 8 comes fourth.
  const std::vector<PlatformProvider> raw = {
      {.id = 2, .name = "Netflix Standard with Ads", .logoPath = "/ads.png", .count = 5},
      {.id = 531, .name = "Paramount+", .logoPath = "/p.png", .count = 10},
      {.id = 9, .name = "Amazon Video", .logoPath = "/av.png", .count = 3},
      {.id = 8, .name = "Netflix", .logoPath = "/n.png", .count = 1},
      {.id = 532, .name = "Paramount Plus", .logoPath = "/pp.png", .count = 50},
      {.id = 3, .name = "Netflix Basic with Ads", .logoPath = "/b.png", .count = 7},
  };
  const auto folded = deduplicateProviders(raw);
  ASSERT_EQ(folded.size(), 3u);
  // The member already named canonically leads its group, whatever its count.
  EXPECT_EQ(folded[0],
            (PlatformProvider{.id = 8, .name = "Netflix", .logoPath = "/n.png", .count = 13}));
  EXPECT_EQ(folded[1],
            (PlatformProvider{.id = 531, .name = "Paramount+", .logoPath = "/p.png", .count = 60}));
  // A group of one keeps its id, logo and count under the canonical name.
  EXPECT_EQ(
      folded[2],
      (PlatformProvider{.id = 9, .name = "Amazon Prime Video", .logoPath = "/av.png", .count = 3}));

  // Without a canonical member the highest count leads; ties keep the input order.
  const auto tied = deduplicateProviders({{.id = 1, .name = "Hulu (Free)", .count = 4},
                                          {.id = 2, .name = "Hulu (No Ads)", .count = 9},
                                          {.id = 3, .name = "hulu (free)", .count = 9}});
  // The three spellings reduce to Hulu although one is in lower case. Ids 2 and 3 tie at 9 and the
  // earlier one leads; the sum is 4 + 9 + 9 = 22.
  ASSERT_EQ(tied.size(), 1u);
  EXPECT_EQ(tied[0].id, 2);
  EXPECT_EQ(tied[0].count, 22);
}

TEST(PlatformProviderJson, ReadsItsKeysAndRefusesAMissingIdOrName) {
  const auto p = PlatformProvider::fromJson({{"id", 8},
                                             {"name", "Netflix"},
                                             {"logo_path", "/n.png"},
                                             {"count", 4},
                                             {"backdrop_url", "http://b"}});
  EXPECT_EQ(p, (PlatformProvider{.id = 8,
                                 .name = "Netflix",
                                 .logoPath = "/n.png",
                                 .backdropUrl = "http://b",
                                 .count = 4}));
  // The address is a fixed image prefix followed by logoPath. Without a logo path it is empty
  // rather than a bare prefix, as the next record shows.
  EXPECT_EQ(p.logoUrl(), "https://image.tmdb.org/t/p/w92/n.png");
  const auto bare = PlatformProvider::fromJson({{"id", 1}, {"name", "X"}});
  EXPECT_EQ(bare.logoUrl(), "");
  EXPECT_EQ(bare.count, 0);
  // In turn: no id, an id given as text, no name, a name given as a number, and a value that is
  // not an object.
  for (const auto& bad : {nlohmann::json{{"name", "X"}}, nlohmann::json{{"id", "1"}, {"name", "X"}},
                          nlohmann::json{{"id", 1}}, nlohmann::json{{"id", 1}, {"name", 2}},
                          nlohmann::json::array()}) {
    EXPECT_THROW(PlatformProvider::fromJson(bad), TypeError) << bad.dump();
  }
}

}  // namespace
}  // namespace ombrix
