/*
 * Holds the state of the profile wizard, which runs either as a dialog or as part of onboarding,
 * with options_.onboarding choosing the rules. Input arrives through setters that emit changed(),
 * while the source and profile lists are copied from their cells once start() has subscribed.
 * Steps move through goNext() and goBack(), and create() hands the collected state to submit(). In
 * the dialog, end() stores the result and emits finished() once. Most inputs are refused while
 * submitting_ is set, so that what is being sent does not change underneath.
 */
#include "app/profiles/profile_wizard_model.h"

#include <algorithm>

#include <QUrl>
#include <QVariantMap>

#include "app/kit/snack_bar_host.h"
#include "app/profiles/profile_wizard_requests.h"
#include "base/async/async.h"
#include "base/crypto/digest.h"
#include "core/api/api_error.h"
#include "core/api/backend_client.h"
#include "core/api/backend_interceptors.h"
#include "core/api/cache_service.h"
#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "core/profiles/avatar_values.h"
#include "core/profiles/profile_duplication.h"
#include "core/profiles/profile_pin.h"
#include "core/sources/xtream/source_import.h"
#include "providers/api_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

AppLocalizations& wizardTexts() { return AppLocalizations::instance(); }

}  // namespace

// The ending is tested on the whole text, so an address with a query after the file name is
// refused. Strict parsing then demands a valid http or https URL with a host.
bool isExtensionManifestUrl(const std::string& url) {
  if (!QString::fromStdString(url).endsWith(QStringLiteral("/manifest.json"))) return false;
  const QUrl uri(QString::fromStdString(url), QUrl::StrictMode);
  const QString scheme = uri.scheme();
  return uri.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !uri.host().isEmpty();
}

// Reads one address per line, trimmed, and keeps the first of equal ones in the order typed: A, an
// empty line, B, A gives A, B. Other lines are skipped silently, and only the ending is tested
// here, not the scheme or host.
std::vector<std::string> extensionManifestUrls(const QString& text) {
  std::vector<std::string> urls;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const std::string url = line.trimmed().toStdString();
    if (url.empty() || !QString::fromStdString(url).endsWith(QStringLiteral("/manifest.json"))) {
      continue;
    }
    if (std::find(urls.begin(), urls.end(), url) == urls.end()) urls.push_back(url);
  }
  return urls;
}

ProfileWizardModel::ProfileWizardModel(ProfileWizardOptions options, ProfileWizardServices services,
                                       QObject* parent)
    : QObject(parent), options_(std::move(options)), services_(std::move(services)) {
  // Fills in only the services the caller left empty, so a supplied replacement is kept. After
  // this showMessage can be called without a test.
  if (!services_.showMessage) services_.showMessage = [](const QString& m) { showSnackBar(m); };
  if (!services_.preflightSource) {
    services_.preflightSource = [](nlohmann::json fields) {
      return preflightOnboardingSource(std::move(fields));
    };
  }
  if (!services_.prepareImport) {
    services_.prepareImport = [](nlohmann::json fields) {
      return prepareNewSourceImport(std::move(fields));
    };
  }
  // Without a container, the backend and add-on actions stay as the caller gave them.
  if (services_.container) {
    if (!services_.backend) services_.backend = container().read(backendClientProvider);
    if (!services_.addons) services_.addons = container().read(stremioAddonActionsProvider);
  }
  avatar_ = QString::fromStdString(std::string(kDefaultAvatarId));
  if (options_.onboarding) {
    avatar_ = QStringLiteral("ombrix:classic");
    // A profile already created in an earlier attempt resumes at step 2 with its name and avatar;
    // pendingProfile_ then also blocks the way back to step 1.
    if (options_.pendingProfile) {
      pendingProfile_ = options_.pendingProfile;
      step_ = 2;
      name_ = QString::fromStdString(pendingProfile_->name);
      if (pendingProfile_->avatarUrl) avatar_ = QString::fromStdString(*pendingProfile_->avatarUrl);
    }
    if (options_.preferExistingSource) {
      useExistingSource_ = true;
      sourceChoice_ = SourceChoice::existingSource;
    }
    picker_.setCompact(true);
  }
  picker_.setSelected(avatar_);
  connect(&picker_, &AvatarPickerModel::picked, this, [this](const QString& value) {
    // A pick during a submission is dropped, so the avatar shown stays the one being submitted.
    if (submitting_) return;
    avatar_ = value;
    picker_.setSelected(value);
    emit changed();
  });
  makeSourceForm();
}

