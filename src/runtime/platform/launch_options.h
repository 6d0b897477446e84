#pragma once

#include <QString>
#include <QStringList>

namespace ombrix {

// What the command line and the environment ask of a run.
struct LaunchOptions {
  // The TV layouts (for a living-room PC driven by a remote): `--tv`, or
  // OMBRIX_TV=1 in the environment.
  bool tv = false;
  // `--local-recorder`: scheduled recordings are captured on this desktop
  // while Ombrix runs (with ffmpeg).
  bool localRecorder = false;
  // `--help` / `-h`: print `helpText` and leave.
  bool help = false;
  QString helpText;
  // `--version` / `-v`: print `versionText` ("Ombrix 1.0.0 (build 1)") and leave.
  bool version = false;
  QString versionText;
};

// Reads `arguments` (the program name first) and the value of OMBRIX_TV
// (empty when unset). Options it does not know are left to others. Needs no
// application object, so that `--help` and `--version` answer where no
// display is.
LaunchOptions readLaunchOptions(const QStringList& arguments, const QString& tvVariable);

// The process's arguments as the command line gave them, read before any
// application object exists (in the locale's encoding, as Qt reads them).
QStringList commandLineArguments(int argc, const char* const* argv);

}  // namespace ombrix
