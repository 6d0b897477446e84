/*
 * Lets the viewer change the version of the playing title or channel by hand. An options entry,
 * backed by a cache of versions per channel id, opens a picker; the picked row then goes to one of
 * the switch coroutines. These resolve the URL, reset the source fallback and the quality ladder,
 * move the stream slot where one is in use, and open the new stream. State is shared across
 * awaits, so the coroutines recheck a QPointer, and for titles the content generation too, before
 * acting on a result.
 */
#include "core/player/player_quality_switch.h"

#include <algorithm>

#include <QPointer>

#include "base/async/async.h"
#include "core/player/addon_subtitle_tracks_model.h"
#include "core/player/external_use_dialog_model.h"
#include "core/player/native_player_presentation.h"
#include "core/player/player_addon_streams.h"
#include "core/player/player_controls.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_input.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_opening.h"
#include "core/player/player_panels.h"
#include "core/player/player_quality_ladder.h"
#include "core/player/player_seek.h"
#include "core/player/player_source_fallback.h"
#include "core/player/player_tracks.h"
#include "core/player/player_versions.h"
#include "core/player/quality_matcher.h"
#include "core/player/stream_concurrency_service.h"
#include "core/player/watched_version_memory.h"
#include "core/preferences/token_storage.h"
#include "core/sources/m3u/variant_labels.h"
#include "models/quality_rank.h"
#include "models/rules/language_tag.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

// The session is the QObject parent and so owns this object, which in turn owns rows_. The panels
// facet must exist before construction, because the options entry is registered right here. The
// entry's callbacks capture this, so they may run only while this object lives.
PlayerQualitySwitch::PlayerQualitySwitch(PlayerSession& state)
    : QObject(&state), s_(state), rows_(new PlayerChoiceRowsModel(this)) {
  state.facets().panels->options()->addEntry({
      .id = QStringLiteral("quality"),
      .order = PlayerOptionsModel::kQualityOrder,
      .label = [] { return AppLocalizations::instance().changeQuality(); },
      .applies =
          [this] {
            // Asking whether the entry applies also starts the read. For a title not read yet the
            // first answer is false; when loadVariantsOf has filled known_ it rebuilds an open
            // options panel, and the next answer comes from the cache.
            loadVariants();
            return s_.screen().hasLiveList() ? hasLiveQualityVariants() : hasQualityVariants();
          },
      .activate =
          [this] {
            detach(s_.screen().hasLiveList() ? showLiveQualityPicker() : showQualityPicker(),
                   "Player");
          },
  });
}

PlayerQualitySwitch::~PlayerQualitySwitch() = default;

// ---- Availability ----

void PlayerQualitySwitch::loadVariants() {
  // Stays empty for an add-on stream outside a live list, which needs no version list because
  // hasQualityVariants answers true for it. With a live list the id is that of the list entry, not
  // of the version playing in its place.
  std::string id;
  if (s_.screen().hasLiveList() && s_.liveChannelIndex() < s_.liveChannels().size()) {
    id = s_.liveChannels()[s_.liveChannelIndex()].id;
  } else if (!s_.content().stremioStream) {
    id = s_.content().channelId.value_or(std::string());
  }
  // One read per id: known_ stops a repeat after a result, even an empty one, and loading_ stops a
  // second read while the first is running. Without this, each rebuild of the options panel would
  // start another read.
  if (id.empty() || known_.contains(id) || loading_[id]) return;
  detach(loadVariantsOf(std::move(id)), "Player");
}

QCoro::Task<void> PlayerQualitySwitch::loadVariantsOf(std::string channelId) {
  // The read can outlast this object, so self is tested after the await before a member is
  // touched. The channel id is taken by value and lives in the coroutine frame.
  QPointer<PlayerQualitySwitch> self(this);
  loading_[channelId] = true;
  std::vector<QualityVariant> variants;
  {
    auto reading = s_.facets().versions->readVariants(channelId);
    variants = co_await std::move(reading);
  }
  if (!self) co_return;
  loading_.erase(channelId);
  // The cache entry must be in place before the rebuild below, since the rebuilt entry looks it up
  // through knownVariants; otherwise the choice would stay hidden.
  known_[channelId] = std::move(variants);
  // An options panel opened meanwhile learns whether quality choice applies.
  if (s_.facets().panels->kind() == PlayerPanels::Kind::Options)
    s_.facets().panels->options()->rebuild();
}

// Null means the channel has not been read yet, while an empty list means it was read and has no
// versions. The pointer leads into known_, so use it at once and don't keep it across an await
// that may replace the entry.
const std::vector<QualityVariant>* PlayerQualitySwitch::knownVariants(
    const std::string& channelId) const {
  auto it = known_.find(channelId);
  return it != known_.end() ? &it->second : nullptr;
}

