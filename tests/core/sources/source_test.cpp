#include "core/sources/source.h"

#include <gtest/gtest.h>

#include "core/errors.h"

namespace ombrix {
namespace {

nlohmann::json record() {
  return {{"id", "s1"},
          {"user_id", "u1"},
          {"name", "Home"},
          {"url", "http://panel.example"},
          {"is_active", true},
          {"created_at", "2026-01-02T03:04:05.000Z"},
          {"catalog_version", 3.9}};
}

TEST(SourceRecord, ReadsTheBackendMap) {
  const Source s = Source::fromJson(record());
  EXPECT_EQ(s.id, "s1");
  EXPECT_TRUE(s.isActive);
  EXPECT_EQ(s.sourceType, SourceKind::m3u);  // no "source_type": a playlist
  EXPECT_FALSE(s.isXtream());
  EXPECT_EQ(s.catalogVersion, 3);  // any number, truncated
  EXPECT_FALSE(s.share);
  EXPECT_EQ(s.createdAt, DateTime::utc(2026, 1, 2, 3, 4, 5));
}

// Only "xtream" marks a panel; every other text, or none, reads as a playlist.
TEST(SourceRecord, SourceTypeTexts) {
  const std::vector<std::pair<nlohmann::json, SourceKind>> cases{
      {"xtream", SourceKind::xtream}, {"m3u", SourceKind::m3u},   {"stremio", SourceKind::m3u},
      {"Xtream", SourceKind::m3u},    {nullptr, SourceKind::m3u}, {"", SourceKind::m3u}};
  for (const auto& [text, kind] : cases) {
    nlohmann::json map = record();
    map["source_type"] = text;
    EXPECT_EQ(Source::fromJson(map).sourceType, kind) << text;
  }
}

TEST(SourceRecord, ShareLeasesAndRequiredKeys) {
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> change;
    bool parses;
    bool hasLease;
  };
  const std::vector<Case> cases{
      {"lease",
       [](nlohmann::json& j) {
         j["share"] = {{"id", "sh"}, {"expires_at", "2030-01-01T00:00:00Z"}};
       },
       true, true},
      {"share as text", [](nlohmann::json& j) { j["share"] = "sh"; }, true, false},
      {"share as list", [](nlohmann::json& j) { j["share"] = nlohmann::json::array({1}); }, true,
       false},
      {"share null", [](nlohmann::json& j) { j["share"] = nullptr; }, true, false},
      {"share without end",
       [](nlohmann::json& j) {
         j["share"] = {{"id", "sh"}};
       },
       false, false},
      {"no is_active", [](nlohmann::json& j) { j.erase("is_active"); }, false, false},
      {"id not a text", [](nlohmann::json& j) { j["id"] = 7; }, false, false},
      {"bad date", [](nlohmann::json& j) { j["created_at"] = "yesterday"; }, false, false},
      {"unknown keys",
       [](nlohmann::json& j) {
         j["future_field"] = {1, 2};
       },
       true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json j = record();
    c.change(j);
    if (!c.parses) {
      EXPECT_ANY_THROW(Source::fromJson(j));
      continue;
    }
    const Source s = Source::fromJson(j);
    EXPECT_EQ(s.share.has_value(), c.hasLease);
    if (s.share) {
      EXPECT_EQ(s.share->validUntil(), DateTime::utc(2030, 1, 1));
    }
  }
}

}  // namespace
}  // namespace ombrix
