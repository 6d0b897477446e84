/*
 * Loads and stores the channel-name rules and hands them to both the process-wide current rules
 * and the cell. Loading and saving note the active preference profile first and compare it again
 * after their waits, so a result for a profile that is no longer active is not put into effect.
 * Stored text that cannot be used gives empty rules, not an error.
 */
#include "providers/live_channel_name_rules_cells.h"

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/preferences/preference_keys.h"
#include "core/preferences/token_storage.h"
#include "providers/refresh_groups.h"

namespace ombrix {

namespace {

const std::string kRulesKey(preference_keys::kLiveChannelNameRules);

// A missing or null list is empty, while a wrong type throws. The caller catches that for both
// lists together, so one number among the suffixes discards the prefixes too.
std::vector<std::string> textsOf(const nlohmann::json& object, const char* key) {
  std::vector<std::string> out;
  const auto list = object.find(key);
  if (list == object.end() || list->is_null()) return out;
  if (!list->is_array()) throw TypeError(std::string(key) + " must be a list");
  for (const auto& item : *list) {
    if (!item.is_string()) throw TypeError(std::string(key) + " must hold texts");
    std::string text = item.get<std::string>();
    if (!text.empty()) out.push_back(std::move(text));
  }
  return out;
}

void makeCurrent(const LiveChannelNameRules& rules) {
  LiveChannelNameRules::setCurrent(std::make_shared<const LiveChannelNameRules>(rules));
}

// Mirrors the profile's text under the bare key (none removes it).
QCoro::Task<void> mirrorGlobally(std::optional<std::string> text) {
  if (text) {
    // Without a profile id the write goes to the bare key.
    auto writing = TokenStorage::setPrefForProfile(kRulesKey, *text, std::nullopt);
    co_await std::move(writing);
  } else {
    auto removing = TokenStorage::sharedPrefs().remove(kRulesKey);
    co_await std::move(removing);
  }
}

}  // namespace

LiveChannelNameRules liveChannelNameRulesFromStorage(const std::optional<std::string>& text) {
  if (!text) return {};
  // Exceptions are off, so broken JSON comes back as a discarded value, which is not an object and
  // ends as no rules.
  const nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
  if (!parsed.is_object()) return {};
  try {
    return LiveChannelNameRules(textsOf(parsed, "prefixes"), textsOf(parsed, "suffixes"));
  } catch (const TypeError&) {
    return {};
  }
}

QCoro::Task<LiveChannelNameRules> LiveChannelNameRulesNotifier::build(state::Ref&) {
  const std::optional<std::string> profile = TokenStorage::activePreferenceProfile();
  std::optional<std::string> stored;
  if (profile) {
    auto reading = TokenStorage::getProfilePref(*profile, kRulesKey);
    stored = co_await std::move(reading);
  } else {
    auto reading = TokenStorage::getPref(kRulesKey);
    stored = co_await std::move(reading);
  }
  // The text read belongs to the earlier profile, so the rules already in effect are returned.
  if (TokenStorage::activePreferenceProfile() != profile)
    co_return *LiveChannelNameRules::current();
  // Without a profile the text came from the bare key itself, so there is nothing to mirror.
  if (profile) {
    auto mirroring = mirrorGlobally(stored);
    co_await std::move(mirroring);
    if (TokenStorage::activePreferenceProfile() != profile) {
      co_return *LiveChannelNameRules::current();
    }
  }
  LiveChannelNameRules rules = liveChannelNameRulesFromStorage(stored);
  makeCurrent(rules);
  co_return rules;
}

QCoro::Task<void> LiveChannelNameRulesNotifier::set(std::vector<std::string> prefixes,
                                                    std::vector<std::string> suffixes) {
  const std::optional<std::string> profile = TokenStorage::activePreferenceProfile();
  // Built before the lists are moved from below. One prefix "UK:" and no suffixes gives
  // {"prefixes":["UK:"],"suffixes":[]}.
  const std::string text = nlohmann::json{{"prefixes", prefixes}, {"suffixes", suffixes}}.dump();
  auto writing = TokenStorage::setPref(kRulesKey, text);
  co_await std::move(writing);
  if (TokenStorage::activePreferenceProfile() != profile) co_return;
  if (profile) {
    auto mirroring = mirrorGlobally(text);
    co_await std::move(mirroring);
    if (TokenStorage::activePreferenceProfile() != profile) co_return;
  }
  LiveChannelNameRules rules(std::move(prefixes), std::move(suffixes));
  // Copies the rules, so they can still be moved into the cell afterwards.
  makeCurrent(rules);
  setData(std::move(rules));
}

const state::AsyncNotifierProvider<LiveChannelNameRulesNotifier> liveChannelNameRulesProvider(
    state::ProviderOptions{}
        .named("liveChannelNameRulesProvider")
        .refreshedWith(syncedPreferencesRefreshGroup));

}  // namespace ombrix
