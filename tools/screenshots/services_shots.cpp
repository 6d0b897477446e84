#include "services_shots.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "app/qml_modules.h"
#include "app/services/external_services_model.h"
#include "app/services/service_connection_dialog_model.h"
#include "app/services/tracker_settings_model.h"
#include "app/services/trakt_settings_model.h"
#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "base/async/async.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "providers/api_cells.h"
#include "providers/personal_tmdb_cells.h"
#include "providers/profile_cells.h"
#include "providers/simkl_seenr_cells.h"
#include "providers/trakt_cells.h"
#include "runtime/http/http_client.h"
#include "runtime/platform/clipboard.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/platform/platform_utils.h"
#include "support/personal_tmdb_credential_override.h"

namespace ombrix {

namespace {

const QString kServicesTools = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/");

// Runs the event loop until `done` holds (at most 10 s).
template <typename F>
void servicesShotSettle(F done) {
  // A time-out is not reported: the caller continues with the state reached by then. Because the
  // condition is tested first, one that already holds costs no waiting.
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  // Handles events queued by the change that made the condition true, such as updates of bound
  // views.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The co_return is never reached but makes this function a coroutine. Without it the exception
// would leave the call itself instead of being stored in the task and raised when that is awaited.
QCoro::Task<DeviceSyncStatus> failedStatus() {
  throw std::runtime_error("status unavailable");
  co_return DeviceSyncStatus{};
}

// The cells of the page for one profile: Trakt as given, SIMKL failed,
// Seenr not connected, no TMDB key.
std::vector<state::ProviderOverride> pageCells(TraktStatus trakt) {
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(currentProfileProvider.overrideWithData(Profile{.id = "p1", .name = "Ada"}));
  overrides.push_back(traktStatusProvider.overrideWithData(std::move(trakt)));
  // Built by a function rather than given as data, because the failure has to come out of the
  // task.
  overrides.push_back(simklStatusProvider.overrideWith([](state::Ref&) { return failedStatus(); }));
  // Configured without setting connected, so the section offers a connection instead of showing an
  // account.
  overrides.push_back(seenrStatusProvider.overrideWithData(DeviceSyncStatus{.configured = true}));
  overrides.push_back(test::personalTmdbCredentialBuiltBy(
      [](state::Ref&) -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; }));
  return overrides;
}

// A SIMKL link on a stand-in backend whose manual synchronisation has run.
struct SyncedSimkl {
  // Members are destroyed in reverse order, so the container and the clients it holds go before
  // the backend they talk to.
  std::unique_ptr<standin::StandinBackend> backend;
  std::unique_ptr<state::ProviderContainer> container;
};

// Each step needs the one before: the backend must listen before the account is registered, the
// registration yields the user id for the profile, and the profile id ties the tracking link to
// the profile cell.
SyncedSimkl syncedSimkl() {
  SyncedSimkl out;
  out.backend = std::make_unique<standin::StandinBackend>();
  out.backend->start();
  const std::string api = out.backend->baseUrl();
  http::HttpClient anonymous(http::HttpClientOptions{api});
  bool registered = false;
  std::string userId;
  const nlohmann::json account = {{"email", "services-shots@example.com"},
                                  {"password", "correct horse"}};
  // The coroutine gets what it needs as parameters, which are kept in its frame. Captures would
  // belong to the lambda object, a temporary that is gone once this statement ends, while the
  // request is still under way.
  detach(
      [](http::HttpClient& client, nlohmann::json body, std::string* id,
         bool* done) -> QCoro::Task<void> {
        auto posting = client.post("/auth/register", std::move(body));
        auto reply = co_await std::move(posting);
        const nlohmann::json json = reply.json();
        *id = json["user"]["id"].get<std::string>();
        // Saved under the shared token storage, where the user's later requests can find them.
        auto saving = TokenStorage::saveTokens(json["tokens"]["access_token"].get<std::string>(),
                                               json["tokens"]["refresh_token"].get<std::string>());
        co_await std::move(saving);
        *done = true;
      }(anonymous, account, &userId, &registered),
      "services shots");
  // The flag is set last in the coroutine, so once it holds the user id is filled in and the
  // tokens are saved.
  servicesShotSettle([&] { return registered; });
  const std::string profileId =
      standin::insertProfile(out.backend->db(), userId, {{"name", "Ada"}}, 1000);
  standin::setTrackingLink(
      out.backend->db(), "simkl", userId, profileId,
      {{"username", "ada"}, {"auto_sync", true}, {"last_synced_at", "2026-01-14T18:30:00Z"}});
  standin::setTrackingJobReads(out.backend->db(), 1);
  std::vector<state::ProviderOverride> overrides;
  // The address is captured by value because the cell may be built after this function has
  // returned.
  overrides.push_back(backendClientProvider.overrideWith([api](state::Ref&) {
    BackendClientOptions options;
    options.baseUrl = api;
    return std::make_shared<BackendClient>(std::move(options));
  }));
  // Uses the id returned by the insert, so that the page asks about the profile that owns the
  // link.
  overrides.push_back(
      currentProfileProvider.overrideWithData(Profile{.id = profileId, .name = "Ada"}));
  out.container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  return out;
}

}  // namespace

bool shootServiceViews(const ShootFile& shoot) {
  // Has to come before syncedSimkl(), which saves tokens. The in-memory stores start empty and
  // keep the run away from the user's own settings.
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  MemoryClipboard clipboard;
  // Opening a page and notifying do nothing here, and copying goes to the in-memory clipboard. The
  // clipboard and the container are passed by address, so both are declared before the models that
  // use them.
  auto servicesOf = [&](state::ProviderContainer& container) {
    ServiceSectionServices services;
    services.container = &container;
    services.dialog = {&clipboard, [](const QUrl&) {}};
    services.notify = [](const QString&) {};
    return services;
  };

  // The page: Trakt connected, SIMKL failed, Seenr open and not connected.
  state::ProviderContainer page(
      pageCells(TraktStatus{.configured = true, .connected = true, .username = "ada_t"}));
  ExternalServicesModel hub(page);
  TraktSettingsModel pageTrakt(servicesOf(page));
  TrackerSettingsModel pageSimkl(TrackerSettingsModel::Service::simkl, servicesOf(page));
  TrackerSettingsModel pageSeenr(TrackerSettingsModel::Service::seenr, servicesOf(page));
  for (auto* model : {&pageSimkl, &pageSeenr}) model->start();
  pageTrakt.start();
  // Only this card is opened on the mixed page; the Trakt and SIMKL cards keep their initial
  // state.
  hub.seenr()->toggle();

  // The Trakt section of a lapsed link, open.
  state::ProviderContainer lapsed(pageCells(TraktStatus{.configured = true,
                                                        .connected = true,
                                                        .username = "ada_t",
                                                        .autoSync = true,
                                                        .authInvalid = true}));
  // A second container is needed because the Trakt status is fixed per container by its overrides.
  ExternalServicesModel lapsedHub(lapsed);
  TraktSettingsModel lapsedTrakt(servicesOf(lapsed));
  lapsedTrakt.start();
  lapsedHub.trakt()->toggle();

  // The SIMKL section after a synchronisation, open.
  SyncedSimkl synced = syncedSimkl();
  ExternalServicesModel syncedHub(*synced.container);
  TrackerSettingsModel syncedSimklModel(TrackerSettingsModel::Service::simkl,
                                        servicesOf(*synced.container));
  syncedSimklModel.start();
  // The link's status comes over HTTP, so the synchronisation is started only after the section
  // shows as connected.
  servicesShotSettle(
      [&] { return syncedSimklModel.view() == TrackerSettingsModel::View::connected; });
  syncedSimklModel.runSync();
  // The picture is meant to show the result, so the run has to finish before the card is opened
  // and shot.
  servicesShotSettle([&] { return !syncedSimklModel.busy(); });
  syncedHub.simkl()->toggle();
  // Both Trakt models were started earlier and have been progressing while the SIMKL steps ran the
  // event loop, so this usually has little left to wait for.
  servicesShotSettle([&] {
    return pageTrakt.view() == TraktSettingsModel::View::connected &&
           lapsedTrakt.view() == TraktSettingsModel::View::connected;
  });

  // The dialog: a code with its page, and a failure with Retry.
  ServiceConnectionDialogModel codeDialog(QStringLiteral("SIMKL"), QStringLiteral("Connect SIMKL"),
                                          {&clipboard, [](const QUrl&) {}});
  // The code dialog has a page and no message; the error dialog below has a message and no page.
  codeDialog.present(
      {false, {}, QStringLiteral("K7QM-4XPD"), QStringLiteral("https://simkl.com/pin")});
  ServiceConnectionDialogModel errorDialog(QStringLiteral("Trakt.tv"),
                                           QStringLiteral("Connect Trakt.tv"),
                                           {&clipboard, [](const QUrl&) {}});
  errorDialog.present({false, QStringLiteral("The code expired"), QStringLiteral("K7QM4XPD"), {}});

  const QString hubShot = kServicesTools + "ServicesHubShot.qml";
  const QString dialogShot = kServicesTools + "ServiceDialogShot.qml";
  bool ok = true;
  // Two window sizes with five pictures each and one TV size with two make 12 pictures. The models
  // are not rebuilt in between, so a change made during one shot would show in the next.
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    const QString mode = tv ? QStringLiteral("tv-") : QString();
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    for (const auto& [width, height] : sizes) {
      const QString size = QString("%1x%2").arg(width).arg(height);
      // The scene gets plain pointers; all models are locals of this function and outlive the
      // loop.
      ok &= shoot(hubShot,
                  {{"injected", QVariant::fromValue(&hub)},
                   {"traktModel", QVariant::fromValue(&pageTrakt)},
                   {"simklModel", QVariant::fromValue(&pageSimkl)},
                   {"seenrModel", QVariant::fromValue(&pageSeenr)}},
                  width, height, mode + "services-hub-" + size, nullptr);
      ok &= shoot(dialogShot, {{"model", QVariant::fromValue(&codeDialog)}}, width, height,
                  mode + "services-dialog-code-" + size, nullptr);
      // The pictures below are taken outside TV mode only, which is why their names carry no mode
      // prefix.
      if (tv) continue;
      ok &= shoot(hubShot,
                  {{"injected", QVariant::fromValue(&lapsedHub)},
                   {"traktModel", QVariant::fromValue(&lapsedTrakt)}},
                  width, height, "services-trakt-expired-" + size, nullptr);
      ok &= shoot(hubShot,
                  {{"injected", QVariant::fromValue(&syncedHub)},
                   {"simklModel", QVariant::fromValue(&syncedSimklModel)}},
                  width, height, "services-simkl-synced-" + size, nullptr);
      ok &= shoot(dialogShot, {{"model", QVariant::fromValue(&errorDialog)}}, width, height,
                  "services-dialog-error-" + size, nullptr);
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  // The synced models and their container still exist here; nothing after this line may need a
  // reply from the backend.
  synced.backend->stop();
  return ok;
}

}  // namespace ombrix
