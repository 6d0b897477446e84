/*
 * Runs an HTTP server that answers a REST API out of SQLite and can be told to misbehave. A
 * request first passes through admit, which logs it and may let a scripted fault answer; otherwise
 * its route wrapper parses the JSON body, checks the bearer token where needed, calls the handler
 * and hands the Reply to writeReply. Routes have to be registered before install adds its
 * catch-alls, and install runs once, on the first start or run. Worker threads share the call log,
 * the scripts, the delay counters and the stop flag under mutex_. Tokens are signed with secret_
 * and checked against the users table.
 */
#include "backend/standin_backend.h"

#include <algorithm>
#include <ctime>

#include <httplib.h>

#include "backend/routes.h"
#include "backend/standin_titles.h"
#include "backend/token_crypto.h"

namespace ombrix::standin {

namespace {

// admit and applyScript cut this prefix with substr(4), which is its length, so those calls have
// to change along with it.
constexpr const char* kApi = "/api";

// The real system time. The shift set by shiftDate is added only for the "Date" header, so token
// expiry does not move with it.
int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool pathMatches(const std::string& pattern, const std::string& path) {
  if (!pattern.empty() && pattern.back() == '*') {
    return path.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  }
  return pattern == path;
}

// An encoded "/" ("%2F") inside a segment stays encoded in the path that
// routes see, so that an id holding one is still one segment; every other
// escape is decoded as the server does.
bool isEncodedSlash(const std::string& text, size_t at) {
  return at + 2 < text.size() && text[at] == '%' && text[at + 1] == '2' &&
         (text[at + 2] == 'F' || text[at + 2] == 'f');
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Rebuilds the path from the raw request target, because once decoded a "/" from an escape looks
// like a separator. "/api/x/a%2Fb%20c" becomes "/api/x/a%2Fb c", which still has one last segment.
// "%2f" is written as "%2F", and a malformed escape such as "%zz" is copied unchanged.
void keepEncodedSlashes(const httplib::Request& req) {
  const std::string raw = req.target.substr(0, req.target.find('?'));
  if (raw.find("%2F") == std::string::npos && raw.find("%2f") == std::string::npos) return;
  std::string path;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (isEncodedSlash(raw, i)) {
      path += "%2F";
      i += 2;
    } else if (raw[i] == '%' && i + 2 < raw.size() && hexDigit(raw[i + 1]) >= 0 &&
               hexDigit(raw[i + 2]) >= 0) {
      // For example "%41" gives 4 * 16 + 1 = 65, the letter "A".
      path += static_cast<char>(hexDigit(raw[i + 1]) * 16 + hexDigit(raw[i + 2]));
      i += 2;
    } else {
      path += raw[i];
    }
  }
  // The request is the server's own, non-const object; routing reads the path after this.
  const_cast<httplib::Request&>(req).path = std::move(path);
}

// Whether the server reads a body for this request's method, which it does
// only after the pre-routing handler.
bool hasBody(const httplib::Request& req) {
  // The pre-routing handler and the route wrapper both ask this to decide which of them calls
  // admit. If their answers differed, a request would be logged and scripted twice, or not at all.
  return req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
         req.method == "DELETE";
}

// An HTTP-date (IMF-fixdate) of `seconds` since the epoch.
std::string httpDate(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  // gmtime_r fills a local struct, where gmtime would share one buffer between the worker threads.
  // Zero seconds gives "Thu, 01 Jan 1970 00:00:00 GMT".
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return buf;
}

void writeReply(httplib::Response& res, const Reply& reply, int64_t dateShiftSeconds) {
  // Raw bytes answered with 200 leave the status to the server, which turns
  // a request for a byte range into 206 with its Content-Range.
  if (!(reply.bytes && reply.status == 200)) res.status = reply.status;
  res.set_header("Date", httpDate(nowSeconds() + dateShiftSeconds));
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  // Raw bytes win over a JSON body. A null body sends no content at all, so a handler cannot
  // answer with the JSON text "null".
  if (reply.bytes)
    res.set_content(*reply.bytes, reply.contentType.c_str());
  else if (!reply.body.is_null())
    res.set_content(reply.body.dump(), "application/json");
}

}  // namespace

// The members are initialised in the order they are declared, and options_ comes first because the
// others read it after the parameter has been moved from. With a random secret, tokens signed by
// an earlier instance no longer verify, even when the database file is kept.
StandinBackend::StandinBackend(BackendOptions options)
    : options_(std::move(options)),
      secret_(options_.jwtSecret.empty() ? randomHex(32) : options_.jwtSecret),
      db_(std::make_unique<Database>(options_.dbPath)),
      server_(std::make_unique<httplib::Server>()) {
  createAccountSchema(*db_);
  createSourceSchema(*db_);
  createSourceScheduleSchema(*db_);
  createProfileSchema(*db_);
  createSyncSchema(*db_);
  createTitleSchema(*db_);
  // Has to follow createTitleSchema, which creates the table and the columns that the fill writes.
  fillTitleTable(*db_, options_.titles);
  createAddonSchema(*db_);
  createProfileManagementSchema(*db_);
}

// Stopping joins the listener thread; destroying a std::thread that is still joinable would
// terminate the process.
StandinBackend::~StandinBackend() { stop(); }

// Meaningful only once start or run has bound a port; before that port_ is 0 and so is the port in
// the URL.
std::string StandinBackend::baseUrl() const {
  return "http://" + options_.host + ":" + std::to_string(port_) + kApi;
}

void StandinBackend::install() {
  // start calls this again after a stop, and the routes and handlers must not be added a second
  // time.
  if (installed_) return;
  installed_ = true;
  registerRoutes(*this);
  // A request without a body is recorded (and scripted) before routing. The
  // body of any other is only read once a route takes it, so the route
  // wrappers, and for paths without a route the catch-all routes below, do
  // that: the recorded call holds the body, and a scripted answer never
  // leaves an unread body on a kept-alive connection.
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    keepEncodedSlashes(req);
    if (hasBody(req)) return httplib::Server::HandlerResponse::Unhandled;
    return admit(req, res) ? httplib::Server::HandlerResponse::Handled
                           : httplib::Server::HandlerResponse::Unhandled;
  });
  const auto unrouted = [this](const httplib::Request& req, httplib::Response& res) {
    if (!admit(req, res)) writeReply(res, Reply::empty(404), dateShiftSeconds_);
  };
  // httplib tries patterns in the order they were added, so these come after registerRoutes. A
  // POST, PUT, PATCH or DELETE route added later would sit behind ".*" and never be reached. GET
  // needs no catch-all here because its requests are admitted before routing.
  server_->Post(".*", unrouted);
  server_->Put(".*", unrouted);
  server_->Patch(".*", unrouted);
  server_->Delete(".*", unrouted);
  // In seconds. An idle kept-alive connection occupies a worker thread for this long.
  server_->set_keep_alive_timeout(1);
  // An answer goes out as headers then body; without this the body waits
  // for the client's delayed acknowledgement of the headers (about 40 ms).
  server_->set_tcp_nodelay(true);
  // An exception that leaves a handler, such as a failed SQL statement in Database, becomes a
  // plain 500, so its message does not reach the client.
  server_->set_exception_handler(
      [this](const httplib::Request&, httplib::Response& res, const std::exception_ptr&) {
        writeReply(res, Reply::error(500, "internal error"), dateShiftSeconds_);
      });
}

