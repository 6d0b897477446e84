/*
 * Collects playback readings from the engine and the screen, turns them into label and value rows,
 * and keeps the statistics panel current while it is open. Opening the panel starts a source name
 * lookup, one immediate refresh and a repeating timer. A refresh fills one reading across several
 * awaits, has it turned into rows, and hands those to the list model. The generation counter ties
 * this together: closing the panel raises it, and a refresh compares it with its starting value
 * between stages, so late results do not reach the rows.
 */
#include "core/player/player_statistics.h"

#include <charconv>

#include <QPointer>
#include <QSysInfo>

#include "base/async/async.h"
#include "core/player/mpv_names.h"
#include "core/player/player_controls.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_panels.h"
#include "core/player/player_versions.h"
#include "core/player/unified_player.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

// The whole text must be a number: from_chars stops at the first character it cannot read, so a
// pointer short of the end rejects the text. "128000" gives 128000, while "128000 bps", an empty
// text and a missing one give 0.
double statsNumber(const std::optional<std::string>& text) {
  if (!text || text->empty()) return 0;
  double value = 0;
  const char* end = text->data() + text->size();
  auto [ptr, ec] = std::from_chars(text->data(), end, value);
  if (ec != std::errc() || ptr != end) return 0;
  return value;
}

QString statsFixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

bool statsPresent(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// Either bitrate may be missing and the other still counts. "4500000" and "128000" add up to
// 4628000, which divided by a million and cut to one decimal reads "4.6 Mb/s".
std::optional<std::string> formatStatsBitrate(const std::optional<std::string>& video,
                                              const std::optional<std::string>& audio) {
  const double sum = statsNumber(video) + statsNumber(audio);
  // Written as a negated comparison so that NaN, which from_chars can read from "nan", also ends
  // here.
  if (!(sum > 0)) return std::nullopt;
  return statsFixed(sum / 1'000'000, 1).toStdString() + " Mb/s";
}

std::string statsDeviceLabel(const std::string& deviceName, const std::string& systemName,
                             const std::string& systemVersion) {
  const std::string system = systemName + " " + systemVersion;
  return deviceName.empty() ? system : deviceName + " · " + system;
}

std::vector<PlaybackStatsRow> buildPlaybackStatsRows(const PlaybackStatsReading& r) {
  const AppLocalizations& l = AppLocalizations::instance();
  const PlaybackDiagnostics& d = r.diagnostics;
  std::vector<PlaybackStatsRow> rows;
  // Missing and empty texts are both dropped here, so the calls below pass optional values on
  // unchecked.
  auto add = [&rows](const QString& label, const std::optional<std::string>& value) {
    if (statsPresent(value)) rows.push_back({label, QString::fromStdString(*value)});
  };
  auto addText = [&rows](const QString& label, const QString& value) {
    if (!value.isEmpty()) rows.push_back({label, value});
  };
  add(l.statsSource(), r.sourceName);
  add(l.statsQuality(), r.qualityLabel);
  add(l.statsContainer(), r.fileFormat);
  // Width and height fall back to the media information separately, and the row needs both above
  // zero.
  const int64_t width = d.width.value_or(r.videoWidth.value_or(0));
  const int64_t height = d.height.value_or(r.videoHeight.value_or(0));
  if (width > 0 && height > 0) {
    addText(l.statsResolution(), QString::number(width) + "x" + QString::number(height));
  }
  add(l.statsVideoCodec(), d.videoCodec);
  if (d.estimatedFps && *d.estimatedFps > 0) addText(l.statsFps(), statsFixed(*d.estimatedFps, 2));
  // Two separate counters are added, and a missing one counts as 0: 3 and an unknown value show
  // "3".
  addText(l.statsFramesDropped(),
          QString::number(d.droppedFrames.value_or(0) + d.decoderDroppedFrames.value_or(0)));
  // One of the two texts is enough for a verdict. The "?" stands in when the stream counts as HDR
  // but its transfer is unknown.
  if (statsPresent(d.primaries) || statsPresent(d.gamma)) {
    addText(l.statsHdr(), d.isHdr() ? "Yes (" + QString::fromStdString(d.gamma.value_or("?")) + ")"
                                    : QStringLiteral("No"));
  } else {
    addText(l.statsHdr(), l.unavailable());
  }
  add(l.statsColorSpace(), d.colorMatrix);
  add(l.statsColorRange(), d.colorLevels);
  add(l.statsAudioCodec(), r.audioCodec);
  // The channel layout text is preferred; the bare count is used when there is no such text.
  if (statsPresent(r.audioParams.channels)) {
    add(l.statsChannels(), r.audioParams.channels);
  } else if (r.audioParams.channelCount) {
    addText(l.statsChannels(), QString::number(*r.audioParams.channelCount));
  }
  // Converts Hz to kHz with one decimal: 44100 becomes "44.1 kHz".
  if (r.audioParams.sampleRate && *r.audioParams.sampleRate > 0) {
    addText(l.statsSampleRate(), statsFixed(*r.audioParams.sampleRate / 1000.0, 1) + " kHz");
  }
  add(l.statsBitrate(), formatStatsBitrate(r.videoBitrate, r.audioBitrate));
  // A known duration of zero still gets its row, "0.0 s", unlike the frame rate and the sample
  // rate, which must be above zero.
  if (d.cacheDurationSeconds) {
    addText(l.statsBuffer(), statsFixed(*d.cacheDurationSeconds, 1) + " s");
  }
  // This row is a fixed text and does not depend on the reading.
  addText(l.statsDns(), l.statsDnsSystem());
  add(l.statsDecoder(), d.hwdec);
  add(l.statsDevice(), r.deviceLabel);
  return rows;
}

// ---- PlaybackStatsRowsModel ----

void PlaybackStatsRowsModel::setRows(std::vector<PlaybackStatsRow> rows) {
  // An unchanged reading emits no signal, so the view does no work for it.
  if (rows == rows_) return;
  // A different count means rows came or went anywhere in the list, which dataChanged cannot
  // express, so the model resets and the view rebuilds its delegates.
  if (rows.size() != rows_.size()) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return;
  }
  // The list cannot be empty here: two empty lists are equal and returned above, so the last index
  // is at least 0.
  rows_ = std::move(rows);
  emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
}

