// The avatar picture item without a scene: what it fetches, when it fetches
// again, and what it shows for each answer.
#include <gtest/gtest.h>

#include <set>

#include <QBuffer>
#include <QImage>

#include "app/profiles/profile_avatar_picture.h"
#include "backend/routes.h"
#include "core/profiles/avatar_values.h"
#include "fixtures/test_http_server.h"
#include "runtime/http/http_client.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using Phase = ProfileAvatarPicture::Phase;
using test::Reply;

std::string png() {
  QImage image(QSize(64, 32), QImage::Format_RGB32);
  image.fill(Qt::green);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return data.toStdString();
}

class AvatarPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string outside =
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"https://x.example/p.png\"/></svg>";
    server
        .on("GET", "/a.svg",
            Reply::text(standin::generatedAvatarSvg("lorelei", "a"), 200, "image/svg+xml"))
        .on("GET", "/outside.svg", Reply::text(outside, 200, "image/svg+xml"))
        .on("GET", "/p.png", Reply::bytes(test::BodySource::text(png()), "image/png"))
        .on("GET", "/broken.png",
            Reply::bytes(test::BodySource::text("\x89PNG broken"), "image/png"))
        .on("GET", "/empty", Reply::withStatus(204));
  }
  Phase settle(ProfileAvatarPicture& picture) {
    EXPECT_TRUE(test::processEventsUntil([&] { return picture.phase() != Phase::Loading; }));
    return picture.phase();
  }
  test::TestHttpServer server;
};

TEST_F(AvatarPicture, WhatEachAnswerShows) {
  struct Case {
    std::string value;
    Phase shown;
  };
  const Case cases[] = {
      {" " + server.url("/a.svg") + " ", Phase::Picture},
      {server.url("/p.png"), Phase::Picture},
      {server.url("/outside.svg"), Phase::Fallback},
      {server.url("/broken.png"), Phase::Fallback},
      {server.url("/empty"), Phase::Fallback},
      {server.url("/missing"), Phase::Fallback},
      {"ombrix:cinema", Phase::Picture},  // the application's own file
      {"face_3", Phase::Fallback},
      {"ftp://h/x", Phase::Fallback},
  };
  for (const Case& c : cases) {
    ProfileAvatarPicture picture;
    picture.setValue(QString::fromStdString(c.value));
    EXPECT_EQ(settle(picture), c.shown) << c.value;
  }
  // The trimmed address is what was fetched.
  EXPECT_EQ(server.requests("/a.svg").size(), 1u);
}

TEST_F(AvatarPicture, SizeAndRadiusNeverFetchAgain) {
  ProfileAvatarPicture picture;
  picture.setValue(QString::fromStdString(server.url("/p.png")));
  EXPECT_EQ(settle(picture), Phase::Picture);
  picture.setSize(QSizeF(104, 104));
  picture.setRadius(8);
  picture.setValue(QString::fromStdString(server.url("/p.png")));
  EXPECT_EQ(picture.fetches(), 1);
  picture.setAnimate(true);
  EXPECT_EQ(settle(picture), Phase::Picture);
  EXPECT_EQ(picture.fetches(), 2);
  // A value without an address shows its tile at once and drops the late
  // answer of the earlier address.
  picture.setValue(QString::fromStdString(server.url("/a.svg")));
  picture.setValue("person");
  EXPECT_EQ(picture.phase(), Phase::Fallback);
  EXPECT_TRUE(test::processEventsUntil([&] { return server.requests("/a.svg").size() == 1; }));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(picture.phase(), Phase::Fallback);
  EXPECT_EQ(picture.fallbackColor(), QColor(0xFF2196F3));
}

// The demo's avatar service is the stand-in backend: every generated
// preset of the picker is drawn, each seed and style its own picture (not
// the same tile for all when the real service cannot be reached).
TEST(AvatarService, TheStandInDrawsEveryPresetAsItsOwnPicture) {
  auto backend = test::startStandinBackend();
  const std::string api = backend->baseUrl();  // ".../api"
  const std::string built = diceBearBaseUrl();
  setDiceBearBaseUrl(api.substr(0, api.size() - 4));
  http::HttpClient web;
  std::set<std::string> drawn;
  int presets = 0;
  for (const std::string& value : avatarPresets()) {
    const auto url = avatarImageUrl(value);
    if (!url) continue;
    ++presets;
    ProfileAvatarPicture picture;
    picture.setValue(QString::fromStdString(value));
    EXPECT_TRUE(test::processEventsUntil([&] { return picture.phase() != Phase::Loading; }));
    EXPECT_EQ(picture.phase(), Phase::Picture) << value;
    const http::HttpResponse answer = test::await(web.get(*url));
    EXPECT_EQ(answer.status, 200) << value;
    drawn.insert(answer.body);
  }
  setDiceBearBaseUrl(built);
  EXPECT_GE(presets, 18);
  EXPECT_EQ(drawn.size(), static_cast<size_t>(presets)) << "two presets share a picture";
}

}  // namespace
}  // namespace ombrix
