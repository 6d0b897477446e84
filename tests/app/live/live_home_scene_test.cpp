// The live home on the demo panel (its topic categories, its generic
// bouquet and their guides) as a user walks it: from a rail down into the
// topic shortcuts and the groups grid, a channel opened with Enter and a
// card's quick actions with a right click; with the remote in TV mode, the
// shortcuts, a topic jump and the way back to the side navigation.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/live/live_home_model.h"
#include "app/live/live_scroll_offsets.h"
#include "providers/live_category_merge_cells.h"
#include "providers/local_database_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"
#include "support/two_panel_sources.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

const char* kLiveHomeScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Live
Item {
    id: root
    required property LiveHomeModel home
    DirectionalFocusTraversal {}
    LiveHomeView {
        anchors.fill: parent
        model: root.home
        focus: true
    }
}
)";

class LiveHomeScene : public test::TwoPanelTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    tv.emplace(GetParam());
    AppLocalizations::instance().setLocale({"en", ""});
    LiveScrollOffsets::instance().clear();
    BackendTest::SetUp();
    tools::XtreamPanelOptions panel = test::smallDemoPanel();
    panel.genericBouquet = true;
    startTwoPanels("live-home@example.com", panel);
    if (HasFatalFailure()) return;
    syncBothPanels();
    if (HasFatalFailure()) return;
    auto guides = container->read(localEpgRefreshServiceProvider);
    for (const std::string& source : {firstSource, secondSource}) {
      test::await(guides->refreshWithOutcome(source, profileId, nullptr, true));
    }
  }
  void TearDown() override {
    home.reset();
    TwoPanelTest::TearDown();
    tv.reset();
  }

  void makeHome() {
    LiveHomeServices s;
    s.container = container.get();
    s.openChannel = [this](LiveHomeOpening o) { opened.push_back(std::move(o)); };
    s.openQuickActions = [this](const std::optional<std::string>&, const Channel& c) {
      actions.push_back(c);
    };
    s.openCategory = [this](const std::string& id) { categories.push_back(id); };
    s.use24HourFormat = [] { return true; };
    home = std::make_unique<LiveHomeModel>(s);
    home->setCategories(test::await(container->read(liveDirectCategoriesProvider.future())));
  }

  // The first card of the last base rail: where the shortcuts lie below.
  std::string lastBaseRail() const { return home->rails().rails[home->rails().baseCount - 1].id; }

  std::optional<test::TvModeOverride> tv;
  std::unique_ptr<LiveHomeModel> home;
  std::vector<LiveHomeOpening> opened;
  std::vector<Channel> actions;
  std::vector<std::string> categories;
};

