// The continue-watching row without its view: what a card shows and reads
// out, what a tap, a key or a secondary click opens, and the source line.
#include <gtest/gtest.h>

#include "app/kit/continue_watching_row_model.h"
#include "providers/source_status_cells.h"
#include "runtime/focus/tv_row_focus_memory.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

// Makes a history entry with its channel attached. Tests set the season, episode and new-episode
// count on the returned copy.
WatchHistoryItem historyRow(const std::string& id, const std::string& type, int64_t progress,
                            int64_t duration) {
  Channel c{.id = id,
            .sourceId = "s1",
            .name = "Title " + id,
            .streamUrl = "",
            .type = type,
            .createdAt = DateTime::local(2025, 1, 1)};
  // Logo and poster get different addresses, so a test can tell which of them a card chose.
  c.logoUrl = "https://img/" + id + "-logo.png";
  c.tmdbPosterUrl.base = "https://img/" + id + "-poster.jpg";
  WatchHistoryItem item{.channelId = id, .progressSeconds = progress, .durationSeconds = duration};
  // The entry shares a constant copy of the channel, so changes to c have to be made before this
  // line.
  item.channel = std::make_shared<const Channel>(c);
  return item;
}

TEST(ContinueWatchingCard, TextsLabelAndArtwork) {
  // 3000 minus 1200 leaves 1800 seconds, which the card shows as "30min left". Season 2 and
  // episode 3 are padded to "S02E03".
  WatchHistoryItem series = historyRow("s", "series", 1200, 3000);
  series.lastSeason = 2;
  series.lastEpisode = 3;
  series.newEpisodeCount = 2;
  const AppLocalizations& l10n = AppLocalizations::instance();
  const ContinueWatchingCardTexts t = continueWatchingCardTexts(series, false, l10n);
  EXPECT_EQ(t.episodeTag, "S02E03");
  EXPECT_EQ(t.timeLeft, "30min left");
  EXPECT_EQ(t.accessibleLabel,
            "Continue Watching: Title s, S02E03, 30min left, " + l10n.newEpisodesAvailable(2));
  EXPECT_EQ(t.artworkUrl, "https://img/s-poster.jpg") << "the default card shows the poster";
  // The second argument asks for the wide card, which takes the logo for a series and joins the
  // episode and the time into one line.
  EXPECT_EQ(continueWatchingCardTexts(series, true, l10n).artworkUrl, "https://img/s-logo.png");
  EXPECT_EQ(continueWatchingCardTexts(series, true, l10n).wideInfo, "S02E03 · 30min left");

  // A live entry has no duration. Even on the wide card it takes the poster address, where the
  // series took the logo.
  const ContinueWatchingCardTexts live =
      continueWatchingCardTexts(historyRow("c", "live", 60, 0), true, l10n);
  EXPECT_TRUE(live.containArtwork) << "a live logo is fitted whole";
  EXPECT_EQ(live.artworkUrl, "https://img/c-poster.jpg");
}

// Builds the row model without a view and records what its callbacks receive, so a test can see
// where each action led.
class ContinueWatchingRows : public ::testing::Test {
 protected:
  void open(bool multipleSources) {
    std::vector<state::ProviderOverride> o;
    o.push_back(hasMultipleSourcesProvider.overrideWithValue(multipleSources));
    o.push_back(sourceNameMapProvider.overrideWithValue(
        std::map<std::string, std::string>{{"s1", "Home server"}}));
    container = std::make_unique<state::ProviderContainer>(std::move(o));
    ContinueWatchingRowModel::Services s;
    s.container = container.get();
    s.push = [this](const std::string& r) { pushed.push_back(r); };
    s.openLive = [this](const Channel& c, const std::string&) { live.push_back(c.id); };
    s.quickActions = [this](const Channel& c) { menus.push_back(c.id); };
    s.moveLeftToMenu = [this] { ++menu; };
    // The name is the key under which the row remembers its focus. The film sits at index 0 and
    // the live channel at index 1, which makes the channel the last card.
    row = std::make_unique<ContinueWatchingRowModel>(
        std::move(s), "home_continueWatching", false,
        std::vector<WatchHistoryItem>{historyRow("f", "movie", 600, 6000),
                                      historyRow("c", "live", 60, 0)});
  }
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<ContinueWatchingRowModel> row;
  std::vector<std::string> pushed, live, menus;
  int menu = 0;
};

TEST_F(ContinueWatchingRows, TapsKeysAndTheQuickActions) {
  open(false);
  // A live entry goes to openLive; the film below is opened by pushing a route instead.
  row->tapped(1);
  EXPECT_EQ(live, (std::vector<std::string>{"c"}));
  EXPECT_TRUE(row->keyPressed(0, Qt::Key_Return, false, false));
  EXPECT_EQ(pushed.size(), 1u);
  row->secondaryClicked(1);
  // The Menu key on the film opens the same quick actions as the secondary click on the channel,
  // so the ids arrive as "c", then "f".
  EXPECT_TRUE(row->keyPressed(0, Qt::Key_Menu, false, false));
  EXPECT_EQ(menus, (std::vector<std::string>{"c", "f"}));
  EXPECT_TRUE(row->keyPressed(0, Qt::Key_Left, false, false));
  EXPECT_EQ(menu, 1);
  // The result tells whether the key was consumed. At index 0 there is a card to the right, so the
  // key is passed on.
  EXPECT_FALSE(row->keyPressed(0, Qt::Key_Right, false, false)) << "not the last card";
  EXPECT_TRUE(row->keyPressed(1, Qt::Key_Right, true, false)) << "the last card keeps focus";
  // The index is stored under the row's name, outside the model, where it can be read back by that
  // name.
  row->focusGained(1);
  EXPECT_EQ(TvRowFocusMemory::indexOf("home_continueWatching"), 1);
}

TEST_F(ContinueWatchingRows, TheSourceLineNeedsSeveralSources) {
  open(false);
  EXPECT_FALSE(row->showSourceLine());
  open(true);
  EXPECT_TRUE(row->showSourceLine());
  // The entries come from source "s1", which the overridden name map turns into "Home server".
  EXPECT_EQ(row->data(row->index(0), ContinueWatchingRowModel::SourceLineRole).toString(),
            "Home server");
}

TEST(TvRowFocusMemoryLimit, KeepsSixtyFourRowsDroppingTheOldest) {
  // The memory is static and shared between tests, so entries left by others would upset the count
  // of 64.
  TvRowFocusMemory::clear();
  for (int i = 0; i < 64; ++i) TvRowFocusMemory::remember("row" + std::to_string(i), i);
  // The key exists already, so the memory stays at 64 rows and just the index changes from 0 to 5.
  TvRowFocusMemory::remember("row0", 5);
  EXPECT_EQ(TvRowFocusMemory::indexOf("row0"), 5) << "an update drops nothing";
  // The 65th key pushes out row0 although it was updated last: age is counted from the first
  // storing, not from the latest use.
  TvRowFocusMemory::remember("row64", 1);
  EXPECT_FALSE(TvRowFocusMemory::indexOf("row0")) << "the first stored row goes";
  EXPECT_EQ(TvRowFocusMemory::indexOf("row1"), 1);
  EXPECT_EQ(TvRowFocusMemory::indexOf("row64"), 1);
  EXPECT_FALSE(TvRowFocusMemory::indexOf("never"));
  TvRowFocusMemory::clear();
}

}  // namespace
}  // namespace ombrix
