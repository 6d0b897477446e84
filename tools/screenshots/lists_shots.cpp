#include "lists_shots.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "app/lists/custom_list_detail_model.h"
#include "app/lists/custom_lists_screen_model.h"
#include "app/lists/favorites_page_model.h"
#include "app/lists/list_actions_model.h"
#include "app/lists/list_reorder_model.h"
#include "app/lists/shared_list_preview_model.h"
#include "app/lists/subscription_detail_model.h"
#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "base/async/async.h"
#include "core/api/api_config.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "providers/api_cells.h"
#include "providers/custom_list_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/http/http_client.h"
#include "runtime/platform/clipboard.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/platform/platform_utils.h"
#include "support/app_database_override.h"

namespace ombrix {

namespace {

using nlohmann::json;

// Runs the event loop until `done` holds or 10 seconds have passed, and returns at once if it
// holds already. After a timeout the callers carry on, so the shot shows whatever state was
// reached by then.
template <typename F>
bool waitForLists(F done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Runs a coroutine to its end from plain code. A task that does not finish in time yields `T{}`,
// so `T` must be default constructible, and it cannot be void, which is why the small coroutines
// below return a bool.
template <typename T>
T finishTask(QCoro::Task<T> task) {
  // Task and result go in as parameters, which the coroutine frame keeps. The lambda object itself
  // is gone after this statement, so captures would dangle. The result is shared so that a task
  // ending after the timeout still writes to live memory.
  auto result = std::make_shared<std::optional<T>>();
  detach(
      [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<void> {
        *out = co_await std::move(t);
      }(std::move(task), result),
      "list shots");
  waitForLists([&] { return result->has_value(); });
  return result->has_value() ? std::move(**result) : T{};
}

// The channel record stored with a list item. Its source id "s1" is the one active source that
// `makeContainer` provides.
json shotFilm(const char* id, const char* name, const char* type) {
  return {{"id", id},     {"source_id", "s1"}, {"name", name},
          {"type", type}, {"stream_url", ""},  {"created_at", "2026-01-01T00:00:00Z"}};
}

// Holds everything the screens need, built in a strict order: the backend first, then its address,
// the account, the tokens, the rows and finally the container, which needs the address.
struct ListShotStage {
  ListShotStage() {
    backend.start();
    api = backend.baseUrl();
    ApiConfig::setBaseUrl(api);
    // A bare client sends the registration, because the container with the usual client does not
    // exist yet.
    http::HttpClient raw({api});
    const json reply =
        finishTask(raw.post("/auth/register", json{{"email", "lists-shots@example.com"},
                                                   {"password", "correct horse"},
                                                   {"locale", "en"}}))
            .json();
    // The tokens are saved before any container is made, so that its client finds a signed-in
    // account from the start.
    finishTask([](json tokens) -> QCoro::Task<bool> {
      co_await TokenStorage::saveTokens(tokens["access_token"], tokens["refresh_token"]);
      co_return true;
    }(reply["tokens"]));
    owner = reply["user"]["id"];
    // Ana owns the lists shown in most shots. The second profile of the same account gets none and
    // serves the empty and failed states.
    ana = standin::insertProfile(backend.db(), owner, {{"name", "Ana"}}, 1000);
    empty = standin::insertProfile(backend.db(), owner, {{"name", "New"}}, 1001);
    auto& db = backend.db();
    films = standin::insertCustomList(db, owner, ana, "Weekend films", false);
    db.run("UPDATE custom_lists SET icon = 'movie', description = 'For rainy days' WHERE id = ?",
           {films});
    const char* titles[] = {"Harbour Lights", "The Long Night", "Northern Line", "Quiet Rooms",
                            "Second Summer",  "Falling Stars",  "Open Water",    "Paper Moon"};
    // Eight films with the ids m1 to m8. The detail, reorder, menu, delete and share shots all use
    // this list.
    int n = 0;
    for (const char* title : titles) {
      const std::string id = "m" + std::to_string(++n);
      standin::insertCustomListItem(db, films, id,
                                    {{"channel_name", title},
                                     {"content_type", "movie"},
                                     {"channel", shotFilm(id.c_str(), title, "movie")}});
    }
    const std::string news = standin::insertCustomList(db, owner, ana, "News channels", false);
    db.run("UPDATE custom_lists SET icon = 'news' WHERE id = ?", {news});
    // This is the one list created with `true` as its last argument, and the detail shot below
    // expects it to be read-only. It gets no items.
    trakt = standin::insertCustomList(db, owner, ana, "Trakt watchlist", true);
    emptyList = standin::insertCustomList(db, owner, ana, "Later", false);
    db.run("UPDATE custom_lists SET icon = 'watch_later' WHERE id = ?", {emptyList});
    // A list of someone else, shared and followed by Ana.
    const std::string friendProfile = standin::insertProfile(db, owner, {{"name", "Léa"}}, 1002);
    followed = standin::insertCustomList(db, owner, friendProfile, "Léa's classics", false);
    db.run("UPDATE custom_lists SET share_token = 'lea-classics' WHERE id = ?", {followed});
    // The followed list mixes three kinds of items: c0 to c2 carry a full channel record and reuse
    // the third to fifth titles, "gone" has just a name, and "gone2" has neither record nor name.
    for (int i = 0; i < 3; ++i) {
      const std::string id = "c" + std::to_string(i);
      standin::insertCustomListItem(db, followed, id,
                                    {{"channel_name", titles[i + 2]},
                                     {"content_type", "movie"},
                                     {"channel", shotFilm(id.c_str(), titles[i + 2], "movie")}});
    }
    standin::insertCustomListItem(db, followed, "gone",
                                  {{"channel_name", "Metropolis"}, {"content_type", "movie"}});
    standin::insertCustomListItem(db, followed, "gone2", {{"content_type", "movie"}});
    // The follow is written straight into the database, so Ana's shared tab has content without
    // going through the follow action.
    db.run(
        "INSERT INTO custom_list_follows (id, profile_id, source_list_id, subscribed_at) VALUES "
        "('f1', ?, ?, '2026-01-02T00:00:00Z')",
        {ana, followed});
    container = makeContainer();
  }
  // Disposing is asynchronous and needs the event loop, so it is driven to its end while the
  // backend still answers. The base URL is cleared next, and the backend stops last.
  ~ListShotStage() {
    finishTask([](state::ProviderContainer& c) -> QCoro::Task<bool> {
      co_await c.dispose();
      co_return true;
    }(*container));
    ApiConfig::setBaseUrl("");
    backend.stop();
  }
  // Models and services keep pointers into the stage, so it must stay where it is.
  ListShotStage(const ListShotStage&) = delete;
  ListShotStage& operator=(const ListShotStage&) = delete;

  // Each call gives an independent container on the same backend and the same database directory.
  // The address is captured by value, because the factory runs later, when a client is first asked
  // for.
  std::unique_ptr<state::ProviderContainer> makeContainer() {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(backendClientProvider.overrideWith([base = api](state::Ref&) {
      BackendClientOptions options;
      options.baseUrl = base;
      return std::make_shared<BackendClient>(std::move(options));
    }));
    overrides.push_back(test::appDatabaseIn(dir.path().toStdString()));
    overrides.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(
        std::nullopt, std::vector<Source>{Source{.id = "s1", .isActive = true}})));
    auto made = std::make_unique<state::ProviderContainer>(std::move(overrides));
    return made;
  }
  // Waits for the profile to load after choosing it, so that models built next do not start
  // without one.
  void select(state::ProviderContainer& c, const std::string& profile) {
    c.read(selectedProfileIdProvider.notifier()).select(profile);
    finishTask(c.read(currentProfileProvider.future()));
  }
  // `tv` is read at the moment of the call, so the TV override must be set before asking for
  // services. Messages are dropped, as no shot shows them.
  ListScreenServices services(state::ProviderContainer& c) {
    ListScreenServices s;
    s.catalogue.container = &c;
    s.catalogue.languageCode = "en";
    s.catalogue.tv = PlatformUtils::isTVCached();
    s.clipboard = &clipboard;
    s.showMessage = [](const QString&) {};
    return s;
  }

  standin::StandinBackend backend;
  QTemporaryDir dir;
  std::string api, owner, ana, empty, films, trakt, emptyList, followed;
  // Declared after the backend and the directory, so it is destroyed before both.
  std::unique_ptr<state::ProviderContainer> container;
  MemoryClipboard clipboard;
};

// Several passes, because handling one event can post another. No time is waited for.
void settleLists() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

// These are the app's own screens. The dialogs have no page of their own here and use a host file
// from the tools directory instead.
QString listPage(const char* file) {
  return QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/lists/") + QLatin1String(file);
}

Channel shotChannel(const std::string& id, const std::string& name, const std::string& type,
                    std::optional<double> popularity) {
  Channel c;
  c.id = id;
  c.sourceId = "s1";
  c.name = name;
  c.type = type;
  c.tmdbPopularity = popularity;
  return c;
}

}  // namespace

bool shootListScreens(const ShootFile& shoot) {
  // Fresh in-memory stores, in place before the stage saves its tokens, so that nothing touches
  // the user's real storage.
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  bool ok = true;
  {
    // The inner scope ends the stage before the storage under it is swapped out at the end.
    ListShotStage stage;
    state::ProviderContainer& c = *stage.container;
    stage.select(c, stage.ana);
    const std::vector<std::pair<int, int>> sizes = {{1280, 800}, {500, 900}};
    for (const auto& [width, height] : sizes) {
      const QString size = QString("%1x%2").arg(width).arg(height);

      CustomListsScreenModel lists(stage.services(c));
      lists.start();
      // Waits for both tabs, although the first shot shows just one: the second shot reuses this
      // model and only switches the tab.
      waitForLists([&] {
        return lists.ownKind() == lists_view::Kind::content &&
               lists.sharedKind() == lists_view::Kind::content;
      });
      settleLists();
      ok &= shoot(listPage("CustomListsScreen.qml"), {{"model", QVariant::fromValue(&lists)}},
                  width, height, "lists-own-" + size, nullptr);
      lists.setTabIndex(1);
      ok &= shoot(listPage("CustomListsScreen.qml"), {{"model", QVariant::fromValue(&lists)}},
                  width, height, "lists-shared-" + size, nullptr);

      CustomListDetailModel detail(stage.services(c), stage.films, "Weekend films");
      detail.start();
      // Content alone is not enough: `showMore` can turn true later, and the shot should include
      // what depends on it.
      waitForLists([&] { return detail.kind() == lists_view::Kind::content && detail.showMore(); });
      settleLists();
      ok &= shoot(listPage("CustomListDetailScreen.qml"), {{"model", QVariant::fromValue(&detail)}},
                  width, height, "list-detail-" + size, nullptr);

      CustomListDetailModel readOnly(stage.services(c), stage.trakt, "Trakt watchlist");
      readOnly.start();
      // The list has no items, so waiting for content could run into the timeout. Any state but
      // loading will do, as long as the read-only flag has arrived.
      waitForLists(
          [&] { return readOnly.kind() != lists_view::Kind::loading && readOnly.readOnly(); });
      ok &=
          shoot(listPage("CustomListDetailScreen.qml"), {{"model", QVariant::fromValue(&readOnly)}},
                width, height, "list-detail-readonly-" + size, nullptr);

      CustomListDetailModel emptyDetail(stage.services(c), stage.emptyList, "Later");
      emptyDetail.start();
      waitForLists([&] { return emptyDetail.kind() == lists_view::Kind::empty; });
      ok &= shoot(listPage("CustomListDetailScreen.qml"),
                  {{"model", QVariant::fromValue(&emptyDetail)}}, width, height,
                  "list-detail-empty-" + size, nullptr);

      SubscriptionDetailModel follow(stage.services(c), stage.followed, "Léa's classics");
      follow.start();
      waitForLists([&] { return follow.kind() == lists_view::Kind::content; });
      settleLists();
      ok &=
          shoot(listPage("SubscriptionDetailScreen.qml"), {{"model", QVariant::fromValue(&follow)}},
                width, height, "followed-list-" + size, nullptr);

      ListReorderModel reorder(stage.services(c), stage.films, "Weekend films");
      reorder.start();
      waitForLists([&] { return reorder.phase() == list_reorder::Phase::ready; });
      // Moves the fourth film to the top, so the shot shows an order that differs from the stored
      // one.
      reorder.move(3, 0);
      ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/ListDialogsShot.qml"),
                  {{"reorder", QVariant::fromValue(&reorder)}, {"which", "reorder"}}, width, height,
                  "list-reorder-" + size, nullptr);

      // Popularity rises with the position, from 0 for the first film to 50 for the sixth, so the
      // sixth is the most popular one.
      std::vector<Channel> favourites;
      const char* names[] = {"Harbour Lights", "The Long Night", "Northern Line",
                             "Quiet Rooms",    "Second Summer",  "Falling Stars"};
      int i = 0;
      for (const char* name : names) {
        favourites.push_back(shotChannel("fav" + std::to_string(i), name, "movie", 10.0 * i));
        ++i;
      }
      // The favourites are handed in directly, so the page is shot right after its start, without
      // waiting. The live page below works the same way, with no popularity given.
      FavoritesPageModel grid(stage.services(c), "Favorite Movies", std::nullopt, favourites);
      grid.start();
      ok &= shoot(listPage("FavoritesPageScreen.qml"), {{"model", QVariant::fromValue(&grid)}},
                  width, height, "favorites-grid-" + size, nullptr);
      FavoritesPageModel live(stage.services(c), "Favorite Channels", std::nullopt,
                              std::vector<Channel>{shotChannel("l1", "City News 24", "live", {}),
                                                   shotChannel("l2", "Harbour TV", "live", {}),
                                                   shotChannel("l3", "Sport One", "live", {})});
      live.start();
      ok &= shoot(listPage("FavoritesPageScreen.qml"), {{"model", QVariant::fromValue(&live)}},
                  width, height, "favorites-live-" + size, nullptr);
    }

    // The dialogs, also on the TV layout.
    for (const bool tv : {false, true}) {
      // Comes before `services` is called in this pass, since that copies the current TV state
      // into the models.
      PlatformUtils::setTVOverride(tv);
      const auto dialogSizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}} : sizes;
      const QString prefix = tv ? QStringLiteral("tv-") : QString();
      for (const auto& [width, height] : dialogSizes) {
        const QString size = QString("%1x%2").arg(width).arg(height);
        const QString host =
            QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/ListDialogsShot.qml");
        ListActionsModel actions(stage.services(c));
        // Shot before a list is opened on `actions`, so the form belongs to no list yet. The menu
        // and delete shots that follow need the opened list, so this order must stay.
        ok &= shoot(host, {{"actions", QVariant::fromValue(&actions)}, {"which", "form"}}, width,
                    height, prefix + "list-form-" + size, nullptr);
        actions.open(QString::fromStdString(stage.films));
        ok &= shoot(host,
                    {{"actions", QVariant::fromValue(&actions)}, {"which", tv ? "menuTv" : "menu"}},
                    width, height, prefix + "list-actions-" + size, nullptr);
        ok &= shoot(host, {{"actions", QVariant::fromValue(&actions)}, {"which", "delete"}}, width,
                    height, prefix + "list-delete-" + size, nullptr);
        CustomListDetailModel detail(stage.services(c), stage.films, "Weekend films");
        detail.start();
        waitForLists([&] { return detail.showMore(); });
        bool shown = false;
        // Connected before `share` is called, so that the request is caught even if it comes at
        // once.
        QObject::connect(&detail, &CustomListDetailModel::shareDialogRequested,
                         [&] { shown = true; });
        detail.share();
        waitForLists([&] { return shown; });
        ok &= shoot(host,
                    {{"actions", QVariant::fromValue(&actions)},
                     {"detail", QVariant::fromValue(&detail)},
                     {"which", "share"}},
                    width, height, prefix + "list-share-" + size, nullptr);
      }
    }
    PlatformUtils::setTVOverride(std::nullopt);

    // Empty and failed lists, and the preview signed out.
    {
      // A second container on the same backend, so that choosing another profile leaves Ana's
      // container alone.
      auto other = stage.makeContainer();
      stage.select(*other, stage.empty);
      for (const auto& [width, height] : sizes) {
        const QString size = QString("%1x%2").arg(width).arg(height);
        CustomListsScreenModel lists(stage.services(*other));
        lists.start();
        waitForLists([&] { return lists.ownKind() == lists_view::Kind::empty; });
        ok &= shoot(listPage("CustomListsScreen.qml"), {{"model", QVariant::fromValue(&lists)}},
                    width, height, "lists-empty-" + size, nullptr);
        // The fault is added after the empty shot has been taken. `retryOwn` then asks again,
        // meets the 500 and turns the same model from empty to failed.
        stage.backend.script("GET", "/profiles/" + stage.empty + "/lists/",
                             standin::Fault{.status = 500, .times = -1});
        lists.retryOwn();
        waitForLists([&] { return lists.ownKind() == lists_view::Kind::failed; });
        ok &= shoot(listPage("CustomListsScreen.qml"), {{"model", QVariant::fromValue(&lists)}},
                    width, height, "lists-error-" + size, nullptr);
        // Without this the next size would start with the fault still active and never reach its
        // empty state.
        stage.backend.clearScripts();

        // The preview is built with no profile selected and finds the list by the share token that
        // the stage gave to the followed list.
        other->read(selectedProfileIdProvider.notifier()).clear();
        SharedListPreviewModel preview(stage.services(*other), "lea-classics");
        preview.start();
        waitForLists([&] { return preview.kind() == lists_view::Kind::content; });
        ok &= shoot(listPage("SharedListPreviewScreen.qml"),
                    {{"model", QVariant::fromValue(&preview)}}, width, height,
                    "shared-list-preview-" + size, nullptr);
        // Selects the profile again for the next size, whose first shot needs its lists.
        stage.select(*other, stage.empty);
      }
      // This container must also be disposed before the stage goes out of scope and stops the
      // backend.
      finishTask([](state::ProviderContainer& c) -> QCoro::Task<bool> {
        co_await c.dispose();
        co_return true;
      }(*other));
    }
  }
  // New stores once more, so that the tokens of the stopped backend do not reach later shots.
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  return ok;
}

}  // namespace ombrix
