#include "data/local/browse_category_previews.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "data/local/db/connection.h"
#include "data/local/db/database.h"
#include "data/local/string_key_index.h"

namespace ombrix {

namespace {

constexpr const char* kCreatePreviewRows =
    "CREATE TABLE IF NOT EXISTS local_browse_category_previews (source_id TEXT NOT NULL, type "
    "TEXT NOT NULL, category_id TEXT NOT NULL, position INTEGER NOT NULL, channel_id TEXT NOT "
    "NULL, total INTEGER NOT NULL, PRIMARY KEY (source_id, type, category_id, position)) WITHOUT "
    "ROWID;"
    "CREATE INDEX IF NOT EXISTS idx_browse_category_previews_category ON "
    "local_browse_category_previews (category_id);";
// Every shown film and series item of a category in the category page's
// default order (newest addition first), so that any page of the largest
// category is one range of positions and its count the last position.
constexpr const char* kCreateOrderRows =
    "CREATE TABLE IF NOT EXISTS local_browse_category_order (category_id TEXT NOT NULL, type "
    "TEXT NOT NULL, position INTEGER NOT NULL, channel_id TEXT NOT NULL, PRIMARY KEY "
    "(category_id, type, position)) WITHOUT ROWID;";
// The category page's other sorts of the same categories, one range of
// positions per (category, type, sort).
constexpr const char* kCreateSortRows =
    "CREATE TABLE IF NOT EXISTS local_browse_category_sorts (category_id TEXT NOT NULL, type "
    "TEXT NOT NULL, sort TEXT NOT NULL, position INTEGER NOT NULL, channel_id TEXT NOT NULL, "
    "PRIMARY KEY (category_id, type, sort, position)) WITHOUT ROWID;";

// A TMDB sort key and its two sorts; ascending and descending both put the
// items without the key last.
struct SortKey {
  const char* column;
  const char* ascending;
  const char* descending;
};
constexpr std::array<SortKey, 5> kSortKeys{{
    {"tmdb_popularity", "popularity_asc", "popularity_desc"},
    {"tmdb_rating", "rating_asc", "rating_desc"},
    {"tmdb_vote_count", "vote_count_asc", "vote_count_desc"},
    {"tmdb_release_date", "release_date_asc", "release_date_desc"},
    {"tmdb_title", "title_asc", "title_desc"},
}};

// The ids of one stored order as a JSON array, written with one statement
// that numbers them from 1 (`json_each`): a statement per row would cost most
// of the order's time in its own overhead.
class PositionBatch {
 public:
  void add(std::string_view id) {
    json_ += json_.size() == 1 ? "\"" : ",\"";
    for (const char ch : id) {
      const auto byte = static_cast<unsigned char>(ch);
      if (ch == '"' || ch == '\\') {
        json_ += '\\';
        json_ += ch;
      } else if (byte < 0x20) {
        static constexpr char kHex[] = "0123456789abcdef";
        json_ += "\\u00";
        json_ += kHex[byte >> 4];
        json_ += kHex[byte & 0xF];
      } else {
        json_ += ch;
      }
    }
    json_ += '"';
  }
  // Runs `insert`, whose other parameters are bound, with the ids as its
  // parameter `index`, and starts the next order.
  void writeWith(db::Statement& insert, int index) {
    if (json_.size() == 1) return;
    json_ += ']';
    insert.bindText(index, json_);
    insert.run();
    json_ = "[";
  }
  void clear() { json_ = "["; }

