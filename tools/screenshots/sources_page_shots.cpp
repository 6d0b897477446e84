/*
 * Shoots the settings screen's sources page with its sheets, and the refresh schedule screen, all
 * from one container with three made-up sources. The first loop takes the page, information sheet,
 * edit sheet and schedule at both sizes; the second follows a link to one setting and then repeats
 * the page in TV mode; the third takes the page in Arabic. Each pass starts a new page model and
 * waits for its list before touching it. TV mode and language are process-wide, so both are set
 * back after use.
 */
#include "sources_page_shots.h"
#include "app/qml_modules.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "app/sources/source_refresh_schedule_model.h"
#include "app/sources/sources_page_model.h"
#include "core/sources/source.h"
#include "providers/profile_cells.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container.h"
#include "support/app_database_override.h"

namespace ombrix {

namespace {

// Runs at most 500 passes of about 10 ms each, some 5 s at the longest, and returns without a
// result. Code after it has to cope with a condition that was never met.
void settle(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The kind decides the address as well: an xtream source gets a panel address with its account in
// the query, the other a plain playlist file.
Source shotSource(const char* id, const char* name, bool xtream, bool active) {
  Source s;
  s.id = id;
  s.name = name;
  s.isActive = active;
  s.profileCount = 1;
  s.sourceType = xtream ? SourceKind::xtream : SourceKind::m3u;
  s.url = xtream ? "http://panel.test:8080/get.php?username=ada&password=x&type=m3u_plus"
                 : "http://lists.test/family.m3u";
  s.createdAt = DateTime::utc(2026, 1, 1);
  return s;
}

}  // namespace

bool shootSourcesPage(const ShootFile& shoot) {
  // Declared before the container, so it is destroyed after it: the folder is removed only once
  // the container that uses the database in it is gone.
  QTemporaryDir dir;
  Source living = shotSource("living", "Living room", true, true);
  living.lastSyncedAt = DateTime::local(2026, 1, 3, 8, 7);
  // The general interval is 7 days, while live, movies and series have their own at 14, 3 and 7.
  // The schedule screen below is opened for this source.
  living.autoSyncEveryDays = 7;
  living.autoSyncLiveEveryDays = 14;
  living.autoSyncMovieEveryDays = 3;
  living.autoSyncSeriesEveryDays = 7;
  // Has no last sync time, unlike the other two; its progress is pushed further down.
  Source kitchen = shotSource("kitchen", "Kitchen panel", true, true);
  // The one inactive source, and the only one with a guide address of its own.
  Source family = shotSource("family", "Family playlist", false, false);
  family.lastSyncedAt = DateTime::local(2025, 12, 28, 19, 42);
  family.epgUrl = "http://lists.test/guide.xml";
  const std::vector<Source> sources{living, kitchen, family};

  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(test::appDatabaseIn(std::filesystem::path(dir.path().toStdString())));
  overrides.push_back(currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
    co_return Profile{"p1", "Ada"};
  }));
  overrides.push_back(sourcesProvider.overrideWith(
      [sources](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
        co_return ProfileScopedList<Source>(std::nullopt, sources);
      }));
  // The panels answer their account at once: an active one until March.
  overrides.push_back(xtreamAccountInfoProvider.overrideWith(
      state::FutureProvider<XtreamAccountInfo>::family<std::string>(
          [](state::Ref&, std::string) -> QCoro::Task<XtreamAccountInfo> {
            XtreamAccountInfo account;
            account.status = "Active";
            account.expiry = DateTime::utc(2027, 3, 5, 12, 0);
            account.maxConnections = 2;
            account.createdAt = DateTime::utc(2024, 9, 14, 12, 0);
            co_return account;
          })));
  state::ProviderContainer container(std::move(overrides));
  // The kitchen panel is half-way through storing its catalogue.
  SyncProgress storing;
  storing.phase = "storing";
  storing.current = 4200;
  storing.total = 9800;
  // Goes through the notifier, so the container has to exist first. Nothing pushes a later step,
  // so the kitchen card stays at 4200 of 9800, about 43 %, in all the shots.
  container.read(activeSyncProgressProvider.notifier()).pushProgress("kitchen", storing);

