// glib names a struct member `signals`, which Qt defines as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "runtime/platform/libsecret_secure_storage.h"

#include <stdexcept>

#include "base/async/async.h"

namespace ombrix {

// Every blocking call below runs through a named lambda: GCC 12 mishandles
// capturing lambda temporaries inside a co_await expression.
namespace {

// Built once, on the first call. C++ makes that initialisation thread-safe, which matters because
// callers run on background threads. The value starts zeroed, so the attribute slots after "key"
// stay null and end the list, and the static keeps the returned pointer valid for the whole
// process.
const SecretSchema* schema() {
  static const SecretSchema s = [] {
    SecretSchema v{};
    v.name = "com.ombrix.ombrix";
    // Without the flag that ignores names, libsecret matches the schema name too, so another
    // application's item with a "key" attribute is not found here.
    v.flags = SECRET_SCHEMA_NONE;
    v.attributes[0].name = "key";
    v.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return v;
  }();
  return &s;
}

// Throws the text of `error` (which never holds a secret) and frees it.
void throwIf(GError* error, const char* what) {
  if (!error) return;
  // The text is copied before the error is freed, because `message` belongs to it.
  std::string message = std::string(what) + ": " + (error->message ? error->message : "unknown");
  g_error_free(error);
  throw std::runtime_error(message);
}

// An absent key gives nullopt; only a failed call throws.
std::optional<std::string> lookup(const std::string& key) {
  GError* error = nullptr;
  gchar* value =
      secret_password_lookup_sync(schema(), nullptr, &error, "key", key.c_str(), nullptr);
  // This check must come before the null test: libsecret returns null both for a missing item and
  // for a failure, and only `error` tells them apart.
  throwIf(error, "secret lookup failed");
  if (!value) return std::nullopt;
  std::string out(value);
  // The buffer belongs to libsecret's allocator, so it goes back through its own free function,
  // which also wipes it.
  secret_password_free(value);
  return out;
}

// Storing under a key that exists replaces that item, since libsecret matches on the attributes.
// The label is only what keyring tools display and plays no part in lookups.
void storeSecret(const std::string& key, const std::string& value) {
  GError* error = nullptr;
  const std::string label = "Ombrix: " + key;
  secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                             nullptr, &error, "key", key.c_str(), nullptr);
  throwIf(error, "secret store failed");
}

// With a key, removes the item under it. With nullopt, the attribute list is empty and so matches
// every item of the schema. Finding nothing to delete sets no error and therefore does not throw.
void clear(const std::optional<std::string>& key) {
  GError* error = nullptr;
  if (key) {
    secret_password_clear_sync(schema(), nullptr, &error, "key", key->c_str(), nullptr);
  } else {
    secret_password_clear_sync(schema(), nullptr, &error, nullptr);
  }
  throwIf(error, "secret delete failed");
}

std::map<std::string, std::string> searchAll() {
  GError* error = nullptr;
  // ALL asks for every match instead of just one, UNLOCK lets locked items be opened, and
  // LOAD_SECRETS fetches the values along with the items.
  GList* items = secret_password_search_sync(
      schema(),
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                     SECRET_SEARCH_LOAD_SECRETS),
      nullptr, &error, nullptr);
  throwIf(error, "secret search failed");
  std::map<std::string, std::string> out;
  for (GList* l = items; l; l = l->next) {
    auto* item = static_cast<SecretRetrievable*>(l->data);
    GHashTable* attributes = secret_retrievable_get_attributes(item);
    // `key` points into the attribute table, so the table may be released only after the pair has
    // been copied into `out`.
    const auto* key =
        attributes ? static_cast<const char*>(g_hash_table_lookup(attributes, "key")) : nullptr;
    GError* itemError = nullptr;
    SecretValue* value =
        key ? secret_retrievable_retrieve_secret_sync(item, nullptr, &itemError) : nullptr;
    // An item whose secret cannot be retrieved is left out, and the rest are still returned.
    if (itemError) g_error_free(itemError);
    if (value) {
      // The text is null when the secret is not stored as plain text, and such an item is skipped.
      // If two items share a key, `emplace` keeps the first.
      if (const gchar* text = secret_value_get_text(value)) out.emplace(key, text);
      secret_value_unref(value);
    }
    if (attributes) g_hash_table_unref(attributes);
  }
  g_list_free_full(items, g_object_unref);
  return out;
}

}  // namespace

// Checks in two steps: a session must open, then a real lookup must succeed. Either failure fills
// `why` and gives false instead of throwing.
bool LibsecretSecureStorage::serviceAnswers(std::string& why) {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (error) {
    why = error->message ? error->message : "unknown error";
    g_error_free(error);
    if (service) g_object_unref(service);
    return false;
  }
  if (service) g_object_unref(service);
  try {
    // The result is ignored, since a missing key is a good answer; only an exception counts as
    // failure.
    lookup("__probe__");
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  return true;
}

QCoro::Task<std::optional<std::string>> LibsecretSecureStorage::read(std::string key) {
  // The lambda owns the key, so the string stays valid while the work runs on another thread.
  auto work = [key = std::move(key)] { return lookup(key); };
  co_return co_await runInBackground(std::move(work));
}

QCoro::Task<void> LibsecretSecureStorage::write(std::string key, std::string value) {
  auto work = [key = std::move(key), value = std::move(value)] { storeSecret(key, value); };
  co_await runInBackground(std::move(work));
}

QCoro::Task<void> LibsecretSecureStorage::deleteKey(std::string key) {
  auto work = [key = std::move(key)] { clear(key); };
  co_await runInBackground(std::move(work));
}

QCoro::Task<std::map<std::string, std::string>> LibsecretSecureStorage::readAll() {
  auto work = [] { return searchAll(); };
  co_return co_await runInBackground(std::move(work));
}

QCoro::Task<void> LibsecretSecureStorage::deleteAll() {
  auto work = [] { clear(std::nullopt); };
  co_await runInBackground(std::move(work));
}

}  // namespace ombrix
