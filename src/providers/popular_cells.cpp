/*
 * Builds the lists of popular films and series for the current profile, and a mixed preview for
 * onboarding. For a list, fetchPopular gathers profile, sources and addons into a shared
 * PopularBuild, has appMetaSwr supply an answer, and lets popularList reduce it to titles that the
 * sources hold and the profile has not hidden. The fetch, the local fallback and the dispose hook
 * work on that same build. A profile can change during a wait, so the build checks that it is
 * still current before going on. Catalogue-indexed events can start the whole path again.
 */
#include "providers/popular_cells.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>

#include <QCoro/QCoroTask>

#include "base/async/cancel_token.h"
#include "core/api/backend_client.h"
#include "core/home/popular_titles.h"
#include "providers/api_cells.h"
#include "providers/app_meta_swr.h"
#include "providers/catalogue_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

const state::Family<state::FutureProvider<PopularPreview>, std::string>
    onboardingPopularPreviewProvider = state::FutureProvider<PopularPreview>::family<std::string>(
        [](state::Ref& ref, std::string profileId) {
          return loadOnboardingPopularPreview(ref, std::move(profileId));
        },
        state::ProviderOptions{}.named("onboardingPopularPreviewProvider"));

// A disabled addon doesn't count even if its manifest offers the type, and an empty list gives
// false.
bool addonStreamsType(const std::vector<StremioAddonEntry>& addons, const std::string& type) {
  return std::any_of(addons.begin(), addons.end(), [&type](const StremioAddonEntry& addon) {
    return addon.isEnabled && addon.manifest.providesStream(type);
  });
}

