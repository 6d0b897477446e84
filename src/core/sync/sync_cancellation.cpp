#include "core/sync/sync_cancellation.h"

#include <memory>

#include "core/async/cancel_token.h"

namespace ombrix {

http::HttpException syncCancelled(const std::string& reason) {
  auto error = http::HttpException::cancelled(reason);
  error.setRequest(std::make_shared<http::HttpRequest>());
  return error;
}

bool isSyncCancellation(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const http::HttpException& e) {
    return e.kind() == http::HttpErrorKind::cancelled;
  } catch (const CancelledException&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace ombrix
