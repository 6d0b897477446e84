// The local mirror of the installed add-ons and the management actions, over
// the stand-in backend, a real local database and the local add-ons.
#include <gtest/gtest.h>

#include "backend/routes.h"
#include "base/errors/errors.h"
#include "core/preferences/token_storage.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_imdb_cells.h"
#include "providers/stremio_stream_cells.h"
#include "runtime/http/http_exception.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/local_subtitle_addons.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Follows the installed add-ons from the backend's list for a profile, through the sync cell, into
// a local table and out to the list cells, along with the actions that change them. SetUp creates
// the profiles p1 and p2 on one account and keeps the sync and both lists listened to. A test
// typically changes the backend or scripts a reply, invalidates the sync and awaits it, then
// compares three things: the sync's answer, the rows, and the marker in the shared preferences
// that names the profile the table belongs to.
class StremioAddonMirror : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    owner = signUp("mirror@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", "p1"}, {"name", "One"}}, 1000);
    standin::insertProfile(backend->db(), owner, {{"id", "p2"}, {"name", "Two"}}, 1001);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(appDatabaseIn(dir.path()));
    // The override reads the fixture's profile each time it runs, so a new value shows only after
    // the provider is invalidated. switchTo does both.
    overrides.push_back(currentProfileProvider.overrideWith(
        [this](state::Ref&) -> QCoro::Task<Profile> { co_return Profile(profile); }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The subscriptions are kept in the fixture so that these cells are not dropped between two
    // reads. An extra run of the sync could use up a reply scripted for one request.
    for (auto* cell : {&stremioAddonsProvider, &stremioAllAddonsProvider}) {
      subscriptions.push_back(container->listen(*cell, [](const auto&) {}));
    }
    subscriptions.push_back(container->listen(stremioAddonSyncProvider, [](const auto&) {}));
  }
  void TearDown() override {
    // Subscriptions belong to the container's cells, so they are released before it is disposed
    // of.
    subscriptions.clear();
    await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  // Adds the add-on straight on the backend, past the actions. It returns the backend's id for the
  // installation, which setEnabled, reorder and uninstall take; the manifest's own id is a
  // different value.
  std::string install(const std::string& name) {
    const std::string url = addons.base(name) + "/manifest.json";
    const json manifest = await(http::HttpClient().get(url)).json();
    const json answer = await(api().post("/users/me/stremio-addons",
                                         {{"transport_url", url}, {"manifest", manifest}}))
                            .json();
    // Installed behind the app's back: the sync that ran at set-up is stale.
    container->invalidate(stremioAddonSyncProvider);
    return answer["addon"]["id"].get<std::string>();
  }
  // Passing the current id with kids set turns the same profile into a kids profile, as the first
  // test does with p1.
  void switchTo(const std::string& id, bool kids = false) {
    profile = Profile{id, id};
    profile.isKids = kids;
    container->invalidate(currentProfileProvider);
  }
  std::optional<std::string> sync() {
    return await(container->read(stremioAddonSyncProvider.future()));
  }
  std::vector<std::string> names(
      const state::FutureProvider<std::vector<StremioAddonEntry>>& cell) {
    std::vector<std::string> out;
    for (const StremioAddonEntry& e : await(container->read(cell.future()))) out.push_back(e.name);
    return out;
  }
  // Reads the table through its repository, so the rows can be checked apart from what the list
  // cells filter out.
  std::vector<LocalStremioAddon> rows() {
    return await(container->read(localStremioAddonRepositoryProvider)->listAll());
  }
  std::optional<std::string> marker() {
    return TokenStorage::sharedPrefs().get(kStremioAddonCacheProfileKey);
  }
  StremioAddonActions& actions() { return *container->read(stremioAddonActionsProvider); }

  std::string owner;
  Profile profile{"p1", "One"};
  TempDir dir;
  LocalSubtitleAddons addons;
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<state::ProviderSubscription> subscriptions;
};

TEST_F(StremioAddonMirror, MirrorsTheProfilesAddonsWithTheirSwitchesAndOrder) {
  const std::string streams = install("streams");
  const std::string live = install("live");
  install("catalogue");
  // Each install left the sync invalidated; awaiting it here brings the table up to date before
  // the rows are counted.
  EXPECT_EQ(sync(), "p1");
  EXPECT_EQ(marker(), "p1");
  ASSERT_EQ(rows().size(), 3u);
  EXPECT_TRUE(rows()[0].isEnabled);
  EXPECT_EQ(rows()[0].priorityOrder, 0);
  // The flag reads the add-on list, which settles once its read is answered.
  await(container->read(stremioAddonsProvider.future()));
  EXPECT_TRUE(container->read(hasStreamProvidingAddonProvider));

  // Switched off and reordered through the actions.
  await(actions().setEnabled(streams, false));
  // No invalidation by the test is needed: the action itself brings the lists up to date. An
  // add-on that is switched off leaves this list, but keeps its place in the list of all.
  EXPECT_EQ(names(stremioAddonsProvider),
            (std::vector<std::string>{"Test Live", "Catalogue Only"}));
  const auto all = await(container->read(stremioAllAddonsProvider.future()));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_FALSE(all[0].isEnabled);
  EXPECT_EQ(all[0].manifest.id, "org.ombrix.test.streams");
  // The two add-ons still enabled do not provide streams, so the flag follows the switch and not
  // mere installation.
  EXPECT_FALSE(container->read(hasStreamProvidingAddonProvider));

  // The id that install returned for this add-on was not kept, so it is taken from the local
  // entry. The request checked below shows that the backend's ids are what the entries carry.
  const std::string catalogue = all[2].id;
  await(actions().reorder({catalogue, live, streams}));
  EXPECT_EQ(names(stremioAllAddonsProvider),
            (std::vector<std::string>{"Catalogue Only", "Test Live", "Test Streams"}));
  EXPECT_EQ(marker(), "p1");
  // Gathers the body of each reorder request. The comparison below then proves two things at once:
  // a single request was sent, and it held all three ids in the new order.
  std::vector<json> orders;
  for (const auto& call : backend->calls()) {
    if (call.method == "PUT" && call.path == "/profiles/p1/stremio-addons/reorder")
      orders.push_back(json::parse(call.body)["addon_ids"]);
  }
  EXPECT_EQ(orders, (std::vector<json>{json({catalogue, live, streams})}));

  // Removed: gone from every list.
  await(actions().uninstall(live));
  EXPECT_EQ(names(stremioAllAddonsProvider),
            (std::vector<std::string>{"Catalogue Only", "Test Streams"}));
  // The removal goes to the account's path, not to that of the profile.
  EXPECT_EQ(backend->count("DELETE", "/users/me/stremio-addons/" + live), 1u);

  // A kids profile: no enabled add-on, only the catalogue-only ones of all.
  switchTo("p1", true);
  // "Catalogue Only" is still switched on here, so it is the kids flag that empties this list.
  EXPECT_TRUE(names(stremioAddonsProvider).empty());
  EXPECT_EQ(names(stremioAllAddonsProvider), (std::vector<std::string>{"Catalogue Only"}));
}

TEST_F(StremioAddonMirror, AnswersAndFailuresOfTheList) {
  install("streams");
  EXPECT_EQ(sync(), "p1");
  // No "addons": the table empties and belongs to the profile.
  backend->script("GET", "/profiles/p1/stremio-addons",
                  {.status = 200, .body = json::object(), .times = 1});
  // The script is set before the invalidation, because a sync that is listened to may run again at
  // once.
  container->invalidate(stremioAddonSyncProvider);
  EXPECT_EQ(sync(), "p1");
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(marker(), "p1");

  // Nothing was invalidated, so this is the earlier answer again. After the invalidation below,
  // the backend's real list is read and the one row comes back, as the scripted reply was good for
  // a single request.
  EXPECT_EQ(sync(), "p1");
  container->invalidate(stremioAddonSyncProvider);
  EXPECT_EQ(sync(), "p1");
  ASSERT_EQ(rows().size(), 1u);
  // A record without "installed_at" fails the whole sync; the table stays.
  backend->script("GET", "/profiles/p1/stremio-addons",
                  {.status = 200,
                   .body = {{"addons",
                             {{{"id", "x"},
                               {"transport_url", "http://a/m.json"},
                               {"addon_id", "a"},
                               {"name", "A"}}}}},
                   .times = 1});
  container->invalidate(stremioAddonSyncProvider);
  // The marker still names p1 from the last good sync, so the failed run answers p1 over the rows
  // it left in place.
  EXPECT_EQ(sync(), "p1");
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].name, "Test Streams");
  // A refusal answers none even though the marker names the profile; a
  // server error answers the profile.
  backend->script("GET", "/profiles/p1/stremio-addons", {.status = 403, .times = 1});
  container->invalidate(stremioAddonSyncProvider);
  // A refusal is not treated like a passing failure: p1 is selected and the marker names p1, yet
  // the answer is none.
  EXPECT_EQ(sync(), std::nullopt);
  backend->script("GET", "/profiles/p1/stremio-addons", {.status = 503, .times = 1});
  container->invalidate(stremioAddonSyncProvider);
  EXPECT_EQ(sync(), "p1");

  // A newly selected profile whose sync fails still lists what the table holds.
  backend->script("GET", "/profiles/p2/stremio-addons", {.status = 503, .times = 1});
  switchTo("p2");
  // The status is 503 as before, but the marker names p1 while p2 is selected, so there is no
  // earlier sync of this profile to fall back on.
  EXPECT_EQ(sync(), std::nullopt);
  EXPECT_EQ(names(stremioAddonsProvider), (std::vector<std::string>{"Test Streams"}));
}

