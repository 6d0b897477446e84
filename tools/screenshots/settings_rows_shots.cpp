/*
 * Takes pictures of the settings pages whose rows are backed by live models, in three passes: the
 * category pages, the account page with its dialogs, and the update cards of the about page.
 * Preferences and two finished downloads are first written to in-memory storage and a temporary
 * folder, because the models load them asynchronously on their own. The first two passes share one
 * container with an unreachable backend; the third makes a container for each card. Dialogs are
 * opened on the model, shot, and then dismissed without carrying out their action. The TV override
 * is switched by the first and third passes and cleared after each.
 */
#include "settings_rows_shots.h"

#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include "app/kit/episode_spoiler_protection_toggle_model.h"
#include "app/qml_modules.h"
#include "app/settings/account_actions_model.h"
#include "app/settings/downloads_list_tile.h"
#include "app/settings/notification_settings_model.h"
#include "app/settings/profile_data_section.h"
#include "app/settings/server_setting_toggles.h"
#include "app/update/update_section_model.h"
#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "core/api/backend_client.h"
#include "core/downloads/download_item.h"
#include "core/preferences/token_storage.h"
#include "providers/api_cells.h"
#include "providers/download_cells.h"
#include "providers/profile_cells.h"
#include "providers/update_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

const QString kRowsTools = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/");

// Runs the event loop until `done` holds (at most 10 s).
template <typename F>
void rowsShotSettle(F done) {
  // Gives up silently after the limit, so a condition that can never hold costs ten seconds and
  // the run goes on.
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A backend that is never reached: the rows keep their local values.
state::ProviderOverride unreachableBackend() {
  return backendClientProvider.overrideWith([](state::Ref&) {
    BackendClientOptions options;
    options.baseUrl = "http://127.0.0.1:9/api";
    return std::make_shared<BackendClient>(std::move(options));
  });
}

}  // namespace