void StandinBackend::start() {
  install();
  // A start after a stop serves on the port it had, so that clients find it back.
  const int wanted = options_.port != 0 ? options_.port : port_;
  port_ = wanted == 0 ? server_->bind_to_any_port(options_.host)
                      : (server_->bind_to_port(options_.host, wanted) ? wanted : -1);
  if (port_ <= 0) throw std::runtime_error("cannot listen on the requested port");
  {
    std::lock_guard lock(mutex_);
    // Clears what an earlier stop left set; otherwise sleepFor would return at once and scripted
    // delays would have no effect.
    stopping_ = false;
  }
  // Reset before the thread exists, since the thread sets it. It ends the wait below if listening
  // returns before is_running was ever seen as true.
  listenerDone_ = false;
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    listenerDone_ = true;
  });
  // The socket listens from bind on (early clients wait in its backlog), but
  // httplib's stop() only acts on a running listener: a stop() that came
  // first would leave the thread serving forever. Wait until it runs.
  while (!server_->is_running() && !listenerDone_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Blocks in the listen call and leaves thread_ unused, so stop has to come from another thread and
// has nothing to join here.
void StandinBackend::run() {
  install();
  port_ = options_.port == 0
              ? server_->bind_to_any_port(options_.host)
              : (server_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
  if (port_ <= 0) throw std::runtime_error("cannot listen on the requested port");
  server_->listen_after_bind();
}

void StandinBackend::stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a request in sleepFor cannot miss the wake-up between testing
    // the flag and starting to wait. Waking these requests comes before the join, because the
    // listener thread waits for its workers, which would otherwise sit out their whole delay.
    stopping_ = true;
  }
  stopCv_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void StandinBackend::sleepFor(std::chrono::milliseconds d) {
  // The wait releases mutex_, so other requests are still recorded meanwhile. The predicate keeps
  // a spurious wake-up from cutting the delay short.
  std::unique_lock lock(mutex_);
  stopCv_.wait_for(lock, d, [this] { return stopping_; });
}

void StandinBackend::route(const std::string& method, const std::string& path, Auth auth,
                           Handler handler) {
  // The prefix contains no group, so group 1 of the relative pattern is still group 1 of the full
  // one.
  routeOutsideApi(method, std::string(kApi) + path, auth, std::move(handler));
}

// Wraps a handler in the steps common to its kind of route: admit, parse, authenticate, run,
// write. The order shows in the answers: broken JSON gets 400 even without a token, and a call
// refused with 401 has already been recorded.
void StandinBackend::routeOutsideApi(const std::string& method, const std::string& pattern,
                                     Auth auth, Handler handler) {
  auto wrapped = [this, auth, handler = std::move(handler)](const httplib::Request& req,
                                                            httplib::Response& res) {
    if (hasBody(req) && admit(req, res)) return;  // pre-routing admitted the others
    nlohmann::json body = nullptr;
    // The false argument makes a failed parse return a discarded value instead of throwing. An
    // empty body skips the parse and stays null, while a body that is not JSON gets 400 and never
    // reaches the handler.
    if (!req.body.empty()) body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded()) {
      writeReply(res, Reply::error(400, "invalid json"), dateShiftSeconds_);
      return;
    }
    // The Call refers to the request, and the match groups point into its path, so neither may be
    // kept after the handler returns.
    Call call{req, req.matches, std::move(body), std::nullopt};
    if (auth == Auth::required) {
      const std::string header = req.get_header_value("Authorization");
      // "Bearer " is 7 characters long and is compared case-sensitively. On routes with Auth::none
      // the header is not looked at, and userId stays empty even if a token was sent.
      if (header.rfind("Bearer ", 0) == 0) call.userId = verifyAccessToken(header.substr(7));
      if (!call.userId) {
        writeReply(res, Reply::error(401, "unauthorized"), dateShiftSeconds_);
        return;
      }
    }
    writeReply(res, handler(call), dateShiftSeconds_);
  };
  if (method == "GET")
    server_->Get(pattern, wrapped);
  else if (method == "POST")
    server_->Post(pattern, wrapped);
  else if (method == "PUT")
    server_->Put(pattern, wrapped);
  else if (method == "PATCH")
    server_->Patch(pattern, wrapped);
  else if (method == "DELETE")
    server_->Delete(pattern, wrapped);
  else
    throw std::invalid_argument("unsupported method " + method);
}

