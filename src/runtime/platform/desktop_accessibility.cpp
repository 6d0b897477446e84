/*
 * Works out contrast and motion preferences from two GNOME settings and a theme variable. The
 * reader runs the gsettings program once per key, blocking its caller, and passes the raw answers
 * to a function that does no I/O and can be called with any inputs. An answer that cannot be read
 * stays empty until that function picks the default.
 */
#include "runtime/platform/desktop_accessibility.h"

#include <QProcess>
#include <QStandardPaths>

namespace ombrix {

namespace {

// The output ends in a newline, so "true\n" has to be trimmed before it matches.
std::optional<bool> flagOf(const std::optional<QString>& answer) {
  if (!answer) return std::nullopt;
  const QString text = answer->trimmed();
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return std::nullopt;
}

std::optional<QString> gsettings(const QString& program, const QString& schema,
                                 const QString& key) {
  QProcess process;
  process.start(program, {QStringLiteral("get"), schema, key});
  // False also covers a program that could not start. The kill is followed by a short wait so the
  // process can end before its QProcess is destroyed.
  if (!process.waitForFinished(1000)) {
    process.kill();
    process.waitForFinished(200);
    return std::nullopt;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

DesktopAccessibility desktopAccessibilityFrom(const std::optional<QString>& highContrast,
                                              const std::optional<QString>& enableAnimations,
                                              const QString& gtkTheme) {
  DesktopAccessibility out;
  out.highContrast = flagOf(highContrast).value_or(false) ||
                     gtkTheme.contains(QLatin1String("HighContrast"), Qt::CaseInsensitive);
  // The key says animations are on, so it is inverted: "false" gives reduced motion, while no
  // answer counts as true and keeps motion.
  out.reducedMotion = !flagOf(enableAnimations).value_or(true);
  return out;
}

DesktopAccessibility readDesktopAccessibility() {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
  std::optional<QString> highContrast;
  std::optional<QString> animations;
  if (!program.isEmpty()) {
    highContrast = gsettings(program, QStringLiteral("org.gnome.desktop.a11y.interface"),
                             QStringLiteral("high-contrast"));
    animations = gsettings(program, QStringLiteral("org.gnome.desktop.interface"),
                           QStringLiteral("enable-animations"));
  }
  return desktopAccessibilityFrom(highContrast, animations, qEnvironmentVariable("GTK_THEME"));
}

}  // namespace ombrix