bool PlayerQualitySwitch::hasQualityVariants() const {
  if (s_.content().stremioStream) return true;
  const std::string id = s_.content().channelId.value_or(std::string());
  if (id.empty()) return false;
  const std::vector<QualityVariant>* variants = knownVariants(id);
  // The list includes the playing version, so a size of 1 means there is nothing to switch to; 2
  // is the smallest list that offers a choice.
  return variants && variants->size() > 1;
}

// Decides by the list entry: an add-on channel, known by its source id prefix, always offers the
// choice, while the others need at least two cached versions. An index past the end of the list
// gives false.
bool PlayerQualitySwitch::hasLiveQualityVariants() const {
  if (!s_.screen().isLive || !s_.screen().hasLiveList() ||
      s_.liveChannelIndex() >= s_.liveChannels().size()) {
    return false;
  }
  const Channel& channel = s_.liveChannels()[s_.liveChannelIndex()];
  if (channel.sourceId.starts_with("stremio-live:")) return true;
  const std::vector<QualityVariant>* variants = knownVariants(channel.id);
  return variants && variants->size() > 1;
}

// ---- Pickers ----

QCoro::Task<std::map<std::string, int64_t>> PlayerQualitySwitch::readPriorityOrder() {
  std::map<std::string, int64_t> order;
  if (!s_.services().quality.sourcePriorities) co_return order;
  try {
    auto reading = s_.services().quality.sourcePriorities();
    order = co_await std::move(reading);
  } catch (...) {
    // A failed read counts as no order at all. sortForPicker then gives every version priority 0,
    // so the picker still opens, sorted by quality and name.
    order.clear();
  }
  co_return order;
}

// Brackets the whole picker between beginPlayerPanel and endPlayerPanel. The inner coroutine has
// several early returns, and keeping the bracket out here closes the panel state for each of them,
// and for an exception, which is passed on to the caller.
QCoro::Task<void> PlayerQualitySwitch::showQualityPicker() {
  QPointer<PlayerQualitySwitch> self(this);
  s_.facets().controls->beginPlayerPanel();
  try {
    auto showing = showQualityPickerInner();
    co_await std::move(showing);
  } catch (...) {
    if (self) s_.facets().controls->endPlayerPanel();
    throw;
  }
  if (self) s_.facets().controls->endPlayerPanel();
}

QCoro::Task<void> PlayerQualitySwitch::showQualityPickerInner() {
  PlayerSession* s = &s_;
  // Taken before the first await. If the session moves to other content while the versions load or
  // the picker is open, the number no longer matches and the choice is dropped instead of being
  // applied to the new title.
  QPointer<PlayerSession> guard(s);
  // The content this picker is for; touch gestures stop.
  const uint64_t generation = s->contentGeneration();
  s->facets().input->cancelTouchGestures();
  auto restartHide = [guard] {
    if (guard && guard->alive()) guard->facets().controls->startHideTimer();
  };
  // Add-on streams have their own picker.
  if (s->content().stremioStream) {
    auto picking = s->facets().addonStreams->showStremioQualityPicker();
    co_await std::move(picking);
    co_return;
  }
  // The versions of this title, read fresh while the controls stay up.
  const std::string contentId = s->content().channelId.value_or(std::string());
  if (contentId.empty()) co_return;
  s->facets().controls->cancelHideTimer();
  std::vector<QualityVariant> variants;
  if (s->services().quality.variants) {
    try {
      auto reading = s->services().quality.variants(contentId);
      variants = co_await std::move(reading);
    } catch (...) {
      restartHide();
      throw;
    }
  }
  if (!guard) co_return;
  PlayerQualitySwitch& self = *this;
  // The fresh list replaces the cached one, so the options entry judges by the same versions the
  // picker shows.
  self.known_[contentId] = variants;
  // More than one version, still for the same content: the user picks, sources in priority order.
  auto current = [&] {
    return guard && !guard->isDisposed() && guard->contentGeneration() == generation;
  };
  if (variants.size() > 1 && current()) {
    std::map<std::string, int64_t> order;
    {
      auto reading = self.readPriorityOrder();
      order = co_await std::move(reading);
    }
    if (!current()) co_return;
    // The picker; back returns to the options panel.
    std::optional<QualityVariant> chosen;
    {
      auto picking = showPlayerQualityPicker(guard->facets().versions->currentChannelId(), variants,
                                             order, [guard] {
                                               if (guard)
                                                 guard->facets().controls->openPlayerOptions();
                                             });
      chosen = co_await std::move(picking);
    }
    // A version chosen for the same content plays.
    if (chosen && current()) {
      // Goes through the playback-change guard of the session rather than calling
      // switchQualityVariantNow directly.
      auto switching = switchQualityVariant(*chosen);
      co_await std::move(switching);
    }
  }
  // The controls hide again as usual.
  restartHide();
}

