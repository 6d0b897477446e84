/*
 * Runs the single checks of a source diagnosis: connection kind, service health, system and public
 * DNS, TCP, TLS and the provider's answer. Each probe is a coroutine that holds the shared State,
 * so it can finish after the object that started it is gone, and it reports expected failures as a
 * status with a short code. Lookups fill an address cache that the TCP and TLS probes read.
 * Sockets and provider clients are registered in State while in use, which is how cancel finds and
 * aborts them. Sockets are non-blocking and wait through Qt notifiers and timers, so the event
 * loop must be running.
 */
#include "core/sources/source_diagnostic_probes.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <curl/curl.h>

#include <QByteArray>
#include <QObject>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <mutex>
#include <regex>

#include <nlohmann/json.hpp>

#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "base/errors/errors.h"
#include "base/text/ascii_text.h"
#include "core/api/api_config.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "models/m3u/m3u_parser.h"
#include "runtime/http/http_client.h"
#include "runtime/net/source_dns.h"
#include "runtime/platform/connection_kinds.h"

namespace ombrix {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// An open socket of the TCP or TLS probe; `destroy` aborts it from `cancel`.
struct OpenSocket {
  // -1 means no descriptor; destroy returns to it so that a second call cannot close a number the
  // system has since given to another file.
  int fd = -1;
  SSL* ssl = nullptr;
  std::unique_ptr<QSocketNotifier> notifier;
  // Set while waitFor is suspended on this socket, and empty otherwise.
  std::shared_ptr<SharedCompletion> waiting;
  bool destroyed = false;

  // May run more than once: cancel calls it, and the probe it wakes calls it again through forget.
  // The notifier goes first because it watches the descriptor, and the SSL object goes before the
  // descriptor it uses. `destroyed` has to be set before the waiter is completed, since waitFor
  // reads it on waking to tell an abort from a timeout.
  void destroy() {
    notifier.reset();
    if (ssl) SSL_free(ssl);
    ssl = nullptr;
    if (fd >= 0) ::close(fd);
    fd = -1;
    destroyed = true;
    if (waiting) waiting->complete();
  }
  // Frees what is left when destroy was not called. There is no waiter to wake, because a
  // suspended waitFor holds a shared_ptr to the socket and so keeps it alive.
  ~OpenSocket() {
    notifier.reset();
    if (ssl) SSL_free(ssl);
    if (fd >= 0) ::close(fd);
  }
};

// Builds the client for the health check and the public resolvers. The provider probe opens
// separate clients with the source DNS installed.
std::unique_ptr<http::HttpClient> makeOwnClient() {
  http::HttpClientOptions options;
  options.connectTimeout = IoSourceDiagnosticProbes::kConnectLimit;
  options.sendTimeout = IoSourceDiagnosticProbes::kReceiveLimit;
  options.receiveTimeout = IoSourceDiagnosticProbes::kReceiveLimit;
  return std::make_unique<http::HttpClient>(options);
}

}  // namespace

// Shared by the probes object and its running coroutines, each through a shared_ptr.
struct IoSourceDiagnosticProbes::State {
  SourceDiagnosticProbeSettings settings;
  std::unique_ptr<http::HttpClient> client = makeOwnClient();
  // Host name to the addresses of its last successful lookup. Empty answers are not stored, so a
  // later probe asks again.
  std::map<std::string, std::vector<std::string>> addressCache;
  // The sockets and provider clients in use now. Whoever inserts one takes it out again through
  // forget or closeClient, unless cancel has emptied the set first.
  std::set<std::shared_ptr<OpenSocket>> sockets;
  std::set<std::shared_ptr<http::HttpClient>> clients;
  // Set once by cancel and not reset, so a cancelled set of probes stays cancelled.
  bool cancelled = false;
};

namespace {

using State = IoSourceDiagnosticProbes::State;

DiagnosticLatency since(Steady::time_point start) {
  return std::chrono::duration_cast<DiagnosticLatency>(Steady::now() - start);
}

// The latency is taken at the moment of this call, so anything done between the work and the call
// counts too.
DiagnosticProbeResult measured(DiagnosticCheckStatus status, std::string code,
                               Steady::time_point start) {
  return DiagnosticProbeResult{status, std::move(code), since(start)};
}

// For answers found without any network work, such as an empty host; there is no latency to show.
DiagnosticProbeResult decided(DiagnosticCheckStatus status, std::string code) {
  return DiagnosticProbeResult{status, std::move(code), std::nullopt};
}

std::string hostOf(std::string_view uri) {
  const QUrl url(QString::fromUtf8(uri.data(), qsizetype(uri.size())));
  return url.host().toStdString();
}

std::string schemeOf(std::string_view uri) {
  const QUrl url(QString::fromUtf8(uri.data(), qsizetype(uri.size())));
  return asciiLowered(url.scheme().toStdString());
}

bool isTimeout(const http::HttpException& e) {
  return e.kind() == http::HttpErrorKind::connectionTimeout ||
         e.kind() == http::HttpErrorKind::sendTimeout ||
         e.kind() == http::HttpErrorKind::receiveTimeout;
}

// The kind covers a refused certificate, while other TLS troubles are told by their curl code. The
// provider probe asks this before its general connection test.
bool isTlsError(const http::HttpException& e) {
  if (e.kind() == http::HttpErrorKind::badCertificate) return true;
  switch (e.curlCode()) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return true;
    default:
      return false;
  }
}

