/*
 * Downloads a URL into a file, resuming a partial one and retrying as the policy allows.
 * download() runs the loop: a pass fills an Attempt, awaits attempt() and sorts a failure into
 * retry or rethrow. attempt() sends the request, whose callbacks acceptHeaders() and acceptChunk()
 * check the answer and write the body, and then verifies the length. What carries over between
 * passes is on disk: the partial file, whose length is the next offset, and a JSON side file with
 * the validators that tie it to one version of the remote file.
 */
#include "runtime/transfer/transfer_client.h"

#include <curl/curl.h>

#include <QCryptographicHash>
#include <QDebug>
#include <QObject>
#include <QUrl>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>

#include <nlohmann/json.hpp>

#include "base/logging/log_categories.h"
#include "base/text/ascii_text.h"

namespace ombrix {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr Millis kReportInterval{250};
constexpr Millis kLogInterval{10'000};

// The connection closed while the body was read (or a similar protocol error).
struct ProtocolClose : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The validators stay in the server's own spelling, because a resume sends one back in If-Range
// and compares them as text.
struct SideInfo {
  std::optional<std::string> etag, lastModified, total;
};

// Parses with exceptions off, so a missing, broken or non-object side file gives an empty
// SideInfo. The resume then goes out as a plain Range with no validator to compare.
SideInfo readSide(const std::filesystem::path& path) {
  SideInfo out;
  std::ifstream in(path);
  if (!in) return out;
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return out;
  auto text = [&json](const char* key) -> std::optional<std::string> {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  out.etag = text("etag");
  out.lastModified = text("lastModified");
  out.total = text("total");
  return out;
}

void writeSide(const std::filesystem::path& path, const SideInfo& info) {
  nlohmann::json json = nlohmann::json::object();
  if (info.etag) json["etag"] = *info.etag;
  if (info.lastModified) json["lastModified"] = *info.lastModified;
  if (info.total) json["total"] = *info.total;
  std::ofstream out(path, std::ios::trunc);
  out << json.dump();
}

void removeQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// Zero stands for a missing or unreadable file as well as an empty one; in each case the transfer
// starts at byte 0.
int64_t fileLength(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<int64_t>(size);
}

// Any 18 digits fit an int64_t, so stoll cannot throw here. Signs and spaces are refused, and an
// empty text, as from an absent header, means no number.
std::optional<int64_t> wholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return std::stoll(text);
}

// Whether a media type names a document rather than a file of bytes.
bool isDocumentType(const std::string& type) {
  // Expects a lowercase type without parameters, as acceptHeaders() prepares it. An empty type
  // matches nothing and so passes.
  return type.rfind("text/", 0) == 0 || type.find("html") != std::string::npos ||
         type.find("json") != std::string::npos || type.find("xml") != std::string::npos;
}

TransferFailure tooLarge(int64_t limit) {
  return TransferFailure(TransferFailureKind::invalidResponse,
                         "The file exceeds the limit of " + std::to_string(limit) + " bytes");
}

// Accepts both forms of the header: "120" gives 120000 ms, and an HTTP date gives its distance
// from `now`, or 0 when it has passed. An unreadable value gives none, which leaves download() to
// its own delay.
std::optional<Millis> retryAfterDelay(const std::optional<std::string>& header, DateTime now) {
  if (!header) return std::nullopt;
  if (auto seconds = wholeNumber(*header)) return Millis(*seconds * 1000);
  const time_t at = curl_getdate(header->c_str(), nullptr);
  if (at == -1) return std::nullopt;
  const int64_t delta = int64_t(at) * 1000 - now.microsecondsSinceEpoch() / 1000;
  return Millis(std::max<int64_t>(0, delta));
}

// A GET of `url` with the policy's headers, the body as a stream and every
// status accepted; from `offset` on (a Range, with an If-Range of the stored
// validators) when it is above 0.
http::HttpRequest transferRequest(const std::string& url, const TransferPolicy& policy,
                                  const std::optional<CancelToken>& cancelToken,
                                  const SideInfo& side, int64_t offset) {
  http::HttpRequest request = http::HttpRequest::get(url);
  for (const auto& [name, value] : policy.headers.fields()) request.headers.set(name, value);
  if (offset > 0) {
    request.headers.set("Range", "bytes=" + std::to_string(offset) + "-");
    // Sends one validator, the ETag by preference. When it no longer matches, a server that
    // honours If-Range answers 200 with the whole file, and acceptHeaders() then starts the file
    // over.
    if (side.etag)
      request.headers.set("If-Range", *side.etag);
    else if (side.lastModified)
      request.headers.set("If-Range", *side.lastModified);
  }
  request.cancelToken = cancelToken;
  // Lets error statuses reach acceptHeaders(), which turns them into failures that carry the
  // status and any Retry-After.
  request.validateStatus = [](int) { return true; };
  request.responseType = http::ResponseType::stream;
  request.timeouts.receive = policy.stallTimeout;
  // Keeps the body as it was sent, so that the file's length, Content-Length and Range offsets
  // count the same bytes. With decoding, the length of a partial file would not be a usable
  // offset.
  request.decompress = false;
  return request;
}

}  // namespace

// The state of one pass. It lives in download()'s coroutine frame, and the request callbacks hold
// a plain pointer to it, so it must stay in place until send() has finished.
struct TransferClient::Attempt {
  // Fixed for the attempt.
  std::filesystem::path file;
  std::string url;
  TransferPolicy policy;
  bool requireMediaFile = false;
  std::optional<CancelToken> cancelToken;
  int number = 1;
  std::string prefix;  // "[transfer] type=… attempt=n "
  LogFn log;
  Clock* clock = nullptr;
  std::function<void(const TransferProgress&)> onProgress;
  QObject* context = nullptr;

