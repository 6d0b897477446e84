/*
 * Turns the release manifest into a checked UpdateInfo, writes it back as JSON, and decides
 * whether it is newer than the running build. Each key goes through a small reader that settles
 * what absent, null and wrongly typed values mean, so a manifest is either fully read or refused
 * with an exception. The comparison prefers build numbers and falls back to version texts, which
 * are split into numeric components. Nothing here keeps state between calls.
 */
#include "core/update/update_info.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/errors/errors.h"
#include "base/text/ecma_space.h"
#include "runtime/platform/app_info.h"

namespace ombrix {

namespace {

constexpr const char* kInvalidVersionCode = "version manifest: missing/invalid versionCode";

// A whole number written as an optional sign and decimal digits only.
std::optional<int64_t> parseWholeNumber(std::string_view text) {
  // std::from_chars accepts a leading minus but not a plus, so the plus is removed by hand.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses leftovers, so "42abc" is no number although 42 was parsed; a value
  // beyond int64_t fails through the error code.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int64_t readVersionCode(const nlohmann::json& json) {
  const auto it = json.find("versionCode");
  if (it == json.end() || it->is_null()) throw FormatException(kInvalidVersionCode);
  if (it->is_number_integer()) {
    // A value above INT64_MAX does not fit the signed result, so it is refused before the
    // conversion below could change it.
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX))
      throw FormatException(kInvalidVersionCode);
    return it->get<int64_t>();
  }
  // Any other value counts when its text form is a whole number ("42").
  const std::string text = it->is_string() ? it->get<std::string>() : it->dump();
  // A float such as 42.0 dumps as "42.0" and is refused, because parsing stops at the dot; true
  // and objects fail the same way.
  if (auto value = parseWholeNumber(text)) return *value;
  throw FormatException(kInvalidVersionCode);
}

// The trimmed text under `key`: none when absent or null; TypeError for
// another kind.
std::optional<std::string> readText(const nlohmann::json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  if (!it->is_string())
    throw TypeError(std::string("version manifest: \"") + key + "\" must be a string");
  return std::string(ecmaTrimView(it->get_ref<const std::string&>()));
}

// "size": a JSON integer above 0; none when absent or null.
std::optional<int64_t> readSize(const nlohmann::json& json) {
  const auto it = json.find("size");
  if (it == json.end() || it->is_null()) return std::nullopt;
  // An integer that is zero, negative or too large for int64_t falls through to the throw, as does
  // a float such as 5.0 or a text such as "5".
  if (it->is_number_integer() && !(it->is_number_unsigned() && it->get<uint64_t>() > INT64_MAX)) {
    const int64_t size = it->get<int64_t>();
    if (size > 0) return size;
  }
  throw FormatException("version manifest: \"size\" must be a whole number above 0");
}

// "sha256": 64 hexadecimal digits, trimmed, in lower case.
std::optional<std::string> readSha256(const nlohmann::json& json) {
  // Only an absent or null key means there is no digest. A blank text is still present, fails the
  // length test and throws.
  std::optional<std::string> text = readText(json, "sha256");
  if (!text) return std::nullopt;
  const bool hex =
      text->size() == 64 && std::all_of(text->begin(), text->end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      });
  if (!hex) throw FormatException("version manifest: \"sha256\" must be 64 hexadecimal digits");
  // Lower case gives the digest one spelling, which the plain text comparison after a download
  // relies on.
  std::transform(text->begin(), text->end(), text->begin(), [](char c) {
    return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

// The digits of one version component as a number; 0 when none or too big.
int64_t componentValue(std::string_view component) {
  std::string digits;
  for (char c : component)
    if (c >= '0' && c <= '9') digits.push_back(c);
  return parseWholeNumber(digits).value_or(0);
}

// Cuts the text at the first "+" and splits the rest at the dots: "1.2.3+45" gives 1, 2, 3. An
// empty text still gives one component, 0, so the result is never empty.
std::vector<int64_t> versionComponents(std::string_view text) {
  text = text.substr(0, text.find('+'));
  std::vector<int64_t> out;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    // For the last component `dot` is npos; the count is then huge and substr stops at the end of
    // the text.
    out.push_back(componentValue(text.substr(start, dot - start)));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

}  // namespace

UpdateInfo UpdateInfo::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw FormatException("version manifest: unexpected payload shape");
  UpdateInfo info;
  // Read first, so a bad version code is the error reported even when other keys are wrong too.
  info.versionCode = readVersionCode(json);
  info.version = readText(json, "version").value_or("");
  // The first address key present decides, even when it is blank.
  for (const char* key : {"url", "downloadUrl", "apkUrl"}) {
    if (auto url = readText(json, key)) {
      info.url = std::move(*url);
      break;
    }
  }
  info.notes = nonEmpty(readText(json, "notes"));
  const auto fr = json.find("notesFr");
  // Unlike "notes", a French text of another kind is skipped instead of throwing.
  if (fr != json.end() && fr->is_string())
    info.notesFr = nonEmpty(std::string(ecmaTrimView(fr->get_ref<const std::string&>())));
  info.size = readSize(json);
  info.sha256 = readSha256(json);
  return info;
}

// The ordered JSON type keeps keys in insertion order, so the order of these statements is the
// order of the output.
nlohmann::ordered_json UpdateInfo::toJson() const {
  nlohmann::ordered_json json;
  json["version"] = version;
  json["versionCode"] = versionCode;
  json["url"] = url;
  json["notes"] = notes ? nlohmann::ordered_json(*notes) : nlohmann::ordered_json(nullptr);
  json["notesFr"] = notesFr ? nlohmann::ordered_json(*notesFr) : nlohmann::ordered_json(nullptr);
  if (size) json["size"] = *size;
  if (sha256) json["sha256"] = *sha256;
  return json;
}

// Returns a reference to a member, valid only as long as this UpdateInfo lives.
const std::optional<std::string>& UpdateInfo::notesFor(std::string_view languageCode) const {
  if (languageCode == "fr" && notesFr) return notesFr;
  return notes;
}

InstalledVersion installedVersionFrom(std::string_view version, std::string_view buildNumber) {
  InstalledVersion installed;
  // Trimming comes first because the parser accepts no spaces. The fallback of 0 makes isNewer
  // compare version texts instead.
  installed.buildNumber = parseWholeNumber(ecmaTrimView(buildNumber)).value_or(0);
  installed.version = std::string(ecmaTrimView(version));
  return installed;
}

InstalledVersion installedInfo() {
  return installedVersionFrom(AppInfo::version().toStdString(),
                              AppInfo::buildNumber().toStdString());
}

bool isNewer(const UpdateInfo& info, int64_t installedBuild, std::string_view installedVersion) {
  // With both build numbers known the texts play no part: build 41 against code 42 is newer, while
  // equal numbers are not, whatever the versions say.
  if (installedBuild > 0 && info.versionCode > 0) return installedBuild < info.versionCode;
  return semverGreater(info.version, installedVersion);
}

bool semverGreater(std::string_view a, std::string_view b) {
  const std::vector<int64_t> left = versionComponents(a);
  const std::vector<int64_t> right = versionComponents(b);
  const size_t n = std::max(left.size(), right.size());
  for (size_t i = 0; i < n; ++i) {
    // The shorter version is padded with zeros, so "1.2" equals "1.2.0". Components compare as
    // numbers, so "1.10" is greater than "1.9".
    const int64_t x = i < left.size() ? left[i] : 0;
    const int64_t y = i < right.size() ? right[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

}  // namespace ombrix
