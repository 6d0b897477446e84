#pragma once

#include <optional>

#include <QObject>

namespace ombrix {

// The platform's accessibility settings the player follows: accessible
// navigation (controls then never hide by themselves) and reduced motion (no
// animations). This desktop has no accessible-navigation switch, so both
// start off; the application copies its reduced-motion reading in, and tests
// set either.
//
// Thread affinity: the UI thread.
class PlatformSettings : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The application's settings.
  static PlatformSettings& instance();

  bool accessibleNavigation() const { return accessibleNavigation_; }
  void setAccessibleNavigation(bool on);
  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool on);
  // The display's 24-hour preference: the system locale's short time format
  // counts hours with "H" (read once; tests set it).
  bool use24HourFormat() const;
  void setUse24HourFormat(bool on);

 signals:
  void changed();

 private:
  bool accessibleNavigation_ = false;
  bool reducedMotion_ = false;
  mutable std::optional<bool> use24HourFormat_;
};

}  // namespace ombrix
