/*
 * Fills the audio and subtitle panel, carries its choices to the engine and saves them as track
 * preferences. The panel copies the engine's track lists when built and hands each valid pick to
 * the facet, which switches the track and stores the preference under the current scope. Add-on
 * subtitles take a longer path: they are merged from the content and a fetch, then loaded through
 * the session's playback change. Coroutines here outlive the moment they started in, so after a
 * wait they check that the facet still exists and, where the content matters, that the content
 * generation is unchanged. The panel, the style editor and the subtitle pack sheet are each
 * awaited until they close, and their state is put back afterwards.
 */
#include "core/player/player_tracks.h"

#include <set>

#include <QUrl>

#include "base/async/async.h"
#include "core/opensubtitles/opensubtitles_sheet_model.h"
#include "core/player/player_controls.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_input.h"
#include "core/player/player_opening.h"
#include "core/player/player_panels.h"
#include "core/player/unified_player.h"
#include "core/preferences/playback_track_preferences.h"
#include "core/preferences/token_storage.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

constexpr const char* kOff = "no";
constexpr const char* kAuto = "auto";

// "no" and "auto" are selection states rather than tracks, so lists and preference matching leave
// them out.
bool isRealTrack(const std::string& id) { return id != kOff && id != kAuto; }

// The engine takes "off" as a track like any other: the id "no" is what switches subtitles off,
// and the title is merely the localized text.
UnifiedSubtitleTrack offSubtitle() {
  return UnifiedSubtitleTrack{kOff, AppLocalizations::instance().subtitlesOff().toStdString(),
                              std::nullopt, false};
}

// Falls back from title to language to id, and a text of blanks counts as absent. A track with
// title "  " and language "eng" is labelled "eng".
QString subtitleLabel(const UnifiedSubtitleTrack& track) {
  auto trimmed = [](const std::optional<std::string>& text) {
    return text ? QString::fromStdString(*text).trimmed() : QString();
  };
  if (QString title = trimmed(track.title); !title.isEmpty()) return title;
  if (QString language = trimmed(track.language); !language.isEmpty()) return language;
  return QString::fromStdString(track.id);
}

// Saves without waiting: a failed save never undoes the engine's selection.
void saveLater(QCoro::Task<void> saving) { detach(std::move(saving), "Player"); }

// Saving takes a plain string, so a missing scope is stored under the empty one.
std::string scopeText(const std::optional<std::string>& scope) { return scope.value_or(""); }

}  // namespace

// ---- The panel ----

