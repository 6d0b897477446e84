#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>

namespace ombrix {

// Runs the animations and timers of its subtree only while `active`: when
// it turns inactive every running animation below it (animators and
// Behavior animations included) is paused and every running Timer stopped;
// when it turns active again exactly those resume. The subtree keeps its
// state either way. Used by the tab stacks for their hidden tabs.
//
//   TickerMode { active: tabs.index === 2; SettingsTab { anchors.fill: parent } }
//
// Thread affinity: the UI thread.
class TickerMode : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

 public:
  explicit TickerMode(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

  bool active() const { return active_; }
  void setActive(bool active);
  // How many animations and timers it holds paused.
  int pausedCount() const { return static_cast<int>(paused_.size() + stopped_.size()); }

 signals:
  void activeChanged();

 protected:
  void componentComplete() override;
  // A child added while inactive is paused too.
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void pause();
  void resume();
  void pauseUnder(QObject* object);

  bool active_ = true;
  std::vector<QPointer<QObject>> paused_;   // animations
  std::vector<QPointer<QObject>> stopped_;  // timers
};

}  // namespace ombrix
