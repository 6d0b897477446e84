/*
 * Turns the stored JSON form of a sync lease into a typed snapshot and throws at the first member
 * that does not fit, so a caller gets a complete snapshot or an exception. Members are looked up
 * through one helper that makes an absent key look like null, and the text helpers build their
 * type checks on it. The two flags are lenient instead: a wrong type there reads as false.
 */
#include "data/local/repositories/sync_runtime_snapshot.h"

#include <stdexcept>

#include "base/errors/errors.h"
#include "models/catalogue_content_type.h"

namespace ombrix {
namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void wrongType(const std::string& key, const Json& value, const char* expected) {
  throw TypeError("Sync lease \"" + key + "\": expected " + expected + ", found " +
                  value.type_name());
}

// Otherwise the result refers into `object`, so it must not outlive it.
const Json& leaseMember(const Json& object, const std::string& key) {
  static const Json null;
  auto it = object.find(key);
  return it == object.end() ? null : *it;
}

std::string leaseText(const Json& object, const std::string& key) {
  const Json& v = leaseMember(object, key);
  if (!v.is_string()) wrongType(key, v, "text");
  return v.get<std::string>();
}

std::optional<std::string> optionalLeaseText(const Json& object, const std::string& key) {
  const Json& v = leaseMember(object, key);
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) wrongType(key, v, "text or null");
  return v.get<std::string>();
}

}  // namespace

SyncRuntimeSnapshot SyncRuntimeSnapshot::fromJson(const Json& object) {
  if (!object.is_object()) {
    throw TypeError(std::string("Sync lease: expected an object, found ") + object.type_name());
  }
  SyncRuntimeSnapshot s;
  s.token = leaseText(object, "token");
  leaseText(object, "ownerId");
  s.accountId = leaseText(object, "accountId");
  s.profileId = leaseText(object, "profileId");
  s.sourceId = leaseText(object, "sourceId");
  optionalLeaseText(object, "sourceName");
  const std::string mode = leaseText(object, "mode");
  if (!syncExecutionModeFromName(mode)) {
    throw std::invalid_argument("Sync lease \"mode\": not a sync execution mode");
  }

  const Json& types = leaseMember(object, "contentTypes");
  if (!types.is_array()) wrongType("contentTypes", types, "an array");
  for (const auto& t : types) {
    if (!t.is_string()) wrongType("contentTypes", t, "text items");
    // The set drops repeats and sorts: ["movie","live","movie"] becomes {live, movie}.
    s.contentTypes.insert(t.get<std::string>());
  }

  const Json& expires = leaseMember(object, "expiresAt");
  // A whole number written as a float, such as 5.0, is refused too.
  if (!expires.is_number_integer()) wrongType("expiresAt", expires, "an integer");
  s.expiresAt = DateTime::fromMillisecondsSinceEpoch(expires.get<int64_t>());

  const Json& progress = leaseMember(object, "progress");
  // Null or absent progress leaves the default empty object in place.
  if (progress.is_object()) {
    s.progress = progress;
  } else if (!progress.is_null()) {
    wrongType("progress", progress, "an object");
  }

  const Json& finished = leaseMember(object, "finished");
  const Json& published = leaseMember(object, "published");
  // The type test comes first because get<bool>() throws on a non-boolean.
  s.finished = finished.is_boolean() && finished.get<bool>();
  s.published = published.is_boolean() && published.get<bool>();
  s.error = optionalLeaseText(object, "error");
  return s;
}

}  // namespace ombrix
