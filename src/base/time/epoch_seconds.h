#pragma once

#include <cstdint>
#include <optional>

#include "base/time/date_time.h"

namespace ombrix {

// The instant `seconds` after the epoch, or nothing when it lies outside the
// range an instant can hold (±100,000,000 days): outside input such as a
// panel's "exp_date" of 9223372036854775807 reads as absent.
std::optional<DateTime> instantFromEpochSeconds(int64_t seconds, bool isUtc = false);

}  // namespace ombrix