// The list is flat, so a valid parent, which is one of its rows, has no children.
int PlaybackStatsRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PlaybackStatsRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const PlaybackStatsRow& row = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case LabelRole:
      return row.label;
    case ValueRole:
      return row.value;
    default:
      return {};
  }
}

QHash<int, QByteArray> PlaybackStatsRowsModel::roleNames() const {
  return {{LabelRole, "label"}, {ValueRole, "value"}};
}

// ---- PlayerStatistics ----

PlayerStatistics::PlayerStatistics(PlayerSession& state)
    : QObject(&state), s_(state), rows_(new PlaybackStatsRowsModel(this)) {
  // The panels facet must exist before this object is built, since its options model is used here.
  // The entry asks for its label and check mark through callbacks, so they follow the language and
  // shown_ at the time of the call.
  state.facets().panels->options()->addEntry({
      .id = QStringLiteral("statistics"),
      .order = PlayerOptionsModel::kStatisticsOrder,
      .label = [] { return AppLocalizations::instance().playerStatsTitle(); },
      .checked = [this] { return shown_; },
      .chevron = false,
      .activate = [this] { toggle(); },
  });
}

// The timer callback holds a bare this, so the timer goes first.
PlayerStatistics::~PlayerStatistics() { timer_.reset(); }

QString PlayerStatistics::glyph() const { return lucide::glyph(lucide::gauge); }

// The generation matters even though shown_ is tested: after closing and quickly reopening, shown_
// is true again, but a refresh from before the closing carries the older number.
bool PlayerStatistics::current(uint64_t generation) const {
  return !s_.isDisposed() && shown_ && generation_ == generation;
}

void PlayerStatistics::toggle() {
  shown_ = !shown_;
  if (shown_) {
    // The lookup runs beside the refresh, so the first rows may lack the source and a later
    // refresh adds it.
    detach(resolveSourceName(), "Player");
    detach(refresh(), "Player");
    timer_ = s_.clock().schedule(
        kRefreshInterval, [this] { detach(refresh(), "Player"); }, true);
    s_.facets().controls->showControlsAndResetTimer();
  } else {
    // Stopping the timer prevents new refreshes; raising the generation drops those already
    // waiting on the engine. The rows stay in the model, so a reopened panel shows the last ones
    // until new ones arrive.
    timer_.reset();
    ++generation_;
  }
  emit changed();
  s_.refresh();
}

// Emptying the rows makes loading() true again, so values of the former copy do not stand beside
// the new name. Passing none forgets the name.
void PlayerStatistics::onVariantSwitched(std::optional<std::string> sourceName) {
  sourceName_ = std::move(sourceName);
  rows_->setRows({});
  emit changed();
}

