// A new user's first pages in the real window against the stand-in
// backend, with the cards' entrance running as it does for most users
// (motion on):
//   - The README's demo account has no profile yet: its sign-in lands on
//     the picker, whose add card shows, holds the first focus and opens the
//     wizard when clicked.
//   - An account whose one profile has a PIN: a wrong PIN sent with a click
//     on "Confirm", then the right one typed over it from the keyboard at
//     once (the error goes with the first key), enters the profile.
#include <gtest/gtest.h>

#include "backend/routes.h"
#include "support/app_walk.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

constexpr const char* kDemoEmail = "demo@ombrix.local";
constexpr const char* kDemoPassword = "ombrix-demo";

class FirstHourWalk : public test::AppWalk {
 protected:
  void SetUp() override {
    AppWalk::SetUp();
    KitStyle::instance().setReducedMotion(false);
    ASSERT_TRUE(standin::seedAccount(*backend, kDemoEmail, kDemoPassword));
  }
  void TearDown() override {
    AppWalk::TearDown();
    KitStyle::instance().setReducedMotion(true);
  }

  // The disclaimer, then the sign-in form (not sign-up) with the demo
  // account, by the keyboard.
  void signInAsTheDemo() {
    ASSERT_TRUE(focusOn("disclaimerAccept"));
    tap(Qt::Key_Space);
    ASSERT_TRUE(at("/login?mode=signup"));
    ASSERT_TRUE(processEventsUntil([&] { return visible("auth-toggle-mode") != nullptr; }));
    // The toggle clicked until the form says it signs in: a loaded machine
    // may still be placing the page under the first click. (A click taken
    // turns the toggle's text at once, so none toggles back.)
    const QString signUpToggle = visible("auth-toggle-mode")->property("text").toString();
    const auto toggled = [&] {
      QQuickItem* toggle = visible("auth-toggle-mode");
      return toggle && toggle->property("text").toString() != signUpToggle;
    };
    ASSERT_TRUE(processEventsUntil([&] {
      if (!toggled()) click(visible("auth-toggle-mode"));
      return toggled();
    }));
    click(visible("login-email-field"));
    ASSERT_TRUE(focusOn("login-email-field-input"));
    type(kDemoEmail);
    tap(Qt::Key_Return);
    ASSERT_TRUE(focusOn("login-password-field-input"));
    type(kDemoPassword);
    tap(Qt::Key_Return);
  }

  // How opaque `item` is drawn: its opacity and its ancestors'.
  static qreal drawnOpacity(const QQuickItem* item) {
    qreal opacity = 1;
    for (; item; item = item->parentItem()) opacity *= item->opacity();
    return opacity;
  }
  bool focusWithin(const QString& name) const {
    for (QQuickItem* at = window->activeFocusItem(); at; at = at->parentItem())
      if (at->objectName() == name) return true;
    return false;
  }
  std::string demoUserId() {
    const auto users =
        backend->db().query("SELECT id FROM users WHERE email = ?", {std::string(kDemoEmail)});
    return users.empty() ? std::string() : users[0][0].text;
  }
};

TEST_F(FirstHourWalk, TheDemoAccountsPickerShowsTheAddCardWhichOpensTheWizard) {
  launch();
  signInAsTheDemo();
  ASSERT_TRUE(at("/profiles?manual=1", 30s));
  ASSERT_TRUE(processEventsUntil([&] { return visible("addProfileCard") != nullptr; }, 20s));
  QQuickItem* add = visible("addProfileCard");
  EXPECT_EQ(visible("profilesHeading")->property("text").toString(), "Add Profile");
  // The entrance runs for the add card alone, and the card takes the focus.
  EXPECT_TRUE(processEventsUntil([&] { return drawnOpacity(add) > 0.99; }, 30s))
      << "opacity " << drawnOpacity(add);
  EXPECT_TRUE(processEventsUntil([&] { return focusWithin("addProfileCard"); }, 30s))
      << focusedName().toStdString();

  click(add);
  EXPECT_TRUE(processEventsUntil([&] { return visible("profileWizardTitle") != nullptr; }, 10s));
}

TEST_F(FirstHourWalk, AWrongPinIsCorrectedFromTheKeyboardAndEntersTheProfile) {
  const std::string user = demoUserId();
  ASSERT_FALSE(user.empty());
  standin::insertSource(backend->db(), user,
                        {{"name", "tv"}, {"source_type", "m3u"}, {"url", "http://127.0.0.1:9/x"}});
  standin::insertProfile(
      backend->db(), user,
      {{"id", "33333333-3333-4333-8333-333333333333"}, {"name", "Ada"}, {"pin", "1234"}}, 1);
  launch();
  signInAsTheDemo();
  ASSERT_TRUE(at("/profiles", 30s));
  ASSERT_TRUE(processEventsUntil([&] { return focusWithin("profileCard-0"); }, 20s))
      << focusedName().toStdString();
  tap(Qt::Key_Return);
  ASSERT_TRUE(focusOn("profilePinInput"));

  // The wrong PIN goes off with a click on "Confirm".
  type("9999");
  click(visible("profilePinConfirm"));
  ASSERT_TRUE(processEventsUntil([&] { return visible("profilePinError") != nullptr; }, 10s));
  EXPECT_EQ(visible("profilePinError")->property("text").toString(), "Incorrect PIN");
  // The keys go on into the PIN at once: the first one clears the error.
  EXPECT_TRUE(focusOn("profilePinInput"));
  tap(Qt::Key_Backspace);
  EXPECT_EQ(visible("profilePinError"), nullptr);
  for (int i = 0; i < 3; ++i) tap(Qt::Key_Backspace);
  type("1234");
  EXPECT_EQ(visible("profilePinError"), nullptr);
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/home", 30s));

  // The source cannot be reached: the start-up sync's cover comes up over
  // home and ends on its recap, which holds the keys until it is closed.
  ASSERT_TRUE(processEventsUntil([&] { return visible("syncRecapContinue") != nullptr; }, 30s))
      << focusedName().toStdString();
  click(visible("syncRecapContinue"));
  ASSERT_TRUE(processEventsUntil([&] { return visible("bootSyncRecap") == nullptr; }, 10s));

  // On home, Down from the rail's avatar walks the rail.
  ASSERT_TRUE(
      processEventsUntil([&] { return visible("side-navigation-profile") != nullptr; }, 20s))
      << homeShown();
  frame();
  visible("side-navigation-profile")->forceActiveFocus(Qt::TabFocusReason);
  tap(Qt::Key_Down);
  EXPECT_EQ(focusedName(), "side-navigation-toggle");
  tap(Qt::Key_Down);
  EXPECT_EQ(focusedName(), "side-navigation-home");
}

}  // namespace
}  // namespace ombrix