ProfileWizardModel::~ProfileWizardModel() { *alive_ = false; }

// The subscriptions double as the started mark, so a second call does nothing. Both refreshes are
// called by hand to take in values that are already there.
void ProfileWizardModel::start() {
  if (!services_.container || !subscriptions_.empty()) return;
  subscriptions_.push_back(
      container().listen(userSourcesStateProvider, [this](const auto&...) { refreshSources(); }));
  subscriptions_.push_back(
      container().listen(profilesStateProvider, [this](const auto&...) { refreshProfiles(); }));
  refreshSources();
  refreshProfiles();
  // Preselects the first source in the dialog, provided the list is already loaded at this point.
  if (!options_.onboarding && !sources_.empty()) {
    useExistingSource_ = true;
    existingSourceId_ = sources_.front().first;
  }
  emit changed();
}

// A list that is present wins over loading and error, so a reload keeps the rows on screen; the
// error view needs a failure with no list and no load under way.
void ProfileWizardModel::refreshSources() {
  const auto value = container().read(userSourcesStateProvider);
  sources_.clear();
  if (const auto& list = value.valueOrNull()) {
    for (const Source& source : *list) sources_.emplace_back(source.id, source.name);
    sourcePickerView_ = sources_.empty() ? SourcePickerView::empty : SourcePickerView::list;
  } else if (value.hasError() && !value.isLoading()) {
    sourcePickerView_ = SourcePickerView::error;
  } else {
    sourcePickerView_ = SourcePickerView::loading;
  }
  emit changed();
}

void ProfileWizardModel::refreshProfiles() {
  const auto value = container().read(profilesStateProvider);
  profiles_.clear();
  if (const auto& list = value.valueOrNull()) profiles_.assign(list->begin(), list->end());
  emit changed();
}

void ProfileWizardModel::reloadSources() {
  if (services_.container) container().invalidate(userSourcesProvider);
}

void ProfileWizardModel::message(const QString& text) const { services_.showMessage(text); }

// Unlike showMessage, this service has no default, so without it navigation is silently skipped.
void ProfileWizardModel::navigate(const std::string& path) const {
  if (services_.navigate) services_.navigate(path);
}

// ---- state shown

QString ProfileWizardModel::title() const {
  if (duplicating_) return wizardTexts().profileDuplicateTitle();
  return wizardTexts().profileWizardTitle(step_);
}

// Onboarding goes back only from step 2 to step 1, and not once a profile exists. The dialog goes
// back from any step after the first, and the copy flow has its own condition.
bool ProfileWizardModel::canGoBack() const {
  if (options_.onboarding) return step_ == 2 && !pendingProfile_ && !locked();
  if (duplicating_) return canLeaveDuplicate();
  return step_ > 1 && !submitting_;
}

void ProfileWizardModel::setName(const QString& text) {
  if (name_ == text || submitting_) return;
  name_ = text;
  emit changed();
}

void ProfileWizardModel::setPinEnabled(bool on) {
  if (pinEnabled_ == on || submitting_) return;
  pinEnabled_ = on;
  // Switching the PIN off forgets the typed digits, so switching it on again starts from an empty
  // field.
  if (!on) pin_.clear();
  emit changed();
}

void ProfileWizardModel::setPin(const QString& text) {
  if (pin_ == text) return;
  pin_ = text;
  emit changed();
}

void ProfileWizardModel::setPinConfirm(const QString& text) {
  if (pinConfirm_ == text) return;
  pinConfirm_ = text;
  emit changed();
}

void ProfileWizardModel::setSourcePin(const QString& text) {
  if (sourcePin_ == text) return;
  sourcePin_ = text;
  emit changed();
}

void ProfileWizardModel::setIsKids(bool on) {
  if (isKids_ == on || submitting_) return;
  isKids_ = on;
  emit changed();
}

QString ProfileWizardModel::ageLabel() const { return wizardTexts().ageYears(kidsAge_); }

void ProfileWizardModel::decreaseAge() {
  if (!canDecreaseAge() || submitting_) return;
  --kidsAge_;
  emit changed();
}

void ProfileWizardModel::increaseAge() {
  if (!canIncreaseAge() || submitting_) return;
  ++kidsAge_;
  emit changed();
}

QVariantList ProfileWizardModel::duplicateRows() const {
  QVariantList rows;
  for (const Profile& profile : profiles_) {
    rows.push_back(QVariantMap{
        {"id", QString::fromStdString(profile.id)},
        {"name", QString::fromStdString(profile.name)},
        {"avatar", QString::fromStdString(profile.avatarUrl.value_or(""))},
        {"hasPin", profile.hasPin},
    });
  }
  return rows;
}

