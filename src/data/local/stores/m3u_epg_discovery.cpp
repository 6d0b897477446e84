/*
 * Finds the guide URL in a playlist's text and keeps the outcome as one small JSON object per
 * source. The header scan needs no storage; record writes a row and lookup reads it back. Both
 * build on cacheKey and playlistFingerprint, so a change to either leaves existing rows unfound or
 * unmatched. A row answers only for the playlist URL it was recorded with: after that URL changes,
 * lookup gives none until record runs again.
 */
#include "data/local/stores/m3u_epg_discovery.h"

#include <QRegularExpression>
#include <QUrl>
#include <nlohmann/json.hpp>

#include "base/crypto/digest.h"
#include "base/text/ecma_regex.h"
#include "data/local/stores/app_meta_storage.h"

namespace ombrix {

namespace {

const QRegularExpression& headerRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("^#EXTM3U(?:\\s|$)"), true);
  return re;
}

// Group 1 holds a double-quoted value, group 2 a single-quoted one. The name must follow
// whitespace or the line start, so it can't match as the tail of a longer attribute name.
const QRegularExpression& guideAttributeRegex() {
  static const QRegularExpression re = ecmaRegex(
      QStringLiteral("(?:^|\\s)(?:x-tvg-url|url-tvg|tvg-url)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"),
      true);
  return re;
}

}  // namespace

std::string M3uEpgDiscovery::cacheKey(std::string_view sourceId) {
  return "cache:m3u_epg:" + std::string(sourceId);
}

std::string M3uEpgDiscovery::playlistFingerprint(std::string_view playlistUrl) {
  return sha256Hex(playlistUrl);
}

std::optional<std::string> M3uEpgDiscovery::fromHeader(std::string_view playlistText,
                                                       std::string_view playlistUrl) {
  const QUrl base(QString::fromUtf8(playlistUrl.data(), static_cast<qsizetype>(playlistUrl.size())),
                  QUrl::TolerantMode);
  if (!base.isValid()) return std::nullopt;

  const QString text =
      QString::fromUtf8(playlistText.data(), static_cast<qsizetype>(playlistText.size()));
  QString header;
  qsizetype start = 0;
  while (start <= text.size()) {
    // CR and LF each end a line, so a CRLF pair yields an extra empty line, skipped like any blank
    // one.
    qsizetype end = start;
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r') ++end;
    QString line = text.mid(start, end - start);
    const qsizetype bom = line.indexOf(QChar(0xFEFF));
    if (bom >= 0) line.remove(bom, 1);
    line = ecmaTrim(line);
    if (!line.isEmpty()) {
      header = line;
      break;
    }
    if (end >= text.size()) break;
    start = end + 1;
  }
  // Only the first non-blank line is tested; a "#EXTM3U" further down is not searched for.
  if (header.isEmpty() || !headerRegex().match(header).hasMatch()) return std::nullopt;

  auto matches = guideAttributeRegex().globalMatch(header);
  while (matches.hasNext()) {
    const auto match = matches.next();
    const QString value = match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2);
    for (const QString& rawPiece : value.split(u',')) {
      const QString piece = ecmaTrim(rawPiece);
      if (piece.isEmpty()) continue;
      const QUrl ref(piece, QUrl::TolerantMode);
      if (!ref.isValid()) continue;
      // A relative piece takes the playlist's scheme and host: "guide.xml" from a playlist at
      // /tv/list.m3u becomes /tv/guide.xml. The scheme is therefore checked after resolving, and a
      // piece that fails lets the next one try.
      const QUrl resolved = base.resolved(ref);
      const QString scheme = resolved.scheme().toLower();
      if ((scheme == u"http" || scheme == u"https") && !resolved.host().isEmpty()) {
        return resolved.toString(QUrl::FullyEncoded).toStdString();
      }
    }
  }
  return std::nullopt;
}

QCoro::Task<void> M3uEpgDiscovery::record(std::string sourceId, std::string playlistUrl,
                                          std::optional<std::string> epgUrl) {
  nlohmann::ordered_json value = nlohmann::ordered_json::object();
  value["playlist"] = playlistFingerprint(playlistUrl);
  // An explicit null marks a sync that found no guide; lookup treats a missing "epg" key as
  // nothing known.
  value["epg"] = epgUrl ? nlohmann::ordered_json(*epgUrl) : nlohmann::ordered_json(nullptr);
  co_await storage_.put(
      cacheKey(sourceId),
      value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QCoro::Task<std::optional<M3uEpgLookup>> M3uEpgDiscovery::lookup(std::string sourceId,
                                                                 std::string playlistUrl) {
  if (playlistUrl.empty()) co_return std::nullopt;
  const std::optional<std::string> stored = co_await storage_.get(cacheKey(sourceId));
  if (!stored) co_return std::nullopt;
  // With exceptions off, broken text parses to a discarded value, which the is_object check turns
  // into none.
  const auto json = nlohmann::json::parse(*stored, nullptr, false);
  if (!json.is_object()) co_return std::nullopt;
  const auto playlist = json.find("playlist");
  if (playlist == json.end() || !playlist->is_string() ||
      playlist->get<std::string>() != playlistFingerprint(playlistUrl)) {
    co_return std::nullopt;
  }
  const auto epg = json.find("epg");
  if (epg == json.end()) co_return std::nullopt;
  // The outer optional is set and the inner one empty, so callers can tell this from an unknown
  // playlist.
  if (epg->is_null()) co_return M3uEpgLookup{std::nullopt};
  if (epg->is_string()) co_return M3uEpgLookup{epg->get<std::string>()};
  co_return std::nullopt;
}

}  // namespace ombrix
