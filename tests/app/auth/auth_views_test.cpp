// The sign-in screens' views load headless, lay out by window size and show
// their models' state.
#include <gtest/gtest.h>

#include <functional>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/auth/forgot_password_view_model.h"
#include "app/auth/login_view_model.h"
#include "app/qml_modules.h"
#include "core/preferences/token_storage.h"
#include "providers/app_locale_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/state/container.h"
#include "support/qml_engine.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// Shows the real QML pages in windows of a given size and looks their items up by object name.
// Members are destroyed in reverse order: windows with their pages go before the models under
// `owner`, those before the container they were built on, and the engine goes last.
class AuthViews : public ::testing::Test {
 protected:
  // Runs once, before the first window exists, because the graphics API has to be chosen before Qt
  // Quick sets up its renderer. The offscreen platform gets the software renderer and so needs no
  // GPU.
  static void SetUpTestSuite() {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
      QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    ombrix::registerQmlModules();
  }
  void SetUp() override {
    // Token storage is process-wide, so the previous configuration is dropped and each test starts
    // with empty in-memory stores.
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  void TearDown() override {
    // Locale and layout direction belong to the process and would leak into the next test. The
    // windows are closed here, while engine, models and container still exist.
    AppLocalizations::instance().setLocale({"en", ""});
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    windows.clear();
    TokenStorage::resetForTesting();
  }

  // `file` (a page of the sign-in module) in a window of `width` × `height`.
  QQuickItem* show(const char* file, QObject* model, int width, int height,
                   QVariantMap properties = {}) {
    QQmlComponent component(&engine,
                            moduleQmlUrl(QStringLiteral("Ombrix.Auth"), QString::fromLatin1(file)));
    // Passed as an initial property, the model is set before the page's bindings first run; set
    // afterwards, they would first evaluate without it. `properties` is a copy, so the caller's
    // map stays as it was.
    properties.insert("model", QVariant::fromValue(model));
    QObject* created = component.createWithInitialProperties(properties);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A page that fails
    // to load comes back as null, which is why the tests check the result themselves.
    EXPECT_TRUE(created) << component.errorString().toStdString();
    auto window = std::make_unique<QQuickWindow>();
    window->resize(width, height);
    auto* item = qobject_cast<QQuickItem*>(created);
    if (item) {
      // As the application's window: right-to-left layouts mirror the views.
      const bool mirrored = QGuiApplication::layoutDirection() == Qt::RightToLeft;
      for (const char* name : {"LayoutMirroring.enabled", "LayoutMirroring.childrenInherit"}) {
        // LayoutMirroring is an attached type, so its name is resolved through the imports of a
        // QML context, here the page's own. Written on the content item, it reaches the page
        // through childrenInherit.
        QQmlProperty(window->contentItem(), QString::fromLatin1(name), qmlContext(item))
            .write(mirrored);
      }
      // The first call puts the page into the window's scene, the second hands its ownership to
      // the window; a visual parent alone would not delete it.
      item->setParentItem(window->contentItem());
      item->setParent(window.get());
      item->setSize(QSizeF(width, height));
    }
    window->show();
    EXPECT_TRUE(test::processEventsUntil([&] { return window->isExposed(); }));
    // The returned item belongs to the stored window and is valid until TearDown clears the list.
    windows.push_back(std::move(window));
    return item;
  }
  // Searches depth first through the visual children, hidden ones included, and returns the first
  // match or null. `root` must not be null.
  static QQuickItem* find(QQuickItem* root, const char* name) {
    if (root->objectName() == QLatin1String(name)) return root;
    for (auto* child : root->childItems()) {
      if (auto* found = find(child, name)) return found;
    }
    return nullptr;
  }
  // As a child of `owner`, the model outlives the window that shows it. Its services are left
  // empty, so tests using it cannot observe navigation.
  LoginViewModel* loginModel(bool signup) {
    return new LoginViewModel(container, LoginScreenServices{}, signup, &owner);
  }

  test::QmlEngine engine;
  state::ProviderContainer container;
  QObject owner;
  std::vector<std::unique_ptr<QQuickWindow>> windows;
};

TEST_F(AuthViews, MosaicBreakpoints) {
  struct Case {
    int width, height;
    double keyboard;
    bool side, strip;
  };
  const Case cases[] = {
      {1280, 800, 0, true, false}, {880, 600, 0, true, false},    {879, 800, 0, false, true},
      {500, 900, 0, false, true},  {500, 900, 280, false, false}, {500, 679, 0, false, false},
  };
  for (const Case& c : cases) {
    QQuickItem* page = show("LoginScreen.qml", loginModel(false), c.width, c.height,
                            {{"keyboardInset", c.keyboard}});
    ASSERT_TRUE(page);
    QQuickItem* side = find(page, "authSideMosaic");
    QQuickItem* strip = find(page, "authTopStrip");
    QQuickItem* content = find(page, "auth-content");
    ASSERT_TRUE(side && strip && content);
    EXPECT_EQ(side->isVisible(), c.side) << c.width << "x" << c.height;
    EXPECT_EQ(strip->isVisible(), c.strip) << c.width << "x" << c.height;
    if (c.side) {
      // At 1280 the panel is 601.6 wide and the content starts right there; without a panel the
      // content takes the full width.
      EXPECT_DOUBLE_EQ(side->width(), 0.47 * c.width);
      EXPECT_DOUBLE_EQ(content->x(), side->width());
    } else {
      EXPECT_DOUBLE_EQ(content->width(), c.width);
    }
    if (c.strip) {
      EXPECT_DOUBLE_EQ(strip->height(), 226);
    }
    // The form never exceeds its maximum width and stays inside the window.
    QQuickItem* form = find(page, "auth-form");
    ASSERT_TRUE(form);
    // In a 500 wide window the form may take 452; the extra 0.5 allows for rounding.
    EXPECT_LE(form->width(), content->width() - 48 + 0.5);
  }
}

TEST_F(AuthViews, RightToLeftPutsTheSidePanelAtTheRight) {
  // Has to precede show(), which reads the direction once while it builds the window. The mirrored
  // panel, 0.47 × 1000 = 470 wide, then covers 530 to 1000 and the content starts at 0.
  QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  QQuickItem* page = show("LoginScreen.qml", loginModel(false), 1000, 700);
  ASSERT_TRUE(page);
  QQuickItem* side = find(page, "authSideMosaic");
  ASSERT_TRUE(side && side->isVisible());
  EXPECT_DOUBLE_EQ(side->x(), 1000 - 470);
  EXPECT_DOUBLE_EQ(find(page, "auth-content")->x(), 0);
}

// In Arabic the sign-in pages mirror: the heading reads from the right, the
// fields' end-side controls move left and the back link's arrow points right.
TEST_F(AuthViews, ArabicMirrorsTheSignInPages) {
  // show() mirrors only when the application's direction is right-to-left, and this test sets just
  // the locale, so the locale change has to switch the direction too.
  AppLocalizations::instance().setLocale({"ar", ""});
  QQuickItem* page = show("LoginScreen.qml", loginModel(false), 1000, 700);
  ASSERT_TRUE(page);
  EXPECT_DOUBLE_EQ(find(page, "authSideMosaic")->x(), 1000 - 470);
  // The effective alignment includes mirroring; `horizontalAlignment` would still report the
  // unmirrored value.
  EXPECT_EQ(find(page, "authHeadingTitle")->property("effectiveHorizontalAlignment").toInt(),
            Qt::AlignRight);
  // The password field's visibility toggle sits at its end: the left.
  QQuickItem* password = find(page, "login-password-field");
  QQuickItem* toggle = find(page, "login-password-field-toggle");
  ASSERT_TRUE(password && toggle);
  // Scene coordinates are used because local x values of nested items cannot be compared. The
  // toggle's right edge must lie left of the field's middle.
  const qreal middle = password->mapToScene(QPointF(password->width() / 2, 0)).x();
  EXPECT_LT(toggle->mapToScene(QPointF(toggle->width(), 0)).x(), middle);

  ForgotPasswordServices services;
  services.requestReset = [](std::string, std::string) -> QCoro::Task<void> { co_return; };
  auto* model = new ForgotPasswordViewModel(std::move(services), QString(), &owner);
  QQuickItem* forgot = show("ForgotPasswordScreen.qml", model, 500, 700);
  ASSERT_TRUE(forgot);
  const QString back = find(forgot, "forgot-password-back")->property("text").toString();
  // U+2192 is the rightwards arrow, the direction of "back" in a right-to-left page.
  EXPECT_TRUE(back.startsWith(QChar(0x2192))) << back.toStdString();
  EXPECT_TRUE(back.contains(AppLocalizations::instance().forgotPasswordBackToLogin()));
  EXPECT_EQ(find(forgot, "authHeadingTitle")->property("effectiveHorizontalAlignment").toInt(),
            Qt::AlignRight);
}

TEST_F(AuthViews, WallWithoutPostersShowsBackingTiles) {
  QQuickItem* page = show("LoginScreen.qml", loginModel(true), 1280, 800);
  ASSERT_TRUE(page);
  // The panel is 0.47 × 1280 = 601.6 wide, which gives the column width below. A Repeater is
  // itself an item and places its delegates beside it in the same parent, so it is counted with
  // its 35 tiles.
  QQuickItem* wall = find(page, "authMosaicWall");
  ASSERT_TRUE(wall);
  // 5 columns of 120.32: 7 tiles each, plus the repeater itself.
  EXPECT_EQ(wall->childItems().size(), 36);
}

TEST_F(AuthViews, LoginFormShowsTheModelsTexts) {
  LoginViewModel* model = loginModel(true);
  QQuickItem* page = show("LoginScreen.qml", model, 500, 900);
  ASSERT_TRUE(page);
  EXPECT_TRUE(find(page, "login-email-field"));
  // In sign-up mode the link is hidden but still in the item tree, so the same pointer can be
  // checked again after the toggle.
  QQuickItem* forgot = find(page, "forgot-password-link");
  ASSERT_TRUE(forgot);
  EXPECT_FALSE(forgot->isVisible());
  QQuickItem* helper = find(page, "login-password-field-helper");
  ASSERT_TRUE(helper);
  EXPECT_EQ(helper->property("text").toString(), "8 to 128 characters");
  // Both values fail the local checks, so the run ends without needing the services this model
  // lacks.
  test::await(model->submitNow("not an address", "x"));
  QQuickItem* error = find(page, "login-email-field-error");
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->property("text").toString(), "Please enter a valid email address");
  model->toggleMode();
  EXPECT_TRUE(forgot->isVisible());
  EXPECT_EQ(find(page, "auth-toggle-mode")->property("text").toString(), "Create account");
}

