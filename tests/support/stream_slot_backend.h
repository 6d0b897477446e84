#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/standin_backend.h"
#include "base/async/clock.h"
#include "core/player/stream_concurrency_service.h"
#include "runtime/http/http_client.h"
#include "support/backend_fixture.h"

namespace ombrix::test {

// The stream slot service on the stand-in backend, signed in as one account
// (no recordings). The external-use probe is on while `accountInUse` is set:
// the Xtream account then reports two connections of one in use.
struct StreamSlotBackend {
  explicit StreamSlotBackend(const std::string& email = "zap@example.com")
      : bearer(registerAccount(backend->baseUrl(), email, "long enough").accessToken) {}

  // Members are initialised in declaration order, so the backend has to stay ahead of client and
  // bearer, which both need its base URL. It is also destroyed after them.
  std::unique_ptr<standin::StandinBackend> backend =
      startStandinBackend(standinTestOptions("secret"));
  http::HttpClient client{http::HttpClientOptions{.baseUrl = backend->baseUrl()}};
  std::string bearer;
  bool accountInUse = false;

  // The callbacks capture this and the clock is kept as a pointer, so both this struct and the
  // clock must outlive the returned service.
  std::shared_ptr<StreamConcurrencyService> service(Clock& clock) {
    StreamConcurrencyDependencies d;
    auto call = [this](const std::string& method) {
      return [this, method](std::string path, nlohmann::json body) {
        http::HttpRequest request = http::HttpRequest::post(std::move(path), std::move(body));
        // The request is built as a POST and then renamed, so a DELETE carries its JSON body too.
        request.method = method;
        request.header("Authorization", "Bearer " + bearer);
        return client.send(std::move(request));
      };
    };
    d.post = call("POST");
    d.del = call("DELETE");
    d.clock = &clock;
    d.deviceId = []() -> QCoro::Task<std::string> { co_return std::string("desk-1"); };
    // The flag is read when the probe runs, so a test can flip it after the service is made.
    d.externalUseDetection = [this]() -> QCoro::Task<bool> { co_return accountInUse; };
    d.fetchAccountInfo = [this](XtreamCredentials) -> QCoro::Task<XtreamAccountInfo> {
      XtreamAccountInfo info;
      info.status = "Active";
      info.maxConnections = 1;
      info.activeConnections = accountInUse ? 2 : 0;
      co_return info;
    };
    d.autoSourceSwitch = []() -> QCoro::Task<bool> { co_return true; };
    d.localRecordings = []() -> QCoro::Task<std::vector<StreamRecordingJob>> { co_return {}; };
    d.canUseSource = [](const std::string&) { return true; };
    d.updateShareLease = [](const std::string&, const nlohmann::json&) {};
    return StreamConcurrencyService::create(d);
  }
  // The slot starts ("start <channel>") and stops in the order they came.
  std::vector<std::string> slotRecord() const {
    std::vector<std::string> out;
    for (const auto& call : backend->calls()) {
      if (call.path == "/streams/start") {
        // A start without a channel_id is recorded as "start " with nothing after it.
        out.push_back("start " + nlohmann::json::parse(call.body).value("channel_id", ""));
      } else if (call.path == "/streams/stop") {
        out.push_back("stop");
      }
    }
    return out;
  }
};

}  // namespace ombrix::test
