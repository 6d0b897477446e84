#include "core/recordings/recording_availability.h"

namespace ombrix {

namespace {

class NoRecorder final : public RecordingAvailability {
 public:
  bool isAvailable() const override { return false; }
};

}  // namespace

const RecordingAvailability& RecordingAvailability::platform() {
  static const NoRecorder none;
  return none;
}

}  // namespace ombrix
