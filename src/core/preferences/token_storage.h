#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/preferences/track_preference.h"
#include "core/recordings/recording_bridge.h"
#include "runtime/platform/key_value_store.h"
#include "runtime/platform/secure_storage.h"

namespace ombrix {

// Key -> value maps in a meaningful order (export file order, journal order).
using PreferenceMap = nlohmann::ordered_map<std::string, std::string>;
// Key -> value or none (a removal), as journalled and as the server sends them.
using PreferenceChanges = nlohmann::ordered_map<std::string, std::optional<std::string>>;

struct LiveQualityPreference {
  std::string quality;
  std::string sourceId;
  bool operator==(const LiveQualityPreference&) const = default;
};

// The application's one preference store: account tokens (secure storage
// only), the device identifier, app-wide settings and the settings of each
// profile, with the journal of profile changes awaiting upload.
//
// Static members only, shared by every subsystem. All operations run on the
// UI thread's event loop and interleave only at their waits. Profile-scoped
// keys live under "profile_pref.<profile>.<key>" while a preference profile
// is active, under the bare key while none is. Values are strings ("true"/
// "false", decimal text, comma-joined ids, JSON text); the typed getters
// validate when they read and fall back to their default.
//
// Failures: a failing store write fails the awaiting call. Secure-storage
// failures around tokens are logged (never with a value) and not thrown.
class TokenStorage {
 public:
  TokenStorage() = delete;

  struct Platform {
    std::shared_ptr<KeyValueStore> store;       // loaded, e.g. FileKeyValueStore::openAsync
    std::shared_ptr<SecureStorage> secure;      // e.g. SecureStorage::probe
    std::shared_ptr<RecordingBridge> recorder;  // may be null: no recorder
  };
  // Installs the platform services; called once at start-up before first use.
  static void configure(Platform platform);
  // The installed platform services (empty pointers before `configure`).
  static Platform platform();
  // Back to the state of a fresh process without platform services (tests).
  static void resetForTesting();

  // ---- store primitives (also used by other modules for keys of their own)
  static QCoro::Task<std::optional<std::string>> getPref(std::string key);
  static QCoro::Task<void> setPref(std::string key, std::string value);
  static QCoro::Task<void> setPrefForProfile(std::string key, std::string value,
                                             std::optional<std::string> profileId);
  static QCoro::Task<void> removePref(std::string key);
  static QCoro::Task<std::optional<std::string>> getProfilePref(std::string profileId,
                                                                std::string key);
  static QCoro::Task<void> setProfilePref(std::string profileId, std::string key,
                                          std::string value);
  static std::string profilePrefKey(const std::string& profileId, const std::string& key);
  static bool isProfileScopedKey(const std::string& key);
  // The underlying store, for modules that keep their own keys in it.
  static KeyValueStore& sharedPrefs();

  // ---- profiles and the pending-change journal
  static void selectPreferenceProfile(std::optional<std::string> profileId);
  static std::optional<std::string> activePreferenceProfile();
  using ChangeListener = std::function<void(const std::string& profileId)>;
  // Returns a ticket; `clearChangeListener(ticket)` clears the listener only
  // while it is still the one installed with that ticket.
  static uint64_t setChangeListener(ChangeListener listener);
  static void clearChangeListener(uint64_t ticket);

  static QCoro::Task<bool> isProfilePreferenceSyncEnabled(std::string profileId);
  static QCoro::Task<void> setProfilePreferenceSyncEnabled(std::string profileId, bool enabled);
  static QCoro::Task<void> queueProfilePreference(std::string profileId, std::string key,
                                                  std::optional<std::string> value);
  static QCoro::Task<PreferenceChanges> pendingProfilePreferences(std::string profileId);
  static QCoro::Task<void> acknowledgeProfilePreferences(std::string profileId,
                                                         PreferenceChanges sentValues);
  static bool isNewSyncPreference(const std::string& key);
  static bool isBackgroundSyncKey(const std::string& key);
  static QCoro::Task<void> saveBackgroundSyncOverride(std::string profileId, std::string sourceId,
                                                      bool enabled);
  static QCoro::Task<std::map<std::string, std::map<std::string, bool>>> backgroundSyncOverrides();

  // ---- tokens and device
  static QCoro::Task<void> saveTokens(std::string accessToken, std::string refreshToken);
  static QCoro::Task<std::optional<std::string>> getAccessToken();
  static QCoro::Task<std::optional<std::string>> getRefreshToken();
  static std::optional<std::string> cachedAccessToken();
  static QCoro::Task<bool> hasTokens();
  static QCoro::Task<void> clearAuth();
  static QCoro::Task<std::string> getOrCreateDeviceId();

  // ---- housekeeping
  // The sign-out wipe: everything but the device-level keys goes.
  static QCoro::Task<void> clear();
  static QCoro::Task<void> reloadPlayerPreferencesCache();

