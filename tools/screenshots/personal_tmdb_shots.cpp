/*
 * Takes pictures of the personal TMDB settings row and its credential dialog, once with no
 * credential and once with a stored one whose saving fails. For each size it builds two containers
 * with overridden providers, puts a settings model on each and waits for loading to end before the
 * first shot. The error picture comes from a real save attempt against unreachable local
 * addresses. Token storage is replaced with in-memory stores first, and the TV override is cleared
 * at the end.
 */
#include "personal_tmdb_shots.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QThread>

#include "app/services/personal_tmdb_settings_model.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "providers/api_cells.h"
#include "providers/personal_tmdb_credential_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/platform/platform_utils.h"
#include "support/personal_tmdb_credential_override.h"

namespace ombrix {

namespace {

const QString kTmdbShot =
    QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/PersonalTmdbShot.qml");

// Waits up to ten seconds for `done` and reports nothing, so callers go on after a timeout too.
// The short sleep keeps the loop from spinning, since processEvents returns at once when nothing
// is pending. The five extra passes let follow-up events run that were queued when the condition
// became true.
template <typename F>
void tmdbShotSettle(F done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The credential cell over a stored credential (or none), with TMDB and the
// backend out of reach: a save fails as it would offline.
std::unique_ptr<state::ProviderContainer> tmdbShotCells(std::optional<std::string> stored) {
  // All three overrides are needed: the first decides which credential is loaded, the other two
  // send TMDB and backend requests to the local machine, so the pictures don't depend on a
  // network.
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(test::personalTmdbCredentialBuiltBy(
      [stored](state::Ref&) -> QCoro::Task<std::optional<std::string>> { co_return stored; }));
  overrides.push_back(personalTmdbHostsProvider.overrideWith([](state::Ref&) {
    PersonalTmdbHosts hosts;
    hosts.api = "http://127.0.0.1:9";
    return hosts;
  }));
  overrides.push_back(backendClientProvider.overrideWith([](state::Ref&) {
    BackendClientOptions options;
    options.baseUrl = "http://127.0.0.1:9/api";
    return std::make_shared<BackendClient>(std::move(options));
  }));
  return std::make_unique<state::ProviderContainer>(std::move(overrides));
}

}  // namespace

bool shootPersonalTmdbViews(const ShootPrepared& shoot) {
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  bool ok = true;
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    const QString mode = tv ? QStringLiteral("tv-") : QString();
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    for (const auto& [width, height] : sizes) {
      const QString size = QString("%1x%2").arg(width).arg(height);
      auto name = [&](const char* what) { return "personal-tmdb-" + mode + what + "-" + size; };

      // The container is declared before the model that refers to it, so the model is destroyed
      // first. The stored pair below keeps the same order.
      auto empty = tmdbShotCells(std::nullopt);
      PersonalTmdbSettingsModel none(*empty);
      tmdbShotSettle([&] { return !none.loading(); });
      const QVariantMap noneProps{{"model", QVariant::fromValue(&none)}};
      // The row is pictured in desktop mode only; in TV mode just the dialog is.
      if (!tv) ok &= shoot(kTmdbShot, noneProps, width, height, name("row"), {});
      // Each shot makes the view again: the dialog is opened anew when the
      // last view's closing took it.
      none.open();
      ok &= shoot(kTmdbShot, noneProps, width, height, name("dialog"), {});
      if (tv) {
        // Enter on the focused field opens the on-screen keyboard.
        none.open();
        ok &= shoot(
            kTmdbShot, noneProps, width, height, name("dialog-keyboard"), [](QQuickItem* root) {
              // The focused item exists only once the view is in a window, so it is looked up in
              // this step and not earlier. With no window or focus the step does nothing and the
              // picture shows the dialog without a keyboard.
              QQuickItem* focused = root->window() ? root->window()->activeFocusItem() : nullptr;
              if (!focused) return;
              QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
              QCoreApplication::sendEvent(focused, &press);
            });
      }
      none.closeDialog();

      auto stored = tmdbShotCells("0123456789abcdef0123456789abcdef");
      PersonalTmdbSettingsModel kept(*stored);
      tmdbShotSettle([&] { return !kept.loading(); });
      const QVariantMap keptProps{{"model", QVariant::fromValue(&kept)}};
      if (!tv) ok &= shoot(kTmdbShot, keptProps, width, height, name("row-enabled"), {});
      kept.open();
      if (!tv) ok &= shoot(kTmdbShot, keptProps, width, height, name("dialog-stored"), {});
      kept.open();
      // Fetched after the reopening above, because a pointer taken earlier could belong to a
      // dialog that the last view closed.
      PersonalTmdbCredentialDialogModel* dialog = kept.dialog();
      dialog->save();
      // The save finishes through the event loop, so the error picture has to wait for the failed
      // state.
      tmdbShotSettle([&] { return dialog->failed(); });
      ok &= shoot(kTmdbShot, keptProps, width, height, name("dialog-error"), {});
      kept.closeDialog();
      // Lets events queued by the closing run while `kept` and its container still exist.
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
