/*
 * Exercises the path of a poster from an HTTP address to a decoded picture, against a local test
 * server. The sizing functions and the memory cache are checked alone first, then the loader over
 * a disk cache and a memory cache, then the Qt Quick provider on top of the loader, and last the
 * disk cache's index and clean-up. Loader tests share one pattern: Images::load() hands the loader
 * a delivery that writes into an Outcome, and the test runs the event loop until that Outcome is
 * done. Where downloads must overlap, a Gate blocks the server's handlers, so the test decides
 * when a download may end.
 */
#include <gtest/gtest.h>

#include <limits>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include <QQuickTextureFactory>
#include <QThread>

#include "backend/routes.h"
#include "fixtures/test_http_server.h"
#include "runtime/images/decoded_image_cache.h"
#include "runtime/images/image_cache_manager.h"
#include "runtime/images/image_decode.h"
#include "runtime/images/network_image_provider.h"
#include "runtime/images/network_images.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;
using test::Reply;

// Built once and then shared, so the served body, the truncated copy and the length expected in
// the index all come from the same bytes. The source is 500 × 750, which is why a request 300 wide
// is expected to come out as 300 × 450.
const std::string& posterJpeg() {
  static const std::string bytes = standin::generatedArtworkJpeg("poster:1", 500, 750);
  return bytes;
}

Reply posterReply() { return Reply::bytes(test::BodySource::text(posterJpeg()), "image/jpeg"); }

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so callers check that it exists first.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What one request delivered. `done` tells a request still under way from one that failed, because
// both have a null image.
struct Outcome {
  bool done = false;
  QImage image;
  QString error;
};

// The callback holds its own reference to the outcome, so a delivery that comes after the test has
// let go of it still writes to live memory.
std::shared_ptr<ImageDelivery> into(const std::shared_ptr<Outcome>& outcome) {
  return std::make_shared<ImageDelivery>([outcome](const QImage& image, const QString& error) {
    outcome->done = true;
    outcome->image = image;
    outcome->error = error;
  });
}

// A disk cache in a folder of its own, a memory cache and a loader over them.
struct Images {
  // The order of these members matters. The cache's folder is built from `dir`, and the loader is
  // given pointers to `cache` and `memory`, so it is constructed after them and destroyed before
  // them.
  test::TempDir dir;
  ImageCacheManager cache;
  DecodedImageCache memory;
  NetworkImageLoader loader;
  // Takes the options by value and sets the directory on that copy while initialising the cache. A
  // directory chosen by the caller is therefore replaced, while other options, such as maxBytes,
  // are kept. The loader's 6 is its limit of downloads at once.
  explicit Images(ImageCacheOptions options = {})
      : cache([&] {
          options.directory = dir / "ombrixImageCache";
          return options;
        }()),
        loader({&cache, &memory, 6}) {}

  // A height of 0 leaves the height to the picture's own shape: 300 wide gives 300 × 450 for the
  // poster. The delivery is not kept here, so a test that wants to cancel one calls the loader
  // itself.
  std::shared_ptr<Outcome> load(const std::string& url, QSize size = {300, 0}) {
    auto outcome = std::make_shared<Outcome>();
    loader.request(url, size, into(outcome));
    return outcome;
  }
  // Runs the event loop while it waits, since blocking this thread would also hold up what is
  // delivered through it. Callers assert the result before they read the outcome, as false means
  // nothing was delivered.
  static bool wait(const std::shared_ptr<Outcome>& outcome) {
    return test::processEventsUntil([&] { return outcome->done; });
  }
};

