#include "core/recordings/recording_availability.h"

#include "core/preferences/token_storage.h"
#include "core/recordings/recording_bridge.h"
#include "models/channel.h"

namespace ombrix {

namespace {

class InstalledRecorder final : public RecordingAvailability {
 public:
  bool isAvailable() const override {
    const auto bridge = TokenStorage::platform().recorder;
    return bridge && bridge->recorder()->canCapture();
  }
};

}  // namespace

bool RecordingAvailability::canRecordChannel(const Channel& channel) const {
  return channel.type == "live" && isAvailable();
}

const RecordingAvailability& RecordingAvailability::platform() {
  static const InstalledRecorder installed;
  return installed;
}

}  // namespace ombrix
