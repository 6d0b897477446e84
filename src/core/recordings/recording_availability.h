#pragma once

namespace ombrix {

struct Channel;

// Whether this platform has a recorder that can carry out scheduled
// recordings. Without one no programme can be recorded, so the item menus
// offer no record action.
class RecordingAvailability {
 public:
  virtual ~RecordingAvailability() = default;
  virtual bool isAvailable() const = 0;
  // Whether `channel` can be recorded: a live row, and a recorder that can capture.
  bool canRecordChannel(const Channel& channel) const;

  // The installed recorder's (TokenStorage's platform bridge): never
  // available over the null recorder.
  static const RecordingAvailability& platform();
};

}  // namespace ombrix
