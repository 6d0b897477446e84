// The poster card in a grid: arrows, activation and the quick actions on the
// desktop and with the remote's keys under the TV flag.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QPointer>
#include <QQmlContext>
#include <QQmlIncubationController>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/kit/channel_card_accessibility.h"
#include "app/kit/channel_cards_model.h"
#include "app/kit/kit_glyphs.h"
#include "app/kit/responsive.h"
#include "base/async/clock.h"
#include "providers/favorites_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/focus/tv_home_focus_tracker.h"
#include "runtime/theme/bundled_fonts.h"
#include "runtime/theme/theme.h"
#include "support/card_cell_overrides.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

Channel gridItem(int i) {
  Channel c{.id = i == 5 ? "coming_soon_77" : "film-" + std::to_string(i),
            .sourceId = "src-a",
            .name = "Film " + std::to_string(i),
            .streamUrl = "",
            .type = "movie",
            .createdAt = DateTime::local(2025, 1, 1)};
  if (i == 5) c.tmdbId = 77;
  return c;
}

// A scene of `qml` as a file of this folder would load it (its imports
// resolve as the kit's own do).
std::unique_ptr<test::QuickScene> kitScene(test::QmlEngine& engine, const QByteArray& qml,
                                           int width, int height) {
  return std::make_unique<test::QuickScene>(
      engine, qml, QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/kit/x.qml")),
      width, height);
}

class PosterCardGrid : public ::testing::Test {
 protected:
  void open(int count = 6, const QByteArray& qml = {}, std::string focusRowId = {}) {
    std::vector<state::ProviderOverride> overrides;
    test::appendQuietCardHistory(overrides);
    overrides.push_back(hasMultipleSourcesProvider.overrideWithValue(false));
    overrides.push_back(
        sourceNameMapProvider.overrideWithValue(std::map<std::string, std::string>{}));
    overrides.push_back(favoritesListOverride(FavoritesList{}));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    ChannelCardsModel::Services s;
    s.container = container.get();
    s.clock = &clock;
    s.activate = [this](int row, const Channel&) { activated.push_back(row); };
    s.quickActions = [this](const Channel& c) { menus.push_back(c.id); };
    s.focusRowId = std::move(focusRowId);
    cards = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, s);
    std::vector<Channel> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) items.push_back(gridItem(i));
    cards->setChannels(std::move(items));
    const QVariantMap given{{"cards", QVariant::fromValue(cards.get())}};
    const QUrl grid =
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/kit/PosterCardGrid.qml"));
    scene = qml.isEmpty() ? std::make_unique<test::QuickScene>(engine, grid, 1280, 800, given)
                          : std::make_unique<test::QuickScene>(engine, qml, grid, 1280, 800, given);
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
  }
  void TearDown() override {
    scene.reset();
    cards.reset();
  }

  FakeClock clock{DateTime::local(2026, 3, 2, 20, 30)};
  test::QmlEngine engine;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<ChannelCardsModel> cards;
  std::unique_ptr<test::QuickScene> scene;
  std::vector<int> activated;
  std::vector<std::string> menus;
};

TEST_F(PosterCardGrid, ArrowsEnterClicksAndTheQuickActions) {
  open();
  ASSERT_EQ(scene->focusedName(), "posterCard-0");
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "posterCard-1");
  scene->tap(Qt::Key_Right);
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "posterCard-2") << "the row end keeps focus in its row";
  scene->tap(Qt::Key_Down);
  EXPECT_EQ(scene->focusedName(), "posterCard-5");
  scene->tap(Qt::Key_Left);
  EXPECT_EQ(scene->focusedName(), "posterCard-4");
  QQuickItem* focused = scene->focused();
  EXPECT_TRUE(test::processEventsUntil([&] { return std::abs(focused->scale() - 1.05) < 1e-3; }))
      << "a focused card grows to 1.05, now " << focused->scale();
  EXPECT_DOUBLE_EQ(scene->find("posterCard-0")->scale(), 1.0);

  scene->tap(Qt::Key_Return);
  scene->click(scene->find("posterCard-1"));
  EXPECT_EQ(activated, (std::vector<int>{4, 1}));
  scene->click(scene->find("posterCard-3"), Qt::RightButton);
  scene->tap(Qt::Key_Menu);
  EXPECT_EQ(menus, (std::vector<std::string>{"film-3", "film-4"}));

  // The coming-soon title: "Not Available", no menu, still activates.
  QQuickItem* soon = scene->find("posterCard-5");
  QQuickItem* band = test::QuickScene::findUnder(soon, "channelCardUnavailableText");
  ASSERT_TRUE(band);
  EXPECT_TRUE(band->isVisible());
  EXPECT_EQ(band->property("text").toString(), "Not Available");
  scene->click(soon, Qt::RightButton);
  scene->tap(Qt::Key_Right);
  ASSERT_EQ(scene->focusedName(), "posterCard-5");
  scene->tap(Qt::Key_Menu);
  EXPECT_EQ(menus.size(), 2u);
  scene->tap(Qt::Key_Return);
  scene->click(soon);
  EXPECT_EQ(activated, (std::vector<int>{4, 1, 5, 5}));
}

