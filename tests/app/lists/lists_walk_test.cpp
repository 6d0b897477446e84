// The lists by the keyboard alone in the whole application: "/lists", the
// arrows to a card, Enter into the list, Enter on the focused share button,
// the share dialog (its Copy focused, never Revoke link), a click on Copy
// and the link's web page, Escape; then the reorder page, whose move-down on
// the second-to-last row leaves the focus on its move-up.
// Then the way a list is made: a film's page puts the film in the
// favourites (Tab, Enter) and, through its add-to-list sheet, in a new
// list (clicked, its name typed); home's row of lists leads to the new
// list's page with the film, and its share button to the share dialog,
// whose link carries the token the backend keeps.
#include <gtest/gtest.h>

#include "app/lists/custom_list_detail_model.h"
#include "core/api/api_config.h"
#include "providers/custom_list_cells.h"
#include "runtime/http/http_client.h"
#include "runtime/platform/clipboard.h"
#include "support/app_walk.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

class ListsWalk : public test::AppWalk {
 protected:
  // The web host is the stand-in's, as in the demo build.
  void SetUp() override {
    AppWalk::SetUp();
    const std::string base = backend->baseUrl();  // "http://127.0.0.1:<port>/api"
    ApiConfig::setWebHost(base.substr(7, base.size() - 7 - 4));
  }
  void TearDown() override {
    ApiConfig::setWebHost("");
    AppWalk::TearDown();
  }
};

