/*
 * Collects a response body in memory under a byte limit, tested first against the declared length
 * and then against the running total at each chunk. The request's callbacks share ownership of the
 * body and of an exception slot with the coroutine, because they run on the client's network
 * thread while the coroutine is suspended. Once the send has ended, the coroutine settles the
 * outcome in a fixed order: limit passed, status refused, other failure, body.
 */
#include "runtime/images/bounded_download.h"

#include <memory>

namespace ombrix {

void BoundedBody::declare(std::optional<int64_t> length) const {
  if (length && *length > maxBytes_) throw DownloadTooLarge(message_);
}

void BoundedBody::append(std::string_view chunk) {
  // With a limit of 10 and 8 bytes held, a chunk of 2 passes and a chunk of 3 throws, leaving the
  // 8 bytes unchanged.
  if (static_cast<int64_t>(bytes_.size() + chunk.size()) > maxBytes_) {
    throw DownloadTooLarge(message_);
  }
  bytes_.append(chunk);
}

std::optional<int64_t> declaredContentLength(const http::HttpResponse& head) {
  const std::optional<std::string> value = head.headers.get("Content-Length");
  if (!value) return std::nullopt;
  try {
    size_t used = 0;
    const long long n = std::stoll(*value, &used);
    // stoll stops at the first non-digit, so "12abc" uses 3 of 5 characters and counts as
    // undeclared; append then enforces the limit alone.
    if (used != value->size() || n < 0) return std::nullopt;
    return n;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void streamIntoBoundedBody(http::HttpRequest& request, const std::shared_ptr<BoundedBody>& body,
                           const std::shared_ptr<std::exception_ptr>& tooLarge) {
  request.responseType = http::ResponseType::stream;
  request.onHeaders = [body, tooLarge](const http::HttpResponse& head) {
    try {
      body->declare(declaredContentLength(head));
    } catch (const DownloadTooLarge&) {
      *tooLarge = std::current_exception();
      throw;
    }
  };
  request.onChunk = [body, tooLarge](std::string_view chunk) {
    try {
      body->append(chunk);
    } catch (const DownloadTooLarge&) {
      *tooLarge = std::current_exception();
      throw;
    }
  };
}

QCoro::Task<std::string> downloadBounded(http::HttpClient& client, std::string url,
                                         BoundedDownloadOptions options) {
  auto body = std::make_shared<BoundedBody>(options.maxBytes, options.tooLargeMessage);
  // The too-large failure crosses the network thread as a message; keep the
  // typed failure here so the caller gets it back as such.
  auto tooLarge = std::make_shared<std::exception_ptr>();
  http::HttpRequest request = http::HttpRequest::get(std::move(url));
  request.timeouts = options.timeouts;
  request.validateStatus = [](int status) { return status == 200; };
  streamIntoBoundedBody(request, body, tooLarge);
  std::exception_ptr failure;
  int refusedStatus = 0;
  try {
    auto sending = client.send(std::move(request));
    co_await sending;
  } catch (const http::HttpException& error) {
    if (error.kind() == http::HttpErrorKind::badResponse && error.response()) {
      refusedStatus = error.response()->status;
    } else {
      failure = std::current_exception();
    }
  }
  // Must come first: passing the limit also surfaces as an HttpException, so `failure` may be set
  // too.
  if (*tooLarge) std::rethrow_exception(*tooLarge);
  if (refusedStatus != 0) throw DownloadRefused(options.refusedMessage, refusedStatus);
  if (failure) std::rethrow_exception(failure);
  co_return body->take();
}

}  // namespace ombrix
