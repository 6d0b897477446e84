// The TV-code page laid out headless: side by side from a form width of 850,
// stacked and at most 524 wide below.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/devices/tv_login_view_model.h"
#include "app/qml_modules.h"
#include "runtime/l10n/app_localizations.h"
#include "support/qml_engine.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// Maps an item's own rectangle to scene coordinates, so that items with different parents can be
// compared directly.
QRectF sceneRect(QQuickItem* item) {
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

struct TvLoginScreen : ::testing::Test {
  // Runs once, before the first window exists, because Qt Quick takes the graphics API only until
  // its scene graph starts. The offscreen platform gets the software renderer, so no GPU is
  // needed. The modules must be registered before a component imports them.
  static void SetUpTestSuite() {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
      QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    ombrix::registerQmlModules();
  }
};

TEST_F(TvLoginScreen, WideFrom850StackedBelow) {
  test::QmlEngine engine;
  QQmlComponent component(&engine, ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Devices"),
                                                        QStringLiteral("TvLoginScreen.qml")));
  std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
  auto* page = qobject_cast<QQuickItem*>(object.get());
  ASSERT_TRUE(page);
  auto* model = page->findChild<TvLoginViewModel*>();
  ASSERT_TRUE(model);

  QQuickWindow window;
  window.resize(1200, 900);
  // Sets the visual parent only. `object` still owns the page, and the window, declared later, is
  // destroyed first without deleting it.
  page->setParentItem(window.contentItem());
  page->setHeight(900);
  window.show();

  auto* intro = page->findChild<QQuickItem*>("tv-login-intro");
  auto* panel = page->findChild<QQuickItem*>("tv-login-code-panel");
  auto* email = page->findChild<QQuickItem*>("tv-login-email");
  ASSERT_TRUE(intro && panel && email);

  // Sizes the page so that its form is `formWidth` wide, then waits for the
  // layouts to follow.
  auto layOut = [&](qreal formWidth) {
    // The form is narrower than the page by its margins, so the page is corrected by the
    // difference. If a page of 900 gave a form of 860, a form of 850 would need a page of 890.
    // This works only while the form is not capped at its maximum.
    page->setWidth(900);  // below the form's maximum width
    page->setWidth(900 - (model->formWidth() - formWidth));
    ASSERT_DOUBLE_EQ(model->formWidth(), formWidth);
    const qreal column = model->layout().codeColumnWidth;
    // The model has its new layout at once, but the panel's width follows through the event loop,
    // so measuring right away could read the old geometry.
    EXPECT_TRUE(test::processEventsUntil([&] { return qAbs(panel->width() - column) < 0.5; }));
  };

  layOut(850);
  ASSERT_TRUE(model->layout().wide);
  QRectF introRect = sceneRect(intro);
  QRectF panelRect = sceneRect(panel);
  EXPECT_NEAR(panelRect.left() - introRect.right(), 52, 0.5);
  // The code column takes 52% of what the gap leaves: 0.52 × 798 = 414.96.
  EXPECT_NEAR(panelRect.width(), 0.52 * (850 - 52), 0.5);
  EXPECT_LT(panelRect.top(), introRect.bottom());  // side by side
  EXPECT_GE(panelRect.height(), 228);
  EXPECT_NEAR(sceneRect(email).top() - panelRect.bottom(), 14, 0.5);

  // One unit less crosses the breakpoint. The panel is then clamped from 849 to 524, shares the
  // introduction's left edge and sits 24 below it.
  layOut(849);
  ASSERT_FALSE(model->layout().wide);
  introRect = sceneRect(intro);
  panelRect = sceneRect(panel);
  EXPECT_NEAR(panelRect.top() - introRect.bottom(), 24, 0.5);
  EXPECT_NEAR(panelRect.width(), 524, 0.5);
  EXPECT_NEAR(panelRect.left(), introRect.left(), 0.5);
  EXPECT_GE(panelRect.height(), 176);
}

// In Arabic the page mirrors: the introduction at the right, the code
// column at its left, the same gap between them.
TEST_F(TvLoginScreen, ArabicPutsTheIntroductionAtTheRight) {
  // The locale is held by a shared instance, so it is set before the page is created and put back
  // to English at the end for the tests that follow.
  AppLocalizations::instance().setLocale({"ar", ""});
  test::QmlEngine engine;
  QQmlComponent component(&engine, ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Devices"),
                                                        QStringLiteral("TvLoginScreen.qml")));
  std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
  auto* page = qobject_cast<QQuickItem*>(object.get());
  ASSERT_TRUE(page);
  QQuickWindow window;
  window.resize(1280, 800);
  // As the application's window: right-to-left layouts mirror the views.
  for (const char* name : {"LayoutMirroring.enabled", "LayoutMirroring.childrenInherit"})
    QQmlProperty(window.contentItem(), QString::fromLatin1(name), qmlContext(page)).write(true);
  // Joins the content item after mirroring was switched on there with `childrenInherit`, so the
  // page takes it over from its parent.
  page->setParentItem(window.contentItem());
  page->setSize(QSizeF(1280, 800));
  window.show();
  auto* model = page->findChild<TvLoginViewModel*>();
  auto* intro = page->findChild<QQuickItem*>("tv-login-intro");
  auto* panel = page->findChild<QQuickItem*>("tv-login-code-panel");
  ASSERT_TRUE(model && intro && panel);
  ASSERT_TRUE(test::processEventsUntil([&] {
    return model->layout().wide && qAbs(panel->width() - model->layout().codeColumnWidth) < 0.5;
  }));
  const QRectF introRect = sceneRect(intro);
  const QRectF panelRect = sceneRect(panel);
  EXPECT_NEAR(introRect.left() - panelRect.right(), 52, 0.5);
  // Equal margins on both sides show that mirroring swaps the columns without shifting the form.
  EXPECT_NEAR(1280 - introRect.right(), panelRect.left(), 0.5);  // centred
  AppLocalizations::instance().setLocale({"en", ""});
}

}  // namespace
}  // namespace ombrix