TEST_F(PosterCardGrid, TheRemoteWalksTheGridAndHoldsSelectForTheMenu) {
  test::TvModeOverride tv;
  open();
  ASSERT_TRUE(cards->tv());
  ASSERT_EQ(scene->focusedName(), "posterCard-0");
  scene->tap(Qt::Key_Down);
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "posterCard-4");
  EXPECT_DOUBLE_EQ(scene->focused()->scale(), 1.0) << "TV cards keep their size";
  scene->tap(Qt::Key_Select);
  EXPECT_EQ(activated, (std::vector<int>{4}));
  scene->press(Qt::Key_Select);
  clock.advance(300ms);
  scene->press(Qt::Key_Select, Qt::NoModifier, true);
  clock.advance(250ms);
  scene->release(Qt::Key_Select);
  scene->settle();
  EXPECT_EQ(menus, (std::vector<std::string>{"film-4"}));
  EXPECT_EQ(activated.size(), 1u) << "the held select does not activate";
  scene->click(scene->find("posterCard-2"), Qt::RightButton);
  EXPECT_EQ(menus.size(), 1u) << "no secondary click on TV";
  scene->tap(Qt::Key_Back);
  EXPECT_EQ(scene->focusedName(), "posterCard-4");
  EXPECT_EQ(activated.size(), 1u);
}

// A later list that puts new items ahead of the focused card and drops
// others keeps that card's view and its focus.
TEST_F(PosterCardGrid, TheFocusedCardKeepsItsViewAcrossAKeyedList) {
  open();
  scene->tap(Qt::Key_Right);
  QQuickItem* focused = scene->focused();
  ASSERT_EQ(scene->focusedName(), "posterCard-1");
  std::vector<Channel> next{gridItem(10), gridItem(11), gridItem(2),
                            gridItem(0),  gridItem(1),  gridItem(4)};
  ASSERT_TRUE(cards->applyChannels(next));
  scene->frame();
  scene->settle();
  EXPECT_EQ(scene->focused(), focused);
  EXPECT_EQ(scene->focusedName(), "posterCard-4");
  for (int row = 0; row < 6; ++row) {
    QQuickItem* card = scene->find(QStringLiteral("posterCard-%1").arg(row));
    ASSERT_TRUE(card) << row;
    EXPECT_EQ(card->property("title").toString().toStdString(), next[row].name);
  }
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(activated, (std::vector<int>{4}));
  EXPECT_EQ(cards->channels()[4].id, "film-1");
}

// A live card's programme on air from 20:00 to 21:00.
Channel onAirNow(const std::string& id) {
  EpgProgram p;
  p.id = id + "-now";
  p.title = "Evening news";
  p.startTime = DateTime::local(2026, 3, 2, 20, 0);
  p.endTime = DateTime::local(2026, 3, 2, 21, 0);
  ChannelEpg epg;
  epg.currentProgram = p;
  Channel c = gridItem(20);
  c.id = id;
  c.type = "live";
  return c.copyWith({.epg = epg});
}

// A live card's clock runs only while its page shows: a page the stack
// covers and a paused tab stop it; back in sight it catches up at once.
TEST_F(PosterCardGrid, ALiveCardsClockStopsWithItsPageAndCatchesUpWhenBack) {
  open(0, QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
Item {
    id: root
    property ChannelCardsModel cards
    property alias ticker: ticker
    StackView {
        id: stack
        anchors.fill: parent
        initialItem: TickerMode {
            id: ticker
            ListView {
                anchors.fill: parent
                orientation: ListView.Horizontal
                model: root.cards
                delegate: ChannelCard {
                    objectName: "posterCard-" + index
                    cards: root.cards
                    width: 170
                }
            }
        }
    }
    Component { id: cover; Rectangle { color: "black" } }
    function coverPage() { stack.push(cover, {}, StackView.Immediate) }
    function uncoverPage() { stack.pop(StackView.Immediate) }
}
)"));
  cards->setChannels({onAirNow("tv1")});
  scene->settle();
  auto progress = [&] { return cards->data(cards->index(0), ChannelCardProgressRole).toDouble(); };
  ASSERT_TRUE(test::processEventsUntil([&] { return cards->clockRunning(); }));
  EXPECT_NEAR(progress(), 0.5, 1e-9);

  QMetaObject::invokeMethod(scene->root(), "coverPage");
  ASSERT_TRUE(test::processEventsUntil([&] { return !cards->clockRunning(); }));
  clock.advance(10min);
  EXPECT_NEAR(progress(), 0.5, 1e-9);
  QMetaObject::invokeMethod(scene->root(), "uncoverPage");
  ASSERT_TRUE(test::processEventsUntil([&] { return cards->clockRunning(); }));
  EXPECT_NEAR(progress(), 0.5 + 600.0 / 3600, 1e-9) << "catches up at once";

  QObject* ticker = scene->root()->property("ticker").value<QObject*>();
  ASSERT_TRUE(ticker);
  ticker->setProperty("active", false);
  EXPECT_FALSE(cards->clockRunning());
  ticker->setProperty("active", true);
  EXPECT_TRUE(cards->clockRunning());
}