// The three texts stand for lookups that failed without a curl code of their own. They are matched
// by their beginning, so rewording them where they are thrown changes the reported code.
bool isLookupFailure(const http::HttpException& e) {
  if (e.curlCode() == CURLE_COULDNT_RESOLVE_HOST) return true;
  const std::string_view text = e.what();
  return text.starts_with("Source DNS returned no address") ||
         text.starts_with("Selected DNS returned no address") ||
         text.starts_with("No IPv6 address for");
}

// ---- sockets

enum class Waited { ready, timeout, destroyed };

// Suspends until the descriptor is ready, the limit passes or destroy is called. All three
// complete the same SharedCompletion; afterwards `destroyed` is checked first, then `outcome`,
// which starts as timeout and is changed only by the notifier. The socket is passed as a
// shared_ptr so that it stays alive across the suspension. One wait at a time per socket, because
// notifier and waiting are single fields.
QCoro::Task<Waited> waitFor(std::shared_ptr<OpenSocket> socket, QSocketNotifier::Type type,
                            milliseconds limit) {
  if (socket->destroyed || socket->fd < 0) co_return Waited::destroyed;
  // handshake passes the time left to its deadline, which may already be zero or negative.
  if (limit <= milliseconds(0)) co_return Waited::timeout;
  auto done = std::make_shared<SharedCompletion>();
  auto outcome = std::make_shared<Waited>(Waited::timeout);
  socket->notifier = std::make_unique<QSocketNotifier>(socket->fd, type);
  QSocketNotifier* notifier = socket->notifier.get();
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, done, outcome] {
    // The notifier is level-triggered and would fire again and again until the coroutine gets to
    // run and remove it.
    notifier->setEnabled(false);
    // The timer or destroy came first, so the recorded outcome stays as it is.
    if (done->isDone()) return;
    *outcome = Waited::ready;
    done->complete();
  });
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [done] { done->complete(); });
  timer.start(limit);
  // From here on destroy can wake this wait.
  socket->waiting = done;
  co_await done->wait();
  timer.stop();
  socket->waiting.reset();
  socket->notifier.reset();
  // Tested before the outcome, since an abort leaves that at its initial timeout.
  if (socket->destroyed) co_return Waited::destroyed;
  co_return *outcome;
}

enum class Connected { ok, timeout, failed };

// Accepts a numeric IPv4 or IPv6 address and returns false for a host name; lookups happen
// earlier, in cachedAddress. `length` must match the family, as connect uses it to read the
// structure.
bool fillAddress(const std::string& address, int port, sockaddr_storage& out, socklen_t& length) {
  // Zeroing also clears the IPv6 flow and scope fields, which are not set below.
  out = {};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(uint16_t(port));
    length = sizeof(sockaddr_in);
    return true;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
  if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(uint16_t(port));
    length = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

// Opens a TCP connection within the connect limit; the socket is recorded
// in the probe set while it is open.
QCoro::Task<Connected> connectSocket(std::shared_ptr<State> state,
                                     std::shared_ptr<OpenSocket> socket, std::string address,
                                     int port) {
  sockaddr_storage target{};
  socklen_t length = 0;
  if (!fillAddress(address, port, target, length)) co_return Connected::failed;
  // Non-blocking, so connect returns at once and the wait happens in waitFor with a time limit.
  socket->fd = ::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket->fd < 0) co_return Connected::failed;
  // Registered before connect so that cancel can reach the socket during the wait. The caller
  // removes it with forget, whatever the outcome.
  state->sockets.insert(socket);
  if (::connect(socket->fd, reinterpret_cast<sockaddr*>(&target), length) == 0)
    co_return Connected::ok;
  // EINPROGRESS is the normal answer of a non-blocking connect; another error means the attempt
  // has already failed. errno must be read before any other call can change it.
  if (errno != EINPROGRESS) co_return Connected::failed;
  const Waited waited =
      co_await waitFor(socket, QSocketNotifier::Write, IoSourceDiagnosticProbes::kConnectLimit);
  if (waited == Waited::timeout) co_return Connected::timeout;
  if (waited == Waited::destroyed) co_return Connected::failed;
  // Writable only means that the attempt has ended, and a refused connection makes the socket
  // writable as well. SO_ERROR tells which of the two happened.
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(socket->fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
    co_return Connected::failed;
  co_return Connected::ok;
}

// Ends the use of a socket after success and failure alike. After a cancel the set no longer holds
// it and destroy has run, so nothing is left to release.
void forget(State& state, const std::shared_ptr<OpenSocket>& socket) {
  state.sockets.erase(socket);
  socket->destroy();
}

struct SslContextFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};

