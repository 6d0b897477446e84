// The lists by the keyboard alone in the whole application: "/lists", the
// arrows to a card, Enter into the list, Enter on the focused share button,
// the share dialog (its Copy focused, never Revoke link), a click on Copy
// and the link's web page, Escape; then the reorder page, whose move-down on
// the second-to-last row leaves the focus on its move-up.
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

}  // namespace
}  // namespace ombrix