// A card whose row changes no longer stands for its old row in the TV
// home focus tracker.
TEST_F(PosterCardGrid, ACardMovedToAnotherRowLeavesTheFocusTracker) {
  TvHomeFocusTracker::reset();
  open(6, {}, "row-a");
  QQuickItem* first = scene->find(QStringLiteral("posterCard-0"));
  ASSERT_TRUE(first);
  first->forceActiveFocus();
  ASSERT_EQ(TvHomeFocusTracker::firstCard("row-a"), first);
  ASSERT_EQ(TvHomeFocusTracker::focusedNode(), first);
  std::vector<Channel> next{gridItem(10), gridItem(0), gridItem(1),
                            gridItem(2),  gridItem(3), gridItem(4)};
  ASSERT_TRUE(cards->applyChannels(next));
  scene->frame();
  scene->settle();
  ASSERT_EQ(first->property("index").toInt(), 1);
  EXPECT_NE(TvHomeFocusTracker::firstCard("row-a"), first);
  EXPECT_NE(TvHomeFocusTracker::focusedNode(), first);
  TvHomeFocusTracker::reset();
}

// A card makes its focus ring over its artwork on its first focus, and the
// ring follows the focus; a drag that scrolls the grid over a card taps
// nothing and leaves the card unpressed; the cards the grid lets go of are
// no longer shown.
TEST_F(PosterCardGrid, TheRingADragThatScrollsAndTheCardsTheGridLetsGo) {
  open(90, QByteArrayLiteral("import QtQuick\nimport Ombrix.Kit\n"
                             "Item {\n"
                             "  id: root\n"
                             "  property ChannelCardsModel cards\n"
                             "  GridView {\n"
                             "    objectName: \"posterGrid\"; anchors.fill: parent\n"
                             "    cellWidth: 200; cellHeight: 380; focus: true\n"
                             "    keyNavigationEnabled: true; model: root.cards\n"
                             "    delegate: ChannelCard {\n"
                             "      objectName: \"posterCard-\" + index; width: 170\n"
                             "      cards: root.cards\n"
                             "      focus: GridView.isCurrentItem\n"
                             "    }\n"
                             "  }\n"
                             "}\n"));
  const auto ringOf = [](QQuickItem* card) {
    return test::QuickScene::findUnder(card, "channelCardFocusRing");
  };
  QQuickItem* first = scene->find("posterCard-0");
  ASSERT_EQ(scene->focused(), first);
  const QPointer<QQuickItem> top = first;
  QQuickItem* ring = ringOf(first);
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->parentItem(), test::QuickScene::findUnder(first, "channelCardArtwork"));
  EXPECT_TRUE(test::processEventsUntil([&] { return ring->opacity() == 1.0; }));
  EXPECT_EQ(ringOf(scene->find("posterCard-1")), nullptr) << "a card never focused has none";
  scene->tap(Qt::Key_Right);
  EXPECT_TRUE(test::processEventsUntil([&] { return !ring->isVisible(); }));
  EXPECT_EQ(first->z(), 0);
  EXPECT_EQ(scene->focused()->z(), 1) << "the focused card draws above its neighbours";
  ASSERT_TRUE(ringOf(scene->focused()));

  auto* grid = qobject_cast<QQuickItem*>(scene->find("posterGrid"));
  const QPointer<QQuickItem> under = scene->find("posterCard-10");
  const QPointF from = under->mapToScene(QPointF(under->width() / 2, under->height() / 2));
  scene->drag(from, from - QPointF(0, 300), 20);
  EXPECT_TRUE(test::processEventsUntil([&] { return !grid->property("moving").toBool(); }));
  EXPECT_GT(grid->property("contentY").toReal(), 200);
  EXPECT_TRUE(activated.empty()) << "the drag taps nothing";
  ASSERT_TRUE(under);
  EXPECT_TRUE(test::processEventsUntil([&] { return under->property("pressValue") == 0.0; }));

  grid->setProperty("contentY", 3000);
  scene->frame();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(top.isNull()) << "the grid let go of the first card";
  int made = 0;
  for (QQuickItem* item : grid->property("contentItem").value<QQuickItem*>()->childItems()) {
    if (item->objectName().startsWith(QStringLiteral("posterCard-"))) ++made;
  }
  EXPECT_EQ(cards->shownCards(), made);
}

