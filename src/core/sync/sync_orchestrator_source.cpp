// Credentials, the M3U download and parse, and the profile's hidden categories.
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "core/io/path_not_found_exception.h"

#include "core/async/async.h"
#include "core/errors.h"
#include "core/logging/app_logger.h"
#include "core/net/source_dns.h"
#include "core/sources/m3u/m3u_parser.h"
#include "core/sources/m3u/m3u_catalogue_builder.h"
#include "core/sources/sync_failure.h"
#include "core/sync/sync_orchestrator.h"
#include "core/text/utf8_lenient.h"
#include "data/local/repositories/app_meta_table_storage.h"
#include "data/local/repositories/local_channel_repository.h"

namespace ombrix {

namespace {

// A missing key and null both give the fallback, while an empty text is kept as it is. Other types
// throw, so a wrong answer does not pass as a default.
std::string textMember(const nlohmann::json& body, const char* key, std::string fallback) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw TypeError(std::string("\"") + key + "\" is not a text");
  return it->get<std::string>();
}

std::string errorText(const std::exception& e) { return e.what(); }

}  // namespace

QCoro::Task<XtreamCreds> SyncOrchestrator::fetchCredentials(
    std::string profileId, std::string sourceId, std::optional<CancelToken> cancelToken) {
  http::HttpRequest request =
      http::HttpRequest::get("/profiles/" + profileId + "/sources/" + sourceId + "/credentials");
  request.timeouts.send = std::chrono::seconds(10);
  request.timeouts.receive = std::chrono::seconds(10);
  request.cancelToken = cancelToken;
  http::HttpResponse response = co_await backend_.send(request);
  const nlohmann::json body = response.json();
  // Without this test an answer such as [] would find no keys and give credentials made of
  // defaults.
  if (!body.is_object()) throw FormatException("Source credentials answer is not an object");

  XtreamCreds creds;
  creds.xtreamHost = textMember(body, "xtream_host", "");
  creds.xtreamUsername = textMember(body, "xtream_username", "");
  creds.xtreamPassword = textMember(body, "xtream_password", "");
  creds.url = textMember(body, "url", "");
  creds.sourceType = textMember(body, "source_type", "xtream");
  auto mode = body.find("catchup_url_mode");
  if (mode != body.end() && !mode->is_null()) {
    if (!mode->is_string()) throw TypeError("\"catchup_url_mode\" is not a text");
    creds.catchupUrlMode = mode->get<std::string>();
  }
  // The address depends on the type: the playlist URL for M3U, the panel host otherwise. It is
  // registered before the credentials are returned, so ahead of any request the caller makes with
  // them.
  const std::string& host = creds.isM3u() ? creds.url : creds.xtreamHost;
  if (!host.empty()) SourceDnsPreferences::instance().registerSourceHost(host);
  co_return creds;
}

QCoro::Task<XtreamSpool> SyncOrchestrator::downloadM3uToFile(CancelToken cancelToken,
                                                                SpoolProgress onProgress,
                                                                std::string directory,
                                                                std::string url) {
  if (url.empty()) throw SyncFailure("provider", "M3U source has no playlist URL");
  std::string prefix = "m3u-catalogue";
  std::filesystem::path dir = directory;
  std::optional<CancelToken> token = cancelToken;
  auto task = fetchUrlToTempFile(url, *provider_, prefix, onProgress, dir, token);
  XtreamSpool spool = co_await std::move(task);
  std::error_code ec;
  // file_size reports an error through ec, not by returning 0, so both are tested. The call sets
  // ec before it is read, because || works from left to right.
  if (std::filesystem::file_size(spool.file, ec) == 0 || ec) {
    // The caller gets no spool in this case, so the file has to be removed here. Passing ec keeps
    // a failed removal from throwing in place of the SyncFailure below.
    std::filesystem::remove(spool.file, ec);
    throw SyncFailure("provider", "M3U playlist URL returned an empty body");
  }
  co_return spool;
}

QCoro::Task<M3uParseWithIdentities> SyncOrchestrator::parseM3uInBackground(std::string filePath,
                                                                           std::string sourceId) {
  M3uIdentityStore store(*appMeta_);
  std::vector<M3uIdentity> previous;
  try {
    previous = co_await store.load(sourceId);
  } catch (const std::exception& e) {
    // The stored identities cannot be read: every later sync of the source
    // fails until it is purged. Say so once per source, with its id, in the
    // log a user may upload, so that it can be found.
    static std::set<std::string> reported;
    // insert reports true just for the first failure of a source in this process, so later syncs
    // throw without another log line.
    if (reported.insert(sourceId).second) {
      nlohmann::ordered_json data;
      data["source_id"] = sourceId;
      data["error"] = errorText(e);
      AppLogger::instance().warning("sync", "Stored M3U identities unreadable", data);
    }
    throw;
  }
  std::vector<M3uIdentity> fromRows = co_await channels_.m3uIdentitiesForSource(sourceId);
  // The stored identities stay in front and those from the channel rows follow.
  // parseWithIdentities receives both as one list, duplicates included.
  previous.insert(previous.end(), std::make_move_iterator(fromRows.begin()),
                  std::make_move_iterator(fromRows.end()));

  // The worker gets the arguments as one value and returns one value.
  auto job = [sourceId, filePath, previous = std::move(previous)]() {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
      throw PathNotFoundException(filePath, "Cannot open file", OsError{"No such file", 2});
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One malformed sequence rejects the whole playlist before parsing.
    if (!isWellFormedUtf8(bytes)) {
      throw FormatException("Failed to decode data using encoding 'utf-8'");
    }
    const M3uPlaylist playlist = M3uParser::parse(std::move(bytes));
    // A playlist without entries fails here, so an empty result is not taken for a catalogue
    // without channels.
    if (playlist.empty()) throw FormatException("M3U playlist contains no playable entries");
    const auto& entries = playlist.entries();
    // The span only points into playlist, so the catalogue has to be built while playlist is still
    // alive, inside this job.
    return M3uCatalogueBuilder::parseWithIdentities(std::span<const M3uEntry>(entries.data(), entries.size()),
                                            previous, sourceId);
  };
  co_return co_await runInBackground(std::move(job));
}