QString ProfileWizardModel::duplicateSourceName() const {
  return duplicateSource_ ? QString::fromStdString(duplicateSource_->name) : QString();
}

QString ProfileWizardModel::duplicateSourceAvatar() const {
  return duplicateSource_ ? QString::fromStdString(duplicateSource_->avatarUrl.value_or(""))
                          : QString();
}

// Onboarding stores its choice directly, while the dialog derives it from two flags, with
// extensions taking precedence over the existing source.
ProfileWizardModel::SourceChoice ProfileWizardModel::sourceChoice() const {
  if (options_.onboarding) return sourceChoice_;
  if (extensionsChosen_) return SourceChoice::extensions;
  return useExistingSource_ ? SourceChoice::existingSource : SourceChoice::newSource;
}

QString ProfileWizardModel::existingSourceId() const {
  return existingSourceId_ ? QString::fromStdString(*existingSourceId_) : QString();
}

void ProfileWizardModel::setExistingSourceId(const QString& id) {
  // An empty id stands for no source, as in the getter, so clearing an empty choice is no change
  // and emits nothing.
  if (submitting_ || existingSourceId() == id) return;
  if (id.isEmpty()) {
    existingSourceId_.reset();
  } else {
    existingSourceId_ = id.toStdString();
  }
  emit changed();
}

QVariantList ProfileWizardModel::sourceRows() const {
  QVariantList rows;
  for (const auto& [id, name] : sources_) {
    rows.push_back(
        QVariantMap{{"id", QString::fromStdString(id)}, {"name", QString::fromStdString(name)}});
  }
  return rows;
}

void ProfileWizardModel::setExtensionUrlsText(const QString& text) {
  if (extensionUrlsText_ == text || submitting_) return;
  extensionUrlsText_ = text;
  emit changed();
}

// Adding later, pairing and extensions need no further input. Otherwise the chosen card must be
// complete: an existing source needs a selected id, a new one needs data from the form.
bool ProfileWizardModel::sourceDecided(bool addLater) const {
  if (addLater || pairingChosen_ || extensionsChosen_) return true;
  return useExistingSource_ ? existingSourceId_.has_value() : newSourceForm_.has_value();
}

bool ProfileWizardModel::canCreate() const { return !submitting_ && sourceDecided(false); }

QString ProfileWizardModel::primaryLabel() const {
  // Comes before the step test: after a failed attempt the button repeats it, even on step 2.
  if (retryAddLater_ || sourceValidationError_) return wizardTexts().retry();
  if (step_ == 2) return wizardTexts().profileWizardCreate();
  return wizardTexts().profileWizardContinue();
}

bool ProfileWizardModel::canContinue() const {
  if (submitting_) return false;
  // Step 2 does not disable the button for missing input.
  return step_ == 2 || retryAddLater_.has_value() || sourceDecided(false);
}

// A name of nothing but spaces previews as the default name.
QString ProfileWizardModel::previewName() const {
  const QString trimmed = name_.trimmed();
  return trimmed.isEmpty() ? wizardTexts().onboardingDefaultProfileName() : trimmed;
}

bool ProfileWizardModel::nameAutofocus() const {
  return options_.onboarding && PlatformUtils::isTVCached();
}

// ---- navigation

void ProfileWizardModel::setStep(int step) {
  // Returning to the first step of onboarding discards the installs prepared so far, so they are
  // not reused after the profile is edited.
  if (options_.onboarding && step == 1) preparedInstalls_.clear();
  step_ = step;
  emit changed();
  emit stepStarted();
}

// Step 1 needs a valid name. Step 2 leads on only in the dialog, after the PIN check; onboarding
// has no third step to reach from here.
void ProfileWizardModel::goNext() {
  if (closed_ || duplicating_ || submitting_) return;
  if (step_ == 1 && nameValid()) {
    setStep(2);
  } else if (step_ == 2 && !options_.onboarding && validatePinStep()) {
    setStep(3);
  }
}

// Tells the user itself why the step does not advance; the caller only stays where it is. A
// profile without a PIN passes.
bool ProfileWizardModel::validatePinStep() {
  if (!pinEnabled_) return true;
  if (isValidProfilePin(pin_.toStdString())) return true;
  message(wizardTexts().profilePinInvalid());
  return false;
}

