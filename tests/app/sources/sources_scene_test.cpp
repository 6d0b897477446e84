// The sources page's real QML scene on the stand-in backend and panel,
// driven with keys and the mouse.
#include "app/kit/settings_target.h"
#include "app/qml_modules.h"
#include "sources_page_fixture.h"

#include <functional>

#include <QQmlEngine>

#include "providers/source_actions_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix::test {
namespace {

using tools::XtreamPanel;

const QUrl kSourcesScreen =
    ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Settings"), QStringLiteral("SettingsScreen.qml"));

// The settings screen's sources page over `model`.
QVariantMap sourcesPage(SourcesPageModel& model) {
  return {{"entry", QVariantMap{{"args", QVariantMap{{"category", "sources"}}}}},
          {"sourcesModel", QVariant::fromValue(&model)}};
}

class SourcesSceneTest : public SourcesPageFixture {
 protected:
  static QString textOf(QQuickItem* item) {
    return item ? item->property("text").toString() : "<missing>";
  }
  QmlEngine engine;
};

// "/settings/display?setting=hidden-categories" moves to the sources page
// with this setting: the page scrolls to the hidden-categories row and
// flashes it.
TEST_F(SourcesSceneTest, TheHiddenCategoriesLinkHighlightsItsRow) {
  XtreamPanel panel(smallPanel());
  addXtream("a1", "Living room", panel.baseUrl());
  addXtream("a2", "Kitchen", panel.baseUrl());
  SourcesPageModel& model = openPage();
  QVariantMap properties = sourcesPage(model);
  properties["entry"] =
      QVariantMap{{"args", QVariantMap{{"category", "sources"}, {"setting", "hidden-categories"}}}};
  QuickScene scene(engine, kSourcesScreen, 500, 400, properties);
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  std::function<SettingsTarget*(QQuickItem*)> find = [&](QQuickItem* item) -> SettingsTarget* {
    if (auto* t = qobject_cast<SettingsTarget*>(item); t && t->targetId() == "hidden-categories")
      return t;
    for (QQuickItem* child : item->childItems()) {
      if (SettingsTarget* found = find(child)) return found;
    }
    return nullptr;
  };
  SettingsTarget* target = nullptr;
  ASSERT_TRUE(processEventsUntil([&] {
    scene.frame();
    target = find(scene.root());
    return target && target->highlighted();
  }));
  QQuickItem* row = QuickScene::findUnder(target, "hiddenCategoriesRow");
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->isVisible());
  const double top = row->mapToScene({0, 0}).y();
  EXPECT_GE(top, 0);
  EXPECT_LE(top + row->height(), 400);
}

TEST_F(SourcesSceneTest, TheCardMenuSyncsWithLiveProgressFromTheKeyboard) {
  XtreamPanel panel(smallPanel());
  addXtream("a1", "Living room", panel.baseUrl());
  addXtream("a2", "Kitchen", panel.baseUrl());
  SourcesPageModel& model = openPage();
  QuickScene scene(engine, kSourcesScreen, 1280, 800, sourcesPage(model));
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  QQuickItem* card = scene.find("sourceCardItem-a1");
  ASSERT_TRUE(card);
  EXPECT_TRUE(scene.find("syncAllPill")->isVisible());
  EXPECT_EQ(textOf(QuickScene::findUnder(card, "sourceSyncedText")), "Never synced");

  // The first card's menu button holds the focus; Enter opens the menu,
  // whose first row takes the focus.
  EXPECT_EQ(scene.focusedName(), "sourceMenuButton");
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return scene.find("sourceAction-share") != nullptr; }));
  ASSERT_TRUE(processEventsUntil([&] { return scene.focusedName() == "sourceAction-share"; }));
  scene.tap(Qt::Key_Down);
  EXPECT_EQ(scene.focusedName(), "sourceAction-diagnostic");
  scene.tap(Qt::Key_Down);
  EXPECT_EQ(scene.focusedName(), "sourceAction-sync");

  bool spinner = false, phase = false, counts = false;
  QObject::connect(&model, &SourcesPageModel::changed, [&] {
    QQuickItem* c = scene.find("sourceCardItem-a1");
    if (!c) return;
    spinner |= QuickScene::findUnder(c, "sourceSyncSpinner")->isVisible();
    phase |= !textOf(QuickScene::findUnder(c, "sourcePhaseLabel")).isEmpty() &&
             QuickScene::findUnder(c, "sourcePhaseLabel")->isVisible();
    counts |= textOf(QuickScene::findUnder(c, "sourceSyncCounts")).contains(" / ");
  });
  scene.tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil(
      [&] { return !snacks.empty() && container->read(activeSyncProgressProvider).empty(); },
      std::chrono::seconds(60)));
  scene.settle();
  EXPECT_TRUE(spinner);
  EXPECT_TRUE(phase);
  EXPECT_TRUE(counts);
  EXPECT_EQ(snacks.back(), "Sync complete");
  ASSERT_TRUE(processEventsUntil([&] {
    return textOf(QuickScene::findUnder(scene.find("sourceCardItem-a1"), "sourceSyncedText"))
        .startsWith("Last synced: ");
  }));

  // The mouse: the source info opens, and a swipe asks before removing.
  card = scene.find("sourceCardItem-a1");
  // The menu has closed; the focus is back on the card.
  ASSERT_TRUE(processEventsUntil([&] {
    scene.frame();
    return !card->property("menuOpen").toBool();
  }));
  EXPECT_EQ(scene.focusedName(), "sourceMenuButton");
  scene.click(QuickScene::findUnder(card, "sourceInfoRow"));
  EXPECT_TRUE(this->card("a1").value("expanded").toBool());
  EXPECT_TRUE(
      QuickScene::findUnder(scene.find("sourceCardItem-a1"), "sourceInfoPanel")->isVisible());
  QQuickItem* tile = QuickScene::findUnder(scene.find("sourceCardItem-a2"), "sourceCard-a2");
  ASSERT_TRUE(tile);
  scene.frame();
  const QPointF start = tile->mapToScene(QPointF(tile->width() - 40, 30));
  scene.drag(start, start - QPointF(tile->width() * 0.6, 0), 20);
  ASSERT_TRUE(processEventsUntil([&] { return model.dialogOpen(); }));
  EXPECT_EQ(model.dialogTitle(), "Remove from account");
  ASSERT_TRUE(processEventsUntil([&] { return scene.find("sourcesDialogCancel") != nullptr; }));
  scene.click(scene.find("sourcesDialogCancel"));
  EXPECT_FALSE(model.dialogOpen());
  EXPECT_EQ(server->count("DELETE", profilePath("/sources/a2")), 0u);
}

