#include <gtest/gtest.h>

#include "app/devices/device_code.h"
#include "app/devices/device_link_view_model.h"
#include "app/kit/kit_style.h"
#include "support/backend_fixture.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using test::await;

TEST(DeviceCode, FieldKeepsSixAsciiLettersOrDigitsUpperCased) {
  struct Case {
    const char* typed;
    const char* kept;
  };
  for (const Case c : {Case{"ab-c 12", "ABC12"}, Case{"abc123", "ABC123"},
                       Case{"ABC1234", "ABC123"}, Case{"é1ñaß", "1A"}, Case{" -_", ""}}) {
    EXPECT_EQ(formatDeviceCodeInput(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept))
        << c.typed;
  }
}

// The six cells: (width − 20) / 6 truncated, at most 44; an 18-point text
// plus 16 high, at least 48.
TEST(DeviceCode, CellsShareTheRowAndGrowWithTheText) {
  struct Case {
    double available, width;
  };
  for (const Case c : {Case{400, 44}, Case{284, 44}, Case{283, 43}, Case{200, 30}, Case{10, 0}})
    EXPECT_DOUBLE_EQ(deviceCodeCellWidth(c.available), c.width) << c.available;
  EXPECT_DOUBLE_EQ(deviceCodeCellHeight(1), 48);
  EXPECT_DOUBLE_EQ(deviceCodeCellHeight(2), 52);
}

TEST(DeviceCode, RouteCodeCountsOnlyWhenItIsACode) {
  struct Case {
    const char* route;
    const char* code;
  };
  for (const Case c : {Case{"ab12cd", "AB12CD"}, Case{"  ab12cd ", "AB12CD"}, Case{"ab12", ""},
                       Case{"AB-123", ""}, Case{"ABC1234", ""}, Case{"", ""}}) {
    EXPECT_EQ(deviceCodeFromRoute(c.route), QString(c.code)) << c.route;
  }
}

// A signed-in phone confirms codes that a TV asked the stand-in for.
class DeviceLinkTest : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    signUp("ada@example.com");
  }

  std::unique_ptr<DeviceLinkViewModel> screen(QString routeCode = {}) {
    DeviceLinkServices services;
    services.client = std::shared_ptr<BackendClient>(&api(), [](BackendClient*) {});
    services.showSnackBar = [this](const QString& text) { snacks.push_back(text); };
    services.leave = [this] { ++left; };
    return std::make_unique<DeviceLinkViewModel>(std::move(services), std::move(routeCode));
  }

  // A code as a TV gets it.
  std::string tvCode() {
    http::HttpClient tv({backend->baseUrl()});
    return await(tv.post("/auth/device/code", http::HttpBody{})).json()["code"].get<std::string>();
  }

  std::vector<QString> snacks;
  int left = 0;
};

TEST_F(DeviceLinkTest, RouteCodePrefillsAndEnablesConfirm) {
  auto prefilled = screen("ab12cd");
  EXPECT_EQ(prefilled->code(), "AB12CD");
  EXPECT_TRUE(prefilled->canConfirm());

  auto ignored = screen("ab12");
  EXPECT_EQ(ignored->code(), "");
  EXPECT_FALSE(ignored->canConfirm());
  EXPECT_EQ(ignored->updateCode("ab12c"), "AB12C");
  EXPECT_FALSE(ignored->canConfirm());
  EXPECT_EQ(ignored->updateCode("ab12cde"), "AB12CD");
  EXPECT_TRUE(ignored->canConfirm());
}

TEST_F(DeviceLinkTest, ConfirmingATvCodeLinksItAndLeaves) {
  const std::string code = tvCode();
  auto model = screen();
  model->updateCode(QString::fromStdString(code).toLower());
  await(model->confirm());
  EXPECT_EQ(snacks, std::vector<QString>{"TV linked successfully!"});
  EXPECT_EQ(left, 1);
  EXPECT_EQ(backend->count("POST", "/auth/device/confirm/" + code), 1u);

  // The TV's next poll signs it in to the same account.
  http::HttpClient tv({backend->baseUrl()});
  const auto poll = await(tv.get("/auth/device/poll/" + code)).json();
  EXPECT_EQ(poll["status"], "confirmed");
  EXPECT_EQ(accountOwnerFromAccessToken(poll["tokens"]["access_token"].get<std::string>()),
            accountOwnerFromAccessToken(await(TokenStorage::getAccessToken())));
}

TEST_F(DeviceLinkTest, FailuresShowTheirTextAndEditingClearsIt) {
  auto model = screen("ZZZZZZ");  // no TV asked for it
  await(model->confirm());
  EXPECT_EQ(model->errorText(), "Code not found or expired");
  EXPECT_FALSE(model->submitting());
  EXPECT_TRUE(model->canConfirm());

  backend->script("POST", "/auth/device/confirm/*", {.status = 500, .times = 1});
  await(model->confirm());
  EXPECT_EQ(model->errorText(), "Failed to link TV");

  backend->script("POST", "/auth/device/confirm/*", {.drop = true, .times = 1});
  await(model->confirm());
  EXPECT_EQ(model->errorText(), "Failed to link TV");

  model->updateCode("ZZZZZ");
  EXPECT_EQ(model->errorText(), "");
  EXPECT_TRUE(snacks.empty());
  EXPECT_EQ(left, 0);
}

