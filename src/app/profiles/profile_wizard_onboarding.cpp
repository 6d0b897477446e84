// The onboarding mode of the profile wizard: the source page (page 1) with
// its four choices, the first profile page (page 2), and the rejection
// messages of a new source.
#include <algorithm>
#include <utility>

#include <QUrl>

#include "app/profiles/profile_wizard_model.h"
#include "base/async/async.h"
#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "core/api/backend_interceptors.h"
#include "core/api/cache_service.h"
#include "core/preferences/token_storage.h"
#include "core/sources/sync_failure.h"
#include "core/sources/xtream/source_import.h"
#include "core/startup/startup_cache.h"
#include "core/sync/sync_error_texts.h"
#include "providers/boot_sync_cells.h"
#include "providers/bootstrap_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_reconciliation_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// Carries an account's first profile from a source choice to a route change. A plain source is
// submitted straight from page 1, while "Add later", pairing and extensions first move to page 2
// and submit there. A profile that exists already is only updated by finishFirstProfile, and
// completeOnboarding publishes a newly created one. The coroutines share submitting_ as the busy
// flag and alive_ as a lifetime token. After suspending they test that token before using members
// again, and compare the signed-in account with the owner noted at the beginning before applying
// account-bound results.
AppLocalizations& onboardingTexts() { return AppLocalizations::instance(); }

// The HTTP status of a failed request or of a sync failure.
std::optional<int> failureStatus(std::exception_ptr error) {
  // Rethrowing is how the type held by an exception_ptr is examined. The pointer must not be null,
  // as rethrowing a null one is undefined.
  try {
    std::rethrow_exception(std::move(error));
  } catch (const http::HttpException& e) {
    // An HttpException without a response falls through to nullopt, so a failure before any reply
    // never passes for a status.
    if (e.response()) return e.status();
  } catch (const SyncFailure& e) {
    return e.httpStatus();
  } catch (...) {
  }
  return std::nullopt;
}

// The failure's text: a sync failure's message and details, else its own.
std::string rejectionText(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const SyncFailure& e) {
    return e.message() + " " + e.details().value_or("");
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return {};
}

// Matches E and the types derived from it, because the handler catches by reference.
template <typename E>
bool failureIs(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const E&) {
    return true;
  } catch (...) {
  }
  return false;
}

// A missing key, a value that is not a string and fields that are not an object all give an empty
// string.
std::string fieldText(const nlohmann::json& fields, const char* key) {
  const auto it = fields.find(key);
  return it != fields.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Waits at most 3 s for a cell's next result; its failure and the limit are
// both ignored.
template <typename P>
QCoro::Task<void> settleBriefly(state::ProviderContainer& container, const P& provider) {
  try {
    auto next = container.read(provider.future());
    co_await withTimeout(std::move(next), Millis(3000), "onboarding list refresh");
  } catch (...) {
  }
}

}  // namespace

SourceValidationError describeSourceValidationError(const std::exception_ptr& error,
                                                    const nlohmann::json& fields) {
  // The presence of the xtream_host key alone tells the two kinds of source apart; its value may
  // be empty.
  const bool xtream = fields.is_object() && fields.contains("xtream_host");
  const std::optional<int> status = failureStatus(error);
  // Tested first, so credentials win over the later messages. A 401 counts only with xtream_host:
  // the same status for a plain url falls through and usually ends as the connection error.
  if (failureIs<OnboardingSourceRejected>(error) || (xtream && status == 401)) {
    return {true, onboardingTexts().onboardingSourceCredentialsError()};
  }
  if (failureIs<FormatException>(error) && !xtream) {
    return {false, onboardingTexts().onboardingSourcePlaylistError()};
  }
  if (status == 429) return {false, onboardingTexts().errorRateLimited()};
  const std::string address = xtream ? fieldText(fields, "xtream_host") : fieldText(fields, "url");
  const QUrl uri(QString::fromStdString(address));
  if (uri.isValid() && uri.scheme() == QLatin1String("https")) {
    const QString text = QString::fromStdString(rejectionText(error)).toLower();
    if (isTlsWrongVersionError(error) || text.contains(QStringLiteral("connection refused"))) {
      return {false, onboardingTexts().onboardingSourceProtocolError()};
    }
  }
  return {false, onboardingTexts().onboardingSourceConnectionError()};
}

void ProfileWizardModel::chooseOnboardingSource(SourceChoice chosen) {
  if (!options_.onboarding || submitting_) return;
  // Choosing the current card again returns before clearSourceAttempt, so the last check's answer
  // and error stay.
  if (chosen == sourceChoice_) return;
  sourceChoice_ = chosen;
  // The three flags follow the choice, so at most one is true; newSource leaves them all false.
  useExistingSource_ = chosen == SourceChoice::existingSource;
  extensionsChosen_ = chosen == SourceChoice::extensions;
  pairingChosen_ = chosen == SourceChoice::pairing;
  clearSourceAttempt();
  emit changed();
}

void ProfileWizardModel::next() { detach(nextNow(), "onboarding-next"); }

