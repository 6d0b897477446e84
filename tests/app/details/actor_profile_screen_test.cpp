// The person page: its states, and its grids walked by keys on the desktop
// and with the remote's keys under the TV flag.
#include <gtest/gtest.h>

#include <QQuickItem>

#include "app/details/actor_profile_screen_model.h"
#include "app/qml_modules.h"
#include "base/async/clock.h"
#include "providers/actor_cells.h"
#include "providers/favorites_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/card_cell_overrides.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

const QUrl kActorScreen =
    moduleQmlUrl(QStringLiteral("Ombrix.Details"), QStringLiteral("ActorProfileScreen.qml"));

// Source and stream are left empty, so a title is told apart by its id and type alone; the type
// decides whether it belongs in the film grid, the series grid or neither.
Channel personTitle(const std::string& id, const std::string& type) {
  return Channel{.id = id,
                 .sourceId = "",
                 .name = "Title " + id,
                 .streamUrl = "",
                 .type = type,
                 .createdAt = DateTime::local(2025, 1, 1)};
}

// Ids count from zero by kind, f0, f1 and so on for films and s0, s1 for series. One live title is
// appended whatever the counts, so personWith(0, 0) still returns a filmography of one entry and
// personWith(16, 3) returns twenty.
ActorProfile personWith(int films, int series) {
  ActorProfile p;
  p.id = 12;
  p.name = "Ada Marlowe";
  p.profileUrl = "http://img.test/t/p/w185/ada.jpg";
  p.birthday = "1970-04-12";
  p.placeOfBirth = "Lyon";
  p.knownFor = "Acting";
  for (int i = 0; i < films; ++i)
    p.filmography.push_back(personTitle("f" + std::to_string(i), "movie"));
  for (int i = 0; i < series; ++i) {
    p.filmography.push_back(personTitle("s" + std::to_string(i), "series"));
  }
  p.filmography.push_back(personTitle("l0", "live"));
  return p;
}