PlayerTracksPanel::PlayerTracksPanel(PlayerSession& state, uint64_t generation, QObject* parent)
    : QObject(parent),
      s_(state),
      generation_(generation),
      audioRows_(new PlayerChoiceRowsModel(this)),
      subtitleRows_(new PlayerChoiceRowsModel(this)) {
  // Rows and audio_ are filled in step, so a row number is also the index into audio_. chooseAudio
  // depends on that.
  std::vector<PlayerChoiceRow> audioRows;
  for (const UnifiedAudioTrack& track : state.facets().events->audioTracks()) {
    if (!isRealTrack(track.id)) continue;
    audio_.push_back(track);
    audioRows.push_back({QString::fromStdString(buildUnifiedAudioTrackLabel(track)),
                         QString::fromStdString(track.id)});
  }
  std::vector<PlayerChoiceRow> subtitleRows;
  // The "off" row comes first and has no entry in subtitles_, which puts subtitle rows one ahead
  // of the vector: row 1 is subtitles_[0].
  subtitleRows.push_back({AppLocalizations::instance().subtitlesOff(), kOff});
  for (const UnifiedSubtitleTrack& track : state.facets().events->subtitleTracks()) {
    if (!isRealTrack(track.id)) continue;
    subtitles_.push_back(track);
    subtitleRows.push_back({subtitleLabel(track), QString::fromStdString(track.id)});
  }
  audioRows_->setRows(std::move(audioRows));
  subtitleRows_->setRows(std::move(subtitleRows));

  // With no explicit audio track reported, the first track flagged as default is marked; without
  // such a flag no row is marked here.
  const UnifiedActiveTrack& active = state.facets().events->activeTrack();
  // The audio row shown as chosen.
  if (active.audio.id.empty() || active.audio.id == kAuto) {
    for (const auto& track : audio_) {
      if (track.isDefault) {
        audioRows_->setSelectedValue(QString::fromStdString(track.id));
        break;
      }
    }
  } else {
    audioRows_->setSelectedValue(QString::fromStdString(active.audio.id));
  }
  // The subtitle row shown as chosen.
  if (active.subtitle.id.empty() || active.subtitle.id == kOff) {
    // An empty id counts as off, unlike audio, where an empty id is treated as automatic.
    subtitleRows_->setSelectedValue(kOff);
  } else if (active.subtitle.id == kAuto) {
    for (const auto& track : subtitles_) {
      if (track.isDefault) {
        subtitleRows_->setSelectedValue(QString::fromStdString(track.id));
        break;
      }
    }
  } else {
    subtitleRows_->setSelectedValue(QString::fromStdString(active.subtitle.id));
  }
  // An add-on subtitle loaded from the panel before stays marked.
  if (const auto& url = state.facets().tracks->selectedAddonSubtitleUrl()) {
    // Runs after the engine's report has been applied, so the add-on's URL replaces whatever was
    // marked above.
    subtitleRows_->setSelectedValue(QString::fromStdString(*url));
  }
  // The row that takes the focus.
  if (!audio_.empty()) {
    // Focus starts in the audio list unless it is empty; the subtitle list always has its "off"
    // row to fall back on. A negative selected row becomes row 0.
    initialFocusList_ = FocusList::Audio;
    initialFocusRow_ = std::max(0, audioRows_->selectedRow());
  } else {
    initialFocusList_ = FocusList::Subtitle;
    initialFocusRow_ = std::max(0, subtitleRows_->selectedRow());
  }
}

AddonSubtitleTracksModel* PlayerTracksPanel::addonSubtitles() const {
  return s_.facets().tracks->addonSubtitles();
}

bool PlayerTracksPanel::showSubtitlePacks() const { return !s_.screen().isLive; }

void PlayerTracksPanel::chooseAudio(int row) {
  if (row < 0 || row >= static_cast<int>(audio_.size())) return;
  const UnifiedAudioTrack track = audio_[static_cast<size_t>(row)];
  audioRows_->setSelectedValue(QString::fromStdString(track.id));
  s_.facets().tracks->selectAudio(track);
}

void PlayerTracksPanel::chooseSubtitle(int row) {
  // The upper bound is inclusive because of the leading "off" row: with 3 tracks the valid rows
  // are 0 to 3, and row 3 picks subtitles_[2].
  if (row < 0 || row > static_cast<int>(subtitles_.size())) return;
  if (row == 0) {
    subtitleRows_->setSelectedValue(kOff);
    s_.facets().tracks->selectSubtitlesOff();
    return;
  }
  const UnifiedSubtitleTrack track = subtitles_[static_cast<size_t>(row - 1)];
  subtitleRows_->setSelectedValue(QString::fromStdString(track.id));
  s_.facets().tracks->selectSubtitle(track);
}

void PlayerTracksPanel::customizeSubtitles() {
  detach(s_.facets().tracks->showSubtitleStyleEditor(), "Player");
}

void PlayerTracksPanel::openSubtitlePacks() {
  if (s_.screen().isLive) return;
  detach(s_.facets().tracks->showSubtitlePacks(), "Player");
}

// ---- The facet ----

PlayerTracks::PlayerTracks(PlayerSession& state)
    : QObject(&state), s_(state), addonSubtitles_(new AddonSubtitleTracksModel(this)) {
  // A pick counts only while a panel is open, and it carries that panel's generation rather than
  // the current one. A pick from a panel opened for earlier content is therefore dropped by
  // loadAddonSubtitle.
  addonSubtitles_->setPickAction([this](const StremioSubtitle& subtitle) {
    if (!panel_) return;
    detach(loadAddonSubtitle(subtitle, panel_->generation()), "Player");
  });
}