TEST_F(StremioAddonMirror, AProfileSwitchDuringTheRequestLeavesTableAndMarkerAlone) {
  install("streams");
  EXPECT_EQ(sync(), "p1");
  backend->script("GET", "/profiles/p1/stremio-addons",
                  {.status = 200, .body = json::object(), .delay = 400ms, .times = 1});
  container->invalidate(stremioAddonSyncProvider);
  // The future is taken but not awaited, so the run can be overtaken. The 100 ms that follow put
  // its request on the way, with about 300 ms of the reply's delay still to go.
  auto overtaken = container->read(stremioAddonSyncProvider.future());
  (void)processEventsUntil([] { return false; }, 100ms);
  // The new profile's sync is made to fail so that it writes nothing either. Any change to the
  // table would then have to come from the overtaken run.
  backend->script("GET", "/profiles/p2/stremio-addons", {.status = 503, .times = 1});
  switchTo("p2");
  // The overtaken run ends with none and not with p1, so whoever waited for it does not take the
  // table for current.
  EXPECT_EQ(await(std::move(overtaken)), std::nullopt);
  EXPECT_EQ(sync(), std::nullopt);
  (void)processEventsUntil([] { return false; }, 500ms);
  // The 500 ms before this outlast the rest of the delay, so a late write would have shown by now.
  EXPECT_EQ(rows().size(), 1u) << "the old run's empty answer was not written";
  EXPECT_EQ(marker(), "p1");
}