TEST_F(AuthViews, ForgotPasswordFacesAndPrefilledField) {
  ForgotPasswordServices services;
  services.requestReset = [](std::string, std::string) -> QCoro::Task<void> { co_return; };
  auto* model =
      new ForgotPasswordViewModel(std::move(services), QString("ada@example.com"), &owner);
  QQuickItem* page = show("ForgotPasswordScreen.qml", model, 500, 700);
  ASSERT_TRUE(page);
  QQuickItem* input = find(page, "forgot-password-email-input");
  ASSERT_TRUE(input);
  EXPECT_EQ(input->property("text").toString(), "ada@example.com");
  // 500 × 700 is enough for the login page's strip, so it is this page that goes without one, not
  // the size that forbids it.
  EXPECT_FALSE(find(page, "authSideMosaic")->isVisible());
  EXPECT_FALSE(find(page, "authTopStrip")->isVisible());
  test::await(model->submitNow("ada@example.com"));
  // Focus may need further turns of the event loop after the submission, so it is awaited before
  // the two faces are compared.
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return find(page, "forgot-password-success")->hasActiveFocus(); },
      std::chrono::seconds(2)));
  EXPECT_TRUE(find(page, "forgot-password-success")->isVisible());
  EXPECT_TRUE(find(page, "forgot-password-success")->hasActiveFocus());
  EXPECT_FALSE(find(page, "forgot-password-email")->isVisible());
  EXPECT_FALSE(find(page, "forgot-password-submit")->isVisible());
  EXPECT_FALSE(find(page, "authHeadingSubtitle")->isVisible());
}

