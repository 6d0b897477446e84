#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/text/text_arena.h"
#include "models/m3u/m3u_identity.h"

namespace ombrix {

// The identities of one source in a compact form, for the hundreds of
// thousands of a large playlist: their texts lie back to back in blocks of
// one arena, and each identity is a start, six end offsets and a mark; no
// text has an allocation of its own. A reference equal to the identity's URL
// or guide id is not stored twice. Append-only; the views it hands out stay
// valid until the list is destroyed or assigned (a move keeps them).
class M3uIdentityList {
 public:
  M3uIdentityList() = default;
  // From identities held one by one (the stored reservations, a test's);
  // implicit, so that such identities pass wherever a list is taken.
  M3uIdentityList(const std::vector<M3uIdentity>& identities);
  M3uIdentityList(std::initializer_list<M3uIdentity> identities);
  M3uIdentityList(const M3uIdentityList& other);
  M3uIdentityList& operator=(const M3uIdentityList& other);
  M3uIdentityList(M3uIdentityList&&) noexcept = default;
  M3uIdentityList& operator=(M3uIdentityList&&) noexcept = default;
  ~M3uIdentityList() = default;

  // Room for `count` identities in all, without growing the index.
  void reserve(size_t count);

  void add(std::string_view type, std::string_view tvg, std::string_view url, std::string_view ref,
           std::string_view name, std::string_view quality, bool reserved);
  void add(const M3uIdentity& identity);

  size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }

  std::string_view type(size_t i) const { return field(i, kType); }
  std::string_view tvg(size_t i) const { return field(i, kTvg); }
  std::string_view url(size_t i) const { return field(i, kUrl); }
  std::string_view ref(size_t i) const {
    if (marks_[i] & kRefIsUrl) return url(i);
    if (marks_[i] & kRefIsTvg) return tvg(i);
    return field(i, kRef);
  }
  std::string_view name(size_t i) const { return field(i, kName); }
  std::string_view quality(size_t i) const { return field(i, kQuality); }
  bool reserved(size_t i) const { return (marks_[i] & kReserved) != 0; }

  // The identity at `i` with texts of its own.
  M3uIdentity at(size_t i) const;

 private:
  enum Field : uint8_t { kType, kTvg, kUrl, kRef, kName, kQuality, kFields };
  enum Mark : uint8_t { kReserved = 1, kRefIsUrl = 2, kRefIsTvg = 4 };

  std::string_view field(size_t i, Field f) const {
    const uint32_t* ends = ends_.data() + i * kFields;
    const uint32_t begin = f == kType ? 0 : ends[f - 1];
    return {starts_[i] + begin, ends[f] - begin};
  }
  TextArena texts_{size_t{1} << 20};
  std::vector<const char*> starts_;  // each identity's texts, back to back
  std::vector<uint32_t> ends_;       // kFields per identity, from its start
  std::vector<uint8_t> marks_;
};

}  // namespace ombrix
