/*
 * Reduces typed credential text to its bare value, and separately keeps a credential and a marker
 * under two keys of the secure storage. No storage method calls the normalising function, so
 * write() stores exactly the text it is given. Every access goes through secure(), which throws
 * when no storage was supplied. The methods that use it are coroutines, so that error reaches the
 * caller through the awaited task.
 */
#include "core/tmdb/personal_tmdb_credential_store.h"

#include <cctype>

#include "base/errors/errors.h"
#include "runtime/platform/secure_storage.h"

namespace ombrix {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool startsWithBearer(std::string_view text) {
  constexpr std::string_view kBearer = "bearer";
  if (text.size() < kBearer.size()) return false;
  for (size_t i = 0; i < kBearer.size(); ++i) {
    // The cast matters because std::tolower is undefined for negative values, which a signed char
    // holds for non-ASCII bytes.
    if (std::tolower(static_cast<unsigned char>(text[i])) != kBearer[i]) return false;
  }
  return true;
}

}  // namespace

std::string normalizePersonalTmdbCredential(std::string_view text) {
  std::string_view rest = trimmed(text);
  if (startsWithBearer(rest)) {
    // 6 is the length of "bearer". For " BEARER  abc " the trimmed text is "BEARER  abc", the
    // remainder "  abc", and the result "abc". Only one prefix goes: "Bearer Bearer x" gives
    // "Bearer x".
    const std::string_view after = rest.substr(6);
    // "Bearer" must be followed by a blank (or be all there is): "Bearerabc"
    // is a credential of its own.
    if (after.empty()) return {};
    if (isBlank(after.front())) rest = trimmed(after);
  }
  return std::string(rest);
}

PersonalTmdbCredentialStorage::PersonalTmdbCredentialStorage(std::shared_ptr<SecureStorage> secure)
    : secure_(std::move(secure)) {}

SecureStorage& PersonalTmdbCredentialStorage::secure() const {
  if (!secure_) throw StateError("The secure storage is not configured");
  return *secure_;
}

QCoro::Task<std::optional<std::string>> PersonalTmdbCredentialStorage::read() const {
  auto reading = secure().read(kCredentialKey);
  co_return co_await std::move(reading);
}

QCoro::Task<void> PersonalTmdbCredentialStorage::write(std::string credential) const {
  // The marker is not touched here, so hasServerCopy() goes on answering from its earlier value.
  auto writing = secure().write(kCredentialKey, std::move(credential));
  co_await std::move(writing);
}

QCoro::Task<void> PersonalTmdbCredentialStorage::clear() const {
  SecureStorage& storage = secure();
  // The credential goes first: if this deletion fails, the marker stays too, and if the second
  // fails, the credential is already gone.
  auto deleting = storage.deleteKey(kCredentialKey);
  co_await std::move(deleting);
  auto unmarking = storage.deleteKey(kServerCopyKey);
  co_await std::move(unmarking);
}

QCoro::Task<bool> PersonalTmdbCredentialStorage::hasServerCopy() const {
  auto reading = secure().read(kServerCopyKey);
  const std::optional<std::string> marker = co_await std::move(reading);
  // An absent marker short-circuits to false before the dereference, and any text other than
  // exactly "true" also counts as no copy.
  co_return marker&&* marker == "true";
}

QCoro::Task<void> PersonalTmdbCredentialStorage::markServerCopy() const {
  auto writing = secure().write(kServerCopyKey, "true");
  co_await std::move(writing);
}

}  // namespace ombrix
