// The poster card's marks, texts and inputs, without QML (the player's
// channel row card is another one).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>

#include "app/kit/channel_card_item.h"
#include "app/kit/channel_card_marks.h"
#include "app/kit/channel_cards_model.h"
#include "base/async/clock.h"
#include "providers/favorites_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/focus/tv_home_focus_tracker.h"
#include "runtime/focus/tv_row_focus_memory.h"
#include "runtime/images/network_image_provider.h"
#include "runtime/l10n/app_localizations.h"
#include "support/card_cell_overrides.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// Half past eight lies exactly halfway through the programme that airingLive puts on air from
// 20:00 to 21:00, so a live card reads 0.5 at this instant. PosterCards starts its fake clock here
// too, which lets both groups of tests share their numbers.
const DateTime kPosterNow = DateTime::local(2026, 3, 2, 20, 30);

// A rating of 0 leaves tmdbRating unset, which is how the cases without a rating badge are made.
// The creation date lies fourteen months before kPosterNow, so an item counts as new only where a
// test moves that date.
Channel posterItem(const std::string& id, const std::string& type, double rating = 0) {
  Channel c{.id = id,
            .sourceId = "src-a",
            .name = "Title " + id,
            .streamUrl = "http://panel.test/" + id + ".mkv",
            .type = type,
            .createdAt = DateTime::local(2025, 1, 1)};
  if (rating > 0) c.tmdbRating = rating;
  return c;
}

// Gives a live channel everything a film could show as well: the 8.1 rating is there so that the
// tests can prove the badge stays off for live while the spoken label still has it.
Channel airingLive(const std::string& id) {
  EpgProgram p;
  p.id = id + "-now";
  // The spaces around the title are deliberate; the marks are expected to hold it trimmed.
  p.title = " Evening news ";
  p.startTime = DateTime::local(2026, 3, 2, 20, 0);
  p.endTime = DateTime::local(2026, 3, 2, 21, 0);
  ChannelEpg epg;
  epg.currentProgram = p;
  return posterItem(id, "live", 8.1).copyWith({.epg = epg});
}

// Progress and completion are set independently: completed goes into manuallyWatched and leaves
// the seconds alone. An entry can therefore be completed at 5 of 10 seconds, which the label test
// uses.
WatchHistoryItem historyOf(const std::string& id, int64_t progress, int64_t duration,
                           bool completed = false, int64_t newEpisodes = 0) {
  return WatchHistoryItem{.channelId = id,
                          .progressSeconds = progress,
                          .durationSeconds = duration,
                          .manuallyWatched = completed,
                          .newEpisodeCount = newEpisodes};
}

// The clock reading is passed in as an argument, so a test can move time for one call without
// touching any shared clock.
ChannelCardMarks marksOf(const Channel& c, const ChannelCardItemState& s = {},
                         ChannelCardStyle style = ChannelCardStyle::plain,
                         DateTime now = kPosterNow) {
  return channelCardMarks(c, s, style, now, AppLocalizations::instance());
}

QString labelOf(const ChannelCardMarks& m) {
  return channelCardAccessibleLabel(m, AppLocalizations::instance());
}

// Switches the application's catalogue for one test.
class PosterLocale {
 public:
  // The catalogue is one shared instance, so the switch reaches each marksOf and labelOf call made
  // while this object lives.
  explicit PosterLocale(const char* language) {
    AppLocalizations::instance().setLocale({language, ""});
  }
  // Goes back to English, not to the language set before. An inner PosterLocale would therefore
  // end the outer one's language early.
  ~PosterLocale() { AppLocalizations::instance().setLocale({"en", ""}); }
  // A copy would run the destructor a second time and put English back while the first object is
  // still meant to hold its language.
  PosterLocale(const PosterLocale&) = delete;
  PosterLocale& operator=(const PosterLocale&) = delete;
};

