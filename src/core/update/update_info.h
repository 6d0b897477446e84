#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ombrix {

// The release manifest ("/releases/version-linux-appimage.json"): the newest
// release of the desktop build and where its artifact lives.
struct UpdateInfo {
  std::string version;  // "version", trimmed; "" when absent
  int64_t versionCode = 0;
  // "url", else "downloadUrl", else "apkUrl" (the first key present),
  // trimmed. Empty when none is present or the chosen one is blank: such a
  // release can be compared but offers nothing to download.
  std::string url;
  std::optional<std::string> notes;    // trimmed; empty becomes none
  std::optional<std::string> notesFr;  // only when a string; trimmed; empty becomes none
  // The artifact's length in bytes ("size", a whole number above 0) and its
  // SHA-256 ("sha256", 64 hexadecimal digits, kept in lower case), where the
  // manifest gives them: a download must match them.
  std::optional<int64_t> size;
  std::optional<std::string> sha256;

  // Throws FormatException "version manifest: missing/invalid versionCode"
  // when "versionCode" is absent or neither an integer nor a text holding
  // one ("42"), "version manifest: \"size\" must be a whole number above 0"
  // and "version manifest: \"sha256\" must be 64 hexadecimal digits" for
  // such values (null reads as absent), and TypeError when "version", "url",
  // "downloadUrl", "apkUrl", "notes" or "sha256" is present (not null) with
  // another kind than text. Other keys are ignored. `json` must be an object.
  static UpdateInfo fromJson(const nlohmann::json& json);
  // {"version", "versionCode", "url", "notes", "notesFr"}, then "size" and
  // "sha256" when known; absent notes are null. `fromJson` reads it back
  // unchanged.
  nlohmann::ordered_json toJson() const;

  // `notesFr` for "fr" when present, else `notes`.
  const std::optional<std::string>& notesFor(std::string_view languageCode) const;
  bool hasDownload() const { return !url.empty(); }

  bool operator==(const UpdateInfo&) const = default;
};

// The running build: its build number and version text.
struct InstalledVersion {
  int64_t buildNumber = 0;  // 0 when the build number is not a whole number
  std::string version;

  bool operator==(const InstalledVersion&) const = default;
};

// The pair of this build (AppInfo's version and build number, trimmed).
InstalledVersion installedInfo();
// The pair read from the two texts of the application information.
InstalledVersion installedVersionFrom(std::string_view version, std::string_view buildNumber);

// Whether the manifest names a newer release than the installed one: by
// build number when both are above 0, else by the version texts.
bool isNewer(const UpdateInfo& info, int64_t installedBuild, std::string_view installedVersion);
// Dotted versions compared component by component; build metadata after "+"
// is ignored and each component keeps its digits only ("rc1" reads 1).
bool semverGreater(std::string_view a, std::string_view b);

}  // namespace ombrix
