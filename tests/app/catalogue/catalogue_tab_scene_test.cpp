// A Movies tab in a real scene: from the genre chips down into a category
// row, Enter on a card pushes its detail route; a click on a genre chip
// shows the grid, "All Categories" returns to the rows with focus on the
// genre row. Under the TV flag the same road runs with arrows and Select.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSignalSpy>

#include "app/catalogue/catalogue_tab_model.h"
#include "app/catalogue/category_list_world.h"
#include "app/kit/kit_style.h"
#include "app/kit/responsive.h"
#include "providers/browse_cells.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix::test {
namespace {

class CatalogueTabScene : public CategoryListWorld {
 protected:
  std::vector<state::ProviderOverride> extraOverrides() override {
    std::vector<state::ProviderOverride> o;
    o.push_back(genresProvider.overrideWith(
        state::FutureProvider<std::vector<std::string>>::family<GenreListKey>(
            [](state::Ref&, GenreListKey) -> QCoro::Task<std::vector<std::string>> {
              co_return std::vector<std::string>{"Action", "Comedy", "Drama"};
            })));
    return o;
  }
  void closing() override {
    scene.reset();
    tab.reset();
  }
  void show(bool tv) {
    KitStyle::instance().setReducedMotion(true);
    CategoryListInputs in;
    in.recent = {listTitle("r1"), listTitle("r2")};
    open(in);
    CatalogueServices s = services();
    s.tv = tv;
    tab = std::make_unique<CatalogueTabModel>(s, "movie");
    ASSERT_TRUE(processEventsUntil([&] {
      return tab->categories()->kind() == CategoryListModel::Kind::content &&
             tab->chips()->labels().size() > 1;
    }));
    QmlWarnings warnings(qml);
    scene = std::make_unique<QuickScene>(
        qml,
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/catalogue/CatalogueTabScene.qml")),
        1280, 800, QVariantMap{{"model", QVariant::fromValue(tab.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.text();
  }
  bool focusedUnder(const QString& name) {
    QQuickItem* under = scene->find(name);
    QQuickItem* f = scene->focused();
    return under && f && (f == under || under->isAncestorOf(f));
  }
  // From the chips down to the first card of the first row, then Enter.
  void downIntoARowAndOpen(int select) {
    ASSERT_TRUE(processEventsUntil([&] { return scene->find("genreChip-1") != nullptr; }));
    scene->find("genreChip-0")->forceActiveFocus(Qt::TabFocusReason);
    scene->frame();
    ASSERT_TRUE(focusedUnder("genreChips")) << scene->focusedName().toStdString();
    scene->tap(Qt::Key_Down);
    scene->settle();
    ASSERT_TRUE(processEventsUntil([&] { return focusedUnder("catalogueRows"); }))
        << scene->focusedName().toStdString();
    ASSERT_TRUE(processEventsUntil([&] {
      const QString name = scene->focusedName();
      return name.startsWith("rowCard-") || name.startsWith("contentCard-");
    })) << scene->focusedName().toStdString();
    pushed.clear();
    scene->tap(select);
    ASSERT_TRUE(processEventsUntil([&] { return !pushed.empty(); }));
    EXPECT_TRUE(pushed.front().rfind("/detail/", 0) == 0 ||
                pushed.front().rfind("/channel/", 0) == 0)
        << pushed.front();
  }

  QmlEngine qml;
  std::unique_ptr<CatalogueTabModel> tab;
  std::unique_ptr<QuickScene> scene;
};

TEST_F(CatalogueTabScene, KeysIntoARowAGenreClickAndBackToTheRows) {
  show(false);
  downIntoARowAndOpen(Qt::Key_Return);

  // A click on a genre chip: the grid of that genre.
  scene->click(scene->find("genreChip-2"));
  ASSERT_TRUE(processEventsUntil([&] { return scene->find("catalogueBrowse") != nullptr; }));
  EXPECT_TRUE(tab->browseMode());
  EXPECT_EQ(container->read(browseFilterCacheProvider("movie"))->genre, "Comedy");
  ASSERT_TRUE(processEventsUntil(
      [&] { return tab->browse() && tab->browse()->kind() != BrowseViewModel::Kind::loading; }));

  // "All Categories": the rows again, focus on the genre row.
  ASSERT_TRUE(processEventsUntil([&] { return scene->find("browseBack") != nullptr; }));
  scene->click(scene->find("browseBack"));
  ASSERT_TRUE(processEventsUntil([&] { return scene->find("catalogueRows") != nullptr; }));
  EXPECT_FALSE(tab->browseMode());
  ASSERT_TRUE(processEventsUntil([&] { return focusedUnder("genreChips"); }))
      << scene->focusedName().toStdString();
}

// A pull past the body's top refreshes once it goes far enough, in the rows
// and in the grid; a short pull springs back and does nothing.
TEST_F(CatalogueTabScene, PullingEitherBodyPastItsTopRefreshes) {
  show(false);
  QSignalSpy refreshed(tab.get(), &CatalogueTabModel::refreshed);
  const auto pull = [&](double by) {
    // Each pull starts from a body at rest: the spring back of the short
    // pull before it takes its time, and a press during it starts from
    // wherever the spring has got to.
    QQuickItem* pulled =
        scene->find(tab->browseMode() ? "catalogueBrowsePull" : "catalogueRowsPull");
    ASSERT_TRUE(pulled);
    auto* body = pulled->property("view").value<QQuickItem*>();
    ASSERT_TRUE(body);
    ASSERT_TRUE(processEventsUntil([&] { return !body->property("moving").toBool(); }));
    const QPointF from(640, 420);
    scene->drag(from, from + QPointF(0, by), 24);
    scene->settle();
  };
  ASSERT_TRUE(processEventsUntil([&] { return scene->find("catalogueRows") != nullptr; }));
  pull(60);
  EXPECT_EQ(refreshed.count(), 0);
  pull(300);
  ASSERT_TRUE(processEventsUntil([&] { return refreshed.count() == 1; }));

  scene->click(scene->find("genreChip-2"));
  ASSERT_TRUE(processEventsUntil(
      [&] { return tab->browse() && tab->browse()->kind() != BrowseViewModel::Kind::loading; }));
  scene->settle();
  pull(300);
  ASSERT_TRUE(processEventsUntil([&] { return refreshed.count() == 2; }));
  EXPECT_FALSE(tab->refreshing());
}

// The page's cards shrink until one row fits the tab's height, and grow
// back to the scale around the tab when there is room; the browse grid
// takes the same scale.
TEST_F(CatalogueTabScene, AShortWindowShrinksTheCardsUntilARowFits) {
  show(false);
  const auto cardWidth = [&] {
    QQuickItem* card = scene->find("contentCard-0");
    return card ? card->width() : 0.0;
  };
  const auto fitted = [&] {
    ResponsiveContext c;
    c.width = 1280;
    return responsive::cardScaleForViewport(c, scene->find("moviesTab")->height());
  };
  // The window's new size reaches the rows before the tab's new height.
  const auto resize = [&](int height) {
    scene->window().resize(1280, height);
    QCoreApplication::processEvents();
    scene->root()->setHeight(height);
  };
  ASSERT_TRUE(processEventsUntil([&] { return cardWidth() > 0; }));
  EXPECT_DOUBLE_EQ(cardWidth(), 180);
  EXPECT_DOUBLE_EQ(fitted(), 1);

  resize(360);
  ASSERT_LT(fitted(), 0.9);
  ASSERT_TRUE(processEventsUntil([&] { return qAbs(cardWidth() - 180 * fitted()) < 0.5; }))
      << cardWidth();
  resize(800);
  ASSERT_TRUE(processEventsUntil([&] { return qAbs(cardWidth() - 180) < 0.5; })) << cardWidth();

  resize(360);
  scene->click(scene->find("genreChip-2"));
  ASSERT_TRUE(processEventsUntil([&] { return scene->find("catalogueBrowse") != nullptr; }));
  EXPECT_DOUBLE_EQ(scene->find("catalogueBrowse")->property("cardScale").toReal(), fitted());
}

TEST_F(CatalogueTabScene, UnderTvArrowsSelectAndBackWalkTheSameRoad) {
  TvModeOverride tvMode(true);
  show(true);
  downIntoARowAndOpen(Qt::Key_Select);

  // Up from the row to the header, Select on a genre, then back to the rows.
  scene->find("genreChip-1")->forceActiveFocus(Qt::TabFocusReason);
  scene->tap(Qt::Key_Select);
  ASSERT_TRUE(processEventsUntil([&] { return tab->browseMode(); }));
  ASSERT_TRUE(processEventsUntil(
      [&] { return tab->browse() && tab->browse()->kind() != BrowseViewModel::Kind::loading; }));
  ASSERT_TRUE(processEventsUntil([&] { return focusedUnder("genreChips"); }))
      << scene->focusedName().toStdString();
  ASSERT_TRUE(processEventsUntil([&] { return scene->find("browseBack") != nullptr; }));
  scene->find("browseBack")->forceActiveFocus(Qt::TabFocusReason);
  scene->tap(Qt::Key_Select);
  ASSERT_TRUE(processEventsUntil([&] { return !tab->browseMode(); }));
  ASSERT_TRUE(processEventsUntil([&] { return focusedUnder("genreChips"); }))
      << scene->focusedName().toStdString();
}

}  // namespace
}  // namespace ombrix::test