// A live channel with a programme shows it under its title and its card
// grows by the line; a channel without one, or a film, makes no line. A
// coming-soon title makes its marks layer over the artwork, a plain film
// none.
TEST_F(PosterCardGrid, OnlyTheCardsThatHaveThemMakeAProgrammeLineOrMarks) {
  open(1);
  const auto live = [](const char* id, const char* programme) {
    Channel c{.id = id, .sourceId = "src-a", .name = id, .streamUrl = "", .type = "live"};
    if (*programme) {
      EpgProgram show;
      show.title = programme;
      show.startTime = DateTime::local(2026, 3, 2, 20, 0);
      show.endTime = DateTime::local(2026, 3, 2, 21, 0);
      c.epg = ChannelEpg{.currentProgram = show};
    }
    return c;
  };
  cards->setChannels({live("news", "Night News"), live("music", ""), gridItem(5), gridItem(4)});
  scene->frame();
  scene->settle();
  const auto card = [&](int row) { return scene->find(QStringLiteral("posterCard-%1").arg(row)); };
  const auto under = [&](int row, const char* name) {
    return test::QuickScene::findUnder(card(row), QString::fromLatin1(name));
  };
  ASSERT_TRUE(card(0) && card(1) && card(2) && card(3));
  QQuickItem* line = under(0, "channelCardProgramme");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->property("text").toString(), "Night News");
  QQuickItem* title = under(0, "channelCardTitle");
  EXPECT_DOUBLE_EQ(line->y(), title->y() + title->height() + 2);
  EXPECT_GT(line->height(), 0);
  EXPECT_DOUBLE_EQ(card(0)->implicitHeight(), line->y() + line->height());
  EXPECT_DOUBLE_EQ(card(0)->implicitHeight(), card(1)->implicitHeight() + line->height() + 2);
  EXPECT_EQ(under(1, "channelCardProgramme"), nullptr);
  EXPECT_EQ(under(3, "channelCardProgramme"), nullptr);
  EXPECT_TRUE(under(2, "channelCardUnavailable"));
  EXPECT_EQ(under(2, "channelCardUnavailable")->parentItem()->parentItem()->parentItem(),
            under(2, "channelCardArtwork"));
  EXPECT_EQ(under(3, "channelCardUnavailable"), nullptr);
}

// The accessibility state an assistive technology announces, for one test;
// the state before it is announced again at its end.
class AnnouncedAccessibility {
 public:
  explicit AnnouncedAccessibility(bool active) : before_(ChannelCardAccessibility::active()) {
    QAccessible::setActive(active);
  }
  ~AnnouncedAccessibility() { QAccessible::setActive(before_); }
  AnnouncedAccessibility(const AnnouncedAccessibility&) = delete;
  AnnouncedAccessibility& operator=(const AnnouncedAccessibility&) = delete;

 private:
  bool before_;
};

// A property of the item's attached Accessible object (made if missing).
QVariant accessibleOf(QQuickItem* item, const char* name) {
  return QQmlProperty(item, QStringLiteral("Accessible.") + QLatin1String(name), qmlContext(item))
      .read();
}

// A card's role and name as an assistive technology reads them, and its
// press action.
void expectAnnounced(QQuickItem* card, const QString& label) {
  EXPECT_EQ(accessibleOf(card, "role").toInt(), QAccessible::Button);
  EXPECT_EQ(accessibleOf(card, "name").toString(), label);
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(card);
  ASSERT_TRUE(reader && reader->actionInterface());
  EXPECT_EQ(reader->role(), QAccessible::Button);
  EXPECT_EQ(reader->text(QAccessible::Name), label);
}

void pressAction(QQuickItem* card) {
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(card);
  ASSERT_TRUE(reader && reader->actionInterface());
  reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

QString labelOf(const ChannelCardsModel& cards, int row) {
  return cards.data(cards.index(row), ChannelCardAccessibleLabelRole).toString();
}

// While an assistive technology is active every shown card is a button
// named by its label whose press action taps the card's row of the moment
// (after the rows moved too); the cards made since are buttons as well, and
// the name follows a changed label.
TEST_F(PosterCardGrid, WhileAccessibilityIsActiveEachCardIsAButtonNamedByItsLabel) {
  AnnouncedAccessibility accessibility(true);
  open();
  for (int row = 0; row < 6; ++row) {
    SCOPED_TRACE(row);
    QQuickItem* card = scene->find(QStringLiteral("posterCard-%1").arg(row));
    ASSERT_TRUE(card);
    ASSERT_FALSE(labelOf(*cards, row).isEmpty());
    expectAnnounced(card, labelOf(*cards, row));
  }

  pressAction(scene->find("posterCard-3"));
  EXPECT_EQ(activated, (std::vector<int>{3}));

  QQuickItem* moved = scene->find("posterCard-1");
  ASSERT_TRUE(cards->applyChannels(std::vector<Channel>{gridItem(10), gridItem(11), gridItem(2),
                                                        gridItem(0), gridItem(1), gridItem(4)}));
  scene->frame();
  scene->settle();
  ASSERT_EQ(moved, scene->find("posterCard-4"));
  pressAction(moved);
  EXPECT_EQ(activated, (std::vector<int>{3, 4}));
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    QQuickItem* made = scene->find(QStringLiteral("posterCard-%1").arg(row));
    ASSERT_TRUE(made);
    expectAnnounced(made, labelOf(*cards, row));
  }

  QQuickItem* rated = scene->find("posterCard-3");
  const QString before = labelOf(*cards, 3);
  Channel richer = cards->channels()[3];
  richer.tmdbRating = 7.5;
  cards->updateChannel(3, richer);
  scene->settle();
  ASSERT_NE(labelOf(*cards, 3), before);
  EXPECT_EQ(accessibleOf(rated, "name").toString(), labelOf(*cards, 3));
}