  // ---- export, import and the server merge
  static QCoro::Task<PreferenceMap> exportSettingsMap();
  static QCoro::Task<int> importSettingsMap(PreferenceMap settings);
  static QCoro::Task<PreferenceMap> profilePreferenceSnapshot(std::string profileId);
  static QCoro::Task<bool> applyRemoteProfilePreferences(std::string profileId,
                                                         PreferenceChanges remoteValues);
  static QCoro::Task<void> reconcileLegacyLiveRules(std::string profileId,
                                                    PreferenceChanges remoteValues);

  // ---- typed accessors. `profileId` given: that profile's value; else the
  // active profile's (or the bare key without one).
  static QCoro::Task<std::optional<std::string>> getThemeMode(
      std::optional<std::string> profileId = {});
  static QCoro::Task<void> saveThemeMode(std::string value,
                                         std::optional<std::string> profileId = {});
  static QCoro::Task<std::optional<std::string>> getVisualTheme(
      std::optional<std::string> profileId = {});
  static QCoro::Task<void> saveVisualTheme(std::string value,
                                           std::optional<std::string> profileId = {});
  static QCoro::Task<double> getCardScale(std::optional<std::string> profileId = {});
  static QCoro::Task<void> saveCardScale(double scale, std::optional<std::string> profileId = {});
  static QCoro::Task<bool> getFloatingNavbar(std::optional<std::string> profileId = {});
  static QCoro::Task<void> saveFloatingNavbar(bool enabled,
                                              std::optional<std::string> profileId = {});
  static QCoro::Task<std::optional<double>> getInterfaceScale();
  static QCoro::Task<void> saveInterfaceScale(double scale);
  static std::optional<double> cachedInterfaceScale();
  static QCoro::Task<std::optional<std::string>> getAppLocale();
  static QCoro::Task<bool> saveAppLocale(std::optional<std::string> code);

  static QCoro::Task<std::optional<TrackPreference>> getAudioPreference(std::string scope = {});
  static QCoro::Task<std::optional<TrackPreference>> getSubtitlePreference(std::string scope = {});
  static QCoro::Task<void> saveAudioPreference(TrackPreference preference, std::string scope = {});
  static QCoro::Task<void> saveSubtitlePreference(TrackPreference preference,
                                                  std::string scope = {});
  static QCoro::Task<std::string> getDefaultAudioLanguage();
  static QCoro::Task<void> saveDefaultAudioLanguage(std::string code);
  static QCoro::Task<std::string> getDefaultSubtitleLanguage();
  static QCoro::Task<void> saveDefaultSubtitleLanguage(std::string code);
  static QCoro::Task<std::optional<std::string>> getPreferredQuality();
  static QCoro::Task<void> savePreferredQuality(std::optional<std::string> label);
  static QCoro::Task<std::optional<std::string>> getBufferLevel();
  static QCoro::Task<void> saveBufferLevel(std::string name);
  static QCoro::Task<std::optional<std::string>> getLiveBufferLevel();
  static QCoro::Task<void> saveLiveBufferLevel(std::string name);
  static QCoro::Task<std::optional<std::string>> getBufferLevelFor(bool isLive);
  static QCoro::Task<std::optional<std::string>> getSubtitleStyle();
  static QCoro::Task<void> saveSubtitleStyle(std::string text);
  static QCoro::Task<int> getNextEpisodeTriggerPercent();
  static QCoro::Task<void> saveNextEpisodeTriggerPercent(int percent);
  static QCoro::Task<int> getArrowSeekSeconds();
  static QCoro::Task<bool> getEpisodeSpoilerProtection();
  static QCoro::Task<void> saveEpisodeSpoilerProtection(bool enabled);
  static QCoro::Task<PlaybackEngine> getPlaybackEngine(PlaybackContentType contentType);
  static QCoro::Task<void> savePlaybackEngine(PlaybackContentType contentType,
                                              PlaybackEngine engine);
  static QCoro::Task<bool> getPlaybackFallback();
  static QCoro::Task<void> savePlaybackFallback(bool enabled);
  static QCoro::Task<bool> getAutoQualitySwitch();
  static QCoro::Task<void> saveAutoQualitySwitch(bool enabled);
  static QCoro::Task<bool> getAutoSourceSwitch();
  static QCoro::Task<void> saveAutoSourceSwitch(bool enabled);
  static QCoro::Task<bool> getAllowMultiScreen();
  static QCoro::Task<void> saveAllowMultiScreen(bool enabled);
  static QCoro::Task<bool> getMiniPlayerEnabled();
  static QCoro::Task<void> saveMiniPlayerEnabled(bool enabled);
  static QCoro::Task<bool> getExternalUseDetection();
  static QCoro::Task<void> saveExternalUseDetection(bool enabled);
  static QCoro::Task<std::optional<std::string>> getLastWatchedQualityForTmdb(
      int64_t tmdbId, std::string contentType);
  static QCoro::Task<void> saveLastWatchedQualityForTmdb(int64_t tmdbId, std::string contentType,
                                                         std::string label);
  static QCoro::Task<std::optional<std::string>> getLastWatchedVariantForTmdb(
      int64_t tmdbId, std::string contentType);
  static QCoro::Task<void> saveLastWatchedVariantForTmdb(int64_t tmdbId, std::string contentType,
                                                         std::string channelId);
  static QCoro::Task<std::optional<std::string>> getAllVersionsSourceForContent(
      std::string contentKey, std::string profileId);
  static QCoro::Task<void> saveAllVersionsSourceForContent(std::string contentKey,
                                                           std::string profileId,
                                                           std::optional<std::string> sourceId);
  // The stored text only: whoever uses it as a folder validates it there.
  static QCoro::Task<std::optional<std::string>> getDownloadLocation();
  static QCoro::Task<void> saveDownloadLocation(std::string path);