namespace {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

// What one build of a popular list works with.
struct PopularBuild {
  std::string type;
  // Filled once the profile has loaded; fetchPopularText dereferences its profile id, so no fetch
  // may start earlier.
  ProfileStateScope scope;
  std::optional<int64_t> kidsAge;
  std::vector<std::string> sourceIds;
  // Set only when the profile has no sources and an enabled addon streams the type.
  bool includeUnowned = false;
  // While true, no local fallback is offered, neither through appMetaSwr's option nor in
  // popularList.
  bool firstSetup = false;
  bool fetched = false;
  CancelToken cancel;
  // Assigning an empty subscription ends the listening.
  state::StreamSubscription indexed;
  std::shared_ptr<LocalChannelRepository> channels;
  std::shared_ptr<LocalCatalogueBrowseRepository> browse;
};

// Decoded items, or the local fallback's titles (already filtered).
struct PopularAnswer {
  std::vector<Channel> items;
  bool local = false;
};

void logPopular(const PopularBuild& build, const std::weak_ptr<state::Ref>& cell,
                const std::string& what, const std::exception& e) {
  // The cell is held weakly because a fetch can end after its cell was disposed; a request
  // cancelled that way leaves no warning.
  const auto ref = cell.lock();
  if (!ref || !ref->mounted()) return;
  AppLogger::instance().warning("popular",
                                "[popular:" + build.type + "] " + what + " failed: " + e.what());
}

QCoro::Task<std::set<std::string>> popularHiddenIds(state::Ref& ref) {
  try {
    // Watching makes a change of the hidden ids rebuild the list. If they can't be loaded, nothing
    // counts as hidden.
    auto waiting = ref.watch(hiddenChannelIdsProvider.future());
    const IdSetRef ids = co_await std::move(waiting);
    co_return ids ? *ids : std::set<std::string>{};
  } catch (const std::exception&) {
    co_return std::set<std::string>{};
  }
}

QCoro::Task<std::vector<Channel>> localFallbackOf(state::Ref& ref,
                                                  std::shared_ptr<PopularBuild> build) {
  try {
    auto browsing =
        build->browse->browseDedupedByTmdb(build->kidsAge, build->sourceIds, build->type);
    std::vector<BrowseChannelRow> rows = co_await std::move(browsing);
    // The mounted test must precede popularHiddenIds, which watches through ref after this wait.
    if (rows.empty() || !ref.mounted()) co_return std::vector<Channel>{};
    auto hiding = popularHiddenIds(ref);
    const std::set<std::string> hidden = co_await std::move(hiding);
    std::vector<std::string> ids;
    ids.reserve(rows.size());
    for (const BrowseChannelRow& row : rows) ids.push_back(row.id);
    auto loading = build->channels->findByIds(std::move(ids));
    const std::vector<LocalChannel> representatives = co_await std::move(loading);
    co_return localPopularFallback(std::move(rows), representatives, hidden);
  } catch (const std::exception& e) {
    logPopular(*build, ref.weak_from_this(), "local fallback", e);
    co_return std::vector<Channel>{};
  }
}

// Returns text because decodePopular, handed to appMetaSwr beside it, turns text into items. A
// failure and an answer without items both give nullopt.
QCoro::Task<std::optional<std::string>> fetchPopularText(std::weak_ptr<state::Ref> cell,
                                                         std::shared_ptr<PopularBuild> build,
                                                         std::shared_ptr<BackendClient> client) {
  // Set before sending, so an indexing event that arrives while the request is under way still
  // rebuilds the list.
  build->fetched = true;
  try {
    http::HttpRequest request =
        http::HttpRequest::get("/profiles/" + *build->scope.profileId + "/popular_v3",
                               {{"type", build->type}, {"limit", std::to_string(kPopularLimit)}});
    if (build->includeUnowned) request.query.emplace_back("include_unowned", "true");
    request.cancelToken = build->cancel;
    auto sending = client->send(std::move(request));
    http::HttpResponse response = co_await std::move(sending);
    auto decoding = BackendClient::json(std::move(response));
    const nlohmann::json answer = co_await std::move(decoding);
    const auto items = answer.is_object() ? answer.find("items") : answer.end();
    if (items == answer.end() || !items->is_array() || items->empty()) co_return std::nullopt;
    // Only the items are written out: {"items":[a],"total":9} becomes {"items":[a]}, the shape
    // decodePopular reads.
    co_return nlohmann::json{{"items", *items}}.dump();
  } catch (const std::exception& e) {
    logPopular(*build, cell, "fetch", e);
    co_return std::nullopt;
  }
}

PopularAnswer decodePopular(const std::string& text) {
  // Malformed text makes parse throw, whereas valid JSON of another shape gives an empty answer.
  // Entries that are not objects are skipped, so an array of one object and the number 5 yields
  // one channel.
  const nlohmann::json decoded = nlohmann::json::parse(text);
  PopularAnswer answer;
  const auto items = decoded.is_object() ? decoded.find("items") : decoded.end();
  if (items == decoded.end() || !items->is_array()) return answer;
  for (const auto& item : *items) {
    if (item.is_object()) answer.items.push_back(popularItemToChannel(item));
  }
  return answer;
}

// The list for one build: the kept or fetched answer filtered, else the
// local fallback.
QCoro::Task<std::vector<Channel>> popularList(state::Ref& ref, std::shared_ptr<PopularBuild> build,
                                              PopularAnswer answer) {
  // Unowned titles have no source to be matched against, so they pass as the backend sent them.
  if (answer.local || build->includeUnowned) co_return std::move(answer.items);
  std::vector<Channel> shown;
  if (!answer.items.empty() && !build->sourceIds.empty()) {
    auto hiding = popularHiddenIds(ref);
    // QCoro tasks run from their creation, so the two lookups overlap and the awaits below collect
    // their results.
    auto resolving = resolvePopularVariants(build->channels, build->sourceIds, answer.items);
    const std::set<std::string> hidden = co_await std::move(hiding);
    const auto variants = co_await std::move(resolving);
    shown = keepResolvableAndVisible(answer.items, variants, hidden);
  }
  if (shown.empty()) {
    // Without sources or during a first setup an empty result is final. Otherwise, say when none
    // of ten fetched titles has a variant in the sources, the local catalogue fills in. A
    // subscription stays open on these paths, so a later import can still bring in the fetched
    // titles.
    if (build->sourceIds.empty() || build->firstSetup || !ref.mounted()) co_return shown;
    auto falling = localFallbackOf(ref, build);
    co_return co_await std::move(falling);
  }
  build->indexed = {};
  co_return shown;
}

void followCatalogueIndexing(state::Ref& ref, const std::shared_ptr<PopularBuild>& build) {
  std::weak_ptr<state::Ref> cell = ref.weak_from_this();
  // The build owns the subscription and so its listener; a strong pointer back to the build would
  // form a cycle.
  std::weak_ptr<PopularBuild> weakBuild = build;
  std::shared_ptr<SyncOrchestrator> orchestrator = ref.read(syncOrchestratorProvider);
  build->indexed = orchestrator->catalogueIndexed().listen(
      {.onValue = [cell, weakBuild](const CatalogueIndexedEvent& event) {
        auto b = weakBuild.lock();
        auto r = cell.lock();
        if (!b || !r || !r->mounted() || !b->fetched) return;
        // A "series" build with sources a and b ignores an event for source c, one whose types
        // hold just "movie", and one for another profile.
        if (event.profileId != b->scope.profileId || !event.types.contains(b->type)) return;
        if (std::find(b->sourceIds.begin(), b->sourceIds.end(), event.sourceId) ==
            b->sourceIds.end())
          return;
        r->invalidateSelf();
      }});
}

QCoro::Task<PopularTitles> fetchPopular(state::Ref& ref, std::string type) {
  // Watched for its changes alone: a new signature runs the build again.
  ref.watch(sourceSignatureProvider);
  // Only the profile's id and kids age rebuild the list.
  ref.watch(currentProfileProvider.select([](const state::AsyncValue<Profile>& p) {
    const auto& v = p.valueOrNull();
    using Identity = std::optional<std::pair<std::string, int64_t>>;
    // -1 stands for a profile that isn't for kids, so switching the flag changes the pair. A kids
    // profile of age 7 gives (id, 7), one without an age gets the default, and a renamed profile
    // gives an equal pair and no rebuild.
    return v ? Identity(std::pair(v->id, v->isKids ? v->kidsAge.value_or(kDefaultKidsAge) : -1))
             : Identity();
  }));
  auto build = std::make_shared<PopularBuild>();
  build->type = type;
  build->channels = ref.read(localChannelRepositoryProvider);
  build->browse = ref.read(localCatalogueBrowseRepositoryProvider);
  // The build (and its catalogue-indexed subscription) lives as long as this
  // build of the cell.
  ref.onDispose([build] {
    // The hook is registered before the first await, so a build disposed in the middle of a wait
    // is cancelled too.
    build->cancel.cancel("popular list rebuilt");
    build->indexed = {};
  });
  std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);