TEST_F(StremioAddonMirror, InstallsChecksAndGuardsTheAccount) {
  const std::string url = addons.base("streams") + "/manifest.json";
  await(actions().install(url));
  // The test invalidates nothing here; the action has refreshed both the table and the marker when
  // it returns.
  EXPECT_EQ(names(stremioAddonsProvider), (std::vector<std::string>{"Test Streams"}));
  EXPECT_EQ(marker(), "p1");

  try {
    await(actions().install(addons.base("faulty") + "/blank/manifest.json"));
    ADD_FAILURE() << "installed";
  } catch (const FormatException& e) {
    EXPECT_STREQ(e.what(), "Manifest is missing id or name");
  }
  // An address with the file scheme is turned away with the same exception type as a bad manifest.
  EXPECT_THROW(await(actions().install("file:///etc/manifest.json")), FormatException);
  // The single request is that of the first install, so neither refusal reached the backend.
  EXPECT_EQ(backend->count("POST", "/users/me/stremio-addons"), 1u);

  // Prepared under one account, sent after another signed in: refused, and
  // nothing changes locally.
  const PreparedStremioInstall prepared =
      await(actions().prepareInstall(addons.base("live") + "/manifest.json"));
  const RegisteredAccount other = registerAccount(backend->baseUrl(), "other@example.com");
  // From here on the requests carry the other account's token, while the prepared install still
  // names the first account.
  await(TokenStorage::saveTokens(other.accessToken, other.refreshToken));
  try {
    await(actions().installPrepared(prepared));
    ADD_FAILURE() << "installed for another account";
  } catch (const http::HttpException& e) {
    // The text tells this refusal apart from other HTTP errors, which would have the same type.
    EXPECT_NE(std::string(e.what()).find("account_changed"), std::string::npos) << e.what();
  }
  EXPECT_EQ(marker(), "p1");
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(StremioAddonMirror, LookupsKeepAnswersButNotPassingFailures) {
  const ImdbIdRequest key{550, "movie"};
  backend->script("POST", "/addons/resolve", {.status = 503, .times = 1});
  // A failed lookup answers an empty id and does not throw, so only the request count shows
  // whether the failure was kept.
  EXPECT_EQ(await(container->read(imdbIdProvider(key).future())), "");
  EXPECT_EQ(backend->count("POST", "/addons/resolve"), 1u);
  await(container->read(imdbIdProvider(key).future()));
  EXPECT_EQ(backend->count("POST", "/addons/resolve"), 2u) << "the failure was not kept";
  await(container->read(imdbIdProvider(key).future()));
  EXPECT_EQ(backend->count("POST", "/addons/resolve"), 2u) << "the answer was kept";

  // The connection is dropped without a reply, so no status reaches the client. The lookup then
  // answers with a tmdbId of 0.
  backend->script("GET", "/addons/find", {.status = 0, .drop = true, .times = 1});
  EXPECT_EQ(await(container->read(tmdbFromImdbProvider("tt0000001").future())).tmdbId, 0);
  // The counts are compared with each other and not with fixed numbers, so it does not matter how
  // many requests the dropped lookup took.
  const size_t afterDrop = backend->count("GET", "/addons/find");
  await(container->read(tmdbFromImdbProvider("tt0000001").future()));
  const size_t afterAnswer = backend->count("GET", "/addons/find");
  EXPECT_GT(afterAnswer, afterDrop) << "the dropped request was kept";
  await(container->read(tmdbFromImdbProvider("tt0000001").future()));
  EXPECT_EQ(backend->count("GET", "/addons/find"), afterAnswer) << "the answer was not kept";
}

}  // namespace
}  // namespace ombrix::test
