// The demo panel's generic bouquet: a category whose name tells no topic,
// after the topic categories, with divider rows and channels the live
// home's name tables recognise.
#include <gtest/gtest.h>

#include "core/live/live_discovery_topics.h"
#include "demo_panel.h"

namespace ombrix::test {
namespace {

using nlohmann::json;

TEST(PanelGenericBouquet, DividersStationsAndTopicNamesFollowTheChannels) {
  tools::XtreamPanelOptions options = smallDemoPanel();
  options.genericBouquet = true;
  tools::XtreamPanel panel(options);
  const std::string api = "/player_api.php?username=demo&password=demo&action=";
  const json categories = json::parse(fetch(panel.baseUrl(), api + "get_live_categories").body);
  ASSERT_EQ(categories.size(), 3u);
  const std::string bouquet = categories[2]["category_id"];
  EXPECT_EQ(categories[2]["category_name"], "Bouquet");
  EXPECT_FALSE(liveDiscoveryTopicForLabel(std::string("Bouquet")));

  const json live = json::parse(fetch(panel.baseUrl(), api + "get_live_streams").body);
  ASSERT_GT(live.size(), 4u);
  int dividers = 0, stations = 0, named = 0;
  for (size_t i = 4; i < live.size(); ++i) {
    EXPECT_EQ(live[i]["category_id"], bouquet);
    const std::string name = live[i]["name"];
    if (liveDiscoveryTopicForDivider(name)) ++dividers;
    if (liveDiscoveryMainstreamStation(name, std::string("Bouquet"), name)) ++stations;
    if (liveDiscoveryTopicForChannelName(name)) ++named;
  }
  EXPECT_EQ(dividers, 2);
  EXPECT_GE(stations, 3);
  EXPECT_GE(named, 3);
}

}  // namespace
}  // namespace ombrix::test
