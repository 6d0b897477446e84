#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/local/catalogue_side_build.h"
#include "data/local/db/sql_value.h"
#include "data/local/repositories/diff_stats.h"
#include "data/local/repositories/m3u_series_episode_row.h"
#include "data/local/tables/local_channels.h"
#include "models/m3u/m3u_identity.h"
#include "models/m3u/m3u_identity_list.h"
#include "models/tmdb_resolve_hit.h"

namespace ombrix {

class AppDatabase;
class M3uCatalogue;
namespace db {
class Connection;
class Transaction;
}  // namespace db

// A film or series row without a TMDB id (input of the TMDB backfill).
struct NullTmdbChannelRow {
  std::string sourceLocalRef;
  std::string name;  // cleaned name
  std::string type;
  std::optional<int64_t> year;
};

// Where a page of `nullTmdbChannelsPage` ended: the last row's catalogue
// order and row id.
struct NullTmdbCursor {
  int64_t order = 0;
  int64_t rowid = 0;
};

struct NullTmdbChannelPage {
  std::vector<NullTmdbChannelRow> rows;
  std::optional<NullTmdbCursor> next;
};

// A matched row due for re-validation.
struct ValidatableTmdbChannelRow {
  std::string sourceLocalRef;
  std::string name;
  std::string type;
  std::optional<int64_t> year;
  int64_t tmdbId = 0;
};

struct MatchedTmdbItemRow {
  std::string type;
  int64_t tmdbId = 0;
  std::optional<DateTime> addedAt;
};

// Reads and writes of the catalogue item table `local_channels`.
//
// Holds the database and nothing else: no cache, every call runs fresh
// statements. Called on the database's thread. Lookups never write and catch
// nothing: a failing statement fails the returned task.
class LocalChannelRepository {
 public:
  explicit LocalChannelRepository(AppDatabase& database) : db_(database) {}

  // ---- lookups ----
  QCoro::Task<std::optional<LocalChannel>> findById(std::string id);
  // One statement for any number of ids; duplicates collapse; missing ids are absent.
  QCoro::Task<std::vector<LocalChannel>> findByIds(std::vector<std::string> ids);
  QCoro::Task<std::vector<LocalChannel>> findByTmdbId(int64_t tmdbId, std::string type);
  // The same on a connection the caller holds (inside another read).
  static std::vector<LocalChannel> findByTmdbIdOn(db::Connection& c, int64_t tmdbId,
                                                  const std::string& type);
  // Exact `title`, or "title (year)" when a year is given.
  QCoro::Task<std::vector<LocalChannel>> findByCleanedName(std::string title, std::string type,
                                                           std::optional<int64_t> year = {});
  // By stored reference first; then by guide id, stream URL or Xtream id.
  // An empty `type` matches every type.
  QCoro::Task<std::optional<LocalChannel>> findByLocalRef(std::string sourceId, std::string ref,
                                                          std::string type);
  // The same on a connection the caller holds (inside another read).
  static std::optional<LocalChannel> findByLocalRefOn(db::Connection& c,
                                                      const std::string& sourceId,
                                                      const std::string& ref,
                                                      const std::string& type);
  QCoro::Task<std::vector<LocalChannel>> findVariantsForContent(LocalChannel row,
                                                                std::vector<std::string> sourceIds);
  QCoro::Task<std::map<std::string, std::vector<std::string>>> findVariantIdsByCleanedNames(
      std::set<std::string> names, std::vector<std::string> sourceIds, std::string type);
  QCoro::Task<std::map<int64_t, std::vector<std::string>>> findVariantIdsByTmdbIds(
      std::vector<std::string> sourceIds, std::set<int64_t> tmdbIds, std::string type);
  // The episode rows of an M3U series spelled out as one row per episode, in
  // no particular order: with `allVersions` every version's rows in
  // `sourceId` (the series row's own source when none), else the rows of the
  // series row's quality and language. Rows without a stream are left out.
  QCoro::Task<std::vector<M3uSeriesEpisodeRow>> findM3uSeriesEpisodes(
      LocalChannel series, bool allVersions, std::optional<std::string> sourceId = {});
  // The same rows handed to `finish` on the reader that read them, so that
  // what is built of them is built off the caller's thread too.
  using M3uSeriesEpisodeRowsHandler = std::function<void(std::vector<M3uSeriesEpisodeRow>)>;
  QCoro::Task<void> readM3uSeriesEpisodes(LocalChannel series, bool allVersions,
                                          std::optional<std::string> sourceId,
                                          M3uSeriesEpisodeRowsHandler finish);

