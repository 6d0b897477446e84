/*
 * Turns the account's e-mail preferences into the rows of a settings block and sends the user's
 * changes to the backend. The cell's value goes through refresh() into emailPreferenceRows(),
 * whose result replaces rows_ as a whole, and changed() makes the getters be read again. A write
 * runs in save() and leaves rows_ alone: on success it invalidates the cell, and the new answer
 * comes back by the same path. A return to the foreground invalidates the cell too.
 */
#include "app/settings/email_preferences_section.h"

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "providers/account_cells.h"
#include "providers/api_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/app_lifecycle_tracker.h"

namespace ombrix {

// display() casts one enum to the other by number, so a value that moves in just one of them must
// stop the build.
static_assert(static_cast<int>(EmailPreferencesSection::Display::Preferences) ==
                  static_cast<int>(EmailPreferencesDisplay::preferences) &&
              static_cast<int>(EmailPreferencesSection::Display::Verification) ==
                  static_cast<int>(EmailPreferencesDisplay::verification));
// state() relies on the same kind of cast; the first and last values are compared here.
static_assert(static_cast<int>(EmailPreferencesSection::State::Loading) ==
                  static_cast<int>(EmailSectionState::loading) &&
              static_cast<int>(EmailPreferencesSection::State::Shown) ==
                  static_cast<int>(EmailSectionState::shown));

// A pure function of the cell's value and the display. For an unverified address the preferences
// display gives verifyFirstRow plus a consentRow that is disabled, while the verification display
// gives verifyRow alone; once verified, these become an enabled consentRow and verifiedRow.
EmailPreferenceRows emailPreferenceRows(
    const state::AsyncValue<std::optional<EmailPreferences>>& value,
    EmailPreferencesDisplay display) {
  EmailPreferenceRows rows;
  // A refresh keeps what was shown until the new answer is there.
  if (value.isLoading() && !value.isRefreshing()) return rows;
  // Tested before the value is looked at, so an error shows as failed even if an older value is
  // still held.
  if (value.hasError()) {
    rows.state = EmailSectionState::failed;
    return rows;
  }
  const std::optional<EmailPreferences> prefs =
      value.valueOrNull() ? *value.valueOrNull() : std::nullopt;
  // Three cases end up hidden: no value at all, a value without preferences, and a backend that
  // has verification switched off.
  if (!prefs || !prefs->verificationEnabled) {
    rows.state = EmailSectionState::hidden;
    return rows;
  }
  const bool verified = prefs->emailVerified;
  const bool preferences = display == EmailPreferencesDisplay::preferences;
  rows.state = EmailSectionState::shown;
  rows.verified = verified;
  rows.verifiedRow = !preferences && verified;
  rows.verifyRow = !preferences && !verified;
  rows.verifyFirstRow = preferences && !verified;
  rows.consentRow = display != EmailPreferencesDisplay::verification;
  rows.consent = prefs->marketingConsent;
  rows.consentEnabled = verified;
  return rows;
}

EmailPreferencesSection::EmailPreferencesSection(QObject* parent) : ContentModel(parent) {
  // Texts are read from the catalogue on demand: a new language re-reads them.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &EmailPreferencesSection::changed);
}

EmailPreferencesSection::EmailPreferencesSection(EmailPreferencesServices services,
                                                 EmailPreferencesDisplay display, QObject* parent)
    : ContentModel(parent), services_(std::move(services)), display_(display) {
  // Texts are read from the catalogue on demand: a new language re-reads them.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &EmailPreferencesSection::changed);
  start();
}

EmailPreferencesSection::~EmailPreferencesSection() {
  *alive_ = false;
  QObject::disconnect(lifecycleConnection_);
}

// QML can set this before componentComplete() has supplied a container; the display is then just
// stored, and later refreshes use it. With a container the rows are rebuilt from the cell's
// present value, without a new fetch.
void EmailPreferencesSection::setDisplay(Display shown) {
  const auto display = shown == Display::Verification ? EmailPreferencesDisplay::verification
                                                      : EmailPreferencesDisplay::preferences;
  if (display == display_) return;
  display_ = display;
  emit contentChanged();
  if (services_.container) refresh();
}

void EmailPreferencesSection::componentComplete() {
  if (!content()) return;
  services_.container = &content()->container();
  services_.lifecycle = &AppLifecycleTracker::instance();
  services_.showSnackBar = [](const QString& message) { showSnackBar(message); };
  Router* router = &content()->appRouter().router();
  services_.push = [router](const std::string& location) { router->push(location); };
  start();
}

void EmailPreferencesSection::start() {
  if (!services_.container) return;
  subscription_ = services_.container->listen(
      emailPreferencesProvider,
      [this](const state::AsyncValue<std::optional<EmailPreferences>>&) { refresh(); }, true);
  if (services_.lifecycle) {
    // An address verified outside the app while it was in the background shows up through this
    // refetch.
    lifecycleConnection_ = connect(services_.lifecycle, &AppLifecycleTracker::lifecycleChanged,
                                   this, [this](AppLifecycleState state) {
                                     if (state == AppLifecycleState::resumed) retry();
                                   });
  }
}

void EmailPreferencesSection::refresh() {
  rows_ = emailPreferenceRows(services_.container->read(emailPreferencesProvider), display_);
  emit changed();
}

QString EmailPreferencesSection::consentSubtitle() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return rows_.verified ? l10n.emailMarketingHelp() : l10n.emailMarketingVerifyFirst();
}

