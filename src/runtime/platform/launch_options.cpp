/*
 * Turns the command line and the TV environment value into a plain options struct. It neither
 * prints nor exits: help and version texts are only prepared for the caller to show. The arguments
 * come in as a list, which commandLineArguments can build from argc and argv before any
 * application object exists.
 */
#include "runtime/platform/launch_options.h"

#include <QCommandLineParser>

#include "runtime/platform/app_info.h"
#include "runtime/platform/application_id.h"

namespace ombrix {

LaunchOptions readLaunchOptions(const QStringList& arguments, const QString& tvVariable) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Ombrix, a media player for IPTV sources."));
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help and leave."));
  const QCommandLineOption tv(QStringLiteral("tv"),
                              QStringLiteral("Start in the TV layout, for a remote control "
                                             "(the same as OMBRIX_TV=1 in the environment)."));
  const QCommandLineOption localRecorder(
      QStringLiteral("local-recorder"),
      QStringLiteral("Record scheduled programmes on this computer while Ombrix runs "
                     "(needs ffmpeg)."));
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the version and build number and leave."));
  // The help text lists options in the order they are added here.
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(tv);
  parser.addOption(localRecorder);
  // Nothing on this desktop hands links to the application, so it takes no
  // link argument. Unknown options and arguments (Qt's own, a desktop
  // launcher's) are not ours to refuse.
  (void)parser.parse(arguments);

  LaunchOptions options;
  // Either source is enough. The variable must be exactly "1" once trimmed, so " 1 " turns the
  // layout on while "true" does not.
  options.tv = parser.isSet(tv) || tvVariable.trimmed() == QLatin1String("1");
  options.localRecorder = parser.isSet(localRecorder);
  options.help = parser.isSet(help);
  options.version = parser.isSet(version);
  // The texts are built only when asked for, and both can be set in one run.
  if (options.help) {
    // Without an application object the parser cannot name the program.
    options.helpText = parser.helpText();
    // The first argument is the program's name as it was called; a fixed name stands in when the
    // list or that entry is empty.
    const QString program = arguments.isEmpty() || arguments.front().isEmpty()
                                ? QStringLiteral("ombrix")
                                : arguments.front();
    options.helpText.replace(QStringLiteral("<executable_name>"), program);
  }
  if (options.version)
    options.versionText = QString::fromLatin1(kApplicationName) + QLatin1Char(' ') +
                          AppInfo::version() + QStringLiteral(" (build ") + AppInfo::buildNumber() +
                          QStringLiteral(")\n");
  return options;
}

// Keeps the program name as the first entry, which the parser expects and skips. Bytes are decoded
// with the locale's encoding, and an argc of 0 gives an empty list.
QStringList commandLineArguments(int argc, const char* const* argv) {
  QStringList arguments;
  arguments.reserve(argc);
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

}  // namespace ombrix
