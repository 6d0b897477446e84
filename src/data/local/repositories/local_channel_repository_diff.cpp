// The catalogue write by difference of LocalChannelRepository.
#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <unordered_map>

#include <QDebug>

#include "base/async/clock.h"
#include "base/logging/log_categories.h"
#include "base/text/text_arena.h"
#include "data/local/app_database.h"
#include "data/local/browse_category_previews.h"
#include "data/local/browse_title_order.h"
#include "data/local/catalogue/m3u_catalogue.h"
#include "data/local/catalogue_side_build.h"
#include "data/local/db/scoped_transaction.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/sql_lists.h"
#include "data/local/schema_migrations.h"
#include "data/local/tables/catalogue_content_hash.h"
#include "data/local/tables/staged_catalogue.h"

namespace ombrix {

namespace {

using SteadyClock = std::chrono::steady_clock;

int64_t millisecondsSince(SteadyClock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - since).count();
}

constexpr size_t kUpsertSlice = 1000;
constexpr size_t kDeleteSlice = 500;
constexpr size_t kFtsSlice = 400;
constexpr size_t kLargeBatch = 500;
// Row ids per statement of a whole source's full-text refresh.
constexpr int64_t kFtsRowidSlice = 50000;

// The columns of an upserted row, in the order they are bound: the id, the
// catalogue columns of a staged item, then the row's own.
constexpr auto kUpsertColumns = db::concatColumns(
    std::array{db::columnOf(localChannelsTable, &LocalChannelsRowPatch::id)}, kStagedChannelColumns,
    std::array{db::columnOf(localChannelsTable, &LocalChannelsRowPatch::tmdbValidatedAt),
               db::columnOf(localChannelsTable, &LocalChannelsRowPatch::createdAt),
               db::columnOf(localChannelsTable, &LocalChannelsRowPatch::updatedAt),
               db::columnOf(localChannelsTable, &LocalChannelsRowPatch::userRename),
               db::columnOf(localChannelsTable, &LocalChannelsRowPatch::isHidden),
               db::columnOf(localChannelsTable, &LocalChannelsRowPatch::contentHash)});

static_assert(db::everyColumnNamed(kUpsertColumns));

std::string upsertHead() {
  return "INSERT INTO local_channels (" + columnNameList(kUpsertColumns) + ") VALUES ";
}

// "(?,?,…)" for one upserted row.
std::string upsertRowPlaceholders() {
  std::string row = "(?";
  for (size_t i = 1; i < kUpsertColumns.size(); ++i) row += ",?";
  return row + ")";
}

// The assignments that write a changed stored item, `incoming(column)` naming
// the incoming value of a column: the provider's columns and the order are
// taken, a TMDB id only when one comes (a new one drops the stored TMDB
// values), and the creation time, rename and hiding stay.
template <class Incoming>
std::string changedItemAssignments(const Incoming& incoming) {
  std::vector<std::string> sets;
  auto take = [&](std::span<const db::ColumnInfo> columns) {
    for (const auto& column : columns) {
      const std::string name(column.name);
      sets.push_back(name + "=" + incoming(name));
    }
  };
  take(kProviderNameColumns);
  const std::string tmdbId = incoming("tmdb_id");
  for (const char* c : {"tmdb_validated_at", "tmdb_popularity", "tmdb_rating", "tmdb_vote_count",
                        "tmdb_release_date", "tmdb_title", "tmdb_sort_hydrated_at"}) {
    sets.push_back(std::string(c) + "=CASE WHEN " + tmdbId + " IS NOT NULL AND " + tmdbId +
                   " IS NOT local_channels.tmdb_id THEN NULL ELSE local_channels." + c + " END");
  }
  sets.push_back("tmdb_id=COALESCE(" + tmdbId + ",local_channels.tmdb_id)");
  sets.push_back("source_order=" + incoming("source_order"));
  take(kProviderStreamColumns);
  sets.push_back("updated_at=" + incoming("updated_at"));
  sets.push_back("content_hash=" + incoming("content_hash"));
  std::string s;
  for (size_t i = 0; i < sets.size(); ++i) {
    if (i) s += ',';
    s += sets[i];
  }
  return s;
}

std::string upsertConflictClause() {
  return "ON CONFLICT(source_id, type, source_local_ref) DO UPDATE SET " +
         changedItemAssignments([](const std::string& c) { return "excluded." + c; }) +
         " WHERE local_channels.content_hash IS NULL OR local_channels.content_hash IS NOT "
         "excluded.content_hash OR (excluded.tmdb_id IS NOT NULL AND local_channels.tmdb_id IS "
         "NOT excluded.tmdb_id) OR local_channels.source_order IS NOT excluded.source_order";
}

// The write of one changed stored item by its row id, its values bound as an
// upserted row's (parameters 1 to kUpsertColumns.size()), the row id after
// them.
std::string updateByRowidSql() {
  auto parameterOf = [](const std::string& column) {
    for (size_t i = 0; i < kUpsertColumns.size(); ++i) {
      if (kUpsertColumns[i].name == column) return "?" + std::to_string(i + 1);
    }
    throw std::logic_error("not an upserted column: " + column);
  };
  return "UPDATE local_channels SET " + changedItemAssignments(parameterOf) + " WHERE rowid = ?" +
         std::to_string(kUpsertColumns.size() + 1);
}

std::string upsertSql(size_t rows) {
  static const std::string head = upsertHead();
  static const std::string row = upsertRowPlaceholders();
  std::string s = head;
  s.reserve(s.size() + rows * (row.size() + 1) + 1200);
  for (size_t i = 0; i < rows; ++i) {
    if (i) s += ',';
    s += row;
  }
  s += ' ';
  s += upsertConflictClause();
  return s;
}

// Whole seconds of a date-time: its milliseconds divided by 1000, truncated.
int64_t storedSeconds(const DateTime& t) { return t.millisecondsSinceEpoch() / 1000; }

template <typename T>
void bindField(db::Statement& st, int i, const Field<T>& f) {
  if (!f.hasValue()) {
    st.bindNull(i);
    // One branch per type: clang-tidy compares the branches of an instantiation.
    // NOLINTNEXTLINE(bugprone-branch-clone)
  } else if constexpr (std::is_same_v<T, std::string>) {
    st.bindTextView(i, f.value());  // the rows outlive the statement's run
  } else if constexpr (std::is_same_v<T, double>) {
    st.bindDouble(i, f.value());
  } else if constexpr (std::is_same_v<T, bool>) {
    st.bindInt(i, f.value() ? 1 : 0);
  } else if constexpr (std::is_same_v<T, DateTime>) {
    st.bindInt(i, storedSeconds(f.value()));
  } else {
    st.bindInt(i, f.value());
  }
}

void requirePresent(bool ok, const char* column) {
  if (!ok) {
    throw db::InvalidDataException(std::string("local_channels.") + column +
                                   ": a value is required");
  }
}

// What the diff reads of an incoming row, for the two kinds of rows: patches
// and the lean rows of an M3U catalogue (which hold every required value).
void checkRequired(const LocalChannelsRowPatch& r) {
  requirePresent(r.id.hasValue(), "id");
  requirePresent(r.sourceId.hasValue(), "source_id");
  requirePresent(r.type.hasValue(), "type");
  requirePresent(r.sourceLocalRef.hasValue(), "source_local_ref");
  requirePresent(r.rawName.hasValue(), "raw_name");
  requirePresent(r.cleanedName.hasValue(), "cleaned_name");
}
void checkRequired(const M3uCatalogueRow&) {}

std::string_view idOf(const LocalChannelsRowPatch& r) { return r.id.value(); }
std::string_view idOf(const M3uCatalogueRow& r) { return r.id; }
std::string_view typeOf(const LocalChannelsRowPatch& r) { return r.type.value(); }
std::string_view typeOf(const M3uCatalogueRow& r) { return toName(r.type()); }
std::string_view refOf(const LocalChannelsRowPatch& r) { return r.sourceLocalRef.value(); }
std::string_view refOf(const M3uCatalogueRow& r) { return r.sourceLocalRef; }
// The content hash of a patch; one computed here is kept in `computed`. An
// M3U row keeps its own in 20 bytes: its text is made where it is read.
std::string_view hashOf(const LocalChannelsRowPatch& r, std::deque<std::string>& computed) {
  if (r.contentHash.hasValue()) return r.contentHash.value();
  return computed.emplace_back(catalogueContentHash(r));
}
std::string_view hashOf(const M3uCatalogueRow&, std::deque<std::string>&) { return {}; }

// The content hash text of an incoming row (held here when the row keeps only
// the digest).
class HashText {
 public:
  HashText(const LocalChannelsRowPatch&, std::string_view indexed) : view_(indexed) {}
  HashText(const M3uCatalogueRow& r, std::string_view) : own_(r.contentDigest.hex()) {}
  std::string_view view() const { return view_.empty() ? own_.view() : view_; }

