#pragma once

#include <exception>
#include <string>

#include "runtime/http/http_exception.h"

namespace ombrix {

// The cancellation of a sync: the HTTP client's failure of kind cancelled with
// an empty request path and a short reason ("sync cancelled",
// "source_share_ended"). Every layer treats it as "stopped, nothing to report".
http::HttpException syncCancelled(const std::string& reason = "sync cancelled");

// True for the HTTP client's cancelled failure (whatever stopped it) and for
// a CancelledException.
bool isSyncCancellation(const std::exception_ptr& error);

// Throws syncCancelled("source_share_ended") once the source may no longer be
// used (its share ended).
void throwIfShareEnded(const std::string& sourceId);

}  // namespace ombrix
