#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>

namespace ombrix {

class SecureStorage;

// The one failure of saving or removing the personal TMDB credential: TMDB
// refused it or could not be asked, or the backend's copy could not be
// changed. It carries no text, so nothing of the credential or of TMDB's
// addresses can travel with it.
class PersonalTmdbCredentialException : public std::exception {
 public:
  const char* what() const noexcept override { return "PersonalTmdbCredentialException"; }
};

// What is validated, stored and mirrored of an entered credential: the text
// trimmed, without one leading "Bearer" and its blanks (any letter case). A
// lone "Bearer" leaves nothing.
std::string normalizePersonalTmdbCredential(std::string_view text);

// The device's copy of the personal TMDB credential and the marker that says
// it matches the backend's copy. Every call may fail with the secure
// storage's exception.
//
// Thread affinity: the UI thread.
class PersonalTmdbCredentialStore {
 public:
  static constexpr const char* kCredentialKey = "personal_tmdb_credential";
  static constexpr const char* kServerCopyKey = "personal_tmdb_credential_server_copy";

  virtual ~PersonalTmdbCredentialStore() = default;
  // The stored credential, or none.
  virtual QCoro::Task<std::optional<std::string>> read() const = 0;
  virtual QCoro::Task<void> write(std::string credential) const = 0;
  // Deletes the credential and the marker.
  virtual QCoro::Task<void> clear() const = 0;
  // Whether the marker reads "true".
  virtual QCoro::Task<bool> hasServerCopy() const = 0;
  virtual QCoro::Task<void> markServerCopy() const = 0;
};

// The store over the platform's secure storage; it keeps nothing itself.
// Without a secure storage every call fails with StateError.
class PersonalTmdbCredentialStorage final : public PersonalTmdbCredentialStore {
 public:
  explicit PersonalTmdbCredentialStorage(std::shared_ptr<SecureStorage> secure);

  QCoro::Task<std::optional<std::string>> read() const override;
  QCoro::Task<void> write(std::string credential) const override;
  QCoro::Task<void> clear() const override;
  QCoro::Task<bool> hasServerCopy() const override;
  QCoro::Task<void> markServerCopy() const override;

 private:
  SecureStorage& secure() const;
  const std::shared_ptr<SecureStorage> secure_;
};

}  // namespace ombrix
