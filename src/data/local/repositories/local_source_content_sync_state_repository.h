#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "data/local/tables/local_source_sync_states.h"
#include "models/catalogue_content_type.h"

namespace ombrix {

class AppDatabase;

// What the publication of one content type of a source records.
struct ContentTypePublication {
  int64_t itemsCount = 0;
  std::optional<std::string> payloadHash;
  std::optional<int64_t> providerItemsCount;
};

using ContentSyncStates = std::map<CatalogueContentType, LocalSourceContentSyncState>;

// When each content type of each source was last published
// (`local_source_content_sync_states`). Rows whose content_type is none of
// "live", "movie" and "series" are skipped by the reads.
// Thread affinity: the database's thread; the database and the clock must
// outlive the repository.
class LocalSourceContentSyncStateRepository {
 public:
  explicit LocalSourceContentSyncStateRepository(AppDatabase& db, Clock& clock = Clock::system());

  // One atomic batch of INSERT OR REPLACE rows sharing one last_sync_at; an
  // empty map writes nothing. Content types not in the map keep their rows.
  QCoro::Task<void> markPublished(std::string sourceId,
                                  std::map<CatalogueContentType, ContentTypePublication> states);
  QCoro::Task<ContentSyncStates> bySource(std::string sourceId);
  QCoro::Task<std::map<std::string, ContentSyncStates>> getAllBySource();

 private:
  AppDatabase& db_;
  Clock& clock_;
};

}  // namespace ombrix
