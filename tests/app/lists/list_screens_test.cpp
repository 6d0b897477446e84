// The lists screen, the list form and action menu, and the list detail
// screen with its share dialog, driven headless over the stand-in backend.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QQmlEngine>

#include "app/lists/custom_list_detail_model.h"
#include "app/lists/custom_lists_screen_model.h"
#include "app/lists/list_actions_model.h"
#include "core/api/api_config.h"
#include "core/lists/shared_list_link.h"
#include "lists_screen_fixture.h"
#include "providers/custom_list_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using nlohmann::json;

// Checks the lists screen, the create and edit form, the action menu and the detail screen with
// its share dialog. The view models talk to the backend through the recorded services, and each
// test compares their state and signals with the requests that were logged. Two tests also load
// QML into a scene, because the share code has to be readable as drawn and the delete button has
// to cope with real key events. Tests that count requests often clear the log first, so loading
// traffic does not blur the count.
class ListScreens : public test::ListScreensTest {};

TEST_F(ListScreens, ReorderShowsWithTwoOwnListsOnTheOwnTabOnly) {
  newList("Films");
  start();
  CustomListsScreenModel screen(services());
  screen.start();
  waitFor([&] { return screen.ownKind() == lists_view::Kind::content; }, "lists shown");
  EXPECT_FALSE(screen.showReorder()) << "one list";

  newList("Series");
  // The second list went straight into the database, so the screen learns of it only by reading
  // again.
  screen.retryOwn();
  waitFor([&] { return screen.ownCards().size() == 2; }, "two lists");
  // Waited for on its own, so the test does not rely on the button being offered in the same step
  // as the second card.
  waitFor([&] { return screen.showReorder(); }, "reorder offered");
  screen.setTabIndex(1);
  EXPECT_FALSE(screen.showReorder()) << "followed-lists tab";
  screen.setTabIndex(0);
  EXPECT_TRUE(screen.showReorder());

  QString title;
  QObject::connect(&screen, &CustomListsScreenModel::reorderRequested,
                   [&](const QString& listId, const QString& t) {
                     // An empty list id tells the receiver to order the lists themselves instead
                     // of the entries of one list.
                     EXPECT_TRUE(listId.isEmpty());
                     title = t;
                   });
  screen.reorder();
  EXPECT_EQ(title, "My Lists");

  // Index 0 is the list that was created first. The route is compared by its start only, as the id
  // is made when the list is inserted.
  screen.openOwn(0);
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(visits[0].how, "push");
  EXPECT_EQ(visits[0].title, "Films");
  EXPECT_TRUE(visits[0].route.starts_with("/lists/"));
}

// A read-only list must be closed to the menu by both ways in: the long press on the card and a
// direct open() with its id.
TEST_F(ListScreens, AReadOnlyCardShowsItsBadgesAndIgnoresALongPress) {
  newList("Watchlist", true);
  start();
  CustomListsScreenModel screen(services());
  screen.start();
  waitFor([&] { return screen.ownKind() == lists_view::Kind::content; }, "lists shown");
  const QVariantMap card = screen.ownCards().front().toMap();
  EXPECT_TRUE(card["readOnly"].toBool());
  EXPECT_FALSE(card["longPress"].toBool());
  const AppLocalizations& l10n = AppLocalizations::instance();
  EXPECT_EQ(l10n.listFromTrakt(), "From Trakt");
  EXPECT_EQ(l10n.listReadOnly(), "Read-only");
  EXPECT_EQ(card["countText"].toString(), "0 items");

  int menus = 0;
  QObject::connect(screen.actions(), &ListActionsModel::menuRequested, [&] { ++menus; });
  screen.longPress(0);
  // open() reports the refusal through its result, and the counter shows that no menu was asked
  // for either.
  EXPECT_FALSE(screen.actions()->open(card["id"].toString()));
  EXPECT_EQ(menus, 0);
}

