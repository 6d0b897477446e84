/*
 * Runs HTTP transfers on one network thread that drives a libcurl multi handle. Calls from other
 * threads fill queues under a mutex and wake that thread, which takes the queues, adds and cancels
 * transfers, lets libcurl work, collects finished ones and checks the time limits. Meanwhile
 * libcurl's callbacks build each response and note failures in its Transfer. Every ending goes
 * through finish, which removes the transfer and hands one result to its done callback. The
 * request's callbacks and done run on the network thread, so a slow one holds up all transfers.
 */
#include "runtime/http/curl_engine.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace ombrix::http::detail {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Caps what is kept of a rejected response's body at 1 MiB when the caller asked for a file or
// chunks; see onWrite.
constexpr size_t kErrorBodyLimit = 1 << 20;
constexpr long kReceiveBufferSize = 256L * 1024;

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The local static makes the initialisation run once, even if several engines are created on
// different threads at the same time.
void ensureCurlGlobal() { static CurlGlobal global; }

// Owns a curl_slist. libcurl keeps only the pointer it is given, so the list must live as long as
// the easy handle that uses it.
struct SList {
  curl_slist* list = nullptr;
  SList() = default;
  SList(const SList&) = delete;
  SList& operator=(const SList&) = delete;
  ~SList() { curl_slist_free_all(list); }
  void add(const std::string& s) {
    // A failed append returns null and leaves the old list intact; assigning that null would lose
    // and leak the list.
    if (auto* next = curl_slist_append(list, s.c_str())) list = next;
  }
};

bool hasLineBreakOrNul(std::string_view s) {
  // The length is given explicitly because the NUL is one of the characters searched for; without
  // it the set would end before the NUL.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Sorts libcurl codes into the caller's error kinds. Too many redirects and undecodable bodies
// don't get here, since finish handles them first.
HttpErrorKind kindOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      // The only libcurl time limit we set is the connect limit; the send and
      // receive limits are watched by the engine itself.
      return HttpErrorKind::connectionTimeout;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return HttpErrorKind::badCertificate;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_PROXY:
      return HttpErrorKind::connectionError;
    default:
      return HttpErrorKind::unknown;
  }
}

}  // namespace

// All state of one request. It is held by unique_ptr, so its address stays the same while it moves
// from the queue to the active map; libcurl holds that address as callback data.
struct Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  HttpRequest request;
  std::function<void(TransferResult)> done;

  std::string bodyBytes;
  SList headerList, resolveList, connectToList;
  // libcurl's detail of a failure; only read for a TLS handshake answered
  // by a port that does not speak TLS (see finish).
  char errorDetail[CURL_ERROR_SIZE] = {};

  // Response being built (network thread only).
  HttpResponse response;
  bool inHeaderBlock = false;
  // Set at the end of each header block, so onWrite knows whether the body that follows belongs to
  // the final answer.
  bool discardBody = false;  // a followed redirect or an informational answer
  bool accepted = false;     // the final status passed validateStatus
  bool finalHeadersSeen = false;
  int fd = -1;
  int64_t headerBytes = 0;

  // Takes precedence over libcurl's own code in finish, which would only say that a callback
  // aborted and not why.
  std::optional<HttpException> failure;  // set by a callback that aborted

  // Send/receive watch.
  bool connected = false;
  SteadyClock::time_point lastActivity;
  // The -1 means not sampled yet, so the first sample in checkTimeouts sets a baseline and doesn't
  // count as activity.
  curl_off_t seenUp = -1, seenDown = -1;
  int64_t lastProgress = -1;

  // This body runs before the members are destroyed, so the easy handle goes before the lists, the
  // body bytes and the error buffer it points to.
  ~Transfer() {
    if (fd >= 0) ::close(fd);
    if (easy) curl_easy_cleanup(easy);
  }
};

struct CurlEngine::Impl {
  EngineOptions options;
  CURLM* multi = nullptr;
  std::thread thread;

