// The title page's more-actions sheet in the real application over the
// stand-in backend and panel: Tab to "More actions", Enter opens the sheet,
// the arrows reach "Add to list", Enter opens the lists page, Escape returns
// with the focus on that row, and "Mark as watched" says so; a similar
// title's card opens its page. Then the same road under the TV flag, where
// the sheet is a dialog without the share row.
#include <gtest/gtest.h>

#include "app/details/detail_actions_model.h"
#include "providers/local_database_cells.h"
#include "support/app_walk.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

class TitleActionsWalk : public test::AppWalk {
 protected:
  void SetUp() override {
    AppWalk::SetUp();
    knowThePanelsTitles();
  }
  // A film whose TMDB id the sync resolved and pushed, so the backend
  // serves its page (with its similar titles) as one the profile owns.
  std::optional<LocalChannel> firstFilm() {
    std::optional<LocalChannel> film;
    (void)processEventsUntil(
        [&] {
          auto db = content()->container().read(appDatabaseProvider);
          for (LocalChannel& row : await(db->localChannels().select())) {
            if (row.type != "movie" || !row.tmdbId) continue;
            if (backend->db()
                    .query("SELECT 1 FROM user_catalog WHERE type = 'movie' AND tmdb_id = ?",
                           {*row.tmdbId})
                    .empty())
              continue;
            film = std::move(row);
            return true;
          }
          return false;
        },
        30s);
    return film;
  }
  DetailActionsModel* actions() {
    QQuickItem* page = visible("channelDetailScreen");
    return page ? page->property("actionsModel").value<DetailActionsModel*>() : nullptr;
  }
  bool toastReads(const QString& text) {
    QString shown;
    const bool read = processEventsUntil([&] {
      DetailActionsModel* a = actions();
      if (!a || !a->moreActions() || !a->moreActions()->feedback()->shown()) return false;
      shown = a->moreActions()->feedback()->text();
      return shown == text;
    });
    if (!read) ADD_FAILURE() << "the toast reads \"" << shown.toStdString() << '"';
    return read;
  }
  // Opens the sheet from the more-actions control and walks it; the film
  // is `watched` before the walk presses "Mark as watched".
  void walkTheSheet(int selectKey, bool shareRow, bool watched) {
    ASSERT_TRUE(tabTo("detailMoreButton"));
    tap(selectKey);
    ASSERT_TRUE(focusOn("detailAction_watched"));
    ASSERT_EQ(visible("detailAction_share") != nullptr, shareRow);
    tap(Qt::Key_Down);
    ASSERT_TRUE(focusOn("detailAction_lists"));
    tap(selectKey);
    ASSERT_TRUE(focusOn("listsPageBack"));
    tap(Qt::Key_Escape);
    ASSERT_TRUE(focusOn("detailAction_lists"));
    tap(Qt::Key_Up);
    ASSERT_TRUE(focusOn("detailAction_watched"));
    // The row shows the title's state once its history has loaded.
    ASSERT_TRUE(processEventsUntil([&] {
      return actions()->moreActions()->rowData("watched").value("success").toBool() == watched;
    })) << "the watched row shows "
        << (watched ? "watched" : "not watched");
    tap(selectKey);
    ASSERT_TRUE(toastReads(watched ? "Marked as unwatched" : "Marked as watched"));
    tap(Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return !visible("detailMoreActions"); }));
  }
};

TEST_F(TitleActionsWalk, TheSheetWalksByKeysAndASimilarCardOpensItsPage) {
  launch();
  signUpAndOnboard("title.actions@example.com", panel);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(uncovered());
  const std::optional<LocalChannel> film = firstFilm();
  ASSERT_TRUE(film);
  const QString link = QString::fromStdString("/channel/" + film->id);
  content()->router()->push(link);
  ASSERT_TRUE(at(link));
  ASSERT_TRUE(processEventsUntil([&] { return visible("detailMoreButton") != nullptr; }, 20s));
  walkTheSheet(Qt::Key_Return, true, false);
  if (HasFatalFailure()) return;

  // A similar title's card opens that title's page.
  // The row slides in once and its cards may be given again as the page's
  // cells settle: each try finds the card anew, scrolls to it and clicks it
  // once it holds still (its row's entrance over), until the page opens.
  ASSERT_TRUE(processEventsUntil([&] { return visible("detailSimilarRow") != nullptr; }, 20s));
  QQuickItem* scroller = visible("detailScroller");
  ASSERT_TRUE(scroller);
  ASSERT_TRUE(processEventsUntil([&] {
    if (location() != link) return true;
    QQuickItem* row = visible("detailSimilarRow");
    QPointer<QQuickItem> card = row ? visibleUnder(row, "relatedCard-0") : nullptr;
    if (!card) return false;
    scroller->setProperty("contentY",
                          row->mapToItem(scroller->childItems().first(), QPointF(0, 0)).y());
    const QRectF before = card->mapRectToScene(card->boundingRect());
    frame();
    if (!card || card->mapRectToScene(card->boundingRect()) != before) return false;
    click(card);
    return location() != link;
  })) << "a click on a similar card opens its page";
  EXPECT_TRUE(location().startsWith("/detail/") || location().startsWith("/channel/"))
      << location().toStdString();

  // The TV form: a dialog, the remote's keys, no share row.
  quit();
  test::TvModeOverride tv;
  openPreferences();
  launch({1920, 1080});
  ASSERT_TRUE(at("/home", 30s));
  content()->router()->go(link);
  ASSERT_TRUE(at(link));
  ASSERT_TRUE(focusOn("detailPlayButton", 20s));
  // The desktop walk marked the film watched; here the press undoes it.
  walkTheSheet(Qt::Key_Select, false, true);
}

}  // namespace
}  // namespace ombrix
