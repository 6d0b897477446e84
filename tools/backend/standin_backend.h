#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/standin_database.h"
#include "backend/standin_titles.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace ombrix::standin {

struct BackendOptions {
  std::string dbPath = ":memory:";
  std::string host = "127.0.0.1";
  int port = 0;  // 0: the OS picks
  // HS256 key of the access tokens; empty: a random one per start.
  std::string jwtSecret;
  std::chrono::seconds accessTokenLifetime{900};
  std::chrono::seconds refreshTokenLifetime{60 * 60 * 24 * 60};
  int passwordIterations = 210'000;  // PBKDF2-HMAC-SHA256
  // What the TMDB title table holds at start (nothing by default).
  TitleTableOptions titles;
};

// One request to a route, as handlers see it.
struct Call {
  const httplib::Request& request;
  std::smatch match;                  // groups of the route's path pattern
  nlohmann::json body;                // the JSON body, null when none or not JSON
  std::optional<std::string> userId;  // set on authenticated routes
  std::string param(size_t group) const { return match[group].str(); }
  // A group that holds one path segment, with an encoded "/" ("%2F", kept
  // encoded while routing) decoded.
  std::string segment(size_t group) const;
};

// A route's answer: a status and a JSON body (null: no body), or raw bytes
// (served with byte ranges: "Range" gets 206 and "Content-Range").
// The implicit moves do not throw; clang-tidy reads the json member's
// initialiser into them.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct Reply {
  int status = 200;
  nlohmann::json body = nullptr;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> bytes;
  std::string contentType;
  static Reply json(nlohmann::json body, int status = 200) { return {status, std::move(body), {}}; }
  static Reply error(int status, std::string message) {
    return {status, nlohmann::json{{"error", std::move(message)}}, {}};
  }
  static Reply empty(int status = 204) { return {status, nullptr, {}}; }
  static Reply raw(std::string data, std::string type) {
    Reply reply;
    reply.bytes = std::move(data);
    reply.contentType = std::move(type);
    return reply;
  }
};

// A scripted fault on a route, for tests: answer `status` (0: let the route
// answer) with `body`, after `delay`, or drop the connection without an
// answer. `times` < 0: for every matching request; else that many.
struct Fault {
  int status = 0;
  nlohmann::json body = nullptr;
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds delay{0};
  bool drop = false;
  int times = -1;
  // Bytes answered in place of `body` (a reply that is not JSON), as
  // "text/plain".
  std::optional<std::string> rawBody;
};

struct RecordedCall {
  std::string method;
  std::string path;  // without "/api"
  std::string authorization;
  std::string body;
  // The decoded query parameters, in order.
  std::vector<std::pair<std::string, std::string>> query;
};

// The stand-in of the product's backend: a real HTTP server speaking the
// backend's REST API under "/api", with accounts in SQLite and signed JWTs.
// Every answer, scripted ones included, carries a "Date" header.
//
// Routes are registered before `start` (see routes.h); handlers run on the
// server's worker threads and take the database through `db()`.
class StandinBackend {
 public:
  enum class Auth { none, required };
  using Handler = std::function<Reply(Call&)>;

  explicit StandinBackend(BackendOptions options = {});
  ~StandinBackend();
  StandinBackend(const StandinBackend&) = delete;
  StandinBackend& operator=(const StandinBackend&) = delete;

  // Binds and serves on a thread of its own; throws when the port is taken. A
  // start after a stop serves again on the same port.
  void start();
  void stop();
  // Serves on the calling thread until stop() (the executable).
  void run();

  int port() const { return port_; }
  std::string baseUrl() const;  // "http://127.0.0.1:PORT/api"

  // `path` is relative to "/api" and is a regular expression ("/profiles/([^/]+)").
  void route(const std::string& method, const std::string& path, Auth auth, Handler handler);
  // The same for a path outside "/api" ("/releases/…").
  void routeOutsideApi(const std::string& method, const std::string& path, Auth auth,
                       Handler handler);

  // Test scripting. `path` relative to "/api"; ending in '*' matches a prefix;
  // `method` "*" matches any.
  void script(std::string method, std::string path, Fault fault);
  void clearScripts();
  // Every answer carries a "Date" header: the system time moved by `shift`.
  void shiftDate(std::chrono::seconds shift);
  std::vector<RecordedCall> calls() const;
  size_t count(const std::string& method, const std::string& path) const;
  void clearCalls();
  // The most requests held at once by a scripted delay (since the last
  // clearCalls).
  size_t peakDelayedRequests() const;

  Database& db() { return *db_; }
  const BackendOptions& options() const { return options_; }

  // Token service.
  std::string issueAccessToken(const std::string& userId, int tokenVersion,
                               std::optional<std::chrono::seconds> lifetime = std::nullopt) const;
  // The account id of a valid (signature, expiry, version) bearer token.
  std::optional<std::string> verifyAccessToken(const std::string& token) const;
  // A fresh refresh token for the user, stored hashed.
  std::string issueRefreshToken(const std::string& userId);
  // {"access_token", "refresh_token"} for a user.
  nlohmann::json issueTokenPair(const std::string& userId);

 private:
  void install();
  // Records the call and applies a matching script; true when the script
  // answered it. Runs once the request's body has been read.
  bool admit(const httplib::Request& req, httplib::Response& res);
  bool applyScript(const httplib::Request& req, httplib::Response& res);
  void sleepFor(std::chrono::milliseconds d);

  BackendOptions options_;
  std::string secret_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> listenerDone_{false};
  int port_ = 0;
  bool installed_ = false;
  std::atomic<int64_t> dateShiftSeconds_{0};

  struct ScriptEntry {
    std::string method;
    std::string path;
    Fault fault;
  };
  mutable std::mutex mutex_;
  std::condition_variable stopCv_;
  bool stopping_ = false;
  std::vector<ScriptEntry> scripts_;
  std::vector<RecordedCall> calls_;
  size_t delayedNow_ = 0;
  size_t delayedPeak_ = 0;
};

}  // namespace ombrix::standin