  // Held just long enough to fill or swap the queues. No callback runs under it, so a callback may
  // call start or cancel without deadlock.
  std::mutex mutex;  // guards the command queues below
  std::deque<std::unique_ptr<Transfer>> incoming;
  std::vector<std::pair<uint64_t, std::string>> cancels;
  std::optional<std::string> cancelAllReason;
  bool stopping = false;

  std::atomic<uint64_t> nextId{1};
  // Network thread only.
  std::unordered_map<uint64_t, std::unique_ptr<Transfer>> active;

  void wake() { curl_multi_wakeup(multi); }
  void run();
  void addTransfer(std::unique_ptr<Transfer> t);
  bool configure(Transfer& t);
  void finish(uint64_t id, std::optional<TransferResult> forced, CURLcode code);
  void checkTimeouts(SteadyClock::time_point now, long& waitMs);

  static size_t onHeader(char* data, size_t size, size_t n, void* user);
  static size_t onWrite(char* data, size_t size, size_t n, void* user);
  static int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t);
  static int onPrereq(void* user, char*, char*, int, int);
};

CurlEngine::CurlEngine(EngineOptions options) : impl_(std::make_unique<Impl>()) {
  ensureCurlGlobal();
  impl_->options = options;
  impl_->multi = curl_multi_init();
  // Zero or less leaves libcurl's own default in place.
  if (options.maxConnectionsPerHost > 0) {
    curl_multi_setopt(impl_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, options.maxConnectionsPerHost);
  }
  // Options and the multi handle are set before the thread starts, which then reads them without
  // the lock. The raw pointer stays valid because the destructor joins the thread before impl_ is
  // released.
  impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

// Transfers still queued or running end as cancelled with "client closed" before join returns. It
// must not run on the network thread, such as from a done callback, since a thread can't join
// itself.
CurlEngine::~CurlEngine() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->wake();
  impl_->thread.join();
  curl_multi_cleanup(impl_->multi);
}

uint64_t CurlEngine::start(HttpRequest request, std::function<void(TransferResult)> done) {
  auto t = std::make_unique<Transfer>();
  t->id = impl_->nextId++;
  t->request = std::move(request);
  t->done = std::move(done);
  // Read before the move, because t is empty afterwards.
  const auto id = t->id;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->incoming.push_back(std::move(t));
  }
  impl_->wake();
  return id;
}

// Only queues the request; the result reaches done later, on the network thread. An id that is
// unknown or already finished has no effect.
void CurlEngine::cancel(uint64_t id, std::string reason) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->cancels.emplace_back(id, std::move(reason));
  }
  impl_->wake();
}

void CurlEngine::cancelAll(std::string reason) {
  {
    std::lock_guard lock(impl_->mutex);
    // A second call before the network thread takes up the first replaces its reason.
    impl_->cancelAllReason = std::move(reason);
  }
  impl_->wake();
}

void CurlEngine::Impl::run() {
  for (;;) {
    std::deque<std::unique_ptr<Transfer>> added;
    std::vector<std::pair<uint64_t, std::string>> cancelled;
    std::optional<std::string> allReason;
    bool stop = false;
    {
      std::lock_guard lock(mutex);
      added.swap(incoming);
      cancelled.swap(cancels);
      allReason = std::exchange(cancelAllReason, std::nullopt);
      stop = stopping;
    }
    // New transfers are added before cancels are applied, so a start followed at once by its
    // cancel finds the transfer in the active map. On stop, this also lets queued transfers get
    // their result.
    for (auto& t : added) addTransfer(std::move(t));
    if (stop) allReason = "client closed";
    if (allReason) {
      // The ids are copied first because finish erases from the map, which would break a loop
      // running over it.
      std::vector<uint64_t> ids;
      for (auto& [id, _] : active) ids.push_back(id);
      for (auto id : ids) finish(id, HttpException::cancelled(*allReason), CURLE_OK);
    }
    for (auto& [id, reason] : cancelled) {
      if (active.count(id)) finish(id, HttpException::cancelled(reason), CURLE_OK);
    }
    if (stop) return;

    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      void* priv = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
      // Copied out before finish, since removing the easy handle from the multi handle invalidates
      // msg.
      const CURLcode code = msg->data.result;
      finish(static_cast<Transfer*>(priv)->id, std::nullopt, code);
    }
    long waitMs = 1000;
    checkTimeouts(SteadyClock::now(), waitMs);
    // Sleeps until a socket is ready, wake is called or the wait ends. A wake sent before the poll
    // begins makes it return at once, so commands queued since the swap above aren't left waiting.
    curl_multi_poll(multi, nullptr, 0, int(std::max(1L, waitMs)), nullptr);
  }
}

