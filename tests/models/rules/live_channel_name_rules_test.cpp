/*
 * Checks how configured prefixes and suffixes are stripped from channel names, and how the shared
 * current rule set is replaced and reset. The current rules are global to the process, so the test
 * that changes them has to put the empty set back.
 */
#include <gtest/gtest.h>

#include <thread>

#include "models/rules/live_channel_name_rules.h"

namespace ombrix {
namespace {

// Trying the longest prefix first matters: "FR:TF1 HD" loses "FR:TF" and then "HD", leaving "1",
// where "FR:" would have left "TF1".
TEST(LiveChannelNameRules, StripsLongestPrefixesThenSuffixes) {
  const struct {
    std::vector<std::string> prefixes;
    std::vector<std::string> suffixes;
    const char* name;
    const char* expected;
  } cases[] = {
      {{"FR:", "FR:TF"}, {"HD"}, "FR:TF1 HD", "1"},
      {{"fr:"}, {}, "FR: News", "News"},
      {{}, {"HD"}, "HD", "HD"},                      // would clean to nothing
      {{"FR:"}, {"HD"}, "FR: FR: Arte HD", "Arte"},  // prefixes before suffixes, repeatedly
      {{"FR:"}, {"HD"}, "  FR: Arte HD FR:", "Arte HD FR:"},  // no suffix matches at the end
      {{"", "UK|"}, {""}, " UK| BBC ", "BBC"},                // empty rules are ignored
      {{}, {}, "  Plain  ", "Plain"},
      {{"É:"}, {}, "é: Télé", "Télé"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LiveChannelNameRules(c.prefixes, c.suffixes).clean(c.name), c.expected) << c.name;
  }
  // When nothing would remain, the input comes back untrimmed.
  EXPECT_EQ(LiveChannelNameRules({"X"}, {}).clean("  X  "), "  X  ") << "returned as given";
}

TEST(LiveChannelNameRules, CurrentRulesStartEmptyAndCanBeReplaced) {
  EXPECT_TRUE(LiveChannelNameRules::current()->prefixes().empty());
  EXPECT_EQ(LiveChannelNameRules::current()->clean("FR: News"), "FR: News");
  LiveChannelNameRules::setCurrent(std::make_shared<const LiveChannelNameRules>(
      std::vector<std::string>{"FR:"}, std::vector<std::string>{}));
  std::string fromOtherThread;
  // Joining before the read makes the result visible here and shows that the rules are not kept
  // per thread.
  std::thread([&] { fromOtherThread = LiveChannelNameRules::current()->clean("FR: News"); }).join();
  EXPECT_EQ(fromOtherThread, "News");
  // Null restores empty rules, so current() can still be dereferenced afterwards.
  LiveChannelNameRules::setCurrent(nullptr);
  EXPECT_TRUE(LiveChannelNameRules::current()->prefixes().empty());
}

}  // namespace
}  // namespace ombrix