// Outside the copy flow this steps down by one. Within it, the second page returns to the first,
// and the first leaves the flow and forgets the chosen profile. Once a copy exists there is no way
// back, as that would invite a second one.
void ProfileWizardModel::goBack() {
  if (closed_ || pendingProfile_) return;
  if (!duplicating_) {
    if (step_ > 1) setStep(step_ - 1);
    return;
  }
  if (duplicatedProfileId_) return;
  if (duplicateStep_ == 2) {
    duplicateStep_ = 1;
  } else {
    duplicating_ = false;
    duplicateSource_.reset();
  }
  emit changed();
  emit stepStarted();
}

// Back steps down where possible and closes on the first page. During a submission it does
// nothing, and onboarding also holds still while a retry or an already created profile is pending.
void ProfileWizardModel::backRequested() {
  if (closed_) return;
  if (options_.onboarding) {
    if (submitting_ || retryAddLater_ || pendingProfile_) return;
    if (step_ > 1) {
      goBack();
    } else {
      close();
    }
    return;
  }
  if (submitting_) return;
  if (duplicating_ || step_ > 1) {
    goBack();
  } else {
    close();
  }
}

void ProfileWizardModel::close() {
  if (closed_ || submitting_) return;
  // Onboarding is a page, not a dialog, so it moves to the sign-in page without a result, and
  // closed_ stays false.
  if (options_.onboarding) {
    navigate("/login");
    return;
  }
  end(std::nullopt);
}

void ProfileWizardModel::end(std::optional<ProfileWizardResult> result) {
  if (closed_) return;
  // Set before the signals, so a slot that calls back into the wizard finds it closed; the result
  // is stored first so that it can be read on finished().
  closed_ = true;
  result_ = std::move(result);
  emit changed();
  emit finished();
}

// ---- the source step of the dialog

void ProfileWizardModel::makeSourceForm() {
  // Deferred deletion lets the old form finish an event or callback it may still be running.
  if (sourceForm_) sourceForm_->deleteLater();
  sourceForm_ = new SourceFormModel(this);
  sourceForm_->setOnboarding(options_.onboarding);
  sourceForm_->setOnChanged(
      [this](const std::optional<SourceFormData>& data) { onSourceFormChanged(data); });
  sourceForm_->start();
}

void ProfileWizardModel::onSourceFormChanged(const std::optional<SourceFormData>& data) {
  if (!options_.onboarding) {
    newSourceForm_ = data;
    emit changed();
    return;
  }
  if (submitting_ || retryAddLater_) return;
  // Compares the forms as JSON text, with an absent form as empty text. An unchanged report
  // returns early and so keeps the source already checked; a real change drops it together with
  // the old error.
  auto body = [](const std::optional<SourceFormData>& d) {
    return d ? d->toJson().dump() : std::string();
  };
  if (body(newSourceForm_) == body(data)) return;
  newSourceForm_ = data;
  clearSourceAttempt();
  emit changed();
}

void ProfileWizardModel::clearSourceAttempt() {
  preflightedSource_.reset();
  onboardingError_.clear();
  // The form's error mark is cleared only if one was set, and the stored error goes with it so
  // that the button label returns to normal.
  if (sourceValidationError_) {
    sourceValidationError_.reset();
    sourceForm_->setFieldError(false, {});
  }
}

// Only for the dialog. Each branch clears the input of the cards it leaves, because
// sourceDecided() would otherwise be judged on leftovers.
void ProfileWizardModel::chooseSource(SourceChoice choice) {
  if (submitting_ || options_.onboarding) return;
  switch (choice) {
    case SourceChoice::existingSource:
      useExistingSource_ = true;
      extensionsChosen_ = false;
      newSourceForm_.reset();
      break;
    case SourceChoice::newSource:
      // Choosing the new-source card again while it is active does nothing, as remaking the form
      // would lose what was typed.
      if (!useExistingSource_ && !extensionsChosen_) return;
      useExistingSource_ = false;
      extensionsChosen_ = false;
      existingSourceId_.reset();
      // The form is made afresh each time the card is chosen.
      newSourceForm_.reset();
      makeSourceForm();
      break;
    case SourceChoice::extensions:
      extensionsChosen_ = true;
      useExistingSource_ = false;
      existingSourceId_.reset();
      newSourceForm_.reset();
      break;
    case SourceChoice::pairing:
      return;
  }
  emit changed();
}

// Starts the submission without waiting for it; its outcome reaches the view through the model's
// state.
void ProfileWizardModel::create() { detach(submit(), "profile-wizard-create"); }

}  // namespace ombrix