TEST_F(ListScreens, GridColumnsFollowTheScreenAndTheCardScale) {
  struct Case {
    qreal width;
    qreal scale;
    bool tv;
    int columns;
  };
  // At a width of 500 the scale decides: 1 gives 2 columns, 0.8 gives 3 and 0.5 gives 4, while 1.3
  // still gives 2. The other rows change the width, and the TV flag is set only for 1920.
  for (const Case& c : std::vector<Case>{{500, 1, false, 2},
                                         {1280, 1, false, 3},
                                         {1920, 1, true, 4},
                                         {500, 0.8, false, 3},
                                         {500, 1.3, false, 2},
                                         {500, 0.5, false, 4}}) {
    EXPECT_EQ(listGridColumns(c.width, c.scale, c.tv), c.columns)
        << c.width << " at " << c.scale << (c.tv ? " on TV" : "");
  }
}

TEST_F(ListScreens, TheFormRefusesABlankNameAndLocksWhileSaving) {
  start();
  ListFormModel form(services(), std::nullopt);
  EXPECT_EQ(form.title(), "Create list");
  EXPECT_EQ(form.selectedIcon(), "list");
  EXPECT_EQ(form.icons().size(), 20);
  backend->clearCalls();
  // Spaces alone count as no name. The form must refuse them by itself, which the empty request
  // log shows.
  form.submit("   ", "");
  EXPECT_EQ(form.error(), "Name is required");
  EXPECT_FALSE(form.saving());
  EXPECT_TRUE(callsTo("POST", listsPath(ana)).empty());

  // The delay keeps the write open for a while, as on a slow connection, so that saving and
  // closing are clearly separate moments.
  backend->script("POST", listsPath(ana),
                  standin::Fault{.delay = std::chrono::milliseconds(300), .times = 1});
  bool closed = false;
  QObject::connect(&form, &ListFormModel::closeRequested, [&] { closed = true; });
  form.chooseIcon("movie");
  form.submit("  Films ", "   ");
  EXPECT_TRUE(form.saving()) << "both buttons disabled";
  // The new attempt must also clear the "Name is required" left by the refused one.
  EXPECT_TRUE(form.error().isEmpty());
  waitFor([&] { return closed; }, "closed after the write");
  const auto posts = callsTo("POST", listsPath(ana));
  ASSERT_EQ(posts.size(), 1u);
  // The whole body is compared, so an extra key would fail. The name arrives trimmed, from "
  // Films " to "Films", and a blank description is left out when a list is created.
  EXPECT_EQ(json::parse(posts[0].body), (json{{"name", "Films"}, {"icon", "movie"}}));
}

TEST_F(ListScreens, EditingSendsAnEmptiedDescriptionSoItIsCleared) {
  const std::string id = newList("Films");
  backend->db().run("UPDATE custom_lists SET description = 'Old' WHERE id = ?", {id});
  start();
  // The form edits a record, so the lists have to be loaded before it can be built.
  const CustomListsRef lists = test::await(container->read(customListsProvider.future()));
  ASSERT_EQ(lists->size(), 1u);
  ListFormModel form(services(), lists->front());
  EXPECT_EQ(form.initialDescription(), "Old");
  bool closed = false;
  QObject::connect(&form, &ListFormModel::closeRequested, [&] { closed = true; });
  form.submit("Films", "  ");
  waitFor([&] { return closed; }, "saved");
  const auto puts = callsTo("PUT", listsPath(ana) + id);
  ASSERT_EQ(puts.size(), 1u);
  // Unlike on creation, the key must be sent with an empty text. Leaving it out would not tell the
  // service that the old description is to go.
  EXPECT_EQ(json::parse(puts[0].body)["description"], "");
  // Reads through the provider and not the database, so it also checks that the app's own view of
  // the lists took up the change.
  const CustomListsRef after = test::await(container->read(customListsProvider.future()));
  EXPECT_EQ(after->front().description, "");
}