 private:
  std::string json_ = "[";
};

constexpr const char* kInsertOrderPositions =
    "INSERT INTO local_browse_category_order (category_id, type, position, channel_id) SELECT "
    "?1, ?2, key + 1, value FROM json_each(?3)";
constexpr const char* kInsertSortPositions =
    "INSERT INTO local_browse_category_sorts (category_id, type, sort, position, channel_id) "
    "SELECT ?1, ?2, ?3, key + 1, value FROM json_each(?4)";

// The indexes in `kSortKeys` of the sort keys the items carry: a narrow copy
// of the items (a side build's) has none of their columns.
std::vector<size_t> presentSortKeys(db::Connection& c) {
  std::unordered_set<std::string> columns;
  db::Statement names =
      c.prepareUncached("SELECT name FROM pragma_table_info('local_channels', 'main')");
  while (names.step()) columns.emplace(names.columnText(0));
  std::vector<size_t> present;
  for (size_t i = 0; i < kSortKeys.size(); ++i) {
    if (columns.count(kSortKeys[i].column) != 0) present.push_back(i);
  }
  return present;
}

// The (category, type, sort column) triples whose sorts are stored, gathered
// while the noted categories are regrouped.
constexpr const char* kCreateKeyedCategories =
    "CREATE TEMP TABLE IF NOT EXISTS _browse_keyed_categories (category_id TEXT NOT NULL, type "
    "TEXT NOT NULL, sort_column TEXT NOT NULL)";

// No key, for the reason the noted titles have none; each statement that
// notes a category first looks it up, so that a bulk write notes each once.
constexpr const char* kCreateNotedCategories =
    "CREATE TABLE IF NOT EXISTS local_browse_dirty_categories (category_id TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS idx_browse_dirty_categories ON local_browse_dirty_categories "
    "(category_id);";

// Notes the category `expr` of a link trigger row.
std::string noteLinkedCategory(const std::string& expr) {
  return "INSERT INTO local_browse_dirty_categories SELECT " + expr +
         " WHERE NOT EXISTS (SELECT 1 FROM local_browse_dirty_categories WHERE category_id = " +
         expr + ");";
}

// From this many links of noted categories on, `refreshNoted` may read every
// item in one pass.
constexpr int64_t kScanFromItemsLinks = 20000;

// A link moves the preview of its category; its custom position does not
// (previews are read with the links' current positions).
std::string createLinkTriggersSql() {
  return "CREATE TRIGGER IF NOT EXISTS local_channel_categories_previews_ai AFTER INSERT ON "
         "local_channel_categories BEGIN " +
         noteLinkedCategory("new.category_id") +
         " END; CREATE TRIGGER IF NOT EXISTS local_channel_categories_previews_ad AFTER DELETE ON "
         "local_channel_categories BEGIN " +
         noteLinkedCategory("old.category_id") +
         " END; CREATE TRIGGER IF NOT EXISTS local_channel_categories_previews_au AFTER UPDATE OF "
         "channel_id, category_id ON local_channel_categories BEGIN " +
         noteLinkedCategory("old.category_id") + " " + noteLinkedCategory("new.category_id") +
         " END;";
}

}  // namespace

std::string BrowseCategoryPreviews::sortTerms(const std::string& sortId) {
  static const std::map<std::string, std::string> terms{
      {"added_desc", "c.added_at DESC, "},
      {"popularity_desc", "c.tmdb_popularity DESC, "},
      {"popularity_asc", "c.tmdb_popularity IS NULL ASC, c.tmdb_popularity ASC, "},
      {"rating_desc", "c.tmdb_rating DESC, "},
      {"rating_asc", "c.tmdb_rating IS NULL ASC, c.tmdb_rating ASC, "},
      {"vote_count_desc", "c.tmdb_vote_count DESC, "},
      {"vote_count_asc", "c.tmdb_vote_count IS NULL ASC, c.tmdb_vote_count ASC, "},
      {"release_date_desc", "c.tmdb_release_date DESC, "},
      {"release_date_asc", "c.tmdb_release_date IS NULL ASC, c.tmdb_release_date ASC, "},
      {"title_asc", "c.tmdb_title IS NULL ASC, LOWER(c.tmdb_title) ASC, "},
      {"title_desc", "LOWER(c.tmdb_title) DESC, "}};
  const auto it = terms.find(sortId);
  return it == terms.end() ? std::string() : it->second;
}

std::optional<std::string> BrowseCategoryPreviews::sortColumnOf(const std::string& sortId) {
  for (const SortKey& key : kSortKeys) {
    if (sortId == key.ascending || sortId == key.descending) return std::string(key.column);
  }
  return std::nullopt;
}

void BrowseCategoryPreviews::createSchema(db::Connection& c) {
  c.executeScript(kCreatePreviewRows);
  c.executeScript(kCreateOrderRows);
  c.executeScript(kCreateSortRows);
  c.executeScript(kCreateNotedCategories);
  c.executeScript(createLinkTriggersSql());
}

std::string BrowseCategoryPreviews::noteCategoriesOfItem(const std::string& row) {
  return "INSERT INTO local_browse_dirty_categories SELECT l.category_id FROM "
         "local_channel_categories l WHERE l.channel_id = " +
         row +
         ".id AND NOT EXISTS (SELECT 1 FROM local_browse_dirty_categories d WHERE d.category_id "
         "= l.category_id);";
}

void BrowseCategoryPreviews::noteAll(db::Connection& c) {
  c.execute("DELETE FROM local_browse_dirty_categories");
  c.execute(
      "INSERT INTO local_browse_dirty_categories SELECT DISTINCT category_id FROM "
      "local_channel_categories UNION SELECT DISTINCT category_id FROM "
      "local_browse_category_previews UNION SELECT DISTINCT category_id FROM "
      "local_browse_category_order UNION SELECT DISTINCT category_id FROM "
      "local_browse_category_sorts");
}

void BrowseCategoryPreviews::noteCategories(db::Connection& c, const std::set<std::string>& ids) {
  if (ids.empty()) return;
  db::Statement note = c.prepareUncached(noteLinkedCategory("?1"));
  for (const std::string& id : ids) {
    note.bindText(1, id);
    note.run();
  }
}

void BrowseCategoryPreviews::restoreLinkTriggers(db::Connection& c) {
  c.executeScript(createLinkTriggersSql());
}

void BrowseCategoryPreviews::dropLinkTriggers(db::Connection& c) {
  // Named in main: a trigger already gone would otherwise have every
  // attached database checked for it, and wait for one being written.
  for (const char* suffix : {"ai", "ad", "au"}) {
    c.executeScript(std::string("DROP TRIGGER IF EXISTS main.local_channel_categories_previews_") +
                    suffix);
  }
}

namespace {

int64_t countOf(db::Connection& c, const std::string& sql) {
  const auto rs = c.select(sql);
  return rs.empty() || rs[0][0].isNull() ? int64_t{0} : rs[0][0].asInt();
}

// The noted categories' links joined to their items, walked from the links:
// " FROM … WHERE …" over the aliases l (the link) and c (the item), to which
// a caller may add "AND" terms.
std::string notedLinkedItems(const std::string& notedCategories) {
  return " FROM (" + notedCategories +
         ") d CROSS JOIN local_channel_categories l ON l.category_id = d.category_id CROSS JOIN "
         "local_channels c ON c.id = l.channel_id WHERE 1";
}

// Writes the first `kPerCategory` shown items of each category, source and
// type of `items` (`notedLinkedItems`) with the number of shown items. The
// rows are counted as they stream in preview order: a window over them would
// buffer every group to count it.
void writeFirstItems(db::Connection& c, const std::string& items) {
  db::Statement read =
      c.prepareUncached("SELECT l.category_id, c.source_id, c.type, c.id, c.is_hidden" + items +
                        " ORDER BY l.category_id, c.source_id, c.type, c.source_order, c.id");
  db::Statement write = c.prepareUncached(
      "INSERT INTO local_browse_category_previews (source_id, type, category_id, position, "
      "channel_id, total) VALUES (?, ?, ?, ?, ?, ?)");
  struct Group {
    std::string category, source, type;
    std::vector<std::string> first;
    int64_t shown = 0;
  } group;
  bool open = false;
  auto flush = [&] {
    for (size_t i = 0; i < group.first.size(); ++i) {
      write.bindText(1, group.source)
          .bindText(2, group.type)
          .bindText(3, group.category)
          .bindInt(4, static_cast<int64_t>(i) + 1)
          .bindText(5, group.first[i])
          .bindInt(6, group.shown);
      write.run();
    }
  };
  while (read.step()) {
    const std::string_view category = read.columnText(0);
    const std::string_view source = read.columnText(1);
    const std::string_view type = read.columnText(2);
    if (!open || category != group.category || source != group.source || type != group.type) {
      if (open) flush();
      group.category.assign(category);
      group.source.assign(source);
      group.type.assign(type);
      group.first.clear();
      group.shown = 0;
      open = true;
    }
    if (read.columnInt(4) != 0) continue;
    ++group.shown;
    if (group.first.size() < static_cast<size_t>(BrowseCategoryPreviews::kPerCategory)) {
      group.first.emplace_back(read.columnText(3));
    }
  }
  if (open) flush();
}

// The previews and stored orders of a few noted categories, from their links.
void regroupFromLinks(db::Connection& c) {
  writeFirstItems(c, notedLinkedItems("SELECT DISTINCT category_id FROM "
                                      "local_browse_dirty_categories"));
  // The noted categories large enough to keep an order (their links counted
  // on the links' index); the order is the category page's "added_desc"
  // with its ties (source order, then id).
  const std::string large =
      "SELECT category_id FROM (SELECT DISTINCT category_id FROM local_browse_dirty_categories) n "
      "WHERE (SELECT COUNT(*) FROM local_channel_categories k WHERE k.category_id = "
      "n.category_id) >= " +
      std::to_string(BrowseCategoryPreviews::kOrderedCategoryLinks);
  const std::string shownTitles =
      notedLinkedItems(large) + " AND +c.is_hidden = 0 AND +c.type IN ('movie', 'series')";
  c.execute(
      "INSERT INTO local_browse_category_order (category_id, type, position, channel_id) SELECT "
      "l.category_id, c.type, ROW_NUMBER() OVER (PARTITION BY l.category_id, c.type ORDER BY "
      "c.added_at DESC, c.source_order ASC, c.id ASC), c.id" +
      shownTitles);
  for (const size_t i : presentSortKeys(c)) {
    const char* column = kSortKeys[i].column;
    c.execute(std::string("INSERT INTO _browse_keyed_categories SELECT DISTINCT l.category_id, "
                          "c.type, '") +
              column + "'" + shownTitles + " AND c." + column + " IS NOT NULL");
  }
  c.execute(std::string("INSERT INTO local_browse_category_sorts (category_id, type, sort, "
                        "position, channel_id) SELECT k.category_id, c.type, '") +
            BrowseCategoryPreviews::kSourceOrderSort +
            "', ROW_NUMBER() OVER (PARTITION BY k.category_id, c.type ORDER BY c.source_order "
            "ASC, c.id ASC), c.id FROM (SELECT DISTINCT category_id, type FROM "
            "_browse_keyed_categories) k CROSS JOIN local_channel_categories l ON l.category_id = "
            "k.category_id CROSS JOIN local_channels c ON c.id = l.channel_id WHERE c.type = "
            "k.type AND +c.is_hidden = 0");
}

// One item of a keyed category with its sort key as SQLite compares it:
// by storage class (NULL, number, text, blob), numbers by value, texts and
// blobs by their bytes (the BINARY collation).
struct KeyedItem {
  std::string id;
  std::string text;
  double number = 0;
  int64_t order = 0;
  uint8_t keyClass = 0;
  bool orderIsNull = false;
};

int compareKeys(const KeyedItem& a, const KeyedItem& b) {
  if (a.keyClass != b.keyClass) return a.keyClass < b.keyClass ? -1 : 1;
  if (a.keyClass == 1) return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
  return a.text.compare(b.text);
}

// The ties of every sort: source order (NULL first), then id.
bool tieBefore(const KeyedItem& a, const KeyedItem& b) {
  if (a.orderIsNull != b.orderIsNull) return a.orderIsNull;
  if (a.order != b.order) return a.order < b.order;
  return a.id < b.id;
}

// Both sorts of every gathered (category, type, sort column), as the
// category page's own terms order them (the key ascending or descending,
// items without it last in both, then the ties), and the gathered triples
// cleared. The items are read grouped by triple and sorted in memory: a
// window per sort would carry every row through a sorter of its own.
void writeKeyedSorts(db::Connection& c) {
  db::Statement write = c.prepareUncached(kInsertSortPositions);
  PositionBatch positions;
  std::unordered_set<std::string> gathered;
  {
    db::Statement columns =
        c.prepareUncached("SELECT DISTINCT sort_column FROM _browse_keyed_categories");
    while (columns.step()) gathered.emplace(columns.columnText(0));
  }
  for (const SortKey& key : kSortKeys) {
    if (gathered.count(key.column) == 0) continue;
    const std::string column = std::string("c.") + key.column;
    // The title sorts compare the lower-cased title, as SQLite lowers it.
    const std::string value =
        std::string_view(key.column) == "tmdb_title" ? "LOWER(" + column + ")" : column;
    db::Statement read = c.prepareUncached(
        "SELECT k.rowid, k.category_id, c.type, c.id, c.source_order, CASE typeof(" + value +
        ") WHEN 'null' THEN 0 WHEN 'integer' THEN 1 WHEN 'real' THEN 1 WHEN 'text' THEN 2 ELSE 3 "
        "END, " +
        value +
        " FROM _browse_keyed_categories k CROSS JOIN local_channel_categories l ON l.category_id "
        "= k.category_id CROSS JOIN local_channels c ON c.id = l.channel_id WHERE k.sort_column "
        "= ? AND c.type = k.type AND +c.is_hidden = 0");
    read.bindText(1, key.column);
    int64_t group = -1;
    std::string category, type;
    std::vector<KeyedItem> items;
    auto flush = [&] {
      const auto writeSorted = [&](const char* sort, bool descending) {
        std::sort(items.begin(), items.end(), [descending](const KeyedItem& a, const KeyedItem& b) {
          const bool aNull = a.keyClass == 0;
          const bool bNull = b.keyClass == 0;
          if (aNull != bNull) return bNull;
          if (const int d = compareKeys(a, b); d != 0) return descending ? d > 0 : d < 0;
          return tieBefore(a, b);
        });
        for (const KeyedItem& item : items) positions.add(item.id);
        write.bindText(1, category).bindText(2, type).bindText(3, sort);
        positions.writeWith(write, 4);
      };
      writeSorted(key.ascending, false);
      writeSorted(key.descending, true);
      items.clear();
    };
    while (read.step()) {
      if (read.columnInt(0) != group) {
        if (group >= 0) flush();
        group = read.columnInt(0);
        category.assign(read.columnText(1));
        type.assign(read.columnText(2));
      }
      KeyedItem item;
      item.id.assign(read.columnText(3));
      item.orderIsNull = read.columnIsNull(4);
      item.order = item.orderIsNull ? 0 : read.columnInt(4);
      item.keyClass = static_cast<uint8_t>(read.columnInt(5));
      if (item.keyClass == 1) {
        item.number = read.columnDouble(6);
      } else if (item.keyClass > 1) {
        item.text.assign(read.columnText(6));
      }
      items.push_back(std::move(item));
    }
    if (group >= 0) flush();
  }
  if (!gathered.empty()) c.execute("DELETE FROM _browse_keyed_categories");
}

// The sort keys of every item, read once in table order, and the item of an
// id through a `StringKeyIndex`. A NULL number sorts before every value, as
// in SQLite.
class ItemKeys {
 public:
  struct Item {
    uint32_t idOffset;
    uint32_t idLength;
    uint16_t source;
    uint8_t type;
    bool hidden;
    bool orderIsNull;
    bool addedIsNull;
    // Bit i: the item carries `kSortKeys[i]`'s column.
    uint8_t keyed;
    int64_t order;
    int64_t added;
  };