bool shootSettingsRows(const ShootFile& shoot) {
  // Comes before the first save below and starts from empty stores, so the pictures do not depend
  // on earlier runs.
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  // Simultaneous playback off, so that the automatic switch shows; a
  // subtitle language outside the list.
  bool stored = false;
  // The flag is passed as a parameter, not captured, since the lambda object is gone before the
  // coroutine has finished its saves.
  detach(
      [](bool* done) -> QCoro::Task<void> {
        co_await TokenStorage::saveAllowMultiScreen(false);
        co_await TokenStorage::saveAutoSourceSwitch(true);
        co_await TokenStorage::saveDefaultSubtitleLanguage("pt-BR");
        co_await TokenStorage::saveNextEpisodeTriggerPercent(95);
        *done = true;
      }(&stored),
      "settings rows shots");
  // The toggles read these preferences when they load, so all four must be stored first.
  rowsShotSettle([&] { return stored; });

  Profile kid{.id = "p1", .name = "Lou"};
  kid.isKids = true;
  kid.kidsAge = 10;
  // Two films downloaded earlier, their files on the disk.
  QTemporaryDir documents;
  // The folder is deleted with its QTemporaryDir. That object is declared before the container and
  // the models, so it outlives everything that looks for the files.
  const std::filesystem::path folder = std::filesystem::path(documents.path().toStdString());
  std::filesystem::create_directories(folder / "downloads");
  std::vector<DownloadItem> downloaded;
  for (const char* id : {"film-a", "film-b"}) {
    const std::filesystem::path file = folder / "downloads" / (std::string(id) + ".mkv");
    // The temporary stream closes at the end of the statement, so the file is complete when its
    // item is recorded. It holds ten characters, matching totalBytes and downloadedBytes below.
    std::ofstream(file) << "0123456789";
    downloaded.push_back(DownloadItem{.channelId = id,
                                      .title = id,
                                      .streamUrl = "http://127.0.0.1:9/film.mkv",
                                      .type = "movie",
                                      .localPath = file.string(),
                                      .totalBytes = 10,
                                      .downloadedBytes = 10,
                                      .status = DownloadStatus::completed});
  }
  bool manifest = false;
  // The encoded list is passed by value, so the coroutine owns its text.
  detach(
      [](bool* done, std::string text) -> QCoro::Task<void> {
        co_await TokenStorage::setPref(DownloadNotifier::kManifestKey, text);
        *done = true;
      }(&manifest, DownloadManifest::encode(downloaded)),
      "settings rows shots");
  // Stored before the container exists, so the first reader of the manifest already finds both
  // films.
  rowsShotSettle([&] { return manifest; });
  // The kid profile and the documents folder are given as ready values; the backend override still
  // builds a real client, whose requests cannot succeed.
  state::ProviderContainer container(
      {unreachableBackend(), currentProfileProvider.overrideWithData(kid),
       downloadDocumentsDirectoryProvider.overrideWithValue(folder)});
  const QString screen =
      moduleQmlUrl(QStringLiteral("Ombrix.Settings"), QStringLiteral("SettingsScreen.qml"))
          .toString();
  bool ok = true;
  // The category pages over the same models, in both modes; the advanced
  // page once more with the built-in engines of platforms that have them.
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    const QString mode = tv ? QStringLiteral("tv-") : QString();
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
      const QString size = QString("%1x%2").arg(width).arg(height);
      // The models are new for each size and mode while the container is shared, so values it has
      // cached carry over.
      MultiScreenToggle multi(container);
      AutoSourceSwitchToggle autoSwitch(container, false);
      ProfileDataSection data(container, nullptr);
      EpisodeSpoilerProtectionToggleModel spoilers(&container);
      NotificationSettingsServices notificationServices;
      notificationServices.container = &container;
      NotificationSettingsModel notifications(notificationServices);
      notifications.start();
      DownloadsListTileServices downloadServices;
      downloadServices.container = &container;
      DownloadsListTileModel downloads(downloadServices);
      downloads.start();
      // Each model loads in its own time; a picture taken earlier could lack the downloads row or
      // show switches without their stored values.
      rowsShotSettle([&] {
        return multi.loaded() && autoSwitch.loaded() && downloads.shown() &&
               !notifications.episodeChecks()->busy();
      });
      // Every page gets all six models and only the category differs. The category sits in a
      // nested map, entry then args, the shape in which the screen receives its route.
      const auto pageOf = [&](const char* category) {
        const QVariantMap entry{{"args", QVariantMap{{"category", QString::fromLatin1(category)}}}};
        return QVariantMap{{"entry", entry},
                           {"multiScreenModel", QVariant::fromValue(&multi)},
                           {"autoSwitchModel", QVariant::fromValue(&autoSwitch)},
                           {"spoilerModel", QVariant::fromValue(&spoilers)},
                           {"notificationsModel", QVariant::fromValue(&notifications)},
                           {"downloadsModel", QVariant::fromValue(&downloads)},
                           {"backupModel", QVariant::fromValue(&data)}};
      };
      for (const char* category :
           {"playback", "advancedPlayback", "appearance", "notifications", "data"}) {
        ok &= shoot(screen, pageOf(category), width, height,
                    "settings-" + mode + category + "-" + size, nullptr);
      }
      if (tv) continue;
      // Opens the question on the model that the page already shows. Answering false afterwards
      // closes it without resetting, so the stored preferences survive for the TV round.
      data.askReset();
      ok &= shoot(screen, pageOf("data"), width, height, "settings-reset-local-dialog-" + size,
                  nullptr);
      data.answerReset(false);
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    const QString size = QString("%1x%2").arg(width).arg(height);
    AccountActionsServices services;
    services.container = &container;
    AccountActionsModel account(services);
    // The account page depends on the loaded profile, so the first picture waits for it.
    rowsShotSettle([&] { return account.profileLoaded(); });
    const QVariantMap entry{{"args", QVariantMap{{"category", QStringLiteral("account")}}}};
    const QVariantMap page{{"entry", entry}, {"accountModel", QVariant::fromValue(&account)}};
    ok &= shoot(screen, page, width, height, "settings-account-actions-" + size, nullptr);
    // One model serves all four pictures of a size, so each dialog is closed before the next
    // opens; otherwise two would be pending at once.
    account.askLogoutAll();
    ok &= shoot(screen, page, width, height, "settings-logout-all-dialog-" + size, nullptr);
    account.closeDialog();
    account.askDeleteAccount();
    // Fills the field so that the dialog is shot with input in it. The deletion itself is never
    // confirmed.
    account.setPassword(QStringLiteral("secret"));
    ok &= shoot(screen, page, width, height, "settings-delete-account-dialog-" + size, nullptr);
    account.closeDialog();
    // Switching sync on raises a question first; the false answer below turns it down.
    account.toggleSync(true);
    ok &= shoot(screen, page, width, height, "settings-sync-confirm-dialog-" + size, nullptr);
    account.answerSyncConfirm(false);
  }

  // The update cards on the about page.
  auto gate = std::make_shared<SharedCompletion>();
  const UpdateInfo release{"1.4.0",
                           140,
                           "https://releases.example/Ombrix-1.4.0-x86_64.AppImage",
                           "Faster start-up and smoother zapping.",
                           {}};
  struct CardState {
    const char* name;
    std::optional<UpdateStatus> status;  // none: still checking
  };
  // Four cards at two window sizes and one TV size give 12 pictures. Only the last status carries
  // the release details.
  const CardState states[] = {
      {"checking", std::nullopt},
      {"up-to-date", UpdateStatus{UpdateAvailability::upToDate, {}}},
      {"failed", UpdateStatus{UpdateAvailability::error, {}}},
      {"available", UpdateStatus{UpdateAvailability::available, release}},
  };
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    const QString mode = tv ? QStringLiteral("tv-") : QString();
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    for (const CardState& card : states) {
      // The status is copied into the function. With one, the task finishes without suspending;
      // without one, it waits at the gate and the model stays in its loading state.
      state::ProviderContainer cards({updateStatusProvider.overrideWith(
          [gate, status = card.status](state::Ref&) -> QCoro::Task<UpdateStatus> {
            if (!status) co_await gate->wait();
            co_return status.value_or(UpdateStatus{});
          })});
      UpdateSectionModel model(cards);
      // The checking card passes at once, because it never leaves Loading and would otherwise use
      // up the full ten seconds.
      rowsShotSettle(
          [&] { return !card.status || model.status() != UpdateSectionModel::Status::Loading; });
      const QVariantMap entry{{"args", QVariantMap{{"category", QStringLiteral("about")}}}};
      for (const auto& [width, height] : sizes) {
        // The two-string arg() fills %1 and %2 in one go and the numbers take %3 and %4, as in
        // "settings-tv-about-update-card-failed-1920x1080".
        ok &= shoot(screen, {{"entry", entry}, {"updateModel", QVariant::fromValue(&model)}}, width,
                    height,
                    QString("settings-%1about-update-card-%2-%3x%4")
                        .arg(mode, card.name)
                        .arg(width)
                        .arg(height),
                    nullptr);
      }
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  gate->complete();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  return ok;
}

}  // namespace ombrix