TEST_F(ListsWalk, ShareByKeyboardThenReorderKeepsTheFocusOnTheMovedRow) {
  launch();
  ASSERT_NO_FATAL_FAILURE(signUpAndOnboard("lists-walker@example.com", panel));
  auto& cells = content()->container();
  auto actions = cells.read(customListActionsProvider);
  const CustomList films = test::await(actions->create("Films", std::nullopt, "movie"));
  const CustomList series = test::await(actions->create("Series", std::nullopt, "tv"));

  content()->router()->push("/lists");
  ASSERT_TRUE(at("/lists"));
  ASSERT_TRUE(processEventsUntil([&] { return visible("listCard-1") != nullptr; }, 20s));
  ASSERT_TRUE(focusOn("pageTabBar"));
  tap(Qt::Key_Down);
  ASSERT_TRUE(focusOn("listCard-0"));
  tap(Qt::Key_Right);
  ASSERT_TRUE(focusOn("listCard-1"));
  tap(Qt::Key_Left);
  ASSERT_TRUE(focusOn("listCard-0"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(at(QString::fromStdString("/lists/" + films.id)));

  ASSERT_TRUE(focusOn("listShare"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return visible("shareQrBox") != nullptr; }, 20s));
  // The dialog opens on Copy: Revoke link ends the share, so it never is
  // the default.
  ASSERT_TRUE(focusOn("shareCopy"));
  QQuickItem* link = visible("shareLinkText");
  ASSERT_TRUE(link);
  const QString shown = link->property("text").toString();
  ASSERT_TRUE(shown.startsWith(QString::fromStdString(ApiConfig::webBaseUrl() + "/l/")))
      << shown.toStdString();
  ASSERT_TRUE(visible("shareCopy"));
  click(visible("shareCopy"));
  EXPECT_EQ(Clipboard::system().text(), shown);
  // The link leads to the service's page of the list, which opens it in the
  // application.
  http::HttpClient web;
  const http::HttpResponse page = test::await(web.get(shown.toStdString()));
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Films"), std::string::npos);
  EXPECT_NE(page.body.find("ombrix://l/" + shown.section('/', -1).toStdString()), std::string::npos)
      << page.body;
  tap(Qt::Key_Escape);
  ASSERT_TRUE(processEventsUntil([&] { return visible("shareQrBox") == nullptr; }));

  tap(Qt::Key_Escape);
  ASSERT_TRUE(at("/lists"));
  ASSERT_TRUE(processEventsUntil([&] { return visible("listsReorder") != nullptr; }, 20s));
  ASSERT_TRUE(tabTo("listsReorder"));
  tap(Qt::Key_Return);
  const QString down = QString::fromStdString("down-" + films.id);
  ASSERT_TRUE(processEventsUntil([&] { return visible(down) != nullptr; }, 20s));
  ASSERT_TRUE(tabTo(down));
  tap(Qt::Key_Return);
  ASSERT_TRUE(focusOn(QString::fromStdString("up-" + films.id)));
  EXPECT_TRUE(visible("reorderSave")->isEnabled());
  (void)series;
}

TEST_F(ListsWalk, AFilmsFavouriteAndNewListLeadToTheListsShareDialog) {
  launch();
  ASSERT_NO_FATAL_FAILURE(signUpAndOnboard("lists-maker@example.com", panel));
  ASSERT_TRUE(uncovered());
  const std::optional<LocalChannel> film =
      firstLocal([](const LocalChannel& row) { return row.type == "movie"; });
  ASSERT_TRUE(film) << "the panel's films were imported";
  const QString link = QString::fromStdString("/channel/" + film->id);
  content()->router()->push(link);
  ASSERT_TRUE(at(link));

  // The favourite, by Tab and Enter: the heart fills, the backend holds it.
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* heart = visible("detailFavoriteButton");
    return heart && heart->isEnabled() && !inTransition(heart);
  }));
  ASSERT_TRUE(tabTo("detailFavoriteButton"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] {
    return visible("detailFavoriteButton")->property("filled").toBool();
  })) << "the heart stays empty";
  ASSERT_TRUE(processEventsUntil([&] {
    return backend->db().query("SELECT 1 FROM favorites WHERE channel_id = ?", {film->id}).size() ==
           1;
  })) << "the backend has no favourite of the film";

  // A new list, by the mouse: the add-to-list sheet, its create row, the
  // name typed into the dialog's field and Create; the sheet shows the new
  // list checked (it holds the film).
  click(visible("detailListButton"));
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* create = visible("addToListCreate");
    return create && !inTransition(create);
  }));
  click(visible("addToListCreate"));
  ASSERT_TRUE(processEventsUntil([&] { return visible("newListName") != nullptr; }));
  ASSERT_TRUE(focusOn("newListName-input"));
  type("Tonight");
  click(visible("newListCreate"));
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* row = visible("addToListRow_Tonight");
    return !visible("newListDialog") && row && row->property("checked").toBool();
  })) << "the new list is not checked";
  const auto lists = backend->db().query("SELECT id FROM custom_lists WHERE name = 'Tonight'", {});
  ASSERT_EQ(lists.size(), 1u);
  const std::string listId = lists[0][0].text;
  ASSERT_TRUE(processEventsUntil([&] {
    return backend->db()
               .query("SELECT 1 FROM custom_list_items WHERE list_id = ?", {listId})
               .size() == 1;
  })) << "the backend's list does not hold the film";
  tap(Qt::Key_Escape);
  ASSERT_TRUE(processEventsUntil([&] { return visible("addToListSheet") == nullptr; }));

  // Back home: its row of lists shows the new one, whose card opens the
  // list's page with the film.
  tap(Qt::Key_Escape);
  ASSERT_TRUE(at("/home"));
  ASSERT_TRUE(processEventsUntil([&] {
    if (location() != "/home") return true;
    if (QQuickItem* card = homeCardInView("myLists", "myListCard-0")) click(card);
    return location() != "/home";
  })) << homeState();
  ASSERT_TRUE(at(QString::fromStdString("/lists/" + listId)));
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* page = visible("customListDetailScreen");
    auto* model = page ? page->property("model").value<CustomListDetailModel*>() : nullptr;
    return model && model->cards() && model->cards()->count() == 1;
  })) << "the list's page shows the film";

  // The share button, clicked: the dialog's link carries the backend's
  // token; Copy puts it on the clipboard, Escape closes the dialog.
  ASSERT_TRUE(processEventsUntil([&] { return visible("listShare") != nullptr; }));
  click(visible("listShare"));
  ASSERT_TRUE(processEventsUntil([&] { return visible("shareLinkText") != nullptr; }));
  const auto tokens =
      backend->db().query("SELECT share_token FROM custom_lists WHERE id = ?", {listId});
  ASSERT_EQ(tokens.size(), 1u);
  ASSERT_FALSE(tokens[0][0].text.empty()) << "the backend shared nothing";
  const QString shown = visible("shareLinkText")->property("text").toString();
  EXPECT_TRUE(shown.endsWith("/l/" + QString::fromStdString(tokens[0][0].text)))
      << shown.toStdString();
  EXPECT_TRUE(visible("shareQrCode"));
  click(visible("shareCopy"));
  EXPECT_EQ(Clipboard::system().text(), shown);
  tap(Qt::Key_Escape);
  EXPECT_TRUE(processEventsUntil([&] { return visible("shareQrBox") == nullptr; }));
}

}  // namespace
}  // namespace ombrix
