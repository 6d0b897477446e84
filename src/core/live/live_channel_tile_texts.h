#pragma once

#include <string_view>

#include <QString>

#include "base/time/date_time.h"
#include "models/channel.h"

namespace ombrix {

// What a live channel tile shows of a channel at `now`.
struct LiveChannelTileTexts {
  QString title;          // the localized title
  QString programmeLine;  // the current programme, else "Live broadcast"
  // "3 qualities" for several copies, else the trimmed quality, else empty.
  QString qualityPill;
  // The current programme's local "HH:mm" start and end; empty without one.
  QString startTime;
  QString endTime;
  bool hasCurrentProgramme = false;
  double progress = 0;  // 0 … 1
  // No guide programmes while the source's guide refreshes: a placeholder
  // bar stands in for the programme line.
  bool guideLoading = false;
  QString accessibleLabel;    // the title, and ", " and the programme line unless loading
  QString logoUrl;            // logo, else cover, else TMDB poster; empty: the fallback
  QString programmeImageUrl;  // the current programme's trimmed icon; empty: none
  // A 30 s clock keeps the tile current: a current or a future programme.
  bool clockRuns = false;
};

LiveChannelTileTexts liveChannelTileTexts(const Channel& channel, DateTime now,
                                          bool sourceGuideLoading, std::string_view languageCode);

}  // namespace ombrix
