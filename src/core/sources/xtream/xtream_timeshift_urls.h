#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/time/date_time.h"

namespace ombrix {

// The archive addresses of an Xtream account, shared by XtreamClient and the
// player (which builds them without a client). `host` loses one trailing "/";
// the user name and password are percent-encoded as URI components. Each
// address holds the password: never log it unredacted.

// One account: host, user name and password.
struct XtreamArchiveAccount {
  std::string_view host;
  std::string_view username;
  std::string_view password;
};

// "YYYY-MM-DD:HH-MM" of the date-time's own fields.
std::string xtreamCatchupTimestamp(const DateTime& dateTime);

// host + "/timeshift/" + user + "/" + password + "/" + minutes + "/" +
// startText + "/" + streamId + ".ts".
std::string xtreamTimeshiftPath(const XtreamArchiveAccount& account, std::string_view streamId,
                                int minutes, std::string_view startText);
// The epoch form: the start as seconds since the Unix epoch.
std::string xtreamTimeshiftUrl(const XtreamArchiveAccount& account, std::string_view streamId,
                               int minutes, int64_t startUnixSeconds);
// The date form: the start as the local date stamp.
std::string xtreamTimeshiftDateUrl(const XtreamArchiveAccount& account, std::string_view streamId,
                                   int minutes, int64_t startUnixSeconds);
// host + "/streaming/timeshift.php?username=…&password=…&stream=…&start=…&duration=…",
// the date stamp of `start` percent-encoded.
std::string xtreamStreamingTimeshiftUrl(const XtreamArchiveAccount& account,
                                        std::string_view streamId, int minutes,
                                        const DateTime& start);

}  // namespace ombrix