QCoro::Task<void> PlayerQualitySwitch::showLiveQualityPicker() {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  // The panel stays up for the whole choice, over the channel playing now.
  s->facets().input->cancelTouchGestures();
  s->facets().controls->beginPlayerPanel();
  auto endPanel = [guard] {
    if (guard) guard->facets().controls->endPlayerPanel();
  };
  if (s->liveChannelIndex() >= s->liveChannels().size()) {
    endPanel();
    co_return;
  }
  // A copy, not a reference: the list of live channels may change during the awaits below, and a
  // reference into it could then dangle.
  const Channel channel = s->liveChannels()[s->liveChannelIndex()];
  s->facets().controls->cancelHideTimer();
  // Add-on live channels have their own picker.
  if (channel.sourceId.starts_with("stremio-live:")) {
    auto picking = s->facets().addonStreams->showStremioQualityPicker();
    co_await std::move(picking);
    endPanel();
    co_return;
  }
  // The versions of this channel.
  std::vector<QualityVariant> variants;
  if (s->services().quality.variants) {
    try {
      auto reading = s->services().quality.variants(channel.id);
      variants = co_await std::move(reading);
    } catch (...) {
      endPanel();
      throw;
    }
  }
  // More than one version: the user picks; after a switch the controls show again.
  if (guard && !guard->isDisposed() && variants.size() > 1) {
    known_[channel.id] = variants;
    std::map<std::string, int64_t> order;
    {
      auto reading = readPriorityOrder();
      order = co_await std::move(reading);
    }
    if (guard && !guard->isDisposed()) {
      // The version on air can differ from the list entry after an earlier switch, so the active
      // id decides which row is marked current. The id of the list entry serves only when no
      // active id is set.
      const std::string current = guard->activeChannelId().value_or(channel.id);
      std::optional<QualityVariant> chosen;
      {
        auto picking = showPlayerQualityPicker(current, variants, order, [guard] {
          if (guard) guard->facets().controls->openPlayerOptions();
        });
        chosen = co_await std::move(picking);
      }
      if (chosen && guard && !guard->isDisposed()) {
        {
          auto switching = switchLiveQualityVariant(*chosen);
          co_await std::move(switching);
        }
        if (guard && !guard->isDisposed()) guard->facets().controls->showControlsAndResetTimer();
      }
    }
  }
  // The panel closes however the choice ended.
  endPanel();
}

std::vector<QualityVariant> PlayerQualitySwitch::sortForPicker(
    std::vector<QualityVariant> variants, const std::map<std::string, int64_t>& priorityOrder) {
  // A source without a priority goes behind sources numbered without gaps. With {a: 0, b: 1} the
  // value is 3, so an unlisted source c sorts after both. With an empty map all versions get 0 and
  // priority decides nothing.
  const int64_t missing = static_cast<int64_t>(priorityOrder.size()) + 1;
  auto priorityOf = [&](const QualityVariant& v) -> int64_t {
    if (priorityOrder.empty()) return 0;
    auto it = priorityOrder.find(v.sourceId);
    return it != priorityOrder.end() ? it->second : missing;
  };
  // A smaller rank comes first, and later keys count only on a tie: of two versions with equal
  // rank, the one whose source has priority 1 precedes the one with priority 2 whatever their
  // names. The stable sort keeps versions equal in all three keys in the order they came.
  std::stable_sort(variants.begin(), variants.end(),
                   [&](const QualityVariant& a, const QualityVariant& b) {
                     const double ra = pickerQualityRank(a.quality);
                     const double rb = pickerQualityRank(b.quality);
                     if (ra != rb) return ra < rb;
                     const int64_t pa = priorityOf(a);
                     const int64_t pb = priorityOf(b);
                     if (pa != pb) return pa < pb;
                     return a.name < b.name;
                   });
  return variants;
}

// Shows the same picker without a playing version: the empty current id leaves no row marked. It
// is not a coroutine itself but hands on the picker's task, whose by-value parameters own the
// data.
QCoro::Task<std::optional<QualityVariant>> PlayerQualitySwitch::showChannelVersionsPicker(
    std::vector<QualityVariant> variants, const std::vector<std::string>& priorityOrder) {
  std::map<std::string, int64_t> order;
  for (size_t i = 0; i < priorityOrder.size(); ++i) {
    // The position in the list becomes the priority, and emplace keeps the first one on a
    // duplicate: {a, b, a} gives a = 0 and b = 1.
    order.emplace(priorityOrder[i], static_cast<int64_t>(i));
  }
  return showPlayerQualityPicker(std::string(), std::move(variants), std::move(order));
}