// A failed request or a badly shaped answer does not stop the sync: it is logged and gives an
// empty set, which hides nothing.
QCoro::Task<std::set<std::string>> SyncOrchestrator::fetchHiddenCategoryIds(
    std::string profileId) {
  std::set<std::string> ids;
  try {
    http::HttpRequest request = http::HttpRequest::get("/profiles/" + profileId + "/hidden-categories");
    request.timeouts.send = std::chrono::seconds(10);
    request.timeouts.receive = std::chrono::seconds(10);
    http::HttpResponse response = co_await backend_.send(request);
    const nlohmann::json body = response.json();
    if (!body.is_object()) throw FormatException("hidden-categories answer is not an object");
    auto hidden = body.find("hidden");
    if (hidden != body.end() && !hidden->is_null()) {
      if (!hidden->is_array()) throw TypeError("\"hidden\" is not a list");
      for (const auto& entry : *hidden) {
        if (!entry.is_object()) throw TypeError("hidden category entry is not an object");
        auto local = entry.find("local_category_id");
        auto source = entry.find("source_id");
        // Both fields must be non-empty texts, but source_id is only tested and neither compared
        // nor kept. The set can therefore hold ids from several sources of the profile.
        if (local == entry.end() || source == entry.end()) continue;
        if (!local->is_string() || !source->is_string()) continue;
        if (local->get_ref<const std::string&>().empty() ||
            source->get_ref<const std::string&>().empty())
          continue;
        ids.insert(local->get<std::string>());
      }
    }
  } catch (const std::exception& e) {
    debug(std::string("[sync] hidden-categories fetch failed (will upsert all): ") + e.what());
    // Ids read before a bad entry are dropped too. Two good entries followed by a number give an
    // empty set, not two ids.
    ids.clear();
  }
  co_return ids;
}

ParsedCatalogue SyncOrchestrator::filterHiddenFromParsed(
    const ParsedCatalogue& catalogue, const std::set<std::string>& hiddenIds,
    int64_t* removed) {
  // Set first so that both early returns report 0.
  if (removed) *removed = 0;
  if (hiddenIds.empty()) return catalogue;
  // Per channel: does it have a link, and is every link hidden?
  std::unordered_map<std::string, bool> allHidden;
  for (const auto& link : catalogue.links) {
    const std::string& channel = link.channelId.value();
    const bool hidden = hiddenIds.count(link.categoryId.value()) > 0;
    // The flag ends true only if every link of the channel is hidden. Links that are hidden,
    // visible, hidden give true, false, false, and the channel stays; a channel without links
    // never enters the map and stays too.
    auto [it, inserted] = allHidden.emplace(channel, hidden);
    if (!inserted) it->second = it->second && hidden;
  }
  std::unordered_set<std::string> dropped;
  for (const auto& [channel, hidden] : allHidden)
    if (hidden) dropped.insert(channel);
  if (dropped.empty()) return catalogue;

  ParsedCatalogue out;
  // Categories, hidden ones included, and the provider counts are copied unchanged; the per-type
  // counts are worked out anew from the rows that stay.
  out.categories = catalogue.categories;
  out.providerMoviesCount = catalogue.providerMoviesCount;
  out.providerSeriesCount = catalogue.providerSeriesCount;
  out.providerLiveCount = catalogue.providerLiveCount;
  out.channels.reserve(catalogue.channels.size());
  for (const auto& row : catalogue.channels) {
    if (dropped.count(row.id.value())) continue;
    const std::string& type = row.type.value();
    // A row of another type is kept but adds to no count.
    if (type == "movie") ++out.moviesCount;
    else if (type == "series") ++out.seriesCount;
    else if (type == "live") ++out.liveCount;
    out.channels.push_back(row);
  }
  for (const auto& link : catalogue.links) {
    // A kept channel keeps all its links, those to hidden categories too.
    if (!dropped.count(link.channelId.value())) out.links.push_back(link);
  }
  // Counts channels, not links: 10 rows with 8 kept give 2.
  if (removed) *removed = static_cast<int64_t>(catalogue.channels.size() - out.channels.size());
  return out;
}

}  // namespace ombrix