// Each row of the table fixes all seven marks at once, so a rule that turns one mark on cannot
// quietly switch another.
TEST(PosterCardMarks, MarksFollowTheKindHistoryAndClock) {
  Channel live = airingLive("tv1");
  live.tmdbId = 5;
  Channel series = posterItem("s1", "series", 7.5);
  Channel film = posterItem("f1", "movie", 6.0);
  Channel fresh = posterItem("n1", "movie");
  // 47 and 49 hours stand on either side of a two-day limit; the item exactly 48 hours old is left
  // unpinned.
  fresh.createdAt = kPosterNow.add(std::chrono::seconds(-47 * 3600));
  Channel older = posterItem("n2", "movie");
  older.createdAt = kPosterNow.add(std::chrono::seconds(-49 * 3600));
  struct Case {
    const char* what;
    Channel item;
    ChannelCardItemState state;
    // The table rows fill these by position, so the order is part of the table: watched, progress
    // bar, rating badge, new, then the episode count, the title lines and the progress value.
    bool watched, showProgress, showRating, isNew;
    int newEpisodes, titleLines;
    double progress;
  };
  // Every history mark is switched on for the live card, with 90 of 100 seconds played. The table
  // still expects 0.5, so a value of 0.9 would show that the history had leaked into the live bar.
  ChannelCardItemState everything{.historyById = historyOf("tv1", 90, 100, true, 3),
                                  .watchedIdentity = true};
  // Three rows are easy to misread. A series with new episodes is not watched even when its
  // history is completed, so it keeps its bar at 1.0. A completed film also has progress 1.0 but
  // hides the bar. A duration of 0 gives progress 0 instead of a division by zero.
  const Case cases[] = {
      {"live: no watched, rating or episodes", live, everything, false, true, false, false, 0, 1,
       0.5},
      {"series with 2 new episodes, history completed",
       series,
       {.historyById = historyOf("s1", 100, 100, true, 2), .watchedIdentity = true},
       false,
       true,
       true,
       false,
       2,
       2,
       1.0},
      {"film at 0 %",
       film,
       {.historyById = historyOf("f1", 0, 5400)},
       false,
       false,
       true,
       false,
       0,
       2,
       0},
      {"film at 40 %",
       film,
       {.historyById = historyOf("f1", 40, 100)},
       false,
       true,
       true,
       false,
       0,
       2,
       0.4},
      {"film completed",
       film,
       {.historyById = historyOf("f1", 100, 100, true)},
       true,
       false,
       true,
       false,
       0,
       2,
       1.0},
      {"by TMDB key",
       film,
       {.historyByTmdbKey = historyOf("tmdb", 100, 100, true)},
       true,
       false,
       true,
       false,
       0,
       2,
       1.0},
      {"duration under 1 s",
       film,
       {.historyById = historyOf("f1", 30, 0)},
       false,
       false,
       true,
       false,
       0,
       2,
       0},
      {"created 47 hours ago", fresh, {}, false, false, false, true, 0, 2, 0},
      {"created 49 hours ago", older, {}, false, false, false, false, 0, 2, 0},
      {"new but watched", fresh, {.watchedIdentity = true}, true, false, false, false, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChannelCardMarks m = marksOf(c.item, c.state);
    EXPECT_EQ(m.watched, c.watched);
    EXPECT_EQ(m.showProgress, c.showProgress);
    EXPECT_EQ(m.showRating, c.showRating);
    EXPECT_EQ(m.isNew, c.isNew);
    EXPECT_EQ(m.newEpisodes, c.newEpisodes);
    EXPECT_EQ(m.titleLines, c.titleLines);
    // Progress is a quotient of doubles, so it is compared within a tolerance, unlike the exact
    // flags and counts above.
    EXPECT_NEAR(m.progress, c.progress, 1e-9);
  }
  // The live bar follows the programme on the clock, not the history.
  EXPECT_NEAR(
      marksOf(live, everything, ChannelCardStyle::plain, kPosterNow.add(std::chrono::seconds(900)))
          .progress,
      0.75, 1e-9);
  // The last three checks cover what only a live card with a programme has: the trimmed title, and
  // clockSchedule, which says that its marks change with time alone.
  EXPECT_EQ(marksOf(live).programmeTitle, "Evening news");
  EXPECT_TRUE(marksOf(live).clockSchedule);
  EXPECT_FALSE(marksOf(film).clockSchedule);
}

// The label runs in a fixed order: title, kind, then what applies of watched, new episodes,
// programme, rating and progress. Parts that don't apply leave no empty piece or extra comma, as
// the film at 0 of 100 seconds shows.
TEST(PosterCardMarks, AccessibilityLabelJoinsWhatIsPresent) {
  Channel film = posterItem("f1", "movie", 7.5);
  EXPECT_EQ(labelOf(marksOf(film, {.historyById = historyOf("f1", 40, 100)})),
            "Title f1, Movies, Rating 7.5, 40% watched");
  EXPECT_EQ(labelOf(marksOf(film, {.historyById = historyOf("f1", 0, 100)})),
            "Title f1, Movies, Rating 7.5");
  EXPECT_EQ(labelOf(marksOf(posterItem("f2", "movie"), {.watchedIdentity = true})),
            "Title f2, Movies, Watched");
  // The history is completed, yet the two new episodes keep "Watched" out; 5 of 10 seconds is then
  // spoken as 50%.
  EXPECT_EQ(labelOf(marksOf(posterItem("s1", "series"),
                            {.historyById = historyOf("s1", 5, 10, true, 2)})),
            "Title s1, Series, 2 new episodes, 50% watched");
  // No history is given, so the 50% is the programme's share at 20:30. The rating is spoken
  // although the live card shows no badge for it.
  EXPECT_EQ(labelOf(marksOf(airingLive("tv1"))),
            "Title tv1, Live TV, Evening news, Rating 8.1, 50% watched");
}

TEST(PosterCardMarks, RatingUsesADecimalCommaInFrench) {
  // One and the same channel serves both languages: the number is turned into text by each marksOf
  // call, so nothing in the item has to change with the locale.
  const Channel film = posterItem("f1", "movie", 7.5).copyWith({.tmdbYear = 2021});
  EXPECT_EQ(marksOf(film).ratingText, "7.5");
  EXPECT_EQ(marksOf(film, {}, ChannelCardStyle::large).subtitleLine, "2021 · ★ 7.5");
  // Has to come after the English expectations, since from here to the end of the test all texts
  // are French.
  PosterLocale french("fr");
  const ChannelCardMarks m = marksOf(film, {}, ChannelCardStyle::large);
  EXPECT_EQ(marksOf(film).ratingText, "7,5");
  EXPECT_EQ(m.subtitleLine, "2021 · ★ 7,5");
  EXPECT_FALSE(m.showRating) << "the large card has no badge";
  EXPECT_TRUE(labelOf(m).contains("7,5")) << labelOf(m).toStdString();
}

// The badge's distance from the bottom depends on what lies beneath it: 6 with nothing, 8 above a
// progress bar, 26 above the source chip and 28 on a coming-soon title.
TEST(PosterCardMarks, SourceChipAndWhereTheRatingBadgeSits) {
  const Channel film = posterItem("f1", "movie", 7.0);
  // The source name is given but multipleSources is false, so the chip stays empty and does not
  // lift the badge.
  const ChannelCardMarks one = marksOf(film, {.multipleSources = false, .sourceName = "Home"});
  EXPECT_TRUE(one.sourceName.isEmpty());
  EXPECT_EQ(one.ratingBottom, 6);
  const ChannelCardMarks two = marksOf(film, {.multipleSources = true, .sourceName = "Home"});
  EXPECT_EQ(two.sourceName, "Home");
  EXPECT_EQ(two.ratingBottom, 26);
  EXPECT_EQ(marksOf(film, {.historyById = historyOf("f1", 30, 100)}).ratingBottom, 8);
  Channel soon = posterItem("coming_soon_603", "movie", 7.0);
  soon.tmdbId = 603;
  const ChannelCardMarks s = marksOf(soon, {.multipleSources = true, .sourceName = "Home"});
  EXPECT_TRUE(s.comingSoon);
  EXPECT_EQ(s.ratingBottom, 28);
  // showFavorite and favorite are separate marks: the first says the control is offered, the
  // second that it is set. A coming-soon title has the first without the second until the state
  // says otherwise.
  EXPECT_TRUE(s.showFavorite);
  EXPECT_FALSE(s.favorite);
  EXPECT_TRUE(marksOf(soon, {.favorite = true}).favorite);
}

TEST(PosterCardMarks, ArtworkDownloadAndLargeTexts) {
  Channel film = posterItem("f1", "movie");
  film.tmdbPosterUrl.base = "http://img.test/poster.jpg";
  film.tmdbBackdropUrl.base = "http://img.test/backdrop.jpg";
  // The French address is set but empty, which differs from being absent. It must not win over the
  // base address once the language is French.
  film.tmdbBackdropUrl.fr = "";
  const ChannelCardMarks poster = marksOf(film);
  EXPECT_EQ(poster.artworkUrl, "http://img.test/poster.jpg");
  EXPECT_EQ(poster.artworkSource, networkImageSource("http://img.test/poster.jpg"))
      << "the card's picture loads through the image cache";
  EXPECT_TRUE(marksOf(posterItem("f2", "movie")).artworkSource.isEmpty());
  EXPECT_FALSE(poster.backdrop);
  EXPECT_EQ(poster.decodeCap, 1000);
  // The wide style takes the backdrop where the plain one took the poster, and raises the decode
  // cap from 1000 to 3840.
  const ChannelCardMarks wide = marksOf(film, {}, ChannelCardStyle::wide);
  EXPECT_EQ(wide.artworkUrl, "http://img.test/backdrop.jpg");
  EXPECT_TRUE(wide.coverArtwork);
  EXPECT_EQ(wide.decodeCap, 3840);
  {
    PosterLocale french("fr");
    EXPECT_EQ(marksOf(film, {}, ChannelCardStyle::large).artworkUrl, "http://img.test/backdrop.jpg")
        << "an empty French backdrop falls back";
  }
  // 421 of 1000 bytes is 42.1%, shown as a whole number: "42%".
  const ChannelCardMarks half =
      marksOf(film, {.download = DownloadItem{.channelId = "f1",
                                              .totalBytes = 1000,
                                              .downloadedBytes = 421,
                                              .status = DownloadStatus::downloading}});
  EXPECT_TRUE(half.downloading);
  EXPECT_EQ(half.downloadText, "42%");
  // With a total of 0 the size is unknown. The card still may be downloading, but the fraction
  // stays 0 and no percentage is written, so there is no division by the total.
  const ChannelCardMarks unknown =
      marksOf(film, {.download = DownloadItem{.channelId = "f1",
                                              .totalBytes = 0,
                                              .downloadedBytes = 421,
                                              .status = DownloadStatus::downloading}});
  EXPECT_EQ(unknown.downloadFraction, 0);
  EXPECT_TRUE(unknown.downloadText.isEmpty());
  // A completed entry has all its bytes, yet it must not leave a running download on the card: the
  // status decides, not the numbers.
  EXPECT_FALSE(marksOf(film, {.download = DownloadItem{.channelId = "f1",
                                                       .totalBytes = 1,
                                                       .downloadedBytes = 1,
                                                       .status = DownloadStatus::completed}})
                   .downloading);
  // Zero gives an empty text, so no badge is drawn for it, and 100 is cut to "99+" to keep the
  // badge short.
  EXPECT_EQ(newEpisodeBadgeText(0), "");
  EXPECT_EQ(newEpisodeBadgeText(2), "+2");
  EXPECT_EQ(newEpisodeBadgeText(100), "99+");
  // The argument 149 falls just under the first step and gives no description at all; 150 gives
  // two lines at once and 220 three, so there is no one-line result at the first step.
  EXPECT_EQ(channelCardDescriptionLines(149), 0);
  EXPECT_EQ(channelCardDescriptionLines(150), 2);
  EXPECT_EQ(channelCardDescriptionLines(220), 3);
}

// A container whose history and source cells a test sets.
class TestPosterHistory : public state::Notifier<std::map<std::string, WatchHistoryItem>> {
 public:
  std::map<std::string, WatchHistoryItem> build(state::Ref&) override { return {}; }
  // Copies the map, replaces the one entry under the item's channelId and publishes the copy. All
  // other entries stay equal to their former values, which is what lets the tests expect a change
  // on a single row.
  void put(const WatchHistoryItem& item) {
    auto next = state();
    next[item.channelId] = item;
    setState(std::move(next));
  }
};
inline const auto testPosterHistoryProvider = state::NotifierProvider<TestPosterHistory>();

// Does for downloads what TestPosterHistory does for history: one entry per channel, the later put
// replacing the earlier.
class TestPosterDownloads : public state::Notifier<std::map<std::string, DownloadItem>> {
 public:
  std::map<std::string, DownloadItem> build(state::Ref&) override { return {}; }
  void put(const DownloadItem& item) {
    auto next = state();
    next[item.channelId] = item;
    setState(std::move(next));
  }
};
inline const auto testPosterDownloadsProvider = state::NotifierProvider<TestPosterDownloads>();

// The model gets raw pointers to the clock and the container, and callbacks that capture this.
// Members are destroyed in reverse order, so cards stays declared last: it goes first, while what
// it points to still exists. The object must also stay where it was built.
struct PosterCards {
  FakeClock clock{kPosterNow};
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<int> activated;
  std::vector<std::string> menus;
  int ups = 0;
  int previous = 0;
  std::unique_ptr<ChannelCardsModel> cards;

  explicit PosterCards(bool multipleSources = false, std::string rowId = "") {
    std::vector<state::ProviderOverride> overrides;
    // The real providers are replaced by ones that watch the test notifiers, so a put travels to
    // the model along the same path as a real change would, and not through a call on the model.
    overrides.push_back(watchHistoryMapProvider.overrideWith(
        [](state::Ref& ref) { return ref.watch(testPosterHistoryProvider); }));
    overrides.push_back(downloadItemsByChannelProvider.overrideWith(
        [](state::Ref& ref) { return ref.watch(testPosterDownloadsProvider); }));
    test::appendQuietCardHistory(overrides, false);
    overrides.push_back(hasMultipleSourcesProvider.overrideWithValue(multipleSources));
    // The key equals the sourceId that posterItem sets; with another one the chip would have no
    // name to show.
    overrides.push_back(sourceNameMapProvider.overrideWithValue(
        std::map<std::string, std::string>{{"src-a", "Home panel"}}));
    // A favourite of a title that no channel in the list stands for: it is known by its TMDB id
    // and type only. The coming-soon test relies on the number 603.
    VirtualFavorite favorite;
    favorite.tmdbId = 603;
    favorite.type = "movie";
    overrides.push_back(
        favoritesListOverride(FavoritesList{.channels = {}, .virtualFavorites = {favorite}}));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    ChannelCardsModel::Services s;
    s.container = container.get();
    s.clock = &clock;
    s.activate = [this](int row, const Channel&) { activated.push_back(row); };
    s.quickActions = [this](const Channel& c) { menus.push_back(c.id); };
    s.navigateUp = [this] { ++ups; };
    s.navigatePrevious = [this] { ++previous; };
    s.focusRowId = std::move(rowId);
    cards = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, s);
  }
  TestPosterHistory& history() { return container->read(testPosterHistoryProvider.notifier()); }
  TestPosterDownloads& downloads() {
    return container->read(testPosterDownloadsProvider.notifier());
  }
  // Reads through data() as a view does, so the tests see what a card would get. Such a read also
  // matters in itself: marks are computed on first read, and a row not read yet reports no change.
  QVariant role(int row, ChannelCardRole role) const {
    return cards->data(cards->index(row), role);
  }
};

