/*
 * Drives a version selector model through one fixed title and checks which callback each chosen
 * value reaches, which row is shown and how wide the menu gets. The callbacks append to one shared
 * list, so a single comparison covers both the routing and its order. Inputs go in first, since
 * the rows, the shown index and the width are read from them.
 */
#include "app/details/version_selector_model.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

QualityVariant selectorCopy(std::string id, std::string source, std::string name) {
  QualityVariant v;
  v.channelId = std::move(id);
  v.sourceId = std::move(source);
  v.name = std::move(name);
  return v;
}

// The title's own row and c1 share src-a while c2 comes from src-b, so the options span two
// sources plus one add-on.
VersionSelectorInputs selectorInputs() {
  Channel title;
  title.id = "own";
  title.sourceId = "src-a";
  title.type = "series";
  title.name = "Show 720p";
  return VersionSelectorInputs{
      .versions = titleVersionsOf(
          title,
          {selectorCopy("c1", "src-a", "Show 1080p"), selectorCopy("c2", "src-b", "Show 4K")},
          std::nullopt, {}),
      .allVersionsLabels = {{"src-a", ""}},
      .addonNames = {{"a1", "Addon One"}},
      .sourceNames = {{"src-a", "Alpha"}}};
}

TEST(VersionSelectorModel, ChoicesReachTheirActionsAndTheMenuWidthIsBounded) {
  std::vector<std::string> chosen;
  VersionSelectorActions actions{
      .chooseOwnRow = [&] { chosen.push_back("own"); },
      .chooseVersion = [&](const QualityVariant& v) { chosen.push_back(v.channelId); },
      .chooseAllVersions = [&](const std::string& id) { chosen.push_back("all:" + id); },
      .chooseAddon = [&](const std::string& id) { chosen.push_back("addon:" + id); }};
  double measured = 10;
  // The measurer captures `measured` by reference, so the test can change the text width later
  // without building a new model.
  VersionSelectorModel model([&](const QString&) { return measured; }, 400, actions);
  model.setInputs(selectorInputs(), std::nullopt, std::nullopt, std::nullopt);
  ASSERT_GE(model.rowCount(), 4);
  EXPECT_TRUE(model.takesSpace());
  EXPECT_EQ(model.texts().front(), "All versions");
  // Nothing chosen: the own row shows.
  ASSERT_GE(model.shownIndex(), 0);
  EXPECT_EQ(model.options()[static_cast<size_t>(model.shownIndex())].kind,
            VersionOptionKind::ownRow);
  EXPECT_EQ(model.menuWidth(), 172);  // never below the closed control

  // The id after the prefix's colon is what the callback receives: "__extension__:a1" is recorded
  // as "addon:a1".
  model.choose("__all_versions_option__:src-a");
  model.choose("__extension__:a1");
  model.choose("");
  model.choose("c2");
  // No option has this value, so no callback runs and the list stays at four entries.
  model.choose("gone");
  EXPECT_EQ(chosen, (std::vector<std::string>{"all:src-a", "addon:a1", "own", "c2"}));

  // A chosen source is shown; the width is measured again with new options.
  measured = 1000;
  model.setInputs(selectorInputs(), std::nullopt, std::string("src-a"), std::nullopt);
  EXPECT_EQ(model.shownIndex(), 0);
  EXPECT_EQ(model.menuWidth(), 368);  // at most the screen width minus 32
  // A chosen version no option carries shows nothing.
  model.setInputs(selectorInputs(), std::string("missing"), std::nullopt, std::nullopt);
  EXPECT_FALSE(model.selectedValue());
}

}  // namespace
}  // namespace ombrix