TEST_P(LiveHomeScene, KeysWalkRailsShortcutsAndGroups) {
  const bool remote = GetParam();
  makeHome();
  home->setExitsToSidebar(remote);
  QSignalSpy sidebar(home.get(), &LiveHomeModel::exitToSidebar);
  test::QmlEngine qml;
  test::QuickScene scene(
      qml, QByteArray(kLiveHomeScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/live/HomeUnderTest.qml")),
      1280, 800, QVariantMap{{"home", QVariant::fromValue(home.get())}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  ASSERT_TRUE(processEventsUntil(
      [&] {
        return home->status() == LiveHomeModel::Status::page && home->rails().shortcuts &&
               home->rails().baseCount > 0;
      },
      30s))
      << "rails: " << home->railCount();
  scene.frame();
  scene.settle();

  const QString base = QString::fromStdString(lastBaseRail());
  QQuickItem* first = scene.find(QStringLiteral("liveHomeCard_%1_0").arg(base));
  ASSERT_TRUE(first);
  first->forceActiveFocus(Qt::TabFocusReason);
  scene.settle();

  // Down from the rail's first card: the first shortcut.
  scene.tap(Qt::Key_Down);
  ASSERT_EQ(scene.focusedName(), QStringLiteral("liveHomeShortcut_0"));
  scene.tap(Qt::Key_Right);
  ASSERT_EQ(scene.focusedName(), QStringLiteral("liveHomeShortcut_1"));

  if (remote) {
    // The second topic: its heading to the top, its first card focused.
    const int topic = home->shortcuts()->value(1, "rail").toInt();
    const QString id = QString::fromStdString(home->rails().rails[static_cast<size_t>(topic)].id);
    scene.tap(Qt::Key_Select);
    ASSERT_TRUE(processEventsUntil(
        [&] { return scene.focusedName() == QStringLiteral("liveHomeCard_%1_0").arg(id); }, 5s))
        << scene.focusedName().toStdString();
    QQuickItem* page = scene.find("liveHomeScroll");
    QQuickItem* section = scene.find(QStringLiteral("liveHomeSection_%1").arg(id));
    ASSERT_TRUE(page && section);
    const double top = section->y() - page->property("contentY").toDouble();
    EXPECT_GE(top, -1);
    EXPECT_LE(top, 0.04 * page->height() + 1) << "the heading at the view's top";
    // The row's start hands "previous" to the side navigation.
    scene.tap(Qt::Key_Left);
    EXPECT_EQ(sidebar.count(), 1);
    EXPECT_EQ(scene.focusedName(), QStringLiteral("liveHomeCard_%1_0").arg(id));
  }

  // On down to the groups grid.
  for (int i = 0; i < 20 && !scene.focusedName().startsWith("liveHomeGroup_"); ++i) {
    scene.tap(Qt::Key_Down);
  }
  ASSERT_TRUE(scene.focusedName().startsWith("liveHomeGroup_"))
      << scene.focusedName().toStdString();
  scene.tap(remote ? Qt::Key_Select : Qt::Key_Return);
  ASSERT_EQ(categories.size(), 1u);

  // Back up to the first card of the last base rail: Enter (Select) opens
  // its channel (or its programme when it has not started); a right click
  // opens its quick actions.
  QQuickItem* page = scene.find("liveHomeScroll");
  page->setProperty("contentY", 0);
  scene.frame();
  QQuickItem* card = scene.find(QStringLiteral("liveHomeCard_%1_0").arg(base));
  ASSERT_TRUE(card);
  card->forceActiveFocus(Qt::TabFocusReason);
  scene.settle();
  const LiveDiscoveryEntry& entry = home->rails().rails[home->rails().baseCount - 1].entries[0];
  const bool upcoming = entry.programme && entry.programme->startTime.isAfter(home->now());
  if (!upcoming) {
    scene.tap(remote ? Qt::Key_Select : Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].channel.id, entry.channel->id);
    EXPECT_FALSE(opened[0].channels.empty());
  }
  scene.click(card, Qt::RightButton);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].id, entry.channel->id);
}