TEST(PosterCardCells, AHistoryChangeOfAnotherItemLeavesThisCardAlone) {
  PosterCards f;
  f.cards->setChannels({posterItem("a", "movie"), posterItem("b", "movie")});
  // Both rows are read before the spy is made, so that each has marks against which a change can
  // be noticed.
  const QVariant before = f.role(0, ChannelCardAccessibleLabelRole);
  EXPECT_FALSE(f.role(1, ChannelCardShowProgressRole).toBool());
  QSignalSpy changed(f.cards.get(), &QAbstractItemModel::dataChanged);
  f.history().put(historyOf("b", 40, 100));
  // One signal whose first and last row are both 1: the change is reported for b alone, not for a
  // range that also covers a.
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
  EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
  EXPECT_TRUE(f.role(1, ChannelCardShowProgressRole).toBool());
  EXPECT_EQ(f.role(0, ChannelCardAccessibleLabelRole), before);
  // The put publishes a new map, but its entry equals the old one, so the model must compare
  // values and stay silent.
  f.history().put(historyOf("b", 40, 100));
  EXPECT_EQ(changed.size(), 1) << "an equal entry changes nothing";
}

// The list reads the downloads once for all its cards, from its first shown
// card on: a download changes its own row only, also a row not shown yet,
// and brings the overlay layer to that card.
TEST(PosterCardCells, ADownloadChangesItsOwnRowOnceACardIsShown) {
  PosterCards f;
  f.cards->setChannels(
      {posterItem("a", "movie"), posterItem("b", "movie"), posterItem("c", "movie")});
  // Rows 0 and 1 are read here and row 2 is not; the second download below depends on that
  // difference.
  EXPECT_FALSE(f.role(0, ChannelCardOverlayRole).toBool());
  EXPECT_FALSE(f.role(1, ChannelCardOverlayRole).toBool());
  QQuickItem card;
  // Without a shown card the list does not follow the downloads yet. The bare item stands in for
  // the card, and its row, 0, is not the one that will change.
  f.cards->cardShown(0, &card);
  QSignalSpy changed(f.cards.get(), &QAbstractItemModel::dataChanged);
  f.downloads().put(DownloadItem{.channelId = "b",
                                 .totalBytes = 1000,
                                 .downloadedBytes = 250,
                                 .status = DownloadStatus::downloading});
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
  EXPECT_TRUE(f.role(1, ChannelCardDownloadingRole).toBool());
  EXPECT_EQ(f.role(1, ChannelCardDownloadTextRole).toString(), "25%");
  EXPECT_TRUE(f.role(1, ChannelCardOverlayRole).toBool());
  EXPECT_FALSE(f.role(0, ChannelCardOverlayRole).toBool());
  f.downloads().put(DownloadItem{.channelId = "c",
                                 .totalBytes = 1000,
                                 .downloadedBytes = 500,
                                 .status = DownloadStatus::downloading});
  EXPECT_EQ(changed.size(), 1) << "marks never read are computed when first read";
  EXPECT_EQ(f.role(2, ChannelCardDownloadTextRole).toString(), "50%");
  // This hides the only shown card. The completed entry put next must still reach row 1.
  f.cards->cardHidden(0, &card);
  f.downloads().put(DownloadItem{.channelId = "b",
                                 .totalBytes = 1000,
                                 .downloadedBytes = 1000,
                                 .status = DownloadStatus::completed});
  EXPECT_FALSE(f.role(1, ChannelCardDownloadingRole).toBool()) << "the list keeps listening";
}

