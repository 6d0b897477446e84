/*
 * Builds the failure that stands for a stopped sync and recognises it again among other
 * exceptions.
 */
#include "core/sync/sync_cancellation.h"

#include <memory>

#include "base/async/cancel_token.h"
#include "core/sources/source_share_access.h"

namespace ombrix {

http::HttpException syncCancelled(const std::string& reason) {
  auto error = http::HttpException::cancelled(reason);
  error.setRequest(std::make_shared<http::HttpRequest>());
  return error;
}

void throwIfShareEnded(const std::string& sourceId) {
  if (!SourceShareAccess::instance().canUse(sourceId)) throw syncCancelled("source_share_ended");
}

bool isSyncCancellation(const std::exception_ptr& error) {
  // No error counts as not cancelled.
  if (!error) return false;
  try {
    // The type behind an exception_ptr shows only by rethrowing it; HTTP failures of other kinds
    // give false.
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