// The texts of every item under `item`, depth first.
QStringList cardTextsUnder(QQuickItem* item) {
  QStringList out;
  if (!item) return out;
  if (const QVariant text = item->property("text"); text.isValid()) out.push_back(text.toString());
  for (QQuickItem* child : item->childItems()) out += cardTextsUnder(child);
  return out;
}

// The sync-all pill: a 17 px icon on a narrow window; while the run goes
// on, a 12 px spinner 8 px before "1/2".
TEST_F(SourcesSceneTest, TheSyncAllPillDrawsItsIconSpinnerAndGapToSize) {
  XtreamPanel panel(tinyPanel());
  addXtream("a1", "Living room", panel.baseUrl());
  addXtream("a2", "Kitchen", panel.baseUrl());
  SourcesPageModel& model = openPage();
  QuickScene scene(engine, kSourcesScreen, 480, 800, sourcesPage(model));
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  QQuickItem* pill = scene.find("syncAllPill");
  ASSERT_TRUE(pill);
  QQuickItem* glyph = QuickScene::findUnder(pill, "settingsPillGlyph");
  QQuickItem* spinner = QuickScene::findUnder(pill, "settingsPillSpinner");
  QQuickItem* label = QuickScene::findUnder(pill, "settingsPillText");
  ASSERT_TRUE(glyph && spinner && label);
  EXPECT_TRUE(glyph->isVisible());
  EXPECT_EQ(glyph->width(), 17);
  EXPECT_EQ(glyph->height(), 17);

  model.syncAll();
  scene.frame();
  ASSERT_TRUE(model.syncAllRunning());
  EXPECT_TRUE(spinner->isVisible());
  EXPECT_FALSE(glyph->isVisible());
  EXPECT_EQ(spinner->width(), 12);
  EXPECT_EQ(spinner->height(), 12);
  EXPECT_EQ(label->property("text").toString(), "1/2");
  EXPECT_EQ(label->x() - (spinner->x() + spinner->width()), 8);
  ASSERT_TRUE(
      processEventsUntil([&] { return !model.syncAllRunning(); }, std::chrono::seconds(60)));
}

// The account's dates keep one form whatever the application's language:
// the English month's abbreviation, the day and the year.
TEST_F(SourcesSceneTest, AccountDatesKeepOneFormInEveryLanguage) {
  tools::XtreamPanelOptions options = tinyPanel();
  options.expiresAt = 1772712000;  // 2026-03-05 12:00 UTC: 5 March from UTC-12 to UTC+11
  XtreamPanel panel(options);
  addXtream("a1", "Living room", panel.baseUrl());
  AppLocalizations::instance().setLocale({"fr", ""});
  SourcesPageModel& model = openPage();
  QuickScene scene(engine, kSourcesScreen, 1280, 800, sourcesPage(model));
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  scene.click(QuickScene::findUnder(scene.find("sourceCardItem-a1"), "sourceInfoRow"));
  const bool shown = processEventsUntil([&] {
    scene.frame();
    return cardTextsUnder(scene.find("sourceCardItem-a1")).contains("Mar 5, 2026");
  });
  const QStringList texts = cardTextsUnder(scene.find("sourceCardItem-a1"));
  AppLocalizations::instance().setLocale({"en", ""});
  EXPECT_TRUE(shown) << texts.join(" | ").toStdString();
  EXPECT_FALSE(texts.contains("5 mars 2026"));
}

