#pragma once

#include <algorithm>
#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace ombrix::state {

// The key of one member of a family, type-erased. Keys need == and std::hash.
class FamilyArg {
 public:
  virtual ~FamilyArg() = default;
  virtual size_t hash() const = 0;
  virtual bool equals(const FamilyArg& other) const = 0;
};

template <typename K>
concept FamilyKey = std::equality_comparable<K> && requires(const K& k) {
  { std::hash<K>{}(k) } -> std::convertible_to<size_t>;
};

template <FamilyKey K>
class FamilyArgOf final : public FamilyArg {
 public:
  explicit FamilyArgOf(K key) : key(std::move(key)) {}
  size_t hash() const override { return std::hash<K>{}(key); }
  bool equals(const FamilyArg& other) const override {
    auto* o = dynamic_cast<const FamilyArgOf*>(&other);
    return o && o->key == key;
  }
  K key;
};

// Identity of a cell inside a container: the declaration it comes from
// (`origin`, shared by every copy of a provider value) plus, for a family
// member, its key. Equal ids share one cell.
struct ProviderId {
  const void* origin = nullptr;
  std::shared_ptr<const FamilyArg> arg;
  std::shared_ptr<const void> keepOrigin;  // keeps `origin` from being reused; not compared

  friend bool operator==(const ProviderId& a, const ProviderId& b) {
    if (a.origin != b.origin) return false;
    if (!a.arg || !b.arg) return !a.arg && !b.arg;
    return a.arg->equals(*b.arg);
  }
};

struct ProviderIdHash {
  size_t operator()(const ProviderId& id) const {
    size_t h = std::hash<const void*>{}(id.origin);
    if (id.arg) h ^= id.arg->hash() + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
  }
};

// A named set of cells refreshed together, such as every cell that shows
// catalogue content. A cell joins by its declaration,
// `ProviderOptions{}.refreshedWith(group)` (a family: each of its members), and
// `ProviderContainer::invalidateGroup(group)` marks every live member for a
// rebuild; no list of the members is kept anywhere else. Groups are
// long-lived values (`inline const RefreshGroup catalogueRefreshGroup{"…"}`):
// a cell keeps the group's address.
class RefreshGroup {
 public:
  explicit RefreshGroup(std::string name) : name_(std::move(name)) {}
  RefreshGroup(const RefreshGroup&) = delete;
  RefreshGroup& operator=(const RefreshGroup&) = delete;

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// How long a cell lives.
// - keepAlive (the default): as long as its container.
// - autoDispose: disposed when its last listener and last watching cell go
//   away (unless a `Ref::keepAlive` link is open), or `cacheFor` after that.
struct ProviderOptions {
  bool autoDispose = false;
  std::optional<std::chrono::milliseconds> cacheFor;
  std::string name;  // for diagnostics only
  std::vector<const RefreshGroup*> refreshGroups;

  ProviderOptions cachedFor(std::chrono::milliseconds d) const {
    ProviderOptions o = *this;
    o.cacheFor = d;
    return o;
  }
  ProviderOptions named(std::string n) const {
    ProviderOptions o = *this;
    o.name = std::move(n);
    return o;
  }
  // Joins `group` (see RefreshGroup); a cell may join several.
  ProviderOptions refreshedWith(const RefreshGroup& group) const {
    ProviderOptions o = *this;
    o.refreshGroups.push_back(&group);
    return o;
  }
  bool refreshedWith(const RefreshGroup* group) const {
    return std::find(refreshGroups.begin(), refreshGroups.end(), group) != refreshGroups.end();
  }
};

// `Provider<T>(fn, autoDispose())`, `autoDispose().cachedFor(cacheForSession)`.
inline ProviderOptions autoDispose() {
  ProviderOptions o;
  o.autoDispose = true;
  return o;
}

// Cells kept for two minutes after their last listener.
inline constexpr std::chrono::milliseconds cacheForSession{std::chrono::seconds(120)};

}  // namespace ombrix::state
