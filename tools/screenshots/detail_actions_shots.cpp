/*
 * Renders the title page's sheets, menus and related rows to pictures through the `shoot`
 * callback, with made-up data behind them. actionShotOverrides swaps the providers for fixed
 * answers, and two containers are built from it, one with custom lists and one without.
 * shootDetailActions makes one pass with the TV override off and one with it on, building new
 * models in each pass. The order within a pass matters: set the override, build the model, let the
 * event loop run, then shoot. The containers are declared before the loops so that they outlive
 * the models holding pointers to them.
 */
#include "detail_actions_shots.h"

#include <QCoreApplication>

#include "app/details/add_to_list_sheet_model.h"
#include "app/details/detail_more_actions_model.h"
#include "app/details/detail_sections_model.h"
#include "app/details/episode_actions.h"
#include "providers/credits_cells.h"
#include "providers/custom_list_cells.h"
#include "providers/download_cells.h"
#include "providers/favorites_cells.h"
#include "providers/source_status_cells.h"
#include "providers/title_related_cells.h"
#include "providers/title_versions_cells.h"
#include "providers/videos_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

// The source, stream address and creation date are the same for each item, and the date is fixed
// rather than read from the clock, so every run builds equal items. The TMDB fields keep their
// defaults until the caller fills them in.
Channel actionShotItem(std::string id, std::string type, std::string name) {
  return Channel{.id = std::move(id),
                 .sourceId = "src",
                 .sourceLocalRef = std::string("ref"),
                 .name = std::move(name),
                 .streamUrl = "http://panel.test/1.ts",
                 .type = std::move(type),
                 .createdAt = DateTime::local(2024, 1, 1)};
}

CustomList actionShotList(std::string id, std::string name, int64_t count) {
  CustomList list;
  list.id = std::move(id);
  list.name = std::move(name);
  list.itemCount = count;
  return list;
}

