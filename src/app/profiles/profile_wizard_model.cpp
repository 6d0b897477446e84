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

std::optional<Profile> profileOfReply(const nlohmann::json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto it = reply.find("profile");
  if (it == reply.end() || !it->is_object()) return std::nullopt;
  const auto id = it->find("id");
  if (id == it->end() || !id->is_string()) return std::nullopt;
  try {
    return Profile::fromJson(*it);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

bool isExtensionManifestUrl(const std::string& url) {
  if (!QString::fromStdString(url).endsWith(QStringLiteral("/manifest.json"))) return false;
  const QUrl uri(QString::fromStdString(url), QUrl::StrictMode);
  const QString scheme = uri.scheme();
  return uri.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !uri.host().isEmpty();
}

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
  if (services_.container) {
    if (!services_.backend) services_.backend = container().read(backendClientProvider);
    if (!services_.addons) services_.addons = container().read(stremioAddonActionsProvider);
  }
  avatar_ = QString::fromStdString(std::string(kDefaultAvatarId));
  if (options_.onboarding) {
    avatar_ = QStringLiteral("ombrix:classic");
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
    if (submitting_) return;
    avatar_ = value;
    picker_.setSelected(value);
    emit changed();
  });
  makeSourceForm();
}

ProfileWizardModel::~ProfileWizardModel() { *alive_ = false; }

void ProfileWizardModel::start() {
  if (!services_.container || !subscriptions_.empty()) return;
  subscriptions_.push_back(
      container().listen(userSourcesStateProvider, [this](const auto&...) { refreshSources(); }));
  subscriptions_.push_back(
      container().listen(profilesStateProvider, [this](const auto&...) { refreshProfiles(); }));
  refreshSources();
  refreshProfiles();
  if (!options_.onboarding && !sources_.empty()) {
    useExistingSource_ = true;
    existingSourceId_ = sources_.front().first;
  }
  emit changed();
}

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

void ProfileWizardModel::navigate(const std::string& path) const {
  if (services_.navigate) services_.navigate(path);
}

// ---- state shown

QString ProfileWizardModel::title() const {
  if (duplicating_) return wizardTexts().profileDuplicateTitle();
  return wizardTexts().profileWizardTitle(step_);
}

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

ProfileWizardModel::SourceChoice ProfileWizardModel::sourceChoice() const {
  if (options_.onboarding) return sourceChoice_;
  if (extensionsChosen_) return SourceChoice::extensions;
  return useExistingSource_ ? SourceChoice::existingSource : SourceChoice::newSource;
}

QString ProfileWizardModel::existingSourceId() const {
  return existingSourceId_ ? QString::fromStdString(*existingSourceId_) : QString();
}

void ProfileWizardModel::setExistingSourceId(const QString& id) {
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

bool ProfileWizardModel::sourceDecided(bool addLater) const {
  if (addLater || pairingChosen_ || extensionsChosen_) return true;
  return useExistingSource_ ? existingSourceId_.has_value() : newSourceForm_.has_value();
}

bool ProfileWizardModel::canCreate() const { return !submitting_ && sourceDecided(false); }

QString ProfileWizardModel::primaryLabel() const {
  if (retryAddLater_ || sourceValidationError_) return wizardTexts().retry();
  if (step_ == 2) return wizardTexts().profileWizardCreate();
  return wizardTexts().profileWizardContinue();
}

bool ProfileWizardModel::canContinue() const {
  if (submitting_) return false;
  return step_ == 2 || retryAddLater_.has_value() || sourceDecided(false);
}

QString ProfileWizardModel::previewName() const {
  const QString trimmed = name_.trimmed();
  return trimmed.isEmpty() ? wizardTexts().onboardingDefaultProfileName() : trimmed;
}

bool ProfileWizardModel::nameAutofocus() const {
  return options_.onboarding && PlatformUtils::isTVCached();
}

// ---- navigation

void ProfileWizardModel::setStep(int step) {
  if (options_.onboarding && step == 1) preparedInstalls_.clear();
  step_ = step;
  emit changed();
  emit stepStarted();
}

void ProfileWizardModel::goNext() {
  if (closed_ || duplicating_ || submitting_) return;
  if (step_ == 1 && nameValid()) {
    setStep(2);
  } else if (step_ == 2 && !options_.onboarding && validatePinStep()) {
    setStep(3);
  }
}

bool ProfileWizardModel::validatePinStep() {
  if (!pinEnabled_) return true;
  if (isValidProfilePin(pin_.toStdString())) return true;
  message(wizardTexts().profilePinInvalid());
  return false;
}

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
  if (options_.onboarding) {
    navigate("/login");
    return;
  }
  end(std::nullopt);
}

