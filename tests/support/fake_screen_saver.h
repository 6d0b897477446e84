#pragma once

#include <set>

#include <QObject>
#include <QString>

namespace ombrix::test {

// The desktop's idle inhibition service (org.freedesktop.ScreenSaver), for a
// private bus: the cookies it holds and the last request.
class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
 public:
  std::set<quint32> held;
  QString lastApp, lastReason;
 public slots:
  quint32 Inhibit(const QString& app, const QString& reason) {
    lastApp = app;
    lastReason = reason;
    held.insert(++next_);
    return next_;
  }
  void UnInhibit(quint32 cookie) { held.erase(cookie); }

 private:
  quint32 next_ = 100;
};

}  // namespace ombrix::test
