#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include <nlohmann/json.hpp>

#include "runtime/transfer/transfer_types.h"

namespace ombrix {

class AppLocalizations;

// In this order: waiting in the queue, its transfer runs, the file is
// complete, the last attempt ended with an error.
enum class DownloadStatus { pending, downloading, completed, failed };
const char* toString(DownloadStatus status);

// One download of the device's list: a film or an episode from an IPTV
// source or an add-on, and its file. Immutable once listed; the field names
// are the manifest's keys. `streamUrl` may carry Xtream credentials: never
// logged.
struct DownloadItem {
  std::string channelId;
  std::string title{};
  std::string streamUrl{};
  std::map<std::string, std::string> streamHeaders{};
  std::optional<std::string> posterUrl{};
  std::string type{};
  std::optional<std::string> sourceId{};
  // The add-on's installation id; present exactly for add-on downloads.
  std::optional<std::string> stremioAddonId{};
  std::string localPath{};
  int64_t totalBytes = 0;
  int64_t downloadedBytes = 0;
  double bytesPerSecond = 0;
  std::optional<TransferPhase> transferPhase{};
  DownloadStatus status = DownloadStatus::pending;

  bool isAddonDownload() const { return stremioAddonId.has_value(); }
  bool isActive() const {
    return status == DownloadStatus::pending || status == DownloadStatus::downloading;
  }

  // Replaces only the given progress and status fields (a phase is never
  // cleared by a copy).
  DownloadItem copyWith(std::optional<double> bytesPerSecond,
                        std::optional<int64_t> downloadedBytes,
                        std::optional<DownloadStatus> status, std::optional<int64_t> totalBytes,
                        std::optional<TransferPhase> transferPhase) const;

  // Throws std::invalid_argument (or a JSON error) for an object that does
  // not read: a required text missing, an unknown status.
  static DownloadItem fromJson(const nlohmann::json& json);
  nlohmann::ordered_json toJson() const;

  friend bool operator==(const DownloadItem&, const DownloadItem&) = default;
};

// The stored list ("downloads_manifest"), read entry by entry.
struct DownloadManifest {
  std::vector<DownloadItem> items;
  // Entries that did not read and were left out.
  int skipped = 0;
  // The text is not a JSON array at all.
  bool unreadable = false;

  static DownloadManifest decode(std::string_view text);
  static std::string encode(const std::vector<DownloadItem>& items);
};

// The extension of a download's file: the URL path's tail from its last dot
// when that dot is not the first character, the tail is shorter than seven
// characters and holds only ASCII letters and digits after the dot;
// otherwise (and for a URL that does not parse) ".mp4". The query plays no
// part.
std::string downloadExtension(std::string_view url);

// The file name (without extension) of a download. An add-on download: the
// SHA-256 of the id in lower-case hex. An IPTV download: the id with every
// character other than A–Z, a–z, 0–9 and "-" turned into "_"; when `taken`
// says another id already owns that name, "_" and the first 8 hex digits of
// the id's SHA-256 follow, so that two ids never share a file.
std::string downloadBaseName(const std::string& channelId, bool addon,
                             const std::vector<DownloadItem>& taken = {});

// "<folder>/<base><extension>"; for IPTV the extension is read from the URL
// before its pipe options.
std::filesystem::path downloadLocalPath(const std::filesystem::path& folder,
                                        const std::string& channelId, const std::string& streamUrl,
                                        bool addon, const std::vector<DownloadItem>& taken = {});

// "<folder>/downloads" over the chosen location when it names an existing
// directory, else over `documents`.
std::filesystem::path downloadsFolder(const std::optional<std::string>& location,
                                      const std::filesystem::path& documents);

// The sidecar of a partial transfer: "<localPath>.transfer".
std::filesystem::path downloadSideFile(const std::string& localPath);

// "Download interrupted", "Waiting", "Trying again..." or "Downloading...".
QString transferStatusLabel(const DownloadItem& item, const AppLocalizations& messages);
// The rate and, while bytes remain, the time left ("1.5 MB/s · 2:05"); none
// without a rate.
std::optional<QString> transferDetails(const DownloadItem& item, const AppLocalizations& messages);

// Bytes in powers of 1024: "1023 B", "1.5 KB", "1.0 MB", "1.00 GB".
QString formatDownloadBytes(int64_t bytes);

// The fraction shown by rings and bars: received / total, 0 without a total.
double downloadFraction(const DownloadItem& item);

// The transfer profiles, in the order tried when nothing is remembered.
inline constexpr const char* kTransferProfileVlc = "vlc";
inline constexpr const char* kTransferProfileBrowser = "browser";

// The key of the remembered profile: the source id, else the first 12 hex
// digits of SHA-256 of the stream host (or of "unknown").
std::string transferProfileKey(const DownloadItem& item);

// The transfer policy of a profile; each stream header replaces the base
// header of the same name (any letter case). Headers whose name or value
// could start a new header line are dropped.
TransferPolicy downloadTransferPolicy(const std::string& profile,
                                      const std::map<std::string, std::string>& headers);

// None while any item downloads; else the first pending item.
std::optional<DownloadItem> nextQueuedDownload(const std::vector<DownloadItem>& items);

}  // namespace ombrix