 private:
  std::string_view view_;
  Sha1Digest::Text own_{};
};
int64_t orderOf(const LocalChannelsRowPatch& r) {
  return r.sourceOrder.hasValue() ? r.sourceOrder.value() : 0;
}
int64_t orderOf(const M3uCatalogueRow& r) { return r.sourceOrder; }
std::optional<int64_t> tmdbIdOf(const LocalChannelsRowPatch& r) { return r.tmdbId.optional(); }
std::optional<int64_t> tmdbIdOf(const M3uCatalogueRow&) { return std::nullopt; }

// The rows of a write: patches, or an M3U catalogue's rows.
struct PatchRows {
  static constexpr bool kDistinctKeys = false;
  // Whether the caller replaces the source's links right after the rows.
  static constexpr bool kLinksFollow = false;
  const std::vector<LocalChannelsRowPatch>& rows;
  size_t size() const { return rows.size(); }
  bool empty() const { return rows.empty(); }
  const LocalChannelsRowPatch& operator[](size_t i) const { return rows[i]; }
  static bool mayEnterIndex(std::string_view /*sql*/) { return true; }
};
struct M3uRows {
  static constexpr bool kDistinctKeys = true;  // the catalogue holds each key once
  // A playlist's write replaces the source's links after its rows.
  static constexpr bool kLinksFollow = true;
  const M3uCatalogue& catalogue;
  size_t size() const { return catalogue.size(); }
  bool empty() const { return catalogue.rows().empty(); }
  const M3uCatalogueRow& operator[](size_t i) const { return catalogue.rows()[i]; }
  // Whether a row may enter the index of `sql` (its CREATE INDEX text): a
  // playlist's rows bring no TMDB id and hide nothing, so they never enter
  // the indexes of only such items.
  static bool mayEnterIndex(std::string_view sql) {
    return !sql.ends_with(" WHERE tmdb_id IS NOT NULL") && !sql.ends_with(" WHERE is_hidden = 1");
  }
};

// The key of a row, viewing the texts of the row (or stored item) it keys.
struct RowKey {
  std::string_view type;
  std::string_view ref;
  bool operator==(const RowKey&) const = default;
};
struct RowKeyHash {
  size_t operator()(const RowKey& k) const {
    return std::hash<std::string_view>()(k.ref) * 31 + std::hash<std::string_view>()(k.type);
  }
};
template <class Row>
RowKey keyOf(const Row& r) {
  return RowKey{typeOf(r), refOf(r)};
}

struct StoredKey {
  int64_t rowid = 0;
  // Texts of the owning StoredRows' arena.
  std::string_view id;
  std::string_view type;
  std::string_view ref;
  std::optional<int64_t> order;
  std::optional<std::string_view> hash;
  std::optional<int64_t> tmdbId;
  // An incoming row has its key (set by the classification).
  mutable bool listed = false;
};

// What the diff knows about one incoming key (from its last occurrence).
struct IncomingKey {
  size_t row = 0;  // index of the last occurrence
  std::string_view hash;
  int64_t order = 0;
  std::optional<int64_t> tmdbId;
  // The stored item of the same key, once classified; none for a new key.
  const StoredKey* stored = nullptr;
};

// The stored items of the source by key; the keys view the items, whose
// texts lie side by side in one arena.
struct StoredRows {
  TextArena texts;
  std::deque<StoredKey> items;
  std::unordered_map<RowKey, const StoredKey*, RowKeyHash> byKey;
  bool empty() const { return byKey.empty(); }
  const StoredKey* find(const RowKey& key) const {
    auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : it->second;
  }
};

void deleteFtsIds(db::Connection& c, const std::vector<std::string_view>& ids) {
  for (size_t from = 0; from < ids.size(); from += kFtsSlice) {
    const size_t n = std::min(kFtsSlice, ids.size() - from);
    db::Statement st = c.prepareUncached("DELETE FROM local_channels_fts WHERE channel_id IN (" +
                                         placeholders(n) + ")");
    for (size_t i = 0; i < n; ++i) st.bindText(static_cast<int>(i + 1), ids[from + i]);
    st.run();
  }
}

// The incoming rows by key; the keys and hashes view the rows.
struct IncomingRows {
  std::unordered_map<RowKey, IncomingKey, RowKeyHash> byKey;
  // The keys when they are listed instead of indexed (then `byKey` is empty).
  std::vector<IncomingKey> listed;
  std::deque<std::string> computedHashes;  // of rows that came without one
  // The distinct keys in the order of their last occurrence (the map's
  // entries, which stay where they are).
  std::vector<IncomingKey*> upsertRows;
  // The key of each incoming row (when indexed).
  std::vector<IncomingKey*> keyOfRow;
};

// What the diff keeps of incoming row `i`, in `k`.
template <class Row>
void describeIncoming(IncomingKey& k, const Row& r, size_t i, IncomingRows& out) {
  k.row = i;
  k.hash = hashOf(r, out.computedHashes);
  k.order = orderOf(r);
  k.tmdbId = tmdbIdOf(r);
}

// Index the incoming rows; a repeated key keeps its last occurrence.
template <class Rows>
IncomingRows indexIncoming(const Rows& rows) {
  IncomingRows out;
  auto& incoming = out.byKey;
  incoming.reserve(rows.size());
  // The key of each row, looked up once.
  std::vector<IncomingKey*>& keyOfRow = out.keyOfRow;
  keyOfRow.resize(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    checkRequired(r);
    IncomingKey& k = incoming[keyOf(r)];
    describeIncoming(k, r, i, out);
    keyOfRow[i] = &k;
  }
  out.upsertRows.reserve(incoming.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    if (keyOfRow[i]->row == i) out.upsertRows.push_back(keyOfRow[i]);
  }
  return out;
}

// The same for rows of distinct keys: each is its key's only occurrence, so
// they are listed in their order, not indexed (the stored items are looked up
// by the rows' keys, never the other way round).
template <class Rows>
IncomingRows listIncoming(const Rows& rows) {
  static_assert(Rows::kDistinctKeys);
  IncomingRows out;
  out.listed.resize(rows.size());
  out.upsertRows.resize(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    checkRequired(r);
    IncomingKey& k = out.listed[i];
    describeIncoming(k, r, i, out);
    out.upsertRows[i] = &k;
  }
  return out;
}

bool holdsOtherSources(db::Connection& c, const std::string& sourceId);

// The stored rows of the source: through the source's index, or, when the
// catalogue holds no other source's items, in table order ("+" keeps the
// index out), which reads each table page once where the index would seek
// a page at random for each row.
StoredRows readStored(db::Connection& c, const std::string& sourceId) {
  auto t0 = SteadyClock::now();
  StoredRows stored;
  {
    const bool alone = !holdsOtherSources(c, sourceId);
    db::Statement st = c.prepare(
        std::string("SELECT type, source_local_ref, id, source_order, content_hash, tmdb_id, "
                    "rowid FROM local_channels WHERE ") +
        (alone ? "+source_id = ?" : "source_id = ?"));
    st.bindText(1, sourceId);
    // The few types, kept once.
    std::vector<std::string_view> types;
    auto typeOf = [&](std::string_view type) {
      for (std::string_view t : types) {
        if (t == type) return t;
      }
      return types.emplace_back(stored.texts.keep(type));
    };
    while (st.step()) {
      StoredKey& s = stored.items.emplace_back();
      s.type = typeOf(st.columnText(0));
      s.ref = stored.texts.keep(st.columnText(1));
      s.id = stored.texts.keep(st.columnText(2));
      if (!st.columnIsNull(3)) s.order = st.columnInt(3);
      if (!st.columnIsNull(4)) s.hash = stored.texts.keep(st.columnText(4));
      if (!st.columnIsNull(5)) s.tmdbId = st.columnInt(5);
      s.rowid = st.columnInt(6);
      stored.byKey.emplace(RowKey{s.type, s.ref}, &s);
    }
  }
  qCDebug(lcCatalogue).noquote() << "[diffApply] " + QString::fromStdString(sourceId) +
                                        ": SELECT existing " +
                                        QString::number(stored.byKey.size()) + " rows in " +
                                        QString::number(millisecondsSince(t0)) + "ms";
  return stored;
}

// Classify; the touched ids (returned) feed the full-text delta. Only
// the rows of new or changed keys stay in `in.upsertRows`: an unchanged row is
// one the upsert's conflict condition would leave as it is.
template <class Rows>
std::vector<std::string_view> classify(const Rows& rows, IncomingRows& in, const StoredRows& stored,
                                       DiffStats& stats) {
  std::vector<std::string_view> touchedIds;
  std::vector<IncomingKey*> written;
  written.reserve(in.upsertRows.size());
  touchedIds.reserve(in.upsertRows.size());
  for (IncomingKey* key : in.upsertRows) {
    const size_t i = key->row;
    IncomingKey& k = *key;
    const StoredKey* s = stored.empty() ? nullptr : stored.find(keyOf(rows[i]));
    k.stored = s;
    if (s) s->listed = true;
    if (!s) {
      ++stats.inserted;
      touchedIds.push_back(idOf(rows[i]));
      written.push_back(key);
      continue;
    }
    const bool unchanged = s->hash && *s->hash == HashText(rows[i], k.hash).view() &&
                           (!k.tmdbId || k.tmdbId == s->tmdbId) && s->order == k.order;
    if (!unchanged) {
      ++stats.updated;
      touchedIds.push_back(s->id);
      written.push_back(key);
    }
  }
  in.upsertRows = std::move(written);
  if (stats.sourceWasEmpty) return touchedIds;
  // Every key was classified above: its stored item, if any, is known.
  if constexpr (Rows::kDistinctKeys) {
    // Each row is its key's only one: its id after the write, by position.
    stats.rowIdEnds.reserve(rows.size());
    stats.rowIds.reserve(rows.empty() ? 0 : rows.size() * idOf(rows[0]).size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const IncomingKey& k = in.listed[i];
      stats.rowIds.append(k.stored ? k.stored->id : idOf(rows[i]));
      stats.rowIdEnds.push_back(static_cast<uint32_t>(stats.rowIds.size()));
    }
  } else {
    stats.idRemap.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const IncomingKey& k = *in.keyOfRow[i];
      stats.idRemap[std::string(idOf(rows[i]))] =
          std::string(k.stored ? k.stored->id : idOf(rows[k.row]));
    }
  }
  return touchedIds;
}

