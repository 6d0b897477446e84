/*
 * Writes downloaded subtitles as files in one directory and records each in a registry, a JSON
 * object held under a single key of the key-value store. Changes read the whole registry, alter it
 * in memory and write it back. save() adds or replaces an entry, and deleteOlderThan() removes old
 * entries along with their files.
 */
#include "core/opensubtitles/opensubtitles_sub_storage.h"

#include <fstream>

#include "base/async/clock.h"
#include "runtime/platform/app_directories.h"
#include "runtime/platform/key_value_store.h"

namespace ombrix {

std::filesystem::path resolveSubtitlesDir(AppDirectories& directories) {
  std::filesystem::path dir = directories.documentsDirectory() / "subtitles";
  // create_directory makes only the last level, so the documents directory must already exist;
  // otherwise this throws.
  if (!std::filesystem::is_directory(dir)) std::filesystem::create_directory(dir);
  return dir;
}

namespace {

// Works byte by byte: "a/b.c" becomes "a_b_c", and a two-byte UTF-8 letter becomes two
// underscores. Separators and dots are replaced too, so a part cannot name another directory.
std::string safeNamePart(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) c = '_';
  }
  return out;
}

}  // namespace

OpenSubtitlesSubStorage::OpenSubtitlesSubStorage(std::shared_ptr<KeyValueStore> prefs,
                                                 std::filesystem::path subtitlesDir, Clock& clock)
    : prefs_(std::move(prefs)), dir_(std::move(subtitlesDir)), clock_(clock) {}

// Channel "ch.1" with format "vtt" and language "pt-BR" gives "ch_1_pt-BR.vtt". Any format other
// than exactly "vtt" gets the extension "srt".
std::filesystem::path OpenSubtitlesSubStorage::pathFor(const std::string& channelId,
                                                       const std::string& format,
                                                       const std::string& languageCode) {
  std::filesystem::create_directories(dir_);
  const char* extension = format == "vtt" ? "vtt" : "srt";
  return dir_ / (safeNamePart(channelId) + "_" + safeNamePart(languageCode) + "." + extension);
}

QCoro::Task<OsStoredSubtitle> OpenSubtitlesSubStorage::save(
    std::string bytes, std::string channelId, std::optional<int64_t> fileId,
    std::optional<std::string> fileName, std::string format, std::string languageCode) {
  const auto path = pathFor(channelId, format, languageCode);
  {
    // The inner scope closes the file before the registry is touched.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings out errors of the buffered write, so the check below sees them. The
    // throw then comes before any entry is recorded.
    out.flush();
    if (!out) throw std::runtime_error("could not write the subtitle file");
  }
  OsStoredSubtitle entry;
  entry.channelId = channelId;
  entry.languageCode = languageCode;
  entry.filePath = path.string();
  entry.format = format;
  entry.fileName = fileName;
  entry.fileId = fileId;
  entry.downloadedAt = clock_.now();
  auto registry = readRegistry();
  // One entry per channel and language: a further download for the same pair replaces the earlier
  // one.
  registry[channelId + ":" + languageCode] = entry;
  co_await writeRegistry(registry);
  co_return entry;
}

// Missing text, broken JSON or a value that is not an object reads as an empty registry, so
// callers need no error handling of their own.
std::map<std::string, OsStoredSubtitle> OpenSubtitlesSubStorage::readRegistry() const {
  const auto text = prefs_->get(kRegistryKey);
  if (!text) return {};
  try {
    const auto value = nlohmann::json::parse(*text);
    if (!value.is_object()) return {};
    std::map<std::string, OsStoredSubtitle> registry;
    for (const auto& [key, entry] : value.items())
      registry[key] = OsStoredSubtitle::fromJson(entry);
    return registry;
  } catch (const std::exception&) {
    return {};
  }
}

QCoro::Task<void> OpenSubtitlesSubStorage::writeRegistry(
    const std::map<std::string, OsStoredSubtitle>& registry) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, entry] : registry) object[key] = entry.toJson();
  std::string key = kRegistryKey;
  std::string text = object.dump();
  co_await prefs_->set(key, text);
}

QCoro::Task<int> OpenSubtitlesSubStorage::deleteOlderThan(DateTime cutoff) {
  auto registry = readRegistry();
  int removed = 0;
  for (auto it = registry.begin(); it != registry.end();) {
    // An entry dated exactly at the cutoff is kept.
    if (!it->second.downloadedAt.isBefore(cutoff)) {
      ++it;
      continue;
    }
    const std::filesystem::path file = it->second.filePath;
    if (std::filesystem::exists(file)) {  // a failing check ends the sweep
      // The error_code overload keeps a failed delete from throwing, so the sweep goes on.
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
    // erase() returns the next entry, which is why the loop header has no increment.
    it = registry.erase(it);
    ++removed;
  }
  // Written once after the sweep, and not at all when nothing was removed.
  if (removed > 0) co_await writeRegistry(registry);
  co_return removed;
}

}  // namespace ombrix
