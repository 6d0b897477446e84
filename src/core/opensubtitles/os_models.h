#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"

namespace ombrix {

// The signed-in OpenSubtitles user as the service reports it.
struct OsUser {
  std::optional<int64_t> userId;
  std::optional<std::string> level;
  std::optional<bool> vip;
  int64_t allowedDownloads = 0;
  int64_t remainingDownloads = 0;
  int64_t downloadsCount = 0;
  std::optional<DateTime> resetTimeUtc;

  // Reads the reply's "data" object, else its "user" object, else the reply.
  static OsUser fromJson(const nlohmann::json& object);
  // A resetTimeUtc of none keeps the old one.
  OsUser copyWith(int64_t remaining, std::optional<DateTime> resetTime) const;
  friend bool operator==(const OsUser&, const OsUser&) = default;
};

// One downloadable file of a search hit.
struct OsSubtitleFile {
  int64_t fileId = 0;
  std::optional<std::string> fileName;
  std::string language = "Unknown";
  std::optional<std::string> languageCode;
  std::optional<std::string> format;
  int64_t downloadCount = 0;
  bool forced = false;
  bool hearingImpaired = false;
  std::optional<std::string> release;
  std::optional<std::string> uploaderName;

  static OsSubtitleFile fromJson(const nlohmann::json& file, const nlohmann::json& attributes);
};

// The reply to a download request.
struct OsDownloadResult {
  std::string link;
  int64_t remaining = 0;
  std::optional<DateTime> resetTimeUtc;

  static OsDownloadResult fromJson(const nlohmann::json& reply);
};

// One downloaded subtitle file, as kept in the registry "os_sub_registry".
struct OsStoredSubtitle {
  std::string channelId;
  std::string languageCode;
  std::string filePath;
  std::string format = "srt";
  std::optional<std::string> fileName;
  std::optional<int64_t> fileId;
  DateTime downloadedAt = DateTime::fromMicrosecondsSinceEpoch(0);

  nlohmann::ordered_json toJson() const;
  // Throws FormatException when "channelId", "languageCode" or "filePath" is
  // not text. An absent or unreadable "downloadedAt" reads as the epoch.
  static OsStoredSubtitle fromJson(const nlohmann::json& object);
  friend bool operator==(const OsStoredSubtitle&, const OsStoredSubtitle&) = default;
};

}  // namespace ombrix
