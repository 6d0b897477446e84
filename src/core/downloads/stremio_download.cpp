/*
 * Decides from the URL alone whether an add-on stream can be saved as one file, and from the
 * add-on list whether one installation serves a type; neither check touches the network.
 */
#include "core/downloads/stremio_download.h"

#include <QString>
#include <QUrl>

namespace ombrix {

bool canDownloadStremioStream(const StremioStream& stream) {
  const QUrl url(QString::fromStdString(stream.url), QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
  if (url.host().isEmpty()) return false;
  // QUrl::path() leaves out the query, so "/live.M3U8?t=1" is compared as "/live.m3u8" and
  // refused.
  const QString path = url.path().toLower();
  return !path.endsWith(QLatin1String(".m3u8")) && !path.endsWith(QLatin1String(".mpd"));
}

bool hasDownloadAddon(const std::vector<StremioAddonEntry>& enabledAddons,
                      const std::string& addonEntryId, const std::string& type) {
  for (const StremioAddonEntry& addon : enabledAddons) {
    if (addon.id == addonEntryId && addon.isEnabled && addon.manifest.providesStream(type)) {
      return true;
    }
  }
  return false;
}

}  // namespace ombrix
