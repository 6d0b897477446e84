#pragma once

#include <vector>

namespace ombrix {

struct Channel;
struct Source;

// Whether a recorder could capture `channel`: a live row of one of
// `sources` that is the profile's own (not received through a share) and
// active, whose stream is an http or https address (an Xtream row without
// an address of its own plays from its panel's).
bool isRecordableChannel(const Channel& channel, const std::vector<Source>& sources);

// Whether this platform has a recorder that can carry out scheduled
// recordings. Without one no programme can be recorded, so the item menus
// offer no record action.
class RecordingAvailability {
 public:
  virtual ~RecordingAvailability() = default;
  virtual bool isAvailable() const = 0;
  // Whether `channel` can be recorded: a recorder that can capture, and a
  // channel it could capture (`isRecordableChannel` over the current
  // profile's `sources`).
  bool canRecordChannel(const Channel& channel, const std::vector<Source>& sources) const;

  // The installed recorder's (TokenStorage's platform bridge): never
  // available over the null recorder.
  static const RecordingAvailability& platform();
};

}  // namespace ombrix