TEST_F(ListScreens, AFailedWriteShowsTheHumanizedMessageAndKeepsTheForm) {
  start();
  backend->script("POST", listsPath(ana), standin::Fault{.status = 500, .times = 1});
  ListFormModel form(services(), std::nullopt);
  form.submit("Films", "");
  // A failed write does not close the form, so the end of saving is the thing to wait for.
  waitFor([&] { return !form.saving(); }, "write ended");
  EXPECT_FALSE(form.error().isEmpty());
  // The text is meant for the user, so the name of an error type must not show through.
  EXPECT_FALSE(form.error().contains("Exception")) << form.error().toStdString();
}

TEST_F(ListScreens, DeletingFromTheMenuAsksFirstAndReportsAFailure) {
  const std::string id = newList("Films");
  start();
  (void)test::await(container->read(customListsProvider.future()));
  keep(customListsStateProvider);
  ListActionsModel actions(services());
  int confirmations = 0;
  // Keeps every outcome in order. The test expects false for the cancel, false for the refused
  // request and true for the one that succeeds.
  std::vector<bool> closes;
  QString deleted;
  QObject::connect(&actions, &ListActionsModel::deleteRequested, [&] { ++confirmations; });
  QObject::connect(&actions, &ListActionsModel::deleteClosed,
                   [&](bool ok) { closes.push_back(ok); });
  QObject::connect(&actions, &ListActionsModel::deleted, [&](const QString& l) { deleted = l; });
  ASSERT_TRUE(actions.open(QString::fromStdString(id)));
  EXPECT_EQ(actions.menuTitle(), "Films");
  // Choosing delete only asks for confirmation. No request may go out until confirmDelete(), which
  // the empty log after the cancel confirms.
  actions.chooseDelete();
  EXPECT_EQ(confirmations, 1);
  EXPECT_EQ(actions.deleteText(), "Delete \"Films\"? This cannot be undone.");
  actions.cancelDelete();
  EXPECT_EQ(closes, std::vector<bool>{false});
  EXPECT_TRUE(callsTo("DELETE", listsPath(ana) + id).empty());

  // A 4xx: a 5xx would mark the backend degraded and refuse the retry.
  backend->script("DELETE", listsPath(ana) + id, standin::Fault{.status = 403, .times = 1});
  // Confirms without opening the menu again, so the chosen list must still be known after the
  // cancel.
  actions.confirmDelete();
  EXPECT_TRUE(actions.deleting());
  waitFor([&] { return closes.size() == 2; }, "delete ended");
  EXPECT_FALSE(closes[1]);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("Failed to delete: ")) << messages[0];

  // The scripted refusal is used up. This second confirm also works without reopening, so a
  // failure must not forget the chosen list.
  actions.confirmDelete();
  waitFor([&] { return closes.size() == 3; }, "deleted");
  // On failure the second message is printed, if there is one, as it would give the reason.
  EXPECT_TRUE(closes[2]) << (messages.size() > 1 ? messages[1] : std::string());
  EXPECT_EQ(deleted.toStdString(), id);
}

TEST_F(ListScreens, DetailWithoutPayloadShowsListAndShareUntilTheListsLoad) {
  const std::string id = newList("Films");
  start();
  // Holds back the lists so that the detail screen has to start without its record. Without the
  // delay the state checked below could pass too quickly to see.
  backend->script("GET", listsPath(ana),
                  standin::Fault{.delay = std::chrono::milliseconds(400), .times = 1});
  CustomListDetailModel detail(services(), id, "List");
  detail.start();
  EXPECT_EQ(detail.title(), "List");
  // Sharing is offered before the record is known, while reorder and the menu have to wait for it.
  EXPECT_TRUE(detail.showShare());
  EXPECT_FALSE(detail.showReorder());
  EXPECT_FALSE(detail.showMore());
  waitFor([&] { return detail.title() == "Films"; }, "the lists arrived");
  EXPECT_TRUE(detail.showShare());
  EXPECT_TRUE(detail.showMore());
  // newList adds no entries, so an empty list gets the reorder button too.
  waitFor([&] { return detail.showReorder(); }, "reorder offered");
}