  // ---- catalogue write by difference ----
  // Writes the whole parsed catalogue of `sourceId` by difference, keeping ids,
  // user renames, hidden flags, creation times and TMDB enrichment. Runs in a
  // savepoint on the writer (its own transaction, or nested in the caller's).
  // The caller holds the catalogue write mutex. Items of a type the incoming
  // list lacks are kept (wipe guard). Throws db::InvalidDataException, writing
  // nothing, when a row lacks a required value.
  QCoro::Task<DiffStats> diffApply(std::vector<LocalChannelsRowPatch> rows, std::string sourceId,
                                   bool skipDeletes = false);
  QCoro::Task<DiffStats> diffApply(db::Transaction& tx, std::vector<LocalChannelsRowPatch> rows,
                                   std::string sourceId, bool skipDeletes = false);
  // The same on the writer's own thread; `nowSeconds` stamps new and changed rows.
  static DiffStats diffApplyOn(db::Connection& c, const std::vector<LocalChannelsRowPatch>& rows,
                               const std::string& sourceId, bool skipDeletes, int64_t nowSeconds);
  // The same for the rows of an M3U catalogue, stored as their patches would be.
  // Its links are replaced after it (LocalCategoryRepository): a bulk write
  // regroups the browse titles and leaves every category's preview noted.
  // `onRows` hears, on the writer's thread, the rows written so far of those
  // to write, after each slice of the upsert and after each later step.
  using RowProgress = std::function<void(int64_t written, int64_t total)>;
  //
  // `side`: the catalogue's derived tables are being built beside (see
  // `startFirstLoadSideBuild`); a first load then leaves its full-text table
  // and browse orders, and their triggers, to `finishFirstLoad`.
  struct FirstLoadSideBuild;
  QCoro::Task<DiffStats> diffApply(std::shared_ptr<const M3uCatalogue> catalogue,
                                   bool skipDeletes = false, RowProgress onRows = {},
                                   std::shared_ptr<FirstLoadSideBuild> side = {});
  static DiffStats diffApplyOn(db::Connection& c, const M3uCatalogue& catalogue, bool skipDeletes,
                               int64_t nowSeconds, const RowProgress& onRows = {},
                               FirstLoadSideBuild* side = nullptr);

  // ---- a large first load's derived tables, built beside its write ----
  // Before the catalogue transaction begins, under the catalogue write mutex:
  // when the catalogue stores no item and no link and `catalogue` is large
  // (`options`), starts building its full-text table
  // and browse orders from its rows on a thread of their own, in a new file
  // at `path` attached to the writer as "sync_derived". When the catalogue's
  // items are all of the catalogue's source, attaches the file for a re-sync,
  // whose write starts the build should it rewrite most of them (and then
  // leaves the same to `finishFirstLoad`). Null when not started
  // (then nothing is attached). With one started, the transaction must take
  // the catalogue's write lock by its first write, not BEGIN IMMEDIATE
  // (which would lock the file being built too).
  QCoro::Task<std::shared_ptr<FirstLoadSideBuild>> startFirstLoadSideBuild(
      std::shared_ptr<const M3uCatalogue> catalogue, std::string path,
      CatalogueSideBuild::Options options = {});
  // Inside the transaction, after the write's links: the full-text table and
  // browse orders a first load left to the build, copied in, or built in
  // place when the build is not done in time (unless the options say, a
  // third of the write's time so far, at least 250 ms) or does not fit; the
  // triggers back. True when they were copied in; does nothing (none) when
  // the write left nothing to the build.
  QCoro::Task<std::optional<bool>> finishFirstLoad(std::shared_ptr<FirstLoadSideBuild> side,
                                                   std::shared_ptr<const M3uCatalogue> catalogue);
  // Once the transaction has ended, committed or not: the build stopped, its
  // file detached and removed.
  QCoro::Task<void> endFirstLoadSideBuild(std::shared_ptr<FirstLoadSideBuild> side);

