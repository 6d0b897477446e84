#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"
#include "data/local/tables/local_channels.h"
#include "models/catchup_program.h"
#include "models/epg_program.h"
#include "models/m3u/m3u_playback.h"

namespace ombrix {

class XtreamUrlBuilder;

// Which past programmes of a live channel can be replayed, and the replay
// record of each. Pure rules except `fetchArchiveListings` and
// `buildCatchupPrograms`, which ask the panel and the URL builder.

// A past programme before its replay URL is known.
struct PastProgram {
  std::string id;
  std::string title;
  std::optional<std::string> description;
  DateTime start;
  DateTime end;
  std::optional<std::string> catchupId;

  // The start in UTC as "year-month-day-hour-minute", without leading zeros
  // ("2025-3-7-20-5"): programmes of one minute share it.
  std::string startMinuteKey() const;
};

// The days a channel's archive reaches back: its archive duration when above
// 0, at most 14; 7 otherwise.
int catchupArchiveDays(const LocalChannel& row);

// True when the guide programme of `row` can be replayed at `now`: a live row
// with an archive, the programme's source and guide id, a length above 0 and
// at most 24 h, over by `now` and inside the archive days.
bool isEpgProgramReplayEligible(const LocalChannel& row, const EpgProgram& program, DateTime now);

// A title for comparing copies: trimmed, lower-cased, runs of white space as
// one blank.
std::string normalisedProgrammeTitle(std::string_view title);

// Stored guide rows as past programmes: those that end strictly before `now`.
std::vector<PastProgram> pastProgramsOfGuide(const std::vector<EpgProgram>& rows, DateTime now);

// The "epg_listings" of a "get_simple_data_table" answer that ended before
// `now` and started at or after `from`; an empty list for a body that is not
// an object with such a list. Titles and descriptions are Base64 (sent as is
// when they do not decode); a listing without "id" gets "sdt-" and its start
// in milliseconds.
std::vector<PastProgram> parseArchiveListings(std::string_view body, DateTime from, DateTime now);

// The guide's programmes with the panel's over them (a listing replaces the
// guide's programme of the same start minute), newest first.
std::vector<PastProgram> mergePastPrograms(const std::vector<PastProgram>& guide,
                                           const std::vector<PastProgram>& listings);

// What a panel request for one stream needs.
struct ArchiveListingsRequest {
  std::optional<long long> fallbackStreamId;
  LocalChannel row;
  DateTime from;
  DateTime now;
  std::string profileId;
};

// Asks the stream's panel for its archive listings (one GET of
// "get_simple_data_table", 10 s to connect, 20 s to answer). Never fails:
// missing credentials or stream id, a panel that is not the stream's own, a
// failed request or a body of another shape give an empty list; failures
// print one "[catchup]" line without the address.
QCoro::Task<std::vector<PastProgram>> fetchArchiveListings(XtreamUrlBuilder& urls,
                                                           ArchiveListingsRequest request);

// The replay records of a channel's past programmes, newest first: the
// length must be above 0 and at most 24 h, the programme inside [from, now]
// and its replay URL buildable.
QCoro::Task<std::vector<CatchupProgram>> buildCatchupPrograms(
    XtreamUrlBuilder& urls, LocalChannel row, std::vector<PastProgram> programs,
    std::optional<M3uPlaybackOptions> options, std::string profileId, DateTime from, DateTime now);

// One replay record from its URL and the stream's options.
CatchupProgram catchupProgramOf(const PastProgram& program, std::string url,
                                const LocalChannel& row,
                                const std::optional<M3uPlaybackOptions>& options);

}  // namespace ombrix