TEST_F(ListScreens, AReadOnlyListHasNoButtonsAndShowsItsBanner) {
  const std::string id = newList("Trakt list", true);
  start();
  CustomListDetailModel detail(services(), id, "Trakt list");
  detail.start();
  // The wait is needed for the checks below to mean something: before the record arrives the share
  // button shows for any list, read-only ones included.
  waitFor([&] { return detail.readOnly(); }, "record loaded");
  EXPECT_FALSE(detail.showShare());
  EXPECT_FALSE(detail.showReorder());
  EXPECT_FALSE(detail.showMore());
}

// The share dialog drawn over `detail`; the PNG of its QR box.
QImage shareDialogPicture(CustomListDetailModel& detail) {
  // Declared before the scene, so it is destroyed after it and the scene never outlives its
  // engine.
  QQmlEngine engine;
  // The alias on the root item makes the dialog reachable from C++ as a property, so it can be
  // opened by name below.
  test::QuickScene scene(engine,
                         QByteArray("import QtQuick\nimport Ombrix.Lists\n"
                                    "Item { id: root\n"
                                    "  property CustomListDetailModel model\n"
                                    "  property alias dialog: shareDialog\n"
                                    "  ShareListDialog { id: shareDialog; model: root.model } }\n"),
                         QUrl("qrc:/share_dialog_test.qml"), 800, 700,
                         {{"model", QVariant::fromValue(&detail)}});
  if (!scene.root()) {
    // ASSERT macros cannot be used in a function that returns a value. The failure is recorded
    // here and a null image tells the caller to stop.
    ADD_FAILURE() << scene.error().toStdString();
    return {};
  }
  QMetaObject::invokeMethod(scene.root()->property("dialog").value<QObject*>(), "open");
  (void)test::processEventsUntil([&] { return scene.find("shareQrBox") != nullptr; });
  scene.frame();
  QQuickItem* box = scene.find("shareQrBox");
  if (!box) {
    ADD_FAILURE() << "no QR box";
    return {};
  }
  // Draws once more after the box has been found, so the grab shows it in place.
  scene.frame();
  // The box is measured in logical units but the grab is in device pixels. At a ratio of 2, a box
  // at (100, 50) that is 200 wide is cut out at (200, 100) and 400 wide.
  const QRectF rect = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
  const qreal ratio = scene.window().effectiveDevicePixelRatio();
  const QImage shot = scene.window().grabWindow();
  const QImage code = shot.copy(QRectF(rect.topLeft() * ratio, rect.size() * ratio).toRect());
  // A quiet zone around the box, as paper would give.
  QImage framed(code.width() + 80, code.height() + 80, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so the margin has to be filled before the code is drawn.
  framed.fill(Qt::white);
  // The margin is 40 on each side, half of the 80 added to each dimension. The painter is a
  // temporary, so painting has ended before the image is returned.
  QPainter(&framed).drawImage(40, 40, code);
  return framed;
}

TEST_F(ListScreens, SharingPostsFirstThenTheCodeAndCopyGiveTheLink) {
  const std::string id = newList("Films");
  start();
  (void)test::await(container->read(customListsProvider.future()));
  CustomListDetailModel detail(services(), id, "Films");
  detail.start();
  // The menu button appears only with the loaded record, so it serves as the sign that sharing can
  // start from a complete state.
  waitFor([&] { return detail.showMore(); }, "record loaded");
  int dialogs = 0;
  QObject::connect(&detail, &CustomListDetailModel::shareDialogRequested, [&] { ++dialogs; });
  backend->clearCalls();
  detail.share();
  waitFor([&] { return dialogs == 1; }, "dialog asked for");
  // The request must already be in the log when the dialog is asked for, since the link depends on
  // the token it creates.
  EXPECT_EQ(callsTo("POST", listsPath(ana) + id + "/share").size(), 1u);
  // The service makes the token, so the expected link is built from the stored value and not from
  // what the model says.
  const auto rows = backend->db().query("SELECT share_token FROM custom_lists WHERE id = ?", {id});
  const std::string token = rows.front()[0].text;
  const QString link = QString::fromStdString(ApiConfig::webBaseUrl() + "/l/" + token);
  EXPECT_EQ(detail.shareLink(), link);

  detail.copyLink();
  EXPECT_EQ(clipboard.text(), link);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Link copied to clipboard");

  // From here the code is checked as a phone would see it: drawn, saved as an image and read back
  // by a separate program.
  const QImage picture = shareDialogPicture(detail);
  ASSERT_FALSE(picture.isNull());
  test::TempDir dir;
  const QString png = QString::fromStdString((dir / "share.png").string());
  ASSERT_TRUE(picture.save(png));
  QProcess zbar;
  // Needs zbarimg on the search path. The raw option prints the content without the code type in
  // front, and -q leaves out the statistics.
  zbar.start("zbarimg", {"--raw", "-q", png});
  ASSERT_TRUE(zbar.waitForFinished(20000));
  // The tool ends its output with a line break, which has to go before the comparison.
  EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), link);
}

