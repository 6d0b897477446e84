/*
 * Checks the list of versions the player offers for a film that exists in several sources and on
 * an add-on. The container mixes a real local database, filled through the channel repository,
 * with fixed answers for the profile, the sources, the hidden sets, the IMDb lookup and the add-on
 * streams. Reading the variants cell for one copy then joins the two worlds: the database gives
 * the local copies, while the film's TMDB number leads through the IMDb id to the streams. The
 * rows have to be written before that read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/local/repositories/local_channel_repository.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/player_quality_variants_cells.h"
#include "providers/stand_in_cells.h"
#include "providers/stremio_stream_cells.h"
#include "support/app_database_override.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

// The rows share a cleaned name and a TMDB number, which marks them as copies of one film; id,
// source and quality tell them apart. The id also serves as the reference within the source.
LocalChannelsRowPatch versionRow(const std::string& id, const std::string& source,
                                 const std::string& type, const std::string& quality,
                                 int64_t order) {
  LocalChannelsRowPatch row = LocalChannelsRowPatch::insert(
      id, source, id, type, "Coast Road " + quality, "Coast Road", order);
  row.quality = quality;
  row.tmdbId = 603;
  row.streamUrl = "http://panel.test/" + id;
  return row;
}

// A film with a copy in each of three sources, one of them switched off:
// the player lists the playing copy, the other active copy, then the
// title's add-on streams.
TEST(PlayerQualityVariantsCells, AFilmListsItsCopyFirstThenTheOtherCopiesThenItsAddonStreams) {
  test::TempDir dir;
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(test::appDatabaseIn(dir.path()));
  overrides.push_back(currentProfileProvider.overrideWith(
      [](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{"p1"}; }));
  overrides.push_back(
      sourcesProvider.overrideWith([](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
        // s3 is listed but inactive, so its copy must stay out although its row is in the
        // database.
        co_return ProfileScopedList<Source>(
            std::nullopt,
            std::vector<Source>{Source{.id = "s1", .name = "Home", .isActive = true},
                                Source{.id = "s2", .name = "Plus", .isActive = true},
                                Source{.id = "s3", .name = "Off", .isActive = false}});
      }));
  const auto imdbIds = state::FutureProvider<std::string>::family<ImdbIdRequest>(
      [](state::Ref&, ImdbIdRequest request) -> QCoro::Task<std::string> {
        // Any other number or type gets an empty id, so the stream below appears under tt0603 only
        // if the film's own number and type were passed on.
        co_return request.tmdbId == 603 && request.type == "movie" ? std::string("tt0603")
                                                                   : std::string();
      });
  const auto streams =
      state::FutureProvider<std::vector<StremioStreamEntry>>::family<StremioStreamRequest>(
          [](state::Ref&,
             StremioStreamRequest request) -> QCoro::Task<std::vector<StremioStreamEntry>> {
            StremioStreamEntry entry;
            entry.addonEntryId = "inst-1";
            entry.addonName = "Streams";
            // The request's id goes into the address, which lets the final comparison show which
            // title was asked for.
            entry.stream.url = "https://streams.test/" + request.id + ".mkv";
            entry.stream.name = "4K";
            co_return std::vector<StremioStreamEntry>{entry};
          });
  // Nothing is hidden by channel or category, so the missing third copy can be put down to its
  // inactive source.
  overrides.push_back(
      hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>()));
  overrides.push_back(hiddenCategoryNamesProvider.overrideWithData({}));
  overrides.push_back(imdbIdProvider.overrideWith(imdbIds));
  overrides.push_back(stremioStreamsProvider.overrideWith(streams));
  state::ProviderContainer container(std::move(overrides));
  auto channels = container.read(localChannelRepositoryProvider);
  // Each call hands over the rows of the one source it names, so the three copies take three
  // calls.
  await(channels->diffApply({versionRow("film-a", "s1", "movie", "720p", 0)}, "s1"));
  await(channels->diffApply({versionRow("film-b", "s2", "movie", "1080p", 0)}, "s2"));
  await(channels->diffApply({versionRow("film-c", "s3", "movie", "SD", 0)}, "s3"));

  const std::vector<QualityVariant> versions =
      await(container.read(playerQualityVariantsProvider("film-a").future()));
  std::vector<std::string> ids;
  ids.reserve(versions.size());
  for (const QualityVariant& v : versions) ids.push_back(v.channelId);
  // The opened copy leads. The add-on entry has no database row, so its id is put together from
  // "stremio", the installed add-on's id inst-1 and the stream address.
  EXPECT_EQ(ids, (std::vector<std::string>{"film-a", "film-b",
                                           "stremio:inst-1:https://streams.test/tt0603.mkv"}));
  // The size is asserted before the entries are indexed.
  ASSERT_EQ(versions.size(), 3u);
  // The name comes from the source list, since the row itself holds just the id s2.
  EXPECT_EQ(versions[1].sourceName, "Plus");
  EXPECT_EQ(versions[1].quality, "1080p");
  // The stream has no quality set of its own here; "4K" comes from its name.
  EXPECT_EQ(versions[2].quality, "4K");
  EXPECT_TRUE(versions[2].isAddon());
  // The container is closed while the temporary directory with its database still exists.
  await(container.dispose());
}

}  // namespace
}  // namespace ombrix
