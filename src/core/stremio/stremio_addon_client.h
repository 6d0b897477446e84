#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

namespace ombrix {

namespace http {
class HttpClient;
}

// One item of an add-on catalogue answer: what the collections read of it.
struct StremioMetaPreview {
  std::string type;
  std::string id;
  // Its TMDB id: "tmdb_id", "tmdbId" or "moviedb_id" (a number or digits),
  // else the digits of an id "tmdb:<n>"; 0 when it has none.
  int64_t tmdbId = 0;
  std::optional<std::string> name;
  std::optional<std::string> poster;
  friend bool operator==(const StremioMetaPreview&, const StremioMetaPreview&) = default;
};

// An add-on's answer to a catalogue request.
struct StremioCatalogResponse {
  std::vector<StremioMetaPreview> metas;

  // Reads "metas"; an answer that is not an object or has no list of metas
  // has none, and elements without a text "id" and "type" are skipped.
  static StremioCatalogResponse fromJson(const nlohmann::json& json);
};

// The extras of a catalogue request; only those given are sent.
struct StremioCatalogExtras {
  std::optional<std::string> search;
  std::optional<int64_t> skip;
  std::optional<std::string> genre;
};

// The Stremio add-on protocol client over a plain HTTP client. Add-on
// addresses may carry credentials: they appear in no error text.
//
// Thread affinity: the thread that awaits it; the HTTP client is shared.
class StremioAddonClient {
 public:
  static constexpr std::chrono::milliseconds kCatalogReceiveTimeout{15'000};

  // `catalogReceiveTimeout`: shorter in tests only.
  explicit StremioAddonClient(
      std::shared_ptr<http::HttpClient> http,
      std::chrono::milliseconds catalogReceiveTimeout = kCatalogReceiveTimeout);

  // The add-on's base address: the transport URL without a trailing
  // "/manifest.json" and without a trailing "/".
  static std::string baseUrl(const std::string& transportUrl);
  // base "/catalog/<type>/<id>.json", or with extras
  // base "/catalog/<type>/<id>/<extras>.json", the extras in the order
  // search, skip, genre as "name=value" joined with "&" (values
  // percent-encoded).
  static std::string catalogUrl(const std::string& transportUrl, const std::string& type,
                                const std::string& catalogId, const StremioCatalogExtras& extras);

  // GET of the catalogue resource with the receive time-out (15 s). Fails with
  // the HTTP client's HttpException (time-outs: connectionTimeout,
  // sendTimeout, receiveTimeout) and FormatException for a body that is
  // not JSON.
  QCoro::Task<StremioCatalogResponse> fetchCatalog(std::string transportUrl, std::string type,
                                                   std::string catalogId,
                                                   StremioCatalogExtras extras = {});

 private:
  std::shared_ptr<http::HttpClient> http_;
  std::chrono::milliseconds catalogReceiveTimeout_;
};

}  // namespace ombrix