PlayerTracks::~PlayerTracks() {
  // The sheet is owned by the running showSubtitlePacks, and sheet_ merely points at it, so it is
  // closed here and not deleted.
  if (sheet_) sheet_->close();
}

// True while the session is alive and still plays the content that had this generation. Work begun
// at generation 4 is stale once the counter reads 5.
bool PlayerTracks::current(uint64_t generation) const {
  return !s_.isDisposed() && s_.contentGeneration() == generation;
}

// For a live list the scope is the id of the channel now selected, so it follows channel changes.
// Otherwise the content's own scope wins over its channel id, and the result can be empty when
// neither is set. An index past the end of the list also falls through to the content.
std::optional<std::string> PlayerTracks::trackPreferenceScope() const {
  if (s_.screen().isLive && s_.screen().hasLiveList() &&
      s_.liveChannelIndex() < s_.liveChannels().size()) {
    return s_.liveChannels()[s_.liveChannelIndex()].id;
  }
  if (s_.content().trackPreferenceScope) return s_.content().trackPreferenceScope;
  return s_.content().channelId;
}

// Lets the next applyTrackPreferences apply the stored choices again; until then each kind is
// applied at most once.
void PlayerTracks::resetPreferenceFlags() {
  audioPreferenceApplied_ = false;
  subtitlePreferenceApplied_ = false;
}

// Drops the mark alone: the engine's subtitle and the saved preference stay as they are.
void PlayerTracks::clearAddonSubtitleSelection() {
  selectedAddonSubtitleUrl_.reset();
  addonSubtitles_->setSelectedUrl({});
}

// Applies the stored audio choice, then the subtitle choice. A kind whose track list is still
// empty keeps its flag unset, so a later call can try again when tracks have arrived.
QCoro::Task<void> PlayerTracks::applyTrackPreferences() {
  QPointer<PlayerTracks> self(this);
  const uint64_t generation = s_.contentGeneration();
  const std::optional<std::string> scope = trackPreferenceScope();
  const PlaybackTrackPreferences preferences;
  try {
    if (!audioPreferenceApplied_) {
      std::vector<UnifiedAudioTrack> real;
      for (const auto& track : s_.facets().events->audioTracks())
        if (isRealTrack(track.id)) real.push_back(track);
      if (!real.empty()) {
        // Set before the wait, so a second call made while the preference is being read does not
        // apply it twice.
        audioPreferenceApplied_ = true;
        auto reading = preferences.audio(scope);
        const TrackPreference preference = co_await std::move(reading);
        if (!self || !current(generation)) co_return;
        // A disabled preference or one without a match leaves the engine's own audio choice alone.
        if (!preference.disabled) {
          if (auto best = preference.findBestAudio(real); best && s_.player()) {
            detach(s_.player()->setAudioTrack(*best), "Player");
          }
        }
      }
    }
    if (!subtitlePreferenceApplied_) {
      std::vector<UnifiedSubtitleTrack> real;
      for (const auto& track : s_.facets().events->subtitleTracks())
        if (isRealTrack(track.id)) real.push_back(track);
      if (!real.empty()) {
        subtitlePreferenceApplied_ = true;
        auto reading = preferences.subtitles(scope);
        const TrackPreference preference = co_await std::move(reading);
        if (!self || !current(generation) || !s_.player()) co_return;
        std::optional<UnifiedSubtitleTrack> best;
        if (!preference.disabled) best = preference.findBestSubtitle(real);
        // Unlike audio, subtitles are switched either way: a disabled preference or one that
        // matches no track turns them off.
        detach(s_.player()->setSubtitleTrack(best ? *best : offSubtitle()), "Player");
      }
    }
  } catch (const std::exception& e) {
    if (self) s_.debug(std::string("[Player] track preferences failed: ") + e.what());
  }
}