// Binds one upserted row from parameter `p` on, in the order of kUpsertColumns.
void bindRow(db::Statement& st, int& p, const LocalChannelsRowPatch& r, const IncomingKey& in,
             int64_t nowSeconds, const std::string& /*sourceId: the row's own*/) {
  bindField(st, p++, r.id);
  bindField(st, p++, r.sourceId);
  bindField(st, p++, r.sourceLocalRef);
  bindField(st, p++, r.type);
  bindField(st, p++, r.xtreamId);
  bindField(st, p++, r.rawName);
  bindField(st, p++, r.cleanedName);
  bindField(st, p++, r.searchName);
  bindField(st, p++, r.liveGroupKey);
  bindField(st, p++, r.year);
  if (r.quality.hasValue()) {
    st.bindText(p++, r.quality.value());
  } else {
    st.bindText(p++, "");
  }
  bindField(st, p++, r.sourcePosterUrl);
  bindField(st, p++, r.sourceRating);
  bindField(st, p++, r.tmdbId);
  st.bindInt(p++, in.order);
  bindField(st, p++, r.tvgId);
  bindField(st, p++, r.streamUrl);
  bindField(st, p++, r.containerExtension);
  st.bindInt(p++, r.tvArchive.hasValue() && r.tvArchive.value() ? 1 : 0);
  st.bindInt(p++, r.tvArchiveDuration.hasValue() ? r.tvArchiveDuration.value() : 0);
  bindField(st, p++, r.addedAt);
  bindField(st, p++, r.tmdbValidatedAt);
  st.bindInt(p++, nowSeconds);  // created_at
  if (r.updatedAt.hasValue()) {
    st.bindInt(p++, storedSeconds(r.updatedAt.value()));
  } else {
    st.bindInt(p++, nowSeconds);
  }
  st.bindNull(p++);    // user_rename
  st.bindInt(p++, 0);  // is_hidden
  st.bindText(p++, in.hash);
}

