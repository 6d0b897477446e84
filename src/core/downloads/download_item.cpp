#include "core/downloads/download_item.h"

#include <cmath>
#include <stdexcept>
#include <system_error>

#include <QUrl>

#include "base/crypto/digest.h"
#include "models/m3u/m3u_playback.h"
#include "models/stream_headers.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

constexpr DownloadStatus kStatuses[] = {DownloadStatus::pending, DownloadStatus::downloading,
                                        DownloadStatus::completed, DownloadStatus::failed};
constexpr TransferPhase kPhases[] = {TransferPhase::downloading, TransferPhase::resuming,
                                     TransferPhase::retrying};

const char* phaseName(TransferPhase phase) {
  switch (phase) {
    case TransferPhase::downloading:
      return "downloading";
    case TransferPhase::resuming:
      return "resuming";
    case TransferPhase::retrying:
      return "retrying";
  }
  return "downloading";
}

std::string requiredText(const nlohmann::json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) {
    throw std::invalid_argument(std::string("download entry without text \"") + key + "\"");
  }
  return it->get<std::string>();
}

std::optional<std::string> optionalText(const nlohmann::json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    throw std::invalid_argument(std::string("download entry with a non-text \"") + key + "\"");
  }
  return it->get<std::string>();
}

int64_t wholeOrZero(const nlohmann::json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return 0;
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_number_float()) return static_cast<int64_t>(it->get<double>());
  throw std::invalid_argument(std::string("download entry with a non-number \"") + key + "\"");
}

double numberOrZero(const nlohmann::json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return 0;
  if (!it->is_number()) {
    throw std::invalid_argument(std::string("download entry with a non-number \"") + key + "\"");
  }
  return it->get<double>();
}

std::string textOf(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string sanitizedId(const std::string& id) {
  std::string out = id;
  for (char& c : out) {
    if (!isAsciiAlnum(c) && c != '-') c = '_';
  }
  return out;
}

std::string hostOf(std::string_view url) {
  return QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())))
      .host()
      .toStdString();
}

}  // namespace

const char* toString(DownloadStatus status) {
  switch (status) {
    case DownloadStatus::pending:
      return "pending";
    case DownloadStatus::downloading:
      return "downloading";
    case DownloadStatus::completed:
      return "completed";
    case DownloadStatus::failed:
      return "failed";
  }
  return "pending";
}

DownloadItem DownloadItem::copyWith(std::optional<double> nextRate,
                                    std::optional<int64_t> nextDownloaded,
                                    std::optional<DownloadStatus> nextStatus,
                                    std::optional<int64_t> nextTotal,
                                    std::optional<TransferPhase> nextPhase) const {
  DownloadItem next = *this;
  if (nextRate) next.bytesPerSecond = *nextRate;
  if (nextDownloaded) next.downloadedBytes = *nextDownloaded;
  if (nextStatus) next.status = *nextStatus;
  if (nextTotal) next.totalBytes = *nextTotal;
  if (nextPhase) next.transferPhase = *nextPhase;
  return next;
}