class ActorProfileScreen : public ::testing::Test {
 protected:
  void SetUp() override { AppLocalizations::instance().setLocale({"en", ""}); }
  // The order matters: the scene draws from a raw pointer to the model, and the model holds a raw
  // pointer to the container, so each goes before what it points at. The container is null when a
  // test never got as far as open.
  void TearDown() override {
    scene.reset();
    model.reset();
    if (container) test::await(container->dispose());
  }
  // Builds the page over a container whose person comes from `answer`. The model is started before
  // the scene is made, so the scene binds to a model that is already loading; tests then wait for
  // the kind they expect.
  void open(const std::function<QCoro::Task<ActorProfile>(ActorProfileParams)>& answer,
            int width = 1280, int height = 800) {
    std::vector<state::ProviderOverride> overrides;
    test::appendQuietCardHistory(overrides);
    overrides.push_back(hasMultipleSourcesProvider.overrideWithValue(false));
    overrides.push_back(
        sourceNameMapProvider.overrideWithValue(std::map<std::string, std::string>{}));
    overrides.push_back(favoritesListOverride(FavoritesList{}));
    overrides.push_back(actorProfileProvider.overrideWith(
        state::FutureProvider<ActorProfile>::family<ActorProfileParams>(
            [this, answer](state::Ref&, ActorProfileParams params) -> QCoro::Task<ActorProfile> {
              // Recorded before the answer is awaited, so a load that throws is counted as well.
              asked.push_back(params);
              co_return co_await answer(params);
            })));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
    ActorProfileServices services;
    services.container = container.get();
    services.clock = &clock;
    // Navigation is only noted down: routes collect in `opened` and departures are counted in
    // `left`, so nothing really leaves the page.
    services.open = [this](const std::string& route) { opened.push_back(route); };
    services.leave = [this] { ++left; };
    model = std::make_unique<ActorProfileScreenModel>(services, 12);
    model->start();
    scene = std::make_unique<test::QuickScene>(
        qml, kActorScreen, width, height, QVariantMap{{"model", QVariant::fromValue(model.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
  }
  static std::function<QCoro::Task<ActorProfile>(ActorProfileParams)> answering(
      const ActorProfile& p) {
    return [p](ActorProfileParams) -> QCoro::Task<ActorProfile> { co_return p; };
  }
  // Runs the whole key walk from the first film to leaving the page. It needs at least three
  // columns, more than one row of films and two series, and it expects `opened` and `left` to be
  // untouched when it starts.
  void walkTheGrids() {
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return model->kind() == ActorProfileScreenModel::Kind::content; }));
    scene->settle();
    // The column count is read from the model, so the same walk serves both window sizes.
    const int columns = model->movies()->columns();
    ASSERT_GE(columns, 3);
    ASSERT_EQ(scene->focusedName(), "actorMovieCard-0");
    scene->tap(Qt::Key_Right);
    EXPECT_EQ(scene->focusedName(), "actorMovieCard-1");
    // Focus is already on card 1, so this presses two more times than the row needs. With 4
    // columns, two presses reach card 3 and the other two must leave focus there.
    for (int i = 0; i < columns; ++i) scene->tap(Qt::Key_Right);
    EXPECT_EQ(scene->focusedName(), "actorMovieCard-" + QString::number(columns - 1))
        << "the row end keeps the next arrow";
    const int films = model->movies()->count();
    // Goes down the last column while a film stands below. With 4 columns and 16 films the index
    // runs 3, 7, 11, 15 and stops, since 15 + 4 is not below 16.
    for (int index = columns - 1; index + columns < films;) {
      index += columns;
      scene->tap(Qt::Key_Down);
      EXPECT_EQ(scene->focusedName(), "actorMovieCard-" + QString::number(index));
    }
    scene->tap(Qt::Key_Down);
    EXPECT_EQ(scene->focusedName(), "actorSeriesCard-0") << "down from the last row";
    scene->tap(Qt::Key_Up);
    // Only the grid is checked here, not which film gets the focus back.
    EXPECT_TRUE(scene->focusedName().startsWith("actorMovieCard-")) << "back up to the films";
    scene->tap(Qt::Key_Down);
    scene->tap(Qt::Key_Right);
    EXPECT_EQ(scene->focusedName(), "actorSeriesCard-1");
    scene->tap(Qt::Key_Return);
    // Comparing the whole list also proves that the earlier arrow presses opened nothing.
    EXPECT_EQ(opened, std::vector<std::string>{personTitleRoute("s1", "series")});
    scene->tap(Qt::Key_Escape);
    EXPECT_EQ(left, 1);
  }
  static std::string personTitleRoute(const std::string& id, const std::string& type) {
    return personTitle(id, type).detailRoute();
  }

  // Declared ahead of the container and the model because both refer to it, and members are
  // destroyed in reverse order.
  FakeClock clock{DateTime::local(2026, 3, 2, 20, 30)};
  test::QmlEngine qml;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<ActorProfileScreenModel> model;
  std::unique_ptr<test::QuickScene> scene;
  std::vector<ActorProfileParams> asked;
  std::vector<std::string> opened;
  int left = 0;
};

TEST_F(ActorProfileScreen, ArrowsWalkTheFilmsThenTheSeriesEnterOpensEscapeLeaves) {
  open(answering(personWith(16, 3)));
  walkTheGrids();
  // One request in all: walking the grids must not load the person again. The "en" in the key is
  // the locale chosen in SetUp.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (ActorProfileParams{12, "en"}));
  // The person was given a w185 address; the page asks for the same picture at w780.
  EXPECT_EQ(model->pictureUrl(), "http://img.test/t/p/w780/ada.jpg");
  EXPECT_EQ(model->facts(), (QStringList{"Known for Acting", "Born 1970-04-12", "in Lyon"}));
  EXPECT_EQ(model->movies()->count(), 16) << "the live item shows nowhere";
  EXPECT_EQ(model->series()->count(), 3);
}

TEST_F(ActorProfileScreen, TheRemoteWalksTheSameGrids) {
  test::TvModeOverride tv;
  open(answering(personWith(16, 3)), 1920, 1080);
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return model->kind() == ActorProfileScreenModel::Kind::content; }));
  // Checked before the walk, which would otherwise pass just as well as a second desktop run.
  ASSERT_TRUE(model->movies()->tv());
  walkTheGrids();
}

TEST_F(ActorProfileScreen, AFailureOffersARetryAndAnEmptyFilmographySaysSo) {
  int calls = 0;
  // The first call throws and later ones answer, so the same page goes through failure and then
  // content.
  open([&calls](ActorProfileParams) -> QCoro::Task<ActorProfile> {
    if (++calls == 1) throw std::runtime_error("offline");
    ActorProfile p = personWith(0, 0);
    p.profileUrl.reset();
    co_return p;
  });
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return model->kind() == ActorProfileScreenModel::Kind::failed; }));
  scene->settle();
  QQuickItem* error = scene->find("actorProfileError");
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isVisible());
  model->retry();
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return model->kind() == ActorProfileScreenModel::Kind::content; }));
  scene->settle();
  // The live title is still in the list, so this holds only if the check counts films and series,
  // not raw entries.
  EXPECT_TRUE(model->noFilmography());
  EXPECT_TRUE(model->pictureUrl().isEmpty());
  QQuickItem* none = scene->find("actorNoFilmography");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->isVisible());
  EXPECT_EQ(none->property("text").toString(),
            "No content available from this actor in your source");
}

}  // namespace
}  // namespace ombrix
