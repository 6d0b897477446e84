#pragma once

#include <string>

#include <QCoro/QCoroTask>

#include "runtime/http/http_client.h"

namespace ombrix {

// The coordinator's check that a source may be synced: the account's sources
// from the backend ("/users/me/sources", never from the response cache),
// whose share leases are registered with SourceShareAccess. Completes when
// the source is listed, active and its share (if any) may still be used;
// otherwise throws a bad-response HttpException with status 403 and the body
// {"error": "source is inactive or unavailable"}. A failure of the request
// itself is the service's SyncFailure (mapServiceHttpException), a
// cancellation passes unchanged, and records that do not parse propagate as
// they fail.
//
// `backend` is the backend client's HTTP client (paths relative to its base).
QCoro::Task<void> checkSourceSyncAccess(http::HttpClient& backend, std::string sourceId);

}  // namespace ombrix
