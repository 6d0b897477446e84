#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/preferences/token_storage_fixture.h"
#include "core/startup/startup_cache.h"
#include "runtime/state/container.h"
#include "support/menu_profiles.h"

namespace ombrix::test {

// Cells that read one selected profile's stored preferences: each `open`
// starts a fresh container over the values stored before it, as a start-up
// with that profile selected would.
class ProfilePreferenceCellsTest : public TokenStorageTest {
 protected:
  void TearDown() override {
    StartupCache::setProfileId(std::nullopt);
    close();
    TokenStorageTest::TearDown();
  }
  void open(std::map<std::string, std::string> stored, const std::string& profile = kMenuP1) {
    close();
    configure(std::move(stored));
    StartupCache::setProfileId(profile);
    TokenStorage::selectPreferenceProfile(profile);
    container = std::make_unique<state::ProviderContainer>();
    opened();
  }
  // What a test keeps watching in each new container.
  virtual void opened() {}
  void close() {
    subscriptions.clear();
    if (container) await(container->dispose());
    container.reset();
  }

  // The stored key of a profile's preference `key`.
  static std::string profilePrefKey(const std::string& profile, const std::string& key) {
    return "profile_pref." + profile + "." + key;
  }

  std::unique_ptr<state::ProviderContainer> container;
  std::vector<state::ProviderSubscription> subscriptions;
};

}  // namespace ombrix::test
