#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/sources/source.h"

namespace ombrix {

// Whether a source's catalogue may be synced in the background, per source
// and profile. On by default. Kept in the device preference store:
//   "catalog_background_sync_sources_v1"          {source id: profile id} of
//                                                  registered sources,
//   "catalog_background_sync_disabled_sources_v1" [source ids] switched off,
// and a per-profile override "catalog_background_sync.<source id>" ("true"/
// "false") through TokenStorage.
//
// Thread affinity: any thread with an event loop; the preference store is
// re-read from its file before the device records are read, since another
// worker may have written them. Changes (`registerSources`, `setEnabled`)
// run one after the other in call order within one thread.
class CatalogBackgroundSyncSettings {
 public:
  CatalogBackgroundSyncSettings() = delete;

  static QCoro::Task<bool> isEnabled(std::string sourceId,
                                     std::optional<std::string> profileId = std::nullopt);
  static QCoro::Task<std::set<std::string>> enabledSourceIds(std::string profileId);
  static QCoro::Task<std::map<std::string, std::set<std::string>>> enabledSourcesByProfile();
  // Records new sources for the profile; a switched-off source gets the
  // profile's override "false" instead.
  static QCoro::Task<void> registerSources(std::vector<Source> sources, std::string profileId);
  static QCoro::Task<void> setEnabled(std::string sourceId, std::string profileId, bool enabled);
  // Brings the platform's periodic task in line with the settings. There is
  // no background task scheduler on this desktop: completes at once.
  static QCoro::Task<void> refreshSchedule();

  static constexpr const char* kSourcesKey = "catalog_background_sync_sources_v1";
  static constexpr const char* kDisabledSourcesKey = "catalog_background_sync_disabled_sources_v1";

 private:
  static QCoro::Task<std::map<std::string, std::string>> _legacyEnabledSources();
  static QCoro::Task<void> _updateSettings(std::function<QCoro::Task<void>()> action);
  static QCoro::Task<void> _saveEnabledSources(std::map<std::string, std::string> map);
};

}  // namespace ombrix