// The picker's state lies in members that the panel reads and choose() writes, so one picker can
// be open at a time. The coroutine fills pickerVariants_ and rows_, waits for the panel to close,
// and then takes the answer from chosen_.
QCoro::Task<std::optional<QualityVariant>> PlayerQualitySwitch::showPlayerQualityPicker(
    std::string currentChannelId, std::vector<QualityVariant> variants,
    std::map<std::string, int64_t> sourcePriorityOrder, std::function<void()> onBack) {
  // A single version is no choice.
  if (variants.size() < 2) co_return std::nullopt;
  QPointer<PlayerQualitySwitch> self(this);
  // Best quality first, then source priority, then name.
  pickerVariants_ = sortForPicker(std::move(variants), sourcePriorityOrder);
  // Labels that tell the versions apart.
  std::vector<VariantLabelEntry> entries;
  for (const QualityVariant& v : pickerVariants_) {
    // The raw name is preferred because the labels are built from it; the display name steps in
    // only when there is none.
    entries.push_back({v.quality, v.languageTag, v.rawName.value_or(v.name), ""});
  }
  const std::vector<std::string> labels = buildVariantLabels(entries);
  // One row per version; the one playing is marked current and takes the focus.
  std::vector<PlayerChoiceRow> rows;
  int focus = 0;
  for (size_t i = 0; i < pickerVariants_.size(); ++i) {
    const QualityVariant& v = pickerVariants_[i];
    std::string text = i < labels.size() ? labels[i] : std::string();
    // The text falls back from label to quality to name, and the source is appended last. A
    // version with an empty label, quality "1080p" and source name "Home" reads "1080p · Home".
    if (text.empty()) text = v.quality;
    if (text.empty()) text = v.name;
    if (!v.sourceName.empty()) text += " · " + v.sourceName;
    const bool isCurrent = !currentChannelId.empty() && v.channelId == currentChannelId;
    if (isCurrent) focus = static_cast<int>(i);
    // The row's value is its index in pickerVariants_ as text, which is also what setSelectedValue
    // gets below. Rows and versions must therefore keep the same order.
    rows.push_back(
        {QString::fromStdString(text), QString::number(i),
         isCurrent ? PlayerChoiceRowsModel::Icon::Current : PlayerChoiceRowsModel::Icon::Other});
  }
  rows_->setRows(std::move(rows));
  // focus is 0 both when the first row is playing and when no row matched, so the id is compared
  // again. Without a match nothing is selected, but the first row still takes the focus.
  if (!currentChannelId.empty() && rows_->count() > 0 &&
      pickerVariants_[static_cast<size_t>(focus)].channelId == currentChannelId) {
    rows_->setSelectedValue(QString::number(focus));
  } else {
    rows_->clearSelection();
  }
  initialFocusRow_ = focus;
  // Clears an answer left from before, so that closing the panel without a choice gives none.
  chosen_.reset();
  emit pickerChanged();
  // The panel answers with the chosen row, or nothing when closed without one.
  PlayerPanels::Spec spec;
  spec.kind = PlayerPanels::Kind::Quality;
  spec.title = AppLocalizations::instance().chooseQuality();
  spec.width = kPickerWidth;
  spec.showFooter = true;
  spec.model = this;
  spec.onBack = std::move(onBack);
  auto showing = s_.facets().panels->showPlayerPanel(std::move(spec));
  co_await std::move(showing);
  if (!self) co_return std::nullopt;
  std::optional<QualityVariant> answer = std::move(chosen_);
  // Moving from an optional leaves it engaged, so it has to be reset explicitly.
  chosen_.reset();
  co_return answer;
}

// The choice is stored before the panel closes, because closing is what lets
// showPlayerQualityPicker go on and read chosen_. A row out of range is ignored and leaves the
// panel open.
void PlayerQualitySwitch::choose(int row) {
  if (row < 0 || row >= static_cast<int>(pickerVariants_.size())) return;
  chosen_ = pickerVariants_[static_cast<size_t>(row)];
  s_.facets().panels->close();
}

// ---- Switching ----

QCoro::Task<void> PlayerQualitySwitch::switchQualityVariant(QualityVariant variant) {
  QPointer<PlayerSession> guard(&s_);
  // The action may start late, so it looks up the facet through the guarded session and captures
  // the version by value. A coroutine lambda reads its captures from the closure, not from its own
  // frame, so the function object has to live until the task ends.
  std::function<QCoro::Task<void>()> action = [guard, variant]() -> QCoro::Task<void> {
    if (!guard) co_return;
    auto switching = guard->facets().qualitySwitch->switchQualityVariantNow(variant);
    co_await std::move(switching);
  };
  auto running = s_.withPlaybackChange(std::move(action));
  co_await std::move(running);
}

