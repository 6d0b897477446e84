#include "data/local/browse_category_previews.h"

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

void BrowseCategoryPreviews::refreshNoted(db::Connection& c) {
  if (c.select("SELECT 1 FROM local_browse_dirty_categories LIMIT 1").empty()) return;
  c.execute(
      "DELETE FROM local_browse_category_previews WHERE category_id IN (SELECT category_id FROM "
      "local_browse_dirty_categories)");
  // Only the ids and sort keys of the noted categories' rows are grouped; the
  // items are read whole when a preview is shown. The joins run from the
  // noted categories through their links, whatever the statistics say.
  // Hidden rows are counted out inside the windows rather than filtered in
  // the join: a filter on the items would let the planner build a Bloom
  // filter over every item row, which costs more than the whole regroup.
  c.execute(
      "INSERT INTO local_browse_category_previews (source_id, type, category_id, position, "
      "channel_id, total) SELECT source_id, type, category_id, rn, id, total FROM (SELECT "
      "c.source_id, c.type, d.category_id, c.id, c.is_hidden, SUM(c.is_hidden = 0) OVER (PARTITION "
      "BY d.category_id, c.source_id, c.type ORDER BY c.source_order, c.id ROWS UNBOUNDED "
      "PRECEDING) AS rn, SUM(c.is_hidden = 0) OVER (PARTITION BY d.category_id, c.source_id, "
      "c.type) AS total FROM (SELECT DISTINCT category_id FROM local_browse_dirty_categories) d "
      "CROSS JOIN local_channel_categories l ON l.category_id = d.category_id CROSS JOIN "
      "local_channels c ON c.id = l.channel_id) WHERE is_hidden = 0 AND rn <= ?",
      db::args(kPerCategory));
  c.execute(
      "DELETE FROM local_browse_category_order WHERE category_id IN (SELECT category_id FROM "
      "local_browse_dirty_categories)");
  // The same walk from the noted categories large enough to keep an order
  // (their links counted on the links' index); the order is the category
  // page's "added_desc" with its ties (source order, then id).
  c.execute(
      "INSERT INTO local_browse_category_order (category_id, type, position, channel_id) SELECT "
      "d.category_id, c.type, ROW_NUMBER() OVER (PARTITION BY d.category_id, c.type ORDER BY "
      "c.added_at DESC, c.source_order ASC, c.id ASC), c.id FROM (SELECT category_id FROM "
      "(SELECT DISTINCT category_id FROM local_browse_dirty_categories) n WHERE (SELECT COUNT(*) "
      "FROM local_channel_categories k WHERE k.category_id = n.category_id) >= ?) d CROSS JOIN "
      "local_channel_categories l ON l.category_id = d.category_id CROSS JOIN local_channels c ON "
      "c.id = l.channel_id WHERE c.is_hidden = 0 AND c.type IN ('movie', 'series')",
      db::args(kOrderedCategoryLinks));
  c.execute("DELETE FROM local_browse_dirty_categories");
}

}  // namespace ombrix
