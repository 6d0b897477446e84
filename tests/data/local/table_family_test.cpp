/*
 * Takes typed row patches through validation, insert, upsert, update and select, and checks the
 * texts, defaults and constraints met on the way. A patch field has three states: absent, present
 * as null, or present with a value. Validation runs on the patch alone, so several tests need no
 * database, while the others open a fresh fixture and close it at the end. Row equality, hashing,
 * JSON and text forms are checked on plain values.
 */
#include <gtest/gtest.h>

#include "data/local/db/sqlite_error.h"
#include "local_db_test_support.h"

namespace ombrix {
namespace {

using test::await;

// The tests compare whole messages, so the wording and punctuation here must match the thrown text
// exactly.
const std::string kNotNullable =
    "This column is not nullable and doesn't have a default value. Null fields thus can't be "
    "inserted.";
const std::string kRequired = "This value was required, but isn't present";

// Builds the expected message: a heading, then one bullet per failing field. The space before the
// first line break and the break after the last bullet belong to the text.
std::string refusal(const std::string& subject, std::initializer_list<std::string> lines) {
  std::string s = "Sorry, " + subject + " cannot be used for that because: \n";
  for (const auto& l : lines) s += "\u2022 " + l + "\n";
  return s;
}

// Turns the outcome into a string: the exception's text on refusal, "" when the patch is accepted.
// Any other exception type escapes and fails the calling test.
template <typename Spec, typename RowPatch>
std::string validationText(const Spec& spec, const RowPatch& c, bool inserting) {
  try {
    db::validateIntegrity(spec, c, inserting);
  } catch (const db::InvalidDataException& e) {
    return e.what();
  }
  return "";
}

TEST(IntegrityValidation, TextsNameEachFailingFieldInColumnOrder) {
  LocalCategoriesRowPatch noName = LocalCategoriesRowPatch::insert("k", "s", "n", "live");
  // A default Field takes the name back out of the patch, making it absent. That differs from the
  // nullopt below, which keeps the column in the patch with the value null.
  noName.name = Field<std::string>();
  LocalCategoriesRowPatch nullName = LocalCategoriesRowPatch::insert("k", "s", "n", "live");
  nullName.name = std::nullopt;
  LocalDetailCacheRowPatch emptyCache;
  LocalAppMetaRowPatch valueOnly;
  // The value column accepts null, so the only complaint expected for this patch is the absent
  // key.
  valueOnly.value = std::nullopt;
  LocalChannelsRowPatch channelUpdate;
  channelUpdate.rawName = std::nullopt;
  channelUpdate.year = std::nullopt;  // nullable: fine

  struct Case {
    std::string text;
    std::string expected;
  };
  // An insert refuses absent required columns, while an update lets them be absent but still
  // refuses null in a column that is not nullable. The empty account-state patch passes even as an
  // insert, because none of its columns is required.
  const std::vector<Case> cases = {
      {validationText(localCategoriesTable, noName, true),
       refusal("LocalCategoriesRowPatch(id: k, sourceId: s, name: absent, type: live, "
               "displayOrder: absent, rowid: absent)",
               {"name: " + kRequired})},
      {validationText(localCategoriesTable, noName, false), ""},  // updates need nothing
      {validationText(localCategoriesTable, nullName, false),
       refusal("LocalCategoriesRowPatch(id: k, sourceId: s, name: null, type: live, "
               "displayOrder: absent, rowid: absent)",
               {"name: " + kNotNullable})},
      {validationText(localDetailCacheTable, emptyCache, true),
       refusal("LocalDetailCacheRowPatch(tmdbId: absent, type: absent, payloadJson: absent, "
               "fetchedAt: absent, rowid: absent)",
               {"tmdbId: " + kRequired, "type: " + kRequired, "payloadJson: " + kRequired,
                "fetchedAt: " + kRequired})},
      {validationText(localAppMetaTable, valueOnly, true),
       refusal("LocalAppMetaRowPatch(key: absent, value: null, rowid: absent)",
               {"key: " + kRequired})},
      {validationText(localAccountStateTable, LocalAccountStateRowPatch{}, true), ""},
      {validationText(localChannelsTable, channelUpdate, false).substr(0, 29),
       "Sorry, LocalChannelsRowPatch("},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].text, cases[i].expected) << i;
  // The last case compares just 29 characters, the length of "Sorry, LocalChannelsRowPatch(", to
  // avoid spelling out every channel column. The bullet for rawName is therefore looked for
  // separately.
  EXPECT_NE(validationText(localChannelsTable, channelUpdate, false)
                .find("\u2022 rawName: " + kNotNullable + "\n"),
            std::string::npos);
}

TEST(TableFamily, RefusedTypedWriteWritesNothing) {
  test::LocalDbFixture f;
  auto db = f.open();
  LocalDetailCacheRowPatch c;
  c.tmdbId = 1;
  // Three required fields are still absent, so validation throws, and the select after it shows
  // that no partial row was left behind.
  EXPECT_THROW(await(db->localDetailCache().insert(c)), db::InvalidDataException);
  EXPECT_TRUE(await(db->localDetailCache().select()).empty());
  await(db->close());
}

TEST(TableFamily, RequiredOnlyInsertTakesColumnDefaults) {
  test::LocalDbFixture f;
  auto db = f.open();
  // Taken before the insert and in whole seconds, because the default is stored without a
  // fraction. With finer units, a start at 10.9 s would seem later than a row stamped 10 s.
  const int64_t before = DateTime::systemNow().secondsSinceEpoch();
  await(db->localChannels().insert(
      LocalChannelsRowPatch::insert("a", "s", "1", "movie", "Raw", "Clean", 4)));
  auto rows = await(db->localChannels().select());
  ASSERT_EQ(rows.size(), 1u);
  const LocalChannel& r = rows[0];
  EXPECT_EQ(r.quality, "");
  EXPECT_FALSE(r.tvArchive);
  EXPECT_EQ(r.tvArchiveDuration, 0);
  EXPECT_FALSE(r.isHidden);
  EXPECT_GE(r.createdAt.secondsSinceEpoch(), before);
  EXPECT_EQ(r.createdAt.microsecondsSinceEpoch() % 1'000'000, 0);
  EXPECT_FALSE(r.createdAt.isUtc());
  EXPECT_EQ(r.updatedAt, r.createdAt);
  EXPECT_FALSE(r.tmdbIsKidsSafe.has_value());  // NULL reads as null, not false
  EXPECT_FALSE(r.searchName.has_value());
  EXPECT_EQ(r.sourceOrder, 4);

  auto stremio = LocalStremioAddonsRowPatch::insert("i", "u", "a", "n", "{}",
                                                    DateTime::local(2024, 1, 2, 3, 4, 5));
  await(db->localStremioAddons().insert(stremio));
  auto addons = await(db->localStremioAddons().select());
  EXPECT_TRUE(addons.at(0).isEnabled);
  EXPECT_EQ(addons.at(0).priorityOrder, 0);
  await(db->localAccountState().insert(LocalAccountStateRowPatch{}));
  EXPECT_EQ(await(db->localAccountState().select()).at(0).id, 1);
  // An empty patch passes validation, so this second row is refused by the database itself, hence
  // the different exception type.
  EXPECT_THROW(await(db->localAccountState().insert(LocalAccountStateRowPatch{})),
               db::SqliteException);
  await(db->close());
}

TEST(TableFamily, DateTimesAreStoredAsWholeSeconds) {
  test::LocalDbFixture f;
  auto db = f.open();
  auto c = LocalEpgProgramsRowPatch::insert("p", "s", "tv", "Title",
                                            DateTime::local(2024, 3, 1, 10, 20, 30, 456),
                                            DateTime::local(2024, 3, 1, 11, 0, 0));
  await(db->localEpgPrograms().insert(c));
  auto rows = await(db->localEpgPrograms().select());
  ASSERT_EQ(rows.size(), 1u);
  // The 456 milliseconds given above are gone after the round trip, so a time with a fraction does
  // not compare equal to what is read back.
  EXPECT_EQ(rows[0].startTime, DateTime::local(2024, 3, 1, 10, 20, 30));
  EXPECT_FALSE(rows[0].isPremiere.has_value());
  EXPECT_FALSE(rows[0].starRating.has_value());
  await(db->close());
}

TEST(TableFamily, ChecksRejectNonBooleanValues) {
  test::LocalDbFixture f;
  auto db = f.open();
  // A CHECK is evaluated for the rows an UPDATE touches. Without this row the statements below
  // would change nothing and succeed.
  await(db->localChannels().insert(
      LocalChannelsRowPatch::insert("a", "s", "1", "live", "R", "C", 0)));
  for (const char* column : {"is_hidden", "tv_archive"}) {
    try {
      // Raw SQL carries the 2 past the typed patches, leaving the table's own constraint to refuse
      // it. A column name cannot be a bound parameter, so it is joined into the text.
      await(db->execute(std::string("UPDATE local_channels SET ") + column + " = 2"));
      // Reached only if the update went through. The failure is not fatal, so the other column is
      // still tried.
      ADD_FAILURE() << column;
    } catch (const db::SqliteException& e) {
      EXPECT_EQ(e.primaryCode(), 19) << column;  // SQLITE_CONSTRAINT
    }
  }
  await(db->close());
}

TEST(TableFamily, RowValueSemantics) {
  LocalChannel a;
  a.id = "x";
  a.createdAt = DateTime::fromSecondsSinceEpoch(1);
  LocalChannel b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(db::RowHash{}(a), db::RowHash{}(b));
  b.contentHash = "h";
  EXPECT_NE(a, b);
  // JSON holds times in milliseconds: 1 second becomes 1000.
  EXPECT_EQ(db::toJson(a)["createdAt"], 1000);
  EXPECT_TRUE(db::toJson(a)["tmdbIsKidsSafe"].is_null());
  // Keys keep the column order. Sorted by name, createdAt would come before id.
  EXPECT_EQ(db::toJson(a).begin().key(), "id");
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test.
  EXPECT_EQ(db::toString(a).rfind("LocalChannel(id: x, sourceId: , ", 0), 0u);
  // Mapping a row with a NULL in a NOT NULL column fails.
  db::ResultSet rs({"key", "value"});
  // Values are appended one by one and fill the two columns in turn, so these two calls make a
  // single row with a null key.
  rs.append(db::SqlValue());
  rs.append(db::SqlValue("v"));
  EXPECT_THROW(db::mapRows(localAppMetaTable, rs), db::InvalidDataException);
}

TEST(TableFamily, InsertOrUpdateAndUpdateTouchOnlyPresentColumns) {
  test::LocalDbFixture f;
  auto db = f.open();
  auto& states = db->localSourceSyncStates();
  auto first = LocalSourceSyncStatesRowPatch::insert("s");
  first.lastSyncItemsCount = 5;
  first.supportsHls = true;
  await(states.insertOnConflictUpdate(first));
  // Same key as the first patch, so this takes the conflict path. It carries only the error text,
  // and the count of 5 and the HLS flag must survive.
  auto second = LocalSourceSyncStatesRowPatch::insert("s");
  second.lastSyncErrorMsg = std::string("boom");
  await(states.insertOnConflictUpdate(second));
  auto rows = await(states.select());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].lastSyncItemsCount, 5);
  EXPECT_EQ(rows[0].supportsHls, true);
  EXPECT_EQ(rows[0].lastSyncErrorMsg, "boom");

  LocalSourceSyncStatesRowPatch clear;
  // Null is a value to write here, so the column is cleared. The other fields are absent and stay
  // as they were, and the row is picked by the where clause alone.
  clear.lastSyncErrorMsg = std::nullopt;
  db::SqlArgs where = db::args("s");
  EXPECT_EQ(await(states.update(clear, "source_id = ?", std::move(where))), 1);
  EXPECT_FALSE(await(states.select()).at(0).lastSyncErrorMsg.has_value());
  await(db->close());
}

}  // namespace
}  // namespace ombrix
