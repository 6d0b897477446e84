#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QLocale>
#include <QVariantList>
#include <QVariantMap>

#include "app/live/live_epg_grid_row_cells.h"
#include "base/async/clock.h"
#include "core/epg/epg_guide_readers.h"
#include "core/epg/epg_refresh_notifier.h"
#include "models/channel.h"
#include "models/epg_program.h"
#include "runtime/state/container.h"

namespace ombrix {

// What the guide grid needs from its host. `openChannel` and
// `channelActions` are required; the others may stay empty.
struct LiveEpgGridServices {
  state::ProviderContainer* container = nullptr;
  // The grid's clock and timers; empty: the system clock.
  Clock* clock = nullptr;
  // The TV branches; empty: the platform's TV flag.
  std::optional<bool> tv;
  std::function<void(Channel)> openChannel;
  std::function<void(Channel)> channelActions;
  // Opens a past or upcoming programme; empty: `showLiveProgramDetails`.
  std::function<QCoro::Task<void>(Channel, DateTime now, EpgProgram)> openProgramme;
  std::function<void()> leaveGrid;
  std::function<void()> loadMore;
  std::function<void(int row, const Channel&, const std::optional<EpgProgram>&)> selectionChanged;
  std::optional<std::string> liveCategoryId;
};

// A programme placed in a row: its slot ends at the programme's end or at
// the next programme's start, whichever is earlier.
struct LiveEpgGridSlot {
  EpgProgram program;
  DateTime end;
  bool contains(double ms) const {
    return static_cast<double>(program.startTime.millisecondsSinceEpoch()) <= ms &&
           ms < static_cast<double>(end.millisecondsSinceEpoch());
  }
};

// The slots of a row's programmes (sorted by start): a programme whose start
// is not before its slot's end gets none, so of two with one start only the
// later one listed stays.
std::vector<LiveEpgGridSlot> liveEpgGridSlots(const std::vector<EpgProgram>& programs);
// A channel's embedded programmes as the grid shows them: past, current and
// future, valid ones only, one per (source, id, start), sorted by start.
std::vector<EpgProgram> liveEpgGridEmbeddedPrograms(const Channel& channel);
// The programmes a row shows: its entry in `programs` (keyed by batch key),
// else its embedded programmes; an empty entry shows the embedded on-air
// programme while the channel's source is `refreshing`; `pending` (a
// programme found beyond the loaded data) goes last when it starts later.
std::vector<EpgProgram> liveEpgGridRowPrograms(const Channel& channel,
                                               const EpgGuidePrograms* programs, bool refreshing,
                                               const DateTime& now,
                                               const std::optional<EpgProgram>& pending);
// The ruler's step in minutes for a span in minutes: 60 over 210, 15 under
// 70, else 30.
int liveEpgGridRulerStep(double spanMinutes);

// The programme guide drawn as a timeline: one row per channel, time along
// the reading direction, a ruler and the now line. Holds the time model
// (window start, scale, the clock it follows), the layout values, the
// coverage that limits the window, the data window of the rows near the
// viewport, the selection and every input state (keys with the 550 ms hold,
// pointers, drag and fling, wheel, pinch). The view draws rows from this
// list model (only the rows it instantiates ask for their cells) and sends
// it every input.
//
// A selection move changes only the old and the new selected rows; a
// window move changes the cells of every row (which only the rows on screen
// read).
//
// Thread affinity: the UI thread.
class LiveEpgGridModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the view that hosts the guide grid")
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool empty READ empty NOTIFY channelsChanged)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY channelsChanged)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  Q_PROPERTY(bool compact READ compact NOTIFY layoutChanged)
  Q_PROPERTY(double channelColumnWidth READ channelColumnWidth NOTIFY layoutChanged)
  Q_PROPERTY(double timeWidth READ timeWidth NOTIFY layoutChanged)
  Q_PROPERTY(double rowHeight READ rowHeight NOTIFY layoutChanged)
  Q_PROPERTY(bool pinching READ pinching NOTIFY pinchingChanged)
  Q_PROPERTY(QVariantList rulerLabels READ rulerLabels NOTIFY windowChanged)
  Q_PROPERTY(double nowX READ nowX NOTIFY windowChanged)
  Q_PROPERTY(bool nowInRuler READ nowInRuler NOTIFY windowChanged)
  Q_PROPERTY(bool nowInRows READ nowInRows NOTIFY windowChanged)
  Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectionMoved)
  Q_PROPERTY(double scrollTarget READ scrollTarget NOTIFY revealRequested)
  Q_PROPERTY(bool artworkShown READ artworkShown NOTIFY artworkShownChanged)

 public:
  enum class RowState { programmes, retry, loading, noPrograms };
  Q_ENUM(RowState)
  enum class KeyPhase { down, repeat, up };
  Q_ENUM(KeyPhase)
  enum Role {
    SpinnerRole = Qt::UserRole + 1,
    TitleRole,
    LogoUrlRole,
    AccessibleLabelRole,
    FocusedRole,
    RowStateRole,
    CellsRole,
    FocusedTitleRole,
  };

  struct Selection {
    int row = 0;
    double time = 0;
    bool operator==(const Selection&) const = default;
  };
  struct RulerLabel {
    double x = 0;
    DateTime at;
  };

  explicit LiveEpgGridModel(LiveEpgGridServices services, QObject* parent = nullptr);
  ~LiveEpgGridModel() override;

  // The host's channel list (a new list object each time it changes); the
  // selection keeps its channel, else goes to `initialRow`.
  void setChannels(std::vector<Channel> channels, bool hasMore = false, int initialRow = 0);
  const std::vector<Channel>& channels() const { return channels_; }

  bool active() const { return active_; }
  void setActive(bool active);
  bool empty() const { return channels_.empty(); }
  bool hasMore() const { return hasMore_; }
  bool tv() const { return tv_; }
  bool compact() const { return compact_; }
  double channelColumnWidth() const { return channelColumnWidth_; }
  double timeWidth() const { return timeWidth_; }
  double rowHeight() const { return rowHeight_; }
  bool pinching() const { return pinching_; }
  double pixelsPerMinute() const { return pixelsPerMinute_; }
  double startMs() const { return startMs_; }
  double spanMinutes() const;
  DateTime windowStart() const;
  DateTime windowEnd() const;
  DateTime now() const { return now_; }
  bool userMoved() const { return userMoved_; }
  Selection selection() const { return selection_; }
  int selectedRow() const { return selection_.row; }
  int firstVisibleRow() const { return firstVisibleRow_; }
  double scrollTarget() const { return scrollTarget_; }
  // The window the programme query covers, or none before the first layout.
  const std::optional<EpgGuideWindow>& dataWindow() const { return dataWindow_; }
  std::optional<EpgCoverage> coverage() const;
  std::vector<RulerLabel> rulerLabelTimes() const;
  QVariantList rulerLabels() const;
  double nowX() const { return x(static_cast<double>(now_.millisecondsSinceEpoch())); }
  bool nowInRuler() const { return nowX() >= 0 && nowX() <= timeWidth_; }
  bool nowInRows() const { return nowX() >= 0 && nowX() < timeWidth_; }
  // The slots of a row as it shows them now.
  std::vector<LiveEpgGridSlot> slotsOf(int row) const;
  RowState rowState(int row) const;
  std::optional<EpgProgram> pendingProgram() const { return pendingProgram_; }
  // The distance of an instant from the start edge of the time area.
  double x(double ms) const;
  // Whether the cells ask for their programme artwork: only once the window
  // given to `showArtworkAfterFirstFrame` has put on screen a frame taken
  // after the first data window came, so that the image requests and their
  // decoding never hold up the grid's opening.
  bool artworkShown() const { return artworkShown_; }
  // The window (a QQuickWindow) the grid is drawn in, watched until that
  // frame; another window replaces it, null stops the watch.
  Q_INVOKABLE void showArtworkAfterFirstFrame(QObject* window);

  // Layout from the size the host gives the whole grid (ruler included) and
  // the text scale (1 normal).
  Q_INVOKABLE void layout(double width, double height, double textScale = 1);
  // The rows list scrolled: the row at the top of the viewport and what is
  // left to scroll (load more). The offset counts the list's top padding.
  Q_INVOKABLE void scrolled(double offset, double maxExtent, double viewportHeight);
  // The host's inner spacing above the rows (revealing a row counts it).
  Q_INVOKABLE void setTopPadding(double padding) { topPadding_ = padding; }
  Q_INVOKABLE void setFocused(bool focused);
  Q_INVOKABLE void setRightToLeft(bool rtl);
  // A key event reaching the grid; true when it is handled.
  Q_INVOKABLE bool keyEvent(int qtKey, int modifiers, bool autoRepeat, bool released);
  bool key(int qtKey, KeyPhase phase, bool shift = false);
  // A press on a cell or a channel: a fling stops, and taps count again
  // (a drag or a pinch since the last press took them away).
  Q_INVOKABLE void pressed();
  // A wheel event: a horizontal delta pans; `zoom` (Ctrl) zooms at `px`.
  Q_INVOKABLE bool wheel(double dx, double dy, bool zoom, double px);
  // A pinch of the platform's gesture recognition: the scale since it began
  // around the centroid at `px`.
  Q_INVOKABLE void pinchStarted(double px);
  Q_INVOKABLE void pinchUpdated(double scale, double px);
  Q_INVOKABLE void pinchFinished();
  Q_INVOKABLE void dragStarted();
  Q_INVOKABLE void dragUpdated(double dx);
  Q_INVOKABLE void dragEnded(double velocityX);
  Q_INVOKABLE void tapChannel(int row);
  Q_INVOKABLE void longPressChannel(int row);
  Q_INVOKABLE void tapCell(int row, int slot);
  Q_INVOKABLE void longPressCell(int row);
  Q_INVOKABLE void retry();
  Q_INVOKABLE void refresh();
  bool flinging() const { return fling_ != nullptr; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void activeChanged();
  void channelsChanged();
  void layoutChanged();
  void windowChanged();
  void pinchingChanged();
  void selectionMoved();
  // The rows list should jump to `scrollTarget`.
  void revealRequested();
  // Focus should go to the grid (TV, after the grid turns active).
  void focusRequested();
  void artworkShownChanged();

 private:
  void tick();
  bool moveTo(double x);
  double clampStart(double x) const;
  double spanMs() const;
  void setStart(double ms);
  void updateCatalogue();
  void followData();
  void takePrograms(const state::AsyncValue<std::shared_ptr<const EpgGuidePrograms>>& value);
  std::vector<EpgProgram> rawPrograms(const Channel& channel) const;
  std::vector<LiveEpgGridSlot> slotsFor(const Channel& channel) const;
  void vertical(int delta);
  QCoro::Task<void> horizontal(int delta);
  void revealRow();
  void revealAfterLayout();
  void notifySelection();
  void setSelection(Selection selection);
  void openProgram(const Channel& channel, const LiveEpgGridSlot& slot);
  void openQuickActions(const Channel& channel);
  void holdFired();
  void cancelHold();
  void stopFling();
  void startFling(double velocity);
  void pinchTo(double scale, double px);
  void firstFrameShown();
  void cellsChanged();
  void rowsChangedBetween(const EpgGuidePrograms* before, const EpgGuidePrograms* after);
  void rowChanged(int row);
  bool rowFocused(int row) const;
  LiveEpgGridCellList cellsOf(int row) const;
  QVariantMap focusedTitle(int row) const;
  // The cells' texts of an instant (its time of day, its local date),
  // formatted once while the language and the 24-hour preference stay and
  // the clock's minute lasts (a change of time zone shows within a tick);
  // `keepInstantTexts` drops them when the language or preference changed.
  void keepInstantTexts(const QLocale& locale, bool h24) const;
  const QString& timeOfDay(const QLocale& locale, bool h24, const DateTime& at) const;
  const QString& dateLabel(const DateTime& at) const;
  double timeX(double px) const;
  int64_t revision() const;

  LiveEpgGridServices services_;
  Clock& clock_;
  bool tv_ = false;
  bool rtl_ = false;
  std::vector<Channel> channels_;
  bool hasMore_ = false;
  int initialRow_ = 0;
  bool active_ = true;
  bool hasFocus_ = false;

  DateTime now_;
  double startMs_ = 0;
  double pixelsPerMinute_ = 0;
  double timeWidth_ = 1;
  double channelColumnWidth_ = 92;
  double rowHeight_ = 84;
  double height_ = 0;
  double textScale_ = 1;
  bool compact_ = true;
  int firstVisibleRow_ = 0;
  double scrollOffset_ = 0;
  double maxExtent_ = 0;
  double viewportHeight_ = 0;
  bool scrollKnown_ = false;
  double scrollTarget_ = 0;
  double topPadding_ = 0;
  bool userMoved_ = false;
  Selection selection_;

  EpgGuideChannels channelKeys_;
  // The rows of each guide key (batch key) of the channels.
  std::unordered_map<std::string, std::vector<int>> rowsOfKey_;
  std::optional<EpgCoverage> fallbackCoverage_;
  std::optional<EpgCoverage> storedCoverage_;
  std::optional<EpgGuideWindow> dataWindow_;
  std::shared_ptr<const EpgGuidePrograms> programs_;
  std::shared_ptr<const EpgGuidePrograms> lastPrograms_;
  bool programsLoading_ = false;
  bool programsFailed_ = false;
  // A data window's read has ended (with programmes or an error). Written on
  // the UI thread, read by the window's frame watch where it renders.
  std::shared_ptr<std::atomic<bool>> programsTaken_ = std::make_shared<std::atomic<bool>>(false);
  bool artworkShown_ = false;
  QMetaObject::Connection artworkSync_;
  QMetaObject::Connection artworkSwap_;
  EpgRefreshState refreshState_;
  std::optional<EpgProgram> pendingProgram_;
  state::ProviderSubscription coverageWatch_;
  state::ProviderSubscription programsWatch_;
  state::ProviderSubscription refreshWatch_;

  std::unique_ptr<ClockTimer> tickTimer_;
  std::unique_ptr<ClockTimer> holdTimer_;
  std::optional<int> heldKey_;
  bool holdFired_ = false;
  double pinchStartPixelsPerMinute_ = 1;
  double pinchFocalMs_ = 0;
  bool pinching_ = false;
  bool pinched_ = false;
  bool suppressTaps_ = false;
  int generation_ = 0;
  struct NextRequest {
    NextEpgGuideProgramKey key;
    int64_t revision = 0;
  };
  std::optional<NextRequest> nextRequest_;
  state::ProviderSubscription nextWatch_;
  struct Notified {
    int row = 0;
    std::string channelId;
    std::optional<std::string> programId;
    std::optional<int64_t> programStart;
    bool operator==(const Notified&) const = default;
  };
  std::optional<Notified> lastNotified_;
  std::unique_ptr<ClockTimer> fling_;
  std::chrono::steady_clock::time_point flingStart_;
  double flingFrom_ = 0;
  double flingVelocity_ = 0;
  struct InstantTexts {
    QString timeOfDay;
    QString date;
  };
  mutable std::unordered_map<int64_t, InstantTexts> instantTexts_;
  mutable QString instantTextsLocale_;
  mutable bool instantTextsH24_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