// Without an assistive technology a card makes no attached Accessible
// object; one that becomes active later reaches every card already shown.
TEST_F(PosterCardGrid, AccessibilityTurnedOnLaterReachesTheShownCards) {
  AnnouncedAccessibility accessibility(false);
  open();
  // The attached type, from an object that is no card.
  const QObject* probe =
      QQmlProperty(scene->root(), QStringLiteral("Accessible.role"), qmlContext(scene->root()))
          .object();
  ASSERT_TRUE(probe);
  for (int row = 0; row < 6; ++row) {
    QQuickItem* card = scene->find(QStringLiteral("posterCard-%1").arg(row));
    ASSERT_TRUE(card);
    EXPECT_EQ(qmlAttachedPropertiesObject(
                  card, qmlAttachedPropertiesFunction(card, probe->metaObject()), false),
              nullptr)
        << "card " << row << " has an attached Accessible object";
  }

  QAccessible::setActive(true);
  for (int row = 0; row < 6; ++row) {
    SCOPED_TRACE(row);
    expectAnnounced(scene->find(QStringLiteral("posterCard-%1").arg(row)), labelOf(*cards, row));
  }
  pressAction(scene->find("posterCard-1"));
  EXPECT_EQ(activated, (std::vector<int>{1}));
}

// The page grid at every width: its rows hold exactly its column count of
// cards, the last card of a row ends inside the side padding, and cards and
// rows follow the shared content-grid tile.
TEST_F(PosterCardGrid, ThePageGridFillsEveryColumnWithTheContentTileAtEveryWidth) {
  open(40,
       "import QtQuick\nimport Ombrix.Runtime\nimport Ombrix.Kit\n"
       "Item {\n"
       "  property ChannelCardsModel cards\n"
       "  PosterGrid { objectName: \"pageGrid\"; anchors.fill: parent; cards: parent.cards }\n"
       "}\n");
  auto* grid = qobject_cast<QQuickItem*>(scene->find("pageGrid"));
  ASSERT_TRUE(grid);
  for (int width = 320; width <= 1920; width += 23) {
    SCOPED_TRACE(width);
    scene->root()->setWidth(width);
    scene->settle();
    QMetaObject::invokeMethod(grid, "forceLayout");
    scene->settle();
    const int columns = grid->property("columns").toInt();
    ASSERT_GE(columns, 1);
    QQuickItem* lastOfRow = scene->find(QStringLiteral("gridCard-%1").arg(columns - 1));
    QQuickItem* nextRow = scene->find(QStringLiteral("gridCard-%1").arg(columns));
    ASSERT_TRUE(lastOfRow && nextRow);
    const QPointF first = scene->find("gridCard-0")->mapToItem(grid, QPointF(0, 0));
    const QPointF last = lastOfRow->mapToItem(grid, QPointF(lastOfRow->width(), 0));
    const QPointF wrapped = nextRow->mapToItem(grid, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(last.y(), first.y()) << "the row holds " << columns << " cards";
    EXPECT_GT(wrapped.y(), first.y()) << "card " << columns << " starts the next row";
    const qreal side = grid->property("sidePadding").toReal();
    EXPECT_LE(last.x(), width - side + 0.5);
    const ContentGridTile tile = Responsive::contentGridTile(width - 2 * side, columns, 12, 12);
    EXPECT_NEAR(scene->find("gridCard-0")->width(), tile.width, 1e-6);
    EXPECT_NEAR(wrapped.y() - first.y(), tile.mainAxisStride, 0.01);
  }
}

// A page appended at the end of the page grid, the focus on its last row: the
// appended cards in sight are made and drawn in the append's frame (below the
// held cards, and above the footer where the view shows one); the first row
// wholly below the view is made over the following frames; the focus stays,
// and walks on into the page.
TEST_F(PosterCardGrid, AnAppendedPageShowsWhatIsInSightAndMakesTheRestAfter) {
  struct Case {
    int held;
    int footer;
  };
  for (const Case c : {Case{60, 0}, Case{58, 0}, Case{60, 72}, Case{58, 72}}) {
    SCOPED_TRACE(testing::Message() << c.held << " held, footer " << c.footer);
    TearDown();
    open(c.held, QByteArrayLiteral("import QtQuick\nimport Ombrix.Runtime\nimport Ombrix.Kit\n"
                                   "Rectangle {\n"
                                   "  property ChannelCardsModel cards\n"
                                   "  property int footerHeight\n"
                                   "  color: \"#ff00ff\"\n"
                                   "  PosterGrid {\n"
                                   "    objectName: \"pageGrid\"; anchors.fill: parent\n"
                                   "    cards: parent.cards; focus: true\n"
                                   "    header: Item { width: 100; height: 130 }\n"
                                   "    footer: Item { width: 100; height: footerHeight }\n"
                                   "  }\n"
                                   "}\n"));
    scene->root()->setProperty("footerHeight", c.footer);
    engine.setIncubationController(scene->window().incubationController());
    auto* grid = qobject_cast<QQuickItem*>(scene->find("pageGrid"));
    ASSERT_TRUE(grid);
    QQmlIncubationController* incubation = engine.incubationController();
    const auto madeAhead = [&] {
      return test::processEventsUntil([&] { return incubation->incubatingObjectCount() == 0; });
    };
    const auto cardAt = [grid](int index) {
      QQuickItem* item = nullptr;
      QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item),
                                Q_ARG(int, index));
      return item;
    };
    QMetaObject::invokeMethod(grid, "focusCard", Q_ARG(int, c.held - 1));
    ASSERT_TRUE(madeAhead());
    scene->frame();
    const QString focused = scene->focusedName();
    ASSERT_EQ(focused, QStringLiteral("gridCard-%1").arg(c.held - 1));
    EXPECT_GT(cards->shownCards(), 0) << "the grid's cards report themselves";

    std::vector<Channel> next = cards->channels();
    for (int i = c.held; i < c.held + 30; ++i) next.push_back(gridItem(100 + i));
    ASSERT_TRUE(cards->updateChannels(std::move(next)));
    grid->ensurePolished();

    const int columns = grid->property("columns").toInt();
    const qreal rowSize = grid->property("cellHeight").toReal();
    const qreal viewBottom = grid->property("contentY").toReal() + grid->height();
    // The first row whose top is at or past the view's bottom edge, from
    // where the last held card lies.
    const int lastHeldRow = (c.held - 1) / columns;
    const qreal lastHeldTop = cardAt(c.held - 1)->y();
    int rowBelow = lastHeldRow + 1;
    while (lastHeldTop + (rowBelow - lastHeldRow) * rowSize < viewBottom - 0.5) ++rowBelow;
    const int firstBelow = rowBelow * columns;
    EXPECT_EQ(cardAt(firstBelow), nullptr) << "card " << firstBelow << " is out of sight";
    // The append's own frame, before any later event.
    const QImage shown = scene->window().grabWindow();
    // A card in sight draws its artwork as the held card above it does.
    const auto drawnAt = [&](QQuickItem* card) {
      return shown.pixelColor(card->mapToScene(QPointF(card->width() / 2, 10)).toPoint());
    };
    for (int i = c.held; i < firstBelow; ++i) {
      QQuickItem* card = cardAt(i);
      ASSERT_TRUE(card) << "card " << i << " is in sight";
      const QColor held = drawnAt(cardAt(i - columns));
      EXPECT_NE(held, QColor(0xff, 0x00, 0xff));
      EXPECT_EQ(drawnAt(card), held) << "card " << i << " is drawn";
    }

    EXPECT_TRUE(test::processEventsUntil([&] { return cardAt(firstBelow) != nullptr; }))
        << "card " << firstBelow << " is made after the frame";
    EXPECT_EQ(scene->focusedName(), focused);
    // Walking on moves the view, which then fills as before.
    scene->tap(Qt::Key_Down);
    EXPECT_EQ(scene->focusedName(), QStringLiteral("gridCard-%1").arg(c.held - 1 + columns));
    EXPECT_TRUE(
        test::processEventsUntil([&] { return grid->property("displayMarginEnd").toInt() == 0; }));
  }
}

