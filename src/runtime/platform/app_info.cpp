/*
 * Supplies build constants and a description of the host system. The version strings come from
 * compile-time macros, while the system facts are gathered on the first deviceInfo call: the
 * os-release text is read, parsed into name and version fields, then completed with kernel,
 * architecture and host name from QSysInfo. Parsing is separate from reading, so it works on any
 * text and fills gaps with defaults.
 */
#include "runtime/platform/app_info.h"

#include <QFile>
#include <QStringList>
#include <QSysInfo>

#include "runtime/platform/application_id.h"

namespace ombrix {

namespace {

// Undoes os-release quoting: "…" or '…' around the value, backslash escapes
// inside double quotes.
QString unquote(const QString& raw) {
  QString v = raw.trimmed();
  // The size check keeps a lone quote character from counting as both the opening and the closing
  // one.
  if (v.size() >= 2 && v.front() == QLatin1Char('\'') && v.back() == QLatin1Char('\''))
    return v.mid(1, v.size() - 2);
  if (v.size() >= 2 && v.front() == QLatin1Char('"') && v.back() == QLatin1Char('"')) {
    QString out;
    const QString inner = v.mid(1, v.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
      // Skips the backslash and keeps the character after it, so a\"b becomes a"b. A backslash at
      // the very end has nothing to escape and stays.
      if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size()) ++i;
      out += inner[i];
    }
    return out;
  }
  return v;
}

QString readOsRelease() {
  // The first file that opens wins, even if it is empty; the two are not merged. The read is
  // capped at 64 KiB, and with neither file the empty result leads to the parser's defaults.
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    QFile file(QString::fromLatin1(path));
    if (file.open(QIODevice::ReadOnly)) return QString::fromUtf8(file.read(qint64{64} * 1024));
  }
  return {};
}

}  // namespace

QString AppInfo::version() { return QStringLiteral(OMBRIX_VERSION); }
QString AppInfo::buildNumber() { return QStringLiteral(OMBRIX_BUILD_NUMBER); }
QString AppInfo::packageName() { return QString::fromLatin1(kApplicationId); }

QString AppInfo::versionWithBuild() { return version() + QLatin1Char('+') + buildNumber(); }

DeviceInfo AppInfo::parseOsRelease(const QString& text) {
  DeviceInfo info;
  const auto lines = text.split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    // Drops lines without "=" and lines with an empty key. Only the first "=" splits, so a value
    // may contain more of them; a repeated key keeps its last value.
    if (eq <= 0) continue;
    const QString key = trimmed.left(eq);
    const QString value = unquote(trimmed.mid(eq + 1));
    if (key == QLatin1String("NAME"))
      info.osName = value;
    else if (key == QLatin1String("VERSION_ID"))
      info.osVersion = value;
    else if (key == QLatin1String("PRETTY_NAME"))
      info.osPrettyName = value;
  }
  if (info.osName.isEmpty()) info.osName = QStringLiteral("Linux");
  // Runs after the osName default, so empty input gives "Linux", and VERSION_ID=12 alone gives
  // "Linux 12".
  if (info.osPrettyName.isEmpty())
    info.osPrettyName =
        info.osVersion.isEmpty() ? info.osName : info.osName + QLatin1Char(' ') + info.osVersion;
  return info;
}

const DeviceInfo& AppInfo::deviceInfo() {
  static const DeviceInfo info = [] {
    DeviceInfo d = parseOsRelease(readOsRelease());
    d.kernelVersion = QSysInfo::kernelVersion();
    d.cpuArchitecture = QSysInfo::currentCpuArchitecture();
    d.machineName = QSysInfo::machineHostName();
    return d;
  }();
  return info;
}

}  // namespace ombrix