// Gives the slot back to the copy that is still playing after a switch was declined or refused. It
// runs detached and its result is not read. The force flag is the one moveLiveSlotToVariant sets
// after the viewer agreed in the dialog. Without a slot service or channel id nothing happens.
void PlayerQualitySwitch::reRegisterPlaying(std::string channelId, std::string sourceId,
                                            std::optional<std::string> profileId,
                                            std::string deviceName) {
  std::shared_ptr<StreamConcurrencyService> slotService = s_.services().streamSlots;
  if (!slotService || channelId.empty()) return;
  StreamStartOptions options;
  options.deviceName = std::move(deviceName);
  options.forceExternal = true;
  // Captures nothing and takes everything as parameters, because the closure is gone when this
  // method returns while the coroutine may still be waiting. The shared pointer in its frame keeps
  // the slot service alive until then.
  auto run = [](std::shared_ptr<StreamConcurrencyService> slotService, std::string channelId,
                std::optional<std::string> profileId, std::optional<std::string> sourceId,
                StreamStartOptions options) -> QCoro::Task<void> {
    auto starting = slotService->startStream(channelId, profileId, sourceId, options);
    co_await std::move(starting);
  };
  detach(run(slotService, std::move(channelId), std::move(profileId),
             sourceId.empty() ? std::nullopt : std::optional<std::string>(sourceId),
             std::move(options)),
         "Player");
}

QCoro::Task<void> PlayerQualitySwitch::seekAfterOpen(uint64_t contentGeneration,
                                                     Duration position) {
  QPointer<PlayerSession> guard(&s_);
  auto waiting = s_.clock().delay(kSeekAfterOpen);
  co_await std::move(waiting);
  // During the wait the viewer may have moved on to another title; without the generation check,
  // that title would jump to the old one's position.
  if (!guard || guard->isDisposed() || guard->contentGeneration() != contentGeneration) co_return;
  auto seeking = guard->facets().seek->seekToPosition(position);
  co_await std::move(seeking);
}

// The order matters: the URL is resolved before anything is reset, so a version without one leaves
// playback as it is. The resume position is read while the old version still plays, and the slot
// moves before the new version is adopted, so a refusal leaves the player untouched.
QCoro::Task<void> PlayerQualitySwitch::switchQualityVariantNow(QualityVariant variant) {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  // The content this switch is for; touch gestures stop.
  const uint64_t generation = s->contentGeneration();
  s->facets().input->cancelTouchGestures();
  auto current = [&] {
    return guard && !guard->isDisposed() && guard->contentGeneration() == generation;
  };
  // The version playing now is no switch.
  const std::string playing = s->facets().versions->currentChannelId();
  // Returns before the resets, so picking the row that is already playing keeps the state of the
  // ladder and of the fallback.
  if (variant.channelId == playing) co_return;
  // Add-on versions open their stream directly.
  if (variant.isAddon()) {
    auto switching = switchToStremioVariant(variant);
    co_await std::move(switching);
    co_return;
  }
  // The URL of the chosen version.
  std::optional<std::string> url;
  {
    auto resolving = s->facets().versions->resolveUrl(variant);
    url = co_await std::move(resolving);
  }
  if (!url || !current()) co_return;
  // Fallback and ladder start over; a title resumes where it was.
  s->facets().sourceFallback->resetSourceFallbackState();
  if (PlayerQualityLadder* ladder = s->facets().qualityLadder) ladder->resetQualityLadder();
  const bool live = s->screen().isLive;
  const Duration resume =
      live ? Duration::zero() : s->facets().sourceFallback->switchResumePosition();
  // The copy that plays now, registered again when the switch is declined
  // or refused.
  std::vector<QualityVariant> variants;
  {
    auto reading = s->facets().versions->readVariants(playing);
    variants = co_await std::move(reading);
  }
  if (!current()) co_return;
  // The screen's source is only the starting value: after an earlier switch the playing copy may
  // come from another source, which its entry in the version list then supplies.
  std::string playingSource = s->screen().sourceId.value_or(std::string());
  for (const QualityVariant& v : variants) {
    if (v.channelId == playing) playingSource = v.sourceId;
  }
  // The stream slot follows the version.
  if (s->services().streamSlots && !NativePlayerLauncher::isLocalFile(*url)) {
    auto moving = moveSlotToVariant(variant, variants, playing, playingSource, generation);
    // False means the switch ends here. Where the viewer declined or the slot was refused, the old
    // copy has already been registered again.
    if (!co_await std::move(moving)) co_return;
  }
  // The version opens; a title seeks back to where it was.
  if (!guard || !guard->alive()) co_return;
  guard->facets().versions->adoptVariant(variant, *url);
  guard->facets().events->subscribeMediaInfo();
  {
    StreamHeaders headers;
    headers.set("User-Agent", kDefaultPlayerUserAgent);
    PlayerOpenOptions options;
    options.isLive = live;
    auto opening =
        guard->facets().opening->openPlayer(*url, std::move(headers), std::move(options));
    co_await std::move(opening);
  }
  if (!guard) co_return;
  // Detached, so that saving the choice does not delay the seek below; the task holds its own copy
  // of the version.
  detach(persistInPlayerQualitySwitch(variant), "Player");
  if (!live && resume > Duration::zero()) {
    auto seeking = seekAfterOpen(generation, resume);
    co_await std::move(seeking);
  }
}

