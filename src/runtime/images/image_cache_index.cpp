/*
 * Tracks which image files exist and when each was last used, and decides which ones to give up.
 * ImageCacheIndex holds the records in memory and converts them to and from JSON, while
 * ImageCacheIndexFile loads and stores that text. When a read is given the image folder, the
 * folder decides which entries exist and the stored index contributes only their last-use times.
 * Sorting by use is shared by eviction and by the written file.
 */
#include "runtime/images/image_cache_index.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "runtime/platform/atomic_file.h"

namespace ombrix {

namespace {

// Comparing keys on equal times makes the order total, so the result doesn't depend on the map's
// iteration order.
bool usedBefore(const ImageCacheObject& a, const ImageCacheObject& b) {
  if (a.touchedMs != b.touchedMs) return a.touchedMs < b.touchedMs;
  return a.key < b.key;
}

int64_t modifiedMs(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  const auto written = entry.last_write_time(error);
  // A file whose time can't be read gets 0, which ranks it as the oldest use.
  if (error) return 0;
  // The file clock may have another epoch than the system clock, so the age is carried over
  // instead: a file written 5 seconds ago becomes the system's now minus 5 seconds.
  const auto system =
      std::chrono::system_clock::now() + (written - decltype(written)::clock::now());
  return std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
}

}  // namespace

// Lets through neither separators nor dots, which matters because the manager's clean-up joins
// keys to the image folder to delete files. It also keeps foreign files in that folder out of the
// index.
bool isImageCacheKey(std::string_view name) {
  return name.size() == 64 && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

ImageCacheIndex::ImageCacheIndex(const std::vector<ImageCacheObject>& objects) {
  for (const ImageCacheObject& object : objects) objects_[object.key] = object;
}

void ImageCacheIndex::touch(const std::string& key, int64_t length, int64_t nowMs) {
  // Creates the record when the key is new; with a negative length such a record keeps length 0.
  ImageCacheObject& object = objects_[key];
  object.key = key;
  if (length >= 0) object.length = length;
  object.touchedMs = nowMs;
}

const ImageCacheObject* ImageCacheIndex::find(const std::string& key) const {
  const auto found = objects_.find(key);
  return found == objects_.end() ? nullptr : &found->second;
}

void ImageCacheIndex::remove(const std::string& key) { objects_.erase(key); }

std::vector<std::string> ImageCacheIndex::evict(const ImageCacheLimits& limits, int64_t nowMs) {
  std::vector<std::string> taken;
  const int64_t staleBefore = nowMs - limits.stalePeriod.count();
  for (auto it = objects_.begin(); it != objects_.end();) {
    // The comparison is strict: at time 10000 with a period of 4000, a last use at 5999 goes and
    // one at 6000 stays.
    if (it->second.touchedMs < staleBefore) {
      taken.push_back(it->first);
      it = objects_.erase(it);
    } else {
      ++it;
    }
  }
  if (objects_.size() > limits.maxObjects) {
    // Sorted only after the stale pass, so the excess counts survivors: 1503 left with a limit of
    // 1500 gives up the first three.
    std::vector<ImageCacheObject> byUse = objects();
    const size_t excess = objects_.size() - limits.maxObjects;
    for (size_t i = 0; i < excess; ++i) {
      taken.push_back(byUse[i].key);
      objects_.erase(byUse[i].key);
    }
  }
  return taken;
}

std::vector<ImageCacheObject> ImageCacheIndex::objects() const {
  std::vector<ImageCacheObject> all;
  all.reserve(objects_.size());
  for (const auto& [key, object] : objects_) all.push_back(object);
  std::sort(all.begin(), all.end(), usedBefore);
  return all;
}

std::string ImageCacheIndex::toJson() const {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const ImageCacheObject& object : objects()) {
    nlohmann::ordered_json entry;
    entry["key"] = object.key;
    // The file name is the key itself, so both fields match; fromJson reads only "key".
    entry["relativePath"] = object.key;
    entry["length"] = object.length;
    entry["touched"] = object.touchedMs;
    array.push_back(std::move(entry));
  }
  return array.dump();
}

ImageCacheIndex ImageCacheIndex::fromJson(std::string_view text) {
  // With exceptions turned off, malformed text yields a discarded value that is not an array, so
  // bad syntax and a wrong shape end in the same error below.
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_array()) throw std::runtime_error("the image index is not a list of objects");
  ImageCacheIndex index;
  for (const nlohmann::json& entry : parsed) {
    if (!entry.is_object()) continue;
    const auto key = entry.find("key");
    if (key == entry.end() || !key->is_string() || !isImageCacheKey(key->get<std::string>())) {
      continue;
    }
    ImageCacheObject object;
    object.key = key->get<std::string>();
    // A missing or non-numeric length or time leaves the field at 0 and still keeps the entry.
    if (const auto length = entry.find("length"); length != entry.end() && length->is_number()) {
      object.length = length->get<int64_t>();
    }
    if (const auto touched = entry.find("touched");
        touched != entry.end() && touched->is_number()) {
      object.touchedMs = touched->get<int64_t>();
    }
    index.objects_[object.key] = std::move(object);
  }
  return index;
}

ImageCacheIndexFile::ImageCacheIndexFile(std::filesystem::path path, std::string processTag)
    : path_(std::move(path)), processTag_(std::move(processTag)) {}

std::filesystem::path ImageCacheIndexFile::temporaryPath() const {
  // Placed beside the index so that the rename stays within one folder: "index.json" with tag "ab"
  // gives "index.json.ab.tmp".
  return path_.parent_path() / (path_.filename().string() + "." + processTag_ + ".tmp");
}

ImageCacheIndex ImageCacheIndexFile::read(const std::filesystem::path& imageDirectory) const {
  ImageCacheIndex index;
  if (std::ifstream in{path_, std::ios::binary}) {
    std::ostringstream text;
    text << in.rdbuf();
    try {
      index = ImageCacheIndex::fromJson(text.str());
    } catch (const std::exception&) {
      // An unreadable index starts empty; the folder below rebuilds it.
    }
  }
  if (imageDirectory.empty()) return index;
  std::error_code error;
  ImageCacheIndex known;
  std::filesystem::directory_iterator files(imageDirectory, error);
  // A folder that can't be opened, for instance one not created yet, gives an empty index even if
  // stored entries were loaded.
  if (error) return known;
  for (const std::filesystem::directory_entry& entry : files) {
    const std::string name = entry.path().filename().string();
    if (!isImageCacheKey(name) || !entry.is_regular_file(error)) continue;
    const ImageCacheObject* found = index.find(name);
    const auto size = entry.file_size(error);
    const int64_t length = error ? 0 : static_cast<int64_t>(size);
    // The size on disk replaces the stored length, while a known last use is kept so that reading
    // the index doesn't make old files look fresh.
    known.touch(name, length, found ? found->touchedMs : modifiedMs(entry));
  }
  return known;
}

void ImageCacheIndexFile::write(const ImageCacheIndex& index) const {
  writeFileAtomicallyThrough(path_, temporaryPath(), index.toJson(), 0600,
                             FileDurability::replaced);
}

}  // namespace ombrix