// The preference is saved even when there is no player to switch.
void PlayerTracks::selectAudio(const UnifiedAudioTrack& track) {
  if (s_.player()) detach(s_.player()->setAudioTrack(track), "Player");
  saveLater(TokenStorage::saveAudioPreference(TrackPreference::fromAudioTrack(track),
                                              scopeText(trackPreferenceScope())));
}

void PlayerTracks::selectSubtitle(const UnifiedSubtitleTrack& track) {
  // An embedded track replaces an add-on subtitle, so the add-on mark must go first; otherwise the
  // next panel would still show the add-on as chosen.
  selectedAddonSubtitleUrl_.reset();
  addonSubtitles_->setSelectedUrl({});
  if (s_.player()) detach(s_.player()->setSubtitleTrack(track), "Player");
  saveLater(TokenStorage::saveSubtitlePreference(TrackPreference::fromSubtitleTrack(track),
                                                 scopeText(trackPreferenceScope())));
}

void PlayerTracks::selectSubtitlesOff() {
  selectedAddonSubtitleUrl_.reset();
  addonSubtitles_->setSelectedUrl({});
  if (s_.player()) detach(s_.player()->setSubtitleTrack(offSubtitle()), "Player");
  // "Off" is stored as a preference of its own, which applyTrackPreferences later turns into the
  // off track.
  saveLater(TokenStorage::saveSubtitlePreference(TrackPreference::disabledPreference(),
                                                 scopeText(trackPreferenceScope())));
}

QCoro::Task<void> PlayerTracks::showAudioAndSubtitlePicker() {
  QPointer<PlayerTracks> self(this);
  const uint64_t generation = s_.contentGeneration();
  // Touch gestures in progress are cancelled before the panel takes over.
  s_.facets().input->cancelTouchGestures();
  s_.facets().controls->beginPlayerPanel();
  auto* panel = new PlayerTracksPanel(s_, generation, this);
  panel_ = panel;
  PlayerPanels::Spec spec;
  spec.kind = PlayerPanels::Kind::Tracks;
  spec.title = AppLocalizations::instance().audioAndSubtitles();
  spec.width = PlayerPanels::kDefaultWidth;
  spec.showFooter = true;
  spec.model = panel;
  auto showing = s_.facets().panels->showPlayerPanel(std::move(spec));
  co_await std::move(showing);
  if (!self) co_return;
  // Another picker may have taken panel_ during the wait, so it is cleared only if it still points
  // to this panel. This call's own panel is deleted in both cases.
  if (panel_ == panel) panel_ = nullptr;
  panel->deleteLater();
  s_.facets().controls->endPlayerPanel();
}

QCoro::Task<void> PlayerTracks::showSubtitleStyleEditor() {
  QPointer<PlayerTracks> self(this);
  // The count goes up before the open panel is closed. The picker's own endPlayerPanel may run as
  // a result, and with 1 raised to 2 first, it drops back to 1 instead of reaching 0 between the
  // two panels.
  s_.facets().controls->beginPlayerPanel();
  s_.facets().panels->close();
  PlayerPanels::Spec spec;
  spec.kind = PlayerPanels::Kind::SubtitleStyle;
  spec.title = AppLocalizations::instance().customizeSubtitles();
  spec.width = PlayerPanels::kDefaultWidth;
  spec.showFooter = true;
  spec.model = s_.player().get();
  try {
    auto showing = s_.facets().panels->showPlayerPanel(std::move(spec));
    co_await std::move(showing);
  } catch (...) {
    // Whether the editor ends well or not, the panel count goes down.
  }
  if (!self) co_return;
  s_.facets().controls->endPlayerPanel();
}