// A card reads its row's marks, again when the list reports that row
// changed (and only then) or the card comes to another row.
TEST(PosterCardCells, ACardFollowsItsRowsMarks) {
  PosterCards f;
  f.cards->setChannels({posterItem("a", "movie"), posterItem("b", "movie")});
  ChannelCardItem card;
  card.setCards(f.cards.get());
  card.setIndex(1);
  EXPECT_EQ(card.title(), f.role(1, ChannelCardTitleRole).toString());
  EXPECT_FALSE(card.overlay());
  QQuickItem first;
  // Row 0 is reported as shown so that the list begins to follow the downloads; the card under
  // test sits on row 1.
  f.cards->cardShown(0, &first);
  QSignalSpy changed(&card, &ChannelCardItem::rowChanged);
  const auto download = [&](const char* id) {
    f.downloads().put(DownloadItem{.channelId = id,
                                   .totalBytes = 1000,
                                   .downloadedBytes = 250,
                                   .status = DownloadStatus::downloading});
  };
  download("b");
  EXPECT_TRUE(card.overlay());
  EXPECT_EQ(changed.size(), 1);
  download("a");
  EXPECT_EQ(changed.size(), 1) << "another row's change";
  // Moving the card must make it read again even though the list reports nothing at that moment.
  card.setIndex(0);
  EXPECT_EQ(card.title(), f.role(0, ChannelCardTitleRole).toString());
  EXPECT_NE(card.title(), f.role(1, ChannelCardTitleRole).toString());
  f.cards->cardHidden(0, &first);
}