// Decodes only the escape that keepEncodedSlashes left in place: "a%2Fb" gives "a/b". The other
// escapes were decoded before routing, so another "%" here is a literal one.
std::string Call::segment(size_t group) const {
  std::string text = param(group);
  for (size_t at = 0; (at = text.find('%', at)) != std::string::npos; ++at) {
    if (isEncodedSlash(text, at)) text.replace(at, 3, "/");
  }
  return text;
}

void StandinBackend::shiftDate(std::chrono::seconds shift) { dateShiftSeconds_ = shift.count(); }

void StandinBackend::script(std::string method, std::string path, Fault fault) {
  std::lock_guard lock(mutex_);
  scripts_.push_back({std::move(method), std::move(path), std::move(fault)});
}

void StandinBackend::clearScripts() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
}

bool StandinBackend::admit(const httplib::Request& req, httplib::Response& res) {
  {
    std::lock_guard lock(mutex_);
    std::string path = req.path.rfind(kApi, 0) == 0 ? req.path.substr(4) : req.path;
    std::vector<std::pair<std::string, std::string>> query(req.params.begin(), req.params.end());
    // The path is stored without its prefix, "/api/login" as "/login". The call is logged before
    // any script is looked up, so requests answered by a fault are counted too.
    calls_.push_back(
        {req.method, path, req.get_header_value("Authorization"), req.body, std::move(query)});
  }
  // Called after the block above has released mutex_, because applyScript locks the same
  // non-recursive mutex.
  return applyScript(req, res);
}

