// One rating per title in the whole application: a film of Home's popular
// row, made a favourite and put on a list, shows the same rating (TMDB's) on
// its card in Popular, in Home's favourites, on the favourites page, on its
// list's page and in the ratings pill of its title page. The rows of the
// catalogue's own copies (Movies, recently added) show the source's rating,
// as the browse rows carry it.
#include <gtest/gtest.h>

#include "app/routes/app_router.h"
#include "providers/custom_list_cells.h"
#include "providers/favorites_cells.h"
#include "providers/popular_cells.h"
#include "runtime/router/route_extra.h"
#include "support/app_walk.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

class RatingsWalk : public test::AppWalk {
 protected:
  // The drawn cards under `root` titled `title` (a source's copy may add
  // its year): their rating texts ("" for a card without the rating mark).
  QStringList ratingsOn(QQuickItem* root, const QString& title) const {
    QStringList out;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
      if (!item->isVisible()) return;
      // The source's copy may carry its year after the title.
      const QString shownTitle = item->property("title").toString();
      if (item->inherits("ombrix::ChannelCardItem") &&
          (shownTitle == title || shownTitle.startsWith(title + " ("))) {
        out << (item->property("showRating").toBool() ? item->property("ratingText").toString()
                                                      : QString());
      }
      for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(root);
    return out;
  }
  // Waits until every card titled `title` under the item named `place`
  // shows `rating` (at least one card).
  void expectCards(const char* place, const QString& title, const QString& rating) {
    QStringList shown;
    EXPECT_TRUE(processEventsUntil(
        [&] {
          frame();
          QQuickItem* root = visible(QString::fromLatin1(place));
          shown = root ? ratingsOn(root, title) : QStringList();
          return !shown.empty() && shown.count(rating) == shown.size();
        },
        30s))
        << place << ": " << title.toStdString() << " shows " << shown.join(", ").toStdString()
        << ", not " << rating.toStdString();
  }
};

TEST_F(RatingsWalk, AFilmReadsTheSameRatingInEveryPlaceThatShowsTmdbs) {
  knowThePanelsTitles();
  launch();
  ASSERT_NO_FATAL_FAILURE(signUpAndOnboard("ratings-walker@example.com", panel));
  ASSERT_TRUE(uncovered());
  auto& cells = content()->container();

  // The first popular film: its rating is TMDB's (the backend's title).
  std::optional<Channel> film;
  ASSERT_TRUE(processEventsUntil(
      [&] {
        const PopularTitles popular = await(cells.read(popularMoviesProvider.future()));
        for (const Channel& c : popular.items) {
          if (c.tmdbId && c.tmdbRating.value_or(0) > 0) {
            film = c;
            break;
          }
        }
        return film.has_value();
      },
      30s));
  const QString title = QString::fromStdString(film->localizedTitle("en"));
  const QString rating = QString::number(*film->tmdbRating, 'f', 1);
  expectCards("homeSection-popularMovies", title, rating);

  // A favourite and an item of a list.
  ASSERT_TRUE(await(favoriteIdsNotifier(cells)->toggleChannel(*film)));
  auto actions = cells.read(customListActionsProvider);
  const CustomList list = await(actions->create("Tonight", std::nullopt, "movie"));
  await(actions->addItemForChannel(list.id, *film));

  expectCards("homeSection-favoriteMovies", title, rating);
  content()->appRouter().router().push(
      "/favorites",
      RouteExtraMap{{"title", std::string("Favorite Movies")}, {"kind", std::string("movie")}});
  ASSERT_TRUE(at("/favorites"));
  expectCards("favoritesPageScreen", title, rating);
  tap(Qt::Key_Escape);
  ASSERT_TRUE(at("/home"));
  content()->router()->push(QString::fromStdString("/lists/" + list.id));
  ASSERT_TRUE(at(QString::fromStdString("/lists/" + list.id)));
  expectCards("customListDetailScreen", title, rating);
  tap(Qt::Key_Escape);

  // Its page: the ratings pill leads with TMDB's score.
  content()->router()->push(
      QString::fromStdString("/detail/movie/" + std::to_string(*film->tmdbId)));
  QString pill;
  EXPECT_TRUE(processEventsUntil(
      [&] {
        QQuickItem* score = visible("ratingPillScore");
        pill = score ? score->property("text").toString() : QString();
        return pill == rating;
      },
      30s))
      << "the title page shows " << pill.toStdString() << ", not " << rating.toStdString();
}

}  // namespace
}  // namespace ombrix
