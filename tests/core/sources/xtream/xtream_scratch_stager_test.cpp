/*
 * Follows Xtream stream lists from JSON text to rows in a SQLite scratch file. The wire parser
 * tests collect batches in memory through batchesOf, while the fixture tests write spool files
 * into a temporary directory, stage them and read the database back with queryText. A staging
 * begins with the lists in its request, can take more through add, and ends with finish, which
 * gives the result, or with stop. The tests query the file after one of these has been awaited, or
 * after the blocking variant has returned.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/sources/xtream/xtream_catalogue_stream.h"
#include "core/sources/xtream/xtream_scratch_stager.h"
#include "models/category_id.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;

// Reads one integer or text column of the first row of a query.
std::string queryText(const std::string& path, const char* sql) {
  // Opening read-only keeps a wrong path from creating an empty database. A query without rows
  // gives an empty text and an SQL null gives "NULL", so a test can tell the two apart.
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sql;
  std::string out;
  // A failed prepare leaves the statement null, so it must not be stepped; finalizing a null
  // statement below does nothing.
  if (s && sqlite3_step(s) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(s, 0);
    // The text belongs to the statement and is gone after finalize, so it is copied into the
    // result first.
    out = text ? reinterpret_cast<const char*>(text) : "NULL";
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// Runs the parser the way a download would, piece by piece, and gathers whatever it hands to the
// sink. For longer texts the cuts fall inside elements, so the parser has to carry an unfinished
// one over to the next call.
std::vector<XtreamCatalogueBatch> batchesOf(const std::string& streams, const json& categories,
                                            int64_t batchSize, std::set<std::string> hidden = {}) {
  std::vector<XtreamCatalogueBatch> out;
  XtreamCatalogueWireParser parser(batchSize, categories, std::move(hidden), "src",
                                   XtreamCatalogueType::live);
  auto sink = [&](XtreamCatalogueBatch&& b) { out.push_back(std::move(b)); };
  // Feed in uneven chunks.
  for (size_t i = 0; i < streams.size(); i += 4093) parser.feed(streams.substr(i, 4093), sink);
  // The last, partly filled batch comes out here, together with the categories and the element
  // count; without this call those would be missing.
  parser.finish(sink);
  return out;
}

// Ids start at 1 because a stream id of 0 gives no row. The stream with id i therefore sits at
// position i - 1 of the list.
std::string liveStreams(int count, const char* categoryId = "1") {
  json array = json::array();
  for (int i = 1; i <= count; ++i) {
    array.push_back({{"stream_id", i},
                     {"name", "Channel " + std::to_string(i) + " HD"},
                     {"category_id", categoryId}});
  }
  return array.dump();
}

// Its id "1" matches the default category of liveStreams, so none of the generated streams is
// skipped as unknown.
const json kOneCategory = json::parse(R"([{"category_id":"1","category_name":"News"}])");

// 7000 rows in batches of 3000 give 3000, 3000 and 1000. The first batch has neither categories
// nor an element count; the last one brings both.
TEST(XtreamCatalogueWireStream, BatchesRowsAndCountsElements) {
  const auto batches = batchesOf(liveStreams(7000), kOneCategory, 3000);
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].channels.size(), 3000u);
  EXPECT_EQ(batches[1].channels.size(), 3000u);
  EXPECT_EQ(batches[2].channels.size(), 1000u);
  EXPECT_TRUE(batches[0].categories.empty());
  EXPECT_FALSE(batches[0].elementCount);
  EXPECT_EQ(batches[2].categories.size(), 1u);
  EXPECT_EQ(batches[2].elementCount, 7000);
  // Wire positions run on across batches, so the second batch begins at 3000 and not at 0.
  EXPECT_EQ(batches[1].wireOrders.front(), 3000);
  EXPECT_EQ(batches[0].channels[0].sourceOrder.value(), 0);
  EXPECT_TRUE(batches[0].channels[0].contentHash.isAbsent());
}

// One of the five elements becomes a row. The others have a category that is unknown or hidden,
// or, like the bare 17, are no object at all, yet they all stay in the count of 5.
TEST(XtreamCatalogueWireStream, SkipsUnknownAndHiddenCategoriesButKeepsTheirCounts) {
  const json categories = json::parse(
      R"([{"category_id":"1","category_name":"News"},{"category_id":5,"category_name":"Hidden"},
          {"category_id":"9","category_name":"Unused"}])");
  const std::string streams = R"([{"stream_id":1,"category_id":"1","name":"A"},
    {"stream_id":2,"category_id":"77","name":"Unknown"},
    {"stream_id":3,"category_id":5.0,"name":"Five point oh"},
    {"stream_id":4,"category_id":5,"name":"Hidden"}, 17])";
  const auto batches =
      batchesOf(streams, categories, 100, {canonicalCategoryId("Hidden", "src", "live")});
  ASSERT_EQ(batches.size(), 1u);
  ASSERT_EQ(batches[0].channels.size(), 1u);
  EXPECT_EQ(batches[0].wireOrders[0], 0);
  EXPECT_EQ(batches[0].elementCount, 5);
  // The hidden category that had streams keeps its row; the unused one has none.
  ASSERT_EQ(batches[0].categories.size(), 2u);
  EXPECT_EQ(batches[0].categories[1].name.value(), "Hidden");
  // News takes place 0 and Hidden place 1, so hiding a category does not take it out of the
  // display order.
  EXPECT_EQ(batches[0].categories[1].displayOrder.value(), 1);
}

// This differs from the bare 17 above, which is valid JSON and is just skipped. Here the comma is
// missing, so the text itself is broken and parsing has to stop with an error.
TEST(XtreamCatalogueWireStream, AnElementThatIsNoJsonFails) {
  EXPECT_THROW(batchesOf("[1 2]", kOneCategory, 10), JsonStreamFormatException);
}

// GoogleTest builds a new fixture for every test, so each one gets its own temporary directory and
// file names may repeat between tests.
class XtreamScratchStagerTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = (tmp_ / name).string();
    // The unnamed stream closes at the end of this statement, so the whole text is in the file
    // before the path is returned. Binary mode keeps the byte count equal to the text size, which
    // the bytesParsed checks rely on.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  test::TempDir tmp_;
};

// Sports comes first in the category list, so its copy of live stream 10 stays although the News
// copy arrives earlier. The movie with id 10 is a different row, since ids count per type: live
// 10, live 11 and movie 10 make 3.
TEST_F(XtreamScratchStagerTest, StagesRowsAndKeepsTheFirstCategoryOfADuplicate) {
  const json categories = json::parse(
      R"([{"category_id":"2","category_name":"Sports"},{"category_id":"1","category_name":"News"}])");
  const std::string live = R"([
    {"stream_id":10,"category_id":"1","name":"Both","tv_archive":1,"tv_archive_duration":"2"},
    {"stream_id":11,"category_id":"1","name":"Only news"},
    {"stream_id":10,"category_id":"2","name":"Both"}])";
  const std::string vod = R"([{"stream_id":10,"category_id":"3","name":"Film 2001 HD"}])";

  XtreamScratchRequest request;
  request.sourceId = "src";
  request.batchSize = 3000;
  request.inputs.push_back({XtreamCatalogueType::live, write("live.json", live), categories});
  request.inputs.push_back({XtreamCatalogueType::vod, write("vod.json", vod),
                            json::parse(R"([{"category_id":"3","category_name":"Films"}])")});
  request.scratchPath = (tmp_ / "scratch.db").string();

  const XtreamScratchResult result = test::await(stageXtreamCatalogueToScratch(request));
  EXPECT_EQ(result.channelCount, 3);
  // The archive flag stood on the News copy of stream 10, which is not the one kept, and the
  // stream is still reported as having an archive.
  EXPECT_EQ(result.archiveStreamId, "10");
  // Element counts are taken before duplicates are resolved, so live stays at 3 with two live rows
  // left.
  EXPECT_EQ(result.elementCounts.at(XtreamCatalogueType::live), 3);
  EXPECT_EQ(result.elementCounts.at(XtreamCatalogueType::vod), 1);

  const std::string& db = request.scratchPath;
  // Zero is the place of Sports in the category list and shows which copy was kept.
  EXPECT_EQ(queryText(db, "SELECT category_order FROM channels WHERE type='live' AND xtream_id=10"),
            "0");
  EXPECT_EQ(queryText(db, "SELECT COUNT(*) FROM links"), "3");
  EXPECT_EQ(queryText(db,
                      "SELECT category_id FROM links JOIN channels ON parser_id = "
                      "parser_channel_id WHERE xtream_id = 10 AND type = 'live'"),
            canonicalCategoryId("Sports", "src", "live"));
  EXPECT_EQ(queryText(db, "SELECT COUNT(*) FROM categories"), "3");
  // Staged rows carry a fixed marker here instead of a hash computed from their content.
  EXPECT_EQ(queryText(db, "SELECT content_hash FROM channels LIMIT 1"), "direct-v1");
  EXPECT_EQ(queryText(db, "SELECT tv_archive_duration FROM channels WHERE xtream_id=11"), "0");
  EXPECT_EQ(queryText(db, "SELECT year || '|' || quality FROM channels WHERE type='movie'"),
            "2001|720p");
  EXPECT_EQ(queryText(db,
                      "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name "
                      "IN ('channels_natural','channels_xtream')"),
            "2");
}

// Of a stream listed more than once (in batches of one row, so that the
// copies arrive apart), the row of its first category in panel order stays,
// then its first place on the wire, with its link alone. A first load's
// staging leaves out the indexes only a re-sync reads.
TEST_F(XtreamScratchStagerTest, DuplicatesKeepTheFirstCategoryThenTheFirstPlaceOnTheWire) {
  const json categories = json::parse(
      R"([{"category_id":"2","category_name":"Sports"},{"category_id":"1","category_name":"News"},
          {"category_id":"3","category_name":"Kids"}])");
  struct Case {
    const char* streams;
    const char* kept;  // the name of stream 7's row
    const char* keptCategory;
    int64_t rows;
    bool firstLoad;
  };
  // In the first case both copies share a category, so the earlier one stays. In the second the
  // copies have places 2, 1 and 0 in the category list, so the last to arrive wins, and stream 8
  // makes it 2 rows. The third has no duplicates and must keep all 3.
  const Case cases[] = {
      {R"([{"stream_id":7,"category_id":"1","name":"First"},
           {"stream_id":7,"category_id":"1","name":"Second"}])",
       "First", "News", 1, false},
      {R"([{"stream_id":7,"category_id":"3","name":"Kids"},
           {"stream_id":8,"category_id":"3","name":"Other"},
           {"stream_id":7,"category_id":"1","name":"News"},
           {"stream_id":7,"category_id":"2","name":"Sports"}])",
       "Sports", "Sports", 2, true},
      {R"([{"stream_id":7,"category_id":"1","name":"A"},{"stream_id":8,"category_id":"1","name":"B"},
           {"stream_id":9,"category_id":"2","name":"C"}])",
       "A", "News", 3, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.streams);
    XtreamScratchRequest request;
    request.sourceId = "src";
    request.batchSize = 1;
    request.scratchPath = (tmp_ / ("dup" + std::to_string(n) + ".db")).string();
    // The counter moves on here, after the database name above has used it, so both files of a
    // case share one number.
    request.inputs.push_back({XtreamCatalogueType::live,
                              write("dup" + std::to_string(n++) + ".json", c.streams), categories});
    XtreamScratchStaging staging(request);
    // This has to come before finish, the call after which the indexes are expected to exist.
    if (c.firstLoad) staging.skipResyncIndexes();
    EXPECT_EQ(test::await(staging.finish()).channelCount, c.rows);
    const std::string& db = request.scratchPath;
    EXPECT_EQ(queryText(db, "SELECT raw_name FROM channels WHERE xtream_id = 7"), c.kept);
    EXPECT_EQ(queryText(db, "SELECT COUNT(*) FROM links"), std::to_string(c.rows));
    // If a dropped row left its link behind, or a link pointed at a dropped row, this joined count
    // and the plain count above would no longer both match the rows.
    EXPECT_EQ(queryText(db,
                        "SELECT COUNT(*) FROM links JOIN channels ON parser_id = "
                        "parser_channel_id"),
              std::to_string(c.rows));
    EXPECT_EQ(queryText(db,
                        "SELECT category_id FROM links JOIN channels ON parser_id = "
                        "parser_channel_id WHERE xtream_id = 7"),
              canonicalCategoryId(c.keptCategory, "src", "live"));
    // The query counts every index in the file, including those SQLite creates itself for unique
    // constraints, so 0 also means that the tables bring none of their own.
    EXPECT_EQ(queryText(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'"),
              c.firstLoad ? "0" : "2");
  }
}

TEST_F(XtreamScratchStagerTest, SevenThousandRowsArriveInThreeBatches) {
  XtreamScratchRequest request;
  request.sourceId = "src";
  request.batchSize = 3000;
  request.inputs.push_back(
      {XtreamCatalogueType::live, write("live.json", liveStreams(7000)), kOneCategory});
  request.scratchPath = (tmp_ / "scratch.db").string();
  // This variant returns the result directly, with nothing to await.
  const auto result = stageXtreamCatalogueToScratchNow(request);
  EXPECT_EQ(result.channelCount, 7000);
  EXPECT_EQ(queryText(request.scratchPath, "SELECT COUNT(*) FROM links"), "7000");
}

// The comma between the two objects is missing. The error from the staging has to reach the caller
// with its type intact, through the awaited result.
TEST_F(XtreamScratchStagerTest, AMalformedSpoolFailsTheStaging) {
  XtreamScratchRequest request;
  request.sourceId = "src";
  request.inputs.push_back({XtreamCatalogueType::live,
                            write("live.json", R"([{"stream_id":1} {"x":2}])"), kOneCategory});
  request.scratchPath = (tmp_ / "scratch.db").string();
  EXPECT_THROW(test::await(stageXtreamCatalogueToScratch(request)), JsonStreamFormatException);
  request.inputs[0].spoolPath = (tmp_ / "missing.json").string();
  request.scratchPath = (tmp_ / "scratch2.db").string();
  // A spool that cannot be opened is a different failure from broken JSON, and the blocking
  // variant throws it straight to the caller.
  EXPECT_THROW(stageXtreamCatalogueToScratchNow(request), std::runtime_error);
}

// A list added while an earlier one is already written ends in the same
// file as lists staged at once: duplicates resolved, counts per type.
TEST_F(XtreamScratchStagerTest, AListAddedAfterAnotherIsWrittenStagesIntoTheSameFile) {
  const std::string live = write("live.json", liveStreams(7000));
  XtreamScratchRequest request;
  request.sourceId = "src";
  request.scratchPath = (tmp_ / "scratch.db").string();
  request.inputs.push_back({XtreamCatalogueType::live, live, kOneCategory});
  XtreamScratchStaging staging(request);
  // Waiting for all 7000 rows makes sure that the first list is completely written before the
  // second is added; otherwise the two could overlap and the late case would go untested.
  ASSERT_TRUE(test::processEventsUntil([&] { return staging.rowsWritten() == 7000; }));
  EXPECT_EQ(staging.bytesParsed(), static_cast<int64_t>(std::filesystem::file_size(live)));

  const json films = json::parse(
      R"([{"category_id":"2","category_name":"Drama"},{"category_id":"3","category_name":"Films"}])");
  staging.add({XtreamCatalogueType::vod,
               write("vod.json", R"([{"stream_id":10,"category_id":"3","name":"Late"},
                 {"stream_id":10,"category_id":"2","name":"Late"},
                 {"stream_id":11,"category_id":"3","name":"Other"}])"),
               films});
  const XtreamScratchResult result = test::await(staging.finish());
  // The second list brings 3 elements, two of them copies of stream 10, so 7000 + 2 rows remain.
  // The copy in Drama stays because Drama comes first in the category list.
  EXPECT_EQ(result.channelCount, 7002);
  EXPECT_EQ(result.elementCounts.at(XtreamCatalogueType::live), 7000);
  EXPECT_EQ(result.elementCounts.at(XtreamCatalogueType::vod), 3);
  // Progress counts rows as they are written, before duplicates go, hence 7000 + 3 and not the
  // 7002 of the result.
  EXPECT_EQ(staging.rowsWritten(), 7003);
  const std::string& db = request.scratchPath;
  EXPECT_EQ(queryText(db, "SELECT COUNT(*) FROM links"), "7002");
  EXPECT_EQ(queryText(db,
                      "SELECT category_id FROM links JOIN channels ON parser_id = "
                      "parser_channel_id WHERE xtream_id = 10 AND type = 'movie'"),
            canonicalCategoryId("Drama", "src", "movie"));
  EXPECT_EQ(queryText(db, "SELECT COUNT(*) FROM categories"), "3");
  // Once finish has been called, the set of lists is closed and a further add is a usage error.
  EXPECT_THROW(staging.add({XtreamCatalogueType::series, live, kOneCategory}), std::logic_error);
}

// A stopped staging ends its threads and leaves the file unfinished; a
// malformed list added late fails the staging with its own error.
TEST_F(XtreamScratchStagerTest, AStoppedOrFailingStagingEndsEveryThread) {
  const std::string live = write("live.json", liveStreams(20000));
  XtreamScratchRequest request;
  request.sourceId = "src";
  request.scratchPath = (tmp_ / "stopped.db").string();
  request.inputs.push_back({XtreamCatalogueType::live, live, kOneCategory});
  {
    XtreamScratchStaging staging(request);
    test::await(staging.stop());
    // The index stands for the finishing steps, which a stopped staging must not reach. The query
    // still has to prepare, so the file left behind must be a readable database.
    EXPECT_EQ(queryText(request.scratchPath,
                        "SELECT COUNT(*) FROM sqlite_master WHERE name = 'channels_natural'"),
              "0");
  }

  request.scratchPath = (tmp_ / "failed.db").string();
  XtreamScratchStaging staging(request);
  // The first list is well formed, so the error can come from the added one alone and still has to
  // end the whole staging.
  staging.add(
      {XtreamCatalogueType::vod, write("vod.json", R"([{"stream_id":1} {"x":2}])"), kOneCategory});
  EXPECT_THROW(test::await(staging.finish()), JsonStreamFormatException);
}

// A list read while its download writes it stages as its finished spool
// does; a download that fails, or a stop while the reader waits for bytes,
// ends the staging without a result.
TEST_F(XtreamScratchStagerTest, AListReadWhileItDownloadsStagesAsItsFinishedSpool) {
  const std::string text = liveStreams(20000);
  XtreamScratchRequest whole;
  whole.sourceId = "src";
  whole.scratchPath = (tmp_ / "whole.db").string();
  whole.inputs.push_back({XtreamCatalogueType::live, write("whole.json", text), kOneCategory});
  // The finished file is staged first, and its counts are the yardstick for the list that is read
  // while it grows.
  const XtreamScratchResult expected = stageXtreamCatalogueToScratchNow(whole);

  enum class End { completed, failed, stopped };
  for (const End end : {End::completed, End::failed, End::stopped}) {
    SCOPED_TRACE(static_cast<int>(end));
    const std::string name = "growing-" + std::to_string(static_cast<int>(end));
    const std::string path = write(name + ".json", "");
    std::ofstream out(path, std::ios::binary);
    auto growing = std::make_shared<GrowingSpool>();
    // The spool has to know its path before the staging starts, since the request below leaves the
    // plain path empty and passes this object instead.
    growing->opened(path);
    XtreamScratchRequest request;
    request.sourceId = "src";
    request.scratchPath = (tmp_ / (name + ".db")).string();
    request.inputs.push_back({XtreamCatalogueType::live, {}, kOneCategory, growing});
    XtreamScratchStaging staging(request);
    // The position is kept inside the lambda between calls, so a second call goes on where the
    // first stopped. Steps are 100,000 bytes, the last one cut to fit: up to 250,000 they end at
    // 100,000, 200,000 and 250,000.
    auto writeUpTo = [&, written = size_t{0}](size_t end) mutable {
      for (; written < end; written = std::min(end, written + 100'000)) {
        out.write(text.data() + written,
                  static_cast<std::streamsize>(std::min(end, written + 100'000) - written));
        // Flush first, then announce: the reader may read up to the announced size, so those bytes
        // must already be in the file.
        out.flush();
        growing->grew(static_cast<int64_t>(std::min(end, written + 100'000)));
      }
    };
    writeUpTo(text.size() / 2);
    // Rows have to appear while half of the text is still to come, which shows that the staging
    // does not wait for the end of the download.
    ASSERT_TRUE(test::processEventsUntil([&] { return staging.rowsWritten() > 0; }));
    switch (end) {
      case End::completed: {
        writeUpTo(text.size());
        // The end must be signalled explicitly, because a reader that has caught up cannot tell a
        // pause from the end of the list.
        growing->completed();
        const XtreamScratchResult result = test::await(staging.finish());
        EXPECT_EQ(result.channelCount, expected.channelCount);
        EXPECT_EQ(result.elementCounts, expected.elementCounts);
        EXPECT_EQ(staging.bytesParsed(), static_cast<int64_t>(text.size()));
        EXPECT_EQ(queryText(request.scratchPath, "SELECT COUNT(*) FROM links"), "20000");
        break;
      }
      case End::failed:
        growing->failed();
        EXPECT_THROW(test::await(staging.finish()), std::runtime_error);
        break;
      case End::stopped:
        // No more bytes are coming and no end has been signalled, so stop itself has to release a
        // waiting reader; otherwise this await would not return.
        test::await(staging.stop());
        break;
    }
  }
}

TEST(XtreamCorpus, RealStreamListsStageWithoutError) {
  OMBRIX_REQUIRE_CORPUS();
  for (const char* file :
       {"xtream/hellraiser_get_live_streams.json", "xtream/hellraiser_get_vod_streams.json"}) {
    std::ifstream in(test::corpusPath(file), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << file;
    json categories = json::array();
    // Every category id found in the streams is entered, repeats included, so no stream is passed
    // over because its category is unknown.
    for (const auto& e : json::parse(text)) {
      if (e.contains("category_id")) {
        categories.push_back({{"category_id", e["category_id"]}, {"category_name", "C"}});
      }
    }
    const auto batches = batchesOf(text, categories, 500);
    // The last batch holds the count, which must match the number of elements that a full parse of
    // the same text finds.
    EXPECT_EQ(batches.back().elementCount, static_cast<int64_t>(json::parse(text).size())) << file;
  }
}

}  // namespace
}  // namespace ombrix