bool StandinBackend::applyScript(const httplib::Request& req, httplib::Response& res) {
  std::optional<Fault> fault;
  {
    std::lock_guard lock(mutex_);
    const std::string path = req.path.rfind(kApi, 0) == 0 ? req.path.substr(4) : req.path;
    // Walks backwards so that the script added last wins over earlier ones for the same path.
    for (auto it = scripts_.rbegin(); it != scripts_.rend(); ++it) {
      if ((it->method == "*" || it->method == req.method) && pathMatches(it->path, path) &&
          it->fault.times != 0) {
        // A copy, so that the delay and the answer below work without the lock and clearScripts
        // may empty the list meanwhile.
        fault = it->fault;
        // Counts down to 0, at which the entry stays in the list but is skipped, and an older
        // matching script applies again. A negative count is left alone and never runs out.
        if (it->fault.times > 0) --it->fault.times;
        break;
      }
    }
  }
  if (!fault) return false;
  if (fault->delay.count() > 0) {
    {
      std::lock_guard lock(mutex_);
      // Counts this request as held before comparing: with one already waiting, delayedNow_ goes
      // from 1 to 2 and the peak becomes at least 2.
      delayedPeak_ = std::max(delayedPeak_, ++delayedNow_);
    }
    // No lock may be held here, since sleepFor takes mutex_ itself.
    sleepFor(fault->delay);
    std::lock_guard lock(mutex_);
    --delayedNow_;
  }
  if (fault->drop) {
    // Announce a body and close before sending it: the client sees the
    // connection drop.
    res.status = 200;
    res.set_content_provider(1024, "application/json",
                             [](size_t, size_t, httplib::DataSink&) { return false; });
    return true;
  }
  // A fault with only a delay ends here, and the real route answers after the wait.
  if (fault->status == 0) return false;
  Reply reply{fault->status, fault->body, fault->headers};
  if (fault->rawBody) {
    reply.bytes = fault->rawBody;
    reply.contentType = "text/plain";
    // Set here because writeReply leaves the status alone for raw bytes with status 200.
    res.status = fault->status;
  }
  writeReply(res, reply, dateShiftSeconds_);
  return true;
}

std::vector<RecordedCall> StandinBackend::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

size_t StandinBackend::count(const std::string& method, const std::string& path) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  // Both fields must be equal, without wildcards, and the path is given without "/api". Each
  // comparison adds 0 or 1.
  for (const auto& c : calls_) n += (c.method == method && c.path == path);
  return n;
}

void StandinBackend::clearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  // Not reset to 0: requests still being held belong to the new count as well.
  delayedPeak_ = delayedNow_;
}