// The chrome draws a card's fixed parts where the card's QML pieces lay:
// the rating pill as wide and high as the star and the rating's texts with
// their padding, the placeholder glyph the picture's state asks for, the
// background in the theme's card colour with the scrim darkening its foot,
// the pill over it, and the shadow below the card outside TV mode only.
TEST(ChannelCardChrome, DrawsTheCardsFixedPartsWhereItsPiecesLay) {
  // As the application does before its first view: texts take the bundled face.
  loadBundledFonts();
  test::QmlEngine engine;
  const QByteArray qml = QByteArrayLiteral(R"(
      import QtQuick
      import Ombrix.Runtime
      import Ombrix.Kit
      Rectangle {
          property alias rating: value.text
          property alias chrome: chrome
          readonly property size pill: Qt.size(star.implicitWidth + 3 + value.implicitWidth + 10,
              Math.max(star.implicitHeight, value.implicitHeight) + 4)
          color: "#ff00ff"
          Text {
              id: star
              visible: false
              text: Glyphs.star
              font.pixelSize: 14
              font.family: Theme.iconFamily
          }
          Text {
              id: value
              visible: false
              font.pixelSize: 11
              font.weight: Font.Bold
          }
          ChannelCardChrome {
              id: chrome
              objectName: "chrome"
              x: 40; y: 30; width: 170; height: 255
              showRating: true
              ratingText: value.text
              ratingBottom: 6
          }
      })");
  const std::unique_ptr<test::QuickScene> made = kitScene(engine, qml, 300, 340);
  test::QuickScene& scene = *made;
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  QObject* chrome = scene.find("chrome");
  ASSERT_TRUE(chrome);

  for (const char* rating : {"7.5", "7,5", "10.0", "0.1"}) {
    SCOPED_TRACE(rating);
    scene.root()->setProperty("rating", QString::fromLatin1(rating));
    const QSizeF pill = scene.root()->property("pill").toSizeF();
    const QRectF at = chrome->property("ratingRect").toRectF();
    EXPECT_DOUBLE_EQ(at.width(), pill.width());
    EXPECT_DOUBLE_EQ(at.height(), pill.height());
    EXPECT_DOUBLE_EQ(at.x(), 6);
    EXPECT_DOUBLE_EQ(at.bottom(), 255 - 6);
  }

  struct Glyph {
    bool hasArtwork;
    int status;  // Image.status: Null, Ready, Loading, Error
    QString glyph;
  };
  for (const Glyph& g :
       {Glyph{false, 0, Glyphs().tvMinimal()}, Glyph{true, 2, Glyphs().clapperboard()},
        Glyph{true, 3, Glyphs().imageOff()}, Glyph{true, 1, QString()}}) {
    SCOPED_TRACE(testing::Message() << g.hasArtwork << " " << g.status);
    chrome->setProperty("hasArtwork", g.hasArtwork);
    chrome->setProperty("artworkStatus", g.status);
    EXPECT_EQ(chrome->property("placeholderGlyph").toString(), g.glyph);
  }

  for (const bool tv : {false, true}) {
    SCOPED_TRACE(tv ? "TV" : "desktop");
    chrome->setProperty("shadow", !tv);
    scene.root()->setProperty("rating", QStringLiteral("7.5"));
    scene.frame();
    const QImage shown = scene.window().grabWindow();
    const QColor card = Theme::instance().card();
    const QColor middle = shown.pixelColor(40 + 85, 30 + 60);
    EXPECT_LE(std::abs(middle.red() - card.red()) + std::abs(middle.green() - card.green()) +
                  std::abs(middle.blue() - card.blue()),
              6)
        << middle.name().toStdString() << " against " << card.name().toStdString();
    const QColor foot = shown.pixelColor(40 + 150, 30 + 252);
    EXPECT_LT(foot.lightness(), middle.lightness()) << "the scrim darkens the foot";
    const QRectF pill = chrome->property("ratingRect").toRectF().translated(40, 30);
    const QColor inPill = shown.pixelColor(static_cast<int>(pill.right() - 2),
                                           static_cast<int>(pill.center().y() - 4));
    EXPECT_LT(inPill.lightness(), foot.lightness() + 1) << "the pill lies over the scrim";
    // Under the card's lower edge, inside the shadow's reach.
    const QColor under = shown.pixelColor(40 + 85, 30 + 255 + 4);
    if (tv) {
      EXPECT_EQ(under, QColor(0xff, 0x00, 0xff));
    } else {
      EXPECT_NE(under, QColor(0xff, 0x00, 0xff));
      EXPECT_LT(under.red(), 0xff);
    }
    // No corner pixel of the rounded box is filled.
    EXPECT_EQ(shown.pixelColor(40, 30), QColor(0xff, 0x00, 0xff));
  }
}