  // Taken before the profile is awaited, so a selection that changes during the wait leaves this
  // scope with the earlier epoch.
  const int64_t epoch = ref.read(profileSelectionEpochProvider);
  auto profiling = ref.read(currentProfileProvider.future());
  const Profile profile = co_await std::move(profiling);
  build->scope = ProfileStateScope{profile.id, epoch};
  build->kidsAge = currentKidsAge(ref);
  // A wait can outlast the profile it began for, so this is asked again after the awaits below; a
  // stale build gives up with empty titles.
  const auto stale = [&] { return !isCurrent(build->scope, ref, false); };
  if (stale()) co_return PopularTitles{};

  auto resolving = profileSourceIds(ref.container());
  build->sourceIds = co_await std::move(resolving);
  if (stale()) co_return PopularTitles{};
  if (build->sourceIds.empty()) {
    // Addons are watched only when there are no sources. If none streams the type, includeUnowned
    // stays false and popularList returns nothing, whatever was fetched.
    auto adding = ref.watch(stremioAddonsProvider.future());
    const std::vector<StremioAddonEntry> addons = co_await std::move(adding);
    if (stale()) co_return PopularTitles{};
    build->includeUnowned = addonStreamsType(addons, type);
  } else {
    const std::optional<FirstSetup> setup = ref.read(currentFirstSetupProvider);
    build->firstSetup = setup && setup->profileId == profile.id;
    // Not only in a first setup: a source that the backend had not matched
    // before this device imported it gets its titles from the TMDB matching
    // that follows the import, and the list waits for them (until it shows
    // titles, when the subscription ends).
    followCatalogueIndexing(ref, build);
  }

  AppMetaSwrOptions<PopularAnswer> options;
  // Uses the container's alive token instead of ref, so a report that comes after the container is
  // gone is dropped.
  options.refreshing = [container = &ref.container(), alive = ref.container().aliveToken(),
                        type](bool running) {
    if (!alive.expired())
      container->read(popularRefreshingProvider.notifier()).setRefreshing(type, running);
  };
  options.localFallback = [&ref, build]() -> QCoro::Task<std::optional<PopularAnswer>> {
    if (build->sourceIds.empty() || build->firstSetup) co_return std::nullopt;
    auto falling = localFallbackOf(ref, build);
    std::vector<Channel> local = co_await std::move(falling);
    if (local.empty()) co_return std::nullopt;
    co_return PopularAnswer{std::move(local), true};
  };
  // The key holds profile and type, as in "cache:popular:p1:movie", which keeps the lists of
  // different profiles and types apart.
  auto answering = appMetaSwr<PopularAnswer>(
      ref, "cache:popular:" + profile.id + ":" + type, decodePopular,
      [cell = ref.weak_from_this(), build, client] {
        return fetchPopularText(cell, build, client);
      },
      std::move(options));
  std::optional<PopularAnswer> answer = co_await std::move(answering);
  if (!answer || stale()) co_return PopularTitles{};
  // Read here because the next statement moves the answer away.
  const bool standIn = answer->local;
  auto listing = popularList(ref, build, std::move(*answer));
  std::vector<Channel> shown = co_await std::move(listing);
  if (stale()) co_return PopularTitles{};
  co_return PopularTitles{build->scope, std::move(shown), standIn};
}

