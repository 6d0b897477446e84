/*
 * Builds the list of settings that exist under the current conditions, searches it with the query
 * and publishes the hits as maps for QML. Every trigger (query, layout, language or a watched
 * cell) ends in rebuild(), which reads all its inputs afresh and replaces the entries and hits as
 * a whole. start() subscribes to the cells and makes the first build, so services must be set
 * before it; componentComplete() does both when there is content.
 */
#include "app/settings/settings_search_model.h"

#include <QVariantMap>

#include "app/kit/app_context.h"
#include "app/routes/app_router.h"
#include "providers/account_cells.h"
#include "providers/download_cells.h"
#include "providers/source_status_cells.h"
#include "providers/update_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

SettingsAvailability settingsAvailability(state::ProviderContainer& container, bool compactLayout) {
  SettingsAvailability a;
  a.hasActiveIptvSource = container.read(hasActiveIptvSourceProvider);
  const auto updater = container.read(updaterEnabledProvider);
  // An updater cell without a value yet counts as disabled; the listener in start() rebuilds when
  // it changes.
  a.updaterEnabled = updater.valueOrNull().value_or(false);
  a.downloadsAvailable = container.read(downloadsAvailableProvider);
  a.compactLayout = compactLayout;
  const auto prefs = container.read(emailPreferencesProvider);
  // On an error the field keeps its default. Otherwise it is true only if the cell has loaded,
  // holds preferences at all and has verification enabled, tested in that order because each step
  // dereferences the one before.
  if (!prefs.hasError()) {
    const auto loaded = prefs.valueOrNull();
    a.emailPreferencesVisible = loaded && loaded->has_value() && (*loaded)->verificationEnabled;
  }
  return a;
}

SettingsSearchModel::SettingsSearchModel(QObject* parent) : ContentModel(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &SettingsSearchModel::rebuild);
}

SettingsSearchModel::SettingsSearchModel(SettingsSearchServices services, QObject* parent)
    : SettingsSearchModel(parent) {
  services_ = std::move(services);
}

SettingsSearchModel::~SettingsSearchModel() = default;

void SettingsSearchModel::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  // Handlers of queryChanged run before the rebuild and still see the previous hits; the new ones
  // are announced by changed.
  emit queryChanged();
  rebuild();
}

void SettingsSearchModel::setCompactLayout(bool compact) {
  if (compact == compactLayout_) return;
  compactLayout_ = compact;
  // The property's notify signal is changed, which rebuild() emits at its end, so no separate
  // signal is needed.
  rebuild();
}

void SettingsSearchModel::open(int index) {
  // The index comes from QML and may be out of date after a rebuild, so it is checked against the
  // current hits.
  if (index < 0 || index >= hits_.size() || !services_.push) return;
  services_.push(hits_[index].toMap().value("route").toString().toStdString());
}

void SettingsSearchModel::componentComplete() {
  if (!content()) return;
  services_.container = &content()->container();
  Router* router = &content()->appRouter().router();
  services_.push = [router](const std::string& location) { router->push(location); };
  start();
}

void SettingsSearchModel::start() {
  if (services_.container) {
    // The new value is ignored: rebuild() reads the four cells together, so one handler serves
    // cells of different types.
    auto again = [this](const auto&...) { rebuild(); };
    subscriptions_.push_back(services_.container->listen(hasActiveIptvSourceProvider, again));
    subscriptions_.push_back(services_.container->listen(downloadsAvailableProvider, again));
    subscriptions_.push_back(services_.container->listen(updaterEnabledProvider, again));
    subscriptions_.push_back(services_.container->listen(emailPreferencesProvider, again));
  }
  rebuild();
}

void SettingsSearchModel::rebuild() {
  const AppLocalizations& l10n = AppLocalizations::instance();
  // Without a container the search still works, on the default availability with just the layout
  // filled in.
  availability_ = services_.container ? settingsAvailability(*services_.container, compactLayout_)
                                      : SettingsAvailability{.compactLayout = compactLayout_};
  entries_ = settingsEntries(l10n, availability_);
  // The string view handed to the search points into this buffer, so it has to be a named local
  // that outlives the call.
  const QByteArray query = query_.toUtf8();
  QVariantList hits;
  for (const SettingsEntry& e :
       searchSettings(entries_, std::string_view(query.constData(), size_t(query.size())))) {
    QString subtitle = e.categoryTitle;
    // Matched as a prefix, so routes below the advanced page count too. Such a hit reads as the
    // category title, " › " and the advanced playback title.
    if (e.route.starts_with("/settings/playback/advanced")) {
      subtitle += QStringLiteral(" › ") + l10n.settingsAdvancedPlayback();
    }
    hits.push_back(QVariantMap{{"id", QString::fromStdString(e.id)},
                               {"title", e.title},
                               {"subtitle", subtitle},
                               {"route", QString::fromStdString(e.route)}});
  }
  hits_ = std::move(hits);
  emit changed();
}

}  // namespace ombrix