QCoro::Task<void> ProfileWizardModel::nextNow() {
  if (!options_.onboarding || !canContinue()) co_return;
  // Tested before the step, because a pending profile is also customized on page 2. With the order
  // reversed, Continue would submit another creation instead of updating the profile.
  if (pendingProfile_) {
    co_await finishFirstProfile(*pendingProfile_);
  } else if (step_ == 2) {
    // A retry repeats the add-later value of the attempt that failed; addLater_ counts only when
    // no retry is pending.
    co_await submit(retryAddLater_.value_or(addLater_));
  } else {
    co_await goToFirstProfile(false);
  }
}

void ProfileWizardModel::addLater() {
  if (retryAddLater_) return;
  detach(goToFirstProfile(true), "onboarding-add-later");
}

QCoro::Task<void> ProfileWizardModel::goToFirstProfile(bool addLater) {
  if (!options_.onboarding || submitting_) co_return;
  // Pairing and extensions need no decided source, and neither does "Add later"; only the plain
  // choices must pass sourceDecided.
  if (!addLater && !pairingChosen_ && !extensionsChosen_ && !sourceDecided(false)) co_return;
  std::weak_ptr<bool> alive = alive_;
  addLater_ = addLater;
  onboardingError_.clear();
  sourceValidationError_.reset();
  emit changed();
  if (!(addLater || pairingChosen_ || extensionsChosen_)) {
    // The second argument asks submit to begin customization, so this branch does not open page 2
    // itself.
    co_await submit(false, true);
    co_return;
  }
  // A blank extension text is accepted: nothing is prepared and page 2 opens at once.
  if (!addLater && extensionsChosen_ && !extensionUrlsText_.trimmed().isEmpty()) {
    submitting_ = true;
    emit changed();
    bool failed = false;
    try {
      std::vector<std::string> urls;
      for (const QString& line : extensionUrlsText_.split(QLatin1Char('\n'))) {
        const std::string url = line.trimmed().toStdString();
        // Repeats are compared after trimming, so the lines "A", "", " A " yield the single entry
        // "A".
        if (url.empty() || std::find(urls.begin(), urls.end(), url) != urls.end()) continue;
        if (!isExtensionManifestUrl(url)) {
          // One bad line rejects the whole text. The throw lands in the handler below before any
          // preparation has started.
          throw FormatException("Expected an extension manifest URL");
        }
        urls.push_back(url);
      }
      std::vector<QCoro::Task<PreparedStremioInstall>> preparing;
      preparing.reserve(urls.size());
      for (const std::string& url : urls)
        preparing.push_back(services_.addons->prepareInstall(url));
      std::vector<PreparedStremioInstall> prepared;
      std::exception_ptr first;
      // Started together; each is awaited, so none is left unobserved.
      for (auto& task : preparing) {
        try {
          prepared.push_back(co_await std::move(task));
        } catch (...) {
          // Only the first failure is kept and the loop goes on, so every task is awaited before
          // the rethrow. Since storing comes after that, one failed add-on means that none of this
          // batch is stored.
          if (!first) first = std::current_exception();
        }
      }
      if (first) std::rethrow_exception(first);
      if (alive.expired()) co_return;
      for (auto& install : prepared) {
        // The key is copied out first, because moving the install would also move the transportUrl
        // it is taken from.
        std::string key = install.transportUrl;
        preparedInstalls_[key] = std::move(install);
      }
    } catch (...) {
      failed = true;
    }
    if (alive.expired()) co_return;
    submitting_ = false;
    if (failed) {
      onboardingError_ = onboardingTexts().stremioAddonLoadError();
      emit changed();
      co_return;
    }
  }
  setStep(2);
}

QCoro::Task<void> ProfileWizardModel::customizeImportedProfile(Profile profile,
                                                               std::optional<std::string> owner) {
  // The weak pointer lives in the coroutine's frame, so it can still be tested after the model is
  // destroyed.
  std::weak_ptr<bool> alive = alive_;
  container().read(selectedProfileIdProvider.notifier()).select(profile.id);
  co_await TokenStorage::saveDefaultProfile(profile.id);
  // The lifetime is tested on both sides of the session check: before, because that is a member
  // call, and after, because it suspends too.
  if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
  container().invalidate(sourcesProvider);
  container().invalidate(hasSourcesProvider);
  std::optional<std::string> sourceId;
  if (useExistingSource_) sourceId = existingSourceId_;
  // Detached, so the import does not hold up the naming of the profile. An id is passed only for
  // the existing-source choice.
  detach(container().read(bootSyncStateProvider.notifier()).startFirstImport(profile.id, sourceId),
         "onboarding-first-import");
  // Set before page 2 opens, so that its primary action leads to finishFirstProfile. The move
  // comes last because profile.id is needed above.
  pendingProfile_ = std::move(profile);
  submitting_ = false;
  retryAddLater_.reset();
  setStep(2);
}