  // ---- TMDB match writes and per-source facts ----
  // Rebuilds the stored browse orders that writes since the last catalogue
  // publication left out of date (one write job).
  QCoro::Task<void> refreshBrowseOrder();
  // Stores matches only on rows without a TMDB id; returns rows changed.
  QCoro::Task<int64_t> applyTmdbMatches(std::string sourceId,
                                        std::vector<std::pair<std::string, TmdbResolveHit>> matches,
                                        std::string type);
  // Overwrites the TMDB id of corrected rows (counted) and refreshes the
  // metadata of confirmed ones (not counted).
  QCoro::Task<int64_t> applyTmdbCorrections(
      std::string sourceId, std::vector<std::pair<std::string, TmdbResolveHit>> confirmed,
      std::vector<std::pair<std::string, TmdbResolveHit>> corrected, std::string type);
  QCoro::Task<std::vector<NullTmdbChannelRow>> nullTmdbChannels(std::string sourceId);
  // The same rows of one type a page at a time, in catalogue order: the page
  // after `after` (none: the first page); `next` is the cursor of the page
  // after it, none on the last page.
  QCoro::Task<NullTmdbChannelPage> nullTmdbChannelsPage(std::string sourceId, std::string type,
                                                        std::optional<NullTmdbCursor> after,
                                                        int64_t limit);
  // How many rows `nullTmdbChannels` would return, among the given types;
  // counted from the indexes, so that a source whose rows have no TMDB id is
  // counted without reading them.
  QCoro::Task<int64_t> countNullTmdbChannels(std::string sourceId, std::vector<std::string> types);
  QCoro::Task<std::vector<ValidatableTmdbChannelRow>> staleValidatedTmdbChannels(
      std::string sourceId, std::optional<std::string> afterRef, std::string type, DateTime cutoff);
  QCoro::Task<std::vector<MatchedTmdbItemRow>> matchedTmdbItemsForSource(
      std::string sourceId, std::optional<int64_t> limit = {}, std::optional<int64_t> offset = {});
  QCoro::Task<bool> hasUnhydratedTmdbSortRows(std::string sourceId);
  QCoro::Task<std::optional<int64_t>> resolveTmdbForContent(LocalChannel row);
  // "type:tmdbId" keys, in first-seen order.
  QCoro::Task<std::vector<std::string>> tmdbContentKeysForChannelIds(std::vector<std::string> ids);
  QCoro::Task<std::vector<std::pair<std::string, int64_t>>> typeBreakdown(std::string sourceId);
  // The series titles of a source: a panel's series rows one each, a
  // playlist's episode rows (no Xtream id) one per cleaned name, which all
  // episodes of a series share.
  QCoro::Task<int64_t> seriesTitleCount(std::string sourceId);
  QCoro::Task<int64_t> countBySource(std::string sourceId);
  // The identities of the source's playlist rows, appended to `into` (the
  // stored reservations, which come first).
  QCoro::Task<M3uIdentityList> m3uIdentitiesForSource(std::string sourceId,
                                                      M3uIdentityList into = {});

 private:
  QCoro::Task<std::vector<LocalChannel>> selectRows(std::string sql,
                                                    std::vector<db::SqlValue> args);
  AppDatabase& db_;
};

}  // namespace ombrix