// The same for an M3U row: the values its patch would hold.
void bindRow(db::Statement& st, int& p, const M3uCatalogueRow& r, const IncomingKey& in,
             int64_t nowSeconds, const std::string& sourceId) {
  // An empty view may have no data: it is bound as the empty text, never null.
  // The texts are the catalogue's, which outlives the statement's run: bound
  // without a copy.
  auto text = [&](std::string_view value) {
    st.bindTextView(p++, value.empty() ? std::string_view("") : value);
  };
  auto textOrNull = [&](std::string_view value) {
    if (value.empty()) {
      st.bindNull(p++);
    } else {
      st.bindTextView(p++, value);
    }
  };
  text(r.id);
  text(sourceId);
  text(r.sourceLocalRef);
  text(toName(r.type()));
  st.bindNull(p++);  // xtream_id
  text(r.rawName());
  text(r.cleanedName);
  text(r.searchName);
  if (r.isLive()) {
    text(r.searchName);
  } else {
    st.bindNull(p++);
  }
  if (r.year) {
    st.bindInt(p++, r.year);
  } else {
    st.bindNull(p++);
  }
  text(r.quality());
  textOrNull(r.sourcePosterUrl());
  st.bindNull(p++);  // source_rating
  st.bindNull(p++);  // tmdb_id
  st.bindInt(p++, in.order);
  textOrNull(r.tvgId());
  text(r.streamUrl());
  st.bindNull(p++);  // container_extension
  st.bindInt(p++, r.tvArchive ? 1 : 0);
  st.bindInt(p++, r.tvArchiveDuration);
  st.bindNull(p++);                               // added_at
  st.bindNull(p++);                               // tmdb_validated_at
  st.bindInt(p++, nowSeconds);                    // created_at
  st.bindInt(p++, nowSeconds);                    // updated_at
  st.bindNull(p++);                               // user_rename
  st.bindInt(p++, 0);                             // is_hidden
  st.bindText(p++, HashText(r, in.hash).view());  // copied: the text is made here
}

// The rows a write has stored of those it stores, told to its listener.
class WriteProgress {
 public:
  explicit WriteProgress(const LocalChannelRepository::RowProgress& listener)
      : listener_(listener) {}
  void plan(int64_t rows) { total_ += rows; }
  void advance(int64_t rows) {
    if (rows <= 0) return;
    written_ += rows;
    if (listener_) listener_(written_, total_);
  }
  // Every planned row is stored (some planned ones may have had nothing to
  // store).
  void finish() {
    if (written_ < total_) advance(total_ - written_);
  }

 private:
  const LocalChannelRepository::RowProgress& listener_;
  int64_t written_ = 0;
  int64_t total_ = 0;
};

// Writes the new and changed keys: the new ones inserted in slices of
// kUpsertSlice rows (an upsert, for a key that another write stored meanwhile),
// the changed ones written by the row id of their stored item, one statement
// prepared once for all of them.
template <class Rows>
void upsertDistinctKeys(db::Connection& c, const Rows& rows, const IncomingRows& incoming,
                        const std::string& sourceId, int64_t nowSeconds, WriteProgress& progress) {
  std::vector<const IncomingKey*> inserted;
  std::vector<const IncomingKey*> changed;
  for (const IncomingKey* key : incoming.upsertRows) {
    (key->stored ? changed : inserted).push_back(key);
  }
  const auto t0 = SteadyClock::now();
  for (size_t from = 0; from < inserted.size(); from += kUpsertSlice) {
    const size_t n = std::min(kUpsertSlice, inserted.size() - from);
    const std::string sql = upsertSql(n);
    db::Statement st = n == kUpsertSlice ? c.prepare(sql) : c.prepareUncached(sql);
    int p = 1;
    for (size_t j = 0; j < n; ++j) {
      const IncomingKey& in = *inserted[from + j];
      bindRow(st, p, rows[in.row], in, nowSeconds, sourceId);
    }
    static_assert(kUpsertColumns.size() == 27);
    st.run();
    progress.advance(static_cast<int64_t>(n));
  }
  if (!changed.empty()) {
    static const std::string updateSql = updateByRowidSql();
    db::Statement st = c.prepare(updateSql);
    constexpr int kRowidParameter = static_cast<int>(kUpsertColumns.size()) + 1;
    for (size_t j = 0; j < changed.size(); ++j) {
      const IncomingKey& in = *changed[j];
      int p = 1;
      bindRow(st, p, rows[in.row], in, nowSeconds, sourceId);
      st.bindInt(kRowidParameter, in.stored->rowid);
      st.run();
      if ((j + 1) % kUpsertSlice == 0 || j + 1 == changed.size()) {
        progress.advance(static_cast<int64_t>((j % kUpsertSlice) + 1));
      }
    }
  }
  const int64_t upsertMs = millisecondsSince(t0);
  const QString rate =
      upsertMs < 1 ? QStringLiteral("∞")
                   : QString::number(std::llround(double(rows.size()) * 1000.0 / double(upsertMs)));
  qCDebug(lcCatalogue).noquote() << "[diffApply] " + QString::fromStdString(sourceId) +
                                        ": upsert " + QString::number(rows.size()) + " rows (" +
                                        QString::number(changed.size()) + " changed) in " +
                                        QString::number(upsertMs) + "ms (" + rate + " rows/s)";
}

