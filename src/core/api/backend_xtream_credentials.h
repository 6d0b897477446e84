#pragma once

#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/sources/xtream/xtream_url_builder.h"

namespace ombrix {

class BackendClient;

// Fetches a source's connection data from the backend:
// GET "/profiles/<profile>/sources/<source>/credentials" (10 s to send and to
// receive; never answered from or kept in the response cache).
//
// The answer holds a password: it is returned to the caller only. A failure
// is the backend client's error (its text carries no part of the answer); an
// answer that is not a JSON object throws FormatException.
//
// Thread affinity: the UI thread.
class BackendXtreamCredentials final : public XtreamCredentialsProvider {
 public:
  explicit BackendXtreamCredentials(BackendClient& client) : client_(client) {}

  QCoro::Task<nlohmann::json> fetchCredentials(std::string profileId,
                                               std::string sourceId) override;

  static std::string path(const std::string& profileId, const std::string& sourceId);

 private:
  BackendClient& client_;
};

}  // namespace ombrix