// Loads an add-on subtitle inside a playback change and marks it as chosen only after the engine
// has accepted it. The subtitle is taken by value because the action may run later than the call.
QCoro::Task<void> PlayerTracks::loadAddonSubtitle(StremioSubtitle subtitle, uint64_t generation) {
  if (!current(generation) || !subtitle.url) co_return;
  QPointer<PlayerTracks> self(this);
  std::function<QCoro::Task<void>()> action = [self, subtitle, generation]() -> QCoro::Task<void> {
    // The action may start after some delay, so the checks made at the call are repeated here.
    if (!self || !self->current(generation) || !self->s_.player()) co_return;
    PlayerSession& s = self->s_;
    // From here on applyTrackPreferences skips subtitles, so a stored preference cannot replace
    // the subtitle the user has just picked.
    self->subtitlePreferenceApplied_ = true;
    std::optional<std::string> title = subtitle.label;
    // The name shown falls back from label to add-on name to language, with an empty text treated
    // as missing.
    if (!title || title->empty()) title = subtitle.addonName;
    if (!title || title->empty()) title = subtitle.lang;
    try {
      std::shared_ptr<UnifiedPlayer> player = s.player();
      auto loading = player->loadExternalSubtitle(*subtitle.url, subtitle.lang, title);
      co_await std::move(loading);
    } catch (const std::exception&) {
      // A failed load leaves the previous mark and saved preference in place. The message depends
      // on the session being alive, not on the generation.
      if (self && !self->s_.isDisposed()) {
        self->s_.message(AppLocalizations::instance().openSubtitlesDownloadError(),
                         OpenSubtitlesSheetModel::kMessageDuration);
      }
      co_return;
    }
    if (!self || !self->current(generation)) co_return;
    self->selectedAddonSubtitleUrl_ = subtitle.url;
    self->addonSubtitles_->setSelectedUrl(QString::fromStdString(*subtitle.url));
    if (self->panel_) {
      self->panel_->subtitleRows()->setSelectedValue(QString::fromStdString(*subtitle.url));
    }
    // The URL serves as the track id, and the label is stored as it came, without the fallback
    // name used for the engine.
    const UnifiedSubtitleTrack track{*subtitle.url, subtitle.label, subtitle.lang, false};
    saveLater(TokenStorage::saveSubtitlePreference(TrackPreference::fromSubtitleTrack(track),
                                                   scopeText(self->trackPreferenceScope())));
  };
  auto running = s_.withPlaybackChange(std::move(action));
  co_await std::move(running);
}

// Keeps entries with a valid http or https URL and a host, in their given order. The first of
// several entries with the same URL wins: A, B, B, C becomes A, B, C.
std::vector<StremioSubtitle> PlayerTracks::mergeAddonSubtitles(
    const std::vector<StremioSubtitle>& subtitles) {
  std::vector<StremioSubtitle> out;
  std::set<QString> seen;
  for (const StremioSubtitle& subtitle : subtitles) {
    if (!subtitle.url) continue;
    const QUrl url(QString::fromStdString(*subtitle.url));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "https" && scheme != "http") || url.host().isEmpty()) continue;
    if (!seen.insert(url.toString()).second) continue;
    out.push_back(subtitle);
  }
  return out;
}

void PlayerTracks::setAddonSubtitles(std::vector<StremioSubtitle> subtitles) {
  addonSubtitles_->setSubtitles(std::move(subtitles));
}

QCoro::Task<void> PlayerTracks::loadAddonSubtitles() {
  const PlayerContent& content = s_.content();
  // The subtitles that came with the content are shown at once; the fetch below can only add to
  // them. Live playback stops here.
  setAddonSubtitles(mergeAddonSubtitles(content.stremioSubtitles));
  if (s_.screen().isLive || !s_.services().addonSubtitles) co_return;
  QPointer<PlayerTracks> self(this);
  const uint64_t generation = s_.contentGeneration();
  PlaybackSubtitleRequest request;
  request.channelId = content.channelId;
  request.episodeId = content.episodeId;
  if (content.episodeSeason) request.seasonNumber = static_cast<int>(*content.episodeSeason);
  if (content.episodeNumber) request.episodeNumber = static_cast<int>(*content.episodeNumber);
  request.isLive = s_.screen().isLive;
  request.filename = content.stremioFilename;
  request.videoHash = content.stremioVideoHash;
  request.videoSize = content.stremioVideoSize;
  try {
    auto fetching = s_.services().addonSubtitles(request);
    std::vector<StremioSubtitle> fetched = co_await std::move(fetching);
    if (!self || !current(generation)) co_return;
    // The content is read again after the wait, and its subtitles go before the fetched ones, so
    // on a duplicate URL the content's entry is the one kept.
    std::vector<StremioSubtitle> all = s_.content().stremioSubtitles;
    all.insert(all.end(), fetched.begin(), fetched.end());
    setAddonSubtitles(mergeAddonSubtitles(all));
  } catch (...) {
    // The list stays as it was.
  }
}

