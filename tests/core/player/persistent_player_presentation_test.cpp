/*
 * Drives the persistent player through overlapping opens, minimising, restoring, closing and back
 * presses, and checks the order of the calls it makes. A Journal hands out the entry factories and
 * callbacks, and these append lines to one shared list that a test then compares as a whole.
 * Operations are either awaited one by one or started together and awaited afterwards, which is
 * how the races are set up. Callbacks are installed once the open has completed.
 */
#include <gtest/gtest.h>

#include "base/async/async.h"
#include "core/player/persistent_player_presentation.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

struct Journal {
  std::vector<std::string> lines;
  // The line is written when the factory runs, not when entry() is called, so an open that is
  // overtaken leaves no trace in the journal.
  PersistentPlayerPresentation::EntryFactory entry(std::string name) {
    return [this, name] {
      lines.push_back("show " + name);
      auto object = std::make_unique<QObject>();
      object->setObjectName(QString::fromStdString(name));
      return object;
    };
  }
  PersistentPlayerPresentation::Callbacks callbacks(PersistentPlayerPresentation& p,
                                                    std::string name) {
    PersistentPlayerPresentation::Callbacks c;
    // The exit callback takes the player down itself through dismiss(), so the exit line is in the
    // journal before the removal starts.
    c.exit = [this, &p, name](bool, bool) -> QCoro::Task<void> {
      lines.push_back("exit " + name);
      auto dismissing = p.dismiss();
      co_await std::move(dismissing);
    };
    c.back = [this, name] { lines.push_back("back " + name); };
    // This fixed identity is what the restore cases below are matched against: source "src",
    // channel "ch".
    c.readLiveIdentity = []() -> QCoro::Task<std::optional<LivePlaybackIdentity>> {
      co_return LivePlaybackIdentity{"src", "ch", std::string("group")};
    };
    return c;
  }
};

TEST(PersistentPlayerPresentation, MiniPlayerSizeFollowsTheWindowWidth) {
  // A width of 200 less a margin of 12 on both sides gives 176, and 176 * 9 / 16 = 99. At 1920 the
  // width stops at 240, hence 135. At 10 the margins exceed the window, and the size must be zero,
  // not negative.
  struct Case {
    double width;
    QSizeF size;
  } cases[] = {{200, {176, 99}}, {1920, {240, 135}}, {10, {0, 0}}};
  for (const auto& c : cases) {
    const QRectF rect = PersistentPlayerPresentation::entryRect(c.width, 900, 0, true);
    EXPECT_EQ(rect.size(), c.size) << c.width;
    EXPECT_DOUBLE_EQ(rect.right(), c.width - 12);
    EXPECT_DOUBLE_EQ(rect.bottom(), 900 - 88);
  }
  EXPECT_EQ(PersistentPlayerPresentation::entryRect(640, 360, 0, false), QRectF(0, 0, 640, 360));
}

TEST(PersistentPlayerPresentation, OfTwoQuickOpensOnlyTheSecondIsShown) {
  PersistentPlayerPresentation p;
  Journal j;
  // Both opens start before either is awaited. The overtaken task must still finish, or the first
  // await would hang.
  auto first = p.open(j.entry("a"));
  auto second = p.open(j.entry("b"));
  await(std::move(first));
  await(std::move(second));
  EXPECT_EQ(j.lines, std::vector<std::string>{"show b"});
  EXPECT_EQ(p.player()->objectName(), "b");
  EXPECT_FALSE(p.isMinimized());
}

TEST(PersistentPlayerPresentation, OpeningOverAMiniPlayerRunsItsExitFirst) {
  PersistentPlayerPresentation p;
  Journal j;
  await(p.open(j.entry("live")));
  p.installCallbacks(j.callbacks(p, "live"));
  int presented = 0;
  await(p.minimize());
  // The second argument is the launch's callback; the counter shows how often it ran.
  await(p.open(j.entry("film"), [&]() -> QCoro::Task<void> {
    ++presented;
    co_return;
  }));
  EXPECT_EQ(j.lines, (std::vector<std::string>{"show live", "exit live", "show film"}));
  EXPECT_FALSE(p.isMinimized());
  // The launch's callback runs once: at the first minimise or the removal.
  await(p.minimize());
  await(p.restore());
  await(p.dismiss());
  EXPECT_EQ(presented, 1);
}

TEST(PersistentPlayerPresentation, ACloseDropsAnOpenStillWaiting) {
  PersistentPlayerPresentation p;
  Journal j;
  await(p.open(j.entry("a")));
  p.installCallbacks(j.callbacks(p, "a"));
  // The open of "b" is left pending while the close starts, so its factory must not run, and "a"
  // exits just once.
  auto opening = p.open(j.entry("b"));
  auto closing = p.close();
  await(std::move(closing));
  await(std::move(opening));
  EXPECT_FALSE(p.shown());
  EXPECT_EQ(j.lines, (std::vector<std::string>{"show a", "exit a"}));
}

TEST(PersistentPlayerPresentation, BackGoesToTheFullScreenPlayerOnly) {
  PersistentPlayerPresentation p;
  Journal j;
  EXPECT_FALSE(p.handleBack());
  await(p.open(j.entry("a")));
  p.installCallbacks(j.callbacks(p, "a"));
  EXPECT_TRUE(p.handleBack());
  await(p.minimize());
  // A minimised player leaves the back press to the caller, so the journal keeps its single back
  // line.
  EXPECT_FALSE(p.handleBack());
  EXPECT_EQ(j.lines, (std::vector<std::string>{"show a", "back a"}));
}

TEST(PersistentPlayerPresentation, RestoreLiveChannelMatchesTheMiniPlayer) {
  struct Case {
    // The player is opened with the key "list". A null key still matches, another key or channel
    // leaves the mini player as it was, and an unusable source removes the player yet answers
    // true.
    std::optional<std::string> selectionKey;
    std::string channel;
    bool usable;
    bool answer;
    bool shownAfter;
    bool minimizedAfter;
  } cases[] = {
      {std::nullopt, "ch", true, true, true, false},
      {std::string("other-list"), "ch", true, false, true, true},
      {std::nullopt, "another", true, false, true, true},
      {std::nullopt, "ch", false, true, false, false},
  };
  for (const auto& c : cases) {
    PersistentPlayerPresentation p;
    Journal j;
    std::vector<std::string> blocked;
    p.setSourceAccess([&](const std::string&) { return c.usable; },
                      [&](const std::string& id) { blocked.push_back(id); });
    await(p.open(j.entry("live"), {}, std::string("list")));
    p.installCallbacks(j.callbacks(p, "live"));
    await(p.minimize());
    const bool answer = await(p.restoreLiveChannel(c.channel, std::nullopt, c.selectionKey, "src"));
    EXPECT_EQ(answer, c.answer) << c.channel;
    EXPECT_EQ(p.shown(), c.shownAfter) << c.channel;
    EXPECT_EQ(p.isMinimized(), c.minimizedAfter) << c.channel;
    // A refused source is reported once; a usable one is not reported, even when the channel does
    // not match.
    EXPECT_EQ(blocked.size(), c.usable ? 0u : 1u);
  }
}

}  // namespace
}  // namespace ombrix
