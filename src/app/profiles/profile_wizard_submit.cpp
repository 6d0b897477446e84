/*
 * Sends the wizard's state to the backend as a new profile or as a copy of one, then carries out
 * the follow-up work on this device. Both paths are coroutines on the model: they set submitting_
 * before the first suspension, and after a suspension they check a weak pointer to alive_ before
 * touching members again. Creation also rereads the account owner between steps and stops quietly
 * when it has changed. One idempotency key spans the retries of a request and is dropped on
 * success or on a refusal of the client kind. Failures are caught first and handled after the try
 * block, where awaiting is possible.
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

// The wizard's submissions: a new profile (with its source and add-ons),
// or the copy of an existing one.
namespace ombrix {

namespace {

// Yields nothing unless the reply is an object whose "profile" is an object with a string "id"
// that Profile::fromJson accepts. The caller decides how much that matters: a plain creation
// carries on without a profile, while customization and copying throw.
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

// ---- creation

QCoro::Task<std::optional<std::string>> ProfileWizardModel::accountOwner() const {
  const std::optional<std::string> token = co_await TokenStorage::getAccessToken();
  co_return accountOwnerFromAccessToken(token);
}

// Rereads the token and compares its owner with the one the submission began with; two absent
// owners count as equal. On a mismatch the submission is wound down here, so callers only have to
// return. False can also mean that the model is gone, and the call itself suspends, which is why
// callers test alive again after a true.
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

ProfileCreationFields ProfileWizardModel::creationFields(bool addLater) const {
  ProfileCreationFields fields;
  fields.name = name_.toStdString();
  fields.avatarId = avatar_.toStdString();
  fields.isKids = isKids_;
  fields.kidsAge = kidsAge_;
  fields.pinEnabled = pinEnabled_;
  fields.pin = pin_.toStdString();
  fields.extensionsChosen = extensionsChosen_;
  // Both the choice and a picked id are needed. A form filled in earlier may still be passed along
  // below; the body builder prefers the existing source over it.
  if (useExistingSource_ && existingSourceId_) fields.existingSourceId = existingSourceId_;
  if (newSourceForm_) fields.newSource = newSourceForm_->toJson();
  fields.addLater = addLater;
  fields.pairingChosen = pairingChosen_;
  fields.onboarding = options_.onboarding;
  return fields;
}

// Replaces body["source"] with the form to be sent. The body is a reference into the awaiting
// coroutine's frame, so the call must be awaited at once and not detached. False tells the caller
// to stop without reporting anything more.
QCoro::Task<bool> ProfileWizardModel::prepareSubmittedSource(nlohmann::json& body,
                                                             bool beginCustomization,
                                                             std::optional<std::string> owner) {
  std::weak_ptr<bool> alive = alive_;
  if (beginCustomization) {
    std::exception_ptr rejected;
    // A source that passed stays in preflightedSource_, so a retry after, say, a network failure
    // does not test it again. A refusal that drops the key drops this result too.
    if (!preflightedSource_) {
      const nlohmann::json tested = body["source"];
      try {
        preflightedSource_ = co_await services_.preflightSource(tested);
      } catch (...) {
        // co_await is not allowed inside a catch handler, so the exception is kept and dealt with
        // after the block.
        rejected = std::current_exception();
      }
      if (alive.expired()) co_return false;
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
        co_return false;
      }
    }
    body["source"] = *preflightedSource_;
  } else {
    // A throw from here is not caught in this method; it reaches the catch in submit and is shown
    // as a failed creation.
    body["source"] = co_await services_.prepareImport(body["source"]);
    if (alive.expired()) co_return false;
  }
  co_return true;
}

// Does nothing while closed, while another submission runs or before a source is decided. The
// picker's validation is skipped for customization.
QCoro::Task<void> ProfileWizardModel::submit(bool addLater, bool beginCustomization) {
  if (closed_ || submitting_ || !sourceDecided(addLater)) co_return;
  if (!beginCustomization && !picker_.validate()) co_return;
  std::weak_ptr<bool> alive = alive_;
  // The fields are read and the body is built before the first suspension, so edits made while the
  // request is under way do not change it.
  const ProfileCreationFields fields = creationFields(addLater);
  submitting_ = true;
  onboardingError_.clear();
  sourceValidationError_.reset();
  emit changed();
  nlohmann::json body =
      profileCreationBody(fields, AppLocalizations::instance().onboardingDefaultProfileName());
  // A key left by an earlier failed attempt is reused, so the backend can recognise the repeat as
  // the same request.
  if (!idempotencyKey_) idempotencyKey_ = uuidV4();
  std::optional<std::string> owner;
  std::exception_ptr failure;
  try {
    owner = co_await accountOwner();
    if (!co_await creationSessionMatches(owner) || alive.expired()) co_return;
    // Only a new source needs preparing; bodies with "source_id", "extensions_only" or no source
    // go straight to the request.
    if (body.contains("source") && body["source"].is_object()) {
      if (!co_await prepareSubmittedSource(body, beginCustomization, owner)) co_return;
    }
    if (!co_await creationSessionMatches(owner) || alive.expired()) co_return;
    http::HttpRequest request = http::HttpRequest::post("/profiles");
    request.json(body);
    request.header("Idempotency-Key", *idempotencyKey_);
    if (owner) request.extras[kExtraExpectedAccount] = *owner;
    const http::HttpResponse response = co_await services_.backend->send(std::move(request));
    // The order of the three tests matters: the first guards the member call after send, the
    // second suspends again, and the third covers that suspension.
    if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
    const nlohmann::json reply = co_await BackendClient::json(response);
    if (alive.expired()) co_return;
    const std::optional<Profile> profile = profileOfReply(reply);
    if (beginCustomization) {
      // This is not an HTTP failure, so the handler keeps the key and treats the attempt as
      // retryable.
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
    // Dropped only after the cache and the profile have been dealt with: a throw in those steps
    // leaves the key for the next attempt.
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
      // The second slot carries a created profile's id; the first is for a copied one, as
      // submitDuplicateNow fills it.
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

// Only an HttpException becomes an ApiError and is sorted by outcome. Anything else, such as the
// missing profile thrown in submit, is shown as a general failure that may be retried. An account
// change ends the handling before any message appears.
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
  const ProfileCreateFailure read = profileCreateFailure(*error, AppLocalizations::instance());
  if (read.forgetIdempotencyKey) {
    idempotencyKey_.reset();
    retryAddLater_.reset();
    preflightedSource_.reset();
  }
  switch (read.outcome) {
    case ProfileCreateFailure::Outcome::sourceAlreadyExists: {
      // Cached replies are cleared before the provider is invalidated, so that the sources are not
      // read again from an old reply.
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
        message(AppLocalizations::instance().sourceAlreadyExists());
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
        message(AppLocalizations::instance().profileLimitReached());
      }
      co_return;
    case ProfileCreateFailure::Outcome::failed:
      showCreateFailure(addLater, read.retryable, read.onboardingMessage);
      co_return;
  }
}

// In onboarding the error stays on the page, and retryAddLater_ remembers the choice to repeat; it
// is empty when a retry is pointless. Elsewhere a message is shown and retryable has no effect.
void ProfileWizardModel::showCreateFailure(bool addLater, bool retryable,
                                           const QString& onboardingMessage) {
  submitting_ = false;
  if (options_.onboarding) {
    retryAddLater_ = retryable ? std::optional<bool>(addLater) : std::nullopt;
    onboardingError_ = onboardingMessage.isEmpty()
                           ? AppLocalizations::instance().failedToCreateProfile()
                           : onboardingMessage;
  } else {
    message(AppLocalizations::instance().failedToCreateProfile());
  }
  emit changed();
}

QCoro::Task<void> ProfileWizardModel::installExtensions(std::optional<std::string> owner) {
  std::weak_ptr<bool> alive = alive_;
  for (const std::string& url : extensionManifestUrls(extensionUrlsText_)) {
    std::optional<PreparedStremioInstall> prepared;
    if (auto it = preparedInstalls_.find(url); it != preparedInstalls_.end()) {
      // A prepared install is moved out and erased before use, so it serves one attempt only; a
      // URL without one is installed from scratch.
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

// Locked once a copy exists, because the remaining local step must use the same source. Name and
// PINs are cleared so that entries made for one profile do not carry over to another. An unknown
// id changes nothing.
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

// Works in two phases: the backend makes the copy, then the local configuration is copied. If the
// second phase fails, duplicatedProfileId_ stays set, and the next call skips the PIN checks and
// the request and repeats only the local phase.
QCoro::Task<void> ProfileWizardModel::submitDuplicateNow() {
  if (closed_ || !duplicateSource_ || !nameValid() || submitting_) co_return;
  std::weak_ptr<bool> alive = alive_;
  const Profile from = *duplicateSource_;
  if (!duplicatedProfileId_) {
    const std::optional<QString> problem =
        profileDuplicationPinProblem(from.hasPin, sourcePin_.toStdString(), pin_.toStdString(),
                                     pinConfirm_.toStdString(), AppLocalizations::instance());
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
    // The shared pointer keeps the database alive across the suspensions below.
    std::shared_ptr<AppDatabase> database = container().read(appDatabaseProvider);
    if (!duplicatedProfileId_) {
      // Runs before the request, so a failure here leaves no copy behind.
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
      // From here on a failure counts as a failed local copy, and the finished request no longer
      // needs its key.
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
  // Tested before the refusal, because the local phase can throw an HttpException too. A 404 from
  // that phase must report the failed local copy, not a missing source profile.
  if (duplicatedProfileId_) {
    duplicateLocalCopyFailed_ = true;
    emit changed();
    message(AppLocalizations::instance().profileDuplicateLocalCopyFailed());
    co_return;
  }
  if (backendRefused && refusal) {
    // Other kinds, such as a timeout, keep the key: the backend may have made the copy already,
    // and the retry should count as the same request.
    if (refusal->kind() == ApiErrorKind::client) idempotencyKey_.reset();
    emit changed();
    message(profileDuplicationFailureText(*refusal, AppLocalizations::instance()));
    co_return;
  }
  emit changed();
  message(AppLocalizations::instance().failedToCreateProfile());
}

}  // namespace ombrix