QCoro::Task<void> ProfileWizardModel::completeOnboarding(nlohmann::json reply,
                                                         std::optional<std::string> owner,
                                                         bool addLater) {
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer& cells = container();
  if (!co_await creationSessionMatches(owner) || alive.expired()) co_return;
  std::optional<std::string> id;
  // The tests run from the outside in: indexing a reply that is an array or a string would throw,
  // while a missing key of this mutable object just becomes null and fails the next test.
  if (reply.is_object() && reply["profile"].is_object() && reply["profile"]["id"].is_string()) {
    id = reply["profile"]["id"].get<std::string>();
  }
  if (!id) {
    cells.invalidate(hasSourcesProvider);
    cells.invalidate(profilesProvider);
    submitting_ = false;
    emit changed();
    navigate("/home");
    co_return;
  }
  // True only for a new or existing source submitted without "Add later"; with addLater set it is
  // false whatever card was chosen.
  const bool importPending = !addLater && !pairingChosen_ && !extensionsChosen_;
  cells.read(firstSetupProvider.notifier()).completeProfile(addLater, importPending, *id);
  cells.read(selectedProfileIdProvider.notifier()).select(*id);
  co_await TokenStorage::saveDefaultProfile(*id);
  if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
  cells.invalidate(profilesProvider);
  cells.invalidate(sourcesProvider);
  cells.invalidate(hasSourcesProvider);
  // The lists were invalidated just above, so these waits are for fresh results. They run one
  // after the other, adding at most about 6 s before bootstrap starts.
  co_await settleBriefly(cells, profilesProvider);
  co_await settleBriefly(cells, sourcesProvider);
  if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
  detach(cells.read(bootstrapStateProvider.notifier()).run(), "onboarding-bootstrap");
  if (pairingChosen_ && !addLater) {
    co_await StartupCache::setPendingPairing(true);
    if (alive.expired()) co_return;
    submitting_ = false;
    emit changed();
    navigate("/pairing");
    co_return;
  }
  // Reached by every path but pairing, including pairing given up through "Add later", so an
  // earlier pending mark does not survive.
  co_await StartupCache::setPendingPairing(false);
  if (alive.expired()) co_return;
  if (extensionsChosen_ && !addLater) {
    co_await installExtensions(owner);
    if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
  }
  submitting_ = false;
  emit changed();
  navigate("/home");
}

QCoro::Task<void> ProfileWizardModel::finishFirstProfile(Profile profile) {
  if (submitting_ || !picker_.validate()) co_return;
  std::weak_ptr<bool> alive = alive_;
  const QString trimmed = name_.trimmed();
  const std::string name =
      (trimmed.isEmpty() ? onboardingTexts().onboardingDefaultProfileName() : trimmed)
          .toStdString();
  const std::string avatar = avatar_.toStdString();
  submitting_ = true;
  onboardingError_.clear();
  emit changed();
  std::optional<std::string> owner;
  bool failed = false;
  try {
    owner = co_await accountOwner();
    if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
    // Unchanged values skip the request. An absent avatar equals an empty one, so a profile
    // without avatar, kept under the same name, goes straight on to finishing the customization.
    if (name != profile.name || avatar != profile.avatarUrl.value_or("")) {
      nlohmann::json body = {{"name", name}, {"avatar_url", avatar}, {"is_kids", profile.isKids}};
      if (profile.isKids)
        body["kids_age"] =
            profile.kidsAge ? nlohmann::json(*profile.kidsAge) : nlohmann::json(nullptr);
      http::HttpRequest request;
      request.method = "PUT";
      request.url = "/profiles/" + profile.id;
      request.json(std::move(body));
      if (owner) request.extras[kExtraExpectedAccount] = *owner;
      const http::HttpResponse response = co_await services_.backend->send(std::move(request));
      if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
      const nlohmann::json reply = co_await BackendClient::json(response);
      // Starts from a copy, so the fields that were not sent keep their values when the reply
      // carries no profile object.
      Profile updated = profile;
      updated.name = name;
      updated.avatarUrl = avatar;
      // The contains test must come first: indexing a const json with a missing key is undefined.
      if (reply.is_object() && reply.contains("profile") && reply["profile"].is_object()) {
        updated = Profile::fromJson(reply["profile"]);
      }
      co_await CacheService::clear();
      if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
      co_await publishCreatedProfile(container(), updated, owner);
      if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
      // Keeps the stored values, so if a later step fails, the retry finds nothing changed and
      // does not send the same update again.
      pendingProfile_ = updated;
    }
    co_await container().read(firstSetupProvider.notifier()).finishProfileCustomization();
    if (alive.expired() || !co_await creationSessionMatches(owner) || alive.expired()) co_return;
    co_await StartupCache::setPendingPairing(false);
    if (alive.expired()) co_return;
  } catch (...) {
    // A handler cannot contain co_await, so the failure is only noted here and the session check
    // follows outside.
    failed = true;
  }
  if (alive.expired()) co_return;
  if (failed) {
    if (!co_await creationSessionMatches(owner) || alive.expired()) co_return;
    submitting_ = false;
    onboardingError_ = onboardingTexts().failedToUpdateProfile();
    emit changed();
    co_return;
  }
  submitting_ = false;
  emit changed();
  navigate("/home");
}

}  // namespace ombrix