// Stale rows by type, under the wipe guard, deleted in slices with their
// category links (found by their item ids on the links' key: once the rows
// are gone, the links' later replacement no longer sees them as the
// source's). Answers the deleted ids.
template <class Rows>
std::vector<std::string_view> deleteStaleRows(db::Connection& c, const Rows& rows,
                                              const StoredRows& stored, const std::string& sourceId,
                                              DiffStats& stats) {
  std::vector<std::string_view> deletedIds;
  std::vector<std::pair<std::string, std::vector<const StoredKey*>>> staleByType;
  // In stored order: the items lie side by side, where the map's nodes do not.
  for (const StoredKey& s : stored.items) {
    if (s.listed) continue;
    auto it = std::find_if(staleByType.begin(), staleByType.end(),
                           [&type = s.type](const auto& e) { return e.first == type; });
    if (it == staleByType.end()) {
      staleByType.emplace_back(s.type, std::vector<const StoredKey*>{});
      it = std::prev(staleByType.end());
    }
    it->second.push_back(&s);
  }
  // The types the incoming rows hold (a few).
  std::vector<std::string_view> incomingTypes;
  for (size_t i = 0; i < rows.size() && !staleByType.empty(); ++i) {
    const std::string_view type = typeOf(rows[i]);
    if (std::find(incomingTypes.begin(), incomingTypes.end(), type) == incomingTypes.end()) {
      incomingTypes.push_back(type);
    }
  }
  const auto t0 = SteadyClock::now();
  for (auto& [type, stale] : staleByType) {
    if (std::find(incomingTypes.begin(), incomingTypes.end(), type) == incomingTypes.end()) {
      stats.wipeGuarded.push_back(type);
      continue;
    }
    for (const StoredKey* s : stale) deletedIds.push_back(s->id);
    for (size_t from = 0; from < stale.size(); from += kDeleteSlice) {
      const size_t n = std::min(kDeleteSlice, stale.size() - from);
      db::Statement st = c.prepareUncached(
          "DELETE FROM local_channels WHERE source_id = ? AND type = ? AND source_local_ref IN (" +
          placeholders(n) + ")");
      st.bindText(1, sourceId);
      st.bindText(2, type);
      for (size_t j = 0; j < n; ++j) st.bindText(static_cast<int>(j + 3), stale[from + j]->ref);
      st.run();
      stats.deleted += c.changes();
      db::Statement links = c.prepareUncached(
          "DELETE FROM local_channel_categories WHERE channel_id IN (" + placeholders(n) + ")");
      for (size_t j = 0; j < n; ++j) links.bindText(static_cast<int>(j + 1), stale[from + j]->id);
      links.run();
    }
  }
  qCDebug(lcCatalogue).noquote() << "[diffApply] " + QString::fromStdString(sourceId) +
                                        ": delete " + QString::number(stats.deleted) + " rows in " +
                                        QString::number(millisecondsSince(t0)) + "ms";
  return deletedIds;
}

// Full-text delta for a large batch, then the triggers again.
bool refreshesWholeSource(size_t rowCount, size_t affected) {
  return affected > 5000 || (rowCount > 0 && affected * 4 > rowCount);
}

// Whether the catalogue holds items of another source than `sourceId` (two
// seeks on the source index).
bool holdsOtherSources(db::Connection& c, const std::string& sourceId) {
  const db::ResultSet rs = c.select(
      "SELECT EXISTS (SELECT 1 FROM local_channels WHERE source_id < ?1) OR EXISTS (SELECT 1 "
      "FROM local_channels WHERE source_id > ?1)",
      db::args(sourceId));
  return !rs.empty() && rs[0][0].asInt() != 0;
}

void refreshDiffFullText(db::Connection& c, size_t rowCount,
                         const std::vector<std::string_view>& deletedIds,
                         const std::vector<std::string_view>& touchedIds,
                         const std::string& sourceId, WriteProgress& progress) {
  const auto t0 = SteadyClock::now();
  std::vector<std::string_view> affected = deletedIds;
  affected.insert(affected.end(), touchedIds.begin(), touchedIds.end());
  if (refreshesWholeSource(rowCount, affected.size())) {
    if (holdsOtherSources(c, sourceId)) {
      deleteFtsIds(c, deletedIds);
      c.execute(
          "DELETE FROM local_channels_fts WHERE channel_id IN (SELECT id FROM local_channels "
          "WHERE source_id = ?)",
          db::args(sourceId));
    } else {
      // Every row is the source's: a new table costs nothing, where deleting
      // the rows would read the terms of each to remove them.
      SchemaMigrations::dropFts5(c);
      SchemaMigrations::createFts5Table(c);
    }
    // The source's rows by row id, a slice at a time, with the large buffer:
    // the full-text index takes them in the order it stores them.
    SchemaMigrations::setFts5HashSize(c, SchemaMigrations::kFts5BulkHashSize);
    // The first row id of the source from `from` on, if any.
    auto firstFrom = [&](int64_t from) -> std::optional<int64_t> {
      const db::ResultSet rs = c.select(
          "SELECT rowid FROM local_channels WHERE rowid >= ? AND +source_id = ? ORDER BY rowid "
          "LIMIT 1",
          db::args(from, sourceId));
      if (rs.empty() || rs[0][0].isNull()) return std::nullopt;
      return rs[0][0].asInt();
    };
    constexpr int64_t kLastRowid = std::numeric_limits<int64_t>::max();
    for (auto from = firstFrom(std::numeric_limits<int64_t>::min()); from;) {
      const int64_t last =
          *from > kLastRowid - kFtsRowidSlice ? kLastRowid : *from + kFtsRowidSlice - 1;
      const int64_t written = c.execute(
          "INSERT INTO local_channels_fts(rowid, channel_id, search_name) SELECT rowid, id, "
          "search_name FROM local_channels WHERE rowid >= ? AND rowid <= ? AND +source_id = ? "
          "AND search_name IS NOT NULL ORDER BY rowid",
          db::args(*from, last, sourceId));
      progress.advance(written);
      from = last == kLastRowid ? std::nullopt : firstFrom(last + 1);
    }
    SchemaMigrations::setFts5HashSize(c, SchemaMigrations::kFts5DefaultHashSize);
  } else {
    deleteFtsIds(c, affected);
    for (size_t from = 0; from < affected.size(); from += kFtsSlice) {
      const size_t n = std::min(kFtsSlice, affected.size() - from);
      db::Statement st = c.prepareUncached(
          "INSERT INTO local_channels_fts(rowid, channel_id, search_name) SELECT rowid, id, "
          "search_name FROM local_channels WHERE id IN (" +
          placeholders(n) + ") AND search_name IS NOT NULL");
      for (size_t j = 0; j < n; ++j) st.bindText(static_cast<int>(j + 1), affected[from + j]);
      st.run();
    }
  }
  SchemaMigrations::createFts5Triggers(c);
  qCDebug(lcCatalogue).noquote() << "[diffApply] " + QString::fromStdString(sourceId) +
                                        ": FTS5 delta in " +
                                        QString::number(millisecondsSince(t0)) + "ms";
}

}  // namespace

// The build of a first load's derived tables beside its write, shared by the
// write's jobs on the writer's thread.
struct LocalChannelRepository::FirstLoadSideBuild {
  std::unique_ptr<CatalogueSideBuild> build;
  std::chrono::steady_clock::time_point started = SteadyClock::now();
  std::optional<std::chrono::milliseconds> waitLimit;
  // Set by the write that left its full-text table and browse orders to the
  // build, with the items the catalogue holds after it (a first load's under
  // the row ids 1 to `items`).
  bool pending = false;
  int64_t items = 0;
  // A re-sync of the catalogue's only source: its file is attached, and the
  // write starts the build once it knows which row id each item will have,
  // should it rewrite most of them.
  bool resync = false;
  std::string path;
  std::shared_ptr<const M3uCatalogue> catalogue;
};

