#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/time/date_time.h"
#include "core/epg/xml_pull_reader.h"
#include "core/epg/xmltv_channel_matcher.h"
#include "data/local/tables/local_epg_programs.h"

namespace ombrix {

// What one read of a guide keeps.
struct XmltvReadOptions {
  std::string sourceId;
  DateTime windowStart;
  DateTime windowEnd;
  // Local guide ids whose programmes are wanted even when unmatched; none: all.
  std::optional<std::unordered_set<std::string>> allowedTvgIds;
  // Local guide ids with their channels' cleaned names; none: no matching.
  std::optional<XmltvLocalNames> namesByTvgId;
};

// Reads an XMLTV guide into rows of `local_epg_programs`, one item at a time:
// a `channel` element, or a row. Keeps programmes with stop > windowStart and
// start <= windowEnd of matched or allowed channels, with a title, a channel
// and parsable times. Titles, descriptions and categories prefer French, then
// text without language, then the first. Throws FormatException
// "malformed XMLTV: …" for broken XML and a document whose root is not <tv>.
class XmltvReader {
 public:
  enum class Item { channel, row, end };

  XmltvReader(EpgByteStream& input, XmltvReadOptions options);

  // The next item; `row` is filled for Item::row.
  Item next(LocalEpgProgramsRowPatch& row);

  // "YYYYMMDDhhmmss" with an optional "Z" or ±hhmm offset, as UTC; none when
  // the text does not have that form or a field is out of range (a day past
  // its month's end rolls over).
  static std::optional<DateTime> parseXmltvTime(std::string_view text);
  // UUID v5 (URL namespace) of "ombrix:epg:<source>:<channel>:<start ms>".
  static std::string programUuid(std::string_view sourceId, std::string_view tvgId,
                                 int64_t startMs);

 private:
  struct LangText {
    std::string lang;
    std::string text;
  };
  struct Pending {
    std::string channelId;
    std::string start;
    std::string stop;
    bool hasStart = false;
    bool hasStop = false;
    std::optional<DateTime> startAt;
    std::optional<DateTime> stopAt;
    std::optional<std::string> catchupId;
    std::vector<LangText> titles;
    std::vector<LangText> descriptions;
    std::vector<LangText> categories;
    std::optional<std::string> icon;
    std::vector<std::pair<std::string, double>> ratings;
    bool premiere = false;
    bool previouslyShown = false;
    const std::vector<std::string>* mappedIds = nullptr;
  };

  void startElement(std::string_view local);
  void startProgramme();
  void startChild(std::string_view local);
  // True when it ended a programme and built its row into `row`.
  bool endElement(std::string_view local, LocalEpgProgramsRowPatch& row);
  std::vector<std::string> readChannelNames();
  std::optional<double> readStarRating();
  bool buildRow(LocalEpgProgramsRowPatch& row);
  void queueCopies(const LocalEpgProgramsRowPatch& row);
  static std::string* pick(std::vector<LangText>& list);

  XmlPullReader xml_;
  XmltvReadOptions options_;
  std::optional<XmltvChannelMatcher> matcher_;
  std::optional<XmltvTargetIds> targets_;
  bool rootSeen_ = false;
  bool pendingOpen_ = false;
  Pending pending_;
  std::vector<LangText>* accumulator_ = nullptr;
  std::string accumulatorLang_;
  std::string accumulatorText_;
  int channelItems_ = 0;
  std::deque<LocalEpgProgramsRowPatch> copies_;
  std::string scratch_;
};

}  // namespace ombrix
