#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "runtime/http/http_request.h"

namespace ombrix {

namespace http {
class HttpClient;
}

// Where the personal TMDB client goes: the API host (its "/3" base is
// added), the image host (its "/t/p/" sizes are added), TMDB's website and
// YouTube's watch and thumbnail hosts. Origins without a trailing "/".
struct PersonalTmdbHosts {
  std::string api = "https://api.themoviedb.org";
  std::string images = "https://image.tmdb.org";
  std::string website = "https://www.themoviedb.org";
  std::string youtube = "https://www.youtube.com";
  std::string youtubeImages = "https://img.youtube.com";
  friend bool operator==(const PersonalTmdbHosts&, const PersonalTmdbHosts&) = default;
};

// A failed TMDB request: the HTTP status when a reply with a body came.
class PersonalTmdbException : public std::runtime_error {
 public:
  explicit PersonalTmdbException(std::optional<int> statusCode);
  const std::optional<int>& statusCode() const { return statusCode_; }

 private:
  std::optional<int> statusCode_;
};

// TMDB's API version 3 read with the user's own credential: a 32-digit
// hexadecimal API key (sent as "api_key") or a read access token (sent as
// "Authorization: Bearer …"). Detail replies are mapped into the detail
// record the backend gives; texts TMDB has not translated are filled in
// English with one more request.
//
// Thread affinity: one thread with a Qt event loop. Owns its HTTP client;
// `close` (or destruction) ends requests in flight, which then fail with
// PersonalTmdbException.
class PersonalTmdbClient {
 public:
  explicit PersonalTmdbClient(std::string_view credential, PersonalTmdbHosts hosts = {});
  ~PersonalTmdbClient();
  PersonalTmdbClient(const PersonalTmdbClient&) = delete;
  PersonalTmdbClient& operator=(const PersonalTmdbClient&) = delete;

  // Whether a credential (trimmed) is an API key rather than a token.
  static bool isApiKey(std::string_view credential);

  // The detail record of a film ("movie") or series (any other type) in
  // `language` ("fr-FR", "en-US"); keys in the record's fixed order.
  QCoro::Task<nlohmann::ordered_json> fetchDetail(int64_t tmdbId, std::string type,
                                                  std::string language);
  // TMDB's season object, missing episode names and synopses filled in English.
  QCoro::Task<nlohmann::json> fetchSeason(int64_t tmdbId, int64_t season, std::string language);

  void close();
  const PersonalTmdbHosts& hosts() const { return hosts_; }

 private:
  QCoro::Task<nlohmann::json> get(std::string path, http::QueryParams query);
  std::optional<std::string> image(const nlohmann::json& path, std::string_view size) const;
  // The detail record of TMDB's `reply` for the page's language.
  nlohmann::ordered_json detailRecord(const nlohmann::json& reply, int64_t tmdbId, bool film,
                                      const std::string& code, const std::string& language) const;
  // Cast, directors and crew, each with its portrait.
  void addCredits(nlohmann::ordered_json& out, const nlohmann::json& credits) const;
  // The YouTube videos, with their page and thumbnail.
  nlohmann::json youtubeVideos(const nlohmann::json& reply) const;

  PersonalTmdbHosts hosts_;
  std::optional<std::string> apiKey_;
  std::unique_ptr<http::HttpClient> http_;
};

// The certification of a detail reply for `language`: the region of the tag,
// then US, GB and FR; null when none is usable.
nlohmann::json personalTmdbCertification(const nlohmann::json& reply, bool film,
                                         std::string_view language);

}  // namespace ombrix
