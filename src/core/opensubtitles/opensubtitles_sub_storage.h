#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "core/opensubtitles/os_models.h"

namespace ombrix {

class AppDirectories;
class Clock;
class KeyValueStore;

// The folder of downloaded subtitle files: "subtitles" in the documents
// folder, made when missing (not its parents). Throws
// std::filesystem::filesystem_error when it cannot be made.
std::filesystem::path resolveSubtitlesDir(AppDirectories& directories);

// Downloaded subtitle files: written into the subtitles folder, one file per
// item and language, and recorded in the registry "os_sub_registry" (item id
// ":" language -> OsStoredSubtitle) so that old files can be swept.
//
// Thread affinity: the UI thread. File-system and store failures reach the
// caller (except deletions during the sweep).
class OpenSubtitlesSubStorage {
 public:
  static constexpr const char* kRegistryKey = "os_sub_registry";

  OpenSubtitlesSubStorage(std::shared_ptr<KeyValueStore> prefs, std::filesystem::path subtitlesDir,
                          Clock& clock);

  // The file of an item and language: both with every character other than
  // ASCII letters, digits and "-" replaced by "_", then ".srt" or ".vtt".
  // Makes the folder when missing.
  std::filesystem::path pathFor(const std::string& channelId, const std::string& format,
                                const std::string& languageCode);
  // Writes the bytes (replacing the item's file in that language) and records it.
  QCoro::Task<OsStoredSubtitle> save(std::string bytes, std::string channelId,
                                     std::optional<int64_t> fileId,
                                     std::optional<std::string> fileName, std::string format,
                                     std::string languageCode);
  // Removes entries downloaded before `cutoff` with their files; the count removed.
  QCoro::Task<int> deleteOlderThan(DateTime cutoff);

  // Empty when absent or damaged (any invalid entry empties the whole map).
  std::map<std::string, OsStoredSubtitle> readRegistry() const;
  QCoro::Task<void> writeRegistry(const std::map<std::string, OsStoredSubtitle>& registry);

 private:
  std::shared_ptr<KeyValueStore> prefs_;
  std::filesystem::path dir_;
  Clock& clock_;
};

}  // namespace ombrix