// In Arabic the card mirrors as one piece: the status dot at the right edge,
// the (Latin) name beside it reading from the right, the menu at the left.
TEST_F(SourcesSceneTest, ArabicMirrorsTheCardAsOnePiece) {
  addPlaylist("m1", "Family playlist", "http://127.0.0.1:9/family.m3u");
  AppLocalizations::instance().setLocale({"ar", ""});
  SourcesPageModel& model = openPage();
  QuickScene scene(engine, kSourcesScreen, 1280, 800, sourcesPage(model));
  AppLocalizations::instance().setLocale({"en", ""});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  QQuickItem* card = scene.find("sourceCardItem-m1");
  ASSERT_TRUE(card);
  QQuickItem* dot = QuickScene::findUnder(card, "sourceStatusDot");
  QQuickItem* name = QuickScene::findUnder(card, "sourceName");
  QQuickItem* menu = QuickScene::findUnder(card, "sourceMenuButton");
  ASSERT_TRUE(dot && name && menu);
  const auto left = [](QQuickItem* item) { return item->mapToScene(QPointF(0, 0)).x(); };
  EXPECT_GT(left(dot), left(name));
  EXPECT_GT(left(name), left(menu));
  EXPECT_EQ(name->property("effectiveHorizontalAlignment").toInt(), Qt::AlignRight);

  // The swipe that removes runs towards the start too: rightwards.
  QQuickItem* tile = QuickScene::findUnder(card, "sourceCard-m1");
  ASSERT_TRUE(tile);
  const QPointF start = tile->mapToScene(QPointF(40, 30));
  scene.drag(start, start + QPointF(tile->width() * 0.6, 0), 20);
  EXPECT_TRUE(processEventsUntil([&] { return model.dialogOpen(); }));
}

// The card's information button opens the source's sheet at half the
// window's height, showing what the expanded card shows (the account's
// dates in the language's short form); Escape closes it.
TEST_F(SourcesSceneTest, TheInformationSheetShowsTheCardsPanel) {
  tools::XtreamPanelOptions options = tinyPanel();
  options.expiresAt = 1772712000;  // 2026-03-05 12:00 UTC: 5 March from UTC-11 to UTC+11
  XtreamPanel panel(options);
  addXtream("a1", "Living room", panel.baseUrl());
  SourcesPageModel& model = openPage();
  QuickScene scene(engine, kSourcesScreen, 1280, 800, sourcesPage(model));
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  scene.click(QuickScene::findUnder(scene.find("sourceCardItem-a1"), "sourceInfoButton"));
  const bool shown = processEventsUntil([&] {
    scene.frame();
    return cardTextsUnder(scene.find("sourceInfoContent")).contains("Mar 5, 2026");
  });
  QQuickItem* sheet = scene.find("sourceInfoContent");
  ASSERT_TRUE(sheet);
  const QStringList texts = cardTextsUnder(sheet);
  EXPECT_TRUE(shown) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts.contains("Living room"));
  EXPECT_TRUE(texts.contains("Status"));
  // The card itself stays collapsed.
  EXPECT_FALSE(model.cardOf(model.sources()[0]).value("expanded").toBool());
  EXPECT_NEAR(sheet->height(), 400, 2);

  scene.tap(Qt::Key_Escape);
  EXPECT_TRUE(processEventsUntil([&] { return model.infoSheet().isEmpty(); }));
}

// A playlist whose address is a panel's "get.php" export has the account
// section; any other playlist says that only Xtream sources have one.
TEST_F(SourcesSceneTest, OnlyAPanelPlaylistHasTheAccountSectionInTheSheet) {
  addPlaylist("m1", "Panel export", "http://h/get.php?username=u&password=p");
  addPlaylist("m2", "Family playlist", "http://127.0.0.1:9/family.m3u");
  SourcesPageModel& model = openPage();
  QuickScene scene(engine, kSourcesScreen, 1280, 800, sourcesPage(model));
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  const QString note = "Account info is only available for Xtream sources";
  for (const auto& [id, account] : {std::pair{"m1", true}, std::pair{"m2", false}}) {
    scene.frame();
    scene.click(
        QuickScene::findUnder(scene.find(QString("sourceCardItem-") + id), "sourceInfoButton"));
    ASSERT_TRUE(processEventsUntil([&] {
      scene.frame();
      return model.infoSheet().value("id").toString() == id;
    }));
    const QVariantMap sheet = model.infoSheet();
    EXPECT_EQ(sheet.value("xtreamAccount").toBool(), account) << id;
    if (account) {
      // The unreachable panel: the section says its account is unavailable.
      EXPECT_TRUE(processEventsUntil([&] {
        return model.infoSheet().value("accountState").toInt() ==
               int(SourceCardList::AccountState::Failed);
      }));
    }
    scene.frame();
    const QStringList texts = cardTextsUnder(scene.find("sourceInfoContent"));
    EXPECT_EQ(texts.contains(note), !account) << id << texts.join(" | ").toStdString();
    for (const QString& text : texts) EXPECT_FALSE(text.contains("password=p")) << id;
    scene.tap(Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return model.infoSheet().isEmpty(); }));
  }
}

}  // namespace
}  // namespace ombrix::test
