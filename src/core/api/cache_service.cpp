/*
 * Keeps successful backend GET answers as files and gives them back, either ahead of the network
 * under the content policy or in place of a network failure or server outage. The interceptor's
 * hooks share the directory in cacheDir(), which is empty while the store is off, and a file name
 * derived from account scope and address. That scope is read from the authorization header, so
 * this stage belongs after the one that sets the bearer. CacheService::init opens the store and
 * must come before interceptor(), which otherwise returns null. Requests for source credentials
 * bypass the store, and other bodies are stored without the source credentials found in them.
 */
#include "core/api/cache_service.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <vector>

#include <QCryptographicHash>
#include <QDebug>
#include <nlohmann/json.hpp>

#include "base/crypto/digest.h"
#include "base/logging/log_categories.h"
#include "core/api/backend_interceptors.h"
#include "core/api/token_refresh.h"
#include "core/sources/source.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/atomic_file.h"

namespace ombrix {

using http::HttpErrorKind;

namespace {

constexpr const char* kExtraCachePolicy = "ombrix_cache_policy";
constexpr const char* kExtraFromNetwork = "@fromNetwork@";
// Under no_cache an answer is neither read from the store nor written to it. Under
// network_refresh, the default, the network is asked first and the kept answer serves only on
// failure. Under content_cache a recent enough entry answers without the network.
constexpr const char* kNoCache = "no_cache";
constexpr const char* kNetworkRefresh = "network_refresh";
constexpr const char* kContentCache = "content_cache";
// Part of each file name. Under a changed prefix the existing entries would no longer be found,
// nor counted by enforceCacheFileSizeLimit.
constexpr const char* kKeyPrefix = "ombrix-http-v2:";
constexpr const char* kProbeKey = "__init_probe__";
// RFC 4122's namespace of URLs.
constexpr const char* kUrlNamespace = "6ba7b811-9dad-11d1-80b4-00c04fd430c8";

void cacheLine(const std::string& line) {
  qCDebug(lcCache).noquote() << QString::fromStdString(line);
}

// The on and off switch of the whole cache: an empty optional means off. Code that dereferences it
// relies on cacheable() or a test of its own having passed first.
std::optional<std::filesystem::path>& cacheDir() {
  static std::optional<std::filesystem::path> dir;
  return dir;
}

std::string policyOf(const http::HttpRequest& request) {
  auto it = request.extras.find(kExtraCachePolicy);
  // A request with no policy, or with one that is not a string, is treated as network_refresh.
  if (it == request.extras.end() || !it->second.is_string()) return kNetworkRefresh;
  return it->second.get<std::string>();
}

// "account:<owner>" for a bearer token with a readable owner, else
// "credential:<header>", else "anonymous".
std::string scopeOf(const http::HttpRequest& request) {
  std::string credential = request.headers.value("authorization");
  const auto first = credential.find_first_not_of(" \t");
  const auto last = credential.find_last_not_of(" \t");
  credential =
      first == std::string::npos ? std::string() : credential.substr(first, last - first + 1);
  // The lowered copy serves only to recognise the scheme in any case; the token is cut from the
  // original, since its letters are case-sensitive. For "bearer   abc", substr(7) leaves two
  // blanks before "abc", which the next step removes.
  std::string lower = credential;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.rfind("bearer ", 0) == 0) {
    std::string token = credential.substr(7);
    const auto start = token.find_first_not_of(" \t");
    token = start == std::string::npos ? std::string() : token.substr(start);
    // The owner and not the token is the scope, so entries are still found after the token has
    // been renewed.
    if (auto owner = accountOwnerFromAccessToken(token)) return "account:" + *owner;
  }
  // Here the whole header is the scope, so a new credential starts with no entries.
  if (!credential.empty()) return "credential:" + credential;
  return "anonymous";
}

// The whole address of a backend request: the client's base, the path and
// the query.
std::string fullAddress(const std::string& baseUrl, const http::HttpRequest& request) {
  // The query belongs to the address, so two pages of one list get separate entries.
  return http::appendQuery(baseUrl + request.url, request.query);
}

// The name of a request's entry: the account scope and the name-based UUID
// of its whole address, hashed, so that the file name carries no credential
// and one account on two backends keeps two entries.
std::string cacheKey(const std::string& baseUrl, const http::HttpRequest& request) {
  // The braces build a JSON array of two strings, and its quoting keeps scope and address apart in
  // the hashed text. dump throws on invalid UTF-8; the callers run inside a try block.
  const nlohmann::json material = {scopeOf(request),
                                   uuidV5(kUrlNamespace, fullAddress(baseUrl, request))};
  return kKeyPrefix + QCryptographicHash::hash(QByteArray::fromStdString(material.dump()),
                                               QCryptographicHash::Sha256)
                          .toHex()
                          .toStdString();
}

// Lets patterns that end in "$" work on addresses with a query: "/users/me/sources?x=1" gives
// "/users/me/sources".
std::string pathOnly(const std::string& url) {
  const auto cut = url.find_first_of("?#");
  return cut == std::string::npos ? url : url.substr(0, cut);
}

// Answers that carry source credentials are never kept on disk, whoever
// asks: a source's connection data, and the source lists of a profile and
// of the account with their Xtream passwords and playlist addresses.
// Offline, the readers of the lists use their device copies.
bool holdsSourceCredentials(const http::HttpRequest& request) {
  // Matches "/profiles/p1/sources", "/profiles/p1/sources/s9" and any path that ends in
  // "/credentials", each with or without a final slash. "/profiles/p1/sources/s9/epg" does not
  // match, because only one segment may follow "sources".
  static const std::regex secret(
      R"((?:/credentials|^/profiles/[^/]+/sources(?:/[^/]+)?|^/users/me/sources)/?$)");
  return std::regex_search(pathOnly(request.url), secret);
}

// Every object of `json`, however deep, without source credentials.
void stripCredentialsEverywhere(nlohmann::json& json) {
  if (json.is_object()) {
    stripSourceCredentials(json);
    for (auto& [key, value] : json.items()) stripCredentialsEverywhere(value);
  } else if (json.is_array()) {
    for (auto& value : json) stripCredentialsEverywhere(value);
  }
}

// The body as it may be kept, and whether it lost anything: the source maps
// of a JSON answer (the source lists and anything else that carries
// sources) lose their credentials, as the device copies of the lists do.
// Other bodies are kept as they came.
std::pair<std::string, bool> keepableBody(const std::string& body) {
  // A plain text search spares bodies without this word the cost of parsing.
  if (body.find("password") == std::string::npos) return {body, false};
  nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded()) return {body, false};
  // The copy is there for the comparison: an unchanged body is stored byte for byte, whereas
  // writing it out again would sort its keys and drop its spacing.
  const nlohmann::json original = json;
  stripCredentialsEverywhere(json);
  if (json == original) return {body, false};
  // Invalid UTF-8 is replaced, where the default handler would throw and the answer would not be
  // stored.
  return {json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), true};
}