// Both containers know the name of the source; only the flag for several sources differs. The
// badge at 26 shows that the chip takes its room in the model's marks too.
TEST(PosterCardCells, TheSourceChipShowsWithTwoSources) {
  PosterCards one(false);
  one.cards->setChannels({posterItem("a", "movie", 7.0)});
  EXPECT_TRUE(one.role(0, ChannelCardSourceNameRole).toString().isEmpty());
  PosterCards two(true);
  two.cards->setChannels({posterItem("a", "movie", 7.0)});
  EXPECT_EQ(two.role(0, ChannelCardSourceNameRole).toString(), "Home panel");
  EXPECT_EQ(two.role(0, ChannelCardRatingBottomRole).toReal(), 26);
}

TEST(PosterCardKeys, RowEndsArrowsAndActivation) {
  PosterCards f;
  f.cards->setChannels({posterItem("a", "movie"), posterItem("b", "movie"),
                        posterItem("c", "movie"), posterItem("d", "movie"),
                        posterItem("e", "movie")});
  // Five items in three columns give the rows 0 1 2 and 3 4. True means the model consumed the
  // key; false leaves it to the view, which then moves the focus itself.
  f.cards->setColumns(3);
  auto& cards = *f.cards;
  EXPECT_TRUE(cards.keyPressed(2, Qt::Key_Right, 0, false)) << "last column";
  EXPECT_TRUE(cards.keyPressed(2, Qt::Key_Right, 0, true)) << "and its repeat";
  // Item 4 lies in the middle column, so it is the end of the list and not the column that stops
  // the key here.
  EXPECT_TRUE(cards.keyPressed(4, Qt::Key_Right, 0, false)) << "last item";
  EXPECT_FALSE(cards.keyPressed(1, Qt::Key_Right, 0, false)) << "focus moves on";
  EXPECT_FALSE(cards.keyPressed(1, Qt::Key_Down, 0, false));
  EXPECT_TRUE(cards.keyPressed(1, Qt::Key_Up, 0, false));
  EXPECT_FALSE(cards.keyPressed(4, Qt::Key_Up, 0, false)) << "second row: focus moves up";
  EXPECT_EQ(f.ups, 1);
  // Item 3 starts the second row, so Left has nowhere to go within it and calls navigatePrevious;
  // the same key on item 4 only moves back to 3.
  EXPECT_TRUE(cards.keyPressed(3, Qt::Key_Left, 0, false)) << "first column";
  EXPECT_FALSE(cards.keyPressed(4, Qt::Key_Left, 0, false));
  EXPECT_EQ(f.previous, 1);
  // The direction belongs to the whole application, so it is put back after the three checks. They
  // use EXPECT, which goes on after a failure, so the reset is reached in that case as well.
  QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  EXPECT_TRUE(cards.keyPressed(2, Qt::Key_Left, 0, false)) << "next is left under RTL";
  EXPECT_FALSE(cards.keyPressed(2, Qt::Key_Right, 0, false));
  EXPECT_TRUE(cards.keyPressed(0, Qt::Key_Right, 0, false));
  EXPECT_EQ(f.previous, 2);
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);

  EXPECT_TRUE(cards.keyPressed(0, Qt::Key_Return, 0, false));
  EXPECT_TRUE(cards.keyPressed(1, Qt::Key_Enter, Qt::KeypadModifier, false));
  EXPECT_TRUE(cards.keyPressed(2, Qt::Key_Space, 0, false));
  EXPECT_FALSE(cards.keyPressed(2, Qt::Key_Space, 0, true)) << "a repeat activates nothing";
  EXPECT_EQ(f.activated, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(cards.keyPressed(0, Qt::Key_Menu, 0, false));
  EXPECT_TRUE(cards.keyPressed(1, Qt::Key_F10, Qt::ShiftModifier, false));
  cards.secondaryClicked(2);
  EXPECT_EQ(f.menus, (std::vector<std::string>{"a", "b", "c"}));
}

