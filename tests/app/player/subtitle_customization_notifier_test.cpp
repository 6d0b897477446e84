// The subtitle style editor's state: selection rules, the preview's look, and
// every change stored and applied to a real (headless) engine at once.
#include <gtest/gtest.h>

#include "app/player/subtitle_customization_notifier.h"
#include "core/player/mpv_names.h"
#include "core/player/mpv_player.h"
#include "runtime/state/completer.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using N = SubtitleCustomizationNotifier;

struct Editor {
  explicit Editor(std::optional<std::string> stored = std::nullopt) {
    SubtitleStyleServices services = SubtitleStyleServices::standard();
    services.load = [this]() { return pending.wait(); };
    services.save = [this](std::string text) -> QCoro::Task<void> {
      saved.push_back(std::move(text));
      co_return;
    };
    notifier = std::make_unique<N>(std::move(services));
    notifier->load();
    if (stored) pending.complete(stored);
  }
  SubtitleStyle lastSaved() const { return SubtitleStyle::decode(saved.back()); }

  test::Completer<std::optional<std::string>> pending;
  std::vector<std::string> saved;
  std::unique_ptr<N> notifier;
};

TEST(SubtitleCustomization, SelectionFollowsTheStoredStyle) {
  Editor editor(R"({"scale":1.2,"textColor":"orange","background":"strong","bold":true})");
  N& n = *editor.notifier;
  EXPECT_EQ(n.selectedKey(N::kSize), "100%") << "no key within 0.001 of 1.2";
  EXPECT_EQ(n.selectedKey(N::kColor), "") << "a colour outside the table selects none";
  EXPECT_EQ(n.selectedKey(N::kBackground), "strong");
  EXPECT_EQ(n.selectedKey(N::kEdge), "shadow");
  EXPECT_EQ(n.selectedKey(N::kWeight), "on");
  EXPECT_EQ(n.previewTextColor(), QColor(Qt::white)) << "drawn as white";

  n.choose("size", "125%");
  EXPECT_DOUBLE_EQ(editor.lastSaved().scale, 1.25);
  EXPECT_EQ(n.selectedKey(N::kSize), "125%");
  n.choose("size", "130%");  // not a chip: nothing happens
  EXPECT_EQ(editor.saved.size(), 1u);

  // The groups as the view lays them out: titles, labels and the selection.
  const QVariantList groups = n.groups();
  ASSERT_EQ(groups.size(), 6);
  EXPECT_EQ(groups[0].toMap()["title"].toString(), "Subtitle size");
  const QVariantList sizes = groups[0].toMap()["chips"].toList();
  ASSERT_EQ(sizes.size(), 7);
  EXPECT_EQ(sizes[3].toMap()["label"].toString(), "125%");
  EXPECT_TRUE(sizes[3].toMap()["selected"].toBool());
  EXPECT_TRUE(sizes[3].toMap()["focus"].toBool());
  const QVariantList edges = groups[3].toMap()["chips"].toList();
  EXPECT_EQ(edges[2].toMap()["label"].toString(), "Drop shadow");
  EXPECT_EQ(groups[5].toMap()["chips"].toList()[1].toMap()["label"].toString(), "Bold");
}

TEST(SubtitleCustomization, PreviewLook) {
  Editor editor(std::nullopt);
  N& n = *editor.notifier;
  EXPECT_TRUE(n.previewShadow());
  EXPECT_FALSE(n.previewBoxVisible());
  n.choose("background", "solid");
  EXPECT_TRUE(n.previewBoxVisible());
  EXPECT_EQ(n.previewBoxColor(), QColor(Qt::black));
  EXPECT_FALSE(n.previewShadow()) << "a box draws no edge";
  n.choose("edge", "outline");
  EXPECT_FALSE(n.previewOutline());
  n.choose("background", "none");
  EXPECT_TRUE(n.previewOutline());
  n.choose("color", "cyan");
  EXPECT_EQ(n.previewEdgeColor(), QColor(Qt::white)) << "light edges around dark-edged colours";

  const std::pair<const char*, double> sizes[] = {{"50%", 10}, {"100%", 18}, {"200%", 36}};
  for (const auto& [key, px] : sizes) {
    n.choose("size", key);
    EXPECT_DOUBLE_EQ(n.previewFontSize(), px) << key;
  }
  n.choose("font", "monospace");
  EXPECT_EQ(n.previewFontFamily(), "monospace");
}

TEST(SubtitleCustomization, AStoredStyleArrivingLateNeverUndoesAChoice) {
  Editor editor;
  editor.notifier->choose("color", "yellow");
  editor.pending.complete(R"({"textColor":"green"})");
  EXPECT_EQ(editor.notifier->style().textColor, "yellow");

  Editor closed;
  closed.notifier.reset();
  closed.pending.complete(R"({"textColor":"green"})");  // dropped, no crash
  EXPECT_TRUE(closed.saved.empty());
}

TEST(SubtitleCustomization, ResetWhileAFilmPlaysRestoresTheDefaultsOnScreen) {
  auto player = createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "warn"});
  Editor editor(R"({"scale":2.0,"textColor":"yellow","background":"solid","bold":true})");
  editor.notifier->setPlayer(player.get());
  editor.notifier->choose("font", "serif");
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return test::await(player->getProperty(mpv_names::kSubFont)) == "serif"; }));
  EXPECT_EQ(test::await(player->getProperty(mpv_names::kSubBold)), "yes");

  editor.notifier->reset();
  EXPECT_EQ(editor.lastSaved(), SubtitleStyle{});
  ASSERT_TRUE(test::processEventsUntil([&] {
    return test::await(player->getProperty(mpv_names::kSubFont)) == "sans-serif";
  })) << "the default font comes back after serif";
  EXPECT_EQ(test::await(player->getProperty(mpv_names::kSubBold)), "no");
  EXPECT_DOUBLE_EQ(std::stod(*test::await(player->getProperty(mpv_names::kSubScale))), 1.0);
  EXPECT_EQ(test::await(player->getProperty(mpv_names::kSubColor)), "#FFFFFFFF");
  test::await(player->dispose());
}

}  // namespace
}  // namespace ombrix
