#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <QImage>
#include <QString>

namespace ombrix {

// Decoded images in memory, shared by every view: at most `maxImages`
// images and `maxBytes` bytes of pixels, the least recently used out first.
// An image larger than the whole budget is not kept.
//
// Thread-safe: image requests look up from Qt's image reader thread while
// the loader inserts from the UI thread.
class DecodedImageCache {
 public:
  struct Limits {
    size_t maxImages = 1000;
    int64_t maxBytes = int64_t{100} * 1024 * 1024;
  };

  DecodedImageCache() : DecodedImageCache(Limits{}) {}
  explicit DecodedImageCache(Limits limits) : limits_(limits) {}

  // The instance of the application's views.
  static DecodedImageCache& shared();

  // The image under `key`, now the most recently used; none on a miss.
  std::optional<QImage> find(const QString& key);
  void insert(const QString& key, const QImage& image);
  void clear();

  size_t count() const;
  int64_t bytes() const;
  const Limits& limits() const { return limits_; }

 private:
  struct Entry {
    QString key;
    QImage image;
    int64_t bytes = 0;
  };
  void trim();  // with mutex_ held

  const Limits limits_;
  mutable std::mutex mutex_;  // guards everything below
  std::list<Entry> byUse_;    // most recently used first
  std::unordered_map<QString, std::list<Entry>::iterator> entries_;
  int64_t bytes_ = 0;
};

}  // namespace ombrix
