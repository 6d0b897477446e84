#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>

#include "app/kit/select_hold.h"
#include "base/async/clock.h"
#include "core/epg/live_epg_hydrator.h"
#include "core/live/live_channel_tile_texts.h"
#include "models/channel.h"
#include "runtime/state/container.h"

namespace ombrix {

// The live channel tiles of one list (rows, grid cards or the guide panel's
// programme layout): what each tile shows (roles below), its 30 s clock and
// its inputs. Activation runs `activate`; the quick actions open from a
// secondary click, the context-menu key or Shift+F10, and on TV from
// select or enter held for 550 ms (a shorter press activates on release).
// Outside TV select, enter and keypad enter activate on key-down.
//
// Lists that steer focus themselves replace or hold the arrow keys: a
// vertical or horizontal move callback takes up/down or left/right (held
// or not) in place of the focus move, a held key cannot move the focus out
// of its tile, and "previous" (left, right in right-to-left text) may run a
// callback (the guide panel's way back to its side bar). Each tile shows
// its channel with the guide preview's programme on air when the channel
// has none or another one.
//
// The clock runs on the injected clock while tickers are enabled (the page
// is active) and some tile has a current or a future programme; each tick
// refreshes the tiles' programme and progress.
//
// Thread affinity: the UI thread.
class LiveChannelTilesModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the list that shows the tiles")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(Layout layout READ layout CONSTANT)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  Q_PROPERTY(
      bool tickersEnabled READ tickersEnabled WRITE setTickersEnabled NOTIFY tickersEnabledChanged)

 public:
  // Row: the live lists; Compact: grid cards; Programme: the guide panel's
  // programme first; ProgrammeCompact: the programme card of phone grids.
  enum class Layout { Row, Compact, Programme, ProgrammeCompact };
  Q_ENUM(Layout)
  enum Role {
    TitleRole = Qt::UserRole + 1,
    ProgrammeLineRole,
    QualityPillRole,
    StartTimeRole,
    EndTimeRole,
    HasCurrentProgrammeRole,
    ProgressRole,
    GuideLoadingRole,
    AccessibleLabelRole,
    LogoUrlRole,
    ProgrammeImageUrlRole,
  };
  static constexpr Millis kClockPeriod{30000};

  struct Services {
    Clock* clock = nullptr;  // null: the system clock
    // Whether the guide of a source is refreshing now.
    std::function<bool(const std::string& sourceId)> guideLoading;
    // Opens the channel of a row.
    std::function<void(int row, const Channel& channel)> activate;
    // Opens the quick actions; empty: `showLiveChannelQuickActions`.
    std::function<void(const Channel& channel)> quickActions;
    std::string languageCode = "en";
    // The guide refreshes' programmes on air; the tiles follow them.
    EpgPreviewNotifier* guidePreviews = nullptr;
    // ---- Arrow keys; every member may be empty ----
    // The keys that may not move the focus out of the tile of `row` (the
    // last tile of a row holds "next").
    std::function<bool(int row)> holdUp;
    std::function<bool(int row)> holdDown;
    std::function<bool(int row)> holdNext;
    // In place of the focus move: up/down (true for down) and left/right
    // (true for the "next" direction).
    std::function<void(int row, bool down)> verticalMove;
    std::function<void(int row, bool next)> horizontalMove;
    // Run by the "previous" key.
    std::function<void(int row)> returnOnPrevious;
    // Run each time the tile of `row` gains focus.
    std::function<void(int row)> focused;
    // The text direction of "next" and "previous"; none: the application's.
    std::optional<Qt::LayoutDirection> layoutDirection;
  };

  LiveChannelTilesModel(Layout layout, Services services, QObject* parent = nullptr);
  ~LiveChannelTilesModel() override;

  void setChannels(std::vector<Channel> channels);
  // The next state of a paged list: when the shown ids lead the new list in
  // the same order, the rest is inserted and the shown tiles are refreshed
  // in place (their views and the focus stay); anything else is a reset.
  void updateChannels(std::vector<Channel> channels);
  const std::vector<Channel>& channels() const { return channels_; }
  // The category the tiles are listed in (handed to the quick actions).
  void setLiveCategoryId(std::optional<std::string> id) { liveCategoryId_ = std::move(id); }
  // The guide refresh state changed: the loading flags are read again.
  void refreshGuideState();
  // Follows `container`'s guide: the previews of the programmes on air
  // (unless `guidePreviews` was given) and the refresh state of each tile's
  // source (the placeholder bar while it refreshes). Safe to outlive the
  // container: the tiles then keep the last previews and show no refresh.
  void followGuide(state::ProviderContainer& container);
  const LiveChannelTileTexts& texts(int row) const { return texts_[static_cast<size_t>(row)]; }
  // The height of a tile of the programme layout in the TV grid, for the
  // text scale and the cell width: its media (72 px with programme
  // artwork, else 58, never more than a third of the cell) with 12 px
  // above and below, at least its text's 84 px, and 8 px of gap.
  static double programmeGridExtent(bool hasArtwork, double textScale, double tvCellWidth);
  // The height of a programme card of a phone grid (`ProgrammeCompact`):
  // its media (96 px with large media, else 52), 46 px of margins and
  // gaps, and its three text lines (12, 15 twice and 10 px at the text
  // scale, 1.4 lines high).
  static double compactProgrammeExtent(bool largeMedia, double textScale);

  int count() const { return static_cast<int>(channels_.size()); }
  Layout layout() const { return layout_; }
  bool tv() const { return tv_; }
  bool tickersEnabled() const { return tickersEnabled_; }
  void setTickersEnabled(bool enabled);
  bool clockRunning() const { return clockTimer_ != nullptr; }

  // A key event on the tile of `row`; true when the tile took it.
  Q_INVOKABLE bool keyPressed(int row, int qtKey, int modifiers, bool isRepeat);
  Q_INVOKABLE bool keyReleased(int row, int qtKey, bool isRepeat);
  Q_INVOKABLE void tapped(int row);
  Q_INVOKABLE void secondaryClicked(int row);
  Q_INVOKABLE void focusGained(int row);
  Q_INVOKABLE void focusLost(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();
  void tickersEnabledChanged();

 private:
  Clock& clock() const { return services_.clock ? *services_.clock : Clock::system(); }
  void recompute();
  void updateClock();
  void activate(int row);
  void openQuickActions(int row);
  bool arrowKeyPressed(int row, int qtKey);
  void previewsChanged();

  Layout layout_;
  Services services_;
  bool tv_;
  std::vector<Channel> channels_;
  std::vector<LiveChannelTileTexts> texts_;
  // The guide preview each tile shows (none: its own programme).
  std::vector<EpgProgramRef> shownPreviews_;
  int previewListener_ = -1;
  std::optional<std::string> liveCategoryId_;
  bool tickersEnabled_ = true;
  std::unique_ptr<ClockTimer> clockTimer_;
  // The TV long press: the row and key held, its timer, whether it fired.
  SelectHold hold_;
  state::ProviderSubscription guideRefreshes_;
  // The previews followed through `followGuide`.
  state::ProviderSubscription previewSub_;
  std::shared_ptr<const EpgPreviewMap> followedPreviews_;
};

}  // namespace ombrix