// Two coming-soon titles differ in their TMDB id only. The favourite must mark 603 and not 604, so
// the match is made on the id and not on the kind of item.
TEST(PosterCardKeys, AComingSoonItemOpensNoMenuButActivates) {
  PosterCards f;
  Channel soon = posterItem("coming_soon_603", "movie");
  soon.tmdbId = 603;
  Channel other = posterItem("coming_soon_604", "movie");
  other.tmdbId = 604;
  f.cards->setChannels({soon, other});
  EXPECT_TRUE(f.role(0, ChannelCardFavoriteRole).toBool()) << "a virtual favourite of the title";
  EXPECT_FALSE(f.role(1, ChannelCardFavoriteRole).toBool());
  f.cards->secondaryClicked(0);
  f.cards->keyPressed(0, Qt::Key_Menu, 0, false);
  f.cards->keyPressed(0, Qt::Key_F10, Qt::ShiftModifier, false);
  EXPECT_TRUE(f.menus.empty());
  f.cards->keyPressed(0, Qt::Key_Return, 0, false);
  f.cards->tapped(0);
  EXPECT_EQ(f.activated, (std::vector<int>{0, 0}));
}

TEST(PosterCardKeys, FocusIsRememberedForTheRow) {
  // Both stores are static and outlive a test, so they are emptied before and after; leftovers
  // would otherwise decide the results of whichever test runs next.
  TvRowFocusMemory::clear();
  TvHomeFocusTracker::reset();
  PosterCards f(false, "home_popular");
  f.cards->setChannels({posterItem("a", "movie"), posterItem("b", "movie")});
  QQuickItem card;
  f.cards->focusGained(1, &card);
  EXPECT_EQ(TvRowFocusMemory::indexOf("home_popular"), 1);
  EXPECT_EQ(TvHomeFocusTracker::focusedRowId(), "home_popular");
  EXPECT_EQ(TvHomeFocusTracker::focusedIndex(), 1);
  f.cards->cardShown(1, &card);
  f.cards->cardHidden(1, &card);
  EXPECT_EQ(TvHomeFocusTracker::focusedNode(), nullptr) << "a card gone is unregistered";
  // 70 further rows are more than the 64 that are kept, so the oldest, home_popular, is dropped
  // while the newest remains.
  for (int i = 0; i < 70; ++i) TvRowFocusMemory::remember("row" + std::to_string(i), i);
  EXPECT_FALSE(TvRowFocusMemory::indexOf("home_popular")) << "64 rows at most";
  EXPECT_EQ(TvRowFocusMemory::indexOf("row69"), 69);
  TvRowFocusMemory::clear();
  TvHomeFocusTracker::reset();
}

