#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "base/async/clock.h"
#include "core/player/player_session.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "models/epg_program.h"

namespace ombrix {

struct LiveArchiveSegment;

struct Channel;

// How an enter or a return runs.
struct TimeshiftRequest {
  std::function<bool()> isCurrent;  // empty: always current
  bool keepPaused = false;
  bool propagateFailure = false;
  bool recovery = false;  // the engine already stopped on an error
};

// Live timeshift of a channel list whose source keeps an archive: whether
// the current channel can be shifted back (an M3U catch-up template without
// a catch-up id, or an Xtream account with a catch-up address form), the
// archive address of a moment of the programme airing now, and playback of
// that archive from an aligned start, skipping to the exact moment through
// the engine's start position. Playback returns to live on request, when a
// forward step lands within 5 s of the live edge, and 2 s after the
// programme's scheduled end.
//
// It also feeds the guide seek bar under a timeshift-capable live channel:
// position and length of the programme, a drag value, and a 1 s refresh
// while a bar is shown. All delays run on the screen's clock.
//
// Every wait is followed by a check of `generation()` (raised by each enter
// and each return), the channel shown and the screen's life: the last user
// action wins.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState (a child).
class PlayerTimeshift : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  Q_PROPERTY(bool capable READ isTimeshiftCapable NOTIFY changed)
  Q_PROPERTY(bool active READ active NOTIFY changed)
  // The guide seek bar shows (a live channel list, capable, a programme of
  // at least 1 ms).
  Q_PROPERTY(bool seekBarShown READ seekBarShown NOTIFY changed)
  // The bar's value from 0 to 1: the drag value while dragging.
  Q_PROPERTY(double seekBarFraction READ seekBarFraction NOTIFY changed)
  Q_PROPERTY(bool dragging READ dragging NOTIFY changed)
  Q_PROPERTY(QString seekBarLabel READ seekBarLabel NOTIFY changed)

 public:
  static constexpr Millis kStopPause{80};
  static constexpr Millis kWatchdogGrace{2000};
  static constexpr Millis kLiveEdgeMargin{5000};
  static constexpr Millis kSkipPassedBy{1500};
  static constexpr Millis kSeekBarRefresh{1000};
  static constexpr int kStepSeconds = 10;
  // The User-Agent of archive requests (the only header they carry).
  static constexpr const char* kArchiveUserAgent = "TiviMate/5.1.0";

  explicit PlayerTimeshift(PlayerSession& state);
  ~PlayerTimeshift() override;

  // ---- Capability, credentials and addresses ----
  bool isTimeshiftCapable() const;
  // Clears the account of the previous channel, then loads what the current
  // one needs (its source's catch-up form and credentials). Never fails.
  QCoro::Task<void> loadLiveTimeshiftCredentials();
  // A source's Xtream credentials, fetched once per screen; none for an
  // empty id or a failed fetch (asked again next time).
  QCoro::Task<std::optional<XtreamCredentials>> xtreamCredsFor(std::string sourceId);
  // The date-stamp forms ("xtream_path", "default") without a template.
  bool usesXtreamDatePath() const;
  std::optional<std::string> buildTimeshiftUrl(int64_t lengthSeconds, int64_t startSeconds) const;
  std::optional<EpgProgram> currentLiveProgram() const;
  const std::optional<std::string>& catchupUrlMode() const { return catchupUrlMode_; }
  bool hasCredentials() const { return credentials_.has_value(); }

  // ---- Playback ----
  using Request = TimeshiftRequest;
  QCoro::Task<void> enterTimeshift(int64_t offsetMs, Request request = {});
  QCoro::Task<void> returnToLive(Request request = {});
  QCoro::Task<void> liveRewind(Millis step, bool showArrowHud = false);
  QCoro::Task<void> liveForward(Millis step, bool showArrowHud = false);
  // Live recovery of an active timeshift: re-enters at the position shown
  // (or, after a failed date-form open, in the epoch form at the skip).
  QCoro::Task<void> reenterForRecovery(std::string reason);
  // A channel change: no watchdog, live, offsets zeroed; nothing reopens.
  void leaveForChannelChange();
  // Every live position report (after the screen stored it).
  void onLivePosition(Duration position);
  void cancelTimers();

  // ---- State ----
  bool active() const { return inTimeshift_; }
  uint64_t generation() const { return generation_; }
  const std::optional<int64_t>& pendingSkipMs() const { return pendingSkipMs_; }
  int64_t segmentOffsetMs() const { return segmentOffsetMs_; }
  const std::optional<std::string>& programTitle() const { return programTitle_; }
  int64_t programStartMs() const { return programStartMs_; }
  int64_t programEndMs() const { return programEndMs_; }
  bool watchdogArmed() const { return watchdog_ != nullptr; }
  // The title the top bar shows beside the channel.
  std::string shownProgramTitle() const;

  // ---- Positions of the programme timeline ----
  int64_t currentProgramDurationMs() const;
  int64_t effectiveTimeshiftPositionMs() const;
  std::optional<int64_t> touchProgramStartMs() const;
  int64_t touchLiveEdgeMs() const;
  // "position / programme length" of the bottom bar and the arrow display.
  QString timeText() const;
  double arrowSeekProgress() const;

  // ---- The guide seek bar ----
  bool seekBarShown() const;
  double seekBarFraction() const;
  bool dragging() const { return dragFraction_.has_value(); }
  QString seekBarLabel() const;
  // A bar was shown or removed: the 1 s refresh runs while one shows.
  Q_INVOKABLE void seekBarAttached(bool attached);
  Q_INVOKABLE void dragTo(double fraction);
  // The drag ends: a target before the live edge enters timeshift there,
  // any other returns to live.
  Q_INVOKABLE void dragEnded();
  // The same decision for a target in milliseconds from the programme start.
  QCoro::Task<void> seekTo(int64_t targetMs);
  Q_INVOKABLE void backToLive();
  bool refreshRunning() const { return refreshTimer_ != nullptr; }

 signals:
  void changed();

 private:
  QCoro::Task<void> enter(int64_t offsetMs, Request request);
  // The archive segment of the programme [start, end] that holds `offsetMs`.
  LiveArchiveSegment archiveSegmentFor(int64_t start, int64_t end, int64_t offsetMs) const;
  // The screen shows the programme from the archive.
  void showArchiveProgramme(const std::string& title, int64_t start, int64_t end,
                            const LiveArchiveSegment& segment);
  void armTimeshiftEndWatchdog();
  // Stops the engine, then waits 80 ms (the caller checks what changed).
  QCoro::Task<void> stopEngineAndPause();
  const Channel* currentChannel() const;
  int64_t nowMs() const;
  bool mounted() const;
  void refresh();

  PlayerSession& s_;
  // Capability (the current channel's source).
  std::optional<XtreamCredentials> credentials_;
  std::optional<std::string> catchupUrlMode_;
  std::map<std::string, XtreamCredentials> credentialsBySource_;
  // Playback.
  bool inTimeshift_ = false;
  uint64_t generation_ = 0;
  std::optional<int64_t> pendingSkipMs_;
  int64_t segmentOffsetMs_ = 0;
  std::optional<std::string> programTitle_;
  int64_t programStartMs_ = 0;
  int64_t programEndMs_ = 0;
  std::unique_ptr<ClockTimer> watchdog_;
  // The guide seek bar.
  int seekBars_ = 0;
  std::unique_ptr<ClockTimer> refreshTimer_;
  std::optional<double> dragFraction_;
};

}  // namespace ombrix