namespace {

// What a re-sync's build takes of each row besides the row itself: the row
// id, id and TMDB id its item has after the write (a stored item keeps its
// own), and the rows' positions in row id order.
struct ResyncItems {
  std::vector<int64_t> rowids;
  std::vector<std::optional<int64_t>> tmdbIds;
  std::string ids;
  std::vector<uint32_t> idEnds;
  std::vector<uint32_t> byRowid;
  std::string_view idOf(size_t row) const {
    const uint32_t from = row == 0 ? 0 : idEnds[row - 1];
    return std::string_view(ids).substr(from, idEnds[row] - from);
  }
};

void feedSideBuild(db::Connection& c, const M3uCatalogue& catalogue, const ResyncItems* resync);

int64_t greatestRowid(db::Connection& c) {
  const db::ResultSet last = c.select("SELECT MAX(rowid) FROM local_channels");
  return last.empty() || last[0][0].isNull() ? 0 : last[0][0].asInt();
}

// Starts the build a re-sync's write prepared (`side`), when the catalogue
// holds the source's items alone and will hold exactly the incoming rows'
// items after the write: the stale ones all deleted, none kept by the wipe
// guard. A stored item keeps its row id; a new one takes the next after the
// greatest before the upsert (`lastRowid`), in the order the upsert inserts
// them. The write checks the build's row ids against its own before it
// copies anything.
void startResyncSideBuild(db::Connection& c, LocalChannelRepository::FirstLoadSideBuild& side,
                          const M3uCatalogue& catalogue, const IncomingRows& incoming,
                          const StoredRows& stored, int64_t lastRowid) {
  const std::string& sourceId = catalogue.sourceId();
  if (holdsOtherSources(c, sourceId)) return;
  const auto& rows = catalogue.rows();
  std::vector<std::string_view> incomingTypes;
  for (const M3uCatalogueRow& r : rows) {
    const std::string_view type = toName(r.type());
    if (std::find(incomingTypes.begin(), incomingTypes.end(), type) == incomingTypes.end()) {
      incomingTypes.push_back(type);
    }
  }
  for (const StoredKey& s : stored.items) {
    if (!s.listed &&
        std::find(incomingTypes.begin(), incomingTypes.end(), s.type) == incomingTypes.end()) {
      return;
    }
  }
  int64_t next = lastRowid;
  auto items = std::make_shared<ResyncItems>();
  items->rowids.resize(rows.size());
  items->tmdbIds.resize(rows.size());
  for (const IncomingKey* key : incoming.upsertRows) {
    if (!key->stored) items->rowids[key->row] = ++next;
  }
  items->idEnds.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const StoredKey* s = incoming.listed[i].stored;
    if (s) {
      items->rowids[i] = s->rowid;
      items->tmdbIds[i] = s->tmdbId;
    }
    items->ids.append(s ? s->id : std::string_view(rows[i].id));
    items->idEnds.push_back(static_cast<uint32_t>(items->ids.size()));
  }
  items->byRowid.resize(rows.size());
  for (uint32_t i = 0; i < items->byRowid.size(); ++i) items->byRowid[i] = i;
  std::sort(items->byRowid.begin(), items->byRowid.end(),
            [&r = items->rowids](uint32_t a, uint32_t b) { return r[a] < r[b]; });
  try {
    side.build = std::make_unique<CatalogueSideBuild>(
        [catalogue = side.catalogue, items](db::Connection& feed) {
          feedSideBuild(feed, *catalogue, items.get());
        },
        side.path, sourceId);
    side.items = static_cast<int64_t>(rows.size());
  } catch (const std::exception& e) {
    qCWarning(lcCatalogue).noquote()
        << QString::fromStdString(std::string("[diffApply] side build not started: ") + e.what());
    side.build.reset();
  }
}

void detachSideBuild(db::Connection& c);

int64_t itemCount(db::Connection& c) {
  const db::ResultSet rs = c.select("SELECT COUNT(*) FROM local_channels");
  return rs.empty() || rs[0][0].isNull() ? 0 : rs[0][0].asInt();
}

