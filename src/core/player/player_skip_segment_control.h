#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "core/player/player_session.h"
#include "core/player/skip_segments.h"

namespace ombrix {

// Skip segments of the playing episode: the intro, recap and outro the
// backend knows for its TMDB episode, the segment active at each tick, and
// the control that jumps to its end (a button in the centre row while the
// controls show, a pill while they are hidden). Back dismisses a segment's
// type for this content. Entering the outro opens the next-episode popup
// where one can show, and then no skip control appears.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState (a child).
class PlayerSkipSegmentControl : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  Q_PROPERTY(bool active READ hasActiveSegment NOTIFY changed)
  Q_PROPERTY(bool buttonShown READ buttonShown NOTIFY changed)
  Q_PROPERTY(bool pillShown READ pillShown NOTIFY changed)
  Q_PROPERTY(QString label READ label NOTIFY changed)

 public:
  explicit PlayerSkipSegmentControl(PlayerSession& state);

  // Loads the segments of the current content (at start and after a switch).
  void load();
  // Every tick and after loading.
  void check();
  void setActiveSegment(std::optional<SkipSegment> segment, bool dismissed = false);
  // The control: seeks to the segment's end and clears it.
  Q_INVOKABLE void skip();
  // Back with a segment active: its type stays away for this content.
  Q_INVOKABLE bool dismiss();
  // New content: no segments, nothing active or dismissed, no outro mark.
  void reset();

  bool hasActiveSegment() const { return active_.has_value(); }
  const std::optional<SkipSegment>& activeSegment() const { return active_; }
  const std::optional<SkipSegments>& segments() const { return segments_; }
  bool outroReached() const { return outroReached_; }
  bool buttonShown() const;
  bool pillShown() const;
  QString label() const;

 signals:
  void changed();

 private:
  PlayerSession& s_;
  std::optional<SkipSegments> segments_;
  std::optional<SkipSegment> active_;
  std::set<SkipSegmentType> dismissed_;
  bool outroReached_ = false;
};

}  // namespace ombrix
