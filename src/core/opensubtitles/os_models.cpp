/*
 * Turns OpenSubtitles replies into value types, and converts stored registry entries to JSON and
 * back. Replies are read leniently through the helpers below: a numeric, flag or time field that
 * is missing or of the wrong type becomes a default or none. Registry entries are stricter, since
 * one without its identifying texts or file path is rejected with FormatException. What toJson
 * writes is what OsStoredSubtitle::fromJson expects, so the key names in the two must change
 * together.
 */
#include "core/opensubtitles/os_models.h"

#include <cmath>

#include "base/errors/errors.h"
#include "models/json_fields.h"

namespace ombrix {
namespace {

using json = nlohmann::json;

// A number with a fraction is cut toward zero, so 3.9 gives 3 and -3.9 gives -3. A number sent as
// text, such as "12", gives none.
std::optional<int64_t> optInt(const json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_number_float()) return static_cast<int64_t>(std::trunc(it->get<double>()));
  return std::nullopt;
}

// Only a JSON true counts; 1, "true", null and a missing key all read as false.
bool flag(const json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

std::optional<DateTime> optTime(const json& o, const char* key) {
  const auto text = textMemberIfAny(o, key);
  return text ? DateTime::tryParse(*text) : std::nullopt;
}

}  // namespace

// The first wrapper that is an object wins, and the fields are then read from that one object
// only, never mixed. A "data" that is null or a list does not stop the search: "user" is tried
// next.
OsUser OsUser::fromJson(const json& object) {
  const json* source = &object;
  if (auto it = object.find("data"); it != object.end() && it->is_object())
    source = &*it;
  else if (auto u = object.find("user"); u != object.end() && u->is_object())
    source = &*u;
  OsUser user;
  user.userId = optInt(*source, "user_id");
  user.level = textMemberIfAny(*source, "level");
  // Stays none unless the reply holds a real boolean, so "not reported" can be told from "not
  // VIP".
  if (auto it = source->find("vip"); it != source->end() && it->is_boolean())
    user.vip = it->get<bool>();
  user.allowedDownloads = optInt(*source, "allowed_downloads").value_or(0);
  user.remainingDownloads = optInt(*source, "remaining_downloads").value_or(0);
  user.downloadsCount = optInt(*source, "downloads_count").value_or(0);
  user.resetTimeUtc = optTime(*source, "reset_time_utc");
  return user;
}

OsUser OsUser::copyWith(int64_t remaining, std::optional<DateTime> resetTime) const {
  OsUser copy = *this;
  copy.remainingDownloads = remaining;
  if (resetTime) copy.resetTimeUtc = resetTime;
  return copy;
}

// The fields of one file come from two objects: `file` gives the id and name, `attributes` the
// rest.
OsSubtitleFile OsSubtitleFile::fromJson(const json& file, const json& attributes) {
  OsSubtitleFile f;
  f.fileId = optInt(file, "file_id").value_or(0);
  f.fileName = textMemberIfAny(file, "file_name");
  f.languageCode = textMemberIfAny(attributes, "language");
  // `language` falls back to "Unknown", while `languageCode` stays none, so code that needs a real
  // language must test the latter.
  f.language = f.languageCode.value_or("Unknown");
  f.format = textMemberIfAny(attributes, "format");
  f.downloadCount = optInt(attributes, "download_count").value_or(0);
  f.forced = flag(attributes, "forced");
  f.hearingImpaired = flag(attributes, "hearing_impaired");
  f.release = textMemberIfAny(attributes, "release");
  if (auto it = attributes.find("uploader"); it != attributes.end() && it->is_object())
    f.uploaderName = textMemberIfAny(*it, "name");
  return f;
}

OsDownloadResult OsDownloadResult::fromJson(const json& reply) {
  if (!reply.is_object()) throw FormatException("OpenSubtitles: download reply is not an object");
  OsDownloadResult r;
  const json* source = &reply;
  if (auto it = reply.find("data"); it != reply.end() && it->is_object()) source = &*it;
  // A missing link does not throw; it becomes an empty string.
  r.link = textMemberIfAny(*source, "link").value_or("");
  r.remaining = optInt(reply, "remaining").value_or(0);
  r.resetTimeUtc = optTime(reply, "reset_time_utc");
  return r;
}

nlohmann::ordered_json OsStoredSubtitle::toJson() const {
  nlohmann::ordered_json j{{"channelId", channelId},
                           {"languageCode", languageCode},
                           {"filePath", filePath},
                           {"format", format}};
  // An absent option is left out, not written as null, and reads back as none.
  if (fileName) j["fileName"] = *fileName;
  if (fileId) j["fileId"] = *fileId;
  j["downloadedAt"] = downloadedAt.toIso8601String();
  return j;
}

OsStoredSubtitle OsStoredSubtitle::fromJson(const json& object) {
  if (!object.is_object()) throw FormatException("stored subtitle is not an object");
  // Stops at the first required key whose value is missing or not text, and names that key in the
  // exception.
  auto required = [&](const char* key) {
    auto text = textMemberIfAny(object, key);
    if (!text) throw FormatException(std::string("stored subtitle: \"") + key + "\" is not text");
    return *text;
  };
  OsStoredSubtitle s;
  s.channelId = required("channelId");
  s.languageCode = required("languageCode");
  s.filePath = required("filePath");
  s.format = textMemberIfAny(object, "format").value_or("srt");
  s.fileName = textMemberIfAny(object, "fileName");
  s.fileId = optInt(object, "fileId");
  // The epoch makes an entry without a readable time older than any later cutoff.
  s.downloadedAt =
      optTime(object, "downloadedAt").value_or(DateTime::fromMicrosecondsSinceEpoch(0));
  return s;
}

}  // namespace ombrix
