#pragma once

#include <QString>

namespace ombrix {

// The operating system and machine the application runs on.
struct DeviceInfo {
  QString osName;        // os-release NAME ("Debian GNU/Linux"), else "Linux"
  QString osVersion;     // os-release VERSION_ID ("12"), may be empty
  QString osPrettyName;  // os-release PRETTY_NAME, else osName and osVersion
  QString kernelVersion;
  QString cpuArchitecture;
  QString machineName;  // host name
};

class AppInfo {
 public:
  // The application version ("1.0.0") and build number ("1") of this build.
  static QString version();
  static QString buildNumber();
  // "1.0.0+1": the version, a plus sign and the build number.
  static QString versionWithBuild();
  // The application's package name: its reverse-DNS id, `kApplicationId`
  // of "runtime/platform/application_id.h".
  static QString packageName();

  // Read once from /etc/os-release (or /usr/lib/os-release) and the kernel.
  static const DeviceInfo& deviceInfo();

  // Fills the os fields of DeviceInfo from os-release text (KEY=value lines,
  // values optionally quoted with shell-style escapes).
  static DeviceInfo parseOsRelease(const QString& text);
};

}  // namespace ombrix