QCoro::Task<void> PlayerStatistics::refresh() {
  // Becomes null when the object is destroyed during an await, so it is tested before members are
  // touched again.
  QPointer<PlayerStatistics> self(this);
  // A refresh counts only for the playback it started on.
  const uint64_t generation = generation_;
  if (s_.isDisposed() || !s_.player()) co_return;
  // The local shared pointer keeps this engine alive across the awaits, even if the session
  // replaces it meanwhile.
  std::shared_ptr<UnifiedPlayer> player = s_.player();
  // The engine's diagnostics.
  PlaybackStatsReading reading;
  {
    auto diagnosing = readPlaybackDiagnosticsFromPlayer(*player);
    reading.diagnostics = co_await std::move(diagnosing);
  }
  // The four further properties, asked for together.
  if (!self || !current(generation)) co_return;
  {
    namespace n = mpv_names;
    auto codec = player->getProperty(n::kAudioCodecName);
    auto format = player->getProperty(n::kFileFormat);
    auto video = player->getProperty(n::kVideoBitrate);
    auto audio = player->getProperty(n::kAudioBitrate);
    reading.audioCodec = co_await std::move(codec);
    reading.fileFormat = co_await std::move(format);
    reading.videoBitrate = co_await std::move(video);
    reading.audioBitrate = co_await std::move(audio);
  }
  // What the screen knows: source, quality label, video size and audio parameters.
  if (!self || !current(generation)) co_return;
  // Read after the engine's answers, so a name that resolveSourceName found in the meantime is
  // already included.
  reading.sourceName = sourceName_;
  reading.qualityLabel = s_.facets().versions->activeQualityLabel();
  reading.videoWidth = s_.facets().events->videoWidth();
  reading.videoHeight = s_.facets().events->videoHeight();
  reading.audioParams = s_.facets().events->audioParams();
  // The device the statistics are read on.
  {
    auto labelling = deviceLabel();
    reading.deviceLabel = co_await std::move(labelling);
  }
  // shown_ needs no test here, because closing the panel raises the generation.
  if (!self || s_.isDisposed() || generation_ != generation) co_return;
  rows_->setRows(buildPlaybackStatsRows(reading));
  emit changed();
}

QCoro::Task<std::optional<std::string>> PlayerStatistics::deviceLabel() {
  // Returned as copies: a member handed to co_return is moved out of.
  if (deviceLabelCache_) co_return std::optional<std::string>(deviceLabelCache_);
  // A desktop has no device name of its own: the system names the device.
  const std::string version = QSysInfo::kernelVersion().toStdString();
  // Nothing is cached in this case, so the next refresh asks the system again.
  if (version.empty()) co_return std::nullopt;
  deviceLabelCache_ = statsDeviceLabel({}, "Linux", version);
  co_return std::optional<std::string>(deviceLabelCache_);
}

// Tries the add-on, then the copy switched to, then the source of the channel. The first two
// replace a name already held; the last one runs only when there is none.
QCoro::Task<void> PlayerStatistics::resolveSourceName() {
  QPointer<PlayerStatistics> self(this);
  auto set = [this](const std::string& name) {
    if (sourceName_ == name || s_.isDisposed()) return;
    sourceName_ = name;
    emit changed();
  };
  // The content this lookup is for.
  const uint64_t content = s_.contentGeneration();
  // An add-on stream is named by its add-on.
  const PlayerContent& item = s_.content();
  if (item.stremioStream && item.stremioAddonName && !item.stremioAddonName->empty()) {
    set(*item.stremioAddonName);
    co_return;
  }
  // A copy the player switched to is named already.
  if (s_.activeSourceName()) {
    set(*s_.activeSourceName());
    co_return;
  }
  // Otherwise the source of the channel playing, through its identity.
  std::optional<std::string> channelId = s_.activeChannelId();
  // The index is compared with the list size first, because the list may be empty or shorter than
  // the index.
  if (!channelId && s_.screen().hasLiveList() && s_.liveChannelIndex() < s_.liveChannels().size()) {
    channelId = s_.liveChannels()[s_.liveChannelIndex()].id;
  }
  if (!channelId) channelId = item.channelId;
  if (sourceName_ || !channelId || !s_.services().nativePlayerIdentity ||
      !s_.services().sourceName) {
    co_return;
  }
  try {
    nlohmann::json identity;
    {
      auto reading = s_.services().nativePlayerIdentity(*channelId);
      identity = co_await std::move(reading);
    }
    if (!self || !identity.is_object()) co_return;
    const auto source = identity.find("source_id");
    if (source == identity.end() || !source->is_string()) co_return;
    std::optional<std::string> name;
    {
      auto naming = s_.services().sourceName(source->get<std::string>());
      name = co_await std::move(naming);
    }
    // Other content may have started during the lookups, and this name would then belong to the
    // former one.
    if (!self || s_.isDisposed() || s_.contentGeneration() != content || !name) co_return;
    set(*name);
  } catch (...) {
    // The source stays unnamed.
  }
}

}  // namespace ombrix
