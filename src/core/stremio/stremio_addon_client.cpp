/*
 * Builds the addresses of an add-on's resources and fetches them as JSON within time and size
 * limits set per resource. The address builders start from baseUrlOf, and each fetch goes through
 * getJson, which tells apart a reply of another media type (none), a blank one (JSON null) and a
 * decoded one. Manifest, catalogue, metadata and stream replies must then pass replyObject, which
 * throws unless they are objects. Subtitles are lenient about the reply's shape and give an empty
 * list instead, under a deadline for the whole call.
 */
#include "core/stremio/stremio_addon_client.h"

#include <memory>
#include <utility>

#include <QTimer>

#include "base/errors/errors.h"
#include "base/text/uri_text.h"
#include "models/json_fields.h"
#include "models/stremio_manifest.h"
#include "runtime/http/http_client.h"
#include "runtime/images/bounded_download.h"

namespace ombrix {

namespace {

using nlohmann::json;
using std::chrono::milliseconds;

constexpr const char* kSubtitleTimeout = "Subtitle request timed out";

// The parts of an absolute URL, as written.
struct AddonUrlParts {
  // Lower-cased, and empty when the URL has no "://".
  std::string scheme;
  std::string userInfo;
  // Lower-cased; an IPv6 host keeps its square brackets.
  std::string host;
  // The text after the colon, unchecked; empty when no port is written.
  std::string port;
  std::string path;
};

// Splits by position alone, with no decoding or validation. The query and fragment are dropped, so
// nothing built from these parts carries them.
AddonUrlParts addonUrlParts(const std::string& url) {
  AddonUrlParts parts;
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) {
    // Without a scheme the whole text up to the query counts as path. The empty scheme is what
    // later makes isWebUrl refuse it.
    parts.path = url.substr(0, url.find_first_of("?#"));
    return parts;
  }
  parts.scheme = toLowerAscii(url.substr(0, schemeEnd));
  const size_t authorityStart = schemeEnd + 3;
  const size_t authorityEnd = url.find_first_of("/?#", authorityStart);
  std::string authority =
      url.substr(authorityStart, authorityEnd == std::string::npos ? std::string::npos
                                                                   : authorityEnd - authorityStart);
  // Searching from the end means that an "@" inside the user info stays there and only the last
  // one separates the host.
  if (const size_t at = authority.rfind('@'); at != std::string::npos) {
    parts.userInfo = authority.substr(0, at);
    authority.erase(0, at + 1);
  }
  const size_t closing = authority.find(']');
  // The search starts at the closing bracket, so the colons inside an IPv6 host are not taken for
  // the port's: "[::1]:7000" gives host "[::1]" and port "7000".
  const size_t colon = authority.find(':', closing == std::string::npos ? 0 : closing);
  if (colon != std::string::npos) {
    parts.port = authority.substr(colon + 1);
    authority.resize(colon);
  }
  parts.host = toLowerAscii(authority);
  // If a "?" or "#" follows the host directly, there is no path and it stays empty.
  if (authorityEnd != std::string::npos && url[authorityEnd] == '/') {
    const size_t pathEnd = url.find_first_of("?#", authorityEnd);
    parts.path = url.substr(
        authorityEnd, pathEnd == std::string::npos ? std::string::npos : pathEnd - authorityEnd);
  }
  return parts;
}

bool isDefaultPort(const std::string& scheme, const std::string& port) {
  return (scheme == "http" && port == "80") || (scheme == "https" && port == "443");
}

bool isJsonMediaType(const std::string& contentType) {
  // Parameters are cut off first, so "Application/JSON; charset=utf-8" compares as
  // "application/json".
  std::string media = toLowerAscii(trimAscii(contentType.substr(0, contentType.find(';'))));
  if (media == "application/json" || media == "text/json") return true;
  const size_t slash = media.find('/');
  // Structured types such as "application/ld+json" count as JSON too.
  return slash != std::string::npos && media.substr(slash + 1).ends_with("+json");
}

// A decoded reply that must be a JSON object.
const json& replyObject(const std::optional<json>& body, const char* what) {
  if (!body || !body->is_object()) {
    throw FormatException(std::string("The add-on's ") + what + " reply is not a JSON object");
  }
  return *body;
}

std::string resourceUrl(const std::string& transportUrl, const char* resource,
                        const std::string& type, const std::string& itemId,
                        const std::string& extras) {
  // Type and id are encoded here, but `extras` must arrive already encoded, since its "=" and "&"
  // have to survive. The ".json" ending goes after the last segment, whether that is the id or the
  // extras.
  std::string url = StremioAddonClient::baseUrlOf(transportUrl) + "/" + resource + "/" +
                    encodeUriComponent(type) + "/" + encodeUriComponent(itemId);
  if (!extras.empty()) url += "/" + extras;
  return url + ".json";
}

// The value is added as given; callers encode free text first and pass numbers as plain digits.
void addExtra(std::string& extras, const char* key, const std::string& value) {
  if (!extras.empty()) extras += '&';
  extras += key;
  extras += '=';
  extras += value;
}

// Used when the constructor gets no client. The receive timeout is only a default here, as getJson
// sets its own on each request.
std::shared_ptr<http::HttpClient> addonHttpClient() {
  http::HttpClientOptions options;
  options.connectTimeout = milliseconds(10'000);
  options.receiveTimeout = milliseconds(15'000);
  options.sendTimeout = milliseconds(10'000);
  return std::make_shared<http::HttpClient>(std::move(options));
}

}  // namespace

StremioAddonClient::StremioAddonClient(std::shared_ptr<http::HttpClient> http,
                                       StremioAddonLimits limits)
    : http_(http ? std::move(http) : addonHttpClient()), limits_(limits) {}

std::string StremioAddonClient::baseUrlOf(const std::string& transportUrl) {
  AddonUrlParts parts = addonUrlParts(transportUrl);
  std::string& path = parts.path;
  // The manifest's file name goes first and any slashes before it after that, so a resource path
  // can be joined with a single "/".
  if (path.ends_with("/manifest.json")) {
    path.resize(path.size() - std::string_view("/manifest.json").size());
  } else if (path.ends_with("/manifest.json/")) {
    path.resize(path.size() - std::string_view("/manifest.json/").size());
  }
  while (path.ends_with('/')) path.pop_back();
  if (parts.scheme.empty()) return path;
  std::string base = parts.scheme + "://";
  if (!parts.userInfo.empty()) base += parts.userInfo + "@";
  base += parts.host;
  // Dropping a default port gives the same base whether or not it was written, as with ":443" on
  // https.
  if (!parts.port.empty() && !isDefaultPort(parts.scheme, parts.port)) base += ":" + parts.port;
  return base + path;
}

bool StremioAddonClient::isWebUrl(const std::string& url) {
  const AddonUrlParts parts = addonUrlParts(url);
  return (parts.scheme == "http" || parts.scheme == "https") && !parts.host.empty();
}

std::string StremioAddonClient::catalogUrl(const std::string& transportUrl, const std::string& type,
                                           const std::string& catalogId,
                                           const StremioCatalogExtras& extras) {
  std::string extra;
  // Extras keep this fixed order: skip 100 with genre "Drama" gives "skip=100&genre=Drama". A skip
  // of 0 is still written if it is present.
  if (extras.search) addExtra(extra, "search", encodeUriComponent(*extras.search));
  if (extras.skip) addExtra(extra, "skip", std::to_string(*extras.skip));
  if (extras.genre) addExtra(extra, "genre", encodeUriComponent(*extras.genre));
  return resourceUrl(transportUrl, "catalog", type, catalogId, extra);
}

std::string StremioAddonClient::metaUrl(const std::string& transportUrl, const std::string& type,
                                        const std::string& itemId) {
  return resourceUrl(transportUrl, "meta", type, itemId, {});
}

std::string StremioAddonClient::streamsUrl(const std::string& transportUrl, const std::string& type,
                                           const std::string& itemId) {
  return resourceUrl(transportUrl, "stream", type, itemId, {});
}

std::string StremioAddonClient::subtitlesUrl(const std::string& transportUrl,
                                             const std::string& type, const std::string& itemId,
                                             const std::optional<std::string>& filename,
                                             const std::optional<std::string>& videoHash,
                                             std::optional<int64_t> videoSize) {
  std::string extra;
  // An empty name or hash and a size of zero or less are left out as if not given, so the address
  // has no blank extras.
  if (filename && !filename->empty()) addExtra(extra, "filename", encodeUriComponent(*filename));
  if (videoHash && !videoHash->empty())
    addExtra(extra, "videoHash", encodeUriComponent(*videoHash));
  if (videoSize && *videoSize > 0) addExtra(extra, "videoSize", std::to_string(*videoSize));
  return resourceUrl(transportUrl, "subtitles", type, itemId, extra);
}

QCoro::Task<std::optional<json>> StremioAddonClient::getJson(
    std::string url, AnswerBound bound, std::optional<CancelToken> cancelToken) {
  // Checked before a request is built, so other schemes and URLs without a host never reach the
  // HTTP client.
  if (!isWebUrl(url)) throw FormatException("An add-on address must be http or https");
  // The body is read piece by piece against its limit.
  auto body = std::make_shared<BoundedBody>(bound.maxBytes, bound.resource);
  // Shared with the streaming side, which fills it when the body passes its limit; non-null
  // therefore means too large.
  auto tooLarge = std::make_shared<std::exception_ptr>();
  http::HttpRequest request = http::HttpRequest::get(std::move(url));
  request.timeouts.receive = bound.receive;
  request.cancelToken = std::move(cancelToken);
  streamIntoBoundedBody(request, body, tooLarge);
  std::optional<http::HttpResponse> response;
  try {
    auto sending = http_->send(std::move(request));
    response = co_await std::move(sending);
  } catch (const http::HttpException&) {
    // A transfer stopped for its size can surface as an HTTP error. That error is swallowed only
    // when `tooLarge` is set, and the next check then throws, so `response` holds a value in the
    // lines after it.
    if (!*tooLarge) throw;
  }
  if (*tooLarge) throw StremioAnswerTooLarge(bound.resource);
  if (!isJsonMediaType(response->headers.value("Content-Type"))) co_return std::nullopt;
  // The bytes were gathered in `body`, so they must be put into the response before json() can
  // decode them.
  response->body = body->take();
  // A blank body becomes JSON null rather than a parse error, which lets fetchManifestJson report
  // an empty manifest.
  if (trimAscii(response->body).empty()) co_return json();
  co_return response->json();
}

QCoro::Task<json> StremioAddonClient::fetchManifestJson(std::string transportUrl) {
  auto getting =
      getJson(std::move(transportUrl), {limits_.manifestReceive, limits_.manifestBytes, "manifest"},
              std::nullopt);
  const std::optional<json> body = co_await std::move(getting);
  // Tested ahead of replyObject, which would otherwise report null with its general message. A
  // literal JSON null ends here too.
  if (body && body->is_null()) throw FormatException("Manifest is empty");
  const json& object = replyObject(body, "manifest");
  // The model serves only to check id and name. The JSON itself is returned, so fields the model
  // does not know are kept.
  const StremioManifest manifest = StremioManifest::fromJson(object);
  if (trimAscii(manifest.id).empty() || trimAscii(manifest.name).empty()) {
    throw FormatException("Manifest is missing id or name");
  }
  co_return object;
}

QCoro::Task<StremioCatalogResponse> StremioAddonClient::fetchCatalog(std::string transportUrl,
                                                                     std::string type,
                                                                     std::string catalogId,
                                                                     StremioCatalogExtras extras) {
  auto getting = getJson(catalogUrl(transportUrl, type, catalogId, extras),
                         {limits_.catalogReceive, limits_.catalogBytes, "catalogue"}, std::nullopt);
  const std::optional<json> body = co_await std::move(getting);
  const json& page = replyObject(body, "catalogue");
  // The count is checked before any model is built. A page of exactly the limit passes, and a
  // missing or non-array "metas" is left to fromJson.
  if (const auto metas = page.find("metas");
      metas != page.end() && metas->is_array() && metas->size() > limits_.catalogMetas) {
    throw StremioAnswerTooLarge("catalogue");
  }
  co_return StremioCatalogResponse::fromJson(page);
}

QCoro::Task<json> StremioAddonClient::fetchMeta(std::string transportUrl, std::string type,
                                                std::string itemId,
                                                std::optional<CancelToken> cancelToken) {
  auto getting =
      getJson(metaUrl(transportUrl, type, itemId),
              {limits_.metaReceive, limits_.metaBytes, "metadata"}, std::move(cancelToken));
  const std::optional<json> body = co_await std::move(getting);
  // Returns a copy, as the reference points into `body`, which ends with this coroutine.
  co_return replyObject(body, "metadata");
}

QCoro::Task<StremioStreamResponse> StremioAddonClient::fetchStreams(
    std::string transportUrl, std::string type, std::string itemId,
    std::optional<CancelToken> cancelToken) {
  auto getting =
      getJson(streamsUrl(transportUrl, type, itemId),
              {limits_.streamsReceive, limits_.streamsBytes, "stream"}, std::move(cancelToken));
  const std::optional<json> body = co_await std::move(getting);
  co_return StremioStreamResponse::fromJson(replyObject(body, "stream"));
}

QCoro::Task<std::vector<StremioSubtitle>> StremioAddonClient::fetchSubtitles(
    std::string transportUrl, std::string type, std::string itemId,
    std::optional<std::string> filename, std::optional<std::string> videoHash,
    std::optional<int64_t> videoSize) {
  // The receive timeout alone does not bound the whole call, so a timer cancels this token once
  // the total time is up. The timer is owned by the coroutine and goes with it, so it cannot fire
  // after the call has ended. It needs a running event loop on this thread.
  const CancelToken deadline;
  auto timer = std::make_unique<QTimer>();
  timer->setSingleShot(true);
  QObject::connect(timer.get(), &QTimer::timeout,
                   [deadline] { deadline.cancel(kSubtitleTimeout); });
  timer->start(limits_.subtitlesTotal);
  std::optional<json> body;
  try {
    auto getting =
        getJson(subtitlesUrl(transportUrl, type, itemId, filename, videoHash, videoSize),
                {limits_.subtitlesReceive, limits_.subtitlesBytes, "subtitles"}, deadline);
    body = co_await std::move(getting);
  } catch (const http::HttpException& e) {
    // The token is created in this call and only the timer cancels it, so a cancellation here
    // means the deadline passed and is reported as a timeout. Other HTTP errors go on unchanged.
    if (e.kind() == http::HttpErrorKind::cancelled && deadline.isCancelled()) {
      throw http::HttpException(http::HttpErrorKind::receiveTimeout, kSubtitleTimeout);
    }
    throw;
  }
  std::vector<StremioSubtitle> subtitles;
  // A reply of another media type, a blank one or one without a "subtitles" array counts as no
  // subtitles, whereas HTTP errors have already thrown above.
  if (!body || !body->is_object()) co_return subtitles;
  const auto list = body->find("subtitles");
  if (list == body->end() || !list->is_array()) co_return subtitles;
  for (const auto& subtitle : *list) {
    // An entry that is not an object is skipped without losing the rest, which keep their order.
    if (subtitle.is_object()) subtitles.push_back(StremioSubtitle::fromJson(subtitle));
  }
  co_return subtitles;
}

// This also closes a client that was passed to the constructor, so anyone sharing it is affected.
void StremioAddonClient::close() { http_->close(); }

}  // namespace ombrix
