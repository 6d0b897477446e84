/*
 * Shows an information overlay once playback has stayed paused and undisturbed for a delay.
 * Session changes run evaluate, which compares a small snapshot and calls schedule only when
 * something relevant differs; the timer then checks the conditions again before showing.
 * Separately, loadMetadata fetches localized details for the current content, and the text getters
 * fall back to the content's title or to empty strings without them.
 */
#include "core/player/pause_info_overlay_model.h"

#include <QPointer>

#include "base/async/async.h"
#include "core/player/next_episode_popup_model.h"
#include "core/player/player_controls.h"
#include "core/player/player_input.h"
#include "core/player/player_progress.h"
#include "core/player/player_seek.h"
#include "core/player/player_statistics.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// A missing key, a value that is not a string and whitespace alone all read as absent. Other text
// is returned untrimmed.
std::optional<std::string> detailText(const nlohmann::json& details, const char* key) {
  auto it = details.find(key);
  if (it == details.end() || !it->is_string()) return std::nullopt;
  const std::string text = it->get<std::string>();
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
  return text;
}

// Reads the plain key and its language variants, for example "title", "title_fr", "title_es" and
// "title_tr".
void mergeInto(LocalizedText& field, const nlohmann::json& details, const std::string& key) {
  LocalizedText taken;
  taken.base = detailText(details, key.c_str());
  taken.fr = detailText(details, (key + "_fr").c_str());
  taken.es = detailText(details, (key + "_es").c_str());
  taken.tr = detailText(details, (key + "_tr").c_str());
  field.overlay(taken);
}

QString blankless(const std::optional<std::string>& text) {
  if (!text) return {};
  return QString::fromStdString(*text).trimmed();
}

}  // namespace

// Works on a copy, so the given channel is untouched. Details that are not an object, such as
// null, return the copy unchanged.
Channel mergePlayerPauseMetadata(const Channel& channel, const nlohmann::json& details) {
  Channel merged = channel;
  if (!details.is_object()) return merged;
  mergeInto(merged.tmdbTitle, details, "title");
  mergeInto(merged.tmdbOverview, details, "overview");
  mergeInto(merged.tmdbLogoUrl, details, "logo_url");
  return merged;
}

PauseInfoOverlayModel::PauseInfoOverlayModel(PlayerSession& state) : QObject(&state), s_(state) {
  connect(&state, &PlayerSession::changed, this, &PauseInfoOverlayModel::evaluate);
}

PauseInfoOverlayModel::~PauseInfoOverlayModel() = default;

// The language set for the series services wins; when empty, the application's own language is
// used.
std::string PauseInfoOverlayModel::language() const {
  const std::string& code = s_.services().series.languageCode;
  return code.empty() ? AppLocalizations::instance().languageCode() : code;
}

bool PauseInfoOverlayModel::applies() const {
  return !s_.screen().isLive && !s_.facets().seek->isReplay();
}

bool PauseInfoOverlayModel::nextEpisodePopupVisible() const {
  const NextEpisodePopupModel* popup = s_.facets().nextEpisodePopup;
  return popup && popup->visible();
}

// Being paused is not enough: playback must have started and not ended, and no buffering, closing,
// error, visible controls or other overlay may be in the way. The popup counts too, so the two are
// not shown together.
bool PauseInfoOverlayModel::active() const {
  return applies() && !s_.isPlaying() && !s_.facets().controls->visible() &&
         s_.hasStartedPlayback() && !s_.facets().progress->hasReachedPlaybackEnd() &&
         !s_.isBuffering() && !s_.isClosing() && s_.facets().controls->openPanelCount() == 0 &&
         !s_.facets().statistics->shown() && !s_.facets().input->touchHelpVisible() &&
         !nextEpisodePopupVisible() && !s_.terminalErrorCode();
}

PauseMetadataKey PauseInfoOverlayModel::metadataKey() const {
  const PlayerContent& c = s_.content();
  PauseMetadataKey key;
  key.channelId = c.channelId;
  key.seriesTmdbId = s_.screen().seriesTmdbId;
  // One sign of an episode is enough: an episode id, a season or the "series" content type.
  // Everything else counts as a movie.
  key.type = c.episodeId || c.episodeSeason || c.playbackContentType == std::string("series")
                 ? "series"
                 : "movie";
  return key;
}

