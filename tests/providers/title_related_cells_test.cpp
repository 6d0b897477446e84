/*
 * Checks how a title's similar titles, collection and ratings are worked out from canned detail
 * records. RelatedFixture replaces the backend and personal detail providers with lookups in two
 * tables; a missing backend record throws, a missing personal one gives no value. A test fills the
 * tables, and where needed stores local rows, before it awaits a cell. What survives depends on
 * both sides: a title is kept when a local row holds it or the film add-on can stream it, and a
 * kids profile needs a local row that passes its age filter.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/local/repositories/local_channel_repository.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/personal_tmdb_cells.h"
#include "providers/stand_in_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/title_related_cells.h"
#include "support/app_database_override.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;

// Records by key; a key without a record fails like an offline backend.
using RecordTable = std::map<std::pair<int64_t, std::string>, json>;

// The detail records of the backend (and of TMDB itself when
// `personal` holds any), a profile with source s1 and a film add-on, and
// local rows of the TMDB ids in `owned`.
struct RelatedFixture {
  // Declared first and so destroyed last: the directory outlives the container whose database lies
  // in it.
  test::TempDir dir;
  // Shared with the closures in the container, so a record a test adds after construction is found
  // when a cell asks for it.
  std::shared_ptr<RecordTable> backend = std::make_shared<RecordTable>();
  std::shared_ptr<RecordTable> personal = std::make_shared<RecordTable>();
  std::unique_ptr<state::ProviderContainer> container;

  // The profile goes into the container here, so a test sets the kids fields before it constructs
  // the fixture.
  explicit RelatedFixture(Profile profile = Profile{"p1"}) {
    StremioAddonEntry addon;
    addon.id = "a1";
    addon.manifest = StremioManifest::fromJson(
        {{"id", "org.x"}, {"name", "X"}, {"types", {"movie"}}, {"resources", {"stream"}}});
    // Builds the provider body for a table. The inner lambda holds its own shared pointer, as it
    // runs long after this constructor has returned.
    auto answer = [](const std::shared_ptr<RecordTable>& table) {
      return [table](state::Ref&, DetailKey key) -> QCoro::Task<json> {
        auto it = table->find({key.tmdbId, key.type});
        // Thrown inside the coroutine, so it surfaces as a failed future when a cell awaits the
        // record.
        if (it == table->end()) throw std::runtime_error("backend offline");
        co_return json(it->second);
      };
    };
    std::vector<state::ProviderOverride> overrides{
        test::appDatabaseIn(dir.path()),
        currentProfileProvider.overrideWithData(std::move(profile)),
        sourcesProvider.overrideWithData(ProfileScopedList<Source>(
            std::nullopt, std::vector<Source>{Source{.id = "s1", .isActive = true}})),
        stremioAddonsProvider.overrideWithData({addon}),
        hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>()),
        ombrixDetailProvider.overrideWith(
            state::FutureProvider<json>::family<DetailKey>(answer(backend))),
        personalTmdbDetailProvider.overrideWith(
            state::FutureProvider<std::optional<json>>::family<DetailKey>(
                [table = personal](state::Ref&, DetailKey key) -> QCoro::Task<std::optional<json>> {
                  auto it = table->find({key.tmdbId, key.type});
                  // Unlike the backend table, a miss is no failure here: it says that there is no
                  // personal detail.
                  if (it == table->end()) co_return std::nullopt;
                  co_return std::optional<json>(it->second);
                })),
    };
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  // Disposal is asynchronous, so it is awaited while the tables and the directory still exist.
  ~RelatedFixture() { await(container->dispose()); }

  // Gives source s1 a copy of the title. Without `certificationAge` the row keeps no age of its
  // own, which is enough for the tests that use an ordinary profile.
  void ownLocally(const std::string& id, int64_t tmdbId, const std::string& type,
                  std::optional<int64_t> certificationAge = std::nullopt) {
    LocalChannelsRowPatch row = LocalChannelsRowPatch::insert(id, "s1", id, type, id, id, 0);
    row.tmdbId = tmdbId;
    row.streamUrl = "http://panel.test/" + id;
    // Called once per row; s1's rows from earlier calls must remain, since the tests own several
    // titles at a time.
    await(container->read(localChannelRepositoryProvider)->diffApply({row}, "s1", true));
    if (certificationAge) {
      // A sync keeps TMDB enrichment: the certification is the enricher's.
      const int64_t age = *certificationAge;
      await(container->read(appDatabaseProvider)->batch([id, age](db::Connection& c) {
        c.prepare("UPDATE local_channels SET tmdb_certification_age = ? WHERE id = ?")
            .bindInt(1, age)
            .bindText(2, id)
            .run();
        return 0;
      }));
    }
  }
  // The type is added to each id because a film and a series can share a number. A failed cell
  // rethrows from the await, which the failure tests expect.
  std::vector<std::string> similarIds(const DetailKey& key) {
    std::vector<std::string> ids;
    for (const Channel& c : await(container->read(detailSimilarProvider(key).future())).items) {
      ids.push_back(c.id + "/" + c.type);
    }
    return ids;
  }
};

// The title whose page is open in these tests; its record sits under {10, "movie"}.
const DetailKey kFilm{10, "movie"};

// In the first case 11 takes the page's type, 12.0 is read as 12, and the entries with id 0 or no
// object at all fall out. 13 stays although it has no title. In the second case "similar_items"
// exists, so the valid ids 11 and 13 in "similar" are not used even though no item is usable.
TEST(TitleRelatedCells, SimilarTitlesComeFromTheirItemsElseFromTheirIds) {
  struct Case {
    const char* what;
    json record;
    std::vector<std::string> ids;
  } cases[] = {
      {"items with and without a usable id; a missing type is the page's",
       {{"similar_items",
         {{{"tmdb_id", 11}, {"title", "Eleven"}},
          {{"tmdb_id", 0}},
          "not an object",
          {{"tmdb_id", 12.0}, {"type", "series"}},
          {{"tmdb_id", 13}}}}},
       {"tmdb:11/movie", "tmdb:12/series", "tmdb:13/movie"}},
      {"items without a usable id hide the ids of \"similar\"",
       {{"similar_items", {{{"title", "No id"}}}}, {"similar", {11, 13}}},
       {}},
      {"ids: null dropped, 12.0 is 12, 0 and negatives dropped, failing records dropped",
       {{"similar", {nullptr, 12.0, 0, -3, 11, 99}}},
       {"tmdb:12/movie", "tmdb:11/movie"}},
      {"nothing similar", json::object(), {}},
  };
  // A new fixture per case keeps the records and rows of one from deciding what the next one
  // keeps.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RelatedFixture f;
    (*f.backend)[{10, "movie"}] = c.record;
    // Bare ids need a detail record of their own to become titles. 11, 12 and 13 get one and 99
    // doesn't, so its lookup throws and costs the list that entry alone.
    for (int64_t id : {11, 12, 13}) {
      (*f.backend)[{id, "movie"}] = {{"title", "Film " + std::to_string(id)}};
    }
    // 11 and 13 are owned, 12 only streams through the film add-on (for
    // the series entry, nothing streams series: dropped unless owned).
    f.ownLocally("own-11", 11, "movie");
    f.ownLocally("own-13", 13, "movie");
    // Without this row "tmdb:12/series" would be missing from the first case, because the add-on
    // streams films and not series.
    f.ownLocally("own-12s", 12, "series");
    EXPECT_EQ(f.similarIds(kFilm), c.ids);
  }
}

// The text "12" is not converted to a number, and it isn't dropped like null, 0 or -3: it fails
// the whole list, 11 included. The same goes for a missing record of the page's own title, while a
// missing record of a similar title just drops that title.
TEST(TitleRelatedCells, ATextIdInSimilarOrAFailingRecordFailsTheCell) {
  RelatedFixture f;
  (*f.backend)[{10, "movie"}] = {{"similar", {11, "12"}}};
  EXPECT_THROW(f.similarIds(kFilm), std::exception);
  EXPECT_THROW(f.similarIds(DetailKey{77, "movie"}), std::exception) << "no record";
}

// The age comes from the local row, as the records carry none: 6 is within the limit of 8, 16 is
// above it.
TEST(TitleRelatedCells, AKidsProfileKeepsOnlyTitlesWhoseLocalRowPassesItsFilter) {
  Profile kids{"p1"};
  kids.isKids = true;
  kids.kidsAge = 8;
  RelatedFixture f(kids);
  (*f.backend)[{10, "movie"}] = {
      {"similar_items", {{{"tmdb_id", 11}}, {{"tmdb_id", 12}}, {{"tmdb_id", 14}}}}};
  f.ownLocally("own-11", 11, "movie", 6);
  f.ownLocally("own-12", 12, "movie", 16);
  // 14 has no row and streams through the add-on: dropped for a kids profile.
  EXPECT_EQ(f.similarIds(kFilm), (std::vector<std::string>{"tmdb:11/movie"}));
}

// Tells two results apart: a record without a collection gives no value, while a collection whose
// parts are all filtered out still gives its id and name with an empty list.
TEST(TitleRelatedCells, ACollectionKeepsItsIdAndNameWhenNoPartIsLeft) {
  const json record = {
      {"collection", {{"id", 86311}, {"name", "The Coast Saga"}, {"parts", {{{"tmdb_id", 70}}}}}}};
  RelatedFixture f;
  (*f.backend)[{10, "movie"}] = record;
  (*f.backend)[{20, "movie"}] = {{"title", "No collection"}};
  const std::optional<CollectionPayload> collection =
      await(f.container->read(detailCollectionProvider(kFilm).future()));
  ASSERT_TRUE(collection);
  EXPECT_EQ(collection->id, 86311);
  EXPECT_EQ(collection->name, "The Coast Saga");
  EXPECT_EQ(collection->parts.size(), 1u) << "70 streams through the film add-on";

  // A kids profile has no row for 70: no part, the collection stays.
  Profile child{"p1"};
  // No age is set here; the part falls out for want of a local row, although the same add-on is
  // installed.
  child.isKids = true;
  RelatedFixture k(child);
  (*k.backend)[{10, "movie"}] = record;
  const std::optional<CollectionPayload> empty =
      await(k.container->read(detailCollectionProvider(kFilm).future()));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->id, 86311);
  EXPECT_TRUE(empty->parts.empty());

  EXPECT_FALSE(await(f.container->read(detailCollectionProvider(DetailKey{20, "movie"}).future())));
}

// The two lists differ in provider and score, 7.1 against 6.8, so the result shows which side
// supplied it. With both present the backend's list is taken whole, not merged with the personal
// one.
TEST(TitleRelatedCells, RatingsPreferTheBackendAndFallBackToThePersonalDetail) {
  const json backendRatings = {{{"provider", "imdb"}, {"score", 7.1}}};
  const json personalRatings = {{{"provider", "tmdb"}, {"score", 6.8}}};
  struct Case {
    const char* what;
    bool backendAnswers, personalCredential;
    json expected;
  } cases[] = {
      {"backend and personal", true, true, backendRatings},
      {"personal, backend offline", false, true, personalRatings},
      {"backend only", true, false, backendRatings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RelatedFixture f;
    // When the flag is false the key stays absent, and the table's lookup throws: that is the
    // offline backend of the second case.
    if (c.backendAnswers) (*f.backend)[{10, "movie"}] = {{"ratings", backendRatings}};
    if (c.personalCredential) (*f.personal)[{10, "movie"}] = {{"ratings", personalRatings}};
    EXPECT_EQ(await(f.container->read(detailRatingsProvider(kFilm).future())), c.expected);
  }
  // With nothing personal to fall back on, the backend's failure reaches the reader instead of an
  // empty list.
  RelatedFixture offline;
  EXPECT_THROW(await(offline.container->read(detailRatingsProvider(kFilm).future())),
               std::exception)
      << "no personal detail and no record";
}

}  // namespace
}  // namespace ombrix