void ProfileWizardModel::end(std::optional<ProfileWizardResult> result) {
  if (closed_) return;
  closed_ = true;
  result_ = std::move(result);
  emit changed();
  emit finished();
}

// ---- the source step of the dialog

void ProfileWizardModel::makeSourceForm() {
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
  if (sourceValidationError_) {
    sourceValidationError_.reset();
    sourceForm_->setFieldError(false, {});
  }
}

void ProfileWizardModel::chooseSource(SourceChoice choice) {
  if (submitting_ || options_.onboarding) return;
  switch (choice) {
    case SourceChoice::existingSource:
      useExistingSource_ = true;
      extensionsChosen_ = false;
      newSourceForm_.reset();
      break;
    case SourceChoice::newSource:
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

void ProfileWizardModel::create() { detach(submit(), "profile-wizard-create"); }

// ---- creation

QCoro::Task<std::optional<std::string>> ProfileWizardModel::accountOwner() const {
  const std::optional<std::string> token = co_await TokenStorage::getAccessToken();
  co_return accountOwnerFromAccessToken(token);
}

QCoro::Task<bool> ProfileWizardModel::creationSessionMatches(
    std::optional<std::string> expectedOwner) {
  std::weak_ptr<bool> alive = alive_;
  const std::optional<std::string> owner = co_await accountOwner();
  if (alive.expired()) co_return false;
  if (owner == expectedOwner) co_return true;
  idempotencyKey_.reset();
  submitting_ = false;
  emit changed();
  co_return false;
}

QCoro::Task<void> ProfileWizardModel::submit(bool addLater, bool beginCustomization) {
  if (closed_ || submitting_ || !sourceDecided(addLater)) co_return;
  if (!beginCustomization && !picker_.validate()) co_return;
  std::weak_ptr<bool> alive = alive_;
  ProfileCreationFields fields;
  fields.name = name_.toStdString();
  fields.avatarId = avatar_.toStdString();
  fields.isKids = isKids_;
  fields.kidsAge = kidsAge_;
  fields.pinEnabled = pinEnabled_;
  fields.pin = pin_.toStdString();
  fields.extensionsChosen = extensionsChosen_;
  if (useExistingSource_ && existingSourceId_) fields.existingSourceId = existingSourceId_;
  if (newSourceForm_) fields.newSource = newSourceForm_->toJson();
  fields.addLater = addLater;
  fields.pairingChosen = pairingChosen_;
  fields.onboarding = options_.onboarding;
  submitting_ = true;
  onboardingError_.clear();
  sourceValidationError_.reset();
  emit changed();
  nlohmann::json body = profileCreationBody(fields, wizardTexts().onboardingDefaultProfileName());
  if (!idempotencyKey_) idempotencyKey_ = uuidV4();
  std::optional<std::string> owner;
  std::exception_ptr failure;
  try {
    owner = co_await accountOwner();
    if (!co_await creationSessionMatches(owner) || alive.expired()) co_return;
    if (body.contains("source") && body["source"].is_object()) {
      if (beginCustomization) {
        std::exception_ptr rejected;
        if (!preflightedSource_) {
          const nlohmann::json tested = body["source"];
          try {
            preflightedSource_ = co_await services_.preflightSource(tested);
          } catch (...) {
            rejected = std::current_exception();
          }
          if (alive.expired()) co_return;
          if (rejected) {
            if (co_await creationSessionMatches(owner) && !alive.expired()) {
              idempotencyKey_.reset();
              retryAddLater_.reset();
              submitting_ = false;
              sourceValidationError_ = describeSourceValidationError(rejected, tested);
              sourceForm_->setFieldError(sourceValidationError_->atPassword,
                                         sourceValidationError_->message);
              emit changed();
            }
            co_return;
          }
        }
        body["source"] = *preflightedSource_;
      } else {
        body["source"] = co_await services_.prepareImport(body["source"]);
        if (alive.expired()) co_return;
      }
    }
    if (!co_await creationSessionMatches(owner) || alive.expired()) co_return;
    http::HttpRequest request = http::HttpRequest::post("/profiles");
    request.json(body);
    request.header("Idempotency-Key", *idempotencyKey_);
    if (owner) request.extras[kExtraExpectedAccount] = *owner;
    const http::HttpResponse response = co_await services_.backend->send(std::move(request));
    if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
    const nlohmann::json reply = co_await BackendClient::json(response);
    if (alive.expired()) co_return;
    const std::optional<Profile> profile = profileOfReply(reply);
    if (beginCustomization) {
      if (!profile) throw std::runtime_error("Missing created profile");
      co_await container()
          .read(firstSetupProvider.notifier())
          .beginProfileCustomization(true, profile->id);
      if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
    }
    co_await CacheService::clear();
    if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
    if (profile) {
      co_await publishCreatedProfile(container(), *profile, owner);
      if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
    }
    container().invalidate(userSourcesProvider);
    idempotencyKey_.reset();
    if (beginCustomization) {
      co_await customizeImportedProfile(*profile, owner);
    } else if (options_.onboarding) {
      co_await completeOnboarding(reply, owner, addLater);
    } else {
      if (extensionsChosen_) {
        co_await installExtensions(owner);
        if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) {
          co_return;
        }
      }
      submitting_ = false;
      end(ProfileWizardResult{
          std::nullopt, profile ? std::optional<std::string>(profile->id) : std::nullopt, owner});
    }
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) co_return;
  co_await handleCreateFailure(failure, addLater, owner);
}

QCoro::Task<void> ProfileWizardModel::handleCreateFailure(std::exception_ptr failure, bool addLater,
                                                          std::optional<std::string> owner) {
  std::weak_ptr<bool> alive = alive_;
  if (!co_await creationSessionMatches(owner) || alive.expired()) co_return;
  std::optional<ApiError> error;
  try {
    std::rethrow_exception(failure);
  } catch (const http::HttpException& e) {
    error = ApiError::fromHttpException(e);
  } catch (...) {
  }
  if (!error) {
    showCreateFailure(addLater, true, {});
    co_return;
  }
  const ProfileCreateFailure read = profileCreateFailure(*error, wizardTexts());
  if (read.forgetIdempotencyKey) {
    idempotencyKey_.reset();
    retryAddLater_.reset();
    preflightedSource_.reset();
  }
  switch (read.outcome) {
    case ProfileCreateFailure::Outcome::sourceAlreadyExists: {
      co_await CacheService::clear();
      if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
      container().invalidate(userSourcesProvider);
      submitting_ = false;
      sourceAlreadyExists_ = true;
      if (options_.onboarding) {
        setStep(1);
        emit sourceExistsNoticeRequested();
      } else {
        emit changed();
        message(wizardTexts().sourceAlreadyExists());
      }
      co_return;
    }
    case ProfileCreateFailure::Outcome::profileLimit:
      submitting_ = false;
      if (options_.onboarding) {
        container().invalidate(profilesProvider);
        emit changed();
        navigate("/profiles?manual=1");
      } else {
        end(std::nullopt);
        message(wizardTexts().profileLimitReached());
      }
      co_return;
    case ProfileCreateFailure::Outcome::failed:
      showCreateFailure(addLater, read.retryable, read.onboardingMessage);
      co_return;
  }
}

void ProfileWizardModel::showCreateFailure(bool addLater, bool retryable,
                                           const QString& onboardingMessage) {
  submitting_ = false;
  if (options_.onboarding) {
    retryAddLater_ = retryable ? std::optional<bool>(addLater) : std::nullopt;
    onboardingError_ =
        onboardingMessage.isEmpty() ? wizardTexts().failedToCreateProfile() : onboardingMessage;
  } else {
    message(wizardTexts().failedToCreateProfile());
  }
  emit changed();
}

QCoro::Task<void> ProfileWizardModel::installExtensions(std::optional<std::string> owner) {
  std::weak_ptr<bool> alive = alive_;
  for (const std::string& url : extensionManifestUrls(extensionUrlsText_)) {
    std::optional<PreparedStremioInstall> prepared;
    if (auto it = preparedInstalls_.find(url); it != preparedInstalls_.end()) {
      prepared = std::move(it->second);
      preparedInstalls_.erase(it);
    }
    if (!co_await creationSessionMatches(owner) || alive.expired()) co_return;
    try {
      if (prepared) {
        co_await services_.addons->installPrepared(std::move(*prepared));
      } else {
        co_await services_.addons->install(url);
      }
    } catch (const std::exception&) {
      // One add-on that fails leaves the others to be tried.
    }
    if (alive.expired()) co_return;
  }
}

// ---- copying

void ProfileWizardModel::startDuplicate() {
  if (options_.onboarding || submitting_ || !showDuplicateEntry()) return;
  duplicating_ = true;
  duplicateStep_ = 1;
  emit changed();
  emit stepStarted();
}

void ProfileWizardModel::selectDuplicateSource(const QString& profileId) {
  if (!duplicating_ || submitting_ || duplicatedProfileId_) return;
  for (const Profile& profile : profiles_) {
    if (profile.id != profileId.toStdString()) continue;
    name_.clear();
    pin_.clear();
    pinConfirm_.clear();
    sourcePin_.clear();
    duplicateSource_ = profile;
    duplicateStep_ = 2;
    emit changed();
    emit stepStarted();
    return;
  }
}

void ProfileWizardModel::submitDuplicate() {
  detach(submitDuplicateNow(), "profile-wizard-duplicate");
}

QCoro::Task<void> ProfileWizardModel::submitDuplicateNow() {
  if (closed_ || !duplicateSource_ || !nameValid() || submitting_) co_return;
  std::weak_ptr<bool> alive = alive_;
  const Profile from = *duplicateSource_;
  if (!duplicatedProfileId_) {
    const std::optional<QString> problem =
        profileDuplicationPinProblem(from.hasPin, sourcePin_.toStdString(), pin_.toStdString(),
                                     pinConfirm_.toStdString(), wizardTexts());
    if (problem) {
      message(*problem);
      co_return;
    }
  }
  submitting_ = true;
  emit changed();
  bool backendRefused = false;
  std::optional<ApiError> refusal;
  try {
    std::shared_ptr<AppDatabase> database = container().read(appDatabaseProvider);
    if (!duplicatedProfileId_) {
      co_await prepareProfileDuplication(*services_.backend, *database, from.id);
      if (alive.expired()) co_return;
      if (!idempotencyKey_) idempotencyKey_ = uuidV4();
      http::HttpRequest request = http::HttpRequest::post("/profiles/duplicate");
      request.json(profileDuplicationBody(
          from.id, name_.toStdString(), pin_.toStdString(),
          from.hasPin ? std::optional<std::string>(sourcePin_.toStdString()) : std::nullopt));
      request.header("Idempotency-Key", *idempotencyKey_);
      const http::HttpResponse response = co_await services_.backend->send(std::move(request));
      if (alive.expired()) co_return;
      const nlohmann::json reply = co_await BackendClient::json(response);
      if (alive.expired()) co_return;
      const std::optional<Profile> copy = profileOfReply(reply);
      if (!copy) throw std::runtime_error("Missing profile ID");
      duplicatedProfileId_ = copy->id;
      idempotencyKey_.reset();
    }
    co_await duplicateLocalProfileConfiguration(*services_.backend, *database, from.id,
                                                *duplicatedProfileId_);
    if (alive.expired()) co_return;
    co_await CacheService::clear();
    if (alive.expired()) co_return;
    submitting_ = false;
    duplicateLocalCopyFailed_ = false;
    end(ProfileWizardResult{duplicatedProfileId_, std::nullopt, std::nullopt});
    co_return;
  } catch (const http::HttpException& e) {
    backendRefused = true;
    refusal = ApiError::fromHttpException(e);
  } catch (...) {
    // Shown below as the failure it is: the copy exists or not.
  }
  if (alive.expired()) co_return;
  submitting_ = false;
  if (duplicatedProfileId_) {
    duplicateLocalCopyFailed_ = true;
    emit changed();
    message(wizardTexts().profileDuplicateLocalCopyFailed());
    co_return;
  }
  if (backendRefused && refusal) {
    if (refusal->kind() == ApiErrorKind::client) idempotencyKey_.reset();
    emit changed();
    message(profileDuplicationFailureText(*refusal, wizardTexts()));
    co_return;
  }
  emit changed();
  message(wizardTexts().failedToCreateProfile());
}

}  // namespace ombrix
