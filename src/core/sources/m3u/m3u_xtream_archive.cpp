/*
 * Fills in missing catch-up options and archive days for the live rows of a playlist that belongs
 * to an Xtream account. enrich() first collects the stream ids whose URLs match the account, then
 * asks the panel for its live streams once, and applyMetadata() merges the answer into the rows
 * and the playback map. A null stream map makes the merge use the previous sync's options instead.
 * Both passes take ids from validatedM3uXtreamStreamId(), so they agree on which rows count. The
 * templates serve both catalogue kinds through the overloads of rowCount(), liveStreamOf() and
 * setArchive().
 */
#include "core/sources/m3u/m3u_xtream_archive.h"

#include <QUrl>
#include <set>
#include <unordered_map>

#include "base/async/async.h"
#include "base/text/number_text.h"
#include "base/text/uri_text.h"
#include "data/local/tables/catalogue_content_hash.h"
#include "models/catalogue_content_type.h"

namespace ombrix {

namespace {

constexpr std::chrono::milliseconds kArchiveRequestLimit{10000};

int effectivePort(const QUrl& url) {
  return url.port(url.scheme().toLower() == u"https" ? 443 : 80);
}

QStringList segmentsOf(const QUrl& url) {
  // Decoding lets a percent-encoded user name or password in the path compare equal to the plain
  // text of the connection. The leading "/" yields an empty first segment, which is dropped; a
  // bare "/" ends as an empty list.
  QStringList segments = url.path(QUrl::FullyDecoded).split(u'/');
  if (!segments.isEmpty() && segments.front().isEmpty()) segments.removeFirst();
  if (segments.size() == 1 && segments.front().isEmpty()) segments.clear();
  return segments;
}

// The id of "<digits>", "<digits>.ts", ".m3u" or ".m3u8".
std::optional<long long> streamIdSegment(const QString& segment) {
  qsizetype digits = 0;
  // isDigit() also accepts decimal digits of other scripts, so the code point is limited to ASCII
  // as well.
  while (digits < segment.size() && segment[digits].isDigit() && segment[digits].unicode() < 128) {
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  const QString rest = segment.mid(digits);
  if (!rest.isEmpty() && rest != u".ts" && rest != u".m3u" && rest != u".m3u8") return std::nullopt;
  bool ok = false;
  const long long id = segment.left(digits).toLongLong(&ok);
  // A run of digits too large for long long gives no id.
  if (!ok) return std::nullopt;
  return id;
}

// Options that already have both a catch-up mode and a window of at least one day come from the
// playlist and are not replaced.
bool needsArchive(const M3uPlaybackOptions& o) { return !o.catchup.has_value() || o.days < 1; }

bool streamHasArchive(const nlohmann::json& stream) {
  const auto it = stream.find("tv_archive");
  if (it == stream.end()) return false;
  // The flag is accepted as a boolean, a number or a string: true, 1 and "1" mean an archive,
  // anything else does not.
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
  // A missing, unreadable or non-positive duration counts as 7 days. The upper bound is applied
  // before narrowing to int: 0 gives 7, 14 stays 14 and 5000 gives 1000.
  if (!days || *days < 1) return 7;
  return static_cast<int>(std::min<long long>(*days, 1000));
}

const M3uPlaybackOptions* findOptions(const M3uPlaybackOptionsMap& map, const std::string& key,
                                      const std::string& ref) {
  // The key made of type and reference has priority over the bare reference. The result points
  // into `map` and holds as long as that entry exists.
  if (auto it = map.find(key); it != map.end()) return &it->second;
  if (auto it = map.find(ref); it != map.end()) return &it->second;
  return nullptr;
}

// What the enrichment reads and writes of a catalogue's rows, for patches and
// for the lean rows of an M3U catalogue.
struct LiveStream {
  // These are views that may refer to the row they were read from, so they must be used before
  // that row is changed.
  std::string_view streamUrl;
  std::string_view type;
  std::string_view ref;
};

size_t rowCount(const ParsedCatalogue& c) { return c.channels.size(); }
size_t rowCount(const M3uCatalogue& c) { return c.size(); }

// The stream of a live row with a stream URL, or none.
std::optional<LiveStream> liveStreamOf(const ParsedCatalogue& c, size_t i) {
  const LocalChannelsRowPatch& row = c.channels[i];
  if (!row.type.hasValue() ||
      catalogueContentTypeFromName(row.type.value()) != CatalogueContentType::live ||
      !row.streamUrl.hasValue()) {
    return std::nullopt;
  }
  return LiveStream{row.streamUrl.value(), row.type.value(), row.sourceLocalRef.value()};
}
std::optional<LiveStream> liveStreamOf(const M3uCatalogue& c, size_t i) {
  const M3uCatalogueRow& row = c.rows()[i];
  if (!row.isLive()) return std::nullopt;
  return LiveStream{row.streamUrl(), toName(row.type()), row.sourceLocalRef};
}

void setArchive(ParsedCatalogue& c, size_t i, int64_t days) {
  LocalChannelsRowPatch& row = c.channels[i];
  row.tvArchive = true;
  row.tvArchiveDuration = days;
  // The hash is taken last, so that it is computed from the row with its new archive fields.
  row = withCatalogueContentHash(std::move(row));
}
void setArchive(M3uCatalogue& c, size_t i, int64_t days) { c.setArchive(i, days); }

// Streams by id (null: the panel gave no list).
using StreamMap = std::unordered_map<long long, nlohmann::json>;

template <class Enrichment>
Enrichment applyMetadata(Enrichment input, const StreamMap* streams,
                         const XtreamPlaylistConnection& connection, const std::string& account,
                         const M3uPlaybackOptionsMap& previousPlayback) {
  // The changes are gathered first: the input stays as it is when none applies.
  std::vector<std::pair<std::string, M3uPlaybackOptions>> options;
  // Row numbers stay valid because no row is added or removed before they are used.
  std::vector<std::pair<size_t, int64_t>> archived;  // row → archive days
  const size_t rows = rowCount(input.catalogue);
  for (size_t i = 0; i < rows; ++i) {
    const std::optional<LiveStream> live = liveStreamOf(input.catalogue, i);
    if (!live) continue;
    const auto id = validatedM3uXtreamStreamId(live->streamUrl, connection);
    if (!id) continue;
    const std::string ref(live->ref);
    const std::string key = m3uPlaybackKey(live->type, ref);
    const M3uPlaybackOptions* found = findOptions(input.playback, key, ref);
    const M3uPlaybackOptions current = found ? *found : M3uPlaybackOptions();
    const M3uPlaybackOptions* previous = findOptions(previousPlayback, key, ref);

    M3uPlaybackOptions archive = current;
    if (!streams) {
      // Without a list, an earlier result counts only if it was stored for this same account and
      // stream id; otherwise the row is left alone.
      if (!previous || previous->xtreamAccount != account || previous->xtreamId != *id) continue;
      if (needsArchive(current) && !current.disabled && previous->catchup && previous->days >= 1) {
        // Starts from blank options: mode and window come from the previous sync, while headers
        // and correction follow the current playlist.
        archive = M3uPlaybackOptions();
        archive.headers = current.headers;
        archive.correction = current.correction;
        archive.catchup = previous->catchup;
        archive.days = previous->days;
      }
    } else {
      const auto stream = streams->find(*id);
      // A stream the panel does not list gets no stored options at all, not even its id.
      if (stream == streams->end()) continue;
      if (needsArchive(current) && !current.disabled && streamHasArchive(stream->second)) {
        // The panel's answer is put into playlist attributes so that fromPlaylist() derives the
        // options as it does for a parsed entry. The correction is divided by 3600 for this: 5400
        // is passed as 1.5.
        const M3uAttributes attributes = {
            {"catchup", "xc"},
            {"catchup-days", std::to_string(archiveDays(stream->second))},
            {"catchup-correction", doubleToText(static_cast<double>(current.correction) / 3600.0)}};
        const std::string_view url = live->streamUrl;
        archive = M3uPlaybackOptions::fromPlaylist(attributes, current.headers,
                                                   url.substr(0, url.find('|')));
      }
    }

    // Reached also for a listed stream without an archive, because the id and account saved here
    // are what the next sync compares when the panel gives no list. Only the fields copied here
    // survive, so a new field of the options has to be added. `disabled` is read from `current`,
    // as `archive` may have been built afresh.
    M3uPlaybackOptions stored;
    stored.headers = archive.headers;
    stored.catchup = archive.catchup;
    stored.correction = archive.correction;
    stored.days = archive.days;
    stored.xtreamId = *id;
    stored.xtreamAccount = account;
    stored.disabled = current.disabled;
    options.emplace_back(key, std::move(stored));

    // True only for rows whose catch-up was supplied above; a row whose playlist options were
    // already complete is not marked here.
    if (needsArchive(current) && archive.catchup && archive.days > 0) {
      archived.emplace_back(i, static_cast<int64_t>(archive.days));
    }
  }
  if (options.empty()) return input;
  // Stored under the full key even when the options were found under the bare reference.
  for (auto& [key, stored] : options) input.playback[key] = std::move(stored);
  for (const auto& [row, days] : archived) setArchive(input.catalogue, row, days);
  return input;
}

template <class Enrichment>
QCoro::Task<Enrichment> enrich(CancelToken cancelToken, Enrichment input, std::string playlistUrl,
                               M3uPlaybackOptionsMap previousPlayback,
                               XtreamLiveStreamsClientFactory clientFactory, Clock& clock) {
  const auto connection = XtreamPlaylistConnection::fromUrl(playlistUrl, false);
  // A playlist URL that is no panel account, or a sync already cancelled, returns the input
  // unchanged and sends no request.
  if (!connection || cancelToken.isCancelled()) co_return input;
  const std::string account = m3uXtreamAccountFingerprint(
      connection->xtreamHost, connection->username, connection->password);

  // Ids are collected before the request for two reasons: with none there is nothing to ask, and
  // the panel's list can be reduced to the streams this playlist uses.
  std::set<long long> wanted;
  const size_t rows = rowCount(input.catalogue);
  for (size_t i = 0; i < rows; ++i) {
    const std::optional<LiveStream> live = liveStreamOf(input.catalogue, i);
    if (!live) continue;
    if (const auto id = validatedM3uXtreamStreamId(live->streamUrl, *connection))
      wanted.insert(*id);
  }
  if (wanted.empty()) co_return input;
  // The request has its own token, so the time limit ends the request without cancelling the sync.
  // Cancellation of the sync is passed on to it, not the other way round.
  CancelToken requestToken;
  const auto forward = cancelToken.onCancel(
      [requestToken](const std::string& reason) { requestToken.cancel(reason); });
  std::unique_ptr<XtreamLiveStreamsClient> client;
  std::optional<StreamMap> streams;
  try {
    // Made inside the try block, so a factory that throws leads to the same fallback as a failed
    // request, with `client` still null.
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
      // The flag tells a request ended by the limit from one that failed by itself; both reach the
      // outer handler.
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
        // Elements nobody asked for are not copied. If an id appears twice, the later element
        // wins.
        if (id && wanted.count(*id) != 0) map[*id] = element;
      }
    }
    streams = std::move(map);
  } catch (...) {
    streams.reset();  // the panel gave nothing usable: fall back to the previous sync
  }
  try {
    // A present but empty map differs from null: it means no stream is listed, so every row stays
    // as it is and the previous sync is not consulted.
    Enrichment result = applyMetadata(std::move(input), streams ? &*streams : nullptr, *connection,
                                      account, previousPlayback);
    if (client) client->close();
    co_return result;
  } catch (...) {
    // The client is closed on this path too before the exception goes on to the caller.
    if (client) client->close();
    throw;
  }
}

}  // namespace

