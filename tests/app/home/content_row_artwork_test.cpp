// Landscape home rows over a real detail cache and the stand-in backend:
// each batch of 20 cards reads its artwork once and redraws its cards with
// it; poster rows ask for none.
#include <gtest/gtest.h>

#include "app/home/content_row_model.h"
#include "backend/routes.h"
#include "backend/standin_titles.h"
#include "providers/favorites_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_status_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

using test::await;

class ContentRowArtwork : public test::BackendTest {
 protected:
  void SetUp() override {
    test::BackendTest::SetUp();
    const std::string user = signUp("row-artwork@example.com");
    Profile profile;
    profile.name = "Main";
    profile.id = standin::insertProfile(backend->db(), user, {{"name", "Main"}}, 1000);
    metadataPath = "/profiles/" + profile.id + "/tmdb/metadata";
    std::vector<state::ProviderOverride> o{
        standinClientOverride(),
        currentProfileProvider.overrideWithData(profile),
        test::appDatabaseIn(dir.path()),
        hasMultipleSourcesProvider.overrideWithValue(false),
        sourceNameMapProvider.overrideWithValue(std::map<std::string, std::string>{}),
        favoritesListOverride(FavoritesList{})};
    container = std::make_unique<state::ProviderContainer>(std::move(o));
    // Film 1000 of the first batch and film 1021 of the second have a
    // cached backdrop; the others have nothing anywhere.
    for (const int64_t id : {1000, 1021}) {
      await(container->read(localDetailCacheRepositoryProvider)
                ->putJson(id, "movie", {{"backdrop_url", "backdrop-" + std::to_string(id)}}));
    }
    for (int i = 0; i < 25; ++i) {
      Channel c{.id = "m" + std::to_string(i),
                .sourceId = "s1",
                .name = "Film " + std::to_string(i),
                .streamUrl = "",
                .type = "movie",
                .createdAt = DateTime::local(2025, 1, 1)};
      c.tmdbId = 1000 + i;
      films.push_back(std::move(c));
    }
  }
  void TearDown() override {
    row.reset();
    if (container) await(container->dispose());
    container.reset();
    test::BackendTest::TearDown();
  }
  void open(HomeCardStyle style) {
    ContentRowModel::Services s;
    s.container = container.get();
    row = std::make_unique<ContentRowModel>(
        s, ContentRowModel::Options{.title = "Films", .cardStyle = style, .maxItems = 30}, films);
  }
  std::string backdropOf(size_t i) const {
    return row->cards()->channels().at(i).tmdbBackdropUrl.base.value_or("");
  }

  test::TempDir dir;
  std::string metadataPath;
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<Channel> films;
  std::unique_ptr<ContentRowModel> row;
};

TEST_F(ContentRowArtwork, EachBatchOfTwentyRedrawsItsCardsWithItsArtwork) {
  open(HomeCardStyle::wide);
  ASSERT_TRUE(test::processEventsUntil([&] {
    return backdropOf(0) == "backdrop-1000" && backdropOf(21) == "backdrop-1021";
  })) << "first batch: "
      << backdropOf(0) << ", second: " << backdropOf(21);
  EXPECT_EQ(backdropOf(1), "") << "a card without artwork is left as it was";
  EXPECT_EQ(backend->count("POST", metadataPath), 2U)
      << "one request per batch, for the entries the cache lacked";
  EXPECT_EQ(row->cards()->count(), 25);
}

TEST_F(ContentRowArtwork, PosterRowsAskForNone) {
  open(HomeCardStyle::poster);
  (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(backdropOf(0), "");
  EXPECT_EQ(backend->count("POST", metadataPath), 0U);
}

}  // namespace
}  // namespace ombrix