  explicit ItemKeys(db::Connection& c) {
    const std::vector<size_t> present = presentSortKeys(c);
    std::string keyed = "0";
    for (const size_t i : present) {
      keyed += std::string(" | ((") + kSortKeys[i].column + " IS NOT NULL) << " +
               std::to_string(i) + ")";
    }
    db::Statement read =
        c.prepareUncached("SELECT id, source_id, type, is_hidden, source_order, added_at, " +
                          keyed + " FROM local_channels");
    while (read.step()) {
      const std::string_view id = read.columnText(0);
      Item item{static_cast<uint32_t>(ids_.size()),
                static_cast<uint32_t>(id.size()),
                numberOf(sources_, read.columnText(1)),
                static_cast<uint8_t>(numberOf(types_, read.columnText(2))),
                read.columnInt(3) != 0,
                read.columnIsNull(4),
                read.columnIsNull(5),
                static_cast<uint8_t>(read.columnInt(6)),
                read.columnIsNull(4) ? 0 : read.columnInt(4),
                read.columnIsNull(5) ? 0 : read.columnInt(5)};
      ids_.append(id);
      items_.push_back(item);
    }
    byId_.reserve(items_.size(), 0);
    for (size_t i = 0; i < items_.size(); ++i) {
      byId_.add(0, idOf(items_[i]), static_cast<int64_t>(i));
    }
    byId_.index();
  }

