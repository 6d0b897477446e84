#pragma once

#include <string>

#include <QCoro/QCoroTask>

#include "runtime/platform/url_launcher.h"

namespace ombrix {

// Opens a title's video outside the application, with the desktop's handler
// for its link.
//
// Only "http" and "https" links with a host are handed to the handler; any
// other link (a local file, a share, a mail address, a link without a host)
// opens nothing and logs one "[videos]" line naming its scheme alone. A
// handler that cannot start throws UrlLaunchError to the caller.
class VideoLauncher {
 public:
  explicit VideoLauncher(UrlLauncher launcher = UrlLauncher()) : launcher_(std::move(launcher)) {}

  // Completes once the handler was asked (or the link refused).
  QCoro::Task<void> launch(std::string url) const;
  // Forgets the application remembered for videos (the preference
  // "preferred_video_app"); nothing changes when none was remembered.
  static QCoro::Task<void> resetPreference();

  // Whether `url` may be handed to the handler.
  static bool isOpenableVideoLink(const std::string& url);

  static constexpr const char* kPreferredVideoAppKey = "preferred_video_app";

 private:
  UrlLauncher launcher_;
};

}  // namespace ombrix