size_t StandinBackend::peakDelayedRequests() const {
  std::lock_guard lock(mutex_);
  return delayedPeak_;
}

// ---- tokens

std::string StandinBackend::issueAccessToken(const std::string& userId, int tokenVersion,
                                             std::optional<std::chrono::seconds> lifetime) const {
  // With now at 1000 and a lifetime of 900 seconds, "exp" is 1900. The random "jti" makes two
  // tokens issued to one user within the same second differ.
  const int64_t now = nowSeconds();
  const nlohmann::json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  const nlohmann::json payload = {
      {"user_id", userId},  {"sub", userId},
      {"iat", now},         {"exp", now + lifetime.value_or(options_.accessTokenLifetime).count()},
      {"tv", tokenVersion}, {"jti", randomHex(8)}};
  const std::string signingInput =
      base64UrlEncode(header.dump()) + "." + base64UrlEncode(payload.dump());
  return signingInput + "." + base64UrlEncode(hmacSha256(secret_, signingInput));
}

// Returns the user id only if the signature, the algorithm, the expiry and the version all pass;
// nothing in the payload is read before the signature has matched.
std::optional<std::string> StandinBackend::verifyAccessToken(const std::string& token) const {
  const auto a = token.find('.');
  // When there is no first dot, the search starts at npos and finds nothing, so the check below
  // covers both cases.
  const auto b = token.find('.', a == std::string::npos ? a : a + 1);
  if (a == std::string::npos || b == std::string::npos) return std::nullopt;
  const std::string signingInput = token.substr(0, b);
  const auto signature = base64UrlDecode(token.substr(b + 1));
  // The signature covers the header and payload as they were sent, still encoded, with the dot
  // between them.
  if (!signature || !constantTimeEquals(*signature, hmacSha256(secret_, signingInput))) {
    return std::nullopt;
  }
  const auto header = base64UrlDecode(token.substr(0, a));
  const auto payloadText = base64UrlDecode(token.substr(a + 1, b - a - 1));
  if (!header || !payloadText) return std::nullopt;
  const auto head = nlohmann::json::parse(*header, nullptr, false);
  if (!head.is_object() || head.value("alg", "") != "HS256") return std::nullopt;
  const auto payload = nlohmann::json::parse(*payloadText, nullptr, false);
  if (!payload.is_object() || !payload.contains("exp") || !payload["exp"].is_number_integer() ||
      !payload.contains("user_id") || !payload["user_id"].is_string()) {
    return std::nullopt;
  }
  // A token is already expired in the second that "exp" names.
  if (payload["exp"].get<int64_t>() <= nowSeconds()) return std::nullopt;
  const std::string userId = payload["user_id"].get<std::string>();
  const auto rows = db_->query("SELECT token_version FROM users WHERE id = ?", {userId});
  // Raising token_version in the users table invalidates the access tokens issued before: one with
  // "tv" 2 fails once the row says 3. A deleted user has no row and fails too.
  if (rows.empty() || rows[0][0].integer != payload.value("tv", -1)) return std::nullopt;
  return userId;
}

std::string StandinBackend::issueRefreshToken(const std::string& userId) {
  std::string token = randomHex(32);
  // Only the hash is stored, so the returned text is the one copy of the token and cannot be read
  // back from the table.
  db_->run("INSERT INTO refresh_tokens (token_hash, user_id, expires_at) VALUES (?, ?, ?)",
           {sha256Hex(token), userId, nowSeconds() + options_.refreshTokenLifetime.count()});
  return token;
}

nlohmann::json StandinBackend::issueTokenPair(const std::string& userId) {
  const auto rows = db_->query("SELECT token_version FROM users WHERE id = ?", {userId});
  // Uses the version as it is now, so the new access token passes verifyAccessToken until that
  // number changes.
  const int version = rows.empty() ? 0 : static_cast<int>(rows[0][0].integer);
  return {{"access_token", issueAccessToken(userId, version)},
          {"refresh_token", issueRefreshToken(userId)}};
}

}  // namespace ombrix::standin