// Writes a cache entry readable by its owner only, whole or not at all.
void writeEntry(const std::filesystem::path& file, const std::string& text) {
  std::error_code ec;
  // The mode is set only when this call makes the folder, for example after clear() has removed
  // it; a folder that already exists keeps its mode.
  if (std::filesystem::create_directories(file.parent_path(), ec)) {
    std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all, ec);
  }
  writeFileAtomically(file, text, 0600, FileDurability::replaced);
}

// All three hooks of the interceptor ask this, so a request that may not be written is not
// answered from the store either. The method is compared exactly: only an upper-case "GET"
// qualifies.
bool cacheable(const http::HttpRequest& request) {
  return cacheDir() && request.method == "GET" && isBackendRequest(request) &&
         policyOf(request) != kNoCache && !holdsSourceCredentials(request);
}

struct KeptAnswer {
  http::HttpResponse response;
  std::optional<int64_t> storedAtMicros;
  // The body lost the credentials of its sources: it stands in for the
  // backend only when the backend cannot answer.
  bool reduced = false;
};

// An entry file: one line of compact JSON (status, address, content type,
// time stored, whether the body was reduced), then the body as it came.
std::string entryText(const nlohmann::json& header, const std::string& body) {
  // A compact dump escapes line breaks inside strings, so the first '\n' of the file is sure to
  // end the header, however many the body has.
  std::string text = header.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text.reserve(text.size() + 1 + body.size());
  text += '\n';
  text += body;
  return text;
}

// The whole file; none when it cannot be read.
std::optional<std::string> readWhole(const std::filesystem::path& file) {
  // Opened at the end, so that tellg gives the size at once; seekg goes back before the read.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  // tellg returns -1 on failure, which must not become a huge length.
  if (size < 0) return std::nullopt;
  std::string text(static_cast<size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(text.data(), size)) return std::nullopt;
  return text;
}

// The header line of an entry's text; a discarded value when unreadable.
nlohmann::json entryHeader(const std::string& text) {
  const auto end = text.find('\n');
  // Without a line break there is no complete header, as in an empty or cut-off file.
  if (end == std::string::npos) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end),
                               nullptr, false);
}