// In Arabic every row of the page starts at the right edge: a rail's first
// card, the first topic shortcut and the first group tile each end the
// side inset from the right.
TEST_P(LiveHomeScene, ArabicStartsEveryRowAtTheRightEdge) {
  AppLocalizations::instance().setLocale({"ar", ""});
  makeHome();
  test::QmlEngine qml;
  test::QuickScene scene(
      qml, QByteArray(kLiveHomeScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/live/HomeUnderTest.qml")),
      1280, 800, QVariantMap{{"home", QVariant::fromValue(home.get())}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  ASSERT_TRUE(processEventsUntil(
      [&] {
        return home->status() == LiveHomeModel::Status::page && home->rails().shortcuts &&
               home->rails().baseCount > 0;
      },
      30s));
  scene.frame();
  scene.settle();
  const auto rightOf = [&](const QString& name) {
    QQuickItem* item = nullptr;
    (void)processEventsUntil([&] { return (item = scene.find(name)) != nullptr; }, 5s);
    if (!item) {
      ADD_FAILURE() << "no " << name.toStdString();
      return 0.0;
    }
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).right();
  };
  const double end = 1280 - home->sideInset();
  const QString firstRail = QString::fromStdString(home->rails().rails[0].id);
  EXPECT_DOUBLE_EQ(rightOf(QStringLiteral("liveHomeCard_%1_0").arg(firstRail)), end);
  EXPECT_DOUBLE_EQ(rightOf(QStringLiteral("liveHomeShortcut_0")), end);
  QQuickItem* page = scene.find("liveHomeScroll");
  ASSERT_TRUE(page);
  page->setProperty("contentY", page->property("contentHeight").toDouble() - page->height());
  scene.frame();
  scene.settle();
  EXPECT_DOUBLE_EQ(rightOf(QStringLiteral("liveHomeGroup_0")), end);
  AppLocalizations::instance().setLocale({"en", ""});
}

// A snapshot of one "now" rail whose first channel airs `title` from
// `startMinute` past 19:00 for an hour.
std::shared_ptr<LiveDiscoverySnapshot> fadeSnapshot(const std::string& title, int startMinute) {
  auto s = std::make_shared<LiveDiscoverySnapshot>();
  s->profileId = "p1";
  s->time = DateTime::local(2030, 5, 4, 20, 0);
  for (const char* id : {"a", "b"}) {
    auto channel = std::make_shared<Channel>();
    channel->id = id;
    channel->sourceId = "src";
    channel->name = std::string("Channel ") + id;
    channel->type = "live";
    LiveDiscoveryEntry e;
    e.channel = channel;
    e.categoryId = "cat";
    e.playbackCategoryId = "cat";
    EpgProgram p;
    p.title = title;
    p.startTime = DateTime::local(2030, 5, 4, 19, startMinute);
    p.endTime = p.startTime.add(std::chrono::minutes(60));
    e.programme = p;
    s->now.push_back(std::move(e));
  }
  return s;
}

// The artworks a card draws now (two while a new programme fades in).
int artworksOf(QQuickItem* card) {
  int n = 0;
  for (QQuickItem* child : card->childItems()) {
    if (child->objectName() == QLatin1String("liveHomeArtwork")) ++n;
  }
  return n;
}

// A card whose programme changes keeps its item: the old artwork fades out
// over the new one and goes; under reduced motion the new one shows at once.
TEST(LiveHomeCardScene, ANewProgrammeFadesInOverTheOld) {
  bool reduced = false;
  LiveHomeModel home({.canUseSource = [](const std::string&) { return true; },
                      .use24HourFormat = [] { return true; },
                      .reducedMotion = [&reduced] { return reduced; },
                      .tv = false});
  auto sources = [](std::shared_ptr<LiveDiscoverySnapshot> s) {
    LiveHomeSources out;
    out.selectedProfileId = "p1";
    out.profileLoading = false;
    out.loadedProfileId = "p1";
    out.snapshotLoading = false;
    out.snapshot = std::move(s);
    return out;
  };
  home.apply(sources(fadeSnapshot("Early", 30)));
  test::QmlEngine qml;
  test::QuickScene scene(
      qml, QByteArray(kLiveHomeScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/live/HomeUnderTest.qml")),
      1280, 800, QVariantMap{{"home", QVariant::fromValue(&home)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  QPointer<QQuickItem> card = scene.find("liveHomeCard_now_0");
  ASSERT_TRUE(card);
  EXPECT_EQ(artworksOf(card), 1);

  home.apply(sources(fadeSnapshot("Late", 45)));
  scene.settle();
  ASSERT_EQ(scene.find("liveHomeCard_now_0"), card.data()) << "the card kept its item";
  ASSERT_EQ(artworksOf(card), 2) << "the old artwork over the new";
  EXPECT_TRUE(processEventsUntil([&] { return artworksOf(card) == 1; }, 5s));
  QQuickItem* headline = test::QuickScene::findUnder(card, "liveHomeHeadline");
  ASSERT_TRUE(headline);
  EXPECT_EQ(headline->property("text").toString(), QStringLiteral("Late"));

  reduced = true;
  home.apply(sources(fadeSnapshot("Later", 50)));
  scene.settle();
  EXPECT_EQ(artworksOf(card), 1);
}

INSTANTIATE_TEST_SUITE_P(DesktopAndTv, LiveHomeScene, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tv" : "Desktop"; });

}  // namespace
}  // namespace ombrix
