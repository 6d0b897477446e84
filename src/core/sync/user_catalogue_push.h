#pragma once

#include <cstdint>
#include <set>
#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/sync/sync_context.h"
#include "core/sync/sync_records.h"
#include "data/local/catalogue/parsed_catalogue.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

// The backend indexed something new of a source's films or series.
struct CatalogueIndexedEvent {
  std::string profileId;
  std::string sourceId;
  std::set<std::string> types;
};

// The user catalogue of a source on the backend: its films and series by
// TMDB id, pushed after a sync, and the announcement of what the backend
// indexed anew.
//
// Thread affinity: the UI thread. The push steps of a sync print their
// failure and end; postMatchedCatalogue and pushUserCatalogFromLocal throw it
// (a failed request as the service's SyncFailure, mapServiceHttpException).
class UserCataloguePush {
 public:
  static constexpr int kPushPageSize = 5000;

  explicit UserCataloguePush(SyncContext& context);

  state::ValueStream<CatalogueIndexedEvent> catalogueIndexed() const {
    return catalogueIndexed_.stream();
  }
  // Later announcements are dropped. `closeStream`: the stream ends too.
  void closeIndexed(bool closeStream);

  // Push-only run: the source's stored matched titles in one request.
  QCoro::Task<SyncResult> pushUserCatalogFromLocal(std::string profileId, std::string sourceId);
  QCoro::Task<void> postMatchedCatalogue(std::string profileId, std::string sourceId,
                                         nlohmann::json items);
  // The films and series of `catalogue` that carry a TMDB id, as pushed.
  static nlohmann::json matchedItemsOf(const ParsedCatalogue& catalogue);
  // Pushes `items` (from matchedItemsOf) for the source.
  QCoro::Task<void> pushUserCatalog(nlohmann::json items, std::string profileId,
                                    std::string sourceId);
  QCoro::Task<void> pushUserCatalogFromLocalPaged(std::string profileId, std::string sourceId);

 private:
  void debug(const std::string& line) const;

  SyncContext& context_;
  http::HttpClient& backend_;
  LocalChannelRepository& channels_;
  Clock* clock_;
  state::StreamController<CatalogueIndexedEvent> catalogueIndexed_;
  bool indexedClosed_ = false;
};

}  // namespace ombrix