  static QCoro::Task<bool> getSeparateLiveChannels();
  static QCoro::Task<void> saveSeparateLiveChannels(bool enabled);
  static QCoro::Task<bool> getLiveAutoMerge();
  static QCoro::Task<void> saveLiveAutoMerge(bool enabled);
  static QCoro::Task<std::optional<std::string>> getLiveDisplayMode();
  static QCoro::Task<void> saveLiveDisplayMode(std::string name);
  static QCoro::Task<std::optional<std::string>> getLiveStreamFormat();
  static QCoro::Task<void> saveLiveStreamFormat(std::string text);
  static QCoro::Task<std::optional<LiveQualityPreference>> getLiveQualityPreference(
      std::string groupKey);
  static QCoro::Task<void> saveLiveQualityPreference(std::string groupKey, std::string quality,
                                                     std::string sourceId);

  static QCoro::Task<std::optional<std::string>> getHomeSections();
  static QCoro::Task<void> saveHomeSections(std::string text);
  static QCoro::Task<std::optional<std::string>> getHiddenHomeSections();
  static QCoro::Task<void> saveHiddenHomeSections(std::string text);
  static QCoro::Task<std::optional<std::string>> getHomeCardStyles();
  static QCoro::Task<void> saveHomeCardStyles(std::string text);
  static QCoro::Task<std::optional<std::string>> getHomeFeaturedSection();
  static QCoro::Task<void> saveHomeFeaturedSection(std::string text);
  static QCoro::Task<std::optional<std::string>> getCatalogueSections(std::string contentType);
  static QCoro::Task<void> saveCatalogueSections(std::string contentType, std::string text);
  static QCoro::Task<std::optional<std::string>> getHiddenCatalogueSections(
      std::string contentType);
  static QCoro::Task<void> saveHiddenCatalogueSections(std::string contentType, std::string text);
  static QCoro::Task<std::optional<std::string>> getStremioCatalogOrder(std::string contentType);
  static QCoro::Task<void> saveStremioCatalogOrder(std::string contentType, std::string text);
  static QCoro::Task<std::optional<std::string>> getHiddenStremioCatalogs(std::string contentType);
  static QCoro::Task<void> saveHiddenStremioCatalogs(std::string contentType, std::string text);
  static QCoro::Task<std::optional<std::string>> getPlatformOrder();
  static QCoro::Task<void> savePlatformOrder(std::string text);
  static QCoro::Task<std::optional<std::string>> getHiddenPlatforms();
  static QCoro::Task<void> saveHiddenPlatforms(std::string text);
  static QCoro::Task<std::optional<std::string>> getMenuCustomization();
  static QCoro::Task<void> saveMenuCustomization(std::string text);
  static QCoro::Task<void> seedLegacyMenu(std::string profileId,
                                          std::optional<std::string> legacyValue);

  static QCoro::Task<bool> getVoiceSearchAutoStart();
  static QCoro::Task<std::vector<std::string>> getRecentSearches(std::string scope);
  static QCoro::Task<void> saveRecentSearches(std::string scope, std::vector<std::string> terms);
  static QCoro::Task<void> clearRecentSearches(std::string scope);

  static QCoro::Task<std::optional<std::string>> getDefaultProfile();
  static QCoro::Task<void> saveDefaultProfile(std::string id);
  static QCoro::Task<void> clearDefaultProfile();
  static QCoro::Task<std::optional<std::string>> getLastUsedProfile();
  static QCoro::Task<void> saveLastUsedProfile(std::string id);
  static QCoro::Task<void> clearLastUsedProfile();
  static QCoro::Task<void> clearLastRoute();

  // Internal steps, public for the files of this module.
  static QCoro::Task<void> migrateIfNeeded();
  static QCoro::Task<void> initializeProfilePreferences(std::string profileId);
  static QCoro::Task<void> recordPreferenceChange(std::string profileId, std::string key,
                                                  std::optional<std::string> value,
                                                  bool notify = true);
  static QCoro::Task<void> serializePending(std::function<QCoro::Task<void>()> action);
  static PreferenceChanges decodePending(const std::optional<std::string>& text);
  static std::vector<std::string> backgroundSyncKeys(const std::string& profileId);
};

}  // namespace ombrix