  const Item* find(std::string_view id) const {
    const auto at = byId_.find(0, id);
    return at ? &items_[static_cast<size_t>(*at)] : nullptr;
  }
  std::string_view idOf(const Item& item) const {
    return std::string_view(ids_).substr(item.idOffset, item.idLength);
  }
  const std::string& sourceOf(const Item& item) const { return sources_[item.source]; }
  const std::string& typeOf(const Item& item) const { return types_[item.type]; }
  bool isTitle(const Item& item) const {
    const std::string& type = typeOf(item);
    return type == "movie" || type == "series";
  }

  // Preview order: source, type, source order, id.
  bool previewBefore(const Item& a, const Item& b) const {
    if (a.source != b.source) {
      if (const int d = sourceOf(a).compare(sourceOf(b)); d != 0) return d < 0;
    }
    if (a.type != b.type) {
      if (const int d = typeOf(a).compare(typeOf(b)); d != 0) return d < 0;
    }
    if (const int d = compareNullable(a.orderIsNull, a.order, b.orderIsNull, b.order); d != 0) {
      return d < 0;
    }
    return idOf(a) < idOf(b);
  }
  // Stored order: type, newest addition first, then source order, then id.
  bool orderBefore(const Item& a, const Item& b) const {
    if (a.type != b.type) {
      if (const int d = typeOf(a).compare(typeOf(b)); d != 0) return d < 0;
    }
    if (const int d = compareNullable(a.addedIsNull, a.added, b.addedIsNull, b.added); d != 0) {
      return d > 0;
    }
    if (const int d = compareNullable(a.orderIsNull, a.order, b.orderIsNull, b.order); d != 0) {
      return d < 0;
    }
    return idOf(a) < idOf(b);
  }
  // Source order: type, source order, id.
  bool sourceOrderBefore(const Item& a, const Item& b) const {
    if (a.type != b.type) {
      if (const int d = typeOf(a).compare(typeOf(b)); d != 0) return d < 0;
    }
    if (const int d = compareNullable(a.orderIsNull, a.order, b.orderIsNull, b.order); d != 0) {
      return d < 0;
    }
    return idOf(a) < idOf(b);
  }

