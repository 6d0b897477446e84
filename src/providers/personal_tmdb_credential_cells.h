#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "core/tmdb/personal_tmdb_client.h"
#include "core/tmdb/personal_tmdb_credential_store.h"
#include "core/tmdb/personal_tmdb_credential_validator.h"
#include "runtime/state/state.h"

namespace ombrix {

// The hosts the personal TMDB client and the credential test talk to (tests
// point them at loopback).
extern const state::Provider<PersonalTmdbHosts> personalTmdbHostsProvider;

// The device's store of the credential, over TokenStorage's secure storage.
std::shared_ptr<const PersonalTmdbCredentialStore> makePersonalTmdbCredentialStorage();
extern const state::Provider<std::shared_ptr<const PersonalTmdbCredentialStore>>
    personalTmdbCredentialStorageProvider;

// A new credential test against TMDB at the personal hosts.
extern const state::Provider<std::shared_ptr<PersonalTmdbCredentialValidator>>
    personalTmdbCredentialValidatorProvider;

// The user's personal TMDB credential (an API key or a read access token),
// or none. The device keeps a copy in secure storage and the backend one at
// "/users/me/tmdb-api-key"; the build reconciles them, the backend's copy
// winning:
//  - a backend copy is stored on the device and used;
//  - without one, a device copy that was in step with the backend (or no
//    device copy) means it was removed elsewhere: the device forgets it;
//  - a device copy that never reached the backend is uploaded and kept;
//  - without the backend (no network, an error) the device copy is used
//    as it is, and the next build tries again.
// Storage failures count as nothing stored and are otherwise ignored.
//
// Thread affinity: the UI thread.
class PersonalTmdbCredentialNotifier : public state::AsyncNotifier<std::optional<std::string>> {
 public:
  QCoro::Task<std::optional<std::string>> build(state::Ref& ref) override;

  // Waits for a running build, then saves the normalised `text` (TMDB must
  // accept it first; then it is mirrored to the backend and stored on the
  // device), or removes the credential when nothing is left of the text.
  // A backend answering 404 or 405 keeps the change on the device only.
  // Throws PersonalTmdbCredentialException when TMDB refuses the credential
  // or cannot be asked, or the backend fails otherwise; nothing changes on
  // the device then.
  QCoro::Task<void> setCredential(std::string text);

 private:
  using Store = std::shared_ptr<const PersonalTmdbCredentialStore>;
  QCoro::Task<void> _deleteCredential(std::shared_ptr<bool> alive);
  // The storage steps; each swallows the storage's failures.
  static QCoro::Task<std::optional<std::string>> _readLocal(Store store);
  static QCoro::Task<bool> _hasServerCopy(Store store);
  static QCoro::Task<void> _writeLocal(Store store, std::string credential);
  static QCoro::Task<void> _markServerCopy(Store store);
  static QCoro::Task<void> _deleteLocal(Store store);

  Store store_;
  // False once the notifier is gone: a save finishing late touches nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~PersonalTmdbCredentialNotifier() override { *alive_ = false; }
};

extern const state::AsyncNotifierProvider<PersonalTmdbCredentialNotifier>
    personalTmdbCredentialProvider;

// What sign-in, registration, the authenticated-state change and sign-out
// do to the credential: both device entries go (failures ignored) and the
// cell builds again from the next account's backend copy.
QCoro::Task<void> clearPersonalTmdbCredentials(state::ProviderContainer& container);

}  // namespace ombrix
