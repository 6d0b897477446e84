#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "runtime/http/http_interceptor.h"
#include "runtime/http/http_request.h"
#include "runtime/http/http_response.h"

namespace ombrix {

// The on-disk HTTP response cache of the backend client.
//
// Successful GET answers of the backend are kept, one file per request,
// named "ombrix-http-v2:" + the SHA-256 of [scope, UUID v5 of the whole
// address (the client's base, the path and the query)]: the scope is the
// account of the request's bearer token (else its whole credential, else
// "anonymous"), so two accounts never share an entry, nor one account on two
// backends, a refreshed token of the same account keeps its entries, and no
// token or credential is written in clear. An entry whose content and headers exceed
// 5 MiB is not kept. Source credentials never are: the connection data of a
// source and the source lists ("/profiles/<id>/sources",
// "/profiles/<id>/sources/<sid>", "/users/me/sources") are never written
// (their readers keep device copies without credentials), and any other
// JSON answer that carries source maps is kept without their credentials;
// such a reduced copy stands in for the backend only when it cannot answer
// (the fallbacks below), never as a content-cache answer. Entries are files
// (a line of JSON with the status, address and time stored, then the body)
// of mode 0600, replaced whole.
//
// Each request picks a policy (default: `networkRefresh`):
//  - noCache: always sent, never stored, no kept copy even on errors;
//  - networkRefresh: always sent, stored; on a network failure or a status
//    500, 502, 503 or 504 the kept copy is served, whatever its age;
//  - contentCache: a kept copy at most 7 days old answers without any
//    request; otherwise as networkRefresh.
// Every answer that passes the cache stage carries the mark `fromNetwork`.
//
// Thread affinity: the UI thread.
class CacheService {
 public:
  static constexpr int64_t kMaxEntryBytes = int64_t{5} * 1024 * 1024;
  // The entry files of the folder together, checked when it opens.
  static constexpr int64_t kMaxStoreBytes = int64_t{50} * 1024 * 1024;
  static constexpr std::chrono::hours kMaxStale{24 * 7};

  // Opens the cache in `directory` (off until called). A folder whose entry
  // files together exceed 50 MiB is wiped first; files of the earlier
  // naming are removed. When the store cannot be opened, the folder is
  // wiped and opened once more; when that fails too, the cache stays off
  // for the process: no interceptor, every policy false, `clear` and
  // `invalidateSourceLists` do nothing. Never fails; its lines are printed
  // with the tag "[CacheService]".
  static void init(std::filesystem::path directory);
  static void disableForTesting();
  static bool enabled();
  // The cache stage of a client whose relative requests go to `baseUrl`, on
  // `clock` (entry ages), or null when the cache is off.
  static std::shared_ptr<http::HttpInterceptor> interceptor(std::string baseUrl,
                                                            Clock& clock = Clock::system());

  // Request policies; each returns false (and sets nothing but the no-cache
  // mark, which is harmless) while the cache is off.
  static bool noCache(http::HttpRequest& request);
  static bool networkRefresh(http::HttpRequest& request);
  static bool contentCache(http::HttpRequest& request);

  // Whether an answer came from the network (true) or from a kept copy
  // (false); none when it did not pass the cache stage (the cache is off).
  static std::optional<bool> fromNetwork(const http::HttpResponse& response);

  // Empties the whole cache in one synchronous wipe, done before the task
  // first suspends, so two calls never overlap; failures are logged.
  static QCoro::Task<void> clear();
  // Removes the kept source lists of `profileId` ("/profiles/<id>/sources")
  // and of the account ("/users/me/sources"), with or without a query.
  // Never fails; failures are logged.
  static QCoro::Task<void> invalidateSourceLists(std::string profileId);
};

}  // namespace ombrix
