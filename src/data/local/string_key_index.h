#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// A map from (tag, text key) to a number for the catalogue's bulk passes,
// where hundreds of thousands of keys are looked up once each: the keys lie
// side by side in one buffer and an open-addressing table holds their
// positions, so that it costs a few allocations however many keys it holds.
// Fill with `add`, then `index` once, then `find`. The first of equal keys
// wins. Not thread-safe.
class StringKeyIndex {
 public:
  void reserve(size_t keys, size_t bytes) {
    entries_.reserve(keys);
    keys_.reserve(bytes);
  }
  void add(uint32_t tag, std::string_view key, int64_t value) {
    entries_.push_back({hashOf(tag, key), static_cast<uint32_t>(keys_.size()),
                        static_cast<uint32_t>(key.size()), tag, value});
    keys_.append(key);
  }
  void index() {
    size_t size = 16;
    while (size < 2 * entries_.size()) size *= 2;
    slots_.assign(size, kEmpty);
    for (uint32_t i = 0; i < entries_.size(); ++i) {
      size_t at = entries_[i].hash & (size - 1);
      while (slots_[at] != kEmpty) at = (at + 1) & (size - 1);
      slots_[at] = i;
    }
  }
  std::optional<int64_t> find(uint32_t tag, std::string_view key) const {
    if (slots_.empty()) return std::nullopt;
    const uint64_t h = hashOf(tag, key);
    const size_t mask = slots_.size() - 1;
    for (size_t at = h & mask; slots_[at] != kEmpty; at = (at + 1) & mask) {
      const Entry& e = entries_[slots_[at]];
      if (e.hash == h && e.tag == tag &&
          std::string_view(keys_).substr(e.offset, e.length) == key) {
        return e.value;
      }
    }
    return std::nullopt;
  }
  size_t size() const { return entries_.size(); }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  struct Entry {
    uint64_t hash;
    uint32_t offset;
    uint32_t length;
    uint32_t tag;
    int64_t value;
  };
  static uint64_t hashOf(uint32_t tag, std::string_view key) {
    return std::hash<std::string_view>{}(key) ^ (uint64_t(tag) * 0x9E3779B97F4A7C15ULL);
  }
  std::string keys_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;
};

}  // namespace ombrix