std::optional<KeptAnswer> readKept(const std::string& baseUrl, const http::HttpRequest& request) {
  // A damaged entry counts as an absent one: at and get throw on a missing or mistyped field, and
  // the handler below returns nothing.
  try {
    std::optional<std::string> text = readWhole(*cacheDir() / cacheKey(baseUrl, request));
    if (!text) return std::nullopt;
    const nlohmann::json header = entryHeader(*text);
    if (!header.is_object()) return std::nullopt;
    KeptAnswer kept;
    kept.response.status = header.at("status").get<int>();
    kept.response.headers.set("content-type", header.at("content_type").get<std::string>());
    // The parsed header holds its own copies, so its line can now be cut off in place, break
    // included, and the rest moved out as the body without another copy.
    text->erase(0, text->find('\n') + 1);
    kept.response.body = std::move(*text);
    kept.response.bodyBytes = static_cast<int64_t>(kept.response.body.size());
    kept.response.extras[kExtraServedFromCache] = true;
    kept.response.extras[kExtraFromNetwork] = false;
    // An entry without a time is still returned. onRequest passes it over, since its age is
    // unknown, but onError can use it.
    if (header.contains("stored_at") && header["stored_at"].is_number_integer()) {
      kept.storedAtMicros = header["stored_at"].get<int64_t>();
    }
    kept.reduced = header.value("reduced", false);
    return kept;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

class CacheInterceptor final : public http::HttpInterceptor {
 public:
  CacheInterceptor(std::string baseUrl, Clock& clock)
      : baseUrl_(std::move(baseUrl)), clock_(clock) {}

  QCoro::Task<std::optional<http::HttpResponse>> onRequest(http::HttpRequest& request) override {
    if (!cacheable(request) || policyOf(request) != kContentCache) co_return std::nullopt;
    auto kept = readKept(baseUrl_, request);
    // A reduced body lacks data the backend would send, so it does not answer while the backend
    // can still be asked.
    if (!kept || !kept->storedAtMicros || kept->reduced) co_return std::nullopt;
    const int64_t age = clock_.now().microsecondsSinceEpoch() - *kept->storedAtMicros;
    const int64_t limit =
        std::chrono::duration_cast<std::chrono::microseconds>(CacheService::kMaxStale).count();
    // Both values are in microseconds, and an entry of exactly kMaxStale is still served.
    if (age > limit) co_return std::nullopt;
    co_return std::move(kept->response);
  }

  QCoro::Task<Flow> onResponse(const http::HttpRequest& request,
                               http::HttpResponse& response) override {
    if (!isBackendRequest(request)) co_return Flow::next;
    // Set before the test below, so that an answer that is not stored also reports that it came
    // from the network.
    response.extras[kExtraFromNetwork] = true;
    if (!cacheable(request) || response.status < 200 || response.status > 299) co_return Flow::next;
    try {
      const std::string contentType = response.headers.value("content-type");
      nlohmann::json headers = {{"content-type", contentType}};
      // The size is the body plus a small JSON text with the content type. For "application/json"
      // that text is 35 bytes, so a body of 1000 bytes counts as 1035.
      const int64_t size = static_cast<int64_t>(response.body.size() + headers.dump().size());
      if (size > CacheService::kMaxEntryBytes) {
        cacheLine("[CacheService] Skipping cache for " + pathOnly(request.url) + ": " +
                  std::to_string(size) + " bytes exceeds limit");
        co_return Flow::next;
      }
      // The stored address lets source lists be evicted by path; backend
      // addresses carry no source credentials.
      auto [body, reduced] = keepableBody(response.body);
      nlohmann::json header = {{"status", response.status},
                               {"url", fullAddress(baseUrl_, request)},
                               {"content_type", contentType},
                               {"stored_at", clock_.now().microsecondsSinceEpoch()}};
      // Written only when true; readKept takes a missing field as false.
      if (reduced) header["reduced"] = true;
      writeEntry(*cacheDir() / cacheKey(baseUrl_, request), entryText(header, body));
    } catch (const std::exception& e) {
      // A failed write is only logged: the caller already has a good answer and must still receive
      // it.
      AppLogger::instance().warning("cache", std::string("store skipped: ") + e.what());
    }
    co_return Flow::next;
  }

  QCoro::Task<std::optional<http::HttpResponse>> onError(const http::HttpRequest& request,
                                                         http::HttpException& error) override {
    const auto kind = error.kind();
    const bool offline =
        kind == HttpErrorKind::connectionError || kind == HttpErrorKind::connectionTimeout ||
        kind == HttpErrorKind::sendTimeout || kind == HttpErrorKind::receiveTimeout;
    const int status = error.status();
    // Only these four statuses count as an outage. A 401 or 404 is a real answer from the backend
    // and goes on to the caller, even when an older copy is in the store.
    const bool unavailable = kind == HttpErrorKind::badResponse &&
                             (status == 500 || status == 502 || status == 503 || status == 504);
    if (!(offline || unavailable) || !cacheable(request)) co_return std::nullopt;
    // Unlike onRequest, this looks at neither the age nor the reduced mark: with the backend out
    // of reach, an old or shortened answer is better than none.
    auto kept = readKept(baseUrl_, request);
    if (!kept) co_return std::nullopt;
    co_return std::move(kept->response);
  }

 private:
  std::string baseUrl_;
  Clock& clock_;
};

// The policy is recorded even while the store is off; the result tells the caller whether a store
// is open to act on it.
bool setPolicy(http::HttpRequest& request, const char* policy) {
  request.extras[kExtraCachePolicy] = policy;
  return cacheDir().has_value();
}

}  // namespace

namespace {

bool isCacheEntryFile(const std::filesystem::directory_entry& file) {
  return file.is_regular_file() && file.path().filename().string().starts_with(kKeyPrefix);
}

// A file named by the earlier scheme: the bare hexadecimal digest.
bool isOldCacheEntryFile(const std::filesystem::directory_entry& file) {
  const std::string name = file.path().filename().string();
  return file.is_regular_file() && name.size() == 64 &&
         std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Wipes the whole folder when its entries together outgrew the limit.
void enforceCacheFileSizeLimit(const std::filesystem::path& directory) {
  try {
    if (!std::filesystem::exists(directory)) return;
    uintmax_t total = 0;
    for (const auto& file : std::filesystem::directory_iterator(directory)) {
      // Files with other names do not count towards the total, but they go with the folder when it
      // is wiped.
      if (isCacheEntryFile(file) || isOldCacheEntryFile(file)) total += file.file_size();
    }
    if (total <= static_cast<uintmax_t>(CacheService::kMaxStoreBytes)) return;
    cacheLine("[CacheService] " + directory.string() + " is " + std::to_string(total) +
              " bytes (limit " + std::to_string(CacheService::kMaxStoreBytes) + "), deleting");
    // Entries are not weighed against each other: once the total is above the limit, all of them
    // go. A total equal to the limit is kept.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
  } catch (const std::exception& e) {
    // Not fatal: init goes on to openCacheStore, which decides whether the folder can be used.
    cacheLine(std::string("[CacheService] _enforceCacheFileSizeLimit error: ") + e.what());
  }
}

// Opens the store in `directory`: the folder exists (mode 0700), files of
// the earlier naming are gone, and the probe entry reads (absent counts as
// read). Throws when the store is unusable.
void openCacheStore(const std::filesystem::path& directory) {
  // create_directories returns false for a folder that was already there, and its mode is then
  // left as it is.
  if (std::filesystem::create_directories(directory)) {
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all);
  }
  if (!std::filesystem::is_directory(directory)) {
    throw std::filesystem::filesystem_error("not a directory", directory,
                                            std::make_error_code(std::errc::not_a_directory));
  }
  // The names are gathered first and removed afterwards, because it is unspecified whether a
  // running directory iterator notices a removal.
  std::vector<std::filesystem::path> old;
  for (const auto& file : std::filesystem::directory_iterator(directory)) {
    if (isOldCacheEntryFile(file)) old.push_back(file.path());
  }
  for (const auto& file : old) std::filesystem::remove(file);
  http::HttpRequest probe = http::HttpRequest::get(std::string("/") + kProbeKey);
  const std::filesystem::path entry = directory / cacheKey(std::string(), probe);
  if (std::filesystem::exists(entry)) {
    std::ifstream in(entry, std::ios::binary);
    if (!in) throw std::runtime_error("probe entry unreadable");
  }
}

}  // namespace

void CacheService::init(std::filesystem::path directory) {
  // The store stays off until the last line of init, so each failure on the way leaves it off.
  cacheDir().reset();
  enforceCacheFileSizeLimit(directory);
  try {
    openCacheStore(directory);
  } catch (const std::exception& first) {
    cacheLine(std::string("[CacheService] init failed (") + first.what() +
              "), wiping and retrying");
    try {
      std::error_code ec;
      // exists follows a link and is false for a dangling one, so links are tested for separately.
      // remove_all deletes the link itself and not what it points to.
      if (std::filesystem::exists(directory, ec) || std::filesystem::is_symlink(directory, ec)) {
        std::filesystem::remove_all(directory);
      }
      openCacheStore(directory);
    } catch (const std::exception& retry) {
      cacheLine(std::string("[CacheService] init retry failed (") + retry.what() +
                "), cache disabled");
      // The second failure is final for this call: cacheDir() stays empty and requests go to the
      // network without a cache.
      return;
    }
  }
  cacheDir() = std::move(directory);
}

void CacheService::disableForTesting() { cacheDir().reset(); }

bool CacheService::enabled() { return cacheDir().has_value(); }

std::shared_ptr<http::HttpInterceptor> CacheService::interceptor(std::string baseUrl,
                                                                 Clock& clock) {
  if (!cacheDir()) return nullptr;
  // The stage looks at cacheDir() on each request, so one made earlier steps aside when the store
  // is turned off later.
  return std::make_shared<CacheInterceptor>(std::move(baseUrl), clock);
}

bool CacheService::noCache(http::HttpRequest& request) { return setPolicy(request, kNoCache); }

bool CacheService::networkRefresh(http::HttpRequest& request) {
  return setPolicy(request, kNetworkRefresh);
}

bool CacheService::contentCache(http::HttpRequest& request) {
  return setPolicy(request, kContentCache);
}

// True means from the network, false from the store, and nothing that no cache stage marked the
// response, as in a client built while the store was off.
std::optional<bool> CacheService::fromNetwork(const http::HttpResponse& response) {
  auto it = response.extras.find(kExtraFromNetwork);
  if (it == response.extras.end() || !it->second.is_boolean()) return std::nullopt;
  return it->second.get<bool>();
}

namespace {

// Puts a backslash before each special character, so that an id is matched literally: "a.b"
// becomes "a\.b", and its dot no longer stands for any character.
std::string escapeForRegex(const std::string& text) {
  static const std::string special = R"(\^$.|?*+()[]{}/-)";
  std::string out;
  for (char c : text) {
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

QCoro::Task<void> CacheService::invalidateSourceLists(std::string profileId) {
  if (!cacheDir()) co_return;
  try {
    // The start is left open because stored addresses begin with the base address. For "p1" the
    // pattern finds "/api/profiles/p1/sources?page=2", but not "/api/profiles/p1/sources/s9",
    // since only a query may follow.
    const std::regex profileLists("/profiles/" + escapeForRegex(profileId) +
                                  R"(/sources(?:\?.*)?$)");
    const std::regex accountLists(R"(/users/me/sources(?:\?.*)?$)");
    std::error_code ec;
    if (!std::filesystem::exists(*cacheDir(), ec)) co_return;
    std::vector<std::filesystem::path> profileEntries;
    std::vector<std::filesystem::path> accountEntries;
    for (const auto& file : std::filesystem::directory_iterator(*cacheDir())) {
      if (!file.is_regular_file()) continue;
      std::ifstream in(file.path(), std::ios::binary);
      std::string line;
      // The header line is enough here, so bodies are not loaded.
      std::getline(in, line);
      const auto entry = nlohmann::json::parse(line, nullptr, false);
      // A file whose first line is not such a header is passed over and stays.
      if (!entry.is_object() || !entry.contains("url") || !entry["url"].is_string()) continue;
      // File names are hashes, so the address in the header is the only way to find an entry by
      // path. The account scope is not compared: matching entries of every account are evicted.
      const std::string url = entry["url"].get<std::string>();
      if (std::regex_search(url, profileLists)) profileEntries.push_back(file.path());
      // The account's lists go on every call, whichever profile is named.
      if (std::regex_search(url, accountLists)) accountEntries.push_back(file.path());
    }
    // With an error code remove does not throw, so one file that cannot be deleted does not stop
    // the rest.
    for (const auto& path : profileEntries) std::filesystem::remove(path, ec);
    for (const auto& path : accountEntries) std::filesystem::remove(path, ec);
  } catch (const std::exception& e) {
    const std::string line = std::string("[CacheService] source-list eviction failed: ") + e.what();
    qCDebug(lcCache).noquote() << QString::fromStdString(line);
  }
}

QCoro::Task<void> CacheService::clear() {
  if (!cacheDir()) co_return;
  std::error_code ec;
  // The folder itself goes too, but cacheDir() keeps its path: the store stays on, and writeEntry
  // makes the folder again with the next answer it keeps.
  std::filesystem::remove_all(*cacheDir(), ec);
  if (ec) {
    const std::string line = "[CacheService] clean() error ignored: " + ec.message();
    qCDebug(lcCache).noquote() << QString::fromStdString(line);
  }
}

}  // namespace ombrix
