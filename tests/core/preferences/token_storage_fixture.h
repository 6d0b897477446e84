/*
 * Gives every test a clean TokenStorage, whose state is static and would otherwise leak from one
 * test to the next. SetUp() installs empty in-memory services, and a test may call configure()
 * again to start from other stored values. The helpers then inspect the raw store and the sync
 * journal behind the typed calls.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/preferences/token_storage.h"
#include "runtime/platform/file_key_value_store.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"

namespace ombrix::test {

// A fresh TokenStorage over in-memory platform services for every test.
class TokenStorageTest : public ::testing::Test {
 protected:
  void SetUp() override { configure({}); }
  void TearDown() override { TokenStorage::resetForTesting(); }

  // Starts over with `initial` as the stored values (a store written earlier).
  void configure(std::map<std::string, std::string> initial) {
    // Resetting first discards the cached tokens, so new storage is not read through old state.
    TokenStorage::resetForTesting();
    store = std::make_shared<InMemoryKeyValueStore>(std::move(initial));
    secure = std::make_shared<InMemorySecureStorage>();
    TokenStorage::configure({store, secure, nullptr});
  }

  // Starts over on a file-backed store, whose writes really suspend.
  std::shared_ptr<FileKeyValueStore> configureWithFile(const std::filesystem::path& path) {
    // `store` is not replaced here and still points to the earlier in-memory store, so use the
    // returned pointer or stored().
    TokenStorage::resetForTesting();
    auto file = FileKeyValueStore::open(path);
    secure = std::make_shared<InMemorySecureStorage>();
    TokenStorage::configure({file, secure, nullptr});
    return file;
  }

  std::optional<std::string> stored(const std::string& key) const {
    // Reads whichever store is configured now, so it works with the file-backed one too.
    return TokenStorage::sharedPrefs().get(key);
  }
  std::map<std::string, std::optional<std::string>> pending(const std::string& profileId) {
    std::map<std::string, std::optional<std::string>> out;
    // Copied into a sorted map, so comparing with a Journal ignores the queue order.
    for (auto& [k, v] : await(TokenStorage::pendingProfilePreferences(profileId))) out[k] = v;
    return out;
  }
  void enableSync(const std::string& profileId) {
    await(TokenStorage::setProfilePreferenceSyncEnabled(profileId, true));
  }

  std::shared_ptr<InMemoryKeyValueStore> store;
  std::shared_ptr<InMemorySecureStorage> secure;
};

using Journal = std::map<std::string, std::optional<std::string>>;

}  // namespace ombrix::test
