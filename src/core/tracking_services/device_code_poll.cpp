/*
 * Maps the status code of a device-code poll to its kind through a plain switch, where even
 * another 2xx such as 204 becomes error.
 */
#include "core/tracking_services/device_code_poll.h"

namespace ombrix {

DevicePollKind devicePollKindFor(int status) {
  switch (status) {
    case 200:
      return DevicePollKind::success;
    case 202:
      return DevicePollKind::pending;
    case 403:
      return DevicePollKind::denied;
    case 410:
      return DevicePollKind::expired;
    case 429:
      return DevicePollKind::slowDown;
    default:
      return DevicePollKind::error;
  }
}

}  // namespace ombrix
