#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "models/profile.h"
#include "runtime/state/async_value.h"

namespace ombrix {

// The profile and selection epoch that a piece of per-profile work was
// started for. It is current while the epoch is unchanged, the current
// profile (or the one it still shows while reloading) is this one, and the
// current profile has settled, or nothing is selected, or the selection is
// this profile. The epoch only grows, so a scope that went stale never
// becomes current again.
struct ProfileStateScope {
  std::optional<std::string> profileId;
  int64_t epoch = 0;

  bool matches(int64_t currentEpoch, const state::AsyncValue<Profile>& currentProfile,
               const std::optional<std::string>& selectedProfileId) const {
    if (currentEpoch != epoch) return false;
    const auto& shown = currentProfile.valueOrNull();
    const std::optional<std::string> shownId =
        shown ? std::optional<std::string>(shown->id) : std::nullopt;
    if (shownId != profileId) return false;
    const bool settled = shown && !currentProfile.isLoading() && !currentProfile.hasError();
    return settled || !selectedProfileId || selectedProfileId == profileId;
  }

  friend bool operator==(const ProfileStateScope&, const ProfileStateScope&) = default;
};

// A value that carries the scope it was loaded under (none: always current).
template <typename T>
concept ProfileScopedState = requires(const T& value) {
  { value.scope() } -> std::convertible_to<std::optional<ProfileStateScope>>;
};

// A list loaded for one profile scope; every list operation is the vector's.
template <typename T>
class ProfileScopedList : public std::vector<T> {
 public:
  ProfileScopedList() = default;
  ProfileScopedList(std::optional<ProfileStateScope> scope, std::vector<T> items)
      : std::vector<T>(std::move(items)), scope_(std::move(scope)) {}
  const std::optional<ProfileStateScope>& scope() const { return scope_; }
  friend bool operator==(const ProfileScopedList& a, const ProfileScopedList& b) {
    return a.scope_ == b.scope_ &&
           static_cast<const std::vector<T>&>(a) == static_cast<const std::vector<T>&>(b);
  }

 private:
  std::optional<ProfileStateScope> scope_;
};

// An insertion-ordered set loaded for one profile scope.
template <typename T, typename Hash = std::hash<T>>
class ProfileScopedSet {
 public:
  ProfileScopedSet() = default;
  ProfileScopedSet(std::optional<ProfileStateScope> scope, std::vector<T> items)
      : scope_(std::move(scope)) {
    for (auto& item : items) add(std::move(item));
  }
  const std::optional<ProfileStateScope>& scope() const { return scope_; }

  // False when the item was already there.
  bool add(T item) {
    if (!index_.insert(item).second) return false;
    order_.push_back(std::move(item));
    return true;
  }
  bool remove(const T& item) {
    if (index_.erase(item) == 0) return false;
    std::erase(order_, item);
    return true;
  }
  bool contains(const T& item) const { return index_.count(item) != 0; }
  size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  auto begin() const { return order_.begin(); }
  auto end() const { return order_.end(); }
  // The items without the tag, in insertion order.
  std::vector<T> toSet() const { return order_; }

  friend bool operator==(const ProfileScopedSet& a, const ProfileScopedSet& b) {
    return a.scope_ == b.scope_ && a.order_ == b.order_;
  }

 private:
  std::optional<ProfileStateScope> scope_;
  std::vector<T> order_;
  std::unordered_set<T, Hash> index_;
};

// An insertion-ordered map loaded for one profile scope.
template <typename K, typename V, typename Hash = std::hash<K>>
class ProfileScopedMap {
 public:
  ProfileScopedMap() = default;
  explicit ProfileScopedMap(std::optional<ProfileStateScope> scope) : scope_(std::move(scope)) {}
  const std::optional<ProfileStateScope>& scope() const { return scope_; }

  // The value under `key`, inserted (default) when missing.
  V& operator[](const K& key) {
    auto it = index_.find(key);
    if (it != index_.end()) return entries_[it->second].second;
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, V{});
    return entries_.back().second;
  }
  const V* find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool remove(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    reindex();
    return true;
  }
  void clear() {
    entries_.clear();
    index_.clear();
  }
  std::vector<K> keys() const {
    std::vector<K> out;
    out.reserve(entries_.size());
    for (const auto& [k, v] : entries_) out.push_back(k);
    return out;
  }
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  friend bool operator==(const ProfileScopedMap& a, const ProfileScopedMap& b) {
    return a.scope_ == b.scope_ && a.entries_ == b.entries_;
  }

 private:
  void reindex() {
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  }
  std::optional<ProfileStateScope> scope_;
  std::vector<std::pair<K, V>> entries_;
  std::unordered_map<K, size_t, Hash> index_;
};

}  // namespace ombrix
