#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "runtime/http/http_exception.h"
#include "runtime/http/http_interceptor.h"
#include "runtime/http/http_request.h"
#include "runtime/http/http_response.h"

namespace ombrix::http {

struct HttpClientOptions {
  // Prefix of every request URL that is not absolute ("https://host/api").
  std::string baseUrl;
  // Sent with every request unless the request has a field of the same name.
  HttpHeaders headers;
  // Defaults for limits a request leaves unset (zero: no limit).
  Millis connectTimeout{10'000};
  Millis sendTimeout{30'000};
  Millis receiveTimeout{30'000};
  long maxConnectionsPerHost = 8;  // 0: no limit
  long idleConnectionSeconds = 60;
};

// An HTTP client over libcurl: one connection pool (a curl multi handle)
// driven by a network thread the client owns.
//
// Thread affinity: `send` may be called from any thread that runs a Qt event
// loop; the returned task resumes on that thread. Interceptors are added
// before the first request (not thread-safe against concurrent `send`).
//
// Failures: `send` throws HttpException only (see HttpErrorKind). A status
// outside 2xx is a badResponse unless the request's validateStatus accepts it.
//
// Lifetime: destroying the client (or `close`) ends every transfer in flight
// with kind cancelled, reason "client closed"; their awaiters still resume on
// their own threads. Callbacks of a request (onChunk, onProgress,
// validateStatus) run on the network thread.
class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);
  const std::vector<std::shared_ptr<HttpInterceptor>>& interceptors() const {
    return interceptors_;
  }
  const HttpClientOptions& options() const { return options_; }

  // Runs the request through the interceptor chain and the network.
  QCoro::Task<HttpResponse> send(HttpRequest request);
  QCoro::Task<HttpResponse> get(std::string url, QueryParams query = {});
  QCoro::Task<HttpResponse> post(std::string url, HttpBody body);

  // Ends every transfer in flight (cancelled, "client closed"); the client
  // stays usable for new requests.
  void close();

 private:
  QCoro::Task<HttpResponse> transport(HttpRequest request);
  HttpRequest prepared(const HttpRequest& request) const;

  HttpClientOptions options_;
  std::vector<std::shared_ptr<HttpInterceptor>> interceptors_;
  struct Engine;
  std::shared_ptr<Engine> engine_;
};

}  // namespace ombrix::http
