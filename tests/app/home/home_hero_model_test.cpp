// The home hero's slides: their texts, what they open, the action row, the
// crossfade, the remote's keys, the section's view and its sizes.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/home/home_hero_model.h"
#include "base/async/clock.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

// The same id and type give the same channel, so a test can call this again to work out the route
// it expects. No TMDB fields are set, which leaves the type as the whole metadata line until a
// test adds a year or genres.
Channel heroTitle(const std::string& id, const std::string& type) {
  return Channel{.id = id,
                 .sourceId = "s1",
                 .name = "Title " + id,
                 .streamUrl = "",
                 .type = type,
                 .createdAt = DateTime::local(2025, 1, 1)};
}

// Runs the hero model without any QML: the services write what was opened into plain vectors and a
// counter, and two connections play the part of the pager that would answer the slider.
class HomeHero : public ::testing::Test {
 protected:
  // A test may call this more than once. The new model replaces the old one, and the connections
  // go with the old slider, but the recorded routes and the menu counter carry on.
  void open(std::vector<Channel> items, HeroSliderController::Options options = {}) {
    HomeHeroModel::Services s;
    s.clock = &clock;
    s.push = [this](const std::string& route) { pushed.push_back(route); };
    s.openLive = [this](const Channel& c, const std::string& title) {
      lives.push_back(c.id + ":" + title);
    };
    s.moveLeftToMenu = [this] { ++menuMoves; };
    model = std::make_unique<HomeHeroModel>(std::move(s), options);
    // The titles go in before the pager is attached and set to page 0, so the slider already knows
    // its pages when it gets its starting place.
    model->setItems(std::move(items));
    model->slider()->setViewport(1280, 800, 1);
    model->slider()->setPagerAttached(true);
    model->slider()->setPagerPage(0);
    // A requested move is answered at once with its target page, without an animation. That is why
    // the tests can read currentIndex right after a key or goToPage; without this answer the
    // slider would wait for a pager that isn't there.
    QObject::connect(model->slider(), &HeroSliderController::moveRequested,
                     [this](int page, int, HeroSliderController::Curve, int) {
                       model->slider()->setPagerPage(page);
                     });
    QObject::connect(model->slider(), &HeroSliderController::jumpRequested,
                     [this](int page) { model->slider()->setPagerPage(page); });
  }

  // Declared before the model, and so destroyed after it, because the model's services hold its
  // address.
  FakeClock clock;
  std::unique_ptr<HomeHeroModel> model;
  std::vector<std::string> pushed, lives;
  int menuMoves = 0;
};

TEST(HomeHeroTexts, MetadataLineShowsTypeYearAndTwoGenres) {
  struct Case {
    std::string type;
    std::optional<int64_t> year;
    std::optional<std::vector<int64_t>> genres;
    std::string line;
  };
  // The first row has three genres and shows two. A year of 0 or below is left out like a missing
  // one, an empty genre list adds no separator, and a type that is not known reads as "Movie".
  const std::vector<Case> cases = {
      {"movie", 2024, std::vector<int64_t>{28, 12, 16}, "Movie · 2024 · Action · Adventure"},
      {"series", 0, std::vector<int64_t>{35}, "Series · Comedy"},
      {"live", std::nullopt, std::nullopt, "Live"},
      {"other", -3, std::vector<int64_t>{}, "Movie"},
  };
  for (const Case& c : cases) {
    Channel item = heroTitle("a", c.type);
    item.tmdbYear = c.year;
    item.tmdbGenres = c.genres;
    EXPECT_EQ(featuredMetadataLine(item, "en"), c.line) << c.type;
  }
}