  // Written on the network thread while the request runs; read afterwards.
  int64_t offset = 0;
  int status = 0;
  bool headersSeen = false;
  bool append = false;
  bool complete = false;  // 416 for a file that is already whole
  std::optional<int64_t> total;
  std::ofstream out;
  std::string held;
  bool checking = false;
  int64_t received = 0;
  int64_t attemptBytes = 0;
  SteadyClock::time_point start, lastReport, lastLog;
  std::optional<ThroughputMonitor> monitor;
  std::optional<TransferFailure> failure;

  // Average bytes per second since this attempt's headers, without the part resumed from disk:
  // 500000 bytes in 250 ms give 2000000. It is 0 during the first millisecond, where the division
  // would fail.
  double rate(SteadyClock::time_point now) const {
    const auto ms = std::chrono::duration_cast<Millis>(now - start).count();
    return ms > 0 ? double(attemptBytes) * 1000.0 / double(ms) : 0.0;
  }
  // Hands the call over to the thread of `context`. The callback and the progress are copied
  // because the Attempt may be gone when the call runs. Qt drops queued calls when their context
  // is destroyed, so none arrives after download() has ended.
  void report(const TransferProgress& progress) {
    if (!onProgress || !context) return;
    auto callback = onProgress;
    QMetaObject::invokeMethod(
        context, [callback, progress] { callback(progress); }, Qt::QueuedConnection);
  }
  // Records the failure before throwing, because the exception has to pass through the HTTP
  // client. attempt() takes the kind back from `failure` when send() ends in an HttpException.
  [[noreturn]] void fail(TransferFailure f) {
    failure = f;
    throw std::move(f);
  }
  void write(std::string_view bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("Could not write the transfer file");
  }

