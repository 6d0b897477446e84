#pragma once

#include <optional>
#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/ratings/ombrix_point.h"

namespace ombrix {

class BackendClient;

// The community routes of one profile, relative to the backend's base. Every
// request skips the response cache (nothing of the community is kept on the
// device) and throws the client's http::HttpException on failure; nothing
// retries or queues.
//
// Thread affinity: the UI thread.
class OmbrixPointRoutes {
 public:
  OmbrixPointRoutes(BackendClient& client, std::string profileId)
      : client_(client), profileId_(std::move(profileId)) {}

  // GET base: the reply object; a body that is no object is a FormatException.
  QCoro::Task<nlohmann::json> summary(OmbrixPointKey key);
  // GET base + "/comments" with "language", "sort", "limit" 20 and the cursor
  // when one is held.
  QCoro::Task<ReviewPage> comments(OmbrixPointKey key, std::string language, std::string sort,
                                   std::optional<std::string> cursor);
  QCoro::Task<void> putRating(OmbrixPointKey key, int value);
  QCoro::Task<void> deleteRating(OmbrixPointKey key);
  // GET base + "/comment"; none for a 404 (no review).
  QCoro::Task<std::optional<StoredReview>> ownReview(OmbrixPointKey key);
  QCoro::Task<void> putReview(OmbrixPointKey key, nlohmann::ordered_json body);
  QCoro::Task<void> deleteReview(OmbrixPointKey key);
  // PUT the comment's helpful vote when `voted` is false, DELETE it when true.
  QCoro::Task<void> toggleHelpful(std::string commentId, bool voted);
  QCoro::Task<void> report(std::string commentId, std::string reason);
  // PUT base + "/prompt": whether this request claimed the one prompt.
  QCoro::Task<bool> claimPrompt(OmbrixPointKey key);

  static constexpr int kPageSize = 20;

 private:
  BackendClient& client_;
  std::string profileId_;
};

}  // namespace ombrix
