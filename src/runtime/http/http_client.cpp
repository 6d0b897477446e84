#include "runtime/http/http_client.h"

#include <coroutine>
#include <memory>
#include <mutex>

#include <QObject>

#include "base/async/cancel_token.h"
#include "runtime/http/curl_engine.h"

namespace ombrix::http {

struct HttpClient::Engine {
  explicit Engine(detail::EngineOptions o) : curl(o) {}
  detail::CurlEngine curl;
};

namespace {

// A QObject living on the calling thread: completions are posted to it so that
// awaiting coroutines resume on the thread that sent the request.
// The object through which a thread's event loop resumes its waiters. The
// transfer thread reaches it under the lock; when its thread ends (the
// process exiting) it is cleared first, so a transfer that finishes late
// posts nowhere.
struct DispatcherHandle {
  std::mutex mutex;
  QObject* object = nullptr;
};

std::shared_ptr<DispatcherHandle> threadDispatcher() {
  struct Owner {
    std::shared_ptr<DispatcherHandle> handle = std::make_shared<DispatcherHandle>();
    std::unique_ptr<QObject> object = std::make_unique<QObject>();
    Owner() { handle->object = object.get(); }
    ~Owner() {
      std::lock_guard lock(handle->mutex);
      handle->object = nullptr;
    }
  };
  thread_local Owner owner;
  return owner.handle;
}

struct Completion {
  std::mutex mutex;  // guards result and waiter
  std::optional<detail::TransferResult> result;
  std::coroutine_handle<> waiter;
  std::shared_ptr<DispatcherHandle> dispatcher;
};

// Holds a plain pointer on purpose: GCC 12 may destroy a co_await operand
// twice when it has a non-trivial destructor; `transport` keeps the
// completion alive.
//
// The caller always resumes from its event loop, never inside the call that
// sent the request, even when a fast local server answered before the
// caller reached its co_await: callers set their own state after starting a
// request and must not see its outcome first.
struct CompletionAwaiter {
  Completion* c;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> h) {
    std::lock_guard lock(c->mutex);
    if (!c->result) {
      c->waiter = h;
      return true;
    }
    std::lock_guard dispatcherLock(c->dispatcher->mutex);
    QObject* dispatcher = c->dispatcher->object;
    if (!dispatcher) return false;  // the thread is ending: resume at once
    QMetaObject::invokeMethod(
        dispatcher, [h] { h.resume(); }, Qt::QueuedConnection);
    return true;
  }
  detail::TransferResult await_resume() { return std::move(*c->result); }
};

HttpException asHttpException(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const HttpException& e) {
    return e;
  } catch (const CancelledException& e) {
    return HttpException::cancelled(e.reason());
  } catch (const std::exception& e) {
    return HttpException(HttpErrorKind::unknown, e.what());
  } catch (...) {
    return HttpException(HttpErrorKind::unknown, "Unknown error");
  }
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)),
      engine_(std::make_shared<Engine>(
          detail::EngineOptions{options_.maxConnectionsPerHost, options_.idleConnectionSeconds})) {}

HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor) {
  interceptors_.push_back(std::move(interceptor));
}

void HttpClient::close() { engine_->curl.cancelAll("client closed"); }

QCoro::Task<HttpResponse> HttpClient::get(std::string url, QueryParams query) {
  return send(HttpRequest::get(std::move(url), std::move(query)));
}

QCoro::Task<HttpResponse> HttpClient::post(std::string url, HttpBody body) {
  return send(HttpRequest::post(std::move(url), std::move(body)));
}

HttpRequest HttpClient::prepared(const HttpRequest& request) const {
  HttpRequest r = request;
  if (!isAbsoluteUrl(r.url)) r.url = options_.baseUrl + r.url;
  r.url = appendQuery(std::move(r.url), r.query);
  r.query.clear();
  if (!options_.headers.empty()) {
    HttpHeaders merged;
    for (const auto& [name, value] : options_.headers.fields()) {
      if (!request.headers.has(name)) merged.add(name, value);
    }
    for (const auto& [name, value] : request.headers.fields()) merged.add(name, value);
    r.headers = std::move(merged);
  }
  if (!r.timeouts.connect) r.timeouts.connect = options_.connectTimeout;
  if (!r.timeouts.send) r.timeouts.send = options_.sendTimeout;
  if (!r.timeouts.receive) r.timeouts.receive = options_.receiveTimeout;
  return r;
}

QCoro::Task<HttpResponse> HttpClient::transport(HttpRequest request) {
  std::optional<CancelToken> token = request.cancelToken;
  if (token && token->isCancelled()) throw HttpException::cancelled(token->reason());

  auto completion = std::make_shared<Completion>();
  completion->dispatcher = threadDispatcher();
  const uint64_t id =
      engine_->curl.start(std::move(request), [completion](detail::TransferResult r) {
        std::coroutine_handle<> waiter;
        {
          std::lock_guard lock(completion->mutex);
          completion->result = std::move(r);
          waiter = std::exchange(completion->waiter, nullptr);
        }
        if (waiter) {
          std::lock_guard lock(completion->dispatcher->mutex);
          if (QObject* dispatcher = completion->dispatcher->object) {
            QMetaObject::invokeMethod(
                dispatcher, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
          }
        }
      });
  CancelToken::Subscription subscription;
  if (token) {
    subscription =
        token->onCancel([weak = std::weak_ptr<Engine>(engine_), id](const std::string& reason) {
          if (auto engine = weak.lock()) engine->curl.cancel(id, reason);
        });
  }
  detail::TransferResult result = co_await CompletionAwaiter{completion.get()};
  subscription.reset();
  if (auto* error = std::get_if<HttpException>(&result)) throw std::move(*error);
  co_return std::move(std::get<HttpResponse>(result));
}

namespace {

// The request a response answers, without its body (which may be large).
HttpResponse& withRequest(HttpResponse& response, const HttpRequest& request) {
  if (response.request) return response;
  auto head = std::make_shared<HttpRequest>();
  head->method = request.method;
  head->url = request.url;
  head->query = request.query;
  head->headers = request.headers;
  head->timeouts = request.timeouts;
  head->extras = request.extras;
  response.request = std::move(head);
  return response;
}

}  // namespace

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
  // The chain as it is now; the stages stay alive even if the client goes
  // away while the request is in flight.
  const auto stages = interceptors_;
  std::optional<HttpException> failure;
  try {
    for (const auto& stage : stages) {
      std::optional<HttpResponse> resolved = co_await stage->onRequest(request);
      if (resolved) co_return std::move(withRequest(*resolved, request));
    }
  } catch (...) {
    failure = asHttpException(std::current_exception());
  }
  if (!failure) {
    try {
      HttpRequest wire = prepared(request);
      HttpResponse response = co_await transport(std::move(wire));
      for (const auto& stage : stages) {
        const HttpInterceptor::Flow flow = co_await stage->onResponse(request, response);
        if (flow == HttpInterceptor::Flow::stop) break;
      }
      co_return std::move(withRequest(response, request));
    } catch (...) {
      failure = asHttpException(std::current_exception());
    }
  }
  if (!failure->request()) failure->setRequest(std::make_shared<const HttpRequest>(request));
  for (const auto& stage : stages) {
    try {
      std::optional<HttpResponse> resolved = co_await stage->onError(request, *failure);
      if (resolved) co_return std::move(withRequest(*resolved, request));
    } catch (...) {
      failure = asHttpException(std::current_exception());
    }
  }
  throw std::move(*failure);
}

}  // namespace ombrix::http
