// Renders screens of the application headless and saves them as PNGs:
// ombrix-screenshots OUT_DIR [NAME_PART]  (NAME_PART: only the shots whose name holds it)
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "actor_profile_shots.h"
#include "app/auth/login_view_model.h"
#include "app/kit/kit_style.h"
#include "app/qml_modules.h"
#include "app/settings/appearance_settings_model.h"
#include "app/settings/debug_log_view_model.h"
#include "app/settings/visual_theme_selector_model.h"
#include "app/shell/announcement_banner_model.h"
#include "app/shell/main_shell_model.h"
#include "appearance_shots.h"
#include "base/async/async.h"
#include "base/async/clock.h"
#include "catalogue_shots.h"
#include "catchup_shots.h"
#include "category_list_shots.h"
#include "category_picker_shots.h"
#include "channel_card_shots.h"
#include "collection_shots.h"
#include "content_actions_shots.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_panels.h"
#include "core/player/player_screen_state.h"
#include "core/preferences/token_storage.h"
#include "demo_shots.h"
#include "detail_actions_shots.h"
#include "discover_shots.h"
#include "downloads_shots.h"
#include "episode_strip_shots.h"
#include "home_row_shots.h"
#include "home_tab_shots.h"
#include "lists_shots.h"
#include "live_epg_grid_shots.h"
#include "live_home_shots.h"
#include "live_overlay_shots.h"
#include "live_settings_shots.h"
#include "live_tab_shots.h"
#include "live_tile_shots.h"
#include "menu_reorder_shots.h"
#include "ombrix_point_shots.h"
#include "personal_tmdb_shots.h"
#include "player_quality_shots.h"
#include "player_statistics_shots.h"
#include "player_tools_shots.h"
#include "profile_screen_shots.h"
#include "profile_shots.h"
#include "profile_wizard_shots.h"
#include "providers/announcement_cells.h"
#include "providers/app_locale_cells.h"
#include "providers/profile_cells.h"
#include "providers/seasonal_theme_cells.h"
#include "recordings_shots.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/router/router.h"
#include "runtime/state/container.h"
#include "runtime/theme/bundled_fonts.h"
#include "runtime/theme/theme.h"
#include "search_shots.h"
#include "series_player_shots.h"
#include "services_shots.h"
#include "settings_rows_shots.h"
#include "settings_shots.h"
#include "shot_waits.h"
#include "sign_in_wall_shots.h"
#include "smart_search_shots.h"
#include "source_diagnostic_shots.h"
#include "source_setup_shots.h"
#include "source_sharing_shots.h"
#include "sources_page_shots.h"
#include "stats_shots.h"
#include "stremio_shots.h"
#include "support/fake_unified_player.h"
#include "sync_shots.h"
#include "timeshift_shots.h"
#include "title_page_shots.h"
#include "tracking_shots.h"
#include "tv_guide_shots.h"
#include "tv_player_shots.h"
#include "tv_shots.h"
#include "update_shots.h"

namespace {

using namespace ombrix;

// Pumps events for at least `ms` and on until the window is exposed, so animations, bindings and
// rendering have run before the next step. With 300, a window exposed after 120 ms returns at
// about 300 ms, and one exposed after 900 ms at about 900 ms. It reports nothing to the caller
// either way.
void settle(QQuickWindow& window, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms || !window.isExposed()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The cap for a platform that never exposes the window: after 5 s the wait ends and the shot
    // goes on with whatever there is.
    if (timer.elapsed() > 5000) break;
  }
}

// Renders the QML file at `path` at `width` × `height` into OUT/name.png;
// with `popup`, first opens the popup the root item has under that name.
// With `prepare`, first runs it on the root item (after a first settle).
bool shootFile(QQmlEngine& engine, const QString& out, const QString& path,
               const QVariantMap& properties, int width, int height, const QString& name,
               const char* popup = nullptr, const std::function<void(QQuickItem*)>& prepare = {}) {
  // A file of the tools' own, or a module's file in the resources.
  QQmlComponent component(
      &engine, path.startsWith(QLatin1String("qrc:")) ? QUrl(path) : QUrl::fromLocalFile(path));
  // The unique_ptr owns the root object for the whole shot; the window below only becomes its
  // visual parent. The initial properties are set during creation, so required properties and
  // first bindings already see them.
  std::unique_ptr<QObject> created(component.createWithInitialProperties(properties));
  // Null both when the QML failed to load and when its root is not an Item. Either way the shot
  // counts as failed and no window is made.
  auto* item = qobject_cast<QQuickItem*>(created.get());
  if (!item) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(component.errorString()));
    return false;
  }
  QQuickWindow window;
  window.resize(width, height);
  // As the application's window: a right-to-left catalogue mirrors the views.
  const bool mirrored = QGuiApplication::layoutDirection() == Qt::RightToLeft;
  // LayoutMirroring is an attached property, so its name resolves only through the imports of a
  // QML context, here the page's own. `childrenInherit` carries the setting from the content item
  // down to the page. Both are written before the page is parented, and written as false for
  // left-to-right languages.
  for (const char* name : {"LayoutMirroring.enabled", "LayoutMirroring.childrenInherit"})
    QQmlProperty(window.contentItem(), QString::fromLatin1(name), qmlContext(item)).write(mirrored);
  item->setParentItem(window.contentItem());
  // The caller's size replaces any size the root gives itself, so the page fills the window
  // exactly and the picture has the size its file name states.
  item->setSize(QSizeF(width, height));
  window.show();
  // This first wait lets the page build and lay itself out, so that `prepare` finds its items and
  // real heights, and a popup has a window to open in.
  settle(window, 300);
  if (prepare) {
    prepare(item);
    settle(window, 300);
  }
  if (popup) {
    // A missing property reads as a null pointer, and an object without an `open` method makes
    // invokeMethod return false. Both end the shot as a failure, so a renamed popup cannot pass
    // unnoticed as a picture of the bare page.
    QObject* target = item->property(popup).value<QObject*>();
    if (!target || !QMetaObject::invokeMethod(target, "open")) {
      std::fprintf(stderr, "%s: no popup %s\n", qPrintable(path), popup);
      return false;
    }
    settle(window, 300);
  }
  const QString png = out + "/" + name + ".png";
  // `save` takes the format from the .png suffix and returns false for an empty grab as well as
  // for an unwritable path, so both show up in the return value.
  const bool saved = window.grabWindow().save(png);
  std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write",
               qPrintable(png));
  // Takes the page out of the window before the locals go. They are destroyed in reverse order, so
  // the window goes first and the page after it.
  item->setParentItem(nullptr);
  return saved;
}