// Returns whether the new version may open. The reference parameters live in the frame of
// switchQualityVariantNow, which awaits this task, so it must not be detached.
QCoro::Task<bool> PlayerQualitySwitch::moveSlotToVariant(
    const QualityVariant& variant, const std::vector<QualityVariant>& variants,
    const std::string& playing, const std::string& playingSource, uint64_t generation) {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  auto current = [&] {
    return guard && !guard->isDisposed() && guard->contentGeneration() == generation;
  };
  std::shared_ptr<StreamConcurrencyService> slotService = s->services().streamSlots;
  bool abandon = false;
  try {
    std::optional<std::string> profileId;
    std::string deviceName;
    {
      // From here on the playing copy has no registration, which is why a decline or a refusal
      // below has to go through reRegisterPlaying.
      auto stopping = slotService->stopStream();
      co_await std::move(stopping);
    }
    if (!current()) co_return false;
    if (s->services().currentProfileId) {
      auto reading = s->services().currentProfileId();
      profileId = co_await std::move(reading);
      if (!current()) co_return false;
    }
    if (s->services().deviceName) {
      auto reading = s->services().deviceName();
      deviceName = co_await std::move(reading);
      if (!current()) co_return false;
    }
    // A subscription in use outside the application asks first; declined, the playing copy
    // registers again.
    if (!variant.sourceId.empty() && s->services().xtreamCredentials) {
      auto asking =
          confirmExternalUse(variant, *slotService, playing, playingSource, profileId, deviceName);
      if (!co_await std::move(asking)) co_return false;
      if (!current()) co_return false;
    }
    // The other copies go along as alternatives of the slot.
    StreamStartOptions options;
    options.deviceName = deviceName;
    {
      auto building = s->facets().versions->alternativesFor(variants, variant.channelId);
      options.alternatives = co_await std::move(building);
      if (!current()) co_return false;
    }
    // Refused, the playing copy registers again and the switch stops.
    StreamStartResult result;
    {
      auto starting = slotService->startStream(
          variant.channelId, profileId,
          variant.sourceId.empty() ? std::nullopt : std::optional<std::string>(variant.sourceId),
          options);
      result = co_await std::move(starting);
    }
    if (!result.allowed && guard && !guard->isDisposed()) {
      reRegisterPlaying(playing, playingSource, profileId, deviceName);
      abandon = true;
    }
  } catch (...) {
    // A failure while moving the slot does not stop the switch: the version opens anyway as long
    // as the session exists. Only a refusal, a decline or changed content ends it.
    abandon = false;
  }
  co_return !abandon && guard;
}

// False comes only from a viewer who declined. Missing credentials, a source not in use and a
// failed probe all give true, so a broken check does not block the switch. The slot service is a
// reference held alive by the caller's shared pointer.
QCoro::Task<bool> PlayerQualitySwitch::confirmExternalUse(
    const QualityVariant& variant, StreamConcurrencyService& slotService,
    const std::string& playing, const std::string& playingSource,
    const std::optional<std::string>& profileId, const std::string& deviceName) {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  try {
    std::optional<XtreamCredentials> credentials;
    {
      auto reading = s->services().xtreamCredentials(variant.sourceId);
      credentials = co_await std::move(reading);
    }
    bool inUse = false;
    if (credentials && guard) {
      auto checking = slotService.checkExternalUse(variant.sourceId, *credentials);
      inUse = co_await std::move(checking);
    }
    if (inUse && guard && !guard->isDisposed()) {
      bool proceed = false;
      {
        auto asking = guard->facets().externalUseDialog->ask();
        proceed = co_await std::move(asking);
      }
      if (!proceed) {
        if (guard) {
          reRegisterPlaying(playing, playingSource, profileId, deviceName);
        }
        co_return false;
      }
      slotService.clearExternalUseCache();
    }
  } catch (const std::exception& e) {
    if (guard) guard->debug(std::string("[Player] external-use probe failed: ") + e.what());
  }
  co_return true;
}

