/*
 * Stores when each content type of a source was last published, with its counts and payload hash,
 * and reads that back grouped by content type. markPublished turns its map into rows stamped with
 * one clock reading and hands them over in a single insertAll. The reads turn the stored text back
 * into the enum, so a name that toName writes must be one that catalogueContentTypeFromName
 * accepts, or the row drops out of every read.
 */
#include "data/local/repositories/local_source_content_sync_state_repository.h"

#include <vector>

#include "data/local/app_database.h"

namespace ombrix {

LocalSourceContentSyncStateRepository::LocalSourceContentSyncStateRepository(AppDatabase& db,
                                                                             Clock& clock)
    : db_(db), clock_(clock) {}

QCoro::Task<void> LocalSourceContentSyncStateRepository::markPublished(
    std::string sourceId, std::map<CatalogueContentType, ContentTypePublication> states) {
  if (states.empty()) co_return;
  const DateTime now = clock_.now();
  std::vector<LocalSourceContentSyncStatesRowPatch> rows;
  rows.reserve(states.size());
  for (const auto& [type, publication] : states) {
    LocalSourceContentSyncStatesRowPatch row;
    row.sourceId = sourceId;
    row.contentType = std::string(toName(type));
    row.lastSyncAt = now;
    row.itemsCount = publication.itemsCount;
    // INSERT OR REPLACE rewrites the whole row, so a publication without a provider count or hash
    // does not keep the earlier one's.
    row.providerItemsCount = Field<int64_t>::of(publication.providerItemsCount);
    row.payloadHash = Field<std::string>::of(publication.payloadHash);
    rows.push_back(std::move(row));
  }
  auto task = db_.localSourceContentSyncStates().insertAll(std::move(rows),
                                                           db::InsertMode::insertOrReplace);
  co_await std::move(task);
}

QCoro::Task<ContentSyncStates> LocalSourceContentSyncStateRepository::bySource(
    std::string sourceId) {
  auto task = db_.localSourceContentSyncStates().select("source_id = ?", db::args(sourceId));
  auto rows = co_await std::move(task);
  ContentSyncStates out;
  for (auto& row : rows) {
    if (auto type = catalogueContentTypeFromName(row.contentType)) {
      out.insert_or_assign(*type, std::move(row));
    }
  }
  co_return out;
}

QCoro::Task<std::map<std::string, ContentSyncStates>>
LocalSourceContentSyncStateRepository::getAllBySource() {
  auto task = db_.localSourceContentSyncStates().select();
  auto rows = co_await std::move(task);
  std::map<std::string, ContentSyncStates> out;
  for (auto& row : rows) {
    auto type = catalogueContentTypeFromName(row.contentType);
    // Skipped before out[] is touched, so a source with only unknown types gets no entry instead
    // of an empty map.
    if (!type) continue;
    std::string sourceId = row.sourceId;
    out[std::move(sourceId)].insert_or_assign(*type, std::move(row));
  }
  co_return out;
}

}  // namespace ombrix