// `withLists` changes only the custom lists; all other answers are the same in both containers.
// The coroutines here have no co_await, so each one finishes without suspending once it runs.
std::vector<state::ProviderOverride> actionShotOverrides(bool withLists) {
  std::vector<state::ProviderOverride> o;
  o.push_back(favoritesListOverride(FavoritesList{}));
  o.push_back(hasActiveIptvSourceProvider.overrideWithValue(true));
  // Both progress families have the same type, so one loop over their addresses can give them the
  // same override.
  for (const auto* cells : {&channelProgressProvider, &seriesProgressProvider}) {
    o.push_back(cells->overrideWith(state::FutureProvider<ChannelProgress>::family<std::string>(
        [](state::Ref&, std::string id) -> QCoro::Task<ChannelProgress> {
          ChannelProgress p;
          // Only the id "film" has progress: 7300 of 7600 seconds, about 96 percent watched. The
          // series and the channel get a default ChannelProgress.
          if (id == "film") {
            p.progressSeconds = 7300;
            p.durationSeconds = 7600;
          }
          co_return p;
        })));
  }
  // `withLists` lives in the lambda's closure, not in the coroutine's frame. It is read before any
  // suspension; a co_await added above it would make the read depend on the closure still being
  // alive.
  o.push_back(customListsProvider.overrideWith([withLists](
                                                   state::Ref&) -> QCoro::Task<CustomListsRef> {
    std::vector<CustomList> lists;
    if (withLists) {
      lists = {actionShotList("l1", "Weekend", 4), actionShotList("l2", "Films", 12),
               actionShotList("l3", "With the kids", 7)};
    }
    // The pointer is never null: without lists it refers to an empty list.
    co_return std::make_shared<const ProfileScopedList<CustomList>>(std::nullopt, std::move(lists));
  }));
  // Whatever the key, the answer is the list "l2". That id has to match one in customListsProvider
  // above, so that the sheet with three lists shows a title that is already in one of them.
  o.push_back(listsForChannelProvider.overrideWith(
      state::FutureProvider<CustomListsRef>::family<ListMembershipKey>(
          [](state::Ref&, ListMembershipKey) -> QCoro::Task<CustomListsRef> {
            co_return std::make_shared<const ProfileScopedList<CustomList>>(
                std::nullopt, std::vector<CustomList>{actionShotList("l2", "Films", 12)});
          })));
  // The related rows of the film.
  o.push_back(detailVideosProvider.overrideWith(
      state::FutureProvider<std::vector<TmdbVideo>>::family<DetailVideosParams>(
          [](state::Ref&, DetailVideosParams) -> QCoro::Task<std::vector<TmdbVideo>> {
            co_return std::vector<TmdbVideo>{
                TmdbVideo{.id = "1",
                          .name = "Official Trailer",
                          .type = "Trailer",
                          .url = "https://v.test/1"},
                TmdbVideo{.id = "2",
                          .name = "Behind the harbour",
                          .type = "Featurette",
                          .url = "https://v.test/2"},
                TmdbVideo{
                    .id = "3", .name = "Teaser", .type = "Teaser", .url = "https://v.test/3"}};
          })));
  o.push_back(detailCreditsProvider.overrideWith(
      state::FutureProvider<std::vector<CastMember>>::family<DetailKey>(
          [](state::Ref&, DetailKey) -> QCoro::Task<std::vector<CastMember>> {
            // The entries differ on purpose: a director with no character set, three actors with a
            // character, and one whose character is an empty string.
            co_return std::vector<CastMember>{
                CastMember{.id = 1, .name = "Ines Marlow", .isDirector = true},
                CastMember{.id = 2, .name = "Tom Ashby", .character = "Pilot"},
                CastMember{.id = 3, .name = "Rhea Quinn", .character = "Harbour master"},
                CastMember{.id = 4, .name = "Dev Okafor", .character = ""},
                CastMember{.id = 5, .name = "Lena Brandt", .character = "Dr. Moreau"}};
          })));
  o.push_back(detailCollectionProvider.overrideWith(
      state::FutureProvider<std::optional<CollectionPayload>>::family<DetailKey>(
          [](state::Ref&, DetailKey) -> QCoro::Task<std::optional<CollectionPayload>> {
            // A collection with two parts but an empty name, so the rows get titles without a
            // collection name to go with them.
            co_return CollectionPayload{
                .id = 9,
                .name = "",
                .parts = {actionShotItem("tmdb:11", "movie", "Harbour Lights"),
                          actionShotItem("tmdb:12", "movie", "Harbour Lights II")}};
          })));
  o.push_back(detailSimilarProvider.overrideWith(state::FutureProvider<RelatedTitles>::family<
                                                 DetailKey>([](state::Ref&, DetailKey)
                                                                -> QCoro::Task<RelatedTitles> {
    RelatedTitles t;
    // The ids are built from the names, for example "tmdb:Salt", so they stay distinct only while
    // the names do.
    for (const char* name : {"Low Tide", "The Lighthouse Keeper", "Salt", "North Pier", "Fog Bank"})
      t.items.push_back(actionShotItem(std::string("tmdb:") + name, "movie", name));
    co_return t;
  })));
  o.push_back(channelQualityVariantsProvider.overrideWith(
      state::FutureProvider<ChannelQualityVariants>::family<std::string>(
          [](state::Ref&, std::string) -> QCoro::Task<ChannelQualityVariants> {
            co_return ChannelQualityVariants{};
          })));
  return o;
}

// Runs the event loop up to 50 times, each for at most 5 ms, so a call takes roughly a quarter of
// a second at worst. Repeating matters because handling one event can queue another. It waits for
// no particular condition.
void settleActions() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

