/*
 * Checks how channel names become topic hints for live discovery, and in what order sources are
 * scanned. A page of names is first classified, then handed with its classes to a scan, which
 * carries divider sections and the station record and finally yields the hints. The helpers below
 * run that sequence for one page of one source. The other tests call the classifier, the scan or
 * the source ordering directly.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "core/live/live_discovery_names.h"

namespace ombrix {
namespace {

using Topic = LiveDiscoveryTopic;

// The defaults put a row in one category and no group, so a test spells out only what it is about.
GenericBouquetName row(std::string id, std::string name, int64_t order,
                       std::optional<std::string> group = std::nullopt,
                       std::vector<std::string> categories = {"gen"}) {
  // Values go in by position, so a field added to or moved within the struct shifts them.
  return GenericBouquetName{
      std::move(categories), true, std::move(group), std::move(id), std::move(name),
      std::nullopt,          order};
}

// The order matters: a source is begun before its pages are added. The classes must come from the
// same page, because each refers to its row by index.
LiveDiscoveryHints scanOnePage(const std::vector<GenericBouquetName>& page, bool separate = false) {
  LiveDiscoveryNameScan scan(separate);
  scan.beginSource("s1");
  const auto classes = classifyLiveDiscoveryNames({{{"gen", "Généraliste"}}, true, page});
  scan.addPage(page, classes);
  return scan.hints();
}

// Sorts the hints by id, so comparisons don't depend on the order in which they were recorded.
std::map<std::string, std::optional<Topic>> asMap(const LiveDiscoveryHints& hints) {
  return {hints.entries.begin(), hints.entries.end()};
}

TEST(LiveDiscoveryNames, DividerSectionsGiveTheirTopicUnlessTheNameGivesOne) {
  const LiveDiscoveryHints hints = scanOnePage({
      row("d1", "===== SPORTS =====", 0),
      row("a", "Alpha Channel", 1),
      row("b", "Beta Channel", 2),
      row("d2", "===== NEWS =====", 3),
      row("c", "Gamma Channel", 4),
      row("cnn", "CNN", 5),
  });
  // CNN names its own topic, so its hint carries none.
  EXPECT_EQ(
      asMap(hints),
      (std::map<std::string, std::optional<Topic>>{
          {"a", Topic::sports}, {"b", Topic::sports}, {"c", Topic::news}, {"cnn", std::nullopt}}));
}

// Row "both" sits under an open sports section in x and an open news section in y. The two
// disagree and its name gives no topic, so it gets no hint. Row "only" is in x alone and takes
// sports.
TEST(LiveDiscoveryNames, OpenSectionsOfTwoTopicsGiveNoSectionTopic) {
  const LiveDiscoveryHints hints = scanOnePage({
      row("d1", "===== SPORTS =====", 0, std::nullopt, {"x"}),
      row("d2", "===== NEWS =====", 1, std::nullopt, {"y"}),
      row("both", "Plain Channel", 2, std::nullopt, {"x", "y"}),
      row("only", "Other Channel", 3, std::nullopt, {"x"}),
  });
  EXPECT_EQ(asMap(hints), (std::map<std::string, std::optional<Topic>>{{"only", Topic::sports}}));
}

// The three rows share the group "cnn": one hint when copies are joined, three when they are shown
// separately.
TEST(LiveDiscoveryNames, QualityCopiesOfOneChannelGiveOneHintUnlessShownSeparately) {
  std::vector<GenericBouquetName> page = {row("c1", "CNN", 0, "cnn"), row("c2", "CNN HD", 1, "cnn"),
                                          row("c3", "CNN FHD", 2, "cnn")};
  EXPECT_EQ(scanOnePage(page).entries.size(), 1u);
  EXPECT_EQ(scanOnePage(page, true).entries.size(), 3u);
}

TEST(LiveDiscoveryNames, LeftOutRowsAreNeitherClassifiedNorHinted) {
  std::vector<GenericBouquetName> page = {row("ok", "CNN", 0), row("adult", "XXX Hot", 1),
                                          row("hidden", "BBC News", 2)};
  // This row is left out by its flag, while the adult one is left out by its name.
  page[2].eligible = false;
  const auto classes = classifyLiveDiscoveryNames({{}, true, page});
  ASSERT_EQ(classes.size(), 1u);
  EXPECT_EQ(classes[0].index, 0u);
}

TEST(LiveDiscoveryNames, TheTwentyFifthStationIsNotRecorded) {
  // Stations whose names give no topic, so only the station record hints them.
  std::vector<GenericBouquetName> page;
  for (const LiveDiscoveryMarketNames& market : liveDiscoveryMainstreamStations()) {
    std::string tag = std::string(market.market);
    for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string_view name : market.names) {
      const std::string raw = "|" + tag + "| " + std::string(name);
      // Keeps names that are recognised as stations yet give no topic. A name with a topic would
      // get a hint anyway and hide the limit.
      if (!liveDiscoveryMainstreamStation(raw, std::nullopt, std::string(name)) ||
          liveDiscoveryTopicForChannelName(raw)) {
        continue;
      }
      // Each station is its own group, so none is folded into another as a copy. Ids count from
      // st0.
      page.push_back(row("st" + std::to_string(page.size()), raw, static_cast<int64_t>(page.size()),
                         std::string(name)));
    }
  }
  ASSERT_GE(page.size(), 25u);
  // One more than the record holds: st0 to st23 fill the 24 places and st24 finds none left.
  page.resize(25);
  LiveDiscoveryNameScan scan(false);
  scan.beginSource("s1");
  scan.addPage(page, classifyLiveDiscoveryNames({{}, true, page}));
  EXPECT_EQ(scan.stationCount(), 24u);
  EXPECT_FALSE(scan.findStations());
  const LiveDiscoveryHints hints = scan.hints();
  EXPECT_EQ(hints.entries.size(), 24u);
  EXPECT_EQ(hints.find("st24"), nullptr);
  EXPECT_NE(hints.find("st23"), nullptr);
}

TEST(LiveDiscoveryNames, SourcesFollowTheirPriorityThenFirstOccurrence) {
  // Priorities come first, lowest number leading: d (0), then b (1). The rest keep the order of
  // first appearance, c before a, and the second a is dropped.
  EXPECT_EQ(orderedLiveDiscoverySources({"c", "a", "b", "a", "d"}, {{"b", 1}, {"d", 0}}),
            (std::vector<std::string>{"d", "b", "c", "a"}));
}

}  // namespace
}  // namespace ombrix