TEST(ImageDecode, DecodeWidthsAndSizes) {
  struct Width {
    double width, ratio;
    int limit, expected;
  };
  // The result is width × ratio, rounded, within 1 and the limit. 100.25 × 2 = 200.5 gives 201,
  // 400 × 2 = 800 is cut to 500 but fits under 1000, and widths of 0 and -5 still give 1.
  const Width widths[] = {{0, 2, 500, 1},        {400, 2, 500, 500}, {400, 2, 1000, 800},
                          {100.25, 2, 500, 201}, {150, 2, 500, 300}, {-5, 1, 500, 1}};
  for (const Width& w : widths) {
    EXPECT_EQ(imageMemCacheWidth(w.width, w.ratio, w.limit), w.expected) << w.width;
  }
  // Without a limit argument the 800 is also cut to 500, so that is the default.
  EXPECT_EQ(imageMemCacheWidth(400, 2), 500);

  struct Cover {
    double ratio, aspect, height, width;
    int expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The wider of the given width and height × aspect counts, times the ratio. In the second row
  // max(600, 355.6) × 4 = 2400 is held to 1920; in the third 250 beats 100 × 1; the row of zeros
  // still gives 1.
  const Cover covers[] = {
      {2, 16.0 / 9, 200, 300, 711},  // max(300, 355.6) × 2 = 711.1
      {4, 16.0 / 9, 200, 600, 1920},
      {1, 1, 100, 250, 250},
      {1, 16.0 / 9, 200, nan, 356},  // no width: the image's own
      {1, 0.5, 3, 1, 2},             // 1.5 rounds away from zero
      {1, 0, 0, 0, 1},
  };
  for (const Cover& c : covers) {
    EXPECT_EQ(imageCoverMemCacheWidth(c.ratio, c.aspect, c.height, c.width), c.expected)
        << c.ratio << " " << c.width;
  }

  struct Size {
    QSize source, requested, expected;
  };
  // The larger of the two scales wins, so the result covers the requested box. For 1280 × 720 in
  // 300 × 300 the scales are 0.234 and 0.417, and 0.417 gives 533 × 300. A side of 0 asks for
  // nothing, and two of them give the source size. In the last row 10 × 0.05 = 0.5 becomes 1, as a
  // picture needs at least one row.
  const Size sizes[] = {
      {{500, 750}, {300, 0}, {300, 450}},    {{500, 750}, {0, 150}, {100, 150}},
      {{500, 750}, {300, 300}, {300, 450}},  // covers both sides
      {{1280, 720}, {300, 300}, {533, 300}}, {{500, 750}, {0, 0}, {500, 750}},
      {{500, 750}, {1000, 0}, {500, 750}},  // never larger than the source
      {{2000, 10}, {100, 0}, {100, 1}},
  };
  for (const Size& s : sizes) {
    EXPECT_EQ(decodedImageSize(s.source, s.requested), s.expected)
        << s.source.width() << "x" << s.source.height() << " for " << s.requested.width() << "x"
        << s.requested.height();
  }

  NetworkImages images;
  EXPECT_EQ(images.source(QString()), QUrl());
  // An address in the application's resources passes through unchanged and does not go by way of
  // the network provider.
  EXPECT_EQ(images.source(QStringLiteral("qrc:/ombrix/a.svg")),
            QUrl(QStringLiteral("qrc:/ombrix/a.svg")));
  // The query and the fragment are here on purpose: put raw into an image URL, `?` and `#` would
  // end its path. The address has to travel encoded and come back complete, with its credentials
  // not readable in the source.
  const QString address = QStringLiteral("https://host/p?username=u&password=p#x");
  const QUrl source = images.source(address);
  EXPECT_EQ(source.scheme(), QStringLiteral("image"));
  EXPECT_EQ(source.host(), QStringLiteral("network"));
  EXPECT_FALSE(source.toString().contains(QStringLiteral("password")));
  // The path begins with a slash that is not part of the encoded address, hence mid(1).
  EXPECT_EQ(networkImageAddress(source.path().mid(1)), address.toStdString());
  // An id that does not decode gives no address at all.
  EXPECT_EQ(networkImageAddress(QStringLiteral("not base64!")), std::nullopt);
}

TEST(DecodedImageCache, KeepsAThousandImagesAndAHundredMebibytesLeastRecentlyUsedOut) {
  DecodedImageCache cache;
  const QImage tiny(1, 1, QImage::Format_RGB32);
  // One-pixel images take 4 bytes each, so the limit on the count is reached long before the one
  // on bytes. The 1001st insert pushes out "0", the oldest.
  for (int i = 0; i < 1001; ++i) cache.insert(QString::number(i), tiny);
  EXPECT_EQ(cache.count(), 1000u);
  EXPECT_FALSE(cache.find(QStringLiteral("0")));
  EXPECT_TRUE(cache.find(QStringLiteral("1")));

  cache.clear();
  const QImage mebibyte(512, 512, QImage::Format_RGB32);  // 1 MiB of pixels
  // copy() gives each entry pixels of its own, where plain copies of a QImage would share one
  // buffer. A hundred of them fill the budget exactly, and nothing is dropped yet: the budget
  // itself is still allowed.
  for (int i = 0; i < 100; ++i) cache.insert(QString::number(i), mebibyte.copy());
  EXPECT_EQ(cache.bytes(), int64_t{100} * 1024 * 1024);
  ASSERT_TRUE(cache.find(QStringLiteral("0")));  // now the most recently used
  // One mebibyte too many, so one entry has to go. The find() above made "0" recent, which leaves
  // "1" as the least recently used.
  cache.insert(QStringLiteral("more"), mebibyte.copy());
  EXPECT_EQ(cache.count(), 100u);
  EXPECT_TRUE(cache.find(QStringLiteral("0")));
  EXPECT_FALSE(cache.find(QStringLiteral("1")));
  // An image larger than the whole budget is not kept, and costs nothing.
  cache.insert(QStringLiteral("huge"), QImage(5200, 5200, QImage::Format_RGB32));
  // 5200 × 5200 × 4 = 108,160,000 bytes against a budget of 104,857,600. The count below shows
  // that no other image was pushed out to make room for it.
  EXPECT_FALSE(cache.find(QStringLiteral("huge")));
  EXPECT_EQ(cache.count(), 100u);
}

TEST(NetworkImageLoader, DecodesAtTheRequestedWidthAndRepeatsFromMemoryThenDisk) {
  test::TestHttpServer server;
  server.on("GET", "/poster.jpg", posterReply());
  Images images;
  const std::string url = server.url("/poster.jpg");
  auto first = images.load(url);
  ASSERT_TRUE(Images::wait(first));
  EXPECT_EQ(first->error, QString());
  EXPECT_EQ(first->image.size(), QSize(300, 450));
  EXPECT_EQ(images.memory.count(), 1u);

  auto again = images.load(url);
  ASSERT_TRUE(Images::wait(again));
  // Equal cache keys mean that both images share the same pixel data; a second decode would have
  // made a new key.
  EXPECT_EQ(again->image.cacheKey(), first->image.cacheKey());  // the same decoded image
  // Another size of the same file: decoded again from disk.
  images.memory.clear();
  auto smaller = images.load(url, {100, 0});
  ASSERT_TRUE(Images::wait(smaller));
  EXPECT_EQ(smaller->image.size(), QSize(100, 150));
  // One request for three loads: the second was answered from memory and the third from the file
  // on disk.
  EXPECT_EQ(server.requests("/poster.jpg").size(), 1u);
  server.stop();
}

TEST(NetworkImageLoader, FailuresShowAnErrorAndStoreNothing) {
  test::TestHttpServer server;
  // Each answer fails in its own way: by its status, by 20,000 bytes against a limit of 10,000, by
  // text that is no picture, and by a JPEG cut after 300 bytes. The last three all claim to be
  // image/jpeg, so the content type alone cannot give them away.
  server.on("GET", "/missing.jpg", Reply::withStatus(404))
      .on("GET", "/large.jpg", Reply::bytes(test::BodySource::pattern(20'000), "image/jpeg"))
      .on("GET", "/text.jpg", Reply::text("<html>not an image</html>", 200, "image/jpeg"))
      .on("GET", "/truncated.jpg",
          Reply::bytes(test::BodySource::text(posterJpeg().substr(0, 300)), "image/jpeg"));
  ImageCacheOptions options;
  options.maxBytes = 10'000;
  Images images(options);
  for (const char* path : {"/missing.jpg", "/large.jpg", "/text.jpg", "/truncated.jpg"}) {
    const std::string url = server.url(path);
    auto outcome = images.load(url);
    ASSERT_TRUE(Images::wait(outcome)) << path;
    EXPECT_TRUE(outcome->image.isNull()) << path;
    EXPECT_FALSE(outcome->error.isEmpty()) << path;
    // An address may carry a user name and a password in its query, so the text shown to the user
    // must not repeat it.
    EXPECT_FALSE(outcome->error.contains(QString::fromStdString(url))) << path;
    // A file left behind could be taken for a cached picture at the next load.
    EXPECT_FALSE(std::filesystem::exists(images.cache.fileFor(url))) << path;
  }
  EXPECT_EQ(images.memory.count(), 0u);
  server.stop();
}

// Handlers that hold every request until the test lets them go.
struct Gate {
  // Guards `passes` and `open`, which the test's thread writes and the server's handlers read.
  std::mutex mutex;
  std::condition_variable changed;
  // Passes not yet used. Each handler that goes through takes one, so pass(1) lets exactly one
  // request go, whether it is already waiting or comes later.
  int passes = 0;
  bool open = false;
  void pass(int n) {
    std::lock_guard lock(mutex);
    passes += n;
    // Wakes every waiting handler. Each checks the condition again under the lock, and those that
    // find no pass left go back to waiting.
    changed.notify_all();
  }
  // Final: once open, handlers go through without using up passes, and nothing closes the gate
  // again.
  void openUp() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  ~Gate() { openUp(); }
  test::TestHttpServer::Responder responder() {
    // The handler keeps a plain pointer to this gate, so the tests declare the gate before the
    // server and it is destroyed after it.
    return [this](const test::RecordedRequest&) {
      std::unique_lock lock(mutex);
      // Testing the condition under the lock covers wake-ups without cause and passes granted
      // before the request arrived.
      changed.wait(lock, [this] { return open || passes > 0; });
      if (!open) --passes;
      return posterReply();
    };
  }
};

TEST(NetworkImageLoader, SixDownloadsAtOnceTheNewestRequestFirst) {
  Gate gate;
  test::TestHttpServer server;
  server.on("GET", "/slow/*", gate.responder());
  Images images;
  std::vector<std::shared_ptr<Outcome>> outcomes;
  std::vector<std::shared_ptr<ImageDelivery>> deliveries;
  // With six slots, requests 0 to 5 start at once and 6 to 10 wait. The deliveries are kept beside
  // the outcomes so that one can be cancelled below.
  for (int i = 0; i < 11; ++i) {
    auto outcome = std::make_shared<Outcome>();
    deliveries.push_back(into(outcome));
    images.loader.request(server.url("/slow/" + std::to_string(i)), {300, 0}, deliveries.back());
    outcomes.push_back(outcome);
  }
  // The gate holds all six handlers, so no slot comes free and the counts below are steady while
  // they are checked.
  ASSERT_TRUE(test::processEventsUntil([&] { return server.requestCount() == 6; }));
  EXPECT_EQ(images.loader.activeDownloads(), 6);
  EXPECT_EQ(images.loader.waitingDownloads(), 5u);
  // The view of the newest waiting request went away: it is never fetched.
  deliveries[10]->cancel();

  // Lets one download finish, which frees one slot. Of the waiting 6 to 10 the newest is
  // cancelled, so 9 goes next, ahead of 6, which has waited longest.
  gate.pass(1);
  ASSERT_TRUE(test::processEventsUntil([&] { return server.requestCount() == 7; }));
  EXPECT_EQ(server.requests().back().path, "/slow/9");
  EXPECT_EQ(images.loader.activeDownloads(), 6);
  gate.openUp();
  ASSERT_TRUE(test::processEventsUntil([&] {
    // Leaves out the last outcome: its request was cancelled, so waiting for it would not end.
    return std::all_of(outcomes.begin(), outcomes.end() - 1, [](const auto& o) { return o->done; });
  }));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(outcomes[i]->image.size(), QSize(300, 450)) << i;
  EXPECT_FALSE(outcomes[10]->done);
  EXPECT_EQ(server.requests("/slow/10").size(), 0u);
  EXPECT_EQ(images.loader.activeDownloads(), 0);
  server.stop();
}

// Qt's image reader makes each response on its thread and connects to its
// finished() only after requestImageResponse returned; a finished() sent from
// another thread before that never reaches it, and the view waits for ever.
// Each response finishes once, on the reader's thread, whether its image
// comes from the UI thread, it fails, or it is cancelled first.
TEST(NetworkImageProvider, ResponsesFinishOnceOnTheReaderThread) {
  Gate gate;
  test::TestHttpServer server;
  server.on("GET", "/slow.jpg", gate.responder()).on("GET", "/missing.jpg", Reply::withStatus(404));
  Images images;
  NetworkImageProvider provider(images.loader);
  QThread reader;
  reader.start();
  // An object that lives on the reader's thread. Calls invoked through it run there, which is how
  // the test plays the part of Qt's image reader.
  QObject onReader;
  onReader.moveToThread(&reader);
  struct Finishes {
    // Atomic because the reader's thread writes these while the test's thread polls them.
    std::atomic<int> count{0};
    std::atomic<QThread*> thread{nullptr};
  };
  // A request as the reader makes it, and what its finished() does.
  auto request = [&](const std::string& url, Finishes& finishes) {
    // Filled in by reference from the other thread. The blocking call does not return before that
    // has happened, so the variable outlives its use and is set when the connection is made.
    QQuickImageResponse* response = nullptr;
    const QString id = networkImageSource(QString::fromStdString(url)).path().mid(1);
    QMetaObject::invokeMethod(
        &onReader,
        [&] {
          response = provider.requestImageResponse(id, {300, 0});
        },
        Qt::BlockingQueuedConnection);
    // A direct connection runs the slot on the thread that emits, so currentThread() records who
    // sent finished(). A queued one would run on the response's own thread and hide a signal sent
    // from the wrong one.
    QObject::connect(
        response, &QQuickImageResponse::finished, response,
        [&finishes] {
          finishes.thread = QThread::currentThread();
          ++finishes.count;
        },
        Qt::DirectConnection);
    return response;
  };
  auto onTheReader = [&](QQuickImageResponse* response, void (QQuickImageResponse::*call)()) {
    QMetaObject::invokeMethod(
        &onReader, [=] { (response->*call)(); }, Qt::BlockingQueuedConnection);
  };

  // In memory once the UI thread looks.
  const std::string cached = server.url("/cached.jpg");
  Finishes hit;
  QQuickImageResponse* hitResponse = request(cached, hit);
  // Inserted after the request was made, but before this thread runs its event loop again, so the
  // picture is found there without a download.
  images.memory.insert(NetworkImageLoader::memoryKey(cached, {300, 0}),
                       QImage(300, 450, QImage::Format_RGB32));
  Finishes missing;
  QQuickImageResponse* missingResponse = request(server.url("/missing.jpg"), missing);
  Finishes dropped;
  QQuickImageResponse* droppedResponse = request(server.url("/slow.jpg"), dropped);
  // The two are /missing.jpg and /slow.jpg; /cached.jpg has no handler and is not expected at the
  // server. The slow one is now held by the gate, so the cancel below arrives in the middle of its
  // download.
  ASSERT_TRUE(test::processEventsUntil([&] { return server.requestCount() == 2; }));
  onTheReader(droppedResponse, &QQuickImageResponse::cancel);
  gate.openUp();
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return hit.count > 0 && missing.count > 0 && images.loader.activeDownloads() == 0; }));
  onTheReader(hitResponse, &QQuickImageResponse::cancel);  // after its finish: nothing more
  // A few more rounds of events give a second finished() the chance to show up before the counts
  // are compared.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  for (Finishes* finishes : {&hit, &missing, &dropped}) {
    EXPECT_EQ(finishes->count, 1);
    EXPECT_EQ(finishes->thread, &reader);
  }
  // The caller owns the factory that textureFactory() makes.
  std::unique_ptr<QQuickTextureFactory> texture(hitResponse->textureFactory());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->textureSize(), QSize(300, 450));
  EXPECT_FALSE(missingResponse->errorString().isEmpty());
  for (QQuickImageResponse* response : {hitResponse, missingResponse, droppedResponse})
    onTheReader(response, &QObject::deleteLater);
  // The deletions were posted before this, so the responses go on the thread they live on. A
  // QThread must have ended before it is destroyed, hence the wait().
  reader.quit();
  reader.wait();
  server.stop();
}