  bool ok = true;
  const QString page =
      ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Settings"), QStringLiteral("SettingsScreen.qml"))
          .toString();
  // The entry's arguments open the settings screen at its sources category; the page model is
  // passed beside it in each shot.
  const QVariantMap sourcesEntry{{"args", QVariantMap{{"category", "sources"}}}};
  const QString schedule = ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sources"),
                                                QStringLiteral("SourceRefreshScheduleScreen.qml"))
                               .toString();
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    const QString size = QString("%1x%2").arg(width).arg(height);
    SourcesPageServices services;
    services.container = &container;
    services.showSnackBar = [](const QString&, Millis) {};
    services.push = [](const std::string&) {};
    SourcesPageModel model(services);
    model.start();
    settle([&] { return model.view() == SourcesPageModel::View::List; });
    // Opens the living room's details on its card. The list has to be loaded by then, hence the
    // wait above.
    model.toggleInfo("living");
    const QVariantMap properties{{"entry", sourcesEntry},
                                 {"sourcesModel", QVariant::fromValue(&model)}};
    ok &= shoot(page, properties, width, height, "sources-page-" + size, nullptr);

    // The living room's information sheet (its account as the panel said).
    model.openInfoSheet("living");
    ok &= shoot(page, properties, width, height, "sources-info-sheet-" + size, "infoSheet");
    // Closed again so that the sheet does not cover the edit sheet in the next shot.
    model.closeInfoSheet();

    model.runCardAction("family", "edit");
    // The editor may not exist as soon as the action returns, so the shot waits for it.
    settle([&] { return model.editor() != nullptr; });
    ok &= shoot(page, properties, width, height, "sources-edit-sheet-" + size, "editSheet");
    // Tested again because the wait may have run out with no editor.
    if (model.editor()) model.editor()->dismiss();

    SourceRefreshScheduleServices scheduleServices;
    scheduleServices.container = &container;
    // Has a model of its own but reads from the same container, so it sees the same living room
    // source.
    SourceRefreshScheduleModel refresh(scheduleServices, "living");
    refresh.start();
    settle([&] { return refresh.view() == SourceRefreshScheduleModel::View::Content; });
    ok &= shoot(schedule, {{"model", QVariant::fromValue(&refresh)}}, width, height,
                "source-refresh-schedule-" + size, nullptr);
  }
  // A link to the guide row: the page scrolls to it and flashes it; then
  // the page in TV mode, the sync-all pill holding the first focus.
  for (const bool tv : {false, true}) {
    // Set before the model is built, so the model and the page both start in the chosen mode.
    PlatformUtils::setTVOverride(tv);
    SourcesPageServices services;
    services.container = &container;
    services.showSnackBar = [](const QString&, Millis) {};
    services.push = [](const std::string&) {};
    SourcesPageModel model(services);
    model.start();
    settle([&] { return model.view() == SourcesPageModel::View::List; });
    const QVariantMap target{
        {"args", QVariantMap{{"category", "sources"}, {"setting", tv ? "" : "source-epg"}}}};
    // The linked setting is shot at 1280×500 and the TV page at 1280×800, each under a fixed name.
    ok &= shoot(page, {{"entry", target}, {"sourcesModel", QVariant::fromValue(&model)}}, 1280,
                tv ? 800 : 500,
                tv ? QStringLiteral("settings-tv-sources-1280x800")
                   : QStringLiteral("settings-sources-target-1280x500"),
                nullptr);
    // Reuses the TV page's model, with the sheet opened on top of the same list.
    if (tv) {
      model.openInfoSheet("living");
      ok &= shoot(page, {{"entry", target}, {"sourcesModel", QVariant::fromValue(&model)}}, 1280,
                  800, QStringLiteral("settings-tv-sources-info-sheet-1280x800"), "infoSheet");
      model.closeInfoSheet();
    }
  }
  // Cleared here so that the Arabic shots show the page without the TV override.
  PlatformUtils::setTVOverride(std::nullopt);
  // In Arabic the cards mirror as a whole (the Latin source names too).
  AppLocalizations::instance().setLocale({"ar", ""});
  // The language is already switched when these models are built, so text they take at the start
  // is Arabic too.
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    SourcesPageServices services;
    services.container = &container;
    services.showSnackBar = [](const QString&, Millis) {};
    services.push = [](const std::string&) {};
    SourcesPageModel model(services);
    model.start();
    settle([&] { return model.view() == SourcesPageModel::View::List; });
    // Each model starts with the details closed, so they are opened again here to be seen mirrored
    // as well.
    model.toggleInfo("living");
    ok &= shoot(page, {{"entry", sourcesEntry}, {"sourcesModel", QVariant::fromValue(&model)}},
                width, height, QString("sources-page-ar-%1x%2").arg(width).arg(height), nullptr);
  }
  // The localizations object is shared by the whole process; without this, later shots would come
  // out in Arabic.
  AppLocalizations::instance().setLocale({"en", ""});
  return ok;
}

}  // namespace ombrix
