#include "data/local/browse_category_previews.h"

#include <string_view>
#include <vector>

#include "data/local/db/connection.h"
#include "data/local/db/database.h"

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

// A link moves the preview of its category; its custom position does not
// (previews are read with the links' current positions).
// From this many links of noted categories on, `notedLinkedItems` may read
// the items in table order.
constexpr int64_t kScanFromItemsLinks = 20000;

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

void BrowseCategoryPreviews::createSchema(db::Connection& c) {
  c.executeScript(kCreatePreviewRows);
  c.executeScript(kCreateOrderRows);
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
      "local_browse_category_order");
}

void BrowseCategoryPreviews::dropLinkTriggers(db::Connection& c) {
  for (const char* suffix : {"ai", "ad", "au"}) {
    c.executeScript(std::string("DROP TRIGGER IF EXISTS local_channel_categories_previews_") +
                    suffix);
  }
}

namespace {

// The noted categories' links joined to their items: " FROM … WHERE …" over
// the aliases l (the link) and c (the item), to which a caller may add "AND"
// terms. A few noted categories are walked from their links; when they hold
// a large share of all links (a bulk write noted them), the items are read in
// table order and their links found by item id: both then advance through
// their pages in order instead of seeking a random item page per link.
std::string notedLinkedItems(db::Connection& c, const std::string& notedCategories) {
  const auto count = [&c](const std::string& sql) {
    const auto rs = c.select(sql);
    return rs.empty() || rs[0][0].isNull() ? int64_t{0} : rs[0][0].asInt();
  };
  const int64_t notedLinks =
      count("SELECT COUNT(*) FROM local_channel_categories WHERE category_id IN (" +
            notedCategories + ")");
  const int64_t allLinks = count("SELECT COUNT(*) FROM local_channel_categories");
  if (4 * notedLinks < allLinks || notedLinks < kScanFromItemsLinks) {
    return " FROM (" + notedCategories +
           ") d CROSS JOIN local_channel_categories l ON l.category_id = d.category_id CROSS JOIN "
           "local_channels c ON c.id = l.channel_id WHERE 1";
  }
  return " FROM local_channels c CROSS JOIN local_channel_categories l ON l.channel_id = c.id "
         "WHERE l.category_id IN (" +
         notedCategories + ")";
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

}  // namespace

void BrowseCategoryPreviews::refreshNoted(db::Connection& c) {
  if (c.select("SELECT 1 FROM local_browse_dirty_categories LIMIT 1").empty()) return;
  c.execute(
      "DELETE FROM local_browse_category_previews WHERE category_id IN (SELECT category_id FROM "
      "local_browse_dirty_categories)");
  // Only the ids and sort keys of the noted categories' rows are read, in
  // preview order; the items are read whole when a preview is shown. The
  // joins run as `notedLinkedItems` chooses, whatever the statistics say.
  // Hidden rows are skipped here rather than filtered in the join: a filter
  // on the items would let the planner build a Bloom filter over every item
  // row, which costs more than the whole regroup.
  writeFirstItems(c, notedLinkedItems(c,
                                      "SELECT DISTINCT category_id FROM "
                                      "local_browse_dirty_categories"));
  c.execute(
      "DELETE FROM local_browse_category_order WHERE category_id IN (SELECT category_id FROM "
      "local_browse_dirty_categories)");
  // The same walk from the noted categories large enough to keep an order
  // (their links counted on the links' index); the order is the category
  // page's "added_desc" with its ties (source order, then id).
  const std::string large =
      "SELECT category_id FROM (SELECT DISTINCT category_id FROM local_browse_dirty_categories) n "
      "WHERE (SELECT COUNT(*) FROM local_channel_categories k WHERE k.category_id = "
      "n.category_id) >= " +
      std::to_string(kOrderedCategoryLinks);
  c.execute(
      "INSERT INTO local_browse_category_order (category_id, type, position, channel_id) SELECT "
      "l.category_id, c.type, ROW_NUMBER() OVER (PARTITION BY l.category_id, c.type ORDER BY "
      "c.added_at DESC, c.source_order ASC, c.id ASC), c.id" +
      notedLinkedItems(c, large) + " AND +c.is_hidden = 0 AND +c.type IN ('movie', 'series')");
  c.execute("DELETE FROM local_browse_dirty_categories");
}

}  // namespace ombrix