TEST(ImageCacheManager, IndexIsCreatedOnFirstUseAndKeepsNoAddress) {
  test::TestHttpServer server;
  server.on("GET", "/a.jpg", posterReply());
  test::TempDir dir;
  ImageCacheOptions options;
  // Neither this folder's parent nor the index's exists yet; the manager has to create them when
  // it is first used.
  options.directory = dir / "cache" / "ombrixImageCache";
  options.indexFile = dir / "support" / "ombrix" / "ombrixImageCache.json";
  ImageCacheManager cache(options);
  const std::string url = server.url("/a.jpg") + "?username=secret&password=secret";
  const auto file = await(cache.getSingleFile(url));
  // The index is written by the flush, so the file is not read before it is done.
  await(cache.flush());
  ASSERT_TRUE(std::filesystem::exists(options.indexFile));
  const std::string text = fileText(options.indexFile);
  const nlohmann::json index = nlohmann::json::parse(text);
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index[0]["key"], file.filename().string());
  EXPECT_EQ(index[0]["length"], posterJpeg().size());
  // The entry is known by its file name, and the query with its credentials appears nowhere in the
  // text.
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(*cache.indexTemporaryFile()));
  // Another process's manager has a temporary file of its own.
  ImageCacheManager other(options);
  EXPECT_NE(*other.indexTemporaryFile(), *cache.indexTemporaryFile());
  server.stop();
}