// The version carries its own URL and headers, so nothing is resolved, no slot is moved and no
// default User-Agent is set. An empty URL returns before the resets.
QCoro::Task<void> PlayerQualitySwitch::switchToStremioVariant(QualityVariant variant) {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  const uint64_t generation = s->contentGeneration();
  s->facets().input->cancelTouchGestures();
  if (variant.streamUrl.empty() || !s->alive()) co_return;
  s->facets().sourceFallback->resetSourceFallbackState();
  if (PlayerQualityLadder* ladder = s->facets().qualityLadder) ladder->resetQualityLadder();
  const bool live = s->screen().isLive;
  const Duration resume =
      live ? Duration::zero() : s->facets().sourceFallback->switchResumePosition();
  s->facets().versions->adoptVariant(variant, variant.streamUrl);
  s->facets().events->subscribeMediaInfo();
  {
    StreamHeaders headers;
    for (const auto& [name, value] : variant.headers) headers.set(name, value);
    PlayerOpenOptions options;
    options.isLive = live;
    auto opening =
        s->facets().opening->openPlayer(variant.streamUrl, std::move(headers), std::move(options));
    co_await std::move(opening);
  }
  if (!guard || live || resume <= Duration::zero()) co_return;
  auto seeking = seekAfterOpen(generation, resume);
  co_await std::move(seeking);
}

QCoro::Task<void> PlayerQualitySwitch::switchLiveQualityVariant(QualityVariant variant) {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  auto mounted = [&] { return guard && !guard->isDisposed(); };
  // The channel playing now; its own version is no switch.
  if (s->liveChannelIndex() >= s->liveChannels().size()) co_return;
  // Copied before the switch and used to the end: the list entry may be replaced by
  // applyLiveSourceSwitch, while the group key saved last must be that of the channel the viewer
  // chose from.
  const Channel reference = s->liveChannels()[s->liveChannelIndex()];
  const std::string playing = s->activeChannelId().value_or(reference.id);
  if (variant.channelId == playing) co_return;
  // The URL of the chosen version.
  std::optional<std::string> url;
  {
    auto resolving = s->facets().versions->resolveUrl(variant);
    url = co_await std::move(resolving);
  }
  if (!url || !mounted()) co_return;
  // Fallback and ladder start over.
  s->facets().sourceFallback->resetSourceFallbackState();
  if (PlayerQualityLadder* ladder = s->facets().qualityLadder) ladder->resetQualityLadder();
  // The stream slot follows the version.
  if (s->services().streamSlots) {
    auto moving = moveLiveSlotToVariant(variant, reference, playing);
    if (!co_await std::move(moving)) co_return;
  }
  // The version opens in place of the one playing.
  if (!guard || !guard->alive()) co_return;
  s->setStreamUrlOverride(*url);
  // The resolved URL belongs to the version being left, so it is cleared along with setting the
  // new override.
  s->setResolvedLiveUrl(std::nullopt);
  s->setActiveChannelId(variant.channelId);
  s->facets().tracks->resetPreferenceFlags();
  s->facets().events->subscribeMediaInfo();
  // Marks the time while the stream opens; switchStremioLiveVariant refuses to start as long as
  // the mark is set.
  s->facets().liveZapping->markSwitchInFlight(true);
  s->refresh();
  {
    StreamHeaders headers;
    headers.set("User-Agent", kDefaultPlayerUserAgent);
    PlayerOpenOptions options;
    options.isLive = true;
    auto opening = s->facets().opening->openPlayer(*url, std::move(headers), std::move(options));
    co_await std::move(opening);
  }
  if (!guard) co_return;
  guard->facets().liveZapping->markSwitchInFlight(false);
  guard->refresh();
  // The list entry becomes the copy the backend chose; a failure there changes nothing.
  try {
    auto applying = guard->facets().liveZapping->applyLiveSourceSwitch(variant.channelId);
    co_await std::move(applying);
  } catch (...) {
  }
  // The channel group remembers the chosen quality and source.
  const std::string key = reference.effectiveLiveGroupKey();
  if (!key.empty()) {
    detach(TokenStorage::saveLiveQualityPreference(key, variant.quality, variant.sourceId),
           "Player");
  }
}