// A change of the interface language reaches the slides at once: the
// type label from the new catalogue, the genres in its language.
TEST_F(HomeHero, TheMetadataLinesFollowALanguageChange) {
  Channel film = heroTitle("m1", "movie");
  film.tmdbYear = 2024;
  film.tmdbGenres = std::vector<int64_t>{35};
  open({film, heroTitle("s1", "series")});
  int refreshed = 0;
  QObject::connect(model.get(), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex& to) {
                     // Counts just a signal that covers both rows at once. Together with the check
                     // for before + 1, this asks for one refresh of the whole list per language
                     // change.
                     if (from.row() == 0 && to.row() == 1) ++refreshed;
                   });
  // The localizations are shared by the whole process, so the language is put back even when a
  // check ends the test early. It is declared after the counter and thus destroyed first, so a
  // refresh set off by the destructor still finds the counter alive.
  struct BackToEnglish {
    ~BackToEnglish() { AppLocalizations::instance().setLocale({"en", ""}); }
  } backToEnglish;
  struct Case {
    AppLocale locale;
    QString film, series;
  };
  // In Arabic the type label is translated while the genre stays "Comedy", so the two parts come
  // from different tables and can differ in language. The last row checks the way back to English.
  const std::vector<Case> cases{
      {{"fr", ""}, QStringLiteral("Film · 2024 · Comédie"), QStringLiteral("Série")},
      {{"ar", ""}, QStringLiteral("فيلم · 2024 · Comedy"), QStringLiteral("مسلسل")},
      {{"en", ""}, QStringLiteral("Movie · 2024 · Comedy"), QStringLiteral("Series")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name());
    const int before = refreshed;
    AppLocalizations::instance().setLocale(c.locale);
    EXPECT_EQ(refreshed, before + 1);
    EXPECT_EQ(model->data(model->index(0), HomeHeroModel::MetadataRole).toString(), c.film);
    EXPECT_EQ(model->data(model->index(1), HomeHeroModel::MetadataRole).toString(), c.series);
  }
}

TEST_F(HomeHero, ALiveSlideOpensLiveTvAndAnyOtherPushesItsDetailRoute) {
  // Has a TMDB id in place of a plain one, to show that the slide pushes whatever detailRoute()
  // gives for its channel.
  Channel tmdbOnly = heroTitle("tmdb:603", "movie");
  tmdbOnly.tmdbId = 603;
  open({heroTitle("l1", "live"), heroTitle("m1", "movie"), tmdbOnly});
  model->open(0);
  EXPECT_EQ(lives, (std::vector<std::string>{"l1:Title l1"}));
  model->open(1);
  model->open(2);
  EXPECT_EQ(pushed, (std::vector<std::string>{heroTitle("m1", "movie").detailRoute(),
                                              tmdbOnly.detailRoute()}));
  model->open(7);
  EXPECT_EQ(pushed.size(), 2u) << "an index past the list opens nothing";
}

TEST(HomeHeroActions, StripFromTwoTitlesAnd440WideArrowsOffTv) {
  struct Case {
    int count;
    double width;
    bool tv;
    bool strip, arrows;
    double button;
  };
  // The widths left for the button follow from what else is in the row: the arrows take 104 and
  // the strip 154. So 420 - 104 = 316 without the strip, 1000 - 258 = 742 with both, and 1000 -
  // 154 = 846 on TV, where the arrows are gone. One title has neither and keeps all 1000, and a
  // row of 50 gives 0 rather than a negative width.
  const std::vector<Case> cases = {
      {5, 420, false, false, true, 316}, {1, 1000, false, false, false, 1000},
      {5, 1000, false, true, true, 742}, {5, 1000, true, true, false, 846},
      {2, 440, false, true, true, 182},  {5, 200, false, false, true, 96},
      {5, 50, false, false, true, 0},
  };
  for (const Case& c : cases) {
    const WideFeaturedActionsLayout row = wideFeaturedActionsLayout(c.count, c.width, c.tv);
    EXPECT_EQ(row.strip, c.strip) << c.count << " at " << c.width;
    EXPECT_EQ(row.arrows, c.arrows) << c.count << " at " << c.width;
    EXPECT_DOUBLE_EQ(row.buttonMaxWidth, c.button) << c.count << " at " << c.width;
  }
}

