#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"
#include "core/sources/sync_failure.h"
#include "runtime/http/http_client.h"
#include "runtime/http/http_exception.h"

namespace ombrix {

// A provider answered with a status the caller does not accept.
SyncFailure providerHttpFailure(int status, std::optional<std::string> details,
                                std::optional<std::string> retryAfter = {});

// A failure of the HTTP client on a request to a provider, origin "provider".
SyncFailure mapProviderHttpException(const http::HttpException& error);

// Whether `failure` is the mapped timeout of a request ("The request timed out.").
bool isRequestTimeout(const SyncFailure& failure);

// The failure of the HTTP client as a sync failure; the origin depends on the
// kind and on whether the request went to a provider (absolute URL) or to our
// backend (relative path).
SyncFailure mapHttpFailure(const http::HttpException& error);

// A failure of one of the service's own calls during a sync (the source's
// credentials, the catalogue push), origin "server": the message names the
// service, so that an outage of the service is not read as one of the source.
// A cancellation is the caller's to pass on as it came.
SyncFailure mapServiceHttpException(const http::HttpException& error);

// Sends one of the service's own calls during a sync: a failure other than a
// cancellation comes out as mapServiceHttpException's SyncFailure.
QCoro::Task<http::HttpResponse> sendServiceRequest(http::HttpClient& backend,
                                                   http::HttpRequest request);

// A Retry-After value: whole seconds or an HTTP date, clamped to 0..10 s;
// absent for anything else.
std::optional<std::chrono::seconds> parseSyncRetryAfter(const std::optional<std::string>& text,
                                                        DateTime now = DateTime::systemNow());

// `text` with the user name and password removed in every form they take in a
// panel URL (raw, percent-encoded, query-encoded), plus the generic log
// redaction. For error texts and log lines of the source layer.
std::string redactSourceCredentials(std::string_view text, std::string_view username,
                                    std::string_view password);

}  // namespace ombrix
