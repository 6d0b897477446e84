#pragma once

#include <QString>

#include "base/time/date_time.h"

namespace ombrix {

class MessageCatalogue;

// A date by a fixed ICU pattern ("d/M", "EEEE d MMM") with the month and
// weekday names of the catalogue's locale; a UTC value in UTC, a local one
// in the device's zone. Empty when ICU refuses the pattern.
QString formatDatePattern(const MessageCatalogue& catalogue, const DateTime& date,
                          const char* pattern);

}  // namespace ombrix