// The user picks another language while the sign-in page is shown: the next
// frame already shows the page in it, the catalogue's texts and the model's.
TEST_F(AuthViews, LanguageSwitchReRendersTheSignInPageInTheNextFrame) {
  // Ties the shown catalogue to the container's language cell; kept in a local so that it is in
  // force for the whole test.
  const state::ProviderSubscription following = followAppLocale(container);
  LoginViewModel* model = loginModel(false);
  QQuickItem* page = show("LoginScreen.qml", model, 1280, 800);
  ASSERT_TRUE(page);
  QQuickWindow* window = windows.back().get();
  // Collects the texts a user can see. A hidden item ends the walk for its whole subtree, so a
  // text that is merely loaded does not count as shown. The type is tested by name because
  // QQuickText is a private Qt class.
  const auto shownTexts = [&] {
    QStringList texts;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
      if (!item->isVisible()) return;
      if (item->inherits("QQuickText")) texts << item->property("text").toString();
      for (auto* child : item->childItems()) walk(child);
    };
    walk(page);
    return texts;
  };
  const auto english = lookupAppLocalizations({"en", ""});
  const auto german = lookupAppLocalizations({"de", ""});
  const QString englishTitle = model->title();
  const QStringList before = shownTexts();
  for (const QString& text :
       {english->email(), english->password(), english->forgotPasswordLink(), englishTitle})
    EXPECT_TRUE(before.contains(text)) << text.toStdString();

  int frames = 0;
  // With the window as context the lambda runs in the window's thread, even if a render thread
  // emits the signal, so a plain int is enough.
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
  auto& chosen = container.read(appLocaleProvider.notifier());
  test::await(chosen.setLocale(AppLocale{"de", ""}));
  ASSERT_TRUE(test::processEventsUntil([&] { return frames > 0; }));
  const QStringList after = shownTexts();
  EXPECT_NE(model->title(), englishTitle);
  // The first three texts come from the catalogue, the others from the model. Both sources must
  // have switched, and the old English texts must be gone.
  for (const QString& text : {german->email(), german->password(), german->forgotPasswordLink(),
                              model->title(), model->submitLabel(), model->togglePrompt()})
    EXPECT_TRUE(after.contains(text)) << text.toStdString();
  for (const QString& text :
       {english->email(), english->password(), english->forgotPasswordLink(), englishTitle})
    EXPECT_FALSE(after.contains(text)) << text.toStdString();

  // The choice is cleared first and English set last, so whatever language the cleared choice
  // resolves to does not stay in the process-wide catalogue.
  test::await(chosen.setLocale(std::nullopt));
  AppLocalizations::instance().setLocale({"en", ""});
}

}  // namespace
}  // namespace ombrix
