#pragma once

#include <QString>

#include "base/time/date_time.h"

namespace ombrix {

class MessageCatalogue;

// A date or time by an ICU skeleton ("yMMMd", "Hm") in the catalogue's
// locale, its order and words; a UTC value in UTC, a local one in the
// device's zone. Empty when ICU refuses the skeleton.
QString formatDateSkeleton(const MessageCatalogue& catalogue, const DateTime& date,
                           const char* skeleton);

}  // namespace ombrix
