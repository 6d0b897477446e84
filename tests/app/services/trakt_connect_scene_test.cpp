// The outside-services page in its real scene against the stand-in backend,
// on a fake clock: the Trakt card opens with the keyboard, "Connect Trakt"
// opens the device dialog with the code, "Continue to Trakt.tv" copies it
// and opens the activation page, the polls keep their pace through a
// slow-down, and the approval closes the dialog and connects the card.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/qml_modules.h"
#include "app/services/external_services_model.h"
#include "app/services/trakt_settings_model.h"
#include "services_fixture.h"
#include "support/quick_scene.h"

namespace ombrix::test {
namespace {

class TraktConnectScene : public ServicesViewTest {
 protected:
  void TearDown() override {
    scene.reset();
    trakt.reset();
    hub.reset();
    ServicesViewTest::TearDown();
  }
  size_t polls() const {
    return backend->count("POST", "/profiles/" + profileA + "/trakt/device/poll");
  }

  std::unique_ptr<ExternalServicesModel> hub;
  std::unique_ptr<TraktSettingsModel> trakt;
  QQmlEngine engine;
  std::unique_ptr<QuickScene> scene;
};

TEST_F(TraktConnectScene, ConnectThroughTheDeviceDialog) {
  hub = std::make_unique<ExternalServicesModel>(*container);
  trakt = std::make_unique<TraktSettingsModel>(services);
  trakt->start();
  ASSERT_TRUE(
      processEventsUntil([&] { return trakt->view() == TraktSettingsModel::View::notConnected; }));
  scene =
      std::make_unique<QuickScene>(engine,
                                   moduleQmlUrl(QStringLiteral("Ombrix.Services"),
                                                QStringLiteral("ExternalServicesSections.qml")),
                                   1280, 800,
                                   QVariantMap{{"injected", QVariant::fromValue(hub.get())},
                                               {"traktModel", QVariant::fromValue(trakt.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  scene->settle();
  EXPECT_EQ(hub->trakt()->statusText(), QStringLiteral("Not connected"));

  // The card opens with Enter on its header.
  QQuickItem* header = scene->find(QStringLiteral("serviceCardHeader-trakt"));
  ASSERT_TRUE(header);
  header->forceActiveFocus(Qt::TabFocusReason);
  scene->tap(Qt::Key_Return);
  EXPECT_TRUE(hub->trakt()->expanded());
  scene->settle();

  // "Connect Trakt" opens the dialog; the code shows once it arrived.
  QQuickItem* connectRow = scene->find(QStringLiteral("traktConnectRow"));
  ASSERT_TRUE(connectRow && connectRow->isVisible());
  // Once the card has opened to its full height.
  QQuickItem* card = scene->find(QStringLiteral("serviceCard-trakt"));
  ASSERT_TRUE(card);
  ASSERT_TRUE(processEventsUntil([&] {
    scene->frame();
    const QRectF row = connectRow->mapRectToItem(card, connectRow->boundingRect());
    return row.bottom() <= card->height();
  }));
  scene->click(connectRow);
  ASSERT_TRUE(trakt->deviceFlow()) << "the row opens the device dialog";
  ASSERT_TRUE(processEventsUntil([&] {
    return trakt->deviceFlow() && trakt->deviceFlow()->state() == TraktDeviceFlow::State::waiting;
  }));
  scene->settle();
  const QString code = trakt->deviceFlow()->dialog()->userCode();
  ASSERT_FALSE(code.isEmpty());
  QQuickItem* codeText = scene->find(QStringLiteral("serviceDialogCode"));
  ASSERT_TRUE(codeText && codeText->isVisible());
  EXPECT_EQ(codeText->property("text").toString(), code);
  QQuickItem* title = scene->find(QStringLiteral("serviceDialogTitle"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->property("text").toString(), QStringLiteral("Connect Trakt.tv"));

  // "Continue to Trakt.tv" copies the code, then opens the activation page.
  QQuickItem* continueButton = scene->find(QStringLiteral("serviceDialogContinue"));
  ASSERT_TRUE(continueButton && continueButton->isVisible());
  EXPECT_EQ(continueButton->property("text").toString(), QStringLiteral("Continue to Trakt.tv"));
  scene->click(continueButton);
  EXPECT_EQ(clipboard.text(), code);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toString().toStdString(), webHost + "/activate/" + code.toStdString());
  scene->settle();
  QQuickItem* copy = scene->find(QStringLiteral("serviceDialogCopy"));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->property("label").toString(), QStringLiteral("Code copied to clipboard"));

  // Polls at i and i again (pending), then a slow-down, after which the
  // next poll waits i + 5 s.
  const int interval = trakt->deviceFlow()->interval();
  const auto step = std::chrono::seconds(interval);
  EXPECT_EQ(polls(), 0u);
  clock.advance(step);
  ASSERT_TRUE(processEventsUntil([&] { return answers->count("/trakt/device/poll") == 1; }));
  clock.advance(step);
  ASSERT_TRUE(processEventsUntil([&] { return answers->count("/trakt/device/poll") == 2; }));
  backend->script("POST", "/profiles/" + profileA + "/trakt/device/poll",
                  {.status = 429, .body = {{"error", "slow_down"}}, .times = 1});
  clock.advance(step);
  ASSERT_TRUE(processEventsUntil([&] { return answers->count("/trakt/device/poll") == 3; }));
  ASSERT_TRUE(processEventsUntil([&] { return trakt->deviceFlow()->interval() == interval + 5; }));
  ASSERT_TRUE(standin::settleTrackingDevice(backend->db(), code.toStdString(),
                                            standin::TrackingDeviceOutcome::approved, "ada_t"));
  const size_t fired = clock.firedTimers();
  clock.advance(step);
  EXPECT_EQ(clock.firedTimers(), fired) << "the slowed poll waits 5 s longer";
  clock.advance(std::chrono::seconds(5));
  ASSERT_TRUE(processEventsUntil([&] { return trakt->deviceFlow() == nullptr; }));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], QStringLiteral("Trakt.tv connected!"));
  ASSERT_TRUE(processEventsUntil([&] {
    return hub->trakt()->statusText() == QStringLiteral("Connected · ada_t");
  })) << hub->trakt()->statusText().toStdString();
  scene->settle();
  EXPECT_FALSE(scene->find(QStringLiteral("serviceDialogCode")));
  EXPECT_EQ(trakt->view(), TraktSettingsModel::View::connected);
  EXPECT_EQ(polls(), 4u);
}

}  // namespace
}  // namespace ombrix::test
