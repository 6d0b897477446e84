#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/cancel_token.h"
#include "core/sync/sync_context.h"
#include "data/local/catalogue/parsed_catalogue.h"

namespace ombrix {

// What a run reads of the backend besides the source itself: the source's
// connection data and the profile's hidden categories.
//
// Thread affinity: the UI thread.
class SyncSourceInputs {
 public:
  explicit SyncSourceInputs(SyncContext& context);

  // Registers the source's host for the source DNS rules. A failed request
  // throws the service's SyncFailure (mapServiceHttpException), a
  // cancellation as it came; a malformed answer a format or type error.
  QCoro::Task<XtreamCreds> fetchCredentials(std::string profileId, std::string sourceId,
                                            std::optional<CancelToken> cancelToken);
  // The ids of the local categories the profile hides; none when the answer
  // cannot be had (the run then writes every item).
  QCoro::Task<std::set<std::string>> fetchHiddenCategoryIds(std::string profileId);
  // The catalogue without the items whose every category is hidden.
  static ParsedCatalogue filterHiddenFromParsed(ParsedCatalogue catalogue,
                                                const std::set<std::string>& hiddenIds,
                                                int64_t* removed = nullptr);

 private:
  void debug(const std::string& line) const;

  SyncContext& context_;
  http::HttpClient& backend_;
};

}  // namespace ombrix
