// The texts and places of the guide grid's cells.
#include "app/live/live_epg_grid_model.h"

#include <algorithm>

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QVariantMap>

#include "app/live/live_epg_grid_time.h"
#include "app/live/programme_details_model.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_skeleton_format.h"
#include "runtime/platform/platform_settings.h"

namespace ombrix {

using live_epg_grid::kGuideMinuteMs;
using live_epg_grid::msOf;

namespace {

// A programme's times as the guide shows them, from its two times of day.
QString guideTimeText(const QString& start, const QString& end) {
  return start + QStringLiteral(" – ") + end;
}

// Formats the listed start and end, so the text can run past a cell that was cut short by the next
// programme.
QString guideTimeText(const QLocale& locale, bool h24, const EpgProgram& p) {
  return guideTimeText(programmeTimeOfDay(locale, p.startTime, h24),
                       programmeTimeOfDay(locale, p.endTime, h24));
}

QString guideTimeText(const EpgProgram& p) {
  return guideTimeText(QLocale(AppLocalizations::instance().localeName()),
                       PlatformSettings::instance().use24HourFormat(), p);
}

}  // namespace

// Builds the visible cells of one channel row from its slots, clipped to the time window. The row
// must be a channel row, since it indexes channels_ unchecked. Before the first layout the scale
// is 0 and the row has no cells.
LiveEpgGridCellList LiveEpgGridModel::cellsOf(int row) const {
  LiveEpgGridCellList out;
  if (pixelsPerMinute_ == 0) return out;
  const Channel& channel = channels_[static_cast<size_t>(row)];
  const DateTime start = windowStart();
  const DateTime end = windowEnd();
  const double nowMs = msOf(now_);
  const bool focused = rowFocused(row);
  const std::vector<LiveEpgGridSlot> rowSlots = slotsFor(channel);
  const QLocale locale(AppLocalizations::instance().localeName());
  const bool h24 = PlatformSettings::instance().use24HourFormat();
  keepInstantTexts(locale, h24);
  const std::string channelKey = channel.sourceId + "|" + channel.id + "|";
  const QString channelName = QString::fromStdString(channel.name);
  for (size_t i = 0; i < rowSlots.size(); ++i) {
    const LiveEpgGridSlot& slot = rowSlots[i];
    // Both comparisons are strict, so a slot that ends exactly at the window's start, or starts
    // exactly at its end, gets no cell.
    if (!(slot.program.startTime < end && start < slot.end)) continue;
    const EpgProgram& p = slot.program;
    const double left = std::max(x(msOf(p.startTime)), 0.0);
    const double right = std::min(x(msOf(slot.end)), timeWidth_);
    // Leaves 1 px free on the left and 2 px on the right. A slot from 90 to 180 px gives width 87
    // at x 91, ending at 178.
    const double width = std::max(right - left - 3, 0.0);
    // Measures the whole slot, not its clipped part, so artwork does not come and go as the cell
    // scrolls past an edge. At 3 px per minute a slot needs 54 minutes (162 px) to qualify.
    const bool artwork =
        (msOf(slot.end) - msOf(p.startTime)) / kGuideMinuteMs * pixelsPerMinute_ >= 160 &&
        p.iconUrl && !p.iconUrl->empty();
    LiveEpgGridCellData& cell = out.emplace_back();
    cell.slot = static_cast<int>(i);
    // The start time is part of the key because one programme id may occur at several times in a
    // row.
    cell.key = QString::fromStdString(channelKey + p.id + "|" +
                                      std::to_string(p.startTime.millisecondsSinceEpoch()));
    // Mirrors the cell within the time area: with 540 px, left 90 and width 87, x is 362 and the
    // cell ends at 449, which is 540 - 91.
    cell.x = rtl_ ? timeWidth_ - left - 1 - width : left + 1;
    cell.width = width;
    cell.title = QString::fromStdString(p.title);
    cell.timeText =
        guideTimeText(timeOfDay(locale, h24, p.startTime), timeOfDay(locale, h24, p.endTime));
    cell.onAir = slot.contains(nowMs);
    cell.selected = focused && slot.contains(selection_.time);
    if (artwork) cell.artworkUrl = QString::fromStdString(*p.iconUrl);
    cell.showTitle = width >= 28;
    cell.showTime = width >= 90;
    cell.padding = width >= 60 ? 9 : 4;
    cell.tooltip = cell.title + QLatin1Char('\n') + cell.timeText;
    cell.accessibleLabel = channelName + QStringLiteral(", ") + cell.title + QStringLiteral(", ") +
                           dateLabel(p.startTime) + QStringLiteral(", ") + cell.timeText;
  }
  return out;
}

// The cached texts are keyed by instant alone, so a change of locale or clock format has to empty
// the cache. The size is checked once before a row's cells are built, so the cache can pass 4096
// entries by what that row adds.
void LiveEpgGridModel::keepInstantTexts(const QLocale& locale, bool h24) const {
  if (instantTextsLocale_ == locale.name() && instantTextsH24_ == h24 &&
      instantTexts_.size() <= 4096) {
    return;
  }
  instantTexts_.clear();
  instantTextsLocale_ = locale.name();
  instantTextsH24_ = h24;
}

// An empty text means not formatted yet. keepInstantTexts() must have run with the same locale and
// clock format, or a text made for other settings comes back.
const QString& LiveEpgGridModel::timeOfDay(const QLocale& locale, bool h24,
                                           const DateTime& at) const {
  QString& text = instantTexts_[at.millisecondsSinceEpoch()].timeOfDay;
  if (text.isEmpty()) text = programmeTimeOfDay(locale, at, h24);
  return text;
}

const QString& LiveEpgGridModel::dateLabel(const DateTime& at) const {
  QString& label = instantTexts_[at.millisecondsSinceEpoch()].date;
  if (label.isEmpty()) {
    // The day is taken in local time, so a programme shortly after local midnight gets the new day
    // even if UTC is still on the old one.
    label = formatDateSkeleton(AppLocalizations::instance().catalogue(), at.toLocal(), "yMMMd");
  }
  return label;
}

// Gives the wider title box for the selected programme on TV, or an empty map when the title
// already fits its cell.
QVariantMap LiveEpgGridModel::focusedTitle(int row) const {
  if (!tv_ || !rowFocused(row) || timeWidth_ <= 24 || pixelsPerMinute_ == 0) return {};
  const DateTime start = windowStart();
  const DateTime end = windowEnd();
  for (const LiveEpgGridSlot& slot : slotsOf(row)) {
    if (!(slot.program.startTime < end && start < slot.end) || !slot.contains(selection_.time)) {
      continue;
    }
    const double left = std::max(x(msOf(slot.program.startTime)), 0.0);
    const double right = std::min(x(msOf(slot.end)), timeWidth_);
    if (right <= left) return {};
    const double available = std::max(right - left - 3, 0.0);
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(13 * textScale_))));
    font.setWeight(QFont::DemiBold);
    const QString title = QString::fromStdString(slot.program.title);
    const double w = QFontMetricsF(font).horizontalAdvance(title);
    // Uses the same thresholds as cellsOf(): titles show from 28 px, and the padding is 9 px a
    // side from 60 px, else 4. In a 100 px cell a title of up to 82 px fits and needs no box.
    if (available >= 28 && w <= available - (available >= 60 ? 18 : 8)) return {};
    const double width = std::min(timeWidth_ - 2, std::max(w + 24, 180.0));
    // Pulls the box back from the right edge. With a 600 px time area, a cell at 500 and a 200 px
    // title, the box is 224 wide and starts at 375 instead of 501.
    const double at = std::min(left + 1, timeWidth_ - width - 1);
    return QVariantMap{{"x", rtl_ ? timeWidth_ - at - width : at},
                       {"width", width},
                       {"title", title},
                       {"timeText", guideTimeText(slot.program)}};
  }
  return {};
}

}  // namespace ombrix