// Takes nine pictures per size: three more-actions sheets, two add-to-list sheets, the new-list
// dialog, the episode menu, the question and the rows. With two sizes off TV and one on TV that
// makes 27. `ok &=` does not short-circuit, so a failed picture turns the result false but the
// remaining ones are still taken.
bool shootDetailActions(const ShootFile& shoot) {
  const QString file = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/DetailActionsShot.qml");
  state::ProviderContainer container(actionShotOverrides(true));
  state::ProviderContainer noLists(actionShotOverrides(false));
  bool ok = true;

  Channel film = actionShotItem("film", "movie", "Harbour Lights");
  film.tmdbId = 603;
  film.tmdbYear = 1999;
  film.tmdbRating = 7.4;
  Channel series = actionShotItem("series", "series", "Coast Road");
  series.tmdbId = 1399;
  series.tmdbYear = 2021;
  // Unlike the film and the series, the channel gets no TMDB id, so its sheet is built from an
  // item without one.
  Channel live = actionShotItem("live", "live", "Northern News HD");

  const auto sizesFor = [](bool tv) {
    return tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
              : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
  };
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    const QString prefix = tv ? "tv-" : "";
    for (const auto& [name, title] : std::vector<std::pair<const char*, Channel>>{
             {"film", film}, {"series", series}, {"live", live}}) {
      DetailMoreActionsServices services;
      services.container = &container;
      services.tv = tv;
      // The model lives on the stack for one title, and the QVariant below carries only its
      // address. It must stay in scope until its last shoot call has returned.
      DetailMoreActionsModel more(services, DetailMoreActionsInputs{.title = title});
      settleActions();
      for (const auto& [width, height] : sizesFor(tv)) {
        ok &= shoot(
            file, {{"more", QVariant::fromValue(&more)}}, width, height,
            QString("%1title-more-actions-%2-%3x%4").arg(prefix).arg(name).arg(width).arg(height),
            "moreSheet");
      }
    }
    // The same film goes into both containers, so the "lists" and "empty" pictures differ only in
    // the custom lists available.
    for (const auto& [name, cells] : std::vector<std::pair<const char*, state::ProviderContainer*>>{
             {"lists", &container}, {"empty", &noLists}}) {
      AddToListSheetModel lists(cells, film, Clock::system());
      settleActions();
      for (const auto& [width, height] : sizesFor(tv)) {
        ok &= shoot(
            file, {{"lists", QVariant::fromValue(&lists)}}, width, height,
            QString("%1title-add-to-list-%2-%3x%4").arg(prefix).arg(name).arg(width).arg(height),
            "listSheet");
        // The new-list dialog is shot once per size, from the pass that has lists. The comparison
        // goes through std::string because comparing two char pointers would compare addresses,
        // not text.
        if (std::string(name) == "lists") {
          ok &= shoot(file, {{"lists", QVariant::fromValue(&lists)}}, width, height,
                      QString("%1title-new-list-%2x%3").arg(prefix).arg(width).arg(height),
                      "newList");
        }
      }
    }
    // Both callbacks are empty, so nothing happens if the menu calls them.
    EpisodeActionsMenuModel episode(
        4, "The Lighthouse", true, [] {}, [] {}, tv);
    PreviousEpisodesPromptModel previous(1, 4);
    for (const auto& [width, height] : sizesFor(tv)) {
      ok &= shoot(file, {{"episode", QVariant::fromValue(&episode)}}, width, height,
                  QString("%1title-episode-actions-%2x%3").arg(prefix).arg(width).arg(height),
                  "episodeMenu");
      ok &= shoot(file, {{"previous", QVariant::fromValue(&previous)}}, width, height,
                  QString("%1title-previous-episodes-%2x%3").arg(prefix).arg(width).arg(height),
                  "previousDialog");
    }
    // The film's related rows.
    DetailSectionsServices rowServices;
    rowServices.container = &container;
    rowServices.tv = tv;
    DetailSectionsModel rows(rowServices);
    // The title must be set before settling, since it tells the model what to load. The id 603 is
    // the film's own, though the overridden related-row providers ignore the key and answer the
    // same for any title.
    rows.setTitle("film", DetailKey{603, "movie"}, false);
    settleActions();
    for (const auto& [width, height] : sizesFor(tv)) {
      ok &=
          shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/DetailSectionsShot.qml"),
                {{"given", QVariant::fromValue(&rows)}}, width, height,
                QString("%1title-related-rows-%2x%3").arg(prefix).arg(width).arg(height), nullptr);
    }
  }
  // The last pass leaves the override at true. Clearing it keeps TV mode from leaking into
  // whatever is shot next in the same process.
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
