/*
 * Asks a started backend for artwork by path and checks the status, the content type, the decoded
 * size and that the bytes repeat. Every path goes through the local get(), which accepts any
 * status, so accepted and refused paths share one table of cases.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "runtime/http/http_client.h"
#include "support/test_support.h"

namespace ombrix::standin {
namespace {

using ombrix::test::await;

TEST(StandinImages, PostersAndBackdropsAreGeneratedJpegsOfTheirSize) {
  StandinBackend backend;
  backend.start();
  const std::string root = "http://127.0.0.1:" + std::to_string(backend.port());
  http::HttpClient client;
  auto get = [&](const std::string& path) {
    http::HttpRequest request = http::HttpRequest::get(root + path);
    request.validateStatus = [](int) { return true; };
    return await(client.send(request));
  };
  // `size` is read for a status of 200 only; refused rows leave it empty.
  struct Case {
    std::string path;
    int status;
    QSize size;
  };
  const Case cases[] = {
      {standinArtworkPath(ArtworkKind::poster, "tt-42"), 200, {500, 750}},
      {standinArtworkPath(ArtworkKind::backdrop, "42"), 200, {1280, 720}},
      {"/images/video/movie-42.jpg", 200, {480, 270}},  // a trailer's still
      {"/images/video/person-42.jpg", 404, {}},
      {"/images/poster/../x.jpg", 404, {}},
      {"/images/logo/1.jpg", 404, {}},
      {"/images/poster/1.png", 404, {}},
  };
  for (const Case& c : cases) {
    const http::HttpResponse response = get(c.path);
    EXPECT_EQ(response.status, c.status) << c.path;
    if (c.status != 200) continue;
    EXPECT_EQ(response.headers.get("Content-Type").value_or(""), "image/jpeg") << c.path;
    const std::string body = response.body;
    // A body that cannot be decoded as JPEG gives a null image of size 0 x 0, so the size check
    // below also proves that the picture decodes.
    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(body.data()),
                                          static_cast<int>(body.size()), "JPEG");
    EXPECT_EQ(image.size(), c.size) << c.path;
    EXPECT_EQ(get(c.path).body, body) << c.path;  // the same id, the same picture
  }
  // Without this, one fixed picture per kind of artwork would pass the cases above.
  EXPECT_NE(get("/images/poster/1.jpg").body, get("/images/poster/2.jpg").body);
  backend.stop();
}

}  // namespace
}  // namespace ombrix::standin
