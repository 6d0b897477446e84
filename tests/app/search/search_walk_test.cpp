// Search in the real application over the stand-in backend and a stand-in
// panel whose films play: the rail's search entry, a film's name typed into
// the field, its result opening the film's page, whose play control plays
// the film from the panel (decoded frames). By the keyboard (Tab to the
// rail's entry, the arrows down to the result, Enter), then by the mouse
// (the entry, the result and the play control clicked); Back from the page
// returns to the results of the same query.
#include <gtest/gtest.h>

#include <QUrl>

#include "core/player/playback_request.h"
#include "runtime/router/router.h"
#include "support/app_walk.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

class SearchWalk : public test::AppWalk {
 protected:
  SearchWalk() : AppWalk(test::smallDemoPanel()) {}

  std::optional<PlaybackRequest> playerRequest() const {
    return PlaybackRequest::fromExtra(content()->appRouter().router().state().extra);
  }
  // What the search page shows, for a failure's message.
  std::string searchShown() const {
    std::string out;
    for (const char* part :
         {"search-idle", "search-results", "search-loading", "search-error", "search-no-results",
          "searchSections", "searchGrid", "search-section-movies", "search-section-live"})
      if (visible(part)) out += std::string(" ") + part;
    QQuickItem* field = visible("searchField-input");
    return out + ", field \"" + (field ? field->property("text").toString().toStdString() : "") +
           "\"";
  }
  // The first card of the shown query's films.
  QQuickItem* firstFilmResult() const {
    QQuickItem* films = visible("search-section-movies");
    QQuickItem* row = films ? firstNamed(films, "searchRow-") : nullptr;
    return row ? firstNamed(row, "searchCard-") : nullptr;
  }
  // The first visible item under `item` whose name begins with `prefix`
  // and, for a card, is its row's first.
  static QQuickItem* firstNamed(QQuickItem* item, const QString& prefix) {
    if (!item->isVisible()) return nullptr;
    const QString name = item->objectName();
    if (name.startsWith(prefix) && (prefix != "searchCard-" || name.endsWith("-0"))) return item;
    for (QQuickItem* child : item->childItems())
      if (QQuickItem* found = firstNamed(child, prefix)) return found;
    return nullptr;
  }
  // The film plays from the panel: its request names it, the panel serves
  // its file, and the player draws its frames; Back closes it onto the
  // film's page.
  void expectTheFilmPlays(const LocalChannel& film) {
    ASSERT_TRUE(at("/player"));
    const std::optional<PlaybackRequest> request = playerRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->channelId(), film.id);
    const std::string url = request->streamUrl();
    EXPECT_NE(url.find("/movie/"), std::string::npos) << url;
    EXPECT_TRUE(framesDrawnOf(url, 60s));
    EXPECT_TRUE(
        panel.server().requests(QUrl(QString::fromStdString(url)).path().toStdString()).size() > 0)
        << url;
    closePlayer();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(at(QString::fromStdString("/channel/" + film.id)));
  }
};

TEST_F(SearchWalk, AFilmFoundByItsNamePlaysFromItsPage) {
  // The player draws (and so decodes) only with a display that has OpenGL.
  if (test::handOverToXvfb("SearchWalk.AFilmFoundByItsNamePlaysFromItsPage", "1280x800x24")) return;
  launch();
  ASSERT_NO_FATAL_FAILURE(signUpAndOnboard("search.viewer@example.com", panel));
  ASSERT_TRUE(uncovered());
  const std::optional<LocalChannel> film =
      firstLocal([](const LocalChannel& row) { return row.type == "movie"; });
  ASSERT_TRUE(film) << "the panel's films were imported";
  // The name as its card shows it, without the year the panel appends.
  const QString name = QString::fromStdString(film->cleanedName).section(" (", 0, 0);
  const QString page = QString::fromStdString("/channel/" + film->id);

  // The keyboard: Tab to the rail's search entry, Enter; the name typed
  // into the field that holds the focus; Down to the first film result,
  // Enter opens its page, whose play control Tab reaches.
  ASSERT_TRUE(processEventsUntil([&] { return visible("side-navigation-search") != nullptr; }));
  ASSERT_TRUE(tabTo("side-navigation-search"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/search"));
  ASSERT_TRUE(focusOn("searchField-input"));
  type(name);
  ASSERT_TRUE(processEventsUntil([&] { return firstFilmResult() != nullptr; }))
      << "no film result for " << name.toStdString() << ":" << searchShown();
  const QString card = firstFilmResult()->objectName();
  for (int i = 0; i < 6 && focusedName() != card; ++i) tap(Qt::Key_Down);
  ASSERT_TRUE(focusOn(card));
  tap(Qt::Key_Return);
  ASSERT_TRUE(at(page));
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* play = visible("detailPlayButton");
    return play && play->isEnabled();
  }));
  ASSERT_TRUE(tabTo("detailPlayButton"));
  tap(Qt::Key_Return);
  ASSERT_NO_FATAL_FAILURE(expectTheFilmPlays(*film));

  // Back from the page: the results of the same query.
  tap(Qt::Key_Escape);
  ASSERT_TRUE(at("/search"));
  ASSERT_TRUE(processEventsUntil([&] { return firstFilmResult() != nullptr; }));
  QQuickItem* field = visible("searchField-input");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->property("text").toString(), name);

  // The mouse: the result clicked opens the page; its play control clicked
  // plays the film.
  click(firstFilmResult());
  ASSERT_TRUE(at(page));
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* play = visible("detailPlayButton");
    return play && play->isEnabled() && !inTransition(play);
  }));
  click(visible("detailPlayButton"));
  ASSERT_NO_FATAL_FAILURE(expectTheFilmPlays(*film));
}

}  // namespace
}  // namespace ombrix
