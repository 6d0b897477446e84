// The identity bodies of favourites and list items, the toggle test and the
// favourite kind.
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "models/channel.h"
#include "models/favorite_identity.h"
#include "models/virtual_favorite.h"
#include "providers/favorites_cells.h"

namespace ombrix {
namespace {

using nlohmann::ordered_json;

// The stream URL is left empty, so a reference exists only if the test sets a field that supplies
// one.
Channel identityChannel(const std::string& id, const std::string& source, const std::string& type) {
  return Channel{.id = id, .sourceId = source, .name = "Name", .streamUrl = "", .type = type};
}

TEST(FavoriteIdentityBodies, ToggleAndListBodies) {
  Channel film = identityChannel("m1", "s1", "movie");
  film.tmdbId = 603;
  film.sourceLocalRef = "r1";
  EXPECT_EQ(toggleFavoriteBody(film).dump(),
            R"({"tmdb_id":603,"content_type":"movie","source_id":"s1","source_local_ref":"r1"})");
  EXPECT_TRUE(canToggleViaServer(film));

  Channel live = identityChannel("l1", "s1", "live");
  live.xtreamId = 77;
  live.streamUrl = "http://h/77.ts";
  live.tvgId = "tvg.77";
  // The two bodies pick different references for the same channel: the toggle takes the Xtream id
  // 77, the list item the guide id. The list item also carries the name.
  EXPECT_EQ(toggleFavoriteBody(live).dump(), R"({"source_id":"s1","source_local_ref":"77"})");
  EXPECT_EQ(listItemBody(live, std::nullopt).dump(),
            R"({"channel_name":"Name","source_id":"s1","source_local_ref":"tvg.77"})");

  Channel bare = identityChannel("m2", "", "movie");
  // A TMDB id of 0 is not usable and there is no source, so nothing identifies the film.
  bare.tmdbId = 0;
  EXPECT_EQ(toggleFavoriteBody(bare), ordered_json::object());
  EXPECT_FALSE(canToggleViaServer(bare));

  // With nothing after the prefix there is no add-on id and the body is empty, yet the toggle test
  // still says yes: it does not depend on the body alone.
  Channel addon = identityChannel("item-1", "stremio-live:", "live");
  EXPECT_EQ(toggleFavoriteBody(addon), ordered_json::object());
  EXPECT_TRUE(canToggleViaServer(addon));
  // The text after the prefix is the add-on id, and the item's own id becomes the content id.
  addon.sourceId = "stremio-live:com.addon";
  EXPECT_EQ(toggleFavoriteBody(addon).dump(),
            R"({"extension_addon_id":"com.addon","extension_content_id":"item-1"})");
  // The 5 passed in leaves no trace, as the add-on pair identifies the item.
  EXPECT_EQ(
      listItemBody(addon, 5).dump(),
      R"({"extension_addon_id":"com.addon","extension_content_id":"item-1","channel_name":"Name"})");

  EXPECT_EQ(listItemBody(film, 603).dump(),
            R"({"tmdb_id":603,"content_type":"movie","source_id":"s1","source_local_ref":"r1"})");
  // The item has a name, but neither a source nor a TMDB id, and the call throws instead of
  // falling back to the name.
  const Channel imdb = identityChannel("imdb:tt0133093", "", "movie");
  EXPECT_THROW(listItemBody(imdb, std::nullopt), StateError);
}

TEST(FavoriteIdentityBodies, KindsAndSourceMatches) {
  EXPECT_EQ(favoriteKind("movie"), "movie");
  EXPECT_EQ(favoriteKind("series"), "series");
  EXPECT_EQ(favoriteKind(""), "live");
  EXPECT_EQ(favoriteKind("radio"), "live");

  Channel same = identityChannel("l1", "s1", "live");
  // Reference and URL are equal, so the candidate is listed once.
  same.sourceLocalRef = "http://h/1.ts";
  same.streamUrl = "http://h/1.ts";
  EXPECT_EQ(channelRefCandidates(same), (std::vector<std::string>{"http://h/1.ts"}));
  EXPECT_TRUE(channelRefCandidates(identityChannel("l2", "s1", "live")).empty());

  // An add-on live item is matched by its add-on and its own id.
  Channel addon = identityChannel("item-1", "stremio-live:com.addon", "live");
  addon.sourceLocalRef = "other";
  VirtualFavorite stored{.id = "f1"};
  stored.extensionAddonId = "com.addon";
  stored.extensionContentId = "item-1";
  EXPECT_TRUE(hasSourceRefFavorite({stored}, addon));
  // Both add-on ids are empty and the content ids agree, so a plain comparison would match; an
  // empty add-on id must match nothing.
  VirtualFavorite empty{.id = "f2"};
  empty.extensionAddonId = "";
  empty.extensionContentId = "item-1";
  addon.sourceId = "stremio-live:";
  EXPECT_FALSE(hasSourceRefFavorite({empty}, addon));
}

}  // namespace
}  // namespace ombrix