// Unlike moveSlotToVariant, this reads the versions itself and passes the credentials to
// startStream, whose result reports use outside the application. The dialog thus comes after a
// first refused start, not before it.
QCoro::Task<bool> PlayerQualitySwitch::moveLiveSlotToVariant(const QualityVariant& variant,
                                                             const Channel& reference,
                                                             const std::string& playing) {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  auto mounted = [&] { return guard && !guard->isDisposed(); };
  std::shared_ptr<StreamConcurrencyService> slotService = s->services().streamSlots;
  bool abandon = false;
  try {
    std::vector<QualityVariant> variants;
    {
      auto reading = s->facets().versions->readVariants(reference.id);
      variants = co_await std::move(reading);
    }
    std::string playingSource = reference.sourceId;
    for (const QualityVariant& v : variants) {
      if (v.channelId == playing) playingSource = v.sourceId;
    }
    {
      auto stopping = slotService->stopStream();
      co_await std::move(stopping);
    }
    std::optional<std::string> profileId;
    if (mounted() && s->services().currentProfileId) {
      auto reading = s->services().currentProfileId();
      profileId = co_await std::move(reading);
    }
    std::string deviceName;
    if (mounted() && s->services().deviceName) {
      auto reading = s->services().deviceName();
      deviceName = co_await std::move(reading);
    }
    StreamStartOptions options;
    options.deviceName = deviceName;
    if (mounted() && s->services().xtreamCredentials && !variant.sourceId.empty()) {
      try {
        auto reading = s->services().xtreamCredentials(variant.sourceId);
        options.xtreamCredentials = co_await std::move(reading);
      } catch (...) {
        // Without readable credentials the start goes ahead without them.
        options.xtreamCredentials.reset();
      }
    }
    if (mounted()) {
      auto building = s->facets().versions->alternativesFor(variants, variant.channelId);
      options.alternatives = co_await std::move(building);
    }
    StreamStartResult result;
    {
      auto starting =
          slotService->startStream(variant.channelId, profileId, variant.sourceId, options);
      result = co_await std::move(starting);
    }
    // Example: the first start returns not allowed with externalUse set. If the viewer agrees, a
    // second, forced start replaces the result, and if that is allowed the switch goes on. If the
    // viewer declines, the first result stands and the check below registers the old copy again.
    if (!result.allowed && result.externalUse && mounted()) {
      bool proceed = false;
      {
        auto asking = guard->facets().externalUseDialog->ask();
        proceed = co_await std::move(asking);
      }
      if (proceed && guard) {
        options.forceExternal = true;
        auto starting =
            slotService->startStream(variant.channelId, profileId, variant.sourceId, options);
        result = co_await std::move(starting);
      }
    }
    if (!result.allowed && mounted()) {
      reRegisterPlaying(playing, playingSource, profileId, deviceName);
      abandon = true;
    }
  } catch (...) {
    abandon = false;
  }
  co_return !abandon && guard;
}

QCoro::Task<void> PlayerQualitySwitch::switchStremioLiveVariant(QualityVariant variant) {
  PlayerSession* s = &s_;
  PlayerLiveZapping* zapping = s->facets().liveZapping;
  // Does nothing while another live switch is opening, so two openings don't overlap.
  if (!zapping || zapping->switchInFlight() || !s->alive()) co_return;
  const std::optional<std::string>& installation = s->stremioLiveInstallationId();
  if (installation && s->services().live.addonInstallationDisabled &&
      s->services().live.addonInstallationDisabled(*installation)) {
    co_return;
  }
  s->facets().sourceFallback->resetSourceFallbackState();
  if (PlayerQualityLadder* ladder = s->facets().qualityLadder) ladder->resetQualityLadder();
  // A version without headers clears those of the previous stream, which would otherwise go along
  // with the new URL.
  s->setAddonLiveHeaders(variant.headers.empty()
                             ? std::nullopt
                             : std::optional<std::map<std::string, std::string>>(variant.headers));
  s->facets().tracks->addonSubtitles()->setSubtitles(
      PlayerTracks::mergeAddonSubtitles(variant.stremioSubtitles));
  // Both URLs must be set before initLiveStream, which takes no URL argument and opens from the
  // session's state.
  s->setStreamUrlOverride(variant.streamUrl);
  s->setResolvedLiveUrl(variant.streamUrl);
  auto opening = zapping->initLiveStream();
  co_await std::move(opening);
}

// Remembers the chosen version for the title. The session is read only before the first await, so
// no QPointer is held; a use of s_ after that point would need one. Failures are swallowed, since
// playback does not depend on the memory.
QCoro::Task<void> PlayerQualitySwitch::persistInPlayerQualitySwitch(QualityVariant variant) {
  const std::string channelId = s_.content().channelId.value_or(std::string());
  if (channelId.empty() || !s_.services().nativePlayerIdentity) co_return;
  try {
    nlohmann::json identity;
    {
      auto reading = s_.services().nativePlayerIdentity(channelId);
      identity = co_await std::move(reading);
    }
    // An id that is missing or not an integer becomes 0: a "tmdb_id" given as the text "42" counts
    // as none. An identity that is not a JSON object makes value() below throw, and nothing is
    // saved.
    const int64_t tmdbId = identity.contains("tmdb_id") && identity["tmdb_id"].is_number_integer()
                               ? identity["tmdb_id"].get<int64_t>()
                               : 0;
    const std::string type = identity.value("content_type", std::string());
    // An empty quality is passed as no value, which leaves the version's name as the only text to
    // judge by.
    const std::string label =
        resolveQuality(variant.quality.empty() ? std::nullopt : std::optional(variant.quality),
                       variant.name, "", {});
    auto saving = rememberWatchedVersion(tmdbId, type, variant.channelId,
                                         enrichedQualityLabel(label, variant.languageTag));
    co_await std::move(saving);
  } catch (...) {
  }
}

}  // namespace ombrix
