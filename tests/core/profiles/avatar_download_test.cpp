/*
 * Runs avatar and image downloads against a local HTTP server and checks that size limits,
 * statuses and time-outs end them in the expected way. The avatar cases go through a helper that
 * turns the exception types into text, so one table can hold successes and failures. The byte
 * counter behind the size limit is then tested alone, and after it the disk cache, which must
 * share downloads and keep addresses out of its file names.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/profiles/avatar_bytes.h"
#include "fixtures/test_http_server.h"
#include "runtime/images/bounded_download.h"
#include "runtime/images/image_cache_manager.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;
using test::Reply;

struct Outcome {
  std::string bytes;
  std::string failure;  // "" on success, else the failure's kind
};

// Waits inside the try block, because a failure surfaces when the task is awaited. The client is
// declared outside it and so outlives the request. A missing file, for example, gives "refused
// 404: Avatar request failed".
Outcome download(const std::string& url, AvatarDownloadOptions options = {}) {
  http::HttpClient client;
  try {
    return {await(loadAvatarBytes(client, url, options)), ""};
  } catch (const DownloadTooLarge& e) {
    return {"", std::string("too large: ") + e.what()};
  } catch (const DownloadRefused& e) {
    return {"", "refused " + std::to_string(e.status()) + ": " + e.what()};
  } catch (const http::HttpException& e) {
    return {"", std::string("http: ") + toString(e.kind())};
  }
}

TEST(AvatarDownload, LimitsStatusesAndTimeOut) {
  test::TestHttpServer server;
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  // A declared length over the limit; its body trickles slowly, so reading
  // it would show in the time taken and in the server's sent bytes.
  Reply declared = Reply::bytes(test::BodySource::pattern(6'000'000));
  declared.chunkDelay = std::chrono::milliseconds(50);
  declared.chunkSize = 1024;
  // A chunked reply declares no length, so the limit has to be enforced by counting the bytes
  // received. One byte over must fail, while exactly the limit must pass.
  Reply unsized = Reply::bytes(test::BodySource::pattern(kMaxAvatarBytes + 1));
  unsized.chunked = true;
  Reply exact = Reply::bytes(test::BodySource::pattern(kMaxAvatarBytes));
  exact.chunked = true;
  server.on("GET", "/ok.svg", Reply::text(svg, 200, "image/svg+xml"))
      .on("GET", "/declared", declared)
      .on("GET", "/unsized", unsized)
      .on("GET", "/exact", exact)
      .on("GET", "/empty", Reply::withStatus(204))
      .on("GET", "/hang", Reply::hanging());

  // A 204 is a success status but carries no image, so it is refused like an error. "/missing" has
  // no handler and gets the server's 404.
  const std::pair<std::string, std::string> cases[] = {
      {"/ok.svg", ""},
      {"/declared", "too large: Avatar image is too large"},
      {"/unsized", "too large: Avatar image is too large"},
      {"/exact", ""},
      {"/empty", "refused 204: Avatar request failed"},
      {"/missing", "refused 404: Avatar request failed"},
  };
  for (const auto& [path, failure] : cases) {
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = download(server.url(path));
    EXPECT_EQ(outcome.failure, failure) << path;
    if (path == "/declared") {
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
    if (path == "/ok.svg") {
      EXPECT_EQ(outcome.bytes, svg);
    }
    if (path == "/exact") {
      EXPECT_EQ(outcome.bytes.size(), size_t(kMaxAvatarBytes));
    }
  }
  // A host that never answers ends with the receive time-out (shortened).
  AvatarDownloadOptions quick;
  quick.timeouts.receive = http::Millis(300);
  EXPECT_EQ(download(server.url("/hang"), quick).failure, "http: receiveTimeout");
  // The quick options above replace the receive time-out, so the real defaults are checked
  // separately, without waiting for them.
  EXPECT_EQ(AvatarDownloadOptions{}.timeouts.connect, http::Millis(10'000));
  EXPECT_EQ(AvatarDownloadOptions{}.timeouts.receive, http::Millis(15'000));
  server.stop();
}

TEST(BoundedBody, DeclaredAndRunningTotals) {
  BoundedBody body(10, "too big");
  EXPECT_NO_THROW(body.declare(10));
  EXPECT_NO_THROW(body.declare(std::nullopt));
  // The limit is inclusive: 10 was accepted above and 11 is refused. An undeclared length is no
  // error, since the running total still applies.
  EXPECT_THROW(body.declare(11), DownloadTooLarge);
  body.append("123456");
  // 6 bytes held plus 5 new ones make 11, over the limit of 10.
  EXPECT_THROW(body.append("12345"), DownloadTooLarge);
  EXPECT_EQ(body.size(), 6);  // the refused chunk was not added
  // The body stays usable after a refusal: 6 + 4 reaches exactly 10 and is accepted.
  body.append("1234");
  EXPECT_EQ(body.take(), "1234561234");
}

TEST(ImageCacheManager, DownloadsOnceAndKeepsNoAddressInNames) {
  test::TestHttpServer server;
  server.on("GET", "/a.svg", Reply::text("<svg/>", 200, "image/svg+xml"))
      .on("GET", "/gone.svg", Reply::withStatus(404));
  test::TempDir dir;
  ImageCacheOptions options;
  options.directory = dir / "ombrixImageCache";
  ImageCacheManager cache(options);
  // The query carries credentials, as stream provider addresses often do. The file name is checked
  // below for not containing them.
  const std::string url = server.url("/a.svg") + "?username=secret&password=secret";
  // Two requests at once share one download.
  auto first = cache.getSingleFile(url);
  auto second = cache.getSingleFile(url);
  const auto path = await(std::move(first));
  EXPECT_EQ(await(std::move(second)), path);
  EXPECT_EQ(await(cache.getSingleFile(url)), path);
  // One request covers all three calls: the two simultaneous ones and the later one answered from
  // the cache.
  EXPECT_EQ(server.requests("/a.svg").size(), 1u);
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<svg/>");
  EXPECT_EQ(path.parent_path(), options.directory);
  EXPECT_EQ(path.filename().string().find("secret"), std::string::npos);
  // A failed download stores nothing.
  EXPECT_THROW(await(cache.getSingleFile(server.url("/gone.svg"))), DownloadRefused);
  EXPECT_FALSE(std::filesystem::exists(cache.fileFor(server.url("/gone.svg"))));
  server.stop();
}

}  // namespace
}  // namespace ombrix