void CurlEngine::Impl::addTransfer(std::unique_ptr<Transfer> t) {
  const auto id = t->id;
  auto* raw = t.get();
  // Entered in the map before configure, because failures there are reported through finish, which
  // finds the transfer by id.
  active.emplace(id, std::move(t));
  if (!configure(*raw)) return;  // configure finished it already
  if (curl_multi_add_handle(multi, raw->easy) != CURLM_OK) {
    finish(id, HttpException(HttpErrorKind::unknown, "Could not start the request"), CURLE_OK);
  }
}

// Checks the request and sets up its easy handle. On false the transfer has been finished and
// destroyed, so neither t nor a pointer to it may be used afterwards.
bool CurlEngine::Impl::configure(Transfer& t) {
  auto fail = [&](const std::string& message) {
    finish(t.id, HttpException(HttpErrorKind::unknown, message), CURLE_OK);
    return false;
  };
  HttpRequest& r = t.request;
  // A line break in the method, address or a header could start a new line in the request, and a
  // NUL would cut the C string passed to libcurl short.
  if (hasLineBreakOrNul(r.method) || r.method.empty()) return fail("Invalid request method");
  if (hasLineBreakOrNul(r.url)) return fail("Invalid request address");
  for (const auto& [name, value] : r.headers.fields()) {
    if (name.empty() || hasLineBreakOrNul(name) || name.find(':') != std::string::npos ||
        hasLineBreakOrNul(value)) {
      return fail("Invalid request header");
    }
  }
  t.easy = curl_easy_init();
  if (!t.easy) return fail("Could not start the request");
  CURL* e = t.easy;
  // Lets run get from a finished easy handle back to its Transfer.
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorDetail);
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  // Stops libcurl from using signals for timeouts, which aren't suited to a program with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // The same limit for redirect targets, so a server can't send the transfer on to another scheme
  // such as file.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, options.idleConnectionSeconds);

  // Body.
  std::string contentType;
  if (auto* raw = std::get_if<RawBody>(&r.body)) {
    t.bodyBytes = std::move(raw->bytes);
    contentType = raw->contentType;
  } else if (auto* j = std::get_if<nlohmann::json>(&r.body)) {
    t.bodyBytes = j->dump();
    contentType = "application/json";
  } else if (auto* f = std::get_if<FormFields>(&r.body)) {
    t.bodyBytes = encodeQuery(*f);
    contentType = "application/x-www-form-urlencoded";
  }
  // Still true after the bytes were moved out above, since the variant keeps its alternative. An
  // empty RawBody therefore counts as a body too.
  const bool hasBody = !std::holds_alternative<std::monostate>(r.body);

  if (r.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (r.method == "GET" && !hasBody) {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    // POST without a body sends a length of 0. PUT with a body uses libcurl's POST handling with
    // the method name replaced, and DELETE without one replaces the name on a plain GET.
    if (hasBody || r.method == "POST") {
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.bodyBytes.size()));
      // libcurl doesn't copy these bytes, so bodyBytes must stay unchanged until the easy handle
      // is gone.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.bodyBytes.data());
    }
    if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  }

  // Headers: the caller's, in order; Content-Type from the body unless given;
  // no "Expect: 100-continue" round trip unless asked for.
  for (const auto& [name, value] : r.headers.fields()) {
    // For libcurl "Name:" removes a header, while "Name;" sends it with an empty value. Hence the
    // semicolon for an empty value here, and the bare colon below that drops Expect.
    t.headerList.add(value.empty() ? name + ";" : name + ": " + value);
  }
  if (!contentType.empty() && !r.headers.has("Content-Type")) {
    t.headerList.add("Content-Type: " + contentType);
  }
  if (!r.headers.has("Expect")) t.headerList.add("Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList.list);

  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(std::max(0, r.maxRedirects)));
  if (r.decompress) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");

  if (r.timeouts.connect && r.timeouts.connect->count() > 0) {
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(r.timeouts.connect->count()));
  } else {
    // libcurl's default is 300 s; "no limit" here means as long as the OS allows.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(24L * 3600 * 1000));
  }

  for (const auto& entry : r.resolve) t.resolveList.add(entry);
  if (t.resolveList.list) curl_easy_setopt(e, CURLOPT_RESOLVE, t.resolveList.list);
  for (const auto& entry : r.connectTo) t.connectToList.add(entry);
  if (t.connectToList.list) curl_easy_setopt(e, CURLOPT_CONNECT_TO, t.connectToList.list);
  curl_easy_setopt(e, CURLOPT_IPRESOLVE,
                   r.ipVersion == IpVersion::v4   ? CURL_IPRESOLVE_V4
                   : r.ipVersion == IpVersion::v6 ? CURL_IPRESOLVE_V6
                                                  : CURL_IPRESOLVE_WHATEVER);
  if (r.caFile) curl_easy_setopt(e, CURLOPT_CAINFO, r.caFile->c_str());
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, r.verifyTls ? 1L : 0L);
  // With 2 libcurl requires the certificate to match the host name; this is a separate check from
  // the trust chain above.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, r.verifyTls ? 2L : 0L);

  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  // Without this libcurl never calls the progress function.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Impl::onPrereq);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
  return true;
}

