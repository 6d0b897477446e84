/*
 * Any change in the watched cells or in the language leads to one refresh(), which reads all cells
 * anew and writes the results into the five cards. The container comes either from the constructor
 * or, in QML, from the content once the component is complete; start() then subscribes and fills
 * the cards. The cards drop unchanged values, so refreshing all of them for one change costs no
 * needless signals.
 */
#include "app/services/external_services_model.h"

#include <optional>
#include <string>

#include "app/kit/app_context.h"
#include "core/tracking_services/tracking_status_text.h"
#include "providers/opensubtitles_cells.h"
#include "providers/personal_tmdb_cells.h"
#include "providers/profile_cells.h"
#include "providers/simkl_seenr_cells.h"
#include "providers/trakt_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

// The cards are children of the model, so QObject deletes them with it and the raw pointers stay
// valid for its whole life.
ExternalServicesModel::ExternalServicesModel(QObject* parent)
    : ContentModel(parent),
      trakt_(new ExternalServiceCard(ExternalServiceCard::Service::trakt, this)),
      simkl_(new ExternalServiceCard(ExternalServiceCard::Service::simkl, this)),
      seenr_(new ExternalServiceCard(ExternalServiceCard::Service::seenr, this)),
      tmdb_(new ExternalServiceCard(ExternalServiceCard::Service::tmdb, this)),
      subtitles_(new ExternalServiceCard(ExternalServiceCard::Service::subtitles, this)) {
  // Cards store finished, translated strings, so a language switch has to compute them again.
  // Before a container is set, refresh() simply returns.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &ExternalServicesModel::refresh);
}

ExternalServicesModel::ExternalServicesModel(state::ProviderContainer& container, QObject* parent)
    : ExternalServicesModel(parent) {
  container_ = &container;
  start();
}

ExternalServicesModel::~ExternalServicesModel() = default;

void ExternalServicesModel::componentComplete() {
  // A container given to the constructor wins; the check also keeps start() from subscribing a
  // second time.
  if (!content() || container_) return;
  container_ = &content()->container();
  start();
}

void ExternalServicesModel::start() {
  // The generic parameters let one lambda serve cells of different value types; the delivered
  // value is ignored because refresh() reads the cells itself.
  auto changed = [this](const auto&...) { refresh(); };
  subscriptions_.push_back(container_->listen(currentProfileProvider, changed));
  subscriptions_.push_back(container_->listen(traktStatusProvider, changed));
  subscriptions_.push_back(container_->listen(simklStatusProvider, changed));
  subscriptions_.push_back(container_->listen(seenrStatusProvider, changed));
  subscriptions_.push_back(container_->listen(personalTmdbCredentialProvider, changed));
  subscriptions_.push_back(container_->listen(openSubtitlesProvider, changed));
  refresh();
}

void ExternalServicesModel::refresh() {
  if (!container_) return;
  const AppLocalizations& l = AppLocalizations::instance();

  const state::AsyncValue<Profile> profile = container_->read(currentProfileProvider);
  // The id counts only when the profile is settled: a value that is still reloading or comes with
  // an error is treated as no id.
  const QString profileId = profile.hasValue() && !profile.hasError() && !profile.isLoading()
                                ? QString::fromStdString(profile.valueOrNull()->id)
                                : QString();
  // While the profile loads, the trackers keep their identity, so a reload of the same profile
  // does not collapse an open card. A settled failure does clear it.
  if (!profileId.isEmpty() || !profile.isLoading()) {
    for (ExternalServiceCard* card : {trakt_, simkl_, seenr_}) card->setProfileId(profileId);
  }

  auto show = [](ExternalServiceCard* card, const ServiceStatusLine& line) {
    card->setStatus(line.text, line.needsAttention);
  };
  show(trakt_, serviceStatusLine(l, container_->read(traktStatusProvider)));
  show(simkl_, serviceStatusLine(l, container_->read(simklStatusProvider)));
  show(seenr_, serviceStatusLine(l, container_->read(seenrStatusProvider)));

  const state::AsyncValue<std::optional<std::string>> credential =
      container_->read(personalTmdbCredentialProvider);
  credential.when(
      [&] { tmdb_->setStatus(l.loading(), false); },
      [&](const std::optional<std::string>& value) {
        // An empty string counts as no credential, just like an absent one.
        const bool stored = value && !value->empty();
        tmdb_->setStatus(stored ? l.personalTmdbEnabled() : l.personalTmdbDescription(), false);
      },
      [&](const std::exception_ptr&) { tmdb_->setStatus(l.personalTmdbError(), true); });

  const OsAuthState& subtitles = container_->read(openSubtitlesProvider);
  subtitles_->setStatus(accountStatus(l, true, subtitles.isLoggedIn, false, subtitles.username),
                        false);
}

}  // namespace ombrix
