#pragma once

#include <chrono>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>

namespace ombrix {

class Clock;
class ClockTimer;

// The text caret stops blinking 5 s after the last input, as the desktop's
// own fields stop theirs after a while: a focused field left alone then
// draws no frame (an application at rest draws nothing after 5 s). A key, a
// click, a wheel turn or a focus move makes it blink again. Placed once in
// the root window:
//
//   CaretBlinkTimeout {}
//
// It sets the application's caret flash time (QStyleHints): 0 while the
// caret rests, the platform's again on input, and the platform's when it
// goes.
//
// Thread affinity: the UI thread.
class CaretBlinkTimeout : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // False once the caret rests (steady, shown).
  Q_PROPERTY(bool blinking READ blinking NOTIFY blinkingChanged)

 public:
  static constexpr std::chrono::milliseconds kTimeout{5000};

  explicit CaretBlinkTimeout(QQuickItem* parent = nullptr);
  ~CaretBlinkTimeout() override;

  bool blinking() const { return blinking_; }
  // The clock of the timeout (tests); the system clock by default.
  void setClock(Clock& clock);

 signals:
  void blinkingChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void attach(QQuickWindow* window);
  void detach();
  // Input came: the caret blinks again, and rests `kTimeout` later.
  void restart();
  void rest();
  void setFlashTime(int ms);

  Clock* clock_;
  std::unique_ptr<ClockTimer> timer_;
  QPointer<QQuickWindow> window_;
  QMetaObject::Connection focusConnection_;
  int platformFlashTime_ = 0;
  bool blinking_ = true;
};

}  // namespace ombrix
