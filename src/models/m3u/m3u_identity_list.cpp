/*
 * Packs identities into one text arena with parallel index arrays, and rebuilds them on request.
 * Conversions and copies go through the same add, which keeps each start, mark and group of six
 * end offsets at matching positions.
 */
#include "models/m3u/m3u_identity_list.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace ombrix {

M3uIdentityList::M3uIdentityList(const std::vector<M3uIdentity>& identities) {
  reserve(identities.size());
  for (const M3uIdentity& identity : identities) add(identity);
}

M3uIdentityList::M3uIdentityList(std::initializer_list<M3uIdentity> identities) {
  reserve(identities.size());
  for (const M3uIdentity& identity : identities) add(identity);
}

// The start pointers refer to the other list's arena, so each text is added afresh here.
M3uIdentityList::M3uIdentityList(const M3uIdentityList& other) {
  reserve(other.size());
  for (size_t i = 0; i < other.size(); ++i) {
    add(other.type(i), other.tvg(i), other.url(i), other.ref(i), other.name(i), other.quality(i),
        other.reserved(i));
  }
}

M3uIdentityList& M3uIdentityList::operator=(const M3uIdentityList& other) {
  // The copy is complete before it is moved in, so a failed copy leaves this list unchanged.
  if (this != &other) *this = M3uIdentityList(other);
  return *this;
}

void M3uIdentityList::reserve(size_t count) {
  starts_.reserve(count);
  ends_.reserve(count * kFields);
  marks_.reserve(count);
}

void M3uIdentityList::add(std::string_view type, std::string_view tvg, std::string_view url,
                          std::string_view ref, std::string_view name, std::string_view quality,
                          bool reserved) {
  uint8_t mark = reserved ? kReserved : 0;
  // A repeated reference is stored as empty text plus a mark that ref() follows; the URL is tried
  // first.
  if (ref == url) {
    mark |= kRefIsUrl;
    ref = {};
  } else if (ref == tvg) {
    mark |= kRefIsTvg;
    ref = {};
  }
  const std::array<std::string_view, kFields> texts{type, tvg, url, ref, name, quality};
  size_t bytes = 0;
  for (const std::string_view text : texts) bytes += text.size();
  // End offsets have 32 bits; checking before any append leaves the list untouched on a throw.
  if (bytes > UINT32_MAX) throw std::length_error("M3U identity too large");
  char* at = texts_.room(bytes);
  starts_.push_back(at);
  // Ends accumulate from the identity's start: "live", no guide id and a 10-byte URL give 4, 4,
  // 14.
  uint32_t end = 0;
  for (const std::string_view text : texts) {
    if (!text.empty()) std::memcpy(at + end, text.data(), text.size());
    end += static_cast<uint32_t>(text.size());
    ends_.push_back(end);
  }
  marks_.push_back(mark);
}

void M3uIdentityList::add(const M3uIdentity& identity) {
  add(identity.type, identity.tvg, identity.url, identity.ref, identity.name, identity.quality,
      identity.reserved);
}

M3uIdentity M3uIdentityList::at(size_t i) const {
  return {std::string(type(i)), std::string(tvg(i)),     std::string(url(i)), std::string(ref(i)),
          std::string(name(i)), std::string(quality(i)), reserved(i)};
}

}  // namespace ombrix
