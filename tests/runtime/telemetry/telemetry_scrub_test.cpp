/*
 * Checks how addresses are scrubbed from text and console breadcrumbs, and which crash events are
 * held back as noise. redactLoggedUrls works on a plain string, while sanitizeConsoleBreadcrumb
 * gives the same [URL] result in a breadcrumb's message and nested data. crashNoiseFilter returns
 * an empty optional for an event to be dropped.
 */
#include <gtest/gtest.h>

#include "runtime/telemetry/crash_event.h"
#include "runtime/telemetry/telemetry_scrub.h"

namespace ombrix {
namespace {

TEST(TelemetryScrub, AddressesBecomePlaceholdersUpToTheirEnd) {
  EXPECT_EQ(redactLoggedUrls("GET http://h.tv/get.php?username=u&password=p done"),
            "GET [URL] done");
  // The scheme matches in upper case too, and the closing quote ends the address without being
  // swallowed.
  EXPECT_EQ(redactLoggedUrls("url=\"HTTPS://x.io/a?k=1\" next"), "url=\"[URL]\" next");
  EXPECT_EQ(redactLoggedUrls("<https://a.b/c>'x'"), "<[URL]>'x'");
  EXPECT_EQ(redactLoggedUrls("no address, http:// alone"), "no address, http:// alone");
}

TEST(TelemetryScrub, ConsoleBreadcrumbsAreScrubbedAtEveryDepth) {
  TelemetryBreadcrumb b;
  b.category = "console";
  b.message = "fetch https://u:p@h/x";
  // "list" becomes a JSON array because its items are not key-value pairs; the doubly braced
  // "nested" becomes an object.
  b.data = nlohmann::json{{"list", {"http://h/p?password=1", 7}},
                          {"nested", {{"u", "see https://x/y z"}}}};
  const auto out = sanitizeConsoleBreadcrumb(b);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->message, "fetch [URL]");
  EXPECT_EQ((*out->data)["list"], nlohmann::json({"[URL]", 7}));
  EXPECT_EQ((*out->data)["nested"]["u"], "see [URL] z");

  // The same message under another category must come back untouched.
  b.category = "http";
  EXPECT_EQ(sanitizeConsoleBreadcrumb(b)->message, "fetch https://u:p@h/x");
  EXPECT_EQ(sanitizeConsoleBreadcrumb(std::nullopt), std::nullopt);
}

TEST(CrashNoiseFilter, DropsKnownNoiseOnly) {
  struct Case {
    std::string value;
    std::vector<std::string> frames;
    bool sent;
  };
  // Two messages are judged by their frames: "Unexpected end of input" is dropped with a
  // cache_info_store frame but sent with a parser frame, and the database message is sent when
  // there are no frames.
  const Case cases[] = {
      {"StateError: No profile selected", {}, false},
      {"No profile available", {"app.cpp"}, false},
      {"Invalid SVG data", {}, false},
      {"RenderFractionalTranslation was not laid out", {}, false},
      {"Unexpected end of input", {"lib/image_cache/cache_info_store.cpp"}, false},
      {"Unexpected end of input", {"src/parser.cpp"}, true},
      {"unable to open database file", {"cache_store/sqlite_cache_store.cpp"}, false},
      {"unable to open database file", {"src/data/local/app_database.cpp"}, true},
      {"unable to open database file", {}, true},
      {"Something else", {}, true},
  };
  for (const auto& c : cases) {
    CrashEvent event;
    event.exceptions.push_back({"Exception", c.value, c.frames, std::nullopt});
    EXPECT_EQ(crashNoiseFilter(event).has_value(), c.sent) << c.value;
  }
  // An event without exceptions must pass the filter.
  CrashEvent message;
  message.message = "plain message";
  EXPECT_TRUE(crashNoiseFilter(message).has_value());
}

}  // namespace
}  // namespace ombrix
