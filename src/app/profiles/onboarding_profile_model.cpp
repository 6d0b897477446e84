/*
 * Holds the form of a first profile and runs its creation as one coroutine: submit detaches send,
 * which checks the form, probes the backend, posts requestBody, then selects the new profile,
 * reloads the lists and navigates. A failed request goes to showFailure, whose Retry action calls
 * submit again. saving_ blocks a second submission, and idempotencyKey_ carries over from one
 * attempt to the next. send can outlive the model, so after its waits it tests a weak token before
 * it touches members again.
 */
#include "app/profiles/onboarding_profile_model.h"

#include "app/kit/app_context.h"
#include "app/profiles/edit_profile_dialog_model.h"
#include "app/profiles/profile_entry.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "base/crypto/digest.h"
#include "core/api/api_error.h"
#include "core/api/api_health.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/profiles/profile_pin.h"
#include "providers/api_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_reconciliation_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// For the notices that can carry a Retry button; the others keep the snack bar's default options.
constexpr Millis kFailureNoticeDuration{6000};

// The sentence of a refused creation, by kind of failure.
QString creationFailureText(const ApiError& error, const AppLocalizations& l10n) {
  switch (error.kind()) {
    case ApiErrorKind::network:
      return l10n.errorNoInternet();
    case ApiErrorKind::timeout:
      return l10n.errorTimeout();
    case ApiErrorKind::server:
      return l10n.errorServerUnavailable();
    case ApiErrorKind::maintenance:
      return l10n.errorMaintenance();
    case ApiErrorKind::rateLimited:
      return l10n.errorRateLimited();
    default:
      break;
  }
  // Kinds without a sentence of their own show the backend's message when it has one; the kinds
  // above ignore that message.
  if (error.message() && !error.message()->empty()) {
    return QString::fromStdString(*error.message());
  }
  return l10n.failedToCreateProfile();
}

}  // namespace

OnboardingProfileModel::OnboardingProfileModel(QObject* parent) : ContentModel(parent) {
  picker_.setSelected(QString::fromLatin1(kDefaultAvatar));
}

// Delegates to the constructor above so that both start with the default avatar selected.
OnboardingProfileModel::OnboardingProfileModel(OnboardingProfileServices services, QObject* parent)
    : OnboardingProfileModel(parent) {
  services_ = std::move(services);
}

// life_ is the only strong owner, so the reset expires the weak copies held by a suspended send
// and by a Retry action still on show.
OnboardingProfileModel::~OnboardingProfileModel() { life_.reset(); }

// Without application content the services given to the constructor stay in place. With it, ping
// and newIdempotencyKey are left alone, so send falls back to its defaults unless they were set.
void OnboardingProfileModel::componentComplete() {
  if (!content()) return;
  Router* router = &content()->appRouter().router();
  services_.container = &content()->container();
  services_.go = [router](const std::string& location) { router->go(location); };
  services_.showSnackBar = [](const QString& message, SnackBarOptions options) {
    showSnackBar(message, std::move(options));
  };
}

void OnboardingProfileModel::setSourceId(const QString& id) {
  if (sourceId_ == id) return;
  sourceId_ = id;
  emit changed();
}

void OnboardingProfileModel::setName(const QString& name) {
  if (name_ == name) return;
  name_ = name;
  emit changed();
}

void OnboardingProfileModel::setPin(const QString& pin) {
  if (pin_ == pin) return;
  pin_ = pin;
  emit changed();
}

void OnboardingProfileModel::setPinEnabled(bool on) {
  if (pinEnabled_ == on) return;
  pinEnabled_ = on;
  // Switching the PIN off forgets it: switching it on again starts with an empty field.
  if (!on) pin_.clear();
  emit changed();
}

// kidsAge_ keeps its value while this is off, so switching back on restores the chosen age;
// requestBody sends null meanwhile.
void OnboardingProfileModel::setIsKids(bool on) {
  if (isKids_ == on) return;
  isKids_ = on;
  emit changed();
}

QString OnboardingProfileModel::ageLabel() const {
  return AppLocalizations::instance().ageYears(kidsAge_);
}

bool OnboardingProfileModel::canDecreaseAge() const {
  return kidsAge_ > EditProfileDialogModel::kMinAge;
}

bool OnboardingProfileModel::canIncreaseAge() const {
  return kidsAge_ < EditProfileDialogModel::kMaxAge;
}

// The bound is inclusive: the age can reach kMinAge, and a further call changes nothing and emits
// nothing.
void OnboardingProfileModel::decreaseAge() {
  if (!canDecreaseAge()) return;
  --kidsAge_;
  emit changed();
}

void OnboardingProfileModel::increaseAge() {
  if (!canIncreaseAge()) return;
  ++kidsAge_;
  emit changed();
}

// kids_age and pin are present even when unused. The name " Mia " without PIN, kids settings or
// source gives name "Mia", is_kids false, kids_age null, pin "" and no source_id at all.
nlohmann::ordered_json OnboardingProfileModel::requestBody() const {
  nlohmann::ordered_json body;
  body["name"] = name_.trimmed().toStdString();
  body["avatar_url"] = picker_.selected().toStdString();
  body["is_kids"] = isKids_;
  body["kids_age"] = isKids_ ? nlohmann::ordered_json(kidsAge_) : nullptr;
  body["pin"] = pinEnabled_ ? trimmedPin(pin_.toStdString()) : std::string();
  if (!sourceId_.isEmpty()) body["source_id"] = sourceId_.toStdString();
  return body;
}

