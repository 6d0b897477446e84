// Credentials and the profile's hidden categories.
#include "core/sync/sync_source_inputs.h"

#include "models/catalogue_content_type.h"

#include <unordered_map>
#include <unordered_set>

#include "base/errors/errors.h"
#include "core/sources/provider_failure.h"
#include "runtime/net/source_dns.h"

namespace ombrix {

namespace {

std::string textMemberOr(const nlohmann::json& body, const char* key, std::string fallback) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw TypeError(std::string("\"") + key + "\" is not a text");
  return it->get<std::string>();
}

}  // namespace

SyncSourceInputs::SyncSourceInputs(SyncContext& context)
    : context_(context), backend_(context.backend) {}

void SyncSourceInputs::debug(const std::string& line) const { context_.debug(line); }

QCoro::Task<XtreamCreds> SyncSourceInputs::fetchCredentials(
    std::string profileId, std::string sourceId, std::optional<CancelToken> cancelToken) {
  http::HttpRequest request =
      http::HttpRequest::get("/profiles/" + profileId + "/sources/" + sourceId + "/credentials");
  request.timeouts.send = std::chrono::seconds(10);
  request.timeouts.receive = std::chrono::seconds(10);
  request.cancelToken = cancelToken;
  const http::HttpResponse response = co_await sendServiceRequest(backend_, request);
  const nlohmann::json body = response.json();
  if (!body.is_object()) throw FormatException("Source credentials answer is not an object");

  XtreamCreds creds;
  creds.xtreamHost = textMemberOr(body, "xtream_host", "");
  creds.xtreamUsername = textMemberOr(body, "xtream_username", "");
  creds.xtreamPassword = textMemberOr(body, "xtream_password", "");
  creds.url = textMemberOr(body, "url", "");
  // Only "m3u" marks a playlist here: any other text is a panel.
  creds.sourceType =
      sourceKindFromName(textMemberOr(body, "source_type", "xtream")).value_or(SourceKind::xtream);
  auto mode = body.find("catchup_url_mode");
  if (mode != body.end() && !mode->is_null()) {
    if (!mode->is_string()) throw TypeError("\"catchup_url_mode\" is not a text");
    creds.catchupUrlMode = mode->get<std::string>();
  }
  const std::string& host = creds.isM3u() ? creds.url : creds.xtreamHost;
  if (!host.empty()) SourceDnsPreferences::instance().registerSourceHost(host);
  co_return creds;
}

QCoro::Task<std::set<std::string>> SyncSourceInputs::fetchHiddenCategoryIds(std::string profileId) {
  std::set<std::string> ids;
  try {
    http::HttpRequest request =
        http::HttpRequest::get("/profiles/" + profileId + "/hidden-categories");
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
    ids.clear();
  }
  co_return ids;
}

ParsedCatalogue SyncSourceInputs::filterHiddenFromParsed(ParsedCatalogue catalogue,
                                                         const std::set<std::string>& hiddenIds,
                                                         int64_t* removed) {
  if (removed) *removed = 0;
  if (hiddenIds.empty()) return catalogue;
  // Per channel: does it have a link, and is every link hidden?
  std::unordered_map<std::string, bool> allHidden;
  for (const auto& link : catalogue.links) {
    const std::string& channel = link.channelId.value();
    const bool hidden = hiddenIds.count(link.categoryId.value()) > 0;
    auto [it, inserted] = allHidden.emplace(channel, hidden);
    if (!inserted) it->second = it->second && hidden;
  }
  std::unordered_set<std::string> dropped;
  for (const auto& [channel, hidden] : allHidden)
    if (hidden) dropped.insert(channel);
  if (dropped.empty()) return catalogue;

  ParsedCatalogue out;
  out.categories = std::move(catalogue.categories);
  out.providerMoviesCount = catalogue.providerMoviesCount;
  out.providerSeriesCount = catalogue.providerSeriesCount;
  out.providerLiveCount = catalogue.providerLiveCount;
  out.channels.reserve(catalogue.channels.size());
  for (auto& row : catalogue.channels) {
    if (dropped.count(row.id.value())) continue;
    const auto type = catalogueContentTypeFromName(row.type.value());
    if (type == CatalogueContentType::movie)
      ++out.moviesCount;
    else if (type == CatalogueContentType::series)
      ++out.seriesCount;
    else if (type == CatalogueContentType::live)
      ++out.liveCount;
    out.channels.push_back(std::move(row));
  }
  for (auto& link : catalogue.links) {
    if (!dropped.count(link.channelId.value())) out.links.push_back(std::move(link));
  }
  if (removed) *removed = static_cast<int64_t>(catalogue.channels.size() - out.channels.size());
  return out;
}

}  // namespace ombrix
