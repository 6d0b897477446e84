/*
 * Recognises replay addresses, finds the programme on air and places a live timeshift position in
 * the archive. The functions work only on their arguments and share no state. liveArchiveSegment
 * does the arithmetic, splitting a position into an aligned segment start and a seek into that
 * segment.
 */
#include "core/player/replay_playback.h"

#include <QString>
#include <QUrl>

#include <string>

#include "models/channel.h"

namespace ombrix {

namespace {

// Floor division and its ceiling counterpart, exact for negative numerators.
int64_t wrapModulo(int64_t a, int64_t b) {
  // C++ gives the remainder the sign of `a`; for a positive `b` the correction moves it into 0 … b
  // - 1, so -1 by 60000 gives 59999.
  const int64_t r = a % b;
  return r < 0 ? r + b : r;
}

int64_t ceilDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  // Division truncates towards zero, which already rounds a negative quotient up; only positive
  // ones need the extra 1.
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

}  // namespace

bool isReplayPlayback(std::string_view playbackContentType, bool isLive,
                      std::string_view streamUrl) {
  if (isLive) return false;
  if (playbackContentType == "replay") return true;
  return isXtreamReplayUrl(streamUrl);
}

bool isXtreamReplayUrl(std::string_view url) {
  const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())),
                    QUrl::TolerantMode);
  // Only the path is examined, so a match inside the query does not count. An address QUrl rejects
  // is cut at "?" instead.
  std::string path = parsed.isValid() ? parsed.path(QUrl::FullyEncoded).toStdString()
                                      : std::string(url.substr(0, url.find('?')));
  if (path.find("/streaming/timeshift.php") != std::string::npos) return true;
  return path.find("/timeshift/") != std::string::npos && path.ends_with(".ts") &&
         path.find("timeshift.php") == std::string::npos;
}

LiveArchiveSegment liveArchiveSegment(int64_t correctionSeconds, bool minuteAligned,
                                      int64_t programmeEndMs, int64_t programmeStartMs,
                                      int64_t offsetMs) {
  const int64_t unit = minuteAligned ? 60000 : 1000;
  // With no correction, minute alignment, a start of 600000 and an offset of 90500, the remainder
  // is 30500. The segment then begins at offset 60000 and the seek is 30500; the two always add up
  // to the offset.
  const int64_t remainder =
      wrapModulo(programmeStartMs + offsetMs - correctionSeconds * 1000, unit);
  LiveArchiveSegment segment;
  segment.segmentOffsetMs = offsetMs - remainder;
  const int64_t segmentStart = programmeStartMs + segment.segmentOffsetMs;
  segment.durationSeconds = minuteAligned ? ceilDiv(programmeEndMs - segmentStart, 60000) * 60
                                          : ceilDiv(programmeEndMs - segmentStart, 1000);
  segment.seekMs = remainder;
  segment.startEpochSeconds = segmentStart / 1000;
  return segment;
}

std::optional<EpgProgram> liveProgramAt(const Channel& channel, const Channel* currentChannel,
                                        DateTime time) {
  const bool fresher = currentChannel && currentChannel->id == channel.id &&
                       currentChannel->sourceId == channel.sourceId;
  // The fresher copy's guide replaces the other entirely, even when it is empty.
  const std::optional<ChannelEpg>& guide = fresher ? currentChannel->epg : channel.epg;
  if (!guide) return std::nullopt;
  // The end is exclusive, so at the changeover the next programme is the one that matches.
  const auto covers = [&](const EpgProgram& p) { return p.startTime <= time && time < p.endTime; };
  if (guide->currentProgram && covers(*guide->currentProgram)) return guide->currentProgram;
  for (const auto& program : guide->futurePrograms) {
    if (covers(program)) return program;
  }
  return std::nullopt;
}

bool catchupTemplateIsMinuteAligned(std::string_view catchupTemplate) {
  return catchupTemplate.find("/{duration:60}/{utc:Y-m-d:H-M}/") != std::string_view::npos;
}

bool canUseLiveTimeshift(bool hasProgramme, bool xtreamReady,
                         const std::optional<std::string_view>& catchupTemplate, bool tvArchive) {
  if (!tvArchive || !hasProgramme) return false;
  // A template that needs a catch-up id does not qualify by itself and leaves the decision to
  // `xtreamReady`.
  if (catchupTemplate && !catchupTemplate->empty() &&
      catchupTemplate->find("{catchup-id}") == std::string_view::npos)
    return true;
  return xtreamReady;
}

}  // namespace ombrix
