#include "data/local/repositories/local_category_repository.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <set>
#include <string_view>
#include <unordered_set>

#include <QDebug>

#include "base/logging/log_categories.h"
#include "data/local/app_database.h"
#include "data/local/browse_category_previews.h"
#include "data/local/db/scoped_transaction.h"
#include "data/local/repositories/sql_lists.h"
#include "data/local/tables/staged_catalogue.h"

namespace ombrix {

namespace {

constexpr size_t kIdSlice = 500;
constexpr size_t kLinkSlice = 2000;
// From this many links on, a first load into a table holding fewer builds
// its secondary indexes once afterwards (unless its categories are few).
constexpr size_t kBulkLinks = 500;
// Up to this many categories, a first load's links keep the category index
// up to date instead (the index's page at each category's end, 16 KiB,
// stays in the writer's page cache of 32 MiB).
constexpr size_t kFewCategories = 1000;
// Links stored between two progress values (each one costs the UI a little).
constexpr size_t kLinksPerProgress = 10000;
constexpr size_t kOrderSlice = 400;
// From this many links brought, and half the links stored, a re-sync's
// replacement builds the links' secondary indexes once afterwards.
constexpr size_t kBulkReplacedLinks = 20000;

// "AND type NOT IN (?,?) " or nothing.
std::string guardClause(const std::vector<std::string>& guarded) {
  if (guarded.empty()) return {};
  return "AND type NOT IN (" + placeholders(guarded.size()) + ") ";
}

template <typename F>
auto onWriter(AppDatabase& db, db::Transaction* tx, F job, db::TableSet updates) {
  return tx ? tx->run(std::move(job), std::move(updates))
            : db.write(std::move(job), std::move(updates));
}

std::string_view channelIdOf(const LocalChannelCategoriesRowPatch& l) {
  return l.channelId.value();
}
std::string_view channelIdOf(const CategoryLinkView& l) { return l.channelId; }
std::string_view categoryIdOf(const LocalChannelCategoriesRowPatch& l) {
  return l.categoryId.value();
}
std::string_view categoryIdOf(const CategoryLinkView& l) { return l.categoryId; }

// The first eight bytes of a text as a number that orders as the texts do
// (a shorter text padded with zeros, which order first).
uint64_t leadingBytes(std::string_view text) {
  uint64_t head = 0;
  for (size_t i = 0; i < 8; ++i) {
    head = (head << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0U);
  }
  return head;
}

template <class Link>
void insertCategoryLinks(db::Connection& c, const std::vector<Link>& links,
                         const LocalCategoryRepository::LinkProgress& onLinks = {}) {
  // A large set goes in key order: the key's tree then only grows at its end,
  // where inserting random item ids touches a random page per link, far more
  // than the page cache holds.
  std::vector<const Link*> ordered(links.size());
  // A first load's links come in item id order already (its items' ids
  // follow the playlist): sorting them again would compare every id over and
  // over, the leading bytes of which they share.
  const auto inKeyOrder = [](const Link& a, const Link& b) {
    const std::string_view ac = channelIdOf(a);
    const std::string_view bc = channelIdOf(b);
    return ac != bc ? ac < bc : categoryIdOf(a) < categoryIdOf(b);
  };
  if (links.size() > kBulkLinks && !std::is_sorted(links.begin(), links.end(), inKeyOrder)) {
    // Sorted by the first eight bytes of the item id, read once in the links'
    // order, and the whole texts only where those are equal: comparing the
    // texts themselves reads them at random, over and over.
    struct Keyed {
      uint64_t head;
      uint32_t index;
    };
    std::vector<Keyed> keyed(links.size());
    for (size_t i = 0; i < links.size(); ++i) {
      keyed[i] = {leadingBytes(channelIdOf(links[i])), static_cast<uint32_t>(i)};
    }
    std::sort(keyed.begin(), keyed.end(), [&links, &inKeyOrder](const Keyed& a, const Keyed& b) {
      if (a.head != b.head) return a.head < b.head;
      return inKeyOrder(links[a.index], links[b.index]);
    });
    for (size_t i = 0; i < keyed.size(); ++i) ordered[i] = &links[keyed[i].index];
  } else {
    for (size_t i = 0; i < links.size(); ++i) ordered[i] = &links[i];
  }
  for (size_t from = 0; from < ordered.size(); from += kLinkSlice) {
    const size_t n = std::min(kLinkSlice, ordered.size() - from);
    std::string sql =
        "INSERT OR IGNORE INTO local_channel_categories(channel_id,category_id) VALUES ";
    for (size_t i = 0; i < n; ++i) sql += i ? ",(?,?)" : "(?,?)";
    db::Statement st = n == kLinkSlice ? c.prepare(sql) : c.prepareUncached(sql);
    int p = 1;
    // The links outlive the statement's run: bound without a copy.
    for (size_t i = 0; i < n; ++i) {
      st.bindTextView(p++, channelIdOf(*ordered[from + i]));
      st.bindTextView(p++, categoryIdOf(*ordered[from + i]));
    }
    st.run();
    const size_t stored = from + n;
    if (onLinks && (stored % kLinksPerProgress < n || stored == ordered.size())) {
      onLinks(static_cast<int64_t>(stored));
    }
  }
}

void requireLinkIds(const std::vector<CategoryLinkView>&) {}
void requireLinkIds(const std::vector<LocalChannelCategoriesRowPatch>& links) {
  for (const auto& l : links) {
    if (!l.channelId.hasValue() || !l.categoryId.hasValue()) {
      throw db::InvalidDataException(
          "local_channel_categories: channel_id and category_id are required");
    }
  }
}

}  // namespace

QCoro::Task<void> LocalCategoryRepository::bulkUpsert(
    std::vector<LocalCategoriesRowPatch> categories, db::Transaction* tx) {
  if (categories.empty()) co_return;
  for (const auto& c : categories) db::validateIntegrity(localCategoriesTable, c, true);
  auto job = [categories = std::move(categories)](db::Connection& c) {
    db::inSavepoint(c, "category_upsert", [&] {
      const std::vector<std::string_view> key{"id"};
      for (const auto& cat : categories) {
        auto values = db::companionToColumns(localCategoriesTable, cat);
        db::Statement st = c.prepare(
            db::insertSql(localCategoriesTable.name, values, db::InsertMode::insert, key));
        int i = 1;
        for (const auto& [name, value] : values) st.bind(i++, value);
        st.run();
      }
    });
  };
  auto task = onWriter(db_, tx, std::move(job), db::tables("local_categories"));
  co_await std::move(task);
}

int64_t LocalCategoryRepository::deleteBySourceWhereNotInOn(
    db::Connection& c, const std::string& sourceId, const std::set<std::string>& keepIds,
    const std::vector<std::string>& guardedTypes) {
  db::SqlArgs args = db::args(sourceId);
  for (const auto& t : guardedTypes) args.emplace_back(t);
  if (keepIds.empty()) {
    return c.execute(
        "DELETE FROM local_categories WHERE source_id = ? " + guardClause(guardedTypes), args);
  }
  db::ResultSet rs = c.select(
      "SELECT id FROM local_categories WHERE source_id = ? " + guardClause(guardedTypes), args);
  std::vector<std::string> stale;
  for (size_t i = 0; i < rs.size(); ++i) {
    std::string id = rs[i][0].asText();
    if (!keepIds.count(id)) stale.push_back(std::move(id));
  }
  int64_t deleted = 0;
  for (size_t from = 0; from < stale.size(); from += kIdSlice) {
    const size_t n = std::min(kIdSlice, stale.size() - from);
    const auto first = stale.begin() + static_cast<std::ptrdiff_t>(from);
    db::SqlArgs ids(first, first + static_cast<std::ptrdiff_t>(n));
    deleted += c.execute("DELETE FROM local_categories WHERE id IN (" + placeholders(n) + ")", ids);
  }
  return deleted;
}

QCoro::Task<int64_t> LocalCategoryRepository::deleteBySourceWhereNotIn(
    std::string sourceId, std::set<std::string> keepIds, std::vector<std::string> guardedTypes,
    db::Transaction* tx) {
  auto job = [sourceId = std::move(sourceId), keepIds = std::move(keepIds),
              guardedTypes = std::move(guardedTypes)](db::Connection& c) {
    return db::inSavepoint(c, "category_delete", [&] {
      return deleteBySourceWhereNotInOn(c, sourceId, keepIds, guardedTypes);
    });
  };
  auto task = onWriter(db_, tx, std::move(job), db::tables("local_categories"));
  co_return co_await std::move(task);
}

namespace {

// The links the catalogue brings go into a keyed temporary table; the
// source's stored links that it lacks go and the brought ones that the
// table lacks come, each difference found through the keys of the other
// side. The link triggers stay off meanwhile: the categories either
// difference touched are noted once at the end. The temporary table goes
// when this returns, also on failure.
template <class Link>
void replaceChangedLinks(db::Connection& c, const std::string& sourceItems,
                         const db::SqlArgs& sourceArgs, const std::vector<Link>& links,
                         const LocalCategoryRepository::LinkProgress& onLinks) {
  struct DropOnReturn {
    db::Connection& c;
    ~DropOnReturn() {
      try {
        c.execute("DROP TABLE IF EXISTS temp._sync_links");
      } catch (...) {
      }
    }
  } dropOnReturn{c};
  // Its rows keep the catalogue's order, which the new links are stored in.
  c.execute(
      "CREATE TEMP TABLE IF NOT EXISTS _sync_links(channel_id TEXT NOT NULL, category_id TEXT "
      "NOT NULL, PRIMARY KEY(channel_id, category_id))");
  c.execute("DELETE FROM temp._sync_links");
  for (size_t from = 0; from < links.size(); from += kLinkSlice) {
    const size_t n = std::min(kLinkSlice, links.size() - from);
    std::string sql = "INSERT OR IGNORE INTO temp._sync_links VALUES ";
    for (size_t i = 0; i < n; ++i) sql += i ? ",(?,?)" : "(?,?)";
    db::Statement st = n == kLinkSlice ? c.prepare(sql) : c.prepareUncached(sql);
    int p = 1;
    for (size_t i = 0; i < n; ++i) {
      st.bindTextView(p++, channelIdOf(links[from + i]));
      st.bindTextView(p++, categoryIdOf(links[from + i]));
    }
    st.run();
    const size_t stored = from + n;
    if (onLinks && (stored % kLinksPerProgress < n || stored == links.size())) {
      onLinks(static_cast<int64_t>(stored));
    }
  }
  BrowseCategoryPreviews::dropLinkTriggers(c);
  // A re-sync that moves most links (a regrouped playlist) would update the
  // category index at a random place for every link it deletes and adds:
  // built again in key order, it costs one sort.
  DeferredIndexes deferred;
  if (links.size() >= kBulkReplacedLinks) {
    const db::ResultSet held = c.select("SELECT COUNT(*) FROM local_channel_categories");
    if (!held.empty() && held[0][0].asInt() < 2 * static_cast<int64_t>(links.size())) {
      deferred = dropSecondaryIndexes(c, "local_channel_categories");
    }
  }
  std::set<std::string> touched;
  const auto collect = [&touched](db::Statement& st) {
    while (st.step()) touched.emplace(st.columnText(0));
  };
  {
    db::Statement stale = c.prepareUncached(
        "DELETE FROM local_channel_categories WHERE channel_id IN " + sourceItems +
        " AND NOT EXISTS (SELECT 1 FROM temp._sync_links s WHERE s.channel_id = "
        "local_channel_categories.channel_id AND s.category_id = "
        "local_channel_categories.category_id) RETURNING category_id");
    stale.bindAll(sourceArgs);
    collect(stale);
  }
  {
    db::Statement fresh = c.prepareUncached(
        "INSERT OR IGNORE INTO local_channel_categories(channel_id,category_id) SELECT "
        "channel_id,category_id FROM temp._sync_links RETURNING category_id");
    collect(fresh);
  }
  createIndexes(c, deferred);
  BrowseCategoryPreviews::noteCategories(c, touched);
  BrowseCategoryPreviews::restoreLinkTriggers(c);
}

// A large set of links into a source that had none notes each category
// once, not once per link through the preview triggers (each of which
// searches the noted categories first). Triggers a bulk write suspended stay
// suspended: that write notes the categories itself.
template <class Link>
void insertLinksNotingCategoriesOnce(db::Connection& c, const std::vector<Link>& links,
                                     const LocalCategoryRepository::LinkProgress& onLinks) {
  const bool noting = links.size() > kBulkLinks &&
                      !c.select(
                            "SELECT 1 FROM main.sqlite_master WHERE type = 'trigger' AND name = "
                            "'local_channel_categories_previews_ai'")
                           .empty();
  if (!noting) {
    insertCategoryLinks(c, links, onLinks);
    return;
  }
  BrowseCategoryPreviews::dropLinkTriggers(c);
  insertCategoryLinks(c, links, onLinks);
  BrowseCategoryPreviews::restoreLinkTriggers(c);
  std::unordered_set<std::string_view> seen;
  std::set<std::string> categories;
  for (const Link& link : links) {
    if (seen.insert(categoryIdOf(link)).second) categories.emplace(categoryIdOf(link));
  }
  BrowseCategoryPreviews::noteCategories(c, categories);
}

// Whether the category index is cheaper kept up to date than built again
// after a source's first links: they go in in item id order (see
// insertCategoryLinks), so each category's entries only grow at its end, and
// with few categories those ends stay in the page cache, where building the
// index sorts every link.
template <class Link>
bool extendsCategoryIndexAtFewEnds(const std::vector<Link>& links) {
  std::unordered_set<std::string_view> categories;
  for (const Link& link : links) {
    if (categories.insert(categoryIdOf(link)).second && categories.size() > kFewCategories) {
      return false;
    }
  }
  return true;
}

template <class Link>
void replaceLinksOn(db::Connection& c, const std::string& sourceId, const std::vector<Link>& links,
                    bool sourceWasEmpty, const std::vector<std::string>& guardedTypes,
                    const LocalCategoryRepository::LinkProgress& onLinks = {}) {
  requireLinkIds(links);
  db::SqlArgs sourceArgs = db::args(sourceId);
  for (const auto& t : guardedTypes) sourceArgs.emplace_back(t);
  const std::string sourceItems =
      "(SELECT id FROM local_channels WHERE source_id = ? " + guardClause(guardedTypes) + ")";
  db::inStep(c, "replace_links", [&] {
    if (links.empty()) {
      c.execute("DELETE FROM local_channel_categories WHERE channel_id IN " + sourceItems,
                sourceArgs);
      return;
    }
    if (sourceWasEmpty) {
      DeferredIndexes deferred;
      if (links.size() > kBulkLinks && !extendsCategoryIndexAtFewEnds(links)) {
        const db::ResultSet held = c.select("SELECT COUNT(*) FROM local_channel_categories");
        if (!held.empty() && held[0][0].asInt() < static_cast<int64_t>(links.size())) {
          deferred = dropSecondaryIndexes(c, "local_channel_categories");
        }
      }
      const auto t0 = std::chrono::steady_clock::now();
      insertLinksNotingCategoriesOnce(c, links, onLinks);
      const auto t1 = std::chrono::steady_clock::now();
      createIndexes(c, deferred);
      const auto ms = [](auto d) {
        return QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
      };
      qCDebug(lcCatalogue).noquote() << "[links] " + QString::fromStdString(sourceId) + ": " +
                                            QString::number(links.size()) + " links in " +
                                            ms(t1 - t0) + "ms, their index in " +
                                            ms(std::chrono::steady_clock::now() - t1) + "ms";
      return;
    }
    replaceChangedLinks(c, sourceItems, sourceArgs, links, onLinks);
  });
}

}  // namespace

void LocalCategoryRepository::replaceCategoryLinksOn(
    db::Connection& c, const std::string& sourceId,
    const std::vector<LocalChannelCategoriesRowPatch>& links, bool sourceWasEmpty,
    const std::vector<std::string>& guardedTypes) {
  replaceLinksOn(c, sourceId, links, sourceWasEmpty, guardedTypes);
}

void LocalCategoryRepository::replaceCategoryLinksOn(db::Connection& c, const std::string& sourceId,
                                                     const std::vector<CategoryLinkView>& links,
                                                     bool sourceWasEmpty,
                                                     const std::vector<std::string>& guardedTypes,
                                                     const LinkProgress& onLinks) {
  replaceLinksOn(c, sourceId, links, sourceWasEmpty, guardedTypes, onLinks);
}

QCoro::Task<void> LocalCategoryRepository::replaceCategoryLinks(
    std::string sourceId, std::vector<CategoryLinkView> links, bool sourceWasEmpty,
    std::vector<std::string> guardedTypes, LinkProgress onLinks) {
  auto job = [sourceId = std::move(sourceId), links = std::move(links), sourceWasEmpty,
              guardedTypes = std::move(guardedTypes),
              onLinks = std::move(onLinks)](db::Connection& c) {
    replaceCategoryLinksOn(c, sourceId, links, sourceWasEmpty, guardedTypes, onLinks);
  };
  auto task = onWriter(db_, nullptr, std::move(job), db::TableSet{});
  co_await std::move(task);
}

QCoro::Task<void> LocalCategoryRepository::addCategoryLinks(std::vector<CategoryLinkView> links) {
  if (links.empty()) co_return;
  auto job = [links = std::move(links)](db::Connection& c) {
    db::inSavepoint(c, "add_links", [&] { insertCategoryLinks(c, links); });
  };
  auto task = onWriter(db_, nullptr, std::move(job), db::tables("local_channel_categories"));
  co_await std::move(task);
}

QCoro::Task<void> LocalCategoryRepository::replaceCategoryLinks(
    std::string sourceId, std::vector<LocalChannelCategoriesRowPatch> links, bool sourceWasEmpty,
    std::vector<std::string> guardedTypes, db::Transaction* tx) {
  auto job = [sourceId = std::move(sourceId), links = std::move(links), sourceWasEmpty,
              guardedTypes = std::move(guardedTypes)](db::Connection& c) {
    replaceCategoryLinksOn(c, sourceId, links, sourceWasEmpty, guardedTypes);
  };
  auto task = onWriter(db_, tx, std::move(job), db::TableSet{});
  co_await std::move(task);
}

QCoro::Task<void> LocalCategoryRepository::addCategoryLinks(
    std::vector<LocalChannelCategoriesRowPatch> links, db::Transaction* tx) {
  if (links.empty()) co_return;
  requireLinkIds(links);
  auto job = [links = std::move(links)](db::Connection& c) {
    db::inSavepoint(c, "add_links", [&] { insertCategoryLinks(c, links); });
  };
  auto task = onWriter(db_, tx, std::move(job), db::tables("local_channel_categories"));
  co_await std::move(task);
}

QCoro::Task<std::vector<LocalCategory>> LocalCategoryRepository::listBySource(
    std::string sourceId, std::set<std::string> excludeIds, std::optional<std::string> type) {
  std::string where = "\"source_id\" = ?";
  db::SqlArgs args = db::args(std::move(sourceId));
  if (type) {
    where += " AND \"type\" = ?";
    args.emplace_back(*type);
  }
  if (!excludeIds.empty()) {
    where += " AND \"id\" NOT IN (" + placeholders(excludeIds.size()) + ")";
    for (const auto& id : excludeIds) args.emplace_back(id);
  }
  auto task = db_.localCategories().select(std::move(where), std::move(args),
                                           "\"display_order\" ASC, \"name\" ASC");
  co_return co_await std::move(task);
}

QCoro::Task<std::optional<LocalCategory>> LocalCategoryRepository::getById(std::string id) {
  auto task = db_.localCategories().select("\"id\" = ?", db::args(std::move(id)));
  auto rows = co_await std::move(task);
  if (rows.empty()) co_return std::nullopt;
  if (rows.size() > 1) throw StateError("Too many elements");
  co_return std::move(rows.front());
}

QCoro::Task<std::map<std::string, std::vector<std::string>>>
LocalCategoryRepository::getCategoryNamesByChannelIds(std::vector<std::string> channelIds) {
  std::map<std::string, std::vector<std::string>> out;
  const std::vector<std::string> ids = distinctInOrder(channelIds);
  for (size_t from = 0; from < ids.size(); from += kIdSlice) {
    const size_t n = std::min(kIdSlice, ids.size() - from);
    std::string sql =
        "SELECT l.channel_id, c.name FROM local_channel_categories l INNER JOIN local_categories "
        "c ON c.id = l.category_id WHERE l.channel_id IN (" +
        placeholders(n) + ") ORDER BY c.display_order ASC, c.name ASC";
    const auto first = ids.begin() + static_cast<std::ptrdiff_t>(from);
    db::SqlArgs args(first, first + static_cast<std::ptrdiff_t>(n));
    auto task = db_.select(std::move(sql), std::move(args));
    db::ResultSet rs = co_await std::move(task);
    for (size_t i = 0; i < rs.size(); ++i) out[rs[i][0].asText()].push_back(rs[i][1].asText());
  }
  co_return out;
}

QCoro::Task<std::set<std::string>> LocalCategoryRepository::getChannelIdsByCategoryIds(
    std::set<std::string> categoryIds) {
  if (categoryIds.empty()) co_return std::set<std::string>{};
  // One index seek per category, the categories split over both readers;
  // the ids are collected in bulk and sorted once instead of inserted one
  // by one into the set.
  auto collect = [](std::vector<std::string> ids) {
    return [ids = std::move(ids)](db::Connection& c) {
      std::vector<std::string> out;
      db::Statement st =
          c.prepare("SELECT channel_id FROM local_channel_categories WHERE category_id = ?");
      for (const std::string& id : ids) {
        st.bindText(1, id);
        while (st.step()) out.emplace_back(st.columnText(0));
        st.reset();
      }
      std::sort(out.begin(), out.end());
      return out;
    };
  };
  std::vector<std::string> first(categoryIds.begin(), categoryIds.end());
  std::vector<std::string> second(first.begin() + static_cast<std::ptrdiff_t>(first.size() / 2),
                                  first.end());
  first.resize(first.size() / 2);
  auto readingFirst = db_.read(collect(std::move(first)));
  auto readingSecond = db_.read(collect(std::move(second)));
  std::vector<std::string> a = co_await std::move(readingFirst);
  std::vector<std::string> b = co_await std::move(readingSecond);
  std::vector<std::string> merged;
  merged.reserve(a.size() + b.size());
  std::merge(std::make_move_iterator(a.begin()), std::make_move_iterator(a.end()),
             std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()),
             std::back_inserter(merged));
  co_return std::set<std::string>(std::make_move_iterator(merged.begin()),
                                  std::make_move_iterator(merged.end()));
}