// The web base is the web host over https; the local stand-in's loopback
// host speaks plain http, so its link opens its page.
TEST_F(ListScreens, TheShareLinkEncodesItsTokenAfterTheWebBase) {
  ApiConfig::setWebHost("watch.ombrix.test");
  EXPECT_EQ(sharedListLink("abc"), "https://watch.ombrix.test/l/abc");
  // The slash and the question mark must be encoded too. Left as they are, they would split the
  // token into path segments or start a query.
  EXPECT_EQ(sharedListLink("a b/c?"), "https://watch.ombrix.test/l/a%20b%2Fc%3F");
  ApiConfig::setWebHost("127.0.0.1:8787");
  EXPECT_EQ(sharedListLink("abc"), "http://127.0.0.1:8787/l/abc");
  ApiConfig::setWebHost("");
  const QrMatrix code = qrMatrix(sharedListLink("abc"));
  // 21 modules is the side of the smallest standard QR code. The modules are stored as one flat
  // square, so a side of 21 means 441 values.
  EXPECT_GE(code.size, 21);
  EXPECT_EQ(code.modules.size(), static_cast<size_t>(code.size * code.size));
}

TEST_F(ListScreens, HoldingSelectOnDeleteInTvModeDeletesOnce) {
  // Must come before services(), which reads the TV flag at the moment it is called.
  test::TvModeOverride tv;
  const std::string id = newList("Films");
  start();
  (void)test::await(container->read(customListsProvider.future()));
  keep(customListsStateProvider);
  ListActionsModel actions(services());
  EXPECT_TRUE(actions.menuAsDialog());
  QQmlEngine engine;
  test::QuickScene scene(
      engine,
      QByteArray("import QtQuick\nimport Ombrix.Lists\n"
                 "Item { id: root\n"
                 "  property ListActionsModel actions\n"
                 "  ListActionsHost { anchors.fill: parent; actions: root.actions } }\n"),
      QUrl("qrc:/delete_dialog_test.qml"), 1280, 800, {{"actions", QVariant::fromValue(&actions)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  ASSERT_TRUE(actions.open(QString::fromStdString(id)));
  actions.chooseDelete();
  scene.settle();
  QQuickItem* confirm = scene.find("listDeleteConfirm");
  ASSERT_TRUE(confirm);
  // The button may exist before the dialog shows, and focus should be given only once it is
  // visible.
  ASSERT_TRUE(test::processEventsUntil([&] { return confirm->isVisible(); }));
  confirm->forceActiveFocus(Qt::TabFocusReason);
  ASSERT_EQ(scene.focused(), confirm);
  backend->clearCalls();
  // One press, six repeats and a release imitate a held key. The press may confirm, but neither
  // the repeats nor the release may send another delete.
  scene.press(Qt::Key_Select);
  for (int i = 0; i < 6; ++i) scene.press(Qt::Key_Select, Qt::NoModifier, true);
  scene.release(Qt::Key_Select);
  ASSERT_TRUE(test::processEventsUntil([&] { return !actions.deleting(); }));
  scene.settle();
  EXPECT_EQ(callsTo("DELETE", listsPath(ana) + id).size(), 1u);
}

}  // namespace
}  // namespace ombrix
