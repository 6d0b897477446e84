/*
 * Decides whether a channel can be recorded: the installed recorder must be able to capture, and
 * the channel must be live, from an active source that isn't shared, and have an http or https
 * address.
 */
#include "core/recordings/recording_availability.h"

#include <algorithm>

#include <QString>
#include <QUrl>

#include "core/preferences/token_storage.h"
#include "core/recordings/recording_bridge.h"
#include "core/sources/source.h"
#include "models/channel.h"

namespace ombrix {

namespace {

class InstalledRecorder final : public RecordingAvailability {
 public:
  bool isAvailable() const override {
    // Looked up on each call, so the answer follows the current bridge; without one, recording is
    // unavailable.
    const auto bridge = TokenStorage::platform().recorder;
    return bridge && bridge->recorder()->canCapture();
  }
};

bool isWebAddress(const std::string& address) {
  if (address.empty()) return false;
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

}  // namespace

bool isRecordableChannel(const Channel& channel, const std::vector<Source>& sources) {
  if (!channel.isLive()) return false;
  const auto source = std::find_if(sources.begin(), sources.end(),
                                   [&](const Source& s) { return s.id == channel.sourceId; });
  if (source == sources.end() || !source->isActive || source->share) return false;
  // A channel's own address decides alone. Only when it is empty is the Xtream host checked, or
  // the source's `url` when no host is set.
  if (!channel.streamUrl.empty()) return isWebAddress(channel.streamUrl);
  return source->isXtream() && channel.xtreamId &&
         isWebAddress(source->xtreamHost.value_or(source->url));
}

bool RecordingAvailability::canRecordChannel(const Channel& channel,
                                             const std::vector<Source>& sources) const {
  return isAvailable() && isRecordableChannel(channel, sources);
}

const RecordingAvailability& RecordingAvailability::platform() {
  static const InstalledRecorder installed;
  return installed;
}

}  // namespace ombrix
