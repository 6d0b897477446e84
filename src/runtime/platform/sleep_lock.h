#pragma once

#include <functional>
#include <memory>

#include <QDBusConnection>
#include <QString>

namespace ombrix {

// Keeps the screen on and the session from going idle while it lives: the
// player holds one while video plays (downloads take none in the desktop
// build). Move-only; releasing twice does nothing. An empty lock holds
// nothing.
class SleepLock {
 public:
  SleepLock() = default;
  // `release` runs once, on release() or destruction; `granted` tells whether
  // the platform holds the inhibition right now.
  SleepLock(std::function<void()> release, std::function<bool()> granted);
  ~SleepLock();
  SleepLock(SleepLock&& other) noexcept;
  SleepLock& operator=(SleepLock&& other) noexcept;
  SleepLock(const SleepLock&) = delete;
  SleepLock& operator=(const SleepLock&) = delete;

  void release();
  // Not yet released.
  bool isActive() const { return static_cast<bool>(release_); }
  // The platform confirmed the inhibition (it may answer a moment after acquisition).
  bool isGranted() const { return isActive() && granted_ && granted_(); }

 private:
  std::function<void()> release_;
  std::function<bool()> granted_;
};

class SleepInhibitor {
 public:
  virtual ~SleepInhibitor() = default;
  // Never blocks and never throws: where the platform offers no inhibition
  // the lock holds nothing.
  virtual SleepLock acquire(const QString& reason) = 0;
};

// org.freedesktop.ScreenSaver Inhibit/UnInhibit on the session bus: the idle
// inhibition that desktop sessions (GNOME, KDE, Xfce) honour for both the
// screen saver and idle suspend. The request is asynchronous; a lock released
// before the desktop answered is uninhibited as soon as the cookie arrives.
// Without the service the lock is a no-op (one log line).
class ScreenSaverSleepInhibitor final : public SleepInhibitor {
 public:
  explicit ScreenSaverSleepInhibitor(QDBusConnection bus = QDBusConnection::sessionBus(),
                                     int timeoutMs = 5000);
  SleepLock acquire(const QString& reason) override;

  static constexpr const char* kService = "org.freedesktop.ScreenSaver";
  static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
  static constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
  static constexpr const char* kAppName = "Ombrix";

 private:
  QDBusConnection bus_;
  int timeoutMs_;
};

// Counts the locks held: for tests.
class FakeSleepInhibitor final : public SleepInhibitor {
 public:
  SleepLock acquire(const QString& reason) override;
  int activeLocks() const { return *active_; }
  QString lastReason;

 private:
  std::shared_ptr<int> active_ = std::make_shared<int>(0);
};

}  // namespace ombrix
