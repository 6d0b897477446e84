#pragma once

#include <memory>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QVariantMap>
#include <QWheelEvent>

#include "app/qml_modules.h"
#include "support/test_support.h"

namespace ombrix::test {

// Draws a frame of `window`: positioners and layouts have placed their items
// once it is shown.
inline void drawFrame(QQuickWindow* window) {
  bool drawn = false;
  const QMetaObject::Connection done =
      QObject::connect(window, &QQuickWindow::frameSwapped, [&drawn] { drawn = true; });
  window->update();
  (void)processEventsUntil([&drawn] { return drawn; });
  QObject::disconnect(done);
}

// The endless animations that run under `object` (its QObject children and,
// for an item, its child items).
inline int runningEndlessAnimations(QObject* object) {
  int count = 0;
  for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass()) {
    if (qstrcmp(meta->className(), "QQuickAbstractAnimation") == 0) {
      count += object->property("running").toBool() &&
               object->property("loops").toInt() == -1;  // Animation.Infinite
      break;
    }
  }
  for (QObject* child : object->children())
    if (!qobject_cast<QQuickItem*>(child)) count += runningEndlessAnimations(child);
  if (auto* item = qobject_cast<QQuickItem*>(object))
    for (QQuickItem* child : item->childItems()) count += runningEndlessAnimations(child);
  return count;
}

// The warnings `engine` reports (binding errors, type errors, failed
// assignments) while this lives, one line each.
class QmlWarnings {
 public:
  explicit QmlWarnings(QQmlEngine& engine) {
    connection_ =
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
          for (const QQmlError& e : errors) lines_ << e.toString();
        });
  }
  ~QmlWarnings() { QObject::disconnect(connection_); }
  QmlWarnings(const QmlWarnings&) = delete;
  QmlWarnings& operator=(const QmlWarnings&) = delete;

  const QStringList& lines() const { return lines_; }
  std::string text() const { return lines_.join(QLatin1Char('\n')).toStdString(); }

 private:
  QMetaObject::Connection connection_;
  QStringList lines_;
};

// A QML scene in a shown, active window of its own, driven with real key,
// mouse and wheel events (delivered through the window as the platform's
// would be). Views render in software offscreen.
class QuickScene {
 public:
  // Once per test program, before the first scene.
  static void prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
      QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    ombrix::registerQmlModules();
  }

  // Loads `url` (a QML file) with `properties` into a window of `width` ×
  // `height`; `root()` is null (and the error is in `error()`) when it fails.
  QuickScene(QQmlEngine& engine, const QUrl& url, int width, int height,
             const QVariantMap& properties = {}) {
    prepare();
    ombrix::prepareQmlEngine(engine);
    QQmlComponent component(&engine, url);
    load(component, width, height, properties);
  }
  // The same from QML text, resolved as if it were the file `url`.
  QuickScene(QQmlEngine& engine, const QByteArray& qml, const QUrl& url, int width, int height,
             const QVariantMap& properties = {}) {
    prepare();
    ombrix::prepareQmlEngine(engine);
    QQmlComponent component(&engine);
    component.setData(qml, url);
    load(component, width, height, properties);
  }

  // What the scene's views handed to deleteLater (delegates, and the image
  // reader's cancelled requests) goes here: an event loop run from outside
  // any exec() never carries such deletes out, and an item left for later
  // would outlive its engine. Its image request then goes to whatever image
  // reader comes next at that engine's address, which frees it a second time.
  ~QuickScene() {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QuickScene(const QuickScene&) = delete;
  QuickScene& operator=(const QuickScene&) = delete;

  QQuickWindow& window() { return *window_; }
  QQuickItem* root() const { return root_; }
  const QString& error() const { return error_; }

  // The first item named `name` in the visual tree (views' delegates have
  // no QObject parent there).
  QQuickItem* find(const QString& name) const { return findUnder(window_->contentItem(), name); }
  static QQuickItem* findUnder(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
      if (QQuickItem* found = findUnder(child, name)) return found;
    }
    return nullptr;
  }
  QQuickItem* focused() const { return window_->activeFocusItem(); }
  QString focusedName() const { return focused() ? focused()->objectName() : QString(); }

  // A key press (and release unless `hold`), or a repeat of a held key.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false,
             const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text, repeat);
    QCoreApplication::sendEvent(window_.get(), &down);
  }
  void release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(window_.get(), &up);
  }
  void tap(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    press(key, modifiers, false, text);
    release(key, modifiers);
    settle();
  }
  // Types `text` key by key into the focused item.
  void type(const QString& text) {
    for (const QChar c : text) {
      const int key = c.toUpper().unicode();
      press(key, Qt::NoModifier, false, QString(c));
      release(key);
    }
    settle();
  }

  // A click with `button` at the centre of `item` (or at `at` in its
  // coordinates), once a frame has placed it.
  void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton,
             std::optional<QPointF> at = std::nullopt) {
    frame();
    const QPoint scene =
        item->mapToScene(at ? *at : QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window_.get(), button, Qt::NoModifier, scene);
    settle();
  }
  // A mouse drag from `from` to `to` (scene coordinates) in `steps` moves.
  void drag(QPointF from, QPointF to, int steps = 10) {
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
    for (int i = 1; i <= steps; ++i) {
      QTest::mouseMove(window_.get(), (from + (to - from) * (double(i) / steps)).toPoint(), 16);
    }
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, to.toPoint(), 16);
    settle();
  }
  // One wheel notch (120 eighths of a degree per step; negative: down)
  // over `item`; with `pixelDelta`, a trackpad's swipe of that many pixels.
  void wheel(QQuickItem* item, QPoint angleDelta, Qt::KeyboardModifiers modifiers,
             QPoint pixelDelta = {}) {
    const QPointF scene = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QWheelEvent event(scene, window_->mapToGlobal(scene), pixelDelta, angleDelta, Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    // Views measure a wheel's speed by the time between its events.
    wheelTime_ += 100;
    event.setTimestamp(wheelTime_);
    QCoreApplication::sendEvent(window_.get(), &event);
    settle();
  }

  // Draws a frame: positioners and layouts have placed their items once it
  // is shown.
  void frame() { drawFrame(window_.get()); }

  // Lets bindings, deferred calls and a frame settle.
  void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

 private:
  void load(QQmlComponent& component, int width, int height, const QVariantMap& properties) {
    window_ = std::make_unique<QQuickWindow>();
    window_->resize(width, height);
    // A component with errors cannot be created (Qt 6.4 crashes trying).
    if (component.isError()) {
      error_ = component.errorString();
      return;
    }
    QObject* created = component.createWithInitialProperties(properties);
    if (!created) {
      error_ = component.errorString();
      return;
    }
    root_ = qobject_cast<QQuickItem*>(created);
    created->setParent(window_.get());
    if (root_) {
      // As the application's window: a right-to-left language mirrors the views.
      const bool mirrored = QGuiApplication::layoutDirection() == Qt::RightToLeft;
      for (const char* name : {"LayoutMirroring.enabled", "LayoutMirroring.childrenInherit"}) {
        QQmlProperty(window_->contentItem(), QString::fromLatin1(name), qmlContext(root_))
            .write(mirrored);
      }
      root_->setParentItem(window_->contentItem());
      root_->setSize(QSizeF(width, height));
    }
    window_->show();
    window_->requestActivate();
    (void)processEventsUntil([this] { return window_->isExposed(); });
    settle();
  }

  std::unique_ptr<QQuickWindow> window_;
  QPointer<QQuickItem> root_;
  quint64 wheelTime_ = 0;
  QString error_;
};

}  // namespace ombrix::test