// One type of the onboarding preview; nothing on any failure.
QCoro::Task<std::vector<Channel>> onboardingPreviewOf(std::shared_ptr<BackendClient> client,
                                                      std::string profileId, std::string type,
                                                      CancelToken cancel) {
  std::vector<Channel> out;
  try {
    http::HttpRequest request = http::HttpRequest::get(
        "/profiles/" + profileId + "/popular_v3", {{"type", type},
                                                   {"limit", std::to_string(kPopularPreviewLimit)},
                                                   {"include_unowned", "true"}});
    request.cancelToken = std::move(cancel);
    auto sending = client->send(std::move(request));
    http::HttpResponse response = co_await std::move(sending);
    auto decoding = BackendClient::json(std::move(response));
    const nlohmann::json answer = co_await std::move(decoding);
    const auto items = answer.is_object() ? answer.find("items") : answer.end();
    if (items == answer.end() || !items->is_array()) co_return out;
    for (const nlohmann::json& item : *items) {
      if (!item.is_object()) continue;
      const auto id = item.find("tmdb_id");
      // A missing id, a 0 or the text "12" drops the entry; decodePopular has no such test.
      if (id == item.end() || !id->is_number_integer() || id->get<int64_t>() <= 0) continue;
      out.push_back(popularItemToChannel(item));
    }
  } catch (const std::exception& e) {
    AppLogger::instance().warning("popular",
                                  "[popular:onboarding] " + type + " preview failed: " + e.what());
    // Titles added before the failure go too, so a type is never shown in part after an error.
    out.clear();
  }
  co_return out;
}

// Puts both popular lists into catalogueRefreshGroup; the onboarding preview stays out of it.
state::ProviderOptions popularOptions(const char* name) {
  return state::ProviderOptions{}.named(name).refreshedWith(catalogueRefreshGroup);
}

}  // namespace

QCoro::Task<PopularPreview> loadOnboardingPopularPreview(state::Ref& ref, std::string profileId) {
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  // One token serves both requests, so disposal cancels films and series together.
  CancelToken cancel;
  ref.onDispose([cancel] { cancel.cancel("onboarding preview disposed"); });
  // Both types are asked before either answer is awaited.
  auto films = onboardingPreviewOf(client, profileId, "movie", cancel);
  auto series = onboardingPreviewOf(client, profileId, "series", cancel);
  // Each half turns a std::exception into an empty list, so one failed type still leaves the
  // other's titles.
  const std::vector<Channel> filmTitles = co_await std::move(films);
  const std::vector<Channel> seriesTitles = co_await std::move(series);
  co_return PopularPreview{interleavePopularPreview(filmTitles, seriesTitles)};
}

void PopularRefreshNotifier::setRefreshing(const std::string& type, bool running) {
  std::set<std::string> next = state();
  // True when nothing would change: insert reports false for a type already present, erase 0 for
  // an absent one. With {"movie"}, setRefreshing("movie", true) returns without setting state,
  // while ("series", true) sets {"movie", "series"}.
  if (running ? !next.insert(type).second : next.erase(type) == 0) return;
  setState(std::move(next));
}

const state::NotifierProvider<PopularRefreshNotifier> popularRefreshingProvider(
    state::ProviderOptions{}.named("popularRefreshingProvider"));

const state::FutureProvider<PopularTitles> popularMoviesProvider(
    [](state::Ref& ref) { return fetchPopular(ref, "movie"); },
    popularOptions("popularMoviesProvider"));
const state::FutureProvider<PopularTitles> popularSeriesProvider(
    [](state::Ref& ref) { return fetchPopular(ref, "series"); },
    popularOptions("popularSeriesProvider"));

}  // namespace ombrix