// libcurl calls this once the connection is ready and before the request is sent. The send and
// receive watch starts here, so the time spent connecting counts only against the connect limit.
int CurlEngine::Impl::onPrereq(void* user, char*, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  t->connected = true;
  t->lastActivity = SteadyClock::now();
  return CURL_PREREQFUNC_OK;
}

// Receives one header line per call. Any return value other than len makes libcurl abort the
// transfer, and the failure set beforehand tells finish why.
size_t CurlEngine::Impl::onHeader(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = size * n;
  t->headerBytes += int64_t(len);
  std::string_view line(data, len);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);

  if (line.substr(0, 5) == "HTTP/") {
    // A new response: a redirect hop, an informational answer or the final one.
    t->response.headers.clear();
    t->response.status = 0;
    if (auto sp = line.find(' '); sp != std::string_view::npos) {
      // Takes the three characters after the first space: "HTTP/2 404" gives 404. Without a space
      // the status stays 0.
      t->response.status = std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
    }
    t->inHeaderBlock = true;
    return len;
  }
  if (!line.empty()) {
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return len;
    auto trim = [](std::string_view s) {
      while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
      while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
      return s;
    };
    t->response.headers.add(std::string(trim(line.substr(0, colon))),
                            std::string(trim(line.substr(colon + 1))));
    return len;
  }
  // End of a header block.
  if (!t->inHeaderBlock) return len;  // trailers
  t->inHeaderBlock = false;
  const int status = t->response.status;
  if (status >= 100 && status < 200) {
    t->discardBody = true;
    return len;
  }
  // A 302 with Location is followed and its body dropped. Without Location, or with following
  // turned off, the same 302 is the final answer and goes to isAccepted.
  const bool redirect =
      status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  if (t->request.followRedirects && redirect && t->response.headers.has("Location")) {
    t->discardBody = true;  // libcurl follows it
    return len;
  }
  t->discardBody = false;
  t->finalHeadersSeen = true;
  // An exception must not pass through libcurl's C code. One thrown here counts as a rejected
  // status, which finish reports as a bad response.
  try {
    t->accepted = t->request.isAccepted(status);
  } catch (...) {
    t->accepted = false;
  }
  // Runs before the file is opened and before any body byte is handed on, so a consumer that
  // throws here leaves an existing file untouched.
  if (t->accepted && t->request.onHeaders) {
    HttpResponse head;
    head.status = status;
    head.headers = t->response.headers;
    char* effective = nullptr;
    if (curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
      head.effectiveUrl = effective;
    try {
      t->request.onHeaders(head);
    } catch (const std::exception& ex) {
      t->failure = HttpException(HttpErrorKind::unknown, ex.what());
      return 0;
    } catch (...) {
      t->failure = HttpException(HttpErrorKind::unknown, "Response header consumer failed");
      return 0;
    }
  }
  if (t->accepted && t->request.responseType == ResponseType::file) {
    if (t->fd >= 0) ::close(t->fd);
    // Opened only for an accepted status: an error answer neither creates the file nor empties an
    // existing one, and its body is kept in memory instead.
    t->fd = ::open(t->request.saveTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (t->fd < 0) {
      t->failure = HttpException(HttpErrorKind::unknown, "Could not create the download file");
      return 0;
    }
  }
  return len;
}

size_t CurlEngine::Impl::onWrite(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = size * n;
  if (t->discardBody || !t->finalHeadersSeen) return len;
  if (!t->accepted || t->request.responseType == ResponseType::bytes) {
    auto& body = t->response.body;
    if (!t->accepted && t->request.responseType != ResponseType::bytes) {
      // The inner min keeps the subtraction from wrapping below zero. With 1,000,000 bytes held
      // and 100,000 arriving, 48,576 are appended; the rest is dropped but still counted in
      // bodyBytes.
      body.append(data, std::min(len, kErrorBodyLimit - std::min(kErrorBodyLimit, body.size())));
    } else {
      body.append(data, len);
    }
    t->response.bodyBytes += int64_t(len);
    return len;
  }
  if (t->request.responseType == ResponseType::file) {
    size_t done = 0;
    // write may take fewer bytes than asked: if it takes 10,000 of 16,384, the next pass writes
    // the remaining 6,384. An interrupted call is simply repeated.
    while (done < len) {
      const ssize_t w = ::write(t->fd, data + done, len - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        t->failure = HttpException(HttpErrorKind::unknown, "Could not write the download file");
        return 0;
      }
      done += size_t(w);
    }
  } else if (t->request.onChunk) {
    try {
      t->request.onChunk(std::string_view(data, len));
    } catch (const std::exception& ex) {
      t->failure = HttpException(HttpErrorKind::unknown, ex.what());
      return 0;
    } catch (...) {
      t->failure = HttpException(HttpErrorKind::unknown, "Response body consumer failed");
      return 0;
    }
  }
  t->response.bodyBytes += int64_t(len);
  return len;
}

int CurlEngine::Impl::onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t,
                                 curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // A non-zero return makes libcurl abort, so a failure already noted ends the transfer here too.
  if (t->failure) return 1;
  if (t->request.onProgress && t->finalHeadersSeen && !t->discardBody && dlNow != t->lastProgress) {
    t->lastProgress = dlNow;
    try {
      // libcurl gives a total of 0 when the size isn't known, which reaches the caller as -1.
      t->request.onProgress(int64_t(dlNow), dlTotal > 0 ? int64_t(dlTotal) : -1);
    } catch (...) {
      t->failure = HttpException(HttpErrorKind::unknown, "Progress callback failed");
      return 1;
    }
  }
  return 0;
}

