/*
 * Keeps images in a list ordered by use, with a map from key to list position and a running byte
 * total. The three change together under one mutex, and trim drops entries from the list's tail.
 */
#include "runtime/images/decoded_image_cache.h"

namespace ombrix {

DecodedImageCache& DecodedImageCache::shared() {
  static DecodedImageCache cache;
  return cache;
}

std::optional<QImage> DecodedImageCache::find(const QString& key) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  // Splicing relinks the node without invalidating iterators, so the map's stored position stays
  // valid.
  byUse_.splice(byUse_.begin(), byUse_, found->second);
  return found->second->image;
}

void DecodedImageCache::insert(const QString& key, const QImage& image) {
  const auto size = static_cast<int64_t>(image.sizeInBytes());
  std::lock_guard lock(mutex_);
  // The old entry goes first, so its bytes aren't counted twice; a null or oversized replacement
  // therefore leaves the key absent.
  if (const auto found = entries_.find(key); found != entries_.end()) {
    bytes_ -= found->second->bytes;
    byUse_.erase(found->second);
    entries_.erase(found);
  }
  if (image.isNull() || size > limits_.maxBytes) return;
  byUse_.push_front(Entry{key, image, size});
  entries_[key] = byUse_.begin();
  bytes_ += size;
  trim();
}

void DecodedImageCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  byUse_.clear();
  bytes_ = 0;
}

size_t DecodedImageCache::count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

int64_t DecodedImageCache::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

void DecodedImageCache::trim() {
  while (!byUse_.empty() && (byUse_.size() > limits_.maxImages || bytes_ > limits_.maxBytes)) {
    const Entry& last = byUse_.back();
    bytes_ -= last.bytes;
    // `last` refers into the list node, so the map entry must go before pop_back destroys it.
    entries_.erase(last.key);
    byUse_.pop_back();
  }
}

}  // namespace ombrix
