#include "core/sources/m3u/m3u_xtream_archive.h"

#include <QUrl>
#include <set>
#include <unordered_map>

#include "core/async/async.h"
#include "core/text/number_text.h"
#include "core/text/uri_text.h"
#include "data/local/tables/catalogue_content_hash.h"
#include "models/catalogue_content_type.h"

namespace ombrix {

namespace {

constexpr std::chrono::milliseconds kArchiveRequestLimit{10000};

int effectivePort(const QUrl& url) {
  return url.port(url.scheme().toLower() == u"https" ? 443 : 80);
}

QStringList segmentsOf(const QUrl& url) {
  QStringList segments = url.path(QUrl::FullyDecoded).split(u'/');
  if (!segments.isEmpty() && segments.front().isEmpty()) segments.removeFirst();
  if (segments.size() == 1 && segments.front().isEmpty()) segments.clear();
  return segments;
}

// The id of "<digits>", "<digits>.ts", ".m3u" or ".m3u8".
std::optional<long long> streamIdSegment(const QString& segment) {
  qsizetype digits = 0;
  while (digits < segment.size() && segment[digits].isDigit() && segment[digits].unicode() < 128) {
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  const QString rest = segment.mid(digits);
  if (!rest.isEmpty() && rest != u".ts" && rest != u".m3u" && rest != u".m3u8") return std::nullopt;
  bool ok = false;
  const long long id = segment.left(digits).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return id;
}

bool needsArchive(const M3uPlaybackOptions& o) { return !o.catchup.has_value() || o.days < 1; }

bool streamHasArchive(const nlohmann::json& stream) {
  const auto it = stream.find("tv_archive");
  if (it == stream.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() == 1;
  if (it->is_string()) return it->get<std::string>() == "1";
  return false;
}

int archiveDays(const nlohmann::json& stream) {
  const auto it = stream.find("tv_archive_duration");
  std::optional<long long> days;
  if (it != stream.end()) {
    if (it->is_number_integer()) days = it->get<long long>();
    if (it->is_number_float()) days = static_cast<long long>(it->get<double>());
    if (it->is_string()) days = parseInteger(it->get<std::string>());
  }
  if (!days || *days < 1) return 7;
  return static_cast<int>(std::min<long long>(*days, 1000));
}

const M3uPlaybackOptions* findOptions(const M3uPlaybackOptionsMap& map, const std::string& key,
                                      const std::string& ref) {
  if (auto it = map.find(key); it != map.end()) return &it->second;
  if (auto it = map.find(ref); it != map.end()) return &it->second;
  return nullptr;
}

// Streams by id (null: the panel gave no list).
using StreamMap = std::unordered_map<long long, nlohmann::json>;

M3uArchiveEnrichment applyMetadata(M3uArchiveEnrichment input, const StreamMap* streams,
                                   const XtreamPlaylistConnection& connection,
                                   const std::string& account,
                                   const M3uPlaybackOptionsMap& previousPlayback) {
  M3uPlaybackOptionsMap newPlayback = input.playback;
  std::vector<LocalChannelsRowPatch> rows = input.catalogue.channels;
  bool changed = false;
  for (auto& row : rows) {
    if (!row.type.hasValue() ||
        catalogueContentTypeFromName(row.type.value()) != CatalogueContentType::live) {
      continue;
    }
    if (!row.streamUrl.hasValue()) continue;
    const auto id = validatedM3uXtreamStreamId(row.streamUrl.value(), connection);
    if (!id) continue;
    const std::string& ref = row.sourceLocalRef.value();
    const std::string key = m3uPlaybackKey(row.type.value(), ref);
    const M3uPlaybackOptions* found = findOptions(input.playback, key, ref);
    const M3uPlaybackOptions current = found ? *found : M3uPlaybackOptions();
    const M3uPlaybackOptions* previous = findOptions(previousPlayback, key, ref);

    M3uPlaybackOptions archive = current;
    if (!streams) {
      if (!previous || previous->xtreamAccount != account || previous->xtreamId != *id) continue;
      if (needsArchive(current) && !current.disabled && previous->catchup && previous->days >= 1) {
        archive = M3uPlaybackOptions();
        archive.headers = current.headers;
        archive.correction = current.correction;
        archive.catchup = previous->catchup;
        archive.days = previous->days;
      }
    } else {
      const auto stream = streams->find(*id);
      if (stream == streams->end()) continue;
      if (needsArchive(current) && !current.disabled && streamHasArchive(stream->second)) {
        const M3uAttributes attributes = {
            {"catchup", "xc"},
            {"catchup-days", std::to_string(archiveDays(stream->second))},
            {"catchup-correction", doubleToText(static_cast<double>(current.correction) / 3600.0)}};
        const std::string& url = row.streamUrl.value();
        archive = M3uPlaybackOptions::fromPlaylist(attributes, current.headers,
                                                   std::string_view(url).substr(0, url.find('|')));
      }
    }

    M3uPlaybackOptions stored;
    stored.headers = archive.headers;
    stored.catchup = archive.catchup;
    stored.correction = archive.correction;
    stored.days = archive.days;
    stored.xtreamId = *id;
    stored.xtreamAccount = account;
    stored.disabled = current.disabled;
    newPlayback[key] = std::move(stored);
    changed = true;

    if (needsArchive(current) && archive.catchup && archive.days > 0) {
      row.tvArchive = true;
      row.tvArchiveDuration = static_cast<int64_t>(archive.days);
      row = withCatalogueContentHash(std::move(row));
    }
  }
  if (!changed) return input;
  input.catalogue.channels = std::move(rows);
  input.playback = std::move(newPlayback);
  return input;
}

}  // namespace

std::optional<long long> validatedM3uXtreamStreamId(std::string_view streamUrl,
                                                    const XtreamPlaylistConnection& connection) {
  const std::string_view withoutOptions = streamUrl.substr(0, streamUrl.find('|'));
  const QUrl stream(
      QString::fromUtf8(withoutOptions.data(), static_cast<qsizetype>(withoutOptions.size())),
      QUrl::TolerantMode);
  const QUrl base(QString::fromStdString(connection.xtreamHost), QUrl::TolerantMode);
  if (!stream.isValid() || !base.isValid()) return std::nullopt;
  const QString scheme = stream.scheme().toLower();
  if (scheme != u"http" && scheme != u"https") return std::nullopt;
  if (scheme == base.scheme().toLower()) {
    if (effectivePort(stream) != effectivePort(base)) return std::nullopt;
  } else if (stream.port() != -1 || base.port() != -1) {
    return std::nullopt;
  }
  if (stream.host().compare(base.host(), Qt::CaseInsensitive) != 0) return std::nullopt;
  if (!stream.userInfo().isEmpty()) return std::nullopt;

  QStringList segments = segmentsOf(stream);
  const QStringList baseSegments = segmentsOf(base);
  if (segments.size() < baseSegments.size()) return std::nullopt;
  for (qsizetype i = 0; i < baseSegments.size(); ++i) {
    if (segments[i] != baseSegments[i]) return std::nullopt;
  }
  segments = segments.mid(baseSegments.size());
  if (segments.size() == 4 && segments.front() == u"live") segments.removeFirst();
  if (segments.size() != 3) return std::nullopt;
  if (segments[0] != QString::fromStdString(connection.username) ||
      segments[1] != QString::fromStdString(connection.password)) {
    return std::nullopt;
  }
  const auto id = streamIdSegment(segments[2]);
  if (!id || *id <= 0) return std::nullopt;
  return id;
}

QCoro::Task<M3uArchiveEnrichment> enrichM3uXtreamArchive(
    CancelToken cancelToken, ParsedCatalogue catalogue, M3uPlaybackOptionsMap playback,
    std::string playlistUrl, M3uPlaybackOptionsMap previousPlayback,
    XtreamLiveStreamsClientFactory clientFactory, Clock& clock) {
  M3uArchiveEnrichment input{std::move(catalogue), std::move(playback)};
  const auto connection = XtreamPlaylistConnection::fromUrl(playlistUrl, false);
  if (!connection || cancelToken.isCancelled()) co_return input;
  const std::string account = m3uXtreamAccountFingerprint(
      connection->xtreamHost, connection->username, connection->password);

  std::set<long long> wanted;
  for (const auto& row : input.catalogue.channels) {
    if (!row.type.hasValue() ||
        catalogueContentTypeFromName(row.type.value()) != CatalogueContentType::live ||
        !row.streamUrl.hasValue()) {
      continue;
    }
    if (const auto id = validatedM3uXtreamStreamId(row.streamUrl.value(), *connection))
      wanted.insert(*id);
  }
  if (wanted.empty()) co_return input;

  CancelToken requestToken;
  const auto forward = cancelToken.onCancel(
      [requestToken](const std::string& reason) { requestToken.cancel(reason); });
  std::unique_ptr<XtreamLiveStreamsClient> client;
  std::optional<StreamMap> streams;
  try {
    client = clientFactory(*connection, requestToken);
    // At the limit the request token is cancelled, which ends the request.
    auto timedOut = std::make_shared<bool>(false);
    const auto limit = clock.schedule(
        kArchiveRequestLimit,
        [requestToken, timedOut] {
          *timedOut = true;
          requestToken.cancel("m3u_archive_timeout");
        },
        false);
    nlohmann::json list;
    try {
      list = co_await client->getAllLiveStreams();
    } catch (...) {
      if (*timedOut) throw TimeoutException("Optional archive metadata timed out");
      throw;
    }
    cancelToken.throwIfCancelled();
    StreamMap map;
    if (list.is_array()) {
      for (const auto& element : list) {
        if (!element.is_object()) continue;
        const auto idIt = element.find("stream_id");
        if (idIt == element.end()) continue;
        std::string text;
        if (idIt->is_string()) text = idIt->get<std::string>();
        if (idIt->is_number_integer()) text = std::to_string(idIt->get<long long>());
        const auto id = parseInteger(text);
        if (id && wanted.count(*id) != 0) map[*id] = element;
      }
    }
    streams = std::move(map);
  } catch (...) {
    streams.reset();  // the panel gave nothing usable: fall back to the previous sync
  }
  try {
    M3uArchiveEnrichment result = applyMetadata(std::move(input), streams ? &*streams : nullptr,
                                                *connection, account, previousPlayback);
    if (client) client->close();
    co_return result;
  } catch (...) {
    if (client) client->close();
    throw;
  }
}

}  // namespace ombrix
