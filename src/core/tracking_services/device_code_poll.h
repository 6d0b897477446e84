#pragma once

namespace ombrix {

// What one poll of a device code answered.
enum class DevicePollKind { success, pending, denied, expired, slowDown, error };

// The kind of a poll answer below 500: 200 success, 202 pending, 403 denied,
// 410 expired, 429 slowDown, anything else error.
DevicePollKind devicePollKindFor(int status);

}  // namespace ombrix
