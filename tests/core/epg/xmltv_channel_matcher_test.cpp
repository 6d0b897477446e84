/*
 * Runs the matcher on small tables of local channels and guide channels and compares the resulting
 * map. Guide channels are declared one by one, and targetIds is asked for after the last. The map
 * goes from a guide id to the local ids it feeds, and both sides keep their own spelling. Folded
 * ids are tried before display names, and two candidates left over mean no match.
 */
#include <gtest/gtest.h>

#include "core/epg/xmltv_channel_matcher.h"

namespace ombrix {
namespace {

struct Declared {
  std::string id;
  std::vector<std::string> names;
};

// The matcher takes over the local names, and declarations follow list order.
XmltvTargetIds match(XmltvLocalNames local, const std::vector<Declared>& declared) {
  XmltvChannelMatcher matcher(std::move(local));
  for (const auto& d : declared) matcher.declare(d.id, d.names);
  return matcher.targetIds();
}

TEST(XmltvChannelMatching, FollowsTheMatchingRules) {
  const struct {
    const char* name;
    XmltvLocalNames local;
    std::vector<Declared> declared;
    XmltvTargetIds expected;
  } cases[] = {
      {"folded id", {{"BBC1.uk", {}}}, {{"bbc1.uk", {}}}, {{"bbc1.uk", {"BBC1.uk"}}}},
      {"two ids fold alike: no match, names not tried",
       {{"bbc1.uk", {"bbc one"}}},
       {{"BBC1.uk", {"BBC One"}}, {"bbc1.UK", {}}},
       {}},
      {"display name, other country dropped",
       {{"TF1.fr", {"tf1"}}},
       {{"tf1.be", {"TF1"}}, {"TF1HD", {" tf1 "}}},
       {{"TF1HD", {"TF1.fr"}}}},
      {"only another country's channel", {{"TF1.fr", {"tf1"}}}, {{"tf1.be", {"TF1"}}}, {}},
      {"no country: two candidates",
       {{"tf1", {"tf1"}}},
       {{"tf1.fr", {"TF1"}}, {"tf1.be", {"TF1"}}},
       {}},
      {"two local ids share one channel, in local order",
       {{"canal.fr", {"canal+"}}, {"canalplus.fr", {"canal+"}}},
       {{"canal-plus", {"Canal+"}}},
       {{"canal-plus", {"canal.fr", "canalplus.fr"}}}},
      {"blank display name not recorded", {{"x", {""}}}, {{"blank", {"   "}}}, {}},
      {"exact id wins over shared names",
       {{"news", {"news"}}},
       {{"news", {"Other"}}, {"news-hd", {"News"}}},
       {{"news", {"news"}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(match(c.local, c.declared), c.expected) << c.name;
  }
}

// Folding trims the ends and lowers accented letters too. A country is two letters after a dot, so
// "f1" fails for its digit and "fr" for the missing dot.
TEST(XmltvChannelMatching, FoldsAndReadsCountries) {
  EXPECT_EQ(XmltvChannelMatcher::foldChannelText("  ÉCRAN Été\t"), "écran été");
  EXPECT_EQ(XmltvChannelMatcher::countrySuffix("tf1.FR"), "fr");
  EXPECT_EQ(XmltvChannelMatcher::countrySuffix("tf1.fr "), std::nullopt);  // not trimmed
  EXPECT_EQ(XmltvChannelMatcher::countrySuffix("tf1.f1"), std::nullopt);
  EXPECT_EQ(XmltvChannelMatcher::countrySuffix("fr"), std::nullopt);
}

}  // namespace
}  // namespace ombrix