// The phones' pieces: the track's cell under a tap (from the right end in
// right-to-left text, clamped to the ends) and the backdrop's scroll zoom.
TEST(HomeHeroPhone, TheTrackCellUnderATapAndTheBackdropZoom) {
  struct Dot {
    qreal x;
    bool rtl;
    int want;
  };
  // Five cells over 70 are 14 wide each, so 13.9 is still cell 0 and 14 is cell 1. In
  // right-to-left text the distance counts from the right end: a tap at 30 is 40 from there, and
  // 40 / 14 falls in cell 2.
  for (const Dot& d : std::vector<Dot>{{0, false, 0},
                                       {13.9, false, 0},
                                       {14, false, 1},
                                       {69, false, 4},
                                       {200, false, 4},
                                       {-5, false, 0},
                                       {1, true, 4},
                                       {69, true, 0},
                                       {30, true, 2}}) {
    EXPECT_EQ(HomeHeroModel::mobileDotAt(d.x, 70, 5, d.rtl), d.want) << d.x << " rtl " << d.rtl;
  }
  struct Zoom {
    qreal offset;
    qreal artwork;
    qreal want;
  };
  // The zoom grows evenly and is full at 0.42 of the artwork's height: 210 / 500 = 0.42 gives
  // 1.16, and half of that, 105, gives 1.08. Pulling the list down, an artwork height of 0 and an
  // offset that isn't a number all give 1, so the backdrop can't shrink or take a broken scale.
  for (const Zoom& z : std::vector<Zoom>{{0, 500, 1},
                                         {-40, 500, 1},
                                         {105, 500, 1.08},
                                         {210, 500, 1.16},
                                         {900, 500, 1.16},
                                         {100, 0, 1},
                                         {std::nan(""), 500, 1}}) {
    EXPECT_NEAR(HomeHeroModel::backdropZoom(z.offset, z.artwork), z.want, 1e-9)
        << z.offset << " over " << z.artwork;
  }
}

