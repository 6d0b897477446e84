#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "base/io/large_page_allocator.h"

namespace ombrix {

// A tuple of texts compared by value (unused places empty).
using M3uKey = std::array<std::string_view, 4>;

struct M3uKeyHash {
  size_t operator()(const M3uKey& key) const noexcept;
};

// An insert-only hash map from M3uKey to V with one allocation per table
// instead of one per node: the pairs live in a dense vector in insertion
// order and an open-addressing index of 64-bit slots (32 bits of hash, 32
// bits of position) points into it. The viewed texts must outlive the map.
template <class V>
class M3uKeyMap {
 public:
  M3uKeyMap() = default;
  explicit M3uKeyMap(size_t expected) { reserve(expected); }

  void reserve(size_t expected) {
    items_.reserve(expected);
    size_t wanted = 16;
    while (wanted < expected * 2) wanted <<= 1;
    if (wanted > slots_.size()) rehash(wanted);
  }

  // The value of `key`, inserted from `value` when absent; true when inserted.
  std::pair<V*, bool> tryEmplace(const M3uKey& key, V value = V()) {
    if ((items_.size() + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    const size_t hash = M3uKeyHash{}(key);
    const uint64_t tag = static_cast<uint32_t>(hash >> 32);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const uint64_t slot = slots_[at];
      if (slot == 0) {
        slots_[at] = (tag << 32) | (items_.size() + 1);
        items_.emplace_back(key, std::move(value));
        return {&items_.back().second, true};
      }
      if ((slot >> 32) == tag) {
        auto& item = items_[static_cast<uint32_t>(slot) - 1];
        if (item.first == key) return {&item.second, false};
      }
    }
  }

  const V* find(const M3uKey& key) const {
    if (slots_.empty()) return nullptr;
    const size_t hash = M3uKeyHash{}(key);
    const uint64_t tag = static_cast<uint32_t>(hash >> 32);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const uint64_t slot = slots_[at];
      if (slot == 0) return nullptr;
      if ((slot >> 32) == tag) {
        const auto& item = items_[static_cast<uint32_t>(slot) - 1];
        if (item.first == key) return &item.second;
      }
    }
  }
  V* find(const M3uKey& key) { return const_cast<V*>(std::as_const(*this).find(key)); }

  size_t size() const { return items_.size(); }
  // The value inserted `index`-th (insertion order).
  V& valueAt(size_t index) { return items_[index].second; }

 private:
  void rehash(size_t count) {
    slots_.assign(count, 0);
    const size_t mask = count - 1;
    for (size_t i = 0; i < items_.size(); ++i) {
      const size_t hash = M3uKeyHash{}(items_[i].first);
      size_t at = hash & mask;
      while (slots_[at] != 0) at = (at + 1) & mask;
      slots_[at] = (static_cast<uint64_t>(static_cast<uint32_t>(hash >> 32)) << 32) | (i + 1);
    }
  }

  std::vector<std::pair<M3uKey, V>> items_;
  std::vector<uint64_t> slots_;
};

// An insert-only hash table of 32-bit ids (entry or identity positions) whose
// keys live elsewhere: the caller gives each key's hash and tells whether an
// id holds that key. Sized once for at most `capacity` ids; eight bytes per
// place, no allocation per id.
class M3uIdTable {
 public:
  explicit M3uIdTable(size_t capacity) {
    places_ = 16;
    while (places_ < capacity + capacity / 2) places_ <<= 1;
    // Fresh mappings are zero already: only the places a key lands on are
    // ever touched.
    const size_t bytes = places_ * sizeof(uint64_t);
    slots_ = static_cast<uint64_t*>(
        bytes >= kLargePageBytes ? mapLargePages(bytes) : std::calloc(places_, sizeof(uint64_t)));
    if (!slots_) throw std::bad_alloc();
  }
  M3uIdTable(const M3uIdTable&) = delete;
  M3uIdTable& operator=(const M3uIdTable&) = delete;
  ~M3uIdTable() {
    const size_t bytes = places_ * sizeof(uint64_t);
    if (bytes >= kLargePageBytes) {
      unmapLargePages(slots_, bytes);
    } else {
      std::free(slots_);
    }
  }

  // The id holding the key, else `id` inserted for it; true when inserted.
  template <class Holds>
  std::pair<uint32_t, bool> findOrInsert(size_t hash, uint32_t id, Holds holds) {
    const uint64_t tag = static_cast<uint32_t>(hash >> 32);
    const size_t mask = places_ - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const uint64_t slot = slots_[at];
      if (slot == 0) {
        slots_[at] = (tag << 32) | (static_cast<uint64_t>(id) + 1);
        return {id, true};
      }
      const auto held = static_cast<uint32_t>(slot - 1);
      if ((slot >> 32) == tag && holds(held)) return {held, false};
    }
  }

  // The id holding the key, or npos.
  template <class Holds>
  size_t find(size_t hash, Holds holds) const {
    const uint64_t tag = static_cast<uint32_t>(hash >> 32);
    const size_t mask = places_ - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const uint64_t slot = slots_[at];
      if (slot == 0) return npos;
      const auto held = static_cast<uint32_t>(slot - 1);
      if ((slot >> 32) == tag && holds(held)) return held;
    }
  }

  // Starts bringing the place of `hash` into the cache, ahead of a lookup.
  void prefetch(size_t hash) const { __builtin_prefetch(slots_ + (hash & (places_ - 1))); }

  static constexpr size_t npos = static_cast<size_t>(-1);

 private:
  uint64_t* slots_ = nullptr;
  size_t places_ = 0;
};

// The hashes of items 0, 1, 2 … of a pass, each worked out a few items ahead
// of its use with the table place it will look up prefetched: the tables of a
// large playlist outgrow the caches, and each lookup would otherwise wait for
// memory. `at` must be asked for every item, in order.
template <class HashAt>
class M3uHashesAhead {
 public:
  M3uHashesAhead(const M3uIdTable& table, size_t count, HashAt hashAt)
      : table_(table), count_(count), hashAt_(hashAt) {
    for (size_t i = 0; i < kAhead && i < count_; ++i) load(i);
  }
  size_t at(size_t i) {
    const size_t hash = ring_[i % kAhead];
    if (i + kAhead < count_) load(i + kAhead);
    return hash;
  }

 private:
  static constexpr size_t kAhead = 8;
  void load(size_t i) {
    const size_t hash = hashAt_(i);
    ring_[i % kAhead] = hash;
    table_.prefetch(hash);
  }
  const M3uIdTable& table_;
  size_t count_;
  HashAt hashAt_;
  std::array<size_t, kAhead> ring_{};
};

}  // namespace ombrix
