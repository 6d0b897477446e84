#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ombrix {

// One file of the image cache as the index knows it. The key is the file's
// name (the digest of its address): the index never holds an address, so no
// credential in one reaches it.
struct ImageCacheObject {
  std::string key;
  int64_t length = 0;     // bytes on disk
  int64_t touchedMs = 0;  // last use, milliseconds since the epoch
};

struct ImageCacheLimits {
  size_t maxObjects = 1500;
  // An object unused for longer than this goes at the next clean-up.
  std::chrono::milliseconds stalePeriod = std::chrono::hours(24 * 14);
};

// The cached objects of the image cache, in memory. Not thread-safe: one
// owner (the cache manager, on the UI thread).
class ImageCacheIndex {
 public:
  ImageCacheIndex() = default;
  explicit ImageCacheIndex(const std::vector<ImageCacheObject>& objects);

  // Records a use of `key` at `nowMs` (adds it when new; `length` < 0 keeps
  // the known length).
  void touch(const std::string& key, int64_t length, int64_t nowMs);
  void remove(const std::string& key);
  bool contains(const std::string& key) const { return objects_.contains(key); }
  const ImageCacheObject* find(const std::string& key) const;  // null when unknown
  size_t size() const { return objects_.size(); }

  // Takes out what the limits no longer allow and returns the keys taken:
  // every object unused for longer than the stale period, then, past
  // `maxObjects`, the least recently used (ties by key).
  std::vector<std::string> evict(const ImageCacheLimits& limits, int64_t nowMs);

  // The objects, least recently used first (ties by key).
  std::vector<ImageCacheObject> objects() const;

  // The index file's text: a JSON array of {"key", "relativePath",
  // "length", "touched"} objects, least recently used first.
  std::string toJson() const;
  // Reads that text; entries without a well-formed key are skipped. Throws
  // std::runtime_error when the text is not such an array.
  static ImageCacheIndex fromJson(std::string_view text);

 private:
  std::unordered_map<std::string, ImageCacheObject> objects_;
};

// Whether `name` can be a key (a lower-case hexadecimal SHA-256).
bool isImageCacheKey(std::string_view name);

// The index file of one process. Every process writes through a temporary
// file of its own ("<index>.<process tag>.tmp") and renames it over the
// index, so that two processes never write into each other's half-written
// file; the last completed rename wins.
//
// Blocking file work: call off the UI thread.
class ImageCacheIndexFile {
 public:
  // `processTag`: unique to this process (a random UUID).
  ImageCacheIndexFile(std::filesystem::path path, std::string processTag);

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path temporaryPath() const;

  // The stored index; empty when the file is missing or unreadable. With
  // `imageDirectory`, it is brought in line with the folder: entries whose
  // file is gone are dropped, and files the index does not know (written by
  // a process whose index lost the last rename) join it with their
  // modification time as their last use.
  ImageCacheIndex read(const std::filesystem::path& imageDirectory = {}) const;
  // Replaces the stored index (creating its folder). Throws std::system_error.
  void write(const ImageCacheIndex& index) const;

 private:
  std::filesystem::path path_;
  std::string processTag_;
};

}  // namespace ombrix