DownloadItem DownloadItem::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw std::invalid_argument("download entry is not an object");
  DownloadItem item;
  item.channelId = requiredText(json, "channelId");
  item.title = requiredText(json, "title");
  item.streamUrl = requiredText(json, "streamUrl");
  if (const auto it = json.find("streamHeaders"); it != json.end() && !it->is_null()) {
    if (!it->is_object()) throw std::invalid_argument("download entry with non-object headers");
    for (const auto& [name, value] : it->items()) item.streamHeaders[name] = textOf(value);
  }
  item.posterUrl = optionalText(json, "posterUrl");
  item.type = requiredText(json, "type");
  item.sourceId = optionalText(json, "sourceId");
  item.stremioAddonId = optionalText(json, "stremioAddonId");
  item.localPath = requiredText(json, "localPath");
  item.totalBytes = wholeOrZero(json, "totalBytes");
  item.downloadedBytes = wholeOrZero(json, "downloadedBytes");
  item.bytesPerSecond = numberOrZero(json, "bytesPerSecond");
  if (const auto it = json.find("transferPhase"); it != json.end() && it->is_string()) {
    const std::string name = it->get<std::string>();
    for (TransferPhase phase : kPhases) {
      if (name == phaseName(phase)) item.transferPhase = phase;
    }
  }
  item.status = DownloadStatus::completed;
  if (const auto it = json.find("status"); it != json.end() && !it->is_null()) {
    if (!it->is_string()) throw std::invalid_argument("download entry with a non-text status");
    const std::string name = it->get<std::string>();
    bool known = false;
    for (DownloadStatus status : kStatuses) {
      if (name == toString(status)) {
        item.status = status;
        known = true;
      }
    }
    if (!known) throw std::invalid_argument("download entry with an unknown status");
  }
  return item;
}

nlohmann::ordered_json DownloadItem::toJson() const {
  nlohmann::ordered_json json;
  json["channelId"] = channelId;
  json["title"] = title;
  json["streamUrl"] = streamUrl;
  if (!streamHeaders.empty()) json["streamHeaders"] = streamHeaders;
  json["posterUrl"] = posterUrl ? nlohmann::ordered_json(*posterUrl) : nullptr;
  json["type"] = type;
  json["sourceId"] = sourceId ? nlohmann::ordered_json(*sourceId) : nullptr;
  if (stremioAddonId) json["stremioAddonId"] = *stremioAddonId;
  json["localPath"] = localPath;
  json["totalBytes"] = totalBytes;
  json["downloadedBytes"] = downloadedBytes;
  json["bytesPerSecond"] = bytesPerSecond;
  json["transferPhase"] =
      transferPhase ? nlohmann::ordered_json(phaseName(*transferPhase)) : nullptr;
  json["status"] = toString(status);
  return json;
}

DownloadManifest DownloadManifest::decode(std::string_view text) {
  DownloadManifest manifest;
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_array()) {
    manifest.unreadable = true;
    return manifest;
  }
  for (const nlohmann::json& entry : json) {
    try {
      manifest.items.push_back(DownloadItem::fromJson(entry));
    } catch (const std::exception&) {
      ++manifest.skipped;
    }
  }
  return manifest;
}

std::string DownloadManifest::encode(const std::vector<DownloadItem>& items) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const DownloadItem& item : items) array.push_back(item.toJson());
  return array.dump();
}

std::string downloadExtension(std::string_view url) {
  const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())));
  if (!parsed.isValid()) return ".mp4";
  const std::string path = parsed.path().toStdString();
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot == 0) return ".mp4";
  std::string tail = path.substr(dot);
  if (tail.size() >= 7 || tail.size() < 2) return ".mp4";
  for (size_t i = 1; i < tail.size(); ++i) {
    if (!isAsciiAlnum(tail[i])) return ".mp4";
  }
  return tail;
}

std::string downloadBaseName(const std::string& channelId, bool addon,
                             const std::vector<DownloadItem>& taken) {
  if (addon) return sha256Hex(channelId);
  std::string base = sanitizedId(channelId);
  for (const DownloadItem& item : taken) {
    if (item.channelId == channelId || item.isAddonDownload()) continue;
    const std::string stem = std::filesystem::path(item.localPath).stem().string();
    if (stem == base) return base + "_" + sha256Hex(channelId).substr(0, 8);
  }
  return base;
}

std::filesystem::path downloadLocalPath(const std::filesystem::path& folder,
                                        const std::string& channelId, const std::string& streamUrl,
                                        bool addon, const std::vector<DownloadItem>& taken) {
  const std::string url = addon ? streamUrl : parseM3uStreamUrl(streamUrl).url;
  return folder / (downloadBaseName(channelId, addon, taken) + downloadExtension(url));
}

