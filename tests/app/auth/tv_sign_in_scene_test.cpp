// The sign-in pages under the TV flag, in a routed scene: Escape on "/login"
// does not leave the page but opens "/tv-login", whose e-mail action holds
// the focus; the sign-in button is the plain filled button there.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/kit/kit_style.h"
#include "app/routes/routes.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/router/router.h"
#include "runtime/router/router_model.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

RouterConfig signInPages() {
  RouterConfig c;
  c.routes = {{.path = "/login", .name = "login", .page = kLoginPage},
              {.path = "/tv-login", .name = "tvLogin", .page = kTvLoginPage}};
  c.initialLocation = "/login";
  c.errorPage = kLoginPage;
  return c;
}

// The page in front, as the application shell shows it: the router's
// current page, with the back keys handled for it.
const char* const kSignInRoutes = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Auth
import Ombrix.Devices
ComponentKitScope {
    id: root
    property RouterModel router
    TVBackHandler { router: root.router; currentPage: pages.item }
    Loader {
        id: pages
        anchors.fill: parent
        focus: true
        source: root.router ? root.router.current.page : ""
        onLoaded: {
            pages.item.router = root.router
            pages.item.forceActiveFocus(Qt.TabFocusReason)
        }
    }
}
)";

TEST(TvSignIn, EscapeOnLoginOpensTheTvCodePageWithFocusOnEmailSignIn) {
  test::TvModeOverride tv;
  AppLocalizations::instance().setLocale({"en", ""});
  KitStyle::instance().setReducedMotion(true);
  Router router{signInPages()};
  RouterModel routes{router};
  test::QmlEngine engine;
  test::QuickScene scene(
      engine, QByteArray(kSignInRoutes),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/auth/SignInRoutes.qml")),
      1920, 1080, {{"router", QVariant::fromValue(&routes)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  ASSERT_TRUE(test::processEventsUntil([&] { return scene.find("loginScreen") != nullptr; }));

  scene.tap(Qt::Key_Escape);
  EXPECT_EQ(router.state().path, "/tv-login");
  EXPECT_EQ(router.stack().size(), 1u);  // gone to, not pushed: no way back to a dead end
  ASSERT_TRUE(test::processEventsUntil([&] { return scene.focusedName() == "tv-login-email"; }))
      << scene.focusedName().toStdString();
  EXPECT_EQ(scene.focused()->property("text").toString(), "Or sign in with email");
}

// The submit button: the kit's inside its scope on the desktop; the plain
// filled button (corner 14, bold, a 2-wide border when focused) in TV mode.
TEST(TvSignIn, ThePrimaryActionIsThePlainButtonUnderTheFlag) {
  AppLocalizations::instance().setLocale({"en", ""});
  const QByteArray qml = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Auth
import Ombrix.Devices
ComponentKitScope {
    AuthPrimaryAction { objectName: "submit"; width: 400; label: "Log in"; focus: true }
}
)";
  for (const bool tvMode : {false, true}) {
    test::TvModeOverride tv(tvMode);
    test::QmlEngine engine;
    test::QuickScene scene(
        engine, qml,
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/auth/SubmitScene.qml")),
        600, 300);
    ASSERT_TRUE(scene.root()) << scene.error().toStdString();
    QQuickItem* submit = scene.find("submit");
    ASSERT_TRUE(submit);
    submit->forceActiveFocus(Qt::TabFocusReason);
    scene.settle();
    EXPECT_EQ(submit->property("plain").toBool(), tvMode);
    const ButtonLook look = submit->property("look").value<ButtonLook>();
    EXPECT_EQ(look,
              tvMode ? KitStyle::instance().authActionButton() : KitStyle::instance().kitPrimary());
    if (tvMode) {
      EXPECT_DOUBLE_EQ(look.radius, 14);
    }
    EXPECT_GE(submit->height(), 54);
    QQuickItem* border = test::QuickScene::findUnder(submit, "authPrimaryFocusBorder");
    ASSERT_TRUE(border);
    EXPECT_EQ(border->isVisible(), tvMode);
  }
}

}  // namespace
}  // namespace ombrix