// Ends transfers that saw no traffic for their whole send or receive limit, and lowers waitMs so
// the poll wakes for the nearest deadline. With 300 ms left the wait drops from 1000 to 300.
void CurlEngine::Impl::checkTimeouts(SteadyClock::time_point now, long& waitMs) {
  std::vector<std::pair<uint64_t, HttpErrorKind>> expired;
  for (auto& [id, tp] : active) {
    Transfer& t = *tp;
    if (!t.connected) continue;
    curl_off_t up = 0, down = 0;
    curl_easy_getinfo(t.easy, CURLINFO_SIZE_UPLOAD_T, &up);
    curl_easy_getinfo(t.easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
    // libcurl's download size covers the body only; adding header bytes makes arriving headers
    // count as activity.
    down += t.headerBytes;
    if (up != t.seenUp || down != t.seenDown) {
      if (t.seenUp >= 0) t.lastActivity = now;
      t.seenUp = up;
      t.seenDown = down;
    }
    // The send limit holds while body bytes remain and no header has arrived. Without a body 0 < 0
    // is false, so the receive limit applies from the start.
    const bool sending = up < curl_off_t(t.bodyBytes.size()) && t.headerBytes == 0;
    const auto& limit = sending ? t.request.timeouts.send : t.request.timeouts.receive;
    if (!limit || limit->count() <= 0) continue;
    const auto left = std::chrono::duration_cast<Millis>(t.lastActivity + *limit - now).count();
    if (left <= 0) {
      // Collected first and finished after the loop, because finish erases from the map being
      // walked.
      expired.emplace_back(id,
                           sending ? HttpErrorKind::sendTimeout : HttpErrorKind::receiveTimeout);
    } else {
      waitMs = std::min(waitMs, long(left));
    }
  }
  for (auto& [id, kind] : expired) {
    finish(id,
           HttpException(kind, kind == HttpErrorKind::sendTimeout
                                   ? "Sending the request timed out"
                                   : "Receiving the response timed out"),
           CURLE_OK);
  }
}

// Ends a transfer and reports its result. A second call for the same id finds nothing and returns,
// so done runs at most once.
void CurlEngine::Impl::finish(uint64_t id, std::optional<TransferResult> forced, CURLcode code) {
  auto it = active.find(id);
  if (it == active.end()) return;
  std::unique_ptr<Transfer> t = std::move(it->second);
  active.erase(it);
  if (t->easy) {
    curl_multi_remove_handle(multi, t->easy);
    char* effective = nullptr;
    if (curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
      t->response.effectiveUrl = effective;
    }
    long redirects = 0;
    curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_COUNT, &redirects);
    t->response.redirectCount = int(redirects);
  }
  if (t->fd >= 0) {
    const int rc = ::close(t->fd);
    t->fd = -1;
    // A delayed write error may show up only at close. It turns a success into a failure but
    // doesn't replace an error already known.
    if (rc != 0 && !forced && code == CURLE_OK) {
      forced = HttpException(HttpErrorKind::unknown, "Could not write the download file");
    }
  }

  // The first cause wins: a forced result such as a cancel or timeout, then a failure noted by a
  // callback, then libcurl's code.
  TransferResult result = [&]() -> TransferResult {
    if (forced) return std::move(*forced);
    if (t->failure) return std::move(*t->failure);
    if (code == CURLE_OK) {
      if (!t->accepted) {
        // Read before the response is moved, since the order in which arguments are evaluated
        // isn't fixed.
        const int status = t->response.status;
        return HttpException(HttpErrorKind::badResponse, "HTTP status " + std::to_string(status),
                             std::move(t->response));
      }
      return std::move(t->response);
    }
    if (code == CURLE_TOO_MANY_REDIRECTS) {
      return HttpException(HttpErrorKind::badResponse, "Too many redirects",
                           std::move(t->response));
    }
    if (code == CURLE_BAD_CONTENT_ENCODING) {
      return HttpException(HttpErrorKind::unknown, "Response body could not be decoded");
    }
    // curl_easy_strerror texts are fixed per code and never hold the URL
    // (unlike the per-transfer error buffer). Of the buffer only one fixed
    // phrase is passed on: OpenSSL's "wrong version number", the sign of an
    // https address whose port speaks plain HTTP.
    std::string message = curl_easy_strerror(code);
    if (code == CURLE_SSL_CONNECT_ERROR) {
      std::string detail(t->errorDetail);
      std::transform(detail.begin(), detail.end(), detail.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (detail.find("wrong version number") != std::string::npos) {
        message += ": wrong version number";
      }
    }
    HttpException e(kindOf(code), message);
    e.setCurlCode(int(code));
    return e;
  }();
  // Moved out first because the Transfer owns it and is destroyed on the next line.
  auto done = std::move(t->done);
  t.reset();  // frees the easy handle before the caller resumes
  done(std::move(result));
}

}  // namespace ombrix::http::detail
