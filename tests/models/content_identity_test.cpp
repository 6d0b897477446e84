/*
 * Checks how an item is reduced to the fields that identify it, and which field wins when several
 * are set. The first test goes from a stored row through fromLocalChannel to the JSON body, the
 * second from a Channel through channelSourceLocalRef and fromChannel, and the third looks
 * channels up in sets of prepared keys. Channels come from one helper, so a test sets just the
 * fields its case turns on.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "models/channel.h"
#include "models/content_identity.h"

namespace ombrix {
namespace {

using nlohmann::ordered_json;

Channel identityItem(std::string type) {
  return Channel{.id = "c1",
                 .sourceId = "src",
                 .name = "Matrix",
                 .streamUrl = "http://h/stream.ts",
                 .type = std::move(type),
                 .createdAt = DateTime::local(2024, 1, 1)};
}

// The stored fields of a local row that the identity reads.
struct IdentityRow {
  // The cases fill these fields by position, so swapping two of the strings would still compile
  // and quietly change what is tested.
  std::string type;
  std::optional<int64_t> tmdbId;
  std::string sourceId;
  std::string sourceLocalRef;
  std::string cleanedName;
};

TEST(ContentIdentityBody, FollowsTheKindOfIdentity) {
  struct Case {
    const char* what;
    IdentityRow row;
    ordered_json body;
  };
  // A TMDB id counts only when it is positive and the item is not live. Without a usable one a
  // non-empty name takes its place, and the source pair is added when both halves are non-empty.
  const Case cases[] = {
      {"film with TMDB id and source pair",
       {"movie", 603, "src", "ref", "Matrix"},
       {{"tmdb_id", 603},
        {"content_type", "movie"},
        {"source_id", "src"},
        {"source_local_ref", "ref"}}},
      {"live channel with a TMDB id",
       {"live", 603, "src", "ref", "TF1"},
       {{"channel_name", "TF1"}, {"source_id", "src"}, {"source_local_ref", "ref"}}},
      {"film with TMDB id 0", {"movie", 0, "", "", "Matrix"}, {{"channel_name", "Matrix"}}},
      {"film with a negative TMDB id",
       {"movie", -4, "", "", "Matrix"},
       {{"channel_name", "Matrix"}}},
      {"empty source-local reference",
       {"series", 1399, "src", "", "GoT"},
       {{"tmdb_id", 1399}, {"content_type", "series"}}},
      {"source pair alone",
       {"movie", std::nullopt, "src", "ref", ""},
       {{"source_id", "src"}, {"source_local_ref", "ref"}}},
      {"nothing", {"movie", std::nullopt, "", "", ""}, ordered_json::object()},
  };
  for (const Case& c : cases) {
    const ordered_json body = ContentIdentity::fromLocalChannel(c.row).toIdentityBody();
    // ordered_json keeps insertion order, so comparing the dumps also pins the order of the
    // members.
    EXPECT_EQ(body.dump(), c.body.dump()) << c.what;
  }
}

TEST(ContentIdentityOfChannel, SourceLocalReference) {
  Channel live = identityItem("live");
  live.xtreamId = 42;
  live.tvgId = "tf1.fr";
  // Live items try the Xtream id, then the stream URL, then the guide id; each step below removes
  // the current winner.
  EXPECT_EQ(channelSourceLocalRef(live), "42");
  live.xtreamId.reset();
  EXPECT_EQ(channelSourceLocalRef(live), "http://h/stream.ts");
  live.streamUrl.clear();
  EXPECT_EQ(channelSourceLocalRef(live), "tf1.fr");

  // Films prefer the guide id to the Xtream id, and an empty guide id counts as none.
  Channel film = identityItem("movie");
  film.xtreamId = 42;
  film.tvgId = "guide";
  EXPECT_EQ(channelSourceLocalRef(film), "guide");
  film.tvgId = "";
  EXPECT_EQ(channelSourceLocalRef(film), "42");
  // A stored reference beats the derived ones, but without a source id even that is not returned.
  film.sourceLocalRef = "stored";
  EXPECT_EQ(channelSourceLocalRef(film), "stored");
  film.sourceId.clear();
  EXPECT_EQ(channelSourceLocalRef(film), std::nullopt);
  EXPECT_FALSE(ContentIdentity::fromChannel(film).hasSourceRef());

  Channel liveWithTmdb = identityItem("live");
  liveWithTmdb.tmdbId = 603;
  const ContentIdentity identity = ContentIdentity::fromChannel(liveWithTmdb);
  EXPECT_EQ(identity.tmdbId, std::nullopt);
  EXPECT_FALSE(identity.toIdentityBody().contains("tmdb_id"));
}

TEST(WatchedCardIdentityKeys, ContainsByIdThenTmdbThenSource) {
  WatchedCardIdentityKeys keys;
  keys.ids = {"bare"};
  keys.tmdbKeys = {"603:movie"};
  keys.sourceKeys = {"src:ref"};

  Channel bare = identityItem("movie");
  bare.id = "bare";
  // Without a source id or a TMDB id, only the plain id is left to match.
  bare.sourceId.clear();
  EXPECT_TRUE(keys.contains(bare));

  Channel film = identityItem("movie");
  film.tmdbId = 603;
  EXPECT_TRUE(keys.contains(film));
  // The type is part of the TMDB key, so the series looks for 603:series and misses.
  Channel series = identityItem("series");
  series.tmdbId = 603;
  EXPECT_FALSE(keys.contains(series));

  Channel sourced = identityItem("live");
  sourced.sourceLocalRef = "ref";
  EXPECT_TRUE(keys.contains(sourced));
  sourced.sourceLocalRef = "other";
  EXPECT_FALSE(keys.contains(sourced));
}

}  // namespace
}  // namespace ombrix
