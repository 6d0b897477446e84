#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include "base/async/clock.h"

class QKeyEvent;

namespace ombrix {

class SettingsTarget;

// Whether a key press opens the settings search: a first press (no
// repeat) of F with Control or Meta and no other modifier.
bool isSettingsSearchChord(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
// Whether `item` is, or lies inside, a text field that takes typing.
bool isInsideEditableText(const QQuickItem* item);

// The whole of one settings page (QML: `SettingsTargetPage`), opened with
// the route's "setting" value as `targetId`. The `SettingsTarget` rows
// under it ask it to reveal them; the one whose id is `targetId` is, once
// per id: after its first frame with a size, every scroll view around it
// moves it to 0.3 of the visible height (240 ms, at once under
// `reducedMotion`); then, in `tv` mode, the focus moves to its first
// focusable element, and the row is highlighted for 2 s. A new `targetId`
// allows the next reveal.
//
// Keys that nothing under it used reach it: Control+F or Meta+F (key-down,
// no other modifier) emit `searchRequested`, unless the focus is in an
// editable text field. The page takes no focus itself.
//
// Thread affinity: the UI thread.
class SettingsTargetPage : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString targetId READ targetId WRITE setTargetId NOTIFY targetIdChanged)
  Q_PROPERTY(bool revealed READ revealed NOTIFY revealedChanged)
  Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY optionsChanged)
  Q_PROPERTY(bool tv READ tv WRITE setTv NOTIFY optionsChanged)

 public:
  static constexpr double kAlignment = 0.3;
  static constexpr std::chrono::milliseconds kScrollDuration{240};

  explicit SettingsTargetPage(QQuickItem* parent = nullptr);
  ~SettingsTargetPage() override;

  QString targetId() const { return targetId_; }
  void setTargetId(const QString& id);
  bool revealed() const { return revealed_; }
  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool reduced);
  bool tv() const { return tv_; }
  void setTv(bool tv);

  // The clock of the highlights (tests pass a fake one); the system's by
  // default. Must outlive the page.
  void setClock(Clock* clock) { clock_ = clock; }
  Clock& clock() const { return clock_ ? *clock_ : Clock::system(); }

  // Asked by a target when it finds its page and after each layout with a
  // size.
  void reveal(SettingsTarget* target);

  // The nearest page above `item`, or null.
  static SettingsTargetPage* enclosing(const QQuickItem* item);

 signals:
  void targetIdChanged();
  void revealedChanged();
  void optionsChanged();
  void searchRequested();
  // The row has been scrolled into view and highlighted.
  void targetRevealed(const QString& id);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void revealNow(SettingsTarget* target);
  void finishReveal(const QPointer<SettingsTarget>& target);

  QString targetId_;
  bool revealed_ = false;
  bool reducedMotion_ = false;
  bool tv_ = false;
  Clock* clock_ = nullptr;
};

// One addressable row of a settings page (QML: `SettingsTarget`): it lays
// out its one child at its own width and takes the child's height, paints
// the primary colour at 12 % behind it while `highlighted`, and asks its
// page to reveal it whenever it is laid out with a size.
//
//   SettingsTarget {
//       targetId: "source-epg"
//       SettingsNavRow { title: …; onTapped: … }
//   }
//
// Thread affinity: the UI thread.
class SettingsTarget : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString targetId READ targetId WRITE setTargetId NOTIFY targetIdChanged)
  Q_PROPERTY(bool highlighted READ highlighted NOTIFY highlightedChanged)

 public:
  static constexpr Millis kHighlightDuration{2000};

  explicit SettingsTarget(QQuickItem* parent = nullptr);
  ~SettingsTarget() override;

  QString targetId() const { return targetId_; }
  void setTargetId(const QString& id);
  bool highlighted() const { return highlighted_; }
  SettingsTargetPage* page() const { return page_; }

  // Turns the highlight on for 2 s from now (one timer at a time).
  Q_INVOKABLE void highlight();

 signals:
  void targetIdChanged();
  void highlightedChanged();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

 private:
  void resolvePage();
  void followChild();
  void layoutChild();
  void askReveal();

  QString targetId_;
  bool highlighted_ = false;
  QPointer<SettingsTargetPage> page_;
  QPointer<QQuickItem> child_;
  std::unique_ptr<ClockTimer> timer_;
  std::vector<QMetaObject::Connection> childConnections_;
};

}  // namespace ombrix