void EmailPreferencesSection::retry() {
  if (services_.container) services_.container->invalidate(emailPreferencesProvider);
}

void EmailPreferencesSection::sendVerification() { detach(save(std::nullopt), "email"); }

void EmailPreferencesSection::setConsent(bool consent) {
  // Repeats the row's disabled state for calls that do not come through the toggle.
  if (!rows_.consentEnabled) return;
  detach(save(consent), "email");
}

void EmailPreferencesSection::openVerification() {
  if (services_.push) services_.push(kVerificationLocation);
}

// Both writes share saving_, so a consent change is also dropped while a verification request is
// under way, and the other way round.
QCoro::Task<void> EmailPreferencesSection::save(std::optional<bool> consent) {
  if (saving_ || !services_.container) co_return;
  saving_ = true;
  emit changed();

  // Taken before the first suspension: the section can be destroyed while the request runs, and
  // the weak pointer expires with the alive_ member.
  const std::weak_ptr<bool> alive = alive_;
  const EmailPreferencesServices services = services_;
  std::shared_ptr<BackendClient> client = services.container->read(backendClientProvider);
  http::HttpRequest request;
  // Tests whether a value is present, not whether it is true: false still takes the PUT branch and
  // withdraws the consent, while nullopt asks for the verification link.
  if (consent) {
    request.method = "PUT";
    request.url = "/account/email/preferences";
    request.json(nlohmann::json{{"marketing_consent", *consent}});
  } else {
    request.method = "POST";
    request.url = "/account/email/verification";
  }
  CacheService::noCache(request);
  bool ok = true;
  try {
    co_await client->send(std::move(request));
  } catch (const std::exception&) {
    ok = false;
  }
  // From here on members are touched again, so a destroyed section has to leave first.
  if (alive.expired()) co_return;
  const AppLocalizations& l10n = AppLocalizations::instance();
  if (ok) {
    // A saved consent gets no message; the refetched rows show it.
    if (!consent && services.showSnackBar) services.showSnackBar(l10n.emailVerificationSent());
    services.container->invalidate(emailPreferencesProvider);
  } else if (services.showSnackBar) {
    services.showSnackBar(l10n.emailPreferencesError());
  }
  saving_ = false;
  emit changed();
}

}  // namespace ombrix