void PauseInfoOverlayModel::loadMetadata() {
  // Old metadata goes before the early return below, so content that loads none cannot show the
  // previous title or artwork.
  metadata_.reset();
  // Raised even when no load follows, which makes any reading still in flight out of date.
  const uint64_t generation = ++generation_;
  if (s_.screen().isLive || !s_.content().channelId || !s_.services().series.pauseMetadata) return;
  auto run = [](QPointer<PlayerSession> guard, PauseInfoOverlayModel* self, uint64_t generation,
                PauseMetadataKey key) -> QCoro::Task<void> {
    try {
      auto reading = guard->services().series.pauseMetadata(std::move(key));
      std::optional<Channel> channel = co_await std::move(reading);
      // If reading 3 finishes after loadMetadata has moved on to 4, its result is dropped. The
      // guard is tested first because self dies with the session.
      if (!guard || self->generation_ != generation) co_return;
      self->metadata_ = std::move(channel);
      emit self->changed();
    } catch (...) {
      // The content's own title stands in.
    }
  };
  detach(run(QPointer<PlayerSession>(&s_), this, generation, metadataKey()), "Player");
}

void PauseInfoOverlayModel::evaluate() {
  const bool nowActive = active();
  const bool appResumed = s_.facets().controls->appActive();
  const QString nowSubtitle = subtitle();
  // Without this comparison every session change would restart the delay and hide a visible
  // overlay. The subtitle is included so that a switch to another episode starts the wait afresh.
  if (nowActive == lastActive_ && nowSubtitle == lastSubtitle_ && appResumed == lastAppResumed_) {
    return;
  }
  lastActive_ = nowActive;
  lastSubtitle_ = nowSubtitle;
  lastAppResumed_ = appResumed;
  schedule();
}

// Hides the overlay and drops the pending timer first, so each relevant change costs a full new
// delay. A new timer starts only when the overlay is active and the application is in the
// foreground.
void PauseInfoOverlayModel::schedule() {
  timer_.reset();
  if (visible_) {
    visible_ = false;
    emit changed();
  }
  if (!lastActive_ || !lastAppResumed_) return;
  QPointer<PlayerSession> guard(&s_);
  timer_ = s_.clock().schedule(kDelay, [this, guard] {
    if (!guard) return;
    timer_.reset();
    // Asks for the live state instead of the stored snapshot, since conditions may have changed
    // without a session signal reaching evaluate.
    if (!active() || !s_.facets().controls->appActive()) return;
    visible_ = true;
    emit changed();
  });
}

QString PauseInfoOverlayModel::label() const {
  return AppLocalizations::instance().pauseWatching();
}

// A blank localized title is treated like missing metadata and gives way to the content's own
// title.
QString PauseInfoOverlayModel::title() const {
  if (metadata_) {
    const QString localized = QString::fromStdString(metadata_->localizedTitle(language()));
    if (!localized.trimmed().isEmpty()) return localized;
  }
  return QString::fromStdString(s_.content().title);
}

// For a series the content's title moves here, leaving title() for the name from the metadata. A
// movie has no subtitle.
QString PauseInfoOverlayModel::subtitle() const {
  return metadataKey().type == "series" ? QString::fromStdString(s_.content().title) : QString();
}

// Missing metadata, a missing text and a blank one all give an empty string, so the view has a
// single case to test.
QString PauseInfoOverlayModel::description() const {
  return metadata_ ? blankless(metadata_->localizedDescription(language())) : QString();
}

QString PauseInfoOverlayModel::logoUrl() const {
  return metadata_ ? blankless(metadata_->localizedLogoImage(language())) : QString();
}

QString PauseInfoOverlayModel::posterUrl() const {
  return metadata_ ? blankless(metadata_->localizedPosterImage(language())) : QString();
}

}  // namespace ombrix
