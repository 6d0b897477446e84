#include <gtest/gtest.h>

#include "app/devices/device_code.h"
#include "app/devices/device_link_view_model.h"
#include "support/backend_fixture.h"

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

}  // namespace
}  // namespace ombrix
