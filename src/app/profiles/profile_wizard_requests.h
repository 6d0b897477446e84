#pragma once

// The requests of the profile wizard (a new profile, a copy of a profile)
// and what their refusals mean to it. No state and no network: the wizard
// sends what these build and shows what they answer.

#include <cstdint>
#include <optional>
#include <string>

#include <QString>

#include <nlohmann/json.hpp>

#include "core/api/api_error.h"
#include "core/profiles/profile_pin.h"
#include "models/profile.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

// What the wizard holds when it creates a profile.
struct ProfileCreationFields {
  std::string name;  // as typed
  std::string avatarId;
  bool isKids = false;
  int64_t kidsAge = kDefaultKidsAge;
  bool pinEnabled = false;
  std::string pin;
  bool extensionsChosen = false;
  // Set when the existing-source choice is on and a source is picked.
  std::optional<std::string> existingSourceId;
  // The new source's form (`SourceFormData::toJson`), when one is filled.
  std::optional<nlohmann::ordered_json> newSource;
  bool addLater = false;
  bool pairingChosen = false;
  bool onboarding = false;
};

// The body of POST "/profiles": "name" (trimmed; in onboarding a blank one
// becomes `defaultName`), "avatar_url", "is_kids", "kids_age" (null unless
// kids), "pin" ("" with the PIN switch off), then at most one of
// "extensions_only", "source_id" and "source", in that order of preference,
// and none of them when the source is added later or by pairing.
inline nlohmann::ordered_json profileCreationBody(const ProfileCreationFields& fields,
                                                  const QString& defaultName) {
  std::string name = QString::fromStdString(fields.name).trimmed().toStdString();
  if (fields.onboarding && name.empty()) name = defaultName.toStdString();
  nlohmann::ordered_json body;
  body["name"] = name;
  body["avatar_url"] = fields.avatarId;
  body["is_kids"] = fields.isKids;
  body["kids_age"] = fields.isKids ? nlohmann::ordered_json(fields.kidsAge) : nullptr;
  body["pin"] = fields.pinEnabled ? fields.pin : std::string();
  if (fields.addLater || fields.pairingChosen) return body;
  if (fields.extensionsChosen) {
    body["extensions_only"] = true;
  } else if (fields.existingSourceId) {
    body["source_id"] = *fields.existingSourceId;
  } else if (fields.newSource) {
    body["source"] = *fields.newSource;
  }
  return body;
}

// What a refused creation leads to.
struct ProfileCreateFailure {
  enum class Outcome {
    sourceAlreadyExists,  // read the account's sources again, show the notice
    profileLimit,         // the account holds 6 profiles already
    failed,               // any other failure: "Failed to create profile"
  };
  Outcome outcome = Outcome::failed;
  // A refused request is never retried with the same Idempotency-Key.
  bool forgetIdempotencyKey = false;
  bool retryable = true;
  // The sentence onboarding shows for the kind of failure ("" for none).
  QString onboardingMessage;
};

inline ProfileCreateFailure profileCreateFailure(const ApiError& error,
                                                 const AppLocalizations& l10n) {
  ProfileCreateFailure failure;
  failure.forgetIdempotencyKey = error.kind() == ApiErrorKind::client;
  failure.retryable = error.isRetryable();
  const std::string message = error.message().value_or("");
  if (error.status() == 409 && message == "source_already_exists") {
    failure.outcome = ProfileCreateFailure::Outcome::sourceAlreadyExists;
  } else if (error.status() == 400 && message.find("maximum 6 profiles") != std::string::npos) {
    failure.outcome = ProfileCreateFailure::Outcome::profileLimit;
  }
  switch (error.kind()) {
    case ApiErrorKind::network:
      failure.onboardingMessage = l10n.errorNetworkOffline();
      break;
    case ApiErrorKind::timeout:
      failure.onboardingMessage = l10n.errorTimeout();
      break;
    case ApiErrorKind::maintenance:
      failure.onboardingMessage = l10n.errorMaintenance();
      break;
    case ApiErrorKind::rateLimited:
      failure.onboardingMessage = l10n.errorRateLimited();
      break;
    default:
      break;
  }
  return failure;
}

// The body of POST "/profiles/duplicate"; "source_pin" only when the copied
// profile has a PIN.
inline nlohmann::ordered_json profileDuplicationBody(const std::string& sourceProfileId,
                                                     const std::string& name,
                                                     const std::string& newPin,
                                                     const std::optional<std::string>& sourcePin) {
  nlohmann::ordered_json body;
  body["source_profile_id"] = sourceProfileId;
  body["name"] = QString::fromStdString(name).trimmed().toStdString();
  body["new_pin"] = newPin;
  if (sourcePin) body["source_pin"] = *sourcePin;
  return body;
}

// The first problem of a copy's PINs, or none: the copied profile's current
// PIN (when it has one), the new PIN (required when it has one, else
// optional) and its confirmation.
inline std::optional<QString> profileDuplicationPinProblem(bool sourceHasPin,
                                                           const std::string& sourcePin,
                                                           const std::string& newPin,
                                                           const std::string& confirmation,
                                                           const AppLocalizations& l10n) {
  if (sourceHasPin && !isValidProfilePin(sourcePin)) return l10n.profilePinInvalid();
  if ((sourceHasPin || !newPin.empty()) && !isValidProfilePin(newPin)) {
    return l10n.profilePinInvalid();
  }
  if (newPin != confirmation) return l10n.passwordsDoNotMatch();
  return std::nullopt;
}

// The message of a copy the backend refused before making it. The copy's
// refusals carry their text in "message" (a wrong current PIN is a 401).
inline QString profileDuplicationFailureText(const ApiError& error, const AppLocalizations& l10n) {
  std::string message;
  if (error.cause() && error.cause()->response()) {
    const auto body = nlohmann::json::parse(error.cause()->response()->body, nullptr, false);
    if (body.is_object() && body.contains("message") && body["message"].is_string()) {
      message = body["message"].get<std::string>();
    }
  }
  const int status = error.status().value_or(0);
  if (status == 401) return l10n.profileDuplicateSourcePinInvalid();
  if (status == 404) {
    return message == "profile not found" ? l10n.profileDuplicateSourceMissing()
                                          : l10n.profileDuplicateUnavailable();
  }
  if (status == 400 && message.find("maximum 6 profiles") != std::string::npos) {
    return l10n.profileLimitReached();
  }
  return l10n.failedToCreateProfile();
}

}  // namespace ombrix