std::optional<long long> validatedM3uXtreamStreamId(std::string_view streamUrl,
                                                    const XtreamPlaylistConnection& connection) {
  // Pipe options are no part of the address and must go before parsing, or they would end up in
  // the last path segment.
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
  // The panel may sit under a path of its own, which the stream URL has to repeat. With a base of
  // "/panel", "/panel/live/u/p/123.ts" leaves live, u, p and 123.ts, which gives 123.
  for (qsizetype i = 0; i < baseSegments.size(); ++i) {
    if (segments[i] != baseSegments[i]) return std::nullopt;
  }
  segments = segments.mid(baseSegments.size());
  // "live" is removed only from four segments, so in "/live/p/123" it is still compared as the
  // user name. Four segments with another first word are rejected by the next check.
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

// `clock` is held by reference and must outlive the returned task; the other arguments are taken
// by value and live in the coroutine.
QCoro::Task<M3uArchiveEnrichment> enrichM3uXtreamArchive(
    CancelToken cancelToken, ParsedCatalogue catalogue, M3uPlaybackOptionsMap playback,
    std::string playlistUrl, M3uPlaybackOptionsMap previousPlayback,
    XtreamLiveStreamsClientFactory clientFactory, Clock& clock) {
  // Named first: a temporary inside a co_await expression is destroyed twice.
  M3uArchiveEnrichment input{std::move(catalogue), std::move(playback)};
  auto task = enrich(std::move(cancelToken), std::move(input), std::move(playlistUrl),
                     std::move(previousPlayback), std::move(clientFactory), clock);
  co_return co_await std::move(task);
}

QCoro::Task<M3uCatalogueEnrichment> enrichM3uXtreamArchive(
    CancelToken cancelToken, M3uCatalogue catalogue, M3uPlaybackOptionsMap playback,
    std::string playlistUrl, M3uPlaybackOptionsMap previousPlayback,
    XtreamLiveStreamsClientFactory clientFactory, Clock& clock) {
  // Named first: a temporary inside a co_await expression is destroyed twice.
  M3uCatalogueEnrichment input{std::move(catalogue), std::move(playback)};
  auto task = enrich(std::move(cancelToken), std::move(input), std::move(playlistUrl),
                     std::move(previousPlayback), std::move(clientFactory), clock);
  co_return co_await std::move(task);
}

}  // namespace ombrix