TEST(PosterCardKeys, OnTvAHeldSelectOpensTheMenuAndAShortPressActivates) {
  // Declared before the cards, so TV mode is already on when the model is built and stays on until
  // the model is gone.
  test::TvModeOverride tv;
  PosterCards f;
  f.cards->setChannels({posterItem("a", "movie"), posterItem("b", "movie")});
  ASSERT_TRUE(f.cards->tv());
  EXPECT_TRUE(f.cards->keyPressed(0, Qt::Key_Select, 0, false));
  // One millisecond short of the hold time. The press alone has activated nothing yet; on TV the
  // release decides, because only then is it known that the press was short.
  f.clock.advance(549ms);
  EXPECT_TRUE(f.cards->keyReleased(0, Qt::Key_Select, false));
  EXPECT_EQ(f.activated, (std::vector<int>{0}));
  EXPECT_TRUE(f.cards->keyPressed(1, Qt::Key_Return, 0, false));
  // At 550 ms the menu opens while the key is still down. The release that follows is consumed, so
  // that it neither activates the card nor reaches anything else.
  f.clock.advance(550ms);
  EXPECT_EQ(f.menus, (std::vector<std::string>{"b"}));
  EXPECT_TRUE(f.cards->keyReleased(1, Qt::Key_Return, false));
  EXPECT_EQ(f.activated.size(), 1u) << "the hold does not activate";
  f.cards->keyPressed(1, Qt::Key_Select, 0, false);
  f.cards->focusLost(1);
  f.clock.advance(1s);
  EXPECT_EQ(f.menus.size(), 1u) << "losing focus forgets the held key";
  f.cards->secondaryClicked(0);
  EXPECT_EQ(f.menus.size(), 1u) << "no secondary click on TV";
}

TEST(PosterCardCells, TheLiveClockRunsForShownScheduledCardsWhileTickersRun) {
  PosterCards f;
  f.cards->setChannels({airingLive("tv1"), posterItem("f1", "movie")});
  EXPECT_FALSE(f.cards->clockRunning()) << "no card shown yet";
  QQuickItem card;
  f.cards->cardShown(0, &card);
  ASSERT_TRUE(f.cards->clockRunning());
  EXPECT_NEAR(f.role(0, ChannelCardProgressRole).toDouble(), 0.5, 1e-9);
  // One clock period adds 30 seconds of a 3600-second programme, so 0.5 becomes about 0.508.
  f.clock.advance(ChannelCardsModel::kClockPeriod);
  EXPECT_NEAR(f.role(0, ChannelCardProgressRole).toDouble(), 0.5 + 30.0 / 3600, 1e-9);
  f.cards->setTickersEnabled(false);
  EXPECT_FALSE(f.cards->clockRunning());
  f.clock.advance(10min);
  EXPECT_NEAR(f.role(0, ChannelCardProgressRole).toDouble(), 0.5 + 30.0 / 3600, 1e-9);
  // The value is taken from the clock and not counted up by ticks: 30 seconds before the pause
  // plus 600 during it make 630, so the bar jumps to 0.675 without waiting for the next tick.
  f.cards->setTickersEnabled(true);
  EXPECT_NEAR(f.role(0, ChannelCardProgressRole).toDouble(), 0.5 + 630.0 / 3600, 1e-9)
      << "catches up at once";
  f.cards->cardHidden(0, &card);
  EXPECT_FALSE(f.cards->clockRunning());
}

// The titles a view holds, kept by replaying the model's changes.
struct CardMirror {
  std::vector<QString> titles;
  int resets = 0;
  // The handlers capture this and stay connected as long as the model lives, so the mirror must
  // remain in place while the model can still report changes. Inserted titles are read while the
  // signal is handled, so the model must already hold its new rows by then.
  explicit CardMirror(ChannelCardsModel& cards) {
    const auto title = [&cards](int row) {
      return cards.data(cards.index(row), ChannelCardTitleRole).toString();
    };
    for (int row = 0; row < cards.count(); ++row) titles.push_back(title(row));
    QObject::connect(&cards, &QAbstractItemModel::rowsInserted, &cards,
                     [this, title](const QModelIndex&, int first, int last) {
                       for (int row = first; row <= last; ++row)
                         titles.insert(titles.begin() + row, title(row));
                     });
    QObject::connect(&cards, &QAbstractItemModel::rowsRemoved, &cards,
                     [this](const QModelIndex&, int first, int last) {
                       // The last row is inclusive in the signal but erase wants the end past it,
                       // hence the added one.
                       titles.erase(titles.begin() + first, titles.begin() + last + 1);
                     });
    QObject::connect(&cards, &QAbstractItemModel::rowsMoved, &cards,
                     [this](const QModelIndex&, int from, int last, const QModelIndex&, int to) {
                       // The model is expected to move one row at a time; the replay below handles
                       // only a single title.
                       EXPECT_EQ(from, last);
                       const QString moved = titles[static_cast<size_t>(from)];
                       titles.erase(titles.begin() + from);
                       // The target row counts positions from before the move. Moving down, the
                       // erase has already shifted them by one: with a b c d, from 0 to 3, erasing
                       // a leaves b c d, and inserting at 2 gives b c a d.
                       titles.insert(titles.begin() + (to > from ? to - 1 : to), moved);
                     });
    QObject::connect(&cards, &QAbstractItemModel::modelReset, &cards, [this, &cards, title] {
      ++resets;
      titles.clear();
      for (int row = 0; row < cards.count(); ++row) titles.push_back(title(row));
    });
  }
};