QCoro::Task<void> LocalCategoryRepository::setUserOrder(
    std::vector<std::string> categoryIds, std::vector<std::pair<std::string, int64_t>> positions) {
  if (categoryIds.empty()) co_return;
  auto job = [categoryIds = std::move(categoryIds),
              positions = std::move(positions)](db::Connection& c) {
    const std::string inList = "(" + placeholders(categoryIds.size()) + ")";
    const db::SqlArgs catArgs(categoryIds.begin(), categoryIds.end());
    db::inSavepoint(c, "user_order", [&] {
      try {
        c.execute(
            "CREATE TEMP TABLE IF NOT EXISTS _channel_order_updates (channel_id TEXT PRIMARY KEY, "
            "user_order INTEGER NOT NULL) WITHOUT ROWID");
        c.execute("DELETE FROM _channel_order_updates");
        for (size_t from = 0; from < positions.size(); from += kOrderSlice) {
          const size_t n = std::min(kOrderSlice, positions.size() - from);
          std::string sql = "INSERT INTO _channel_order_updates (channel_id, user_order) VALUES ";
          for (size_t i = 0; i < n; ++i) sql += i ? ", (?, ?)" : "(?, ?)";
          db::Statement st = c.prepareUncached(sql);
          int p = 1;
          for (size_t i = 0; i < n; ++i) {
            st.bindText(p++, positions[from + i].first);
            st.bindInt(p++, positions[from + i].second);
          }
          st.run();
        }
        c.execute(
            "UPDATE local_channel_categories SET user_order = NULL WHERE category_id IN " + inList,
            catArgs);
        if (!positions.empty()) {
          c.execute(
              "UPDATE local_channel_categories AS links SET user_order = (SELECT "
              "updates.user_order FROM _channel_order_updates AS updates WHERE updates.channel_id "
              "= links.channel_id) WHERE links.category_id IN " +
                  inList +
                  " AND EXISTS (SELECT 1 FROM _channel_order_updates AS updates WHERE "
                  "updates.channel_id = links.channel_id)",
              catArgs);
        }
      } catch (...) {
        try {
          c.execute("DROP TABLE IF EXISTS _channel_order_updates");
        } catch (...) {
        }
        throw;
      }
      c.execute("DROP TABLE IF EXISTS _channel_order_updates");
    });
  };
  auto task = db_.write(std::move(job), db::TableSet{});
  co_await std::move(task);
}

QCoro::Task<std::map<std::string, int64_t>> LocalCategoryRepository::userOrderForCategory(
    std::string categoryId) {
  auto task = db_.select(
      "SELECT channel_id, user_order FROM local_channel_categories WHERE category_id = ? AND "
      "user_order IS NOT NULL",
      db::args(std::move(categoryId)));
  db::ResultSet rs = co_await std::move(task);
  std::map<std::string, int64_t> out;
  for (size_t i = 0; i < rs.size(); ++i) out[rs[i][0].asText()] = rs[i][1].asInt();
  co_return out;
}

}  // namespace ombrix
