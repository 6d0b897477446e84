/*
 * Supplies the recordings row's title and opens its page through a push function, either passed in
 * or taken from the app's router.
 */
#include "app/settings/recordings_list_tile.h"

#include "app/kit/app_context.h"
#include "app/recordings/recording_texts.h"
#include "app/routes/app_router.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/router/router.h"

namespace ombrix {

RecordingsListTileModel::RecordingsListTileModel(QObject* parent) : ContentModel(parent) {
  // title() looks its text up on each call, so emitting changed is enough to make QML read it in
  // the new language.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &RecordingsListTileModel::changed);
}

RecordingsListTileModel::RecordingsListTileModel(RecordingsListTileServices services,
                                                 QObject* parent)
    : RecordingsListTileModel(parent) {
  services_ = std::move(services);
}

QString RecordingsListTileModel::title() const {
  return QString::fromStdString(RecordingTexts::current().recordings());
}

void RecordingsListTileModel::open() {
  if (services_.push) services_.push("/settings/recordings");
}

void RecordingsListTileModel::componentComplete() {
  // A push function that was passed in is kept; without one or any content, open() does nothing.
  if (!content() || services_.push) return;
  Router* router = &content()->appRouter().router();
  services_.push = [router](const std::string& location) { router->push(location); };
}

}  // namespace ombrix
