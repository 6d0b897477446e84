/*
 * Gives the HTTP tests client options aimed at a test server and a way to get an expected failure
 * back as a value.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"
#include "support/test_support.h"

namespace ombrix::http::testing {

inline HttpClientOptions clientFor(const test::TestHttpServer& server) {
  HttpClientOptions options;
  options.baseUrl = server.baseUrl();
  return options;
}

// Sends `request` and returns the HttpException it must fail with.
inline HttpException expectFailure(HttpClient& client, HttpRequest request) {
  try {
    test::await(client.send(std::move(request)));
  } catch (const HttpException& e) {
    return e;
  }
  // Marks the test as failed without ending it; the placeholder exception lets the caller's checks
  // run on.
  ADD_FAILURE() << "request succeeded but a failure was expected";
  return HttpException(HttpErrorKind::unknown, "no failure");
}

}  // namespace ombrix::http::testing
