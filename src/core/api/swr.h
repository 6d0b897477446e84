#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "runtime/http/http_request.h"
#include "runtime/http/http_response.h"

namespace ombrix {

class BackendClient;
namespace state {
class Ref;
}

struct SwrOptions {
  http::QueryParams queryParameters;  // also part of the time-stamp key
  // Time limits of the first request only.
  std::optional<http::Millis> connectTimeout;
  std::optional<http::Millis> receiveTimeout;
  // Minimum age of the last network answer before a background revalidation.
  std::optional<std::chrono::milliseconds> revalidateAfter;
};

// Stale-while-revalidate read of a backend GET for the state cell whose
// build `ref` belongs to: answers from the response cache when it holds a
// copy (content-cache policy), then, while the cache is on, fetches a fresh
// copy in the background (network-refresh policy) and recomputes the cell
// when the new body differs (JSON comparison) and the cell has not rebuilt
// meanwhile. With `revalidateAfter`, a network answer stamps "swr_ts:…" in
// the preference store and no revalidation runs before that much time has
// passed since the stamp (the cell's clock).
//
// The result is the first request's response; its errors (those the cache
// does not answer with a kept copy) reach the caller. Background errors are
// dropped. Thread affinity: the UI thread.
QCoro::Task<http::HttpResponse> swr(state::Ref& ref, std::shared_ptr<BackendClient> client,
                                    std::string path, SwrOptions options = {});

// "swr_ts:" + path, then "?" and the "name=value" pairs sorted and joined
// with "&" when there are parameters.
std::string swrTimestampKey(const std::string& path, const http::QueryParams& query);

// Deep equality of decoded JSON: object key order does not matter, list
// order does, and numbers are equal only when of the same kind and value
// (1 and 1.0 differ).
bool jsonEquals(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace ombrix