 private:
  static int compareNullable(bool aNull, int64_t a, bool bNull, int64_t b) {
    if (aNull || bNull) return aNull == bNull ? 0 : (aNull ? -1 : 1);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  static uint16_t numberOf(std::vector<std::string>& names, std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<uint16_t>(i);
    }
    names.emplace_back(name);
    return static_cast<uint16_t>(names.size() - 1);
  }

  std::string ids_;
  std::vector<Item> items_;
  std::vector<std::string> sources_;
  std::vector<std::string> types_;
  StringKeyIndex byId_;
};

// The previews and stored orders of many noted categories in one pass: every
// item's sort keys are read once, the links in category order through the
// category index, and each noted category's items are sorted in memory for
// both, so that no statement sorts or joins the rows.
void regroupInOnePass(db::Connection& c) {
  std::unordered_set<std::string> noted;
  {
    db::Statement read =
        c.prepareUncached("SELECT DISTINCT category_id FROM local_browse_dirty_categories");
    while (read.step()) noted.emplace(read.columnText(0));
  }
  const ItemKeys keys(c);
  db::Statement writePreview = c.prepareUncached(
      "INSERT INTO local_browse_category_previews (source_id, type, category_id, position, "
      "channel_id, total) VALUES (?, ?, ?, ?, ?, ?)");
  db::Statement writeOrder = c.prepareUncached(kInsertOrderPositions);
  db::Statement writeSourceOrder = c.prepareUncached(kInsertSortPositions);
  PositionBatch positions;
  db::Statement writeKeyed =
      c.prepareUncached("INSERT INTO _browse_keyed_categories VALUES (?, ?, ?)");
  using Item = ItemKeys::Item;
  std::string category;
  std::vector<const Item*> items;
  int64_t links = 0;
  auto flush = [&] {
    std::sort(items.begin(), items.end(),
              [&keys](const Item* a, const Item* b) { return keys.previewBefore(*a, *b); });
    for (size_t first = 0; first < items.size();) {
      size_t end = first;
      int64_t shown = 0;
      while (end < items.size() && items[end]->source == items[first]->source &&
             items[end]->type == items[first]->type) {
        if (!items[end]->hidden) ++shown;
        ++end;
      }
      int64_t position = 0;
      for (size_t i = first; i < end && position < BrowseCategoryPreviews::kPerCategory; ++i) {
        if (items[i]->hidden) continue;
        writePreview.bindText(1, keys.sourceOf(*items[i]))
            .bindText(2, keys.typeOf(*items[i]))
            .bindText(3, category)
            .bindInt(4, ++position)
            .bindTextView(5, keys.idOf(*items[i]))
            .bindInt(6, shown);
        writePreview.run();
      }
      first = end;
    }
    if (links < BrowseCategoryPreviews::kOrderedCategoryLinks) return;
    std::erase_if(items,
                  [&keys](const Item* item) { return item->hidden || !keys.isTitle(*item); });
    std::sort(items.begin(), items.end(),
              [&keys](const Item* a, const Item* b) { return keys.orderBefore(*a, *b); });
    // Both orders are sorted by type first: each type's items are one run.
    for (size_t i = 0; i < items.size(); ++i) {
      positions.add(keys.idOf(*items[i]));
      if (i + 1 < items.size() && items[i + 1]->type == items[i]->type) continue;
      writeOrder.bindText(1, category).bindText(2, keys.typeOf(*items[i]));
      positions.writeWith(writeOrder, 3);
    }
    std::sort(items.begin(), items.end(),
              [&keys](const Item* a, const Item* b) { return keys.sourceOrderBefore(*a, *b); });
    uint8_t keyed = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      positions.add(keys.idOf(*items[i]));
      keyed |= items[i]->keyed;
      if (i + 1 < items.size() && items[i + 1]->type == items[i]->type) continue;
      if (keyed == 0) {
        positions.clear();
        continue;
      }
      writeSourceOrder.bindText(1, category)
          .bindText(2, keys.typeOf(*items[i]))
          .bindText(3, BrowseCategoryPreviews::kSourceOrderSort);
      positions.writeWith(writeSourceOrder, 4);
      for (size_t k = 0; k < kSortKeys.size(); ++k) {
        if ((keyed & (1U << k)) == 0) continue;
        writeKeyed.bindText(1, category)
            .bindText(2, keys.typeOf(*items[i]))
            .bindText(3, kSortKeys[k].column);
        writeKeyed.run();
      }
      keyed = 0;
    }
  };
  db::Statement read = c.prepareUncached(
      "SELECT category_id, channel_id FROM local_channel_categories ORDER BY category_id");
  bool open = false;
  while (read.step()) {
    const std::string_view id = read.columnText(0);
    if (!open || id != category) {
      if (open) flush();
      open = noted.count(std::string(id)) != 0;
      if (!open) continue;
      category.assign(id);
      items.clear();
      links = 0;
    }
    ++links;
    if (const Item* item = keys.find(read.columnText(1))) items.push_back(item);
  }
  if (open) flush();
}

}  // namespace