// Trusts the system's default certificate paths and, when the settings name a CA file, that file
// in addition. Throws when no context can be created.
std::unique_ptr<SSL_CTX, SslContextFree> makeSslContext(const State& state) {
  std::unique_ptr<SSL_CTX, SslContextFree> ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) throw std::runtime_error("TLS is not available");
  SSL_CTX_set_default_verify_paths(ctx.get());
  if (state.settings.caFile)
    SSL_CTX_load_verify_locations(ctx.get(), state.settings.caFile->c_str(), nullptr);
  // With SSL_VERIFY_PEER a client handshake fails on a certificate that does not verify, and that
  // failure is what the TLS probe is after.
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  return ctx;
}

enum class Handshake { ok, timeout, rejected, socketError };

// Drives SSL_connect on the non-blocking socket until it succeeds, fails or runs out of time.
// `ctx` is a plain pointer that the caller keeps alive during the handshake. The SSL object is
// stored in the socket, so destroy frees it and this coroutine must not touch it after an abort.
QCoro::Task<Handshake> handshake(std::shared_ptr<OpenSocket> socket, SSL_CTX* ctx,
                                 std::string host) {
  socket->ssl = SSL_new(ctx);
  if (!socket->ssl) co_return Handshake::socketError;
  SSL_set_fd(socket->ssl, socket->fd);
  in6_addr ip6{};
  in_addr ip4{};
  const bool literal =
      inet_pton(AF_INET, host.c_str(), &ip4) == 1 || inet_pton(AF_INET6, host.c_str(), &ip6) == 1;
  if (literal) {
    // For an address literal the certificate has to name that IP address. No server name is sent,
    // because the TLS server name extension does not allow literals.
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(socket->ssl), host.c_str());
  } else {
    // The server name lets a host with several certificates pick the right one, and SSL_set1_host
    // makes verification compare the name. Without the second call a valid certificate for some
    // other host would pass.
    SSL_set_tlsext_host_name(socket->ssl, host.c_str());
    SSL_set1_host(socket->ssl, host.c_str());
  }
  // One deadline for the whole handshake: each round waits for what is left, so a slow server
  // cannot stretch the limit by sending little pieces.
  const auto deadline = Steady::now() + IoSourceDiagnosticProbes::kConnectLimit;
  while (true) {
    // destroy sets `ssl` to null, so this test has to come before the pointer is used again.
    if (socket->destroyed) co_return Handshake::socketError;
    // SSL_get_error also looks at the thread's error queue; an old entry left there could make a
    // plain "want read" look like a failure.
    ERR_clear_error();
    const int rc = SSL_connect(socket->ssl);
    if (rc == 1) co_return Handshake::ok;
    const int error = SSL_get_error(socket->ssl, rc);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Steady::now());
      // The direction follows what OpenSSL asks for, which may be reading or writing at any stage
      // of the handshake.
      const Waited waited = co_await waitFor(
          socket, error == SSL_ERROR_WANT_READ ? QSocketNotifier::Read : QSocketNotifier::Write,
          left);
      if (waited == Waited::timeout) co_return Handshake::timeout;
      if (waited == Waited::destroyed) co_return Handshake::socketError;
      continue;
    }
    if (error == SSL_ERROR_SSL) co_return Handshake::rejected;
    // The connection may break off after verification has already failed; the verify result still
    // marks that as a rejection rather than a socket error.
    if (SSL_get_verify_result(socket->ssl) != X509_V_OK) co_return Handshake::rejected;
    co_return Handshake::socketError;
  }
}

// ---- lookups

