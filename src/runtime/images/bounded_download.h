#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>

#include "runtime/http/http_client.h"

namespace ombrix {

// A download that grew past its limit; `what()` is the limit's message.
class DownloadTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A download answered with a status other than 200; `what()` is the
// caller's message. Never carries the address (it may hold credentials).
class DownloadRefused : public std::runtime_error {
 public:
  DownloadRefused(const std::string& message, int status)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Collects a body of at most `maxBytes`: a declared length above the limit
// fails before any byte is taken, and a chunk that would carry the total
// past it fails without being added. A body of exactly `maxBytes` passes.
//
// Thread affinity: one thread at a time (the client's network thread).
class BoundedBody {
 public:
  BoundedBody(int64_t maxBytes, std::string tooLargeMessage)
      : maxBytes_(maxBytes), message_(std::move(tooLargeMessage)) {}

  // Throws DownloadTooLarge when `length` is above the limit.
  void declare(std::optional<int64_t> length) const;
  // Throws DownloadTooLarge when the chunk would pass the limit.
  void append(std::string_view chunk);
  std::string take() { return std::move(bytes_); }
  int64_t size() const { return static_cast<int64_t>(bytes_.size()); }

 private:
  int64_t maxBytes_;
  std::string message_;
  std::string bytes_;
};

// The Content-Length of a response head when it is a whole number.
std::optional<int64_t> declaredContentLength(const http::HttpResponse& head);

// Makes `request` stream its accepted body into `body`, its declared length
// checked first. Passing the limit fails the request at once; the
// DownloadTooLarge is kept in `tooLarge` (the request itself fails with the
// client's HttpException, the failure having crossed its network thread).
void streamIntoBoundedBody(http::HttpRequest& request, const std::shared_ptr<BoundedBody>& body,
                           const std::shared_ptr<std::exception_ptr>& tooLarge);

struct BoundedDownloadOptions {
  int64_t maxBytes = 0;
  std::string tooLargeMessage;
  std::string refusedMessage;
  http::HttpTimeouts timeouts;
};

// GET `url` on `client` with no headers of its own, reading the body in
// chunks through a BoundedBody. Only status 200 is accepted (any other
// fails with DownloadRefused); the limit fails with DownloadTooLarge, and
// the reading stops at once on every way out. Other failures are the
// client's HttpException.
QCoro::Task<std::string> downloadBounded(http::HttpClient& client, std::string url,
                                         BoundedDownloadOptions options);

}  // namespace ombrix