// A shown card whose rating comes later (a richer copy of its item) draws
// the pill in the next frame, where the card lies.
TEST(ChannelCardChrome, AShownCardDrawsARatingThatComesLater) {
  loadBundledFonts();
  test::QmlEngine engine;
  const QByteArray qml = QByteArrayLiteral(R"(
      import QtQuick
      import Ombrix.Kit
      Rectangle {
          color: "#ff00ff"
          ChannelCardChrome {
              objectName: "chrome"
              x: 40; y: 30; width: 170; height: 255
              ratingBottom: 6
          }
      })");
  const std::unique_ptr<test::QuickScene> made = kitScene(engine, qml, 300, 340);
  test::QuickScene& scene = *made;
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  QObject* chrome = scene.find("chrome");
  ASSERT_TRUE(chrome);
  scene.frame();
  const QImage before = scene.window().grabWindow();
  chrome->setProperty("ratingText", QStringLiteral("7.5"));
  chrome->setProperty("showRating", true);
  scene.frame();
  const QImage after = scene.window().grabWindow();
  const QRect pill = chrome->property("ratingRect").toRectF().translated(40, 30).toRect();
  ASSERT_FALSE(pill.isEmpty());
  int changed = 0;
  for (int y = pill.top(); y <= pill.bottom(); ++y) {
    for (int x = pill.left(); x <= pill.right(); ++x) {
      if (after.pixelColor(x, y) != before.pixelColor(x, y)) ++changed;
    }
  }
  EXPECT_GT(changed, pill.width() * pill.height() / 2) << "the pill is drawn";
}

