// Reading an announcement and forming its dismissal key.
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "models/announcement_info.h"

namespace ombrix {
namespace {

// An absent, null or empty message means no announcement, even with a severity beside it. A
// missing or null severity becomes "info", while "urgent" is passed through as given. The call to
// action needs both a label and a non-empty URL.
TEST(AnnouncementInfo, ParseRules) {
  struct Case {
    const char* body;
    bool present;
    const char* severity;
    bool hasCta;
  };
  const Case cases[] = {
      {R"({})", false, "", false},
      {R"({"message": ""})", false, "", false},
      {R"({"message": null, "severity": "warning"})", false, "", false},
      {R"({"message": "Hi"})", true, "info", false},
      {R"({"message": "Hi", "severity": null})", true, "info", false},
      {R"({"message": "Hi", "severity": "urgent"})", true, "urgent", false},
      {R"({"message": "Hi", "cta_label": "Open", "cta_url": "https://x.test"})", true, "info",
       true},
      {R"({"message": "Hi", "cta_label": "Open", "cta_url": ""})", true, "info", false},
      {R"({"message": "Hi", "cta_url": "https://x.test"})", true, "info", false},
  };
  for (const Case& c : cases) {
    const nlohmann::json body = nlohmann::json::parse(c.body);
    const auto info = AnnouncementInfo::fromJson(&body);
    EXPECT_EQ(info.has_value(), c.present) << c.body;
    // The remaining checks dereference the optional, so rows without an announcement end here.
    if (!info) continue;
    EXPECT_EQ(info->severity, c.severity) << c.body;
    EXPECT_EQ(info->hasCta(), c.hasCta) << c.body;
  }
  EXPECT_FALSE(AnnouncementInfo::fromJson(nullptr));
}

// A wrong kind throws instead of counting as absent. The row with an empty message shows that
// cta_url is still checked when the message alone would give no announcement.
TEST(AnnouncementInfo, KeysOfTheWrongKindFailTheParse) {
  for (const char* body : {R"({"message": 5})", R"({"message": "Hi", "severity": 2})",
                           R"({"message": "Hi", "cta_label": true})",
                           R"({"message": "", "cta_url": []})", R"(["message"])"}) {
    const nlohmann::json json = nlohmann::json::parse(body);
    EXPECT_THROW(AnnouncementInfo::fromJson(&json), TypeError) << body;
  }
}

// std::hash promises no equal results between runs, so the key rests on a fixed hash whose outputs
// are pinned here.
TEST(AnnouncementInfo, DismissalKeyIsStableAcrossRuns) {
  // FNV-1a 64 reference values.
  EXPECT_EQ(fnv1a64(""), 14695981039346656037ULL);
  EXPECT_EQ(fnv1a64("a"), 12638187200555641996ULL);
  EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ULL);

  AnnouncementInfo info{.message = "a"};
  // The key is severity, message hash, label and URL joined by colons, with "null" for an unset
  // part.
  EXPECT_EQ(info.dismissalKey(), "info:12638187200555641996:null:null");
  info.severity = "warning";
  info.ctaLabel = "Read";
  info.ctaUrl = "";
  // An empty URL leaves nothing after the last colon, so it differs from an unset one.
  EXPECT_EQ(info.dismissalKey(), "warning:12638187200555641996:Read:");
  // One character more is another key.
  AnnouncementInfo other = info;
  other.message = "a.";
  EXPECT_NE(other.dismissalKey(), info.dismissalKey());
}

}  // namespace
}  // namespace ombrix