QCoro::Task<void> PlayerTracks::showSubtitlePacks() {
  QPointer<PlayerTracks> self(this);
  const uint64_t generation = s_.contentGeneration();
  // Needs a channel id, both services and no sheet already open; otherwise the call ends without a
  // message.
  if (!s_.content().channelId || !s_.services().nativePlayerIdentity ||
      !s_.services().openSubtitlesSheet || sheet_) {
    co_return;
  }
  const std::string channelId = *s_.content().channelId;
  int64_t tmdbId = 0;
  try {
    auto identifying = s_.services().nativePlayerIdentity(channelId);
    const nlohmann::json identity = co_await std::move(identifying);
    // The id may arrive as a number or as text, so 603 and "603" both give 603. A missing id,
    // another type or a text that cannot be parsed leaves 0, which ends the call below.
    auto it = identity.is_object() ? identity.find("tmdb_id") : identity.end();
    if (it != identity.end() && it->is_number()) tmdbId = it->get<int64_t>();
    if (it != identity.end() && it->is_string()) tmdbId = std::stoll(it->get<std::string>());
  } catch (...) {
    tmdbId = 0;
  }
  // sheet_ is checked a second time because another call may have opened a sheet while the
  // identity was being fetched.
  if (!self || tmdbId <= 0 || !current(generation) || sheet_) co_return;
  OpenSubtitlesSheetRequest request;
  request.channelId = channelId;
  request.tmdbId = tmdbId;
  if (s_.content().episodeSeason)
    request.seasonNumber = static_cast<int>(*s_.content().episodeSeason);
  if (s_.content().episodeNumber)
    request.episodeNumber = static_cast<int>(*s_.content().episodeNumber);
  request.onDownloaded = [self, generation](const std::string& path, const std::string& language) {
    // Checked when the download ends and again when the queued action starts, since the content
    // can change between the two.
    if (!self || !self->current(generation)) return;
    std::function<QCoro::Task<void>()> action = [self, path, language,
                                                 generation]() -> QCoro::Task<void> {
      if (!self || !self->current(generation) || !self->s_.player()) co_return;
      std::shared_ptr<UnifiedPlayer> player = self->s_.player();
      auto loading = player->loadExternalSubtitle(path, language, std::string("OpenSubtitles"));
      co_await std::move(loading);
    };
    detach(self->s_.withPlaybackChange(std::move(action)), "Player");
  };
  // Messages are tied to the session's life alone, so they still appear after a change of content.
  request.showMessage = [self](const QString& text, Millis duration) {
    if (self && !self->s_.isDisposed()) self->s_.message(text, duration);
  };
  std::unique_ptr<OpenSubtitlesSheetModel> sheet;
  try {
    sheet = s_.services().openSubtitlesSheet(std::move(request));
  } catch (const std::exception& e) {
    s_.debug(std::string("[Player] subtitle packs unavailable: ") + e.what());
  }
  if (!sheet) co_return;
  // The local unique_ptr keeps ownership during the wait, while sheet_ exposes the sheet and
  // blocks a second one.
  sheet_ = sheet.get();
  emit subtitleSheetChanged();
  auto waiting = sheet->closed();
  co_await std::move(waiting);
  // If the facet is gone, returning lets the unique_ptr destroy the sheet.
  if (!self) co_return;
  sheet_ = nullptr;
  emit subtitleSheetChanged();
  // sheet_ is cleared and the change announced first, so listeners can let go of the sheet before
  // it is deleted from the event loop.
  sheet.release()->deleteLater();
}

}  // namespace ombrix