// The card's title lays out and draws as the Text item it stands for:
// wrapped at word boundaries over at most its lines, the last shortened with
// an ellipsis when the text goes on, at the line height asked, right aligned
// for right-to-left text; the same height, lines and pixels in every case.
TEST(ChannelCardTitle, LaysOutAndDrawsAsTheTextItItStandsFor) {
  loadBundledFonts();
  test::QmlEngine engine;
  const QByteArray qml = QByteArrayLiteral(R"(
      import QtQuick
      import Ombrix.Runtime
      import Ombrix.Kit
      Rectangle {
          property string title
          property int lines: 2
          property real lineHeight: 1.4
          property real lineWidth: 150
          property alias reference: reference
          property alias drawn: drawn
          color: "white"
          Text {
              id: reference
              x: 10; y: 10; width: parent.lineWidth
              text: parent.title
              textFormat: Text.PlainText
              color: Theme.onSurface
              font: Theme.titleSmall.font
              lineHeight: parent.lineHeight
              maximumLineCount: parent.lines
              wrapMode: Text.Wrap
              elide: Text.ElideRight
          }
          ChannelCardTitle {
              id: drawn
              x: 190; y: 10; width: parent.lineWidth
              text: parent.title
              color: Theme.onSurface
              font: Theme.titleSmall.font
              lineHeight: parent.lineHeight
              maximumLineCount: parent.lines
          }
      })");
  const std::unique_ptr<test::QuickScene> made = kitScene(engine, qml, 360, 160);
  test::QuickScene& scene = *made;
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  auto* text = qvariant_cast<QQuickItem*>(scene.root()->property("reference"));
  auto* native = qvariant_cast<QQuickItem*>(scene.root()->property("drawn"));
  ASSERT_TRUE(text && native);

  struct Case {
    const char* title;
    int lines;
    qreal lineHeight;
  };
  const Case cases[] = {
      {"Heat", 2, 1.4},
      {"The Lord of the Rings: The Return of the King", 2, 1.4},
      {"The Lord of the Rings: The Return of the King", 1, 1.4},
      {"A title long enough to need a second line and then run on past it", 2, 1.0},
      {"Supercalifragilisticexpialidocious", 1, 1.0},
      {"Supercalifragilisticexpialidociouslyunbreakable", 2, 1.4},
      {"First line\nSecond line\nThird line", 2, 1.4},
      {"\xd8\xa7\xd9\x84\xd9\x82\xd9\x86\xd8\xa7\xd8\xa9 "
       "\xd8\xa7\xd9\x84\xd8\xa3\xd9\x88\xd9\x84\xd9"
       "\x89 \xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\xd8\xa9 \xd8\xa7\xd9\x84\xd9\x85\xd8"
       "\xa8\xd8\xa7\xd8\xb4\xd8\xb1\xd8\xa9 "
       "\xd9\x84\xd9\x84\xd8\xa3\xd8\xae\xd8\xa8\xd8\xa7\xd8\xb1",
       2, 1.4},
      {"", 2, 1.4},
  };
  // At a card's width, then narrower (the window resized).
  for (const qreal width : {150.0, 90.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << c.title << " / " << c.lines << " / " << c.lineHeight << " / " << width);
      scene.root()->setProperty("lineWidth", width);
      scene.root()->setProperty("title", QString::fromUtf8(c.title));
      scene.root()->setProperty("lines", c.lines);
      scene.root()->setProperty("lineHeight", c.lineHeight);
      scene.frame();
      EXPECT_DOUBLE_EQ(native->height(), text->height());
      // A Text keeps the line count and truncation of its last text while empty.
      if (*c.title != '\0') {
        EXPECT_EQ(native->property("truncated").toBool(), text->property("truncated").toBool());
        EXPECT_EQ(native->property("lineCount").toInt(), text->property("lineCount").toInt());
      }
      const QImage shown = scene.window().grabWindow();
      const QImage drawnByText = shown.copy(10, 10, 150, 140);
      const QImage drawnByTitle = shown.copy(190, 10, 150, 140);
      EXPECT_TRUE(drawnByTitle == drawnByText) << "the two draw different pixels";
      int inked = 0;
      for (int y = 0; y < drawnByTitle.height(); ++y) {
        for (int x = 0; x < drawnByTitle.width(); ++x) {
          if (drawnByTitle.pixel(x, y) != qRgb(255, 255, 255)) ++inked;
        }
      }
      EXPECT_EQ(inked > 0, *c.title != '\0') << inked << " pixels inked";
    }
  }
}

}  // namespace
}  // namespace ombrix
