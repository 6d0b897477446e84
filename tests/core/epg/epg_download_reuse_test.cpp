/*
 * Checks that guide downloads are shared between sources, held for a while and dropped on request.
 * The fixture hands the reuse object a loader that counts its runs, so sharing shows up as a load
 * count instead of network traffic. A gate can keep a load open while more fetches arrive, and a
 * fake clock ages the held bytes.
 */
#include <gtest/gtest.h>

#include "core/epg/epg_download_reuse.h"
#include "runtime/platform/async_gate.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

struct Fixture {
  FakeClock clock;
  EpgDownloadReuse reuse{clock};
  int loads = 0;
  std::shared_ptr<AsyncGate> gate;  // when set, loads wait for it
  std::string bytes = "<tv/>";

  EpgDownloadReuse::Loader loader() {
    return [this]() -> QCoro::Task<std::string> {
      ++loads;
      if (gate) {
        // The coroutine's own copy keeps the gate alive while it waits, even if a test resets the
        // member.
        auto g = gate;
        auto awaiter = waitFor(g);
        co_await awaiter;
      }
      std::string copy = bytes;
      co_return copy;
    };
  }
  std::string fetch(const std::string& source, bool force = false) {
    return test::await(reuse.fetch(loader(), force, source, "http://guide/x.xml"));
  }
};

TEST(EpgDownloadReuse, SharesConcurrentDownloads) {
  Fixture f;
  f.gate = std::make_shared<AsyncGate>();
  auto a = f.reuse.fetch(f.loader(), false, "s1", "http://guide/x.xml");
  auto b = f.reuse.fetch(f.loader(), false, "s2", "http://guide/x.xml");
  f.gate->open();
  EXPECT_EQ(test::await(std::move(a)), "<tv/>");
  EXPECT_EQ(test::await(std::move(b)), "<tv/>");
  EXPECT_EQ(f.loads, 1);
  // Both consumers have had these bytes: a third source still gets them held.
  f.gate.reset();
  EXPECT_EQ(f.fetch("s3"), "<tv/>");
  EXPECT_EQ(f.loads, 1);
}

TEST(EpgDownloadReuse, HoldsTheLastResultForAMinute) {
  Fixture f;
  f.fetch("s1");
  f.clock.advance(30s);
  EXPECT_EQ(f.fetch("s2"), "<tv/>");
  EXPECT_EQ(f.loads, 1);
  f.fetch("s1");  // the same source again downloads anew
  EXPECT_EQ(f.loads, 2);
  // The second s1 load ran at 30 s, so its bytes are now exactly 60 s old, which is already too
  // old to be held.
  f.clock.advance(60s);
  EXPECT_FALSE(f.reuse.holds("http://guide/x.xml"));
  f.fetch("s2");
  EXPECT_EQ(f.loads, 3);
  f.fetch("s3", true);  // forced refreshes never use held bytes
  EXPECT_EQ(f.loads, 4);
}

TEST(EpgDownloadReuse, HoldsOnlyBoundedNonEmptyResults) {
  Fixture f;
  f.fetch("s1");
  // One byte over the limit: this result must not push out the bytes held for x.xml, and neither
  // may the empty one below.
  f.bytes = std::string(EpgDownloadReuse::maxCachedBytes + 1, 'x');
  test::await(f.reuse.fetch(f.loader(), false, "s9", "http://guide/other.xml"));
  EXPECT_TRUE(f.reuse.holds("http://guide/x.xml"));
  f.bytes.clear();
  test::await(f.reuse.fetch(f.loader(), false, "s8", "http://guide/empty.xml"));
  EXPECT_TRUE(f.reuse.holds("http://guide/x.xml"));
}

TEST(EpgDownloadReuse, ClearDuringADownloadKeepsNothing) {
  Fixture f;
  f.gate = std::make_shared<AsyncGate>();
  auto a = f.reuse.fetch(f.loader(), false, "s1", "http://guide/x.xml");
  // Clearing does not stop the running load: its caller still gets the bytes, but they are not
  // held afterwards.
  f.reuse.clear();
  f.gate->open();
  EXPECT_EQ(test::await(std::move(a)), "<tv/>");
  EXPECT_FALSE(f.reuse.holds("http://guide/x.xml"));
}

}  // namespace
}  // namespace ombrix
