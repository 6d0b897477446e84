#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/player/addon_subtitle_tracks_model.h"
#include "core/player/playback_subtitles.h"
#include "core/player/player_choice_rows.h"
#include "core/player/player_session.h"
#include "core/player/unified_tracks.h"

namespace ombrix {

class OpenSubtitlesSheetModel;

// The open audio and subtitle panel: its audio and subtitle rows with the
// chosen ones, the add-on subtitles, and its buttons. The choices start from
// the engine's active tracks and follow the user's picks; the panel stays
// open after a pick.
//
// Thread affinity: the UI thread; made by PlayerTracks for one opening.
class PlayerTracksPanel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Opened by the player")
  Q_PROPERTY(ombrix::PlayerChoiceRowsModel* audioRows READ audioRows CONSTANT)
  Q_PROPERTY(ombrix::PlayerChoiceRowsModel* subtitleRows READ subtitleRows CONSTANT)
  Q_PROPERTY(ombrix::AddonSubtitleTracksModel* addonSubtitles READ addonSubtitles CONSTANT)
  Q_PROPERTY(bool showSubtitlePacks READ showSubtitlePacks CONSTANT)
  // Where the keyboard focus starts: the list and its row.
  Q_PROPERTY(FocusList initialFocusList READ initialFocusList CONSTANT)
  Q_PROPERTY(int initialFocusRow READ initialFocusRow CONSTANT)

 public:
  // The panel's two lists.
  enum class FocusList { Audio, Subtitle };
  Q_ENUM(FocusList)

  PlayerTracksPanel(PlayerSession& state, uint64_t generation, QObject* parent = nullptr);

  PlayerChoiceRowsModel* audioRows() const { return audioRows_; }
  PlayerChoiceRowsModel* subtitleRows() const { return subtitleRows_; }
  AddonSubtitleTracksModel* addonSubtitles() const;
  bool showSubtitlePacks() const;
  FocusList initialFocusList() const { return initialFocusList_; }
  int initialFocusRow() const { return initialFocusRow_; }
  uint64_t generation() const { return generation_; }

  Q_INVOKABLE void chooseAudio(int row);
  Q_INVOKABLE void chooseSubtitle(int row);
  Q_INVOKABLE void customizeSubtitles();
  Q_INVOKABLE void openSubtitlePacks();

 private:
  PlayerSession& s_;
  uint64_t generation_;
  PlayerChoiceRowsModel* audioRows_;     // child
  PlayerChoiceRowsModel* subtitleRows_;  // child
  std::vector<UnifiedAudioTrack> audio_;
  std::vector<UnifiedSubtitleTrack> subtitles_;  // in row order after the off row
  FocusList initialFocusList_ = FocusList::Audio;
  int initialFocusRow_ = 0;
};

// The player's audio and subtitle facet: applies the remembered choices once
// per stream, opens the audio and subtitle panel, keeps the add-on
// subtitles of the item and opens the subtitle packs sheet.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState (a child).
class PlayerTracks : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  Q_MOC_INCLUDE("core/opensubtitles/opensubtitles_sheet_model.h")
  // The subtitle packs sheet while it is open, else null.
  Q_PROPERTY(
      ombrix::OpenSubtitlesSheetModel* subtitleSheet READ subtitleSheet NOTIFY subtitleSheetChanged)

 public:
  explicit PlayerTracks(PlayerSession& state);
  ~PlayerTracks() override;

  // Called at every track report of the engine.
  QCoro::Task<void> applyTrackPreferences();
  // Another stream replaces the current one: both choices apply again.
  void resetPreferenceFlags();
  // Forgets the add-on subtitle chosen for the last content.
  void clearAddonSubtitleSelection();
  QCoro::Task<void> showAudioAndSubtitlePicker();
  QCoro::Task<void> loadAddonSubtitles();
  // Web addresses with a host only, each address once, in order.
  static std::vector<StremioSubtitle> mergeAddonSubtitles(
      const std::vector<StremioSubtitle>& subtitles);
  QCoro::Task<void> showSubtitlePacks();
  QCoro::Task<void> showSubtitleStyleEditor();
  std::optional<std::string> trackPreferenceScope() const;

  bool audioPreferenceApplied() const { return audioPreferenceApplied_; }
  bool subtitlePreferenceApplied() const { return subtitlePreferenceApplied_; }
  AddonSubtitleTracksModel* addonSubtitles() const { return addonSubtitles_; }
  const std::optional<std::string>& selectedAddonSubtitleUrl() const {
    return selectedAddonSubtitleUrl_;
  }
  PlayerTracksPanel* panel() const { return panel_; }
  OpenSubtitlesSheetModel* subtitleSheet() const { return sheet_; }

  // The panel's actions (also run by its rows).
  void selectAudio(const UnifiedAudioTrack& track);
  void selectSubtitle(const UnifiedSubtitleTrack& track);
  void selectSubtitlesOff();
  QCoro::Task<void> loadAddonSubtitle(StremioSubtitle subtitle, uint64_t generation);

 signals:
  void subtitleSheetChanged();

 private:
  bool current(uint64_t generation) const;
  void setAddonSubtitles(std::vector<StremioSubtitle> subtitles);

  PlayerSession& s_;
  bool audioPreferenceApplied_ = false;
  bool subtitlePreferenceApplied_ = false;
  AddonSubtitleTracksModel* addonSubtitles_;  // child
  std::optional<std::string> selectedAddonSubtitleUrl_;
  QPointer<PlayerTracksPanel> panel_;
  OpenSubtitlesSheetModel* sheet_ = nullptr;  // owned by showSubtitlePacks while open
};

}  // namespace ombrix