// The first item named `name` under `root`.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
  // Depth first, the item itself before its children, so with duplicate names the earliest in
  // child order wins. The walk follows visual children, which is why it also reaches items whose
  // QObject parent is something else.
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = findItem(child, name)) return found;
  }
  // Null when the name is nowhere in this branch; callers have to check it.
  return nullptr;
}

// Renders `file` of the QML module `uri`.
bool shoot(QQmlEngine& engine, const QString& out, const char* uri, const char* file,
           const QVariantMap& properties, int width, int height, const QString& name,
           const std::function<void(QQuickItem*)>& prepare = {}) {
  // The module file travels as a URL string, and shootFile tells it from a local path by its
  // "qrc:" start. No popup can be named here; `prepare` is the way to change the page before the
  // picture.
  return shootFile(engine, out,
                   moduleQmlUrl(QString::fromLatin1(uri), QString::fromLatin1(file)).toString(),
                   properties, width, height, name, nullptr, prepare);
}

}  // namespace

// Handed to shoot as the `prepare` step of pages with pictures: it pumps events until no image
// below `root` is loading. An image without a source or one that failed does not hold it up, since
// only the loading state counts. After 5 s it gives up silently and the shot is taken with what
// has arrived.
void ombrix::waitForImages(QQuickItem* root) {
  // A lambda cannot name itself, so it receives itself as `self` to recurse. The tree is walked
  // anew on each round, which also catches images created while the wait is running.
  const auto loading = [](auto& self, QQuickItem* item) -> bool {
    // Image.Loading is 2 for every image type.
    if (item->inherits("QQuickImageBase") && item->property("status").toInt() == 2) return true;
    for (QQuickItem* child : item->childItems()) {
      if (self(self, child)) return true;
    }
    return false;
  };
  QElapsedTimer timer;
  timer.start();
  // The check comes first, so a page with nothing to load returns at once without processing
  // events.
  while (loading(loading, root) && timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

namespace {

// A fixed announcement in place of the backend's.
class ShownAnnouncement : public AnnouncementNotifier {
 public:
  // Returns its value without waiting for anything, but the result still reaches listeners through
  // the provider's asynchronous machinery. That is why main processes some events before it uses
  // the banner.
  QCoro::Task<std::optional<AnnouncementInfo>> build(state::Ref&) override {
    co_return AnnouncementInfo{
        .message =
            "Scheduled maintenance tonight from 23:00 to 01:00 UTC: signing in may "
            "fail for a few minutes.",
        .severity = "warning"};
  }
};

// Opens a film player on a still engine and waits until the layer shows it.
void openStillFilm(PersistentPlayerPresentation& presentation,
                   const std::shared_ptr<test::FakeUnifiedPlayer>& stillEngine,
                   const RouteExtraMap& request = {{"streamUrl",
                                                    std::string("http://127.0.0.1:9/film.mkv")},
                                                   {"title", std::string("Film")}},
                   const std::function<void(PlayerScreenServices&)>& configure = {}) {
  PlayerScreenServices services;
  services.presentation = &presentation;
  // Hands out the caller's own engine instead of making a new one. The caller keeps the same
  // pointer and can emit the engine's signals later, which the opened screen then receives as if a
  // real stream had sent them.
  services.createPlayer = [stillEngine] {
    return std::static_pointer_cast<UnifiedPlayer>(stillEngine);
  };
  // Runs after the defaults are set and before the services are copied into the screen state, so a
  // caller can replace both `presentation` and `createPlayer`.
  if (configure) configure(services);
  const PlayerScreen film = PlayerScreen::fromRequest(PlaybackRequest(request));
  bool shown = false;
  // The coroutine takes its values as parameters and captures nothing: parameters are copied into
  // the coroutine frame, while captures would die with the temporary lambda at the first
  // suspension. `p` and `shown` are references, which holds only because this function does not
  // return before the task has finished.
  detach(
      [](PersistentPlayerPresentation& p, PlayerScreen film, PlayerScreenServices services,
         bool& shown) -> QCoro::Task<void> {
        auto opening = p.open([film, services]() -> std::unique_ptr<QObject> {
          auto state = std::make_unique<PlayerScreenState>(film, services);
          // The state is owned by the unique_ptr returned to the presentation. Marking it as C++
          // owned keeps the QML garbage collector from deleting it a second time once QML has seen
          // it.
          QQmlEngine::setObjectOwnership(state.get(), QQmlEngine::CppOwnership);
          // Started inside the factory, so the presentation receives a state that is already
          // running.
          state->start();
          return state;
        });
        co_await std::move(opening);
        // Set only after `open` has completed, which ends the wait loop below. That loop has no
        // time limit: if opening never completes, the run stays here.
        shown = true;
      }(presentation, film, services, shown),
      "screenshots");
  // The detached task sets `shown` while the events are processed.
  while (!shown)  // NOLINT(bugprone-infinite-loop)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

// Runs every group of shots in one process and returns 0 when all succeeded, 1 when one failed and
// 2 for a missing argument. Theme, language and the TV flag are process-wide, so each group that
// changes them puts back dark origin, English and no TV override before the next begins. A new
// group has to do the same, or the pictures after it change.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: ombrix-screenshots OUT_DIR [NAME_PART]\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  // Creates missing parent folders too. If it fails, the failure surfaces later, when the shots
  // cannot be written.
  QDir().mkpath(out);
  // A cache folder of its own, filled with the avatar pictures.
  QTemporaryDir cacheHome;
  // Must come before anything asks for the cache folder, and so before the avatars are stored on
  // the next line. The folder is deleted with `cacheHome` at the end of main, so it has to stay in
  // this scope.
  qputenv("XDG_CACHE_HOME", cacheHome.path().toLocal8Bit());
  warmAvatarCache();
  // The offscreen platform may have no usable GPU context, so the software renderer draws there.
  // Qt requires the choice before the first QQuickWindow is constructed, which is why it is made
  // this early.
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  ombrix::registerQmlModules();
  loadBundledFonts();
  // Preferences and tokens live in memory for this run, so the shots neither read nor change what
  // an installed application has stored for the user.
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});

  // "demo-…" names only the demo's pages: they alone are shot.
  if (argc > 2 && QByteArrayView(argv[2]).startsWith("demo-"))
    return shootDemoPages(out, QString::fromLocal8Bit(argv[2])) ? 0 : 1;

  // One engine serves all the shots below, so its type and import caches are reused. The demo's
  // early return above comes before it and needs none.
  QQmlEngine engine;
  prepareQmlEngine(engine);
  state::ProviderContainer container;
  bool ok = true;
  struct Size {
    int width, height;
  };
  // The sign-in and sign-up pages with the stand-in's poster wall.
  auto wall = std::make_unique<SignInWallStage>();
  for (const Size size : {Size{1280, 800}, Size{500, 900}}) {
    for (const bool signup : {false, true}) {
      // QML receives the model as a bare pointer. shootFile destroys the page before it returns,
      // so a model on the stack of the loop body outlives its page; a fresh one per shot carries
      // no state over.
      LoginViewModel model(container, LoginScreenServices{}, signup);
      const QString name = QString("login-%1-%2x%3")
                               .arg(signup ? "signup" : "signin")
                               .arg(size.width)
                               .arg(size.height);
      // `&=` on a bool always evaluates its right side, so one failed shot does not stop the
      // following ones; the failure is only remembered in `ok`. Writing `ok = ok && …` would skip
      // everything after the first failure.
      ok &= shoot(engine, out, "Ombrix.Auth", "LoginScreen.qml",
                  {{"model", QVariant::fromValue(&model)}}, size.width, size.height, name,
                  waitForImages);
    }
  }
  // The sign-in page in two other themes: light origin and dark clay.
  struct Look {
    VisualThemeId id;
    Brightness brightness;
  };
  for (const Look look : {Look{VisualThemeId::origin, Brightness::light},
                          Look{VisualThemeId::clay, Brightness::dark}}) {
    // Applied before the model and page are built, so the page is drawn in the new look from its
    // first frame.
    Theme::instance().apply(look.id, look.brightness);
    for (const Size size : {Size{1280, 800}, Size{500, 900}}) {
      LoginViewModel model(container, LoginScreenServices{}, false);
      const QString name = QString("login-signin-%1-%2-%3x%4")
                               .arg(QString::fromUtf8(visualThemeIdName(look.id).data()))
                               .arg(look.brightness == Brightness::dark ? "dark" : "light")
                               .arg(size.width)
                               .arg(size.height);
      ok &= shoot(engine, out, "Ombrix.Auth", "LoginScreen.qml",
                  {{"model", QVariant::fromValue(&model)}}, size.width, size.height, name,
                  waitForImages);
    }
  }
  // The loop leaves the clay theme active; this returns to dark origin, the look the following
  // groups count on.
  Theme::instance().apply(VisualThemeId::origin, Brightness::dark);
  // The stage ends with the shots that wait for their images. The later sign-in shots (languages,
  // announcement, Arabic) run without it and without waitForImages.
  wall.reset();

  // The TV-code page, wide and narrow (its code request needs the
  // application: the panel shows its loading state).
  for (const Size size : {Size{1280, 800}, Size{500, 900}}) {
    ok &= shoot(engine, out, "Ombrix.Devices", "TvLoginScreen.qml", {}, size.width, size.height,
                QString("tv-login-%1x%2").arg(size.width).arg(size.height));
  }

  // The shared kit: the gallery and, over it, the dialog, the kit's and the
  // frosted sheet and the action menu, in dark origin and light clay.
  KitStyle::instance().setReducedMotion(true);
  for (const Look look : {Look{VisualThemeId::origin, Brightness::dark},
                          Look{VisualThemeId::clay, Brightness::light}}) {
    Theme::instance().apply(look.id, look.brightness);
    for (const Size size : {Size{1280, 800}, Size{500, 900}}) {
      // A null entry stands for the gallery without a popup. The cast gives the list one common
      // element type, as nullptr and string literals could not be deduced together. Two looks, two
      // sizes and five entries make 20 pictures.
      for (const char* popup :
           {static_cast<const char*>(nullptr), "dialog", "sheet", "frosted", "menu"}) {
        const QString name = QString("kit-%1-%2-%3-%4x%5")
                                 .arg(popup ? popup : "gallery")
                                 .arg(QString::fromUtf8(visualThemeIdName(look.id).data()))
                                 .arg(look.brightness == Brightness::dark ? "dark" : "light")
                                 .arg(size.width)
                                 .arg(size.height);
        // The gallery is read from the source tree through a path fixed at build time, so the tool
        // needs that tree to be present when it runs.
        ok &= shootFile(engine, out,
                        QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/KitGallery.qml"), {},
                        size.width, size.height, name, popup);
      }
    }
  }
  Theme::instance().apply(VisualThemeId::origin, Brightness::dark);

  // The sign-in and debug-log pages in German and French, wide and narrow.
  FakeClock clock(DateTime::local(2026, 3, 14, 20, 15, 7));
  // The logger is given the fake clock, which moves only through `advance`. The four entries
  // therefore fall at 20:15:07.000, 20:15:08.450, 20:15:08.770 and 20:15:10.870 on every run, and
  // the pictures stay comparable.
  AppLogger logger(clock);
  logger.info("startup", "Catalogue ready: 1284 channels, 5210 films, 734 series");
  clock.advance(std::chrono::milliseconds(1450));
  logger.warning("epg", "Guide refresh skipped: the provider answered 503");
  clock.advance(std::chrono::milliseconds(320));
  logger.error("player", "Stream ended early (code 4): reconnecting");
  clock.advance(std::chrono::milliseconds(2100));
  logger.info("sync", "Series sync finished in 2.1 s");
  for (const char* language : {"de", "fr"}) {
    // Set before the models and pages are made, so texts fetched once at construction are in the
    // right language too.
    AppLocalizations::instance().setLocale({language, ""});
    for (const Size size : {Size{1280, 800}, Size{500, 900}}) {
      const QString suffix = QString("%1-%2x%3").arg(language).arg(size.width).arg(size.height);
      LoginViewModel model(container, LoginScreenServices{}, false);
      ok &= shoot(engine, out, "Ombrix.Auth", "LoginScreen.qml",
                  {{"model", QVariant::fromValue(&model)}}, size.width, size.height,
                  "login-signin-" + suffix);
      // The page gets the same logger and clock as the entries above, so its notion of now is the
      // fixed evening as well and not the time of the run.
      DebugLogServices services;
      services.logger = &logger;
      services.clock = &clock;
      DebugLogViewModel log(services);
      ok &= shoot(engine, out, "Ombrix.Settings", "DebugLogScreen.qml",
                  {{"model", QVariant::fromValue(&log)}}, size.width, size.height,
                  "debug-log-" + suffix);
    }
  }
  AppLocalizations::instance().setLocale({"en", ""});

  // The sign-in page under a warning announcement, wide and narrow.
  {
    // A container of its own, so the replaced announcement does not reach the shared `container`,
    // from which the sign-in model is still built.
    state::ProviderContainer announced(
        {announcementProvider.overrideWith([] { return std::make_shared<ShownAnnouncement>(); })});
    // The smallest router that can answer where the user is: a single route, which is also the
    // start. The banner gets it together with the container.
    RouterConfig signIn;
    signIn.routes = {{.path = "/login", .page = "LoginScreen.qml"}};
    signIn.initialLocation = "/login";
    Router router(signIn);
    AnnouncementBannerModel banner(AnnouncementBannerServices{&announced, &router, {}}, true);
    // The announcement arrives asynchronously. A few rounds of events deliver it to the banner
    // model before the first page is built on it.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    for (const Size size : {Size{1280, 800}, Size{500, 900}}) {
      LoginViewModel model(container, LoginScreenServices{}, false);
      ok &= shootFile(
          engine, out,
          QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/LoginWithAnnouncement.qml"),
          {{"model", QVariant::fromValue(&model)}, {"banner", QVariant::fromValue(&banner)}},
          size.width, size.height,
          QString("login-announcement-warning-%1x%2").arg(size.width).arg(size.height));
    }
  }

  // Every screen family's shots are written through one file shooter.
  // A second argument keeps only the shots whose name holds it.
  const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  // The one function the screen families draw through. It captures by reference, so it is valid
  // only within main, and it reads `only` on each call.
  const ShootFile shootAt = [&](const QString& path, const QVariantMap& properties, int width,
                                int height, const QString& name, const char* popup) {
    // A skipped shot counts as a success; returning false here would turn every filtered run into
    // exit code 1. The part may stand anywhere in the name, and upper and lower case differ.
    if (!only.isEmpty() && !name.contains(only)) return true;
    return shootFile(engine, out, path, properties, width, height, name, popup);
  };
  ok &= shootSettingsRows(shootAt);
  ok &= shootSmartSearch(shootAt);
  ok &= shootStremioViews(shootAt);
  ok &= shootProfileViews(shootAt);
  ok &= shootProfileWizard(shootAt);
  ok &= shootProfileScreens(shootAt);
  ok &= shootSourceSetup(shootAt);
  ok &= shootSyncViews(shootAt);
  ok &= shootSourceDiagnostic(shootAt);
  ok &= shootSeriesPlayerViews(shootAt);
  ok &= shootLiveChannelOverlays(shootAt);
  ok &= shootSourceSharing(shootAt);
  ok &= shootMenuReorderSheet(shootAt);
  ok &= shootAppearancePages(shootAt);
  ok &= shootLiveTiles(shootAt);
  ok &= shootChannelCards(shootAt);
  ok &= shootHomeRows(shootAt);
  ok &= shootHomeHero(shootAt);
  ok &= shootHomeTab(shootAt);
  ok &= shootActorProfile(shootAt);
  ok &= shootTitlePage(shootAt);
  ok &= shootOmbrixPointViews(shootAt);
  ok &= shootContentActions(shootAt);
  ok &= shootDetailActions(shootAt);
  ok &= shootEpisodeStrips(shootAt);
  ok &= shootCatchupViews(shootAt);
  ok &= shootGuideGrid(shootAt);
  ok &= shootLiveHome(shootAt);
  ok &= shootLiveTab(shootAt);
  ok &= shootTvGuide(shootAt);
  ok &= shootCatalogueViews(shootAt);
  ok &= shootCategoryList(shootAt);
  ok &= shootStatsScreens(shootAt);
  ok &= shootDownloadViews(shootAt);
  // ShootFile offers a popup name but no `prepare` step, which this family needs, so it gets its
  // own lambda with the same filter. A change to the filter in `shootAt` has to be repeated here
  // and in the next one.
  ok &= shootRecordingViews([&](const QString& path, const QVariantMap& properties, int width,
                                int height, const QString& name,
                                const std::function<void(QQuickItem*)>& prepare) {
    if (!only.isEmpty() && !name.contains(only)) return true;
    return shootFile(engine, out, path, properties, width, height, name, nullptr, prepare);
  });
  ok &= shootPersonalTmdbViews([&](const QString& path, const QVariantMap& properties, int width,
                                   int height, const QString& name,
                                   const std::function<void(QQuickItem*)>& prepare) {
    if (!only.isEmpty() && !name.contains(only)) return true;
    return shootFile(engine, out, path, properties, width, height, name, nullptr, prepare);
  });
  ok &= shootTrackingViews(shootAt);
  ok &= shootDiscoverWizard(shootAt);
  ok &= shootSearchScreen(shootAt);
  ok &= shootListScreens(shootAt);
  ok &= shootCollectionViews(shootAt);
  ok &= shootSourcesPage(shootAt);
  ok &= shootCategoryPicker(shootAt);
  ok &= shootSettingsScreens(shootAt);
  ok &= shootLiveSettingsScreens(shootAt);
  ok &= shootServiceViews(shootAt);
  ok &= shootTvSignInAndKit(shootAt, container);
  // A std::function does not carry default arguments, so openStillFilm is wrapped with all four
  // spelled out and each caller supplies the request and the configuration. Its `engine` is the
  // player engine, not the QML engine of main.
  const OpenStillFilm openFilm = [](PersistentPlayerPresentation& presentation,
                                    const std::shared_ptr<test::FakeUnifiedPlayer>& engine,
                                    const RouteExtraMap& request,
                                    const std::function<void(PlayerScreenServices&)>& configure) {
    openStillFilm(presentation, engine, request, configure);
  };
  ok &= shootPlayerTools(shootAt, openFilm);
  ok &= shootTvProfilesAndPlayer(shootAt, openFilm);
  ok &= shootTimeshiftViews(shootAt);
  ok &= shootPlayerQuality(shootAt, openFilm);
  ok &= shootPlayerStatistics(shootAt, openFilm);
  ok &= shootUpdatePages([&](const char* file, const QVariantMap& properties, int width, int height,
                             const QString& name) {
    return shoot(engine, out, "Ombrix.Settings", file, properties, width, height, name);
  });
  // The main shell with a sync running: the rail collapsed and expanded,
  // the phone's floating and attached dock; then once in a seasonal theme.
  {
    // One set of inputs shared by all shell shots, desktop and TV. The lambdas below hold it by
    // reference, so an assignment between two shots takes effect in the next one and stays until
    // it is changed back.
    MainShellInputs in;
    SourceSyncFlags syncing;
    syncing.contentSyncInProgress = true;
    syncing.syncUpdatedAt = Clock::system().now();
    in.sources = std::vector{syncing};
    in.addons = std::vector<StremioAddonEntry>{};
    SyncProgressEvent progress;
    progress.phase = SyncPhase::download;
    // 120 of 500 is 24 percent, so the sync is pictured clearly under way, neither empty nor full.
    progress.processed = 120;
    progress.total = 500;
    in.latestProgress = progress;
    Profile profile;
    profile.id = "p1";
    profile.name = "Ana";
    in.profile = profile;
    auto shootShell = [&](const QString& name, int width, int height, bool expanded,
                          bool floating) {
      // Written into the shared inputs before the model is built, and left there: the next shot
      // sees this value until it sets its own.
      in.floatingDock = floating;
      // The model asks for its inputs through a function that returns a copy of `in` as it is at
      // that moment. Each shot makes a new model, so an expanded rail does not carry over.
      MainShellModel model(MainShellServices{}, [&in] { return in; });
      model.setRailExpanded(expanded);
      return shoot(engine, out, "Ombrix.Shell", "MainShell.qml",
                   {{"model", QVariant::fromValue(&model)}}, width, height, name);
    };
    ok &= shootShell("shell-rail-1280x800", 1280, 800, false, true);
    ok &= shootShell("shell-rail-expanded-1280x800", 1280, 800, true, true);
    ok &= shootShell("shell-phone-floating-500x900", 500, 900, false, true);
    ok &= shootShell("shell-phone-attached-500x900", 500, 900, false, false);
    // Over the Home hero (the light page shows the shadows of the white
    // content): the app bar clear.
    in.heroItems = true;
    Theme::instance().apply(VisualThemeId::origin, Brightness::light);
    ok &= shootShell("shell-phone-over-hero-500x900", 500, 900, false, true);
    Theme::instance().apply(VisualThemeId::origin, Brightness::dark);
    // Cleared again, or the seasonal shots below would be taken in the over-the-hero state as
    // well.
    in.heroItems = false;
    in.visualTheme = VisualThemeId::halloween;
    // The theme is set in two places: in the inputs the shell model reads, and in the global Theme
    // that supplies the look. Change them together, or the shell gets one theme as input and is
    // drawn in another.
    Theme::instance().apply(VisualThemeId::halloween, Brightness::dark);
    ok &= shootShell("shell-halloween-rail-1280x800", 1280, 800, false, true);
    ok &= shootShell("shell-halloween-phone-500x900", 500, 900, false, true);
    Theme::instance().apply(VisualThemeId::origin, Brightness::dark);
    // In Arabic (mirrored, with the sign-in and TV-code pages) and in Bulgarian.
    in.visualTheme = VisualThemeId::origin;
    for (const char* language : {"ar", "bg"}) {
      // shootFile looks up the layout direction for each shot, so the language has to be in place
      // before the first one for the Arabic pages to come out mirrored.
      AppLocalizations::instance().setLocale({language, ""});
      for (const Size size : {Size{1280, 800}, Size{500, 900}}) {
        const QString suffix = QString("%1-%2x%3").arg(language).arg(size.width).arg(size.height);
        ok &= shootShell("shell-" + suffix, size.width, size.height, false, true);
        // Only the 1280 wide size passes, as the narrow one is pictured with the dock and not the
        // rail. Arabic thus gives seven pictures (three of the shell, two sign-in, two TV-code)
        // and Bulgarian three.
        if (size.width >= 600)
          ok &= shootShell("shell-expanded-" + suffix, size.width, size.height, true, true);
        // `language` is a char pointer, and a plain == would compare addresses; the string_view
        // compares the text.
        if (std::string_view(language) == "ar") {
          LoginViewModel model(container, LoginScreenServices{}, false);
          ok &= shoot(engine, out, "Ombrix.Auth", "LoginScreen.qml",
                      {{"model", QVariant::fromValue(&model)}}, size.width, size.height,
                      "login-signin-" + suffix);
          ok &= shoot(engine, out, "Ombrix.Devices", "TvLoginScreen.qml", {}, size.width,
                      size.height, "tv-login-" + suffix);
        }
      }
    }
    AppLocalizations::instance().setLocale({"en", ""});

    // TV mode (the flag as `--tv` sets it): the rail at 1080p and 720p,
    // collapsed and, with an entry focused, expanded; once with the
    // christmas ornament; the quit question.
    PlatformUtils::setTVOverride(true);
    in.visualTheme = VisualThemeId::origin;
    // Like shootShell, but the preparation also receives the model, which a callback given just
    // the root item would not have. The inner lambda can refer to `model` because shootFile runs
    // it before returning.
    auto shootTv = [&](const QString& name, int width, int height,
                       const std::function<void(QQuickItem*, MainShellModel&)>& prepare) {
      MainShellModel model(MainShellServices{}, [&in] { return in; });
      return shootFile(
          engine, out,
          ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Shell"), QStringLiteral("MainShell.qml"))
              .toString(),
          {{"model", QVariant::fromValue(&model)}}, width, height, name, nullptr,
          [&](QQuickItem* root) {
            // The plain rail shot passes `{}`, an empty function, and calling that would throw.
            if (prepare) prepare(root, model);
          });
    };
    // Finds the entry by its object name and focuses it as the Tab key would, so that it counts as
    // keyboard focus. If no such entry exists, nothing happens and the picture shows the rail as
    // it was.
    auto focusRail = [](QQuickItem* root, MainShellModel&) {
      if (QQuickItem* entry = findItem(root, "side-navigation-movies"))
        entry->forceActiveFocus(Qt::TabFocusReason);
    };
    auto askToQuit = [](QQuickItem*, MainShellModel& model) { model.askToQuit(); };
    for (const Size size : {Size{1920, 1080}, Size{1280, 720}}) {
      const QString suffix = QString("%1x%2").arg(size.width).arg(size.height);
      ok &= shootTv("tv-shell-rail-" + suffix, size.width, size.height, {});
      ok &= shootTv("tv-shell-rail-expanded-" + suffix, size.width, size.height, focusRail);
      ok &= shootTv("tv-exit-question-" + suffix, size.width, size.height, askToQuit);
    }
    in.visualTheme = VisualThemeId::christmas;
    Theme::instance().apply(VisualThemeId::christmas, Brightness::dark);
    ok &= shootTv("tv-shell-christmas-rail-expanded-1920x1080", 1920, 1080, focusRail);
    Theme::instance().apply(VisualThemeId::origin, Brightness::dark);
    // The on-screen keyboard: letters, and the code layout of a short
    // capitals-only field.
    for (const Size size : {Size{1920, 1080}, Size{1280, 720}}) {
      const QString suffix = QString("%1x%2").arg(size.width).arg(size.height);
      const QString keyboards =
          QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/TvKeyboards.qml");
      // Both pictures come from the same file; the last argument names the property of its root
      // that holds the keyboard to open.
      ok &= shootFile(engine, out, keyboards, {}, size.width, size.height,
                      "tv-keyboard-letters-" + suffix, "lettersKeyboard");
      ok &= shootFile(engine, out, keyboards, {}, size.width, size.height,
                      "tv-keyboard-code-" + suffix, "codeKeyboard");
    }
    // Removes the override instead of setting it to false, so the platform's own answer applies
    // again for the groups that follow.
    PlatformUtils::setTVOverride(std::nullopt);
  }

  // The appearance page's theme selector with every theme offered (a
  // development build), in dark and light mode, wide and narrow.
  {
    state::ProviderContainer themes(
        {themeSessionDateProvider.overrideWithValue(DateTime::local(2026, 12, 18, 10, 0)),
         appPackageNameProvider.overrideWith([](state::Ref&) -> QCoro::Task<std::string> {
           co_return std::string(kDevelopmentAppId);
         }),
         currentProfileProvider.overrideWith(
             [](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{"screenshots"}; })});
    VisualThemeSelectorModel selector(themes);
    AppearanceSettingsModel appearance(themes);
    // The overridden package name and profile are coroutines, so the two models are complete only
    // after some events have run. The fixed date keeps anything seasonal on the page the same on
    // every run.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    for (const Brightness brightness : {Brightness::dark, Brightness::light}) {
      Theme::instance().apply(VisualThemeId::origin, brightness);
      for (const Size size : {Size{1280, 800}, Size{500, 900}}) {
        ok &= shoot(engine, out, "Ombrix.Settings", "AppearanceScreen.qml",
                    {{"model", QVariant::fromValue(&selector)},
                     {"settings", QVariant::fromValue(&appearance)}},
                    size.width, size.height,
                    QString("appearance-themes-%1-%2x%3")
                        .arg(brightness == Brightness::dark ? "dark" : "light")
                        .arg(size.width)
                        .arg(size.height));
      }
    }
    Theme::instance().apply(VisualThemeId::origin, Brightness::dark);
    // The page's end: the card size with its preview and the interface size
    // (in TV mode beside the preview, with the seasonal hint under them).
    const auto toTheEnd = [](QQuickItem* page) {
      // The page exposes its flickable under the property `scroller`. Without one the function
      // returns and the picture shows the top of the page.
      auto* scroller = page->property("scroller").value<QQuickItem*>();
      if (!scroller) return;
      // The furthest scroll position is the content height less the visible height: 2000 in a view
      // of 800 gives 1200. Content of 700 would give -100, which the clamp below turns into 0, so
      // a short page stays at its top.
      const double end = scroller->property("contentHeight").toDouble() - scroller->height();
      scroller->setProperty("contentY", std::max(0.0, end));
    };
    for (const Size size : {Size{1280, 800}, Size{500, 900}}) {
      ok &= shoot(engine, out, "Ombrix.Settings", "AppearanceScreen.qml",
                  {{"model", QVariant::fromValue(&selector)},
                   {"settings", QVariant::fromValue(&appearance)}},
                  size.width, size.height,
                  QString("appearance-sizes-%1x%2").arg(size.width).arg(size.height), toTheEnd);
    }
    // In TV mode: the larger cards, without the seasonal paragraph.
    PlatformUtils::setTVOverride(true);
    // Built after the TV flag is set, so the selector is created under it; the appearance model
    // from above is used again. Being new, it needs its own rounds of events on the next line.
    VisualThemeSelectorModel tvSelector(themes, nullptr, false);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    for (const Size size : {Size{1920, 1080}, Size{1280, 720}}) {
      ok &= shoot(engine, out, "Ombrix.Settings", "AppearanceScreen.qml",
                  {{"model", QVariant::fromValue(&tvSelector)},
                   {"settings", QVariant::fromValue(&appearance)}},
                  size.width, size.height,
                  QString("tv-appearance-themes-%1x%2").arg(size.width).arg(size.height));
      ok &= shoot(engine, out, "Ombrix.Settings", "AppearanceScreen.qml",
                  {{"model", QVariant::fromValue(&tvSelector)},
                   {"settings", QVariant::fromValue(&appearance)}},
                  size.width, size.height,
                  QString("tv-appearance-sizes-%1x%2").arg(size.width).arg(size.height), toTheEnd);
    }
    PlatformUtils::setTVOverride(std::nullopt);
  }
  // The player full screen with a subtitle line, and the mini player over a
  // page, at 1280 × 720 and 640 × 360.
  for (const Size size : {Size{1280, 720}, Size{640, 360}}) {
    for (const bool minimized : {false, true}) {
      // A new presentation and engine for each shot, so no minimized state, dialog or subtitle
      // from one picture reaches the next.
      PersistentPlayerPresentation presentation;
      auto stillEngine = std::make_shared<test::FakeUnifiedPlayer>();
      openStillFilm(presentation, stillEngine);
      // Emitted only after openStillFilm has returned: a signal sent before the screen has
      // connected to the engine would be lost. The engine decodes nothing, so these signals are
      // all the player learns about its stream.
      emit stillEngine->playingChanged(true);
      emit stillEngine->subtitleTextChanged("We should have taken the coast road.");
      if (minimized) {
        bool done = false;
        // As in openStillFilm, references go in as parameters and stay valid because the loop
        // below waits for `done`. The picture must not be taken before minimizing has completed.
        detach(
            [](PersistentPlayerPresentation& p, bool& done) -> QCoro::Task<void> {
              auto minimizing = p.minimize();
              co_await std::move(minimizing);
              done = true;
            }(presentation, done),
            "screenshots");
        // The detached task sets `done` while the events are processed.
        while (!done)  // NOLINT(bugprone-infinite-loop)
          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      }
      ok &= shootFile(
          engine, out, QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/PlayerOverPage.qml"),
          {{"presentation", QVariant::fromValue(&presentation)}}, size.width, size.height,
          QString("%1-%2x%3")
              .arg(minimized ? "mini-player" : "player-subtitle")
              .arg(size.width)
              .arg(size.height));
      // Ends the player explicitly while the engine and the presentation still exist, before the
      // locals of this round are destroyed.
      presentation.discard();
    }
  }
  // The stream slot refusal and the external-use question over the player.
  for (const Size size : {Size{1280, 800}, Size{500, 900}}) {
    for (const bool blocked : {true, false}) {
      PersistentPlayerPresentation presentation;
      auto stillEngine = std::make_shared<test::FakeUnifiedPlayer>();
      openStillFilm(presentation, stillEngine);
      auto* state = qobject_cast<PlayerScreenState*>(presentation.player());
      if (blocked) {
        // Detached and not awaited: the dialog waits for an answer that nobody gives here, so
        // waiting for it would block the run. It only has to be showing while the picture is
        // taken.
        detach(state->streamBlockedDialog()->show(StreamBlockedDialogModel::messageFor(
                   false, std::string("Ben"), std::string("Living room TV"))),
               "screenshots");
      } else {
        detach(
            [](ExternalUseDialogModel* dialog) -> QCoro::Task<void> {
              // The same for the question: the coroutine stays suspended in `ask` during the shot.
              // The dialog comes in as a parameter so that it lives in the coroutine's frame.
              auto asking = dialog->ask();
              co_await std::move(asking);
            }(state->externalUseDialog()),
            "screenshots");
      }
      ok &= shootFile(
          engine, out, QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/PlayerOverPage.qml"),
          {{"presentation", QVariant::fromValue(&presentation)}}, size.width, size.height,
          QString("%1-%2x%3")
              .arg(blocked ? "player-stream-blocked" : "player-external-use")
              .arg(size.width)
              .arg(size.height));
      // Both are closed whichever one was shown, and before `discard`, because the dialogs belong
      // to the state that the presentation is about to give up.
      state->streamBlockedDialog()->close();
      state->externalUseDialog()->dismiss();
      presentation.discard();
    }
  }
  // The controls over an episode (wide, and compact), the options panel and
  // the terminal error view.
  enum class PlayerShot { controls, options, error };
  // One row of the table below: what to bring up, at which size, and the start of the file name.
  // Rows may share a name as long as their sizes differ, since the size is added to it, as in
  // player-controls-1280x720 and player-controls-1280x800.
  struct PlayerShotSize {
    PlayerShot shot;
    Size size;
    const char* name;
  };
  for (const PlayerShotSize& s :
       {PlayerShotSize{PlayerShot::controls, {1280, 720}, "player-controls"},
        PlayerShotSize{PlayerShot::controls, {800, 450}, "player-controls-compact"},
        PlayerShotSize{PlayerShot::controls, {1280, 800}, "player-controls"},
        PlayerShotSize{PlayerShot::controls, {500, 900}, "player-controls"},
        PlayerShotSize{PlayerShot::options, {1280, 800}, "player-options"},
        PlayerShotSize{PlayerShot::options, {500, 900}, "player-options"},
        PlayerShotSize{PlayerShot::error, {1280, 800}, "player-error"},
        PlayerShotSize{PlayerShot::error, {500, 900}, "player-error"}}) {
    PersistentPlayerPresentation presentation;
    auto stillEngine = std::make_shared<test::FakeUnifiedPlayer>();
    // The episode keys make this an episode, season 2 number 5, where the default request is a
    // film. The types are spelled out so that the map stores std::string and int64_t and not a
    // char pointer and an int.
    openStillFilm(presentation, stillEngine,
                  {{"streamUrl", std::string("http://127.0.0.1:9/episode.mkv")},
                   {"title", std::string("The Coast Road")},
                   {"episodeId", std::string("e5")},
                   {"episodeSeason", int64_t{2}},
                   {"episodeNumber", int64_t{5}}});
    auto* state = qobject_cast<PlayerScreenState*>(presentation.player());
    // Duration 52:07 and position 21:04, so the progress stands at about 40 percent. All of it is
    // sent after opening, once the screen listens to the engine.
    emit stillEngine->durationChanged(std::chrono::seconds(3127));
    emit stillEngine->positionChanged(std::chrono::seconds(1264));
    emit stillEngine->widthChanged(1920);
    emit stillEngine->heightChanged(1080);
    emit stillEngine->playingChanged(true);
    emit stillEngine->subtitleTextChanged("We should have taken the coast road.");
    const AppLocalizations& l = AppLocalizations::instance();
    switch (s.shot) {
      case PlayerShot::controls:
        // Called right before the shot: it restarts the hide timer, so the controls have their
        // full time left while the window settles.
        state->controls()->showControlsAndResetTimer();
        break;
      case PlayerShot::options: {
        // The entries later features add, as they will look.
        PlayerOptionsModel* options = state->panels()->options();
        // Added before the panel is opened below, so it shows them from the start. The labels are
        // functions, called when the text is needed; they hold `l` by reference, which is fine
        // because it refers to the application's single instance.
        options->addEntry({.id = "episodes",
                           .order = PlayerOptionsModel::kEpisodesOrder,
                           .label = [&l] { return l.episodes(); }});
        options->addEntry({.id = "quality",
                           .order = PlayerOptionsModel::kQualityOrder,
                           .label = [&l] { return l.changeQuality(); }});
        state->controls()->showControlsAndResetTimer();
        // The panel is opened after the controls are up, so the picture shows it as a user would
        // reach it from them.
        state->controls()->openPlayerOptions();
        break;
      }
      case PlayerShot::error:
        // The still engine never fails by itself, so the error view is brought up directly through
        // the lifecycle.
        state->lifecycle().showTerminalPlaybackError("vod-playback-error");
        break;
    }
    ok &= shootFile(
        engine, out, QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/PlayerOverPage.qml"),
        {{"presentation", QVariant::fromValue(&presentation)}}, s.size.width, s.size.height,
        QString("%1-%2x%3").arg(s.name).arg(s.size.width).arg(s.size.height));
    presentation.discard();
  }
  // Last, as they leave the process's preferences and backend address
  // their own: the demo's pages in the real application.
  ok &= shootDemoPages(out, only);
  // One failed shot anywhere gives exit code 1, though the others have still been tried; which one
  // it was stands on stderr.
  return ok ? 0 : 1;
}