QCoro::Task<std::optional<std::string>> cachedAddress(std::shared_ptr<State> state,
                                                      std::string host) {
  // Returns the first cached address, or looks the host up and caches the answer. A timeout, an
  // error and an empty answer all end as nullopt, which the TCP and TLS probes report as
  // "dns_lookup_failed".
  auto cached = state->addressCache.find(host);
  if (cached != state->addressCache.end() && !cached->second.empty()) {
    // A copy: returning the element itself would move it out of the cache.
    std::optional<std::string> first = cached->second.front();
    co_return first;
  }
  try {
    auto lookup = state->settings.systemLookup(host);
    auto limited =
        withTimeout(std::move(lookup), IoSourceDiagnosticProbes::kLookupLimit, "system lookup");
    std::vector<std::string> found = co_await std::move(limited);
    if (found.empty()) co_return std::nullopt;
    // The whole list is stored, although only its first entry is handed out.
    state->addressCache[host] = found;
    std::optional<std::string> first = found.front();
    co_return first;
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

// ---- bounded HTTP

class BodyLimitReached : public std::runtime_error {
 public:
  // Thrown by the chunk callback to stop a transfer that has delivered enough; boundedGet turns it
  // back into a normal answer.
  BodyLimitReached() : std::runtime_error("diagnostic body limit reached") {}
};

struct BoundedAnswer {
  int status = 0;
  std::string body;
};

// What the callbacks of one transfer collect. They hold it by shared_ptr, so it lives as long as
// either they or the coroutine need it, and the mutex lets them run on another thread than the
// coroutine.
struct BodySink {
  std::mutex mutex;
  int status = 0;
  std::string body;
  bool full = false;
};

// Sends `request` and keeps at most the first 64 KiB of the body; reaching
// the limit ends the transfer, which drops the rest of it.
QCoro::Task<BoundedAnswer> boundedGet(std::shared_ptr<http::HttpClient> client,
                                      http::HttpRequest request) {
  auto sink = std::make_shared<BodySink>();
  request.responseType = http::ResponseType::stream;
  // Accepts every status, so that a 403 or 503 comes back as an answer with its code instead of an
  // exception.
  request.validateStatus = [](int) { return true; };
  request.onHeaders = [sink](const http::HttpResponse& head) {
    std::lock_guard lock(sink->mutex);
    sink->status = head.status;
    // If headers arrive more than once in a transfer, the body starts afresh and the last status
    // counts.
    sink->body.clear();
  };
  request.onChunk = [sink](std::string_view piece) {
    std::lock_guard lock(sink->mutex);
    // Cannot go below zero, because the append never exceeds the room. With 60 KiB held, a piece
    // of 10 KiB adds 4 KiB and then ends the transfer.
    const size_t room = IoSourceDiagnosticProbes::kBodyLimit - sink->body.size();
    sink->body.append(piece.substr(0, room));
    if (sink->body.size() >= IoSourceDiagnosticProbes::kBodyLimit) {
      sink->full = true;
      throw BodyLimitReached();
    }
  };
  BoundedAnswer answer;
  try {
    http::HttpResponse response = co_await client->send(request);
    answer.status = response.status;
  } catch (const http::HttpException& e) {
    std::lock_guard lock(sink->mutex);
    // The stop from onChunk comes back as an HttpException of kind unknown. Both tests are needed:
    // a timeout or cancellation is passed on even if the body was already full.
    if (!sink->full || e.kind() != http::HttpErrorKind::unknown) throw;
    // There is no response object on this path, so the status seen with the headers is used.
    answer.status = sink->status;
  }
  std::lock_guard lock(sink->mutex);
  answer.body = std::move(sink->body);
  co_return answer;
}

// Opens a client for a single provider request and registers it for cancel. The source DNS is
// installed before the client is handed out, so the request already goes through it. Pair with
// closeClient.
std::shared_ptr<http::HttpClient> openProviderClient(State& state, bool ipv6Only) {
  http::HttpClientOptions options;
  options.connectTimeout = IoSourceDiagnosticProbes::kProviderConnectLimit;
  options.sendTimeout = IoSourceDiagnosticProbes::kReceiveLimit;
  options.receiveTimeout = IoSourceDiagnosticProbes::kReceiveLimit;
  auto client = std::make_shared<http::HttpClient>(options);
  installSourceDns(*client, ipv6Only);
  state.clients.insert(client);
  return client;
}

// After a cancel the client has been closed and removed already; the erase then finds nothing.
void closeClient(State& state, const std::shared_ptr<http::HttpClient>& client) {
  client->close();
  state.clients.erase(client);
}

// Going through QString replaces invalid UTF-8 by the replacement character. The body limit may
// cut a character in half, and strict JSON parsing would throw on the broken bytes.
std::string decodedText(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdString();
}

// Fetches the start of the source's address and judges it as an account answer or as a playlist. A
// request that fails gives a code by kind, a status outside 200 to 299 gives "http_" and its
// number, and a body that does not fit gives "unexpected_response" or "invalid_m3u". For a
// playlist with an account address it calls itself once more to read the account.
QCoro::Task<ProviderDiagnosticResult> providerProbe(std::shared_ptr<State> state,
                                                    SourceDiagnosticTarget target) {
  const auto start = Steady::now();
  SourceDnsPreferences::instance().registerSourceHost(target.uri);
  // Takes the latency when called, so it covers the time up to the failure.
  auto failed = [&start](std::string code) {
    return ProviderDiagnosticResult{measured(DiagnosticCheckStatus::failed, std::move(code), start),
                                    std::nullopt};
  };

  http::HttpRequest request = http::HttpRequest::get(target.uri);
  request.maxRedirects = 3;
  request.decompress = false;
  // Asks for just as many bytes as boundedGet keeps. A server that ignores the range sends
  // everything and is cut off there; one that honours it answers 206, which the later status test
  // accepts.
  request.header("range", "bytes=0-" + std::to_string(IoSourceDiagnosticProbes::kBodyLimit - 1));
  request.caFile = state->settings.caFile;

  BoundedAnswer answer;
  std::shared_ptr<http::HttpClient> client = openProviderClient(*state, false);
  try {
    answer = co_await boundedGet(client, request);
  } catch (const http::HttpException& e) {
    closeClient(*state, client);
    // From specific to general: the tests on curl codes and texts come before the test for a
    // connection error, which would otherwise take in TLS and lookup failures of that kind.
    if (isTimeout(e)) co_return failed("http_timeout");
    if (isTlsError(e)) co_return failed("tls_failed");
    if (isLookupFailure(e)) co_return failed("dns_lookup_failed");
    if (e.kind() == http::HttpErrorKind::connectionError ||
        e.kind() == http::HttpErrorKind::cancelled)
      co_return failed("connection_failed");
    co_return failed("http_failed");
  }
  closeClient(*state, client);

  // A 5xx answer is tried once more over IPv6, and only a 2xx replaces the first answer: 503 then
  // 200 goes on with the 200, while 503 then 404 is still reported as "http_503". The cancel test
  // matters because a client opened after cancel would not be closed by it.
  if (answer.status >= 500 && answer.status <= 599 && !state->cancelled) {
    std::shared_ptr<http::HttpClient> retry = openProviderClient(*state, true);
    http::HttpRequest again = request;
    again.ipVersion = http::IpVersion::v6;
    try {
      BoundedAnswer second = co_await boundedGet(retry, again);
      if (second.status >= 200 && second.status <= 299) answer = std::move(second);
    } catch (const std::exception&) {
      // A failed repeat leaves the first answer in place.
    }
    closeClient(*state, retry);
  }
  // Fixed here, so it includes the IPv6 repeat but not the parsing or the nested account request
  // below.
  const DiagnosticLatency latency = since(start);
  auto result = [&latency](DiagnosticCheckStatus status, std::string code) {
    return DiagnosticProbeResult{status, std::move(code), latency};
  };

  if (answer.status < 200 || answer.status > 299) {
    co_return ProviderDiagnosticResult{
        result(DiagnosticCheckStatus::failed, "http_" + std::to_string(answer.status)),
        std::nullopt};
  }
  const std::string text = decodedText(answer.body);
  if (target.isXtream()) {
    try {
      const nlohmann::json json = nlohmann::json::parse(text);
      // Thrown to reach the same handlers as a parse error; they are empty, and control falls to
      // "unexpected_response".
      if (!json.is_object()) throw FormatException("not an object");
      const XtreamAccountInfo info = XtreamAccountInfo::fromJson(json);
      DiagnosticAccount account;
      account.status = IoSourceDiagnosticProbes::canonicalAccountStatus(info.status);
      account.expiresAt = info.expiry;
      account.activeConnections = info.activeConnections;
      account.maxConnections = info.maxConnections;
      if (account.status == "active")
        co_return ProviderDiagnosticResult{result(DiagnosticCheckStatus::passed, "ok"), account};
      // The account is returned with the failure too, so its expiry and connection counts can
      // still be shown. The code becomes "account_expired", for instance.
      co_return ProviderDiagnosticResult{
          result(DiagnosticCheckStatus::failed, "account_" + account.status), account};
    } catch (const nlohmann::json::exception&) {
    } catch (const FormatException&) {
    } catch (const TypeError&) {
    }
    co_return ProviderDiagnosticResult{result(DiagnosticCheckStatus::failed, "unexpected_response"),
                                       std::nullopt};
  }

  // Blank characters before the header are tolerated; a body of blanks alone becomes an empty
  // playlist.
  const size_t first = text.find_first_not_of(" \t\r\n\f\v");
  const std::string playlist = first == std::string::npos ? std::string() : text.substr(first);
  std::optional<DiagnosticAccount> account;
  if (target.accountUri && !state->cancelled) {
    SourceDiagnosticTarget derived{"xtream", *target.accountUri, std::nullopt, target.catalogue};
    ProviderDiagnosticResult nested = co_await providerProbe(state, std::move(derived));
    // Only the account is taken over. If the nested request fails it stays empty, and the verdict
    // on the playlist does not change.
    account = std::move(nested.account);
  }
  // The tag must be followed by white space or the end, so "#EXTM3U8" does not match and is left
  // to the parser below.
  static const std::regex header(R"(^#EXTM3U(?:\s|$))");
  bool valid = std::regex_search(playlist, header);
  // A list without the header still passes when the parser finds at least one entry in it. As a
  // second step this spares the parse for lists that have the header.
  if (!valid) {
    try {
      valid = !M3uParser::parse(playlist).empty();
    } catch (const std::exception&) {
      valid = false;
    }
  }
  co_return ProviderDiagnosticResult{
      result(valid ? DiagnosticCheckStatus::passed : DiagnosticCheckStatus::failed,
             valid ? "ok" : "invalid_m3u"),
      account};
}

// Keeps scheme, host and port of the base and drops its path: a base with port 8443 and path "/v1"
// gives the same host and port with "/api/health". A missing port is -1 in QUrl, and setting -1
// leaves it out again.
std::string healthUrlFromBase(const std::string& base) {
  const QUrl url(QString::fromStdString(base));
  QUrl root;
  root.setScheme(url.scheme());
  root.setHost(url.host());
  root.setPort(url.port());
  root.setPath(QStringLiteral("/api/health"));
  return root.toString().toStdString();
}

}  // namespace

SourceDiagnosticProbeSettings SourceDiagnosticProbeSettings::defaults() {
  SourceDiagnosticProbeSettings settings;
  settings.healthUrl = healthUrlFromBase(ApiConfig::baseUrl());
  settings.publicResolvers = DnsOverHttpsEndpoints::current();
  // Taken from the resolver settings, so it has to follow their assignment above. The same file
  // then serves the health, provider and TLS checks.
  settings.caFile = settings.publicResolvers.caFile;
  settings.connectionKinds = [] { return currentConnectionKinds(); };
  settings.systemLookup = [](std::string host) { return systemSourceLookup(std::move(host)); };
  return settings;
}

IoSourceDiagnosticProbes::IoSourceDiagnosticProbes(SourceDiagnosticProbeSettings settings)
    : state_(std::make_shared<State>()) {
  state_->settings = std::move(settings);
}

// Does not cancel: running probes hold State themselves and go on to their end. Call cancel first
// to abort them.
IoSourceDiagnosticProbes::~IoSourceDiagnosticProbes() = default;

bool IoSourceDiagnosticProbes::isCancelled() const { return state_->cancelled; }

// Counts what is registered now; the client for health checks and public resolvers is not
// included.
size_t IoSourceDiagnosticProbes::openConnectionCount() const {
  return state_->sockets.size() + state_->clients.size();
}

// A failure to read the kinds is a warning of type "unknown", since it does not show that the
// device is offline. "none" wins over any other kind in the set.
QCoro::Task<DiagnosticConnectionResult> IoSourceDiagnosticProbes::connection() {
  // The coroutine works on its own reference to State instead of `this`, which may be gone when it
  // resumes; the other probes do the same.
  auto state = state_;
  const auto start = Steady::now();
  std::set<std::string> kinds;
  try {
    kinds = state->settings.connectionKinds();
  } catch (const std::exception&) {
    co_return DiagnosticConnectionResult{
        "unknown", measured(DiagnosticCheckStatus::warning, "connection_unknown", start)};
  }
  if (kinds.count("none"))
    co_return DiagnosticConnectionResult{"offline",
                                         measured(DiagnosticCheckStatus::failed, "offline", start)};
  co_return DiagnosticConnectionResult{connectionTypeOf(kinds),
                                       measured(DiagnosticCheckStatus::passed, "ok", start)};
}

// Any answer of the health address counts as reached, but only 200 to 299 passes; a 503 is
// reported as "http_503". Cancelling closes the client used here, and a request that ends as
// cancelled has its own code.
QCoro::Task<DiagnosticProbeResult> IoSourceDiagnosticProbes::ombrixService() {
  auto state = state_;
  const auto start = Steady::now();
  http::HttpRequest request = http::HttpRequest::get(state->settings.healthUrl);
  request.validateStatus = [](int) { return true; };
  request.caFile = state->settings.caFile;
  try {
    auto sending = state->client->send(request);
    const http::HttpResponse response = co_await std::move(sending);
    if (response.status >= 200 && response.status <= 299)
      co_return measured(DiagnosticCheckStatus::passed, "ok", start);
    co_return measured(DiagnosticCheckStatus::failed, "http_" + std::to_string(response.status),
                       start);
  } catch (const http::HttpException& e) {
    if (isTimeout(e)) co_return measured(DiagnosticCheckStatus::failed, "timeout", start);
    if (e.kind() == http::HttpErrorKind::cancelled)
      co_return measured(DiagnosticCheckStatus::failed, "cancelled", start);
    co_return measured(DiagnosticCheckStatus::failed, "connection_failed", start);
  }
}

// Asks the system resolver each time without reading the cache, so the latency is that of a real
// lookup. A good answer is stored for the TCP and TLS probes, which then measure without a lookup
// of their own.
QCoro::Task<DiagnosticProbeResult> IoSourceDiagnosticProbes::systemDns(std::string host) {
  auto state = state_;
  const auto start = Steady::now();
  if (host.empty()) co_return decided(DiagnosticCheckStatus::failed, "invalid_host");
  std::vector<std::string> found;
  try {
    auto lookup = state->settings.systemLookup(host);
    auto limited = withTimeout(std::move(lookup), kLookupLimit, "system lookup");
    // The timeout handler has to stay ahead of the general one, which would otherwise report it as
    // "dns_lookup_failed".
    found = co_await std::move(limited);
  } catch (const TimeoutException&) {
    co_return measured(DiagnosticCheckStatus::failed, "dns_timeout", start);
  } catch (const std::exception&) {
    co_return measured(DiagnosticCheckStatus::failed, "dns_lookup_failed", start);
  }
  if (found.empty()) co_return measured(DiagnosticCheckStatus::failed, "dns_no_answer", start);
  state->addressCache[host] = found;
  co_return measured(DiagnosticCheckStatus::passed, "ok", start);
}

// Sends a DNS query over HTTPS with GET, where the message travels in the "dns" parameter as
// URL-safe base64 without padding. Trouble with a public resolver is a warning and not a failure,
// apart from an empty host. dnsQuery runs outside the try, so its FormatException for a malformed
// host reaches the caller.
QCoro::Task<DiagnosticProbeResult> IoSourceDiagnosticProbes::publicDns(
    DiagnosticDnsResolver resolver, std::string host) {
  auto state = state_;
  const auto start = Steady::now();
  if (host.empty()) co_return decided(DiagnosticCheckStatus::failed, "invalid_host");
  const std::string query = dnsQuery(host);
  const QByteArray encoded =
      QByteArray(query.data(), qsizetype(query.size()))
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  http::HttpRequest request = http::HttpRequest::get(
      state->settings.publicResolvers.forResolver(resolver), {{"dns", encoded.toStdString()}});
  request.header("Accept", "application/dns-message");
  request.validateStatus = [](int) { return true; };
  request.caFile = state->settings.caFile;
  try {
    auto sending = state->client->send(request);
    const http::HttpResponse response = co_await std::move(sending);
    const std::string& body = response.body;
    // Reads the DNS header without decoding the records: at least 12 bytes, response code 0 in the
    // low half of byte 3, and an answer count above 0 in bytes 6 and 7, high byte first. Bytes 0
    // and 2 there mean two answers. The size test must stay first, as it guards the indexing.
    if (response.status == 200 && body.size() >= 12 && (uint8_t(body[3]) & 0x0F) == 0 &&
        ((uint16_t(uint8_t(body[6])) << 8) | uint8_t(body[7])) > 0)
      co_return measured(DiagnosticCheckStatus::passed, "ok", start);
    if (response.status == 200)
      co_return measured(DiagnosticCheckStatus::warning, "dns_no_answer", start);
    co_return measured(DiagnosticCheckStatus::warning, "http_" + std::to_string(response.status),
                       start);
  } catch (const http::HttpException& e) {
    if (isTimeout(e)) co_return measured(DiagnosticCheckStatus::warning, "timeout", start);
    if (e.kind() == http::HttpErrorKind::cancelled)
      co_return measured(DiagnosticCheckStatus::warning, "cancelled", start);
    co_return measured(DiagnosticCheckStatus::warning, "connection_failed", start);
  }
}

// Not a coroutine itself: State is handed to cachedAddress by value, so the task does not depend
// on this object.
QCoro::Task<std::optional<std::string>> IoSourceDiagnosticProbes::addressFor(std::string host) {
  return cachedAddress(state_, std::move(host));
}

// The time includes the lookup when the host is not cached yet; running systemDns first leaves
// mostly the connect time. A connection aborted by cancel is reported as "tcp_failed".
QCoro::Task<DiagnosticProbeResult> IoSourceDiagnosticProbes::tcp(std::string uri) {
  auto state = state_;
  const auto start = Steady::now();
  auto finding = cachedAddress(state, hostOf(uri));
  const std::optional<std::string> address = co_await std::move(finding);
  if (!address) co_return measured(DiagnosticCheckStatus::failed, "dns_lookup_failed", start);
  auto socket = std::make_shared<OpenSocket>();
  auto connecting = connectSocket(state, socket, *address, portOf(uri));
  const Connected connected = co_await std::move(connecting);
  // Taken before the clean-up so that closing the socket is not counted.
  const DiagnosticLatency latency = since(start);
  forget(*state, socket);
  if (connected == Connected::ok)
    co_return DiagnosticProbeResult{DiagnosticCheckStatus::passed, "ok", latency};
  co_return DiagnosticProbeResult{DiagnosticCheckStatus::failed,
                                  connected == Connected::timeout ? "tcp_timeout" : "tcp_failed",
                                  latency};
}

// Opens a connection of its own, so the latency covers TCP and the handshake together. A TCP
// failure or timeout at this point is "tls_failed"; the tcp probe is the one that tells them
// apart. Another scheme than https is "unavailable" and not a failure.
QCoro::Task<DiagnosticProbeResult> IoSourceDiagnosticProbes::tls(std::string uri) {
  auto state = state_;
  const auto start = Steady::now();
  if (schemeOf(uri) != "https") co_return decided(DiagnosticCheckStatus::unavailable, "not_https");
  const std::string host = hostOf(uri);
  auto finding = cachedAddress(state, host);
  const std::optional<std::string> address = co_await std::move(finding);
  if (!address) co_return measured(DiagnosticCheckStatus::failed, "dns_lookup_failed", start);
  auto socket = std::make_shared<OpenSocket>();
  auto connecting = connectSocket(state, socket, *address, portOf(uri));
  const Connected connected = co_await std::move(connecting);
  if (connected != Connected::ok) {
    forget(*state, socket);
    co_return measured(DiagnosticCheckStatus::failed, "tls_failed", start);
  }
  // Kept in this frame until the handshake has ended, because handshake gets a plain pointer to
  // it.
  auto ctx = makeSslContext(*state);
  auto shaking = handshake(socket, ctx.get(), host);
  const Handshake shaken = co_await std::move(shaking);
  const DiagnosticLatency latency = since(start);
  forget(*state, socket);
  switch (shaken) {
    case Handshake::ok:
      co_return DiagnosticProbeResult{DiagnosticCheckStatus::passed, "ok", latency};
    case Handshake::timeout:
      co_return DiagnosticProbeResult{DiagnosticCheckStatus::failed, "tls_timeout", latency};
    case Handshake::rejected:
      co_return DiagnosticProbeResult{DiagnosticCheckStatus::failed, "tls_certificate", latency};
    case Handshake::socketError:
      break;
  }
  co_return DiagnosticProbeResult{DiagnosticCheckStatus::failed, "tls_failed", latency};
}

QCoro::Task<ProviderDiagnosticResult> IoSourceDiagnosticProbes::provider(
    SourceDiagnosticTarget target) {
  return providerProbe(state_, std::move(target));
}

// Aborts what is running; a second call returns at once. Sockets and clients are copied and the
// sets emptied first, because waking a probe can make it call forget or closeClient, which would
// change a set during the loop.
QCoro::Task<void> IoSourceDiagnosticProbes::cancel() {
  State& state = *state_;
  if (state.cancelled) co_return;
  // Set before anything is woken, so a provider probe that resumes does not start its IPv6 repeat
  // or the account request.
  state.cancelled = true;
  const auto sockets = state.sockets;
  state.sockets.clear();
  for (const auto& socket : sockets) socket->destroy();
  const auto clients = state.clients;
  state.clients.clear();
  for (const auto& client : clients) client->close();
  state.client->close();
}

// Builds a query message for one host name. Each label is written as its length and its bytes:
// "example.com" becomes 7, "example", 3, "com". An empty label, as in "a..b" or after a trailing
// dot, a label over 63 bytes and non-ASCII text throw FormatException, so international names must
// arrive already converted.
std::string IoSourceDiagnosticProbes::dnsQuery(std::string_view host) {
  std::string out;
  const auto id = uint16_t(QRandomGenerator::global()->bounded(65535));
  out.push_back(char(id >> 8));
  out.push_back(char(id & 0xFF));
  // The length is given because the literal contains zero bytes, at the first of which a plain C
  // string would end. With the 2 bytes of the id this makes the 12-byte header.
  out += std::string("\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
  size_t from = 0;
  while (true) {
    const size_t dot = host.find('.', from);
    const std::string_view label =
        host.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from);
    if (label.empty() || label.size() > 63) throw FormatException("Invalid DNS hostname");
    for (const char c : label)
      if (static_cast<unsigned char>(c) > 0x7F) throw FormatException("Invalid DNS hostname");
    out.push_back(char(label.size()));
    out.append(label);
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  // Starts with the zero byte that closes the name, so the explicit length is needed here as well;
  // without it nothing would be appended.
  out += std::string("\x00\x00\x01\x00\x01", 5);
  return out;
}

// QUrl gives -1 for a missing port; that and an explicit 0 fall back to 443 for https and to 80
// for any other scheme.
int IoSourceDiagnosticProbes::portOf(std::string_view uri) {
  const QUrl url(QString::fromUtf8(uri.data(), qsizetype(uri.size())));
  const int port = url.port();
  if (port > 0) return port;
  return asciiLowered(url.scheme().toStdString()) == "https" ? 443 : 80;
}

// Ignores case and surrounding blanks, so " Active " is "active". Everything outside the four
// known words becomes "unknown", which keeps the "account_" codes of the provider probe to a fixed
// set.
std::string IoSourceDiagnosticProbes::canonicalAccountStatus(std::string_view text) {
  const std::string status = asciiLowered(trimmedAscii(text));
  if (status == "active" || status == "expired" || status == "disabled" || status == "banned")
    return status;
  return "unknown";
}

// The order of the list decides when several kinds are present: wifi with vpn gives "wifi", and
// "vpn" appears only without the three before it. An empty set gives "other".
std::string IoSourceDiagnosticProbes::connectionTypeOf(const std::set<std::string>& kinds) {
  for (const char* kind : {"ethernet", "wifi", "mobile", "vpn"})
    if (kinds.count(kind)) return kind;
  return "other";
}

}  // namespace ombrix
