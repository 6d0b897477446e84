/*
 * Stores comma-separated format lists as app-meta strings, one key per source, and watches the
 * merged set for a chosen list of sources. Each step pumps events until the stream delivers, since
 * a write reaches the listener later.
 */
#include <gtest/gtest.h>

#include "data/local/local_db_test_support.h"
#include "data/local/repositories/local_app_meta_repository.h"
#include "data/local/stores/xtream_live_formats.h"

namespace ombrix {
namespace {

using test::await;

TEST(XtreamLiveFormats, WatchAvailableFollowsTheUnionOfTheSources) {
  test::LocalDbFixture f;
  auto db = f.open();
  LocalAppMetaRepository meta(*db);
  await(meta.put(XtreamLiveFormats::cacheKey("s1"), std::string("m3u8")));
  // The trailing comma must not add an empty format to the set.
  await(meta.put(XtreamLiveFormats::cacheKey("s2"), std::string("ts,")));
  await(meta.put(XtreamLiveFormats::cacheKey("other"), std::string("rtmp")));

  std::vector<XtreamFormatSet> seen;
  auto stream = XtreamLiveFormats::watchAvailable(meta, {"s1", "s2"});
  auto sub = stream.listen({[&](const XtreamFormatSet& v) { seen.push_back(v); }, {}, {}});
  ASSERT_TRUE(test::processEventsUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen.back(), (XtreamFormatSet{"m3u8", "ts"}));

  // s1 loses m3u8 and now repeats the ts of s2, so the union shrinks to one entry.
  await(meta.put(XtreamLiveFormats::cacheKey("s1"), std::string("ts")));
  ASSERT_TRUE(test::processEventsUntil([&] { return seen.back() == XtreamFormatSet{"ts"}; }));

  std::vector<XtreamFormatSet> none;
  bool done = false;
  auto emptyStream = XtreamLiveFormats::watchAvailable(meta, {});
  auto emptySub = emptyStream.listen(
      {[&](const XtreamFormatSet& v) { none.push_back(v); }, {}, [&] { done = true; }});
  ASSERT_TRUE(test::processEventsUntil([&] { return done; }));
  // No sources give one empty set, then the end of the stream.
  EXPECT_EQ(none, std::vector<XtreamFormatSet>{XtreamFormatSet{}});
  sub.cancel();
  await(db->close());
}

}  // namespace
}  // namespace ombrix