void BrowseCategoryPreviews::refreshNoted(db::Connection& c) {
  if (c.select("SELECT 1 FROM local_browse_dirty_categories LIMIT 1").empty()) return;
  c.execute(
      "DELETE FROM local_browse_category_previews WHERE category_id IN (SELECT category_id FROM "
      "local_browse_dirty_categories)");
  c.execute(
      "DELETE FROM local_browse_category_order WHERE category_id IN (SELECT category_id FROM "
      "local_browse_dirty_categories)");
  c.execute(
      "DELETE FROM local_browse_category_sorts WHERE category_id IN (SELECT category_id FROM "
      "local_browse_dirty_categories)");
  c.executeScript(kCreateKeyedCategories);
  // Only the ids and sort keys of the noted categories' rows are read; the
  // items are read whole when a preview is shown. A few noted categories are
  // walked from their links; when they hold a large share of all links (a
  // bulk write noted them), one pass over every item costs less than a seek
  // to a random item page per link.
  const int64_t notedLinks = countOf(
      c,
      "SELECT COUNT(*) FROM local_channel_categories WHERE category_id IN (SELECT category_id FROM "
      "local_browse_dirty_categories)");
  const int64_t allLinks = countOf(c, "SELECT COUNT(*) FROM local_channel_categories");
  if (4 * notedLinks < allLinks || notedLinks < kScanFromItemsLinks) {
    regroupFromLinks(c);
  } else {
    regroupInOnePass(c);
  }
  writeKeyedSorts(c);
  c.execute("DELETE FROM local_browse_dirty_categories");
}

}  // namespace ombrix
