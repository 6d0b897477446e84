#include <gtest/gtest.h>

#include "core/sources/xtream/xtream_client.h"
#include "core/sources/xtream/xtream_timeshift_urls.h"
#include "support/local_date_stamp.h"

namespace ombrix {
namespace {

TEST(XtreamTimeshiftUrls, EveryFormEncodesTheAccountAndDropsOneTrailingSlash) {
  const int64_t start = 1773144120;  // a whole minute
  const std::string stamp = test::localDateStamp(start);
  std::string encodedStamp = stamp;
  encodedStamp.replace(encodedStamp.find(':'), 1, "%3A");
  const DateTime localStart = DateTime::fromSecondsSinceEpoch(start).toLocal();
  struct Case {
    std::string host;
    std::string user;
    std::string password;
    std::string epoch;
    std::string date;
    std::string streaming;
  } cases[] = {
      {"http://panel.test:8080", "demo", "demo",
       "http://panel.test:8080/timeshift/demo/demo/58/1773144120/42.ts",
       "http://panel.test:8080/timeshift/demo/demo/58/" + stamp + "/42.ts",
       "http://panel.test:8080/streaming/timeshift.php?username=demo&password=demo&stream=42"
       "&start=" +
           encodedStamp + "&duration=58"},
      {"http://panel.test/", "us er", "p@ss/1&?",
       "http://panel.test/timeshift/us%20er/p%40ss%2F1%26%3F/58/1773144120/42.ts",
       "http://panel.test/timeshift/us%20er/p%40ss%2F1%26%3F/58/" + stamp + "/42.ts",
       "http://panel.test/streaming/timeshift.php?username=us%20er&password=p%40ss%2F1%26%3F"
       "&stream=42&start=" +
           encodedStamp + "&duration=58"},
      // Only one slash goes.
      {"http://panel.test/base//", "u", "p",
       "http://panel.test/base//timeshift/u/p/58/1773144120/42.ts",
       "http://panel.test/base//timeshift/u/p/58/" + stamp + "/42.ts",
       "http://panel.test/base//streaming/timeshift.php?username=u&password=p&stream=42&start=" +
           encodedStamp + "&duration=58"},
  };
  for (const Case& c : cases) {
    const std::string host = c.host;
    const XtreamArchiveAccount account{host, c.user, c.password};
    EXPECT_EQ(xtreamTimeshiftUrl(account, "42", 58, start), c.epoch) << c.host;
    EXPECT_EQ(xtreamTimeshiftDateUrl(account, "42", 58, start), c.date) << c.host;
    EXPECT_EQ(xtreamStreamingTimeshiftUrl(account, "42", 58, localStart), c.streaming) << c.host;
    // The client answers the same addresses for its account.
    XtreamClient client(c.host, c.user, c.password);
    EXPECT_EQ(client.timeshiftURL("42", 58, start), c.epoch);
    EXPECT_EQ(client.timeshiftDateURL("42", 58, start), c.date);
    EXPECT_EQ(client.streamingTimeshiftURL("42", 58, localStart), c.streaming);
  }
  EXPECT_EQ(xtreamCatchupTimestamp(DateTime::local(2026, 3, 7, 9, 5, 59)), "2026-03-07:09-05");
}

}  // namespace
}  // namespace ombrix