TEST_F(DeviceLinkTest, AnIncompleteCodeSendsNothing) {
  auto model = screen();
  model->updateCode("AB1");
  await(model->confirm());
  EXPECT_EQ(backend->count("POST", "/auth/device/confirm/AB1"), 0u);
  EXPECT_FALSE(model->submitting());
}

TEST_F(DeviceLinkTest, LeavingWhileConfirmingShowsNothingAfterwards) {
  const std::string code = tvCode();
  backend->script("POST", "/auth/device/confirm/*",
                  {.status = 404, .delay = std::chrono::milliseconds(200), .times = 1});
  auto model = screen(QString::fromStdString(code));
  model->confirmCode();
  EXPECT_TRUE(model->submitting());
  model.reset();
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return backend->count("POST", "/auth/device/confirm/" + code) == 1; }));
  // The answer arrives after the screen went: no snack bar, no navigation.
  ASSERT_TRUE(
      test::processEventsUntil([&] { return answers->count("/auth/device/confirm/") == 1; }));
  EXPECT_TRUE(snacks.empty());
  EXPECT_EQ(left, 0);
}

// The page with a model of the test's, inside the kit's scope as in the
// application.
const char* const kDeviceLinkPage = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Devices
ComponentKitScope {
    property DeviceLinkViewModel given
    DeviceLinkScreen { anchors.fill: parent; linkModel: parent.given }
}
)";
// The page on `model` in a scene of `width` × `height`.
std::unique_ptr<test::QuickScene> showDeviceLinkPage(QQmlEngine& engine, DeviceLinkViewModel* model,
                                                     int width, int height) {
  return std::make_unique<test::QuickScene>(
      engine, QByteArray(kDeviceLinkPage),
      QUrl::fromLocalFile(
          QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/devices/DeviceLinkScene.qml")),
      width, height, QVariantMap{{"given", QVariant::fromValue(model)}});
}

// On the desktop the code goes into six cells, three and three; a code
// nobody asked for shows its error under them.
TEST_F(DeviceLinkTest, DesktopCellsFillAsTypedAndShowTheErrorUnderThem) {
  KitStyle::instance().setReducedMotion(true);
  auto model = screen();
  test::QmlEngine engine;
  auto shown = showDeviceLinkPage(engine, model.get(), 800, 900);
  test::QuickScene& scene = *shown;
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  ASSERT_TRUE(scene.find("deviceCodeCells")->isVisible());
  EXPECT_FALSE(scene.find("deviceCodeField")->isVisible());
  ASSERT_EQ(scene.focusedName(), "oneTimeCodeInput");
  auto group = [&](int g) {
    QString out;
    for (int i = 0; i < 3; ++i)
      out += scene.find(QStringLiteral("oneTimeCodeCell-%1").arg(g * 3 + i))
                 ->property("text")
                 .toString();
    return out;
  };
  scene.type("ab1");
  EXPECT_EQ(group(0), "AB1");
  EXPECT_EQ(group(1), "");
  scene.type("23c");
  EXPECT_EQ(group(0), "AB1");
  EXPECT_EQ(group(1), "23C");
  scene.type("d");  // a seventh character is not taken
  EXPECT_EQ(model->code(), "AB123C");
  const double width = scene.find("deviceCodeCells")->width();
  EXPECT_DOUBLE_EQ(scene.find("oneTimeCodeGroup-0")->width(), 3 * deviceCodeCellWidth(width));

  scene.tap(Qt::Key_Return);
  QQuickItem* error = scene.find("oneTimeCodeError");
  ASSERT_TRUE(test::processEventsUntil([&] { return error->isVisible(); }));
  EXPECT_EQ(error->property("text").toString(), "Code not found or expired");
  QQuickItem* cells = scene.find("oneTimeCodeGroup-1");
  // Under the cells once the column has laid the new line out.
  EXPECT_TRUE(test::processEventsUntil([&] {
    return error->mapToScene({0, 0}).y() >= cells->mapToScene({0, cells->height()}).y();
  })) << error->mapToScene({0, 0}).y()
      << " vs " << cells->mapToScene({0, cells->height()}).y();
  EXPECT_EQ(backend->count("POST", "/auth/device/confirm/AB123C"), 1u);
  // Editing removes it.
  scene.tap(Qt::Key_Backspace);
  EXPECT_FALSE(error->isVisible());
  EXPECT_EQ(group(1), "23");
}

// Under the TV flag the kit's controls are off on the page: one text field,
// whose on-screen keyboard shows the code layout and whose Done keeps only
// the letters and digits.
TEST_F(DeviceLinkTest, TvUsesOneFieldWithTheCodeKeyboard) {
  test::TvModeOverride tv;
  KitStyle::instance().setReducedMotion(true);
  auto model = screen();
  test::QmlEngine engine;
  auto shown = showDeviceLinkPage(engine, model.get(), 1280, 720);
  test::QuickScene& scene = *shown;
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  EXPECT_FALSE(scene.find("deviceCodeCells")->isVisible());
  ASSERT_TRUE(scene.find("deviceCodeField")->isVisible());
  ASSERT_TRUE(test::processEventsUntil([&] {
    return scene.focusedName() == "deviceCodeField-frame";
  })) << scene.focusedName().toStdString();
  scene.tap(Qt::Key_Return);
  QQuickItem* letter = scene.find("key-A");
  ASSERT_TRUE(test::processEventsUntil([&] { return letter && letter->isVisible(); }));
  EXPECT_EQ(scene.find("key-@"), nullptr);  // not the e-mail or text layout
  EXPECT_TRUE(scene.find("key--"));
}

}  // namespace
}  // namespace ombrix
