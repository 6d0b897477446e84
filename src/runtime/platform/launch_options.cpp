#include "runtime/platform/launch_options.h"

#include <QCommandLineParser>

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
  parser.addOption(help);
  parser.addOption(tv);
  parser.addOption(localRecorder);
  // Nothing on this desktop hands links to the application, so it takes no
  // link argument. Unknown options and arguments (Qt's own, a desktop
  // launcher's) are not ours to refuse.
  (void)parser.parse(arguments);

  LaunchOptions options;
  options.tv = parser.isSet(tv) || tvVariable.trimmed() == QLatin1String("1");
  options.localRecorder = parser.isSet(localRecorder);
  options.help = parser.isSet(help);
  if (options.help) options.helpText = parser.helpText();
  return options;
}

}  // namespace ombrix