TEST(ImageCacheManager, CleanUpRemovesTheLeastRecentlyUsedAndStaleFiles) {
  test::TestHttpServer server;
  server.on("GET", "/*", posterReply());
  test::TempDir dir;
  // Time moves only when the test advances it, which makes the order of use exact. The manager
  // holds a pointer to the clock, so the clock is declared first.
  FakeClock clock;
  ImageCacheOptions options;
  options.directory = dir / "ombrixImageCache";
  options.indexFile = dir / "ombrixImageCache.json";
  options.limits.maxObjects = 2;
  options.clock = &clock;
  ImageCacheManager cache(options);
  std::vector<std::filesystem::path> files;
  for (const char* path : {"/1.jpg", "/2.jpg", "/3.jpg"}) {
    files.push_back(await(cache.getSingleFile(server.url(path))));
    // A second between downloads gives each file a different time of last use.
    clock.advance(std::chrono::seconds(1));
  }
  // The first is used again: the second is now the least recently used.
  ASSERT_TRUE(await(cache.cachedFile(server.url("/1.jpg"))).has_value());
  // The files were last used at seconds 3, 1 and 2, and two may stay, so the flush removes the
  // second.
  await(cache.flush());
  EXPECT_TRUE(std::filesystem::exists(files[0]));
  EXPECT_FALSE(std::filesystem::exists(files[1]));
  EXPECT_TRUE(std::filesystem::exists(files[2]));
  EXPECT_EQ(cache.indexedObjects(), 2u);
  EXPECT_FALSE(await(cache.cachedFile(server.url("/2.jpg"))).has_value());

  // The first file has now been idle since second 3 and the third since second 2, both for more
  // than 14 days, so they go although their number is within the limit.
  clock.advance(std::chrono::hours(24 * 14) + std::chrono::seconds(2));
  await(cache.flush());
  EXPECT_FALSE(std::filesystem::exists(files[0]));
  EXPECT_FALSE(std::filesystem::exists(files[2]));
  EXPECT_EQ(cache.indexedObjects(), 0u);
  // Only the three downloads reached the server: cachedFile() answers a miss without fetching.
  EXPECT_EQ(server.requestCount(), 3u);
  server.stop();
}

}  // namespace
}  // namespace ombrix
