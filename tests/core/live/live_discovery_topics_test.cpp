/*
 * Checks how live discovery reads topics, adult marks and mainstream stations out of channel
 * names, category labels and divider rows. Each test is mostly a table of inputs with the expected
 * answer, run through one of the lookup functions. The functions take plain text and the tests
 * share no state, so a case can be added to a table without touching the others.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/live/live_discovery_topics.h"

namespace ombrix {
namespace {

using Topic = LiveDiscoveryTopic;

// Turns a missing topic into "none", so the tables can hold plain strings and a failure prints
// readable names.
std::string topicText(std::optional<Topic> topic) {
  return topic ? std::string(liveDiscoveryTopicName(*topic)) : "none";
}

// Guards the alias table against slips in editing. A topic may be spread over several lists, so
// the counts are summed. The comparison also fails if a topic outside the expected ones gains
// aliases.
TEST(LiveDiscoveryTopics, AliasTableHoldsEachAliasOnceWithItsCountPerTopic) {
  const std::map<Topic, size_t> expected = {
      {Topic::sports, 111},      {Topic::news, 34},      {Topic::movies, 17},
      {Topic::series, 10},       {Topic::kids, 24},      {Topic::documentaries, 25},
      {Topic::music, 54},        {Topic::lifestyle, 11}, {Topic::religion, 7},
      {Topic::entertainment, 8}, {Topic::animation, 5},  {Topic::radio, 27},
      {Topic::regional, 15}};
  std::map<Topic, size_t> counts;
  std::set<std::string_view> seen;
  for (const auto& list : liveDiscoveryChannelAliases()) {
    counts[list.topic] += list.aliases.size();
    for (std::string_view alias : list.aliases) {
      // The set spans all topics, so an alias listed under two of them fails just like one
      // repeated in a single list.
      EXPECT_TRUE(seen.insert(alias).second) << alias;
    }
  }
  EXPECT_EQ(counts, expected);
  // The sum of the thirteen counts above. Changing the table means changing both.
  EXPECT_EQ(seen.size(), 348u);
}

// One name can match several topics. Some pairs are settled by a rule, such as sports over news or
// kids over animation, while three topics give none. Whole phrases go first: "Radio Classique" is
// music, not radio.
TEST(LiveDiscoveryTopics, ChannelNamesNameTheirTopic) {
  const std::pair<const char*, const char*> cases[] = {
      {"Eurosport 2 HD", "sports"},
      {"beIN Sports News", "sports"},  // sports and news together
      {"CNN", "news"},
      {"Nick Jr", "kids"},           // a two-word alias
      {"Kids Anime", "kids"},        // kids wins over animation
      {"Radio Classique", "music"},  // the phrase is seen before the word radio
      {"RTL 102.5", "radio"},
      {"Radio-Canada", "none"},
      {"France 3 Bretagne", "regional"},
      {"France 3", "generalist"},
      {"Sport2", "sports"},          // a numbered feed
      {"МАТЧ! ТВ", "sports"},        // words of any script
      {"|FR| Cherie 80s", "radio"},  // an edition of a radio brand of the market
      {"|FR| Cherie 80s TV", "none"},
      {"Europe 1", "radio"},
      {"Sport News Cinema", "none"},  // three topics name nothing
      {"XXX Sport", "none"},
      {"===== SPORTS =====", "none"},
      {"Unknown Channel", "none"},
  };
  for (const auto& [name, topic] : cases) {
    EXPECT_EQ(topicText(liveDiscoveryTopicForChannelName(name)), topic) << name;
  }
}

// Labels are stricter than channel names: "Films et Séries" names two topics and gets neither.
// Radio is the exception and yields to the other topic, so "Radio Musique" is music.
TEST(LiveDiscoveryTopics, LabelsAndDividersNameOneTopic) {
  const std::pair<const char*, const char*> labels[] = {
      {"Films et Séries", "none"},  // two topics
      {"Radio Musique", "music"},   // radio goes when another topic is named
      {"Radio", "radio"},
      {"FR | Sport", "sports"},
      {"Art de vivre", "lifestyle"},
      {"Animation Jeunesse", "kids"},  // kids wins over animation
      {"Animation", "animation"},
      {"Adultes +18", "none"},
      {"Généraliste", "generalist"},
  };
  for (const auto& [label, topic] : labels) {
    EXPECT_EQ(topicText(liveDiscoveryTopicForLabel(label)), topic) << label;
  }
  EXPECT_EQ(liveDiscoveryTopicForLabel(std::nullopt), std::nullopt);

  // The run of signs must come at the front. It need not be repeated at the end, and text that
  // only ends in signs is no divider.
  EXPECT_TRUE(isLiveDiscoveryChannelDivider("===== SPORTS ====="));
  EXPECT_TRUE(isLiveDiscoveryChannelDivider("★★ --- Cinéma"));
  EXPECT_FALSE(isLiveDiscoveryChannelDivider("SPORTS ====="));
  const std::pair<const char*, const char*> dividers[] = {
      {"===== SPORTS =====", "sports"},
      {"----- TÉLÉ RÉALITÉ -----", "entertainment"},
      {"----- Comédie -----", "entertainment"},
      {"----- Outre-Mer -----", "regional"},
      {"----- XXX -----", "none"},
      {"SPORTS", "none"},  // not a divider
  };
  // The function tests for a divider itself, so plain "SPORTS" gives none here although the word
  // names a topic.
  for (const auto& [name, topic] : dividers) {
    EXPECT_EQ(topicText(liveDiscoveryTopicForDivider(name)), topic) << name;
  }
}

// The plus must stand next to the 18, on either side, with at most blanks between. "18 ans +" has
// a word in the way and 118 is another number. "Adult" counts only as a whole word, so "Adulthood"
// passes.
TEST(LiveDiscoveryTopics, AdultLabels) {
  for (const char* label : {"+18", "Films + 18", "18+ only", "Adult", "Érotique", "XXX"}) {
    EXPECT_TRUE(isAdultLiveDiscoveryLabel(label)) << label;
  }
  for (const char* label : {"Top 18", "Adulthood", "Sport", "Channel 118 HD", "18 ans +"}) {
    EXPECT_FALSE(isAdultLiveDiscoveryLabel(label)) << label;
  }
  EXPECT_FALSE(isAdultLiveDiscoveryLabel(std::nullopt));
}

// A market comes from the tag in the raw name or from the category, else from the station's
// default. Once a market is named the default is not used: "|FR| ZDF" gives nothing, while "ZDF"
// under "Sport" falls back to de. "RTL" has no default and needs a category such as "Deutschland".
TEST(LiveDiscoveryTopics, MainstreamStationsTakeTheOneMarketTheirNamesPoint) {
  struct Case {
    // The bytes c2 a0 are a no-break space in UTF-8. One literal is split before "fr" because a
    // hex escape swallows every hex digit that follows, and f is one.
    const char* raw;
    std::optional<const char*> category;
    // When absent, the name is worked out from the raw one: "|FR| France 2 FHD" is found as
    // "france 2".
    std::optional<const char*> cleaned;
    // None means that no single market could be settled, or that its list lacks the station.
    // "||FR|" and "f:" are not read as tags, so those cases reach the default market.
    std::optional<LiveDiscoveryStation> station;
  } cases[] = {
      {"TF1", "France | Généraliste", "TF1", LiveDiscoveryStation{"fr", "tf1", 0}},
      {"TF1", "France / Belgique", "TF1", std::nullopt},  // two countries
      {"|FR| France 2 FHD", std::nullopt, std::nullopt, LiveDiscoveryStation{"fr", "france 2", 2}},
      {"UK: BBC One", std::nullopt, "BBC One", LiveDiscoveryStation{"gb", "bbc one", 0}},
      {"RTL", "Deutschland", std::nullopt, LiveDiscoveryStation{"de", "rtl", 2}},
      {"RTL", std::nullopt, std::nullopt, std::nullopt},                     // no default market
      {"ZDF", "Sport", std::nullopt, LiveDiscoveryStation{"de", "zdf", 1}},  // default market
      {"|FR| ZDF", std::nullopt, std::nullopt, std::nullopt},                // not a station of fr
      {"Arte (DD+ 5.1)", "Italia", std::nullopt, std::nullopt},
      {"Arte (DD+ 5.1)", "Allemagne", std::nullopt, LiveDiscoveryStation{"de", "arte", 5}},
      {"Unknown", "France", std::nullopt, std::nullopt},
      // Market tags: bars with or without the leading one, a colon after
      // blanks, and blanks outside ASCII before the tag.
      {"FR| ZDF", std::nullopt, "ZDF", std::nullopt},
      {"||FR| ZDF", std::nullopt, "ZDF", LiveDiscoveryStation{"de", "zdf", 1}},
      {"\xc2\xa0|FR| ZDF", std::nullopt, "ZDF", std::nullopt},
      {"  fr : TF1", std::nullopt, "TF1", LiveDiscoveryStation{"fr", "tf1", 0}},
      {"\xc2\xa0"
       "fr\xc2\xa0: ZDF",
       std::nullopt, "ZDF", std::nullopt},
      {"f: ZDF", std::nullopt, "ZDF", LiveDiscoveryStation{"de", "zdf", 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(liveDiscoveryMainstreamStation(
                  c.raw, c.category ? std::optional<std::string_view>(*c.category) : std::nullopt,
                  c.cleaned ? std::optional<std::string_view>(*c.cleaned) : std::nullopt),
              c.station)
        << c.raw << " / " << c.category.value_or("-");
  }
}

}  // namespace
}  // namespace ombrix