void OnboardingProfileModel::notify(const QString& message, SnackBarOptions options) {
  if (services_.showSnackBar) services_.showSnackBar(message, std::move(options));
}

void OnboardingProfileModel::submit() {
  if (saving_) return;
  detach(send(), "onboarding");
}

QCoro::Task<void> OnboardingProfileModel::send() {
  std::weak_ptr<bool> alive = alive_;
  const AppLocalizations& l10n = AppLocalizations::instance();
  // These refusals give no notice from here; a name of spaces only counts as empty.
  if (saving_ || !picker_.validate()) co_return;
  if (name_.trimmed().isEmpty()) co_return;
  if (pinEnabled_ && !isValidProfilePin(pin_.toStdString())) {
    notify(l10n.profilePinInvalid());
    co_return;
  }
  // Probed before the key is made and the page turns busy, so an unhealthy backend leaves neither
  // behind.
  auto pinging = services_.ping ? services_.ping() : HealthService::ping();
  const bool healthy = co_await pinging;
  if (alive.expired()) co_return;
  if (!healthy) {
    notify(l10n.errorServerUnavailable());
    co_return;
  }
  // A key left by an earlier attempt is used again, which lets the backend recognise the repeat.
  if (!idempotencyKey_) {
    idempotencyKey_ = services_.newIdempotencyKey ? services_.newIdempotencyKey() : uuidV4();
  }
  saving_ = true;
  emit changed();

  state::ProviderContainer* container = services_.container;
  // Copied before the request: the PIN switch can change during the waits, and the default profile
  // must follow what was sent.
  const bool locked = pinEnabled_;
  std::optional<std::string> createdId;
  try {
    std::shared_ptr<BackendClient> client = container->read(backendClientProvider);
    if (!client) throw StateError("No backend client");
    http::HttpRequest request =
        http::HttpRequest::post("/profiles", nlohmann::json::parse(requestBody().dump()));
    request.headers.set("Idempotency-Key", *idempotencyKey_);
    auto sending = client->send(std::move(request));
    const http::HttpResponse response = co_await sending;
    const nlohmann::json reply = response.json();
    // Only a non-empty string at profile.id counts as a created profile; any other shape leaves
    // createdId empty.
    if (reply.is_object() && reply.contains("profile") && reply["profile"].is_object() &&
        reply["profile"].contains("id") && reply["profile"]["id"].is_string() &&
        !reply["profile"]["id"].get<std::string>().empty()) {
      createdId = reply["profile"]["id"].get<std::string>();
    }
  } catch (...) {
    if (alive.expired()) co_return;
    showFailure(std::current_exception());
    co_return;
  }
  if (alive.expired()) co_return;
  if (!createdId) {
    // A success without a profile: the page must not stay busy for good.
    saving_ = false;
    emit changed();
    notify(l10n.failedToCreateProfile());
    co_return;
  }
  // Cleared before the providers are invalidated, so that their reloads do not meet entries stored
  // before the profile existed.
  auto clearing = CacheService::clear();
  co_await clearing;
  if (alive.expired()) co_return;

  container->read(selectedProfileIdProvider.notifier()).select(*createdId);
  auto storing = storeDefaultUnlessLocked(*createdId, locked);
  co_await storing;
  container->invalidate(profilesProvider);
  container->invalidate(sourcesProvider);
  container->invalidate(hasSourcesProvider);
  // Waits for the lists so that home opens with them loaded. A failure is swallowed: the profile
  // already exists, so navigation goes ahead.
  try {
    auto listing = container->read(profilesProvider.future());
    co_await listing;
    if (alive.expired()) co_return;
    auto loading = container->read(sourcesProvider.future());
    co_await loading;
  } catch (...) {
  }
  if (alive.expired()) co_return;
  startProfileBootstrap(*container);
  // The creation is finished, so a later one needs a new key. saving_ stays set, which keeps
  // submit blocked while the screen is left.
  idempotencyKey_.reset();
  if (services_.go) services_.go("/home");
}

void OnboardingProfileModel::showFailure(const std::exception_ptr& failure) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  // Released before the notice appears, or Retry would be stopped by the guard in submit.
  saving_ = false;
  emit changed();
  std::optional<ApiError> error;
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError& e) {
    error = e;
  } catch (const http::HttpException& e) {
    error = ApiError::fromHttpException(e);
  } catch (...) {
  }
  if (!error) {
    notify(l10n.failedToCreateProfile());
    return;
  }
  if (error->kind() == ApiErrorKind::cancelled) return;
  // The request itself was refused, so a corrected form goes out under a new key. After a timeout,
  // for example, the key stays and Retry repeats the same creation.
  if (error->kind() == ApiErrorKind::client) idempotencyKey_.reset();
  if (error->status() == 409 && error->message() == "source_already_exists") {
    notify(l10n.sourceAlreadyExists());
    return;
  }
  SnackBarOptions options;
  options.duration = kFailureNoticeDuration;
  if (error->isRetryable()) {
    // The notice can outlast the screen, so the action tests the token before it uses the model.
    std::weak_ptr<bool> alive = alive_;
    options.action = SnackBarAction{l10n.retry(), [alive, this] {
                                      if (!alive.expired()) submit();
                                    }};
  }
  notify(creationFailureText(*error, l10n), std::move(options));
}

}  // namespace ombrix
