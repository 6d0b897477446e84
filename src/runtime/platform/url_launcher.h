#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>

#include <QString>
#include <QStringList>
#include <QUrl>

namespace ombrix {

// A link that may not be opened, or a system handler that could not start.
// The text names the scheme only, never the link (it may carry credentials).
class UrlLaunchError : public std::runtime_error {
 public:
  explicit UrlLaunchError(const std::string& message) : std::runtime_error(message) {}
};

// Opens links and folders with the desktop's handler ("xdg-open").
//
// Only "http" and "https" links with a host, "mailto" links and local
// "file" links to an existing folder are opened; anything else throws
// `UrlLaunchError` before a process starts. The handler is started detached
// with an argument vector (program + one argument), never through a shell.
class UrlLauncher {
 public:
  // Starts `program` with `arguments` detached; false when it could not start.
  using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments)>;

  // `starter` defaults to QProcess::startDetached.
  explicit UrlLauncher(ProcessStarter starter = {});

  // Throws UrlLaunchError for a refused link or when the handler does not start.
  void openUrl(const QUrl& url) const;
  // Opens a local folder in the file manager. Throws UrlLaunchError when it is not a folder.
  void openFolder(const std::filesystem::path& folder) const;

  // The argument vector that would open `url`; throws UrlLaunchError when it is refused.
  static QStringList argumentsFor(const QUrl& url);

  static constexpr const char* kHandler = "xdg-open";

 private:
  ProcessStarter starter_;
};

}  // namespace ombrix
