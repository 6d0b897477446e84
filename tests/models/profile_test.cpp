/*
 * Checks the JSON form of a profile in both directions. One complete record serves as the base: it
 * is read and written back, damaged one member at a time, and copied with changes. Id, name and
 * creation time are required, while the other members have defaults, and a value of the wrong type
 * is refused rather than converted.
 */
#include "models/profile.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"

namespace ombrix {
namespace {

nlohmann::json full() {
  return {{"id", "0f8fad5b-d9cb-469f-a165-70867728950e"},
          {"name", "Ada"},
          {"avatar_url", "ombrix:pirate"},
          {"is_kids", true},
          {"is_active", false},
          {"kids_age", 9},
          {"has_pin", true},
          {"sort_order", 3},
          {"created_at", "2026-03-01T10:20:30Z"}};
}

TEST(ProfileRecord, RoundTripsEveryField) {
  const Profile p = Profile::fromJson(full());
  EXPECT_EQ(p.avatarUrl, "ombrix:pirate");
  EXPECT_TRUE(p.isKids);
  // Compared with false on purpose: a stored false is different from an absent value, which is
  // left out when writing.
  EXPECT_EQ(p.isActive, false);
  EXPECT_EQ(p.kidsAge, 9);
  EXPECT_TRUE(p.hasPin);
  EXPECT_EQ(p.sortOrder, 3);
  EXPECT_EQ(p.createdAt, DateTime::utc(2026, 3, 1, 10, 20, 30));
  // Goes through text, so the written form itself must be readable, not just the JSON object in
  // memory.
  EXPECT_EQ(Profile::fromJson(nlohmann::json::parse(p.toJson().dump())), p);
  // Pins the member order and the time format, which gains milliseconds: 10:20:30Z is written as
  // 10:20:30.000Z.
  EXPECT_EQ(
      p.toJson().dump(),
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"Ada","avatar_url":"ombrix:pirate",)"
      R"("is_kids":true,"is_active":false,"kids_age":9,"has_pin":true,"sort_order":3,)"
      R"("created_at":"2026-03-01T10:20:30.000Z"})");
}

TEST(ProfileRecord, AbsentAndNullMembersTakeTheirDefaults) {
  // The is_active key is missing here, while the other optional members are present as null; both
  // must give defaults.
  nlohmann::json j = {{"id", "x"},
                      {"name", "Bo"},
                      {"avatar_url", nullptr},
                      {"is_kids", nullptr},
                      {"kids_age", nullptr},
                      {"has_pin", nullptr},
                      {"sort_order", nullptr},
                      {"created_at", "2026-03-01T10:20:30Z"}};
  const Profile p = Profile::fromJson(j);
  EXPECT_FALSE(p.avatarUrl);
  EXPECT_FALSE(p.isKids);
  EXPECT_FALSE(p.isActive);
  EXPECT_FALSE(p.kidsAge);
  EXPECT_FALSE(p.hasPin);
  EXPECT_EQ(p.sortOrder, 0);
  // No "is_active" key at all; avatar and kids age written as null.
  const auto out = p.toJson();
  EXPECT_FALSE(out.contains("is_active"));
  ASSERT_TRUE(out.contains("avatar_url"));
  EXPECT_TRUE(out["avatar_url"].is_null());
  ASSERT_TRUE(out.contains("kids_age"));
  EXPECT_TRUE(out["kids_age"].is_null());
  // The null sort order was read as 0 and is written as that number, not as null again.
  EXPECT_TRUE(out["sort_order"].is_number_integer());
}

TEST(ProfileRecord, RefusesMissingOrMistypedMembers) {
  struct Case {
    const char* key;
    // Because null means removal here, the table does not cover a required member that is present
    // as null.
    nlohmann::json value;  // null: the key is removed
  };
  const Case cases[] = {{"created_at", nullptr},
                        {"id", nullptr},
                        {"name", nullptr},
                        {"name", 42},
                        {"id", 7},
                        {"is_kids", "yes"},
                        {"sort_order", "1"},
                        {"kids_age", 8.5},
                        {"created_at", "soon"}};
  for (const Case& c : cases) {
    // A fresh complete record per row leaves one fault in it, so the exception can only come from
    // that member. For kids_age, 8.5 must throw rather than become 8.
    nlohmann::json j = full();
    if (c.value.is_null()) {
      j.erase(c.key);
    } else {
      j[c.key] = c.value;
    }
    EXPECT_ANY_THROW(Profile::fromJson(j)) << c.key << " = " << c.value.dump();
  }
}

TEST(ProfileRecord, CopyWithChangesNameAndAvatarOnly) {
  const Profile p = Profile::fromJson(full());
  const Profile renamed = p.copyWith("Grace", std::nullopt);
  EXPECT_EQ(renamed.name, "Grace");
  // An empty avatar argument clears the avatar; it does not mean keep the old one.
  EXPECT_FALSE(renamed.avatarUrl);
  EXPECT_EQ(renamed.id, p.id);
  EXPECT_EQ(renamed.kidsAge, p.kidsAge);
  EXPECT_EQ(renamed.createdAt, p.createdAt);
}

}  // namespace
}  // namespace ombrix