template <class Rows>
DiffStats diffApplyRows(db::Connection& c, const Rows& rows, const std::string& sourceId,
                        bool skipDeletes, int64_t nowSeconds,
                        const LocalChannelRepository::RowProgress& onRows,
                        LocalChannelRepository::FirstLoadSideBuild* side = nullptr) {
  auto savepoint = db::ScopedTransaction::step(c, "diff_apply");
  const bool largeBatch = rows.size() > kLargeBatch;
  if (largeBatch) SchemaMigrations::dropFts5Triggers(c);
  const StoredRows stored = readStored(c, sourceId);
  const auto classifyStart = SteadyClock::now();
  IncomingRows incoming;
  if constexpr (Rows::kDistinctKeys) {
    incoming = listIncoming(rows);
  } else {
    incoming = indexIncoming(rows);
  }
  DiffStats stats;
  stats.sourceWasEmpty = stored.empty();
  const std::vector<std::string_view> touchedIds = classify(rows, incoming, stored, stats);
  qCDebug(lcCatalogue).noquote() << "[diffApply] " + QString::fromStdString(sourceId) +
                                        ": classified " + QString::number(rows.size()) +
                                        " rows in " +
                                        QString::number(millisecondsSince(classifyStart)) + "ms";
  const auto writtenRows = static_cast<int64_t>(incoming.upsertRows.size());
  WriteProgress progress(onRows);
  progress.plan(writtenRows);
  // A first load into a table that holds fewer items than it brings builds
  // the secondary indexes once afterwards instead of row by row (each index
  // counts as a pass over the rows written).
  // So does a re-sync that writes most of the table: an index built in key
  // order costs less than one kept up to date at a random place per row.
  DeferredIndexes deferred;
  const int64_t storedItems = largeBatch ? itemCount(c) : 0;
  const bool most = stats.sourceWasEmpty ? storedItems < writtenRows
                                         : writtenRows >= BrowseTitleOrder::kBulkWriteRows &&
                                               2 * writtenRows > storedItems;
  // An index the first load's rows never enter stays as it is: building it
  // again would read the whole table for nothing.
  if (largeBatch && most) {
    deferred = dropSecondaryIndexes(c, "local_channels", [&stats](const std::string& sql) {
      return stats.sourceWasEmpty && !Rows::mayEnterIndex(sql);
    });
  }
  progress.plan(writtenRows * static_cast<int64_t>(deferred.sql.size()));
  // A bulk write regroups the browse orders whole instead of noting each row.
  const bool bulkBrowse = largeBatch && BrowseTitleOrder::isBulkWrite(writtenRows, storedItems);
  if (bulkBrowse) BrowseTitleOrder::suspendNotes(c);
  const bool wholeSource = largeBatch && refreshesWholeSource(rows.size(), touchedIds.size());
  if (wholeSource) progress.plan(writtenRows);
  // A re-sync that rewrites most of the catalogue's only source builds its
  // full-text table and browse orders beside the write, as a first load does,
  // from after its upsert on (beside the upsert, the build would slow it
  // more than it gains).
  const bool resyncBeside = side != nullptr && side->resync && !side->build && !skipDeletes &&
                            !stats.sourceWasEmpty && bulkBrowse && wholeSource;
  const int64_t lastRowid = resyncBeside ? greatestRowid(c) : 0;
  upsertDistinctKeys(c, rows, incoming, sourceId, nowSeconds, progress);
  if constexpr (std::is_same_v<Rows, M3uRows>) {
    if (resyncBeside) startResyncSideBuild(c, *side, rows.catalogue, incoming, stored, lastRowid);
  }
  const auto indexesStart = SteadyClock::now();
  for (const std::string& index : deferred.sql) {
    c.execute(index);
    progress.advance(writtenRows);
  }
  deferred.sql.clear();
  createIndexes(c, deferred);
  if (!deferred.sql.empty() || writtenRows > 0) {
    qCDebug(lcCatalogue).noquote() << "[diffApply] " + QString::fromStdString(sourceId) +
                                          ": indexes in " +
                                          QString::number(millisecondsSince(indexesStart)) + "ms";
  }
  std::vector<std::string_view> deletedIds;
  if (!skipDeletes) deletedIds = deleteStaleRows(c, rows, stored, sourceId, stats);
  // A first load into an empty catalogue, or the re-sync whose build started
  // above, leaves its full-text table and browse orders, with their notes and
  // triggers off, to the build beside.
  const bool beside =
      side != nullptr &&
      (side->resync ? side->build != nullptr && stats.wipeGuarded.empty()
                    : stats.sourceWasEmpty && largeBatch && bulkBrowse && deletedIds.empty() &&
                          writtenRows == static_cast<int64_t>(rows.size()));
  if (beside) {
    side->pending = true;
    if (!side->resync) side->items = writtenRows;
  } else {
    if (side != nullptr && side->resync && side->build) {
      // Built in place after all: the build's file, torn, goes before any
      // statement reads every schema, then the build stops.
      detachSideBuild(c);
      side->build.reset();
    }
    if (largeBatch) {
      refreshDiffFullText(c, rows.size(), deletedIds, touchedIds, sourceId, progress);
    }
    const auto browseStart = SteadyClock::now();
    if (bulkBrowse) BrowseTitleOrder::resumeNotesAfterBulkWrite(c, sourceId);
    if (bulkBrowse && Rows::kLinksFollow) {
      // Every category is noted: regrouped now, their previews would be
      // built from the links about to be replaced. They stay noted, as a
      // first load leaves them, with those the new links touch.
      BrowseTitleOrder::refreshStaleTitles(c);
    } else {
      BrowseTitleOrder::refreshStale(c);
    }
    qCDebug(lcCatalogue).noquote() << "[diffApply] " + QString::fromStdString(sourceId) +
                                          ": browse orders in " +
                                          QString::number(millisecondsSince(browseStart)) + "ms";
  }
  savepoint.commit();
  progress.finish();
  return stats;
}

// Lets go of the side build's file. A build let go mid-write leaves a torn
// file, and any statement that searches every schema (an unqualified DROP
// TRIGGER, say) would fail on it while it stays attached.
void detachSideBuild(db::Connection& c) {
  c.clearStatementCache();
  try {
    c.execute("DETACH DATABASE sync_derived");
  } catch (const std::exception&) {
    // Not attached: nothing to let go of.
  }
}

}  // namespace

DiffStats LocalChannelRepository::diffApplyOn(db::Connection& c,
                                              const std::vector<LocalChannelsRowPatch>& rows,
                                              const std::string& sourceId, bool skipDeletes,
                                              int64_t nowSeconds) {
  return diffApplyRows(c, PatchRows{rows}, sourceId, skipDeletes, nowSeconds, {});
}

DiffStats LocalChannelRepository::diffApplyOn(db::Connection& c, const M3uCatalogue& catalogue,
                                              bool skipDeletes, int64_t nowSeconds,
                                              const RowProgress& onRows, FirstLoadSideBuild* side) {
  return diffApplyRows(c, M3uRows{catalogue}, catalogue.sourceId(), skipDeletes, nowSeconds, onRows,
                       side);
}

namespace {
int64_t nowSecondsOf() { return Clock::system().now().millisecondsSinceEpoch() / 1000; }
}  // namespace

QCoro::Task<DiffStats> LocalChannelRepository::diffApply(std::vector<LocalChannelsRowPatch> rows,
                                                         std::string sourceId, bool skipDeletes) {
  const int64_t now = nowSecondsOf();
  auto job = [rows = std::move(rows), sourceId = std::move(sourceId), skipDeletes,
              now](db::Connection& c) { return diffApplyOn(c, rows, sourceId, skipDeletes, now); };
  auto task = db_.write(std::move(job), db::tables("local_channels", "local_channel_categories"));
  co_return co_await std::move(task);
}

QCoro::Task<DiffStats> LocalChannelRepository::diffApply(db::Transaction& tx,
                                                         std::vector<LocalChannelsRowPatch> rows,
                                                         std::string sourceId, bool skipDeletes) {
  const int64_t now = nowSecondsOf();
  auto job = [rows = std::move(rows), sourceId = std::move(sourceId), skipDeletes,
              now](db::Connection& c) { return diffApplyOn(c, rows, sourceId, skipDeletes, now); };
  auto task = tx.run(std::move(job), db::tables("local_channels", "local_channel_categories"));
  co_return co_await std::move(task);
}

QCoro::Task<DiffStats> LocalChannelRepository::diffApply(
    std::shared_ptr<const M3uCatalogue> catalogue, bool skipDeletes, RowProgress onRows,
    std::shared_ptr<FirstLoadSideBuild> side) {
  const int64_t now = nowSecondsOf();
  auto job = [catalogue = std::move(catalogue), skipDeletes, now, onRows = std::move(onRows),
              side = std::move(side)](db::Connection& c) {
    return diffApplyOn(c, *catalogue, skipDeletes, now, onRows, side.get());
  };
  auto task = db_.write(std::move(job), db::tables("local_channels", "local_channel_categories"));
  co_return co_await std::move(task);
}

