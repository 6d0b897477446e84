#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>

namespace ombrix {

// TV mode: when the start-up sync's cover goes away, the home screen's hero
// slider takes the focus once it can (at once when it is there, or when it
// registers later), unless the user moves the focus first (any key press or
// repeat, or a click, while uncovered). Until then the slider holds it: a
// slider that registers again (made anew, or its focus node shown again
// after its titles reloaded) takes the focus back while the focus is still
// inside `scope`. Only a slider inside `scope` (the shell) counts. Outside
// TV mode it does nothing.
//
//   TvSliderFocusHandBack { covered: gate.covered; scope: stack }
//
// Thread affinity: the UI thread.
class TvSliderFocusHandBack : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged)
  Q_PROPERTY(QQuickItem* scope READ scope WRITE setScope NOTIFY scopeChanged)
  // Whether the slider is still to take the focus.
  Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)

 public:
  explicit TvSliderFocusHandBack(QQuickItem* parent = nullptr);
  ~TvSliderFocusHandBack() override;

  bool covered() const { return covered_; }
  void setCovered(bool covered);
  QQuickItem* scope() const { return scope_; }
  void setScope(QQuickItem* scope);
  bool pending() const { return pending_; }

 signals:
  void coveredChanged();
  void scopeChanged();
  void pendingChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void setPending(bool pending);
  // After the next frame: the slider takes the focus if it can.
  void scheduleAttempt();

  bool tv_;
  bool covered_ = false;
  bool pending_ = false;
  // The slider took the focus and no key has been pressed since.
  bool holding_ = false;
  QPointer<QQuickItem> scope_;
  QPointer<QQuickWindow> window_;
  int sliderListener_ = 0;
};

}  // namespace ombrix
