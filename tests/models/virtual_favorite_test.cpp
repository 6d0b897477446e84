/*
 * Reads favourites from JSON and checks defaults, number conversion, the three identity tests and
 * the errors. Every case starts from one minimal object and adds, changes or removes members.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "models/virtual_favorite.h"

namespace ombrix {
namespace {

using nlohmann::json;

// Holds the members whose absence is tested as a failure, plus an id. It returns a fresh object,
// so a test may alter its own freely.
json favoriteObject() {
  return json{{"id", "f1"}, {"profile_id", "p1"}, {"created_at", "2024-01-01T00:00:00Z"}};
}

TEST(VirtualFavoriteFromJson, ReadsAndDefaults) {
  const VirtualFavorite bare = VirtualFavorite::fromJson(favoriteObject());
  EXPECT_EQ(bare.tmdbId, 0);
  EXPECT_EQ(bare.type, "");
  EXPECT_EQ(bare.position, 0);
  EXPECT_FALSE(bare.hasTmdbIdentity() || bare.hasSourceRefIdentity() ||
               bare.hasExtensionIdentity());

  json full = favoriteObject();
  full.update(json{{"tmdb_id", 603.0},
                   {"content_type", "movie"},
                   {"source_id", "s"},
                   {"source_local_ref", "r"},
                   {"extension_addon_id", "a"},
                   {"extension_content_id", ""},
                   {"position", 2.9}});
  const VirtualFavorite v = VirtualFavorite::fromJson(full);
  EXPECT_EQ(v.tmdbId, 603);
  // A fractional position is cut, so 2.9 becomes 2.
  EXPECT_EQ(v.position, 2);
  EXPECT_TRUE(v.hasTmdbIdentity());
  EXPECT_TRUE(v.hasSourceRefIdentity());
  // The empty content id counts as missing, so the add-on id alone gives no identity.
  EXPECT_FALSE(v.hasExtensionIdentity());

  // Null reads like an absent id, giving 0.
  full["tmdb_id"] = nullptr;
  EXPECT_EQ(VirtualFavorite::fromJson(full).tmdbId, 0);
}

TEST(VirtualFavoriteFromJson, Failures) {
  json noProfile = favoriteObject();
  noProfile.erase("profile_id");
  EXPECT_THROW(VirtualFavorite::fromJson(noProfile), TypeError);
  json badId = favoriteObject();
  badId["id"] = 5;
  EXPECT_THROW(VirtualFavorite::fromJson(badId), TypeError);
  json textNumber = favoriteObject();
  // Digits in text are not converted; the id must be a JSON number.
  textNumber["tmdb_id"] = "603";
  EXPECT_THROW(VirtualFavorite::fromJson(textNumber), TypeError);
  json noDate = favoriteObject();
  noDate.erase("created_at");
  // A missing date fails as a format error, like an unreadable one, while a missing profile is a
  // type error.
  EXPECT_THROW(VirtualFavorite::fromJson(noDate), FormatException);
  json badDate = favoriteObject();
  badDate["created_at"] = "soon";
  EXPECT_THROW(VirtualFavorite::fromJson(badDate), FormatException);
}

}  // namespace
}  // namespace ombrix