namespace {

// Writes the items of `catalogue` into a side build's feed table, each under
// the row id the write gives it and with the values it stores of them: a
// first load's upsert numbers the rows in their own order into an empty
// table; a re-sync's (`resync`) are written in row id order. No links: the
// write by difference leaves the category previews noted, to a later write.
void feedSideBuild(db::Connection& c, const M3uCatalogue& catalogue, const ResyncItems* resync) {
  const std::string& sourceId = catalogue.sourceId();
  const auto& rows = catalogue.rows();
  db::Statement items = c.prepareUncached(
      "INSERT INTO local_channels(rowid,id,source_id,type,cleaned_name,search_name,year,quality,"
      "source_poster_url,source_order,tmdb_id) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
  // An empty view may have no data: bound as the empty text, as the upsert
  // binds it.
  auto text = [&items](int i, std::string_view value) {
    items.bindTextView(i, value.empty() ? std::string_view("") : value);
  };
  for (size_t n = 0; n < rows.size(); ++n) {
    const size_t i = resync ? resync->byRowid[n] : n;
    const M3uCatalogueRow& r = rows[i];
    items.bindInt(1, resync ? resync->rowids[i] : static_cast<int64_t>(i + 1));
    text(2, resync ? resync->idOf(i) : std::string_view(r.id));
    text(3, sourceId);
    text(4, toName(r.type()));
    text(5, r.cleanedName);
    text(6, r.searchName);
    if (r.year) {
      items.bindInt(7, r.year);
    } else {
      items.bindNull(7);
    }
    text(8, r.quality());
    if (r.sourcePosterUrl().empty()) {
      items.bindNull(9);
    } else {
      items.bindTextView(9, r.sourcePosterUrl());
    }
    items.bindInt(10, orderOf(r));
    if (resync && resync->tmdbIds[i]) {
      items.bindInt(11, *resync->tmdbIds[i]);
    } else {
      items.bindNull(11);
    }
    items.run();
  }
}

}  // namespace

QCoro::Task<std::shared_ptr<LocalChannelRepository::FirstLoadSideBuild>>
LocalChannelRepository::startFirstLoadSideBuild(std::shared_ptr<const M3uCatalogue> catalogue,
                                                std::string path,
                                                CatalogueSideBuild::Options options) {
  if (static_cast<int64_t>(catalogue->size()) < options.minimumItems) {
    co_return std::shared_ptr<FirstLoadSideBuild>();
  }
  auto job = [catalogue = std::move(catalogue), path = std::move(path),
              options](db::Connection& c) -> std::shared_ptr<FirstLoadSideBuild> {
    if (c.inTransaction()) return nullptr;
    const std::string& sourceId = catalogue->sourceId();
    // A first load into an empty catalogue starts its build now; a re-sync of
    // the catalogue's only source prepares one, which its write starts.
    const bool empty = c.select("SELECT 1 FROM main.local_channels LIMIT 1").empty();
    if (empty && !c.select("SELECT 1 FROM main.local_channel_categories LIMIT 1").empty()) {
      return nullptr;
    }
    if (!empty && (c.select("SELECT 1 FROM main.local_channels WHERE source_id = ? LIMIT 1",
                            db::args(sourceId))
                       .empty() ||
                   holdsOtherSources(c, sourceId))) {
      return nullptr;
    }
    // Without a core of its own the build would only slow the write.
    if (options.needsSpareCore && !CatalogueSideBuild::spareCoreLikely()) return nullptr;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    auto side = std::make_shared<FirstLoadSideBuild>();
    side->waitLimit = options.waitLimit;
    try {
      // Attached while still empty, before the build writes it: the writer
      // reads it only once the build has ended. Read through the page cache:
      // mapped, every page copied would stay resident with the write's own.
      c.execute("ATTACH DATABASE ? AS sync_derived", db::args(path));
      c.executeScript("PRAGMA sync_derived.mmap_size = 0");
      if (empty) {
        side->build = std::make_unique<CatalogueSideBuild>(
            [catalogue](db::Connection& feed) { feedSideBuild(feed, *catalogue, nullptr); }, path,
            sourceId);
      } else {
        side->resync = true;
        side->path = path;
        side->catalogue = catalogue;
      }
    } catch (const std::exception& e) {
      qCWarning(lcCatalogue).noquote()
          << QString::fromStdString(std::string("[diffApply] side build not started: ") + e.what());
      side->build.reset();
      detachSideBuild(c);
      std::filesystem::remove(path, ec);
      return nullptr;
    }
    return side;
  };
  auto task = db_.write(std::move(job));
  co_return co_await std::move(task);
}

QCoro::Task<std::optional<bool>> LocalChannelRepository::finishFirstLoad(
    std::shared_ptr<FirstLoadSideBuild> side, std::shared_ptr<const M3uCatalogue> catalogue) {
  if (!side) co_return std::nullopt;
  auto job = [side = std::move(side),
              catalogue = std::move(catalogue)](db::Connection& c) -> std::optional<bool> {
    if (!side->pending) return std::nullopt;
    side->pending = false;
    const std::string& sourceId = catalogue->sourceId();
    const auto waitStart = SteadyClock::now();
    const auto limit =
        side->waitLimit.value_or(CatalogueSideBuild::waitLimitAfter(waitStart - side->started));
    const bool built = side->build->waitAtMost(limit);
    qCDebug(lcCatalogue).noquote() << "[diffApply] " + QString::fromStdString(sourceId) +
                                          ": side build waited " +
                                          QString::number(millisecondsSince(waitStart)) + "ms";
    const auto t0 = SteadyClock::now();
    // A re-sync's items keep their row ids: the build's must be the same.
    const bool copied = built &&
                        (side->resync ? CatalogueSideBuild::holdsItemsOf(c, side->items)
                                      : CatalogueSideBuild::fitsInto(c, side->items)) &&
                        CatalogueSideBuild::copyFullTextInto(c, sourceId);
    if (copied) {
      SchemaMigrations::createFts5Triggers(c);
      CatalogueSideBuild::copyBrowseOrdersInto(c);
      BrowseTitleOrder::refreshStaleTitles(c);
      // The links came after the items, as the write by difference writes
      // them: their categories are noted, their previews left to a later write.
      BrowseCategoryPreviews::noteAll(c);
    } else {
      detachSideBuild(c);
      // As the write by difference builds them.
      std::vector<std::string_view> ids;
      ids.reserve(catalogue->size());
      for (const M3uCatalogueRow& r : catalogue->rows()) ids.push_back(r.id);
      const LocalChannelRepository::RowProgress none;
      WriteProgress progress(none);
      refreshDiffFullText(c, catalogue->size(), {}, ids, sourceId, progress);
      BrowseTitleOrder::resumeNotesAfterBulkWrite(c, sourceId);
      BrowseTitleOrder::refreshStaleTitles(c);
    }
    qCDebug(lcCatalogue).noquote() << "[diffApply] " + QString::fromStdString(sourceId) +
                                          ": full text and browse orders in " +
                                          QString::number(millisecondsSince(t0)) + "ms";
    return copied;
  };
  auto task = db_.write(std::move(job));
  co_return co_await std::move(task);
}

QCoro::Task<void> LocalChannelRepository::endFirstLoadSideBuild(
    std::shared_ptr<FirstLoadSideBuild> side) {
  if (!side) co_return;
  auto job = [side = std::move(side)](db::Connection& c) mutable {
    detachSideBuild(c);
    side.reset();  // stops the build, removes its file
  };
  auto task = db_.write(std::move(job));
  co_await std::move(task);
}

}  // namespace ombrix
