/*
 * Works out which live stream formats a source offers, keeps them per source and picks one for
 * playback. `fromProvider` turns a provider's JSON into a format set, `save` writes it as
 * comma-joined text and `forSource` reads it back for one source, while `watchAvailable` merges
 * the rows of several. Throughout, no set means that the formats are unknown, whereas an empty set
 * means that none was recognised; `select` treats the two differently.
 */
#include "data/local/stores/xtream_live_formats.h"

#include <algorithm>
#include <set>

#include "data/local/repositories/local_app_meta_repository.h"

namespace ombrix {

namespace {

bool has(const XtreamFormatSet& set, std::string_view value) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

}  // namespace

// `save`, `forSource` and `watchAvailable` all build their keys here; a changed prefix would leave
// rows already stored unread.
std::string XtreamLiveFormats::cacheKey(std::string_view sourceId) {
  return "cache:xtream-live-formats:" + std::string(sourceId);
}

// One item that is not a string discards the whole list, while an unknown string is merely
// skipped. [" M3U8", "rtmp", "ts", "TS"] gives {"m3u8", "ts"}.
std::optional<XtreamFormatSet> XtreamLiveFormats::fromProvider(const nlohmann::json& value) {
  if (!value.is_array()) return std::nullopt;
  XtreamFormatSet out;
  for (const auto& item : value) {
    if (!item.is_string()) return std::nullopt;
    std::string text = item.get<std::string>();
    const size_t b = text.find_first_not_of(" \t\r\n");
    const size_t e = text.find_last_not_of(" \t\r\n");
    text = b == std::string::npos ? "" : text.substr(b, e - b + 1);
    // `std::tolower` is undefined for negative values, hence the `unsigned char` parameter for
    // bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if ((text == "m3u8" || text == "ts") && !has(out, text)) out.push_back(text);
  }
  return out;
}

// Unknown formats leave the choice to `supportsHls`. A preferred format that the source has wins
// even without HLS support, and {"m3u8"} alone also gives "m3u8" then. An empty set gives "ts".
std::string XtreamLiveFormats::select(const std::optional<XtreamFormatSet>& formats,
                                      const std::optional<std::string>& preferred,
                                      bool supportsHls) {
  if (!formats) return supportsHls ? "m3u8" : "ts";
  if (preferred && has(*formats, *preferred)) return *preferred;
  if (!has(*formats, "m3u8")) return "ts";
  if (!supportsHls && has(*formats, "ts")) return "ts";
  return "m3u8";
}

// The `std::set` both sorts and removes duplicates: rows "ts" and "m3u8,,ts" give {"m3u8", "ts"}.
XtreamFormatSet XtreamLiveFormats::unionOfRows(const std::vector<std::string>& rows) {
  std::set<std::string> all;
  for (const std::string& row : rows) {
    size_t start = 0;
    while (start <= row.size()) {
      const size_t comma = row.find(',', start);
      const size_t end = comma == std::string::npos ? row.size() : comma;
      if (end > start) all.insert(row.substr(start, end - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return XtreamFormatSet(all.begin(), all.end());
}

state::ValueStream<XtreamFormatSet> XtreamLiveFormats::watchAvailable(
    LocalAppMetaRepository& appMeta, const std::vector<std::string>& sourceIds) {
  std::set<std::string> keys;
  for (const auto& id : sourceIds) keys.insert(cacheKey(id));
  state::ValueStream<std::vector<std::string>> rows = appMeta.watchValues(keys);
  // The lambda holds its own copy of `rows` and listens to it only when an observer subscribes;
  // errors and completion pass through unchanged.
  return state::ValueStream<XtreamFormatSet>(
      [rows](const state::StreamObserver<XtreamFormatSet>& observer) {
        state::StreamObserver<std::vector<std::string>> inner;
        inner.onValue = [onValue = observer.onValue](const std::vector<std::string>& values) {
          if (onValue) onValue(unionOfRows(values));
        };
        inner.onError = observer.onError;
        inner.onDone = observer.onDone;
        return rows.listen(std::move(inner));
      });
}

QCoro::Task<void> XtreamLiveFormats::save(std::string sourceId, XtreamFormatSet formats) {
  std::string joined;
  for (const auto& f : formats) joined += (joined.empty() ? "" : ",") + f;
  std::string key = cacheKey(sourceId);
  co_await storage_.put(std::move(key), std::move(joined));
}

// Keeps the stored order, unlike `unionOfRows`: "ts,m3u8,ts" gives {"ts", "m3u8"}. A missing row
// gives no set, an empty text an empty one.
QCoro::Task<std::optional<XtreamFormatSet>> XtreamLiveFormats::forSource(std::string sourceId) {
  std::string key = cacheKey(sourceId);
  const std::optional<std::string> row = co_await storage_.get(key);
  if (!row) co_return std::nullopt;
  XtreamFormatSet out;
  size_t start = 0;
  while (start <= row->size()) {
    const size_t comma = row->find(',', start);
    std::string item =
        row->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!item.empty() && !has(out, item)) out.push_back(item);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  co_return out;
}

}  // namespace ombrix