std::filesystem::path downloadsFolder(const std::optional<std::string>& location,
                                      const std::filesystem::path& documents) {
  std::error_code ignored;
  if (location && !location->empty() && std::filesystem::is_directory(*location, ignored)) {
    return std::filesystem::path(*location) / "downloads";
  }
  return documents / "downloads";
}

std::filesystem::path downloadSideFile(const std::string& localPath) {
  return std::filesystem::path(localPath + ".transfer");
}

QString transferStatusLabel(const DownloadItem& item, const AppLocalizations& messages) {
  switch (item.status) {
    case DownloadStatus::failed:
      return messages.downloadInterrupted();
    case DownloadStatus::pending:
      return messages.doctorPending();
    default:
      return item.transferPhase == TransferPhase::retrying ? messages.downloadRetrying()
                                                           : messages.downloading();
  }
}

std::optional<QString> transferDetails(const DownloadItem& item, const AppLocalizations& messages) {
  const double rate = item.bytesPerSecond;
  if (!(rate > 0)) return std::nullopt;
  const QString speed =
      rate >= 1048576 ? messages.transferSpeedMegabytes(QString::number(rate / 1048576, 'f', 1))
                      : messages.transferSpeedKilobytes(QString::number(rate / 1024, 'f', 0));
  if (item.downloadedBytes >= item.totalBytes) return speed;
  const auto left = static_cast<int64_t>(
      std::ceil(static_cast<double>(item.totalBytes - item.downloadedBytes) / rate));
  return messages.transferSpeedEta(speed, left / 60,
                                   QString::number(left % 60).rightJustified(2, QLatin1Char('0')));
}

QString formatDownloadBytes(int64_t bytes) {
  const auto value = static_cast<double>(bytes);
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
  if (bytes < 1048576) return QString::number(value / 1024, 'f', 1) + QStringLiteral(" KB");
  if (bytes < 1073741824) return QString::number(value / 1048576, 'f', 1) + QStringLiteral(" MB");
  return QString::number(value / 1073741824, 'f', 2) + QStringLiteral(" GB");
}

double downloadFraction(const DownloadItem& item) {
  if (item.totalBytes < 1) return 0;
  return static_cast<double>(item.downloadedBytes) / static_cast<double>(item.totalBytes);
}

std::string transferProfileKey(const DownloadItem& item) {
  if (item.sourceId && !item.sourceId->empty()) return *item.sourceId;
  const std::string url =
      item.isAddonDownload() ? item.streamUrl : parseM3uStreamUrl(item.streamUrl).url;
  const std::string host = hostOf(url);
  return sha256Hex(host.empty() ? "unknown" : host).substr(0, 12);
}

TransferPolicy downloadTransferPolicy(const std::string& profile,
                                      const std::map<std::string, std::string>& headers) {
  http::HttpHeaders merged =
      profile == kTransferProfileVlc
          ? http::HttpHeaders{{"User-Agent", "VLC/3.0.20 LibVLC/3.0.20"}, {"Accept", "*/*"}}
          : http::HttpHeaders{
                {"User-Agent", "Mozilla/5.0 AppleWebKit/537.36 Chrome/124 Safari/537.36"},
                {"Accept", "*/*"}};
  for (const auto& [name, value] : headers) {
    if (!isHttpHeaderName(name) || !isSafeHeaderValue(value)) continue;
    merged.remove(name);
    merged.add(name, value);
  }
  return TransferPolicy::forDownloads(profile, std::move(merged));
}

std::optional<DownloadItem> nextQueuedDownload(const std::vector<DownloadItem>& items) {
  for (const DownloadItem& item : items) {
    if (item.status == DownloadStatus::downloading) return std::nullopt;
  }
  for (const DownloadItem& item : items) {
    if (item.status == DownloadStatus::pending) return item;
  }
  return std::nullopt;
}

}  // namespace ombrix
