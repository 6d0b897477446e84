/*
 * Sends the community requests of one profile and turns the replies into values. The reads are
 * built by one helper that marks them to bypass the response cache; most writes go through the
 * client's put, post and del. Each method builds its request completely before it first suspends
 * and does not touch the object's members after that. Paging is driven by the caller, who hands
 * the nextCursor of one ReviewPage to the next call of comments.
 */
#include "core/ratings/ombrix_point_routes.h"

#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"

namespace ombrix {

using nlohmann::json;

namespace {

// The path stays relative, as the path builders return it.
http::HttpRequest uncached(std::string method, std::string path) {
  http::HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(path);
  CacheService::noCache(request);
  return request;
}

}  // namespace

QCoro::Task<json> OmbrixPointRoutes::summary(OmbrixPointKey key) {
  auto sending = client_.send(uncached("GET", ombrixPointBase(profileId_, key)));
  const http::HttpResponse response = co_await std::move(sending);
  json reply = response.json();
  // OmbrixPointSummary::fromJson reads a non-object as all defaults, so without this check a bad
  // body would look like a title nobody has rated.
  if (!reply.is_object()) throw FormatException("community summary is not an object");
  co_return reply;
}

QCoro::Task<ReviewPage> OmbrixPointRoutes::comments(OmbrixPointKey key, std::string language,
                                                    std::string sort,
                                                    std::optional<std::string> cursor) {
  http::HttpRequest request = uncached("GET", ombrixPointBase(profileId_, key) + "/comments");
  request.query = {{"language", std::move(language)},
                   {"sort", std::move(sort)},
                   {"limit", std::to_string(kPageSize)}};
  // Without a cursor the parameter is left out altogether, which asks for the first page.
  if (cursor) request.query.emplace_back("cursor", *cursor);
  auto sending = client_.send(std::move(request));
  const http::HttpResponse response = co_await std::move(sending);
  co_return ReviewPage::fromJson(response.json());
}

QCoro::Task<void> OmbrixPointRoutes::putRating(OmbrixPointKey key, int value) {
  auto sending = client_.put(ombrixPointBase(profileId_, key) + "/rating", json{{"value", value}});
  co_await std::move(sending);
}

QCoro::Task<void> OmbrixPointRoutes::deleteRating(OmbrixPointKey key) {
  auto sending = client_.del(ombrixPointBase(profileId_, key) + "/rating");
  co_await std::move(sending);
}

QCoro::Task<std::optional<StoredReview>> OmbrixPointRoutes::ownReview(OmbrixPointKey key) {
  http::HttpRequest request = uncached("GET", ombrixPointBase(profileId_, key) + "/comment");
  // A 404 is accepted here so that a missing review comes back as none instead of as an exception;
  // other statuses outside 200 to 299 still fail.
  request.validateStatus = [](int status) {
    return (status >= 200 && status < 300) || status == 404;
  };
  auto sending = client_.send(std::move(request));
  const http::HttpResponse response = co_await std::move(sending);
  if (response.status == 404) co_return std::nullopt;
  co_return StoredReview::fromJson(response.json());
}

QCoro::Task<void> OmbrixPointRoutes::putReview(OmbrixPointKey key, nlohmann::ordered_json body) {
  http::HttpRequest request;
  request.method = "PUT";
  request.url = ombrixPointBase(profileId_, key) + "/comment";
  // Dumping the ordered JSON keeps the members in the order reviewToSend wrote them; a plain
  // nlohmann::json would sort them by name.
  request.bytes(body.dump(), "application/json");
  auto sending = client_.send(std::move(request));
  co_await std::move(sending);
}

QCoro::Task<void> OmbrixPointRoutes::deleteReview(OmbrixPointKey key) {
  auto sending = client_.del(ombrixPointBase(profileId_, key) + "/comment");
  co_await std::move(sending);
}

// `voted` is the state before the call: true takes the vote back, false casts it.
QCoro::Task<void> OmbrixPointRoutes::toggleHelpful(std::string commentId, bool voted) {
  const std::string path = ombrixPointCommentPath(profileId_, commentId, "helpful");
  // The vote carries no data; an empty object keeps the PUT's length known.
  auto sending = voted ? client_.del(path) : client_.put(path, json::object());
  co_await std::move(sending);
}

QCoro::Task<void> OmbrixPointRoutes::report(std::string commentId, std::string reason) {
  auto sending = client_.post(ombrixPointCommentPath(profileId_, commentId, "reports"),
                              json{{"reason", std::move(reason)}});
  co_await std::move(sending);
}

QCoro::Task<bool> OmbrixPointRoutes::claimPrompt(OmbrixPointKey key) {
  auto sending = client_.put(ombrixPointBase(profileId_, key) + "/prompt", json::object());
  const http::HttpResponse response = co_await std::move(sending);
  const json reply = response.json();
  // Only a JSON true counts; 1 or "true" gives false. The contains check must come first, because
  // operator[] on a const object requires the key to exist.
  co_return reply.is_object() && reply.contains("claimed") && reply["claimed"] == true;
}

}  // namespace ombrix