  // Checks the answer's head and opens the file for its body; throws (and
  // records) the failure of an answer that is not the file.
  void acceptHeaders(const http::HttpResponse& head, const SideInfo& side, DateTime now) {
    headersSeen = true;
    status = head.status;
    static const std::regex unsatisfied("^bytes \\*/(\\d+)$");
    static const std::regex range("^bytes (\\d+)-(\\d+)/(\\d+)$");
    const std::string contentRange = head.headers.value("content-range");
    std::smatch m;
    if (head.status == 416) {
      if (std::regex_match(contentRange, m, unsatisfied) && std::stoll(m[1]) == offset) {
        complete = true;
        throw std::runtime_error("complete");
      }
      fail(TransferFailure(TransferFailureKind::rejected, "Server rejected the requested range",
                           416));
    }
    if (head.status < 200 || head.status > 299)
      fail(TransferFailure(TransferFailureKind::rejected, "HTTP " + std::to_string(head.status),
                           head.status, retryAfterDelay(head.headers.get("retry-after"), now)));
    std::string type = head.headers.value("content-type");
    // "Text/HTML; charset=utf-8" becomes "text/html", the form the comparisons below need.
    type = asciiLowered(trimmedAscii(type.substr(0, type.find(';')), " \t"));
    if (policy.refuseDocuments && isDocumentType(type))
      fail(TransferFailure(TransferFailureKind::invalidResponse,
                           "The answer is a document (" + type + "), not the file"));
    if (requireMediaFile) {
      // Judges the address the answer came from, or the requested one when that is empty. The path
      // excludes the query, so /v.mpd?id=1 is refused while /v.mp4?next=a.m3u8 is not.
      const std::string path = asciiLowered(
          QUrl(QString::fromStdString(head.effectiveUrl.empty() ? url : head.effectiveUrl))
              .path()
              .toStdString());
      auto endsWith = [&path](std::string_view tail) {
        return path.size() >= tail.size() &&
               path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
      };
      const bool playlistPath = endsWith(".m3u8") || endsWith(".mpd");
      // An absent type is not held against the answer; the playlist marker is still looked for in
      // the body.
      const bool nonMedia = !type.empty() && type.rfind("video/", 0) != 0 &&
                            type.rfind("audio/", 0) != 0 && type != "application/octet-stream" &&
                            type != "binary/octet-stream";
      if (playlistPath || nonMedia)
        fail(TransferFailure(TransferFailureKind::invalidResponse,
                             "The extension returned a playlist or a non-media response"));
    }
    // Appending needs both an offset and a 206. A 200 to a resumed request carries the whole file,
    // so the other branch truncates and begins again.
    if (offset > 0 && head.status == 206) {
      // The range has to start exactly at the offset, or the new bytes would be joined on at the
      // wrong place.
      if (!std::regex_match(contentRange, m, range) || std::stoll(m[1]) != offset)
        fail(TransferFailure(TransferFailureKind::invalidResponse,
                             "Invalid Content-Range for resumed transfer"));
      // These are optionals, so a stored validator that the new answer lacks also counts as a
      // change. download() then deletes both files and the next pass starts from 0.
      if ((side.etag && side.etag != head.headers.get("etag")) ||
          (side.lastModified && side.lastModified != head.headers.get("last-modified")))
        fail(TransferFailure(TransferFailureKind::representationChanged,
                             "Remote representation changed while resuming"));
      append = true;
      total = std::stoll(m[3]);
    } else {
      append = false;
      total = wholeNumber(head.headers.value("content-length"));
    }
    // Refuses an announced size before the file is touched; acceptChunk() repeats the test for
    // bodies of unknown size.
    if (policy.maxBytes && total && *total > *policy.maxBytes) fail(tooLarge(*policy.maxBytes));
    SideInfo info;
    info.etag = head.headers.get("etag");
    info.lastModified = head.headers.get("last-modified");
    if (total) info.total = std::to_string(*total);
    // Written ahead of the body, so that an interruption at any later point leaves validators for
    // the next attempt.
    writeSide(sideFile(file), info);
    out.open(file, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!out) throw std::runtime_error("Could not open the transfer file");
    received = append ? offset : 0;
    // The marker can only stand at the start of a file, so a resumed body is written straight
    // away.
    checking = requireMediaFile && !append;
    start = lastReport = lastLog = clock->monotonic();
    monitor.emplace(policy, start);
  }
  // Writes a piece of the body, and reports progress at its intervals.
  void acceptChunk(std::string_view chunk) {
    if (policy.maxBytes && received + static_cast<int64_t>(chunk.size()) > *policy.maxBytes)
      fail(tooLarge(*policy.maxBytes));
    // A chunk may be shorter than the marker, so the first bytes are held back until seven can be
    // compared. Until then the file stays empty, and an interruption makes the next attempt start
    // at 0 with this check on again.
    if (checking) {
      held.append(chunk);
      if (held.size() < 7) return;
      if (held.compare(0, 7, "#EXTM3U") == 0)
        fail(TransferFailure(TransferFailureKind::invalidResponse,
                             "The extension returned an HLS playlist"));
      checking = false;
      write(held);
      held.clear();
    } else {
      write(chunk);
    }
    received += static_cast<int64_t>(chunk.size());
    attemptBytes += static_cast<int64_t>(chunk.size());
    const auto now = clock->monotonic();
    // Tested as chunks arrive, so it catches a slow stream. A silent one brings no chunks and ends
    // through the receive timeout instead.
    if (monitor->degraded(attemptBytes, now))
      fail(TransferFailure(TransferFailureKind::degraded,
                           "Transfer throughput degraded persistently"));
    if (now - lastLog >= kLogInterval) {
      lastLog = now;
      log(prefix + "progress status=" + std::to_string(status) +
          " bytes=" + std::to_string(received) + " rate_bps=" + std::to_string(int64_t(rate(now))) +
          " resumed=" + (append ? "true" : "false"));
    }
    if (now - lastReport >= kReportInterval) {
      lastReport = now;
      report(TransferProgress{append ? TransferPhase::resuming : TransferPhase::downloading,
                              received, total, rate(now)});
    }
  }
};

TransferClient::TransferClient(http::HttpClient* client, Clock& clock, LogFn log)
    : client_(client), clock_(clock), log_(std::move(log)) {
  // A client passed in is only borrowed and has to outlive this object; without one, the object
  // creates and owns its own. The stall deadline comes with each request, from the policy.
  if (!client_) {
    http::HttpClientOptions options;
    options.connectTimeout = std::chrono::seconds(30);
    options.receiveTimeout = Millis(0);
    owned_ = std::make_unique<http::HttpClient>(options);
    client_ = owned_.get();
  }
  if (!log_)
    log_ = [](const std::string& line) {
      qCDebug(lcTransfer).noquote() << QString::fromStdString(line);
    };
}

TransferClient::~TransferClient() = default;

// "movie.mp4" gets "movie.mp4.transfer" beside it.
std::filesystem::path TransferClient::sideFile(const std::filesystem::path& file) {
  return std::filesystem::path(file.string() + ".transfer");
}

// Twelve hex digits of a SHA-256 let log lines of one source be matched without printing its id or
// host.
std::string TransferClient::safeSource(const std::optional<std::string>& sourceId,
                                       const std::string& host) {
  const std::string& text = sourceId ? *sourceId : host;
  const QByteArray digest = QCryptographicHash::hash(
      QByteArray(text.data(), static_cast<qsizetype>(text.size())), QCryptographicHash::Sha256);
  return digest.toHex().left(12).toStdString();
}

// The parameters are taken by value because the coroutine outlives the call expression, and
// references could dangle after the first suspension.
QCoro::Task<void> TransferClient::download(std::filesystem::path file,
                                           std::function<void(const TransferProgress&)> onProgress,
                                           TransferPolicy policy, std::string type, std::string url,
                                           std::optional<CancelToken> cancelToken,
                                           bool requireMediaFile,
                                           std::optional<std::string> sourceId) {
  if (policy.maxAttempts < 1) throw std::invalid_argument("maxAttempts");
  if (policy.maxDegradationRestarts < 0) throw std::invalid_argument("maxDegradationRestarts");
  const std::string host = QUrl(QString::fromStdString(url)).host().toStdString();
  const std::string safe = safeSource(sourceId, host);
  std::optional<TransferFailure> last;
  std::optional<Millis> remembered;
  // `n` numbers the passes, `counted` holds the failures charged against maxAttempts, and
  // `restarts` those forgiven for degradation. Each failure that loops raises one of the last two,
  // so there are at most maxAttempts + maxDegradationRestarts passes.
  int counted = 0, n = 0, restarts = 0;
  QObject context;
  while (counted < policy.maxAttempts) {
    ++n;
    const std::string prefix = "[transfer] type=" + type + " source=" + safe +
                               " profile=" + policy.profile + " attempt=" + std::to_string(n) + " ";
    if (n > 1) {
      if (onProgress)
        onProgress(TransferProgress{TransferPhase::retrying, fileLength(file), std::nullopt, 0});
      // The delay grows linearly: with a retryDelay of 2 s, the second pass waits 2 s and the
      // third 4 s. A remembered delay replaces it, including 0 after a degradation.
      const Millis wait = remembered ? *remembered : policy.retryDelay * (n - 1);
      if (wait.count() > 0) co_await clock_.delay(wait);
    }
    Attempt state;
    state.file = file;
    state.url = url;
    state.policy = policy;
    state.requireMediaFile = requireMediaFile;
    state.cancelToken = cancelToken;
    state.number = n;
    state.prefix = prefix;
    state.log = log_;
    state.clock = &clock_;
    state.onProgress = onProgress;
    state.context = &context;
    try {
      co_await attempt(state);
      co_return;
    } catch (const TransferFailure& failure) {
      const int64_t partial = fileLength(file);
      log_(prefix + "failed kind=" + toString(failure.kind()) +
           " status=" + std::to_string(failure.status().value_or(0)) +
           " bytes=" + std::to_string(partial) + " resumed=" + (partial > 0 ? "true" : "false"));
      remembered = failure.retryAfter();
      last = failure;
      switch (failure.kind()) {
        case TransferFailureKind::representationChanged:
          removeQuietly(file);
          removeQuietly(sideFile(file));
          ++counted;
          break;
        case TransferFailureKind::degraded:
          // A restart on a fresh connection is free of charge and immediate, and it resumes from
          // the bytes on disk. Once the allowance is used up, the failure goes to the caller.
          if (restarts < policy.maxDegradationRestarts) {
            ++restarts;
            remembered = Millis(0);
            break;
          }
          throw;
        case TransferFailureKind::cancelled:
        case TransferFailureKind::invalidResponse:
          throw;
        default:
          // Rejected, stalled and prematurely closed transfers end up here. The partial file is
          // kept, so the next pass resumes it.
          ++counted;
      }
    } catch (const ProtocolClose& error) {
      log_(prefix + "failed kind=prematureClose status=0");
      remembered.reset();  // a delay asked for by an earlier failure does not carry over
      last = TransferFailure(TransferFailureKind::prematureClose, error.what());
      ++counted;
    } catch (const http::HttpException& error) {
      // A throw from a handler is not caught by the handlers beside it, so this leaves the loop
      // and reaches the caller.
      if (error.kind() == http::HttpErrorKind::cancelled)
        throw TransferFailure(TransferFailureKind::cancelled, "Transfer cancelled");
      const std::optional<int> status =
          error.status() > 0 ? std::optional<int>(error.status()) : std::nullopt;
      std::string message = error.what();
      if (message.empty()) message = http::toString(error.kind());
      log_(prefix + "failed kind=network status=" + std::to_string(status.value_or(0)));
      remembered.reset();
      last = TransferFailure(TransferFailureKind::network, message, status);
      ++counted;
    }
  }
  if (last) throw *last;
  throw TransferFailure(TransferFailureKind::network, "Transfer failed");
}

QCoro::Task<void> TransferClient::attempt(Attempt& s) {
  s.offset = fileLength(s.file);
  if (!std::filesystem::exists(s.file)) s.offset = 0;
  const SideInfo side = readSide(sideFile(s.file));

  http::HttpRequest request = transferRequest(s.url, s.policy, s.cancelToken, side, s.offset);
  const DateTime now = s.clock->now();
  Attempt* st = &s;

  request.onHeaders = [st, side, now](const http::HttpResponse& head) {
    st->acceptHeaders(head, side, now);
  };
  request.onChunk = [st](std::string_view chunk) { st->acceptChunk(chunk); };

  try {
    co_await client_->send(request);
  } catch (const http::HttpException& error) {
    // The Attempt is still alive while download() handles the failure, so without this close
    // buffered bytes could be missing from the length it reads.
    if (s.out.is_open()) s.out.close();
    // Has to be tested before the error is classified: the 416 branch threw only to end the
    // request, and the file is whole.
    if (s.complete) {
      removeQuietly(sideFile(s.file));
      co_return;
    }
    if (s.failure) throw *s.failure;
    if (error.kind() == http::HttpErrorKind::receiveTimeout)
      throw TransferFailure(TransferFailureKind::stalled,
                            "No bytes received before the stall deadline");
    // After the headers, the break came in the body and counts as a premature close. Before them,
    // the exception goes on and download() reports it as a network failure.
    if (error.kind() != http::HttpErrorKind::cancelled && s.headersSeen)
      throw ProtocolClose(error.what());
    throw;
  }
  // A body shorter than seven bytes never reached the comparison and is still held here.
  if (s.checking && !s.held.empty()) s.write(s.held);
  s.out.flush();
  s.out.close();
  const int64_t length = fileLength(s.file);
  // Compares the length on disk, which includes the resumed part. With 400 bytes resumed, 500
  // received and a total of 1000, the length is 900; the attempt fails and the next one asks from
  // 900.
  if (s.total && length != *s.total)
    throw TransferFailure(
        TransferFailureKind::prematureClose,
        "Expected " + std::to_string(*s.total) + " bytes, received " + std::to_string(length));
  // A body of unknown size ends where the server closed the connection,
  // which may be before the end of the file: a server that still has bytes
  // from there on is resumed instead.
  if (!s.total && length > 0 && co_await hasMoreFrom(s, length))
    throw TransferFailure(
        TransferFailureKind::prematureClose,
        "The server has more than the " + std::to_string(length) + " bytes it sent");
  // Comes after the probe, which still reads the validators from the side file.
  removeQuietly(sideFile(s.file));
  const auto end = clock_.monotonic();
  if (s.onProgress)
    s.onProgress(TransferProgress{s.append ? TransferPhase::resuming : TransferPhase::downloading,
                                  s.received, s.total, s.rate(end)});
  log_(s.prefix + "complete status=" + std::to_string(s.status) +
       " bytes=" + std::to_string(length) + " rate_bps=" + std::to_string(int64_t(s.rate(end))) +
       " resumed=" + (s.append ? "true" : "false"));
}

// With 900 bytes on disk it asks for "bytes=900-". A 206 means there is more; a 416, a 200 from a
// server that ignores ranges, or a failed probe all count as the end.
QCoro::Task<bool> TransferClient::hasMoreFrom(const Attempt& s, int64_t length) {
  http::HttpRequest probe =
      transferRequest(s.url, s.policy, s.cancelToken, readSide(sideFile(s.file)), length);
  // Only the status is wanted: the request ends with its headers.
  auto status = std::make_shared<std::atomic<int>>(0);
  probe.onHeaders = [status](const http::HttpResponse& head) {
    *status = head.status;
    throw std::runtime_error("status known");
  };
  try {
    co_await client_->send(probe);
  } catch (const http::HttpException& error) {
    // A cancellation has to go on to download(). Other errors are swallowed, and the status seen
    // so far decides, 0 if no headers came.
    if (error.kind() == http::HttpErrorKind::cancelled) throw;
  }
  co_return *status == 206;
}

}  // namespace ombrix
