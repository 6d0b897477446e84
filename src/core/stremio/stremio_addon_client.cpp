#include "core/stremio/stremio_addon_client.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/text/percent_encoding.h"
#include "runtime/http/http_client.h"

namespace ombrix {

namespace {

std::optional<std::string> metaText(const nlohmann::json& meta, const char* key) {
  const auto it = meta.find(key);
  if (it == meta.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool isDecimalText(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

int64_t metaNumber(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    return d >= 1 && d < 9.0e15 && d == static_cast<double>(static_cast<int64_t>(d))
               ? static_cast<int64_t>(d)
               : 0;
  }
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    if (isDecimalText(text) && text.size() < 16) return std::stoll(text);
  }
  return 0;
}

int64_t metaTmdbId(const nlohmann::json& meta, const std::string& id) {
  for (const char* key : {"tmdb_id", "tmdbId", "moviedb_id"}) {
    if (const auto it = meta.find(key); it != meta.end()) {
      if (const int64_t n = metaNumber(*it); n > 0) return n;
    }
  }
  if (id.starts_with("tmdb:")) {
    const std::string digits = id.substr(5);
    if (isDecimalText(digits) && digits.size() < 16) return std::stoll(digits);
  }
  return 0;
}

}  // namespace

StremioCatalogResponse StremioCatalogResponse::fromJson(const nlohmann::json& json) {
  StremioCatalogResponse out;
  if (!json.is_object()) return out;
  const auto metas = json.find("metas");
  if (metas == json.end() || !metas->is_array()) return out;
  out.metas.reserve(metas->size());
  for (const auto& meta : *metas) {
    if (!meta.is_object()) continue;
    auto id = metaText(meta, "id");
    auto type = metaText(meta, "type");
    if (!id || !type) continue;
    StremioMetaPreview preview;
    preview.tmdbId = metaTmdbId(meta, *id);
    preview.id = std::move(*id);
    preview.type = std::move(*type);
    preview.name = metaText(meta, "name");
    preview.poster = metaText(meta, "poster");
    out.metas.push_back(std::move(preview));
  }
  return out;
}

StremioAddonClient::StremioAddonClient(std::shared_ptr<http::HttpClient> http,
                                       std::chrono::milliseconds catalogReceiveTimeout)
    : http_(std::move(http)), catalogReceiveTimeout_(catalogReceiveTimeout) {}

std::string StremioAddonClient::baseUrl(const std::string& transportUrl) {
  std::string base = transportUrl;
  constexpr std::string_view kManifest = "/manifest.json";
  if (base.ends_with(kManifest)) base.resize(base.size() - kManifest.size());
  while (base.ends_with('/')) base.pop_back();
  return base;
}

std::string StremioAddonClient::catalogUrl(const std::string& transportUrl, const std::string& type,
                                           const std::string& catalogId,
                                           const StremioCatalogExtras& extras) {
  std::string extra;
  auto add = [&extra](const char* name, const std::string& value) {
    if (!extra.empty()) extra += '&';
    extra += name;
    extra += '=';
    extra += percentEncode(value);
  };
  if (extras.search) add("search", *extras.search);
  if (extras.skip) add("skip", std::to_string(*extras.skip));
  if (extras.genre) add("genre", *extras.genre);
  std::string url =
      baseUrl(transportUrl) + "/catalog/" + percentEncode(type) + "/" + percentEncode(catalogId);
  if (!extra.empty()) url += "/" + extra;
  return url + ".json";
}

QCoro::Task<StremioCatalogResponse> StremioAddonClient::fetchCatalog(std::string transportUrl,
                                                                     std::string type,
                                                                     std::string catalogId,
                                                                     StremioCatalogExtras extras) {
  http::HttpRequest request =
      http::HttpRequest::get(catalogUrl(transportUrl, type, catalogId, extras));
  request.timeouts.receive = catalogReceiveTimeout_;
  auto sending = http_->send(std::move(request));
  const http::HttpResponse response = co_await std::move(sending);
  co_return StremioCatalogResponse::fromJson(response.json());
}

}  // namespace ombrix