// Each character becomes one film with that letter as its id, so a whole list and its order can be
// written as a short string.
std::vector<Channel> itemsOf(const std::string& ids) {
  std::vector<Channel> out;
  for (const char id : ids) out.push_back(posterItem(std::string(1, id), "movie"));
  return out;
}

TEST(PosterCardLists, AKeyedListReachesTheViewsInItsOrderAroundTheHeldCards) {
  struct Case {
    const char* held;
    const char* next;
    bool inPlace;
  };
  // In place needs a card to keep and distinct ids. A list that shares nothing with the held one,
  // repeats an id or is empty resets the views instead; a first list into an empty model counts as
  // in place.
  for (const Case& c : std::vector<Case>{{"cd", "abcd", true},
                                         {"ab", "abc", true},
                                         {"abcde", "ace", true},
                                         {"abcd", "dabc", true},
                                         {"abcd", "badc", true},
                                         {"abcde", "edcba", true},
                                         {"abcde", "xebyc", true},
                                         {"abc", "cxaybz", true},
                                         {"ab", "xy", false},
                                         {"ab", "aab", false},
                                         {"ab", "", false},
                                         {"", "ab", true}}) {
    SCOPED_TRACE(std::string(c.held) + " -> " + c.next);
    PosterCards f;
    f.cards->setChannels(itemsOf(c.held));
    // Made after the first list and before the next one, so it starts with the held titles and can
    // reach the new order only through the signals.
    CardMirror view(*f.cards);
    QSignalSpy counts(f.cards.get(), &ChannelCardsModel::countChanged);
    const std::vector<Channel> next = itemsOf(c.next);
    EXPECT_EQ(f.cards->applyChannels(next), c.inPlace);
    std::vector<QString> titles;
    titles.reserve(next.size());
    std::string ids;
    for (const Channel& item : next) titles.push_back(QString::fromStdString(item.name));
    for (const Channel& item : f.cards->channels()) ids += item.id;
    EXPECT_EQ(ids, c.next);
    EXPECT_EQ(view.titles, titles);
    EXPECT_EQ(view.resets, c.inPlace ? 0 : 1);
    // The count is reported once if the length changed, and also once on a reset: from ab to xy
    // both lists have two items, yet one report is expected.
    EXPECT_EQ(counts.size(), std::string(c.held).size() == next.size() && c.inPlace ? 0 : 1);
    for (int row = 0; row < f.cards->count(); ++row)
      EXPECT_EQ(f.role(row, ChannelCardTitleRole).toString(), titles[static_cast<size_t>(row)]);
  }
}

TEST(PosterCardLists, ShownCardsTheHoldAndTheRememberedFocusFollowTheirItem) {
  test::TvModeOverride tv;
  TvRowFocusMemory::clear();
  PosterCards f(false, "search:movies");
  f.cards->setChannels(itemsOf("abc"));
  QQuickItem b;
  QQuickItem c;
  f.cards->cardShown(1, &b);
  f.cards->cardShown(2, &c);
  f.cards->focusGained(1, &b);
  EXPECT_TRUE(f.cards->keyPressed(1, Qt::Key_Select, 0, false));
  // b moves from row 1 to row 2 and c is dropped. The shown card, the remembered focus and the key
  // still held down all have to follow b, not the row number.
  ASSERT_TRUE(f.cards->applyChannels(itemsOf("xyba")));
  EXPECT_EQ(f.cards->shownCards(), 1) << "the card of c went with it";
  EXPECT_EQ(f.cards->rememberedIndex(), 2);
  f.clock.advance(550ms);
  EXPECT_EQ(f.menus, (std::vector<std::string>{"b"})) << "the hold opens the menu of its item";
  // The release comes in on row 2, where b now lies, although the press was made on row 1.
  EXPECT_TRUE(f.cards->keyReleased(2, Qt::Key_Select, false));
  f.cards->cardHidden(2, &b);
  EXPECT_EQ(f.cards->shownCards(), 0);

  // Row 0 holds x at the press. The next list removes x and puts y on row 0, so a hold kept by row
  // number would open the menu of y.
  EXPECT_TRUE(f.cards->keyPressed(0, Qt::Key_Select, 0, false));
  ASSERT_TRUE(f.cards->applyChannels(itemsOf("yba")));
  f.clock.advance(1s);
  EXPECT_EQ(f.menus.size(), 1u) << "the held item went: the hold is dropped";
  EXPECT_TRUE(f.cards->keyReleased(0, Qt::Key_Select, false));
  EXPECT_TRUE(f.activated.empty()) << "nor does its release activate the item now there";
  TvRowFocusMemory::clear();
}

}  // namespace
}  // namespace ombrix
