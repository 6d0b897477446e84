#pragma once

#include <nlohmann/json.hpp>

#include "runtime/http/http_request.h"

namespace ombrix::http {

// A JSON request body whose keys leave in the order they were written (the
// bodies whose key order a protocol fixes), sent as "application/json".
inline RawBody orderedJsonBody(const nlohmann::ordered_json& value) {
  return RawBody{value.dump(), "application/json"};
}

}  // namespace ombrix::http