TEST(HomeHeroCrossfade, BlendsTheUpperSlideOverTheLowerAndKeepsNeighboursBuilt) {
  struct Case {
    double page;
    bool blend, keep;
    std::vector<int> built, painted;
    int interactive;
    double upperOpacity;
  };
  // At page 2.3 slide 2 stays opaque below and slide 3 lies over it at 0.3; keeping neighbours
  // adds 1 and 4 as built but not painted. Without blending the nearest slide is painted alone,
  // and 2.5 rounds up to 3. Pages outside the list are clamped: 9.0 to the last slide, 5, and -1.0
  // to slide 0.
  const std::vector<Case> cases = {
      {2.3, true, true, {1, 2, 3, 4}, {2, 3}, 2, 0.3}, {2.3, false, false, {2}, {2}, 2, 1},
      {2.5, false, true, {2, 3, 4}, {3}, 3, 1},        {9.0, true, false, {5}, {5}, 5, 1},
      {-1.0, true, true, {0, 1}, {0}, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<int> built, painted;
    int interactive = -1;
    // Stays 1 unless a painted slide is translucent, so a 1 in the table means that nothing is
    // blended.
    double upperOpacity = 1;
    for (int i = 0; i < 6; ++i) {
      const FeaturedCrossfadeSlide s = featuredCrossfadeSlide(c.page, i, 6, c.blend, c.keep);
      if (s.built) built.push_back(i);
      if (s.painted) painted.push_back(i);
      if (s.interactive) interactive = i;
      if (s.painted && s.opacity < 1) upperOpacity = s.opacity;
    }
    SCOPED_TRACE(c.page);
    EXPECT_EQ(built, c.built);
    EXPECT_EQ(painted, c.painted);
    EXPECT_EQ(interactive, c.interactive);
    EXPECT_NEAR(upperOpacity, c.upperOpacity, 1e-9);
  }
}

TEST_F(HomeHero, RemoteKeysOpenWrapAndHandTheFocusToTheRail) {
  using Outcome = HomeHeroModel::TvKeyOutcome;
  open({heroTitle("a", "movie"), heroTitle("b", "movie"), heroTitle("c", "live")}, {.tv = true});
  // The second argument is the text direction and turns left and right around. The third matters
  // for Up below, which is handled when it is true and ignored when it is false.
  EXPECT_EQ(model->tvKey(Qt::Key_Right, false, true), Outcome::handled);
  EXPECT_EQ(model->slider()->currentIndex(), 1);
  model->tvKey(Qt::Key_Right, false, true);
  ASSERT_EQ(model->slider()->currentIndex(), 2);
  EXPECT_FALSE(model->actionRow(1000, 2, model->count())["nextEnabled"].toBool())
      << "the arrow stops at the last title";
  model->tvKey(Qt::Key_Right, false, true);
  EXPECT_EQ(model->slider()->currentIndex(), 0) << "the remote wraps to the first";
  // From title 0 the Left key in right-to-left text moves on to title 1, the same step that Right
  // makes in left-to-right text.
  model->tvKey(Qt::Key_Left, true, true);
  EXPECT_EQ(model->slider()->currentIndex(), 1) << "left is next in right-to-left text";
  EXPECT_EQ(model->tvKey(Qt::Key_Select, false, true), Outcome::handled);
  EXPECT_EQ(pushed, (std::vector<std::string>{heroTitle("b", "movie").detailRoute()}));
  // The slider is on title 1 here, not on the first, and Left still goes to the menu. The remote
  // therefore has no way back one title; it gets round by wrapping forward.
  EXPECT_EQ(model->tvKey(Qt::Key_Left, false, true), Outcome::handled);
  EXPECT_EQ(menuMoves, 1);
  EXPECT_EQ(model->tvKey(Qt::Key_Down, false, true), Outcome::focusDown);
  EXPECT_EQ(model->tvKey(Qt::Key_Up, false, true), Outcome::handled);
  EXPECT_EQ(model->tvKey(Qt::Key_Up, false, false), Outcome::ignored);
  EXPECT_EQ(model->tvKey(Qt::Key_A, false, true), Outcome::ignored);

  // With a single title there is nowhere to go, yet Right still counts as handled, so the key
  // isn't passed on to something else.
  open({heroTitle("a", "movie")}, {.tv = true});
  EXPECT_EQ(model->tvKey(Qt::Key_Right, false, true), Outcome::handled);
  EXPECT_EQ(model->slider()->currentIndex(), 0);
}

TEST_F(HomeHero, ViewFollowsTheListAndLoadingAndAProfileChangeStartsAtTheFirstTitle) {
  open({});
  EXPECT_EQ(model->view(), HomeHeroModel::View::hidden);
  model->setLoading(true);
  EXPECT_EQ(model->view(), HomeHeroModel::View::loading);
  // Loading is still set at this point, and the slider shows all the same: titles win over the
  // loading view.
  model->setItems({heroTitle("a", "movie"), heroTitle("b", "movie"), heroTitle("c", "movie")});
  EXPECT_EQ(model->view(), HomeHeroModel::View::slider);
  // The first profile sets what later ones are compared with, so it has to come before the move to
  // page 2.
  model->setProfile({.id = "p1", .isKids = false});
  model->slider()->goToPage(2);
  ASSERT_EQ(model->slider()->currentIndex(), 2);
  model->setProfile({.id = "p1", .isKids = false});
  EXPECT_EQ(model->slider()->currentIndex(), 2) << "the same profile keeps its place";
  // The id is the same, but the kids flag and age differ, and that counts as a change of profile:
  // the titles may suit another viewer, so the slider starts again.
  model->setProfile({.id = "p1", .isKids = true, .kidsAge = 7});
  EXPECT_EQ(model->slider()->currentIndex(), 0);
}

TEST_F(HomeHero, SizesByWindowAndTextScale) {
  open({heroTitle("a", "movie")});
  // The wide hero takes 0.66 of the window's height: 0.66 * 700 = 462. For the text, 0.08 * 462 =
  // 36.96 lies within 28 to 46, so it isn't clamped and the bottom comes to 98.96.
  QVariantMap wide = model->layout(1000, 700, 1);
  EXPECT_TRUE(wide["wide"].toBool());
  EXPECT_DOUBLE_EQ(wide["heroHeight"].toDouble(), 462);
  EXPECT_DOUBLE_EQ(wide["textBottom"].toDouble(), std::clamp(0.08 * 462, 28.0, 46.0) + 50 + 12);
  // The compact hero takes 0.71 of the height: 0.71 * 844 = 599.24.
  QVariantMap compact = model->layout(390, 844, 1);
  EXPECT_FALSE(compact["wide"].toBool());
  EXPECT_NEAR(compact["heroHeight"].toDouble(), 599.24, 1e-9);
  EXPECT_TRUE(compact["compactLogo"].toBool());
  // Larger text makes the compact hero taller, by the growth of its lines alone: 2.2 * 10.54 + 4 *
  // 4.03 is about 39.3, for a height near 638.5. At scale 1 both terms are zero.
  QVariantMap large = model->layout(390, 844, 1.31);
  EXPECT_FALSE(large["compactLogo"].toBool()) << "the title stands for the logo";
  EXPECT_NEAR(large["heroHeight"].toDouble(),
              599.24 + 2.2 * (34 * 1.31 - 34) + 4 * (13 * 1.31 - 13), 1e-9);
}

}  // namespace
}  // namespace ombrix
