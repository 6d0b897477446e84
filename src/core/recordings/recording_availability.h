#pragma once

namespace ombrix {

// Whether this platform has a recorder that carries out scheduled
// recordings. Without one no programme can be recorded, so the item menus
// offer no record action.
class RecordingAvailability {
 public:
  virtual ~RecordingAvailability() = default;
  virtual bool isAvailable() const = 0;

  // The desktop's: no recorder.
  static const RecordingAvailability& platform();
};

}  // namespace ombrix
