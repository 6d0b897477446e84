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
};

// Reads `arguments` (the program name first) and the value of OMBRIX_TV
// (empty when unset). Options it does not know are left to others.
LaunchOptions readLaunchOptions(const QStringList& arguments, const QString& tvVariable);

}  // namespace ombrix
