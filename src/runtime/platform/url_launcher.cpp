/*
 * Checks a link against a short list of schemes and passes it to the desktop handler as a single
 * argument. Both open methods go through argumentsFor before the starter runs, so a refused link
 * starts no process.
 */
#include "runtime/platform/url_launcher.h"

#include <QFileInfo>
#include <QProcess>

namespace ombrix {

UrlLauncher::UrlLauncher(ProcessStarter starter) : starter_(std::move(starter)) {
  if (!starter_) {
    starter_ = [](const QString& program, const QStringList& arguments) {
      return QProcess::startDetached(program, arguments);
    };
  }
}

QStringList UrlLauncher::argumentsFor(const QUrl& url) {
  // A text without a scheme is refused here, before the scheme is compared.
  if (!url.isValid() || url.scheme().isEmpty()) throw UrlLaunchError("Cannot open an invalid link");
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    if (url.host().isEmpty()) throw UrlLaunchError("Cannot open a web link without a host");
  } else if (scheme == QLatin1String("mailto")) {
    // In a mail link the address is the path part of the URL, not the host.
    if (url.path().isEmpty()) throw UrlLaunchError("Cannot open a mail link without an address");
  } else if (scheme == QLatin1String("file")) {
    if (!url.host().isEmpty() || !url.isLocalFile())
      throw UrlLaunchError("Cannot open a file link on another host");
    // Only folders: handing a file to the desktop handler could run it
    // (a .desktop launcher, a script).
    if (!QFileInfo(url.toLocalFile()).isDir())
      throw UrlLaunchError("Only folders can be opened from a file link");
  } else {
    throw UrlLaunchError("Cannot open links of type \"" + scheme.toStdString() + "\"");
  }
  return {url.toString(QUrl::FullyEncoded)};
}

void UrlLauncher::openUrl(const QUrl& url) const {
  const QStringList arguments = argumentsFor(url);
  if (!starter_(QString::fromLatin1(kHandler), arguments))
    throw UrlLaunchError("Could not start the system handler \"xdg-open\"");
}

void UrlLauncher::openFolder(const std::filesystem::path& folder) const {
  // Going through openUrl applies the folder check, so a path to a regular file throws.
  openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

}  // namespace ombrix
